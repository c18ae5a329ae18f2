#pragma once
// The termination file of a closing: every participating link computed and stored, written as
// 500-character records (00, 10, 40, 42, 44-46, 80, 90, CR LF), the employer and worker guides
// built from the records as they are written, the protocol rows of what is sent, the file and
// its ".VR1" companion in the program's TEMP folder, the send through the connectivity component
// and, only when it answered a protocol number and a send date, the commit.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/Datas.h"
#include "files/TArquivo.h"

namespace quil {

class IConectividade;

// One employer guide of a written file, as the user is told about it.
struct TGuiaGerada {
    int TipoInscricao = 0;
    int64_t Inscricao = 0;
    std::string RazaoSocial;
    std::string LinhaDigitavel;  // 48 digits
    int64_t Centavos = 0;        // guide amount
    TDateTime DataPagamento = NullDate;
};

class TArqRescisorio : public TArquivo {
public:
    // Loads the responsible party and asks the component for the certificate text.
    TArqRescisorio(TIbxUtils& db, IConectividade& conectividade);
    ~TArqRescisorio() override;

    // Computes, writes, records and sends the file of every link in state 1. True only after the
    // commit. A refusal leaves its code in CodigoMensagem() (and the inconsistencies written
    // through the object's own statement, which survive the rollback). The commit also carries
    // the links of the file to state 2 and deletes the collection opening, so that the file
    // and the closing of its links are one step.
    bool Processa() override;

    // Where the file is written (empty: the program's TEMP folder), and whether the ".VRN"
    // stays there afterwards (GRAVA_ARQUIVO).
    std::string PastaTemp;
    bool ManterArquivo = false;
    // Runs right before the commit, after the send (tests make the commit fail here).
    std::function<void()> AntesDoCommit;

    // What the send answered: -1 before sending.
    int RetornoEnvio = -1;
    std::string DataEnvio;        // "dd/mm/yyyy HH:NN:SS"
    std::string NumeroProtocolo;  // without dots

    // The send succeeded but the local commit did not: the protocol was recorded on its own and
    // the ".VRN" kept at ArquivoMantido; the user must be told exactly what to do.
    bool ProtocoloSemCommit = false;
    std::string ArquivoMantido;

    // The guides of the file, in file order (filled as employers are finished; meaningful after
    // a successful Processa).
    const std::vector<TGuiaGerada>& Guias() const { return guias_; }

    void RegistraInconsistencia(const std::string& conteudo, const std::string& registro, int linha, int mensagem,
                                const TOrigemInconsistencia& origem = {}) override;

private:
    // The protocol of a file sent whose local commit failed, in a transaction of its own.
    void RegistraProtocoloAvulso(TDateTime dataEnvio);

    struct Impl;
    std::unique_ptr<Impl> impl_;
    IConectividade& conectividade_;
    std::vector<TGuiaGerada> guias_;
};

}  // namespace quil
