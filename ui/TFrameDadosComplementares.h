#pragma once
// "Complemento de Saldo do Trabalhador", the frame of a link in the "&Movimento" tab: the
// employer and the worker, the link's balance complements in three tabs (one per kind), the
// totals of the balance for the termination, and "&Novo Complemento", "Excl&uir" and
// "&Simulação". A thin view over TFormComplementos: the rules live there.
#include <functional>

#include "ui/TFormComplementos.h"
#include "ui/TFramePadrao.h"

class QFormLayout;
class QLabel;
class QLineEdit;
class QTabWidget;
class QTableView;

namespace quil::ui {

class TModeloComplementos;

class TFrameDadosComplementares : public TFramePadrao {
    Q_OBJECT
public:
    TFrameDadosComplementares(TIbxUtils& db, TTrabalhador& trabalhador, QWidget* pai = nullptr);

    TFormComplementos& Form() { return form_; }
    // Reads the link of a tree entry and shows it. False when it could not be read (logged).
    bool Mostra(const ChaveVinculo& chave, int estado);
    // Copies the form to the controls.
    void CarregaTela() override;

    // "&Novo Complemento": the checks, the dialog, the write.
    void btnAdicionarClick();

    QPushButton* btnAdicionar = nullptr;
    QPushButton* btnSimulacao = nullptr;
    QTabWidget* PageControl2 = nullptr;
    QTableView* Grade(int aba) const { return grades_[aba]; }
    QLineEdit* Total(const char* nome) const;

    // Set by the main window.
    std::function<void()> aoSimular;
    // After a complement was written or deleted: the window shows the link again.
    std::function<void()> aoGravar;
    // A write failed and nothing was kept: the window rebuilds the tree from the database.
    std::function<void()> aoFalhar;
    // The focus goes back to the tree ("0062").
    std::function<void()> aoFocarArvore;

protected:
    void btnExcluirClick() override;

private:
    void Apos(const TResultadoComplemento& r);

    TFormComplementos form_;
    QLabel* lblEmpresa_ = nullptr;
    QLabel* lblTrabalhador_ = nullptr;
    QLabel* lblAvisoZevo_ = nullptr;
    QFormLayout* totais_ = nullptr;
    QTableView* grades_[TFormComplementos::kAbas] = {};
    TModeloComplementos* modelos_[TFormComplementos::kAbas] = {};
};

}  // namespace quil::ui
