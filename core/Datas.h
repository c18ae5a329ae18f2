#pragma once
// Dates as the program keeps them: day counts from 30/12/1899 in floating point,
// the fraction being the time of day. A missing date is NullDate.
#include <cstdint>
#include <string>

namespace quil {

using TDateTime = double;

inline constexpr TDateTime NullDate = -700000.0;
// What the date readers give for a text that is not a valid date; distinct from NullDate.
inline constexpr TDateTime DataInvalida = -600000.0;

struct DataDecomposta {
    int ano = 0, mes = 0, dia = 0;
    int hora = 0, minuto = 0, segundo = 0, milissegundo = 0;
};

bool DataValida(int ano, int mes, int dia);
// Throws std::invalid_argument for a day that does not exist.
TDateTime EncodeDate(int ano, int mes, int dia);
TDateTime EncodeTime(int hora, int minuto, int segundo, int milissegundo = 0);
DataDecomposta DecodeDateTime(TDateTime valor);
void DecodeDate(TDateTime valor, int& ano, int& mes, int& dia);
// Local wall-clock time.
TDateTime Agora();
TDateTime Hoje();
bool EhNullDate(TDateTime valor);

TDateTime PrimeiroDiaMes(TDateTime data);
// The given day of the month that lies meses months from the date's month (the day is cut
// to the length of that month).
TDateTime DiaMesesAdiante(TDateTime data, int meses, int dia);

// Formats with the Delphi-style letters the program uses: dd mm yyyy hh nn ss zzz,
// and YYYYMMDDHHNNSSZZZ-style upper-case variants (case-insensitive).
std::string FormataDataHora(const std::string& formato, TDateTime valor);

}  // namespace quil
