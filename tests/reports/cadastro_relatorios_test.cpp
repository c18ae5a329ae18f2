// The registry reports as documents: employers with the responsible party, the links of the
// selected employers a page per employer in the chosen order, the confirmed registration
// changes, empty results, and database failures that reach the caller.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/TIbxUtils.h"
#include "reports/CatalogoRelatorios.h"
#include "reports/TRelAlteracaoCadastral.h"
#include "reports/TRelEmpresas.h"
#include "reports/TRelInconsistencia.h"
#include "reports/TRelTrabalhadores.h"
#include "support/BancoTeste.h"

using namespace quil;

namespace {

constexpr long long kAlfa = 10000001000190;  // CNPJ
constexpr long long kObra = 123456789012;    // CEI
constexpr long long kZeta = 30000003000170;  // CNPJ, no link

class RelatoriosCadastroTest : public ::testing::Test {
protected:
    // Seeds the one database that every test in this suite shares, so no test may change its rows.
    // The ESCRITORIO MODELO row has role R and carries only contact fields. DIRCEU SEM VINCULO
    // gets no link, so he is the only worker for the "SEM VÍNCULO EMPREGATÍCIO" page.
    static void SetUpTestSuite() {
        banco_ = new teste::BancoTemporario();
        auto& d = db();
        d.ExecSQL("INSERT INTO QMDTBG02_EMPRESA (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NO_RAZAO_SOCIAL, NO_CONTATO, "
                  "NU_DDD, NU_TELEFONE, CO_ENDERECO_VIRTUAL_CONTATO, IC_ESTADO_EMPRESA) "
                  "VALUES (1, 11222333000181, 'ESCRITORIO MODELO', 'JOAO', 21, 22334455, 'JOAO@MODELO.COM', 'R')");
        // ZETA's postal code 0 goes through InteiroOuNulo, and the employers report shows an empty
        // postal-code cell for it.
        Empresa(1, kAlfa, "ALFA COMERCIO", "RUA A 10", 20040002, "E");
        Empresa(2, kObra, "OBRA CENTRAL", "AV B 200", 1001000, "E");
        Empresa(1, kZeta, "ZETA SERVICOS", "RUA Z", 0, "A");
        // These PIS values are printed masked, for example 12000000030 as "120.00000.03-0". The
        // card "1234" with series "12" is printed as "0001234/00012", with the number padded to
        // seven digits and the series to five.
        Trabalhador(12000000030, "CARLOS LIMA", "1234", "12");
        Trabalhador(12000000012, "BEATRIZ ROCHA", "7654321", "00001");
        Trabalhador(12000000021, "ANA SILVA", "", "");
        Trabalhador(12000000049, "DIRCEU SEM VINCULO", "", "");
        // ALFA: Carlos (cat 1, 2010, terminated, service taker) and Beatriz (cat 1, 2015);
        // OBRA: Ana (cat 5, 2012) and Carlos again (cat 1, 2020).
        Vinculo(1, kAlfa, 12000000030, 1, "2010-01-04", "I1", "2024-04-30", 1, 99888777000166, 2);
        // The nullptr movement, exit date and service taker, plus tomador 0, give the empty cells
        // that the links-columns test expects for BEATRIZ ROCHA.
        Vinculo(1, kAlfa, 12000000012, 1, "2015-03-01", nullptr, nullptr, 0, 0, 0);
        Vinculo(2, kObra, 12000000021, 5, "2012-06-10", nullptr, nullptr, 0, 0, 0);
        Vinculo(2, kObra, 12000000030, 1, "2020-02-03", nullptr, nullptr, 0, 0, 0);
        // Registration changes: two confirmed (one per employer), one pending.
        Alteracao(1, kAlfa, 12000000030, 1, "2010-01-04", "CARLOS LIMMA", "S", 555, 70001);
        // Empresa Korva code 0 is passed through InteiroOuNulo. The pending row for BEATRIZ below
        // is marked "N" and must stay out of the changes report.
        Alteracao(2, kObra, 12000000021, 5, "2012-06-10", "ANNA SILVA", "S", 0, 70002);
        Alteracao(1, kAlfa, 12000000012, 1, "2015-03-01", "BEATRIS ROCHA", "N", 555, 70003);
    }
    // Frees the database that SetUpTestSuite allocated; nothing else owns banco_.
    static void TearDownTestSuite() { delete banco_; }
    // Every helper and test reaches the shared database through this accessor. After Desconecta,
    // the disconnect test calls it once more to attach again.
    static TIbxUtils& db() { return banco_->db(); }

