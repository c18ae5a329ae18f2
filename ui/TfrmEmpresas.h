#pragma once
// The employer frame, shown on an employer of the tree: alteration (the key stays), deletion
// with the employer's workers, and the registration of a new employer from the root.
// "&Novo Trabalhador" asks the window for a new worker of this employer.
#include "ui/TFrameEstabelecimento.h"

class QComboBox;
class QPushButton;

namespace quil::ui {

class TfrmEmpresas : public TFrameEstabelecimento {
    Q_OBJECT
public:
    TfrmEmpresas(TIbxUtils& db, TArvore& arvore, QWidget* pai = nullptr);

    QPushButton* btnEmpregado;

    // A new employer; only while the tree's root is selected.
    void IniciaInclusao();
    void IniciaAlteracao();
    // Asks, then deletes the selected employer with its workers and takes its node away.
    void ExcluiEmpresaSelecionada();
    // The CNAE, FPAS and SIMPLES lists from the reference tables.
    void PreencheListas();
    // Shows the loaded employer (the lists are read on the first display).
    void CarregaTela() override;

    std::function<void()> aoNovoTrabalhador;
    // The responsible frame's "&Nova Empresa" comes back when this frame is done.
    std::function<void()> aoConcluir;

protected:
    void SaiInscricao() override;
    void btnAlterarClick() override;
    void btnSalvarClick() override;
    void btnCancelarClick() override;
    void btnExcluirClick() override;

private:
    void BotoesEdicao();
    void BotoesVisualizacao();
    void Conclui();
    bool listasPreenchidas_ = false;
};

}  // namespace quil::ui
