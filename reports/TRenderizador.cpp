/*
 * Draws the pages of a TDocumento with QPainter in painter units of hundredths of a millimetre,
 * and writes chosen pages out as a PDF. DesenhaPagina maps the paper onto any target rectangle by
 * translating and scaling, clips to the paper, and sends each page item to the Desenha overload
 * for its variant alternative. ExportaPdf clamps the page range, opens either standard output or a
 * QSaveFile, lays out the PDF page from the document's paper and asks the progress callback before
 * each page. On cancel or failure it discards the save file. AplicacaoParaDesenho makes a
 * windowless application object when the process has none, because drawing text needs one.
 */
#include "reports/TRenderizador.h"

#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <cstdlib>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "reports/DesenhoCodigoBarras.h"

namespace quil {

namespace {

// Painter units inside a page: hundredths of a millimetre, so fonts sized in whole units
// stay exact at every zoom.
constexpr double kUnidadesPorMm = 100.0;
// A point is 1/72 inch and an inch is 25.4 mm, so one point is about 0.353 mm.
constexpr double kMmPorPonto = 25.4 / 72.0;

// The conversion uses the string's byte length, so the whole UTF-8 text is taken, even past an
// embedded NUL byte.
QString Q(const std::string& texto) { return QString::fromUtf8(texto.data(), static_cast<qsizetype>(texto.size())); }

// Turns a box given in millimetres into painter units; for example, x = 12.5 mm becomes 1250.
QRectF Caixa(double x, double y, double largura, double altura) {
    return QRectF(x * kUnidadesPorMm, y * kUnidadesPorMm, largura * kUnidadesPorMm, altura * kUnidadesPorMm);
}

QFont Fonte(const TFonte& f) {
    QFont fonte(f.fixa ? QStringLiteral("DejaVu Sans Mono") : QStringLiteral("DejaVu Sans"));
    // The pixel size in painter units, rounded to the nearest unit: 10 points gives 10 × 0.3528 ×
    // 100 + 0.5 = 353.3, so 353 units (3.53 mm). The max keeps a zero or tiny size at 1, because a
    // pixel size must be positive.
    fonte.setPixelSize(std::max(1, static_cast<int>(f.pontos * kMmPorPonto * kUnidadesPorMm + 0.5)));
    fonte.setBold(f.negrito);
    fonte.setItalic(f.italico);
    // Hinting is off, the same setting the line measurer in TextosRelatorio uses, so drawn and
    // measured text come from identically configured fonts.
    fonte.setHintingPreference(QFont::PreferNoHinting);
    return fonte;
}

// The program's own picture in the page header: its name in a box.
void DesenhaLogo(QPainter& pintor, const QRectF& area) {
    // save/restore keeps this pen, brush and font from reaching the items drawn after the logo.
    pintor.save();
    pintor.setPen(QPen(Qt::black, 0.4 * kUnidadesPorMm));
    pintor.setBrush(QColor(230, 230, 230));
    pintor.drawRoundedRect(area, area.height() * 0.15, area.height() * 0.15);
    QFont fonte = Fonte(TFonte{13, true});
    pintor.setFont(fonte);
    pintor.drawText(area, Qt::AlignCenter, QStringLiteral("ZEVO"));
    pintor.restore();
}

void Desenha(QPainter& pintor, const TItemTexto& t) {
    // An empty text is skipped before any font is built.
    if (t.texto.empty()) return;
    pintor.setFont(Fonte(t.fonte));
    int flags = Qt::AlignVCenter;
    switch (t.alinhamento) {
        case Alinhamento::Esquerda: flags |= Qt::AlignLeft; break;
        case Alinhamento::Centro: flags |= Qt::AlignHCenter; break;
        case Alinhamento::Direita: flags |= Qt::AlignRight; break;
    }
    // Wrapped text starts at the top of its box and flows down instead of being centred
    // vertically; the horizontal alignment is kept.
    if (t.quebra) flags = (flags & ~Qt::AlignVCenter) | Qt::AlignTop | Qt::TextWordWrap;
    pintor.drawText(Caixa(t.x, t.y, t.largura, t.altura), flags, Q(t.texto));
}

void Desenha(QPainter& pintor, const TItemLinha& l) {
    pintor.setPen(QPen(Qt::black, l.espessura * kUnidadesPorMm));
    pintor.drawLine(QPointF(l.x1 * kUnidadesPorMm, l.y1 * kUnidadesPorMm),
                    QPointF(l.x2 * kUnidadesPorMm, l.y2 * kUnidadesPorMm));
}

void Desenha(QPainter& pintor, const TItemRetangulo& r) {
    // A thickness of zero or less draws no outline, so only the fill shows when preenchido is set.
    pintor.setPen(r.espessura > 0 ? QPen(Qt::black, r.espessura * kUnidadesPorMm) : QPen(Qt::NoPen));
    pintor.setBrush(r.preenchido ? QBrush(QColor(225, 225, 225)) : QBrush(Qt::NoBrush));
    pintor.drawRect(Caixa(r.x, r.y, r.largura, r.altura));
    // The brush is reset so later shapes are not filled.
    pintor.setBrush(Qt::NoBrush);
}

void Desenha(QPainter& pintor, const TItemImagem& i) {
    const QRectF area = Caixa(i.x, i.y, i.largura, i.altura);
    // The logo marker is drawn by code and never loaded from a file.
    if (i.arquivo == kLogoPrograma) {
        DesenhaLogo(pintor, area);
        return;
    }
    // The image is loaded from disk on every draw; a missing or unreadable file leaves its area
    // blank.
    QImage imagem(Q(i.arquivo));
    if (imagem.isNull()) return;
    pintor.drawImage(area, imagem);
}

void Desenha(QPainter& pintor, const TItemCodigoBarras& c) {
    // save/restore confines any pen or brush the barcode drawing sets.
    pintor.save();
    DesenhaCodigoBarras(pintor, Caixa(c.x, c.y, c.largura, c.altura), c.digitos);
    pintor.restore();
}

}  // namespace

void DesenhaPagina(QPainter& pintor, const TPagina& pagina, const TPapel& papel, const QRectF& alvo) {
    // The caller's transform and clip come back at the end, so one painter can draw many pages in
    // turn, as the PDF loop does.
    pintor.save();
    pintor.setRenderHint(QPainter::Antialiasing, true);
    pintor.setRenderHint(QPainter::TextAntialiasing, true);
    pintor.translate(alvo.topLeft());
    // Example: paper 297 mm wide is 29700 units, and a target 1485 pixels wide gives a scale of
    // 0.05, so every item written in millimetres × 100 lands on target pixels.
    pintor.scale(alvo.width() / (papel.largura * kUnidadesPorMm), alvo.height() / (papel.altura * kUnidadesPorMm));
    // Items past the paper's edges are cut off instead of spilling outside the target.
    pintor.setClipRect(QRectF(0, 0, papel.largura * kUnidadesPorMm, papel.altura * kUnidadesPorMm));
    pintor.setPen(Qt::black);
    for (const auto& item : pagina.itens) {
        // The pen is reset for each item because line and rectangle items leave their widths on
        // it, and text is drawn with the pen.
        pintor.setPen(QPen(Qt::black));
        std::visit([&](const auto& i) { Desenha(pintor, i); }, item);
    }
    pintor.restore();
}

std::unique_ptr<QGuiApplication> AplicacaoParaDesenho() {
    // Returns null when an application already exists, so the caller keeps using that one and owns
    // nothing.
    if (QCoreApplication::instance()) return nullptr;
    // No window is ever shown: the offscreen platform needs no display.
    static int argc = 1;
    static char nome[] = "quilctl";
    static char* argv[] = {nome, nullptr};
    // This is set before the object is made, because the platform is chosen at construction.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Without a session (cron, ssh) the toolkit would warn on stderr about its runtime folder
    // before making the same private one itself.
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        const std::string pasta = "/tmp/runtime-" + std::to_string(getuid());
        // An existing folder is accepted; on any other mkdir failure the variable stays unset.
        if (mkdir(pasta.c_str(), 0700) == 0 || errno == EEXIST) qputenv("XDG_RUNTIME_DIR", pasta.c_str());
    }
    return std::make_unique<QGuiApplication>(argc, argv);
}

