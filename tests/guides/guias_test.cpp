// Employer and worker guides on a real database: insert or rewrite, what the processed-guide
// file stores, re-keying from the provisional line with the worker guides, the processed guide
// of a link, worker guides selected by long key lists, deletion, amounts to the cent.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/Datas.h"
#include "core/TMensagens.h"
#include "guides/TGuiaEmpresa.h"
#include "guides/TGuiaTrabalhador.h"
#include "registry/TEmpresa.h"
#include "registry/TRescisao.h"
#include "registry/TTrabalhador.h"
#include "registry/TVinculo.h"
#include "support/BancoTeste.h"

using namespace quil;

namespace {

// Builds a date from day, month and year in that order, so D(15, 6, 2020) is 15 June 2020, while
// EncodeDate takes the year first.
TDateTime D(int dia, int mes, int ano) { return EncodeDate(ano, mes, dia); }

// Writes n in decimal, left-padded with zeros to largura characters: Zeros(42, 5) gives "00042". A
// number with more digits than largura comes out whole, not cut.
std::string Zeros(long long n, int largura) {
    char b[64];
    std::snprintf(b, sizeof b, "%0*lld", largura, n);
    return b;
}

// The typeable line of a barcode of 44 nines: each 11-digit block followed by its check digit
// (weights 2 to 9 from the right; remainder 0 or 1 gives 0, else 11 minus the remainder).
std::string LinhaProvisoria() {
    // Worked example of one block. From the right the weights run 2 to 9, then 2, 3, 4, and they
    // add up to 53. So soma = 9 × 53 = 477, and 477 % 11 = 4, which gives check digit 11 − 4 = 7.
    // Four such 12-character blocks make the 48 characters pinned in the re-keying test.
    std::string linha;
    for (int bloco = 0; bloco < 4; ++bloco) {
        const std::string b(11, '9');
        int soma = 0, peso = 2;
        for (auto it = b.rbegin(); it != b.rend(); ++it) {
            soma += (*it - '0') * peso;
            // The weight wraps from 9 back to 2, so the ninth digit from the right gets weight 2
            // again.
            peso = peso == 9 ? 2 : peso + 1;
        }
        const int r = soma % 11;
        // Remainders 0 and 1 both give 0, so each check digit stays a single character.
        linha += b + std::to_string(r < 2 ? 0 : 11 - r);
    }
    return linha;
}

// A distinct 48-digit line per number (the objects do not check the digits).
std::string Linha(int n) { return "858" + Zeros(n, 45); }

// Fills every employer field the tests read back. All of them are fixed except the line and the
// corporate name, so two guides filled here differ only in those two unless a test changes more
// afterwards.
void PreencheEmpresa(TGuiaEmpresa& g, const std::string& linha, const std::string& razao) {
    g.LinhaDigitavel = linha;
    TEmpresa& e = g.Empresa();
    e.TipoInscricao = 1;
    e.Inscricao = "00112223330001";
    e.RazaoSocial = razao;
    e.DDD = "11";
    e.Telefone = "32345678";
    e.FPAS = "515";
    e.Simples = 1;
    e.CNAE = "4711302";
    TEndereco& end = e.Endereco();
    end.Logradouro = "RUA DAS FLORES 10";
    end.Bairro = "CENTRO";
    end.Cidade = "SAO PAULO";
    end.UF = "SP";
    end.CEP = "01310100";
    g.DataRecolhimento = D(15, 6, 2020);
    // A termination file writes the fund operator's dates as zeros.
    g.DataQuitacao = 0;
    g.DataProcessamento = 0;
}

// Sets only the line, the PIS (zero-padded to 11 digits), the name, and the link's admission and
// category. Together with the line, PIS, admission and category are the parts of a worker-guide
// key used by the key-list loaders below.
void PreencheTrabalhador(TGuiaTrabalhador& g, const std::string& linha, int64_t pis, TDateTime admissao, int categoria,
                         const std::string& nome) {
    g.LinhaDigitavel = linha;
    g.Trabalhador().Pis = Zeros(pis, 11);
    g.Trabalhador().Nome = nome;
    g.Vinculo().Chave.Admissao = admissao;
    g.Vinculo().Chave.Categoria = categoria;
}

// Fixture whose database lives for the whole suite. Every test shares it, so each test works on
// its own barcode lines and counts rows only under those lines.
class GuiasTest : public ::testing::Test {
protected:
    // The error log is redirected into the temporary database's folders so tests can search it for
    // the SQL that failed.
    static void SetUpTestSuite() {
        banco_ = new teste::BancoTemporario();
        DefineArquivoLogErro(banco_->Pastas().LogErro());
    }
    static void TearDownTestSuite() {
        // The log target is reset before the database and its folders are deleted.
        DefineArquivoLogErro({});
        delete banco_;
    }
    static TIbxUtils& db() { return banco_->db(); }

