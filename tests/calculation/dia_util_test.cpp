// Business days of the index package, due dates moved onto them, and the edital's window.
#include <gtest/gtest.h>

#include "calculation/TDiaUtil.h"
#include "calculation/TIndices.h"
#include "core/TAplicacao.h"
#include "support/BancoTeste.h"

using namespace quil;

namespace {

// Day, month, year order, as in the other test files.
TDateTime D(int dia, int mes, int ano) { return EncodeDate(ano, mes, dia); }
// Formats dates as dd/mm/yyyy and shows NullDate as "vazia", so a failed comparison prints
// readable text.
std::string T(TDateTime d) { return d == NullDate ? "vazia" : FormataDataHora("dd/mm/yyyy", d); }

class DiaUtilTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { banco_ = new teste::BancoTemporario(); }
    static void TearDownTestSuite() { delete banco_; }
    static TIbxUtils& db() { return banco_->db(); }
    static inline teste::BancoTemporario* banco_ = nullptr;
};

// The delivered table holds the national calendar from 1967 to 2040.
TEST_F(DiaUtilTest, MoveVencimentosParaDiaUtilDaTabela) {
    // proximo false moves a non-business date back, true moves it forward.
    TDiaUtil dias(db());
    struct Caso {
        bool proximo;
        TDateTime data, esperado;
        const char* motivo;
    };
    // 1960 is outside the delivered table, so no date within seven days is a business day and the
    // date comes back unchanged in both directions.
    const Caso casos[] = {
        {false, D(14, 11, 2021), D(12, 11, 2021), "domingo seguido de feriado volta à sexta"},
        {false, D(15, 11, 2021), D(12, 11, 2021), "feriado na segunda volta à sexta"},
        {true, D(14, 11, 2021), D(16, 11, 2021), "domingo seguido de feriado avança à terça"},
        {true, D(14, 2, 2026), D(18, 2, 2026), "sábado de Carnaval avança à quarta de Cinzas"},
        {false, D(17, 11, 2021), D(17, 11, 2021), "dia útil fica"},
        {false, D(7, 6, 1960), D(7, 6, 1960), "sem dia útil em sete dias fica no dia do calendário"},
        {true, D(7, 6, 1960), D(7, 6, 1960), "idem, para a frente"},
    };
    for (const auto& c : casos) EXPECT_EQ(T(dias.AjustaDiaUtil(c.proximo, c.data)), T(c.esperado)) << c.motivo;
    // Unlike AjustaDiaUtil, DiaUtilAnterior reports the failed search as NullDate.
    EXPECT_EQ(dias.DiaUtilAnterior(D(7, 6, 1960)), NullDate);
    EXPECT_TRUE(dias.EhDiaUtil(D(16, 11, 2021)));
    EXPECT_FALSE(dias.EhDiaUtil(D(15, 11, 2021)));
}

TEST_F(DiaUtilTest, VencimentoDaCompetenciaEmJaneiroEDezembro) {
    TDiaUtil dias(db());
    // Due on the 7th of the next month, moved back when that is not a business day: 07/02/2021 is
    // a Sunday, so 20/01/2021 falls due 05/02/2021. December rolls into January of the next year.
    EXPECT_EQ(T(dias.VencimentoCompetencia(D(15, 1, 2022))), "07/02/2022");
    EXPECT_EQ(T(dias.VencimentoCompetencia(D(20, 1, 2021))), "05/02/2021");  // 07/02 num domingo
    EXPECT_EQ(T(dias.VencimentoCompetencia(D(31, 12, 2021))), "07/01/2022");
    EXPECT_EQ(T(dias.VencimentoCompetencia(D(3, 12, 2023))), "05/01/2024");  // 07/01 num domingo
}

// The search looks at the date and the seven days beside it, never an eighth.
TEST(CalendarioFixo, BuscaNoMaximoSeteDias) {
    const TDateTime d = D(10, 3, 2025);
    // A calendar whose only business day is d + 7: found exactly at the seventh day.
    EXPECT_EQ(TCalendarioFixo({d + 7}).ProximoDiaUtil(d), d + 7);
    EXPECT_EQ(TCalendarioFixo({d - 7}).DiaUtilAnterior(d), d - 7);
    // At eight days the search gives up with NullDate.
    EXPECT_EQ(TCalendarioFixo({d + 8}).ProximoDiaUtil(d), NullDate);
    // With nothing within seven days AjustaDiaUtil returns the date itself rather than NullDate.
    EXPECT_EQ(TCalendarioFixo({d - 8}).AjustaDiaUtil(false, d), d);
}

TEST_F(DiaUtilTest, VigenciaPelaMenorDataDeRecolhimento) {
    // An empty table has no window, so every date is outside.
    db().ExecSQL("DELETE FROM QMDTBT18_INDICE_PRORATA");
    EXPECT_FALSE(DentroDaVigencia(db(), D(15, 5, 2024)));
    // A stale row first: the table's "first row" would be June's.
    for (auto [edital, pagamento] : {std::pair{D(1, 6, 2024), D(12, 6, 2024)}, {D(1, 5, 2024), D(10, 5, 2024)},
                                     {D(1, 5, 2024), D(7, 6, 2024)}})
        db().ExecSQL("INSERT INTO QMDTBT18_INDICE_PRORATA (DT_EDITAL_PRORATA, DT_RECOLHIMENTO_PRORATA) VALUES (?, ?)",
                     {Parametro::Data(edital), Parametro::Data(pagamento)});
    EXPECT_TRUE(DentroDaVigencia(db(), D(10, 5, 2024)));
    EXPECT_TRUE(DentroDaVigencia(db(), D(9, 6, 2024)));
    EXPECT_FALSE(DentroDaVigencia(db(), D(9, 5, 2024)));
    EXPECT_FALSE(DentroDaVigencia(db(), D(10, 6, 2024)));
    // LeDataEdital also yields the May edital, not the first row's June.
    EXPECT_EQ(T(TAplicacao::LeDataEdital(db())), "01/05/2024");
    // The database is shared by the suite, so the rows go before the next test.
    db().ExecSQL("DELETE FROM QMDTBT18_INDICE_PRORATA");
}

TEST(TextoVigencia, FormasCurtaELonga) {
    // Edital 12/2024 gives 10/12/2024 to 09/01/2025, crossing the year. false gives the
    // parenthesised long form, and NullDate gives an empty text.
    EXPECT_EQ(TextoVigencia(true, D(1, 12, 2024)), "10/12/2024 à 09/01/2025");
    EXPECT_EQ(TextoVigencia(false, D(1, 5, 2024)), "(entre 10/05/2024 e 09/06/2024)");
    EXPECT_EQ(TextoVigencia(true, NullDate), "");
}

}  // namespace
