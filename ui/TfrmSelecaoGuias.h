#pragma once
// "Filtro de Pesquisa de Guia" ("&Relatórios" › "&Guias"): which guides to query — processed by
// the fund operator, issued for payment, or all — then the query window of that filter.
#include <QDialog>

#include "guides/TConsultaGuias.h"

class QPushButton;
class QRadioButton;

namespace quil {
class TArvore;
class TIbxUtils;
}  // namespace quil

namespace quil::ui {

class TfrmSelecaoGuias : public QDialog {
    Q_OBJECT
public:
    TfrmSelecaoGuias(TIbxUtils& db, TArvore* arvore, QWidget* pai = nullptr);
    // The chosen filter; false when no option is chosen.
    bool Filtro(FiltroGuias& filtro) const;
    // "&Consultar": "GR0264" without an option; "GR0087" when the filter finds no guide; else
    // the query window, modally.
    void btnConsultarClick();

    QRadioButton* rbProcessadas() const { return rbProcessadas_; }
    QRadioButton* rbInformativas() const { return rbInformativas_; }
    QRadioButton* rbTodas() const { return rbTodas_; }

private:
    TIbxUtils& db_;
    TArvore* arvore_;
    QRadioButton* rbProcessadas_;
    QRadioButton* rbInformativas_;
    QRadioButton* rbTodas_;
};

}  // namespace quil::ui
