/*
 * Shows a report document in a modal preview window with menus, a toolbar, a zoom box, a scrolling
 * page view and a page status line, and prints it or exports it to PDF. The view draws only the
 * pages in sight, asking the document for each page on demand and keeping the last eight. Its
 * callbacks keep the status line, the page signal and click-to-zoom in step. Printing and export
 * walk the pages again under a cancellable progress dialog, and any page that throws is logged and
 * reported. MostraRelatorio chooses between the preview and a plain message for a report result.
 */
#include "ui/TQReportPreview.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <cmath>
#include <list>

#include "core/TAplicacao.h"
#include "core/TMensagens.h"
#include "reports/TRenderizador.h"
#include "ui/RegrasZoom.h"
#include "ui/TCursorOcupado.h"

namespace quil::ui {

namespace {

// Converts a UTF-8 std::string by its length, so embedded zero bytes do not cut the text short.
QString Q(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

constexpr int kEspaco = 12;  // pixels between pages and around them

const char* const kErroImpressao = "Ocorreu um erro ao tentar imprimir. Verifique se existe impressora instalada!";

}  // namespace

// The pages one under the other, each drawn when it is in view; a few recent pages are kept.
class TVisaoPaginas : public QAbstractScrollArea {
public:
    TVisaoPaginas(const TDocumento& documento, QWidget* pai) : QAbstractScrollArea(pai), documento_(documento) {
        papel_ = documento.Papel();
        total_ = documento.Paginas();
        // The dark viewport background is what shows around the white pages.
        viewport()->setBackgroundRole(QPalette::Dark);
        viewport()->setAutoFillBackground(true);
        verticalScrollBar()->setSingleStep(40);
    }

    std::function<void(int)> aoMudarPagina;
    std::function<void()> aoClicar;
    // A page that could not be made (a document that reads its rows as its pages are drawn):
    // the page shows the reason, and this is told once, after the paint.
    std::function<void(int pagina, const std::exception& erro)> aoFalhar;

    void DefineZoom(int zoom) {
        // The current page is read before the size changes and returned to after the scroll ranges
        // follow the new size, so zooming keeps the same page in view.
        const int atual = PaginaAtual();
        zoom_ = zoom;
        AjustaBarras();
        VaiPara(atual);
        viewport()->update();
    }

    QSize TamanhoPagina() const {
        // Paper size is in millimetres: logical DPI over 25.4 gives pixels per mm, scaled by the
        // zoom percentage. Example: 96 DPI at 70% gives about 2.646 px/mm, so a 210 x 297 mm sheet
        // is 556 x 786 pixels. The minimum of 1 keeps a tiny zoom from giving a zero size.
        const double pxPorMm = logicalDpiX() / 25.4 * zoom_ / 100.0;
        return QSize(std::max(1, static_cast<int>(std::lround(papel_.largura * pxPorMm))),
                     std::max(1, static_cast<int>(std::lround(papel_.altura * pxPorMm))));
    }

    int PaginaAtual() const {
        // An empty document has no current page, so the result is 0.
        if (total_ == 0) return 0;
        const int passo = TamanhoPagina().height() + kEspaco;
        // The page that holds the middle of the view.
        const int meio = verticalScrollBar()->value() + viewport()->height() / 2;
        // Example: with pages 786 pixels high the step is 798. A scroll value of 1000 and a
        // 600-pixel view put the middle at 1300, and 1300/798+1 gives page 2. Clamping keeps the
        // result between 1 and the page count.
        return std::clamp(meio / passo + 1, 1, total_);
    }

    void VaiPara(int pagina) {
        if (total_ == 0) return;
        pagina = std::clamp(pagina, 1, total_);
        const int passo = TamanhoPagina().height() + kEspaco;
        // Scrolls so that the page's top gap sits at the top of the view. Avisa reports the new
        // page and stays silent if the scroll already reported it.
        verticalScrollBar()->setValue((pagina - 1) * passo);
        Avisa();
    }

protected:
    void resizeEvent(QResizeEvent* e) override {
        QAbstractScrollArea::resizeEvent(e);
        AjustaBarras();
    }

