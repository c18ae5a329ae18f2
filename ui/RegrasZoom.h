#pragma once
// The print preview's zoom steps: the list of the zoom box and what "Mais Zoom" and "Menos
// Zoom" do from any zoom, listed or typed.
#include <optional>
#include <string>
#include <vector>

namespace quil::ui {

// 10, 25, 40, 55, 70, 85, 100, 200, 300, 400, 500.
const std::vector<int>& ListaZoom();
// The next listed zoom; a typed zoom up to 100 goes to the first entry above it, one above 100
// stays. Nothing happens beyond the last entry.
int ZoomMais(int atual);
// The previous listed zoom; a typed zoom up to 100 goes to the entry just before the first
// entry above it, one above 100 goes to 100. Nothing happens before the first entry.
int ZoomMenos(int atual);
// The zoom box's typed text: one to three digits, with or without a trailing "%". Nothing for
// an empty or malformed text, or zero.
std::optional<int> ZoomDigitado(const std::string& texto);
// "70%".
std::string TextoZoom(int zoom);

}  // namespace quil::ui
