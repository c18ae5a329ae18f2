// The delivered database and the program folder made by the builder.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "core/DiasUteis.h"
#include "core/TAmbiente.h"
#include "core/TConfiguracao.h"
#include "core/TConstrutorBanco.h"
#include "core/TEsquema.h"
#include "support/BancoTeste.h"

namespace fs = std::filesystem;
using namespace quil;
using namespace quil::teste;

namespace {

// Removes trailing blanks only, so that names read back from the catalog queries can be compared
// with plain literals. Leading blanks are left as they are.
std::string Apara(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// The five columns that identify an employment link. They open the column list of each link-keyed
// table below. The index test expects the first two of them to lead an index.
const std::vector<std::string> kChaveVinculo = {"NU_TIPO_INSO_EMPRA", "NU_INSCRICAO", "NU_PIS", "NU_CATEGORIA",
                                                "DT_ADMISSAO_VINCULO"};

// a is taken by value, so the caller's vector is not changed. The result is a followed by b, in
// that order, with duplicates kept.
std::vector<std::string> Junta(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The five amounts of each of the four components of a termination.
std::vector<std::string> ValoresComponentes() {
    // Builds 20 names by pairing each prefix with each component, e.g. VR_JAM_ + RESCISAO gives
    // VR_JAM_RESCISAO. The one exception is the pair VR_MULTA_CNTRO_ with ANTERIOR_RESCISAO, which
    // uses the shortened VR_MULTA_CNTRO_ANTERIOR_RSCSO.
    std::vector<std::string> v;
    for (std::string c : {"ANTERIOR_RESCISAO", "RESCISAO", "AVISO_PREVIO", "MULTA_RESCISORIA"})
        for (std::string p : {"VR_DEPOSITO_", "VR_JAM_", "VR_MULTA_", "VR_CNTRO_", "VR_MULTA_CNTRO_"})
            v.push_back(p == "VR_MULTA_CNTRO_" && c == "ANTERIOR_RESCISAO" ? "VR_MULTA_CNTRO_ANTERIOR_RSCSO" : p + c);
    return v;
}

// Every table of the local database with every column it must have.
std::map<std::string, std::vector<std::string>> TabelasEsperadas() {
    // The termination table is the link key, plus 15 columns of its own, plus the 20 component
    // amounts.
    std::vector<std::string> rescisao = Junta(kChaveVinculo, {"DT_DISSIDIO", "VR_DISSIDIO", "VR_REMUNERACAO_ANTERIOR_RSCSO",
                                                              "VR_REMUNERACAO_RESCISAO", "VR_AVISO_PREVIO", "IC_TIPO_PNSO_ALMNA",
                                                              "VR_PENSAO_ALMNA", "IC_ORIGEM_SALDO_RESCISORIO",
                                                              "VR_SALDO_RESCISORIO", "VR_JAM_SALDO_RESCISORIO",
                                                              "VR_DEPOSITO_CMPLO_SALDO", "DT_DEVIDA_ANTERIOR_RESCISAO",
                                                              "DT_DEVIDA_RESCISAO", "DT_DEVIDA_AVISO_PREVIO",
                                                              "DT_DEVIDA_MULTA_RESCISORIA"});
    rescisao = Junta(rescisao, ValoresComponentes());
    std::vector<std::string> simplificado = {"DT_EDITAL_SIMPLIFICADO", "DT_COMPETENCIA_SIMPLIFICADO"};
    // 2 dates + 6 IN_JAM_OPCAO_ + 8 IN_SIMPLIFICADO_ + 4 IN_SMPLO_ columns gives 20. For example,
    // v = "2" with "MAIOR_0971" gives IN_SMPLO_2_OPCAO_MAIOR_0971.
    for (std::string s : {"67", "68", "69", "70", "ATE_0971", "MAIOR_0971"}) simplificado.push_back("IN_JAM_OPCAO_" + s);
    for (std::string s : {"67", "68", "69", "70"})
        for (std::string v : {"1", "2"}) simplificado.push_back("IN_SIMPLIFICADO_" + v + "_OPCAO_" + s);
    for (std::string s : {"ATE_0971", "MAIOR_0971"})
        for (std::string v : {"1", "2"}) simplificado.push_back("IN_SMPLO_" + v + "_OPCAO_" + s);

    // The keys must match the database's user tables exactly, because the test compares the two as
    // sets. Each column list is only a minimum: listed columns must exist, and extra ones still
    // pass.
    return {
        {"QMDTBG01_ABERTURA_RECOLHIMENTO", {"NU_TIPO_INSO_EMPRA", "NU_INSCRICAO", "DT_PAGAMENTO"}},
        {"QMDTBG02_EMPRESA",
         {"NU_TIPO_INSO_EMPRA", "NU_INSCRICAO", "NO_RAZAO_SOCIAL", "DE_LOGRADOURO", "NO_BAIRRO", "NO_LOCALIDADE", "SG_UF",
          "NU_CEP", "NU_DDD", "NU_TELEFONE", "NU_IBGE", "NU_INSS", "NU_SIMPLES", "NO_CONTATO",
          "CO_ENDERECO_VIRTUAL_CONTATO", "IC_ESTADO_EMPRESA"}},
        {"QMDTBG03_EMPREGADO",
         {"NU_PIS", "NU_GRAU_INSTRUCAO", "NO_EMPREGADO", "NU_CTPS", "NU_SERIE_CTPS", "IC_SEXO", "DT_NASCIMENTO",
          "NU_INSCRICAO_CPF"}},
        {"QMDTBG04_VINCULO_EMPREGATICIO",
         Junta(kChaveVinculo, {"CO_MOVIMENTACAO", "CO_CBO", "CO_SAQUE", "DT_OPCAO", "NU_TIPO_INSO_TMDR",
                               "NU_INSCRICAO_TMDR", "IC_AVISO_PREVIO", "DT_INICIO_AVISO_PRVO", "IC_REPOSICAO_VAGAS",
                               "QT_HORAS_TRBS_SMNA", "IC_ESTADO_MOVIMENTO", "DT_MOVIMENTACAO_VINCULO", "NU_BANCO_CONTA",
                               "NU_AGENCIA_CONTA", "NU_CONTA_BANCARIA", "IC_VALIDACAO_VINCULO"})},
        {"QMDTBG05_ALTERACAO_CADASTRAL",
         Junta(kChaveVinculo, {"NU_TIPO_ALTERACAO", "NU_EMPREGADO_KORVA_ALT_CDSTL", "DE_CONTEUDO_ANTERIOR",
                               "IC_CONFIRMACAO", "NU_EMPRESA_KORVA_ALT_CADASTRAL"})},
        {"QMDTBG06_INFORMACAO_RESCISAO", rescisao},
        {"QMDTBG07_COMPLEMENTO_SALDO",
         Junta(kChaveVinculo, {"NU_COMPLEMENTO", "AA_COMPETENCIA", "MM_COMPETENCIA", "VR_REMUNERACAO", "VR_DEPOSITO"})},
        {"QMDTBG08_GUIA_TOTALIZADORA",
         {"CO_BARRAS", "NU_TIPO_INSCRICAO_GUIA", "NU_INSCRICAO_GUIA", "NO_RAZAO_SOCIAL", "DE_LOGRADOURO", "NO_BAIRRO",
          "NO_LOCALIDADE", "SG_UF_GUIA_TOTALIZADORA", "NU_CEP", "NU_DDD", "NU_TELEFONE", "NU_CNAE_GUIA", "NU_FPAS_GUIA",
          "NU_SIMPLES_GUIA", "NU_BANCO", "NU_AGENCIA", "DT_RECOLHIMENTO", "DT_PROCESSAMENTO", "DT_QUITACAO"}},
        {"QMDTBG09_GUIA_INDIVIDUAL",
         Junta({"CO_BARRAS", "NU_PIS_GUIA", "DT_ADMISSAO_GUIA", "NU_CATEGORIA_GUIA", "NO_EMPREGADO", "NU_CTPS",
                "NU_SERIE_CTPS", "DT_NASCIMENTO", "DT_OPCAO", "CO_MOVIMENTACAO_GUIA", "DT_MOVIMENTACAO",
                "NU_TIPO_INSO_TMDR_GUIA", "NU_INSCRICAO_TMDR_GUIA", "IC_AVISO_PREVIO", "DT_DISSIDIO",
                "VR_REMUNERACAO_ANTERIOR_RSCSO", "VR_REMUNERACAO_RESCISAO", "VR_AVISO_PREVIO", "VR_MULTA_RESCISORIA"},
               ValoresComponentes())},
        {"QMDTBG10_CONTA_EMPREGADO_FGTS",
         Junta(kChaveVinculo, {"NU_EMPREGADO_KORVA", "NO_EMPREGADO", "NU_EMPRESA_KORVA", "NU_SITUACAO_CONTA_EMPREGADO",
                               "NU_SITUACAO_CONTA_EMPRESA", "NU_SITUACAO_PIS", "AA_MAIOR_COMPETENCIA",
                               "MM_MAIOR_COMPETENCIA", "VR_SALDO_RESCISORIO", "DT_GRAVACAO_ARQUIVO", "DT_CREDITO_JUROS"})},
        {"QMDTBG13_PROTOCOLO",
         {"CO_PROTOCOLO", "DT_ENVIO_PROTOCOLO", "NU_IDENTIFICADOR_ARQUIVO", "DT_RETORNO_PROTOCOLO", "IC_ARQUIVO_VALIDO",
          "NU_ARQUIVO", "CO_CERTIFICADO_DIGITAL"}},
        {"QMDTBG14_OCORRENCIA_GUIA", {"CO_PROTOCOLO", "DT_ENVIO_PROTOCOLO", "NU_LINHA", "DE_LINHA_ARQUIVO"}},
        {"QMDTBG15_ENVIO_EMPRESA",
         {"CO_PROTOCOLO", "DT_ENVIO_PROTOCOLO", "NU_TIPO_INSCRICAO_ENVIO", "NU_INSCRICAO_ENVIO", "NU_ENVIO_EMPRESA",
          "CO_BARRAS_ENVIO_EMPRESA", "DT_RECOLHIMENTO_ENVIO_EMPRESA", "DT_PROCESSAMENTO", "VR_TOTAL_RECOLHIDO",
          "NO_RAZAO_SOCIAL"}},
        {"QMDTBG16_ENVIO_EMPREGADO",
         {"CO_PROTOCOLO", "DT_ENVIO_PROTOCOLO", "NU_TIPO_INSCRICAO_ENVIO", "NU_INSCRICAO_ENVIO", "NU_PIS_ENVIO",
          "NU_CATEGORIA_ENVIO", "DT_ADMISSAO_ENVIO", "NU_ENVIO_EMPRESA", "NO_EMPREGADO", "CO_MOVIMENTACAO",
          "DT_MOVIMENTACAO", "VR_TOTAL_RECOLHIDO"}},
        {"QMDTBG18_INCONSISTENCIA_ARQUIVO",
         {"NU_INCONSISTENCIA", "NU_MENSAGEM", "NU_ARQUIVO", "CO_REGISTRO", "NU_LINHA_ERRO", "DE_CONTEUDO_CAMPO",
          "NU_TIPO_INSCRICAO_RSPNL_INCNA", "NU_INSCRICAO_RSPNL_INCNA", "NO_RAZAO_SOCIAL_RSPNL_INCNA",
          "NU_TIPO_INSCRICAO_EMPRESA", "NU_INSCRICAO_EMPRESA", "NO_RAZAO_SOCIAL", "CO_PIS_INCONSISTENCIA",
          "DT_ADMISSAO_INCONSISTENCIA", "CO_CATEGORIA_INCONSISTENCIA", "NO_EMPREGADO"}},
        {"QMDTBG19_RESPONSAVEL_HMLGO",
         {"NU_IDENTIFICADOR_ARQUIVO", "NU_TIPO_INSCRICAO_RESPONSA", "NU_INSCRICAO_RESPONSAVEL", "NO_RAZAO_SOCIAL",
          "IC_ESTADO_HMLGO", "CO_MENSAGEM", "DE_MENSAGEM", "TS_RETORNO_ARQUIVO"}},
        {"QMDTBG20_EMPRESA_HMLGO",
         {"NU_IDENTIFICADOR_ARQUIVO", "NU_LINHA_ARQUIVO_EMPRESA", "NU_TIPO_INSCRICAO_EMPRESA", "NU_INSCRICAO_EMPRESA",
          "NO_RAZAO_SOCIAL", "NU_ESTABELECIMENTO", "NU_IDENTIFICADOR_GUIA", "CO_MENSAGEM", "DE_MENSAGEM"}},
        {"QMDTBG21_EMPREGADO_HMLGO",
         {"NU_IDENTIFICADOR_ARQUIVO", "NU_LINHA_ARQUIVO_EMPRESA", "NU_LINHA_ARQUIVO_EMPREGADO", "NU_PIS",
          "NO_EMPREGADO", "NU_CATEGORIA", "DT_ADMISSAO", "CO_MOVIMENTACAO", "DT_MOVIMENTACAO", "CO_SAQUE",
          "NU_EMPREGADO", "NU_ESTABELECIMENTO", "NU_IDENTIFICADOR_GUIA", "CO_HOMOLOGACAO_KORVA", "DT_VALIDADE_GUIA",
          "SG_BASE_DADOS", "CO_MENSAGEM", "DE_MENSAGEM"}},
        {"QMDTBT01_FPAS", {"NU_INSS"}},
        {"QMDTBT02_TIPO_OPCAO_SIMPLES", {"NU_SIMPLES", "DE_SIMPLES"}},
        {"QMDTBT03_ATIVIDADE_CNAE_NIVEL_5", {"NU_IBGE"}},
        {"QMDTBT04_CATEGORIA_EMPREGADO", {"NU_CATEGORIA", "DE_CATEGORIA", "IC_CTPS"}},
        {"QMDTBT05_OCUPACAO_NIVEL_4", {"CO_CBO", "DE_OCUPACAO"}},
        {"QMDTBT06_MOTIVO_SAQUE", {"CO_SAQUE", "DE_SAQUE"}},
        {"QMDTBT07_TIPO_MOVIMENTACAO", {"CO_MOVIMENTACAO", "DE_MOVIMENTACAO"}},
        {"QMDTBT08_UNIDADE_FEDERACAO", {"SG_UF"}},
        {"QMDTBT09_TIPO_GRAU_INSTRUCAO", {"NU_GRAU_INSTRUCAO", "DE_GRAU_INSTRUCAO"}},
        {"QMDTBT12_TIPO_ARQUIVO", {"NU_ARQUIVO", "DE_ARQUIVO"}},
        {"QMDTBT13_MENSAGEM_SISTEMA", {"NU_MENSAGEM", "DE_MENSAGEM"}},
        {"QMDTBT14_ALIQUOTA_CALCULO_DPSTO",
         {"NU_CATEGORIA", "AA_COMPETENCIA_ALIQUOTA", "MM_COMPETENCIA_ALIQUOTA", "PC_ALIQUOTA", "VR_REMUNERACAO_MINIMA",
          "VR_SALDO_RESCISORIO_MINIMO"}},
        {"QMDTBT15_DIA_UTIL", {"DT_UTIL"}},
        {"QMDTBT16_INDICE_GUIA_RESCISORIA",
         {"DT_EDITAL_GUIA", "DT_VENCIMENTO", "DT_RCLTO_INDICE_RESCISORIA", "VR_INDICE", "VR_INDICE_MULTA_RESCISORIA"}},
        {"QMDTBT17_INDICE_SIMPLIFICADO", simplificado},
        {"QMDTBT18_INDICE_PRORATA",
         {"DT_EDITAL_PRORATA", "DT_RECOLHIMENTO_PRORATA", "IN_ATRASO_MES", "IN_ATRASO_1_MES", "IN_ATRASO_2_MESES"}},
        {"QMDTBT19_TPO_STCO_CONTA_EMPRESA", {"NU_SITUACAO_CONTA_EMPRESA", "DE_SITUACAO_CONTA_EMPRESA"}},
        {"QMDTBT22_PARAMETRO_SISTEMA", {"CO_VERSAO_SISTEMA", "DT_VERSAO_SISTEMA"}},
        {"QMDTBT23_SAQUE_MVMNO_CATEGORIA", {"CO_SAQUE", "CO_MOVIMENTACAO", "NU_CATEGORIA"}},
    };
}

// One database for the tests that only read it (or undo what they write).
class ConstrutorBancoEntregue : public ::testing::Test {
protected:
    // The database is built once and shared by every test of this fixture. A test that writes must
    // leave its transaction uncommitted, or restore what it changed, or the tests after it see its
    // rows.
    static void SetUpTestSuite() { banco_ = new BancoTemporario(); }
    // Setting the pointer back to null means a later suite cannot reach the deleted database
    // through it.
    static void TearDownTestSuite() {
        delete banco_;
        banco_ = nullptr;
    }
    static TIbxUtils& db() { return banco_->db(); }

    // Indexes of a table: name → columns in order.
    static std::map<std::string, std::vector<std::string>> Indices(const std::string& tabela) {
        // Joins each index to its segments, ordered by index name and then by field position. Each
        // index's columns therefore arrive together and in key order.
        auto r = db().Query(
            "SELECT I.RDB$INDEX_NAME AS INDICE, S.RDB$FIELD_NAME AS COLUNA FROM RDB$INDICES I "
            "JOIN RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = I.RDB$INDEX_NAME "
            "WHERE I.RDB$RELATION_NAME = ? ORDER BY I.RDB$INDEX_NAME, S.RDB$FIELD_POSITION",
            {tabela});
        std::map<std::string, std::vector<std::string>> indices;
        // Because rows come grouped and ordered, push_back rebuilds each index's column list in
        // key order. The map creates the empty vector when it meets an index's first column.
        for (r->First(); !r->Eof(); r->Next())
            indices[Apara(r->FieldByName("INDICE").AsString())].push_back(Apara(r->FieldByName("COLUNA").AsString()));
        return indices;
    }

    // An inline static member, so it needs no definition outside the class. It is owned by the
    // suite setup and teardown above.
    static inline BancoTemporario* banco_ = nullptr;
};

// COALESCE treats a NULL system flag as a user table, and a NULL view BLR leaves views out.
// TipoColuna returning an empty string is taken to mean that the column does not exist.
TEST_F(ConstrutorBancoEntregue, TemCadaTabelaComCadaColuna) {
    const auto esperadas = TabelasEsperadas();
    auto r = db().Query("SELECT RDB$RELATION_NAME AS NOME FROM RDB$RELATIONS "
                        "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$VIEW_BLR IS NULL");
    std::set<std::string> existentes;
    for (r->First(); !r->Eof(); r->Next()) existentes.insert(Apara(r->FieldByName("NOME").AsString()));
    std::set<std::string> nomes;
    for (const auto& [tabela, colunas] : esperadas) nomes.insert(tabela);
    EXPECT_EQ(existentes, nomes);
    for (const auto& [tabela, colunas] : esperadas)
        for (const auto& coluna : colunas) EXPECT_NE(TipoColuna(db(), tabela, coluna), "") << tabela << "." << coluna;
}

// TipoColuna's text is compared literally, so every spelling here must match its rendering
// exactly, e.g. "NUMERIC(14,0)" with no space.
TEST_F(ConstrutorBancoEntregue, TiposQueOsArquivosEAsTelasExigem) {
    const struct {
        const char* tabela;
        const char* coluna;
        const char* tipo;
    } casos[] = {
        {"QMDTBG13_PROTOCOLO", "DT_ENVIO_PROTOCOLO", "TIMESTAMP"},  // send time to the second
        {"QMDTBG13_PROTOCOLO", "CO_PROTOCOLO", "VARCHAR(32)"},
        {"QMDTBG14_OCORRENCIA_GUIA", "DE_LINHA_ARQUIVO", "VARCHAR(500)"},
        {"QMDTBG02_EMPRESA", "NU_INSCRICAO", "NUMERIC(14,0)"},
        {"QMDTBG02_EMPRESA", "NO_RAZAO_SOCIAL", "VARCHAR(40)"},
        {"QMDTBG03_EMPREGADO", "NU_PIS", "NUMERIC(11,0)"},
        {"QMDTBG03_EMPREGADO", "NO_EMPREGADO", "VARCHAR(70)"},
        {"QMDTBG04_VINCULO_EMPREGATICIO", "CO_CBO", "VARCHAR(6)"},
        {"QMDTBG04_VINCULO_EMPREGATICIO", "NU_CONTA_BANCARIA", "VARCHAR(13)"},
        {"QMDTBG06_INFORMACAO_RESCISAO", "VR_MULTA_CNTRO_MULTA_RESCISORIA", "NUMERIC(15,2)"},
        {"QMDTBG18_INCONSISTENCIA_ARQUIVO", "DE_CONTEUDO_CAMPO", "VARCHAR(70)"},
        {"QMDTBG20_EMPRESA_HMLGO", "NU_LINHA_ARQUIVO_EMPRESA", "NUMERIC(5,0)"},
        {"QMDTBG21_EMPREGADO_HMLGO", "NU_LINHA_ARQUIVO_EMPREGADO", "NUMERIC(5,0)"},
        {"QMDTBG21_EMPREGADO_HMLGO", "CO_HOMOLOGACAO_KORVA", "CHAR(23)"},
        {"QMDTBT05_OCUPACAO_NIVEL_4", "CO_CBO", "VARCHAR(6)"},
        {"QMDTBT15_DIA_UTIL", "DT_UTIL", "DATE"},
        {"QMDTBT17_INDICE_SIMPLIFICADO", "IN_SMPLO_2_OPCAO_MAIOR_0971", "DOUBLE PRECISION"},
    };
    for (const auto& c : casos) EXPECT_EQ(TipoColuna(db(), c.tabela, c.coluna), c.tipo) << c.tabela << "." << c.coluna;
}

// For each named foreign key, both the update rule and the delete rule must be CASCADE. The ASSERT
// ends the test at the first missing constraint, before fields of an empty result are read.
TEST_F(ConstrutorBancoEntregue, ChavesEstrangeirasEmCascata) {
    const char* nomes[] = {"FK_QMDTBG14_QMDTBG13", "FK_QMDTBG15_QMDTBG13", "FK_QMDTBG16_QMDTBG13",
                           "FK_QMDTBG20_FK_QMDTBG_QMDTBG19", "FK_QMDTBG21_FK_QMDTBG_QMDTBG20"};
    for (const char* nome : nomes) {
        auto r = db().Query("SELECT RDB$UPDATE_RULE AS ATUALIZA, RDB$DELETE_RULE AS EXCLUI FROM RDB$REF_CONSTRAINTS "
                            "WHERE RDB$CONSTRAINT_NAME = ?",
                            {nome});
        ASSERT_FALSE(r->IsEmpty()) << nome;
        EXPECT_EQ(Apara(r->FieldByName("ATUALIZA").AsString()), "CASCADE") << nome;
        EXPECT_EQ(Apara(r->FieldByName("EXCLUI").AsString()), "CASCADE") << nome;
    }
    // The two tables that the cascading keys link to must also carry primary keys under exactly
    // these constraint names.
    for (const char* pk : {"PK_QMDTBG20_EMPRESA_HMLGO", "PK_QMDTBG21_EMPREGADO_HMLGO"}) {
        auto r = db().Query("SELECT RDB$CONSTRAINT_TYPE AS TIPO FROM RDB$RELATION_CONSTRAINTS WHERE RDB$CONSTRAINT_NAME = ?",
                            {pk});
        ASSERT_FALSE(r->IsEmpty()) << pk;
        EXPECT_EQ(Apara(r->FieldByName("TIPO").AsString()), "PRIMARY KEY");
    }
}

TEST_F(ConstrutorBancoEntregue, IndicesDeAcesso) {
    // Returns true when some index starts with colunas, in the same order. An index
    // (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NU_PIS) matches {NU_TIPO_INSO_EMPRA, NU_INSCRICAO}, while
    // (NU_INSCRICAO, NU_TIPO_INSO_EMPRA) does not. The size check keeps std::equal from reading
    // past the end of a shorter index.
    auto ComecaCom = [](const std::map<std::string, std::vector<std::string>>& indices,
                        const std::vector<std::string>& colunas) {
        return std::any_of(indices.begin(), indices.end(), [&](const auto& i) {
            return i.second.size() >= colunas.size() && std::equal(colunas.begin(), colunas.end(), i.second.begin());
        });
    };
    EXPECT_TRUE(ComecaCom(Indices("QMDTBG04_VINCULO_EMPREGATICIO"), {"NU_PIS"}));
    for (const char* tabela : {"QMDTBG04_VINCULO_EMPREGATICIO", "QMDTBG05_ALTERACAO_CADASTRAL",
                               "QMDTBG06_INFORMACAO_RESCISAO", "QMDTBG07_COMPLEMENTO_SALDO",
                               "QMDTBG10_CONTA_EMPREGADO_FGTS"})
        EXPECT_TRUE(ComecaCom(Indices(tabela), {"NU_TIPO_INSO_EMPRA", "NU_INSCRICAO"})) << tabela;
}

TEST_F(ConstrutorBancoEntregue, GeradoresExistem) {
    // Each generator name must appear exactly once in the catalog.
    for (const char* gerador : {"GEN_QMDTBG18_ARQUIVO_ID", "S_QMDTBG19_RESPONSAVEL_HMLGO"}) {
        auto r = db().Query("SELECT COUNT(*) AS N FROM RDB$GENERATORS WHERE RDB$GENERATOR_NAME = ?", {gerador});
        EXPECT_EQ(r->FieldByName("N").AsInteger(), 1) << gerador;
    }
    // GEN_ID with step 1 advances the generator and returns its new value, so two calls in a row
    // must differ by one, e.g. 41 and then 42. This permanently moves the shared generator
    // forward.
    auto a = db().Query("SELECT GEN_ID(GEN_QMDTBG18_ARQUIVO_ID, 1) AS N FROM RDB$DATABASE")->FieldByName("N").AsInt64();
    auto b = db().Query("SELECT GEN_ID(GEN_QMDTBG18_ARQUIVO_ID, 1) AS N FROM RDB$DATABASE")->FieldByName("N").AsInt64();
    EXPECT_EQ(b, a + 1);
}

// Each reference file is loaded whole, and only the index tables start empty.
TEST_F(ConstrutorBancoEntregue, TabelasDeReferenciaCarregadasDosArquivos) {
    // The messages table reads mensagens/mensagens.csv, and every other table reads
    // referencia/<table>.csv. The first line of each file is a header and is skipped, blank lines
    // are not counted, and the table must hold exactly that many rows.
    const fs::path dados = PastaDadosPadrao();
    for (const auto& tabela : TabelasReferencia()) {
        const fs::path arquivo = tabela == "QMDTBT13_MENSAGEM_SISTEMA" ? dados / "mensagens" / "mensagens.csv"
                                                                       : dados / "referencia" / (tabela + ".csv");
        const auto linhas = LeLinhas(arquivo.string());
        const auto dadosNoArquivo = std::count_if(linhas.begin() + 1, linhas.end(),
                                                  [](const std::string& l) { return !l.empty(); });
        EXPECT_EQ(ContaLinhas(db(), tabela), dadosNoArquivo) << tabela;
        // The messages file is the only one allowed to have no data rows.
        if (tabela != "QMDTBT13_MENSAGEM_SISTEMA") {
            EXPECT_GT(dadosNoArquivo, 0) << tabela;
        }
    }
    // The index tables are delivered empty even though they count as reference tables.
    for (const char* tabela : {"QMDTBT16_INDICE_GUIA_RESCISORIA", "QMDTBT17_INDICE_SIMPLIFICADO",
                               "QMDTBT18_INDICE_PRORATA"})
        EXPECT_EQ(ContaLinhas(db(), tabela), 0) << tabela;
    // rfind with position 0 tests whether the name starts with the prefix, so every QMDTBG table
    // must be delivered empty.
    for (const auto& [tabela, colunas] : TabelasEsperadas())
        if (tabela.rfind("QMDTBG", 0) == 0) {
            EXPECT_EQ(ContaLinhas(db(), tabela), 0) << tabela;
        }
}

// A database made by an earlier version lacks the codes added since, or holds an older text:
// opening it writes what the program ships, and nothing when it is already there.
TEST_F(ConstrutorBancoEntregue, MensagensEntreguesChegamAoBancoDeVersaoAnterior) {
    // A missing code reads as "(ausente)", so a deleted message never compares equal to a real
    // text.
    auto texto = [](int numero) {
        auto r = db().Query("SELECT DE_MENSAGEM FROM QMDTBT13_MENSAGEM_SISTEMA WHERE NU_MENSAGEM = ?", {numero});
        return r->IsEmpty() ? std::string("(ausente)") : r->FieldByName("DE_MENSAGEM").AsString();
    };
    // Both texts are saved first, so the test can check that the update brings back exactly what
    // was shipped.
    const std::string original491 = texto(491), original62 = texto(62);
    ASSERT_NE(original491, "(ausente)");
    {
        // The deletion and the old text are committed before AtualizaMensagens runs. They are the
        // starting state it has to repair.
        TTransacao t(db());
        db().ExecSQL("DELETE FROM QMDTBT13_MENSAGEM_SISTEMA WHERE NU_MENSAGEM = 491");
        db().ExecSQL("UPDATE QMDTBT13_MENSAGEM_SISTEMA SET DE_MENSAGEM = 'texto antigo' WHERE NU_MENSAGEM = 62");
        t.Commit();
    }
    // One message is inserted (491) and one is rewritten (62), which makes 2. The second call
    // finds nothing to write and returns 0. The repair also leaves the shared database as it was
    // for the tests that follow.
    EXPECT_EQ(AtualizaMensagens(db(), PastaDadosPadrao()), 2);
    EXPECT_EQ(texto(491), original491);
    EXPECT_EQ(texto(62), original62);
    EXPECT_EQ(AtualizaMensagens(db(), PastaDadosPadrao()), 0);
}

TEST_F(ConstrutorBancoEntregue, ConteudosQueOProgramaProcura) {
    // Returns the first column of the first row as text, or "<nenhuma>" when no row matches.
    auto Texto = [](const std::string& sql, const Parametros& p) {
        auto r = db().Query(sql, p);
        return r->IsEmpty() ? std::string("<nenhuma>") : r->Field(0).AsString();
    };
    // Kinds looked up by their description.
    EXPECT_EQ(Texto("SELECT NU_ARQUIVO FROM QMDTBT12_TIPO_ARQUIVO WHERE DE_ARQUIVO = ?",
                    {"Solicitação de Reenvio de Arquivo Processado na KORVA"}),
              "6");
    EXPECT_EQ(Texto("SELECT NU_ARQUIVO FROM QMDTBT12_TIPO_ARQUIVO WHERE DE_ARQUIVO = ?", {"Solicitação de Saldo Rescisório"}),
              "7");
    // Kinds 3 and 9 only need to exist, whatever their descriptions say.
    for (int kind : {3, 9})
        EXPECT_NE(Texto("SELECT NU_ARQUIVO FROM QMDTBT12_TIPO_ARQUIVO WHERE NU_ARQUIVO = ?", {kind}), "<nenhuma>");
    // Six-character occupation codes; the domestic worker's is the one the rules name.
    EXPECT_EQ(Texto("SELECT DE_OCUPACAO FROM QMDTBT05_OCUPACAO_NIVEL_4 WHERE CO_CBO = ?", {"002238"}), "Fonoaudiólogos");
    EXPECT_NE(Texto("SELECT DE_OCUPACAO FROM QMDTBT05_OCUPACAO_NIVEL_4 WHERE CO_CBO = ?", {"005121"}), "<nenhuma>");
    // Category 5 is stored with IC_CTPS 'N' and category 6 with 'S'.
    EXPECT_EQ(Texto("SELECT IC_CTPS FROM QMDTBT04_CATEGORIA_EMPREGADO WHERE NU_CATEGORIA = ?", {5}), "N");
    EXPECT_EQ(Texto("SELECT IC_CTPS FROM QMDTBT04_CATEGORIA_EMPREGADO WHERE NU_CATEGORIA = ?", {6}), "S");
    // A CNAE code kept with its leading zero in the file is found as a number.
    EXPECT_EQ(Texto("SELECT NU_IBGE FROM QMDTBT03_ATIVIDADE_CNAE_NIVEL_5 WHERE NU_IBGE = ?", {111301}), "111301");
    // The text "01" matches the numeric value 1, which is read back without the zero.
    EXPECT_EQ(Texto("SELECT NU_GRAU_INSTRUCAO FROM QMDTBT09_TIPO_GRAU_INSTRUCAO WHERE NU_GRAU_INSTRUCAO = ?", {"01"}), "1");
    // Category 4: 2 % from 01/1998, 8 % from 02/2003.
    auto r = db().Query("SELECT AA_COMPETENCIA_ALIQUOTA AS AA, MM_COMPETENCIA_ALIQUOTA AS MM, PC_ALIQUOTA AS PC "
                        "FROM QMDTBT14_ALIQUOTA_CALCULO_DPSTO WHERE NU_CATEGORIA = 4 ORDER BY 1, 2");
    // Exactly two rows for category 4, ordered by year and then month. AA*100+MM packs the month
    // as YYYYMM, e.g. 1998*100+1 = 199801.
    ASSERT_EQ(r->RecordCount(), 2);
    EXPECT_EQ(r->FieldByName("AA").AsInteger() * 100 + r->FieldByName("MM").AsInteger(), 199801);
    // Exact floating-point comparison works here because 2.0 and 8.0 are exactly representable.
    EXPECT_EQ(r->FieldByName("PC").AsFloat(), 2.0);
    r->Next();
    EXPECT_EQ(r->FieldByName("AA").AsInteger() * 100 + r->FieldByName("MM").AsInteger(), 200302);
    EXPECT_EQ(r->FieldByName("PC").AsFloat(), 8.0);
}

TEST_F(ConstrutorBancoEntregue, CombinacoesDeSaqueRespeitamAsRegrasDeCategoria) {
    // COUNT(*) always returns one row, even when nothing matches, so Field(0) is read without an
    // emptiness check.
    auto Conta = [](const std::string& sql) { return db().Query(sql)->Field(0).AsInteger(); };
    // I4 may occur only with category 6, and I1 never with category 6. The third check makes sure
    // the first rule is not met just by having no I4 rows at all.
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM QMDTBT23_SAQUE_MVMNO_CATEGORIA WHERE CO_MOVIMENTACAO = 'I4' AND NU_CATEGORIA <> 6"), 0);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM QMDTBT23_SAQUE_MVMNO_CATEGORIA WHERE CO_MOVIMENTACAO = 'I1' AND NU_CATEGORIA = 6"), 0);
    EXPECT_GT(Conta("SELECT COUNT(*) FROM QMDTBT23_SAQUE_MVMNO_CATEGORIA WHERE CO_MOVIMENTACAO = 'I4' AND NU_CATEGORIA = 6"), 0);
    // Every code of a combination exists in its own table.
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM QMDTBT23_SAQUE_MVMNO_CATEGORIA C WHERE "
                    "NOT EXISTS (SELECT 1 FROM QMDTBT06_MOTIVO_SAQUE S WHERE S.CO_SAQUE = C.CO_SAQUE) OR "
                    "NOT EXISTS (SELECT 1 FROM QMDTBT07_TIPO_MOVIMENTACAO M WHERE M.CO_MOVIMENTACAO = C.CO_MOVIMENTACAO) OR "
                    "NOT EXISTS (SELECT 1 FROM QMDTBT04_CATEGORIA_EMPREGADO K WHERE K.NU_CATEGORIA = C.NU_CATEGORIA)"),
              0);
}

