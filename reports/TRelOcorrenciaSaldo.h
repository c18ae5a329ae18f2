#pragma once
// "RELATÓRIO OCORRÊNCIAS ARQUIVO SALDO RESCISÓRIO" (portrait): per employer, the loaded balance
// accounts of open links that carry an occurrence of the fund operator — the employer's
// account situation, a worker name that differs, a PIS in situation 2 with the registered
// name, a worker account in situation 1, 2 or 3. Each employer starts a page.
#include <cstdint>
#include <string>
#include <vector>

#include "core/TIbxUtils.h"
#include "registry/ChaveVinculo.h"
#include "reports/CatalogoRelatorios.h"
#include "reports/TRelPadrao.h"

namespace quil {

class TRelOcorrenciaSaldo : public TRelPadrao {
public:
    struct TLinha {
        int tipo = 0;
        int64_t inscricao = 0;
        int64_t contaEmpresa = 0;        // NU_EMPRESA_KORVA
        int situacaoEmpresa = 0;         // NU_SITUACAO_CONTA_EMPRESA
        std::string razaoSocial;
        std::string descricaoSituacaoEmpresa;
        std::string nomeSaldo;           // the name the fund operator holds
        int64_t pis = 0;
        int64_t contaEmpregado = 0;      // NU_EMPREGADO_KORVA
        // "código - texto" of each worker occurrence; none: the row prints no line
        std::vector<std::string> ocorrencias;
    };

    // Every open link's occurrences, or only those of the given link (the worker screen). No
    // row: without a link "RE0086" (information); with one, nothing to say and no document —
    // the worker screen then shows its own message. Database errors are raised.
    static TResultadoRelatorio Imprime(TIbxUtils& db, const ChaveVinculo* vinculo = nullptr);

    // The worker occurrence codes of an account: "0233" (PIS situation 1, names differ in upper
    // case) or "0234" (PIS situation 2, names equal in upper case), then "0235"–"0237" for a
    // worker account situation 1–3.
    static std::vector<std::string> CodigosOcorrencia(int situacaoPis, const std::string& nomeSaldo,
                                                      const std::string& nomeCadastro, int situacaoConta);

    TRelOcorrenciaSaldo(std::vector<TLinha> linhas, std::string linhaResponsavel);
    const std::vector<TLinha>& Linhas() const { return linhas_; }

protected:
    size_t QuantidadeFaixas() const override { return faixas_.size(); }
    double AlturaFaixa(size_t i) const override { return faixas_[i].altura; }
    bool QuebraAntes(size_t i) const override { return faixas_[i].tipo == Faixa::Empresa; }
    void DesenhaFaixa(size_t i, TPagina& pagina, double y) const override;
    double AlturaTopo(size_t primeira) const override;
    void DesenhaTopo(size_t primeira, TPagina& pagina, double y) const override;

private:
    struct Faixa {
        enum Tipo { Empresa, Titulos, Trabalhador } tipo;
        size_t linha;  // the row it shows (the group's first row for Empresa and Titulos)
        size_t grupo;  // the employer's first row
        double altura;
    };
    void DesenhaEmpresa(const TLinha& l, TPagina& pagina, double y) const;
    void DesenhaTitulos(TPagina& pagina, double y) const;
    double AlturaEmpresa(const TLinha& l) const;

    std::vector<TLinha> linhas_;
    std::vector<Faixa> faixas_;
};

}  // namespace quil
