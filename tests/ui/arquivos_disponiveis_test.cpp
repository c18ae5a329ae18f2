// The received-files screen offscreen over the local mailbox: the list with its hidden
// identifier, import (a loaded file leaves, a refused one stays), delete with its question,
// closing when the list empties or answers 999, and the certificate refused before listing.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTableView>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "core/TMensagens.h"
#include "support/BancoTeste.h"
#include "transmission/TCaixaPostal.h"
#include "transmission/TConectividadeLocal.h"
#include "ui/TfrmArquivosDisponiveis.h"

using namespace quil;
using namespace quil::ui;
namespace fs = std::filesystem;

namespace {

// Reuses the QApplication another test may already have created; otherwise builds one static
// instance, and keeps argc and argv static because QApplication requires them to stay valid for as
// long as it lives.
QApplication& App() {
    if (auto* existente = qobject_cast<QApplication*>(QCoreApplication::instance())) return *existente;
    static int argc = 1;
    static char nome[] = "teste";
    static char* argv[] = {nome, nullptr};
    static QApplication app(argc, argv);
    return app;
}

// Scripted message presenter: it records the code of every dialog and answers from the queued
// replies first. Once the queue is empty it answers Yes when the dialog offers a Yes button, and
// OK otherwise.
class Roteiro : public TApresentadorMensagens {
public:
    std::vector<std::string> codigos;
    std::deque<int> respostas;
    int Apresenta(const TDialogoMensagem& d) override {
        codigos.push_back(d.codigo);
        if (!respostas.empty()) {
            const int r = respostas.front();
            respostas.pop_front();
            return r;
        }
        // Example: a delete question that carries the mbSim bit gets mrSim, so an empty queue
        // confirms deletions.
        return (d.botoes & (1u << mbSim)) ? mrSim : mrOk;
    }
    void AvisoSistema(const std::string& texto, const std::string&) override { codigos.push_back("erro: " + texto); }
};

// The certificate written in SetUp embeds this number. The last test writes one with a different
// number to provoke CT0380.
const int64_t kResponsavel = 99887766000105;

class ArquivosDisponiveisJanelaTest : public ::testing::Test {
protected:
    // The application, message database and presenter must be in place before any window exists.
    // The three files are deposited in the GRP group with the same date, and the first test relies
    // on them being listed in A, B, C order.
    void SetUp() override {
        App();
        DefineBancoMensagens(&banco_.db());
        DefineApresentador(&roteiro_);
        fs::create_directories(tev_);
        std::string erro;
        ASSERT_TRUE(con_.Caixa().GravaCertificado("01" + std::to_string(kResponsavel) + "CERTTESTE1", erro)) << erro;
        for (const char* nome : {"GUIAS_A.RET", "GUIAS_B.RET", "GUIAS_C.RET"}) {
            int32_t id = 0;
            ASSERT_TRUE(con_.Caixa().Deposita("GRP", std::string("texto de ") + nome, nome, "21/05/2024", id, erro));
        }
    }
    // Clears the global hooks so nothing reaches the fixture's members after they are destroyed.
    void TearDown() override {
        DefineApresentador(nullptr);
        DefineBancoMensagens(nullptr);
    }
    // Counts what is still waiting in the mailbox itself, independently of what the window's grid
    // shows.
    size_t Esperando() {
        std::vector<TArquivoEntrada> lista;
        con_.Caixa().ListaEntrada("GRP", lista);
        return lista.size();
    }
    // The loader records every text it receives and reports success unless the text mentions
    // GUIAS_B.
    std::unique_ptr<TfrmArquivosDisponiveis> Janela() {
        auto j = std::make_unique<TfrmArquivosDisponiveis>(
            con_, krGuias, 1, kResponsavel, [this](const std::string& texto, TDateTime) {
                carregados_.push_back(texto);
                return TDesfechoCarga{texto.find("GUIAS_B") == std::string::npos};  // B is refused
            });
        j->setWindowTitle("Arquivos de Guias Processadas na KORVA");
        return j;
    }
    static QString Celula(QTableView* g, int linha, int coluna) {
        return g->model()->index(linha, coluna).data().toString();
    }

