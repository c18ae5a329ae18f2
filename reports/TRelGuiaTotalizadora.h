#pragma once
// The employer guide as paid at the bank: one page per guide, the same fields twice, on the
// company copy ("Via Empresa") and on the bank copy ("Via Banco"), each with the typeable line
// and the Interleaved 2 of 5 barcode at the size bank readers take.
#include <string>
#include <vector>

#include "reports/CatalogoRelatorios.h"
#include "reports/TRelGuiaPadrao.h"

namespace quil {

class TIbxUtils;

// One employer guide to print, as the query window lists it.
struct TDadoEmpresa {
    std::string linha;      // CO_BARRAS
    double total = 0;       // amount to collect
    int trabalhadores = 0;  // worker guides of the guide
};
using TListaDadoEmpresa = std::vector<TDadoEmpresa>;

class TRelGuiaTotalizadora : public TRelGuiaPadrao {
public:
    struct TGuia {
        TDadosGuiaEmpresa guia;
        TDadoEmpresa dado;
    };

    explicit TRelGuiaTotalizadora(std::vector<TGuia> guias);

    // The guides of the list, loaded in the order given ("NU_INSCRICAO_GUIA ASC", one of the
    // guide's columns); "GR0087" when none is found, "GR0144" when the database fails.
    static TResultadoRelatorio Monta(TIbxUtils& db, const TListaDadoEmpresa& lista, const std::string& ordem);

    int Paginas() const override { return static_cast<int>(guias_.size()); }
    TPagina Pagina(int indice) const override;

    // The title printed on both copies.
    static std::string TituloGuia();
    // The bank copy's logo: the program folder's QUIL/_img/FGTS.bmp when it exists, else none.
    static std::string LogoBancoPadrao();
    void DefineLogoBanco(std::string arquivo) { logoBanco_ = std::move(arquivo); }

    const std::vector<TGuia>& Guias() const { return guias_; }

private:
    void Via(TPagina& pagina, double y, const TGuia& g, bool banco) const;

    std::vector<TGuia> guias_;
    std::string logoBanco_;
};

}  // namespace quil
