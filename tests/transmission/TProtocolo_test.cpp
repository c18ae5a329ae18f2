// Protocols against the delivered database: the placeholder renamed with its lines, employers
// and workers, the lists, return marking, database failures, and the check-code companion.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>
#include <functional>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/Datas.h"
#include "core/TMensagens.h"
#include "support/BancoTeste.h"
#include "transmission/TProtocolo.h"

using namespace quil;
namespace fs = std::filesystem;

namespace {

// Child tables come first and the protocol table last, so deleting in this order satisfies the
// foreign keys to QMDTBG13_PROTOCOLO, such as FK_QMDTBG14_QMDTBG13.
const char* const kTabelas[] = {"QMDTBG14_OCORRENCIA_GUIA", "QMDTBG16_ENVIO_EMPREGADO", "QMDTBG15_ENVIO_EMPRESA",
                                "QMDTBG13_PROTOCOLO"};
// Two employer registration numbers that key the employer rows and group the worker rows in the
// tests.
const int64_t kCnpjA = 11222333000181, kCnpjB = 44555666000190;
// A 48-digit typeable line; tests store it on employer rows and match returns and processing dates
// by it.
const std::string kLinha = "858700000120345602392003406150001376845123432139";

class Protocolos : public ::testing::Test {
protected:
    // One temporary database serves the whole suite, so isolation between tests depends on
    // TearDown emptying the tables.
    static void SetUpTestSuite() { banco_ = new teste::BancoTemporario(); }
    static void TearDownTestSuite() {
        delete banco_;
        banco_ = nullptr;
    }
    // Points the error log at the temporary folder, so LogErro can read what a failed operation
    // wrote.
    void SetUp() override { DefineArquivoLogErro(banco_->Pastas().LogErro()); }
    void TearDown() override {
        for (const char* t : kTabelas) db().ExecSQL(std::string("DELETE FROM ") + t);
    }
    static TIbxUtils& db() { return banco_->db(); }

    // Rows of a table under a protocol number (any send time).
    static int64_t Linhas(const char* tabela, const std::string& protocolo) {
        return db()
            .Query(std::string("SELECT COUNT(*) FROM ") + tabela + " WHERE CO_PROTOCOLO = ?", {protocolo})
            ->Field(0)
            .AsInt64();
    }
    // Inserts a protocol row with a fixed certificate. A failed ASSERT here returns only from this
    // helper, printing the message code, not from the calling test.
    static void Envia(const std::string& protocolo, TDateTime envio, int tipo, const std::string& identificador) {
        TProtocolo p(db());
        p.CodigoProtocolo = protocolo;
        p.DataEnvioProtocolo = envio;
        p.NumeroTipoArquivo = tipo;
        p.IdentificadorArquivo = identificador;
        p.CertificadoDigital = "01112223330001810000000000";
        ASSERT_TRUE(p.Inclui()) << p.CodigoMensagem();
    }
    // Reads the whole error log as text, so tests can search it for the engine's message.
    static std::string LogErro() {
        std::ifstream f(banco_->Pastas().LogErro());
        std::ostringstream s;
        s << f.rdbuf();
        return s.str();
    }

