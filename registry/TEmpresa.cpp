/*
 * Reads, checks and writes the employer role of a QMDTBG02_EMPRESA row, where IC_ESTADO_EMPRESA is
 * 'E' for employer only, 'R' for responsible party only, or 'A' for both. The list methods add a
 * WHERE clause, and sometimes an ORDER BY, to the shared select and load the first row through
 * CarregaRegistro. The Valida methods each clear the message code, then check the loaded fields.
 * Validation comes before inclusion and update. IncluiEmpresa and ExcluiEmpresa read the role from
 * the table inside one transaction and either insert, promote, delete or demote the row. Estado
 * changes only after the commit.
 */
#include "registry/TEmpresa.h"

#include "core/Formatacao.h"
#include "core/TMensagens.h"
#include "core/Validacao.h"
#include "registry/TTabelasReferencia.h"

namespace quil {

namespace {

// Only rows that hold the employer role, alone or together with the responsible party, appear in
// any list of this class.
constexpr const char* kFiltroEmpregador = "EMP.IC_ESTADO_EMPRESA IN ('E', 'A')";
constexpr const char* kOrdemRazao = " ORDER BY EMP.NO_RAZAO_SOCIAL, EMP.NU_TIPO_INSO_EMPRA, EMP.NU_INSCRICAO";

// A code of digits as a number; -1 when the text is empty or not digits.
int64_t Codigo(const std::string& texto) {
    // The 18-digit limit keeps the result inside int64_t. For example, " 868 " gives 868 and "86A"
    // gives -1. Since -1 equals none of the FPAS codes tested below, non-numeric text fails only
    // the table checks.
    const std::string_view t = Apara(texto);
    if (t.empty() || !SoDigitos(t) || t.size() > 18) return -1;
    return ParaInteiro64(t);
}

// A numeric column written from a text of digits; blank or zero writes NULL.
Parametro NumeroOuNulo(const std::string& texto) { return Parametro::InteiroOuNulo(ParaInteiro64(Digitos(texto))); }

// Registration numbers are bound as long long parameters.
Parametro Numero(int64_t n) { return Parametro(static_cast<long long>(n)); }

}  // namespace

TEmpresa::TEmpresa() { Inicializa(); }

TEmpresa::TEmpresa(TIbxUtils& db) : TEstabelecimento(db) { Inicializa(); }

TEmpresa::~TEmpresa() = default;

// Runs the base setup first, so the select clauses and base fields are set before this class's own
// fields are cleared.
void TEmpresa::Inicializa() {
    TEstabelecimento::Inicializa();
    TEmpresa::LimpaCampos();
}

void TEmpresa::LimpaCampos() {
    TEstabelecimento::LimpaCampos();
    Simples = 0;
    CNAE.clear();
    FPAS.clear();
    SaldoEmpresa = 0;
}

// SALDO_EMPRESA exists only in the ListaComSaldo query. Other lists leave SaldoEmpresa at 0
// instead of failing on a missing column.
void TEmpresa::CarregaRegistro() {
    TEstabelecimento::CarregaRegistro();
    // The columns NU_IBGE and NU_INSS hold CNAE and FPAS; the shared select renames NU_INSS to
    // FPAS.
    CNAE = Campo("NU_IBGE").AsString();
    FPAS = Campo("FPAS").AsString();
    Simples = Campo("SIMPLES").AsInteger();
    SaldoEmpresa = TemCampo("SALDO_EMPRESA") ? Campo("SALDO_EMPRESA").AsFloat() : 0;
}

// Clears the fields first, so an empty result does not leave the previous employer's values
// loaded.
bool TEmpresa::Lista(const std::string& resto, const Parametros& parametros) {
    LimpaCampos();
    return CarregaConsulta(resto, parametros);
}

bool TEmpresa::CarregaEmpresa(int tipo, int64_t numero) {
    return Lista(std::string("WHERE ") + kFiltroEmpregador +
                     " AND EMP.NU_TIPO_INSO_EMPRA = ? AND EMP.NU_INSCRICAO = ?",
                 {Parametro(tipo), Numero(numero)});
}

bool TEmpresa::ListaEmpresas() { return Lista(std::string("WHERE ") + kFiltroEmpregador + kOrdemRazao); }

bool TEmpresa::ListaComVinculos() {
    return Lista(std::string("WHERE ") + kFiltroEmpregador +
                 " AND EXISTS (SELECT 1 FROM QMDTBG04_VINCULO_EMPREGATICIO VINC"
                 " WHERE VINC.NU_TIPO_INSO_EMPRA = EMP.NU_TIPO_INSO_EMPRA AND VINC.NU_INSCRICAO = EMP.NU_INSCRICAO)" +
                 kOrdemRazao);
}

bool TEmpresa::ListaPorRazao(const std::string& texto) {
    // EscapaLike escapes '%', '_' and '\', and the ESCAPE clause makes them literal. Typing "A_B"
    // matches only names containing "A_B".
    return Lista(std::string("WHERE ") + kFiltroEmpregador + " AND EMP.NO_RAZAO_SOCIAL LIKE ? ESCAPE '\\'" +
                     kOrdemRazao,
                 {Parametro("%" + EscapaLike(texto) + "%")});
}

bool TEmpresa::ListaComSaldo(int tipo, bool semFiltro, TOrdemEmpresas ordem, int64_t numero, int64_t pis) {
    LimpaCampos();
    LimpaCodigoMensagem();
    // The WHERE condition on TRAB drops employers that have no account row meeting it.
    std::string sql = ClausulaSelect() + ", SUM(TRAB.VR_SALDO_RESCISORIO) AS SALDO_EMPRESA " + ClausulaFrom() +
                      " LEFT JOIN QMDTBG10_CONTA_EMPREGADO_FGTS TRAB"
                      " ON TRAB.NU_TIPO_INSO_EMPRA = EMP.NU_TIPO_INSO_EMPRA AND TRAB.NU_INSCRICAO = EMP.NU_INSCRICAO"
                      " WHERE " + kFiltroEmpregador + " AND TRAB.NU_SITUACAO_CONTA_EMPREGADO <> 3";
    Parametros p;
    // When semFiltro is set, all three filters are skipped, whatever the values passed.
    if (!semFiltro) {
        if (tipo > 0) {
            sql += " AND EMP.NU_TIPO_INSO_EMPRA = ?";
            p.push_back(Parametro(tipo));
        }
        if (numero > 0) {
            sql += " AND EMP.NU_INSCRICAO = ?";
            p.push_back(Numero(numero));
        }
        if (pis > 0) {
            sql += " AND TRAB.NU_PIS = ?";
            p.push_back(Numero(pis));
        }
    }
    // Every EMP column of the select list has to be named here so it can appear beside SUM. A
    // column added to that list must be added here too. The HAVING clause drops groups whose total
    // is negative or NULL.
    sql += " GROUP BY EMP.NU_TIPO_INSO_EMPRA, EMP.NU_INSCRICAO, EMP.NU_SIMPLES, EMP.SG_UF, EMP.NU_IBGE, EMP.NU_INSS,"
           " EMP.DE_LOGRADOURO, EMP.NO_BAIRRO, EMP.NU_CEP, EMP.NO_LOCALIDADE, EMP.NU_DDD, EMP.NU_TELEFONE,"
           " EMP.IC_ESTADO_EMPRESA, EMP.NO_CONTATO, EMP.CO_ENDERECO_VIRTUAL_CONTATO, EMP.NO_RAZAO_SOCIAL"
           " HAVING SUM(TRAB.VR_SALDO_RESCISORIO) >= 0";
    switch (ordem) {
    // With Nenhuma, the database's own row order is kept.
    case TOrdemEmpresas::Nenhuma: break;
    case TOrdemEmpresas::RazaoSocial: sql += kOrdemRazao; break;
    case TOrdemEmpresas::Inscricao: sql += " ORDER BY EMP.NU_TIPO_INSO_EMPRA, EMP.NU_INSCRICAO"; break;
    }
    try {
        DefineConjunto(BD().Query(sql, p));
    } catch (const EBancoDados& e) {
        RegistraFalhaBanco(e);
        DefineCodigoMensagem("0144");
        return false;
    }
    // An empty result is still a success. The fields keep the values cleared at the start.
    if (!Conjunto().IsEmpty()) CarregaRegistro();
    return true;
}

// Scans the loaded result from its first row and compares numbers, so leading zeros and text
// formatting do not matter. On a miss the cursor ends at Eof and the fields are not reloaded.
bool TEmpresa::LocalizaInscricao(const std::string& numero) {
    const int64_t procurado = ParaInteiro64(Digitos(numero));
    TConjunto& c = Conjunto();
    for (c.First(); !c.Eof(); c.Next()) {
        if (c.FieldByName("NU_INSCRICAO").AsInt64() == procurado) {
            CarregaRegistro();
            return true;
        }
    }
    return false;
}

int TEmpresa::ContaVinculos(int tipo, int categoria, bool igual, int64_t numero) {
    // Only the comparison operator is put into the text; the category value is bound. For example,
    // category 6 with igual false counts the employer's links that are not domestic.
    const std::string sql = std::string("SELECT COUNT(*) AS CONTA FROM QMDTBG04_VINCULO_EMPREGATICIO"
                                        " WHERE NU_TIPO_INSO_EMPRA = ? AND NU_INSCRICAO = ? AND NU_CATEGORIA ") +
                            (igual ? "= ?" : "<> ?");
    try {
        auto r = BD().Query(sql, {Parametro(tipo), Numero(numero), Parametro(categoria)});
        return r->FieldByName("CONTA").AsInteger();
    } catch (const EBancoDados& e) {
        RegistraFalhaBanco(e);
        DefineCodigoMensagem("0144");
        return -1;
    }
}

bool TEmpresa::ValidaSimples() {
    LimpaCodigoMensagem();
    // All checks use the same parsed FPAS. A blank or non-numeric FPAS gives -1 and can only fail
    // the SIMPLES table and category 4 checks.
    const int64_t fpas = Codigo(FPAS);
    // Every check runs; the last one that fails names the problem.
    if (fpas == 868 && Simples != 1) DefineCodigoMensagem("0123");
    if ((fpas == 582 || fpas == 639) && Simples != 1 && Simples != 5) DefineCodigoMensagem("0124");
    if (!Tabelas().simples.count(Simples)) DefineCodigoMensagem("0213");
    // SIMPLES option 4 is accepted only for FPAS 604 on a CEI registration.
    if (Simples == 4 && !(fpas == 604 && TipoInscricao == kTipoInscricaoCEI)) DefineCodigoMensagem("0126");
    return CodigoMensagem().empty();
}

bool TEmpresa::ValidaCNAE() {
    LimpaCodigoMensagem();
    // After the blank test, a CNAE that is not digits, or has more than 7 digits, is refused, so
    // the int cast below always fits.
    const int64_t cnae = Codigo(CNAE);
    if (EmBranco(CNAE))
        DefineCodigoMensagem("0019");
    else if (cnae < 0 || cnae > 9999999 || !Tabelas().CnaeValido(static_cast<int>(cnae)))
        DefineCodigoMensagem("0140");
    return CodigoMensagem().empty();
}

bool TEmpresa::ValidaFPAS() {
    LimpaCodigoMensagem();
    const int64_t fpas = Codigo(FPAS);
    if (EmBranco(FPAS)) {
        DefineCodigoMensagem("0070");
        return false;
    }
    // Values outside 0–999 are refused before the narrowing cast to int.
    if (fpas < 0 || fpas > 999 || !Tabelas().FpasValido(static_cast<int>(fpas))) {
        DefineCodigoMensagem("0244");
        return false;
    }
    // "0226" does not stop the checks. A later "0432" on the same call replaces it.
    if (fpas == 868 && TipoInscricao != kTipoInscricaoCEI) DefineCodigoMensagem("0226");
    const int64_t numero = NumeroInscricao();
    // Domestic employment (category 6) and FPAS 868 go together.
    constexpr int kCategoriaDomestico = 6;
    if (fpas != 868) {
        const int domesticos = ContaVinculos(TipoInscricao, kCategoriaDomestico, true, numero);
        // A count of -1 returns here with the "0144" that ContaVinculos already set, not "0429".
        if (domesticos != 0) {
            if (domesticos > 0) DefineCodigoMensagem("0429");
            return false;
        }
    } else {
        const int outros = ContaVinculos(TipoInscricao, kCategoriaDomestico, false, numero);
        // A count of -1 sets nothing here, but the "0144" already set makes the return value
        // false.
        if (outros > 0) DefineCodigoMensagem("0432");
    }
    return CodigoMensagem().empty();
}

bool TEmpresa::IncluiEmpresa() {
    LimpaCodigoMensagem();
    const int64_t numero = NumeroInscricao();
    try {
        // The role is read and written inside this transaction. Every early return leaves before
        // Commit, so nothing is committed on those paths.
        TTransacao transacao(BD());
        auto r = BD().Query("SELECT IC_ESTADO_EMPRESA FROM QMDTBG02_EMPRESA WHERE NU_TIPO_INSO_EMPRA = ? AND NU_INSCRICAO = ?",
                            {Parametro(TipoInscricao), Numero(numero)});
        const std::string papel = r->IsEmpty() ? "" : std::string(Apara(r->FieldByName("IC_ESTADO_EMPRESA").AsString()));
        if (papel == kPapelEmpregador || papel == kPapelAmbos) {
            DefineCodigoMensagem("0207");
            return false;
        }
        if (papel == kPapelResponsavel) {
            // The responsible party is registered as employer: the same row takes both roles.
            if (!AlteraEmpresa()) return false;
            // The guard on 'R' leaves the row alone if its role changed after it was read.
            BD().ExecSQL("UPDATE QMDTBG02_EMPRESA SET IC_ESTADO_EMPRESA = 'A'"
                         " WHERE NU_TIPO_INSO_EMPRA = ? AND NU_INSCRICAO = ? AND IC_ESTADO_EMPRESA = 'R'",
                         {Parametro(TipoInscricao), Numero(numero)});
            transacao.Commit();
            Estado = kPapelAmbos;
            return true;
        }
        TEndereco& e = Endereco();
        // NO_CONTATO is written as NULL and the role as 'E'. The 14 bound values follow the column
        // list in order, with CNAE in NU_IBGE and FPAS in NU_INSS.
        BD().ExecSQL("INSERT INTO QMDTBG02_EMPRESA (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NU_SIMPLES, SG_UF, NU_IBGE, NU_INSS,"
                     " NO_RAZAO_SOCIAL, DE_LOGRADOURO, NO_BAIRRO, NU_CEP, NO_LOCALIDADE, NU_DDD, NU_TELEFONE, NO_CONTATO,"
                     " CO_ENDERECO_VIRTUAL_CONTATO, IC_ESTADO_EMPRESA)"
                     " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, NULL, ?, 'E')",
                     {Parametro(TipoInscricao), Numero(numero), Parametro::InteiroOuNulo(Simples), Parametro(e.UF),
                      NumeroOuNulo(CNAE), NumeroOuNulo(FPAS), Parametro(RazaoSocial), Parametro(e.Logradouro),
                      Parametro(e.Bairro), NumeroOuNulo(e.CEP), Parametro(e.Cidade), NumeroOuNulo(DDD),
                      NumeroOuNulo(Telefone), Parametro::TextoOuNulo(Email)});
        transacao.Commit();
        // Estado is updated only after the commit, so a failure leaves the object's role as it
        // was.
        Estado = kPapelEmpregador;
    } catch (const EBancoDados& e) {
        RegistraFalhaBanco(e);
        DefineCodigoMensagem("0144");
        return false;
    }
    return true;
}

bool TEmpresa::AlteraEmpresa() {
    LimpaCodigoMensagem();
    TEndereco& e = Endereco();
    try {
        // Updates the same columns as the insert, except contact, e-mail and role. The role is
        // changed only by IncluiEmpresa and ExcluiEmpresa.
        BD().ExecSQL("UPDATE QMDTBG02_EMPRESA SET NU_SIMPLES = ?, SG_UF = ?, NU_IBGE = ?, NU_INSS = ?, NO_RAZAO_SOCIAL = ?,"
                     " DE_LOGRADOURO = ?, NO_BAIRRO = ?, NU_CEP = ?, NO_LOCALIDADE = ?, NU_DDD = ?, NU_TELEFONE = ?"
                     " WHERE NU_TIPO_INSO_EMPRA = ? AND NU_INSCRICAO = ?",
                     {Parametro::InteiroOuNulo(Simples), Parametro(e.UF), NumeroOuNulo(CNAE), NumeroOuNulo(FPAS),
                      Parametro(RazaoSocial), Parametro(e.Logradouro), Parametro(e.Bairro), NumeroOuNulo(e.CEP),
                      Parametro(e.Cidade), NumeroOuNulo(DDD), NumeroOuNulo(Telefone), Parametro(TipoInscricao),
                      Numero(NumeroInscricao())});
    } catch (const EBancoDados& e) {
        RegistraFalhaBanco(e);
        DefineCodigoMensagem("0144");
        return false;
    }
    return true;
}

bool TEmpresa::ExcluiEmpresa() {
    LimpaCodigoMensagem();
    // Type and number are bound once and reused by every statement below.
    const Parametros chave{Parametro(TipoInscricao), Numero(NumeroInscricao())};
    const char* filtro = " WHERE NU_TIPO_INSO_EMPRA = ? AND NU_INSCRICAO = ?";
    std::string papel;
    try {
        TTransacao transacao(BD());
        // The role is read from the table, not trusted from the loaded fields.
        auto r = BD().Query(std::string("SELECT IC_ESTADO_EMPRESA FROM QMDTBG02_EMPRESA") + filtro, chave);
        papel = r->IsEmpty() ? "" : std::string(Apara(r->FieldByName("IC_ESTADO_EMPRESA").AsString()));
        // An early return here happens before Commit, so nothing is written for a row that is only
        // the responsible party or is missing.
        if (papel != kPapelEmpregador && papel != kPapelAmbos) return true;  // not an employer: nothing to delete

        // Workers whose only links are with this employer go with them; a worker who also
        // works elsewhere stays. Decided before the links are gone.
        BD().ExecSQL("DELETE FROM QMDTBG03_EMPREGADO EMPR"
                     " WHERE EXISTS (SELECT 1 FROM QMDTBG04_VINCULO_EMPREGATICIO VINC WHERE VINC.NU_PIS = EMPR.NU_PIS"
                     "   AND VINC.NU_TIPO_INSO_EMPRA = ? AND VINC.NU_INSCRICAO = ?)"
                     " AND NOT EXISTS (SELECT 1 FROM QMDTBG04_VINCULO_EMPREGATICIO VINC WHERE VINC.NU_PIS = EMPR.NU_PIS"
                     "   AND (VINC.NU_TIPO_INSO_EMPRA <> ? OR VINC.NU_INSCRICAO <> ?))",
                     {chave[0], chave[1], chave[0], chave[1]});
        // Every table of a link, dependants first.
        for (const char* tabela : {"QMDTBG10_CONTA_EMPREGADO_FGTS", "QMDTBG07_COMPLEMENTO_SALDO",
                                   "QMDTBG06_INFORMACAO_RESCISAO", "QMDTBG05_ALTERACAO_CADASTRAL",
                                   "QMDTBG04_VINCULO_EMPREGATICIO"})
            BD().ExecSQL(std::string("DELETE FROM ") + tabela + filtro, chave);

        if (papel == kPapelEmpregador) {
            // The guard on 'E' stops the delete if the row's role changed after it was read.
            BD().ExecSQL(std::string("DELETE FROM QMDTBG02_EMPRESA") + filtro + " AND IC_ESTADO_EMPRESA = 'E'", chave);
        } else {
            // Also the responsible party: the row stays in that role only.
            BD().ExecSQL(std::string("UPDATE QMDTBG02_EMPRESA SET IC_ESTADO_EMPRESA = 'R', NU_SIMPLES = NULL,"
                                     " NU_IBGE = NULL, NU_INSS = NULL") +
                             filtro + " AND IC_ESTADO_EMPRESA = 'A'",
                         chave);
        }
        transacao.Commit();
    } catch (const EBancoDados& e) {
        RegistraFalhaBanco(e);
        DefineCodigoMensagem("0144");
        // The exception is raised again after the message is set, so callers see the failure and
        // the code "0144".
        throw;
    }
    // The loaded object follows the table change only after a successful commit. An 'E' row keeps
    // its fields even though the row is gone.
    if (papel == kPapelAmbos) {
        Estado = kPapelResponsavel;
        Simples = 0;
        CNAE.clear();
        FPAS.clear();
    }
    return true;
}

}  // namespace quil
