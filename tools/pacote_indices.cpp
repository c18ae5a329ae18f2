// pacote_indices: writes a synthetic index package (the real format, made-up coefficients)
// for an edital month, for demos and tests.
//
//   pacote_indices --edital MM/AAAA --saida IndicesZEVO.zip [--meses-vencimento N]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

#include "calculation/TPacoteSintetico.h"
#include "core/Datas.h"

namespace {

int Uso() {
    std::fprintf(stderr,
                 "Uso: pacote_indices --edital MM/AAAA --saida ARQUIVO.zip [--meses-vencimento N]\n"
                 "Gera um pacote de índices SINTÉTICO (valores fictícios) no formato de importação.\n"
                 "A importação só aceita o nome IndicesZEVO.zip ou IND_ZEVO.ZIP.\n");
    // Exit code 2 marks a usage error, apart from 1 for a failure while writing the package.
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string edital, saida;
    quil::TOpcoesPacoteSintetico op;
    for (int i = 1; i < argc; ++i) {
        // An option is taken only when another argument follows it; a trailing option or any
        // unknown argument ends in Uso.
        const bool temValor = i + 1 < argc;
        if (std::strcmp(argv[i], "--edital") == 0 && temValor)
            edital = argv[++i];
        else if (std::strcmp(argv[i], "--saida") == 0 && temValor)
            saida = argv[++i];
        else if (std::strcmp(argv[i], "--meses-vencimento") == 0 && temValor)
            op.mesesVencimentos = std::atoi(argv[++i]);
        else
            return Uso();
    }
    int mes = 0, ano = 0;
    char resto = 0;
    // The %c counts any character after the year: "03/2024" converts 2 fields and passes,
    // "03/2024x" converts 3 and is refused. The year must lie in 1968..2039.
    if (saida.empty() || std::sscanf(edital.c_str(), "%2d/%4d%c", &mes, &ano, &resto) != 2 || mes < 1 || mes > 12 ||
        ano < 1968 || ano > 2039 || op.mesesVencimentos < 0)
        return Uso();
    try {
        // The edital date is the first day of the given month.
        op.edital = quil::EncodeDate(ano, mes, 1);
        quil::GravaPacoteSintetico(saida, op);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Erro: %s\n", e.what());
        return 1;
    }
    std::printf("Pacote sintético do edital %02d/%04d gravado em %s\n", mes, ano, saida.c_str());
    return 0;
}
