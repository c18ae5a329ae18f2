// The collection frame: the form's checks in their order and what it saves, and the main
// window around it — editing locks the navigation, saving offers the balance complement, the
// counter counts workers, and the closing switches the window off while its job runs and shows
// what came of it.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>
#include <deque>
#include <filesystem>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "calculation/TAberturaRecolhimento.h"
#include "calculation/TImportaIndices.h"
#include "calculation/TPacoteSintetico.h"
#include "core/Formatacao.h"
#include "core/TAplicacao.h"
#include "core/TMensagens.h"
#include "files/GeradorFolha.h"
#include "files/TArqFolha.h"
#include "files/TTarefaArquivo.h"
#include "registry/TArvore.h"
#include "registry/TTabelasReferencia.h"
#include "support/BancoTeste.h"
#include "transmission/IConectividade.h"
#include "ui/TFormAbreMovimento.h"
#include "ui/TFrameAbreMovimento.h"
#include "ui/TModeloArvore.h"
#include "ui/TfrmPrincipal.h"

using namespace quil;
using namespace quil::ui;

namespace {

// Returns the running QApplication, or builds one on first use. argc and argv are static because
// QApplication keeps a reference to argc for its whole life. The instance check lets any suite
// call this in any order.
QApplication& App() {
    if (auto* existente = qobject_cast<QApplication*>(QCoreApplication::instance())) return *existente;
    static int argc = 1;
    static char nome[] = "teste";
    static char* argv[] = {nome, nullptr};
    static QApplication app(argc, argv);
    return app;
}

// Answers the dialogs from a script (Yes to questions, OK to the rest when the script is empty)
// and keeps what was shown.
class Roteiro : public TApresentadorMensagens {
public:
    // codigos, tipos and textos grow together, so index i of each refers to the same dialog.
    std::vector<std::string> codigos;
    std::vector<int> tipos;
    std::vector<std::string> textos;
    // Queued answers, used front first, one per dialog, before the default rule applies.
    std::deque<int> respostas;
    // Records every dialog, then returns the next queued answer if there is one. Otherwise it
    // returns Yes when the button mask includes Yes, and OK when it does not.
    int Apresenta(const TDialogoMensagem& d) override {
        codigos.push_back(d.codigo);
        tipos.push_back(d.tipo);
        textos.push_back(d.texto);
        if (!respostas.empty()) {
            const int r = respostas.front();
            respostas.pop_front();
            return r;
        }
        return (d.botoes & (1u << mbSim)) ? mrSim : mrOk;
    }
    // System warnings carry no message code, so they are recorded under the fixed code "erro" with
    // the error type, which lets tests tell them apart from coded messages. The second argument is
    // not kept.
    void AvisoSistema(const std::string& texto, const std::string&) override {
        codigos.push_back("erro");
        tipos.push_back(mtErro);
        textos.push_back(texto);
    }
};

// Takes day, month, year as written in Brazilian dates and reverses them for EncodeDate.
TDateTime D(int dia, int mes, int ano) { return EncodeDate(ano, mes, dia); }

const int64_t kResponsavel = 11111111000191;
const int64_t kEmpresa = 22222222000191;
// The three links share the employer and differ by worker number and admission date; by name,
// Antonio comes before Jose and Maria.
const ChaveVinculo kMaria{1, kEmpresa, 12000000011, 1, D(1, 3, 2015)};
const ChaveVinculo kAntonio{1, kEmpresa, 12000000033, 1, D(1, 3, 2016)};
const ChaveVinculo kJose{1, kEmpresa, 12000000055, 1, D(1, 3, 2017)};

// One employer with three links. Edital 05/2024 (window 10/05 to 09/06): business days are
// the weekdays but Corpus Christi (30/05); the pro-rata table has them all, and also
// Saturday 01/06, a date the fund operator published an index for.
class AberturaTest : public ::testing::Test {
protected:
    // Runs once for the suite. It creates the temporary database, replaces the business-day and
    // pro-rata rows, and loads the reference tables that the window tests share.
    static void SetUpTestSuite() {
        App();
        banco_ = new teste::BancoTemporario();
        TIbxUtils& bd = db();
        for (const char* t : {"QMDTBT15_DIA_UTIL", "QMDTBT18_INDICE_PRORATA"}) bd.ExecSQL(std::string("DELETE FROM ") + t);
        auto dia = bd.Prepara("INSERT INTO QMDTBT15_DIA_UTIL (DT_UTIL) VALUES (?)");
        auto prorata = bd.Prepara("INSERT INTO QMDTBT18_INDICE_PRORATA (DT_EDITAL_PRORATA, DT_RECOLHIMENTO_PRORATA, "
                                  "IN_ATRASO_2_MESES, IN_ATRASO_1_MES, IN_ATRASO_MES) VALUES (?, ?, 0.1, 0.05, 0.01)");
        for (TDateTime d = D(1, 5, 2024); d <= D(30, 6, 2024); d += 1) {
            // TDateTime day 0 is a Saturday, so % 7 gives 0 for Saturday and 1 for Sunday, and 2
            // to 6 are Monday to Friday.
            const int semana = static_cast<int>(d) % 7;  // 0 Saturday, 1 Sunday
            // Weekdays are business days except the holiday named in the fixture comment.
            const bool util = semana >= 2 && d != D(30, 5, 2024);
            if (util) bd.ExecSQL(*dia, {Parametro::Data(d)});
            // A pro-rata row is written for each business day inside the window, plus the one
            // Saturday. So the holiday gets neither row, the Saturday gets only a pro-rata row,
            // and a Sunday gets neither.
            if (d >= D(10, 5, 2024) && d <= D(9, 6, 2024) && (util || d == D(1, 6, 2024)))
                bd.ExecSQL(*prorata, {Parametro::Data(D(1, 5, 2024)), Parametro::Data(d)});
        }
        // Loaded after the inserts so that the cached tables see the rows written above.
        tabelas_ = new TTabelasReferencia();
        tabelas_->Carrega(bd);
    }
    static void TearDownTestSuite() {
        // The tables go first because they were loaded from the database that banco_ owns.
        delete tabelas_;
        delete banco_;
    }
    void SetUp() override {
        // Points the message bank, the dialog presenter and the error log at this test's objects.
        // TearDown undoes this, so the global hooks never outlive a test.
        DefineBancoMensagens(&db());
        DefineApresentador(&roteiro_);
        DefineArquivoLogErro(banco_->Pastas().LogErro());
        // State 'R' marks the accounting office as the responsible party and 'E' marks the
        // employer; both are inserted with type 1.
        db().ExecSQL("INSERT INTO QMDTBG02_EMPRESA (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NO_RAZAO_SOCIAL, "
                     "IC_ESTADO_EMPRESA) VALUES (1, ?, 'ESCRITORIO CONTABIL', 'R')",
                     {static_cast<long long>(kResponsavel)});
        db().ExecSQL("INSERT INTO QMDTBG02_EMPRESA (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NO_RAZAO_SOCIAL, "
                     "IC_ESTADO_EMPRESA) VALUES (1, ?, 'BETA COMERCIO', 'E')",
                     {static_cast<long long>(kEmpresa)});
        Vinculo(kMaria, "MARIA SILVA", 1);
        Vinculo(kAntonio, "ANTONIO SOUZA", 1);
        // Jose gets state 0 and the others 1. The window counts two participants from this, so
        // only state 1 is counted.
        Vinculo(kJose, "JOSE SANTOS", 0);
        db().ExecSQL("INSERT INTO QMDTBG01_ABERTURA_RECOLHIMENTO (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, DT_PAGAMENTO) "
                     "VALUES (1, ?, ?)",
                     {static_cast<long long>(kResponsavel), Parametro::Data(D(20, 5, 2024))});
        // The application's payment date is set to the same value as the opening row, so the form
        // and the database start in agreement.
        TAplicacao::Instancia().DefineDataPagamento(D(20, 5, 2024));
    }
    void TearDown() override {
        DefineApresentador(nullptr);
        DefineBancoMensagens(nullptr);
        DefineArquivoLogErro({});
        TAplicacao::Instancia().DefineDataPagamento(NullDate);
        // Empties every table that the fixture or the code under test writes, so each test starts
        // from the same rows; the day and pro-rata tables stay because the suite set them up once.
        for (const char* t : {"QMDTBG01_ABERTURA_RECOLHIMENTO", "QMDTBG18_INCONSISTENCIA_ARQUIVO",
                              "QMDTBG06_INFORMACAO_RESCISAO", "QMDTBG04_VINCULO_EMPREGATICIO", "QMDTBG03_EMPREGADO",
                              "QMDTBG02_EMPRESA"})
            db().ExecSQL(std::string("DELETE FROM ") + t);
    }
    static TIbxUtils& db() { return banco_->db(); }

