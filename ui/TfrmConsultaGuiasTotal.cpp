/*
 * A query window shows collection guides in two tabs. The first lists the employer guides that
 * match a filter, and the second lists the worker guides of the chosen employer guide; each tab
 * has its own table model with column sorting. Carrega fills the employer grid. Entering the
 * worker tab goes through MudaAba, which checks the selection, reads the worker rows of the first
 * selected guide and remembers which guide they belong to. Printing, deleting and searching act on
 * the current tab's selection, and header clicks set both the grid order and the order text handed
 * to the reports. TfrmSelecaoConsultaGuias reuses the window in selection mode so the user can
 * pick one guide among those holding a PIS.
 */
#include "ui/TfrmConsultaGuiasTotal.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <set>

#include "core/Formatacao.h"
#include "core/TMensagens.h"
#include "core/TUtilitarios.h"
#include "core/Validacao.h"
#include "reports/TREL_Padrao_Recolhimento.h"
#include "reports/TRelGuiaTotalizadora.h"
#include "ui/TCursorOcupado.h"
#include "ui/TQReportPreview.h"

namespace quil::ui {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// Shows the code as given, with no prefix added.
void Informa(const std::string& codigo) { MostraMensagem(codigo, mtInformacao, kBotoesOK, mbOK); }

// The search windows of the query: an employer ("Localizar Empresa": registration, company
// name, PIS) or a worker ("Localizar Trabalhador": PIS, name). They answer a search key.
class TDialogoLocalizaGuia : public QDialog {
public:
    // The employer form has registration, company name and PIS fields; the worker form has PIS and
    // name, so the pointers of the fields not built stay null.
    TDialogoLocalizaGuia(bool empresa, QWidget* pai) : QDialog(pai), empresa_(empresa) {
        setWindowTitle(empresa ? QStringLiteral("Localizar Empresa") : QStringLiteral("Localizar Trabalhador"));
        auto* form = new QFormLayout(this);
        if (empresa) {
            inscricao_ = new QLineEdit(this);
            inscricao_->setMaxLength(18);
            razao_ = new QLineEdit(this);
            razao_->setMaxLength(40);
            form->addRow(QStringLiteral("Inscrição"), inscricao_);
            form->addRow(QStringLiteral("Razão Social"), razao_);
        }
        pis_ = new QLineEdit(this);
        pis_->setMaxLength(11);
        // With no input mask, the PIS is typed as free text of up to 11 characters.
        pis_->setInputMask(QString());
        form->addRow(QStringLiteral("PIS/PASEP"), pis_);
        if (!empresa) {
            nome_ = new QLineEdit(this);
            nome_->setMaxLength(70);
            form->addRow(QStringLiteral("Nome"), nome_);
        }
        auto* botoes = new QDialogButtonBox(this);
        botoes->addButton(QStringLiteral("&Localizar"), QDialogButtonBox::AcceptRole)->setDefault(true);
        botoes->addButton(QStringLiteral("&Fechar"), QDialogButtonBox::RejectRole);
        connect(botoes, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(botoes, &QDialogButtonBox::rejected, this, &QDialog::reject);
        form->addRow(botoes);
    }
    std::string Chave() const {
        // Fields that belong to the other form are null and give an empty string; the fields
        // present are trimmed.
        auto t = [](QLineEdit* e) { return e ? e->text().trimmed().toStdString() : std::string(); };
        return empresa_ ? ChaveLocalizarEmpresa(t(inscricao_), t(razao_), t(pis_))
                        : ChaveLocalizarTrabalhador(t(pis_), t(nome_));
    }

private:
    bool empresa_;
    QLineEdit* inscricao_ = nullptr;
    QLineEdit* razao_ = nullptr;
    QLineEdit* pis_ = nullptr;
    QLineEdit* nome_ = nullptr;
};

// The view's own sorting stays off: header clicks reach ClicaCabecalho, which sorts the model and
// sets the indicator. Section -1 starts with no indicator on any column.
QTableView* Grade(QWidget* pai, QAbstractItemModel* modelo) {
    auto* g = new QTableView(pai);
    g->setModel(modelo);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::ExtendedSelection);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->verticalHeader()->hide();
    g->horizontalHeader()->setStretchLastSection(false);
    g->horizontalHeader()->setSectionsClickable(true);
    g->horizontalHeader()->setSortIndicatorShown(true);
    g->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    return g;
}

// Returns the numbers of the fully selected rows, sorted ascending, so front() is the topmost
// selected row.
std::vector<int> LinhasSelecionadas(const QTableView* g) {
    std::vector<int> r;
    for (const QModelIndex& i : g->selectionModel()->selectedRows()) r.push_back(i.row());
    std::sort(r.begin(), r.end());
    return r;
}

// Replaces the whole selection with the given rows and skips rows outside the model, so {0} on an
// empty model leaves nothing selected.
void Seleciona(QTableView* g, const std::vector<int>& linhas) {
    QItemSelection s;
    const int colunas = g->model()->columnCount();
    for (int l : linhas)
        if (l >= 0 && l < g->model()->rowCount())
            s.select(g->model()->index(l, 0), g->model()->index(l, colunas - 1));
    g->selectionModel()->select(s, QItemSelectionModel::ClearAndSelect);
    // Moves the current index to the first listed row without touching the selection just made.
    if (!linhas.empty() && linhas.front() >= 0 && linhas.front() < g->model()->rowCount())
        g->selectionModel()->setCurrentIndex(g->model()->index(linhas.front(), 0), QItemSelectionModel::NoUpdate);
}

}  // namespace

