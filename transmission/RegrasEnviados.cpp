/*
 * Turns a protocol's stored fields and kind into what the sent-files views display: its status and
 * label, the employer columns, whether the worker tab and its value show, and the heading style.
 * It also parses search keys and finds grid rows. Every function here takes values and returns
 * values without shared state, so the window and the command line get the same answers for the
 * same input.
 */
#include "transmission/RegrasEnviados.h"

#include <cctype>

#include "transmission/TProtocolo.h"

namespace quil {

const std::vector<int32_t>& TiposArquivosEnviados() {
    // Built on the first call only; the returned reference stays valid for the rest of the
    // program.
    static const std::vector<int32_t> tipos = {tpRescisao, tpReenvio, tpSolicitacaoSaldo, tpRetransmissao};
    return tipos;
}

TSituacaoEnvio SituacaoEnvio(const std::string& identificador, TDateTime retorno, const std::string& indicador) {
    // An empty identifier is treated the same as "1": the status is Nenhuma whatever the date and
    // indicator say.
    if (identificador.empty() || identificador == "1") return TSituacaoEnvio::Nenhuma;
    // A null date, or one not after day 0, means no return has come yet, so any indicator is
    // ignored.
    if (EhNullDate(retorno) || !(retorno > 0)) return TSituacaoEnvio::Nenhuma;
    if (indicador == "S") return TSituacaoEnvio::Atendido;
    if (indicador == "N") return TSituacaoEnvio::Rejeitado;
    // Any other indicator, such as an empty or lower-case one, also gives Nenhuma.
    return TSituacaoEnvio::Nenhuma;
}

const char* TextoSituacao(TSituacaoEnvio s) {
    switch (s) {
    case TSituacaoEnvio::Atendido: return "Atendido";
    case TSituacaoEnvio::Rejeitado: return "Rejeitado";
    default: return "";
    }
}

std::vector<ColunaEmpresaEnviada> ColunasEmpresaEnviada(int tipo) {
    switch (tipo) {
    // Any kind not listed here, including 3 and 9, falls to the four-column default.
    case 6: return {ceInscricao, ceProcessamento, ceCodigoBarras};
    case 7: return {ceInscricao, ceRazaoSocial};
    default: return {ceInscricao, ceRazaoSocial, ceProcessamento, ceValor};
    }
}

bool MostraAbaTrabalhador(int tipo) { return tipo != tpReenvio; }
bool MostraValorTrabalhador(int tipo) { return tipo == tpRescisao; }
bool CabecalhoComRecolhimento(int tipo) { return tipo == tpRescisao || tipo == tpRetransmissao; }

TChaveBusca InterpretaChaveBusca(const std::string& chave) {
    TChaveBusca c;
    // "PIS/PASEP" has no "-" of its own, so the first one separates.
    const size_t traco = chave.find('-');
    // Without a dash both fields stay empty.
    if (traco == std::string::npos) return c;
    c.tipo = chave.substr(0, traco);
    c.valor = chave.substr(traco + 1);
    const size_t branco = c.valor.find(' ');
    // Example: "PROTOCOLO-ABC123 (enviado)" gives tipo "PROTOCOLO" and valor "ABC123".
    if (branco != std::string::npos) c.valor.erase(branco);
    return c;
}

namespace {
std::string Maiusculas(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}
}  // namespace

int EncontraLinha(const std::vector<std::string>& celulas, const std::string& valor, bool parcial) {
    // Without this check, an empty value in partial mode would match the first cell, because
    // find("") succeeds at position 0.
    if (valor.empty()) return -1;
    const std::string v = Maiusculas(valor);
    for (size_t i = 0; i < celulas.size(); ++i) {
        const std::string c = Maiusculas(celulas[i]);
        // Both sides are upper-cased first: a partial "abc" matches the cell "xABCy"; an exact
        // search needs the whole cell.
        if (parcial ? c.find(v) != std::string::npos : c == v) return static_cast<int>(i);
    }
    return -1;
}

}  // namespace quil
