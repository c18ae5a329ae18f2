#pragma once
// "Selecionar Empresas": the employers of the worker report. The grid lists "Inscrição" and
// "Razão Social" (the registration type in a hidden column); "&Imprimir" goes on to the order
// window with every employer (box checked) or the selected ones.
#include <functional>

#include "ui/TfrmModeloSelecaoEmpresaTrabalhador.h"

namespace quil {
class TIbxUtils;
}

namespace quil::ui {

class TfrmSelecaoEmpresa : public TfrmModeloSelecaoEmpresaTrabalhador {
    Q_OBJECT
public:
    explicit TfrmSelecaoEmpresa(TIbxUtils& db, QWidget* pai = nullptr);

    // Fills the grid with every employer; false when the database failed (logged; the caller
    // shows "RE0144").
    bool Carrega();
    int QuantidadeEmpresas() const;
    // What "&Imprimir" passes on now.
    TSelecaoTrabalhadores Selecao() const;
    // What "&Imprimir" does with it (default: the order window, modal).
    void DefineAoImprimir(std::function<void(const TSelecaoTrabalhadores&)> f) { aoImprimir_ = std::move(f); }

protected:
    void Imprime() override;

private:
    TIbxUtils& db_;
    std::function<void(const TSelecaoTrabalhadores&)> aoImprimir_;
};

}  // namespace quil::ui