    // All employers get the same neighbourhood, city, state, phone, IBGE, INSS and SIMPLES values,
    // so report cells can be checked at fixed positions. Only the name, address, postal code and
    // role vary.
    static void Empresa(int tipo, long long numero, const char* nome, const char* rua, long long cep, const char* papel) {
        db().ExecSQL("INSERT INTO QMDTBG02_EMPRESA (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NO_RAZAO_SOCIAL, DE_LOGRADOURO, "
                     "NO_BAIRRO, NO_LOCALIDADE, SG_UF, NU_CEP, NU_DDD, NU_TELEFONE, NU_IBGE, NU_INSS, NU_SIMPLES, "
                     "IC_ESTADO_EMPRESA) VALUES (?, ?, ?, ?, 'CENTRO', 'RIO DE JANEIRO', 'RJ', ?, 21, 26201234, "
                     "4711301, 515, 1, ?)",
                     {tipo, numero, nome, rua, Parametro::InteiroOuNulo(cep), papel});
    }
    // Every worker is born on 1980-05-10, which the links report prints as "10/05/1980". An empty
    // card or series becomes null through TextoOuNulo.
    static void Trabalhador(long long pis, const char* nome, const char* ctps, const char* serie) {
        db().ExecSQL("INSERT INTO QMDTBG03_EMPREGADO (NU_PIS, NO_EMPREGADO, NU_CTPS, NU_SERIE_CTPS, DT_NASCIMENTO) "
                     "VALUES (?, ?, ?, ?, '1980-05-10')",
                     {pis, nome, Parametro::TextoOuNulo(ctps), Parametro::TextoOuNulo(serie)});
    }
    // DT_OPCAO receives the admission date as well, so a link row shows that date twice. A null
    // movement or exit date is turned into "" before TextoOuNulo. A service-taker type or number
    // of 0 goes through InteiroOuNulo. IC_ESTADO_MOVIMENTO is always 0.
    static void Vinculo(int tipo, long long numero, long long pis, int categoria, const char* admissao,
                        const char* movimento, const char* saida, int tipoTomador, long long tomador, int aviso) {
        db().ExecSQL("INSERT INTO QMDTBG04_VINCULO_EMPREGATICIO (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NU_PIS, "
                     "NU_CATEGORIA, DT_ADMISSAO_VINCULO, DT_OPCAO, CO_MOVIMENTACAO, DT_MOVIMENTACAO_VINCULO, "
                     "NU_TIPO_INSO_TMDR, NU_INSCRICAO_TMDR, IC_AVISO_PREVIO, IC_ESTADO_MOVIMENTO) "
                     "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0)",
                     {tipo, numero, pis, categoria, admissao, admissao, Parametro::TextoOuNulo(movimento ? movimento : ""),
                      Parametro::TextoOuNulo(saida ? saida : ""), Parametro::InteiroOuNulo(tipoTomador),
                      Parametro::InteiroOuNulo(tomador), aviso});
    }
    // The change type is fixed at 406. confirmacao "S" or "N" decides whether the change appears
    // in the changes report. The employer Korva code goes through InteiroOuNulo, but the employee
    // Korva code is bound as given.
    static void Alteracao(int tipo, long long numero, long long pis, int categoria, const char* admissao,
                          const char* anterior, const char* confirmacao, long long empresaKorva,
                          long long empregadoKorva) {
        db().ExecSQL("INSERT INTO QMDTBG05_ALTERACAO_CADASTRAL (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NU_PIS, "
                     "NU_CATEGORIA, DT_ADMISSAO_VINCULO, NU_TIPO_ALTERACAO, NU_EMPREGADO_KORVA_ALT_CDSTL, "
                     "DE_CONTEUDO_ANTERIOR, IC_CONFIRMACAO, NU_EMPRESA_KORVA_ALT_CADASTRAL) "
                     "VALUES (?, ?, ?, ?, ?, 406, ?, ?, ?, ?)",
                     {tipo, numero, pis, categoria, admissao, empregadoKorva, anterior, confirmacao,
                      Parametro::InteiroOuNulo(empresaKorva)});
    }

