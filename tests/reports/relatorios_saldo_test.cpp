// The balance and sent-file reports as data: which rows each selection keeps, how they group and
// break into pages, the headings that show only when they have something under them, the
// occurrence codes, the masks, and what an empty selection answers. One registry with a few
// employers in every situation the reports tell apart, on a real database.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/TIbxUtils.h"
#include "registry/ChaveVinculo.h"
#include "reports/TRelArqSolicitaReenvio.h"
#include "reports/TRelArqSolicitaSaldo.h"
#include "reports/TRelArquivosEnviados.h"
#include "reports/TRelOcorrenciaChaveIdentificacao.h"
#include "reports/TRelOcorrenciaSaldo.h"
#include "reports/TRelSaldoEmpresa.h"
#include "reports/TRelSaldoTrabalhador.h"
#include "support/BancoTeste.h"

using namespace quil;

namespace {

// The reports print this CNPJ through the mask as "10.000.001/0001-90", which the tests below look
// for in headings and rows.
const int64_t kAlfa = 10000001000190;   // CNPJ
// The occurrence and balance-request reports print it padded to twelve digits, while the
// sent-files report prints it as stored, "12345678901".
const int64_t kBeta = 12345678901;      // CEI with a leading zero: 012345678901
// The only account under this employer has employer situation 2, so its occurrence page has the
// employer line and no worker column titles.
const int64_t kGama = 20000002000180;
// Every link shares this admission date, which the reports print as "04/01/2010".
const TDateTime kAdmissao = EncodeDate(2010, 1, 4);
// The three kAlfa links differ only in PIS, so one employer holds several accounts; PIS
// 12000000012 prints as "120.00000.01-2".
const ChaveVinculo kMaria{1, kAlfa, 12000000012, 1, kAdmissao};
const ChaveVinculo kJose{1, kAlfa, 12000000020, 1, kAdmissao};
const ChaveVinculo kAna{1, kAlfa, 12000000039, 1, kAdmissao};
// The only link under a type-2 (CEI) employer, which is what puts OBRA BETA in the balance-request
// report.
const ChaveVinculo kPedro{2, kBeta, 12000000047, 1, kAdmissao};
const ChaveVinculo kLuis{1, kGama, 12000000055, 1, kAdmissao};
// The other protocols are placed at kEnvio plus or minus a small amount, so the four protocols
// have distinct send times; the sent-files report prints this one as "20/05/2024 14:03:27".
const TDateTime kEnvio = EncodeDate(2024, 5, 20) + EncodeTime(14, 3, 27);

// Every text of every page, and the texts page by page.
std::vector<std::vector<std::string>> Paginas(const TDocumento& d) {
    // One vector per page, pages 0 to Paginas()-1. The tests index the result directly, so a
    // report with fewer pages than expected must fail an earlier size check first.
    std::vector<std::vector<std::string>> r;
    for (int i = 0; i < d.Paginas(); ++i) r.push_back(d.Pagina(i).Textos());
    return r;
}
// By default the match is exact. Passing parcial true turns it into a substring search, used for
// prefixes such as "0233 - " whose following description the tests do not pin down.
bool Tem(const std::vector<std::string>& textos, const std::string& t, bool parcial = false) {
    return std::any_of(textos.begin(), textos.end(),
                       [&](const std::string& s) { return parcial ? s.find(t) != std::string::npos : s == t; });
}
// Counts exact matches only. It is used to prove that a value appears once, for example kMaria's
// PIS, although kMaria has two accounts.
int Vezes(const std::vector<std::string>& textos, const std::string& t) {
    return static_cast<int>(std::count(textos.begin(), textos.end(), t));
}

// The fixture holds one temporary database for every TEST_F in the suite. It is built once in
// SetUpTestSuite and destroyed in TearDownTestSuite, so each test sees the same rows.
class RelatoriosSaldoTest : public ::testing::Test {
protected:
    // Rows go in registry order: employers, then workers and their links, then accounts, sent
    // files and identification-key files that refer to them by inscription, PIS and link key.
    static void SetUpTestSuite() {
        // The database is allocated here and freed only in TearDownTestSuite. It has to be static,
        // because SetUpTestSuite is static.
        banco_ = new teste::BancoTemporario();
        TIbxUtils& d = db();
        // The role "R" row is the responsible party, whose line "RESPONSÁVEL: 11.222.333/0001-81 -
        // ESCRITORIO MODELO" the occurrence report repeats on each page. The others carry "E".
        for (auto [tipo, numero, nome, papel] :
             {std::tuple{1, int64_t{11222333000181}, "ESCRITORIO MODELO", "R"}, std::tuple{1, kAlfa, "COMERCIO ALFA", "E"},
              std::tuple{2, kBeta, "OBRA BETA", "E"}, std::tuple{1, kGama, "COMERCIO GAMA", "E"}})
            d.ExecSQL("INSERT INTO QMDTBG02_EMPRESA (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NO_RAZAO_SOCIAL, "
                      "IC_ESTADO_EMPRESA) VALUES (?, ?, ?, ?)",
                      {tipo, static_cast<long long>(numero), nome, papel});
        // The last field becomes IC_ESTADO_MOVIMENTO. kAna gets 2, the closed link that the
        // occurrence report leaves out and the balance report keeps.
        for (auto [chave, nome, estado] :
             {std::tuple{kMaria, "MARIA DA SILVA", 0}, std::tuple{kJose, "JOSE SOUZA", 0},
              std::tuple{kAna, "ANA LIMA", 2}, std::tuple{kPedro, "PEDRO ALVES", 1},
              std::tuple{kLuis, "LUIS COSTA", 0}}) {
            // PIS and inscriptions are cast to long long because that is the integer width passed
            // as a parameter throughout this file.
            d.ExecSQL("INSERT INTO QMDTBG03_EMPREGADO (NU_PIS, NO_EMPREGADO) VALUES (?, ?)",
                      {static_cast<long long>(chave.Pis), nome});
            // ParametrosChave supplies the five key columns in insert order; the state is appended
            // as the sixth placeholder.
            Parametros p = ParametrosChave(chave);
            p.emplace_back(estado);
            d.ExecSQL("INSERT INTO QMDTBG04_VINCULO_EMPREGATICIO (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NU_PIS, "
                      "NU_CATEGORIA, DT_ADMISSAO_VINCULO, IC_ESTADO_MOVIMENTO) VALUES (?, ?, ?, ?, ?, ?)",
                      p);
        }
        // link, account, name the fund operator holds, employer situation, PIS situation, account
        // situation, balance
        Conta(kMaria, 11111111111, "Maria da Silva", 0, 1, 0, 1234.56);  // differs in case only: nothing
        // Its balance of 0 is what the single-account report prints as "R$ 0,00" when this account
        // is chosen.
        Conta(kMaria, 11111111112, "MARIA SILVA", 0, 1, 2, 0);            // 0233 and 0236
        Conta(kJose, 22222222222, "JOSE SOUZA", 0, 2, 0, 500);            // 0234
        Conta(kAna, 33333333333, "ANA LIMA", 0, 1, 1, 70.1);              // closed link: left out
        // The account number 0 is what the occurrence report prints as "00000000000". Account
        // situation 3 also keeps this account out of both balance reports, so OBRA BETA's balance
        // answers RE0086.
        Conta(kPedro, 0, "PEDRO ALVES", 1, 0, 3, 0);                      // employer 1 and 0237
        // Employer situation 2 prints as "OCORRENCIA: Empresa não aceita - ocorrência 2" on GAMA's
        // page.
        Conta(kLuis, 55555555555, "LUIS COSTA", 2, 1, 0, 10);             // the employer's only

        // Sent files: a termination file (two employers, one without workers), a retransmission,
        // a balance request and a resend request.
        Protocolo("12345678ABCDEFGH12345678ABCDEFGH", kEnvio, 3);
        // File kind 3 is the one selected by s.tipo = 3 in the sent-files test; the total 1000.5
        // prints as "1.000,50".
        EmpresaEnvio("12345678ABCDEFGH12345678ABCDEFGH", kEnvio, 1, kAlfa, "COMERCIO ALFA", 1000.5, "");
        // The two worker values, 600.25 + 400.25, add up to the employer total of 1000.50 sent on
        // the line above.
        EmpregadoEnvio("12345678ABCDEFGH12345678ABCDEFGH", kEnvio, kMaria, "MARIA DA SILVA", 600.25);
        EmpregadoEnvio("12345678ABCDEFGH12345678ABCDEFGH", kEnvio, kJose, "JOSE SOUZA", 400.25);
        // OBRA BETA is in the same protocol with no worker rows, so it prints its employer heading
        // only.
        EmpresaEnvio("12345678ABCDEFGH12345678ABCDEFGH", kEnvio, 2, kBeta, "OBRA BETA", 0, "");
        // Kind 9 holds only kGama with a total of 10, which the kind-9 selection prints as
        // "10,00".
        Protocolo("99999999", kEnvio + 1, 9);
        EmpresaEnvio("99999999", kEnvio + 1, 1, kGama, "COMERCIO GAMA", 10, "");
        // Kind 7 is the one the balance-request report lists (OBRA BETA and its worker, with no
        // totals).
        Protocolo("98765432", kEnvio - 10, 7);
        EmpresaEnvio("98765432", kEnvio - 10, 2, kBeta, "OBRA BETA", 0, "");
        EmpregadoEnvio("98765432", kEnvio - 10, kPedro, "PEDRO ALVES", 0);
        // Kind 6 is the one the resend report lists. Its employer row is the only one given a bar
        // code, which that report prints in grouped form together with the 15/05/2024 payment
        // date.
        Protocolo("55554444", kEnvio - 5, 6);
        EmpresaEnvio("55554444", kEnvio - 5, 1, kAlfa, "COMERCIO ALFA", 0,
                     "858700000120345602392003406150001376845123432139");

        // Identification key files: one accepted (two employers), one rejected.
        for (const char* linha : {
                 "(1, 1, 11222333000181, 'ESCRITORIO MODELO', '1', '0000', 'ARQUIVO ACATADO motivo: TUDO CERTO')",
                 "(2, 2, 112223330001, 'ESCRITORIO CEI', '2', '0100', 'ARQUIVO REJEITADO')",
             })
            d.ExecSQL(std::string("INSERT INTO QMDTBG19_RESPONSAVEL_HMLGO (NU_IDENTIFICADOR_ARQUIVO, NU_TIPO_INSCRICAO_RESPONSA, NU_INSCRICAO_RESPONSAVEL, NO_RAZAO_SOCIAL, IC_ESTADO_HMLGO, CO_MENSAGEM, DE_MENSAGEM) VALUES ") + linha);
        for (const char* linha : {
                 "(1, 2, 1, 10000001000190, 'COMERCIO ALFA', '00000000000001', '00013784512343213', '0000', '')",
                 "(1, 5, 2, 12345678901, 'OBRA BETA', '00000000000002', '00013784512343221', '0001', 'EMPRESA COM RESSALVA MOTIVO: GUIA PAGA EM ATRASO')",
                 "(2, 2, 1, 20000002000180, 'COMERCIO GAMA', '00000000000003', '00013784512343230', '0100', 'REJEITADA')",
             })
            d.ExecSQL(std::string("INSERT INTO QMDTBG20_EMPRESA_HMLGO (NU_IDENTIFICADOR_ARQUIVO, NU_LINHA_ARQUIVO_EMPRESA, NU_TIPO_INSCRICAO_EMPRESA, NU_INSCRICAO_EMPRESA, NO_RAZAO_SOCIAL, NU_ESTABELECIMENTO, NU_IDENTIFICADOR_GUIA, CO_MENSAGEM, DE_MENSAGEM) VALUES ") + linha);
        // The second and third fields tie each worker to an employer line and give its own line.
        // The two keys have 22 and 23 characters, one for each mask. kPedro's empty message keeps
        // his line out of the report.
        for (const char* linha : {
                 "(1, 2, 3, 12000000012, 'MARIA DA SILVA', 1, '2010-01-04', 'I1', '2024-04-20', '01', '11111111111', '1234567890123456789012', '2024-06-30', 'RJ', '0000', 'ACATADO')",
                 "(1, 2, 4, 12000000020, 'JOSE SOUZA', 1, '2010-01-04', 'I1', '2024-04-20', '01', '22222222222', '12345678901234567890123', '2024-06-30', 'SP', '0000', 'ACATADO')",
                 "(1, 5, 6, 12000000047, 'PEDRO ALVES', 1, '2010-01-04', 'I2', '2024-04-20', '01', '44444444444', NULL, NULL, 'MG', '', '')",
                 "(2, 2, 3, 12000000055, 'LUIS COSTA', 1, '2010-01-04', 'I1', '2024-04-20', '01', '55555555555', NULL, NULL, 'RJ', '0123', 'PIS INEXISTENTE motivo: CONFERIR')",
             })
            d.ExecSQL(std::string("INSERT INTO QMDTBG21_EMPREGADO_HMLGO (NU_IDENTIFICADOR_ARQUIVO, NU_LINHA_ARQUIVO_EMPRESA, NU_LINHA_ARQUIVO_EMPREGADO, NU_PIS, NO_EMPREGADO, NU_CATEGORIA, DT_ADMISSAO, CO_MOVIMENTACAO, DT_MOVIMENTACAO, CO_SAQUE, NU_EMPREGADO, CO_HOMOLOGACAO_KORVA, DT_VALIDADE_GUIA, SG_BASE_DADOS, CO_MENSAGEM, DE_MENSAGEM) VALUES ") + linha);
    }
    // The pointer is reset so that a later SetUpTestSuite starts from a fresh database and never
    // sees a dangling one.
    static void TearDownTestSuite() {
        delete banco_;
        banco_ = nullptr;
    }
    // Valid only between SetUpTestSuite and TearDownTestSuite; outside that window banco_ is null.
    static TIbxUtils& db() { return banco_->db(); }