// ------------------------------------------------------------------ employer grid

void TModeloGuiasEmpresa::Define(std::vector<TLinhaGuiaEmpresa> linhas) {
    // A full reset, so attached views drop their old rows and selection.
    beginResetModel();
    linhas_ = std::move(linhas);
    endResetModel();
}

int TModeloGuiasEmpresa::rowCount(const QModelIndex& pai) const { return pai.isValid() ? 0 : static_cast<int>(linhas_.size()); }
int TModeloGuiasEmpresa::columnCount(const QModelIndex& pai) const { return pai.isValid() ? 0 : ceQuantidade; }

QVariant TModeloGuiasEmpresa::data(const QModelIndex& i, int papel) const {
    // Rows past the end give an empty value instead of indexing linhas_.
    if (!i.isValid() || i.row() >= rowCount()) return {};
    const TLinhaGuiaEmpresa& g = linhas_[static_cast<size_t>(i.row())];
    if (papel == Qt::DisplayRole) {
        switch (i.column()) {
        case ceSituacao: return Q(SituacaoNaGrade(g));
        case ceInscricao: return Q(InscricaoNaGrade(g.tipo, g.inscricao));
        case ceRazaoSocial: return Q(g.razaoSocial);
        case ceVencimento: return Q(DataTela(g.recolhimento));
        case ceValor: return Q(FormataValor(g.total));
        }
    } else if (papel == Qt::DecorationRole && i.column() == ceSituacao) {
        // The situation column shows an icon for paid and unpaid guides plus a tooltip, and it has
        // no text title.
        return QApplication::style()->standardIcon(g.Quitada() ? QStyle::SP_DialogApplyButton
                                                               : QStyle::SP_FileDialogInfoView);
    } else if (papel == Qt::ToolTipRole && i.column() == ceSituacao) {
        return Q(DicaSituacao(g));
    } else if (papel == Qt::TextAlignmentRole) {
        if (i.column() == ceValor) return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        if (i.column() == ceVencimento || i.column() == ceSituacao) return QVariant(Qt::AlignCenter);
    }
    return {};
}

QVariant TModeloGuiasEmpresa::headerData(int secao, Qt::Orientation o, int papel) const {
    if (o != Qt::Horizontal || papel != Qt::DisplayRole) return {};
    // The empty first title belongs to the situation column, which shows only an icon.
    static const char* const kTitulos[] = {"", "Inscrição", "Razão Social", "Vencimento", "Valor"};
    return secao >= 0 && secao < ceQuantidade ? QString::fromUtf8(kTitulos[secao]) : QVariant();
}

