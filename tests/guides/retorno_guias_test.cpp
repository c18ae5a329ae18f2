// The processed-guide return on real databases: the whole road (payroll imported, links
// closed and sent through the local mailbox, the operator tool's answer loaded back), the
// refusals that matter (structure, another registration, barcode, totals, fixed columns) which
// leave nothing stored, and the operator's rejection of a resend request.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "calculation/TImportaIndices.h"
#include "calculation/TPacoteSintetico.h"
#include "core/TAplicacao.h"
#include "files/GeradorFolha.h"
#include "files/LeiauteRescisorio.h"
#include "files/TArqFolha.h"
#include "guides/CodigoBarras.h"
#include "guides/TArqReeenvioRejeitado.h"
#include "guides/TArqRescisorio.h"
#include "guides/TArqRetornoGuia.h"
#include "guides/TTarefaRetornoGuia.h"
#include "registry/TArvore.h"
#include "support/BancoTeste.h"
#include "transmission/TCaixaPostal.h"
#include "transmission/TConectividadeLocal.h"

using namespace quil;
namespace fs = std::filesystem;
namespace rs = quil::rescisorio;

namespace {

// D takes day, month, year in that order and passes them to EncodeDate year first, so D(20, 5,
// 2024) is 20 May 2024.
TDateTime D(int d, int m, int a) { return EncodeDate(a, m, d); }

// Runs a shell command and appends " 2>&1" so that stderr is captured in saida along with stdout.
// It returns the exit code, or -1 when popen fails or the child did not end with a normal exit,
// for example when a signal killed it.
int Roda(const std::string& comando, std::string& saida) {
    saida.clear();
    FILE* p = ::popen((comando + " 2>&1").c_str(), "r");
    if (!p) return -1;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) saida.append(buf, n);
    // pclose gives a raw wait status, so WIFEXITED and WEXITSTATUS are needed to get the plain
    // exit code that callers compare with 0.
    const int st = ::pclose(p);
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

// Every line gets CRLF after it, the last one included, so {"a", "b"} becomes "a\r\nb\r\n".
std::string Junta(const std::vector<std::string>& linhas) {
    std::string t;
    for (const auto& l : linhas) t += l + "\r\n";
    return t;
}

// Each test gets its own temporary database and its own tev and TEMP folders. Once SetUp has
// finished, retorno_ holds the operator tool's answer and has not yet been loaded.
class RetornoGuiasTest : public ::testing::Test {
protected:
    // Two employers of two links imported, marked, closed and sent; the operator's answer read
    // from the incoming box.
    void SetUp() override {
        TOpcoesPacoteSintetico pacote;
        pacote.edital = D(1, 5, 2024);
        pacote.anoInicialDiasUteis = 2023;
        pacote.anoInicialCompetencias = 2010;
        const std::string zip = banco_.Pastas().Quil() + "IndicesZEVO.zip";
        GravaPacoteSintetico(zip, pacote);
        // Index import must answer "0074" before payroll import can run; the test stops here
        // otherwise.
        ASSERT_EQ(TImportaIndices(db(), banco_.Pastas().Temp()).Importa(zip), "0074");
        TOpcoesGeradorFolha op;
        op.empregadores = 2;
        op.vinculosPorEmpregador = 2;
        op.recolhimento = D(15, 5, 2024);
        const std::string caminho = banco_.Pastas().Quil() + "ZEVO.RE";
        ASSERT_TRUE(GravaArquivoFolha(caminho, op));
        TArqFolha folha(db());
        folha.NomeArquivo = caminho;
        ASSERT_TRUE(folha.Importa());
        // Every link is forced to state 1 so that Processa takes all four of them; the count of
        // state 2 below expects exactly four.
        db().ExecSQL("UPDATE QMDTBG04_VINCULO_EMPREGATICIO SET IC_ESTADO_MOVIMENTO = 1");
        // The payment date is read back from the database only after the payroll import, and is
        // set on the application singleton before the file is built.
        TAplicacao::Instancia().DefineDataPagamento(TAplicacao::LeDataPagamento(db()));
        fs::create_directories(tev_);
        fs::create_directories(temp_);

        std::string saida;
        // The tool must hold a certificate for our employer registration before it can process the
        // send.
        ASSERT_EQ(Roda(Ferramenta() + "certificado " + Certificado(), saida), 0) << saida;
        TConectividadeLocal con(tev_);
        TArqRescisorio a(db(), con);
        a.PastaTemp = temp_;
        a.CriaCursor();
        ASSERT_TRUE(a.Processa()) << a.CodigoMensagem();
        a.ConfirmaInconsistencias();
        ASSERT_EQ(Conta("SELECT COUNT(*) FROM QMDTBG04_VINCULO_EMPREGATICIO WHERE IC_ESTADO_MOVIMENTO = 2"), 4);
        // The bank, agency and both dates given here are the values the full-cycle test expects to
        // find stored on the guides.
        ASSERT_EQ(Roda(Ferramenta() + "processar --banco 237 --agencia 1234 --quitacao 20/05/2024 "
                                       "--processamento 21/05/2024",
                       saida),
                  0)
            << saida;
        // An empty result means no "GRP" entry arrived; SetUp stops there.
        retorno_ = Entrada("GRP");
        ASSERT_FALSE(retorno_.empty());
    }

