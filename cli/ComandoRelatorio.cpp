// quilctl relatorio: any report of the program written to a PDF file, with the same selection
// and the same empty-result messages as the window's reports.
#include <QGuiApplication>
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "cli/Comandos.h"
#include "cli/Contexto.h"
#include "core/TIbxUtils.h"
#include "reports/CatalogoRelatorios.h"
#include "reports/TRenderizador.h"

namespace quil::cli {

namespace {

// Prints the usage text, then each report from Relatorios() with its name padded to 32 columns and
// its options indented under it, names padded to 28, so the list lines up as a table.
void Lista(FILE* saida) {
    std::fputs("Uso: quilctl relatorio NOME [opções do relatório] --pdf SAIDA.pdf\n"
               "Escreve o relatório em PDF (\"-\" para a saída padrão).\n"
               "Saída: 0 escrito; 1 nada a imprimir, banco ou arquivo com falha; 2 uso errado.\n\nRelatórios:\n",
               saida);
    for (const auto* r : Relatorios()) {
        std::fprintf(saida, "  %-32s %s\n", r->nome.c_str(), r->descricao.c_str());
        for (const auto& o : r->opcoes) std::fprintf(saida, "      %-28s %s\n", o.nome.c_str(), o.descricao.c_str());
    }
}

// args[0] names the report and the rest are that report's own options plus --pdf. With no
// arguments the list goes to stderr and the exit is 2; with --help or -h as the first argument it
// goes to stdout and the exit is 0.
int Relatorio(const std::vector<std::string>& args) {
    if (args.empty() || args[0] == "--help" || args[0] == "-h") {
        Lista(args.empty() ? stderr : stdout);
        return args.empty() ? 2 : 0;
    }
    const TDescricaoRelatorio* relatorio = ProcuraRelatorio(args[0]);
    if (!relatorio) {
        std::fprintf(stderr, "Relatório desconhecido: %s (quilctl relatorio --help lista os relatórios)\n",
                     args[0].c_str());
        return 2;
    }
    TFiltrosRelatorio filtros;
    std::string pdf;
    // Each argument must be --pdf or an option the chosen report declares. Options marked semValor
    // get an empty value and take no following argument. The others take the next one. An option
    // given twice appends a second value to filtros.opcoes[a], while a second --pdf replaces the
    // first.
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        const auto opcao = std::find_if(relatorio->opcoes.begin(), relatorio->opcoes.end(),
                                        [&](const TOpcaoRelatorio& o) { return o.nome == a; });
        // The name is checked before the value, so an unknown option ending the line is reported
        // as unknown rather than as missing its value.
        if (a != "--pdf" && opcao == relatorio->opcoes.end()) {
            std::fprintf(stderr, "Opção desconhecida para o relatório %s: %s\n", relatorio->nome.c_str(), a.c_str());
            return 2;
        }
        if (opcao != relatorio->opcoes.end() && opcao->semValor) {
            filtros.opcoes[a].emplace_back();
            continue;
        }
        if (i + 1 >= args.size()) {
            std::fprintf(stderr, "Falta o valor de %s\n", a.c_str());
            return 2;
        }
        if (a == "--pdf") pdf = args[++i];
        else filtros.opcoes[a].push_back(args[++i]);
    }
    // Reached when --pdf was never given, or was given an empty string.
    if (pdf.empty()) {
        std::fputs("Informe o arquivo de saída: --pdf SAIDA.pdf\n", stderr);
        return 2;
    }
    // A failed AbrePrograma returns 1 without printing anything here.
    if (!AbrePrograma()) return 1;
    // Held in a local so that whatever it returns lives until the function ends, across both
    // building the document and exporting it.
    const auto aplicacao = AplicacaoParaDesenho();
    try {
        TResultadoRelatorio resultado = relatorio->monta(filtros);
        // No document means nothing to print. The report's own text is used when it has one,
        // otherwise the text of its code, and the exit is 1.
        if (!resultado.documento) {
            const std::string texto = !resultado.texto.empty() ? resultado.texto : TextoMensagem(resultado.codigo);
            std::fprintf(stderr, "%s\n", texto.c_str());
            return 1;
        }
        std::string erro;
        if (!ExportaPdf(*resultado.documento, pdf, erro)) {
            std::fprintf(stderr, "%s\n", erro.c_str());
            return 1;
        }
        // With "-" the PDF goes to standard output, so the summary line is skipped there to keep
        // that stream holding only the file.
        if (pdf != "-")
            std::fprintf(stdout, "%s: %d página(s) em %s\n", relatorio->nome.c_str(), resultado.documento->Paginas(),
                         pdf.c_str());
        return 0;
    } catch (const EBancoDados& e) {
        std::fprintf(stderr, "%s (%s)\n", TextoMensagem("0144").c_str(), e.what());
        return 1;
    }
}

// Built during static initialization, this registers the command name, its usage line, its
// description and its handler.
RegistroComando r("relatorio", "relatorio NOME [opções] --pdf SAIDA.pdf", "escreve um relatório em PDF", Relatorio);

}  // namespace

}  // namespace quil::cli
