/*
 * Reads the certificate text through the connectivity interface, splits it into registration type
 * and number, and compares them with the establishment expected. Le asks the component and passes
 * the raw answer to Interpreta, and the Confere overload that takes a component reads afresh
 * before comparing.
 */
#include "transmission/TCertificado.h"

#include <exception>

#include "core/TMensagens.h"

namespace quil {

namespace {
// The digits of texto[inicio, inicio + tamanho), or 0 when any is missing or not a digit.
int64_t Numero(const std::string& texto, size_t inicio, size_t tamanho) {
    // A text shorter than the field yields 0 instead of reading past its end.
    if (texto.size() < inicio + tamanho) return 0;
    int64_t valor = 0;
    for (size_t i = inicio; i < inicio + tamanho; ++i) {
        const char c = texto[i];
        if (c < '0' || c > '9') return 0;
        // Fields are at most 14 digits here, so the value stays well inside int64_t.
        valor = valor * 10 + (c - '0');
    }
    return valor;
}
}  // namespace

TRetInfoCert TCertificado::Interpreta(int32_t retorno, const std::string& texto) {
    TRetInfoCert info;
    info.Retorno = retorno;
    info.Certificado = texto;
    // A text starting "02" gives type 2. Its number comes from 12 digits at index 4, so characters
    // 3-4 are skipped.
    const int64_t tipo = Numero(texto, 0, 2);
    if (tipo == 1) {
        info.TipoInscricao = 1;
        info.Inscricao = Numero(texto, 2, 14);
    } else if (tipo == 2) {
        info.TipoInscricao = 2;
        info.Inscricao = Numero(texto, 4, 12);
    }
    return info;
}

TRetInfoCert TCertificado::Le(IConectividade& conectividade) {
    try {
        std::string texto;
        const int32_t retorno = conectividade.ObterInfoCertQUIL(texto);
        return Interpreta(retorno, texto);
    } catch (const std::exception& e) {
        // Retorno stays non-zero so that the check reports a missing certificate.
        RegistraErroLog(e.what(), NomeTipoErro(e));
        return TRetInfoCert{};
    }
}

bool TCertificado::Confere(const TRetInfoCert& info, int32_t tipo, int64_t numero,
                           std::string& codigo) {
    codigo.clear();
    // Retorno is checked first so that a failed read, whose type and number are both 0, never
    // matches a caller asking for (0, 0).
    if (info.Retorno != 0) {
        codigo = "0261";
        return false;
    }
    if (info.TipoInscricao == tipo && info.Inscricao == numero) return true;
    codigo = "0380";
    return false;
}

bool TCertificado::Confere(IConectividade& conectividade, int32_t tipo, int64_t numero,
                           std::string& codigo) {
    return Confere(Le(conectividade), tipo, numero, codigo);
}

}  // namespace quil
