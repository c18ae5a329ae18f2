/*
 * Supports guide selections that are run in several queries, one per block of keys. LeOrdem checks
 * a textual order against a fixed list of column names before Clausula puts it into SQL. Marcas
 * produces the placeholder list for a block. JuntaPartes gathers the results of the blocks into
 * one TConjunto, reordering the rows in memory with Compara when there is more than one block and
 * an order is asked for.
 */
#include "guides/ConsultaEmPartes.h"

#include <algorithm>
#include <cctype>
#include <compare>
#include <sstream>

#include "core/TNegocio.h"

namespace quil {

namespace {

std::string Maiusculas(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

std::string_view SemBrancosFinais(std::string_view s) {
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

// A scaled integer is inteiro / 10^escala: 12345 with scale 2 gives 123.45, and a negative scale
// multiplies instead.
long double Numero(const TValor& v) {
    if (v.tipo != TValor::Tipo::Inteiro) return v.real;
    long double n = static_cast<long double>(v.inteiro);
    for (int i = 0; i < v.escala; ++i) n /= 10;
    for (int i = 0; i > v.escala; --i) n *= 10;
    return n;
}

// The engine's order for values of one column: NULL first, numbers by value, texts by bytes
// (VARCHAR comparisons ignore trailing blanks).
std::strong_ordering Compara(const TValor& a, const TValor& b) {
    const bool na = a.tipo == TValor::Tipo::Nulo, nb = b.tipo == TValor::Tipo::Nulo;
    // One NULL is less than any value and two NULLs are equal: with only a NULL, nb <=> na is
    // false <=> true, which is less.
    if (na || nb) return nb <=> na;
    switch (a.tipo) {
    case TValor::Tipo::Inteiro:
        // Integers with the same scale compare exactly. Other numeric pairs fall through to the
        // long double comparison.
        if (a.escala == b.escala) return a.inteiro <=> b.inteiro;
        break;
    case TValor::Tipo::Texto: {
        // With trailing blanks removed, "AB  " and "AB" compare equal.
        const std::string_view x = SemBrancosFinais(a.texto), y = SemBrancosFinais(b.texto);
        const int c = x.compare(y);  // char_traits<char> compares as unsigned char
        return c < 0 ? std::strong_ordering::less : c > 0 ? std::strong_ordering::greater : std::strong_ordering::equal;
    }
    default: break;
    }
    const long double x = Numero(a), y = Numero(b);
    return x < y ? std::strong_ordering::less : x > y ? std::strong_ordering::greater : std::strong_ordering::equal;
}

}  // namespace

std::string OrdemConsulta::Clausula(const std::string& alias) const {
    if (Vazia()) return {};
    return " ORDER BY " + alias + "." + coluna + (descendente ? " DESC" : " ASC");
}

OrdemConsulta LeOrdem(std::string_view texto, const std::vector<std::string_view>& colunas) {
    // Reading at most three whitespace-separated words lets a third word be detected and refused.
    std::istringstream in{std::string(texto)};
    std::string coluna, direcao, resto;
    in >> coluna >> direcao >> resto;
    OrdemConsulta ordem;
    if (coluna.empty()) return ordem;
    coluna = Maiusculas(coluna);
    direcao = Maiusculas(direcao);
    // The name is upper-cased before the search, so only list entries written in upper case can
    // match it.
    const bool conhecida = std::find(colunas.begin(), colunas.end(), coluna) != colunas.end();
    if (!conhecida || !resto.empty() || (!direcao.empty() && direcao != "ASC" && direcao != "DESC"))
        throw ENegocio("Ordem de consulta inválida: \"" + std::string(texto) + "\"");
    ordem.coluna = coluna;
    // An absent direction reads as ascending.
    ordem.descendente = direcao == "DESC";
    return ordem;
}

std::string Marcas(std::size_t n) {
    std::string s;
    s.reserve(n * 3);
    // For n = 3 this gives "?, ?, ?"; for n = 0, an empty text.
    for (std::size_t i = 0; i < n; ++i) s += i ? ", ?" : "?";
    return s;
}

TConjuntoPtr JuntaPartes(std::vector<TConjuntoPtr> partes, const OrdemConsulta& ordem,
                         const std::vector<std::string_view>& colunas) {
    if (partes.empty()) {
        // With no parts, the result is still opened with the caller's column names, so callers can
        // read it like any other.
        auto vazio = std::make_unique<TConjunto>(std::vector<std::string>(colunas.begin(), colunas.end()));
        vazio->Abre();
        return vazio;
    }
    // A single part is already in the order its query asked for and is returned as it is.
    if (partes.size() == 1) return std::move(partes.front());

    std::vector<std::vector<TValor>> linhas;
    for (const TConjuntoPtr& parte : partes) {
        for (parte->First(); !parte->Eof(); parte->Next()) {
            std::vector<TValor> linha;
            linha.reserve(parte->ColumnCount());
            for (int i = 0; i < parte->ColumnCount(); ++i) linha.push_back(parte->Valor(i));
            linhas.push_back(std::move(linha));
        }
    }
    // The column names come from the first part, so all parts are taken to share one select list.
    const std::vector<std::string>& nomes = partes.front()->Colunas();
    if (!ordem.Vazia()) {
        // The match ignores the case of the result's column names, because the order column was
        // stored upper-cased by LeOrdem.
        const auto it = std::find_if(nomes.begin(), nomes.end(),
                                     [&](const std::string& n) { return Maiusculas(n) == ordem.coluna; });
        if (it == nomes.end()) throw ENegocio("Coluna de ordem fora da consulta: " + ordem.coluna);
        const std::size_t k = static_cast<std::size_t>(it - nomes.begin());
        // stable_sort keeps rows with equal keys in the order of their parts and, within a part,
        // in the database's order. Descending flips the test instead of the comparison, so ties
        // stay stable.
        std::stable_sort(linhas.begin(), linhas.end(), [&](const auto& a, const auto& b) {
            const std::strong_ordering c = Compara(a[k], b[k]);
            return ordem.descendente ? c > 0 : c < 0;
        });
    }
    auto junto = std::make_unique<TConjunto>(nomes);
    for (auto& linha : linhas) junto->AdicionaLinha(std::move(linha));
    junto->Abre();
    return junto;
}

}  // namespace quil
