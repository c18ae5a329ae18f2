/*
 * Deletes loaded balances inside one database transaction, either for a whole employer or for one
 * worker link, and keeps the in-memory tree in step with the database. ExcluiEmpresa and
 * ExcluiConta each open a TTransacao, delete the registration changes and accounts, recompute
 * termination balances, remove matching confirmation nodes and unmark participating links, and
 * commit only when every step reported success. When a step returns false, the commit is skipped,
 * the tree is reloaded and the outcome is Falhou. When a step throws, the tree is reloaded and the
 * exception is rethrown.
 */
#include "registry/TExclusaoSaldoCarregado.h"

#include <vector>

#include "registry/TAlteracaoCadastral.h"
#include "registry/TArvore.h"
#include "registry/TContaEmpregado.h"
#include "registry/TEmpresa.h"
#include "registry/TParticipacao.h"
#include "registry/TTrabalhador.h"

namespace quil {

// The switch covers every enumerator; the trailing return only serves a value outside the enum,
// which falls back to the failure code.
std::string TResultadoExclusaoSaldo::Codigo() const {
    switch (desfecho) {
    case Desfecho::Excluido: return "0068";
    case Desfecho::Mantidos: return "0362";
    case Desfecho::Fechado: return "0231";
    case Desfecho::Falhou: return "0381";
    }
    return "0381";
}

TExclusaoSaldoCarregado::TExclusaoSaldoCarregado(TIbxUtils& db, TArvore& arvore) : db_(db), arvore_(arvore) {}

namespace {

// With a link key, only entries of that exact link match; without one, any entry of the employer
// that carries a nonzero Pis matches, which excludes entries with no worker.
bool DoVinculoOuEmpresa(const TRecArvore& e, int tipo, int64_t numero, const ChaveVinculo* vinculo) {
    if (vinculo) return e.Chave() == *vinculo;
    return e.TipoInscricao == tipo && e.Inscricao == numero && e.Pis != 0;
}

}  // namespace

void TExclusaoSaldoCarregado::RetiraConfirmacoes(int tipo, int64_t numero, const ChaveVinculo* vinculo) {
    // Only the confirmation nodes: the employer's links stay in the tree.
    std::vector<IdNo> nos;
    // Ids are collected first and deleted afterwards, because removing nodes during the positional
    // scan could change Quantidade and the positions still to be visited.
    for (int i = 0; i < arvore_.Quantidade(); ++i) {
        const TRecArvore e = arvore_.Entrada(i);
        if (e.TipoNo == tnConfirmacao && DoVinculoOuEmpresa(e, tipo, numero, vinculo)) nos.push_back(e.No);
    }
    for (IdNo no : nos) arvore_.ExcluiNo(no);
}

void TExclusaoSaldoCarregado::DesmarcaParticipantes(int tipo, int64_t numero, const ChaveVinculo* vinculo) {
    std::vector<IdNo> nos;
    for (int i = 0; i < arvore_.Quantidade(); ++i) {
        const TRecArvore e = arvore_.Entrada(i);
        // Only link nodes in state 1 are unmarked, and TParticipacao is built only when at least
        // one node matches.
        if (e.TipoNo == tnVinculo && e.Estado == 1 && DoVinculoOuEmpresa(e, tipo, numero, vinculo)) nos.push_back(e.No);
    }
    if (nos.empty()) return;
    TParticipacao participacao(db_, arvore_);
    for (IdNo no : nos) participacao.DesmarcaVinculo(no);
}

TResultadoExclusaoSaldo TExclusaoSaldoCarregado::Falha() {
    TResultadoExclusaoSaldo r;
    r.desfecho = TResultadoExclusaoSaldo::Desfecho::Falhou;
    return r;
}

TResultadoExclusaoSaldo TExclusaoSaldoCarregado::ExcluiEmpresa(int tipo, int64_t numero) {
    TResultadoExclusaoSaldo r;
    bool falhou = false;
    try {
        TTransacao transacao(db_);
        // The confirmation nodes go before the deletes; if a later step fails, the reload rebuilds
        // them from the database.
        RetiraConfirmacoes(tipo, numero, nullptr);

        TAlteracaoCadastral alteracao(db_);
        alteracao.TipoInscricao = std::to_string(tipo);
        alteracao.Inscricao = std::to_string(numero);
        TContaSaldoTrabalhador conta(db_);
        conta.TipoInscricao = tipo;
        conta.Inscricao = numero;
        // A failed delete is a failure, not "some accounts stayed": nothing of it is kept.
        falhou = !alteracao.Exclui(false) || !conta.ExcluiContas(true, false, true) ||
                 !TTrabalhador(db_).AtualizaSaldosConta(tipo, numero);
        if (!falhou) {
            // Surviving accounts in states 2 or 3 turn the outcome into Mantidos. A read failure
            // here throws instead of setting falhou, so it reaches the catch, which reloads the
            // tree and rethrows.
            if (!conta.CarregaPorEstado({2, 3}, true)) throw EBancoDados("Falha ao ler os saldos mantidos.");
            if (!conta.Conjunto().IsEmpty()) {
                TEmpresa empresa(db_);
                if (!empresa.ListaComSaldo(tipo, false, TOrdemEmpresas::Nenhuma, numero, 0))
                    throw EBancoDados("Falha ao ler o saldo da empresa.");
                r.desfecho = TResultadoExclusaoSaldo::Desfecho::Mantidos;
                // The listing is filtered to this number; an empty result set gives a total of 0.
                r.totalEmpresa = empresa.Conjunto().IsEmpty() ? 0 : empresa.SaldoEmpresa;
            }
            // Participation is undone only after every delete and recompute succeeded, just before
            // the commit.
            DesmarcaParticipantes(tipo, numero, nullptr);
            transacao.Commit();
        }
    } catch (...) {
        // The tree may already have lost nodes, so it is rebuilt from the database before the
        // exception propagates.
        arvore_.RecarregaArvore();
        throw;
    }
    if (!falhou) return r;
    // Rolled back: the tree's nodes and states follow the database again.
    arvore_.RecarregaArvore();
    return Falha();
}

TResultadoExclusaoSaldo TExclusaoSaldoCarregado::ExcluiConta(const ChaveVinculo& v, int64_t contaEmpregado,
                                                            int situacaoPis) {
    TResultadoExclusaoSaldo r;
    // The state is read outside the transaction. States 2 or 3 return Fechado before anything is
    // touched; if no link row is found, the delete goes ahead.
    auto estado = db_.Query("SELECT IC_ESTADO_MOVIMENTO FROM QMDTBG04_VINCULO_EMPREGATICIO VINC WHERE " +
                                FiltroChaveVinculo("VINC"),
                            ParametrosChave(v));
    if (!estado->IsEmpty()) {
        const int e = estado->Field(0).AsInteger();
        if (e == 2 || e == 3) {
            r.desfecho = TResultadoExclusaoSaldo::Desfecho::Fechado;
            return r;
        }
    }
    bool falhou = false;
    try {
        TTransacao transacao(db_);
        TContaSaldoTrabalhador conta(db_);
        conta.TipoInscricao = v.TipoInscricao;
        conta.Inscricao = v.Inscricao;
        conta.Pis = v.Pis;
        conta.Categoria = v.Categoria;
        conta.DataAdmissao = v.Admissao;
        conta.ContaEmpregado = contaEmpregado;
        falhou = !conta.ExcluiContas(false, true, true);
        if (!falhou && situacaoPis == 2) {
            TAlteracaoCadastral alteracao(db_);
            alteracao.TipoInscricao = std::to_string(v.TipoInscricao);
            alteracao.Inscricao = std::to_string(v.Inscricao);
            alteracao.Pis = std::to_string(v.Pis);
            alteracao.Categoria = std::to_string(v.Categoria);
            alteracao.DataAdmissao = v.Admissao;
            falhou = !alteracao.Exclui(false);
            // The stored change went: its node goes with it.
            if (!falhou) RetiraConfirmacoes(v.TipoInscricao, v.Inscricao, &v);
        }
        // Only this link's balance is recomputed, after its account and any changes are gone.
        if (!falhou) falhou = !TTrabalhador(db_).AtualizaSaldoConta(v);
        if (!falhou) {
            DesmarcaParticipantes(v.TipoInscricao, v.Inscricao, &v);
            transacao.Commit();
        }
    } catch (...) {
        arvore_.RecarregaArvore();
        throw;
    }
    if (!falhou) return r;
    arvore_.RecarregaArvore();
    return Falha();
}

}  // namespace quil
