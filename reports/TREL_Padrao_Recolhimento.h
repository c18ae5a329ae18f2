#pragma once
// The worker's receipt of a termination deposit: one page per worker guide with the employer,
// the worker, the four components' amounts and, once the fund operator reports the guide
// settled, where and when it was paid. Before that it is a statement ("Demonstrativo").
#include <string>
#include <vector>

#include "guides/TGuiaTrabalhador.h"
#include "reports/CatalogoRelatorios.h"
#include "reports/TRelGuiaPadrao.h"

namespace quil {

class TIbxUtils;

class TREL_Padrao_Recolhimento : public TRelGuiaPadrao {
public:
    struct TComprovante {
        TDadosGuiaEmpresa empresa;  // the employer guide of the worker guide's line
        TDadosGuiaTrabalhador trabalhador;
    };

    explicit TREL_Padrao_Recolhimento(std::vector<TComprovante> comprovantes);

    // A worker guide already loaded (the main window's processed guide of a link).
    static TResultadoRelatorio Monta(TIbxUtils& db, TGuiaTrabalhador& carregada);
    // The worker guides of a line: all of them (no keys) or those of the keys, in the order
    // given ("NU_PIS_GUIA ASC", one of the worker guide's columns). "GR0087" when none,
    // "GR0144" when the database fails.
    static TResultadoRelatorio Monta(TIbxUtils& db, const std::string& linha,
                                     const std::vector<ChaveGuiaTrabalhador>* chaves, const std::string& ordem);
    // All worker guides of each line, line after line; with a PIS other than 0, only its own.
    static TResultadoRelatorio Monta(TIbxUtils& db, const std::vector<std::string>& linhas, int64_t pis,
                                     const std::string& ordem);

    int Paginas() const override { return static_cast<int>(comprovantes_.size()); }
    TPagina Pagina(int indice) const override;

    // "Comprovante ..." once settled (DT_QUITACAO set), "Demonstrativo ..." before.
    static std::string TituloComprovante(const TDadosGuiaEmpresa& empresa);
    // "001/1234-5": the bank with three digits, the agency with a "-" before its last digit and
    // six characters.
    static std::string BancoAgencia(const std::string& banco, const std::string& agencia);

    const std::vector<TComprovante>& Comprovantes() const { return comprovantes_; }

private:
    std::vector<TComprovante> comprovantes_;
};

}  // namespace quil
