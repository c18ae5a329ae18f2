// quilctl carregar: loads a file received from the fund operator (processed guides, balance
// load, identification keys) from a local path, through the same loaders as the window.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/Cargas.h"
#include "cli/Comandos.h"
#include "cli/Contexto.h"
#include "core/Formatacao.h"

namespace quil::cli {

namespace {

// A function-local static, so the list exists before any RegistroCarga in another file's static
// initialization appends to it. Entries are only added during those registrations and are only
// read afterwards.
std::vector<TCarga>& Lista() {
    static std::vector<TCarga> lista;
    return lista;
}

// The type list comes from whatever loaders have registered, in the order they registered.
void Uso(FILE* saida) {
    std::fputs("Uso: quilctl carregar ARQUIVO [--tipo TIPO] [--data DD/MM/AAAA]\n"
               "Carrega um arquivo recebido da KORVA. --data: data de geração do arquivo (padrão: hoje).\n"
               "Saída: 0 carregado; 1 arquivo inexistente, recusado (com as inconsistências) ou falha; 2 uso errado.\n"
               "Tipos:\n",
               saida);
    for (const auto& c : Lista()) std::fprintf(saida, "  %-10s %s\n", c.tipo.c_str(), c.descricao.c_str());
}

int Carregar(const std::vector<std::string>& args) {
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        Uso(stdout);
        return 0;
    }
    std::string arquivo, tipo, data;
    std::vector<std::string> opcoes;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // "--tipo" and "--data" take the next argument only when one exists. A trailing "--tipo"
        // with no value falls to the next branch and is collected as an option, which the chosen
        // loader then refuses.
        if ((a == "--tipo" || a == "--data") && i + 1 < args.size()) (a == "--tipo" ? tipo : data) = args[++i];
        else if (a.rfind("--", 0) == 0) opcoes.push_back(a);
        else if (arquivo.empty()) arquivo = a;
        else {
            // A second path is a usage error (exit 2). Only one file is loaded per call.
            Uso(stderr);
            return 2;
        }
    }
    if (arquivo.empty()) {
        Uso(stderr);
        return 2;
    }
    const TCarga* carga = nullptr;
    if (!tipo.empty()) {
        for (const auto& c : Lista())
            if (c.tipo == tipo) carga = &c;
        if (!carga) {
            std::fprintf(stderr, "Tipo de arquivo desconhecido: %s\n", tipo.c_str());
            Uso(stderr);
            return 2;
        }
    }
    // The generation date defaults to today. A given --data must parse, with no date problem and
    // not the null date.
    TDateTime geracao = Hoje();
    if (!data.empty()) {
        geracao = TextoParaData(data);
        if (ProblemaData(geracao) != 0 || EhNullDate(geracao)) {
            std::fprintf(stderr, "Data de geração inválida: %s\n", data.c_str());
            return 2;
        }
    }
    // Binary mode, so CR/LF bytes reach the loader unchanged.
    std::ifstream entrada(arquivo, std::ios::binary);
    if (!entrada) {
        std::fprintf(stderr, "Arquivo não encontrado ou sem permissão de leitura: %s\n", arquivo.c_str());
        return 1;
    }
    std::stringstream conteudo;
    conteudo << entrada.rdbuf();
    const std::string texto = conteudo.str();
    if (!carga) {
        // The first line runs up to the first CR or LF, or is the whole text when there is
        // neither. For example, "00...\r\n01..." gives "00...".
        const std::string primeira = texto.substr(0, texto.find_first_of("\r\n"));
        for (const auto& c : Lista())
            if (c.reconhece && c.reconhece(primeira)) {
                // Recognition must be unambiguous. A second loader accepting the same first line
                // stops with exit 2 rather than guessing. Loaders registered without a recognizer
                // are skipped.
                if (carga) {
                    std::fputs("Não foi possível reconhecer o tipo do arquivo: informe --tipo.\n", stderr);
                    return 2;
                }
                carga = &c;
            }
        if (!carga) {
            std::fputs("Não foi possível reconhecer o tipo do arquivo: informe --tipo.\n", stderr);
            return 2;
        }
    }
    // The program folder is opened only after arguments, type, date and file are checked, so usage
    // errors never touch the database.
    if (!AbrePrograma()) return 1;
    return carga->carrega(texto, geracao, opcoes);
}

RegistroComando r("carregar", "carregar ARQUIVO [--tipo TIPO]", "carrega um arquivo recebido da KORVA", Carregar);

}  // namespace

// Each registration appends, so the help listing and the recognition order follow
// static-initialization order.
RegistroCarga::RegistroCarga(TCarga carga) { Lista().push_back(std::move(carga)); }

const std::vector<TCarga>& Cargas() { return Lista(); }

}  // namespace quil::cli
