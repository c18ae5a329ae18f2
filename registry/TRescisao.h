#pragma once
// The termination row of an employment link (QMDTBG06_INFORMACAO_RESCISAO): the amounts the
// employer declares and the deposits the calculation computes. Every link has exactly one,
// written and deleted with the link. Here also: the rules of the declared amounts, the deposit
// rate in force for a month, and the clearing of computed values when a closing is taken back.
#include <memory>
#include <string>

#include "core/TNegocio.h"
#include "registry/ChaveVinculo.h"

namespace quil {

class TTabelasReferencia;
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
    // Every termination row of one employer in key order (PIS, admission, category), with the
    // declared data only: what the rules read when many links are checked at once. The computed
    // fields stay empty. False with "0144" on a database error.
    bool CarregaDeclaradosDaEmpresa(int tipo, int64_t numero);

    // The link of this termination: the owner, or one created on first use and located by the key.
    TVinculo& Vinculo();

    // Inserts the row with Chave and the declared data (computed columns empty).
    // Updates the declared data of the row of Chave.
    // Both set "0144" on a database error and raise it again, for the caller's rollback.
    bool Inclui();
    bool Altera();

    // --- Deposit rate ---
    // The row of QMDTBT14_ALIQUOTA_CALCULO_DPSTO in force for the termination's category in the
    // date's month: the minimum (VR_REMUNERACAO_MINIMA with remuneracao, else
    // VR_SALDO_RESCISORIO_MINIMO) and the rate in percent. False, both 0, when no row starts on
    // or before that month.
    bool AliquotaVigente(bool remuneracao, TDateTime data, double& minimo, double& aliquota) const;

    // --- Validations: each clears the code, sets it on failure and answers true when it stayed
    // empty. The link's data (movement date and code, notice type, admission) come from Vinculo().
    bool ValidaDataDissidio();         // "0472", "0048", "0047", "0409", "0473"
    bool ValidaValorDissidio();        // "0474", "0191", "0444", "0482"; zero value: "0136"
    bool ValidaValoresI3(bool participacao);  // "0455" with participacao, else "0225"
    bool ValidaRemuneracaoAnterior();  // "0186", "0425", then the minimum: "0447" (2 %), "0448" (8 %)
    bool ValidaRemuneracaoRescisao();  // "0187", then the minimum
    bool ValidaAvisoIndenizado();      // "0391", "0392", "0428", then the minimum
    bool ValidaIndicativoPensao();     // "0081", "0082"
    bool ValidaPensaoPercentual();     // "0183"; indicator "N" zeroes the value
    bool ValidaPensaoValor();          // "0210"; indicator "N" zeroes the value
    bool ValidaPensaoLimite();         // "0183", "0378" (worker screen)
    bool ValidaValoresInformados();    // "0225" (marking a link to participate)
    // The termination's part of the links' consistency pass, in its order, up to the first
    // failure (the code is left in this object).
    bool ValidaDadosRescisao();

    // --- Clearing ---
    // Empties the computed columns (the four components and VR_JAM_SALDO_RESCISORIO) of the
    // termination rows whose link is closed (state 2 or 3). Narrowed to one employer when tipo
    // and numero are not negative, and to one link when pis is not negative as well (-1: no
    // filter). False with "0144" on a database error.
    bool LimpaCalculo(int tipo, int categoria, TDateTime admissao, int64_t pis, int64_t numero);

    // The reference lists the rules consult: the owning link's, else these, else the
    // application's (read once per run).
    void DefineTabelas(const TTabelasReferencia* tabelas) { tabelas_ = tabelas; }
    const TTabelasReferencia& Tabelas() const;

    void Limpa() override;

protected:
    void Inicializa() override;
    void CarregaRegistro() override;

private:
    void LimpaCampos();
    bool Falha(const char* codigo) {
        codigoMensagem_ = codigo;
        return false;
    }
    // The minimum check shared by the three remunerations: the rate in force in the month of
    // data ("0447" at 2 %, "0448" at 8 %; no message at other rates).
    bool ValidaMinimo(double valor, TDateTime data);
    std::string MovimentacaoVinculo();

    TVinculo* dono_ = nullptr;
    std::unique_ptr<TVinculo> vinculo_;
    const TTabelasReferencia* tabelas_ = nullptr;
};

}  // namespace quil
