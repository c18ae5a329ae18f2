#pragma once
// The key of an employment link and of every table that belongs to it: the employer's
// registration type and number, the worker's PIS, the category and the admission date.
#include <array>
#include <compare>
#include <cstdint>
#include <functional>
#include <string>

#include "core/Datas.h"
#include "core/TConjunto.h"
#include "core/TIbxUtils.h"

namespace quil {

struct ChaveVinculo {
    int TipoInscricao = 0;        // NU_TIPO_INSO_EMPRA: 1 CNPJ, 2 CEI
    int64_t Inscricao = 0;        // NU_INSCRICAO
    int64_t Pis = 0;              // NU_PIS
    int Categoria = 0;            // NU_CATEGORIA
    TDateTime Admissao = NullDate;  // DT_ADMISSAO_VINCULO (a whole day)

    // Every part given: what a statement filtering on the key needs.
    bool Completa() const {
        return TipoInscricao > 0 && Inscricao > 0 && Pis > 0 && Categoria > 0 && Admissao > 0;
    }

    friend bool operator==(const ChaveVinculo&, const ChaveVinculo&) = default;
    friend std::partial_ordering operator<=>(const ChaveVinculo&, const ChaveVinculo&) = default;
};

// The five key columns, in the order every statement here names them.
inline constexpr std::array<const char*, 5> kColunasChaveVinculo = {
    "NU_TIPO_INSO_EMPRA", "NU_INSCRICAO", "NU_PIS", "NU_CATEGORIA", "DT_ADMISSAO_VINCULO"};

// "A.NU_TIPO_INSO_EMPRA, A.NU_INSCRICAO, A.NU_PIS, A.NU_CATEGORIA, A.DT_ADMISSAO_VINCULO" for the
// alias A (no alias when empty): a column list of a SELECT or an INSERT.
inline std::string ColunasChaveVinculo(const std::string& alias) {
    std::string r;
    for (const char* coluna : kColunasChaveVinculo) {
        if (!r.empty()) r += ", ";
        if (!alias.empty()) r += alias + ".";
        r += coluna;
    }
    return r;
}

// "A.NU_TIPO_INSO_EMPRA = ? AND A.NU_INSCRICAO = ? AND A.NU_PIS = ? AND A.NU_CATEGORIA = ?
// AND A.DT_ADMISSAO_VINCULO = ?" for the alias A (no alias when empty); bind ParametrosChave.
inline std::string FiltroChaveVinculo(const std::string& alias) {
    std::string r;
    for (const char* coluna : kColunasChaveVinculo) {
        if (!r.empty()) r += " AND ";
        if (!alias.empty()) r += alias + ".";
        r += coluna;
        r += " = ?";
    }
    return r;
}

// The five values in the order of FiltroChaveVinculo.
inline Parametros ParametrosChave(const ChaveVinculo& c) {
    return {c.TipoInscricao, static_cast<long long>(c.Inscricao), static_cast<long long>(c.Pis), c.Categoria,
            Parametro::Data(c.Admissao)};
}

// Joins two link tables on the whole key: "A.NU_TIPO_INSO_EMPRA = B.NU_TIPO_INSO_EMPRA AND ...".
inline std::string JuncaoChaveVinculo(const std::string& a, const std::string& b) {
    std::string r;
    for (const char* coluna : kColunasChaveVinculo) {
        if (!r.empty()) r += " AND ";
        r += a + "." + coluna + " = " + b + "." + coluna;
    }
    return r;
}

// The key of the current row of a result, read from the columns of those names (a query that
// renames the key columns passes its aliases, in the order of kColunasChaveVinculo).
inline ChaveVinculo LeChaveVinculo(const TConjunto& r,
                                   const std::array<const char*, 5>& colunas = kColunasChaveVinculo) {
    return ChaveVinculo{r.FieldByName(colunas[0]).AsInteger(), r.FieldByName(colunas[1]).AsInt64(),
                        r.FieldByName(colunas[2]).AsInt64(), r.FieldByName(colunas[3]).AsInteger(),
                        r.FieldByName(colunas[4]).AsDateTime()};
}

// The same from five consecutive columns, the first at index primeira (a SELECT that lists
// ColunasChaveVinculo there): no look-up by name, for loops over many rows.
inline ChaveVinculo LeChaveVinculo(const TConjunto& r, int primeira) {
    return ChaveVinculo{r.Field(primeira).AsInteger(), r.Field(primeira + 1).AsInt64(), r.Field(primeira + 2).AsInt64(),
                        r.Field(primeira + 3).AsInteger(), r.Field(primeira + 4).AsDateTime()};
}

// An employer's registration type and number as one number: the type followed by the 14 digits
// of the number, so that two keys compare as type, then number (the order of the employers in
// the payroll file). Registration numbers have at most 14 digits.
inline int64_t ChaveEmpresa(int tipo, int64_t numero) { return tipo * 100000000000000LL + numero; }

struct HashChaveVinculo {
    size_t operator()(const ChaveVinculo& c) const noexcept {
        size_t h = std::hash<int64_t>{}(c.Pis);
        auto mistura = [&h](size_t v) { h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); };
        mistura(std::hash<int64_t>{}(c.Inscricao));
        mistura(std::hash<int>{}(c.TipoInscricao * 100 + c.Categoria));
        mistura(std::hash<int64_t>{}(static_cast<int64_t>(c.Admissao)));
        return h;
    }
};

}  // namespace quil

template <>
struct std::hash<quil::ChaveVinculo> : quil::HashChaveVinculo {};
