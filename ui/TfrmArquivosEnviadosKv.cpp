/*
 * Runs a two-page window over sent files: a list of send protocols, and a details page with the
 * companies and workers of the selected protocol. Two small dialogs collect search input and pick
 * among several matches. CarregaLista fills the list from TProtocolo. Entering the details page
 * loads the companies of the selected protocol, and the worker tab loads the workers of the
 * selected company, with protocoloCarregado_ and empresaCarregada_ recording what is loaded. Each
 * cell carries display text plus hidden sort values and exact values in custom roles. Button
 * state, search routing and refusals come from rule functions, and the dialogs and report display
 * are reached through the callbacks aoPedirChave, aoEscolherEnvio and aoMostrarRelatorio.
 */
#include "ui/TfrmArquivosEnviadosKv.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <tuple>

#include "core/Formatacao.h"
#include "core/TIbxUtils.h"
#include "core/TMensagens.h"
#include "guides/TRetransmissao.h"
#include "reports/TRelArqSolicitaReenvio.h"
#include "reports/TRelArqSolicitaSaldo.h"
#include "reports/TRelArquivosEnviados.h"
#include "transmission/IConectividade.h"
#include "transmission/RegrasEnviados.h"
#include "transmission/TFabricaConectividade.h"
#include "transmission/TProtocolo.h"
#include "ui/TCursorOcupado.h"
#include "ui/TQReportPreview.h"
#include "ui/TfrmLocalizaChave.h"

namespace quil::ui {

namespace {

// Custom data roles stored beside each cell's text. The detail grids sort by kOrdem through the
// view; the list sorts by kChaveLista, built in OrdenaLista.
constexpr int kOrdem = Qt::UserRole + 1;   // what a column sorts by
constexpr int kValor = Qt::UserRole + 2;   // an exact value (send time, registration number)
constexpr int kChaveLista = Qt::UserRole + 3;  // the list's composite sort key

QString Q(const std::string& s) { return QString::fromStdString(s); }

// Only the space character is stripped from both ends; tabs and other whitespace stay.
std::string Aparado(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    return s.substr(i);
}

// A date counts only when it is not the null date and is above zero, so zero and earlier values
// show as empty text.
bool DataValida(TDateTime d) { return !EhNullDate(d) && d > 0; }
std::string DataHora(TDateTime d) { return DataValida(d) ? FormataDataHora("dd/mm/yyyy hh:nn:ss", d) : std::string(); }
std::string DataSo(TDateTime d) { return DataValida(d) ? FormataDataHora("dd/mm/yyyy", d) : std::string(); }
// The fixed-width, year-first digits make text comparison match time order down to milliseconds.
// An invalid date gives an empty string, which sorts first in ascending order.
std::string Ordenavel(TDateTime d) { return DataValida(d) ? FormataDataHora("yyyymmddhhnnsszzz", d) : std::string(); }

// Left-pads the decimal digits with zeros: Zeros(123, 5) gives "00123". A number already at or
// past the width is left as it is.
std::string Zeros(int64_t n, int largura) {
    std::string s = std::to_string(n);
    if (static_cast<int>(s.size()) < largura) s.insert(0, largura - s.size(), '0');
    return s;
}

// Type 1 numbers are padded to 14 digits and formatted with FormataCNPJ; other types show the
// plain number. LocalizaNoBanco rebuilds the same text to find a company row.
std::string InscricaoGrade(int tipo, int64_t numero) {
    return tipo == 1 ? FormataCNPJ(Zeros(numero, 14)) : std::to_string(numero);
}

// Every cell is read-only, keeps its sort value in kOrdem, and is vertically centred on top of the
// given alignment.
QStandardItem* Item(const std::string& texto, const QVariant& ordem, Qt::Alignment alinhamento = Qt::AlignLeft) {
    auto* item = new QStandardItem(Q(texto));
    item->setData(ordem, kOrdem);
    item->setTextAlignment(alinhamento | Qt::AlignVCenter);
    item->setEditable(false);
    return item;
}

// Shared setup for all four grids: whole-row single selection, no editing, no row header,
// alternating colours.
QTableView* Grade(QWidget* pai, QStandardItemModel* modelo, const char* nome) {
    auto* g = new QTableView(pai);
    g->setObjectName(nome);
    g->setModel(modelo);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->verticalHeader()->hide();
    g->setAlternatingRowColors(true);
    return g;
}

// The status pictures: a green tick for an accepted file, a red cross for a rejected one.
QIcon Figura(bool aceito) {
    // A transparent 16×16 pixmap holds a 14-pixel coloured disc with white round-capped strokes
    // over it.
    QPixmap p(16, 16);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(Qt::NoPen);
    g.setBrush(aceito ? QColor(0x2e, 0x8b, 0x3a) : QColor(0xc6, 0x28, 0x28));
    g.drawEllipse(1, 1, 14, 14);
    g.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap));
    if (aceito) {
        g.drawLine(QPointF(4.5, 8.5), QPointF(7, 11));
        g.drawLine(QPointF(7, 11), QPointF(11.5, 5));
    } else {
        g.drawLine(QPointF(5, 5), QPointF(11, 11));
        g.drawLine(QPointF(11, 5), QPointF(5, 11));
    }
    return QIcon(p);
}

// Disables the given window while this object lives and enables it again when the scope ends,
// whether the scope is left normally or by an exception.
struct TBotoesAtivos {
    QWidget* janela;
    explicit TBotoesAtivos(QWidget* j) : janela(j) { janela->setEnabled(false); }
    ~TBotoesAtivos() { janela->setEnabled(true); }
};

}  // namespace

// ------------------------------------------------------------------ search window

TfrmLocalizaProtocolo::TfrmLocalizaProtocolo(QWidget* pai) : QDialog(pai) {
    setObjectName("frmLocalizaProtocolo");
    setWindowTitle(QStringLiteral("Localizar Protocolo"));
    auto* raiz = new QVBoxLayout(this);
    auto* f = new QFormLayout;
    protocolo_ = new QLineEdit(this);
    protocolo_->setObjectName("edtProtocolo");
    // '>' upper-cases the input, and each N takes a letter or digit: four groups of eight
    // separated by dots. The space after ';' is the blank character, which is why Chave receives
    // the text untrimmed.
    protocolo_->setInputMask(QStringLiteral(">NNNNNNNN.NNNNNNNN.NNNNNNNN.NNNNNNNN; "));
    protocolo_->setMinimumWidth(300);
    inscricao_ = new QLineEdit(this);
    inscricao_->setObjectName("edtInscricao");
    // The regex admits 0 to 14 digits here and 0 to 11 for PIS below, so empty text is accepted
    // while typing.
    inscricao_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,14}")), this));
    pis_ = new QLineEdit(this);
    pis_->setObjectName("edtPis");
    pis_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,11}")), this));
    f->addRow(QStringLiteral("Protocolo"), protocolo_);
    f->addRow(QStringLiteral("Inscrição"), inscricao_);
    f->addRow(QStringLiteral("PIS/PASEP"), pis_);
    raiz->addLayout(f);
    auto* lb = new QHBoxLayout;
    lb->addStretch();
    localizar_ = new QPushButton(QStringLiteral("&Localizar"), this);
    localizar_->setObjectName("btnLocalizar");
    localizar_->setDefault(true);
    auto* fechar = new QPushButton(QStringLiteral("&Fechar"), this);
    fechar->setObjectName("btnFechar");
    lb->addWidget(localizar_);
    lb->addWidget(fechar);
    raiz->addLayout(lb);
    // textEdited fires only on user typing, so typing a protocol clears the inscrição, while text
    // set from code leaves it.
    connect(protocolo_, &QLineEdit::textEdited, this, [this] {
        inscricao_->clear();
        Habilita();
    });
    connect(inscricao_, &QLineEdit::textChanged, this, [this] { Habilita(); });
    connect(pis_, &QLineEdit::textChanged, this, [this] { Habilita(); });
    connect(localizar_, &QPushButton::clicked, this, &QDialog::accept);
    connect(fechar, &QPushButton::clicked, this, &QDialog::reject);
    // Localizar is enabled only while Chave() is non-empty; this call sets the state before the
    // user types.
    Habilita();
}

