// The termination file and the closing on real databases: the records column by column, the
// totals, the complement records, the send results (only 0 commits), a commit that fails after
// the send, refused links, and what a successful closing leaves (links closed with the values
// the calculation gives, guides under real lines, the protocol under its real number).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "calculation/TCalculoVinculos.h"
#include "calculation/TImportaIndices.h"
#include "calculation/TPacoteSintetico.h"
#include "core/TAplicacao.h"
#include "core/TMensagens.h"
#include "guides/TTarefaRescisorio.h"
#include "files/GeradorFolha.h"
#include "files/LeiauteRescisorio.h"
#include "files/TArqFolha.h"
#include "guides/CodigoBarras.h"
#include "guides/TArqGuia.h"
#include "guides/TArqRescisorio.h"
#include "guides/TFechamento.h"
#include "guides/TGuiaEmpresa.h"
#include "guides/TGuiaTrabalhador.h"
#include "registry/TVinculo.h"
#include "registry/TArvore.h"
#include "registry/TEmpresa.h"
#include "registry/TResponsavel.h"
#include "support/BancoTeste.h"
#include "transmission/IConectividade.h"

using namespace quil;
namespace fs = std::filesystem;
namespace rs = quil::rescisorio;

namespace {

// Day, month, year, as in the guides tests.
TDateTime D(int d, int m, int a) { return EncodeDate(a, m, d); }
// n copies of c, blanks by default.
std::string B(size_t n, char c = ' ') { return std::string(n, c); }
// Pads s with blanks to n characters, or cuts it to n: Pad("SP", 4) is "SP  ".
std::string Pad(const std::string& s, size_t n) { return (s + B(n)).substr(0, n); }

// ------------------------------------------------------------------ records, pure

rs::TDadosTrabalhador Trabalhador() {
    // One link's data in the record's terms. Amounts are whole cents, so 300000 is 3000.00 and
    // BaseMulta 1234567 is 12345.67.
    rs::TDadosTrabalhador d;
    d.TipoInscricao = 1;
    d.Inscricao = 10000001000190;
    d.TipoTomador = 0;
    d.Pis = 11000000006;
    d.Admissao = D(4, 1, 2010);
    d.Categoria = 1;
    d.Nome = "José da Silva";
    d.Alteracao406 = true;
    d.Ctps = "1234";
    d.SerieCtps = "12";
    d.Opcao = D(4, 1, 2010);
    d.Nascimento = D(2, 3, 1980);
    d.DataMovimentacao = D(30, 4, 2024);
    d.Movimentacao = "I1";
    d.Aviso = 2;
    d.Cbo = "252210";
    d.Sexo = 1;
    d.GrauInstrucao = 7;
    d.Horas = 44;
    d.Saque = "01";
    d.InicioAviso = D(1, 4, 2024);
    d.Reposicao = "N";
    d.TipoPensao = "P";
    d.Pensao = 1550;  // 15.50 %
    d.Cpf = 12345678909;
    d.Banco = "1";
    d.Agencia = "123";
    d.Conta = "98765";
    // Four dates, each written in front of one of the four amounts below, in the same order.
    d.Devidas = {D(7, 5, 2024), D(10, 5, 2024), D(10, 5, 2024), D(10, 5, 2024)};
    d.RemuneracaoAnterior = 300000;
    d.RemuneracaoRescisao = 250050;
    d.AvisoPrevio = 300000;
    d.BaseMulta = 1234567;
    return d;
}

TEST(LeiauteRescisorio, RegistrosColunaPorColunaEm500Bytes) {
    rs::TDadosCabecalho h;
    h.TipoInscricao = 1;
    h.Inscricao = 99887766000105;
    h.Nome = "Escritório Ágil";
    h.Contato = "Maria";
    h.Logradouro = "Rua A, 1";
    h.Bairro = "Centro";
    h.Cep = "1001000";
    h.Cidade = "São Paulo";
    h.Uf = "sp";
    h.Ddd = "11";
    h.Telefone = "32221111";
    h.Email = "a@b.com.br";
    h.Versao = "2.0.4";
    h.DataRecolhimento = D(15, 5, 2024);
    h.Geracao = D(13, 5, 2024) + EncodeTime(9, 8, 7);
    h.CarimboServidor = "20240513090807123";
    h.Certificado = "0199887766000105CERT";
    // Header numbered 1; the sequence number fills the last six bytes of every record.
    const std::string r00 = rs::Registro00(h, 1);
    // Text comes out upper case, with accented letters as single bytes, so Pad counts bytes. The
    // CEP gains a leading zero to 8 digits, the DDD is zero-padded to 4, and "sp" becomes "SP".
    std::string esperado00 = "00" + B(51) + "1" + "02" + "FGTS" + "1" + "99887766000105" +
                             Pad("ESCRIT\xD3RIO \xC1GIL", 30) + Pad("MARIA", 20) + Pad("RUA A, 1", 50) +
                             Pad("CENTRO", 20) + "01001000" + Pad("S\xC3O PAULO", 20) + "SP" + "0011" + "32221111" +
                             Pad("A@B.COM.BR", 60) + "00204" + "0T" + "15052024" + "QUIL01" + "13052024090807" +
                             "00000000";
    // Only the first 340 bytes here; the checksum below covers exactly these.
    ASSERT_EQ(esperado00.size(), 340u);
    unsigned soma = 0;
    // Checksum: the byte values of those 340 bytes, summed as unsigned so accented bytes count
    // above 127, taken modulo 65536 and written in 13 digits.
    for (unsigned char c : esperado00) soma += c;
    char chk[16];
    std::snprintf(chk, sizeof chk, "%013u", soma % 65536);
    // Then come the 17-character server stamp, the checksum, 98 blanks, the certificate padded to
    // 26 and the sequence: 340 + 17 + 13 + 98 + 26 + 6 = 500.
    esperado00 += "20240513090807123" + std::string(chk) + B(98) + Pad("0199887766000105CERT", 26) + "000001";
    EXPECT_EQ(r00, esperado00);

    rs::TDadosEmpresa e;
    e.TipoInscricao = 1;
    e.Inscricao = 10000001000190;
    e.Nome = "Comércio Modelo";
    e.Logradouro = "Av. B";
    e.Bairro = "Sé";
    e.Cep = "1002000";
    e.Cidade = "São Paulo";
    e.Uf = "SP";
    e.Ddd = "11";
    e.Telefone = "33334444";
    e.Simples = 1;
    e.Fpas = "507";
    e.Cnae = "4711301";
    // Employer record numbered 2. Until PoeCodigoBarras runs, the barcode field holds 44 nines and
    // its check-digit field holds "0000".
    std::string r10 = rs::Registro10(e, 2);
    const std::string inicio10 = "10" "1" "10000001000190" + B(36, '0') + Pad("COM\xC9RCIO MODELO", 40) +
                                 Pad("AV. B", 50) + Pad("S\xC9", 20) + "01002000" + Pad("S\xC3O PAULO", 20) + "SP" +
                                 "0011" "33334444" "1" "507" "4711301";
    EXPECT_EQ(r10, inicio10 + B(44, '9') + "000" "00000" "00000000" "00000000" "0000" + B(206) + "000002");
    const std::string barras = "85800000000123456023920240515000137845123432";
    // Overwrites only those two fields in place; every other byte stays as it was.
    rs::PoeCodigoBarras(r10, barras, "1234");
    EXPECT_EQ(r10, inicio10 + barras + "000" "00000" "00000000" "00000000" "1234" + B(206) + "000002");

    const rs::TDadosTrabalhador d = Trabalhador();
    // The link key shared by records 40 and 42 is 2 + 1 + 14 + 1 + 14 + 11 + 8 + 2 = 53 bytes, so
    // their data start at offset 53.
    const std::string chave = "40" "1" "10000001000190" "0" + B(14, '0') + "11000000006" "04012010" "01";
    const std::string r40 = rs::Registro40(d, 3);
    // Numbers are right-aligned with zeros (CTPS 1234 in 7, series 12 in 5, bank 1 in 3, agency in
    // 4, account in 13); Saque is left-aligned in 3; each of the four dates precedes its 15-digit
    // amount.
    EXPECT_EQ(r40, chave + Pad("JOS\xC9 DA SILVA", 70) + "S" "0001234" "00012" "04012010" "02031980" "30042024" "I1" +
                       "00000000" "2" "252210" "1" "07" "44" "01 " "01042024" "N" + B(15, '0') + "P" "01550" +
                       B(15, '0') + "12345678909" "001" "0123" "0000000098765" "07052024" "000000000300000" +
                       "10052024" "000000000250050" "10052024" "000000000300000" "10052024" "000000001234567" +
                       B(141) + "000003");

    // Values 101, 202, … 2020, each in 13 digits: 53 + 20 × 13 + 181 + 6 = 500.
    std::array<int64_t, 20> v{};
    for (size_t k = 0; k < v.size(); ++k) v[k] = static_cast<int64_t>(k + 1) * 101;
    std::string valores;
    for (size_t k = 0; k < v.size(); ++k) valores += rs::NumeroCampo(v[k], 13);
    EXPECT_EQ(rs::Registro42(d, v, 4), "42" + chave.substr(2) + valores + B(181) + "000004");

    // Totals in cents. The five Contagens fill five six-digit counts, followed by two zero counts.
    rs::TTotais t;
    t.Deposito = 1;
    t.Jam = 2;
    t.Multa = 3;
    t.Contribuicao = 4;
    t.MultaContribuicao = 5;
    t.Remuneracao = 850050;
    t.BaseMulta = 1234567;
    t.Contagens = {1, 1, 2, 0, 1};
    auto n15 = [](int64_t x) { return rs::NumeroCampo(x, 15); };
    EXPECT_EQ(rs::Registro80(1, 10000001000190, t, 7),
              "80" "1" "10000001000190" + B(36, '9') + n15(1) + n15(2) + n15(3) + n15(4) + n15(5) + n15(850050) +
                  n15(1234567) + "000001" "000001" "000002" "000000" "000001" "000000" "000000" + B(294) + "000007");
    // The trailer puts Remuneracao first, in 17 digits, and Deposito in 16; the other fields are
    // laid out as in record 80.
    EXPECT_EQ(rs::Registro90(t, 8), "90" + B(51, '9') + rs::NumeroCampo(850050, 17) + rs::NumeroCampo(1, 16) + n15(2) +
                                        n15(3) + n15(4) + n15(5) +
                                        "000001" "000001" "000002" "000000" "000001" "000000" "000000" + B(306) +
                                        "000008");
    for (const std::string& r : {r00, r10, r40}) EXPECT_EQ(r.size(), 500u);

    // Read back by the guide loader as it was written.
    teste::BancoTemporario banco;
    TArqGuia guia(banco.db());
    // A well-formed header read as record index 0 returns 0.
    EXPECT_EQ(guia.LeRegistro(r00, 0), 0);
    guia.LeCabecalho(r00);
    EXPECT_EQ(guia.Responsavel().RazaoSocial, "ESCRITÓRIO ÁGIL");
    EXPECT_EQ(guia.Responsavel().DataPagamento, D(15, 5, 2024));
    guia.LeEmpresa(r10);
    EXPECT_EQ(guia.GuiaEmpresa().LinhaDigitavel, FormataLinhaDigitavel(barras));
    EXPECT_EQ(guia.GuiaEmpresa().Empresa().CNAE, "4711301");
    EXPECT_EQ(guia.GuiaEmpresa().DataRecolhimento, D(15, 5, 2024));
    guia.LeTrabalhador(r40);
    // 1234567 cents come back as 12345.67.
    EXPECT_EQ(guia.GuiaTrabalhador().BaseMultaRescisoria, 12345.67);
    EXPECT_EQ(guia.GuiaTrabalhador().Vinculo().Chave.Admissao, D(4, 1, 2010));
    // A record one byte short returns -1 and sets "0410".
    EXPECT_EQ(guia.LeRegistro(r40.substr(0, 499), 5), -1);
    EXPECT_EQ(guia.CodigoMensagem(), "0410");
}

TEST(LeiauteRescisorio, ComplementosDe21Em21ENumeroQueNaoCabeAlongaORegistro) {
    const rs::TDadosTrabalhador d = Trabalhador();
    for (int linhas : {1, 21, 22}) {
        SCOPED_TRACE(linhas);
        std::vector<rs::TComplementoRegistro> c;
        // Entry i gets year 2020 + i/12, month i%12 + 1 and value 1000 + i; for example i = 21
        // gives October 2021 with 1021.
        for (int i = 0; i < linhas; ++i) c.push_back({2020 + i / 12, i % 12 + 1, 1000 + i});
        int numero = 10;
        // numero is the running sequence and advances by one per record produced.
        const auto r = rs::RegistrosComplemento(44, d, c, numero);
        // A record has room for 21 entries of 21 bytes (53 + 441 = 494 before the sequence).
        // Exactly 21 entries still yield a second record of zeros, and 22 put the last entry into
        // the second record.
        ASSERT_EQ(r.size(), linhas >= 21 ? 2u : 1u);
        EXPECT_EQ(numero, 10 + static_cast<int>(r.size()));
        for (const auto& x : r) EXPECT_EQ(x.size(), 500u);
        EXPECT_EQ(r[0].substr(0, 2), "44");
        EXPECT_EQ(r[0].substr(53, 21), "202001" + rs::NumeroCampo(1000, 15));
        if (linhas == 21) {
            EXPECT_EQ(r[1].substr(53, 441), B(441, '0'));
        }
        if (linhas == 22) {
            EXPECT_EQ(r[1].substr(53, 21), "202110" + rs::NumeroCampo(1021, 15));
        }
    }
    rs::TTotais t;
    t.Deposito = 10000000000000000;  // 17 digits in a field of 15
    // A total wider than its field is written whole, so the record grows past 500 bytes instead of
    // being cut.
    EXPECT_NE(rs::Registro80(1, 1, t, 1).size(), 500u);
}

// ------------------------------------------------------------------ the file on a database

class TConectividadeDupla : public IConectividade {
public:
    // Answer returned by every send; only an answer of 0 fills the protocol and the date.
    int32_t resultado = 0;
    std::string protocolo = "1234.5678.9012.3456";
    std::string data = "20/05/2024 10:11:12";
    // The sent file's bytes, read during the send, for tests that split it into records.
    std::string enviado;
    int envios = 0;
    int32_t EnviarQUIL(const std::string& arquivo, std::string& dataEnvio, std::string& p, const std::string& tipo,
                       const std::string&) override {
        ++envios;
        EXPECT_EQ(tipo, "GER");
        // Read in binary mode, so the CRLF line ends are kept for the checks.
        std::ifstream f(arquivo, std::ios::binary);
        std::ostringstream s;
        s << f.rdbuf();
        enviado = s.str();
        // The ".VR1" companion beside the file must exist while the send runs.
        EXPECT_TRUE(fs::exists(fs::path(arquivo).replace_extension(".VR1")));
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
    int32_t ObterInfoCertQUIL(std::string& c) override {
        // An empty certificate answers 1, and the closing then reports SemCertificado.
        c = certificado;
        return certificado.empty() ? 1 : 0;
    }
    std::string certificado = "0199887766000105CERTTESTE1";
};

// Unlike the guides suite, each test gets its own temporary database, because banco_ is a plain
// member built per test.
class RescisorioTest : public ::testing::Test {
protected:
    // A generated payroll of e employers x v links imported, every link participating.
    void Prepara(int e, int v, int percentualComplementos = 0) {
        // A synthetic index package is written and imported first; the import must answer "0074".
        TOpcoesPacoteSintetico pacote;
        pacote.edital = D(1, 5, 2024);
        pacote.anoInicialDiasUteis = 2023;
        pacote.anoInicialCompetencias = 2010;
        const std::string zip = banco_.Pastas().Quil() + "IndicesZEVO.zip";
        GravaPacoteSintetico(zip, pacote);
        ASSERT_EQ(TImportaIndices(db(), banco_.Pastas().Temp()).Importa(zip), "0074");
        TOpcoesGeradorFolha op;
        op.empregadores = e;
        op.vinculosPorEmpregador = v;
        op.percentualComplementos = percentualComplementos;
        op.recolhimento = D(15, 5, 2024);
        const std::string caminho = banco_.Pastas().Quil() + "ZEVO.RE";
        ASSERT_TRUE(GravaArquivoFolha(caminho, op));
        TArqFolha a(db());
        a.NomeArquivo = caminho;
        ASSERT_TRUE(a.Importa());
        // Every imported link is set to state 1; a closed link becomes 2, and a refused one drops
        // to 0.
        db().ExecSQL("UPDATE QMDTBG04_VINCULO_EMPREGATICIO SET IC_ESTADO_MOVIMENTO = 1");
        // The payment date is copied from the database into the application singleton, which a
        // successful closing later clears.
        TAplicacao::Instancia().DefineDataPagamento(TAplicacao::LeDataPagamento(db()));
        // The temp folder must exist; several tests require it empty again after processing.
        fs::create_directories(temp_);
    }
    TIbxUtils& db() { return banco_.db(); }
    int64_t Conta(const std::string& sql, const Parametros& p = {}) {
        return db().Query(sql, p)->Field(0).AsInt64();
    }
    // Splits the sent text into records without their line ends.
    std::vector<std::string> Linhas(const std::string& texto) { return TArquivo::DivideLinhas(texto); }
    // Nothing of a failed file is left but its inconsistencies.
    void NadaGravado() {
        EXPECT_EQ(Conta("SELECT COUNT(*) FROM QMDTBG13_PROTOCOLO"), 0);
        EXPECT_EQ(Conta("SELECT COUNT(*) FROM QMDTBG14_OCORRENCIA_GUIA"), 0);
        EXPECT_EQ(Conta("SELECT COUNT(*) FROM QMDTBG08_GUIA_TOTALIZADORA"), 0);
        EXPECT_EQ(Conta("SELECT COUNT(*) FROM QMDTBG09_GUIA_INDIVIDUAL"), 0);
        EXPECT_EQ(Conta("SELECT COUNT(*) FROM QMDTBG04_VINCULO_EMPREGATICIO WHERE IC_ESTADO_MOVIMENTO <> 1"), 0);
        EXPECT_EQ(Conta("SELECT COUNT(*) FROM QMDTBG06_INFORMACAO_RESCISAO WHERE VR_DEPOSITO_RESCISAO IS NOT NULL"), 0);
        // The single opening row must still be there.
        EXPECT_EQ(Conta("SELECT COUNT(*) FROM QMDTBG01_ABERTURA_RECOLHIMENTO"), 1);
    }

