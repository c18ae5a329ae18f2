// Balance complements: the deposit of a competence through the currency changes, its JAM under
// the edital, the screen's rules, and the link's total after adding, deleting and the
// maintenance that follows an index import.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "calculation/ManutencaoComplementos.h"
#include "calculation/TComplementoSaldo.h"
#include "calculation/TImportaIndices.h"
#include "calculation/TPacoteSintetico.h"
#include "core/Formatacao.h"
#include "core/TAplicacao.h"
#include "support/BancoTeste.h"

using namespace quil;

namespace {

// Takes day, month and year in that order and passes them to EncodeDate as year, month, day, so
// each date below reads as written, e.g. D(1, 5, 2024) is 01/05/2024.
TDateTime D(int dia, int mes, int ano) { return EncodeDate(ano, mes, dia); }

// Employer inscription shared by all five link keys below, each with inscription type 1.
constexpr int64_t kCnpj = 11222333000181;
// Edital the synthetic package is written with. Importa asserts that the application's pro-rata
// edital equals it after each import, and SetUp sets it again before every test.
const TDateTime kEdital = D(1, 5, 2024);

// Links of one employer: admitted and opted 01/03/2010, terminated 15/06/2020.
const ChaveVinculo kAberto{1, kCnpj, 12000000019, 1, D(1, 3, 2010)};      // state 0
// State 2. The maintenance test expects this link's deposit to keep its stored 1,00 while the open
// link's deposits are recomputed.
const ChaveVinculo kFechado{1, kCnpj, 12000000027, 1, D(1, 3, 2010)};     // state 2
// State 1 and never given complements, so its total stays at the 99,00 the maintenance test
// writes.
const ChaveVinculo kSemComplemento{1, kCnpj, 12000000035, 1, D(1, 3, 2010)};
// Open (state 0) but carries a dissídio date, so InclusaoRecusada expects code 0277 for it, as for
// kI3 with movement I3.
const ChaveVinculo kDissidio{1, kCnpj, 12000000043, 1, D(1, 3, 2010)};    // termination with a dissídio
const ChaveVinculo kI3{1, kCnpj, 12000000051, 1, D(1, 3, 2010)};          // movement I3

// One temporary database and one package serve the whole suite. Links are inserted once, so each
// test relies on SetUp to clear complements and totals.
class ComplementoSaldoTest : public ::testing::Test {
protected:
    // A synthetic package of the 05/2024 edital with JAM factors from 1985 on.
    static void SetUpTestSuite() {
        // Suite-wide objects are freed in TearDownTestSuite, the folder before the database.
        banco_ = new teste::BancoTemporario();
        pasta_ = new teste::PastaTemporaria("quil_complemento");
        TOpcoesPacoteSintetico op;
        op.edital = kEdital;
        op.anoInicialDiasUteis = op.anoFinalDiasUteis = 2024;
        op.anoInicialCompetencias = 1985;
        op.mesesVencimentos = 1;
        op.instante = DataDecomposta{2024, 5, 7, 13, 45, 10};
        // The package goes into the temporary folder; every call to Importa reads it from this
        // path, including the re-import in the maintenance test.
        pacote_ = pasta_->Caminho() + "IndicesZEVO.zip";
        GravaPacoteSintetico(pacote_, op);
        // Runs before any link or complement row exists, so this first import has nothing of
        // theirs to update.
        Importa();
        // Inserts a link with option 01/03/2010 and movement date 15/06/2020 fixed in the SQL. The
        // key's five parameters come first, then movement code and state for the last two
        // placeholders. A rescission row holding the dissídio date goes with it.
        auto vinculo = [](const ChaveVinculo& c, int estado, const char* mov, TDateTime dissidio) {
            Parametros p = ParametrosChave(c);
            p.insert(p.end(), {Parametro(mov), Parametro(estado)});
            db().ExecSQL("INSERT INTO QMDTBG04_VINCULO_EMPREGATICIO (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NU_PIS, "
                         "NU_CATEGORIA, DT_ADMISSAO_VINCULO, DT_OPCAO, DT_MOVIMENTACAO_VINCULO, CO_MOVIMENTACAO, "
                         "IC_ESTADO_MOVIMENTO) VALUES (?, ?, ?, ?, ?, '2010-03-01', '2020-06-15', ?, ?)",
                         p);
            // Rebuilt from the key, because the previous insert appended movement and state to p.
            p = ParametrosChave(c);
            // NullDate for every link but kDissidio.
            p.push_back(Parametro::Data(dissidio));
            db().ExecSQL("INSERT INTO QMDTBG06_INFORMACAO_RESCISAO (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NU_PIS, "
                         "NU_CATEGORIA, DT_ADMISSAO_VINCULO, DT_DISSIDIO) VALUES (?, ?, ?, ?, ?, ?)",
                         p);
        };
        // The five links differ only in state, movement code and dissídio, so each refusal or
        // maintenance case below depends on one of these differences.
        vinculo(kAberto, 0, "I1", NullDate);
        vinculo(kFechado, 2, "I1", NullDate);
        vinculo(kSemComplemento, 1, "I1", NullDate);
        vinculo(kDissidio, 0, "I1", D(1, 7, 2020));
        vinculo(kI3, 0, "I3", NullDate);
    }
    // The application's dates are global, so they are reset here and later suites do not inherit
    // 15/05/2024 or the edital.
    static void TearDownTestSuite() {
        TAplicacao::Instancia().DefineDataPagamento(NullDate);
        TAplicacao::Instancia().DefineDataEditalProRata(NullDate);
        delete pasta_;
        delete banco_;
    }
    static TIbxUtils& db() { return banco_->db(); }

