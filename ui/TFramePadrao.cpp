/*
 * Builds the frame every editing screen shares: a highlighted caption, a body that derived frames
 * fill, and a bar of four buttons. One editing mode is kept for the whole process in g_modoEdicao.
 * The button handlers set that mode and call AlternaEdicao, which lets the window follow through
 * aoAlternarEdicao and then swaps the visible pair of buttons. Text inputs are watched from their
 * first showing, so a change of read-only state repaints them with the constructor's style sheet.
 * The static helpers attach key filters and focus moves to single controls.
 */
#include "ui/TFramePadrao.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QVBoxLayout>

namespace quil::ui {

namespace {

// One mode for all frames, read and set through ModoEdicaoAtual and DefineModoEdicao; it starts as
// viewing.
int g_modoEdicao = meVisualizacao;

// Drops typed characters outside a class; keys without text (moving, Backspace, Tab) pass.
class FiltroTeclas : public QObject {
public:
    FiltroTeclas(TFramePadrao::Filtro filtro, QObject* pai) : QObject(pai), filtro_(filtro) {}

protected:
    // Only key presses with printable text are judged, and such a press is swallowed (true) when
    // any of its characters fails Aceita. Every other event reaches the edit.
    bool eventFilter(QObject* alvo, QEvent* evento) override {
        if (evento->type() != QEvent::KeyPress) return QObject::eventFilter(alvo, evento);
        auto* tecla = static_cast<QKeyEvent*>(evento);
        const QString texto = tecla->text();
        if (texto.isEmpty() || tecla->key() == Qt::Key_Backspace || !texto.at(0).isPrint())
            return false;
        for (QChar c : texto)
            if (!Aceita(c)) return true;
        return false;
    }

private:
    // Only ASCII counts. With SomenteChr, 'a' and ' ' pass while '7' and 'é' are dropped;
    // SomenteNumeros drops the blank too.
    bool Aceita(QChar c) const {
        const ushort u = c.unicode();
        const bool digito = u >= '0' && u <= '9';
        const bool letra = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z');
        switch (filtro_) {
        case TFramePadrao::Filtro::SomenteNumeros: return digito;
        case TFramePadrao::Filtro::SomenteChr: return letra || u == ' ';
        case TFramePadrao::Filtro::SomenteAlfaNumerico: return digito || letra || u == ' ';
        }
        return false;
    }
    TFramePadrao::Filtro filtro_;
};

// Moves on only from a focused widget, so a signal from a control the user is not in leaves the
// focus alone.
void FocoAdiante(QWidget* w) {
    if (w && w->hasFocus()) w->nextInFocusChain()->setFocus(Qt::TabFocusReason);
}

}  // namespace

TFramePadrao::TFramePadrao(const QString& titulo, QWidget* pai) : QFrame(pai) {
    setFrameShape(QFrame::StyledPanel);
    // What cannot be typed into looks so in every frame: the window's colour instead of the
    // input's white. A field that switches between viewing and editing is styled again
    // (eventFilter).
    setStyleSheet(QStringLiteral("QLineEdit[readOnly=\"true\"], QPlainTextEdit[readOnly=\"true\"] "
                                 "{ background-color: palette(window); }"));
    // No margins or spacing at the root, so the caption spans the full width; the body and the bar
    // set their own margins.
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 0);
    raiz->setSpacing(0);

    lblTitulo = new QLabel(titulo, this);
    lblTitulo->setObjectName("lblTitulo");
    QFont f = lblTitulo->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.15);
    lblTitulo->setFont(f);
    lblTitulo->setAutoFillBackground(true);
    QPalette p = lblTitulo->palette();
    p.setColor(QPalette::Window, p.color(QPalette::Highlight));
    p.setColor(QPalette::WindowText, p.color(QPalette::HighlightedText));
    lblTitulo->setPalette(p);
    lblTitulo->setContentsMargins(8, 5, 8, 5);
    raiz->addWidget(lblTitulo);

    auto* meio = new QWidget(this);
    corpo_ = new QVBoxLayout(meio);
    corpo_->setContentsMargins(8, 8, 8, 8);
    raiz->addWidget(meio, 1);

    auto* barra = barra_ = new QHBoxLayout;
    barra->setContentsMargins(8, 4, 8, 8);
    barra->addStretch(1);
    btnAlterar = new QPushButton(QStringLiteral("Al&terar"), this);
    btnExcluir = new QPushButton(QStringLiteral("Excl&uir"), this);
    btnSalvar = new QPushButton(QStringLiteral("&Salvar"), this);
    btnCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    btnAlterar->setObjectName("btnAlterar");
    btnExcluir->setObjectName("btnExcluir");
    btnSalvar->setObjectName("btnSalvar");
    btnCancelar->setObjectName("btnCancelar");
    // Hidden buttons take no room: Salvar and Cancelar appear where Alterar and Excluir were.
    for (QPushButton* b : {btnAlterar, btnSalvar, btnExcluir, btnCancelar}) {
        // Not auto-default, so Enter in a field of a frame inside a dialog does not press one of
        // these buttons.
        b->setAutoDefault(false);
        barra->addWidget(b);
    }
    btnCancelar->setShortcut(Qt::Key_Escape);
    raiz->addLayout(barra);

    // A new frame starts in the viewing layout, with only Alterar and Excluir shown.
    btnSalvar->setVisible(false);
    btnSalvar->setEnabled(false);
    btnCancelar->setVisible(false);
    btnCancelar->setEnabled(false);

    connect(btnAlterar, &QPushButton::clicked, this, [this] { btnAlterarClick(); });
    connect(btnSalvar, &QPushButton::clicked, this, [this] { btnSalvarClick(); });
    connect(btnCancelar, &QPushButton::clicked, this, [this] { btnCancelarClick(); });
    connect(btnExcluir, &QPushButton::clicked, this, [this] { btnExcluirClick(); });
}

