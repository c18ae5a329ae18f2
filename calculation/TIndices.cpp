/*
 * Supplies the edital coefficients to the calculation from one of two sources: maps filled by
 * hand, or the database read one key at a time, with each answer kept per key whether a row was
 * found or not. A process-wide generation counter links the database source to the index import:
 * the import advances it, and every database lookup first compares its saved value and drops its
 * kept answers when the value has moved. Keys are whole day numbers, the floor of each date, so a
 * time of day never splits a key. The file also derives an edital's validity window and checks
 * dates against the window of the loaded pro-rata table.
 */
#include "calculation/TIndices.h"

#include <atomic>
#include <cmath>

#include "calculation/TDiaUtil.h"
#include "core/Formatacao.h"
#include "core/TAplicacao.h"

namespace quil {

namespace {

// The import advances this counter, and every database source reads it before each lookup. Only
// equality with a saved value matters, so the starting value carries no other meaning.
std::atomic<uint64_t> g_geracao{1};

// Columns of QMDTBT17 by cohort, in CoorteOpcao order.
constexpr const char* kJam[kQuantidadeCoortes] = {"IN_JAM_OPCAO_67", "IN_JAM_OPCAO_68", "IN_JAM_OPCAO_69",
                                                  "IN_JAM_OPCAO_70", "IN_JAM_OPCAO_ATE_0971",
                                                  "IN_JAM_OPCAO_MAIOR_0971"};
// These lists must stay in the same cohort order as kJam. The prepared SELECT joins kJam, then
// this list, then kSimplificado2, and the row is read back by position in that same layout.
constexpr const char* kSimplificado1[kQuantidadeCoortes] = {
    "IN_SIMPLIFICADO_1_OPCAO_67", "IN_SIMPLIFICADO_1_OPCAO_68", "IN_SIMPLIFICADO_1_OPCAO_69",
    "IN_SIMPLIFICADO_1_OPCAO_70", "IN_SMPLO_1_OPCAO_ATE_0971",  "IN_SMPLO_1_OPCAO_MAIOR_0971"};
constexpr const char* kSimplificado2[kQuantidadeCoortes] = {
    "IN_SIMPLIFICADO_2_OPCAO_67", "IN_SIMPLIFICADO_2_OPCAO_68", "IN_SIMPLIFICADO_2_OPCAO_69",
    "IN_SIMPLIFICADO_2_OPCAO_70", "IN_SMPLO_2_OPCAO_ATE_0971",  "IN_SMPLO_2_OPCAO_MAIOR_0971"};

// Returns a copy of the mapped value, or nullopt when the key is absent. Only the memory source
// uses it, since the database source also keeps "no row" answers.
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
    // Adding again with the same three day numbers replaces the earlier row; it does not add a
    // second one.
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

namespace {

// A day the DATE type holds; any other matches no row and is not sent to the engine.
bool DiaGuardavel(TDateTime d) {
    // The bounds are built once. Testing against ultimo + 1 admits any time of day on 31/12/9999,
    // and NullDate is turned away before the range test.
    static const TDateTime primeiro = EncodeDate(1, 1, 1), ultimo = EncodeDate(9999, 12, 31);
    return d != NullDate && d >= primeiro && d < ultimo + 1;
}

}  // namespace

TFonteIndicesBanco::TFonteIndicesBanco(TIbxUtils& db) : db_(db), geracao_(GeracaoIndices()) {}

TFonteIndicesBanco::~TFonteIndicesBanco() = default;

void TFonteIndicesBanco::ConfereGeracao() {
    // Drops all three answer maps together, so no lookup mixes rows from before and after an
    // import. The prepared commands are kept, because the import changes only rows, not columns.
    if (geracao_ == GeracaoIndices()) return;
    guiaLidas_.clear();
    simplificadoLidas_.clear();
    proRataLidas_.clear();
    geracao_ = GeracaoIndices();
}

std::optional<TIndiceGuia> TFonteIndicesBanco::IndiceGuia(TDateTime edital, TDateTime vencimento,
                                                          TDateTime pagamento) {
    ConfereGeracao();
    // The key is floored like the memory source's key: 45000.75 and 45000.0 both give 45000, so
    // one query serves every time of that day.
    const std::array<Dia, 3> chave{static_cast<Dia>(std::floor(edital)), static_cast<Dia>(std::floor(vencimento)),
                                   static_cast<Dia>(std::floor(pagamento))};
    auto it = guiaLidas_.find(chave);
    if (it != guiaLidas_.end()) return it->second;
    std::optional<TIndiceGuia> linha;
    // A date outside the DATE range skips the query, but the empty answer is still kept below, so
    // it is not tested again.
    if (DiaGuardavel(edital) && DiaGuardavel(vencimento) && DiaGuardavel(pagamento)) {
        if (!guia_)
            guia_ = db_.Prepara("SELECT VR_INDICE, VR_INDICE_MULTA_RESCISORIA FROM QMDTBT16_INDICE_GUIA_RESCISORIA "
                                "WHERE DT_EDITAL_GUIA = ? AND DT_VENCIMENTO = ? AND DT_RCLTO_INDICE_RESCISORIA = ?");
        auto r = db_.Query(*guia_, {Parametro::Data(edital), Parametro::Data(vencimento), Parametro::Data(pagamento)});
        if (!r->IsEmpty()) {
            linha = TIndiceGuia{r->Field(0).AsFloat(), r->Field(1).AsFloat()};
            ++lidas_;
        }
    }
    // emplace runs only after a miss, so it always inserts. Keeping nullopt as well means a key
    // with no row costs at most one query per generation.
    guiaLidas_.emplace(chave, linha);
    return linha;
}

std::optional<TIndiceSimplificado> TFonteIndicesBanco::IndiceSimplificado(TDateTime edital, TDateTime competencia) {
    ConfereGeracao();
    const std::pair<Dia, Dia> chave{static_cast<Dia>(std::floor(edital)), static_cast<Dia>(std::floor(competencia))};
    auto it = simplificadoLidas_.find(chave);
    if (it != simplificadoLidas_.end()) return it->second;
    std::optional<TIndiceSimplificado> linha;
    if (DiaGuardavel(edital) && DiaGuardavel(competencia)) {
        if (!simplificado_) {
            std::string colunas;
            // This builds the 18 column names in the order kJam, kSimplificado1, kSimplificado2,
            // joined by commas.
            for (const auto* lista : {kJam, kSimplificado1, kSimplificado2})
                for (int c = 0; c < kQuantidadeCoortes; ++c) colunas += std::string(colunas.empty() ? "" : ", ") + lista[c];
            simplificado_ = db_.Prepara("SELECT " + colunas +
                                        " FROM QMDTBT17_INDICE_SIMPLIFICADO "
                                        "WHERE DT_EDITAL_SIMPLIFICADO = ? AND DT_COMPETENCIA_SIMPLIFICADO = ?");
        }
        auto r = db_.Query(*simplificado_, {Parametro::Data(edital), Parametro::Data(competencia)});
        if (!r->IsEmpty()) {
            TIndiceSimplificado s;
            // Fields are read by position. For c = 2 (coOpcao69) the loop reads field 2 for jam, 8
            // for correcao1 and 14 for correcao2.
            for (int c = 0; c < kQuantidadeCoortes; ++c) {
                s.jam[c] = r->Field(c).AsFloat();
                s.correcao1[c] = r->Field(kQuantidadeCoortes + c).AsFloat();
                s.correcao2[c] = r->Field(2 * kQuantidadeCoortes + c).AsFloat();
            }
            linha = s;
            ++lidas_;
        }
    }
    simplificadoLidas_.emplace(chave, linha);
    return linha;
}

std::optional<TIndiceProRata> TFonteIndicesBanco::IndiceProRata(TDateTime edital, TDateTime pagamento) {
    ConfereGeracao();
    const std::pair<Dia, Dia> chave{static_cast<Dia>(std::floor(edital)), static_cast<Dia>(std::floor(pagamento))};
    auto it = proRataLidas_.find(chave);
    if (it != proRataLidas_.end()) return it->second;
    std::optional<TIndiceProRata> linha;
    if (DiaGuardavel(edital) && DiaGuardavel(pagamento)) {
        if (!proRata_)
            proRata_ = db_.Prepara("SELECT IN_ATRASO_MES, IN_ATRASO_1_MES, IN_ATRASO_2_MESES FROM QMDTBT18_INDICE_PRORATA "
                                   "WHERE DT_EDITAL_PRORATA = ? AND DT_RECOLHIMENTO_PRORATA = ?");
        auto r = db_.Query(*proRata_, {Parametro::Data(edital), Parametro::Data(pagamento)});
        if (!r->IsEmpty()) {
            linha = TIndiceProRata{r->Field(0).AsFloat(), r->Field(1).AsFloat(), r->Field(2).AsFloat()};
            ++lidas_;
        }
    }
    proRataLidas_.emplace(chave, linha);
    return linha;
}

// --- Validity window ---

bool TVigencia::Contem(TDateTime data) const {
    // The date is floored before the comparison, so any time on the window's last day still counts
    // as inside.
    if (Vazia() || data == NullDate) return false;
    const TDateTime dia = std::floor(data);
    return dia >= inicio && dia <= fim;
}

TVigencia VigenciaDoMes(TDateTime data) {
    if (data == NullDate) return {};
    // Following the header's example, any date in May 2024 gives the window 10/05/2024 to
    // 09/06/2024.
    return TVigencia{DiaMesesAdiante(data, 0, 10), DiaMesesAdiante(data, 1, 9)};
}

TVigencia CarregaVigencia(TIbxUtils& db) {
    // The earliest payment date: without an order the "first row" of the table could be any.
    auto r = db.Query("SELECT MIN(DT_RECOLHIMENTO_PRORATA) AS DATA FROM QMDTBT18_INDICE_PRORATA");
    // An empty result gives a NullDate window, which is Vazia, so Contem is false for every date.
    return VigenciaDoMes(r->IsEmpty() ? NullDate : r->FieldByName("DATA").AsDateTime());
}

// Each call queries the database. Callers that check many dates load the window once with
// CarregaVigencia instead.
bool DentroDaVigencia(TIbxUtils& db, TDateTime data) { return CarregaVigencia(db).Contem(data); }

bool DentroDaVigencia(TDateTime data) { return DentroDaVigencia(TAplicacao::Instancia().BD(), data); }

std::string TextoVigencia(bool curto, TDateTime edital) {
    const TVigencia v = VigenciaDoMes(edital);
    if (v.Vazia()) return {};
    const std::string de = FormataDataHora("dd/mm/yyyy", v.inicio);
    const std::string ate = FormataDataHora("dd/mm/yyyy", v.fim);
    // The short form is the one ConfereIndices puts into its refusal messages.
    return curto ? de + " à " + ate : "(entre " + de + " e " + ate + ")";
}

std::string TextoVigencia(bool curto) { return TextoVigencia(curto, TAplicacao::Instancia().DataEditalProRata()); }

}  // namespace quil
