// The resend request: the list's checks in their order (no display), the request file line by
// line, and the send: protocol kind 6 with one sent-employer row per guide, or nothing but the
// finding when the component refuses; the request files never stay.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/Validacao.h"
#include "files/TArquivo.h"
#include "guides/CodigoBarras.h"
#include "guides/TSolicitacaoReenvio.h"
#include "registry/TResponsavel.h"
#include "support/BancoTeste.h"
#include "transmission/IConectividade.h"

using namespace quil;
namespace fs = std::filesystem;

namespace {

// Guide number 1000+n and a 17-character field ending in n%10, so n = 1, 2, 3 give three different
// lines; Inclui refuses a repeated line, so the multi-guide tests need them distinct.
std::string Linha(int n) {
    return FormataLinhaDigitavel(CodigoBarrasGuia(1000 + n, EncodeDate(2024, 5, 15), "1234567890123456" + std::to_string(n % 10)));
}

// A 48-character line is cut into four blocks of 11 digits plus 1 check digit: for block k = 1,
// Barras[2] takes characters 12..22 and Barras[3] takes character 23. Any other length leaves
// Barras as it was, which is how the "código incompleto" case with an empty line reaches that
// check.
void Preenche(TFormReenvio& f, int tipo, const std::string& inscricao, const std::string& data, const std::string& l) {
    f.TipoInscricao = tipo;
    f.Inscricao = inscricao;
    f.DataPagamento = data;
    for (int k = 0; k < 4 && l.size() == 48; ++k) {
        f.Barras[2 * k] = l.substr(12 * k, 11);
        f.Barras[2 * k + 1] = l.substr(12 * k + 11, 1);
    }
}

TEST(FormReenvio, VerificacoesNaOrdemComOCampoDoFoco) {
    const std::string boa = Linha(1);
    std::string digitoErrado = boa;
    // Character 23 is block 1's check digit (12·1 + 11). Adding one, with 9 wrapping to 0, always
    // makes it wrong, and the expected focus cBarras1 + 3 is the field that Barras[3] fills.
    digitoErrado[23] = digitoErrado[23] == '9' ? '0' : static_cast<char>(digitoErrado[23] + 1);
    std::string zeros;
    // Each of the four zero blocks carries its own correct Modulo11 digit, so the refusal can only
    // come from the all-zero content, with focus on the first block.
    for (int k = 0; k < 4; ++k) zeros += std::string(11, '0') + Modulo11(std::string(11, '0'));
    struct {
        const char* nome;
        int tipo;
        std::string inscricao, data, linha;
        std::string codigo;
        int campo;
    } casos[] = {
        {"sem tipo", 0, "", "", "", "0239", TFormReenvio::cTipo},
        {"sem inscrição", 1, "", "15/05/2024", boa, "0240", TFormReenvio::cInscricao},
        {"CNPJ inválido", 1, "11.222.333/0001-82", "15/05/2024", boa, "0021", TFormReenvio::cInscricao},
        {"CEI inválido", 2, "111111111112", "15/05/2024", boa, "0018", TFormReenvio::cInscricao},
        {"data impossível", 1, "11.222.333/0001-81", "31/02/2024", boa, "0063", TFormReenvio::cData},
        {"código incompleto", 1, "11.222.333/0001-81", "15/05/2024", "", "0241", TFormReenvio::cBarras1},
        {"quatro blocos de zeros", 1, "11.222.333/0001-81", "15/05/2024", zeros, "0242", TFormReenvio::cBarras1},
        {"dígito de bloco errado", 1, "11.222.333/0001-81", "15/05/2024", digitoErrado, "0242", TFormReenvio::cBarras1 + 3},
        {"boa", 1, "11.222.333/0001-81", "15/05/2024", boa, "", TFormReenvio::cTipo},
    };
    // Each case passes every earlier check and fails only its own, so the single Inclui call shows
    // the order of the checks. campo starts at -1, so the expectation also proves that Inclui
    // writes the focus on success, where it points at cTipo.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        TFormReenvio f;
        Preenche(f, c.tipo, c.inscricao, c.data, c.linha);
        int campo = -1;
        EXPECT_EQ(f.Inclui(campo), c.codigo);
        EXPECT_EQ(campo, c.campo);
    }
    // The same line cannot go twice; the fields are cleared after an inclusion.
    TFormReenvio f;
    int campo = 0;
    // The inscription without punctuation is accepted like the masked one.
    Preenche(f, 1, "11222333000181", "15/05/2024", boa);
    ASSERT_EQ(f.Inclui(campo), "");
    EXPECT_EQ(f.TipoInscricao, 0);
    EXPECT_TRUE(f.Barras[0].empty());
    ASSERT_EQ(f.Lista.size(), 1u);
    // The list keeps the 55-character formatted line and the barcode rebuilt from it, not the 48
    // raw digits.
    EXPECT_EQ(f.Lista[0].LinhaDigitavel.size(), 55u);
    EXPECT_EQ(f.Lista[0].CodigoBarras, BarrasDaLinha(boa));
    // Only the payment date differs, and the line is still refused, so duplicates are found by the
    // line alone.
    Preenche(f, 1, "11222333000181", "16/05/2024", boa);
    EXPECT_EQ(f.Inclui(campo), "0471");
}

