#pragma once
// The two standard page frames of the listing reports: Letter portrait (TRelPadrao) and A4
// landscape (TRelPadraoPaisagem). The frame draws the page header of every page — picture,
// heading line, report title, DATA, HORA, "PAG: 001/003", version line — and a title band;
// the report fills the body with bands.
//
// Bands are asked for by index: the counting pass asks only their heights and page breaks, and
// a page's bands are drawn only when that page is asked for. A report over a hundred thousand
// links keeps its rows and nothing else.
#include <string>
#include <vector>

#include "core/Datas.h"
#include "reports/TDocumento.h"

namespace quil {

class TRelPadrao : public TDocumento {
public:
    // Letter portrait.
    TRelPadrao();
    explicit TRelPadrao(TPapel papel);

    std::string Titulo() const override { return tituloPreview_; }
    TPapel Papel() const override { return papel_; }
    int Paginas() const override;
    TPagina Pagina(int indice) const override;

    // Caption of the preview (default "Relatório").
    void DefineTituloPreview(std::string titulo) { tituloPreview_ = std::move(titulo); }
    // The report title (one line, or several one over the other).
    void DefineTitulo(std::vector<std::string> linhas) { titulo_ = std::move(linhas); }
    const std::vector<std::string>& TituloRelatorio() const { return titulo_; }
    // The title band's label; empty hides the band.
    void DefineSubtitulo(std::string texto) { subtitulo_ = std::move(texto); }
    // The heading line above the title (the responsible party in the inconsistency reports);
    // empty prints nothing.
    void DefineLinhaCabecalho(std::string texto) { linhaCabecalho_ = std::move(texto); }
    const std::string& LinhaCabecalho() const { return linhaCabecalho_; }
    // The whole version line; by default "Versão do Aplicativo: " and the program's version
    // with its date.
    void DefineLinhaVersao(std::string texto) { linhaVersao_ = std::move(texto); }
    const std::string& LinhaVersao() const { return linhaVersao_; }
    // The moment printed in DATA and HORA (default: when the report was made).
    void DefineEmissao(TDateTime momento) { emissao_ = momento; }

    // The body's box on every page, in millimetres.
    double Esquerda() const { return margem_; }
    double Direita() const { return papel_.largura - margem_; }
    double Largura() const { return papel_.largura - 2 * margem_; }

    // "PAG: " and page and total with at least three digits each: "PAG: 001/003".
    static std::string TextoPagina(int numero, int total);
    // "Versão do Aplicativo: " and the running program's version with its date.
    static std::string LinhaVersaoPrograma();
    // The program's version with its date ("2.0.4 de 11/05/2009").
    static std::string TextoVersaoPrograma();

protected:
    // The report's bands, in order.
    virtual size_t QuantidadeFaixas() const = 0;
    virtual double AlturaFaixa(size_t indice) const = 0;
    // Whether the band starts a new page (ignored when it would already be at the top of one).
    virtual bool QuebraAntes(size_t indice) const { return false; }
    virtual void DesenhaFaixa(size_t indice, TPagina& pagina, double y) const = 0;
    // What each page shows under the frame before its first band (column headings, the page's
    // group), given that band; its height must not depend on anything else.
    virtual double AlturaTopo(size_t primeira) const { return 0; }
    virtual void DesenhaTopo(size_t primeira, TPagina& pagina, double y) const {}

    // Called once before the counting pass (reports that lay out lazily prepare here).
    virtual void Prepara() const {}

    // Where the body starts under the frame's header and title band, and where it ends.
    double TopoCorpo() const;
    double BaseCorpo() const { return papel_.altura - margem_; }

    // Standard text sizes of the bands.
    static constexpr double kAlturaLinha = 4.2;
    static TFonte FonteCorpo() { return TFonte{7.5}; }
    static TFonte FonteRotulo() { return TFonte{7.5, true}; }

private:
    void Pagina(TPagina& pagina, int numero, int total) const;
    void Pagina0() const;

    TPapel papel_;
    double margem_ = 10;
    std::string tituloPreview_ = "Relatório";
    std::vector<std::string> titulo_;
    std::string subtitulo_;
    std::string linhaCabecalho_;
    std::string linhaVersao_;
    TDateTime emissao_;
    // First band of each page, once laid out.
    mutable std::vector<size_t> inicios_;
    mutable bool paginado_ = false;
};

// The landscape frame: A4 landscape.
class TRelPadraoPaisagem : public TRelPadrao {
public:
    TRelPadraoPaisagem() : TRelPadrao(PapelA4Paisagem()) {}
};

}  // namespace quil
