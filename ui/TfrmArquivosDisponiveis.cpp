/*
 * Shows the files listed by a TArquivosDisponiveis job in a single-selection grid, and drives
 * import and delete from it. CarregaDisponiveis asks the job for a listing, copies its file list
 * into the table model, and turns the outcome into a return value and, for failures, a
 * "CT"-prefixed message. Import and delete pass the selected row index straight to the job, so the
 * model's row order must match the job's list. After either action, Relista reloads the list and
 * closes the dialog as accepted once nothing is left to show.
 */
#include "ui/TfrmArquivosDisponiveis.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "core/TMensagens.h"
#include "ui/TCursorOcupado.h"

namespace quil::ui {

namespace {
QString Q(const std::string& s) { return QString::fromStdString(s); }
// The identifier is the model's third column; the grid hides it, but the model still serves it.
constexpr int kColunaIdentificador = 2;
}  // namespace

void TModeloArquivosDisponiveis::Define(const std::vector<TArquivoDisponivel>& arquivos) {
    // The full reset makes attached views drop their selection and query every row again.
    beginResetModel();
    arquivos_ = arquivos;
    endResetModel();
}

int TModeloArquivosDisponiveis::rowCount(const QModelIndex& pai) const {
    // The model is a flat table: any valid parent has no child rows and no columns.
    return pai.isValid() ? 0 : static_cast<int>(arquivos_.size());
}

int TModeloArquivosDisponiveis::columnCount(const QModelIndex& pai) const { return pai.isValid() ? 0 : 3; }

QVariant TModeloArquivosDisponiveis::data(const QModelIndex& indice, int papel) const {
    // Only display text is served; any other role, or a row past the end, yields an empty
    // QVariant.
    if (!indice.isValid() || papel != Qt::DisplayRole || indice.row() >= rowCount()) return {};
    const TArquivoDisponivel& a = arquivos_[static_cast<size_t>(indice.row())];
    switch (indice.column()) {
    case 0: return Q(a.Nome);
    case 1: return Q(a.DataGeracao);
    // Column 2, and any higher index, falls through to the identifier.
    default: return Q(a.Identificador);
    }
}

QVariant TModeloArquivosDisponiveis::headerData(int secao, Qt::Orientation orientacao, int papel) const {
    if (orientacao != Qt::Horizontal || papel != Qt::DisplayRole) return {};
    switch (secao) {
    case 0: return QStringLiteral("Arquivo");
    case 1: return QStringLiteral("Data de Geração");
    default: return QStringLiteral("Identificador");
    }
}

TfrmArquivosDisponiveis::TfrmArquivosDisponiveis(IConectividade& conectividade, int tipo, int32_t tipoInscricao,
                                                 int64_t inscricao, TArquivosDisponiveis::Carregador carrega,
                                                 QWidget* pai)
    : QDialog(pai), trabalho_(conectividade, tipo, tipoInscricao, inscricao), carrega_(std::move(carrega)) {
    setObjectName("frmArquivosDisponiveis");
    resize(520, 340);
    modelo_ = new TModeloArquivosDisponiveis(this);
    grade_ = new QTableView(this);
    grade_->setObjectName("grdArquivos");
    grade_->setModel(modelo_);
    grade_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grade_->setSelectionMode(QAbstractItemView::SingleSelection);
    grade_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grade_->verticalHeader()->hide();
    grade_->setAlternatingRowColors(true);
    grade_->setColumnHidden(kColunaIdentificador, true);
    grade_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    grade_->horizontalHeader()->resizeSection(1, 130);
    // Tens of thousands of rows: no measuring of every row's height.
    grade_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);