    // The signature takes employer, PIS and account situations in that order, but they are bound
    // as account, employer, PIS to match the column list. The fixed 77 is the operator's employer
    // code, printed as "00000000000077".
    static void Conta(const ChaveVinculo& c, int64_t conta, const char* nome, int sitEmpresa, int sitPis, int sitConta,
                      double saldo) {
        Parametros p = ParametrosChave(c);
        // The order of this list must follow the placeholders after the five key columns; every
        // account gets interest-credit date 10/04/2024.
        for (Parametro v : {Parametro(static_cast<long long>(conta)), Parametro(nome), Parametro(77LL),
                            Parametro(sitConta), Parametro(sitEmpresa), Parametro(sitPis), Parametro::Dinheiro(saldo),
                            Parametro::Data(EncodeDate(2024, 4, 10))})
            p.push_back(v);
        db().ExecSQL("INSERT INTO QMDTBG10_CONTA_EMPREGADO_FGTS (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NU_PIS, NU_CATEGORIA, "
                     "DT_ADMISSAO_VINCULO, NU_EMPREGADO_KORVA, NO_EMPREGADO, NU_EMPRESA_KORVA, "
                     "NU_SITUACAO_CONTA_EMPREGADO, NU_SITUACAO_CONTA_EMPRESA, NU_SITUACAO_PIS, VR_SALDO_RESCISORIO, "
                     "DT_CREDITO_JUROS) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                     p);
    }
    // Every protocol is marked valid ('S'). The file kind goes to NU_ARQUIVO, which is the field
    // the selections filter on through s.tipo.
    static void Protocolo(const char* codigo, TDateTime envio, int tipo) {
        db().ExecSQL("INSERT INTO QMDTBG13_PROTOCOLO (CO_PROTOCOLO, DT_ENVIO_PROTOCOLO, NU_ARQUIVO, IC_ARQUIVO_VALIDO) "
                     "VALUES (?, ?, ?, 'S')",
                     {codigo, Parametro::DataHora(envio), tipo});
    }
    // NU_ENVIO_EMPRESA is always 1, which is how the worker rows of the same protocol, send time
    // and inscription join to it. The collection date is fixed at 15/05/2024.
    static void EmpresaEnvio(const char* codigo, TDateTime envio, int tipo, int64_t numero, const char* nome,
                             double total, const char* barras) {
        db().ExecSQL("INSERT INTO QMDTBG15_ENVIO_EMPRESA (CO_PROTOCOLO, DT_ENVIO_PROTOCOLO, NU_TIPO_INSCRICAO_ENVIO, "
                     "NU_INSCRICAO_ENVIO, NU_ENVIO_EMPRESA, NO_RAZAO_SOCIAL, VR_TOTAL_RECOLHIDO, "
                     "CO_BARRAS_ENVIO_EMPRESA, DT_RECOLHIMENTO_ENVIO_EMPRESA) VALUES (?, ?, ?, ?, 1, ?, ?, ?, ?)",
                     {codigo, Parametro::DataHora(envio), tipo, static_cast<long long>(numero), nome,
                      Parametro::Dinheiro(total), Parametro::TextoOuNulo(barras),
                      Parametro::Data(EncodeDate(2024, 5, 15))});
    }
    // Each worker row is sent as movement I1 on 20/04/2024, which the sent-files report prints as
    // "20/04/2024 - I1".
    static void EmpregadoEnvio(const char* codigo, TDateTime envio, const ChaveVinculo& c, const char* nome,
                               double valor) {
        db().ExecSQL("INSERT INTO QMDTBG16_ENVIO_EMPREGADO (CO_PROTOCOLO, DT_ENVIO_PROTOCOLO, NU_TIPO_INSCRICAO_ENVIO, "
                     "NU_INSCRICAO_ENVIO, NU_PIS_ENVIO, NU_CATEGORIA_ENVIO, DT_ADMISSAO_ENVIO, NU_ENVIO_EMPRESA, "
                     "NO_EMPREGADO, CO_MOVIMENTACAO, DT_MOVIMENTACAO, VR_TOTAL_RECOLHIDO) "
                     "VALUES (?, ?, ?, ?, ?, ?, ?, 1, ?, 'I1', ?, ?)",
                     {codigo, Parametro::DataHora(envio), c.TipoInscricao, static_cast<long long>(c.Inscricao),
                      static_cast<long long>(c.Pis), c.Categoria, Parametro::Data(c.Admissao), nome,
                      Parametro::Data(EncodeDate(2024, 4, 20)), Parametro::Dinheiro(valor)});
    }

    // Declared inline, so the static member needs no definition outside the class.
    static inline teste::BancoTemporario* banco_ = nullptr;
};

// Calls the pure code function directly, without the database. The arguments are PIS situation,
// the operator's name, the registry name and account situation.
TEST(OcorrenciaSaldo, CodigosDaOcorrencia) {
    using V = std::vector<std::string>;
    // In the cases below, account situations 1, 2 and 3 each add their own code (0235, 0236,
    // 0237). A name mismatch adds 0233 when the PIS situation is 1 and 0234 when it is 2, and
    // codes come out in ascending order.
    struct {
        int sitPis;
        const char* saldo;
        const char* cadastro;
        int sitConta;
        V codigos;
    } casos[] = {
        {1, "Maria da Silva", "MARIA DA SILVA", 0, {}},        // case only: the same name
        {1, "MARIA SILVA", "MARIA DA SILVA", 0, {"0233"}},
        {2, "josé souza", "JOSÉ SOUZA", 0, {"0234"}},          // accented letters compare without case too
        {2, "JOSE S", "JOSE SOUZA", 0, {}},
        {1, "ANA", "ANA", 1, {"0235"}},
        {1, "ANA", "ANA ", 2, {"0236"}},                       // trailing blanks do not count
        {1, "X", "Y", 3, {"0233", "0237"}},
        {0, "X", "Y", 4, {}},
    };
    // SCOPED_TRACE labels a failure with the two names of the case, since several cases share the
    // same situations.
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.saldo) + " / " + c.cadastro);
        EXPECT_EQ(TRelOcorrenciaSaldo::CodigosOcorrencia(c.sitPis, c.saldo, c.cadastro, c.sitConta), c.codigos);
    }
}