// The version text and date come from the parameter table, which must hold a single row.
TEST_F(ConstrutorBancoEntregue, VersaoAtual) {
    EXPECT_EQ(VersaoSistema(db()), "2.0.4");
    EXPECT_EQ(DataVersaoSistema(db()), EncodeDate(2009, 5, 11));
    EXPECT_EQ(ContaLinhas(db(), "QMDTBT22_PARAMETRO_SISTEMA"), 1);
}

TEST_F(ConstrutorBancoEntregue, DiasUteisDe1967a2040) {
    // The count is compared with what DiasUteisEntre produces for the same range, not with a fixed
    // number.
    const auto gerados = DiasUteisEntre(EncodeDate(1967, 1, 1), EncodeDate(2040, 12, 31));
    EXPECT_EQ(ContaLinhas(db(), "QMDTBT15_DIA_UTIL"), static_cast<int64_t>(gerados.size()));
    auto r = db().Query("SELECT MIN(DT_UTIL) AS PRIMEIRO, MAX(DT_UTIL) AS ULTIMO FROM QMDTBT15_DIA_UTIL");
    // The first stored day is 2 January 1967, so 1 January is not treated as a working day.
    EXPECT_EQ(r->FieldByName("PRIMEIRO").AsDateTime(), EncodeDate(1967, 1, 2));
    EXPECT_EQ(r->FieldByName("ULTIMO").AsDateTime(), EncodeDate(2040, 12, 31));
    // Single dates checked one by one: a non-working day must be absent from the table, and a
    // working day must appear exactly once.
    const struct {
        int ano, mes, dia;
        bool util;
    } casos[] = {{2026, 4, 3, false}, {2026, 4, 6, true},   {2026, 2, 16, false}, {2026, 2, 17, false},
                 {2026, 2, 18, true}, {1988, 11, 15, false}, {2040, 12, 25, false}, {1999, 4, 1, false}};
    for (const auto& c : casos) {
        auto q = db().Query("SELECT COUNT(*) AS N FROM QMDTBT15_DIA_UTIL WHERE DT_UTIL = ?",
                            {Parametro::Data(EncodeDate(c.ano, c.mes, c.dia))});
        EXPECT_EQ(q->FieldByName("N").AsInteger(), c.util ? 1 : 0) << c.dia << "/" << c.mes << "/" << c.ano;
    }
}