    // Runs a one-column query and returns its first field as a 64-bit number; used here only for
    // COUNT(*).
    static int64_t Conta(const std::string& sql, const Parametros& p) {
        return db().Query(sql, p)->Field(0).AsInt64();
    }
    static int64_t TrabalhadoresDa(const std::string& linha) {
        return Conta("SELECT COUNT(*) FROM QMDTBG09_GUIA_INDIVIDUAL WHERE CO_BARRAS = ?", {linha});
    }
    static int64_t EmpresasDa(const std::string& linha) {
        return Conta("SELECT COUNT(*) FROM QMDTBG08_GUIA_TOTALIZADORA WHERE CO_BARRAS = ?", {linha});
    }
    // Reads the whole error log as text. The log grows over the suite, so checks only look for a
    // substring in it.
    static std::string LogErro() {
        std::ifstream f(banco_->Pastas().LogErro());
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }
    // An employer guide with `n` worker guides under the line.
    static void GuiaComTrabalhadores(const std::string& linha, int n) {
        // The employer guide is saved first, then n worker guides with PIS 12000000000 + i, all
        // admitted 1 March 2010 in category 1; n = 0 saves only the employer guide. An ASSERT
        // inside this void helper returns only from the helper.
        TGuiaEmpresa e(db());
        // The corporate name takes the line's last eight digits, e.g. "COMERCIO 00000001" for
        // Linha(1).
        PreencheEmpresa(e, linha, "COMERCIO " + linha.substr(40));
        ASSERT_TRUE(e.SalvaGuia());
        for (int i = 0; i < n; ++i) {
            TGuiaTrabalhador t(db());
            PreencheTrabalhador(t, linha, 12000000000 + i, D(1, 3, 2010), 1, "TRABALHADOR " + std::to_string(i));
            ASSERT_TRUE(t.SalvaGuia());
        }
    }

