// "Localizar" over a real database: a worker's name that matches many links shows its first
// batch at once and reads the rest as the grid asks for it, in name order; the chosen row hands
// back its link; nothing found, an empty content and a database failure each say so.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <cstdio>
#include <string>
#include <vector>

#include "core/TMensagens.h"
#include "support/BancoTeste.h"
#include "ui/TfrmLocalizar.h"

using namespace quil;
using namespace quil::ui;

namespace {

// Reuses the QApplication already running in the process, or builds one once in function statics;
// argc and argv are static because QApplication keeps referring to them for its whole life.
QApplication& App() {
    if (auto* existente = qobject_cast<QApplication*>(QCoreApplication::instance())) return *existente;
    static int argc = 1;
    static char nome[] = "teste";
    static char* argv[] = {nome, nullptr};
    static QApplication app(argc, argv);
    return app;
}

// Message presenter that records the code of each dialog in the order shown and always answers OK;
// a system warning is recorded as "erro", so a test can compare the whole sequence of messages.
class Registro : public TApresentadorMensagens {
public:
    std::vector<std::string> codigos;
    int Apresenta(const TDialogoMensagem& d) override {
        codigos.push_back(d.codigo);
        return mrOk;
    }
    void AvisoSistema(const std::string&, const std::string&) override { codigos.push_back("erro"); }
};

// The only employer in the suite's database; the setup inserts it and the chosen link's key must
// carry it back.
constexpr int64_t kEmpresa = 22222222000191;
// Fifty more MARIAs than one batch, so a name search overflows the first batch by exactly 50 rows;
// row kLote is expected to be "MARIA 0201", so kLote is 200 and there are 250 MARIAs.
constexpr int kMarias = TModeloLocalizar::kLote + 50;
// One admission date for every link; the grid shows it in column 2 as 02/03/2015, and the returned
// link key carries it.
const TDateTime kAdmissao = EncodeDate(2015, 3, 2);

// The PIS of the n-th MARIA; their names sort in the reverse order of the PIS.
int64_t PisMaria(int n) { return 12000000000 + n; }

// The database is built once for the whole suite in SetUpTestSuite, so the 251 links are inserted
// only once; SetUp and TearDown only connect and disconnect the message globals for each test.
class LocalizarTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        App();
        banco_ = new teste::BancoTemporario();
        TIbxUtils& db = banco_->db();
        // Every insert runs inside this one transaction, which is committed at the end of the
        // setup.
        TTransacao t(db);
        db.ExecSQL("INSERT INTO QMDTBG02_EMPRESA (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NO_RAZAO_SOCIAL, "
                   "IC_ESTADO_EMPRESA) VALUES (1, ?, 'BETA COMERCIO', 'A')",
                   {static_cast<long long>(kEmpresa)});
        // Both statements are prepared once and reused for every worker and link inserted below.
        auto trab = db.Prepara("INSERT INTO QMDTBG03_EMPREGADO (NU_PIS, NO_EMPREGADO) VALUES (?, ?)");
        auto vinc = db.Prepara(
            "INSERT INTO QMDTBG04_VINCULO_EMPREGATICIO (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NU_PIS, NU_CATEGORIA, "
            "DT_ADMISSAO_VINCULO, CO_MOVIMENTACAO, IC_ESTADO_MOVIMENTO) VALUES (1, ?, ?, 1, ?, 'I1', 0)");
        // Inserts a worker and then its link to the single employer, always with category 1,
        // movement 'I1' and state 0.
        auto vinculo = [&](int64_t pis, const std::string& nome) {
            db.ExecSQL(*trab, {static_cast<long long>(pis), nome});
            db.ExecSQL(*vinc,
                       {static_cast<long long>(kEmpresa), static_cast<long long>(pis), Parametro::Data(kAdmissao)});
        };
        // The n-th MARIA is named after kMarias - n: n=0 gets "MARIA 0250" with PIS 12000000000,
        // and n=249 gets "MARIA 0001". Name order is therefore the reverse of insertion and PIS
        // order.
        for (int n = 0; n < kMarias; ++n) {
            char nome[40];
            std::snprintf(nome, sizeof nome, "MARIA %04d", kMarias - n);
            vinculo(PisMaria(n), nome);
        }
        // JOSE SANTOS has a PIS outside the MARIA range, so the PIS search and the "santos" search
        // each match exactly one row.
        vinculo(13000000001, "JOSE SANTOS");
        t.Commit();
    }
    // Runs once after the last test in the suite and frees the temporary database.
    static void TearDownTestSuite() { delete banco_; }
    void SetUp() override {
        DefineBancoMensagens(&banco_->db());
        DefineApresentador(&registro_);
        DefineArquivoLogErro(banco_->Pastas().LogErro());
    }
    // Clears the globals so that no later test reaches this fixture's recorder after it is
    // destroyed.
    void TearDown() override {
        DefineApresentador(nullptr);
        DefineBancoMensagens(nullptr);
        DefineArquivoLogErro({});
    }

    // Drives the dialog through widget object names. The combo index is the integer value of the
    // enum, so the order of ChaveBusca must follow the combo's items. Pesquisa then runs the
    // search.
    static void Procura(TfrmLocalizar& d, ChaveBusca chave, AlvoBusca alvo, const char* conteudo) {
        d.findChild<QComboBox*>("cbxChave")->setCurrentIndex(static_cast<int>(chave));
        d.findChild<QRadioButton*>(alvo == AlvoBusca::Empresa ? "rbEmpresa" : "rbTrabalhador")->setChecked(true);
        d.findChild<QLineEdit*>("edtConteudo")->setText(QString::fromUtf8(conteudo));
        d.Pesquisa();
    }
    // Reads the display text of one cell straight from the dialog's model.
    static QString Texto(TfrmLocalizar& d, int linha, int coluna) {
        return d.Modelo().data(d.Modelo().index(linha, coluna)).toString();
    }

    // An inline static, so all tests in the suite share one database pointer.
    static inline teste::BancoTemporario* banco_ = nullptr;
    Registro registro_;
};

