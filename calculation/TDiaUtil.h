#pragma once
// Business days of the loaded index package and the rule that moves a due date onto one.
// The calculation sees them through ICalendarioCalculo, so its tests can bring a calendar of
// their own.
#include <cstdint>
#include <vector>

#include "calculation/TCalculo.h"
#include "core/Datas.h"
#include "core/TNegocio.h"

namespace quil {

// How far a due date may move looking for a business day.
inline constexpr int kDiasBuscaDiaUtil = 7;

// A calendar given by its business days; the moves follow from them.
class ICalendario : public ICalendarioCalculo {
public:
    virtual bool EhDiaUtil(TDateTime data) const = 0;

    // The date itself when it is a business day, else the first business day among the seven
    // days before it; NullDate when none of the eight is.
    TDateTime DiaUtilAnterior(TDateTime data) const;
    // The same forwards.
    TDateTime ProximoDiaUtil(TDateTime data) const;
    // ProximoDiaUtil (proximo) or DiaUtilAnterior; the date itself when that finds none.
    TDateTime AjustaDiaUtil(bool proximo, TDateTime data) const override;
    // Ordinary due date of the competence holding the date: the 7th of the following month,
    // moved back onto a business day.
    TDateTime VencimentoCompetencia(TDateTime data) const override;
};

// Day numbers kept as one bit per day between the first and the last business day.
class TConjuntoDiasUteis {
public:
    TConjuntoDiasUteis() = default;
    explicit TConjuntoDiasUteis(const std::vector<TDateTime>& dias) { Define(dias); }
    void Define(const std::vector<TDateTime>& dias);
    bool Contem(TDateTime data) const;
    size_t Quantidade() const { return quantidade_; }

private:
    int64_t primeiro_ = 0;
    std::vector<bool> bits_;
    size_t quantidade_ = 0;
};

// A calendar given by its business days (tests and tools).
class TCalendarioFixo : public ICalendario {
public:
    explicit TCalendarioFixo(const std::vector<TDateTime>& dias) : dias_(dias) {}
    bool EhDiaUtil(TDateTime data) const override { return dias_.Contem(data); }

private:
    TConjuntoDiasUteis dias_;
};

// QMDTBT15_DIA_UTIL held in memory. Read once; read again on the next lookup after an index
// import has replaced the table.
class TDiaUtil : public TNegocio, public ICalendario {
public:
    // With carrega the table is read now; otherwise on the first lookup.
    explicit TDiaUtil(bool carrega = true);
    explicit TDiaUtil(TIbxUtils& db, bool carrega = true);
    ~TDiaUtil() override;

    void Carrega();
    bool EhDiaUtil(TDateTime data) const override;
    size_t Quantidade() const;

protected:
    void Inicializa() override {}
    void Limpa() override {}

private:
    void GaranteCarga() const;
    mutable TConjuntoDiasUteis dias_;
    mutable uint64_t geracao_ = 0;
    mutable bool carregado_ = false;
};

}  // namespace quil
