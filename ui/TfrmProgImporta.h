#pragma once
// Modal progress window of the background file jobs: up to four stages with their
// in-progress and done marks, a progress bar and "&Cancelar".
#include <QDialog>
#include <functional>

#include "files/TTarefaArquivo.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

namespace quil::ui {

class TfrmProgImporta : public QDialog {
    Q_OBJECT
public:
    TfrmProgImporta(TProgressoCompartilhado& progresso, std::function<bool()> terminou, QWidget* pai = nullptr);

    // The waiting step of ExecutaTarefa for the window program.
    static EsperaTarefa Espera(QWidget* pai = nullptr);

protected:
    void reject() override;  // Esc and Alt+F4 do not close it
    void closeEvent(QCloseEvent* e) override;

private:
    void Atualiza();

    TProgressoCompartilhado& progresso_;
    std::function<bool()> terminou_;
    QLabel* marcas_[4];
    QLabel* rotulos_[4];
    QProgressBar* barra_;
    QPushButton* cancelar_;
    QTimer* relogio_;
    bool podeFechar_ = false;
};

}  // namespace quil::ui
