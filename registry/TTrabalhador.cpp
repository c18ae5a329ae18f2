/*
 * Handles a worker together with one employment link: every query joins the employee and link
 * tables, so each row is one link, and CarregaRegistro fills both the worker's fields and the
 * lazily created TVinculo. Inclui, Altera and Exclui write the employee, link and termination
 * tables inside one TTransacao. There they log the error, set "0144" and raise it again. The
 * balance methods recompute termination balances from the account records and report failure by
 * returning false. The validators each clear the message code, then set a specific code through
 * Falha. Reference data comes from tabelas_ when it is set and from the shared TTabelasReferencia
 * otherwise.
 */
#include "registry/TTrabalhador.h"

#include <cstdio>

#include "core/Formatacao.h"
#include "core/TMensagens.h"
#include "core/Validacao.h"
#include "registry/TEstabelecimento.h"
#include "registry/TRescisao.h"
#include "registry/TTabelasReferencia.h"
#include "registry/TVinculo.h"

namespace quil {

namespace {

std::string Aparado(const std::string& s) { return std::string(Apara(s)); }

// Left-pads with zeros to the given width and never cuts: ComZeros(42, 5) gives "00042", and
// ComZeros(123456, 3) gives "123456".
std::string ComZeros(int64_t n, int largura) {
    char b[32];
    std::snprintf(b, sizeof b, "%0*lld", largura, static_cast<long long>(n));
    return b;
}

// A number typed by the user: digits only (blanks around allowed), at most 18 of them.
bool LeNumero(const std::string& texto, int64_t& numero) {
    const std::string t = Aparado(texto);
    // Eighteen digits at most keeps the value inside int64_t: 999999999999999999 is below
    // 9223372036854775807. On failure numero is left untouched.
    if (t.empty() || t.size() > 18 || !SoDigitos(t)) return false;
    numero = ParaInteiro64(t);
    return true;
}

// Starts with a blank so it can be appended straight after a WHERE condition, or used alone as
// CarregaTodos does. The key columns after the name give workers with equal names a fixed order.
const char* kOrdemNome =
    " ORDER BY EMPREGADO.NO_EMPREGADO, EMPREGADO.NU_PIS, VINCULO.NU_TIPO_INSO_EMPRA, VINCULO.NU_INSCRICAO, "
    "VINCULO.DT_ADMISSAO_VINCULO, VINCULO.NU_CATEGORIA";

// The termination balance from the account records, for the termination rows the scope picks
// (a condition on RESC). Closed or processed links keep what was sent; a balance the employer
// declared stays unless (substituiDeclarado) an account brings a balance to replace it.
std::string SqlAtualizaSaldos(const std::string& escopo, bool substituiDeclarado) {
    const std::string juncao = JuncaoChaveVinculo("CTA", "RESC");
    const std::string temSaldo = "EXISTS (SELECT 1 FROM QMDTBG10_CONTA_EMPREGADO_FGTS CTA WHERE " + juncao +
                                 " AND CTA.VR_SALDO_RESCISORIO > 0)";
    // In this statement a NULL IC_ESTADO_MOVIMENTO counts as 0 and a NULL origin counts as 'N'.
    // The sum covers only accounts with NU_SITUACAO_PIS = 1, while temSaldo looks at every account
    // of the link. Example: accounts of 100 (situation 1) and 50 (situation 2) give a balance of
    // 100 and origin 'C'. The caller's parameters bind the placeholders inside escopo.
    return "UPDATE QMDTBG06_INFORMACAO_RESCISAO RESC SET "
           "VR_SALDO_RESCISORIO = COALESCE((SELECT SUM(CTA.VR_SALDO_RESCISORIO) FROM QMDTBG10_CONTA_EMPREGADO_FGTS CTA "
           "WHERE " + juncao + " AND CTA.NU_SITUACAO_PIS = 1), 0), "
           "IC_ORIGEM_SALDO_RESCISORIO = CASE WHEN " + temSaldo + " THEN 'C' ELSE 'N' END, "
           "VR_JAM_SALDO_RESCISORIO = CASE WHEN " + temSaldo + " THEN RESC.VR_JAM_SALDO_RESCISORIO ELSE 0 END "
           "WHERE " + escopo +
           " AND EXISTS (SELECT 1 FROM QMDTBG04_VINCULO_EMPREGATICIO VINC WHERE " + JuncaoChaveVinculo("VINC", "RESC") +
           " AND COALESCE(VINC.IC_ESTADO_MOVIMENTO, 0) NOT IN (2, 3))"
           " AND (COALESCE(RESC.IC_ORIGEM_SALDO_RESCISORIO, 'N') <> 'E'" +
           (substituiDeclarado ? " OR " + temSaldo : std::string()) + ")";
}

}  // namespace

TTrabalhador::TTrabalhador() { Inicializa(); }

TTrabalhador::TTrabalhador(TIbxUtils& db) : TNegocio(db) { Inicializa(); }

TTrabalhador::~TTrabalhador() { Limpa(); }

// Aliases such as PIS_EMPREGADO and CATEGORIA are the names CarregaRegistro and LeChaveVinculo
// read. Because of the join, a worker with no link is never loaded.
void TTrabalhador::Inicializa() {
    DefineClausulas(
        "SELECT EMPREGADO.NU_PIS AS PIS_EMPREGADO, EMPREGADO.NU_GRAU_INSTRUCAO AS GRAU_INSTRUCAO_EMPREGADO, "
        "EMPREGADO.NO_EMPREGADO, EMPREGADO.NU_CTPS AS NU_CTPS_EMPREGADO, "
        "EMPREGADO.NU_SERIE_CTPS AS NU_SERIE_CTPS_EMPREGADO, EMPREGADO.IC_SEXO AS IC_SEXO_EMPREGADO, "
        "EMPREGADO.DT_NASCIMENTO AS DT_NASCIMENTO_EMPREGADO, EMPREGADO.NU_INSCRICAO_CPF AS NU_INSCRICAO_CPF_EMPREGADO, "
        "VINCULO.NU_TIPO_INSO_EMPRA AS TP_INSCRICAO, VINCULO.NU_INSCRICAO, VINCULO.NU_CATEGORIA AS CATEGORIA, "
        "VINCULO.DT_ADMISSAO_VINCULO AS DT_ADMISSAO, VINCULO.CO_MOVIMENTACAO AS CO_MOVIMENTACAO_VINCULO, "
        "VINCULO.CO_CBO AS CO_CBO_VINCULO, VINCULO.CO_SAQUE AS CO_SAQUE_VINCULO, VINCULO.DT_OPCAO AS DT_OPCAO_VINCULO, "
        "VINCULO.NU_TIPO_INSO_TMDR AS NU_TIPO_INSO_TMDR_VINCULO, VINCULO.NU_INSCRICAO_TMDR AS NU_INSCRICAO_TMDR_VINCULO, "
        "VINCULO.IC_AVISO_PREVIO AS IC_AVISO_PREVIO_VINCULO, VINCULO.DT_INICIO_AVISO_PRVO AS DT_INCO_AVISO_PRVO_VINCULO, "
        "VINCULO.IC_REPOSICAO_VAGAS AS IC_REPOSICAO_VAGAS_VINCULO, "
        "VINCULO.QT_HORAS_TRBS_SMNA AS QT_HORAS_TRBS_SMNA_VINCULO, "
        "VINCULO.IC_ESTADO_MOVIMENTO AS IC_ESTADO_MOVIMENTO_VINCULO, VINCULO.DT_MOVIMENTACAO_VINCULO, "
        "VINCULO.IC_VALIDACAO_VINCULO, VINCULO.NU_BANCO_CONTA AS NU_BANCO_CONTA_EMPREGADO, "
        "VINCULO.NU_AGENCIA_CONTA AS NU_AGENCIA_CONTA_EMPREGADO, "
        "VINCULO.NU_CONTA_BANCARIA AS NU_CONTA_BANCARIA_EMPREGADO",
        "FROM QMDTBG03_EMPREGADO EMPREGADO JOIN QMDTBG04_VINCULO_EMPREGATICIO VINCULO "
        "ON VINCULO.NU_PIS = EMPREGADO.NU_PIS");
    Pis.clear();
    GrauInstrucao.clear();
    Nome.clear();
    Ctps.clear();
    SerieCtps.clear();
    Sexo = 0;
    Nascimento = NullDate;
    Cpf.clear();
}

void TTrabalhador::Limpa() {
    // Clears only the link's state; the worker's own fields stay as they are.
    if (vinculo_) vinculo_->Limpa();
}

TVinculo& TTrabalhador::Vinculo() {
    if (!vinculo_) {
        // The link is built with this worker as owner and receives tabelas_ as it stands at this
        // moment.
        vinculo_ = std::make_unique<TVinculo>(BD(), this);
        vinculo_->DefineTabelas(tabelas_);
    }
    return *vinculo_;
}

const TTabelasReferencia& TTrabalhador::Tabelas() const {
    return tabelas_ ? *tabelas_ : TTabelasReferencia::Instancia();
}

int64_t TTrabalhador::PisNumero() const {
    int64_t n = 0;
    // Gives 0 when Pis is blank, has non-digits, or is above eleven digits. "00012345678" gives
    // 12345678, and "123456789012" gives 0.
    return LeNumero(Pis, n) && n <= 99999999999LL ? n : 0;
}

void TTrabalhador::CarregaRegistro() {
    TNegocio::CarregaRegistro();
    // The PIS is stored as a number and shown padded to 11 digits. GrauInstrucao becomes two
    // digits (3 gives "03"), and a CPF of 0 stays blank.
    Pis = ComZeros(Campo("PIS_EMPREGADO").AsInt64(), 11);
    GrauInstrucao = Campo("GRAU_INSTRUCAO_EMPREGADO").IsNull()
                        ? std::string()
                        : ComZeros(Campo("GRAU_INSTRUCAO_EMPREGADO").AsInteger(), 2);
    Nome = Aparado(Campo("NO_EMPREGADO").AsString());
    Ctps = Aparado(Campo("NU_CTPS_EMPREGADO").AsString());
    SerieCtps = Aparado(Campo("NU_SERIE_CTPS_EMPREGADO").AsString());
    Sexo = Campo("IC_SEXO_EMPREGADO").AsInteger();
    Nascimento = Campo("DT_NASCIMENTO_EMPREGADO").AsDateTime();
    const int64_t cpf = Campo("NU_INSCRICAO_CPF_EMPREGADO").AsInt64();
    Cpf = cpf == 0 ? std::string() : ComZeros(cpf, 11);

    TVinculo& v = Vinculo();
    v.Limpa();  // its employer and termination belong to the previous row
    v.Chave = LeChaveVinculo(Conjunto(), {"TP_INSCRICAO", "NU_INSCRICAO", "PIS_EMPREGADO", "CATEGORIA", "DT_ADMISSAO"});
    v.Movimentacao = Aparado(Campo("CO_MOVIMENTACAO_VINCULO").AsString());
    v.Cbo = Aparado(Campo("CO_CBO_VINCULO").AsString());
    v.Saque = Aparado(Campo("CO_SAQUE_VINCULO").AsString());
    v.Opcao = Campo("DT_OPCAO_VINCULO").AsDateTime();
    v.TipoTomador = Campo("NU_TIPO_INSO_TMDR_VINCULO").AsInteger();
    v.InscricaoTomador = Campo("NU_INSCRICAO_TMDR_VINCULO").AsInt64();
    v.AvisoPrevio = Campo("IC_AVISO_PREVIO_VINCULO").AsInteger();
    v.InicioAviso = Campo("DT_INCO_AVISO_PRVO_VINCULO").AsDateTime();
    v.ReposicaoVagas = Aparado(Campo("IC_REPOSICAO_VAGAS_VINCULO").AsString());
    v.HorasSemanais = Campo("QT_HORAS_TRBS_SMNA_VINCULO").AsInteger();
    v.EstadoMovimento = Campo("IC_ESTADO_MOVIMENTO_VINCULO").AsInteger();
    v.DataMovimentacao = Campo("DT_MOVIMENTACAO_VINCULO").AsDateTime();
    // Only "S" after trimming marks the link inconsistent.
    v.Inconsistente = Aparado(Campo("IC_VALIDACAO_VINCULO").AsString()) == "S";
    // A bank typed as a number shows with three digits; no bank stays blank.
    v.Banco = Aparado(Campo("NU_BANCO_CONTA_EMPREGADO").AsString());
    // Example: "1" becomes "001" and "33" becomes "033", while "0341" and non-numeric codes are
    // kept as read.
    if (!v.Banco.empty() && v.Banco.size() < 3 && SoDigitos(v.Banco)) v.Banco = ComZeros(ParaInteiro(v.Banco), 3);
    v.Agencia = Aparado(Campo("NU_AGENCIA_CONTA_EMPREGADO").AsString());
    v.Conta = Aparado(Campo("NU_CONTA_BANCARIA_EMPREGADO").AsString());
    v.DescricaoMovimentacao.clear();
    // Runs last because it needs the link's category, which is read into v.Chave above.
    AjustaCtps();
}

// --- Loading ---

bool TTrabalhador::Carrega(const std::string& resto, const Parametros& parametros) {
    // A query that succeeds but finds no rows also returns false.
    return CarregaConsulta(resto, parametros) && QuantidadeRegistros() > 0;
}

bool TTrabalhador::NadaEncontrado() {
    LimpaCodigoMensagem();
    // Replaces the result set with an empty one, so rows from an earlier search no longer show.
    // Callers return this false directly.
    DefineConjunto(std::make_unique<TConjunto>());
    return false;
}

bool TTrabalhador::CarregaPorChave(const ChaveVinculo& chave) {
    return Carrega("WHERE " + FiltroChaveVinculo("VINCULO") + kOrdemNome, ParametrosChave(chave));
}

bool TTrabalhador::CarregaPorChave(int tipo, const std::string& numero, int categoria, TDateTime admissao,
                                   const std::string& pis) {
    int64_t n = 0, p = 0;
    // Both the employer number and the PIS must be plain digits: an employer number typed as
    // "12.345" ends with an empty set and no query.
    if (!LeNumero(numero, n) || !LeNumero(pis, p)) return NadaEncontrado();
    return CarregaPorChave(ChaveVinculo{tipo, n, p, categoria, admissao});
}

bool TTrabalhador::CarregaPorPis(const std::string& pis) {
    int64_t p = 0;
    if (!LeNumero(pis, p)) return NadaEncontrado();
    // The PIS is compared as a number, so leading zeros in the typed text do not matter.
    return Carrega("WHERE EMPREGADO.NU_PIS = ?" + std::string(kOrdemNome), {static_cast<long long>(p)});
}

bool TTrabalhador::CarregaPorNome(const std::string& texto) {
    // Matches the text anywhere in the name, with backslash declared as the LIKE escape character.
    return Carrega("WHERE EMPREGADO.NO_EMPREGADO LIKE ? ESCAPE '\\'" + std::string(kOrdemNome),
                   {"%" + EscapaLike(texto) + "%"});
}

bool TTrabalhador::CarregaPorEmpresa(const std::string& tipo, const std::string& numero) {
    int64_t t = 0, n = 0;
    // The registration type must be a single digit: "1" is accepted and "10" gives an empty set.
    if (!LeNumero(tipo, t) || t > 9 || !LeNumero(numero, n)) return NadaEncontrado();
    return CarregaPorEmpresa(static_cast<int>(t), n);
}

bool TTrabalhador::CarregaPorEmpresa(int tipo, int64_t numero) {
    // The employer's name comes along for the lists; only links with their termination row.
    const std::string select = ClausulaSelect(), from = ClausulaFrom();
    DefineClausulas(select + ", EMP.NO_RAZAO_SOCIAL",
                    from + " JOIN QMDTBG06_INFORMACAO_RESCISAO RESC ON " + JuncaoChaveVinculo("RESC", "VINCULO") +
                        " LEFT JOIN QMDTBG02_EMPRESA EMP ON EMP.NU_TIPO_INSO_EMPRA = VINCULO.NU_TIPO_INSO_EMPRA "
                        "AND EMP.NU_INSCRICAO = VINCULO.NU_INSCRICAO");
    const bool achou = Carrega("WHERE VINCULO.NU_TIPO_INSO_EMPRA = ? AND VINCULO.NU_INSCRICAO = ?" +
                                   std::string(kOrdemNome),
                               {tipo, static_cast<long long>(numero)});
    // Puts back the usual clauses, so later loads do not carry these joins and do not drop links
    // that have no termination row.
    DefineClausulas(select, from);
    return achou;
}

bool TTrabalhador::CarregaTodos() { return Carrega(kOrdemNome, {}); }

std::string TTrabalhador::NomePorPis(const std::string& pis) {
    if (!TemConjunto()) return {};
    TConjunto& c = Conjunto();
    int64_t procurado = 0;
    if (!LeNumero(pis, procurado)) return {};
    // Moves the result set's cursor without calling CarregaRegistro: the object's fields are
    // unchanged, and the cursor stays on the match or at Eof.
    for (c.First(); !c.Eof(); c.Next())
        if (c.FieldByName("PIS_EMPREGADO").AsInt64() == procurado) return Aparado(c.FieldByName("NO_EMPREGADO").AsString());
    return {};
}

bool TTrabalhador::VinculoExiste() {
    LimpaCodigoMensagem();
    ChaveVinculo chave = Vinculo().Chave;
    // The typed PIS is normalized first, so padded or blank text gives the same key as the stored
    // number.
    chave.Pis = PisNumero();
    try {
        auto r = BD().Query("SELECT FIRST 1 1 FROM QMDTBG04_VINCULO_EMPREGATICIO WHERE " + FiltroChaveVinculo(""),
                            ParametrosChave(chave));
        // A missing link returns false with no message code, and a database error returns false
        // with "0144"; callers must check the code to tell the two apart.
        if (r->IsEmpty()) return false;
    } catch (const EBancoDados& e) {
        RegistraFalhaBanco(e);
        DefineCodigoMensagem("0144");
        return false;
    }
    DefineCodigoMensagem("0208");
    return true;
}

// --- Writing ---

void TTrabalhador::AlteraTrabalhador() {
    // The parameter order follows the SET list, then the optional CTPS pair, and the PIS goes last
    // for the WHERE. Errors are not caught here and reach the caller's transaction handler.
    Parametros p = {Parametro::InteiroOuNulo(ParaInteiro(GrauInstrucao)), Parametro::TextoOuNulo(Nome), Sexo,
                    Parametro::Data(Nascimento), Parametro::InteiroOuNulo(ParaInteiro64(Cpf))};
    std::string sql = "UPDATE QMDTBG03_EMPREGADO SET NU_GRAU_INSTRUCAO = ?, NO_EMPREGADO = ?, IC_SEXO = ?, "
                      "DT_NASCIMENTO = ?, NU_INSCRICAO_CPF = ?";
    // Category 5 carries no CTPS: saving such a link leaves the stored one alone.
    if (Vinculo().Chave.Categoria != 5) {
        sql += ", NU_CTPS = ?, NU_SERIE_CTPS = ?";
        p.push_back(Parametro::TextoOuNulo(Ctps));
        p.push_back(Parametro::TextoOuNulo(SerieCtps));
    }
    p.push_back(static_cast<long long>(PisNumero()));
    BD().ExecSQL(sql + " WHERE NU_PIS = ?", p);
}

bool TTrabalhador::Inclui() {
    LimpaCodigoMensagem();
    TVinculo& v = Vinculo();
    v.Chave.Pis = PisNumero();
    // A link that already exists returns false with "0208". A failed check (code "0144") is raised
    // as an exception instead, outside the try below.
    if (VinculoExiste()) return false;
    if (!CodigoMensagem().empty()) throw EBancoDados("consulta do vínculo falhou");
    try {
        TTransacao tr(BD());
        auto existe = BD().Query("SELECT FIRST 1 1 FROM QMDTBG03_EMPREGADO WHERE NU_PIS = ?",
                                 {static_cast<long long>(v.Chave.Pis)});
        // An employee row that already exists is updated, so several links share one employee row.
        if (existe->IsEmpty()) {
            BD().ExecSQL("INSERT INTO QMDTBG03_EMPREGADO (NU_PIS, NU_GRAU_INSTRUCAO, NO_EMPREGADO, NU_CTPS, "
                         "NU_SERIE_CTPS, IC_SEXO, DT_NASCIMENTO, NU_INSCRICAO_CPF) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                         {static_cast<long long>(v.Chave.Pis), Parametro::InteiroOuNulo(ParaInteiro(GrauInstrucao)),
                          Parametro::TextoOuNulo(Nome), Parametro::TextoOuNulo(Ctps),
                          Parametro::TextoOuNulo(SerieCtps), Sexo, Parametro::Data(Nascimento),
                          Parametro::InteiroOuNulo(ParaInteiro64(Cpf))});
        } else {
            AlteraTrabalhador();
        }
        // A new link starts out of the collection.
        v.EstadoMovimento = emForaDoMovimento;
        BD().ExecSQL(TVinculo::SqlInclusao(), v.ParametrosInclusao());
        v.ReposicaoVagas = v.ReposicaoGravada();
        TRescisao& r = v.Rescisao();
        // The termination row takes the link's key, including the PIS normalized above, so both
        // rows stay joined.
        r.Chave = v.Chave;
        r.Inclui();
        // Commit is reached only after the employee, link and termination writes; an exception
        // skips it.
        tr.Commit();
    } catch (const EBancoDados& e) {
        RegistraFalhaBanco(e);
        DefineCodigoMensagem("0144");
        throw;
    }
    return true;
}

