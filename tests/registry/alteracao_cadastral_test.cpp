// Registration changes against the delivered database: recording the reported names,
// listing them and applying the user's decision.
#include <gtest/gtest.h>

#include <string>

#include "core/Datas.h"
#include "registry/TAlteracaoCadastral.h"
#include "registry/TTabelasReferencia.h"
#include "registry/TTrabalhador.h"
#include "support/BancoTeste.h"

using namespace quil;

namespace {

constexpr long long kEmpA = 11222333000181LL;
constexpr long long kEmpB = 44555666000101LL;
constexpr long long kPis = 12056789014LL;

// The database and reference tables are built once per suite and kept in static pointers. SetUp
// inserts the worker row and TearDown empties the five tables, QMDTBG03_EMPREGADO last, so each
// test starts from the same state.
class AlteracaoCadastral : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        banco_ = new teste::BancoTemporario();
        tabelas_ = new TTabelasReferencia();
        tabelas_->Carrega(banco_->db());
    }
    static void TearDownTestSuite() {
        delete tabelas_;
        delete banco_;
    }
    void SetUp() override {
        db().ExecSQL("INSERT INTO QMDTBG03_EMPREGADO (NU_PIS, NO_EMPREGADO) VALUES (?, 'JOSE DA SILVA')", {kPis});
    }
    void TearDown() override {
        for (const char* t : {"QMDTBG05_ALTERACAO_CADASTRAL", "QMDTBG10_CONTA_EMPREGADO_FGTS", "QMDTBG06_INFORMACAO_RESCISAO",
                              "QMDTBG04_VINCULO_EMPREGATICIO", "QMDTBG03_EMPREGADO"})
            db().ExecSQL(std::string("DELETE FROM ") + t);
    }
    static TIbxUtils& db() { return banco_->db(); }
    static TDateTime Admissao() { return EncodeDate(2010, 3, 1); }

    // A reported change of the link of kPis at an employer, for one worker account.
    static bool Registra(long long empresa, const std::string& conta, const std::string& nome) {
        TAlteracaoCadastral a(db());
        a.TipoInscricao = "1";
        a.Inscricao = std::to_string(empresa);
        a.Pis = std::to_string(kPis);
        a.Categoria = "1";
        a.DataAdmissao = Admissao();
        a.TipoAlteracao = "406";
        a.ConteudoAnterior = nome;
        a.Confirmacao = "N";
        a.EmpresaKorva = "99";
        a.EmpregadoKorva = conta;
        // ExisteAlteracaoNome decides between Altera and Inclui, so a second report for the same
        // account rewrites its row instead of adding another.
        return a.ExisteAlteracaoNome() ? a.Altera() : a.Inclui();
    }
    static void Conta(long long empresa, int conta, const std::string& nome) {
        db().ExecSQL("INSERT INTO QMDTBG10_CONTA_EMPREGADO_FGTS (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NU_PIS, NU_CATEGORIA,"
                     " DT_ADMISSAO_VINCULO, NU_EMPREGADO_KORVA, NO_EMPREGADO) VALUES (1, ?, ?, 1, ?, ?, ?)",
                     {empresa, kPis, Parametro::Data(Admissao()), conta, nome});
    }
    // "conta:confirmação" of the link's rows, in account order.
    static std::string Linhas(long long empresa) {
        TAlteracaoCadastral a(db());
        // Rows come back in account order, each written as "account:confirmation " with a trailing
        // space.
        EXPECT_TRUE(a.CarregaPorVinculo(1, empresa, kPis, 1, Admissao()));
        std::string r;
        for (a.PrimeiroRegistro(); !a.Fim(); a.ProximoRegistro()) r += a.EmpregadoKorva + ":" + a.Confirmacao + " ";
        return r;
    }
    static std::string NomeRegistrado() {
        return db().Query("SELECT NO_EMPREGADO FROM QMDTBG03_EMPREGADO WHERE NU_PIS = ?", {kPis})->Field(0).AsString();
    }

    static teste::BancoTemporario* banco_;
    static TTabelasReferencia* tabelas_;
};

teste::BancoTemporario* AlteracaoCadastral::banco_ = nullptr;
TTabelasReferencia* AlteracaoCadastral::tabelas_ = nullptr;