TEST_F(ConstrutorBancoEntregue, LinhasDoProtocoloSeguemSuaChaveESaoExcluidasComEle) {
    // The two times are one second apart. Because the protocol's send time is a TIMESTAMP in its
    // key, that one second makes a different key, which the child rows must follow.
    const TDateTime envio = EncodeDate(2026, 5, 4) + EncodeTime(10, 11, 12);
    const TDateTime novoEnvio = EncodeDate(2026, 5, 4) + EncodeTime(10, 11, 13);
    TTransacao t(db());  // never committed: the suite's database stays clean
    db().ExecSQL("INSERT INTO QMDTBG13_PROTOCOLO (CO_PROTOCOLO, DT_ENVIO_PROTOCOLO, NU_ARQUIVO) VALUES ('XX', ?, 3)",
                 {Parametro::DataHora(envio)});
    // Every child row below refers to the key ('XX', envio): three guide lines, one employer and
    // one worker.
    for (int linha = 1; linha <= 3; ++linha)
        db().ExecSQL("INSERT INTO QMDTBG14_OCORRENCIA_GUIA VALUES ('XX', ?, ?, 'linha')", {Parametro::DataHora(envio), linha});
    db().ExecSQL("INSERT INTO QMDTBG15_ENVIO_EMPRESA (CO_PROTOCOLO, DT_ENVIO_PROTOCOLO, NU_TIPO_INSCRICAO_ENVIO, "
                 "NU_INSCRICAO_ENVIO, NU_ENVIO_EMPRESA) VALUES ('XX', ?, 1, 11222333000181, 1)",
                 {Parametro::DataHora(envio)});
    db().ExecSQL("INSERT INTO QMDTBG16_ENVIO_EMPREGADO (CO_PROTOCOLO, DT_ENVIO_PROTOCOLO, NU_TIPO_INSCRICAO_ENVIO, "
                 "NU_INSCRICAO_ENVIO, NU_PIS_ENVIO, NU_CATEGORIA_ENVIO, DT_ADMISSAO_ENVIO, NU_ENVIO_EMPRESA) "
                 "VALUES ('XX', ?, 1, 11222333000181, 12345678919, 1, '2020-01-02', 1)",
                 {Parametro::DataHora(envio)});
    // A line of a protocol that does not exist is refused.
    EXPECT_THROW(db().ExecSQL("INSERT INTO QMDTBG14_OCORRENCIA_GUIA VALUES ('YY', ?, 1, 'x')", {Parametro::DataHora(envio)}),
                 EBancoDados);

    // The placeholder protocol takes its real key: the lines, employers and workers follow.
    db().ExecSQL("UPDATE QMDTBG13_PROTOCOLO SET CO_PROTOCOLO = 'ABCDEFGH', DT_ENVIO_PROTOCOLO = ? WHERE CO_PROTOCOLO = 'XX'",
                 {Parametro::DataHora(novoEnvio)});
    // After the key changes, each child table must hold its rows under the new key: 3 guide lines,
    // and 1 row in each of the other two.
    for (const char* tabela : {"QMDTBG14_OCORRENCIA_GUIA", "QMDTBG15_ENVIO_EMPRESA", "QMDTBG16_ENVIO_EMPREGADO"}) {
        auto r = db().Query(std::string("SELECT COUNT(*) AS N FROM ") + tabela +
                                " WHERE CO_PROTOCOLO = 'ABCDEFGH' AND DT_ENVIO_PROTOCOLO = ?",
                            {Parametro::DataHora(novoEnvio)});
        EXPECT_EQ(r->FieldByName("N").AsInteger(), std::string(tabela) == "QMDTBG14_OCORRENCIA_GUIA" ? 3 : 1) << tabela;
    }
    // Counting whole tables is enough here, because these tables are delivered empty and this
    // transaction holds the only rows.
    db().ExecSQL("DELETE FROM QMDTBG13_PROTOCOLO WHERE CO_PROTOCOLO = 'ABCDEFGH'");
    for (const char* tabela : {"QMDTBG14_OCORRENCIA_GUIA", "QMDTBG15_ENVIO_EMPRESA", "QMDTBG16_ENVIO_EMPREGADO"})
        EXPECT_EQ(ContaLinhas(db(), tabela), 0) << tabela;
}

