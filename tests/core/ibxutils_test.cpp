// The database layer against a real embedded database file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <cstdio>
#include <cstdlib>

#include "core/TAplicacao.h"
#include "core/TIbxUtils.h"

namespace fs = std::filesystem;
using namespace quil;

namespace {

// Streams the whole file through its buffer, in binary, so the log's line endings and any carriage
// returns come back exactly as written.
std::string LeArquivo(const std::string& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// Each test suite gets one temporary folder, and each test gets its own database file and log
// inside it, so no test sees rows or log lines left by another.
class IbxUtilsTest : public ::testing::Test {
protected:
    // mkdtemp rewrites the XXXXXX in the array itself, so the template must be a writable array
    // and not a string literal; the BD folder and PreparaTravasBanco run once here, before any
    // SetUp creates a database.
    static void SetUpTestSuite() {
        char modelo[] = "/tmp/quil_ibx_XXXXXX";
        pasta_ = mkdtemp(modelo);
        TPastas p{pasta_ + "/"};
        fs::create_directories(p.Quil() + "BD");
        PreparaTravasBanco(p);
    }
    // Removing the folder takes every per-test .fdb and .log with it.
    static void TearDownTestSuite() { fs::remove_all(pasta_); }

    void SetUp() override {
        // The running test's name keys both the database file and the log file, so a test that
        // reads the log sees only its own statements.
        const std::string nome = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        caminho_ = pasta_ + "/" + nome + ".fdb";
        db_.DefineBanco(caminho_, "UMEQ_IBHK7532", "kqzt7351");
        db_.DefineArquivoLog(pasta_ + "/" + nome + ".log");
        // The fresh database gets one table whose columns span the kinds the tests read back:
        // integer key, text, fixed-width CHAR(5), two-decimal numeric, double, date, timestamp,
        // and a 14-digit numeric held as a 64-bit integer.
        db_.CriaBanco();
        db_.ExecSQL("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(40), C CHAR(5), "
                    "VALOR NUMERIC(15,2), FATOR DOUBLE PRECISION, DATA DATE, QUANDO TIMESTAMP, "
                    "GRANDE NUMERIC(14,0))");
    }

    static inline std::string pasta_;
    std::string caminho_;
    TIbxUtils db_;
};

// Helper that counts the rows of T through a query, so it reads whatever the current connection
// and transaction can see.
int Conta(TIbxUtils& db) { return db.Query("SELECT COUNT(*) AS N FROM T")->FieldByName("N").AsInteger(); }

TEST_F(IbxUtilsTest, ValoresVoltamComoForamGravados) {
    const TDateTime data = EncodeDate(2009, 5, 11);
    const TDateTime quando = EncodeDate(2026, 12, 12) + EncodeTime(23, 59, 58);
    // The eight values bind by position to the table's columns in declaration order; the
    // apostrophe and accented text travel as a bound value, so nothing in them needs quoting.
    db_.ExecSQL("INSERT INTO T VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                {1, "Ação O'Brien", "AB", Parametro::Dinheiro(1234.56), 0.123456789012, Parametro::Data(data),
                 Parametro::DataHora(quando), 12345678901234LL});
    // A blank text passed through TextoOuNulo and the NullDate passed through Data are both stored
    // as NULL, which the reads on the second row confirm.
    db_.ExecSQL("INSERT INTO T (ID, NOME, DATA, VALOR) VALUES (?, ?, ?, ?)",
                {2, Parametro::TextoOuNulo("  "), Parametro::Data(NullDate), Parametro::Dinheiro(0.29)});
    auto r = db_.Query("SELECT * FROM T ORDER BY ID");
    ASSERT_EQ(r->RecordCount(), 2);
    EXPECT_EQ(r->FieldByName("nome").AsString(), "Ação O'Brien");
    EXPECT_EQ(r->FieldByName("C").AsString(), "AB   ");  // CHAR keeps its width in characters
    EXPECT_DOUBLE_EQ(r->FieldByName("VALOR").AsFloat(), 1234.56);
    // Numeric text uses a decimal comma and only the stored digits: 1234.56 reads "1234,56", and
    // 0.29 below reads "0,29" with no binary rounding noise.
    EXPECT_EQ(r->FieldByName("VALOR").AsString(), "1234,56");
    EXPECT_DOUBLE_EQ(r->FieldByName("FATOR").AsFloat(), 0.123456789012);
    EXPECT_EQ(r->FieldByName("DATA").AsDateTime(), data);
    EXPECT_EQ(r->FieldByName("DATA").AsString(), "11/05/2009");
    // The timestamp comes back as a fractional day count, so it is compared within a tolerance
    // instead of exactly.
    EXPECT_NEAR(r->FieldByName("QUANDO").AsDateTime(), quando, 1e-9);
    EXPECT_EQ(r->FieldByName("GRANDE").AsInt64(), 12345678901234LL);
    r->Next();
    EXPECT_TRUE(r->FieldByName("NOME").IsNull());
    EXPECT_EQ(r->FieldByName("NOME").AsString(), "");
    EXPECT_EQ(r->FieldByName("DATA").AsDateTime(), NullDate);
    EXPECT_EQ(r->FieldByName("VALOR").AsString(), "0,29");
    // An unknown field name throws std::out_of_range rather than returning an empty field.
    EXPECT_THROW(r->FieldByName("NAO_EXISTE"), std::out_of_range);
}

TEST_F(IbxUtilsTest, TextoDoUsuarioNuncaAlteraOComando) {
    const std::string hostil = "x'); DELETE FROM T; --";
    // The text holds a quote, a statement separator and a comment marker, but as a bound parameter
    // it is stored verbatim, is found again by equality, and the count of 2 shows that no DELETE
    // ran.
    db_.ExecSQL("INSERT INTO T (ID, NOME) VALUES (1, ?)", {hostil});
    db_.ExecSQL("INSERT INTO T (ID, NOME) VALUES (2, ?)", {"outro"});
    auto r = db_.Query("SELECT ID FROM T WHERE NOME = ?", {hostil});
    ASSERT_EQ(r->RecordCount(), 1);
    EXPECT_EQ(r->FieldByName("ID").AsInteger(), 1);
    EXPECT_EQ(Conta(db_), 2);
}

TEST_F(IbxUtilsTest, CursorMarcaFimAoAvancarDaUltimaLinha) {
    for (int i = 1; i <= 3; ++i) db_.ExecSQL("INSERT INTO T (ID) VALUES (?)", {i});
    auto r = db_.Query("SELECT ID FROM T ORDER BY ID");
    std::vector<int> vistos;
    // Eof turns true only after Next steps past the last row, so the loop sees rows 1, 2 and 3,
    // and the fields keep the values of the last row.
    for (r->First(); !r->Eof(); r->Next()) vistos.push_back(r->FieldByName("ID").AsInteger());
    EXPECT_EQ(vistos, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(r->FieldByName("ID").AsInteger(), 3);  // stays on the last row

    // An empty result is at Eof at once, counts 0 rows, and answers its fields as NULL instead of
    // throwing.
    auto vazio = db_.Query("SELECT ID FROM T WHERE ID < 0");
    EXPECT_TRUE(vazio->Eof());
    EXPECT_EQ(vazio->RecordCount(), 0);
    EXPECT_TRUE(vazio->FieldByName("ID").IsNull());
}

// Row by row: every row in order with its own values (a NULL after a text reads NULL), and an
// error raised while reading closes the cursor, so that the same statement runs again.
TEST_F(IbxUtilsTest, PercorreEntregaLinhaALinha) {
    // The long text on row 1 comes before shorter and NULL values, so a buffer carried over from
    // one row to the next would show up in rows 2 and 3.
    db_.ExecSQL("INSERT INTO T (ID, NOME, VALOR) VALUES (1, 'um nome mais longo que o texto curto', 1.5)");
    db_.ExecSQL("INSERT INTO T (ID) VALUES (2)");
    db_.ExecSQL("INSERT INTO T (ID, NOME) VALUES (3, 'três')");
    const std::string sql = "SELECT ID, NOME, VALOR FROM T WHERE ID > ? ORDER BY ID";
    std::vector<std::string> vistos;
    auto le = [&](const TConjunto& r) {
        // Fields are read by position; a NULL VALOR reads as an empty string, which gives
        // "2:NULL:".
        vistos.push_back(r.Field(0).AsString() + ":" + (r.Field(1).IsNull() ? "NULL" : r.Field(1).AsString()) +
                         ":" + r.Field(2).AsString());
    };
    // Percorre runs the statement with the given parameters and calls the callback once per row;
    // the check below expects it to leave no transaction open.
    db_.Percorre(sql, {0}, le);
    EXPECT_EQ(vistos, (std::vector<std::string>{"1:um nome mais longo que o texto curto:1,5", "2:NULL:",
                                                "3:três:"}));
    EXPECT_FALSE(db_.InTransaction());

    int lidas = 0;
    // The callback throws on the second row; the same std::runtime_error must reach the caller,
    // and no transaction may remain open afterwards.
    EXPECT_THROW(db_.Percorre(sql, {0},
                              [&](const TConjunto&) {
                                  if (++lidas == 2) throw std::runtime_error("parou");
                              }),
                 std::runtime_error);
    EXPECT_FALSE(db_.InTransaction());
    vistos.clear();
    // With ID > 1 the same SQL returns rows 2 and 3, which shows that the statement runs again
    // after the error closed its cursor.
    db_.Percorre(sql, {1}, le);
    EXPECT_EQ(vistos.size(), 2u);
}

// Fields are found by name in any order of reading, and a name the select repeats answers its
// first column, whatever was read before it.
TEST_F(IbxUtilsTest, CampoPorNomeEmQualquerOrdemEComNomeRepetido) {
    db_.ExecSQL("INSERT INTO T (ID, NOME) VALUES (7, 'SETE')");
    // ID is selected twice, the second time as ID * 10 under the same alias; two passes with mixed
    // case must always answer 7, the value of the first column.
    auto r = db_.Query("SELECT ID, NOME, ID * 10 AS ID, 'X' AS OUTRO FROM T");
    for (int volta = 0; volta < 2; ++volta) {
        EXPECT_EQ(r->FieldByName("nome").AsString(), "SETE");
        EXPECT_EQ(r->FieldByName("ID").AsInteger(), 7);
        EXPECT_EQ(r->FieldByName("OUTRO").AsString(), "X");
        EXPECT_EQ(r->FieldByName("Id").AsInteger(), 7);
    }
    EXPECT_THROW(r->FieldByName("AUSENTE"), std::out_of_range);
}

// Outside a caller's transaction, each ExecSQL and Query commits on its own, so InTransaction
// stays false afterwards.
TEST_F(IbxUtilsTest, ForaDeUmBlocoCadaComandoConfirmaSozinho) {
    db_.ExecSQL("INSERT INTO T (ID) VALUES (1)");
    EXPECT_FALSE(db_.InTransaction());
    db_.Query("SELECT * FROM T");
    EXPECT_FALSE(db_.InTransaction());
    // A second attachment would not see uncommitted rows; reconnecting proves the commit.
    db_.Disconnect();
    db_.Connect();
    EXPECT_EQ(Conta(db_), 1);
}

// Once the caller starts a transaction, statements join it instead of committing it.
TEST_F(IbxUtilsTest, BlocoAbertoPeloChamadorFicaAbertoAteSeuFim) {
    db_.StartTransaction();
    db_.ExecSQL("INSERT INTO T (ID) VALUES (1)");
    db_.Query("SELECT * FROM T");
    EXPECT_TRUE(db_.InTransaction());
    // A failing statement inside the bracket leaves it active; the caller undoes all of it.
    EXPECT_THROW(db_.ExecSQL("INSERT INTO T (ID) VALUES (1)"), EBancoDados);
    EXPECT_TRUE(db_.InTransaction());
    EXPECT_THROW(db_.Query("SELECT NADA FROM T"), EBancoDados);
    EXPECT_TRUE(db_.InTransaction());
    // The rollback undoes the row inserted before the failures, so T is empty.
    db_.Rollback();
    EXPECT_EQ(Conta(db_), 0);

    db_.StartTransaction();
    db_.ExecSQL("INSERT INTO T (ID) VALUES (2)");
    db_.Commit();
    EXPECT_EQ(Conta(db_), 1);
    // A Commit with no open transaction raises EBancoDados.
    EXPECT_THROW(db_.Commit(), EBancoDados);
}

TEST_F(IbxUtilsTest, GuardaDesfazSemCommitENaoMexeEmBlocoExterno) {
    {
        // A TTransacao destroyed without Commit rolls back what it started, so T is still empty
        // after the block.
        TTransacao t(db_);
        db_.ExecSQL("INSERT INTO T (ID) VALUES (1)");
    }
    EXPECT_FALSE(db_.InTransaction());
    EXPECT_EQ(Conta(db_), 0);
    {
        TTransacao t(db_);
        db_.ExecSQL("INSERT INTO T (ID) VALUES (1)");
        {
            // A guard opened inside an already active transaction does not own it (Propria is
            // false); when it goes out of scope it neither commits nor rolls back, so the outer
            // Commit keeps both rows.
            TTransacao interna(db_);
            EXPECT_FALSE(interna.Propria());
            db_.ExecSQL("INSERT INTO T (ID) VALUES (2)");
        }
        EXPECT_TRUE(db_.InTransaction());
        t.Commit();
    }
    EXPECT_EQ(Conta(db_), 2);
}

TEST_F(IbxUtilsTest, ComandoPreparadoServeEmLaco) {
    auto cmd = db_.Prepara("INSERT INTO T (ID, NOME, VALOR) VALUES (?, ?, ?)");
    // The guard puts all 500 inserts into one transaction instead of one commit per row.
    TTransacao t(db_);
    for (int i = 1; i <= 500; ++i)
        db_.ExecSQL(*cmd, {i, "nome " + std::to_string(i), Parametro::Dinheiro(i * 0.01)});
    t.Commit();
    auto soma = db_.Query("SELECT SUM(VALOR) AS S FROM T");
    // The sum of i * 0.01 for i = 1..500 is 0.01 * 125250 = 1252.50, which reads back as "1252,5"
    // without the trailing zero.
    EXPECT_EQ(soma->FieldByName("S").AsString(), "1252,5");
    // Still usable after reconnecting.
    db_.Disconnect();
    db_.Connect();
    // The prepared statement still works after Disconnect and Connect, and inserts row 501.
    db_.ExecSQL(*cmd, {501, "x", Parametro::Dinheiro(1)});
    EXPECT_EQ(Conta(db_), 501);
    EXPECT_THROW(db_.ExecSQL(*cmd, {1}), EBancoDados);  // wrong number of values
}

// A prepared statement keeps the message layouts it was given: each row must still come back
// as bound, whatever kinds and widths the rows before it had.
TEST_F(IbxUtilsTest, ComandoPreparadoGravaCadaLinhaComoVeioQualquerQueSejaAAnterior) {
    auto cmd = db_.Prepara("INSERT INTO T (ID, NOME, C, VALOR, DATA, GRANDE) VALUES (?, ?, ?, ?, ?, ?)");
    const std::string quarenta(40, 'x');
    const TDateTime data = EncodeDate(2020, 2, 29);
    // Each case pairs the bound values with the expected columns NOME|C|VALOR|DATA|GRANDE as text.
    struct Caso {
        Parametros valores;
        const char* esperado;  // NOME|C|VALOR|DATA|GRANDE as read back
    };
    // The cases change kinds from row to row: values, then all NULLs, then full widths, then a
    // plain double and a text "99" for numeric columns, then multibyte characters; a CHAR(5) pads
    // to five characters, so "É" reads "É    ".
    const std::vector<Caso> casos = {
        {{1, "Ana", "S", Parametro::Dinheiro(1.5), Parametro::Data(data), 7LL}, "Ana|S    |1,5|29/02/2020|7"},
        {{2, Parametro::Nulo(), Parametro::Nulo(), Parametro::Nulo(), Parametro::Data(NullDate), Parametro::Nulo()},
         "||||"},
        {{3, quarenta, "ABCDE", Parametro::Dinheiro(0.01), Parametro::Data(data), 12345678901234LL},
         "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx|ABCDE|0,01|29/02/2020|12345678901234"},
        {{4, "", "", 0.25, Parametro::Nulo(), "99"}, "|     |0,25||99"},
        {{5, "Ção", "É", Parametro::Dinheiro(2), Parametro::Data(data), 1LL}, "Ção|É    |2|29/02/2020|1"},
    };
    // Every case goes through the same prepared statement in order, so each row is bound after a
    // row of a different shape.
    for (const Caso& c : casos) db_.ExecSQL(*cmd, c.valores);
    auto r = db_.Query("SELECT NOME, C, VALOR, DATA, GRANDE FROM T ORDER BY ID");
    for (const Caso& c : casos) {
        ASSERT_FALSE(r->Eof());
        std::string lido;
        // Joins the five columns with "|"; NULL columns read as empty strings, which makes row 2
        // "||||".
        for (int i = 0; i < 5; ++i) lido += (i ? "|" : "") + r->Field(i).AsString();
        // The ID is printed with a mismatch to show which case failed.
        EXPECT_EQ(lido, c.esperado) << c.valores[0].inteiro();
        r->Next();
    }
    // A text wider than its column is the engine's error, and the statement goes on serving.
    EXPECT_THROW(db_.ExecSQL(*cmd, {6, quarenta + "y", "S", Parametro::Nulo(), Parametro::Nulo(), Parametro::Nulo()}),
                 EBancoDados);
    // Six characters in the CHAR(5) column are rejected as well.
    EXPECT_THROW(db_.ExecSQL(*cmd, {6, "Ana", "ABCDEF", Parametro::Nulo(), Parametro::Nulo(), Parametro::Nulo()}),
                 EBancoDados);
    // After both rejected rows, the same statement still inserts row 6, for a total of six rows.
    db_.ExecSQL(*cmd, {6, "Bia", "N", Parametro::Nulo(), Parametro::Nulo(), Parametro::Nulo()});
    EXPECT_EQ(Conta(db_), 6);
}

TEST_F(IbxUtilsTest, ComandoComTransacaoPropriaSobreviveAoDesfazerDoPrincipal) {
    db_.ExecSQL("CREATE TABLE ACHADO (ID INTEGER)");
    // This statement runs in its own transaction, apart from db_'s transaction, and is closed with
    // Confirma or Desfaz.
    auto achado = db_.PreparaComTransacaoPropria("INSERT INTO ACHADO VALUES (?)");
    db_.StartTransaction();
    db_.ExecSQL("INSERT INTO T (ID) VALUES (1)");
    db_.ExecSQL(*achado, {10});
    db_.ExecSQL(*achado, {11});
    // The rollback of the main transaction removes only the row in T; Confirma then commits 10 and
    // 11 in ACHADO.
    db_.Rollback();
    achado->Confirma();
    EXPECT_EQ(Conta(db_), 0);
    EXPECT_EQ(db_.Query("SELECT COUNT(*) AS N FROM ACHADO")->FieldByName("N").AsInteger(), 2);

    db_.ExecSQL(*achado, {12});
    // Desfaz drops 12, a second statement that is destroyed without confirming drops 13, and 14 is
    // left open across the disconnect, so only 10 and 11 remain.
    achado->Desfaz();
    {
        auto outro = db_.PreparaComTransacaoPropria("INSERT INTO ACHADO VALUES (?)");
        db_.ExecSQL(*outro, {13});
    }  // destroyed unconfirmed: undone
    db_.ExecSQL(*achado, {14});
    db_.Disconnect();  // open own transactions never keep the database attached
    db_.Connect();
    EXPECT_EQ(db_.Query("SELECT COUNT(*) AS N FROM ACHADO")->FieldByName("N").AsInteger(), 2);
}

TEST_F(IbxUtilsTest, LogRegistraSucessoEErroNoFormatoCombinado) {
    // The callback's title is written as the second line of each log entry.
    db_.DefineTituloJanelaAtiva([] { return std::string("Janela X"); });
    db_.ExecSQL("INSERT INTO T (ID) VALUES (1)");  // log off: nothing written
    // While logging is off, no log file is created at all.
    EXPECT_FALSE(fs::exists(db_.ArquivoLog()));
    db_.SetLogSQL(true);
    db_.Query("SELECT ID FROM T");
    EXPECT_THROW(db_.ExecSQL("INSERT INTO T (ID) VALUES (1)"), EBancoDados);
    const std::string log = LeArquivo(db_.ArquivoLog());
    std::vector<std::string> linhas;
    std::stringstream s(log);
    for (std::string l; std::getline(s, l);) linhas.push_back(l);
    // Each entry has a blank line, the window title, a 19-character timestamp followed by a
    // 23-character rule, the statement, and a status line; the failing statement's entry comes
    // after the first one.
    ASSERT_GE(linhas.size(), 12u);
    EXPECT_EQ(linhas[0], "");
    EXPECT_EQ(linhas[1], "Janela X");
    EXPECT_EQ(linhas[2].size(), 19u + 23u);
    EXPECT_EQ(linhas[2].substr(19), " ----------------------");
    // getline splits only on '\n', so the '\r' keeps the timing on the same line as the statement
    // text.
    EXPECT_EQ(linhas[3].rfind("SELECT ID FROM T\rTempo ", 0), 0u) << linhas[3];
    EXPECT_NE(linhas[3].find(" a "), std::string::npos);
    EXPECT_NE(linhas[3].find(" Diferença 00:00:0"), std::string::npos);
    EXPECT_EQ(linhas[4], "SUCESSO             ----------------------");
    EXPECT_EQ(linhas[5], "");
    EXPECT_EQ(linhas[9], "INSERT INTO T (ID) VALUES (1)");
    EXPECT_EQ(linhas[10], "ERRO              ----------------------");
    // The line after ERRO holds the engine's message, which names the primary key violation.
    EXPECT_NE(linhas[11].find("PRIMARY"), std::string::npos) << linhas[11];
    // UltimoErro keeps the text of the latest failure.
    EXPECT_EQ(db_.UltimoErro().find("violation") != std::string::npos, true);
}

TEST_F(IbxUtilsTest, AccessInstanceRecusaPedidoIlegal) {
    // AccessInstance(0) only asks for the registered instance, 1 creates it or returns the
    // existing one, and any other value throws with the number in the message.
    EXPECT_EQ(TIbxUtils::AccessInstance(0), nullptr);
    TIbxUtils* a = TIbxUtils::AccessInstance(1);
    EXPECT_EQ(TIbxUtils::AccessInstance(1), a);
    EXPECT_EQ(TIbxUtils::AccessInstance(0), a);
    try {
        TIbxUtils::AccessInstance(3);
        FAIL();
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Parâmetro 3 ilegal em AccessInstance");
    }
    delete a;  // the destructor forgets the registered instance
    EXPECT_EQ(TIbxUtils::AccessInstance(0), nullptr);
}

TEST_F(IbxUtilsTest, BancoInexistenteDaErroClaro) {
    TIbxUtils outro;
    outro.DefineBanco(pasta_ + "/nao_existe.fdb", "UMEQ_IBHK7532", "kqzt7351");
    // Connecting to a missing file raises EBancoDados and leaves Conectado false.
    EXPECT_THROW(outro.Connect(), EBancoDados);
    EXPECT_FALSE(outro.Conectado());
}

// Runs only as the child process of the test below.
TEST(IbxUtilsFilho, TentaAbrirBancoEmUso) {
    // The database path comes from the environment, so an ordinary run skips this test; the result
    // is printed between << and >> so the parent can find it in gtest's output.
    const char* caminho = std::getenv("QUIL_TESTE_BANCO_EM_USO");
    if (!caminho) GTEST_SKIP();
    std::string msg;
    try {
        TIbxUtils outro;
        outro.DefineBanco(caminho, "UMEQ_IBHK7532", "kqzt7351");
        outro.Connect();
        msg = "CONECTOU";
    } catch (const EBancoDados& e) {
        msg = e.what();
    }
    std::printf("<<%s>>\n", msg.c_str());
}

TEST_F(IbxUtilsTest, SegundoProcessoRecebeErroClaro) {
    // The database stays attached here while another process tries to open it.
    db_.ExecSQL("INSERT INTO T (ID) VALUES (1)");
    // Starts the same test binary through /proc/self/exe, limited to the child test, with stderr
    // merged into the pipe.
    const std::string cmd = "QUIL_TESTE_BANCO_EM_USO='" + caminho_ +
                            "' " + fs::read_symlink("/proc/self/exe").string() + " --gtest_filter=IbxUtilsFilho.TentaAbrirBancoEmUso 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string saida;
    char buf[512];
    // Reads the child's output until fread returns 0.
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) saida.append(buf, n);
    pclose(p);
    // The child must fail to attach, and its error text must say that the file is already open in
    // another process.
    EXPECT_EQ(saida.find("<<CONECTOU>>"), std::string::npos) << saida;
    EXPECT_NE(saida.find("já está aberto por outro processo"), std::string::npos) << saida;
}

// Long results read a batch at a time: the batches hold every row once, in the query's order,
// and the last one is short.
TEST_F(IbxUtilsTest, LeituraEmLotesEntregaTodasAsLinhasNaOrdem) {
    {
        TTransacao t(db_);
        auto ins = db_.Prepara("INSERT INTO T (ID, NOME) VALUES (?, ?)");
        for (int i = 1; i <= 25; ++i) db_.ExecSQL(*ins, {i, "N" + std::to_string(i)});
        t.Commit();
    }
    std::vector<int> tamanhos, ids;
    // IDs above 3 are 4 through 25, 22 rows in descending order, so with batches of 10 the
    // callback receives 10, 10 and 2 rows.
    db_.QueryEmLotes("SELECT ID, NOME FROM T WHERE ID > ? ORDER BY ID DESC", {3}, 10, [&](TConjunto& lote) {
        tamanhos.push_back(lote.RecordCount());
        for (; !lote.Eof(); lote.Next()) {
            ids.push_back(lote.FieldByName("ID").AsInteger());
            EXPECT_EQ(lote.FieldByName("NOME").AsString(), "N" + std::to_string(ids.back()));
        }
    });
    EXPECT_EQ(tamanhos, (std::vector<int>{10, 10, 2}));
    ASSERT_EQ(ids.size(), 22u);
    EXPECT_EQ(ids.front(), 25);
    EXPECT_EQ(ids.back(), 4);
    EXPECT_FALSE(db_.InTransaction());

    // A failing statement keeps its text and leaves no transaction behind.
    try {
        db_.QueryEmLotes("SELECT NADA FROM T", {}, 10, [](TConjunto&) {});
        FAIL() << "esperava EBancoDados";
    } catch (const EBancoDados& e) {
        // Comando() carries the SQL text of the statement that failed.
        EXPECT_EQ(e.Comando(), "SELECT NADA FROM T");
        EXPECT_NE(std::string(e.what()).find("NADA"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(db_.InTransaction());
}

// A cursor stays open while the program's transaction comes and goes (a search dialog reads on
// as the user scrolls), sees what was committed before it opened, and ends cleanly when the
// database is released under it.
TEST_F(IbxUtilsTest, CursorLeEmLotesAtravesDasTransacoesDoPrograma) {
    for (int i = 1; i <= 5; ++i)
        db_.ExecSQL("INSERT INTO T (ID, NOME) VALUES (?, ?)", {i, "N" + std::to_string(i)});
    // The cursor binds 2 and returns rows in batches: Proximas(n) gives up to n rows as a result
    // set.
    TCursorPtr c = db_.AbreCursor("SELECT ID FROM T WHERE ID >= ? ORDER BY ID", {2});
    auto lote = c->Proximas(2);
    ASSERT_EQ(lote->RecordCount(), 2);
    EXPECT_EQ(lote->Field(0).AsInteger(), 2);
    // Fim stays false while rows are left.
    EXPECT_FALSE(c->Fim());

    // The program writes and rolls back, writes and commits, meanwhile.
    db_.StartTransaction();
    // These statements, and the commit of the UPDATE below, run while the cursor stays open on its
    // own.
    db_.ExecSQL("DELETE FROM T WHERE ID = 9");
    db_.Rollback();
    db_.ExecSQL("UPDATE T SET NOME = 'X' WHERE ID = 1");
    // Of IDs 2 through 5, rows 2 and 3 were read, so this batch holds 4 and 5 and drains the
    // cursor.
    lote = c->Proximas(10);
    ASSERT_EQ(lote->RecordCount(), 2);
    lote->Next();
    EXPECT_EQ(lote->Field(0).AsInteger(), 5);
    EXPECT_TRUE(c->Fim());
    // A drained cursor gives empty result sets.
    EXPECT_EQ(c->Proximas(10)->RecordCount(), 0);

    // Released under an open cursor: it is at its end, and goes without touching the engine.
    TCursorPtr aberto = db_.AbreCursor("SELECT ID FROM T ORDER BY ID");
    EXPECT_EQ(aberto->Proximas(1)->RecordCount(), 1);
    // After Disconnect the open cursor reports Fim and returns empty batches.
    db_.Disconnect();
    EXPECT_TRUE(aberto->Fim());
    EXPECT_EQ(aberto->Proximas(1)->RecordCount(), 0);
    // Destroying the cursor after the database was released must not fail.
    aberto.reset();

    db_.Connect();
    try {
        // A failing AbreCursor throws with the command text and leaves no transaction open.
        db_.AbreCursor("SELECT NADA FROM T");
        FAIL() << "esperava EBancoDados";
    } catch (const EBancoDados& e) {
        EXPECT_EQ(e.Comando(), "SELECT NADA FROM T");
    }
    EXPECT_FALSE(db_.InTransaction());
}

}  // namespace
