#include "calculation/TIndices.h"

#include <atomic>
#include <cmath>

#include "calculation/TDiaUtil.h"
#include "core/Formatacao.h"
#include "core/TAplicacao.h"

namespace quil {

namespace {

std::atomic<uint64_t> g_geracao{1};

// Columns of QMDTBT17 by cohort, in CoorteOpcao order.
constexpr const char* kJam[kQuantidadeCoortes] = {"IN_JAM_OPCAO_67", "IN_JAM_OPCAO_68", "IN_JAM_OPCAO_69",
                                                  "IN_JAM_OPCAO_70", "IN_JAM_OPCAO_ATE_0971",
                                                  "IN_JAM_OPCAO_MAIOR_0971"};
constexpr const char* kSimplificado1[kQuantidadeCoortes] = {
    "IN_SIMPLIFICADO_1_OPCAO_67", "IN_SIMPLIFICADO_1_OPCAO_68", "IN_SIMPLIFICADO_1_OPCAO_69",
    "IN_SIMPLIFICADO_1_OPCAO_70", "IN_SMPLO_1_OPCAO_ATE_0971",  "IN_SMPLO_1_OPCAO_MAIOR_0971"};
constexpr const char* kSimplificado2[kQuantidadeCoortes] = {
    "IN_SIMPLIFICADO_2_OPCAO_67", "IN_SIMPLIFICADO_2_OPCAO_68", "IN_SIMPLIFICADO_2_OPCAO_69",
    "IN_SIMPLIFICADO_2_OPCAO_70", "IN_SMPLO_2_OPCAO_ATE_0971",  "IN_SMPLO_2_OPCAO_MAIOR_0971"};

template <typename M, typename K>
auto Procura(const M& mapa, const K& chave) -> std::optional<typename M::mapped_type> {
    auto it = mapa.find(chave);
    if (it == mapa.end()) return std::nullopt;
    return it->second;
}

}  // namespace

uint64_t GeracaoIndices() { return g_geracao.load(); }
void AvancaGeracaoIndices() { ++g_geracao; }

// --- TFonteIndicesMemoria ---

TFonteIndicesMemoria::Dia TFonteIndicesMemoria::NumeroDia(TDateTime d) { return static_cast<Dia>(std::floor(d)); }

void TFonteIndicesMemoria::AdicionaGuia(TDateTime edital, TDateTime vencimento, TDateTime pagamento,
                                        TIndiceGuia linha) {
    guia_[{NumeroDia(edital), NumeroDia(vencimento), NumeroDia(pagamento)}] = linha;
}

void TFonteIndicesMemoria::AdicionaSimplificado(TDateTime edital, TDateTime competencia, TIndiceSimplificado linha) {
    simplificado_[{NumeroDia(edital), NumeroDia(competencia)}] = linha;
}

void TFonteIndicesMemoria::AdicionaProRata(TDateTime edital, TDateTime pagamento, TIndiceProRata linha) {
    proRata_[{NumeroDia(edital), NumeroDia(pagamento)}] = linha;
}

void TFonteIndicesMemoria::LimpaLinhas() {
    guia_.clear();
    simplificado_.clear();
    proRata_.clear();
}

std::optional<TIndiceGuia> TFonteIndicesMemoria::IndiceGuia(TDateTime edital, TDateTime vencimento,
                                                            TDateTime pagamento) {
    return Procura(guia_, std::array<Dia, 3>{NumeroDia(edital), NumeroDia(vencimento), NumeroDia(pagamento)});
}

std::optional<TIndiceSimplificado> TFonteIndicesMemoria::IndiceSimplificado(TDateTime edital,
                                                                            TDateTime competencia) {
    return Procura(simplificado_, std::pair<Dia, Dia>{NumeroDia(edital), NumeroDia(competencia)});
}

std::optional<TIndiceProRata> TFonteIndicesMemoria::IndiceProRata(TDateTime edital, TDateTime pagamento) {
    return Procura(proRata_, std::pair<Dia, Dia>{NumeroDia(edital), NumeroDia(pagamento)});
}

// --- TFonteIndicesBanco ---

void TFonteIndicesBanco::GaranteEdital(TDateTime edital) {
    if (geracao_ != GeracaoIndices()) {
        LimpaLinhas();
        editaisLidos_.clear();
        geracao_ = GeracaoIndices();
    }
    const Dia chave = NumeroDia(edital);
    if (editaisLidos_.count(chave)) return;
    const Parametros p{Parametro::Data(edital)};

    auto g = db_.Query("SELECT DT_VENCIMENTO, DT_RCLTO_INDICE_RESCISORIA, VR_INDICE, VR_INDICE_MULTA_RESCISORIA "
                       "FROM QMDTBT16_INDICE_GUIA_RESCISORIA WHERE DT_EDITAL_GUIA = ?",
                       p);
    for (g->First(); !g->Eof(); g->Next()) {
        TIndiceGuia linha;
        linha.indice = g->Field(2).AsFloat();
        linha.indiceMulta = g->Field(3).AsFloat();
        AdicionaGuia(edital, g->Field(0).AsDateTime(), g->Field(1).AsDateTime(), linha);
    }

    std::string colunas = "DT_COMPETENCIA_SIMPLIFICADO";
    for (const auto* lista : {kJam, kSimplificado1, kSimplificado2})
        for (int c = 0; c < kQuantidadeCoortes; ++c) colunas += std::string(", ") + lista[c];
    auto s = db_.Query("SELECT " + colunas + " FROM QMDTBT17_INDICE_SIMPLIFICADO WHERE DT_EDITAL_SIMPLIFICADO = ?", p);
    for (s->First(); !s->Eof(); s->Next()) {
        TIndiceSimplificado linha;
        for (int c = 0; c < kQuantidadeCoortes; ++c) {
            linha.jam[c] = s->Field(1 + c).AsFloat();
            linha.correcao1[c] = s->Field(1 + kQuantidadeCoortes + c).AsFloat();
            linha.correcao2[c] = s->Field(1 + 2 * kQuantidadeCoortes + c).AsFloat();
        }
        AdicionaSimplificado(edital, s->Field(0).AsDateTime(), linha);
    }

    auto r = db_.Query("SELECT DT_RECOLHIMENTO_PRORATA, IN_ATRASO_MES, IN_ATRASO_1_MES, IN_ATRASO_2_MESES "
                       "FROM QMDTBT18_INDICE_PRORATA WHERE DT_EDITAL_PRORATA = ?",
                       p);
    for (r->First(); !r->Eof(); r->Next()) {
        TIndiceProRata linha;
        linha.mes = r->Field(1).AsFloat();
        linha.umMes = r->Field(2).AsFloat();
        linha.doisMeses = r->Field(3).AsFloat();
        AdicionaProRata(edital, r->Field(0).AsDateTime(), linha);
    }
    editaisLidos_[chave] = true;
}

std::optional<TIndiceGuia> TFonteIndicesBanco::IndiceGuia(TDateTime edital, TDateTime vencimento,
                                                          TDateTime pagamento) {
    GaranteEdital(edital);
    return TFonteIndicesMemoria::IndiceGuia(edital, vencimento, pagamento);
}

std::optional<TIndiceSimplificado> TFonteIndicesBanco::IndiceSimplificado(TDateTime edital, TDateTime competencia) {
    GaranteEdital(edital);
    return TFonteIndicesMemoria::IndiceSimplificado(edital, competencia);
}

std::optional<TIndiceProRata> TFonteIndicesBanco::IndiceProRata(TDateTime edital, TDateTime pagamento) {
    GaranteEdital(edital);
    return TFonteIndicesMemoria::IndiceProRata(edital, pagamento);
}

// --- Validity window ---

bool TVigencia::Contem(TDateTime data) const {
    if (Vazia() || data == NullDate) return false;
    const TDateTime dia = std::floor(data);
    return dia >= inicio && dia <= fim;
}

TVigencia VigenciaDoMes(TDateTime data) {
    if (data == NullDate) return {};
    return TVigencia{DiaMesesAdiante(data, 0, 10), DiaMesesAdiante(data, 1, 9)};
}

TVigencia CarregaVigencia(TIbxUtils& db) {
    // The earliest payment date: without an order the "first row" of the table could be any.
    auto r = db.Query("SELECT MIN(DT_RECOLHIMENTO_PRORATA) AS DATA FROM QMDTBT18_INDICE_PRORATA");
    return VigenciaDoMes(r->IsEmpty() ? NullDate : r->FieldByName("DATA").AsDateTime());
}

bool DentroDaVigencia(TIbxUtils& db, TDateTime data) { return CarregaVigencia(db).Contem(data); }

bool DentroDaVigencia(TDateTime data) { return DentroDaVigencia(TAplicacao::Instancia().BD(), data); }

std::string TextoVigencia(bool curto, TDateTime edital) {
    const TVigencia v = VigenciaDoMes(edital);
    if (v.Vazia()) return {};
    const std::string de = FormataDataHora("dd/mm/yyyy", v.inicio);
    const std::string ate = FormataDataHora("dd/mm/yyyy", v.fim);
    return curto ? de + " à " + ate : "(entre " + de + " e " + ate + ")";
}

std::string TextoVigencia(bool curto) { return TextoVigencia(curto, TAplicacao::Instancia().DataEditalProRata()); }

}  // namespace quil
