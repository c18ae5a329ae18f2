/*
 * Shows imported files in three linked tabs: the responsible parties' files, the employers of one
 * chosen file, and the workers of one chosen employer line. Each tab is a sortable
 * QStandardItemModel grid with a "select all" box. Carrega fills the first tab from the database.
 * Leaving a tab goes through AbaMudou, which checks the selection and loads the next tab only when
 * the chosen file or employer line differs from arquivo_ or linhaEmpresa_, so those two fields
 * track what the later tabs hold. Delete, search and print act on the selected rows through hidden
 * numbers stored under kNumero, and the report and search-key windows are reached through the
 * aoMostrarRelatorio and aoPedirChave members set in the constructor.
 */
#include "ui/TfrmConsultaOcorrenciaChaveIdentificacao.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

#include "core/CodigoPagina.h"
#include "core/Formatacao.h"
#include "core/TIbxUtils.h"
#include "core/TMensagens.h"
#include "core/TUtilitarios.h"
#include "core/Validacao.h"
#include "registry/TEmpregadoHmlgo.h"
#include "registry/TEmpresaHmlgo.h"
#include "registry/TResponsavelHmlgo.h"
#include "reports/TRelOcorrenciaChaveIdentificacao.h"
#include "ui/TCursorOcupado.h"
#include "ui/TQReportPreview.h"
#include "ui/TfrmLocalizaChave.h"

namespace quil::ui {

namespace {

// The models sort on this role (setSortRole), so a column can sort by a raw value while showing
// formatted text.
constexpr int kOrdem = Qt::UserRole + 1;   // what a column sorts by
// Valores, SaiDaEmpresa, Exclui and Localiza read this role back instead of parsing the shown
// text; in the state icon column it holds the state string.
constexpr int kNumero = Qt::UserRole + 2;  // a hidden number: file, line, registration, PIS

QString Q(const std::string& s) { return QString::fromStdString(s); }

std::string Aparado(const std::string& s) { return std::string(Apara(s)); }

// The sort key is passed apart from the text, so a category shown as "07" sorts by the int 7.
QStandardItem* Item(const std::string& texto, const QVariant& ordem, Qt::Alignment alinhamento = Qt::AlignLeft) {
    auto* item = new QStandardItem(Q(texto));
    item->setData(ordem, kOrdem);
    item->setTextAlignment(alinhamento | Qt::AlignVCenter);
    item->setEditable(false);
    return item;
}

// The number is the text, the sort key and the kNumero value, so numeric columns sort numerically:
// 9 comes before 10, where text order would put "10" first.
QStandardItem* Numero(int64_t n) {
    auto* item = Item(std::to_string(n), static_cast<qlonglong>(n));
    item->setData(static_cast<qlonglong>(n), kNumero);
    return item;
}

// Whole rows are selected, several at once with Ctrl or Shift, and nothing is editable; a header
// click sorts by the model's kOrdem role.
QTableView* NovaGrade(QWidget* pai, QStandardItemModel* modelo, const char* nome) {
    auto* g = new QTableView(pai);
    g->setObjectName(nome);
    g->setModel(modelo);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::ExtendedSelection);
    g->setSortingEnabled(true);
    g->verticalHeader()->hide();
    g->setAlternatingRowColors(true);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return g;
}

// An AbaChave value doubles as the tab index and as the index into modelos_, grades_ and todas_,
// so the enum order must match the order MontaJanela adds the tabs: Responsavel, Empresa,
// Trabalhador.
int Indice(AbaChave a) { return static_cast<int>(a); }

}  // namespace

// After the window is built, the default callbacks are set: reports go to MostraRelatorio, and the
// search key comes from a TfrmLocalizaChave of employer type on the Empresa tab and worker type
// otherwise. A cancelled window yields an empty key, which Localiza treats as nothing to do.
TfrmConsultaOcorrenciaChaveIdentificacao::TfrmConsultaOcorrenciaChaveIdentificacao(TIbxUtils& db, QWidget* pai)
    : QDialog(pai), db_(db) {
    setObjectName("frmConsultaOcorrenciaChaveIdentificacao");
    setWindowTitle(QStringLiteral("Consulta Ocorrência Chave Identificação"));
    resize(820, 520);
    MontaJanela();
    aoMostrarRelatorio = [this](const TResultadoRelatorio& r) { MostraRelatorio(this, r); };
    aoPedirChave = [this](AbaChave aba) {
        TfrmLocalizaChave janela(aba == AbaChave::Empresa ? TfrmLocalizaChave::Tipo::Empresa
                                                           : TfrmLocalizaChave::Tipo::Trabalhador,
                                 true, this);
        return janela.exec() == QDialog::Accepted ? janela.Chave() : std::string();
    };
}

