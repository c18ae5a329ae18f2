// "quil --demonstracao" as a user runs it: a real window process (offscreen) that prepares the
// demonstration folder, opens it and leaves when asked, leaving a folder that a second run
// opens as it is; and a folder holding a real database is never touched.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QLabel>
#include <array>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/TAmbiente.h"
#include "core/TAplicacao.h"
#include "core/TIbxUtils.h"
#include "registry/TArvore.h"
#include "support/BancoTeste.h"
#include "ui/TfrmPrincipal.h"

extern char** environ;

using namespace quil;
namespace fs = std::filesystem;

namespace {

// The folder of the running test binary, from /proc/self/exe. readlink does not end its text with
// NUL, so the length n is used; a failure gives an empty path, and the result is just "/".
std::string PastaBinarios() {
    std::array<char, 4096> b{};
    const ssize_t n = readlink("/proc/self/exe", b.data(), b.size() - 1);
    return fs::path(std::string(b.data(), n > 0 ? n : 0)).parent_path().string() + "/";
}

struct Execucao {
    int codigo = -1;  // exit status; -1 after a signal
    std::string saida;
};

// A program of the build folder with extra variables; stdout and stderr read together.
Execucao Roda(const std::string& programa, const std::vector<std::string>& args, const std::vector<std::string>& extras) {
    // The child's environment is the extras followed by this process's own variables.
    std::vector<std::string> variaveis(extras);
    for (char** v = environ; *v; ++v) variaveis.emplace_back(*v);
    std::vector<char*> ambiente;
    for (auto& v : variaveis) ambiente.push_back(v.data());
    ambiente.push_back(nullptr);
    // argv[0] is the full path, so posix_spawn finds the program without searching PATH.
    std::vector<std::string> todos{PastaBinarios() + programa};
    todos.insert(todos.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : todos) argv.push_back(a.data());
    argv.push_back(nullptr);
    int fds[2];
    // O_CLOEXEC keeps the pipe ends out of the child, except the copies dup2 makes on 1 and 2,
    // which do not carry the flag. If the pipe fails, the result has codigo -1 and no output.
    if (pipe2(fds, O_CLOEXEC) != 0) return {};
    posix_spawn_file_actions_t acoes;
    posix_spawn_file_actions_init(&acoes);
    posix_spawn_file_actions_adddup2(&acoes, fds[1], 1);
    posix_spawn_file_actions_adddup2(&acoes, fds[1], 2);
    pid_t pid = -1;
    const int erro = posix_spawn(&pid, argv[0], &acoes, nullptr, argv.data(), ambiente.data());
    posix_spawn_file_actions_destroy(&acoes);
    // The parent closes its write end at once; otherwise read would never see end of file after
    // the child exits.
    close(fds[1]);
    Execucao r;
    if (erro == 0) {
        char buf[8192];
        // Reads until 0, meaning every write end is closed, retrying on EINTR and stopping on any
        // other error.
        for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) != 0;) {
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) break;
            r.saida.append(buf, static_cast<size_t>(n));
        }
    }
    close(fds[0]);
    // When the spawn fails, the output stays empty and codigo stays -1, and there is no child to
    // wait for.
    if (erro != 0) return r;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // Only a normal exit sets codigo; a signal leaves -1.
    if (WIFEXITED(status)) r.codigo = WEXITSTATUS(status);
    return r;
}

// The window process on Qt's offscreen screen, closing itself once its tree is painted.
const std::vector<std::string> kJanelaQueSai{"QT_QPA_PLATFORM=offscreen", "QUIL_MEDICAO=janela"};

// The first column of the first row, read as a 64-bit count.
int64_t Conta(TIbxUtils& db, const std::string& sql) { return db.Query(sql)->Field(0).AsInt64(); }

