// Schema version and the upgrade steps, on databases shaped as older versions left them.
#include <gtest/gtest.h>

#include "core/TEsquema.h"
#include "support/BancoTeste.h"

using namespace quil;
using namespace quil::teste;

namespace {

// The seven occupation codes that the 2.0.4 step inserts; OcupacoesAntigas removes them and
// OcupacoesNovasPresentes counts them back.
const char* const kOcupacoesNovas[] = {"001115", "002212", "002239", "005135", "005136", "005143", "005153"};
// An older description placed on code 002238; a 2.0.4 step that did not run, or was undone, must
// leave it exactly as it is.
const char* const kTextoAntigo = "Fonoaudiólogo (texto anterior)";

// Removes trailing blanks only, because CHAR columns and the system table names pad their values
// with spaces on the right.
std::string Apara(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// Each test gets a fresh temporary database from banco_, reshapes parts of it to look as an older
// version left them, sets the recorded version, and then calls AtualizaEsquema.
class Esquema : public ::testing::Test {
protected:
    // All helpers go through this accessor, so every statement runs on the same connection that
    // AtualizaEsquema receives.
    TIbxUtils& db() { return banco_.db(); }

    // Occupations as a database before 2.0.4 had them.
    void OcupacoesAntigas() {
        // Deleting by key changes nothing when a code is already absent, so this can run on any
        // starting state.
        for (const char* codigo : kOcupacoesNovas)
            db().ExecSQL("DELETE FROM QMDTBT05_OCUPACAO_NIVEL_4 WHERE CO_CBO = ?", {codigo});
        db().ExecSQL("UPDATE QMDTBT05_OCUPACAO_NIVEL_4 SET DE_OCUPACAO = ? WHERE CO_CBO = '002238'", {kTextoAntigo});
    }

    // Identification key tables as version 2.0.0 created them: narrower line numbers and key,
    // a worker key without the employer line, references without cascade. One loaded file.
    void HomologacaoAntiga() {
        const char* comandos[] = {
            "DROP TABLE QMDTBG21_EMPREGADO_HMLGO",
            "DROP TABLE QMDTBG20_EMPRESA_HMLGO",
            "CREATE TABLE QMDTBG20_EMPRESA_HMLGO (NU_IDENTIFICADOR_ARQUIVO INTEGER NOT NULL, "
            "NU_LINHA_ARQUIVO_EMPRESA NUMERIC(4,0) NOT NULL, NU_TIPO_INSCRICAO_EMPRESA SMALLINT, "
            "NU_INSCRICAO_EMPRESA NUMERIC(14,0), NO_RAZAO_SOCIAL VARCHAR(40), NU_ESTABELECIMENTO VARCHAR(14), "
            "NU_IDENTIFICADOR_GUIA VARCHAR(17), CO_MENSAGEM VARCHAR(4), DE_MENSAGEM VARCHAR(341), "
            "CONSTRAINT PK_QMDTBG20_EMPRESA_HMLGO PRIMARY KEY (NU_IDENTIFICADOR_ARQUIVO, NU_LINHA_ARQUIVO_EMPRESA), "
            "CONSTRAINT FK_QMDTBG20_FK_QMDTBG_QMDTBG19 FOREIGN KEY (NU_IDENTIFICADOR_ARQUIVO) "
            "REFERENCES QMDTBG19_RESPONSAVEL_HMLGO (NU_IDENTIFICADOR_ARQUIVO))",
            "CREATE TABLE QMDTBG21_EMPREGADO_HMLGO (NU_IDENTIFICADOR_ARQUIVO INTEGER NOT NULL, "
            "NU_LINHA_ARQUIVO_EMPRESA NUMERIC(4,0) NOT NULL, NU_LINHA_ARQUIVO_EMPREGADO NUMERIC(4,0) NOT NULL, "
            "NU_PIS NUMERIC(11,0), NO_EMPREGADO VARCHAR(70), NU_CATEGORIA SMALLINT, DT_ADMISSAO DATE, "
            "CO_MOVIMENTACAO VARCHAR(2), DT_MOVIMENTACAO DATE, CO_SAQUE VARCHAR(3), NU_EMPREGADO VARCHAR(11), "
            "NU_ESTABELECIMENTO VARCHAR(14), NU_IDENTIFICADOR_GUIA VARCHAR(17), CO_HOMOLOGACAO_KORVA CHAR(20), "
            "DT_VALIDADE_GUIA DATE, SG_BASE_DADOS VARCHAR(2), CO_MENSAGEM VARCHAR(4), DE_MENSAGEM VARCHAR(341), "
            "CONSTRAINT PK_QMDTBG21_EMPREGADO_HMLGO PRIMARY KEY (NU_IDENTIFICADOR_ARQUIVO, NU_LINHA_ARQUIVO_EMPREGADO), "
            "CONSTRAINT FK_QMDTBG21_FK_QMDTBG_QMDTBG20 FOREIGN KEY (NU_IDENTIFICADOR_ARQUIVO, NU_LINHA_ARQUIVO_EMPRESA) "
            "REFERENCES QMDTBG20_EMPRESA_HMLGO (NU_IDENTIFICADOR_ARQUIVO, NU_LINHA_ARQUIVO_EMPRESA))",
            "INSERT INTO QMDTBG19_RESPONSAVEL_HMLGO (NU_IDENTIFICADOR_ARQUIVO, NO_RAZAO_SOCIAL) VALUES (1, 'RESP')",
            "INSERT INTO QMDTBG20_EMPRESA_HMLGO (NU_IDENTIFICADOR_ARQUIVO, NU_LINHA_ARQUIVO_EMPRESA) VALUES (1, 2)",
            "INSERT INTO QMDTBG21_EMPREGADO_HMLGO (NU_IDENTIFICADOR_ARQUIVO, NU_LINHA_ARQUIVO_EMPRESA, "
            "NU_LINHA_ARQUIVO_EMPREGADO, CO_HOMOLOGACAO_KORVA) VALUES (1, 2, 3, 'CHAVE')",
        };
        // The order matters: each insert needs the row its reference points to, and the recreated
        // tables need the responsible table they refer to.
        for (const char* sql : comandos) db().ExecSQL(sql);
    }

    // The statement has no WHERE, so it sets every row of the parameter table, however many there
    // are.
    void DefineVersao(const std::string& versao, TDateTime data) {
        db().ExecSQL("UPDATE QMDTBT22_PARAMETRO_SISTEMA SET CO_VERSAO_SISTEMA = ?, DT_VERSAO_SISTEMA = ?",
                     {versao, Parametro::Data(data)});
    }

    // Returns the description of one occupation code, or the marker below when the code has no
    // row.
    std::string Ocupacao(const char* codigo) {
        auto r = db().Query("SELECT DE_OCUPACAO FROM QMDTBT05_OCUPACAO_NIVEL_4 WHERE CO_CBO = ?", {codigo});
        // "<nenhuma>" marks a missing row, so callers can compare plain strings and can tell a
        // missing code from a description.
        return r->IsEmpty() ? "<nenhuma>" : r->FieldByName("DE_OCUPACAO").AsString();
    }
    // Counts how many of the seven codes have a row, from 0 to 7.
    int OcupacoesNovasPresentes() {
        int n = 0;
        // The comparison yields a bool that adds as 0 or 1, so the sum is the number of codes
        // found.
        for (const char* codigo : kOcupacoesNovas) n += Ocupacao(codigo) != "<nenhuma>";
        return n;
    }
    // The columns of a constraint's index, in order; empty when the constraint does not exist.
    std::vector<std::string> ColunasDaRestricao(const char* nome) {
        // Joins the constraint to the segments of its index in the Firebird system tables; ORDER
        // BY field position keeps the key's column order, which the tests compare as a whole.
        auto r = db().Query("SELECT S.RDB$FIELD_NAME AS COLUNA FROM RDB$RELATION_CONSTRAINTS C "
                            "JOIN RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = C.RDB$INDEX_NAME "
                            "WHERE C.RDB$CONSTRAINT_NAME = ? ORDER BY S.RDB$FIELD_POSITION",
                            {nome});
        std::vector<std::string> colunas;
        // Apara is needed because the system tables store names as padded CHAR.
        for (r->First(); !r->Eof(); r->Next()) colunas.push_back(Apara(r->FieldByName("COLUNA").AsString()));
        return colunas;
    }
    // A missing foreign key gives "<nenhuma>", which also differs from "CASCADE", so callers can
    // tell the two cases apart.
    std::string RegraExclusao(const char* fk) {
        auto r = db().Query("SELECT RDB$DELETE_RULE AS R FROM RDB$REF_CONSTRAINTS WHERE RDB$CONSTRAINT_NAME = ?", {fk});
        return r->IsEmpty() ? "<nenhuma>" : Apara(r->FieldByName("R").AsString());
    }
    // True only while all four marks of the 2.0.0 layout remain: the CHAR(20) key, the four-digit
    // employer line, a two-column worker primary key and no cascade on the employer reference.
    // Tests use it to show the key-table steps did not run.
    bool HomologacaoContinuaAntiga() {
        return TipoColuna(db(), "QMDTBG21_EMPREGADO_HMLGO", "CO_HOMOLOGACAO_KORVA") == "CHAR(20)" &&
               TipoColuna(db(), "QMDTBG20_EMPRESA_HMLGO", "NU_LINHA_ARQUIVO_EMPRESA") == "NUMERIC(4,0)" &&
               ColunasDaRestricao("PK_QMDTBG21_EMPREGADO_HMLGO").size() == 2 &&
               RegraExclusao("FK_QMDTBG20_FK_QMDTBG_QMDTBG19") != "CASCADE";
    }

    // A new temporary database for each test, so one test's reshaping never reaches another.
    BancoTemporario banco_;
};

// Starting from 2.0.0, every step runs in ascending order, and the recorded version and date
// become those of the last step.
TEST_F(Esquema, Versao200PassaPorTodosOsPassos) {
    HomologacaoAntiga();
    OcupacoesAntigas();
    DefineVersao("2.0.0", EncodeDate(2007, 1, 15));

    // r carries the versions applied, in order, and one failure text per step that failed.
    const auto r = AtualizaEsquema(db());
    EXPECT_EQ(r.aplicados, (std::vector<std::string>{"2.0.2", "2.0.3", "2.0.4"}));
    // The message after << is built only when the expectation fails, so front() runs only on a
    // non-empty list.
    EXPECT_TRUE(r.falhas.empty()) << r.falhas.front();
    EXPECT_EQ(VersaoSistema(db()), "2.0.4");
    EXPECT_EQ(DataVersaoSistema(db()), EncodeDate(2009, 5, 11));

    // Key changes of the identification key tables.
    EXPECT_EQ(TipoColuna(db(), "QMDTBG20_EMPRESA_HMLGO", "NU_LINHA_ARQUIVO_EMPRESA"), "NUMERIC(5,0)");
    // Both line columns grow from 4 to 5 digits, in the worker table and the employer table alike.
    EXPECT_EQ(TipoColuna(db(), "QMDTBG21_EMPREGADO_HMLGO", "NU_LINHA_ARQUIVO_EMPRESA"), "NUMERIC(5,0)");
    EXPECT_EQ(TipoColuna(db(), "QMDTBG21_EMPREGADO_HMLGO", "NU_LINHA_ARQUIVO_EMPREGADO"), "NUMERIC(5,0)");
    EXPECT_EQ(TipoColuna(db(), "QMDTBG21_EMPREGADO_HMLGO", "CO_HOMOLOGACAO_KORVA"), "CHAR(23)");
    // Each primary key is compared column by column and in order, not just by count.
    EXPECT_EQ(ColunasDaRestricao("PK_QMDTBG20_EMPRESA_HMLGO"),
              (std::vector<std::string>{"NU_IDENTIFICADOR_ARQUIVO", "NU_LINHA_ARQUIVO_EMPRESA"}));
    EXPECT_EQ(ColunasDaRestricao("PK_QMDTBG21_EMPREGADO_HMLGO"),
              (std::vector<std::string>{"NU_IDENTIFICADOR_ARQUIVO", "NU_LINHA_ARQUIVO_EMPRESA",
                                        "NU_LINHA_ARQUIVO_EMPREGADO"}));
    // After the upgrade, both references cascade on delete.
    EXPECT_EQ(RegraExclusao("FK_QMDTBG20_FK_QMDTBG_QMDTBG19"), "CASCADE");
    EXPECT_EQ(RegraExclusao("FK_QMDTBG21_FK_QMDTBG_QMDTBG20"), "CASCADE");
    // The loaded file survived and now goes as a whole.
    auto linha = db().Query("SELECT CO_HOMOLOGACAO_KORVA FROM QMDTBG21_EMPREGADO_HMLGO");
    // One row shows the existing data survived the table rebuild with its key value.
    ASSERT_EQ(linha->RecordCount(), 1);
    EXPECT_EQ(Apara(linha->FieldByName("CO_HOMOLOGACAO_KORVA").AsString()), "CHAVE");
    // Deleting only the responsible row must now remove the whole file through both cascades; zero
    // rows in each child table proves both references cascade.
    db().ExecSQL("DELETE FROM QMDTBG19_RESPONSAVEL_HMLGO WHERE NU_IDENTIFICADOR_ARQUIVO = 1");
    EXPECT_EQ(ContaLinhas(db(), "QMDTBG20_EMPRESA_HMLGO"), 0);
    EXPECT_EQ(ContaLinhas(db(), "QMDTBG21_EMPREGADO_HMLGO"), 0);

    // Occupations.
    EXPECT_EQ(Ocupacao("002238"), "Fonoaudiologos");
    // 2.0.4 has rewritten 002238's description and inserted the new codes with their full
    // descriptions.
    EXPECT_EQ(Ocupacao("001115"), "Gestores Publicos");
    EXPECT_EQ(Ocupacao("005153"), "Trabalhadores de atencao, defesa e protecao a pessoas em situacao de risco");
    EXPECT_EQ(OcupacoesNovasPresentes(), 7);
}

// With 2.0.3 recorded, only the later step runs; the key tables keep their 2.0.0 shape, which
// shows steps are chosen by the recorded version rather than by inspecting the schema.
TEST_F(Esquema, Versao203SoRecebeAsOcupacoes) {
    HomologacaoAntiga();
    OcupacoesAntigas();
    DefineVersao("2.0.3", EncodeDate(2008, 3, 1));
    // An older row too: the version statement rewrites every row.
    db().ExecSQL("INSERT INTO QMDTBT22_PARAMETRO_SISTEMA VALUES ('2.0.2', '2007-08-13')");

    // AtualizaEsquema is called after the second parameter row is added, so it sees both rows.
    const auto r = AtualizaEsquema(db());
    EXPECT_EQ(r.aplicados, std::vector<std::string>{"2.0.4"});
    EXPECT_TRUE(r.falhas.empty());
    EXPECT_EQ(VersaoSistema(db()), "2.0.4");
    // A count of 2 shows the older 2.0.2 row was rewritten along with the current one.
    EXPECT_EQ(db().Query("SELECT COUNT(*) AS N FROM QMDTBT22_PARAMETRO_SISTEMA WHERE CO_VERSAO_SISTEMA = '2.0.4'")
                  ->FieldByName("N")
                  .AsInteger(),
              2);
    // The key tables were set up as 2.0.0 left them, yet 2.0.2 and 2.0.3 are not applied, because
    // the recorded version is already past them.
    EXPECT_TRUE(HomologacaoContinuaAntiga());
    EXPECT_EQ(Ocupacao("002238"), "Fonoaudiologos");
    EXPECT_EQ(OcupacoesNovasPresentes(), 7);
}

// Combines the fixture with a string parameter, so the same body runs once for each recorded
// version.
class EsquemaSemPassos : public Esquema, public ::testing::WithParamInterface<const char*> {};

// No step may run for these versions: nothing is applied, nothing fails, and neither the recorded
// version nor the date changes.
TEST_P(EsquemaSemPassos, NadaMuda) {
    HomologacaoAntiga();
    OcupacoesAntigas();
    // The recorded version is the parameter itself, so the check below expects exactly that text
    // back.
    DefineVersao(GetParam(), EncodeDate(2005, 6, 1));

    const auto r = AtualizaEsquema(db());
    EXPECT_TRUE(r.aplicados.empty());
    EXPECT_TRUE(r.falhas.empty());
    EXPECT_EQ(VersaoSistema(db()), GetParam());
    // The date is untouched too, so nothing rewrote the parameter rows.
    EXPECT_EQ(DataVersaoSistema(db()), EncodeDate(2005, 6, 1));
    EXPECT_TRUE(HomologacaoContinuaAntiga());
    EXPECT_EQ(Ocupacao("002238"), kTextoAntigo);
    EXPECT_EQ(OcupacoesNovasPresentes(), 0);
}

// 2.0.4 and later are current; anything below 2.0.0 comes in through the restore instead.
INSTANTIATE_TEST_SUITE_P(Versoes, EsquemaSemPassos, ::testing::Values("2.0.4", "2.1", "1.3.3", "1.9.9"));

// The whole 2.0.4 step runs as one unit: a failing insert also undoes the description update and
// the inserts before it, and leaves the version where it was.
TEST_F(Esquema, FalhaNoPasso204DesfazOPassoInteiroEVoltaATentar) {
    // The key tables are not reshaped here, because only the 2.0.4 step is under test.
    OcupacoesAntigas();
    // The last of the seven is already there: its insert breaks the key.
    db().ExecSQL("INSERT INTO QMDTBT05_OCUPACAO_NIVEL_4 VALUES ('005153', 'Já cadastrada')");
    DefineVersao("2.0.3", EncodeDate(2008, 3, 1));

    // r is not const because the second run below assigns to it.
    auto r = AtualizaEsquema(db());
    EXPECT_TRUE(r.aplicados.empty());
    ASSERT_EQ(r.falhas.size(), 1u);
    // rfind with position 0 only matches at the start, so this is a starts-with check; failures
    // begin with the step's version, a colon and a space.
    EXPECT_EQ(r.falhas[0].rfind("2.0.4: ", 0), 0u) << r.falhas[0];
    // The failed step leaves no transaction open on the connection.
    EXPECT_FALSE(db().InTransaction());
    EXPECT_EQ(VersaoSistema(db()), "2.0.3");
    EXPECT_EQ(DataVersaoSistema(db()), EncodeDate(2008, 3, 1));
    EXPECT_EQ(Ocupacao("002238"), kTextoAntigo);
    // The one present is the 005153 row inserted above; the six inserted by the step were rolled
    // back.
    EXPECT_EQ(OcupacoesNovasPresentes(), 1);

    // The next start tries the step again.
    db().ExecSQL("DELETE FROM QMDTBT05_OCUPACAO_NIVEL_4 WHERE CO_CBO = '005153'");
    // The recorded version is still 2.0.3, so the next run picks the step again, and this time it
    // succeeds.
    r = AtualizaEsquema(db());
    EXPECT_EQ(r.aplicados, std::vector<std::string>{"2.0.4"});
    EXPECT_EQ(VersaoSistema(db()), "2.0.4");
    EXPECT_EQ(OcupacoesNovasPresentes(), 7);
}

// 2.0.2 behaves differently from 2.0.4: the statements that ran before the failure are kept, the
// failure is reported, the version still moves on, and the later steps run.
TEST_F(Esquema, FalhaNoPasso202GuardaAVersaoESegueParaOsProximos) {
    HomologacaoAntiga();
    OcupacoesAntigas();
    // The worker table lost its reference: the step's second statement cannot drop it.
    db().ExecSQL("ALTER TABLE QMDTBG21_EMPREGADO_HMLGO DROP CONSTRAINT FK_QMDTBG21_FK_QMDTBG_QMDTBG20");
    // 2.0.0 means all three steps are due, so 2.0.3 and 2.0.4 follow the failing 2.0.2.
    DefineVersao("2.0.0", EncodeDate(2007, 1, 15));

    // Exactly one failure, from 2.0.2, and the two later steps applied.
    auto r = AtualizaEsquema(db());
    ASSERT_EQ(r.falhas.size(), 1u);
    EXPECT_EQ(r.falhas[0].rfind("2.0.2: ", 0), 0u) << r.falhas[0];
    EXPECT_EQ(r.aplicados, (std::vector<std::string>{"2.0.3", "2.0.4"}));
    EXPECT_EQ(VersaoSistema(db()), "2.0.4");
    // The first statement ran, the rest of the step did not; 2.0.3 widened the key column.
    EXPECT_TRUE(ColunasDaRestricao("PK_QMDTBG21_EMPREGADO_HMLGO").empty());
    EXPECT_EQ(ColunasDaRestricao("PK_QMDTBG20_EMPRESA_HMLGO").size(), 2u);
    EXPECT_EQ(TipoColuna(db(), "QMDTBG20_EMPRESA_HMLGO", "NU_LINHA_ARQUIVO_EMPRESA"), "NUMERIC(4,0)");
    EXPECT_EQ(TipoColuna(db(), "QMDTBG21_EMPREGADO_HMLGO", "CO_HOMOLOGACAO_KORVA"), "CHAR(23)");
    EXPECT_EQ(OcupacoesNovasPresentes(), 7);

    // Not tried again: the version already passed it.
    r = AtualizaEsquema(db());
    // The recorded version is now 2.0.4, so the partial 2.0.2 is never retried.
    EXPECT_TRUE(r.aplicados.empty());
    EXPECT_TRUE(r.falhas.empty());
}

// VersaoSistema and DataVersaoSistema read the row with the most recent date and trim blanks on
// both sides, so '  2.1.0 ' dated 2030 wins over '1.3.3' and reads as "2.1.0".
TEST_F(Esquema, VersaoEALinhaDeDataMaisRecenteSemEspacos) {
    // The fixture's own row is still present, so this row competes with two others.
    db().ExecSQL("INSERT INTO QMDTBT22_PARAMETRO_SISTEMA VALUES ('  2.1.0 ', '2030-01-01')");
    db().ExecSQL("INSERT INTO QMDTBT22_PARAMETRO_SISTEMA VALUES ('1.3.3', '2001-01-01')");
    EXPECT_EQ(VersaoSistema(db()), "2.1.0");
    EXPECT_EQ(DataVersaoSistema(db()), EncodeDate(2030, 1, 1));
    // 2.1.0 is above the last step, so nothing is applied.
    EXPECT_TRUE(AtualizaEsquema(db()).aplicados.empty());

    // With no rows, the version reads as "" and the date as NullDate, and AtualizaEsquema applies
    // nothing and reports no failure.
    db().ExecSQL("DELETE FROM QMDTBT22_PARAMETRO_SISTEMA");
    EXPECT_EQ(VersaoSistema(db()), "");
    EXPECT_EQ(DataVersaoSistema(db()), NullDate);
    const auto r = AtualizaEsquema(db());
    EXPECT_TRUE(r.aplicados.empty());
    EXPECT_TRUE(r.falhas.empty());
}

// AtualizaEsquema refuses with std::logic_error when the connection already has a transaction
// open.
TEST_F(Esquema, NaoRodaDentroDeUmaTransacaoAberta) {
    DefineVersao("2.0.3", EncodeDate(2008, 3, 1));
    // t keeps a transaction open for the rest of the scope, so it is still open during the call.
    TTransacao t(db());
    // The version is set to 2.0.3 first, so there is a step due, and the throw cannot come from a
    // run that had nothing to do.
    EXPECT_THROW(AtualizaEsquema(db()), std::logic_error);
}

}  // namespace
