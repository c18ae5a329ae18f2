#pragma once
// "Solicitação de Arquivo de Saldo Rescisório": the user marks employers and their workers and
// sends the balance request of the marked workers. Thin over TSelecaoSolicitacaoSaldo; closes
// once the fund operator has accepted the request.
#include <QDialog>

#include "guides/TSelecaoSolicitacaoSaldo.h"

class QPushButton;
class QStandardItem;
class QStandardItemModel;
class QTableView;

namespace quil {
class IConectividade;
class TIbxUtils;
}  // namespace quil

namespace quil::ui {

class TfrmSolicitacaoSaldo : public QDialog {
    Q_OBJECT
public:
    TfrmSolicitacaoSaldo(TIbxUtils& db, IConectividade& conectividade, QWidget* pai = nullptr);

    // Fills the employer grid; false when there is no link to offer, or on a database error
    // (shown here, "SS0144").
    bool Carrega();
    // Shows the workers of an employer row in the worker grid.
    void MostraEmpresa(int linha);
    // "&Solicitar": "SS0116" / "SS0228" when the marks do not make a request; otherwise the
    // request is written and sent, and the window closes when it was accepted.
    bool Solicita();

    QTableView* GradeEmpresa() const { return dbgEmpresa_; }
    QTableView* GradeTrabalhador() const { return dbgTrabalhador_; }
    QStandardItemModel* ModeloEmpresa() const { return modeloEmpresa_; }
    QStandardItemModel* ModeloTrabalhador() const { return modeloTrabalhador_; }
    QPushButton* BotaoSolicitar() const { return btnSolicitar_; }
    const TSelecaoSolicitacaoSaldo& Selecao() const { return selecao_; }

    static constexpr const char* kTitulo = "Solicitação de Arquivo de Saldo Rescisório";

private:
    void EmpresaMarcada(QStandardItem* item);
    void TrabalhadorMarcado(QStandardItem* item);
    void AtualizaMarcas();

    TIbxUtils& db_;
    IConectividade& conectividade_;
    TSelecaoSolicitacaoSaldo selecao_;
    QTableView* dbgEmpresa_ = nullptr;
    QTableView* dbgTrabalhador_ = nullptr;
    QStandardItemModel* modeloEmpresa_ = nullptr;
    QStandardItemModel* modeloTrabalhador_ = nullptr;
    QPushButton* btnSolicitar_ = nullptr;
    int empresaAtual_ = -1;
    bool copiando_ = false;  // the grids are being set from the selection
};

}  // namespace quil::ui
