/*
 * Holds a calendar of business days. ICalendario works out every move onto a business day from
 * EhDiaUtil alone. TConjuntoDiasUteis stores the days as one bit per day between the first and the
 * last, and TDiaUtil fills that set from QMDTBT15_DIA_UTIL. TDiaUtil reads the table again on the
 * first lookup after the index generation changes.
 */
#include "calculation/TDiaUtil.h"

#include <algorithm>
#include <cmath>

#include "calculation/TIndices.h"

namespace quil {

namespace {

// The floor drops the time fraction, so 10.75 and 10.0 are the same day number 10.
int64_t NumeroDia(TDateTime d) { return static_cast<int64_t>(std::floor(d)); }

}  // namespace

// --- ICalendario ---

TDateTime ICalendario::DiaUtilAnterior(TDateTime data) const {
    if (data == NullDate) return NullDate;
    const TDateTime dia = std::floor(data);
    // Offsets 0 to kDiasBuscaDiaUtil, so eight days are tried, starting with the date itself.
    for (int i = 0; i <= kDiasBuscaDiaUtil; ++i)
        if (EhDiaUtil(dia - i)) return dia - i;
    return NullDate;
}

TDateTime ICalendario::ProximoDiaUtil(TDateTime data) const {
    if (data == NullDate) return NullDate;
    const TDateTime dia = std::floor(data);
    for (int i = 0; i <= kDiasBuscaDiaUtil; ++i)
        if (EhDiaUtil(dia + i)) return dia + i;
    return NullDate;
}

TDateTime ICalendario::AjustaDiaUtil(bool proximo, TDateTime data) const {
    const TDateTime r = proximo ? ProximoDiaUtil(data) : DiaUtilAnterior(data);
    return r == NullDate ? data : r;
}

TDateTime ICalendario::VencimentoCompetencia(TDateTime data) const {
    if (data == NullDate) return NullDate;
    // The 7th of the next month; when that day is not a business day the search goes backwards,
    // and if none is in reach the 7th itself is kept.
    return AjustaDiaUtil(false, DiaMesesAdiante(data, 1, 7));
}

// --- TConjuntoDiasUteis ---

void TConjuntoDiasUteis::Define(const std::vector<TDateTime>& dias) {
    bits_.clear();
    quantidade_ = 0;
    if (dias.empty()) return;
    int64_t menor = NumeroDia(dias.front()), maior = menor;
    for (TDateTime d : dias) {
        menor = std::min(menor, NumeroDia(d));
        maior = std::max(maior, NumeroDia(d));
    }
    primeiro_ = menor;
    bits_.assign(static_cast<size_t>(maior - menor + 1), false);
    for (TDateTime d : dias) {
        // Repeated dates set the same bit, so they are counted once.
        auto bit = bits_[static_cast<size_t>(NumeroDia(d) - primeiro_)];
        if (!bit) ++quantidade_;
        bit = true;
    }
}

bool TConjuntoDiasUteis::Contem(TDateTime data) const {
    // Days before the first or after the last, and any day of an empty set, are not contained.
    const int64_t i = NumeroDia(data) - primeiro_;
    return i >= 0 && i < static_cast<int64_t>(bits_.size()) && bits_[static_cast<size_t>(i)];
}

// --- TDiaUtil ---

TDiaUtil::TDiaUtil(bool carrega) {
    if (carrega) Carrega();
}

TDiaUtil::TDiaUtil(TIbxUtils& db, bool carrega) : TNegocio(db) {
    if (carrega) Carrega();
}

TDiaUtil::~TDiaUtil() = default;

void TDiaUtil::Carrega() {
    // The generation is read before the table, so an import that happens during the read makes the
    // next lookup read the table again.
    const uint64_t geracao = GeracaoIndices();
    auto r = BD().Query("SELECT DT_UTIL AS DATA FROM QMDTBT15_DIA_UTIL ");
    std::vector<TDateTime> dias;
    dias.reserve(static_cast<size_t>(r->RecordCount()));
    for (r->First(); !r->Eof(); r->Next()) dias.push_back(r->FieldByName("DATA").AsDateTime());
    dias_.Define(dias);
    geracao_ = geracao;
    carregado_ = true;
}

void TDiaUtil::GaranteCarga() const {
    if (!carregado_ || geracao_ != GeracaoIndices()) const_cast<TDiaUtil*>(this)->Carrega();
}

bool TDiaUtil::EhDiaUtil(TDateTime data) const {
    GaranteCarga();
    return dias_.Contem(data);
}

size_t TDiaUtil::Quantidade() const {
    GaranteCarga();
    return dias_.Quantidade();
}

}  // namespace quil
