// quilctl guia-barras: the identifier, barcode and typeable line of a guide amount and payment
// date, to check a printed guide against.
// quilctl guias: the guides issued, listed or printed to PDF (employer guides or the workers'
// receipts), chosen as in the guide query.
#include <QGuiApplication>
#include <cstdio>
#include <optional>
#include <string>

#include "cli/Comandos.h"
#include "cli/Contexto.h"
#include "core/Formatacao.h"
#include "core/TIbxUtils.h"
#include "core/Validacao.h"
#include "guides/CodigoBarras.h"
#include "reports/RelatoriosGuias.h"
#include "reports/TRenderizador.h"

namespace quil::cli {

namespace {

// Help text, written to stdout for --help and to stderr for wrong usage.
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
    // The text is split at the first comma: everything before it is the integer part and
    // everything after it is the decimals. A second comma leaves a comma inside the decimals,
    // which the digit check rejects. A comma with nothing after it is refused, so "12," fails.
    const size_t virgula = texto.find(',');
    const std::string inteiro = texto.substr(0, virgula);
    const std::string decimais = virgula == std::string::npos ? "" : texto.substr(virgula + 1);
    if (inteiro.empty() || decimais.size() > 2 || !SoDigitos(decimais) || (virgula != std::string::npos && decimais.empty()))
        return std::nullopt;
    std::string digitos;
    // With points, the first group may have one to three digits and each later group exactly
    // three. "1.234" passes, while "12.34" and "1..234" are refused.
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
    // Strips leading zeros but always keeps the last digit. "0012" becomes "12", and "000" becomes
    // "0", because the npos from find_first_not_of is capped at size minus one.
    digitos.erase(0, std::min(digitos.find_first_not_of('0'), digitos.size() - 1));
    // The cap is nine integer digits, so the largest amount is 999.999.999,99 reais, or
    // 99999999999 cents. That fits easily in int64 after the multiplication by 100.
    if (digitos.size() > 9) return std::nullopt;  // eleven digits of cents at most
    int64_t centavos = std::stoll(digitos) * 100;
    // A single decimal counts as tenths: "1234,5" gives 123400 + 5 × 10 = 123450 cents.
    if (!decimais.empty()) centavos += std::stoll(decimais) * (decimais.size() == 1 ? 10 : 1);
    return centavos;
}

int GuiaBarras(const std::vector<std::string>& args) {
    // Help is recognised only as the sole argument.
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        std::fputs(kAjudaGuiaBarras, stdout);
        return 0;
    }
    std::string identificador;
    // The identifier option is accepted only as the third and fourth of exactly four arguments,
    // after the value and the date.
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
    // Besides parsing, the date text must be exactly ten characters, as in DD/MM/AAAA, and must be
    // neither a problem date nor the null date.
    if (args[1].size() != 10 || ProblemaData(pagamento) != 0 || EhNullDate(pagamento)) {
        std::fprintf(stderr, "Data de pagamento inválida: %s (use DD/MM/AAAA).\n", args[1].c_str());
        return 1;
    }
    if (comIdentificador) {
        identificador = args[3];
        // The identifier must have kTamanhoNumeroGuia characters, all digits. The characters from
        // index 16 on must equal Modulo11 of the first sixteen.
        if (identificador.size() != kTamanhoNumeroGuia || !SoDigitos(identificador) ||
            Modulo11(identificador.substr(0, 16)) != identificador.substr(16)) {
            std::fprintf(stderr, "Identificador inválido: %s (17 dígitos, o último o dígito verificador).\n",
                         identificador.c_str());
            return 1;
        }
    } else {
        // Without an identifier, a new one is generated.
        identificador = NumeroGuia();
    }
    const std::string barras = CodigoBarrasGuia(*centavos, pagamento, identificador);
    // An empty barcode means it could not be assembled from this amount, date and identifier.
    if (barras.empty()) {
        std::fprintf(stderr, "Não foi possível montar o código de barras.\n");
        return 1;
    }
    const std::string linha = FormataLinhaDigitavel(barras);
    // A negative printf result means stdout could not be written, which also exits with 1.
    if (std::printf("Identificador: %s\nCódigo de barras: %s\nLinha digitável: %s\n", identificador.c_str(),
                    barras.c_str(), LinhaDigitavelImpressa(linha).c_str()) < 0)
        return 1;
    return 0;
}

const char* kAjudaGuias =
    "Uso: quilctl guias [--linha LINHA]... [--processadas | --informativas] [--pis PIS]\n"
    "                   [--pdf SAIDA.pdf [--trabalhadores]]\n"
    "Sem --pdf, lista as guias escolhidas, separadas por tabulação: situação (S processada pela\n"
    "KORVA, N não), inscrição, razão social, vencimento, valor, trabalhadores e linha digitável.\n"
    "Com --pdf, escreve as guias dos empregadores (uma página por guia, via da empresa e via do\n"
    "banco) ou, com --trabalhadores, os comprovantes dos trabalhadores (\"-\" para a saída padrão).\n"
    "  --linha LINHA     uma guia pela linha digitável, 48 dígitos (repetível)\n"
    "  --processadas     só as guias processadas pela KORVA\n"
    "  --informativas    só as guias ainda não processadas\n"
    "  --pis PIS         só as guias que têm este PIS/PASEP (com --trabalhadores, só os dele)\n"
    "Saída: 0 listado ou escrito; 1 nenhuma guia, escolha recusada, banco ou arquivo com falha;\n"
    "2 uso errado.\n";