    // Adds the worker, its link with movement code 'I1', the given state and a fixed movement
    // date, and a rescission row with amount 1500. ParametrosChave gives the five key values in
    // column order, and the state and date are appended to fill the last two placeholders.
    static void Vinculo(const ChaveVinculo& c, const char* nome, int estado) {
        db().ExecSQL("INSERT INTO QMDTBG03_EMPREGADO (NU_PIS, NO_EMPREGADO) VALUES (?, ?)",
                     {static_cast<long long>(c.Pis), nome});
        Parametros p = ParametrosChave(c);
        p.emplace_back(estado);
        p.push_back(Parametro::Data(D(28, 4, 2024)));
        db().ExecSQL("INSERT INTO QMDTBG04_VINCULO_EMPREGATICIO (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NU_PIS, "
                     "NU_CATEGORIA, DT_ADMISSAO_VINCULO, CO_MOVIMENTACAO, IC_ESTADO_MOVIMENTO, "
                     "DT_MOVIMENTACAO_VINCULO, IC_VALIDACAO_VINCULO) VALUES (?, ?, ?, ?, ?, 'I1', ?, ?, 'N')",
                     p);
        db().ExecSQL("INSERT INTO QMDTBG06_INFORMACAO_RESCISAO (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NU_PIS, "
                     "NU_CATEGORIA, DT_ADMISSAO_VINCULO, IC_ORIGEM_SALDO_RESCISORIO, VR_REMUNERACAO_RESCISAO) "
                     "VALUES (?, ?, ?, ?, ?, 'N', 1500)",
                     ParametrosChave(c));
    }
    static void Estados(int estado) {
        // Sets every link's state at once. 2 is the state the full closing test counts as closed.
        db().ExecSQL("UPDATE QMDTBG04_VINCULO_EMPREGATICIO SET IC_ESTADO_MOVIMENTO = ?", {estado});
    }
    static int EstadoNoBanco(const ChaveVinculo& c) {
        // Reads one link's state by its key. The filter's placeholders take the same five values
        // that ParametrosChave gives.
        return db().Query("SELECT IC_ESTADO_MOVIMENTO AS E FROM QMDTBG04_VINCULO_EMPREGATICIO WHERE " +
                              FiltroChaveVinculo(""),
                          ParametrosChave(c))
            ->FieldByName("E")
            .AsInteger();
    }
    // Serializes every opening row as "type inscription dd/mm/yyyy;" so a test can compare the
    // whole table as one string; an empty string means no row.
    static std::string Abertura() {
        auto r = db().Query("SELECT NU_TIPO_INSO_EMPRA, NU_INSCRICAO, DT_PAGAMENTO FROM QMDTBG01_ABERTURA_RECOLHIMENTO");
        std::string s;
        for (r->First(); !r->Eof(); r->Next())
            s += r->Field(0).AsString() + " " + r->Field(1).AsString() + " " + DataTela(r->Field(2).AsDateTime()) + ";";
        return s;
    }

