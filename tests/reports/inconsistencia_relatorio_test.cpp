// The inconsistency reports as documents: groups per employer, masks, the placeholders of
// messages 201 and 372, the empty date, the responsible party's heading, the lines of the
// closing's report, and the empty result.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/TAplicacao.h"
#include "core/TIbxUtils.h"
#include "registry/TInconsistencia.h"
#include "reports/TRelInconsistencia.h"
#include "reports/TRenderizador.h"
#include "reports/TextosRelatorio.h"
#include "support/BancoTeste.h"

using namespace quil;

namespace {

struct Achado {
    int arquivo;
    int mensagem;
    const char* conteudo;
    const char* tipoEmpresa;
    const char* empresa;
    const char* razao;
    const char* pis;
    const char* trabalhador;
    const char* registro = "40";
    int linha = 7;
    const char* admissao = "2010-01-04";
};

class RelatorioInconsistenciaTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        banco_ = new teste::BancoTemporario();
        // The responsible party registered for the application, which the closing report prints
        // instead of the one stored in the rows.
        db().ExecSQL("INSERT INTO QMDTBG02_EMPRESA (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NO_RAZAO_SOCIAL, "
                     "IC_ESTADO_EMPRESA) VALUES (2, 123456789012, 'OBRAS DO CONTADOR', 'R')");
    }
    static void TearDownTestSuite() { delete banco_; }
    void SetUp() override {
        // Each test starts with an empty findings table. The payment date and the pro rata notice
        // date set here feed the message placeholders, and TearDown clears them again so other
        // suites do not see them.
        db().ExecSQL("DELETE FROM QMDTBG18_INCONSISTENCIA_ARQUIVO");
        auto& app = TAplicacao::Instancia();
        app.DefineDataPagamento(EncodeDate(2024, 5, 15));
        app.DefineDataEditalProRata(EncodeDate(2024, 5, 1));
    }
    void TearDown() override {
        auto& app = TAplicacao::Instancia();
        app.DefineDataPagamento(NullDate);
        app.DefineDataEditalProRata(NullDate);
    }
    static TIbxUtils& db() { return banco_->db(); }

    static void Grava(const Achado& a) {
        // The counter is never reset, so NU_INCONSISTENCIA stays unique across all tests even
        // though SetUp empties the table.
        static int numero = 0;
        db().ExecSQL("INSERT INTO QMDTBG18_INCONSISTENCIA_ARQUIVO (NU_INCONSISTENCIA, NU_MENSAGEM, NU_ARQUIVO, "
                     "CO_REGISTRO, NU_LINHA_ERRO, DE_CONTEUDO_CAMPO, NU_TIPO_INSCRICAO_RSPNL_INCNA, "
                     "NU_INSCRICAO_RSPNL_INCNA, NO_RAZAO_SOCIAL_RSPNL_INCNA, NU_TIPO_INSCRICAO_EMPRESA, "
                     "NU_INSCRICAO_EMPRESA, NO_RAZAO_SOCIAL, CO_PIS_INCONSISTENCIA, DT_ADMISSAO_INCONSISTENCIA, "
                     "CO_CATEGORIA_INCONSISTENCIA, NO_EMPREGADO) "
                     "VALUES (?, ?, ?, ?, ?, ?, '1', '11222333000181', 'ESCRITORIO MODELO', ?, ?, ?, ?, ?, '1', ?)",
                     {++numero, a.mensagem, a.arquivo, a.registro, a.linha,
                      TInconsistencia::ConteudoFixo(a.conteudo), a.tipoEmpresa, Parametro::TextoOuNulo(a.empresa),
                      a.razao, a.pis, Parametro::TextoOuNulo(a.admissao ? a.admissao : ""), a.trabalhador});
    }

    static std::vector<std::string> Textos(const TDocumento& d) {
        // Joins the texts of every page, in page order.
        std::vector<std::string> todos;
        for (int i = 0; i < d.Paginas(); ++i) {
            const auto t = d.Pagina(i).Textos();
            todos.insert(todos.end(), t.begin(), t.end());
        }
        return todos;
    }
    static bool Tem(const std::vector<std::string>& textos, const std::string& t) {
        return std::find(textos.begin(), textos.end(), t) != textos.end();
    }

    static inline teste::BancoTemporario* banco_ = nullptr;
};

