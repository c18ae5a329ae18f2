// The main window over a real database: its commands reach the tree and the database, the
// view follows through the model, the pending name confirmation asks before it changes
// anything, and the busy guard gives everything back when a command throws.
#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QStackedWidget>
#include <QTabBar>
#include <QTableView>
#include <QTimer>
#include <deque>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "calculation/TImportaIndices.h"
#include "calculation/TPacoteSintetico.h"
#include "core/TAplicacao.h"
#include "files/GeradorFolha.h"
#include "core/TMensagens.h"
#include "registry/TArvore.h"
#include "registry/TTabelasReferencia.h"
#include "support/BancoTeste.h"
#include "ui/TCursorOcupado.h"
#include "ui/TFrameConsulta.h"
#include "ui/TModeloArvore.h"
#include "ui/TfrmFuncionarios.h"
#include "ui/TfrmPrincipal.h"
#include "ui/TfrmSimulaMovimento.h"

using namespace quil;
using namespace quil::ui;

namespace {

// One application object per test program (another test file may have made it already), kept
// until the process ends: after a maximised window (the print preview) the toolkit's own
// teardown at static destruction time faults.
QApplication& App() {
    if (auto* existente = qobject_cast<QApplication*>(QCoreApplication::instance())) return *existente;
    static int argc = 1;
    static char nome[] = "teste";
    static char* argv[] = {nome, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

// Answers the dialogs from a script (Yes to questions, OK to the rest when the script is empty).
class Roteiro : public TApresentadorMensagens {
public:
    std::vector<std::string> codigos;
    std::vector<std::string> textos;
    std::deque<int> respostas;
    int Apresenta(const TDialogoMensagem& d) override {
        codigos.push_back(d.codigo);
        textos.push_back(d.texto);
        if (!respostas.empty()) {
            const int r = respostas.front();
            respostas.pop_front();
            return r;
        }
        return (d.botoes & (1u << mbSim)) ? mrSim : mrOk;
    }
    // The application's error handler ends here: a test sees it as a code of its own.
    void AvisoSistema(const std::string& texto, const std::string&) override {
        codigos.push_back("erro");
        textos.push_back(texto);
    }
};

TDateTime D(int dia, int mes, int ano) { return EncodeDate(ano, mes, dia); }

QString FrameAtual(TfrmPrincipal& janela) {
    return janela.findChild<QStackedWidget*>("pnlFrames")->currentWidget()->objectName();
}
const TDateTime kPagamento = D(10, 3, 2025);
const int64_t kResponsavel = 11111111000191;
const int64_t kEmpresa = 22222222000191;
const ChaveVinculo kMaria{1, kEmpresa, 12000000011, 1, D(1, 3, 2015)};
const ChaveVinculo kAntonio{1, kEmpresa, 12000000033, 1, D(1, 3, 2016)};

class JanelaPrincipalTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        App();
        banco_ = new teste::BancoTemporario();
        tabelas_ = new TTabelasReferencia();
        tabelas_->Carrega(db());
    }
    static void TearDownTestSuite() {
        delete tabelas_;
        delete banco_;
    }
    void SetUp() override {
        DefineBancoMensagens(&db());
        DefineApresentador(&roteiro_);
        DefineArquivoLogErro(banco_->Pastas().LogErro());
        db().ExecSQL("INSERT INTO QMDTBG02_EMPRESA (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NO_RAZAO_SOCIAL, "
                     "IC_ESTADO_EMPRESA) VALUES (1, ?, 'ESCRITORIO CONTABIL', 'R')",
                     {static_cast<long long>(kResponsavel)});
        db().ExecSQL("INSERT INTO QMDTBG02_EMPRESA (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NO_RAZAO_SOCIAL, "
                     "IC_ESTADO_EMPRESA) VALUES (1, ?, 'BETA COMERCIO', 'E')",
                     {static_cast<long long>(kEmpresa)});
        Vinculo(kMaria, "MARIA SILVA");
        Vinculo(kAntonio, "ANTONIO SOUZA");
        db().ExecSQL("INSERT INTO QMDTBG01_ABERTURA_RECOLHIMENTO (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, DT_PAGAMENTO) "
                     "VALUES (1, ?, ?)",
                     {static_cast<long long>(kResponsavel), Parametro::Data(kPagamento)});
        TAplicacao::Instancia().DefineDataPagamento(kPagamento);
    }
    void TearDown() override {
        DefineApresentador(nullptr);
        DefineBancoMensagens(nullptr);
        DefineArquivoLogErro({});
        TAplicacao::Instancia().DefineDataPagamento(NullDate);
        for (const char* t : {"QMDTBG01_ABERTURA_RECOLHIMENTO", "QMDTBG18_INCONSISTENCIA_ARQUIVO",
                              "QMDTBG10_CONTA_EMPREGADO_FGTS", "QMDTBG06_INFORMACAO_RESCISAO",
                              "QMDTBG05_ALTERACAO_CADASTRAL", "QMDTBG04_VINCULO_EMPREGATICIO", "QMDTBG03_EMPREGADO",
                              "QMDTBG02_EMPRESA"})
            db().ExecSQL(std::string("DELETE FROM ") + t);
    }
    static TIbxUtils& db() { return banco_->db(); }

    static void Vinculo(const ChaveVinculo& c, const char* nome) {
        db().ExecSQL("INSERT INTO QMDTBG03_EMPREGADO (NU_PIS, NO_EMPREGADO) VALUES (?, ?)",
                     {static_cast<long long>(c.Pis), nome});
        Parametros p = ParametrosChave(c);
        p.push_back(Parametro::Data(D(28, 2, 2025)));
        db().ExecSQL("INSERT INTO QMDTBG04_VINCULO_EMPREGATICIO (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NU_PIS, "
                     "NU_CATEGORIA, DT_ADMISSAO_VINCULO, CO_MOVIMENTACAO, IC_ESTADO_MOVIMENTO, "
                     "DT_MOVIMENTACAO_VINCULO, IC_VALIDACAO_VINCULO) VALUES (?, ?, ?, ?, ?, 'I1', 0, ?, 'N')",
                     p);
        db().ExecSQL("INSERT INTO QMDTBG06_INFORMACAO_RESCISAO (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NU_PIS, "
                     "NU_CATEGORIA, DT_ADMISSAO_VINCULO, IC_ORIGEM_SALDO_RESCISORIO, VR_REMUNERACAO_RESCISAO) "
                     "VALUES (?, ?, ?, ?, ?, 'N', 1500)",
                     ParametrosChave(c));
    }
    static int EstadoNoBanco(const ChaveVinculo& c) {
        return db().Query("SELECT IC_ESTADO_MOVIMENTO AS E FROM QMDTBG04_VINCULO_EMPREGATICIO WHERE " +
                              FiltroChaveVinculo(""),
                          ParametrosChave(c))
            ->FieldByName("E")
            .AsInteger();
    }
    static void Dispara(TfrmPrincipal& janela, const char* acao) {
        QAction* a = janela.findChild<QAction*>(acao);
        ASSERT_NE(a, nullptr) << acao;
        ASSERT_TRUE(a->isVisible() && a->isEnabled()) << acao;
        a->trigger();
    }

    static inline teste::BancoTemporario* banco_ = nullptr;
    static inline TTabelasReferencia* tabelas_ = nullptr;
    Roteiro roteiro_;
    TArvore arvore_{db()};
};

TEST_F(JanelaPrincipalTest, MarcarEDesmarcarPelaJanelaMudamModeloEBanco) {
    TfrmPrincipal janela(db(), arvore_);
    janela.DefineTabelas(tabelas_);
    int encerramentos = 0;
    janela.DefineEncerramento([&] { ++encerramentos; });
    ASSERT_TRUE(janela.Prepara({}));
    EXPECT_EQ(janela.windowTitle(), QString::fromUtf8("ZEVO Eletrônica"));

    // Opens on the Cadastro tab with the root selected and the responsible party shown.
    const IdNo raiz = arvore_.NoRaiz();
    EXPECT_EQ(janela.AbaAtual(), Aba::Cadastro);
    EXPECT_EQ(janela.NoSelecionado(), raiz);
    EXPECT_EQ(FrameAtual(janela), "frmResponsavel1");
    EXPECT_EQ(janela.findChild<QWidget*>("frmResponsavel1")->findChild<QLineEdit*>("edtRazao")->text(), "ESCRITORIO CONTABIL");

    const IdNo maria = arvore_.NoVinculo(kMaria);
    const IdNo empresa = arvore_.NoEmpresa(1, kEmpresa);
    TModeloArvore& modelo = janela.Modelo();
    const QModelIndex iMaria = modelo.IndiceDoNo(maria);
    ASSERT_TRUE(iMaria.isValid());
    EXPECT_EQ(modelo.data(iMaria).toString(), "MARIA SILVA");
    EXPECT_EQ(modelo.rowCount(modelo.IndiceDoNo(empresa)), 2);

    // Movimento tab, a link: its termination data, and "Marcar Participação" of its menu.
    janela.SelecionaAba(Aba::Movimento);
    ASSERT_TRUE(janela.SelecionaNo(maria));
    EXPECT_EQ(FrameAtual(janela), "frmDadosComplementares1");
    EXPECT_TRUE(janela.findChild<QWidget*>("frmDadosComplementares1")
                    ->findChild<QLabel*>("lblTrabalhador")
                    ->text()
                    .endsWith("MARIA SILVA"));
    Dispara(janela, "Participar");

    EXPECT_TRUE(roteiro_.codigos.empty()) << roteiro_.codigos.front();
    EXPECT_EQ(EstadoNoBanco(kMaria), 1);
    EXPECT_EQ(EstadoNoBanco(kAntonio), 0);
    EXPECT_EQ(modelo.data(iMaria, TModeloArvore::PapelIcone).toInt(), icVinculoParticipante);
    EXPECT_FALSE(modelo.data(iMaria, Qt::DecorationRole).value<QIcon>().isNull());
    EXPECT_EQ(modelo.data(modelo.IndiceDoNo(empresa), TModeloArvore::PapelIcone).toInt(), icEmpresaParticipante);
    // The menus followed: the participating link offers unmarking.
    EXPECT_TRUE(janela.findChild<QAction*>("Desmarcar")->isEnabled());

    // Editar › Desmarcar Participação, offered once the menu is computed.
    janela.AtualizaMenuEditar();
    EXPECT_FALSE(janela.findChild<QAction*>("mnMarcarParticipacao")->isVisible());
    Dispara(janela, "mnDesmarcarParticipacao");
    EXPECT_EQ(EstadoNoBanco(kMaria), 0);
    EXPECT_EQ(modelo.data(iMaria, TModeloArvore::PapelIcone).toInt(), icVinculo);
    EXPECT_EQ(modelo.data(modelo.IndiceDoNo(empresa), TModeloArvore::PapelIcone).toInt(), icEmpresa);

    // Marking everyone from the root, then leaving: the end runs once.
    ASSERT_TRUE(janela.SelecionaNo(raiz));
    EXPECT_EQ(FrameAtual(janela), "frmAbreMovimento1");
    // It runs as a background job: the progress window is up while it works.
    QString progresso;
    bool viuMaria = false;
    QTimer espia;
    QObject::connect(&espia, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "frmProgImporta" && w->isVisible()) progresso = w->windowTitle();
    });
    espia.start(1);
    // The view hears of the states the job changed.
    QObject::connect(&modelo, &QAbstractItemModel::dataChanged, &espia, [&](const QModelIndex& de, const QModelIndex& ate) {
        if (de.parent() == iMaria.parent() && de.row() <= iMaria.row() && iMaria.row() <= ate.row()) viuMaria = true;
    });
    Dispara(janela, "ParticiparTodos");
    espia.stop();
    QCoreApplication::processEvents();
    EXPECT_EQ(progresso, QString::fromUtf8("Marcação de Participação"));
    EXPECT_TRUE(viuMaria);
    EXPECT_EQ(modelo.data(iMaria, TModeloArvore::PapelIcone).toInt(), icVinculoParticipante);
    EXPECT_EQ(EstadoNoBanco(kMaria), 1);
    EXPECT_EQ(EstadoNoBanco(kAntonio), 1);
    janela.close();
    janela.close();
    EXPECT_EQ(encerramentos, 1);
}

