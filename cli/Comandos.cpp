/*
 * Subcommands register themselves into a name-keyed map while static objects are built, and
 * Executa dispatches on the first argument. With no argument, or with a help word, it prints the
 * help listing instead. Otherwise it runs the registered function on the remaining arguments and
 * closes the application once the command has finished. Because the map lives inside a function, a
 * registering object in another file finds it already built, whatever order the files are
 * initialised in.
 */
#include "cli/Comandos.h"

#include <cstdio>
#include <map>

#include "cli/Contexto.h"
#include "core/TAplicacao.h"

namespace quil::cli {

namespace {

struct Comando {
    std::string uso;
    std::string descricao;
    FuncaoComando executa;
};

// A function-local static is built on first call, so RegistroComando constructors running during
// static initialisation of other files never see an unbuilt map.
std::map<std::string, Comando>& Tabela() {
    static std::map<std::string, Comando> t;
    return t;
}

int Ajuda(const std::vector<std::string>&) {
    std::printf("Uso: quilctl [--home PASTA] [--sim|--nao] COMANDO [opções]\n\n"
                "PASTA é a pasta do programa (padrão: a pasta do executável, ou QUIL_HOME).\n"
                "--sim/--nao respondem às perguntas de confirmação (sem elas, a operação é recusada).\n\n"
                "Comandos:\n");
    // std::map keeps its keys sorted, so the help lists commands alphabetically by name, whatever
    // order they registered in.
    for (const auto& [nome, c] : Tabela()) std::printf("  %-34s %s\n", c.uso.c_str(), c.descricao.c_str());
    return 0;
}

RegistroComando r1("iniciar", "iniciar [--substituir]", "cria a pasta do programa com um banco novo", ComandoIniciar);
RegistroComando r2("versao", "versao", "mostra a versão do esquema do banco", ComandoVersao);

}  // namespace

RegistroComando::RegistroComando(const char* nome, const char* uso, const char* descricao, FuncaoComando funcao) {
    // A second registration under the same name replaces the first one.
    Tabela()[nome] = Comando{uso, descricao, std::move(funcao)};
}

int Executa(const std::vector<std::string>& args) {
    if (args.empty() || args[0] == "-h" || args[0] == "--help" || args[0] == "ajuda") return Ajuda({});
    auto it = Tabela().find(args[0]);
    if (it == Tabela().end()) {
        std::fprintf(stderr, "Comando desconhecido: %s (veja quilctl --help)\n", args[0].c_str());
        return 2;
    }
    // The program is closed here, once every object of the command (jobs, statements,
    // transactions) has gone: they all hold the database.
    struct Encerramento {
        // The destructor also runs when the command throws, as the stack unwinds on the way to
        // main's handler, so the application is closed on every path once a command has been
        // found.
        ~Encerramento() { TAplicacao::Instancia().Encerra(); }
    } encerramento;
    // The command sees only what follows its own name; "trabalhadores --empresa 1 N" reaches it as
    // {"--empresa", "1", "N"}.
    return it->second.executa(std::vector<std::string>(args.begin() + 1, args.end()));
}

}  // namespace quil::cli
