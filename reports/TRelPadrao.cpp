/*
 * Draws the common page header and splits a subclass's bands into pages. Pagina0 computes, once,
 * the first band of each page from the virtual band count, heights, forced breaks and repeated-top
 * heights, and caches them in inicios_. Pagina(int) draws the header, then the repeated top, then
 * that page's bands. The emission time and version line are captured at construction, so every
 * page shows the same date and time.
 */
#include "reports/TRelPadrao.h"

#include <cstdio>

#include "core/TAplicacao.h"
#include "core/TEsquema.h"

namespace quil {

namespace {

// Header geometry (millimetres from the page's top).
constexpr double kTopo = 8;
constexpr double kAlturaLogo = 12;
constexpr double kLarguraLogo = 26;
constexpr double kLarguraDireita = 42;  // DATA / HORA / PAG column
constexpr double kAlturaSubtitulo = 6;

}  // namespace

TRelPadrao::TRelPadrao() : TRelPadrao(PapelCartaRetrato()) {}

// Reading the version and clock here fixes them for the report's lifetime rather than per drawn
// page.
TRelPadrao::TRelPadrao(TPapel papel) : papel_(papel), linhaVersao_(LinhaVersaoPrograma()), emissao_(Agora()) {}

std::string TRelPadrao::TextoPagina(int numero, int total) {
    char texto[48];
    // Numbers are zero-padded to three digits, e.g. page 2 of 15 gives "PAG: 002/015".
    std::snprintf(texto, sizeof texto, "PAG: %03d/%03d", numero, total);
    return texto;
}

std::string TRelPadrao::LinhaVersaoPrograma() { return "Versão do Aplicativo: " + TextoVersaoPrograma(); }

std::string TRelPadrao::TextoVersaoPrograma() {
    auto& app = TAplicacao::Instancia();
    // A version text already set is returned as is. With no database, the text is returned even
    // when empty.
    if (!app.TextoVersao().empty() || !app.TemBD()) return app.TextoVersao();
    // Programs without the main window (quilctl) read it from the database as the window does.
    std::string texto = VersaoSistema(app.BD());
    const TDateTime data = DataVersaoSistema(app.BD());
    if (data != NullDate) texto += " de " + FormataDataHora("dd/mm/yyyy", data);
    return texto;
}

double TRelPadrao::TopoCorpo() const {
    // The body starts at 8 + 12 + 11 = 31 mm, or 37 mm with a subtitle.
    double y = kTopo + kAlturaLogo + 11;
    if (!subtitulo_.empty()) y += kAlturaSubtitulo;
    return y;
}

void TRelPadrao::Pagina0() const {
    // Layout is computed once; later calls reuse inicios_. Prepara runs before the first band is
    // measured.
    if (paginado_) return;
    Prepara();
    inicios_.clear();
    const size_t n = QuantidadeFaixas();
    const double topo = TopoCorpo();
    const double base = BaseCorpo();
    size_t i = 0;
    while (i < n) {
        inicios_.push_back(i);
        // Each page's usable space starts below the top repeated for its first band.
        double y = topo + AlturaTopo(i);
        bool primeira = true;
        while (i < n) {
            // Neither test applies to a page's first band, so every page takes at least one band
            // and the loop always ends.
            if (!primeira && QuebraAntes(i)) break;
            const double h = AlturaFaixa(i);
            // A band that does not fit goes to the next page, unless it is alone on this one.
            if (!primeira && y + h > base) break;
            y += h;
            ++i;
            primeira = false;
        }
    }
    if (inicios_.empty()) inicios_.push_back(0);  // a report with no bands still has its page
    paginado_ = true;
}

int TRelPadrao::Paginas() const {
    Pagina0();
    return static_cast<int>(inicios_.size());
}

TPagina TRelPadrao::Pagina(int indice) const {
    Pagina0();
    TPagina pagina;
    const int total = static_cast<int>(inicios_.size());
    // An out-of-range index yields an empty page with no header.
    if (indice < 0 || indice >= total) return pagina;
    Pagina(pagina, indice + 1, total);
    const size_t inicio = inicios_[static_cast<size_t>(indice)];
    const size_t fim = static_cast<size_t>(indice) + 1 < inicios_.size() ? inicios_[static_cast<size_t>(indice) + 1]
                                                                          : QuantidadeFaixas();
    double y = TopoCorpo();
    // An empty report still gets its top drawn on its single page.
    if (inicio < fim || QuantidadeFaixas() == 0) {
        const double topo = AlturaTopo(inicio);
        if (topo > 0) DesenhaTopo(inicio, pagina, y);
        y += topo;
    }
    for (size_t i = inicio; i < fim; ++i) {
        DesenhaFaixa(i, pagina, y);
        y += AlturaFaixa(i);
    }
    return pagina;
}

void TRelPadrao::Pagina(TPagina& pagina, int numero, int total) const {
    const double esquerda = Esquerda();
    const double largura = Largura();
    const double direita = Direita();
    pagina.Imagem(esquerda, kTopo, kLarguraLogo, kAlturaLogo, kLogoPrograma);

    const double xTitulo = esquerda + kLarguraLogo + 4;
    // The title fills the space between the logo, plus a 4 mm gap, and the right-hand
    // DATA/HORA/PAG column.
    const double larguraTitulo = largura - kLarguraLogo - kLarguraDireita - 8;
    if (!linhaCabecalho_.empty())
        pagina.Texto(xTitulo, kTopo - 1, larguraTitulo, 4, linhaCabecalho_, TFonte{7.5, true});
    double y = kTopo + 3.5;
    // A multi-line title uses 4.5 mm rows at 9.5 pt, so two lines take 9 mm against 6 mm for a
    // single 11 pt line.
    const double alturaTitulo = titulo_.size() > 1 ? 4.5 : 6;
    for (const auto& linha : titulo_) {
        pagina.Texto(xTitulo, y, larguraTitulo, alturaTitulo, linha, TFonte{titulo_.size() > 1 ? 9.5 : 11, true},
                     Alinhamento::Centro);
        y += alturaTitulo;
    }

    const double xDireita = direita - kLarguraDireita;
    pagina.Texto(xDireita, kTopo, kLarguraDireita, 4, "DATA: " + FormataDataHora("dd/mm/yyyy", emissao_),
                 TFonte{7.5});
    pagina.Texto(xDireita, kTopo + 4, kLarguraDireita, 4, "HORA: " + FormataDataHora("hh:nn:ss", emissao_),
                 TFonte{7.5});
    pagina.Texto(xDireita, kTopo + 8, kLarguraDireita, 4, TextoPagina(numero, total), TFonte{7.5});

    const double yVersao = kTopo + kAlturaLogo + 3;
    pagina.Texto(esquerda, yVersao, largura, 3.5, linhaVersao_, TFonte{6.5, false, true});
    // The rule sits at 27.5 mm, below the version line at 23 mm and above the body top at 31 mm.
    const double yRegua = kTopo + kAlturaLogo + 7.5;
    pagina.Linha(esquerda, yRegua, direita, yRegua, 0.4);

    if (!subtitulo_.empty())
        pagina.Texto(esquerda, yRegua + 1, largura, kAlturaSubtitulo - 1, subtitulo_, TFonte{9, true},
                     Alinhamento::Centro);
}

}  // namespace quil