// With no link given, the report covers every employer that has accounts, one page each.
TEST_F(RelatoriosSaldoTest, OcorrenciaSaldoUmaPaginaPorEmpregadorComTitulosSoQuandoHaOcorrenciaDeTrabalhador) {
    TResultadoRelatorio r = TRelOcorrenciaSaldo::Imprime(db());
    ASSERT_TRUE(r.documento);
    const auto paginas = Paginas(*r.documento);
    // The CNPJs sort before the CEI because type 1 comes first, and ALFA comes before GAMA by
    // number.
    ASSERT_EQ(paginas.size(), 3u);  // ALFA, GAMA, BETA in type and number order
    for (const auto& p : paginas) {
        EXPECT_TRUE(Tem(p, "RESPONSÁVEL: 11.222.333/0001-81 - ESCRITORIO MODELO"));
        EXPECT_TRUE(Tem(p, "RELATÓRIO OCORRÊNCIAS ARQUIVO") && Tem(p, "SALDO RESCISÓRIO"));
    }
    const auto& alfa = paginas[0];
    EXPECT_TRUE(Tem(alfa, "EMPRESA: 10.000.001/0001-90 - COMERCIO ALFA"));
    EXPECT_TRUE(Tem(alfa, "CÓDIGO DA EMPRESA NA KORVA: 00000000000077"));
    // ALFA's accounts all have employer situation 0, so no employer occurrence line is printed.
    EXPECT_FALSE(Tem(alfa, "OCORRENCIA: ", true));
    EXPECT_TRUE(Tem(alfa, "PIS/PASEP"));
    EXPECT_TRUE(Tem(alfa, "0233 - ", true));
    EXPECT_TRUE(Tem(alfa, "0236 - ", true));
    EXPECT_TRUE(Tem(alfa, "0234 - ", true));
    // Maria's account that differs only in case prints nothing; the closed link's account is left out.
    EXPECT_EQ(Vezes(alfa, "120.00000.01-2"), 1);
    EXPECT_TRUE(Tem(alfa, "11111111112"));
    // This is the account whose names differ only in case; it yields no code, so its number never
    // appears.
    EXPECT_FALSE(Tem(alfa, "11111111111"));
    EXPECT_FALSE(Tem(alfa, "120.00000.03-9"));

    const auto& gama = paginas[1];
    EXPECT_TRUE(Tem(gama, "OCORRENCIA: Empresa não aceita - ocorrência 2"));
    EXPECT_FALSE(Tem(gama, "PIS/PASEP"));  // no worker occurrence: no column titles
    const auto& beta = paginas[2];
    EXPECT_TRUE(Tem(beta, "EMPRESA: 012345678901 - OBRA BETA"));
    EXPECT_TRUE(Tem(beta, "OCORRENCIA: Empresa não aceita - ocorrência 1"));
    EXPECT_TRUE(Tem(beta, "0237 - ", true));
    EXPECT_TRUE(Tem(beta, "00000000000"));  // no worker account: zeros
}

