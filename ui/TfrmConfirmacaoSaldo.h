#pragma once
// "Confirmação de Atualização de Saldo Rescisório": the accounts of a balance load whose links
// are already in the collection, for the user to mark and save. Thin over TConfirmacaoSaldo.
#include <QDialog>

class QCheckBox;
class QPushButton;
class QStandardItem;
class QStandardItemModel;
class QTableView;

namespace quil {
class TConfirmacaoSaldo;
}

namespace quil::ui {

class TfrmConfirmacaoSaldo : public QDialog {
    Q_OBJECT
public:
    explicit TfrmConfirmacaoSaldo(TConfirmacaoSaldo& confirmacao, QWidget* pai = nullptr);

    // "&Salvar": "CT0230" when nothing is marked; otherwise "Confirmar dados?" and, on Yes, the
    // marked accounts are written and the window closes. A database failure is shown ("CT0144",
    // with its text) and the window stays.
    bool Salva();

    QTableView* Grade() const { return dbgContas_; }
    QStandardItemModel* Modelo() const { return modelo_; }
    QCheckBox* MarcarTodas() const { return chkTodas_; }
    QPushButton* BotaoSalvar() const { return btnSalvar_; }

private:
    void ContaMarcada(QStandardItem* item);
    void Preenche();

    TConfirmacaoSaldo& confirmacao_;
    QTableView* dbgContas_ = nullptr;
    QStandardItemModel* modelo_ = nullptr;
    QCheckBox* chkTodas_ = nullptr;
    QPushButton* btnSalvar_ = nullptr;
    bool copiando_ = false;
};

}  // namespace quil::ui
