/*
 * Shows a computed simulation in two tabs: employers with the amount to pay, and the workers of
 * the employer selected in the first tab. Two read-only table models own the rows. A proxy keeps
 * only workers whose registration matches the current employer, and it sorts by a raw ordering
 * role instead of the shown text. AbaMudou rebinds the second tab each time it opens. Detalhes
 * opens the detail window over the visible worker keys, starting at the current row.
 */
#include "ui/TfrmSimulaMovimento.h"

#include <QBrush>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>
#include <cstdio>

#include "core/Formatacao.h"
#include "core/TMensagens.h"
#include "ui/TfrmDetalhesRecolEmp.h"

namespace quil::ui {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// Null dates and any value of 0 or below show blank.
QString Data(TDateTime d) { return EhNullDate(d) || d <= 0 ? QString() : Q(DataTela(d)); }

std::string Pis11(int64_t pis) {
    char b[24];
    // The number is zero-padded to 11 digits before FormataPIS; for example, 1234567 becomes
    // "00001234567".
    std::snprintf(b, sizeof b, "%011lld", static_cast<long long>(pis));
    return b;
}

// "Não calculado (FE0422)", with the message's text as the tip.
QString TextoNaoCalculado(const std::string& codigo) {
    return QStringLiteral("Não calculado (%1)").arg(Q(CodigoComPrefixo("FE", codigo)));
}

const Qt::Alignment kCentro = Qt::AlignCenter;
const Qt::Alignment kDireita = Qt::AlignRight | Qt::AlignVCenter;
const Qt::Alignment kEsquerda = Qt::AlignLeft | Qt::AlignVCenter;

}  // namespace

// ------------------------------------------------------------------ employer rows

TModeloEmpresasSimulacao::TModeloEmpresasSimulacao(std::vector<TLinhaEmpresaSimulacao> linhas, QObject* pai)
    : QAbstractTableModel(pai), linhas_(std::move(linhas)) {}

int TModeloEmpresasSimulacao::rowCount(const QModelIndex& pai) const {
    // Flat table: child indexes have no rows.
    return pai.isValid() ? 0 : static_cast<int>(linhas_.size());
}

int TModeloEmpresasSimulacao::columnCount(const QModelIndex& pai) const { return pai.isValid() ? 0 : 4; }

QVariant TModeloEmpresasSimulacao::data(const QModelIndex& indice, int papel) const {
    // Rows past the end answer an empty value.
    if (!indice.isValid() || indice.row() >= rowCount()) return {};
    const TLinhaEmpresaSimulacao& l = linhas_[indice.row()];
    const int c = indice.column();
    switch (papel) {
    case Qt::DisplayRole:
        switch (c) {
        case 0: return Q(FormataInscricao(l.TipoInscricao, l.Inscricao));
        case 1: return Q(l.RazaoSocial);
        case 2: return Data(l.DataPagamento);
        case 3: return Q(FormataValor(l.Valor));
        }
        break;
    case Qt::TextAlignmentRole:
        // Dates are centred, amounts right-aligned, and the rest left-aligned.
        return QVariant::fromValue(c == 2 ? kCentro : c == 3 ? kDireita : kEsquerda);
    case Qt::ToolTipRole:
        // The employer's amount turns red and gets a tip when some of its workers could not be
        // calculated, since those values are missing from it.
        if (c == 3 && l.NaoCalculados > 0)
            return QStringLiteral("Sem os valores de %1 trabalhador(es) que não puderam ser calculados.")
                .arg(l.NaoCalculados);
        break;
    case Qt::ForegroundRole:
        if (c == 3 && l.NaoCalculados > 0) return QBrush(Qt::red);
        break;
    // Raw values, not formatted text, so sorting is numeric or by date.
    case kPapelOrdem:
        switch (c) {
        case 0: return static_cast<qlonglong>(l.Inscricao);
        case 1: return Q(l.RazaoSocial);
        case 2: return l.DataPagamento;
        case 3: return l.Valor;
        }
        break;
    // Every column answers the same registration, which is what TFiltroTrabalhadores matches.
    case kPapelInscricao: return static_cast<qlonglong>(l.Inscricao);
    }
    return {};
}

