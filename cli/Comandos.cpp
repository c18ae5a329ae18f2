#include "cli/Comandos.h"

#include <cstdio>
#include <functional>
#include <map>

#include "cli/Contexto.h"

namespace quil::cli {

namespace {

struct Comando {
    const char* uso;
    const char* descricao;
    std::function<int(const std::vector<std::string>&)> executa;
};

const std::map<std::string, Comando>& Tabela();

int Ajuda(const std::vector<std::string>&) {
    std::printf("Uso: quilctl [--home PASTA] [--sim|--nao] COMANDO [opções]\n\n"
                "PASTA é a pasta do programa (padrão: a pasta do executável, ou QUIL_HOME).\n"
                "--sim/--nao respondem às perguntas de confirmação (sem elas, a operação é recusada).\n\n"
                "Comandos:\n");
    for (const auto& [nome, c] : Tabela()) std::printf("  %-28s %s\n", c.uso, c.descricao);
    return 0;
}

const std::map<std::string, Comando>& Tabela() {
    static const std::map<std::string, Comando> t = {
        {"--help", {"--help", "mostra esta ajuda", Ajuda}},
        {"iniciar", {"iniciar [--substituir]", "cria a pasta do programa com um banco novo", ComandoIniciar}},
        {"versao", {"versao", "mostra a versão do esquema do banco", ComandoVersao}},
    };
    return t;
}

}  // namespace

int Executa(const std::vector<std::string>& args) {
    if (args.empty() || args[0] == "-h" || args[0] == "ajuda") return Ajuda({});
    auto it = Tabela().find(args[0]);
    if (it == Tabela().end()) {
        std::fprintf(stderr, "Comando desconhecido: %s (veja quilctl --help)\n", args[0].c_str());
        return 2;
    }
    return it->second.executa(std::vector<std::string>(args.begin() + 1, args.end()));
}

}  // namespace quil::cli