    // Created in SetUpTestSuite and deleted in TearDownTestSuite. The derived suite creates it
    // again by calling the base SetUpTestSuite.
    static inline teste::BancoTemporario* banco_ = nullptr;
};

TEST_F(GuiasTest, EmpregadorIncluiDepoisReescreveTudoEEsvaziaBancoMesmoDeGuiaProcessada) {
    const std::string linha = Linha(1);
    TGuiaEmpresa g(db());
    PreencheEmpresa(g, linha, "COMERCIO A");
    g.Banco = "104";  // not written by SalvaGuia
    ASSERT_TRUE(g.SalvaGuia());

    TGuiaEmpresa lida(db());
    lida.LinhaDigitavel = linha;
    // CarregaGuia selects by LinhaDigitavel alone; QuantidadeRegistros counts the rows found.
    ASSERT_TRUE(lida.CarregaGuia());
    ASSERT_EQ(lida.QuantidadeRegistros(), 1);
    const TEmpresa& e = lida.Empresa();
    EXPECT_EQ(e.TipoInscricao, 1);
    EXPECT_EQ(e.Inscricao, "00112223330001");
    EXPECT_EQ(e.RazaoSocial, "COMERCIO A");
    EXPECT_EQ(lida.Empresa().Endereco().CEP, "01310100");  // leading zero kept
    EXPECT_EQ(lida.Empresa().Endereco().Cidade, "SAO PAULO");
    EXPECT_EQ(lida.Empresa().Endereco().UF, "SP");
    // Joining with separators lets one check compare four text fields and report them together.
    EXPECT_EQ(e.DDD + "|" + e.Telefone + "|" + e.FPAS + "|" + e.CNAE, "11|32345678|515|4711302");
    EXPECT_EQ(e.Simples, 1);
    // An empty concatenation means neither bank nor agency was written.
    EXPECT_EQ(lida.Banco + lida.Agencia, "");
    EXPECT_EQ(lida.DataRecolhimento, D(15, 6, 2020));
    EXPECT_EQ(lida.DataQuitacao, NullDate) << "zeros of the file are stored as no date";
    EXPECT_FALSE(lida.Processada());

    // Processed by the fund operator, then written again by a resend: the employer data are
    // rewritten and bank and agency emptied.
    lida.Banco = "104";
    lida.Agencia = "1234";
    lida.DataQuitacao = D(20, 6, 2020);
    lida.DataProcessamento = D(21, 6, 2020);
    // SalvaRetorno on the loaded guide records bank, agency and both dates. Then g, still holding
    // the first employer data plus the two changes below, is saved again.
    ASSERT_TRUE(lida.SalvaRetorno());
    g.Empresa().RazaoSocial = "COMERCIO A RENOMEADO";
    g.Empresa().Endereco().CEP = "20040002";
    // A second SalvaGuia on an existing line rewrites the guide instead of inserting one, so
    // EmpresasDa stays 1 below.
    ASSERT_TRUE(g.SalvaGuia());

    TGuiaEmpresa outra(db());
    outra.LinhaDigitavel = linha;
    ASSERT_TRUE(outra.CarregaGuia());
    EXPECT_EQ(outra.Empresa().RazaoSocial, "COMERCIO A RENOMEADO");
    EXPECT_EQ(outra.Empresa().Endereco().CEP, "20040002");
    EXPECT_EQ(outra.Banco + outra.Agencia, "");
    EXPECT_EQ(outra.DataQuitacao, NullDate);
    EXPECT_EQ(EmpresasDa(linha), 1);
}

TEST_F(GuiasTest, RetornoMudaSoBancoAgenciaEDatasOuIncluiAGuiaInteira) {
    const std::string linha = Linha(2);
    TGuiaEmpresa g(db());
    PreencheEmpresa(g, linha, "COMERCIO B");
    ASSERT_TRUE(g.SalvaGuia());

    TGuiaEmpresa retorno(db());
    // This return file carries a different name and FPAS for a line that already exists. Only
    // bank, agency and the three dates take effect, as the reads below show.
    PreencheEmpresa(retorno, linha, "OUTRO NOME NO ARQUIVO");
    retorno.Empresa().FPAS = "868";
    retorno.Banco = "104";
    retorno.Agencia = "1234";
    retorno.DataRecolhimento = D(16, 6, 2020);
    retorno.DataQuitacao = D(20, 6, 2020);
    retorno.DataProcessamento = D(21, 6, 2020);
    ASSERT_TRUE(retorno.SalvaRetorno());

    TGuiaEmpresa lida(db());
    lida.LinhaDigitavel = linha;
    ASSERT_TRUE(lida.CarregaGuia());
    EXPECT_EQ(lida.Empresa().RazaoSocial, "COMERCIO B");
    EXPECT_EQ(lida.Empresa().FPAS, "515");
    EXPECT_EQ(lida.Banco + "/" + lida.Agencia, "104/1234");
    EXPECT_EQ(lida.DataRecolhimento, D(16, 6, 2020));
    EXPECT_EQ(lida.DataQuitacao, D(20, 6, 2020));
    EXPECT_EQ(lida.DataProcessamento, D(21, 6, 2020));
    // Processada was false in the first test, with no quitação date, and is true here with both
    // dates set.
    EXPECT_TRUE(lida.Processada());

    // A guide the program does not hold comes in whole, with its bank data.
    retorno.LinhaDigitavel = Linha(3);
    ASSERT_TRUE(retorno.SalvaRetorno());
    lida.LinhaDigitavel = Linha(3);
    ASSERT_TRUE(lida.CarregaGuia());
    ASSERT_EQ(lida.QuantidadeRegistros(), 1);
    EXPECT_EQ(lida.Empresa().RazaoSocial, "OUTRO NOME NO ARQUIVO");
    EXPECT_EQ(lida.Banco, "104");

    // No line: nothing is written, and no database failure is claimed.
    const int64_t antes = teste::ContaLinhas(db(), "QMDTBG08_GUIA_TOTALIZADORA");
    // A line of blanks counts as no line. Both saves return false without touching the table, and
    // CodigoMensagem stays empty, unlike the "0144" a database failure sets.
    retorno.LinhaDigitavel = "  ";
    EXPECT_FALSE(retorno.SalvaRetorno());
    EXPECT_FALSE(retorno.SalvaGuia());
    EXPECT_EQ(retorno.CodigoMensagem(), "");
    EXPECT_EQ(teste::ContaLinhas(db(), "QMDTBG08_GUIA_TOTALIZADORA"), antes);
}

TEST_F(GuiasTest, FalhaDoBancoRespondeFalsoComO0144EFicaNoLogErro) {
    TGuiaEmpresa g(db());
    PreencheEmpresa(g, Linha(4), "COMERCIO C");
    g.Empresa().RazaoSocial = std::string(41, 'X');  // one character more than the column holds
    // The insert fails: SalvaGuia returns false, sets "0144" and writes the failing INSERT to the
    // error log.
    EXPECT_FALSE(g.SalvaGuia());
    EXPECT_EQ(g.CodigoMensagem(), "0144");
    // The whole log is streamed as the failure message, so a missing statement can be seen.
    EXPECT_NE(LogErro().find("INSERT INTO QMDTBG08_GUIA_TOTALIZADORA"), std::string::npos) << LogErro();
    EXPECT_EQ(EmpresasDa(Linha(4)), 0);
}

TEST_F(GuiasTest, TrocaDaLinhaProvisoriaLevaAsGuiasDosTrabalhadores) {
    const std::string provisoria = LinhaProvisoria();
    // Pins the helper's output, so the re-keying below starts from the line the worked check
    // digits give.
    ASSERT_EQ(provisoria, "999999999997999999999997999999999997999999999997");
    const std::string real = Linha(10), vizinha = Linha(11);
    GuiaComTrabalhadores(provisoria, 3);
    // The neighbouring line's two worker guides must stay where they are through the re-keying.
    GuiaComTrabalhadores(vizinha, 2);

    TGuiaEmpresa g(db());
    g.LinhaDigitavel = provisoria;
    // Moves the employer guide and every worker guide from the first line to the second, and
    // leaves the object's LinhaDigitavel on the new line.
    ASSERT_TRUE(g.TrocaLinhaDigitavel(provisoria, real));
    EXPECT_EQ(g.LinhaDigitavel, real);
    EXPECT_EQ(EmpresasDa(provisoria) + TrabalhadoresDa(provisoria), 0);
    EXPECT_EQ(EmpresasDa(real), 1);
    EXPECT_EQ(TrabalhadoresDa(real), 3);
    EXPECT_EQ(TrabalhadoresDa(vizinha), 2);

    // Onto a line whose worker guides clash (left behind without their employer guide): the
    // employer guide would move, the worker guides cannot; refused as a whole, nothing moves.
    GuiaComTrabalhadores(provisoria, 2);
    const std::string orfa = Linha(13);
    TGuiaTrabalhador t(db());
    // Same PIS, admission and category as the provisional line's second worker, so moving that
    // worker onto Linha(13) clashes with this one.
    PreencheTrabalhador(t, orfa, 12000000001, D(1, 3, 2010), 1, "SEM GUIA DE EMPREGADOR");
    ASSERT_TRUE(t.SalvaGuia());
    // The call fails with "0144". LinhaDigitavel keeps the value of the earlier successful call,
    // and the counts on both lines are unchanged, so the employer guide did not move either.
    EXPECT_FALSE(g.TrocaLinhaDigitavel(provisoria, orfa));
    EXPECT_EQ(g.CodigoMensagem(), "0144");
    EXPECT_EQ(g.LinhaDigitavel, real);
    EXPECT_EQ(EmpresasDa(provisoria), 1);
    EXPECT_EQ(TrabalhadoresDa(provisoria), 2);
    EXPECT_EQ(EmpresasDa(orfa), 0);
    EXPECT_EQ(TrabalhadoresDa(orfa), 1);
    EXPECT_NE(LogErro().find("UPDATE QMDTBG09_GUIA_INDIVIDUAL"), std::string::npos);
    // Inside the caller's transaction the caller rolls back.
    {
        // This TTransacao, also named t, hides the worker guide above. Commit is never called, so
        // leaving the block undoes the move, as the two counts after it show.
        TTransacao t(db());
        ASSERT_TRUE(g.TrocaLinhaDigitavel(provisoria, Linha(12)));
        EXPECT_EQ(TrabalhadoresDa(Linha(12)), 2);
    }
    EXPECT_EQ(TrabalhadoresDa(provisoria), 2);
    EXPECT_EQ(EmpresasDa(Linha(12)), 0);
    TGuiaEmpresa limpa(db());
    limpa.LinhaDigitavel = provisoria;
    // Removes the employer guide and two worker guides still under the provisional line, so none
    // stay behind in the shared database.
    ASSERT_TRUE(limpa.ExcluiGuia());
}

TEST_F(GuiasTest, ExcluiGuiaLevaOsTrabalhadoresDaLinhaESoEles) {
    GuiaComTrabalhadores(Linha(20), 3);
    GuiaComTrabalhadores(Linha(21), 1);
    TGuiaEmpresa g(db());
    g.LinhaDigitavel = Linha(20);
    ASSERT_TRUE(g.ExcluiGuia());
    // Only Linha(20) loses its guides: its employer guide and three worker guides go, while
    // Linha(21) keeps one of each.
    EXPECT_EQ(EmpresasDa(Linha(20)) + TrabalhadoresDa(Linha(20)), 0);
    EXPECT_EQ(EmpresasDa(Linha(21)) + TrabalhadoresDa(Linha(21)), 2);
}

TEST_F(GuiasTest, GuiaDoVinculoSoQuandoQuitadaEProcessada) {
    struct Caso {
        const char* nome;
        TDateTime quitacao, processamento;
        bool encontra;
    };
    const Caso casos[] = {
        {"quitada e processada", D(20, 6, 2020), D(21, 6, 2020), true},
        {"sem quitação", NullDate, D(21, 6, 2020), false},
        {"sem processamento", D(20, 6, 2020), NullDate, false},
        {"emitida", NullDate, NullDate, false},
    };
    // Pre-incremented, so the cases use lines and inscriptions 31 to 34, one per case.
    int n = 30;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const std::string linha = Linha(++n);
        TGuiaEmpresa e(db());
        PreencheEmpresa(e, linha, "COMERCIO D");
        // The inscription is n in 14 digits, so the link key below, with Inscricao = n, reaches
        // only this case's employer.
        e.Empresa().Inscricao = Zeros(n, 14);  // an employer per case
        e.Banco = "1";
        e.DataQuitacao = c.quitacao;
        e.DataProcessamento = c.processamento;
        // SalvaRetorno on a new line inserts the whole guide with this case's dates, null ones
        // included.
        ASSERT_TRUE(e.SalvaRetorno());
        TGuiaTrabalhador t(db());
        // Worker key: PIS 12000000019, admitted 1 March 2010, category 11.
        PreencheTrabalhador(t, linha, 12000000019, D(1, 3, 2010), 11, "MARIA");
        ASSERT_TRUE(t.SalvaGuia());

        // The loader gets only the link key (inscription type and number, PIS, category,
        // admission) and no line.
        TGuiaTrabalhador v(db());
        v.Vinculo().Chave.TipoInscricao = 1;
        v.Vinculo().Chave.Inscricao = n;
        v.Trabalhador().Pis = "12000000019";
        v.Vinculo().Chave.Categoria = 11;
        v.Vinculo().Chave.Admissao = D(1, 3, 2010);
        // CarregaGuiaVinculo returns true even when nothing qualifies. The outcome shows in
        // QuantidadeRegistros, which is 1 only when both dates are set.
        ASSERT_TRUE(v.CarregaGuiaVinculo());
        EXPECT_EQ(v.QuantidadeRegistros(), c.encontra ? 1 : 0);
        if (c.encontra) {
            EXPECT_EQ(v.LinhaDigitavel, linha);
            EXPECT_EQ(v.Trabalhador().Nome, "MARIA");
        }
    }
}

