// Conversions, amounts, dates, masks and SQL literal texts.
#include <gtest/gtest.h>

#include <cmath>
#include <latch>
#include <limits>
#include <string>
#include <thread>

#include "core/Formatacao.h"

using namespace quil;

namespace {

// --- ValorTruncado ---

struct CasoTruncado {
    // Number of decimal places kept.
    int casas;
    // Input, often written as an arithmetic expression so the double carries the rounding error it
    // produces.
    double valor;
    double esperado;
};

class UtilitariosValorTruncado : public ::testing::TestWithParam<CasoTruncado> {};

TEST_P(UtilitariosValorTruncado, TruncaSemArredondar) {
    const auto& c = GetParam();
    // Arguments go as places first, then the value.
    const double r = ValorTruncado(c.casas, c.valor);
    EXPECT_EQ(r, c.esperado) << c.valor;  // exact: the nearest double of the decimal expected
    // -0.0 compares equal to 0.0, so EXPECT_EQ alone cannot catch a negative zero; signbit tells
    // them apart.
    EXPECT_FALSE(std::signbit(r) && r == 0) << "zero negativo para " << c.valor;
}

// 0.29 is stored just below 0.29, and 0.29*100 gives 28.999999999999996, so plain truncation would
// yield 0.28; each of these cases must come back exact.
INSTANTIATE_TEST_SUITE_P(
    Casos, UtilitariosValorTruncado,
    ::testing::Values(
        // x*100 falls just short of the integer: int(x*100) would lose a cent
        CasoTruncado{2, 0.29, 0.29}, CasoTruncado{2, 0.57, 0.57}, CasoTruncado{2, 1.15, 1.15},
        CasoTruncado{2, 4.35, 4.35}, CasoTruncado{2, 0.1 + 0.2, 0.3}, CasoTruncado{2, 100 * 0.07, 7.0},
        // truncation, never rounding (half-even or otherwise)
        CasoTruncado{2, 1.005, 1.0}, CasoTruncado{2, 2.675, 2.67}, CasoTruncado{2, 1.999, 1.99},
        CasoTruncado{2, 123.456, 123.45}, CasoTruncado{2, 1234.56 * 0.08, 98.76}, CasoTruncado{0, 12.9, 12.0},
        CasoTruncado{4, 0.123456, 0.1234},
        // toward zero for negatives
        CasoTruncado{2, -0.29, -0.29}, CasoTruncado{2, -1.999, -1.99}, CasoTruncado{2, -1.005, -1.0},
        // large amounts
        CasoTruncado{2, 9999999999999.99, 9999999999999.99}, CasoTruncado{2, 12345678901.234, 12345678901.23},
        CasoTruncado{2, 1e13, 1e13},
        // tiny values: the 15-digit text would be an exponent form; they are simply 0
        CasoTruncado{2, 1e-7, 0.0}, CasoTruncado{2, -1e-7, 0.0}, CasoTruncado{2, 4.9e-324, 0.0},
        CasoTruncado{2, 0.0, 0.0}));

// --- Money and numbers ---

TEST(UtilitariosValor, FormataValorComVirgulaEPontos) {
    // Unlike ValorTruncado, FormataValor rounds to cents: 999.995 becomes 1.000,00, and 2.675
    // becomes 2,68 even though it is stored just below; -0.001 rounds to zero and prints with no
    // sign.
    struct {
        double x;
        const char* texto;
    } casos[] = {
        {1234.5, "1.234,50"}, {0, "0,00"}, {-1234.5, "-1.234,50"}, {1234567.891, "1.234.567,89"},
        {0.29, "0,29"}, {100, "100,00"}, {999.995, "1.000,00"}, {0.005, "0,01"}, {2.675, "2,68"},
        {-0.001, "0,00"}, {9999999999999.99, "9.999.999.999.999,99"}, {123456.789, "123.456,79"},
    };
    // The streamed value names the failing case in the output.
    for (const auto& c : casos) EXPECT_EQ(FormataValor(c.x), c.texto) << c.x;
}

// ParaInteiro trims surrounding blanks and accepts a sign; any other character, an empty text, or
// a value beyond 32 bits gives 0.
TEST(UtilitariosValor, LeituraDeTextos) {
    EXPECT_EQ(ParaInteiro("123"), 123);
    EXPECT_EQ(ParaInteiro(" 42 "), 42);
    EXPECT_EQ(ParaInteiro("-7"), -7);
    EXPECT_EQ(ParaInteiro("+7"), 7);
    // A trailing letter fails the whole text rather than reading the leading digits.
    EXPECT_EQ(ParaInteiro("12a"), 0);
    EXPECT_EQ(ParaInteiro(""), 0);
    // 99999999999 does not fit in 32 bits, so it gives 0 rather than a wrapped value.
    EXPECT_EQ(ParaInteiro("99999999999"), 0);
    EXPECT_EQ(ParaInteiro64("12345678901234"), 12345678901234);
    EXPECT_EQ(ParaInteiro64("1,5"), 0);

    // ParaValor reads Brazilian notation: a dot groups thousands and a comma marks the decimals.
    EXPECT_DOUBLE_EQ(ParaValor("1.234,56"), 1234.56);
    EXPECT_DOUBLE_EQ(ParaValor("12,5"), 12.5);
    EXPECT_DOUBLE_EQ(ParaValor("-3,25"), -3.25);
    EXPECT_DOUBLE_EQ(ParaValor("1.000"), 1000.0);  // a "." is never a decimal point
    // Text that is not a number gives 0.
    EXPECT_EQ(ParaValor("abc"), 0);
    EXPECT_EQ(ParaValor(""), 0);
    // More than one comma makes the text invalid, so the result is 0.
    EXPECT_EQ(ParaValor("1,2,3"), 0);
}

// --- File fields and the conversion error register ---

TEST(UtilitariosCampo, CamposNumericos) {
    // ErroConversao returns a register that each Campo* call clears before converting and fills
    // with a code and the raw text on failure; the reference stays valid across calls.
    auto& erro = ErroConversao();
    EXPECT_EQ(CampoInteiro("00123"), 123);
    EXPECT_FALSE(erro.Ocorreu());
    // Leading zeros are accepted, but a blank inside the digits is not.
    EXPECT_EQ(CampoInteiro("12 3"), 0);
    EXPECT_EQ(erro.codigo, "0011");
    EXPECT_EQ(erro.texto, "12 3");
    // Overflow gives 0 and the same code 0011.
    EXPECT_EQ(CampoInteiro("99999999999999999999"), 0);
    EXPECT_EQ(erro.codigo, "0011");
    EXPECT_EQ(CampoInteiro("7"), 7);
    EXPECT_FALSE(erro.Ocorreu()) << "cada campo limpa o registro";

    // CampoValor reads whole numbers only; a comma makes the field invalid.
    EXPECT_EQ(CampoValor("12345"), 12345.0);
    EXPECT_EQ(CampoValor("12,34"), 0);
    EXPECT_EQ(erro.codigo, "0011");

    // Fifteen digits with the last two as cents: 1234567 / 100 = 12345.67, compared exactly
    // against the nearest double.
    EXPECT_EQ(CampoValor15("000000001234567"), 12345.67);
    EXPECT_FALSE(erro.Ocorreu());
    // 29 cents comes back exactly as 0.29, without the cent lost to 0.28.
    EXPECT_EQ(CampoValor15("000000000000029"), 0.29);
    EXPECT_EQ(CampoValor15("999999999999999"), 9999999999999.99);
    EXPECT_EQ(CampoValor15("000000000000000"), 0.0);
    EXPECT_EQ(CampoValor15("00000000123456X"), 0);
    EXPECT_EQ(erro.codigo, "0011");
    EXPECT_EQ(erro.texto, "00000000123456X");
    // A field with fewer than fifteen digits is rejected with the same code.
    EXPECT_EQ(CampoValor15("0000000012"), 0);
    EXPECT_EQ(erro.codigo, "0011");
}

// CampoData reads eight digits as ddmmyyyy; all zeros, all blanks, empty or short fields give
// "00/00/0000" with no error, while a full field that is not a real date gives "00/00/0000" and
// code 0212.
TEST(UtilitariosCampo, CampoData) {
    struct {
        const char* campo;
        const char* texto;
        const char* erro;
    } casos[] = {
        {"11052009", "11/05/2009", ""}, {"29022004", "29/02/2004", ""}, {"00000000", "00/00/0000", ""},
        {"        ", "00/00/0000", ""}, {"1105", "00/00/0000", ""},  {"", "00/00/0000", ""},
        {"31022004", "00/00/0000", "0212"}, {"29022003", "00/00/0000", "0212"}, {"AB052009", "00/00/0000", "0212"},
        {"31/12/04", "00/00/0000", "0212"}, {"01010000", "00/00/0000", "0212"}, {"00052009", "00/00/0000", "0212"},
    };
    // Each case checks both the text returned and the error left in the register.
    for (const auto& c : casos) {
        EXPECT_EQ(CampoData(c.campo), c.texto) << c.campo;
        EXPECT_EQ(ErroConversao().codigo, c.erro) << c.campo;
        // The raw text is checked only on failure, because success leaves the register cleared.
        if (*c.erro) {
            EXPECT_EQ(ErroConversao().texto, c.campo);
        }
    }
}

// A background job reads a file while the window thread converts its own fields: neither may
// see the other's errors.
TEST(UtilitariosCampo, RegistroDeErroPorThread) {
    // Clears this thread's register, so the final check reflects only this test.
    ErroConversao().Limpa();
    // The latches force the order: first fails, then second converts twice, and only then does
    // first read its register. A shared register would show first the 0212 or the empty code left
    // by second.
    std::latch primeiroErrou(1), segundoTerminou(1);
    std::string codigoPrimeiro, textoPrimeiro, codigoSegundoAposLimpar, codigoSegundoFinal;
    // This thread fails a conversion, then waits until the other thread has finished before
    // reading its own register.
    std::thread primeiro([&] {
        CampoInteiro("ABC");
        primeiroErrou.count_down();
        segundoTerminou.wait();
        codigoPrimeiro = ErroConversao().codigo;
        textoPrimeiro = ErroConversao().texto;
    });
    // This thread starts only after the first has failed, then clears its own register and fails a
    // date.
    std::thread segundo([&] {
        primeiroErrou.wait();
        CampoInteiro("123");
        codigoSegundoAposLimpar = ErroConversao().codigo;
        CampoData("31022004");
        codigoSegundoFinal = ErroConversao().codigo;
        segundoTerminou.count_down();
    });
    primeiro.join();
    segundo.join();
    EXPECT_EQ(codigoPrimeiro, "0011");
    EXPECT_EQ(textoPrimeiro, "ABC");
    // The successful 123 cleared this thread's register, whatever the other thread left in its
    // own.
    EXPECT_EQ(codigoSegundoAposLimpar, "");
    EXPECT_EQ(codigoSegundoFinal, "0212");
    // The main thread never converted anything after the clear, so its register is still empty.
    EXPECT_FALSE(ErroConversao().Ocorreu());
}

// --- Dates ---

struct CasoData {
    // Text to read as a date.
    const char* texto;
    // Selects the layout: 0 reads dd/mm/yyyy or eight ddmmyyyy digits, 1 reads yyyymmdd.
    int modo;
    TDateTime esperado;
};

class UtilitariosTextoParaData : public ::testing::TestWithParam<CasoData> {};

// TextoParaData takes the text and the layout and returns a date.
TEST_P(UtilitariosTextoParaData, Le) {
    const auto& c = GetParam();
    EXPECT_EQ(TextoParaData(c.texto, c.modo), c.esperado) << c.texto << " modo " << c.modo;
}

// All zeros give NullDate; any other unreadable or impossible text gives DataInvalida, for example
// 29/02/1900, since 1900 is not a leap year, or a one-digit day or month without padding.
INSTANTIATE_TEST_SUITE_P(
    Casos, UtilitariosTextoParaData,
    ::testing::Values(CasoData{"00/00/0000", 0, NullDate}, CasoData{"31/02/2004", 0, DataInvalida},
                      CasoData{"29/02/2004", 0, EncodeDate(2004, 2, 29)}, CasoData{"29/02/2003", 0, DataInvalida},
                      CasoData{"29/02/2000", 0, EncodeDate(2000, 2, 29)}, CasoData{"29/02/1900", 0, DataInvalida},
                      CasoData{"11052009", 0, EncodeDate(2009, 5, 11)}, CasoData{"", 0, DataInvalida},
                      CasoData{"1/5/2009", 0, DataInvalida}, CasoData{"  /  /    ", 0, DataInvalida},
                      CasoData{"32/01/2009", 0, DataInvalida}, CasoData{"01/13/2009", 0, DataInvalida},
                      CasoData{"20040229", 1, EncodeDate(2004, 2, 29)}, CasoData{"20040231", 1, DataInvalida},
                      CasoData{"00000000", 1, NullDate}, CasoData{"2009", 1, DataInvalida}));

// DigitosParaData turns digits into dd/mm/yyyy, with an optional layout argument of 1 for
// yyyymmdd.
TEST(UtilitariosData, DigitosParaData) {
    EXPECT_EQ(DigitosParaData("11052009"), "11/05/2009");
    EXPECT_EQ(DigitosParaData("20090511", 1), "11/05/2009");
    EXPECT_EQ(DigitosParaData("1052009"), "01/05/2009");  // the digits as a number
    // An empty text gives the all-zero date.
    EXPECT_EQ(DigitosParaData(""), "00/00/0000");
    // Text that is already formatted comes back unchanged.
    EXPECT_EQ(DigitosParaData("11/05/2009"), "11/05/2009");
}

// ProblemaData gives 0 for a usable date or NullDate, 1 for DataInvalida, NaN or any day after
// 31/12/9999, and 2 for 1 January 1900 or earlier; DataTela is empty whenever the problem is not
// 0, and drops the time of day otherwise.
TEST(UtilitariosData, ProblemaDataEDataTela) {
    struct {
        TDateTime data;
        int problema;
        const char* tela;
    } casos[] = {
        {DataInvalida, 1, ""},
        {NullDate, 0, "00/00/0000"},
        {EncodeDate(1899, 12, 31), 2, ""},
        {EncodeDate(1900, 1, 1), 2, ""},
        {EncodeDate(1900, 1, 2), 0, "02/01/1900"},
        {EncodeDate(2009, 5, 11) + 0.75, 0, "11/05/2009"},
        {EncodeDate(9999, 12, 31), 0, "31/12/9999"},
        {EncodeDate(9999, 12, 31) + 1, 1, ""},
        {std::numeric_limits<double>::quiet_NaN(), 1, ""},
        {1e300, 1, ""},
        {-1e300, 2, ""},
    };
    // Each case checks both functions on the same value.
    for (const auto& c : casos) {
        EXPECT_EQ(ProblemaData(c.data), c.problema) << c.data;
        EXPECT_EQ(DataTela(c.data), c.tela) << c.data;
    }
}

// DataArquivo writes the date in the given format; when the flag is true, NullDate becomes an
// empty text instead of zeros, and an invalid date is written as zeros.
TEST(UtilitariosData, DataArquivoEMesesEntre) {
    const TDateTime d = EncodeDate(2009, 5, 11);
    EXPECT_EQ(DataArquivo("ddmmyyyy", false, d), "11052009");
    EXPECT_EQ(DataArquivo("yyyymmdd", true, d), "20090511");
    // With the flag false, NullDate is written as zeros.
    EXPECT_EQ(DataArquivo("ddmmyyyy", false, NullDate), "00000000");
    EXPECT_EQ(DataArquivo("ddmmyyyy", true, NullDate), "");
    EXPECT_EQ(DataArquivo("ddmmyyyy", false, DataInvalida), "00000000");

    // MesesEntre subtracts month numbers and ignores the days: from 30 November 2009 to 1 February
    // 2010 gives 3, the reverse order gives -3, and dates within the same month give 0.
    EXPECT_EQ(MesesEntre(EncodeDate(2010, 2, 1), EncodeDate(2009, 11, 30)), 3);
    EXPECT_EQ(MesesEntre(EncodeDate(2009, 11, 30), EncodeDate(2010, 2, 1)), -3);
    EXPECT_EQ(MesesEntre(EncodeDate(2009, 5, 31), EncodeDate(2009, 5, 1)), 0);
}

// --- SQL literal texts ---

TEST(UtilitariosSQL, Literais) {
    // TextoSQL doubles single quotes, so the injection text stays a single literal.
    EXPECT_EQ(TextoSQL("O'Brien"), "'O''Brien'");
    EXPECT_EQ(TextoSQL("'; DROP TABLE X; --"), "'''; DROP TABLE X; --'");
    // Text made only of blanks becomes Null, while any other text keeps its spaces.
    EXPECT_EQ(TextoSQL("  "), "Null");
    EXPECT_EQ(TextoSQL(" a "), "' a '");
    EXPECT_EQ(TextoSQL("Ação"), "'Ação'");
    EXPECT_EQ(SimNaoSQL(true), "'S'");
    EXPECT_EQ(SimNaoSQL(false), "'N'");
    // Zero becomes Null for whole and decimal numbers.
    EXPECT_EQ(InteiroSQL(0), "Null");
    EXPECT_EQ(InteiroSQL(-5), "-5");
    EXPECT_EQ(Inteiro64SQL(12345678901234), "12345678901234");
    EXPECT_EQ(Inteiro64SQL(0), "Null");
    EXPECT_EQ(DecimalSQL(0), "Null");
    EXPECT_EQ(DecimalSQL(0.1), "0.1");
    EXPECT_EQ(DecimalSQL(-2.5), "-2.5");

    // ValorSQL always writes two decimals with a dot, and zero stays 0.00 instead of Null.
    EXPECT_EQ(ValorSQL(1234.5), "1234.50");
    EXPECT_EQ(ValorSQL(0), "0.00");
    EXPECT_EQ(ValorSQL(-2.5), "-2.50");
    EXPECT_EQ(ValorSQL(0.285), "0.29");
    EXPECT_EQ(ValorSQL(-0.285), "-0.29");
    // A value that rounds to zero is written with no sign.
    EXPECT_EQ(ValorSQL(-0.004), "0.00");
    EXPECT_EQ(ValorSQL(1e13), "10000000000000.00");

    const TDateTime d = EncodeDate(2009, 5, 11);
    // The time carries 250 milliseconds, so the three forms below differ.
    const TDateTime dh = d + EncodeTime(13, 45, 10, 250);
    EXPECT_EQ(DataSQL(d), "'2009-05-11'");
    // A true second argument keeps only the date; false adds the time, and a true third argument
    // also adds milliseconds.
    EXPECT_EQ(DataSQL(dh, true), "'2009-05-11'");
    EXPECT_EQ(DataSQL(dh, false), "'2009-05-11 13:45:10'");
    EXPECT_EQ(DataSQL(dh, false, true), "'2009-05-11 13:45:10.250'");
    // NullDate gives NULL without quotes.
    EXPECT_EQ(DataSQL(NullDate), "NULL");

    // NumeroOuTexto gives the number as text when it is not zero, and the given text when it is.
    EXPECT_EQ(NumeroOuTexto("Null", 0), "Null");
    EXPECT_EQ(NumeroOuTexto("Null", 7), "7");
    // ZeroParaVazio empties "0" and any text that is not a number, but keeps nonzero values such
    // as "0,5".
    EXPECT_EQ(ZeroParaVazio("0"), "");
    EXPECT_EQ(ZeroParaVazio("abc"), "");
    EXPECT_EQ(ZeroParaVazio("12"), "12");
    EXPECT_EQ(ZeroParaVazio("0,5"), "0,5");
}

// --- Display and file texts ---

TEST(UtilitariosMascara, DocumentosECEP) {
    // FormataCNPJ keeps only the digits, pads them to 14 with zeros on the left, and masks them.
    EXPECT_EQ(FormataCNPJ("11222333000181"), "11.222.333/0001-81");
    EXPECT_EQ(FormataCNPJ("11.222.333/0001-81"), "11.222.333/0001-81");
    EXPECT_EQ(FormataCNPJ("191"), "00.000.000/0001-91");
    EXPECT_EQ(FormataCNPJ(""), "00.000.000/0000-00");
    EXPECT_EQ(FormataCNPJ("111222333000181"), "111.222.333/0001-81");  // no digit lost
    // PIS is padded to 11 digits; a blank input gives an empty text.
    EXPECT_EQ(FormataPIS("1234567890"), "012.34567.89-0");
    EXPECT_EQ(FormataPIS("17012345673"), "170.12345.67-3");
    EXPECT_EQ(FormataPIS(" "), "");
    EXPECT_EQ(FormataCPF("52998224725"), "529.982.247-25");
    EXPECT_EQ(FormataCPF("191"), "000.000.001-91");
    EXPECT_EQ(FormataCPF(""), "");
    // CEI is only zero-padded to 12 digits, with no mask.
    EXPECT_EQ(FormataCEI("123"), "000000000123");
    EXPECT_EQ(FormataCEP("1310100"), "01310-100");
    EXPECT_EQ(FormataCEP(""), "");
    // Type 1 is masked as a CNPJ, type 2 is padded to 12 digits, and type 0 is left plain; a zero
    // number gives an empty text.
    EXPECT_EQ(FormataInscricao(1, 11222333000181), "11.222.333/0001-81");
    EXPECT_EQ(FormataInscricao(2, 123456789010), "123456789010");
    EXPECT_EQ(FormataInscricao(2, 37), "000000000037");
    EXPECT_EQ(FormataInscricao(1, 0), "");
    EXPECT_EQ(FormataInscricao(0, 55), "55");

    // AplicaMascara fills the named mask only as far as the digits reach and returns input
    // unchanged when the mask name is unknown.
    EXPECT_EQ(AplicaMascara("11222333000181", "CNPJ"), "11.222.333/0001-81");
    EXPECT_EQ(AplicaMascara("12345678900", "PIS"), "123.45678.90-0");
    EXPECT_EQ(AplicaMascara("1234", "CNPJ"), "12.34");
    EXPECT_EQ(AplicaMascara("123", "OUTRO"), "123");

    // The mask text holds the pattern, a flag and a blank character: with flag 0, only the digits
    // are placed and missing positions take the blank; with flag 1, the literals are already in
    // the input; a backslash makes the next character literal.
    EXPECT_EQ(FormataMascara("01310100", "99999-999;0; "), "01310-100");
    EXPECT_EQ(FormataMascara("123", "99999-999;0;_"), "123__-___");
    EXPECT_EQ(FormataMascara("01310100", "00.000-000"), "01.310-100");
    EXPECT_EQ(FormataMascara("12345678900", "000.00000.00-0;0;0"), "123.45678.90-0");
    EXPECT_EQ(FormataMascara("01310-100", "99999-999;1;_"), "01310-100");
    EXPECT_EQ(FormataMascara("123456", "99\\-9999"), "12-3456");
}

// Preenche counts characters, not bytes; true pads on the left, false on the right, and longer
// text is cut to the length.
TEST(UtilitariosTextoArquivo, PreencheEAfins) {
    EXPECT_EQ(Preenche("ABC", 5, true), "  ABC");
    EXPECT_EQ(Preenche("ABC", 5, false), "ABC  ");
    EXPECT_EQ(Preenche("ABCDEF", 3, true), "ABC");
    EXPECT_EQ(Preenche("AÇÃO", 6, false), "AÇÃO  ");  // six characters, six bytes in the file
    EXPECT_EQ(Preenche("AÇÃO", 2, false), "AÇ");
    // A length of 0 gives an empty text.
    EXPECT_EQ(Preenche("X", 0, false), "");
    EXPECT_EQ(PreencheCom("12", '0', 5, true), "00012");
    // Zeros12 pads to 12 digits but never cuts a longer number.
    EXPECT_EQ(Zeros12(123), "000000000123");
    EXPECT_EQ(Zeros12(1234567890123), "1234567890123");
    EXPECT_EQ(Digitos("11.222.333/0001-81"), "11222333000181");
    EXPECT_EQ(SemPontos("1.234,5"), "1234,5");
    EXPECT_EQ(FormataProtocolo("ABCDEFGH12345678abcdefgh87654321"), "ABCDEFGH.12345678.abcdefgh.87654321");
    // 'A' (65) plus 'B' (66) gives 131, and each of "€ç" counts as one byte, 0x80 and 0xE7, as in
    // the Windows-1252 code page.
    EXPECT_EQ(SomaBytes("AB"), 131);
    EXPECT_EQ(SomaBytes("€ç"), 0x80 + 0xE7);
    // An empty text gives a single space, and a multi-byte first character is kept whole.
    EXPECT_EQ(PrimeiroCaractere(""), " ");
    EXPECT_EQ(PrimeiroCaractere("Ção"), "Ç");

    // With true, every occurrence of each listed string is replaced by the new text; with false,
    // each placeholder in turn takes the next value, and placeholders beyond the list stay as they
    // are.
    EXPECT_EQ(SubstituiTodos("a-b.c-d", "", {"-", "."}, true), "abcd");
    EXPECT_EQ(SubstituiTodos("aaa", "b", {"a"}, true), "bbb");
    EXPECT_EQ(SubstituiTodos("? e ?", "?", {"A", "B"}, false), "A e B");
    EXPECT_EQ(SubstituiTodos("? e ?", "?", {"A"}, false), "A e ?");
    // a value that contains the placeholder is not filled in again
    EXPECT_EQ(SubstituiTodos("? e ?", "?", {"x?", "B"}, false), "x? e B");
}

}  // namespace
