// The complementary-data frame: the form's rules as a table (prefix of the tab, the checks
// before and inside "Adicionar Competência", deleting), adding and deleting through the window
// with the grid and the link's total, and a failed total that leaves nothing behind and
// rebuilds the tree.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <deque>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "core/Formatacao.h"
#include "core/TAplicacao.h"
#include "core/TMensagens.h"
#include "registry/TArvore.h"
#include "registry/TTabelasReferencia.h"
#include "registry/TTrabalhador.h"
#include "support/BancoTeste.h"
#include "ui/TFormComplementos.h"
#include "ui/TFrameDadosComplementares.h"
#include "ui/TModeloArvore.h"
#include "ui/TfrmAdicionarCompetencia.h"
#include "ui/TfrmPrincipal.h"

using namespace quil;
using namespace quil::ui;

namespace {

// Reuses the QApplication of the process if another test file already made one; otherwise a
// function-local static is built once.
QApplication& App() {
    if (auto* existente = qobject_cast<QApplication*>(QCoreApplication::instance())) return *existente;
    static int argc = 1;
    static char nome[] = "teste";
    static char* argv[] = {nome, nullptr};
    static QApplication app(argc, argv);
    return app;
}

// Answers the dialogs from a script (Yes to questions, OK to the rest when the script is empty).
class Roteiro : public TApresentadorMensagens {
public:
    std::vector<std::string> codigos;
    std::vector<std::string> textos;
    // Answers queued here are taken first-in first-out before the Yes/OK default.
    std::deque<int> respostas;
    int Apresenta(const TDialogoMensagem& d) override {
        codigos.push_back(d.codigo);
        textos.push_back(d.texto);
        if (!respostas.empty()) {
            const int r = respostas.front();
            respostas.pop_front();
            return r;
        }
        return (d.botoes & (1u << mbSim)) ? mrSim : mrOk;
    }
    // A system warning joins the same sequence under "erro", with its text kept for the detail
    // checks.
    void AvisoSistema(const std::string& texto, const std::string&) override {
        codigos.push_back("erro");
        textos.push_back(texto);
    }
};

// Day, month, year in reading order, passed to EncodeDate as year, month, day.
TDateTime D(int dia, int mes, int ano) { return EncodeDate(ano, mes, dia); }

// A 14-digit registration does not fit in 32 bits, hence int64_t and the casts to long long for
// the parameters.
constexpr int64_t kEmpresa = 33444555000181;
// Admitted and opted 01/03/2010, terminated 15/06/2020.
const ChaveVinculo kAberto{1, kEmpresa, 12000000019, 1, D(1, 3, 2010)};
const ChaveVinculo kFechado{1, kEmpresa, 12000000027, 1, D(1, 3, 2010)};
// All three links share employer, category and admission date; only the PIS tells them apart.
const ChaveVinculo kDissidio{1, kEmpresa, 12000000035, 1, D(1, 3, 2010)};

class ComplementosTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        App();
        banco_ = new teste::BancoTemporario();
        tabelas_ = new TTabelasReferencia();
        tabelas_->Carrega(db());
        // These rows are written once for the whole suite; SetUp only clears complements and
        // totals, so the links stay across tests.
        db().ExecSQL("INSERT INTO QMDTBG02_EMPRESA (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NO_RAZAO_SOCIAL, "
                     "IC_ESTADO_EMPRESA) VALUES (1, ?, 'GAMA INDUSTRIA', 'A')",
                     {static_cast<long long>(kEmpresa)});
        Vinculo(kAberto, "ANA LIMA", 0, NullDate);
        // State 2 on BRUNO COSTA's link is what makes it load as closed in the first test.
        Vinculo(kFechado, "BRUNO COSTA", 2, NullDate);
        // Only CARLA DIAS has a dissídio date, which the table test shows refusing a new
        // complement.
        Vinculo(kDissidio, "CARLA DIAS", 0, D(1, 7, 2020));
    }
    static void TearDownTestSuite() {
        delete tabelas_;
        delete banco_;
    }
    void SetUp() override {
        DefineBancoMensagens(&db());
        DefineApresentador(&roteiro_);
        DefineArquivoLogErro(banco_->Pastas().LogErro());
        db().ExecSQL("DELETE FROM QMDTBG07_COMPLEMENTO_SALDO");
        db().ExecSQL("UPDATE QMDTBG06_INFORMACAO_RESCISAO SET VR_DEPOSITO_CMPLO_SALDO = NULL");
        // No index package: the deposits carry no JAM, only the month's rate.
        TAplicacao::Instancia().DefineDataEditalProRata(NullDate);
        TAplicacao::Instancia().DefineDataPagamento(D(15, 5, 2024));
    }
    void TearDown() override {
        DefineApresentador(nullptr);
        DefineBancoMensagens(nullptr);
        DefineArquivoLogErro({});
        TAplicacao::Instancia().DefineDataPagamento(NullDate);
    }
    static TIbxUtils& db() { return banco_->db(); }

    // Each link gets an employee, a link row with option date 01/03/2010 and movement I1 on
    // 15/06/2020, and a termination row holding a balance of 1000 with origin E.
    static void Vinculo(const ChaveVinculo& c, const char* nome, int estado, TDateTime dissidio) {
        db().ExecSQL("INSERT INTO QMDTBG03_EMPREGADO (NU_PIS, NO_EMPREGADO) VALUES (?, ?)",
                     {static_cast<long long>(c.Pis), nome});
        // ParametrosChave gives the five key values in column order; the state, or the dissídio
        // date below, is appended as the sixth parameter.
        Parametros p = ParametrosChave(c);
        p.push_back(Parametro(estado));
        db().ExecSQL("INSERT INTO QMDTBG04_VINCULO_EMPREGATICIO (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NU_PIS, "
                     "NU_CATEGORIA, DT_ADMISSAO_VINCULO, DT_OPCAO, DT_MOVIMENTACAO_VINCULO, CO_MOVIMENTACAO, "
                     "IC_ESTADO_MOVIMENTO, IC_VALIDACAO_VINCULO) VALUES (?, ?, ?, ?, ?, '2010-03-01', '2020-06-15', "
                     "'I1', ?, 'N')",
                     p);
        p = ParametrosChave(c);
        p.push_back(Parametro::Data(dissidio));
        db().ExecSQL("INSERT INTO QMDTBG06_INFORMACAO_RESCISAO (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NU_PIS, "
                     "NU_CATEGORIA, DT_ADMISSAO_VINCULO, DT_DISSIDIO, IC_ORIGEM_SALDO_RESCISORIO, "
                     "VR_SALDO_RESCISORIO) VALUES (?, ?, ?, ?, ?, ?, 'E', 1000)",
                     p);
    }
    static std::string Total(const ChaveVinculo& c) {
        // FiltroChaveVinculo("") with ParametrosChave selects the link's single termination row;
        // an unset total reads as "NULL", otherwise it is formatted as the form shows money.
        auto r = db().Query("SELECT VR_DEPOSITO_CMPLO_SALDO FROM QMDTBG06_INFORMACAO_RESCISAO WHERE " +
                                FiltroChaveVinculo(""),
                            ParametrosChave(c));
        return r->Field(0).IsNull() ? "NULL" : FormataValor(r->Field(0).AsFloat());
    }
    static int64_t Linhas() { return teste::ContaLinhas(db(), "QMDTBG07_COMPLEMENTO_SALDO"); }
    // tipo goes to NU_COMPLEMENTO. In the first test type 1 appears on tab 0 and type 3 on tab 2,
    // so the tab index is the type minus one.
    static void Insere(const ChaveVinculo& c, int tipo, int ano, int mes, double remuneracao, double deposito) {
        Parametros p = ParametrosChave(c);
        p.insert(p.end(), {Parametro(tipo), Parametro(ano), Parametro(mes), Parametro::Dinheiro(remuneracao),
                           Parametro::Dinheiro(deposito)});
        db().ExecSQL("INSERT INTO QMDTBG07_COMPLEMENTO_SALDO (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NU_PIS, NU_CATEGORIA, "
                     "DT_ADMISSAO_VINCULO, NU_COMPLEMENTO, AA_COMPETENCIA, MM_COMPETENCIA, VR_REMUNERACAO, "
                     "VR_DEPOSITO) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                     p);
    }
    // The link's total can no longer be written: the constraint refuses every value but a huge one.
    struct TotalRecusado {
        TotalRecusado() {
            // COALESCE turns an unset total into 0, so clearing the total fails as well as writing
            // any ordinary amount.
            db().ExecSQL("ALTER TABLE QMDTBG06_INFORMACAO_RESCISAO ADD CONSTRAINT CK_TESTE_TOTAL "
                         "CHECK (COALESCE(VR_DEPOSITO_CMPLO_SALDO, 0) > 1000000)");
        }
        ~TotalRecusado() { db().ExecSQL("ALTER TABLE QMDTBG06_INFORMACAO_RESCISAO DROP CONSTRAINT CK_TESTE_TOTAL"); }
    };
    static std::string LogErro() {
        // Reads the whole error log, the file SetUp points DefineArquivoLogErro at.
        std::ifstream f(banco_->Pastas().LogErro());
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }

    static inline teste::BancoTemporario* banco_ = nullptr;
    static inline TTabelasReferencia* tabelas_ = nullptr;
    Roteiro roteiro_;
};