std::string TfrmLocalizaProtocolo::Chave() const {
    // The protocol is passed with its mask characters; inscrição and PIS are trimmed first.
    return ChaveLocalizaProtocolo(protocolo_->text().toStdString(), inscricao_->text().trimmed().toStdString(),
                                  pis_->text().trimmed().toStdString());
}

void TfrmLocalizaProtocolo::Habilita() { localizar_->setEnabled(!Chave().empty()); }

// ------------------------------------------------------------------ choice window

TfrmSelecaoArqEnvio::TfrmSelecaoArqEnvio(const std::vector<TEnvioEncontrado>& linhas, QWidget* pai) : QDialog(pai) {
    setObjectName("frmSelecaoArqEnvio");
    setWindowTitle(QStringLiteral("Seleção de Arquivo"));
    resize(620, 300);
    auto* raiz = new QVBoxLayout(this);
    modelo_ = new QStandardItemModel(0, 3, this);
    modelo_->setHorizontalHeaderLabels({QStringLiteral("Tipo Arquivo"), QStringLiteral("Data"), QStringLiteral("Protocolo")});
    // Sorting a vector of positions leaves the caller's vector untouched. Each row stores its
    // original position in kValor, so Escolhida indexes the caller's vector and not the display
    // order.
    std::vector<size_t> ordem(linhas.size());
    for (size_t i = 0; i < ordem.size(); ++i) ordem[i] = i;
    // Rows are ordered by description, then send time, then protocol; stable_sort keeps the input
    // order among equal triples.
    std::stable_sort(ordem.begin(), ordem.end(), [&](size_t a, size_t b) {
        return std::tie(linhas[a].descricao, linhas[a].envio, linhas[a].protocolo) <
               std::tie(linhas[b].descricao, linhas[b].envio, linhas[b].protocolo);
    });
    for (size_t i : ordem) {
        const TEnvioEncontrado& l = linhas[i];
        auto* tipo = Item(l.descricao, Q(l.descricao));
        tipo->setData(static_cast<int>(i), kValor);
        modelo_->appendRow({tipo, Item(DataHora(l.envio), l.envio), Item(FormataProtocolo(l.protocolo), Q(l.protocolo))});
    }
    grade_ = ::quil::ui::Grade(this, modelo_, "sgSelecao");
    grade_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    grade_->setColumnWidth(1, 140);
    grade_->setColumnWidth(2, 290);
    raiz->addWidget(grade_);
    auto* lb = new QHBoxLayout;
    lb->addStretch();
    auto* selecionar = new QPushButton(QStringLiteral("&Selecionar"), this);
    selecionar->setObjectName("btnSelecionar");
    auto* fechar = new QPushButton(QStringLiteral("&Fechar"), this);
    fechar->setObjectName("btnFechar");
    lb->addWidget(selecionar);
    lb->addWidget(fechar);
    raiz->addLayout(lb);
    // The first row is preselected, so Selecionar works without a click.
    if (modelo_->rowCount() > 0) grade_->selectRow(0);
    connect(selecionar, &QPushButton::clicked, this, &TfrmSelecaoArqEnvio::Seleciona);
    connect(grade_, &QTableView::doubleClicked, this, [this](const QModelIndex& i) {
        if (i.isValid()) Seleciona();
    });
    connect(fechar, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmSelecaoArqEnvio::Seleciona() {
    const auto sel = grade_->selectionModel()->selectedRows();
    if (sel.isEmpty()) return;
    // The original index is read back from column 0's kValor.
    escolhida_ = modelo_->item(sel.first().row(), 0)->data(kValor).toInt();
    accept();
}

// ------------------------------------------------------------------ the screen

TfrmArquivosEnviadosKv::TfrmArquivosEnviadosKv(TIbxUtils& db, IConectividade* conectividade, QWidget* pai)
    : QDialog(pai), db_(db), conectividade_(conectividade) {
    setObjectName("frmArquivosEnviadosKv");
    setWindowTitle(QStringLiteral("Consulta de Arquivos Enviados à KORVA"));
    resize(900, 560);
    MontaJanela();
    // The default callbacks open the real dialogs and preview. Because they are members, the
    // window's logic calls them without knowing which dialog answers.
    aoMostrarRelatorio = [this](const TResultadoRelatorio& r) { MostraRelatorio(this, r); };
    aoPedirChave = [this](JanelaBusca j) -> std::string {
        if (j == JanelaBusca::Protocolo) {
            TfrmLocalizaProtocolo f(this);
            // A cancelled dialog yields an empty key, which btnLocalizarClick treats as no search.
            return f.exec() == QDialog::Accepted ? f.Chave() : std::string();
        }
        // Every window other than Trabalhador opens the company search. Only Empresa passes true
        // as the second argument, and EmpresaSoInscricao disables field 1 when it exists.
        const bool empresa = j != JanelaBusca::Trabalhador;
        TfrmLocalizaChave f(empresa ? TfrmLocalizaChave::Tipo::Empresa : TfrmLocalizaChave::Tipo::Trabalhador,
                            j == JanelaBusca::Empresa, this);
        if (j == JanelaBusca::EmpresaSoInscricao && f.Campo(1)) f.Campo(1)->setEnabled(false);
        return f.exec() == QDialog::Accepted ? f.Chave() : std::string();
    };
    aoEscolherEnvio = [this](const std::vector<TEnvioEncontrado>& linhas) {
        TfrmSelecaoArqEnvio f(linhas, this);
        // Returns the original index, or -1 when the dialog is closed without a choice.
        return f.exec() == QDialog::Accepted ? f.Escolhida() : -1;
    };
}

TfrmArquivosEnviadosKv::~TfrmArquivosEnviadosKv() = default;

void TfrmArquivosEnviadosKv::MontaJanela() {
    auto* raiz = new QVBoxLayout(this);
    pgcPrincipal_ = new QTabWidget(this);
    pgcPrincipal_->setObjectName("pgcPrincipal");
    raiz->addWidget(pgcPrincipal_);

    // List page.
    auto* paginaLista = new QWidget(pgcPrincipal_);
    auto* ll = new QVBoxLayout(paginaLista);
    // The list has kColunasListaEnvio columns, indexed by the cl* constants. Unlabelled columns
    // are either hidden data used by the rules and sorting, or the margin and icon columns.
    modeloLista_ = new QStandardItemModel(0, kColunasListaEnvio, this);
    modeloLista_->setHorizontalHeaderLabels({QString(), QString(), QStringLiteral("Tipo"), QStringLiteral("Arquivo"),
                                             QStringLiteral("Data de Envio"), QStringLiteral("Protocolo"), QString(),
                                             QString(), QString(), QString()});
    sgEnvio_ = Grade(paginaLista, modeloLista_, "sgEnvio");
    // Type, exact send time, return date, validity and certificate stay in the model for the
    // rules, the header fields and row identity, but are not shown.
    for (int c : {clTipo, clEnvioExato, clRetorno, clValido, clCertificado}) sgEnvio_->setColumnHidden(c, true);
    sgEnvio_->setColumnWidth(clMargem, 8);
    sgEnvio_->setColumnWidth(clSituacao, 28);
    sgEnvio_->setColumnWidth(clDataEnvio, 140);
    sgEnvio_->setColumnWidth(clProtocolo, 300);
    sgEnvio_->horizontalHeader()->setSectionResizeMode(clArquivo, QHeaderView::Stretch);
    // The list grid does not use view sorting: header clicks go to OrdenaLista, so the indicator
    // and clickable sections are switched on by hand.
    sgEnvio_->horizontalHeader()->setSortIndicatorShown(true);
    sgEnvio_->horizontalHeader()->setSectionsClickable(true);
    ll->addWidget(sgEnvio_);
    pgcPrincipal_->addTab(paginaLista, QStringLiteral("Controle de Envio"));

    // Details page.
    auto* paginaDetalhes = new QWidget(pgcPrincipal_);
    auto* ld = new QVBoxLayout(paginaDetalhes);
    auto* cab = new QGridLayout;
    auto campo = [&](const char* nome) {
        auto* e = new QLineEdit(paginaDetalhes);
        e->setObjectName(nome);
        e->setReadOnly(true);
        return e;
    };
    edtArquivo_ = campo("edtArquivo");
    edtCertificado_ = campo("edtCertificado");
    edtDataEnvio_ = campo("edtDataEnvio");
    edtProtocolo_ = campo("edtProtocolo");
    edtData_ = campo("edtData");
    edtBarras_ = campo("edtBarras");
    lblProtocolo_ = new QLabel(QStringLiteral("Protocolo:"), paginaDetalhes);
    lblData_ = new QLabel(QStringLiteral("Data de Recolhimento:"), paginaDetalhes);
    lblBarras_ = new QLabel(QStringLiteral("Código barra:"), paginaDetalhes);
    cab->addWidget(new QLabel(QStringLiteral("Arquivo:"), paginaDetalhes), 0, 0);
    cab->addWidget(edtArquivo_, 0, 1);
    cab->addWidget(new QLabel(QStringLiteral("Certificado Digital"), paginaDetalhes), 0, 2);
    cab->addWidget(edtCertificado_, 0, 3);
    cab->addWidget(new QLabel(QStringLiteral("Data de Envio:"), paginaDetalhes), 1, 0);
    cab->addWidget(edtDataEnvio_, 1, 1);
    cab->addWidget(lblProtocolo_, 1, 2);
    cab->addWidget(edtProtocolo_, 1, 3);
    cab->addWidget(lblData_, 2, 0);
    cab->addWidget(edtData_, 2, 1);
    cab->addWidget(lblBarras_, 2, 2);
    cab->addWidget(edtBarras_, 2, 3);
    cab->setColumnStretch(1, 2);
    cab->setColumnStretch(3, 3);
    ld->addLayout(cab);
    pgcDetalhes_ = new QTabWidget(paginaDetalhes);
    pgcDetalhes_->setObjectName("pgcDetalhes");
    auto* abaEmpresa = new QWidget(pgcDetalhes_);
    auto* le = new QVBoxLayout(abaEmpresa);
    modeloEmpresa_ = new QStandardItemModel(0, 8, this);
    modeloEmpresa_->setHorizontalHeaderLabels({QString(), QStringLiteral("Inscrição"), QStringLiteral("Razão Social"),
                                               QStringLiteral("Data de Processamento"), QStringLiteral("Valor Total"),
                                               QStringLiteral("Código de Barras"), QStringLiteral("Data Recolhimento"),
                                               QString()});
    // The detail grids use the view's own sorting on kOrdem, unlike the list.
    modeloEmpresa_->setSortRole(kOrdem);
    sgEmpresa_ = Grade(abaEmpresa, modeloEmpresa_, "sgEmpresa");
    sgEmpresa_->setSortingEnabled(true);
    // Column 0 of the company grid is an empty margin cell and stays hidden.
    sgEmpresa_->setColumnHidden(0, true);
    sgEmpresa_->setColumnWidth(ceInscricao, 150);
    sgEmpresa_->setColumnWidth(ceProcessamento, 175);
    sgEmpresa_->setColumnWidth(ceValor, 120);
    sgEmpresa_->setColumnWidth(ceCodigoBarras, 360);
    le->addWidget(sgEmpresa_);
    pgcDetalhes_->addTab(abaEmpresa, QStringLiteral("Empresa"));
    auto* abaTrabalhador = new QWidget(pgcDetalhes_);
    auto* lt = new QVBoxLayout(abaTrabalhador);
    modeloTrabalhador_ = new QStandardItemModel(0, kColunasTrabalhadorEnvio, this);
    modeloTrabalhador_->setHorizontalHeaderLabels(
        {QStringLiteral("PIS/PASEP"), QStringLiteral("Nome"), QStringLiteral("Admissão"), QStringLiteral("Valor")});
    modeloTrabalhador_->setSortRole(kOrdem);
    sgTrabalhador_ = Grade(abaTrabalhador, modeloTrabalhador_, "sgTrabalhador");
    sgTrabalhador_->setSortingEnabled(true);
    sgTrabalhador_->setColumnWidth(ctePis, 120);
    sgTrabalhador_->setColumnWidth(cteAdmissao, 90);
    sgTrabalhador_->setColumnWidth(cteValor, 110);
    sgTrabalhador_->horizontalHeader()->setSectionResizeMode(cteNome, QHeaderView::Stretch);
    lt->addWidget(sgTrabalhador_);
    pgcDetalhes_->addTab(abaTrabalhador, QStringLiteral("Trabalhador"));
    ld->addWidget(pgcDetalhes_, 1);
    pgcPrincipal_->addTab(paginaDetalhes, QStringLiteral("Detalhes"));

    auto* lb = new QHBoxLayout;
    lb->addStretch();
    auto botao = [&](const char* nome, const QString& texto) {
        auto* b = new QPushButton(texto, this);
        b->setObjectName(nome);
        // With autoDefault off, a focused button does not become the dialog's default, so Enter is
        // not taken by these buttons.
        b->setAutoDefault(false);
        lb->addWidget(b);
        return b;
    };
    btnTransmitir_ = botao("btnTransmitir", QStringLiteral("&Nova Transmissão"));
    btnExcluir_ = botao("btnExcluir", QStringLiteral("Excl&uir"));
    btnLocalizar_ = botao("btnLocalizar", QStringLiteral("&Localizar"));
    btnImprimir_ = botao("btnImprimir", QStringLiteral("&Imprimir"));
    btnFechar_ = botao("btnFechar", QStringLiteral("&Fechar"));
    raiz->addLayout(lb);

    connect(btnTransmitir_, &QPushButton::clicked, this, [this] { btnTransmitirClick(); });
    connect(btnExcluir_, &QPushButton::clicked, this, [this] { btnExcluirClick(); });
    connect(btnLocalizar_, &QPushButton::clicked, this, [this] { btnLocalizarClick(); });
    connect(btnImprimir_, &QPushButton::clicked, this, [this] { btnImprimirClick(); });
    connect(btnFechar_, &QPushButton::clicked, this, &QDialog::reject);
    connect(pgcPrincipal_, &QTabWidget::currentChanged, this, &TfrmArquivosEnviadosKv::pgcPrincipalChange);
    connect(pgcDetalhes_, &QTabWidget::currentChanged, this, &TfrmArquivosEnviadosKv::pgcDetalhesChange);
    connect(sgEnvio_, &QTableView::doubleClicked, this, [this](const QModelIndex& i) {
        if (i.isValid()) MudaPagina(PaginaEnvio::Detalhes);
    });
    // Clicking the current column while it is ascending sorts descending; any other click sorts
    // ascending.
    connect(sgEnvio_->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int coluna) {
        const Qt::SortOrder ordem =
            coluna == colunaLista_ && ordemLista_ == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
        OrdenaLista(coluna, ordem);
    });
    connect(sgEnvio_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { AtualizaBotoes(); });
    // Moving through companies refreshes the barcode header field, but only for types whose header
    // shows collection data.
    connect(sgEmpresa_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        const int l = LinhaEmpresa();
        if (l >= 0 && CabecalhoComRecolhimento(TipoSelecionado()))
            edtBarras_->setText(modeloEmpresa_->item(l, ceCodigoBarras)->text());
    });
}

