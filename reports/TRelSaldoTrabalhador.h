#pragma once
// The worker's balance statement (portrait), "INFORMAÇÃO DE SALDO RECISÓRIO (LEI 8.036/90 -
// Art. 18)": one loaded account of a link with its employer, on one page.
#include <cstdint>
#include <string>

#include "core/TIbxUtils.h"
#include "registry/ChaveVinculo.h"
#include "reports/CatalogoRelatorios.h"
#include "reports/TRelPadrao.h"

namespace quil {

class TRelSaldoTrabalhador : public TRelPadrao {
public:
    struct TDados {
        int tipo = 0;
        int64_t inscricao = 0;
        std::string razaoSocial;
        int64_t contaEmpresa = 0;
        std::string nome;
        int64_t contaEmpregado = 0;
        int64_t pis = 0;
        TDateTime admissao = NullDate;
        int categoria = 0;
        TDateTime creditoJuros = NullDate;
        double saldo = 0;
    };

    // The account of the link with that worker account number (0: the link's first account not
    // in situation 3). None: "RE0086" (information); a load failure: "RE0144".
    static TResultadoRelatorio Imprime(TIbxUtils& db, const ChaveVinculo& vinculo, int64_t contaEmpregado = 0);

    explicit TRelSaldoTrabalhador(TDados dados);
    const TDados& Dados() const { return dados_; }

protected:
    size_t QuantidadeFaixas() const override { return 1; }
    double AlturaFaixa(size_t) const override;
    void DesenhaFaixa(size_t i, TPagina& pagina, double y) const override;

private:
    TDados dados_;
};

}  // namespace quil
