#include "reports/DesenhoCodigoBarras.h"

#include <QPainter>
#include <memory>
#include <zint.h>

#include "guides/CodigoBarras.h"

namespace quil {

namespace {

constexpr double kModuloMm = 0.254;
constexpr int kModulos44Digitos = 4 + 22 * 18 + 5;  // start, 22 pairs of digits, stop
constexpr double kAlturaMm = 13.0;

struct LiberaSimbolo {
    void operator()(zint_symbol* s) const { ZBarcode_Delete(s); }
};

}  // namespace

QSizeF TamanhoCodigoBarrasMm() { return {kModulos44Digitos * kModuloMm, kAlturaMm}; }

bool DesenhaCodigoBarras(QPainter& pintor, const QRectF& area, const std::string& barras) {
    if (barras.size() != kTamanhoCodigoBarras || !SoDigitos(barras) || area.isEmpty()) return false;
    std::unique_ptr<zint_symbol, LiberaSimbolo> simbolo(ZBarcode_Create());
    if (!simbolo) return false;
    simbolo->symbology = BARCODE_C25INTER;
    simbolo->show_hrt = 0;       // the typeable line is printed apart
    simbolo->whitespace_width = 0;
    simbolo->border_width = 0;
    if (ZBarcode_Encode(simbolo.get(), reinterpret_cast<const unsigned char*>(barras.data()),
                        static_cast<int>(barras.size())) >= ZINT_ERROR ||
        ZBarcode_Buffer_Vector(simbolo.get(), 0) >= ZINT_ERROR || !simbolo->vector)
        return false;

    // The symbol's own coordinates: its width spans every module; bars start at y = 0.
    const zint_vector* v = simbolo->vector;
    float esquerda = v->width, direita = 0, altura = 0;
    for (const zint_vector_rect* r = v->rectangles; r; r = r->next) {
        esquerda = std::min(esquerda, r->x);
        direita = std::max(direita, r->x + r->width);
        altura = std::max(altura, r->y + r->height);
    }
    if (direita <= esquerda || altura <= 0) return false;
    // From the first bar's left edge to the last bar's right edge: the stop pattern ends with a
    // bar, the start pattern begins with one.
    const double escalaX = area.width() / (direita - esquerda);
    pintor.save();
    pintor.setPen(Qt::NoPen);
    pintor.setBrush(Qt::black);
    pintor.setRenderHint(QPainter::Antialiasing, false);
    for (const zint_vector_rect* r = v->rectangles; r; r = r->next)
        pintor.drawRect(QRectF(area.left() + (r->x - esquerda) * escalaX, area.top(), r->width * escalaX, area.height()));
    pintor.restore();
    return true;
}

}  // namespace quil