bool TTrabalhador::Altera(bool soTrabalhador) {
    LimpaCodigoMensagem();
    try {
        TTransacao tr(BD());
        AlteraTrabalhador();
        // With soTrabalhador true, only the employee row changes. Otherwise the link and its
        // termination are also rewritten, and the in-memory inconsistency flag is cleared.
        if (!soTrabalhador) {
            TVinculo& v = Vinculo();
            BD().ExecSQL(TVinculo::SqlAlteracao(), v.ParametrosAlteracao());
            v.ReposicaoVagas = v.ReposicaoGravada();
            v.Inconsistente = false;
            TRescisao& r = v.Rescisao();
            r.Chave = v.Chave;
            r.Altera();
        }
        tr.Commit();
    } catch (const EBancoDados& e) {
        RegistraFalhaBanco(e);
        DefineCodigoMensagem("0144");
        throw;
    }
    return true;
}

bool TTrabalhador::Exclui(bool todosDaEmpresa) {
    LimpaCodigoMensagem();
    const ChaveVinculo chave = Vinculo().Chave;
    std::string filtro = "NU_TIPO_INSO_EMPRA = ? AND NU_INSCRICAO = ?";
    Parametros p = {chave.TipoInscricao, static_cast<long long>(chave.Inscricao)};
    if (!todosDaEmpresa) {
        filtro = FiltroChaveVinculo("");
        p = ParametrosChave(chave);
    }
    try {
        TTransacao tr(BD());
        // Dependent tables are deleted first and the link table last, each with the same
        // unqualified filter and parameters.
        for (const char* tabela : {"QMDTBG10_CONTA_EMPREGADO_FGTS", "QMDTBG07_COMPLEMENTO_SALDO",
                                   "QMDTBG06_INFORMACAO_RESCISAO", "QMDTBG05_ALTERACAO_CADASTRAL",
                                   "QMDTBG04_VINCULO_EMPREGATICIO"})
            BD().ExecSQL(std::string("DELETE FROM ") + tabela + " WHERE " + filtro, p);
        if (todosDaEmpresa) {
            // Deleting a whole employer then removes every employee left with no link anywhere,
            // not only that employer's employees.
            BD().ExecSQL("DELETE FROM QMDTBG03_EMPREGADO EMPR WHERE NOT EXISTS "
                         "(SELECT 1 FROM QMDTBG04_VINCULO_EMPREGATICIO VINC WHERE VINC.NU_PIS = EMPR.NU_PIS)");
        } else {
            // A worker who still has a link at another employer keeps the employee row.
            BD().ExecSQL("DELETE FROM QMDTBG03_EMPREGADO EMPR WHERE EMPR.NU_PIS = ? AND NOT EXISTS "
                         "(SELECT 1 FROM QMDTBG04_VINCULO_EMPREGATICIO VINC WHERE VINC.NU_PIS = EMPR.NU_PIS)",
                         {static_cast<long long>(chave.Pis)});
        }
        tr.Commit();
    } catch (const EBancoDados& e) {
        RegistraFalhaBanco(e);
        DefineCodigoMensagem("0144");
        throw;
    }
    return true;
}

