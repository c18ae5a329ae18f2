#pragma once
// The guide query: the employer guides with their totals under a filter, the worker guides of
// one guide, the guides that hold a PIS, and the deletion of guides with the links it leaves
// without a processed guide. The query window and quilctl both read through here.
#include <cstdint>
#include <string>
#include <vector>

#include "core/Datas.h"
#include "guides/TGuiaTrabalhador.h"
#include "registry/ChaveVinculo.h"

namespace quil {

class TArvore;
class TIbxUtils;

// Which guides the query lists: all, those the fund operator processed, or those issued and
// still waiting for payment.
enum class FiltroGuias { Todas, Processadas, Informativas };

// One employer guide of the query.
struct TLinhaGuiaEmpresa {
    std::string linha;  // CO_BARRAS
    int tipo = 0;
    int64_t inscricao = 0;
    std::string razaoSocial;
    TDateTime quitacao = NullDate;
    TDateTime recolhimento = NullDate;
    double total = 0;       // the twenty values of its worker guides
    int trabalhadores = 0;  // its worker guides

    // Settled: what the status column shows ("S"/"N").
    bool Quitada() const { return quitacao > 0; }
};

// One worker guide of the query.
struct TLinhaGuiaTrabalhador {
    int64_t pis = 0;
    std::string nome;
    TDateTime admissao = NullDate;
    int categoria = 0;
    std::string linha;
    double total = 0;

    ChaveGuiaTrabalhador Chave() const { return {pis, admissao, categoria}; }
};

// The employer guides under the filter (and holding the PIS when it is not 0), by name.
// Database failures are raised (EBancoDados).
std::vector<TLinhaGuiaEmpresa> ListaGuiasEmpresa(TIbxUtils& db, FiltroGuias filtro, int64_t pis = 0);
// The worker guides of one guide, by name.
std::vector<TLinhaGuiaTrabalhador> ListaGuiasTrabalhador(TIbxUtils& db, const std::string& linha);
// The worker guides of that PIS under the filter, one per guide and link.
std::vector<TLinhaGuiaTrabalhador> GuiasDoPis(TIbxUtils& db, int64_t pis, FiltroGuias filtro);

// What deleting guides did.
struct TResultadoExclusaoGuias {
    bool sucesso = false;
    std::string codigo;  // "0144" on failure
    std::string erro;    // the database's text on failure
    // Links that went back from state 3 to 2: left without a processed guide.
    std::vector<ChaveVinculo> devolvidos;
};

// Deletes the guides of the lines (worker guides first) and puts back to state 2 every link
// of their employers in state 3 that no longer has a processed guide, all in one transaction
// (the caller's when one is open). On failure everything is rolled back. The tree, when given,
// follows: the links moved get state 2 after success; after a failure it is rebuilt from the
// database, as a rolled-back transaction may have touched what it mirrors.
TResultadoExclusaoGuias ExcluiGuias(TIbxUtils& db, const std::vector<std::string>& linhas, TArvore* arvore = nullptr);

}  // namespace quil
