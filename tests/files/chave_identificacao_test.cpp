// The identification-key occurrence file: what a clean file stores, what each kind of fault
// records (and that a refused file stores nothing), every load kept apart, the database failure
// rolled back whole, and the background job's outcome as the user sees it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/TMensagens.h"
#include "core/Validacao.h"
#include "files/TArqChaveIdentificacao.h"
#include "files/TTarefaChaveIdentificacao.h"
#include "support/BancoTeste.h"

using namespace quil;
namespace fs = std::filesystem;

namespace {

using Campos = std::initializer_list<std::pair<size_t, std::string>>;

// Builds a 500-column record: the type goes in columns 1-2 and each field at its 1-based column
// (offset coluna - 1). The sequence is zero-padded into columns 496-500, so 3 becomes "00003".
// replace with equal lengths keeps the line at 500.
std::string Linha(const char* tipo, Campos campos, int sequencia) {
    std::string l(500, ' ');
    l.replace(0, 2, tipo);
    for (const auto& [coluna, texto] : campos) l.replace(coluna - 1, texto.size(), texto);
    std::string n = std::to_string(sequencia);
    l.replace(495, 5, std::string(5 - n.size(), '0') + n);
    return l;
}

// Inserted in SetUp as a registered company. The header of a file must carry this inscription to
// be accepted.
const std::string kResponsavel = "11222333000181";
const std::string kEmpresaA = "10000001000190";
const std::string kPis1 = "11000000006";
// The check digit is computed so the PIS is valid without a literal digit.
const std::string kPis2 = "1200000001" + CalculaDigitoPIS("1200000001");

// Appends both check digits to a 12-digit base, giving a 14-digit CNPJ.
std::string Cnpj(const std::string& base12) { return base12 + CalculaDigitosCNPJ(base12); }

// Fields are written year first, as the stored dates show. Column 119 holds the PIS, the admission
// date and "0001". A validity of "00000000" is stored as NULL.
std::string Trabalhador(const std::string& empresa, const std::string& pis, const char* nome, int seq,
                        const std::string& validade = "20240615") {
    return Linha("40", {{18, "1"}, {19, empresa}, {33, pis}, {44, "20100104"}, {52, "01"}, {54, nome},
                        {94, "30000000001"}, {105, "I1"}, {107, "20240420"}, {115, "01"}, {118, "N"},
                        {119, pis + "201001040001"}, {142, validade}, {151, "01"}, {153, "0000"},
                        {157, "CHAVE LIBERADA"}},
                 seq);
}

// Two employers, three workers; the first employer's message has Windows-1252 bytes.
std::vector<std::string> Arquivo() {
    const std::string b = Cnpj("445556660001");
    return {
        Linha("00", {{3, "1"}, {4, kResponsavel}, {18, "ESCRITORIO CONTABIL"}, {48, "20240115103000000001"},
                     {68, "1"}, {150, "1"}, {151, "0000"}, {155, "  ARQUIVO ACATADO MOTIVO: NENHUM  "}},
              1),
        Linha("10", {{18, "1"}, {19, kEmpresaA}, {33, "CONFECOES MODELO"}, {73, kEmpresaA},
                     {87, "00013784512343213"}, {151, "0000"}, {155, "GUIA PROCESSADA - ATEN\xC7\xC3O"}},
              2),
        Trabalhador(kEmpresaA, kPis1, "ANA SILVA MARTINS", 3),
        Trabalhador(kEmpresaA, kPis2, "JOAO SOUZA", 4, "00000000"),
        Linha("10", {{18, "1"}, {19, b}, {33, "PADARIA CENTRAL"}, {73, b}, {87, "00098765432109876"},
                     {151, "0000"}, {155, "GUIA PROCESSADA"}},
              5),
        Trabalhador(b, kPis1, "ANA SILVA MARTINS", 6),
    };
}

// Every line, the last included, ends in CRLF.
std::string Texto(const std::vector<std::string>& linhas) {
    std::string t;
    for (const auto& l : linhas) t += l + "\r\n";
    return t;
}

class ChaveIdentificacaoTest : public ::testing::Test {
protected:
    // Each test gets a new database, and messages are read from it. TearDown detaches them before
    // the database is destroyed.
    void SetUp() override {
        banco_ = std::make_unique<teste::BancoTemporario>();
        DefineBancoMensagens(&db());
        db().ExecSQL("INSERT INTO QMDTBG02_EMPRESA (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NO_RAZAO_SOCIAL, "
                     "IC_ESTADO_EMPRESA) VALUES (1, ?, 'ESCRITORIO CONTABIL', 'R')",
                     {static_cast<long long>(std::stoll(kResponsavel))});
    }
    void TearDown() override {
        DefineBancoMensagens(nullptr);
        banco_.reset();
    }
    TIbxUtils& db() { return banco_->db(); }