TEST_F(RelatorioInconsistenciaTest, TextoDoErroComAsSubstituicoes) {
    TRelInconsistencia::TVigencias v;
    // The short form fills message 201 in the load reports, and the long form fills it in the
    // closing report.
    v.pagamento = EncodeDate(2024, 5, 15);
    v.curta = "10/05/2024 à 09/06/2024";
    v.longa = "(entre 10/05/2024 e 09/06/2024)";
    struct Caso {
        int mensagem;
        const char* descricao;
        const char* conteudo;
        bool fechamento;
        const char* esperado;
    };
    for (const Caso& c : std::vector<Caso>{
             {372, "Índice não encontrado para a competência & e a data &.", " 052008 ", false,
              "372 - Índice não encontrado para a competência 05/2008 e a data 15/05/2024."},
             {372, "Sem índice: & &.", "05", false, "372 - Sem índice: 05/ 15/05/2024."},
             {372, "Sem índice: & &.", "052008", true, "372 - Sem índice: & &."},  // the closing replaces nothing
             {201, "Fora da vigência: &.", "", false, "201 - Fora da vigência: 10/05/2024 à 09/06/2024."},
             {201, "Fora da vigência ", "", true, "201 - Fora da vigência(entre 10/05/2024 e 09/06/2024)"},
             // The placeholder of the shipped text takes the window rather than showing a bare "&".
             {201, "Fora da vigência: &.", "", true, "201 - Fora da vigência: (entre 10/05/2024 e 09/06/2024)."},
             {113, "", "x", false, "113 - "},  // a number the message table lacks prints with no text
         }) {
        // Message 372 fills its first "&" with the content, trimmed and shown as MM/YYYY (" 052008
        // " gives "05/2008"; "05" gives "05/"), and its second with the payment date. In the
        // closing report 372 is left untouched. Message 201 puts the window into its "&", or
        // appends the long window when there is no "&".
        EXPECT_EQ(TRelInconsistencia::TextoErro(c.mensagem, c.descricao, c.conteudo, c.fechamento, v), c.esperado)
            << c.mensagem << " " << c.descricao;
    }
    // After trimming, 30/12/1899 prints as eight zeros; the next day prints as is.
    EXPECT_EQ(TRelInconsistencia::ConteudoImpresso(" 30/12/1899  "), "00000000");
    EXPECT_EQ(TRelInconsistencia::ConteudoImpresso("31/12/1899"), "31/12/1899");
    // Type 2 drops the leading zeros and shows 12 digits. Type 1 and an empty type get the CNPJ
    // mask. An empty name drops " - ", and a blank inscription prints as nothing.
    EXPECT_EQ(TRelInconsistencia::CabecalhoEmpresa("2", "00123456789012", "OBRA"), "EMPRESA: 123456789012 - OBRA");
    EXPECT_EQ(TRelInconsistencia::CabecalhoEmpresa("1", "10000001000190", ""), "EMPRESA: 10.000.001/0001-90");
    EXPECT_EQ(TRelInconsistencia::CabecalhoEmpresa("", "10000001000190", "X"), "EMPRESA: 10.000.001/0001-90 - X");
    EXPECT_EQ(TRelInconsistencia::CabecalhoEmpresa("1", "  ", "X"), "EMPRESA:  - X");
    EXPECT_EQ(TRelInconsistencia::LinhaResponsavel("2", "00123456789012", "OBRA"), "RESPONSÁVEL: 123456789012 - OBRA");
    // The inscription is trimmed: " 77 " gives "77".
    EXPECT_EQ(TRelInconsistencia::LinhaResponsavel("9", " 77 ", "OUTRO"), "RESPONSÁVEL: 77 - OUTRO");
}

