// quilctl indices PACOTE.zip: imports the monthly index package.
#include <cstdio>
#include <filesystem>

#include "calculation/TImportaIndices.h"
#include "calculation/TIndices.h"
#include "cli/Comandos.h"
#include "cli/Contexto.h"
#include "core/TMensagens.h"

namespace quil::cli {

namespace {

// Exits with 2 unless given exactly one path.
int Indices(const std::vector<std::string>& args) {
    if (args.size() != 1) {
        std::fprintf(stderr, "Uso: quilctl indices PACOTE.zip\n");
        return 2;
    }
    const std::string& caminho = args[0];
    // The same rule as the import dialog's.
    std::error_code ec;
    // The error_code overload reports filesystem failures through ec instead of throwing, so an
    // unreadable path counts as not existing.
    if (!std::filesystem::is_regular_file(caminho, ec) || !NomeArquivoIndicesAceito(caminho)) {
        std::fprintf(stderr, "Informe um arquivo existente chamado IndicesZEVO.zip ou IND_ZEVO.ZIP: %s\n",
                     caminho.c_str());
        return 1;
    }
    if (!AbrePrograma()) return 1;
    TAplicacao& app = TAplicacao::Instancia();
    TImportaIndices importacao;
    // Importa returns a message code, and "0074" is the only success. Any other code is shown with
    // the TI prefix, followed by the importer's detail when there is one.
    const std::string codigo = importacao.Importa(caminho);
    int resultado = 0;
    if (codigo == "0074") {
        std::printf("Índices importados: edital %s, vigência %s.\n",
                    FormataDataHora("mm/yyyy", app.DataEditalProRata()).c_str(), TextoVigencia(true).c_str());
    } else {
        MostraMensagem(CodigoComPrefixo("TI", codigo), mtErro, kBotoesOK, mbOK);
        if (!importacao.Detalhe().empty()) std::fprintf(stderr, "Detalhe: %s\n", importacao.Detalhe().c_str());
        resultado = 1;
    }
    return resultado;
}

// Registers "indices" at static initialization.
RegistroComando registro("indices", "indices PACOTE.zip", "importa o pacote de índices do FGTS", Indices);

}  // namespace

}  // namespace quil::cli
