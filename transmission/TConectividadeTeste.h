#pragma once
// Local test mode (SELECIONA_ARQUIVO_VELUNDA=N): nothing is handed to or taken from the
// connectivity component. Sending makes a local protocol, the listing shows one fixed row per
// kind and fetching reads the matching file of the QUIL folder. Receiving and the certificate
// still go to the component underneath.
#include <memory>
#include <string>

#include "transmission/IConectividade.h"

namespace quil {

class TConectividadeTeste : public IConectividade {
public:
    // pastaQuil: the program's QUIL folder, where the local test files lie.
    TConectividadeTeste(std::unique_ptr<IConectividade> componente, std::string pastaQuil);

    // Protocol "123456" + now as "YYYYMMDDHHNNSSZZZ", date now as "dd/mm/yyyy HH:NN:SS".
    int32_t EnviarQUIL(const std::string& arquivo, std::string& dataEnvio, std::string& protocolo,
                       const std::string& tipoArquivo, const std::string& sistema) override;
    int32_t ReceberQUIL(const std::string& sistema) override;
    int32_t ConsultarQUIL(std::vector<TArquivoDisponivel>& lista, const std::string& tipo,
                          int16_t opcao, const std::string& caixa) override;
    // The fixed rows carry no numeric identifier, so the file is the one of the kind listed
    // last; 999 when nothing was listed, 1 when the local file cannot be read.
    int32_t ObterArqMsgQUIL(int32_t identificador, std::string& conteudo,
                            const std::string& caixa) override;
    // Nothing to remove: the fixed rows stay.
    int32_t ExcluirQUIL(int32_t identificador, const std::string& caixa) override;
    int32_t ObterInfoCertQUIL(std::string& certificado) override;

    // The fixed row of a kind ("GRS", "GRR", "GRP"); false for any other kind.
    static bool LinhaTeste(const std::string& tipo, TArquivoDisponivel& linha);
    // Path of the local file of a kind under the QUIL folder; empty for another kind.
    std::string ArquivoLocal(const std::string& tipo) const;

private:
    std::unique_ptr<IConectividade> componente_;
    std::string pastaQuil_;
    std::string ultimoTipo_;
};

}  // namespace quil
