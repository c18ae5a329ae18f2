// Check digits of the registration numbers and the name rules.
#include <gtest/gtest.h>

#include <string>

#include "core/Validacao.h"

using namespace quil;

namespace {

// motivo only labels a failure message; numero and valido make up the case.
struct CasoNumero {
    int64_t numero;
    bool valido;
    const char* motivo;
};

class UtilitariosCNPJ : public ::testing::TestWithParam<CasoNumero> {};

// Both entry points run against one table, so ValidaCNPJ and ValidaInscricao with the CNPJ type
// must agree on every row.
TEST_P(UtilitariosCNPJ, Valida) {
    const auto& c = GetParam();
    EXPECT_EQ(ValidaCNPJ(c.numero), c.valido) << c.numero << " " << c.motivo;
    EXPECT_EQ(ValidaInscricao(kTipoInscricaoCNPJ, c.numero), c.valido) << c.numero;
}

// Each number is an int64, so leading zeros are implied: 12345000165 stands for 00012345000165 and
// 191 for 00000000000191. Changing either check digit (…82, …91) fails. Zero, a 15-digit value and
// a negative value are refused.
INSTANTIATE_TEST_SUITE_P(
    Casos, UtilitariosCNPJ,
    ::testing::Values(CasoNumero{11222333000181, true, "conhecido"},
                      CasoNumero{12345000165, true, "zeros a esquerda"},
                      CasoNumero{191, true, "so os digitos finais"},
                      CasoNumero{0, false, "todos zeros"},
                      CasoNumero{11222333000182, false, "segundo digito errado"},
                      CasoNumero{11222333000191, false, "primeiro digito errado"},
                      CasoNumero{111222333000181, false, "15 digitos"},
                      CasoNumero{-11222333000181, false, "negativo"}));

class UtilitariosCEI : public ::testing::TestWithParam<CasoNumero> {};

// The same table is run through ValidaInscricao with the CEI type. Twelve digits is the longest
// form accepted, since 1000000000000 (13 digits) fails.
TEST_P(UtilitariosCEI, Valida) {
    const auto& c = GetParam();
    EXPECT_EQ(ValidaCEI(c.numero), c.valido) << c.numero << " " << c.motivo;
    EXPECT_EQ(ValidaInscricao(kTipoInscricaoCEI, c.numero), c.valido) << c.numero;
}

// The sum's last two digits are added and only the units of that addition count: a sum of
// 173 gives 7 + 3 = 10 → 0 → digit 0, where 10 − (173 mod 10) would give 7.
INSTANTIATE_TEST_SUITE_P(
    Casos, UtilitariosCEI,
    ::testing::Values(CasoNumero{16, true, "soma de um digito (4)"},
                      CasoNumero{123456789010, true, "soma 173: 7+3=10"},
                      CasoNumero{123456789017, false, "soma 173 pelo resto de 10"},
                      CasoNumero{999999999995, true, "soma 432: 3+2"},
                      CasoNumero{999999999998, false, "soma 432 pelo resto de 10"},
                      CasoNumero{37, true, "soma 12: 1+2"},
                      CasoNumero{38, false, "soma 12 pelo resto de 10"},
                      CasoNumero{291417776317, true, "soma 194: 9+4=13"},
                      CasoNumero{291417776316, false, "soma 194 pelo resto de 10"},
                      CasoNumero{0, false, "todos zeros"},
                      CasoNumero{1000000000000, false, "13 digitos"},
                      CasoNumero{-16, false, "negativo"}));

// The input is taken as raw text, so length, blanks and punctuation are part of each case.
struct CasoTexto {
    const char* texto;
    bool valido;
};

class UtilitariosCPF : public ::testing::TestWithParam<CasoTexto> {};

// Only bare digits are read, as the masked "529.982.247-25" shows.
TEST_P(UtilitariosCPF, Valida) { EXPECT_EQ(ValidaCPF(GetParam().texto), GetParam().valido) << GetParam().texto; }

// An empty or blank-only CPF is accepted. Otherwise exactly eleven digits with both check digits
// right are needed. A row of equal digits passes its own check, but all zeros is refused.
INSTANTIATE_TEST_SUITE_P(Casos, UtilitariosCPF,
                         ::testing::Values(CasoTexto{"", true}, CasoTexto{"   ", true},
                                           CasoTexto{"52998224725", true}, CasoTexto{"52998224726", false},
                                           CasoTexto{"52998224735", false}, CasoTexto{"00000000191", true},
                                           CasoTexto{"22222222222", true},  // equal digits are accepted
                                           CasoTexto{"00000000000", false}, CasoTexto{"5299822472", false},
                                           CasoTexto{"529982247250", false}, CasoTexto{"5299822472A", false},
                                           CasoTexto{"529.982.247-25", false}));

class UtilitariosPIS : public ::testing::TestWithParam<CasoTexto> {};

// Empty is refused here, where ValidaCPF accepts it.
TEST_P(UtilitariosPIS, Valida) { EXPECT_EQ(ValidaPIS(GetParam().texto), GetParam().valido) << GetParam().texto; }

// 12345678900, 19999999991, 25000000006 and 10000000008 all carry a correct check digit.
INSTANTIATE_TEST_SUITE_P(Casos, UtilitariosPIS,
                         ::testing::Values(CasoTexto{"17012345673", true}, CasoTexto{"17012345674", false},
                                           CasoTexto{"10000000016", true},   // lowest base
                                           CasoTexto{"24999999998", true},   // highest base
                                           CasoTexto{"10000000008", false},  // base below the range
                                           CasoTexto{"25000000006", false},  // base above the range
                                           CasoTexto{"30000000002", false}, CasoTexto{"12345678900", false},
                                           CasoTexto{"19999999991", false}, CasoTexto{"11111111111", false},
                                           CasoTexto{"00000000000", false}, CasoTexto{"11111111116", true},
                                           CasoTexto{"1701234567", false}, CasoTexto{"170123456730", false},
                                           CasoTexto{"1701234567A", false}, CasoTexto{"", false}));

// Each Calcula* takes the base without its check digits and returns only the digits as text. A
// base of the wrong length or with a non-digit gives "".
TEST(UtilitariosDigitos, CalculadosFormamNumerosValidos) {
    EXPECT_EQ(CalculaDigitosCNPJ("112223330001"), "81");
    EXPECT_EQ(CalculaDigitoCEI("12345678901"), "0");
    EXPECT_EQ(CalculaDigitosCPF("529982247"), "25");
    EXPECT_EQ(CalculaDigitoPIS("1701234567"), "3");
    EXPECT_EQ(CalculaDigitosCNPJ("1122233300"), "");
    EXPECT_EQ(CalculaDigitoPIS("17012345X7"), "");
    // Round trip over 286 bases (i = 1, 8, … 1996); i = 1 gives "1000007919". Each base stays ten
    // digits long and is padded to 12 digits for CNPJ and 11 for CEI. The computed digits must
    // make each number valid.
    for (int i = 1; i < 2000; i += 7) {
        const std::string base = std::to_string(1000000000LL + i * 7919LL);
        EXPECT_TRUE(ValidaPIS(base + CalculaDigitoPIS(base))) << base;
        const std::string b12 = "00" + base;
        EXPECT_TRUE(ValidaCNPJ(std::stoll(b12 + CalculaDigitosCNPJ(b12)))) << b12;
        const std::string b11 = "0" + base;
        EXPECT_TRUE(ValidaCEI(std::stoll(b11 + CalculaDigitoCEI(b11)))) << b11;
    }
}

class UtilitariosNome : public ::testing::TestWithParam<CasoTexto> {};

TEST_P(UtilitariosNome, ValidaNome) { EXPECT_EQ(ValidaNome(GetParam().texto), GetParam().valido) << GetParam().texto; }

// Plain ASCII letters, digits and single blanks pass, and a trailing blank is allowed. Accented
// letters, a leading blank, a double blank, a hyphen and an apostrophe fail. Three equal letters
// in a row fail whatever their case ("aaA"). "EMPRESA 2000" is refused while "EMPRESA 2010"
// passes.
INSTANTIATE_TEST_SUITE_P(Casos, UtilitariosNome,
                         ::testing::Values(CasoTexto{"EMPRESA 2010", true}, CasoTexto{"Empresa Ltda", true},
                                           CasoTexto{"EMPRESA LTDA ", true}, CasoTexto{"AA BB", true},
                                           CasoTexto{"JOSÉ", false}, CasoTexto{"AÇO", false},
                                           CasoTexto{"AAA LTDA", false}, CasoTexto{"aaA LTDA", false},
                                           CasoTexto{"A  B", false}, CasoTexto{" EMPRESA", false},
                                           CasoTexto{"", false}, CasoTexto{"EMPRESA 2000", false},
                                           CasoTexto{"EMPRESA-X", false}, CasoTexto{"O'BRIEN", false}));

class UtilitariosNomeCompleto : public ::testing::TestWithParam<CasoTexto> {};

// At least two words are needed. The first and last words need two or more letters, while a
// one-letter word in the middle ("E") is allowed. Accented letters are accepted here, unlike in
// ValidaNome.
TEST_P(UtilitariosNomeCompleto, Regra) {
    EXPECT_EQ(NomeCompleto(GetParam().texto), GetParam().valido) << GetParam().texto;
}

// Letters are counted as characters, not bytes: "É SILVA" fails though É takes two bytes, while
// "ÉD SILVA" passes. A leading blank fails and a trailing one passes.
INSTANTIATE_TEST_SUITE_P(Casos, UtilitariosNomeCompleto,
                         ::testing::Values(CasoTexto{"ANA E SILVA", true}, CasoTexto{"JOSÉ DA SILVA", true},
                                           CasoTexto{"ANA SILVA ", true}, CasoTexto{"ÉD SILVA", true},
                                           CasoTexto{"ANA", false}, CasoTexto{"A SILVA", false},
                                           CasoTexto{"ANA S", false}, CasoTexto{" ANA SILVA", false},
                                           CasoTexto{"", false}, CasoTexto{"É SILVA", false}));

TEST(UtilitariosTexto, RegrasSimples) {
    // SemRepeticao fails when n equal characters come in a row, ignoring case for accented letters
    // too ("çÇç"). "aab" fails with n = 2 and passes with n = 3.
    EXPECT_FALSE(SemRepeticao("aab", 2));
    EXPECT_FALSE(SemRepeticao("aAa", 3));
    EXPECT_FALSE(SemRepeticao("çÇç", 3));
    EXPECT_TRUE(SemRepeticao("aab", 3));
    EXPECT_TRUE(SemRepeticao("", 3));
    EXPECT_FALSE(SemBrancosDuplos("A  B"));
    EXPECT_TRUE(SemBrancosDuplos("A B C"));

    // SoLetras accepts blanks but not accented letters. SoLetras and SoDigitos both accept the
    // empty string.
    EXPECT_TRUE(SoLetras("Ana Maria"));
    EXPECT_TRUE(SoLetras(""));
    EXPECT_FALSE(SoLetras("Ana1"));
    EXPECT_FALSE(SoLetras("José"));
    EXPECT_TRUE(SoDigitos(""));
    EXPECT_TRUE(SoDigitos("0123456789"));
    EXPECT_FALSE(SoDigitos("12 3"));

    EXPECT_TRUE(TodosZeros("0000", 4));
    EXPECT_FALSE(TodosZeros("000", 4));
    EXPECT_FALSE(TodosZeros("0010", 4));
    EXPECT_TRUE(TodosNoves("999", 3));
    EXPECT_FALSE(TodosNoves("9999", 3));

    // MesmoCaractere compares whole characters, so "ççç" passes and an empty or one-character text
    // passes too.
    EXPECT_TRUE(MesmoCaractere(""));
    EXPECT_TRUE(MesmoCaractere("x"));
    EXPECT_TRUE(MesmoCaractere("ççç"));
    EXPECT_FALSE(MesmoCaractere("çcç"));

    // Tab, CR and LF count as blanks. Apara trims both ends and keeps the inner blank.
    EXPECT_TRUE(EmBranco(" \t\r\n"));
    EXPECT_FALSE(EmBranco(" a "));
    EXPECT_EQ(Apara("  a b \t"), "a b");
}

}  // namespace
