/*
 * A modal window lists the accounts held by a TConfirmacaoSaldo, one row per account with a check
 * column, and writes the user's marks back to it. Preenche rebuilds the whole model from the
 * collection, and the copiando_ flag mutes ContaMarcada while it does, so only user clicks change
 * a mark. "Marcar todas" first changes every mark in the collection and then refills the grid.
 * Salva hands the confirmation question to the collection, shows the failure codes, and closes the
 * window as accepted once the write is done.
 */
#include "ui/TfrmConfirmacaoSaldo.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>
#include <optional>

#include "core/TIbxUtils.h"
#include "core/TMensagens.h"
#include "guides/TConfirmacaoSaldo.h"
#include "ui/TCursorOcupado.h"

namespace quil::ui {

TfrmConfirmacaoSaldo::TfrmConfirmacaoSaldo(TConfirmacaoSaldo& confirmacao, QWidget* pai)
    : QDialog(pai), confirmacao_(confirmacao) {
    setObjectName("frmConfirmacaoSaldo");
    setWindowTitle(QString::fromUtf8(TConfirmacaoSaldo::kTitulo));
    const auto& colunas = TConfirmacaoSaldo::Colunas();
    // The column count comes from TConfirmacaoSaldo::Colunas(), and the last column is the check
    // mark.
    modelo_ = new QStandardItemModel(0, static_cast<int>(colunas.size()), this);
    QStringList titulos;
    for (const auto& c : colunas) titulos << QString::fromStdString(c);
    modelo_->setHorizontalHeaderLabels(titulos);
    dbgContas_ = new QTableView(this);
    dbgContas_->setObjectName("dbgContas");
    dbgContas_->setModel(modelo_);
    dbgContas_->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbgContas_->setSelectionMode(QAbstractItemView::SingleSelection);
    dbgContas_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbgContas_->verticalHeader()->hide();

    chkTodas_ = new QCheckBox(QStringLiteral("&Marcar todas"), this);
    auto* botoes = new QDialogButtonBox(this);
    btnSalvar_ = botoes->addButton(QStringLiteral("&Salvar"), QDialogButtonBox::ActionRole);
    btnSalvar_->setObjectName("btnSalvar");
    QPushButton* fechar = botoes->addButton(QStringLiteral("&Fechar"), QDialogButtonBox::RejectRole);
    connect(btnSalvar_, &QPushButton::clicked, this, [this] { Salva(); });
    connect(fechar, &QPushButton::clicked, this, &QDialog::reject);
    // Marks are changed in the collection first and the grid is rebuilt from it, so the view
    // always mirrors the collection.
    connect(chkTodas_, &QCheckBox::toggled, this, [this](bool marcada) {
        confirmacao_.MarcaTodas(marcada);
        Preenche();
    });
    // This signal fires both for user clicks and for changes the code makes itself; ContaMarcada
    // tells them apart through copiando_.
    connect(modelo_, &QStandardItemModel::itemChanged, this, &TfrmConfirmacaoSaldo::ContaMarcada);

    auto* l = new QVBoxLayout(this);
    l->addWidget(dbgContas_);
    l->addWidget(chkTodas_);
    l->addWidget(botoes);
    Preenche();
    dbgContas_->resizeColumnsToContents();
    dbgContas_->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);  // the name
    resize(680, 360);
}

void TfrmConfirmacaoSaldo::Preenche() {
    // The flag is set while items are created, because appendRow and setCheckState raise
    // itemChanged and would otherwise write the marks back through ContaMarcada.
    copiando_ = true;
    modelo_->removeRows(0, modelo_->rowCount());
    // This is the index of the last column. With four column titles it is 3, so columns 0 to 2
    // hold text from Linha(i) and column 3 holds the check box.
    const int marca = static_cast<int>(TConfirmacaoSaldo::Colunas().size()) - 1;
    for (int i = 0; i < confirmacao_.Quantidade(); ++i) {
        const auto linha = confirmacao_.Linha(i);
        QList<QStandardItem*> itens;
        for (int c = 0; c < marca; ++c) {
            auto* item = new QStandardItem(QString::fromStdString(linha[static_cast<size_t>(c)]));
            item->setEditable(false);
            itens << item;
        }
        auto* m = new QStandardItem;
        m->setEditable(false);
        m->setCheckable(true);
        m->setCheckState(confirmacao_.Marcada(i) ? Qt::Checked : Qt::Unchecked);
        itens << m;
        modelo_->appendRow(itens);
    }
    copiando_ = false;
}

void TfrmConfirmacaoSaldo::ContaMarcada(QStandardItem* item) {
    // Text cells are not checkable, so only the mark column passes. The model row equals the
    // collection index because rows are appended in order and the grid is never sorted.
    if (copiando_ || !item->isCheckable()) return;
    confirmacao_.Marca(item->row(), item->checkState() == Qt::Checked);
}

bool TfrmConfirmacaoSaldo::Salva() {
    using D = TConfirmacaoSaldo::Desfecho;
    D d;
    std::optional<TCursorOcupado> ocupado;  // from the user's Yes to the end of the write
    try {
        // The collection asks its question through this callback. On Yes the busy state starts at
        // once, covering the grid and Salvar, so it lasts through the write that follows.
        d = confirmacao_.Salva([this, &ocupado](const std::string& pergunta) {
            TDialogoMensagem m;
            m.codigo = "CT";
            m.tipo = mtConfirmacao;
            m.titulo = TConfirmacaoSaldo::kTitulo;
            m.texto = pergunta;
            m.botoes = kBotoesSimNao;
            // No is the default button, so pressing Enter does not save.
            m.botaoPadrao = mbNao;
            const bool sim = Apresentador().Apresenta(m) == mrSim;
            if (sim) ocupado.emplace(std::vector<QWidget*>{dbgContas_, btnSalvar_});
            return sim;
        });
    } catch (const EBancoDados& e) {
        // The busy state ends before the error message so the user can answer it.
        ocupado.reset();
        RegistraFalhaBanco(e);
        MostraMensagem("CT0144", mtErro, kBotoesOK, mbOK);
        return false;
    }
    switch (d) {
    // NadaMarcado shows "CT0230". NaoConfirmado means the user answered No, and the window stays
    // open without a message.
    case D::NadaMarcado: MostraMensagem("CT0230", mtErro, kBotoesOK, mbOK); return false;
    case D::NaoConfirmado: return false;
    case D::Salvo: break;
    }
    ocupado.reset();
    accept();
    // Returns the collection's own saved flag, read after the window is accepted.
    return confirmacao_.Salvo();
}

}  // namespace quil::ui
