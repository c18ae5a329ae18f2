// The worker's accounts reported by the fund operator: stored, read back, summed, deleted,
// and the rules a reported account must pass.
#include <gtest/gtest.h>

#include "registry/TContaEmpregado.h"
#include "registry/TRescisao.h"
#include "registry/TTabelasReferencia.h"
#include "registry/TTrabalhador.h"
#include "support/BancoTeste.h"

using namespace quil;

namespace {

// Employer registration and worker PIS shared by every row these tests write; they are cast to
// long long wherever they are bound as query parameters.
constexpr int64_t kCnpj = 11222333000181;
constexpr int64_t kPis = 12056456780;
// Two admission dates give the same worker two links at the same employer, so per-link and
// per-employer operations can be told apart.
const TDateTime kAdmissaoA = EncodeDate(2010, 3, 1);
const TDateTime kAdmissaoB = EncodeDate(2015, 7, 1);

class ContaEmpregadoTest : public ::testing::Test {
protected:
    // Runs once for the suite: the database, reference tables, worker, both links and one
    // termination row per link are created here and kept for every test; only the accounts are
    // cleared between tests.
    static void SetUpTestSuite() {
        banco_ = new teste::BancoTemporario();
        auto& bd = banco_->db();
        tabelas_.Carrega(bd);
        bd.ExecSQL("INSERT INTO QMDTBG03_EMPREGADO (NU_PIS, NO_EMPREGADO) VALUES (?, 'MARIA D''ÁVILA')",
                   {static_cast<long long>(kPis)});
        // Link A still open (state 0), link B closed (state 2), both of the same employer.
        for (auto [admissao, estado] : {std::pair{kAdmissaoA, 0}, {kAdmissaoB, 2}}) {
            // chave is the five-column link key; p copies it and appends the movement state, so
            // one key serves both the six-parameter link insert and the five-parameter termination
            // insert.
            const Parametros chave{1, static_cast<long long>(kCnpj), static_cast<long long>(kPis), 1,
                                   Parametro::Data(admissao)};
            Parametros p = chave;
            p.emplace_back(estado);
            bd.ExecSQL("INSERT INTO QMDTBG04_VINCULO_EMPREGATICIO (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NU_PIS, "
                       "NU_CATEGORIA, DT_ADMISSAO_VINCULO, IC_ESTADO_MOVIMENTO) VALUES (?, ?, ?, ?, ?, ?)",
                       p);
            // Each termination row starts with origin 'E' and a JAM balance of 12.34, values the
            // first test checks after the accounts are recalculated.
            bd.ExecSQL("INSERT INTO QMDTBG06_INFORMACAO_RESCISAO (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NU_PIS, "
                       "NU_CATEGORIA, DT_ADMISSAO_VINCULO, IC_ORIGEM_SALDO_RESCISORIO, VR_JAM_SALDO_RESCISORIO) "
                       "VALUES (?, ?, ?, ?, ?, 'E', 12.34)",
                       chave);
        }
    }
    static void TearDownTestSuite() { delete banco_; }
    // Empties the account table before each test, so counts and sums below see only the accounts
    // that test inserts.
    void SetUp() override { db().ExecSQL("DELETE FROM QMDTBG10_CONTA_EMPREGADO_FGTS"); }
    // Static so the nested Conta constructor and the static helpers can reach the suite's
    // database.
    static TIbxUtils& db() { return banco_->db(); }