void TModeloGuiasEmpresa::sort(int coluna, Qt::SortOrder ordem) {
    // Each key is a tuple whose unused fields are constant, so comparing two keys compares only
    // the chosen column.
    auto chave = [coluna](const TLinhaGuiaEmpresa& g) {
        switch (coluna) {
        case ceSituacao: return std::make_tuple(SituacaoNaGrade(g), int64_t(0), 0.0);
        // The type is scaled by 10^14 so it ranks above the number. Type 1 with number
        // 12345678000190 gives 112345678000190, which is above every type 0 key as long as numbers
        // stay below 10^14.
        case ceInscricao: return std::make_tuple(std::string(), int64_t(int64_t(g.tipo) * 100000000000000LL + g.inscricao), 0.0);
        case ceRazaoSocial: return std::make_tuple(g.razaoSocial, int64_t(0), 0.0);
        case ceVencimento: return std::make_tuple(std::string(), int64_t(0), double(g.recolhimento));
        default: return std::make_tuple(std::string(), int64_t(0), g.total);
        }
    };
    // These signals are emitted around the reorder so attached views read the rows again in the
    // new order.
    layoutAboutToBeChanged();
    // A stable sort keeps the earlier order among equal keys, so sorting by one column after
    // another nests the orders. Descending swaps the arguments, so equal rows still keep their
    // place.
    std::stable_sort(linhas_.begin(), linhas_.end(), [&](const auto& a, const auto& b) {
        return ordem == Qt::AscendingOrder ? chave(a) < chave(b) : chave(b) < chave(a);
    });
    layoutChanged();
}

// ------------------------------------------------------------------ worker grid

void TModeloGuiasTrabalhador::Define(std::vector<TLinhaGuiaTrabalhador> linhas) {
    beginResetModel();
    linhas_ = std::move(linhas);
    endResetModel();
}

int TModeloGuiasTrabalhador::rowCount(const QModelIndex& pai) const {
    return pai.isValid() ? 0 : static_cast<int>(linhas_.size());
}
int TModeloGuiasTrabalhador::columnCount(const QModelIndex& pai) const { return pai.isValid() ? 0 : ctQuantidade; }

QVariant TModeloGuiasTrabalhador::data(const QModelIndex& i, int papel) const {
    if (!i.isValid() || i.row() >= rowCount()) return {};
    const TLinhaGuiaTrabalhador& t = linhas_[static_cast<size_t>(i.row())];
    if (papel == Qt::DisplayRole) {
        switch (i.column()) {
        // The PIS is stored as a number and formatted from its decimal text.
        case ctPis: return Q(FormataPIS(std::to_string(t.pis)));
        case ctNome: return Q(t.nome);
        case ctAdmissao: return Q(DataTela(t.admissao));
        case ctValor: return Q(FormataValor(t.total));
        }
    } else if (papel == Qt::TextAlignmentRole) {
        if (i.column() == ctValor) return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        if (i.column() == ctAdmissao) return QVariant(Qt::AlignCenter);
    }
    return {};
}

QVariant TModeloGuiasTrabalhador::headerData(int secao, Qt::Orientation o, int papel) const {
    if (o != Qt::Horizontal || papel != Qt::DisplayRole) return {};
    static const char* const kTitulos[] = {"PIS/PASEP", "Nome", "Admissão", "Valor"};
    return secao >= 0 && secao < ctQuantidade ? QString::fromUtf8(kTitulos[secao]) : QVariant();
}

void TModeloGuiasTrabalhador::sort(int coluna, Qt::SortOrder ordem) {
    auto chave = [coluna](const TLinhaGuiaTrabalhador& t) {
        switch (coluna) {
        // Numeric columns are compared as doubles; the string part stays empty unless the name is
        // the chosen column.
        case ctPis: return std::make_tuple(std::string(), double(t.pis));
        case ctNome: return std::make_tuple(t.nome, 0.0);
        case ctAdmissao: return std::make_tuple(std::string(), double(t.admissao));
        default: return std::make_tuple(std::string(), t.total);
        }
    };
    layoutAboutToBeChanged();
    std::stable_sort(linhas_.begin(), linhas_.end(), [&](const auto& a, const auto& b) {
        return ordem == Qt::AscendingOrder ? chave(a) < chave(b) : chave(b) < chave(a);
    });
    layoutChanged();
}

// ------------------------------------------------------------------ the window

TfrmConsultaGuiasTotal::TfrmConsultaGuiasTotal(TIbxUtils& db, TArvore* arvore, FiltroGuias filtro, QWidget* pai)
    : QDialog(pai), db_(db), arvore_(arvore), filtro_(filtro) {
    setObjectName("frmConsultaGuiasTotal");
    // The title depends on the filter.
    setWindowTitle(Q(TituloConsultaGuias(filtro)));
    MontaJanela();
}

