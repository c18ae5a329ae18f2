// The guide documents built from guides stored in a real database: the employer guide's fields
// on both copies, its barcode read back from the rendered PDF by an independent decoder
// (pdftoppm + zbarimg), and the worker receipt's titles, blocks and amounts.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <sstream>

#include "core/Formatacao.h"
#include "core/TMensagens.h"
#include "guides/CodigoBarras.h"
#include "guides/TGuiaEmpresa.h"
#include "guides/TGuiaTrabalhador.h"
#include "registry/TEmpresa.h"
#include "registry/TRescisao.h"
#include "registry/TTrabalhador.h"
#include "registry/TVinculo.h"
#include "reports/RelatoriosGuias.h"
#include "reports/TREL_Padrao_Recolhimento.h"
#include "reports/TRelGuiaTotalizadora.h"
#include "reports/TRenderizador.h"
#include "support/BancoTeste.h"

using namespace quil;
namespace fs = std::filesystem;

namespace {

// Takes day, month and year in that order and hands them to EncodeDate in year, month, day order,
// so D(15, 6, 2004) is 15 June 2004.
TDateTime D(int dia, int mes, int ano) { return EncodeDate(ano, mes, dia); }

// The function-local static creates the drawing application once, on the first call, and keeps it
// alive for the whole process; later calls do nothing.
void AppDesenho() { static auto app = AplicacaoParaDesenho(); }

std::string Executa(const std::string& comando) {
    // The pipe is owned by a unique_ptr whose deleter is pclose, so it is closed on every return
    // path.
    std::unique_ptr<FILE, int (*)(FILE*)> p(popen(comando.c_str(), "r"), pclose);
    // This text can never equal a decoded barcode followed by a newline, so a failed popen fails
    // the comparison instead of crashing.
    if (!p) return "popen falhou";
    std::string saida;
    std::array<char, 256> bloco{};
    while (size_t n = std::fread(bloco.data(), 1, bloco.size(), p.get())) saida.append(bloco.data(), n);
    return saida;
}

int Vezes(const TPagina& p, const std::string& texto) {
    // Counts whole texts that equal the given string; a text that only contains it does not count.
    const auto t = p.Textos();
    return static_cast<int>(std::count(t.begin(), t.end(), texto));
}

// The texts placed right after the label (a value, or a row of values).
std::vector<std::string> Apos(const TPagina& p, const std::string& rotulo, size_t quantos = 1) {
    const auto t = p.Textos();
    const auto it = std::find(t.begin(), t.end(), rotulo);
    // If the label is missing, or fewer than quantos texts follow it, a single marker naming the
    // label is returned, so the failed EXPECT_EQ shows which label was wrong instead of reading
    // past the end. Example: with 10 texts and the label at index 9, end - it is 1, which is <= 1,
    // so the marker is returned. Only the first occurrence of the label is used.
    if (it == t.end() || static_cast<size_t>(t.end() - it) <= quantos) return {"<" + rotulo + " ausente>"};
    return {it + 1, it + 1 + static_cast<long>(quantos)};
}

std::vector<TItemCodigoBarras> Barras(const TPagina& p) {
    // Keeps the barcode items in the order the page holds them and skips every other kind of item.
    std::vector<TItemCodigoBarras> r;
    for (const auto& item : p.itens)
        if (const auto* b = std::get_if<TItemCodigoBarras>(&item)) r.push_back(*b);
    return r;
}

class GuiasImpressasTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The drawing application is created before anything is rendered. The guides' typeable
        // lines come from the barcodes, so the barcodes are built first, and the workers are saved
        // after the guides they reference.
        AppDesenho();
        banco_ = new teste::BancoTemporario();
        DefineArquivoLogErro(banco_->Pastas().LogErro());
        // Two guides of one payment date: the second employer registered under a CEI.
        barrasA_ = CodigoBarrasGuia(CentavosDoValor(1234.56), D(15, 6, 2004), "00013784512343213");
        barrasB_ = CodigoBarrasGuia(CentavosDoValor(50), D(15, 6, 2004), "00013784512343307");
        linhaA_ = FormataLinhaDigitavel(barrasA_);
        linhaB_ = FormataLinhaDigitavel(barrasB_);
        // Guide A, with a type-1 inscription, stays informative. Guide B, a CEI under type 2, is
        // processed, so only B gets payment data.
        SalvaEmpresa(linhaA_, 1, "00112223330001", "COMERCIO ALFA", false);
        SalvaEmpresa(linhaB_, 2, "00001234567890", "OBRA BETA", true);
        // MARIA DA SILVA is on both guides under one PIS, and ANA SOUZA is only on A; the PIS
        // filters below rely on this. Each seed (1 to 3) shifts that worker's pay bases.
        SalvaTrabalhador(linhaA_, 12000000012, "MARIA DA SILVA", 1);
        SalvaTrabalhador(linhaA_, 12000000020, "ANA SOUZA", 2);
        SalvaTrabalhador(linhaB_, 12000000012, "MARIA DA SILVA", 3);
    }
    static void TearDownTestSuite() {
        // The log path is cleared before the temporary database is deleted, because that path came
        // from the database's folders.
        DefineArquivoLogErro({});
        delete banco_;
    }
    static TIbxUtils& db() { return banco_->db(); }

    static void SalvaEmpresa(const std::string& linha, int tipo, const std::string& inscricao, const std::string& razao,
                             bool processada) {
        TGuiaEmpresa g(db());
        g.LinhaDigitavel = linha;
        TEmpresa& e = g.Empresa();
        e.TipoInscricao = tipo;
        e.Inscricao = inscricao;
        e.RazaoSocial = razao;
        e.DDD = "11";
        e.Telefone = "32345678";
        e.FPAS = "515";
        e.Simples = 1;
        e.CNAE = "4711302";
        e.Endereco().Logradouro = "RUA DAS FLORES 10";
        e.Endereco().Bairro = "CENTRO";
        e.Endereco().Cidade = "SAO PAULO";
        e.Endereco().UF = "SP";
        e.Endereco().CEP = "01310100";
        g.DataRecolhimento = D(15, 6, 2004);
        // ASSERT_TRUE in a void helper only leaves the helper. The failure is recorded, but the
        // suite setup goes on.
        ASSERT_TRUE(g.SalvaGuia());
        if (!processada) return;
        // Bank "1" and agency "12345" are what the receipt later prints as "001/1234-5".
        g.Banco = "1";
        g.Agencia = "12345";
        g.DataQuitacao = D(16, 6, 2004);
        g.DataProcessamento = D(18, 6, 2004);
        // SalvaRetorno records the settlement. This is what makes guide B count as processed and
        // gives its receipt the bank block.
        ASSERT_TRUE(g.SalvaRetorno());
    }
    // Values that tell each component and each kind apart: component i, value kind k →
    // (i + 1) * 100 + k, in reais with cents; the pay bases 1000 × (i + 1) + seed.
    static void SalvaTrabalhador(const std::string& linha, int64_t pis, const std::string& nome, int semente) {
        TGuiaTrabalhador t(db());
        t.LinhaDigitavel = linha;
        t.Trabalhador().Pis = std::to_string(pis);
        t.Trabalhador().Nome = nome;
        t.Trabalhador().Nascimento = D(10, 5, 1980);
        t.Trabalhador().Ctps = "1234";
        t.Trabalhador().SerieCtps = "12";
        t.Vinculo().Chave.Admissao = D(1, 3, 2010);
        t.Vinculo().Chave.Categoria = 1;
        t.Vinculo().Opcao = D(1, 3, 2010);
        t.Vinculo().DataMovimentacao = D(20, 5, 2004);
        t.Vinculo().Movimentacao = "I1";
        t.Vinculo().AvisoPrevio = 2;
        t.Vinculo().TipoTomador = 1;
        t.Vinculo().InscricaoTomador = 11222333000181;
        TRescisao& r = t.Rescisao();
        // For ANA SOUZA (seed 2) these give 1002, 2002, 3002 and 4002, the four values printed
        // after "Remuneração/Saldo".
        r.RemuneracaoAnterior = 1000 + semente;
        r.RemuneracaoRescisao = 2000 + semente;
        r.AvisoPrevio = 3000 + semente;
        t.BaseMultaRescisoria = 4000 + semente;
        for (int i = 0; i < 4; ++i) {
            // For component 0, base is 100.25, so the five values are 101.25 to 105.25. The
            // receipt shows base+1 as Depósito and base+2 as JAM. It shows base+3 plus base+5 as
            // Encargos (103.25 + 105.25 = 208.50) and base+4 as Contrib.Social.
            const double base = (i + 1) * 100 + 0.25;
            r.Componentes[i] = {NullDate, base + 1, base + 2, base + 3, base + 4, base + 5};
        }
        ASSERT_TRUE(t.SalvaGuia());
    }

    static inline teste::BancoTemporario* banco_ = nullptr;
    static inline std::string barrasA_, barrasB_, linhaA_, linhaB_;
};

