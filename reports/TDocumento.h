#pragma once
// A printed document as plain data: pages of positioned texts, rules, boxes, pictures and
// barcodes, in millimetres from the page's top-left corner. Reports build it from query rows;
// the preview, the printer and the PDF writer all draw it through one painter path.
//
// A document hands out its pages one at a time (Pagina), so a report of thousands of pages
// lays out only the page being looked at; its page total is known before any page is drawn.
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace quil {

enum class Alinhamento { Esquerda, Centro, Direita };

struct TFonte {
    double pontos = 8;
    bool negrito = false;
    bool italico = false;
    bool fixa = false;  // fixed-pitch face (typeable lines, layouts)
};

// A text in its box: one line, cut at the box unless quebra lets it wrap to the box's height.
struct TItemTexto {
    double x = 0, y = 0, largura = 0, altura = 0;
    std::string texto;  // UTF-8
    TFonte fonte;
    Alinhamento alinhamento = Alinhamento::Esquerda;
    bool quebra = false;
};

struct TItemLinha {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    double espessura = 0.2;
};

struct TItemRetangulo {
    double x = 0, y = 0, largura = 0, altura = 0;
    double espessura = 0.2;
    bool preenchido = false;  // filled in a light grey (headings)
};

// A picture file (BMP, PNG); a file that cannot be read draws nothing. The program's own
// logo is the name kLogoPrograma.
struct TItemImagem {
    double x = 0, y = 0, largura = 0, altura = 0;
    std::string arquivo;
};
inline constexpr const char* kLogoPrograma = ":logo";

// Interleaved 2 of 5 of a guide's 44 digits, bars as tall as the box.
struct TItemCodigoBarras {
    double x = 0, y = 0, largura = 0, altura = 0;
    std::string digitos;
};

using TItem = std::variant<TItemTexto, TItemLinha, TItemRetangulo, TItemImagem, TItemCodigoBarras>;

struct TPagina {
    std::vector<TItem> itens;

    TItemTexto& Texto(double x, double y, double largura, double altura, std::string texto,
                      TFonte fonte = {}, Alinhamento alinhamento = Alinhamento::Esquerda);
    void Linha(double x1, double y1, double x2, double y2, double espessura = 0.2);
    void Retangulo(double x, double y, double largura, double altura, double espessura = 0.2,
                   bool preenchido = false);
    void Imagem(double x, double y, double largura, double altura, std::string arquivo);
    void CodigoBarras(double x, double y, double largura, double altura, std::string digitos);

    // The texts of the page in the order they were placed (tests and searches).
    std::vector<std::string> Textos() const;
    // Whether some text of the page equals the given one, or contains it (parcial).
    bool Contem(const std::string& texto, bool parcial = false) const;
};

enum class Orientacao { Retrato, Paisagem };

// Paper size in millimetres as the page is read (landscape: wider than tall).
struct TPapel {
    Orientacao orientacao = Orientacao::Retrato;
    double largura = 215.9;
    double altura = 279.4;
};
// Letter portrait and A4 landscape: the two frames' papers.
TPapel PapelCartaRetrato();
TPapel PapelA4Paisagem();
TPapel PapelA4Retrato();

class TDocumento {
public:
    virtual ~TDocumento() = default;
    // Caption of the preview and name of the print job.
    virtual std::string Titulo() const = 0;
    virtual TPapel Papel() const = 0;
    // The page total; the first call may lay the whole document out (the counting pass).
    virtual int Paginas() const = 0;
    // Page 0 … Paginas()−1, built when asked.
    virtual TPagina Pagina(int indice) const = 0;
};
using TDocumentoPtr = std::unique_ptr<TDocumento>;

// A document whose pages are built up front (guides, statements: a few pages).
class TDocumentoFixo : public TDocumento {
public:
    TDocumentoFixo(std::string titulo, TPapel papel) : titulo_(std::move(titulo)), papel_(papel) {}
    std::string Titulo() const override { return titulo_; }
    TPapel Papel() const override { return papel_; }
    int Paginas() const override { return static_cast<int>(paginas_.size()); }
    TPagina Pagina(int indice) const override { return paginas_.at(static_cast<size_t>(indice)); }
    TPagina& NovaPagina() { return paginas_.emplace_back(); }
    std::vector<TPagina>& Todas() { return paginas_; }

private:
    std::string titulo_;
    TPapel papel_;
    std::vector<TPagina> paginas_;
};

}  // namespace quil