    // Loads a text as the received-files screen does (not in test mode).
    bool Carrega(const std::string& texto, TArqChaveIdentificacao& a) {
        // Outside test mode NomeArquivo carries the file's text itself. A fixed DataGeracao makes
        // TS_RETORNO_ARQUIVO checkable.
        a.ModoTeste = false;
        a.GravaCopia = false;
        a.NomeArquivo = texto;
        a.DataGeracao = EncodeDate(2024, 5, 22);
        return a.Processa();
    }
    int64_t Linhas(const char* tabela) { return teste::ContaLinhas(db(), tabela); }
    struct Achado {
        int mensagem, linha;
        std::string registro, conteudo;
    };
    // Returns the findings with NU_ARQUIVO 4 in the order they were recorded. Content is
    // right-trimmed because the column keeps padding.
    std::vector<Achado> Achados() {
        std::vector<Achado> r;
        db().Percorre("SELECT NU_MENSAGEM, NU_LINHA_ERRO, CO_REGISTRO, DE_CONTEUDO_CAMPO FROM "
                      "QMDTBG18_INCONSISTENCIA_ARQUIVO WHERE NU_ARQUIVO = 4 ORDER BY NU_INCONSISTENCIA",
                      {}, [&](const TConjunto& c) {
                          r.push_back({c.FieldByName("NU_MENSAGEM").AsInteger(),
                                       c.FieldByName("NU_LINHA_ERRO").AsInteger(),
                                       c.FieldByName("CO_REGISTRO").AsString(),
                                       std::string(AparaDireita(c.FieldByName("DE_CONTEUDO_CAMPO").AsString()))});
                      });
        return r;
    }

