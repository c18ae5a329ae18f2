// The received-files work on a real database and the local mailbox filled by the operator
// tool: a processed-guide return loaded and taken out, a failed load left waiting, a balance
// file kept after its load, the listing answers, and the certificate refused before the
// component is asked to list or hand anything over.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "calculation/TImportaIndices.h"
#include "calculation/TPacoteSintetico.h"
#include "core/TAplicacao.h"
#include "files/GeradorFolha.h"
#include "files/TArqFolha.h"
#include "files/TTarefaChaveIdentificacao.h"
#include "guides/TArqRescisorio.h"
#include "guides/TArquivosDisponiveis.h"
#include "guides/TTarefaCargaSaldo.h"
#include "guides/TTarefaRetornoGuia.h"
#include "support/BancoTeste.h"
#include "transmission/TCaixaPostal.h"
#include "transmission/TConectividadeLocal.h"

using namespace quil;
namespace fs = std::filesystem;
using Listagem = TArquivosDisponiveis::Listagem;
using D = TArquivosDisponiveis::TImportacao::Desfecho;

namespace {

// Takes day, month and year in the order people write them and hands them to EncodeDate, which
// wants the year first, so Dt(21, 5, 2024) is the 21st of May 2024.
TDateTime Dt(int d, int m, int a) { return EncodeDate(a, m, d); }

// Runs a shell command with its error output merged into its standard output and gathers all of it
// in saida, which is cleared first so a reused string never carries text from an earlier run.
// Returns the command's exit code, or -1 when popen fails or the process did not end normally.
int Roda(const std::string& comando, std::string& saida) {
    saida.clear();
    FILE* p = ::popen((comando + " 2>&1").c_str(), "r");
    if (!p) return -1;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) saida.append(buf, n);
    const int st = ::pclose(p);
    // A process killed by a signal gives -1, so it is never mistaken for the 0 the callers assert
    // on.
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

// Whatever the job does, nobody waits at a window.
const EsperaTarefa kSemJanela = [](TProgressoCompartilhado&, const std::function<bool()>& terminou) {
    while (!terminou()) std::this_thread::yield();
};

// Two employers of two links closed and sent through the local mailbox; the operator answered
// with the processed guides.
class ArquivosDisponiveisTest : public ::testing::Test {
protected:
    // The steps build on each other in this order: the index package is loaded, the payroll of 2
    // employers with 2 links each is imported, the payment date is read back, the responsible
    // party yields the certificate, the rescission file is processed and sent, and the operator
    // tool answers it. Each test then starts with one processed-guide return waiting in the
    // mailbox.
    void SetUp() override {
        TOpcoesPacoteSintetico pacote;
        pacote.edital = Dt(1, 5, 2024);
        pacote.anoInicialDiasUteis = 2023;
        pacote.anoInicialCompetencias = 2010;
        const std::string zip = banco_.Pastas().Quil() + "IndicesZEVO.zip";
        GravaPacoteSintetico(zip, pacote);
        ASSERT_EQ(TImportaIndices(db(), banco_.Pastas().Temp()).Importa(zip), "0074");
        TOpcoesGeradorFolha op;
        op.empregadores = 2;
        op.vinculosPorEmpregador = 2;
        op.recolhimento = Dt(15, 5, 2024);
        const std::string caminho = banco_.Pastas().Quil() + "ZEVO.RE";
        ASSERT_TRUE(GravaArquivoFolha(caminho, op));
        TArqFolha folha(db());
        folha.NomeArquivo = caminho;
        ASSERT_TRUE(folha.Importa());
        // Puts every link in the collection so that loading the processed guides has links to
        // move; the first test expects all 4 of them in state 3 afterwards.
        db().ExecSQL("UPDATE QMDTBG04_VINCULO_EMPREGATICIO SET IC_ESTADO_MOVIMENTO = 1");
        TAplicacao::Instancia().DefineDataPagamento(TAplicacao::LeDataPagamento(db()));
        fs::create_directories(tev_);
        fs::create_directories(temp_);
        std::string codigo;
        // Fills tipo_ and inscricao_; on failure codigo carries the message shown with the
        // assertion.
        ASSERT_TRUE(TArquivosDisponiveis::Responsavel(db(), tipo_, inscricao_, codigo)) << codigo;
        char cert[40];
        // Two-digit type, fourteen-digit inscription, then a fixed suffix: type 1 with inscription
        // 123 gives "01", "00000000000123" and "CERTTESTE1", 26 characters, well inside the
        // 40-byte buffer.
        std::snprintf(cert, sizeof cert, "%02d%014lldCERTTESTE1", tipo_, static_cast<long long>(inscricao_));
        certificado_ = cert;

        std::string saida;
        ASSERT_EQ(Roda(Ferramenta() + "certificado " + certificado_, saida), 0) << saida;
        TArqRescisorio a(db(), con_);
        a.PastaTemp = temp_;
        a.CriaCursor();
        ASSERT_TRUE(a.Processa()) << a.CodigoMensagem();
        a.ConfirmaInconsistencias();
        // The answer is dated 21/05/2024, which is the generation date the first test reads from
        // the listing and from the loader's argument.
        ASSERT_EQ(Roda(Ferramenta() + "processar --data 21/05/2024", saida), 0) << saida;
    }

