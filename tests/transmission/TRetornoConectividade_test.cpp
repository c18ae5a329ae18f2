/*
 * Checks how TRetornoConectividade turns the integer answers of the connectivity component, plus
 * the protocol and date strings it fills in, into a sent flag, a message code and success or error
 * flags. It also checks how TCertificado reads the component's certificate text into an
 * inscription type and number and compares them with an expected pair. Value-parameterized suites
 * hold the tables, with case names built from the row index and PrintTo overloads for readable
 * failures. A stub component whose certificate call throws shows that Le hands back an empty
 * result with a nonzero Retorno instead of letting the exception through.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <stdexcept>

#include "transmission/TCertificado.h"
#include "transmission/TRetornoConectividade.h"

using namespace quil;

namespace {

// One row for Envio: the component's return value, the protocol and date strings as it filled them
// in, whether return 10 is silenced, and the expected Enviado flag and message code, where an
// empty code means no message at all.
struct CasoEnvio {
    int32_t retorno;
    const char* protocolo;
    const char* data;
    bool silencia10;
    bool enviado;
    const char* codigo;
};

// gtest finds this overload by argument-dependent lookup and uses it to name a failing parameter;
// it prints only the inputs, so the expected results show up in the EXPECT failure text instead.
void PrintTo(const CasoEnvio& c, std::ostream* os) {
    *os << "retorno " << c.retorno << " protocolo \"" << c.protocolo << "\" data \"" << c.data << "\"";
}

class RetornoEnvio : public ::testing::TestWithParam<CasoEnvio> {};

TEST_P(RetornoEnvio, DaOCodigoDaMensagem) {
    const auto& c = GetParam();
    // The strings are checked only when the return is 0: the protocol must hold more than dots and
    // the date must be a real dd/mm/yyyy hh:mm:ss with nothing after it. Any other return is
    // mapped to its code and the strings are not looked at.
    const auto r = TRetornoConectividade::Envio(c.retorno, c.protocolo, c.data, c.silencia10);
    EXPECT_EQ(r.Enviado, c.enviado);
    EXPECT_EQ(r.Codigo, c.codigo);
}

// Rows 1 and 2 show that an empty protocol and one made only of dots fail the same way. Rows 3 to
// 7 refuse an empty date, a zeroed one, a day that does not exist, hour 25 and a trailing
// character. Return 10 has a code only when not silenced, and returns 19 and -1 give no code.
INSTANTIATE_TEST_SUITE_P(
    Tabela, RetornoEnvio,
    ::testing::Values(
        CasoEnvio{0, "ABCD1234.EF567890.12345678.90ABCDEF", "08/12/2026 11:20:00", true, true, ""},
        CasoEnvio{0, "", "08/12/2026 11:20:00", true, false, "0352"},
        CasoEnvio{0, "...", "08/12/2026 11:20:00", true, false, "0352"},
        CasoEnvio{0, "1234.5678", "", true, false, "0353"},
        CasoEnvio{0, "1234.5678", "00/00/0000 00:00:00", true, false, "0353"},
        CasoEnvio{0, "1234.5678", "31/02/2024 10:00:00", true, false, "0353"},
        CasoEnvio{0, "1234.5678", "08/12/2026 25:00:00", true, false, "0353"},
        CasoEnvio{0, "1234.5678", "08/12/2026 11:20:00x", true, false, "0353"},
        CasoEnvio{1, "", "", true, false, "0157"},
        CasoEnvio{9, "", "", true, false, "0165"},
        CasoEnvio{10, "", "", true, false, ""},
        CasoEnvio{10, "", "", false, false, "0166"},
        CasoEnvio{17, "", "", true, false, "0173"},
        CasoEnvio{18, "", "", true, false, "0250"},
        CasoEnvio{19, "", "", true, false, ""},
        CasoEnvio{-1, "", "", true, false, ""}),
    [](const auto& info) { return "caso" + std::to_string(info.index); });

TEST(RetornoEnvio, ProtocoloSemPontosEDataLida) {
    // The four-argument call leaves silencing at its default. On success the dots are stripped
    // from the protocol, so "1234.5678" becomes "12345678", and the date becomes EncodeDate plus
    // EncodeTime.
    const auto r = TRetornoConectividade::Envio(0, "1234.5678", "08/12/2026 11:20:05");
    ASSERT_TRUE(r.Enviado);
    EXPECT_EQ(r.Protocolo, "12345678");
    EXPECT_DOUBLE_EQ(r.DataEnvio, EncodeDate(2026, 12, 8) + EncodeTime(11, 20, 5));
    // LeDataHora also accepts a date with no time part and gives midnight of that day.
    EXPECT_DOUBLE_EQ(TRetornoConectividade::LeDataHora("02/02/2004"), EncodeDate(2004, 2, 2));
}

TEST(RetornoConectividade, RecebimentoConsultaEObtencao) {
    struct Caso {
        int32_t retorno;
        const char* codigo;
        bool erro;
    };
    // Only return 0 sets Sucesso. Return 1 carries a code without being an error, 12 and -1 get
    // neither a code nor an error, and 4, 7 and 10 share one code.
    const Caso recebimento[] = {{0, "0006", false},  {1, "0196", false},  {2, "0256", true},
                                {3, "0197", true},   {4, "0162", true},   {7, "0162", true},
                                {8, "0198", true},   {9, "0199", true},   {10, "0162", true},
                                {11, "0200", true},  {12, "", false},     {-1, "", false}};
    for (const auto& c : recebimento) {
        const auto r = TRetornoConectividade::Recebimento(c.retorno);
        EXPECT_EQ(r.Codigo, c.codigo) << c.retorno;
        EXPECT_EQ(r.Erro, c.erro) << c.retorno;
        EXPECT_EQ(r.Sucesso, c.retorno == 0) << c.retorno;
    }

    EXPECT_TRUE(TRetornoConectividade::Consulta(0).Sucesso);
    // 999 from Consulta means nothing is available: Nenhum is set, and there is no code and no
    // success.
    const auto nenhum = TRetornoConectividade::Consulta(999);
    EXPECT_TRUE(nenhum.Nenhum);
    EXPECT_FALSE(nenhum.Sucesso);
    EXPECT_EQ(nenhum.Codigo, "");
    EXPECT_EQ(TRetornoConectividade::Consulta(1).Codigo, "0259");
    // An answer the component never documented is a failed listing, not an empty grid.
    EXPECT_EQ(TRetornoConectividade::Consulta(5).Codigo, "0259");
    EXPECT_FALSE(TRetornoConectividade::Consulta(5).Sucesso);

    EXPECT_TRUE(TRetornoConectividade::Obtencao(0).Sucesso);
    EXPECT_EQ(TRetornoConectividade::Obtencao(1).Codigo, "0261");
    // For Obtencao, 999 gets its own error code, while 1 and 7 both get the same general one.
    EXPECT_EQ(TRetornoConectividade::Obtencao(999).Codigo, "0262");
    EXPECT_EQ(TRetornoConectividade::Obtencao(7).Codigo, "0261");
    EXPECT_TRUE(TRetornoConectividade::Obtencao(999).Erro);
}

// ---- certificate ----

struct CasoCertificado {
    // The certificate text exactly as the component returns it.
    const char* texto;
    // Expected inscription type; 0 when the leading type characters are not recognized.
    int32_t tipo;
    // Expected inscription number; 0 when the digits that follow cannot be read.
    int64_t inscricao;
};

void PrintTo(const CasoCertificado& c, std::ostream* os) { *os << "\"" << c.texto << "\""; }

class LeituraCertificado : public ::testing::TestWithParam<CasoCertificado> {};

TEST_P(LeituraCertificado, TipoENumero) {
    const auto& c = GetParam();
    // The first argument is the component's return value; with 0 the text is parsed. Per the rows,
    // "01" takes the next 14 digits as the number, and "02" skips two characters and takes 12
    // digits. An unknown type gives 0 and 0, while a bad or short number keeps the type and gives
    // number 0.
    const auto info = TCertificado::Interpreta(0, c.texto);
    EXPECT_EQ(info.Retorno, 0);
    EXPECT_EQ(info.TipoInscricao, c.tipo);
    EXPECT_EQ(info.Inscricao, c.inscricao);
    EXPECT_EQ(info.Certificado, c.texto);  // unchanged, it goes into the file header
}

INSTANTIATE_TEST_SUITE_P(
    Tabela, LeituraCertificado,
    ::testing::Values(CasoCertificado{"0112345678000195ABCDEFGHIJ", 1, 12345678000195},
                      CasoCertificado{"02XX123456789012ABCDEFGHIJ", 2, 123456789012},
                      CasoCertificado{"0A12345678000195ABCDEFGHIJ", 0, 0},
                      CasoCertificado{"0312345678000195ABCDEFGHIJ", 0, 0},
                      CasoCertificado{"011234567800019XABCDEFGHIJ", 1, 0},
                      CasoCertificado{"01123", 1, 0},
                      CasoCertificado{"", 0, 0}),
    [](const auto& info) { return "caso" + std::to_string(info.index); });

// Every call succeeds except the certificate read, which throws, so the only path tested is Le's
// handling of that exception.
class ConectividadeQueFalha : public IConectividade {
public:
    int32_t EnviarQUIL(const std::string&, std::string&, std::string&, const std::string&,
                       const std::string&) override { return 0; }
    int32_t ReceberQUIL(const std::string&) override { return 0; }
    int32_t ConsultarQUIL(std::vector<TArquivoDisponivel>&, const std::string&, int16_t,
                          const std::string&) override { return 0; }
    int32_t ObterArqMsgQUIL(int32_t, std::string&, const std::string&) override { return 0; }
    int32_t ExcluirQUIL(int32_t, const std::string&) override { return 0; }
    int32_t ObterInfoCertQUIL(std::string&) override { throw std::runtime_error("falhou"); }
};

TEST(ConferenciaCertificado, ConfereTipoENumero) {
    const auto info = TCertificado::Interpreta(0, "0112345678000195ABCDEFGHIJ");
    // Seeded with "x" to prove that a successful Confere clears the code.
    std::string codigo = "x";
    // Confere succeeds only when both type and number match; a mismatch in either gives the same
    // code.
    EXPECT_TRUE(TCertificado::Confere(info, 1, 12345678000195, codigo));
    EXPECT_EQ(codigo, "");
    EXPECT_FALSE(TCertificado::Confere(info, 1, 12345678000196, codigo));
    EXPECT_EQ(codigo, "0380");
    EXPECT_FALSE(TCertificado::Confere(info, 2, 12345678000195, codigo));
    EXPECT_EQ(codigo, "0380");
    // A nonzero Retorno (Interpreta(1, "")) fails with a different code than a mismatch, whatever
    // is expected.
    EXPECT_FALSE(TCertificado::Confere(TCertificado::Interpreta(1, ""), 1, 12345678000195, codigo));
    EXPECT_EQ(codigo, "0261");
}

TEST(ConferenciaCertificado, ExcecaoDoComponenteEhCertificadoAusente) {
    ConectividadeQueFalha c;
    // The exception from ObterInfoCertQUIL must not escape Le; it turns into a zeroed info with a
    // nonzero Retorno.
    const auto info = TCertificado::Le(c);
    EXPECT_NE(info.Retorno, 0);
    EXPECT_EQ(info.TipoInscricao, 0);
    EXPECT_EQ(info.Inscricao, 0);
    EXPECT_EQ(info.Certificado, "");
    std::string codigo;
    // The overload that takes the component reads the certificate itself. Expecting 0 and 0 still
    // fails, because the read's nonzero Retorno is checked before the values, so a zeroed result
    // never matches.
    EXPECT_FALSE(TCertificado::Confere(c, 0, 0, codigo));
    EXPECT_EQ(codigo, "0261");
}

}  // namespace
