/*
 * Main window with the tree on the left and one frame at a time on the right. Two tabs switch the
 * same tree view between the registration frames and the collection frames. The kAcoes table
 * creates every command once as a QAction. Menus, the toolbar and the context menus reuse those
 * action objects, so an item's state is shared wherever it appears. Each command runs through
 * Comando, which handles its errors and restores the selection, and through Executa or
 * CompletaArvore, which first finish a tree that was built with employers only. Background jobs
 * set tarefaEmCurso_ and silencioso_ while they hold the database, so the tree's change handlers
 * stay out of their way.
 */
#include "ui/TfrmPrincipal.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDialog>
#include <QEventLoop>
#include <QFileDialog>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProxyStyle>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "calculation/ManutencaoComplementos.h"
#include "calculation/RetiraFechamento.h"
#include "calculation/TComplementoSaldo.h"
#include "calculation/TImportaIndices.h"
#include "calculation/TIndices.h"
#include "core/Formatacao.h"
#include "core/TAmbiente.h"
#include "core/TAplicacao.h"
#include "core/TMensagens.h"
#include "files/TTarefaChaveIdentificacao.h"
#include "files/TTarefaFolha.h"
#include "guides/TGuiaTrabalhador.h"
#include "guides/TSimulacao.h"
#include "registry/TAlteracaoCadastral.h"
#include "registry/TEmpresa.h"
#include "registry/TInconsistencia.h"
#include "registry/TParticipacao.h"
#include "registry/TRescisao.h"
#include "registry/TResponsavel.h"
#include "registry/TTrabalhador.h"
#include "registry/TVinculo.h"
#include "reports/TRelAlteracaoCadastral.h"
#include "reports/TRelEmpresas.h"
#include "reports/TRelInconsistencia.h"
#include "reports/TRelOcorrenciaSaldo.h"
#include "guides/TConfirmacaoSaldo.h"
#include "guides/TSolicitacaoSaldoRecisorio.h"
#include "guides/TTarefaCargaSaldo.h"
#include "transmission/TFabricaConectividade.h"
#include "guides/TTarefaRetornoGuia.h"
#include "guides/TTarefaCargaSaldo.h"
#include "reports/CatalogoRelatorios.h"
#include "ui/TfrmReenvioArqProcessado.h"
#include "ui/TfrmArquivosDisponiveis.h"
#include "guides/TArquivosDisponiveis.h"
#include "transmission/TCertificado.h"
#include "transmission/TRetornoConectividade.h"
#include "ui/DialogoArquivo.h"
#include "ui/ExibeRelatorio.h"
#include "ui/TCursorOcupado.h"
#include "ui/TfrmBackup.h"
#include "ui/TFrameAbreMovimento.h"
#include "ui/TFrameConsulta.h"
#include "ui/TFrameDadosComplementares.h"
#include "ui/TMedicaoTela.h"
#include "ui/TModeloArvore.h"
#include "ui/TQReportPreview.h"
#include "ui/TfrmConsultaOcorrenciaChaveIdentificacao.h"
#include "ui/TfrmArquivosEnviadosKv.h"
#include "ui/TfrmConfirmacaoSaldo.h"
#include "ui/TfrmConsultaSaldoCarregadoIS.h"
#include "ui/TfrmFuncionarios.h"
#include "ui/TfrmLocalizar.h"
#include "ui/TfrmEmpresas.h"
#include "ui/TfrmProgImporta.h"
#include "reports/TREL_Padrao_Recolhimento.h"
#include "ui/TQReportPreview.h"
#include "ui/TfrmResponsavel.h"
#include "ui/TfrmSelecaoEmpresa.h"
#include "ui/TfrmSelecaoGuias.h"
#include "ui/TfrmSimulaMovimento.h"
#include "ui/TfrmSobre.h"
#include "ui/TfrmSolicitacaoSaldo.h"
#include "ui/TfrmSplash.h"