TFramePadrao::~TFramePadrao() = default;

void TFramePadrao::showEvent(QShowEvent* evento) {
    QFrame::showEvent(evento);
    // The derived frames build their fields after this base: they are watched from the first
    // showing on.
    for (QWidget* w : findChildren<QWidget*>()) {
        if (!qobject_cast<QLineEdit*>(w) && !qobject_cast<QPlainTextEdit*>(w)) continue;
        // The quilVigiado property keeps a control from getting the filter twice when the frame is
        // shown again.
        if (w->property("quilVigiado").toBool()) continue;
        w->setProperty("quilVigiado", true);
        w->installEventFilter(this);
    }
}

bool TFramePadrao::eventFilter(QObject* alvo, QEvent* evento) {
    // Qt does not re-match style-sheet property selectors on its own, so unpolish and polish apply
    // the readOnly rule again. The event is not consumed.
    if (evento->type() == QEvent::ReadOnlyChange) {
        auto* w = static_cast<QWidget*>(alvo);
        w->style()->unpolish(w);
        w->style()->polish(w);
        w->update();
    }
    return QFrame::eventFilter(alvo, evento);
}

int TFramePadrao::ModoEdicaoAtual() { return g_modoEdicao; }
void TFramePadrao::DefineModoEdicao(int modo) { g_modoEdicao = modo; }

void TFramePadrao::LimpaTela() {
    for (QLineEdit* e : findChildren<QLineEdit*>()) {
        // The line edit inside a spin box belongs to the spin box.
        if (qobject_cast<QAbstractSpinBox*>(e->parentWidget())) continue;
        e->clear();
    }
    for (QPlainTextEdit* e : findChildren<QPlainTextEdit*>()) e->clear();
    for (QComboBox* c : findChildren<QComboBox*>()) c->setCurrentIndex(-1);
    for (QSpinBox* s : findChildren<QSpinBox*>()) s->setValue(0);
    for (QDoubleSpinBox* s : findChildren<QDoubleSpinBox*>()) s->setValue(0);
}

void TFramePadrao::AlternaEdicao(bool visualizando) {
    if (aoAlternarEdicao) aoAlternarEdicao(visualizando);
    btnAlterar->setVisible(visualizando);
    btnAlterar->setEnabled(visualizando);
    btnExcluir->setVisible(visualizando);
    btnExcluir->setEnabled(visualizando);
    btnSalvar->setVisible(!visualizando);
    btnSalvar->setEnabled(!visualizando);
    btnCancelar->setVisible(!visualizando);
    btnCancelar->setEnabled(!visualizando);
}

void TFramePadrao::btnAlterarClick() {
    // In inclusion mode the mode is kept and the inputs are emptied for a new record. In any other
    // mode, viewing included, the mode becomes alteration.
    if (g_modoEdicao != meInclusao) g_modoEdicao = meAlteracao;
    else LimpaTela();
    AlternaEdicao(false);
}

void TFramePadrao::btnSalvarClick() {
    g_modoEdicao = meVisualizacao;
    AlternaEdicao(true);
}

void TFramePadrao::btnCancelarClick() {
    g_modoEdicao = meVisualizacao;
    AlternaEdicao(true);
    // aoCancelar runs after the mode and buttons are back to viewing.
    if (aoCancelar) aoCancelar();
}

void TFramePadrao::AplicaFiltro(QLineEdit* edit, Filtro filtro) {
    // The filter is the edit's child and dies with it. A second call stacks another filter, and a
    // key then passes only if every filter lets it through.
    if (edit) edit->installEventFilter(new FiltroTeclas(filtro, edit));
}

void TFramePadrao::MudaFoco(QLineEdit* edit) {
    if (!edit) return;
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& texto) {
        // textEdited fires only for user edits, so setText from code never moves the focus. With
        // maxLength 2, the second typed character moves on.
        if (texto.size() >= edit->maxLength()) FocoAdiante(edit);
    });
}

void TFramePadrao::MudaFocoData(QLineEdit* edit) {
    if (!edit) return;
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& texto) {
        // Moves on when the tenth character is typed.
        if (texto.size() == 10) FocoAdiante(edit);
    });
}

void TFramePadrao::MudaFocoCombo(QComboBox* combo) {
    if (!combo) return;
    // activated fires only on a user's choice, not on setCurrentIndex from code.
    QObject::connect(combo, &QComboBox::activated, combo, [combo](int) { FocoAdiante(combo); });
}

}  // namespace quil::ui
