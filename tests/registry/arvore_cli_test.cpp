// quilctl arvore, marcar and desmarcar on a program folder: the tree as text, and marking with
// the tree's rules and messages from the command line.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

#include "core/Datas.h"
#include "support/BancoTeste.h"

using namespace quil;

namespace {

// Outcome of one quilctl run. The code is -1 when popen fails or the process did not exit
// normally; otherwise it is the exit status. The text holds only standard output, because the
// command sends stderr to /dev/null.
struct Saida {
    int codigo = -1;
    std::string texto;  // stdout
};

// Finds quilctl next to the running test binary by reading /proc/self/exe. readlink does not add a
// terminator, so the string is built from the returned length n. On failure the result is empty,
// and SetUp then skips the test because that path does not exist.
std::string Quilctl() {
    std::array<char, 4096> b{};
    const ssize_t n = readlink("/proc/self/exe", b.data(), b.size() - 1);
    if (n <= 0) return {};
    return (std::filesystem::path(std::string(b.data(), n)).parent_path() / "quilctl").string();
}

class ArvoreCliTest : public ::testing::Test {
protected:
    // Seeds the database once for the whole suite: a responsible party, one employer and three
    // links. The single test below depends on this state and changes it in order, so later steps
    // see what earlier steps marked.
    static void SetUpTestSuite() {
        banco_ = new teste::BancoTemporario();
        TIbxUtils& db = banco_->db();
        auto empresa = [&](long long numero, const char* nome, const char* papel) {
            db.ExecSQL("INSERT INTO QMDTBG02_EMPRESA (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NO_RAZAO_SOCIAL, "
                       "IC_ESTADO_EMPRESA) VALUES (1, ?, ?, ?)",
                       {numero, nome, papel});
        };
        empresa(11111111000191LL, "ESCRITORIO CONTABIL", "R");
        empresa(22222222000191LL, "BETA COMERCIO", "E");
        // Each link gets a worker row, a link row with movement 'I1', the given state and a
        // movement date of 28/02/2025, and a rescission row with remuneration 1000. The first five
        // parameters are the link key, shared by the link insert and the rescission insert.
        auto vinculo = [&](long long pis, const char* nome, TDateTime admissao, int estado) {
            db.ExecSQL("INSERT INTO QMDTBG03_EMPREGADO (NU_PIS, NO_EMPREGADO) VALUES (?, ?)", {pis, nome});
            const Parametros chave{1, 22222222000191LL, pis, 1, Parametro::Data(admissao)};
            Parametros p = chave;
            p.emplace_back(estado);
            db.ExecSQL("INSERT INTO QMDTBG04_VINCULO_EMPREGATICIO (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NU_PIS, "
                       "NU_CATEGORIA, DT_ADMISSAO_VINCULO, CO_MOVIMENTACAO, IC_ESTADO_MOVIMENTO, "
                       "DT_MOVIMENTACAO_VINCULO, IC_VALIDACAO_VINCULO) VALUES (?, ?, ?, ?, ?, 'I1', ?, "
                       "'2025-02-28', 'N')",
                       p);
            db.ExecSQL("INSERT INTO QMDTBG06_INFORMACAO_RESCISAO (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NU_PIS, "
                       "NU_CATEGORIA, DT_ADMISSAO_VINCULO, IC_ORIGEM_SALDO_RESCISORIO, VR_REMUNERACAO_RESCISAO) "
                       "VALUES (?, ?, ?, ?, ?, 'N', 1000)",
                       chave);
        };
        // ANA is the link expected to be marked. BRUNO, admitted 11/03/2025, falls after the
        // payment date that AbreColeta sets (10/03/2025). CARLOS starts in state 3.
        vinculo(12000000001LL, "ANA VALIDA", EncodeDate(2015, 3, 1), 0);
        vinculo(12000000002LL, "BRUNO ADMITIDO DEPOIS", EncodeDate(2025, 3, 11), 0);
        vinculo(12000000003LL, "CARLOS PROCESSADO", EncodeDate(2015, 3, 1), 3);
        banco_->Desconecta();  // quilctl attaches on its own
    }
    static void TearDownTestSuite() { delete banco_; }