TfrmConsultaOcorrenciaChaveIdentificacao::~TfrmConsultaOcorrenciaChaveIdentificacao() = default;

// The aba lambda builds one tab and stores its model, grid and box at the tab's index. The three
// calls below must stay in AbaChave order for that index to hold.
void TfrmConsultaOcorrenciaChaveIdentificacao::MontaJanela() {
    auto* raiz = new QVBoxLayout(this);
    pgc_ = new QTabWidget(this);
    pgc_->setObjectName("pgcOcorrencias");
    raiz->addWidget(pgc_);

    auto aba = [&](AbaChave a, const char* titulo, const char* nomeGrade, const QStringList& colunas,
                   const char* textoTodas, const char* tituloDados, QLineEdit** dados) {
        auto* w = new QWidget(pgc_);
        auto* l = new QVBoxLayout(w);
        // Only the Empresa and Trabalhador tabs get a read-only box showing the row chosen on the
        // previous tab. When tituloDados is null, dados is never dereferenced, so the first tab
        // passes nullptr.
        if (tituloDados) {
            auto* grupo = new QGroupBox(QString::fromUtf8(tituloDados), w);
            auto* lg = new QHBoxLayout(grupo);
            *dados = new QLineEdit(grupo);
            (*dados)->setReadOnly(true);
            lg->addWidget(*dados);
            l->addWidget(grupo);
        }
        auto* modelo = new QStandardItemModel(0, colunas.size(), this);
        modelo->setHorizontalHeaderLabels(colunas);
        modelo->setSortRole(kOrdem);
        auto* grade = NovaGrade(w, modelo, nomeGrade);
        l->addWidget(grade);
        auto* todas = new QCheckBox(QString::fromUtf8(textoTodas), w);
        l->addWidget(todas);
        pgc_->addTab(w, QString::fromUtf8(titulo));
        modelos_[Indice(a)] = modelo;
        grades_[Indice(a)] = grade;
        todas_[Indice(a)] = todas;
        // A click on the box selects every row, or goes back to only the first row (see
        // MarcaTodas).
        connect(todas, &QCheckBox::clicked, this, [this, a](bool marcada) { MarcaTodas(a, marcada); });
        // A click in the grid ticks the box exactly when every row is selected.
        connect(grade->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this, a] {
            const QSignalBlocker b(todas_[Indice(a)]);
            const int n = modelos_[Indice(a)]->rowCount();
            // The box is ticked only when there are rows and all are selected: 3 of 3 selected
            // ticks it, 2 of 3 unticks it, and an empty grid always leaves it unticked.
            todas_[Indice(a)]->setChecked(n > 0 && static_cast<int>(LinhasSelecionadas(a).size()) == n);
        });
        return grade;
    };

    // Column 0 shows the state icon under an empty header. The hidden identifier column keeps the
    // file number that SaiDoResponsavel, Exclui and Imprime read, so the crc* constants must
    // follow the order of these labels.
    auto* resp = aba(AbaChave::Responsavel, "Responsável", "dbgResponsavel",
                     {QString(), QStringLiteral("Inscrição"), QStringLiteral("Razão Social"),
                      QStringLiteral("Data Recebimento"), QStringLiteral("Identificador")},
                     "&Selecionar Todas", nullptr, nullptr);
    resp->setColumnHidden(crcIdentificador, true);
    resp->setColumnWidth(crcEstado, 28);
    resp->setColumnWidth(crcInscricao, 150);
    resp->setColumnWidth(crcData, 135);
    resp->horizontalHeader()->setSectionResizeMode(crcRazao, QHeaderView::Stretch);

    // The hidden Arquivo and Linha columns carry the file number and the employer's line in that
    // file; cecLinha is what worker loading, deletion, printing and the PIS search use.
    auto* emp = aba(AbaChave::Empresa, "Empresa", "dbgEmpresa",
                    {QStringLiteral("Inscrição"), QStringLiteral("Razão Social"), QStringLiteral("Identificador"),
                     QStringLiteral("Arquivo"), QStringLiteral("Linha")},
                    "&Selecionar Todas", " Dados do Responsável ", &edtResponsavel_);
    emp->setColumnHidden(cecArquivo, true);
    emp->setColumnHidden(cecLinha, true);
    emp->setColumnWidth(cecInscricao, 150);
    emp->setColumnWidth(cecIdentificador, 150);
    emp->horizontalHeader()->setSectionResizeMode(cecRazao, QHeaderView::Stretch);
    edtResponsavel_->setObjectName("edtResponsavel");

    // The hidden Linha column carries each worker's line in the file, which Imprime passes on.
    auto* trab = aba(AbaChave::Trabalhador, "Trabalhador", "dbgTrabalhador",
                     {QStringLiteral("PIS/PASEP"), QStringLiteral("Nome"), QStringLiteral("Admissão"),
                      QStringLiteral("Categoria"), QStringLiteral("Linha")},
                     "&Selecionar Todos", " Dados da Empresa ", &edtEmpresa_);
    trab->setColumnHidden(ctcLinha, true);
    trab->setColumnWidth(ctcPis, 120);
    trab->setColumnWidth(ctcAdmissao, 90);
    trab->setColumnWidth(ctcCategoria, 75);
    trab->horizontalHeader()->setSectionResizeMode(ctcNome, QHeaderView::Stretch);
    edtEmpresa_->setObjectName("edtEmpresa");

    auto* painel = new QHBoxLayout;
    painel->addStretch();
    // autoDefault is off, so a focused button does not become the dialog's default and fire on
    // Enter.
    auto botao = [&](const char* nome, const QString& texto) {
        auto* b = new QPushButton(texto, this);
        b->setObjectName(nome);
        b->setAutoDefault(false);
        painel->addWidget(b);
        return b;
    };
    btnLocalizar_ = botao("btnLocalizar", QStringLiteral("&Localizar"));
    btnExcluir_ = botao("btnExcluir", QStringLiteral("Excl&uir"));
    btnImprimir_ = botao("btnImprimir", QStringLiteral("&Imprimir"));
    btnFechar_ = botao("btnFechar", QStringLiteral("&Fechar"));
    raiz->addLayout(painel);

    // Files in the order they were loaded, employers by registration, workers by PIS.
    resp->sortByColumn(crcIdentificador, Qt::AscendingOrder);
    emp->sortByColumn(cecInscricao, Qt::AscendingOrder);
    trab->sortByColumn(ctcPis, Qt::AscendingOrder);

    connect(btnLocalizar_, &QPushButton::clicked, this, [this] { Localiza(); });
    connect(btnExcluir_, &QPushButton::clicked, this, [this] { Exclui(); });
    connect(btnImprimir_, &QPushButton::clicked, this, [this] { Imprime(); });
    // Fechar ends the dialog with reject; Exclui ends it with accept when the reload leaves no
    // file.
    connect(btnFechar_, &QPushButton::clicked, this, &QDialog::reject);
    // Qt has already switched the tab when AbaMudou runs, so AbaMudou may switch it back.
    connect(pgc_, &QTabWidget::currentChanged, this, &TfrmConsultaOcorrenciaChaveIdentificacao::AbaMudou);
}