    void scrollContentsBy(int dx, int dy) override {
        QAbstractScrollArea::scrollContentsBy(dx, dy);
        // Every scroll repaints the whole viewport, because pages are drawn from the scroll value
        // rather than moved, and the scroll may bring a new current page.
        viewport()->update();
        Avisa();
    }

    void mousePressEvent(QMouseEvent* e) override {
        QAbstractScrollArea::mousePressEvent(e);
        // The click is passed on after normal handling; the preview uses it to zoom.
        if (aoClicar) aoClicar();
    }

    void paintEvent(QPaintEvent*) override {
        QPainter pintor(viewport());
        const QSize tamanho = TamanhoPagina();
        const int passo = tamanho.height() + kEspaco;
        const int topo = verticalScrollBar()->value();
        // The page is centred when it is narrower than the view; otherwise it is kept kEspaco from
        // the left edge and moved by the horizontal bar.
        const int x = std::max(kEspaco, (viewport()->width() - tamanho.width()) / 2) - horizontalScrollBar()->value();
        // Drawing starts at the first page whose band reaches the top of the view and stops at the
        // first one below it, so only visible pages are drawn and requested from the document.
        const int primeira = std::max(0, (topo - kEspaco) / passo);
        for (int i = primeira; i < total_; ++i) {
            const int y = kEspaco + i * passo - topo;
            if (y > viewport()->height()) break;
            const QRect area(x, y, tamanho.width(), tamanho.height());
            // A shadow 3 pixels down and to the right, then the white sheet over it.
            pintor.fillRect(area.translated(3, 3), QColor(60, 60, 60));
            pintor.fillRect(area, Qt::white);
            DesenhaPagina(pintor, Pagina(i), papel_, QRectF(area));
        }
    }

private:
    // Cache of the eight most recently used pages, newest first. A hit is spliced to the front; a
    // miss asks the document for page i (0-based) and evicts the oldest entry past eight.
    const TPagina& Pagina(int i) {
        for (auto it = cache_.begin(); it != cache_.end(); ++it)
            if (it->first == i) {
                cache_.splice(cache_.begin(), cache_, it);
                return cache_.front().second;
            }
        TPagina pagina;
        try {
            pagina = documento_.Pagina(i);
        } catch (const std::exception& e) {
            // The failure page is cached like any other, so the document is not asked again while
            // it stays among the eight. Its number is reported 1-based.
            pagina.Texto(15, 30, papel_.largura - 30, 20, "Não foi possível montar esta página: " + std::string(e.what()),
                         TFonte{10, true})
                .quebra = true;
            if (aoFalhar) aoFalhar(i + 1, e);
        }
        cache_.emplace_front(i, std::move(pagina));
        if (cache_.size() > 8) cache_.pop_back();
        return cache_.front().second;
    }

    void AjustaBarras() {
        const QSize tamanho = TamanhoPagina();
        // Content height is every page plus one gap below it, plus the gap above the first. The
        // range is whatever exceeds the viewport, and zero when everything fits.
        const int altura = total_ * (tamanho.height() + kEspaco) + kEspaco;
        verticalScrollBar()->setRange(0, std::max(0, altura - viewport()->height()));
        verticalScrollBar()->setPageStep(viewport()->height());
        horizontalScrollBar()->setRange(0, std::max(0, tamanho.width() + 2 * kEspaco - viewport()->width()));
        horizontalScrollBar()->setPageStep(viewport()->width());
    }

    void Avisa() {
        const int atual = PaginaAtual();
        // Only a change of page is reported, so repeated scroll steps within one page make no
        // calls. ultima_ starts at -1, so the first report always goes out once a callback is set.
        if (atual != ultima_ && aoMudarPagina) {
            ultima_ = atual;
            aoMudarPagina(atual);
        }
    }