TEST_F(GuiasTest, ValoresVoltamAoCentavoEGravarDeNovoReescreveAGuia) {
    const std::string linha = Linha(40);
    // Employer guide only, so the single worker guide below is everything under the line.
    GuiaComTrabalhadores(linha, 0);
    TGuiaTrabalhador t(db());
    PreencheTrabalhador(t, linha, 12000000019, D(1, 3, 2010), 1, "JOSE");
    TVinculo& v = t.Vinculo();
    v.Movimentacao = "I1";
    v.DataMovimentacao = D(15, 6, 2020);
    v.AvisoPrevio = apIndenizado;
    v.TipoTomador = 1;
    // A 14-digit number, beyond 32-bit range, that must come back unchanged.
    v.InscricaoTomador = 11222333000181;
    t.Trabalhador().Ctps = "1234567";
    t.Trabalhador().SerieCtps = "00012";
    TRescisao& r = t.Rescisao();
    // Values whose binary fractions drift: each must come back to the cent.
    const double valores[] = {0.01, 0.07, 0.29, 1.15, 4.35, 1234.56, 80.995 - 0.005, 9999999999999.99};
    r.RemuneracaoAnterior = 0.1 + 0.2;
    r.RemuneracaoRescisao = 1999.99;
    r.AvisoPrevio = 1.005 - 0.005;
    t.BaseMultaRescisoria = 9999999999999.99;
    // i advances by five per component. The first component takes valores[0] to [4], and the
    // second takes [5], [6], [7], [0], [1], so its Jam is the 80.99 that VR_JAM_RESCISAO must hold
    // below.
    int i = 0;
    for (ComponenteRescisao& c : r.Componentes) {
        c.Deposito = valores[i++ % 8];
        c.Jam = valores[i++ % 8];
        c.Multa = valores[i++ % 8];
        c.Contribuicao = valores[i++ % 8];
        c.MultaContribuicao = valores[i++ % 8];
    }
    ASSERT_TRUE(t.SalvaGuia());

    // Rounds to whole cents: 0.1 + 0.2 is 0.30000000000000004, which gives 30; 1.005 − 0.005 gives
    // 100.
    const auto centavos = [](double x) { return std::llround(x * 100); };
    TGuiaTrabalhador lida(db());
    lida.LinhaDigitavel = linha;
    // An empty order text is accepted and loads every worker guide under the line.
    ASSERT_TRUE(lida.CarregaGuiasEmpresa(""));
    ASSERT_EQ(lida.QuantidadeRegistros(), 1);
    const TRescisao& l = lida.Rescisao();
    EXPECT_EQ(centavos(l.RemuneracaoAnterior), 30);
    EXPECT_EQ(centavos(l.RemuneracaoRescisao), 199999);
    EXPECT_EQ(centavos(l.AvisoPrevio), 100);
    EXPECT_EQ(centavos(lida.BaseMultaRescisoria), 999999999999999);
    for (int k = 0; k < 4; ++k) {
        const ComponenteRescisao &a = r.Componentes[k], &b = l.Componentes[k];
        EXPECT_EQ(centavos(b.Deposito), centavos(a.Deposito)) << k;
        EXPECT_EQ(centavos(b.Jam), centavos(a.Jam)) << k;
        EXPECT_EQ(centavos(b.Multa), centavos(a.Multa)) << k;
        EXPECT_EQ(centavos(b.Contribuicao), centavos(a.Contribuicao)) << k;
        EXPECT_EQ(centavos(b.MultaContribuicao), centavos(a.MultaContribuicao)) << k;
    }
    // The stored value itself is exact, not only its reading.
    EXPECT_EQ(db().Query("SELECT CAST(VR_JAM_RESCISAO AS VARCHAR(20)) FROM QMDTBG09_GUIA_INDIVIDUAL "
                         "WHERE CO_BARRAS = ?",
                         {linha})
                  ->Field(0)
                  .AsString(),
              "80.99");
    EXPECT_EQ(lida.Vinculo().Movimentacao, "I1");
    EXPECT_EQ(lida.Vinculo().AvisoPrevio, apIndenizado);
    EXPECT_EQ(lida.Vinculo().InscricaoTomador, 11222333000181);
    EXPECT_EQ(lida.Trabalhador().Ctps + "/" + lida.Trabalhador().SerieCtps, "1234567/00012");

    // Saved again with the same key: one guide, the new values.
    t.Trabalhador().Nome = "JOSE DA SILVA";
    // Changed through r, which is still t's rescission, so the second save carries the new value.
    r.Componentes[ccRescisao].Deposito = 321.09;
    ASSERT_TRUE(t.SalvaGuia());
    ASSERT_TRUE(lida.CarregaGuiasEmpresa(""));
    ASSERT_EQ(lida.QuantidadeRegistros(), 1);
    EXPECT_EQ(lida.Trabalhador().Nome, "JOSE DA SILVA");
    // 321.09 reads back as 32109 cents.
    EXPECT_EQ(centavos(lida.Rescisao().Componentes[ccRescisao].Deposito), 32109);
}