// On every show, both tab widgets return to their first page with signals blocked, so
// pgcPrincipalChange does not run its entry checks. The remembered indices are reset to match.
void TfrmArquivosEnviadosKv::showEvent(QShowEvent* evento) {
    QDialog::showEvent(evento);
    {
        const QSignalBlocker a(pgcPrincipal_);
        const QSignalBlocker b(pgcDetalhes_);
        pgcPrincipal_->setCurrentIndex(0);
        pgcDetalhes_->setCurrentIndex(0);
        paginaAnterior_ = abaAnterior_ = 0;
    }
    sgEnvio_->setFocus();
    AtualizaBotoes();
}

bool TfrmArquivosEnviadosKv::CarregaLista() {
    // A new TProtocolo for each load; the member keeps it alive while its records are iterated
    // below.
    protocolo_ = std::make_unique<TProtocolo>(db_);
    modeloLista_->removeRows(0, modeloLista_->rowCount());
    if (!protocolo_->CarregaPorTipos(TiposArquivosEnviados())) {
        // On a failed load the list stays empty, and the TProtocolo code is shown with the "AE"
        // prefix.
        MostraMensagem(CodigoComPrefixo("AE", protocolo_->CodigoMensagem()), mtErro, kBotoesOK, mbOK);
        return false;
    }
    // Static, so the icons are painted once and shared by every later load.
    static const QIcon aceito = Figura(true), rejeitado = Figura(false);
    TProtocolo& p = *protocolo_;
    for (p.PrimeiroRegistro(); !p.Fim(); p.ProximoRegistro()) {
        const std::string numero = Aparado(p.CodigoProtocolo);
        const std::string descricao = Aparado(p.DescricaoArquivo);
        auto* situacao = Item(p.IdentificadorArquivo == "1" ? std::string() : p.IdentificadorArquivo, QString());
        // SituacaoEnvio decides from the identifier, the return date and the validity flag.
        // Nenhuma leaves the cell without an icon or tooltip.
        const TSituacaoEnvio s = SituacaoEnvio(p.IdentificadorArquivo, p.DataRetornoProtocolo, p.IndicadorValido);
        if (s != TSituacaoEnvio::Nenhuma) {
            situacao->setData(s == TSituacaoEnvio::Atendido ? aceito : rejeitado, Qt::DecorationRole);
            situacao->setToolTip(QString::fromUtf8(TextoSituacao(s)));
        }
        // The identifier is kept in the cell for the rules, not shown.
        situacao->setData(QString(), Qt::DisplayRole);
        situacao->setData(Q(p.IdentificadorArquivo), kValor);
        // The hidden exact column shows milliseconds, and with the protocol text it identifies a
        // row in OrdenaLista. Its kValor keeps the TDateTime used for deletion and retransmission.
        auto* exato = Item(FormataDataHora("dd/mm/yyyy hh:nn:ss,zzz", p.DataEnvioProtocolo), Q(Ordenavel(p.DataEnvioProtocolo)));
        exato->setData(p.DataEnvioProtocolo, kValor);
        // Cells in column order: margin, situation, type (sort value numeric), file, send date,
        // protocol (sort value is the number without dots), exact send, return date, validity,
        // certificate.
        modeloLista_->appendRow({Item("", QString()), situacao,
                                 Item(std::to_string(p.NumeroTipoArquivo), p.NumeroTipoArquivo),
                                 Item(descricao, Q(descricao)),
                                 Item(DataHora(p.DataEnvioProtocolo), Q(Ordenavel(p.DataEnvioProtocolo))),
                                 Item(FormataProtocolo(numero), Q(numero)), exato,
                                 Item(DataHora(p.DataRetornoProtocolo), Q(Ordenavel(p.DataRetornoProtocolo))),
                                 Item(p.IndicadorValido, Q(p.IndicadorValido)), Item(Aparado(p.CertificadoDigital), QString())});
    }
    // Any loaded details belonged to the old list, so the record is dropped and the next visit to
    // details reloads.
    protocoloCarregado_.clear();
    empresaCarregada_ = -1;
    // After a reload the list is sorted ascending by send date, whatever order was chosen before.
    OrdenaLista(clDataEnvio, Qt::AscendingOrder);
    if (modeloLista_->rowCount() > 0) SelecionaLinha(0);
    AtualizaBotoes();
    return modeloLista_->rowCount() > 0;
}

