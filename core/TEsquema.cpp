/*
 * Reads the schema version recorded in QMDTBT22_PARAMETRO_SISTEMA and moves a database forward
 * through a fixed chain of upgrade steps. Each entry of kPassos gives the version range it applies
 * to and a function that records its target version and then changes structure or data.
 * AtualizaEsquema reads the version again before every step, so one call takes a 2.0.0 database
 * through all three steps in order. A failing step is collected in the result instead of being
 * raised, and any transaction it left open is rolled back. The caller must have no transaction
 * open.
 */
#include "core/TEsquema.h"

#include <stdexcept>

namespace quil {

namespace {

// Trailing blanks go first, then the leading ones are skipped; a CHAR column comes back padded,
// e.g. "2.0.2   " gives "2.0.2".
std::string Apara(std::string s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    return s.substr(i);
}

TConjuntoPtr LinhaVersao(TIbxUtils& db) {
    // An empty table gives an empty result, which both readers below turn into "" or NullDate.
    return db.Query(
        "SELECT FIRST 1 CO_VERSAO_SISTEMA, DT_VERSAO_SISTEMA FROM QMDTBT22_PARAMETRO_SISTEMA "
        "ORDER BY DT_VERSAO_SISTEMA DESC");
}

// Versions compare as texts, character by character.
bool NaFaixa(const std::string& versao, const char* desde, const char* ate) {
    // Lower bound inclusive, upper exclusive: "2.0.2" falls in ["2.0.2", "2.0.3") but not in
    // ["2.0.0", "2.0.2"). An empty version compares below "2.0.0", so a table without rows runs no
    // step.
    return versao.compare(desde) >= 0 && versao.compare(ate) < 0;
}

void GravaVersao(TIbxUtils& db, const char* versao, TDateTime data) {
    // No WHERE: every row of the table takes the new version.
    db.ExecSQL("UPDATE  QMDTBT22_PARAMETRO_SISTEMA SET CO_VERSAO_SISTEMA = ? ,DT_VERSAO_SISTEMA = ?",
               {versao, Parametro::Data(data)});
}

// The version goes first, in a transaction of its own: a structural change that fails is
// not tried again at the next start.
void GravaVersaoConfirmada(TIbxUtils& db, const char* versao, TDateTime data) {
    // AtualizaEsquema guarantees no transaction is open here, so TTransacao starts its own and
    // this Commit really commits.
    TTransacao t(db);
    GravaVersao(db, versao, data);
    t.Commit();
}

// The constraints are dropped and re-added in dependency order: the foreign key of QMDTBG21 that
// points at QMDTBG20's primary key is dropped before that key, and QMDTBG20's primary key is added
// back before the foreign key that references it.
void Passo202(TIbxUtils& db) {
    GravaVersaoConfirmada(db, "2.0.2", EncodeDate(2007, 8, 13));
    static const char* const kComandos[] = {
        "ALTER TABLE QMDTBG21_EMPREGADO_HMLGO DROP CONSTRAINT PK_QMDTBG21_EMPREGADO_HMLGO",
        "ALTER TABLE QMDTBG21_EMPREGADO_HMLGO DROP CONSTRAINT FK_QMDTBG21_FK_QMDTBG_QMDTBG20",
        "ALTER TABLE QMDTBG20_EMPRESA_HMLGO DROP CONSTRAINT PK_QMDTBG20_EMPRESA_HMLGO",
        "ALTER TABLE QMDTBG20_EMPRESA_HMLGO DROP CONSTRAINT FK_QMDTBG20_FK_QMDTBG_QMDTBG19",
        "ALTER TABLE QMDTBG21_EMPREGADO_HMLGO ALTER NU_LINHA_ARQUIVO_EMPREGADO TYPE NUMERIC(5, 0)",
        "ALTER TABLE QMDTBG21_EMPREGADO_HMLGO ALTER NU_LINHA_ARQUIVO_EMPRESA TYPE NUMERIC(5, 0)",
        "ALTER TABLE QMDTBG20_EMPRESA_HMLGO ALTER NU_LINHA_ARQUIVO_EMPRESA TYPE NUMERIC(5, 0)",
        "ALTER TABLE QMDTBG21_EMPREGADO_HMLGO ALTER CO_HOMOLOGACAO_KORVA TYPE CHAR(23)",
        "ALTER TABLE \"QMDTBG20_EMPRESA_HMLGO\" ADD CONSTRAINT \"PK_QMDTBG20_EMPRESA_HMLGO\" "
        "PRIMARY KEY (\"NU_IDENTIFICADOR_ARQUIVO\", \"NU_LINHA_ARQUIVO_EMPRESA\")",
        "ALTER TABLE \"QMDTBG20_EMPRESA_HMLGO\" ADD CONSTRAINT \"FK_QMDTBG20_FK_QMDTBG_QMDTBG19\" "
        "FOREIGN KEY (\"NU_IDENTIFICADOR_ARQUIVO\") REFERENCES \"QMDTBG19_RESPONSAVEL_HMLGO\" "
        "(\"NU_IDENTIFICADOR_ARQUIVO\") ON UPDATE CASCADE ON DELETE CASCADE",
        "ALTER TABLE \"QMDTBG21_EMPREGADO_HMLGO\" ADD CONSTRAINT \"PK_QMDTBG21_EMPREGADO_HMLGO\" "
        "PRIMARY KEY (\"NU_IDENTIFICADOR_ARQUIVO\", \"NU_LINHA_ARQUIVO_EMPRESA\", \"NU_LINHA_ARQUIVO_EMPREGADO\")",
        "ALTER TABLE \"QMDTBG21_EMPREGADO_HMLGO\" ADD CONSTRAINT \"FK_QMDTBG21_FK_QMDTBG_QMDTBG20\" "
        "FOREIGN KEY (\"NU_IDENTIFICADOR_ARQUIVO\", \"NU_LINHA_ARQUIVO_EMPRESA\") REFERENCES "
        "\"QMDTBG20_EMPRESA_HMLGO\" (\"NU_IDENTIFICADOR_ARQUIVO\", \"NU_LINHA_ARQUIVO_EMPRESA\") "
        "ON UPDATE CASCADE ON DELETE CASCADE",
    };
    // Each in its own short transaction.
    for (const char* sql : kComandos) db.ExecSQL(sql);
}

// Like Passo202, the version is committed first, so a failure of the ALTER is not tried again at
// the next start.
void Passo203(TIbxUtils& db) {
    GravaVersaoConfirmada(db, "2.0.3", EncodeDate(2008, 3, 1));
    db.ExecSQL("ALTER TABLE QMDTBG21_EMPREGADO_HMLGO ALTER CO_HOMOLOGACAO_KORVA TYPE CHAR(23)");
}

// Unlike the other steps, the version row here is written in the same transaction as the data,
// with the date of the current schema version.
void Passo204(TIbxUtils& db) {
    struct Ocupacao {
        const char* codigo;
        const char* descricao;
    };
    static const Ocupacao kNovas[] = {
        {"001115", "Gestores Publicos"},
        {"002212", "Biomedicos"},
        {"002239", "Terapeutas ocupacionais e afins"},
        {"005135", "Trabalhadores auxiliares nos servicos de alimentacao"},
        {"005136", "Churrasqueiros, pizzaiolos e sushimen"},
        {"005143", "Trabalhadores nos servicos de manutencao de edificacoes"},
        {"005153", "Trabalhadores de atencao, defesa e protecao a pessoas em situacao de risco"},
    };
    // Version, correction and insertions succeed or fail together.
    TTransacao t(db);
    GravaVersao(db, "2.0.4", DataVersaoEsquemaAtual());
    db.ExecSQL("UPDATE QMDTBT05_OCUPACAO_NIVEL_4 SET  DE_OCUPACAO = ? WHERE CO_CBO = ?",
               {"Fonoaudiologos", "002238"});
    // Prepared once and run for each row. The INSERT has no column list, so it relies on the table
    // having exactly code and description, in that order.
    auto insere = db.Prepara("INSERT INTO QMDTBT05_OCUPACAO_NIVEL_4 VALUES (?, ?)");
    // A transaction is already open, so ExecSQL neither starts nor commits one per row; everything
    // waits for t.Commit.
    for (const auto& o : kNovas) db.ExecSQL(*insere, {o.codigo, o.descricao});
    t.Commit();
}

// desde is inclusive and para exclusive; para is also the version the step writes and the name
// reported in the result.
struct Passo {
    const char* desde;
    const char* para;
    void (*executa)(TIbxUtils&);
};

// The steps form a chain: each step's para is the next step's desde, which is what lets one run go
// from 2.0.0 to 2.0.4.
constexpr Passo kPassos[] = {
    {"2.0.0", "2.0.2", Passo202},
    {"2.0.2", "2.0.3", Passo203},
    {"2.0.3", "2.0.4", Passo204},
};

}  // namespace

// The date Passo204 writes into the version row.
TDateTime DataVersaoEsquemaAtual() { return EncodeDate(2009, 5, 11); }

std::string VersaoSistema(TIbxUtils& db) {
    auto r = LinhaVersao(db);
    return r->IsEmpty() ? std::string() : Apara(r->FieldByName("CO_VERSAO_SISTEMA").AsString());
}

TDateTime DataVersaoSistema(TIbxUtils& db) {
    auto r = LinhaVersao(db);
    return r->IsEmpty() ? NullDate : r->FieldByName("DT_VERSAO_SISTEMA").AsDateTime();
}

TResultadoAtualizacao AtualizaEsquema(TIbxUtils& db) {
    // Each step uses TTransacao, which would join an open transaction: its commit would not
    // happen, and the rollback after a failure would undo the caller's work too.
    if (db.InTransaction())
        throw std::logic_error("AtualizaEsquema não pode rodar dentro de uma transação aberta");
    TResultadoAtualizacao resultado;
    for (const Passo& passo : kPassos) {
        // Read again before each step: one start takes 2.0.0 through every step.
        if (!NaFaixa(VersaoSistema(db), passo.desde, passo.para)) continue;
        try {
            passo.executa(db);
            resultado.aplicados.emplace_back(passo.para);
        } catch (const std::exception& e) {
            // The rest of the step is skipped; what it left open is undone.
            if (db.InTransaction()) {
                // A failure of the rollback itself is ignored, so the recorded failure stays the
                // step's own message.
                try {
                    db.Rollback();
                } catch (...) {
                }
            }
            // Recorded as "<version>: <engine message>", e.g. "2.0.3: ...".
            resultado.falhas.push_back(std::string(passo.para) + ": " + e.what());
        }
    }
    return resultado;
}

}  // namespace quil