TEST_F(GuiasTest, LinhasDoArquivoEnviadoDoProtocoloEHora) {
    // The send time carries seconds. The second protocol row is one second later, a separate
    // sending under the same protocol code.
    const TDateTime envio = D(15, 6, 2020) + EncodeTime(10, 20, 30);
    for (TDateTime quando : {envio, envio + EncodeTime(0, 0, 1)})
        db().ExecSQL("INSERT INTO QMDTBG13_PROTOCOLO (CO_PROTOCOLO, DT_ENVIO_PROTOCOLO) VALUES ('P1', ?)",
                     {Parametro::DataHora(quando)});
    // Stored out of order; one second later is another sending.
    for (int n : {3, 1, 2})
        db().ExecSQL("INSERT INTO QMDTBG14_OCORRENCIA_GUIA VALUES ('P1', ?, ?, ?)",
                     {Parametro::DataHora(envio), n, "LINHA " + std::to_string(n)});
    db().ExecSQL("INSERT INTO QMDTBG14_OCORRENCIA_GUIA VALUES ('P1', ?, 1, 'OUTRO ENVIO')",
                 {Parametro::DataHora(envio + EncodeTime(0, 0, 1))});

    TGuiaEmpresa g(db());
    // Selects by protocol and exact send time, ordered by line number: the lines were inserted as
    // 3, 1, 2 and come back as 1, 2, 3.
    TConjuntoPtr r = g.LinhasArquivoEnviado("P1", envio);
    ASSERT_TRUE(r);
    std::string lidas;
    for (r->First(); !r->Eof(); r->Next()) lidas += r->FieldByName("DE_LINHA_ARQUIVO").AsString() + ";";
    EXPECT_EQ(lidas, "LINHA 1;LINHA 2;LINHA 3;");
    // An empty protocol, a zero date or a null date each give an empty pointer instead of a result
    // set.
    EXPECT_FALSE(g.LinhasArquivoEnviado("", envio));
    EXPECT_FALSE(g.LinhasArquivoEnviado("P1", 0));
    EXPECT_FALSE(g.LinhasArquivoEnviado("P1", NullDate));
}

