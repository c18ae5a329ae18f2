// The worker frame inside the main window, offscreen: a new link typed through its controls and
// saved (the rows in the database, the node in the tree, the window usable again), a link changed
// with F8 and the question F9 asks for a closed one.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTreeView>
#include <deque>
#include <string>
#include <vector>

#include "core/Formatacao.h"
#include "core/TAplicacao.h"
#include "core/TMensagens.h"
#include "registry/TArvore.h"
#include "registry/TTabelasReferencia.h"
#include "support/BancoTeste.h"
#include "ui/TfrmFuncionarios.h"
#include "ui/TfrmPrincipal.h"

using namespace quil;
using namespace quil::ui;

namespace {

// Returns the QApplication that already exists in the process, or else builds one held in a
// function-local static; argc and argv are static as well because QApplication keeps referring to
// them for as long as it lives.
QApplication& App() {
    if (auto* existente = qobject_cast<QApplication*>(QCoreApplication::instance())) return *existente;
    static int argc = 1;
    static char nome[] = "teste";
    static char* argv[] = {nome, nullptr};
    static QApplication app(argc, argv);
    return app;
}

// Scripted message presenter: it records every dialog code in the order shown, answers from the
// respostas queue first-in-first-out, and once the queue is empty answers mrSim to a dialog that
// offers a Yes button and mrOk to any other, so a save with confirmations runs through unattended.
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
        // With the queue empty and d.botoes carrying the bit 1u << mbSim, the answer is mrSim; a
        // dialog without that bit gets mrOk.
        return (d.botoes & (1u << mbSim)) ? mrSim : mrOk;
    }
    // System warnings go into the same list with an "erro: " prefix, so an unexpected failure
    // shows up when the expected code lists are compared.
    void AvisoSistema(const std::string& texto, const std::string&) override { codigos.push_back("erro: " + texto); }
};

const int64_t kResponsavel = 11111111000191;
const int64_t kEmpresa = 22222222000191;
// The link key the first test expects after saving: its PIS 12000000020 and admission 10/03/2015
// match what the test types, and the company is kEmpresa.
const ChaveVinculo kMaria{1, kEmpresa, 12000000020, 1, EncodeDate(2015, 3, 10)};

class JanelaFuncionariosTest : public ::testing::Test {
protected:
    // The database and reference tables are built once for the whole suite and shared by every
    // test; TearDownTestSuite deletes them in reverse order.
    static void SetUpTestSuite() {
        App();
        banco_ = new teste::BancoTemporario();
        tabelas_ = new TTabelasReferencia();
        tabelas_->Carrega(db());
    }
    static void TearDownTestSuite() {
        delete tabelas_;
        delete banco_;
    }
    // Each test routes messages and error logging to this fixture's Roteiro, then inserts the
    // responsible office (role "R") and the company (role "E"); the number is cast to long long
    // for the parameter list.
    void SetUp() override {
        DefineBancoMensagens(&db());
        DefineApresentador(&roteiro_);
        DefineArquivoLogErro(banco_->Pastas().LogErro());
        for (auto [numero, nome, papel] : {std::tuple{kResponsavel, "ESCRITORIO CONTABIL", "R"},
                                            std::tuple{kEmpresa, "BETA COMERCIO", "E"}})
            db().ExecSQL("INSERT INTO QMDTBG02_EMPRESA (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NO_RAZAO_SOCIAL, "
                         "IC_ESTADO_EMPRESA) VALUES (1, ?, ?, ?)",
                         {static_cast<long long>(numero), nome, papel});
    }
    // Clears the hooks and empties the four tables the tests write, so the next SetUp can insert
    // the same two companies again without finding them already there.
    void TearDown() override {
        DefineApresentador(nullptr);
        DefineBancoMensagens(nullptr);
        DefineArquivoLogErro({});
        for (const char* t : {"QMDTBG06_INFORMACAO_RESCISAO", "QMDTBG04_VINCULO_EMPREGATICIO", "QMDTBG03_EMPREGADO",
                              "QMDTBG02_EMPRESA"})
            db().ExecSQL(std::string("DELETE FROM ") + t);
    }
    static TIbxUtils& db() { return banco_->db(); }