namespace quil::ui {

namespace {

// Texts given to Caixa as they are, not message codes; these three carry no code of their own.
const char* const kItemImutavel = "O item selecionado não pode ser modificado.";
const char* const kConfirmaRetirada = "Confirma a retirada da participação de movimento?";
const char* const kDicaVersaoFutura = "Disponível em versão futura";

// Both the null date and a date of zero or below come out as an empty field rather than a
// formatted day.
std::string Data(TDateTime d) { return EhNullDate(d) || d <= 0 ? std::string() : DataTela(d); }

// Only the digits of the number count. A result of zero or below gives an empty text, so "00" or a
// blank number is never formatted as a registration.
std::string Inscricao(int tipo, const std::string& numero) {
    const int64_t n = ParaInteiro64(Digitos(numero));
    return n > 0 ? FormataInscricao(tipo, n) : std::string();
}

// A state outside the four known ones shows its number as text, for example 7 gives "7".
std::string TextoEstado(int estado) {
    switch (estado) {
    case emForaDoMovimento: return "Não participa do movimento";
    case emParticipante: return "Participando do movimento";
    case emFechado: return "Movimento fechado";
    case emGuiaProcessada: return "Guia processada pela KORVA";
    default: return std::to_string(estado);
    }
}

// Menus whose disabled items take the pointer like the others (the hover shows the item's
// status tip, which says why it is off).
class TEstiloMenus : public QProxyStyle {
public:
    // Returning 1 for SH_Menu_AllowActiveAndDisabled lets a disabled item be highlighted under the
    // pointer, which makes it send its status tip. Every other hint is answered by the base style.
    int styleHint(StyleHint dica, const QStyleOption* opcao = nullptr, const QWidget* w = nullptr,
                  QStyleHintReturn* retorno = nullptr) const override {
        if (dica == QStyle::SH_Menu_AllowActiveAndDisabled) return 1;
        return QProxyStyle::styleHint(dica, opcao, w, retorno);
    }
};

}  // namespace

// ------------------------------------------------------------------ construction

TfrmPrincipal::TfrmPrincipal(TIbxUtils& db, TArvore& arvore, QWidget* pai)
    : QMainWindow(pai), db_(db), arvore_(arvore) {
    setObjectName("frmPrincipal");
    // With an error_code the existence check never throws; a failed check counts as no marker, so
    // the window opens in normal mode.
    std::error_code semMarca;
    const bool demonstracao =
        std::filesystem::exists(MarcaDemonstracao(TAplicacao::Instancia().Pastas()), semMarca);
    setWindowTitle(QString::fromUtf8(demonstracao ? TituloDemonstracao() : kTituloAplicacao));

    // Each of these objects works on db_. Two TTrabalhador are kept: trabalhador_ goes to the
    // registration frame and trabalhadorComplementar_ to the complementary data frame, so the two
    // frames never share one loaded worker.
    participacao_ = std::make_unique<TParticipacao>(db_, arvore_);
    responsavel_ = std::make_unique<TResponsavel>(db_);
    empresa_ = std::make_unique<TEmpresa>(db_);
    trabalhador_ = std::make_unique<TTrabalhador>(db_);
    trabalhadorComplementar_ = std::make_unique<TTrabalhador>(db_);

    // Parented to the window, so the model lives as long as it does; the tree view reads the
    // TArvore through it.
    modelo_ = new TModeloArvore(arvore_, this);

    // Left: the tab bar over the one tree.
    painelEsquerdo_ = new QWidget;
    painelEsquerdo_->setObjectName("pnlArvore");
    painelEsquerdo_->setMinimumWidth(50);
    auto* esquerda = new QVBoxLayout(painelEsquerdo_);
    esquerda->setContentsMargins(0, 0, 0, 0);
    esquerda->setSpacing(0);
    // The tab bar does not swap trees: TabTreeViewChange and tvCadastroChange read its index to
    // choose between the registration and the movement frames for the same node.
    tab_ = new QTabBar;
    tab_->setObjectName("TabTreeView");
    tab_->addTab(QStringLiteral("&Cadastro"));
    tab_->addTab(QStringLiteral("&Movimento"));
    tab_->setExpanding(false);
    tab_->setDrawBase(false);
    esquerda->addWidget(tab_);
    tv_ = new QTreeView;
    tv_->setObjectName("tvCadastro");
    tv_->setModel(modelo_);
    tv_->setHeaderHidden(true);
    tv_->setUniformRowHeights(true);  // rows are never measured one by one
    tv_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tv_->setSelectionMode(QAbstractItemView::SingleSelection);
    // Context menus come through customContextMenuRequested, so tvCadastroContextPopup can pick
    // the menu that belongs to the selected node.
    tv_->setContextMenuPolicy(Qt::CustomContextMenu);
    tv_->setIconSize(QSize(16, 16));
    // The selection stays visible when the tree loses the focus.
    QPalette paleta = tv_->palette();
    paleta.setColor(QPalette::Inactive, QPalette::Highlight, paleta.color(QPalette::Active, QPalette::Highlight));
    paleta.setColor(QPalette::Inactive, QPalette::HighlightedText,
                    paleta.color(QPalette::Active, QPalette::HighlightedText));
    tv_->setPalette(paleta);
    esquerda->addWidget(tv_, 1);

    // Right: one frame at a time.
    painelDireito_ = new QStackedWidget;
    painelDireito_->setObjectName("pnlFrames");
    // The frames are added to painelDireito_, so it must exist before CriaFrames runs.
    CriaFrames();

    auto* divisor = new QSplitter(Qt::Horizontal);
    divisor->setObjectName("splDivisor");
    divisor->addWidget(painelEsquerdo_);
    divisor->addWidget(painelDireito_);
    divisor->setChildrenCollapsible(false);
    // When the window grows the tree takes a share of it, so that long names stay readable;
    // it starts wide enough for a usual company name.
    divisor->setStretchFactor(0, 1);
    divisor->setStretchFactor(1, 2);
    // The tree's start width follows the font. With an average character width of 7 this gives
    // 238, raised to the floor of 250. The frames then get max(300, 738 − 250) = 488, where 738 is
    // the width that resize() sets at the end.
    const int larguraArvore = std::max(250, tv_->fontMetrics().averageCharWidth() * 34);
    divisor->setSizes({larguraArvore, std::max(300, 738 - larguraArvore)});
    setCentralWidget(divisor);

    // Order matters: the menus, toolbar and context menus look up actions through Acao(), so
    // CriaAcoes must come first.
    CriaAcoes();
    CriaMenus();
    CriaBarra();
    CriaContextos();
    // Disabled menu items can be pointed at, so that their reason reaches the status bar.
    auto* estiloMenus = new TEstiloMenus;
    // The style is a QObject; parenting it to the window deletes it with the window.
    estiloMenus->setParent(this);
    // findChildren searches all descendants, so menus under the menu bar and submenus get the
    // style too. Menus created after this line would not.
    for (QMenu* m : findChildren<QMenu*>()) m->setStyle(estiloMenus);
    statusBar()->setObjectName("stbPrincipal");
    statusBar()->setSizeGripEnabled(true);
    if (demonstracao) {
        // Also where a screenshot or a window without decorations shows it.
        auto* aviso = new QLabel(QStringLiteral("DEMONSTRAÇÃO: índices sintéticos e folha gerada, sem valor real"));
        aviso->setObjectName("lblDemonstracao");
        QFont negrito = aviso->font();
        negrito.setBold(true);
        aviso->setFont(negrito);
        statusBar()->addPermanentWidget(aviso);
    }

    // Each signal is handled in one member, so the tab, the selection and the context menu keep a
    // single path each.
    connect(tab_, &QTabBar::currentChanged, this, [this](int aba) { TabTreeViewChange(aba); });
    connect(tv_->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { tvCadastroChange(); });
    connect(tv_, &QTreeView::customContextMenuRequested, this,
            [this](const QPoint& p) { tvCadastroContextPopup(p); });
    // After a rebuild (also one made by a background job) the selection comes back.
    connect(modelo_, &QAbstractItemModel::modelReset, this, [this] {
        // Deferred with singleShot(0), so the reset has finished and the view has its new indexes
        // before nodes are expanded or selected.
        QTimer::singleShot(0, this, [this] {
            // During a job the database is the job's: the frames wait for its end.
            if (encerrado_ || tarefaEmCurso_) return;
            tv_->expand(modelo_->IndiceDoNo(arvore_.NoRaiz()));
            // If the reset left nothing selected, the last node the user chose is tried, then the
            // root.
            if (NoSelecionado() == kSemNo && !SelecionaNo(ultimoNo_)) SelecionaNo(arvore_.NoRaiz());
        });
    });

    resize(738, 590);
}

TfrmPrincipal::~TfrmPrincipal() = default;

// The two establishment frames are created in the constructor and are used without a check. The
// owned objects are checked because closeEvent resets them.
void TfrmPrincipal::DefineTabelas(const TTabelasReferencia* tabelas) {
    tabelas_ = tabelas;
    participacao_->DefineTabelas(tabelas);
    frmResponsavel1_->DefineTabelas(tabelas);
    frmEmpresas1_->DefineTabelas(tabelas);
    if (responsavel_) responsavel_->DefineTabelas(tabelas);
    if (frmFuncionarios1_) frmFuncionarios1_->DefineTabelas(tabelas);
    if (empresa_) empresa_->DefineTabelas(tabelas);
    if (trabalhador_) trabalhador_->DefineTabelas(tabelas);
    if (trabalhadorComplementar_) trabalhadorComplementar_->DefineTabelas(tabelas);
}

// ------------------------------------------------------------------ commands

namespace {

using A = AcaoJanela;
using Tratador = void (TfrmPrincipal::*)();

// A Sim row is wired to VersaoFutura whatever its handler says, and it stays disabled.
enum class Espera { Nao, Sim };  // a command of a later version: present, never enabled

// One row describes one command: its object name, caption, handler and whether it belongs to a
// later version.
struct DefinicaoAcao {
    AcaoJanela acao;
    const char* nome;   // object name
    const char* texto;  // caption (UTF-8)
    Tratador tratador;  // nullptr: wired by the window itself
    Espera futura;
};

// One row per command, in the order of AcaoJanela.
constexpr DefinicaoAcao kAcoes[] = {
    {A::IncluirEmpresa, "actIncluirEmpresa", "&Empresa", &TfrmPrincipal::actIncluirEmpresaExecute, Espera::Nao},
    {A::IncluirTrabalhador, "actIncluirTrabalhador", "&Trabalhador", &TfrmPrincipal::NovoTrabalhador, Espera::Nao},
    {A::Alterar, "actAlterar", "Al&terar", &TfrmPrincipal::actAlterarExecute, Espera::Nao},
    {A::Excluir, "actExcluir", "Excl&uir", &TfrmPrincipal::actExcluirExecute, Espera::Nao},
    {A::ImportarFolha, "Importar1", "&Importar Folha", &TfrmPrincipal::Importar1Click, Espera::Nao},
    {A::Sair, "Sair1", "&Sair", &TfrmPrincipal::Sair1Click, Espera::Nao},
    {A::MarcarParticipacao, "mnMarcarParticipacao", "Marcar Participação", nullptr, Espera::Nao},
    {A::DesmarcarParticipacao, "mnDesmarcarParticipacao", "Desmarcar Participação", nullptr, Espera::Nao},
    {A::RetirarFechamento, "actRetirarParticipaodeMovimento", "&Retirar Fechamento",
     &TfrmPrincipal::actRetirarParticipaodeMovimentoExecute, Espera::Nao},
    {A::Localizar, "actLocalizar", "&Localizar", &TfrmPrincipal::actLocalizarExecute, Espera::Nao},
    {A::ArquivosEnviados, "ArquivosEnviadosKorva1", "Arquivos &Enviados à KORVA",
     &TfrmPrincipal::ArquivosEnviadosKorva1Click, Espera::Nao},
    {A::SaldoCarregado, "SaldoCarregadoIS1", "&Saldo Rescisório", &TfrmPrincipal::SaldoCarregadoIS1Click, Espera::Nao},
    {A::ArquivoReenvioRejeitado, "ArquivoReenvioRejeitado1", "Arquivo &Reenvio Rejeitado", nullptr, Espera::Sim},
    {A::RelatorioEmpresa, "Empresa2", "&Empresa", &TfrmPrincipal::Empresa2Click, Espera::Nao},
    {A::RelatorioTrabalhador, "Empregado2", "&Trabalhador", &TfrmPrincipal::Empregado2Click, Espera::Nao},
    {A::RelatorioAlteracaoCadastral, "AlteraoCadastral1", "&Alteração Cadastral",
     &TfrmPrincipal::AlteraoCadastral1Click, Espera::Nao},
    {A::InconsistenciaFolha, "FolhadePagamento1", "&Folha de Pagamento", &TfrmPrincipal::FolhadePagamento1Click,
     Espera::Nao},
    {A::InconsistenciaFechamento, "Fechamento1", "Fe&chamento", &TfrmPrincipal::Fechamento1Click, Espera::Nao},
    {A::InconsistenciaArquivoSaldo, "ArquivodeSaldo1", "&Arquivo de Saldo &Rescisório",
     &TfrmPrincipal::ArquivodeSaldo1Click, Espera::Nao},
    {A::InconsistenciaGuiasProcessadas, "ArquivoProcessado1", "Arquivo Guias &Processadas na KORVA",
     &TfrmPrincipal::ArquivoProcessado1Click, Espera::Nao},
    {A::OcorrenciaSaldo, "OcorrenciaSaldo", "&Ocorrência Arquivo Saldo Rescisório", &TfrmPrincipal::OcorrenciaSaldoClick,
     Espera::Nao},
    {A::OcorrenciaChaveIdentificacao, "OcorrnciaChaveIdentificao1", "Oco&rrência Chave Identificação",
     &TfrmPrincipal::OcorrenciaChaveClick, Espera::Nao},
    {A::Guias, "Guias1", "&Guias", &TfrmPrincipal::Guias1Click, Espera::Nao},
    {A::CargaGuiasProcessadas, "ArquivoProcessado3", "Guias &Processadas na KORVA",
     &TfrmPrincipal::CargaGuiasProcessadasClick, Espera::Nao},
    {A::CargaSaldo, "ArquivodeSaldoIS1", "&Saldo Rescisório", &TfrmPrincipal::ArquivodeSaldoIS1Click, Espera::Nao},
    {A::CargaOcorrenciaChave, "OcorrnciaChaveIdentificao2", "Ocorrência Chave Identificação",
     &TfrmPrincipal::CargaOcorrenciaChaveClick, Espera::Nao},
    {A::CargaIndices, "ndicesQUILFGTS1", "&Índices do FGTS", &TfrmPrincipal::ndicesQUILFGTS1Click, Espera::Nao},
    {A::SolicitarSaldo, "SolicitarArquivodeSaldoIS2", "&Arquivo de Saldo &Rescisório",
     &TfrmPrincipal::SolicitarArquivodeSaldoIS2Click, Espera::Nao},
    {A::SolicitarReenvio, "ReenviodeArquivoProcessado2", "&Reenvio de Guias &Processadas na KORVA",
     &TfrmPrincipal::SolicitarReenvioClick, Espera::Nao},
    {A::FazerBackup, "FazerBackup1", "&Fazer Backup", &TfrmPrincipal::FazerBackupClick, Espera::Nao},
    {A::RestaurarBackup, "RestaurarBackup1", "&Restaurar Backup", &TfrmPrincipal::RestaurarBackupClick, Espera::Nao},
    {A::RestaurarBackupAntigo, "RestaurarBackupSQL", "Restaurar Backup versão 1.3.3",
     &TfrmPrincipal::RestaurarBackupAntigoClick, Espera::Nao},
    {A::ReceberArquivos, "ReceberArquivos1", "Rece&ber Arquivos", &TfrmPrincipal::ReceberArquivos1Click, Espera::Nao},
    {A::Ajuda, "Ajuda2", "&Ajuda", nullptr, Espera::Nao},
    {A::SiteKorva, "SitedaKORVA1", "Site da &KORVA", &TfrmPrincipal::SitedaKORVA1Click, Espera::Nao},
    {A::Sobre, "Sobre1", "&Sobre ...", &TfrmPrincipal::Sobre1Click, Espera::Nao},
    {A::BarraImportar, "tbtImportar", "Importar Folha", &TfrmPrincipal::Importar1Click, Espera::Nao},
    {A::BarraAjuda, "tbtAjuda", "Ajuda", nullptr, Espera::Nao},
    {A::BarraSair, "tbtSair", "Sair", &TfrmPrincipal::Sair1Click, Espera::Nao},
    {A::Participar, "Participar", "Marcar Participação", &TfrmPrincipal::ParticiparClick, Espera::Nao},
    {A::ParticiparTodos, "ParticiparTodos", "Marcar Participação", &TfrmPrincipal::ParticiparTodosClick,
     Espera::Nao},
    {A::DesmarcarTodosResponsavel, "pmnDesmarcarTodosResp", "Desmarcar Participação",
     &TfrmPrincipal::DesmarcarTodosClick, Espera::Nao},
    {A::Desmarcar, "Desmarcar", "Desmarcar Participação", &TfrmPrincipal::DesmarcarClick, Espera::Nao},
    {A::DesmarcarTodos, "DesmarcarTodos", "Desmarcar Participação", &TfrmPrincipal::DesmarcarTodosClick,
     Espera::Nao},
    {A::SimularTodos, "mnSimularTodos", "Simulação", &TfrmPrincipal::SimulacaoClick, Espera::Nao},
    {A::Simulacao, "mnSimulacao", "Simulação", &TfrmPrincipal::SimulacaoClick, Espera::Nao},
    {A::ImprimirGuia, "mnImprimirGuia", "Imprimir Guia Processada", &TfrmPrincipal::mnImprimirGuiaClick,
     Espera::Nao},
    {A::LocalizarContexto, "mnLocalizar", "&Localizar", &TfrmPrincipal::actLocalizarExecute, Espera::Nao},
    {A::NovoDesabilitado, "mnNovoDesabilitado", "Novo", nullptr, Espera::Nao},
};

// Checks that row i holds the AcaoJanela of value i. Aplica and NomeAcao index kAcoes with the
// enum value, so a row out of place would give a command another command's settings.
constexpr bool TabelaNaOrdem() {
    for (std::size_t i = 0; i < std::size(kAcoes); ++i)
        if (static_cast<std::size_t>(kAcoes[i].acao) != i) return false;
    return true;
}
// Adding an AcaoJanela without a row, or a row in the wrong place, stops the build instead of
// failing at run time.
static_assert(std::size(kAcoes) == kQuantidadeAcoes, "every command has one row");
static_assert(TabelaNaOrdem(), "rows in the order of AcaoJanela");

}  // namespace

// An index past the table gives an empty name instead of reading outside kAcoes.
const char* NomeAcao(AcaoJanela acao) {
    const auto i = static_cast<std::size_t>(acao);
    return i < kQuantidadeAcoes ? kAcoes[i].nome : "";
}

// The visible and enabled states come from the rule's EstadoItem. The status tip is cleared when
// the item is enabled or has no reason, so an old reason never stays on an enabled item.
// Later-version commands keep the tip set in CriaAcoes.
void TfrmPrincipal::Aplica(AcaoJanela acao, const EstadoItem& e) {
    QAction* a = Acao(acao);
    a->setVisible(e.visivel);
    a->setEnabled(e.habilitado);
    // A command that is off says why in the status bar (one of a later version says so already).
    if (kAcoes[static_cast<std::size_t>(acao)].futura == Espera::Nao)
        a->setStatusTip(e.habilitado || !e.motivo ? QString() : QString::fromUtf8(e.motivo));
}

// Commands in kAcoes reach their handlers through here, each wrapped in Comando by CriaAcoes.
void TfrmPrincipal::Executa(void (TfrmPrincipal::*tratador)()) {
    // No command works on a tree whose links have not been read yet.
    CompletaArvore();
    (this->*tratador)();
}

void TfrmPrincipal::AdicionaAcoes(QWidget* destino, std::initializer_list<AcaoJanela> acoes) {
    for (AcaoJanela a : acoes) destino->addAction(Acao(a));
}

// Each action is parented to the window and stored in acoes_ at its enum index. Its triggered
// signal runs the handler inside Comando, which catches std::exception, and through Executa, which
// completes the tree first. Rows with a null handler get no connection here; the later lines of
// this method wire some of them.
void TfrmPrincipal::CriaAcoes() {
    for (const DefinicaoAcao& d : kAcoes) {
        auto* a = new QAction(QString::fromUtf8(d.texto), this);
        a->setObjectName(QString::fromLatin1(d.nome));
        acoes_[static_cast<std::size_t>(d.acao)] = a;
        // A later-version row ignores its own handler, so ArquivoReenvioRejeitado, whose handler
        // is null, still answers with the later-version box.
        const Tratador tratador = d.futura == Espera::Sim ? &TfrmPrincipal::VersaoFutura : d.tratador;
        if (tratador)
            connect(a, &QAction::triggered, this,
                    [this, tratador] { Comando([this, tratador] { Executa(tratador); }); });
        if (d.futura == Espera::Sim) {
            a->setToolTip(QString::fromUtf8(kDicaVersaoFutura));
            a->setStatusTip(QString::fromUtf8(kDicaVersaoFutura));
            // Present but disabled until its screen exists, whatever the menu rules say.
            a->setEnabled(false);
            // Whenever anything enables the action, changed fires and it is disabled again. The
            // second changed signal finds it disabled, so the handler does not loop.
            connect(a, &QAction::changed, a, [a] {
                if (a->isEnabled()) a->setEnabled(false);
            });
        }
    }

    QStyle* s = style();
    Acao(A::Alterar)->setShortcut(Qt::Key_F8);
    Acao(A::Alterar)->setIcon(s->standardIcon(QStyle::SP_FileDialogDetailedView));
    Acao(A::Excluir)->setShortcut(Qt::Key_F9);
    Acao(A::Excluir)->setIcon(s->standardIcon(QStyle::SP_TrashIcon));
    for (A a : {A::ImportarFolha, A::BarraImportar}) Acao(a)->setIcon(s->standardIcon(QStyle::SP_ArrowDown));
    for (A a : {A::Sair, A::BarraSair}) Acao(a)->setIcon(s->standardIcon(QStyle::SP_DialogCloseButton));
    Acao(A::Localizar)->setIcon(s->standardIcon(QStyle::SP_FileDialogContentsView));
    // Hidden in the Exibir menu; it remains a later-version command.
    Acao(A::ArquivoReenvioRejeitado)->setVisible(false);
    // Shown as a disabled "Novo" in the link's context menu. AtualizaMenus never passes it to
    // Aplica, so it stays disabled.
    Acao(A::NovoDesabilitado)->setEnabled(false);

    // Editar: Marcar and Desmarcar act on everyone when the root is selected.
    connect(Acao(A::MarcarParticipacao), &QAction::triggered, this, [this] {
        Comando([this] {
            CompletaArvore();
            NoSelecionado() == arvore_.NoRaiz() ? ParticiparTodosClick() : ParticiparClick();
        });
    });
    connect(Acao(A::DesmarcarParticipacao), &QAction::triggered, this, [this] {
        Comando([this] {
            CompletaArvore();
            NoSelecionado() == arvore_.NoRaiz() ? DesmarcarTodosClick() : DesmarcarClick();
        });
    });

    // The help command has nothing to show: F1 and the menu item press the toolbar button.
    Acao(A::BarraAjuda)->setIcon(s->standardIcon(QStyle::SP_MessageBoxQuestion));
    Acao(A::Ajuda)->setShortcut(Qt::Key_F1);
    // Triggering Ajuda triggers BarraAjuda, so F1, the menu item and the toolbar button do the
    // same thing.
    connect(Acao(A::Ajuda), &QAction::triggered, Acao(A::BarraAjuda), &QAction::trigger);

    // Adding every action to the window keeps its shortcut working when its menu is closed or its
    // toolbar button is hidden.
    for (QAction* a : acoes_) {
        // Shortcuts work while any part of the window has the focus.
        if (!a->shortcut().isEmpty()) a->setShortcutContext(Qt::WindowShortcut);
        addAction(a);
    }
}

// The menu bar holds the same actions as the toolbar and the context menus, so their enabled and
// visible states follow AtualizaMenus everywhere.
void TfrmPrincipal::CriaMenus() {
    QMenuBar* mb = menuBar();
    mb->setObjectName("mnuPrincipal");

    QMenu* arquivo = mb->addMenu(QStringLiteral("&Arquivo"));
    arquivo->setObjectName("Arquivo1");
    QMenu* novo = arquivo->addMenu(QStringLiteral("&Novo"));
    novo->setObjectName("Novo1");
    AdicionaAcoes(novo, {A::IncluirEmpresa, A::IncluirTrabalhador});
    AdicionaAcoes(arquivo, {A::Alterar, A::Excluir});
    arquivo->addSeparator();
    AdicionaAcoes(arquivo, {A::ImportarFolha});
    arquivo->addSeparator();
    AdicionaAcoes(arquivo, {A::Sair});

    menuEditar_ = mb->addMenu(QStringLiteral("&Editar"));
    menuEditar_->setObjectName("Editar1");
    AdicionaAcoes(menuEditar_, {A::MarcarParticipacao, A::DesmarcarParticipacao, A::RetirarFechamento});
    menuEditar_->addSeparator();
    AdicionaAcoes(menuEditar_, {A::Localizar});
    // The Editar items depend on the selection and on CalculaMenuEditar, so they are worked out
    // each time the menu opens. RetirarFechamento also appears in the context menus, so its state
    // is whatever was applied last.
    connect(menuEditar_, &QMenu::aboutToShow, this, [this] {
        Comando([this] {
            CompletaArvore();
            AtualizaMenuEditar();
        });
    });

    QMenu* exibir = mb->addMenu(QStringLiteral("E&xibir"));
    exibir->setObjectName("Exibir1");
    AdicionaAcoes(exibir, {A::ArquivosEnviados, A::SaldoCarregado, A::ArquivoReenvioRejeitado});

    QMenu* relatorios = mb->addMenu(QStringLiteral("&Relatórios"));
    relatorios->setObjectName("Relatorios1");
    AdicionaAcoes(relatorios->addMenu(QStringLiteral("&Cadastro")),
                  {A::RelatorioEmpresa, A::RelatorioTrabalhador, A::RelatorioAlteracaoCadastral});
    AdicionaAcoes(relatorios->addMenu(QStringLiteral("&Inconsistência")),
                  {A::InconsistenciaFolha, A::InconsistenciaFechamento, A::InconsistenciaArquivoSaldo,
                   A::InconsistenciaGuiasProcessadas});
    AdicionaAcoes(relatorios, {A::OcorrenciaSaldo, A::OcorrenciaChaveIdentificacao, A::Guias});

    QMenu* ferramentas = mb->addMenu(QStringLiteral("&Ferramentas"));
    ferramentas->setObjectName("Ferramentas1");
    AdicionaAcoes(ferramentas->addMenu(QStringLiteral("&Carga")),
                  {A::CargaGuiasProcessadas, A::CargaSaldo, A::CargaOcorrenciaChave, A::CargaIndices});
    AdicionaAcoes(ferramentas->addMenu(QStringLiteral("&Solicitar")), {A::SolicitarSaldo, A::SolicitarReenvio});
    ferramentas->addSeparator();
    AdicionaAcoes(ferramentas, {A::FazerBackup, A::RestaurarBackup, A::RestaurarBackupAntigo});

    // Placed straight on the menu bar, with no drop-down.
    mb->addAction(Acao(A::ReceberArquivos));

    QMenu* ajuda = mb->addMenu(QStringLiteral("A&juda"));
    ajuda->setObjectName("Ajuda1");
    AdicionaAcoes(ajuda, {A::Ajuda, A::SiteKorva, A::Sobre});
}

// Buttons are stored in botoesBarra_ by role, so AplicaBarra can enable each one by the tab and
// give it its own reason.
void TfrmPrincipal::CriaBarra() {
    barra_ = addToolBar(QStringLiteral("Principal"));
    barra_->setObjectName("tlbPrincipal");
    barra_->setMovable(false);
    barra_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    barra_->setIconSize(QSize(22, 22));
    QStyle* s = style();

    // An InstantPopup button opens its menu on the click itself and carries no action of its own.
    auto botaoMenu = [&](const char* nome, const QString& texto, QStyle::StandardPixmap icone, QMenu* menu) {
        auto* b = new QToolButton(barra_);
        b->setObjectName(nome);
        b->setText(texto);
        b->setIcon(s->standardIcon(icone));
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setPopupMode(QToolButton::InstantPopup);
        b->setMenu(menu);
        barra_->addWidget(b);
        return b;
    };
    // widgetForAction returns the tool button that the bar made for the action; that widget is
    // what AplicaBarra enables and gives a tip.
    auto botao = [this](BotaoBarra qual, AcaoJanela acao) {
        barra_->addAction(Acao(acao));
        botoesBarra_[qual] = barra_->widgetForAction(Acao(acao));
    };

    // The same actions as the Arquivo → Novo menu, so their states match the menu's.
    auto* menuNovo = new QMenu(this);
    AdicionaAcoes(menuNovo, {A::IncluirEmpresa, A::IncluirTrabalhador});
    botoesBarra_[BotaoBarra::Novo] = botaoMenu("tbtNovo", QStringLiteral("Novo"), QStyle::SP_FileIcon, menuNovo);
    botao(BotaoBarra::Alterar, A::Alterar);
    botao(BotaoBarra::Excluir, A::Excluir);
    barra_->addSeparator();
    botao(BotaoBarra::ImportarFolha, A::BarraImportar);

    // The report drop-down repeats the report menu with its own shorter captions.
    auto* menuRel = new QMenu(this);
    // Each entry is a separate action whose trigger sets off the menu action, so the command runs
    // through the same Comando and Executa path with the menu's handler.
    auto repete = [this](QMenu* m, const QString& texto, AcaoJanela alvo) {
        QAction* a = m->addAction(texto);
        connect(a, &QAction::triggered, Acao(alvo), &QAction::trigger);
        return a;
    };
    QMenu* rc = menuRel->addMenu(QStringLiteral("&Cadastro"));
    repete(rc, QStringLiteral("&Empresa"), A::RelatorioEmpresa);
    repete(rc, QStringLiteral("&Trabalhador"), A::RelatorioTrabalhador);
    repete(rc, QStringLiteral("&Alteração Cadastral"), A::RelatorioAlteracaoCadastral);
    QMenu* ri = menuRel->addMenu(QStringLiteral("&Inconsistência"));
    repete(ri, QStringLiteral("&Folha de Pagamento"), A::InconsistenciaFolha);
    repete(ri, QStringLiteral("Fe&chamento"), A::InconsistenciaFechamento);
    repete(ri, QStringLiteral("&Arquivo Rescisório"), A::InconsistenciaArquivoSaldo);
    repete(ri, QStringLiteral("Arquivo Guias &Processadas"), A::InconsistenciaGuiasProcessadas);
    repete(menuRel, QStringLiteral("&Ocorrência Arquivo Saldo Rescisório"), A::OcorrenciaSaldo);
    repete(menuRel, QStringLiteral("&Guias"), A::Guias);
    // Kept in the drop-down but hidden, so it shows nothing for these two.
    repete(menuRel, QStringLiteral("Arquivos Enviados à Korva"), A::ArquivosEnviados)->setVisible(false);
    repete(menuRel, QStringLiteral("Saldo Rescisório"), A::SaldoCarregado)->setVisible(false);
    botoesBarra_[BotaoBarra::Relatorios] =
        botaoMenu("tbtRelatorios", QStringLiteral("Relatórios"), QStyle::SP_FileDialogListView, menuRel);
    barra_->addSeparator();
    botao(BotaoBarra::Localizar, A::Localizar);
    barra_->addSeparator();
    botao(BotaoBarra::Ajuda, A::BarraAjuda);
    barra_->addSeparator();
    botao(BotaoBarra::Sair, A::BarraSair);
}

// One menu per MenuContexto. tvCadastroContextPopup opens the one that AtualizaMenus stored in
// contextoAtual_.
void TfrmPrincipal::CriaContextos() {
    auto menu = [this](MenuContexto tipo, const char* nome) {
        auto* m = new QMenu(this);
        m->setObjectName(nome);
        contextos_[tipo] = m;
        return m;
    };
    // Registration context menus: a "Novo" submenu for the level below, then the shared Alterar,
    // Excluir and Localizar actions.
    QMenu* raiz = menu(MenuContexto::CadastroRaiz, "pmnResponsavel");
    AdicionaAcoes(raiz->addMenu(QStringLiteral("Novo")), {A::IncluirEmpresa});
    QMenu* empresa = menu(MenuContexto::CadastroEmpresa, "pmnEmpresa");
    AdicionaAcoes(empresa->addMenu(QStringLiteral("Novo")), {A::IncluirTrabalhador});
    QMenu* vinculo = menu(MenuContexto::CadastroVinculo, "pmnVinculo");
    AdicionaAcoes(vinculo, {A::NovoDesabilitado});
    for (QMenu* m : {raiz, empresa, vinculo}) AdicionaAcoes(m, {A::Alterar, A::Excluir});
    AdicionaAcoes(vinculo, {A::ImprimirGuia});
    for (QMenu* m : {raiz, empresa, vinculo}) AdicionaAcoes(m, {A::LocalizarContexto});

    // Collection context menus. RetirarFechamento and LocalizarContexto are shared with other
    // menus, as is DesmarcarTodosClick, which both DesmarcarTodosResponsavel and DesmarcarTodos
    // call.
    AdicionaAcoes(menu(MenuContexto::Participar, "pmnParticipar"),
                  {A::Participar, A::ParticiparTodos, A::DesmarcarTodosResponsavel, A::RetirarFechamento,
                   A::SimularTodos, A::LocalizarContexto});
    AdicionaAcoes(menu(MenuContexto::Desmarcar, "pmnDesmarcar"),
                  {A::Desmarcar, A::DesmarcarTodos, A::RetirarFechamento, A::Simulacao, A::LocalizarContexto});
}

void TfrmPrincipal::CriaFrames() {
    auto novo = [this](const char* nome, const QString& titulo) {
        auto* f = new TFrameConsulta(nome, titulo);
        f->aoEditar = [this] { VersaoFutura(); };
        f->aoAlternarEdicao = [this](bool visualizando) { HabilitaTela(visualizando, true); };
        f->aoCancelar = [this] { Comando([this] { ExibeCadastro(NoSelecionado()); }); };
        painelDireito_->addWidget(f);
        return f;
    };
    // The responsible and employer frames are built first, with their shared callbacks.
    CriaFramesEstabelecimento();

    frmFuncionarios1_ = new TfrmFuncionarios(db_, arvore_);
    {
        TfrmFuncionarios& f = *frmFuncionarios1_;
        painelDireito_->addWidget(&f);
        f.DefineTrabalhador(trabalhador_.get());
        f.aoAlternarEdicao = [this](bool visualizando) { HabilitaTela(visualizando, true); };
        f.aoCancelar = [this] { Comando([this] { ExibeCadastro(NoSelecionado()); }); };
        // Selecting a different node lets tvCadastroChange show it. When there is no node, the
        // node is already selected, or it cannot be selected, no change signal comes, so the frame
        // is reloaded here.
        f.aoSalvar = [this](IdNo no) {
            Comando([this, no] {
                if (no == kSemNo || NoSelecionado() == no || !SelecionaNo(no)) ExibeCadastro(NoSelecionado());
                if (no != kSemNo) tv_->expand(modelo_->IndiceDoNo(no));
                AtualizaMenus();
            });
        };
        // After a deletion the employer given is selected. Failing that, the current node is
        // selected, or ultimoNo_ when nothing is selected. AtualizaTela then shows the frame again
        // either way.
        f.aoExcluir = [this](IdNo empresa) {
            Comando([this, empresa] {
                if (empresa == kSemNo || !SelecionaNo(empresa)) SelecionaNo(NoSelecionado() == kSemNo ? ultimoNo_ : NoSelecionado());
                AtualizaTela();
            });
        };
        // The tree was read again after a failed save: the selection comes back, the frame
        // keeps what is being typed.
        f.aoReconstruirArvore = [this] {
            // silencioso_ keeps tvCadastroChange from reloading the frame over the typed data
            // while the selection is set again.
            silencioso_ = true;
            tv_->expand(modelo_->IndiceDoNo(arvore_.NoRaiz()));
            if (!SelecionaNo(ultimoNo_)) SelecionaNo(arvore_.NoRaiz());
            silencioso_ = false;
        };
        f.aoOcorrenciaSaldo = [this] { Comando([this] { OcorrenciaSaldoVinculo(); }); };
    }

    frmDadosComplementares1_ = new TFrameDadosComplementares(db_, *trabalhadorComplementar_);
    {
        TFrameDadosComplementares& f = *frmDadosComplementares1_;
        painelDireito_->addWidget(&f);
        // Scope 2 simulates only the link whose key the frame shows.
        f.aoSimular = [this] {
            Comando([this] {
                CompletaArvore();
                SimulaMovimento(2, frmDadosComplementares1_->Form().Chave());
            });
        };
        f.aoGravar = [this] { Comando([this] { AtualizaMenus(); }); };
        // Nothing of the write was kept: the tree follows the database again, then the frame.
        f.aoFalhar = [this] {
            Comando([this] {
                Reconstroi();
                ExibeMovimento(NoSelecionado());
            });
        };
        // Gives the keyboard back to the tree.
        f.aoFocarArvore = [this] { tv_->setFocus(); };
    }

    frmAbreMovimento1_ = new TFrameAbreMovimento(db_);
    {
        TFrameAbreMovimento& f = *frmAbreMovimento1_;
        painelDireito_->addWidget(&f);
        f.aoAlternarEdicao = [this](bool visualizando) { HabilitaTela(visualizando, true); };
        // The collection frame gets its header from DadosAbertura, which reads the responsible
        // fields filled at the last root display.
        f.aoCarregar = [this] { return DadosAbertura(); };
        f.responsavel = [this] {
            // The registration number as a digits-only integer next to its type.
            return std::pair<int, int64_t>{TipoInscricaoResponsavel, ParaInteiro64(Digitos(InscricaoResponsavel))};
        };
        f.aoSalvar = [this] { Comando([this] { PerguntaComplemento(); }); };
        // Both go through Executa, so the tree is complete before a simulation or closing starts.
        f.aoSimular = [this] { Comando([this] { Executa(&TfrmPrincipal::btnSimulacaoClick); }); };
        f.aoFechar = [this] { Comando([this] { Executa(&TfrmPrincipal::btnFechamentoClick); }); };
    }

    // Every frame starts hidden. MostraFrame later makes exactly one of them visible.
    for (TFramePadrao* f :
         {static_cast<TFramePadrao*>(frmResponsavel1_), static_cast<TFramePadrao*>(frmEmpresas1_),
          static_cast<TFramePadrao*>(frmFuncionarios1_), static_cast<TFramePadrao*>(frmDadosComplementares1_),
          static_cast<TFramePadrao*>(frmAbreMovimento1_)})
        f->setVisible(false);
}

// ------------------------------------------------------------------ start and end

bool TfrmPrincipal::Prepara(const std::function<void()>& atualizaEsquema, bool vinculosDepois) {
    // The splash and busy cursor last only for the loading block and are gone before the tree is
    // expanded.
    bool ok;
    {
        TCursorOcupado ocupado;
        TfrmSplash splash;
        splash.show();
        splash.DefineMensagem(QStringLiteral("Carregando Dados ..."));
        // The schema update is optional; with no function given, loading starts at once.
        if (atualizaEsquema) atualizaEsquema();
        textoVersao_ = TAplicacao::Instancia().TextoVersao();
        splash.DefineMensagem(QStringLiteral("Inicializando sistema ..."));
        // With vinculosDepois only the employers are read, and arvoreParcial_ records that
        // CompletaArvore still has to read the links. A failed build leaves the flag false.
        ok = vinculosDepois ? arvore_.MontaEmpresas() : arvore_.MontaArvore();
        arvoreParcial_ = ok && vinculosDepois;
    }
    {
        // QSignalBlocker keeps TabTreeViewChange from running, and completing the tree, before the
        // window is shown.
        const QSignalBlocker b(tab_);
        tab_->setCurrentIndex(static_cast<int>(Aba::Cadastro));
    }
    // On failure nothing is selected and the caller gets false.
    if (ok) {
        tv_->expand(modelo_->IndiceDoNo(arvore_.NoRaiz()));
        SelecionaNo(arvore_.NoRaiz());
    }
    return ok;
}

// Runs once: the flag is cleared before the build, so later commands do not try a failed build
// again. A failure shows the tree's message with prefix 99 and keeps the employers-only tree.
void TfrmPrincipal::CompletaArvore() {
    if (!arvoreParcial_) return;
    arvoreParcial_ = false;
    TCursorOcupado ocupado;
    const IdNo antes = NoSelecionado();
    if (!arvore_.MontaArvore()) {
        MostraMensagem(CodigoComPrefixo("99", arvore_.CodigoMensagem()), mtErro, kBotoesOK, mbOK);
        return;
    }
    // The ids of the root and the employers are the same: the selection comes back.
    tv_->expand(modelo_->IndiceDoNo(arvore_.NoRaiz()));
    if (!SelecionaNo(antes)) SelecionaNo(arvore_.NoRaiz());
}

// Shows the window and blocks in a local event loop until closeEvent emits fechada.
void TfrmPrincipal::ExecutaModal() {
    // The filter waits for the viewport's first paint; eventFilter then completes the tree.
    if (arvoreParcial_) {
        // The links are read once the employers have been painted.
        tv_->viewport()->installEventFilter(this);
    }
    InstalaMedicao(this);
    show();
    // With the capture variable set, AplicaCaptura runs once the event loop starts.
    if (std::getenv("QUIL_CAPTURA")) QTimer::singleShot(0, this, [this] { AplicaCaptura(); });
    // A window that did not become visible returns at once instead of waiting for a fechada that
    // might never come.
    if (!isVisible()) return;
    QEventLoop laco;
    connect(this, &TfrmPrincipal::fechada, &laco, &QEventLoop::quit);
    laco.exec();
}

// The tree gets the focus on the first show only; later shows keep the focus where it was.
void TfrmPrincipal::showEvent(QShowEvent* evento) {
    QMainWindow::showEvent(evento);
    if (primeiraExibicao_) {
        primeiraExibicao_ = false;
        tv_->setFocus();
    }
}

// encerrado_ makes the tidying run only once when close is requested again. It also stops
// tvCadastroChange, Comando and the deferred reset handler from touching the frames afterwards.
void TfrmPrincipal::closeEvent(QCloseEvent* evento) {
    if (!encerrado_) {
        encerrado_ = true;
        // The frames' objects go first: they hold the database the end releases.
        if (frmFuncionarios1_) frmFuncionarios1_->DefineTrabalhador(nullptr);
        responsavel_.reset();
        empresa_.reset();
        trabalhador_.reset();
        if (frmDadosComplementares1_) frmDadosComplementares1_->Form().Libera();
        trabalhadorComplementar_.reset();
        if (encerramento_) {
            try {
                encerramento_();
            } catch (const std::exception& e) {
                // Leaving the program is never held up by its own tidying; the log keeps it.
                RegistraErroLog(e.what(), NomeTipoErro(e));
            }
        }
    }
    // The close is always accepted and fechada always emitted, so ExecutaModal's loop ends even if
    // encerramento_ threw.
    evento->accept();
    emit fechada();
}

// Goes through closeEvent like any other close.
void TfrmPrincipal::Sair1Click() { close(); }

// The screenshot run: a link selected on the tab the variable names.
void TfrmPrincipal::AplicaCaptura() {
    CompletaArvore();
    const std::string pedido = std::getenv("QUIL_CAPTURA") ? std::getenv("QUIL_CAPTURA") : "";
    IdNo vinculo = kSemNo;
    const IdNo raiz = arvore_.NoRaiz();
    // The first link is the first child of the first employer that has children; the loop stops as
    // soon as one is found.
    for (int i = 0; i < arvore_.QuantidadeFilhos(raiz) && vinculo == kSemNo; ++i) {
        const IdNo empresa = arvore_.Filho(raiz, i);
        if (arvore_.QuantidadeFilhos(empresa) > 0) vinculo = arvore_.Filho(empresa, 0);
    }
    // The registration frames: "responsavel" editing the root, "empresa" an employer, "empresa-nova"
    // a new employer being typed.
    if (pedido == "responsavel" || pedido == "empresa" || pedido == "empresa-nova") {
        SelecionaAba(Aba::Cadastro);
        const IdNo empresa = arvore_.QuantidadeFilhos(raiz) > 0 ? arvore_.Filho(raiz, 0) : kSemNo;
        // "empresa" selects the first employer when there is one, otherwise the root, like the
        // other two requests.
        SelecionaNo(pedido == "empresa" && empresa != kSemNo ? empresa : raiz);
        if (pedido == "responsavel") actAlterarExecute();
        if (pedido == "empresa-nova") actIncluirEmpresaExecute();
        return;
    }
    // "complementos": the first link that has balance complements, on the movement tab.
    if (pedido == "complementos") {
        TComplementoSaldo complemento(db_);
        // A linear scan over every tree entry; the first link entry with complements wins,
        // otherwise the link found above stays.
        for (int i = 0; i < arvore_.Quantidade(); ++i) {
            const TRecArvore e = arvore_.Entrada(i);
            if (e.TipoNo == tnVinculo && complemento.PossuiComplementos(e.Chave())) {
                vinculo = e.No;
                break;
            }
        }
    }
    // Both requests open the movement tab at the root.
    const bool coleta = pedido == "coleta" || pedido == "demonstracao";
    SelecionaAba(pedido == "movimento" || coleta || pedido == "complementos" ? Aba::Movimento : Aba::Cadastro);
    // "coleta" (and the demonstration): the root of the movement tab, whose frame is the collection.
    if (coleta)
        SelecionaNo(raiz);
    else if (vinculo != kSemNo)
        SelecionaNo(vinculo);
    // The worker frame: "trabalhador" its first page being changed, "financeiros" its second,
    // "inclusao" a new link under the first employer.
    if ((pedido == "trabalhador" || pedido == "financeiros") && vinculo != kSemNo) {
        // Altera puts the worker frame into editing; page index 1 is its second page.
        frmFuncionarios1_->Altera();
        if (pedido == "financeiros") frmFuncionarios1_->Paginas()->setCurrentIndex(1);
    } else if (pedido == "inclusao" && arvore_.QuantidadeFilhos(raiz) > 0) {
        // The first employer is selected so that NovoTrabalhador, which needs level 1 on the
        // registration tab, starts an inclusion under it.
        SelecionaNo(arvore_.Filho(raiz, 0));
        NovoTrabalhador();
    }
}

// ------------------------------------------------------------------ helpers

bool TfrmPrincipal::eventFilter(QObject* alvo, QEvent* evento) {
    // Only the first paint of the viewport counts: the filter removes itself at once. The tree is
    // completed on the next pass of the event loop, after the employers are on screen, and inside
    // Comando so a failure is reported.
    if (arvoreParcial_ && alvo == tv_->viewport() && evento->type() == QEvent::Paint) {
        tv_->viewport()->removeEventFilter(this);
        QTimer::singleShot(0, this, [this] { Comando([this] { CompletaArvore(); }); });
    }
    return QMainWindow::eventFilter(alvo, evento);
}

// Any std::exception from a command is reported by TrataErroAplicacao. If the command left nothing
// selected and the window is not closing, the node selected before is chosen again, or else the
// root. Exceptions of other types pass through.
void TfrmPrincipal::Comando(const std::function<void()>& trabalho) {
    const IdNo antes = NoSelecionado();
    try {
        trabalho();
    } catch (const std::exception& e) {
        TrataErroAplicacao(e);
        if (!encerrado_ && NoSelecionado() == kSemNo && !SelecionaNo(antes)) SelecionaNo(arvore_.NoRaiz());
    }
}

// A box with a literal text instead of a code: the code field is "-" and the title is the
// application's. It returns the button pressed, compared by callers against mrSim and the like.
int TfrmPrincipal::Caixa(const std::string& texto, int tipo, unsigned botoes, int padrao) {
    TDialogoMensagem d;
    d.codigo = "-";
    d.tipo = tipo;
    d.titulo = kTituloAplicacao;
    d.texto = texto;
    d.botoes = static_cast<ConjuntoBotoes>(botoes);
    d.botaoPadrao = padrao;
    return Apresentador().Apresenta(d);
}

void TfrmPrincipal::VersaoFutura() { Caixa(TextoVersaoFutura(), mtInformacao, kBotoesOK, mbOK); }

// escopo 0 is the whole collection, 1 one employer and 2 one link. The tree is completed first
// because the simulation walks it.
void TfrmPrincipal::SimulaMovimento(int escopo, const ChaveVinculo& chave) {
    using D = TResultadoSimulacao::Desfecho;
    CompletaArvore();
    TSimulacao simulacao(db_, arvore_);
    simulacao.DefineTabelas(tabelas_);
    TResultadoSimulacao r;
    {
        // The screen's controls are disabled only while the simulation runs, not while the results
        // are shown.
        TCursorOcupado ocupado(ControlesTela());
        try {
            r = simulacao.Simula(escopo, chave);
        } catch (const EBancoDados& e) {
            // Links unmarked on the way went back with the database; the tree was rebuilt.
            AtualizaMenus();
            ExibeMovimento(NoSelecionado());
            RegistraFalhaBanco(e);
            r.desfecho = D::NadaCarregado;
            r.Codigo = "0144";
        } catch (...) {
            AtualizaMenus();
            ExibeMovimento(NoSelecionado());
            throw;
        }
    }
    if (r.Codigo == "0144") {
        MostraMensagem("FE0144", mtErro, kBotoesOK, mbOK);
        return;
    }
    // Refused links left the collection: their icons and the employer's follow.
    if (!r.Recusas.empty()) {
        AtualizaMenus();
        ExibeMovimento(NoSelecionado());
    }
    // Only a finished simulation goes on to the result window; refusals show an error, and every
    // other outcome shows its code as information.
    switch (r.desfecho) {
    case D::Concluida: break;
    case D::Recusados: MostraMensagem("FE" + r.Codigo, mtErro, kBotoesOK, mbOK); return;
    default: MostraMensagem("FE" + r.Codigo, mtInformacao, kBotoesOK, mbOK); return;
    }
    // The count of links not calculated is added over all employers; with employers at 3 and 0 it
    // is 3, passed as the message's parameter.
    int naoCalculados = 0;
    for (const TLinhaEmpresaSimulacao& e : r.Empresas) naoCalculados += e.NaoCalculados;
    if (naoCalculados > 0)
        MostraMensagem("FE0497", mtInformacao, kBotoesOK, mbOK, std::to_string(naoCalculados));
    // The detail callback captures simulacao by reference. It stays valid because exec() returns
    // before simulacao leaves scope.
    TfrmSimulaMovimento janela(r, [&simulacao](const ChaveVinculo& k) { return simulacao.Detalha(k); }, this);
    janela.exec();
}

// The tree level becomes the scope. An employer is keyed by its registration alone, with the link
// fields zero and the null date.
void TfrmPrincipal::SimulacaoClick() {
    const IdNo no = NoSelecionado();
    TRecArvore e;
    if (no == kSemNo || !arvore_.EntradaDoNo(no, e)) return;
    const int nivel = arvore_.Nivel(no);
    if (nivel == 0) SimulaMovimento(0, {});
    else if (nivel == 1) SimulaMovimento(1, ChaveVinculo{e.TipoInscricao, e.Inscricao, 0, 0, NullDate});
    else SimulaMovimento(2, e.Chave());
}

// These controls are disabled by TCursorOcupado while long work runs, so the user cannot start
// another command.
std::vector<QWidget*> TfrmPrincipal::ControlesTela() const {
    return {tab_, tv_, menuBar(), barra_, painelDireito_};
}

// Enabling turns the whole screen back on and returns focus to the tree. Disabling freezes the
// tab, tree, menus and toolbar; painel decides whether the frames stay usable, which the frames'
// edit mode needs.
void TfrmPrincipal::HabilitaTela(bool habilita, bool painel) {
    tab_->setEnabled(habilita);
    tv_->setEnabled(habilita);
    menuBar()->setEnabled(habilita);
    barra_->setEnabled(habilita);
    if (habilita) {
        painelDireito_->setEnabled(true);
        if (isVisible() && isEnabled()) tv_->setFocus();
    } else {
        painelDireito_->setEnabled(painel);
    }
}

Aba TfrmPrincipal::AbaAtual() const { return static_cast<Aba>(tab_->currentIndex()); }

void TfrmPrincipal::SelecionaAba(Aba aba) { tab_->setCurrentIndex(static_cast<int>(aba)); }

// An index whose node the tree no longer has, as after a rebuild, reads as kSemNo, so callers
// never act on a removed node.
IdNo TfrmPrincipal::NoSelecionado() const {
    const IdNo no = TModeloArvore::NoDoIndice(tv_->currentIndex());
    return arvore_.Existe(no) ? no : kSemNo;
}

// Ancestors are expanded first so the row can be shown. A node the model has no index for returns
// false and leaves the selection alone.
bool TfrmPrincipal::SelecionaNo(IdNo no) {
    const QModelIndex i = modelo_->IndiceDoNo(no);
    if (!i.isValid()) return false;
    for (QModelIndex p = i.parent(); p.isValid(); p = p.parent()) tv_->expand(p);
    tv_->setCurrentIndex(i);
    tv_->scrollTo(i);
    return true;
}

// Reloads the tree from the database and puts the selection back on the same node, or on the root
// when that node is gone.
void TfrmPrincipal::Reconstroi() {
    const IdNo antes = NoSelecionado();
    arvore_.RecarregaArvore();
    tv_->expand(modelo_->IndiceDoNo(arvore_.NoRaiz()));
    if (!SelecionaNo(antes)) SelecionaNo(arvore_.NoRaiz());
}

// Nothing is filled past the tab when no node is selected. The counts are taken only for the level
// that uses them: the whole tree's states at the root, and one employer's closed links and
// children at level 1.
SituacaoSelecao TfrmPrincipal::Situacao() const {
    SituacaoSelecao s;
    s.aba = AbaAtual();
    const IdNo no = NoSelecionado();
    if (no == kSemNo) return s;
    s.nivel = arvore_.Nivel(no);
    s.icone = arvore_.Icone(no);
    if (s.nivel == 0) {
        s.algumFechado = arvore_.ContaEstados({emFechado, emGuiaProcessada}, true) > 0;
        s.algumParticipante = arvore_.ContaEstados({emParticipante}, true) > 0;
        s.algumForaDoMovimento = arvore_.ContaEstados({emForaDoMovimento}, true) > 0;
    } else if (s.nivel == 1) {
        s.fechadosEmpresa = arvore_.ContaEstadosEmpresa(no, {emFechado, emGuiaProcessada});
        s.filhosEmpresa = arvore_.ContaFilhos(no);
    }
    return s;
}

// ------------------------------------------------------------------ selection and display

void TfrmPrincipal::TabTreeViewChange(int aba) {
    Comando([this, aba] {
        CompletaArvore();
        const bool cadastro = aba == static_cast<int>(Aba::Cadastro);
        for (A a : {A::Alterar, A::Excluir}) Acao(a)->setEnabled(cadastro);
        AtualizaTela();
    });
}

void TfrmPrincipal::tvCadastroChange() {
    // silencioso_ is set while the tree is rebuilt or a job holds the database, and encerrado_ is
    // set after close; in these cases the change is ignored.
    if (silencioso_ || encerrado_) return;
    const IdNo no = NoSelecionado();
    if (no == kSemNo) return;
    // Recorded even while a frame is being edited, so a later rebuild can return to the node the
    // user last chose.
    ultimoNo_ = no;
    // A frame being edited keeps what is typed; the tree only moves under it after a rebuild.
    if (TFramePadrao::ModoEdicaoAtual() != meVisualizacao) return;
    Comando([this, no] {
        if (AbaAtual() == Aba::Cadastro) ExibeCadastro(no);
        else ExibeMovimento(no);
        AtualizaMenus();
    });
}

void TfrmPrincipal::tvCadastroContextPopup(const QPoint& ponto) {
    // The tree is completed in its own Comando, so a failure is reported and the popup still
    // continues on the tree as it stands.
    Comando([this] { CompletaArvore(); });
    const QModelIndex i = tv_->indexAt(ponto);
    if (!i.isValid()) return;
    // Selecting runs tvCadastroChange, and AtualizaMenus then stores the context menu for the new
    // node in contextoAtual_. A context with no menu in contextos_ shows nothing.
    tv_->setCurrentIndex(i);  // right-click selects
    AtualizaMenus();
    auto it = contextos_.find(contextoAtual_);
    if (it != contextos_.end()) it->second->popup(tv_->viewport()->mapToGlobal(ponto));
}

void TfrmPrincipal::AtualizaTela() {
    const IdNo no = NoSelecionado();
    if (no != kSemNo) {
        if (AbaAtual() == Aba::Cadastro) ExibeCadastro(no);
        else ExibeMovimento(no);
    }
    AtualizaMenus();
}

// Each button is enabled by the tab's rule. Alterar and Excluir must also have their actions
// enabled, so a node-level refusal turns the buttons off as well.
void TfrmPrincipal::AplicaBarra() {
    const Aba aba = AbaAtual();
    for (auto& [botao, w] : botoesBarra_) {
        if (!w) continue;
        bool habilitado = BotaoBarraHabilitado(aba, botao);
        if (botao == BotaoBarra::Alterar) habilitado = habilitado && Acao(A::Alterar)->isEnabled();
        if (botao == BotaoBarra::Excluir) habilitado = habilitado && Acao(A::Excluir)->isEnabled();
        w->setEnabled(habilitado);
        // A disabled button gets no hover of its action: the reason is its own.
        QString motivo;
        // The button's own reason comes first; otherwise Alterar and Excluir borrow the status tip
        // that Aplica gave their action.
        if (const char* m = MotivoBotaoBarra(aba, botao)) motivo = QString::fromUtf8(m);
        else if (botao == BotaoBarra::Alterar) motivo = Acao(A::Alterar)->statusTip();
        else if (botao == BotaoBarra::Excluir) motivo = Acao(A::Excluir)->statusTip();
        w->setStatusTip(habilitado ? QString() : motivo);
    }
}

// Without a selected node the action states are left as they were; only the toolbar is updated.
void TfrmPrincipal::AtualizaMenus() {
    const SituacaoSelecao s = Situacao();
    if (s.nivel >= 0) {
        const EstadoMenus m = CalculaMenus(s);
        contextoAtual_ = m.contexto;
        Aplica(A::IncluirEmpresa, m.incluirEmpresa);
        Aplica(A::IncluirTrabalhador, m.incluirTrabalhador);
        Aplica(A::Alterar, m.alterar);
        Aplica(A::Excluir, m.excluir);
        Aplica(A::ImprimirGuia, m.imprimirGuia);
        Aplica(A::LocalizarContexto, m.localizar);
        Aplica(A::Participar, m.participar);
        Aplica(A::ParticiparTodos, m.participarTodos);
        Aplica(A::Desmarcar, m.desmarcar);
        Aplica(A::DesmarcarTodos, m.desmarcarTodos);
        Aplica(A::DesmarcarTodosResponsavel, m.desmarcarTodosResp);
        Aplica(A::RetirarFechamento, m.retirarFechamento);
        Aplica(A::SimularTodos, m.simularTodos);
        Aplica(A::Simulacao, m.simulacao);
        // Keeps the tree's current entry on the selected node, which the tree's other methods work
        // from.
        arvore_.PosicionaNo(NoSelecionado());
    }
    AplicaBarra();
}

// Only the three Editar items; called each time that menu opens.
void TfrmPrincipal::AtualizaMenuEditar() {
    const EstadoMenuEditar e = CalculaMenuEditar(Situacao());
    Aplica(A::MarcarParticipacao, e.marcar);
    Aplica(A::DesmarcarParticipacao, e.desmarcar);
    Aplica(A::RetirarFechamento, e.retirar);
}

// Hiding every other frame as well as switching the stack makes sure only the chosen frame is
// visible.
void TfrmPrincipal::MostraFrame(TFramePadrao* frame) {
    for (TFramePadrao* f :
         {static_cast<TFramePadrao*>(frmResponsavel1_), static_cast<TFramePadrao*>(frmEmpresas1_),
          static_cast<TFramePadrao*>(frmFuncionarios1_), static_cast<TFramePadrao*>(frmDadosComplementares1_),
          static_cast<TFramePadrao*>(frmAbreMovimento1_)})
        f->setVisible(f == frame);
    painelDireito_->setCurrentWidget(frame);
}

void TfrmPrincipal::ExibeCadastro(IdNo no) {
    if (no == kSemNo) return;
    // A node waiting for a name confirmation is settled first. ConfirmaNomePendente returns its
    // link, so the link's frame is what gets shown.
    if (arvore_.Icone(no) == icConfirmacao) no = ConfirmaNomePendente(no);
    // The collection items of Editar are hidden while registration frames are shown.
    for (A a : {A::MarcarParticipacao, A::DesmarcarParticipacao, A::RetirarFechamento}) Acao(a)->setVisible(false);

    TRecArvore e;
    if (!arvore_.EntradaDoNo(no, e)) return;
    const int nivel = arvore_.Nivel(no);
    const int icone = arvore_.Icone(no);
    // Level 0 is the responsible party, 1 an employer, and anything deeper a link.
    TFramePadrao* frame = nivel == 0   ? static_cast<TFramePadrao*>(frmResponsavel1_)
                          : nivel == 1 ? static_cast<TFramePadrao*>(frmEmpresas1_)
                                       : static_cast<TFramePadrao*>(frmFuncionarios1_);
    MostraFrame(frame);
    if (nivel == 1) {
        // A closed employer, or a closed or processed link, cannot be changed, but can still be
        // deleted.
        frame->btnAlterar->setEnabled(icone != icEmpresaFechada);
        frame->btnExcluir->setEnabled(true);
        frmEmpresas1_->btnEmpregado->setEnabled(true);
    } else if (nivel >= 2) {
        const bool fechado = icone == icVinculoFechado || icone == icVinculoProcessado;
        frame->btnAlterar->setEnabled(!fechado);
        frame->btnExcluir->setEnabled(true);
    }

    arvore_.PosicionaNo(no);
    // View mode is set before loading, so the frame opens read-only.
    TFramePadrao::DefineModoEdicao(meVisualizacao);
    if (nivel == 0) {
        // The responsible party's type, number and name are kept in the window; DadosAbertura and
        // the collection frame read them from there.
        responsavel_->CarregaResponsavel();
        TipoInscricaoResponsavel = responsavel_->TipoInscricao;
        InscricaoResponsavel = responsavel_->Inscricao;
        RazaoSocialResponsavel = responsavel_->RazaoSocial;
        frmResponsavel1_->Form().CarregaResponsavel();
    } else if (nivel == 1) {
        frmEmpresas1_->Form().CarregaEmpresa(e.TipoInscricao, e.Inscricao);
    } else {
        // The link is loaded into trabalhador_, the object the worker frame was given.
        trabalhador_->CarregaPorChave(e.Chave());
    }
    frame->CarregaTela();
}

// On the movement tab the root shows the collection frame, an employer shows its registration
// frame with every button off, and a link shows its complementary data with Alterar off.
void TfrmPrincipal::ExibeMovimento(IdNo no) {
    if (no == kSemNo) return;
    try {
        TRecArvore e;
        if (!arvore_.EntradaDoNo(no, e)) return;
        const int nivel = arvore_.Nivel(no);
        if (nivel == 0) {
            // The collection frame shows the responsible party it is opened for.
            responsavel_->CarregaResponsavel();
            TipoInscricaoResponsavel = responsavel_->TipoInscricao;
            InscricaoResponsavel = responsavel_->Inscricao;
            RazaoSocialResponsavel = responsavel_->RazaoSocial;
            MostraFrame(frmAbreMovimento1_);
            frmAbreMovimento1_->CarregaTela();
        } else if (nivel == 1) {
            MostraFrame(frmEmpresas1_);
            frmEmpresas1_->btnAlterar->setEnabled(false);
            frmEmpresas1_->btnExcluir->setEnabled(false);
            frmEmpresas1_->btnEmpregado->setEnabled(false);
            frmEmpresas1_->Form().CarregaEmpresa(e.TipoInscricao, e.Inscricao);
            frmEmpresas1_->CarregaTela();
        } else {
            MostraFrame(frmDadosComplementares1_);
            Acao(A::Alterar)->setEnabled(false);
            frmDadosComplementares1_->Mostra(e.Chave(), e.Estado);
        }
    } catch (const EBancoDados& e) {
        // What the collection tab shows is a view only: a failure to read leaves it as it was.
        RegistraFalhaBanco(e);
    }
}

// Called for a node that holds a name waiting for confirmation under a link. Sim confirms the
// pending name as it stands. Não checks the name, records it as "N" and renames the link. Cancelar
// changes nothing. In every case the link ends up selected without reloading any frame, and it is
// returned.
IdNo TfrmPrincipal::ConfirmaNomePendente(IdNo no) {
    TRecArvore e;
    const IdNo vinculo = arvore_.Pai(no);
    if (!arvore_.EntradaDoNo(no, e) || vinculo == kSemNo) return no;
    const std::string nome = arvore_.Texto(no);
    auto selecionaVinculo = [&] {
        silencioso_ = true;
        SelecionaNo(vinculo);
        silencioso_ = false;
    };
    // The link's other children go with the decision; the change handler stays out of it.
    auto excluiFilhos = [&] {
        silencioso_ = true;
        while (arvore_.QuantidadeFilhos(vinculo) > 0) arvore_.ExcluiNo(arvore_.Filho(vinculo, 0));
        silencioso_ = false;
    };
    const int resposta = MostraMensagem("990301", mtConfirmacao, kBotoesSimNaoCancelar, mbSim);
    try {
        if (resposta == mrSim) {
            arvore_.PosicionaNo(vinculo);
            MostraMensagem("990302", mtInformacao, kBotoesOK, mbOK);
            TAlteracaoCadastral alteracao(db_);
            alteracao.DefineTabelas(tabelas_);
            alteracao.ConfirmaNome(e.TipoInscricao, e.Inscricao, e.Pis, e.Categoria, e.DataAdmissao, "S", nome);
            selecionaVinculo();
            excluiFilhos();
        } else if (resposta == mrNao) {
            TTrabalhador trabalhador(db_);
            trabalhador.DefineTabelas(tabelas_);
            trabalhador.Nome = nome;
            if (!trabalhador.ValidaNome()) {
                MostraMensagem("99" + trabalhador.CodigoMensagem(), mtErro, kBotoesOK, mbOK);
            } else {
                TAlteracaoCadastral alteracao(db_);
                alteracao.DefineTabelas(tabelas_);
                alteracao.ConfirmaNome(e.TipoInscricao, e.Inscricao, e.Pis, e.Categoria, e.DataAdmissao, "N", nome);
                selecionaVinculo();
                // Only the "N" answer renames the link in the tree to the pending name.
                arvore_.AlteraNo(nome, tnVinculo, vinculo);
                excluiFilhos();
            }
        }
    } catch (const std::exception& erro) {
        // The exception may leave silencioso_ set from a helper, so it is cleared before the
        // rebuild, which must reach the handlers.
        silencioso_ = false;
        // The decision was rolled back: the tree follows the database again.
        Reconstroi();
        TrataErroAplicacao(erro);
    }
    // Runs on every path, including Cancelar and a failed name check, so the caller always shows
    // the link.
    selecionaVinculo();
    return vinculo;
}

// ------------------------------------------------------------------ collection workflow

namespace {

// The bulk marking as a background job, run like the file jobs: the window waits in the
// progress window, painted, and the user may cancel before anything is kept.
class TTarefaMarcacao : public TTarefaArquivo {
public:
    // Runs the given work under the progress window. Sucesso is set only when the work returns
    // without throwing.
    explicit TTarefaMarcacao(const std::function<void(IProgresso&)>& trabalho) : trabalho_(trabalho) {}
    int TipoProcesso() const override { return 0; }
    std::string Titulo() const override { return "Marcação de Participação"; }
    // Two stage names for the progress window, in the order the marking reports them.
    std::vector<std::string> Etapas() const override {
        return {"Conferindo vínculos", "Gravando participação"};
    }
    void Executa(IProgresso& progresso) override {
        trabalho_(progresso);
        Sucesso = true;
    }
    // Whatever ended the work goes on to the command once the window is back.
    void Falhou(const std::exception*) override { erro = std::current_exception(); }

