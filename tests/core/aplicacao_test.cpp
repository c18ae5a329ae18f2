// Start-up decisions and the orderly end, on a real program folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "core/TAmbiente.h"
#include "core/TAplicacao.h"
#include "core/TConstrutorBanco.h"
#include "support/BancoTeste.h"

namespace fs = std::filesystem;
using namespace quil;

namespace {

// Records each call from the application as a tagged string in eventos, so tests can compare the
// exact order of callbacks. naEntrada, when set, runs inside MostraEntrada, so a test can change
// the database while the entry screen would be showing.
struct FrenteTeste : TFrenteAplicacao {
    std::vector<std::string> eventos;
    std::function<void()> naEntrada;
    void AvisoSistema(const std::string& texto, const std::string& titulo) override {
        eventos.push_back("aviso:" + titulo + "|" + texto);
    }
    void TrataErro(const std::exception& e) override { eventos.push_back(std::string("erro:") + e.what()); }
    void MostraEntrada() override {
        eventos.push_back("entrada");
        if (naEntrada) naEntrada();
    }
    void MostraPrincipal() override { eventos.push_back("principal"); }
};

class AplicacaoTest : public ::testing::Test {
protected:
    // Builds one program folder with CriaPastaPrograma under a mkdtemp directory, once for the
    // whole suite. Each test works on a copy, so the build is paid once and no test sees another's
    // changes.
    static void SetUpTestSuite() {
        teste::PreparaTravasTeste();
        char modelo[] = "/tmp/quil_app_XXXXXX";
        // mkdtemp replaces the XXXXXX in modelo in place, so the returned pointer names the new
        // unique directory.
        pasta_ = mkdtemp(modelo);
        modeloPrograma_ = pasta_ + "/modelo/";
        TOpcoesConstrucao op;
        op.pastaDados = PastaDadosPadrao();
        CriaPastaPrograma(TPastas{modeloPrograma_}, op);
    }
    static void TearDownTestSuite() { fs::remove_all(pasta_); }

    // Gives each test its own folder named after the test, e.g. pasta_/TempAusenteECriada/. It
    // then points the shared application at that folder before the test body runs.
    void SetUp() override {
        const std::string nome = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        programa_ = pasta_ + "/" + nome + "/";
        // The copy is recursive, so every file and sub-folder of the model comes along.
        fs::copy(modeloPrograma_, programa_, fs::copy_options::recursive);
        app().DefinePastaPrograma(programa_);
    }
    // TAplicacao is a single shared instance, so closing it after each test keeps one test's open
    // database from reaching the next.
    void TearDown() override { app().Encerra(); }

    static TAplicacao& app() { return TAplicacao::Instancia(); }
    TPastas pastas() const { return TPastas{programa_}; }
    // Replaces the ini file of this test's folder with conteudo exactly as given, so tests control
    // details such as \r\n line endings.
    void EscreveIni(const std::string& conteudo) { std::ofstream(pastas().Ini()) << conteudo; }

