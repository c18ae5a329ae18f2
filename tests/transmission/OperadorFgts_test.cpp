// The operator tool's answers, run as the user runs it: the program's side sends through the
// local mailbox, the tool answers, and what lands in the incoming box is read back.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "transmission/TCaixaPostal.h"
#include "transmission/TConectividadeLocal.h"

using namespace quil;
namespace fs = std::filesystem;

namespace {

using Campos = std::initializer_list<std::pair<size_t, std::string>>;

// A fixed-width line: blanks, the fields at their 1-based columns, the sequence number at the
// end (numero > 0) in a field of largNumero digits ending at column fimNumero.
std::string Linha(size_t tamanho, Campos campos, int numero = 0, size_t fimNumero = 0, size_t largNumero = 6) {
    // Starts from tamanho blanks and overwrites each field at its 1-based column. A field running
    // past tamanho lengthens the line instead of being cut.
    std::string l(tamanho, ' ');
    for (const auto& [coluna, texto] : campos) l.replace(coluna - 1, texto.size(), texto);
    // For example, Linha(67, {{1, "9000002"}}, 7, 67) writes "000007" into columns 62-67. numero
    // must fit in largNumero digits.
    if (numero > 0) {
        std::string n = std::to_string(numero);
        n.insert(0, largNumero - n.size(), '0');
        l.replace(fimNumero - largNumero, largNumero, n);
    }
    return l;
}

// Every line, the last one included, ends in CR LF.
std::string Junta(const std::vector<std::string>& linhas) {
    std::string t;
    for (const auto& l : linhas) t += l + "\r\n";
    return t;
}

// The inverse of Junta. Text left after the last CR LF fails the test, so a missing terminator or
// a bare LF is caught instead of dropped.
std::vector<std::string> Divide(const std::string& texto) {
    std::vector<std::string> linhas;
    size_t inicio = 0, fim;
    while ((fim = texto.find("\r\n", inicio)) != std::string::npos) {
        linhas.push_back(texto.substr(inicio, fim - inicio));
        inicio = fim + 2;
    }
    EXPECT_EQ(inicio, texto.size()) << "every line ends with CR LF";
    return linhas;
}

// The expected values below reuse these employer numbers, worker numbers and 44-character
// barcodes, so checks compare against the same text the input carries.
const std::string kEmpresaA = "11222333000181", kEmpresaB = "44555666000190";
const std::string kPis1 = "12345678901", kPis2 = "12345678902", kPis3 = "98765432100";
const std::string kBarrasA = "85860000012345602392024011512345678901234567";
const std::string kBarrasB = "85810000009876502392024011598765432109876543";

// The termination file the program sends: two employers, three links, one with a balance
// complement; the first employer's name carries Windows-1252 bytes.
std::vector<std::string> Rescisorio() {
    // n numbers the records 1, 2, 3... in file order. Every line is 500 wide with its sequence in
    // columns 495-500.
    int n = 0;
    auto r = [&](const char* tipo, Campos campos) {
        std::string l = Linha(500, campos, ++n, 500);
        // The record kind is written into columns 1-2 after the fields, so it always wins over a
        // field placed at column 1.
        l.replace(0, 2, tipo);
        return l;
    };
    // Worker records get a prefix written after their own fields: "1" in column 3, the employer in
    // 4-17, the worker number in 33-43, a date in 44-51 and "01" in 52-53. Fields from column 54
    // on stay as given.
    auto trabalhador = [&](const char* tipo, const std::string& empresa, const std::string& pis, Campos resto) {
        std::string l = r(tipo, resto);
        l.replace(2, 1, "1");
        l.replace(3, 14, empresa);
        l.replace(32, 11, pis);
        l.replace(43, 8, "01022020");
        l.replace(51, 2, "01");
        return l;
    };
    const std::string zeros260(260, '0');
    std::vector<std::string> f;
    // The file has 13 lines. After header 00, each employer has a 10 record, its worker records
    // (40 then 42, plus a 44 for the first link) and an 80. The 90 trailer closes it. Indexes 1
    // and 8 are the two 10 records.
    f.push_back(r("00", {{54, "102FGTS1"}, {62, "11222333000181"}, {76, "ESCRITORIO CONTABIL"},
                         {298, "00100"}, {303, "0T15012024QUIL01"}, {319, "15012024103000"}, {333, "00000000"},
                         {341, "202401151030000000000000012345"}, {469, "0111222333000181CERTIFICA"}}));
    // The literal is split after \xD5 because a hex escape would otherwise take the following E as
    // another hex digit.
    f.push_back(r("10", {{3, "1" + kEmpresaA + std::string(36, '0')}, {54, "CONFEC\xC7\xD5" "ES LTDA"},
                         {217, kBarrasA + std::string(24, '0')}, {285, "4321"}}));
    f.push_back(trabalhador("40", kEmpresaA, kPis1, {{54, "JOS\xC9 DA SILVA"}, {153, "10012024I1"}, {183, "01"}, {210, "N"}}));
    f.push_back(trabalhador("42", kEmpresaA, kPis1, {{54, zeros260}}));
    f.push_back(trabalhador("44", kEmpresaA, kPis1, {{54, "202312000000000012345"}, {75, std::string(420, '0')}}));
    f.push_back(trabalhador("40", kEmpresaA, kPis2, {{54, "MARIA SOUZA"}, {153, "11012024I1"}, {183, "01"}, {210, "N"}}));
    f.push_back(trabalhador("42", kEmpresaA, kPis2, {{54, zeros260}}));
    f.push_back(r("80", {{3, "1" + kEmpresaA + std::string(36, '9')}, {54, std::string(147, '0')}}));
    f.push_back(r("10", {{3, "1" + kEmpresaB + std::string(36, '0')}, {54, "PADARIA CENTRAL"},
                         {217, kBarrasB + std::string(24, '0')}, {285, "8765"}}));
    f.push_back(trabalhador("40", kEmpresaB, kPis3, {{54, "ANA LIMA"}, {153, "12012024I1"}, {183, "01"}, {210, "N"}}));
    f.push_back(trabalhador("42", kEmpresaB, kPis3, {{54, zeros260}}));
    f.push_back(r("80", {{3, "1" + kEmpresaB + std::string(36, '9')}, {54, std::string(147, '0')}}));
    f.push_back(r("90", {{3, std::string(51, '9')}, {54, std::string(135, '0')}}));
    return f;
}

// A balance request for the first employer's two links and the second employer's one.
std::vector<std::string> SolicitacaoSaldo() {
    // The request identifier, which the balance answer echoes in its header (see the check on
    // c[0]).
    const std::string id = "202401151030000000000000004321";
    auto trabalhador = [](const std::string& empresa, const std::string& pis, int n) {
        // Each worker line is a 67-wide kind-21 record holding employer, worker number, "01" and a
        // date, with its sequence in columns 62-67.
        return Linha(67, {{1, "21" + empresa + pis + "01" + "01022020"}}, n, 67);
    };
    // Seven lines: a header, an 11 record per employer followed by its workers, and the trailer
    // "9" + "000002". The saldos test later alters that count to break the request.
    return {Linha(67, {{1, "0111222333000181" "15012024"}, {31, "1" + id}}, 1, 67),
            Linha(67, {{1, "11" + kEmpresaA}, {27, "1"}}, 2, 67),
            trabalhador(kEmpresaA, kPis1, 3),
            trabalhador(kEmpresaA, kPis2, 4),
            Linha(67, {{1, "11" + kEmpresaB}, {27, "1"}}, 5, 67),
            trabalhador(kEmpresaB, kPis3, 6),
            Linha(67, {{1, "9000002"}}, 7, 67)};
}

// A resend request for the two guides.
std::vector<std::string> SolicitacaoReenvio() {
    // Four 90-wide lines: a header, one 11 line per guide with the employer, a date and its
    // barcode, and the 9 trailer.
    return {Linha(90, {{1, "01501202402FGTS111222333000181ESCRITORIO CONTABIL"},
                       {55, "202401151030000000000000005555"}}, 1, 90),
            Linha(90, {{1, "11" + kEmpresaA + "15012024" + kBarrasA}}, 2, 90),
            Linha(90, {{1, "11" + kEmpresaB + "15012024" + kBarrasB}}, 3, 90),
            Linha(90, {{1, "900000002"}}, 4, 90)};
}

std::string Roda(const std::string& comando, int& saida) {
    std::string texto;
    // stderr is folded into the captured text, so failure messages show the tool's complaints.
    FILE* p = ::popen((comando + " 2>&1").c_str(), "r");
    if (!p) {
        saida = -1;
        return texto;
    }
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) texto.append(buf, n);
    const int st = ::pclose(p);
    // A tool killed by a signal, like a failed popen, reports -1, which no test expects.
    saida = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return texto;
}

