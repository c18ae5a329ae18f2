// The balance request and balance confirmation windows offscreen on a real database: the request
// sends the marked workers through the local mailbox and refuses empty or incomplete marks; the
// confirmation writes only the marked accounts and refuses when none is marked; the main window's
// two balance commands open their screens.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "core/TMensagens.h"
#include "guides/TConfirmacaoSaldo.h"
#include "registry/TArvore.h"
#include "support/BancoTeste.h"
#include "transmission/TConectividadeLocal.h"
#include "ui/TfrmConfirmacaoSaldo.h"
#include "ui/TfrmPrincipal.h"
#include "ui/TfrmSolicitacaoSaldo.h"

using namespace quil;
using namespace quil::ui;
namespace fs = std::filesystem;

namespace {

QApplication& App() {
    if (auto* existente = qobject_cast<QApplication*>(QCoreApplication::instance())) return *existente;
    static int argc = 1;
    static char nome[] = "teste";
    static char* argv[] = {nome, nullptr};
    static QApplication app(argc, argv);
    return app;
}

// Records each message code. A two-character code also gets its text after a colon, for example
// "CT:Confirmar dados?". Queued answers are used first. After that, the answer is Sim when the
// dialog offers Sim, otherwise OK.
class Roteiro : public TApresentadorMensagens {
public:
    std::vector<std::string> codigos;
    std::deque<int> respostas;
    int Apresenta(const TDialogoMensagem& d) override {
        codigos.push_back(d.codigo + (d.codigo.size() == 2 ? ":" + d.texto : ""));
        if (!respostas.empty()) {
            const int r = respostas.front();
            respostas.pop_front();
            return r;
        }
        // botoes is a bit set indexed by button; this tests the bit for mbSim.
        return (d.botoes & (1u << mbSim)) ? mrSim : mrOk;
    }
    // A system warning is recorded with its text, and the detail is dropped.
    void AvisoSistema(const std::string& texto, const std::string&) override { codigos.push_back("erro: " + texto); }
};

// One responsible party and two employers. MARIA and JOSE are linked to ALFA, ANA to BETA, and all
// three share one admission date.
const int64_t kResponsavel = 11111111000191;
const int64_t kAlfa = 22222222000191;
const int64_t kBeta = 33333333000191;
const TDateTime kAdmissao = EncodeDate(2015, 3, 10);
const ChaveVinculo kMaria{1, kAlfa, 12000000012, 1, kAdmissao};
const ChaveVinculo kJose{1, kAlfa, 12000000020, 1, kAdmissao};
const ChaveVinculo kAna{1, kBeta, 12000000039, 1, kAdmissao};

// banco_ is a member, so every test gets a new database, mailbox and tree.
class JanelasSaldoTest : public ::testing::Test {
protected:
    void SetUp() override {
        App();
        DefineBancoMensagens(&db());
        DefineApresentador(&roteiro_);
        DefineArquivoLogErro(banco_.Pastas().LogErro());
        // The third value is stored in IC_ESTADO_EMPRESA: "R" for the responsible party, "E" for
        // the two employers.
        for (auto [numero, nome, papel] : {std::tuple{kResponsavel, "ESCRITORIO CONTABIL", "R"},
                                           std::tuple{kAlfa, "ALFA", "E"}, std::tuple{kBeta, "BETA", "E"}})
            db().ExecSQL("INSERT INTO QMDTBG02_EMPRESA (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NO_RAZAO_SOCIAL, "
                         "IC_ESTADO_EMPRESA) VALUES (1, ?, ?, ?)",
                         {static_cast<long long>(numero), nome, papel});
        // The three links get movement states 1, 2 and 0.
        Vinculo(kMaria, "MARIA", 1);
        Vinculo(kJose, "JOSE", 2);
        Vinculo(kAna, "ANA", 0);
        // The mailbox with the responsible party's certificate, and the exchange folder under it.
        setenv("QUIL_TEV_CAMINHO", (banco_.Pastas().Quil() + "tev").c_str(), 1);
        // The mailbox folder is created before the certificate is written into it.
        fs::create_directories(conectividade_.Caixa().Pasta());
        std::string erro;
        // The certificate text is "01", then the responsible party's registration, then a tag. If
        // it fails, the test stops and prints the error.
        ASSERT_TRUE(conectividade_.Caixa().GravaCertificado("01" + std::to_string(kResponsavel) + "CERTTESTE1", erro))
            << erro;
        // The tree is built only after all the rows above are inserted, so it sees them.
        ASSERT_TRUE(arvore_.MontaArvore());
    }
    void TearDown() override {
        unsetenv("QUIL_TEV_CAMINHO");
        DefineApresentador(nullptr);
        DefineBancoMensagens(nullptr);
        DefineArquivoLogErro({});
    }
    TIbxUtils& db() { return banco_.db(); }
    // Returns the first field of the first row of the query as a 64-bit integer.
    int64_t Conta(const std::string& sql) { return db().Query(sql)->Field(0).AsInt64(); }