TEST_F(LocalizarTest, NomeComMuitosVinculosChegaEmLotesNaOrdemEEscolheOVinculo) {
    TfrmLocalizar d(banco_->db(), nullptr);
    // The lowercase "maria" still finds the uppercase names.
    Procura(d, ChaveBusca::Nome, AlvoBusca::Trabalhador, "maria");
    // A search that succeeds shows no message at all.
    EXPECT_TRUE(registro_.codigos.empty());
    TModeloLocalizar& m = d.Modelo();
    // The first batch only, in name order, with the row's columns.
    ASSERT_EQ(m.rowCount(), TModeloLocalizar::kLote);
    // An invalid index stands for the root of the list model.
    EXPECT_TRUE(m.canFetchMore({}));
    EXPECT_EQ(m.headerData(1, Qt::Horizontal).toString(), "PIS/PASEP");
    EXPECT_EQ(Texto(d, 0, 0), "MARIA 0001");
    EXPECT_EQ(Texto(d, 0, 2), "02/03/2015");
    EXPECT_EQ(Texto(d, 1, 0), "MARIA 0002");

    // The rest when the grid asks, continuing the order.
    m.fetchMore({});
    // A single fetchMore brings in all of the remaining 50 rows.
    ASSERT_EQ(m.rowCount(), kMarias);
    EXPECT_FALSE(m.canFetchMore({}));
    EXPECT_EQ(Texto(d, TModeloLocalizar::kLote, 0), "MARIA 0201");
    // The last row is "MARIA 0250": the number is padded to four digits, the same as the names
    // built in the setup.
    EXPECT_EQ(Texto(d, kMarias - 1, 0), QString("MARIA %1").arg(kMarias, 4, 10, QChar('0')));

    // A row of the second batch is chosen with OK: its link comes back.
    auto* grade = d.findChild<QTableView*>("grdResultado");
    // The chosen row lies in the second batch, so the link it returns must come from rows fetched
    // later.
    grade->setCurrentIndex(m.index(kMarias - 1, 0));
    QPushButton* ok = nullptr;
    // The OK button is found by its caption, including the & mnemonic marker.
    for (auto* b : d.findChildren<QPushButton*>())
        if (b->text() == "&OK") ok = b;
    ASSERT_NE(ok, nullptr);
    ASSERT_TRUE(ok->isEnabled());
    ok->click();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    const TResultadoLocalizar& r = d.Resultado();
    EXPECT_EQ(r.tipo, TResultadoLocalizar::Vinculo);
    // "MARIA 0250" was inserted with n=0, so its key carries PisMaria(0), together with type 1,
    // the employer, category 1 and the admission date.
    EXPECT_EQ(r.chave, (ChaveVinculo{1, kEmpresa, PisMaria(0), 1, kAdmissao}));
}

