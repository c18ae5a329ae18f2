// Every quilctl subcommand run as a real process, as users meet it: on good input and on what
// they hit (no program folder, missing or refused file, no index package, no collection, the
// database opened by another process, output to a pipe that closes). The exit status is the
// contract: 0 done, 1 refused with a message, 2 usage; never a signal.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "core/TAmbiente.h"
#include "core/TIbxUtils.h"
#include "files/GeradorFolha.h"
#include "files/LeiauteFolha.h"
#include "guides/CodigoBarras.h"
#include "support/BancoTeste.h"
#include "transmission/TCaixaPostal.h"
#include "transmission/TProtocolo.h"

// The process environment, read by Roda to build each child's environment and passed whole to
// posix_spawn in the SIGKILL test. setenv calls in this process (QUIL_TEV_CAMINHO) therefore reach
// every program started afterwards.
extern char** environ;

using namespace quil;
namespace fs = std::filesystem;

namespace {

// Resolves the running test binary through the Linux /proc/self/exe link and returns its folder
// with a trailing slash, so the programs under test are looked for beside the test binary.
std::string PastaBinarios() {
    std::array<char, 4096> b{};
    // readlink does not terminate the text, so the length it returns is what bounds the string. On
    // failure n is -1, the path is empty and the result is just "/", so the later posix_spawn
    // fails and reports it in saida.
    const ssize_t n = readlink("/proc/self/exe", b.data(), b.size() - 1);
    return fs::path(std::string(b.data(), n > 0 ? n : 0)).parent_path().string() + "/";
}

// The outcome of one run. codigo keeps -1 when no child could be started (pipe2 or posix_spawn
// failed), which matches none of the expected statuses 0, 1 or 2, so such a case fails instead of
// passing silently.
struct Execucao {
    bool sinal = false;
    int codigo = -1;       // exit status, or the signal number when sinal
    std::string saida;     // stdout and stderr together
};

// Pipe collects everything the child prints. PipeFechado mimics output piped into a reader that
// has already quit: the first write to stdout meets a pipe with no reader, and the cases expect
// the program to end with status 1 rather than die of SIGPIPE.
enum class Stdout { Pipe, PipeFechado };

// Runs a program of the build folder; stdout and stderr go to one pipe read until the end,
// or, for PipeFechado, stdout goes to a pipe whose reader is already gone.
Execucao Roda(const std::string& programa, const std::vector<std::string>& args, Stdout modo = Stdout::Pipe,
              const std::vector<std::string>& semVariaveis = {}) {
    // Copies pointers to environ's strings, not the strings. An entry is dropped only when the
    // whole name matches: for "DISPLAY", the '=' check drops "DISPLAY=:0" but keeps a variable
    // such as "DISPLAYX=1", whose prefix alone would have matched.
    std::vector<char*> ambiente;
    for (char** v = environ; *v; ++v) {
        bool tira = false;
        for (const auto& nome : semVariaveis)
            if (std::strncmp(*v, nome.c_str(), nome.size()) == 0 && (*v)[nome.size()] == '=') tira = true;
        if (!tira) ambiente.push_back(*v);
    }
    // posix_spawn needs both argv and envp ended by a null pointer.
    ambiente.push_back(nullptr);
    // argv[0] is a full path because posix_spawn, unlike posix_spawnp, does not search PATH.
    std::vector<std::string> todos{PastaBinarios() + programa};
    todos.insert(todos.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : todos) argv.push_back(a.data());
    argv.push_back(nullptr);

    int fds[2];
    // With O_CLOEXEC the raw pipe descriptors close in the child at exec. The child only keeps the
    // copies made by dup2 onto 1 and 2, which do not carry the flag.
    if (pipe2(fds, O_CLOEXEC) != 0) return {};
    posix_spawn_file_actions_t acoes;
    posix_spawn_file_actions_init(&acoes);
    // stdout always goes to the write end, in both modes.
    posix_spawn_file_actions_adddup2(&acoes, fds[1], 1);
    // In Pipe mode stderr shares the pipe, so saida holds both streams interleaved as the child
    // wrote them. In PipeFechado mode stderr goes to /dev/null, so only the exit status tells the
    // outcome, which is why those cases give no expected text.
    if (modo == Stdout::Pipe) posix_spawn_file_actions_adddup2(&acoes, fds[1], 2);
    else posix_spawn_file_actions_addopen(&acoes, 2, "/dev/null", O_WRONLY, 0);
    // The child starts with SIGPIPE at its default, as under a shell.
    posix_spawnattr_t attr;
    // The attribute object only resets SIGPIPE to its default. An ignored disposition in the test
    // process would otherwise pass through exec and hide the very signal the PipeFechado cases
    // look for.
    posix_spawnattr_init(&attr);
    sigset_t padrao;
    sigemptyset(&padrao);
    sigaddset(&padrao, SIGPIPE);
    posix_spawnattr_setsigdefault(&attr, &padrao);
    // Without POSIX_SPAWN_SETSIGDEF the signal set given above is not applied.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);
    // Closing the only read end before the spawn means the pipe already has no reader when the
    // child first writes to stdout, so that write raises SIGPIPE or fails with EPIPE.
    if (modo == Stdout::PipeFechado) close(fds[0]);
    pid_t pid = -1;
    // posix_spawn returns an error number instead of setting errno, hence strerror(erro) below.
    const int erro = posix_spawn(&pid, argv[0], &acoes, &attr, argv.data(), ambiente.data());
    posix_spawn_file_actions_destroy(&acoes);
    posix_spawnattr_destroy(&attr);
    // The parent's write end must close, or read would never see end of file: the pipe would keep
    // a writer after the child exits.
    close(fds[1]);
    Execucao r;
    // When the spawn failed, the read end is closed only in Pipe mode, because PipeFechado closed
    // it already. saida carries the reason and codigo stays -1.
    if (erro != 0) {
        if (modo == Stdout::Pipe) close(fds[0]);
        r.saida = std::string("posix_spawn: ") + std::strerror(erro);
        return r;
    }
    // Output is read to end of file before waitpid. A child that prints more than the pipe holds
    // would otherwise block on its write while the parent waits for it to exit.
    if (modo == Stdout::Pipe) {
        char buf[8192];
        // A read of 0 is end of file. A negative result is retried on EINTR and ends the loop
        // otherwise, keeping what was read so far.
        for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) != 0;) {
            if (n < 0) {
                if (errno == EINTR) continue;
                break;
            }
            r.saida.append(buf, static_cast<size_t>(n));
        }
        close(fds[0]);
    }
    int status = 0;
    // waitpid is retried while a signal interrupts it; the empty body is the retry.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A child killed by a signal reports the signal number in codigo with sinal set, for example
    // 13 for SIGPIPE on Linux. Otherwise codigo is the exit status given to exit.
    if (WIFSIGNALED(status)) {
        r.sinal = true;
        r.codigo = WTERMSIG(status);
    } else {
        r.codigo = WEXITSTATUS(status);
    }
    return r;
}

// Program folders in the states a user meets, made once by the real commands and copied for
// each case (commands that write must not see each other's work).
enum class Estado {
    Inexistente,  // the folder does not exist
    SemIni,       // an empty folder: no QUIL/QUIL.ini
    Nova,         // iniciar only: no index package, no employer
    Indices,      // with an index package, nothing imported, no collection
    Importada,    // a payroll file imported (collection open) and every link marked
    Desmarcada,   // Importada with every link unmarked again
    SemColeta,    // Importada with the collection opening deleted (the links stay marked)
    Protocolos,   // Nova with two sent files: one returned and accepted, one waiting
    UmaRecusa,         // Importada with one link that ends too long after the payment date
    FolhaRecusada,     // Indices after a refused payroll import: its findings kept
    FechamentoRecusado,  // UmaRecusa after the refused closing (its findings), with a confirmed name change
    Fechada,           // Importada closed: three guides issued, every link in state 2
    Processada,        // Fechada with the first employer's guide processed and its links in state 3
    Saldos,       // Importada with loaded balances, sent files of every kind and a loaded key file
    Solicitada,        // Desmarcada with a balance request sent for every link (SALDO.txt answers it)
};

// The payment date of the model payroll and of the abrir cases. The same day also appears
// literally ("15/05/2024", EncodeDate(2024, 5, 15)) in RECUSADA.RE, LinhaReenvio and the guide
// cases, so all of them move together.
const char* const kRecolhimento = "15/05/2024";  // a business day of the 05/2024 edital's window