// The link pointer narrows the report to one worker; kJose's single account gives one row.
TEST_F(RelatoriosSaldoTest, OcorrenciaSaldoDeUmVinculoEVazios) {
    TResultadoRelatorio jose = TRelOcorrenciaSaldo::Imprime(db(), &kJose);
    ASSERT_TRUE(jose.documento);
    EXPECT_EQ(static_cast<TRelOcorrenciaSaldo&>(*jose.documento).Linhas().size(), 1u);
    // A closed link (and a link with no occurrence) gives nothing and no message: the worker
    // screen says so itself.
    for (const ChaveVinculo& c : {kAna, ChaveVinculo{1, kAlfa, 19999999999, 1, kAdmissao}}) {
        TResultadoRelatorio r = TRelOcorrenciaSaldo::Imprime(db(), &c);
        EXPECT_FALSE(r.documento);
        EXPECT_TRUE(r.codigo.empty() && r.texto.empty());
    }
    // An empty database gives RE0086 with erro false. The sent-files test shows the same code with
    // erro true when the selection was narrowed.
    teste::BancoTemporario vazio;
    TResultadoRelatorio r = TRelOcorrenciaSaldo::Imprime(vazio.db());
    EXPECT_FALSE(r.documento);
    EXPECT_EQ(r.codigo, "RE0086");
    EXPECT_FALSE(r.erro);
}