    // Finds the tool in a "bin" folder beside the parent of the test executable's folder, resolved
    // through /proc/self/exe. The trailing space lets callers append the subcommand directly.
    std::string Ferramenta() {
        const fs::path bin = fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "bin";
        return (bin / "operador_fgts").string() + " --pasta " + tev_ + " ";
    }
    TIbxUtils& db() { return banco_.db(); }
    // Reads the first column of the first row as a 64-bit integer; it is meant for COUNT(*)
    // queries.
    int64_t Conta(const std::string& sql) { return db().Query(sql)->Field(0).AsInt64(); }
    // Counts the files of one kind still waiting in the inbox, and fails the test if the listing
    // itself does not answer Ok.
    size_t Esperando(const std::string& tipo) {
        std::vector<TArquivoEntrada> lista;
        EXPECT_EQ(con_.Caixa().ListaEntrada(tipo, lista), TCaixaPostal::Resultado::Ok);
        return lista.size();
    }
    // Returns the text of the first waiting file of the kind, or an empty string when none waits;
    // the listing's result is not checked here.
    std::string Texto(const std::string& tipo) {
        std::vector<TArquivoEntrada> lista;
        con_.Caixa().ListaEntrada(tipo, lista);
        std::string t;
        if (!lista.empty()) con_.Caixa().LeEntrada(lista.front().Identificador, t);
        return t;
    }
    // Adapts the processed-guide loader to the Carregador signature. It ignores the generation
    // date and uses kSemJanela, so the load runs without waiting on any window.
    TArquivosDisponiveis::Carregador Guias() {
        return [this](const std::string& texto, TDateTime) {
            return DesfechoCarga(CarregaRetornoGuias(db(), texto, kSemJanela, nullptr, {}, false));
        };
    }

