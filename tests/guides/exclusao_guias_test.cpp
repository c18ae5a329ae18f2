// Deleting guides from the guide query on a real database with imported links: the links left
// without a processed guide go back from state 3 to 2, in the database and in the tree; a link
// with another processed guide keeps state 3; a failure half-way leaves everything as it was
// and says why.
#include <gtest/gtest.h>

#include "calculation/TImportaIndices.h"
#include "calculation/TPacoteSintetico.h"
#include "core/TAplicacao.h"
#include "core/TMensagens.h"
#include "files/GeradorFolha.h"
#include "files/TArqFolha.h"
#include "guides/TConsultaGuias.h"
#include "guides/TGuiaEmpresa.h"
#include "guides/TGuiaTrabalhador.h"
#include "registry/TArvore.h"
#include "registry/TEmpresa.h"
#include "registry/TTrabalhador.h"
#include "registry/TVinculo.h"
#include "support/BancoTeste.h"

using namespace quil;

namespace {

// Takes day, month, year, the reverse of EncodeDate's argument order.
TDateTime D(int dia, int mes, int ano) { return EncodeDate(ano, mes, dia); }

class ExclusaoGuiasTest : public ::testing::Test {
protected:
    // Builds one employer with two links, all in state 3, then guide 1 covering both links and
    // guide 2 covering only the second. The tree is built last so that it reads state 3. Links are
    // read ordered by PIS, so vinculos_[0] and vinculos_[1] are fixed.
    void SetUp() override {
        DefineArquivoLogErro(banco_.Pastas().LogErro());
        TOpcoesPacoteSintetico pacote;
        pacote.edital = D(1, 5, 2024);
        pacote.anoInicialDiasUteis = 2023;
        pacote.anoInicialCompetencias = 2010;
        const std::string zip = banco_.Pastas().Quil() + "IndicesZEVO.zip";
        GravaPacoteSintetico(zip, pacote);
        // The import must return code "0074", or the test stops here.
        ASSERT_EQ(TImportaIndices(db(), banco_.Pastas().Temp()).Importa(zip), "0074");
        TOpcoesGeradorFolha op;
        op.empregadores = 1;
        op.vinculosPorEmpregador = 2;
        op.recolhimento = D(15, 5, 2024);
        const std::string caminho = banco_.Pastas().Quil() + "ZEVO.RE";
        ASSERT_TRUE(GravaArquivoFolha(caminho, op));
        TArqFolha a(db());
        a.NomeArquivo = caminho;
        ASSERT_TRUE(a.Importa());
        // Both links processed: guide 1 holds both, guide 2 only the second.
        const auto r = db().Query("SELECT " + ColunasChaveVinculo("") +
                                  " FROM QMDTBG04_VINCULO_EMPREGATICIO ORDER BY NU_PIS");
        for (r->First(); !r->Eof(); r->Next()) vinculos_.push_back(LeChaveVinculo(*r, 0));
        ASSERT_EQ(vinculos_.size(), 2u);
        // Sets every link to state 3 directly, without processing it.
        db().ExecSQL("UPDATE QMDTBG04_VINCULO_EMPREGATICIO SET IC_ESTADO_MOVIMENTO = 3");
        Guia(linha1_, {vinculos_[0], vinculos_[1]});
        Guia(linha2_, {vinculos_[1]});
        ASSERT_TRUE(arvore_.MontaArvore());
    }
    // Clears the error-log path that SetUp pointed into the temporary database's folders.
    void TearDown() override { DefineArquivoLogErro({}); }

    // Saves the company guide for the first key's employer, then records its return (bank, agency,
    // quittance and processing dates), then saves one individual guide per link, keyed by PIS,
    // admission and category.
    void Guia(const std::string& linha, const std::vector<ChaveVinculo>& chaves) {
        TGuiaEmpresa e(db());
        e.LinhaDigitavel = linha;
        e.Empresa().TipoInscricao = chaves[0].TipoInscricao;
        e.Empresa().Inscricao = std::to_string(chaves[0].Inscricao);
        e.Empresa().RazaoSocial = "EMPREGADOR";
        e.DataRecolhimento = D(15, 5, 2024);
        ASSERT_TRUE(e.SalvaGuia());
        e.Banco = "1";
        e.Agencia = "1234";
        e.DataQuitacao = D(16, 5, 2024);
        e.DataProcessamento = D(17, 5, 2024);
        ASSERT_TRUE(e.SalvaRetorno());
        for (const ChaveVinculo& c : chaves) {
            TGuiaTrabalhador t(db());
            t.LinhaDigitavel = linha;
            t.Trabalhador().Pis = std::to_string(c.Pis);
            t.Vinculo().Chave.Admissao = c.Admissao;
            t.Vinculo().Chave.Categoria = c.Categoria;
            ASSERT_TRUE(t.SalvaGuia());
        }
    }
    // Reads the state from the database row that matches the link key.
    int EstadoBanco(const ChaveVinculo& c) {
        return db().Query("SELECT IC_ESTADO_MOVIMENTO FROM QMDTBG04_VINCULO_EMPREGATICIO WHERE " +
                              FiltroChaveVinculo(""),
                          ParametrosChave(c))
            ->Field(0)
            .AsInteger();
    }
    // A missing tree node fails the test through EXPECT, but a value is still returned.
    int EstadoArvore(const ChaveVinculo& c) {
        TRecArvore e;
        EXPECT_TRUE(arvore_.EntradaDoNo(arvore_.NoVinculo(c), e));
        return e.Estado;
    }
    int64_t Guias() { return teste::ContaLinhas(db(), "QMDTBG08_GUIA_TOTALIZADORA"); }
    TIbxUtils& db() { return banco_.db(); }

