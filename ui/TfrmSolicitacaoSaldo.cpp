/*
 * Dialog where employers and their workers are marked in two check grids before the balance
 * request is sent. TSelecaoSolicitacaoSaldo holds the marks. The grids only mirror it. Each user
 * click is passed to the selection, and then AtualizaMarcas copies every mark back, because one
 * side can change the other. The copiando_ flag keeps these copies from re-entering the handlers.
 * Carrega must run before the grids show anything, and moving the current employer row refills the
 * worker grid through MostraEmpresa.
 */
#include "ui/TfrmSolicitacaoSaldo.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

#include "core/TIbxUtils.h"
#include "core/TMensagens.h"
#include "ui/TCursorOcupado.h"

namespace quil::ui {

namespace {

// The name column takes the spare width.
QTableView* Grade(QWidget* pai, QStandardItemModel* modelo, const std::vector<std::string>& colunas, int nome) {
    // Headers come from the given column names. Rows are selected whole, one at a time, and are
    // never edited in place.
    QStringList titulos;
    for (const auto& c : colunas) titulos << QString::fromStdString(c);
    modelo->setHorizontalHeaderLabels(titulos);
    auto* g = new QTableView(pai);
    g->setModel(modelo);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->verticalHeader()->hide();
    g->horizontalHeader()->setSectionResizeMode(nome, QHeaderView::Stretch);
    return g;
}

// Builds one read-only grid row from its texts. Only the first cell carries the check box, which
// is why the handlers ignore every other column.
QList<QStandardItem*> Linha(const std::vector<std::string>& textos, bool marcada) {
    QList<QStandardItem*> r;
    for (const auto& t : textos) {
        auto* i = new QStandardItem(QString::fromStdString(t));
        i->setEditable(false);
        r << i;
    }
    // The check state is set before the row joins a model.
    r.front()->setCheckable(true);
    r.front()->setCheckState(marcada ? Qt::Checked : Qt::Unchecked);
    return r;
}

}  // namespace

TfrmSolicitacaoSaldo::TfrmSolicitacaoSaldo(TIbxUtils& db, IConectividade& conectividade, QWidget* pai)
    : QDialog(pai), db_(db), conectividade_(conectividade), selecao_(db) {
    setObjectName("frmSolicitacaoSaldo");
    setWindowTitle(QString::fromUtf8(kTitulo));
    modeloEmpresa_ = new QStandardItemModel(0, 2, this);
    modeloTrabalhador_ = new QStandardItemModel(0, 4, this);
    auto* caixaEmpresa = new QGroupBox(QStringLiteral(" Empresas "), this);
    // In the employer grid the stretched column is 1. In the worker grid it is column 0.
    dbgEmpresa_ = Grade(caixaEmpresa, modeloEmpresa_, TSelecaoSolicitacaoSaldo::ColunasEmpresa(), 1);
    dbgEmpresa_->setObjectName("dbgEmpresa");
    (new QVBoxLayout(caixaEmpresa))->addWidget(dbgEmpresa_);
    auto* caixaTrabalhador = new QGroupBox(QStringLiteral(" Trabalhadores "), this);
    dbgTrabalhador_ = Grade(caixaTrabalhador, modeloTrabalhador_, TSelecaoSolicitacaoSaldo::ColunasTrabalhador(), 0);
    dbgTrabalhador_->setObjectName("dbgTrabalhador");
    (new QVBoxLayout(caixaTrabalhador))->addWidget(dbgTrabalhador_);

    auto* botoes = new QDialogButtonBox(this);
    btnSolicitar_ = botoes->addButton(QStringLiteral("&Solicitar"), QDialogButtonBox::ActionRole);
    btnSolicitar_->setObjectName("btnSolicitar");
    QPushButton* fechar = botoes->addButton(QStringLiteral("&Fechar"), QDialogButtonBox::RejectRole);
    connect(btnSolicitar_, &QPushButton::clicked, this, [this] { Solicita(); });
    connect(fechar, &QPushButton::clicked, this, &QDialog::reject);

    auto* l = new QVBoxLayout(this);
    l->addWidget(caixaEmpresa, 2);
    l->addWidget(caixaTrabalhador, 3);
    l->addWidget(botoes);
    resize(620, 520);

    // itemChanged also fires for check states set by code, and the copiando_ flag filters those
    // out.
    connect(modeloEmpresa_, &QStandardItemModel::itemChanged, this, &TfrmSolicitacaoSaldo::EmpresaMarcada);
    connect(modeloTrabalhador_, &QStandardItemModel::itemChanged, this, &TfrmSolicitacaoSaldo::TrabalhadorMarcado);
    connect(dbgEmpresa_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& atual) { MostraEmpresa(atual.isValid() ? atual.row() : -1); });
}