    std::string Ferramenta() {
        // The tool is found relative to the test binary: the bin folder beside the test folder's
        // parent. A test at build/tests/x uses build/bin/operador_fgts, and every command is
        // pointed at tev_.
        const fs::path bin = fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "bin";
        return (bin / "operador_fgts").string() + " --pasta " + tev_ + " ";
    }
    std::string Certificado() {
        auto r = db().Query("SELECT NU_TIPO_INSO_EMPRA, NU_INSCRICAO FROM QMDTBG02_EMPRESA "
                            "WHERE IC_ESTADO_EMPRESA IN ('R', 'A')");
        char c[40];
        // Two-digit type, registration padded to 14 digits, then a fixed suffix. Type 1 with
        // 11222333000181 gives "0111222333000181CERTTESTE1", which is 26 characters and fits the
        // 40-byte buffer.
        std::snprintf(c, sizeof c, "%02d%014lldCERTTESTE1", r->Field(0).AsInteger(),
                      static_cast<long long>(r->Field(1).AsInt64()));
        return c;
    }
    std::string Entrada(const std::string& tipo) {
        TCaixaPostal caixa(tev_);
        std::vector<TArquivoEntrada> lista;
        EXPECT_EQ(caixa.ListaEntrada(tipo, lista), TCaixaPostal::Resultado::Ok);
        std::string t;
        // Only the last listed entry is read. The EXPECTs record a failure without stopping, so an
        // empty text still reaches the caller.
        if (!lista.empty()) EXPECT_EQ(caixa.LeEntrada(lista.back().Identificador, t), TCaixaPostal::Resultado::Ok);
        return t;
    }
    TIbxUtils& db() { return banco_.db(); }
    // Returns the first column of the current row as int64, which suits the COUNT queries the
    // tests use.
    int64_t Conta(const std::string& sql, const Parametros& p = {}) { return db().Query(sql, p)->Field(0).AsInt64(); }
    std::vector<int> Mensagens() {
        std::vector<int> m;
        // Only the findings of file number 5 are read, ordered by finding number, so list
        // comparisons depend on the order in which findings are recorded.
        auto r = db().Query("SELECT NU_MENSAGEM FROM QMDTBG18_INCONSISTENCIA_ARQUIVO WHERE NU_ARQUIVO = 5 "
                            "ORDER BY NU_INCONSISTENCIA");
        for (r->First(); !r->Eof(); r->Next()) m.push_back(r->Field(0).AsInteger());
        return m;
    }
    // Loads a text as the job does; answers Importa.
    bool Carrega(const std::string& texto, TArqRetornoGuia* fora = nullptr) {
        TArqRetornoGuia local(db());
        TArqRetornoGuia& a = fora ? *fora : local;
        a.NomeArquivo = texto;
        const bool ok = a.Importa();
        codigo_ = a.CodigoMensagem();
        return ok;
    }
    // Checks that none of the three effects of a loaded return exists: a guide with a payment
    // date, a link in state 3, or a protocol with a return date.
    void NadaGravado() {
        EXPECT_EQ(Conta("SELECT COUNT(*) FROM QMDTBG08_GUIA_TOTALIZADORA WHERE DT_QUITACAO IS NOT NULL"), 0);
        EXPECT_EQ(Conta("SELECT COUNT(*) FROM QMDTBG04_VINCULO_EMPREGATICIO WHERE IC_ESTADO_MOVIMENTO = 3"), 0);
        EXPECT_EQ(Conta("SELECT COUNT(*) FROM QMDTBG13_PROTOCOLO WHERE DT_RETORNO_PROTOCOLO IS NOT NULL"), 0);
    }