TEST_F(RelatorioInconsistenciaTest, FolhaAgrupadaPorEmpregadorComMascaras) {
    Grava({naFolha, 372, "052008", "1", "10000001000190", "COMERCIO MODELO 1", "12000000012", "ANA SILVA"});
    Grava({naFolha, 201, "30/12/1899", "1", "10000001000190", "COMERCIO MODELO 1", "0", "BRUNO COSTA", "10", 0,
           nullptr});
    Grava({naFolha, 11, "ABC", "2", "00123456789012", "OBRA CENTRAL", "", "CARLA DIAS"});
    Grava({naFolha, 488, "359", "", "", "", "", "", "00", 12, nullptr});  // a line of no employer
    Grava({naFolha, 11, "XYZ", "1", "10000001000190", "COMERCIO MODELO 1", "12000000013", "DANIEL"});
    // A finding of another file kind, which must not appear in the payroll report.
    Grava({naCargaSaldo, 11, "OUTRO ARQUIVO", "1", "10000001000190", "COMERCIO MODELO 1", "", "EVA"});

    TResultadoRelatorio r = TRelInconsistencia::Imprime(db(), naFolha);
    ASSERT_TRUE(r.documento);
    const TDocumento& d = *r.documento;
    ASSERT_EQ(d.Paginas(), 1);
    const TPagina p = d.Pagina(0);
    // The PIS 12000000012 is masked as 120.00000.01-2, the admission 2010-01-04 prints as
    // 04/01/2010, and the 1899 content prints as 00000000.
    for (const char* t : {"RELATÓRIO DE INCONSISTÊNCIAS DE VALIDAÇÃO DE CARGA", "FOLHA DE PAGAMENTO",
                          "RESPONSÁVEL: 11.222.333/0001-81 - ESCRITORIO MODELO", "REGISTRO", "LINHA DO ERRO",
                          "CÓDIGO - DESCRIÇÃO DO ERRO", "EMPRESA: 10.000.001/0001-90 - COMERCIO MODELO 1",
                          "EMPRESA: 123456789012 - OBRA CENTRAL", "120.00000.01-2", "04/01/2010", "00000000"})
        EXPECT_TRUE(p.Contem(t)) << t;
    EXPECT_TRUE(p.Contem("ZEVO ELETRÔNICA ", true));
    // The load report has no version line, unlike the closing report.
    EXPECT_FALSE(p.Contem("Versão do Aplicativo", true));
    EXPECT_TRUE(p.Contem("05/2008 e a data 15/05/2024", true));
    EXPECT_TRUE(p.Contem("10/05/2024 à 09/06/2024", true));
    EXPECT_FALSE(p.Contem("OUTRO ARQUIVO"));  // another file kind
    EXPECT_FALSE(p.Contem("30/12/1899"));

    // Findings in recording order; a heading before each run of one employer, none for the
    // finding without an employer; a PIS of 0 prints nothing.
    const std::vector<std::string> t = p.Textos();
    std::vector<std::string> ordem;
    for (const auto& s : t)
        if (s.rfind("EMPRESA:", 0) == 0 || s == "ANA SILVA" || s == "BRUNO COSTA" || s == "CARLA DIAS" ||
            s == "DANIEL" || s == "359")
            ordem.push_back(s);
    // Headings follow runs of consecutive rows, not sorted employers. DANIEL gets a second heading
    // for the same employer because other rows came between.
    EXPECT_EQ(ordem, (std::vector<std::string>{"EMPRESA: 10.000.001/0001-90 - COMERCIO MODELO 1", "ANA SILVA",
                                               "BRUNO COSTA", "EMPRESA: 123456789012 - OBRA CENTRAL", "CARLA DIAS",
                                               "359", "EMPRESA: 10.000.001/0001-90 - COMERCIO MODELO 1", "DANIEL"}));
    const auto bruno = std::find(t.begin(), t.end(), "BRUNO COSTA");
    ASSERT_NE(bruno, t.end());
    // Texts sit in the order line, ..., name, PIS, admission, so an empty text at each of these
    // offsets shows the value was left blank.
    EXPECT_EQ(*(bruno + 1), "");      // PIS/PASEP of "0"
    EXPECT_EQ(*(bruno + 2), "");      // no admission date
    EXPECT_EQ(*(bruno - 2), "");      // line 0 prints nothing
}