void TfrmConsultaGuiasTotal::MontaJanela() {
    modeloEmpresa_ = new TModeloGuiasEmpresa(this);
    modeloTrabalhador_ = new TModeloGuiasTrabalhador(this);
    pgcGuias_ = new QTabWidget(this);

    // Aba() turns the current tab index straight into AbaGuias, so the order in which tabs are
    // added here must follow that enum: Empresa first, Trabalhador second.
    auto* abaEmpresa = new QWidget(pgcGuias_);
    auto* le = new QVBoxLayout(abaEmpresa);
    ckbSelTodas_ = new QCheckBox(QStringLiteral("&Selecionar Todas"), abaEmpresa);
    grdEmpresa_ = Grade(abaEmpresa, modeloEmpresa_);
    grdEmpresa_->horizontalHeader()->setSectionResizeMode(ceRazaoSocial, QHeaderView::Stretch);
    le->addWidget(ckbSelTodas_);
    le->addWidget(grdEmpresa_);
    pgcGuias_->addTab(abaEmpresa, QStringLiteral("Empresa"));

    auto* abaTrabalhador = new QWidget(pgcGuias_);
    auto* lt = new QVBoxLayout(abaTrabalhador);
    auto* dados = new QGroupBox(QStringLiteral(" Dados da Empresa "), abaTrabalhador);
    auto* ld = new QFormLayout(dados);
    edtInscricao_ = new QLineEdit(dados);
    // These fields show read-only copies of the chosen employer guide, filled by
    // CarregaTrabalhadores.
    edtInscricao_->setReadOnly(true);
    edtRazao_ = new QLineEdit(dados);
    edtRazao_->setReadOnly(true);
    ld->addRow(QStringLiteral("Inscrição"), edtInscricao_);
    ld->addRow(QStringLiteral("Razão Social"), edtRazao_);
    chkSelect_ = new QCheckBox(QStringLiteral("&Selecionar Todos"), abaTrabalhador);
    grdTrabalhador_ = Grade(abaTrabalhador, modeloTrabalhador_);
    grdTrabalhador_->horizontalHeader()->setSectionResizeMode(ctNome, QHeaderView::Stretch);
    lt->addWidget(dados);
    lt->addWidget(chkSelect_);
    lt->addWidget(grdTrabalhador_);
    pgcGuias_->addTab(abaTrabalhador, QStringLiteral("Trabalhador"));

    btnImprimir_ = new QPushButton(QStringLiteral("&Imprimir"), this);
    btnFechar_ = new QPushButton(QStringLiteral("&Fechar"), this);
    btnLocalizar_ = new QPushButton(QStringLiteral("&Localizar"), this);
    btnExcluir_ = new QPushButton(QStringLiteral("Excl&uir"), this);
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(btnLocalizar_);
    botoes->addWidget(btnExcluir_);
    botoes->addStretch();
    botoes->addWidget(btnImprimir_);
    botoes->addWidget(btnFechar_);
    auto* l = new QVBoxLayout(this);
    l->addWidget(pgcGuias_);
    l->addLayout(botoes);
    resize(760, 480);

    connect(btnFechar_, &QPushButton::clicked, this, &QDialog::reject);
    // The same button prints, or in selection mode confirms the pick.
    connect(btnImprimir_, &QPushButton::clicked, this, [this] {
        if (selecao_) Escolhe();
        else btnImprimirClick();
    });
    connect(btnExcluir_, &QPushButton::clicked, this, &TfrmConsultaGuiasTotal::btnExcluirClick);
    connect(btnLocalizar_, &QPushButton::clicked, this, &TfrmConsultaGuiasTotal::btnLocalizarClick);
    // Entering the worker tab runs MudaAba, which may send the user back to the employer tab; the
    // buttons are refreshed on every tab change.
    connect(pgcGuias_, &QTabWidget::currentChanged, this, [this](int i) {
        if (i == static_cast<int>(AbaGuias::Trabalhador)) MudaAba(AbaGuias::Trabalhador);
        AtualizaBotoes();
    });
    // Checked selects every row; unchecked falls back to the first row only. Five rows give
    // {0,1,2,3,4} or {0}, and an empty grid gives nothing.
    connect(ckbSelTodas_, &QCheckBox::clicked, this, [this](bool marcado) {
        std::vector<int> todas;
        for (int i = 0; i < (marcado ? modeloEmpresa_->rowCount() : std::min(1, modeloEmpresa_->rowCount())); ++i)
            todas.push_back(i);
        SelecionaEmpresas(todas);
    });
    // The same rule applies to the worker rows.
    connect(chkSelect_, &QCheckBox::clicked, this, [this](bool marcado) {
        std::vector<int> todas;
        for (int i = 0; i < (marcado ? modeloTrabalhador_->rowCount() : std::min(1, modeloTrabalhador_->rowCount()));
             ++i)
            todas.push_back(i);
        SelecionaTrabalhadores(todas);
    });
    // These connections keep the "select all" boxes in step with selections made by hand.
    connect(grdEmpresa_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TfrmConsultaGuiasTotal::SelecaoEmpresaMudou);
    connect(grdTrabalhador_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TfrmConsultaGuiasTotal::SelecaoTrabalhadorMudou);
    // A double-click narrows the selection to that row, then either picks it or opens its workers.
    connect(grdEmpresa_, &QTableView::doubleClicked, this, [this](const QModelIndex& i) {
        SelecionaEmpresas({i.row()});
        if (selecao_) Escolhe();
        else MudaAba(AbaGuias::Trabalhador);
    });
    // Both headers share one handler, which acts on whichever tab is current.
    connect(grdEmpresa_->horizontalHeader(), &QHeaderView::sectionClicked, this,
            &TfrmConsultaGuiasTotal::ClicaCabecalho);
    connect(grdTrabalhador_->horizontalHeader(), &QHeaderView::sectionClicked, this,
            &TfrmConsultaGuiasTotal::ClicaCabecalho);
}

