#pragma once
// The guide's barcode on paper or screen: Interleaved 2 of 5 of the 44 digits, drawn bar by bar
// with QPainter from the symbol's geometry.
#include <QRectF>
#include <QSizeF>
#include <string>

class QPainter;

namespace quil {

// Size on paper that bank readers take: narrow bar 0.254 mm, wide bars three times as wide,
// 13 mm high; the 405 modules of 44 digits make 102.87 mm.
QSizeF TamanhoCodigoBarrasMm();

// Draws the barcode into the area (painter units): bars as tall as the area, the width divided
// evenly among the symbol's modules, no text. Draws nothing and answers false unless the text
// is exactly 44 digits.
bool DesenhaCodigoBarras(QPainter& pintor, const QRectF& area, const std::string& barras);

}  // namespace quil
