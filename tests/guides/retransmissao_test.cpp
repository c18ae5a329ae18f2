// A sent termination file transmitted again, on real databases: the new file differs from the
// stored one only where it must, the kind-9 protocol, its guides and sent rows are recorded
// together or not at all, the component's refusals come back as their codes, and neither file
// stays in the exchange folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "calculation/TImportaIndices.h"
#include "calculation/TPacoteSintetico.h"
#include "core/TAplicacao.h"
#include "files/GeradorFolha.h"
#include "files/LeiauteRescisorio.h"
#include "files/TArqFolha.h"
#include "guides/CodigoBarras.h"
#include "guides/TArqRescisorio.h"
#include "guides/TRetransmissao.h"
#include "support/BancoTeste.h"
#include "transmission/IConectividade.h"
#include "transmission/TProtocolo.h"

using namespace quil;
namespace fs = std::filesystem;
namespace rs = quil::rescisorio;

namespace {

// Takes day, month and year in that order and passes them to EncodeDate, which wants the year
// first; D(15, 5, 2024) is 15 May 2024.
TDateTime D(int d, int m, int a) { return EncodeDate(a, m, d); }

// Connectivity double. EnviarQUIL counts its calls, reads back the file it is given and that
// file's .VR1 companion, and returns the configured result. The other operations return fixed
// codes. Tests change the public fields to choose the answers.
class TConectividadeDupla : public IConectividade {
public:
    // Code returned by EnviarQUIL. Only when it is 0 are the protocol and send date written to the
    // caller's out-parameters.
    int32_t resultado = 0;
    // Given in dotted form. The tests expect it recorded and returned without the dots: after
    // "9999.8888.7777.6666" is answered, rows are looked up under '9999888877776666'.
    std::string protocolo = "1234.5678.9012.3456";
    // Send time as text. The protocol test expects "21/05/2024 08:09:10" to be stored as that date
    // and time.
    std::string data = "20/05/2024 10:11:12";
    // Whole content of the file as it was at the moment of sending. The tests split it into lines
    // and compare it byte by byte.
    std::string enviado;
    // Read during the send because the exchange folder is expected to be empty once Transmite
    // returns.
    std::string companheiro;
    // Value handed out by ObterInfoCertQUIL. The refusal test swaps it to get codes 0380 and 0261.
    // The protocol test expects this exact text in CO_CERTIFICADO_DIGITAL.
    std::string certificado = "0199887766000105CERTTESTE1";
    // Counts refused sends too. The refusal tests use it to show that a check stopped the process
    // before anything was sent.
    int envios = 0;
    int32_t EnviarQUIL(const std::string& arquivo, std::string& dataEnvio, std::string& p, const std::string& tipo,
                       const std::string&) override {
        ++envios;
        // Every send in these tests must use type "GER".
        EXPECT_EQ(tipo, "GER");
        std::ifstream f(arquivo, std::ios::binary);
        std::ostringstream s;
        s << f.rdbuf();
        enviado = s.str();
        // The companion has the same path as the sent file, with the extension replaced by .VR1.
        std::ifstream c(fs::path(arquivo).replace_extension(".VR1"), std::ios::binary);
        std::ostringstream sc;
        sc << c.rdbuf();
        companheiro = sc.str();
        // On a nonzero result the out-parameters are left untouched, so the caller gets no
        // protocol to record.
        if (resultado == 0) {
            p = protocolo;
            dataEnvio = data;
        }
        return resultado;
    }
    int32_t ReceberQUIL(const std::string&) override { return 1; }
    int32_t ConsultarQUIL(std::vector<TArquivoDisponivel>&, const std::string&, int16_t, const std::string&) override {
        return 999;
    }
    int32_t ObterArqMsgQUIL(int32_t, std::string&, const std::string&) override { return 999; }
    int32_t ExcluirQUIL(int32_t, const std::string&) override { return 0; }
    // Reports the certificate with 0, or answers 1 when it is empty; the component turns that 1
    // into code 0261.
    int32_t ObterInfoCertQUIL(std::string& c) override {
        c = certificado;
        return certificado.empty() ? 1 : 0;
    }
};

// Two employers of two links each closed and sent under protocol 1234567890123456; the
// retransmission is then answered with another protocol.
class RetransmissaoTest : public ::testing::Test {
protected:
    // Imports a synthetic index package, then generates and imports a payroll file with 2
    // employers of 2 links each, and puts every link in the collection. It then sends a
    // termination file through the double and keeps its lines. Finally it changes the double's
    // answers so that the retransmission gets a different protocol and date.
    void SetUp() override {
        TOpcoesPacoteSintetico pacote;
        pacote.edital = D(1, 5, 2024);
        pacote.anoInicialDiasUteis = 2023;
        pacote.anoInicialCompetencias = 2010;
        const std::string zip = banco_.Pastas().Quil() + "IndicesZEVO.zip";
        GravaPacoteSintetico(zip, pacote);
        // Importa returns "0074" for this package. Any other code aborts the setup.
        ASSERT_EQ(TImportaIndices(db(), banco_.Pastas().Temp()).Importa(zip), "0074");
        TOpcoesGeradorFolha op;
        op.empregadores = 2;
        op.vinculosPorEmpregador = 2;
        op.recolhimento = D(15, 5, 2024);
        const std::string caminho = banco_.Pastas().Quil() + "ZEVO.RE";
        ASSERT_TRUE(GravaArquivoFolha(caminho, op));
        TArqFolha a(db());
        a.NomeArquivo = caminho;
        ASSERT_TRUE(a.Importa());
        // State 1 puts all four links in the collection, so Processa writes both employers'
        // guides.
        db().ExecSQL("UPDATE QMDTBG04_VINCULO_EMPREGATICIO SET IC_ESTADO_MOVIMENTO = 1");
        // The payment date is read back from the imported data so that the termination file and
        // its guides use it.
        TAplicacao::Instancia().DefineDataPagamento(TAplicacao::LeDataPagamento(db()));
        fs::create_directories(troca_);
        TArqRescisorio r(db(), conectividade_);
        r.PastaTemp = troca_;
        r.CriaCursor();
        // Prints the component's message code when processing fails.
        ASSERT_TRUE(r.Processa()) << r.CodigoMensagem();
        original_ = TArquivo::DivideLinhas(conectividade_.enviado);
        // The byte comparisons index the original by line, so it must at least have the expected
        // shape.
        ASSERT_GE(original_.size(), 12u);
        // The same instant as the first answer's "20/05/2024 10:11:12". Together with the
        // protocol, Transmite uses it to pick out the stored file.
        envio_ = D(20, 5, 2024) + EncodeTime(10, 11, 12);
        conectividade_.protocolo = "9999.8888.7777.6666";
        conectividade_.data = "21/05/2024 08:09:10";
        // Cleared so that a case refused before sending is left with nothing captured.
        conectividade_.enviado.clear();
    }
    TIbxUtils& db() { return banco_.db(); }
    // Returns the first column of the first row as int64; meant for COUNT queries.
    int64_t Conta(const std::string& sql, const Parametros& p = {}) { return db().Query(sql, p)->Field(0).AsInt64(); }
    // Each call builds a new TRetransmissao, so no state carries between calls. It always asks for
    // the original protocol and send time, passing the optional confirmation callback and the
    // before-commit hook.
    TResultadoRetransmissao Transmite(std::function<bool(const std::string&)> confirma = {}) {
        TRetransmissao t(db(), conectividade_);
        t.Pasta = troca_;
        t.AntesDoCommit = antesDoCommit_;
        return t.Transmite("1234.5678.9012.3456", envio_, confirma);
    }
    // Counts the rows of a table recorded under the retransmission's protocol, in its undotted
    // form.
    int64_t Retransmitidos(const std::string& tabela) {
        return Conta("SELECT COUNT(*) FROM " + tabela + " WHERE CO_PROTOCOLO = '9999888877776666'");
    }
    // Checks that a failed retransmission left the state of the first send in place. There is one
    // protocol row, no rows under the new protocol, 2 totalizing guides (one per employer), 4
    // individual guides (one per link), and an empty exchange folder.
    void NadaDaRetransmissao() {
        EXPECT_EQ(Conta("SELECT COUNT(*) FROM QMDTBG13_PROTOCOLO"), 1);
        EXPECT_EQ(Retransmitidos("QMDTBG15_ENVIO_EMPRESA"), 0);
        EXPECT_EQ(Retransmitidos("QMDTBG16_ENVIO_EMPREGADO"), 0);
        EXPECT_EQ(Conta("SELECT COUNT(*) FROM QMDTBG08_GUIA_TOTALIZADORA"), 2);
        EXPECT_EQ(Conta("SELECT COUNT(*) FROM QMDTBG09_GUIA_INDIVIDUAL"), 4);
        EXPECT_TRUE(fs::is_empty(troca_));
    }

