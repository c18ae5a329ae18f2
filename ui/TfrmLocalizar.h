#pragma once
// Search dialog "Localizar Empresa/Trabalhador": an employer by name, CNPJ or CEI, or a
// worker's links by name or PIS/PASEP. Closing it with a row chosen hands back the employer or
// link, which the main window then selects in the tree.
#include <QDialog>
#include <string>
#include <vector>

#include "registry/ChaveVinculo.h"

class QButtonGroup;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;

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
// Runs the search on the database (names upper-cased, contained anywhere in the stored name).
// tabelas: the reference lists of the business objects (nullptr: the application's).
std::vector<TLinhaLocalizar> Localiza(TIbxUtils& db, ChaveBusca chave, AlvoBusca alvo, const std::string& conteudo,
                                      const TTabelasReferencia* tabelas = nullptr);

class TfrmLocalizar : public QDialog {
    Q_OBJECT
public:
    TfrmLocalizar(TIbxUtils& db, const TTabelasReferencia* tabelas, QWidget* pai = nullptr);

    // The chosen row; tipo Nenhum when the dialog was left without one.
    const TResultadoLocalizar& Resultado() const { return resultado_; }

    // The search button's work: "990405" for an empty content, "990092" for no row.
    void Pesquisa();

private:
    void ChaveMudou();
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
    QTableWidget* grdResultado_;
    std::vector<TLinhaLocalizar> linhas_;
    TResultadoLocalizar resultado_;
};

}  // namespace quil::ui