    // Static inline members belong to the suite. They exist before any fixture is built because
    // SetUpTestSuite runs first.
    static inline teste::BancoTemporario* banco_ = nullptr;
    static inline TTabelasReferencia* tabelas_ = nullptr;
    Roteiro roteiro_;
    // Built per test from db(), which needs banco_ already created by SetUpTestSuite.
    TArvore arvore_{db()};
};

// --------------------------------------------------------------------------- the form

struct CasoData {
    const char* nome;
    const char* texto;  // as the masked field gives it
    const char* codigo;
    // Expected message parameters; only the out-of-window refusal has one, the window text.
    std::vector<std::string> parametros;
};
void PrintTo(const CasoData& c, std::ostream* os) { *os << c.nome; }

class FormAberturaRecusa : public AberturaTest, public ::testing::WithParamInterface<CasoData> {};

// Every refusal keeps the editing and the focus on the date, and leaves the opening as it was.
TEST_P(FormAberturaRecusa, NadaGravadoFocoNaData) {
    const CasoData& c = GetParam();
    // Captured before the form exists, so the final check proves the refused save left the table
    // untouched.
    const std::string antes = Abertura();
    TFormAbreMovimento form(db());
    form.Carrega(D(20, 5, 2024));
    // Salva is only reached from editing mode, which NovaAbertura enters.
    form.NovaAbertura();
    form.Data = c.texto;
    // Saves for the responsible party given by type 1 and its inscription.
    const TResultadoAbertura r = form.Salva(1, kResponsavel);
    EXPECT_FALSE(r.salvo);
    EXPECT_EQ(r.codigo, c.codigo);
    EXPECT_EQ(r.parametros, c.parametros);
    EXPECT_TRUE(r.focoNaData);
    EXPECT_TRUE(form.Editando());
    EXPECT_EQ(Abertura(), antes);
    EXPECT_EQ(TAplicacao::Instancia().DataPagamento(), D(20, 5, 2024));
}

// An empty field, the bare mask, a blanked mask and a zeroed date all count as not informed. A
// partial date or an impossible day is malformed. A date before the window names the window.
// Sundays and the holiday are real dates that still get refused.
INSTANTIATE_TEST_SUITE_P(
    Datas, FormAberturaRecusa,
    ::testing::Values(CasoData{"vazia", "", "FE0062", {}},
                      CasoData{"mascara intocada", "//", "FE0062", {}},
                      CasoData{"mascara com brancos", "__/__/____", "FE0062", {}},
                      CasoData{"zerada", "00/00/0000", "FE0062", {}},
                      CasoData{"incompleta", "12/05/", "FE0063", {}},
                      CasoData{"dia inexistente", "31/02/2024", "FE0063", {}},
                      CasoData{"fora da vigencia", "09/05/2024", "FE0201", {"10/05/2024 à 09/06/2024"}},
                      CasoData{"domingo", "12/05/2024", "FE0397", {}},
                      CasoData{"feriado", "30/05/2024", "FE0397", {}}));

TEST_F(AberturaTest, FormGravaDataDoProRataECancelarDevolveALembrada) {
    // With no opening row and no application date, the form loads empty and simulation is off.
    db().ExecSQL("DELETE FROM QMDTBG01_ABERTURA_RECOLHIMENTO");
    TAplicacao::Instancia().DefineDataPagamento(NullDate);
    TFormAbreMovimento form(db());
    form.Carrega(NullDate);
    EXPECT_EQ(form.Data, "");
    EXPECT_FALSE(form.Aberto());
    EXPECT_FALSE(form.Botoes().simulacao.habilitado);

    // Cancel gives back what the field held, and the buttons it had.
    form.NovaAbertura();
    EXPECT_FALSE(form.Botoes().novaAbertura.visivel);
    EXPECT_TRUE(form.Botoes().dataEditavel);
    form.Data = "03/06/2024";
    // Cancela restores what the field held before NovaAbertura, here empty, along with the buttons
    // from that moment.
    form.Cancela();
    EXPECT_EQ(form.Data, "");
    EXPECT_FALSE(form.Editando());
    EXPECT_FALSE(form.Botoes().fechamento.habilitado);
    EXPECT_EQ(Abertura(), "");

    // A Saturday with a pro-rata index is accepted: written for the responsible party given.
    form.NovaAbertura();
    form.Data = "01/06/2024";
    // The Saturday has a pro-rata row but no business-day row. Its acceptance shows that a
    // pro-rata index is enough without a business day.
    const TResultadoAbertura r = form.Salva(1, kResponsavel);
    EXPECT_TRUE(r.salvo) << r.codigo;
    EXPECT_EQ(Abertura(), "1 " + std::to_string(kResponsavel) + " 01/06/2024;");
    // A successful save also moves the application's payment date and ends editing.
    EXPECT_EQ(TAplicacao::Instancia().DataPagamento(), D(1, 6, 2024));
    EXPECT_FALSE(form.Editando());
    EXPECT_TRUE(form.Botoes().simulacao.habilitado);
    EXPECT_TRUE(form.Botoes().fechamento.habilitado);

    // Another date over it, then Cancel: the saved one comes back.
    form.NovaAbertura();
    form.Data = "";
    // After a save, Cancela falls back to the saved date, not to the empty field it started from.
    form.Cancela();
    EXPECT_EQ(form.Data, "01/06/2024");
    EXPECT_TRUE(form.Aberto());
}

TEST_F(AberturaTest, ComplementoOferecidoSoComVinculoNaoFechado) {
    ASSERT_TRUE(arvore_.MontaArvore());
    // Returns the first link in name order that is not closed. Jose has state 0 but Antonio still
    // comes first.
    EXPECT_EQ(TFormAbreMovimento::VinculoParaComplemento(arvore_), arvore_.NoVinculo(kAntonio));  // first by name
    Estados(2);
    // The tree is rebuilt after each database change because it does not see the change on its
    // own.
    ASSERT_TRUE(arvore_.MontaArvore());
    EXPECT_EQ(TFormAbreMovimento::VinculoParaComplemento(arvore_), kSemNo);
    db().ExecSQL("DELETE FROM QMDTBG04_VINCULO_EMPREGATICIO");
    db().ExecSQL("DELETE FROM QMDTBG02_EMPRESA WHERE IC_ESTADO_EMPRESA = 'E'");
    ASSERT_TRUE(arvore_.MontaArvore());
    // With no links and no employer left, only the root remains, so nothing is offered.
    EXPECT_EQ(arvore_.Quantidade(), 1);
    EXPECT_EQ(TFormAbreMovimento::VinculoParaComplemento(arvore_), kSemNo);
}

// --------------------------------------------------------------------------- the window

class JanelaAberturaTest : public AberturaTest {
protected:
    void AbreNaRaiz(TfrmPrincipal& janela) {
        // The tables are handed over before Prepara. Selecting the Movimento tab and then the root
        // brings up the opening frame as pnlFrames' current page.
        janela.DefineTabelas(tabelas_);
        ASSERT_TRUE(janela.Prepara({}));
        janela.SelecionaAba(Aba::Movimento);
        ASSERT_TRUE(janela.SelecionaNo(arvore_.NoRaiz()));
        frame_ = janela.findChild<TFrameAbreMovimento*>("frmAbreMovimento1");
        ASSERT_NE(frame_, nullptr);
        ASSERT_EQ(janela.findChild<QStackedWidget*>("pnlFrames")->currentWidget(), frame_);
    }
    QString Campo(const char* nome) const { return frame_->findChild<QLineEdit*>(nome)->text(); }
    // The tree, the first menu and the toolbar.
    static bool NavegacaoHabilitada(TfrmPrincipal& janela) {
        // The menu bar is checked as well as its first action, so either one being disabled counts
        // as locked.
        return janela.findChild<QTreeView*>("tvCadastro")->isEnabled() &&
               janela.menuBar()->actions().front()->isEnabled() && janela.menuBar()->isEnabled() &&
               janela.findChild<QToolBar*>("tlbPrincipal")->isEnabled();
    }
    TFrameAbreMovimento* frame_ = nullptr;
};

TEST_F(JanelaAberturaTest, ContadorContaTrabalhadoresEAcompanhaAMarcacao) {
    TfrmPrincipal janela(db(), arvore_);
    AbreNaRaiz(janela);
    // Two, because Jose is unmarked (state 0) and the employer node is not counted.
    EXPECT_EQ(Campo("edtParticipantes"), "2");  // two links, not the employer as well
    EXPECT_EQ(Campo("edtResponsavel"), "ESCRITORIO CONTABIL");
    EXPECT_EQ(Campo("edtDataPagamento"), "20/05/2024");
    EXPECT_EQ(Campo("edtVigencia").toStdString(), TextoVigencia(true));
    EXPECT_TRUE(frame_->btnSimulacao->isEnabled());
    EXPECT_TRUE(frame_->btnFechamento->isEnabled());

    // Unmarking everyone from the root: the counter follows.
    janela.findChild<QAction*>("pmnDesmarcarTodosResp")->trigger();
    EXPECT_EQ(EstadoNoBanco(kMaria), 0);
    EXPECT_EQ(Campo("edtParticipantes"), "0");
}

TEST_F(JanelaAberturaTest, NovaAberturaTravaANavegacaoESalvarDevolveEOfereceComplemento) {
    TfrmPrincipal janela(db(), arvore_);
    AbreNaRaiz(janela);
    ASSERT_TRUE(NavegacaoHabilitada(janela));

    // Nova Abertura locks the tree, the menus, the toolbar and the tab bar, and hides the frame's
    // other buttons until the date is saved or cancelled.
    frame_->btnNovaAbertura->click();
    EXPECT_FALSE(NavegacaoHabilitada(janela));
    EXPECT_FALSE(janela.findChild<QTabBar*>("TabTreeView")->isEnabled());
    EXPECT_TRUE(frame_->btnNovaAbertura->isHidden());
    EXPECT_TRUE(frame_->btnSimulacao->isHidden());
    EXPECT_TRUE(frame_->btnFechamento->isHidden());
    EXPECT_TRUE(frame_->btnSalvar->isEnabled());
    EXPECT_FALSE(frame_->edtData()->isReadOnly());

    // A refused date: its message, still editing, nothing saved.
    frame_->edtData()->setText("12/05/2024");
    // The refusal goes through the presenter as one coded message, and editing and the lock stay
    // on.
    frame_->btnSalvar->click();
    EXPECT_EQ(roteiro_.codigos, std::vector<std::string>{"FE0397"});
    EXPECT_FALSE(NavegacaoHabilitada(janela));
    EXPECT_TRUE(frame_->btnSalvar->isEnabled());

    // An emptied masked field is "not informed", not malformed.
    roteiro_.codigos.clear();
    frame_->edtData()->setText("");
    frame_->btnSalvar->click();
    EXPECT_EQ(roteiro_.codigos, std::vector<std::string>{"FE0062"});

    // Saved: the window is back and the complement is offered; No stays on the root.
    roteiro_.codigos.clear();
    roteiro_.textos.clear();
    // Queues No for the complement question that follows a save, because links that are not closed
    // exist.
    roteiro_.respostas = {mrNao};
    frame_->edtData()->setText("03/06/2024");
    frame_->btnSalvar->click();
    EXPECT_EQ(Abertura(), "1 " + std::to_string(kResponsavel) + " 03/06/2024;");
    EXPECT_TRUE(NavegacaoHabilitada(janela));
    EXPECT_TRUE(janela.findChild<QTabBar*>("TabTreeView")->isEnabled());
    ASSERT_EQ(roteiro_.textos.size(), 1u);
    EXPECT_EQ(roteiro_.textos[0], "Deseja Incluir Complemento Saldo?");
    // No leaves the selection on the root, with the frame back in read-only mode.
    EXPECT_EQ(janela.NoSelecionado(), arvore_.NoRaiz());
    EXPECT_FALSE(frame_->btnNovaAbertura->isHidden());
    EXPECT_TRUE(frame_->btnSalvar->isHidden());
    EXPECT_TRUE(frame_->btnFechamento->isEnabled());
    EXPECT_TRUE(frame_->edtData()->isReadOnly());

    // Again with Yes: the first link not closed is shown with its complements, and the dialog
    // of a new complement opens at once (cancelled here).
    roteiro_.textos.clear();
    frame_->btnNovaAbertura->click();
    frame_->edtData()->setText("04/06/2024");
    QString dialogo;
    // btnSalvar's click opens a modal dialog with its own event loop. The zero-delay timer fires
    // inside that loop, records the dialog's name and rejects it, so the click returns.
    QTimer::singleShot(0, [&] {
        if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            dialogo = d->objectName();
            d->reject();
        }
    });
    frame_->btnSalvar->click();
    EXPECT_EQ(dialogo, "frmAdicionarCompetencia");
    ASSERT_EQ(roteiro_.textos.size(), 1u);
    // Yes selects the first link that is not closed, by name, and switches to its complement page.
    EXPECT_EQ(janela.NoSelecionado(), arvore_.NoVinculo(kAntonio));
    EXPECT_EQ(janela.findChild<QStackedWidget*>("pnlFrames")->currentWidget()->objectName(),
              "frmDadosComplementares1");
}

