// The sent-files screen: its rules as plain functions, then the window offscreen on a real
// database (list, status pictures, details per kind, tab refusal, searches with the choice
// window, printing, deleting down to an empty list).
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <cstdlib>
#include <deque>
#include <string>
#include <vector>

#include "core/Formatacao.h"
#include "core/TMensagens.h"
#include "support/BancoTeste.h"
#include "transmission/RegrasEnviados.h"
#include "ui/RegrasArquivosEnviados.h"
#include "ui/TfrmArquivosEnviadosKv.h"

using namespace quil;
using namespace quil::ui;

namespace {

// ------------------------------------------------------------------ rules

TEST(RegrasArquivosEnviados, BotoesPorPaginaTipoELista) {
    // Each row gives a page, tab, file kind and whether the list is empty, followed by the
    // expected button states.
    struct Caso {
        PaginaEnvio pagina;
        AbaEnvio aba;
        int tipo;
        bool vazia;
        bool transmitir, excluir, habilitados, imprimir;
    } casos[] = {
        {PaginaEnvio::Lista, AbaEnvio::Empresa, 3, false, true, true, true, true},
        {PaginaEnvio::Lista, AbaEnvio::Empresa, 9, false, false, true, true, true},  // no retransmission of a 9
        {PaginaEnvio::Lista, AbaEnvio::Empresa, 6, false, false, true, true, true},
        {PaginaEnvio::Detalhes, AbaEnvio::Empresa, 3, false, false, false, true, true},
        {PaginaEnvio::Detalhes, AbaEnvio::Trabalhador, 3, false, false, false, true, false},
        {PaginaEnvio::Lista, AbaEnvio::Empresa, 3, true, true, true, false, false},  // emptied by deletions
    };
    for (const Caso& c : casos) {
        const auto e = CalculaBotoesEnvio(c.pagina, c.aba, c.tipo, c.vazia);
        // Names the failing case by its kind, plus "vazia" when the list is empty.
        SCOPED_TRACE(std::to_string(c.tipo) + (c.vazia ? " vazia" : ""));
        EXPECT_EQ(e.transmitirVisivel, c.transmitir);
        EXPECT_EQ(e.excluirVisivel, c.excluir);
        EXPECT_EQ(e.habilitados, c.habilitados);
        EXPECT_EQ(e.imprimir, c.imprimir);
    }
    EXPECT_FALSE(PodeSairDaLista(true));
    // An empty string from RecusaAbaTrabalhador means the tab is allowed, as with 2 below.
    EXPECT_EQ(RecusaDetalhes(false), "0299");
    EXPECT_EQ(RecusaAbaTrabalhador(0), "0229");
    EXPECT_EQ(RecusaAbaTrabalhador(2), "");
}

TEST(RegrasArquivosEnviados, ColunasSituacaoEBuscas) {
    EXPECT_EQ(ColunasEmpresaEnviada(6), (std::vector<ColunaEmpresaEnviada>{ceInscricao, ceProcessamento, ceCodigoBarras}));
    EXPECT_EQ(ColunasEmpresaEnviada(7), (std::vector<ColunaEmpresaEnviada>{ceInscricao, ceRazaoSocial}));
    EXPECT_EQ(ColunasEmpresaEnviada(9), ColunasEmpresaEnviada(3));
    EXPECT_FALSE(MostraAbaTrabalhador(6));
    EXPECT_TRUE(MostraValorTrabalhador(3));
    EXPECT_FALSE(MostraValorTrabalhador(9));
    const TDateTime retorno = EncodeDate(2024, 5, 22);
    // The picture needs an identifier other than "1" and a return date. Then "S" means Atendido
    // and "N" means Rejeitado.
    EXPECT_EQ(SituacaoEnvio("1", retorno, "S"), TSituacaoEnvio::Nenhuma);  // no identifier: never a picture
    EXPECT_EQ(SituacaoEnvio("42", NullDate, "S"), TSituacaoEnvio::Nenhuma);
    EXPECT_EQ(SituacaoEnvio("42", retorno, "S"), TSituacaoEnvio::Atendido);
    EXPECT_EQ(SituacaoEnvio("42", retorno, "N"), TSituacaoEnvio::Rejeitado);

    // The type ends at the first hyphen, and the value stops at the space, so " resto" is dropped.
    const TChaveBusca k = InterpretaChaveBusca("PIS/PASEP-12000000012 resto");
    EXPECT_EQ(k.tipo, "PIS/PASEP");
    EXPECT_EQ(k.valor, "12000000012");
    // With false, only the whole text "BETA" matches, ignoring case, at index 2. With true, "BETA"
    // is found in "beta comercio" at index 1. No match gives -1.
    EXPECT_EQ(EncontraLinha({"ALFA LTDA", "beta comercio", "BETA"}, "Beta", false), 2);
    EXPECT_EQ(EncontraLinha({"ALFA LTDA", "beta comercio", "BETA"}, "BETA", true), 1);
    EXPECT_EQ(EncontraLinha({"ALFA"}, "GAMA", true), -1);

    // Which search runs depends on the key type and on where the user is. An unknown type does
    // nothing.
    struct Caso {
        const char* tipo;
        PaginaEnvio pagina;
        AbaEnvio aba;
        AcaoBusca acao;
    } casos[] = {
        {"PROTOCOLO", PaginaEnvio::Lista, AbaEnvio::Empresa, AcaoBusca::ListaProtocolo},
        {"INSCRICAO", PaginaEnvio::Lista, AbaEnvio::Empresa, AcaoBusca::BancoInscricao},
        {"INSCRICAO", PaginaEnvio::Detalhes, AbaEnvio::Empresa, AcaoBusca::GradeEmpresa},
        {"RAZAO", PaginaEnvio::Detalhes, AbaEnvio::Empresa, AcaoBusca::GradeEmpresa},
        {"PIS/PASEP", PaginaEnvio::Lista, AbaEnvio::Empresa, AcaoBusca::BancoPis},
        {"PIS/PASEP", PaginaEnvio::Detalhes, AbaEnvio::Empresa, AcaoBusca::BancoPis},
        {"PIS/PASEP", PaginaEnvio::Detalhes, AbaEnvio::Trabalhador, AcaoBusca::GradeTrabalhador},
        {"NOME", PaginaEnvio::Detalhes, AbaEnvio::Trabalhador, AcaoBusca::GradeTrabalhador},
        {"OUTRA", PaginaEnvio::Lista, AbaEnvio::Empresa, AcaoBusca::Nenhuma},
    };
    for (const Caso& c : casos) EXPECT_EQ(AcaoDaBusca(c.tipo, c.pagina, c.aba), c.acao) << c.tipo;
    // Every call with the list page gives the protocol window. On details, kind 6 restricts the
    // employer window to registration.
    EXPECT_EQ(JanelaDeBusca(PaginaEnvio::Lista, AbaEnvio::Trabalhador, 6), JanelaBusca::Protocolo);
    EXPECT_EQ(JanelaDeBusca(PaginaEnvio::Detalhes, AbaEnvio::Empresa, 6), JanelaBusca::EmpresaSoInscricao);
    EXPECT_EQ(JanelaDeBusca(PaginaEnvio::Detalhes, AbaEnvio::Empresa, 3), JanelaBusca::Empresa);
    EXPECT_EQ(JanelaDeBusca(PaginaEnvio::Detalhes, AbaEnvio::Trabalhador, 3), JanelaBusca::Trabalhador);

    // A protocol mask made only of spaces and dots counts as blank, so the registration wins. A
    // filled protocol keeps its padding. The PIS is used only when both protocol and registration
    // are blank, and three blanks give an empty key.
    EXPECT_EQ(ChaveLocalizaProtocolo("        .        .        .        ", "123", "456"), "INSCRICAO-123");
    EXPECT_EQ(ChaveLocalizaProtocolo("ABC     .        .        .        ", "123", ""),
              "PROTOCOLO-ABC     .        .        .        ");
    EXPECT_EQ(ChaveLocalizaProtocolo("...", "", "12000000012"), "PIS/PASEP-12000000012");
    EXPECT_EQ(ChaveLocalizaProtocolo("", "", ""), "");
}

TEST(RegrasArquivosEnviados, OrdenacaoDaListaEOrdemDaImpressao) {
    // File sorts then break ties by the exact send time, and the send date uses that exact time
    // first. Status gives no sort columns, and protocol sorts by itself alone.
    EXPECT_EQ(ColunasOrdenacaoLista(clArquivo), (std::vector<int>{clArquivo, clEnvioExato}));
    EXPECT_EQ(ColunasOrdenacaoLista(clDataEnvio), (std::vector<int>{clEnvioExato, clArquivo}));
    EXPECT_TRUE(ColunasOrdenacaoLista(clSituacao).empty());
    EXPECT_EQ(ColunasOrdenacaoLista(clProtocolo), std::vector<int>{clProtocolo});
    // The order texts the report builds from the grids' sort.
    struct Caso {
        int empresa;
        bool empresaDesc;
        int trabalhador;
        bool trabalhadorDesc;
        const char* texto;
    } casos[] = {
        {ceInscricao, false, -1, true,
         "EMP.NU_TIPO_INSCRICAO_ENVIO ASC, EMP.NU_INSCRICAO_ENVIO ASC, TRAB.NU_PIS_ENVIO ASC"},
        {ceTipoInscricao, true, cteNome, false,
         "EMP.NU_TIPO_INSCRICAO_ENVIO DESC, EMP.NU_INSCRICAO_ENVIO DESC, TRAB.NO_EMPREGADO ASC"},
        {ceRazaoSocial, true, cteValor, true,
         "EMP.NO_RAZAO_SOCIAL DESC, EMP.NU_TIPO_INSCRICAO_ENVIO, EMP.NU_INSCRICAO_ENVIO, TRAB.VR_TOTAL_RECOLHIDO DESC"},
        {ceValor, false, cteAdmissao, false,
         "EMP.VR_TOTAL_RECOLHIDO ASC, EMP.NU_TIPO_INSCRICAO_ENVIO, EMP.NU_INSCRICAO_ENVIO, TRAB.DT_ADMISSAO_ENVIO ASC"},
        {ceCodigoBarras, false, ctePis, false,
         "EMP.CO_BARRAS_ENVIO_EMPRESA ASC, EMP.NU_TIPO_INSCRICAO_ENVIO, EMP.NU_INSCRICAO_ENVIO, TRAB.NU_PIS_ENVIO ASC"},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(TextoOrdemEnvio(OrdemImpressao(c.empresa, c.empresaDesc, c.trabalhador, c.trabalhadorDesc), true),
                  c.texto);
}

// ------------------------------------------------------------------ the window

QApplication& App() {
    if (auto* existente = qobject_cast<QApplication*>(QCoreApplication::instance())) return *existente;
    static int argc = 1;
    static char nome[] = "teste";
    static char* argv[] = {nome, nullptr};
    static QApplication app(argc, argv);
    return app;
}

// Records every dialog code and answers with the queued replies, then with Yes when Yes is
// offered, or OK otherwise.
class Roteiro : public TApresentadorMensagens {
public:
    std::vector<std::string> codigos;
    std::deque<int> respostas;
    int Apresenta(const TDialogoMensagem& d) override {
        codigos.push_back(d.codigo);
        if (!respostas.empty()) {
            const int r = respostas.front();
            respostas.pop_front();
            return r;
        }
        return (d.botoes & (1u << mbSim)) ? mrSim : mrOk;
    }
    void AvisoSistema(const std::string& texto, const std::string&) override { codigos.push_back("erro: " + texto); }
};

// Two employer registrations and one barcode line, used by the rows below.
const int64_t kAlfa = 22222222000191;
const int64_t kBeta = 33333333000191;
const char* const kLinhaAlfa = "858700000120345602392003406150001376845123432139";

class ArquivosEnviadosTest : public ::testing::Test {
protected:
    // A fresh database for each test, held by pointer so that TearDown decides when it goes away.
    void SetUp() override {
        App();
        banco_ = std::make_unique<teste::BancoTemporario>();
        DefineBancoMensagens(&db());
        DefineApresentador(&roteiro_);
        DefineArquivoLogErro(banco_->Pastas().LogErro());
        // Kind 3 answered and accepted; kind 9 without identifier but with a return date;
        // kind 6 and kind 7 waiting. ALFA was sent in the 3 and in the 9.
        Protocolo("11112222333344445555666677778888", "2024-05-20 14:03:27", 3, "20240520140327000000000012345",
                  "2024-05-22 09:00:00", "S");
        // Kind 9 has identifier "1" and a return date, so it must show no status picture.
        Protocolo("99998888777766665555444433332222", "2024-06-01 10:00:00", 9, "1", "2024-06-03 09:00:00", "S");
        Protocolo("55554444", "2024-05-21 10:00:00", 6, "1", nullptr, "S");
        // Kind 7 gets no employer rows, which later makes its details refused with AE0297.
        Protocolo("98765432", "2024-05-10 08:00:01", 7, "7", nullptr, "S");
        // ALFA appears under both the kind 3 and the kind 9 protocol, so an ALFA search offers two
        // sends.
        Empresa("11112222333344445555666677778888", "2024-05-20 14:03:27", kAlfa, "ALFA COMERCIO", 300.5, kLinhaAlfa);
        Empresa("11112222333344445555666677778888", "2024-05-20 14:03:27", kBeta, "BETA SERVICOS", 100, "");
        Empresa("99998888777766665555444433332222", "2024-06-01 10:00:00", kAlfa, "ALFA COMERCIO", 300.5, kLinhaAlfa);
        Empresa("55554444", "2024-05-21 10:00:00", kBeta, "BETA SERVICOS", 0, kLinhaAlfa);
        // Workers exist only under ALFA in the kind 3 send, and each PIS is unique.
        Trabalhador("11112222333344445555666677778888", "2024-05-20 14:03:27", kAlfa, 12000000012, "MARIA", 200.25);
        Trabalhador("11112222333344445555666677778888", "2024-05-20 14:03:27", kAlfa, 12000000020, "JOSE", 100.25);
    }
    // The window was built on db(), so it is destroyed first. The global hooks are cleared next,
    // and the database is dropped last.
    void TearDown() override {
        janela_.reset();
        DefineApresentador(nullptr);
        DefineBancoMensagens(nullptr);
        DefineArquivoLogErro({});
        banco_.reset();
    }
    TIbxUtils& db() { return banco_->db(); }
    // Every protocol row carries the same certificate text. A null return pointer becomes an SQL
    // NULL.
    void Protocolo(const char* numero, const char* envio, int tipo, const char* identificador, const char* retorno,
                   const char* valido) {
        db().ExecSQL("INSERT INTO QMDTBG13_PROTOCOLO (CO_PROTOCOLO, DT_ENVIO_PROTOCOLO, NU_ARQUIVO, "
                     "NU_IDENTIFICADOR_ARQUIVO, DT_RETORNO_PROTOCOLO, IC_ARQUIVO_VALIDO, CO_CERTIFICADO_DIGITAL) "
                     "VALUES (?, CAST(? AS TIMESTAMP), ?, ?, CAST(? AS TIMESTAMP), ?, '0199887766000105CERTTESTE1')",
                     {numero, envio, tipo, identificador, retorno ? Parametro(retorno) : Parametro::Nulo(), valido});
    }
    // Fixes the registration type and send number at 1 and uses a constant collection date, so
    // only the given fields vary.
    void Empresa(const char* protocolo, const char* envio, int64_t numero, const char* nome, double total,
                 const char* linha) {
        db().ExecSQL("INSERT INTO QMDTBG15_ENVIO_EMPRESA (CO_PROTOCOLO, DT_ENVIO_PROTOCOLO, NU_TIPO_INSCRICAO_ENVIO, "
                     "NU_INSCRICAO_ENVIO, NU_ENVIO_EMPRESA, NO_RAZAO_SOCIAL, VR_TOTAL_RECOLHIDO, "
                     "CO_BARRAS_ENVIO_EMPRESA, DT_RECOLHIMENTO_ENVIO_EMPRESA) "
                     "VALUES (?, CAST(? AS TIMESTAMP), 1, ?, 1, ?, ?, ?, '2024-05-15')",
                     {protocolo, envio, static_cast<long long>(numero), nome, total, linha});
    }
    // Category, admission date and send number are constants. The worker is tied to its employer
    // by protocol, send time and registration.
    void Trabalhador(const char* protocolo, const char* envio, int64_t numero, int64_t pis, const char* nome,
                     double valor) {
        db().ExecSQL("INSERT INTO QMDTBG16_ENVIO_EMPREGADO (CO_PROTOCOLO, DT_ENVIO_PROTOCOLO, NU_TIPO_INSCRICAO_ENVIO, "
                     "NU_INSCRICAO_ENVIO, NU_PIS_ENVIO, NU_CATEGORIA_ENVIO, DT_ADMISSAO_ENVIO, NU_ENVIO_EMPRESA, "
                     "NO_EMPREGADO, VR_TOTAL_RECOLHIDO) VALUES (?, CAST(? AS TIMESTAMP), 1, ?, ?, 1, '2015-03-10', 1, ?, ?)",
                     {protocolo, envio, static_cast<long long>(numero), static_cast<long long>(pis), nome, valor});
    }
    // The list must load before show, and the fixture keeps ownership so TearDown controls the
    // window's lifetime.
    TfrmArquivosEnviadosKv& Abre() {
        janela_ = std::make_unique<TfrmArquivosEnviadosKv>(db());
        EXPECT_TRUE(janela_->CarregaLista());
        janela_->show();
        return *janela_;
    }
    // The grid shows protocols formatted, so the raw number is formatted before comparing. Returns
    // -1 when it is absent.
    int Linha(const char* protocolo) {
        const QString dotted = QString::fromStdString(FormataProtocolo(protocolo));
        for (int i = 0; i < janela_->ModeloLista()->rowCount(); ++i)
            if (janela_->ModeloLista()->item(i, clProtocolo)->text() == dotted) return i;
        return -1;
    }
    // Saves screenshots only when QUIL_CAPTURAS names a folder, so normal runs write nothing.
    void Captura(QWidget& w, const char* nome) {
        if (const char* pasta = std::getenv("QUIL_CAPTURAS"))
            w.grab().save(QString::fromUtf8(pasta) + "/" + nome + ".png");
    }

    std::unique_ptr<teste::BancoTemporario> banco_;
    std::unique_ptr<TfrmArquivosEnviadosKv> janela_;
    Roteiro roteiro_;
};

TEST_F(ArquivosEnviadosTest, ListaFiguraDetalhesPorTipoEAbaTrabalhador) {
    auto& j = Abre();
    EXPECT_EQ(j.windowTitle(), QStringLiteral("Consulta de Arquivos Enviados à KORVA"));
    auto* m = j.ModeloLista();
    ASSERT_EQ(m->rowCount(), 4);
    // Sorted on send date.
    EXPECT_EQ(m->item(0, clProtocolo)->text().toStdString(), FormataProtocolo("98765432"));
    EXPECT_EQ(m->item(3, clArquivo)->text(), QStringLiteral("Retransmissão de Arquivo de Recolhimento Rescisório"));
    // Only the answered file with an identifier shows a picture.
    for (int i = 0; i < 4; ++i) {
        const bool figura = !m->item(i, clSituacao)->data(Qt::DecorationRole).isNull();
        EXPECT_EQ(figura, i == Linha("11112222333344445555666677778888")) << i;
    }
    EXPECT_EQ(m->item(Linha("11112222333344445555666677778888"), clSituacao)->toolTip(), QStringLiteral("Atendido"));
    // "Arquivo" sorts by file then time; the status heading does not sort.
    j.GradeLista()->horizontalHeader()->sectionClicked(clArquivo);
    EXPECT_EQ(m->item(0, clTipo)->text(), QStringLiteral("3"));
    // Clicking the status heading leaves the previous order in place.
    j.GradeLista()->horizontalHeader()->sectionClicked(clSituacao);
    EXPECT_EQ(m->item(0, clTipo)->text(), QStringLiteral("3"));

    j.SelecionaLinha(Linha("11112222333344445555666677778888"));
    EXPECT_FALSE(j.BotaoTransmitir()->isHidden());
    Captura(j, "enviados_lista");
    // Matches the rule table: a kind 9 send offers no retransmission.
    j.SelecionaLinha(Linha("99998888777766665555444433332222"));
    EXPECT_TRUE(j.BotaoTransmitir()->isHidden());

    // Kind 3: four employer columns, workers with their value.
    j.SelecionaLinha(Linha("11112222333344445555666677778888"));
    ASSERT_TRUE(j.MudaPagina(PaginaEnvio::Detalhes));
    EXPECT_TRUE(j.BotaoExcluir()->isHidden());
    ASSERT_EQ(j.ModeloEmpresa()->rowCount(), 2);
    EXPECT_EQ(j.ModeloEmpresa()->item(0, ceInscricao)->text(), QStringLiteral("22.222.222/0001-91"));
    // Values are shown with a decimal comma.
    EXPECT_EQ(j.ModeloEmpresa()->item(0, ceValor)->text(), QStringLiteral("300,50"));
    EXPECT_FALSE(j.GradeEmpresa()->isColumnHidden(ceValor));
    EXPECT_TRUE(j.GradeEmpresa()->isColumnHidden(ceCodigoBarras));
    Captura(j, "enviados_detalhes");
    // On the worker tab, the header field shows the selected employer, here ALFA from the first
    // row.
    ASSERT_TRUE(j.MudaAba(AbaEnvio::Trabalhador));
    EXPECT_EQ(j.RotuloProtocolo()->text(), QStringLiteral("Empresa:"));
    EXPECT_EQ(j.CampoProtocolo()->text(), QStringLiteral("22.222.222/0001-91 - ALFA COMERCIO"));
    ASSERT_EQ(j.ModeloTrabalhador()->rowCount(), 2);
    EXPECT_EQ(j.ModeloTrabalhador()->item(0, ctePis)->text(), QStringLiteral("120.00000.01-2"));
    EXPECT_FALSE(j.GradeTrabalhador()->isColumnHidden(cteValor));
    // Printing is off on the worker tab, as in the rule table.
    EXPECT_FALSE(j.BotaoImprimir()->isEnabled());
    Captura(j, "enviados_trabalhador");

    // Kind 6: registration, processing date and barcode; no worker tab.
    ASSERT_TRUE(j.MudaPagina(PaginaEnvio::Lista));
    j.SelecionaLinha(Linha("55554444"));
    ASSERT_TRUE(j.MudaPagina(PaginaEnvio::Detalhes));
    EXPECT_FALSE(j.Abas()->isTabVisible(static_cast<int>(AbaEnvio::Trabalhador)));
    // Kind 6 shows registration, processing date and barcode, so the company name column is
    // hidden.
    EXPECT_FALSE(j.GradeEmpresa()->isColumnHidden(ceCodigoBarras));
    EXPECT_TRUE(j.GradeEmpresa()->isColumnHidden(ceRazaoSocial));

    // Kind 7 carried no employer: back to the list with 0297.
    ASSERT_TRUE(j.MudaPagina(PaginaEnvio::Lista));
    j.SelecionaLinha(Linha("98765432"));
    roteiro_.codigos.clear();
    // The refusal keeps the list page and shows exactly AE0297.
    EXPECT_FALSE(j.MudaPagina(PaginaEnvio::Detalhes));
    EXPECT_EQ(j.PaginaAtual(), PaginaEnvio::Lista);
    EXPECT_EQ(roteiro_.codigos, std::vector<std::string>{"AE0297"});
}

TEST_F(ArquivosEnviadosTest, BuscasPorProtocoloInscricaoEPis) {
    auto& j = Abre();
    j.LocalizaChave("PROTOCOLO-55554444");
    EXPECT_EQ(j.LinhaSelecionada(), Linha("55554444"));
    roteiro_.codigos.clear();
    // An unknown protocol only produces AE0348.
    j.LocalizaChave("PROTOCOLO-00000000");
    EXPECT_EQ(roteiro_.codigos, std::vector<std::string>{"AE0348"});

    // ALFA was sent twice: the choice window decides (here its second row, the retransmission).
    std::vector<TEnvioEncontrado> oferecidas;
    // The choice callback receives every matching send and returns the index of the chosen one,
    // here 1.
    j.aoEscolherEnvio = [&](const std::vector<TEnvioEncontrado>& l) {
        oferecidas = l;
        return 1;
    };
    j.LocalizaChave("INSCRICAO-" + std::to_string(kAlfa));
    ASSERT_EQ(oferecidas.size(), 2u);
    EXPECT_EQ(j.PaginaAtual(), PaginaEnvio::Detalhes);
    EXPECT_EQ(j.LinhaSelecionada(), Linha(oferecidas[1].protocolo.c_str()));

    // BETA only once (kind 3 and kind 6 rows: two); a PIS search goes straight to the worker.
    oferecidas.clear();
    // JOSE's PIS appears in one send only, so no choice is offered and the worker row is selected
    // directly.
    j.LocalizaChave("PIS/PASEP-12000000020");
    EXPECT_TRUE(oferecidas.empty());
    EXPECT_EQ(j.AbaAtual(), AbaEnvio::Trabalhador);
    const auto sel = j.GradeTrabalhador()->selectionModel()->selectedRows();
    ASSERT_EQ(sel.size(), 1);
    EXPECT_EQ(j.ModeloTrabalhador()->item(sel.first().row(), cteNome)->text(), QStringLiteral("JOSE"));
    // In the worker tab, a name is looked for in the grid.
    roteiro_.codigos.clear();
    // "mar" finds MARIA with no message, while an absent name gives AE0092.
    j.LocalizaChave("NOME-mar");
    EXPECT_TRUE(roteiro_.codigos.empty());
    j.LocalizaChave("NOME-PEDRO");
    EXPECT_EQ(roteiro_.codigos, std::vector<std::string>{"AE0092"});
    // And in the employer tab, by the registration put through the mask.
    ASSERT_TRUE(j.MudaAba(AbaEnvio::Empresa));
    roteiro_.codigos.clear();
    j.LocalizaChave("INSCRICAO-" + std::to_string(kAlfa));
    EXPECT_TRUE(roteiro_.codigos.empty());
}

TEST_F(ArquivosEnviadosTest, ImprimeOTipoEExcluiAteAListaVazia) {
    auto& j = Abre();
    std::vector<std::string> relatorios;  // the code, or "documento"
    // Records "documento" when a document was produced, and the result's code otherwise.
    j.aoMostrarRelatorio = [&](const TResultadoRelatorio& r) {
        relatorios.push_back(r.documento ? std::string("documento") : r.codigo);
    };
    j.SelecionaLinha(Linha("11112222333344445555666677778888"));
    j.btnImprimirClick();
    ASSERT_EQ(relatorios.size(), 1u);
    EXPECT_EQ(relatorios[0], "documento");
    // The window is enabled again after printing.
    EXPECT_TRUE(j.isEnabled());

    // "No" keeps the row.
    roteiro_.respostas = {mrNao};
    j.btnExcluirClick();
    EXPECT_EQ(j.ModeloLista()->rowCount(), 4);
    roteiro_.codigos.clear();
    // With the queue empty this question gets Yes: the question AE0036 comes first, then AE0068.
    j.btnExcluirClick();
    EXPECT_EQ(roteiro_.codigos, (std::vector<std::string>{"AE0036", "AE0068"}));
    EXPECT_EQ(j.ModeloLista()->rowCount(), 3);
    // Deleting also removes the send's employer rows from the database.
    EXPECT_EQ(db().Query("SELECT COUNT(*) FROM QMDTBG15_ENVIO_EMPRESA WHERE CO_PROTOCOLO = "
                         "'11112222333344445555666677778888'")
                  ->Field(0)
                  .AsInt64(),
              0);
    while (j.ModeloLista()->rowCount() > 0) j.btnExcluirClick();
    // With the list empty, search, print and the details page are all refused.
    EXPECT_FALSE(j.BotaoExcluir()->isEnabled());
    EXPECT_FALSE(j.BotaoLocalizar()->isEnabled());
    EXPECT_FALSE(j.BotaoImprimir()->isEnabled());
    EXPECT_FALSE(j.MudaPagina(PaginaEnvio::Detalhes));
    // Nothing left: the main window would show 0310 instead of the screen.
    TfrmArquivosEnviadosKv outra(db());
    // A new window on the emptied database refuses to load.
    EXPECT_FALSE(outra.CarregaLista());
}

}  // namespace
