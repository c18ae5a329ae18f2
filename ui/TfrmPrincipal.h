#pragma once
// The main window: the navigation tree under the "&Cadastro" and "&Movimento" tabs on the left,
// one frame of the selected node on the right, the main menu, the toolbar and the status bar.
// Every command of the program starts here. Which commands are offered is decided by the plain
// rules of RegrasMenu; marking and unmarking by TParticipacao.
#include <QMainWindow>
#include <array>
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>

#include "core/TAplicacao.h"
#include "guides/TFechamento.h"
#include "registry/TArvore.h"
#include "ui/RegrasMenu.h"

class QAction;
class QMenu;
class QStackedWidget;
class QTabBar;
class QToolBar;
class QToolButton;
class QTreeView;

namespace quil {
class TEmpresa;
class TParticipacao;
class TTarefaArquivo;
class TIbxUtils;
class TResponsavel;
class TTabelasReferencia;
class TTrabalhador;
}  // namespace quil

namespace quil::ui {

class TFrameAbreMovimento;
struct TDadosAbertura;
class TFrameConsulta;
class TFrameDadosComplementares;
class TFramePadrao;
class TfrmFuncionarios;
class TModeloArvore;
class TfrmEmpresas;
class TfrmResponsavel;

// The window's commands, one QAction each. Menus, the toolbar and the context menus are built
// from lists of these, so a command that does not exist cannot be named. The actions keep
// object names of their own (NomeAcao), by which tests and tools find them.
enum class AcaoJanela : std::size_t {
    // Arquivo
    IncluirEmpresa,
    IncluirTrabalhador,
    Alterar,
    Excluir,
    ImportarFolha,
    Sair,
    // Editar
    MarcarParticipacao,
    DesmarcarParticipacao,
    RetirarFechamento,
    Localizar,
    // Exibir
    ArquivosEnviados,
    SaldoCarregado,
    ArquivoReenvioRejeitado,
    // Relatórios
    RelatorioEmpresa,
    RelatorioTrabalhador,
    RelatorioAlteracaoCadastral,
    InconsistenciaFolha,
    InconsistenciaFechamento,
    InconsistenciaArquivoSaldo,
    InconsistenciaGuiasProcessadas,
    OcorrenciaSaldo,
    OcorrenciaChaveIdentificacao,
    Guias,
    // Ferramentas
    CargaGuiasProcessadas,
    CargaSaldo,
    CargaOcorrenciaChave,
    CargaIndices,
    SolicitarSaldo,
    SolicitarReenvio,
    FazerBackup,
    RestaurarBackup,
    RestaurarBackupAntigo,
    ReceberArquivos,
    // Ajuda
    Ajuda,
    SiteKorva,
    Sobre,
    // Toolbar buttons of their own
    BarraImportar,
    BarraAjuda,
    BarraSair,
    // Context menus of the tree
    Participar,
    ParticiparTodos,
    DesmarcarTodosResponsavel,
    Desmarcar,
    DesmarcarTodos,
    SimularTodos,
    Simulacao,
    ImprimirGuia,
    LocalizarContexto,
    NovoDesabilitado,
    Quantidade
};
inline constexpr std::size_t kQuantidadeAcoes = static_cast<std::size_t>(AcaoJanela::Quantidade);
// The object name of the command's action.
const char* NomeAcao(AcaoJanela acao);

class TfrmPrincipal : public QMainWindow {
    Q_OBJECT
public:
    TfrmPrincipal(TIbxUtils& db, TArvore& arvore, QWidget* pai = nullptr);
    ~TfrmPrincipal() override;

    // Work before the window is shown, under the splash and the hourglass: the given schema
    // step ("Carregando Dados ..."), then the tree ("Inicializando sistema ...") with its
    // first node selected. Answers whether the tree could be built.
    // With vinculosDepois only the root and the employers are read here, so that the window
    // shows itself at once; the links follow right after its first paint (CompletaArvore), and
    // any command run before that waits for them.
    bool Prepara(const std::function<void()>& atualizaEsquema, bool vinculosDepois = false);
    // Reads the links of a tree prepared without them (nothing when it has them), keeping the
    // selection. A database failure shows "990144".
    void CompletaArvore();
    // The orderly end of the program, run once when the window goes, however it is closed.
    void DefineEncerramento(std::function<void()> encerramento) { encerramento_ = std::move(encerramento); }
    // Shows the window and returns when it has been closed.
    void ExecutaModal();
    // Reference lists for the business objects of the window (default: the application's).
    void DefineTabelas(const TTabelasReferencia* tabelas);

    const std::string& TextoVersao() const { return textoVersao_; }
    // The responsible party, remembered each time the root is shown.
    int TipoInscricaoResponsavel = 0;
    std::string InscricaoResponsavel;
    std::string RazaoSocialResponsavel;