    static void Importa() {
        TImportaIndices importacao(db(), banco_->Pastas().Temp());
        // "0074" is the code a successful import must return; on failure the detail is printed.
        // Being inside a helper, a failing ASSERT here returns only from Importa, and the calling
        // test goes on.
        ASSERT_EQ(importacao.Importa(pacote_), "0074") << importacao.Detalhe();
        // The import itself sets the application's pro-rata edital date; this checks it took the
        // package's.
        ASSERT_EQ(TAplicacao::Instancia().DataEditalProRata(), kEdital);
    }

    void SetUp() override {
        // Links persist across tests, so every test starts with no complement rows and a NULL
        // total on every rescission row.
        db().ExecSQL("DELETE FROM QMDTBG07_COMPLEMENTO_SALDO");
        db().ExecSQL("UPDATE QMDTBG06_INFORMACAO_RESCISAO SET VR_DEPOSITO_CMPLO_SALDO = NULL");
        TAplicacao::Instancia().DefineDataEditalProRata(kEdital);
        // Payment date 15/05/2024 falls in the edital's window. InclusaoRecusada clears it to get
        // 0062, and this line restores it for the next test.
        TAplicacao::Instancia().DefineDataPagamento(D(15, 5, 2024));
    }

    // The JAM factor the package gives a competence for options after 22/09/1971.
    static double Fator(int mes, int ano) {
        // Reads the factor stored by the import for the edital and the competence's first day.
        auto r = db().Query("SELECT IN_JAM_OPCAO_MAIOR_0971 FROM QMDTBT17_INDICE_SIMPLIFICADO "
                            "WHERE DT_EDITAL_SIMPLIFICADO = ? AND DT_COMPETENCIA_SIMPLIFICADO = ?",
                            {Parametro::Data(kEdital), Parametro::Data(D(1, mes, ano))});
        // Returns 0 when the competence has no row, so the callers' ASSERT_GT catches a missing
        // factor instead of comparing against an absent value.
        return r->IsEmpty() ? 0 : r->Field(0).AsFloat();
    }

    // Returns the stored total as formatted text, or "NULL", so it compares directly with Soma's
    // string.
    static std::string Total(const ChaveVinculo& c) {
        auto r = db().Query("SELECT VR_DEPOSITO_CMPLO_SALDO FROM QMDTBG06_INFORMACAO_RESCISAO WHERE " +
                                FiltroChaveVinculo(""),
                            ParametrosChave(c));
        // The row must exist: Field(0) is read without checking IsEmpty.
        return r->Field(0).IsNull() ? "NULL" : FormataValor(r->Field(0).AsFloat());
    }
    // SUM over no rows is NULL in SQL, so a link without complements yields "NULL", matching a
    // cleared total.
    static std::string Soma(const ChaveVinculo& c) {
        auto r = db().Query("SELECT SUM(VR_DEPOSITO) FROM QMDTBG07_COMPLEMENTO_SALDO WHERE " + FiltroChaveVinculo(""),
                            ParametrosChave(c));
        return r->Field(0).IsNull() ? "NULL" : FormataValor(r->Field(0).AsFloat());
    }
    // Counts rows of every link, not only kAberto.
    static int64_t Linhas() { return teste::ContaLinhas(db(), "QMDTBG07_COMPLEMENTO_SALDO"); }

