#pragma once
// Search dialog "Localizar Empresa/Trabalhador": an employer by name, CNPJ or CEI, or a
// worker's links by name or PIS/PASEP. Closing it with a row chosen hands back the employer or
// link, which the main window then selects in the tree.
//
// A worker's name may match most of the registry: the result grid is a model that reads the
// search a batch at a time (canFetchMore/fetchMore), so the first rows show at once and the
// rest are read as the user scrolls down to them.
#include <QAbstractTableModel>
#include <QDialog>
#include <memory>
#include <string>
#include <vector>

#include "registry/ChaveVinculo.h"
#include "registry/TLocalizaVinculos.h"

class QButtonGroup;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableView;

namespace quil {
class TIbxUtils;
class TTabelasReferencia;
}

namespace quil::ui {

enum class ChaveBusca { Nome = 0, CNPJ = 1, CEI = 2, PIS = 3 };
enum class AlvoBusca { Empresa = 0, Trabalhador = 1 };

// What a row of the result stands for.
struct TResultadoLocalizar {
    enum Tipo { Nenhum = -1, Empresa = 0, Vinculo = 1 };
    int tipo = Nenhum;
    ChaveVinculo chave;  // an employer carries type and number only
};

struct TLinhaLocalizar {
    std::vector<std::string> colunas;
    TResultadoLocalizar resultado;
};

// The target a key forces (CNPJ and CEI: employer; PIS: worker), or the one chosen for Nome.
AlvoBusca AlvoDaChave(ChaveBusca chave, AlvoBusca escolhido);
// Longest content the key accepts for the target.
int TamanhoMaximoBusca(ChaveBusca chave, AlvoBusca alvo);
// Column headings of the result for the target.
std::vector<std::string> CabecalhosBusca(AlvoBusca alvo);
// A search on the database (names upper-cased, contained anywhere in the stored name), read a
// batch at a time. Employers are few and come in the first batch; a worker's links come from an
// open cursor. A database failure is logged (RegistraFalhaBanco) and ends the search with the
// code "0144"; nothing more is read after it. Other errors are raised.
class TBuscaLocalizar {
public:
    // tabelas: the reference lists of the business objects (nullptr: the application's).
    TBuscaLocalizar(TIbxUtils& db, ChaveBusca chave, AlvoBusca alvo, const std::string& conteudo,
                    const TTabelasReferencia* tabelas = nullptr);
    std::vector<TLinhaLocalizar> Proximas(int quantidade);
    bool Fim() const { return fim_; }
    // "0144" after a database failure; empty otherwise.
    const std::string& CodigoMensagem() const { return codigo_; }

private:
    TIbxUtils& db_;
    ChaveBusca chave_;
    AlvoBusca alvo_;
    std::string conteudo_;
    const TTabelasReferencia* tabelas_;
    TLocalizaVinculos vinculos_;
    bool iniciada_ = false;
    bool fim_ = false;
    std::string codigo_;
};

// The result grid: the rows read so far, and the search that gives the next ones.
class TModeloLocalizar : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kLote = 200;

    explicit TModeloLocalizar(QObject* pai = nullptr) : QAbstractTableModel(pai) {}

    // Empties the grid and gives it the target's headings and a search (none: empty grid).
    void Inicia(AlvoBusca alvo, std::unique_ptr<TBuscaLocalizar> busca);
    const TLinhaLocalizar* Linha(int linha) const;
    // The search failed (and said so through falhou).
    bool Falhou() const { return falhou_; }

    int rowCount(const QModelIndex& pai = {}) const override;
    int columnCount(const QModelIndex& pai = {}) const override;
    QVariant data(const QModelIndex& indice, int papel = Qt::DisplayRole) const override;
    QVariant headerData(int secao, Qt::Orientation orientacao, int papel = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& pai) const override;
    void fetchMore(const QModelIndex& pai) override;

signals:
    // The search failed while reading; the code is the business code ("0144").
    void falhou(const QString& codigo);

private:
    std::vector<QString> cabecalhos_;
    std::vector<TLinhaLocalizar> linhas_;
    std::vector<std::vector<QString>> textos_;
    std::unique_ptr<TBuscaLocalizar> busca_;
    bool falhou_ = false;
};

class TfrmLocalizar : public QDialog {
    Q_OBJECT
public:
    TfrmLocalizar(TIbxUtils& db, const TTabelasReferencia* tabelas, QWidget* pai = nullptr);

    // The chosen row; tipo Nenhum when the dialog was left without one.
    const TResultadoLocalizar& Resultado() const { return resultado_; }

    // The search button's work: "990405" for an empty content, "990092" for no row, "990144"
    // when the database fails.
    void Pesquisa();
    TModeloLocalizar& Modelo() const { return *modelo_; }

private:
    void ChaveMudou();
    void AjustaColunas();
    void Escolhe();
    ChaveBusca Chave() const;
    AlvoBusca Alvo() const;

    TIbxUtils& db_;
    const TTabelasReferencia* tabelas_;
    QComboBox* cbxChave_;
    QRadioButton* rbEmpresa_;
    QRadioButton* rbTrabalhador_;
    QLineEdit* edtConteudo_;
    QPushButton* btnLocalizar_;
    QPushButton* btnOk_;
    QTableView* grdResultado_;
    TModeloLocalizar* modelo_;
    TResultadoLocalizar resultado_;
};

}  // namespace quil::ui
