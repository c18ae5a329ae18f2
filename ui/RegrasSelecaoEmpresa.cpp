/*
 * Turns the employer-selection widgets' events into plain values: what the box does to the grid,
 * the box after a grid click, the orders picked by a column or a radio button, and the selection
 * passed on to the report.
 */
#include "ui/RegrasSelecaoEmpresa.h"

namespace quil::ui {

EfeitoCaixaTodas AoMudarCaixaTodas(bool marcada, bool peloCliqueNaGrade) {
    if (marcada) return EfeitoCaixaTodas::SelecionaTodas;
    return peloCliqueNaGrade ? EfeitoCaixaTodas::Nada : EfeitoCaixaTodas::SoPrimeira;
}

// With no rows the box stays unchecked, so zero of zero selected does not count as every row.
bool CaixaAposCliqueNaGrade(int selecionadas, int linhas) { return linhas > 0 && selecionadas == linhas; }

TOrdemEmpresaRel OrdemDaColuna(int coluna) {
    return coluna == 0 ? TOrdemEmpresaRel::Inscricao : TOrdemEmpresaRel::RazaoSocial;
}

TSelecaoTrabalhadores SelecaoDaGrade(bool todas, const std::vector<int64_t>& selecionadas, TOrdemEmpresaRel ordem) {
    TSelecaoTrabalhadores s;
    s.todas = todas;
    if (!todas) s.inscricoes = selecionadas;
    s.ordemEmpresa = ordem;
    return s;
}

TOrdemTrabalhadorRel OrdemDoBotao(int indice) {
    switch (indice) {
    case 1: return TOrdemTrabalhadorRel::Nome;
    case 2: return TOrdemTrabalhadorRel::Admissao;
    case 3: return TOrdemTrabalhadorRel::Categoria;
    default: return TOrdemTrabalhadorRel::Pis;
    }
}

}  // namespace quil::ui