// Selection mode hides the worker tab, allows a single row, and relabels Imprimir as Selecionar,
// which leads to Escolhe.
void TfrmConsultaGuiasTotal::ModoSelecao() {
    selecao_ = true;
    pgcGuias_->setTabVisible(static_cast<int>(AbaGuias::Trabalhador), false);
    grdEmpresa_->setSelectionMode(QAbstractItemView::SingleSelection);
    ckbSelTodas_->hide();
    btnImprimir_->setText(QStringLiteral("&Selecionar"));
    btnLocalizar_->hide();
    btnExcluir_->hide();
}

// Returns the row count, or -1 after a database failure; in that case the grid is left empty.
int TfrmConsultaGuiasTotal::Carrega() {
    std::vector<TLinhaGuiaEmpresa> linhas;
    bool falhou = false;
    try {
        linhas = ListaGuiasEmpresa(db_, filtro_);
    } catch (const EBancoDados& e) {
        RegistraFalhaBanco(e);
        MostraMensagem("GR0144", mtErro, kBotoesOK, mbOK);
        falhou = true;
    }
    // Shown by type, number and name.
    std::stable_sort(linhas.begin(), linhas.end(), [](const auto& a, const auto& b) {
        return std::tie(a.tipo, a.inscricao, a.razaoSocial) < std::tie(b.tipo, b.inscricao, b.razaoSocial);
    });
    modeloEmpresa_->Define(std::move(linhas));
    // Clears the remembered guide, so the next visit to the worker tab reads the rows again even
    // for the same guide.
    linhaTrabalhadores_.clear();
    modeloTrabalhador_->Define({});
    grdEmpresa_->resizeColumnsToContents();
    // Starts with the first guide selected, if there is one.
    SelecionaEmpresas({0});
    AtualizaBotoes();
    return falhou ? -1 : modeloEmpresa_->rowCount();
}

AbaGuias TfrmConsultaGuiasTotal::Aba() const { return static_cast<AbaGuias>(pgcGuias_->currentIndex()); }

// Returns whether the worker tab ended up shown.
bool TfrmConsultaGuiasTotal::MudaAba(AbaGuias aba) {
    if (aba == AbaGuias::Empresa) {
        pgcGuias_->setCurrentIndex(static_cast<int>(AbaGuias::Empresa));
        return true;
    }
    const std::vector<int> sel = EmpresasSelecionadas();
    // A non-empty code means the worker tab cannot open for this selection: the code is shown and
    // the employer tab is restored.
    const std::string codigo = CodigoMudancaAba(aba, static_cast<int>(sel.size()));
    if (!codigo.empty()) {
        pgcGuias_->setCurrentIndex(static_cast<int>(AbaGuias::Empresa));
        Informa(codigo);
        return false;
    }
    CarregaTrabalhadores();
    // A guide without worker guides has nothing to show there.
    if (modeloTrabalhador_->rowCount() == 0) {
        pgcGuias_->setCurrentIndex(static_cast<int>(AbaGuias::Empresa));
        return false;
    }
    // Blocks the tab widget's signals so setting the index does not fire currentChanged and
    // re-enter MudaAba.
    QSignalBlocker b(pgcGuias_);
    pgcGuias_->setCurrentIndex(static_cast<int>(AbaGuias::Trabalhador));
    AtualizaBotoes();
    return true;
}