// Tests and tools find the commands by their object names: one action per command, each name
// once, and the context menus of the Movimento tab built from the commands they name.
// The balance commands with nothing loaded: each says so instead of opening an empty window.
TEST_F(JanelaPrincipalTest, SaldoEOcorrenciasSemSaldoCarregado) {
    TfrmPrincipal janela(db(), arvore_);
    janela.DefineTabelas(tabelas_);
    ASSERT_TRUE(janela.Prepara({}));
    Dispara(janela, "SaldoCarregadoIS1");
    Dispara(janela, "OcorrenciaSaldo");
    // The worker screen's button: the selected link has no occurrence.
    ASSERT_TRUE(janela.SelecionaNo(arvore_.NoVinculo(kMaria)));
    auto* frame = janela.findChild<TfrmFuncionarios*>("frmFuncionarios1");
    ASSERT_NE(frame, nullptr);
    frame->aoOcorrenciaSaldo();
    EXPECT_EQ(roteiro_.codigos, (std::vector<std::string>{"SR0178", "RE0086", "400419"}));
}

TEST_F(JanelaPrincipalTest, CadaComandoTemUmaAcaoComNomeProprio) {
    TfrmPrincipal janela(db(), arvore_);
    std::set<QString> nomes;
    for (std::size_t i = 0; i < kQuantidadeAcoes; ++i) {
        const auto acao = static_cast<AcaoJanela>(i);
        QAction* a = janela.Acao(acao);
        ASSERT_NE(a, nullptr) << i;
        EXPECT_EQ(a->objectName(), QString::fromLatin1(NomeAcao(acao)));
        EXPECT_TRUE(nomes.insert(a->objectName()).second) << NomeAcao(acao);
        EXPECT_EQ(janela.findChild<QAction*>(a->objectName()), a) << NomeAcao(acao);
    }
    auto nomesDoMenu = [&](const char* menu) {
        std::vector<QString> r;
        for (QAction* a : janela.findChild<QMenu*>(menu)->actions()) r.push_back(a->objectName());
        return r;
    };
    EXPECT_EQ(nomesDoMenu("pmnDesmarcar"), (std::vector<QString>{"Desmarcar", "DesmarcarTodos",
                                                                 "actRetirarParticipaodeMovimento",
                                                                 "mnSimulacao", "mnLocalizar"}));
    EXPECT_EQ(nomesDoMenu("pmnParticipar"),
              (std::vector<QString>{"Participar", "ParticiparTodos", "pmnDesmarcarTodosResp",
                                    "actRetirarParticipaodeMovimento", "mnSimularTodos", "mnLocalizar"}));
}