// Builds a composite key for each row from the kOrdem values of the columns that
// ColunasOrdenacaoLista returns, stores it in the clicked column under kChaveLista, and sorts by
// it.
void TfrmArquivosEnviadosKv::OrdenaLista(int coluna, Qt::SortOrder ordem) {
    const std::vector<int> colunas = ColunasOrdenacaoLista(coluna);
    QHeaderView* h = sgEnvio_->horizontalHeader();
    if (colunas.empty()) {
        // A column without a sort rule ignores the click and puts the header indicator back to the
        // current order.
        h->setSortIndicator(colunaLista_, ordemLista_);
        return;
    }
    const int antes = LinhaSelecionada();
    // The exact send text plus the protocol text identifies the selected row, so it can be found
    // again after the rows move.
    const QString selecionado = antes >= 0 ? modeloLista_->item(antes, clEnvioExato)->text() +
                                                 modeloLista_->item(antes, clProtocolo)->text()
                                           : QString();
    for (int l = 0; l < modeloLista_->rowCount(); ++l) {
        QString chave;
        // Each part ends with the 0x1f separator, so a value sorts before a longer one that starts
        // with it. For "12" against "123", the separator (0x1f) is compared with '3' (0x33) and
        // comes first.
        for (int c : colunas) chave += modeloLista_->item(l, c)->data(kOrdem).toString() + QChar(0x1f);
        modeloLista_->item(l, coluna)->setData(chave, kChaveLista);
    }
    modeloLista_->setSortRole(kChaveLista);
    // setSortRole has to be set before sort, so the model compares the composite keys and not the
    // display text.
    modeloLista_->sort(coluna, ordem);
    colunaLista_ = coluna;
    ordemLista_ = ordem;
    h->setSortIndicator(coluna, ordem);
    // Stops at the first match; no row is selected when there was no selection before.
    for (int l = 0; l < modeloLista_->rowCount() && !selecionado.isEmpty(); ++l)
        if (modeloLista_->item(l, clEnvioExato)->text() + modeloLista_->item(l, clProtocolo)->text() == selecionado) {
            SelecionaLinha(l);
            break;
        }
}

