// quilctl guia-barras: the identifier, barcode and typeable line of a guide amount and payment
// date, to check a printed guide against.
#include <cstdio>
#include <optional>
#include <string>

#include "cli/Comandos.h"
#include "core/Formatacao.h"
#include "core/Validacao.h"
#include "guides/CodigoBarras.h"

namespace quil::cli {

namespace {

const char* kAjudaGuiaBarras =
    "Uso: quilctl guia-barras VALOR DD/MM/AAAA [--identificador N]\n"
    "Mostra o identificador da guia, o código de barras e a linha digitável de uma guia de VALOR\n"
    "(em reais, como 1.234,56 ou 1234,56) com pagamento na data. Sem --identificador, um\n"
    "identificador novo é gerado como no fechamento; com ele (17 dígitos), os números de uma guia\n"
    "já emitida podem ser conferidos.\n"
    "Saída: 0 mostrado; 1 valor, data ou identificador recusados; 2 uso errado.\n";

// Reais as typed ("1.234,56", "1234,56", "1234,5", 1234) in whole cents, without floating point. Points
// group thousands only in threes; at most two decimals.
std::optional<int64_t> CentavosDoTexto(const std::string& texto) {
    const size_t virgula = texto.find(',');
    const std::string inteiro = texto.substr(0, virgula);
    const std::string decimais = virgula == std::string::npos ? "" : texto.substr(virgula + 1);
    if (inteiro.empty() || decimais.size() > 2 || !SoDigitos(decimais) || (virgula != std::string::npos && decimais.empty()))
        return std::nullopt;
    std::string digitos;
    if (inteiro.find('.') != std::string::npos) {
        // Groups of three after the first, which has one to three digits.
        size_t inicio = 0;
        for (size_t grupo = 0;; ++grupo) {
            const size_t ponto = inteiro.find('.', inicio);
            const std::string parte = inteiro.substr(inicio, ponto == std::string::npos ? std::string::npos : ponto - inicio);
            if (parte.empty() || !SoDigitos(parte) || parte.size() > 3 || (grupo > 0 && parte.size() != 3))
                return std::nullopt;
            digitos += parte;
            if (ponto == std::string::npos) break;
            inicio = ponto + 1;
        }
    } else {
        if (!SoDigitos(inteiro)) return std::nullopt;
        digitos = inteiro;
    }
    digitos.erase(0, std::min(digitos.find_first_not_of('0'), digitos.size() - 1));
    if (digitos.size() > 9) return std::nullopt;  // eleven digits of cents at most
    int64_t centavos = std::stoll(digitos) * 100;
    if (!decimais.empty()) centavos += std::stoll(decimais) * (decimais.size() == 1 ? 10 : 1);
    return centavos;
}

int GuiaBarras(const std::vector<std::string>& args) {
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        std::fputs(kAjudaGuiaBarras, stdout);
        return 0;
    }
    std::string identificador;
    const bool comIdentificador = args.size() == 4 && args[2] == "--identificador";
    if (args.size() != 2 && !comIdentificador) {
        std::fputs(kAjudaGuiaBarras, stderr);
        return 2;
    }
    const std::optional<int64_t> centavos = CentavosDoTexto(args[0]);
    if (!centavos) {
        std::fprintf(stderr, "Valor inválido: %s (use reais com até dois decimais, como 1.234,56).\n", args[0].c_str());
        return 1;
    }
    const TDateTime pagamento = TextoParaData(args[1]);
    if (args[1].size() != 10 || ProblemaData(pagamento) != 0 || EhNullDate(pagamento)) {
        std::fprintf(stderr, "Data de pagamento inválida: %s (use DD/MM/AAAA).\n", args[1].c_str());
        return 1;
    }
    if (comIdentificador) {
        identificador = args[3];
        if (identificador.size() != kTamanhoNumeroGuia || !SoDigitos(identificador) ||
            Modulo11(identificador.substr(0, 16)) != identificador.substr(16)) {
            std::fprintf(stderr, "Identificador inválido: %s (17 dígitos, o último o dígito verificador).\n",
                         identificador.c_str());
            return 1;
        }
    } else {
        identificador = NumeroGuia();
    }
    const std::string barras = CodigoBarrasGuia(*centavos, pagamento, identificador);
    if (barras.empty()) {
        std::fprintf(stderr, "Não foi possível montar o código de barras.\n");
        return 1;
    }
    const std::string linha = FormataLinhaDigitavel(barras);
    if (std::printf("Identificador: %s\nCódigo de barras: %s\nLinha digitável: %s\n", identificador.c_str(),
                    barras.c_str(), LinhaDigitavelImpressa(linha).c_str()) < 0)
        return 1;
    return 0;
}

RegistroComando registro("guia-barras", "guia-barras VALOR DD/MM/AAAA [--identificador N]",
                         "mostra identificador, código de barras e linha digitável de uma guia", GuiaBarras);

}  // namespace

}  // namespace quil::cli