    // An account of the test worker's link admitted on admissao.
    struct Conta : TContaEmpregado {
        // Fills every key field from the suite constants, so only admission date, account number,
        // situations and balance vary; situation 3 gets a zero latest competence and any other
        // situation 5/2008, the pairing the passing rule cases rely on.
        Conta(TDateTime admissao, int64_t numero, int situacao, int situacaoPis, double saldo)
            : TContaEmpregado(db()) {
            // Points at the suite's static reference tables, which SetUpTestSuite must have loaded
            // before any Conta is built.
            DefineTabelas(&ContaEmpregadoTest::tabelas_);
            TipoInscricao = 1;
            Inscricao = kCnpj;
            Pis = kPis;
            Categoria = 1;
            DataAdmissao = admissao;
            ContaEmpregado = numero;
            SituacaoConta = situacao;
            SituacaoPis = situacaoPis;
            Saldo = saldo;
            AnoMaiorCompetencia = situacao == 3 ? 0 : 2008;
            MesMaiorCompetencia = situacao == 3 ? 0 : 5;
            DataCreditoJuros = EncodeDate(2024, 4, 10);
            DataGravacaoArquivo = EncodeDate(2024, 5, 2);
        }
    };
    // Inserts one account and asserts success; an ASSERT failure here returns only from this
    // helper, and the calling test goes on. recalcula is forwarded to IncluiConta, and the first
    // test shows that with true the link's termination row is rewritten.
    static void Inclui(TDateTime admissao, int64_t numero, int situacao, int situacaoPis, double saldo,
                       bool recalcula = false) {
        ASSERT_TRUE(Conta(admissao, numero, situacao, situacaoPis, saldo).IncluiConta(recalcula));
    }

