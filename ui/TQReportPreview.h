#pragma once
// The print preview of every printed document: a modal, maximised window with the page view,
// the tool bar (print, page moves, zoom, PDF export, close), menus and the page status. Pages
// are drawn when they come into view, so a report of thousands of pages opens at once.
#include <QDialog>
#include <QPointer>
#include <map>
#include <memory>

#include "reports/CatalogoRelatorios.h"
#include "reports/TDocumento.h"

class QAction;
class QComboBox;
class QLabel;
class QPrinter;
class QScrollArea;
class QToolBar;

namespace quil::ui {

class TVisaoPaginas;

class TQReportPreview : public QDialog {
    Q_OBJECT
public:
    // Tools that can be turned off (EnabledButtons).
    enum Ferramenta { Imprimir, ExportarPdf, PrimeiraPagina, PaginaAnterior, ProximaPagina, UltimaPagina,
                      MaisZoom, MenosZoom, CaixaZoom };

    TQReportPreview(const TDocumento& documento, QWidget* pai = nullptr, int zoomInicial = 70);
    ~TQReportPreview() override;

    // Shows the document modally and returns when the user closes the preview.
    static void Preview(const TDocumento& documento, QWidget* pai = nullptr, int zoomInicial = 70);

    void HabilitaFerramenta(Ferramenta f, bool habilitada);

    // What the window's tools do (also for the tests).
    int PaginaAtual() const;  // 1-based
    int TotalPaginas() const;
    void VaiParaPagina(int pagina);
    int Zoom() const { return zoom_; }
    void AplicaZoom(int zoom);
    void ZoomMais();
    void ZoomMenos();
    // The zoom box's typed text confirmed with Enter.
    void ConfirmaZoomDigitado(const QString& texto);
    QString TextoStatus() const;
    QString TextoCaixaZoom() const;
    // Exports to the given file (no dialog); false with the message shown.
    bool ExportaPara(const QString& arquivo);
    // Prints the pages de..ate (1-based, 0 0: all) in the given number of copies on the printer,
    // with the progress window; false when cancelled or failed.
    bool ImprimeEm(QPrinter& impressora, int copias, int de, int ate);

signals:
    void paginaMudou(int pagina);

private:
    void MontaJanela();
    void AtualizaStatus();
    void ImprimeSemDialogo();
    void ImprimeComDialogo();
    void ExportaComDialogo();
    void CliqueNaPagina();
    void FalhaImpressao();

    const TDocumento& documento_;
    TVisaoPaginas* visao_ = nullptr;
    QToolBar* barra_ = nullptr;
    QComboBox* caixaZoom_ = nullptr;
    QLabel* status_ = nullptr;
    std::map<Ferramenta, QAction*> acoes_;
    QAction* acaoMais_ = nullptr;
    QAction* acaoMenos_ = nullptr;
    int zoom_ = 70;
    int total_ = 0;
    bool falhaAvisada_ = false;
};

// Shows a built report: its preview, or its message when there is nothing to print.
void MostraRelatorio(QWidget* pai, const TResultadoRelatorio& resultado);

}  // namespace quil::ui
