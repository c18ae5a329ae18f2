// File base and the background job, against a real database.
#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "files/TArquivo.h"
#include "files/TTarefaArquivo.h"
#include "support/BancoTeste.h"

using namespace quil;

namespace {

// CRLF, a lone LF and a lone CR each end a line. Blank lines in the middle are kept, the empty
// piece after the final break is dropped, and bytes come back unchanged.
TEST(ArquivoLinhas, AceitaQualquerFimDeLinhaEGuardaBytes) {
    const std::string cp1252 = "JOS\xC9 \x80";  // Windows-1252 bytes stay as they are
    EXPECT_EQ(TArquivo::DivideLinhas("a\r\nb\nc\rd"), (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_EQ(TArquivo::DivideLinhas("a\r\n\r\nb\r\n"), (std::vector<std::string>{"a", "", "b"}));
    EXPECT_EQ(TArquivo::DivideLinhas(""), std::vector<std::string>{});
    EXPECT_EQ(TArquivo::DivideLinhas(cp1252 + "\n"), std::vector<std::string>{cp1252});
}

// Campo takes a 1-based start and a length: start 3, length 3 of "00ABCDE" gives "ABC". On a short
// line it returns what is there, and Completo reports whether the whole field fits. A start of 0
// or past the end gives "".
TEST(ArquivoLinhas, CampoNuncaLeForaDaLinha) {
    const std::string linha = "00ABCDE";
    EXPECT_EQ(TArquivo::Campo(linha, 3, 3), "ABC");
    EXPECT_TRUE(TArquivo::Completo(linha, 3, 5));
    EXPECT_EQ(TArquivo::Campo(linha, 6, 10), "DE");  // short line: what is there
    EXPECT_FALSE(TArquivo::Completo(linha, 6, 10));
    EXPECT_EQ(TArquivo::Campo(linha, 50, 2), "");
    EXPECT_EQ(TArquivo::Campo(linha, 0, 2), "");
}

class ArquivoBancoTest : public ::testing::Test {
protected:
    // One temporary database serves the whole suite. SetUp empties the findings table, so each
    // test counts only its own findings.
    static void SetUpTestSuite() { banco_ = new teste::BancoTemporario(); }
    static void TearDownTestSuite() { delete banco_; }
    void SetUp() override { db().ExecSQL("DELETE FROM QMDTBG18_INCONSISTENCIA_ARQUIVO"); }
    static TIbxUtils& db() { return banco_->db(); }
    static int Inconsistencias() {
        return db().Query("SELECT COUNT(*) AS N FROM QMDTBG18_INCONSISTENCIA_ARQUIVO")->FieldByName("N").AsInteger();
    }
    static inline teste::BancoTemporario* banco_ = nullptr;
};

// AbreLeitura loads Linhas on opening and returns false on a second call while the file is open.
// An empty name, a missing folder or a missing file returns false and leaves Aberto false.
// CarregaLinhas with no name throws.
TEST_F(ArquivoBancoTest, AbreLeituraCarregaLinhasOuRecusaSemMensagem) {
    const std::string caminho = banco_->Pastas().Temp() + "/folha.re";
    std::ofstream(caminho, std::ios::binary) << "linha1\r\nlinha2\n";
    TArquivo a(db());
    a.NomeArquivo = caminho;
    ASSERT_TRUE(a.AbreLeitura());
    EXPECT_EQ(a.Linhas.size(), 2u);
    EXPECT_FALSE(a.AbreLeitura());  // already open
    a.Fecha();
    for (const std::string& nome : std::vector<std::string>{"", "/nao/existe/folha.re", banco_->Pastas().Temp() + "/nao_existe.re"}) {
        TArquivo b(db());
        b.NomeArquivo = nome;
        EXPECT_FALSE(b.AbreLeitura()) << nome;
        EXPECT_FALSE(b.Aberto);
    }
    TArquivo c(db());
    EXPECT_THROW(c.CarregaLinhas(), std::runtime_error);
}

// A known message number is stored and reported as four digits (11 gives "0011"). An unknown
// number throws EAbortoArquivo with code "0396", and only the first finding reaches the table.
TEST_F(ArquivoBancoTest, InconsistenciaComMensagemDesconhecidaAbortaCom0396) {
    TArquivo a(db());
    a.NumeroArquivo = naFolha;
    a.RegistraInconsistencia("conteudo", "10", 3, 11);
    EXPECT_EQ(a.CodigoMensagem(), "0011");
    EXPECT_THROW(a.RegistraInconsistencia("x", "10", 4, 9999), EAbortoArquivo);
    EXPECT_EQ(a.CodigoMensagem(), "0396");
    EXPECT_EQ(Inconsistencias(), 1);
}

// A job that writes rows in its own transaction and records findings on the way.
class TarefaTeste : public TTarefaArquivo {
public:
    // linhas is the number of rows Executa inserts. falha makes the last row throw after its
    // insert, so the rows exist until the rollback.
    TarefaTeste(TIbxUtils& db, int linhas, bool falha) : db_(db), linhas_(linhas), falha_(falha) {}
    int TipoProcesso() const override { return 1; }
    std::string Titulo() const override { return "Importação de Folha de Pagamento"; }
    std::vector<std::string> Etapas() const override { return {"Validando arquivo", "", "Incluindo", ""}; }
    void Executa(IProgresso& p) override {
        TArquivo arq(db_);
        arq.NumeroArquivo = naFolha;
        arq.DefineProgresso(&p);
        arq.CriaCursor();
        // This destructor runs on any exit from Executa, a throw included, so findings are
        // confirmed even when the transaction below is rolled back. The test expects them to
        // survive.
        struct Confirma {
            TArquivo& a;
            ~Confirma() { a.ConfirmaInconsistencias(); }
        } confirma{arq};
        p.Etapa(3);
        p.DefineMaximo(linhas_);
        // Rows become visible only at Commit. If Executa leaves before it, the tests expect no
        // rows and no open transaction.
        TTransacao t(db_);
        for (int i = 0; i < linhas_; ++i) {
            // Holds here until the user's cancel arrives, so the test does not race the worker.
            if (esperaCancelamentoNa == i)
                while (!p.Cancelado()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            // On a cancel this ends the loop before the next insert. The test then expects Falhou
            // with no exception and Cancelado set.
            arq.VerificaCancelamento();
            db_.ExecSQL("INSERT INTO QMDTBG03_EMPREGADO (NU_PIS, NO_EMPREGADO) VALUES (?, ?)",
                        {10000000000LL + i, "TRABALHADOR"});
            if (i == 2) arq.RegistraInconsistencia("achado", "10", i + 1, 11);
            if (falha_ && i == linhas_ - 1) throw std::runtime_error("falhou");
            p.Avanca();
        }
        t.Commit();
        p.Etapa(7);
        // Set only after the commit, so a cancel or throw earlier leaves Sucesso false.
        Sucesso = true;
        // Work after the commit (a display being rebuilt) during which the cancel arrives.
        if (esperaCancelamentoAposGravar)
            while (!p.Cancelado()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Falhou gets null for a cancel and the exception otherwise.
    void Falhou(const std::exception* e) override { Resultado = e ? "erro" : "cancelado"; }
    // Records the thread that runs Finaliza, so the test can check it is the caller's thread.
    void Finaliza() override { threadFinaliza = std::this_thread::get_id(); }

    std::thread::id threadFinaliza;
    // -1 never matches a row index, so by default the loop does not wait.
    int esperaCancelamentoNa = -1;
    bool esperaCancelamentoAposGravar = false;

private:
    TIbxUtils& db_;
    int linhas_;
    bool falha_;
};

int Empregados(TIbxUtils& db) {
    return db.Query("SELECT COUNT(*) AS N FROM QMDTBG03_EMPREGADO")->FieldByName("N").AsInteger();
}

// ExecutaTarefa runs Executa on another thread while the lambda plays the caller's wait loop:
// terminou polls for the end and p exposes the shared progress. The 20 Avanca calls show up as 20
// steps.
TEST_F(ArquivoBancoTest, TarefaConcluidaGravaEFinalizaNaThreadDoChamador) {
    db().ExecSQL("DELETE FROM QMDTBG03_EMPREGADO");
    TarefaTeste t(db(), 20, false);
    int visto = -1;
    ExecutaTarefa(t, db(), [&](TProgressoCompartilhado& p, const std::function<bool()>& terminou) {
        while (!terminou()) std::this_thread::yield();
        visto = p.Passos();
        EXPECT_EQ(p.EstadoEtapa(2), 2);
    });
    EXPECT_TRUE(t.Sucesso);
    EXPECT_TRUE(t.Concluido);
    EXPECT_EQ(visto, 20);
    EXPECT_EQ(t.threadFinaliza, std::this_thread::get_id());
    EXPECT_EQ(Empregados(db()), 20);
    EXPECT_EQ(Inconsistencias(), 1);
    EXPECT_FALSE(db().InTransaction());
}

// The cancel run parks the worker at row 5 until the caller, having seen 5 steps, cancels. The
// failure run throws on row 50. Both must end with no rows, no open transaction and the one
// finding kept.
TEST_F(ArquivoBancoTest, CancelarOuFalharNaoDeixaDadosNemTransacaoMasGuardaOsAchados) {
    for (bool cancela : {true, false}) {
        db().ExecSQL("DELETE FROM QMDTBG03_EMPREGADO");
        db().ExecSQL("DELETE FROM QMDTBG18_INCONSISTENCIA_ARQUIVO");
        TarefaTeste t(db(), 50, !cancela);
        if (cancela) t.esperaCancelamentoNa = 5;
        ExecutaTarefa(t, db(), [&](TProgressoCompartilhado& p, const std::function<bool()>& terminou) {
            if (cancela)
                while (p.Passos() < 5 && !terminou()) std::this_thread::yield();
            if (cancela) p.Cancela();
            while (!terminou()) std::this_thread::yield();
        });
        EXPECT_FALSE(t.Sucesso);
        EXPECT_EQ(t.Cancelado, cancela);
        EXPECT_EQ(t.Resultado, cancela ? "cancelado" : "erro");
        EXPECT_EQ(Empregados(db()), 0);
        EXPECT_EQ(Inconsistencias(), 1);  // the finding outlives the rollback
        EXPECT_FALSE(db().InTransaction());
    }
}

// Cancel means "nothing was written": a cancel that comes once the data is committed does not
// turn the outcome into one.
TEST_F(ArquivoBancoTest, CancelarDepoisDaGravacaoNaoDesfazOSucesso) {
    db().ExecSQL("DELETE FROM QMDTBG03_EMPREGADO");
    TarefaTeste t(db(), 20, false);
    // Executa waits for the cancel only after its commit, so the cancel lands once the data is
    // stored and must leave Sucesso true and Resultado empty.
    t.esperaCancelamentoAposGravar = true;
    ExecutaTarefa(t, db(), [&](TProgressoCompartilhado& p, const std::function<bool()>& terminou) {
        while (p.EstadoEtapa(2) != 2 && !terminou()) std::this_thread::yield();
        p.Cancela();
        while (!terminou()) std::this_thread::yield();
    });
    EXPECT_TRUE(t.Sucesso);
    EXPECT_FALSE(t.Cancelado);
    EXPECT_TRUE(t.Resultado.empty());
    EXPECT_EQ(Empregados(db()), 20);
    EXPECT_FALSE(db().InTransaction());
}

}  // namespace
