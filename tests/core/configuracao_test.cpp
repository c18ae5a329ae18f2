// QUIL.ini lines as the program reads them.
#include <gtest/gtest.h>

#include "core/TConfiguracao.h"

using namespace quil;

namespace {

// One row of the table: the lines given to LeConfiguracao in order, and the three settings
// expected afterwards. nome becomes the test name suffix, so each one must be unique and use only
// letters, digits and underscores.
struct Caso {
    const char* nome;
    std::vector<std::string> linhas;
    char velunda;
    bool logSQL;
    char grava;
};

class ConfiguracaoTest : public ::testing::TestWithParam<Caso> {};

// ModoTeste is expected to be true exactly when the Velunda setting ends up as 'N', so it is
// checked against the same expected value.
TEST_P(ConfiguracaoTest, AplicaLinhasEmOrdem) {
    const Caso& c = GetParam();
    TConfiguracao cfg;
    cfg.LeConfiguracao(c.linhas);
    EXPECT_EQ(cfg.SelecionaArquivoVelunda, c.velunda);
    EXPECT_EQ(cfg.LogSQL, c.logSQL);
    EXPECT_EQ(cfg.GravaArquivo, c.grava);
    EXPECT_EQ(cfg.ModoTeste(), c.velunda == 'N');
}

// Taken together, the cases fix these rules. With no lines, the defaults are S, false and N.
// Lowercase values count. The key may appear anywhere in the line, even after ';' or '#'.
// Everything after the first '=' must be a single S or N, apart from a trailing \r. Anything else,
// such as a space, "NAO" or "S=S", puts the setting back to its default, and later lines override
// earlier ones.
INSTANTIATE_TEST_SUITE_P(
    Linhas, ConfiguracaoTest,
    ::testing::Values(
        Caso{"vazio", {}, 'S', false, 'N'},
        Caso{"secao_e_valores", {"[QUIL]", "SELECIONA_ARQUIVO_VELUNDA=S", "LOGSQL=N", "GRAVA_ARQUIVO=N"}, 'S', false, 'N'},
        Caso{"minusculas_valem", {"LOGSQL=s", "SELECIONA_ARQUIVO_VELUNDA=n", "GRAVA_ARQUIVO=s"}, 'N', true, 'S'},
        Caso{"branco_depois_do_igual_nao_vale", {"LOGSQL= S", "GRAVA_ARQUIVO=S "}, 'S', false, 'N'},
        Caso{"branco_antes_do_igual_e_irrelevante", {"LOGSQL =S"}, 'S', true, 'N'},
        Caso{"comentario_com_chave_ainda_vale", {";LOGSQL=S", "# SELECIONA_ARQUIVO_VELUNDA=N"}, 'N', true, 'N'},
        Caso{"chave_no_meio_da_linha", {"xxLOGSQLyy=S"}, 'S', true, 'N'},
        Caso{"repetida_vale_a_ultima", {"LOGSQL=S", "LOGSQL=N", "SELECIONA_ARQUIVO_VELUNDA=N", "SELECIONA_ARQUIVO_VELUNDA=X"}, 'S', false, 'N'},
        Caso{"crlf_do_windows", {"LOGSQL=S\r", "SELECIONA_ARQUIVO_VELUNDA=N\r", "GRAVA_ARQUIVO=S\r"}, 'N', true, 'S'},
        Caso{"valor_apos_o_primeiro_igual", {"LOGSQL=S=S"}, 'S', false, 'N'},
        Caso{"sem_igual", {"LOGSQL"}, 'S', false, 'N'},
        Caso{"outro_valor_volta_ao_normal", {"SELECIONA_ARQUIVO_VELUNDA=NAO"}, 'S', false, 'N'}),
    [](const auto& info) { return std::string(info.param.nome); });

}  // namespace
