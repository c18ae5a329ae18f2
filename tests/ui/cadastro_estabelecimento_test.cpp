// The responsible-party and employer frames in the main window, and the first-run wizard,
// driven offscreen as a user would: open, fill, save, and the rows in the database; the tree
// follows each save or delete, and a save the database refuses is said and leaves the tree as
// the database has it.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTreeView>
#include <deque>
#include <string>
#include <vector>

#include "core/TAplicacao.h"
#include "core/TMensagens.h"
#include "core/Validacao.h"
#include "registry/TArvore.h"
#include "registry/TTabelasReferencia.h"
#include "support/BancoTeste.h"
#include "ui/TfrmEmpresas.h"
#include "ui/TfrmEntrada.h"
#include "ui/TfrmPrincipal.h"
#include "ui/TfrmResponsavel.h"

using namespace quil;
using namespace quil::ui;

namespace {

// Returns the QApplication already running in the process if another test file made one; otherwise
// builds a function-local static that lives until program exit.
QApplication& App() {
    if (auto* existente = qobject_cast<QApplication*>(QCoreApplication::instance())) return *existente;
    static int argc = 1;
    static char nome[] = "teste";
    static char* argv[] = {nome, nullptr};
    static QApplication app(argc, argv);
    return app;
}

// Yes to every question, OK to the rest; keeps the codes shown.
class Roteiro : public TApresentadorMensagens {
public:
    std::vector<std::string> codigos;
    std::vector<std::string> textos;
    // Scripted answers, taken first-in first-out before the default rule below; once the queue is
    // empty every dialog gets Yes or OK.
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
    // System warnings are recorded under the code "erro" with their text, so they appear in the
    // same sequence as the coded dialogs.
    void AvisoSistema(const std::string& texto, const std::string&) override {
        codigos.push_back("erro");
        textos.push_back(texto);
    }
    bool Mostrou(const std::string& codigo) const {
        return std::find(codigos.begin(), codigos.end(), codigo) != codigos.end();
    }
};

// Appends the two check digits from CalculaDigitosCNPJ to a 12-digit base, giving 14 digits; the
// mask checks read those last two through substr(12).
std::string Cnpj(const std::string& base12) { return base12 + CalculaDigitosCNPJ(base12); }
const std::string kResponsavel = Cnpj("111111110001");
const std::string kEmpresa = Cnpj("222222220001");
const std::string kNova = Cnpj("333444550001");
// Numeric registration for the integer columns; std::stoll throws on a string that does not start
// with digits.
long long N(const std::string& s) { return std::stoll(s); }

template <typename T>
T* Em(QWidget* pai, const char* nome) {
    // Looks the widget up by object name among all descendants; a missing one records a test
    // failure naming it.
    T* w = pai->findChild<T*>(nome);
    EXPECT_NE(w, nullptr) << nome;
    return w;
}
void Texto(QWidget* frame, const char* nome, const QString& texto) { Em<QLineEdit>(frame, nome)->setText(texto); }

class CadastroEstabelecimentoTest : public ::testing::Test {
protected:
    // One temporary database and one loaded set of reference tables serve the whole suite; each
    // test empties its rows in TearDown rather than recreating the database.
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
    void SetUp() override {
        DefineBancoMensagens(&db());
        DefineApresentador(&roteiro_);
        DefineArquivoLogErro(banco_->Pastas().LogErro());
    }
    void TearDown() override {
        DefineApresentador(nullptr);
        DefineBancoMensagens(nullptr);
        DefineArquivoLogErro({});
        // The restore-wizard test leaves a payment date loaded in the application singleton; it is
        // reset so later tests start without one.
        TAplicacao::Instancia().DefineDataPagamento(NullDate);
        // Link and movement tables are emptied before QMDTBG03 and QMDTBG02, whose rows they name,
        // so every test sees only what it inserts.
        for (const char* t : {"QMDTBG01_ABERTURA_RECOLHIMENTO", "QMDTBG06_INFORMACAO_RESCISAO",
                              "QMDTBG04_VINCULO_EMPREGATICIO", "QMDTBG03_EMPREGADO", "QMDTBG02_EMPRESA"})
            db().ExecSQL(std::string("DELETE FROM ") + t);
    }
    static TIbxUtils& db() { return banco_->db(); }