    // The texts of each page that are one of the given ones, in order.
    static std::vector<std::vector<std::string>> Paginas(const TDocumento& d, const std::vector<std::string>& quais) {
        // One vector is kept for each page, even an empty one, so comparing results checks the
        // page count too. Texts stay in the page's own order, and the order of quais does not
        // matter.
        std::vector<std::vector<std::string>> r;
        for (int i = 0; i < d.Paginas(); ++i) {
            std::vector<std::string> pagina;
            for (const auto& t : d.Pagina(i).Textos())
                if (std::find(quais.begin(), quais.end(), t) != quais.end()) pagina.push_back(t);
            r.push_back(pagina);
        }
        return r;
    }
    // The cells that follow a text on its page (a line's cells are placed left to right).
    static std::vector<std::string> Seguintes(const TPagina& p, const std::string& texto, int n, int antes = 0) {
        // Works on a copy of the page's texts. It returns nothing when the text is missing, or
        // when fewer than antes cells come before it or fewer than n-antes cells (the text
        // included) start at it. For example, Seguintes(p, "CARLOS LIMA", 10, 4) gives the four
        // cells before the name, the name at index 4, and five cells after it.
        const auto t = p.Textos();
        const auto it = std::find(t.begin(), t.end(), texto);
        if (it == t.end() || it - t.begin() < antes || t.end() - it < n - antes) return {};
        return std::vector<std::string>(it - antes, it - antes + n);
    }