    // Inserts the worker, the link (key fields followed by the state, in column order) and a row
    // in QMDTBG06_INFORMACAO_RESCISAO with origin 'N'.
    void Vinculo(const ChaveVinculo& c, const char* nome, int estado) {
        db().ExecSQL("INSERT INTO QMDTBG03_EMPREGADO (NU_PIS, NO_EMPREGADO) VALUES (?, ?)",
                     {static_cast<long long>(c.Pis), nome});
        Parametros p = ParametrosChave(c);
        p.emplace_back(estado);
        db().ExecSQL("INSERT INTO QMDTBG04_VINCULO_EMPREGATICIO (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NU_PIS, "
                     "NU_CATEGORIA, DT_ADMISSAO_VINCULO, CO_MOVIMENTACAO, IC_ESTADO_MOVIMENTO) "
                     "VALUES (?, ?, ?, ?, ?, 'I1', ?)",
                     p);
        db().ExecSQL("INSERT INTO QMDTBG06_INFORMACAO_RESCISAO (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NU_PIS, "
                     "NU_CATEGORIA, DT_ADMISSAO_VINCULO, IC_ORIGEM_SALDO_RESCISORIO) VALUES (?, ?, ?, ?, ?, 'N')",
                     ParametrosChave(c));
    }
    // The column defaults to 0; the confirmation grid keeps its check box in column 5.
    static void Marca(QStandardItemModel* m, int linha, bool marcada, int coluna = 0) {
        m->item(linha, coluna)->setCheckState(marcada ? Qt::Checked : Qt::Unchecked);
    }

    // Declaration order matters: conectividade_ and arvore_ are built from banco_, which is
    // declared before them.
    teste::BancoTemporario banco_;
    TConectividadeLocal conectividade_{banco_.Pastas().Quil() + "tev"};
    TArvore arvore_{db()};
    Roteiro roteiro_;
};

TEST_F(JanelasSaldoTest, SolicitacaoRecusaMarcasIncompletasEEnviaOsTrabalhadoresMarcados) {
    TfrmSolicitacaoSaldo janela(db(), conectividade_);
    ASSERT_TRUE(janela.Carrega());
    QStandardItemModel* empresas = janela.ModeloEmpresa();
    QStandardItemModel* trabalhadores = janela.ModeloTrabalhador();
    // Only the two employers are listed, not the responsible party, and ALFA comes first.
    ASSERT_EQ(empresas->rowCount(), 2);
    EXPECT_EQ(empresas->item(0, 1)->text(), "ALFA");
    // JOSE comes before MARIA.
    ASSERT_EQ(trabalhadores->rowCount(), 2);  // ALFA's workers, by name
    EXPECT_EQ(trabalhadores->item(0, 0)->text(), "JOSE");

    // Nothing marked; then ALFA marked but its workers unmarked one by one.
    EXPECT_FALSE(janela.Solicita());
    Marca(empresas, 0, true);
    EXPECT_EQ(trabalhadores->item(1, 0)->checkState(), Qt::Checked);  // the employer brings its workers
    // Unmarking both workers leaves the employer marked, and the second refusal shows SS0228.
    Marca(trabalhadores, 0, false);
    Marca(trabalhadores, 1, false);
    EXPECT_EQ(empresas->item(0, 0)->checkState(), Qt::Checked);
    EXPECT_FALSE(janela.Solicita());
    EXPECT_EQ(roteiro_.codigos, (std::vector<std::string>{"SS0116", "SS0228"}));
    // Neither refusal sent anything.
    EXPECT_TRUE(conectividade_.Caixa().Enviados().empty());

    // MARIA of ALFA, and BETA's worker marked from the worker grid (which marks BETA).
    Marca(trabalhadores, 1, true);
    // The worker grid now shows BETA's workers, so row 0 is ANA.
    janela.MostraEmpresa(1);
    Marca(trabalhadores, 0, true);
    EXPECT_EQ(empresas->item(1, 0)->checkState(), Qt::Checked);
    roteiro_.codigos.clear();
    // The window is shown so that closing it on acceptance can be observed.
    janela.show();
    EXPECT_TRUE(janela.Solicita());
    EXPECT_EQ(roteiro_.codigos, (std::vector<std::string>{"SS0005"}));
    EXPECT_FALSE(janela.isVisible());  // accepted: the window closed

    ASSERT_EQ(conectividade_.Caixa().Enviados().size(), 1u);
    // Exactly one protocol row with file number 7.
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM QMDTBG13_PROTOCOLO WHERE NU_ARQUIVO = 7"), 1);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM QMDTBG15_ENVIO_EMPRESA"), 2);
    std::vector<int64_t> enviados;
    for (auto q = db().Query("SELECT NU_PIS_ENVIO FROM QMDTBG16_ENVIO_EMPREGADO ORDER BY NU_PIS_ENVIO"); !q->Eof(); q->Next())
        enviados.push_back(q->Field(0).AsInt64());
    // Exactly MARIA and ANA were sent, and JOSE was not.
    EXPECT_EQ(enviados, (std::vector<int64_t>{kMaria.Pis, kAna.Pis}));
    // Both files left the exchange folder.
    EXPECT_TRUE(fs::is_empty(banco_.Pastas().Quil() + "tev/QUIL/TEMP"));
}