// --- Account balances ---

bool TTrabalhador::AtualizaSaldos(const std::string& escopo, const Parametros& parametros, bool substituiDeclarado) {
    LimpaCodigoMensagem();
    try {
        BD().ExecSQL(SqlAtualizaSaldos(escopo, substituiDeclarado), parametros);
    } catch (const EBancoDados& e) {
        RegistraFalhaBanco(e);
        DefineCodigoMensagem("0144");
        return false;
    }
    return true;
}

bool TTrabalhador::AtualizaSaldoConta(const ChaveVinculo& chave) {
    // An incomplete key does nothing and counts as success. A single link may replace a declared
    // balance when accounts bring one.
    if (!chave.Completa()) return true;
    return AtualizaSaldos(FiltroChaveVinculo("RESC"), ParametrosChave(chave), true);
}

bool TTrabalhador::AtualizaSaldosConta(int tipo, int64_t numero) {
    // Covers every termination row of an employer, and declared balances are kept.
    return AtualizaSaldos("RESC.NU_TIPO_INSO_EMPRA = ? AND RESC.NU_INSCRICAO = ?",
                          {tipo, static_cast<long long>(numero)}, false);
}

bool TTrabalhador::AtualizaSaldosConta(const std::vector<ChaveVinculo>& chaves) {
    LimpaCodigoMensagem();
    try {
        TTransacao tr(BD());
        // The statement is prepared once and reused for each complete key; incomplete keys are
        // skipped. The first error abandons the whole batch before Commit.
        auto comando = BD().Prepara(SqlAtualizaSaldos(FiltroChaveVinculo("RESC"), false));
        for (const ChaveVinculo& c : chaves)
            if (c.Completa()) BD().ExecSQL(*comando, ParametrosChave(c));
        tr.Commit();
    } catch (const EBancoDados& e) {
        RegistraFalhaBanco(e);
        DefineCodigoMensagem("0144");
        return false;
    }
    return true;
}

