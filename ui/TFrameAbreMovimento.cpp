/*
 * Builds the payment-date page and the viewing buttons of the opening frame, then keeps them in
 * step with a TFormAbreMovimento that holds the rules. Each user step copies the typed date into
 * form_.Data first, calls the form, and ends with Aplica, which copies the form's button states
 * and date back to the controls. The main window supplies the shown data, the responsible party
 * and what follows a save, simulation or closing through the std::function members; each is
 * checked before it is called.
 */
#include "ui/TFrameAbreMovimento.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <exception>

#include "core/TAplicacao.h"
#include "core/TMensagens.h"
#include "ui/TCursorOcupado.h"

namespace quil::ui {

namespace {

// Shows, enables and labels a button from the form's state; a null motivo clears the status tip,
// so a button that is on shows none.
void Aplica(QPushButton* b, const EstadoItem& e) {
    b->setVisible(e.visivel);
    b->setEnabled(e.habilitado);
    // A button that is off says why in the status bar.
    b->setStatusTip(e.motivo ? QString::fromUtf8(e.motivo) : QString());
}

}  // namespace

// The base frame's Alterar and Excluir are hidden. The constructor ends with Aplica, so the
// buttons start from the form's state and not from their defaults.
TFrameAbreMovimento::TFrameAbreMovimento(TIbxUtils& db, QWidget* pai)
    : TFramePadrao(QStringLiteral("Abertura de Movimento"), pai), form_(db) {
    setObjectName("frmAbreMovimento1");
    btnAlterar->hide();
    btnExcluir->hide();

    pagina_ = new QWidget(this);
    pagina_->setObjectName("tbsAbertura");
    auto* formulario = new QFormLayout(pagina_);
    formulario->setLabelAlignment(Qt::AlignRight);
    formulario->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    // The returned edit is not kept: DefineTexto finds these fields again by their object names.
    // No focus, so tabbing goes only through the date.
    auto leitura = [&](const char* nome, const QString& rotulo) {
        auto* e = new QLineEdit(pagina_);
        e->setObjectName(nome);
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
        formulario->addRow(rotulo, e);
        return e;
    };
    leitura("edtResponsavel", QStringLiteral("Responsável :"));
    leitura("edtInscricao", QStringLiteral("Inscrição :"));
    edtData_ = new QLineEdit(pagina_);
    edtData_->setObjectName("edtDataPagamento");
    // The mask keeps whatever was typed: a malformed date is refused by its own message.
    edtData_->setInputMask(QStringLiteral("99/99/9999;_"));
    // Wide enough for the masked date plus one spare character and a margin.
    edtData_->setMaximumWidth(edtData_->fontMetrics().horizontalAdvance(QStringLiteral("00/00/00000")) + 16);
    formulario->addRow(QStringLiteral("Data de Recolhimento :"), edtData_);
    leitura("edtVigencia", QStringLiteral("Vigência dos Índices :"));
    leitura("edtParticipantes", QStringLiteral("Trabalhadores Participantes :"));
    Corpo()->addWidget(pagina_);
    Corpo()->addStretch(1);

    // The viewing buttons sit where Salvar and Cancelar appear while editing.
    auto botao = [this](const QString& texto, const char* nome, int posicao) {
        auto* b = new QPushButton(texto, this);
        b->setObjectName(nome);
        b->setAutoDefault(false);
        BarraBotoes()->insertWidget(posicao, b);
        return b;
    };
    // Positions 1 to 3 in the button bar, in front of whatever the base frame placed after
    // position 0.
    btnNovaAbertura = botao(QStringLiteral("&Nova Abertura"), "btnNovaAbertura", 1);
    btnSimulacao = botao(QStringLiteral("&Simulação"), "btnSimulacao", 2);
    btnFechamento = botao(QStringLiteral("Fec&hamento"), "btnFechamento", 3);
    connect(btnNovaAbertura, &QPushButton::clicked, this, [this] { btnNovaAberturaClick(); });
    connect(btnSimulacao, &QPushButton::clicked, this, [this] {
        if (aoSimular) aoSimular();
    });
    connect(btnFechamento, &QPushButton::clicked, this, [this] {
        if (aoFechar) aoFechar();
    });
    Aplica();
}

// A name with no matching edit on the page does nothing.
void TFrameAbreMovimento::DefineTexto(const char* nome, const std::string& texto) {
    if (auto* e = pagina_->findChild<QLineEdit*>(nome)) e->setText(QString::fromStdString(texto));
}

void TFrameAbreMovimento::CarregaTela() {
    // While editing, the date being typed is kept; the program's payment date is loaded only while
    // viewing.
    if (!form_.Editando()) form_.Carrega(TAplicacao::Instancia().DataPagamento());
    // With no aoCarregar every field is empty and the participant count shows "0".
    const TDadosAbertura d = aoCarregar ? aoCarregar() : TDadosAbertura{};
    DefineTexto("edtResponsavel", d.responsavel);
    DefineTexto("edtInscricao", d.inscricao);
    DefineTexto("edtVigencia", d.vigencia);
    DefineTexto("edtParticipantes", std::to_string(d.participantes));
    Aplica();
}

void TFrameAbreMovimento::Habilita(bool habilitado) {
    form_.Habilita(habilitado);
    pagina_->setEnabled(habilitado);
    Aplica();
}

void TFrameAbreMovimento::Aplica() {
    const EstadoBotoesAbertura b = form_.Botoes();
    ::quil::ui::Aplica(btnNovaAbertura, b.novaAbertura);
    ::quil::ui::Aplica(btnSimulacao, b.simulacao);
    ::quil::ui::Aplica(btnFechamento, b.fechamento);
    ::quil::ui::Aplica(btnSalvar, b.salvar);
    ::quil::ui::Aplica(btnCancelar, b.cancelar);
    // Whether the date can be typed comes only from the form; without focus the field is also
    // skipped by Tab.
    edtData_->setReadOnly(!b.dataEditavel);
    edtData_->setFocusPolicy(b.dataEditavel ? Qt::StrongFocus : Qt::NoFocus);
    const QString texto = QString::fromStdString(form_.Data);
    // Only a different text is set, so a date being typed and its cursor are left as they are when
    // Aplica runs during editing.
    if (edtData_->text() != texto) edtData_->setText(texto);
}

void TFrameAbreMovimento::btnNovaAberturaClick() {
    // The form works on the typed date, so it is copied in before NovaAbertura and before Salva.
    form_.Data = edtData_->text().toStdString();
    form_.NovaAbertura();
    DefineModoEdicao(meAlteracao);
    if (aoAlternarEdicao) aoAlternarEdicao(false);
    Aplica();
    // Focus and select all, so the new date types over the old one.
    edtData_->setFocus(Qt::OtherFocusReason);
    edtData_->selectAll();
}

// Copies the date, asks the main window for the responsible party ({0, 0} without the callback)
// and saves through the form. An exception or a refused save keeps the frame in editing; only a
// saved opening returns to viewing and calls aoSalvar.
void TFrameAbreMovimento::btnSalvarClick() {
    form_.Data = edtData_->text().toStdString();
    TResultadoAbertura r;
    try {
        // Scoped to the try block, so it has ended before any message below is shown.
        TCursorOcupado ocupado;
        const auto [tipo, numero] = responsavel ? responsavel() : std::pair<int, int64_t>{0, 0};
        r = form_.Salva(tipo, numero);
    } catch (const std::exception& e) {
        // Still editing: the user may try again or cancel.
        TrataErroAplicacao(e);
        return;
    }
    if (!r.salvo) {
        // The form's code and replacements give the message; the date takes the focus only when
        // the form says the date is at fault.
        MostraMensagemLista(r.codigo, mtErro, kBotoesOK, r.parametros, mbOK);
        if (r.focoNaData) edtData_->setFocus(Qt::OtherFocusReason);
        return;
    }
    DefineModoEdicao(meVisualizacao);
    if (aoAlternarEdicao) aoAlternarEdicao(true);
    Aplica();
    if (aoSalvar) aoSalvar();
}

// The form drops the edit first, so the Aplica below copies back the stored date.
void TFrameAbreMovimento::btnCancelarClick() {
    form_.Cancela();
    DefineModoEdicao(meVisualizacao);
    if (aoAlternarEdicao) aoAlternarEdicao(true);
    Aplica();
}

}  // namespace quil::ui
