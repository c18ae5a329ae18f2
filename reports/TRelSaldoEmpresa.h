#pragma once
// The employer's balance statement (landscape), "INFORMAÇÃO DE SALDO PARA FINS RESCISÓRIOS - IS
// (LEI 8.036/90 - Art. 18)": every loaded account of the employer (not in situation 3), two
// lines each, in the order of the worker grid of the balance query window.
#include <cstdint>
#include <string>
#include <vector>

#include "core/TIbxUtils.h"
#include "reports/CatalogoRelatorios.h"
#include "reports/TRelPadrao.h"

namespace quil {

// The sortable columns of the worker grid the statement follows.
enum class TOrdemSaldo { Pis, Nome, Admissao, Saldo };

class TRelSaldoEmpresa : public TRelPadraoPaisagem {
public:
    struct TConta {
        std::string nome;
        int64_t contaEmpregado = 0;
        int64_t pis = 0;
        TDateTime admissao = NullDate;
        int categoria = 0;
        TDateTime creditoJuros = NullDate;
        double saldo = 0;
    };

    // "NO_EMPREGADO ASC " …: the order of the accounts, from a fixed list.
    static std::string TextoOrdem(TOrdemSaldo ordem, bool decrescente);

    // The employer's statement; no account: "RE0086" (information); a load failure: "RE0144".
    static TResultadoRelatorio Imprime(TIbxUtils& db, int tipo, int64_t numero, TOrdemSaldo ordem = TOrdemSaldo::Pis,
                                       bool decrescente = false);

    TRelSaldoEmpresa(int tipo, int64_t numero, std::string razaoSocial, int64_t contaEmpresa,
                     std::vector<TConta> contas);
    const std::vector<TConta>& Contas() const { return contas_; }

protected:
    size_t QuantidadeFaixas() const override { return contas_.size(); }
    double AlturaFaixa(size_t) const override { return 2 * kAlturaLinha + 1; }
    void DesenhaFaixa(size_t i, TPagina& pagina, double y) const override;
    double AlturaTopo(size_t) const override;
    void DesenhaTopo(size_t primeira, TPagina& pagina, double y) const override;

private:
    std::string empresa_;
    int64_t contaEmpresa_;
    std::vector<TConta> contas_;
};

}  // namespace quil
