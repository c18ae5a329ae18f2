/*
 * Drives one local mailbox folder from two sides: TConectividadeLocal makes the program's calls,
 * and TCaixaPostal acts as the fund operator who deposits answers and reads what was sent. Each
 * test works in its own /tmp root holding the mailbox, an exchange folder for outgoing files and
 * an outside folder whose contents must stay untouched. Beyond the send, list, fetch and delete
 * cycle, the tests cover return codes for bad input and unique identifiers under concurrent
 * deposits. They also cover one-shot forced results read through TRetornoConectividade and
 * TCertificado, hostile names, links and pipes, and the operator_fgts tool run through a shell.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <set>
#include <sstream>
#include <thread>

#include "transmission/TCaixaPostal.h"
#include "transmission/TCertificado.h"
#include "transmission/TConectividadeLocal.h"
#include "transmission/TRetornoConectividade.h"

using namespace quil;
namespace fs = std::filesystem;

namespace {

// Creates missing parent folders and writes in binary mode, so CR LF bytes land as given.
void Grava(const fs::path& p, const std::string& conteudo) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << conteudo;
}

// Reads the whole file as bytes; a missing file yields "".
std::string Le(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

// A connectivity folder, a folder "outside" it that must stay untouched, and a folder where
// the program writes what it sends.
class ConectividadeLocal : public ::testing::Test {
protected:
    // fora_/segredo is the marker that later checks compare, to prove nothing outside was read
    // through the mailbox or changed.
    void SetUp() override {
        char modelo[] = "/tmp/quil_conect_XXXXXX";
        ASSERT_NE(::mkdtemp(modelo), nullptr);
        raiz_ = modelo;
        pasta_ = raiz_ / "tev";
        fora_ = raiz_ / "fora";
        troca_ = raiz_ / "troca";
        fs::create_directories(pasta_);
        fs::create_directories(fora_);
        fs::create_directories(troca_);
        Grava(fora_ / "segredo", "segredo");
    }
    void TearDown() override { fs::remove_all(raiz_); }

    // The termination file and its companion, as the program leaves them before sending.
    std::string EscreveArquivoEnvio(const std::string& texto, const std::string& vr1) {
        // The .VR1 companion shares the .VRN stem. An empty vr1 sends without one, which shows as
        // Companheiro false.
        Grava(troca_ / "QUIL20240105103000.VRN", texto);
        if (!vr1.empty()) Grava(troca_ / "QUIL20240105103000.VR1", vr1);
        return (troca_ / "QUIL20240105103000.VRN").string();
    }

    fs::path raiz_, pasta_, fora_, troca_;
};

TEST_F(ConectividadeLocal, CicloDeEnvioListagemObtencaoEExclusao) {
    TConectividadeLocal con(pasta_.string());
    TCaixaPostal operador(pasta_.string());  // the fund operator's side of the same folder

    const std::string arquivo = EscreveArquivoEnvio("00linha um\r\n90fim\r\n", "0036000300\r\n");
    std::string data, protocolo;
    // The returned protocol is 35 characters with three separators, and
    // TRetornoConectividade::Envio gives the 32-character form without them. LeEnviado accepts
    // either form, as the two reads below show.
    ASSERT_EQ(con.EnviarQUIL(arquivo, data, protocolo, "GER", "QUIL"), 0);
    const auto envio = TRetornoConectividade::Envio(0, protocolo, data);
    ASSERT_TRUE(envio.Enviado) << envio.Codigo;
    EXPECT_EQ(protocolo.size(), 35u);
    EXPECT_EQ(envio.Protocolo.size(), 32u);

    const auto enviados = operador.Enviados();
    ASSERT_EQ(enviados.size(), 1u);
    EXPECT_EQ(enviados[0].Protocolo, protocolo);
    EXPECT_EQ(enviados[0].DataEnvio, data);
    EXPECT_EQ(enviados[0].Tipo, "GER");
    EXPECT_EQ(enviados[0].NomeArquivo, "QUIL20240105103000.VRN");
    EXPECT_TRUE(enviados[0].Companheiro);
    std::string texto;
    ASSERT_EQ(operador.LeEnviado(envio.Protocolo, false, texto), TCaixaPostal::Resultado::Ok);
    EXPECT_EQ(texto, "00linha um\r\n90fim\r\n");
    // true reads the .VR1 companion instead of the main file.
    ASSERT_EQ(operador.LeEnviado(protocolo, true, texto), TCaixaPostal::Resultado::Ok);
    EXPECT_EQ(texto, "0036000300\r\n");

    // Nothing waiting yet.
    std::vector<TArquivoDisponivel> lista;
    // Before any deposit, ReceberQUIL answers 1 and an empty listing answers 999. After the
    // deposits below, ReceberQUIL answers 0.
    EXPECT_EQ(con.ReceberQUIL("QUIL"), 1);
    EXPECT_EQ(con.ConsultarQUIL(lista, "GRS", 2, "INBOX"), 999);

    int32_t idSaldo = 0, idGuias = 0;
    std::string erro;
    ASSERT_TRUE(operador.Deposita("GRS", "saldo\n", "SALDO_01.txt", "03/01/2024", idSaldo, erro)) << erro;
    ASSERT_TRUE(operador.Deposita("GRP", "guias\n", "GUIAS.ret", "04/01/2024", idGuias, erro)) << erro;
    EXPECT_NE(idSaldo, idGuias);
    EXPECT_EQ(con.ReceberQUIL("QUIL"), 0);

    ASSERT_EQ(con.ConsultarQUIL(lista, "GRS", 2, "INBOX"), 0);
    ASSERT_EQ(lista.size(), 1u);
    // Each kind lists only its own deposit: identifier as text, the given name and date.
    EXPECT_EQ(lista[0], (TArquivoDisponivel{std::to_string(idSaldo), "SALDO_01.txt", "03/01/2024"}));
    ASSERT_EQ(con.ConsultarQUIL(lista, "GRP", 2, "INBOX"), 0);
    ASSERT_EQ(lista.size(), 1u);
    EXPECT_EQ(lista[0], (TArquivoDisponivel{std::to_string(idGuias), "GUIAS.ret", "04/01/2024"}));
    EXPECT_EQ(con.ConsultarQUIL(lista, "GRR", 2, "INBOX"), 999);
    EXPECT_TRUE(lista.empty());

    std::string conteudo;
    EXPECT_EQ(con.ObterArqMsgQUIL(idGuias, conteudo, "INBOX"), 0);
    EXPECT_EQ(conteudo, "guias\n");
    EXPECT_EQ(con.ObterArqMsgQUIL(idSaldo, conteudo, "INBOX"), 0);
    EXPECT_EQ(conteudo, "saldo\n");
    EXPECT_EQ(con.ObterArqMsgQUIL(0, conteudo, "INBOX"), 999);  // a non-numeric listed text
    // idGuias + idSaldo matches neither identifier, so the fetch finds nothing.
    EXPECT_EQ(con.ObterArqMsgQUIL(idGuias + idSaldo, conteudo, "INBOX"), 999);

    EXPECT_EQ(con.ExcluirQUIL(idGuias, "INBOX"), 0);
    // A second delete gives 999, and the kind's listing then turns to 999 too.
    EXPECT_EQ(con.ExcluirQUIL(idGuias, "INBOX"), 999);
    EXPECT_EQ(con.ConsultarQUIL(lista, "GRP", 2, "INBOX"), 999);
    EXPECT_EQ(con.ObterArqMsgQUIL(idGuias, conteudo, "INBOX"), 999);
    EXPECT_EQ(con.ExcluirQUIL(idSaldo, "INBOX"), 0);
    EXPECT_EQ(con.ConsultarQUIL(lista, "GRS", 2, "INBOX"), 999);

    // Identifiers are never given twice, even after the files went away.
    int32_t novo = 0;
    ASSERT_TRUE(operador.Deposita("GRR", "x", "CHAVES.txt", "05/01/2024", novo, erro));
    // Identifiers keep rising after deletions, so a deleted file's number is not reused.
    EXPECT_GT(novo, std::max(idSaldo, idGuias));
}

TEST_F(ConectividadeLocal, EnvioSemCompanheiroEFalhasDoEnvio) {
    TConectividadeLocal con(pasta_.string());
    std::string data, protocolo;
    const std::string arquivo = EscreveArquivoEnvio("pedido", "");
    // A send without .VR1 succeeds and records no companion.
    ASSERT_EQ(con.EnviarQUIL(arquivo, data, protocolo, "GES", "QUIL"), 0);
    EXPECT_FALSE(TCaixaPostal(pasta_.string()).Enviados().at(0).Companheiro);

    // A missing file returns 1 and clears the protocol, and an unknown kind returns 3. A mailbox
    // with no folder gives 2 for send and receive but 1 for listing. Listing OUTBOX or an unknown
    // kind also gives 1.
    EXPECT_EQ(con.EnviarQUIL((troca_ / "nao_existe.VRN").string(), data, protocolo, "GER", "QUIL"), 1);
    EXPECT_EQ(protocolo, "");
    EXPECT_EQ(con.EnviarQUIL(arquivo, data, protocolo, "XYZ", "QUIL"), 3);
    TConectividadeLocal semPasta("");
    EXPECT_EQ(semPasta.EnviarQUIL(arquivo, data, protocolo, "GER", "QUIL"), 2);
    std::vector<TArquivoDisponivel> lista;
    EXPECT_EQ(semPasta.ConsultarQUIL(lista, "GRS", 2, "INBOX"), 1);
    EXPECT_EQ(semPasta.ReceberQUIL("QUIL"), 2);
    EXPECT_EQ(con.ConsultarQUIL(lista, "GRS", 2, "OUTBOX"), 1);
    EXPECT_EQ(con.ConsultarQUIL(lista, "XYZ", 2, "INBOX"), 1);
}

// The operator tool and the program work on the folder at the same time.
TEST_F(ConectividadeLocal, DepositosSimultaneosRecebemIdentificadoresDistintos) {
    // Four threads of 25 deposits each. Threads 0 and 3 share a kind, so two writers also contend
    // on one kind folder.
    constexpr int kLinhas = 4, kPorLinha = 25;
    std::vector<std::vector<int32_t>> ids(kLinhas);
    std::vector<std::thread> linhas;
    for (int t = 0; t < kLinhas; ++t)
        linhas.emplace_back([&, t] {
            TCaixaPostal caixa(pasta_.string());  // each with its own descriptors, like a process
            const std::string tipo = TCaixaPostal::TiposEntrada()[t % 3];
            for (int i = 0; i < kPorLinha; ++i) {
                int32_t id = 0;
                std::string erro;
                // Only successful deposits record their id, so the count check below also fails if
                // any deposit was refused.
                if (caixa.Deposita(tipo, "x", "A.txt", "01/01/2024", id, erro)) ids[t].push_back(id);
            }
        });
    for (auto& l : linhas) l.join();
    std::set<int32_t> todos;
    for (const auto& v : ids) todos.insert(v.begin(), v.end());
    // 100 distinct ids means no deposit failed and none repeated an id.
    EXPECT_EQ(todos.size(), static_cast<size_t>(kLinhas * kPorLinha));
    size_t listados = 0;
    TConectividadeLocal con(pasta_.string());
    for (const char* tipo : {"GRS", "GRR", "GRP"}) {
        std::vector<TArquivoDisponivel> lista;
        ASSERT_EQ(con.ConsultarQUIL(lista, tipo, 2, "INBOX"), 0);
        listados += lista.size();
    }
    // Across the three kinds, the listings must hold as many files as were deposited.
    EXPECT_EQ(listados, todos.size());
}

// Each operation answers a forced code once; the caller's reading of it gives the message.
struct CasoForcado {
    const char* operacao;
    // The raw return value the operation is made to give on its next call.
    int32_t codigo;
    const char* mensagem;  // "ok", "nenhum", a message code, or "" for silence
};

// Lets gtest print a case as its operation and code instead of raw bytes.
void PrintTo(const CasoForcado& c, std::ostream* os) { *os << c.operacao << " " << c.codigo; }

class ResultadoForcado : public ConectividadeLocal,
                         public ::testing::WithParamInterface<CasoForcado> {};

// Runs one operation against the fixed setup and reduces its result to the table's string: "ok" on
// success, "nenhum" for an empty listing, otherwise the reader's message code. ExcluirQUIL yields
// its raw number. Any other name, such as ObterInfoCertQUIL, goes through TCertificado::Confere
// with type 1 and inscription 12345678000195.
std::string Executa(TConectividadeLocal& con, const std::string& op, const std::string& arquivo) {
    if (op == "EnviarQUIL") {
        std::string data, protocolo;
        const auto r = TRetornoConectividade::Envio(con.EnviarQUIL(arquivo, data, protocolo, "GER", "QUIL"),
                                                    protocolo, data);
        return r.Enviado ? "ok" : r.Codigo;
    }
    if (op == "ReceberQUIL") return TRetornoConectividade::Recebimento(con.ReceberQUIL("QUIL")).Codigo;
    if (op == "ConsultarQUIL") {
        std::vector<TArquivoDisponivel> lista;
        const auto r = TRetornoConectividade::Consulta(con.ConsultarQUIL(lista, "GRS", 2, "INBOX"));
        return r.Sucesso ? "ok" : r.Nenhum ? "nenhum" : r.Codigo;
    }
    if (op == "ObterArqMsgQUIL") {
        std::string conteudo;
        const auto r = TRetornoConectividade::Obtencao(con.ObterArqMsgQUIL(1, conteudo, "INBOX"));
        return r.Sucesso ? "ok" : r.Codigo;
    }
    if (op == "ExcluirQUIL") return std::to_string(con.ExcluirQUIL(1, "INBOX"));
    std::string codigo;
    return TCertificado::Confere(con, 1, 12345678000195, codigo) ? "ok" : codigo;
}

TEST_P(ResultadoForcado, ChegaAoChamadorEUmaSoVez) {
    const auto& c = GetParam();
    TConectividadeLocal con(pasta_.string());
    // A mailbox where every operation succeeds when nothing is forced.
    std::string erro;
    int32_t id = 0;
    // The GRS deposit must get id 1, the one Executa fetches and deletes. The certificate matches
    // the type and inscription Executa checks, so every unforced call succeeds.
    ASSERT_TRUE(con.Caixa().Deposita("GRS", "saldo", "S.txt", "01/01/2024", id, erro));
    ASSERT_EQ(id, 1);
    ASSERT_TRUE(con.Caixa().GravaCertificado("0112345678000195ABCDEFGHIJ", erro));
    const std::string arquivo = EscreveArquivoEnvio("dados", "0000001251");

    // The forced code should decide the first call only.
    ASSERT_TRUE(con.ForcaResultado(c.operacao, c.codigo));
    EXPECT_EQ(Executa(con, c.operacao, arquivo), c.mensagem);
    // The unforced answer is "ok", except for ReceberQUIL, whose reader gives "0006" when files
    // wait, and ExcluirQUIL, which gives its raw 0.
    const std::string normal = std::string(c.operacao) == "ReceberQUIL" ? "0006"
                               : std::string(c.operacao) == "ExcluirQUIL" ? "0" : "ok";
    EXPECT_EQ(Executa(con, c.operacao, arquivo), normal) << "o código forçado vale uma vez só";
}

// A forced EnviarQUIL 0 still reads as 0352 because no protocol comes with it. Some codes map to
// an empty message, and ConsultarQUIL 999 reads as "nenhum".
INSTANTIATE_TEST_SUITE_P(
    Tabela, ResultadoForcado,
    ::testing::Values(CasoForcado{"EnviarQUIL", 0, "0352"},  // a forced 0 brings no protocol
                      CasoForcado{"EnviarQUIL", 1, "0157"}, CasoForcado{"EnviarQUIL", 10, ""},
                      CasoForcado{"EnviarQUIL", 17, "0173"}, CasoForcado{"EnviarQUIL", 18, "0250"},
                      CasoForcado{"EnviarQUIL", 99, ""}, CasoForcado{"ReceberQUIL", 1, "0196"},
                      CasoForcado{"ReceberQUIL", 3, "0197"}, CasoForcado{"ReceberQUIL", 5, "0162"},
                      CasoForcado{"ReceberQUIL", 11, "0200"}, CasoForcado{"ReceberQUIL", 12, ""},
                      CasoForcado{"ConsultarQUIL", 1, "0259"},
                      CasoForcado{"ConsultarQUIL", 999, "nenhum"},
                      CasoForcado{"ObterArqMsgQUIL", 1, "0261"},
                      CasoForcado{"ObterArqMsgQUIL", 999, "0262"},
                      CasoForcado{"ExcluirQUIL", 7, "7"},
                      CasoForcado{"ObterInfoCertQUIL", 2, "0261"},
                      CasoForcado{"ObterInfoCertQUIL", 0, "0380"}),
    [](const auto& info) {
        // Names each case like EnviarQUIL_17.
        return std::string(info.param.operacao) + "_" + std::to_string(info.param.codigo);
    });

TEST_F(ConectividadeLocal, CertificadoDaCaixa) {
    TConectividadeLocal con(pasta_.string());
    // With no certificado.txt, Le returns nonzero and Confere fails with 0261.
    auto info = TCertificado::Le(con);
    EXPECT_NE(info.Retorno, 0);
    std::string codigo;
    EXPECT_FALSE(TCertificado::Confere(con, 2, 123456789012, codigo));
    EXPECT_EQ(codigo, "0261");

    // The line is the two-digit type, two more characters, the 12-digit inscription, then the
    // rest. The trailing CR LF is not part of the stored certificate.
    Grava(pasta_ / "certificado.txt", "02XX123456789012ABCDEFGHIJ\r\n");
    info = TCertificado::Le(con);
    EXPECT_EQ(info.Retorno, 0);
    EXPECT_EQ(info.TipoInscricao, 2);
    EXPECT_EQ(info.Inscricao, 123456789012);
    EXPECT_EQ(info.Certificado, "02XX123456789012ABCDEFGHIJ");
    EXPECT_TRUE(TCertificado::Confere(con, 2, 123456789012, codigo));
    // The same inscription under another type fails with 0380.
    EXPECT_FALSE(TCertificado::Confere(con, 1, 123456789012, codigo));
    EXPECT_EQ(codigo, "0380");

    // One character short of the 26 in the valid line, so Le refuses it.
    Grava(pasta_ / "certificado.txt", "02XX123456789012ABCDEFGHI\n");  // 25 characters
    EXPECT_NE(TCertificado::Le(con).Retorno, 0);
}

// What lies in the mailbox is never a path: hostile names, records and links stay harmless.
TEST_F(ConectividadeLocal, NomesERegistrosHostisNaoSaemDaCaixa) {
    TConectividadeLocal con(pasta_.string());
    TCaixaPostal& caixa = con.Caixa();
    std::string erro;
    int32_t id = 0;
    // Names with path parts or a line break, and a kind with path parts, are refused at deposit.
    EXPECT_FALSE(caixa.Deposita("GRS", "x", "../../etc/passwd", "01/01/2024", id, erro));
    EXPECT_FALSE(caixa.Deposita("../GRS", "x", "a.txt", "01/01/2024", id, erro));
    EXPECT_FALSE(caixa.Deposita("GRS", "x", "a\nb", "01/01/2024", id, erro));
    ASSERT_TRUE(caixa.Deposita("GRS", "saldo", "S.txt", "01/01/2024", id, erro));

    const fs::path grs = pasta_ / "caixa" / "entrada" / "GRS";
    // The deposit's record file is rewritten with a path as name and an impossible date. The
    // listing ignores both, showing "<id>.dat" and an empty date.
    Grava(grs / (std::to_string(id) + ".txt"), "nome=../../etc/passwd\ndata=99/99/9999\n");
    // Names that are not plain identifiers, and a link and a pipe under a good name.
    for (const char* n : {"..dat", "-1.dat", "01.dat", "99999999999.dat", "1a.dat"}) Grava(grs / n, "x");
    fs::create_symlink(fora_ / "segredo", grs / "7.dat");
    ASSERT_EQ(::mkfifo((grs / "8.dat").c_str(), 0644), 0);

    std::vector<TArquivoDisponivel> lista;
    ASSERT_EQ(con.ConsultarQUIL(lista, "GRS", 2, "INBOX"), 0);
    ASSERT_EQ(lista.size(), 1u);
    EXPECT_EQ(lista[0], (TArquivoDisponivel{std::to_string(id), std::to_string(id) + ".dat", ""}));

    std::string conteudo;
    // Fetching through the link or the pipe returns 1 with empty content, and the pipe fetch must
    // not block.
    EXPECT_EQ(con.ObterArqMsgQUIL(7, conteudo, "INBOX"), 1);
    EXPECT_EQ(conteudo, "");
    EXPECT_EQ(con.ObterArqMsgQUIL(8, conteudo, "INBOX"), 1);  // and does not hang on the pipe
    // -1 is not an identifier, so the fetch returns 999.
    EXPECT_EQ(con.ObterArqMsgQUIL(-1, conteudo, "INBOX"), 999);
    EXPECT_EQ(con.ExcluirQUIL(7, "INBOX"), 0);  // removes the link itself, never its target
    EXPECT_EQ(Le(fora_ / "segredo"), "segredo");

    // A kind folder that leads elsewhere is neither read nor written.
    Grava(fora_ / "GRR" / "9.dat", "de fora");
    // The GRR kind folder is a link to fora_/GRR. Listing returns 1, fetch and delete fail, and
    // the deposit is refused, leaving only 9.dat outside.
    fs::create_directories(pasta_ / "caixa" / "entrada");
    fs::create_directory_symlink(fora_ / "GRR", pasta_ / "caixa" / "entrada" / "GRR");
    EXPECT_EQ(con.ConsultarQUIL(lista, "GRR", 2, "INBOX"), 1);
    EXPECT_NE(con.ObterArqMsgQUIL(9, conteudo, "INBOX"), 0);
    EXPECT_NE(conteudo, "de fora");
    EXPECT_NE(con.ExcluirQUIL(9, "INBOX"), 0);
    EXPECT_FALSE(caixa.Deposita("GRR", "x", "a.txt", "01/01/2024", id, erro));
    EXPECT_EQ(fs::directory_iterator(fora_ / "GRR")->path().filename(), "9.dat");
    EXPECT_EQ(std::distance(fs::directory_iterator(fora_ / "GRR"), fs::directory_iterator()), 1);
}

TEST_F(ConectividadeLocal, EnviadosCertificadoEForcadosHostis) {
    TConectividadeLocal con(pasta_.string());
    TCaixaPostal& caixa = con.Caixa();
    std::string conteudo;
    // A protocol made of path parts is not found.
    EXPECT_EQ(caixa.LeEnviado("../../etc/passwd", false, conteudo), TCaixaPostal::Resultado::NaoEncontrado);

    // A sent folder whose record lies, and whose file is a link.
    const fs::path falso = pasta_ / "caixa" / "enviados" / "AAAAAAAABBBBBBBBCCCCCCCCDDDDDDDD";
    fs::create_directories(falso);
    fs::create_symlink(fora_ / "segredo", falso / "arquivo.dat");
    Grava(falso / "envio.txt", "protocolo=../../x\narquivo=../../etc/passwd\ntipo=../x\ndata=ontem\n");
    EXPECT_EQ(caixa.LeEnviado("AAAAAAAA.BBBBBBBB.CCCCCCCC.DDDDDDDD", false, conteudo),
              TCaixaPostal::Resultado::Falha);
    EXPECT_TRUE(caixa.Enviados().empty());
    fs::remove(falso / "arquivo.dat");
    // With a regular data file the entry is listed, but every field of its lying record is dropped
    // to "".
    Grava(falso / "arquivo.dat", "x");
    const auto enviados = caixa.Enviados();
    ASSERT_EQ(enviados.size(), 1u);
    EXPECT_EQ(enviados[0].Protocolo, "AAAAAAAA.BBBBBBBB.CCCCCCCC.DDDDDDDD");
    EXPECT_EQ(enviados[0].NomeArquivo, "");
    EXPECT_EQ(enviados[0].Tipo, "");
    EXPECT_EQ(enviados[0].DataEnvio, "");

    // A certificate and a forced code behind links are ignored.
    Grava(fora_ / "cert", "0112345678000195ABCDEFGHIJ\n");
    // A linked certificate reads as absent, so ObterInfoCertQUIL returns 1.
    fs::create_symlink(fora_ / "cert", pasta_ / "certificado.txt");
    std::string texto;
    EXPECT_EQ(con.ObterInfoCertQUIL(texto), 1);
    Grava(fora_ / "forcado", "5\n");
    fs::create_directories(pasta_ / "forcar");
    // A forced code reached through a link is ignored, so the send returns 0 instead of 5 and the
    // outside file stays as it was.
    fs::create_symlink(fora_ / "forcado", pasta_ / "forcar" / "EnviarQUIL");
    std::string data, protocolo;
    EXPECT_EQ(con.EnviarQUIL(EscreveArquivoEnvio("dados", ""), data, protocolo, "GER", "QUIL"), 0);
    EXPECT_EQ(Le(fora_ / "forcado"), "5\n");

    // A sent folder that leads elsewhere receives nothing.
    fs::remove_all(pasta_ / "caixa" / "enviados");
    // With caixa/enviados a link to fora_, sending returns 2 and fora_ keeps only its three files.
    fs::create_directory_symlink(fora_, pasta_ / "caixa" / "enviados");
    EXPECT_EQ(con.EnviarQUIL(EscreveArquivoEnvio("dados", ""), data, protocolo, "GER", "QUIL"), 2);
    EXPECT_TRUE(caixa.Enviados().empty());
    std::vector<std::string> nomesFora;
    for (const auto& e : fs::directory_iterator(fora_)) nomesFora.push_back(e.path().filename());
    std::sort(nomesFora.begin(), nomesFora.end());
    EXPECT_EQ(nomesFora, (std::vector<std::string>{"cert", "forcado", "segredo"}));
}

// ---- the operator tool, run as the user runs it ----

std::string Roda(const std::string& comando, int& saida) {
    std::string texto;
    FILE* p = ::popen((comando + " 2>&1").c_str(), "r");
    if (!p) {
        saida = -1;
        return texto;
    }
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) texto.append(buf, n);
    const int st = ::pclose(p);
    // A tool killed by a signal, or a failed popen, reports -1.
    saida = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return texto;
}

TEST_F(ConectividadeLocal, FerramentaDoOperador) {
    // The tools sit in the build's bin folder, beside the folder of this test program.
    const char* bin = std::getenv("QUIL_BIN");
    // QUIL_BIN overrides the tool folder; otherwise it is the bin folder one level above the test
    // binary's folder.
    const fs::path pastaBin = bin && *bin ? fs::path(bin)
                                          : fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "bin";
    ASSERT_TRUE(fs::exists(pastaBin / "operador_fgts")) << pastaBin;
    // No trailing space here, so each subcommand below starts with one.
    const std::string ferramenta = (pastaBin / "operador_fgts").string() + " --pasta " + pasta_.string();
    TConectividadeLocal con(pasta_.string());
    int saida = 0;

    std::string data, protocolo;
    ASSERT_EQ(con.EnviarQUIL(EscreveArquivoEnvio("linha 1\n", "0000001251\n"), data, protocolo, "GER", "QUIL"), 0);
    std::string out = Roda(ferramenta + " listar-enviados", saida);
    EXPECT_EQ(saida, 0);
    EXPECT_NE(out.find(protocolo), std::string::npos) << out;
    EXPECT_NE(out.find("QUIL20240105103000.VRN"), std::string::npos) << out;
    // mostrar-enviado prints the sent text exactly and takes the protocol with or without
    // separators. --vr1 shows the companion instead.
    EXPECT_EQ(Roda(ferramenta + " mostrar-enviado " + protocolo, saida), "linha 1\n");
    EXPECT_EQ(Roda(ferramenta + " mostrar-enviado " + TRetornoConectividade::SemPontos(protocolo) + " --vr1", saida),
              "0000001251\n");
    // A path instead of a protocol exits 1.
    Roda(ferramenta + " mostrar-enviado ../../etc/passwd", saida);
    EXPECT_EQ(saida, 1);

    Grava(troca_ / "retorno.txt", "conteudo do retorno\n");
    out = Roda(ferramenta + " depositar GRP " + (troca_ / "retorno.txt").string() +
                   " --nome GUIAS.RET --data 15/03/2024", saida);
    ASSERT_EQ(saida, 0) << out;
    // depositar's output starts with the new identifier, which stoi reads.
    const int32_t id = std::stoi(out);
    std::vector<TArquivoDisponivel> lista;
    ASSERT_EQ(con.ConsultarQUIL(lista, "GRP", 2, "INBOX"), 0);
    EXPECT_EQ(lista.at(0), (TArquivoDisponivel{std::to_string(id), "GUIAS.RET", "15/03/2024"}));
    std::string conteudo;
    EXPECT_EQ(con.ObterArqMsgQUIL(id, conteudo, "INBOX"), 0);
    EXPECT_EQ(conteudo, "conteudo do retorno\n");
    // An unknown kind exits 2; an impossible date exits 1.
    Roda(ferramenta + " depositar GRX " + (troca_ / "retorno.txt").string(), saida);
    EXPECT_EQ(saida, 2);
    Roda(ferramenta + " depositar GRS " + (troca_ / "retorno.txt").string() + " --data 31/02/2024", saida);
    EXPECT_EQ(saida, 1);

    // certificado stores the given line, and Le then reads its inscription. A short line exits 1.
    Roda(ferramenta + " certificado 0112345678000195ABCDEFGHIJ", saida);
    EXPECT_EQ(saida, 0);
    EXPECT_EQ(TCertificado::Le(con).Inscricao, 12345678000195);
    Roda(ferramenta + " certificado curto", saida);
    EXPECT_EQ(saida, 1);

    // forcar makes the next ConsultarQUIL return 1 once, and the call after it lists normally. An
    // unknown operation name exits 2.
    Roda(ferramenta + " forcar ConsultarQUIL 1", saida);
    EXPECT_EQ(saida, 0);
    EXPECT_EQ(con.ConsultarQUIL(lista, "GRP", 2, "INBOX"), 1);
    EXPECT_EQ(con.ConsultarQUIL(lista, "GRP", 2, "INBOX"), 0);
    Roda(ferramenta + " forcar Outra 1", saida);
    EXPECT_EQ(saida, 2);
}

}  // namespace