TEST_F(AlteracaoCadastral, RegistraListaEReescreve) {
    ASSERT_TRUE(Registra(kEmpA, "7", "JOSE DA SILVA SAURO"));
    ASSERT_TRUE(Registra(kEmpA, "8", "JOSE SILVA"));
    // Account 7 is reported again and rewritten, so two rows remain and the later name is the one
    // kept.
    ASSERT_TRUE(Registra(kEmpA, "7", "JOSE DA SILVA SOUZA"));  // same account: rewritten
    EXPECT_EQ(Linhas(kEmpA), "7:N 8:N ");

    TAlteracaoCadastral a(db());
    ASSERT_TRUE(a.CarregaPorVinculo(1, kEmpA, kPis, 1, Admissao()));
    EXPECT_EQ(a.ConteudoAnterior, "JOSE DA SILVA SOUZA");
    EXPECT_EQ(a.TipoAlteracao, "406");
    EXPECT_EQ(a.EmpresaKorva, "99");
    EXPECT_EQ(a.Inscricao, std::to_string(kEmpA));
    EXPECT_DOUBLE_EQ(a.DataAdmissao, Admissao());

    // The worker of the row, for the decision dialog.
    for (const char* t : {"QMDTBG04_VINCULO_EMPREGATICIO", "QMDTBG06_INFORMACAO_RESCISAO"})
        db().ExecSQL(std::string("INSERT INTO ") + t + " (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NU_PIS, NU_CATEGORIA,"
                     " DT_ADMISSAO_VINCULO) VALUES (1, ?, ?, 1, ?)", {kEmpA, kPis, Parametro::Data(Admissao())});
    a.DefineTabelas(tabelas_);
    EXPECT_EQ(a.Trabalhador().Nome, "JOSE DA SILVA");
    a.ProximoRegistro();
    // After ProximoRegistro the worker is loaded again for the row it moved to.
    EXPECT_EQ(a.Trabalhador().Pis, std::to_string(kPis)) << "loaded again for the next row";

    ASSERT_TRUE(Registra(kEmpB, "9", "JOSE S"));
    // With no arguments, pending rows of every employer are listed (3); with (1, kEmpB) only that
    // employer's single row is listed.
    ASSERT_TRUE(a.ListaPendentes());
    EXPECT_EQ(a.QuantidadeRegistros(), 3);
    ASSERT_TRUE(a.ListaPendentes(1, kEmpB));
    ASSERT_EQ(a.QuantidadeRegistros(), 1);
    EXPECT_EQ(a.EmpregadoKorva, "9");

    // A numeric field that is not digits never reaches the table.
    TAlteracaoCadastral ruim(db());
    ruim.TipoInscricao = "1";
    // A non-digit inscription makes both Inclui and Exclui return false, and the row count stays
    // at 3.
    ruim.Inscricao = "1 OR 1=1";
    ruim.Pis = std::to_string(kPis);
    ruim.Categoria = "1";
    ruim.DataAdmissao = Admissao();
    ruim.TipoAlteracao = "406";
    ruim.EmpregadoKorva = "5";
    EXPECT_FALSE(ruim.Inclui());
    EXPECT_FALSE(ruim.Exclui(false));
    EXPECT_EQ(teste::ContaLinhas(db(), "QMDTBG05_ALTERACAO_CADASTRAL"), 3);
}

TEST_F(AlteracaoCadastral, NomeConfereEExistencia) {
    TAlteracaoCadastral a(db());
    // The comparison ignores case and trailing spaces but not extra words; a PIS with no worker
    // row compares against an empty name.
    EXPECT_TRUE(a.NomeConfere("Jose da Silva", kPis));
    EXPECT_TRUE(a.NomeConfere("JOSE DA SILVA   ", kPis));
    EXPECT_FALSE(a.NomeConfere("JOSE DA SILVA JR", kPis));
    EXPECT_TRUE(a.NomeConfere("", 19999999999LL)) << "unknown PIS compares with an empty name";
    db().ExecSQL("UPDATE QMDTBG03_EMPREGADO SET NO_EMPREGADO = 'JOÃO' WHERE NU_PIS = ?", {kPis});
    // Accented letters also compare without regard to case, so "João" matches "JOÃO".
    EXPECT_TRUE(a.NomeConfere("João", kPis));

    ASSERT_TRUE(Registra(kEmpA, "7", "OUTRO"));
    db().ExecSQL("UPDATE QMDTBG05_ALTERACAO_CADASTRAL SET IC_CONFIRMACAO = 'S'");
    a.TipoInscricao = "1";
    a.Inscricao = std::to_string(kEmpA);
    a.Pis = std::to_string(kPis);
    a.Categoria = "1";
    a.DataAdmissao = Admissao();
    // A row already confirmed 'S' still counts. With no account set any account matches, a
    // different account does not, and a different category does not either.
    EXPECT_TRUE(a.ExisteAlteracaoNome()) << "a confirmed change counts";
    a.EmpregadoKorva = "8";
    EXPECT_FALSE(a.ExisteAlteracaoNome());
    a.EmpregadoKorva = "7";
    EXPECT_TRUE(a.ExisteAlteracaoNome());
    a.Categoria = "2";
    a.EmpregadoKorva = "";
    EXPECT_FALSE(a.ExisteAlteracaoNome());
}