void TfrmConsultaGuiasTotal::CarregaTrabalhadores() {
    // Called from MudaAba after CodigoMudancaAba has accepted the selection count; it uses the
    // topmost selected employer guide.
    const TLinhaGuiaEmpresa& g = modeloEmpresa_->Linhas()[static_cast<size_t>(EmpresasSelecionadas().front())];
    edtInscricao_->setText(Q(InscricaoNaGrade(g.tipo, g.inscricao)));
    edtRazao_->setText(Q(g.razaoSocial));
    if (g.linha == linhaTrabalhadores_) return;  // read only when the guide changed
    std::vector<TLinhaGuiaTrabalhador> linhas;
    try {
        // On failure the error is shown and an empty list is loaded, so MudaAba returns to the
        // employer tab.
        linhas = ListaGuiasTrabalhador(db_, g.linha);
    } catch (const EBancoDados& e) {
        RegistraFalhaBanco(e);
        MostraMensagem("GR0144", mtErro, kBotoesOK, mbOK);
    }
    modeloTrabalhador_->Define(std::move(linhas));
    linhaTrabalhadores_ = g.linha;
    grdTrabalhador_->resizeColumnsToContents();
    SelecionaTrabalhadores({0});
}

void TfrmConsultaGuiasTotal::SelecionaEmpresas(const std::vector<int>& linhas) { Seleciona(grdEmpresa_, linhas); }
void TfrmConsultaGuiasTotal::SelecionaTrabalhadores(const std::vector<int>& linhas) {
    Seleciona(grdTrabalhador_, linhas);
}
std::vector<int> TfrmConsultaGuiasTotal::EmpresasSelecionadas() const { return LinhasSelecionadas(grdEmpresa_); }
std::vector<int> TfrmConsultaGuiasTotal::TrabalhadoresSelecionados() const {
    return LinhasSelecionadas(grdTrabalhador_);
}

void TfrmConsultaGuiasTotal::SelecaoEmpresaMudou() {
    QSignalBlocker b(ckbSelTodas_);
    // SelecionarTodosMarcado decides the box state from the selected and total counts; the blocker
    // keeps this change from emitting the box's signals.
    ckbSelTodas_->setChecked(
        SelecionarTodosMarcado(static_cast<int>(EmpresasSelecionadas().size()), modeloEmpresa_->rowCount()));
}

void TfrmConsultaGuiasTotal::SelecaoTrabalhadorMudou() {
    QSignalBlocker b(chkSelect_);
    chkSelect_->setChecked(
        SelecionarTodosMarcado(static_cast<int>(TrabalhadoresSelecionados().size()), modeloTrabalhador_->rowCount()));
}

void TfrmConsultaGuiasTotal::AtualizaBotoes() {
    const bool vazio = modeloEmpresa_->rowCount() == 0;
    // Whether Excluir is enabled depends on the current tab and the row count; Imprimir and
    // Localizar need at least one employer guide.
    btnExcluir_->setEnabled(ExcluirHabilitado(Aba(), modeloEmpresa_->rowCount()));
    btnImprimir_->setEnabled(!vazio);
    btnLocalizar_->setEnabled(!vazio);
    if (vazio) {
        QSignalBlocker b(ckbSelTodas_);
        ckbSelTodas_->setChecked(false);
    }
}

void TfrmConsultaGuiasTotal::ClicaCabecalho(int coluna) {
    const AbaGuias aba = Aba();
    const size_t a = static_cast<size_t>(aba);
    // descendente_ holds eight flags per tab, so clicks on columns 8 and above are ignored.
    if (coluna < 0 || coluna >= 8) return;
    // Each click on a column turns its direction, ascending first.
    bool& descendente = descendente_[a][static_cast<size_t>(coluna)];
    // The stored flag gives this click's order and is then flipped for the next. The first click
    // on column 3 sorts ascending and leaves the flag true, so the second click sorts descending.
    const Qt::SortOrder agora = descendente ? Qt::DescendingOrder : Qt::AscendingOrder;
    descendente = !descendente;
    QTableView* grade = aba == AbaGuias::Empresa ? grdEmpresa_ : grdTrabalhador_;
    grade->horizontalHeader()->setSortIndicator(coluna, agora);
    grade->model()->sort(coluna, agora);
    // Builds the report's order text for this column; an empty text keeps the order stored before.
    const std::string texto = OrdemImpressao(aba, coluna, agora == Qt::AscendingOrder);
    if (texto.empty()) return;
    (aba == AbaGuias::Empresa ? ordemEmpresa_ : ordemTrabalhador_) = texto;
}

