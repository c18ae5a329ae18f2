#include "guides/TFechamento.h"

namespace quil {

TFechamento::TFechamento(TIbxUtils& db, TArvore& arvore, IConectividade& conectividade)
    : db_(db), arvore_(arvore), conectividade_(conectividade) {}

TFechamento::~TFechamento() = default;

// Placeholder until the termination file job is in place: nothing is closed.
TResultadoFechamento TFechamento::Fecha(const Confirmacao&, const EsperaTarefa&, const Habilitacao&,
                                        const TGanchosRescisorio&, bool) {
    TResultadoFechamento r;
    r.desfecho = TResultadoFechamento::Desfecho::Falhou;
    r.Erro = "Fechamento ainda não disponível.";
    return r;
}

}  // namespace quil
