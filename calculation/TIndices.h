#pragma once
// The coefficients of the monthly edital (QMDTBT16, QMDTBT17, QMDTBT18), looked up by edital
// date, and the validity window of the loaded edital. These are the sources behind the
// calculation's IFonteIndices.
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <utility>

#include "calculation/TCalculo.h"
#include "core/Datas.h"
#include "core/TIbxUtils.h"

namespace quil {

// Changes whenever an index import has replaced the tables; holders of cached rows compare it
// and read again.
uint64_t GeracaoIndices();
void AvancaGeracaoIndices();

// Positions of the option cohorts in the rows of the simplified table (TIndiceSimplificado),
// in the order of its columns.
enum CoorteOpcao : int {
    coOpcao67 = 0, coOpcao68, coOpcao69, coOpcao70, coOpcaoAte0971, coOpcaoMaior0971, kQuantidadeCoortes
};

// Rows held in memory (tests and tools).
class TFonteIndicesMemoria : public IFonteIndices {
public:
    void AdicionaGuia(TDateTime edital, TDateTime vencimento, TDateTime pagamento, TIndiceGuia linha);
    void AdicionaSimplificado(TDateTime edital, TDateTime competencia, TIndiceSimplificado linha);
    void AdicionaProRata(TDateTime edital, TDateTime pagamento, TIndiceProRata linha);
    void LimpaLinhas();

    std::optional<TIndiceGuia> IndiceGuia(TDateTime edital, TDateTime vencimento, TDateTime pagamento) override;
    std::optional<TIndiceSimplificado> IndiceSimplificado(TDateTime edital, TDateTime competencia) override;
    std::optional<TIndiceProRata> IndiceProRata(TDateTime edital, TDateTime pagamento) override;

protected:
    using Dia = int32_t;
    static Dia NumeroDia(TDateTime d);
    std::map<std::array<Dia, 3>, TIndiceGuia> guia_;
    std::map<std::pair<Dia, Dia>, TIndiceSimplificado> simplificado_;
    std::map<std::pair<Dia, Dia>, TIndiceProRata> proRata_;
};

// The database's rows, read one key at a time as the calculation asks for them and kept (the
// keys without a row too): a run reads the few rows its links need, not the whole edital.
// Forgotten after an index import.
class TFonteIndicesBanco : public IFonteIndices {
public:
    explicit TFonteIndicesBanco(TIbxUtils& db);
    ~TFonteIndicesBanco() override;

    std::optional<TIndiceGuia> IndiceGuia(TDateTime edital, TDateTime vencimento, TDateTime pagamento) override;
    std::optional<TIndiceSimplificado> IndiceSimplificado(TDateTime edital, TDateTime competencia) override;
    std::optional<TIndiceProRata> IndiceProRata(TDateTime edital, TDateTime pagamento) override;

    // Rows read from the database so far (each key once).
    size_t LinhasLidas() const { return lidas_; }

private:
    using Dia = int32_t;
    void ConfereGeracao();
    TIbxUtils& db_;
    TComandoPtr guia_, simplificado_, proRata_;  // prepared on first use
    std::map<std::array<Dia, 3>, std::optional<TIndiceGuia>> guiaLidas_;
    std::map<std::pair<Dia, Dia>, std::optional<TIndiceSimplificado>> simplificadoLidas_;
    std::map<std::pair<Dia, Dia>, std::optional<TIndiceProRata>> proRataLidas_;
    size_t lidas_ = 0;
    uint64_t geracao_ = 0;
};

// Validity window of an edital: from the 10th of its month to the 9th of the next, both
// included.
struct TVigencia {
    TDateTime inicio = NullDate;
    TDateTime fim = NullDate;
    bool Vazia() const { return inicio == NullDate; }
    bool Contem(TDateTime data) const;
};

TVigencia VigenciaDoMes(TDateTime data);
// The window of the loaded pro-rata table, from its earliest payment date (empty without rows).
TVigencia CarregaVigencia(TIbxUtils& db);
// Whether the date lies in the window of the loaded pro-rata table. Loops load the window once
// with CarregaVigencia instead.
bool DentroDaVigencia(TIbxUtils& db, TDateTime data);
bool DentroDaVigencia(TDateTime data);  // application database

// The window of an edital as text: "10/05/2024 à 09/06/2024" (curto) or
// "(entre 10/05/2024 e 09/06/2024)". Empty without an edital.
std::string TextoVigencia(bool curto, TDateTime edital);
// Of the edital date in memory.
std::string TextoVigencia(bool curto);

}  // namespace quil
