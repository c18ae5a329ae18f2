// quilctl backup [SAIDA] and quilctl restaurar ARQUIVO [--formato 133]: the backup archive of
// the local database and its restore.
#include <cstdio>
#include <filesystem>

#include "cli/Comandos.h"
#include "cli/Contexto.h"
#include "core/TMensagens.h"
#include "maintenance/TBackup.h"

namespace fs = std::filesystem;

namespace quil::cli {

namespace {

void Detalhe(const std::string& detalhe) {
    if (!detalhe.empty()) std::fprintf(stderr, "Detalhe: %s\n", detalhe.c_str());
}

int Backup(const std::vector<std::string>& args) {
    // At most one argument, and not one starting with --, so an option is never taken as the
    // output path.
    if (args.size() > 1 || (args.size() == 1 && args[0].rfind("--", 0) == 0)) {
        std::fprintf(stderr, "Uso: quilctl backup [SAIDA]\n");
        return 2;
    }
    if (!AbrePrograma()) return 1;
    TAplicacao& app = TAplicacao::Instancia();
    std::error_code ec;
    std::string saida;
    // No argument, or an existing directory: the file goes into that folder under
    // NomeBackupPadrao's name; any other argument is the file path itself.
    if (args.empty() || fs::is_directory(args[0], ec)) {
        const std::string pasta = args.empty() ? app.Pastas().Backup() : args[0];
        // Errors of create_directories land in ec; the is_directory check that follows decides.
        fs::create_directories(pasta, ec);
        if (!fs::is_directory(pasta, ec)) {
            MostraMensagem("990137", mtErro, kBotoesOK, mbOK);
            return 1;
        }
        saida = (fs::path(pasta) / NomeBackupPadrao(app.BD())).string();
    } else {
        saida = args[0];
    }
    std::string detalhe;
    const std::string codigo = FazBackup(app.BD(), app.Pastas(), saida, detalhe);
    // 0252 is the success code and its text is printed on success; any other code is shown with
    // prefix 99, plus the detail.
    if (codigo != "0252") {
        MostraMensagem(CodigoComPrefixo("99", codigo), mtErro, kBotoesOK, mbOK);
        Detalhe(detalhe);
        return 1;
    }
    std::printf("%s\n%s\n", TextoMensagem("0252").c_str(), saida.c_str());
    return 0;
}

int Restaurar(const std::vector<std::string>& args) {
    std::string arquivo;
    int formato = fbAtual;
    // Only "--formato 133" is an option; the first non-option is the file. A second file or any
    // other option clears the file, which leads to the usage text.
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--formato" && i + 1 < args.size() && args[i + 1] == "133") {
            formato = fb133;
            ++i;
        } else if (args[i].rfind("--", 0) != 0 && arquivo.empty()) {
            arquivo = args[i];
        } else {
            arquivo.clear();
            break;
        }
    }
    if (arquivo.empty()) {
        std::fprintf(stderr, "Uso: quilctl restaurar ARQUIVO [--formato 133] [--sim]\n");
        return 2;
    }
    if (!AbrePrograma()) return 1;
    std::error_code ec;
    if (!fs::is_regular_file(arquivo, ec)) {
        MostraMensagem("990251", mtErro, kBotoesOK, mbOK);
        Detalhe(arquivo);
        return 1;
    }
    // Default button Não: without a positive answer nothing is changed.
    if (MostraMensagem("990548", mtConfirmacao, kBotoesSimNao, mbNao, arquivo) != mrSim) {
        std::fprintf(stderr, "Restauração não confirmada: nada foi alterado.\n");
        return 1;
    }
    TAplicacao& app = TAplicacao::Instancia();
    // The callback asks question 990477 while the restore runs, with Sim as default.
    const TResultadoRestauracao r = RestauraBackup(app.BD(), app.Pastas(), arquivo, formato, [] {
        return MostraMensagem("990477", mtConfirmacao, kBotoesSimNao, mbSim) == mrSim;
    });
    // The copy of the previous database is reported even when the restore fails.
    if (!r.copiaAnterior.empty()) std::printf("Cópia do banco anterior: %s\n", r.copiaAnterior.c_str());
    if (!r.sucesso) {
        MostraMensagem(CodigoComPrefixo("99", r.codigo), mtErro, kBotoesOK, mbOK);
        Detalhe(r.detalhe);
        return 1;
    }
    std::printf("%s\n", TextoMensagem("0255").c_str());
    // 0478 still counts as success: exit 0, plus a note about inconsistencies.
    if (r.codigo == "0478")
        std::printf("Foram encontradas inconsistências nos vínculos restaurados: veja quilctl relatorio.\n");
    return 0;
}

RegistroComando r1("backup", "backup [SAIDA]", "gera o backup do banco (em QUIL/Backup sem SAIDA)", Backup);
RegistroComando r2("restaurar", "restaurar ARQUIVO [--formato 133]", "substitui os dados pelos de um backup",
                   Restaurar);

}  // namespace

}  // namespace quil::cli
