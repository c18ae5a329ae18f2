#pragma once
// "Consulta Saldo Rescisório": the loaded balances per employer and per worker. Prints the
// employer's or the worker's statement, finds an employer or a worker, and deletes the loaded
// balances of links still open (TExclusaoSaldoCarregado), in one transaction.
//
// The selection form TfrmSelecaoConsultaSaldo is the same window with the employer tab only:
// it lets the user choose one employer when a searched worker has balances under several.
#include <QDialog>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "registry/TContaEmpregado.h"
#include "registry/TEmpresa.h"
#include "reports/CatalogoRelatorios.h"
#include "ui/RegrasConsultaSaldo.h"

class QLineEdit;
class QPushButton;
class QStandardItemModel;
class QTabWidget;
class QTableView;

namespace quil {
class TArvore;
}

namespace quil::ui {

class TfrmSelecaoConsultaSaldo;

class TfrmConsultaSaldoCarregadoIS : public QDialog {
    Q_OBJECT
public:
    TfrmConsultaSaldoCarregadoIS(TIbxUtils& db, TArvore& arvore, QWidget* pai = nullptr);
    ~TfrmConsultaSaldoCarregadoIS() override;

    // Fills the employer grid from the list given, or from every employer with balances;
    // answers whether there is one. A load failure shows "SR0144" and answers false.
    bool CarregaEmpresas(TEmpresa* lista = nullptr);
    void CarregaTrabalhadores(int tipo, int64_t numero);

    // The commands, as the buttons run them.
    void Imprime();
    void Localiza();
    void Exclui();
    // The search with a key already typed ("INSCRICAO-…", "PIS/PASEP-…", …).
    void LocalizaChave(const std::string& chave);

    // Hooks: how a built report is shown (default: the preview or its message) and how an
    // employer is chosen among several (default: the selection form, modal).
    std::function<void(const TResultadoRelatorio&)> aoMostrarRelatorio;
    std::function<bool(int64_t pis, int& tipo, int64_t& numero)> aoEscolherEmpresa;

    // For the tests and the selection form.
    QTabWidget* Abas() const { return pgc_; }
    QTableView* GradeEmpresa() const { return dbgEmpresa_; }
    QTableView* GradeTrabalhador() const { return dbgTrabalhador_; }
    QStandardItemModel* ModeloEmpresa() const { return modeloEmpresa_; }
    QStandardItemModel* ModeloTrabalhador() const { return modeloTrabalhador_; }
    QPushButton* BotaoLocalizar() const { return btnLocalizar_; }
    QPushButton* BotaoExcluir() const { return btnExcluir_; }
    QPushButton* BotaoImprimir() const { return btnImprimir_; }
    AbaSaldo AbaAtual() const;
    // Moves to the tab as a click on it would (the change may be refused).
    bool MudaAba(AbaSaldo destino);
    void SelecionaEmpresa(int linha);
    void SelecionaTrabalhador(int linha);
    int LinhaEmpresaSelecionada() const;
    int LinhaTrabalhadorSelecionada() const;
    // The registration type and number of an employer row.
    std::pair<int, int64_t> EmpresaDaLinha(int linha) const;

protected:
    void showEvent(QShowEvent* evento) override;
    // The selection form: only the employer tab, "&Selecionar" in place of "&Imprimir".
    void ModoSelecao();
    TIbxUtils& BD() { return db_; }
    bool selecao_ = false;

private:
    void MontaJanela();
    void AbaMudou(int nova);
    bool SaiDaEmpresa();
    void AtualizaBotoes();
    void ImprimeEmpresa();
    void ImprimeTrabalhador();
    void ExcluiEmpresa();
    void ExcluiTrabalhador();
    void MostraEmpresaNaAba(int tipo, int64_t numero);
    int LinhaDaEmpresa(int tipo, int64_t numero) const;
    int LinhaDoPis(int64_t pis) const;
    void AtualizaTotalEmpresa(int linha, double total);
    void MostraRelatorioPadrao(const TResultadoRelatorio& r);

    TIbxUtils& db_;
    TArvore& arvore_;
    std::unique_ptr<TEmpresa> empresas_;
    std::unique_ptr<TContaSaldoTrabalhador> contas_;
    int tipoCarregado_ = 0;       // the employer whose workers the worker grid shows
    int64_t numeroCarregado_ = 0;
    int linhaSalva_ = -1;         // the employer row selected when the worker tab was opened
    double totalEmpresa_ = 0;
    int abaAnterior_ = 0;

    QTabWidget* pgc_ = nullptr;
    QTableView* dbgEmpresa_ = nullptr;
    QTableView* dbgTrabalhador_ = nullptr;
    QStandardItemModel* modeloEmpresa_ = nullptr;
    QStandardItemModel* modeloTrabalhador_ = nullptr;
    QLineEdit* edtInscricao_ = nullptr;
    QLineEdit* edtRazao_ = nullptr;
    QPushButton* btnLocalizar_ = nullptr;
    QPushButton* btnExcluir_ = nullptr;
    QPushButton* btnImprimir_ = nullptr;
    QPushButton* btnFechar_ = nullptr;
    QWidget* painelBotoes_ = nullptr;
};

// "Seleção de Conta Saldo": the employers holding an account of one worker; closing with
// "&Selecionar" (or a double click) answers the chosen employer.
class TfrmSelecaoConsultaSaldo : public TfrmConsultaSaldoCarregadoIS {
    Q_OBJECT
public:
    TfrmSelecaoConsultaSaldo(TIbxUtils& db, TArvore& arvore, QWidget* pai = nullptr);
    // The employers of the PIS; false when none (or the load failed).
    bool CarregaDoPis(int64_t pis);
    // The chosen row's type and number (valid after accept()).
    int TipoEscolhido() const { return tipo_; }
    int64_t NumeroEscolhido() const { return numero_; }
    void Seleciona();

private:
    int tipo_ = 0;
    int64_t numero_ = 0;
};

}  // namespace quil::ui