QVariant TModeloEmpresasSimulacao::headerData(int secao, Qt::Orientation orientacao, int papel) const {
    static const char* const kCabecalhos[] = {"Inscrição", "Razão Social", "Data Prevista Pgto", "Valor a Recolher"};
    if (orientacao == Qt::Horizontal && papel == Qt::DisplayRole && secao >= 0 && secao < 4)
        return QString::fromUtf8(kCabecalhos[secao]);
    return QAbstractTableModel::headerData(secao, orientacao, papel);
}

// ------------------------------------------------------------------ worker rows

TModeloTrabalhadoresSimulacao::TModeloTrabalhadoresSimulacao(std::vector<TLinhaTrabalhadorSimulacao> linhas,
                                                             QObject* pai)
    : QAbstractTableModel(pai), linhas_(std::move(linhas)) {}

int TModeloTrabalhadoresSimulacao::rowCount(const QModelIndex& pai) const {
    return pai.isValid() ? 0 : static_cast<int>(linhas_.size());
}

int TModeloTrabalhadoresSimulacao::columnCount(const QModelIndex& pai) const { return pai.isValid() ? 0 : 4; }

QVariant TModeloTrabalhadoresSimulacao::data(const QModelIndex& indice, int papel) const {
    if (!indice.isValid() || indice.row() >= rowCount()) return {};
    const TLinhaTrabalhadorSimulacao& l = linhas_[indice.row()];
    const int c = indice.column();
    switch (papel) {
    case Qt::DisplayRole:
        switch (c) {
        case 0: return Q(FormataPIS(Pis11(l.Chave.Pis)));
        case 1: return Q(l.Nome);
        case 2: return Data(l.Chave.Admissao);
        // An empty Codigo means the worker was calculated; otherwise the code's text replaces the
        // amount.
        case 3: return l.Codigo.empty() ? Q(FormataValor(l.Total)) : TextoNaoCalculado(l.Codigo);
        }
        break;
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(c == 0 || c == 2 ? kCentro : c == 3 ? kDireita : kEsquerda);
    case Qt::ToolTipRole:
        // The tip shows the full text of the message behind the code.
        if (c == 3 && !l.Codigo.empty()) return Q(ComporMensagem(CodigoComPrefixo("FE", l.Codigo), mtErro, {}).texto);
        break;
    case Qt::ForegroundRole:
        if (c == 3 && !l.Codigo.empty()) return QBrush(Qt::red);
        break;
    case kPapelOrdem:
        switch (c) {
        case 0: return static_cast<qlonglong>(l.Chave.Pis);
        case 1: return Q(l.Nome);
        case 2: return l.Chave.Admissao;
        case 3: return l.Total;
        }
        break;
    // The worker's employer comes from its key, not from a shown column.
    case kPapelInscricao: return static_cast<qlonglong>(l.Chave.Inscricao);
    }
    return {};
}

QVariant TModeloTrabalhadoresSimulacao::headerData(int secao, Qt::Orientation orientacao, int papel) const {
    static const char* const kCabecalhos[] = {"PIS/PASEP", "Nome", "Admissão", "Valor"};
    if (orientacao == Qt::Horizontal && papel == Qt::DisplayRole && secao >= 0 && secao < 4)
        return QString::fromUtf8(kCabecalhos[secao]);
    return QAbstractTableModel::headerData(secao, orientacao, papel);
}

TFiltroTrabalhadores::TFiltroTrabalhadores(QObject* pai) : QSortFilterProxyModel(pai) {
    // Sorting uses kPapelOrdem, so clicking a heading orders by raw values.
    setSortRole(kPapelOrdem);
    // Rows are neither re-sorted nor re-filtered by themselves; the filter changes only through
    // DefineInscricao.
    setDynamicSortFilter(false);
}

