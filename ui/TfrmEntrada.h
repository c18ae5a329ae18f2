#pragma once
// The first-run wizard, shown when the database holds no establishment: import a payroll file,
// register the responsible party in its own responsible frame, or restore a backup (of this
// version or of 1.3.3). It ends by "&Cancelar" or when one of these got an establishment in.
#include <QDialog>
#include <functional>
#include <string>

class QPushButton;
class QRadioButton;
class QWidget;

namespace quil {
class TArvore;
class TIbxUtils;
class TTabelasReferencia;
}  // namespace quil

namespace quil::ui {

class TfrmResponsavel;

class TfrmEntrada : public QDialog {
    Q_OBJECT
public:
    TfrmEntrada(TIbxUtils& db, TArvore& arvore, QWidget* pai = nullptr);
    ~TfrmEntrada() override;

    void DefineTabelas(const TTabelasReferencia* tabelas);

    enum Opcao { opFolha, opResponsavel, opRestaurar, opRestaurarAntigo };
    void SelecionaOpcao(Opcao opcao);
    // "&Avançar" on the selected option.
    void btnAvancarClick();
    void btnVoltarClick();
    // Whether the registration form (the embedded frame) is showing.
    bool Registrando() const;

    QRadioButton* rbtFolha;
    QRadioButton* rbtResponsavel;
    QRadioButton* rbtRestaurar;
    QRadioButton* rgroupRestoreSQL;
    QPushButton* btnVoltar;
    QPushButton* btnAvancar;
    QPushButton* btnCancelar;
    TfrmResponsavel* frmResponsavel;

    // The payroll file chosen by the user (default: the open dialog); empty to give up.
    std::function<std::string()> escolheFolha;
    // The import of a chosen file; answers whether it succeeded (default: the background job
    // with its progress window).
    std::function<bool(const std::string&)> importaFolha;

    // The restore of a backup archive: format 0 this version's, 1 the 1.3.3 one. Filled by the
    // backup window; until it exists the user is told that restoring is not available.
    static std::function<void(QWidget* pai, int formato)>& Restauracao();

protected:
    void showEvent(QShowEvent* evento) override;

private:
    void MostraCadastro(bool mostra);
    void Restaura(int formato);

    TIbxUtils& db_;
    QWidget* paineis_[2] = {nullptr, nullptr};
};

}  // namespace quil::ui
