/*
 * These are the command-line pieces shared by subcommands: opening the application with a text
 * front end, looking up message text, and the iniciar and versao commands. AbrePrograma opens
 * TAplicacao through a TFrenteTexto that sends notices and errors to stderr. ComandoIniciar fills
 * the construction options with two callbacks, one that prints each progress step and one that
 * confirms a replacement. That confirmation callback answers yes only after the user confirms and
 * a backup of the current database has been written.
 */
#include "cli/Contexto.h"

#include <cstdio>

#include "core/TAmbiente.h"
#include "core/TConstrutorBanco.h"
#include "core/TEsquema.h"
#include "core/TMensagens.h"
#include "maintenance/TBackup.h"

namespace quil::cli {

namespace {
// This is handed to MostraMensagemLista together with the copy's path as its only argument, so the
// prompt can be shown without reading the database that is about to be replaced.
const char* const kTextoSubstituicao =
    "O banco de dados atual será substituído por um banco novo, sem empregadores nem trabalhadores. "
    "Uma cópia do atual ficará em &. Confirma a substituição?";
}  // namespace

void TFrenteTexto::AvisoSistema(const std::string& texto, const std::string& titulo) {
    std::fprintf(stderr, "%s: %s\n", titulo.c_str(), texto.c_str());
}

void TFrenteTexto::TrataErro(const std::exception& erro) {
    TrataErroAplicacao(erro);  // LogErro.log and the generic message
    // The application's usual error handling runs first; the exception's own text is then added on
    // stderr.
    std::fprintf(stderr, "Detalhe: %s\n", erro.what());
}

bool AbrePrograma() {
    TFrenteTexto frente;
    // The reason is not used here; the front end has already printed it by the time Abre returns
    // false.
    TAplicacao::Resultado motivo;
    return TAplicacao::Instancia().Abre(frente, motivo);
}

// Only the composed text is kept; mtErro and the empty argument list just satisfy ComporMensagem.
std::string TextoMensagem(const std::string& codigo) { return ComporMensagem(codigo, mtErro, {}).texto; }

int ComandoIniciar(const std::vector<std::string>& args) {
    TOpcoesConstrucao op;
    // Any argument other than --substituir ends the command with exit 2 before any folder or
    // database is touched.
    for (const auto& a : args) {
        if (a == "--substituir") op.substituir = true;
        else {
            std::fprintf(stderr, "Opção desconhecida: %s\n", a.c_str());
            return 2;
        }
    }
    op.pastaDados = PastaDadosPadrao();
    op.progresso = [](const std::string& etapa) { std::fprintf(stderr, "%s\n", etapa.c_str()); };
    const TPastas& pastas = TAplicacao::Instancia().Pastas();
    op.confirmaSubstituicao = [&pastas](const std::string& copia) {
        // The database in use may be the one being replaced, so the text does not come from it.
        if (MostraMensagemLista("0490", mtConfirmacao, kBotoesSimNao, {copia}, mbNao, kTextoSubstituicao) != mrSim)
            return false;
        // Its contents also go into a backup archive, which a restore takes back.
        TIbxUtils atual;
        // The current database is opened directly with the environment's credentials, apart from
        // the application's own connection.
        atual.DefineBanco(pastas.Banco(), TAmbiente::UsuarioBanco(), TAmbiente::SenhaBanco());
        atual.Connect();
        const std::string arquivo = pastas.Backup() + "/" + NomeBackupPadrao(atual);
        std::string detalhe;
        // "0252" is the only code accepted from FazBackup; any other code prints its detail and
        // declines the replacement.
        if (FazBackup(atual, pastas, arquivo, detalhe) != "0252") {
            std::fprintf(stderr, "Não foi possível gravar o backup do banco atual: %s\n", detalhe.c_str());
            return false;
        }
        std::fprintf(stderr, "Backup do banco atual: %s\n", arquivo.c_str());
        return true;
    };
    TCriacaoPasta r;
    // Only EBancoDados is caught here; any other exception goes up to main, which logs it and
    // exits with 1.
    try {
        r = CriaPastaPrograma(pastas, op);
    } catch (const EBancoDados& e) {
        std::fprintf(stderr, "Erro: %s\nNada foi alterado.\n", e.what());
        return 1;
    }
    // Criada, Substituida and Mantida all succeed with exit 0; Recusada leaves the switch and
    // exits with 1.
    switch (r) {
    case TCriacaoPasta::Criada:
        std::printf("Pasta do programa preparada em %s\n", pastas.programa.c_str());
        return 0;
    case TCriacaoPasta::Substituida:
        std::printf("Banco de dados substituído em %s; o anterior foi mantido em %s\n", pastas.Banco().c_str(),
                    CaminhoBancoAnterior(pastas).c_str());
        return 0;
    case TCriacaoPasta::Mantida:
        std::printf("O banco de dados já existe em %s e foi mantido (use --substituir para criar outro).\n",
                    pastas.Banco().c_str());
        return 0;
    case TCriacaoPasta::Recusada: break;
    }
    std::fprintf(stderr, "Substituição não confirmada: nada foi alterado.\n");
    return 1;
}

// The schema version is read from the open database, so the program folder must open first.
int ComandoVersao(const std::vector<std::string>&) {
    if (!AbrePrograma()) return 1;
    std::printf("%s\n", VersaoSistema(TAplicacao::Instancia().BD()).c_str());
    return 0;
}

}  // namespace quil::cli