// --------------------------------------------------------------------------- the form

TEST_F(ComplementosTest, FormMostraCabecalhoAbasETotais) {
    // Inserted out of order, 05/2019 before 04/2019, so the first-row check shows the tab sorts by
    // competence.
    Insere(kAberto, 1, 2019, 5, 1000, 80);
    Insere(kAberto, 1, 2019, 4, 500, 40);
    Insere(kAberto, 3, 2018, 12, 100, 8);
    // All three links get a total of 128 and a JAM of 10 on the balance.
    db().ExecSQL("UPDATE QMDTBG06_INFORMACAO_RESCISAO SET VR_DEPOSITO_CMPLO_SALDO = 128, VR_JAM_SALDO_RESCISORIO = 10");
    TTrabalhador t(db());
    t.DefineTabelas(tabelas_);
    TFormComplementos form(db(), t);
    ASSERT_TRUE(form.Carrega(kAberto, 0));
    EXPECT_EQ(form.Empresa(), "33.444.555/0001-81 - GAMA INDUSTRIA");
    EXPECT_EQ(form.Trabalhador(), FormataPIS("12000000019") + " - ANA LIMA");
    ASSERT_EQ(form.Linhas(0).size(), 2u);
    EXPECT_EQ(form.Linhas(0)[0].Competencia(), "04/2019");  // by competence
    EXPECT_TRUE(form.Linhas(1).empty());
    EXPECT_EQ(form.Linhas(2).size(), 1u);
    // Tab 0 totals its two deposits: 80 + 40 = 120,00.
    EXPECT_EQ(FormataValor(form.TotalAba(0)), "120,00");
    EXPECT_EQ(FormataValor(form.SaldoAtualizado()), "1.010,00");  // balance + its JAM
    // The updated balance of 1.010,00 plus the 128,00 total of complements gives 1.138,00.
    EXPECT_EQ(FormataValor(form.TotalSaldo()), "1.138,00");
    EXPECT_FALSE(form.MostraTotalZevo());

    // One prefix per tab, 43, 44 and 45; message codes from a tab begin with it.
    EXPECT_EQ(form.Prefixo(), "43");
    form.DefineAba(1);
    EXPECT_EQ(form.Prefixo(), "44");
    // Tab 1 has no rows, so deleting is off and a reason is offered.
    EXPECT_FALSE(form.ExcluirHabilitado());
    EXPECT_FALSE(form.MotivoExcluir().empty());
    form.DefineAba(2);
    EXPECT_EQ(form.Prefixo(), "45");
    EXPECT_TRUE(form.ExcluirHabilitado());
    EXPECT_FALSE(form.SimulacaoHabilitada());  // not participating

    // A closed link: nothing to add or delete, the ZEVO line shown, the reason given.
    ASSERT_TRUE(form.Carrega(kFechado, 2));
    EXPECT_FALSE(form.NovoHabilitado());
    EXPECT_TRUE(form.MostraTotalZevo());
    EXPECT_NE(form.MotivoNovo().find("fechado"), std::string::npos);
}