TEST_F(LocalizarTest, CadaChaveEncontraOQueDeveOuDizPorQueNao) {
    struct Caso {
        ChaveBusca chave;
        AlvoBusca alvo;
        const char* conteudo;
        int linhas;
        const char* primeira;  // column 0 of the first row
        std::vector<std::string> mensagens;
    };
    // The string is kept in a named variable so that the c_str() pointer stored in the case array
    // stays valid.
    const std::string pisJose = "13000000001";
    // A search by PIS, by worker name, by employer name or by CNPJ each finds one row. An unknown
    // name shows one message and no rows, and a blank content shows a different message.
    const Caso casos[] = {
        {ChaveBusca::PIS, AlvoBusca::Trabalhador, pisJose.c_str(), 1, "JOSE SANTOS", {}},
        {ChaveBusca::Nome, AlvoBusca::Trabalhador, "santos", 1, "JOSE SANTOS", {}},
        {ChaveBusca::Nome, AlvoBusca::Empresa, "beta", 1, "BETA COMERCIO", {}},
        {ChaveBusca::CNPJ, AlvoBusca::Empresa, "22222222000191", 1, "BETA COMERCIO", {}},
        {ChaveBusca::Nome, AlvoBusca::Trabalhador, "ninguem", 0, "", {"990092"}},
        {ChaveBusca::Nome, AlvoBusca::Trabalhador, "   ", 0, "", {"990405"}},
    };
    for (const Caso& c : casos) {
        // Tags any failure with the content of the case.
        SCOPED_TRACE(c.conteudo);
        registro_.codigos.clear();
        // A new dialog for each case, so no rows or batch state carry over from the case before.
        TfrmLocalizar d(banco_->db(), nullptr);
        Procura(d, c.chave, c.alvo, c.conteudo);
        EXPECT_EQ(registro_.codigos, c.mensagens);
        ASSERT_EQ(d.Modelo().rowCount(), c.linhas);
        // The first column is compared only when rows are expected.
        if (c.linhas > 0) EXPECT_EQ(Texto(d, 0, 0).toStdString(), c.primeira);
    }
}

// A database that fails is not "nothing found": the failure is shown, with its detail logged.
TEST_F(LocalizarTest, FalhaDoBancoApareceComoFalha) {
    // A default-constructed TIbxUtils with no connection, so the search itself fails.
    TIbxUtils semConexao;
    for (AlvoBusca alvo : {AlvoBusca::Trabalhador, AlvoBusca::Empresa}) {
        registro_.codigos.clear();
        TfrmLocalizar d(semConexao, nullptr);
        Procura(d, ChaveBusca::Nome, alvo, "maria");
        // For both targets, exactly one message is shown: the failure code, not the "nothing
        // found" code.
        EXPECT_EQ(registro_.codigos, std::vector<std::string>{"990144"});
        EXPECT_EQ(d.Modelo().rowCount(), 0);
        // After a failure the model has no rows and offers none to fetch.
        EXPECT_FALSE(d.Modelo().canFetchMore({}));
    }
}

}  // namespace