class OperadorFgts : public ::testing::Test {
protected:
    // Each test gets its own /tmp root holding the mailbox folder tev and the exchange folder
    // troca, so tests never see each other's files.
    void SetUp() override {
        char modelo[] = "/tmp/quil_operador_XXXXXX";
        ASSERT_NE(::mkdtemp(modelo), nullptr);
        raiz_ = modelo;
        fs::create_directories(raiz_ / "tev");
        fs::create_directories(raiz_ / "troca");
        const char* bin = std::getenv("QUIL_BIN");
        // QUIL_BIN names the tool folder when set and non-empty. Otherwise the folder is the bin
        // folder beside the test binary's parent folder.
        const fs::path pastaBin =
            bin && *bin ? fs::path(bin) : fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "bin";
        ASSERT_TRUE(fs::exists(pastaBin / "operador_fgts")) << pastaBin;
        // ferramenta_ ends in a space, so each test appends its subcommand directly.
        ferramenta_ = (pastaBin / "operador_fgts").string() + " --pasta " + (raiz_ / "tev").string() + " ";
    }
    void TearDown() override { fs::remove_all(raiz_); }

    // Sends the lines as the program does; answers the protocol.
    std::string Envia(const std::vector<std::string>& linhas, const std::string& tipo) {
        // Every send reuses this one file name, overwriting it before sending.
        const fs::path arquivo = raiz_ / "troca" / "QUIL20240115103000.VRN";
        std::ofstream(arquivo, std::ios::binary) << Junta(linhas);
        TConectividadeLocal con((raiz_ / "tev").string());
        std::string data, protocolo;
        // The program-side send must return 0. Its protocol is what the tool later prints and what
        // tests name.
        EXPECT_EQ(con.EnviarQUIL(arquivo.string(), data, protocolo, tipo, "QUIL"), 0);
        return protocolo;
    }