bool TfrmSolicitacaoSaldo::Carrega() {
    // Both grids are emptied under the guard, and the current employer is forgotten, so a worker
    // mark is ignored until a row is shown again.
    copiando_ = true;
    modeloEmpresa_->removeRows(0, modeloEmpresa_->rowCount());
    modeloTrabalhador_->removeRows(0, modeloTrabalhador_->rowCount());
    copiando_ = false;
    empresaAtual_ = -1;
    bool algum = false;
    try {
        algum = selecao_.Carrega();
    } catch (const EBancoDados& e) {
        // On a database error, the failure is logged and "SS0144" is shown, and the grids stay
        // empty.
        RegistraFalhaBanco(e);
        MostraMensagem("SS0144", mtErro, kBotoesOK, mbOK);
        return false;
    }
    copiando_ = true;
    for (size_t i = 0; i < selecao_.Empresas().size(); ++i)
        modeloEmpresa_->appendRow(Linha(selecao_.LinhaEmpresa(i), selecao_.Empresas()[i].Marcada));
    copiando_ = false;
    dbgEmpresa_->resizeColumnToContents(0);
    // Making row 0 current fires currentRowChanged, which fills the worker grid through
    // MostraEmpresa(0).
    if (algum) dbgEmpresa_->setCurrentIndex(modeloEmpresa_->index(0, 0));
    return algum;
}

void TfrmSolicitacaoSaldo::MostraEmpresa(int linha) {
    empresaAtual_ = linha;
    copiando_ = true;
    modeloTrabalhador_->removeRows(0, modeloTrabalhador_->rowCount());
    // A row of -1 or one past the end leaves the worker grid empty.
    if (linha >= 0 && static_cast<size_t>(linha) < selecao_.Empresas().size()) {
        const auto& trabalhadores = selecao_.Empresas()[static_cast<size_t>(linha)].Trabalhadores;
        for (size_t j = 0; j < trabalhadores.size(); ++j)
            modeloTrabalhador_->appendRow(
                Linha(selecao_.LinhaTrabalhador(static_cast<size_t>(linha), j), trabalhadores[j].Marcado));
    }
    copiando_ = false;
    dbgTrabalhador_->resizeColumnsToContents();
}

void TfrmSolicitacaoSaldo::EmpresaMarcada(QStandardItem* item) {
    // Marking an employer may change its workers' marks as well, so both grids are refreshed.
    if (copiando_ || item->column() != 0) return;
    selecao_.MarcaEmpresa(static_cast<size_t>(item->row()), item->checkState() == Qt::Checked);
    AtualizaMarcas();
}

void TfrmSolicitacaoSaldo::TrabalhadorMarcado(QStandardItem* item) {
    // With no employer shown there is no row to map the worker to, so the click is dropped.
    if (copiando_ || item->column() != 0 || empresaAtual_ < 0) return;
    selecao_.MarcaTrabalhador(static_cast<size_t>(empresaAtual_), static_cast<size_t>(item->row()),
                              item->checkState() == Qt::Checked);
    AtualizaMarcas();
}

// The grids follow the selection: a mark on one side may change the other.
void TfrmSolicitacaoSaldo::AtualizaMarcas() {
    // setCheckState emits itemChanged. Without the guard, each copied mark would call MarcaEmpresa
    // or MarcaTrabalhador again.
    copiando_ = true;
    const auto& empresas = selecao_.Empresas();
    for (int i = 0; i < modeloEmpresa_->rowCount(); ++i)
        modeloEmpresa_->item(i, 0)->setCheckState(empresas[static_cast<size_t>(i)].Marcada ? Qt::Checked
                                                                                          : Qt::Unchecked);
    if (empresaAtual_ >= 0) {
        const auto& trabalhadores = empresas[static_cast<size_t>(empresaAtual_)].Trabalhadores;
        for (int j = 0; j < modeloTrabalhador_->rowCount(); ++j)
            modeloTrabalhador_->item(j, 0)->setCheckState(trabalhadores[static_cast<size_t>(j)].Marcado
                                                              ? Qt::Checked
                                                              : Qt::Unchecked);
    }
    copiando_ = false;
}

bool TfrmSolicitacaoSaldo::Solicita() {
    std::vector<TTrabalhadorSolicitado> entradas;
    // Entradas fills the marked workers and returns an error code, which is empty when the marks
    // make a request. A code of "0116", for example, becomes message "SS0116".
    const std::string codigo = selecao_.Entradas(entradas);
    if (!codigo.empty()) {
        MostraMensagem("SS" + codigo, mtErro, kBotoesOK, mbOK);
        return false;
    }
    bool enviada = false;
    try {
        TSolicitacaoSaldoRecisorio solicitacao(db_, conectividade_);
        {
            // The inner block ends the TCursorOcupado over both grids and the button before Mostra
            // shows the outcome.
            TCursorOcupado ocupado({dbgEmpresa_, dbgTrabalhador_, btnSolicitar_});
            enviada = solicitacao.GeraSolicitacao(entradas);
        }
        solicitacao.Mostra();
    } catch (const EBancoDados& e) {
        RegistraFalhaBanco(e);
        MostraMensagem("SS0144", mtErro, kBotoesOK, mbOK);
        return false;
    }
    // The dialog closes only when GeraSolicitacao reported the request as sent. Otherwise it stays
    // open for another try.
    if (enviada) accept();
    return enviada;
}

}  // namespace quil::ui
