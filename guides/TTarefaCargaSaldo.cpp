/*
 * Runs a received balance load as a background job. Executa builds a TArqCargaSaldo from the text
 * and its generation date, imports it, and keeps the file object. Falhou recovers the file's code
 * when an exception escapes. Finaliza offers the pending accounts to the ConfirmaContas hook
 * before any message is shown. CarregaSaldo wraps the whole road: it asks CT0527 when the text's
 * identifier has no recorded request, runs the job through ExecutaTarefa, and copies the outcome
 * into a TResultadoCargaSaldo.
 */
#include "guides/TTarefaCargaSaldo.h"

#include "core/TIbxUtils.h"
#include "core/TMensagens.h"
#include "registry/TArvore.h"
#include "transmission/TProtocolo.h"

namespace quil {

TTarefaCargaSaldo::TTarefaCargaSaldo(TIbxUtils& db, TArvore& arvore, std::string texto, TDateTime geracao)
    : db_(db), arvore_(arvore), texto_(std::move(texto)), geracao_(geracao) {}

TTarefaCargaSaldo::~TTarefaCargaSaldo() = default;

std::vector<std::string> TTarefaCargaSaldo::Etapas() const {
    return {"Acessando Velunda", "Validando Informações", "Incluindo informações na base"};
}

// Every run starts from cleared codes and a fresh file object, so a rerun never reports the
// previous load. The object stays in arquivo_ so that Falhou and Finaliza can read it after
// Executa returns or throws.
void TTarefaCargaSaldo::Executa(IProgresso& progresso) {
    Resultado.clear();
    erro_.clear();
    arquivo_ = std::make_unique<TArqCargaSaldo>(db_, &arvore_);
    TArqCargaSaldo& a = *arquivo_;
    a.NomeArquivo = texto_;
    a.DataGeracao = geracao_;
    a.AceitaSemSolicitacao = AceitaSemSolicitacao;
    if (Tabelas) a.DefineTabelas(Tabelas);
    a.DefineProgresso(&progresso);
    // A refused import leaves Sucesso untouched and takes the file's code. SaldoAtualizavel is
    // read in both cases because Finaliza decides on it.
    if (a.Importa()) Sucesso = true;
    else Resultado = a.CodigoMensagem();
    SaldoAtualizavel = a.SaldoAtualizavel();
}

// erro may be null. The file's own code wins; 0144 is used only when the file recorded no code and
// an exception was passed.
void TTarefaCargaSaldo::Falhou(const std::exception* erro) {
    if (erro) erro_ = erro->what();
    if (arquivo_) {
        SaldoAtualizavel = arquivo_->SaldoAtualizavel();
        Resultado = arquivo_->CodigoMensagem();
    }
    if (Resultado.empty() && erro) Resultado = "0144";
}

void TTarefaCargaSaldo::Finaliza() {
    // The accounts of links in the collection, before anything is told.
    if (SaldoAtualizavel && arquivo_ && !Cancelado && Ganchos.ConfirmaContas) {
        try {
            Confirmadas = Ganchos.ConfirmaContas(arquivo_->Pendentes());
        } catch (const EBancoDados& e) {
            RegistraFalhaBanco(e);
            if (MostraMensagens) MostraMensagem("CT0144", mtErro, kBotoesOK, mbOK);
        }
        // When the load did not write the accounts itself, the protocol with this file's
        // identifier is marked with whether they were confirmed. A failure here is only
        // registered.
        if (!arquivo_->ContasGravadas()) {
            try {
                TProtocolo p(db_);
                p.IdentificadorArquivo = arquivo_->Identificador();
                p.MarcaRetorno(Confirmadas, NullDate);
            } catch (const EBancoDados& e) {
                RegistraFalhaBanco(e);
            }
        }
        // Confirmed accounts make the job a success even after a refused import, and the refusal
        // code is dropped.
        if (Confirmadas) {
            Resultado.clear();
            Sucesso = true;
        }
    }
    if (!MostraMensagens) return;
    // Cancellation stays silent. 0253 is shown as information, any other code as an error, and an
    // escaped error without a code as CT0144.
    if (!Sucesso && !Cancelado) {
        if (Resultado == "0253") MostraMensagem("CT0253", mtInformacao, kBotoesOK, mbOK);
        else if (!Resultado.empty()) MostraMensagem("CT" + Resultado, mtErro, kBotoesOK, mbOK);
        else if (!erro_.empty()) MostraMensagem("CT0144", mtErro, kBotoesOK, mbOK);
        return;
    }
    // The question defaults to yes. The balance query opens only on yes and when the hook is set.
    if (Sucesso && MostraMensagem("CT0076", mtConfirmacao, kBotoesSimNao, mbSim) == mrSim && Ganchos.ConsultaSaldo)
        Ganchos.ConsultaSaldo();
}

TResultadoCargaSaldo CarregaSaldo(TIbxUtils& db, TArvore& arvore, const std::string& texto, TDateTime geracao,
                                  const EsperaTarefa& espera, const TGanchosCargaSaldo& ganchos,
                                  bool mostraMensagens) {
    TTarefaCargaSaldo tarefa(db, arvore, texto, geracao);
    tarefa.Ganchos = ganchos;
    tarefa.MostraMensagens = mostraMensagens;
    const std::string id = TArqCargaSaldo::IdentificadorDoTexto(texto);
    // An empty identifier skips the question. Otherwise the question is asked even when
    // mostraMensagens is false, defaults to no, and its answer reaches the job before it runs.
    if (!id.empty() && !TArqCargaSaldo::ExisteSolicitacao(db, id))
        tarefa.AceitaSemSolicitacao =
            MostraMensagem("CT0527", mtConfirmacao, kBotoesSimNao, mbNao) == mrSim;
    ExecutaTarefa(tarefa, db, espera);
    TResultadoCargaSaldo r;
    r.Sucesso = tarefa.Sucesso;
    r.Cancelado = tarefa.Cancelado;
    r.Confirmadas = tarefa.Confirmadas;
    r.Resultado = tarefa.Resultado;
    r.Erro = tarefa.Erro();
    // Without a file object the counts stay zero. Pendentes is not const, hence the cast.
    if (tarefa.Objeto()) {
        r.ContasEscritas = tarefa.Objeto()->ContasEscritas();
        r.Pendentes = static_cast<int>(const_cast<TArqCargaSaldo*>(tarefa.Objeto())->Pendentes().size());
    }
    return r;
}

}  // namespace quil
