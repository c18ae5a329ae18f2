// Business days of the national calendar.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "core/DiasUteis.h"

using namespace quil;

namespace {

// One calendar day, whether it must count as a business day, and a reason that appears in failure
// output.
struct CasoDia {
    int ano, mes, dia;
    bool util;
    const char* motivo;
};

// gtest finds this overload by argument lookup in the same namespace and uses it to print a
// parameter, instead of a raw byte dump of the struct.
void PrintTo(const CasoDia& c, std::ostream* os) {
    *os << c.dia << "/" << c.mes << "/" << c.ano << " (" << c.motivo << ")";
}

class DiasUteisCalendario : public ::testing::TestWithParam<CasoDia> {};

// Each parameter runs as its own test, so a wrong holiday rule names the exact day and reason that
// broke.
TEST_P(DiasUteisCalendario, ClassificaODia) {
    const CasoDia& c = GetParam();
    EXPECT_EQ(DiaUtilPeloCalendario(EncodeDate(c.ano, c.mes, c.dia)), c.util)
        << c.dia << "/" << c.mes << "/" << c.ano << " (" << c.motivo << ")";
}

// The cases pair each rule with its neighbours: the days around Easter and Carnival, weekends,
// fixed holidays just before and after the years they begin, and Holy Thursday, which is a holiday
// up to 1999 and a business day from 2000 on.
INSTANTIATE_TEST_SUITE_P(
    Datas, DiasUteisCalendario,
    ::testing::Values(CasoDia{2026, 4, 3, false, "Sexta-feira Santa"},
                      CasoDia{2026, 4, 6, true, "segunda depois da Páscoa"},
                      CasoDia{2026, 4, 2, true, "Quinta-feira Santa depois de 1999"},
                      CasoDia{2026, 2, 16, false, "segunda de Carnaval"},
                      CasoDia{2026, 2, 17, false, "terça de Carnaval"},
                      CasoDia{2026, 2, 18, true, "quarta de Cinzas"},
                      CasoDia{2026, 4, 4, false, "sábado"},
                      CasoDia{2026, 4, 5, false, "domingo"},
                      CasoDia{1988, 11, 15, false, "Proclamação da República"},
                      CasoDia{2040, 12, 25, false, "Natal"},
                      CasoDia{2040, 12, 31, true, "31/12 não é feriado"},
                      CasoDia{1999, 4, 1, false, "última Quinta-feira Santa sem expediente"},
                      CasoDia{2000, 4, 20, true, "Quinta-feira Santa de 2000"},
                      CasoDia{2000, 4, 21, false, "Tiradentes e Sexta-feira Santa"},
                      CasoDia{1979, 10, 12, true, "12/10 antes de 1980"},
                      CasoDia{1981, 10, 12, false, "Nossa Senhora Aparecida"},
                      CasoDia{2023, 11, 20, true, "20/11 antes de 2024"},
                      CasoDia{2024, 11, 20, false, "Consciência Negra"},
                      CasoDia{2025, 6, 19, false, "Corpus Christi"},
                      CasoDia{1967, 2, 6, false, "Carnaval de 1967"},
                      CasoDia{1967, 3, 23, false, "Quinta-feira Santa de 1967"},
                      CasoDia{1967, 5, 25, false, "Corpus Christi de 1967"}),
    [](const ::testing::TestParamInfo<CasoDia>& i) {
        // Parameter names must be unique and alphanumeric; packing the date as a number does both,
        // so 3 April 2026 gives 2026*10000 + 4*100 + 3 = 20260403 and the name Dia20260403.
        return "Dia" + std::to_string(i.param.ano * 10000 + i.param.mes * 100 + i.param.dia);
    });

// Easter anchors Carnival, Holy Thursday, Good Friday and Corpus Christi, so a wrong Easter moves
// four holidays at once; 2038 checks the routine at its latest possible Sunday.
TEST(DiasUteis, PascoaDeAnosConhecidos) {
    EXPECT_EQ(DomingoDePascoa(1967), EncodeDate(1967, 3, 26));
    EXPECT_EQ(DomingoDePascoa(2024), EncodeDate(2024, 3, 31));
    EXPECT_EQ(DomingoDePascoa(2025), EncodeDate(2025, 4, 20));
    EXPECT_EQ(DomingoDePascoa(2026), EncodeDate(2026, 4, 5));
    EXPECT_EQ(DomingoDePascoa(2038), EncodeDate(2038, 4, 25));  // latest possible date
}

// Year totals counted with an independent Easter routine and the same holiday rules.
TEST(DiasUteis, TotaisPorAno) {
    const struct {
        int ano;
        size_t dias;
    } casos[] = {{1967, 249}, {1979, 250}, {1980, 253}, {1999, 250}, {2000, 250},
                 {2023, 249}, {2024, 253}, {2026, 249}, {2040, 250}};
    // The range includes both 1 January and 31 December, so a total that is off by one points to a
    // single misclassified day in that year.
    for (const auto& c : casos)
        EXPECT_EQ(DiasUteisEntre(EncodeDate(c.ano, 1, 1), EncodeDate(c.ano, 12, 31)).size(), c.dias) << c.ano;
}

// Friday 0.75 and Monday 0.2 carry times of day; both ends still count as whole business days, and
// the weekend between them is skipped.
TEST(DiasUteis, IntervaloIncluiAsPontasEIgnoraAHora) {
    // Friday 10/04/2026 to Monday 13/04/2026, given with times of day.
    const auto dias = DiasUteisEntre(EncodeDate(2026, 4, 10) + 0.75, EncodeDate(2026, 4, 13) + 0.2);
    // ASSERT rather than EXPECT, because the indexing below would read past the end of a shorter
    // result.
    ASSERT_EQ(dias.size(), 2u);
    EXPECT_EQ(dias[0], EncodeDate(2026, 4, 10));
    EXPECT_EQ(dias[1], EncodeDate(2026, 4, 13));
    // A reversed range returns an empty list rather than counting backwards or failing.
    EXPECT_TRUE(DiasUteisEntre(EncodeDate(2026, 4, 13), EncodeDate(2026, 4, 10)).empty());
}

}  // namespace