std::string TfrmArquivosEnviadosKv::TextoLista(int linha, int coluna) const {
    // -1 yields empty text, so callers can pass LinhaSelecionada() without checking it.
    return linha < 0 ? std::string() : modeloLista_->item(linha, coluna)->text().toStdString();
}

int TfrmArquivosEnviadosKv::LinhaSelecionada() const {
    const auto linhas = sgEnvio_->selectionModel()->selectedRows();
    return linhas.isEmpty() ? -1 : linhas.first().row();
}

int TfrmArquivosEnviadosKv::TipoSelecionado() const {
    const int l = LinhaSelecionada();
    // Returns 0 when no row is selected; otherwise the integer kept in clTipo's kOrdem.
    return l < 0 ? 0 : modeloLista_->item(l, clTipo)->data(kOrdem).toInt();
}

// The protocol cell shows FormataProtocolo output; SemPontos removes the dots to give the number
// used by the database and stored in protocoloCarregado_.
std::string TfrmArquivosEnviadosKv::ProtocoloSelecionado() const { return SemPontos(TextoLista(LinhaSelecionada(), clProtocolo)); }

TDateTime TfrmArquivosEnviadosKv::EnvioSelecionado() const {
    const int l = LinhaSelecionada();
    // Read from the exact column's kValor through double; NullDate when nothing is selected.
    return l < 0 ? NullDate : modeloLista_->item(l, clEnvioExato)->data(kValor).toDouble();
}

int TfrmArquivosEnviadosKv::LinhaEmpresa() const {
    const auto linhas = sgEmpresa_->selectionModel()->selectedRows();
    return linhas.isEmpty() ? -1 : linhas.first().row();
}

void TfrmArquivosEnviadosKv::SelecionaLinha(int linha) {
    // An out-of-range row is ignored, so callers can pass the result of an index calculation
    // directly.
    if (linha < 0 || linha >= modeloLista_->rowCount()) return;
    sgEnvio_->selectRow(linha);
    sgEnvio_->scrollTo(modeloLista_->index(linha, clArquivo));
}

// The tab index is cast straight to the enum, so the order of the pages must match the PaginaEnvio
// values; the same holds for AbaEnvio below.
PaginaEnvio TfrmArquivosEnviadosKv::PaginaAtual() const { return static_cast<PaginaEnvio>(pgcPrincipal_->currentIndex()); }
AbaEnvio TfrmArquivosEnviadosKv::AbaAtual() const { return static_cast<AbaEnvio>(pgcDetalhes_->currentIndex()); }

bool TfrmArquivosEnviadosKv::MudaPagina(PaginaEnvio p) {
    // Reports whether the switch held, because pgcPrincipalChange may put the old page back when
    // entry is refused.
    pgcPrincipal_->setCurrentIndex(static_cast<int>(p));
    return PaginaAtual() == p;
}

bool TfrmArquivosEnviadosKv::MudaAba(AbaEnvio a) {
    pgcDetalhes_->setCurrentIndex(static_cast<int>(a));
    return AbaAtual() == a;
}

// One rule call decides visibility and enablement from the page, the tab, the selected type and
// whether the list is empty.
void TfrmArquivosEnviadosKv::AtualizaBotoes() {
    const EstadoBotoesEnvio e =
        CalculaBotoesEnvio(PaginaAtual(), AbaAtual(), TipoSelecionado(), modeloLista_->rowCount() == 0);
    btnTransmitir_->setVisible(e.transmitirVisivel);
    btnExcluir_->setVisible(e.excluirVisivel);
    btnTransmitir_->setEnabled(e.habilitados);
    btnExcluir_->setEnabled(e.habilitados);
    btnLocalizar_->setEnabled(e.habilitados);
    btnImprimir_->setEnabled(e.imprimir);
}

void TfrmArquivosEnviadosKv::pgcPrincipalChange(int nova) {
    // paginaAnterior_ records the last page that was accepted; the same index needs nothing.
    if (nova == paginaAnterior_) return;
    bool permitida = true;
    if (nova == static_cast<int>(PaginaEnvio::Detalhes)) permitida = EntraDetalhes();
    if (!permitida) {
        // With signals blocked, restoring the old page does not call this method again.
        const QSignalBlocker b(pgcPrincipal_);
        pgcPrincipal_->setCurrentIndex(paginaAnterior_);
    } else {
        paginaAnterior_ = nova;
        if (nova == static_cast<int>(PaginaEnvio::Detalhes)) {
            const QSignalBlocker b(pgcDetalhes_);
            // Entering details always starts on the company tab, with the protocol in the header
            // field.
            pgcDetalhes_->setCurrentIndex(static_cast<int>(AbaEnvio::Empresa));
            abaAnterior_ = 0;
            lblProtocolo_->setText(QStringLiteral("Protocolo:"));
            edtProtocolo_->setText(Q(TextoLista(LinhaSelecionada(), clProtocolo)));
        }
    }
    AtualizaBotoes();
}

bool TfrmArquivosEnviadosKv::EntraDetalhes() {
    // Both rule checks must pass; a non-empty refusal code is shown with the "AE" prefix and the
    // page change is undone.
    if (!PodeSairDaLista(modeloLista_->rowCount() == 0)) return false;
    const std::string recusa = RecusaDetalhes(LinhaSelecionada() >= 0);
    if (!recusa.empty()) {
        MostraMensagem("AE" + recusa, mtInformacao, kBotoesOK, mbOK);
        return false;
    }
    const std::string protocolo = ProtocoloSelecionado();
    const int tipo = TipoSelecionado();
    TCursorOcupado ocupado;
    // Companies are reloaded only when the selected protocol differs from the one already loaded.
    if (protocolo != protocoloCarregado_) {
        if (!CarregaEmpresas(protocolo, tipo)) return false;
    }
    // A protocol with no companies is refused with AE0297, even when its load succeeded.
    if (modeloEmpresa_->rowCount() == 0) {
        MostraMensagem("AE0297", mtInformacao, kBotoesOK, mbOK);
        return false;
    }
    PreencheCabecalho();
    return true;
}

void TfrmArquivosEnviadosKv::AplicaColunas(int tipo) {
    // Each column from ceInscricao to ceTipoInscricao is hidden unless ColunasEmpresaEnviada lists
    // it for this type.
    const auto visiveis = ColunasEmpresaEnviada(tipo);
    for (int c = ceInscricao; c <= ceTipoInscricao; ++c)
        sgEmpresa_->setColumnHidden(c, std::find(visiveis.begin(), visiveis.end(), c) == visiveis.end());
    sgEmpresa_->horizontalHeader()->setSectionResizeMode(ceRazaoSocial, QHeaderView::Stretch);
    // The worker tab exists only for the types MostraAbaTrabalhador allows; the header labels and
    // the barcode field follow CabecalhoComRecolhimento.
    pgcDetalhes_->setTabVisible(static_cast<int>(AbaEnvio::Trabalhador), MostraAbaTrabalhador(tipo));
    sgTrabalhador_->setColumnHidden(cteValor, !MostraValorTrabalhador(tipo));
    const bool recolhimento = CabecalhoComRecolhimento(tipo);
    lblData_->setText(recolhimento ? QStringLiteral("Data de Recolhimento:") : QStringLiteral("Data de Recebimento:"));
    lblBarras_->setVisible(recolhimento);
    edtBarras_->setVisible(recolhimento);
}