bool ExportaPdf(const TDocumento& documento, const std::string& caminho, std::string& erro,
                const ProgressoPaginas& progresso, int de, int ate) {
    erro.clear();
    const int total = documento.Paginas();
    // Range example: with 5 pages, de 0 and ate 9 become 1..5, while de 4 with ate 2 is refused
    // below.
    if (de <= 0) de = 1;
    if (ate <= 0 || ate > total) ate = total;
    if (total == 0 || de > ate) {
        erro = "O relatório não tem páginas para exportar.";
        return false;
    }
    const bool saidaPadrao = caminho == "-";
    std::unique_ptr<QIODevice> destino;
    if (saidaPadrao) {
        auto arquivo = std::make_unique<QFile>();
        // A QFile opened over the existing descriptor creates no file, so it has nothing to cancel
        // later.
        if (!arquivo->open(STDOUT_FILENO, QIODevice::WriteOnly)) {
            erro = "Não foi possível escrever na saída padrão.";
            return false;
        }
        destino = std::move(arquivo);
    } else {
        // QSaveFile writes to a file set aside and replaces the target only on commit.
        auto arquivo = std::make_unique<QSaveFile>(Q(caminho));
        if (!arquivo->open(QIODevice::WriteOnly)) {
            erro = "Não foi possível criar o arquivo " + caminho + ": " + arquivo->errorString().toStdString();
            return false;
        }
        destino = std::move(arquivo);
    }

    const TPapel papel = documento.Papel();
    {
        QPdfWriter pdf(destino.get());
        pdf.setCreator(QStringLiteral("ZEVO Eletrônica"));
        pdf.setTitle(Q(documento.Titulo()));
        // At 300 dots per inch, pdf.width() and pdf.height() measure the page in those dots.
        pdf.setResolution(300);
        const bool paisagem = papel.orientacao == Orientacao::Paisagem;
        // The page size is given upright: for landscape, width and height swap here and the
        // orientation turns the page back, so 297 × 210 paper becomes 210 × 297 with Landscape.
        const QSizeF retrato = paisagem ? QSizeF(papel.altura, papel.largura) : QSizeF(papel.largura, papel.altura);
        pdf.setPageLayout(QPageLayout(QPageSize(retrato, QPageSize::Millimeter),
                                      paisagem ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF()));
        QPainter pintor;
        if (!pintor.begin(&pdf)) {
            erro = "Não foi possível iniciar o arquivo PDF " + caminho + ".";
            // cancelWriting discards the file written aside, so the target stays as it was.
            if (auto* s = dynamic_cast<QSaveFile*>(destino.get())) s->cancelWriting();
            return false;
        }
        // With empty margins the target is the whole paper in the writer's device units.
        const QRectF alvo(0, 0, pdf.width(), pdf.height());
        for (int p = de; p <= ate; ++p) {
            // Progress counts from 1 within the range: pages 3..5 report (1,3), (2,3), (3,3). On
            // cancel the painter is ended before the save file is dropped.
            if (progresso && !progresso(p - de + 1, ate - de + 1)) {
                pintor.end();
                if (auto* s = dynamic_cast<QSaveFile*>(destino.get())) s->cancelWriting();
                erro = "Exportação cancelada.";
                return false;
            }
            // The writer starts with one page, so a new page is added only from the second page
            // on.
            if (p > de) pdf.newPage();
            // Pagina takes a 0-based index, hence p - 1.
            DesenhaPagina(pintor, documento.Pagina(p - 1), papel, alvo);
        }
        pintor.end();
    }
    if (auto* s = dynamic_cast<QSaveFile*>(destino.get())) {
        if (!s->commit()) {
            erro = "Não foi possível gravar o arquivo " + caminho + ": " + s->errorString().toStdString();
            return false;
        }
    } else {
        // The only other device is the standard-output QFile, so the static_cast holds.
        auto* f = static_cast<QFile*>(destino.get());
        // flush pushes buffered bytes to the descriptor, and the device's error state is checked
        // as well.
        if (!f->flush() || f->error() != QFileDevice::NoError) {
            erro = "Não foi possível escrever o PDF na saída padrão: " + f->errorString().toStdString();
            return false;
        }
    }
    return true;
}

}  // namespace quil