// The boolean asks for descending order, so the largest balance, 1234.56 on account 11111111111,
// comes first.
TEST_F(RelatoriosSaldoTest, SaldoEmpresaDuasLinhasPorContaNaOrdemDaGrade) {
    TResultadoRelatorio r = TRelSaldoEmpresa::Imprime(db(), 1, kAlfa, TOrdemSaldo::Saldo, true);
    ASSERT_TRUE(r.documento);
    const auto& rel = static_cast<TRelSaldoEmpresa&>(*r.documento);
    // kAna's closed link still counts here, which is unlike the occurrence report.
    ASSERT_EQ(rel.Contas().size(), 4u);  // every account not in situation 3, closed links too
    EXPECT_EQ(rel.Contas().front().contaEmpregado, 11111111111);  // the largest balance first
    EXPECT_EQ(rel.Papel().orientacao, Orientacao::Paisagem);
    const auto p = Paginas(rel)[0];
    for (const char* t : {"INFORMAÇÃO DE SALDO PARA FINS RESCISÓRIOS - IS (LEI 8.036/90 - Art. 18)",
                          "EMPRESA: 10.000.001/0001-90 - COMERCIO ALFA", "CÓDIGO EMPRESA KORVA: 00000000000077",
                          "Maria da Silva", "11111111111", "120.00000.01-2", "04/01/2010", "01", "10/04/2024",
                          "1.234,56", "500,00", "SALDO PARA FINS RESCISÓRIOS"})
        EXPECT_TRUE(Tem(p, t)) << t;

    // With name order ascending, "ANA LIMA" sorts before JOSE and both MARIA accounts.
    TResultadoRelatorio nome = TRelSaldoEmpresa::Imprime(db(), 1, kAlfa, TOrdemSaldo::Nome, false);
    ASSERT_TRUE(nome.documento);
    EXPECT_EQ(static_cast<TRelSaldoEmpresa&>(*nome.documento).Contas().front().nome, "ANA LIMA");
    // Only an account in situation 3: nothing to print.
    EXPECT_EQ(TRelSaldoEmpresa::Imprime(db(), 2, kBeta).codigo, "RE0086");
}