int Guias(const std::vector<std::string>& args) {
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        std::fputs(kAjudaGuias, stdout);
        return 0;
    }
    TFiltrosRelatorio filtros;
    std::string pdf;
    bool trabalhadores = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--processadas" || a == "--informativas") {
            // These two options are recorded with an empty value; LeSelecaoGuias decides how they
            // combine with the other choices.
            filtros.opcoes[a].emplace_back();
        } else if (a == "--trabalhadores") {
            trabalhadores = true;
        } else if ((a == "--linha" || a == "--pis" || a == "--pdf") && i + 1 < args.size()) {
            if (a == "--pdf") pdf = args[++i];
            else filtros.opcoes[a].push_back(args[++i]);
        } else {
            std::fprintf(stderr, "Opção desconhecida ou sem valor: %s\n", a.c_str());
            std::fputs(kAjudaGuias, stderr);
            return 2;
        }
    }
    // --trabalhadores only changes which document the PDF holds, so it is a usage error without
    // --pdf.
    if (trabalhadores && pdf.empty()) {
        std::fputs("--trabalhadores escolhe o documento do --pdf; informe --pdf SAIDA.pdf\n", stderr);
        return 2;
    }
    TSelecaoGuias selecao;
    std::string erro;
    // The selection is validated before the program is opened, so a rejected choice never reaches
    // the database.
    if (!LeSelecaoGuias(filtros, selecao, erro)) {
        std::fprintf(stderr, "%s\n", erro.c_str());
        return 1;
    }
    if (!AbrePrograma()) return 1;
    TIbxUtils& db = TAplicacao::Instancia().BD();
    // Any database exception raised while listing or building is reported as message 0144 with its
    // text, and exits with 1.
    try {
        if (pdf.empty()) {
            const auto guias = GuiasSelecionadas(db, selecao);
            // No matching guide prints message GR0087 and exits with 1.
            if (guias.empty()) {
                std::fprintf(stderr, "%s\n", TextoMensagem("GR0087").c_str());
                return 1;
            }
            std::printf("Situação\tInscrição\tRazão Social\tVencimento\tValor\tTrabalhadores\tLinha digitável\n");
            for (const auto& g : guias)
                std::printf("%s\t%s\t%s\t%s\t%s\t%d\t%s\n", g.Quitada() ? "S" : "N",
                            FormataInscricao(g.tipo, g.inscricao).c_str(), g.razaoSocial.c_str(),
                            DataTela(g.recolhimento).c_str(), FormataValor(g.total).c_str(), g.trabalhadores,
                            LinhaDigitavelImpressa(g.linha).c_str());
            return 0;
        }
        // Held in a local until the end of the try block, so it stays alive while the document is
        // built and exported.
        const auto aplicacao = AplicacaoParaDesenho();
        TResultadoRelatorio r = trabalhadores ? MontaComprovantes(db, selecao) : MontaGuiasEmpresa(db, selecao);
        if (!r.documento) {
            // The result's own text takes precedence over the text of its message code.
            std::fprintf(stderr, "%s\n", (!r.texto.empty() ? r.texto : TextoMensagem(r.codigo)).c_str());
            return 1;
        }
        if (!ExportaPdf(*r.documento, pdf, erro)) {
            std::fprintf(stderr, "%s\n", erro.c_str());
            return 1;
        }
        // With "-" the PDF itself goes to stdout, so no summary line is mixed into it.
        if (pdf != "-")
            std::printf("%d %s em %s\n", r.documento->Paginas(),
                        trabalhadores ? "comprovante(s) de trabalhador" : "guia(s) de empregador", pdf.c_str());
        return 0;
    } catch (const EBancoDados& e) {
        std::fprintf(stderr, "%s (%s)\n", TextoMensagem("0144").c_str(), e.what());
        return 1;
    }
}

// Both commands register at static initialization.
RegistroComando registroGuias("guias", "guias [--linha LINHA]... [--processadas|--informativas] [--pis PIS] "
                                       "[--pdf SAIDA.pdf [--trabalhadores]]",
                              "lista as guias emitidas ou as escreve em PDF (empregadores ou trabalhadores)", Guias);

RegistroComando registro("guia-barras", "guia-barras VALOR DD/MM/AAAA [--identificador N]",
                         "mostra identificador, código de barras e linha digitável de uma guia", GuiaBarras);

}  // namespace

}  // namespace quil::cli