void TTrabalhador::AjustaCtps() {
    const auto& categorias = Tabelas().categorias;
    auto it = categorias.find(Vinculo().Chave.Categoria);
    // Only a category found in the table that does not require a CTPS clears it; unknown
    // categories keep what was read.
    if (it != categorias.end() && !it->second.exigeCtps) {
        Ctps.clear();
        SerieCtps.clear();
    }
}

// --- Validations ---

bool TTrabalhador::ValidaPis() {
    LimpaCodigoMensagem();
    return quil::ValidaPIS(Pis) ? true : Falha("0109");
}

bool TTrabalhador::ValidaGrauInstrucao() {
    LimpaCodigoMensagem();
    const std::string g = Aparado(GrauInstrucao);
    if (g.empty()) return Falha("0071");
    // A blank value gives "0071". Non-digits, more than four characters, or a grade missing from
    // the table give "0072"; for example "03" is looked up as 3.
    if (!SoDigitos(g) || g.size() > 4 || !Tabelas().grausInstrucao.count(ParaInteiro(g))) return Falha("0072");
    return true;
}

bool TTrabalhador::ValidaNome() {
    LimpaCodigoMensagem();
    if (!quil::ValidaNome(Nome)) return Falha("0093");
    const std::string n = Aparado(Nome);
    for (char c : n)
        if (c >= '0' && c <= '9') return Falha("0093");
    const size_t espaco = n.find(' ');
    // Only the first blank is checked: the text before it and the text after it each need at least
    // two characters. "J Silva" and "Ana B" fail, and "Ana Bo" passes.
    if (espaco != std::string::npos && (espaco < 2 || n.size() - espaco - 1 < 2)) return Falha("0093");
    return true;
}