TEST_F(RelatorioInconsistenciaTest, CadaTipoDeArquivoComSuaLinhaEVazioSemAchados) {
    Grava({naCargaSaldo, 11, "X", "1", "10000001000190", "A", "", "T"});
    Grava({naGuiaProcessada, 11, "Y", "1", "10000001000190", "A", "", "T"});
    struct Caso {
        int tipo;
        const char* linha;
    };
    for (const Caso& c : std::vector<Caso>{{naCargaSaldo, "ARQUIVO SALDO RESCISÓRIO"},
                                          {naGuiaProcessada, "ARQUIVO GUIAS PROCESSADAS"}}) {
        const TResultadoRelatorio r = TRelInconsistencia::Imprime(db(), c.tipo);
        ASSERT_TRUE(r.documento) << c.tipo;
        EXPECT_TRUE(r.documento->Pagina(0).Contem(c.linha)) << c.tipo;
    }
    // No payroll rows remain in this test. The empty result is code RE0086 and is not flagged as
    // an error.
    const TResultadoRelatorio vazio = TRelInconsistencia::Imprime(db(), naFolha);
    EXPECT_FALSE(vazio.documento);
    EXPECT_EQ(vazio.codigo, "RE0086");
    EXPECT_FALSE(vazio.erro);
    // The closing's findings are served by TRelInconsistenciaFechamento, and this constructor
    // rejects that file kind.
    EXPECT_THROW(TRelInconsistencia(db(), naRescisao), std::invalid_argument);
}

// A wrapped text's band is as tall as the lines the renderer's face needs; without that face
// the estimate is never shorter, so that no band cuts its text.
TEST(LinhasDoTexto, EstimativaNuncaMenorQueAMedida) {
    // The application supplies the font that LinhasEstimadas measures with.
    static auto app = AplicacaoParaDesenho();
    const std::string longa = "507 - O campo & não pode ser informado nesta situação: a tela o mantém fechado (na "
                              "alteração, o PIS, a categoria, a admissão e a opção; a opção igual à admissão desde "
                              "05/10/1988 nas categorias 1, 3, 4 e 7; o saldo informado pela KORVA).";
    const std::string nome = "MARIA APARECIDA WANDERLEY DE MOURA MELLO WERNECK MAGALHAES MONTEIRO";
    for (const std::string& texto : {longa, nome, std::string("11 - Campo não numérico."), std::string("WWWWWWWW")}) {
        for (double largura : {20.0, 54.0, 94.0}) {
            // For every text and every width, LinhasPorLarguras must give at least this many
            // lines, and this count must be at least 1, even for eight wide letters at width 20.
            const int medida = LinhasEstimadas(texto, largura, 7);
            EXPECT_GE(LinhasPorLarguras(texto, largura, 7), medida) << texto << " " << largura;
            EXPECT_GE(medida, 1);
        }
    }
    // At width 94 and size 7, a short message fits one line, while the long one needs more than
    // two.
    EXPECT_EQ(LinhasEstimadas("11 - Campo não numérico.", 94, 7), 1);
    EXPECT_GT(LinhasEstimadas(longa, 94, 7), 2);
}

