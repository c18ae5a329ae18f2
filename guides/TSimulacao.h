#pragma once
// The simulation of the open collection: what the closing would collect, per employer and per
// worker, computed in memory (no computed value is stored). Links that may not take part, or
// whose fine base is below the minimum termination balance, leave the collection with their
// reasons kept as closing inconsistencies, as at the closing.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "calculation/TCalculo.h"
#include "core/Datas.h"
#include "registry/ChaveVinculo.h"
#include "registry/TParticipacao.h"

namespace quil {

class TArvore;
class TCalculoVinculos;
class TIbxUtils;
class TTabelasReferencia;

struct TLinhaEmpresaSimulacao {
    int TipoInscricao = 0;
    int64_t Inscricao = 0;
    std::string RazaoSocial;
    TDateTime DataPagamento = NullDate;
    double Valor = 0;
    int NaoCalculados = 0;  // links of the row whose calculation failed (not in Valor)
};

struct TLinhaTrabalhadorSimulacao {
    ChaveVinculo Chave;
    std::string Nome;
    TDateTime Movimentacao = NullDate;
    double Remuneracao406 = 0, Remuneracao407 = 0, Remuneracao408 = 0, Saldo400 = 0;
    double Total = 0;
    // Four digits when the link's calculation failed ("0422", "0372", "0475"): no amount is
    // shown for it and Total stays 0.
    std::string Codigo;
};

struct TResultadoSimulacao {
    enum class Desfecho {
        Concluida,         // rows to show
        SemParticipantes,  // "0108"
        SemColeta,         // "0062"
        TotalNegativo,     // "0372": a link's total below 0; nothing to show
        Recusados,         // "0368": Recusas hold the reasons; nothing to show
        NadaCarregado,     // "0238"
    };
    Desfecho desfecho = Desfecho::NadaCarregado;
    std::string Codigo;  // four digits, shown with "FE"
    std::vector<TLinhaEmpresaSimulacao> Empresas;
    std::vector<TLinhaTrabalhadorSimulacao> Trabalhadores;
    std::vector<TRecusaParticipacao> Recusas;
};

// One worker's four components and how each was reached.
struct TDetalheSimulacao {
    bool Sucesso = false;
    std::string Codigo;     // six digits when the calculation failed ("000372", "000475")
    std::string Parametro;  // replacement text of that message (the validity window for 372)
    ChaveVinculo Chave;
    std::string Empresa;    // "12.345.678/0001-95 - RAZAO SOCIAL"
    std::string Nome;       // upper-cased
    TDateTime DataPagamento = NullDate;
    TDateTime Movimentacao = NullDate;
    std::string CodigoMovimentacao;
    std::string AvisoPrevio;  // description of the notice type
    double Remuneracao406 = 0, Remuneracao407 = 0, Remuneracao408 = 0;
    std::array<Componente, 4> Componentes{};  // 406, 407, 408, 400 (fine: BaseMulta)
    double TotalTrabalhador = 0;  // four deposits + four JAMs
    double Total = 0;             // amount to collect

    // Replacements of the failure's message: for 372 the edital's month and the validity
    // window of the loaded indices.
    std::vector<std::string> Substituicoes() const;
};

class TSimulacao {
public:
    TSimulacao(TIbxUtils& db, TArvore& arvore);
    ~TSimulacao();

    // Reference lists of the checks (default: the application's).
    void DefineTabelas(const TTabelasReferencia* tabelas) { tabelas_ = tabelas; }

    // Scope 0: every participating link; 1: the employer of chave (type and number); 2: the link.
    TResultadoSimulacao Simula(int escopo, const ChaveVinculo& chave = {});
    // Computes one link in memory for the detail window (the business days and index rows
    // read for one detail serve the next ones).
    TDetalheSimulacao Detalha(const ChaveVinculo& chave);

private:
    TIbxUtils& db_;
    TArvore& arvore_;
    const TTabelasReferencia* tabelas_ = nullptr;
    std::unique_ptr<TCalculoVinculos> detalhe_;
};

// How a component was reached, as short Portuguese lines: due-date case, JAM competence, index
// and its table, JAM factor and its origin, rates, and the steps of the arithmetic.
std::vector<std::string> LinhasMemoria(const Componente& componente);

}  // namespace quil