// The window may show its employers before it reads the links: their icons already follow
// the links' states, and the first command reads the links before it works.
TEST_F(JanelaPrincipalTest, EmpregadoresPrimeiroVinculosAntesDoPrimeiroComando) {
    db().ExecSQL("UPDATE QMDTBG04_VINCULO_EMPREGATICIO SET IC_ESTADO_MOVIMENTO = 1 WHERE NU_PIS = ?",
                 {static_cast<long long>(kMaria.Pis)});
    TfrmPrincipal janela(db(), arvore_);
    janela.DefineTabelas(tabelas_);
    ASSERT_TRUE(janela.Prepara({}, true));
    const IdNo raiz = arvore_.NoRaiz();
    const IdNo empresa = arvore_.NoEmpresa(1, kEmpresa);
    ASSERT_NE(empresa, kSemNo);
    EXPECT_EQ(arvore_.Icone(empresa), icEmpresaParticipante);
    EXPECT_EQ(arvore_.QuantidadeFilhos(empresa), 0);
    EXPECT_EQ(janela.NoSelecionado(), raiz);

    // Editar › Marcar Participação on the root, before the links were read: all of them.
    janela.SelecionaAba(Aba::Movimento);
    janela.Acao(AcaoJanela::MarcarParticipacao)->trigger();
    EXPECT_EQ(arvore_.QuantidadeFilhos(empresa), 2);
    EXPECT_EQ(arvore_.NoEmpresa(1, kEmpresa), empresa);  // same ids
    EXPECT_EQ(janela.NoSelecionado(), raiz);
    EXPECT_EQ(EstadoNoBanco(kMaria), 1);
    EXPECT_EQ(EstadoNoBanco(kAntonio), 1);
    EXPECT_EQ(arvore_.Icone(arvore_.NoVinculo(kAntonio)), icVinculoParticipante);
}