void TFiltroTrabalhadores::DefineInscricao(int64_t inscricao) {
    inscricao_ = inscricao;
    // Recomputes the visible rows for the new registration.
    invalidateFilter();
}

bool TFiltroTrabalhadores::filterAcceptsRow(int linha, const QModelIndex& pai) const {
    const QModelIndex i = sourceModel()->index(linha, 0, pai);
    // Only column 0 is read, since every column of a row holds the same registration.
    return sourceModel()->data(i, kPapelInscricao).toLongLong() == inscricao_;
}

// ------------------------------------------------------------------ window

TfrmSimulaMovimento::TfrmSimulaMovimento(const TResultadoSimulacao& resultado, FuncaoDetalhe detalha, QWidget* pai)
    : QDialog(pai), detalha_(std::move(detalha)) {
    setObjectName("frmSimulaMovimento");
    setWindowTitle(QStringLiteral("Simulação de Cálculo ZEVO"));
    auto* l = new QVBoxLayout(this);

    // Shared setup for both grids: whole-row single selection, read-only, with no row numbers.
    auto grade = [](const char* nome) {
        auto* g = new QTableView;
        g->setObjectName(nome);
        g->setSelectionBehavior(QAbstractItemView::SelectRows);
        g->setSelectionMode(QAbstractItemView::SingleSelection);
        g->setEditTriggers(QAbstractItemView::NoEditTriggers);
        g->verticalHeader()->hide();
        g->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        g->setWordWrap(false);
        return g;
    };
    abas_ = new QTabWidget;
    abas_->setObjectName("pgcSimulacao");

    // The models take copies of the result's rows, so resultado need not outlive the window.
    empresas_ = new TModeloEmpresasSimulacao(resultado.Empresas, this);
    strgrdEmpresa_ = grade("strgrdEmpresa");
    strgrdEmpresa_->setModel(empresas_);
    {
        QHeaderView* h = strgrdEmpresa_->horizontalHeader();
        h->setSectionResizeMode(QHeaderView::ResizeToContents);
        h->setSectionResizeMode(1, QHeaderView::Stretch);
    }
    abas_->addTab(strgrdEmpresa_, QStringLiteral("Empresa"));

    auto* pagina = new QWidget;
    auto* lp = new QVBoxLayout(pagina);
    auto* caixa = new QGroupBox(QStringLiteral(" Empresa "));
    auto* fc = new QFormLayout(caixa);
    edtInscricao_ = new QLineEdit;
    edtInscricao_->setObjectName("edtInscricao");
    edtInscricao_->setReadOnly(true);
    edtRazaoSocial_ = new QLineEdit;
    edtRazaoSocial_->setObjectName("edtRazaoSocial");
    edtRazaoSocial_->setReadOnly(true);
    fc->addRow(QStringLiteral("Inscrição"), edtInscricao_);
    fc->addRow(QStringLiteral("Razão Social"), edtRazaoSocial_);
    lp->addWidget(caixa);
    trabalhadores_ = new TModeloTrabalhadoresSimulacao(resultado.Trabalhadores, this);
    filtro_ = new TFiltroTrabalhadores(this);
    filtro_->setSourceModel(trabalhadores_);
    strgrdTrabalhador_ = grade("strgrdTrabalhador");
    strgrdTrabalhador_->setModel(filtro_);
    {
        QHeaderView* h = strgrdTrabalhador_->horizontalHeader();
        h->setSectionResizeMode(QHeaderView::Interactive);
        h->setSectionResizeMode(1, QHeaderView::Stretch);
        // The rows come in load order until a heading is clicked.
        h->setSortIndicator(-1, Qt::AscendingOrder);
        h->setSortIndicatorShown(true);
        h->setSectionsClickable(true);
        strgrdTrabalhador_->setSortingEnabled(true);
    }
    lp->addWidget(strgrdTrabalhador_, 1);
    abas_->addTab(pagina, QStringLiteral("Trabalhador"));
    l->addWidget(abas_, 1);

    auto* botoes = new QHBoxLayout;
    botoes->addStretch(1);
    btnDetalhes_ = new QPushButton(QStringLiteral("&Detalhes"));
    btnDetalhes_->setObjectName("btnDetalhes");
    btnDetalhes_->setAutoDefault(false);
    auto* btnFechar = new QPushButton(QStringLiteral("&Fechar"));
    btnFechar->setObjectName("btnFechar");
    btnFechar->setAutoDefault(false);
    botoes->addWidget(btnDetalhes_);
    botoes->addWidget(btnFechar);
    l->addLayout(botoes);

    connect(abas_, &QTabWidget::currentChanged, this, [this](int aba) { AbaMudou(aba); });
    connect(strgrdEmpresa_, &QTableView::doubleClicked, this, [this] {
        // Jumping to the worker tab fires currentChanged, which loads that tab for the current
        // employer.
        if (empresas_->rowCount() > 0) abas_->setCurrentIndex(abaTrabalhador);
    });
    connect(strgrdTrabalhador_, &QTableView::doubleClicked, this, [this] { Detalhes(); });
    connect(btnDetalhes_, &QPushButton::clicked, this, [this] { Detalhes(); });
    connect(btnFechar, &QPushButton::clicked, this, &QDialog::accept);

    // The first employer is selected so AbaMudou has a current row.
    if (empresas_->rowCount() > 0) strgrdEmpresa_->selectRow(0);
    abas_->setCurrentIndex(abaEmpresa);
    // Called directly because setCurrentIndex emits nothing when the index is already current;
    // this also hides Detalhes at the start.
    AbaMudou(abaEmpresa);
    resize(720, 420);
}