void TfrmConsultaGuiasTotal::btnImprimirClick() {
    // The four buttons are handed to the busy state for the whole print.
    TCursorOcupado ocupado({btnImprimir_, btnFechar_, btnLocalizar_, btnExcluir_});
    if (Aba() == AbaGuias::Empresa) ImprimeEmpresas();
    else ImprimeTrabalhadores();
}

void TfrmConsultaGuiasTotal::ImprimeEmpresas() {
    TListaDadoEmpresa lista;
    // Builds one entry per selected employer guide, in grid row order.
    for (int l : EmpresasSelecionadas()) {
        const TLinhaGuiaEmpresa& g = modeloEmpresa_->Linhas()[static_cast<size_t>(l)];
        lista.push_back({g.linha, g.total, g.trabalhadores});
    }
    if (lista.empty()) return;
    MostraRelatorio(this, TRelGuiaTotalizadora::Monta(db_, lista, ordemEmpresa_));
}

void TfrmConsultaGuiasTotal::ImprimeTrabalhadores() {
    const std::vector<int> empresas = EmpresasSelecionadas();
    if (empresas.empty()) return;
    const std::string linha = modeloEmpresa_->Linhas()[static_cast<size_t>(empresas.front())].linha;
    if (chkSelect_->isChecked()) {
        MostraRelatorio(this, TREL_Padrao_Recolhimento::Monta(db_, linha, nullptr, ordemTrabalhador_));
        return;
    }
    std::vector<ChaveGuiaTrabalhador> chaves;
    for (int l : TrabalhadoresSelecionados()) chaves.push_back(modeloTrabalhador_->Linhas()[static_cast<size_t>(l)].Chave());
    if (chaves.empty()) return;
    MostraRelatorio(this, TREL_Padrao_Recolhimento::Monta(db_, linha, &chaves, ordemTrabalhador_));
}

void TfrmConsultaGuiasTotal::btnExcluirClick() {
    // Checks the same rule as the button state again before asking.
    if (!ExcluirHabilitado(Aba(), modeloEmpresa_->rowCount())) return;
    // No is the default answer.
    if (MostraMensagem("GR0430", mtConfirmacao, kBotoesSimNao, mbNao) != mrSim) return;
    std::vector<std::string> linhas;
    for (int l : EmpresasSelecionadas()) linhas.push_back(modeloEmpresa_->Linhas()[static_cast<size_t>(l)].linha);
    // Remembers the first selected guide so it can be selected again after the reload, if it still
    // exists.
    const std::string primeira = linhas.empty() ? std::string() : linhas.front();
    TResultadoExclusaoGuias r;
    {
        TCursorOcupado ocupado({btnImprimir_, btnFechar_, btnLocalizar_, btnExcluir_});
        r = ExcluiGuias(db_, linhas, arvore_);
    }
    // Rolled back: nothing was deleted, and the user is told why.
    if (!r.sucesso) MostraMensagem("GR" + r.codigo, mtErro, kBotoesOK, mbOK);
    // Reloads whatever the result, which resets both grids and the remembered worker guide.
    Carrega();
    const auto& todas = modeloEmpresa_->Linhas();
    const auto it = std::find_if(todas.begin(), todas.end(), [&](const auto& g) { return g.linha == primeira; });
    // If the remembered guide is gone, the first row chosen by Carrega stays selected.
    if (it != todas.end()) SelecionaEmpresas({static_cast<int>(it - todas.begin())});
}

void TfrmConsultaGuiasTotal::btnLocalizarClick() {
    TDialogoLocalizaGuia dialogo(Aba() == AbaGuias::Empresa, this);
    if (dialogo.exec() != QDialog::Accepted) return;
    Localiza(dialogo.Chave());
}

