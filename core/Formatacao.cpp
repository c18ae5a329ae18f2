/*
 * Turns between texts, numbers and dates for screens, fixed-width files and SQL literal texts,
 * without depending on the process locale. The Campo... readers clear the calling thread's error
 * register on entry and fill it through Registra when a field fails, so a reader checks it after
 * each field. Amounts go through Partes15 and DuasCasas, which round and truncate on a
 * 15-significant-digit decimal text instead of the raw binary value. Date texts are built with
 * MascaraNumero as "dd/mm/yyyy", then split by LeDataTela and checked with DataValida. The
 * document masks come from MascaraNumero, AplicaMascara or FormataMascara, each with its own rules
 * for short and long input.
 */
#include "core/Formatacao.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "core/CodigoPagina.h"
#include "core/Validacao.h"

namespace quil {

namespace {

// Only the calling thread's copy is touched, so the register must be read on the thread that
// converted, before its next Campo call clears it.
thread_local TErroConversao tErroConversao;

constexpr const char* kCodigoNumero = "0011";
constexpr const char* kCodigoData = "0212";
constexpr const char* kDataZerada = "00/00/0000";

// Overwrites both fields; callers clear the register first, so an empty codigo always means the
// last field converted.
void Registra(const char* codigo, std::string_view campo) {
    tErroConversao.codigo = codigo;
    tErroConversao.texto.assign(campo);
}

// Powers 0 to 22 are exact doubles, so the table avoids any error from std::pow there; negative or
// larger n fall through to std::pow.
double Potencia10(int n) {
    static constexpr double kTabela[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                         1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                         1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    if (n >= 0 && n <= 22) return kTabela[n];
    return std::pow(10.0, n);
}

// |x| reduced to 15 significant digits and split at the decimal point: the integer digits
// (without leading zeros, "0" at least) and every fraction digit. This is the decimal form the
// amounts are judged by, so that 0.29 × 100 (28.999…) counts as 29.
void Partes15(double x, std::string& inteiro, std::string& fracao) {
    char buf[40];
    // Precision 14 in scientific form gives 15 significant digits, rounded: 28.999999999999996
    // becomes "2.90000000000000e+01", so digitos is "290000000000000", the exponent 1, inteiro
    // "29" and fracao empty.
    const auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(x), std::chars_format::scientific, 14);
    const std::string_view s(buf, static_cast<size_t>(r.ptr - buf));  // d.dddddddddddddde±XX
    const size_t e = s.find('e');
    std::string digitos;
    digitos += s[0];
    digitos.append(s.substr(2, e - 2));
    int expoente = 0;
    std::string_view exp = s.substr(e + 1);
    // std::from_chars does not accept a leading '+' for integers, so it is removed before reading
    // the exponent.
    if (!exp.empty() && exp.front() == '+') exp.remove_prefix(1);
    std::from_chars(exp.data(), exp.data() + exp.size(), expoente);

    const int posicao = expoente + 1;  // digits before the point
    const int total = static_cast<int>(digitos.size());
    // A value below 1 gets zeros after the point: 0.0123 has exponent -2, posicao -1, so fracao is
    // "0" followed by the digits, "0123" once trailing zeros go.
    if (posicao <= 0) {
        inteiro = "0";
        fracao = std::string(static_cast<size_t>(-posicao), '0') + digitos;
    } else if (posicao >= total) {
        inteiro = digitos + std::string(static_cast<size_t>(posicao - total), '0');
        fracao.clear();
    } else {
        inteiro = digitos.substr(0, static_cast<size_t>(posicao));
        fracao = digitos.substr(static_cast<size_t>(posicao));
    }
    const size_t primeiro = inteiro.find_first_not_of('0');
    inteiro = primeiro == std::string::npos ? "0" : inteiro.substr(primeiro);
    while (!fracao.empty() && fracao.back() == '0') fracao.pop_back();
}

// |x| with two decimals, halves away from zero, on the 15-digit form. Returns whether the
// rounded value is negative (a value that rounds to zero is not).
bool DuasCasas(double x, std::string& inteiro, std::string& centavos) {
    std::string fracao;
    Partes15(x, inteiro, fracao);
    // The third decimal decides the rounding, so fracao is padded to at least three digits: 1.005
    // reads as "1" and "005", valor "100" rounds up to "101", giving 1,01.
    fracao.resize(std::max<size_t>(fracao.size(), 3), '0');
    std::string valor = inteiro + fracao.substr(0, 2);
    if (fracao[2] >= '5') {
        // The carry runs left over nines: 9.995 gives "999", which becomes "000" and then "1000",
        // so inteiro "10" and centavos "00".
        int i = static_cast<int>(valor.size()) - 1;
        while (i >= 0 && valor[static_cast<size_t>(i)] == '9') valor[static_cast<size_t>(i--)] = '0';
        if (i < 0) valor.insert(valor.begin(), '1');
        else ++valor[static_cast<size_t>(i)];
    }
    inteiro = valor.substr(0, valor.size() - 2);
    centavos = valor.substr(valor.size() - 2);
    const size_t primeiro = inteiro.find_first_not_of('0');
    inteiro = primeiro == std::string::npos ? "0" : inteiro.substr(primeiro);
    // -0.004 rounds to "000", so it is not negative and never prints as "-0,00".
    return x < 0 && valor.find_first_not_of('0') != std::string::npos;
}

std::string NaoFinito(double x) {
    if (std::isnan(x)) return "NAN";
    return x < 0 ? "-INF" : "INF";
}

// After Apara, at most one '+' is dropped; a second '+' gives 0. The whole rest must be read, so
// "12a" gives 0, and a value out of T's range gives 0 through result_out_of_range.
template <typename T>
T LeInteiro(std::string_view texto) {
    std::string_view s = Apara(texto);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty() || s.front() == '+') return 0;
    T v = 0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return 0;
    return v;
}

// The digits as a number through a mask whose '0' are the digit places: leading zeros fill the
// places that the number does not reach, and digits beyond the places go before the first one.
std::string MascaraNumero(std::string_view digitos, std::string_view mascara) {
    // Leading zeros are dropped and then refilled up to the place count: "123" through
    // "00/00/0000" gives "00/00/0123", while "123456789" has one overflow digit and gives
    // "123/45/6789".
    size_t inicio = digitos.find_first_not_of('0');
    std::string_view d = inicio == std::string_view::npos ? std::string_view{} : digitos.substr(inicio);
    size_t lugares = 0;
    for (char c : mascara) lugares += c == '0';
    std::string cheio;
    if (d.size() < lugares) cheio.assign(lugares - d.size(), '0');
    cheio.append(d);
    std::string r;
    size_t k = 0;
    bool primeiro = true;
    for (char c : mascara) {
        if (c != '0') {
            r += c;
            continue;
        }
        if (primeiro) {
            while (cheio.size() - k > lugares) r += cheio[k++];  // the overflow digits
            primeiro = false;
        }
        r += cheio[k++];
        --lugares;
    }
    return r;
}

// "dd/mm/yyyy" exactly, as a valid calendar date.
bool LeDataTela(std::string_view s, int& dia, int& mes, int& ano) {
    // Only the shape and the digits are checked here; day and month ranges are left to the
    // callers' DataValida, which lets "00/00/0000" pass so TextoParaData can return NullDate.
    if (s.size() != 10 || s[2] != '/' || s[5] != '/') return false;
    const std::string_view d = s.substr(0, 2), m = s.substr(3, 2), a = s.substr(6, 4);
    if (!SoDigitos(d) || !SoDigitos(m) || !SoDigitos(a)) return false;
    dia = (d[0] - '0') * 10 + (d[1] - '0');
    mes = (m[0] - '0') * 10 + (m[1] - '0');
    ano = std::stoi(std::string(a));
    return true;
}

// Far outside the years 1..9999 the calendar conversion is not defined.
constexpr double kLimiteDias = 3.0e6;

}  // namespace