    teste::BancoTemporario banco_;
    // Declared after banco_, so it is initialized after it and can ask banco_ for its folders.
    std::string troca_ = banco_.Pastas().Quil() + "TROCA";
    TConectividadeDupla conectividade_;
    std::vector<std::string> original_;
    TDateTime envio_ = NullDate;
    // Empty by default. The failure test sets it to a function that throws just before the commit.
    std::function<void()> antesDoCommit_;
};

TEST_F(RetransmissaoTest, ArquivoNovoSoMudaIdentificadoresEDigitosERegistraProtocolo9) {
    const auto r = Transmite();
    ASSERT_TRUE(r.Sucesso()) << r.Codigo;
    EXPECT_EQ(r.Codigo, "0005");
    EXPECT_EQ(r.Protocolo, "9999888877776666");
    const auto novo = TArquivo::DivideLinhas(conectividade_.enviado);
    // Retransmission must keep the line count of the stored file.
    ASSERT_EQ(novo.size(), original_.size());
    // The new file keeps CRLF line endings.
    EXPECT_NE(conectividade_.enviado.find("\r\n"), std::string::npos);
    EXPECT_FALSE(conectividade_.companheiro.empty());

    // Byte by byte: only the header identifier (341-370) and, in each record 10, the barcode's
    // check digit (220), the guide identifier (244-260) and the line's check digits (285-288).
    std::vector<std::string> linhasNovas;
    for (size_t i = 0; i < novo.size(); ++i) {
        ASSERT_EQ(novo[i].size(), 500u) << i;
        const std::string tipo = original_[i].substr(0, 2);
        // Columns are counted from 1, as in the layout, so index c-1 is compared.
        for (size_t c = 1; c <= 500; ++c) {
            if (novo[i][c - 1] == original_[i][c - 1]) continue;
            // Header columns 341-370 hold the file identifier. In a record 10, column 220 is the
            // barcode check digit, 244-260 the guide identifier and 285-288 the line check digits.
            // No other byte may change.
            const bool permitido = (tipo == "00" && c >= 341 && c <= 370) ||
                                   (tipo == "10" && (c == 220 || (c >= 244 && c <= 260) || (c >= 285 && c <= 288)));
            EXPECT_TRUE(permitido) << "registro " << tipo << " linha " << i + 1 << " coluna " << c;
        }
        if (tipo == "10") {
            // The barcode runs over columns 217-260. Its characters from offset 27 are columns
            // 244-260, the guide identifier, which must be new.
            const std::string barras = novo[i].substr(216, 44);
            EXPECT_NE(barras.substr(27), original_[i].substr(243, 17)) << "identificador da guia repetido";
            // The barcode is what the guide builder gives for its amount, date and identifier.
            EXPECT_EQ(barras, CodigoBarrasGuia(rs::LeNumero(barras.substr(4, 11)), D(15, 5, 2024), barras.substr(27)));
            EXPECT_EQ(novo[i].substr(284, 4), DigitosVerificadores(barras));
            // The typable-line form is what the guide tables store in CO_BARRAS.
            linhasNovas.push_back(FormataLinhaDigitavel(barras));
        }
    }
    ASSERT_EQ(linhasNovas.size(), 2u);
    // The two employers' guides must not share an identifier.
    EXPECT_NE(linhasNovas[0].substr(27), linhasNovas[1].substr(27));
    const std::string identificador = novo[0].substr(340, 30);
    EXPECT_NE(identificador, original_[0].substr(340, 30));
    // The identifier is derived from the new header and begins with the 17-character stamp it was
    // built from.
    EXPECT_EQ(identificador, rs::IdentificadorArquivo(novo[0], identificador.substr(0, 17)));
    EXPECT_EQ(r.Identificador, identificador);

    // The kind-9 protocol with the new identifier, its employers under the new lines with the
    // same totals as the original, its workers, and the new guides beside the old ones.
    auto p = db().Query("SELECT NU_ARQUIVO, NU_IDENTIFICADOR_ARQUIVO, DT_ENVIO_PROTOCOLO, CO_CERTIFICADO_DIGITAL "
                        "FROM QMDTBG13_PROTOCOLO WHERE CO_PROTOCOLO = '9999888877776666'");
    ASSERT_EQ(p->RecordCount(), 1);
    // NU_ARQUIVO 9 marks a retransmission protocol.
    EXPECT_EQ(p->Field(0).AsInteger(), 9);
    EXPECT_EQ(p->Field(1).AsString(), identificador);
    EXPECT_NEAR(p->Field(2).AsDateTime(), D(21, 5, 2024) + EncodeTime(8, 9, 10), 1e-6);
    EXPECT_EQ(p->Field(3).AsString(), "0199887766000105CERTTESTE1");
    // Per employer, the new line has one totalizing guide and one individual guide for each of its
    // two links.
    for (const std::string& l : linhasNovas) {
        EXPECT_EQ(Conta("SELECT COUNT(*) FROM QMDTBG08_GUIA_TOTALIZADORA WHERE CO_BARRAS = ?", {l}), 1);
        EXPECT_EQ(Conta("SELECT COUNT(*) FROM QMDTBG09_GUIA_INDIVIDUAL WHERE CO_BARRAS = ?", {l}), 2);
    }
    // Two guides from the first send plus two new ones.
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM QMDTBG08_GUIA_TOTALIZADORA"), 4);
    EXPECT_EQ(Retransmitidos("QMDTBG16_ENVIO_EMPREGADO"), 4);
    // Joins each new employer row to the original row for the same registration, so the totals can
    // be compared.
    auto e = db().Query(
        "SELECT N.CO_BARRAS_ENVIO_EMPRESA, N.VR_TOTAL_RECOLHIDO, O.VR_TOTAL_RECOLHIDO, N.NO_RAZAO_SOCIAL, "
        "N.DT_RECOLHIMENTO_ENVIO_EMPRESA FROM QMDTBG15_ENVIO_EMPRESA N JOIN QMDTBG15_ENVIO_EMPRESA O ON "
        "O.NU_INSCRICAO_ENVIO = N.NU_INSCRICAO_ENVIO AND O.CO_PROTOCOLO = '1234567890123456' "
        "WHERE N.CO_PROTOCOLO = '9999888877776666' ORDER BY N.NU_INSCRICAO_ENVIO");
    ASSERT_EQ(e->RecordCount(), 2);
    // Rows come in registration order. The test expects this to match the order of the record 10
    // lines in the file.
    for (size_t i = 0; !e->Eof(); e->Next(), ++i) {
        EXPECT_EQ(e->Field(0).AsString(), linhasNovas[i]);
        EXPECT_GT(e->Field(1).AsFloat(), 0);
        // New and original totals must agree within half a cent.
        EXPECT_NEAR(e->Field(1).AsFloat(), e->Field(2).AsFloat(), 0.005);
        EXPECT_FALSE(e->Field(3).AsString().empty());
        EXPECT_NEAR(e->Field(4).AsDateTime(), D(15, 5, 2024), 1e-6);
    }
    // The new file's lines are not stored: a kind-9 protocol is not sent again.
    EXPECT_EQ(Retransmitidos("QMDTBG14_OCORRENCIA_GUIA"), 0);
    EXPECT_TRUE(fs::is_empty(troca_));
}

TEST_F(RetransmissaoTest, FalhaAoGravarDesfazTudoEDizOProtocolo) {
    // A database refusal halfway through the worker rows, and one right before the commit.
    db().ExecSQL("CREATE EXCEPTION E_TESTE_RETRANSMISSAO 'falha de teste'");
    // Raises an error only on the new protocol's worker row with the largest PIS. Earlier worker
    // rows are inserted before it, so this checks that they are rolled back too.
    db().ExecSQL("CREATE TRIGGER TR_TESTE_RETRANSMISSAO FOR QMDTBG16_ENVIO_EMPREGADO ACTIVE BEFORE INSERT AS "
                 "BEGIN IF (NEW.CO_PROTOCOLO = '9999888877776666' AND NEW.NU_PIS_ENVIO = (SELECT MAX(NU_PIS) FROM "
                 "QMDTBG03_EMPREGADO)) THEN EXCEPTION E_TESTE_RETRANSMISSAO; END");
    auto r = Transmite();
    EXPECT_EQ(r.desfecho, TResultadoRetransmissao::Desfecho::GravacaoFalhou);
    EXPECT_EQ(r.Codigo, "0537");
    // The code's substitutions are the new protocol and the database's message text.
    ASSERT_EQ(r.Substituicoes.size(), 2u);
    EXPECT_EQ(r.Substituicoes[0], "9999888877776666");
    EXPECT_NE(r.Substituicoes[1].find("falha de teste"), std::string::npos) << r.Substituicoes[1];
    // Two sends, one from SetUp and this one: the file went out and only recording failed, so the
    // error names the protocol received.
    EXPECT_EQ(conectividade_.envios, 2);
    NadaDaRetransmissao();

    db().ExecSQL("DROP TRIGGER TR_TESTE_RETRANSMISSAO");
    // Second failure point: the hook throws after all rows are written but before the commit.
    antesDoCommit_ = [] { throw EBancoDados("conexão perdida"); };
    r = Transmite();
    EXPECT_EQ(r.Codigo, "0537");
    NadaDaRetransmissao();
}

TEST_F(RetransmissaoTest, RespostasDoEnvioViramSeusCodigosENadaSeGrava) {
    struct Caso {
        int32_t resposta;
        const char* codigo;
        const char* substituicao;
    } casos[] = {{1, "0157", nullptr}, {10, "0166", nullptr}, {17, "0173", nullptr}, {18, "0250", nullptr},
                 {42, "0538", "42"},   {-1, "0538", "-1"}};
    for (const Caso& c : casos) {
        conectividade_.resultado = c.resposta;
        const auto r = Transmite();
        EXPECT_EQ(r.desfecho, TResultadoRetransmissao::Desfecho::EnvioRecusado) << c.resposta;
        EXPECT_EQ(r.Codigo, c.codigo) << c.resposta;
        if (c.substituicao) EXPECT_EQ(r.Substituicoes, std::vector<std::string>{c.substituicao});
        // Checked after every case, because the fixture's state carries through the loop.
        NadaDaRetransmissao();
    }
    // Answered 0 without a protocol number: nothing to record it under.
    conectividade_.resultado = 0;
    // A success answer whose protocol has no digits in it.
    conectividade_.protocolo = "..";
    EXPECT_EQ(Transmite().Codigo, "0352");
    NadaDaRetransmissao();
}

TEST_F(RetransmissaoTest, RecusasAntesDoEnvio) {
    // No.
    EXPECT_EQ(Transmite([](const std::string& c) { EXPECT_EQ(c, "0305"); return false; }).desfecho,
              TResultadoRetransmissao::Desfecho::NaoConfirmado);
    // Another establishment's certificate.
    conectividade_.certificado = "0211111111000191CERTTESTE1";
    // A certificate whose text differs from the fixture's is refused with 0380.
    EXPECT_EQ(Transmite().Codigo, "0380");
    conectividade_.certificado.clear();
    // An empty certificate makes the double answer 1, which the component reports as 0261.
    EXPECT_EQ(Transmite().Codigo, "0261");
    conectividade_.certificado = "0199887766000105CERTTESTE1";
    // A protocol without stored lines (a retransmission itself).
    TRetransmissao t(db(), conectividade_);
    t.Pasta = troca_;
    // No retransmission has been recorded in this test, so this protocol has no stored lines to
    // send.
    EXPECT_EQ(t.Transmite("9999888877776666", envio_).Codigo, "0306");
    // A stored header without identifier.
    std::string cab = original_[0];
    // Blanks columns 341-370, the file identifier, in the stored header.
    cab.replace(340, 30, std::string(30, ' '));
    db().ExecSQL("UPDATE QMDTBG14_OCORRENCIA_GUIA SET DE_LINHA_ARQUIVO = ? WHERE NU_LINHA = 1", {cab});
    EXPECT_EQ(Transmite().Codigo, "0535");
    // Only SetUp's send happened: every refusal above came before sending.
    EXPECT_EQ(conectividade_.envios, 1);
    NadaDaRetransmissao();
}

// The rewrite alone: blanks refused, lengths kept, lines untouched when refused.
TEST(RegravaLinhas, IdentificadorEmBrancoOuRegistroForaDoTamanhoRecusam) {
    // Layout of the header: 340 characters, a 30-character identifier (a 17-character stamp plus
    // 13 more), 124 blanks and a 6-digit sequence, 500 in all.
    std::string cab = "00" + std::string(338, '1') + "20240520101112000" + std::string(13, '7') +
                      std::string(124, ' ') + "000001";
    // Layout of the record 10: 216 characters, the 44-digit barcode in columns 217-260, 234 filler
    // characters and the sequence, 500 in all.
    std::string r10 = "10" + std::string(214, '2') + CodigoBarrasGuia(12345, EncodeDate(2024, 5, 15),
                                                                       "00001234567890128") +
                      std::string(234, '3') + "000002";
    ASSERT_EQ(cab.size(), 500u);
    ASSERT_EQ(r10.size(), 500u);
    // Guide-identifier generator that always gives the same 17 digits.
    auto guia = [] { return std::string("12345678901234567"); };
    // Refusal cases: an empty stamp or a blank old identifier gives 0535. A 499-character record,
    // or a letter inside the barcode at offset 230, gives 0536.
    struct Caso {
        const char* nome;
        std::vector<std::string> linhas;
        std::string carimbo;
        const char* codigo;
    } casos[] = {
        {"ok", {cab, r10}, "20250101000000123", ""},
        {"carimbo vazio", {cab, r10}, "", "0535"},
        {"identificador antigo em branco", {cab.substr(0, 340) + std::string(30, ' ') + cab.substr(370), r10},
         "20250101000000123", "0535"},
        {"registro curto", {cab, r10.substr(0, 499)}, "20250101000000123", "0536"},
        {"barras com letra", {cab, r10.substr(0, 230) + "X" + r10.substr(231)}, "20250101000000123", "0536"},
    };
    for (Caso& c : casos) {
        // Kept so the test can show that a refused rewrite changed no line.
        const auto antes = c.linhas;
        std::string id, codigo;
        const bool ok = TRetransmissao::RegravaLinhas(c.linhas, c.carimbo, guia, id, codigo);
        EXPECT_EQ(codigo, c.codigo) << c.nome;
        // The result is true exactly when no code was set.
        EXPECT_EQ(ok, codigo.empty()) << c.nome;
        if (!ok) {
            EXPECT_EQ(c.linhas, antes) << c.nome;
            EXPECT_TRUE(id.empty()) << c.nome;
            continue;
        }
        for (const auto& l : c.linhas) EXPECT_EQ(l.size(), 500u) << c.nome;
        // The new identifier starts with the stamp it was given.
        EXPECT_EQ(id.substr(0, 17), "20250101000000123");
        EXPECT_EQ(c.linhas[0].substr(340, 30), id);
        // Columns 244-260 of the record 10 now hold what the generator returned.
        EXPECT_EQ(c.linhas[1].substr(243, 17), "12345678901234567");
    }
}

}  // namespace
