/*
 * Tests the collection-guide helpers: the modulo-11 check digit, the 44-digit barcode built from
 * cents, a date and a 17-digit guide identifier, the 48-digit typed line and its conversion back,
 * and the identifier generator. The generator takes a clock and a random source, so tests can
 * freeze or rewind time and read each field of the result. Every helper signals refused input by
 * returning an empty string.
 */
#include "guides/CodigoBarras.h"

#include <gtest/gtest.h>

#include <set>

namespace quil {
namespace {

// The cases show the rule: digits are weighted 2 to 9 from the right, and the check is 11 minus
// the remainder, except that remainders 0 and 1 give 0. For example, "12" weighs to 7, so the
// check is 4.
TEST(Modulo11, CasosDoResto) {
    struct Caso {
        const char* digitos;
        const char* esperado;
    };
    const Caso casos[] = {
        {"0", "0"},        // sum 0: remainder 0
        {"6", "0"},        // 12: remainder 1
        {"5", "1"},        // 10: remainder 10
        {"1", "9"},        // 2
        {"12", "4"},       // 1*3 + 2*2 = 7
        {"2998999", "0"},  // weighted sum 254, remainder 1
        {"899999", "6"},   // weighted sum 236, remainder 5
        {"9999999999", "0"},  // weights start again at 2 after 9: 441, remainder 1
        {"", ""},
        {"12a4", ""},
        {" 123", ""},
    };
    for (const Caso& c : casos) EXPECT_EQ(Modulo11(c.digitos), c.esperado) << c.digitos;
}

TEST(CodigoBarrasGuia, ExemploCalculadoAParte) {
    // The cents fill 11 digits from position 4 and the date fills 8 digits from position 19 as
    // year, month, day; the 17-digit identifier ends the barcode.
    const std::string barras = CodigoBarrasGuia(CentavosDoValor(1234.56), EncodeDate(2004, 6, 15), "00013784512343213");
    EXPECT_EQ(barras, "85870000012345602392004061500013784512343213");
    EXPECT_EQ(barras.substr(4, 11), "00000123456");
    EXPECT_EQ(barras.substr(19, 8), "20040615");
    const std::string linha = FormataLinhaDigitavel(barras);
    // The printed line is four 12-digit blocks, each ending in its own check digit, hence 0, 3, 6
    // and 9.
    EXPECT_EQ(LinhaDigitavelImpressa(linha), "858700000120 345602392003 406150001376 845123432139");
    EXPECT_EQ(DigitosVerificadores(barras), "0369");
    EXPECT_EQ(BarrasDaLinha(linha), barras);
}

TEST(CodigoBarrasGuia, EntradasRecusadas) {
    const TDateTime data = EncodeDate(2004, 6, 15);
    // A negative value, more cents than 11 digits hold, a null date and an identifier that is not
    // 17 digits are each refused; 99,999,999,999 cents is the largest value accepted.
    EXPECT_EQ(CodigoBarrasGuia(-1, data, "00013784512343213"), "");
    EXPECT_EQ(CodigoBarrasGuia(100'000'000'000LL, data, "00013784512343213"), "");
    EXPECT_EQ(CodigoBarrasGuia(100, NullDate, "00013784512343213"), "");
    EXPECT_EQ(CodigoBarrasGuia(100, data, "0001378451234321"), "");
    EXPECT_EQ(CodigoBarrasGuia(100, data, "0001378451234321x"), "");
    EXPECT_EQ(CodigoBarrasGuia(99'999'999'999LL, data, "00013784512343213").substr(4, 11), "99999999999");
    // Inputs of 43 digits, 43 digits plus a letter, and 45 digits are not barcodes.
    for (const char* texto : {"", "8587000001234560239200406150001378451234321", "8587000001234560239200406150001378451234321x",
                              "858700000123456023920040615000137845123432133"}) {
        EXPECT_EQ(FormataLinhaDigitavel(texto), "") << texto;
        EXPECT_EQ(DigitosVerificadores(texto), "") << texto;
    }
    // Only the bare 48-digit line is accepted: one digit short, or the printed form with spaces,
    // is refused.
    EXPECT_EQ(BarrasDaLinha("85870000012034560239200340615000137684512343213"), "");   // 47
    EXPECT_EQ(BarrasDaLinha("858700000120 345602392003 406150001376 845123432139"), "");
}

TEST(CentavosDoValor, ArredondaOValor) {
    EXPECT_EQ(CentavosDoValor(1234.56), 123456);
    // Times 100 this lands just under 29, so the value must be rounded, not truncated.
    EXPECT_EQ(CentavosDoValor(0.29), 29);    // 28.999999999999996 in binary
    EXPECT_EQ(CentavosDoValor(1e9 + 0.07), 100000000007);
    EXPECT_EQ(CentavosDoValor(0.0), 0);
}

TEST(NumeroGuia, LeiauteDoRelogio) {
    // 01/01/2007 10:30:45.123, random 4321 → the identifier of the worked example.
    TDateTime instante = EncodeDate(2007, 1, 1) + EncodeTime(10, 30, 45, 123);
    // The layout is a 4-digit day count (01/01/2007 is day 1), the milliseconds of the day
    // (10:30:45.123 is 37845123), the 4 random digits, then the check over the first 16.
    TGeradorNumeroGuia g({[&] { return instante; }, [] { return 4321; }});
    EXPECT_EQ(g.Proximo(), "00013784512343213");
    // The day count wraps round on 18/05/2034 (day 10000) and keeps four digits.
    struct Caso {
        TDateTime dia;
        const char* dias;
    };
    // The day count is kept modulo 10000, so 18/05/2034, day 10000, reads 0000.
    const Caso casos[] = {{EncodeDate(2034, 5, 17), "9999"}, {EncodeDate(2034, 5, 18), "0000"},
                          {EncodeDate(2034, 5, 19), "0001"}, {EncodeDate(2026, 12, 13), "7287"}};
    for (const Caso& c : casos) {
        const TDateTime fim = c.dia + EncodeTime(23, 59, 59, 999);
        const std::string n = TGeradorNumeroGuia({[&] { return fim; }, [] { return 0; }}).Proximo();
        ASSERT_EQ(n.size(), 17u);
        EXPECT_EQ(n.substr(0, 4), c.dias);
        EXPECT_EQ(n.substr(4, 8), "86399999");
        EXPECT_EQ(n.substr(16), Modulo11(n.substr(0, 16)));
    }
}

TEST(NumeroGuia, RelogioParadoOuParaTrasDaIdentificadoresDistintos) {
    // 10,000 identifiers with a clock that never moves, across midnight and the day wrap.
    const TDateTime parado = EncodeDate(2034, 5, 17) + EncodeTime(23, 59, 59, 995);
    // A stopped clock still yields one millisecond more per call, so the run crosses midnight and
    // the day wrap without a repeat.
    TGeradorNumeroGuia g({[&] { return parado; }, [] { return 9998; }});
    std::set<std::string> vistos;
    std::string anterior;
    for (int i = 0; i < 10'000; ++i) {
        const std::string n = g.Proximo();
        ASSERT_EQ(n.size(), 17u);
        ASSERT_TRUE(SoDigitos(n));
        ASSERT_EQ(n.substr(16), Modulo11(n.substr(0, 16)));
        ASSERT_TRUE(vistos.insert(n).second) << "repetido: " << n;
        const std::string barras = CodigoBarrasGuia(1, EncodeDate(2034, 5, 17), n);
        ASSERT_EQ(BarrasDaLinha(FormataLinhaDigitavel(barras)), barras);
    }
    // A clock that goes back still moves forward by a millisecond.
    TDateTime t = EncodeDate(2026, 12, 13) + EncodeTime(12, 0, 0, 500);
    TGeradorNumeroGuia h({[&] { return t; }, [] { return 0; }});
    const std::string a = h.Proximo();
    // Going a second back still gives 500 + 1 ms, just after the previous identifier.
    t -= EncodeTime(0, 0, 1);
    const std::string b = h.Proximo();
    EXPECT_EQ(a.substr(4, 8), "43200500");
    EXPECT_EQ(b.substr(4, 8), "43200501");
}

TEST(NumeroGuia, GeradorDoProgramaNaoEspera) {
    std::set<std::string> vistos;
    for (int i = 0; i < 10'000; ++i) ASSERT_TRUE(vistos.insert(NumeroGuia()).second);
}

TEST(LinhaProvisoria, NovesComSeusDigitos) {
    const std::string l = LinhaProvisoria();
    ASSERT_EQ(l.size(), 48u);
    // The barcode behind the provisional line is 44 nines.
    EXPECT_EQ(BarrasDaLinha(l), std::string(44, '9'));
}

}  // namespace
}  // namespace quil