    // Declared inline so the static pointer needs no definition outside the class.
    static inline teste::BancoTemporario* banco_ = nullptr;
};

// The date part plus the fraction of a day for the time, the usual TDateTime encoding.
TDateTime Momento(int ano, int mes, int dia, int hora, int minuto, int segundo = 0) {
    return EncodeDate(ano, mes, dia) + EncodeTime(hora, minuto, segundo);
}

// A termination file is written under the placeholder and renamed after the send: every line,
// employer and worker row follows the new key, and deleting the protocol takes them along.
TEST_F(Protocolos, ProvisorioLevaLinhasEmpresasETrabalhadoresAoSerConfirmadoEExcluido) {
    TProtocolo p(db());
    p.NumeroTipoArquivo = tpRescisao;
    p.CertificadoDigital = "01112223330001810000000000";
    // The placeholder insert fixes the key at "XX" and the send date at 1 January 2004, as the
    // next checks show; later rows use these values as their key.
    ASSERT_TRUE(p.IncluiProvisorio()) << p.CodigoMensagem();
    const std::string xx = p.CodigoProtocolo;
    const TDateTime provisoria = p.DataEnvioProtocolo;
    EXPECT_EQ(xx, "XX");
    EXPECT_EQ(provisoria, EncodeDate(2004, 1, 1));
    const TDateTime pagamento = EncodeDate(2024, 5, 15), admissao = EncodeDate(2015, 3, 2);
    ASSERT_TRUE(p.IncluiLinha(1, std::string(500, '0')));
    ASSERT_TRUE(p.IncluiLinha(2, std::string(500, '1')));
    ASSERT_TRUE(p.IncluiEmpresaEnvio(xx, 1, NullDate, "", 0, "PADARIA BOA", kCnpjA, provisoria));
    ASSERT_TRUE(p.IncluiEmpresaEnvio(xx, 1, NullDate, "", 0, "OFICINA D'OURO", kCnpjB, provisoria));
    // ANA and BRUNO, under employer A, add up to 0.3; CARLA alone, under B, gives 1234567.89.
    // TotalizaEmpresas writes these sums, read back with a comma as "0,3" and "1234567,89".
    ASSERT_TRUE(p.IncluiEmpregadoEnvio(xx, 1, 0.10, "I1", pagamento, "ANA", kCnpjA, 12056789014, 1, admissao, provisoria));
    ASSERT_TRUE(p.IncluiEmpregadoEnvio(xx, 1, 0.20, "I1", pagamento, "BRUNO", kCnpjA, 12056789022, 1, admissao, provisoria));
    ASSERT_TRUE(p.IncluiEmpregadoEnvio(xx, 1, 1234567.89, "", NullDate, "CARLA", kCnpjB, 12056789030, 1, admissao,
                                       provisoria));
    // Only the payment date and the line are given, for employer A; employer B keeps its empty
    // line and NullDate.
    ASSERT_TRUE(p.AlteraEmpresaEnvio(xx, 1, pagamento, kLinha, 0, "", kCnpjA, provisoria));
    ASSERT_TRUE(p.TotalizaEmpresas());

    // The dotted number is stored without dots: "1234.5678.9012" becomes "123456789012".
    p.CodigoProtocolo = "1234.5678.9012";
    p.IdentificadorArquivo = "000000000000042";
    p.DataEnvioProtocolo = Momento(2024, 5, 20, 14, 3, 27);
    ASSERT_TRUE(p.ConfirmaProvisorio()) << p.CodigoMensagem();
    EXPECT_EQ(p.CodigoProtocolo, "123456789012");
    // No row in any of the four tables is left under the placeholder key.
    for (const char* t : kTabelas) {
        SCOPED_TRACE(t);
        EXPECT_EQ(Linhas(t, "XX"), 0);
    }
    EXPECT_EQ(Linhas("QMDTBG13_PROTOCOLO", "123456789012"), 1);
    EXPECT_EQ(Linhas("QMDTBG14_OCORRENCIA_GUIA", "123456789012"), 2);
    EXPECT_EQ(Linhas("QMDTBG15_ENVIO_EMPRESA", "123456789012"), 2);
    EXPECT_EQ(Linhas("QMDTBG16_ENVIO_EMPREGADO", "123456789012"), 3);
    // Every worker row carries the new send instant, down to the second.
    auto envio = db().Query("SELECT DISTINCT DT_ENVIO_PROTOCOLO FROM QMDTBG16_ENVIO_EMPREGADO");
    ASSERT_EQ(envio->RecordCount(), 1);
    EXPECT_EQ(envio->Field(0).AsString(), "20/05/2024 14:03:27");

    // What the sent-files screen reads back, under the new number.
    auto empresas = p.EmpresasEnviadas("1234.5678.9012");
    ASSERT_TRUE(empresas);
    ASSERT_EQ(empresas->RecordCount(), 2);
    for (empresas->First(); !empresas->Eof(); empresas->Next()) {
        const bool a = empresas->FieldByName("NU_INSCRICAO_ENVIO").AsInt64() == kCnpjA;
        SCOPED_TRACE(a ? "A" : "B");
        EXPECT_EQ(empresas->FieldByName("VR_TOTAL_RECOLHIDO").AsString(), a ? "0,3" : "1234567,89");
        EXPECT_EQ(empresas->FieldByName("NO_RAZAO_SOCIAL").AsString(), a ? "PADARIA BOA" : "OFICINA D'OURO");
        // AlteraEmpresaEnvio touched only what it was given.
        EXPECT_EQ(empresas->FieldByName("CO_BARRAS_ENVIO_EMPRESA").AsString(), a ? kLinha : "");
        EXPECT_EQ(empresas->FieldByName("DT_RECOLHIMENTO_ENVIO_EMPRESA").AsDateTime(), a ? pagamento : NullDate);
    }
    auto trabalhadores = p.EmpregadosEnviados("123456789012", kCnpjA);
    ASSERT_TRUE(trabalhadores);
    EXPECT_EQ(trabalhadores->RecordCount(), 2);
    // CARLA was given an empty movement code and NullDate; both are stored as SQL NULL, not as
    // empty text or a zero date.
    auto semMovimento = db().Query("SELECT CO_MOVIMENTACAO, DT_MOVIMENTACAO FROM QMDTBG16_ENVIO_EMPREGADO "
                                   "WHERE NU_PIS_ENVIO = 12056789030");
    EXPECT_TRUE(semMovimento->Field(0).IsNull());
    EXPECT_TRUE(semMovimento->Field(1).IsNull());

    // No placeholder left: a second confirmation renames nothing and must not answer success.
    TProtocolo outro(db());
    outro.CodigoProtocolo = "99999999";
    outro.DataEnvioProtocolo = Momento(2024, 5, 21, 8, 0);
    // With no placeholder row left, confirmation answers false with message 0250 and creates no
    // row under the new number.
    EXPECT_FALSE(outro.ConfirmaProvisorio());
    EXPECT_EQ(outro.CodigoMensagem(), "0250");
    EXPECT_EQ(Linhas("QMDTBG13_PROTOCOLO", "99999999"), 0);

    ASSERT_TRUE(outro.CarregaPorProtocolo("1234.5678.9012"));
    ASSERT_EQ(outro.QuantidadeRegistros(), 1);
    EXPECT_EQ(outro.IdentificadorArquivo, "000000000000042");
    // The description is derived from the rescission type number.
    EXPECT_EQ(outro.DescricaoArquivo, "Arquivo de Recolhimento Rescisório");
    // Deleting the protocol removes every dependent row, leaving all four tables empty.
    outro.Exclui();
    for (const char* t : kTabelas) {
        SCOPED_TRACE(t);
        EXPECT_EQ(teste::ContaLinhas(db(), t), 0);
    }
}

TEST_F(Protocolos, InclusaoGuardaNumeroSemPontosEAchaTipoPelaDescricao) {
    TProtocolo p(db());
    p.CodigoProtocolo = "1234.5678";
    p.DataEnvioProtocolo = Momento(2024, 6, 1, 9, 30, 5);
    p.DescricaoArquivo = "Solicitação de Saldo Rescisório";
    // A blank identifier is stored as NULL, as is the unset certificate; the valid flag starts as
    // "S" and the type comes from the description.
    p.IdentificadorArquivo = " ";
    ASSERT_TRUE(p.Inclui()) << p.CodigoMensagem();
    auto r = db().Query("SELECT CO_PROTOCOLO, NU_ARQUIVO, IC_ARQUIVO_VALIDO, NU_IDENTIFICADOR_ARQUIVO, "
                        "CO_CERTIFICADO_DIGITAL, DT_RETORNO_PROTOCOLO FROM QMDTBG13_PROTOCOLO");
    ASSERT_EQ(r->RecordCount(), 1);
    EXPECT_EQ(r->Field(0).AsString(), "12345678");
    EXPECT_EQ(r->Field(1).AsInteger(), tpSolicitacaoSaldo);
    EXPECT_EQ(r->Field(2).AsString(), "S");
    EXPECT_TRUE(r->Field(3).IsNull());
    EXPECT_TRUE(r->Field(4).IsNull());
    EXPECT_TRUE(r->Field(5).IsNull());

    TProtocolo lido(db());
    ASSERT_TRUE(lido.CarregaPorProtocolo("12345678"));
    ASSERT_EQ(lido.QuantidadeRegistros(), 1);
    EXPECT_EQ(lido.DataEnvioProtocolo, p.DataEnvioProtocolo);
    EXPECT_EQ(lido.DataRetornoProtocolo, NullDate);
    EXPECT_EQ(lido.DescricaoArquivo, "Solicitação de Saldo Rescisório");
    // An unknown number is not a failure: the load answers true with zero records.
    ASSERT_TRUE(lido.CarregaPorProtocolo("87654321"));
    EXPECT_EQ(lido.QuantidadeRegistros(), 0);
}

TEST_F(Protocolos, ListaPorTiposOrdenaPelaDescricaoDoTipoEDepoisPeloEnvio) {
    // Descriptions in byte order: Arquivo de Recolhimento (3) < Retransmissão (9)
    // < Solicitação de Reenvio (6) < Solicitação de Saldo (7).
    Envia("7", Momento(2024, 1, 1, 8, 0), tpSolicitacaoSaldo, "70");
    // Inserted out of order on purpose. With all types, 3a (February) precedes 3b (March) within
    // one description, while 9 (2022) follows them despite being older, because description
    // decides first.
    Envia("3b", Momento(2024, 3, 1, 8, 0), tpRescisao, "31");
    Envia("6", Momento(2023, 1, 1, 8, 0), tpReenvio, "60");
    Envia("9", Momento(2022, 1, 1, 8, 0), tpRetransmissao, "90");
    Envia("3a", Momento(2024, 2, 1, 8, 0), tpRescisao, "30");
    const struct {
        std::vector<int32_t> tipos;
        std::vector<std::string> ordem;
    } casos[] = {
        {{3, 6, 7, 9}, {"3a", "3b", "9", "6", "7"}},
        {{6}, {"6"}},
        {{9, 3}, {"3a", "3b", "9"}},
        {{}, {}},
    };
    // The {9, 3} case shows the order of the type list does not matter; the empty list answers
    // true with no rows.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.ordem.size());
        TProtocolo p(db());
        ASSERT_TRUE(p.CarregaPorTipos(c.tipos));
        std::vector<std::string> lidos;
        for (p.PrimeiroRegistro(); !p.Fim(); p.ProximoRegistro()) lidos.push_back(p.CodigoProtocolo);
        EXPECT_EQ(lidos, c.ordem);
    }
}

