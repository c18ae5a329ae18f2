#pragma once
// "Consulta Ocorrência Chave Identificação": the loaded identification-key files, their
// employers and workers in three tabs; deleting files or employers, searching, and printing the
// occurrence report of the selected rows. Closes itself when no file is left.
#include <QDialog>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "reports/CatalogoRelatorios.h"
#include "ui/RegrasConsultaChave.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QStandardItemModel;
class QTabWidget;
class QTableView;

namespace quil {
class TIbxUtils;
}

namespace quil::ui {

class TfrmConsultaOcorrenciaChaveIdentificacao : public QDialog {
    Q_OBJECT
public:
    explicit TfrmConsultaOcorrenciaChaveIdentificacao(TIbxUtils& db, QWidget* pai = nullptr);
    ~TfrmConsultaOcorrenciaChaveIdentificacao() override;

    // Loads the files; false when there is none (the caller shows "RE0087") or on a database
    // error (shown here, "GR0144").
    bool Carrega();

    // Hooks for the dialogs the screen opens (tests replace them): the report's preview, and
    // the search window answering its key (empty when cancelled).
    std::function<void(const TResultadoRelatorio&)> aoMostrarRelatorio;
    std::function<std::string(AbaChave)> aoPedirChave;

    AbaChave AbaAtual() const;
    // Moves to a tab as a click on it would (the rules may keep the current one).
    bool MudaAba(AbaChave aba);
    void Exclui();
    void Localiza();
    void Imprime();

    QTabWidget* Abas() const { return pgc_; }
    QTableView* Grade(AbaChave aba) const;
    QStandardItemModel* Modelo(AbaChave aba) const;
    QCheckBox* SelecionarTodas(AbaChave aba) const;
    QPushButton* BotaoExcluir() const { return btnExcluir_; }
    QPushButton* BotaoLocalizar() const { return btnLocalizar_; }
    QPushButton* BotaoImprimir() const { return btnImprimir_; }

private:
    void MontaJanela();
    void AbaMudou(int nova);
    bool SaiDoResponsavel();
    bool SaiDaEmpresa();
    void CarregaEmpresas(int64_t arquivo);
    void CarregaTrabalhadores(int64_t arquivo, int64_t linhaEmpresa);
    void AtualizaBotoes();
    void MarcaTodas(AbaChave aba, bool marcada);
    std::vector<int> LinhasSelecionadas(AbaChave aba) const;
    // The hidden numbers of the selected rows of a grid (column given).
    std::vector<int64_t> Valores(AbaChave aba, int coluna) const;
    bool Seleciona(AbaChave aba, const std::function<bool(int)>& aceita);

    TIbxUtils& db_;
    QTabWidget* pgc_ = nullptr;
    QTableView* grades_[3] = {};
    QStandardItemModel* modelos_[3] = {};
    QCheckBox* todas_[3] = {};
    QLineEdit* edtResponsavel_ = nullptr;
    QLineEdit* edtEmpresa_ = nullptr;
    QPushButton* btnLocalizar_ = nullptr;
    QPushButton* btnExcluir_ = nullptr;
    QPushButton* btnImprimir_ = nullptr;
    QPushButton* btnFechar_ = nullptr;
    int abaAnterior_ = 0;
    int64_t arquivo_ = 0;       // the file of the employer tab
    int64_t linhaEmpresa_ = 0;  // the employer of the worker tab
};

}  // namespace quil::ui