    teste::BancoTemporario banco_;
    // Built from banco_'s folders, so banco_ must stay declared before it.
    std::string temp_ = banco_.Pastas().Quil() + "TEMP";
    TConectividadeDupla conectividade_;
};

TEST_F(RescisorioTest, UmVinculoSeisRegistrosGuiasEProtocoloReaisEVinculoFechado) {
    Prepara(1, 1);
    // What quilctl calcular computes for the link before the closing.
    TCalculoVinculos calc(db());
    // With one link there is one entry. Its components give twenty expected values, five per
    // component, in the order record 42 writes them.
    const auto entradas = calc.Entradas();
    ASSERT_EQ(entradas.size(), 1u);
    ASSERT_TRUE(calc.CalculaVinculo(entradas[0].entrada));
    std::vector<double> esperados;
    for (const Componente& k : calc.Calculo().Componentes())
        esperados.insert(esperados.end(), {k.Deposito, k.Jam, k.Multa, k.Contribuicao, k.MultaContribuicao});

    TArqRescisorio a(db(), conectividade_);
    a.PastaTemp = temp_;
    a.CriaCursor();
    ASSERT_TRUE(a.Processa()) << a.CodigoMensagem();
    const auto l = Linhas(conectividade_.enviado);
    ASSERT_EQ(l.size(), 6u);
    // Records end in CRLF.
    EXPECT_NE(conectividade_.enviado.find("\r\n"), std::string::npos);
    const char* tipos[] = {"00", "10", "40", "42", "80", "90"};
    for (size_t i = 0; i < l.size(); ++i) {
        EXPECT_EQ(l[i].size(), 500u);
        EXPECT_EQ(l[i].substr(0, 2), tipos[i]);
        // Bytes 494 to 499 of each record carry its sequence, 1 to 6.
        EXPECT_EQ(l[i].substr(494), rs::NumeroCampo(static_cast<int64_t>(i + 1), 6));
    }
    // The employer's barcode is the guide's, with its check digits; no provisional line left.
    ASSERT_EQ(a.Guias().size(), 1u);
    const TGuiaGerada& g = a.Guias()[0];
    // The barcode sits at bytes 216 to 259 of record 10, and its four check digits at 284 to 287,
    // past the 3 + 5 + 8 + 8 bytes between them.
    const std::string barras = l[1].substr(216, 44);
    EXPECT_NE(barras, B(44, '9'));
    EXPECT_EQ(FormataLinhaDigitavel(barras), g.LinhaDigitavel);
    EXPECT_EQ(l[1].substr(284, 4), DigitosVerificadores(barras));
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM QMDTBG08_GUIA_TOTALIZADORA WHERE CO_BARRAS = ?", {g.LinhaDigitavel}), 1);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM QMDTBG09_GUIA_INDIVIDUAL WHERE CO_BARRAS = ?", {g.LinhaDigitavel}), 1);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM QMDTBG08_GUIA_TOTALIZADORA"), 1);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM QMDTBG09_GUIA_INDIVIDUAL"), 1);
    // The guide's amount = the 42's five values of each component = record 80.
    int64_t soma42 = 0;
    for (size_t k = 0; k < 20; ++k) soma42 += rs::LeNumero(rs::Le(l[3], rs::r42::Valor(k)));
    EXPECT_EQ(g.Centavos, soma42);
    // Barcode digits 4 to 14 carry the guide amount in 11 digits, the same sum.
    EXPECT_EQ(barras.substr(4, 11), rs::NumeroCampo(soma42, 11));
    // Protocol under the real number, its lines as sent.
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM QMDTBG13_PROTOCOLO WHERE CO_PROTOCOLO = '1234567890123456'"), 1);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM QMDTBG13_PROTOCOLO WHERE CO_PROTOCOLO = 'XX'"), 0);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM QMDTBG14_OCORRENCIA_GUIA"), 6);
    // The file identifier is the header's bytes 340 to 369: the 17-character stamp followed by the
    // 13-digit checksum.
    EXPECT_EQ(db().Query("SELECT NU_IDENTIFICADOR_ARQUIVO FROM QMDTBG13_PROTOCOLO")->Field(0).AsString(),
              l[0].substr(340, 30));
    // Closed inside the file's commit, with the values the calculation gives; the opening gone.
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM QMDTBG04_VINCULO_EMPREGATICIO WHERE IC_ESTADO_MOVIMENTO = 2"), 1);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM QMDTBG01_ABERTURA_RECOLHIMENTO"), 0);
    auto r = db().Query("SELECT VR_DEPOSITO_ANTERIOR_RESCISAO, VR_JAM_ANTERIOR_RESCISAO, VR_MULTA_ANTERIOR_RESCISAO, "
                        "VR_CNTRO_ANTERIOR_RESCISAO, VR_MULTA_CNTRO_ANTERIOR_RSCSO, VR_DEPOSITO_RESCISAO, VR_JAM_RESCISAO, "
                        "VR_MULTA_RESCISAO, VR_CNTRO_RESCISAO, VR_MULTA_CNTRO_RESCISAO, VR_DEPOSITO_AVISO_PREVIO, "
                        "VR_JAM_AVISO_PREVIO, VR_MULTA_AVISO_PREVIO, VR_CNTRO_AVISO_PREVIO, VR_MULTA_CNTRO_AVISO_PREVIO, "
                        "VR_DEPOSITO_MULTA_RESCISORIA, VR_JAM_MULTA_RESCISORIA, VR_MULTA_MULTA_RESCISORIA, "
                        "VR_CNTRO_MULTA_RESCISORIA, VR_MULTA_CNTRO_MULTA_RESCISORIA FROM QMDTBG06_INFORMACAO_RESCISAO");
    for (int k = 0; k < 20; ++k) {
        EXPECT_NEAR(r->Field(k).AsFloat(), esperados[k], 0.001) << k;
        // The stored doubles match within a tenth of a cent, and record 42 holds each of them in
        // cents as CentavosDoValor gives them.
        EXPECT_EQ(rs::LeNumero(rs::Le(l[3], rs::r42::Valor(k))), CentavosDoValor(esperados[k])) << k;
    }
    // The companion is gone, and the file too (GRAVA_ARQUIVO off).
    EXPECT_TRUE(fs::is_empty(temp_));
}