TEST_F(Protocolos, RetornoPorIdentificadorMarcaValidadeEData) {
    Envia("111", Momento(2024, 1, 1, 8, 0), tpSolicitacaoSaldo, "500");
    Envia("222", Momento(2024, 1, 2, 8, 0), tpSolicitacaoSaldo, "501");
    TProtocolo p(db());
    p.IdentificadorArquivo = "500";
    // False marks the file invalid ("N") and stores the given return date.
    ASSERT_TRUE(p.MarcaRetorno(false, Momento(2024, 1, 5, 10, 0)));
    p.IdentificadorArquivo = "501";
    const TDateTime antes = Agora();
    // A zero date makes the return date come from the server's clock.
    ASSERT_TRUE(p.MarcaRetorno(true, 0));
    auto r = db().Query("SELECT CO_PROTOCOLO, IC_ARQUIVO_VALIDO, DT_RETORNO_PROTOCOLO, NU_ARQUIVO "
                        "FROM QMDTBG13_PROTOCOLO ORDER BY CO_PROTOCOLO");
    // Ordering by protocol puts 111 first; its file type stays as it was inserted.
    EXPECT_EQ(r->FieldByName("IC_ARQUIVO_VALIDO").AsString(), "N");
    EXPECT_EQ(r->FieldByName("DT_RETORNO_PROTOCOLO").AsDateTime(), Momento(2024, 1, 5, 10, 0));
    EXPECT_EQ(r->FieldByName("NU_ARQUIVO").AsInteger(), tpSolicitacaoSaldo);
    r->Next();
    EXPECT_EQ(r->FieldByName("IC_ARQUIVO_VALIDO").AsString(), "S");
    // The server's clock: the same machine here, so within a minute of ours.
    EXPECT_NEAR(r->FieldByName("DT_RETORNO_PROTOCOLO").AsDateTime(), antes, 1.0 / 1440);

    p.IdentificadorArquivo = "999";
    // An identifier no protocol has answers false with message 0348.
    EXPECT_FALSE(p.MarcaRetorno(true, 0));
    EXPECT_EQ(p.CodigoMensagem(), "0348");
}

