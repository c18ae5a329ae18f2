#pragma once
// The calculation against the database: reads what it needs of the links (link, termination
// row, employer, accounts) in a few queries, computes with TCalculo over the business days and
// the index rows held in memory, and writes the results of a link in one statement.
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "calculation/TCalculo.h"
#include "registry/ChaveVinculo.h"

namespace quil {

class TDiaUtil;
class TFonteIndicesBanco;
class TVinculo;

struct TVinculoCalculo {
    ChaveVinculo chave;
    std::string nome;  // worker's name, for listings
    TEntradaCalculo entrada;
};

class TCalculoVinculos {
public:
    // registraInconsistencia: where a closing inconsistency 372 goes (a job passes its own
    // statement); empty: the ordinary path.
    explicit TCalculoVinculos(TIbxUtils& db, std::function<void(int mensagem)> registraInconsistencia = {});
    ~TCalculoVinculos();

    // Payment date of the open collection (NullDate when none).
    TDateTime DataPagamento() const { return pagamento_; }

    // Inputs of every terminated link (DT_MOVIMENTACAO_VINCULO given), or of one link, at the
    // open collection's payment date. Links of states in `estados` only, when given.
    std::vector<TVinculoCalculo> Entradas(const std::optional<ChaveVinculo>& um = {},
                                          const std::vector<int>& estados = {});
    // The inputs of a link already loaded as an object.
    TEntradaCalculo EntradaDe(TVinculo& vinculo);

    TCalculo& Calculo() { return *calculo_; }
    bool CalculaVinculo(const TEntradaCalculo& e) { return calculo_->CalculaVinculo(e); }
    // Computes and, when all four components succeeded, writes the link's results and answers
    // the total; otherwise writes nothing and answers -1.
    double CalculaEGrava(const ChaveVinculo& chave, const TEntradaCalculo& e);
    double CalculaEGrava(TVinculo& vinculo);
    // The single UPDATE of a link's computed columns.
    void Grava(const ChaveVinculo& chave, double valorDissidio);

private:
    std::optional<TDateTime> CreditoJuros(const ChaveVinculo& chave);

    TIbxUtils& db_;
    std::unique_ptr<TDiaUtil> dias_;
    std::unique_ptr<TFonteIndicesBanco> indices_;
    std::unique_ptr<TCalculo> calculo_;
    TComandoPtr grava_;
    TDateTime pagamento_ = NullDate;
};

}  // namespace quil