    static inline teste::BancoTemporario* banco_ = nullptr;
    static inline teste::PastaTemporaria* pasta_ = nullptr;
    static inline std::string pacote_;
};

// Computes one deposit for kAberto with its category replaced and option 01/03/2010. Month and
// year are given without leading zeros, e.g. "5" and "1985". Passing NullDate as the edital gives
// the deposit without JAM.
double Deposito(TIbxUtils& db, int categoria, int mes, int ano, double remuneracao, TDateTime edital) {
    TComplementoSaldo c(db);
    c.DefineEdital(edital);
    c.Chave = kAberto;
    c.Chave.Categoria = categoria;
    c.Opcao = D(1, 3, 2010);
    c.Mes = std::to_string(mes);
    c.Ano = std::to_string(ano);
    c.Remuneracao = remuneracao;
    return c.CalculaDeposito();
}

// Without JAM: the deposit at the month's rate, then one division per currency change since.
TEST_F(ComplementoSaldoTest, DepositoAtravesDasMudancasDeMoeda) {
    struct Caso {
        const char* nome;
        int categoria, mes, ano;
        double remuneracao;
        double deposito;
    };
    // Pairs run through the first and last month of each currency. The -1 for month 13 is what
    // CalculaDeposito returns for a competence that does not exist; it too is compared as
    // formatted text.
    for (const Caso& c : std::vector<Caso>{
             // 8 % of 100.000,00 = 8.000,00; /1000 = 8,00; /1000 = 0,00; /1000; /2750.
             {"cruzeiro de 1985", 1, 5, 1985, 100000.00, 0.00},
             // 400.000.000.000,00 /1000 /1000 /1000 = 400,00; /2750 = 0,1454 → 0,14.
             {"último mês do cruzeiro", 1, 2, 1986, 5000000000000.00, 0.14},
             // 400.000.000.000,00 /1000 /1000 = 400.000,00; /2750 = 145,4545 → 145,45.
             {"primeiro mês do cruzado", 1, 3, 1986, 5000000000000.00, 145.45},
             // 80.000.000,00 /1000 /1000 = 80,00; /2750 = 0,0290 → 0,02.
             {"último mês do cruzado", 1, 12, 1988, 1000000000.00, 0.02},
             // 80.000.000,00 /1000 = 80.000,00; /2750 = 29,0909 → 29,09.
             {"primeiro mês do cruzado novo", 1, 1, 1989, 1000000000.00, 29.09},
             // 9.876.543,12 /1000 = 9.876,54; /2750 = 3,5914 → 3,59.
             {"último mês do cruzeiro de 1990", 1, 7, 1993, 123456789.00, 3.59},
             // 9.876.543,12 /2750 = 3.591,4702 → 3.591,47.
             {"primeiro mês do cruzeiro real", 1, 8, 1993, 123456789.00, 3591.47},
             // 1.595,00 /2750 = 0,58 exactly (no binary double holds it).
             {"cruzeiro real para 0,58", 1, 10, 1993, 19937.50, 0.58},
             // 80.000,00 /2750 = 29,0909 → 29,09.
             {"último mês do cruzeiro real", 1, 6, 1994, 1000000.00, 29.09},
             {"primeiro mês do real", 1, 7, 1994, 1000.00, 80.00},
             {"real, 8 % de 7,25", 1, 7, 1994, 7.25, 0.58},
             {"real, 8 % de 1.234,56 truncado", 1, 7, 1994, 1234.56, 98.76},
             {"categoria 4 em 01/2003 a 2 %", 4, 1, 2003, 1000.00, 20.00},
             {"categoria 4 em 02/2003 a 8 %", 4, 2, 2003, 1000.00, 80.00},
             {"categoria 7 a 2 %", 7, 5, 2024, 1000.00, 20.00},
             {"categoria sem alíquota", 2, 5, 2024, 1000.00, 0.00},
             {"mês inexistente", 1, 13, 2020, 1000.00, -1},
         }) {
        // Names the failing case in gtest's output, since all cases share one loop.
        SCOPED_TRACE(c.nome);
        // Both sides go through FormataValor, so the comparison is of the two-decimal text rather
        // than of doubles. For example 0,58 has no exact double, and exact equality could fail.
        EXPECT_EQ(FormataValor(Deposito(db(), c.categoria, c.mes, c.ano, c.remuneracao, NullDate)),
                  FormataValor(c.deposito));
    }
}

// A rate row added after the others still takes its place by competence.
TEST_F(ComplementoSaldoTest, AliquotaEmVigorPelaOrdemDasCompetencias) {
    // A 5 % rate for category 4 from 01/1999, inserted after the rows already there.
    db().ExecSQL("INSERT INTO QMDTBT14_ALIQUOTA_CALCULO_DPSTO (NU_CATEGORIA, AA_COMPETENCIA_ALIQUOTA, "
                 "MM_COMPETENCIA_ALIQUOTA, PC_ALIQUOTA, VR_REMUNERACAO_MINIMA, VR_SALDO_RESCISORIO_MINIMO) "
                 "VALUES (4, 1999, 1, 5, 0, 0)");
    // 06/1999 takes the new 5 % row: 5 % of 1000 = 50. 06/2004 takes the later 8 % row of 02/2003:
    // 80.
    const double em1999 = Deposito(db(), 4, 6, 1999, 1000, NullDate);
    const double em2004 = Deposito(db(), 4, 6, 2004, 1000, NullDate);
    // Removed before the expectations, so the extra rate never reaches later tests whatever the
    // results.
    db().ExecSQL("DELETE FROM QMDTBT14_ALIQUOTA_CALCULO_DPSTO WHERE NU_CATEGORIA = 4 AND AA_COMPETENCIA_ALIQUOTA = 1999");
    EXPECT_EQ(em1999, 50);
    EXPECT_EQ(em2004, 80);
}

TEST_F(ComplementoSaldoTest, JamSobreODepositoNaMoedaDaEpoca) {
    // Both factors must exist; with 0 the expected values below would reduce to the no-JAM ones
    // and prove nothing.
    const double f1985 = Fator(5, 1985), fAbril = Fator(4, 2024);
    ASSERT_GT(f1985, 0);
    ASSERT_GT(fAbril, 0);
    // Of 1985 only the JAM is left, charged on the 8.000,00 before the conversions.
    EXPECT_EQ(FormataValor(Deposito(db(), 1, 5, 1985, 100000.00, kEdital)),
              FormataValor(ValorTruncado(2, 8000.00 * f1985)));
    // The month before the edital is due under it; the edital's own month is not.
    EXPECT_EQ(FormataValor(Deposito(db(), 1, 4, 2024, 1000.00, kEdital)),
              FormataValor(ValorTruncado(2, 80 + ValorTruncado(2, 80 * fAbril))));
    // 8 % of 1000 = 80,00 with no JAM added, because 05/2024 is the edital's own month.
    EXPECT_EQ(FormataValor(Deposito(db(), 1, 5, 2024, 1000.00, kEdital)), "80,00");
}

TEST_F(ComplementoSaldoTest, TotalAcompanhaInclusaoEExclusao) {
    TComplementoSaldo c(db());
    // Same competence 05/2019 under two complement types. Both are accepted, so the repeat check
    // in InclusaoRecusada applies within one type.
    ASSERT_TRUE(c.Adiciona(kAberto, tcNaoRecolhido, "2019", "05", 1000)) << c.CodigoMensagem();
    ASSERT_TRUE(c.Adiciona(kAberto, tcNaoProcessado, "2019", "05", 500)) << c.CodigoMensagem();
    EXPECT_EQ(Linhas(), 2);
    EXPECT_NE(Total(kAberto), "NULL");
    EXPECT_EQ(Total(kAberto), Soma(kAberto));

    // Loads only the tcNaoProcessado complements, which is one row.
    ASSERT_TRUE(c.CarregaComplemento(kAberto, tcNaoProcessado));
    ASSERT_EQ(c.QuantidadeRegistros(), 1);
    // Captured before removing the tcNaoRecolhido row, so the next checks prove the removal
    // changed both the sum and the total.
    const std::string restante = Soma(kAberto);
    ASSERT_TRUE(c.Remove(kAberto, tcNaoRecolhido, 2019, 5));
    EXPECT_EQ(Total(kAberto), Soma(kAberto));
    EXPECT_NE(Soma(kAberto), restante);
    ASSERT_TRUE(c.Remove(kAberto, tcNaoProcessado, 2019, 5));
    // With no complements left the total goes back to NULL, not to 0,00.
    EXPECT_EQ(Total(kAberto), "NULL");
    EXPECT_FALSE(c.PossuiComplementos(kAberto));

    // A link without complements loads as one row with empty complement columns.
    ASSERT_TRUE(c.CarregaComplementos(kAberto));
    // Loading all types still yields one row, with an empty Complemento; a row count of 1
    // therefore does not mean one complement exists.
    EXPECT_EQ(c.QuantidadeRegistros(), 1);
    EXPECT_EQ(c.Complemento, "");
}

TEST_F(ComplementoSaldoTest, FalhaAoGravarOTotalDesfazOComplemento) {
    TComplementoSaldo c(db());
    ASSERT_TRUE(c.Adiciona(kAberto, tcNaoRecolhido, "2019", "05", 1000));
    const std::string total = Total(kAberto);
    // Any total at or below 1.000.000 now violates the constraint, so the next total write fails
    // after the complement row is written.
    db().ExecSQL("ALTER TABLE QMDTBG06_INFORMACAO_RESCISAO ADD CONSTRAINT CK_TESTE_TOTAL "
                 "CHECK (COALESCE(VR_DEPOSITO_CMPLO_SALDO, 0) > 1000000)");
    const bool incluiu = c.Adiciona(kAberto, tcNaoRecolhido, "2019", "06", 1000);
    // Codes are read right after each call, because the next call on c replaces CodigoMensagem.
    const std::string codigoInclusao = c.CodigoMensagem();
    const bool removeu = c.Remove(kAberto, tcNaoRecolhido, 2019, 5);
    const std::string codigoExclusao = c.CodigoMensagem();
    // Dropped before the expectations, so a failing check cannot leave the constraint for later
    // tests.
    db().ExecSQL("ALTER TABLE QMDTBG06_INFORMACAO_RESCISAO DROP CONSTRAINT CK_TESTE_TOTAL");
    EXPECT_FALSE(incluiu);
    EXPECT_EQ(codigoInclusao, "0144");
    EXPECT_FALSE(removeu);
    EXPECT_EQ(codigoExclusao, "0144");
    // One row: the 06/2019 insert was undone and the 05/2019 row was not deleted.
    EXPECT_EQ(Linhas(), 1);
    EXPECT_EQ(Total(kAberto), total);
}

TEST_F(ComplementoSaldoTest, InclusaoRecusada) {
    struct Caso {
        const char* nome;
        ChaveVinculo chave;
        const char *ano, *mes;
        double remuneracao;
        std::string codigo;
    };
    // This 05/2019 row makes the "repetida" case hit 0292 and keeps the row count at 1 for every
    // case.
    TComplementoSaldo existente(db());
    ASSERT_TRUE(existente.Adiciona(kAberto, tcNaoRecolhido, "2019", "05", 1000));
    for (const Caso& c : std::vector<Caso>{
             {"vínculo com dissídio", kDissidio, "2019", "05", 1000, "0277"},
             {"movimentação I3", kI3, "2019", "05", 1000, "0277"},
             {"remuneração sem competência", kAberto, "0", "0", 1000, "0355"},
             {"competência sem remuneração", kAberto, "2019", "06", 0, "0356"},
             {"mês 13", kAberto, "2019", "13", 1000, "0034"},
             {"ano de dois dígitos", kAberto, "19", "06", 1000, "0034"},
             {"ano de 1966", kAberto, "1966", "12", 1000, "0102"},
             {"antes da opção", kAberto, "2010", "02", 1000, "0395"},
             {"depois do desligamento", kAberto, "2020", "07", 1000, "0411"},
             {"competência zerada", kAberto, "0", "0", 0, "0372"},
             {"repetida", kAberto, "2019", "05", 2000, "0292"},
         }) {
        SCOPED_TRACE(c.nome);
        // A fresh object per case, so each CodigoMensagem belongs to that case alone.
        TComplementoSaldo t(db());
        EXPECT_FALSE(t.Adiciona(c.chave, tcNaoRecolhido, c.ano, c.mes, c.remuneracao));
        EXPECT_EQ(t.CodigoMensagem(), c.codigo);
        // A refused input writes nothing, so the table still holds only the row added before the
        // loop.
        EXPECT_EQ(Linhas(), 1);
    }
    TComplementoSaldo t(db());
    EXPECT_FALSE(t.Adiciona(kAberto, tcNaoRecolhido, "0", "0", 0));
    // For 0372 the message parameters are the competence as "00/0000" and the edital date.
    EXPECT_EQ(t.Parametros0372(), (std::vector<std::string>{"00/0000", "01/05/2024"}));

    // Without a payment date an otherwise valid 06/2019 input is refused with 0062. SetUp restores
    // the date for the next test.
    TAplicacao::Instancia().DefineDataPagamento(NullDate);
    EXPECT_FALSE(t.Adiciona(kAberto, tcNaoRecolhido, "2019", "06", 1000));
    EXPECT_EQ(t.CodigoMensagem(), "0062");
}

// After an index import the open links' deposits follow the new edital, the closed link keeps
// its own, and every total equals the sum of its link's deposits.
TEST_F(ComplementoSaldoTest, ManutencaoDepoisDaImportacao) {
    // Writes complement number 1 of 2019 straight into the table with a placeholder deposit of
    // 1,00, bypassing TComplementoSaldo.
    auto insere = [](const ChaveVinculo& c, int mes, double remuneracao) {
        Parametros p = ParametrosChave(c);
        p.insert(p.end(), {Parametro(mes), Parametro::Dinheiro(remuneracao)});
        db().ExecSQL("INSERT INTO QMDTBG07_COMPLEMENTO_SALDO (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NU_PIS, NU_CATEGORIA, "
                     "DT_ADMISSAO_VINCULO, NU_COMPLEMENTO, AA_COMPETENCIA, MM_COMPETENCIA, VR_REMUNERACAO, VR_DEPOSITO) "
                     "VALUES (?, ?, ?, ?, ?, 1, 2019, ?, ?, 1.00)",
                     p);
    };
    insere(kAberto, 5, 1000);
    insere(kAberto, 6, 500);
    insere(kFechado, 5, 1000);
    // Every total is set to 99 so that any total the maintenance rewrites shows up.
    db().ExecSQL("UPDATE QMDTBG06_INFORMACAO_RESCISAO SET VR_DEPOSITO_CMPLO_SALDO = 99");

    // Re-importing the same package runs the maintenance over these rows.
    Importa();

    // Expected deposits come from the same calculation with the edital; kAberto's option date is
    // the one Deposito uses.
    const double maio = Deposito(db(), 1, 5, 2019, 1000, kEdital), junho = Deposito(db(), 1, 6, 2019, 500, kEdital);
    // Above 80, which is 8 % of 1000 alone, proves JAM was added.
    ASSERT_GT(maio, 80);  // with JAM
    EXPECT_EQ(Soma(kAberto), FormataValor(maio + junho));
    EXPECT_EQ(Total(kAberto), Soma(kAberto));
    // The closed link keeps its 1,00 deposit, yet its total is rewritten from 99,00 to that sum.
    EXPECT_EQ(Soma(kFechado), "1,00");
    EXPECT_EQ(Total(kFechado), "1,00");
    // A link without complements is left as it was.
    EXPECT_EQ(Total(kSemComplemento), "99,00");

    // The hook alone does the same inside a caller's transaction.
    db().ExecSQL("UPDATE QMDTBG07_COMPLEMENTO_SALDO SET VR_DEPOSITO = 2");
    {
        TTransacao t(db());
        ManutencaoComplementos(db());
        t.Commit();
    }
    EXPECT_EQ(Soma(kAberto), FormataValor(maio + junho));
    EXPECT_EQ(Total(kFechado), "2,00");
}

}  // namespace
