/*
 * Builds a read-only, scrolling form of labelled fields with a right-aligned button row beneath
 * it, added in the order the Adiciona calls are made. Each field is kept in a map under its key,
 * and DefineCampo and Campo reach it through that key. CarregaTela clears the screen and then lets
 * aoCarregar fill the fields; editing and deleting both go to aoEditar.
 */
#include "ui/TFrameConsulta.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace quil::ui {

TFrameConsulta::TFrameConsulta(const QString& nomeObjeto, const QString& titulo, QWidget* pai)
    : TFramePadrao(titulo, pai) {
    setObjectName(nomeObjeto);
    auto* rolagem = new QScrollArea(this);
    // The sheet follows the scroll area's width, so the fields grow with the frame.
    rolagem->setWidgetResizable(true);
    rolagem->setFrameShape(QFrame::NoFrame);
    auto* folha = new QWidget(rolagem);
    formulario_ = new QFormLayout(folha);
    formulario_->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    formulario_->setLabelAlignment(Qt::AlignRight);
    rolagem->setWidget(folha);
    Corpo()->addWidget(rolagem, 1);
    botoes_ = new QHBoxLayout;
    // The stretch goes in first, so every button added later sits at the right.
    botoes_->addStretch(1);
    Corpo()->addLayout(botoes_);
}

void TFrameConsulta::AdicionaSecao(const QString& titulo) {
    auto* l = new QLabel(titulo);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    // Only a section that follows other rows gets the extra space above it.
    l->setContentsMargins(0, formulario_->rowCount() > 0 ? 8 : 0, 0, 2);
    formulario_->addRow(l);
}

void TFrameConsulta::AdicionaCampo(const std::string& chave, const QString& rotulo) {
    auto* e = new QLineEdit;
    e->setReadOnly(true);
    // Object name "edt" + key; the map below holds the same key.
    e->setObjectName(QString::fromStdString("edt" + chave));
    formulario_->addRow(rotulo, e);
    campos_[chave] = e;
}

QPushButton* TFrameConsulta::AdicionaBotao(const QString& texto, const QString& nomeObjeto) {
    auto* b = new QPushButton(texto);
    b->setObjectName(nomeObjeto);
    b->setAutoDefault(false);
    botoes_->addWidget(b);
    return b;
}

// An unknown key is ignored. Cursor position 0 shows the start of a long value.
void TFrameConsulta::DefineCampo(const std::string& chave, const std::string& valor) {
    auto it = campos_.find(chave);
    if (it == campos_.end()) return;
    it->second->setText(QString::fromStdString(valor));
    it->second->setCursorPosition(0);
}

// An unknown key gives an empty string.
QString TFrameConsulta::Campo(const std::string& chave) const {
    auto it = campos_.find(chave);
    return it == campos_.end() ? QString() : it->second->text();
}

void TFrameConsulta::CarregaTela() {
    LimpaTela();
    if (aoCarregar) aoCarregar(*this);
}

void TFrameConsulta::btnAlterarClick() {
    if (aoEditar) aoEditar();
}

// Deleting goes to the same callback as editing.
void TFrameConsulta::btnExcluirClick() {
    if (aoEditar) aoEditar();
}

}  // namespace quil::ui