    const TDocumento& documento_;
    TPapel papel_;
    int total_ = 0;
    int zoom_ = 70;
    int ultima_ = -1;
    std::list<std::pair<int, TPagina>> cache_;
};

TQReportPreview::TQReportPreview(const TDocumento& documento, QWidget* pai, int zoomInicial)
    : QDialog(pai), documento_(documento), zoom_(zoomInicial) {
    // This object lives until the constructor ends, covering both the page count and the window
    // build.
    TCursorOcupado ocupado;
    total_ = documento_.Paginas();  // the counting pass
    MontaJanela();
}

TQReportPreview::~TQReportPreview() {
    // Hiding the window in QDialog's destructor moves the focus out of the zoom box, whose
    // signals would then reach a window already half destroyed.
    if (caixaZoom_) {
        caixaZoom_->disconnect(this);
        caixaZoom_->lineEdit()->disconnect(this);
    }
}

void TQReportPreview::MontaJanela() {
    setWindowTitle(Q(documento_.Titulo()));
    setObjectName(QStringLiteral("TQReportPreview"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* menus = new QMenuBar(this);
    auto* arquivo = menus->addMenu(QStringLiteral("&Arquivo"));
    auto* imprimirDialogo = arquivo->addAction(QStringLiteral("&Imprimir..."), this, &TQReportPreview::ImprimeComDialogo);
    imprimirDialogo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_I));
    arquivo->addSeparator();
    auto* sair = arquivo->addAction(QStringLiteral("Sai&r"), this, &QDialog::accept);
    sair->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    auto* visualizar = menus->addMenu(QStringLiteral("&Visualizar"));
    auto* menuMais = visualizar->addAction(QStringLiteral("Mais zoom"), this, &TQReportPreview::ZoomMais);
    // KeypadModifier ties these shortcuts to the plus and minus keys of the numeric keypad.
    menuMais->setShortcut(QKeySequence(Qt::CTRL | Qt::KeypadModifier | Qt::Key_Plus));
    auto* menuMenos = visualizar->addAction(QStringLiteral("Menos zoom"), this, &TQReportPreview::ZoomMenos);
    menuMenos->setShortcut(QKeySequence(Qt::CTRL | Qt::KeypadModifier | Qt::Key_Minus));
    layout->setMenuBar(menus);

    barra_ = new QToolBar(this);
    barra_->setFixedHeight(26);
    barra_->setIconSize(QSize(18, 18));
    auto* estilo = QApplication::style();
    // Adds a toolbar button whose tooltip repeats its text, connects it, and files it in acoes_ by
    // tool so that HabilitaFerramenta can reach it later.
    auto acao = [&](Ferramenta f, QStyle::StandardPixmap icone, const char* dica, auto slot) {
        QAction* a = barra_->addAction(estilo->standardIcon(icone), QString::fromUtf8(dica));
        a->setToolTip(QString::fromUtf8(dica));
        connect(a, &QAction::triggered, this, slot);
        acoes_[f] = a;
        return a;
    };
    acao(Imprimir, QStyle::SP_DialogSaveButton, "Imprimir", &TQReportPreview::ImprimeSemDialogo);
    acao(PrimeiraPagina, QStyle::SP_MediaSkipBackward, "Primeira Página", [this] { VaiParaPagina(1); });
    acao(PaginaAnterior, QStyle::SP_MediaSeekBackward, "Página Anterior", [this] { VaiParaPagina(PaginaAtual() - 1); });
    acao(ProximaPagina, QStyle::SP_MediaSeekForward, "Próxima Página", [this] { VaiParaPagina(PaginaAtual() + 1); });
    acao(UltimaPagina, QStyle::SP_MediaSkipForward, "Última Página", [this] { VaiParaPagina(total_); });
    // The two zoom buttons work as a pair: the one pressed last stays checked and decides what a
    // click on a page does.
    acaoMais_ = acao(MaisZoom, QStyle::SP_ArrowUp, "Mais Zoom", [this] {
        acaoMais_->setChecked(true);
        acaoMenos_->setChecked(false);
        ZoomMais();
    });
    acaoMenos_ = acao(MenosZoom, QStyle::SP_ArrowDown, "Menos Zoom", [this] {
        acaoMenos_->setChecked(true);
        acaoMais_->setChecked(false);
        ZoomMenos();
    });
    acaoMais_->setCheckable(true);
    acaoMenos_->setCheckable(true);
    acaoMais_->setChecked(true);

    caixaZoom_ = new QComboBox(barra_);
    caixaZoom_->setEditable(true);
    caixaZoom_->setToolTip(QStringLiteral("Zoom"));
    caixaZoom_->setInsertPolicy(QComboBox::NoInsert);
    // Each entry keeps its zoom value as item data; activated applies that value, not the text.
    for (int z : ListaZoom()) caixaZoom_->addItem(Q(TextoZoom(z)), z);
    // With no validator and at most 4 characters, the typed text is checked only when confirmed
    // with Enter, by ConfirmaZoomDigitado.
    caixaZoom_->setValidator(nullptr);
    caixaZoom_->lineEdit()->setMaxLength(4);
    connect(caixaZoom_, QOverload<int>::of(&QComboBox::activated), this,
            [this](int i) { AplicaZoom(caixaZoom_->itemData(i).toInt()); });
    connect(caixaZoom_->lineEdit(), &QLineEdit::returnPressed, this,
            [this] { ConfirmaZoomDigitado(caixaZoom_->lineEdit()->text()); });
    acoes_[CaixaZoom] = barra_->addWidget(caixaZoom_);
    acao(ExportarPdf, QStyle::SP_FileDialogDetailedView, "Exportar para PDF", &TQReportPreview::ExportaComDialogo);
    auto* fechar = barra_->addAction(estilo->standardIcon(QStyle::SP_DialogCloseButton), QStringLiteral("Fechar Relatório"));
    fechar->setToolTip(QStringLiteral("Fechar Relatório"));
    connect(fechar, &QAction::triggered, this, &QDialog::accept);
    layout->addWidget(barra_);

    visao_ = new TVisaoPaginas(documento_, this);
    visao_->aoMudarPagina = [this](int p) {
        AtualizaStatus();
        emit paginaMudou(p);
    };
    visao_->aoClicar = [this] { CliqueNaPagina(); };
    // Every failure is logged, but only the first opens a message box. The box is posted to the
    // event loop so that it is not opened inside the paint.
    visao_->aoFalhar = [this](int pagina, const std::exception& e) {
        RegistraErroLog(e.what(), NomeTipoErro(e));
        if (falhaAvisada_) return;
        falhaAvisada_ = true;
        const QString texto =
            QStringLiteral("Não foi possível montar a página %1 do relatório:\n%2").arg(pagina).arg(Q(e.what()));
        QTimer::singleShot(0, this, [this, texto] { QMessageBox::critical(this, QStringLiteral("ZEVO Eletrônica"), texto); });
    };
    layout->addWidget(visao_, 1);

    auto* barraStatus = new QStatusBar(this);
    status_ = new QLabel(barraStatus);
    barraStatus->addWidget(status_);
    layout->addWidget(barraStatus);

    // The zoom sets the page size and scroll ranges first; only after that are going to page 1 and
    // the status text meaningful.
    AplicaZoom(zoom_);
    visao_->VaiPara(1);
    AtualizaStatus();
}

void TQReportPreview::Preview(const TDocumento& documento, QWidget* pai, int zoomInicial) {
    // Blocks until the maximized preview closes. The window lives on the stack, and the document
    // it refers to must outlive the call.
    TQReportPreview janela(documento, pai, zoomInicial);
    janela.setWindowState(janela.windowState() | Qt::WindowMaximized);
    janela.exec();
}

void TQReportPreview::HabilitaFerramenta(Ferramenta f, bool habilitada) {
    // A tool with no entry in acoes_ is ignored.
    if (auto it = acoes_.find(f); it != acoes_.end()) it->second->setEnabled(habilitada);
}

int TQReportPreview::PaginaAtual() const { return visao_->PaginaAtual(); }
int TQReportPreview::TotalPaginas() const { return total_; }

void TQReportPreview::VaiParaPagina(int pagina) {
    // The view clamps out-of-range pages, so the navigation buttons need no bounds checks:
    // Previous on page 1 stays at page 1.
    visao_->VaiPara(pagina);
    AtualizaStatus();
}

void TQReportPreview::AplicaZoom(int zoom) {
    zoom_ = zoom;
    visao_->DefineZoom(zoom);
    // The box text is set too, so a typed or picked value is shown in the form TextoZoom gives.
    caixaZoom_->setEditText(Q(TextoZoom(zoom)));
    AtualizaStatus();
}

void TQReportPreview::ZoomMais() { AplicaZoom(quil::ui::ZoomMais(zoom_)); }
void TQReportPreview::ZoomMenos() { AplicaZoom(quil::ui::ZoomMenos(zoom_)); }

void TQReportPreview::ConfirmaZoomDigitado(const QString& texto) {
    const auto zoom = ZoomDigitado(texto.trimmed().toStdString());
    AplicaZoom(zoom ? *zoom : zoom_);  // an empty or malformed box gets the current zoom back
}

QString TQReportPreview::TextoStatus() const { return status_->text(); }
QString TQReportPreview::TextoCaixaZoom() const { return caixaZoom_->currentText(); }

void TQReportPreview::AtualizaStatus() {
    if (!status_) return;
    status_->setText(QStringLiteral("Página %1 de %2").arg(PaginaAtual()).arg(total_));
}

void TQReportPreview::CliqueNaPagina() {
    // A click zooms out or in according to which zoom button is checked; Mais zoom starts checked.
    if (acaoMenos_->isChecked()) ZoomMenos();
    else ZoomMais();
}

void TQReportPreview::FalhaImpressao() {
    QMessageBox::critical(this, QStringLiteral("QUIL Eletrônica"), QString::fromUtf8(kErroImpressao));
}

bool TQReportPreview::ImprimeEm(QPrinter& impressora, int copias, int de, int ate) {
    // Zero or negative bounds mean the whole range, and an end past the last page is cut to it: de
    // 0 and ate 99 on 5 pages print pages 1 to 5.
    if (de <= 0) de = 1;
    if (ate <= 0 || ate > total_) ate = total_;
    const TPapel papel = documento_.Papel();
    const bool paisagem = papel.orientacao == Orientacao::Paisagem;
    // QPageSize takes the sheet in portrait measures, so a landscape paper's sides are swapped
    // here and the orientation is given separately, with no margins.
    const QSizeF retrato = paisagem ? QSizeF(papel.altura, papel.largura) : QSizeF(papel.largura, papel.altura);
    impressora.setPageLayout(QPageLayout(QPageSize(retrato, QPageSize::Millimeter),
                                         paisagem ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF()));
    // Full page, with the target rectangle covering the printer's whole page, so the document's
    // own margins are the only ones.
    impressora.setFullPage(true);
    impressora.setDocName(Q(documento_.Titulo()));
    copias = std::max(1, copias);
    // Each copy of each page is one step: 2 copies of pages 3 to 5 give 6 steps, and after the
    // third step the label reads 50%.
    const int passos = copias * (ate - de + 1);
    QProgressDialog progresso(QString(), QStringLiteral("Cancelar"), 0, passos, this);
    progresso.setWindowTitle(QStringLiteral("Progresso de Impressão"));
    progresso.setFixedWidth(165);
    progresso.setWindowModality(Qt::WindowModal);
    progresso.setMinimumDuration(0);
    QPainter pintor;
    if (!pintor.begin(&impressora)) {
        FalhaImpressao();
        return false;
    }
    const QRectF alvo(0, 0, impressora.width(), impressora.height());
    int feito = 0;
    for (int c = 0; c < copias; ++c) {
        for (int p = de; p <= ate; ++p) {
            if (progresso.wasCanceled()) {
                impressora.abort();
                pintor.end();
                reject();  // a cancelled print closes the preview
                return false;
            }
            // A new sheet is started before every page except the first, which begin already
            // opened.
            if (feito > 0) impressora.newPage();
            ++feito;
            progresso.setValue(feito);
            progresso.setLabelText(QStringLiteral("%1% Concluído").arg(std::lround(100.0 * feito / passos)));
            // Lets the cancel button be pressed between pages.
            QCoreApplication::processEvents();
            try {
                DesenhaPagina(pintor, documento_.Pagina(p - 1), papel, alvo);
            } catch (const std::exception& e) {
                RegistraErroLog(e.what(), NomeTipoErro(e));
                impressora.abort();
                pintor.end();
                FalhaImpressao();
                return false;
            }
        }
    }
    if (!pintor.end()) {
        FalhaImpressao();
        return false;
    }
    return true;
}

void TQReportPreview::ImprimeSemDialogo() {
    QPrinter impressora(QPrinter::HighResolution);
    if (!impressora.isValid()) {
        FalhaImpressao();
        return;
    }
    // Prints every page on the default printer with that printer's own copy count, without asking.
    ImprimeEm(impressora, impressora.copyCount(), 1, total_);
}

void TQReportPreview::ImprimeComDialogo() {
    QPrinter impressora(QPrinter::HighResolution);
    QPrintDialog dialogo(&impressora, this);
    dialogo.setMinMax(1, total_);
    dialogo.setFromTo(1, total_);
    dialogo.setOption(QAbstractPrintDialog::PrintSelection, true);
    dialogo.setOption(QAbstractPrintDialog::PrintCollateCopies, true);
    if (dialogo.exec() != QDialog::Accepted) return;
    if (!impressora.isValid()) {
        FalhaImpressao();
        return;
    }
    int de = 1, ate = total_;
    // Selection means the page now in view.
    if (impressora.printRange() == QPrinter::Selection) de = ate = PaginaAtual();
    else if (impressora.printRange() == QPrinter::PageRange) {
        de = impressora.fromPage();
        ate = impressora.toPage();
    }
    // The printer driver repeats the copies itself when it can.
    const int copias = impressora.supportsMultipleCopies() ? 1 : impressora.copyCount();
    ImprimeEm(impressora, copias, de, ate);
}

bool TQReportPreview::ExportaPara(const QString& arquivo) {
    if (arquivo.trimmed().isEmpty()) return false;
    // Progress counts pages; the dialog appears only when the export runs past half a second.
    QProgressDialog progresso(QStringLiteral("Exportando para PDF..."), QStringLiteral("Cancelar"), 0, total_, this);
    progresso.setWindowTitle(QStringLiteral("Exportar para PDF"));
    progresso.setWindowModality(Qt::WindowModal);
    progresso.setMinimumDuration(500);
    std::string erro;
    TCursorOcupado ocupado;
    bool ok = false;
    try {
        ok = ExportaPdf(documento_, arquivo.toStdString(), erro, [&](int pagina, int) {
            // The callback's page is 1-based and names the page being made, so the bar shows the
            // pages already done. Returning false asks the export to stop.
            progresso.setValue(pagina - 1);
            QCoreApplication::processEvents();
            return !progresso.wasCanceled();
        });
    } catch (const std::exception& e) {
        // A page that could not be made: nothing is written.
        RegistraErroLog(e.what(), NomeTipoErro(e));
        erro = "Não foi possível montar o relatório: " + std::string(e.what());
    }
    // Reaching the maximum closes the progress dialog, even when the export stopped early.
    progresso.setValue(total_);
    // An error text equal to the cancellation text gets no error box; any other failure shows its
    // reason.
    if (!ok && erro != "Exportação cancelada.")
        QMessageBox::critical(this, QStringLiteral("Exportar para PDF"), Q(erro));
    return ok;
}

void TQReportPreview::ExportaComDialogo() {
    // Suggests a fixed file name in the program's folder.
    const QString pasta = Q(TAplicacao::Instancia().Pastas().programa);
    const QString arquivo = QFileDialog::getSaveFileName(this, QStringLiteral("Exportar relatorio para formato pdf"),
                                                         pasta + QStringLiteral("/RelatorioZEVO.pdf"),
                                                         QStringLiteral("*.pdf"));
    if (arquivo.trimmed().isEmpty()) return;
    ExportaPara(arquivo);
}

// A document goes to the preview. Otherwise a text result is shown as information, or else a
// message code is shown as an error or as information by the erro flag. A result with none of
// these shows nothing.
void MostraRelatorio(QWidget* pai, const TResultadoRelatorio& resultado) {
    if (resultado.documento) {
        TQReportPreview::Preview(*resultado.documento, pai);
        return;
    }
    if (!resultado.texto.empty()) {
        QMessageBox::information(pai, QStringLiteral("ZEVO Eletrônica"), Q(resultado.texto));
        return;
    }
    if (!resultado.codigo.empty())
        MostraMensagem(resultado.codigo, resultado.erro ? mtErro : mtInformacao, kBotoesOK, mbOK);
}

}  // namespace quil::ui