TEST_F(RescisorioTest, DuasEmpresas90SomaDos80EComplementos21E22EmOrdemDeCompetencia) {
    Prepara(2, 2);
    // One link with 21 rows of kind 1, another with 22, inserted out of order.
    auto chaves = db().Query("SELECT " + ColunasChaveVinculo("") +
                             " FROM QMDTBG04_VINCULO_EMPREGATICIO ORDER BY NU_INSCRICAO, NU_PIS");
    for (int quantos : {21, 22}) {
        const ChaveVinculo c = LeChaveVinculo(*chaves, 0);
        // Rows are inserted from the last competence down, so the ascending order of the output
        // comes from the writer.
        for (int i = quantos - 1; i >= 0; --i) {
            Parametros p = ParametrosChave(c);
            // The five key placeholders come first, then year, month and remuneration; complement
            // number 1 and deposit 8 are literals in the SQL.
            p.insert(p.end(), {2000 + i / 12, i % 12 + 1, Parametro::Dinheiro(100 + i)});
            db().ExecSQL("INSERT INTO QMDTBG07_COMPLEMENTO_SALDO (" + ColunasChaveVinculo("") +
                             ", NU_COMPLEMENTO, AA_COMPETENCIA, MM_COMPETENCIA, VR_REMUNERACAO, VR_DEPOSITO) "
                             "VALUES (?, ?, ?, ?, ?, 1, ?, ?, ?, 8)",
                         p);
        }
        chaves->Next();
    }
    TArqRescisorio a(db(), conectividade_);
    a.PastaTemp = temp_;
    ASSERT_TRUE(a.Processa()) << a.CodigoMensagem();
    const auto l = Linhas(conectividade_.enviado);
    std::string tipos;
    for (const auto& x : l) {
        EXPECT_EQ(x.size(), 500u);
        tipos += x.substr(0, 2) + " ";
    }
    // One header and one trailer around everything. Each employer has its record 10, then records
    // 40 and 42 plus any 44s for each link, then record 80. Both links with complements take two
    // 44s each.
    EXPECT_EQ(tipos, "00 10 40 42 44 44 40 42 44 44 80 10 40 42 40 42 80 90 ");
    // Competences ascending; the 21 rows end with a record of zeros, the 22 with one entry.
    EXPECT_EQ(l[4].substr(53, 6), "200001");
    // The 21st entry (i = 20) sits at 53 + 20 × 21 = 473: year 2001, month 9.
    EXPECT_EQ(l[4].substr(53 + 20 * 21, 6), "200109");
    EXPECT_EQ(l[5].substr(53, 441), B(441, '0'));
    // The 22nd entry (i = 21) opens the second 44: October 2001, with 121.00 written as 12100
    // cents.
    EXPECT_EQ(l[9].substr(53, 21), "200110" + rs::NumeroCampo(121 * 100, 15));
    rs::TTotais soma;
    // Adds up the employers' records 80 to compare them with record 90.
    for (const auto& x : l) {
        if (x.substr(0, 2) != "80") continue;
        soma.Deposito += rs::LeNumero(rs::Le(x, rs::r80::Soma(0)));
        soma.Jam += rs::LeNumero(rs::Le(x, rs::r80::Soma(1)));
        soma.Remuneracao += rs::LeNumero(rs::Le(x, rs::r80::Soma(5)));
        for (int k = 0; k < 5; ++k) soma.Contagens[k] += static_cast<int>(rs::LeNumero(rs::Le(x, rs::r80::Contagem(k))));
    }
    const std::string& r90 = l.back();
    EXPECT_EQ(rs::LeNumero(rs::Le(r90, rs::r90::Deposito)), soma.Deposito);
    EXPECT_EQ(rs::LeNumero(rs::Le(r90, rs::r90::Jam)), soma.Jam);
    EXPECT_EQ(rs::LeNumero(rs::Le(r90, rs::r90::Remuneracao)), soma.Remuneracao);
    // Four links in all, each counted in the first three counts.
    EXPECT_EQ(soma.Contagens, (std::array<int, 5>{4, 4, 4, 0, 0}));
    for (int k = 0; k < 5; ++k) EXPECT_EQ(rs::LeNumero(rs::Le(r90, rs::r90::Contagem(k))), soma.Contagens[k]);
    ASSERT_EQ(a.Guias().size(), 2u);
    // One per-employer send row exists under the second guide's line.
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM QMDTBG15_ENVIO_EMPRESA WHERE CO_BARRAS_ENVIO_EMPRESA = ?",
                    {a.Guias()[1].LinhaDigitavel}),
              1);
}