QTableView* TfrmConsultaOcorrenciaChaveIdentificacao::Grade(AbaChave aba) const { return grades_[Indice(aba)]; }
QStandardItemModel* TfrmConsultaOcorrenciaChaveIdentificacao::Modelo(AbaChave aba) const {
    return modelos_[Indice(aba)];
}
QCheckBox* TfrmConsultaOcorrenciaChaveIdentificacao::SelecionarTodas(AbaChave aba) const {
    return todas_[Indice(aba)];
}

// The cast relies on the tab order matching AbaChave.
AbaChave TfrmConsultaOcorrenciaChaveIdentificacao::AbaAtual() const {
    return static_cast<AbaChave>(pgc_->currentIndex());
}

// Only the first tab is refilled. On a database failure it shows GR0144 and returns false, leaving
// that grid empty. Sorting is off while rows are appended and is switched back on afterwards,
// which re-sorts by the header's current indicator. It returns true only when at least one file is
// listed.
bool TfrmConsultaOcorrenciaChaveIdentificacao::Carrega() {
    QStandardItemModel* m = modelos_[Indice(AbaChave::Responsavel)];
    m->removeRows(0, m->rowCount());
    TResponsavelHmlgo arquivos(db_);
    if (!arquivos.CarregaTodos()) {
        MostraMensagem("GR0144", mtErro, kBotoesOK, mbOK);
        return false;
    }
    QTableView* g = grades_[Indice(AbaChave::Responsavel)];
    g->setSortingEnabled(false);
    const QIcon acatado = style()->standardIcon(QStyle::SP_DialogApplyButton);
    const QIcon rejeitado = style()->standardIcon(QStyle::SP_DialogCancelButton);
    TConjunto& c = arquivos.Conjunto();
    for (c.First(); !c.Eof(); c.Next()) {
        // A trimmed state of "1" gets the apply icon, "2" gets the cancel icon, and any other
        // value gets no icon; the tooltip text comes from DicaEstado.
        const std::string estado = Aparado(c.FieldByName("IC_ESTADO_HMLGO").AsString());
        auto* figura = Item("", Q(estado), Qt::AlignHCenter);
        if (estado == "1") figura->setIcon(acatado);
        if (estado == "2") figura->setIcon(rejeitado);
        figura->setToolTip(Q(DicaEstado(estado)));
        figura->setData(Q(estado), kNumero);
        const int tipo = c.FieldByName("NU_TIPO_INSCRICAO_RESPONSA").AsInteger();
        const int64_t numero = c.FieldByName("NU_INSCRICAO_RESPONSAVEL").AsInt64();
        // The registration text built by InscricaoChave is also its sort key, so this column sorts
        // as text.
        const std::string inscricao = InscricaoChave(tipo, numero);
        const std::string razao = Aparado(c.FieldByName("NO_RAZAO_SOCIAL").AsString());
        const TDateTime data = c.FieldByName("TS_RETORNO_ARQUIVO").AsDateTime();
        // A null date shows as blank, but the cell still carries the date value as its sort key.
        const std::string textoData = EhNullDate(data) ? std::string() : FormataDataHora("dd/mm/yyyy", data);
        m->appendRow({figura, Item(inscricao, Q(inscricao)), Item(razao, Q(razao)), Item(textoData, data),
                      Numero(c.FieldByName("NU_IDENTIFICADOR_ARQUIVO").AsInt64())});
    }
    g->setSortingEnabled(true);
    if (m->rowCount() > 0) g->selectRow(0);
    {
        // The signals are blocked so that AbaMudou does not run SaiDoResponsavel on this
        // programmatic return to the first tab.
        const QSignalBlocker b(pgc_);
        pgc_->setCurrentIndex(Indice(AbaChave::Responsavel));
        abaAnterior_ = Indice(AbaChave::Responsavel);
    }
    // Setting both fields to 0 means the next exit from the first tab reloads the employers, and
    // the next exit from Empresa reloads the workers.
    arquivo_ = linhaEmpresa_ = 0;
    AtualizaBotoes();
    return m->rowCount() > 0;
}