    // Owned by the suite: created in SetUpTestSuite and deleted in TearDownTestSuite.
    static inline teste::BancoTemporario* banco_ = nullptr;
    static inline TTabelasReferencia tabelas_;
};

TEST_F(ContaEmpregadoTest, GravaLeSomaERecalculaSaldoDoVinculo) {
    // Two balance accounts on link A with PIS situations 1 and 2, then a situation-3 account with
    // no balance; only the last insert recalculates, after all three exist.
    Inclui(kAdmissaoA, 1001, 0, 1, 1500.25);
    Inclui(kAdmissaoA, 1002, 0, 2, 100.10);
    Inclui(kAdmissaoA, 0, 3, 0, 0, true);

    auto c = Conta(kAdmissaoA, 0, 0, 0, 0);
    // 1500.25 + 100.10 = 1600.35: both balance accounts of link A count, and the zero-balance
    // situation-3 one adds nothing.
    EXPECT_DOUBLE_EQ(c.SomaSaldo(), 1600.35);
    EXPECT_TRUE(c.TemSaldo());
    EXPECT_TRUE(c.TemSaldoPisSituacao2());
    // Link B has no accounts in this test, so it has no balance.
    EXPECT_FALSE(Conta(kAdmissaoB, 0, 0, 0, 0).TemSaldo());

    // The link's termination balance: accounts with PIS situation 1, origin "C".
    auto r = db().Query("SELECT IC_ORIGEM_SALDO_RESCISORIO, VR_SALDO_RESCISORIO, VR_JAM_SALDO_RESCISORIO "
                        "FROM QMDTBG06_INFORMACAO_RESCISAO WHERE DT_ADMISSAO_VINCULO = ?",
                        {Parametro::Data(kAdmissaoA)});
    // Origin moves from 'E' to 'C', the termination balance is 1500.25 from the PIS-situation-1
    // account alone (the 100.10 one is left out), and the JAM balance keeps its inserted 12.34.
    EXPECT_EQ(r->Field(0).AsString(), "C");
    EXPECT_DOUBLE_EQ(r->Field(1).AsFloat(), 1500.25);
    EXPECT_DOUBLE_EQ(r->Field(2).AsFloat(), 12.34);

    ASSERT_TRUE(c.CarregaContasVinculo());
    EXPECT_EQ(c.QuantidadeRegistros(), 2);  // situation 3 left out
    // An explicit situation list replaces the default filter: {3} loads just the zero-balance
    // account.
    ASSERT_TRUE(c.CarregaContasVinculo({3}));
    EXPECT_EQ(c.QuantidadeRegistros(), 1);

    // The argument is an ordering clause; descending by account number leaves 1002 as the current
    // record.
    ASSERT_TRUE(c.CarregaPorEmpresa("CTAEPR.NU_EMPREGADO_KORVA DESC"));
    EXPECT_EQ(c.ContaEmpregado, 1002);
    // Loads the found account's fields, the worker's name and the worker and termination objects;
    // an absent number, 1003, returns false.
    ASSERT_TRUE(c.LocalizaConta(1, 1, 1001, kPis, kAdmissaoA, kCnpj));
    EXPECT_DOUBLE_EQ(c.Saldo, 1500.25);
    EXPECT_EQ(c.AnoMaiorCompetencia, 2008);
    EXPECT_EQ(c.MesMaiorCompetencia, 5);
    // The apostrophe doubled in the setup's SQL literal reads back single.
    EXPECT_EQ(c.NomeEmpregado, "MARIA D'ÁVILA");
    EXPECT_EQ(c.DataCreditoJuros, EncodeDate(2024, 4, 10));
    EXPECT_EQ(c.Trabalhador().Nome, "MARIA D'ÁVILA");
    EXPECT_DOUBLE_EQ(c.Rescisao().SaldoRescisorio, 1500.25);
    EXPECT_FALSE(c.LocalizaConta(1, 1, 1003, kPis, kAdmissaoA, kCnpj));
    // An ordering text carrying a statement separator is refused with ENegocio instead of being
    // run.
    EXPECT_THROW(c.CarregaPorPis("NU_PIS; DELETE FROM QMDTBG10_CONTA_EMPREGADO_FGTS"), ENegocio);

    // Without accounts with a balance the origin goes back to "N" and the balance JAM to 0.
    ASSERT_TRUE(c.ExcluiContas(true, false, false));
    // After all of the employer's accounts are removed, one zero-balance account inserted with
    // recalculation leaves the link with no balance.
    Inclui(kAdmissaoA, 1001, 1, 1, 0, true);
    r = db().Query("SELECT IC_ORIGEM_SALDO_RESCISORIO, VR_SALDO_RESCISORIO, VR_JAM_SALDO_RESCISORIO "
                   "FROM QMDTBG06_INFORMACAO_RESCISAO WHERE DT_ADMISSAO_VINCULO = ?",
                   {Parametro::Data(kAdmissaoA)});
    EXPECT_EQ(r->Field(0).AsString(), "N");
    EXPECT_DOUBLE_EQ(r->Field(2).AsFloat(), 0);
}

TEST_F(ContaEmpregadoTest, ExclusaoDeVinculosAbertosPreservaFechados) {
    Inclui(kAdmissaoA, 1001, 0, 1, 10);
    Inclui(kAdmissaoA, 1002, 0, 1, 20);
    Inclui(kAdmissaoB, 2001, 0, 1, 30);

    // Link A holds 1001 and 1002 and link B holds 2001; c is keyed on link A and account 1002.
    auto c = Conta(kAdmissaoA, 1002, 0, 0, 0);
    ASSERT_TRUE(c.ExcluiContas(false, true, false));  // one account of the link
    EXPECT_EQ(teste::ContaLinhas(db(), "QMDTBG10_CONTA_EMPREGADO_FGTS"), 2);
    ASSERT_TRUE(c.ExcluiContas(true, false, true));  // the employer, open links only
    auto r = db().Query("SELECT NU_EMPREGADO_KORVA FROM QMDTBG10_CONTA_EMPREGADO_FGTS");
    ASSERT_EQ(r->RecordCount(), 1);
    // Only link B's account survives, because link B is closed (state 2) and the delete touched
    // open links only.
    EXPECT_EQ(r->Field(0).AsInt64(), 2001);
}

// More account numbers than one IN list may carry.
TEST_F(ContaEmpregadoTest, ContasPorEstadoEmListaLonga) {
    Inclui(kAdmissaoA, 5001, 0, 1, 10);
    Inclui(kAdmissaoA, 5002, 0, 1, 20);
    Inclui(kAdmissaoB, 5003, 0, 1, 30);
    Inclui(kAdmissaoA, 5004, 3, 0, 0);
    std::vector<int64_t> contas;
    // 3000 numbers matching no account plus the four real ones, 3004 in all.
    for (int64_t n = 1; n <= 3000; ++n) contas.push_back(n);
    contas.insert(contas.end(), {5001, 5002, 5003, 5004});

    auto c = Conta(kAdmissaoA, 0, 0, 0, 0);
    // Open link A's accounts 5001 and 5002: 5003 belongs to closed link B and 5004 is in situation
    // 3, so neither is loaded.
    ASSERT_TRUE(c.CarregaPorEstado({0, 1}, true, contas));
    EXPECT_EQ(c.QuantidadeRegistros(), 2);
    // State 2 selects only the closed link, whose single account is 5003.
    ASSERT_TRUE(c.CarregaPorEstado({2}, true, contas));
    EXPECT_EQ(c.QuantidadeRegistros(), 1);
    EXPECT_EQ(c.ContaEmpregado, 5003);
    // Without a number list, all three accounts not in situation 3 load, across both links.
    ASSERT_TRUE(c.CarregaPorEstado({0, 1, 2}, false));
    EXPECT_EQ(c.QuantidadeRegistros(), 3);
}

// Runs the six account rules in a fixed order on each case and records the message code of the
// first one that fails.
TEST_F(ContaEmpregadoTest, RegrasDaContaInformada) {
    struct Caso {
        int situacao, situacaoPis;
        int64_t numero;
        double saldo;
        int mes, ano;
        int situacaoEmpresa;
        TDateTime credito;
        const char* codigo;  // first failing rule, "" when all pass
    };
    const TDateTime credito = EncodeDate(2024, 4, 10);
    // A case can break several rules, but only the first failure counts: month 13 with year 1966
    // gives 0102, the same as year 1966 alone, not the 0034 of month 13 alone.
    const Caso casos[] = {
        {3, 0, 0, 0, 0, 0, 0, credito, ""},
        {0, 1, 10, 0, 5, 2008, 0, credito, ""},
        {4, 1, 10, 0, 5, 2008, 0, credito, "0216"},
        {3, 0, 10, 0, 0, 0, 0, credito, "0282"},
        {1, 1, 10, 5.5, 5, 2008, 0, credito, "0379"},
        {0, 3, 10, 0, 5, 2008, 0, credito, "0285"},
        {3, 1, 0, 0, 0, 0, 0, credito, "0345"},
        {3, 0, 0, 0, 5, 0, 0, credito, "0286"},
        {0, 1, 10, 0, 13, 2008, 0, credito, "0034"},
        {0, 1, 10, 0, 5, 1966, 0, credito, "0102"},
        {0, 1, 10, 0, 13, 1966, 0, credito, "0102"},
        {0, 1, 10, 0, 5, 2008, 2, credito, "0346"},
        {0, 1, 10, 0, 5, 2008, 0, EncodeDate(1966, 12, 31), "0369"},
    };
    for (const auto& k : casos) {
        // The constructor's competence, chosen from the situation, is overwritten next by the
        // case's own month and year.
        auto c = Conta(kAdmissaoA, k.numero, k.situacao, k.situacaoPis, k.saldo);
        c.MesMaiorCompetencia = k.mes;
        c.AnoMaiorCompetencia = k.ano;
        c.SituacaoContaEmpresa = k.situacaoEmpresa;
        c.DataCreditoJuros = k.credito;
        std::string codigo;
        // Member-function pointers in the order the codes are expected; the loop breaks on the
        // first false, so a later rule never overwrites an earlier code.
        for (auto regra : {&TContaEmpregado::ValidaSituacaoConta, &TContaEmpregado::ValidaContaSituacao3,
                           &TContaEmpregado::ValidaSaldo, &TContaEmpregado::ValidaSituacaoPis,
                           &TContaEmpregado::ValidaCompetencia, &TContaEmpregado::ValidaCreditoJuros})
            if (!(c.*regra)()) {
                codigo = c.CodigoMensagem();
                break;
            }
        EXPECT_EQ(codigo, k.codigo) << "situação " << k.situacao << " PIS " << k.situacaoPis << " competência "
                                    << k.mes << "/" << k.ano;
    }
}

}  // namespace