    // Runs quilctl with the temporary program folder as home and the given arguments. Output is
    // read in 512-byte chunks until EOF, and the exit status comes from pclose.
    static Saida Roda(const std::string& argumentos) {
        Saida s;
        const std::string comando =
            Quilctl() + " --home " + banco_->Pastas().programa + " " + argumentos + " 2>/dev/null";
        FILE* f = popen(comando.c_str(), "r");
        if (!f) return s;
        std::array<char, 512> b;
        while (fgets(b.data(), b.size(), f)) s.texto += b.data();
        const int status = pclose(f);
        s.codigo = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return s;
    }
    // Opens a collection for the responsible party with payment date 10/03/2025. It then
    // disconnects so that the quilctl child process can attach to the database on its own.
    static void AbreColeta() {
        banco_->db().ExecSQL("INSERT INTO QMDTBG01_ABERTURA_RECOLHIMENTO (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, "
                             "DT_PAGAMENTO) VALUES (1, 11111111000191, '2025-03-10')");
        banco_->Desconecta();
    }
    // Each test is skipped when the quilctl binary was not built beside the test binary.
    void SetUp() override {
        if (!std::filesystem::exists(Quilctl())) GTEST_SKIP() << "quilctl não foi compilado";
    }

    static inline teste::BancoTemporario* banco_ = nullptr;
};

}  // namespace

// The tree text has one line per node, indented two spaces per level, followed by tab-separated
// fields and the node's key. For a link, the key is type, employer number, PIS, category and
// admission date.
TEST_F(ArvoreCliTest, MostraMarcaEDesmarca) {
    Saida s = Roda("arvore");
    ASSERT_EQ(s.codigo, 0);
    EXPECT_EQ(s.texto,
              "ESCRITORIO CONTABIL\tR\t0\t0\t1 11111111000191\n"
              "  BETA COMERCIO\tE\t0\t1\t1 22222222000191\n"
              "    ANA VALIDA\tF\t0\t3\t1 22222222000191 12000000001 1 01/03/2015\n"
              "    BRUNO ADMITIDO DEPOIS\tF\t0\t3\t1 22222222000191 12000000002 1 11/03/2025\n"
              "    CARLOS PROCESSADO\tF\t3\t25\t1 22222222000191 12000000003 1 01/03/2015\n");

    // No collection open: nothing is marked.
    s = Roda("marcar --todos");
    // Without an open collection, marking everything ends with exit code 1 and prints nothing at
    // all.
    EXPECT_EQ(s.codigo, 1);
    EXPECT_EQ(s.texto, "");

    AbreColeta();
    // Marking the employer prints one line per outcome. ANA is marked. BRUNO is refused with
    // FE0141 because he was admitted after the payment date. CARLOS, already in state 3, is not a
    // candidate and so is not mentioned. Any refusal makes the exit code 1.
    s = Roda("marcar --empresa 1 22222222000191");
    EXPECT_EQ(s.codigo, 1);
    EXPECT_NE(s.texto.find("marcado\t1 22222222000191 12000000001 1 01/03/2015\tANA VALIDA\n"), std::string::npos)
        << s.texto;
    EXPECT_NE(s.texto.find("recusado\t1 22222222000191 12000000002 1 11/03/2025\tBRUNO ADMITIDO DEPOIS\tFE0141\t"),
              std::string::npos)
        << s.texto;
    EXPECT_EQ(s.texto.find("CARLOS"), std::string::npos) << s.texto;

    // The processed link, one by one: refused with its message.
    s = Roda("marcar --vinculo 1 22222222000191 12000000003 1 01/03/2015");
    EXPECT_EQ(s.codigo, 1);
    EXPECT_EQ(s.texto.rfind("recusado\t1 22222222000191 12000000003 1 01/03/2015\tCARLOS PROCESSADO\tFE0486\t", 0), 0u)
        << s.texto;

    // Unmarking everything lists only ANA, the one link that was marked, and exits with 0.
    s = Roda("desmarcar --todos");
    EXPECT_EQ(s.codigo, 0);
    EXPECT_EQ(s.texto, "desmarcado\t1 22222222000191 12000000001 1 01/03/2015\tANA VALIDA\n");
    s = Roda("arvore");
    // After unmarking, the employer's state field is back to 0. The field after it still reads 1.
    EXPECT_NE(s.texto.find("  BETA COMERCIO\tE\t0\t1\t"), std::string::npos) << s.texto;

    // A key that matches no link also ends with code 1. An employer key of type 3 ends with code 2
    // instead.
    EXPECT_EQ(Roda("marcar --vinculo 1 22222222000191 99999999999 1 01/03/2015").codigo, 1);  // not found
    EXPECT_EQ(Roda("marcar --empresa 3 1").codigo, 2);
}