// One employer guide with many worker guides: names, categories (two digits among them) and
// admissions vary so that each order gives a different sequence; the same keys under another
// line must never come along.
class GuiasPorChaveTest : public GuiasTest {
protected:
    // 2500 worker guides under each of Linha(100) and Linha(101), 5000 in all, saved once for the
    // suite.
    static constexpr int kGuias = 2500;
    static void SetUpTestSuite() {
        GuiasTest::SetUpTestSuite();
        // One transaction around all the saves; the Commit after both loops keeps them for every
        // test of the suite.
        TTransacao t(db());
        for (const std::string& linha : {Linha(100), Linha(101)}) {
            TGuiaEmpresa e(db());
            PreencheEmpresa(e, linha, "COMERCIO GRANDE");
            ASSERT_TRUE(e.SalvaGuia());
            for (int i = 0; i < kGuias; ++i) {
                TGuiaTrabalhador g(db());
                const ChaveGuiaTrabalhador c = ChaveDe(i);
                PreencheTrabalhador(g, linha, c.Pis, c.Admissao, c.Categoria, NomeDe(i));
                ASSERT_TRUE(g.SalvaGuia());
            }
        }
        t.Commit();
    }
    static ChaveGuiaTrabalhador ChaveDe(int i) {
        // Worked example: i = 3 gives PIS 12000000021, admission 4 January 2010 (i % 30 = 3 days
        // after 1 January) and category 11 (odd i). PIS is unique per index, while admissions
        // repeat every 30 indices.
        return {12000000000 + 7 * i, D(1, 1, 2010) + i % 30, i % 2 ? 11 : 1};
    }
    // A permutation of the indices, so that the name order is not the PIS order.
    static std::string NomeDe(int i) { return "TRABALHADOR " + Zeros((i * 7919) % kGuias, 5); }

