#pragma once
// The balance request: the chosen employers and workers written as 67-character lines
// ("SolicitacaoIS.VRN" with its ".VR1" companion in the connectivity exchange folder), sent to
// the fund operator, and its protocol (kind 7) recorded with the employers and workers it
// carried. The balance load that answers it carries the request's file identifier.
#include <cstdint>
#include <string>
#include <vector>

#include "core/Datas.h"
#include "files/TArqFolha.h"
#include "files/TArquivo.h"

namespace quil {

class IConectividade;

namespace solicitacao_saldo {
inline constexpr size_t kTamanhoLinha = 67;
inline constexpr const char* kNomeArquivo = "SolicitacaoIS";
inline constexpr const char* kDescricao = "Solicitação de Saldo Rescisório";
}  // namespace solicitacao_saldo

// A worker of the request with texts of its own (TRegRegistro only points into a file).
struct TTrabalhadorSolicitado {
    int TipoInscricao = 0;
    int64_t Inscricao = 0;
    std::string RazaoSocial;
    int64_t Pis = 0;
    int Categoria = 0;
    TDateTime Admissao = NullDate;
    std::string Nome;
};

class TSolicitacaoSaldoRecisorio : public TArquivo {
public:
    // Loads the responsible party.
    TSolicitacaoSaldoRecisorio(TIbxUtils& db, IConectividade& conectividade);
    ~TSolicitacaoSaldoRecisorio() override;

    // Writes, sends and records the request of the type-"40" entries of the list. True when the
    // fund operator accepted it (also when its protocol could not be recorded here: then
    // ProtocoloRegistrado is false and the code is "0528"). The code is left for Mostra.
    bool GeraSolicitacao(const std::vector<TRegRegistro>& registros);
    bool GeraSolicitacao(const std::vector<TTrabalhadorSolicitado>& trabalhadores);

    // Where the files are written (empty: the connectivity exchange folder).
    std::string PastaTroca;
    // Runs inside the protocol's transaction, before its commit (tests make it fail here).
    std::function<void()> AntesDoCommit;

    // What the last request did.
    std::vector<std::string> LinhasEnviadas;
    std::string Identificador;    // the header's file identifier
    std::string NumeroProtocolo;  // without dots, once sent
    TDateTime DataEnvio = NullDate;
    bool ProtocoloRegistrado = false;
    int Empregadores = 0;

    // Tells the user the outcome of the last request through the message presenter ("SS"
    // prefix): 0005 information, a failure as an error, 0528 with the protocol number.
    void Mostra() const;

    // The header's identifier: the time YYYYMMDDHHNNSSZZZ and the sum of the character codes of
    // the first 31 columns, low 16 bits, in 13 digits.
    static std::string IdentificadorArquivo(const std::string& inicioCabecalho31, TDateTime agora);

private:
    IConectividade& conectividade_;
    int tipoResponsavel_ = 0;
    int64_t inscricaoResponsavel_ = 0;
};

}  // namespace quil