    // banco_ must stay declared before tev_ and temp_, because members are built in declaration
    // order and both paths call banco_.Pastas().
    teste::BancoTemporario banco_;
    std::string tev_ = banco_.Pastas().Quil() + "tev";
    std::string temp_ = banco_.Pastas().Quil() + "TEMP";
    std::string retorno_;
    std::string codigo_;
};

TEST_F(RetornoGuiasTest, CicloCompletoGuiasQuitadasEVinculosNoEstado3) {
    TArvore arvore(db());
    ASSERT_TRUE(arvore.RecarregaArvore());
    // A link still participating (state 1) keeps its state even when the file names it.
    auto r = db().Query("SELECT FIRST 1 " + ColunasChaveVinculo("") + " FROM QMDTBG04_VINCULO_EMPREGATICIO");
    const ChaveVinculo primeiro = LeChaveVinculo(*r);
    // The new state comes first and the key parameters follow, which matches the order of the ?
    // marks in the UPDATE.
    Parametros q{1};
    for (auto& x : ParametrosChave(primeiro)) q.push_back(x);
    db().ExecSQL("UPDATE QMDTBG04_VINCULO_EMPREGATICIO SET IC_ESTADO_MOVIMENTO = ? WHERE " + FiltroChaveVinculo(""), q);
    // The tree is reloaded so that it sees the link back in state 1 before the return is applied.
    ASSERT_TRUE(arvore.RecarregaArvore());

    // Passing the tree lets the load update it as well; the checks at the end compare it with the
    // database.
    TArqRetornoGuia a(db(), &arvore);
    ASSERT_TRUE(Carrega(retorno_, &a)) << codigo_ << " " << ::testing::PrintToString(Mensagens());
    EXPECT_EQ(a.GuiasEmpresa, 2);
    EXPECT_EQ(a.GuiasTrabalhador, 4);
    // Four worker guides are read, but only three links move to state 3, because the first link
    // was reset to 1.
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM QMDTBG04_VINCULO_EMPREGATICIO WHERE IC_ESTADO_MOVIMENTO = 3"), 3);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM QMDTBG04_VINCULO_EMPREGATICIO WHERE IC_ESTADO_MOVIMENTO = 1"), 1);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM QMDTBG08_GUIA_TOTALIZADORA WHERE DT_QUITACAO = ? AND DT_PROCESSAMENTO = ? "
                    "AND NU_BANCO = 237 AND NU_AGENCIA = 1234",
                    {Parametro::Data(D(20, 5, 2024)), Parametro::Data(D(21, 5, 2024))}),
              2);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM QMDTBG15_ENVIO_EMPRESA WHERE DT_PROCESSAMENTO = ?",
                    {Parametro::Data(D(21, 5, 2024))}),
              2);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM QMDTBG13_PROTOCOLO WHERE IC_ARQUIVO_VALIDO = 'S' AND "
                    "DT_RETORNO_PROTOCOLO IS NOT NULL"),
              1);
    // The tree follows the database.
    const IdNo no = arvore.NoVinculo(primeiro);
    TRecArvore e;
    ASSERT_TRUE(arvore.EntradaDoNo(no, e));
    EXPECT_EQ(e.Estado, 1);
    int tres = 0;
    // A bool added to an int counts as 0 or 1, so this counts link entries whose state is 3.
    for (int i = 0; i < arvore.Quantidade(); ++i) tres += arvore.Entrada(i).Estado == 3 && arvore.Entrada(i).TipoNo == tnVinculo;
    EXPECT_EQ(tres, 3);
    EXPECT_TRUE(Mensagens().empty());
}