    teste::BancoTemporario banco_;
    // Declared after banco_ so that banco_ is built first, since the tree is constructed from its
    // db().
    TArvore arvore_{banco_.db()};
    std::vector<ChaveVinculo> vinculos_;
    // The two lines are 48 characters each and differ only in their last digit.
    const std::string linha1_ = "858" + std::string(44, '0') + "1";
    const std::string linha2_ = "858" + std::string(44, '0') + "2";
};

TEST_F(ExclusaoGuiasTest, VinculoSemOutraGuiaProcessadaVoltaAoEstado2) {
    // Only the first link is returned to state 2, because the second link still has processed
    // guide 2.
    const TResultadoExclusaoGuias r = ExcluiGuias(db(), {linha1_}, &arvore_);
    ASSERT_TRUE(r.sucesso) << r.codigo << " " << r.erro;
    EXPECT_EQ(r.devolvidos, std::vector<ChaveVinculo>{vinculos_[0]});
    EXPECT_EQ(EstadoBanco(vinculos_[0]), 2);
    EXPECT_EQ(EstadoArvore(vinculos_[0]), 2);
    EXPECT_EQ(arvore_.Icone(arvore_.NoVinculo(vinculos_[0])), icVinculoFechado);
    // The second link still has guide 2.
    EXPECT_EQ(EstadoBanco(vinculos_[1]), 3);
    EXPECT_EQ(EstadoArvore(vinculos_[1]), 3);
    // One company guide and its single individual guide remain, which are guide 2's.
    EXPECT_EQ(Guias(), 1);
    EXPECT_EQ(teste::ContaLinhas(db(), "QMDTBG09_GUIA_INDIVIDUAL"), 1);

    // Its last processed guide gone, it follows.
    ASSERT_TRUE(ExcluiGuias(db(), {linha2_}, &arvore_).sucesso);
    EXPECT_EQ(EstadoBanco(vinculos_[1]), 2);
    EXPECT_EQ(EstadoArvore(vinculos_[1]), 2);
    EXPECT_EQ(Guias(), 0);
}

TEST_F(ExclusaoGuiasTest, FalhaNoMeioDesfazTudoEDizPorque) {
    // The trigger makes deleting guide 1's row raise an exception whose message the user's text
    // must later carry.
    db().ExecSQL("CREATE EXCEPTION E_GUIA_PRESA 'guia presa para teste'");
    db().ExecSQL("CREATE TRIGGER T_GUIA_PRESA FOR QMDTBG08_GUIA_TOTALIZADORA BEFORE DELETE AS BEGIN "
                 "IF (OLD.CO_BARRAS = '" + linha1_ + "') THEN EXCEPTION E_GUIA_PRESA; END");
    // The tree shows a state the database does not have: after the failure it is read again.
    arvore_.DefineEstadoVinculo(arvore_.NoVinculo(vinculos_[0]), 1);

    // Guide 2 goes first, then guide 1 fails: guide 2 comes back.
    const TResultadoExclusaoGuias r = ExcluiGuias(db(), {linha2_, linha1_}, &arvore_);
    // Guide 2 was deleted before guide 1 failed, so both counts back at 2 and 3 show that the
    // whole deletion was rolled back and the transaction closed.
    EXPECT_FALSE(r.sucesso);
    EXPECT_EQ(r.codigo, "0144");
    EXPECT_TRUE(r.devolvidos.empty());
    EXPECT_FALSE(db().InTransaction());
    EXPECT_EQ(Guias(), 2);
    EXPECT_EQ(teste::ContaLinhas(db(), "QMDTBG09_GUIA_INDIVIDUAL"), 3);
    EXPECT_EQ(EstadoBanco(vinculos_[0]), 3);
    EXPECT_EQ(EstadoBanco(vinculos_[1]), 3);
    // The tree had been set to 1 by hand; reading 3 shows that it was reloaded from the database
    // after the failure.
    EXPECT_EQ(EstadoArvore(vinculos_[0]), 3);
    // The user's message carries the database's reason.
    EXPECT_NE(ComporMensagem("GR0144", mtErro, {}).texto.find("guia presa para teste"), std::string::npos);
}

}  // namespace