    // Declared first because members are initialised in declaration order: tev_, temp_ and con_
    // all read banco_'s folders, and con_ also reads tev_.
    teste::BancoTemporario banco_;
    std::string tev_ = banco_.Pastas().Quil() + "tev";
    std::string temp_ = banco_.Pastas().Quil() + "TEMP";
    TConectividadeLocal con_{tev_};
    int32_t tipo_ = 0;
    int64_t inscricao_ = 0;
    std::string certificado_;
};

TEST_F(ArquivosDisponiveisTest, GuiasProcessadasCarregadasSaemDaCaixaEALista999Encerra) {
    TArquivosDisponiveis t(con_, krGuias, tipo_, inscricao_);
    ASSERT_EQ(t.CarregaDisponiveis(), Listagem::Arquivos);
    ASSERT_EQ(t.Arquivos().size(), 1u);
    // The listed name must hold at least one character that is not a space.
    EXPECT_NE(t.Arquivos()[0].Nome.find_first_not_of(' '), std::string::npos);
    EXPECT_EQ(t.Arquivos()[0].DataGeracao, "21/05/2024");

    TDateTime geracao = 0;
    // Wraps the real loader so the test can see which generation date Importa passes to it.
    const auto r = t.Importa(0, [&](const std::string& texto, TDateTime g) {
        geracao = g;
        return Guias()(texto, g);
    });
    EXPECT_EQ(r.desfecho, D::Carregado);
    EXPECT_TRUE(r.Removido);
    EXPECT_EQ(geracao, Dt(21, 5, 2024));
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM QMDTBG04_VINCULO_EMPREGATICIO WHERE IC_ESTADO_MOVIMENTO = 3"), 4);
    EXPECT_EQ(Esperando("GRP"), 0u);
    // Nothing left: the listing answers 999 and the screen closes on it.
    EXPECT_EQ(t.CarregaDisponiveis(), Listagem::Nenhum);
    EXPECT_TRUE(t.Arquivos().empty());
}

TEST_F(ArquivosDisponiveisTest, CargaRecusadaOuArquivoNaoEntregueFicamNaCaixa) {
    // The operator's file cut short: the loader refuses it and records why.
    std::string curto = Texto("GRP");
    // Drops the character just before the first CRLF, which leaves the first line one column
    // short.
    curto.erase(curto.find("\r\n") - 1, 1);
    int32_t id = 0;
    std::string erro;
    // Deposited beside the operator's file, so two files of this kind now wait; the test expects
    // the short file listed second.
    ASSERT_TRUE(con_.Caixa().Deposita("GRP", curto, "CURTO.RET", "22/05/2024", id, erro)) << erro;

    TArquivosDisponiveis t(con_, krGuias, tipo_, inscricao_);
    ASSERT_EQ(t.CarregaDisponiveis(), Listagem::Arquivos);
    ASSERT_EQ(t.Arquivos().size(), 2u);
    ASSERT_EQ(t.Arquivos()[1].Nome, "CURTO.RET");
    const auto recusado = t.Importa(1, Guias());
    EXPECT_EQ(recusado.desfecho, D::NaoCarregado);
    EXPECT_FALSE(recusado.Removido);
    EXPECT_EQ(Esperando("GRP"), 2u);
    EXPECT_GT(Conta("SELECT COUNT(*) FROM QMDTBG18_INCONSISTENCIA_ARQUIVO WHERE NU_ARQUIVO = 5"), 0);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM QMDTBG04_VINCULO_EMPREGATICIO WHERE IC_ESTADO_MOVIMENTO = 3"), 0);

    // The component does not hand the file over: nothing is loaded, the file stays.
    struct {
        int32_t resposta;
        const char* codigo;
    } casos[] = {{1, "0261"}, {999, "0262"}};
    for (const auto& c : casos) {
        // Forces the next fetch call to return the given code instead of the file.
        ASSERT_TRUE(con_.ForcaResultado("ObterArqMsgQUIL", c.resposta));
        bool chamado = false;
        const auto r = t.Importa(0, [&](const std::string&, TDateTime) {
            chamado = true;
            // Would report a successful load, but the fetch fails first, so chamado must stay
            // false.
            return TDesfechoCarga{true};
        });
        EXPECT_EQ(r.desfecho, D::NaoObtido);
        EXPECT_EQ(r.Codigo, c.codigo);
        EXPECT_FALSE(chamado);
        EXPECT_EQ(Esperando("GRP"), 2u);
    }
    // No row, or a row without a name: "0263".
    EXPECT_EQ(t.Importa(7, Guias()).Codigo, "0263");
}

TEST_F(ArquivosDisponiveisTest, ArquivoDeSaldoFicaNaCaixaDepoisDeCarregado) {
    int32_t id = 0;
    std::string erro;
    ASSERT_TRUE(con_.Caixa().Deposita("GRS", "conteúdo", "SALDO.txt", "14/05/2024", id, erro)) << erro;
    TArquivosDisponiveis t(con_, krSaldo, tipo_, inscricao_);
    ASSERT_EQ(t.CarregaDisponiveis(), Listagem::Arquivos);
    // The loader succeeds only if the balance text arrives exactly as it was deposited.
    const auto r = t.Importa(0, [](const std::string& texto, TDateTime) { return TDesfechoCarga{texto == "conteúdo"}; });
    EXPECT_EQ(r.desfecho, D::Carregado);
    // A loaded balance file is not taken out of the mailbox; RemocaoAposCarga checks the same rule
    // directly.
    EXPECT_FALSE(r.Removido);
    EXPECT_EQ(Esperando("GRS"), 1u);
    // Deleting it is the user's own choice.
    EXPECT_TRUE(t.Exclui(0));
    EXPECT_EQ(Esperando("GRS"), 0u);
    // An index past the listing deletes nothing and returns false.
    EXPECT_FALSE(t.Exclui(5));
}

TEST_F(ArquivosDisponiveisTest, CertificadoDeOutraInscricaoRecusaAntesDeListarOuObter) {
    TArquivosDisponiveis t(con_, krGuias, tipo_, inscricao_);
    ASSERT_EQ(t.CarregaDisponiveis(), Listagem::Arquivos);

    std::string saida;
    // The installed certificate now names another inscription in its first 16 characters.
    ASSERT_EQ(Roda(Ferramenta() + "certificado 0111222333000181CERTTESTE1", saida), 0) << saida;
    // A code forced on the listing and the fetch stays unconsumed: neither call was made.
    ASSERT_TRUE(con_.ForcaResultado("ConsultarQUIL", 1));
    ASSERT_TRUE(con_.ForcaResultado("ObterArqMsgQUIL", 1));
    EXPECT_EQ(t.CarregaDisponiveis(), Listagem::Certificado);
    EXPECT_TRUE(t.Arquivos().empty());
    // Created while the wrong certificate is installed; its listing only happens after the right
    // one is restored.
    TArquivosDisponiveis outra(con_, krGuias, tipo_, inscricao_);
    ASSERT_EQ(Roda(Ferramenta() + "certificado " + certificado_, saida), 0) << saida;
    // Consumes the forced listing result by hand so that outra's listing is not turned into a
    // failure by it.
    ASSERT_EQ(con_.Caixa().ConsomeResultadoForcado("ConsultarQUIL"), std::optional<int32_t>(1));
    ASSERT_EQ(outra.CarregaDisponiveis(), Listagem::Arquivos);
    // Swaps the wrong certificate back in after a successful listing, so Importa has a row to
    // fetch and still refuses.
    ASSERT_EQ(Roda(Ferramenta() + "certificado 0111222333000181CERTTESTE1", saida), 0) << saida;
    const auto r = outra.Importa(0, Guias());
    EXPECT_EQ(r.desfecho, D::Certificado);
    EXPECT_EQ(r.Codigo, "0380");
    EXPECT_EQ(con_.Caixa().ConsomeResultadoForcado("ObterArqMsgQUIL"), std::optional<int32_t>(1));
    EXPECT_EQ(Esperando("GRP"), 1u);

    // No certificate at all: "0261" (listing refused the same way).
    ASSERT_EQ(Roda(Ferramenta() + "certificado --remover", saida), 0) << saida;
    EXPECT_EQ(outra.Importa(0, Guias()).Codigo, "0261");
    EXPECT_EQ(outra.CarregaDisponiveis(), Listagem::Certificado);
}

TEST_F(ArquivosDisponiveisTest, RespostasDaListagem) {
    TArquivosDisponiveis t(con_, krChave, tipo_, inscricao_);
    EXPECT_EQ(t.CarregaDisponiveis(), Listagem::Nenhum);  // nothing of this kind waits
    ASSERT_TRUE(con_.ForcaResultado("ConsultarQUIL", 1));
    EXPECT_EQ(t.CarregaDisponiveis(), Listagem::Falha);
    // An answer code the listing does not know counts as a failure, just as 1 does.
    ASSERT_TRUE(con_.ForcaResultado("ConsultarQUIL", 57));  // an answer nobody knows is a failure
    EXPECT_EQ(t.CarregaDisponiveis(), Listagem::Falha);
    // The rejected-resend kind lists nothing of its own: its files arrive as processed guides.
    TArquivosDisponiveis rejeitados(con_, krReenvioRejeitado, tipo_, inscricao_);
    EXPECT_EQ(rejeitados.CarregaDisponiveis(), Listagem::Nenhum);
}

// What each loader's outcome means for the mailbox.
TEST(RemocaoAposCarga, SoSaiOQueFoiCarregado) {
    // Builds a processed-guide result from its flags and asks whether a file of the guide kind
    // would leave the mailbox after it.
    auto guias = [](bool sucesso, bool rejeitado, const char* resultado, const char* erro, bool cancelado = false) {
        TResultadoRetornoGuia r;
        r.Sucesso = sucesso;
        r.Rejeitado = rejeitado;
        r.Resultado = resultado;
        r.Erro = erro;
        r.Cancelado = cancelado;
        return RemoveAposCarga(krGuias, DesfechoCarga(r));
    };
    EXPECT_TRUE(guias(true, false, "", ""));
    EXPECT_FALSE(guias(false, false, "0209", ""));
    EXPECT_FALSE(guias(false, false, "0144", "conexão perdida"));
    EXPECT_FALSE(guias(false, false, "", "", true));
    // A rejected-resend answer: out once its rejections are recorded, not when that failed.
    EXPECT_TRUE(guias(false, true, "", ""));
    EXPECT_FALSE(guias(false, true, "0396", ""));
    EXPECT_FALSE(guias(false, true, "", "violação de chave"));

    TResultadoCargaSaldo saldo;
    saldo.Sucesso = true;
    // The balance load counts as loaded, yet the file still stays in the mailbox.
    EXPECT_TRUE(DesfechoCarga(saldo).Carregado);
    EXPECT_FALSE(RemoveAposCarga(krSaldo, DesfechoCarga(saldo)));

    EXPECT_TRUE(RemoveAposCarga(krChave, TDesfechoCarga{true}));
    EXPECT_FALSE(RemoveAposCarga(krChave, TDesfechoCarga{false}));
    // Only a string made entirely of digits converts; anything else, even with leading digits as
    // in "12x", gives 0.
    EXPECT_EQ(TArquivosDisponiveis::IdentificadorNumerico("42"), 42);
    EXPECT_EQ(TArquivosDisponiveis::IdentificadorNumerico("nao"), 0);
    EXPECT_EQ(TArquivosDisponiveis::IdentificadorNumerico("12x"), 0);
}

}  // namespace
