#pragma once
// A sent termination file transmitted again: its stored lines rewritten under new guide
// identifiers and a new file identifier, written with its ".VR1" companion to the exchange
// folder, sent as "GER", and, once the component answered 0, recorded as a protocol of kind 9
// with its guides and sent employer and worker rows.
//
// The recording runs in one transaction: a failure leaves nothing of it, and the caller is told
// the protocol number the fund operator gave (the file is already there). Both files are always
// deleted at the end. Nothing here shows a dialog: outcomes come back as codes.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Datas.h"

namespace quil {

class IConectividade;
class TIbxUtils;

struct TResultadoRetransmissao {
    enum class Desfecho {
        Concluido,           // sent and recorded: "0005"
        NaoConfirmado,       // "0305" answered No
        SemLinhas,           // "0306": nothing stored to send (also kinds other than 3)
        CertificadoRecusado, // "0261" / "0380"
        SemPasta,            // "0227" or an empty exchange folder
        Recusado,            // the file was not built: "0535" blank identifier, "0536" bad record
        EnvioRecusado,       // the component did not take it: "0157".."0173", "0250", "0538", "0352", "0353"
        GravacaoFalhou,      // sent, but not recorded here: "0537" with the protocol and the failure
        Falhou,              // a database failure before the send: "0144"
    };
    Desfecho desfecho = Desfecho::Falhou;
    std::string Codigo;             // four digits, shown with the screen's prefix
    std::vector<std::string> Substituicoes;  // for the message's "&"
    std::string Protocolo;          // the new protocol number (without dots) once sent
    std::string DataEnvio;          // "dd/mm/yyyy HH:NN:SS" as answered
    std::string Identificador;      // the new file identifier
    int RetornoEnvio = -1;          // the component's answer; -1 when not sent
    bool Sucesso() const { return desfecho == Desfecho::Concluido; }
};

class TRetransmissao {
public:
    TRetransmissao(TIbxUtils& db, IConectividade& conectividade);

    // Where the files go; empty: the connectivity's exchange folder (TAmbiente::PastaTroca).
    std::string Pasta;
    // The new guide identifiers (17 digits); empty: the program's generator.
    std::function<std::string()> NumeroGuia;
    // Runs after the kind-9 rows were written and before their commit (tests make it fail).
    std::function<void()> AntesDoCommit;

    // The retransmission of the protocol (number without dots or with them, exact send time).
    // confirma is asked "0305" first; empty confirms.
    TResultadoRetransmissao Transmite(const std::string& protocolo, TDateTime envio,
                                      const std::function<bool(const std::string&)>& confirma = {});

    // The new file from the stored lines: each record 10 gets a new guide identifier (columns
    // 244-260), its barcode's general check digit again and its typeable-line check digits
    // (285-288); the header gets the new identifier (server stamp "YYYYMMDDHHNNSSZZZ" and the
    // sum of its columns 1-340) in place of the old one. False with "0535" when the old or the
    // new identifier is blank, "0536" when a record is not 500 bytes or a barcode is not 44
    // digits; the lines are then left as they were.
    static bool RegravaLinhas(std::vector<std::string>& linhas, std::string_view carimboServidor,
                              const std::function<std::string()>& numeroGuia, std::string& identificadorNovo,
                              std::string& codigo);

private:
    bool Grava(const std::vector<std::string>& linhas, TResultadoRetransmissao& r, const std::string& certificado);

    TIbxUtils& db_;
    IConectividade& conectividade_;
};

}  // namespace quil
