#pragma once
// Business days by the national calendar: no Saturdays, Sundays or national bank holidays
// (fixed dates and the days that follow Easter), each holiday in the years it applied.
// Plain calendar dates: no time of day, no time zone.
#include <vector>

#include "core/Datas.h"

namespace quil {

// Easter Sunday of a Gregorian year.
TDateTime DomingoDePascoa(int ano);
// A national bank holiday (whatever the day of the week).
bool FeriadoNacional(TDateTime data);
// Neither weekend nor national bank holiday.
bool DiaUtilPeloCalendario(TDateTime data);
// Business days from inicio to fim, both included, in ascending order.
std::vector<TDateTime> DiasUteisEntre(TDateTime inicio, TDateTime fim);

}  // namespace quil