TEST(SolicitacaoReenvio, TresGuiasCincoLinhasNumeradas) {
    std::vector<TGuiaReenvio> lista;
    TFormReenvio f;
    for (int n = 1; n <= 3; ++n) {
        int campo;
        // The same form is reused, which works because a successful Inclui clears its fields.
        Preenche(f, 1, "11222333000181", "15/05/2024", Linha(n));
        ASSERT_EQ(f.Inclui(campo), "");
    }
    // The 123 milliseconds must appear in the header as the last three digits of
    // 20240520103000123.
    const TDateTime servidor = EncodeDate(2024, 5, 20) + EncodeTime(10, 30, 0, 123);
    // Three guides give a header, three detail lines and a trailer, 5 lines of 90 characters each,
    // and each line ends with its six-digit sequence number 000001 to 000005.
    const auto l = TSolicitacaoReenvio::Linhas(f.Lista, servidor, 1, 99887766000105, "ESCRITÓRIO CONTÁBIL");
    ASSERT_EQ(l.size(), 5u);
    for (size_t i = 0; i < l.size(); ++i) {
        EXPECT_EQ(l[i].size(), 90u) << i;
        EXPECT_EQ(l[i].substr(84), "00000" + std::to_string(i + 1));
    }
    // The header's first 30 characters end with the requester's inscription type 1 followed by its
    // 14 digits.
    EXPECT_EQ(l[0].substr(0, 30), "02005202402FGTS199887766000105");
    // The name is padded to 24 characters and written in Latin-1 bytes (Ó as 0xD3, Á as 0xC1). The
    // literal is split after \xC1 so the following B is not read as another hex digit.
    EXPECT_EQ(l[0].substr(30, 24), "ESCRIT\xD3RIO CONT\xC1" "BIL     ");
    unsigned soma = 0;
    // Bytes are summed as unsigned char, so the Latin-1 letters count as values above 127.
    for (unsigned char c : l[0].substr(0, 54)) soma += c;
    EXPECT_EQ(l[0].substr(54, 17), "20240520103000123");
    // The 13-digit field at 71..83 is the byte sum of header characters 0..53 modulo 65536, so the
    // timestamp is not part of it.
    EXPECT_EQ(std::stoul(l[0].substr(71, 13)), soma % 65536);
    // "11", the 14-digit inscription and the date as DDMMYYYY take 24 characters, leaving 44 for
    // the barcode within the 68 compared.
    EXPECT_EQ(l[1].substr(0, 68), "11" "11222333000181" "15052024" + f.Lista[0].CodigoBarras);
    // The trailer starts with 9 and carries the guide count, 3, in eight digits.
    EXPECT_EQ(l[4].substr(0, 9), "900000003");
}

