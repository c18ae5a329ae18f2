/*
 * Replaces sending, listing, fetching and deleting with local work, while receiving and the
 * certificate pass through to the wrapped component. ConsultarQUIL remembers the kind it listed in
 * ultimoTipo_, and ObterArqMsgQUIL reads that kind's file through ArquivoLocal. A fetch therefore
 * depends on an earlier successful listing. Without a wrapped component, receiving answers 2 and
 * the certificate answers 1.
 */
#include "transmission/TConectividadeTeste.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/Datas.h"

namespace quil {

TConectividadeTeste::TConectividadeTeste(std::unique_ptr<IConectividade> componente,
                                         std::string pastaQuil)
    : componente_(std::move(componente)), pastaQuil_(std::move(pastaQuil)) {}

// Each recognised kind overwrites the whole row; for an unknown kind linha is left as the caller
// passed it.
bool TConectividadeTeste::LinhaTeste(const std::string& tipo, TArquivoDisponivel& linha) {
    if (tipo == "GRS") linha = {"não", "Teste_Saldo.txt", "02/02/2004"};
    else if (tipo == "GRR") linha = {"nao", "OCORRENCIA_CHAVE_IDENTIFICACAO.txt", "02/02/2004"};
    else if (tipo == "GRP") linha = {"nao", "QUIL20040604100403.vrn", "02/02/2004"};
    else return false;
    return true;
}

std::string TConectividadeTeste::ArquivoLocal(const std::string& tipo) const {
    TArquivoDisponivel linha;
    if (!LinhaTeste(tipo, linha)) return {};
    // The fixed name is joined to the folder, so pastaQuil "/q" with "GRS" gives
    // "/q/Teste_Saldo.txt".
    return (std::filesystem::path(pastaQuil_) / linha.Nome).string();
}

int32_t TConectividadeTeste::EnviarQUIL(const std::string& arquivo, std::string& dataEnvio,
                                        std::string& protocolo, const std::string& tipoArquivo,
                                        const std::string& sistema) {
    const TDateTime agora = Agora();
    // The number carries the current time down to the millisecond, so each call gets a different
    // protocol; the file, kind and system arguments are ignored and nothing is read.
    protocolo = "123456" + FormataDataHora("YYYYMMDDHHNNSSZZZ", agora);
    dataEnvio = FormataDataHora("dd/mm/yyyy hh:nn:ss", agora);
    return 0;
}

int32_t TConectividadeTeste::ReceberQUIL(const std::string& sistema) {
    // Delegated unchanged; with no component there is nowhere to receive from.
    return componente_ ? componente_->ReceberQUIL(sistema) : 2;
}

int32_t TConectividadeTeste::ConsultarQUIL(std::vector<TArquivoDisponivel>& lista,
                                           const std::string& tipo, int16_t opcao,
                                           const std::string& caixa) {
    // Cleared first, so an unknown kind answers 999 with an empty list.
    lista.clear();
    TArquivoDisponivel linha;
    if (!LinhaTeste(tipo, linha)) return 999;
    // Stored only on success: after a 999 the previous kind stays, and a later fetch reads that
    // kind's file.
    ultimoTipo_ = tipo;
    lista.push_back(linha);
    return 0;
}

int32_t TConectividadeTeste::ObterArqMsgQUIL(int32_t identificador, std::string& conteudo,
                                             const std::string& caixa) {
    conteudo.clear();
    // Before any successful listing ultimoTipo_ is empty, ArquivoLocal answers empty, and the
    // fetch gives 999.
    const std::string caminho = ArquivoLocal(ultimoTipo_);
    if (caminho.empty()) return 999;
    // Binary mode hands over the file's bytes without newline translation.
    std::ifstream f(caminho, std::ios::binary);
    if (!f) return 1;
    std::ostringstream texto;
    texto << f.rdbuf();
    // Only a stream failure counts here; an empty file gives empty content and 0.
    if (f.bad()) return 1;
    conteudo = texto.str();
    return 0;
}

int32_t TConectividadeTeste::ExcluirQUIL(int32_t identificador, const std::string& caixa) {
    // Always 0; there is nothing to delete.
    return 0;
}

int32_t TConectividadeTeste::ObterInfoCertQUIL(std::string& certificado) {
    certificado.clear();
    // The cleared value is what the caller gets with 1 when no component is wrapped.
    return componente_ ? componente_->ObterInfoCertQUIL(certificado) : 1;
}

}  // namespace quil
