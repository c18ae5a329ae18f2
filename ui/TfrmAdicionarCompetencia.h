#pragma once
// "Adicionar Competência": one balance complement typed by the user — the month ("01" to
// "12"), the year (1967 to the current year) and the remuneration. "&Salvar" closes it only
// when the complement frame's form accepts the three; "&Cancelar" closes it empty.
#include <QDialog>
#include <string>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace quil::ui {

class TFormComplementos;

class TfrmAdicionarCompetencia : public QDialog {
    Q_OBJECT
public:
    TfrmAdicionarCompetencia(TFormComplementos& form, QWidget* pai = nullptr);

    // What was accepted, as typed: the month ("05"), the year (four digits), the amount ("1.500,00").
    std::string Mes() const;
    std::string Ano() const;
    std::string Remuneracao() const;

    QComboBox* cmbMes = nullptr;
    QComboBox* cmbAno = nullptr;
    QLineEdit* edtRemuneracao = nullptr;
    QPushButton* btnSalvar = nullptr;
    QPushButton* btnCancelar = nullptr;

private:
    void btnSalvarClick();

    TFormComplementos& form_;
};

}  // namespace quil::ui
