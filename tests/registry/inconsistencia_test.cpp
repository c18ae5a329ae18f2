// Findings recorded, listed and cleared by file kind.
#include <gtest/gtest.h>

#include "registry/TInconsistencia.h"
#include "support/BancoTeste.h"

using namespace quil;

namespace {

// Shares one temporary database across the suite. Messages 11, 113, 372 and 422 are seeded because
// Inclui and the closing list look the message up, and any other number, such as 9999 below, is
// unknown.
class InconsistenciaTest : public ::testing::Test {
protected:
    // UPDATE OR INSERT ... MATCHING keeps the seeding from failing when a number is already
    // present. Each text is "Mensagem n", which the closing test reads back as DescricaoMensagem.
    static void SetUpTestSuite() {
        banco_ = new teste::BancoTemporario();
        for (int n : {11, 113, 372, 422})
            banco_->db().ExecSQL("UPDATE OR INSERT INTO QMDTBT13_MENSAGEM_SISTEMA (NU_MENSAGEM, DE_MENSAGEM) "
                                 "VALUES (?, ?) MATCHING (NU_MENSAGEM)",
                                 {n, "Mensagem " + std::to_string(n)});
    }
    static void TearDownTestSuite() { delete banco_; }
    // The findings table is emptied before every test, so the counts and orderings below see only
    // that test's rows.
    void SetUp() override { db().ExecSQL("DELETE FROM QMDTBG18_INCONSISTENCIA_ARQUIVO"); }
    static TIbxUtils& db() { return banco_->db(); }
    static inline teste::BancoTemporario* banco_ = nullptr;
};

TEST_F(InconsistenciaTest, GravaCamposComoOArquivoPede) {
    TInconsistencia i(db());
    i.NumeroMensagem = 113;
    i.NumeroArquivoErro = naFolha;
    i.CodigoRegistro = "10";
    i.LinhaErro = 0;
    i.ConteudoCampo = std::string(75, 'x') + "yyyyy";  // 80 characters
    i.InscricaoEmpresa = "   ";
    i.DataAdmissao = "00000000";
    i.NomeEmpregado = "JOÃO D'ÁVILA";
    EXPECT_EQ(i.Inclui(), 1);

    // Reinicia is called between records so that each Inclui writes only the fields set for it.
    i.Reinicia();
    i.NumeroMensagem = 11;
    i.NumeroArquivoErro = naFolha;
    i.LinhaErro = 7;
    i.ConteudoCampo = "ação";
    i.DataAdmissao = "31021999";  // no such day: kept out rather than stored as some other date
    EXPECT_EQ(i.Inclui(), 1);

    i.Reinicia();
    i.NumeroMensagem = 11;
    i.NumeroArquivoErro = naFolha;
    i.DataAdmissao = "15031998";
    i.Pis = std::string(40, '9');  // longer than its column: cut, not lost
    EXPECT_EQ(i.Inclui(), 1);

    // The reads assume NU_INCONSISTENCIA grows with each Inclui, so the three rows come back in
    // the order they were written.
    auto r = db().Query("SELECT * FROM QMDTBG18_INCONSISTENCIA_ARQUIVO ORDER BY NU_INCONSISTENCIA");
    ASSERT_EQ(r->RecordCount(), 3);
    EXPECT_EQ(r->FieldByName("DE_CONTEUDO_CAMPO").AsString(), std::string(70, 'x'));
    EXPECT_TRUE(r->FieldByName("NU_LINHA_ERRO").IsNull());
    EXPECT_TRUE(r->FieldByName("NU_INSCRICAO_EMPRESA").IsNull());
    EXPECT_TRUE(r->FieldByName("DT_ADMISSAO_INCONSISTENCIA").IsNull());
    EXPECT_EQ(r->FieldByName("CO_REGISTRO").AsString(), "10");
    EXPECT_EQ(r->FieldByName("NO_EMPREGADO").AsString(), "JOÃO D'ÁVILA");
    r->Next();
    EXPECT_EQ(r->FieldByName("DE_CONTEUDO_CAMPO").AsString(), "ação" + std::string(66, ' '));
    EXPECT_EQ(r->FieldByName("NU_LINHA_ERRO").AsInteger(), 7);
    EXPECT_TRUE(r->FieldByName("DT_ADMISSAO_INCONSISTENCIA").IsNull());
    r->Next();
    EXPECT_EQ(r->FieldByName("DT_ADMISSAO_INCONSISTENCIA").AsDateTime(), EncodeDate(1998, 3, 15));
    EXPECT_EQ(r->FieldByName("CO_PIS_INCONSISTENCIA").AsString(), std::string(20, '9'));
}

// An unknown message makes Inclui return 396 instead of 1, and no row is written.
TEST_F(InconsistenciaTest, MensagemDesconhecidaDa396ENadaGrava) {
    TInconsistencia i(db());
    i.NumeroMensagem = 9999;
    i.NumeroArquivoErro = naFolha;
    EXPECT_EQ(i.Inclui(), 396);
    EXPECT_TRUE(db().Query("SELECT * FROM QMDTBG18_INCONSISTENCIA_ARQUIVO")->IsEmpty());
}

// RegistraFechamento takes the message as text and ten field values. "0422" is read as 422 and
// "abc" as 0, which is dropped. A naFolha row is also written, to show that ListaFechamento does
// not list it and that clearing naRescisao leaves it for ListaFolha.
TEST_F(InconsistenciaTest, FechamentoListaNaOrdemDeRegistroELimpaPorTipo) {
    TInconsistencia i(db());
    EXPECT_FALSE(i.ListaFechamento());
    i.RegistraFechamento("0422", {"1", "11222333000181", "RESP", "1", "99888777000166", "EMPRESA Z", "12345678901", "1",
                                  "01022003", "ZULMIRA"});
    i.RegistraFechamento("372", {"1", "11222333000181", "RESP", "1", "00111222000133", "EMPRESA A", "10987654321", "1",
                                 "01022003", "ANA"});
    i.RegistraFechamento("abc", {"1", "1", "R", "1", "2", "E", "3", "1", "", "X"});  // 0 is no message: not kept
    TInconsistencia folha(db());
    folha.NumeroMensagem = 11;
    folha.NumeroArquivoErro = naFolha;
    ASSERT_EQ(folha.Inclui(), 1);

    // After ListaFechamento the first record's values sit in i's own members. DescricaoMensagem
    // comes from the seeded message text, and DataAdmissao stays the text as recorded.
    ASSERT_TRUE(i.ListaFechamento());
    EXPECT_EQ(i.QuantidadeRegistros(), 2);
    EXPECT_EQ(i.NumeroMensagem, 422);  // first recorded comes first, whatever the names
    EXPECT_EQ(i.NomeEmpregado, "ZULMIRA");
    EXPECT_EQ(i.DescricaoMensagem, "Mensagem 422");
    EXPECT_EQ(i.DataAdmissao, "01022003");
    i.ProximoRegistro();
    EXPECT_EQ(i.NumeroMensagem, 372);

    // Clearing the naRescisao kind returns true and removes only the two closing findings; the
    // naFolha row is still listed.
    EXPECT_TRUE(LimpaInconsistenciasArquivo(db(), naRescisao));
    EXPECT_FALSE(i.ListaFechamento());
    EXPECT_TRUE(i.ListaFolha());
    EXPECT_EQ(i.QuantidadeRegistros(), 1);
}

// cmd runs the insert in its own transaction. The Rollback of the main transaction discards the
// employer row, but the 200 findings written through cmd survive once Confirma commits them.
TEST_F(InconsistenciaTest, AchadosDeUmaTarefaSobrevivemAoDesfazerDosDados) {
    auto cmd = db().PreparaComTransacaoPropria(TInconsistencia::SqlInclusao());
    TInconsistencia i(db());
    db().StartTransaction();
    db().ExecSQL("INSERT INTO QMDTBG02_EMPRESA (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, IC_ESTADO_EMPRESA) "
                 "VALUES (1, 11222333000181, 'E')");
    for (int k = 0; k < 200; ++k) {
        i.NumeroMensagem = 11;
        i.NumeroArquivoErro = naFolha;
        i.LinhaErro = k + 1;
        ASSERT_EQ(i.Inclui(cmd.get()), 1);
    }
    db().Rollback();
    cmd->Confirma();
    EXPECT_TRUE(db().Query("SELECT * FROM QMDTBG02_EMPRESA")->IsEmpty());
    EXPECT_EQ(db().Query("SELECT COUNT(*) AS N FROM QMDTBG18_INCONSISTENCIA_ARQUIVO")->FieldByName("N").AsInteger(), 200);
}

}  // namespace