    // The responsible party and one employer with one link, all fields filled.
    static void Cadastro() {
        // One statement for both rows. The responsible party gets state R and InteiroOuNulo(0) for
        // the three numeric codes. The employer gets state E, 4711301 in NU_IBGE (read back in
        // cmbCNAE), 515 in NU_INSS and 1 in NU_SIMPLES.
        const char* sql = "INSERT INTO QMDTBG02_EMPRESA (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NO_RAZAO_SOCIAL, NU_DDD,"
                          " NU_TELEFONE, DE_LOGRADOURO, NO_BAIRRO, NO_LOCALIDADE, NU_CEP, SG_UF, NO_CONTATO, NU_IBGE,"
                          " NU_INSS, NU_SIMPLES, IC_ESTADO_EMPRESA) VALUES (1, ?, ?, 21, 22334455, 'RUA DAS FLORES 10',"
                          " 'CENTRO', 'RIO DE JANEIRO', 20040002, 'RJ', ?, ?, ?, ?, ?)";
        db().ExecSQL(sql, {N(kResponsavel), "ESCRITORIO CONTABIL", "JOAO", Parametro::InteiroOuNulo(0),
                           Parametro::InteiroOuNulo(0), Parametro::InteiroOuNulo(0), "R"});
        db().ExecSQL(sql, {N(kEmpresa), "BETA COMERCIO", Parametro::TextoOuNulo(""), 4711301, 515, 1, "E"});
        db().ExecSQL("INSERT INTO QMDTBG03_EMPREGADO (NU_PIS, NO_EMPREGADO) VALUES (12000000011, 'MARIA SILVA')");
        // A single link of MARIA SILVA to the employer, so deleting the employer can be checked
        // taking QMDTBG04 from 1 row to 0.
        db().ExecSQL("INSERT INTO QMDTBG04_VINCULO_EMPREGATICIO (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NU_PIS, NU_CATEGORIA,"
                     " DT_ADMISSAO_VINCULO, IC_ESTADO_MOVIMENTO, IC_VALIDACAO_VINCULO)"
                     " VALUES (1, ?, 12000000011, 1, '2015-03-01', 0, 'N')",
                     {N(kEmpresa)});
    }
    static std::string Coluna(const std::string& numero, const char* coluna) {
        auto r = db().Query(std::string("SELECT ") + coluna + " AS V FROM QMDTBG02_EMPRESA WHERE NU_INSCRICAO = ?",
                            {N(numero)});
        // "-" marks a missing row, which the delete tests compare against; a found value goes
        // through Apara before comparing.
        return r->IsEmpty() ? std::string("-") : std::string(Apara(r->FieldByName("V").AsString()));
    }
    // A database that refuses every change of the establishment table, for as long as it lives.
    struct Recusa {
        Recusa() {
            // The exception must exist before a trigger can raise it; its text is what the tests
            // later search for in the shown message.
            db().ExecSQL("CREATE EXCEPTION E_RECUSA_TESTE 'recusado pelo teste'");
            db().ExecSQL("CREATE TRIGGER T_RECUSA_TESTE FOR QMDTBG02_EMPRESA BEFORE INSERT OR UPDATE OR DELETE AS"
                         " BEGIN EXCEPTION E_RECUSA_TESTE; END");
        }
        ~Recusa() {
            // The trigger depends on the exception, so it is dropped first; the destructor runs
            // when the guard leaves scope, even after a failed EXPECT.
            db().ExecSQL("DROP TRIGGER T_RECUSA_TESTE");
            db().ExecSQL("DROP EXCEPTION E_RECUSA_TESTE");
        }
    };

    static void Prepara(TfrmPrincipal& janela) {
        // Reference tables are handed to the window before Prepara builds its frames and combo
        // boxes.
        janela.DefineTabelas(tabelas_);
        ASSERT_TRUE(janela.Prepara({}));
    }
    static QWidget* Frame(TfrmPrincipal& janela) {
        // The stack's current page is the frame for the selected tree node.
        return janela.findChild<QStackedWidget*>("pnlFrames")->currentWidget();
    }