TErroConversao& ErroConversao() { return tErroConversao; }

int32_t ParaInteiro(std::string_view texto) { return LeInteiro<int32_t>(texto); }

int64_t ParaInteiro64(std::string_view texto) { return LeInteiro<int64_t>(texto); }

// Every '.' is dropped before ',' becomes the point, so "1.234,56" reads as 1234.56 and "1.5" as
// 15. Texts like "inf" or "nan" that from_chars reads are turned into 0 by the finiteness check.
double ParaValor(std::string_view texto) {
    std::string s;
    s.reserve(texto.size());
    for (char c : Apara(texto)) {
        if (c == '.') continue;
        s += c == ',' ? '.' : c;
    }
    std::string_view v = s;
    if (!v.empty() && v.front() == '+') v.remove_prefix(1);
    if (v.empty() || v.front() == '+') return 0;
    double r = 0;
    const auto res = std::from_chars(v.data(), v.data() + v.size(), r);
    if (res.ec != std::errc() || res.ptr != v.data() + v.size() || !std::isfinite(r)) return 0;
    return r;
}

// The digit check runs before the empty check, so an empty field gives 0 with no error; twenty
// digits overflow int64_t and register "0011".
int64_t CampoInteiro(std::string_view campo) {
    tErroConversao.Limpa();
    if (!SoDigitos(campo)) {
        Registra(kCodigoNumero, campo);
        return 0;
    }
    if (campo.empty()) return 0;
    int64_t v = 0;
    const auto r = std::from_chars(campo.data(), campo.data() + campo.size(), v);
    if (r.ec != std::errc()) {  // too many digits
        Registra(kCodigoNumero, campo);
        return 0;
    }
    return v;
}