// arquivo_ is recorded before the query, and linhaEmpresa_ is cleared so the workers reload on the
// next entry to their tab.
void TfrmConsultaOcorrenciaChaveIdentificacao::CarregaEmpresas(int64_t arquivo) {
    QStandardItemModel* m = modelos_[Indice(AbaChave::Empresa)];
    m->removeRows(0, m->rowCount());
    arquivo_ = arquivo;
    linhaEmpresa_ = 0;
    TEmpresaHmlgo empresas(db_);
    if (!empresas.CarregaPorArquivo(arquivo)) {
        MostraMensagem("GR0144", mtErro, kBotoesOK, mbOK);
        return;
    }
    QTableView* g = grades_[Indice(AbaChave::Empresa)];
    g->setSortingEnabled(false);
    TConjunto& c = empresas.Conjunto();
    for (c.First(); !c.Eof(); c.Next()) {
        const std::string inscricao = InscricaoChave(c.FieldByName("NU_TIPO_INSCRICAO_EMPRESA").AsInteger(),
                                                     c.FieldByName("NU_INSCRICAO_EMPRESA").AsInt64());
        const std::string razao = Aparado(c.FieldByName("NO_RAZAO_SOCIAL").AsString());
        const std::string guia = Aparado(c.FieldByName("NU_IDENTIFICADOR_GUIA").AsString());
        m->appendRow({Item(inscricao, Q(inscricao)), Item(razao, Q(razao)), Item(guia, Q(guia)), Numero(arquivo),
                      Numero(c.FieldByName("NU_LINHA_ARQUIVO_EMPRESA").AsInt64())});
    }
    g->setSortingEnabled(true);
    if (m->rowCount() > 0) g->selectRow(0);
}

