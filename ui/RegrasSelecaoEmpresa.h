#pragma once
// The rules of the employer selection of the worker report, without widgets: what the
// "Selecionar Todas" box does to the grid and the grid to the box, the employer order of a
// grid column, and what goes on to the report window.
#include <cstdint>
#include <vector>

#include "reports/TRelTrabalhadores.h"

namespace quil::ui {

// What the grid's selection becomes when the box changes.
enum class EfeitoCaixaTodas { SelecionaTodas, SoPrimeira, Nada };
// Checking selects every row; unchecking leaves the first row only, unless the grid itself
// unchecked the box (a click that left a row out): then the grid keeps what the user chose.
EfeitoCaixaTodas AoMudarCaixaTodas(bool marcada, bool peloCliqueNaGrade);
// After a click in the grid the box is checked exactly when every row is selected.
bool CaixaAposCliqueNaGrade(int selecionadas, int linhas);
// The grid's columns: 0 registration, 1 name (the type is hidden in a third one).
TOrdemEmpresaRel OrdemDaColuna(int coluna);
// "&Imprimir" is on when the grid has rows.
inline bool ImprimirHabilitado(int linhas) { return linhas > 0; }
// The report's selection: every employer with the box checked, else the selected numbers.
TSelecaoTrabalhadores SelecaoDaGrade(bool todas, const std::vector<int64_t>& selecionadas, TOrdemEmpresaRel ordem);
// The worker order of the radio group " Ordenado por ", first button 0.
TOrdemTrabalhadorRel OrdemDoBotao(int indice);

}  // namespace quil::ui