TEST_F(JanelaPrincipalTest, SemDataDePagamentoNadaEMarcado) {
    TAplicacao::Instancia().DefineDataPagamento(NullDate);
    TfrmPrincipal janela(db(), arvore_);
    janela.DefineTabelas(tabelas_);
    ASSERT_TRUE(janela.Prepara({}));
    janela.SelecionaAba(Aba::Movimento);
    ASSERT_TRUE(janela.SelecionaNo(arvore_.NoVinculo(kMaria)));
    Dispara(janela, "Participar");
    EXPECT_EQ(roteiro_.codigos, std::vector<std::string>{"FE0062"});
    EXPECT_EQ(EstadoNoBanco(kMaria), 0);
    EXPECT_EQ(arvore_.Icone(arvore_.NoVinculo(kMaria)), icVinculo);
    // The window is usable again after the command.
    EXPECT_TRUE(janela.findChild<QTabBar*>("TabTreeView")->isEnabled());
}

// The tree's "Simulação" simulates the selected node's scope. Without an index package the links
// cannot be computed: they are listed with their code, said once before the window opens.
TEST_F(JanelaPrincipalTest, SimulacaoDaArvoreComOEscopoDoNoSelecionado) {
    TfrmPrincipal janela(db(), arvore_);
    janela.DefineTabelas(tabelas_);
    ASSERT_TRUE(janela.Prepara({}));
    janela.SelecionaAba(Aba::Movimento);
    ASSERT_TRUE(janela.SelecionaNo(arvore_.NoRaiz()));
    janela.SimulacaoClick();
    EXPECT_EQ(roteiro_.codigos, std::vector<std::string>{"FE0108"});

    ASSERT_TRUE(janela.SelecionaNo(arvore_.NoVinculo(kMaria)));
    Dispara(janela, "Participar");
    roteiro_.codigos.clear();
    // Closes the simulation window once it is up, keeping what its grids showed.
    std::vector<int> linhasEmpresa;
    QTimer fecha;
    fecha.setInterval(5);
    QObject::connect(&fecha, &QTimer::timeout, [&] {
        if (auto* w = qobject_cast<TfrmSimulaMovimento*>(QApplication::activeModalWidget())) {
            linhasEmpresa.push_back(w->GradeEmpresa()->model()->rowCount());
            w->close();
        }
    });
    fecha.start();
    ASSERT_TRUE(janela.SelecionaNo(arvore_.NoVinculo(kMaria)));
    Dispara(janela, "mnSimulacao");
    ASSERT_TRUE(janela.SelecionaNo(arvore_.NoEmpresa(1, kEmpresa)));
    Dispara(janela, "mnSimulacao");
    ASSERT_TRUE(janela.SelecionaNo(arvore_.NoRaiz()));
    Dispara(janela, "mnSimularTodos");
    fecha.stop();
    EXPECT_EQ(linhasEmpresa, (std::vector<int>{1, 1, 1}));
    EXPECT_EQ(roteiro_.codigos, (std::vector<std::string>{"FE0497", "FE0497", "FE0497"}));
    // A simulation stores nothing and leaves the link in the collection.
    EXPECT_EQ(EstadoNoBanco(kMaria), 1);
    EXPECT_TRUE(janela.findChild<QTabBar*>("TabTreeView")->isEnabled());
}

