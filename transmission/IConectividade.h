#pragma once
// The fund operator's connectivity component, seen through the six calls the program makes.
// Every call answers a 32-bit result code; the meaning of each code for the caller is decided
// by TRetornoConectividade. Texts are UTF-8.
#include <cstdint>
#include <string>
#include <vector>

namespace quil {

// One file waiting in the mailbox, as the listing gives it.
struct TArquivoDisponivel {
    std::string Identificador;  // the component's identifier; callers read it as an integer
    std::string Nome;           // file name, for display only
    std::string DataGeracao;    // generation date as the component gives it ("dd/mm/yyyy")

    bool operator==(const TArquivoDisponivel&) const = default;
};

class IConectividade {
public:
    virtual ~IConectividade() = default;

    // Sends a file. tipoArquivo: "GER" termination file (or its resend), "GES" balance request,
    // "GEP" resend request; sistema: "QUIL". On 0 the protocol (may carry dots) and the send
    // date-time ("dd/mm/yyyy HH:NN:SS") are filled in. The ".VR1" companion lies beside the file.
    virtual int32_t EnviarQUIL(const std::string& arquivo, std::string& dataEnvio,
                               std::string& protocolo, const std::string& tipoArquivo,
                               const std::string& sistema) = 0;

    // Brings what the fund operator has for this system into the mailbox.
    virtual int32_t ReceberQUIL(const std::string& sistema) = 0;

    // Lists the waiting files of one kind ("GRS", "GRR", "GRP"). 0: rows filled in;
    // 999: nothing available; 1: the listing failed.
    virtual int32_t ConsultarQUIL(std::vector<TArquivoDisponivel>& lista, const std::string& tipo,
                                  int16_t opcao, const std::string& caixa) = 0;

    // Hands over the text of one waiting file. 0: conteudo holds it; 1: failure; 999: unknown.
    virtual int32_t ObterArqMsgQUIL(int32_t identificador, std::string& conteudo,
                                    const std::string& caixa) = 0;

    // Removes a waiting file; callers do not look at the answer.
    virtual int32_t ExcluirQUIL(int32_t identificador, const std::string& caixa) = 0;

    // The 26-character text of the certificate in use; 0 when one is present.
    virtual int32_t ObterInfoCertQUIL(std::string& certificado) = 0;
};

// The mailbox name the program passes in every call.
inline constexpr const char* CaixaEntrada = "INBOX";
inline constexpr const char* SistemaQuil = "QUIL";

}  // namespace quil
