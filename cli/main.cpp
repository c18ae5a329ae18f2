// quilctl: the program's jobs without windows.
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "cli/Comandos.h"
#include "core/TAplicacao.h"
#include "core/TMensagens.h"

int main(int argc, char** argv) {
    quil::TAplicacao::DefineArgumentos(argc, argv);
    // Coded messages go to stderr; confirmations take --sim or --nao, else they are refused.
    static quil::TApresentadorTexto apresentador;
    quil::DefineApresentador(&apresentador);
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--sim") == 0 || std::strcmp(argv[i], "--nao") == 0) {
            apresentador.respostaConfirmacao = std::strcmp(argv[i], "--sim") == 0;
            continue;
        }
        if (std::strcmp(argv[i], "--home") == 0) {
            ++i;
            continue;
        }
        if (std::strncmp(argv[i], "--home=", 7) == 0) continue;
        args.emplace_back(argv[i]);
    }
    try {
        return quil::cli::Executa(args);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Erro: %s\n", e.what());
        return 1;
    }
}
