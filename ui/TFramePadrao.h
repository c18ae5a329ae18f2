#pragma once
// Base of the editing frames of the main window's right pane: a caption bar, the frame's own
// inputs and a button bar with "Al&terar", "Excl&uir", "&Salvar" and "&Cancelar". Viewing
// shows Alterar and Excluir; editing swaps them for Salvar and Cancelar in the same place and
// locks the rest of the window until the frame is saved or cancelled.
//
// The input helpers (auto-tab when a field is full, key filters) are installed per control.
#include <QFrame>
#include <functional>

class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace quil::ui {

// Editing mode shared by every frame.
enum ModoEdicao : int { meInclusao = 0, meAlteracao = 1, meVisualizacao = 2 };

class TFramePadrao : public QFrame {
    Q_OBJECT
public:
    explicit TFramePadrao(const QString& titulo = QStringLiteral("Cadastro de ..."), QWidget* pai = nullptr);
    ~TFramePadrao() override;

    static int ModoEdicaoAtual();
    static void DefineModoEdicao(int modo);

    // Shows the frame's business object.
    virtual void CarregaTela() = 0;
    // Checks the inputs before saving.
    virtual bool ValidaTela() { return true; }
    // Empties every input: texts cleared, combo boxes without selection, numbers at 0.
    virtual void LimpaTela();

    // Viewing (true) or editing (false): the buttons swap and the window follows through
    // aoAlternarEdicao.
    void AlternaEdicao(bool visualizando);

    QLabel* lblTitulo;
    QPushButton* btnAlterar;
    QPushButton* btnExcluir;
    QPushButton* btnSalvar;
    QPushButton* btnCancelar;

    // Set by the main window: the tree, tabs, menu and toolbar follow the viewing flag; and the
    // selected node is shown again after a cancel.
    std::function<void(bool visualizando)> aoAlternarEdicao;
    std::function<void()> aoCancelar;

    // --- Input helpers ---
    enum class Filtro { SomenteNumeros, SomenteChr, SomenteAlfaNumerico };
    // Typed characters outside the class are dropped (Backspace and moving keys pass).
    static void AplicaFiltro(QLineEdit* edit, Filtro filtro);
    // Moves the focus on when the edit is full (its maximum length; a date at 10 characters).
    static void MudaFoco(QLineEdit* edit);
    static void MudaFocoData(QLineEdit* edit);
    // Moves the focus on after a choice in the list.
    static void MudaFocoCombo(QComboBox* combo);

protected:
    void showEvent(QShowEvent* evento) override;
    bool eventFilter(QObject* alvo, QEvent* evento) override;

    // Where a derived frame puts its inputs (between the caption and the buttons).
    QVBoxLayout* Corpo() const { return corpo_; }
    // The button bar (a stretch, then Alterar, Salvar, Excluir, Cancelar).
    QHBoxLayout* BarraBotoes() const { return barra_; }

    virtual void btnAlterarClick();
    virtual void btnSalvarClick();
    virtual void btnCancelarClick();
    virtual void btnExcluirClick() {}

private:
    QVBoxLayout* corpo_;
    QHBoxLayout* barra_;
};

}  // namespace quil::ui