// The PIS cell shows FormataPIS text but sorts by, and is searched by, the plain number. A
// category of 7 is shown as "07" and sorts by 7.
void TfrmConsultaOcorrenciaChaveIdentificacao::CarregaTrabalhadores(int64_t arquivo, int64_t linhaEmpresa) {
    QStandardItemModel* m = modelos_[Indice(AbaChave::Trabalhador)];
    m->removeRows(0, m->rowCount());
    linhaEmpresa_ = linhaEmpresa;
    TEmpregadoHmlgo trabalhadores(db_);
    if (!trabalhadores.CarregaPorLinhaEmpresa(arquivo, linhaEmpresa)) {
        MostraMensagem("GR0144", mtErro, kBotoesOK, mbOK);
        return;
    }
    QTableView* g = grades_[Indice(AbaChave::Trabalhador)];
    g->setSortingEnabled(false);
    TConjunto& c = trabalhadores.Conjunto();
    for (c.First(); !c.Eof(); c.Next()) {
        const int64_t pis = c.FieldByName("NU_PIS").AsInt64();
        auto* itemPis = Item(FormataPIS(std::to_string(pis)), static_cast<qlonglong>(pis));
        itemPis->setData(static_cast<qlonglong>(pis), kNumero);
        const std::string nome = Aparado(c.FieldByName("NO_EMPREGADO").AsString());
        const TDateTime admissao = c.FieldByName("DT_ADMISSAO").AsDateTime();
        const int categoria = c.FieldByName("NU_CATEGORIA").AsInteger();
        m->appendRow({itemPis, Item(nome, Q(nome)),
                      Item(EhNullDate(admissao) ? std::string() : FormataDataHora("dd/mm/yyyy", admissao), admissao),
                      Item(QString::number(categoria).rightJustified(2, u'0').toStdString(), categoria,
                           Qt::AlignHCenter),
                      Numero(c.FieldByName("NU_LINHA_ARQUIVO_EMPREGADO").AsInt64())});
    }
    g->setSortingEnabled(true);
    if (m->rowCount() > 0) g->selectRow(0);
}

// Qt returns selected rows in selection order; sorting them makes front() the topmost row. These
// are model rows, because grid sorting reorders the QStandardItemModel itself.
std::vector<int> TfrmConsultaOcorrenciaChaveIdentificacao::LinhasSelecionadas(AbaChave aba) const {
    std::vector<int> r;
    for (const QModelIndex& i : grades_[Indice(aba)]->selectionModel()->selectedRows()) r.push_back(i.row());
    std::sort(r.begin(), r.end());
    return r;
}

// This returns the kNumero value of the column for each selected row, from top to bottom. For
// example, with rows 4 and 1 selected on the Empresa tab and cecLinha, it returns row 1's line and
// then row 4's. An empty selection gives an empty vector.
std::vector<int64_t> TfrmConsultaOcorrenciaChaveIdentificacao::Valores(AbaChave aba, int coluna) const {
    std::vector<int64_t> r;
    for (int linha : LinhasSelecionadas(aba))
        r.push_back(modelos_[Indice(aba)]->item(linha, coluna)->data(kNumero).toLongLong());
    return r;
}

// Unticking keeps the first row selected rather than none. The box is set explicitly at the end:
// with a single row, reselecting row 0 makes the selection handler tick it (1 of 1 selected), and
// this line unticks it again.
void TfrmConsultaOcorrenciaChaveIdentificacao::MarcaTodas(AbaChave aba, bool marcada) {
    QTableView* g = grades_[Indice(aba)];
    if (marcada) {
        g->selectAll();
    } else {
        g->clearSelection();
        if (modelos_[Indice(aba)]->rowCount() > 0) g->selectRow(0);
    }
    const QSignalBlocker b(todas_[Indice(aba)]);
    todas_[Indice(aba)]->setChecked(marcada);
}

// setCurrentIndex triggers AbaMudou, which may move back to the previous tab, so this returns true
// only if the tab stayed; asking for the current tab emits nothing and returns true.
bool TfrmConsultaOcorrenciaChaveIdentificacao::MudaAba(AbaChave aba) {
    pgc_->setCurrentIndex(Indice(aba));
    return AbaAtual() == aba;
}

