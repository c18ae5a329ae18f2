// The guide query windows: their rules as plain functions, and the windows offscreen on a real
// database (tab change, "select all" boxes, print order from the headers, search, deletion).
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <filesystem>

#include "core/TMensagens.h"
#include "guides/TGuiaEmpresa.h"
#include "guides/TGuiaTrabalhador.h"
#include "registry/TEmpresa.h"
#include "registry/TRescisao.h"
#include "registry/TTrabalhador.h"
#include "registry/TVinculo.h"
#include "support/BancoTeste.h"
#include "ui/RegrasGuias.h"
#include "ui/TfrmConsultaGuiasTotal.h"
#include "ui/TfrmSelecaoGuias.h"

using namespace quil;
using namespace quil::ui;

namespace {

// Same lookup-or-create as in the other UI tests; the static argc and argv outlive the application
// object.
QApplication& App() {
    if (auto* existente = qobject_cast<QApplication*>(QCoreApplication::instance())) return *existente;
    static int argc = 1;
    static char nome[] = "teste";
    static char* argv[] = {nome, nullptr};
    static QApplication app(argc, argv);
    return app;
}

// Message recorder: every code is kept, confirmation dialogs get the current resposta (mrSim
// unless a test changes it) and all others get mrOk, so each confirmation in a row gets the same
// answer.
class Registro : public TApresentadorMensagens {
public:
    std::vector<std::string> codigos;
    int resposta = mrSim;
    int Apresenta(const TDialogoMensagem& d) override {
        codigos.push_back(d.codigo);
        return d.tipo == mtConfirmacao ? resposta : mrOk;
    }
    void AvisoSistema(const std::string&, const std::string&) override { codigos.push_back("erro"); }
};

// The rule functions are tested without any window; an empty code means no message and an empty
// order means the column has no print order.
TEST(RegrasGuias, TituloAbaSelecaoExclusaoEOrdem) {
    EXPECT_EQ(TituloConsultaGuias(FiltroGuias::Todas), "Consulta de Guias");
    EXPECT_EQ(TituloConsultaGuias(FiltroGuias::Processadas), "Consulta de Guias - Guias Processadas ");
    EXPECT_EQ(TituloConsultaGuias(FiltroGuias::Informativas), "Consulta de Guias - Guias Validadas ");
    EXPECT_EQ(CodigoFiltroGuias(false), "GR0264");
    EXPECT_EQ(CodigoFiltroGuias(true), "");

    // The worker tab opens only with exactly one guide selected: 0, 2 or 5 give "GR0229", 1 gives
    // nothing, and the company tab never refuses.
    for (int n : {0, 2, 5}) EXPECT_EQ(CodigoMudancaAba(AbaGuias::Trabalhador, n), "GR0229") << n;
    EXPECT_EQ(CodigoMudancaAba(AbaGuias::Trabalhador, 1), "");
    EXPECT_EQ(CodigoMudancaAba(AbaGuias::Empresa, 0), "");

    EXPECT_TRUE(SelecionarTodosMarcado(3, 3));
    EXPECT_FALSE(SelecionarTodosMarcado(2, 3));
    EXPECT_FALSE(SelecionarTodosMarcado(0, 0));  // an empty grid is not "all selected"
    // Deletion needs the company tab and at least one selected guide; the worker tab never allows
    // it.
    EXPECT_TRUE(ExcluirHabilitado(AbaGuias::Empresa, 1));
    EXPECT_FALSE(ExcluirHabilitado(AbaGuias::Empresa, 0));
    EXPECT_FALSE(ExcluirHabilitado(AbaGuias::Trabalhador, 4));

    struct {
        AbaGuias aba;
        int coluna;
        bool ascendente;
        const char* ordem;
    } casos[] = {
        {AbaGuias::Empresa, ceInscricao, true, "NU_INSCRICAO_GUIA ASC"},
        {AbaGuias::Empresa, ceRazaoSocial, false, "NO_RAZAO_SOCIAL DESC"},
        {AbaGuias::Empresa, ceValor, true, ""},
        {AbaGuias::Empresa, ceSituacao, true, ""},
        {AbaGuias::Trabalhador, ctPis, false, "NU_PIS_GUIA DESC"},
        {AbaGuias::Trabalhador, ctNome, true, "NO_EMPREGADO ASC"},
        {AbaGuias::Trabalhador, ctAdmissao, true, "DT_ADMISSAO_GUIA ASC"},
        {AbaGuias::Trabalhador, ctValor, true, ""},
    };
    // Streaming the column number into the failure message names the failing case.
    for (const auto& c : casos) EXPECT_EQ(OrdemImpressao(c.aba, c.coluna, c.ascendente), c.ordem) << c.coluna;
}

// Search strings are "FIELD-value": the part before the dash picks the column and the value is
// matched at the start of that column.
TEST(RegrasGuias, LocalizaNasGrades) {
    std::vector<TLinhaGuiaEmpresa> empresas(3);
    empresas[0] = {"L1", 1, 10000001000190, "ALFA COMERCIO"};
    empresas[1] = {"L2", 2, 123456789012, "BETA OBRAS"};
    empresas[2] = {"L3", 1, 10000002000134, "BETA SERVICOS"};
    EXPECT_EQ(LocalizaEmpresa(empresas, "INSCRICAO-10000002000134"), 2);  // typed digits, CNPJ mask
    EXPECT_EQ(LocalizaEmpresa(empresas, "INSCRICAO-10.000.001/0001-90"), 0);
    EXPECT_EQ(LocalizaEmpresa(empresas, "INSCRICAO-123456789012"), 1);   // a CEI as shown
    EXPECT_EQ(LocalizaEmpresa(empresas, "RAZAO-beta"), 1);                // the first that begins so
    EXPECT_EQ(LocalizaEmpresa(empresas, "RAZAO-COMERCIO"), -1);           // not at the start
    EXPECT_EQ(LocalizaEmpresa(empresas, "INSCRICAO-99"), -1);
    std::vector<TLinhaGuiaTrabalhador> trabalhadores(2);
    trabalhadores[0].pis = 12000000012;
    trabalhadores[0].nome = "MARIA DA SILVA";
    trabalhadores[1].pis = 12000000020;
    trabalhadores[1].nome = "ANA SOUZA";
    EXPECT_EQ(LocalizaTrabalhador(trabalhadores, "PIS/PASEP-12000000020"), 1);
    EXPECT_EQ(LocalizaTrabalhador(trabalhadores, "NOME-MARIA"), 0);
    EXPECT_EQ(LocalizaTrabalhador(trabalhadores, "NOME-SILVA"), -1);
}

// Each test gets a fresh temporary database, since banco_ is an instance member, holding two
// guides: A with two workers and B with only MARIA, who is in both.
class GuiasJanelaTest : public ::testing::Test {
protected:
    void SetUp() override {
        App();
        DefineApresentador(&registro_);
        DefineBancoMensagens(&db());
        DefineArquivoLogErro(banco_.Pastas().LogErro());
        Guia(linhaA_, "COMERCIO ALFA", 10000001000190, {{12000000012, "MARIA DA SILVA"}, {12000000020, "ANA SOUZA"}});
        Guia(linhaB_, "OBRA BETA", 10000002000134, {{12000000012, "MARIA DA SILVA"}});
    }
    void TearDown() override {
        DefineApresentador(nullptr);
        DefineBancoMensagens(nullptr);
        DefineArquivoLogErro({});
    }
    // Saves the company guide, then one worker guide per pair under the same line, each with a
    // deposit of 100 in the first component; guide A therefore totals 200, matching the "200,00"
    // and the total of 200 checked later.
    void Guia(const std::string& linha, const std::string& razao, int64_t inscricao,
              const std::vector<std::pair<int64_t, std::string>>& trabalhadores) {
        TGuiaEmpresa e(db());
        e.LinhaDigitavel = linha;
        e.Empresa().TipoInscricao = 1;
        e.Empresa().Inscricao = std::to_string(inscricao);
        e.Empresa().RazaoSocial = razao;
        e.DataRecolhimento = EncodeDate(2024, 5, 15);
        ASSERT_TRUE(e.SalvaGuia());
        for (const auto& [pis, nome] : trabalhadores) {
            TGuiaTrabalhador t(db());
            t.LinhaDigitavel = linha;
            t.Trabalhador().Pis = std::to_string(pis);
            t.Trabalhador().Nome = nome;
            t.Vinculo().Chave.Admissao = EncodeDate(2010, 3, 1);
            t.Vinculo().Chave.Categoria = 1;
            t.Rescisao().Componentes[0].Deposito = 100;
            ASSERT_TRUE(t.SalvaGuia());
        }
    }
    TIbxUtils& db() { return banco_.db(); }
    static void Foto(QWidget& w, const char* nome) {
        // Kept for a look when QUIL_CAPTURAS names a folder.
        if (const char* pasta = std::getenv("QUIL_CAPTURAS"))
            w.grab().save(QString::fromStdString(std::string(pasta) + "/" + nome + ".png"));
    }