TEST_F(ConstrutorBancoEntregue, ArquivoDeChaveExcluidoLevaEmpresasETrabalhadores) {
    // Left uncommitted, like the protocol test, so none of these rows outlive the test.
    TTransacao t(db());
    db().ExecSQL("INSERT INTO QMDTBG19_RESPONSAVEL_HMLGO (NU_IDENTIFICADOR_ARQUIVO) VALUES (7)");
    db().ExecSQL("INSERT INTO QMDTBG20_EMPRESA_HMLGO (NU_IDENTIFICADOR_ARQUIVO, NU_LINHA_ARQUIVO_EMPRESA) VALUES (7, 2)");
    db().ExecSQL("INSERT INTO QMDTBG21_EMPREGADO_HMLGO (NU_IDENTIFICADOR_ARQUIVO, NU_LINHA_ARQUIVO_EMPRESA, "
                 "NU_LINHA_ARQUIVO_EMPREGADO, CO_HOMOLOGACAO_KORVA) VALUES (7, 2, 3, '12345678901234567890123')");
    // Deleting the employer line also removes the worker line that refers to it.
    db().ExecSQL("DELETE FROM QMDTBG20_EMPRESA_HMLGO WHERE NU_LINHA_ARQUIVO_EMPRESA = 2");
    EXPECT_EQ(ContaLinhas(db(), "QMDTBG21_EMPREGADO_HMLGO"), 0);
    // The rows are recreated, this time without the homologation code, to show that deleting the
    // file row cascades through both levels.
    db().ExecSQL("INSERT INTO QMDTBG20_EMPRESA_HMLGO (NU_IDENTIFICADOR_ARQUIVO, NU_LINHA_ARQUIVO_EMPRESA) VALUES (7, 2)");
    db().ExecSQL("INSERT INTO QMDTBG21_EMPREGADO_HMLGO (NU_IDENTIFICADOR_ARQUIVO, NU_LINHA_ARQUIVO_EMPRESA, "
                 "NU_LINHA_ARQUIVO_EMPREGADO) VALUES (7, 2, 3)");
    db().ExecSQL("DELETE FROM QMDTBG19_RESPONSAVEL_HMLGO WHERE NU_IDENTIFICADOR_ARQUIVO = 7");
    EXPECT_EQ(ContaLinhas(db(), "QMDTBG20_EMPRESA_HMLGO"), 0);
    EXPECT_EQ(ContaLinhas(db(), "QMDTBG21_EMPREGADO_HMLGO"), 0);
}

