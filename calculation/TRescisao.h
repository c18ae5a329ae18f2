#pragma once
// The termination row of an employment link (QMDTBG06_INFORMACAO_RESCISAO): the amounts the
// employer declares and the deposits the calculation computes. Every link has exactly one,
// written and deleted with the link.
//
// Still to come with the collection opening: the validations of the declared amounts, the
// deposit rate lookup (AliquotaVigente) and the clearing of computed values (LimpaCalculo).
#include <memory>
#include <string>

#include "core/TNegocio.h"
#include "registry/ChaveVinculo.h"

namespace quil {

class TVinculo;

// One of the four computed components of a termination.
struct ComponenteRescisao {
    TDateTime DataDevida = NullDate;  // DT_DEVIDA_x
    double Deposito = 0;              // VR_DEPOSITO_x
    double Jam = 0;                   // VR_JAM_x
    double Multa = 0;                 // VR_MULTA_x
    double Contribuicao = 0;          // VR_CNTRO_x
    double MultaContribuicao = 0;     // VR_MULTA_CNTRO_x
};

// Index of Componentes.
enum ComponenteCalculo : int {
    ccAnteriorRescisao = 0,  // deposit of the month before the termination
    ccRescisao = 1,          // deposit of the termination month
    ccAvisoPrevio = 2,       // deposit on the indemnified notice
    ccMultaRescisoria = 3,   // termination fine
};

// Values of IC_ORIGEM_SALDO_RESCISORIO.
inline constexpr const char* kOrigemSaldoConta = "C";      // the fund operator's account records
inline constexpr const char* kOrigemSaldoEmpregador = "E"; // informed by the employer
inline constexpr const char* kOrigemSaldoNenhuma = "N";

class TRescisao : public TNegocio {
public:
    TRescisao();
    explicit TRescisao(TIbxUtils& db);
    // A termination owned by its link: Vinculo() answers that link.
    TRescisao(TIbxUtils& db, TVinculo* dono);
    ~TRescisao() override;

    ChaveVinculo Chave;

    // Declared by the employer.
    TDateTime DataDissidio = NullDate;   // DT_DISSIDIO
    double ValorDissidio = 0;            // VR_DISSIDIO
    double RemuneracaoAnterior = 0;      // VR_REMUNERACAO_ANTERIOR_RSCSO
    double RemuneracaoRescisao = 0;      // VR_REMUNERACAO_RESCISAO
    double AvisoPrevio = 0;              // VR_AVISO_PREVIO (indemnified notice)
    std::string TipoPensao = "N";        // IC_TIPO_PNSO_ALMNA: "N", "P" percentage, "V" value
    double ValorPensao = 0;              // VR_PENSAO_ALMNA
    std::string OrigemSaldo = kOrigemSaldoNenhuma;  // IC_ORIGEM_SALDO_RESCISORIO; empty column reads "N"
    double SaldoRescisorio = 0;          // VR_SALDO_RESCISORIO
    double DepositoComplementoSaldo = 0; // VR_DEPOSITO_CMPLO_SALDO

    // Computed by the calculation.
    double JamSaldo = 0;                 // VR_JAM_SALDO_RESCISORIO
    ComponenteRescisao Componentes[4];

    // The row of the key (also stored in Chave). Nothing found: the declared and computed
    // fields hold their empty values. False with "0144" on a database error.
    bool CarregaPorChave(const ChaveVinculo& chave);
    bool CarregaPorChave(int tipo, int categoria, TDateTime admissao, int64_t pis, int64_t numero);
    bool Encontrado() { return TemConjunto() && QuantidadeRegistros() > 0; }

    // The link of this termination: the owner, or one created on first use and located by the key.
    TVinculo& Vinculo();

    // Inserts the row with Chave and the declared data (computed columns empty).
    // Updates the declared data of the row of Chave.
    // Both set "0144" on a database error and raise it again, for the caller's rollback.
    bool Inclui();
    bool Altera();

    void Limpa() override;

protected:
    void Inicializa() override;
    void CarregaRegistro() override;

private:
    void LimpaCampos();

    TVinculo* dono_ = nullptr;
    std::unique_ptr<TVinculo> vinculo_;
};

}  // namespace quil