// Only digits pass, so the value never has decimals; ParaValor just reads it as a double.
double CampoValor(std::string_view campo) {
    tErroConversao.Limpa();
    if (!SoDigitos(campo)) {
        Registra(kCodigoNumero, campo);
        return 0;
    }
    return ParaValor(campo);
}

// A field of 10 characters or fewer has no rest and fails. "000000001234567" gives a = 12 and b =
// 34567, so 1234567 cents are divided once: 12345.67.
double CampoValor15(std::string_view campo) {
    tErroConversao.Limpa();
    const std::string_view inteiro = campo.substr(0, 10);
    const std::string_view resto = campo.size() > 10 ? campo.substr(10, 5) : std::string_view{};
    if (inteiro.empty() || resto.empty() || !SoDigitos(inteiro) || !SoDigitos(resto)) {
        Registra(kCodigoNumero, campo);
        return 0;
    }
    int64_t a = 0, b = 0;
    std::from_chars(inteiro.data(), inteiro.data() + inteiro.size(), a);
    std::from_chars(resto.data(), resto.data() + resto.size(), b);
    // a × 1000 + b ÷ 100 as one exact integer of cents, divided once: the nearest double
    return static_cast<double>(a * 100000 + b) / 100.0;
}

// 0.29 with n = 2 scales to 28.999999999999996, whose 15-digit form has integer part 29, giving
// 0.29; 1.005 scales to 100.49999999999999, read as 100.5, so the integer 100 gives 1.00.
double ValorTruncado(int n, double x) {
    if (!std::isfinite(x)) return x;
    const double escala = Potencia10(n);
    std::string inteiro, fracao;
    Partes15(x * escala, inteiro, fracao);
    double v = 0;
    std::from_chars(inteiro.data(), inteiro.data() + inteiro.size(), v);
    v /= escala;
    if (v == 0) return 0.0;  // never -0, which would print "-0,00"
    return x < 0 ? -v : v;
}

// Blank, short and all-zero fields give the zero date without error. A field longer than 8 digits
// overflows the mask, so "123456789" becomes "123/45/6789", fails the 10-character shape and
// registers "0212"; leading zeros are dropped first, so "0031122024" still reads as 31/12/2024.
std::string CampoData(std::string_view campo) {
    tErroConversao.Limpa();
    if (EmBranco(campo) || campo.size() < 8) return kDataZerada;
    if (!SoDigitos(campo)) {
        Registra(kCodigoData, campo);
        return kDataZerada;
    }
    if (campo.find_first_not_of('0') == std::string_view::npos) return kDataZerada;
    const std::string texto = MascaraNumero(campo, "00/00/0000");
    int dia, mes, ano;
    if (!LeDataTela(texto, dia, mes, ano) || !DataValida(ano, mes, dia)) {
        Registra(kCodigoData, campo);
        return kDataZerada;
    }
    return texto;
}