    static inline std::string pasta_, modeloPrograma_;
    std::string programa_;
};

// Without the ini file the run stops at a single warning. No window opens, and no error log is
// written to the program folder.
TEST_F(AplicacaoTest, SemIniMostraAvisoENaoAbreJanela) {
    fs::remove(pastas().Ini());
    FrenteTeste f;
    EXPECT_EQ(app().Executa(f), TAplicacao::Resultado::SemIni);
    ASSERT_EQ(f.eventos.size(), 1u);
    EXPECT_EQ(f.eventos[0], "aviso:ZEVO Eletrônica - Arquivo não encontrado|Arquivo QUIL.ini não existente.");
    EXPECT_FALSE(fs::exists(programa_ + "LogErro.log"));
}

// With no employer row, the entry screen is shown. The stub adds none, so Executa gives up with
// SemEmpresa instead of opening the main window.
TEST_F(AplicacaoTest, SemEmpregadorMostraEntradaEDesistenciaEncerra) {
    FrenteTeste f;
    EXPECT_EQ(app().Executa(f), TAplicacao::Resultado::SemEmpresa);
    EXPECT_EQ(f.eventos, (std::vector<std::string>{"entrada"}));
}

TEST_F(AplicacaoTest, EntradaQueCadastraEmpregadorLevaAJanelaPrincipal) {
    FrenteTeste f;
    // Inserts an employer while the entry screen is "showing", acting as a user who registers one
    // there.
    f.naEntrada = [] {
        app().BD().ExecSQL("INSERT INTO QMDTBG02_EMPRESA (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, IC_ESTADO_EMPRESA) "
                           "VALUES (1, 11222333000181, 'A')");
    };
    EXPECT_EQ(app().Executa(f), TAplicacao::Resultado::Principal);
    EXPECT_EQ(f.eventos, (std::vector<std::string>{"entrada", "principal"}));

    FrenteTeste outra;  // next start goes straight to the main window
    EXPECT_EQ(app().Executa(outra), TAplicacao::Resultado::Principal);
    EXPECT_EQ(outra.eventos, (std::vector<std::string>{"principal"}));
}

// Abre alone, without Executa, opens the database and reads the ini. SELECIONA_ARQUIVO_VELUNDA=n
// is expected to turn test mode on, and LOGSQL=S to turn SQL logging on.
TEST_F(AplicacaoTest, AberturaLeConfiguracaoDatasELimpaTemp) {
    EscreveIni("[QUIL]\r\nSELECIONA_ARQUIVO_VELUNDA=n\r\nLOGSQL=S\r\n");
    fs::create_directories(pastas().Temp() + "/sub");
    std::ofstream(pastas().Temp() + "/velho.txt") << "x";
    FrenteTeste f;
    TAplicacao::Resultado r;
    ASSERT_TRUE(app().Abre(f, r));
    EXPECT_TRUE(app().Configuracao().ModoTeste());
    EXPECT_TRUE(app().BD().LogSQL());
    EXPECT_EQ(app().DataPagamento(), NullDate);  // no open collection
    EXPECT_EQ(app().DataEditalProRata(), NullDate);
    EXPECT_FALSE(fs::exists(pastas().Temp() + "/velho.txt"));
    EXPECT_TRUE(fs::is_directory(pastas().Temp() + "/sub"));  // sub-folders are left alone

    // After a collection row is inserted, DataPagamento only changes once CarregaDataPagamento
    // reloads it.
    app().BD().ExecSQL("INSERT INTO QMDTBG01_ABERTURA_RECOLHIMENTO (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, DT_PAGAMENTO) "
                       "VALUES (1, 11222333000181, ?)",
                       {Parametro::Data(EncodeDate(2026, 12, 14))});
    app().CarregaDataPagamento();
    EXPECT_EQ(app().DataPagamento(), EncodeDate(2026, 12, 14));

    std::ofstream(pastas().Temp() + "/outro.txt") << "x";
    // Encerra is called with a transaction still open. The test checks that it still clears Temp
    // files and lets go of the database.
    app().BD().StartTransaction();
    app().Encerra();
    EXPECT_FALSE(fs::exists(pastas().Temp() + "/outro.txt"));
    EXPECT_FALSE(app().TemBD());
}

TEST_F(AplicacaoTest, TempAusenteECriada) {
    fs::remove_all(pastas().Temp());
    FrenteTeste f;
    TAplicacao::Resultado r;
    ASSERT_TRUE(app().Abre(f, r));
    EXPECT_TRUE(fs::is_directory(pastas().Temp()));
}

// A missing database file is not a warning case: the exception reaches TrataErro, and its event is
// the only one recorded.
TEST_F(AplicacaoTest, BancoAusenteVaiAoTratadorDeErros) {
    fs::remove(pastas().Banco());
    FrenteTeste f;
    EXPECT_EQ(app().Executa(f), TAplicacao::Resultado::ErroAbertura);
    ASSERT_EQ(f.eventos.size(), 1u);
    // rfind at position 0 checks only the "erro:" prefix, whatever the message text.
    EXPECT_EQ(f.eventos[0].rfind("erro:", 0), 0u);
}

// With no conf file and no QUIL_TEV_CAMINHO, PastaTroca returns an empty path and sets code 0227.
// The database user and password fall back to fixed defaults.
TEST(AmbienteTest, PastaDeTrocaVaziaDaCodigo0227) {
    char modelo[] = "/tmp/quil_amb_XXXXXX";
    const std::string pasta = mkdtemp(modelo);
    std::string codigo;
    setenv("QUIL_CONF", (pasta + "/nao_existe.conf").c_str(), 1);
    unsetenv("QUIL_TEV_CAMINHO");
    EXPECT_EQ(TAmbiente::PastaTroca(codigo), "");
    EXPECT_EQ(codigo, "0227");
    EXPECT_EQ(TAmbiente::UsuarioBanco(), "UMEQ_IBHK7532");
    EXPECT_EQ(TAmbiente::SenhaBanco(), "kqzt7351");

    // The conf file accepts # comment lines and spaces around =. PastaTroca appends /QUIL/TEMP to
    // Caminho and creates that folder, and SenhaBanco in the file overrides the default.
    std::ofstream(pasta + "/quil.conf") << "# instalação\nCaminho = " << pasta << "/tev\nSenhaBanco=outra\n";
    setenv("QUIL_CONF", (pasta + "/quil.conf").c_str(), 1);
    EXPECT_EQ(TAmbiente::PastaTroca(codigo), pasta + "/tev/QUIL/TEMP");
    EXPECT_EQ(codigo, "");
    EXPECT_TRUE(fs::is_directory(pasta + "/tev/QUIL/TEMP"));
    EXPECT_EQ(TAmbiente::SenhaBanco(), "outra");

    // A folder that cannot be created (a file is in the way).
    std::ofstream(pasta + "/arquivo") << "x";
    // QUIL_TEV_CAMINHO wins over the conf file's valid Caminho here. Since a plain file sits at
    // that path, the folder cannot be made and code 0227 comes back.
    setenv("QUIL_TEV_CAMINHO", (pasta + "/arquivo").c_str(), 1);
    EXPECT_EQ(TAmbiente::PastaTroca(codigo), "");
    EXPECT_EQ(codigo, "0227");
    // Both variables are removed so later tests in the same process don't inherit them.
    unsetenv("QUIL_TEV_CAMINHO");
    unsetenv("QUIL_CONF");
    fs::remove_all(pasta);
}

}  // namespace