// Only a send that answers 0 commits; every other answer leaves the database as it was and
// says why.
TEST_F(RescisorioTest, SoOEnvioQueResponde0Grava) {
    Prepara(1, 2);
    struct Caso {
        int32_t resultado;
        const char* codigo;
        bool inconsistencia;
    } casos[] = {{1, "0157", false}, {5, "0161", false}, {10, "0166", false}, {17, "0173", false},
                 {18, "0250", true}, {-1, "0493", false}, {99, "0493", false}};
    // Every answer runs on the same prepared database, and NadaGravado finds it unchanged each
    // time.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.resultado);
        conectividade_.resultado = c.resultado;
        TArqRescisorio a(db(), conectividade_);
        a.PastaTemp = temp_;
        EXPECT_FALSE(a.Processa());
        EXPECT_EQ(a.RetornoEnvio, c.resultado);
        EXPECT_EQ(a.CodigoMensagem(), c.codigo);
        EXPECT_EQ(a.PrefixoMensagem, "FE");
        EXPECT_FALSE(a.ProtocoloSemCommit);
        // Inconsistencies are written only on ConfirmaInconsistencias; among these answers only 18
        // leaves one under file number 3.
        a.ConfirmaInconsistencias();
        EXPECT_EQ(Conta("SELECT COUNT(*) FROM QMDTBG18_INCONSISTENCIA_ARQUIVO WHERE NU_ARQUIVO = 3"),
                  c.inconsistencia ? 1 : 0);
        NadaGravado();
        // The file and its companion are removed after each failure.
        EXPECT_TRUE(fs::is_empty(temp_));
    }
    // No protocol number, or no date: 352 / 353.
    conectividade_.resultado = 0;
    // Answer 0 with an empty protocol number fails with "0352".
    conectividade_.protocolo = "";
    {
        TArqRescisorio a(db(), conectividade_);
        a.PastaTemp = temp_;
        EXPECT_FALSE(a.Processa());
        EXPECT_EQ(a.CodigoMensagem(), "0352");
    }
    conectividade_.protocolo = "1.2";
    // A protocol comes back, but 31 February is no date, so the file fails with "0353".
    conectividade_.data = "31/02/2024 10:00:00";
    {
        TArqRescisorio a(db(), conectividade_);
        a.PastaTemp = temp_;
        EXPECT_FALSE(a.Processa());
        EXPECT_EQ(a.CodigoMensagem(), "0353");
    }
    NadaGravado();
}

