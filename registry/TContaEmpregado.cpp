/*
 * Keeps one worker FGTS account row of QMDTBG10_CONTA_EMPREGADO_FGTS in public fields, and checks,
 * reads, inserts and deletes such rows. Inicializa builds the SELECT from kColunas, the Carrega…
 * methods add a WHERE and ORDER tail, and CarregaRegistro copies the current row into the fields.
 * The balance checks, CarregaContasVinculo and ExcluiContas take their key from those fields, so a
 * caller sets or loads them first. The worker, link and termination objects are built lazily from
 * the same fields and dropped by Limpa. The Valida… rules each reset the message code and set one
 * on failure.
 */
#include "registry/TContaEmpregado.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <sstream>

#include "core/TMensagens.h"
#include "registry/TRescisao.h"
#include "registry/TTrabalhador.h"
#include "registry/TVinculo.h"

namespace quil {

namespace {

// Holds both the selected columns, in order, and the only column names Ordem accepts; adding a
// name here makes it selected and sortable.
constexpr const char* kColunas[] = {
    "NU_TIPO_INSO_EMPRA",   "NU_INSCRICAO",          "NU_PIS",
    "NU_CATEGORIA",         "DT_ADMISSAO_VINCULO",   "MM_MAIOR_COMPETENCIA",
    "NU_SITUACAO_CONTA_EMPREGADO", "NU_SITUACAO_PIS", "NU_EMPREGADO_KORVA",
    "VR_SALDO_RESCISORIO",  "AA_MAIOR_COMPETENCIA",  "DT_GRAVACAO_ARQUIVO",
    "NU_SITUACAO_CONTA_EMPRESA", "NU_EMPRESA_KORVA", "DT_CREDITO_JUROS",
    "NO_EMPREGADO"};

// The five placeholders are filled by ParametrosChave(Chave()) in every use here. The trailing
// space lets callers append "AND …" directly.
constexpr const char* kChave =
    "CTAEPR.NU_TIPO_INSO_EMPRA = ? AND CTAEPR.NU_INSCRICAO = ? AND CTAEPR.NU_PIS = ? "
    "AND CTAEPR.NU_CATEGORIA = ? AND CTAEPR.DT_ADMISSAO_VINCULO = ? ";

std::string Maiusculas(std::string s) {
    // The cast to unsigned char keeps std::toupper defined for bytes above 127, which are negative
    // as plain char.
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Builds an IN list of n placeholders, e.g. n = 3 gives "?, ?, ?"; n = 0 gives an empty string,
// which callers avoid by testing for empty input first.
std::string Marcas(size_t n) {
    std::string s;
    for (size_t i = 0; i < n; ++i) s += i ? ", ?" : "?";
    return s;
}

// The first day of 1967: no competence nor interest credit lies before the fund.
TDateTime InicioFundo() { return EncodeDate(1967, 1, 1); }

}  // namespace

TContaSaldoTrabalhador::TContaSaldoTrabalhador() { Inicializa(); }

TContaSaldoTrabalhador::TContaSaldoTrabalhador(TIbxUtils& db) : TNegocio(db) { Inicializa(); }

TContaSaldoTrabalhador::~TContaSaldoTrabalhador() { Limpa(); }

// Dropping the cached objects makes the next Trabalhador, Vinculo or Rescisao call rebuild them
// from the current fields.
void TContaSaldoTrabalhador::Limpa() {
    trabalhador_.reset();
    vinculo_.reset();
    rescisao_.reset();
}

ChaveVinculo TContaSaldoTrabalhador::Chave() const {
    return ChaveVinculo{TipoInscricao, Inscricao, Pis, Categoria, DataAdmissao};
}

TTrabalhador& TContaSaldoTrabalhador::Trabalhador() {
    // Tables are applied only when the object is created, so DefineTabelas must come before the
    // first call to reach it.
    if (!trabalhador_) {
        trabalhador_ = std::make_unique<TTrabalhador>(BD());
        if (tabelas_) trabalhador_->DefineTabelas(tabelas_);
        // Without an active row or a positive PIS the worker object stays empty. The PIS is
        // zero-padded to 11 digits, e.g. 1234567 becomes "00001234567".
        if (Ativo() && Pis > 0) {
            char pis[16];
            std::snprintf(pis, sizeof pis, "%011lld", static_cast<long long>(Pis));
            trabalhador_->CarregaPorPis(pis);
        }
    }
    return *trabalhador_;
}

TVinculo& TContaSaldoTrabalhador::Vinculo() {
    if (!vinculo_) {
        vinculo_ = std::make_unique<TVinculo>(BD());
        // The key is set even when nothing is loaded, so the caller can still load or store the
        // link by it.
        vinculo_->Chave = Chave();
        if (Ativo() && Chave().Completa()) vinculo_->CarregaPorChave();
    }
    return *vinculo_;
}

TRescisao& TContaSaldoTrabalhador::Rescisao() {
    if (!rescisao_) {
        rescisao_ = std::make_unique<TRescisao>(BD());
        if (Ativo() && Chave().Completa()) rescisao_->CarregaPorChave(Chave());
    }
    return *rescisao_;
}

void TContaSaldoTrabalhador::Inicializa() {
    std::string select = "SELECT ";
    // Produces "SELECT CTAEPR.NU_TIPO_INSO_EMPRA, CTAEPR.NU_INSCRICAO, …" in kColunas order, with
    // a comma only before the second and later columns.
    for (size_t i = 0; i < std::size(kColunas); ++i) select += std::string(i ? ", " : "") + "CTAEPR." + kColunas[i];
    DefineClausulas(select, "FROM QMDTBG10_CONTA_EMPREGADO_FGTS CTAEPR ");
    TipoInscricao = Categoria = MesMaiorCompetencia = SituacaoConta = SituacaoPis = 0;
    AnoMaiorCompetencia = SituacaoContaEmpresa = 0;
    Inscricao = Pis = ContaEmpregado = ContaEmpresa = 0;
    Saldo = 0;
    DataAdmissao = DataGravacaoArquivo = DataCreditoJuros = NullDate;
    NomeEmpregado.clear();
}

void TContaSaldoTrabalhador::CarregaRegistro() {
    TNegocio::CarregaRegistro();
    // The five key values are read together by LeChaveVinculo, which LocalizaConta also uses to
    // compare rows; the other columns are read by name.
    const ChaveVinculo chave = LeChaveVinculo(Conjunto());
    TipoInscricao = chave.TipoInscricao;
    Inscricao = chave.Inscricao;
    Pis = chave.Pis;
    Categoria = chave.Categoria;
    DataAdmissao = chave.Admissao;
    MesMaiorCompetencia = Campo("MM_MAIOR_COMPETENCIA").AsInteger();
    SituacaoConta = Campo("NU_SITUACAO_CONTA_EMPREGADO").AsInteger();
    SituacaoPis = Campo("NU_SITUACAO_PIS").AsInteger();
    ContaEmpregado = Campo("NU_EMPREGADO_KORVA").AsInt64();
    Saldo = Campo("VR_SALDO_RESCISORIO").AsFloat();
    AnoMaiorCompetencia = Campo("AA_MAIOR_COMPETENCIA").AsInteger();
    DataGravacaoArquivo = Campo("DT_GRAVACAO_ARQUIVO").AsDateTime();
    SituacaoContaEmpresa = Campo("NU_SITUACAO_CONTA_EMPRESA").AsInteger();
    ContaEmpresa = Campo("NU_EMPRESA_KORVA").AsInt64();
    DataCreditoJuros = Campo("DT_CREDITO_JUROS").AsDateTime();
    NomeEmpregado = Campo("NO_EMPREGADO").AsString();
}

std::string TContaSaldoTrabalhador::Ordem(const std::string& ordem) const {
    // A blank or all-space order adds no ORDER BY clause.
    if (ordem.find_first_not_of(' ') == std::string::npos) return {};
    // Only the query's own columns: the order is part of the statement's text.
    std::stringstream itens(ordem);
    std::string item;
    while (std::getline(itens, item, ',')) {
        std::stringstream palavras(Maiusculas(item));
        std::string coluna, sentido, resto;
        palavras >> coluna >> sentido >> resto;
        // A "CTAEPR." prefix is accepted and stripped before the check. Each item must be one
        // known column plus an optional ASC or DESC, e.g. "nu_pis desc" passes, while "NU_PIS
        // DESC, X" throws at "X".
        if (coluna.rfind("CTAEPR.", 0) == 0) coluna = coluna.substr(7);
        const bool conhecida = std::find_if(std::begin(kColunas), std::end(kColunas), [&](const char* c) {
                                   return coluna == c;
                               }) != std::end(kColunas);
        if (!conhecida || !(sentido.empty() || sentido == "ASC" || sentido == "DESC") || !resto.empty())
            throw ENegocio("Ordem inválida: " + ordem);
    }
    // The caller's text is kept as given; validation only decides whether it is used.
    return "ORDER BY " + ordem;
}

bool TContaSaldoTrabalhador::Carrega(const std::string& resto, const Parametros& parametros) {
    // The statement and values are recorded before the load, so they are kept even when the load
    // fails.
    UltimoSQL = ClausulaSelect() + " " + ClausulaFrom() + " " + resto;
    UltimosParametros = parametros;
    return CarregaConsulta(resto, parametros);
}

bool TContaSaldoTrabalhador::TemSaldoPisSituacao2() {
    try {
        // EXISTS over the single-row RDB$DATABASE yields at most one row, so the answer is whether
        // any row was returned. A database error also yields false, indistinguishable from no
        // balance.
        auto r = BD().Query(std::string("SELECT 1 FROM RDB$DATABASE WHERE EXISTS (SELECT 1 FROM "
                                        "QMDTBG10_CONTA_EMPREGADO_FGTS CTAEPR WHERE ") +
                                kChave + "AND CTAEPR.NU_SITUACAO_PIS = 2 AND CTAEPR.VR_SALDO_RESCISORIO > 0)",
                            ParametrosChave(Chave()));
        return !r->IsEmpty();
    } catch (const EBancoDados& e) {
        RegistraFalhaBanco(e);
        return false;
    }
}

bool TContaSaldoTrabalhador::TemSaldo() {
    try {
        auto r = BD().Query(std::string("SELECT 1 FROM RDB$DATABASE WHERE EXISTS (SELECT 1 FROM "
                                        "QMDTBG10_CONTA_EMPREGADO_FGTS CTAEPR WHERE ") +
                                kChave + "AND CTAEPR.VR_SALDO_RESCISORIO > 0)",
                            ParametrosChave(Chave()));
        return !r->IsEmpty();
    } catch (const EBancoDados& e) {
        RegistraFalhaBanco(e);
        return false;
    }
}

double TContaSaldoTrabalhador::SomaSaldo() {
    try {
        auto r = BD().Query(std::string("SELECT SUM(CTAEPR.VR_SALDO_RESCISORIO) AS SOMA FROM "
                                        "QMDTBG10_CONTA_EMPREGADO_FGTS CTAEPR WHERE ") +
                                kChave,
                            ParametrosChave(Chave()));
        // A database error also gives 0, the same as an account set with nothing to sum.
        return r->IsEmpty() ? 0 : r->FieldByName("SOMA").AsFloat();
    } catch (const EBancoDados& e) {
        RegistraFalhaBanco(e);
        return 0;
    }
}

bool TContaSaldoTrabalhador::CarregaPorEmpresa(const std::string& ordem) {
    // The order is validated before any query, so a bad order throws ENegocio and nothing is
    // loaded.
    return Carrega("WHERE CTAEPR.NU_TIPO_INSO_EMPRA = ? AND CTAEPR.NU_INSCRICAO = ? "
                   "AND CTAEPR.NU_SITUACAO_CONTA_EMPREGADO <> 3 " +
                       Ordem(ordem),
                   {TipoInscricao, static_cast<long long>(Inscricao)});
}

bool TContaSaldoTrabalhador::CarregaPorPis(const std::string& ordem) {
    return Carrega("WHERE CTAEPR.NU_PIS = ? AND CTAEPR.NU_SITUACAO_CONTA_EMPREGADO <> 3 " + Ordem(ordem),
                   {static_cast<long long>(Pis)});
}

bool TContaSaldoTrabalhador::CarregaContasVinculo(const std::vector<int>& situacoes) {
    Parametros p = ParametrosChave(Chave());
    std::string resto = std::string("WHERE ") + kChave;
    // Situation 3 is left out only by default; it is loaded when passed in the list.
    if (situacoes.empty()) {
        resto += "AND CTAEPR.NU_SITUACAO_CONTA_EMPREGADO <> 3";
    } else {
        resto += "AND CTAEPR.NU_SITUACAO_CONTA_EMPREGADO IN (" + Marcas(situacoes.size()) + ")";
        // Situations follow the five key values, matching the order of the placeholders, e.g. {1,
        // 2} adds "IN (?, ?)" and two values after the key.
        for (int s : situacoes) p.emplace_back(s);
    }
    return Carrega(resto, p);
}

bool TContaSaldoTrabalhador::CarregaPorEstado(const std::vector<int>& estados, bool porEmpresa,
                                              const std::vector<int64_t>& contas) {
    const std::string juncao =
        "JOIN QMDTBG04_VINCULO_EMPREGATICIO VINC ON VINC.NU_TIPO_INSO_EMPRA = CTAEPR.NU_TIPO_INSO_EMPRA "
        "AND VINC.NU_INSCRICAO = CTAEPR.NU_INSCRICAO AND VINC.NU_PIS = CTAEPR.NU_PIS "
        "AND VINC.NU_CATEGORIA = CTAEPR.NU_CATEGORIA AND VINC.DT_ADMISSAO_VINCULO = CTAEPR.DT_ADMISSAO_VINCULO ";
    // With no states the condition "1 = 0" matches no row, so the load succeeds with an empty set.
    std::string resto = juncao + "WHERE " +
                        (estados.empty() ? std::string("1 = 0")
                                         : "VINC.IC_ESTADO_MOVIMENTO IN (" + Marcas(estados.size()) + ")") +
                        " AND CTAEPR.NU_SITUACAO_CONTA_EMPREGADO <> 3 ";
    Parametros base;
    // Values are appended in placeholder order: states, then the employer's key, then the account
    // numbers of each slice.
    for (int e : estados) base.emplace_back(e);
    if (porEmpresa) {
        resto += "AND CTAEPR.NU_TIPO_INSO_EMPRA = ? AND CTAEPR.NU_INSCRICAO = ? ";
        base.emplace_back(TipoInscricao);
        base.emplace_back(static_cast<long long>(Inscricao));
    }
    if (contas.empty()) return Carrega(resto, base);

    // Long lists of account numbers are asked in slices; the rows are joined into one result.
    std::vector<int64_t> lista(contas);
    std::sort(lista.begin(), lista.end());
    // Sorting and removing duplicates keeps a number from being asked twice, which would repeat
    // its rows across slices.
    lista.erase(std::unique(lista.begin(), lista.end()), lista.end());
    TConjuntoPtr total;
    // Each slice asks for at most kMaximoValoresIn numbers, e.g. 3200 distinct numbers run as
    // slices of 1500, 1500 and 200.
    for (size_t ini = 0; ini < lista.size(); ini += kMaximoValoresIn) {
        const size_t n = std::min(kMaximoValoresIn, lista.size() - ini);
        Parametros p = base;
        for (size_t k = ini; k < ini + n; ++k) p.emplace_back(static_cast<long long>(lista[k]));
        const std::string sql = ClausulaSelect() + " " + ClausulaFrom() + " " + resto +
                                "AND CTAEPR.NU_EMPREGADO_KORVA IN (" + Marcas(n) + ")";
        // Overwritten on each slice, so after the loop these hold only the last slice's statement.
        UltimoSQL = sql;
        UltimosParametros = p;
        TConjuntoPtr parte;
        try {
            parte = BD().Query(sql, p);
        } catch (const EBancoDados& e) {
            RegistraFalhaBanco(e);
            DefineCodigoMensagem("0144");
            // A failed slice discards the rows of earlier slices and leaves the previous result
            // set in place.
            return false;
        }
        // The first slice's result becomes the combined set; later slices copy their rows into it
        // column by column.
        if (!total) {
            total = std::move(parte);
            continue;
        }
        for (parte->First(); !parte->Eof(); parte->Next()) {
            std::vector<TValor> linha;
            for (int c = 0; c < parte->ColumnCount(); ++c) linha.push_back(parte->Valor(c));
            total->AdicionaLinha(std::move(linha));
        }
    }
    LimpaCodigoMensagem();
    // The combined set is reopened before it becomes the object's set, and the first row is loaded
    // only when one exists.
    total->Abre();
    DefineConjunto(std::move(total));
    if (!Conjunto().IsEmpty()) CarregaRegistro();
    return true;
}

bool TContaSaldoTrabalhador::LocalizaConta(int tipo, int categoria, int64_t conta, int64_t pis, TDateTime admissao,
                                           int64_t inscricao) {
    // The arguments are rearranged into key order to match LeChaveVinculo.
    const ChaveVinculo procurada{tipo, inscricao, pis, categoria, admissao};
    TConjunto& c = Conjunto();
    // A linear scan from the first row; without a match the cursor ends at Eof and the fields keep
    // their previous values.
    for (c.First(); !c.Eof(); c.Next()) {
        if (c.FieldByName("NU_EMPREGADO_KORVA").AsInt64() == conta && LeChaveVinculo(c) == procurada) {
            CarregaRegistro();
            return true;
        }
    }
    return false;
}

const char* TContaSaldoTrabalhador::SqlInclusao() {
    return "INSERT INTO QMDTBG10_CONTA_EMPREGADO_FGTS (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NU_PIS, "
           "DT_ADMISSAO_VINCULO, NU_CATEGORIA, NO_EMPREGADO, NU_EMPREGADO_KORVA, NU_SITUACAO_CONTA_EMPREGADO, "
           "NU_SITUACAO_PIS, AA_MAIOR_COMPETENCIA, MM_MAIOR_COMPETENCIA, VR_SALDO_RESCISORIO, DT_GRAVACAO_ARQUIVO, "
           "NU_SITUACAO_CONTA_EMPRESA, NU_EMPRESA_KORVA, DT_CREDITO_JUROS) VALUES (?, ?, ?, ?, ?, "
           "(SELECT EMPR.NO_EMPREGADO FROM QMDTBG03_EMPREGADO EMPR WHERE EMPR.NU_PIS = ?), "
           "?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
}

bool TContaSaldoTrabalhador::IncluiConta(bool recalcula, TComando* comando) {
    // Sixteen values in the INSERT's column order, where admission comes before category. The PIS
    // appears twice: the second fills the subselect that takes the name from the worker row, so
    // NomeEmpregado is not stored.
    const Parametros p{TipoInscricao,
                       static_cast<long long>(Inscricao),
                       static_cast<long long>(Pis),
                       Parametro::Data(DataAdmissao),
                       Categoria,
                       static_cast<long long>(Pis),
                       static_cast<long long>(ContaEmpregado),
                       SituacaoConta,
                       SituacaoPis,
                       AnoMaiorCompetencia,
                       MesMaiorCompetencia,
                       Parametro::Dinheiro(Saldo),
                       Parametro::Data(DataGravacaoArquivo),
                       SituacaoContaEmpresa,
                       static_cast<long long>(ContaEmpresa),
                       Parametro::Data(DataCreditoJuros)};
    try {
        if (comando) BD().ExecSQL(*comando, p);
        else BD().ExecSQL(SqlInclusao(), p);
        // With recalcula, the result is the recomputation's own result rather than the insert's.
        if (!recalcula) return true;
        TTrabalhador trabalhador(BD());
        return trabalhador.AtualizaSaldoConta(Chave());
    } catch (const EBancoDados& e) {
        RegistraFalhaBanco(e);
        return false;
    }
}

bool TContaSaldoTrabalhador::ExcluiContas(bool empresaToda, bool porConta, bool somenteAbertos) {
    std::string sql = "DELETE FROM QMDTBG10_CONTA_EMPREGADO_FGTS CTAEPR "
                      "WHERE CTAEPR.NU_TIPO_INSO_EMPRA = ? AND CTAEPR.NU_INSCRICAO = ? ";
    Parametros p{TipoInscricao, static_cast<long long>(Inscricao)};
    // Key values are appended in the order their placeholders are added to the text.
    if (!empresaToda) {
        sql += "AND CTAEPR.NU_PIS = ? AND CTAEPR.NU_CATEGORIA = ? AND CTAEPR.DT_ADMISSAO_VINCULO = ? ";
        p.emplace_back(static_cast<long long>(Pis));
        p.emplace_back(Categoria);
        p.push_back(Parametro::Data(DataAdmissao));
    }
    if (porConta) {
        sql += "AND CTAEPR.NU_EMPREGADO_KORVA = ? ";
        p.emplace_back(static_cast<long long>(ContaEmpregado));
    }
    // A null movement state counts as 0 and is kept; an account with no matching link row is not
    // deleted under this filter.
    if (somenteAbertos)
        sql += "AND EXISTS (SELECT 1 FROM QMDTBG04_VINCULO_EMPREGATICIO VINC "
               "WHERE VINC.NU_TIPO_INSO_EMPRA = CTAEPR.NU_TIPO_INSO_EMPRA AND VINC.NU_INSCRICAO = CTAEPR.NU_INSCRICAO "
               "AND VINC.NU_PIS = CTAEPR.NU_PIS AND VINC.NU_CATEGORIA = CTAEPR.NU_CATEGORIA "
               "AND VINC.DT_ADMISSAO_VINCULO = CTAEPR.DT_ADMISSAO_VINCULO "
               "AND COALESCE(VINC.IC_ESTADO_MOVIMENTO, 0) NOT IN (2, 3))";
    try {
        BD().ExecSQL(sql, p);
        return true;
    } catch (const EBancoDados& e) {
        RegistraFalhaBanco(e);
        return false;
    }
}

// --- Rules for a reported account ---

bool TContaSaldoTrabalhador::ValidaSituacaoConta() {
    // Only situations above 3 fail; any value up to 3 passes.
    LimpaCodigoMensagem();
    if (SituacaoConta > 3) DefineCodigoMensagem("0216");
    return CodigoMensagem().empty();
}

bool TContaSaldoTrabalhador::ValidaContaSituacao3() {
    LimpaCodigoMensagem();
    if (SituacaoConta == 3 && ContaEmpregado != 0) DefineCodigoMensagem("0282");
    return CodigoMensagem().empty();
}

bool TContaSaldoTrabalhador::ValidaSaldo() {
    LimpaCodigoMensagem();
    // A positive balance is allowed only with situation 0.
    if (SituacaoConta != 0 && Saldo > 0) DefineCodigoMensagem("0379");
    return CodigoMensagem().empty();
}

bool TContaSaldoTrabalhador::ValidaSituacaoPis() {
    LimpaCodigoMensagem();
    // Outside situation 3 the PIS situation must be 1 or 2; in situation 3 it must be 0.
    if (SituacaoConta != 3 && (SituacaoPis < 1 || SituacaoPis > 2)) DefineCodigoMensagem("0285");
    else if (SituacaoConta == 3 && SituacaoPis != 0) DefineCodigoMensagem("0345");
    return CodigoMensagem().empty();
}

bool TContaSaldoTrabalhador::ValidaCompetencia() {
    LimpaCodigoMensagem();
    // E.g. situation 0, month 13, year 1950 ends with 0102; with year 2020 it keeps 0034.
    if (SituacaoConta == 3 && MesMaiorCompetencia != 0) DefineCodigoMensagem("0286");
    else if (SituacaoConta != 3 && MesMaiorCompetencia > 12) DefineCodigoMensagem("0034");
    // The year's rules win over the month's.
    if (SituacaoConta == 3 && AnoMaiorCompetencia != 0) DefineCodigoMensagem("0286");
    else if (SituacaoConta != 3 && AnoMaiorCompetencia > 0 && AnoMaiorCompetencia < 1967) DefineCodigoMensagem("0102");
    return CodigoMensagem().empty();
}

bool TContaSaldoTrabalhador::ValidaCreditoJuros() {
    LimpaCodigoMensagem();
    // With employer situation 0 the interest date must be on or after the first day of 1967; any
    // other employer situation requires no date.
    if (SituacaoContaEmpresa != 0 && DataCreditoJuros != NullDate) DefineCodigoMensagem("0346");
    else if (SituacaoContaEmpresa == 0 && DataCreditoJuros < InicioFundo()) DefineCodigoMensagem("0369");
    return CodigoMensagem().empty();
}

}  // namespace quil