TEST_F(RelatorioInconsistenciaTest, MuitosAchadosEmVariasPaginasComOsTitulosEmCada) {
    static auto app = AplicacaoParaDesenho();  // the bands measured in the renderer's face
    for (int i = 0; i < 150; ++i) {
        // Some with a long message and a long name, which take more than one line.
        const std::string nome = "TRABALHADOR " + std::to_string(i) + (i % 7 ? "" : " DE OLIVEIRA E ALBUQUERQUE NETO");
        Achado a{naFolha, i % 5 ? 11 : 507, "X", "1", i < 100 ? "10000001000190" : "20000002000180", "EMPREGADOR",
                 "", ""};
        // The pointer into nome is only used by Grava, within this iteration.
        a.trabalhador = nome.c_str();
        Grava(a);
    }
    const TResultadoRelatorio r = TRelInconsistencia::Imprime(db(), naFolha);
    ASSERT_TRUE(r.documento);
    const int paginas = r.documento->Paginas();
    ASSERT_GT(paginas, 2);
    int linhas = 0;
    for (int i = 0; i < paginas; ++i) {
        const TPagina p = r.documento->Pagina(i);
        EXPECT_TRUE(p.Contem("CÓDIGO - DESCRIÇÃO DO ERRO")) << i;
        EXPECT_TRUE(p.Contem("RESPONSÁVEL: 11.222.333/0001-81 - ESCRITORIO MODELO")) << i;
        char pag[32];
        // Page numbers are padded to three digits, as in "PAG: 001/003".
        std::snprintf(pag, sizeof pag, "PAG: %03d/%03d", i + 1, paginas);
        EXPECT_TRUE(p.Contem(pag)) << pag;
        for (const auto& t : p.Textos()) linhas += t.rfind("TRABALHADOR ", 0) == 0;
    }
    // A total of exactly 150 shows that no finding was lost or repeated across page breaks.
    EXPECT_EQ(linhas, 150);  // each finding once, none lost at a page break
    // The PDF is exported only when this environment variable names a folder; otherwise nothing is
    // written.
    if (const char* pasta = std::getenv("QUIL_CAPTURAS")) {
        std::string erro;
        EXPECT_TRUE(ExportaPdf(*r.documento, std::string(pasta) + "/inconsistencias.pdf", erro)) << erro;
    }
}

TEST_F(RelatorioInconsistenciaTest, FechamentoCarregaUmaVezComOResponsavelCadastrado) {
    Grava({naRescisao, 201, "", "1", "10000001000190", "COMERCIO MODELO 1", "12000000012", "ANA SILVA", "0", 0});
    Grava({naRescisao, 372, "052008", "1", "10000001000190", "COMERCIO MODELO 1", "12000000012", "ANA SILVA", "0",
           0});
    Grava({naFolha, 11, "DA FOLHA", "1", "10000001000190", "COMERCIO MODELO 1", "", "X"});

    auto relatorio = std::make_unique<TRelInconsistenciaFechamento>(db());
    ASSERT_TRUE(relatorio->TemInconsistencias());
    // The rows asked about are the rows printed, whatever the table holds meanwhile.
    db().ExecSQL("DELETE FROM QMDTBG18_INCONSISTENCIA_ARQUIVO WHERE NU_ARQUIVO = 3");
    // Imprime takes ownership of the report built before the delete, so it prints what that report
    // already held.
    const TResultadoRelatorio r = TRelInconsistenciaFechamento::Imprime(std::move(relatorio));
    ASSERT_TRUE(r.documento);
    const TPagina p = r.documento->Pagina(0);
    EXPECT_TRUE(p.Contem("RELATÓRIO DE INCONSISTÊNCIAS DE VALIDAÇÃO DE FECHAMENTO"));
    // The registered responsible party (a CEI), not the one the rows carry.
    EXPECT_TRUE(p.Contem("RESPONSÁVEL: 123456789012 - OBRAS DO CONTADOR"));
    EXPECT_TRUE(p.Contem("Versão do Aplicativo: ", true));
    // The closing report has no register or line columns, no payroll title and no payroll
    // findings.
    for (const char* ausente : {"REGISTRO", "LINHA DO ERRO", "FOLHA DE PAGAMENTO", "DA FOLHA"})
        EXPECT_FALSE(p.Contem(ausente)) << ausente;
    EXPECT_TRUE(p.Contem("(entre 10/05/2024 e 09/06/2024)", true));
    // Message 372 keeps its placeholders in the closing report, while 201 takes the long window.
    EXPECT_TRUE(p.Contem("competência & e a data &", true));

    // This overload builds its own report from the table. With no closing rows left, it returns
    // RE0086.
    const TResultadoRelatorio vazio = TRelInconsistenciaFechamento::Imprime(db());
    EXPECT_FALSE(vazio.documento);
    EXPECT_EQ(vazio.codigo, "RE0086");
}

}  // namespace