TEST_F(JanelaAberturaTest, CancelarDevolveDataEJanelaSemPerguntarComplemento) {
    // With every link closed no complement question is asked, so after the save Roteiro should
    // have recorded nothing.
    Estados(2);  // everything closed: no complement to offer after a save
    TfrmPrincipal janela(db(), arvore_);
    AbreNaRaiz(janela);
    frame_->btnNovaAbertura->click();
    frame_->edtData()->setText("03/06/2024");
    frame_->btnCancelar->click();
    // Cancel shows the saved date again, and the database row keeps it.
    EXPECT_EQ(Campo("edtDataPagamento"), "20/05/2024");
    EXPECT_TRUE(NavegacaoHabilitada(janela));
    EXPECT_EQ(Abertura(), "1 " + std::to_string(kResponsavel) + " 20/05/2024;");

    frame_->btnNovaAbertura->click();
    frame_->edtData()->setText("03/06/2024");
    frame_->btnSalvar->click();
    EXPECT_TRUE(roteiro_.codigos.empty());
    EXPECT_EQ(TAplicacao::Instancia().DataPagamento(), D(3, 6, 2024));
}

// The closing's answers before its job, as the window shows them.
struct CasoFechamento {
    // The closing's outcome before any job runs.
    TResultadoFechamento::Desfecho desfecho;
    const char* codigo;
    // The code the window is expected to show, built as "FE" plus the returned code.
    const char* mostrado;
    // Dialog type; per the rows, only the no-participants outcome is shown as information.
    int tipo;
};
void PrintTo(const CasoFechamento& c, std::ostream* os) { *os << c.mostrado; }