TEST_F(JanelaPrincipalTest, ConfirmacaoDeNomePendentePerguntaAntesDeDecidir) {
    Parametros p = ParametrosChave(kAntonio);
    db().ExecSQL("INSERT INTO QMDTBG10_CONTA_EMPREGADO_FGTS (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NU_PIS, NU_CATEGORIA, "
                 "DT_ADMISSAO_VINCULO, NU_EMPREGADO_KORVA, NO_EMPREGADO, NU_SITUACAO_CONTA_EMPREGADO, "
                 "NU_SITUACAO_CONTA_EMPRESA, NU_SITUACAO_PIS, VR_SALDO_RESCISORIO) "
                 "VALUES (?, ?, ?, ?, ?, 5, 'ANTONIO DE SOUZA', 0, 0, 1, 0)",
                 p);
    p.emplace_back(5);
    db().ExecSQL("INSERT INTO QMDTBG05_ALTERACAO_CADASTRAL (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NU_PIS, NU_CATEGORIA, "
                 "DT_ADMISSAO_VINCULO, NU_TIPO_ALTERACAO, NU_EMPREGADO_KORVA_ALT_CDSTL, IC_CONFIRMACAO) "
                 "VALUES (?, ?, ?, ?, ?, 406, ?, 'N')",
                 p);
    TfrmPrincipal janela(db(), arvore_);
    janela.DefineTabelas(tabelas_);
    ASSERT_TRUE(janela.Prepara({}));
    const IdNo antonio = arvore_.NoVinculo(kAntonio);
    ASSERT_EQ(arvore_.QuantidadeFilhos(antonio), 1);
    const IdNo pendente = arvore_.Filho(antonio, 0);
    auto pendentes = [] {
        return db().Query("SELECT COUNT(*) AS N FROM QMDTBG05_ALTERACAO_CADASTRAL WHERE IC_CONFIRMACAO = 'N'")
            ->FieldByName("N")
            .AsInteger();
    };

    // Cancel: nothing changes, the link is shown instead.
    roteiro_.respostas = {mrCancelar};
    janela.SelecionaNo(pendente);
    EXPECT_EQ(roteiro_.codigos, std::vector<std::string>{"990301"});
    EXPECT_TRUE(arvore_.Existe(pendente));
    EXPECT_EQ(janela.NoSelecionado(), antonio);
    EXPECT_EQ(FrameAtual(janela), "frmFuncionarios1");
    EXPECT_EQ(pendentes(), 1);

    // Yes keeps the registered name: the change is confirmed and the pending node goes.
    roteiro_.codigos.clear();
    janela.SelecionaNo(pendente);
    EXPECT_EQ(roteiro_.codigos, (std::vector<std::string>{"990301", "990302"}));
    EXPECT_FALSE(arvore_.Existe(pendente));
    EXPECT_EQ(arvore_.QuantidadeFilhos(antonio), 0);
    EXPECT_EQ(janela.NoSelecionado(), antonio);
    EXPECT_EQ(arvore_.Texto(antonio), "ANTONIO SOUZA");
    EXPECT_EQ(pendentes(), 0);
}

