#pragma once
// "RELATÓRIO PARA CONFERÊNCIA" of the sent resend requests (kind 6, landscape): one line per
// employer whose processed guides were asked for again.
#include <cstdint>
#include <string>
#include <vector>

#include "core/TIbxUtils.h"
#include "reports/CatalogoRelatorios.h"
#include "reports/SelecaoEnvios.h"
#include "reports/TRelPadrao.h"

namespace quil {

class TRelArqSolicitaReenvio : public TRelPadraoPaisagem {
public:
    struct TLinha {
        std::string protocolo;
        TDateTime dataEnvio = NullDate;
        std::string tipoInscricao;  // "CNPJ" or "CEI"
        int tipo = 0;
        int64_t inscricao = 0;
        std::string codigoBarras;   // the guide's typeable line
        TDateTime dataPagamento = NullDate;
    };

    // Nothing selected: the fixed text "Não há dados para gerar o relatório".
    static TResultadoRelatorio Imprime(TIbxUtils& db, const TSelecaoEnvio& selecao);
    TRelArqSolicitaReenvio(std::vector<TLinha> linhas, std::string linhaResponsavel);
    const std::vector<TLinha>& Linhas() const { return linhas_; }

protected:
    size_t QuantidadeFaixas() const override { return linhas_.size(); }
    double AlturaFaixa(size_t) const override { return kAlturaLinha; }
    void DesenhaFaixa(size_t i, TPagina& pagina, double y) const override;
    double AlturaTopo(size_t) const override { return kAlturaLinha + 2; }
    void DesenhaTopo(size_t primeira, TPagina& pagina, double y) const override;

private:
    std::vector<TLinha> linhas_;
};

}  // namespace quil