TEST_F(GuiasImpressasTest, GuiaDoEmpregadorTemOsCamposNasDuasViasUmaPaginaPorGuia) {
    // Each entry gives a typeable line with the total and worker count that the page prints as
    // fields 12 and 14. The order clause sorts by the employer's inscription, descending.
    TResultadoRelatorio r = TRelGuiaTotalizadora::Monta(
        db(), {{linhaA_, 1234.56, 2}, {linhaB_, 50, 1}}, "NU_INSCRICAO_GUIA DESC");
    ASSERT_TRUE(r.documento) << r.codigo;
    auto& doc = dynamic_cast<TRelGuiaTotalizadora&>(*r.documento);
    // One page per guide, and each page holds both copies.
    ASSERT_EQ(doc.Paginas(), 2);
    EXPECT_EQ(doc.Guias()[0].guia.razaoSocial, "COMERCIO ALFA");  // the larger number first
    EXPECT_EQ(doc.Papel().orientacao, Orientacao::Retrato);

    const TPagina p = doc.Pagina(0);
    // Each label and each value once per copy.
    const std::pair<const char*, std::string> campos[] = {
        {"01 - Razão social/Nome", "COMERCIO ALFA"},
        {"02 - CNPJ/CEI", "00.112.223/3300-01"},
        {"03 - Endereço (logradouro, nº, andar, apartamento)", "RUA DAS FLORES 10"},
        {"04 - Contato/DDD/telefone", "11-32345678"},
        {"05 - CEP", "01.310-100"},
        {"06 - Bairro/distrito", "CENTRO"},
        {"07 - Município", "SAO PAULO"},
        {"08 - UF", "SP"},
        {"09 - FPAS", "515"},
        {"10 - Simples", "1"},
        {"11- Identificador", "00013784512343213"},
        {"12- Total a Recolher", "1.234,56"},
        {"13- Data de Validade =", "15/06/2004"},
        {"14 - Qtde Trabalhadores", "2"},
    };
    for (const auto& [rotulo, valor] : campos) {
        SCOPED_TRACE(rotulo);
        // Each label appears twice, once per copy. Apos checks only the value after its first
        // occurrence.
        EXPECT_EQ(Vezes(p, rotulo), 2);
        EXPECT_EQ(Apos(p, rotulo), std::vector<std::string>{valor});
    }
    for (const std::string& fixo : {std::string("Via Empresa"), std::string("Via Banco")}) EXPECT_EQ(Vezes(p, fixo), 1);
    for (const std::string& duas : {TRelGuiaTotalizadora::TituloGuia(), std::string("Atenção: não receber após Validade"),
                                    std::string("Código de Barras"), std::string("Autenticação mecânica"),
                                    LinhaDigitavelImpressa(linhaA_)})
        EXPECT_EQ(Vezes(p, duas), 2) << duas;
    // These texts have a timestamp or version after the given words, so only that leading part is
    // matched.
    EXPECT_TRUE(p.Contem("Gerada em ", true));
    EXPECT_TRUE(p.Contem("Versão do Aplicativo: ", true));
    // The typeable line in four groups of twelve.
    EXPECT_EQ(LinhaDigitavelImpressa(linhaA_).substr(0, 13), linhaA_.substr(0, 12) + " ");
    const auto barras = Barras(p);
    ASSERT_EQ(barras.size(), 2u);
    for (const auto& b : barras) {
        // Both copies carry the same barcode, with the full digits of guide A and the same size.
        EXPECT_EQ(b.digitos, barrasA_);
        EXPECT_NEAR(b.largura, 102.87, 1e-9);
        EXPECT_NEAR(b.altura, 13.0, 1e-9);
    }

    // A CEI as stored, with its twelve digits.
    EXPECT_EQ(Apos(doc.Pagina(1), "02 - CNPJ/CEI"), std::vector<std::string>{"001234567890"});
    // A total of 50 prints with two decimals and a comma.
    EXPECT_EQ(Apos(doc.Pagina(1), "12- Total a Recolher"), std::vector<std::string>{"50,00"});
}