    // Declaration order matters here: tev_ is built from banco_'s folders and con_ from tev_, and
    // members are initialised in this order.
    teste::BancoTemporario banco_;
    Roteiro roteiro_;
    std::string tev_ = banco_.Pastas().Quil() + "tev";
    TConectividadeLocal con_{tev_};
    std::vector<std::string> carregados_;
};

TEST_F(ArquivosDisponiveisJanelaTest, ListaImportaExcluiEFechaQuandoEsvazia) {
    auto j = Janela();
    ASSERT_TRUE(j->CarregaDisponiveis());
    j->show();
    QTableView* g = j->Grade();
    ASSERT_EQ(g->model()->rowCount(), 3);
    EXPECT_EQ(g->model()->headerData(0, Qt::Horizontal).toString(), "Arquivo");
    EXPECT_EQ(g->model()->headerData(1, Qt::Horizontal).toString(), "Data de Geração");
    EXPECT_EQ(Celula(g, 0, 0), "GUIAS_A.RET");
    EXPECT_EQ(Celula(g, 0, 1), "21/05/2024");
    // The third column holds the hidden identifier. It is not shown, but it must be filled.
    EXPECT_TRUE(g->isColumnHidden(2));
    EXPECT_FALSE(Celula(g, 0, 2).isEmpty());
    j->grab().save("/tmp/quil_recebidos.png");

    // A loaded file leaves the mailbox and the list.
    j->BotaoImportar()->click();
    EXPECT_EQ(carregados_, std::vector<std::string>{"texto de GUIAS_A.RET"});
    EXPECT_EQ(Esperando(), 2u);
    ASSERT_EQ(g->model()->rowCount(), 2);
    // A refused one stays where it was.
    g->selectRow(0);
    ASSERT_EQ(Celula(g, 0, 0), "GUIAS_B.RET");
    // B is refused, so the mailbox count, the grid and the enabled buttons all stay as they were.
    j->BotaoImportar()->click();
    EXPECT_EQ(Esperando(), 2u);
    EXPECT_EQ(g->model()->rowCount(), 2);
    EXPECT_TRUE(j->BotaoImportar()->isEnabled());
    EXPECT_TRUE(j->BotaoFechar()->isEnabled());

    // Deleting asks first: No keeps it, Yes removes it.
    roteiro_.respostas = {mrNao};
    j->BotaoExcluir()->click();
    EXPECT_EQ(Esperando(), 2u);
    g->selectRow(1);
    j->BotaoExcluir()->click();
    // Both deletions asked the same question, including the one answered No.
    EXPECT_EQ(roteiro_.codigos, (std::vector<std::string>{"CT0036", "CT0036"}));
    EXPECT_EQ(Esperando(), 1u);
    ASSERT_EQ(g->model()->rowCount(), 1);
    EXPECT_TRUE(j->isVisible());
    // The last one goes: the screen closes by itself.
    j->BotaoExcluir()->click();
    EXPECT_EQ(Esperando(), 0u);
    EXPECT_FALSE(j->isVisible());
}

TEST_F(ArquivosDisponiveisJanelaTest, Lista999DepoisDeImportarFechaATela) {
    auto j = Janela();
    ASSERT_TRUE(j->CarregaDisponiveis());
    j->show();
    // The forced 999 applies to the listing that runs again after the import.
    ASSERT_TRUE(con_.ForcaResultado("ConsultarQUIL", 999));
    j->BotaoImportar()->click();
    EXPECT_FALSE(j->isVisible());
    EXPECT_EQ(j->UltimaListagem(), TArquivosDisponiveis::Listagem::Nenhum);
    // Closing on 999 shows no message at all.
    EXPECT_TRUE(roteiro_.codigos.empty());
}

TEST_F(ArquivosDisponiveisJanelaTest, RecusasDaListagemSaoDitasENadaSeMostra) {
    struct {
        const char* operacao;
        int32_t resposta;
        const char* codigo;
    } casos[] = {{"ConsultarQUIL", 1, "CT0259"}, {"ObterInfoCertQUIL", 1, "CT0261"}};
    // For each forced refusal: the load fails, exactly one message appears, and the grid stays
    // empty.
    for (const auto& c : casos) {
        roteiro_.codigos.clear();
        ASSERT_TRUE(con_.ForcaResultado(c.operacao, c.resposta));
        auto j = Janela();
        EXPECT_FALSE(j->CarregaDisponiveis());
        EXPECT_EQ(roteiro_.codigos, std::vector<std::string>{c.codigo});
        EXPECT_EQ(j->Grade()->model()->rowCount(), 0);
    }
    // Another establishment's certificate: refused before the mailbox is asked anything.
    std::string erro;
    ASSERT_TRUE(con_.Caixa().GravaCertificado("0111222333000181CERTTESTE1", erro));
    ASSERT_TRUE(con_.ForcaResultado("ConsultarQUIL", 0));
    roteiro_.codigos.clear();
    auto j = Janela();
    EXPECT_FALSE(j->CarregaDisponiveis());
    EXPECT_EQ(roteiro_.codigos, std::vector<std::string>{"CT0380"});
    // The forced 0 is still unconsumed, which shows the mailbox was never consulted.
    EXPECT_EQ(con_.Caixa().ConsomeResultadoForcado("ConsultarQUIL"), std::optional<int32_t>(0));
    // No case reached the loader.
    EXPECT_TRUE(carregados_.empty());
}

}  // namespace