    // The texts waiting in one incoming box, by identifier.
    std::vector<std::string> Entrada(const std::string& tipo) {
        TCaixaPostal caixa((raiz_ / "tev").string());
        std::vector<TArquivoEntrada> lista;
        // Each listed file is read back by its identifier. The texts follow the listing's order,
        // which later checks index into.
        EXPECT_EQ(caixa.ListaEntrada(tipo, lista), TCaixaPostal::Resultado::Ok);
        std::vector<std::string> textos;
        for (const auto& a : lista) {
            std::string t;
            EXPECT_EQ(caixa.LeEntrada(a.Identificador, t), TCaixaPostal::Resultado::Ok);
            textos.push_back(t);
        }
        return textos;
    }

    fs::path raiz_;
    std::string ferramenta_;
};

TEST_F(OperadorFgts, ProcessarCompletaCadaRegistro10EMantemORestoByteAByte) {
    const auto enviado = Rescisorio();
    // Sent as GER; the answer is expected in the GRP box.
    const std::string protocolo = Envia(enviado, "GER");
    int saida = 0;
    // --sem-quitacao names the second employer, written with punctuation, so its guide gets no
    // bank, agency or settlement date.
    std::string out = Roda(ferramenta_ + "processar --banco 237 --agencia 1234 --quitacao 16/01/2024 "
                                         "--processamento 18/01/2024 --sem-quitacao 44.555.666/0001-90",
                           saida);
    ASSERT_EQ(saida, 0) << out;
    EXPECT_NE(out.find(protocolo), std::string::npos) << out;
    // The output must name the protocol and count "2 guia(s)", one per 10 record.
    EXPECT_NE(out.find("2 guia(s)"), std::string::npos) << out;

    const auto entrada = Entrada("GRP");
    ASSERT_EQ(entrada.size(), 1u);
    const auto retorno = Divide(entrada[0]);
    ASSERT_EQ(retorno.size(), enviado.size());
    const std::string depois(210, ' ');
    for (size_t i = 0; i < enviado.size(); ++i) {
        ASSERT_EQ(retorno[i].size(), 500u) << "line " << i + 1;
        // Records other than 10 must come back byte for byte, encoding included.
        if (enviado[i].compare(0, 2, "10") != 0) {
            EXPECT_EQ(retorno[i], enviado[i]) << "line " << i + 1;
            continue;
        }
        // A 10 record keeps columns 1-260 (employer, name and barcode), has 261-284 filled, has
        // 285-494 blanked and keeps its sequence in 495-500. The sent "4321" at column 285 is
        // therefore not echoed.
        EXPECT_EQ(retorno[i].substr(0, 260), enviado[i].substr(0, 260)) << "barcode and all before it kept";
        EXPECT_EQ(retorno[i].substr(284, 210), depois) << "no check digits returned";
        EXPECT_EQ(retorno[i].substr(494), enviado[i].substr(494));
    }
    // Columns 261-284: bank, agency, settlement and processing dates; the second employer's
    // guide was not settled.
    EXPECT_EQ(retorno[1].substr(260, 24), "237" "01234" "20240116" "20240118");
    // Index 8 is the second employer's 10 record. Bank, agency and settlement are zeros, but the
    // processing date is still set.
    EXPECT_EQ(retorno[8].substr(260, 24), "000" "00000" "00000000" "20240118");

    // Answered once: a second run finds nothing waiting; naming the protocol needs --repetir.
    out = Roda(ferramenta_ + "processar", saida);
    EXPECT_EQ(saida, 0) << out;
    EXPECT_NE(out.find("Nenhum arquivo de rescisão à espera"), std::string::npos) << out;
    out = Roda(ferramenta_ + "processar " + protocolo, saida);
    EXPECT_EQ(saida, 1) << out;
    EXPECT_EQ(Entrada("GRP").size(), 1u);
    // --repetir answers again, so a second GRP file appears.
    out = Roda(ferramenta_ + "processar " + protocolo + " --repetir", saida);
    EXPECT_EQ(saida, 0) << out;
    ASSERT_EQ(Entrada("GRP").size(), 2u);
    // Without --quitacao the guide is settled on the collection's payment date.
    EXPECT_EQ(Divide(Entrada("GRP")[1])[1].substr(260, 16), "001" "00001" "20240115");
    EXPECT_NE(Roda(ferramenta_ + "listar-enviados", saida).find("GRP"), std::string::npos);
}