// The fixture builds every model folder once per suite with the real programs. Each case then
// works on a fresh copy from Pasta, so a command that writes never changes a model or another
// case.
class QuilctlTest : public ::testing::Test {
protected:
    // The steps run in a fixed order, because each model is a recursive copy of an earlier one
    // plus one command or SQL change. Nova leads to Indices, then Importada. Importada leads to
    // Fechada (then Processada), UmaRecusa (then FechamentoRecusado), Desmarcada (then
    // Solicitada), SemColeta and Saldos. Protocolos copies Nova and FolhaRecusada copies Indices.
    static void SetUpTestSuite() {
        // Called before anything is created or any database is opened.
        teste::PreparaTravasTeste();
        // raiz_ is owned here and deleted in TearDownTestSuite. Every path below is built by
        // appending straight to Caminho(), so it serves as a folder prefix.
        raiz_ = new teste::PastaTemporaria("quil_cli");
        const std::string r = raiz_->Caminho();
        // The SemIni model is only an empty folder, since no command leaves a folder in that
        // state.
        fs::create_directories(r + "modelos/semini");
        // ASSERT inside a lambda returns only from the lambda. A failed step records a fatal
        // failure and prints its output, but the remaining setup steps still run.
        auto exige = [](const Execucao& e, const char* oque) {
            ASSERT_FALSE(e.sinal) << oque << "\n" << e.saida;
            ASSERT_EQ(e.codigo, 0) << oque << "\n" << e.saida;
        };
        // iniciar creates the QUIL folder and database of the Nova model.
        exige(Roda("quilctl", {"--home", r + "modelos/nova", "iniciar"}), "iniciar");
        // The index package of the 05/2024 edital, written into the fixtures folder for the
        // indices command and its cases.
        exige(Roda("pacote_indices", {"--edital", "05/2024", "--saida", r + "IndicesZEVO.zip"}), "pacote");
        // 3 employers with 4 links each give the 12 links behind the expected texts "12 conta(s)",
        // "3 empresa(s), 12 trabalhador(es)" and "12 vínculo(s) fechado(s)", and the 4 workers of
        // a single employer in "1 empresa(s), 4 trabalhador(es)".
        exige(Roda("gera_folha", {r + "ZEVO.RE", "--empregadores", "3", "--vinculos", "4", "--recolhimento",
                                  kRecolhimento}),
              "gera_folha");
        fs::copy(r + "modelos/nova", r + "modelos/indices", fs::copy_options::recursive);
        exige(Roda("quilctl", {"--home", r + "modelos/indices", "indices", r + "IndicesZEVO.zip"}), "indices");
        fs::copy(r + "modelos/indices", r + "modelos/importada", fs::copy_options::recursive);
        exige(Roda("quilctl", {"--home", r + "modelos/importada", "importar", r + "ZEVO.RE"}), "importar");
        exige(Roda("quilctl", {"--home", r + "modelos/importada", "--sim", "marcar", "--todos"}), "marcar");
        // A backup of the Importada state, later restored into Nova folders by the restaurar
        // cases.
        exige(Roda("quilctl", {"--home", r + "modelos/importada", "backup", r + "backup.zip"}), "backup");
        // A file with a .zip name but text inside, for the restaurar refusal that expects 990104.
        std::ofstream(r + "naozip.zip", std::ios::binary) << "isto não é um zip";
        // The closing's connectivity: the local mailbox with the responsible party's certificate.
        fs::create_directories(r + "conectividade");
        // Set in this process so every later child inherits it; it points the commands at the
        // local mailbox folder. Each receber case points it at its own copy for the length of one
        // run and then sets it back.
        setenv("QUIL_TEV_CAMINHO", (r + "conectividade").c_str(), 1);
        // The certificate is registered in the mailbox before fechar runs on the Fechada model,
        // which needs it for the closing's connectivity.
        exige(Roda("operador_fgts", {"--pasta", r + "conectividade", "certificado", "0199887766000105CERTTESTE1"}),
              "certificado");
        fs::copy(r + "modelos/importada", r + "modelos/fechada", fs::copy_options::recursive);
        exige(Roda("quilctl", {"--home", r + "modelos/fechada", "--sim", "fechar"}), "fechar");
        // The operator's identification keys for that closing, taken from the incoming box as the
        // received-files screen would; and the same file for another responsible party.
        exige(Roda("operador_fgts", {"--pasta", r + "conectividade", "chaves", "--data", "22/05/2024"}), "chaves");
        // copy_file without overwrite options throws when CHAVES.txt already exists, so setup
        // relies on a single .dat in that box.
        for (const auto& e : fs::directory_iterator(r + "conectividade/caixa/entrada/GRR"))
            if (e.path().extension() == ".dat") fs::copy_file(e.path(), r + "CHAVES.txt");
        {
            std::ifstream f(r + "CHAVES.txt", std::ios::binary);
            std::string texto((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
            // Makes sure a real key file was read before its text is edited at fixed offsets.
            ASSERT_GT(texto.size(), 500u) << "operador_fgts chaves";
            // Overwrites 14 characters starting at offset 3 with another inscription, the same one
            // used elsewhere for a new employer. The copy reads as the file of another responsible
            // party, and loading it is refused with 0530.
            texto.replace(3, 14, "11222333000181");
            std::ofstream(r + "CHAVES_OUTRO.txt", std::ios::binary) << texto;
        }
        // The operator's processed-guide return of that closing, and the same cut short.
        exige(Roda("operador_fgts", {"--pasta", r + "conectividade", "processar"}), "processar");
        {
            // The mailbox is read directly here, not through quilctl. The last listed GRP entry
            // becomes GUIAS.RET.
            TCaixaPostal caixa(r + "conectividade");
            std::vector<TArquivoEntrada> lista;
            ASSERT_EQ(caixa.ListaEntrada("GRP", lista), TCaixaPostal::Resultado::Ok);
            ASSERT_FALSE(lista.empty());
            std::string texto;
            ASSERT_EQ(caixa.LeEntrada(lista.back().Identificador, texto), TCaixaPostal::Resultado::Ok);
            std::ofstream(r + "GUIAS.RET", std::ios::binary) << texto;
            // Removes the character just before the first CRLF, so the first line ends one byte
            // short. For example, a line "…AB\r\n" becomes "…A\r\n". find must succeed: with no
            // CRLF, npos - 1 would make erase throw.
            texto.erase(texto.find("\r\n") - 1, 1);
            std::ofstream(r + "GUIAS_RECUSADO.RET", std::ios::binary) << texto;
        }
        // Read after the closing; the "{P}" cases substitute it as the protocol to resend.
        protocoloFechada_ = LeProtocolo(r + "modelos/fechada/QUIL/BD/ZEVO.FDB");
        fs::copy(r + "modelos/fechada", r + "modelos/processada", fs::copy_options::recursive);
        // The Processada model marks the guide of inscription 10000001000190 as paid and
        // processed, and moves its links to state 3. This is what "guias --processadas" and the
        // processed-guide reports list.
        Altera(r + "modelos/processada/QUIL/BD/ZEVO.FDB",
               "UPDATE QMDTBG08_GUIA_TOTALIZADORA SET NU_BANCO = 1, NU_AGENCIA = 12345, DT_QUITACAO = '2024-05-16', "
               "DT_PROCESSAMENTO = '2024-05-18' WHERE NU_INSCRICAO_GUIA = 10000001000190");
        Altera(r + "modelos/processada/QUIL/BD/ZEVO.FDB",
               "UPDATE QMDTBG04_VINCULO_EMPREGATICIO SET IC_ESTADO_MOVIMENTO = 3 WHERE NU_INSCRICAO = 10000001000190");
        fs::copy(r + "modelos/importada", r + "modelos/umarecusa", fs::copy_options::recursive);
        // Moves the movement date of every link with the smallest PIS to 2024-07-01. The closing
        // of this model is refused with FE0368.
        Altera(r + "modelos/umarecusa/QUIL/BD/ZEVO.FDB",
               "UPDATE QMDTBG04_VINCULO_EMPREGATICIO SET DT_MOVIMENTACAO_VINCULO = '2024-07-01' WHERE NU_PIS = "
               "(SELECT MIN(NU_PIS) FROM QMDTBG04_VINCULO_EMPREGATICIO)");
        fs::copy(r + "modelos/umarecusa", r + "modelos/fechamentorecusado", fs::copy_options::recursive);
        {
            // The closing is expected to fail with status 1, so exige, which demands 0, cannot be
            // used. The refusal leaves its findings in the database for the fechamento reports.
            const Execucao e = Roda("quilctl", {"--home", r + "modelos/fechamentorecusado", "--sim", "fechar"});
            ASSERT_FALSE(e.sinal) << e.saida;
            ASSERT_EQ(e.codigo, 1) << e.saida;
        }
        // Adds one confirmed registry change, copied from the first link the SELECT returns, so
        // the alteracoes-cadastrais report has exactly one page to print.
        Altera(r + "modelos/fechamentorecusado/QUIL/BD/ZEVO.FDB",
               "INSERT INTO QMDTBG05_ALTERACAO_CADASTRAL (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NU_PIS, NU_CATEGORIA, "
               "DT_ADMISSAO_VINCULO, NU_TIPO_ALTERACAO, NU_EMPREGADO_KORVA_ALT_CDSTL, DE_CONTEUDO_ANTERIOR, "
               "IC_CONFIRMACAO, NU_EMPRESA_KORVA_ALT_CADASTRAL) SELECT FIRST 1 NU_TIPO_INSO_EMPRA, NU_INSCRICAO, "
               "NU_PIS, NU_CATEGORIA, DT_ADMISSAO_VINCULO, 406, 70001, 'NOME ANTERIOR', 'S', 555 "
               "FROM QMDTBG04_VINCULO_EMPREGATICIO");
        fs::copy(r + "modelos/importada", r + "modelos/desmarcada", fs::copy_options::recursive);
        // desmarcar runs without --sim; it asks nothing, as the case "desmarcar (sem pergunta)"
        // also shows.
        exige(Roda("quilctl", {"--home", r + "modelos/desmarcada", "desmarcar", "--todos"}), "desmarcar");
        // A balance request of every unmarked link, answered by the operator: the answer as a file.
        fs::copy(r + "modelos/desmarcada", r + "modelos/solicitada", fs::copy_options::recursive);
        // Sends a balance request for all 12 unmarked links through the mailbox. The operator then
        // answers it into the GRS box, and that answer becomes SALDO.txt.
        exige(Roda("quilctl", {"--home", r + "modelos/solicitada", "solicitar-saldo", "--todos"}), "solicitar-saldo");
        exige(Roda("operador_fgts", {"--pasta", r + "conectividade", "saldos", "--data", "14/05/2024"}), "saldos");
        for (const auto& e : fs::directory_iterator(r + "conectividade/caixa/entrada/GRS"))
            if (e.path().extension() == ".dat") fs::copy_file(e.path(), r + "SALDO.txt");
        {
            std::ifstream f(r + "SALDO.txt", std::ios::binary);
            std::stringstream t;
            t << f.rdbuf();
            std::string outro = t.str(), curto = t.str();
            // Replaces 30 characters at offset 61 with another 30: 29 ones followed by a 2. The
            // line lengths do not change, so only the identifier no longer matches a request, and
            // the load expects CT0526 unless confirmed.
            outro.replace(61, 30, std::string(29, '1') + "2");  // an identifier no request carries
            // Removing one byte at offset 200 leaves the lengths wrong and the file structurally
            // refused, which the load reports as CT0402.
            curto.erase(200, 1);                                 // the second line one byte short
            std::ofstream(r + "SALDO_OUTRO.txt", std::ios::binary) << outro;
            std::ofstream(r + "SALDO_CURTO.txt", std::ios::binary) << curto;
        }
        fs::copy(r + "modelos/importada", r + "modelos/semcoleta", fs::copy_options::recursive);
        // Deleting every collection opening leaves the links marked but nothing open, which
        // simular and fechar refuse with FE0062.
        Altera(r + "modelos/semcoleta/QUIL/BD/ZEVO.FDB", "DELETE FROM QMDTBG01_ABERTURA_RECOLHIMENTO");
        fs::copy(r + "modelos/nova", r + "modelos/protocolos", fs::copy_options::recursive);
        GravaProtocolos(r + "modelos/protocolos/QUIL/BD/ZEVO.FDB");
        fs::copy(r + "modelos/importada", r + "modelos/saldos", fs::copy_options::recursive);
        GravaSaldos(r + "modelos/saldos/QUIL/BD/ZEVO.FDB");

        // A file refused line after line: hundreds of findings to list.
        TOpcoesGeradorFolha op;
        // 60 employers with 5 links each give 300 links, each with a bad birth date, so the
        // refused import lists hundreds of findings.
        op.empregadores = 60;
        op.vinculosPorEmpregador = 5;
        op.recolhimento = EncodeDate(2024, 5, 15);
        std::ofstream recusada(r + "RECUSADA.RE", std::ios::binary);
        // GeraFolha hands over one line at a time. Every record starting with "40" gets "31132024"
        // (month 13) as its birth date, and each line is written with CRLF.
        GeraFolha(op, {}, [&](std::string_view l) {
            std::string linha(l);
            if (linha.compare(0, 2, "40") == 0) PoeTexto(linha, folha::r40::Nascimento, "31132024");
            recusada << linha << "\r\n";
        });
        // Closed explicitly so the whole file is on disk before quilctl reads it below.
        recusada.close();
        fs::copy(r + "modelos/indices", r + "modelos/folharecusada", fs::copy_options::recursive);
        {
            // This import must be refused with status 1, and its findings stay in the
            // FolhaRecusada model for the inconsistencias-folha report.
            const Execucao e = Roda("quilctl", {"--home", r + "modelos/folharecusada", "importar", r + "RECUSADA.RE"});
            ASSERT_FALSE(e.sinal) << e.saida;
            ASSERT_EQ(e.codigo, 1) << e.saida;
        }
        fs::create_directories(r + "corrompido");
        // A corrupt package with the same file name as the good one, so the indices refusal comes
        // from its content, not its name.
        std::ofstream(r + "corrompido/IndicesZEVO.zip", std::ios::binary) << "não é um zip";
    }
    // The protocol number the closing got from the local mailbox.
    static std::string LeProtocolo(const std::string& banco) {
        TIbxUtils db;
        db.DefineBanco(banco, TAmbiente::UsuarioBanco(), TAmbiente::SenhaBanco());
        db.Connect();
        std::string p = db.Query("SELECT CO_PROTOCOLO FROM QMDTBG13_PROTOCOLO WHERE NU_ARQUIVO = 3")->Field(0).AsString();
        db.Disconnect();
        return p;
    }
    // Runs one SQL statement on its own connection and closes it again, so the model file is free
    // before it is copied or opened by quilctl.
    static void Altera(const std::string& banco, const std::string& sql) {
        TIbxUtils db;
        db.DefineBanco(banco, TAmbiente::UsuarioBanco(), TAmbiente::SenhaBanco());
        db.Connect();
        db.ExecSQL(sql);
        db.Disconnect();
    }
    // Protocols written as the senders write them.
    static void GravaProtocolos(const std::string& banco) {
        TIbxUtils db;
        db.DefineBanco(banco, TAmbiente::UsuarioBanco(), TAmbiente::SenhaBanco());
        db.Connect();
        {
            TProtocolo p(db);
            p.NumeroTipoArquivo = tpRescisao;
            p.CodigoProtocolo = "1234.5678.9012.3456";
            p.DataEnvioProtocolo = EncodeDate(2024, 5, 20) + EncodeTime(14, 3, 27);
            p.IdentificadorArquivo = "000000000000042";
            ASSERT_TRUE(p.Inclui());
            // Only the first protocol is marked returned and accepted; the second stays waiting.
            ASSERT_TRUE(p.MarcaRetorno(true, EncodeDate(2024, 5, 22) + EncodeTime(9, 0, 0)));
        }
        {
            TProtocolo p(db);
            p.NumeroTipoArquivo = tpSolicitacaoSaldo;
            p.CodigoProtocolo = "98765432";
            p.DataEnvioProtocolo = EncodeDate(2024, 5, 10) + EncodeTime(8, 0, 1);
            p.IdentificadorArquivo = "7";
            ASSERT_TRUE(p.Inclui());
        }
        db.Disconnect();
    }
    // What the balance and sent-file reports read: an account for every link (with a name that
    // differs from the registry's and situation 2), a sent file of kinds 3, 6 and 7 for the first
    // employer, and a loaded identification key file.
    static void GravaSaldos(const std::string& banco) {
        // The employer with the smallest inscription, spliced as text into the statements that
        // need it.
        const std::string empresa = "(SELECT MIN(NU_INSCRICAO) FROM QMDTBG04_VINCULO_EMPREGATICIO)";
        for (const std::string& sql : std::vector<std::string>{
                 "INSERT INTO QMDTBG10_CONTA_EMPREGADO_FGTS (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NU_PIS, NU_CATEGORIA, "
                 "DT_ADMISSAO_VINCULO, NU_EMPREGADO_KORVA, NO_EMPREGADO, NU_EMPRESA_KORVA, NU_SITUACAO_CONTA_EMPREGADO, "
                 "NU_SITUACAO_CONTA_EMPRESA, NU_SITUACAO_PIS, VR_SALDO_RESCISORIO, DT_CREDITO_JUROS) "
                 "SELECT NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NU_PIS, NU_CATEGORIA, DT_ADMISSAO_VINCULO, NU_PIS + 1, "
                 "'NOME NA KORVA', 77, 2, 0, 1, 1234.56, '2024-04-10' FROM QMDTBG04_VINCULO_EMPREGATICIO",
                 "INSERT INTO QMDTBG13_PROTOCOLO (CO_PROTOCOLO, DT_ENVIO_PROTOCOLO, NU_ARQUIVO, IC_ARQUIVO_VALIDO) "
                 "VALUES ('12345678901234567890123456789012', '2024-05-20 14:03:27', 3, 'S')",
                 "INSERT INTO QMDTBG13_PROTOCOLO (CO_PROTOCOLO, DT_ENVIO_PROTOCOLO, NU_ARQUIVO, IC_ARQUIVO_VALIDO) "
                 "VALUES ('55554444', '2024-05-21 10:00:00', 6, 'S')",
                 "INSERT INTO QMDTBG13_PROTOCOLO (CO_PROTOCOLO, DT_ENVIO_PROTOCOLO, NU_ARQUIVO, IC_ARQUIVO_VALIDO) "
                 "VALUES ('98765432', '2024-05-10 08:00:01', 7, 'S')",
                 "INSERT INTO QMDTBG15_ENVIO_EMPRESA (CO_PROTOCOLO, DT_ENVIO_PROTOCOLO, NU_TIPO_INSCRICAO_ENVIO, "
                 "NU_INSCRICAO_ENVIO, NU_ENVIO_EMPRESA, NO_RAZAO_SOCIAL, VR_TOTAL_RECOLHIDO, CO_BARRAS_ENVIO_EMPRESA, "
                 "DT_RECOLHIMENTO_ENVIO_EMPRESA) SELECT P.CO_PROTOCOLO, P.DT_ENVIO_PROTOCOLO, E.NU_TIPO_INSO_EMPRA, "
                 "E.NU_INSCRICAO, 1, E.NO_RAZAO_SOCIAL, 1000.5, '858700000120345602392003406150001376845123432139', "
                 "'2024-05-15' FROM QMDTBG13_PROTOCOLO P, QMDTBG02_EMPRESA E WHERE E.NU_INSCRICAO = " + empresa,
                 "INSERT INTO QMDTBG16_ENVIO_EMPREGADO (CO_PROTOCOLO, DT_ENVIO_PROTOCOLO, NU_TIPO_INSCRICAO_ENVIO, "
                 "NU_INSCRICAO_ENVIO, NU_PIS_ENVIO, NU_CATEGORIA_ENVIO, DT_ADMISSAO_ENVIO, NU_ENVIO_EMPRESA, "
                 "NO_EMPREGADO, CO_MOVIMENTACAO, DT_MOVIMENTACAO, VR_TOTAL_RECOLHIDO) SELECT P.CO_PROTOCOLO, "
                 "P.DT_ENVIO_PROTOCOLO, V.NU_TIPO_INSO_EMPRA, V.NU_INSCRICAO, V.NU_PIS, V.NU_CATEGORIA, "
                 "V.DT_ADMISSAO_VINCULO, 1, T.NO_EMPREGADO, 'I1', '2024-04-20', 250.125 FROM QMDTBG13_PROTOCOLO P, "
                 "QMDTBG04_VINCULO_EMPREGATICIO V JOIN QMDTBG03_EMPREGADO T ON T.NU_PIS = V.NU_PIS "
                 "WHERE P.NU_ARQUIVO IN (3, 7) AND V.NU_INSCRICAO = " + empresa,
                 "INSERT INTO QMDTBG19_RESPONSAVEL_HMLGO (NU_IDENTIFICADOR_ARQUIVO, NU_TIPO_INSCRICAO_RESPONSA, "
                 "NU_INSCRICAO_RESPONSAVEL, NO_RAZAO_SOCIAL, IC_ESTADO_HMLGO, CO_MENSAGEM, DE_MENSAGEM) "
                 "VALUES (1, 1, 10000001000190, 'COMERCIO MODELO 1', '1', '0000', 'ARQUIVO ACATADO')",
                 "INSERT INTO QMDTBG20_EMPRESA_HMLGO (NU_IDENTIFICADOR_ARQUIVO, NU_LINHA_ARQUIVO_EMPRESA, "
                 "NU_TIPO_INSCRICAO_EMPRESA, NU_INSCRICAO_EMPRESA, NO_RAZAO_SOCIAL, NU_IDENTIFICADOR_GUIA) "
                 "VALUES (1, 2, 1, 10000001000190, 'COMERCIO MODELO 1', '00013784512343213')",
                 "INSERT INTO QMDTBG21_EMPREGADO_HMLGO (NU_IDENTIFICADOR_ARQUIVO, NU_LINHA_ARQUIVO_EMPRESA, "
                 "NU_LINHA_ARQUIVO_EMPREGADO, NU_PIS, NO_EMPREGADO, NU_CATEGORIA, DT_ADMISSAO, CO_HOMOLOGACAO_KORVA, "
                 "DT_VALIDADE_GUIA, CO_MENSAGEM) VALUES (1, 2, 3, 11000000006, 'ANA SILVA MARTINS', 1, '2010-01-04', "
                 "'1234567890123456789012', '2024-06-30', '0000')",
             })
            Altera(banco, sql);
    }
    // Releases the suite's temporary folder object and clears the pointer.
    static void TearDownTestSuite() {
        delete raiz_;
        raiz_ = nullptr;
    }

    // A fresh copy of a program folder in the given state.
    static std::string Pasta(Estado e, const std::string& nome) {
        const std::string destino = raiz_->Caminho() + "casos/" + nome;
        std::error_code ec;
        fs::remove_all(destino, ec);
        fs::create_directories(raiz_->Caminho() + "casos");
        const char* modelo = nullptr;
        switch (e) {
        case Estado::Inexistente: return destino;
        case Estado::SemIni: modelo = "semini"; break;
        case Estado::Nova: modelo = "nova"; break;
        case Estado::Indices: modelo = "indices"; break;
        case Estado::Importada: modelo = "importada"; break;
        case Estado::Desmarcada: modelo = "desmarcada"; break;
        case Estado::SemColeta: modelo = "semcoleta"; break;
        case Estado::Protocolos: modelo = "protocolos"; break;
        case Estado::UmaRecusa: modelo = "umarecusa"; break;
        case Estado::FolhaRecusada: modelo = "folharecusada"; break;
        case Estado::FechamentoRecusado: modelo = "fechamentorecusado"; break;
        case Estado::Fechada: modelo = "fechada"; break;
        case Estado::Processada: modelo = "processada"; break;
        case Estado::Saldos: modelo = "saldos"; break;
        case Estado::Solicitada: modelo = "solicitada"; break;
        }
        // fs::copy with recursive creates destino and copies the whole model into it.
        fs::copy(raiz_->Caminho() + "modelos/" + modelo, destino, fs::copy_options::recursive);
        // The copy starts without any QUIL/LOCK entry the model may hold.
        fs::remove_all(destino + "/QUIL/LOCK", ec);
        return destino;
    }
    // Path of a fixture file written by SetUpTestSuite in the suite folder.
    static std::string Arquivo(const std::string& nome) { return raiz_->Caminho() + nome; }

    // Inline static members, so the suite's state needs no definition outside the class.
    static inline teste::PastaTemporaria* raiz_ = nullptr;
    // Filled by SetUpTestSuite and read when a case argument is "{P}".
    static inline std::string protocoloFechada_;
};

// One row of the table, built by aggregate initialization in field order. A case that sets a later
// field (deposita, for example) must also spell out every field before it, as "receber guias
// recusadas ficam" does.
struct Caso {
    const char* nome;
    Estado estado;
    std::vector<std::string> args;  // after --home PASTA; "{F}" is replaced by the fixtures folder,
                                    // "{P}" by the protocol of the Fechada state's file
    int saida;
    // Searched as a substring of stdout and stderr together; null means only the status is
    // checked.
    const char* contem = nullptr;   // a text the output must hold
    // The test opens the case's database itself before the run and closes it after. quilctl is
    // then expected to stop with "já está aberto".
    bool emUso = false;             // this test process holds the database meanwhile
    // PipeFechado cases give no text, because stderr goes to /dev/null.
    Stdout modo = Stdout::Pipe;
    bool caixaVazia = false;        // receber: nothing waits in the mailbox
    const char* deposita = nullptr; // receber: a fixture dropped in the mailbox as processed guides
};

// A well-formed typeable line of a guide (or one with a wrong block check digit).
std::string LinhaReenvio(bool errada = false) {
    // Built by the same barcode and formatting functions the program uses, so the correct line
    // always agrees with them.
    std::string l = FormataLinhaDigitavel(CodigoBarrasGuia(123456, EncodeDate(2024, 5, 15), "12345678901234567"));
    if (errada) l[11] = l[11] == '9' ? '0' : static_cast<char>(l[11] + 1);
    return l;
}

// The table is built once, on first call, as a function-local static.
const std::vector<Caso>& Casos() {
    using E = Estado;
    // Rows run in this order, each on its own copied folder. args follow "--home PASTA", so global
    // options such as --sim or --nao come before the subcommand. Each subcommand appears with its
    // refusal cases: no QUIL.ini gives 1, an unknown option gives 2, the database in use gives 1
    // with "já está aberto", and a closed output gives 1 without a signal.
    static const std::vector<Caso> casos = {
        {"ajuda", E::SemIni, {"--help"}, 0, "Comandos:"},
        {"comando desconhecido", E::SemIni, {"naoexiste"}, 2, "Comando desconhecido"},

        {"iniciar pasta inexistente", E::Inexistente, {"iniciar"}, 0, "preparada"},
        {"iniciar banco existente mantido", E::Nova, {"iniciar"}, 0, "foi mantido"},
        {"iniciar opcao errada", E::Nova, {"iniciar", "--tudo"}, 2},
        {"substituir sem resposta", E::Importada, {"iniciar", "--substituir"}, 1, "nada foi alterado"},
        {"substituir recusado", E::Importada, {"--nao", "iniciar", "--substituir"}, 1, "nada foi alterado"},
        {"substituir confirmado", E::Importada, {"--sim", "iniciar", "--substituir"}, 0, "ZEVO.FDB.anterior"},
        {"substituir guarda backup", E::Importada, {"--sim", "iniciar", "--substituir"}, 0, "Backup do banco atual"},
        {"substituir banco em uso", E::Importada, {"--sim", "iniciar", "--substituir"}, 1, "já está aberto", true},

        {"versao", E::Nova, {"versao"}, 0, "2.0.4"},
        {"versao sem QUIL.ini", E::SemIni, {"versao"}, 1, "QUIL.ini"},
        {"versao pasta inexistente", E::Inexistente, {"versao"}, 1, "QUIL.ini"},
        {"versao banco em uso", E::Nova, {"versao"}, 1, "já está aberto", true},

        {"empresas", E::Importada, {"empresas"}, 0, "empregador(es)"},
        {"empresas sem QUIL.ini", E::SemIni, {"empresas"}, 1},
        {"empresas opcao", E::Importada, {"empresas", "--x"}, 2},
        {"empresas banco em uso", E::Importada, {"empresas"}, 1, "já está aberto", true},
        {"empresa responsavel novo", E::Nova,
         {"empresa", "responsavel", "--tipo", "1", "--numero", "11222333000181", "--razao", "ESCRITORIO MODELO",
          "--contato", "JOAO", "--ddd", "21", "--telefone", "22334455", "--logradouro", "RUA A", "--bairro", "CENTRO",
          "--cidade", "RIO", "--cep", "20040002", "--uf", "RJ"},
         0, "000078"},
        {"empresa responsavel campo recusado", E::Importada, {"empresa", "responsavel", "--ddd", "10"}, 1, "000024"},
        {"empresa incluir", E::Importada,
         {"empresa", "incluir", "--tipo", "1", "--numero", "11222333000181", "--razao", "COMERCIO NOVO", "--logradouro",
          "RUA B", "--bairro", "CENTRO", "--cidade", "NITEROI", "--cep", "24020000", "--uf", "RJ", "--ddd", "21",
          "--telefone", "26201234", "--cnae", "4711301", "--fpas", "515", "--simples", "1"},
         0, "100078"},
        {"empresa incluir existente", E::Importada, {"empresa", "incluir", "--tipo", "1", "--numero", "10000001000190"}, 1,
         "100207"},
        {"empresa alterar", E::Importada, {"empresa", "alterar", "1", "10000001000190", "--razao", "COMERCIO RENOMEADO"}, 0,
         "100001"},
        {"empresa alterar campo recusado", E::Importada, {"empresa", "alterar", "1", "10000001000190", "--cep", "11111111"},
         1, "100101"},
        {"empresa alterar inexistente", E::Importada, {"empresa", "alterar", "1", "99999999000191", "--razao", "X"}, 1,
         "100501"},
        {"empresa alterar chave", E::Importada, {"empresa", "alterar", "1", "10000001000190", "--numero", "1"}, 2},
        {"empresa excluir sem confirmacao", E::Importada, {"empresa", "excluir", "1", "10000001000190"}, 1,
         "nada foi alterado"},
        {"empresa excluir", E::Importada, {"--sim", "empresa", "excluir", "1", "10000001000190"}, 0, "100068"},
        {"empresa excluir inexistente", E::Importada, {"--sim", "empresa", "excluir", "1", "99999999000191"}, 1, "100501"},
        {"empresa banco em uso", E::Importada, {"empresa", "alterar", "1", "10000001000190", "--razao", "X"}, 1,
         "já está aberto", true},
        {"empresa saida fechada", E::Importada, {"empresa", "alterar", "1", "10000001000190", "--razao", "COMERCIO NOVO"},
         1, nullptr, false, Stdout::PipeFechado},
        {"empresa opcao", E::Importada, {"empresa", "alterar", "1", "10000001000190", "--x", "1"}, 2},
        {"empresa acao desconhecida", E::Importada, {"empresa", "mudar"}, 2, "Uso: quilctl empresa"},
        {"trabalhadores", E::Importada, {"trabalhadores"}, 0, "PIS"},
        {"trabalhadores empresa invalida", E::Importada, {"trabalhadores", "--empresa", "9", "x"}, 2},
        {"validar", E::Importada, {"validar"}, 0, "conferido"},
        {"validar pasta vazia", E::Nova, {"validar"}, 0},
        {"validar opcao", E::Nova, {"validar", "--x"}, 2},

        {"indices", E::Nova, {"indices", "{F}IndicesZEVO.zip"}, 0, "Índices importados"},
        {"indices arquivo inexistente", E::Nova, {"indices", "{F}nao/IndicesZEVO.zip"}, 1},
        {"indices nome errado", E::Nova, {"indices", "{F}ZEVO.RE"}, 1},
        {"indices corrompido", E::Nova, {"indices", "{F}corrompido/IndicesZEVO.zip"}, 1},
        {"indices banco em uso", E::Nova, {"indices", "{F}IndicesZEVO.zip"}, 1, "já está aberto", true},
        {"indices sem argumento", E::Nova, {"indices"}, 2},

        {"backup", E::Importada, {"backup"}, 0, "QUIL/Backup/ZEVO_db_"},
        {"backup saida escolhida", E::Importada, {"backup", "{F}casos/copia.zip"}, 0, "copia.zip"},
        {"backup pasta de saida inexistente", E::Importada, {"backup", "{F}nao/existe/copia.zip"}, 1, "990107"},
        {"backup sem QUIL.ini", E::SemIni, {"backup"}, 1, "QUIL.ini"},
        {"backup banco em uso", E::Importada, {"backup"}, 1, "já está aberto", true},
        {"backup saida fechada", E::Importada, {"backup"}, 1, nullptr, false, Stdout::PipeFechado},
        {"backup opcao", E::Importada, {"backup", "--x"}, 2},
        {"restaurar", E::Nova, {"--sim", "restaurar", "{F}backup.zip"}, 0, "Backup restaurado"},
        {"restaurar sem confirmacao", E::Nova, {"restaurar", "{F}backup.zip"}, 1, "nada foi alterado"},
        {"restaurar arquivo inexistente", E::Nova, {"--sim", "restaurar", "{F}nao/backup.zip"}, 1, "990251"},
        {"restaurar arquivo recusado", E::Nova, {"--sim", "restaurar", "{F}naozip.zip"}, 1, "990104"},
        {"restaurar formato 133 recusado", E::Nova, {"--sim", "restaurar", "{F}backup.zip", "--formato", "133"}, 1,
         "990104"},
        {"restaurar banco em uso", E::Nova, {"--sim", "restaurar", "{F}backup.zip"}, 1, "já está aberto", true},
        {"restaurar saida fechada", E::Nova, {"--sim", "restaurar", "{F}backup.zip"}, 1, nullptr, false,
         Stdout::PipeFechado},
        {"restaurar opcao", E::Nova, {"restaurar", "{F}backup.zip", "--x"}, 2},
        {"restaurar sem argumento", E::Nova, {"restaurar"}, 2},

        {"abrir", E::Indices, {"abrir", kRecolhimento}, 0, "Coleta aberta"},
        {"abrir sem indices", E::Nova, {"abrir", kRecolhimento}, 1},
        {"abrir data invalida", E::Indices, {"abrir", "31/02/2024"}, 1},
        {"abrir sem argumento", E::Indices, {"abrir"}, 2},
        {"coleta aberta", E::Importada, {"coleta"}, 0, "Coleta aberta"},
        {"coleta sem coleta", E::Indices, {"coleta"}, 0, "Nenhuma coleta aberta"},
        {"coleta sem QUIL.ini", E::SemIni, {"coleta"}, 1},
        {"coleta opcao", E::Importada, {"coleta", "--x"}, 2},
        {"abrir sem QUIL.ini", E::SemIni, {"abrir", kRecolhimento}, 1},

        {"importar", E::Indices, {"importar", "{F}ZEVO.RE"}, 0, "Folha importada"},
        {"importar arquivo inexistente", E::Indices, {"importar", "{F}nao/ZEVO.RE"}, 1},
        {"importar uma pasta", E::Indices, {"importar", "{F}modelos"}, 1},
        {"importar sem indices", E::Nova, {"importar", "{F}ZEVO.RE"}, 1},
        {"importar recusado", E::Indices, {"importar", "{F}RECUSADA.RE"}, 1, "Conteúdo do campo"},
        {"importar recusado saida fechada", E::Indices, {"importar", "{F}RECUSADA.RE"}, 1, nullptr, false,
         Stdout::PipeFechado},
        {"importar banco em uso", E::Indices, {"importar", "{F}ZEVO.RE"}, 1, "já está aberto", true},
        {"importar sem argumento", E::Indices, {"importar"}, 2},

        {"calcular", E::Importada, {"calcular"}, 0, "total:"},
        {"calcular json", E::Importada, {"calcular", "--json"}, 0, "\"sucesso\": true"},
        {"calcular sem coleta", E::Indices, {"calcular"}, 1, "FE0062"},
        {"calcular sem QUIL.ini", E::SemIni, {"calcular"}, 1},
        {"calcular opcao", E::Importada, {"calcular", "--x"}, 2},
        {"calcular vinculo inexistente", E::Importada, {"calcular", "--vinculo", "1", "1", "1", "1", "01/01/2000"}, 1},
        {"calcular banco em uso", E::Importada, {"calcular"}, 1, "já está aberto", true},
        {"calcular vinculo invalido", E::Importada, {"calcular", "--vinculo", "1", "x", "1", "1", "1"}, 2},
        {"calcular saida fechada", E::Importada, {"calcular", "--detalhe"}, 1, nullptr, false, Stdout::PipeFechado},

        {"arvore", E::Importada, {"arvore"}, 0},
        {"arvore sem responsavel", E::Nova, {"arvore"}, 1, "não existe responsável"},
        {"arvore sem QUIL.ini", E::SemIni, {"arvore"}, 1},
        {"arvore opcao", E::Importada, {"arvore", "--x"}, 2},
        {"arvore saida fechada", E::Importada, {"arvore"}, 1, nullptr, false, Stdout::PipeFechado},
        {"simular", E::Importada, {"simular"}, 0, "Trabalhadores"},
        {"simular empresa", E::Importada, {"simular", "--empresa", "1", "10000001000190"}, 0, "COMERCIO MODELO 1"},
        {"simular vinculo detalhe json", E::Importada,
         {"simular", "--vinculo", "1", "10000001000190", "11000000006", "1", "04/01/2010", "--detalhe", "--json"}, 0,
         "\"memoria\": ["},
        {"simular sem coleta", E::SemColeta, {"simular"}, 1, "FE0062"},
        {"simular nada marcado", E::Desmarcada, {"simular"}, 1, "FE0108"},
        {"simular empresa sem participantes", E::Desmarcada, {"simular", "--empresa", "1", "10000001000190"}, 1,
         "FE0108"},
        {"simular sem QUIL.ini", E::SemIni, {"simular"}, 1},
        {"simular banco em uso", E::Importada, {"simular"}, 1, "já está aberto", true},
        {"simular saida fechada", E::Importada, {"simular", "--detalhe"}, 1, nullptr, false, Stdout::PipeFechado},
        {"simular opcao", E::Importada, {"simular", "--x"}, 2, "Uso: quilctl simular"},
        {"simular vinculo invalido", E::Importada, {"simular", "--vinculo", "1", "x", "1", "1", "1"}, 2},

        {"relatorio lista", E::SemIni, {"relatorio", "--help"}, 0, "Relatórios:"},
        {"carregar ajuda", E::SemIni, {"carregar", "--help"}, 0, "Tipos:"},
        {"carregar sem arquivo", E::SemIni, {"carregar"}, 2, "Uso: quilctl carregar"},
        {"carregar arquivo inexistente", E::Importada, {"carregar", "{F}naoexiste.txt"}, 1, "Arquivo não encontrado"},
        {"carregar tipo desconhecido", E::Importada, {"carregar", "{F}naoexiste.txt", "--tipo", "xyz"}, 2},
        {"carregar chave", E::Fechada, {"carregar", "{F}CHAVES.txt", "--tipo", "chave"}, 0, "carregado: arquivo 1"},
        {"carregar chave de outro responsavel", E::Fechada, {"carregar", "{F}CHAVES_OUTRO.txt", "--tipo", "chave"}, 1,
         "0530"},
        {"carregar chave arquivo inexistente", E::Fechada, {"carregar", "{F}nao/CHAVES.txt", "--tipo", "chave"}, 1,
         "Arquivo não encontrado"},
        {"carregar chave banco em uso", E::Fechada, {"carregar", "{F}CHAVES.txt", "--tipo", "chave"}, 1,
         "já está aberto", true},
        {"carregar chave sem QUIL.ini", E::SemIni, {"carregar", "{F}CHAVES.txt", "--tipo", "chave"}, 1, "QUIL.ini"},
        {"carregar chave opcao", E::Fechada, {"carregar", "{F}CHAVES.txt", "--tipo", "chave", "--x"}, 2},
        {"carregar chave recusado saida fechada", E::Fechada, {"carregar", "{F}CHAVES_OUTRO.txt", "--tipo", "chave"}, 1,
         nullptr, false, Stdout::PipeFechado},
        {"receber listar", E::Fechada, {"receber", "--listar"}, 0, "guias\t"},
        {"receber guias", E::Fechada, {"receber", "--tipo", "guias"}, 0, "retirado da caixa postal"},
        {"receber guias recusadas ficam", E::Fechada, {"receber", "--tipo", "guias"}, 1, "RECUSADO.RET: mantido", false,
         Stdout::Pipe, false, "GUIAS_RECUSADO.RET"},
        {"receber chave", E::Fechada, {"receber", "--tipo", "chave"}, 0, "retirado da caixa postal"},
        {"receber saldo fica", E::Solicitada, {"receber", "--tipo", "saldo"}, 0, "mantido na caixa postal"},
        {"receber nada esperando", E::Fechada, {"receber"}, 0, "Nenhum arquivo", false, Stdout::Pipe, true},
        {"receber banco em uso", E::Fechada, {"receber"}, 1, "já está aberto", true},
        {"receber saida fechada", E::Fechada, {"receber", "--tipo", "guias"}, 1, nullptr, false, Stdout::PipeFechado},
        {"receber opcao", E::Fechada, {"receber", "--x"}, 2, "Uso: quilctl receber"},
        {"receber tipo desconhecido", E::Fechada, {"receber", "--tipo", "xyz"}, 2},
        {"carregar saldo", E::Solicitada, {"carregar", "{F}SALDO.txt", "--tipo", "saldo"}, 0, "12 conta(s) gravada(s)"},
        {"carregar saldo reconhecido", E::Solicitada, {"carregar", "{F}SALDO.txt"}, 0, "Carga do saldo"},
        {"carregar saldo sem solicitacao", E::Solicitada, {"carregar", "{F}SALDO_OUTRO.txt", "--tipo", "saldo"}, 1,
         "CT0526"},
        {"carregar saldo sem solicitacao aceito", E::Solicitada,
         {"--sim", "carregar", "{F}SALDO_OUTRO.txt", "--tipo", "saldo"}, 0, "12 conta(s) gravada(s)"},
        {"carregar saldo do movimento confirmado", E::Importada, {"--sim", "carregar", "{F}SALDO.txt", "--tipo", "saldo"},
         0, "12 conta(s) de trabalhadores do movimento gravada(s)"},
        {"carregar saldo do movimento sem confirmacao", E::Importada, {"carregar", "{F}SALDO.txt", "--tipo", "saldo"}, 1,
         "CT0526"},
        {"carregar saldo recusado", E::Solicitada, {"carregar", "{F}SALDO_CURTO.txt", "--tipo", "saldo"}, 1, "CT0402"},
        {"carregar saldo inexistente", E::Solicitada, {"carregar", "{F}nao/SALDO.txt", "--tipo", "saldo"}, 1},
        {"carregar saldo sem QUIL.ini", E::SemIni, {"carregar", "{F}SALDO.txt", "--tipo", "saldo"}, 1},
        {"carregar saldo banco em uso", E::Solicitada, {"carregar", "{F}SALDO.txt", "--tipo", "saldo"}, 1,
         "já está aberto", true},
        {"carregar saldo saida fechada", E::Solicitada, {"carregar", "{F}SALDO.txt", "--tipo", "saldo"}, 1, nullptr,
         false, Stdout::PipeFechado},
        {"carregar saldo opcao", E::Solicitada, {"carregar", "{F}SALDO.txt", "--tipo", "saldo", "--x"}, 2},
        {"solicitar-saldo", E::Desmarcada, {"solicitar-saldo", "--todos"}, 0, "3 empresa(s), 12 trabalhador(es)"},
        {"solicitar-saldo empresa", E::Desmarcada, {"solicitar-saldo", "--empresa", "1", "10000001000190"}, 0,
         "1 empresa(s), 4 trabalhador(es)"},
        {"solicitar-saldo empresa sem trabalhadores", E::Desmarcada,
         {"solicitar-saldo", "--empresa", "1", "11222333000181"}, 1, "SS0228"},
        {"solicitar-saldo sem trabalhadores", E::Indices, {"solicitar-saldo", "--todos"}, 1, "SS0116"},
        {"solicitar-saldo inscricao invalida", E::Desmarcada, {"solicitar-saldo", "--empresa", "1", "123"}, 2},
        {"solicitar-saldo sem argumento", E::Desmarcada, {"solicitar-saldo"}, 2, "Uso: quilctl solicitar-saldo"},
        {"solicitar-saldo opcao", E::Desmarcada, {"solicitar-saldo", "--x"}, 2},
        {"solicitar-saldo sem QUIL.ini", E::SemIni, {"solicitar-saldo", "--todos"}, 1},
        {"solicitar-saldo banco em uso", E::Desmarcada, {"solicitar-saldo", "--todos"}, 1, "já está aberto", true},
        {"solicitar-saldo saida fechada", E::Desmarcada, {"solicitar-saldo", "--todos"}, 1, nullptr, false,
         Stdout::PipeFechado},
        {"relatorio sem nome", E::SemIni, {"relatorio"}, 2, "Uso: quilctl relatorio"},
        {"relatorio desconhecido", E::Importada, {"relatorio", "naoexiste", "--pdf", "x.pdf"}, 2, "Relatório desconhecido"},
        {"desmarcar (sem pergunta)", E::Importada, {"desmarcar", "--todos"}, 0, "desmarcado"},
        {"marcar", E::Importada, {"--sim", "marcar", "--todos"}, 0},
        {"marcar sem responsavel", E::Nova, {"--sim", "marcar", "--todos"}, 1},
        {"marcar vinculo inexistente", E::Importada, {"--sim", "marcar", "--vinculo", "1", "1", "1", "1", "01/01/2000"}, 1},
        {"marcar sem selecao", E::Importada, {"marcar"}, 2},
        {"desmarcar sem selecao", E::Importada, {"desmarcar"}, 2},
        {"desmarcar sem QUIL.ini", E::SemIni, {"desmarcar", "--todos"}, 1},
        {"desmarcar banco em uso", E::Importada, {"desmarcar", "--todos"}, 1, "já está aberto", true},
        {"marcar banco em uso", E::Importada, {"--sim", "marcar", "--todos"}, 1, "já está aberto", true},
        {"marcar saida fechada", E::Importada, {"--sim", "marcar", "--todos"}, 1, nullptr, false, Stdout::PipeFechado},
        {"marcar opcao", E::Importada, {"--sim", "marcar", "--x"}, 2},

        // Needs no program folder and no database.
        {"guia-barras", E::Inexistente,
         {"guia-barras", "1.234,56", "15/06/2004", "--identificador", "00013784512343213"}, 0,
         "858700000120 345602392003 406150001376 845123432139"},
        {"guia-barras identificador novo", E::Nova, {"guia-barras", "0,01", "13/12/2026"}, 0, "Código de barras: 858"},
        {"guia-barras banco em uso", E::Nova, {"guia-barras", "1234,5", "13/12/2026"}, 0, "00000123450", true},
        {"guia-barras valor invalido", E::Nova, {"guia-barras", "1.23,4", "15/06/2004"}, 1, "Valor inválido"},
        {"guia-barras data invalida", E::Nova, {"guia-barras", "10", "31/02/2024"}, 1, "Data de pagamento inválida"},
        {"guia-barras identificador invalido", E::Nova,
         {"guia-barras", "10", "15/06/2004", "--identificador", "00013784512343210"}, 1, "Identificador inválido"},
        {"guia-barras sem argumento", E::Nova, {"guia-barras"}, 2},
        {"guia-barras saida fechada", E::Nova, {"guia-barras", "10", "15/06/2004"}, 1, nullptr, false,
         Stdout::PipeFechado},

        // Guides issued by a closing, listed and printed.
        {"guias", E::Fechada, {"guias"}, 0, "N\t10.000.001/0001-90\tCOMERCIO MODELO 1 LTDA\t15/05/2024"},
        {"guias processadas", E::Processada, {"guias", "--processadas"}, 0, "S\t10.000.001/0001-90"},
        {"guias pdf", E::Fechada, {"guias", "--pdf", "{F}guias.pdf"}, 0, "3 guia(s) de empregador"},
        {"guias pdf trabalhadores", E::Processada,
         {"guias", "--processadas", "--trabalhadores", "--pdf", "{F}comprovantes.pdf"}, 0, "4 comprovante(s)"},
        {"guias pdf um pis", E::Fechada, {"guias", "--pis", "11000000006", "--trabalhadores", "--pdf", "{F}pis.pdf"},
         0, "1 comprovante(s)"},
        {"guias nenhuma", E::Importada, {"guias", "--pdf", "{F}nada.pdf"}, 1, "Nenhum registro encontrado"},
        {"guias nenhuma processada", E::Fechada, {"guias", "--processadas"}, 1, "GR0087"},
        {"guias linha invalida", E::Fechada, {"guias", "--linha", "858"}, 1, "Linha digitável inválida"},
        {"guias pis invalido", E::Fechada, {"guias", "--pis", "11000000007"}, 1, "PIS/PASEP inválido"},
        {"guias sem QUIL.ini", E::SemIni, {"guias"}, 1, "QUIL.ini"},
        {"guias banco em uso", E::Fechada, {"guias", "--pdf", "{F}uso.pdf"}, 1, "já está aberto", true},
        {"guias saida fechada", E::Fechada, {"guias", "--pdf", "-"}, 1, nullptr, false, Stdout::PipeFechado},
        {"guias lista saida fechada", E::Fechada, {"guias"}, 1, nullptr, false, Stdout::PipeFechado},
        {"guias opcao", E::Fechada, {"guias", "--x"}, 2, "Uso: quilctl guias"},
        {"guias trabalhadores sem pdf", E::Fechada, {"guias", "--trabalhadores"}, 2},
        {"relatorio guias-empresa", E::Processada,
         {"relatorio", "guias-empresa", "--processadas", "--pdf", "{F}relatorio.pdf"}, 0, "1 página(s)"},
        {"relatorio comprovantes-trabalhador", E::Fechada,
         {"relatorio", "comprovantes-trabalhador", "--pis", "11000000006", "--pdf", "{F}rc.pdf"}, 0, "1 página(s)"},
        {"relatorio guias-empresa nenhuma", E::Fechada,
         {"relatorio", "guias-empresa", "--processadas", "--pdf", "{F}rn.pdf"}, 1, "GR0087"},

        {"carregar guias", E::Fechada, {"carregar", "{F}GUIAS.RET", "--tipo", "guias"}, 0, "guia(s) de empregador"},
        {"carregar guias reconhecidas", E::Fechada, {"carregar", "{F}GUIAS.RET"}, 0, "vínculo(s) com guia processada"},
        {"carregar guias recusadas", E::Fechada, {"carregar", "{F}GUIAS_RECUSADO.RET", "--tipo", "guias"}, 1, "CT0410"},
        {"carregar guias sem responsavel", E::Nova, {"carregar", "{F}GUIAS.RET", "--tipo", "guias"}, 1, "CT0523"},
        {"carregar guias inexistente", E::Fechada, {"carregar", "{F}naoexiste.ret", "--tipo", "guias"}, 1,
         "Arquivo não encontrado"},
        {"carregar guias banco em uso", E::Fechada, {"carregar", "{F}GUIAS.RET", "--tipo", "guias"}, 1, "já está aberto",
         true},
        {"carregar guias saida fechada", E::Fechada, {"carregar", "{F}GUIAS.RET", "--tipo", "guias"}, 1, nullptr, false,
         Stdout::PipeFechado},
        {"carregar guias opcao", E::Fechada, {"carregar", "{F}GUIAS.RET", "--tipo", "guias", "--x"}, 2},
        {"solicitar-reenvio", E::Fechada, {"solicitar-reenvio", "--guia", "1", "10000001000190", "15/05/2024", LinhaReenvio()},
         0, "Protocolo: "},
        {"solicitar-reenvio linha errada", E::Fechada,
         {"solicitar-reenvio", "--guia", "1", "10000001000190", "15/05/2024", LinhaReenvio(true)}, 1, "SP0242"},
        {"solicitar-reenvio repetida", E::Fechada,
         {"solicitar-reenvio", "--guia", "1", "10000001000190", "15/05/2024", LinhaReenvio(), "--guia", "1",
          "10000001000190", "15/05/2024", LinhaReenvio()},
         1, "SP0471"},
        {"solicitar-reenvio sem responsavel", E::Nova,
         {"solicitar-reenvio", "--guia", "1", "10000001000190", "15/05/2024", LinhaReenvio()}, 1},
        {"solicitar-reenvio banco em uso", E::Fechada,
         {"solicitar-reenvio", "--guia", "1", "10000001000190", "15/05/2024", LinhaReenvio()}, 1, "já está aberto", true},
        {"solicitar-reenvio saida fechada", E::Fechada,
         {"solicitar-reenvio", "--guia", "1", "10000001000190", "15/05/2024", LinhaReenvio()}, 1, nullptr, false,
         Stdout::PipeFechado},
        {"solicitar-reenvio sem guia", E::Fechada, {"solicitar-reenvio"}, 2, "Uso: quilctl solicitar-reenvio"},
        {"solicitar-reenvio opcao", E::Fechada, {"solicitar-reenvio", "--x"}, 2},
        {"fechar", E::Importada, {"--sim", "fechar"}, 0, "Protocolo: "},
        {"fechar sem confirmacao", E::Importada, {"fechar"}, 1, "não confirmado"},
        {"fechar recusado", E::Importada, {"--nao", "fechar"}, 1, "não confirmado"},
        {"fechar sem coleta", E::SemColeta, {"--sim", "fechar"}, 1, "FE0062"},
        {"fechar sem participantes", E::Indices, {"--sim", "fechar"}, 1},
        {"fechar vinculo recusado", E::UmaRecusa, {"--sim", "fechar"}, 1, "FE0368"},
        {"fechar banco em uso", E::Importada, {"--sim", "fechar"}, 1, "já está aberto", true},
        {"fechar saida fechada", E::Importada, {"--sim", "fechar"}, 1, nullptr, false, Stdout::PipeFechado},
        {"fechar opcao", E::Importada, {"fechar", "--x"}, 2},

        // A worker and link edited with the screen's form and rules.
        {"trabalhador mostrar", E::Importada, {"trabalhador", "mostrar", "--vinculo", "1", "10000001000190",
         "11000000006", "1", "04/01/2010"}, 0, "nome\tANA SILVA MARTINS"},
        {"trabalhador alterar", E::Importada, {"trabalhador", "alterar", "--vinculo", "1", "10000001000190",
         "11000000006", "1", "04/01/2010", "--nome", "ANA SOUZA MARTINS", "--horas", "40"}, 0, "400001"},
        {"trabalhador alterar recusado com o campo", E::Importada, {"trabalhador", "alterar", "--vinculo", "1",
         "10000001000190", "11000000006", "1", "04/01/2010", "--banco", "1"}, 1, "campo: --banco"},
        {"trabalhador alterar campo fechado", E::Importada, {"trabalhador", "alterar", "--vinculo", "1",
         "10000001000190", "11000000006", "1", "04/01/2010", "--opcao", "05/01/2010"}, 1, "400507"},
        {"trabalhador incluir", E::Importada, {"trabalhador", "incluir", "--empresa", "1", "10000001000190", "--pis",
         "12000000012", "--categoria", "1", "--nome", "MARIA DA SILVA", "--sexo", "2", "--grau-instrucao", "7",
         "--cbo", "000101", "--ctps", "1234567", "--serie", "12345", "--nascimento", "10/05/1980", "--admissao",
         "10/03/2015", "--data-movimentacao", "20/04/2024", "--movimentacao", "I1", "--aviso", "2", "--horas",
         "44", "--reposicao", "n", "--saque", "1", "--remuneracao-rescisao", "3000", "--aviso-indenizado", "3000",
         "--pensao", "N"}, 0, "vinculo\t1 10000001000190 12000000012 1 10/03/2015"},
        {"trabalhador incluir pis invalido", E::Importada, {"trabalhador", "incluir", "--empresa", "1",
         "10000001000190", "--pis", "12000000013"}, 1, "400109"},
        {"trabalhador incluir empregador inexistente", E::Importada, {"trabalhador", "incluir", "--empresa", "1",
         "11222333000181", "--pis", "12000000012"}, 1, "400506"},
        {"trabalhador excluir sem confirmacao", E::Importada, {"trabalhador", "excluir", "--vinculo", "1",
         "10000001000190", "11000000006", "1", "04/01/2010"}, 1, "não confirmada"},
        {"trabalhador excluir", E::Importada, {"trabalhador", "excluir", "--vinculo", "1", "10000001000190",
         "11000000006", "1", "04/01/2010", "--sim"}, 0, "400068"},
        {"trabalhador vinculo inexistente", E::Importada, {"trabalhador", "mostrar", "--vinculo", "1", "1", "1",
         "1", "01/01/2000"}, 1, "400289"},
        {"trabalhador sem acao", E::Importada, {"trabalhador"}, 2},
        {"trabalhador opcao desconhecida", E::Importada, {"trabalhador", "alterar", "--vinculo", "1",
         "10000001000190", "11000000006", "1", "04/01/2010", "--x", "1"}, 2},
        {"trabalhador sem QUIL.ini", E::SemIni, {"trabalhador", "mostrar", "--vinculo", "1", "10000001000190",
         "11000000006", "1", "04/01/2010"}, 1},
        {"trabalhador banco em uso", E::Importada, {"trabalhador", "mostrar", "--vinculo", "1", "10000001000190",
         "11000000006", "1", "04/01/2010"}, 1, "já está aberto", true},

        {"protocolos", E::Protocolos, {"protocolos"}, 0, "Arquivo de Recolhimento Rescisório"},
        {"protocolos nenhum", E::Nova, {"protocolos"}, 0, "Nenhum protocolo registrado"},
        {"protocolos sem QUIL.ini", E::SemIni, {"protocolos"}, 1, "QUIL.ini"},
        {"protocolos pasta inexistente", E::Inexistente, {"protocolos"}, 1, "QUIL.ini"},
        {"protocolos banco em uso", E::Protocolos, {"protocolos"}, 1, "já está aberto", true},
        {"protocolos saida fechada", E::Protocolos, {"protocolos"}, 1, nullptr, false, Stdout::PipeFechado},
        {"protocolos ajuda", E::SemIni, {"protocolos", "--help"}, 0, "Uso: quilctl protocolos"},
        {"protocolos opcao", E::Protocolos, {"protocolos", "--x"}, 2},

        // Reports written to PDF, with the messages of the windows' reports.
        {"relatorio empresas", E::Importada, {"relatorio", "empresas", "--pdf", "{F}rel_empresas.pdf"}, 0,
         "empresas: 1 página(s)"},
        {"relatorio empresas sem empregador", E::Nova, {"relatorio", "empresas", "--pdf", "{F}rel_vazio.pdf"}, 1,
         "RE0086"},
        {"relatorio trabalhadores", E::Importada,
         {"relatorio", "trabalhadores", "--empresa", "10.000.001/0001-90", "--ordem", "nome", "--ordem-empresas",
          "inscricao", "--pdf", "{F}rel_trabalhadores.pdf"},
         0, "trabalhadores: 1 página(s)"},
        {"relatorio trabalhadores todas", E::Importada, {"relatorio", "trabalhadores", "--pdf", "{F}rel_todos.pdf"}, 0,
         "trabalhadores: 3 página(s)"},
        {"relatorio trabalhadores empresa sem vinculos", E::Importada,
         {"relatorio", "trabalhadores", "--empresa", "11222333000181", "--pdf", "{F}rel_vazio.pdf"}, 1, "RE0086"},
        {"relatorio trabalhadores empresa invalida", E::Importada,
         {"relatorio", "trabalhadores", "--empresa", "1000A", "--pdf", "{F}rel_vazio.pdf"}, 1, "RE0508"},
        {"relatorio trabalhadores ordem desconhecida", E::Importada,
         {"relatorio", "trabalhadores", "--ordem", "salario", "--pdf", "{F}rel_vazio.pdf"}, 1, "RE0509"},
        {"relatorio trabalhadores ordem de empresas desconhecida", E::Importada,
         {"relatorio", "trabalhadores", "--ordem-empresas", "cidade", "--pdf", "{F}rel_vazio.pdf"}, 1, "RE0510"},
        {"relatorio trabalhadores opcao desconhecida", E::Importada,
         {"relatorio", "trabalhadores", "--x", "1", "--pdf", "{F}rel_vazio.pdf"}, 2, "Opção desconhecida"},
        {"relatorio trabalhadores banco em uso", E::Importada,
         {"relatorio", "trabalhadores", "--pdf", "{F}rel_vazio.pdf"}, 1, "já está aberto", true},
        {"relatorio trabalhadores saida fechada", E::Importada, {"relatorio", "trabalhadores", "--pdf", "-"}, 1,
         nullptr, false, Stdout::PipeFechado},
        {"relatorio trabalhadores pasta inexistente", E::Importada,
         {"relatorio", "trabalhadores", "--pdf", "{F}nao/existe/x.pdf"}, 1, "Não foi possível"},
        {"relatorio alteracoes-cadastrais", E::FechamentoRecusado,
         {"relatorio", "alteracoes-cadastrais", "--pdf", "{F}rel_alteracoes.pdf"}, 0, "1 página(s)"},
        {"relatorio alteracoes-cadastrais vazio", E::Importada,
         {"relatorio", "alteracoes-cadastrais", "--pdf", "{F}rel_vazio.pdf"}, 1, "RE0086"},
        {"relatorio inconsistencias-folha", E::FolhaRecusada,
         {"relatorio", "inconsistencias-folha", "--pdf", "{F}rel_folha.pdf"}, 0, "inconsistencias-folha: "},
        {"relatorio inconsistencias-folha vazio", E::Importada,
         {"relatorio", "inconsistencias-folha", "--pdf", "{F}rel_vazio.pdf"}, 1, "RE0086"},
        {"relatorio inconsistencias-folha banco em uso", E::FolhaRecusada,
         {"relatorio", "inconsistencias-folha", "--pdf", "{F}rel_vazio.pdf"}, 1, "já está aberto", true},
        {"relatorio inconsistencias-folha saida fechada", E::FolhaRecusada,
         {"relatorio", "inconsistencias-folha", "--pdf", "-"}, 1, nullptr, false, Stdout::PipeFechado},
        {"relatorio inconsistencias-saldo vazio", E::Importada,
         {"relatorio", "inconsistencias-saldo", "--pdf", "{F}rel_vazio.pdf"}, 1, "RE0086"},
        {"relatorio inconsistencias-guias vazio", E::Importada,
         {"relatorio", "inconsistencias-guias", "--pdf", "{F}rel_vazio.pdf"}, 1, "RE0086"},
        {"relatorio inconsistencias-fechamento", E::FechamentoRecusado,
         {"relatorio", "inconsistencias-fechamento", "--pdf", "{F}rel_fechamento.pdf"}, 0, "1 página(s)"},
        {"relatorio inconsistencias-fechamento vazio", E::Importada,
         {"relatorio", "inconsistencias-fechamento", "--pdf", "{F}rel_vazio.pdf"}, 1, "RE0086"},
        {"relatorio inconsistencias-fechamento opcao", E::Importada,
         {"relatorio", "inconsistencias-fechamento", "--empresa", "1", "--pdf", "{F}rel_vazio.pdf"}, 2},
        {"relatorio sem QUIL.ini", E::SemIni, {"relatorio", "empresas", "--pdf", "{F}rel_vazio.pdf"}, 1, "QUIL.ini"},
        {"relatorio sem saida", E::Importada, {"relatorio", "empresas"}, 2, "--pdf"},
        {"relatorio desconhecido", E::Importada, {"relatorio", "naoexiste", "--pdf", "{F}rel_vazio.pdf"}, 2,
         "Relatório desconhecido"},
        {"enviados", E::Saldos, {"enviados"}, 0, "3\tArquivo de Recolhimento Rescisório\t20/05/2024 14:03:27\t"},
        {"enviados protocolo", E::Saldos, {"enviados", "--protocolo", "12345678.90123456.78901234.56789012"}, 0,
         "\t1.000,50\ntrabalhador\t"},
        {"enviados tipo 6 sem trabalhadores", E::Saldos, {"enviados", "--tipo", "6", "--protocolo", "55554444"}, 0,
         "\t858700000120345602392003406150001376845123432139\n"},
        {"enviados nada enviado", E::Nova, {"enviados"}, 1, "Não há arquivos enviados"},
        {"enviados protocolo desconhecido", E::Saldos, {"enviados", "--protocolo", "1"}, 1, "Protocolo não encontrado"},
        {"enviados tipo invalido", E::Saldos, {"enviados", "--tipo", "5"}, 2, "Tipo inválido"},
        {"enviados banco em uso", E::Saldos, {"enviados"}, 1, "já está aberto", true},
        {"enviados saida fechada", E::Saldos, {"enviados"}, 1, nullptr, false, Stdout::PipeFechado},
        {"enviados opcao", E::Saldos, {"enviados", "--x"}, 2, "Uso: quilctl enviados"},
        {"reenviar", E::Fechada, {"--sim", "reenviar", "{P}"}, 0, "Arquivo enviado com sucesso"},
        {"reenviar sem resposta", E::Fechada, {"reenviar", "{P}"}, 1, "não confirmada"},
        {"reenviar nada enviado", E::Nova, {"--sim", "reenviar", "12345678"}, 1, "Protocolo não encontrado"},
        {"reenviar protocolo desconhecido", E::Fechada, {"--sim", "reenviar", "9999.9999"}, 1,
         "Protocolo não encontrado"},
        {"reenviar tipo nao 3", E::Protocolos, {"--sim", "reenviar", "98765432"}, 1, "Só o Arquivo de Recolhimento"},
        {"reenviar sem linhas", E::Saldos, {"--sim", "reenviar", "12345678901234567890123456789012"}, 1,
         "não está disponível"},
        {"reenviar banco em uso", E::Fechada, {"--sim", "reenviar", "{P}"}, 1, "já está aberto", true},
        {"reenviar saida fechada", E::Fechada, {"--sim", "reenviar", "{P}"}, 1, nullptr, false, Stdout::PipeFechado},
        {"reenviar opcao", E::Fechada, {"reenviar", "--x"}, 2, "Uso: quilctl [--sim] reenviar"},
        {"reenviar sem protocolo", E::Fechada, {"reenviar"}, 2},

        // The balance and sent-file reports.
        {"relatorio ocorrencias-saldo", E::Saldos, {"relatorio", "ocorrencias-saldo", "--pdf", "{F}ocorrencias.pdf"},
         0, "página(s)"},
        {"relatorio ocorrencias-saldo sem saldo", E::Importada,
         {"relatorio", "ocorrencias-saldo", "--pdf", "{F}ocorrencias.pdf"}, 1, "Não há dados para gerar o relatório"},
        {"relatorio ocorrencias-saldo vinculo", E::Saldos,
         {"relatorio", "ocorrencias-saldo", "--vinculo", "1:10000001000190:11000000006:1:04/01/2010", "--pdf",
          "{F}ocorrencias.pdf"}, 0, "1 página(s)"},
        {"relatorio ocorrencias-saldo vinculo sem ocorrencia", E::Saldos,
         {"relatorio", "ocorrencias-saldo", "--vinculo", "1:10000001000190:11000000006:1:05/01/2010", "--pdf",
          "{F}ocorrencias.pdf"}, 1, "Não há ocorrências"},
        {"relatorio ocorrencias-saldo vinculo invalido", E::Saldos,
         {"relatorio", "ocorrencias-saldo", "--vinculo", "1:10000001000190:x", "--pdf", "{F}o.pdf"}, 1,
         "Valor inválido para --vinculo"},
        {"relatorio saldo-empresa", E::Saldos,
         {"relatorio", "saldo-empresa", "--empresa", "1:10000001000190", "--ordem", "nome", "--sentido", "desc",
          "--pdf", "{F}saldo_empresa.pdf"}, 0, "página(s)"},
        {"relatorio saldo-empresa sem saldo", E::Importada,
         {"relatorio", "saldo-empresa", "--empresa", "1:10000001000190", "--pdf", "{F}s.pdf"}, 1,
         "Não há dados para gerar o relatório"},
        {"relatorio saldo-empresa ordem invalida", E::Saldos,
         {"relatorio", "saldo-empresa", "--empresa", "1:10000001000190", "--ordem", "cpf", "--pdf", "{F}s.pdf"}, 1,
         "Valor inválido para --ordem"},
        {"relatorio saldo-empresa banco em uso", E::Saldos,
         {"relatorio", "saldo-empresa", "--empresa", "1:10000001000190", "--pdf", "{F}s.pdf"}, 1, "já está aberto",
         true},
        {"relatorio saldo-empresa saida fechada", E::Saldos,
         {"relatorio", "saldo-empresa", "--empresa", "1:10000001000190", "--pdf", "-"}, 1, nullptr, false,
         Stdout::PipeFechado},
        {"relatorio saldo-empresa sem QUIL.ini", E::SemIni,
         {"relatorio", "saldo-empresa", "--empresa", "1:10000001000190", "--pdf", "{F}s.pdf"}, 1},
        {"relatorio saldo-empresa sem pdf", E::Saldos, {"relatorio", "saldo-empresa", "--empresa", "1:1"}, 2},
        {"relatorio saldo-empresa opcao", E::Saldos, {"relatorio", "saldo-empresa", "--x", "1", "--pdf", "{F}s.pdf"},
         2},
        {"relatorio saldo-trabalhador", E::Saldos,
         {"relatorio", "saldo-trabalhador", "--vinculo", "1:10000001000190:11000000006:1:04/01/2010", "--pdf",
          "{F}saldo_trabalhador.pdf"}, 0, "1 página(s)"},
        {"relatorio saldo-trabalhador conta inexistente", E::Saldos,
         {"relatorio", "saldo-trabalhador", "--vinculo", "1:10000001000190:11000000006:1:04/01/2010", "--conta", "5",
          "--pdf", "{F}t.pdf"}, 1, "Não há dados"},
        {"relatorio chave-identificacao", E::Saldos,
         {"relatorio", "chave-identificacao", "--arquivo", "1", "--pdf", "{F}chave.pdf"}, 0, "página(s)"},
        {"relatorio chave-identificacao trabalhadores", E::Saldos,
         {"relatorio", "chave-identificacao", "--arquivo", "1", "--empresa-linha", "2", "--trabalhador-linha", "3",
          "--pdf", "{F}chave.pdf"}, 0, "1 página(s)"},
        {"relatorio chave-identificacao sem arquivo", E::Saldos,
         {"relatorio", "chave-identificacao", "--arquivo", "9", "--pdf", "{F}chave.pdf"}, 1, "Não há dados"},
        {"relatorio chave-identificacao trabalhador sem empregador", E::Saldos,
         {"relatorio", "chave-identificacao", "--arquivo", "1", "--trabalhador-linha", "3", "--pdf", "{F}c.pdf"}, 1,
         "Valor inválido para --empresa-linha"},
        {"relatorio arquivos-enviados", E::Saldos,
         {"relatorio", "arquivos-enviados", "--protocolo", "12345678.90123456.78901234.56789012", "--empresa",
          "10000001000190", "--pdf", "{F}enviados.pdf"}, 0, "página(s)"},
        {"relatorio arquivos-enviados retransmissao vazia", E::Saldos,
         {"relatorio", "arquivos-enviados", "--tipo", "9", "--pdf", "{F}e.pdf"}, 1, "Não há dados"},
        {"relatorio arquivos-enviados tipo invalido", E::Saldos,
         {"relatorio", "arquivos-enviados", "--tipo", "6", "--pdf", "{F}e.pdf"}, 1, "Valor inválido para --tipo"},
        {"relatorio solicitacoes-reenvio", E::Saldos,
         {"relatorio", "solicitacoes-reenvio", "--pdf", "{F}reenvio.pdf"}, 0, "página(s)"},
        {"relatorio solicitacoes-reenvio vazio", E::Nova,
         {"relatorio", "solicitacoes-reenvio", "--pdf", "{F}r.pdf"}, 1, "Não há dados para gerar o relatório"},
        {"relatorio solicitacoes-saldo", E::Saldos,
         {"relatorio", "solicitacoes-saldo", "--pdf", "{F}solicitacoes_saldo.pdf"}, 0, "página(s)"},
        {"relatorio solicitacoes-saldo empresa invalida", E::Saldos,
         {"relatorio", "solicitacoes-saldo", "--empresa", "x", "--pdf", "{F}r.pdf"}, 1, "Valor inválido"},
    };
    // Returned by reference to the static table, which lives until the program ends.
    return casos;
}

TEST_F(QuilctlTest, CadaSubcomandoTerminaComCodigoENuncaPorSinal) {
    std::vector<std::string> cobertos;
    // Gives each case its own folder name, caso0, caso1 and so on.
    int n = 0;
    for (const Caso& c : Casos()) {
        // Every failure inside this iteration is labelled with the case name.
        SCOPED_TRACE(c.nome);
        const std::string pasta = Pasta(c.estado, "caso" + std::to_string(n++));
        std::vector<std::string> args{"--home", pasta};
        // Taken by value so the substitutions leave the table unchanged. "{F}" is replaced only as
        // a prefix, while "{P}" must be the whole argument.
        for (std::string a : c.args) {
            if (a.rfind("{F}", 0) == 0) a = raiz_->Caminho() + a.substr(3);
            if (a == "{P}") a = protocoloFechada_;
            args.push_back(a);
        }
        // Declared outside the if so that, in emUso cases, the connection stays open for the whole
        // run and is closed only afterwards.
        TIbxUtils outro;
        if (c.emUso) {
            outro.DefineBanco(pasta + "/QUIL/BD/ZEVO.FDB", TAmbiente::UsuarioBanco(), TAmbiente::SenhaBanco());
            outro.Connect();
        }
        // receber takes files out of the mailbox: each of its cases works on a copy of it.
        const std::string caixaComum = raiz_->Caminho() + "conectividade";
        // Any case whose arguments contain the word "receber" gets its own copy of the mailbox,
        // because receber removes the files it takes.
        const bool receber = std::find(c.args.begin(), c.args.end(), "receber") != c.args.end();
        if (receber) {
            // The copy sits beside the case folder, named with a "_tev" suffix.
            fs::copy(caixaComum, pasta + "_tev", fs::copy_options::recursive);
            // Removing the incoming boxes leaves nothing waiting, for the "Nenhum arquivo" case.
            if (c.caixaVazia) fs::remove_all(pasta + "_tev/caixa/entrada");
            // Drops a fixture into the copy's GRP box, dated 22/05/2024, as if the operator had
            // delivered it. EXPECT rather than ASSERT lets the run still happen and report its own
            // result.
            if (c.deposita) {
                std::ifstream f(Arquivo(c.deposita), std::ios::binary);
                const std::string texto((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
                int32_t id = 0;
                std::string erro;
                EXPECT_TRUE(TCaixaPostal(pasta + "_tev").Deposita("GRP", texto, c.deposita, "22/05/2024", id, erro))
                    << erro;
            }
            // Set before Roda so the child inherits the copy's path.
            setenv("QUIL_TEV_CAMINHO", (pasta + "_tev").c_str(), 1);
        }
        const Execucao e = Roda("quilctl", args, c.modo);
        // Set back right after the run, so later cases and tests use the shared mailbox again.
        if (receber) setenv("QUIL_TEV_CAMINHO", caixaComum.c_str(), 1);
        if (c.emUso) outro.Disconnect();
        // On a signal, codigo holds its number, so the message shows which signal killed the
        // program.
        EXPECT_FALSE(e.sinal) << "sinal " << e.codigo << "\n" << e.saida;
        EXPECT_EQ(e.codigo, c.saida) << e.saida;
        // Searches stdout and stderr together, since Pipe mode sends both to saida.
        if (c.contem) EXPECT_NE(e.saida.find(c.contem), std::string::npos) << e.saida;
        for (const auto& a : c.args)
            if (a.rfind("--", 0) != 0) {
                cobertos.push_back(a);
                break;
            }
    }
    // Every subcommand of the help is in the table.
    const Execucao ajuda = Roda("quilctl", {"--help"});
    const auto inicio = ajuda.saida.find("Comandos:");
    ASSERT_NE(inicio, std::string::npos);
    std::istringstream linhas(ajuda.saida.substr(inicio));
    std::string linha;
    // Skips the "Comandos:" heading line itself.
    std::getline(linhas, linha);
    // Every later line to the end of the output counts: its first word must be a subcommand some
    // case runs. Blank lines are skipped because >> finds no word in them.
    while (std::getline(linhas, linha)) {
        std::istringstream palavras(linha);
        std::string comando;
        if (!(palavras >> comando)) continue;
        EXPECT_NE(std::find(cobertos.begin(), cobertos.end(), comando), cobertos.end())
            << "quilctl " << comando << " falta na tabela";
    }
}

// The window program answers its options before it needs a display, and says so when there
// is none instead of aborting in the toolkit.
TEST(Quil, OpcoesSemTelaESemTela) {
    // Removing these variables leaves the window program no display to reach, whatever the machine
    // running the tests has set.
    const std::vector<std::string> semTela{"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"};
    struct {
        std::vector<std::string> args;
        int saida;
        const char* contem;
    } casos[] = {
        {{"--help"}, 0, "--home PASTA"},
        {{"-h"}, 0, "--versao"},
        {{"--versao"}, 0, "2.0.4"},
        {{"--desconhecida"}, 2, "Uso: quil"},
        {{"--home", "/tmp"}, 1, "Nenhuma tela"},
    };
    // Each option must be answered with its status and text before any display is needed. The last
    // row gets past the options with "--home /tmp" and must exit 1, saying there is no screen.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.args[0]);
        const Execucao e = Roda("quil", c.args, Stdout::Pipe, semTela);
        EXPECT_FALSE(e.sinal) << e.saida;
        EXPECT_EQ(e.codigo, c.saida) << e.saida;
        EXPECT_NE(e.saida.find(c.contem), std::string::npos) << e.saida;
    }
}

TEST_F(QuilctlTest, ProtocolosListaTipoDatasIdentificadorEValidadeSoDepoisDoRetorno) {
    // Runs on the Protocolos model, whose two rows GravaProtocolos wrote.
    const Execucao e = Roda("quilctl", {"--home", Pasta(Estado::Protocolos, "protocolos"), "protocolos"});
    ASSERT_EQ(e.codigo, 0) << e.saida;
    // Compared as the whole output, tab-separated with a header line. The second row ends in two
    // empty columns because that protocol has no return yet, and the first row shows its code
    // without the dots it was stored with.
    EXPECT_EQ(e.saida,
              "Tipo\tDescrição\tProtocolo\tEnvio\tIdentificador\tRetorno\tVálido\n"
              "3\tArquivo de Recolhimento Rescisório\t1234567890123456\t20/05/2024 14:03:27\t000000000000042\t"
              "22/05/2024\tS\n"
              "7\tSolicitação de Saldo Rescisório\t98765432\t10/05/2024 08:00:01\t7\t\t\n");
}

// The simulation's detail of a link and the calculation give the same amounts, component by
// component.
TEST_F(QuilctlTest, SimularDetalheTemOsValoresDoCalcular) {
    const std::string pasta = Pasta(Estado::Importada, "simular_calcular");
    // The same link is appended to both commands, so both work on one link of the Importada model.
    const std::vector<std::string> vinculo{"--vinculo", "1", "10000001000190", "11000000006", "1", "04/01/2010"};
    std::vector<std::string> simular{"--home", pasta, "simular", "--detalhe", "--json"};
    std::vector<std::string> calcular{"--home", pasta, "calcular", "--json"};
    simular.insert(simular.end(), vinculo.begin(), vinculo.end());
    calcular.insert(calcular.end(), vinculo.begin(), vinculo.end());
    const Execucao s = Roda("quilctl", simular), c = Roda("quilctl", calcular);
    ASSERT_EQ(s.codigo, 0) << s.saida;
    ASSERT_EQ(c.codigo, 0) << c.saida;
    // Collects each name=value pair in the order it appears in the output. For example, "total":
    // 12.5 gives "total=12.5". The values are compared as printed text, so a change in number
    // formatting counts as a difference.
    auto valores = [](const std::string& texto) {
        // Built once. For the key multa_contribuicao, the alternative "multa" fails on the closing
        // quote and the match falls through to the longer name.
        static const std::regex campo("\"(deposito|jam|multa|contribuicao|multa_contribuicao|total)\": ([-0-9.]+)");
        std::vector<std::string> r;
        for (std::sregex_iterator it(texto.begin(), texto.end(), campo), fim; it != fim; ++it)
            r.push_back((*it)[1].str() + "=" + (*it)[2].str());
        return r;
    };
    // The simulation's row total comes first, then the detail's total and components.
    auto vs = valores(s.saida);
    ASSERT_FALSE(vs.empty());
    EXPECT_EQ(vs.front(), "total=7498.34");
    vs.erase(vs.begin());
    EXPECT_EQ(vs, valores(c.saida));
    EXPECT_EQ(vs.size(), 21u);
}

TEST_F(QuilctlTest, SubstituicaoGuardaOBancoAnteriorComSeusDados) {
    // A copy of Importada, so the database being replaced holds employers.
    const std::string pasta = Pasta(Estado::Importada, "substituicao");
    const Execucao e = Roda("quilctl", {"--home", pasta, "--sim", "iniciar", "--substituir"});
    ASSERT_EQ(e.codigo, 0) << e.saida;
    // Counts the employer rows of a database file on a connection of its own, closed before
    // returning.
    auto empresas = [](const std::string& banco) {
        TIbxUtils db;
        db.DefineBanco(banco, TAmbiente::UsuarioBanco(), TAmbiente::SenhaBanco());
        db.Connect();
        const int64_t n = teste::ContaLinhas(db, "QMDTBG02_EMPRESA");
        db.Disconnect();
        return n;
    };
    // The replacement database starts with no employer.
    EXPECT_EQ(empresas(pasta + "/QUIL/BD/ZEVO.FDB"), 0);
    // The earlier database is kept beside it under the .anterior name, with its employers still
    // there.
    EXPECT_GT(empresas(pasta + "/QUIL/BD/ZEVO.FDB.anterior"), 0);
}

TEST_F(QuilctlTest, RegistrosDoProgramaSoDoDono) {
    const std::string pasta = Pasta(Estado::Indices, "registros");
    // Overwrites the whole QUIL.ini with one that turns SQL logging on, so the import below writes
    // QUILBD.log.
    std::ofstream(pasta + "/QUIL/QUIL.ini", std::ios::trunc) << "[QUIL]\nLOGSQL=S\n";
    ASSERT_EQ(Roda("quilctl", {"--home", pasta, "importar", Arquivo("ZEVO.RE")}).codigo, 0);
    // Read and write for the owner only: mode 0600.
    const auto soDono = fs::perms::owner_read | fs::perms::owner_write;
    ASSERT_TRUE(fs::exists(pasta + "/QUILBD.log"));
    // Masking with perms::all leaves only the nine permission bits, so set-id and sticky bits do
    // not affect the comparison.
    EXPECT_EQ(fs::status(pasta + "/QUILBD.log").permissions() & fs::perms::all, soDono);
    // The QUIL folder must be 0700: the owner can read, write and enter it, and nobody else can.
    EXPECT_EQ(fs::status(pasta + "/QUIL").permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_EQ(fs::status(pasta + "/QUIL/BD/ZEVO.FDB").permissions() & fs::perms::all, soDono);
}

TEST_F(QuilctlTest, FecharMostraProtocoloEGuiasEFechaOsVinculos) {
    // A fresh Importada copy, so this closing is the first one on it.
    const std::string pasta = Pasta(Estado::Importada, "fechar");
    const Execucao e = Roda("quilctl", {"--home", pasta, "--sim", "fechar"});
    ASSERT_EQ(e.codigo, 0) << e.saida;
    // One guide per employer, its typeable line as printed: four groups of twelve digits.
    std::istringstream linhas(e.saida);
    std::string linha;
    int guias = 0;
    while (std::getline(linhas, linha)) {
        // Only lines starting with "guia" and a tab describe guides.
        if (linha.rfind("guia\t", 0) != 0) continue;
        ++guias;
        std::vector<std::string> campos;
        std::istringstream c(linha);
        for (std::string x; std::getline(c, x, '\t');) campos.push_back(x);
        ASSERT_EQ(campos.size(), 5u) << linha;
        // 48 digits in four groups of 12 with a space between groups: 48 + 3 = 51 characters.
        ASSERT_EQ(campos[3].size(), 51u) << linha;
        for (size_t i = 0; i < campos[3].size(); ++i)
            EXPECT_EQ(campos[3][i] == ' ', i % 13 == 12) << campos[3];
        // The amount is printed with a decimal comma.
        EXPECT_NE(campos[4].find(','), std::string::npos);
    }
    // One guide for each of the 3 employers of the model payroll.
    EXPECT_EQ(guias, 3);
    EXPECT_NE(e.saida.find("12 vínculo(s) fechado(s)"), std::string::npos) << e.saida;
    // Once the closing is done, the tree must list no link in state 1, and at least one row must
    // carry "\tF\t2\t23\t".
    const Execucao arvore = Roda("quilctl", {"--home", pasta, "arvore"});
    EXPECT_EQ(arvore.saida.find("\tF\t1\t"), std::string::npos) << arvore.saida;
    EXPECT_NE(arvore.saida.find("\tF\t2\t23\t"), std::string::npos) << arvore.saida;
    // A second closing has nothing left to close.
    EXPECT_EQ(Roda("quilctl", {"--home", pasta, "--sim", "fechar"}).codigo, 1);
}

// A closing killed while its job runs leaves the database as it was: links marked, collection
// open, no protocol, no guide, no computed value.
// The whole road of the identification keys: the closing's file, the operator's answer from the
// mailbox, the load; one worker row per closed link, and a second load kept beside the first.
TEST_F(QuilctlTest, ChavesDoOperadorCarregadasDuasVezesFicamEmDoisArquivos) {
    // Fechada already holds the closing whose keys CHAVES.txt answers.
    const std::string pasta = Pasta(Estado::Fechada, "chaves");
    for (int i = 1; i <= 2; ++i) {
        const Execucao e = Roda("quilctl", {"--home", pasta, "carregar", Arquivo("CHAVES.txt"), "--tipo", "chave"});
        ASSERT_EQ(e.codigo, 0) << e.saida;
        // Each load becomes a new file: the first reports "arquivo 1", the second "arquivo 2",
        // each with all 3 employers and 12 workers.
        EXPECT_NE(e.saida.find("arquivo " + std::to_string(i) + ", 3 empresa(s), 12 trabalhador(es)"),
                  std::string::npos) << e.saida;
    }
    TIbxUtils db;
    db.DefineBanco(pasta + "/QUIL/BD/ZEVO.FDB", TAmbiente::UsuarioBanco(), TAmbiente::SenhaBanco());
    db.Connect();
    // One query over the one-row system table RDB$DATABASE, with two counts. R counts the
    // responsible rows, one per load. T counts the key rows of workers that match a closed link
    // (state 2) with a key and a validity date.
    auto r = db.Query("SELECT (SELECT COUNT(*) FROM QMDTBG19_RESPONSAVEL_HMLGO) AS R, "
                      "(SELECT COUNT(*) FROM QMDTBG21_EMPREGADO_HMLGO T JOIN QMDTBG04_VINCULO_EMPREGATICIO V "
                      "ON V.NU_PIS = T.NU_PIS AND V.DT_ADMISSAO_VINCULO = T.DT_ADMISSAO AND V.IC_ESTADO_MOVIMENTO = 2 "
                      "WHERE T.CO_HOMOLOGACAO_KORVA IS NOT NULL AND T.DT_VALIDADE_GUIA = '2024-06-21') AS T "
                      "FROM RDB$DATABASE");
    // Two loads, two responsible rows.
    EXPECT_EQ(r->FieldByName("R").AsInteger(), 2);
    // 12 links times 2 loads gives 24 worker rows, showing the second load was kept beside the
    // first rather than replacing it.
    EXPECT_EQ(r->FieldByName("T").AsInteger(), 24);
    db.Disconnect();
}

TEST_F(QuilctlTest, FecharInterrompidoPorSIGKILLNaoDeixaNada) {
    const std::string pasta = Pasta(Estado::Indices, "morto");
    // 40 employers with 50 links each give 2000 links, so the closing runs long enough to be
    // killed partway through.
    const std::string folha = raiz_->Caminho() + "GRANDE.RE";
    ASSERT_EQ(Roda("gera_folha", {folha, "--empregadores", "40", "--vinculos", "50", "--recolhimento", kRecolhimento})
                  .codigo,
              0);
    ASSERT_EQ(Roda("quilctl", {"--home", pasta, "importar", folha}).codigo, 0);
    ASSERT_EQ(Roda("quilctl", {"--home", pasta, "--sim", "marcar", "--todos"}).codigo, 0);

    // Spawned by hand because Roda returns only once the child has ended. Here the test reads the
    // child's stderr while it runs, and stdout goes to /dev/null.
    int fds[2];
    ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
    posix_spawn_file_actions_t acoes;
    posix_spawn_file_actions_init(&acoes);
    posix_spawn_file_actions_addopen(&acoes, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&acoes, fds[1], 2);
    std::vector<std::string> args{PastaBinarios() + "quilctl", "--home", pasta, "--sim", "fechar"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    // No spawn attributes are given and environ is passed as it is.
    ASSERT_EQ(posix_spawn(&pid, argv[0], &acoes, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&acoes);
    close(fds[1]);
    // Killed as soon as the job says it is computing.
    std::string lido;
    char buf[512];
    bool morto = false;
    // Output keeps accumulating, so the progress text is found even when it arrives split across
    // reads. The loop stops at the kill or at end of file.
    for (ssize_t n; !morto && (n = read(fds[0], buf, sizeof buf)) > 0;) {
        lido.append(buf, static_cast<size_t>(n));
        if (lido.find("Calculando ZEVO...") != std::string::npos) {
            // SIGKILL cannot be caught, so none of the program's own cleanup runs: whatever the
            // database holds afterwards is what its transactions left.
            kill(pid, SIGKILL);
            morto = true;
        }
    }
    close(fds[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // The progress text must have appeared; otherwise the kill was never sent.
    ASSERT_TRUE(morto) << lido;
    // If the closing ended on its own before the signal landed, there is nothing to check, and the
    // test is skipped rather than failed.
    if (!WIFSIGNALED(status)) GTEST_SKIP() << "o fechamento terminou antes do sinal";
    // Removes any QUIL/LOCK entry the killed process left, before this test opens the database and
    // quilctl closes it again.
    fs::remove_all(pasta + "/QUIL/LOCK");

    TIbxUtils db;
    db.DefineBanco(pasta + "/QUIL/BD/ZEVO.FDB", TAmbiente::UsuarioBanco(), TAmbiente::SenhaBanco());
    db.Connect();
    // Returns the first column of the first row, for the single-count queries below.
    auto conta = [&](const std::string& sql) { return db.Query(sql)->Field(0).AsInt64(); };
    // Every link must still be in state 1 (marked), with none moved on by the killed closing.
    EXPECT_EQ(conta("SELECT COUNT(*) FROM QMDTBG04_VINCULO_EMPREGATICIO WHERE IC_ESTADO_MOVIMENTO <> 1"), 0);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM QMDTBG01_ABERTURA_RECOLHIMENTO"), 1);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM QMDTBG13_PROTOCOLO"), 0);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM QMDTBG08_GUIA_TOTALIZADORA"), 0);
    // No computed deposit may have been kept from the interrupted calculation.
    EXPECT_EQ(conta("SELECT COUNT(*) FROM QMDTBG06_INFORMACAO_RESCISAO WHERE VR_DEPOSITO_RESCISAO IS NOT NULL"), 0);
    db.Disconnect();
    // And the closing can be run again.
    const Execucao e = Roda("quilctl", {"--home", pasta, "--sim", "fechar"});
    EXPECT_EQ(e.codigo, 0) << e.saida;
}

}  // namespace
