// Month arithmetic on dates.
#include <gtest/gtest.h>

#include "core/Datas.h"

using namespace quil;

namespace {

// Each case asks for the given day in the month lying meses months away, cut to that month's last
// day when it is shorter: day 31 one month after January 2023 gives 28 February, while day 30 in
// February 2000 gives 29, since 2000 is a leap century and 1900 is not.
TEST(Datas, DiaMesesAdianteCortaNoFimDoMesEAtravessaOAno) {
    const struct {
        TDateTime data;
        int meses, dia;
        TDateTime esperado;
    } casos[] = {
        {EncodeDate(2024, 1, 31), 1, 31, EncodeDate(2024, 2, 29)},   // leap February
        {EncodeDate(2023, 1, 31), 1, 31, EncodeDate(2023, 2, 28)},
        {EncodeDate(1900, 1, 15), 1, 30, EncodeDate(1900, 2, 28)},   // century, not leap
        {EncodeDate(2000, 1, 15), 1, 30, EncodeDate(2000, 2, 29)},
        {EncodeDate(2024, 12, 20), 1, 7, EncodeDate(2025, 1, 7)},
        {EncodeDate(2025, 1, 20), -1, 1, EncodeDate(2024, 12, 1)},
        {EncodeDate(2025, 3, 5), -14, 31, EncodeDate(2024, 1, 31)},
        {EncodeDate(2025, 3, 5) + 0.75, 0, 10, EncodeDate(2025, 3, 10)},  // time of day dropped
    };
    for (const auto& c : casos)
        EXPECT_EQ(DiaMesesAdiante(c.data, c.meses, c.dia), c.esperado)
            << FormataDataHora("dd/mm/yyyy", c.data) << " " << c.meses << " " << c.dia;
    // The half day added shows PrimeiroDiaMes also drops the time of day before going back to day
    // 1.
    EXPECT_EQ(PrimeiroDiaMes(EncodeDate(2024, 2, 29) + 0.5), EncodeDate(2024, 2, 1));
}

}  // namespace
