// The print preview: zoom steps from listed and typed zooms, page moves and the page status,
// and a large document opening without laying out more than it shows.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QPrinter>
#include <QThread>
#include <QTimer>
#include <stdexcept>
#include <atomic>

#include "reports/TDocumento.h"
#include "ui/RegrasZoom.h"
#include "ui/TQReportPreview.h"

using namespace quil;
using namespace quil::ui;

namespace {

QApplication& App() {
    if (auto* existente = qobject_cast<QApplication*>(QCoreApplication::instance())) return *existente;
    static int argc = 1;
    static char nome[] = "teste";
    static char* argv[] = {nome, nullptr};
    static QApplication app(argc, argv);
    return app;
}

TEST(RegrasZoom, PassosDeZoom) {
    EXPECT_EQ(ListaZoom(), (std::vector<int>{10, 25, 40, 55, 70, 85, 100, 200, 300, 400, 500}));
    struct Caso {
        int atual, mais, menos;
    };
    for (const Caso& c : std::vector<Caso>{
             {70, 85, 55},    // listed
             {10, 25, 10},    // first: nothing before it
             {500, 500, 400}, // last: nothing after it
             {50, 55, 40},    // typed, up to 100: around the first entry above it
             {100, 200, 85},
             {5, 10, 5},      // typed below the list
             {150, 150, 100}, // typed above 100
             {999, 999, 100},
         }) {
        EXPECT_EQ(ZoomMais(c.atual), c.mais) << c.atual;
        EXPECT_EQ(ZoomMenos(c.atual), c.menos) << c.atual;
    }
    struct Digitado {
        const char* texto;
        std::optional<int> zoom;
    };
    for (const Digitado& d : std::vector<Digitado>{
             {"50", 50}, {"150%", 150}, {"7", 7}, {"", std::nullopt}, {"%", std::nullopt},
             {"1000", std::nullopt}, {"12a", std::nullopt}, {"0", std::nullopt}, {"-5", std::nullopt}}) {
        EXPECT_EQ(ZoomDigitado(d.texto), d.zoom) << d.texto;
    }
}

// Pages that count how many were built.
class Contadas : public TDocumento {
public:
    explicit Contadas(int total) : total_(total) {}
    std::string Titulo() const override { return "Relatório"; }
    TPapel Papel() const override { return PapelA4Paisagem(); }
    int Paginas() const override { return total_; }
    TPagina Pagina(int i) const override {
        ++construidas;
        TPagina p;
        p.Texto(10, 10, 100, 5, "pagina " + std::to_string(i + 1));
        return p;
    }
    mutable std::atomic<int> construidas{0};

private:
    int total_;
};

TEST(Preview, PaginasZoomEStatus) {
    App();
    Contadas doc(3);
    TQReportPreview janela(doc);
    janela.resize(900, 700);
    janela.show();
    QApplication::processEvents();
    EXPECT_EQ(janela.windowTitle(), QStringLiteral("Relatório"));
    EXPECT_EQ(janela.TotalPaginas(), 3);
    EXPECT_EQ(janela.TextoStatus(), QStringLiteral("Página 1 de 3"));
    EXPECT_EQ(janela.Zoom(), 70);
    EXPECT_EQ(janela.TextoCaixaZoom(), QStringLiteral("70%"));

    janela.VaiParaPagina(2);
    EXPECT_EQ(janela.PaginaAtual(), 2);
    EXPECT_EQ(janela.TextoStatus(), QStringLiteral("Página 2 de 3"));
    janela.VaiParaPagina(9);
    EXPECT_EQ(janela.TextoStatus(), QStringLiteral("Página 3 de 3"));

    janela.ConfirmaZoomDigitado(QStringLiteral("50"));
    EXPECT_EQ(janela.Zoom(), 50);
    EXPECT_EQ(janela.TextoCaixaZoom(), QStringLiteral("50%"));
    janela.ZoomMais();
    EXPECT_EQ(janela.Zoom(), 55);
    janela.ConfirmaZoomDigitado(QStringLiteral(""));  // an empty box keeps the zoom
    EXPECT_EQ(janela.Zoom(), 55);
    EXPECT_EQ(janela.TextoCaixaZoom(), QStringLiteral("55%"));
    janela.ConfirmaZoomDigitado(QStringLiteral("150%"));
    janela.ZoomMenos();
    EXPECT_EQ(janela.Zoom(), 100);
    // The page on view stays in view through the zoom changes.
    EXPECT_EQ(janela.PaginaAtual(), 3);
}

TEST(Preview, DocumentoGrandeSoConstroiAsPaginasVistas) {
    App();
    Contadas doc(5000);
    TQReportPreview janela(doc);
    janela.resize(900, 700);
    janela.show();
    QApplication::processEvents();
    janela.VaiParaPagina(5000);
    janela.grab();
    EXPECT_EQ(janela.TextoStatus(), QStringLiteral("Página 5000 de 5000"));
    EXPECT_LT(doc.construidas.load(), 20);
}

TEST(Preview, ImpressaoEmArquivoComProgresso) {
    App();
    Contadas doc(3);
    TQReportPreview janela(doc);
    QPrinter impressora;
    impressora.setOutputFormat(QPrinter::PdfFormat);
    impressora.setOutputFileName(QString::fromStdString(std::string(::testing::TempDir()) + "preview_impressao.pdf"));
    EXPECT_TRUE(janela.ImprimeEm(impressora, 2, 0, 0));
    EXPECT_EQ(doc.construidas.load() >= 6, true);  // two copies of three pages
}

// A document that reads its rows as pages are drawn may fail on a page: the preview shows the
// reason on that page and tells it once; printing and the PDF export stop and say so.
class FalhaNaSegunda : public Contadas {
public:
    FalhaNaSegunda() : Contadas(2) {}
    TPagina Pagina(int i) const override {
        if (i == 1) throw std::runtime_error("leitura interrompida");
        return Contadas::Pagina(i);
    }
};

TEST(Preview, PaginaQueNaoPodeSerMontadaDizPorQue) {
    App();
    FalhaNaSegunda doc;
    TQReportPreview janela(doc);
    janela.resize(900, 700);
    janela.show();
    std::vector<QString> avisos;
    QTimer fecha;
    QObject::connect(&fecha, &QTimer::timeout, [&avisos] {
        if (auto* m = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            avisos.push_back(m->text());
            m->close();
        }
    });
    fecha.start(20);
    janela.VaiParaPagina(2);
    janela.grab();
    janela.VaiParaPagina(1);
    janela.grab();
    janela.VaiParaPagina(2);
    janela.grab();
    for (int i = 0; i < 20 && avisos.empty(); ++i) {
        QApplication::processEvents();
        QThread::msleep(10);
    }
    ASSERT_EQ(avisos.size(), 1u);  // once, however often the page is drawn
    EXPECT_TRUE(avisos[0].contains(QStringLiteral("página 2"))) << avisos[0].toStdString();
    EXPECT_TRUE(avisos[0].contains(QStringLiteral("leitura interrompida")));

    QPrinter impressora;
    impressora.setOutputFormat(QPrinter::PdfFormat);
    impressora.setOutputFileName(QString::fromStdString(std::string(::testing::TempDir()) + "preview_falha.pdf"));
    EXPECT_FALSE(janela.ImprimeEm(impressora, 1, 0, 0));
    const QString pdf = QString::fromStdString(std::string(::testing::TempDir()) + "preview_falha_exportado.pdf");
    EXPECT_FALSE(janela.ExportaPara(pdf));
    EXPECT_FALSE(QFile::exists(pdf));
    EXPECT_EQ(avisos.size(), 3u);  // the print failure and the export failure were told
}

}  // namespace