// Sent, then the local commit fails: the protocol is kept on its own, the file stays, the user
// is told what to do; nothing else of the file is kept.
TEST_F(RescisorioTest, CommitQueFalhaDepoisDoEnvioGuardaOProtocoloEOArquivo) {
    Prepara(1, 1);
    TArqRescisorio a(db(), conectividade_);
    a.PastaTemp = temp_;
    // The hook throws as a database failure right before the commit, after the send has happened.
    a.AntesDoCommit = [] { throw EBancoDados("falha simulada no commit"); };
    EXPECT_FALSE(a.Processa());
    EXPECT_EQ(conectividade_.envios, 1);
    EXPECT_TRUE(a.ProtocoloSemCommit);
    EXPECT_EQ(a.CodigoMensagem(), "0491");
    // The kept protocol number is in digits only.
    EXPECT_EQ(a.NumeroProtocolo, "1234567890123456");
    // ArquivoMantido names the file left in place; its bytes must equal what was sent.
    ASSERT_TRUE(fs::exists(a.ArquivoMantido));
    std::ifstream f(a.ArquivoMantido, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    EXPECT_EQ(s.str(), conectividade_.enviado);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM QMDTBG13_PROTOCOLO WHERE CO_PROTOCOLO = '1234567890123456'"), 1);
    // Only the protocol row survives; guides, link states and the opening are as before.
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM QMDTBG13_PROTOCOLO"), 1);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM QMDTBG08_GUIA_TOTALIZADORA"), 0);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM QMDTBG04_VINCULO_EMPREGATICIO WHERE IC_ESTADO_MOVIMENTO <> 1"), 0);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM QMDTBG01_ABERTURA_RECOLHIMENTO"), 1);
}

