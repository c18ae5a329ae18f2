/*
 * Lets the user choose the sort order of the worker report and print it for a selection made
 * earlier. Selecao copies the stored selection and sets its order from the checked button. Imprime
 * passes a report-building callable to exibe_, which is ExibeRelatorio unless replaced through
 * DefineExibicao. While imprimindo_ is set, both buttons, the close event and reject are blocked.
 */
#include "ui/TfrmRelEmpregados.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "ui/ExibeRelatorio.h"
#include "ui/RegrasSelecaoEmpresa.h"

namespace quil::ui {

TfrmRelEmpregados::TfrmRelEmpregados(TIbxUtils& db, TSelecaoTrabalhadores selecao, QWidget* pai)
    : QDialog(pai), db_(db), selecao_(std::move(selecao)), exibe_(ExibeRelatorio) {
    setObjectName("frmRelEmpregados");
    setWindowTitle(QStringLiteral("Relatório de Trabalhadores"));
    auto* layout = new QVBoxLayout(this);
    auto* grupo = new QGroupBox(QStringLiteral(" Ordenado por "), this);
    grupo->setObjectName("rgOrdem");
    auto* botoes = new QVBoxLayout(grupo);
    ordens_ = new QButtonGroup(this);
    const char* textos[] = {"PIS/PASEP", "Nome do Trabalhador", "Data de Admissão", "Categoria"};
    for (int i = 0; i < 4; ++i) {
        auto* b = new QRadioButton(QString::fromUtf8(textos[i]), grupo);
        // The button id, 0 to 3, is what Selecao hands to OrdemDoBotao.
        ordens_->addButton(b, i);
        botoes->addWidget(b);
    }
    // The first order is checked so a choice exists from the start.
    ordens_->button(0)->setChecked(true);
    layout->addWidget(grupo);

    auto* baixo = new QHBoxLayout;
    baixo->addStretch();
    btnImprimir_ = new QPushButton(QStringLiteral("&Imprimir"), this);
    btnImprimir_->setObjectName("btnImprimir");
    btnFechar_ = new QPushButton(QStringLiteral("&Fechar"), this);
    btnFechar_->setObjectName("btnFechar");
    baixo->addWidget(btnImprimir_);
    baixo->addWidget(btnFechar_);
    layout->addLayout(baixo);
    connect(btnImprimir_, &QPushButton::clicked, this, &TfrmRelEmpregados::Imprime);
    connect(btnFechar_, &QPushButton::clicked, this, &TfrmRelEmpregados::reject);
    resize(300, 210);
}

TSelecaoTrabalhadores TfrmRelEmpregados::Selecao() const {
    TSelecaoTrabalhadores s = selecao_;
    s.ordem = OrdemDoBotao(ordens_->checkedId());
    return s;
}

void TfrmRelEmpregados::Imprime() {
    // A call made while a report is already running does nothing.
    if (imprimindo_) return;
    imprimindo_ = true;
    btnImprimir_->setEnabled(false);
    btnFechar_->setEnabled(false);
    struct Fim {
        TfrmRelEmpregados* j;
        ~Fim() {
            j->imprimindo_ = false;
            j->btnImprimir_->setEnabled(true);
            j->btnFechar_->setEnabled(true);
        }
    } fim{this};
    const TSelecaoTrabalhadores s = Selecao();
    TIbxUtils& db = db_;
    // The callable holds db_ by reference and the selection by copy, so it must not outlive the
    // window.
    exibe_(this, [&db, s] { return TRelTrabalhadores::Imprime(db, s); });
}

void TfrmRelEmpregados::closeEvent(QCloseEvent* evento) {
    // The window's close button is off while the report runs.
    if (imprimindo_) evento->ignore();
    else QDialog::closeEvent(evento);
}

void TfrmRelEmpregados::reject() {
    // Fechar is routed through here too, so it is also refused while a report is being made.
    if (!imprimindo_) QDialog::reject();
}

}  // namespace quil::ui
