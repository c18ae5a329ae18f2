/*
 * Implements IConectividade over a TCaixaPostal folder and turns mailbox results into the
 * component's numeric codes. Each operation first consumes the forced result stored under its own
 * name, so a forced code wins over every check and is used up by exactly one call. Only then are
 * the system, kind and box checked before the work is handed to the mailbox.
 */
#include "transmission/TConectividadeLocal.h"

namespace quil {

namespace {
// Ok gives 0, NaoEncontrado gives 999, and Falha falls to the default 1. Only the read and delete
// operations use this mapping.
int32_t PorResultado(TCaixaPostal::Resultado r) {
    switch (r) {
        case TCaixaPostal::Resultado::Ok: return 0;
        case TCaixaPostal::Resultado::NaoEncontrado: return 999;
        default: return 1;
    }
}
}  // namespace

TConectividadeLocal::TConectividadeLocal(std::string pastaConectividade)
    : caixa_(std::move(pastaConectividade)) {}

bool TConectividadeLocal::ForcaResultado(const std::string& operacao, int32_t codigo) {
    // The mailbox's reason is dropped, and callers learn only whether the code was stored.
    std::string erro;
    return caixa_.ForcaResultado(operacao, codigo, erro);
}

int32_t TConectividadeLocal::EnviarQUIL(const std::string& arquivo, std::string& dataEnvio,
                                        std::string& protocolo, const std::string& tipoArquivo,
                                        const std::string& sistema) {
    // Outputs are cleared before the forced check, so a forced answer, even 0, hands back empty
    // strings.
    dataEnvio.clear();
    protocolo.clear();
    if (auto forcado = caixa_.ConsomeResultadoForcado("EnviarQUIL")) return *forcado;
    // Type and system are checked before the folder, so a bad type answers 3 even when the mailbox
    // is missing.
    if (!TCaixaPostal::TipoEnvioValido(tipoArquivo) || sistema != SistemaQuil) return 3;
    if (!caixa_.Existe()) return 2;
    TEnvioRegistrado envio;
    std::string erro;
    // Here NaoEncontrado becomes 1 (file unreadable) rather than PorResultado's 999, and the
    // mailbox's reason is discarded.
    switch (caixa_.RegistraEnvio(arquivo, tipoArquivo, sistema, envio, erro)) {
        case TCaixaPostal::Resultado::Ok:
            protocolo = envio.Protocolo;
            dataEnvio = envio.DataEnvio;
            return 0;
        case TCaixaPostal::Resultado::NaoEncontrado: return 1;
        default: return 2;
    }
}

int32_t TConectividadeLocal::ReceberQUIL(const std::string& sistema) {
    if (auto forcado = caixa_.ConsomeResultadoForcado("ReceberQUIL")) return *forcado;
    if (sistema != SistemaQuil) return 3;
    if (!caixa_.Existe()) return 2;
    // Returns are dropped straight into the mailbox; there is nothing to bring in.
    return caixa_.TemEntrada() ? 0 : 1;
}

int32_t TConectividadeLocal::ConsultarQUIL(std::vector<TArquivoDisponivel>& lista,
                                           const std::string& tipo, int16_t opcao,
                                           const std::string& caixa) {
    lista.clear();
    if (auto forcado = caixa_.ConsomeResultadoForcado("ConsultarQUIL")) return *forcado;
    // Any box other than CaixaEntrada answers 1, the same code as an unknown kind or an unreadable
    // folder.
    if (caixa != CaixaEntrada) return 1;
    std::vector<TArquivoEntrada> entrada;
    if (caixa_.ListaEntrada(tipo, entrada) != TCaixaPostal::Resultado::Ok) return 1;
    // An empty but readable list answers 999, which keeps "nothing waiting" apart from a failure.
    if (entrada.empty()) return 999;
    for (const auto& a : entrada)
        lista.push_back({std::to_string(a.Identificador), a.Nome, a.DataGeracao});
    return 0;
}

int32_t TConectividadeLocal::ObterArqMsgQUIL(int32_t identificador, std::string& conteudo,
                                             const std::string& caixa) {
    conteudo.clear();
    if (auto forcado = caixa_.ConsomeResultadoForcado("ObterArqMsgQUIL")) return *forcado;
    if (caixa != CaixaEntrada) return 1;
    return PorResultado(caixa_.LeEntrada(identificador, conteudo));
}

int32_t TConectividadeLocal::ExcluirQUIL(int32_t identificador, const std::string& caixa) {
    if (auto forcado = caixa_.ConsomeResultadoForcado("ExcluirQUIL")) return *forcado;
    if (caixa != CaixaEntrada) return 1;
    return PorResultado(caixa_.ExcluiEntrada(identificador));
}

int32_t TConectividadeLocal::ObterInfoCertQUIL(std::string& certificado) {
    certificado.clear();
    if (auto forcado = caixa_.ConsomeResultadoForcado("ObterInfoCertQUIL")) return *forcado;
    // A missing certificate or one that LeCertificado rejects answers 1, leaving certificado
    // empty.
    return caixa_.LeCertificado(certificado) ? 0 : 1;
}

}  // namespace quil
