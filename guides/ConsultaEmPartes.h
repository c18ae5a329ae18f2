#pragma once
// Selections by a list of keys that may be long (thousands of guides picked on a screen). The
// engine takes at most 1,500 values in an IN list and 64 KB of statement text, so the list is
// run in parts of a fixed size and the rows of the parts are gathered into one result, ordered
// as a whole by the column asked for.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/TConjunto.h"

namespace quil {

// The order of a guide list: one column of the object's own select list and a direction. The
// screens pass it as text ("NU_PIS_GUIA ASC"); only names of that fixed list get into SQL.
struct OrdemConsulta {
    std::string coluna;  // empty: no order
    bool descendente = false;

    bool Vazia() const { return coluna.empty(); }
    // " ORDER BY A.COLUNA ASC" for the alias A; empty without a column.
    std::string Clausula(const std::string& alias) const;
};

// Reads "COLUNA", "COLUNA ASC" or "COLUNA DESC" (any case, blanks around); empty text gives no
// order. A column outside the list, another word or anything else is a programming error:
// ENegocio naming the text.
OrdemConsulta LeOrdem(std::string_view texto, const std::vector<std::string_view>& colunas);

// Parts of at most `tamanho` items, in order.
template <class T>
std::vector<std::vector<T>> EmPartes(const std::vector<T>& itens, std::size_t tamanho) {
    std::vector<std::vector<T>> partes;
    for (std::size_t i = 0; i < itens.size(); i += tamanho)
        partes.emplace_back(itens.begin() + i, itens.begin() + std::min(itens.size(), i + tamanho));
    return partes;
}

// "?, ?, ?" with n marks.
std::string Marcas(std::size_t n);

// One result from the results of the parts (each already ordered by the database): their rows
// one after another, and with an order and more than one part, merged by that column. Equal
// values keep the order of the parts. With no part, an empty result with these columns.
// Texts compare byte by byte without trailing blanks and NULL comes first, as the engine
// orders them.
TConjuntoPtr JuntaPartes(std::vector<TConjuntoPtr> partes, const OrdemConsulta& ordem,
                         const std::vector<std::string_view>& colunas);

}  // namespace quil
