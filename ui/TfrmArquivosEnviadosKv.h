#pragma once
// "Consulta de Arquivos Enviados à KORVA": every protocol of what was sent (list page), the
// employers and workers one of them carried (details page), deleting and printing a protocol,
// finding one by number, registration or worker, and transmitting a sent termination file
// again. The rules of what shows where are in RegrasArquivosEnviados.
//
// The two small windows that serve it: TfrmLocalizaProtocolo ("Localizar Protocolo") and
// TfrmSelecaoArqEnvio ("Seleção de Arquivo").
#include <QDialog>
#include <functional>
#include <memory>
#include <string>

#include "core/Datas.h"
#include "reports/CatalogoRelatorios.h"
#include "ui/RegrasArquivosEnviados.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QStandardItemModel;
class QTabWidget;
class QTableView;

namespace quil {
class IConectividade;
class TIbxUtils;
class TProtocolo;
}  // namespace quil

namespace quil::ui {

class TfrmLocalizaProtocolo : public QDialog {
    Q_OBJECT
public:
    explicit TfrmLocalizaProtocolo(QWidget* pai = nullptr);
    std::string Chave() const;
    QLineEdit* Protocolo() const { return protocolo_; }
    QLineEdit* Inscricao() const { return inscricao_; }
    QLineEdit* Pis() const { return pis_; }
    QPushButton* BotaoLocalizar() const { return localizar_; }

private:
    void Habilita();
    QLineEdit* protocolo_;
    QLineEdit* inscricao_;
    QLineEdit* pis_;
    QPushButton* localizar_;
};

// A row of the choice window.
struct TEnvioEncontrado {
    std::string descricao;
    TDateTime envio = NullDate;
    std::string protocolo;  // without dots
    int tipoInscricao = 0;
    int64_t inscricao = 0;
};

class TfrmSelecaoArqEnvio : public QDialog {
    Q_OBJECT
public:
    TfrmSelecaoArqEnvio(const std::vector<TEnvioEncontrado>& linhas, QWidget* pai = nullptr);
    // The chosen row (-1: none) as an index of the rows given.
    int Escolhida() const { return escolhida_; }
    QTableView* Grade() const { return grade_; }
    void Seleciona();

private:
    QTableView* grade_;
    QStandardItemModel* modelo_;
    int escolhida_ = -1;
};

class TfrmArquivosEnviadosKv : public QDialog {
    Q_OBJECT
public:
    // conectividade: what the retransmission sends through (null: the program's).
    TfrmArquivosEnviadosKv(TIbxUtils& db, IConectividade* conectividade = nullptr, QWidget* pai = nullptr);
    ~TfrmArquivosEnviadosKv() override;

    // Loads the protocols of kinds 3, 6, 7 and 9; false when there is none (the caller shows
    // "0310") or on a database failure (shown).
    bool CarregaLista();

    // The commands, as the buttons run them.
    void btnTransmitirClick();
    void btnExcluirClick();
    void btnLocalizarClick();
    void btnImprimirClick();
    // A search key already answered by a search window.
    void LocalizaChave(const std::string& chave);

    // Hooks for the tests: how a report is shown, how a search window answers, how a
    // protocol is chosen among several sent rows.
    std::function<void(const TResultadoRelatorio&)> aoMostrarRelatorio;
    std::function<std::string(JanelaBusca)> aoPedirChave;
    std::function<int(const std::vector<TEnvioEncontrado>&)> aoEscolherEnvio;

    // Moves to a page or tab as a click would (the move may be refused).
    bool MudaPagina(PaginaEnvio p);
    bool MudaAba(AbaEnvio a);
    PaginaEnvio PaginaAtual() const;
    AbaEnvio AbaAtual() const;
    void SelecionaLinha(int linha);
    int LinhaSelecionada() const;
    int TipoSelecionado() const;

    QStandardItemModel* ModeloLista() const { return modeloLista_; }
    QStandardItemModel* ModeloEmpresa() const { return modeloEmpresa_; }
    QStandardItemModel* ModeloTrabalhador() const { return modeloTrabalhador_; }
    QTableView* GradeLista() const { return sgEnvio_; }
    QTableView* GradeEmpresa() const { return sgEmpresa_; }
    QTableView* GradeTrabalhador() const { return sgTrabalhador_; }
    QTabWidget* Paginas() const { return pgcPrincipal_; }
    QTabWidget* Abas() const { return pgcDetalhes_; }
    QPushButton* BotaoTransmitir() const { return btnTransmitir_; }
    QPushButton* BotaoExcluir() const { return btnExcluir_; }
    QPushButton* BotaoLocalizar() const { return btnLocalizar_; }
    QPushButton* BotaoImprimir() const { return btnImprimir_; }
    QLineEdit* CampoProtocolo() const { return edtProtocolo_; }
    QLabel* RotuloProtocolo() const { return lblProtocolo_; }

protected:
    void showEvent(QShowEvent* evento) override;

private:
    void MontaJanela();
    void pgcPrincipalChange(int nova);
    void pgcDetalhesChange(int nova);
    bool EntraDetalhes();
    void PreencheCabecalho();
    bool CarregaEmpresas(const std::string& protocolo, int tipo);
    void CarregaTrabalhadores(const std::string& protocolo, int64_t inscricao, int tipo);
    void AtualizaBotoes();
    void AplicaColunas(int tipo);
    void OrdenaLista(int coluna, Qt::SortOrder ordem);
    std::string TextoLista(int linha, int coluna) const;
    std::string ProtocoloSelecionado() const;
    TDateTime EnvioSelecionado() const;
    int LinhaEmpresa() const;
    bool SelecionaPorCelula(QTableView* grade, QStandardItemModel* modelo, int coluna, const std::string& valor,
                            bool parcial);
    void LocalizaNoBanco(bool porPis, const std::string& valor);

    TIbxUtils& db_;
    IConectividade* conectividade_;
    std::unique_ptr<IConectividade> conectividadePropria_;
    std::unique_ptr<TProtocolo> protocolo_;
    QTabWidget* pgcPrincipal_ = nullptr;
    QTabWidget* pgcDetalhes_ = nullptr;
    QTableView* sgEnvio_ = nullptr;
    QTableView* sgEmpresa_ = nullptr;
    QTableView* sgTrabalhador_ = nullptr;
    QStandardItemModel* modeloLista_ = nullptr;
    QStandardItemModel* modeloEmpresa_ = nullptr;
    QStandardItemModel* modeloTrabalhador_ = nullptr;
    QLineEdit* edtArquivo_ = nullptr;
    QLineEdit* edtCertificado_ = nullptr;
    QLineEdit* edtDataEnvio_ = nullptr;
    QLineEdit* edtProtocolo_ = nullptr;
    QLineEdit* edtData_ = nullptr;
    QLineEdit* edtBarras_ = nullptr;
    QLabel* lblProtocolo_ = nullptr;
    QLabel* lblData_ = nullptr;
    QLabel* lblBarras_ = nullptr;
    QPushButton* btnTransmitir_ = nullptr;
    QPushButton* btnExcluir_ = nullptr;
    QPushButton* btnLocalizar_ = nullptr;
    QPushButton* btnImprimir_ = nullptr;
    QPushButton* btnFechar_ = nullptr;
    int paginaAnterior_ = 0;
    int abaAnterior_ = 0;
    int colunaLista_ = clDataEnvio;
    Qt::SortOrder ordemLista_ = Qt::AscendingOrder;
    // What the detail grids were last loaded for.
    std::string protocoloCarregado_;
    int64_t empresaCarregada_ = -1;
};

}  // namespace quil::ui