// A fake transmission component. EnviarQUIL copies the request file's content, type and folder at
// call time, because the file is gone afterwards. resposta decides the result, and the protocol
// and date are filled only when it is 0.
class Conectividade : public IConectividade {
public:
    int32_t EnviarQUIL(const std::string& arquivo, std::string& data, std::string& protocolo, const std::string& tipo,
                       const std::string&) override {
        tipoEnviado = tipo;
        std::ifstream f(arquivo, std::ios::binary);
        std::stringstream s;
        s << f.rdbuf();
        enviado = s.str();
        pasta = fs::path(arquivo).parent_path().string();
        if (resposta == 0) {
            // The dotted protocol is expected back as '98765432', so Solicita stores it without
            // the dot.
            protocolo = "9876.5432";
            data = "20/05/2024 10:31:02";
        }
        return resposta;
    }
    int32_t ReceberQUIL(const std::string&) override { return 1; }
    int32_t ConsultarQUIL(std::vector<TArquivoDisponivel>&, const std::string&, int16_t, const std::string&) override {
        return 999;
    }
    int32_t ObterArqMsgQUIL(int32_t, std::string&, const std::string&) override { return 999; }
    int32_t ExcluirQUIL(int32_t, const std::string&) override { return 0; }
    int32_t ObterInfoCertQUIL(std::string& c) override {
        c = "0111222333000181CERTTESTE1";
        return 0;
    }
    int32_t resposta = 0;
    std::string enviado, tipoEnviado, pasta;
};

TEST(SolicitacaoReenvio, ProtocoloTipo6ComAsGuiasOuSoOAchadoEArquivosApagados) {
    teste::BancoTemporario banco;
    TIbxUtils& db = banco.db();
    TResponsavel r(db);
    r.TipoInscricao = 1;
    r.Inscricao = "11222333000181";
    r.RazaoSocial = "ESCRITORIO CONTABIL";
    ASSERT_TRUE(r.IncluiResponsavel());
    TFormReenvio f;
    for (int n = 1; n <= 2; ++n) {
        int campo;
        Preenche(f, 1, "11222333000181", "15/05/2024", Linha(n));
        ASSERT_EQ(f.Inclui(campo), "");
    }
    Conectividade con;
    const std::string temp = banco.Pastas().Temp();
    auto conta = [&](const std::string& sql) { return db.Query(sql)->Field(0).AsInt64(); };

    con.resposta = 3;  // refused by the component
    TSolicitacaoReenvio falha(db, con);
    falha.PastaTemp = temp;
    // On refusal the test expects code 0159, no protocol row, one inconsistency row with message
    // 159, and the temporary folder already empty.
    EXPECT_FALSE(falha.Solicita(f.Lista));
    EXPECT_EQ(falha.CodigoMensagem(), "0159");
    EXPECT_EQ(conta("SELECT COUNT(*) FROM QMDTBG13_PROTOCOLO"), 0);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM QMDTBG18_INCONSISTENCIA_ARQUIVO WHERE NU_MENSAGEM = 159"), 1);
    EXPECT_TRUE(fs::is_empty(temp));

    con.resposta = 0;
    TSolicitacaoReenvio s(db, con);
    s.PastaTemp = temp;
    ASSERT_TRUE(s.Solicita(f.Lista)) << s.CodigoMensagem() << s.Erro;
    EXPECT_EQ(con.tipoEnviado, "GEP");
    // Two guides make four lines: header, two details and trailer.
    EXPECT_EQ(TArquivo::DivideLinhas(con.enviado).size(), 4u);
    // The successful send is recorded once with NU_ARQUIVO 6 and the protocol without its dot.
    EXPECT_EQ(conta("SELECT COUNT(*) FROM QMDTBG13_PROTOCOLO WHERE CO_PROTOCOLO = '98765432' AND NU_ARQUIVO = 6"), 1);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM QMDTBG15_ENVIO_EMPRESA WHERE CO_PROTOCOLO = '98765432'"), 2);
    // The stored file identifier is header characters 54..83, the server timestamp followed by the
    // checksum.
    EXPECT_EQ(db.Query("SELECT NU_IDENTIFICADOR_ARQUIVO FROM QMDTBG13_PROTOCOLO")->Field(0).AsString(),
              TArquivo::DivideLinhas(con.enviado)[0].substr(54, 30));
    EXPECT_TRUE(fs::is_empty(temp));
}

}  // namespace