TEST_F(ComplementosTest, RegrasDoFormEmTabela) {
    Insere(kAberto, 2, 2019, 5, 1000, 80);
    struct Caso {
        const char* nome;
        int aba;
        std::function<TResultadoComplemento(TFormComplementos&)> passo;
        std::string codigo;  // with the tab's prefix; empty: accepted
        bool focoNoMes = false;
    };
    // Each case runs on a fresh form loaded on kAberto and set to tab c.aba. The only stored
    // complement is type 2 for 05/2019, on tab 1. That is why a repeated competence is refused
    // there and accepted on tab 0. It is also why deleting is refused on tab 0 and asks first on
    // tab 1.
    const std::vector<Caso> casos{
        {"sem coleta aberta", 0,
         [](TFormComplementos& f) {
             // Clearing the payment date leaves no collection open; the loop sets it again before
             // every case.
             TAplicacao::Instancia().DefineDataPagamento(NullDate);
             return f.IniciaInclusao();
         },
         "430062"},
        {"coleta aberta", 0, [](TFormComplementos& f) { return f.IniciaInclusao(); }, ""},
        {"sem mês", 1, [](TFormComplementos& f) { return f.ValidaDialogo("", "2019", "100,00"); }, "440278"},
        {"sem ano", 1, [](TFormComplementos& f) { return f.ValidaDialogo("05", "", "100,00"); }, "440279"},
        {"remuneração vazia", 1, [](TFormComplementos& f) { return f.ValidaDialogo("05", "2019", ""); }, "440274"},
        {"remuneração zero", 1, [](TFormComplementos& f) { return f.ValidaDialogo("05", "2019", "0,00"); }, "440274"},
        {"antes da opção", 1, [](TFormComplementos& f) { return f.ValidaDialogo("02", "2010", "100,00"); }, "440395",
         true},
        {"depois do desligamento", 1, [](TFormComplementos& f) { return f.ValidaDialogo("07", "2020", "100,00"); },
         "440411", true},
        {"competência repetida no tipo", 1,
         [](TFormComplementos& f) { return f.ValidaDialogo("05", "2019", "1.500,00"); }, "440292"},
        {"mesma competência em outro tipo", 0,
         [](TFormComplementos& f) { return f.ValidaDialogo("05", "2019", "1.500,00"); }, ""},
        {"excluir com a aba vazia", 0, [](TFormComplementos& f) { return f.IniciaExclusao(); }, "430290"},
        {"excluir pergunta antes", 1, [](TFormComplementos& f) { return f.IniciaExclusao(); }, "440036"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        TAplicacao::Instancia().DefineDataPagamento(D(15, 5, 2024));
        TTrabalhador t(db());
        t.DefineTabelas(tabelas_);
        TFormComplementos form(db(), t);
        ASSERT_TRUE(form.Carrega(kAberto, 0));
        form.DefineAba(c.aba);
        const TResultadoComplemento r = c.passo(form);
        // The confirmation is the one case where a code and feito go together: the step went ahead
        // and the result carries the question to show.
        if (c.codigo == "440036") {
            EXPECT_TRUE(r.feito);
            EXPECT_EQ(r.tipo, mtConfirmacao);
            EXPECT_EQ(r.codigo, c.codigo);
        } else {
            EXPECT_EQ(r.codigo, c.codigo);
            // For every other case a code means refused and no code means accepted.
            EXPECT_EQ(r.feito, c.codigo.empty());
        }
        // Only out-of-range competences send the focus to the month: 02/2010 is before the option
        // date 01/03/2010, and 07/2020 is after the termination on 15/06/2020.
        EXPECT_EQ(r.focoNoMes, c.focoNoMes);
        // Only the no-open-collection case sends the focus to the tree.
        EXPECT_EQ(r.focoNaArvore, c.codigo == "430062");
    }
    // A link with a dissídio takes no complement.
    TTrabalhador t(db());
    t.DefineTabelas(tabelas_);
    TFormComplementos form(db(), t);
    ASSERT_TRUE(form.Carrega(kDissidio, 0));
    EXPECT_EQ(form.IniciaInclusao().codigo, "430277");
    // No case wrote a row: only the type 2 complement inserted above remains.
    EXPECT_EQ(Linhas(), 1);
}

// Adding and deleting keep the complement and the link's total together; when the total cannot
// be written nothing of either stays, the failure is shown as "0144" with its detail logged,
// and the views are told to rebuild from the database.
TEST_F(ComplementosTest, IncluirEExcluirComOTotalNumaTransacao) {
    TTrabalhador t(db());
    t.DefineTabelas(tabelas_);
    TFormComplementos form(db(), t);
    ASSERT_TRUE(form.Carrega(kAberto, 0));
    // Amounts arrive as the form types them, with a dot for thousands and a comma for decimals.
    TResultadoComplemento r = form.Inclui("05", "2019", "1.000,00");
    EXPECT_TRUE(r.feito);
    EXPECT_EQ(r.codigo, "430078");
    ASSERT_EQ(form.Linhas(0).size(), 1u);
    EXPECT_EQ(FormataValor(form.Linhas(0)[0].deposito), "80,00");  // 8 % of 05/2019
    // The link's total is written together with the complement: 80,00, the only deposit.
    EXPECT_EQ(Total(kAberto), "80,00");

    {
        TotalRecusado recusa;
        // The complement insert and the refused total go together, so neither is kept, as the row
        // count after the guard shows.
        r = form.Inclui("06", "2019", "1.000,00");
        EXPECT_FALSE(r.feito);
        EXPECT_EQ(r.codigo, "430144");
        EXPECT_TRUE(r.reconstroi);
        // Deleting the existing row also rewrites the total, which the constraint refuses, so the
        // row stays.
        r = form.Exclui(0);
        EXPECT_FALSE(r.feito);
        EXPECT_EQ(r.codigo, "430144");
        EXPECT_TRUE(r.reconstroi);
    }
    EXPECT_EQ(Linhas(), 1);
    // Still one row and the total from before the guard: neither failed step left anything behind.
    EXPECT_EQ(Total(kAberto), "80,00");
    EXPECT_NE(LogErro().find("CK_TESTE_TOTAL"), std::string::npos);

    r = form.Exclui(0);
    EXPECT_EQ(r.codigo, "430068");
    EXPECT_TRUE(form.Linhas(0).empty());
    EXPECT_EQ(Linhas(), 0);
    // With no complements left the total is cleared to NULL, not written as 0,00.
    EXPECT_EQ(Total(kAberto), "NULL");
}

// --------------------------------------------------------------------------- the window

// Runs fill once the next modal dialog is up.
void NoDialogo(std::function<void(QDialog&)> preenche) {
    // A zero-delay timer fires from the event loop the modal dialog runs while the click is still
    // in progress, so it must be queued before that click; with no modal dialog up it does
    // nothing.
    QTimer::singleShot(0, [preenche] {
        if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) preenche(*d);
    });
}