// Each clause ends with a space, so a caller can append it to the SQL without adding one.
TEST(SaldoEmpresa, OrdemDaGrade) {
    EXPECT_EQ(TRelSaldoEmpresa::TextoOrdem(TOrdemSaldo::Nome, false), "NO_EMPREGADO ASC ");
    EXPECT_EQ(TRelSaldoEmpresa::TextoOrdem(TOrdemSaldo::Admissao, true), "DT_ADMISSAO_VINCULO DESC ");
    EXPECT_EQ(TRelSaldoEmpresa::TextoOrdem(TOrdemSaldo::Saldo, false), "VR_SALDO_RESCISORIO ASC ");
    EXPECT_EQ(TRelSaldoEmpresa::TextoOrdem(TOrdemSaldo::Pis, true), "NU_PIS DESC ");
}

// The account number picks one of kMaria's two accounts; the name shown is the one on that
// account, "MARIA SILVA", not the registry's.
TEST_F(RelatoriosSaldoTest, SaldoTrabalhadorDaContaEscolhida) {
    TResultadoRelatorio r = TRelSaldoTrabalhador::Imprime(db(), kMaria, 11111111112);
    ASSERT_TRUE(r.documento);
    ASSERT_EQ(r.documento->Paginas(), 1);
    const auto p = Paginas(*r.documento)[0];
    for (const char* t : {"INFORMAÇÃO DE SALDO RECISÓRIO", "(LEI 8.036/90 - Art. 18)", "COMERCIO ALFA",
                          "10.000.001/0001-90", "00000000000077", "MARIA SILVA", "11111111112", "120.00000.01-2",
                          "04/01/2010", "SALDO EM  ", "10/04/2024", "R$ 0,00"})
        EXPECT_TRUE(Tem(p, t)) << t;
    // A single text of 90 underscores is expected on the page.
    EXPECT_TRUE(Tem(p, std::string(90, '_')));
    EXPECT_EQ(TRelSaldoTrabalhador::Imprime(db(), kMaria, 4).codigo, "RE0086");   // no such account
    // With no account number given, kPedro's only account is in situation 3, so there is nothing
    // to print.
    EXPECT_EQ(TRelSaldoTrabalhador::Imprime(db(), kPedro).codigo, "RE0086");      // situation 3 only
}