// A link that cannot be computed stops the file before anything is sent.
TEST_F(RescisorioTest, VinculoSemRescisaoRegistra422ENadaEnvia) {
    Prepara(1, 2);
    // Removes the termination info of the link with the highest PIS, so that link cannot be
    // computed.
    db().ExecSQL("DELETE FROM QMDTBG06_INFORMACAO_RESCISAO WHERE NU_PIS = (SELECT MAX(NU_PIS) FROM "
                 "QMDTBG04_VINCULO_EMPREGATICIO)");
    TArqRescisorio a(db(), conectividade_);
    a.PastaTemp = temp_;
    a.CriaCursor();
    EXPECT_FALSE(a.Processa());
    a.ConfirmaInconsistencias();
    EXPECT_EQ(a.CodigoMensagem(), "0422");
    EXPECT_EQ(conectividade_.envios, 0);
    // The finding is recorded under file 3 with message 422.
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM QMDTBG18_INCONSISTENCIA_ARQUIVO WHERE NU_ARQUIVO = 3 AND NU_MENSAGEM = 422"), 1);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM QMDTBG13_PROTOCOLO"), 0);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM QMDTBG08_GUIA_TOTALIZADORA"), 0);
}

// A cancel during the links stops there: nothing computed is kept and nothing is sent.
TEST_F(RescisorioTest, CancelamentoNosVinculosInterrompeNaHora) {
    Prepara(1, 4);
    // Cancelado turns true at the fourth Avanca. passos staying at 4 shows no step runs after the
    // cancel is seen, and Processa throws TCancelamento instead of returning.
    struct TCancelaNoTerceiro : TProgressoNulo {
        int passos = 0;
        void Avanca(bool) override { ++passos; }
        bool Cancelado() const override { return passos >= 4; }  // header steps, then the first link
    } progresso;
    TArqRescisorio a(db(), conectividade_);
    a.PastaTemp = temp_;
    a.DefineProgresso(&progresso);
    EXPECT_THROW(a.Processa(), TCancelamento);
    EXPECT_EQ(progresso.passos, 4);
    EXPECT_EQ(conectividade_.envios, 0);
    NadaGravado();
    EXPECT_TRUE(fs::is_empty(temp_));
}