    importar_ = new QPushButton(QStringLiteral("&Importar"), this);
    importar_->setObjectName("Button1");
    excluir_ = new QPushButton(QStringLiteral("&Excluir"), this);
    excluir_->setObjectName("btnExcluir");
    fechar_ = new QPushButton(QStringLiteral("&Fechar"), this);
    fechar_->setObjectName("btnFechar");
    connect(importar_, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(excluir_, &QPushButton::clicked, this, [this] { btnExcluirClick(); });
    connect(fechar_, &QPushButton::clicked, this, [this] { btnFecharClick(); });

    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(importar_);
    botoes->addWidget(excluir_);
    botoes->addWidget(fechar_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grade_);
    layout->addLayout(botoes);
}

bool TfrmArquivosDisponiveis::CarregaDisponiveis() {
    using L = TArquivosDisponiveis::Listagem;
    {
        // The braces end this object before any message box below is shown.
        TCursorOcupado ocupado;
        listagem_ = trabalho_.CarregaDisponiveis();
        // The model takes a copy of the job's list, made after the listing call has refreshed it.
        modelo_->Define(trabalho_.Arquivos());
    }
    switch (listagem_) {
    // Selecting row 0 makes the first file the default target of import and delete.
    case L::Arquivos: grade_->selectRow(0); return true;
    case L::Nenhum: return false;
    // A listing failure and a refused certificate both show the job's code with "CT" prepended and
    // differ only in message type. Nenhum is silent, so the caller decides what to do with an
    // empty mailbox.
    case L::Falha: MostraMensagem("CT" + trabalho_.Codigo(), mtInformacao, kBotoesOK, mbOK); return false;
    case L::Certificado: MostraMensagem("CT" + trabalho_.Codigo(), mtErro, kBotoesOK, mbOK); return false;
    }
    // Reached only if listagem_ holds a value outside the four handled cases.
    return false;
}

int TfrmArquivosDisponiveis::LinhaSelecionada() const {
    const QModelIndexList linhas = grade_->selectionModel()->selectedRows();
    // Single-selection mode allows at most one selected row; -1 means no selection.
    return linhas.isEmpty() ? -1 : linhas.first().row();
}

void TfrmArquivosDisponiveis::Relista() {
    // done(Accepted) closes the dialog whenever the reload returns false, which includes a failed
    // listing after its message has been shown.
    if (!CarregaDisponiveis()) done(QDialog::Accepted);
}

void TfrmArquivosDisponiveis::Button1Click() {
    using D = TArquivosDisponiveis::TImportacao::Desfecho;
    const int linha = LinhaSelecionada();
    // With no row selected, CT0263 is shown and the job is never called.
    if (linha < 0) {
        MostraMensagem("CT0263", mtInformacao, kBotoesOK, mbOK);
        return;
    }
    TArquivosDisponiveis::TImportacao r;
    {
        // The import and close buttons are handed to the busy object for the length of the import;
        // the block ends it before any outcome message.
        TCursorOcupado ocupado({importar_, fechar_});
        // linha is non-negative here because of the earlier return, so the size_t cast keeps the
        // value.
        r = trabalho_.Importa(static_cast<size_t>(linha), carrega_);
    }
    switch (r.desfecho) {
    case D::SemArquivo: MostraMensagem("CT" + r.Codigo, mtInformacao, kBotoesOK, mbOK); return;
    case D::Certificado:
    case D::NaoObtido: MostraMensagem("CT" + r.Codigo, mtErro, kBotoesOK, mbOK); return;
    case D::Carregado:
    // Only these two outcomes reach Relista; the three message cases return without reloading.
    case D::NaoCarregado: break;  // the job's finishing step told the user
    }
    Relista();
}

void TfrmArquivosDisponiveis::btnExcluirClick() {
    const int linha = LinhaSelecionada();
    if (linha < 0) {
        MostraMensagem("CT0263", mtInformacao, kBotoesOK, mbOK);
        return;
    }
    // Nothing is deleted unless the answer is Sim; the default button is Não.
    if (MostraMensagem("CT0036", mtConfirmacao, kBotoesSimNao, mbNao) != mrSim) return;
    {
        TCursorOcupado ocupado;
        trabalho_.Exclui(static_cast<size_t>(linha));
    }
    // The list is reloaded after the delete, and the dialog closes if no file is left.
    Relista();
}

void TfrmArquivosDisponiveis::btnFecharClick() { reject(); }

}  // namespace quil::ui
