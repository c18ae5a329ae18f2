#pragma once
// The responsible party's frame, shown on the tree's root and inside the first-run wizard:
// "Al&terar" moves the responsible party to editing (it may even move to another registration),
// "&Nova Empresa" starts a new employer. The responsible party is never deleted here.
#include "ui/TFrameEstabelecimento.h"

class QPushButton;

namespace quil::ui {

class TfrmResponsavel : public TFrameEstabelecimento {
    Q_OBJECT
public:
    TfrmResponsavel(TIbxUtils& db, TArvore& arvore, QWidget* pai = nullptr);

    QPushButton* btnEmpresa;

    // Editing from viewing (or, from the wizard, the first registration).
    void IniciaAlteracao();
    // The wizard's save: the checked fields inserted in one transaction. A failure is shown
    // ("0144" with its detail). Answers whether it was kept.
    bool GravaResponsavel();

    // "&Nova Empresa": the window starts a new employer.
    std::function<void()> aoNovaEmpresa;

protected:
    void SaiInscricao() override;
    void btnAlterarClick() override;
    void btnSalvarClick() override;
    void btnCancelarClick() override;

private:
    void VoltaVisualizacao();
};

}  // namespace quil::ui
