#pragma once
// The connectivity component played by a local mailbox folder (TCaixaPostal). The fund
// operator's side is the operador_fgts tool, or a test, working on the same folder.
//
// Answers of its own, besides any code forced for the next call:
//   EnviarQUIL         0 sent; 1 file unreadable; 2 mailbox unavailable; 3 unknown type or system
//   ReceberQUIL        0 files waiting; 1 nothing waiting; 2 mailbox unavailable; 3 unknown system
//   ConsultarQUIL      0 rows; 999 nothing waiting; 1 unknown kind or mailbox, or unreadable
//   ObterArqMsgQUIL    0 text handed over; 999 unknown identifier; 1 unreadable
//   ExcluirQUIL        0 removed; 999 unknown identifier; 1 failure
//   ObterInfoCertQUIL  0 certificate present; 1 missing or not 26 characters
#include <cstdint>
#include <string>

#include "transmission/IConectividade.h"
#include "transmission/TCaixaPostal.h"

namespace quil {

class TConectividadeLocal : public IConectividade {
public:
    explicit TConectividadeLocal(std::string pastaConectividade);

    int32_t EnviarQUIL(const std::string& arquivo, std::string& dataEnvio, std::string& protocolo,
                       const std::string& tipoArquivo, const std::string& sistema) override;
    int32_t ReceberQUIL(const std::string& sistema) override;
    int32_t ConsultarQUIL(std::vector<TArquivoDisponivel>& lista, const std::string& tipo,
                          int16_t opcao, const std::string& caixa) override;
    int32_t ObterArqMsgQUIL(int32_t identificador, std::string& conteudo,
                            const std::string& caixa) override;
    int32_t ExcluirQUIL(int32_t identificador, const std::string& caixa) override;
    int32_t ObterInfoCertQUIL(std::string& certificado) override;

    // The next call of the operation answers codigo and does nothing else (a forced 0 leaves
    // every output empty). Same as a code written by "operador_fgts forcar".
    bool ForcaResultado(const std::string& operacao, int32_t codigo);

    TCaixaPostal& Caixa() { return caixa_; }

private:
    TCaixaPostal caixa_;
};

}  // namespace quil
