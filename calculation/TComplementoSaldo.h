#pragma once
// Balance complements (QMDTBG07_COMPLEMENTO_SALDO): past months whose deposits are missing from
// the worker's account, declared with their remuneration. Each one's deposit is computed at the
// rate of its month, brought through the currency changes to reais and charged its JAM under the
// edital in force; the sum of a link's deposits is kept in VR_DEPOSITO_CMPLO_SALDO of its
// termination row, where the fine base takes it.
#include <memory>
#include <string>
#include <vector>

#include "core/TNegocio.h"
#include "registry/ChaveVinculo.h"
#include "registry/TTabelasReferencia.h"

namespace quil {

class TCalculo;
class TDiaUtil;
class TFonteIndicesBanco;
class TRescisao;
class TVinculo;

// NU_COMPLEMENTO.
enum TipoComplemento : int {
    tcNaoRecolhido = 1,        // "Não Recolhidos"
    tcNaoProcessado = 2,       // "Recolhidos e Não Processados"
    tcNaoIndividualizado = 3,  // "Recolhidos e Não Individualizados"
};

class TComplementoSaldo : public TNegocio {
public:
    TComplementoSaldo();
    explicit TComplementoSaldo(TIbxUtils& db);
    ~TComplementoSaldo() override;

    ChaveVinculo Chave;
    double Deposito = 0;      // VR_DEPOSITO
    double Remuneracao = 0;   // VR_REMUNERACAO
    std::string Complemento;  // NU_COMPLEMENTO (TipoComplemento)
    std::string Mes;          // MM_COMPETENCIA
    std::string Ano;          // AA_COMPETENCIA
    // DT_OPCAO of the link, read with the row (the JAM depends on the option cohort).
    TDateTime Opcao = NullDate;

    // The link and its termination row, created on first use and loaded by Chave; released
    // when another row is loaded.
    TVinculo& Vinculo();
    TRescisao& Rescisao();

    // --- Loading (a link without complements gives one row with empty complement columns;
    // false with "0144" on a database error) ---
    bool CarregaComplementos(const ChaveVinculo& chave);
    // The rows of one kind, by competence.
    bool CarregaComplemento(const ChaveVinculo& chave, int tipo);
    bool PossuiComplementos(const ChaveVinculo& chave);

    // The deposit of the complement in the fields (Chave, Ano, Mes, Remuneracao, Opcao), in reais
    // with its JAM under the edital in memory; -1 when it cannot be computed.
    double CalculaDeposito();

    // --- Writing: inside the caller's transaction when one is open; a database error sets
    // "0144" and is raised again, for the caller's rollback. ---
    // Computes and inserts one complement ("0372", nothing written, when the deposit cannot be
    // computed).
    bool Inclui(const ChaveVinculo& chave, int tipo, int ano, int mes, double remuneracao);
    // Computes the loaded complement again and rewrites its remuneration and deposit ("0372").
    bool Recalcula();
    // Deletes the complement in the fields or, with todos, every complement of the link; with
    // atualizaTotal the link's total follows in the same transaction.
    bool Exclui(bool todos, bool atualizaTotal);
    // VR_DEPOSITO_CMPLO_SALDO of the link = the sum of its deposits (NULL when none is left).
    bool AtualizaTotal(const ChaveVinculo& chave);
    // Computes again every complement of the links not closed (state 0 or 1), narrowed to an
    // employer (tipo and numero not negative) and to a worker (pis not negative). Complements
    // that cannot be computed keep their deposit.
    bool RecalculaComplementos(int tipo, int64_t pis, int64_t numero);
    // Writes the total of every link with complements (NULL when it is 0), narrowed as
    // LimpaCalculo narrows (-1: no filter).
    bool AtualizaTotais(int tipo, int categoria, TDateTime admissao, int64_t pis, int64_t numero);

    // --- Rules ---
    // The link in Chave may have complements: no dissídio date, not category 5, not movement
    // "I3" ("0277").
    bool PodeTerComplemento();
    // Month and year in the fields: "0034", "0102", then against the link's option date
    // ("0395") and movement date ("0411"). With aceitaZero, month 0 and year 0 pass.
    bool ValidaCompetencia(bool aceitaZero);
    // "0355" remuneration without a competence, "0356" a competence without remuneration.
    bool ValidaRemuneracao();

    // Adding a complement as the complement screen does: an open collection ("0062"),
    // PodeTerComplemento, the remuneration and competence rules, no repeated identification
    // ("0292"); then the complement and the link's total in one transaction. False with the
    // code ("0372": Parametros0372 gives the message's two parts; "0144" after the rollback).
    bool Adiciona(const ChaveVinculo& chave, int tipo, const std::string& ano, const std::string& mes,
                  double remuneracao);
    // Deleting one complement with the total, in one transaction; false with "0144" after the
    // rollback.
    bool Remove(const ChaveVinculo& chave, int tipo, int ano, int mes);
    // The competence ("mm/yyyy") and the edital date ("dd/mm/yyyy") for message "0372".
    std::vector<std::string> Parametros0372() const;

    // The edital the JAM is charged under (default: the one in memory).
    void DefineEdital(TDateTime edital) { edital_ = edital; temEdital_ = true; }
    TDateTime Edital() const;

    void Limpa() override;

protected:
    void Inicializa() override;
    void CarregaRegistro() override;

private:
    bool Falha(const char* codigo) {
        codigoMensagem_ = codigo;
        return false;
    }
    void LimpaCampos();
    void CarregaAliquotas();
    double Aliquota(int categoria, int ano, int mes);
    double FatorJam(int categoria, TDateTime competencia, TDateTime opcao, TDateTime edital);
    void GravaRecalculo(double deposito);

    std::unique_ptr<TVinculo> vinculo_;
    std::unique_ptr<TRescisao> rescisao_;
    // QMDTBT14_ALIQUOTA_CALCULO_DPSTO by category, year and month: the last row not after a
    // competence is the rate in force for it.
    std::vector<TAliquota> aliquotas_;
    bool aliquotasLidas_ = false;
    // The calculation that gives the JAM factor, made on the first JAM.
    std::unique_ptr<TDiaUtil> dias_;
    std::unique_ptr<TFonteIndicesBanco> indices_;
    std::unique_ptr<TCalculo> calculo_;
    TComandoPtr recalculo_;
    TDateTime edital_ = NullDate;
    bool temEdital_ = false;
};

}  // namespace quil