// ---------------------------------------------------------------- program folder

class ConstrutorPastaPrograma : public ::testing::Test {
protected:
    void SetUp() override { PreparaTravasTeste(); }

    // Builds from the shipped data folder. Each progress line is collected so that tests can check
    // the last message. substituir defaults to false, which means an existing database is kept.
    TOpcoesConstrucao Opcoes(bool substituir = false) {
        TOpcoesConstrucao op;
        op.pastaDados = PastaDadosPadrao();
        op.substituir = substituir;
        op.progresso = [this](const std::string& linha) { progresso_.push_back(linha); };
        return op;
    }
    // Opens the folder's database, runs f on it and detaches.
    template <class F>
    void NoBanco(F f) {
        // The connection lasts only while f runs, so no connection from this fixture stays open
        // while a later build replaces or renames the file.
        TIbxUtils db;
        db.DefineBanco(pastas_.Banco(), TAmbiente::UsuarioBanco(), TAmbiente::SenhaBanco());
        db.Connect();
        f(db);
        db.Disconnect();
    }
    // Lists the database folder sorted by name, so comparisons do not depend on directory order.
    // Leftovers such as .tmp or .anterior files show up here. directory_iterator throws if the
    // folder does not exist.
    std::vector<std::string> ArquivosEmBD() const {
        std::vector<std::string> nomes;
        for (const auto& e : fs::directory_iterator(fs::path(pastas_.Banco()).parent_path()))
            nomes.push_back(e.path().filename().string());
        std::sort(nomes.begin(), nomes.end());
        return nomes;
    }
    // Binary mode makes the comparison see the bytes exactly as written, with no newline
    // translation.
    static std::string Le(const std::string& caminho) {
        std::ifstream f(caminho, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    }
    // Adds one employer row. Empresas() counts it to tell an old database from a freshly built
    // one.
    void InsereEmpresa() {
        NoBanco([](TIbxUtils& db) {
            db.ExecSQL("INSERT INTO QMDTBG02_EMPRESA (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NO_RAZAO_SOCIAL) "
                       "VALUES (1, 11222333000181, 'MARCA')");
        });
    }
    // With no path, counts rows in the folder's database; otherwise counts in the given file, such
    // as the kept .anterior copy.
    int64_t Empresas(const std::string& caminho = {}) {
        int64_t n = -1;
        TIbxUtils db;
        db.DefineBanco(caminho.empty() ? pastas_.Banco() : caminho, TAmbiente::UsuarioBanco(), TAmbiente::SenhaBanco());
        db.Connect();
        n = ContaLinhas(db, "QMDTBG02_EMPRESA");
        db.Disconnect();
        return n;
    }
    // A copy of the data folder whose FPAS file ends with a value the engine refuses: the
    // build fails after the tables exist, half-way through the reference data.
    std::string DadosQuebrados() {
        // The copy lives inside the temporary folder and is removed with it. fs::copy fails if the
        // target already exists, so this can run only once per test.
        const fs::path dados = fs::path(pasta_.Caminho()) / "dados_quebrados";
        fs::copy(PastaDadosPadrao(), dados, fs::copy_options::recursive);
        // Append mode keeps the valid rows and adds one bad row at the end. The temporary stream
        // is flushed and closed when the statement ends.
        std::ofstream(dados / "referencia" / "QMDTBT01_FPAS.csv", std::ios::app) << "não é número\n";
        return dados.string();
    }

    // pasta_ must be declared before pastas_, because members are initialised in declaration order
    // and pastas_ uses pasta_'s path.
    PastaTemporaria pasta_;
    TPastas pastas_{pasta_.Caminho() + "programa/"};
    std::vector<std::string> progresso_;
};

TEST_F(ConstrutorPastaPrograma, CriaPastasIniEBancoNaVersaoAtual) {
    // A fresh folder must get its directories, a default INI, and a database folder holding only
    // ZEVO.FDB with no leftovers. The INI defaults are the same S, N, N that the configuration
    // test expects from an empty file.
    EXPECT_EQ(CriaPastaPrograma(pastas_, Opcoes()), TCriacaoPasta::Criada);
    for (const auto& pasta : {pastas_.Quil(), pastas_.Temp(), pastas_.Backup()}) EXPECT_TRUE(fs::is_directory(pasta)) << pasta;
    EXPECT_EQ(Le(pastas_.Ini()), "[QUIL]\nSELECIONA_ARQUIVO_VELUNDA=S\nLOGSQL=N\nGRAVA_ARQUIVO=N\n");
    EXPECT_EQ(ArquivosEmBD(), std::vector<std::string>{"ZEVO.FDB"});
    NoBanco([](TIbxUtils& db) { EXPECT_EQ(VersaoSistema(db), "2.0.4"); });
    ASSERT_FALSE(progresso_.empty());
    EXPECT_NE(progresso_.back().find("ZEVO.FDB"), std::string::npos);
}

TEST_F(ConstrutorPastaPrograma, BancoExistenteEMantidoSalvoComSubstituir) {
    ASSERT_EQ(CriaPastaPrograma(pastas_, Opcoes()), TCriacaoPasta::Criada);
    InsereEmpresa();
    std::ofstream(pastas_.Ini(), std::ios::trunc) << "[QUIL]\nLOGSQL=S\n";

    // A second build without substituir keeps the database and does not touch the user's INI.
    EXPECT_EQ(CriaPastaPrograma(pastas_, Opcoes()), TCriacaoPasta::Mantida);
    EXPECT_EQ(Empresas(), 1);
    EXPECT_EQ(Le(pastas_.Ini()), "[QUIL]\nLOGSQL=S\n");  // an existing configuration is the user's

    // What a build killed half-way left behind goes with the next build.
    std::ofstream(fs::path(pastas_.Banco()).parent_path() / "ZEVO.FDB.999999999.tmp") << "resto";
    // No confirmaSubstituicao is set, so the replacement goes ahead. The stray .tmp file is
    // removed, the old database becomes ZEVO.FDB.anterior, and the new one is empty, so the count
    // drops from 1 to 0.
    EXPECT_EQ(CriaPastaPrograma(pastas_, Opcoes(true)), TCriacaoPasta::Substituida);
    EXPECT_EQ(Empresas(), 0);
    EXPECT_EQ(ArquivosEmBD(), (std::vector<std::string>{"ZEVO.FDB", "ZEVO.FDB.anterior"}));
}

TEST_F(ConstrutorPastaPrograma, SubstituicaoPerguntaEGuardaOBancoAnterior) {
    ASSERT_EQ(CriaPastaPrograma(pastas_, Opcoes()), TCriacaoPasta::Criada);
    InsereEmpresa();

    std::string perguntado;
    TOpcoesConstrucao op = Opcoes(true);
    // The callback receives the path where the old database would be kept. Returning false must
    // leave the folder and its data untouched.
    op.confirmaSubstituicao = [&](const std::string& copia) {
        perguntado = copia;
        return false;
    };
    EXPECT_EQ(CriaPastaPrograma(pastas_, op), TCriacaoPasta::Recusada);
    EXPECT_EQ(perguntado, pastas_.Banco() + ".anterior");
    EXPECT_EQ(ArquivosEmBD(), std::vector<std::string>{"ZEVO.FDB"});
    EXPECT_EQ(Empresas(), 1);

    op.confirmaSubstituicao = [](const std::string&) { return true; };
    // Once accepted, the new database is empty, and the replaced one opens at CaminhoBancoAnterior
    // with its employer still there.
    EXPECT_EQ(CriaPastaPrograma(pastas_, op), TCriacaoPasta::Substituida);
    EXPECT_EQ(Empresas(), 0);
    EXPECT_EQ(Empresas(CaminhoBancoAnterior(pastas_)), 1);  // the replaced data is still there
}

TEST_F(ConstrutorPastaPrograma, PastaEBancoSoDoDonoQualquerQueSejaAUmask) {
    // With umask 0, any permission the builder asks for would be granted. The expected 0700
    // folders and 0600 database file therefore show that the builder sets these modes itself. The
    // umask is restored before the ASSERT can leave the test early.
    const mode_t antes = umask(0);
    const TCriacaoPasta r = CriaPastaPrograma(pastas_, Opcoes());
    umask(antes);
    ASSERT_EQ(r, TCriacaoPasta::Criada);
    // Masking with perms::all ignores the setuid, setgid and sticky bits.
    auto modo = [](const std::string& p) { return fs::status(p).permissions() & fs::perms::all; };
    EXPECT_EQ(modo(pastas_.programa), fs::perms::owner_all);
    EXPECT_EQ(modo(pastas_.Quil()), fs::perms::owner_all);
    EXPECT_EQ(modo(pastas_.Banco()), fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(ConstrutorPastaPrograma, ConstrucaoQueFalhaNaoDeixaBancoPelaMetade) {
    const std::string quebrados = DadosQuebrados();
    TOpcoesConstrucao op = Opcoes();
    op.pastaDados = quebrados;
    // A failed first build must leave the database folder empty, with no half-built file and no
    // temporary file. The folder itself must exist, because ArquivosEmBD lists it.
    EXPECT_THROW(CriaPastaPrograma(pastas_, op), std::exception);
    EXPECT_TRUE(ArquivosEmBD().empty());

    // Replacing a good database with a failing build keeps the good one.
    ASSERT_EQ(CriaPastaPrograma(pastas_, Opcoes()), TCriacaoPasta::Criada);
    InsereEmpresa();
    // The same broken data, now replacing a good database. The good file must stay with its
    // employer, and no .anterior copy may be left behind.
    op.substituir = true;
    EXPECT_THROW(CriaPastaPrograma(pastas_, op), std::exception);
    EXPECT_EQ(ArquivosEmBD(), std::vector<std::string>{"ZEVO.FDB"});
    EXPECT_EQ(Empresas(), 1);
}

TEST(ConstrutorScript, DivideComandosPorPontoEVirgulaForaDeAspasEComentarios) {
    // A ';' inside a line comment, a quoted string (including a doubled quote) or a double-quoted
    // identifier does not end a command. Empty commands between semicolons are dropped. A final
    // command with no ';' is kept, and trailing comments and blanks are trimmed from each command.
    const auto comandos = DivideComandosSQL(
        "-- cabeçalho; com ponto e vírgula\n"
        "CREATE TABLE A (X INTEGER); -- fim; de linha\n"
        "INSERT INTO A VALUES ('a;b'' -- c');\n"
        "CREATE TABLE \"B;C\" (Y INTEGER)\n"
        ";\n   ;\n"
        "SELECT 1 FROM RDB$DATABASE");
    ASSERT_EQ(comandos.size(), 4u);
    EXPECT_EQ(comandos[0], "CREATE TABLE A (X INTEGER)");
    EXPECT_EQ(comandos[1], "INSERT INTO A VALUES ('a;b'' -- c')");
    EXPECT_EQ(comandos[2], "CREATE TABLE \"B;C\" (Y INTEGER)");
    EXPECT_EQ(comandos[3], "SELECT 1 FROM RDB$DATABASE");
}

}  // namespace
