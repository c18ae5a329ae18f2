/*
 * Shows a modal progress window that cannot be closed while a background job runs. It reads all of
 * its state from the shared TProgressoCompartilhado rather than being called by the worker. A 50
 * ms timer drives Atualiza, which turns stage states into marks and sizes the bar once a maximum
 * exists. When the terminou callback answers true, Atualiza stops the timer, allows closing and
 * accepts. Espera wraps all this as an EsperaTarefa that builds the window on the stack and blocks
 * in exec.
 */
#include "ui/TfrmProgImporta.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace quil::ui {

TfrmProgImporta::TfrmProgImporta(TProgressoCompartilhado& progresso, std::function<bool()> terminou, QWidget* pai)
    : QDialog(pai, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      progresso_(progresso),
      terminou_(std::move(terminou)) {
    setObjectName("frmProgImporta");
    // An empty title from the shared progress falls back to "Importação".
    setWindowTitle(QString::fromStdString(progresso_.Titulo().empty() ? "Importação" : progresso_.Titulo()));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    auto* grade = new QGridLayout;
    const auto etapas = progresso_.Etapas();
    // Etapas is indexed 0 to 3 without a check, so it must hold at least four entries.
    for (int k = 0; k < 4; ++k) {
        marcas_[k] = new QLabel(this);
        marcas_[k]->setFixedWidth(22);
        rotulos_[k] = new QLabel(QString::fromStdString(etapas[k]), this);
        rotulos_[k]->setObjectName(QString("LabelInformacao0%1").arg(k + 1));
        // A stage with an empty name stays hidden for good, because Atualiza reveals only row 3,
        // and only when its text is not empty.
        const bool visivel = !etapas[k].empty() && k < 3;  // the fourth shows when its stage starts
        rotulos_[k]->setVisible(visivel);
        marcas_[k]->setVisible(false);
        grade->addWidget(marcas_[k], k, 0);
        grade->addWidget(rotulos_[k], k, 1);
    }
    layout->addLayout(grade);
    layout->addWidget(new QLabel("Progresso", this));
    barra_ = new QProgressBar(this);
    // A range of 0..0 shows a busy indicator until Atualiza sees a positive maximum.
    barra_->setRange(0, 0);
    layout->addWidget(barra_);
    cancelar_ = new QPushButton("&Cancelar", this);
    layout->addWidget(cancelar_, 0, Qt::AlignRight);
    connect(cancelar_, &QPushButton::clicked, this, [this] {
        progresso_.Cancela();
        // The cancel request goes out once, and the button is never re-enabled; the window still
        // waits for terminou.
        cancelar_->setEnabled(false);
    });
    relogio_ = new QTimer(this);
    connect(relogio_, &QTimer::timeout, this, &TfrmProgImporta::Atualiza);
    relogio_->start(50);  // the worker never touches widgets; the window reads its state
    setMinimumWidth(420);
}

void TfrmProgImporta::Atualiza() {
    for (int k = 0; k < 4; ++k) {
        // State 0 leaves the row as it was built; 1 shows the play mark, and any other value shows
        // the check mark.
        const int e = progresso_.EstadoEtapa(k);
        if (e == 0) continue;
        marcas_[k]->setVisible(true);
        marcas_[k]->setText(e == 1 ? QString::fromUtf8("\u25B6") : QString::fromUtf8("\u2714"));
        if (k == 3 && e >= 1 && !rotulos_[k]->text().isEmpty()) rotulos_[k]->setVisible(true);
    }
    const int m = progresso_.Maximo();
    if (m > 0) {
        barra_->setRange(0, m);
        // Steps are clamped to the maximum, so Maximo 10 with Passos 12 shows 10.
        barra_->setValue(std::min(progresso_.Passos(), m));
    }
    if (terminou_()) {
        relogio_->stop();
        // From here on, reject and closeEvent stop refusing.
        podeFechar_ = true;
        accept();
    }
}

void TfrmProgImporta::reject() {
    if (podeFechar_) QDialog::reject();
}

void TfrmProgImporta::closeEvent(QCloseEvent* e) {
    if (podeFechar_) e->accept();
    else e->ignore();
}

EsperaTarefa TfrmProgImporta::Espera(QWidget* pai) {
    return [pai](TProgressoCompartilhado& p, const std::function<bool()>& terminou) {
        TfrmProgImporta janela(p, terminou, pai);
        janela.exec();
    };
}

}  // namespace quil::ui