    Roteiro roteiro_;
    // Built from the static database, which SetUpTestSuite creates before any fixture object
    // exists.
    TArvore arvore_{db()};
    static inline teste::BancoTemporario* banco_ = nullptr;
    static inline TTabelasReferencia* tabelas_ = nullptr;
};

TEST_F(CadastroEstabelecimentoTest, ResponsavelAlteradoNaJanelaVaiAoBancoEAArvore) {
    Cadastro();
    TfrmPrincipal janela(db(), arvore_);
    Prepara(janela);
    QWidget* f = Frame(janela);
    // A freshly prepared window has the root, the responsible party, selected.
    ASSERT_EQ(f->objectName(), "frmResponsavel1");
    // On the root: altered, never deleted, a new employer offered — frame and commands alike.
    EXPECT_TRUE(janela.Acao(AcaoJanela::Alterar)->isEnabled());
    EXPECT_TRUE(Em<QPushButton>(f, "btnAlterar")->isEnabled());
    EXPECT_FALSE(janela.Acao(AcaoJanela::Excluir)->isEnabled());
    // isVisibleTo(f) judges visibility relative to the frame, so it works although the main window
    // is never shown.
    EXPECT_FALSE(Em<QPushButton>(f, "btnExcluir")->isVisibleTo(f));
    EXPECT_TRUE(janela.Acao(AcaoJanela::IncluirEmpresa)->isEnabled());
    EXPECT_TRUE(Em<QPushButton>(f, "btnEmpresa")->isEnabled());
    // The registration shows through its mask; viewing leaves every field read-only.
    EXPECT_EQ(Em<QLineEdit>(f, "edtInscricao")->text().toStdString(), "11.111.111/0001-" + kResponsavel.substr(12));
    EXPECT_FALSE(Em<QWidget>(f, "tbsResponsavel")->isEnabled());
    EXPECT_EQ(Em<QComboBox>(f, "CmbTipo")->currentText(), "1 - CNPJ");

    janela.Acao(AcaoJanela::Alterar)->trigger();
    EXPECT_TRUE(Em<QWidget>(f, "tbsResponsavel")->isEnabled());
    // The tree is disabled while the frame edits, so no other node can be selected until the save.
    EXPECT_FALSE(janela.findChild<QTreeView*>("tvCadastro")->isEnabled());
    EXPECT_TRUE(Em<QPushButton>(f, "btnSalvar")->isVisibleTo(f));
    EXPECT_FALSE(Em<QPushButton>(f, "btnEmpresa")->isVisibleTo(f));
    Texto(f, "edtRazao", "ESCRITORIO RENOMEADO");
    Em<QPushButton>(f, "btnSalvar")->click();

    // Two dialogs in order, each answered by Roteiro's default. The responsible frame's codes
    // start with 00, where the employer frame's start with 10 for the same 0035 in the next test.
    EXPECT_EQ(roteiro_.codigos, (std::vector<std::string>{"000035", "000001"}));
    EXPECT_EQ(Coluna(kResponsavel, "NO_RAZAO_SOCIAL"), "ESCRITORIO RENOMEADO");
    // The root node's text follows the saved name without the tree being reloaded.
    EXPECT_EQ(arvore_.Texto(arvore_.NoRaiz()), "ESCRITORIO RENOMEADO");
    EXPECT_TRUE(janela.findChild<QTreeView*>("tvCadastro")->isEnabled());
    EXPECT_FALSE(Em<QWidget>(f, "tbsResponsavel")->isEnabled());
    EXPECT_TRUE(Em<QPushButton>(f, "btnEmpresa")->isVisibleTo(f));
}

TEST_F(CadastroEstabelecimentoTest, NovaEmpresaDigitadaEntraNoBancoESobARaiz) {
    Cadastro();
    TfrmPrincipal janela(db(), arvore_);
    Prepara(janela);
    // "&Nova Empresa" of the responsible frame opens the employer frame for a new one.
    Em<QPushButton>(Frame(janela), "btnEmpresa")->click();
    QWidget* f = Frame(janela);
    ASSERT_EQ(f->objectName(), "frmEmpresas1");
    // A new employer leaves the registration type and number editable, unlike the alteration in
    // the next test.
    EXPECT_TRUE(Em<QWidget>(f, "cmbTipo")->isEnabled());
    EXPECT_FALSE(janela.findChild<QTreeView*>("tvCadastro")->isEnabled());
    // Codes with what they mean.
    EXPECT_EQ(Em<QComboBox>(f, "cmbSimples")->itemText(0).toStdString(), "1 - Não Optante");

    Em<QComboBox>(f, "cmbTipo")->setCurrentIndex(0);
    auto* numero = Em<QLineEdit>(f, "edtInscricao");
    numero->setText(QString::fromStdString(kNova));
    // The mask is applied as the text is set: 333444550001 plus check digits reads
    // 33.344.455/0001- followed by those digits.
    EXPECT_EQ(numero->text().toStdString(), "33.344.455/0001-" + kNova.substr(12));
    Texto(f, "edtRazao", "COMERCIO NOVO");
    Texto(f, "edtLogradouro", "AVENIDA CENTRAL 5");
    Texto(f, "edtBairro", "CENTRO");
    Texto(f, "edtCidade", "NITEROI");
    Texto(f, "edtCEP", "24020000");
    Em<QComboBox>(f, "cmbUF")->setEditText("RJ");
    Texto(f, "edtDDD", "21");
    Texto(f, "edtTelefone", "26201234");
    Em<QComboBox>(f, "cmbCNAE")->setEditText("4711301");
    Em<QComboBox>(f, "cmbFPAS")->setEditText("515");
    auto* simples = Em<QComboBox>(f, "cmbSimples");
    // Selects by item data, not position: data 2 is stored as NU_SIMPLES 2, as checked below.
    simples->setCurrentIndex(simples->findData(2));
    Em<QPushButton>(f, "btnSalvar")->click();

    EXPECT_EQ(roteiro_.codigos, (std::vector<std::string>{"100035", "100078"}));
    // Employers saved from this frame are stored with state E, as the responsible party is stored
    // with R.
    EXPECT_EQ(Coluna(kNova, "IC_ESTADO_EMPRESA"), "E");
    EXPECT_EQ(Coluna(kNova, "NU_SIMPLES"), "2");
    const IdNo no = arvore_.NoEmpresa(1, N(kNova));
    ASSERT_NE(no, kSemNo);
    // The new employer is placed directly under the root, the responsible party.
    EXPECT_EQ(arvore_.Pai(no), arvore_.NoRaiz());
    EXPECT_EQ(arvore_.Texto(no), "COMERCIO NOVO");
    EXPECT_TRUE(janela.findChild<QTreeView*>("tvCadastro")->isEnabled());
    // After the save the responsible frame's new-employer button is enabled again.
    EXPECT_TRUE(Em<QPushButton>(janela.findChild<QWidget*>("frmResponsavel1"), "btnEmpresa")->isEnabled());
}

TEST_F(CadastroEstabelecimentoTest, EmpresaAlteradaEExcluidaPelosComandosDaJanela) {
    Cadastro();
    TfrmPrincipal janela(db(), arvore_);
    Prepara(janela);
    const IdNo empresa = arvore_.NoEmpresa(1, N(kEmpresa));
    ASSERT_TRUE(janela.SelecionaNo(empresa));
    QWidget* f = Frame(janela);
    ASSERT_EQ(f->objectName(), "frmEmpresas1");
    EXPECT_EQ(Em<QComboBox>(f, "cmbCNAE")->currentText(), "4711301");
    // The frame's buttons offer what the menu and the toolbar offer.
    EXPECT_TRUE(janela.Acao(AcaoJanela::Alterar)->isEnabled());
    EXPECT_TRUE(Em<QPushButton>(f, "btnAlterar")->isEnabled());
    EXPECT_TRUE(janela.Acao(AcaoJanela::Excluir)->isEnabled());
    EXPECT_TRUE(Em<QPushButton>(f, "btnExcluir")->isEnabled());
    EXPECT_FALSE(janela.Acao(AcaoJanela::IncluirEmpresa)->isEnabled());

    // F8: the key stays, the name takes the focus.
    janela.Acao(AcaoJanela::Alterar)->trigger();
    // The registration type and number, the row's key, cannot change once saved.
    EXPECT_FALSE(Em<QWidget>(f, "cmbTipo")->isEnabled());
    EXPECT_FALSE(Em<QWidget>(f, "edtInscricao")->isEnabled());
    EXPECT_TRUE(Em<QWidget>(f, "edtRazao")->isEnabled());
    Texto(f, "edtRazao", "BETA COMERCIO E SERVICOS");
    // A refused field: its code and the frame still editing.
    Texto(f, "edtBairro", "");
    Em<QPushButton>(f, "btnSalvar")->click();
    // The empty district stops the save before any question is asked: only one code, and the frame
    // stays in editing with Save visible.
    EXPECT_EQ(roteiro_.codigos, (std::vector<std::string>{"100095"}));
    EXPECT_TRUE(Em<QPushButton>(f, "btnSalvar")->isVisibleTo(f));
    Texto(f, "edtBairro", "CENTRO");
    Em<QPushButton>(f, "btnSalvar")->click();
    // The second try passes: the earlier refusal stays first, then the two codes of a completed
    // save.
    EXPECT_EQ(roteiro_.codigos, (std::vector<std::string>{"100095", "100035", "100001"}));
    EXPECT_EQ(Coluna(kEmpresa, "NO_RAZAO_SOCIAL"), "BETA COMERCIO E SERVICOS");
    EXPECT_EQ(arvore_.Texto(empresa), "BETA COMERCIO E SERVICOS");

    // F9: the question names the workers that go with it.
    roteiro_.codigos.clear();
    janela.Acao(AcaoJanela::Excluir)->trigger();
    EXPECT_EQ(roteiro_.codigos, (std::vector<std::string>{"100002", "100068"}));
    // The employer row is gone, not marked: Coluna finds no row and returns "-".
    EXPECT_EQ(Coluna(kEmpresa, "IC_ESTADO_EMPRESA"), "-");
    EXPECT_EQ(arvore_.NoEmpresa(1, N(kEmpresa)), kSemNo);
    // Its link is deleted with it, leaving QMDTBG04 empty.
    EXPECT_EQ(teste::ContaLinhas(db(), "QMDTBG04_VINCULO_EMPREGATICIO"), 0);
    EXPECT_TRUE(janela.findChild<QTreeView*>("tvCadastro")->isEnabled());
}

// Saves the database refuses: the failure is said with its detail, nothing is kept, and the
// tree shows what the database has.
TEST_F(CadastroEstabelecimentoTest, GravacaoRecusadaPeloBancoEMostradaEAArvoreSegueOBanco) {
    Cadastro();
    TfrmPrincipal janela(db(), arvore_);
    Prepara(janela);
    // Changed behind the window's back: the tree shows it only once it is read again.
    db().ExecSQL("UPDATE QMDTBG02_EMPRESA SET NO_RAZAO_SOCIAL = 'BETA MUDADA' WHERE NU_INSCRICAO = ?", {N(kEmpresa)});
    // From here to the end of the test every insert, update or delete on QMDTBG02 raises the
    // trigger's exception.
    Recusa recusa;

    QWidget* r = Frame(janela);
    janela.Acao(AcaoJanela::Alterar)->trigger();
    Texto(r, "edtRazao", "ESCRITORIO RENOMEADO");
    Em<QPushButton>(r, "btnSalvar")->click();
    // ASSERT because the text checked next is read from the last recorded dialog.
    ASSERT_EQ(roteiro_.codigos, (std::vector<std::string>{"000035", "000144"}));
    // The database's own error message reaches the dialog text.
    EXPECT_NE(roteiro_.textos.back().find("recusado pelo teste"), std::string::npos) << roteiro_.textos.back();
    EXPECT_EQ(Coluna(kResponsavel, "NO_RAZAO_SOCIAL"), "ESCRITORIO CONTABIL");
    // The root keeps the stored name, and the employer node now shows BETA MUDADA: after the
    // failure the tree was read from the database again.
    EXPECT_EQ(arvore_.Texto(arvore_.NoRaiz()), "ESCRITORIO CONTABIL");
    EXPECT_EQ(arvore_.Texto(arvore_.NoEmpresa(1, N(kEmpresa))), "BETA MUDADA");
    EXPECT_TRUE(janela.findChild<QTreeView*>("tvCadastro")->isEnabled());
    // The frame's field is reloaded from the row as well, dropping the typed name.
    EXPECT_EQ(Em<QLineEdit>(r, "edtRazao")->text(), "ESCRITORIO CONTABIL");

    roteiro_.codigos.clear();
    // Looked up again after the rebuild rather than reusing an earlier node id.
    const IdNo empresa = arvore_.NoEmpresa(1, N(kEmpresa));
    ASSERT_TRUE(janela.SelecionaNo(empresa));
    QWidget* e = Frame(janela);
    janela.Acao(AcaoJanela::Alterar)->trigger();
    Texto(e, "edtRazao", "BETA RENOMEADA");
    Em<QPushButton>(e, "btnSalvar")->click();
    ASSERT_EQ(roteiro_.codigos, (std::vector<std::string>{"100035", "100144"}));
    EXPECT_EQ(Coluna(kEmpresa, "NO_RAZAO_SOCIAL"), "BETA MUDADA");
    const IdNo depois = arvore_.NoEmpresa(1, N(kEmpresa));
    ASSERT_NE(depois, kSemNo);
    EXPECT_EQ(arvore_.Texto(depois), "BETA MUDADA");
    EXPECT_TRUE(janela.findChild<QTreeView*>("tvCadastro")->isEnabled());
    // Save is hidden: the refused save leaves editing mode instead of keeping the rejected values
    // open.
    EXPECT_FALSE(Em<QPushButton>(e, "btnSalvar")->isVisibleTo(e));
    EXPECT_EQ(Em<QLineEdit>(e, "edtRazao")->text(), "BETA MUDADA");

    // A refused delete keeps the employer, its workers and its node.
    roteiro_.codigos.clear();
    ASSERT_TRUE(janela.SelecionaNo(depois));
    janela.Acao(AcaoJanela::Excluir)->trigger();
    // The confirmation is answered Yes, then the trigger refuses the delete.
    EXPECT_EQ(roteiro_.codigos, (std::vector<std::string>{"100002", "100144"}));
    EXPECT_EQ(Coluna(kEmpresa, "IC_ESTADO_EMPRESA"), "E");
    // The link row is still there, so the workers did not go without the employer.
    EXPECT_EQ(teste::ContaLinhas(db(), "QMDTBG04_VINCULO_EMPREGATICIO"), 1);
    EXPECT_NE(arvore_.NoEmpresa(1, N(kEmpresa)), kSemNo);
    EXPECT_TRUE(janela.findChild<QTreeView*>("tvCadastro")->isEnabled());
}

// ------------------------------------------------------------------ first-run wizard

TEST_F(CadastroEstabelecimentoTest, AssistenteCadastraOResponsavelNoFormulario) {
    TfrmEntrada w(db(), arvore_);
    w.DefineTabelas(tabelas_);
    w.show();
    // The sheet-import option is checked by default and the wizard starts on the option page.
    EXPECT_TRUE(w.rbtFolha->isChecked());
    EXPECT_FALSE(w.Registrando());
    w.SelecionaOpcao(TfrmEntrada::opResponsavel);
    w.btnAvancarClick();
    ASSERT_TRUE(w.Registrando());
    // isVisible needs a shown window, which is why show() is called above.
    EXPECT_TRUE(w.btnVoltar->isVisible());
    // Going back to the options and forward again keeps the same frmResponsavel, so f stays valid
    // after the round trip below.
    QWidget* f = w.frmResponsavel;
    // "&Voltar" and back again: the form keeps working.
    w.btnVoltarClick();
    EXPECT_FALSE(w.Registrando());
    w.btnAvancarClick();
    ASSERT_TRUE(w.Registrando());

    Em<QComboBox>(f, "CmbTipo")->setCurrentIndex(0);
    Texto(f, "edtInscricao", QString::fromStdString(kResponsavel));
    // Two spaces inside the name: the check refuses it with 0177 before anything is saved.
    Texto(f, "edtRazao", "ESCRITORIO  CONTABIL");
    w.btnAvancarClick();
    // The wizard's checks show their codes bare.
    EXPECT_EQ(roteiro_.codigos, (std::vector<std::string>{"0177"}));

    Texto(f, "edtRazao", "ESCRITORIO CONTABIL");
    Texto(f, "EdtNome", "JOAO");
    Texto(f, "edtDDD_contato", "21");
    Texto(f, "edtTel", "22334455");
    Texto(f, "edtLogradouro", "RUA DAS FLORES 10");
    Texto(f, "edtBairro", "CENTRO");
    Texto(f, "edtCidade", "RIO DE JANEIRO");
    Texto(f, "edtCEP", "20040002");
    Em<QComboBox>(f, "cmbUF")->setEditText("RJ");
    w.btnAvancarClick();
    // 0177 stays first; the save then shows 000035 and 000078, and the wizard closes as accepted.
    EXPECT_EQ(roteiro_.codigos, (std::vector<std::string>{"0177", "000035", "000078"}));
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_EQ(Coluna(kResponsavel, "IC_ESTADO_EMPRESA"), "R");
    // The contact DDD typed in edtDDD_contato is stored in NU_DDD.
    EXPECT_EQ(Coluna(kResponsavel, "NU_DDD"), "21");
}

TEST_F(CadastroEstabelecimentoTest, AssistenteMostraFalhaDoBancoAoCadastrar) {
    TfrmEntrada w(db(), arvore_);
    w.DefineTabelas(tabelas_);
    w.SelecionaOpcao(TfrmEntrada::opResponsavel);
    w.btnAvancarClick();
    QWidget* f = w.frmResponsavel;
    Em<QComboBox>(f, "CmbTipo")->setCurrentIndex(0);
    Texto(f, "edtInscricao", QString::fromStdString(kResponsavel));
    for (auto [nome, valor] : {std::pair{"edtRazao", "ESCRITORIO CONTABIL"}, {"EdtNome", "JOAO"},
                               {"edtDDD_contato", "21"}, {"edtTel", "22334455"}, {"edtLogradouro", "RUA A"},
                               {"edtBairro", "CENTRO"}, {"edtCidade", "RIO"}, {"edtCEP", "20040002"}})
        Texto(f, nome, QString::fromUtf8(valor));
    Em<QComboBox>(f, "cmbUF")->setEditText("RJ");
    {
        // The trigger exists only around this click, so the checks below read the table without
        // it.
        Recusa recusa;
        w.btnAvancarClick();
    }
    EXPECT_EQ(roteiro_.codigos, (std::vector<std::string>{"000035", "000144"}));
    EXPECT_NE(w.result(), QDialog::Accepted);
    // Still on the form: a refused save keeps the typed data for another try.
    EXPECT_TRUE(w.Registrando());
    EXPECT_EQ(teste::ContaLinhas(db(), "QMDTBG02_EMPRESA"), 0);
    // The failed save leaves no transaction open on the shared connection.
    EXPECT_FALSE(db().InTransaction());
}

TEST_F(CadastroEstabelecimentoTest, AssistenteImportaFolhaPeloTrabalhoEmSegundoPlano) {
    TfrmEntrada w(db(), arvore_);
    std::vector<std::string> importados;
    bool sucesso = false;
    std::string escolhido;
    // Hooks take the place of the file dialog and the import; an empty path means the dialog was
    // given up.
    w.escolheFolha = [&] { return escolhido; };
    w.importaFolha = [&](const std::string& a) {
        importados.push_back(a);
        return sucesso;
    };
    // The default option; giving up the dialog or a failed import keep the wizard open.
    w.btnAvancarClick();
    EXPECT_TRUE(importados.empty());
    escolhido = "/pasta/ZEVO.RE";
    // importaFolha returns sucesso, still false, so the wizard stays open.
    w.btnAvancarClick();
    EXPECT_NE(w.result(), QDialog::Accepted);
    sucesso = true;
    w.btnAvancarClick();
    // Two calls, from the second and third clicks only.
    EXPECT_EQ(importados, (std::vector<std::string>{"/pasta/ZEVO.RE", "/pasta/ZEVO.RE"}));
    EXPECT_EQ(w.result(), QDialog::Accepted);
    // The right panel is enabled again once the import has returned.
    EXPECT_TRUE(w.findChild<QWidget*>("pnlDireita")->isEnabled());
}

TEST_F(CadastroEstabelecimentoTest, AssistenteTerminaQuandoARestauracaoTrazEmpresas) {
    TfrmEntrada w(db(), arvore_);
    w.SelecionaOpcao(TfrmEntrada::opRestaurarAntigo);
    // Once a restore puts a database in place, the wizard ends with its payment date loaded.
    auto& gancho = TfrmEntrada::Restauracao();
    const auto original = gancho;
    std::vector<int> formatos;
    // The hook records the format it is called with, then writes the registrations and a QMDTBG01
    // row dated 10/03/2025 for the responsible party.
    gancho = [&](QWidget*, int formato) {
        formatos.push_back(formato);
        Cadastro();
        db().ExecSQL("INSERT INTO QMDTBG01_ABERTURA_RECOLHIMENTO (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, DT_PAGAMENTO)"
                     " VALUES (1, ?, '2025-03-10')",
                     {N(kResponsavel)});
    };
    w.btnAvancarClick();
    gancho = original;
    // One call, with format 1 for the opRestaurarAntigo option.
    EXPECT_EQ(formatos, (std::vector<int>{1}));
    EXPECT_EQ(w.result(), QDialog::Accepted);
    // The payment date comes from the QMDTBG01 row the hook wrote; TearDown clears it again.
    EXPECT_EQ(TAplicacao::Instancia().DataPagamento(), EncodeDate(2025, 3, 10));
}

}  // namespace
