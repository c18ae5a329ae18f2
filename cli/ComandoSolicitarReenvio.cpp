// quilctl solicitar-reenvio: asks the fund operator to send again the processed guides of the
// guides given, as the window's "Solicitação de Reenvio de Guias Processadas" does.
#include <cstdio>
#include <string>
#include <vector>

#include "cli/Comandos.h"
#include "cli/Contexto.h"
#include "core/TAplicacao.h"
#include "core/TMensagens.h"
#include "guides/TSolicitacaoReenvio.h"
#include "transmission/TFabricaConectividade.h"

namespace quil::cli {

namespace {

// Printed to stdout for --help and to stderr for every usage error.
const char* const kUso =
    "Uso: quilctl solicitar-reenvio --guia TIPO INSCRICAO DD/MM/AAAA LINHA [--guia ...]\n"
    "Pede à KORVA o reenvio das guias processadas das guias dadas. TIPO: 1 CNPJ, 2 CEI; LINHA: a linha\n"
    "digitável da guia (48 dígitos; brancos, pontos e traços são ignorados).\n"
    "Saída: 0 solicitação enviada; 1 guia recusada ou envio que falhou; 2 uso errado.\n";

// Prefixes the code with SP, prints the message, and appends the extra text after a space when
// there is any.
void Erro(const std::string& codigo, const std::string& extra = {}) {
    std::fprintf(stderr, "%s%s%s\n", ComporMensagem(CodigoComPrefixo("SP", codigo), mtErro, {}).texto.c_str(),
                 extra.empty() ? "" : " ", extra.c_str());
}

int Solicitar(const std::vector<std::string>& args) {
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        std::fputs(kUso, stdout);
        return 0;
    }
    TFormReenvio form;
    struct Entrada {
        std::string tipo, inscricao, data, linha;
    };
    std::vector<Entrada> entradas;
    // Arguments are taken in groups of five, each starting with --guia. A stray argument or a
    // short last group gives usage and exit 2.
    for (size_t i = 0; i < args.size();) {
        if (args[i] != "--guia" || i + 4 >= args.size()) {
            std::fputs(kUso, stderr);
            return 2;
        }
        entradas.push_back({args[i + 1], args[i + 2], args[i + 3], args[i + 4]});
        i += 5;
    }
    if (entradas.empty()) {
        std::fputs(kUso, stderr);
        return 2;
    }
    if (!AbrePrograma()) return 1;
    // Every guide goes through the same form and its Inclui checks, one after another. The first
    // refusal stops the command before anything is sent, and form.Lista is what Solicita receives
    // after the loop.
    for (const Entrada& e : entradas) {
        // Any type other than "1" or "2" becomes 0, and Inclui decides what to do with it.
        form.TipoInscricao = e.tipo == "1" ? 1 : e.tipo == "2" ? 2 : 0;
        form.Inscricao = e.inscricao;
        form.DataPagamento = e.data;
        std::string digitos;
        // Spaces, dots and dashes are dropped. Any other non-digit becomes 'x', so it still counts
        // toward the 48 and reaches the form as a bad character.
        for (char c : e.linha)
            if (c >= '0' && c <= '9') digitos += c;
            else if (c != ' ' && c != '.' && c != '-') digitos += 'x';
        // 48 characters form four blocks of 12, each split into 11 digits and one check digit.
        // Block k=1 becomes substr(12, 11) and substr(23, 1). Any other length clears all the
        // fields.
        if (digitos.size() == 48) {
            for (int k = 0; k < 4; ++k) {
                form.Barras[2 * k] = digitos.substr(12 * k, 11);
                form.Barras[2 * k + 1] = digitos.substr(12 * k + 11, 1);
            }
        } else {
            for (auto& b : form.Barras) b.clear();
        }
        int campo = 0;
        const std::string codigo = form.Inclui(campo);
        if (!codigo.empty()) {
            Erro(codigo, "(guia " + e.inscricao + " " + e.data + " " + e.linha + ")");
            return 1;
        }
    }
    auto conectividade = TFabricaConectividade::Cria();
    TSolicitacaoReenvio s(TAplicacao::Instancia().BD(), *conectividade);
    // On failure, the coded message is printed with the operator's error text appended. With no
    // code, the fixed text says the connectivity application interrupted the request.
    if (!s.Solicita(form.Lista)) {
        if (!s.CodigoMensagem().empty()) Erro(s.CodigoMensagem(), s.Erro);
        else std::fputs("Envio não concluído: o aplicativo de conectividade interrompeu a solicitação.\n", stderr);
        return 1;
    }
    // Reports how many guides were in the request, the protocol and the send time, exactly as the
    // request object returned them.
    std::printf("Solicitação de reenvio enviada: %zu guia(s).\nProtocolo: %s\nEnvio: %s\n", form.Lista.size(),
                s.NumeroProtocolo.c_str(), s.DataEnvio.c_str());
    return 0;
}

// Registers the command with its usage line, its description and the handler.
RegistroComando r("solicitar-reenvio", "solicitar-reenvio --guia TIPO INSCRICAO DD/MM/AAAA LINHA [--guia ...]",
                  "pede à KORVA o reenvio de guias processadas", Solicitar);

}  // namespace

}  // namespace quil::cli
