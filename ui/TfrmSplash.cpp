/*
 * Frameless splash window centred on the primary screen. It shows the product title and a message
 * line that callers update while long work runs on the GUI thread. DefineMensagem forces the new
 * text to paint and lets pending events through. Mensagem reads the text back.
 */
#include "ui/TfrmSplash.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

namespace quil::ui {

TfrmSplash::TfrmSplash(QWidget* pai) : QWidget(pai, Qt::SplashScreen | Qt::FramelessWindowHint) {
    setObjectName("frmSplash");
    setWindowTitle(QStringLiteral("Carregando Dados ..."));
    auto* moldura = new QFrame(this);
    moldura->setFrameShape(QFrame::Box);
    moldura->setLineWidth(1);
    auto* fora = new QVBoxLayout(this);
    fora->setContentsMargins(0, 0, 0, 0);
    fora->addWidget(moldura);

    auto* l = new QVBoxLayout(moldura);
    l->setContentsMargins(24, 20, 24, 16);
    auto* titulo = new QLabel(QStringLiteral("ZEVO Eletrônica"));
    QFont f = titulo->font();
    f.setPointSizeF(f.pointSizeF() * 1.8);
    f.setBold(true);
    titulo->setFont(f);
    titulo->setAlignment(Qt::AlignCenter);
    l->addWidget(titulo);
    auto* sub = new QLabel(QStringLiteral("Recolhimento rescisório do FGTS"));
    sub->setAlignment(Qt::AlignCenter);
    l->addWidget(sub);
    l->addSpacing(14);
    lblMensagem_ = new QLabel(QStringLiteral("Carregando Dados ..."));
    lblMensagem_->setObjectName("lblMensagem");
    lblMensagem_->setAlignment(Qt::AlignCenter);
    l->addWidget(lblMensagem_);
    resize(360, 150);
    // Moves the window so its centre meets the centre of the available area. With an available
    // area of 1920×1040 and this 360×150 window, whose centre is (179,74), the window goes to
    // (781,446).
    if (QScreen* tela = QGuiApplication::primaryScreen())
        move(tela->availableGeometry().center() - rect().center());
}

void TfrmSplash::DefineMensagem(const QString& mensagem) {
    lblMensagem_->setText(mensagem);
    // The repaint happens only when the window is visible, because a hidden window has nothing to
    // paint.
    if (isVisible()) repaint();
    // Pending events run, but user input is excluded, so clicks and keys wait until the blocking
    // work returns.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

QString TfrmSplash::Mensagem() const { return lblMensagem_->text(); }

}  // namespace quil::ui
