/*
 * Computes the preview's zoom steps by binary searches over one sorted static list, and reads the
 * zoom box's typed text into a number.
 */
#include "ui/RegrasZoom.h"

#include <algorithm>

namespace quil::ui {

const std::vector<int>& ListaZoom() {
    static const std::vector<int> lista{10, 25, 40, 55, 70, 85, 100, 200, 300, 400, 500};
    return lista;
}

int ZoomMais(int atual) {
    const auto& l = ListaZoom();
    const auto it = std::upper_bound(l.begin(), l.end(), atual);
    const bool listado = std::binary_search(l.begin(), l.end(), atual);
    // A typed zoom above 100, such as 150, stays put; one at or below 100, such as 60, goes to the
    // first entry above it, 70.
    if (!listado && atual > 100) return atual;
    return it == l.end() ? atual : *it;
}

int ZoomMenos(int atual) {
    const auto& l = ListaZoom();
    if (std::binary_search(l.begin(), l.end(), atual)) {
        const auto it = std::lower_bound(l.begin(), l.end(), atual);
        return it == l.begin() ? atual : *(it - 1);
    }
    // A typed 150 drops to 100, a typed 60 to 55 (the entry before 70), and a typed 5 stays, as
    // nothing lies below 10.
    if (atual > 100) return 100;
    const auto acima = std::upper_bound(l.begin(), l.end(), atual);
    return acima == l.begin() ? atual : *(acima - 1);
}

std::optional<int> ZoomDigitado(const std::string& texto) {
    std::string digitos = texto;
    if (!digitos.empty() && digitos.back() == '%') digitos.pop_back();
    // Three digits at most keep stoi within int range; "0" passes the digit check and is refused
    // below.
    if (digitos.empty() || digitos.size() > 3) return std::nullopt;
    if (!std::all_of(digitos.begin(), digitos.end(), [](char c) { return c >= '0' && c <= '9'; })) return std::nullopt;
    const int zoom = std::stoi(digitos);
    if (zoom <= 0) return std::nullopt;
    return zoom;
}

std::string TextoZoom(int zoom) { return std::to_string(zoom) + "%"; }

}  // namespace quil::ui
