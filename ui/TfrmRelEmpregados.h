#pragma once
// "Relatório de Trabalhadores": the worker order of the report (" Ordenado por ": PIS/PASEP,
// name, admission date or category) and "&Imprimir", which builds the report of the employers
// chosen before and shows it. The window cannot be closed while the report is being made.
#include <QDialog>
#include <functional>

#include "reports/TRelTrabalhadores.h"

class QButtonGroup;
class QPushButton;

namespace quil {
class TIbxUtils;
}

namespace quil::ui {

class TfrmRelEmpregados : public QDialog {
    Q_OBJECT
public:
    TfrmRelEmpregados(TIbxUtils& db, TSelecaoTrabalhadores selecao, QWidget* pai = nullptr);

    // The selection with the order of the checked button.
    TSelecaoTrabalhadores Selecao() const;
    QButtonGroup* Ordens() const { return ordens_; }
    bool Imprimindo() const { return imprimindo_; }
    void Imprime();
    // How the report is shown (default: the preview, or its message).
    void DefineExibicao(std::function<void(QWidget*, const std::function<TResultadoRelatorio()>&)> f) {
        exibe_ = std::move(f);
    }

protected:
    void closeEvent(QCloseEvent* evento) override;
    void reject() override;

private:
    TIbxUtils& db_;
    TSelecaoTrabalhadores selecao_;
    QButtonGroup* ordens_ = nullptr;
    QPushButton* btnImprimir_ = nullptr;
    QPushButton* btnFechar_ = nullptr;
    bool imprimindo_ = false;
    std::function<void(QWidget*, const std::function<TResultadoRelatorio()>&)> exibe_;
};

}  // namespace quil::ui