    struct Lido {
        int64_t pis;
        std::string nome;
        TDateTime admissao;
    };
    // Walks the loaded rows with PrimeiroRegistro, Fim and ProximoRegistro. The check on each row
    // catches a Linha(101) guide that shares a key.
    static std::vector<Lido> Le(TGuiaTrabalhador& g) {
        std::vector<Lido> r;
        for (g.PrimeiroRegistro(); !g.Fim(); g.ProximoRegistro()) {
            EXPECT_EQ(g.LinhaDigitavel, Linha(100));
            r.push_back({g.Trabalhador().PisNumero(), g.Trabalhador().Nome, g.Vinculo().Chave.Admissao});
        }
        return r;
    }
};

TEST_F(GuiasPorChaveTest, CincoChavesCadaGuiaUmaVezNaOrdemPedida) {
    std::vector<ChaveGuiaTrabalhador> chaves;
    // Index 42 is given twice, yet the expected names below hold it once.
    for (int i : {3, 1000, 1701, 42, 2499, 42}) chaves.push_back(ChaveDe(i));
    chaves.push_back({12000000000 + 7 * 3, D(1, 1, 2010) + 3, 2});  // category differs: no guide
    TGuiaTrabalhador g(db());
    g.LinhaDigitavel = Linha(100);
    ASSERT_TRUE(g.CarregaGuiasEmpresa(chaves, "NO_EMPREGADO DESC"));
    std::vector<std::string> esperado;
    for (int i : {3, 1000, 1701, 42, 2499}) esperado.push_back(NomeDe(i));
    // Sorting through reverse iterators leaves esperado in descending order, as NO_EMPREGADO DESC
    // asks.
    std::sort(esperado.rbegin(), esperado.rend());
    std::vector<std::string> nomes;
    for (const Lido& l : Le(g)) nomes.push_back(l.nome);
    EXPECT_EQ(nomes, esperado);
}

TEST_F(GuiasPorChaveTest, DuasMilChavesEmQualquerOrdemDeColuna) {
    // Every index but multiples of five, given shuffled and some twice.
    std::vector<ChaveGuiaTrabalhador> chaves;
    std::set<int64_t> pisEsperados;
    // The 2500 indices less the 500 multiples of five leave 2000 keys.
    for (int i = 0; i < kGuias; ++i)
        if (i % 5) {
            chaves.push_back(ChaveDe(i));
            pisEsperados.insert(ChaveDe(i).Pis);
        }
    ASSERT_EQ(chaves.size(), 2000u);
    // The fixed seed keeps the shuffled order the same on every run.
    std::shuffle(chaves.begin(), chaves.end(), std::mt19937(7));
    // Appends the first 300 shuffled keys again, giving 2300 keys for 2000 distinct guides.
    chaves.insert(chaves.end(), chaves.begin(), chaves.begin() + 300);

    struct Ordem {
        const char* texto;
        std::function<bool(const Lido&, const Lido&)> emOrdem;  // a may come before b
    };
    // Lower-case column text is accepted. PIS and names are unique, so their checks are strict,
    // while admissions repeat and DESC lets equal neighbours pass.
    const Ordem ordens[] = {
        {"NU_PIS_GUIA ASC", [](const Lido& a, const Lido& b) { return a.pis < b.pis; }},
        {"no_empregado", [](const Lido& a, const Lido& b) { return a.nome < b.nome; }},
        {"DT_ADMISSAO_GUIA DESC", [](const Lido& a, const Lido& b) { return a.admissao >= b.admissao; }},
    };
    for (const Ordem& o : ordens) {
        SCOPED_TRACE(o.texto);
        TGuiaTrabalhador g(db());
        g.LinhaDigitavel = Linha(100);
        ASSERT_TRUE(g.CarregaGuiasEmpresa(chaves, o.texto));
        const std::vector<Lido> lidos = Le(g);
        ASSERT_EQ(lidos.size(), 2000u);
        std::set<int64_t> pis;
        for (const Lido& l : lidos) pis.insert(l.pis);
        EXPECT_EQ(pis, pisEsperados) << "each selected guide once";
        for (std::size_t k = 1; k < lidos.size(); ++k)
            ASSERT_TRUE(o.emOrdem(lidos[k - 1], lidos[k])) << "position " << k;
    }
}