TEST_F(AlteracaoCadastral, Exclui) {
    ASSERT_TRUE(Registra(kEmpA, "7", "A"));
    ASSERT_TRUE(Registra(kEmpA, "8", "B"));
    ASSERT_TRUE(Registra(kEmpB, "9", "C"));
    TAlteracaoCadastral a(db());
    a.TipoInscricao = "1";
    a.Inscricao = std::to_string(kEmpA);
    // With the employer set, only that employer's rows go. With TipoInscricao empty Exclui(false)
    // refuses, and Exclui(true) removes every row.
    ASSERT_TRUE(a.Exclui(false));
    EXPECT_EQ(Linhas(kEmpA), "");
    EXPECT_EQ(Linhas(kEmpB), "9:N ");
    ASSERT_TRUE(Registra(kEmpA, "7", "A"));
    a.TipoInscricao.clear();
    EXPECT_FALSE(a.Exclui(false)) << "no employer: nothing deleted";
    ASSERT_TRUE(a.Exclui(true));
    EXPECT_EQ(teste::ContaLinhas(db(), "QMDTBG05_ALTERACAO_CADASTRAL"), 0);
}

TEST_F(AlteracaoCadastral, AdotaNomeDoOperador) {
    ASSERT_TRUE(Registra(kEmpA, "7", "JOSE DA SILVA SOUZA"));
    ASSERT_TRUE(Registra(kEmpA, "8", "JOSE SOUZA"));
    ASSERT_TRUE(Registra(kEmpB, "9", "JOSE DA SILVA SOUZA"));
    TAlteracaoCadastral a(db());
    // With "N" the given name replaces the worker's registered name and kEmpA's pending rows are
    // removed, while kEmpB's stay. No transaction is left open afterwards.
    a.ConfirmaNome(1, kEmpA, kPis, 1, Admissao(), "N", "JOSE DA SILVA SOUZA");
    EXPECT_EQ(NomeRegistrado(), "JOSE DA SILVA SOUZA") << "one worker row serves both links";
    EXPECT_EQ(Linhas(kEmpA), "");
    EXPECT_EQ(Linhas(kEmpB), "9:N ") << "the other link's change waits for its own decision";
    EXPECT_FALSE(db().InTransaction());
}

TEST_F(AlteracaoCadastral, MantemNomeRegistrado) {
    ASSERT_TRUE(Registra(kEmpA, "7", "JOSE DA SILVA SOUZA"));
    ASSERT_TRUE(Registra(kEmpA, "8", "JOSE SOUZA"));
    Conta(kEmpA, 7, "JOSE DA SILVA SOUZA");
    Conta(kEmpA, 8, "JOSE SOUZA");
    TAlteracaoCadastral a(db());
    // With "S" the registered name stays. Only account 8, whose stored account name equals the
    // shown name, is kept and confirmed, and account 7's row is removed.
    a.ConfirmaNome(1, kEmpA, kPis, 1, Admissao(), "S", "JOSE SOUZA");
    EXPECT_EQ(Linhas(kEmpA), "8:S ");
    EXPECT_EQ(NomeRegistrado(), "JOSE DA SILVA");

    // No stored account carries the shown name: nothing is confirmed, the pending rows go.
    ASSERT_TRUE(Registra(kEmpB, "9", "JOSE S"));
    // kEmpB has no stored account row, so nothing is confirmed and its pending row is removed,
    // while kEmpA's confirmed row stays.
    a.ConfirmaNome(1, kEmpB, kPis, 1, Admissao(), "S", "JOSE S");
    EXPECT_EQ(Linhas(kEmpB), "");
    EXPECT_EQ(Linhas(kEmpA), "8:S ");
}

}  // namespace