class FechamentoRecusado : public JanelaAberturaTest, public ::testing::WithParamInterface<CasoFechamento> {};

TEST_P(FechamentoRecusado, MensagemComPrefixoEJanelaUtil) {
    const CasoFechamento& c = GetParam();
    TfrmPrincipal janela(db(), arvore_);
    AbreNaRaiz(janela);
    // Replaces the real closing with a lambda that returns a fixed result without running any job
    // or touching the database.
    janela.DefineFechamento([&](const TFechamento::Confirmacao&, const EsperaTarefa&, const TFechamento::Habilitacao&,
                                const TGanchosRescisorio&) {
        TResultadoFechamento r;
        r.desfecho = c.desfecho;
        r.Codigo = c.codigo;
        return r;
    });
    frame_->btnFechamento->click();
    // Exactly one message, with the prefix added, and afterwards the window is usable and the date
    // is unchanged.
    EXPECT_EQ(roteiro_.codigos, std::vector<std::string>{c.mostrado});
    ASSERT_EQ(roteiro_.tipos.size(), 1u);
    EXPECT_EQ(roteiro_.tipos[0], c.tipo);
    EXPECT_TRUE(NavegacaoHabilitada(janela));
    EXPECT_TRUE(frame_->btnFechamento->isEnabled());
    EXPECT_EQ(Campo("edtDataPagamento"), "20/05/2024");
}