TDateTime TextoParaData(std::string_view texto, int modo) {
    std::string s(texto);
    if (modo == 1) {
        // Parts that start past the end of the text are empty, so a short text yields fewer than 8
        // digits and DataInvalida: "20241231" becomes "31122024".
        auto parte = [&](size_t pos, size_t n) { return pos < s.size() ? s.substr(pos, n) : std::string{}; };
        s = parte(6, 2) + parte(4, 2) + parte(0, 4);
    }
    const std::string d = Digitos(s);
    if (d.size() < 8) return DataInvalida;
    const std::string mascarado = MascaraNumero(d, "00/00/0000");
    int dia, mes, ano;
    if (!LeDataTela(mascarado, dia, mes, ano)) return DataInvalida;
    // Checked before DataValida, which would reject day 0, so an all-zero text gives NullDate
    // instead of DataInvalida.
    if (dia == 0 && mes == 0 && ano == 0) return NullDate;
    if (!DataValida(ano, mes, dia)) return DataInvalida;
    return EncodeDate(ano, mes, dia);
}

std::string DigitosParaData(std::string_view texto, int modo) {
    std::string d = Digitos(texto);
    if (modo == 1 && d.size() == 8) d = d.substr(6, 2) + d.substr(4, 2) + d.substr(0, 4);
    return MascaraNumero(d, "00/00/0000");
}

int ProblemaData(TDateTime data) {
    // The sentinels are checked before the range, since both lie below -kLimiteDias and would
    // otherwise give 2; NaN fails every comparison, hence the explicit isnan.
    if (data == DataInvalida) return 1;
    if (data == NullDate) return 0;
    if (std::isnan(data) || data > kLimiteDias) return 1;
    if (data < -kLimiteDias) return 2;
    const DataDecomposta d = DecodeDateTime(data);
    if (d.ano < 1900) return 2;
    // In 1900 only the first of January gives 2.
    if (d.ano == 1900) return (d.dia <= 1 && d.mes <= 1) ? 2 : 0;
    return d.ano <= 9999 ? 0 : 1;  // a five-digit year cannot be read back from dd/mm/yyyy
}

// Days are ignored: 01/02 against 31/01 gives 1.
int MesesEntre(TDateTime a, TDateTime b) {
    const DataDecomposta da = DecodeDateTime(a), db = DecodeDateTime(b);
    return (da.ano - db.ano) * 12 + da.mes - db.mes;
}

std::string DataTela(TDateTime data) {
    if (ProblemaData(data) != 0) return {};
    // NullDate passes ProblemaData with 0, so it reaches this line and shows the zero date.
    if (data == NullDate) return kDataZerada;
    return FormataDataHora("dd/mm/yyyy", data);
}

std::string DataArquivo(const std::string& formato, bool vazioSeNenhuma, TDateTime data) {
    // data > 0 leaves out day 0, negative days and both sentinels.
    if (data > 0 && data < kLimiteDias) return FormataDataHora(formato, data);
    return vazioSeNenhuma ? std::string{} : std::string("00000000");
}

std::string TextoSQL(std::string_view texto) {
    if (EmBranco(texto)) return "Null";
    std::string r;
    r.reserve(texto.size() + 2);
    r += '\'';
    for (char c : texto) {
        if (c == '\'') r += '\'';
        r += c;
    }
    r += '\'';
    return r;
}

std::string SimNaoSQL(bool sim) { return sim ? "'S'" : "'N'"; }

std::string InteiroSQL(int32_t n) { return n == 0 ? "Null" : std::to_string(n); }

std::string Inteiro64SQL(int64_t n) { return n == 0 ? "Null" : std::to_string(n); }

// std::to_chars without a format gives the shortest text that reads back to the same double.
std::string DecimalSQL(double x) {
    if (x == 0) return "Null";
    char buf[40];
    const auto r = std::to_chars(buf, buf + sizeof buf, x);
    return std::string(buf, r.ptr);
}

std::string ValorSQL(double x) {
    if (!std::isfinite(x)) return NaoFinito(x);
    std::string inteiro, centavos;
    const bool negativo = DuasCasas(x, inteiro, centavos);
    return (negativo ? "-" : "") + inteiro + "." + centavos;
}

