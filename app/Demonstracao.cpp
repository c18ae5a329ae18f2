/*
 * Builds or reuses a demonstration program folder and fills it with the project's own generators.
 * PreparaDemonstracao points the application singleton at the folder and checks the marker file.
 * It refuses a database without a marker, and returns at once when the marker already says ready.
 * Otherwise it writes the marker as "in preparation", creates the database and opens the
 * application with a front that reports only to stderr. It then runs Preenche, closes the
 * application, and marks the folder ready only when every step succeeded. Preenche imports a
 * synthetic index package and a generated payroll file, then opens the collection when no payment
 * date exists yet.
 */
#include "app/Demonstracao.h"

#include <QStandardPaths>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "calculation/TAberturaRecolhimento.h"
#include "calculation/TImportaIndices.h"
#include "calculation/TPacoteSintetico.h"
#include "core/DiasUteis.h"
#include "core/TAplicacao.h"
#include "core/TConstrutorBanco.h"
#include "core/TMensagens.h"
#include "files/GeradorFolha.h"
#include "files/TTarefaFolha.h"
#include "ui/TfrmPrincipal.h"

namespace fs = std::filesystem;

namespace quil {

namespace {

// PreparaDemonstracao searches the marker for exactly this text. If it changes, older folders'
// markers no longer match and those folders are prepared again.
const char* const kPronta = "Situação: pronta";

// The start-up's complaints go to stderr: there is no window yet.
class TFrenteDemonstracao : public TFrenteAplicacao {
public:
    void AvisoSistema(const std::string& texto, const std::string& titulo) override {
        std::fprintf(stderr, "%s: %s\n", titulo.c_str(), texto.c_str());
    }
    void TrataErro(const std::exception& erro) override {
        RegistraErroLog(erro.what(), NomeTipoErro(erro));
        std::fprintf(stderr, "Erro: %s\n", erro.what());
    }
    void MostraEntrada() override {}
    void MostraPrincipal() override {}
};

// Reads the whole file into texto. It is false only when the file cannot be opened, which
// PreparaDemonstracao treats as "no marker".
bool Le(const std::string& caminho, std::string& texto) {
    std::ifstream f(caminho);
    if (!f) return false;
    texto.assign(std::istreambuf_iterator<char>(f), {});
    return true;
}

// Truncates and rewrites the whole marker. The result is the stream state after writing, so a
// failed write reports false.
bool GravaMarca(const std::string& caminho, bool pronta) {
    std::ofstream f(caminho, std::ios::trunc);
    f << "Pasta de DEMONSTRAÇÃO do programa.\n"
         "Os índices são SINTÉTICOS e a folha de pagamento foi GERADA: nada aqui vale para recolhimentos reais.\n"
         "Para recomeçar, apague esta pasta e rode de novo: quil --demonstracao\n"
      << (pronta ? kPronta : "Situação: em preparação") << "\n";
    return static_cast<bool>(f);
}

// The first business day from the 10th of the current month: inside the validity window of
// the current month's indices.
TDateTime DataRecolhimento() {
    // Example: if the 10th is a Saturday and the following Monday is a business day, the loop
    // below advances two days to the 12th.
    int a, m, d;
    DecodeDate(Hoje(), a, m, d);
    TDateTime data = EncodeDate(a, m, 10);
    while (!DiaUtilPeloCalendario(data)) data += 1;
    return data;
}

// Everything after the database exists, with the program open on it.
bool Preenche(const TPastas& pastas, std::string& erro) {
    TAplicacao& app = TAplicacao::Instancia();
    TIbxUtils& db = app.BD();
    const std::string arquivos = pastas.programa + "arquivos-demonstracao/";
    // The error_code overload keeps a directory failure from throwing here.
    std::error_code ec;
    fs::create_directories(arquivos, ec);

    TOpcoesPacoteSintetico indices;
    indices.edital = Hoje();
    const std::string pacote = arquivos + "IndicesZEVO.zip";
    GravaPacoteSintetico(pacote, indices);
    TImportaIndices importacao(db, pastas.Temp());
    // Any code other than "0074" is treated as a refusal and aborts, with the code and the
    // importer's detail in erro.
    if (const std::string codigo = importacao.Importa(pacote); codigo != "0074") {
        erro = "importação do pacote de índices sintético recusada (" + codigo + ") " + importacao.Detalhe();
        return false;
    }
    // Reads back the edital date just imported and makes it the application's pro rata edital
    // date.
    app.DefineDataEditalProRata(TAplicacao::LeDataEdital(db));

    TOpcoesGeradorFolha folha;
    folha.empregadores = 3;
    folha.vinculosPorEmpregador = 4;
    folha.percentualComplementos = 40;
    // The same date is used later to open the collection, so the file and the opening agree.
    folha.recolhimento = DataRecolhimento();
    const std::string arquivo = arquivos + "ZEVO.RE";
    if (!GravaArquivoFolha(arquivo, folha)) {
        erro = "não foi possível gravar " + arquivo;
        return false;
    }
    TTarefaFolha tarefa(db, arquivo);
    // With messages off, the outcome is read from Sucesso, Resultado and Erro below.
    tarefa.MostraMensagens = false;
    ExecutaTarefa(tarefa, db, EsperaTexto());
    if (!tarefa.Sucesso) {
        erro = "a folha gerada foi recusada na importação (" + tarefa.Resultado + ") " + tarefa.Erro();
        return false;
    }
    app.CarregaDataPagamento();
    // The collection is opened only when the import left no payment date; an existing one is kept
    // as it is.
    if (app.DataPagamento() == NullDate) {
        TAberturaRecolhimento abertura(db);
        if (!abertura.Abre(folha.recolhimento)) {
            erro = "abertura da coleta recusada (" + abertura.CodigoMensagem() + ")";
            return false;
        }
    }
    return true;
}

}  // namespace

std::string PastaDemonstracaoPadrao() {
    // When the platform gives no data location, the system temporary directory is used instead.
    const QString dados = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return (dados.isEmpty() ? fs::temp_directory_path().string() : dados.toStdString()) + "/quil/demonstracao";
}

bool PreparaDemonstracao(const std::string& pasta, std::string& erro) {
    TAplicacao& app = TAplicacao::Instancia();
    // This must come first, because Pastas() and every path below derive from the program folder.
    app.DefinePastaPrograma(pasta);
    const TPastas pastas = app.Pastas();
    const std::string marca = ui::TfrmPrincipal::MarcaDemonstracao(pastas);
    std::string texto;
    const bool temMarca = Le(marca, texto);
    std::error_code ec;
    // A database without a readable marker is never touched. A marked one returns at once when
    // ready, and otherwise it is rebuilt below.
    if (fs::exists(pastas.Banco(), ec)) {
        if (!temMarca) {
            erro = "a pasta " + pastas.programa +
                   " já tem um banco de dados que não é de demonstração; nada foi alterado (escolha outra com --home).";
            return false;
        }
        if (texto.find(kPronta) != std::string::npos) return true;  // prepared by an earlier run
    }
    std::fprintf(stderr, "Preparando a demonstração: banco novo, índices sintéticos e folha gerada ...\n");
    fs::create_directories(pastas.Quil(), ec);
    // Written as "in preparation" before anything else, so an interrupted run leaves a folder that
    // is recognised as a demonstration but not ready. The next run rebuilds it.
    if (!GravaMarca(marca, false)) {
        erro = "não foi possível escrever em " + pastas.Quil();
        return false;
    }
    TOpcoesConstrucao op;
    op.pastaDados = PastaDadosPadrao();
    // Only a demonstration database that was left half made is replaced here.
    op.substituir = true;
    try {
        CriaPastaPrograma(pastas, op);
    } catch (const EBancoDados& e) {
        erro = e.what();
        return false;
    }
    TFrenteDemonstracao frente;
    TAplicacao::Resultado motivo;
    // The stderr-only front takes any warnings or errors raised while opening.
    if (!app.Abre(frente, motivo)) {
        erro = "não foi possível abrir o banco de dados de demonstração";
        return false;
    }
    bool ok = false;
    // Exceptions from the filling are logged and turned into erro, and Encerra runs after either
    // outcome.
    try {
        ok = Preenche(pastas, erro);
    } catch (const std::exception& e) {
        RegistraErroLog(e.what(), NomeTipoErro(e));
        erro = e.what();
    }
    app.Encerra();
    // Because of the short-circuit, a failed fill leaves the marker saying "em preparação".
    return ok && GravaMarca(marca, true);
}

}  // namespace quil
