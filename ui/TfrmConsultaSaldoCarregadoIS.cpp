/*
 * Shows the employers that have a loaded rescission balance on one tab and, on the other, the
 * workers of the employer selected there, and lets the user search, delete and print from either
 * tab. CarregaEmpresas fills the employer grid. Leaving that tab goes through AbaMudou, which
 * copies the selected row into the header fields and calls CarregaTrabalhadores only when that
 * employer differs from the one recorded in tipoCarregado_ and numeroCarregado_. Deletions run
 * through TExclusaoSaldoCarregado and then patch the grids and the employer's total in place.
 * TfrmSelecaoConsultaSaldo reuses the window in selection mode, where the worker tab is hidden and
 * a double click or the renamed print button accepts the chosen employer.
 */
#include "ui/TfrmConsultaSaldoCarregadoIS.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>
#include <set>

#include "core/CodigoPagina.h"
#include "core/Formatacao.h"
#include "core/TMensagens.h"
#include "core/TUtilitarios.h"
#include "registry/TArvore.h"
#include "registry/TExclusaoSaldoCarregado.h"
#include "reports/TRelSaldoTrabalhador.h"
#include "ui/TCursorOcupado.h"
#include "ui/TQReportPreview.h"
#include "ui/TfrmLocalizaChave.h"

