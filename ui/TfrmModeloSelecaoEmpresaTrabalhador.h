#pragma once
// Model of the selection windows of the reports ("Selecionar Empresa"): a grid of rows, the
// "&Selecionar Todas" box and "&Imprimir". The box and the grid follow the rules of
// RegrasSelecaoEmpresa; a click on a column heading sorts the grid and sets the order the
// descendant passes on.
#include <QDialog>

#include "reports/TRelTrabalhadores.h"

class QCheckBox;
class QPushButton;
class QTableWidget;

namespace quil::ui {

class TfrmModeloSelecaoEmpresaTrabalhador : public QDialog {
    Q_OBJECT
public:
    explicit TfrmModeloSelecaoEmpresaTrabalhador(QWidget* pai = nullptr);

    QTableWidget* Grade() const { return grade_; }
    QCheckBox* CaixaTodas() const { return caixaTodas_; }
    QPushButton* BotaoImprimir() const { return btnImprimir_; }
    TOrdemEmpresaRel Ordem() const { return ordem_; }
    // Rows selected in the grid, in the grid's order.
    std::vector<int> LinhasSelecionadas() const;

    // What the user's actions do (also for the tests).
    void MarcaTodas(bool marcada);
    void CliqueNaGrade();
    void CliqueNoTitulo(int coluna);

protected:
    // After the grid was filled: sort, order from the sort column, first row, buttons.
    void GradePreenchida();
    virtual void Imprime() = 0;

private:
    QTableWidget* grade_ = nullptr;
    QCheckBox* caixaTodas_ = nullptr;
    QPushButton* btnImprimir_ = nullptr;
    TOrdemEmpresaRel ordem_ = TOrdemEmpresaRel::RazaoSocial;
    bool pelaGrade_ = false;  // the box is being changed by a click in the grid
};

}  // namespace quil::ui
