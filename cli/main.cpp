// quilctl: the program's jobs without windows.
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "cli/Comandos.h"
#include "core/TAplicacao.h"
#include "core/TMensagens.h"

int main(int argc, char** argv) {
    // A reader that goes away (quilctl arvore | head) is a write error to report, not a
    // reason to die halfway through a command that may be writing to the database.
    std::signal(SIGPIPE, SIG_IGN);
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
    int resultado;
    try {
        resultado = quil::cli::Executa(args);
    } catch (const std::exception& e) {
        quil::RegistraErroLog(e.what(), quil::NomeTipoErro(e));
        std::fprintf(stderr, "Erro: %s\n", e.what());
        resultado = 1;
    }
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "Não foi possível escrever a saída do comando.\n");
        if (resultado == 0) resultado = 1;
    }
    return resultado;
}