// "&Relatórios": each report command opens its window or preview, or answers "RE0086" when
// there is nothing to print.
TEST_F(JanelaPrincipalTest, RelatoriosDoMenuAbremOuDizemQueNaoHaDados) {
    TfrmPrincipal janela(db(), arvore_);
    janela.DefineTabelas(tabelas_);
    ASSERT_TRUE(janela.Prepara({}));
    for (const char* acao : {"AlteraoCadastral1", "FolhadePagamento1", "Fechamento1", "ArquivodeSaldo1",
                             "ArquivoProcessado1"}) {
        roteiro_.codigos.clear();
        Dispara(janela, acao);
        EXPECT_EQ(roteiro_.codigos, std::vector<std::string>{"RE0086"}) << acao;
    }
    db().ExecSQL("INSERT INTO QMDTBG18_INCONSISTENCIA_ARQUIVO (NU_INCONSISTENCIA, NU_MENSAGEM, NU_ARQUIVO, "
                 "NU_INSCRICAO_EMPRESA, NO_EMPREGADO) VALUES (1, 449, 3, '22222222000191', 'MARIA SILVA')");
    for (const auto& [acao, janelaEsperada] : std::vector<std::pair<const char*, const char*>>{
             {"Fechamento1", "quil::ui::TQReportPreview Relatório de Inconsistências"},
             {"Empresa2", "quil::ui::TQReportPreview Relatório de Empresas"},
             {"Empregado2", "quil::ui::TfrmSelecaoEmpresa Selecionar Empresas"}}) {
        std::string aberta;
        QTimer::singleShot(0, [&aberta] {
            if (QWidget* w = QApplication::activeModalWidget()) {
                aberta = std::string(w->metaObject()->className()) + " " + w->windowTitle().toStdString();
                w->close();
            }
        });
        roteiro_.codigos.clear();
        Dispara(janela, acao);
        EXPECT_EQ(aberta, janelaEsperada) << acao;
        EXPECT_TRUE(roteiro_.codigos.empty()) << acao;
    }
}

