#pragma once
// The four termination components of one link (deposit of the month before the termination,
// of the termination month, on the indemnified notice, and the termination fine), each with
// its due date, JAM, late fine, social contribution and late charges on the contribution.
//
// The arithmetic reads its inputs through small interfaces (business days, index rows), so it
// can be checked against known figures without a database. Every component also keeps a
// memory of how it was reached, for the simulation screens and the command line.
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/Datas.h"

namespace quil {

// Business days as the due dates need them.
class ICalendarioCalculo {
public:
    virtual ~ICalendarioCalculo() = default;
    // The business day on or after (proximo) / on or before the date; the date itself when none.
    virtual TDateTime AjustaDiaUtil(bool proximo, TDateTime data) const = 0;
    // Day 7 of the month after the date's month, moved back to a business day.
    virtual TDateTime VencimentoCompetencia(TDateTime data) const = 0;
};

// Rows of the three index tables.
struct TIndiceGuia {
    double indice = 0;       // VR_INDICE
    double indiceMulta = 0;  // VR_INDICE_MULTA_RESCISORIA
};

struct TIndiceSimplificado {
    // JAM by option cohort: 1967, 1968, 1969, 1970, from 1971 up to 22/09/1971, later.
    std::array<double, 6> jam{};
    // Correction of the pro-rata index, variants 1 and 2, same cohorts.
    std::array<double, 6> correcao1{};
    std::array<double, 6> correcao2{};
};

struct TIndiceProRata {
    double mes = 0;       // IN_ATRASO_MES
    double umMes = 0;     // IN_ATRASO_1_MES
    double doisMeses = 0; // IN_ATRASO_2_MESES
};

class IFonteIndices {
public:
    virtual ~IFonteIndices() = default;
    virtual std::optional<TIndiceGuia> IndiceGuia(TDateTime edital, TDateTime vencimento, TDateTime recolhimento) = 0;
    virtual std::optional<TIndiceSimplificado> IndiceSimplificado(TDateTime edital, TDateTime competencia) = 0;
    virtual std::optional<TIndiceProRata> IndiceProRata(TDateTime edital, TDateTime recolhimento) = 0;
};

// What the calculation reads of one link, its termination row, its employer and accounts.
struct TEntradaCalculo {
    TDateTime pagamento = NullDate;   // payment date of the open collection
    TDateTime termino = NullDate;     // DT_MOVIMENTACAO_VINCULO
    TDateTime dissidio = NullDate;    // DT_DISSIDIO (NullDate: none)
    int avisoPrevio = 0;              // IC_AVISO_PREVIO
    std::string movimentacao;         // CO_MOVIMENTACAO
    int categoria = 0;
    int tipoInscricao = 0;
    TDateTime opcao = NullDate;       // DT_OPCAO
    int fpas = 0;
    int simples = 0;
    double valorDissidio = 0;
    double remuneracaoAnterior = 0;
    double remuneracaoRescisao = 0;
    double valorAvisoPrevio = 0;
    double saldoRescisorio = 0;
    char origemSaldo = 'N';           // 'C', 'E' or 'N'
    double complementoSaldo = 0;      // VR_DEPOSITO_CMPLO_SALDO
    // DT_CREDITO_JUROS of the first account row whose situation is not 3; empty when the
    // link has no such row.
    std::optional<TDateTime> creditoJuros;
};

enum CodigoComponente : int { codAnteriorRescisao = 406, codRescisao = 407, codAvisoPrevio = 408, codMultaRescisoria = 400 };

// How a component was reached.
struct TMemoriaComponente {
    std::string casoVencimento;   // which due-date rule applied
    TDateTime competenciaJam = NullDate;
    std::string origemIndice;     // table and column of the late index
    double indice = 0;
    double fatorJam = 0;
    std::string origemFatorJam;
    double taxa = 0, taxaContribuicao = 0, escala = 0;
    int divisor = 0;
    std::vector<std::string> passos;  // short lines, in order
};

struct Componente {
    int codigo = 0;
    TDateTime DataDevida = NullDate;
    double Deposito = 0, Jam = 0, Contribuicao = 0, MultaContribuicao = 0, Multa = 0;
    TDateTime Competencia = NullDate;
    char IndContribuicao = 'N';
    char IndEmDia = 'S';
    TDateTime Vencimento = NullDate;
    double Base = 0, BaseMulta = 0, JamSaldo = 0;
    bool Sucesso = false;
    bool Calculado = false;  // reached in this link's run
    TMemoriaComponente memoria;

    double Total() const { return Deposito + Jam + Contribuicao + MultaContribuicao + Multa; }
};

class TCalculo {
public:
    // registra372: records a closing inconsistency 372 when a simplified index row is
    // missing (the caller passes its job's own statement); may be empty.
    TCalculo(const ICalendarioCalculo& calendario, IFonteIndices& indices,
             std::function<void(int mensagem)> registraInconsistencia = {});

    // Computes the four components; true only when all four succeeded.
    bool CalculaVinculo(const TEntradaCalculo& entrada);
    // Sum of the five amounts of the four components.
    double Total() const;
    // 0, 372 (late index missing or not positive) or 475 (negative amount).
    int Erro() const { return erro_; }
    double JamSaldo() const { return jamSaldo_; }
    TDateTime Edital() const { return edital_; }
    const std::array<Componente, 4>& Componentes() const { return componentes_; }
    const Componente& Multa() const { return componentes_[3]; }

    // Edital date of a payment date: its month from day 10 on, else the month before.
    static TDateTime EditalDoPagamento(TDateTime pagamento);
    // The JAM factor of a competence under a given edital, as the components take it (the
    // balance complements use it too); negative when the index row or the option cohort is
    // missing.
    double FatorJamEdital(int categoria, TDateTime competencia, TDateTime opcao, TDateTime edital);

private:
    void Vencimentos(const TEntradaCalculo& e);
    void Competencias(const TEntradaCalculo& e);
    void IndicadoresContribuicao(const TEntradaCalculo& e);
    bool CalculaComponente(Componente& c, const TEntradaCalculo& e);
    double FatorJam(int categoria, TDateTime competencia, TDateTime opcao, std::string* origem);
    double IndiceProRata(TDateTime competenciaJam, TDateTime pagamento, TDateTime competencia, TDateTime opcao,
                         std::string* origem);

    const ICalendarioCalculo& calendario_;
    IFonteIndices& indices_;
    std::function<void(int)> registra_;
    std::array<Componente, 4> componentes_;
    int erro_ = 0;
    double jamSaldo_ = 0;
    double baseMulta_ = 0;  // fine base of the balance, complement or dissídio
    bool falhaSaldo_ = false;
    TDateTime edital_ = NullDate;
};

}  // namespace quil
