#pragma once
// Registration-change report ("RELATÓRIO DE ALTERAÇÕES CADASTRAIS DO TRABALHADOR"): the
// confirmed changes, a page per employer, each worker's name as the fund operator held it
// beside the registered one.
#include <cstdint>
#include <string>
#include <vector>

#include "reports/CatalogoRelatorios.h"
#include "reports/TRelPadrao.h"

namespace quil {

class TIbxUtils;

class TRelAlteracaoCadastral : public TRelPadraoPaisagem {
public:
    explicit TRelAlteracaoCadastral(TIbxUtils& db);

    // Reads the confirmed changes; false when there is none. Database failures raise EBancoDados.
    bool Carrega();
    size_t QuantidadeLinhas() const { return linhas_.size(); }

    static TResultadoRelatorio Imprime(TIbxUtils& db);

protected:
    size_t QuantidadeFaixas() const override { return linhas_.size(); }
    double AlturaFaixa(size_t) const override;
    bool QuebraAntes(size_t indice) const override;
    void DesenhaFaixa(size_t indice, TPagina& pagina, double y) const override;
    double AlturaTopo(size_t) const override;
    void DesenhaTopo(size_t primeira, TPagina& pagina, double y) const override;

private:
    struct TEmpresaRel {
        int tipo = 0;
        int64_t numero = 0;
        std::string nome, codigoKorva;
    };
    struct TLinha {
        uint32_t empresa = 0;
        std::string anterior, nome;
        int64_t pis = 0;
        int64_t codigoEmpregado = 0;
    };

    TIbxUtils& db_;
    std::vector<TEmpresaRel> empresas_;
    std::vector<TLinha> linhas_;
};

}  // namespace quil