bool TTrabalhador::ValidaCtps(bool obrigatorio) {
    LimpaCodigoMensagem();
    const std::string ctps = Aparado(Ctps);
    const int categoria = Vinculo().Chave.Categoria;
    if (!ctps.empty()) {
        // The format is checked before the category, so a malformed CTPS on category 5 reports
        // "0099" rather than "0100".
        if (!SoDigitos(ctps) || MesmoCaractere(ctps)) return Falha("0099");
        if (categoria == 5) return Falha("0100");
        if (obrigatorio && ParaInteiro64(ctps) == 0) return Falha("0098");
    } else if (categoria != 5) {
        return Falha("0098");
    }
    return true;
}

bool TTrabalhador::ValidaSerieCtps(bool obrigatorio) {
    LimpaCodigoMensagem();
    const std::string serie = Aparado(SerieCtps);
    // For category 5 the series must be blank, or the check gives "0120".
    if (Vinculo().Chave.Categoria == 5) return serie.empty() ? true : Falha("0120");
    // The zero check applies only to an all-digit series and only when obrigatorio is true.
    if (serie.empty() || (obrigatorio && SoDigitos(serie) && ParaInteiro64(serie) == 0)) return Falha("0118");
    if (!SoDigitos(serie) || MesmoCaractere(serie)) return Falha("0119");
    return true;
}

bool TTrabalhador::ValidaSexo() {
    LimpaCodigoMensagem();
    if (Sexo == 0) return Falha("0121");
    // Zero means not filled in; any value other than 1 or 2 gives "0122".
    if (Sexo != 1 && Sexo != 2) return Falha("0122");
    return true;
}

bool TTrabalhador::ValidaNascimento() {
    LimpaCodigoMensagem();
    if (Nascimento == NullDate) return Falha("0329");
    // Only ProblemaData results 1 and 2 are rejected; any other result passes.
    switch (ProblemaData(Nascimento)) {
    case 1: return Falha("0055");
    case 2: return Falha("0053");
    default: return true;
    }
}

bool TTrabalhador::ValidaCpf() {
    LimpaCodigoMensagem();
    // The CPF is trimmed before it is checked.
    return quil::ValidaCPF(Aparado(Cpf)) ? true : Falha("0038");
}

}  // namespace quil