// ------------------------------------------------------------------ the closing

TEST_F(RescisorioTest, FechamentoComUmDeTresRecusadoDepoisFechaOsDois) {
    Prepara(1, 3);
    TArvore arvore(db());
    ASSERT_TRUE(arvore.MontaArvore());
    // The third link ends too long after the payment date to take part.
    auto chaves = db().Query("SELECT " + ColunasChaveVinculo("") + " FROM QMDTBG04_VINCULO_EMPREGATICIO ORDER BY NU_PIS");
    // The second Next leaves the cursor on the third link by PIS.
    chaves->Next();
    chaves->Next();
    const ChaveVinculo recusado = LeChaveVinculo(*chaves, 0);
    // The new movement date, 45 days after 15 May 2024, comes first to fill the SET placeholder;
    // the key parameters follow for the filter.
    Parametros p{Parametro::Data(D(15, 5, 2024) + 45)};
    for (auto& x : ParametrosChave(recusado)) p.push_back(x);
    db().ExecSQL("UPDATE QMDTBG04_VINCULO_EMPREGATICIO SET DT_MOVIMENTACAO_VINCULO = ? WHERE " + FiltroChaveVinculo(""), p);

    int perguntas = 0;
    // Confirmation callback: each question must be "990404"; it always answers yes and counts the
    // calls.
    auto sim = [&](const std::string& codigo) {
        EXPECT_EQ(codigo, "990404");
        ++perguntas;
        return true;
    };
    // Waits for the background work by polling every 5 ms until it reports done.
    auto espera = [](TProgressoCompartilhado&, const std::function<bool()>& terminou) {
        while (!terminou()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    };
    TFechamento fechamento(db(), arvore, conectividade_);
    // First closing: the refused link stops everything with "0368" before any question or send.
    // That link drops to state 0 in both the tree and the table, and its findings are recorded.
    auto r = fechamento.Fecha(sim, espera, {}, {}, false);
    EXPECT_EQ(r.desfecho, TResultadoFechamento::Desfecho::Recusados);
    EXPECT_EQ(r.Codigo, "0368");
    EXPECT_EQ(perguntas, 0);
    EXPECT_EQ(conectividade_.envios, 0);
    ASSERT_FALSE(r.Recusas.empty());
    for (const auto& x : r.Recusas) EXPECT_EQ(x.Chave, recusado);
    TRecArvore fora;
    ASSERT_TRUE(arvore.EntradaDoNo(arvore.NoVinculo(recusado), fora));
    EXPECT_EQ(fora.Estado, 0);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM QMDTBG04_VINCULO_EMPREGATICIO WHERE IC_ESTADO_MOVIMENTO = 0"), 1);
    EXPECT_GT(Conta("SELECT COUNT(*) FROM QMDTBG18_INCONSISTENCIA_ARQUIVO WHERE NU_ARQUIVO = 3"), 0);

    // Second closing: the refused link no longer takes part, so the other two close under one
    // guide after one confirmation.
    r = fechamento.Fecha(sim, espera, {}, {}, false);
    ASSERT_EQ(r.desfecho, TResultadoFechamento::Desfecho::Concluido) << r.Codigo << " " << r.Erro;
    EXPECT_EQ(perguntas, 1);
    EXPECT_EQ(r.Fechados.size(), 2u);
    EXPECT_EQ(r.Protocolo, "1234567890123456");
    ASSERT_EQ(r.Guias.size(), 1u);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM QMDTBG04_VINCULO_EMPREGATICIO WHERE IC_ESTADO_MOVIMENTO = 2"), 2);
    for (const ChaveVinculo& c : r.Fechados) {
        TRecArvore e;
        ASSERT_TRUE(arvore.EntradaDoNo(arvore.NoVinculo(c), e));
        EXPECT_EQ(e.Estado, 2);
        EXPECT_EQ(arvore.Icone(arvore.NoVinculo(c)), icVinculoFechado);
    }
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM QMDTBG01_ABERTURA_RECOLHIMENTO"), 0);
    // The payment date in the application is cleared along with the opening.
    EXPECT_EQ(TAplicacao::Instancia().DataPagamento(), NullDate);

    // Nothing left to close: "0108"; no collection at all is said once.
    r = fechamento.Fecha(sim, espera, {}, {}, false);
    EXPECT_EQ(r.desfecho, TResultadoFechamento::Desfecho::SemParticipantes);
    conectividade_.certificado = "0211111111000191CERTTESTE1";
    r = fechamento.Fecha(sim, espera, {}, {}, false);
    // With nothing left to close, a differing certificate still reports CertificadoDiferente, so
    // the certificate is compared before participants are counted.
    EXPECT_EQ(r.desfecho, TResultadoFechamento::Desfecho::CertificadoDiferente);
    conectividade_.certificado.clear();
    r = fechamento.Fecha(sim, espera, {}, {}, false);
    // An empty certificate, which answers 1, gives SemCertificado.
    EXPECT_EQ(r.desfecho, TResultadoFechamento::Desfecho::SemCertificado);
}

// The job's finishing step never ends in silence: the send's message, the report offer when
// findings were recorded, the error's text otherwise.
class TApresentadorGravado : public TApresentadorMensagens {
public:
    // Records each shown code and answers yes to every dialog.
    std::vector<std::string> codigos;
    int Apresenta(const TDialogoMensagem& d) override {
        codigos.push_back(d.codigo);
        return mrSim;
    }
    void AvisoSistema(const std::string&, const std::string&) override {}
};

TEST_F(RescisorioTest, FinalizacaoDaTarefaSempreDizComoTerminou) {
    Prepara(1, 2);
    TApresentadorGravado apresentador;
    DefineApresentador(&apresentador);
    // Restores the default presenter when the test leaves, even after a failed assertion.
    struct Restaura {
        ~Restaura() { DefineApresentador(nullptr); }
    } restaura;
    auto espera = [](TProgressoCompartilhado&, const std::function<bool()>& terminou) {
        while (!terminou()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    };
    // A plain file stands where a folder is expected, so creating "naopasta/sub" fails with no
    // send answer involved and gives "FE0492" without a report.
    const std::string arquivoNoLugarDaPasta = banco_.Pastas().Quil() + "naopasta";
    std::ofstream(arquivoNoLugarDaPasta) << "x";
    struct Caso {
        const char* nome;
        int32_t resultado;
        std::string pasta;
        std::vector<std::string> mostrados;
        bool relatorio;
    } casos[] = {
        {"envio 5", 5, temp_, {"FE0161"}, false},
        {"envio 18", 18, temp_, {"FE0367"}, true},
        {"envio -1", -1, temp_, {"FE0493"}, false},
        {"erro sem inconsistencia", 0, arquivoNoLugarDaPasta + "/sub", {"FE0492"}, false},
        {"sucesso", 0, temp_, {"990245"}, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Each case starts with an empty code list. Shown codes are the prefix plus the code, e.g.
        // "FE" then "0161".
        apresentador.codigos.clear();
        conectividade_.resultado = c.resultado;
        bool relatorio = false;
        TTarefaRescisorio tarefa(db(), conectividade_);
        tarefa.PastaTemp = c.pasta;
        // MostraRelatorio runs only when findings were recorded, which here happens only for
        // answer 18.
        tarefa.Ganchos.MostraRelatorio = [&] { relatorio = true; };
        ExecutaTarefa(tarefa, db(), espera);
        EXPECT_EQ(apresentador.codigos, c.mostrados);
        EXPECT_EQ(relatorio, c.relatorio);
    }
    // Only the successful case closed anything: both links of Prepara(1, 2) end in state 2.
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM QMDTBG04_VINCULO_EMPREGATICIO WHERE IC_ESTADO_MOVIMENTO = 2"), 2);
}

}  // namespace
