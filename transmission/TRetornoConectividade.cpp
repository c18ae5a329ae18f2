/*
 * Turns the numeric answers of the connectivity component's send, receive, listing and fetch calls
 * into result records. Each record holds a success flag, a message code (empty for silence) and an
 * error-or-information flag. The send path also strips dots from the protocol and reads the
 * component's send-time text. That text is read by small local scanners that move a shared
 * position only when they match.
 */
#include "transmission/TRetornoConectividade.h"

#include <cstdio>

namespace quil {

namespace {
// Zero-pads to four digits, so 5 gives "0005"; a wider value prints whole.
std::string QuatroDigitos(int valor) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d", valor);
    return buf;
}

// Reads exactly `tamanho` digits at texto[pos]; advances pos.
bool Digitos(const std::string& texto, size_t& pos, size_t tamanho, int& valor) {
    // The length test comes first so the loop never reads past the end; on failure pos stays where
    // it was.
    if (texto.size() < pos + tamanho) return false;
    valor = 0;
    for (size_t i = 0; i < tamanho; ++i) {
        const char c = texto[pos + i];
        if (c < '0' || c > '9') return false;
        valor = valor * 10 + (c - '0');
    }
    pos += tamanho;
    return true;
}

bool Caractere(const std::string& texto, size_t& pos, char esperado) {
    // Fails without moving pos at the end of the text or on any other character.
    if (pos >= texto.size() || texto[pos] != esperado) return false;
    ++pos;
    return true;
}
}  // namespace

std::string TRetornoConectividade::SemPontos(const std::string& protocolo) {
    std::string r;
    r.reserve(protocolo.size());
    // Only dots go; blanks stay, so "12.34.5" becomes "12345" and a dots-only text becomes empty.
    for (char c : protocolo)
        if (c != '.') r += c;
    return r;
}

TDateTime TRetornoConectividade::LeDataHora(const std::string& texto) {
    size_t p = 0;
    // Time parts start at 0 so a bare date, or a time without seconds, still encodes.
    int dia, mes, ano, hora = 0, minuto = 0, segundo = 0;
    if (!Digitos(texto, p, 2, dia) || !Caractere(texto, p, '/') || !Digitos(texto, p, 2, mes) ||
        !Caractere(texto, p, '/') || !Digitos(texto, p, 4, ano))
        return 0;
    // A 10-character text ends here as a bare date; 16 characters take hours and minutes, 19 take
    // seconds too.
    if (p < texto.size()) {
        if (!Caractere(texto, p, ' ') || !Digitos(texto, p, 2, hora) ||
            !Caractere(texto, p, ':') || !Digitos(texto, p, 2, minuto))
            return 0;
        if (p < texto.size() && (!Caractere(texto, p, ':') || !Digitos(texto, p, 2, segundo)))
            return 0;
        // Any trailing character, even a lone colon, fails the whole text.
        if (p != texto.size()) return 0;
    }
    // 0 is the failure value that Envio tests with > 0.
    if (!DataValida(ano, mes, dia) || hora > 23 || minuto > 59 || segundo > 59) return 0;
    return EncodeDate(ano, mes, dia) + EncodeTime(hora, minuto, segundo);
}

TResultadoEnvio TRetornoConectividade::Envio(int32_t retorno, const std::string& protocolo,
                                             const std::string& dataEnvio, bool silencia10) {
    TResultadoEnvio r;
    if (retorno == 0) {
        r.Protocolo = SemPontos(protocolo);
        // A blank or dots-only protocol fails before the date is read, so DataEnvio stays 0.
        if (r.Protocolo.empty()) {
            r.Codigo = "0352";
            return r;
        }
        r.DataEnvio = LeDataHora(dataEnvio);
        // Protocolo stays filled when only the date fails.
        if (!(r.DataEnvio > 0)) {
            r.Codigo = "0353";
            return r;
        }
        r.Enviado = true;
        return r;
    }
    if (retorno == 10 && silencia10) return r;
    // Maps 1..17 onto 157..173: 1 gives "0157", and 10 without silencing gives "0166". Negative
    // answers and answers above 18 leave the code empty.
    if (retorno >= 1 && retorno <= 17) r.Codigo = QuatroDigitos(retorno + 156);
    else if (retorno == 18) r.Codigo = "0250";
    return r;
}

TResultadoMensagem TRetornoConectividade::Recebimento(int32_t retorno) {
    TResultadoMensagem r;
    // Erro starts true so each listed failure is an error; only 0, 1 and unlisted answers clear
    // it.
    r.Erro = true;
    switch (retorno) {
        case 0: r.Sucesso = true; r.Erro = false; r.Codigo = "0006"; break;
        case 1: r.Erro = false; r.Codigo = "0196"; break;
        case 2: r.Codigo = "0256"; break;
        case 3: r.Codigo = "0197"; break;
        case 8: r.Codigo = "0198"; break;
        case 9: r.Codigo = "0199"; break;
        case 11: r.Codigo = "0200"; break;
        case 4: case 5: case 6: case 7: case 10: r.Codigo = "0162"; break;
        // An unlisted answer carries no code and no error flag, so nothing is shown.
        default: r.Erro = false; break;
    }
    return r;
}

TResultadoMensagem TRetornoConectividade::Consulta(int32_t retorno) {
    TResultadoMensagem r;
    if (retorno == 0) r.Sucesso = true;
    else if (retorno == 999) r.Nenhum = true;
    else r.Codigo = "0259";  // an answer we do not know is a listing that failed, never "rows"
    return r;
}

TResultadoMensagem TRetornoConectividade::Obtencao(int32_t retorno) {
    TResultadoMensagem r;
    if (retorno == 0) {
        r.Sucesso = true;
        return r;
    }
    // Both nonzero outcomes are errors; 999 only gets its own code.
    r.Erro = true;
    r.Codigo = retorno == 999 ? "0262" : "0261";
    return r;
}

}  // namespace quil