TEST_F(GuiasImpressasTest, SelecaoPorFiltroPisELinhaENadaParaImprimir) {
    struct Caso {
        const char* nome;
        TSelecaoGuias selecao;
        std::vector<std::string> razoes;  // by name; empty: "GR0087"
    } casos[] = {
        {"todas", {}, {"COMERCIO ALFA", "OBRA BETA"}},
        {"processadas", {{}, FiltroGuias::Processadas, 0}, {"OBRA BETA"}},
        {"informativas", {{}, FiltroGuias::Informativas, 0}, {"COMERCIO ALFA"}},
        {"pis de uma guia", {{}, FiltroGuias::Todas, 12000000020}, {"COMERCIO ALFA"}},
        {"linha", {{linhaB_}, FiltroGuias::Todas, 0}, {"OBRA BETA"}},
        {"linha fora do filtro", {{linhaB_}, FiltroGuias::Informativas, 0}, {}},
        {"pis sem guia", {{}, FiltroGuias::Todas, 12000000039}, {}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        TResultadoRelatorio r = MontaGuiasEmpresa(db(), c.selecao);
        if (c.razoes.empty()) {
            EXPECT_FALSE(r.documento);
            EXPECT_EQ(r.codigo, "GR0087");
            continue;
        }
        ASSERT_TRUE(r.documento) << r.codigo;
        std::vector<std::string> razoes;
        for (const auto& g : dynamic_cast<TRelGuiaTotalizadora&>(*r.documento).Guias()) razoes.push_back(g.guia.razaoSocial);
        // Sorted so the check covers which guides are chosen, not their order.
        std::sort(razoes.begin(), razoes.end());
        EXPECT_EQ(razoes, c.razoes);
    }
    // Restricted to a PIS, a guide keeps the total and the count of all its workers.
    const auto guias = GuiasSelecionadas(db(), {{}, FiltroGuias::Todas, 12000000020});
    ASSERT_EQ(guias.size(), 1u);
    EXPECT_EQ(guias[0].trabalhadores, 2);
    // Each worker's twenty component values add up to 5 × 0.25 × 4 + 5 × (100 + 200 + 300 + 400) +
    // 4 × 15 = 5065. The guide holds two workers, so the total is 10130, even though only ANA
    // SOUZA matches the PIS. The pay bases (1000 + seed and so on) are not part of it.
    EXPECT_NEAR(guias[0].total, 2 * (4 * 5 * 0.25 + 5 * (100 + 200 + 300 + 400) + 4 * 15), 1e-6);
}

TEST_F(GuiasImpressasTest, GuiaImpressaEmPdfTemCodigoDeBarrasLidoPorLeitorIndependente) {
    TResultadoRelatorio r = TRelGuiaTotalizadora::Monta(db(), {{linhaA_, 1234.56, 2}}, "");
    ASSERT_TRUE(r.documento);
    teste::PastaTemporaria pasta;
    const std::string pdf = pasta.Caminho() + "guia.pdf";
    std::string erro;
    ASSERT_TRUE(ExportaPdf(*r.documento, pdf, erro)) << erro;
    // 300 dpi: the narrow bar of 0.254 mm takes three pixels. Each half of the page (one
    // copy) apart, since the decoder reports a symbol seen twice once.
    const int meia = 3508 / 2;  // A4 at 300 dpi is 2480 x 3508 pixels
    for (int metade = 0; metade < 2; ++metade) {
        SCOPED_TRACE(metade == 0 ? "Via Empresa" : "Via Banco");
        const std::string prefixo = pasta.Caminho() + "via" + std::to_string(metade);
        // pdftoppm crops that band of the page into one PNG named after the prefix. The system()
        // result is 0 only if the command succeeded, so the tool must be installed.
        ASSERT_EQ(std::system(("pdftoppm -r 300 -singlefile -png -y " + std::to_string(metade * meia) + " -H " +
                               std::to_string(meia) + " -W 2480 '" + pdf + "' '" + prefixo + "'")
                                  .c_str()),
                  0);
        // --raw prints only the decoded data, one symbol per line, and -q with stderr discarded
        // drops every other message.
        const std::string lido = Executa("zbarimg --raw -q '" + prefixo + ".png' 2>/dev/null");
        EXPECT_EQ(lido, barrasA_ + "\n");
    }
}

TEST_F(GuiasImpressasTest, ComprovanteTituloPelaQuitacaoBlocoDePagamentoEValores) {
    // Unsettled guide: a statement without payment data.
    TResultadoRelatorio r = TREL_Padrao_Recolhimento::Monta(db(), linhaA_, nullptr, "NO_EMPREGADO ASC");
    ASSERT_TRUE(r.documento) << r.codigo;
    ASSERT_EQ(r.documento->Paginas(), 2);
    const TPagina a = r.documento->Pagina(0);
    EXPECT_EQ(Apos(a, "Nome:"), std::vector<std::string>{"ANA SOUZA"});
    EXPECT_TRUE(a.Contem("Demonstrativo do Trabalhador de Recolhimento FGTS Rescisório"));
    // Guide A was never settled, so the title is the statement's, and the payment block and the
    // bank line are absent.
    EXPECT_FALSE(a.Contem("Comprovante do Trabalhador", true));
    EXPECT_FALSE(a.Contem("Informações de Pagamento da Guia"));
    EXPECT_FALSE(a.Contem("Banco/Agência:"));

    // The employer, the worker and the amounts.
    const std::pair<const char*, std::string> campos[] = {
        {"Identificador:", "00013784512343213"},
        {"Razão Social:", "COMERCIO ALFA"},
        {"CNPJ/CEI:", "00.112.223/3300-01"},
        {"CEP: ", "01.310-100"},
        {"Simples: ", "1"},
        {"CNAE:", "4711302"},
        {"CNPJ/CEI Tomador de serviço: ", "11.222.333/0001-81"},
        {"PIS/PASEP:", "120.00000.02-0"},
        {"Admissão:", "01/03/2010"},
        {"Categoria:", "01"},
        {"Data Nascimento:", "10/05/1980"},
        {"CTPS:", "0001234/00012"},
        {"Movimentação:", "20/05/2004 - I1"},
        {"Aviso Prévio: ", "2"},
        {"Dissídio/Acordo:", ""},
    };
    // The PIS is masked into groups, the category is padded to two digits and the CTPS to 7 and 5
    // digits. The collective agreement is printed as an empty text.
    for (const auto& [rotulo, valor] : campos) EXPECT_EQ(Apos(a, rotulo), std::vector<std::string>{valor}) << rotulo;
    using V = std::vector<std::string>;
    EXPECT_EQ(Apos(a, "Remuneração/Saldo", 4), (V{"1.002,00", "2.002,00", "3.002,00", "4.002,00"}));
    EXPECT_EQ(Apos(a, "Depósito", 4), (V{"101,25", "201,25", "301,25", "401,25"}));
    EXPECT_EQ(Apos(a, "JAM", 4), (V{"102,25", "202,25", "302,25", "402,25"}));
    // Late fine + fine on the social contribution.
    EXPECT_EQ(Apos(a, "Encargos", 4), (V{"208,50", "408,50", "608,50", "808,50"}));
    EXPECT_EQ(Apos(a, "Contrib.Social", 4), (V{"104,25", "204,25", "304,25", "404,25"}));
    // Deposits + JAM; and all twenty values.
    EXPECT_EQ(Apos(a, "Valor Trabalhador: "), V{"2.014,00"});
    EXPECT_TRUE(a.Contem("Cabe ao trabalhador os valores de Depósito e JAM"));
    // The same 5065 worked out in the selection test: all twenty component values of this worker.
    EXPECT_EQ(Apos(a, "Valor Devido pela Empresa: "), V{"5.065,00"});

    // Settled guide, from a key list: the receipt with the bank block.
    const std::vector<ChaveGuiaTrabalhador> chaves{{12000000012, D(1, 3, 2010), 1}};
    r = TREL_Padrao_Recolhimento::Monta(db(), linhaB_, &chaves, "NU_PIS_GUIA ASC");
    ASSERT_TRUE(r.documento) << r.codigo;
    ASSERT_EQ(r.documento->Paginas(), 1);
    const TPagina b = r.documento->Pagina(0);
    EXPECT_TRUE(b.Contem("Comprovante do Trabalhador de Recolhimento FGTS Rescisório"));
    EXPECT_TRUE(b.Contem("Informações de Pagamento da Guia"));
    EXPECT_EQ(Apos(b, "Banco/Agência:"), V{"001/1234-5"});
    EXPECT_EQ(Apos(b, "Data de Quitação:"), V{"16/06/2004"});
    // Guide B's CEI prints as stored, without a CNPJ mask.
    EXPECT_EQ(Apos(b, "CNPJ/CEI:"), V{"001234567890"});

    // A key list of two prints two receipts; none found: "GR0087".
    const std::vector<ChaveGuiaTrabalhador> duas{{12000000012, D(1, 3, 2010), 1}, {12000000020, D(1, 3, 2010), 1}};
    EXPECT_EQ(TREL_Padrao_Recolhimento::Monta(db(), linhaA_, &duas, "NU_PIS_GUIA ASC").documento->Paginas(), 2);
    const std::vector<ChaveGuiaTrabalhador> nenhuma{{12000000039, D(1, 3, 2010), 1}};
    // No worker has this PIS, so nothing is printed and the code is GR0087.
    EXPECT_EQ(TREL_Padrao_Recolhimento::Monta(db(), linhaA_, &nenhuma, "").codigo, "GR0087");

    // The command line's choice: the receipts of one PIS across guides.
    r = MontaComprovantes(db(), {{}, FiltroGuias::Todas, 12000000012});
    ASSERT_TRUE(r.documento);
    EXPECT_EQ(r.documento->Paginas(), 2);
}

TEST(ComprovanteFormatos, BancoAgencia) {
    // The bank is padded to three digits. The agency's last digit becomes the check digit, and the
    // rest is padded to four: "123" gives "0012-3", while "1234567" keeps six digits as
    // "123456-7".
    EXPECT_EQ(TREL_Padrao_Recolhimento::BancoAgencia("1", "12345"), "001/1234-5");
    EXPECT_EQ(TREL_Padrao_Recolhimento::BancoAgencia("104", "123"), "104/0012-3");
    EXPECT_EQ(TREL_Padrao_Recolhimento::BancoAgencia("237", "1234567"), "237/123456-7");
}

}  // namespace