bool TfrmArquivosEnviadosKv::CarregaEmpresas(const std::string& protocolo, int tipo) {
    modeloEmpresa_->removeRows(0, modeloEmpresa_->rowCount());
    modeloTrabalhador_->removeRows(0, modeloTrabalhador_->rowCount());
    // The record is cleared first, so a failed query leaves nothing marked as loaded.
    empresaCarregada_ = -1;
    protocoloCarregado_.clear();
    TProtocolo p(db_);
    auto r = p.EmpresasEnviadas(protocolo);
    if (!r) {
        MostraMensagem(CodigoComPrefixo("AE", p.CodigoMensagem()), mtErro, kBotoesOK, mbOK);
        return false;
    }
    // View sorting is off while appending, so rows are not moved around as each one arrives; it is
    // turned on again and sorted by inscription once all rows are in.
    sgEmpresa_->setSortingEnabled(false);
    for (r->First(); !r->Eof(); r->Next()) {
        const int t = r->FieldByName("NU_TIPO_INSCRICAO_ENVIO").AsInteger();
        const int64_t numero = r->FieldByName("NU_INSCRICAO_ENVIO").AsInt64();
        const std::string nome = Aparado(r->FieldByName("NO_RAZAO_SOCIAL").AsString());
        const double total = r->FieldByName("VR_TOTAL_RECOLHIDO").AsFloat();
        const std::string barras = Aparado(r->FieldByName("CO_BARRAS_ENVIO_EMPRESA").AsString());
        const TDateTime recolhimento = r->FieldByName("DT_RECOLHIMENTO_ENVIO_EMPRESA").AsDateTime();
        const TDateTime processamento = r->FieldByName("DT_PROCESSAMENTO").AsDateTime();
        // The sort key is the inscription type, the 14-digit padded number, then the name. Type 1,
        // number 123 and name "A" give "100000000000123|A". kValor keeps the raw number for the
        // worker load and printing.
        auto* inscricao = Item(InscricaoGrade(t, numero), Q(std::to_string(t) + Zeros(numero, 14) + "|" + nome));
        inscricao->setData(static_cast<qlonglong>(numero), kValor);
        auto* data = Item(DataSo(recolhimento), Q(Ordenavel(recolhimento)));
        data->setData(recolhimento, kValor);
        modeloEmpresa_->appendRow({Item("", QString()), inscricao, Item(nome, Q(nome)),
                                   Item(DataSo(processamento), Q(Ordenavel(processamento))),
                                   Item(FormataValor(total), total, Qt::AlignRight), Item(barras, Q(barras)), data,
                                   Item(std::to_string(t), t)});
    }
    sgEmpresa_->setSortingEnabled(true);
    sgEmpresa_->sortByColumn(ceInscricao, Qt::AscendingOrder);
    AplicaColunas(tipo);
    // Marked as loaded only after the query succeeded and the rows are in.
    protocoloCarregado_ = protocolo;
    if (modeloEmpresa_->rowCount() > 0) {
        sgEmpresa_->selectRow(0);
        sgEmpresa_->scrollTo(modeloEmpresa_->index(0, ceInscricao));
    }
    return true;
}

void TfrmArquivosEnviadosKv::PreencheCabecalho() {
    const int l = LinhaSelecionada();
    const int tipo = TipoSelecionado();
    edtArquivo_->setText(Q(TextoLista(l, clArquivo)));
    edtCertificado_->setText(Q(TextoLista(l, clCertificado)));
    edtDataEnvio_->setText(Q(TextoLista(l, clDataEnvio)));
    edtProtocolo_->setText(Q(TextoLista(l, clProtocolo)));
    if (CabecalhoComRecolhimento(tipo)) {
        // The collection date comes from the first company row after sorting, whichever company is
        // selected.
        const TDateTime d = modeloEmpresa_->rowCount() > 0 ? modeloEmpresa_->item(0, ceRecolhimento)->data(kValor).toDouble()
                                                          : NullDate;
        edtData_->setText(Q(DataSo(d)));
        const int e = LinhaEmpresa();
        edtBarras_->setText(e >= 0 ? modeloEmpresa_->item(e, ceCodigoBarras)->text() : QString());
    } else {
        // The return date only when one came.
        edtData_->setText(Q(TextoLista(l, clRetorno)));
    }
    // Long texts read from their start.
    for (QLineEdit* e : {edtArquivo_, edtCertificado_, edtDataEnvio_, edtProtocolo_, edtData_, edtBarras_})
        e->setCursorPosition(0);
}

void TfrmArquivosEnviadosKv::pgcDetalhesChange(int nova) {
    if (nova == abaAnterior_) return;
    if (nova == static_cast<int>(AbaEnvio::Trabalhador)) {
        const std::string recusa = RecusaAbaTrabalhador(modeloEmpresa_->rowCount());
        const int e = LinhaEmpresa();
        // If no company is selected, code 0229 is shown in place of an empty refusal.
        if (!recusa.empty() || e < 0) {
            MostraMensagem("AE" + (recusa.empty() ? std::string("0229") : recusa), mtInformacao, kBotoesOK, mbOK);
            const QSignalBlocker b(pgcDetalhes_);
            pgcDetalhes_->setCurrentIndex(abaAnterior_);
            return;
        }
        const int64_t numero = modeloEmpresa_->item(e, ceInscricao)->data(kValor).toLongLong();
        // Workers are reloaded only when the selected company differs from empresaCarregada_; the
        // protocol used is the one recorded at the company load.
        if (numero != empresaCarregada_) {
            TCursorOcupado ocupado;
            CarregaTrabalhadores(protocoloCarregado_, numero, TipoSelecionado());
        }
        // On the worker tab, the header field shows the company in place of the protocol.
        lblProtocolo_->setText(QStringLiteral("Empresa:"));
        edtProtocolo_->setText(modeloEmpresa_->item(e, ceInscricao)->text() + QStringLiteral(" - ") +
                               modeloEmpresa_->item(e, ceRazaoSocial)->text());
    } else {
        lblProtocolo_->setText(QStringLiteral("Protocolo:"));
        edtProtocolo_->setText(Q(TextoLista(LinhaSelecionada(), clProtocolo)));
    }
    abaAnterior_ = nova;
    AtualizaBotoes();
}

