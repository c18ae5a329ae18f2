#pragma once
// Deleting loaded balances (the balance query window): all of an employer's, or one worker
// account, only of links still open, with the registration changes they brought, the links'
// termination balances recomputed and their participation undone. One transaction: a failure
// rolls everything back and the tree is read again from the database.
#include <cstdint>
#include <string>

#include "core/TIbxUtils.h"
#include "registry/ChaveVinculo.h"

namespace quil {

class TArvore;

struct TResultadoExclusaoSaldo {
    enum class Desfecho {
        Excluido,  // "0068": deleted (the employer had nothing left: its row goes)
        Mantidos,  // "0362": the accounts of closed or processed links stayed; the employer keeps its row
        Fechado,   // "0231": the worker's link is closed or processed; nothing was deleted
        Falhou,    // "0381": the accounts could not be deleted; nothing was kept
    };
    Desfecho desfecho = Desfecho::Excluido;
    double totalEmpresa = 0;  // Mantidos: the employer's total of what stayed
    // The four-digit code to show.
    std::string Codigo() const;
};

class TExclusaoSaldoCarregado {
public:
    TExclusaoSaldoCarregado(TIbxUtils& db, TArvore& arvore);

    // Every account of the employer's open links. Database errors other than the delete itself
    // are raised after the rollback and the rebuild.
    TResultadoExclusaoSaldo ExcluiEmpresa(int tipo, int64_t numero);
    // One worker account of a link; situacaoPis 2 also deletes the link's registration changes.
    TResultadoExclusaoSaldo ExcluiConta(const ChaveVinculo& vinculo, int64_t conta, int situacaoPis);

private:
    // Takes the tree's pending name confirmations of the employer (or of the link) out.
    void RetiraConfirmacoes(int tipo, int64_t numero, const ChaveVinculo* vinculo);
    // Links of the employer (or the link) that take part in the collection leave it.
    void DesmarcaParticipantes(int tipo, int64_t numero, const ChaveVinculo* vinculo);
    TResultadoExclusaoSaldo Falha();

    TIbxUtils& db_;
    TArvore& arvore_;
};

}  // namespace quil
