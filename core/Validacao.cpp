/*
 * Computes and checks the check digits of CNPJ, CEI, CPF and PIS numbers, and tests names and
 * plain texts. Check digits come from a weighted digit sum, reduced by Modulo11 or, for CEI, by
 * DigitoCEI. The Calcula functions append each new digit to a copy of the base, so the second CNPJ
 * or CPF digit is weighted over the first. Name checks walk UTF-8 code points, while trimming and
 * the ASCII tests work byte by byte.
 */
#include "core/Validacao.h"

#include <algorithm>
#include <vector>

#include "core/CodigoPagina.h"

namespace quil {

namespace {

constexpr int kPesosCNPJ1[] = {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
constexpr int kPesosCNPJ2[] = {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
constexpr int kPesosCEI[] = {7, 4, 1, 8, 5, 2, 1, 6, 3, 7, 4};
constexpr int kPesosCPF1[] = {10, 9, 8, 7, 6, 5, 4, 3, 2};
constexpr int kPesosCPF2[] = {11, 10, 9, 8, 7, 6, 5, 4, 3, 2};
constexpr int kPesosPIS[] = {3, 2, 9, 8, 7, 6, 5, 4, 3, 2};

bool Digito(char c) { return c >= '0' && c <= '9'; }

bool SoDigitosAscii(std::string_view s) { return std::all_of(s.begin(), s.end(), Digito); }

// Reads only the first N digits; callers make sure at least N ASCII digits are there.
template <size_t N>
int SomaPonderada(std::string_view digitos, const int (&pesos)[N]) {
    int soma = 0;
    for (size_t i = 0; i < N; ++i) soma += (digitos[i] - '0') * pesos[i];
    return soma;
}

template <size_t N>
char Modulo11(std::string_view digitos, const int (&pesos)[N]) {
    // Remainders 0 and 1 give digit 0; any other remainder r gives 11 - r. Example: the PIS base
    // 1100000000 sums 1×3 + 1×2 = 5, so its digit is 6.
    const int r = SomaPonderada(digitos, pesos) % 11;
    return static_cast<char>('0' + (r < 2 ? 0 : 11 - r));
}

// The units digit of the sum's last two digits added together, subtracted from 10.
char DigitoCEI(std::string_view digitos) {
    const int soma = SomaPonderada(digitos, kPesosCEI);
    // Only the tens and units digits of the sum count. Sum 123 gives u = 2 + 3 = 5 and digit 5.
    // Sum 7 gives digit 3, and sum 0 gives 0.
    const int u = soma >= 10 ? ((soma / 10) % 10 + soma % 10) % 10 : soma;
    return static_cast<char>('0' + (10 - u) % 10);
}

// The number with leading zeros to the width; empty when negative or wider.
std::string ComZeros(int64_t n, size_t largura) {
    if (n < 0) return {};
    std::string s = std::to_string(n);
    if (s.size() > largura) return {};
    return std::string(largura - s.size(), '0') + s;
}

bool Branco(char32_t c) { return c == U' '; }

}  // namespace

std::string CalculaDigitosCNPJ(std::string_view base) {
    if (base.size() != 12 || !SoDigitosAscii(base)) return {};
    std::string s(base);
    s += Modulo11(s, kPesosCNPJ1);
    s += Modulo11(s, kPesosCNPJ2);
    return s.substr(12);
}

std::string CalculaDigitoCEI(std::string_view base) {
    if (base.size() != 11 || !SoDigitosAscii(base)) return {};
    return std::string(1, DigitoCEI(base));
}

std::string CalculaDigitosCPF(std::string_view base) {
    if (base.size() != 9 || !SoDigitosAscii(base)) return {};
    std::string s(base);
    s += Modulo11(s, kPesosCPF1);
    s += Modulo11(s, kPesosCPF2);
    return s.substr(9);
}

std::string CalculaDigitoPIS(std::string_view base) {
    if (base.size() != 10 || !SoDigitosAscii(base)) return {};
    return std::string(1, Modulo11(base, kPesosPIS));
}

bool ValidaCNPJ(int64_t cnpj) {
    const std::string s = ComZeros(cnpj, 14);
    // Zero is refused explicitly because fourteen zeros sum to 0 and their check digits compute as
    // 00, so the comparison alone would accept them. The same holds for CEI below.
    if (s.empty() || cnpj == 0) return false;
    return CalculaDigitosCNPJ(std::string_view(s).substr(0, 12)) == s.substr(12);
}

bool ValidaCEI(int64_t cei) {
    const std::string s = ComZeros(cei, 12);
    if (s.empty() || cei == 0) return false;
    // DigitoCEI reads only the first 11 of the 12 characters.
    return DigitoCEI(s) == s[11];
}

bool ValidaInscricao(int tipo, int64_t numero) {
    if (tipo == kTipoInscricaoCNPJ) return ValidaCNPJ(numero);
    if (tipo == kTipoInscricaoCEI) return ValidaCEI(numero);
    return false;
}

bool ValidaCPF(std::string_view cpf) {
    const std::string_view s = Apara(cpf);
    if (s.empty()) return true;
    // Eleven zeros would pass the check digits, so they are refused here. Other repeated digits
    // are left to the check digits.
    if (s.size() != 11 || !SoDigitosAscii(s) || TodosZeros(s, 11)) return false;
    return CalculaDigitosCPF(s.substr(0, 9)) == s.substr(9);
}

bool ValidaPIS(std::string_view pis) {
    // Unlike ValidaCPF, nothing is trimmed, so a blank anywhere fails the digit test. The stoll
    // below always sees ten ASCII digits and cannot throw.
    if (pis.size() != 11 || MesmoCaractere(pis) || !SoDigitosAscii(pis)) return false;
    if (pis == "19999999991" || pis == "12345678900") return false;
    const int64_t base = std::stoll(std::string(pis.substr(0, 10)));
    if (base < 1000000001LL || base > 2499999999LL) return false;
    return Modulo11(pis, kPesosPIS) == pis[10];
}

bool ValidaNome(std::string_view nome) {
    // The leading-blank test runs before trimming. A leading blank is therefore refused, while
    // trailing blanks and control characters are dropped.
    if (nome.empty() || nome.front() == ' ') return false;
    const std::string_view s = Apara(nome);
    for (char32_t c : CodigosUtf8(s)) {
        // Accented letters stay outside A–Z after upper-casing, which is how they are refused.
        c = MaiusculaCodigo(c);
        if (!(c == U' ' || (c >= U'0' && c <= U'9') || (c >= U'A' && c <= U'Z'))) return false;
    }
    return SemRepeticao(s, 3) && SemBrancosDuplos(s);
}

bool SemRepeticao(std::string_view texto, int n) {
    if (n <= 0) return true;
    int seguidos = 0;
    char32_t anterior = 0;
    for (char32_t c : CodigosUtf8(texto)) {
        c = MaiusculaCodigo(c);
        // A run restarts at 1 whenever the character changes. With n = 3, "AAB" passes and "aAa"
        // fails. With n = 1 any non-empty text fails, and an empty text always passes.
        seguidos = (seguidos > 0 && c == anterior) ? seguidos + 1 : 1;
        if (seguidos >= n) return false;
        anterior = c;
    }
    return true;
}

bool SemBrancosDuplos(std::string_view texto) { return texto.find("  ") == std::string_view::npos; }

bool NomeCompleto(std::string_view nome) {
    if (nome.empty() || nome.front() == ' ') return false;
    std::vector<size_t> tamanhos;  // characters of each word
    size_t atual = 0;
    for (char32_t c : CodigosUtf8(nome)) {
        // Only the blank separates words, and runs of blanks add no empty words. "DE SILVA" gives
        // sizes 2 and 5 and passes, while "A SILVA" fails. Middle words may have any size.
        if (Branco(c)) {
            if (atual > 0) tamanhos.push_back(atual);
            atual = 0;
        } else {
            ++atual;
        }
    }
    if (atual > 0) tamanhos.push_back(atual);
    return tamanhos.size() >= 2 && tamanhos.front() >= 2 && tamanhos.back() >= 2;
}

bool SoLetras(std::string_view texto) {
    // Works on bytes, so every byte of a multi-byte UTF-8 letter fails.
    return std::all_of(texto.begin(), texto.end(), [](char c) {
        return c == ' ' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    });
}

bool SoDigitos(std::string_view texto) { return SoDigitosAscii(texto); }

bool TodosZeros(std::string_view texto, int n) {
    return n >= 0 && texto.size() == static_cast<size_t>(n) &&
           std::all_of(texto.begin(), texto.end(), [](char c) { return c == '0'; });
}

bool TodosNoves(std::string_view texto, int n) {
    return n >= 0 && texto.size() == static_cast<size_t>(n) &&
           std::all_of(texto.begin(), texto.end(), [](char c) { return c == '9'; });
}

bool MesmoCaractere(std::string_view texto) {
    const auto codigos = CodigosUtf8(texto);
    // On an empty text all_of sees no element, so front() is never called.
    return std::all_of(codigos.begin(), codigos.end(), [&](char32_t c) { return c == codigos.front(); });
}

bool EmBranco(std::string_view texto) { return Apara(texto).empty(); }

std::string_view AparaEsquerda(std::string_view s) {
    size_t i = 0;
    while (i < s.size() && static_cast<unsigned char>(s[i]) <= ' ') ++i;
    return s.substr(i);
}

std::string_view AparaDireita(std::string_view s) {
    size_t n = s.size();
    while (n > 0 && static_cast<unsigned char>(s[n - 1]) <= ' ') --n;
    return s.substr(0, n);
}

std::string_view Apara(std::string_view s) { return AparaDireita(AparaEsquerda(s)); }

}  // namespace quil
