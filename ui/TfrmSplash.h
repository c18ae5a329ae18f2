#pragma once
// The window shown while the main window prepares itself (schema upgrades, tree build).
#include <QWidget>

class QLabel;

namespace quil::ui {

class TfrmSplash : public QWidget {
    Q_OBJECT
public:
    explicit TfrmSplash(QWidget* pai = nullptr);
    // Changes the message line and paints it at once (the work that follows blocks the loop).
    void DefineMensagem(const QString& mensagem);
    QString Mensagem() const;

private:
    QLabel* lblMensagem_;
};

}  // namespace quil::ui