// A processed guide marks the protocol that sent its typeable line, never the resend request
// that lists the same line, and a line nobody sent changes nothing.
TEST_F(Protocolos, RetornoPorLinhaDigitavelIgnoraSolicitacaoDeReenvio) {
    const TDateTime reenvio = Momento(2024, 7, 1, 8, 0), rescisao = Momento(2024, 6, 1, 8, 0);
    TProtocolo p(db());
    Envia("REENVIO", reenvio, tpReenvio, "1");
    // The resend request carries the same line as the rescission added later, so the test can show
    // which one a return marks.
    ASSERT_TRUE(p.IncluiEmpresaEnvio("REENVIO", 1, NullDate, kLinha, 0, "PADARIA BOA", kCnpjA, reenvio));
    auto marcado = [](const std::string& protocolo) {
        return !db()
                    .Query("SELECT DT_RETORNO_PROTOCOLO FROM QMDTBG13_PROTOCOLO WHERE CO_PROTOCOLO = ?", {protocolo})
                    ->Field(0)
                    .IsNull();
    };
    // Only the resend request holds the line: nothing to mark.
    EXPECT_TRUE(p.MarcaRetornoPorCodigoBarras(kLinha));
    EXPECT_FALSE(marcado("REENVIO"));

    Envia("RESCISAO", rescisao, tpRescisao, "77");
    // The rescission row has the line and a payment date; marking by line reaches only this
    // protocol.
    ASSERT_TRUE(p.IncluiEmpresaEnvio("RESCISAO", 1, EncodeDate(2024, 6, 3), kLinha, 0, "PADARIA BOA", kCnpjA, rescisao));
    EXPECT_TRUE(p.MarcaRetornoPorCodigoBarras(kLinha)) << p.CodigoMensagem();
    EXPECT_TRUE(marcado("RESCISAO"));
    EXPECT_FALSE(marcado("REENVIO"));

    // A line that no protocol sent still answers true.
    EXPECT_TRUE(p.MarcaRetornoPorCodigoBarras(std::string(48, '7')));
    // Both employer rows hold the line, the resend's and the rescission's, so every row read below
    // must show the processing date.
    ASSERT_TRUE(p.DefineProcessamento(kLinha, EncodeDate(2024, 6, 10)));
    auto proc = db().Query("SELECT DT_PROCESSAMENTO FROM QMDTBG15_ENVIO_EMPRESA");
    for (proc->First(); !proc->Eof(); proc->Next()) EXPECT_EQ(proc->Field(0).AsString(), "10/06/2024");
}