namespace quil::ui {

namespace {

// Set as the models' sort role, so formatted dates, amounts and padded numbers sort by their real
// value rather than their text; it also carries the type, category and admission values that are
// read back to build keys.
constexpr int kOrdem = Qt::UserRole + 1;  // what a column sorts by
// Keeps the raw 64-bit number beside the formatted text, so EmpresaDaLinha, LinhaDoPis and the
// printing and deletion keys never have to parse a displayed string.
constexpr int kNumero = Qt::UserRole + 2;  // a registration number or account, exact

// Column indices of modeloEmpresa_; cesTipo is hidden but still holds the registration type that,
// together with the number, identifies an employer.
enum ColunaEmpresaSaldo : int { cesInscricao = 0, cesRazao, cesSaldo, cesTipo };

QString Q(const std::string& s) { return QString::fromStdString(s); }

// Type 1 is shown through FormataCNPJ, and any other type is padded by Zeros12. Both the grid and
// the header field use this, so they show the same text.
std::string InscricaoGrade(int tipo, int64_t numero) {
    return tipo == 1 ? FormataCNPJ(std::to_string(numero)) : Zeros12(numero);
}

// Builds a read-only cell whose sort value goes in kOrdem; vertical centring is always added to
// the given horizontal alignment.
QStandardItem* Item(const std::string& texto, const QVariant& ordem, Qt::Alignment alinhamento = Qt::AlignLeft) {
    auto* item = new QStandardItem(Q(texto));
    item->setData(ordem, kOrdem);
    item->setTextAlignment(alinhamento | Qt::AlignVCenter);
    item->setEditable(false);
    return item;
}

// Single row selection, so the selected-row helpers, which read only the first selected row, see
// the row the user picked.
QTableView* Grade(QWidget* pai, QStandardItemModel* modelo, const char* nome) {
    auto* g = new QTableView(pai);
    g->setObjectName(nome);
    g->setModel(modelo);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setSortingEnabled(true);
    g->verticalHeader()->hide();
    g->horizontalHeader()->setStretchLastSection(false);
    g->setAlternatingRowColors(true);
    return g;
}

}  // namespace

// empresas_ and contas_ keep their last result sets alive after loading, because the search reuses
// them through LocalizaNoConjunto.
TfrmConsultaSaldoCarregadoIS::TfrmConsultaSaldoCarregadoIS(TIbxUtils& db, TArvore& arvore, QWidget* pai)
    : QDialog(pai),
      db_(db),
      arvore_(arvore),
      empresas_(std::make_unique<TEmpresa>(db)),
      contas_(std::make_unique<TContaSaldoTrabalhador>(db)) {
    setObjectName("frmConsultaSaldoCarregadoIS");
    setWindowTitle(QStringLiteral("Consulta Saldo Rescisório"));
    resize(820, 520);
    MontaJanela();
    // The hooks default to the real dialogs. The employer chooser loads a selection window limited
    // to the employers of the given PIS. It returns false, leaving tipo and numero untouched, when
    // that load fails or the user cancels; otherwise it writes the chosen pair.
    aoMostrarRelatorio = [this](const TResultadoRelatorio& r) { MostraRelatorioPadrao(r); };
    aoEscolherEmpresa = [this](int64_t pis, int& tipo, int64_t& numero) {
        TfrmSelecaoConsultaSaldo selecao(db_, arvore_, this);
        if (!selecao.CarregaDoPis(pis) || selecao.exec() != QDialog::Accepted) return false;
        tipo = selecao.TipoEscolhido();
        numero = selecao.NumeroEscolhido();
        return true;
    };
}

TfrmConsultaSaldoCarregadoIS::~TfrmConsultaSaldoCarregadoIS() = default;

// The tab index is cast straight to AbaSaldo by AbaAtual and MudaAba, so the employer tab must be
// added first and the worker tab second.
void TfrmConsultaSaldoCarregadoIS::MontaJanela() {
    auto* raiz = new QVBoxLayout(this);
    pgc_ = new QTabWidget(this);
    pgc_->setObjectName("PageControlEmpTrab");
    raiz->addWidget(pgc_);

    auto* abaEmpresa = new QWidget(pgc_);
    auto* le = new QVBoxLayout(abaEmpresa);
    modeloEmpresa_ = new QStandardItemModel(0, 4, this);
    modeloEmpresa_->setHorizontalHeaderLabels(
        {QStringLiteral("Inscrição"), QStringLiteral("Razão Social"), QStringLiteral("Saldo Empresa"), QStringLiteral("Tipo")});
    modeloEmpresa_->setSortRole(kOrdem);
    dbgEmpresa_ = Grade(abaEmpresa, modeloEmpresa_, "dbgEmpresa");
    // Hidden from view but still read by EmpresaDaLinha.
    dbgEmpresa_->setColumnHidden(cesTipo, true);
    dbgEmpresa_->setColumnWidth(cesInscricao, 150);
    dbgEmpresa_->setColumnWidth(cesSaldo, 150);
    dbgEmpresa_->horizontalHeader()->setSectionResizeMode(cesRazao, QHeaderView::Stretch);
    le->addWidget(dbgEmpresa_);
    pgc_->addTab(abaEmpresa, QStringLiteral("Empresa"));

    auto* abaTrabalhador = new QWidget(pgc_);
    auto* lt = new QVBoxLayout(abaTrabalhador);
    auto* dados = new QGroupBox(QStringLiteral(" Dados da Empresa "), abaTrabalhador);
    auto* ld = new QHBoxLayout(dados);
    edtInscricao_ = new QLineEdit(dados);
    edtInscricao_->setObjectName("edtInscricao");
    edtInscricao_->setReadOnly(true);
    edtRazao_ = new QLineEdit(dados);
    edtRazao_->setObjectName("edtRazaoSocial");
    edtRazao_->setReadOnly(true);
    ld->addWidget(new QLabel(QStringLiteral("Inscrição"), dados));
    ld->addWidget(edtInscricao_, 1);
    ld->addWidget(new QLabel(QStringLiteral("Razão Social"), dados));
    ld->addWidget(edtRazao_, 3);
    lt->addWidget(dados);
    // Nine columns; the last three are hidden and hold the type, registration and account that
    // printing and deletion need for their keys.
    modeloTrabalhador_ = new QStandardItemModel(0, 9, this);
    modeloTrabalhador_->setHorizontalHeaderLabels(
        {QStringLiteral("PIS/PASEP"), QStringLiteral("Nome"), QStringLiteral("Admissão"), QStringLiteral("Categoria"),
         QStringLiteral("Dt. Créd. Juros"), QStringLiteral("Saldo Rescisório"), QStringLiteral("Tipo"),
         QStringLiteral("Inscrição"), QStringLiteral("Conta")});
    modeloTrabalhador_->setSortRole(kOrdem);
    dbgTrabalhador_ = Grade(abaTrabalhador, modeloTrabalhador_, "dbgTrabalhador");
    // Hidden key columns stay in the model, so sorting and row removal keep them aligned with the
    // visible cells.
    for (int c : {ctsTipo, ctsInscricao, ctsConta}) dbgTrabalhador_->setColumnHidden(c, true);
    for (auto [coluna, largura] : {std::pair{ctsPis, 110}, std::pair{ctsAdmissao, 85}, std::pair{ctsCategoria, 75},
                                   std::pair{ctsCreditoJuros, 105}, std::pair{ctsSaldo, 125}})
        dbgTrabalhador_->setColumnWidth(coluna, largura);
    dbgTrabalhador_->horizontalHeader()->setSectionResizeMode(ctsNome, QHeaderView::Stretch);
    lt->addWidget(dbgTrabalhador_);
    pgc_->addTab(abaTrabalhador, QStringLiteral("Trabalhador"));

    // Kept as a member so Imprime can cover the buttons with its busy cursor.
    painelBotoes_ = new QWidget(this);
    auto* lb = new QHBoxLayout(painelBotoes_);
    lb->setContentsMargins(0, 0, 0, 0);
    lb->addStretch();
    auto botao = [&](const char* nome, const QString& texto) {
        auto* b = new QPushButton(texto, painelBotoes_);
        b->setObjectName(nome);
        // Keeps a focused button from becoming the dialog's default button.
        b->setAutoDefault(false);
        lb->addWidget(b);
        return b;
    };
    btnLocalizar_ = botao("btnLocalizar", QStringLiteral("&Localizar"));
    btnExcluir_ = botao("btnExcluir", QStringLiteral("Excl&uir"));
    btnImprimir_ = botao("btnImprimir", QStringLiteral("&Imprimir"));
    btnFechar_ = botao("btnFechar", QStringLiteral("&Fechar"));
    raiz->addWidget(painelBotoes_);

    connect(btnLocalizar_, &QPushButton::clicked, this, [this] { Localiza(); });
    connect(btnExcluir_, &QPushButton::clicked, this, [this] { Exclui(); });
    connect(btnImprimir_, &QPushButton::clicked, this, [this] { Imprime(); });
    connect(btnFechar_, &QPushButton::clicked, this, &QDialog::reject);
    // Every tab change, by click or by MudaAba, passes through AbaMudou, which may put the
    // previous tab back.
    connect(pgc_, &QTabWidget::currentChanged, this, &TfrmConsultaSaldoCarregadoIS::AbaMudou);
    // In selection mode the double-clicked employer is accepted through the subclass's Seleciona;
    // otherwise the user is taken to the worker tab, subject to AbaMudou's checks.
    connect(dbgEmpresa_, &QTableView::doubleClicked, this, [this](const QModelIndex& i) {
        if (!i.isValid()) return;
        if (selecao_) static_cast<TfrmSelecaoConsultaSaldo*>(this)->Seleciona();
        else MudaAba(AbaSaldo::Trabalhador);
    });
}

// Hides the worker tab and the search and delete buttons, leaving print, renamed Selecionar, and
// close; Imprime and the double click check selecao_ and select instead.
void TfrmConsultaSaldoCarregadoIS::ModoSelecao() {
    selecao_ = true;
    pgc_->setTabVisible(static_cast<int>(AbaSaldo::Trabalhador), false);
    btnExcluir_->hide();
    btnLocalizar_->hide();
    btnImprimir_->setText(QStringLiteral("&Selecionar"));
}

// Each time the dialog is shown it returns to the employer tab with signals blocked, so AbaMudou
// does not run, and abaAnterior_ is reset to match. The worker sort set here is also the default
// order for the employer report.
void TfrmConsultaSaldoCarregadoIS::showEvent(QShowEvent* evento) {
    QDialog::showEvent(evento);
    {
        const QSignalBlocker b(pgc_);
        pgc_->setCurrentIndex(static_cast<int>(AbaSaldo::Empresa));
        abaAnterior_ = 0;
    }
    dbgEmpresa_->setFocus();
    dbgTrabalhador_->sortByColumn(ctsPis, Qt::AscendingOrder);
}

// With a list, it fills the grid from that list; with null, it reloads empresas_. A failed reload
// shows the message and returns false with the grid untouched. It returns true only when at least
// one row was loaded, and it selects the first row.
bool TfrmConsultaSaldoCarregadoIS::CarregaEmpresas(TEmpresa* lista) {
    TEmpresa* origem = lista;
    if (!origem) {
        if (!empresas_->ListaComSaldo(0, true, TOrdemEmpresas::Nenhuma, 0, 0)) {
            MostraMensagem("SR0144", mtErro, kBotoesOK, mbOK);
            return false;
        }
        origem = empresas_.get();
    }
    modeloEmpresa_->removeRows(0, modeloEmpresa_->rowCount());
    TConjunto& c = origem->Conjunto();
    for (c.First(); !c.Eof(); c.Next()) {
        const int tipo = c.FieldByName("NU_TIPO_INSO_EMPRA").AsInteger();
        const int64_t numero = c.FieldByName("NU_INSCRICAO").AsInt64();
        // SALDO_EMPRESA may be absent from the result set; the balance then shows as zero.
        const double saldo = c.TemCampo("SALDO_EMPRESA") ? c.FieldByName("SALDO_EMPRESA").AsFloat() : 0;
        // The registration sorts by its formatted text, and the raw number is stored separately in
        // kNumero.
        auto* inscricao = Item(InscricaoGrade(tipo, numero), Q(InscricaoGrade(tipo, numero)));
        inscricao->setData(static_cast<qlonglong>(numero), kNumero);
        const std::string razao = Maiusculas(c.FieldByName("NO_RAZAO_SOCIAL").AsString());
        modeloEmpresa_->appendRow({inscricao, Item(razao, Q(razao)),
                                   Item(FormataValor(saldo), saldo, Qt::AlignRight), Item(std::to_string(tipo), tipo)});
    }
    if (modeloEmpresa_->rowCount() > 0) SelecionaEmpresa(0);
    AtualizaBotoes();
    return modeloEmpresa_->rowCount() > 0;
}

// Clears the grid and records which employer it holds, so SaiDaEmpresa can skip reloading the same
// employer.
void TfrmConsultaSaldoCarregadoIS::CarregaTrabalhadores(int tipo, int64_t numero) {
    modeloTrabalhador_->removeRows(0, modeloTrabalhador_->rowCount());
    contas_->TipoInscricao = tipo;
    contas_->Inscricao = numero;
    tipoCarregado_ = tipo;
    numeroCarregado_ = numero;
    if (!contas_->CarregaPorEmpresa()) {
        MostraMensagem("SR0144", mtErro, kBotoesOK, mbOK);
        return;
    }
    // Sorting is switched off while rows are appended and restored afterwards, so the grid sorts
    // once by its current indicator instead of on every insertion.
    const bool ordenada = dbgTrabalhador_->isSortingEnabled();
    dbgTrabalhador_->setSortingEnabled(false);
    TConjunto& c = contas_->Conjunto();
    for (c.First(); !c.Eof(); c.Next()) {
        const int64_t pis = c.FieldByName("NU_PIS").AsInt64();
        const TDateTime admissao = c.FieldByName("DT_ADMISSAO_VINCULO").AsDateTime();
        const int categoria = c.FieldByName("NU_CATEGORIA").AsInteger();
        const TDateTime juros = c.FieldByName("DT_CREDITO_JUROS").AsDateTime();
        const double saldo = c.FieldByName("VR_SALDO_RESCISORIO").AsFloat();
        const int64_t conta = c.FieldByName("NU_EMPREGADO_KORVA").AsInt64();
        const std::string nome = c.FieldByName("NO_EMPREGADO").AsString();
        // The PIS is displayed formatted but sorts and matches by its number.
        auto* itemPis = Item(FormataPIS(std::to_string(pis)), static_cast<qlonglong>(pis));
        itemPis->setData(static_cast<qlonglong>(pis), kNumero);
        auto* itemInscricao = Item(std::to_string(numero), static_cast<qlonglong>(numero));
        itemInscricao->setData(static_cast<qlonglong>(numero), kNumero);
        auto* itemConta = Item(std::to_string(conta), static_cast<qlonglong>(conta));
        itemConta->setData(static_cast<qlonglong>(conta), kNumero);
        modeloTrabalhador_->appendRow(
            {itemPis, Item(nome, Q(nome)), Item(DataTela(admissao), admissao),
             Item(QString::number(categoria).rightJustified(2, u'0').toStdString(), categoria, Qt::AlignHCenter),
             Item(juros > 0 && juros != NullDate ? FormataDataHora("dd/mm/yyyy", juros) : std::string(), juros),
             Item(FormataValor(saldo), saldo, Qt::AlignRight), Item(std::to_string(tipo), tipo), itemInscricao,
             itemConta});
    }
    dbgTrabalhador_->setSortingEnabled(ordenada);
    if (modeloTrabalhador_->rowCount() > 0) SelecionaTrabalhador(0);
}

AbaSaldo TfrmConsultaSaldoCarregadoIS::AbaAtual() const { return static_cast<AbaSaldo>(pgc_->currentIndex()); }

// setCurrentIndex triggers AbaMudou, which may refuse and restore the old tab; the return value
// tells whether the move actually happened.
bool TfrmConsultaSaldoCarregadoIS::MudaAba(AbaSaldo destino) {
    pgc_->setCurrentIndex(static_cast<int>(destino));
    return AbaAtual() == destino;
}

// The early return also covers the restore below, which happens with signals blocked.
// PodeMudarAbaSaldo judges from the employer row count. Going back to employers reselects the row
// that was left; going to workers needs a selected employer.
void TfrmConsultaSaldoCarregadoIS::AbaMudou(int nova) {
    if (nova == abaAnterior_) return;
    bool permitida = false;
    {
        TCursorOcupado ocupado;
        if (PodeMudarAbaSaldo(modeloEmpresa_->rowCount())) {
            if (abaAnterior_ == static_cast<int>(AbaSaldo::Trabalhador)) {
                if (linhaSalva_ >= 0 && linhaSalva_ < modeloEmpresa_->rowCount()) SelecionaEmpresa(linhaSalva_);
                permitida = true;
            } else {
                permitida = SaiDaEmpresa();
            }
        }
    }
    // Restored with signals blocked, so this handler is not entered again.
    if (!permitida) {
        const QSignalBlocker b(pgc_);
        pgc_->setCurrentIndex(abaAnterior_);
        return;
    }
    abaAnterior_ = nova;
    AtualizaBotoes();
}

// Fills the header from the selected employer and stores its total in totalEmpresa_ for later
// subtraction. linhaSalva_ remembers the row, both for returning to the tab and for updating the
// total after a worker deletion.
bool TfrmConsultaSaldoCarregadoIS::SaiDaEmpresa() {
    const int linha = LinhaEmpresaSelecionada();
    if (linha < 0) return false;
    const auto [tipo, numero] = EmpresaDaLinha(linha);
    totalEmpresa_ = modeloEmpresa_->item(linha, cesSaldo)->data(kOrdem).toDouble();
    edtInscricao_->setText(Q(InscricaoGrade(tipo, numero)));
    edtRazao_->setText(modeloEmpresa_->item(linha, cesRazao)->text());
    if (tipo != tipoCarregado_ || numero != numeroCarregado_) CarregaTrabalhadores(tipo, numero);
    linhaSalva_ = linha;
    return true;
}

// The button states depend only on how many employers are loaded.
void TfrmConsultaSaldoCarregadoIS::AtualizaBotoes() {
    const EstadoBotoesSaldo e = CalculaBotoesSaldo(modeloEmpresa_->rowCount());
    btnLocalizar_->setEnabled(e.localizar);
    btnExcluir_->setEnabled(e.excluir);
    btnImprimir_->setEnabled(e.imprimir);
}

void TfrmConsultaSaldoCarregadoIS::SelecionaEmpresa(int linha) {
    if (linha < 0 || linha >= modeloEmpresa_->rowCount()) return;
    dbgEmpresa_->selectRow(linha);
    dbgEmpresa_->scrollTo(modeloEmpresa_->index(linha, 0));
}

void TfrmConsultaSaldoCarregadoIS::SelecionaTrabalhador(int linha) {
    if (linha < 0 || linha >= modeloTrabalhador_->rowCount()) return;
    dbgTrabalhador_->selectRow(linha);
    dbgTrabalhador_->scrollTo(modeloTrabalhador_->index(linha, 0));
}

// Returns -1 when nothing is selected; the worker version below works the same way.
int TfrmConsultaSaldoCarregadoIS::LinhaEmpresaSelecionada() const {
    const auto linhas = dbgEmpresa_->selectionModel()->selectedRows();
    return linhas.isEmpty() ? -1 : linhas.first().row();
}

int TfrmConsultaSaldoCarregadoIS::LinhaTrabalhadorSelecionada() const {
    const auto linhas = dbgTrabalhador_->selectionModel()->selectedRows();
    return linhas.isEmpty() ? -1 : linhas.first().row();
}

// An employer is identified by the pair of the hidden type and the exact registration stored in
// kNumero.
std::pair<int, int64_t> TfrmConsultaSaldoCarregadoIS::EmpresaDaLinha(int linha) const {
    return {modeloEmpresa_->item(linha, cesTipo)->data(kOrdem).toInt(),
            modeloEmpresa_->item(linha, cesInscricao)->data(kNumero).toLongLong()};
}

// Linear scan that returns the first matching row, or -1.
int TfrmConsultaSaldoCarregadoIS::LinhaDaEmpresa(int tipo, int64_t numero) const {
    for (int i = 0; i < modeloEmpresa_->rowCount(); ++i)
        if (EmpresaDaLinha(i) == std::pair<int, int64_t>{tipo, numero}) return i;
    return -1;
}

int TfrmConsultaSaldoCarregadoIS::LinhaDoPis(int64_t pis) const {
    for (int i = 0; i < modeloTrabalhador_->rowCount(); ++i)
        if (modeloTrabalhador_->item(i, ctsPis)->data(kNumero).toLongLong() == pis) return i;
    return -1;
}

// The text and the sort value are updated together, so sorting follows the new total.
void TfrmConsultaSaldoCarregadoIS::AtualizaTotalEmpresa(int linha, double total) {
    if (linha < 0 || linha >= modeloEmpresa_->rowCount()) return;
    QStandardItem* item = modeloEmpresa_->item(linha, cesSaldo);
    item->setText(Q(FormataValor(total)));
    item->setData(total, kOrdem);
}

// ------------------------------------------------------------------ printing

void TfrmConsultaSaldoCarregadoIS::MostraRelatorioPadrao(const TResultadoRelatorio& r) { MostraRelatorio(this, r); }

// In selection mode this button reads Selecionar and accepts the selected employer. Otherwise it
// prints the report for the current tab, with a busy cursor over the tabs and buttons.
void TfrmConsultaSaldoCarregadoIS::Imprime() {
    if (modeloEmpresa_->rowCount() == 0) return;
    if (selecao_) {
        static_cast<TfrmSelecaoConsultaSaldo*>(this)->Seleciona();
        return;
    }
    TCursorOcupado ocupado({pgc_, painelBotoes_});
    if (AbaAtual() == AbaSaldo::Empresa) ImprimeEmpresa();
    else ImprimeTrabalhador();
}

// The employer report follows the worker grid's sort indicator, with -1 when none is shown. After
// showEvent it is PIS ascending, so OrdemExtratoSaldo receives ctsPis and false.
void TfrmConsultaSaldoCarregadoIS::ImprimeEmpresa() {
    const int linha = LinhaEmpresaSelecionada();
    if (linha < 0) return;
    const auto [tipo, numero] = EmpresaDaLinha(linha);
    QHeaderView* cabecalho = dbgTrabalhador_->horizontalHeader();
    const int coluna = cabecalho->isSortIndicatorShown() ? cabecalho->sortIndicatorSection() : -1;
    const auto [ordem, decrescente] = OrdemExtratoSaldo(coluna, cabecalho->sortIndicatorOrder() == Qt::DescendingOrder);
    aoMostrarRelatorio(TRelSaldoEmpresa::Imprime(db_, tipo, numero, ordem, decrescente));
}

// Builds the link key from the row's type, registration, PIS, category and admission date; the
// date is read back from kOrdem as a double.
void TfrmConsultaSaldoCarregadoIS::ImprimeTrabalhador() {
    const int linha = LinhaTrabalhadorSelecionada();
    if (modeloTrabalhador_->rowCount() == 0 || linha < 0) return;
    auto numero = [&](int coluna) { return modeloTrabalhador_->item(linha, coluna)->data(kNumero).toLongLong(); };
    const ChaveVinculo chave{modeloTrabalhador_->item(linha, ctsTipo)->data(kOrdem).toInt(), numero(ctsInscricao),
                             numero(ctsPis), modeloTrabalhador_->item(linha, ctsCategoria)->data(kOrdem).toInt(),
                             modeloTrabalhador_->item(linha, ctsAdmissao)->data(kOrdem).toDouble()};
    aoMostrarRelatorio(TRelSaldoTrabalhador::Imprime(db_, chave, numero(ctsConta)));
}

// ------------------------------------------------------------------ searching

void TfrmConsultaSaldoCarregadoIS::Localiza() {
    // The search window's kind follows the current tab. A cancelled search or an empty key does
    // nothing.
    if (modeloEmpresa_->rowCount() == 0) return;
    const bool empresa = AbaAtual() == AbaSaldo::Empresa;
    TfrmLocalizaChave janela(empresa ? TfrmLocalizaChave::Tipo::Empresa : TfrmLocalizaChave::Tipo::Trabalhador, true,
                             this);
    if (janela.exec() != QDialog::Accepted || janela.Chave().empty()) return;
    LocalizaChave(janela.Chave());
}

// On the worker tab the cursor of contas_ is moved to the match, and the grid row is then found by
// that PIS (the first row with it).
void TfrmConsultaSaldoCarregadoIS::LocalizaChave(const std::string& chave) {
    std::string mensagem;
    if (AbaAtual() == AbaSaldo::Trabalhador) {
        if (!contas_->TemConjunto()) return;
        if (!LocalizaNoConjunto(contas_->Conjunto(), chave, true, "SR", mensagem)) {
            MostraMensagem(mensagem, mtInformacao, kBotoesOK, mbOK);
            return;
        }
        SelecionaTrabalhador(LinhaDoPis(contas_->Conjunto().FieldByName("NU_PIS").AsInt64()));
        return;
    }
    // A key of kind 'F' on the employer tab searches by PIS. It collects the distinct employers of
    // that PIS in an ordered set; one employer is used directly, and several go to
    // aoEscolherEmpresa. It then selects that employer and, if the tab switch is allowed, that
    // worker.
    const TRegLocalizar r = ChaveParaLocalizar(chave);
    if (r.tipo == 'F') {
        TContaSaldoTrabalhador contas(db_);
        contas.Pis = ParaInteiro64(Digitos(r.valor));
        if (!contas.CarregaPorPis()) {
            MostraMensagem("SR0144", mtErro, kBotoesOK, mbOK);
            return;
        }
        std::set<std::pair<int, int64_t>> empresas;
        TConjunto& c = contas.Conjunto();
        for (c.First(); !c.Eof(); c.Next())
            empresas.insert({c.FieldByName("NU_TIPO_INSO_EMPRA").AsInteger(), c.FieldByName("NU_INSCRICAO").AsInt64()});
        if (empresas.empty()) {
            MostraMensagem("SR0092", mtInformacao, kBotoesOK, mbOK);
            return;
        }
        int tipo = empresas.begin()->first;
        int64_t numero = empresas.begin()->second;
        if (empresas.size() > 1 && !aoEscolherEmpresa(contas.Pis, tipo, numero)) return;
        // The chosen employer may not be in the grid.
        const int linha = LinhaDaEmpresa(tipo, numero);
        if (linha < 0) {
            MostraMensagem("SR0092", mtInformacao, kBotoesOK, mbOK);
            return;
        }
        SelecionaEmpresa(linha);
        if (MudaAba(AbaSaldo::Trabalhador)) SelecionaTrabalhador(LinhaDoPis(contas.Pis));
        return;
    }
    // Any other key is searched in the employer set, and the grid row is then matched by type and
    // registration.
    if (!empresas_->TemConjunto()) return;
    if (!LocalizaNoConjunto(empresas_->Conjunto(), chave, true, "SR", mensagem)) {
        MostraMensagem(mensagem, mtInformacao, kBotoesOK, mbOK);
        return;
    }
    TConjunto& c = empresas_->Conjunto();
    SelecionaEmpresa(LinhaDaEmpresa(c.FieldByName("NU_TIPO_INSO_EMPRA").AsInteger(), c.FieldByName("NU_INSCRICAO").AsInt64()));
}

// ------------------------------------------------------------------ deleting

void TfrmConsultaSaldoCarregadoIS::Exclui() {
    // ExclusaoTemAlvo checks that the current tab has something to delete. The confirmation
    // defaults to No. The buttons are refreshed whether the deletion succeeded or raised a
    // database error.
    const AbaSaldo aba = AbaAtual();
    if (!ExclusaoTemAlvo(aba, modeloEmpresa_->rowCount(), modeloTrabalhador_->rowCount())) return;
    if (MostraMensagem("SR0036", mtConfirmacao, kBotoesSimNao, mbNao) != mrSim) return;
    try {
        if (aba == AbaSaldo::Empresa) ExcluiEmpresa();
        else ExcluiTrabalhador();
    } catch (const EBancoDados& e) {
        // Rolled back and the tree read again; the window stays open.
        RegistraFalhaBanco(e);
        MostraMensagem("SR0144", mtErro, kBotoesOK, mbOK);
    }
    AtualizaBotoes();
}

// Falhou shows an error and changes nothing. Mantidos keeps the row with its new total and forgets
// the loaded employer, so the worker grid reloads next time. Any other outcome removes the row,
// reloads the search set and selects the same index or the new last row. For example, deleting
// index 4 of 5 rows selects min(4, 3) = 3.
void TfrmConsultaSaldoCarregadoIS::ExcluiEmpresa() {
    const int linha = LinhaEmpresaSelecionada();
    if (linha < 0) return;
    const auto [tipo, numero] = EmpresaDaLinha(linha);
    TResultadoExclusaoSaldo r;
    {
        TCursorOcupado ocupado;
        r = TExclusaoSaldoCarregado(db_, arvore_).ExcluiEmpresa(tipo, numero);
    }
    using D = TResultadoExclusaoSaldo::Desfecho;
    switch (r.desfecho) {
    case D::Falhou:
        MostraMensagem("SR" + r.Codigo(), mtErro, kBotoesOK, mbOK);
        return;
    case D::Mantidos:
        tipoCarregado_ = 0;
        numeroCarregado_ = 0;
        AtualizaTotalEmpresa(linha, r.totalEmpresa);
        break;
    default:
        modeloEmpresa_->removeRow(linha);
        // The worker grid is invalidated only when it held the employer just deleted.
        if (tipo == tipoCarregado_ && numero == numeroCarregado_) {
            tipoCarregado_ = 0;
            numeroCarregado_ = 0;
        }
        empresas_->ListaComSaldo(0, true, TOrdemEmpresas::Nenhuma, 0, 0);
        // When the grid becomes empty, this passes -1, which SelecionaEmpresa ignores.
        SelecionaEmpresa(std::min(linha, modeloEmpresa_->rowCount() - 1));
        break;
    }
    MostraMensagem("SR" + r.Codigo(), mtInformacao, kBotoesOK, mbOK);
}

void TfrmConsultaSaldoCarregadoIS::ExcluiTrabalhador() {
    const int linha = LinhaTrabalhadorSelecionada();
    if (linha < 0) return;
    auto numero = [&](int coluna) { return modeloTrabalhador_->item(linha, coluna)->data(kNumero).toLongLong(); };
    const ChaveVinculo chave{modeloTrabalhador_->item(linha, ctsTipo)->data(kOrdem).toInt(), numero(ctsInscricao),
                             numero(ctsPis), modeloTrabalhador_->item(linha, ctsCategoria)->data(kOrdem).toInt(),
                             modeloTrabalhador_->item(linha, ctsAdmissao)->data(kOrdem).toDouble()};
    const int64_t conta = numero(ctsConta);
    // Positions contas_ on this account; if it is not found, nothing is deleted. The balance and
    // PIS situation are read from that position before deleting.
    if (!contas_->LocalizaConta(chave.TipoInscricao, chave.Categoria, conta, chave.Pis, chave.Admissao,
                                chave.Inscricao))
        return;
    const double saldo = contas_->Saldo;
    TResultadoExclusaoSaldo r;
    {
        TCursorOcupado ocupado;
        r = TExclusaoSaldoCarregado(db_, arvore_).ExcluiConta(chave, conta, contas_->SituacaoPis);
    }
    using D = TResultadoExclusaoSaldo::Desfecho;
    // Fechado is reported as information, and the grid is left as it is.
    if (r.desfecho == D::Fechado) {
        MostraMensagem("SR" + r.Codigo(), mtInformacao, kBotoesOK, mbOK);
        return;
    }
    if (r.desfecho == D::Falhou) {
        // Reported as the failure it is, not as a deletion.
        MostraMensagem("SR" + r.Codigo(), mtErro, kBotoesOK, mbOK);
        return;
    }
    // Removes the row, reloads the search set and subtracts the deleted balance from the
    // remembered employer total. For example, 1500.00 minus 400.00 writes 1100.00 into the
    // employer row saved when that tab was left.
    modeloTrabalhador_->removeRow(linha);
    contas_->CarregaPorEmpresa();
    totalEmpresa_ -= saldo;
    AtualizaTotalEmpresa(linhaSalva_, totalEmpresa_);
    // When the last worker is gone, the employers are reloaded from the database and the view
    // returns to their tab with signals blocked, so AbaMudou's checks do not run.
    if (modeloTrabalhador_->rowCount() == 0) {
        tipoCarregado_ = 0;
        numeroCarregado_ = 0;
        CarregaEmpresas();
        const QSignalBlocker b(pgc_);
        pgc_->setCurrentIndex(static_cast<int>(AbaSaldo::Empresa));
        abaAnterior_ = 0;
    } else {
        SelecionaTrabalhador(std::min(linha, modeloTrabalhador_->rowCount() - 1));
    }
    MostraMensagem("SR" + r.Codigo(), mtInformacao, kBotoesOK, mbOK);
}

// ------------------------------------------------------------------ selection form

TfrmSelecaoConsultaSaldo::TfrmSelecaoConsultaSaldo(TIbxUtils& db, TArvore& arvore, QWidget* pai)
    : TfrmConsultaSaldoCarregadoIS(db, arvore, pai) {
    // The same window switched into selection mode, which the overridden paths in the base class
    // rely on.
    setObjectName("frmSelecaoConsultaSaldo");
    setWindowTitle(QStringLiteral("Seleção de Conta Saldo"));
    ModoSelecao();
}

// Lists only the employers linked to this PIS, passing false where the base load passes true. The
// local list only fills the grid; empresas_ stays unloaded. Returns false when the load fails or
// no employer is found.
bool TfrmSelecaoConsultaSaldo::CarregaDoPis(int64_t pis) {
    TEmpresa lista(BD());
    if (!lista.ListaComSaldo(0, false, TOrdemEmpresas::Nenhuma, 0, pis)) {
        MostraMensagem("SR0144", mtErro, kBotoesOK, mbOK);
        return false;
    }
    return CarregaEmpresas(&lista);
}

// Stores the selected pair for TipoEscolhido and NumeroEscolhido and accepts the dialog; with no
// row selected, the window stays open.
void TfrmSelecaoConsultaSaldo::Seleciona() {
    const int linha = LinhaEmpresaSelecionada();
    if (linha < 0) return;
    std::tie(tipo_, numero_) = EmpresaDaLinha(linha);
    accept();
}

}  // namespace quil::ui
