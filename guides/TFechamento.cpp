/*
 * Closes the links marked for participation. It checks the certificate, that participants exist
 * and that a payment date is set. Then it checks each state-1 link in one transaction, unmarking
 * the refused ones. Only when no link is refused and the user confirms does it run the termination
 * job. After the job succeeds, the tree moves the closed links to state 2 and recalculates their
 * employers.
 */
#include "guides/TFechamento.h"

#include <set>

#include "core/TAplicacao.h"
#include "core/TIbxUtils.h"
#include "registry/TArvore.h"
#include "registry/TInconsistencia.h"
#include "registry/TResponsavel.h"
#include "registry/TVinculo.h"
#include "transmission/TCertificado.h"

namespace quil {

TFechamento::TFechamento(TIbxUtils& db, TArvore& arvore, IConectividade& conectividade)
    : db_(db), arvore_(arvore), conectividade_(conectividade) {}

TFechamento::~TFechamento() = default;

TResultadoFechamento TFechamento::Fecha(const Confirmacao& confirma, const EsperaTarefa& espera,
                                        const Habilitacao& habilita, const TGanchosRescisorio& ganchos,
                                        bool mostraMensagensTarefa) {
    using D = TResultadoFechamento::Desfecho;
    TResultadoFechamento r;
    TResponsavel responsavel(db_);
    // The load's result is not tested; the certificate is checked against whatever was loaded.
    responsavel.CarregaResponsavel();

    std::string codigo;
    if (!TCertificado::Confere(conectividade_, responsavel.TipoInscricao, responsavel.NumeroInscricao(), codigo)) {
        // Only "0380" counts as another party's certificate; any other code means no certificate.
        r.desfecho = codigo == "0380" ? D::CertificadoDiferente : D::SemCertificado;
        r.Codigo = codigo;
        return r;
    }
    if (arvore_.ContaParticipantes() < 1) {
        r.desfecho = D::SemParticipantes;
        r.Codigo = "0108";
        return r;
    }
    // Without a collection every link would be refused for the same reason: said once.
    if (TAplicacao::LeDataPagamento(db_) == NullDate) {
        r.desfecho = D::SemParticipantes;
        r.Codigo = "0062";
        return r;
    }

    // Inconsistencies of file kind 3 are cleared before the check records new ones.
    LimpaInconsistenciasArquivo(db_, 3);
    std::vector<TRecArvore> participantes;
    {
        // The lock is held only while copying. The copy keeps the loop below apart from the tree
        // changes that DesmarcaVinculo makes.
        auto trava = arvore_.Trava();
        for (int i = 0; i < arvore_.Quantidade(); ++i) {
            const TRecArvore e = arvore_.Entrada(i);
            if (e.TipoNo == tnVinculo && e.Estado == 1) participantes.push_back(e);
        }
    }
    TParticipacao participacao(db_, arvore_);
    bool recusou = false;
    // One transaction for the whole check: a transaction per statement would make the engine
    // write its header page thousands of times. A failure rolls the refusals back with it, and
    // the tree, changed on the way, is read again.
    try {
        TTransacao transacao(db_);
        for (const TRecArvore& e : participantes) {
            TVinculo vinculo(db_);
            vinculo.Chave = e.Chave();
            vinculo.CarregaPorChave();
            std::vector<std::string> recusas;
            if (participacao.PodeParticipar(2, vinculo, "FECHAMENTO", &responsavel, &recusas)) continue;
            recusou = true;
            // When the check names no reason, the participation object's code is used, so each
            // refused link has at least one entry.
            if (recusas.empty()) recusas.push_back(participacao.CodigoMensagem());
            for (const std::string& c : recusas) r.Recusas.push_back({e.Chave(), c});
            participacao.DesmarcaVinculo(e.No);
        }
        transacao.Commit();
    } catch (...) {
        // Rolls back only if the transaction is still open, rebuilds the tree, then rethrows.
        if (db_.InTransaction()) db_.Rollback();
        arvore_.RecarregaArvore();
        throw;
    }
    // Any refusal stops before confirmation. The refusals themselves were committed.
    if (recusou) {
        r.desfecho = D::Recusados;
        r.Codigo = "0368";
        return r;
    }
    // A missing callback counts as a No.
    if (!confirma || !confirma("990404")) {
        r.desfecho = D::NaoConfirmado;
        return r;
    }

    // Disables the caller's controls for the job and enables them again on every exit, exceptions
    // included.
    struct Reabilita {
        const Habilitacao& h;
        explicit Reabilita(const Habilitacao& h) : h(h) {
            if (h) h(false);
        }
        ~Reabilita() {
            if (h) h(true);
        }
    } reabilita(habilita);

    TTarefaRescisorio tarefa(db_, conectividade_);
    tarefa.Ganchos = ganchos;
    tarefa.MostraMensagens = mostraMensagensTarefa;
    // The job keeps its own AntesDoCommit unless one is set here.
    if (AntesDoCommit) tarefa.AntesDoCommit = AntesDoCommit;
    ExecutaTarefa(tarefa, db_, espera);

    // Protocol data is copied even from a failed job; guides only from a successful one.
    if (const TArqRescisorio* a = tarefa.Objeto()) {
        r.Protocolo = a->NumeroProtocolo;
        r.DataEnvio = a->DataEnvio;
        r.ProtocoloSemCommit = a->ProtocoloSemCommit;
        r.ArquivoMantido = a->ArquivoMantido;
        if (tarefa.Sucesso) r.Guias = a->Guias();
    }
    if (!tarefa.Sucesso) {
        r.desfecho = tarefa.Cancelado ? D::Cancelado : D::Falhou;
        r.Codigo = tarefa.Resultado;
        r.Erro = tarefa.Erro();
        return r;
    }
    // The job's commit closed the links in the database; the tree follows.
    std::vector<IdNo> nos;
    std::set<IdNo> empresas;
    // Since any refusal returned early, every copied participant was accepted and is now closed.
    for (const TRecArvore& e : participantes) {
        nos.push_back(e.No);
        r.Fechados.push_back(e.Chave());
        const IdNo emp = arvore_.EmpresaDoVinculo(e.No);
        if (emp != kSemNo) empresas.insert(emp);
    }
    arvore_.DefineEstadosVinculos(nos, 2);
    for (IdNo emp : empresas) arvore_.RecalculaEstadoEmpresa(emp);
    r.desfecho = D::Concluido;
    return r;
}

}  // namespace quil