// "Importar Folha": the background job writes the file, rebuilds the tree on its thread, and
// the window shows the new registry from its root once the job has ended.
TEST(JanelaPrincipalImportacao, FolhaImportadaPeloTrabalhoReconstroiAArvore) {
    App();
    teste::BancoTemporario banco;
    TIbxUtils& db = banco.db();
    TOpcoesPacoteSintetico pacote;
    pacote.edital = D(1, 5, 2024);
    pacote.anoInicialDiasUteis = 2023;
    pacote.anoInicialCompetencias = 2010;
    const std::string zip = banco.Pastas().Quil() + "IndicesZEVO.zip";
    GravaPacoteSintetico(zip, pacote);
    ASSERT_EQ(TImportaIndices(db, banco.Pastas().Temp()).Importa(zip), "0074");
    TOpcoesGeradorFolha folha;
    folha.empregadores = 2;
    folha.vinculosPorEmpregador = 3;
    folha.recolhimento = D(15, 5, 2024);
    const std::string arquivo = banco.Pastas().Quil() + "ZEVO.RE";
    ASSERT_TRUE(GravaArquivoFolha(arquivo, folha));

    Roteiro roteiro;
    roteiro.respostas = {mrOk, mrNao};  // imported; no balance request
    DefineApresentador(&roteiro);
    DefineBancoMensagens(&db);
    DefineArquivoLogErro(banco.Pastas().LogErro());
    TTabelasReferencia tabelas;
    tabelas.Carrega(db);
    TArvore arvore(db);
    {
        TfrmPrincipal janela(db, arvore);
        janela.DefineTabelas(&tabelas);
        EXPECT_FALSE(janela.Prepara({}));  // nothing registered yet
        janela.ImportaFolha(arquivo);
        EXPECT_EQ(roteiro.codigos, (std::vector<std::string>{"990074", "990075"}));
        const IdNo raiz = arvore.NoRaiz();
        ASSERT_NE(raiz, kSemNo);
        EXPECT_EQ(janela.NoSelecionado(), raiz);
        EXPECT_EQ(janela.Modelo().rowCount(janela.Modelo().IndiceDoNo(raiz)), 2);
        EXPECT_EQ(FrameAtual(janela), "frmResponsavel1");
        EXPECT_TRUE(janela.findChild<QTabBar*>("TabTreeView")->isEnabled());
        EXPECT_FALSE(db.InTransaction());
    }
    DefineApresentador(nullptr);
    DefineBancoMensagens(nullptr);
    DefineArquivoLogErro({});
}

TEST(CursorOcupado, DevolveControlesECursorMesmoComErro) {
    App();
    QWidget a, b;
    b.setEnabled(false);
    try {
        TCursorOcupado ocupado({&a, &b});
        EXPECT_FALSE(a.isEnabled());
        EXPECT_NE(QApplication::overrideCursor(), nullptr);
        throw std::runtime_error("falha no meio do comando");
    } catch (const std::runtime_error&) {
    }
    EXPECT_TRUE(a.isEnabled());
    EXPECT_FALSE(b.isEnabled());  // it was disabled before: it stays so
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

}  // namespace