// The key is parsed first, and a key that is not recognised does nothing.
void TfrmConsultaGuiasTotal::Localiza(const std::string& chave) {
    const TRegLocalizar r = ChaveParaLocalizar(chave);
    if (!r.encontrado) return;
    // A PIS key ('F') typed on the employer tab searches the worker guides of every guide under
    // the filter.
    if (Aba() == AbaGuias::Empresa && r.tipo == 'F') {
        LocalizaPisNasGuias(ParaInteiro64(Digitos(r.valor)));
        return;
    }
    // Any other key is matched against the rows already loaded in the current tab, where -1 means
    // not found.
    const int linha = Aba() == AbaGuias::Empresa ? LocalizaEmpresa(modeloEmpresa_->Linhas(), chave)
                                                 : LocalizaTrabalhador(modeloTrabalhador_->Linhas(), chave);
    if (linha < 0) {
        Informa("GR0092");
        return;
    }
    if (Aba() == AbaGuias::Empresa) SelecionaEmpresas({linha});
    else SelecionaTrabalhadores({linha});
}

void TfrmConsultaGuiasTotal::LocalizaPisNasGuias(int64_t pis) {
    std::vector<TLinhaGuiaTrabalhador> achadas;
    try {
        // A PIS that parses to zero or less skips the query and ends in "GR0092".
        if (pis > 0) achadas = GuiasDoPis(db_, pis, filtro_);
    } catch (const EBancoDados& e) {
        RegistraFalhaBanco(e);
        MostraMensagem("GR0144", mtErro, kBotoesOK, mbOK);
        return;
    }
    // Collects the distinct guides that hold the PIS. One guide needs no choice; several open a
    // selection window that lists just those guides.
    std::set<std::string> guias;
    for (const auto& a : achadas) guias.insert(a.linha);
    if (guias.empty()) {
        Informa("GR0092");
        return;
    }
    std::string linha = *guias.begin();
    if (guias.size() > 1) {
        TfrmSelecaoConsultaGuias escolha(db_, filtro_, pis, this);
        // An empty list or a cancelled pick stops the search.
        if (escolha.Carrega() <= 0 || escolha.exec() != QDialog::Accepted) return;
        linha = escolha.LinhaEscolhida();
    }
    const auto& todas = modeloEmpresa_->Linhas();
    const auto it = std::find_if(todas.begin(), todas.end(), [&](const auto& g) { return g.linha == linha; });
    // The chosen guide must also be present in this window's list.
    if (it == todas.end()) {
        Informa("GR0092");
        return;
    }
    SelecionaEmpresas({static_cast<int>(it - todas.begin())});
    // Opening the worker tab can be refused or find no rows, and then the search stops there.
    if (!MudaAba(AbaGuias::Trabalhador)) return;
    // Finds the worker row with a "PIS/PASEP-" key built from the number.
    const int t = LocalizaTrabalhador(modeloTrabalhador_->Linhas(), "PIS/PASEP-" + std::to_string(pis));
    if (t >= 0) SelecionaTrabalhadores({t});
}

// ------------------------------------------------------------------ picking one guide

TfrmSelecaoConsultaGuias::TfrmSelecaoConsultaGuias(TIbxUtils& db, FiltroGuias filtro, int64_t pis, QWidget* pai)
    : TfrmConsultaGuiasTotal(db, nullptr, filtro, pai), filtro_(filtro), pis_(pis) {
    setObjectName("frmSelecaoConsultaGuias");
    setWindowTitle(QStringLiteral("Seleção de Consulta de Guias"));
    // Selection mode hides the worker tab, Localizar and Excluir; the tree handed to the base is
    // null.
    ModoSelecao();
}

// Lists only the employer guides holding pis_ under the filter. On failure the grid is emptied and
// 0 is returned, which LocalizaPisNasGuias treats as nothing to choose.
int TfrmSelecaoConsultaGuias::Carrega() {
    std::vector<TLinhaGuiaEmpresa> linhas;
    try {
        linhas = ListaGuiasEmpresa(db_, filtro_, pis_);
    } catch (const EBancoDados& e) {
        RegistraFalhaBanco(e);
        MostraMensagem("GR0144", mtErro, kBotoesOK, mbOK);
    }
    ModeloEmpresa().Define(std::move(linhas));
    grdEmpresa_->resizeColumnsToContents();
    SelecionaEmpresas({0});
    return ModeloEmpresa().rowCount();
}

// Keeps the first selected guide's key for LinhaEscolhida and closes the window as accepted; with
// nothing selected the window stays open.
void TfrmSelecaoConsultaGuias::Escolhe() {
    const std::vector<int> sel = EmpresasSelecionadas();
    if (sel.empty()) return;
    escolhida_ = ModeloEmpresa().Linhas()[static_cast<size_t>(sel.front())].linha;
    accept();
}

}  // namespace quil::ui