TEST_F(JanelasSaldoTest, ConfirmacaoGravaSoAsContasMarcadas) {
    // Builds a loaded account whose key is copied from the link and whose other fields are fixed.
    auto conta = [](const ChaveVinculo& c, int64_t numero, int64_t centavos) {
        TContaCarregada r;
        r.TipoInscricao = c.TipoInscricao;
        r.Inscricao = c.Inscricao;
        r.Pis = c.Pis;
        r.Categoria = c.Categoria;
        r.Admissao = c.Admissao;
        r.ContaEmpregado = numero;
        r.SaldoCentavos = centavos;
        r.MesCompetencia = 4;
        r.AnoCompetencia = 2024;
        r.Gravacao = EncodeDate(2024, 5, 14);
        r.CreditoJuros = EncodeDate(2024, 5, 10);
        r.ContaEmpresa = 77;
        r.NomeRegistro = c.Pis == kMaria.Pis ? "MARIA" : "JOSE";
        return r;
    };
    std::vector<TContaCarregada> contas{conta(kMaria, 501, 123456), conta(kJose, 502, 98700)};
    TConfirmacaoSaldo confirmacao(db(), arvore_, contas);
    TfrmConfirmacaoSaldo janela(confirmacao);
    QStandardItemModel* m = janela.Modelo();
    ASSERT_EQ(m->rowCount(), 2);
    ASSERT_EQ(m->columnCount(), 6);
    EXPECT_EQ(m->horizontalHeaderItem(1)->text(), "PIS/PASEP");
    EXPECT_EQ(m->item(0, 2)->text(), "MARIA");

    // Nothing marked: refused. Marked but not confirmed: nothing written.
    EXPECT_FALSE(janela.Salva());
    // Marks JOSE (row 1) in the check column.
    Marca(m, 1, true, 5);
    // The queued mrNao answers the first confirmation with No, so nothing is written.
    roteiro_.respostas = {mrNao};
    EXPECT_FALSE(janela.Salva());
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM QMDTBG10_CONTA_EMPREGADO_FGTS"), 0);

    janela.show();
    // The queue is now empty, so the confirmation gets Sim by default and only JOSE's account is
    // written.
    EXPECT_TRUE(janela.Salva());
    EXPECT_EQ(roteiro_.codigos,
              (std::vector<std::string>{"CT0230", "CT:Confirmar dados?", "CT:Confirmar dados?"}));
    EXPECT_FALSE(janela.isVisible());
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM QMDTBG10_CONTA_EMPREGADO_FGTS"), 1);
    EXPECT_EQ(Conta("SELECT NU_PIS FROM QMDTBG10_CONTA_EMPREGADO_FGTS"), kJose.Pis);
    // No transaction is left open after saving.
    EXPECT_FALSE(db().InTransaction());

    // "Marcar todas" marks every row of the form.
    janela.MarcarTodas()->setChecked(true);
    // The check box marks the rows in the confirmation object itself, not only in the grid.
    EXPECT_TRUE(confirmacao.Marcada(0));
    EXPECT_EQ(m->item(0, 5)->checkState(), Qt::Checked);
}

// The two menu commands are real commands now: the request opens its window (closed here as the
// user would), and with no link to offer it says so.
TEST_F(JanelasSaldoTest, MenuSolicitarECargaDeSaldoSaoComandos) {
    TfrmPrincipal janela(db(), arvore_);
    // An empty argument is passed to Prepara.
    ASSERT_TRUE(janela.Prepara({}));
    // Both commands are enabled and show no status tip, unlike commands that are off with a
    // reason.
    for (const char* nome : {"SolicitarArquivodeSaldoIS2", "ArquivodeSaldoIS1"}) {
        QAction* a = janela.findChild<QAction*>(nome);
        ASSERT_NE(a, nullptr) << nome;
        EXPECT_TRUE(a->isEnabled()) << nome;
        EXPECT_TRUE(a->statusTip().isEmpty()) << nome;
    }
    QString titulo;
    // A zero-delay timer fires inside the modal loop that the trigger starts. It records the
    // dialog's title and closes the dialog as the user would.
    QTimer::singleShot(0, [&titulo] {
        if (QWidget* w = QApplication::activeModalWidget()) {
            titulo = w->windowTitle();
            w->close();
        }
    });
    janela.findChild<QAction*>("SolicitarArquivodeSaldoIS2")->trigger();
    EXPECT_EQ(titulo, "Solicitação de Arquivo de Saldo Rescisório");

    // The termination rows are deleted first, then the links, so the request has no link to offer.
    db().ExecSQL("DELETE FROM QMDTBG06_INFORMACAO_RESCISAO");
    db().ExecSQL("DELETE FROM QMDTBG04_VINCULO_EMPREGATICIO");
    janela.findChild<QAction*>("SolicitarArquivodeSaldoIS2")->trigger();
    // Without links the command shows only SS0088; the first trigger, which opened the window,
    // recorded no message.
    EXPECT_EQ(roteiro_.codigos, (std::vector<std::string>{"SS0088"}));
}

}  // namespace