// PodeSairDoResponsavel judges the number of selected files; when it refuses, GR0229 is shown and
// the tab change is undone.
bool TfrmConsultaOcorrenciaChaveIdentificacao::SaiDoResponsavel() {
    const std::vector<int64_t> arquivos = Valores(AbaChave::Responsavel, crcIdentificador);
    if (!PodeSairDoResponsavel(static_cast<int>(arquivos.size()))) {
        MostraMensagem("GR0229", mtInformacao, kBotoesOK, mbOK);
        return false;
    }
    // This is the topmost selected row, the same row arquivos.front() came from, since both follow
    // the order of LinhasSelecionadas.
    const int linha = LinhasSelecionadas(AbaChave::Responsavel).front();
    QStandardItemModel* m = modelos_[Indice(AbaChave::Responsavel)];
    edtResponsavel_->setText(m->item(linha, crcInscricao)->text() + QStringLiteral(" - ") +
                             m->item(linha, crcRazao)->text());
    // The employers are queried only when the chosen file differs from the one loaded.
    if (arquivos.front() != arquivo_) CarregaEmpresas(arquivos.front());
    return true;
}

// At least one employer must be selected, and the topmost one is used. Because an empty worker
// grid also forces a reload, an employer with no workers is queried again on every entry.
bool TfrmConsultaOcorrenciaChaveIdentificacao::SaiDaEmpresa() {
    const std::vector<int> linhas = LinhasSelecionadas(AbaChave::Empresa);
    if (linhas.empty()) {
        MostraMensagem("GR0229", mtInformacao, kBotoesOK, mbOK);
        return false;
    }
    QStandardItemModel* m = modelos_[Indice(AbaChave::Empresa)];
    const int linha = linhas.front();
    edtEmpresa_->setText(m->item(linha, cecInscricao)->text() + QStringLiteral(" - ") +
                         m->item(linha, cecRazao)->text());
    const int64_t linhaEmpresa = m->item(linha, cecLinha)->data(kNumero).toLongLong();
    if (linhaEmpresa != linhaEmpresa_ || modelos_[Indice(AbaChave::Trabalhador)]->rowCount() == 0)
        CarregaTrabalhadores(arquivo_, linhaEmpresa);
    return true;
}

// Leaving the first tab always checks the file selection, even when jumping straight to
// Trabalhador, in which case SaiDaEmpresa then runs on the employers just loaded (row 0 selected).
// Moving back toward the first tab checks nothing. A refusal restores abaAnterior_ with signals
// blocked, so AbaMudou is not re-entered.
void TfrmConsultaOcorrenciaChaveIdentificacao::AbaMudou(int nova) {
    if (nova == abaAnterior_) return;
    bool permitida = true;
    {
        TCursorOcupado ocupado;
        if (abaAnterior_ == Indice(AbaChave::Responsavel)) permitida = SaiDoResponsavel();
        if (permitida && nova == Indice(AbaChave::Trabalhador) && abaAnterior_ != Indice(AbaChave::Trabalhador))
            permitida = SaiDaEmpresa();
    }
    if (!permitida) {
        const QSignalBlocker b(pgc_);
        pgc_->setCurrentIndex(abaAnterior_);
        return;
    }
    abaAnterior_ = nova;
    AtualizaBotoes();
}

void TfrmConsultaOcorrenciaChaveIdentificacao::AtualizaBotoes() {
    // modelos_ is indexed by the tab index, again relying on the tab order. The enable rules
    // themselves come from CalculaBotoesChave, given the tab and its row count.
    const EstadoBotoesChave e = CalculaBotoesChave(AbaAtual(), modelos_[pgc_->currentIndex()]->rowCount());
    btnLocalizar_->setEnabled(e.localizar);
    btnExcluir_->setEnabled(e.excluir);
    btnImprimir_->setEnabled(e.imprimir);
}

