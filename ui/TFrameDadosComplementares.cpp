/*
 * Shows a link's balance complements and totals over a TFormComplementos that holds the rows and
 * rules. Each tab's grid has a TModeloComplementos that reads the form's rows directly and is
 * reset whenever CarregaTela runs. Adding runs the form's opening check, then the dialog, then
 * Inclui; deleting runs IniciaExclusao, a Yes/No question, then Exclui. Both write under a busy
 * cursor and end in Apos, which shows the form's message, tells the main window (aoFalhar or
 * aoGravar) and copies the form to the controls again. The tab is copied into the form before each
 * check, so the prefix and the rows follow the visible tab.
 */
#include "ui/TFrameDadosComplementares.h"

#include <QAbstractTableModel>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include "core/Formatacao.h"
#include "core/TMensagens.h"
#include "ui/TCursorOcupado.h"
#include "ui/TfrmAdicionarCompetencia.h"

namespace quil::ui {

// One tab's complements as a table: competence, remuneration, deposit; amounts right-aligned
// in the Brazilian format.
class TModeloComplementos : public QAbstractTableModel {
public:
    // Holds no rows of its own: each call reads form_.Linhas(aba_), so the view changes only after
    // Atualiza.
    TModeloComplementos(const TFormComplementos& form, int aba, QObject* pai)
        : QAbstractTableModel(pai), form_(form), aba_(aba) {}