// The mark that a protocol was answered stays only with a deposited answer, and is per kind.
TEST_F(OperadorFgts, MarcaDeRespostaSoComODeposito) {
    const std::string protocolo = Envia(Rescisorio(), "GER");
    TCaixaPostal caixa((raiz_ / "tev").string());
    int32_t id = 0;
    std::string erro;
    // 31/02/2024 is not a real date, so the deposit is refused and no answered mark may stay
    // behind.
    EXPECT_FALSE(caixa.Responde(protocolo, "GRP", "x", "A.RET", "31/02/2024", false, id, erro));
    EXPECT_FALSE(caixa.Respondido(protocolo, "GRP")) << "a refused deposit leaves it waiting";
    ASSERT_TRUE(caixa.Responde(protocolo, "GRP", "x", "A.RET", "01/02/2024", false, id, erro)) << erro;
    EXPECT_TRUE(caixa.Respondido(protocolo, "GRP"));
    // The mark is per answer kind: an answered GRP does not make GRR answered.
    EXPECT_FALSE(caixa.Respondido(protocolo, "GRR"));
    // A second answer of the same kind needs the repeat flag, the sixth argument. Without it, the
    // error text says the protocol was already answered.
    EXPECT_FALSE(caixa.Responde(protocolo, "GRP", "y", "B.RET", "01/02/2024", false, id, erro));
    EXPECT_NE(erro.find("já foi respondido"), std::string::npos) << erro;
    EXPECT_TRUE(caixa.Responde(protocolo, "GRP", "y", "B.RET", "01/02/2024", true, id, erro)) << erro;
    // Both answers stay in the box, in deposit order.
    EXPECT_EQ(Entrada("GRP"), (std::vector<std::string>{"x", "y"}));
    // A protocol carrying path parts is refused even with the repeat flag.
    EXPECT_FALSE(caixa.Responde("../" + protocolo, "GRP", "z", "C.RET", "01/02/2024", true, id, erro));
}