TEST_F(GuiasPorChaveTest, SemListaTodasDaLinhaEOrdemSoDaListaFixa) {
    TGuiaTrabalhador g(db());
    g.LinhaDigitavel = Linha(100);
    // Without a key list, every worker guide under the line loads. DESC puts the largest PIS, that
    // of ChaveDe(2499), first.
    ASSERT_TRUE(g.CarregaGuiasEmpresa("NU_PIS_GUIA DESC"));
    const std::vector<Lido> lidos = Le(g);
    ASSERT_EQ(lidos.size(), static_cast<std::size_t>(kGuias));
    EXPECT_EQ(lidos.front().pis, ChaveDe(kGuias - 1).Pis);

    // An empty key list returns true with no rows, not every guide of the line.
    ASSERT_TRUE(g.CarregaGuiasEmpresa(std::vector<ChaveGuiaTrabalhador>{}, "NU_PIS_GUIA"));
    EXPECT_EQ(g.QuantidadeRegistros(), 0);

    // Rejected order texts: a second statement appended, two columns, a column outside the
    // accepted ones, and an unknown direction word. Each must throw ENegocio from both overloads.
    for (const char* ordem : {"NU_PIS_GUIA; DELETE FROM QMDTBG09_GUIA_INDIVIDUAL", "NU_PIS_GUIA ASC, NO_EMPREGADO",
                              "VR_SALDO_RESCISORIO", "NU_PIS_GUIA DOWN"}) {
        SCOPED_TRACE(ordem);
        EXPECT_THROW(g.CarregaGuiasEmpresa(ordem), ENegocio);
        EXPECT_THROW(g.CarregaGuiasEmpresa({ChaveDe(1)}, ordem), ENegocio);
    }
    // All 2500 guides remain, so the appended DELETE never ran.
    EXPECT_EQ(TrabalhadoresDa(Linha(100)), kGuias);
}

TEST_F(GuiasTest, GuiasDeEmpregadorPorListaLongaNaOrdemPedida) {
    // More lines than one statement takes, named against the order of the lines.
    std::vector<std::string> linhas;
    {
        TTransacao t(db());
        // 1200 employer guides in one committed transaction. Names use (i × 7) % 1200, which hits
        // each of 0 to 1199 exactly once because 7 and 1200 share no factor, so names are unique
        // and out of line order.
        for (int i = 0; i < 1200; ++i) {
            TGuiaEmpresa e(db());
            PreencheEmpresa(e, Linha(1000 + i), "EMPRESA " + Zeros((i * 7) % 1200, 4));
            ASSERT_TRUE(e.SalvaGuia());
            linhas.push_back(Linha(1000 + i));
        }
        t.Commit();
    }
    std::reverse(linhas.begin(), linhas.end());
    linhas.push_back(linhas.front());  // twice
    linhas.push_back(Linha(999999));   // none
    TGuiaEmpresa g(db());
    // The repeated line and the unknown line add no rows: 1200 names, each once.
    ASSERT_TRUE(g.CarregaGuias(linhas, "NO_RAZAO_SOCIAL DESC"));
    std::vector<std::string> nomes;
    for (g.PrimeiroRegistro(); !g.Fim(); g.ProximoRegistro()) nomes.push_back(g.Empresa().RazaoSocial);
    ASSERT_EQ(nomes.size(), 1200u);
    // Sorted by name descending, so "EMPRESA 1199" comes first; the four-digit padding makes text
    // order match numeric order.
    EXPECT_EQ(nomes.front(), "EMPRESA 1199");
    EXPECT_TRUE(std::is_sorted(nomes.rbegin(), nomes.rend()));
    EXPECT_EQ(std::set<std::string>(nomes.begin(), nomes.end()).size(), 1200u);
    // A worker-guide column is refused as an order for employer guides.
    EXPECT_THROW(g.CarregaGuias(linhas, "NU_PIS_GUIA"), ENegocio);
}

}  // namespace