    int rowCount(const QModelIndex& pai = {}) const override {
        // A flat table: a valid parent index has no children.
        return pai.isValid() ? 0 : static_cast<int>(form_.Linhas(aba_).size());
    }
    int columnCount(const QModelIndex& pai = {}) const override { return pai.isValid() ? 0 : 3; }
    QVariant data(const QModelIndex& i, int papel) const override {
        // A row past the form's current count gives nothing, which covers reads made before a
        // reset.
        if (!i.isValid() || i.row() >= rowCount()) return {};
        const TLinhaComplemento& l = form_.Linhas(aba_)[static_cast<std::size_t>(i.row())];
        // Competence centred, both amounts right-aligned.
        if (papel == Qt::TextAlignmentRole)
            return QVariant::fromValue(i.column() == 0 ? Qt::AlignCenter : Qt::AlignRight | Qt::AlignVCenter);
        if (papel != Qt::DisplayRole) return {};
        switch (i.column()) {
        case 0: return QString::fromStdString(l.Competencia());
        case 1: return QString::fromStdString(FormataValor(l.remuneracao));
        default: return QString::fromStdString(FormataValor(l.deposito));
        }
    }
    QVariant headerData(int secao, Qt::Orientation o, int papel) const override {
        // secao is 0 to 2 here, matching columnCount and the three titles.
        if (o != Qt::Horizontal || papel != Qt::DisplayRole) return QAbstractTableModel::headerData(secao, o, papel);
        static const char* const kTitulos[] = {"Mês da Competência", "Valor da Remuneração", "Valor FGTS Trabalhador"};
        return QString::fromUtf8(kTitulos[secao]);
    }
    // The form's rows changed.
    void Atualiza() {
        // An empty reset: views drop what they hold and read rows and count again from the form.
        beginResetModel();
        endResetModel();
    }

private:
    const TFormComplementos& form_;
    int aba_;
};

namespace {

struct LinhaTotal {
    const char* nome;
    const char* rotulo;
};
// The object names here are the ones CarregaTela passes to Total, so renaming a line means
// changing both.
constexpr LinhaTotal kTotais[] = {
    {"edtSaldoAtualizado", "Saldo para Fins Rescisórios + JAM atualizado:"},
    {"edtTotalNaoRecolhidos", "Total de Depósitos + JAM não Recolhidos:"},
    {"edtTotalNaoProcessados", "Total de Depósitos + JAM Recolhidos e não Processados:"},
    {"edtTotalNaoIndividualizados", "Total de Depósitos + JAM Recolhidos e não Individualizados:"},
    {"edtTotalZevo", "Total Depósito + JAM da ZEVO:"},
    {"edtTotalSaldo", "Total do Saldo para Fins Rescisórios :"},
};

QString Q(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

TFrameDadosComplementares::TFrameDadosComplementares(TIbxUtils& db, TTrabalhador& trabalhador, QWidget* pai)
    : TFramePadrao(QStringLiteral("Complemento de Saldo do Trabalhador"), pai), form_(db, trabalhador) {
    setObjectName("frmDadosComplementares1");
    // Nothing here is edited in place: complements are added and deleted one by one.
    for (QPushButton* b : {btnAlterar, btnSalvar, btnCancelar}) {
        b->setVisible(false);
        b->setEnabled(false);
    }

    auto* cabecalho = new QFormLayout;
    lblEmpresa_ = new QLabel(this);
    lblEmpresa_->setObjectName("lblEmpresa");
    lblTrabalhador_ = new QLabel(this);
    lblTrabalhador_->setObjectName("lblTrabalhador");
    cabecalho->addRow(QStringLiteral("Empresa:"), lblEmpresa_);
    cabecalho->addRow(QStringLiteral("Trabalhador:"), lblTrabalhador_);
    Corpo()->addLayout(cabecalho);

    PageControl2 = new QTabWidget(this);
    PageControl2->setObjectName("PageControl2");
    const char* const abas[] = {"Não Recolhidos", "Recolhidos e Não Processados", "Recolhidos e Não Individualizados"};
    for (int a = 0; a < TFormComplementos::kAbas; ++a) {
        // One model per tab, each bound to its tab index, and each parented to the frame.
        modelos_[a] = new TModeloComplementos(form_, a, this);
        auto* g = grades_[a] = new QTableView;
        // Names grdComplemento1 to grdComplemento3.
        g->setObjectName(QStringLiteral("grdComplemento%1").arg(a + 1));
        g->setModel(modelos_[a]);
        g->setSelectionBehavior(QAbstractItemView::SelectRows);
        g->setSelectionMode(QAbstractItemView::SingleSelection);
        // Rows are selected whole and never edited in the grid.
        g->setEditTriggers(QAbstractItemView::NoEditTriggers);
        g->verticalHeader()->setVisible(false);
        g->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
        PageControl2->addTab(g, QString::fromUtf8(abas[a]));
    }
    Corpo()->addWidget(PageControl2, 1);

    auto* totais = totais_ = new QFormLayout;
    for (const LinhaTotal& t : kTotais) {
        auto* e = new QLineEdit(this);
        e->setObjectName(t.nome);
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
        e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        e->setMaximumWidth(160);
        totais->addRow(QString::fromUtf8(t.rotulo), e);
    }
    Corpo()->addLayout(totais);
    lblAvisoZevo_ = new QLabel(
        QStringLiteral("Para o fechamento o valor do saldo para fins rescisórios será corrigido até a data de "
                       "recolhimento e acrescido dos depósitos + JAM da ZEVO"),
        this);
    lblAvisoZevo_->setObjectName("lblAvisoZevo");
    lblAvisoZevo_->setWordWrap(true);
    Corpo()->addWidget(lblAvisoZevo_);

    btnAdicionar = new QPushButton(QStringLiteral("&Novo Complemento"), this);
    btnAdicionar->setObjectName("btnAdicionar");
    btnSimulacao = new QPushButton(QStringLiteral("&Simulação"), this);
    btnSimulacao->setObjectName("btnSimulacao");
    for (QPushButton* b : {btnAdicionar, btnSimulacao}) b->setAutoDefault(false);
    // Novo Complemento goes at position 1 of the bar, Simulação at its end.
    BarraBotoes()->insertWidget(1, btnAdicionar);
    BarraBotoes()->addWidget(btnSimulacao);

    connect(btnAdicionar, &QPushButton::clicked, this, [this] { btnAdicionarClick(); });
    connect(btnSimulacao, &QPushButton::clicked, this, [this] {
        if (aoSimular) aoSimular();
    });
    // PageControl2Change: the prefix and "Excl&uir" follow the tab.
    connect(PageControl2, &QTabWidget::currentChanged, this, [this](int aba) {
        form_.DefineAba(aba);
        CarregaTela();
    });
}

// Finds a total's edit by its object name among the frame's children.
QLineEdit* TFrameDadosComplementares::Total(const char* nome) const { return findChild<QLineEdit*>(nome); }

// The screen is redrawn even when reading failed, so it shows whatever the form now holds.
bool TFrameDadosComplementares::Mostra(const ChaveVinculo& chave, int estado) {
    const bool lido = form_.Carrega(chave, estado);
    CarregaTela();
    return lido;
}

void TFrameDadosComplementares::CarregaTela() {
    lblEmpresa_->setText(Q(form_.Empresa()));
    lblTrabalhador_->setText(Q(form_.Trabalhador()));
    // Every tab's model is reset, because a reload may change all three.
    for (TModeloComplementos* m : modelos_) m->Atualiza();
    auto poe = [this](const char* nome, double valor) { Total(nome)->setText(Q(FormataValor(valor))); };
    poe("edtSaldoAtualizado", form_.SaldoAtualizado());
    poe("edtTotalNaoRecolhidos", form_.TotalAba(0));
    poe("edtTotalNaoProcessados", form_.TotalAba(1));
    poe("edtTotalNaoIndividualizados", form_.TotalAba(2));
    poe("edtTotalZevo", form_.TotalZevo());
    poe("edtTotalSaldo", form_.TotalSaldo());
    // The ZEVO line only once the link is closed; before that, the notice of what the closing adds.
    totais_->setRowVisible(Total("edtTotalZevo"), form_.MostraTotalZevo());
    lblAvisoZevo_->setVisible(!form_.MostraTotalZevo());

    btnAdicionar->setEnabled(form_.NovoHabilitado());
    btnAdicionar->setStatusTip(Q(form_.MotivoNovo()));
    // Excluir is always shown in this frame; only whether it is enabled follows the form.
    btnExcluir->setVisible(true);
    btnExcluir->setEnabled(form_.ExcluirHabilitado());
    btnExcluir->setStatusTip(Q(form_.MotivoExcluir()));
    btnSimulacao->setEnabled(form_.SimulacaoHabilitada());
    btnSimulacao->setStatusTip(Q(form_.MotivoSimulacao()));
}

// reconstroi takes precedence over feito: after a failed write only aoFalhar runs. The redraw
// always comes last.
void TFrameDadosComplementares::Apos(const TResultadoComplemento& r) {
    if (!r.codigo.empty()) MostraMensagemLista(r.codigo, r.tipo, kBotoesOK, r.parametros, mbOK);
    if (r.reconstroi) {
        if (aoFalhar) aoFalhar();
    } else if (r.feito) {
        if (aoGravar) aoGravar();
    }
    CarregaTela();
}

void TFrameDadosComplementares::btnAdicionarClick() {
    // Does nothing while the form offers no new complement.
    if (!form_.NovoHabilitado()) return;
    form_.DefineAba(PageControl2->currentIndex());
    const TResultadoComplemento inicio = form_.IniciaInclusao();
    if (!inicio.feito) {
        MostraMensagemLista(inicio.codigo, inicio.tipo, kBotoesOK, inicio.parametros, mbOK);
        // The tree gets the focus only when the result asks for it and the window set the
        // callback.
        if (inicio.focoNaArvore && aoFocarArvore) aoFocarArvore();
        return;
    }
    // The dialog works over the same form, whose ValidaDialogo checks its Salvar.
    TfrmAdicionarCompetencia dialogo(form_, this);
    // A cancelled dialog writes nothing and leaves the screen as it is.
    if (dialogo.exec() != QDialog::Accepted) return;
    TResultadoComplemento r;
    {
        TCursorOcupado ocupado;
        r = form_.Inclui(dialogo.Mes(), dialogo.Ano(), dialogo.Remuneracao());
    }
    Apos(r);
}

void TFrameDadosComplementares::btnExcluirClick() {
    form_.DefineAba(PageControl2->currentIndex());
    const TResultadoComplemento pergunta = form_.IniciaExclusao();
    if (!pergunta.feito) {
        // The refusal has no replacements.
        MostraMensagemLista(pergunta.codigo, pergunta.tipo, kBotoesOK, {}, mbOK);
        return;
    }
    // Default No: anything but Yes leaves the tab as it is.
    if (MostraMensagem(pergunta.codigo, mtConfirmacao, kBotoesSimNao, mbNao) != mrSim) return;
    // The row under the active tab's cursor; with no current index the first row is deleted.
    const QModelIndex atual = grades_[form_.Aba()]->currentIndex();
    const int linha = atual.isValid() ? atual.row() : 0;
    TResultadoComplemento r;
    {
        TCursorOcupado ocupado;
        r = form_.Exclui(linha);
    }
    Apos(r);
}

}  // namespace quil::ui
