#pragma once
// "Solicitação de Reenvio de Guias Processadas na KORVA": the guides are typed one by one
// (registration, payment date, typeable line in eight fields) into a list, then the request is
// written, sent and recorded. The checks and the request live in TFormReenvio and
// TSolicitacaoReenvio; the window only copies values and shows codes.
#include <array>

#include <QDialog>

#include "guides/TSolicitacaoReenvio.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace quil {

class IConectividade;
class TIbxUtils;

class TfrmReenvioArqProcessado : public QDialog {
public:
    TfrmReenvioArqProcessado(TIbxUtils& db, IConectividade& conectividade, QWidget* pai = nullptr);

    void BtnIncluirClick();
    void BtnSolicitarClick();
    void LimparCampos();

    TFormReenvio& Form() { return form_; }
    QComboBox* Tipo() const { return tipo_; }
    QLineEdit* Inscricao() const { return inscricao_; }
    QLineEdit* Data() const { return data_; }
    QLineEdit* Barras(int k) const { return barras_[k]; }
    QTableWidget* Grade() const { return grade_; }

private:
    void CopiaCampos();
    void Foco(int campo);
    void AtualizaGrade();
    void MudaTipo();

    TIbxUtils& db_;
    IConectividade& conectividade_;
    TFormReenvio form_;
    QComboBox* tipo_;
    QLineEdit* inscricao_;
    QLineEdit* data_;
    std::array<QLineEdit*, 8> barras_{};
    QTableWidget* grade_;
    QPushButton* incluir_;
    QPushButton* solicitar_;
    QPushButton* fechar_;
};

}  // namespace quil
