// The page frames: how bands fall into pages, the page header of each page, and one render to
// PDF per frame read back by an independent reader (pdftoppm) for page count and paper size.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "reports/TRelPadrao.h"
#include "reports/TRenderizador.h"
#include "support/BancoTeste.h"

using namespace quil;
using quil::teste::PastaTemporaria;
namespace fs = std::filesystem;

namespace {

QGuiApplication& App() {
    static auto app = AplicacaoParaDesenho();
    return *static_cast<QGuiApplication*>(QCoreApplication::instance());
}

// A report of fixed bands: heights, and the bands that start a new page.
template <class Moldura>
class Bandas : public Moldura {
public:
    Bandas(std::vector<double> alturas, std::vector<size_t> quebras = {}, double topo = 0)
        : alturas_(std::move(alturas)), quebras_(std::move(quebras)), topo_(topo) {
        this->DefineTitulo({"RELATÓRIO DE TESTE"});
        this->DefineLinhaVersao("Versão do Aplicativo: 2.0.4 de 11/05/2009");
        this->DefineEmissao(EncodeDate(2026, 12, 13) + EncodeTime(9, 5, 7));
    }
    double Corpo() const { return this->BaseCorpo() - this->TopoCorpo(); }
    mutable std::vector<std::pair<size_t, int>> desenhadas;  // band, page number drawn on

protected:
    size_t QuantidadeFaixas() const override { return alturas_.size(); }
    double AlturaFaixa(size_t i) const override { return alturas_[i]; }
    bool QuebraAntes(size_t i) const override {
        return std::find(quebras_.begin(), quebras_.end(), i) != quebras_.end();
    }
    void DesenhaFaixa(size_t i, TPagina& p, double y) const override {
        p.Texto(this->Esquerda(), y, this->Largura(), alturas_[i], "faixa " + std::to_string(i));
    }
    double AlturaTopo(size_t) const override { return topo_; }
    void DesenhaTopo(size_t primeira, TPagina& p, double y) const override {
        p.Texto(this->Esquerda(), y, this->Largura(), topo_, "topo " + std::to_string(primeira));
    }

private:
    std::vector<double> alturas_;
    std::vector<size_t> quebras_;
    double topo_;
};

// Bands of each page, read back from the drawn texts.
template <class R>
std::vector<std::vector<std::string>> Faixas(const R& r) {
    std::vector<std::vector<std::string>> paginas;
    for (int i = 0; i < r.Paginas(); ++i) {
        std::vector<std::string> faixas;
        for (const auto& t : r.Pagina(i).Textos())
            if (t.rfind("faixa ", 0) == 0 || t.rfind("topo ", 0) == 0) faixas.push_back(t);
        paginas.push_back(faixas);
    }
    return paginas;
}

TEST(PaginaPadrao, FaixasEmPaginas) {
    using V = std::vector<std::string>;
    {
        // Three bands of a third of the body each fit one page; a fourth goes to the next.
        Bandas<TRelPadrao> sonda({});
        const double terco = sonda.Corpo() / 3;
        Bandas<TRelPadrao> r({terco, terco, terco, terco});
        EXPECT_EQ(Faixas(r), (std::vector<V>{{"faixa 0", "faixa 1", "faixa 2"}, {"faixa 3"}}));
    }
    {
        // A band asking for a new page gets one, except at the top of a page already.
        Bandas<TRelPadraoPaisagem> r({5, 5, 5, 5}, {0, 2});
        EXPECT_EQ(Faixas(r), (std::vector<V>{{"faixa 0", "faixa 1"}, {"faixa 2", "faixa 3"}}));
    }
    {
        // A band taller than the body is printed alone rather than lost or looping.
        Bandas<TRelPadrao> sonda({});
        Bandas<TRelPadrao> r({5, sonda.Corpo() * 2, 5});
        EXPECT_EQ(Faixas(r), (std::vector<V>{{"faixa 0"}, {"faixa 1"}, {"faixa 2"}}));
    }
    {
        // The top of each page (column headings) takes room on every page and knows its first band.
        Bandas<TRelPadrao> sonda({});
        const double metade = (sonda.Corpo() - 10) / 2;
        Bandas<TRelPadrao> r({metade, metade, metade}, {}, 10);
        EXPECT_EQ(Faixas(r), (std::vector<V>{{"topo 0", "faixa 0", "faixa 1"}, {"topo 2", "faixa 2"}}));
    }
    {
        // No bands: one page with its header, so that the frame still prints.
        Bandas<TRelPadrao> r({});
        EXPECT_EQ(r.Paginas(), 1);
        EXPECT_TRUE(r.Pagina(0).Contem("PAG: 001/001"));
    }
}

TEST(PaginaPadrao, CabecalhoDeCadaPagina) {
    Bandas<TRelPadraoPaisagem> r({5, 5, 5}, {1, 2});
    r.DefineLinhaCabecalho("RESPONSÁVEL: 11.222.333/0001-81 - ESCRITORIO MODELO");
    r.DefineSubtitulo("FOLHA DE PAGAMENTO");
    ASSERT_EQ(r.Paginas(), 3);
    const TPagina segunda = r.Pagina(1);
    for (const char* texto : {"PAG: 002/003", "DATA: 13/12/2026", "HORA: 09:05:07", "RELATÓRIO DE TESTE",
                              "FOLHA DE PAGAMENTO", "Versão do Aplicativo: 2.0.4 de 11/05/2009",
                              "RESPONSÁVEL: 11.222.333/0001-81 - ESCRITORIO MODELO"})
        EXPECT_TRUE(segunda.Contem(texto)) << texto;
    EXPECT_TRUE(r.Pagina(2).Contem("PAG: 003/003"));
    EXPECT_TRUE(r.Pagina(5).itens.empty());  // beyond the last page: nothing

    EXPECT_EQ(TRelPadrao::TextoPagina(1, 3), "PAG: 001/003");
    EXPECT_EQ(TRelPadrao::TextoPagina(12, 1500), "PAG: 012/1500");
}

// Page count and size in points of a PDF, as pdfinfo reads them.
struct InfoPdf {
    int paginas = 0;
    std::string tamanho;
};
InfoPdf LeInfo(const fs::path& pdf) {
    InfoPdf info;
    const std::string comando = "pdfinfo '" + pdf.string() + "' 2>&1";
    std::unique_ptr<FILE, int (*)(FILE*)> p(popen(comando.c_str(), "r"), pclose);
    std::array<char, 512> linha{};
    while (p && std::fgets(linha.data(), linha.size(), p.get())) {
        std::string l = linha.data();
        if (l.rfind("Pages:", 0) == 0) info.paginas = std::stoi(l.substr(6));
        if (l.rfind("Page size:", 0) == 0) info.tamanho = l.substr(l.find_first_not_of(' ', 10));
    }
    return info;
}

TEST(PaginaPadrao, PdfDeCadaMolduraLidoPorOutroLeitor) {
    App();
    PastaTemporaria pasta;
    struct Caso {
        const char* nome;
        std::unique_ptr<TDocumento> doc;
        const char* tamanho;  // pdfinfo's words
        bool deitada;
    };
    std::vector<Caso> casos;
    casos.push_back({"retrato", std::make_unique<Bandas<TRelPadrao>>(std::vector<double>(150, 5.0)), "612 x 792 pts (letter)", false});
    casos.push_back({"paisagem", std::make_unique<Bandas<TRelPadraoPaisagem>>(std::vector<double>(70, 5.0)), "842 x 595", true});
    for (auto& c : casos) {
        SCOPED_TRACE(c.nome);
        const fs::path pdf = fs::path(pasta.Caminho()) / (std::string(c.nome) + ".pdf");
        std::string erro;
        ASSERT_TRUE(ExportaPdf(*c.doc, pdf.string(), erro)) << erro;
        const InfoPdf info = LeInfo(pdf);
        EXPECT_EQ(info.paginas, c.doc->Paginas());
        EXPECT_GE(info.paginas, 3);
        EXPECT_NE(info.tamanho.find(c.tamanho), std::string::npos) << info.tamanho;

        const fs::path prefixo = fs::path(pasta.Caminho()) / c.nome;
        ASSERT_EQ(std::system(("pdftoppm -r 30 -png '" + pdf.string() + "' '" + prefixo.string() + "'").c_str()), 0);
        int pngs = 0;
        for (const auto& e : fs::directory_iterator(pasta.Caminho())) {
            const std::string n = e.path().filename().string();
            if (n.rfind(c.nome, 0) != 0 || e.path().extension() != ".png") continue;
            ++pngs;
            QImage img(QString::fromStdString(e.path().string()));
            ASSERT_FALSE(img.isNull());
            EXPECT_EQ(img.width() > img.height(), c.deitada) << n;
            // Something was drawn: the page is not blank.
            bool escuro = false;
            for (int y = 0; y < img.height() && !escuro; ++y)
                for (int x = 0; x < img.width() && !escuro; ++x) escuro = qGray(img.pixel(x, y)) < 128;
            EXPECT_TRUE(escuro) << n;
        }
        EXPECT_EQ(pngs, c.doc->Paginas());
    }
}

TEST(PaginaPadrao, PdfQueNaoPodeSerEscritoNaoDeixaArquivo) {
    App();
    PastaTemporaria pasta;
    Bandas<TRelPadrao> r(std::vector<double>(150, 5.0));
    ASSERT_GE(r.Paginas(), 2);
    std::string erro;
    EXPECT_FALSE(ExportaPdf(r, pasta.Caminho() + "/nao/existe/x.pdf", erro));
    EXPECT_NE(erro.find("Não foi possível"), std::string::npos) << erro;

    // A cancelled export leaves nothing behind, not even a file that was there (it is replaced
    // only by a complete one).
    const std::string existente = pasta.Caminho() + "/existente.pdf";
    { std::FILE* f = std::fopen(existente.c_str(), "w"); std::fputs("anterior", f); std::fclose(f); }
    EXPECT_FALSE(ExportaPdf(r, existente, erro, [](int pagina, int) { return pagina < 2; }));
    EXPECT_EQ(fs::file_size(existente), 8u);
    EXPECT_EQ(std::distance(fs::directory_iterator(pasta.Caminho()), fs::directory_iterator()), 1);
}

}  // namespace
