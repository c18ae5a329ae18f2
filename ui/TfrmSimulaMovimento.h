#pragma once
// "Simulação de Cálculo ZEVO": what the closing would collect, per employer on the "Empresa" tab
// and per worker of the chosen employer on the "Trabalhador" tab, from which "&Detalhes" opens
// the detail of a worker. The grids are models over the simulation's rows; the worker grid is
// filtered to the employer's registration number and sorted by the heading clicked.
#include <QAbstractTableModel>
#include <QDialog>
#include <QSortFilterProxyModel>
#include <functional>
#include <vector>

#include "guides/TSimulacao.h"

class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableView;

namespace quil::ui {

// Computes one link for the detail window.
using FuncaoDetalhe = std::function<TDetalheSimulacao(const ChaveVinculo&)>;

// Roles of the simulation grids besides the display ones.
enum PapelSimulacao : int {
    kPapelOrdem = Qt::UserRole,         // the column's value as it sorts (number, date, amount)
    kPapelInscricao = Qt::UserRole + 1  // the row's registration number
};

class TModeloEmpresasSimulacao : public QAbstractTableModel {
    Q_OBJECT
public:
    TModeloEmpresasSimulacao(std::vector<TLinhaEmpresaSimulacao> linhas, QObject* pai = nullptr);
    const TLinhaEmpresaSimulacao& Linha(int linha) const { return linhas_.at(linha); }

    int rowCount(const QModelIndex& pai = {}) const override;
    int columnCount(const QModelIndex& pai = {}) const override;
    QVariant data(const QModelIndex& indice, int papel = Qt::DisplayRole) const override;
    QVariant headerData(int secao, Qt::Orientation orientacao, int papel = Qt::DisplayRole) const override;

private:
    std::vector<TLinhaEmpresaSimulacao> linhas_;
};

class TModeloTrabalhadoresSimulacao : public QAbstractTableModel {
    Q_OBJECT
public:
    TModeloTrabalhadoresSimulacao(std::vector<TLinhaTrabalhadorSimulacao> linhas, QObject* pai = nullptr);
    const TLinhaTrabalhadorSimulacao& Linha(int linha) const { return linhas_.at(linha); }

    int rowCount(const QModelIndex& pai = {}) const override;
    int columnCount(const QModelIndex& pai = {}) const override;
    QVariant data(const QModelIndex& indice, int papel = Qt::DisplayRole) const override;
    QVariant headerData(int secao, Qt::Orientation orientacao, int papel = Qt::DisplayRole) const override;

private:
    std::vector<TLinhaTrabalhadorSimulacao> linhas_;
};

// The worker rows of one registration number (whatever the registration type, as the
// employer rows sum them), in the order of the heading clicked.
class TFiltroTrabalhadores : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit TFiltroTrabalhadores(QObject* pai = nullptr);
    void DefineInscricao(int64_t inscricao);

protected:
    bool filterAcceptsRow(int linha, const QModelIndex& pai) const override;

private:
    int64_t inscricao_ = -1;
};

class TfrmSimulaMovimento : public QDialog {
    Q_OBJECT
public:
    TfrmSimulaMovimento(const TResultadoSimulacao& resultado, FuncaoDetalhe detalha, QWidget* pai = nullptr);

    enum Aba { abaEmpresa = 0, abaTrabalhador = 1 };
    QTabWidget* Abas() const { return abas_; }
    QTableView* GradeEmpresa() const { return strgrdEmpresa_; }
    QTableView* GradeTrabalhador() const { return strgrdTrabalhador_; }
    TFiltroTrabalhadores& Filtro() const { return *filtro_; }
    QPushButton* BotaoDetalhes() const { return btnDetalhes_; }
    // The keys of the worker grid's rows in the order shown.
    std::vector<ChaveVinculo> ChavesVisiveis() const;

    // "&Detalhes": the selected worker's detail, opened only when it could be computed.
    void Detalhes();

private:
    void AbaMudou(int aba);

    FuncaoDetalhe detalha_;
    QTabWidget* abas_;
    QTableView* strgrdEmpresa_;
    QTableView* strgrdTrabalhador_;
    QLineEdit* edtInscricao_;
    QLineEdit* edtRazaoSocial_;
    QPushButton* btnDetalhes_;
    TModeloEmpresasSimulacao* empresas_;
    TModeloTrabalhadoresSimulacao* trabalhadores_;
    TFiltroTrabalhadores* filtro_;
};

}  // namespace quil::ui
