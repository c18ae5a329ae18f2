/*
 * Holds one employer's rows for the consistency pass and moves through them in step with the links
 * asked for. CarregaEmpregador reads the employer, its worker-and-link rows, its termination rows
 * and each link's latest complement. Posiciona then walks both row sets forward to each requested
 * key, so links asked in key order cost one pass over each set. The earliest admission of every
 * PIS is read once, on first use, and found by binary search.
 */
#include "registry/TLoteConferencia.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <tuple>

#include "core/TIbxUtils.h"
#include "core/Validacao.h"
#include "registry/TEmpresa.h"
#include "registry/TRescisao.h"
#include "registry/TTrabalhador.h"
#include "registry/TVinculo.h"

namespace quil {

namespace {

// The order in which the link lists are loaded: employer, PIS, admission, category.
bool Antes(const ChaveVinculo& a, const ChaveVinculo& b) {
    // The comparison is lexicographic with the employer fields first, so within one employer the
    // order is PIS, admission, category, the same as the worker query's ORDER BY.
    return std::tie(a.TipoInscricao, a.Inscricao, a.Pis, a.Admissao, a.Categoria) <
           std::tie(b.TipoInscricao, b.Inscricao, b.Pis, b.Admissao, b.Categoria);
}


// Walks a batch forwards to the row of the key; true when that row is there. A key earlier
// than the one asked before starts again from the first row.
template <typename Objeto, typename ChaveDe>
bool Avanca(Objeto& lote, ChaveDe chaveDe, const ChaveVinculo& alvo, bool recomeca) {
    // Without a rewind the batch only moves forward. Asked for A and then C, the second walk
    // starts where A stood. Asked for A after C, recomeca rewinds; without that, A would be passed
    // over and reported absent.
    if (recomeca) lote.PrimeiroRegistro();
    while (!lote.Fim() && Antes(chaveDe(lote), alvo)) lote.ProximoRegistro();
    return !lote.Fim() && chaveDe(lote) == alvo;
}

int Coluna(TConjunto& c, const char* nome) {
    const auto& colunas = c.Colunas();
    for (size_t i = 0; i < colunas.size(); ++i)
        if (colunas[i] == nome) return static_cast<int>(i);
    // Looked up once per employer so that each row is read by index; a name absent from the select
    // raises logic_error.
    throw std::logic_error(std::string("coluna ausente do lote da conferência: ") + nome);
}

}  // namespace

TLoteConferencia::TLoteConferencia(TVinculo& dono) : dono_(dono), db_(dono.BD()), tabelas_(&dono.Tabelas()) {}

TLoteConferencia::~TLoteConferencia() = default;

void TLoteConferencia::CarregaEmpregador(int tipo, int64_t numero) {
    // Cleared before any read, so after a failed read the old batch is no longer answered for and
    // the next Posiciona reads again. The members themselves are replaced only at the end.
    temEmpresa_ = false;
    temTrabalhador_ = temRescisao_ = false;
    const Parametros empregador{tipo, static_cast<long long>(numero)};

    auto empresa = std::make_unique<TEmpresa>(db_);
    empresa->DefineTabelas(tabelas_);
    if (!empresa->CarregaEmpresa(tipo, numero)) throw EBancoDados("leitura do empregador falhou");

    auto trabalhadores = std::make_unique<TTrabalhador>(db_);
    trabalhadores->DefineTabelas(tabelas_);
    trabalhadores->DefineConjunto(db_.Query(
        trabalhadores->ClausulaSelect() + " " + trabalhadores->ClausulaFrom() +
            // VINCULO: the link's alias in the worker's FROM clause.
            " WHERE VINCULO.NU_TIPO_INSO_EMPRA = ? AND VINCULO.NU_INSCRICAO = ? "
            "ORDER BY VINCULO.NU_PIS, VINCULO.DT_ADMISSAO_VINCULO, VINCULO.NU_CATEGORIA",
        empregador));
    colunaValidacao_ = Coluna(trabalhadores->Conjunto(), "IC_VALIDACAO_VINCULO");
    int foraDeN = 0;
    TConjunto& linhas = trabalhadores->Conjunto();
    for (linhas.First(); !linhas.Eof(); linhas.Next()) {
        const std::string texto = linhas.Field(colunaValidacao_).AsString();
        if (Apara(texto) != "N") ++foraDeN;
    }
    // More than half: 5 of 9 rows other than "N" gives 10 > 9, which is true; no rows gives false.
    const bool maioriaForaDeN = 2 * foraDeN > linhas.RecordCount();
    // Counting left the set at its end, and Avanca needs it at the first row.
    trabalhadores->PrimeiroRegistro();

    auto rescisoes = std::make_unique<TRescisao>(db_, &dono_);
    if (!rescisoes->CarregaDeclaradosDaEmpresa(tipo, numero)) throw EBancoDados("leitura das rescisões falhou");
    rescisoes->PrimeiroRegistro();

    // The latest balance complement of each link of the employer that has one.
    std::unordered_map<ChaveVinculo, int> complementos;
    // The competence is packed as year*100+month, so July 2023 is 202307 and MAX picks the latest.
    auto c = db_.Query("SELECT NU_PIS, NU_CATEGORIA, DT_ADMISSAO_VINCULO, MAX(AA_COMPETENCIA * 100 + MM_COMPETENCIA) "
                       "FROM QMDTBG07_COMPLEMENTO_SALDO WHERE NU_TIPO_INSO_EMPRA = ? AND NU_INSCRICAO = ? "
                       "GROUP BY NU_PIS, NU_CATEGORIA, DT_ADMISSAO_VINCULO",
                       empregador);
    // A link without a complement gets no entry, which UltimaCompetenciaComplemento answers as
    // empty.
    for (c->First(); !c->Eof(); c->Next())
        if (!c->Field(3).IsNull())
            complementos[ChaveVinculo{tipo, numero, c->Field(0).AsInt64(), c->Field(1).AsInteger(),
                                      c->Field(2).AsDateTime()}] = c->Field(3).AsInteger();

    empresa_ = std::move(empresa);
    trabalhadores_ = std::move(trabalhadores);
    rescisoes_ = std::move(rescisoes);
    complementos_ = std::move(complementos);
    maioriaForaDeN_ = maioriaForaDeN;
    tipo_ = tipo;
    numero_ = numero;
    atual_ = ChaveVinculo{};
    temEmpresa_ = true;
}

void TLoteConferencia::Posiciona(const ChaveVinculo& chave) {
    // Decided before any reload; a freshly loaded batch already stands on its first row, so it is
    // never rewound.
    bool recomeca = Antes(chave, atual_);
    if (!temEmpresa_ || chave.TipoInscricao != tipo_ || chave.Inscricao != numero_) {
        CarregaEmpregador(chave.TipoInscricao, chave.Inscricao);
        recomeca = false;
    }
    atual_ = chave;
    temTrabalhador_ =
        Avanca(*trabalhadores_, [](TTrabalhador& t) -> const ChaveVinculo& { return t.Vinculo().Chave; }, chave, recomeca);
    temRescisao_ = Avanca(*rescisoes_, [](TRescisao& r) -> const ChaveVinculo& { return r.Chave; }, chave, recomeca);
}

TTrabalhador* TLoteConferencia::Trabalhador(const ChaveVinculo& chave) {
    return EmTrabalhador(chave) ? trabalhadores_.get() : nullptr;
}

TRescisao* TLoteConferencia::Rescisao(const ChaveVinculo& chave) { return EmRescisao(chave) ? rescisoes_.get() : nullptr; }

TEmpresa* TLoteConferencia::Empresa(const ChaveVinculo& chave) {
    return temEmpresa_ && chave.TipoInscricao == tipo_ && chave.Inscricao == numero_ ? empresa_.get() : nullptr;
}

bool TLoteConferencia::UltimaCompetenciaComplemento(const ChaveVinculo& chave, std::optional<int>& competencia) const {
    // False only when the key's employer is not the one held, so the caller reads its own; true
    // with an empty value means the link has no complement.
    if (!temEmpresa_ || chave.TipoInscricao != tipo_ || chave.Inscricao != numero_) return false;
    auto it = complementos_.find(chave);
    competencia = it == complementos_.end() ? std::nullopt : std::optional<int>(it->second);
    return true;
}

bool TLoteConferencia::PrimeiraAdmissaoPis(int64_t pis, TDateTime& admissao) {
    // Every worker's earliest admission, read once for the whole pass: one grouped reading
    // costs less than a look into the links of each PIS.
    if (!admissoesLidas_) {
        // The ORDER BY is what makes the lower_bound search below valid.
        auto r = db_.Query("SELECT NU_PIS, MIN(DT_ADMISSAO_VINCULO) FROM QMDTBG04_VINCULO_EMPREGATICIO "
                           "GROUP BY NU_PIS ORDER BY NU_PIS");
        primeirasAdmissoes_.reserve(r->RecordCount());
        for (r->First(); !r->Eof(); r->Next())
            primeirasAdmissoes_.emplace_back(r->Field(0).AsInt64(), r->Field(1).AsDateTime());
        admissoesLidas_ = true;
    }
    auto it = std::lower_bound(primeirasAdmissoes_.begin(), primeirasAdmissoes_.end(), pis,
                               [](const auto& par, int64_t p) { return par.first < p; });
    admissao = it != primeirasAdmissoes_.end() && it->first == pis ? it->second : NullDate;
    // This method only returns true; a PIS with no link gives NullDate.
    return true;
}

bool TLoteConferencia::ValidacaoGravada(const ChaveVinculo& chave, bool inconsistente) {
    // Not standing on the link's rows gives false, so the caller writes the flag.
    if (!EmTrabalhador(chave)) return false;
    const std::string texto = trabalhadores_->Conjunto().Field(colunaValidacao_).AsString();
    const std::string_view gravada = Apara(texto);
    if (!inconsistente) return gravada == "N";
    // An inconsistent link counts as already written only with flag "S" and a movement state other
    // than emParticipante.
    return gravada == "S" && trabalhadores_->Vinculo().EstadoMovimento != emParticipante;
}

}  // namespace quil
