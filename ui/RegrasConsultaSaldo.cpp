/*
 * Stateless rules of the balance query window, each derived from grid row counts or from the
 * worker grid's sort.
 */
#include "ui/RegrasConsultaSaldo.h"

namespace quil::ui {

bool PodeMudarAbaSaldo(int linhasEmpresa) { return linhasEmpresa > 0; }

EstadoBotoesSaldo CalculaBotoesSaldo(int linhasEmpresa) {
    const bool algum = linhasEmpresa > 0;
    // All three buttons follow the one employer count together.
    return {algum, algum, algum};
}

bool ExclusaoTemAlvo(AbaSaldo aba, int linhasEmpresa, int linhasTrabalhador) {
    return aba == AbaSaldo::Empresa ? linhasEmpresa > 0 : linhasTrabalhador > 0;
}

std::pair<TOrdemSaldo, bool> OrdemExtratoSaldo(int colunaOrdenada, bool decrescente) {
    switch (colunaOrdenada) {
    case ctsNome: return {TOrdemSaldo::Nome, decrescente};
    case ctsAdmissao: return {TOrdemSaldo::Admissao, decrescente};
    case ctsSaldo: return {TOrdemSaldo::Saldo, decrescente};
    case ctsPis: return {TOrdemSaldo::Pis, decrescente};
    // Other columns fall to PIS and keep their direction, but -1 (no sort) always gives ascending.
    default: return {TOrdemSaldo::Pis, colunaOrdenada >= 0 && decrescente};
    }
}

}  // namespace quil::ui