    teste::BancoTemporario banco_;
    Registro registro_;
    // Both lines are 3 + 44 + 1 = 48 characters long and differ only in the last character, so the
    // two guides stay distinct.
    const std::string linhaA_ = "858" + std::string(44, '0') + "1";
    const std::string linhaB_ = "858" + std::string(44, '0') + "2";
};

TEST_F(GuiasJanelaTest, ConsultaAbasSelecaoOrdemEExclusao) {
    // The Informativas filter loads both guides, and the first row starts selected.
    TfrmConsultaGuiasTotal janela(db(), nullptr, FiltroGuias::Informativas);
    ASSERT_EQ(janela.Carrega(), 2);
    EXPECT_EQ(janela.windowTitle().toStdString(), "Consulta de Guias - Guias Validadas ");
    janela.show();
    EXPECT_EQ(janela.EmpresasSelecionadas(), std::vector<int>{0});
    EXPECT_EQ(janela.ModeloEmpresa().data(janela.ModeloEmpresa().index(0, ceValor)).toString(), "200,00");
    EXPECT_EQ(janela.ModeloEmpresa().data(janela.ModeloEmpresa().index(0, ceInscricao)).toString(),
              "10.000.001/0001-90");
    Foto(janela, "consulta_guias_empresa");

    // "Select all" and the tab rule: two guides chosen cannot open the worker tab.
    janela.ckbSelTodas()->click();
    EXPECT_EQ(janela.EmpresasSelecionadas(), (std::vector<int>{0, 1}));
    EXPECT_TRUE(janela.ckbSelTodas()->isChecked());
    EXPECT_FALSE(janela.MudaAba(AbaGuias::Trabalhador));
    EXPECT_EQ(registro_.codigos, std::vector<std::string>{"GR0229"});
    EXPECT_EQ(janela.Aba(), AbaGuias::Empresa);
    janela.ckbSelTodas()->click();
    EXPECT_EQ(janela.EmpresasSelecionadas(), std::vector<int>{0});
    EXPECT_FALSE(janela.ckbSelTodas()->isChecked());

    // One guide: its workers, by name; the worker box follows the selection.
    ASSERT_TRUE(janela.MudaAba(AbaGuias::Trabalhador));
    EXPECT_FALSE(janela.btnExcluir()->isEnabled());
    ASSERT_EQ(janela.ModeloTrabalhador().rowCount(), 2);
    EXPECT_EQ(janela.ModeloTrabalhador().Linhas()[0].nome, "ANA SOUZA");
    janela.SelecionaTrabalhadores({0, 1});
    EXPECT_TRUE(janela.chkSelect()->isChecked());
    // A found row becomes the only selection, so the "select all" box turns off again.
    janela.Localiza("PIS/PASEP-12000000012");
    EXPECT_EQ(janela.TrabalhadoresSelecionados(), std::vector<int>{1});
    EXPECT_FALSE(janela.chkSelect()->isChecked());
    Foto(janela, "consulta_guias_trabalhador");
    // Header clicks: ascending, then descending; a column without order leaves it.
    janela.ClicaCabecalho(ctNome);
    EXPECT_EQ(janela.OrdemTrabalhador(), "NO_EMPREGADO ASC");
    janela.ClicaCabecalho(ctNome);
    EXPECT_EQ(janela.OrdemTrabalhador(), "NO_EMPREGADO DESC");
    // Descending order puts MARIA DA SILVA first.
    EXPECT_EQ(janela.ModeloTrabalhador().Linhas()[0].nome, "MARIA DA SILVA");
    // The value column has an empty order in the rule table, so the previous order stays.
    janela.ClicaCabecalho(ctValor);
    EXPECT_EQ(janela.OrdemTrabalhador(), "NO_EMPREGADO DESC");

    // Back on the guides: search by name, then delete the one found.
    janela.MudaAba(AbaGuias::Empresa);
    EXPECT_TRUE(janela.btnExcluir()->isEnabled());
    janela.ClicaCabecalho(ceRazaoSocial);
    EXPECT_EQ(janela.OrdemEmpresa(), "NO_RAZAO_SOCIAL ASC");
    registro_.codigos.clear();
    // Sorted ascending by name, "COMERCIO ALFA" is row 0 and "OBRA BETA" is row 1.
    janela.Localiza("RAZAO-OBRA");
    ASSERT_EQ(janela.EmpresasSelecionadas(), std::vector<int>{1});
    // A failed search shows "GR0092"; the next check relies on row 1 still being selected.
    janela.Localiza("RAZAO-NENHUMA");
    EXPECT_EQ(registro_.codigos, std::vector<std::string>{"GR0092"});
    registro_.codigos.clear();
    // The first deletion is answered No and both rows stay; the second, answered Yes, removes
    // guide B, so the same confirmation appears twice in the log.
    registro_.resposta = mrNao;
    janela.btnExcluirClick();
    EXPECT_EQ(janela.ModeloEmpresa().rowCount(), 2);
    registro_.resposta = mrSim;
    janela.btnExcluirClick();
    EXPECT_EQ(registro_.codigos, (std::vector<std::string>{"GR0430", "GR0430"}));
    EXPECT_EQ(teste::ContaLinhas(db(), "QMDTBG08_GUIA_TOTALIZADORA"), 1);
    ASSERT_EQ(janela.ModeloEmpresa().rowCount(), 1);
    EXPECT_EQ(janela.ModeloEmpresa().Linhas()[0].razaoSocial, "COMERCIO ALFA");
    // Guide A's two worker rows remain; guide B's single worker row went with it.
    EXPECT_EQ(teste::ContaLinhas(db(), "QMDTBG09_GUIA_INDIVIDUAL"), 2);
    // Deleting the last guide leaves an empty grid, and both delete and print turn off.
    janela.SelecionaEmpresas({0});
    janela.btnExcluirClick();
    EXPECT_EQ(janela.ModeloEmpresa().rowCount(), 0);
    EXPECT_FALSE(janela.btnExcluir()->isEnabled());
    EXPECT_FALSE(janela.btnImprimir()->isEnabled());
}

TEST_F(GuiasJanelaTest, FiltroSemGuiasESelecaoDeUmaGuia) {
    TfrmSelecaoGuias filtro(db(), nullptr);
    EXPECT_EQ(filtro.windowTitle().toStdString(), "Filtro de Pesquisa de Guia");
    EXPECT_TRUE(filtro.rbTodas()->isChecked());
    filtro.show();
    Foto(filtro, "filtro_guias");
    filtro.rbProcessadas()->setChecked(true);
    // The processed filter finds no guide, since the fixture only saves guides, and shows
    // "GR0087".
    filtro.btnConsultarClick();  // no guide was processed
    EXPECT_EQ(registro_.codigos, std::vector<std::string>{"GR0087"});

    // Filtering by MARIA's PIS loads both guides, because she is in each of them.
    TfrmSelecaoConsultaGuias escolha(db(), FiltroGuias::Todas, 12000000012);
    EXPECT_EQ(escolha.windowTitle().toStdString(), "Seleção de Consulta de Guias");
    ASSERT_EQ(escolha.Carrega(), 2);
    // The whole guide's total, not only the worker's part.
    EXPECT_EQ(escolha.ModeloEmpresa().Linhas()[0].total, 200);
    // In selection mode the print button is relabeled and delete is hidden; clicking it accepts
    // the dialog and returns the chosen row's line.
    EXPECT_EQ(escolha.btnImprimir()->text().toStdString(), "&Selecionar");
    EXPECT_TRUE(escolha.btnExcluir()->isHidden());
    escolha.SelecionaEmpresas({1});
    escolha.btnImprimir()->click();
    EXPECT_EQ(escolha.result(), QDialog::Accepted);
    EXPECT_EQ(escolha.LinhaEscolhida(), escolha.ModeloEmpresa().Linhas()[1].linha);
}

}  // namespace