std::string DataSQL(TDateTime data, bool soData, bool comMilissegundos) {
    // The negated comparison also sends NaN to NULL.
    if (!(data > NullDate) || data > kLimiteDias) return "NULL";
    const char* formato = soData ? "yyyy-mm-dd" : comMilissegundos ? "yyyy-mm-dd hh:nn:ss.zzz" : "yyyy-mm-dd hh:nn:ss";
    return "'" + FormataDataHora(formato, data) + "'";
}

std::string NumeroOuTexto(const std::string& padrao, int64_t n) { return n > 0 ? std::to_string(n) : padrao; }

std::string ZeroParaVazio(std::string_view texto) {
    return ParaValor(texto) > 0 ? std::string(texto) : std::string{};
}

std::string FormataValor(double x) {
    if (!std::isfinite(x)) return NaoFinito(x);
    std::string inteiro, centavos;
    const bool negativo = DuasCasas(x, inteiro, centavos);
    std::string r = negativo ? "-" : "";
    // A point goes before each digit whose count of digits left is a multiple of 3: "1234567"
    // gives "1.234.567".
    for (size_t i = 0; i < inteiro.size(); ++i) {
        if (i > 0 && (inteiro.size() - i) % 3 == 0) r += '.';
        r += inteiro[i];
    }
    return r + "," + centavos;
}

std::string Digitos(std::string_view texto) {
    std::string r;
    for (char c : texto)
        if (c >= '0' && c <= '9') r += c;
    return r;
}

std::string SemPontos(std::string_view texto) {
    std::string r;
    r.reserve(texto.size());
    for (char c : texto)
        if (c != '.') r += c;
    return r;
}

std::string PreencheCom(std::string_view texto, char caractere, int n, bool esquerda) {
    // Lengths count code points, so cutting keeps whole characters; n of 0 or less gives an empty
    // text. The filler is one byte per missing character.
    const size_t alvo = n > 0 ? static_cast<size_t>(n) : 0;
    const auto codigos = CodigosUtf8(texto);
    if (codigos.size() >= alvo) {
        if (codigos.size() == alvo) return std::string(texto);
        return Utf8DeCodigos(std::vector<char32_t>(codigos.begin(), codigos.begin() + static_cast<std::ptrdiff_t>(alvo)));
    }
    const std::string enchimento(alvo - codigos.size(), caractere);
    return esquerda ? enchimento + std::string(texto) : std::string(texto) + enchimento;
}

std::string Preenche(std::string_view texto, int n, bool esquerda) { return PreencheCom(texto, ' ', n, esquerda); }

std::string Zeros12(int64_t n) {
    // The magnitude is negated as unsigned, so INT64_MIN has no overflow; -5 gives
    // "-000000000005".
    const uint64_t magnitude = n < 0 ? 0ULL - static_cast<uint64_t>(n) : static_cast<uint64_t>(n);
    std::string s = std::to_string(magnitude);
    if (s.size() < 12) s.insert(0, 12 - s.size(), '0');
    return n < 0 ? "-" + s : s;
}

std::string FormataCNPJ(std::string_view texto) { return MascaraNumero(Digitos(texto), "00.000.000/0000-00"); }

std::string FormataPIS(std::string_view texto) {
    if (EmBranco(texto)) return {};
    return MascaraNumero(Digitos(texto), "000.00000.00-0");
}

std::string FormataCPF(std::string_view texto) {
    if (EmBranco(texto)) return {};
    return MascaraNumero(Digitos(texto), "000.000.000-00");
}

std::string FormataCEI(std::string_view texto) { return MascaraNumero(Digitos(texto), "000000000000"); }

std::string FormataCEP(std::string_view texto) {
    if (EmBranco(texto)) return {};
    return MascaraNumero(Digitos(texto), "00000-000");
}

std::string FormataInscricao(int tipo, int64_t numero) {
    if (numero == 0) return {};
    const std::string s = std::to_string(numero);
    if (tipo == kTipoInscricaoCNPJ) return FormataCNPJ(s);
    if (tipo == kTipoInscricaoCEI) return FormataCEI(s);
    return s;
}