using DF = TResultadoFechamento::Desfecho;
INSTANTIATE_TEST_SUITE_P(
    Desfechos, FechamentoRecusado,
    ::testing::Values(CasoFechamento{DF::SemCertificado, "0261", "FE0261", mtErro},
                      CasoFechamento{DF::CertificadoDiferente, "0380", "FE0380", mtErro},
                      CasoFechamento{DF::SemParticipantes, "0108", "FE0108", mtInformacao},
                      CasoFechamento{DF::Recusados, "0368", "FE0368", mtErro},
                      CasoFechamento{DF::Falhou, "0062", "FE0062", mtErro}));

// An error escaping the closing goes to the error handler with the window usable again.
TEST_F(JanelaAberturaTest, ErroNoFechamentoDevolveAJanela) {
    TfrmPrincipal janela(db(), arvore_);
    AbreNaRaiz(janela);
    janela.DefineFechamento([](const TFechamento::Confirmacao&, const EsperaTarefa&,
                               const TFechamento::Habilitacao& habilita,
                               const TGanchosRescisorio&) -> TResultadoFechamento {
        // Switches the window off before throwing. The window must therefore turn everything back
        // on by itself and restore the cursor on the error path.
        habilita(false);
        throw std::runtime_error("falha no meio do fechamento");
    });
    frame_->btnFechamento->click();
    // The exception reaches AvisoSistema, which Roteiro records as "erro", rather than a coded
    // dialog.
    EXPECT_EQ(roteiro_.codigos, std::vector<std::string>{"erro"});
    EXPECT_TRUE(NavegacaoHabilitada(janela));
    EXPECT_TRUE(frame_->btnFechamento->isEnabled());
    EXPECT_TRUE(frame_->Pagina()->isEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// A closing that failed before any job, without a code of its own, is never silent.
TEST_F(JanelaAberturaTest, FechamentoQueFalhaSemTarefaMostraOErro) {
    TfrmPrincipal janela(db(), arvore_);
    AbreNaRaiz(janela);
    janela.DefineFechamento([](const TFechamento::Confirmacao&, const EsperaTarefa&, const TFechamento::Habilitacao&,
                               const TGanchosRescisorio&) {
        TResultadoFechamento r;
        r.desfecho = DF::Falhou;
        // A failure with error text but no code is shown under its own code, with the text
        // included.
        r.Erro = "falha ao ler o certificado";
        return r;
    });
    frame_->btnFechamento->click();
    ASSERT_EQ(roteiro_.codigos.size(), 1u);
    EXPECT_EQ(roteiro_.codigos[0], "FE0492");
    EXPECT_EQ(roteiro_.tipos[0], mtErro);
    EXPECT_NE(roteiro_.textos[0].find("falha ao ler o certificado"), std::string::npos) << roteiro_.textos[0];
    EXPECT_TRUE(NavegacaoHabilitada(janela));
    // Maria stays in state 1, so the failed closing changed no link.
    EXPECT_EQ(EstadoNoBanco(kMaria), 1);
}

// The connectivity component, answering for the responsible party of the generated payroll.
class ConectividadeDupla : public IConectividade {
public:
    // Counts sends, so the full test can prove the file went out exactly once.
    int envios = 0;
    int32_t EnviarQUIL(const std::string&, std::string& dataEnvio, std::string& protocolo, const std::string&,
                       const std::string&) override {
        ++envios;
        // Hands back a protocol with dots and a valid date, so Envio reports success.
        protocolo = "1234.5678.9012.3456";
        dataEnvio = "16/05/2024 10:11:12";
        return 0;
    }
    int32_t ReceberQUIL(const std::string&) override { return 1; }
    int32_t ConsultarQUIL(std::vector<TArquivoDisponivel>&, const std::string&, int16_t, const std::string&) override {
        // 999 is the "nothing available" answer that Consulta turns into Nenhum.
        return 999;
    }
    int32_t ObterArqMsgQUIL(int32_t, std::string&, const std::string&) override { return 999; }
    int32_t ExcluirQUIL(int32_t, const std::string&) override { return 0; }
    int32_t ObterInfoCertQUIL(std::string& c) override {
        // Type 01 followed by the 14-digit number that the check compares with the responsible
        // party.
        c = "0199887766000105CERTTESTE1";
        return 0;
    }
};

// The whole road in the window: a collection opened with Nova Abertura, then Fechamento with its
// question and job. While the job runs the window is off and its progress window is up;
// afterwards the links and their employer show as closed, the date is gone and so are
// simulation and closing.
TEST(JanelaFechamento, AbreEFechaPelaJanela) {
    // Builds a full database without the fixture: it imports a synthetic index package, expecting
    // code "0074", then imports a generated payroll of one employer with three links, marks every
    // link and reads the payment date back from the database.
    App();
    teste::BancoTemporario banco;
    TIbxUtils& db = banco.db();
    TOpcoesPacoteSintetico pacote;
    pacote.edital = D(1, 5, 2024);
    pacote.anoInicialDiasUteis = 2023;
    pacote.anoInicialCompetencias = 2010;
    const std::string zip = banco.Pastas().Quil() + "IndicesZEVO.zip";
    GravaPacoteSintetico(zip, pacote);
    ASSERT_EQ(TImportaIndices(db, banco.Pastas().Temp()).Importa(zip), "0074");
    TOpcoesGeradorFolha folha;
    folha.empregadores = 1;
    folha.vinculosPorEmpregador = 3;
    folha.recolhimento = D(15, 5, 2024);
    const std::string arquivo = banco.Pastas().Quil() + "ZEVO.RE";
    ASSERT_TRUE(GravaArquivoFolha(arquivo, folha));
    TArqFolha importacao(db);
    importacao.NomeArquivo = arquivo;
    ASSERT_TRUE(importacao.Importa());
    db.ExecSQL("UPDATE QMDTBG04_VINCULO_EMPREGATICIO SET IC_ESTADO_MOVIMENTO = 1");
    TAplicacao::Instancia().DefineDataPagamento(TAplicacao::LeDataPagamento(db));
    // Created beforehand so the folder exists when the closing runs.
    std::filesystem::create_directories(banco.Pastas().Quil() + "TEMP");

    Roteiro roteiro;
    DefineApresentador(&roteiro);
    DefineBancoMensagens(&db);
    DefineArquivoLogErro(banco.Pastas().LogErro());
    TTabelasReferencia tabelas;
    tabelas.Carrega(db);
    TArvore arvore(db);
    ConectividadeDupla conectividade;
    {
        // The window lives in this scope so it is destroyed before the global hooks are cleared at
        // the end.
        TfrmPrincipal janela(db, arvore);
        janela.DefineTabelas(&tabelas);
        ASSERT_TRUE(janela.Prepara({}));
        janela.SelecionaAba(Aba::Movimento);
        ASSERT_TRUE(janela.SelecionaNo(arvore.NoRaiz()));
        auto* frame = janela.findChild<TFrameAbreMovimento*>("frmAbreMovimento1");
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->findChild<QLineEdit*>("edtParticipantes")->text(), "3");

        roteiro.respostas = {mrNao};  // no balance complement now
        frame->btnNovaAbertura->click();
        frame->edtData()->setText("16/05/2024");
        frame->btnSalvar->click();
        ASSERT_EQ(TAplicacao::Instancia().DataPagamento(), D(16, 5, 2024)) << roteiro.codigos.size();
        roteiro.codigos.clear();

        bool desligada = false;
        QString progresso;
        QTimer espia;
        // Fires every millisecond while the closing's nested event loops run, and records the
        // title of the progress window while it is visible.
        QObject::connect(&espia, &QTimer::timeout, [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->objectName() == "frmProgImporta" && w->isVisible()) progresso = w->windowTitle();
        });
        janela.DefineFechamento([&](const TFechamento::Confirmacao& confirma, const EsperaTarefa& espera,
                                    const TFechamento::Habilitacao& habilita, const TGanchosRescisorio& ganchos) {
            // Wraps the window's switch so that, when the closing turns it off, it records whether
            // the tree, the seventh menu action, the toolbar, the frame page and the three frame
            // buttons were all disabled at that moment.
            const TFechamento::Habilitacao observada = [&](bool h) {
                habilita(h);
                if (!h)
                    desligada = !janela.findChild<QTreeView*>("tvCadastro")->isEnabled() &&
                                !janela.menuBar()->actions().at(6)->isEnabled() &&
                                !janela.findChild<QToolBar*>("tlbPrincipal")->isEnabled() &&
                                !frame->Pagina()->isEnabled() && !frame->btnFechamento->isEnabled() &&
                                !frame->btnSimulacao->isEnabled() && !frame->btnNovaAbertura->isEnabled();
            };
            espia.start(1);
            TFechamento fechamento(db, arvore, conectividade);
            return fechamento.Fecha(confirma, espera, observada, ganchos, true);
        });
        frame->btnFechamento->click();
        espia.stop();

        // Exactly these two messages, in this order, with the answers Roteiro gave by default.
        EXPECT_EQ(roteiro.codigos, (std::vector<std::string>{"990404", "990245"}));
        EXPECT_EQ(conectividade.envios, 1);
        EXPECT_TRUE(desligada);
        EXPECT_EQ(progresso, QString::fromUtf8("Geração de arquivo ZEVO"));
        EXPECT_TRUE(janela.findChild<QTreeView*>("tvCadastro")->isEnabled());
        EXPECT_TRUE(janela.findChild<QToolBar*>("tlbPrincipal")->isEnabled());
        // All three links end in state 2, the closed state.
        EXPECT_EQ(db.Query("SELECT COUNT(*) FROM QMDTBG04_VINCULO_EMPREGATICIO WHERE IC_ESTADO_MOVIMENTO = 2")
                      ->Field(0)
                      .AsInt64(),
                  3);
        TModeloArvore& modelo = janela.Modelo();
        // The employer is the root's first child, and it and each of its links show the closed
        // icons.
        const QModelIndex empresa = modelo.index(0, 0, modelo.IndiceDoNo(arvore.NoRaiz()));
        EXPECT_EQ(modelo.data(empresa, TModeloArvore::PapelIcone).toInt(), icEmpresaFechada);
        for (int i = 0; i < modelo.rowCount(empresa); ++i)
            EXPECT_EQ(modelo.data(modelo.index(i, 0, empresa), TModeloArvore::PapelIcone).toInt(), icVinculoFechado);
        // The date field is cleared to its bare mask, and with no links marked the counter shows
        // 0.
        EXPECT_EQ(frame->edtData()->text(), "//");  // the empty mask
        EXPECT_EQ(frame->findChild<QLineEdit*>("edtParticipantes")->text(), "0");
        EXPECT_TRUE(frame->btnNovaAbertura->isEnabled());
        EXPECT_FALSE(frame->btnSimulacao->isEnabled());
        EXPECT_FALSE(frame->btnFechamento->isEnabled());
        // The toolbar follows the tab again, not all on.
        EXPECT_FALSE(janela.findChild<QWidget*>("tbtNovo")->isEnabled());
    }
    // Cleared after the scope so the hooks outlive the window, and so later tests start without a
    // payment date or presenter.
    TAplicacao::Instancia().DefineDataPagamento(NullDate);
    DefineApresentador(nullptr);
    DefineBancoMensagens(nullptr);
    DefineArquivoLogErro({});
}

}  // namespace
