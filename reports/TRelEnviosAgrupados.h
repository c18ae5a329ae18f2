#pragma once
// The common layout of the sent termination files and the sent balance requests (landscape):
// one group per protocol and employer — send date, protocol, employer — and the workers the
// file carried under it. The termination files add the amounts and the movement.
#include <cstdint>
#include <string>
#include <vector>

#include "core/TIbxUtils.h"
#include "reports/SelecaoEnvios.h"
#include "reports/TRelPadrao.h"

namespace quil {

class TRelEnviosAgrupados : public TRelPadraoPaisagem {
public:
    struct TLinha {
        std::string protocolo;
        TDateTime dataEnvio = NullDate;
        int tipo = 0;
        int64_t inscricao = 0;
        std::string razaoSocial;
        double totalEmpresa = 0;
        bool temTrabalhador = false;  // the employer row had worker rows (left join)
        std::string nome;
        int64_t pis = 0;
        TDateTime admissao = NullDate;
        int categoria = 0;
        std::string movimentacao;
        TDateTime dataMovimentacao = NullDate;
        double valor = 0;
    };
    const std::vector<TLinha>& Linhas() const { return linhas_; }

protected:
    // comValores: the termination files' totals, amounts and movement.
    TRelEnviosAgrupados(std::vector<TLinha> linhas, bool comValores);
    // Reads the rows of the selection, in its order.
    static std::vector<TLinha> Carrega(TIbxUtils& db, const TSelecaoEnvio& selecao, bool comValores);
    // The employer's registration as the report prints it.
    virtual std::string Inscricao(const TLinha& l) const = 0;

    size_t QuantidadeFaixas() const override { return faixas_.size(); }
    double AlturaFaixa(size_t i) const override;
    void DesenhaFaixa(size_t i, TPagina& pagina, double y) const override;
    double AlturaTopo(size_t primeira) const override;
    void DesenhaTopo(size_t primeira, TPagina& pagina, double y) const override;

private:
    struct Faixa {
        bool grupo;    // the group's heading, else a worker line
        size_t linha;  // the row shown
        size_t inicio; // the group's first row
    };
    void DesenhaGrupo(const TLinha& l, TPagina& pagina, double y) const;

    std::vector<TLinha> linhas_;
    bool comValores_;
    std::vector<Faixa> faixas_;
};

}  // namespace quil
