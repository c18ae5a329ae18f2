/*
 * Builds pages as plain data. Each TPagina method appends one item to itens in call order. Textos
 * and Contem look only at the text items and ignore the other kinds. The paper functions give
 * sizes in millimetres as the page is read.
 */
#include "reports/TDocumento.h"

namespace quil {

TItemTexto& TPagina::Texto(double x, double y, double largura, double altura, std::string texto, TFonte fonte,
                           Alinhamento alinhamento) {
    TItemTexto t;
    t.x = x;
    t.y = y;
    t.largura = largura;
    t.altura = altura;
    t.texto = std::move(texto);
    t.fonte = fonte;
    t.alinhamento = alinhamento;
    // The reference points into itens. Set extra fields such as quebra before adding another item,
    // because a later emplace_back may reallocate the vector and leave this reference dangling.
    return std::get<TItemTexto>(itens.emplace_back(std::move(t)));
}

void TPagina::Linha(double x1, double y1, double x2, double y2, double espessura) {
    itens.emplace_back(TItemLinha{x1, y1, x2, y2, espessura});
}

void TPagina::Retangulo(double x, double y, double largura, double altura, double espessura, bool preenchido) {
    itens.emplace_back(TItemRetangulo{x, y, largura, altura, espessura, preenchido});
}

void TPagina::Imagem(double x, double y, double largura, double altura, std::string arquivo) {
    itens.emplace_back(TItemImagem{x, y, largura, altura, std::move(arquivo)});
}

void TPagina::CodigoBarras(double x, double y, double largura, double altura, std::string digitos) {
    itens.emplace_back(TItemCodigoBarras{x, y, largura, altura, std::move(digitos)});
}

std::vector<std::string> TPagina::Textos() const {
    std::vector<std::string> textos;
    for (const auto& item : itens)
        if (const auto* t = std::get_if<TItemTexto>(&item)) textos.push_back(t->texto);
    return textos;
}

// With parcial, the search is a substring search, so an empty text matches any page with at least
// one text item. Without parcial, the whole text must be equal.
bool TPagina::Contem(const std::string& texto, bool parcial) const {
    for (const auto& item : itens)
        if (const auto* t = std::get_if<TItemTexto>(&item))
            if (parcial ? t->texto.find(texto) != std::string::npos : t->texto == texto) return true;
    return false;
}

TPapel PapelCartaRetrato() { return {Orientacao::Retrato, 215.9, 279.4}; }
// Landscape swaps the sides, so the width (297) is greater than the height (210).
TPapel PapelA4Paisagem() { return {Orientacao::Paisagem, 297.0, 210.0}; }
TPapel PapelA4Retrato() { return {Orientacao::Retrato, 210.0, 297.0}; }

}  // namespace quil
