#include "reports/TextosRelatorio.h"

#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QThread>
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/Formatacao.h"

namespace quil {

std::string DataOuVazio(TDateTime data) {
    if (EhNullDate(data) || data <= 0) return {};
    return FormataDataHora("dd/mm/yyyy", data);
}

std::string DigitosComZeros(int64_t numero, int digitos) {
    char texto[32];
    std::snprintf(texto, sizeof texto, "%0*lld", digitos, static_cast<long long>(numero));
    return texto;
}

std::string InscricaoCnpjOuDoze(int tipo, int64_t numero) {
    if (numero <= 0) return {};
    return tipo == 1 ? FormataCNPJ(DigitosComZeros(numero, 14)) : DigitosComZeros(numero, 12);
}

int64_t NumeroDoTexto(std::string_view texto) {
    const std::string d = Digitos(texto);
    if (d.empty() || d.size() > 18) return 0;
    return ParaInteiro64(d);
}

std::string PisOuVazio(std::string_view texto) {
    const int64_t pis = NumeroDoTexto(texto);
    return pis > 0 ? FormataPIS(DigitosComZeros(pis, 11)) : std::string();
}

namespace {

// Advance of a character of the body face (DejaVu Sans) in ems, by kind; accented letters as
// their base letters.
double Largura(uint32_t c) {
    if (c == ' ') return 0.32;
    if (c == 'i' || c == 'l' || c == 'j' || c == 'I' || c == 'J' || c == 'f' || c == 't' || c == 'r') return 0.42;
    if (c == 'm' || c == 'w' || c == 'M' || c == 'W') return 0.95;
    if (c >= '0' && c <= '9') return 0.64;
    if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE)) return 0.74;
    if ((c >= 'a' && c <= 'z') || (c >= 0xDF && c <= 0xFF)) return 0.62;
    if (c < 0x80) return 0.40;  // punctuation
    return 0.74;
}

}  // namespace

// With a text-drawing application at hand (the program's windows, quilctl relatorio), the
// lines come from the face the renderer draws with; without one, from the widths above.
int LinhasMedidas(std::string_view texto, double largura, double pontos) {
    constexpr double kUnidadesPorMm = 100.0;  // the renderer's painter units
    QFont fonte(QStringLiteral("DejaVu Sans"));
    fonte.setPixelSize(std::max(1, static_cast<int>(pontos * 25.4 / 72.0 * kUnidadesPorMm + 0.5)));
    fonte.setHintingPreference(QFont::PreferNoHinting);
    const QFontMetricsF medidas(fonte);
    const QRectF caixa = medidas.boundingRect(QRectF(0, 0, largura * kUnidadesPorMm, 1e9),
                                              Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                                              QString::fromUtf8(texto.data(), static_cast<qsizetype>(texto.size())));
    return std::max(1, static_cast<int>(std::ceil(caixa.height() / medidas.lineSpacing() - 0.01)));
}

int LinhasEstimadas(std::string_view texto, double largura, double pontos) {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) &&
        QThread::currentThread() == QCoreApplication::instance()->thread())
        return LinhasMedidas(texto, largura, pontos);
    return LinhasPorLarguras(texto, largura, pontos);
}

int LinhasPorLarguras(std::string_view texto, double largura, double pontos) {
    const double em = pontos * 25.4 / 72.0;
    double total = 0, palavra = 0, maiorPalavra = 0;
    for (size_t i = 0; i < texto.size(); ++i) {
        uint32_t c = static_cast<unsigned char>(texto[i]);
        if ((c & 0xE0) == 0xC0 && i + 1 < texto.size()) {
            c = ((c & 0x1F) << 6) | (static_cast<unsigned char>(texto[++i]) & 0x3F);
        } else if (c >= 0x80) {
            while (i + 1 < texto.size() && (static_cast<unsigned char>(texto[i + 1]) & 0xC0) == 0x80) ++i;
            c = 0x2000;  // any other character: as wide as a capital
        }
        const double w = Largura(c) * em;
        total += w;
        palavra = c == ' ' ? 0 : palavra + w;
        maiorPalavra = std::max(maiorPalavra, palavra);
    }
    if (total <= largura) return 1;
    // Lines break between words: each may end short by up to a word.
    const double util = std::max(largura * 0.5, largura - std::min(maiorPalavra, largura * 0.3));
    return static_cast<int>(std::ceil(total / util));
}

}  // namespace quil
