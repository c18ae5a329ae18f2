#pragma once
// Check digits of the Brazilian registration numbers and the rules for names and plain texts.
// Texts are UTF-8; "character" means a code point.
#include <cstdint>
#include <string>
#include <string_view>

namespace quil {

// Registration types of employers, the responsible party and service takers.
inline constexpr int kTipoInscricaoCNPJ = 1;
inline constexpr int kTipoInscricaoCEI = 2;

// --- Registration numbers (true when valid) ---

// Written with 14 digits; not all zeros; both modulus-11 check digits.
bool ValidaCNPJ(int64_t cnpj);
// Written with 12 digits; not all zeros; the CEI check digit (two-digit-sum rule).
bool ValidaCEI(int64_t cei);
// CNPJ for type 1, CEI for type 2; any other type is invalid.
bool ValidaInscricao(int tipo, int64_t numero);
// Blank is valid (the field is optional); otherwise 11 digits, not zero, both check digits.
// Eleven equal digits are accepted when their check digits hold.
bool ValidaCPF(std::string_view cpf);
// 11 digits, not all equal, neither 19999999991 nor 12345678900, the first ten digits between
// 1000000001 and 2499999999, and the modulus-11 check digit.
bool ValidaPIS(std::string_view pis);

// Check digits for a base of the right length (12, 11, 9 and 10 digits); empty when the base
// is not that many digits. Used to build valid numbers for test and demonstration data.
std::string CalculaDigitosCNPJ(std::string_view base12);
std::string CalculaDigitoCEI(std::string_view base11);
std::string CalculaDigitosCPF(std::string_view base9);
std::string CalculaDigitoPIS(std::string_view base10);

// --- Names and texts ---

// Not empty, not starting with a blank; once trimmed and in upper case only blanks, 0–9 and
// A–Z (accents and cedilla refused); no character three times in a row; no double blank.
bool ValidaNome(std::string_view nome);
// False as soon as n consecutive characters are equal, ignoring case.
bool SemRepeticao(std::string_view texto, int n);
// False when two blanks are adjacent.
bool SemBrancosDuplos(std::string_view texto);
// At least two words, the first and the last with two characters or more; a text starting
// with a blank is refused.
bool NomeCompleto(std::string_view nome);
// Only blanks and the letters A–Z, a–z; empty is true.
bool SoLetras(std::string_view texto);
// Only the digits 0–9; empty is true.
bool SoDigitos(std::string_view texto);
// Exactly n characters, every one '0' (respectively '9').
bool TodosZeros(std::string_view texto, int n);
bool TodosNoves(std::string_view texto, int n);
// Every character equals the first; empty or one character is true.
bool MesmoCaractere(std::string_view texto);
// Nothing left after trimming.
bool EmBranco(std::string_view texto);

// Trimming removes blanks and control characters (codes up to 32) from the ends.
std::string_view Apara(std::string_view texto);
std::string_view AparaDireita(std::string_view texto);
std::string_view AparaEsquerda(std::string_view texto);

}  // namespace quil