TEST_F(OperadorFgts, EnvioForaDoLeiauteERecusadoSemResposta) {
    struct Caso {
        const char* nome;
        void (*estraga)(std::vector<std::string>&);
    };
    // Each case spoils one fresh copy. f[3] is the first 42 record and f[4] the 44. Erasing f[2],
    // the first 40, leaves a 42 right after the 10. f[8] is the second employer's 10, whose
    // barcode in columns 217-260 becomes all nines.
    const Caso casos[] = {
        {"line of 499", [](std::vector<std::string>& f) { f[3].pop_back(); }},
        {"unknown record", [](std::vector<std::string>& f) { f[4].replace(0, 2, "50"); }},
        {"42 right after 10", [](std::vector<std::string>& f) { f.erase(f.begin() + 2); }},
        {"placeholder barcode", [](std::vector<std::string>& f) { f[8].replace(216, 44, std::string(44, '9')); }},
        {"no trailer", [](std::vector<std::string>& f) { f.pop_back(); }},
        {"empty", [](std::vector<std::string>& f) { f.clear(); }},
    };
    TCaixaPostal caixa((raiz_ / "tev").string());
    for (const auto& c : casos) {
        auto f = Rescisorio();
        c.estraga(f);
        // Each case sends its own file and names that protocol, so earlier refusals do not
        // interfere. Each refusal must exit 1, say "recusado" and leave the protocol unanswered.
        const std::string protocolo = Envia(f, "GER");
        int saida = 0;
        const std::string out = Roda(ferramenta_ + "processar " + protocolo, saida);
        EXPECT_EQ(saida, 1) << c.nome << ": " << out;
        EXPECT_NE(out.find("recusado"), std::string::npos) << c.nome << ": " << out;
        EXPECT_FALSE(caixa.Respondido(protocolo, "GRP")) << c.nome;
    }
    // No case may have deposited even a partial answer.
    EXPECT_TRUE(Entrada("GRP").empty());
    // A balance request is not a termination file.
    int saida = 0;
    // A valid balance request sent as GES still fails under processar.
    const std::string out = Roda(ferramenta_ + "processar " + Envia(SolicitacaoSaldo(), "GES"), saida);
    EXPECT_EQ(saida, 1) << out;
}