    // Prepara must succeed before the worker frame can be found by its object name inside the
    // window.
    void Abre(TfrmPrincipal& janela) {
        janela.DefineTabelas(tabelas_);
        ASSERT_TRUE(janela.Prepara({}));
        frame_ = janela.findChild<TfrmFuncionarios*>("frmFuncionarios1");
        ASSERT_NE(frame_, nullptr);
    }
    // Typing into a control as the user leaves it.
    void Digita(CampoTrabalhador c, const QString& texto) {
        // setText alone does not emit textEdited, which Qt emits only for user edits, so both
        // signals are emitted by hand to run the frame's handlers; the control must be a writable
        // QLineEdit.
        auto* e = qobject_cast<QLineEdit*>(frame_->Entrada(c));
        ASSERT_NE(e, nullptr);
        ASSERT_FALSE(e->isReadOnly()) << NomeCampo(c);
        e->setText(texto);
        emit e->textEdited(texto);
        emit e->editingFinished();
    }
    // Picks the item by its data code, not its shown text (code "07" while the text reads "07 -
    // ..."), and emits activated by hand because setCurrentIndex does not emit it.
    void Escolhe(CampoTrabalhador c, const QString& codigo) {
        auto* combo = qobject_cast<QComboBox*>(frame_->Entrada(c));
        ASSERT_NE(combo, nullptr);
        ASSERT_TRUE(combo->isEnabled()) << NomeCampo(c);
        const int i = combo->findData(codigo);
        ASSERT_GE(i, 0) << NomeCampo(c) << " " << codigo.toStdString();
        combo->setCurrentIndex(i);
        emit combo->activated(i);
    }
    // True only when both the tree and the menu bar are enabled; while a link is being edited the
    // window is expected to turn both off.
    static bool Navegacao(TfrmPrincipal& janela) {
        return janela.findChild<QTreeView*>("tvCadastro")->isEnabled() && janela.menuBar()->isEnabled();
    }
    // Reads the first column of the first row as a 64-bit integer, meant for COUNT(*) queries.
    int64_t Conta(const std::string& sql) { return db().Query(sql)->Field(0).AsInt64(); }

    static inline teste::BancoTemporario* banco_ = nullptr;
    static inline TTabelasReferencia* tabelas_ = nullptr;
    Roteiro roteiro_;
    // Built when the fixture object is created, which gtest does after SetUpTestSuite, so banco_
    // already exists here.
    TArvore arvore_{db()};
    TfrmFuncionarios* frame_ = nullptr;
};