void TfrmArquivosEnviadosKv::CarregaTrabalhadores(const std::string& protocolo, int64_t inscricao, int tipo) {
    modeloTrabalhador_->removeRows(0, modeloTrabalhador_->rowCount());
    TProtocolo p(db_);
    auto r = p.EmpregadosEnviados(protocolo, inscricao);
    if (!r) {
        MostraMensagem(CodigoComPrefixo("AE", p.CodigoMensagem()), mtErro, kBotoesOK, mbOK);
        return;
    }
    sgTrabalhador_->setSortingEnabled(false);
    for (r->First(); !r->Eof(); r->Next()) {
        const int64_t pis = r->FieldByName("NU_PIS_ENVIO").AsInt64();
        const std::string nome = Aparado(r->FieldByName("NO_EMPREGADO").AsString());
        const TDateTime admissao = r->FieldByName("DT_ADMISSAO_ENVIO").AsDateTime();
        const double valor = r->FieldByName("VR_TOTAL_RECOLHIDO").AsFloat();
        // The worker sort key is the 11-digit padded PIS plus the name, so equal PIS values order
        // by name.
        modeloTrabalhador_->appendRow({Item(FormataPIS(Zeros(pis, 11)), Q(Zeros(pis, 11) + "|" + nome)),
                                       Item(nome, Q(nome)), Item(DataSo(admissao), Q(Ordenavel(admissao))),
                                       Item(FormataValor(valor), valor, Qt::AlignRight)});
    }
    sgTrabalhador_->setSortingEnabled(true);
    sgTrabalhador_->sortByColumn(ctePis, Qt::AscendingOrder);
    sgTrabalhador_->setColumnHidden(cteValor, !MostraValorTrabalhador(tipo));
    // Set even when no rows came back, so an empty result is not queried again for the same
    // company; a failed query returns before this line.
    empresaCarregada_ = inscricao;
    if (modeloTrabalhador_->rowCount() > 0) sgTrabalhador_->selectRow(0);
}

void TfrmArquivosEnviadosKv::btnExcluirClick() {
    const int l = LinhaSelecionada();
    if (l < 0) return;
    if (MostraMensagem("AE0036", mtConfirmacao, kBotoesSimNao, mbNao) != mrSim) return;
    // Exclui and Commit run in one try. An EBancoDados from either is logged, shown as AE0144, and
    // leaves the list untouched, with the transaction never committed.
    try {
        TCursorOcupado ocupado;
        TTransacao t(db_);
        TProtocolo p(db_);
        p.CodigoProtocolo = ProtocoloSelecionado();
        p.DataEnvioProtocolo = EnvioSelecionado();
        p.Exclui();
        t.Commit();
    } catch (const EBancoDados& e) {
        RegistraFalhaBanco(e);
        MostraMensagem("AE0144", mtErro, kBotoesOK, mbOK);
        return;
    }
    // If the deleted protocol was the one loaded in details, the record is dropped so details
    // reload.
    if (SemPontos(TextoLista(l, clProtocolo)) == protocoloCarregado_) {
        protocoloCarregado_.clear();
        empresaCarregada_ = -1;
    }
    modeloLista_->removeRow(l);
    // The selection moves to the row now at the same position, or to the new last row when the
    // last one was deleted.
    if (modeloLista_->rowCount() > 0) SelecionaLinha(std::min(l, modeloLista_->rowCount() - 1));
    AtualizaBotoes();
    MostraMensagem("AE0068", mtInformacao, kBotoesOK, mbOK);
}

void TfrmArquivosEnviadosKv::btnImprimirClick() {
    const int l = LinhaSelecionada();
    if (l < 0) return;
    TSelecaoEnvio s;
    s.tipo = TipoSelecionado();
    s.protocolo = ProtocoloSelecionado();
    if (PaginaAtual() == PaginaEnvio::Detalhes) {
        const int e = LinhaEmpresa();
        // On the details page, only the selected company is printed; on the list page s.empresas
        // stays as it was default-constructed.
        if (e >= 0) s.empresas = {modeloEmpresa_->item(e, ceInscricao)->data(kValor).toLongLong()};
    }
    QHeaderView* he = sgEmpresa_->horizontalHeader();
    QHeaderView* ht = sgTrabalhador_->horizontalHeader();
    // The print order follows the detail grids' sort indicators; the worker section is passed as
    // -1 while its indicator is hidden.
    s.ordem = OrdemImpressao(he->sortIndicatorSection(), he->sortIndicatorOrder() == Qt::DescendingOrder,
                             ht->isSortIndicatorShown() ? ht->sortIndicatorSection() : -1,
                             ht->sortIndicatorOrder() == Qt::DescendingOrder);
    TResultadoRelatorio r;
    {
        TBotoesAtivos desabilita(this);
        TCursorOcupado ocupado;
        // tpReenvio and tpSolicitacaoSaldo have their own reports; every other type uses
        // TRelArquivosEnviados.
        switch (s.tipo) {
        case tpReenvio: r = TRelArqSolicitaReenvio::Imprime(db_, s); break;
        case tpSolicitacaoSaldo: r = TRelArqSolicitaSaldo::Imprime(db_, s); break;
        default: r = TRelArquivosEnviados::Imprime(db_, s); break;
        }
    }
    // Called after the disable and busy scopes end, so the report is shown with the window enabled
    // again.
    aoMostrarRelatorio(r);
}

void TfrmArquivosEnviadosKv::btnLocalizarClick() {
    // JanelaDeBusca picks the search window from the page, tab and type; an empty key means the
    // user cancelled.
    const std::string chave = aoPedirChave(JanelaDeBusca(PaginaAtual(), AbaAtual(), TipoSelecionado()));
    if (!chave.empty()) LocalizaChave(chave);
}

bool TfrmArquivosEnviadosKv::SelecionaPorCelula(QTableView* grade, QStandardItemModel* modelo, int coluna,
                                                const std::string& valor, bool parcial) {
    std::vector<std::string> celulas;
    // The column's display texts go to EncontraLinha, so the search value must be in display form
    // (masked CNPJ, formatted PIS or protocol).
    for (int l = 0; l < modelo->rowCount(); ++l) celulas.push_back(modelo->item(l, coluna)->text().toStdString());
    const int achada = EncontraLinha(celulas, valor, parcial);
    if (achada < 0) return false;
    grade->selectRow(achada);
    grade->scrollTo(modelo->index(achada, coluna));
    return true;
}

void TfrmArquivosEnviadosKv::LocalizaChave(const std::string& texto) {
    const TChaveBusca chave = InterpretaChaveBusca(texto);
    // AcaoDaBusca routes the key: to a grid on the current page, or to a database search across
    // all sent protocols.
    switch (AcaoDaBusca(chave.tipo, PaginaAtual(), AbaAtual())) {
    case AcaoBusca::ListaProtocolo:
        if (!SelecionaPorCelula(sgEnvio_, modeloLista_, clProtocolo, chave.valor, true))
            MostraMensagem("AE0348", mtInformacao, kBotoesOK, mbOK);
        break;
    case AcaoBusca::GradeEmpresa: {
        bool achou;
        // An inscription is tried first with the CNPJ mask and then as typed, matching both text
        // forms that InscricaoGrade produces.
        if (chave.tipo == "INSCRICAO")
            achou = SelecionaPorCelula(sgEmpresa_, modeloEmpresa_, ceInscricao, AplicaMascara(chave.valor, "CNPJ"), false) ||
                    SelecionaPorCelula(sgEmpresa_, modeloEmpresa_, ceInscricao, chave.valor, false);
        else achou = SelecionaPorCelula(sgEmpresa_, modeloEmpresa_, ceRazaoSocial, chave.valor, true);
        if (!achou) MostraMensagem("AE0092", mtInformacao, kBotoesOK, mbOK);
        break;
    }
    case AcaoBusca::GradeTrabalhador: {
        const bool achou = chave.tipo == "NOME"
                               ? SelecionaPorCelula(sgTrabalhador_, modeloTrabalhador_, cteNome, chave.valor, true)
                               : SelecionaPorCelula(sgTrabalhador_, modeloTrabalhador_, ctePis,
                                                    AplicaMascara(chave.valor, "PIS"), false);
        if (!achou) MostraMensagem("AE0092", mtInformacao, kBotoesOK, mbOK);
        break;
    }
    case AcaoBusca::BancoInscricao: LocalizaNoBanco(false, chave.valor); break;
    case AcaoBusca::BancoPis: LocalizaNoBanco(true, chave.valor); break;
    case AcaoBusca::Nenhuma: break;
    }
}

