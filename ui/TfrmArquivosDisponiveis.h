#pragma once
// The files of one kind that wait in the fund operator's mailbox: import the selected one (its
// kind's job loads it), delete it, or close. The mailbox work and its rules are in
// TArquivosDisponiveis; the window shows the list and the message codes ("CT").
#include <QAbstractTableModel>
#include <QDialog>
#include <vector>

#include "guides/TArquivosDisponiveis.h"

class QPushButton;
class QTableView;

namespace quil::ui {

// Grid rows: file name, generation date, and the component's identifier (hidden column).
class TModeloArquivosDisponiveis : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;
    void Define(const std::vector<TArquivoDisponivel>& arquivos);
    int rowCount(const QModelIndex& pai = {}) const override;
    int columnCount(const QModelIndex& pai = {}) const override;
    QVariant data(const QModelIndex& indice, int papel) const override;
    QVariant headerData(int secao, Qt::Orientation orientacao, int papel) const override;

private:
    std::vector<TArquivoDisponivel> arquivos_;
};

class TfrmArquivosDisponiveis : public QDialog {
public:
    // tipo: 2 balance, 3 identification keys, 4 processed guides, 5 rejected resends.
    TfrmArquivosDisponiveis(IConectividade& conectividade, int tipo, int32_t tipoInscricao, int64_t inscricao,
                            TArquivosDisponiveis::Carregador carrega, QWidget* pai = nullptr);

    // Lists the mailbox; false when nothing is to be shown (nothing waits, the listing failed
    // or the certificate was refused; the last two are told here).
    bool CarregaDisponiveis();
    TArquivosDisponiveis::Listagem UltimaListagem() const { return listagem_; }

    void Button1Click();      // "&Importar"
    void btnExcluirClick();   // "&Excluir"
    void btnFecharClick();    // "&Fechar"

    QTableView* Grade() const { return grade_; }
    QPushButton* BotaoImportar() const { return importar_; }
    QPushButton* BotaoExcluir() const { return excluir_; }
    QPushButton* BotaoFechar() const { return fechar_; }

private:
    // The selected row; -1 when none.
    int LinhaSelecionada() const;
    // Lists again and closes when nothing is left.
    void Relista();

    TArquivosDisponiveis trabalho_;
    TArquivosDisponiveis::Carregador carrega_;
    TArquivosDisponiveis::Listagem listagem_ = TArquivosDisponiveis::Listagem::Nenhum;
    TModeloArquivosDisponiveis* modelo_;
    QTableView* grade_;
    QPushButton* importar_;
    QPushButton* excluir_;
    QPushButton* fechar_;
};

}  // namespace quil::ui