    // --- Selection (also used by the screenshot run and the tests) ---
    Aba AbaAtual() const;
    void SelecionaAba(Aba aba);
    IdNo NoSelecionado() const;
    bool SelecionaNo(IdNo no);
    TModeloArvore& Modelo() const { return *modelo_; }
    QAction* Acao(AcaoJanela acao) const { return acoes_[static_cast<std::size_t>(acao)]; }
    SituacaoSelecao Situacao() const;

    // --- Commands ---
    void ParticiparClick();
    void ParticiparTodosClick();
    void DesmarcarClick();
    void DesmarcarTodosClick();
    // The tree's "Simulação": the simulation with the selected node's scope (the root every
    // participating link, an employer its links, a link itself).
    void SimulacaoClick();
    void actRetirarParticipaodeMovimentoExecute();
    void actLocalizarExecute();
    void Importar1Click();
    void SolicitarReenvioClick();
    void CargaGuiasProcessadasClick();
    // The payroll import of a chosen file: the background job with its progress window; the
    // job rebuilds the tree, which then opens on its first node.
    void ImportaFolha(const std::string& arquivo);
    void ndicesQUILFGTS1Click();
    // "&Relatórios": the registry reports and the inconsistency reports of each file kind and of
    // the closing, each in the preview or with its empty-result message.
    void Empresa2Click();
    // The employer selection of the worker report, then its order window.
    void Empregado2Click();
    void AlteraoCadastral1Click();
    void FolhadePagamento1Click();
    void Fechamento1Click();
    void ArquivodeSaldo1Click();
    void ArquivoProcessado1Click();
    // "Exibir › Arquivos Enviados à KORVA": the sent-files screen, or "0310" when nothing was sent.
    void ArquivosEnviadosKorva1Click();
    void SaldoCarregadoIS1Click();
    // The balance query window, shown when there are balances; answers whether it was shown.
    bool ConsultaSaldo();
    // "&Solicitar › &Arquivo de Saldo &Rescisório": the balance request window ("SS0088" when
    // there is no link to offer).
    void SolicitarArquivodeSaldoIS2Click();
    // "&Carga › &Saldo Rescisório": the received balance files, each loaded by job kind 2, whose
    // finishing step asks for the confirmation of accounts of links in the collection.
    void ArquivodeSaldoIS1Click();
    void OcorrenciaSaldoClick();
    void OcorrenciaSaldoVinculo();
    // "Oco&rrência Chave Identificação": the query screen of the loaded identification-key files.
    void OcorrenciaChaveClick();
    // "&Carga › Ocorrência Chave Identificação": the received-files screen of kind 3.
    void CargaOcorrenciaChaveClick();
    // The received-files screen of a kind (2 balance, 3 keys, 4 processed guides), or the
    // message that nothing of it waits.
    void AbreRecebidos(int tipo);
    // "Rece&ber Arquivos": the certificate, then the component brings what waits.
    void ReceberArquivos1Click();
    // "Novo › Empresa" (and the responsible frame's "&Nova Empresa"): a new employer under the root.
    void actIncluirEmpresaExecute();
    // F8 and F9 on the selected node: the responsible party, an employer or a link, each in its frame.
    void actAlterarExecute();
    void actExcluirExecute();
    // "Novo › Trabalhador" (and the employer frame's "&Novo Trabalhador"): the worker frame opens
    // empty under the selected employer for a new worker or link.
    void NovoTrabalhador();
    void Sair1Click();
    // "&Ferramentas": backup of the database and its restore (current format, version 1.3.3).
    void FazerBackupClick();
    void RestaurarBackupClick() { Restaura(0); }
    void RestaurarBackupAntigoClick() { Restaura(1); }
    void Restaura(int formato);
    void Sobre1Click();
    void SitedaKORVA1Click();
    // "&Relatórios" › "&Guias": the guide filter, then the guide query.
    void Guias1Click();
    // "Imprimir Guia Processada": the worker receipt of the selected link's processed guide.
    void mnImprimirGuiaClick();
    void AtualizaMenus();
    void AtualizaMenuEditar();

    // --- The collection frame ---
    // "&Simulação": every participating link.
    void btnSimulacaoClick();
    // "Fec&hamento": the closing with its checks, question and job; then the tree, the date
    // field and the frame's buttons follow what it left.
    void btnFechamentoClick();
    // The tree, the collection frame's page and its three buttons, the first seven items of
    // the main menu and the toolbar, on or off together (off while the closing job runs).
    void HabilitaAbertura(bool habilita);
    // How the closing is run (default: TFechamento over the program's connectivity).
    using ExecutorFechamento =
        std::function<TResultadoFechamento(const TFechamento::Confirmacao&, const EsperaTarefa&,
                                           const TFechamento::Habilitacao&, const TGanchosRescisorio&)>;
    void DefineFechamento(ExecutorFechamento executor) { fechamento_ = std::move(executor); }

    // The file that labels a demonstration program folder (quil --demonstracao); the window
    // of such a folder says so in its title.
    static std::string MarcaDemonstracao(const TPastas& pastas) { return pastas.Quil() + "DEMONSTRACAO.txt"; }
    static const char* TituloDemonstracao() { return "ZEVO Eletrônica - DEMONSTRAÇÃO (dados fictícios)"; }