TEST(Demonstracao, PreparaAbreESaiDeixandoUmaPastaUsavel) {
    teste::PastaTemporaria raiz("quil_demonstracao");
    const std::string pasta = raiz.Caminho() + "/demo";

    Execucao e = Roda("quil", {"--demonstracao", "--home", pasta}, kJanelaQueSai);
    ASSERT_EQ(e.codigo, 0) << e.saida;
    EXPECT_NE(e.saida.find("Pasta de demonstração: " + pasta), std::string::npos) << e.saida;
    EXPECT_NE(e.saida.find("janela: árvore com 3 empregadores pintada"), std::string::npos) << e.saida;
    std::ifstream marca(pasta + "/QUIL/DEMONSTRACAO.txt");
    const std::string texto((std::istreambuf_iterator<char>(marca)), {});
    EXPECT_NE(texto.find("SINTÉTICOS"), std::string::npos);
    EXPECT_NE(texto.find("pronta"), std::string::npos);
    {
        TIbxUtils db;
        db.DefineBanco(pasta + "/QUIL/BD/ZEVO.FDB", TAmbiente::UsuarioBanco(), TAmbiente::SenhaBanco());
        db.Connect();
        // The demonstration data holds twelve links, and exactly one opening row has a payment
        // date.
        EXPECT_EQ(Conta(db, "SELECT COUNT(*) FROM QMDTBG04_VINCULO_EMPREGATICIO"), 12);
        EXPECT_GT(Conta(db, "SELECT COUNT(*) FROM QMDTBG07_COMPLEMENTO_SALDO"), 0);
        EXPECT_EQ(Conta(db, "SELECT COUNT(*) FROM QMDTBG01_ABERTURA_RECOLHIMENTO WHERE DT_PAGAMENTO IS NOT NULL"), 1);
        EXPECT_GT(Conta(db, "SELECT COUNT(*) FROM QMDTBT17_INDICE_SIMPLIFICADO"), 0);
        db.Disconnect();
    }

    // A second run opens the folder as it was left.
    e = Roda("quil", {"--demonstracao", "--home", pasta}, kJanelaQueSai);
    EXPECT_EQ(e.codigo, 0) << e.saida;
    // The second run must not import again, so "Importação" must be absent from its output.
    EXPECT_EQ(e.saida.find("Importação"), std::string::npos) << e.saida;
}

TEST(Demonstracao, NuncaSobreUmBancoQueNaoEDeDemonstracao) {
    teste::PastaTemporaria raiz("quil_demonstracao");
    const std::string pasta = raiz.Caminho() + "/real";
    // iniciar makes a plain home folder whose database carries no demonstration marker.
    ASSERT_EQ(Roda("quilctl", {"--home", pasta, "iniciar"}, {}).codigo, 0);
    // The timestamp taken here is compared at the end to show the database file was never written.
    const auto antes = fs::last_write_time(pasta + "/QUIL/BD/ZEVO.FDB");

    const Execucao e = Roda("quil", {"--demonstracao", "--home", pasta}, kJanelaQueSai);
    // The run is refused with status 1, and no marker file may appear.
    EXPECT_EQ(e.codigo, 1) << e.saida;
    EXPECT_NE(e.saida.find("não é de demonstração"), std::string::npos) << e.saida;
    EXPECT_FALSE(fs::exists(pasta + "/QUIL/DEMONSTRACAO.txt"));
    EXPECT_EQ(fs::last_write_time(pasta + "/QUIL/BD/ZEVO.FDB"), antes);
}

// The window of a labelled folder says it is a demonstration.
TEST(Demonstracao, TituloDaJanela) {
    static int argc = 1;
    static char nome[] = "teste";
    static char* argv[] = {nome, nullptr};
    // Static so one application is made per process and outlives the window; argc and argv are
    // static because it keeps references to them.
    static QApplication app(argc, argv);
    teste::BancoTemporario banco;
    TAplicacao::Instancia().DefinePastaPrograma(banco.Pastas().programa);
    fs::create_directories(banco.Pastas().Quil());
    // Writes the marker at the path the window checks, which labels the folder as a demonstration.
    std::ofstream(ui::TfrmPrincipal::MarcaDemonstracao(banco.Pastas())) << "demonstração\n";
    TArvore arvore(banco.db());
    ui::TfrmPrincipal janela(banco.db(), arvore);
    EXPECT_EQ(janela.windowTitle(), QString::fromUtf8(ui::TfrmPrincipal::TituloDemonstracao()));
    EXPECT_TRUE(janela.windowTitle().contains(QString::fromUtf8("DEMONSTRAÇÃO")));
    // The banner is found by its object name.
    auto* aviso = janela.findChild<QLabel*>("lblDemonstracao");
    ASSERT_NE(aviso, nullptr);
    EXPECT_TRUE(aviso->text().startsWith(QString::fromUtf8("DEMONSTRAÇÃO")));
}

}  // namespace