TEST_F(OperadorFgts, SaldosRespondeUmaContaPorVinculo) {
    // Sent as GES; the balance answer lands in the GRS box.
    const std::string protocolo = Envia(SolicitacaoSaldo(), "GES");
    int saida = 0;
    // --saldo 1.234,56 is written with a dot for thousands and a comma for cents, and lands as
    // 123456 cents. --sem-conta names kPis2's link. --nome-trabalhador gives kPis1's name, which
    // comes back uppercased as single-byte text in c[2].
    std::string out = Roda(ferramenta_ + "saldos --data 20/01/2024 --saldo 1.234,56 --sem-conta 123.45678.90-2 "
                                         "--nome-trabalhador '12345678901=José da Silva'",
                           saida);
    ASSERT_EQ(saida, 0) << out;
    EXPECT_NE(out.find("3 conta(s)"), std::string::npos) << out;
    ASSERT_EQ(Entrada("GRS").size(), 1u);
    const auto c = Divide(Entrada("GRS")[0]);
    std::string tipos;
    // Every line is 160 wide with its sequence in columns 155-160, counting from 1.
    for (size_t i = 0; i < c.size(); ++i) {
        ASSERT_EQ(c[i].size(), 160u) << "line " << i + 1;
        EXPECT_EQ(std::stoi(c[i].substr(154, 6)), static_cast<int>(i) + 1);
        tipos += c[i][0];
    }
    // Record kinds in order: header 0; employer A's 1, its two 2 account lines and its 8 total;
    // employer B's 1, one 2 and an 8; then the 9 trailer.
    ASSERT_EQ(tipos, "012281289");
    EXPECT_EQ(c[0].substr(0, 23), "0302FGTS111222333000181");
    EXPECT_EQ(c[0].substr(53, 38), "20012024" "202401151030000000000000004321");  // answers the request
    EXPECT_EQ(c[1].substr(71, 17), "1" + kEmpresaA + "00");
    // An account: balance, competence of the month before, the link's key and the given name.
    EXPECT_EQ(c[2].substr(26, 40), "JOS\xC9 DA SILVA" + std::string(27, ' '));
    EXPECT_EQ(c[2].substr(66, 23), "01022020" "0000000123456" "01");
    EXPECT_EQ(c[2].substr(89, 36), "1" + kEmpresaA + kPis1 + "01" "00" "202312");
    // No account for the second link: no numbers, name, balance, PIS situation or competence.
    EXPECT_EQ(c[3].substr(1, 25), std::string(25, '0'));
    EXPECT_EQ(c[3].substr(26, 40), std::string(40, ' '));
    EXPECT_EQ(c[3].substr(74, 13), std::string(13, '0'));
    EXPECT_EQ(c[3].substr(104, 21), kPis2 + "00" "03" "000000");
    // Employer A's total counts two worker records but sums only one balance, 123456, since kPis2
    // has none.
    EXPECT_EQ(c[4].substr(15, 23), "0000002" "0000000000123456");  // both worker records count
    // The trailer holds 2 employers, 3 worker records, 2 accounts with a balance, and their sum 2
    // × 123456 = 246912.
    EXPECT_EQ(c[8].substr(1, 37), "0000002" "0000003" "0000002" "0000000000246912");

    // The second employer not accepted: no accounts under it.
    out = Roda(ferramenta_ + "saldos " + protocolo + " --repetir --ocorrencia 44555666000190=1", saida);
    ASSERT_EQ(saida, 0) << out;
    const auto r = Divide(Entrada("GRS").at(1));
    ASSERT_EQ(r.size(), 8u);
    EXPECT_EQ(r[5].substr(0, 15), "1" + std::string(14, '0'));
    EXPECT_EQ(r[5].substr(71, 17), "1" + kEmpresaB + "01");
    EXPECT_EQ(r[6].substr(0, 38), "8" + std::string(37, '0'));
    EXPECT_EQ(r[7].substr(1, 21), "0000002" "0000002" "0000002");

    // A request whose trailer miscounts its employers is refused.
    auto ruim = SolicitacaoSaldo();
    // The trailer "9000002" becomes "9000003", claiming three employers where the request has two.
    ruim.back().replace(1, 6, "000003");
    out = Roda(ferramenta_ + "saldos " + Envia(ruim, "GES"), saida);
    EXPECT_EQ(saida, 1) << out;
}