// Only kind-3 protocols are selected, so the kind-9 GAMA file stays out.
TEST_F(RelatoriosSaldoTest, ArquivosEnviadosAgrupaPorProtocoloEEmpregador) {
    TSelecaoEnvio s;
    s.tipo = 3;
    TResultadoRelatorio r = TRelArquivosEnviados::Imprime(db(), s);
    ASSERT_TRUE(r.documento);
    const auto p = Paginas(*r.documento)[0];
    for (const char* t : {"RELAÇÃO DOS ARQUIVOS RESCISÓRIOS ENVIADOS ", "20/05/2024 14:03:27",
                          "12345678.ABCDEFGH.12345678.ABCDEFGH", "10.000.001/0001-90 - COMERCIO ALFA",
                          "12345678901 - OBRA BETA",  // a CEI as stored
                          "1.000,50", "600,25", "400,25", "20/04/2024 - I1", "120.00000.02-0", "TOTAL RECOLHIDO"})
        EXPECT_TRUE(Tem(p, t)) << t;
    // Both employers of the one protocol open a group with its send date, though OBRA BETA has no
    // worker rows under it.
    EXPECT_EQ(Vezes(p, "DATA ENVIO:"), 2);  // two groups; the employer without workers has its heading only
    EXPECT_FALSE(Tem(p, "COMERCIO GAMA", true));  // a retransmission is kind 9

    // The screen's order (names descending) and one employer.
    s.ordem.definida = true;
    // With worker names sorted descending, "MARIA DA SILVA" comes before "JOSE SOUZA".
    s.ordem.trabalhador = TColunaTrabalhadorEnvio::Nome;
    s.ordem.trabalhadorDecrescente = true;
    s.empresas = {kAlfa};
    // The protocol is given in its printed, dotted form.
    s.protocolo = "12345678.ABCDEFGH.12345678.ABCDEFGH";
    r = TRelArquivosEnviados::Imprime(db(), s);
    ASSERT_TRUE(r.documento);
    const auto& linhas = static_cast<TRelArquivosEnviados&>(*r.documento).Linhas();
    ASSERT_EQ(linhas.size(), 2u);
    EXPECT_EQ(linhas[0].nome, "MARIA DA SILVA");

    // Resetting the selection clears the order, employers and protocol set above.
    s = {};
    s.tipo = 9;
    r = TRelArquivosEnviados::Imprime(db(), s);
    ASSERT_TRUE(r.documento);
    EXPECT_TRUE(Tem(Paginas(*r.documento)[0], "10,00"));
    // A protocol with no rows gives RE0086 flagged as an error, unlike the empty-database case.
    s.protocolo = "00000000";
    r = TRelArquivosEnviados::Imprime(db(), s);
    EXPECT_EQ(r.codigo, "RE0086");
    EXPECT_TRUE(r.erro);
}

TEST_F(RelatoriosSaldoTest, SolicitacoesDeSaldoEDeReenvio) {
    // An empty selection takes every protocol of the report's own kind.
    TResultadoRelatorio saldo = TRelArqSolicitaSaldo::Imprime(db(), {});
    ASSERT_TRUE(saldo.documento);
    const auto ps = Paginas(*saldo.documento)[0];
    for (const char* t : {"RELAÇÃO DOS ARQUIVOS DE SOLICITAÇÃO DE SALDO RESCISÓRIO ENVIADOS",
                          "012345678901 - OBRA BETA", "PEDRO ALVES", "120.00000.04-7", "01"})
        EXPECT_TRUE(Tem(ps, t)) << t;
    // The balance-request layout has no total or movement columns, although it reads the same
    // sent-file tables.
    EXPECT_FALSE(Tem(ps, "TOTAL RECOLHIDO"));
    EXPECT_FALSE(Tem(ps, "MOVIMENTAÇÃO"));

    TResultadoRelatorio reenvio = TRelArqSolicitaReenvio::Imprime(db(), {});
    ASSERT_TRUE(reenvio.documento);
    const auto pr = Paginas(*reenvio.documento)[0];
    for (const char* t : {"RELATÓRIO PARA CONFERÊNCIA", "RESPONSÁVEL: 11.222.333/0001-81 - ESCRITORIO MODELO", "CNPJ",
                          "10.000.001/0001-90",
                          "85870000012 0 34560239200 3 40615000137 6 84512343213 9", "15/05/2024"})
        EXPECT_TRUE(Tem(pr, t)) << t;

    // Nothing selected: the fixed text, no code.
    TSelecaoEnvio outro;
    // kGama has no balance-request or resend file, so both reports answer with the fixed text and
    // leave codigo empty.
    outro.empresas = {kGama};
    for (const TResultadoRelatorio& r : {TRelArqSolicitaSaldo::Imprime(db(), outro),
                                         TRelArqSolicitaReenvio::Imprime(db(), outro)}) {
        EXPECT_FALSE(r.documento);
        EXPECT_EQ(r.texto, "Não há dados para gerar o relatório");
        EXPECT_TRUE(r.codigo.empty());
    }
}

TEST(ChaveIdentificacao, MascaraDaChaveEMotivo) {
    // A 22-character key (trailing blank dropped) groups as 1-11-8-2; the 23-character key below
    // groups as 2-11-8-2.
    EXPECT_EQ(TRelOcorrenciaChaveIdentificacao::FormataChave("1234567890123456789012 "), "1-23456789012-34567890-12");
    EXPECT_EQ(TRelOcorrenciaChaveIdentificacao::FormataChave("12345678901234567890123"), "12-34567890123-45678901-23");
    // Each "motivo:", in any case, becomes a line break followed by "MOTIVO" with the colon
    // dropped: "motivo:X" gives "\nMOTIVOX".
    EXPECT_EQ(TRelOcorrenciaChaveIdentificacao::QuebraMotivo("REJEITADO Motivo: PIS motivo:X"),
              "REJEITADO \nMOTIVO PIS \nMOTIVOX");
    TOrdemChave o;
    o.empresa = TOrdemChave::Empresa::RazaoSocial;
    o.empresaDecrescente = true;
    o.trabalhador = TOrdemChave::Trabalhador::Admissao;
    // The file identifier always leads, and the employer line follows the chosen employer column,
    // so rows of one employer stay together.
    EXPECT_EQ(TRelOcorrenciaChaveIdentificacao::TextoOrdem(o),
              "RESP.NU_IDENTIFICADOR_ARQUIVO, EMP.NO_RAZAO_SOCIAL DESC, EMP.NU_LINHA_ARQUIVO_EMPRESA, "
              "TRAB.DT_ADMISSAO ASC");
}