TEST_F(JanelaFuncionariosTest, NovoTrabalhadorDigitadoESalvoAparecaNoBancoENaArvore) {
    TfrmPrincipal janela(db(), arvore_);
    Abre(janela);
    using C = CampoTrabalhador;
    ASSERT_TRUE(janela.SelecionaNo(arvore_.NoEmpresa(1, kEmpresa)));
    QAction* novo = janela.findChild<QAction*>("actIncluirTrabalhador");
    ASSERT_TRUE(novo->isEnabled());
    novo->trigger();
    // Triggering the action must show the worker frame in the stacked panel and put it in
    // inclusion mode with navigation locked.
    ASSERT_EQ(janela.findChild<QStackedWidget*>("pnlFrames")->currentWidget(), frame_);
    EXPECT_FALSE(Navegacao(janela));
    EXPECT_FALSE(frame_->btnSalvar->isHidden());
    EXPECT_TRUE(frame_->Form().ModoAtual() == TFormTrabalhador::Inclusao);

    Digita(C::Pis, "12000000020");
    Escolhe(C::Categoria, "01");
    Digita(C::Nome, "MARIA DA SILVA");
    Escolhe(C::Sexo, "2");
    Escolhe(C::GrauInstrucao, "07");
    Escolhe(C::Cbo, "000101");
    Digita(C::Ctps, "1234567");
    Digita(C::Serie, "12345");
    Digita(C::Nascimento, "10/05/1980");
    Digita(C::Admissao, "10/03/2015");
    // The option follows the admission and is shut.
    EXPECT_EQ(qobject_cast<QLineEdit*>(frame_->Entrada(C::Opcao))->text(), "10/03/2015");
    EXPECT_TRUE(qobject_cast<QLineEdit*>(frame_->Entrada(C::Opcao))->isReadOnly());
    Digita(C::DataMovimentacao, "20/04/2024");
    Escolhe(C::Movimentacao, "I1");
    Escolhe(C::TipoAviso, "2");
    Digita(C::Horas, "44");
    Escolhe(C::Reposicao, "N");
    Escolhe(C::Saque, "01");
    EXPECT_EQ(frame_->Paginas()->currentIndex(), 1);  // the withdrawal code leads to the second page
    Digita(C::RemuneracaoAnterior, "3000");
    // Typed in Brazilian format with one decimal; the field rewrites it as "3.000,50", and the SQL
    // below finds the stored value 3000.5.
    Digita(C::RemuneracaoRescisao, "3.000,5");
    Digita(C::AvisoIndenizado, "3000");
    Escolhe(C::TipoPensao, "N");
    auto* rescisao = qobject_cast<QLineEdit*>(frame_->Entrada(C::RemuneracaoRescisao));
    EXPECT_EQ(rescisao->text(), "3.000,50");
    EXPECT_TRUE(rescisao->alignment() & Qt::AlignRight);
    EXPECT_TRUE(qobject_cast<QLineEdit*>(frame_->Entrada(C::SaldoKorva))->isReadOnly());
    EXPECT_TRUE(qobject_cast<QComboBox*>(frame_->Entrada(C::GrauInstrucao))->currentText().startsWith("07 - "));

    frame_->btnSalvar->click();
    // Saving shows exactly these two codes, in this order, and nothing else.
    EXPECT_EQ(roteiro_.codigos, (std::vector<std::string>{"400146", "400078"}));
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM QMDTBG04_VINCULO_EMPREGATICIO V JOIN QMDTBG06_INFORMACAO_RESCISAO R ON " +
                    JuncaoChaveVinculo("R", "V") + " WHERE R.VR_REMUNERACAO_RESCISAO = 3000.5"),
              1);
    EXPECT_TRUE(Navegacao(janela));
    // After the save the tree selects the new link's node, found by the key in kMaria.
    EXPECT_EQ(janela.NoSelecionado(), arvore_.NoVinculo(kMaria));
    EXPECT_EQ(frame_->Form().ModoAtual(), TFormTrabalhador::Visualizacao);
    EXPECT_EQ(qobject_cast<QLineEdit*>(frame_->Entrada(C::Nome))->text(), "MARIA DA SILVA");
    EXPECT_TRUE(qobject_cast<QLineEdit*>(frame_->Entrada(C::Nome))->isReadOnly());

    // F8: the key stays shut, the name changes in the database and in the tree.
    roteiro_.codigos.clear();
    // The key fields stay locked in change mode, while the name stays editable.
    janela.findChild<QAction*>("actAlterar")->trigger();
    EXPECT_TRUE(qobject_cast<QLineEdit*>(frame_->Entrada(C::Pis))->isReadOnly());
    EXPECT_FALSE(qobject_cast<QComboBox*>(frame_->Entrada(C::Categoria))->isEnabled());
    EXPECT_TRUE(frame_->btnOcorrenciaSaldo->isEnabled());
    Digita(C::Nome, "MARIA SOUZA");
    frame_->btnSalvar->click();
    EXPECT_EQ(roteiro_.codigos, (std::vector<std::string>{"400147", "400001"}));
    EXPECT_EQ(arvore_.Texto(arvore_.NoVinculo(kMaria)), "MARIA SOUZA");

    // F9 on a closed link asks "0445"; No keeps it.
    roteiro_.codigos.clear();
    arvore_.DefineEstadoVinculo(arvore_.NoVinculo(kMaria), 2);
    // The first confirmation gets mrNao; the count of 1 afterwards shows the link row was kept.
    roteiro_.respostas = {mrNao};
    QAction* excluir = janela.findChild<QAction*>("actExcluir");
    ASSERT_TRUE(excluir->isEnabled());
    excluir->trigger();
    EXPECT_EQ(roteiro_.codigos, std::vector<std::string>{"400445"});
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM QMDTBG04_VINCULO_EMPREGATICIO"), 1);
}

// A refused check shows its code, keeps the editing and puts the focus on the input.
TEST_F(JanelaFuncionariosTest, RecusaMostraOCodigoEFocaOCampo) {
    TfrmPrincipal janela(db(), arvore_);
    Abre(janela);
    ASSERT_TRUE(janela.SelecionaNo(arvore_.NoEmpresa(1, kEmpresa)));
    // Calls the window's method directly rather than triggering the action; the same frame opens
    // in inclusion mode.
    janela.NovoTrabalhador();
    Digita(CampoTrabalhador::Pis, "12345678900");
    frame_->btnSalvar->click();
    // Only the refusal code is shown, so the save stops before any confirmation.
    EXPECT_EQ(roteiro_.codigos, std::vector<std::string>{"400109"});
    // The window is not shown: the input that takes the focus when it is.
    EXPECT_EQ(janela.focusWidget(), frame_->Entrada(CampoTrabalhador::Pis));
    EXPECT_FALSE(Navegacao(janela));
    // Cancelling gives navigation back, and the worker table is still empty.
    frame_->btnCancelar->click();
    EXPECT_TRUE(Navegacao(janela));
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM QMDTBG03_EMPREGADO"), 0);
}

}  // namespace