    std::unique_ptr<teste::BancoTemporario> banco_;
};

TEST_F(ChaveIdentificacaoTest, ArquivoLimpoGravaResponsavelEmpresasETrabalhadores) {
    TArqChaveIdentificacao a(db());
    ASSERT_TRUE(Carrega(Texto(Arquivo()), a)) << a.CodigoMensagem();
    EXPECT_EQ(a.EmpresasGravadas, 2);
    EXPECT_EQ(a.TrabalhadoresGravados, 3);
    EXPECT_TRUE(Achados().empty());

    auto r = db().Query("SELECT * FROM QMDTBG19_RESPONSAVEL_HMLGO");
    ASSERT_EQ(r->RecordCount(), 1);
    // IdentificadorGravado is the key the load gave its responsible row.
    EXPECT_EQ(r->FieldByName("NU_IDENTIFICADOR_ARQUIVO").AsInt64(), a.IdentificadorGravado);
    EXPECT_EQ(r->FieldByName("NU_INSCRICAO_RESPONSAVEL").AsInt64(), 11222333000181);
    EXPECT_EQ(r->FieldByName("NO_RAZAO_SOCIAL").AsString(), "ESCRITORIO CONTABIL");
    EXPECT_EQ(r->FieldByName("IC_ESTADO_HMLGO").AsString(), "1");
    // The header's message is stored without its leading and trailing blanks.
    EXPECT_EQ(r->FieldByName("DE_MENSAGEM").AsString(), "ARQUIVO ACATADO MOTIVO: NENHUM");
    EXPECT_EQ(r->FieldByName("TS_RETORNO_ARQUIVO").AsDateTime(), EncodeDate(2024, 5, 22));

    auto e = db().Query("SELECT * FROM QMDTBG20_EMPRESA_HMLGO ORDER BY NU_LINHA_ARQUIVO_EMPRESA");
    ASSERT_EQ(e->RecordCount(), 2);
    EXPECT_EQ(e->FieldByName("NU_LINHA_ARQUIVO_EMPRESA").AsInt64(), 2);
    EXPECT_EQ(e->FieldByName("NO_RAZAO_SOCIAL").AsString(), "CONFECOES MODELO");
    // The Windows-1252 bytes of this record are stored converted, so the row matches the accented
    // literal.
    EXPECT_EQ(e->FieldByName("DE_MENSAGEM").AsString(), "GUIA PROCESSADA - ATENÇÃO");
    EXPECT_EQ(e->FieldByName("NU_IDENTIFICADOR_GUIA").AsString(), "00013784512343213");

    // Dates are read year first; a withheld key has no validity date; each worker carries its
    // employer's line and guide.
    auto t = db().Query("SELECT * FROM QMDTBG21_EMPREGADO_HMLGO ORDER BY NU_LINHA_ARQUIVO_EMPREGADO");
    ASSERT_EQ(t->RecordCount(), 3);
    EXPECT_EQ(t->FieldByName("NU_LINHA_ARQUIVO_EMPRESA").AsInt64(), 2);
    EXPECT_EQ(t->FieldByName("NU_LINHA_ARQUIVO_EMPREGADO").AsInt64(), 3);
    EXPECT_EQ(t->FieldByName("NU_PIS").AsInt64(), 11000000006);
    EXPECT_EQ(t->FieldByName("DT_ADMISSAO").AsDateTime(), EncodeDate(2010, 1, 4));
    EXPECT_EQ(t->FieldByName("DT_MOVIMENTACAO").AsDateTime(), EncodeDate(2024, 4, 20));
    EXPECT_EQ(t->FieldByName("DT_VALIDADE_GUIA").AsDateTime(), EncodeDate(2024, 6, 15));
    EXPECT_EQ(t->FieldByName("CO_HOMOLOGACAO_KORVA").AsString(), kPis1 + "201001040001");
    EXPECT_EQ(t->FieldByName("NU_IDENTIFICADOR_GUIA").AsString(), "00013784512343213");
    EXPECT_EQ(t->FieldByName("NU_ESTABELECIMENTO").AsString(), kEmpresaA);
    t->Next();
    // The second worker's "00000000" validity is NULL.
    EXPECT_TRUE(t->FieldByName("DT_VALIDADE_GUIA").IsNull());
    t->Next();
    EXPECT_EQ(t->FieldByName("NU_LINHA_ARQUIVO_EMPRESA").AsInt64(), 5);
}

// One fault per case: the message, its line and content, and nothing stored.
struct Falha {
    const char* nome;
    // altera edits a fresh copy of the clean file with 0-based offsets, so replace(43, 8, …)
    // rewrites the admission date at column 44.
    void (*altera)(std::vector<std::string>&);
    int mensagem, linha;
    const char* conteudo;
};

const Falha kFalhas[] = {
    {"linha de 499", [](auto& f) { f[2].pop_back(); }, 410, 3, "499"},
    {"linha de 501 com texto", [](auto& f) { f[2] += "X"; }, 410, 3, "501"},
    {"tipo desconhecido", [](auto& f) { f[3].replace(0, 2, "30"); }, 113, 4, "30"},
    {"admissao em 1899", [](auto& f) { f[2].replace(43, 8, "18991231"); }, 43, 3, "18991231"},
    {"admissao que nao e data", [](auto& f) { f[2].replace(43, 8, "20101304"); }, 46, 3,
     "Data de Admissão: 20101304"},
    {"validade que nao e data", [](auto& f) { f[2].replace(141, 8, "2024AB15"); }, 531, 3,
     "Data de Validade da Guia: 2024AB15"},
    {"validade 30 de fevereiro", [](auto& f) { f[2].replace(141, 8, "20240230"); }, 531, 3,
     "Data de Validade da Guia: 20240230"},
    {"movimentacao que nao e data", [](auto& f) { f[2].replace(106, 8, "20241420"); }, 51, 3,
     "Data de Movimentação: 20241420"},
    {"arquivo de outro responsavel", [](auto& f) { f[0].replace(3, 14, kEmpresaA); }, 530, 1, "1 10000001000190"},
    {"sem cabecalho", [](auto& f) { f.erase(f.begin()); }, 532, 1, "10"},
    {"trabalhador antes de empresa", [](auto& f) { std::swap(f[1], f[2]); }, 532, 2, "40"},
    {"segundo cabecalho", [](auto& f) { f.push_back(f[0]); }, 532, 7, "00"},
    {"sequencia de empresa repetida", [](auto& f) { f[4].replace(495, 5, "00002"); }, 534, 5,
     "Número Sequêncial: 00002"},
    {"pis invalido", [](auto& f) { f[2].replace(32, 11, "11000000007"); }, 109, 3, "11000000007"},
    {"categoria nao numerica", [](auto& f) { f[2].replace(51, 2, "X1"); }, 11, 3, "Categoria: X1"},
    {"tipo de inscricao 3", [](auto& f) { f[1].replace(17, 1, "3"); }, 129, 2, "3"},
    {"cnpj invalido", [](auto& f) { f[1].replace(31, 1, "1"); }, 21, 2, "10000001000191"},
    {"nome de empresa invalido", [](auto& f) { f[1].replace(32, 30, std::string(30, ' ')); }, 177, 2, ""},
    {"nome de trabalhador com digito", [](auto& f) { f[2].replace(53, 40, "ANA SILVA 2" + std::string(29, ' ')); }, 93, 3,
     "ANA SILVA 2"},
    {"identificador da guia nao numerico", [](auto& f) { f[1].replace(86, 3, "ABC"); }, 11, 2,
     "Identificador ZEVO: ABC13784512343213"},
};

// The code is the message number padded to four digits (43 gives "0043"). None of the three tables
// may hold rows, even when the fault sits late in the file.
TEST_F(ChaveIdentificacaoTest, CadaFalhaRegistraSuaMensagemENadaEGravado) {
    for (const Falha& c : kFalhas) {
        SCOPED_TRACE(c.nome);
        std::vector<std::string> f = Arquivo();
        c.altera(f);
        TArqChaveIdentificacao a(db());
        EXPECT_FALSE(Carrega(Texto(f), a));
        const auto achados = Achados();
        ASSERT_FALSE(achados.empty());
        EXPECT_EQ(achados.back().mensagem, c.mensagem);
        EXPECT_EQ(achados.back().linha, c.linha);
        EXPECT_EQ(achados.back().conteudo, c.conteudo);
        char codigo[8];
        std::snprintf(codigo, sizeof codigo, "%04d", c.mensagem);
        EXPECT_EQ(a.CodigoMensagem(), codigo);
        EXPECT_EQ(Linhas("QMDTBG19_RESPONSAVEL_HMLGO"), 0);
        EXPECT_EQ(Linhas("QMDTBG20_EMPRESA_HMLGO"), 0);
        EXPECT_EQ(Linhas("QMDTBG21_EMPREGADO_HMLGO"), 0);
    }
}

// A worker's finding also stores its context: record type, responsible, employer inscription and
// name, PIS and worker name.
TEST_F(ChaveIdentificacaoTest, ContextoDaInconsistenciaDoTrabalhadorEArquivoVazio) {
    std::vector<std::string> f = Arquivo();
    f[2].replace(43, 8, "18991231");
    TArqChaveIdentificacao a(db());
    EXPECT_FALSE(Carrega(Texto(f), a));
    auto r = db().Query("SELECT * FROM QMDTBG18_INCONSISTENCIA_ARQUIVO WHERE NU_ARQUIVO = 4");
    ASSERT_EQ(r->RecordCount(), 1);
    EXPECT_EQ(r->FieldByName("CO_REGISTRO").AsString(), "40");
    EXPECT_EQ(r->FieldByName("NU_INSCRICAO_RSPNL_INCNA").AsInt64(), 11222333000181);
    EXPECT_EQ(r->FieldByName("NU_INSCRICAO_EMPRESA").AsInt64(), 10000001000190);
    EXPECT_EQ(r->FieldByName("NO_RAZAO_SOCIAL").AsString(), "CONFECOES MODELO");
    EXPECT_EQ(r->FieldByName("CO_PIS_INCONSISTENCIA").AsString(), kPis1);
    EXPECT_EQ(r->FieldByName("NO_EMPREGADO").AsString(), "ANA SILVA MARTINS");

    // Nothing at all, or only blank lines: refused, never an empty success.
    for (const std::string texto : {std::string(), std::string("\r\n   \r\n")}) {
        // An empty text gets 0532, the same code as a file with no header.
        TArqChaveIdentificacao vazio(db());
        EXPECT_FALSE(Carrega(texto, vazio));
        EXPECT_EQ(vazio.CodigoMensagem(), "0532");
    }
    // Blanks past the 500th column are not part of the record.
    f = Arquivo();
    // Trailing blanks past column 500 pass, while the non-blank "X" in the table above fails with
    // 410.
    f[2] += "   ";
    TArqChaveIdentificacao comBrancos(db());
    EXPECT_TRUE(Carrega(Texto(f), comBrancos)) << comBrancos.CodigoMensagem();
}

// With no registered company the header cannot match, and the load fails with the same 0530 as a
// header naming another responsible.
TEST_F(ChaveIdentificacaoTest, SemResponsavelCadastradoNenhumArquivoEAceito) {
    db().ExecSQL("DELETE FROM QMDTBG02_EMPRESA");
    TArqChaveIdentificacao a(db());
    EXPECT_FALSE(Carrega(Texto(Arquivo()), a));
    EXPECT_EQ(a.CodigoMensagem(), "0530");
    EXPECT_EQ(Linhas("QMDTBG19_RESPONSAVEL_HMLGO"), 0);
}

// Each load gets its own IdentificadorGravado, so the counts double to 2, 4 and 6 rows.
TEST_F(ChaveIdentificacaoTest, OMesmoArquivoCarregadoDuasVezesFicaEmDoisConjuntos) {
    TArqChaveIdentificacao primeira(db()), segunda(db());
    ASSERT_TRUE(Carrega(Texto(Arquivo()), primeira));
    ASSERT_TRUE(Carrega(Texto(Arquivo()), segunda));
    EXPECT_NE(primeira.IdentificadorGravado, segunda.IdentificadorGravado);
    EXPECT_EQ(Linhas("QMDTBG19_RESPONSAVEL_HMLGO"), 2);
    EXPECT_EQ(Linhas("QMDTBG20_EMPRESA_HMLGO"), 4);
    EXPECT_EQ(Linhas("QMDTBG21_EMPREGADO_HMLGO"), 6);
}

// The worker table is missing, so the load fails with 0144, and the responsible and employer rows
// written earlier in it are rolled back with no transaction left open.
TEST_F(ChaveIdentificacaoTest, FalhaDoBancoDesfazOArquivoInteiro) {
    db().ExecSQL("DROP TABLE QMDTBG21_EMPREGADO_HMLGO");
    TArqChaveIdentificacao a(db());
    EXPECT_FALSE(Carrega(Texto(Arquivo()), a));
    EXPECT_EQ(a.CodigoMensagem(), "0144");
    EXPECT_EQ(Linhas("QMDTBG19_RESPONSAVEL_HMLGO"), 0);
    EXPECT_EQ(Linhas("QMDTBG20_EMPRESA_HMLGO"), 0);
    EXPECT_FALSE(db().InTransaction());
}

// In test mode NomeArquivo is ignored and the file is read from PastaQuil + kArquivoTeste. Without
// it there is one finding 151 whose content is that path cut to 70 characters.
TEST_F(ChaveIdentificacaoTest, ModoTesteLeOArquivoDaPastaQuilEGuardaACopia) {
    const std::string quil = banco_->Pastas().Quil();
    TArqChaveIdentificacao sem(db());
    sem.ModoTeste = true;
    sem.PastaQuil = quil;
    sem.NomeArquivo = "ignorado";
    EXPECT_FALSE(sem.Processa());
    ASSERT_EQ(Achados().size(), 1u);
    EXPECT_EQ(Achados()[0].mensagem, 151);
    EXPECT_EQ(Achados()[0].conteudo, (quil + TArqChaveIdentificacao::kArquivoTeste).substr(0, 70));

    // With the file in place and GravaCopia set, kArquivoCopia must receive the same bytes.
    std::ofstream(quil + TArqChaveIdentificacao::kArquivoTeste, std::ios::binary) << Texto(Arquivo());
    TArqChaveIdentificacao com(db());
    com.ModoTeste = true;
    com.GravaCopia = true;
    com.PastaQuil = quil;
    com.NomeArquivo = "ignorado";
    ASSERT_TRUE(com.Processa()) << com.CodigoMensagem();
    EXPECT_TRUE(Achados().empty()) << "a new load clears the earlier findings";
    std::ifstream copia(quil + TArqChaveIdentificacao::kArquivoCopia, std::ios::binary);
    std::string texto((std::istreambuf_iterator<char>(copia)), std::istreambuf_iterator<char>());
    EXPECT_EQ(texto, Texto(Arquivo()));
}

// Records every dialog's code and text, and answers yes to confirmations and OK to the rest, so
// the job runs without a user.
class ApresentadorGravado : public TApresentadorMensagens {
public:
    int Apresenta(const TDialogoMensagem& d) override {
        vistos.push_back(d.codigo);
        textos.push_back(d.texto);
        return d.tipo == mtConfirmacao ? mrSim : mrOk;
    }
    void AvisoSistema(const std::string&, const std::string&) override {}
    std::vector<std::string> vistos, textos;
};

TEST_F(ChaveIdentificacaoTest, TarefaDizComoTerminou) {
    ApresentadorGravado apresentador;
    DefineApresentador(&apresentador);
    auto espera = [](TProgressoCompartilhado&, const std::function<bool()>& terminou) {
        while (!terminou()) std::this_thread::yield();
    };
    // Each run clears the record, prepares the job like Carrega does and returns Sucesso with
    // Resultado. The optional flag reports whether the MostraConsulta hook ran.
    auto roda = [&](const std::string& texto, bool* consultou = nullptr) {
        apresentador.vistos.clear();
        apresentador.textos.clear();
        TTarefaChaveIdentificacao t(db(), texto, EncodeDate(2024, 5, 22));
        t.Prepara = [](TArqChaveIdentificacao& a) {
            a.ModoTeste = false;
            a.GravaCopia = false;
        };
        if (consultou) t.Ganchos.MostraConsulta = [consultou] { *consultou = true; };
        ExecutaTarefa(t, db(), espera);
        return std::make_pair(t.Sucesso, t.Resultado);
    };

    bool consultou = false;
    // A clean file ends with an empty Resultado, one dialog "990533" and the consultation shown.
    EXPECT_EQ(roda(Texto(Arquivo()), &consultou), std::make_pair(true, std::string()));
    EXPECT_EQ(apresentador.vistos, std::vector<std::string>{"990533"});
    EXPECT_TRUE(consultou);

    std::vector<std::string> f = Arquivo();
    f[2].replace(43, 8, "18991231");
    // A file fault gives Resultado "0209" and a single dialog "990385".
    EXPECT_EQ(roda(Texto(f)), std::make_pair(false, std::string("0209")));
    EXPECT_EQ(apresentador.vistos, std::vector<std::string>{"990385"});

    // A database failure is told as one, with the engine's text, not as a bad file.
    db().ExecSQL("DROP TABLE QMDTBG21_EMPREGADO_HMLGO");
    // Resultado is 0144 and the one dialog's text must name the missing table.
    EXPECT_EQ(roda(Texto(Arquivo())), std::make_pair(false, std::string("0144")));
    ASSERT_EQ(apresentador.vistos, std::vector<std::string>{"990144"});
    EXPECT_NE(apresentador.textos[0].find("QMDTBG21"), std::string::npos) << apresentador.textos[0];
    // Detaches the recorder so later tests do not write into this local object.
    DefineApresentador(nullptr);
}

}  // namespace
