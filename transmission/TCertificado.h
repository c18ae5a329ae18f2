#pragma once
// The certificate in use by the connectivity component: who it belongs to, and whether that
// is the establishment about to send or receive.
#include <cstdint>
#include <string>

#include "transmission/IConectividade.h"

namespace quil {

struct TRetInfoCert {
    int32_t Retorno = -1;  // answer of ObterInfoCertQUIL; -1 when the call itself failed
    int32_t TipoInscricao = 0;
    int64_t Inscricao = 0;
    std::string Certificado;  // the 26-character text, unchanged
};

class TCertificado {
public:
    // Characters 1-2 the registration type; type 1: characters 3-16 the CNPJ, type 2:
    // characters 5-16 the CEI. A part that is not numeric gives 0; a type other than 1 or 2
    // gives type and number 0.
    static TRetInfoCert Interpreta(int32_t retorno, const std::string& texto);

    // Asks the component; an exception leaves type 0, number 0 and an empty text.
    static TRetInfoCert Le(IConectividade& conectividade);

    // True when the certificate is present and belongs to (tipo, numero). Otherwise the
    // message code: "0261" no certificate, "0380" another establishment's.
    static bool Confere(const TRetInfoCert& info, int32_t tipo, int64_t numero, std::string& codigo);
    static bool Confere(IConectividade& conectividade, int32_t tipo, int64_t numero,
                        std::string& codigo);
};

}  // namespace quil
