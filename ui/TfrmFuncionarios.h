#pragma once
// The worker frame ("Cadastro de Trabalhador"): the worker, the link and its termination data on
// two pages, "Dados Cadastrais" and "Dados Financeiros". A thin view over TFormTrabalhador:
// it copies the inputs to the form, runs the form's rule for the input that changed and copies
// the form back; enabling, checks, questions and writing all live in the form.
#include <array>
#include <cstdint>
#include <functional>

#include "calculation/TFormTrabalhador.h"
#include "ui/TFramePadrao.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QTabWidget;

namespace quil {
class TTrabalhador;
}

namespace quil::ui {

class TfrmFuncionarios : public TFramePadrao {
    Q_OBJECT
public:
    TfrmFuncionarios(TIbxUtils& db, TArvore& arvore, QWidget* pai = nullptr);

    // The reference lists of the combo boxes (default: the application's), read on first show.
    void DefineTabelas(const TTabelasReferencia* tabelas);
    // The worker object the main window loads for the selected link.
    void DefineTrabalhador(TTrabalhador* trabalhador) { trabalhador_ = trabalhador; }

    // Shows the worker object (viewing).
    void CarregaTela() override;
    // A new worker or link under the employer: the frame opens empty for editing, the PIS first.
    bool IniciaInclusao(int tipo, int64_t numero);
    // The same as the frame's "Al&terar" and "Excl&uir" (the main menu's F8 and F9).
    void Altera() { btnAlterarClick(); }
    void Exclui() { btnExcluirClick(); }

    TFormTrabalhador& Form() { return form_; }
    QTabWidget* Paginas() const { return paginas_; }
    QWidget* Entrada(CampoTrabalhador campo) const { return entradas_[static_cast<int>(campo)]; }
    QPushButton* btnFinsResc = nullptr;         // "..."
    QPushButton* btnOcorrenciaSaldo = nullptr;  // "&Ocorrência Saldo"

    // Set by the main window.
    std::function<void(IdNo no)> aoSalvar;          // written: the node to show
    std::function<void(IdNo no)> aoExcluir;         // after a delete, whatever its end
    std::function<void()> aoReconstruirArvore;      // a failed save read the tree again
    std::function<void()> aoOcorrenciaSaldo;

    // Copies the controls to the form (what a save reads).
    void Coleta();
    // Copies the form to the controls.
    void Aplica();

protected:
    void btnAlterarClick() override;
    void btnSalvarClick() override;
    void btnCancelarClick() override;
    void btnExcluirClick() override;

private:
    void CriaPaginaCadastrais(QWidget* pagina);
    void CriaPaginaFinanceiros(QWidget* pagina);
    void PreencheListas();
    void Conecta(CampoTrabalhador campo);
    void Muda(CampoTrabalhador campo);
    void AplicaEfeito(const TFormTrabalhador::Efeito& efeito);
    void Foco(CampoTrabalhador campo);
    std::string TextoDaEntrada(CampoTrabalhador campo) const;
    void SelecionaContas();
    void Mostra(const TRespostaTrabalhador& r);

    TIbxUtils& db_;
    TFormTrabalhador form_;
    TTrabalhador* trabalhador_ = nullptr;
    const TTabelasReferencia* tabelas_ = nullptr;
    bool listasPreenchidas_ = false;
    bool aplicando_ = false;
    QTabWidget* paginas_ = nullptr;
    QLabel* lblEmpresa_ = nullptr;
    QLabel* lblEmpresaFinanceiros_ = nullptr;
    QLabel* lblTrabalhador_ = nullptr;
    QLabel* lblPensao_ = nullptr;
    std::array<QWidget*, kCamposTrabalhador> entradas_{};
};

}  // namespace quil::ui