// AlvoDaExclusao turns the tab, the box state and the selected count into a target; with Nada,
// nothing is asked. The GR0485 confirmation defaults to No. All deletions share one transaction
// that commits only after the whole switch has run.
void TfrmConsultaOcorrenciaChaveIdentificacao::Exclui() {
    const AbaChave aba = AbaAtual();
    const bool todas = todas_[Indice(aba)]->isChecked();
    const AlvoExclusao alvo = AlvoDaExclusao(aba, todas, static_cast<int>(LinhasSelecionadas(aba).size()));
    if (alvo == AlvoExclusao::Nada) return;
    if (MostraMensagem("GR0485", mtConfirmacao, kBotoesSimNao, mbNao) != mrSim) return;
    {
        TCursorOcupado ocupado;
        try {
            TTransacao transacao(db_);
            TResponsavelHmlgo arquivo(db_);
            TEmpresaHmlgo empresa(db_);
            // The employer object is keyed to the file shown on the Empresa tab before any of its
            // lines are deleted.
            empresa.Identificador = arquivo_;
            switch (alvo) {
            case AlvoExclusao::Arquivos:
                // Arquivos removes each file selected on the first tab, ArquivoInteiro removes the
                // file whose employers are shown, and Empresas removes the selected employer
                // lines.
                for (int64_t id : Valores(AbaChave::Responsavel, crcIdentificador)) arquivo.ExcluiArquivo(id);
                break;
            case AlvoExclusao::ArquivoInteiro: arquivo.ExcluiArquivo(arquivo_); break;
            case AlvoExclusao::Empresas:
                for (int64_t linha : Valores(AbaChave::Empresa, cecLinha)) empresa.ExcluiLinha(linha);
                break;
            case AlvoExclusao::Nada: break;
            }
            transacao.Commit();
        } catch (const EBancoDados&) {
            // Rolled back by the guard; the objects logged the failure for the message.
            MostraMensagem("GR0144", mtErro, kBotoesOK, mbOK);
        }
    }
    // The file is saved here because Carrega resets arquivo_ to 0. The reload happens whether or
    // not the deletion succeeded.
    const int64_t arquivo = arquivo_;
    if (!Carrega()) {
        accept();
        return;
    }
    // Selecting the same file and then switching to Empresa runs SaiDoResponsavel, which reloads
    // the employers because arquivo_ is 0. If the file is gone, row 0 stays selected and its
    // employers are shown instead.
    if (alvo == AlvoExclusao::Empresas) {
        // Back on the same file's employers, without the deleted ones.
        Seleciona(AbaChave::Responsavel, [&](int linha) {
            return modelos_[Indice(AbaChave::Responsavel)]->item(linha, crcIdentificador)->data(kNumero).toLongLong() ==
                   arquivo;
        });
        MudaAba(AbaChave::Empresa);
    }
}

// Rows are scanned in the grid's current sort order; only the first match is selected and scrolled
// to. If none match, it returns false and the selection is unchanged.
bool TfrmConsultaOcorrenciaChaveIdentificacao::Seleciona(AbaChave aba, const std::function<bool(int)>& aceita) {
    QStandardItemModel* m = modelos_[Indice(aba)];
    for (int linha = 0; linha < m->rowCount(); ++linha)
        if (aceita(linha)) {
            QTableView* g = grades_[Indice(aba)];
            g->clearSelection();
            g->selectRow(linha);
            g->scrollTo(m->index(linha, 0));
            return true;
        }
    return false;
}

