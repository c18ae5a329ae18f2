#pragma once
// The balance query window's rules as plain functions: when the tabs may change, which buttons
// work, and the statement's order taken from the worker grid's sort.
#include <utility>

#include "reports/TRelSaldoEmpresa.h"

namespace quil::ui {

enum class AbaSaldo { Empresa = 0, Trabalhador = 1 };

// Columns of the worker grid, in order.
enum ColunaTrabalhadorSaldo : int {
    ctsPis = 0, ctsNome, ctsAdmissao, ctsCategoria, ctsCreditoJuros, ctsSaldo,
    ctsTipo, ctsInscricao, ctsConta,  // hidden
};

// A tab change is refused while the employer grid is empty.
bool PodeMudarAbaSaldo(int linhasEmpresa);

struct EstadoBotoesSaldo {
    bool localizar = true, excluir = true, imprimir = true;
    bool operator==(const EstadoBotoesSaldo&) const = default;
};
// With no employer left, "&Localizar", "Excl&uir" and "&Imprimir" are off.
EstadoBotoesSaldo CalculaBotoesSaldo(int linhasEmpresa);

// "Excl&uir" does nothing when the grid of the current tab is empty.
bool ExclusaoTemAlvo(AbaSaldo aba, int linhasEmpresa, int linhasTrabalhador);

// The employer statement follows the worker grid: "Nome", "Admissão" and "Saldo Rescisório"
// give their column, any other column or no sort the PIS; the direction goes with it.
std::pair<TOrdemSaldo, bool> OrdemExtratoSaldo(int colunaOrdenada, bool decrescente);

}  // namespace quil::ui