TEST_F(Protocolos, TotalizacaoSemTrabalhadoresNaoMudaNada) {
    const TDateTime envio = Momento(2024, 6, 1, 8, 0);
    Envia("555", envio, tpRescisao, "1");
    TProtocolo p(db());
    ASSERT_TRUE(p.CarregaPorProtocolo("555"));
    ASSERT_TRUE(p.IncluiEmpresaEnvio("555", 1, NullDate, "", 0, "PADARIA BOA", kCnpjA, envio));
    // The employer total is set directly to 99.5 with no worker rows beneath it.
    ASSERT_TRUE(p.AlteraEmpresaEnvio("555", 1, NullDate, "", 99.5, "", kCnpjA, envio));
    // With no workers to add up, totalling answers false and leaves the stored 99.5 untouched.
    EXPECT_FALSE(p.TotalizaEmpresas());
    EXPECT_EQ(db().Query("SELECT VR_TOTAL_RECOLHIDO FROM QMDTBG15_ENVIO_EMPRESA")->Field(0).AsString(), "99,5");
}

// Writes answer false with "0144" and leave the engine's text in LogErro.log; Exclui and
// TotalizaEmpresas raise for the caller to roll back.
TEST_F(Protocolos, FalhasDoBancoVaoAoLogEComoDiz0144) {
    const TDateTime envio = Momento(2024, 6, 1, 8, 0);
    Envia("555", envio, tpRescisao, "1");
    TProtocolo p(db());
    ASSERT_TRUE(p.CarregaPorProtocolo("555"));
    ASSERT_TRUE(p.IncluiEmpresaEnvio("555", 1, NullDate, kLinha, 0, "PADARIA BOA", kCnpjA, envio));
    ASSERT_TRUE(p.IncluiEmpregadoEnvio("555", 1, 10, "", NullDate, "ANA", kCnpjA, 12056789014, 1,
                                       EncodeDate(2015, 3, 2), envio));

    // The same key twice, and a line under a protocol that does not exist.
    TProtocolo repetido(db());
    repetido.CodigoProtocolo = "555";
    repetido.DataEnvioProtocolo = envio;
    repetido.NumeroTipoArquivo = tpRescisao;
    // The same protocol key twice breaks the primary key, whose constraint name the log must hold.
    EXPECT_FALSE(repetido.Inclui());
    EXPECT_EQ(repetido.CodigoMensagem(), "0144");
    EXPECT_NE(LogErro().find("PK_QMDTBG13"), std::string::npos) << LogErro();
    // No protocol 666 exists, so inserting a line under it breaks the foreign key.
    repetido.CodigoProtocolo = "666";
    EXPECT_FALSE(repetido.IncluiLinha(1, "X"));
    EXPECT_EQ(repetido.CodigoMensagem(), "0144");
    EXPECT_NE(LogErro().find("FK_QMDTBG14_QMDTBG13"), std::string::npos);

    // These triggers make each later update or delete of protocols, and each update of employer
    // rows, fail inside the engine with a known text to look for in the log.
    db().ExecSQL("CREATE EXCEPTION E_TESTE_PROTOCOLO 'falha de teste do protocolo'");
    db().ExecSQL("CREATE TRIGGER TG_TESTE_PROT FOR QMDTBG13_PROTOCOLO BEFORE UPDATE OR DELETE AS "
                 "BEGIN EXCEPTION E_TESTE_PROTOCOLO; END");
    db().ExecSQL("CREATE TRIGGER TG_TESTE_EMPR FOR QMDTBG15_ENVIO_EMPRESA BEFORE UPDATE AS "
                 "BEGIN EXCEPTION E_TESTE_PROTOCOLO; END");
    struct Caso {
        const char* nome;
        std::function<bool()> opera;  // answers the operation's result; throws when it raises
        bool lanca;
    };
    const Caso casos[] = {
        {"Altera", [&] { return p.Altera(); }, false},
        {"MarcaRetorno", [&] { p.IdentificadorArquivo = "1"; return p.MarcaRetorno(true, 0); }, false},
        {"AlteraEmpresaEnvio", [&] { return p.AlteraEmpresaEnvio("555", 1, NullDate, kLinha, 0, "", kCnpjA, envio); },
         false},
        {"DefineProcessamento", [&] { return p.DefineProcessamento(kLinha, EncodeDate(2024, 6, 2)); }, false},
        {"Exclui", [&] { p.Exclui(); return true; }, true},
        {"TotalizaEmpresas", [&] { return p.TotalizaEmpresas(); }, true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // The log is truncated before each case, so the search finds only this case's text.
        std::ofstream(banco_->Pastas().LogErro(), std::ios::trunc).close();
        if (c.lanca) {
            // These operations raise EBancoDados instead of answering false, yet still set 0144
            // and write the log first.
            EXPECT_THROW(c.opera(), EBancoDados);
        } else {
            EXPECT_FALSE(c.opera());
        }
        EXPECT_EQ(p.CodigoMensagem(), "0144");
        EXPECT_NE(LogErro().find("falha de teste do protocolo"), std::string::npos) << LogErro();
    }
    // The database is shared by the whole suite, so the triggers and exception are dropped to keep
    // later tests from failing.
    db().ExecSQL("DROP TRIGGER TG_TESTE_PROT");
    db().ExecSQL("DROP TRIGGER TG_TESTE_EMPR");
    db().ExecSQL("DROP EXCEPTION E_TESTE_PROTOCOLO");
}

// ---------------------------------------------------------------- check code

class CodigoVerificacao : public ::testing::Test {
protected:
    void SetUp() override {
        char modelo[] = "/tmp/quil_vr1_XXXXXX";
        ASSERT_NE(::mkdtemp(modelo), nullptr);
        // A trailing slash lets file names be appended directly.
        pasta_ = std::string(modelo) + "/";
    }
    void TearDown() override { fs::remove_all(pasta_); }

    // A file last written at a local wall-clock time.
    static void Cria(const std::string& caminho, int ano, int mes, int dia, int hora, int minuto, int segundo = 0) {
        std::ofstream(caminho, std::ios::binary) << "conteudo\r\n";
        std::tm t{};
        t.tm_year = ano - 1900;
        t.tm_mon = mes - 1;
        t.tm_mday = dia;
        t.tm_hour = hora;
        t.tm_min = minuto;
        t.tm_sec = segundo;
        // -1 lets mktime decide whether daylight saving applies, so the fields are read as local
        // wall-clock time.
        t.tm_isdst = -1;
        const timespec tempos[2] = {{std::mktime(&t), 0}, {std::mktime(&t), 0}};
        // AT_FDCWD resolves a relative path against the working directory; flags 0 follow symbolic
        // links.
        ASSERT_EQ(::utimensat(AT_FDCWD, caminho.c_str(), tempos, 0), 0);
    }

    std::string pasta_;
};

TEST_F(CodigoVerificacao, DaHoraDaUltimaGravacaoComDezDigitosOuMais) {
    const struct {
        int ano, mes, dia, hora, minuto, segundo;
        const char* codigo;
    } casos[] = {
        {2026, 12, 8, 11, 20, 59, "0036000300"},  // seconds do not count
        {2004, 1, 1, 0, 0, 0, "0000001251"},
        // 2·1·2 + 2⁹·3⁹·5⁹ + 2⁵·3³·5⁵ + 9: fourteen digits, written in full.
        {2099, 12, 29, 23, 59, 0, "19683002700013"},
    };
    // Each case rewrites the same file, so only its timestamp changes between calls.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.codigo);
        const std::string arquivo = pasta_ + "ARQ.VRN";
        Cria(arquivo, c.ano, c.mes, c.dia, c.hora, c.minuto, c.segundo);
        EXPECT_EQ(TProtocolo::CodigoVerificacao(arquivo), c.codigo);
    }
    // A missing file gives an empty code.
    EXPECT_EQ(TProtocolo::CodigoVerificacao(pasta_ + "NAOEXISTE.VRN"), "");
}

TEST_F(CodigoVerificacao, CompanheiroTemUmaLinhaComOCodigoDoArquivoDeDados) {
    Cria(pasta_ + "RESCISAO.VRN", 2026, 12, 8, 11, 20);
    // Takes the base path without extension: it reads base.VRN and writes base.VR1 holding the
    // code followed by CRLF.
    ASSERT_TRUE(TProtocolo::GravaCodigoVerificacao(pasta_ + "RESCISAO"));
    std::ifstream f(pasta_ + "RESCISAO.VR1", std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    EXPECT_EQ(s.str(), "0036000300\r\n");

    // Without a .VRN file, it answers false and creates no .VR1.
    EXPECT_FALSE(TProtocolo::GravaCodigoVerificacao(pasta_ + "SEMDADOS"));
    EXPECT_FALSE(fs::exists(pasta_ + "SEMDADOS.VR1"));
}

}  // namespace
