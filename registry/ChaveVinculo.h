#pragma once
// The key of an employment link and of every table that belongs to it: the employer's
// registration type and number, the worker's PIS, the category and the admission date.
#include <compare>
#include <cstdint>
#include <functional>
#include <string>

#include "core/Datas.h"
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

// "A.NU_TIPO_INSO_EMPRA = ? AND A.NU_INSCRICAO = ? AND A.NU_PIS = ? AND A.NU_CATEGORIA = ?
// AND A.DT_ADMISSAO_VINCULO = ?" for the alias A (no alias when empty); bind ParametrosChave.
inline std::string FiltroChaveVinculo(const std::string& alias) {
    const std::string a = alias.empty() ? std::string() : alias + ".";
    return a + "NU_TIPO_INSO_EMPRA = ? AND " + a + "NU_INSCRICAO = ? AND " + a + "NU_PIS = ? AND " + a +
           "NU_CATEGORIA = ? AND " + a + "DT_ADMISSAO_VINCULO = ?";
}

// The five values in the order of FiltroChaveVinculo.
inline Parametros ParametrosChave(const ChaveVinculo& c) {
    return {c.TipoInscricao, static_cast<long long>(c.Inscricao), static_cast<long long>(c.Pis), c.Categoria,
            Parametro::Data(c.Admissao)};
}

// Joins two link tables on the whole key: "A.NU_TIPO_INSO_EMPRA = B.NU_TIPO_INSO_EMPRA AND ...".
inline std::string JuncaoChaveVinculo(const std::string& a, const std::string& b) {
    std::string r;
    for (const char* coluna :
         {"NU_TIPO_INSO_EMPRA", "NU_INSCRICAO", "NU_PIS", "NU_CATEGORIA", "DT_ADMISSAO_VINCULO"}) {
        if (!r.empty()) r += " AND ";
        r += a + "." + coluna + " = " + b + "." + coluna;
    }
    return r;
}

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
