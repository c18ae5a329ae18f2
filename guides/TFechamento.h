#pragma once
// The closing of the open collection: the certificate check, every participating link checked
// again (refused ones leave the collection, their reasons kept as closing inconsistencies), the
// confirmation, the termination file job, and the participating links closed once it committed.
// Nothing here shows a dialog of its own except the job's finishing step: refusals come back as
// codes, the question is the caller's.
#include <functional>
#include <string>
#include <vector>

#include "files/TTarefaArquivo.h"
#include "guides/TArqRescisorio.h"
#include "guides/TTarefaRescisorio.h"
#include "registry/ChaveVinculo.h"
#include "registry/TParticipacao.h"

namespace quil {

class IConectividade;
class TArvore;
class TIbxUtils;

struct TResultadoFechamento {
    enum class Desfecho {
        Concluido,             // file sent and committed, links closed
        SemCertificado,        // "0261"
        CertificadoDiferente,  // "0380"
        SemParticipantes,      // "0108"; "0062" when no collection is open
        Recusados,             // "0368": Recusas hold the reasons
        NaoConfirmado,         // "990404" answered No
        Falhou,                // the job failed: Codigo (the job's result) and Erro
        Cancelado,             // cancelled before anything was committed
    };
    Desfecho desfecho = Desfecho::Falhou;
    std::string Codigo;  // four digits ("0261", "0368", the job's code ...); shown with "FE"
    std::string Erro;    // text of an error that escaped the job
    std::vector<TRecusaParticipacao> Recusas;
    std::vector<ChaveVinculo> Fechados;  // links moved to state 2
    std::string Protocolo;
    std::string DataEnvio;
    std::vector<TGuiaGerada> Guias;
    // The send succeeded but the local commit did not (see TArqRescisorio).
    bool ProtocoloSemCommit = false;
    std::string ArquivoMantido;
};

class TFechamento {
public:
    TFechamento(TIbxUtils& db, TArvore& arvore, IConectividade& conectividade);
    ~TFechamento();

    // The confirmation ("990404"); true goes on.
    using Confirmacao = std::function<bool(const std::string& codigo)>;
    // Disables (false) and enables again (true) what the window must not touch while the job
    // runs; may be empty.
    using Habilitacao = std::function<void(bool)>;

    TResultadoFechamento Fecha(const Confirmacao& confirma, const EsperaTarefa& espera,
                               const Habilitacao& habilita = {}, const TGanchosRescisorio& ganchos = {},
                               bool mostraMensagensTarefa = true);

    // Handed to the job's file (tests make the commit fail there).
    std::function<void()> AntesDoCommit;

private:
    TIbxUtils& db_;
    TArvore& arvore_;
    IConectividade& conectividade_;
};

}  // namespace quil
