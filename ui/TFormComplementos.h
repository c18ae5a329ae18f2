#pragma once
// What the complementary-data frame does, without widgets: the link's header, its complements
// in three tabs (one per kind, each with its message prefix "43", "44", "45"), the totals, which
// buttons are offered, and adding and deleting a complement with the checks of the "Adicionar
// Competência" dialog. The frame and the dialog copy this to their controls and show the
// answers; the tests drive it directly.
#include <memory>
#include <string>
#include <vector>

#include "calculation/TComplementoSaldo.h"
#include "registry/ChaveVinculo.h"

namespace quil {
class TTrabalhador;
}

namespace quil::ui {

// One row of a tab's grid.
struct TLinhaComplemento {
    int ano = 0;
    int mes = 0;
    double remuneracao = 0;
    double deposito = 0;
    std::string Competencia() const;  // "MM/YYYY"
};

// How a step of the frame ended: what to show, and where things go next.
struct TResultadoComplemento {
    bool feito = false;                  // written (or, for a check, passed)
    std::string codigo;                  // with the tab's prefix ("430290"); empty: nothing to show
    int tipo = 0;                        // mtErro, mtInformacao or mtConfirmacao
    std::vector<std::string> parametros; // replacements ("0372": competence and edital date)
    bool focoNoMes = false;              // the dialog's month list takes the focus
    bool focoNaArvore = false;           // the tree takes the focus back
    // Nothing was kept: the tree and the frame are rebuilt from the database.
    bool reconstroi = false;
};

class TFormComplementos {
public:
    static constexpr int kAbas = 3;

    TFormComplementos(TIbxUtils& db, TTrabalhador& trabalhador);

    // The link of a tree entry in its state (0 to 3); the trabalhador given at construction
    // is loaded with it. False (and "0144" logged) when it cannot be read.
    bool Carrega(const ChaveVinculo& chave, int estado);
    // Lets go of everything that holds the database (the program is closing); the form is not
    // used again.
    void Libera();
    // Reads the link shown again (after a write).
    bool Recarrega() { return Carrega(chave_, estado_); }

    const ChaveVinculo& Chave() const { return chave_; }
    int Estado() const { return estado_; }
    // "Empresa:" and "Trabalhador:" of the header.
    const std::string& Empresa() const { return empresa_; }
    const std::string& Trabalhador() const { return trabalhador_; }

    // The active tab (0 "Não Recolhidos", 1 "Recolhidos e Não Processados", 2 "Recolhidos e
    // Não Individualizados"): the kind is the tab + 1, the prefix "43" + the tab.
    int Aba() const { return aba_; }
    void DefineAba(int aba);
    std::string Prefixo() const;
    const std::vector<TLinhaComplemento>& Linhas(int aba) const { return linhas_[aba]; }

    // --- Totals ---
    // VR_DISSIDIO when > 0, else the termination balance with its JAM.
    double SaldoAtualizado() const { return saldoAtualizado_; }
    double TotalAba(int aba) const;
    // The deposits and JAMs of the three termination components, for a closed link only.
    bool MostraTotalZevo() const { return Fechado(); }
    double TotalZevo() const { return totalZevo_; }
    // The balance for the termination: the first line, the complements' total as stored, and the
    // termination components once the link is closed.
    double TotalSaldo() const;

    // --- Buttons ---
    bool Fechado() const { return estado_ == 2 || estado_ == 3; }
    bool NovoHabilitado() const { return carregado_ && !Fechado(); }
    bool ExcluirHabilitado() const { return NovoHabilitado() && !linhas_[aba_].empty(); }
    bool SimulacaoHabilitada() const { return carregado_ && estado_ == 1; }
    // Why a button is off, for the status bar (empty when it is on).
    std::string MotivoNovo() const;
    std::string MotivoExcluir() const;
    std::string MotivoSimulacao() const;

    // --- Adding ("&Novo Complemento") ---
    // Before the dialog opens: an open collection ("0062", focus back to the tree) and a link
    // that may have complements ("0277").
    TResultadoComplemento IniciaInclusao();
    // The dialog's "&Salvar": month "01".."12" ("0278" when none), year ("0279"), remuneration
    // as typed ("0274" when empty or 0), the competence rules (focus to the month), a complement
    // of the same kind and competence already stored ("0292").
    TResultadoComplemento ValidaDialogo(const std::string& mes, const std::string& ano,
                                        const std::string& remuneracao);
    // After the dialog: the complement and the link's total in one transaction; "0078" and the
    // tab shows the row, "0372" with the competence and the edital date, or "0144" with nothing
    // kept.
    TResultadoComplemento Inclui(const std::string& mes, const std::string& ano, const std::string& remuneracao);

    // --- Deleting ("Excl&uir") ---
    // "0290" on an empty tab; otherwise the question "0036" (default No).
    TResultadoComplemento IniciaExclusao() const;
    // The row of the active tab with the link's total in one transaction; "0068", or "0144"
    // with nothing kept.
    TResultadoComplemento Exclui(int linha);

private:
    TResultadoComplemento Falha(const std::string& codigo, int tipo);

    TIbxUtils& db_;
    TTrabalhador& trabalhadorObj_;
    std::unique_ptr<TComplementoSaldo> complemento_;
    ChaveVinculo chave_;
    int estado_ = 0;
    bool carregado_ = false;
    int aba_ = 0;
    std::string empresa_, trabalhador_;
    std::vector<TLinhaComplemento> linhas_[kAbas];
    double saldoAtualizado_ = 0;
    double totalGravado_ = 0;  // VR_DEPOSITO_CMPLO_SALDO
    double totalZevo_ = 0;
};

}  // namespace quil::ui
