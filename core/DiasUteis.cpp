#include "core/DiasUteis.h"

#include <cmath>

namespace quil {

namespace {

struct FeriadoFixo {
    int dia, mes;
    int desde;  // first year in which it is a holiday
};

constexpr FeriadoFixo kFixos[] = {
    {1, 1, 0},      // Confraternização Universal
    {21, 4, 0},     // Tiradentes
    {1, 5, 0},      // Dia do Trabalhador
    {7, 9, 0},      // Independência
    {12, 10, 1980}, // Nossa Senhora Aparecida (Lei 6.802/1980)
    {2, 11, 0},     // Finados
    {15, 11, 0},    // Proclamação da República
    {20, 11, 2024}, // Zumbi e Consciência Negra (Lei 14.759/2023)
    {25, 12, 0},    // Natal
};

// Holy Thursday stopped being a day without banking business after 1999 (Res. CMN 2.516/1998).
constexpr int kUltimoAnoQuintaSanta = 1999;

long Dia(TDateTime d) { return static_cast<long>(std::floor(d)); }

}  // namespace

TDateTime DomingoDePascoa(int ano) {
    // Anonymous Gregorian algorithm.
    const int a = ano % 19, b = ano / 100, c = ano % 100;
    const int d = b / 4, e = b % 4, f = (b + 8) / 25, g = (b - f + 1) / 3;
    const int h = (19 * a + b - d - g + 15) % 30;
    const int i = c / 4, k = c % 4;
    const int l = (32 + 2 * e + 2 * i - h - k) % 7;
    const int m = (a + 11 * h + 22 * l) / 451;
    const int mes = (h + l - 7 * m + 114) / 31;
    const int dia = (h + l - 7 * m + 114) % 31 + 1;
    return EncodeDate(ano, mes, dia);
}

bool FeriadoNacional(TDateTime data) {
    int ano, mes, dia;
    DecodeDate(std::floor(data), ano, mes, dia);
    for (const auto& f : kFixos)
        if (f.dia == dia && f.mes == mes && ano >= f.desde) return true;
    const long n = Dia(data) - Dia(DomingoDePascoa(ano));
    if (n == -48 || n == -47) return true;              // Carnaval, Monday and Tuesday
    if (n == -3 && ano <= kUltimoAnoQuintaSanta) return true;  // Holy Thursday
    if (n == -2) return true;                           // Good Friday
    if (n == 60) return true;                           // Corpus Christi
    return false;
}

bool DiaUtilPeloCalendario(TDateTime data) {
    // Day 0 (30/12/1899) was a Saturday.
    const long semana = ((Dia(data) % 7) + 7) % 7;
    if (semana == 0 || semana == 1) return false;
    return !FeriadoNacional(data);
}

std::vector<TDateTime> DiasUteisEntre(TDateTime inicio, TDateTime fim) {
    std::vector<TDateTime> dias;
    const long fimDia = Dia(fim);
    for (long d = Dia(inicio); d <= fimDia; ++d)
        if (DiaUtilPeloCalendario(static_cast<TDateTime>(d))) dias.push_back(static_cast<TDateTime>(d));
    return dias;
}

}  // namespace quil