TEST_F(OperadorFgts, ChavesDeIdentificacaoDeUmArquivoDeRescisao) {
    // Sent as GER; the identification keys land in the GRR box.
    Envia(Rescisorio(), "GER");
    int saida = 0;
    // --sem-chave names kPis3, the second employer's only link.
    const std::string out = Roda(ferramenta_ + "chaves --data 20/01/2024 --sem-chave 98765432100", saida);
    ASSERT_EQ(saida, 0) << out;
    ASSERT_EQ(Entrada("GRR").size(), 1u);
    const auto c = Divide(Entrada("GRR")[0]);
    std::string tipos;
    for (size_t i = 0; i < c.size(); ++i) {
        ASSERT_EQ(c[i].size(), 500u) << "line " << i + 1;
        EXPECT_EQ(std::stoi(c[i].substr(495, 5)), static_cast<int>(i) + 1);
        tipos += c[i].substr(0, 2) + " ";
    }
    // Only 00, one 10 per employer and one 40 per link are echoed; no 42, 44, 80 or trailer
    // records appear.
    ASSERT_EQ(tipos, "00 10 40 40 10 40 ");
    // Text fields are blank-padded to width: the 19-character office name gets 11 spaces to fill
    // 30.
    EXPECT_EQ(c[0].substr(2, 45), "1" "11222333000181" "ESCRITORIO CONTABIL" + std::string(11, ' '));
    EXPECT_EQ(c[0].substr(149, 5), "1" "0000");
    EXPECT_EQ(c[1].substr(17, 45), "1" + kEmpresaA + "CONFEC\xC7\xD5" "ES LTDA" + std::string(15, ' '));
    // These are the last 17 characters of the 44-character barcode.
    EXPECT_EQ(c[1].substr(86, 17), kBarrasA.substr(27));  // the guide's identifier
    // Dates year first; a key and its validity for a released worker, none for the other.
    EXPECT_EQ(c[2].substr(17, 36), "1" + kEmpresaA + kPis1 + "20200201" "01");
    EXPECT_EQ(c[2].substr(104, 12), "I1" "20240110" "01");
    // A released worker's key is non-blank and differs from the other link's key.
    EXPECT_NE(c[2].substr(118, 23), std::string(23, ' '));
    EXPECT_NE(c[2].substr(118, 23), c[3].substr(118, 23));
    EXPECT_EQ(c[2].substr(141, 8), "20240219");
    // The worker named by --sem-chave gets 23 blanks for the key and zeros for its validity.
    EXPECT_EQ(c[5].substr(118, 31), std::string(23, ' ') + "00000000");
    EXPECT_EQ(c[5].substr(152, 4), "0001");
}

TEST_F(OperadorFgts, ReenvioRejeitadoChegaEntreAsGuiasProcessadas) {
    const auto pedido = SolicitacaoReenvio();
    // Sent as GEP; the answer lands in the GRP box, beside processed guides.
    Envia(pedido, "GEP");
    int saida = 0;
    std::string out = Roda(ferramenta_ + "reenvio-rejeitado", saida);
    // Without --codigo the tool exits 2.
    EXPECT_EQ(saida, 2) << out;  // the code is required
    out = Roda(ferramenta_ + "reenvio-rejeitado --codigo 10 --data 20/01/2024", saida);
    ASSERT_EQ(saida, 0) << out;
    ASSERT_EQ(Entrada("GRP").size(), 1u);
    const auto c = Divide(Entrada("GRP")[0]);
    ASSERT_EQ(c.size(), 4u);
    for (const auto& l : c) ASSERT_EQ(l.size(), 500u);
    // Blank after column 90 on the first line: that is how it is told from processed guides.
    EXPECT_EQ(c[0].substr(90), std::string(410, ' '));
    // The first line is "0", the --data date, the request header's columns 10-84 unchanged, and
    // sequence 000001 in columns 85-90.
    EXPECT_EQ(c[0].substr(0, 90), "0" "20012024" + pedido[0].substr(9, 75) + "000001");
    for (size_t i = 1; i <= 2; ++i) {
        EXPECT_EQ(c[i].substr(0, 84), pedido[i].substr(0, 84));
        // Guide lines keep their first 84 columns, then carry a 6-digit sequence and the two-digit
        // code. For i = 1 that is "000002" then "10".
        EXPECT_EQ(c[i].substr(84, 8), "00000" + std::to_string(i + 1) + "10");
    }
    EXPECT_EQ(c[3].substr(0, 9), "900000002");
    // The trailer keeps its text and gets sequence 000004.
    EXPECT_EQ(c[3].substr(84, 6), "000004");
}

}  // namespace