    // An inline static, so it needs no definition outside the class. It is created in
    // SetUpTestSuite and deleted in TearDownTestSuite.
    static inline teste::BancoTemporario* banco_ = nullptr;
};

// The header block comes from the role R row: its inscription masked with its name, the contact,
// the phone as "(0021) 22334455" and the e-mail. The employer list itself comes from the other
// rows.
TEST_F(RelatoriosCadastroTest, EmpresasComOResponsavelEAsMascaras) {
    const TResultadoRelatorio r = TRelEmpresas::Imprime(db());
    ASSERT_TRUE(r.documento);
    const TPagina p = r.documento->Pagina(0);
    for (const char* t : {"RELATÓRIO PARA CONFERÊNCIA", "RELAÇÃO DAS EMPRESAS CONSTANTES NA BASE",
                          "11.222.333/0001-81 - ESCRITORIO MODELO", "JOAO", "(0021) 22334455", "JOAO@MODELO.COM"})
        EXPECT_TRUE(p.Contem(t)) << t;
    // By name; the responsible party alone (role R) is no employer, one with role A is.
    EXPECT_EQ(Paginas(*r.documento, {"ALFA COMERCIO", "OBRA CENTRAL", "ZETA SERVICOS", "ESCRITORIO MODELO"}),
              (std::vector<std::vector<std::string>>{{"ALFA COMERCIO", "OBRA CENTRAL", "ZETA SERVICOS"}}));
    // The eleven cells start at the name and end with the postal code: 20040002 is printed as
    // "20.040-002". The type 1 inscription is masked like a CNPJ.
    EXPECT_EQ(Seguintes(p, "ALFA COMERCIO", 11),
              (std::vector<std::string>{"ALFA COMERCIO", "RUA A 10", "10.000.001/0001-90", "CENTRO", "RIO DE JANEIRO",
                                        "4711301", "RJ", "515", "1", "(0021) 26201234", "20.040-002"}));
    // The type 2 (CEI) number is printed as stored, without a mask.
    EXPECT_EQ(Seguintes(p, "OBRA CENTRAL", 3)[2], "123456789012");
    // The postal code 1001000 is padded to eight digits, giving "01.001-000".
    EXPECT_EQ(Seguintes(p, "OBRA CENTRAL", 11)[10], "01.001-000");
    EXPECT_EQ(Seguintes(p, "ZETA SERVICOS", 11)[10], "");  // no postal code
}

TEST_F(RelatoriosCadastroTest, TrabalhadoresUmaPaginaPorEmpregadorNaOrdemEscolhida) {
    // These marks are the only texts compared per page: the employer header, the no-link label and
    // the worker names.
    const std::vector<std::string> marcas = {"EMPRESA:",       "10.000.001/0001-90 - ALFA COMERCIO",
                                             "123456789012 - OBRA CENTRAL", "SEM VÍNCULO EMPREGATÍCIO",
                                             "CARLOS LIMA",    "BEATRIZ ROCHA",
                                             "ANA SILVA",      "DIRCEU SEM VINCULO"};
    using P = std::vector<std::vector<std::string>>;
    struct Caso {
        const char* nome;
        TSelecaoTrabalhadores selecao;
        P paginas;
    };
    const auto alfa = std::vector<std::string>{"EMPRESA:", "10.000.001/0001-90 - ALFA COMERCIO"};
    const auto obra = std::vector<std::string>{"EMPRESA:", "123456789012 - OBRA CENTRAL"};
    // Builds an expected page: the employer header followed by the worker names in the expected
    // order.
    auto com = [](std::vector<std::string> cabeca, std::vector<std::string> nomes) {
        cabeca.insert(cabeca.end(), nomes.begin(), nomes.end());
        return cabeca;
    };
    using OE = TOrdemEmpresaRel;
    using OT = TOrdemTrabalhadorRel;
    // The selection fields are, in order: all employers, the chosen inscriptions, the employer
    // order and the worker order. Traces: by PIS, ...012 BEATRIZ comes before ...030 CARLOS, and
    // ...021 ANA before ...030 CARLOS. By admission, 2010 comes before 2015 and 2012 before 2020.
    // By category, CARLOS (1) comes before ANA (5). The no-link page appears only when all
    // employers are selected. Under Inscricao, ALFA (type 1) comes first even though kObra was
    // listed first.
    for (const Caso& c : std::vector<Caso>{
             {"todas por PIS", {true, {}, OE::RazaoSocial, OT::Pis},
              P{com(alfa, {"BEATRIZ ROCHA", "CARLOS LIMA"}), com(obra, {"ANA SILVA", "CARLOS LIMA"}),
                {"EMPRESA:", "SEM VÍNCULO EMPREGATÍCIO", "DIRCEU SEM VINCULO"}}},
             {"uma empresa por nome", {false, {kObra}, OE::RazaoSocial, OT::Nome},
              P{com(obra, {"ANA SILVA", "CARLOS LIMA"})}},
             {"duas por admissão, empresas pela inscrição", {false, {kObra, kAlfa}, OE::Inscricao, OT::Admissao},
              P{com(alfa, {"CARLOS LIMA", "BEATRIZ ROCHA"}), com(obra, {"ANA SILVA", "CARLOS LIMA"})}},
             {"por categoria", {false, {kObra}, OE::Inscricao, OT::Categoria}, P{com(obra, {"CARLOS LIMA", "ANA SILVA"})}},
         }) {
        SCOPED_TRACE(c.nome);
        const TResultadoRelatorio r = TRelTrabalhadores::Imprime(db(), c.selecao);
        ASSERT_TRUE(r.documento);
        EXPECT_EQ(Paginas(*r.documento, marcas), c.paginas);
    }
    // A selection that names no employer with links, or no employer at all.
    for (const TSelecaoTrabalhadores& s :
         {TSelecaoTrabalhadores{false, {kZeta}}, TSelecaoTrabalhadores{false, {}}, TSelecaoTrabalhadores{false, {1}}}) {
        // kZeta has no links, an empty list names no employer, and 1 matches no inscription. Each
        // of these gives no document and code RE0086.
        const TResultadoRelatorio r = TRelTrabalhadores::Imprime(db(), s);
        EXPECT_FALSE(r.documento);
        EXPECT_EQ(r.codigo, "RE0086");
    }
}

TEST_F(RelatoriosCadastroTest, TrabalhadoresComAsColunasDoVinculo) {
    // Only three selection fields are given, so the worker order keeps its default.
    const TResultadoRelatorio r = TRelTrabalhadores::Imprime(db(), {false, {kAlfa, kObra}, TOrdemEmpresaRel::Inscricao});
    ASSERT_TRUE(r.documento);
    ASSERT_EQ(r.documento->Paginas(), 2);
    const TPagina alfa = r.documento->Pagina(0);
    // "PAG: 001/002" shows that the page total is known on the first page.
    for (const char* t : {"RELATÓRIO PARA CONFERÊNCIA ", "RELAÇÃO DOS TRABALHADORES CONSTANTES NA BASE", "CART  TRAB",
                          "AVISO PRÉVIO", "PAG: 001/002"})
        EXPECT_TRUE(alfa.Contem(t)) << t;
    // The trace from four cells before the name is: admission date, two-digit category, masked
    // PIS, padded card/series, name, option date (equal to admission), exit date joined with
    // movement code "I1", birth date, masked service-taker CNPJ, and notice value 2.
    EXPECT_EQ(Seguintes(alfa, "CARLOS LIMA", 10, 4),
              (std::vector<std::string>{"04/01/2010", "01", "120.00000.03-0", "0001234/00012", "CARLOS LIMA",
                                        "04/01/2010", "30/04/2024 - I1", "10/05/1980", "99.888.777/0001-66", "2"}));
    EXPECT_EQ(Seguintes(alfa, "BEATRIZ ROCHA", 10, 4)[3], "7654321/00001");
    EXPECT_EQ(Seguintes(alfa, "BEATRIZ ROCHA", 10, 4)[6], "");  // not terminated
    EXPECT_EQ(Seguintes(alfa, "BEATRIZ ROCHA", 10, 4)[8], "");  // no service taker
    // Category 5 carries no work card.
    const TPagina obra = r.documento->Pagina(1);
    // Category 5 is printed with two digits, as "05".
    EXPECT_EQ(Seguintes(obra, "ANA SILVA", 10, 4)[1], "05");
    EXPECT_EQ(Seguintes(obra, "ANA SILVA", 10, 4)[3], "");
}

TEST_F(RelatoriosCadastroTest, OrdemSoDeColunasFixas) {
    // Employers are ordered by inscription type first and then by number, which is why type 1 ALFA
    // precedes type 2 OBRA.
    EXPECT_EQ(TRelTrabalhadores::OrdemEmpresas(TOrdemEmpresaRel::Inscricao), "EMP.NU_TIPO_INSO_EMPRA, EMP.NU_INSCRICAO");
    // Ordering by name keeps PIS, category and admission as tie-breakers, so the row order is
    // always fully decided.
    EXPECT_EQ(TRelTrabalhadores::OrdemTrabalhadores(TOrdemTrabalhadorRel::Nome),
              "TRAB.NO_EMPREGADO, TRAB.NU_PIS, VINC.NU_CATEGORIA, VINC.DT_ADMISSAO_VINCULO");
    TOrdemTrabalhadorRel o{};
    for (const char* nome : {"pis", "nome", "admissao", "categoria"}) EXPECT_TRUE(TRelTrabalhadores::OrdemDoNome(nome, o));
    // Only the four lowercase names are accepted. Empty text, another case, SQL text and unknown
    // names are all refused.
    for (const char* nome : {"", "PIS", "NU_PIS; DROP TABLE X", "data"}) EXPECT_FALSE(TRelTrabalhadores::OrdemDoNome(nome, o));
}

// The page total comes from the employers' link counts; an employer's links are read when one
// of its pages is drawn, so a failure then reaches whoever asked for the page.
TEST_F(RelatoriosCadastroTest, TrabalhadoresLidosQuandoAPaginaEDesenhada) {
    // The three pages are ALFA, OBRA and the no-link page, counted before any link is drawn.
    TResultadoRelatorio r = TRelTrabalhadores::Imprime(db(), {true, {}, TOrdemEmpresaRel::RazaoSocial});
    ASSERT_TRUE(r.documento);
    ASSERT_EQ(r.documento->Paginas(), 3);
    // Pages asked out of order each show their own employer's links.
    EXPECT_TRUE(r.documento->Pagina(2).Contem("DIRCEU SEM VINCULO"));
    EXPECT_TRUE(r.documento->Pagina(1).Contem("ANA SILVA"));
    EXPECT_FALSE(r.documento->Pagina(1).Contem("BEATRIZ ROCHA"));

    TResultadoRelatorio outro = TRelTrabalhadores::Imprime(db(), {true, {}, TOrdemEmpresaRel::RazaoSocial});
    ASSERT_TRUE(outro.documento);
    // outro is built and its first page is read before the connection drops, so only later pages
    // need the database.
    banco_->Desconecta();
    EXPECT_TRUE(outro.documento->Pagina(0).Contem("BEATRIZ ROCHA"));  // read while loading
    EXPECT_THROW(outro.documento->Pagina(1), EBancoDados);
    db();  // attached again for the other tests
}

// Only links marked "S" are reported. OBRA comes first here even though its type is 2, unlike the
// Inscricao order of the links report.
TEST_F(RelatoriosCadastroTest, AlteracoesConfirmadasUmaPaginaPorEmpregador) {
    const TResultadoRelatorio r = TRelAlteracaoCadastral::Imprime(db());
    ASSERT_TRUE(r.documento);
    ASSERT_EQ(r.documento->Paginas(), 2);
    const TPagina p1 = r.documento->Pagina(0), p2 = r.documento->Pagina(1);
    EXPECT_TRUE(p1.Contem("RELATÓRIO DE ALTERAÇÕES CADASTRAIS DO TRABALHADOR"));
    EXPECT_TRUE(p1.Contem("123456789012 - OBRA CENTRAL"));  // ordered by registration number
    // The cells are: the previous content, the current name, the masked PIS, the employee Korva
    // code 70002 padded to eleven digits, and the name again.
    EXPECT_EQ(Seguintes(p1, "ANNA SILVA", 5),
              (std::vector<std::string>{"ANNA SILVA", "ANA SILVA", "120.00000.02-1", "00000070002", "ANA SILVA"}));
    EXPECT_TRUE(p2.Contem("10.000.001/0001-90 - ALFA COMERCIO"));
    // The label is followed by ALFA's employer Korva code, 555.
    EXPECT_EQ(Seguintes(p2, "CÓDIGO DA EMPRESA NA KORVA:", 2)[1], "555");
    EXPECT_TRUE(p2.Contem("CARLOS LIMMA"));
    EXPECT_FALSE(p2.Contem("BEATRIS ROCHA"));  // still pending
}

TEST(RelatoriosVazios, SemDadosESemTabelas) {
    teste::BancoTemporario vazio;  // the delivered database: no employer, no finding
    struct Caso {
        const char* nome;
        std::function<TResultadoRelatorio(TIbxUtils&)> monta;
    };
    // The five builders share one check. The links report gets a default selection, and the
    // findings report gets argument 1.
    const std::vector<Caso> casos = {
        {"empresas", [](TIbxUtils& d) { return TRelEmpresas::Imprime(d); }},
        {"trabalhadores", [](TIbxUtils& d) { return TRelTrabalhadores::Imprime(d, {}); }},
        {"alteracoes", [](TIbxUtils& d) { return TRelAlteracaoCadastral::Imprime(d); }},
        {"inconsistencias", [](TIbxUtils& d) { return TRelInconsistencia::Imprime(d, 1); }},
        {"fechamento", [](TIbxUtils& d) { return TRelInconsistenciaFechamento::Imprime(d); }},
    };
    for (const Caso& c : casos) {
        // With tables but no rows, each builder returns no document and code RE0086 rather than an
        // empty document.
        const TResultadoRelatorio r = c.monta(vazio.db());
        EXPECT_FALSE(r.documento) << c.nome;
        EXPECT_EQ(r.codigo, "RE0086") << c.nome;
    }
    // A database failure is the caller's to show, never an empty report.
    teste::BancoTemporario semTabelas(teste::BancoTemporario::Tipo::Vazio);
    // With no tables at all, the failure is thrown as EBancoDados.
    for (const Caso& c : casos) EXPECT_THROW(c.monta(semTabelas.db()), EBancoDados) << c.nome;
}

// The catalog must find all seven report names. The links report must offer exactly these three
// options, in this order.
TEST(CatalogoRelatorios, RelatoriosDoCadastroEInconsistencias) {
    for (const char* nome : {"inconsistencias-folha", "inconsistencias-saldo", "inconsistencias-guias",
                             "inconsistencias-fechamento", "empresas", "trabalhadores", "alteracoes-cadastrais"})
        EXPECT_NE(ProcuraRelatorio(nome), nullptr) << nome;
    const TDescricaoRelatorio* t = ProcuraRelatorio("trabalhadores");
    ASSERT_NE(t, nullptr);
    std::vector<std::string> opcoes;
    for (const auto& o : t->opcoes) opcoes.push_back(o.nome);
    // Option names are compared in catalog order, so reordering or adding an option breaks this
    // check.
    EXPECT_EQ(opcoes, (std::vector<std::string>{"--empresa", "--ordem", "--ordem-empresas"}));
}

}  // namespace