void TfrmArquivosEnviadosKv::LocalizaNoBanco(bool porPis, const std::string& valor) {
    // Only 1 to 14 decimal digits pass, which keeps std::stoll below within range.
    if (valor.empty() || valor.size() > 14 || valor.find_first_not_of("0123456789") != std::string::npos) {
        MostraMensagem("AE0092", mtInformacao, kBotoesOK, mbOK);
        return;
    }
    static const char* const kPorInscricao =
        "SELECT TP.DE_ARQUIVO, PT.DT_ENVIO_PROTOCOLO, PT.CO_PROTOCOLO, ENVEMP.NU_TIPO_INSCRICAO_ENVIO, "
        "ENVEMP.NU_INSCRICAO_ENVIO FROM QMDTBG15_ENVIO_EMPRESA ENVEMP "
        "JOIN QMDTBG13_PROTOCOLO PT ON PT.CO_PROTOCOLO = ENVEMP.CO_PROTOCOLO "
        "AND PT.DT_ENVIO_PROTOCOLO = ENVEMP.DT_ENVIO_PROTOCOLO "
        "JOIN QMDTBT12_TIPO_ARQUIVO TP ON TP.NU_ARQUIVO = PT.NU_ARQUIVO "
        "WHERE ENVEMP.NU_INSCRICAO_ENVIO = ? ORDER BY TP.DE_ARQUIVO, PT.DT_ENVIO_PROTOCOLO, PT.CO_PROTOCOLO";
    static const char* const kPorPis =
        "SELECT DISTINCT TP.DE_ARQUIVO, PT.DT_ENVIO_PROTOCOLO, PT.CO_PROTOCOLO, ENVEMPR.NU_TIPO_INSCRICAO_ENVIO, "
        "ENVEMPR.NU_INSCRICAO_ENVIO FROM QMDTBG16_ENVIO_EMPREGADO ENVEMPR "
        "JOIN QMDTBG13_PROTOCOLO PT ON PT.CO_PROTOCOLO = ENVEMPR.CO_PROTOCOLO "
        "AND PT.DT_ENVIO_PROTOCOLO = ENVEMPR.DT_ENVIO_PROTOCOLO "
        "JOIN QMDTBT12_TIPO_ARQUIVO TP ON TP.NU_ARQUIVO = PT.NU_ARQUIVO "
        "WHERE ENVEMPR.NU_PIS_ENVIO = ? ORDER BY TP.DE_ARQUIVO, PT.DT_ENVIO_PROTOCOLO, PT.CO_PROTOCOLO";
    std::vector<TEnvioEncontrado> linhas;
    try {
        // The number is bound as a query parameter and not written into the SQL text.
        auto r = db_.Query(porPis ? kPorPis : kPorInscricao, {static_cast<long long>(std::stoll(valor))});
        for (r->First(); !r->Eof(); r->Next())
            linhas.push_back({Aparado(r->Field(0).AsString()), r->Field(1).AsDateTime(), Aparado(r->Field(2).AsString()),
                              r->Field(3).AsInteger(), r->Field(4).AsInt64()});
    } catch (const EBancoDados& e) {
        RegistraFalhaBanco(e);
        MostraMensagem("AE0144", mtErro, kBotoesOK, mbOK);
        return;
    }
    if (linhas.empty()) {
        MostraMensagem("AE0092", mtInformacao, kBotoesOK, mbOK);
        return;
    }
    // A single match is used directly; several open the choice dialog, whose answer must be a
    // valid index or the search ends silently.
    int escolhida = 0;
    if (linhas.size() > 1) {
        escolhida = aoEscolherEnvio(linhas);
        if (escolhida < 0 || escolhida >= static_cast<int>(linhas.size())) return;
    }
    const TEnvioEncontrado& e = linhas[static_cast<size_t>(escolhida)];
    // The search goes through the list page, so the protocol row is selected before details are
    // entered and load that protocol's companies.
    if (PaginaAtual() != PaginaEnvio::Lista) MudaPagina(PaginaEnvio::Lista);
    if (!SelecionaPorCelula(sgEnvio_, modeloLista_, clProtocolo, FormataProtocolo(e.protocolo), false)) {
        MostraMensagem("AE0092", mtInformacao, kBotoesOK, mbOK);
        return;
    }
    // The page rules may refuse details; then the search stops with the protocol selected on the
    // list.
    if (!MudaPagina(PaginaEnvio::Detalhes)) return;
    const bool achou =
        SelecionaPorCelula(sgEmpresa_, modeloEmpresa_, ceInscricao, InscricaoGrade(e.tipoInscricao, e.inscricao), false);
    // A search by inscrição ends with the company selected; a search by PIS goes on to the worker.
    if (!porPis) return;
    if (!achou) {
        MostraMensagem("AE0092", mtInformacao, kBotoesOK, mbOK);
        return;
    }
    // Switching to the worker tab loads the selected company's workers, then the PIS is matched in
    // its padded FormataPIS form.
    if (MudaAba(AbaEnvio::Trabalhador))
        SelecionaPorCelula(sgTrabalhador_, modeloTrabalhador_, ctePis, FormataPIS(Zeros(std::stoll(valor), 11)), false);
}

void TfrmArquivosEnviadosKv::btnTransmitirClick() {
    // Acts only when a row is selected and its type is tpRescisao.
    if (LinhaSelecionada() < 0 || TipoSelecionado() != tpRescisao) return;
    if (!conectividade_) {
        // Without a given connection, one is created on first use and kept by the window for later
        // transmissions.
        conectividadePropria_ = TFabricaConectividade::Cria();
        conectividade_ = conectividadePropria_.get();
    }
    TRetransmissao t(db_, *conectividade_);
    TResultadoRetransmissao r;
    {
        // Each confirmation the transmission asks for shows its code with "AE" and counts only an
        // answer of Sim.
        auto confirma = [](const std::string& codigo) {
            return MostraMensagem("AE" + codigo, mtConfirmacao, kBotoesSimNao, mbNao) == mrSim;
        };
        r = t.Transmite(ProtocoloSelecionado(), EnvioSelecionado(), confirma);
    }
    using D = TResultadoRetransmissao::Desfecho;
    switch (r.desfecho) {
    case D::Concluido: MostraMensagem("AE" + r.Codigo, mtInformacao, kBotoesOK, mbOK); break;
    case D::NaoConfirmado: break;
    case D::SemLinhas: MostraMensagem("AE" + r.Codigo, mtInformacao, kBotoesOK, mbOK); break;
    // A refused certificate uses the "FE" prefix rather than "AE".
    case D::CertificadoRecusado: MostraMensagem("FE" + r.Codigo, mtErro, kBotoesOK, mbOK); break;
    default:
        // Other outcomes show their substitutions; an empty code falls back to 0250.
        MostraMensagemLista("AE" + (r.Codigo.empty() ? std::string("0250") : r.Codigo), mtErro, kBotoesOK,
                            r.Substituicoes, mbOK);
        break;
    }
    // The list is reloaded after every outcome, including a declined confirmation, which also
    // drops any loaded details.
    TCursorOcupado ocupado;
    CarregaLista();
}

}  // namespace quil::ui