    // The text every command of a later version answers with.
    static const char* TextoVersaoFutura() { return "Funcionalidade disponível em versão futura."; }
    // The fund operator's public site: setting "SiteKorva" of the installation, else this.
    static const char* SitePadrao() { return "https://www.korva.com.br/"; }

signals:
    void fechada();

protected:
    void closeEvent(QCloseEvent* evento) override;
    void showEvent(QShowEvent* evento) override;
    bool eventFilter(QObject* alvo, QEvent* evento) override;

private:
    void CriaAcoes();
    void CriaMenus();
    void CriaBarra();
    void CriaContextos();
    void CriaFrames();
    // The responsible-party and employer frames, wired to the tree and the toolbar.
    void CriaFramesEstabelecimento();
    // Applies the rule's answer to the command's action.
    void Aplica(AcaoJanela acao, const EstadoItem& estado);
    void AdicionaAcoes(QWidget* destino, std::initializer_list<AcaoJanela> acoes);
    // Runs a command's handler on the whole tree.
    void Executa(void (TfrmPrincipal::*tratador)());

    // Runs a command: errors go to the application's error handler.
    void Comando(const std::function<void()>& trabalho);
    int Caixa(const std::string& texto, int tipo, unsigned botoes, int padrao);
    void VersaoFutura();
    // The simulation of the open collection: scope 0 every participating link, 1 the employer
    // of chave, 2 the link of chave. Shared by the collection frame and the tree's menus.
    void SimulaMovimento(int escopo, const ChaveVinculo& chave);
    std::vector<QWidget*> ControlesTela() const;
    void HabilitaTela(bool habilita, bool painel);

    void TabTreeViewChange(int aba);
    void tvCadastroChange();
    void tvCadastroContextPopup(const QPoint& ponto);
    void AtualizaTela();
    void AplicaBarra();
    void ExibeCadastro(IdNo no);
    void ExibeMovimento(IdNo no);
    void MostraFrame(TFramePadrao* frame);
    // What the collection frame shows besides the date.
    TDadosAbertura DadosAbertura();
    // After an opening was saved: the offer to fill in a balance complement.
    void PerguntaComplemento();
    // The pending name confirmation under a link: asks and records the decision. Answers the
    // link node, which is shown instead.
    IdNo ConfirmaNomePendente(IdNo no);
    // The marking and unmarking commands over a node (the root: everyone), with their questions
    // and messages; a bulk marking runs as a background job.
    void MarcaParticipacao(IdNo no);
    void DesmarcaParticipacao(IdNo no);
    void PerguntaRelatorioRecusas();
    // A background job with the progress window; the window is back when it has ended.
    void ExecutaEmSegundoPlano(TTarefaArquivo& tarefa);
    // The tree again from the database, keeping the selection where it still exists.
    void Reconstroi();
    void AplicaCaptura();

    TIbxUtils& db_;
    TArvore& arvore_;
    const TTabelasReferencia* tabelas_ = nullptr;
    TModeloArvore* modelo_ = nullptr;
    QTabBar* tab_ = nullptr;
    QTreeView* tv_ = nullptr;
    QWidget* painelEsquerdo_ = nullptr;
    QStackedWidget* painelDireito_ = nullptr;
    QToolBar* barra_ = nullptr;

    TfrmResponsavel* frmResponsavel1_ = nullptr;
    TfrmEmpresas* frmEmpresas1_ = nullptr;
    TfrmFuncionarios* frmFuncionarios1_ = nullptr;
    TFrameDadosComplementares* frmDadosComplementares1_ = nullptr;
    TFrameAbreMovimento* frmAbreMovimento1_ = nullptr;
    ExecutorFechamento fechamento_;

    std::unique_ptr<TParticipacao> participacao_;
    // The frames' business objects, owned here and released at the exit.
    std::unique_ptr<TResponsavel> responsavel_;
    std::unique_ptr<TEmpresa> empresa_;
    std::unique_ptr<TTrabalhador> trabalhador_;
    std::unique_ptr<TTrabalhador> trabalhadorComplementar_;

    std::array<QAction*, kQuantidadeAcoes> acoes_{};
    QMenu* menuEditar_ = nullptr;
    std::map<MenuContexto, QMenu*> contextos_;
    std::map<BotaoBarra, QWidget*> botoesBarra_;
    MenuContexto contextoAtual_ = MenuContexto::Nenhum;
    IdNo ultimoNo_ = kSemNo;

    std::string textoVersao_;
    std::function<void()> encerramento_;
    bool encerrado_ = false;
    bool silencioso_ = false;  // selection changes made by the window itself
    bool tarefaEmCurso_ = false;  // a background job holds the database
    bool primeiraExibicao_ = true;
    bool arvoreParcial_ = false;  // employers only: the links are still to be read
};

}  // namespace quil::ui
