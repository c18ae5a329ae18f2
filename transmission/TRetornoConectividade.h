#pragma once
// What each answer of the connectivity component means to the program: success, or the
// message code the caller shows with its own two-character prefix. An empty code means the
// outcome is reported by no message at all.
#include <cstdint>
#include <string>

#include "core/Datas.h"

namespace quil {

struct TResultadoEnvio {
    bool Enviado = false;
    std::string Codigo;            // message code when not sent ("" = silent)
    std::string Protocolo;         // protocol without dots
    TDateTime DataEnvio = 0;       // send time read from the component's text
};

struct TResultadoMensagem {
    bool Sucesso = false;
    bool Nenhum = false;           // listing: nothing waiting (999)
    std::string Codigo;            // message code ("" = none)
    bool Erro = false;             // shown as an error (otherwise as information)
};

class TRetornoConectividade {
public:
    // EnviarQUIL. 0: the protocol without dots must be non-empty ("0352") and the date must
    // read as a date-time after zero ("0353"). 1-17: "0157".."0173", but 10 ends silently when
    // silencia10 (termination file and both requests); 18: "0250"; anything else: silent.
    static TResultadoEnvio Envio(int32_t retorno, const std::string& protocolo,
                                 const std::string& dataEnvio, bool silencia10 = true);

    // ReceberQUIL, as the main window reports it (prefix "RA").
    static TResultadoMensagem Recebimento(int32_t retorno);

    // ConsultarQUIL. 0: rows; 999: nothing waiting; any other answer: "0259" (information).
    static TResultadoMensagem Consulta(int32_t retorno);

    // ObterArqMsgQUIL. 0: text handed over; 999: "0262"; any other answer: "0261" (errors).
    static TResultadoMensagem Obtencao(int32_t retorno);

    // "dd/mm/yyyy HH:NN:SS" (seconds or the whole time may be missing) as a date-time;
    // 0 when the text does not read as one.
    static TDateTime LeDataHora(const std::string& texto);

    static std::string SemPontos(const std::string& protocolo);
};

}  // namespace quil