// Unlike MascaraNumero there is no zero fill: "1234" as CNPJ gives "12.34", literals after the
// last digit are not added, and digits beyond the mask are appended bare.
std::string AplicaMascara(std::string_view digitos, std::string_view tipo) {
    std::string_view mascara;
    if (tipo == "CNPJ") mascara = "00.000.000/0000-00";
    else if (tipo == "PIS") mascara = "000.00000.00-0";
    else return std::string(digitos);
    std::string r;
    size_t m = 0;
    for (char c : digitos) {
        while (m < mascara.size() && mascara[m] != '0') r += mascara[m++];
        r += c;
        if (m < mascara.size()) ++m;
    }
    return r;
}

std::string FormataMascara(std::string_view valor, std::string_view mascara) {
    std::string_view corpo = mascara;
    char branco = ' ';
    bool guardaLiterais = false;
    const size_t n = mascara.size();
    // With both separators, "99999-999;0; " splits into body "99999-999", guardaLiterais off (the
    // '0') and blank ' '; with one separator only the flag is read.
    if (n >= 4 && mascara[n - 2] == ';' && mascara[n - 4] == ';') {
        branco = mascara[n - 1];
        guardaLiterais = mascara[n - 3] == '1';
        corpo = mascara.substr(0, n - 4);
    } else if (n >= 2 && mascara[n - 2] == ';') {
        guardaLiterais = mascara[n - 1] == '1';
        corpo = mascara.substr(0, n - 2);
    }
    const auto codigos = CodigosUtf8(valor);
    size_t v = 0;
    std::string r;
    for (size_t i = 0; i < corpo.size(); ++i) {
        const char c = corpo[i];
        switch (c) {
            case '!': case '>': case '<':
                continue;  // display directives, nothing to place
            case '0': case '9': case '#': case 'L': case 'l': case 'A': case 'a': case 'C': case 'c':
                if (v < codigos.size()) AcrescentaUtf8(r, codigos[v++]);
                else r += branco;
                continue;
            case '\\':
                if (i + 1 < corpo.size()) ++i;
                [[fallthrough]];
            default: {
                const char literal = corpo[i];
                // a value that keeps its literals carries them in its own text
                if (guardaLiterais && v < codigos.size() && codigos[v] == static_cast<unsigned char>(literal)) ++v;
                r += literal;
            }
        }
    }
    return r;
}

std::string FormataProtocolo(std::string_view texto) {
    // Groups past the end are empty but the points stay, so an empty text gives "...".
    auto grupo = [&](size_t pos) { return pos < texto.size() ? std::string(texto.substr(pos, 8)) : std::string{}; };
    return grupo(0) + "." + grupo(8) + "." + grupo(16) + "." + grupo(24);
}

int64_t SomaBytes(std::string_view texto) {
    int64_t soma = 0;
    // Each character counts by its Windows-1252 byte, not by its UTF-8 bytes.
    for (char c : Utf8ParaWin1252(texto)) soma += static_cast<unsigned char>(c);
    return soma;
}

std::string PrimeiroCaractere(std::string_view texto) {
    if (texto.empty()) return " ";
    std::string r;
    // The first code point is encoded again, so a multibyte character comes out whole.
    AcrescentaUtf8(r, CodigosUtf8(texto).front());
    return r;
}

std::string SubstituiTodos(std::string_view texto, std::string_view novo, const std::vector<std::string>& lista,
                           bool todos) {
    std::string r(texto);
    // Each listed text is replaced in the result of the ones before it, so a later entry can match
    // text that an earlier replacement put in: "? e ?" with novo "?" and lista {"a", "b"} in the
    // placeholder mode gives "a e b".
    if (todos) {
        for (const std::string& velho : lista) {
            if (velho.empty()) continue;
            std::string saida;
            size_t de = 0, achou;
            while ((achou = r.find(velho, de)) != std::string::npos) {
                saida.append(r, de, achou - de);
                saida.append(novo);
                de = achou + velho.size();
            }
            saida.append(r, de, std::string::npos);
            r = std::move(saida);
        }
    } else if (!novo.empty()) {
        size_t de = 0;
        for (const std::string& item : lista) {
            // placeholders are filled left to right; a value never becomes a placeholder itself
            const size_t achou = r.find(novo, de);
            if (achou == std::string::npos) break;
            r.replace(achou, novo.size(), item);
            de = achou + item.size();
        }
    }
    return r;
}

}  // namespace quil