void TfrmSimulaMovimento::AbaMudou(int aba) {
    btnDetalhes_->setVisible(aba == abaTrabalhador);
    if (aba != abaTrabalhador) return;
    const QModelIndex atual = strgrdEmpresa_->currentIndex();
    // With no current index, row 0 is used; with no employers at all, the fields clear and -1 is
    // set as the filter.
    const int linha = atual.isValid() ? atual.row() : 0;
    if (linha >= empresas_->rowCount()) {
        edtInscricao_->clear();
        edtRazaoSocial_->clear();
        filtro_->DefineInscricao(-1);
        return;
    }
    const TLinhaEmpresaSimulacao& e = empresas_->Linha(linha);
    edtInscricao_->setText(Q(FormataInscricao(e.TipoInscricao, e.Inscricao)));
    edtRazaoSocial_->setText(Q(e.RazaoSocial));
    filtro_->DefineInscricao(e.Inscricao);
    // Column 1 stretches, so only the other columns are sized to their contents.
    for (int c : {0, 2, 3}) strgrdTrabalhador_->resizeColumnToContents(c);
    if (filtro_->rowCount() > 0) strgrdTrabalhador_->selectRow(0);
    // Detalhes is disabled for an employer with no workers.
    btnDetalhes_->setEnabled(filtro_->rowCount() > 0);
}

std::vector<ChaveVinculo> TfrmSimulaMovimento::ChavesVisiveis() const {
    std::vector<ChaveVinculo> r;
    r.reserve(filtro_->rowCount());
    for (int i = 0; i < filtro_->rowCount(); ++i)
        r.push_back(trabalhadores_->Linha(filtro_->mapToSource(filtro_->index(i, 0)).row()).Chave);
    return r;
}

void TfrmSimulaMovimento::Detalhes() {
    const QModelIndex atual = strgrdTrabalhador_->currentIndex();
    if (!atual.isValid()) return;
    // atual.row() is a proxy row, which matches the order ChavesVisiveis builds.
    TfrmDetalhesRecolEmp detalhe(ChavesVisiveis(), atual.row(), detalha_, this);
    // The window is shown only when Preenche returns true.
    if (detalhe.Preenche()) detalhe.exec();
}

}  // namespace quil::ui
