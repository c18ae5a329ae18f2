/*
 * Implements an employment link (a QMDTBG04_VINCULO_EMPREGATICIO row) as a business object. It
 * loads links with the movement description joined in, and builds the insert and update statements
 * and their parameters in one shared column order. It reaches the link's employer, worker and
 * termination row through lazy accessors that prefer a batch lent during a consistency pass. The
 * consistency pass (Confere) walks the loaded links, runs a fixed list of worker, link and
 * termination checks through ValidaVinculoAtual, records inconsistencies and writes each link's
 * validation flag, all inside one transaction. Each Valida method clears the message code, stops
 * at the first failing rule with its code, and answers true when none failed.
 */
#include "registry/TVinculo.h"

#include <cctype>
#include <cstdio>
#include <iterator>

#include "core/Formatacao.h"
#include "core/TMensagens.h"
#include "core/Validacao.h"
#include "registry/TEmpresa.h"
#include "registry/TInconsistencia.h"
#include "registry/TLoteConferencia.h"
#include "registry/TRescisao.h"
#include "registry/TResponsavel.h"
#include "registry/TTabelasReferencia.h"
#include "registry/TTrabalhador.h"

namespace quil {

namespace {

// Turns the trimmed result of Apara into an owned string, so it can be stored in fields and
// compared with literals.
std::string Aparado(const std::string& s) { return std::string(Apara(s)); }

// Linear search of a short literal list; answers false for an empty list.
bool EhCategoria(int categoria, std::initializer_list<int> lista) {
    for (int c : lista)
        if (c == categoria) return true;
    return false;
}

// Categories whose admission and option dates are required.
bool ExigeDatas(int categoria) { return EhCategoria(categoria, {1, 3, 4, 5, 6, 7}); }

// Year and month as yyyymm.
int AnoMes(TDateTime d) {
    // Example: a date in May 2003 gives 2003 * 100 + 5 = 200305, the same encoding as
    // AA_COMPETENCIA * 100 + MM_COMPETENCIA in ValidaDataMovimentacao.
    int a, m, dia;
    DecodeDate(d, a, m, dia);
    return a * 100 + m;
}

// A date counts as given whenever it differs from NullDate, whatever ProblemaData says about it.
bool Informada(TDateTime d) { return d != NullDate; }

// Domestic workers' occupation code. Kept apart from the message-code literals.
std::string CboDomestico() {
    // The code is formatted as six zero-padded characters, so it compares equal to a trimmed
    // CO_CBO text of the same form.
    char b[8];
    std::snprintf(b, sizeof b, "%06d", 5121);
    return b;
}

// The columns of a link's row besides the key, in the order of TVinculo::AcrescentaLinha.
constexpr const char* kColunasLinha[] = {
    "CO_MOVIMENTACAO", "CO_CBO", "CO_SAQUE", "DT_OPCAO", "NU_TIPO_INSO_TMDR", "NU_INSCRICAO_TMDR",
    "IC_AVISO_PREVIO", "DT_INICIO_AVISO_PRVO", "IC_REPOSICAO_VAGAS", "QT_HORAS_TRBS_SMNA", "IC_ESTADO_MOVIMENTO",
    "DT_MOVIMENTACAO_VINCULO", "NU_BANCO_CONTA", "NU_AGENCIA_CONTA", "NU_CONTA_BANCARIA"};

// Cutoff dates, built once, against which ValidaAdmissao, ValidaOpcao and ValidaDataMovimentacao
// compare with strict less-than or greater-than, so a date equal to a cutoff passes.
const TDateTime k01011967 = EncodeDate(1967, 1, 1);
const TDateTime k02061981 = EncodeDate(1981, 6, 2);
const TDateTime k05101988 = EncodeDate(1988, 10, 5);
const TDateTime k22011998 = EncodeDate(1998, 1, 22);
const TDateTime k16021998 = EncodeDate(1998, 2, 16);
const TDateTime k01032000 = EncodeDate(2000, 3, 1);
const TDateTime k20122000 = EncodeDate(2000, 12, 20);

}  // namespace

// Every constructor ends in Inicializa, so the query clauses are set and every field is reset
// before first use.
TVinculo::TVinculo() { Inicializa(); }

TVinculo::TVinculo(TIbxUtils& db) : TNegocio(db) { Inicializa(); }

// With an owner, Trabalhador() returns that owner and never loads a worker of its own.
TVinculo::TVinculo(TIbxUtils& db, TTrabalhador* dono) : TNegocio(db), dono_(dono) { Inicializa(); }

// Releases the lazily built employer, worker and termination objects; the owner passed to the
// constructor is not owned here.
TVinculo::~TVinculo() { Limpa(); }

void TVinculo::Inicializa() {
    // LEFT JOIN: a link with a missing or unknown movement code is still loaded, so that the
    // consistency pass reports it instead of passing over it.
    DefineClausulas(
        "SELECT VINC.NU_TIPO_INSO_EMPRA, VINC.NU_INSCRICAO, VINC.NU_PIS, VINC.NU_CATEGORIA, "
        "VINC.DT_ADMISSAO_VINCULO, VINC.CO_MOVIMENTACAO, VINC.CO_CBO, VINC.CO_SAQUE, VINC.DT_OPCAO, "
        "VINC.NU_TIPO_INSO_TMDR, VINC.NU_INSCRICAO_TMDR, VINC.IC_AVISO_PREVIO, VINC.DT_INICIO_AVISO_PRVO, "
        "VINC.IC_REPOSICAO_VAGAS, VINC.QT_HORAS_TRBS_SMNA, VINC.IC_ESTADO_MOVIMENTO, VINC.DT_MOVIMENTACAO_VINCULO, "
        "VINC.NU_BANCO_CONTA, VINC.NU_AGENCIA_CONTA, VINC.NU_CONTA_BANCARIA, VINC.IC_VALIDACAO_VINCULO, "
        "TIPMOV.DE_MOVIMENTACAO",
        "FROM QMDTBG04_VINCULO_EMPREGATICIO VINC LEFT JOIN QMDTBT07_TIPO_MOVIMENTACAO TIPMOV "
        "ON VINC.CO_MOVIMENTACAO = TIPMOV.CO_MOVIMENTACAO");
    // Resets the key and every field to empty, zero or NullDate, with the state out of the
    // movement, so nothing from an earlier row survives.
    Chave = ChaveVinculo{};
    EstadoMovimento = emForaDoMovimento;
    TipoTomador = 0;
    InscricaoTomador = 0;
    HorasSemanais = 0;
    AvisoPrevio = 0;
    ReposicaoVagas.clear();
    Cbo.clear();
    Movimentacao.clear();
    Saque.clear();
    Opcao = DataMovimentacao = InicioAviso = NullDate;
    DescricaoMovimentacao.clear();
    Inconsistente = false;
    Banco.clear();
    Agencia.clear();
    Conta.clear();
}

// --- The row as written ---

std::string TVinculo::SqlInclusao() {
    // The literal holds five placeholders for the key columns, and each of the 15 entries of
    // kColunasLinha adds one more, 20 in all. ParametrosInclusao supplies values in that same
    // order: key first, then AcrescentaLinha.
    std::string colunas = ColunasChaveVinculo(""), valores = "?, ?, ?, ?, ?";
    for (const char* coluna : kColunasLinha) {
        colunas += std::string(", ") + coluna;
        valores += ", ?";
    }
    // The validation flag is written as the literal 'N', so a new link starts as not inconsistent.
    return "INSERT INTO QMDTBG04_VINCULO_EMPREGATICIO (" + colunas + ", IC_VALIDACAO_VINCULO) VALUES (" + valores +
           ", 'N')";
}

// The SET list comes first and the key filter last, matching ParametrosAlteracao's order; an
// update also puts the flag back to 'N'.
std::string TVinculo::SqlAlteracao() {
    std::string sql = "UPDATE QMDTBG04_VINCULO_EMPREGATICIO SET ";
    for (const char* coluna : kColunasLinha) sql += std::string(coluna) + " = ?, ";
    return sql + "IC_VALIDACAO_VINCULO = 'N' WHERE " + FiltroChaveVinculo("");
}

std::string TVinculo::ReposicaoGravada() const {
    // Validation accepts "s" and "n"; the stored value is always trimmed and upper-cased.
    std::string r = Aparado(ReposicaoVagas);
    for (char& c : r) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return r;
}

// The values must follow kColunasLinha position by position, because both statements are built
// from that array; adding a column means changing both in step.
void TVinculo::AcrescentaLinha(Parametros& p) const {
    p.insert(p.end(), {Parametro(Movimentacao), Parametro(Cbo), Parametro(Saque), Parametro::Data(Opcao),
                       Parametro::InteiroOuNulo(TipoTomador), Parametro::InteiroOuNulo(InscricaoTomador),
                       Parametro(AvisoPrevio), Parametro::Data(InicioAviso),
                       Parametro::TextoOuNulo(ReposicaoGravada()), Parametro(HorasSemanais),
                       Parametro(EstadoMovimento), Parametro::Data(DataMovimentacao), Parametro::TextoOuNulo(Banco),
                       Parametro::TextoOuNulo(Agencia), Parametro::TextoOuNulo(Conta)});
}

// Reserves the five key values plus one per column, 20 in all.
Parametros TVinculo::ParametrosInclusao() const {
    Parametros p = ParametrosChave(Chave);
    p.reserve(5 + std::size(kColunasLinha));
    AcrescentaLinha(p);
    return p;
}

// The line values are followed by the key values, because the key fills the WHERE placeholders
// that come after SET.
Parametros TVinculo::ParametrosAlteracao() const {
    Parametros p;
    p.reserve(std::size(kColunasLinha) + 5);
    AcrescentaLinha(p);
    const Parametros chave = ParametrosChave(Chave);
    p.insert(p.end(), chave.begin(), chave.end());
    return p;
}

// The next accessor call rebuilds these objects from the current key.
void TVinculo::Limpa() {
    empresa_.reset();
    trabalhador_.reset();
    rescisao_.reset();
}

void TVinculo::CarregaRegistro() {
    // Runs the base step first, then reads the current row of the data set; every text column is
    // trimmed.
    TNegocio::CarregaRegistro();
    Chave = LeChaveVinculo(Conjunto());
    Movimentacao = Aparado(Campo("CO_MOVIMENTACAO").AsString());
    Cbo = Aparado(Campo("CO_CBO").AsString());
    Saque = Aparado(Campo("CO_SAQUE").AsString());
    Opcao = Campo("DT_OPCAO").AsDateTime();
    TipoTomador = Campo("NU_TIPO_INSO_TMDR").AsInteger();
    InscricaoTomador = Campo("NU_INSCRICAO_TMDR").AsInt64();
    AvisoPrevio = Campo("IC_AVISO_PREVIO").AsInteger();
    InicioAviso = Campo("DT_INICIO_AVISO_PRVO").AsDateTime();
    ReposicaoVagas = Aparado(Campo("IC_REPOSICAO_VAGAS").AsString());
    HorasSemanais = Campo("QT_HORAS_TRBS_SMNA").AsInteger();
    EstadoMovimento = Campo("IC_ESTADO_MOVIMENTO").AsInteger();
    DataMovimentacao = Campo("DT_MOVIMENTACAO_VINCULO").AsDateTime();
    Banco = Aparado(Campo("NU_BANCO_CONTA").AsString());
    Agencia = Aparado(Campo("NU_AGENCIA_CONTA").AsString());
    Conta = Aparado(Campo("NU_CONTA_BANCARIA").AsString());
    // Only an exact "S" marks the link inconsistent; any other stored value counts as consistent.
    Inconsistente = Aparado(Campo("IC_VALIDACAO_VINCULO").AsString()) == "S";
    DescricaoMovimentacao = Aparado(Campo("DE_MOVIMENTACAO").AsString());
}

const TTabelasReferencia& TVinculo::Tabelas() const {
    // Without tables set by DefineTabelas, the shared instance is used.
    return tabelas_ ? *tabelas_ : TTabelasReferencia::Instancia();
}

// A batch lent by the consistency pass is asked first; otherwise one employer object is built once
// and kept. It is loaded by the key as it stood at that moment, and only when the object is
// active.
TEmpresa& TVinculo::Empresa() {
    if (lote_)
        if (TEmpresa* e = lote_->Empresa(Chave)) return *e;
    if (!empresa_) {
        empresa_ = std::make_unique<TEmpresa>(BD());
        if (tabelas_) empresa_->DefineTabelas(tabelas_);
        if (Ativo()) empresa_->CarregaEmpresa(Chave.TipoInscricao, Chave.Inscricao);
    }
    return *empresa_;
}

TTrabalhador& TVinculo::Trabalhador() {
    // The owning worker comes before the batch, and the batch before a worker loaded by key. The
    // key must be complete for a load to run.
    if (dono_) return *dono_;
    if (lote_)
        if (TTrabalhador* t = lote_->Trabalhador(Chave)) return *t;
    if (!trabalhador_) {
        trabalhador_ = std::make_unique<TTrabalhador>(BD());
        trabalhador_->DefineTabelas(tabelas_);
        if (Ativo() && Chave.Completa()) trabalhador_->CarregaPorChave(Chave);
    }
    return *trabalhador_;
}

// The termination object takes this link as its owner and a copy of the key at creation; it is
// loaded only when active and the key is complete.
TRescisao& TVinculo::Rescisao() {
    if (lote_)
        if (TRescisao* r = lote_->Rescisao(Chave)) return *r;
    if (!rescisao_) {
        rescisao_ = std::make_unique<TRescisao>(BD(), this);
        rescisao_->Chave = Chave;
        if (Ativo() && Chave.Completa()) rescisao_->CarregaPorChave(Chave);
    }
    return *rescisao_;
}

bool TVinculo::Carrega(const std::string& resto, const Parametros& parametros) {
    // True only when the query ran and returned at least one row, so "no row" and "error" both
    // give false. Only CodigoMensagem tells them apart.
    return CarregaConsulta(resto, parametros) && QuantidadeRegistros() > 0;
}

bool TVinculo::CarregaPorChave() {
    return Carrega("WHERE " + FiltroChaveVinculo("VINC") +
                       " ORDER BY VINC.NU_TIPO_INSO_EMPRA, VINC.NU_INSCRICAO, VINC.NU_PIS, VINC.DT_ADMISSAO_VINCULO, "
                       "VINC.NU_CATEGORIA",
                   ParametrosChave(Chave));
}

// The parameter order differs from ChaveVinculo's field order. The answer is true whenever no
// error code was set, even when no row matched.
bool TVinculo::Localiza(int tipo, int categoria, TDateTime admissao, int64_t pis, int64_t numero) {
    Chave = ChaveVinculo{tipo, numero, pis, categoria, admissao};
    CarregaPorChave();
    return CodigoMensagem().empty();
}

bool TVinculo::CarregaParticipantes(bool todos, int tipo, int64_t numero, int64_t pis, int categoria,
                                    TDateTime admissao) {
    // Only links whose stored state is 1 are read. Each filter below is added only for a positive
    // value, so zero or a negative value means "any".
    std::string filtro = "WHERE VINC.IC_ESTADO_MOVIMENTO = 1";
    Parametros p;
    if (!todos) {
        auto acrescenta = [&](bool usa, const char* coluna, Parametro valor) {
            if (!usa) return;
            filtro += std::string(" AND VINC.") + coluna + " = ?";
            p.push_back(std::move(valor));
        };
        acrescenta(tipo > 0, "NU_TIPO_INSO_EMPRA", tipo);
        acrescenta(numero > 0, "NU_INSCRICAO", static_cast<long long>(numero));
        acrescenta(pis > 0, "NU_PIS", static_cast<long long>(pis));
        acrescenta(categoria > 0, "NU_CATEGORIA", categoria);
        acrescenta(admissao > 0, "DT_ADMISSAO_VINCULO", Parametro::Data(admissao));
    }
    return Carrega(filtro + " ORDER BY VINC.NU_TIPO_INSO_EMPRA, VINC.NU_INSCRICAO, VINC.NU_PIS, "
                            "VINC.DT_ADMISSAO_VINCULO, VINC.NU_CATEGORIA",
                   p);
}

// No filter, and the same order as the other loads: employer, PIS, admission, category.
bool TVinculo::CarregaTodos() {
    return Carrega("ORDER BY VINC.NU_TIPO_INSO_EMPRA, VINC.NU_INSCRICAO, VINC.NU_PIS, VINC.DT_ADMISSAO_VINCULO, "
                   "VINC.NU_CATEGORIA",
                   {});
}

// Answers an empty text both when the link does not exist and when the query failed; only the
// "0144" code separates the two.
std::string TVinculo::CodigoMovimentacao(const ChaveVinculo& chave) {
    LimpaCodigoMensagem();
    try {
        auto r = BD().Query("SELECT CO_MOVIMENTACAO FROM QMDTBG04_VINCULO_EMPREGATICIO WHERE " + FiltroChaveVinculo(""),
                            ParametrosChave(chave));
        return r->IsEmpty() ? std::string() : Aparado(r->Field(0).AsString());
    } catch (const EBancoDados& e) {
        RegistraFalhaBanco(e);
        DefineCodigoMensagem("0144");
        return {};
    }
}

// Answers 0 both when there is no termination row and on a database error; the message code tells
// which.
double TVinculo::ValorDissidio(const ChaveVinculo& chave) {
    LimpaCodigoMensagem();
    try {
        auto r = BD().Query("SELECT VR_DISSIDIO FROM QMDTBG06_INFORMACAO_RESCISAO WHERE " + FiltroChaveVinculo(""),
                            ParametrosChave(chave));
        return r->IsEmpty() ? 0.0 : r->Field(0).AsFloat();
    } catch (const EBancoDados& e) {
        RegistraFalhaBanco(e);
        DefineCodigoMensagem("0144");
        return 0;
    }
}

std::string TVinculo::DescricaoAvisoPrevio() const {
    // Any value outside the three known kinds gives an empty text.
    switch (AvisoPrevio) {
    case apTrabalhado: return "1 - Trabalhado";
    case apIndenizado: return "2 - Indenizado";
    case apAusenciaDispensa: return "3 - Ausência/Dispensa";
    default: return {};
    }
}

// For all links, the flag and the state change are written in their own transaction. The second
// update moves participants that now carry 'S' to state 0, and it changes nothing when every flag
// was set to 'N'.
bool TVinculo::GravaValidacao(bool todos, bool inconsistente) {
    LimpaCodigoMensagem();
    try {
        if (todos) {
            TTransacao tr(BD());
            BD().ExecSQL(inconsistente ? "UPDATE QMDTBG04_VINCULO_EMPREGATICIO SET IC_VALIDACAO_VINCULO = 'S'"
                                       : "UPDATE QMDTBG04_VINCULO_EMPREGATICIO SET IC_VALIDACAO_VINCULO = 'N'");
            BD().ExecSQL("UPDATE QMDTBG04_VINCULO_EMPREGATICIO SET IC_ESTADO_MOVIMENTO = 0 "
                         "WHERE IC_VALIDACAO_VINCULO = 'S' AND IC_ESTADO_MOVIMENTO = 1");
            tr.Commit();
        } else if (inconsistente) {
            // The stored state decides, not a copy that may have aged in memory.
            BD().ExecSQL("UPDATE QMDTBG04_VINCULO_EMPREGATICIO SET IC_VALIDACAO_VINCULO = 'S', "
                         "IC_ESTADO_MOVIMENTO = CASE WHEN IC_ESTADO_MOVIMENTO = 1 THEN 0 ELSE IC_ESTADO_MOVIMENTO END "
                         "WHERE " + FiltroChaveVinculo(""),
                         ParametrosChave(Chave));
        } else {
            // Clearing the flag leaves the movement state as stored.
            BD().ExecSQL("UPDATE QMDTBG04_VINCULO_EMPREGATICIO SET IC_VALIDACAO_VINCULO = 'N' WHERE " +
                             FiltroChaveVinculo(""),
                         ParametrosChave(Chave));
        }
    } catch (const EBancoDados& e) {
        RegistraFalhaBanco(e);
        DefineCodigoMensagem("0144");
        return false;
    }
    // The copy in memory is updated only after the database write succeeded, so a failed write
    // leaves both unchanged.
    AnotaValidacao(inconsistente);
    return true;
}

void TVinculo::AnotaValidacao(bool inconsistente) {
    Inconsistente = inconsistente;
    // Only the participant state falls back to out of the movement; every other state is kept, as
    // in the single-link update above.
    if (inconsistente && EstadoMovimento == emParticipante) EstadoMovimento = emForaDoMovimento;
}

// --- Consistency pass ---

std::string TVinculo::ValidaVinculoAtual() {
    // The checks run in the fixed order of the table below, and the first failing one decides the
    // code. The worker is reached through Trabalhador(), so during a pass it is the batch's
    // object, and the padding below changes that object.
    TTrabalhador& t = Trabalhador();
    // The pass compares CTPS numbers in their full width; a blank one (category 5 has none)
    // stays blank, so that the category's own rule judges it.
    auto completa = [](std::string& texto, size_t largura) {
        const std::string s = Aparado(texto);
        if (s.empty()) return;
        // Example: CTPS "123" at width 7 becomes "0000123"; a text already at or beyond the width
        // is kept trimmed but not cut.
        texto = s.size() < largura ? std::string(largura - s.size(), '0') + s : s;
    };
    completa(t.Ctps, 7);
    completa(t.SerieCtps, 5);

    struct Regra {
        TNegocio* objeto;
        std::function<bool()> valida;
    };
    // Building this array calls Rescisao(), so the termination row is fetched or taken from the
    // batch before any rule runs.
    const Regra regras[] = {
        {&t, [&] { return t.ValidaPis(); }},
        {&t, [&] { return t.ValidaCpf(); }},
        {this, [&] { return ValidaCategoria(false); }},
        {&t, [&] { return t.ValidaNome(); }},
        {&t, [&] { return t.ValidaSexo(); }},
        {&t, [&] { return t.ValidaGrauInstrucao(); }},
        {this, [&] { return ValidaCbo(); }},
        {&t, [&] { return t.ValidaCtps(true); }},
        {&t, [&] { return t.ValidaSerieCtps(true); }},
        {&t, [&] { return t.ValidaNascimento(); }},
        {this, [&] { return ValidaAdmissao(true, nullptr); }},
        {this, [&] { return ValidaOpcao(); }},
        {this, [&] { return ValidaDataMovimentacao(); }},
        {this, [&] { return ValidaMovimentacao(); }},
        {this, [&] { return ValidaAvisoPrevio(); }},
        {this, [&] { return ValidaInicioAviso(); }},
        {this, [&] { return ValidaHorasSemanais(); }},
        {this, [&] { return ValidaReposicaoVagas(); }},
        {this, [&] { return ValidaSaque(); }},
        {this, [&] { return ValidaTipoTomador(); }},
        {this, [&] { return ValidaInscricaoTomador(); }},
        {this, [&] { return ValidaBanco(); }},
        {this, [&] { return ValidaAgencia(); }},
        {this, [&] { return ValidaConta(); }},
        {&Rescisao(), [&] { return Rescisao().ValidaDadosRescisao(); }},
    };
    // Each rule answers only true or false, so the code is read from the object that ran it:
    // worker, link or termination row.
    for (const Regra& r : regras)
        if (!r.valida()) return r.objeto->CodigoMensagem();
    return {};
}

void TVinculo::RegistraInconsistencia(const std::string& codigo, TResponsavel& responsavel) {
    char pis[16];
    // The PIS is padded to 11 digits, for example 123 becomes "00000000123".
    std::snprintf(pis, sizeof pis, "%011lld", static_cast<long long>(Chave.Pis));
    TEmpresa& empresa = Empresa();
    // When the employer is not found, its number from the key, padded to 14 digits, is reported
    // with an empty name.
    const bool temEmpresa = empresa.TipoInscricao > 0;
    char numero[24];
    std::snprintf(numero, sizeof numero, "%014lld", static_cast<long long>(Chave.Inscricao));
    TInconsistencia inconsistencia(BD());
    TOrigemInconsistencia o;
    o.tipoResponsavel = std::to_string(responsavel.TipoInscricao);
    o.inscricaoResponsavel = responsavel.Inscricao;
    o.nomeResponsavel = responsavel.RazaoSocial;
    o.tipoEmpresa = std::to_string(Chave.TipoInscricao);
    o.inscricaoEmpresa = temEmpresa ? empresa.Inscricao : std::string(numero);
    o.nomeEmpresa = temEmpresa ? empresa.RazaoSocial : std::string();
    o.pis = pis;
    o.categoria = std::to_string(Chave.Categoria);
    o.admissao = FormataDataHora("ddmmyyyy", Chave.Admissao);
    o.nomeEmpregado = Trabalhador().Nome;
    inconsistencia.RegistraFechamento(codigo, o);
}

bool TVinculo::ValidaVinculos(bool registra, TResponsavel* responsavel, ResultadoValidacao& resultado,
                              const ObservadorValidacao& aoValidar) {
    return Confere(false, registra, responsavel, resultado, aoValidar);
}

bool TVinculo::ValidaTodos(bool registra, TResponsavel* responsavel, ResultadoValidacao& resultado,
                           const ObservadorValidacao& aoValidar) {
    return Confere(true, registra, responsavel, resultado, aoValidar);
}

bool TVinculo::Confere(bool todos, bool registra, TResponsavel* responsavel, ResultadoValidacao& resultado,
                       const ObservadorValidacao& aoValidar) {
    // The result is reset first, so it holds only what this pass produced.
    resultado = ResultadoValidacao{};
    std::unique_ptr<TResponsavel> proprio;
    // Recording needs a responsible party; when none is given, one is loaded and owned for the
    // length of the pass.
    if (registra && !responsavel) {
        proprio = std::make_unique<TResponsavel>(BD());
        proprio->CarregaResponsavel();
        responsavel = proprio.get();
    }
    // The workers, termination rows and employer of the links are read an employer at a
    // time and lent to each link in turn, instead of several queries per link.
    TLoteConferencia lote(*this);
    // Puts lote_ back to null on every way out, including the early return and exceptions, so
    // later accessor calls never reach the batch after it is gone.
    struct Emprestimo {
        TLoteConferencia*& lote;
        ~Emprestimo() { lote = nullptr; }
    } emprestimo{lote_};
    try {
        TTransacao tr(BD());
        lote_ = &lote;
        if (!todos) {
            ConfereCarregados(lote, false, registra, responsavel, resultado, aoValidar);
        } else {
            // Every link, loaded an employer at a time in the order of CarregaTodos: the same
            // pass without holding every row at once.
            auto empregadores = BD().Query("SELECT DISTINCT NU_TIPO_INSO_EMPRA, NU_INSCRICAO "
                                           "FROM QMDTBG04_VINCULO_EMPREGATICIO ORDER BY 1, 2");
            for (empregadores->First(); !empregadores->Eof(); empregadores->Next()) {
                const int tipo = empregadores->Field(0).AsInteger();
                // A load with no rows and no code does not abort; the pass then goes on with
                // whatever rows the data set holds.
                const int64_t numero = empregadores->Field(1).AsInt64();
                // A failed load has been logged with its "0144"; the guard rolls back.
                if (!Carrega("WHERE VINC.NU_TIPO_INSO_EMPRA = ? AND VINC.NU_INSCRICAO = ? "
                             "ORDER BY VINC.NU_PIS, VINC.DT_ADMISSAO_VINCULO, VINC.NU_CATEGORIA",
                             {tipo, static_cast<long long>(numero)}) &&
                    !CodigoMensagem().empty())
                    return false;
                // With every link of the employer in the pass, flags mostly to be rewritten are
                // cleared in one statement; the inconsistent links then get their "S".
                lote.CarregaEmpregador(tipo, numero);
                // Only in the full pass can a bulk clear be used. Afterwards, consistent links
                // count as already written and only inconsistent ones need their own update.
                const bool emMassa = lote.MaioriaForaDeN();
                if (emMassa)
                    BD().ExecSQL("UPDATE QMDTBG04_VINCULO_EMPREGATICIO SET IC_VALIDACAO_VINCULO = 'N' "
                                 "WHERE NU_TIPO_INSO_EMPRA = ? AND NU_INSCRICAO = ? "
                                 "AND IC_VALIDACAO_VINCULO IS DISTINCT FROM 'N'",
                                 {tipo, static_cast<long long>(numero)});
                ConfereCarregados(lote, emMassa, registra, responsavel, resultado, aoValidar);
            }
        }
        // Flags and recorded inconsistencies are committed together, only after every link passed;
        // any throw below reaches the catch without a commit.
        tr.Commit();
    } catch (const EBancoDados& e) {
        RegistraFalhaBanco(e);
        DefineCodigoMensagem("0144");
        return false;
    }
    // On success the code is cleared, so the last link's code lives only in resultado.
    LimpaCodigoMensagem();
    return true;
}

void TVinculo::ConfereCarregados(TLoteConferencia& lote, bool limposEmMassa, bool registra, TResponsavel* responsavel,
                                 ResultadoValidacao& resultado, const ObservadorValidacao& aoValidar) {
    for (PrimeiroRegistro(); !Fim(); ProximoRegistro()) {
        // Points the batch at this link's key, so the accessors used by the checks find its
        // worker, employer and termination row.
        lote.Posiciona(Chave);
        const std::string codigo = ValidaVinculoAtual();
        // A check that could not read the database judged nothing.
        if (codigo == "0144") throw EBancoDados("consistência interrompida por erro de leitura");
        if (registra && !codigo.empty()) {
            RegistraInconsistencia(codigo, *responsavel);
            resultado.Registrado = true;
        }
        // A flag already stored as the pass would write it is left alone.
        const bool gravado = limposEmMassa ? codigo.empty() : lote.ValidacaoGravada(Chave, !codigo.empty());
        if (gravado) AnotaValidacao(!codigo.empty());
        else if (!GravaValidacao(false, !codigo.empty())) throw EBancoDados("gravação da validação falhou");
        // Overwritten for each link, so after the pass it holds the code of the last link checked,
        // empty when that one passed.
        resultado.CodigoMensagem = codigo;
        if (aoValidar) aoValidar(*this, codigo);
    }
}

// --- Validations ---

bool TVinculo::ValidaCategoria(bool basica) {
    // The key's category drives every rule; -1 and 0 get their own codes before the table lookup.
    LimpaCodigoMensagem();
    const int c = Chave.Categoria;
    if (c == -1) return Falha("0014");
    if (c == 0) return Falha("0015");
    if (!Tabelas().categorias.count(c)) return Falha("0336");
    // With basica, only presence and the table are checked; the rules below also read the movement
    // code, the termination row and the employer.
    if (basica) return true;
    if (Chave.TipoInscricao == kTipoInscricaoCNPJ && c == 6) return Falha("0412");
    if (c != 6 && Movimentacao == "I4") return Falha("0406");
    if (c == 5 && Rescisao().OrigemSaldo != kOrigemSaldoNenhuma) return Falha("0481");
    // The employer's FPAS decides: with 868, only category 6 passes, and without it, category 6
    // fails with "0424".
    const bool domestico = ParaInteiro(Empresa().FPAS) == 868;
    if (domestico && c != 6) return Falha("0431");
    if (!domestico && c == 6) return Falha("0424");
    if (Movimentacao == "I1" && c == 6) return Falha("0433");
    return true;
}

bool TVinculo::ValidaTipoTomador() {
    LimpaCodigoMensagem();
    // Only types 0 to 2 pass, and type 0 must carry no inscription; for example, type 0 with
    // inscription 5 fails with "0148".
    if (TipoTomador < 0 || TipoTomador > 2 || (TipoTomador == 0 && InscricaoTomador != 0)) return Falha("0148");
    return true;
}

bool TVinculo::ValidaInscricaoTomador() {
    LimpaCodigoMensagem();
    // Only CNPJ and CEI types check the number's digits; type 0 with inscription 0 passes here.
    if (TipoTomador == kTipoInscricaoCNPJ && !ValidaCNPJ(InscricaoTomador)) return Falha("0069");
    if (TipoTomador == kTipoInscricaoCEI && !ValidaCEI(InscricaoTomador)) return Falha("0054");
    return true;
}

bool TVinculo::ValidaCbo() {
    LimpaCodigoMensagem();
    const std::string cbo = Aparado(Cbo);
    const std::string domestico = CboDomestico();
    // The category 6 test comes first, so an empty CBO on category 6 reports "0016", not "0017".
    if (Chave.Categoria == 6 && cbo != domestico) return Falha("0016");
    if (Chave.Categoria != 6 && cbo == domestico) return Falha("0390");
    if (cbo.empty()) return Falha("0017");
    if (!Tabelas().CboValido(cbo)) return Falha("0337");
    return true;
}

bool TVinculo::ValidaMovimentacao() {
    LimpaCodigoMensagem();
    const std::string mov = Aparado(Movimentacao);
    if (mov.empty()) return Falha("0027");
    // An "I3" movement with a positive termination balance fails before the table lookup.
    if (mov == "I3" && Rescisao().SaldoRescisorio > 0) return Falha("0483");
    if (!Tabelas().movimentacoes.count(mov)) return Falha("0338");
    return true;
}

bool TVinculo::ValidaAdmissao(bool comTrabalhador, const std::vector<AdmissaoFolha>* folha) {
    LimpaCodigoMensagem();
    const TDateTime adm = Chave.Admissao;
    const int c = Chave.Categoria;
    // ProblemaData's 2 is reported before the missing-date rule, and its 1 only after it, so a
    // missing date on a required category gives "0039".
    const int problema = ProblemaData(adm);
    if (problema == 2) return Falha("0043");
    if (!Informada(adm) && ExigeDatas(c)) return Falha("0039");
    if (problema == 1) return Falha("0046");
    if (!Informada(adm)) return true;
    if (c == 4 && adm < k22011998) return Falha("0041");
    if (c == 7 && adm < k20122000) return Falha("0040");
    if (!comTrabalhador) return true;
    TTrabalhador& t = Trabalhador();
    const TDateTime nascimento = t.Nascimento;
    // The birth-date comparisons are skipped when the birth date is missing or itself has a
    // problem; ValidaNascimento reports those cases.
    if (!Informada(nascimento) || ProblemaData(nascimento) != 0) return true;
    if (nascimento >= adm) return Falha("0044");
    // The worker's PIS is used when it parses to a non-zero number; otherwise the PIS in the key
    // is used.
    const int64_t pis = t.PisNumero() ? t.PisNumero() : Chave.Pis;
    if (folha) {
        for (const AdmissaoFolha& a : *folha)
            if (a.Pis == pis && Informada(a.Admissao) && a.Admissao < nascimento) return Falha("0443");
    }
    try {
        TDateTime primeira = NullDate;
        // When the batch knows the earliest admission of the PIS, that answer decides and the
        // query below does not run; NullDate there means no admission at all.
        if (lote_ && lote_->PrimeiraAdmissaoPis(pis, primeira))
            return primeira != NullDate && primeira < nascimento ? Falha("0443") : true;
        // Any link of the same PIS admitted before the birth date fails, not only this one.
        auto r = BD().Query("SELECT FIRST 1 1 FROM QMDTBG04_VINCULO_EMPREGATICIO "
                            "WHERE NU_PIS = ? AND DT_ADMISSAO_VINCULO < ?",
                            {static_cast<long long>(pis), Parametro::Data(nascimento)});
        if (!r->IsEmpty()) return Falha("0443");
    } catch (const EBancoDados& e) {
        RegistraFalhaBanco(e);
        return Falha("0144");
    }
    return true;
}

bool TVinculo::ValidaInicioAviso() {
    LimpaCodigoMensagem();
    const int problema = ProblemaData(InicioAviso);
    // A given start date under an indemnified notice fails with "0145" before the check for
    // problem 2.
    if (problema == 1) return Falha("0331");
    if (Informada(InicioAviso) && AvisoPrevio == apIndenizado) return Falha("0145");
    if (problema == 2) return Falha("0384");
    if (Informada(InicioAviso)) {
        // The start must lie between admission and movement date, with either bound allowed; each
        // bound is checked only when it is given.
        if (Informada(Chave.Admissao) && InicioAviso < Chave.Admissao) return Falha("0399");
        if (Informada(DataMovimentacao) && InicioAviso > DataMovimentacao) return Falha("0399");
    }
    return true;
}

bool TVinculo::ValidaDataMovimentacao() {
    LimpaCodigoMensagem();
    const TDateTime mov = DataMovimentacao;
    const int problema = ProblemaData(mov);
    if (problema == 1) return Falha("0051");
    if (problema == 2) return Falha("0383");
    // Unlike admission and option, the movement date is required for every category.
    if (!Informada(mov)) return Falha("0050");
    if (Informada(Opcao) && ProblemaData(Opcao) == 0 && Opcao > mov) return Falha("0426");
    if (Informada(Chave.Admissao) && mov < Chave.Admissao) return Falha("0175");
    if (mov < k16021998) return Falha("0393");
    std::optional<int> ultima;
    if (lote_ && lote_->UltimaCompetenciaComplemento(Chave, ultima))
        return ultima && *ultima > AnoMes(mov) ? Falha("0441") : true;
    try {
        auto r = BD().Query("SELECT MAX(AA_COMPETENCIA * 100 + MM_COMPETENCIA) FROM QMDTBG07_COMPLEMENTO_SALDO WHERE " +
                                FiltroChaveVinculo(""),
                            ParametrosChave(Chave));
        // A link without complements gives a NULL maximum and passes.
        if (!r->IsEmpty() && !r->Field(0).IsNull() && r->Field(0).AsInteger() > AnoMes(mov)) return Falha("0441");
    } catch (const EBancoDados& e) {
        RegistraFalhaBanco(e);
        return Falha("0144");
    }
    return true;
}

bool TVinculo::ValidaOpcao() {
    LimpaCodigoMensagem();
    const TDateTime op = Opcao, adm = Chave.Admissao;
    const int c = Chave.Categoria;
    const int problema = ProblemaData(op);
    if (problema == 1) return Falha("0060");
    if (problema == 2) return Falha("0382");
    // A missing option date fails only for the categories of ExigeDatas; the rules after this line
    // always have a date.
    if (!Informada(op)) return ExigeDatas(c) ? Falha("0057") : true;
    const bool temAdmissao = Informada(adm) && ProblemaData(adm) == 0;
    if (temAdmissao && op < adm) return Falha("0059");
    if (EhCategoria(c, {1, 3}) && op < k01011967) return Falha("0061");
    if (c == 5 && op < k02061981) return Falha("0394");
    // Example: category 1, admitted on 1985-03-01 and opting on 1989-01-01, fails with "0058".
    if (temAdmissao && adm < k05101988 && op > k05101988 && EhCategoria(c, {1, 3})) return Falha("0058");
    if (c == 4 && op < k22011998) return Falha("0180");
    if (c == 6 && op < k01032000) return Falha("0182");
    if (c == 7 && op < k20122000) return Falha("0181");
    // Example: category 1 admitted on 1990-03-01 and opting on 1990-04-01 passes every rule above
    // and fails here, because the option must equal the admission.
    if (temAdmissao && adm >= k05101988 && op != adm && EhCategoria(c, {1, 3, 4, 7})) return Falha("0056");
    return true;
}

bool TVinculo::ValidaHorasSemanais() {
    LimpaCodigoMensagem();
    if (HorasSemanais <= 0) return Falha("0111");
    return true;
}

bool TVinculo::ValidaAvisoPrevio() {
    LimpaCodigoMensagem();
    // "I3" with an indemnified notice is reported before the range check.
    if (Aparado(Movimentacao) == "I3" && AvisoPrevio == apIndenizado) return Falha("0423");
    if (AvisoPrevio < apTrabalhado || AvisoPrevio > apAusenciaDispensa) return Falha("0080");
    return true;
}

bool TVinculo::ValidaReposicaoVagas() {
    LimpaCodigoMensagem();
    const std::string r = Aparado(ReposicaoVagas);
    if (r.empty()) return Falha("0114");
    // Either case passes here; ReposicaoGravada stores the upper-case letter.
    if (r != "S" && r != "s" && r != "N" && r != "n") return Falha("0115");
    return true;
}

bool TVinculo::ValidaSaque() {
    LimpaCodigoMensagem();
    const std::string saque = Aparado(Saque);
    if (saque.empty()) return Falha("0029");
    if (!Tabelas().saques.count(saque)) return Falha("0030");
    // The withdrawal code must also fit the movement code and category, as the reference tables
    // allow.
    if (!Tabelas().CombinacaoValida(saque, Movimentacao, Chave.Categoria)) return Falha("0480");
    return true;
}

bool TVinculo::ValidaBanco() {
    LimpaCodigoMensagem();
    const std::string banco = Aparado(Banco);
    if (!banco.empty()) {
        // Exactly three digits, not all zero: "001" passes, while "000" and "12" fail.
        if (banco.size() != 3 || !SoDigitos(banco) || ParaInteiro(banco) == 0) return Falha("0032");
    } else if (!EmBranco(Agencia) || !EmBranco(Conta)) {
        return Falha("0031");
    }
    return true;
}

bool TVinculo::ValidaAgencia() {
    LimpaCodigoMensagem();
    const std::string agencia = Aparado(Agencia);
    if (!agencia.empty()) {
        // Any length of digits passes, as long as the value is not zero.
        if (!SoDigitos(agencia) || ParaInteiro(agencia) == 0) return Falha("0023");
    } else if (!EmBranco(Banco) || !EmBranco(Conta)) {
        return Falha("0022");
    }
    return true;
}

bool TVinculo::ValidaConta() {
    LimpaCodigoMensagem();
    const std::string conta = Aparado(Conta);
    if (!conta.empty()) {
        // Only the digits of the account are read, and it fails when they add up to zero or there
        // are none. A given account then also requires bank and agency, reusing their codes.
        if (ParaInteiro64(Digitos(conta)) == 0) return Falha("0150");
        if (EmBranco(Banco)) return Falha("0032");
        if (EmBranco(Agencia)) return Falha("0023");
    } else if (!EmBranco(Banco) || !EmBranco(Agencia)) {
        return Falha("0150");
    }
    return true;
}

}  // namespace quil
