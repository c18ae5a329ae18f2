#pragma once
// The guide query "Consulta de Guias": the employer guides under a filter on the "Empresa" tab,
// the worker guides of the one chosen on the "Trabalhador" tab; printing of the employer guides
// or of the worker receipts, search, and deletion of guides with the tree's links following.
// TfrmSelecaoConsultaGuias is the same window used to pick one guide.
#include <QAbstractTableModel>
#include <QDialog>
#include <string>
#include <vector>

#include "guides/TConsultaGuias.h"
#include "ui/RegrasGuias.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableView;

namespace quil {
class TArvore;
class TIbxUtils;
}  // namespace quil

namespace quil::ui {

class TModeloGuiasEmpresa : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;
    void Define(std::vector<TLinhaGuiaEmpresa> linhas);
    const std::vector<TLinhaGuiaEmpresa>& Linhas() const { return linhas_; }
    int rowCount(const QModelIndex& pai = {}) const override;
    int columnCount(const QModelIndex& pai = {}) const override;
    QVariant data(const QModelIndex& indice, int papel = Qt::DisplayRole) const override;
    QVariant headerData(int secao, Qt::Orientation orientacao, int papel = Qt::DisplayRole) const override;
    // "Inscrição" sorts by type and number.
    void sort(int coluna, Qt::SortOrder ordem = Qt::AscendingOrder) override;

private:
    std::vector<TLinhaGuiaEmpresa> linhas_;
};

class TModeloGuiasTrabalhador : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;
    void Define(std::vector<TLinhaGuiaTrabalhador> linhas);
    const std::vector<TLinhaGuiaTrabalhador>& Linhas() const { return linhas_; }
    int rowCount(const QModelIndex& pai = {}) const override;
    int columnCount(const QModelIndex& pai = {}) const override;
    QVariant data(const QModelIndex& indice, int papel = Qt::DisplayRole) const override;
    QVariant headerData(int secao, Qt::Orientation orientacao, int papel = Qt::DisplayRole) const override;
    void sort(int coluna, Qt::SortOrder ordem = Qt::AscendingOrder) override;

private:
    std::vector<TLinhaGuiaTrabalhador> linhas_;
};

class TfrmConsultaGuiasTotal : public QDialog {
    Q_OBJECT
public:
    // arvore: the main window's tree, whose links follow a deletion (none: no tree to follow).
    TfrmConsultaGuiasTotal(TIbxUtils& db, TArvore* arvore, FiltroGuias filtro, QWidget* pai = nullptr);

    // Reads the employer guides; answers how many, or -1 after a database failure (shown as
    // "GR0144").
    int Carrega();

    // --- What the controls do (also for the tests) ---
    AbaGuias Aba() const;
    // Tab change with its rule; false when it stayed on "Empresa".
    bool MudaAba(AbaGuias aba);
    void SelecionaEmpresas(const std::vector<int>& linhas);
    void SelecionaTrabalhadores(const std::vector<int>& linhas);
    std::vector<int> EmpresasSelecionadas() const;
    std::vector<int> TrabalhadoresSelecionados() const;
    void ClicaCabecalho(int coluna);
    void btnImprimirClick();
    void btnExcluirClick();
    void btnLocalizarClick();
    // A search key as the search windows give it, applied to the grid of the current tab.
    void Localiza(const std::string& chave);

    const std::string& OrdemEmpresa() const { return ordemEmpresa_; }
    const std::string& OrdemTrabalhador() const { return ordemTrabalhador_; }
    TModeloGuiasEmpresa& ModeloEmpresa() const { return *modeloEmpresa_; }
    TModeloGuiasTrabalhador& ModeloTrabalhador() const { return *modeloTrabalhador_; }
    QCheckBox* ckbSelTodas() const { return ckbSelTodas_; }
    QCheckBox* chkSelect() const { return chkSelect_; }
    QPushButton* btnExcluir() const { return btnExcluir_; }
    QPushButton* btnImprimir() const { return btnImprimir_; }

protected:
    // The window used to pick one guide: single selection, no worker tab, no search, no delete.
    void ModoSelecao();
    virtual void Escolhe() {}

    TIbxUtils& db_;
    QTableView* grdEmpresa_;

private:
    void MontaJanela();
    void AtualizaBotoes();
    void SelecaoEmpresaMudou();
    void SelecaoTrabalhadorMudou();
    void CarregaTrabalhadores();
    void ImprimeEmpresas();
    void ImprimeTrabalhadores();
    void LocalizaPisNasGuias(int64_t pis);

    TArvore* arvore_;
    FiltroGuias filtro_;
    QTabWidget* pgcGuias_;
    QCheckBox* ckbSelTodas_;
    QCheckBox* chkSelect_;
    QTableView* grdTrabalhador_;
    QLineEdit* edtInscricao_;
    QLineEdit* edtRazao_;
    QPushButton* btnImprimir_;
    QPushButton* btnFechar_;
    QPushButton* btnLocalizar_;
    QPushButton* btnExcluir_;
    TModeloGuiasEmpresa* modeloEmpresa_;
    TModeloGuiasTrabalhador* modeloTrabalhador_;
    std::string linhaTrabalhadores_;  // the guide whose workers are on the second tab
    std::string ordemEmpresa_ = kOrdemPadraoEmpresa;
    std::string ordemTrabalhador_ = kOrdemPadraoTrabalhador;
    bool descendente_[2][8] = {};  // the next click on the column sorts descending
    bool selecao_ = false;
};

// "Seleção de Consulta de Guias": the guides holding a PIS, to pick the one to open.
class TfrmSelecaoConsultaGuias : public TfrmConsultaGuiasTotal {
    Q_OBJECT
public:
    TfrmSelecaoConsultaGuias(TIbxUtils& db, FiltroGuias filtro, int64_t pis, QWidget* pai = nullptr);
    int Carrega();
    const std::string& LinhaEscolhida() const { return escolhida_; }

protected:
    void Escolhe() override;

private:
    FiltroGuias filtro_;
    int64_t pis_;
    std::string escolhida_;
};

}  // namespace quil::ui