// Nothing happens on the first tab or with an empty key. The type is the text before the first
// '-', so "NOME-X" gives "NOME", and a key with no '-' is taken whole. The value is trimmed and
// uppercased.
void TfrmConsultaOcorrenciaChaveIdentificacao::Localiza() {
    const AbaChave aba = AbaAtual();
    if (aba == AbaChave::Responsavel) return;
    const std::string chave = aoPedirChave ? aoPedirChave(aba) : std::string();
    if (chave.empty()) return;
    const TRegLocalizar r = ChaveParaLocalizar(chave);
    const std::string tipo = chave.substr(0, chave.find('-'));
    const std::string valor = Maiusculas(Aparado(r.valor));
    bool achou = false;
    TCursorOcupado ocupado;
    // This builds a row test for a substring match on one column's uppercased text.
    auto contem = [&](AbaChave a, int coluna) {
        return [this, a, coluna, &valor](int linha) {
            return Maiusculas(modelos_[Indice(a)]->item(linha, coluna)->text().toStdString()).find(valor) !=
                   std::string::npos;
        };
    };
    // The registration is first compared exactly with the value masked by FormataCNPJ, then with
    // the raw value, the second test running only when the first finds nothing. Both search the
    // Empresa grid without switching tab.
    if (tipo == "INSCRICAO") {
        const std::string mascara = FormataCNPJ(valor);
        achou = Seleciona(AbaChave::Empresa, [&](int linha) {
            return modelos_[Indice(AbaChave::Empresa)]->item(linha, cecInscricao)->text().toStdString() == mascara;
        }) || Seleciona(AbaChave::Empresa, [&](int linha) {
            return modelos_[Indice(AbaChave::Empresa)]->item(linha, cecInscricao)->text().toStdString() == valor;
        });
    } else if (tipo == "RAZAO") {
        achou = Seleciona(AbaChave::Empresa, contem(AbaChave::Empresa, cecRazao));
    } else if (tipo == "NOME") {
        // Only the workers of the employer currently loaded are searched, and the tab switches to
        // Trabalhador only on a hit.
        achou = Seleciona(AbaChave::Trabalhador, contem(AbaChave::Trabalhador, ctcNome));
        if (achou && aba != AbaChave::Trabalhador) MudaAba(AbaChave::Trabalhador);
    } else if (tipo == "PIS/PASEP") {
        // Only digits are kept, so "123.45678.90-1" becomes "12345678901". Capping the length at
        // 11 digits keeps std::stoll in range, and an empty result skips the lookup.
        std::string digitos;
        for (char ch : valor)
            if (ch >= '0' && ch <= '9') digitos += ch;
        TEmpregadoHmlgo trabalhador(db_);
        // LocalizaPis looks within the loaded file; on a hit, its Pis and LinhaEmpresa fields name
        // the worker and the employer line.
        if (!digitos.empty() && digitos.size() <= 11 && trabalhador.LocalizaPis(arquivo_, std::stoll(digitos))) {
            const int64_t pis = trabalhador.Pis;
            const int64_t linhaEmpresa = trabalhador.LinhaEmpresa;
            Seleciona(AbaChave::Empresa, [&](int linha) {
                return modelos_[Indice(AbaChave::Empresa)]->item(linha, cecLinha)->data(kNumero).toLongLong() ==
                       linhaEmpresa;
            });
            // Stepping back to Empresa silently makes the next MudaAba a real change, so
            // SaiDaEmpresa runs on the employer just selected and loads its workers.
            if (AbaAtual() == AbaChave::Trabalhador) {
                const QSignalBlocker b(pgc_);
                pgc_->setCurrentIndex(Indice(AbaChave::Empresa));
                abaAnterior_ = Indice(AbaChave::Empresa);
            }
            // achou stays false if the change is refused or if the PIS is not in the reloaded
            // grid.
            if (MudaAba(AbaChave::Trabalhador))
                achou = Seleciona(AbaChave::Trabalhador, [&](int linha) {
                    return modelos_[Indice(AbaChave::Trabalhador)]->item(linha, ctcPis)->data(kNumero).toLongLong() ==
                           pis;
                });
        }
    }
    // GR0092 also covers a key type matching none of the four above.
    if (!achou) MostraMensagem("GR0092", mtInformacao, kBotoesOK, mbOK);
}

// On the first tab, exactly one file must be selected, otherwise GR0229 is shown; on the other
// tabs the loaded file is used. The selected employer and worker lines are passed whatever the
// tab, and SelecaoImpressao combines them with the tab and box state.
void TfrmConsultaOcorrenciaChaveIdentificacao::Imprime() {
    const AbaChave aba = AbaAtual();
    int64_t arquivo = arquivo_;
    if (aba == AbaChave::Responsavel) {
        const std::vector<int64_t> arquivos = Valores(AbaChave::Responsavel, crcIdentificador);
        if (arquivos.size() != 1) {
            MostraMensagem("GR0229", mtInformacao, kBotoesOK, mbOK);
            return;
        }
        arquivo = arquivos.front();
    }
    // Each grid's header sort column and direction go to OrdemDasGrades, so the report follows the
    // order shown on screen.
    const auto ordenacao = [this](AbaChave a) {
        const QHeaderView* h = grades_[Indice(a)]->horizontalHeader();
        return std::pair<int, bool>(h->sortIndicatorSection(), h->sortIndicatorOrder() == Qt::DescendingOrder);
    };
    const auto [colunaEmpresa, empresaDesc] = ordenacao(AbaChave::Empresa);
    const auto [colunaTrabalhador, trabalhadorDesc] = ordenacao(AbaChave::Trabalhador);
    const TSelecaoChave selecao = SelecaoImpressao(aba, todas_[Indice(aba)]->isChecked(), arquivo,
                                                   Valores(AbaChave::Empresa, cecLinha), linhaEmpresa_,
                                                   Valores(AbaChave::Trabalhador, ctcLinha));
    TResultadoRelatorio r;
    try {
        TCursorOcupado ocupado;
        r = TRelOcorrenciaChaveIdentificacao::Imprime(
            db_, selecao, OrdemDasGrades(colunaEmpresa, empresaDesc, colunaTrabalhador, trabalhadorDesc));
    } catch (const EBancoDados& e) {
        RegistraFalhaBanco(e);
        MostraMensagem("GR0144", mtErro, kBotoesOK, mbOK);
        return;
    }
    // The report is shown only when a viewer callback is set.
    if (aoMostrarRelatorio) aoMostrarRelatorio(r);
}

}  // namespace quil::ui