// One change to the good return and the finding it must give; nothing is stored.
struct Caso {
    // Names the case in SCOPED_TRACE output.
    const char* nome;
    // Edits a copy of the good lines; the second argument is a registration other than ours, used
    // only by the case that needs it.
    void (*muda)(std::vector<std::string>& l, const std::string& outroResponsavel);
    // A finding that must be among those recorded; other findings may also be present.
    int mensagem;
};

// Finds the line at position ordem, counted from 0, among those whose first two characters equal
// tipo, and returns its index, or -1 if there is none. ordem goes down only on matching lines, so
// Indice(l, "10", 1) finds the second line starting "10".
int Indice(const std::vector<std::string>& l, const char* tipo, int ordem = 0) {
    for (size_t i = 0; i < l.size(); ++i)
        if (l[i].compare(0, 2, tipo) == 0 && ordem-- == 0) return static_cast<int>(i);
    return -1;
}

const Caso kCasos[] = {
    {"tres linhas", [](auto& l, auto&) { l = {l[0], l[1], l.back()}; }, 385},
    {"linha curta", [](auto& l, auto&) { l[2].resize(499); }, 410},
    {"tipo 50", [](auto& l, auto&) { l[3].replace(0, 2, "50"); }, 113},
    {"42 logo depois do 10", [](auto& l, auto&) { l.erase(l.begin() + Indice(l, "10", 1) + 1); }, 135},
    {"outro responsável", [](auto& l, auto& outro) { l[0].replace(60, 15, outro); }, 520},
    {"dígito geral do código de barras",
     [](auto& l, auto&) {
         // Changes one digit at offset 219 of the second line, and 9 wraps to 0 so the character
         // always changes: '4' becomes '5'.
         char& c = l[1][216 + 3];
         c = c == '9' ? '0' : static_cast<char>(c + 1);
     },
     242},
    {"verificadores devolvidos em 285-288", [](auto& l, auto&) { l[1].replace(284, 4, "1234"); }, 9},
    {"80 sem noves em 18-53", [](auto& l, auto&) { l[Indice(l, "80")].replace(17, 1, "8"); }, 13},
    {"80 com um centavo a mais",
     [](auto& l, auto&) {
         std::string& r = l[Indice(l, "80")];
         // Adds one to the 15-digit number at offset 53 and writes it back at the same width:
         // 000000000012345 becomes 000000000012346.
         r.replace(53, 15, rs::NumeroCampo(rs::LeNumero(r.substr(53, 15)) + 1, 15));
     },
     315},
};

TEST_F(RetornoGuiasTest, ArquivoRecusadoRegistraOAchadoENadaGrava) {
    const std::vector<std::string> boas = TArquivo::DivideLinhas(retorno_);
    const std::string nosso = boas[0].substr(60, 15);
    // Picks whichever of the two fixed registrations differs from ours, so the "outro responsável"
    // case always names someone else.
    const std::string outro = nosso == "111222333000181" ? "144555666000190" : "111222333000181";
    for (const Caso& c : kCasos) {
        SCOPED_TRACE(c.nome);
        // Every case starts from a fresh copy of the good lines, so edits never carry over from
        // one case to the next.
        std::vector<std::string> l = boas;
        c.muda(l, outro);
        // With no object given, each case loads into a new TArqRetornoGuia.
        EXPECT_FALSE(Carrega(Junta(l)));
        const auto m = Mensagens();
        EXPECT_NE(std::find(m.begin(), m.end(), c.mensagem), m.end()) << ::testing::PrintToString(m);
        // Running this check after every case makes a partial load in any single case fail here.
        NadaGravado();
    }
}

