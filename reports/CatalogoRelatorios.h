#pragma once
// Every report by a name, for the command line (quilctl relatorio NOME ... --pdf) and for the
// tests: each report's source registers how to build its document from typed options.
//
//   static RegistroRelatorio r({"empresas", "relação das empresas para conferência", {},
//                               [](const TFiltrosRelatorio&) { return ...; }});
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "reports/TDocumento.h"

namespace quil {

// The options as typed: "--empresa" → every value given, in order.
struct TFiltrosRelatorio {
    std::map<std::string, std::vector<std::string>> opcoes;

    bool Tem(const std::string& nome) const { return opcoes.count(nome) > 0; }
    // The last value given, or the default.
    std::string Valor(const std::string& nome, const std::string& padrao = "") const;
    std::vector<std::string> Valores(const std::string& nome) const;
};

// What building a report gives: its document, or why there is none — a message code shown as
// information or error (codigo, with its prefix, like "RE0086"), or a fixed text (texto).
struct TResultadoRelatorio {
    TDocumentoPtr documento;
    std::string codigo;
    std::string texto;
    bool erro = false;  // the message is an error rather than an information

    static TResultadoRelatorio Vazio(std::string codigo, bool erro = false) {
        TResultadoRelatorio r;
        r.codigo = std::move(codigo);
        r.erro = erro;
        return r;
    }
};

struct TOpcaoRelatorio {
    std::string nome;       // "--empresa"
    std::string descricao;  // "inscrição de um empregador (repetível)"
    bool semValor = false;  // a switch: given alone, kept with an empty value
};

struct TDescricaoRelatorio {
    std::string nome;       // "inconsistencias-folha"
    std::string descricao;  // one line, Portuguese
    std::vector<TOpcaoRelatorio> opcoes;
    // Builds the document from the open database; database failures propagate (EBancoDados).
    std::function<TResultadoRelatorio(const TFiltrosRelatorio&)> monta;
};

void RegistraRelatorio(TDescricaoRelatorio descricao);
struct RegistroRelatorio {
    explicit RegistroRelatorio(TDescricaoRelatorio descricao) { RegistraRelatorio(std::move(descricao)); }
};

// Every registered report, by name.
std::vector<const TDescricaoRelatorio*> Relatorios();
const TDescricaoRelatorio* ProcuraRelatorio(const std::string& nome);

}  // namespace quil
