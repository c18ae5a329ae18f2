/*
 * Builds the base dialog for choosing employers in a grid that allows several rows, with a
 * "Selecionar Todas" box and sorting by any column heading. The helpers from RegrasSelecaoEmpresa
 * make the choices (what the box does, the box state after a grid click, the order for a column,
 * whether printing is enabled), and this dialog applies them. pelaGrade_ tells the box handler
 * whether a change came from a grid click. GradePreenchida is meant to run after the rows are in
 * the grid.
 */
#include "ui/TfrmModeloSelecaoEmpresaTrabalhador.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <set>

#include "ui/RegrasSelecaoEmpresa.h"

namespace quil::ui {

TfrmModeloSelecaoEmpresaTrabalhador::TfrmModeloSelecaoEmpresaTrabalhador(QWidget* pai) : QDialog(pai) {
    setObjectName("frmModeloSelecaoEmpresaTrabalhador");
    setWindowTitle(QStringLiteral("Selecionar Empresa"));
    auto* layout = new QVBoxLayout(this);
    grade_ = new QTableWidget(this);
    grade_->setObjectName("grdSelecao");
    grade_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grade_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    grade_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grade_->verticalHeader()->hide();
    grade_->horizontalHeader()->setStretchLastSection(true);
    grade_->horizontalHeader()->setSectionsClickable(true);
    grade_->horizontalHeader()->setSortIndicatorShown(true);
    layout->addWidget(grade_);

    auto* baixo = new QHBoxLayout;
    caixaTodas_ = new QCheckBox(QStringLiteral("&Selecionar Todas"), this);
    caixaTodas_->setObjectName("chkSelecionarTodas");
    baixo->addWidget(caixaTodas_);
    baixo->addStretch();
    btnImprimir_ = new QPushButton(QStringLiteral("&Imprimir"), this);
    btnImprimir_->setObjectName("btnImprimir");
    baixo->addWidget(btnImprimir_);
    auto* fechar = new QPushButton(QStringLiteral("&Fechar"), this);
    fechar->setObjectName("btnFechar");
    baixo->addWidget(fechar);
    layout->addLayout(baixo);

    connect(caixaTodas_, &QCheckBox::toggled, this, [this](bool marcada) {
        // pelaGrade_ is passed so the rule can treat a box change caused by a grid click
        // differently from a click on the box.
        switch (AoMudarCaixaTodas(marcada, pelaGrade_)) {
        case EfeitoCaixaTodas::SelecionaTodas: grade_->selectAll(); break;
        case EfeitoCaixaTodas::SoPrimeira:
            grade_->clearSelection();
            // With an empty grid nothing is selected.
            if (grade_->rowCount() > 0) grade_->selectRow(0);
            break;
        case EfeitoCaixaTodas::Nada: break;
        }
    });
    // The grid's own click is seen once the view has applied it.
    connect(grade_, &QTableWidget::clicked, this, [this] { CliqueNaGrade(); });
    connect(grade_->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int c) { CliqueNoTitulo(c); });
    connect(btnImprimir_, &QPushButton::clicked, this, [this] { Imprime(); });
    connect(fechar, &QPushButton::clicked, this, &QDialog::reject);
    resize(560, 420);
}

std::vector<int> TfrmModeloSelecaoEmpresaTrabalhador::LinhasSelecionadas() const {
    // The set removes duplicate rows and sorts them, so the rows come back ascending in their
    // current display order.
    std::set<int> linhas;
    for (const QModelIndex& i : grade_->selectionModel()->selectedRows()) linhas.insert(i.row());
    return {linhas.begin(), linhas.end()};
}

// setChecked emits toggled only when the state really changes, so marking an already marked box
// does nothing.
void TfrmModeloSelecaoEmpresaTrabalhador::MarcaTodas(bool marcada) { caixaTodas_->setChecked(marcada); }

void TfrmModeloSelecaoEmpresaTrabalhador::CliqueNaGrade() {
    const bool todas = CaixaAposCliqueNaGrade(static_cast<int>(LinhasSelecionadas().size()), grade_->rowCount());
    // The flag is raised only around setChecked, so the toggled handler this may trigger sees it
    // as coming from the grid.
    pelaGrade_ = true;
    caixaTodas_->setChecked(todas);
    pelaGrade_ = false;
}

void TfrmModeloSelecaoEmpresaTrabalhador::CliqueNoTitulo(int coluna) {
    // A click on the heading has sorted already (then this keeps its direction); a call of
    // its own sorts ascending.
    QHeaderView* titulos = grade_->horizontalHeader();
    grade_->sortByColumn(coluna, titulos->sortIndicatorSection() == coluna ? titulos->sortIndicatorOrder()
                                                                           : Qt::AscendingOrder);
    // A new order clears the "all" box.
    caixaTodas_->setChecked(false);
    ordem_ = OrdemDaColuna(coluna);
}

void TfrmModeloSelecaoEmpresaTrabalhador::GradePreenchida() {
    // Sorting is turned on only after the grid is filled; while it is on, every inserted item
    // would move rows during the fill.
    grade_->setSortingEnabled(true);
    ordem_ = OrdemDaColuna(grade_->horizontalHeader()->sortIndicatorSection());
    grade_->clearSelection();
    if (grade_->rowCount() > 0) grade_->selectRow(0);
    // Whether printing is allowed depends only on the row count.
    btnImprimir_->setEnabled(ImprimirHabilitado(grade_->rowCount()));
}

}  // namespace quil::ui