TEST_F(ComplementosTest, JanelaIncluiMostraEExcluiEReconstroiAposFalha) {
    TArvore arvore(db());
    TfrmPrincipal janela(db(), arvore);
    janela.DefineTabelas(tabelas_);
    ASSERT_TRUE(janela.Prepara({}));
    janela.SelecionaAba(Aba::Movimento);
    ASSERT_TRUE(janela.SelecionaNo(arvore.NoVinculo(kAberto)));
    auto* frame = janela.findChild<TFrameDadosComplementares*>("frmDadosComplementares1");
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(janela.findChild<QStackedWidget*>("pnlFrames")->currentWidget(), frame);
    EXPECT_TRUE(frame->findChild<QLabel*>("lblTrabalhador")->text().endsWith("ANA LIMA"));
    EXPECT_TRUE(frame->btnAdicionar->isEnabled());
    // Tab 0 starts empty, so Delete is off.
    EXPECT_FALSE(frame->btnExcluir->isEnabled());
    EXPECT_FALSE(frame->btnExcluir->statusTip().isEmpty());  // why it is off

    // "Recolhidos e Não Processados": 06/2019 with 1.234,56.
    frame->PageControl2->setCurrentIndex(1);
    QString titulo;
    NoDialogo([&](QDialog& d) {
        titulo = d.windowTitle();
        auto& dialogo = static_cast<TfrmAdicionarCompetencia&>(d);
        // No month is chosen yet, and the year list starts at 1967.
        EXPECT_EQ(dialogo.cmbMes->currentIndex(), -1);
        EXPECT_EQ(dialogo.cmbAno->itemText(0), "1967");
        dialogo.cmbMes->setCurrentText("06");
        dialogo.cmbAno->setCurrentText("2019");
        dialogo.edtRemuneracao->setText("1.234,56");
        dialogo.btnSalvar->click();
    });
    frame->btnAdicionar->click();
    EXPECT_EQ(titulo, QString::fromUtf8("Adicionar Competência"));
    EXPECT_EQ(roteiro_.codigos, std::vector<std::string>{"440078"});
    QAbstractItemModel* grade = frame->Grade(1)->model();
    ASSERT_EQ(grade->rowCount(), 1);
    EXPECT_EQ(grade->index(0, 0).data().toString(), "06/2019");
    EXPECT_EQ(grade->index(0, 1).data().toString(), "1.234,56");
    // 1.234,56 at 8 % is 98,7648, shown as 98,76.
    EXPECT_EQ(grade->index(0, 2).data().toString(), "98,76");
    EXPECT_TRUE(grade->index(0, 2).data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignRight);
    EXPECT_EQ(grade->headerData(0, Qt::Horizontal).toString(), QString::fromUtf8("Mês da Competência"));
    // The tab's total field and the link's stored total both show the one deposit.
    EXPECT_EQ(frame->Total("edtTotalNaoProcessados")->text(), "98,76");
    EXPECT_EQ(Total(kAberto), "98,76");
    EXPECT_TRUE(frame->btnExcluir->isEnabled());

    // The total cannot be written: "0144" shown, nothing kept, the tree rebuilt and the frame
    // still on the link as the database has it.
    int reconstrucoes = 0;
    // Each model reset of the tree counts as one rebuild.
    QObject::connect(&janela.Modelo(), &QAbstractItemModel::modelReset, [&] { ++reconstrucoes; });
    roteiro_.codigos.clear();
    roteiro_.textos.clear();
    {
        TotalRecusado recusa;
        NoDialogo([](QDialog& d) {
            auto& dialogo = static_cast<TfrmAdicionarCompetencia&>(d);
            dialogo.cmbMes->setCurrentText("07");
            dialogo.cmbAno->setCurrentText("2019");
            dialogo.edtRemuneracao->setText("500,00");
            dialogo.btnSalvar->click();
        });
        frame->btnAdicionar->click();
    }
    // Lets queued events, the rebuild among them, run before the checks.
    QCoreApplication::processEvents();
    EXPECT_EQ(roteiro_.codigos, std::vector<std::string>{"440144"});
    ASSERT_FALSE(roteiro_.textos.empty());
    // The detail names the constraint that refused the total.
    EXPECT_NE(roteiro_.textos[0].find("CK_TESTE_TOTAL"), std::string::npos) << roteiro_.textos[0];
    EXPECT_GE(reconstrucoes, 1);
    EXPECT_EQ(Linhas(), 1);
    EXPECT_EQ(Total(kAberto), "98,76");
    // After the rebuild the same link is selected again, and the frame still shows its single row.
    EXPECT_EQ(janela.NoSelecionado(), arvore.NoVinculo(kAberto));
    EXPECT_EQ(frame->Grade(1)->model()->rowCount(), 1);

    // Deleting the row after "0036": the grid, the total and the database follow.
    roteiro_.codigos.clear();
    frame->PageControl2->setCurrentIndex(1);
    // Delete acts on the grid's current row, so one is set first.
    frame->Grade(1)->setCurrentIndex(frame->Grade(1)->model()->index(0, 0));
    frame->btnExcluir->click();
    // 440036 is answered by Roteiro's default, then the delete completes with 440068.
    EXPECT_EQ(roteiro_.codigos, (std::vector<std::string>{"440036", "440068"}));
    EXPECT_EQ(frame->Grade(1)->model()->rowCount(), 0);
    EXPECT_EQ(Linhas(), 0);
    // With the last complement gone, the total is NULL again.
    EXPECT_EQ(Total(kAberto), "NULL");
    janela.close();
}

}  // namespace