// A rejected-resend answer addressed to us: every rejection recorded (an unknown code with the
// generic message, "10" with 296, "00" with nothing), nothing else loaded.
TEST_F(RetornoGuiasTest, ReenvioRejeitadoViraInconsistencias) {
    auto r = db().Query("SELECT NU_TIPO_INSO_EMPRA, NU_INSCRICAO FROM QMDTBG02_EMPRESA WHERE IC_ESTADO_EMPRESA IN ('R','A')");
    // The type is written without padding and followed by the registration padded to 14 digits.
    const std::string resp = std::to_string(r->Field(0).AsInteger()) + rs::NumeroCampo(r->Field(1).AsInt64(), 14);
    // Pads the line to 500 spaces, then optionally puts a two-character code at offset 90 and a
    // six-digit line number at offset 84.
    auto linha = [](std::string inicio, const std::string& codigo = "", int numero = 0) {
        inicio.resize(500, ' ');
        if (!codigo.empty()) inicio.replace(90, 2, codigo);
        if (numero) inicio.replace(84, 6, rs::NumeroCampo(numero, 6));
        return inicio;
    };
    const std::string barras = std::string(44, '1');
    auto cabecalho = [&](const std::string& inscricao) {
        std::string h = linha("0" "20052024" "02FGTS" + inscricao + "ESCRITORIO CONTABIL     " +
                              "202405201030000000000000012345");
        h.replace(84, 6, "000001");
        // Cutting the line to 90 and padding it again blanks everything from offset 90 on, so the
        // header carries no code.
        h.resize(90);
        h.resize(500, ' ');
        return h;
    };
    // There are three detail lines with codes 10, 77 and 00, numbered 2 to 4, and a trailer
    // numbered 5 whose count is 3.
    std::vector<std::string> l = {cabecalho(resp),
                                  linha("11" "11222333000181" "15052024" + barras, "10", 2),
                                  linha("11" "11222333000181" "15052024" + barras, "77", 3),
                                  linha("11" "11222333000181" "15052024" + barras, "00", 4),
                                  linha("900000003", "", 5)};
    TArqRetornoGuia a(db());
    EXPECT_FALSE(Carrega(Junta(l), &a));
    EXPECT_TRUE(a.Rejeitado);
    // Codes 10 and 77 count as rejections and 00 does not; the findings follow line order, 296
    // before the generic one.
    EXPECT_EQ(a.Rejeicoes, 2);
    EXPECT_EQ(codigo_, "");
    EXPECT_EQ(Mensagens(), (std::vector<int>{296, kMensagemRejeicaoDesconhecida}));
    NadaGravado();

    // The same answer for another registration, or with a wrong count: refused, no rejection.
    l[0] = cabecalho("111222333000181");
    TArqRetornoGuia b(db());
    EXPECT_FALSE(Carrega(Junta(l), &b));
    EXPECT_EQ(b.Rejeicoes, 0);
    // Exact equality here requires that the findings stored for this file hold only those of the
    // latest load.
    EXPECT_EQ(Mensagens(), (std::vector<int>{520}));
    l[0] = cabecalho(resp);
    // The trailer count drops to 2 while three detail lines remain, which must give 385.
    l[4] = linha("900000002", "", 5);
    EXPECT_FALSE(Carrega(Junta(l)));
    EXPECT_EQ(Mensagens(), (std::vector<int>{385}));
    EXPECT_EQ(codigo_, "0385");
}

}  // namespace
