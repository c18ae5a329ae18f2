// Coded messages, the error log and the business-object base.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/TAplicacao.h"
#include "core/TMensagens.h"
#include "core/TNegocio.h"

namespace fs = std::filesystem;
using namespace quil;

namespace {

// A scripted presenter: it records each dialog and system warning, answers every dialog with
// resposta, and supplies janela and controle for the log's Form and Controle lines.
struct ApresentadorRoteiro : TApresentadorMensagens {
    std::vector<TDialogoMensagem> vistos;
    std::vector<std::string> avisos;
    int resposta = mrOk;
    std::string janela, controle;
    int Apresenta(const TDialogoMensagem& d) override {
        vistos.push_back(d);
        return resposta;
    }
    void AvisoSistema(const std::string& texto, const std::string& titulo) override {
        // Each warning is kept as "title|text" so one string checks both.
        avisos.push_back(titulo + "|" + texto);
    }
    std::string NomeJanelaAtiva() override { return janela; }
    std::string NomeControleComFoco() override { return controle; }
};

class MensagensTest : public ::testing::Test {
protected:
    // One database serves the whole suite; message 95 has two & placeholders for the substitution
    // tests.
    static void SetUpTestSuite() {
        char modelo[] = "/tmp/quil_msg_XXXXXX";
        pasta_ = mkdtemp(modelo);
        PreparaTravasBanco(TPastas{pasta_ + "/"});
        db_ = new TIbxUtils();
        db_->DefineBanco(pasta_ + "/m.fdb", "UMEQ_IBHK7532", "kqzt7351");
        db_->CriaBanco();
        db_->ExecSQL("CREATE TABLE QMDTBT13_MENSAGEM_SISTEMA (NU_MENSAGEM NUMERIC(4,0) NOT NULL PRIMARY KEY, "
                     "DE_MENSAGEM VARCHAR(250))");
        db_->ExecSQL("INSERT INTO QMDTBT13_MENSAGEM_SISTEMA VALUES (108, 'Data de pagamento inválida.')");
        db_->ExecSQL("INSERT INTO QMDTBT13_MENSAGEM_SISTEMA VALUES (95, 'Linha & do registro & inválida.')");
        db_->ExecSQL("INSERT INTO QMDTBT13_MENSAGEM_SISTEMA VALUES (78, 'Registro incluído.')");
        db_->ExecSQL("INSERT INTO QMDTBT13_MENSAGEM_SISTEMA VALUES (1, 'Registro alterado.')");
        db_->ExecSQL("INSERT INTO QMDTBT13_MENSAGEM_SISTEMA VALUES (68, 'Registro excluído.')");
    }
    static void TearDownTestSuite() {
        delete db_;
        fs::remove_all(pasta_);
    }
    // Each test installs the presenter, the message database and the log path, and deletes the log
    // so only its own entries are read.
    void SetUp() override {
        DefineApresentador(&ap_);
        DefineBancoMensagens(db_);
        DefineArquivoLogErro(pasta_ + "/LogErro.log");
        fs::remove(pasta_ + "/LogErro.log");
    }
    void TearDown() override {
        // Resets the global hooks so that no later test uses this fixture's presenter after it is
        // destroyed.
        DefineApresentador(nullptr);
        DefineBancoMensagens(nullptr);
    }
    static inline std::string pasta_;
    static inline TIbxUtils* db_ = nullptr;
    ApresentadorRoteiro ap_;
};

TEST_F(MensagensTest, ComposicaoPorCodigo) {
    struct Caso {
        std::string codigo;
        int tipo;
        std::vector<std::string> subs;
        std::string direto;
        std::string texto;
        int tipoFinal;
    };
    // A code with the "FE" prefix shows "code - text", while bare digits show only the text and
    // are padded ("95" finds 95); each & takes the next substitution in order, an unknown code
    // turns into mtErro, and a non-empty direct text replaces the stored one.
    const std::vector<Caso> casos = {
        {"FE0108", mtAtencao, {}, "", "FE0108 - Data de pagamento inválida.", mtAtencao},
        {"0108", mtInformacao, {}, "", "Data de pagamento inválida.", mtInformacao},
        {"95", mtErro, {"12", "E"}, "", "Linha 12 do registro E inválida.", mtErro},
        {"0095", mtErro, {"12"}, "", "Linha 12 do registro & inválida.", mtErro},
        // A replacement that carries "&" does not take the next placeholder.
        {"0095", mtErro, {"A & B", "C"}, "", "Linha A & B do registro C inválida.", mtErro},
        {"FE0999", mtConfirmacao, {}, "", "Mensagem não encontrada - FE0999", mtErro},
        {"0108", mtConfirmacao, {"x"}, "Texto direto &", "Texto direto x", mtConfirmacao},
    };
    for (const auto& c : casos) {
        TDialogoMensagem d = ComporMensagem(c.codigo, c.tipo, c.subs, c.direto);
        EXPECT_EQ(d.texto, c.texto) << c.codigo;
        EXPECT_EQ(d.tipo, c.tipoFinal) << c.codigo;
        EXPECT_EQ(d.titulo, TituloTipo(c.tipoFinal)) << c.codigo;
    }
    // A blank code throws ENegocio, and an empty one names the code between quotes in the message.
    EXPECT_THROW(ComporMensagem("  ", mtErro, {}), ENegocio);
    try {
        ComporMensagem("", mtErro, {});
    } catch (const ENegocio& e) {
        EXPECT_STREQ(e.what(), "Código de mensagem inválida: ''");
    }
}

TEST_F(MensagensTest, SemBancoMostraErroDeAcesso) {
    TIbxUtils desligado;
    DefineBancoMensagens(&desligado);
    // With a database that is not connected, the lookup gives the access error text and the type
    // becomes mtErro.
    TDialogoMensagem d = ComporMensagem("FE0108", mtInformacao, {});
    EXPECT_EQ(d.texto, "Não foi possível acessar a base de dados");
    EXPECT_EQ(d.tipo, mtErro);
}

TEST_F(MensagensTest, DialogoRecebeBotoesERespostaVolta) {
    ap_.resposta = mrSim;
    // The buttons and default button reach the presenter, its answer comes back, and a
    // confirmation gets the title "Confirma".
    EXPECT_EQ(MostraMensagem("FE0108", mtConfirmacao, kBotoesSimNao, mbNao), mrSim);
    ASSERT_EQ(ap_.vistos.size(), 1u);
    EXPECT_EQ(ap_.vistos[0].botoes, kBotoesSimNao);
    EXPECT_EQ(ap_.vistos[0].botaoPadrao, mbNao);
    EXPECT_EQ(ap_.vistos[0].titulo, "Confirma");

    // Operations 0, 1 and 2 pick messages 78, 1 and 68; the code is the prefix plus four digits,
    // so "10" and 78 give "100078".
    MostraResultado("10", 0);
    MostraResultado("10", 1);
    MostraResultado("10", 2);
    ASSERT_EQ(ap_.vistos.size(), 4u);
    EXPECT_EQ(ap_.vistos[1].texto, "100078 - Registro incluído.");
    EXPECT_EQ(ap_.vistos[2].texto, "100001 - Registro alterado.");
    EXPECT_EQ(ap_.vistos[3].texto, "100068 - Registro excluído.");
    EXPECT_EQ(ap_.vistos[3].tipo, mtInformacao);
    // The number is padded to four digits after the prefix: "95" becomes "FE0095".
    EXPECT_EQ(CodigoComPrefixo("FE", "95"), "FE0095");
}

TEST(ApresentadorTextoTest, ConfirmacaoSemEscolhaERecusada) {
    // With no answer set, a confirmation is refused: No, or Cancel when Cancel is offered;
    // respostaConfirmacao makes it Yes, and other types answer OK.
    TApresentadorTexto t;
    TDialogoMensagem d;
    d.tipo = mtConfirmacao;
    d.botoes = kBotoesSimNao;
    EXPECT_EQ(t.Apresenta(d), mrNao);
    d.botoes = kBotoesSimNaoCancelar;
    EXPECT_EQ(t.Apresenta(d), mrCancelar);
    t.respostaConfirmacao = true;
    EXPECT_EQ(t.Apresenta(d), mrSim);
    d.tipo = mtErro;
    d.botoes = kBotoesOK;
    EXPECT_EQ(t.Apresenta(d), mrOk);
}

// Returns the file's lines; a file that cannot be opened gives an empty vector.
std::vector<std::string> Linhas(const std::string& caminho) {
    std::ifstream f(caminho);
    std::vector<std::string> r;
    for (std::string l; std::getline(f, l);) r.push_back(l);
    return r;
}

// A local type, so the log's type line shows a name that only this test can produce.
class ErroDeTeste : public std::runtime_error {
    using std::runtime_error::runtime_error;
};

TEST_F(MensagensTest, RegistroNoLogErroComESemJanela) {
    ap_.janela = "frmPrincipal";
    ap_.controle = "trvCadastro";
    // The first error is logged with a known window and control, and the second with neither.
    TrataErroAplicacao(ErroDeTeste("falhou a leitura"));
    ap_.janela.clear();
    ap_.controle.clear();
    TrataErroAplicacao(EBancoDados("conexão recusada"));
    const auto l = Linhas(pasta_ + "/LogErro.log");
    const std::string tracos(68, '-');
    // The first entry takes 10 lines (blank, rule, timestamp, message, technical text, type, Form,
    // Controle, rule, blank); the second leaves out Form and Controle, for 18 lines in all.
    ASSERT_EQ(l.size(), 18u);
    EXPECT_EQ(l[0], "");
    EXPECT_EQ(l[1], tracos);
    EXPECT_EQ(l[2].rfind("Data e Hora: ", 0), 0u);
    // "Data e Hora: " is 13 characters, followed by a 19-character timestamp.
    EXPECT_EQ(l[2].size(), 13u + 19u);
    EXPECT_EQ(l[3], "Erro: Ocorreu um erro ao tentar acessar o banco de dados.");
    EXPECT_EQ(l[4], "Erro Técnico: falhou a leitura");
    EXPECT_EQ(l[5], "Tipo de Erro: (anonymous namespace)::ErroDeTeste");
    EXPECT_EQ(l[6], "Form: frmPrincipal");
    EXPECT_EQ(l[7], "Controle: trvCadastro");
    EXPECT_EQ(l[8], tracos);
    EXPECT_EQ(l[9], "");
    EXPECT_EQ(l[10], "");
    EXPECT_EQ(l[14], "Erro Técnico: conexão recusada");
    EXPECT_EQ(l[15], "Tipo de Erro: quil::EBancoDados");
    EXPECT_EQ(l[16], tracos);  // no Form/Controle lines without a window
    // Each handled error also raises exactly one system warning.
    ASSERT_EQ(ap_.avisos.size(), 2u);
    EXPECT_EQ(ap_.avisos[0], "ZEVO Eletrônica|Ocorreu um erro ao tentar acessar o banco de dados.");
}

TEST_F(MensagensTest, FalhaDoBancoGuardaTextoEComandoNoLogEVaiComO0144UmaVez) {
    db_->ExecSQL("INSERT INTO QMDTBT13_MENSAGEM_SISTEMA VALUES (144, 'Erro de acesso à base de dados.')");
    try {
        db_->Query("SELECT * FROM TABELA_QUE_NAO_EXISTE WHERE ID = ?", {1});
        FAIL() << "a consulta devia falhar";
    } catch (const EBancoDados& e) {
        // RegistraFalhaBanco writes the engine's text and the command to the log but shows no
        // warning.
        RegistraFalhaBanco(e);
    }
    const auto l = Linhas(pasta_ + "/LogErro.log");
    const auto tem = [&](const std::string& t) {
        return std::any_of(l.begin(), l.end(), [&](const std::string& x) { return x.find(t) != std::string::npos; });
    };
    EXPECT_TRUE(tem("TABELA_QUE_NAO_EXISTE")) << "o texto do banco";
    EXPECT_TRUE(tem("Comando: SELECT * FROM TABELA_QUE_NAO_EXISTE WHERE ID = ?"));
    EXPECT_TRUE(ap_.avisos.empty());  // the business object shows its own code

    // The next FE0144 adds a "Detalhe:" line with the logged failure; the one after that shows the
    // plain text, because the detail is used only once.
    const std::string primeira = ComporMensagem("FE0144", mtErro, {}).texto;
    EXPECT_EQ(primeira.rfind("FE0144 - Erro de acesso à base de dados.\nDetalhe: ", 0), 0u) << primeira;
    EXPECT_NE(primeira.find("TABELA_QUE_NAO_EXISTE"), std::string::npos);
    // Shown once: a later 0144 does not repeat an old failure.
    EXPECT_EQ(ComporMensagem("FE0144", mtErro, {}).texto, "FE0144 - Erro de acesso à base de dados.");
    // Removes message 144 so that the other tests see the table as it was seeded.
    db_->ExecSQL("DELETE FROM QMDTBT13_MENSAGEM_SISTEMA WHERE NU_MENSAGEM = 144");
}

TEST_F(MensagensTest, LogErroSoDoDonoMesmoComUmaskAberta) {
    // The log carries what failed, personal data included.
    const mode_t antes = umask(0);
    RegistraErroLog("falhou", "teste");
    umask(antes);
    EXPECT_EQ(fs::status(pasta_ + "/LogErro.log").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_TRUE(ap_.avisos.empty());  // only the record: the caller shows its own message
}

TEST_F(MensagensTest, LogInacessivelNaoEscondeOAviso) {
    // A log path in folders that do not exist cannot be written, yet the warning is still shown
    // once.
    DefineArquivoLogErro(pasta_ + "/nao/existe/LogErro.log");
    TrataErroAplicacao(std::runtime_error("x"));
    EXPECT_EQ(ap_.avisos.size(), 1u);
}

// A minimal descendant to exercise the base's navigation.
class NegocioTeste : public TNegocio {
public:
    // Inicializa and Limpa are called from this class's own constructor and destructor, so these
    // overrides are the ones that run.
    explicit NegocioTeste(TIbxUtils& db) : TNegocio(db) { Inicializa(); }
    ~NegocioTeste() override { Limpa(); }
    int numero = -1;
    std::vector<std::string> eventos;
    using TNegocio::CarregaConsulta;

protected:
    void Inicializa() override {
        // Sets the select and from clauses; CarregaConsulta appends the rest of the statement.
        DefineClausulas("SELECT NU_MENSAGEM, DE_MENSAGEM", "FROM QMDTBT13_MENSAGEM_SISTEMA");
        numero = -1;
    }
    void Limpa() override {
        eventos.push_back("limpa");
        numero = -1;
    }
    void CarregaRegistro() override {
        // The base runs first, then the key of the current row is copied into numero.
        TNegocio::CarregaRegistro();
        numero = Campo("NU_MENSAGEM").AsInteger();
        eventos.push_back("carrega " + std::to_string(numero));
    }
};

TEST_F(MensagensTest, NavegacaoDoObjetoDeNegocio) {
    NegocioTeste n(*db_);
    // Before any load, navigation throws ENegocio with "DataSet não inicializado".
    EXPECT_THROW(n.PrimeiroRegistro(), ENegocio);
    EXPECT_THROW(n.Fim(), ENegocio);
    try {
        n.QuantidadeRegistros();
    } catch (const ENegocio& e) {
        EXPECT_STREQ(e.what(), "DataSet não inicializado");
    }
    // A successful load positions on the first row, which has number 1 under ORDER BY.
    ASSERT_TRUE(n.CarregaConsulta("ORDER BY NU_MENSAGEM"));
    EXPECT_EQ(n.numero, 1);
    EXPECT_EQ(n.QuantidadeRegistros(), 5);
    // TemCampo ignores case.
    EXPECT_TRUE(n.TemCampo("de_mensagem"));
    EXPECT_FALSE(n.TemCampo("NAO_HA"));

    EXPECT_TRUE(n.Localiza("NU_MENSAGEM", "78"));  // match in the middle loads that row
    EXPECT_EQ(n.numero, 78);
    EXPECT_TRUE(n.Localiza("NU_MENSAGEM", "108"));  // the last row
    EXPECT_EQ(n.numero, 108);
    // A value with no matching row returns false.
    EXPECT_FALSE(n.Localiza("NU_MENSAGEM", "7"));

    std::vector<int> vistos;
    for (n.PrimeiroRegistro(); !n.Fim(); n.ProximoRegistro()) vistos.push_back(n.numero);
    EXPECT_EQ(vistos, (std::vector<int>{1, 68, 78, 95, 108}));

    // An empty result clears the fields and loads nothing.
    ASSERT_TRUE(n.CarregaConsulta("WHERE NU_MENSAGEM < 0"));
    n.eventos.clear();
    n.PrimeiroRegistro();
    EXPECT_EQ(n.numero, -1);
    EXPECT_EQ(n.eventos, (std::vector<std::string>{"limpa"}));
    EXPECT_TRUE(n.Fim());

    // Replacing the result set calls Limpa before the old one goes.
    n.eventos.clear();
    // Replacing the result set calls Limpa once.
    n.DefineConjunto(db_->Query("SELECT NU_MENSAGEM FROM QMDTBT13_MENSAGEM_SISTEMA"));
    EXPECT_EQ(n.eventos, (std::vector<std::string>{"limpa"}));

    // A load that fails at the database becomes 0144.
    EXPECT_FALSE(n.CarregaConsulta("WHERE COLUNA_QUE_NAO_EXISTE = 1"));
    EXPECT_EQ(n.CodigoMensagem(), "0144");
}

}  // namespace
