// quilctl protocolos: the protocols of every file sent to the fund operator.
#include <cstdio>
#include <string>
#include <vector>

#include "cli/Comandos.h"
#include "cli/Contexto.h"
#include "core/Formatacao.h"
#include "transmission/TProtocolo.h"

namespace quil::cli {

namespace {

const char* kAjuda =
    "Uso: quilctl protocolos\n"
    "Lista os protocolos dos arquivos enviados, em ordem de tipo e de envio, separados por\n"
    "tabulação: tipo (número e descrição), protocolo, data e hora do envio, identificador do\n"
    "arquivo, data do retorno e validade (S aceito, N rejeitado; vazia enquanto não houver retorno).\n"
    "Saída: 0 listado (também sem protocolos); 1 a pasta do programa ou o banco não pôde ser lido.\n";

// The null date becomes an empty field; any other date is formatted with the given pattern.
std::string Data(TDateTime d, const char* formato) { return d == NullDate ? std::string() : FormataDataHora(formato, d); }

int Protocolos(const std::vector<std::string>& args) {
    // Any argument prints the help. Only a single --help or -h goes to stdout with exit 0;
    // anything else goes to stderr with exit 2.
    if (!args.empty()) {
        const bool ajuda = args.size() == 1 && (args[0] == "--help" || args[0] == "-h");
        std::fputs(kAjuda, ajuda ? stdout : stderr);
        return ajuda ? 0 : 2;
    }
    if (!AbrePrograma()) return 1;
    TProtocolo p(TAplicacao::Instancia().BD());
    // Loads the rows of the sent file types. On failure, the text of the loader's message code is
    // printed and the command exits with 1.
    if (!p.CarregaPorTipos(TProtocolo::TiposEnviados())) {
        std::fprintf(stderr, "%s\n", TextoMensagem(p.CodigoMensagem()).c_str());
        return 1;
    }
    std::printf("Tipo\tDescrição\tProtocolo\tEnvio\tIdentificador\tRetorno\tVálido\n");
    for (p.PrimeiroRegistro(); !p.Fim(); p.ProximoRegistro()) {
        // The indicator is "S" from the moment the row is written: it only tells once a return came.
        const bool respondido = p.DataRetornoProtocolo != NullDate;
        std::printf("%d\t%s\t%s\t%s\t%s\t%s\t%s\n", p.NumeroTipoArquivo, p.DescricaoArquivo.c_str(),
                    p.CodigoProtocolo.c_str(), Data(p.DataEnvioProtocolo, "dd/mm/yyyy hh:nn:ss").c_str(),
                    p.IdentificadorArquivo.c_str(), Data(p.DataRetornoProtocolo, "dd/mm/yyyy").c_str(),
                    respondido ? p.IndicadorValido.c_str() : "");
    }
    // An empty list still exits with 0. The notice goes to stderr, so stdout carries only the
    // header.
    if (p.QuantidadeRegistros() == 0) std::fprintf(stderr, "Nenhum protocolo registrado.\n");
    return 0;
}

RegistroComando registro("protocolos", "protocolos",
                         "lista os protocolos dos arquivos enviados, com tipo, datas e validade", Protocolos);

}  // namespace

}  // namespace quil::cli