    // Holds what ended the work; MarcaParticipacao rethrows it on the window's thread once the
    // progress window has closed.
    std::exception_ptr erro;

private:
    const std::function<void(IProgresso&)>& trabalho_;
};

}  // namespace

// Both flags stay set for the whole job and are cleared by Fim's destructor, even when
// ExecutaTarefa throws. Meanwhile tree rebuilds made by the job do not reach the frames.
void TfrmPrincipal::ExecutaEmSegundoPlano(TTarefaArquivo& tarefa) {
    tarefaEmCurso_ = silencioso_ = true;
    struct Fim {
        TfrmPrincipal* j;
        ~Fim() { j->tarefaEmCurso_ = j->silencioso_ = false; }
    } fim{this};
    ExecutaTarefa(tarefa, db_, TfrmProgImporta::Espera(this));
}

// A Sim answer opens the closing inconsistency report; any other answer shows a message instead.
void TfrmPrincipal::PerguntaRelatorioRecusas() {
    if (MostraMensagem("FE0224", mtConfirmacao, kBotoesSimNao, mbSim) == mrSim) Fechamento1Click();
    else MostraMensagem("FE0400", mtInformacao, kBotoesOK, mbOK);
}

void TfrmPrincipal::MarcaParticipacao(IdNo no) {
    using D = TResultadoMarcacao::Desfecho;
    TCursorOcupado ocupado(ControlesTela());
    // Each question from the marking is shown with the FE prefix; only Sim counts as yes.
    auto pergunta = [](const std::string& codigo) {
        return MostraMensagem(CodigoComPrefixo("FE", codigo), mtConfirmacao, kBotoesSimNao, mbSim) == mrSim;
    };
    // The marking runs as a background job; an error stored by the job is rethrown here, so it
    // reaches Marca as if it had happened inline.
    auto emSegundoPlano = [this](const std::function<void(IProgresso&)>& trabalho) {
        TTarefaMarcacao tarefa(trabalho);
        ExecutaEmSegundoPlano(tarefa);
        if (tarefa.erro) std::rethrow_exception(tarefa.erro);
    };
    TResultadoMarcacao r;
    try {
        r = participacao_->Marca(no, pergunta, emSegundoPlano);
    } catch (const TCancelamento&) {
        // Nothing was kept and the tree was rebuilt from the database.
        r.Nivel = arvore_.Nivel(no);
        r.desfecho = D::NadaAFazer;
    }
    switch (r.desfecho) {
    case D::ItemImutavel: Caixa(kItemImutavel, mtInformacao, kBotoesOK, mbOK); return;
    // At the root a missing collection is information; under it, the same code is shown as an
    // error.
    case D::SemColeta: MostraMensagem("FE" + r.Codigo, r.Nivel == 0 ? mtInformacao : mtErro, kBotoesOK, mbOK); return;
    case D::Recusado: MostraMensagem(CodigoComPrefixo("FE", r.Codigo), mtErro, kBotoesOK, mbOK); break;
    case D::Concluida:
        // The question about the refusal report comes only when marking the root or an employer.
        if (r.Nivel != 2 && !r.Relatorio.Recusas.empty()) PerguntaRelatorioRecusas();
        break;
    default: break;
    }
    // A root marking reloads the collection frame; other levels reload the node's frame and put
    // the tree's entry back on the node.
    if (r.Nivel == 0) {
        AtualizaMenus();
        ExibeMovimento(NoSelecionado());
    } else {
        AtualizaTela();
        arvore_.PosicionaNo(no);
    }
}

void TfrmPrincipal::DesmarcaParticipacao(IdNo no) {
    TCursorOcupado ocupado(ControlesTela());
    // An item that cannot be changed returns with a box and no refresh.
    if (participacao_->Desmarca(no).ItemImutavel) {
        Caixa(kItemImutavel, mtInformacao, kBotoesOK, mbOK);
        return;
    }
    if (arvore_.Nivel(no) == 0) {
        AtualizaMenus();
        ExibeMovimento(NoSelecionado());
    } else {
        AtualizaTela();
    }
}

// Only employers and links; the root is marked through ParticiparTodosClick.
void TfrmPrincipal::ParticiparClick() {
    const IdNo no = NoSelecionado();
    const int nivel = arvore_.Nivel(no);
    if (nivel == 1 || nivel == 2) MarcaParticipacao(no);
}

void TfrmPrincipal::ParticiparTodosClick() { MarcaParticipacao(arvore_.NoRaiz()); }

void TfrmPrincipal::DesmarcarClick() {
    const IdNo no = NoSelecionado();
    const int nivel = arvore_.Nivel(no);
    if (nivel == 1 || nivel == 2) DesmarcaParticipacao(no);
}

void TfrmPrincipal::DesmarcarTodosClick() { DesmarcaParticipacao(arvore_.NoRaiz()); }

void TfrmPrincipal::actRetirarParticipaodeMovimentoExecute() {
    const IdNo no = NoSelecionado();
    // Only levels 0 to 2 can be taken out; deeper nodes and missing ones are ignored.
    if (no == kSemNo || !arvore_.Existe(no) || arvore_.Nivel(no) > 2) return;
    // The default button is Não, so pressing Enter keeps the closing.
    if (Caixa(kConfirmaRetirada, mtConfirmacao, kBotoesSimNao, mbNao) != mrSim) return;
    TCursorOcupado ocupado(ControlesTela());
    try {
        RetiraFechamento(db_, arvore_, no, tabelas_);
    } catch (const std::exception&) {
        // Nothing of it was kept: the icons changed on the way follow the database again.
        Reconstroi();
        // After the rebuild the error goes on to Comando, which reports it.
        throw;
    }
    ExibeMovimento(NoSelecionado());
    AtualizaMenus();
}

// ------------------------------------------------------------------ collection frame

TDadosAbertura TfrmPrincipal::DadosAbertura() {
    TDadosAbertura d;
    d.responsavel = RazaoSocialResponsavel;
    d.inscricao = Inscricao(TipoInscricaoResponsavel, InscricaoResponsavel);
    d.vigencia = TextoVigencia(true);
    d.participantes = arvore_.ContaParticipantes();
    return d;
}

void TfrmPrincipal::PerguntaComplemento() {
    CompletaArvore();
    AtualizaMenus();
    // With no link to offer complements for, or with Não, nothing changes.
    const IdNo vinculo = TFormAbreMovimento::VinculoParaComplemento(arvore_);
    if (vinculo == kSemNo) return;
    if (Caixa(TFormAbreMovimento::PerguntaComplemento(), mtConfirmacao, kBotoesSimNao, mbSim) != mrSim) return;
    // Straight to the link's complements and the dialog of a new one.
    if (AbaAtual() != Aba::Movimento) SelecionaAba(Aba::Movimento);
    if (!SelecionaNo(vinculo) || NoSelecionado() != vinculo) return;
    ExibeMovimento(vinculo);
    frmDadosComplementares1_->btnAdicionarClick();
}

void TfrmPrincipal::btnSimulacaoClick() { SimulaMovimento(0, {}); }

// Turns the tree, the collection frame and the toolbar on or off together with the menu bar's
// first seven entries, which are the seven that CriaMenus adds.
void TfrmPrincipal::HabilitaAbertura(bool habilita) {
    tv_->setEnabled(habilita);
    frmAbreMovimento1_->Habilita(habilita);
    const QList<QAction*> menus = menuBar()->actions();
    for (int i = 0; i < menus.size() && i < 7; ++i) menus[i]->setEnabled(habilita);
    // The toolbar as a whole: its buttons keep what the tab allows them.
    barra_->setEnabled(habilita);
    // Re-enabling the toolbar also reapplies each button's own state, so buttons the tab forbids
    // stay off.
    if (habilita) AplicaBarra();
}

void TfrmPrincipal::btnFechamentoClick() {
    using D = TResultadoFechamento::Desfecho;
    bool tarefaExecutada = false;
    bool desabilitada = false;
    // Whatever ends the closing, the window comes back.
    struct Reabilita {
        TfrmPrincipal* janela;
        bool& desabilitada;
        ~Reabilita() {
            if (desabilitada) janela->HabilitaAbertura(true);
        }
    } reabilita{this, desabilitada};
    // Records whether the closing left the screen disabled, for the checks after it returns.
    const TFechamento::Habilitacao habilita = [this, &desabilitada](bool h) {
        desabilitada = !h;
        HabilitaAbertura(h);
    };
    const TFechamento::Confirmacao confirma = [](const std::string& codigo) {
        // The question is answered with the ordinary pointer.
        struct Seta {
            Seta() { QApplication::setOverrideCursor(Qt::ArrowCursor); }
            ~Seta() { QApplication::restoreOverrideCursor(); }
        } seta;
        // Four-character codes get the FE prefix and longer ones are used as they are; "0108"
        // becomes "FE0108".
        return MostraMensagem(codigo.size() == 4 ? "FE" + codigo : codigo, mtConfirmacao, kBotoesSimNao, mbSim) ==
               mrSim;
    };
    const EsperaTarefa janelaProgresso = TfrmProgImporta::Espera(this);
    // Marks that a job really started, which decides the final message. It also holds
    // tarefaEmCurso_ and silencioso_ for as long as the progress window waits.
    const EsperaTarefa espera = [this, &tarefaExecutada, &janelaProgresso](TProgressoCompartilhado& progresso,
                                                                          const std::function<bool()>& terminou) {
        tarefaExecutada = true;
        tarefaEmCurso_ = silencioso_ = true;
        struct Fim {
            TfrmPrincipal* j;
            ~Fim() { j->tarefaEmCurso_ = j->silencioso_ = false; }
        } fim{this};
        janelaProgresso(progresso, terminou);
    };
    TGanchosRescisorio ganchos;
    ganchos.MostraRelatorio = [this] { Fechamento1Click(); };

    TResultadoFechamento r;
    {
        TCursorOcupado ocupado;
        // When fechamento_ is set it runs in place of a TFechamento built here on a new
        // connectivity object.
        if (fechamento_) {
            r = fechamento_(confirma, espera, habilita, ganchos);
        } else {
            const std::unique_ptr<IConectividade> conectividade = TFabricaConectividade::Cria();
            TFechamento fechamento(db_, arvore_, *conectividade);
            r = fechamento.Fecha(confirma, espera, habilita, ganchos, true);
        }
    }
    // The screen is enabled again before the refresh, and the flag is cleared so Reabilita does
    // not do it a second time.
    if (desabilitada) {
        desabilitada = false;
        HabilitaAbertura(true);
    }

    // The closing moved the tree's entries with the links it refused or closed; the frame takes
    // the payment date as it was left (none after a closing).
    AtualizaTela();

    // The code given by the closing takes precedence; each outcome otherwise falls back to its own
    // fixed code.
    const std::string codigo = r.Codigo.empty() ? std::string() : CodigoComPrefixo("FE", r.Codigo);
    switch (r.desfecho) {
    case D::Concluido:
    case D::NaoConfirmado: break;
    case D::SemParticipantes: MostraMensagem(codigo.empty() ? "FE0108" : codigo, mtInformacao, kBotoesOK, mbOK); break;
    case D::SemCertificado: MostraMensagem(codigo.empty() ? "FE0261" : codigo, mtErro, kBotoesOK, mbOK); break;
    case D::CertificadoDiferente: MostraMensagem(codigo.empty() ? "FE0380" : codigo, mtErro, kBotoesOK, mbOK); break;
    case D::Recusados: MostraMensagem(codigo.empty() ? "FE0368" : codigo, mtErro, kBotoesOK, mbOK); break;
    case D::Falhou:
    case D::Cancelado:
        // A job that ran has told the user how it ended (its finishing step); one that never
        // started is told here, never left silent.
        if (tarefaExecutada) break;
        if (!codigo.empty()) MostraMensagem(codigo, mtErro, kBotoesOK, mbOK);
        else if (r.desfecho == D::Falhou) MostraMensagem("FE0492", mtErro, kBotoesOK, mbOK, r.Erro);
        break;
    }
}

// ------------------------------------------------------------------ other commands

void TfrmPrincipal::actLocalizarExecute() {
    TfrmLocalizar dialogo(db_, tabelas_, this);
    if (dialogo.exec() != QDialog::Accepted) return;
    const TResultadoLocalizar& r = dialogo.Resultado();
    // A result without a positive type and number selects nothing.
    if (r.chave.TipoInscricao <= 0 || r.chave.Inscricao <= 0) return;
    bool achou = false;
    if (r.tipo == TResultadoLocalizar::Empresa) achou = arvore_.PosicionaEmpresa(r.chave.TipoInscricao, r.chave.Inscricao);
    else if (r.tipo == TResultadoLocalizar::Vinculo) achou = arvore_.PosicionaVinculo(r.chave, tnVinculo);
    if (!achou) return;
    // The tree's Position methods move its current entry, so Atual() gives the node found; it is
    // selected and expanded.
    const IdNo no = arvore_.Atual().No;
    if (SelecionaNo(no)) tv_->expand(modelo_->IndiceDoNo(no));
}

void TfrmPrincipal::ArquivosEnviadosKorva1Click() {
    bool algum;
    TfrmArquivosEnviadosKv janela(db_, nullptr, this);
    {
        TCursorOcupado ocupado;
        // The list is loaded under the busy cursor before the window opens; an empty list shows a
        // message and no window.
        algum = janela.CarregaLista();
    }
    if (!algum) {
        MostraMensagem("AE0310", mtInformacao, kBotoesOK, mbOK);
        return;
    }
    janela.exec();
}

void TfrmPrincipal::SaldoCarregadoIS1Click() {
    if (!ConsultaSaldo()) {
        MostraMensagem("SR0178", mtInformacao, kBotoesOK, mbOK);
        return;
    }
    // Deletions may have unmarked links or rebuilt the tree: the selection's view follows.
    if (NoSelecionado() == kSemNo) SelecionaNo(arvore_.NoRaiz());
    AtualizaTela();
}

// Returns whether any employer was loaded. The window is shown only in that case, and the balance
// load hook calls this too.
bool TfrmPrincipal::ConsultaSaldo() {
    bool algum;
    TfrmConsultaSaldoCarregadoIS janela(db_, arvore_, this);
    {
        TCursorOcupado ocupado;
        algum = janela.CarregaEmpresas();
    }
    if (algum) janela.exec();
    return algum;
}

void TfrmPrincipal::SolicitarArquivodeSaldoIS2Click() {
    const std::unique_ptr<IConectividade> conectividade = TFabricaConectividade::Cria();
    TfrmSolicitacaoSaldo janela(db_, *conectividade, this);
    bool algum = false;
    {
        TCursorOcupado ocupado;
        // With one tree entry or none, Carrega is not called and the message is shown.
        algum = arvore_.Quantidade() > 1 && janela.Carrega();
    }
    if (!algum) {
        MostraMensagem("SS0088", mtInformacao, kBotoesOK, mbOK);
        return;
    }
    janela.exec();
}

void TfrmPrincipal::ArquivodeSaldoIS1Click() { AbreRecebidos(krSaldo); }

void TfrmPrincipal::OcorrenciaSaldoClick() {
    TResultadoRelatorio r;
    {
        TCursorOcupado ocupado;
        r = TRelOcorrenciaSaldo::Imprime(db_);
    }
    MostraRelatorio(this, r);
}

void TfrmPrincipal::OcorrenciaChaveClick() {
    TfrmConsultaOcorrenciaChaveIdentificacao janela(db_, this);
    bool algum = false;
    {
        TCursorOcupado ocupado;
        algum = janela.Carrega();
    }
    if (!algum) {
        MostraMensagem("RE0087", mtInformacao, kBotoesOK, mbOK);
        return;
    }
    janela.exec();
}

void TfrmPrincipal::CargaOcorrenciaChaveClick() { AbreRecebidos(krChave); }

// The worker screen's button: the occurrences of the link being edited.
void TfrmPrincipal::OcorrenciaSaldoVinculo() {
    TRecArvore e;
    if (!arvore_.EntradaDoNo(NoSelecionado(), e) || e.TipoNo != tnVinculo) return;
    TResultadoRelatorio r;
    {
        TCursorOcupado ocupado;
        const ChaveVinculo chave = e.Chave();
        r = TRelOcorrenciaSaldo::Imprime(db_, &chave);
    }
    if (!r.documento) MostraMensagem("400419", mtInformacao, kBotoesOK, mbOK);
    else MostraRelatorio(this, r);
}

void TfrmPrincipal::NovoTrabalhador() {
    const IdNo no = NoSelecionado();
    TRecArvore e;
    // Only on the registration tab with an employer selected; the worker frame is shown before the
    // inclusion starts.
    if (AbaAtual() != Aba::Cadastro || no == kSemNo || arvore_.Nivel(no) != 1 || !arvore_.EntradaDoNo(no, e)) return;
    arvore_.PosicionaNo(no);
    MostraFrame(frmFuncionarios1_);
    // If the inclusion does not start, the employer's frame is shown again.
    if (!frmFuncionarios1_->IniciaInclusao(e.TipoInscricao, e.Inscricao)) ExibeCadastro(no);
}

// Starts editing in the frame for the selected level. A closed employer is skipped. A link's
// worker frame is shown first if another frame is up.
void TfrmPrincipal::actAlterarExecute() {
    const IdNo no = NoSelecionado();
    if (AbaAtual() != Aba::Cadastro || no == kSemNo) return;
    switch (arvore_.Nivel(no)) {
    case 0: frmResponsavel1_->IniciaAlteracao(); break;
    case 1:
        if (arvore_.Icone(no) != icEmpresaFechada) frmEmpresas1_->IniciaAlteracao();
        break;
    default:
        if (painelDireito_->currentWidget() != frmFuncionarios1_) ExibeCadastro(no);
        frmFuncionarios1_->Altera();
        break;
    }
}

void TfrmPrincipal::actExcluirExecute() {
    const IdNo no = NoSelecionado();
    // The root cannot be deleted here; employers and links go to their frames.
    if (AbaAtual() != Aba::Cadastro || no == kSemNo) return;
    if (arvore_.Nivel(no) == 1) {
        frmEmpresas1_->ExcluiEmpresaSelecionada();
    } else if (arvore_.Nivel(no) >= 2) {
        if (painelDireito_->currentWidget() != frmFuncionarios1_) ExibeCadastro(no);
        frmFuncionarios1_->Exclui();
    }
}

void TfrmPrincipal::Importar1Click() {
    // The dialog accepts only paths that ArquivoFolhaAceito approves; a cancel gives an empty path
    // and nothing runs.
    const QString arquivo =
        EscolheArquivo(this, QStringLiteral("Selecione o arquivo de ZEVO para importação"),
                       QStringLiteral("Arquivo de importação ZEVO (ZEVO.re)"), QStringLiteral("ZEVO.re"),
                       [](const QString& caminho) { return ArquivoFolhaAceito(caminho.toStdString()); });
    if (arquivo.isEmpty()) return;
    ImportaFolha(arquivo.toStdString());
}

void TfrmPrincipal::ImportaFolha(const std::string& arquivo) {
    TTarefaFolha tarefa(db_, arquivo);
    // The tree is rebuilt by the job itself (its last stage); the view hears of it on this thread.
    tarefa.Ganchos.ReconstroiArvore = [this](IProgresso& progresso) { arvore_.RecarregaArvore(&progresso); };
    // When the import asks for balances, the request is built with the screen disabled and then
    // shown.
    tarefa.Ganchos.SolicitaSaldo = [this](const std::vector<TRegRegistro>& registros) {
        auto conectividade = TFabricaConectividade::Cria();
        TSolicitacaoSaldoRecisorio solicitacao(db_, *conectividade);
        {
            TCursorOcupado ocupado(ControlesTela());
            solicitacao.GeraSolicitacao(registros);
        }
        solicitacao.Mostra();
    };
    tarefa.Ganchos.MostraRelatorio = [this] { FolhadePagamento1Click(); };
    {
        TCursorOcupado ocupado(ControlesTela());
        ExecutaEmSegundoPlano(tarefa);
    }
    // After a successful import, or when the selection was lost, the tree opens on the root and
    // the frames are reloaded.
    if (tarefa.Sucesso || NoSelecionado() == kSemNo) {
        // The rebuilt tree opens on its first node.
        tv_->expand(modelo_->IndiceDoNo(arvore_.NoRaiz()));
        SelecionaNo(arvore_.NoRaiz());
        AtualizaTela();
    }
}

// ------------------------------------------------------------------ reports

void TfrmPrincipal::Empresa2Click() {
    // ExibeRelatorio is given a function that builds the report, so building and showing happen in
    // one call.
    ExibeRelatorio(this, [this] { return TRelEmpresas::Imprime(db_); });
}

void TfrmPrincipal::Empregado2Click() {
    TfrmSelecaoEmpresa selecao(db_, this);
    bool carregou;
    {
        TCursorOcupado ocupado;
        carregou = selecao.Carrega();
    }
    // A failed load is an error; a load with no employers is information, and no window with an
    // empty grid is opened.
    if (!carregou) {
        MostraMensagem("RE0144", mtErro, kBotoesOK, mbOK);
        return;
    }
    // Nothing to select: said rather than a window with an empty grid.
    if (selecao.QuantidadeEmpresas() == 0) {
        MostraMensagem("RE0086", mtInformacao, kBotoesOK, mbOK);
        return;
    }
    selecao.exec();
}

void TfrmPrincipal::AlteraoCadastral1Click() {
    ExibeRelatorio(this, [this] { return TRelAlteracaoCadastral::Imprime(db_); });
}

void TfrmPrincipal::FolhadePagamento1Click() {
    ExibeRelatorio(this, [this] { return TRelInconsistencia::Imprime(db_, naFolha); });
}

void TfrmPrincipal::FazerBackupClick() {
    TfrmBackup janela(db_, this);
    janela.exec();
}

void TfrmPrincipal::Restaura(int formato) {
    TfrmRestaurarBackup janela(db_, formato, this);
    // The whole database changed: the tree and the frames are built again.
    janela.aoRestaurar = [this] {
        Reconstroi();
        AtualizaTela();
    };
    janela.mostraInconsistencias = [this] { Fechamento1Click(); };
    janela.exec();
}

void TfrmPrincipal::Fechamento1Click() {
    ExibeRelatorio(this, [this] { return TRelInconsistenciaFechamento::Imprime(db_); });
}

void TfrmPrincipal::ArquivodeSaldo1Click() {
    ExibeRelatorio(this, [this] { return TRelInconsistencia::Imprime(db_, naCargaSaldo); });
}

void TfrmPrincipal::ArquivoProcessado1Click() {
    ExibeRelatorio(this, [this] { return TRelInconsistencia::Imprime(db_, naGuiaProcessada); });
}

void TfrmPrincipal::ndicesQUILFGTS1Click() {
    const QString arquivo = EscolheArquivo(
        this, QStringLiteral("Importar arquivo de índice..."), QStringLiteral("Arquivos de importação (*.zip)"), {},
        [](const QString& caminho) {
            // Only a name the index rule accepts and an existing regular file pass; the error_code
            // keeps the file check from throwing.
            std::error_code ec;
            return NomeArquivoIndicesAceito(caminho.toStdString()) &&
                   std::filesystem::is_regular_file(caminho.toStdString(), ec);
        });
    if (arquivo.isEmpty()) return;
    std::string codigo;
    {
        TCursorOcupado ocupado(ControlesTela());
        // A title bar without a close button, so the waiting box cannot be dismissed while the
        // import runs.
        QDialog aguarde(this, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
        aguarde.setObjectName("frmImportacaoIndice");
        aguarde.setWindowTitle(QString::fromUtf8(kTituloAplicacao));
        auto* l = new QVBoxLayout(&aguarde);
        l->setContentsMargins(30, 24, 30, 24);
        l->addWidget(new QLabel(QStringLiteral("Aguarde. Importando Índices do FGTS...")));
        aguarde.show();
        // Events are processed once without user input, so the box is painted before the import
        // blocks the thread.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        TImportaIndices importacao(db_, TAplicacao::Instancia().Pastas().Temp());
        codigo = importacao.Importa(arquivo.toStdString());
        // The import can change the notice date, so it is read again from the database and given
        // to the application.
        TAplicacao::Instancia().DefineDataEditalProRata(TAplicacao::LeDataEdital(db_));
    }
    // Code "0074" is shown as information; every other code is shown as an error.
    MostraMensagem(CodigoComPrefixo("TI", codigo), codigo == "0074" ? mtInformacao : mtErro, kBotoesOK, mbOK);
    // An import closes the collection: the payment date and the frames follow.
    Reconstroi();
    AtualizaTela();
}

// ------------------------------------------------------------------ responsible party and employers

void TfrmPrincipal::CriaFramesEstabelecimento() {
    frmResponsavel1_ = new TfrmResponsavel(db_, arvore_);
    frmEmpresas1_ = new TfrmEmpresas(db_, arvore_);
    for (TFrameEstabelecimento* f : {static_cast<TFrameEstabelecimento*>(frmResponsavel1_),
                                     static_cast<TFrameEstabelecimento*>(frmEmpresas1_)}) {
        painelDireito_->addWidget(f);
        f->aoAlternarEdicao = [this](bool visualizando) { HabilitaTela(visualizando, true); };
        f->aoCancelar = [this] { Comando([this] { ExibeCadastro(NoSelecionado()); }); };
        f->noSelecionado = [this] { return NoSelecionado(); };
        // ExibeCadastro is called even when the node was already selected, because selecting the
        // same node again sends no change signal.
        f->exibe = [this](IdNo no) {
            if (no == kSemNo) return;
            if (no == arvore_.NoRaiz()) tv_->expand(modelo_->IndiceDoNo(no));
            // The frame is shown even when the node was selected already.
            if (no != NoSelecionado()) SelecionaNo(no);
            ExibeCadastro(no);
            AtualizaMenus();
        };
        f->reconstroi = [this] { Reconstroi(); };
        f->habilitaBarra = [this](bool h) { barra_->setEnabled(h); };
        f->atualizaMenus = [this] { AtualizaMenus(); };
        f->aoMostrar = [this, f] { MostraFrame(f); };
    }
    frmResponsavel1_->aoNovaEmpresa = [this] { Comando([this] { actIncluirEmpresaExecute(); }); };
    // Re-enables the button that actIncluirEmpresaExecute disabled when the employer inclusion
    // started.
    frmEmpresas1_->aoConcluir = [this] { frmResponsavel1_->btnEmpresa->setEnabled(true); };
    frmEmpresas1_->aoNovoTrabalhador = [this] { Comando([this] { NovoTrabalhador(); }); };
}

void TfrmPrincipal::actIncluirEmpresaExecute() {
    // A new employer is started only from the root on the registration tab.
    if (AbaAtual() != Aba::Cadastro || NoSelecionado() != arvore_.NoRaiz()) return;
    frmResponsavel1_->btnEmpresa->setEnabled(false);
    frmEmpresas1_->IniciaInclusao();
}


void TfrmPrincipal::Guias1Click() {
    TfrmSelecaoGuias filtro(db_, &arvore_, this);
    filtro.exec();
}

void TfrmPrincipal::mnImprimirGuiaClick() {
    const IdNo no = NoSelecionado();
    TRecArvore e;
    // Only a link can print a guide; its key and its number, as decimal text, identify the guide.
    if (no == kSemNo || !arvore_.EntradaDoNo(no, e) || e.TipoNo != tnVinculo) return;
    TGuiaTrabalhador guia(db_);
    guia.Vinculo().Chave = e.Chave();
    guia.Trabalhador().Pis = std::to_string(e.Pis);
    {
        TCursorOcupado ocupado;
        // A failed load is an error; a guide with no records is reported as information.
        if (!guia.CarregaGuiaVinculo()) {
            MostraMensagem("FE0144", mtErro, kBotoesOK, mbOK);
            return;
        }
    }
    if (guia.QuantidadeRegistros() == 0) {
        MostraMensagem("FE0434", mtInformacao, kBotoesOK, mbOK);
        return;
    }
    MostraRelatorio(this, TREL_Padrao_Recolhimento::Monta(db_, guia));
}

void TfrmPrincipal::Sobre1Click() {
    TfrmSobre sobre(textoVersao_, TextoVigencia(true), this);
    sobre.exec();
}

void TfrmPrincipal::SitedaKORVA1Click() {
    // Only a web address is handed to the desktop: the setting may not start anything else.
    QUrl url(QString::fromStdString(TAmbiente::LeValor("SiteKorva")));
    if (!url.isValid() || (url.scheme() != "https" && url.scheme() != "http")) url = QUrl(QString::fromUtf8(SitePadrao()));
    QDesktopServices::openUrl(url);
}

}  // namespace quil::ui

namespace quil::ui {

void TfrmPrincipal::SolicitarReenvioClick() {
    const std::unique_ptr<IConectividade> conectividade = TFabricaConectividade::Cria();
    TfrmReenvioArqProcessado janela(db_, *conectividade, this);
    janela.exec();
}

void TfrmPrincipal::CargaGuiasProcessadasClick() { AbreRecebidos(krGuias); }

// Each kind of received file has a caption and a message parameter; an unknown kind returns
// without doing anything.
void TfrmPrincipal::AbreRecebidos(int tipo) {
    struct Definicao {
        int tipo;
        const char* legenda;
        const char* parametro;  // of "CT0260"
    };
    static const Definicao kDefinicoes[] = {
        {krSaldo, "Arquivos de Saldo Rescisório", "Saldo"},
        {krChave, "Arquivo de Ocorrência Chave de Identificação", nullptr},
        {krGuias, "Arquivos de Guias Processadas na KORVA", "Guias Processadas na KORVA"},
        {krReenvioRejeitado, "Arquivos de Reenvio Rejeitados", "Reenvio Rejeitado"},
    };
    const Definicao* d = nullptr;
    for (const auto& x : kDefinicoes)
        if (x.tipo == tipo) d = &x;
    if (!d) return;

    int32_t tipoInscricao = 0;
    int64_t inscricao = 0;
    std::string codigo;
    // Only a failure that carries a code stops here. A failure with an empty code goes on with
    // type and number still zero.
    if (!TArquivosDisponiveis::Responsavel(db_, tipoInscricao, inscricao, codigo) && !codigo.empty()) {
        MostraMensagem("CT" + codigo, mtErro, kBotoesOK, mbOK);
        return;
    }
    // The job runs under the progress window, with the main window told that it holds the database.
    const EsperaTarefa janelaProgresso = TfrmProgImporta::Espera(this);
    // The progress wait is wrapped so the window knows a job holds the database until the wait
    // returns.
    const EsperaTarefa espera = [this, &janelaProgresso](TProgressoCompartilhado& progresso,
                                                         const std::function<bool()>& terminou) {
        tarefaEmCurso_ = silencioso_ = true;
        struct Fim {
            TfrmPrincipal* j;
            ~Fim() { j->tarefaEmCurso_ = j->silencioso_ = false; }
        } fim{this};
        janelaProgresso(progresso, terminou);
    };
    // Called for each file chosen in the window. The kind of file decides the loader, and each
    // branch reports its result as a TDesfechoCarga.
    TArquivosDisponiveis::Carregador carrega = [this, tipo, &espera](const std::string& texto, TDateTime geracao) {
        switch (tipo) {
        case krGuias: {
            TGanchosRetornoGuia ganchos;
            ganchos.MostraRelatorio = [this] { ArquivoProcessado1Click(); };
            return DesfechoCarga(CarregaRetornoGuias(db_, texto, espera, &arvore_, ganchos, true));
        }
        case krChave: {
            TTarefaChaveIdentificacao tarefa(db_, texto, geracao);
            tarefa.Ganchos.MostraConsulta = [this] { OcorrenciaChaveClick(); };
            ExecutaTarefa(tarefa, db_, espera);
            return DesfechoCarga(tarefa);
        }
        case krSaldo: {
            TGanchosCargaSaldo ganchos;
            // Accounts of links already in the collection wait for the user's confirmation.
            ganchos.ConfirmaContas = [this](std::vector<TContaCarregada>& contas) {
                TConfirmacaoSaldo confirmacao(db_, arvore_, contas);
                TfrmConfirmacaoSaldo janela(confirmacao, this);
                janela.exec();
                return confirmacao.Salvo();
            };
            ganchos.ConsultaSaldo = [this] { ConsultaSaldo(); };
            return DesfechoCarga(CarregaSaldo(db_, arvore_, texto, geracao, espera, ganchos, true));
        }
        // A kind of file with no loader here gives an empty TDesfechoCarga.
        default: return TDesfechoCarga{};
        }
    };
    const std::unique_ptr<IConectividade> conectividade = TFabricaConectividade::Cria();
    TfrmArquivosDisponiveis janela(*conectividade, tipo, tipoInscricao, inscricao, carrega, this);
    janela.setWindowTitle(QString::fromUtf8(d->legenda));
    if (!janela.CarregaDisponiveis()) {
        // When the listing itself found no files, a message is shown; other listing failures
        // return without one.
        if (janela.UltimaListagem() == TArquivosDisponiveis::Listagem::Nenhum) {
            if (d->parametro) MostraMensagem("CT0260", mtInformacao, kBotoesOK, mbOK, d->parametro);
            else MostraMensagem("CT0484", mtInformacao, kBotoesOK, mbOK);
        }
        return;
    }
    janela.exec();
    // A load may change the tree, so the frames and menus are refreshed after the window closes.
    AtualizaTela();
}

void TfrmPrincipal::ReceberArquivos1Click() {
    int32_t tipoInscricao = 0;
    int64_t inscricao = 0;
    std::string codigo;
    // As in AbreRecebidos, a failure without a code does not stop the receive.
    if (!TArquivosDisponiveis::Responsavel(db_, tipoInscricao, inscricao, codigo) && !codigo.empty()) {
        MostraMensagem("FE" + codigo, mtErro, kBotoesOK, mbOK);
        return;
    }
    const std::unique_ptr<IConectividade> conectividade = TFabricaConectividade::Cria();
    // The certificate must match the responsible party before anything is received.
    if (!TCertificado::Confere(*conectividade, tipoInscricao, inscricao, codigo)) {
        MostraMensagem("FE" + codigo, mtErro, kBotoesOK, mbOK);
        return;
    }
    int32_t retorno;
    {
        TCursorOcupado ocupado(ControlesTela());
        retorno = conectividade->ReceberQUIL(SistemaQuil);
    }
    const TResultadoMensagem r = TRetornoConectividade::Recebimento(retorno);
    // The receive result is shown only when it carries a code; as an error when it is one,
    // otherwise as information.
    if (!r.Codigo.empty())
        MostraMensagem("RA" + r.Codigo, r.Erro ? mtErro : mtInformacao, kBotoesOK, mbOK);
}

}  // namespace quil::ui
