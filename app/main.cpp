// Launcher: reads its own options, then hands over to the library's single entry.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/CallMainForm.h"
#include "app/Demonstracao.h"
#include "core/TAplicacao.h"
#include "core/TEsquema.h"

namespace {

const char* const kUso =
    "Uso: quil [--home PASTA] [--demonstracao] [--versao] [--help]\n"
    "\n"
    "Abre o programa de depósitos rescisórios do FGTS.\n"
    "  --home PASTA     pasta do programa (padrão: a pasta do executável, ou QUIL_HOME);\n"
    "                   crie-a com: quilctl --home PASTA iniciar\n"
    "  --demonstracao   prepara e abre uma pasta de DEMONSTRAÇÃO (índices sintéticos, folha gerada,\n"
    "                   coleta aberta) em ~/.local/share/quil/demonstracao, ou em --home PASTA;\n"
    "                   nunca sobre um banco que não seja de demonstração\n"
    "  --versao         mostra a versão e sai\n"
    "  --help, -h       mostra esta ajuda e sai\n"
    "\n"
    "As tarefas sem janelas estão no quilctl (quilctl --help).\n";

// True when any of the three variables is set and non-empty; an explicitly chosen Qt platform also
// counts as a screen.
bool TemTela() {
    for (const char* v : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        if (const char* s = std::getenv(v); s && *s) return true;
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    // Options are answered before any window exists, so they work without a display.
    bool demonstracao = false;
    std::string home;
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        // --help and --versao end the program at once, even after other options. The first unknown
        // option prints the usage and returns 2.
        if (std::strcmp(a, "--help") == 0 || std::strcmp(a, "-h") == 0) {
            std::fputs(kUso, stdout);
            return 0;
        }
        if (std::strcmp(a, "--versao") == 0) {
            std::printf("quil %s\n", quil::kVersaoEsquemaAtual);
            return 0;
        }
        if (std::strcmp(a, "--demonstracao") == 0) {
            demonstracao = true;
            continue;
        }
        // A trailing "--home" with no value fails this test and is reported as an unknown option.
        if (std::strcmp(a, "--home") == 0 && i + 1 < argc) {
            home = argv[++i];
            continue;
        }
        // Seven is the length of "--home=", so the value starts right after the equals sign.
        if (std::strncmp(a, "--home=", 7) == 0) {
            home = a + 7;
            continue;
        }
        std::fprintf(stderr, "Opção desconhecida: %s\n\n%s", a, kUso);
        return 2;
    }
    // Checked only after parsing, so --help and --versao still work without a display.
    if (!TemTela()) {
        std::fprintf(stderr,
                     "Nenhuma tela disponível (DISPLAY não definido). Rode o programa numa sessão gráfica, "
                     "ou use o quilctl para as tarefas sem janelas.\n");
        return 1;
    }
    // The application receives the full argv, including the launcher's own options.
    quil::TAplicacao::DefineArgumentos(argc, argv);
    if (demonstracao) {
        // Without --home the demonstration goes to the default data folder; with it, the given
        // folder is used.
        const std::string pasta = home.empty() ? quil::PastaDemonstracaoPadrao() : home;
        std::printf("Pasta de demonstração: %s\n", pasta.c_str());
        // Flushed so the folder line appears before the preparation's stderr messages.
        std::fflush(stdout);
        std::string erro;
        if (!quil::PreparaDemonstracao(pasta, erro)) {
            std::fprintf(stderr, "Demonstração não preparada: %s\n", erro.c_str());
            return 1;
        }
    }
    // The process exit code is CallMainForm's result.
    return CallMainForm();
}