// Each selection is kind, file, employer lines and worker lines.
TEST_F(RelatoriosSaldoTest, ChaveIdentificacaoTresSelecoes) {
    using T = TSelecaoChave::Tipo;
    {
        // The whole accepted file: each employer on its page, keys through their masks.
        TResultadoRelatorio r = TRelOcorrenciaChaveIdentificacao::Imprime(db(), {T::Arquivo, 1, {}, {}});
        ASSERT_TRUE(r.documento);
        const auto p = Paginas(*r.documento);
        ASSERT_EQ(p.size(), 2u);
        EXPECT_TRUE(Tem(p[0], "RELATÓRIO DE MOVIMENTAÇÕES ACATADAS"));
        EXPECT_TRUE(Tem(p[0], "RESPONSÁVEL: 11.222.333/0001-81 - ESCRITORIO MODELO"));
        EXPECT_TRUE(Tem(p[0], "ARQUIVO ACATADO \nMOTIVO TUDO CERTO"));
        // In registration order: the CEI first. Pedro has no message: his line is not printed;
        // his employer's message is.
        EXPECT_TRUE(Tem(p[0], "CNPJ/CEI: 012345678901"));
        EXPECT_TRUE(Tem(p[0], "EMPRESA COM RESSALVA \nMOTIVO GUIA PAGA EM ATRASO"));
        EXPECT_FALSE(Tem(p[0], "PEDRO ALVES", true));
        EXPECT_TRUE(Tem(p[1], "CHAVE IDENTIFICAÇÃO: 1-23456789012-34567890-12"));
        EXPECT_TRUE(Tem(p[1], "CHAVE IDENTIFICAÇÃO: 12-34567890123-45678901-23"));
        EXPECT_TRUE(Tem(p[1], "DATA PREV. PAGTO: 30/06/2024"));
        EXPECT_FALSE(Tem(p[1], "CÓDIGO/MENSAGEM DE ERRO:"));
    }
    {
        TResultadoRelatorio r = TRelOcorrenciaChaveIdentificacao::Imprime(db(), {T::Empresas, 1, {5}, {}});
        ASSERT_TRUE(r.documento);
        const auto& linhas = static_cast<TRelOcorrenciaChaveIdentificacao&>(*r.documento).Linhas();
        ASSERT_EQ(linhas.size(), 1u);
        EXPECT_EQ(linhas[0].razaoEmpresa, "OBRA BETA");
    }
    {
        TResultadoRelatorio r = TRelOcorrenciaChaveIdentificacao::Imprime(db(), {T::Trabalhadores, 1, {2}, {4}});
        ASSERT_TRUE(r.documento);
        const auto& linhas = static_cast<TRelOcorrenciaChaveIdentificacao&>(*r.documento).Linhas();
        ASSERT_EQ(linhas.size(), 1u);
        EXPECT_EQ(linhas[0].nome, "JOSE SOUZA");
    }
    {
        // Rejected: the error heading, code and text, no key.
        TResultadoRelatorio r = TRelOcorrenciaChaveIdentificacao::Imprime(db(), {T::Arquivo, 2, {}, {}});
        ASSERT_TRUE(r.documento);
        const auto p = Paginas(*r.documento)[0];
        EXPECT_TRUE(Tem(p, "RELATÓRIO DE MOVIMENTAÇÕES REJEITADAS"));
        // The CEI of the responsible party prints as stored, twelve digits with no mask.
        EXPECT_TRUE(Tem(p, "RESPONSÁVEL: 112223330001 - ESCRITORIO CEI"));
        EXPECT_TRUE(Tem(p, "CÓDIGO/MENSAGEM DE ERRO:"));
        EXPECT_TRUE(Tem(p, "0123 / PIS INEXISTENTE \nMOTIVO CONFERIR"));
        EXPECT_FALSE(Tem(p, "CHAVE IDENTIFICAÇÃO:", true));
    }
    EXPECT_EQ(TRelOcorrenciaChaveIdentificacao::Imprime(db(), {T::Arquivo, 99, {}, {}}).codigo, "RE0086");
    EXPECT_EQ(TRelOcorrenciaChaveIdentificacao::Imprime(db(), {T::Empresas, 1, {7}, {}}).codigo, "RE0086");
}

}  // namespace
