#pragma once
// Employer report for checking ("RELAÇÃO DAS EMPRESAS CONSTANTES NA BASE"): the responsible
// party and its contact over every employer, one line each, by name.
#include <cstdint>
#include <string>
#include <vector>

#include "reports/CatalogoRelatorios.h"
#include "reports/TRelPadrao.h"

namespace quil {

class TIbxUtils;

class TRelEmpresas : public TRelPadraoPaisagem {
public:
    explicit TRelEmpresas(TIbxUtils& db);

    // Reads the responsible party and the employers; false when there is no employer.
    // Database failures raise EBancoDados.
    bool Carrega();
    size_t QuantidadeEmpresas() const { return empresas_.size(); }

    // The report, or "RE0086" when there is no employer.
    static TResultadoRelatorio Imprime(TIbxUtils& db);

    // The printed cells of an employer's line, in column order (tests and the drawing).
    struct TEmpresaRel {
        int tipo = 0;
        int64_t numero = 0;
        std::string razao, logradouro, bairro, cidade, uf, cnae, fpas, simples, ddd, telefone;
        int64_t cep = 0;
    };
    static std::vector<std::string> Celulas(const TEmpresaRel& e);
    // "(0021) 22334455", or what there is of it.
    static std::string Telefone(const std::string& ddd, const std::string& telefone);

protected:
    size_t QuantidadeFaixas() const override { return empresas_.size(); }
    double AlturaFaixa(size_t) const override;
    void DesenhaFaixa(size_t indice, TPagina& pagina, double y) const override;
    double AlturaTopo(size_t) const override;
    void DesenhaTopo(size_t primeira, TPagina& pagina, double y) const override;

private:
    TIbxUtils& db_;
    std::string responsavel_, contato_, telefone_, internet_;
    std::vector<TEmpresaRel> empresas_;
};

}  // namespace quil
