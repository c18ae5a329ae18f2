#pragma once
// "Detalhes do Recolhimento por Empregado": one worker's four components as the simulation
// computes them, each with how it was reached (due-date case, index and its table, JAM factor
// and competence, rates, steps). "&Anterior" and "&Próximo" walk the worker rows in the order
// the simulation window shows them.
#include <QDialog>
#include <array>
#include <vector>

#include "ui/TfrmSimulaMovimento.h"

class QLabel;
class QPlainTextEdit;

namespace quil::ui {

class TfrmDetalhesRecolEmp : public QDialog {
    Q_OBJECT
public:
    // chaves: the rows to walk, in order; atual: the one to show first.
    TfrmDetalhesRecolEmp(std::vector<ChaveVinculo> chaves, int atual, FuncaoDetalhe detalha, QWidget* pai = nullptr);

    // Computes and shows the current row. On failure shows the calculation's message (six
    // digits) and keeps what was shown; answers whether it succeeded.
    bool Preenche();
    void Anterior();
    void Proximo();

    int Atual() const { return atual_; }
    QPushButton* BotaoAnterior() const { return btnAnterior_; }
    QPushButton* BotaoProximo() const { return btnProximo_; }

private:
    bool Move(int destino);
    void HabilitaBotoes();

    std::vector<ChaveVinculo> chaves_;
    int atual_;
    FuncaoDetalhe detalha_;
    QLabel* lblEmpresa_;
    QLabel* lblDataPagamento_;
    QLabel* lblPis_;
    QLabel* lblNome_;
    QLabel* lblMovimentacao_;
    QLabel* lblAvisoPrevio_;
    // Per component: due date, remuneration (balance for the fine), deposit, JAM, contribution,
    // fine, fine on the contribution.
    std::array<std::array<QLabel*, 7>, 4> valores_{};
    std::array<QPlainTextEdit*, 4> memorias_{};
    QLabel* lblTotalTrabalhador_;
    QLabel* lblTotal_;
    QPushButton* btnAnterior_;
    QPushButton* btnProximo_;
};

}  // namespace quil::ui
