#pragma once
// The one painter path of every printed document: a page of a TDocumento drawn with QPainter
// onto the preview, a printer page or a PDF page, and the PDF export itself.
#include <QRectF>
#include <functional>
#include <string>

#include "reports/TDocumento.h"

class QPainter;
class QGuiApplication;

namespace quil {

// Draws the page into the target rectangle (painter units), which has the paper's proportions.
void DesenhaPagina(QPainter& pintor, const TPagina& pagina, const TPapel& papel, const QRectF& alvo);

// Called before each page is written (1-based, total); false cancels.
using ProgressoPaginas = std::function<bool(int pagina, int total)>;

// Writes the pages from..to (1-based, inclusive; 0 and 0 for all) of the document into a PDF
// file. "-" writes to the standard output. The file appears whole or not at all: it is written
// aside and put in place at the end. False with the reason (Portuguese) when the file cannot be
// written or the run was cancelled.
bool ExportaPdf(const TDocumento& documento, const std::string& caminho, std::string& erro,
                const ProgressoPaginas& progresso = {}, int de = 0, int ate = 0);

// Programs without windows (quilctl) need a text-rendering application object before drawing:
// this makes one on the offscreen platform when there is none (null when one already exists).
std::unique_ptr<QGuiApplication> AplicacaoParaDesenho();

}  // namespace quil
