/*
 * Dates here are Delphi-style TDateTime values: a double counting days from 30/12/1899, with the
 * time of day as the fraction. Calendar dates are converted through a day count from 1970-01-01
 * using civil-from-days arithmetic, then shifted by kDias1899_12_30. EncodeDate validates and
 * throws on an impossible date, and DecodeDateTime splits a value into parts. The month helpers
 * and FormataDataHora are built on these two functions.
 */
#include "core/Datas.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <ctime>
#include <stdexcept>

namespace quil {

namespace {

// Days from the civil epoch 1970-01-01 (proleptic Gregorian), after H. Hinnant.
int64_t DiasDesdeEpoca(int64_t y, unsigned m, unsigned d) {
    // The year is treated as starting in March, so January and February belong to the previous
    // year and 29 February falls at its end. For 1970-01-01 that gives y=1969, era=4, yoe=369,
    // doy=306, doe=135080, and 4×146097+135080−719468 = 0.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void CivilDeDias(int64_t z, int& ano, int& mes, int& dia) {
    z += 719468;
    // Subtracting 146096 makes the division floor for negative day counts, so dates before year 0
    // fall in the right era.
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t y = static_cast<int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    ano = static_cast<int>(y + (m <= 2));
    mes = static_cast<int>(m);
    dia = static_cast<int>(d);
}

// EncodeDate(1970,1,1) therefore returns 0 − (−25569) = 25569.
constexpr int64_t kDias1899_12_30 = -25569;  // 30/12/1899 counted from 01/01/1970

int DiasNoMes(int ano, int mes) {
    static constexpr int kDias[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // This is the Gregorian leap rule: 2000 is leap, 1900 is not. The month must already be 1–12
    // for the table index.
    if (mes == 2 && ((ano % 4 == 0 && ano % 100 != 0) || ano % 400 == 0)) return 29;
    return kDias[mes - 1];
}

}  // namespace

bool DataValida(int ano, int mes, int dia) {
    // The accepted years are 1 to 9999.
    if (ano < 1 || ano > 9999 || mes < 1 || mes > 12 || dia < 1) return false;
    return dia <= DiasNoMes(ano, mes);
}

TDateTime EncodeDate(int ano, int mes, int dia) {
    if (!DataValida(ano, mes, dia))
        throw std::invalid_argument("Data inválida: " + std::to_string(dia) + "/" +
                                    std::to_string(mes) + "/" + std::to_string(ano));
    return static_cast<TDateTime>(DiasDesdeEpoca(ano, mes, dia) - kDias1899_12_30);
}

TDateTime EncodeTime(int hora, int minuto, int segundo, int milissegundo) {
    // The time becomes a fraction of a day, for example 12:00:00.000 → 43200000/86400000 = 0.5.
    return (((hora * 60.0 + minuto) * 60.0 + segundo) * 1000.0 + milissegundo) / 86400000.0;
}

DataDecomposta DecodeDateTime(TDateTime valor) {
    DataDecomposta r;
    // Negative values count the time of day away from the date, as Delphi does.
    double dias = std::trunc(valor);
    double fracao = std::fabs(valor - dias);
    int64_t ms = std::llround(fracao * 86400000.0);
    // Rounding can reach a full day, for example at a fraction of 0.9999999999; the time is held
    // at 23:59:59.999 rather than rolling into the next date.
    if (ms >= 86400000) ms = 86399999;
    CivilDeDias(static_cast<int64_t>(dias) + kDias1899_12_30, r.ano, r.mes, r.dia);
    r.hora = static_cast<int>(ms / 3600000);
    r.minuto = static_cast<int>(ms / 60000 % 60);
    r.segundo = static_cast<int>(ms / 1000 % 60);
    r.milissegundo = static_cast<int>(ms % 1000);
    return r;
}

void DecodeDate(TDateTime valor, int& ano, int& mes, int& dia) {
    auto d = DecodeDateTime(valor);
    ano = d.ano;
    mes = d.mes;
    dia = d.dia;
}

TDateTime Agora() {
    using namespace std::chrono;
    auto agora = system_clock::now();
    std::time_t t = system_clock::to_time_t(agora);
    std::tm local{};
    localtime_r(&t, &local);
    // The millisecond part of the epoch count is the same in UTC and local time, so it can be
    // joined to the local fields.
    int ms = static_cast<int>(duration_cast<milliseconds>(agora.time_since_epoch()).count() % 1000);
    return EncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday) +
           EncodeTime(local.tm_hour, local.tm_min, local.tm_sec, ms);
}

// Today's value is positive, so trunc drops just the time of day.
TDateTime Hoje() { return std::trunc(Agora()); }

bool EhNullDate(TDateTime valor) { return valor == NullDate; }

TDateTime PrimeiroDiaMes(TDateTime data) { return DiaMesesAdiante(data, 0, 1); }

TDateTime DiaMesesAdiante(TDateTime data, int meses, int dia) {
    int ano, mes, d;
    DecodeDate(std::floor(data), ano, mes, d);
    // The date is counted in months. Adding one month to 31/01/2024 with dia 31 gives February
    // 2024, and min(31,29) yields 29/02/2024.
    const int total = ano * 12 + (mes - 1) + meses;
    ano = total / 12;
    mes = total % 12 + 1;
    return EncodeDate(ano, mes, std::min(dia, DiasNoMes(ano, mes)));
}

std::string FormataDataHora(const std::string& formato, TDateTime valor) {
    const DataDecomposta d = DecodeDateTime(valor);
    auto dois = [](int v) {
        std::string s = std::to_string(v);
        return s.size() < 2 ? "0" + s : s;
    };
    auto n = [](int v, size_t largura) {
        std::string s = std::to_string(v);
        while (s.size() < largura) s.insert(s.begin(), '0');
        return s;
    };
    std::string out;
    size_t i = 0;
    // Literal characters leave the flag unchanged, so in "hh:mm" the ':' does not break the link
    // and "mm" gives minutes.
    bool depoisDeHora = false;  // "mm" right after "hh" means minutes, as in Delphi
    auto proximos = [&](const char* padrao) {
        size_t len = std::char_traits<char>::length(padrao);
        if (formato.size() - i < len) return false;
        for (size_t k = 0; k < len; ++k)
            if (std::tolower(static_cast<unsigned char>(formato[i + k])) != padrao[k]) return false;
        i += len;
        return true;
    };
    while (i < formato.size()) {
        if (proximos("yyyy")) { out += n(d.ano, 4); depoisDeHora = false; }
        else if (proximos("zzz")) { out += n(d.milissegundo, 3); depoisDeHora = false; }
        else if (proximos("dd")) { out += dois(d.dia); depoisDeHora = false; }
        else if (proximos("mm")) { out += dois(depoisDeHora ? d.minuto : d.mes); depoisDeHora = false; }
        else if (proximos("hh")) { out += dois(d.hora); depoisDeHora = true; }
        else if (proximos("nn")) { out += dois(d.minuto); depoisDeHora = false; }
        else if (proximos("ss")) { out += dois(d.segundo); depoisDeHora = false; }
        else out += formato[i++];
    }
    return out;
}

}  // namespace quil
