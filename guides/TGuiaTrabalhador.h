#pragma once
// The worker guide (QMDTBG09_GUIA_INDIVIDUAL): one employment link's part of an employer guide,
// under the same typeable line: the worker's and the link's data as sent, the four pay bases
// and the twenty deposit values. Keyed by line, PIS, admission date and category. A link has
// one worker guide per transmission of a file that carried it.
//
// Every operation answers false on a database failure, with "0144" and the failure in
// LogErro.log; the caller decides.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/TNegocio.h"

namespace quil {

class TRescisao;
class TTrabalhador;
class TVinculo;

// A worker guide within one employer guide (the line is the guide's).
struct ChaveGuiaTrabalhador {
    int64_t Pis = 0;
    TDateTime Admissao = NullDate;
    int Categoria = 0;
};

class TGuiaTrabalhador : public TNegocio {
public:
    TGuiaTrabalhador();
    explicit TGuiaTrabalhador(TIbxUtils& db);
    ~TGuiaTrabalhador() override;

    std::string LinhaDigitavel;      // CO_BARRAS: the employer guide's line
    double BaseMultaRescisoria = 0;  // VR_MULTA_RESCISORIA: base of the termination fine

    // Holders of the guide's values, created with it and never loaded from their own tables:
    // the worker (PIS, name, birth date, CTPS number and series), the link (admission date,
    // category, option date, movement date and code, notice type, service taker; the employer's
    // type and number for CarregaGuiaVinculo) and the termination (agreement date, the pay
    // bases and the four components' values).
    TTrabalhador& Trabalhador() { return *trabalhador_; }
    TVinculo& Vinculo() { return *vinculo_; }
    TRescisao& Rescisao() { return *rescisao_; }

    // The key of the guide loaded or to be saved: the worker's PIS, the link's admission and
    // category.
    ChaveGuiaTrabalhador Chave() const;

    // The processed worker guide of the link (the link's employer type and number, the
    // worker's PIS, the link's category and admission): one whose employer guide has both the
    // settlement and the processing date. Loads the first found; no row: the link has none.
    bool CarregaGuiaVinculo();
    // The worker guides of LinhaDigitavel, all of them or those of the keys given (each once,
    // whatever the repetitions), ordered by one of the guide's columns ("NU_PIS_GUIA ASC",
    // "NO_EMPREGADO DESC"...; empty: as found). A column outside the guide's select list raises
    // ENegocio. Loads the first.
    bool CarregaGuiasEmpresa(const std::string& ordem);
    bool CarregaGuiasEmpresa(const std::vector<ChaveGuiaTrabalhador>& chaves, const std::string& ordem);

    // Inserts the guide, or rewrites all its columns when its key is stored.
    bool SalvaGuia();

protected:
    void Inicializa() override;
    void Limpa() override {}
    void CarregaRegistro() override;

private:
    void LimpaCampos();
    bool FalhaBanco(const EBancoDados& e);
    std::string Base() const;

    // Declared in this order so that each holder outlives the one that points at it.
    std::unique_ptr<TTrabalhador> trabalhador_;
    std::unique_ptr<TVinculo> vinculo_;
    std::unique_ptr<TRescisao> rescisao_;
};

}  // namespace quil
