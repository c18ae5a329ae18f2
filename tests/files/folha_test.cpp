// Payroll file import against a real database holding a synthetic index package.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <thread>

#include "calculation/TImportaIndices.h"
#include "calculation/TPacoteSintetico.h"
#include "core/CodigoPagina.h"
#include "core/TMensagens.h"
#include "core/Validacao.h"
#include "files/GeradorFolha.h"
#include "files/TArqFolha.h"
#include "files/TTarefaFolha.h"
#include "support/BancoTeste.h"

using namespace quil;
using namespace quil::folha;

namespace {

TDateTime D(int d, int m, int a) { return EncodeDate(a, m, d); }

// A business day inside the window of the 05/2024 edital (10/05 to 09/06).
const TDateTime kRecolhimento = D(15, 5, 2024);

struct Achado {
    int mensagem = 0;
    int linha = 0;
    std::string registro;
    std::string conteudo;
};

std::ostream& operator<<(std::ostream& o, const Achado& a) {
    return o << a.mensagem << "@" << a.linha << "[" << a.registro << "] '" << a.conteudo << "'";
}

// Stops the import when a stage starts (and, in stage 3, after some lines were written).
class ProgressoQueCancela : public IProgresso {
public:
    ProgressoQueCancela(int etapa, int passosNaEtapa = 0) : etapa_(etapa), passos_(passosNaEtapa) {}
    void Prepara(int, const std::string&, const std::vector<std::string>&) override {}
    void Etapa(int n) override {
        if (n == etapa_) armado_ = true;
    }
    void DefineMaximo(int) override {}
    void Avanca(bool) override {
        if (armado_) --passos_;
    }
    bool Cancelado() const override { return armado_ && passos_ <= 0; }

private:
    int etapa_;
    int passos_;
    bool armado_ = false;
};

class FolhaTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        banco_ = new teste::BancoTemporario();
        TOpcoesPacoteSintetico op;
        op.edital = D(1, 5, 2024);
        op.anoInicialDiasUteis = 2023;
        op.anoInicialCompetencias = 2010;
        const std::string zip = banco_->Pastas().Quil() + "IndicesZEVO.zip";
        GravaPacoteSintetico(zip, op);
        ASSERT_EQ(TImportaIndices(db(), banco_->Pastas().Temp()).Importa(zip), "0074");
    }
    static void TearDownTestSuite() { delete banco_; }
    static TIbxUtils& db() { return banco_->db(); }

    void SetUp() override {
        for (const char* t : {"QMDTBG18_INCONSISTENCIA_ARQUIVO", "QMDTBG10_CONTA_EMPREGADO_FGTS",
                              "QMDTBG07_COMPLEMENTO_SALDO", "QMDTBG06_INFORMACAO_RESCISAO",
                              "QMDTBG05_ALTERACAO_CADASTRAL", "QMDTBG04_VINCULO_EMPREGATICIO", "QMDTBG03_EMPREGADO",
                              "QMDTBG02_EMPRESA", "QMDTBG01_ABERTURA_RECOLHIMENTO"})
            db().ExecSQL(std::string("DELETE FROM ") + t);
    }

    // Two employers with three links each; every link has a 43, every third also a 44.
    static TOpcoesGeradorFolha Opcoes() {
        TOpcoesGeradorFolha op;
        op.empregadores = 2;
        op.vinculosPorEmpregador = 3;
        op.percentualComplementos = 100;
        op.paresPorComplemento = 3;
        op.recolhimento = kRecolhimento;
        return op;
    }
    static std::vector<std::string> Linhas(const TFalhaFolha& falha = {}) { return GeraLinhasFolha(Opcoes(), falha); }

    // Index of the n-th line (0-based) of a record type.
    static int Indice(const std::vector<std::string>& linhas, int tipo, int n = 0) {
        for (size_t i = 0; i < linhas.size(); ++i)
            if (linhas[i].compare(0, 2, tipo == 0 ? "00" : std::to_string(tipo)) == 0 && n-- == 0)
                return static_cast<int>(i);
        ADD_FAILURE() << "sem linha do tipo " << tipo;
        return 0;
    }

    std::string Grava(const std::vector<std::string>& linhas, const std::string& fim = "\r\n") {
        const std::string caminho = pasta_.Caminho() + "ZEVO.RE";
        std::ofstream f(caminho, std::ios::binary | std::ios::trunc);
        for (const std::string& l : linhas) f << l << fim;
        return caminho;
    }

    bool Importa(const std::vector<std::string>& linhas, const std::string& fim = "\r\n", IProgresso* progresso = nullptr) {
        TArqFolha a(db());
        a.NomeArquivo = Grava(linhas, fim);
        a.DefineProgresso(progresso);
        const bool ok = a.Importa();
        resumo_ = a.Resumo;
        codigo_ = a.CodigoMensagem();
        EXPECT_FALSE(db().InTransaction());
        return ok;
    }

    static std::vector<Achado> Achados() {
        std::vector<Achado> v;
        auto r = db().Query("SELECT NU_MENSAGEM, NU_LINHA_ERRO, CO_REGISTRO, DE_CONTEUDO_CAMPO "
                            "FROM QMDTBG18_INCONSISTENCIA_ARQUIVO WHERE NU_ARQUIVO = 1 ORDER BY NU_INCONSISTENCIA");
        for (r->First(); !r->Eof(); r->Next())
            v.push_back({r->Field(0).AsInteger(), r->Field(1).AsInteger(), std::string(Apara(r->Field(2).AsString())),
                         std::string(AparaDireita(r->Field(3).AsString()))});
        return v;
    }

    // Rows of the tables an import writes.
    static std::string Retrato() {
        std::string s;
        for (const char* t : {"QMDTBG01_ABERTURA_RECOLHIMENTO", "QMDTBG02_EMPRESA", "QMDTBG03_EMPREGADO",
                              "QMDTBG04_VINCULO_EMPREGATICIO", "QMDTBG05_ALTERACAO_CADASTRAL",
                              "QMDTBG06_INFORMACAO_RESCISAO", "QMDTBG07_COMPLEMENTO_SALDO",
                              "QMDTBG10_CONTA_EMPREGADO_FGTS"})
            s += std::to_string(teste::ContaLinhas(db(), t)) + " ";
        auto r = db().Query("SELECT COALESCE(SUM(VR_REMUNERACAO), 0) AS R, "
                            "(SELECT LIST(NO_EMPREGADO) FROM QMDTBG03_EMPREGADO) AS N FROM QMDTBG07_COMPLEMENTO_SALDO");
        return s + r->Field(0).AsString() + " " + r->Field(1).AsString();
    }

    static inline teste::BancoTemporario* banco_ = nullptr;
    teste::PastaTemporaria pasta_{"quil_folha"};
    TResumoFolha resumo_;
    std::string codigo_;
};

// ---------------------------------------------------------------- clean files

TEST_F(FolhaTest, ArquivoLimpoGravaTudoComQualquerFimDeLinha) {
    for (const std::string fim : {"\r\n", "\n"}) {
        SetUp();
        const auto linhas = Linhas();
        ASSERT_TRUE(Importa(linhas, fim)) << codigo_ << " " << ::testing::PrintToString(Achados());
        EXPECT_TRUE(Achados().empty());
        EXPECT_EQ(resumo_.empregadores, 2);
        EXPECT_EQ(resumo_.trabalhadores, 6);
        EXPECT_EQ(resumo_.vinculos, 6);
        EXPECT_EQ(resumo_.complementos, 3 * (6 + 2));  // a 43 per link, a 44 on links 0 and 3
        EXPECT_EQ(teste::ContaLinhas(db(), "QMDTBG02_EMPRESA"), 3);
        EXPECT_EQ(teste::ContaLinhas(db(), "QMDTBG06_INFORMACAO_RESCISAO"), 6);
        EXPECT_EQ(teste::ContaLinhas(db(), "QMDTBG07_COMPLEMENTO_SALDO"), 24);

        auto resp = db().Query("SELECT IC_ESTADO_EMPRESA, NU_DDD FROM QMDTBG02_EMPRESA WHERE NU_INSCRICAO = ?",
                               {static_cast<long long>(CnpjGerado(99887766))});
        EXPECT_EQ(resp->Field(0).AsString(), "R");
        EXPECT_EQ(resp->Field(1).AsInteger(), 11);
        EXPECT_EQ(TAplicacao::LeDataPagamento(db()), kRecolhimento);

        // Link 3 (second employer's first): indemnified notice, alimony percentage, a 43 and a 44.
        const int64_t pis = PisGerado(1100000003);
        auto v = db().Query(
            "SELECT V.IC_ESTADO_MOVIMENTO, V.CO_MOVIMENTACAO, V.IC_AVISO_PREVIO, V.NU_BANCO_CONTA, R.IC_TIPO_PNSO_ALMNA, "
            "R.VR_PENSAO_ALMNA, R.IC_ORIGEM_SALDO_RESCISORIO, R.VR_DEPOSITO_CMPLO_SALDO, E.NO_EMPREGADO, E.NU_CTPS "
            "FROM QMDTBG04_VINCULO_EMPREGATICIO V JOIN QMDTBG06_INFORMACAO_RESCISAO R ON " +
                JuncaoChaveVinculo("R", "V") + " JOIN QMDTBG03_EMPREGADO E ON E.NU_PIS = V.NU_PIS WHERE V.NU_PIS = ?",
            {static_cast<long long>(pis)});
        ASSERT_FALSE(v->IsEmpty());
        EXPECT_EQ(v->Field(0).AsInteger(), 0);
        EXPECT_EQ(v->Field(1).AsString(), "I1");
        EXPECT_EQ(v->Field(2).AsInteger(), 2);
        EXPECT_EQ(v->Field(3).AsString(), "104");
        EXPECT_EQ(v->Field(4).AsString(), "P");
        EXPECT_DOUBLE_EQ(v->Field(5).AsFloat(), 30.0);
        EXPECT_EQ(v->Field(6).AsString(), "N");
        EXPECT_GT(v->Field(7).AsFloat(), 0);  // the deposits of its six complements
        EXPECT_EQ(v->Field(8).AsString(), "DANIEL SILVA MARTINS");
        EXPECT_EQ(v->Field(9).AsString(), "1000003");
        auto soma = db().Query("SELECT SUM(VR_DEPOSITO) FROM QMDTBG07_COMPLEMENTO_SALDO WHERE NU_PIS = ?",
                               {static_cast<long long>(pis)});
        EXPECT_DOUBLE_EQ(soma->Field(0).AsFloat(), v->Field(7).AsFloat());
    }
}

TEST_F(FolhaTest, ReimportacaoAtualizaOVinculoESubstituiComplementosEContas) {
    ASSERT_TRUE(Importa(Linhas()));
    const long long pis = PisGerado(1100000000);
    const std::string chave = "NU_PIS = " + std::to_string(pis);
    // What the fund operator and the registration changes left for the first link.
    db().ExecSQL("INSERT INTO QMDTBG10_CONTA_EMPREGADO_FGTS (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NU_PIS, NU_CATEGORIA, "
                 "DT_ADMISSAO_VINCULO, NU_EMPREGADO_KORVA, VR_SALDO_RESCISORIO) SELECT NU_TIPO_INSO_EMPRA, NU_INSCRICAO, "
                 "NU_PIS, NU_CATEGORIA, DT_ADMISSAO_VINCULO, 77, 900 FROM QMDTBG04_VINCULO_EMPREGATICIO WHERE " + chave);
    db().ExecSQL("UPDATE QMDTBG04_VINCULO_EMPREGATICIO SET IC_ESTADO_MOVIMENTO = 1 WHERE " + chave);

    TOpcoesGeradorFolha op = Opcoes();
    op.paresPorComplemento = 1;
    auto linhas = GeraLinhasFolha(op);
    DefineCampo(linhas[Indice(linhas, kTrabalhador)], "nome", "ANA SOUZA RIBEIRO");
    ASSERT_TRUE(Importa(linhas)) << ::testing::PrintToString(Achados());
    EXPECT_EQ(teste::ContaLinhas(db(), "QMDTBG03_EMPREGADO"), 6);
    EXPECT_EQ(teste::ContaLinhas(db(), "QMDTBG04_VINCULO_EMPREGATICIO"), 6);
    EXPECT_EQ(teste::ContaLinhas(db(), "QMDTBG07_COMPLEMENTO_SALDO"), 8);
    EXPECT_EQ(teste::ContaLinhas(db(), "QMDTBG10_CONTA_EMPREGADO_FGTS"), 0);
    auto r = db().Query("SELECT E.NO_EMPREGADO, V.IC_ESTADO_MOVIMENTO FROM QMDTBG03_EMPREGADO E JOIN "
                        "QMDTBG04_VINCULO_EMPREGATICIO V ON V.NU_PIS = E.NU_PIS WHERE E." + chave);
    EXPECT_EQ(r->Field(0).AsString(), "ANA SOUZA RIBEIRO");
    EXPECT_EQ(r->Field(1).AsInteger(), 1);  // a participating link stays in the collection
    EXPECT_EQ(resumo_.empregadores, 2);
    // Each termination row holds the total of the complements now stored for it.
    auto totais = db().Query("SELECT COUNT(*) FROM QMDTBG06_INFORMACAO_RESCISAO R WHERE R.VR_DEPOSITO_CMPLO_SALDO IS "
                             "DISTINCT FROM (SELECT SUM(C.VR_DEPOSITO) FROM QMDTBG07_COMPLEMENTO_SALDO C WHERE " +
                             JuncaoChaveVinculo("C", "R") + ")");
    EXPECT_EQ(totais->Field(0).AsInteger(), 0);

    // Without complements in the file, the link's earlier ones and their total go.
    op.percentualComplementos = 0;
    ASSERT_TRUE(Importa(GeraLinhasFolha(op)));
    EXPECT_EQ(teste::ContaLinhas(db(), "QMDTBG07_COMPLEMENTO_SALDO"), 0);
    auto nulos = db().Query("SELECT COUNT(*) FROM QMDTBG06_INFORMACAO_RESCISAO WHERE VR_DEPOSITO_CMPLO_SALDO IS NULL");
    EXPECT_EQ(nulos->Field(0).AsInteger(), 6);
}

// ---------------------------------------------------------------- mends

TEST_F(FolhaTest, VinculoFechadoOuProcessadoNaoVoltaAoMovimento) {
    const auto linhas = Linhas();
    ASSERT_TRUE(Importa(linhas));
    db().ExecSQL("UPDATE QMDTBG04_VINCULO_EMPREGATICIO SET IC_ESTADO_MOVIMENTO = 2 WHERE NU_PIS = ?",
                 {static_cast<long long>(PisGerado(1100000001))});
    db().ExecSQL("UPDATE QMDTBG04_VINCULO_EMPREGATICIO SET IC_ESTADO_MOVIMENTO = 3 WHERE NU_PIS = ?",
                 {static_cast<long long>(PisGerado(1100000004))});
    const std::string antes = Retrato();
    EXPECT_FALSE(Importa(linhas));
    const auto a = Achados();
    ASSERT_EQ(a.size(), 2u) << ::testing::PrintToString(a);
    EXPECT_EQ(a[0].mensagem, kMensagemVinculoFechado);
    EXPECT_EQ(a[0].linha, Indice(linhas, kTrabalhador, 1) + 1);
    EXPECT_EQ(a[0].conteudo, "Situação no Movimento: 2");
    EXPECT_EQ(a[1].linha, Indice(linhas, kTrabalhador, 4) + 1);
    EXPECT_EQ(Retrato(), antes);
}

TEST_F(FolhaTest, EmpregadorReconhecidoPorTipoENumeroDeInscricao) {
    // A CEI establishment whose number equals the file's first CNPJ.
    const long long cnpj = CnpjGerado(10000001);
    db().ExecSQL("INSERT INTO QMDTBG02_EMPRESA (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NO_RAZAO_SOCIAL, IC_ESTADO_EMPRESA) "
                 "VALUES (2, ?, 'OBRA DE OUTRO', 'E')",
                 {cnpj});
    ASSERT_TRUE(Importa(Linhas())) << ::testing::PrintToString(Achados());
    auto r = db().Query("SELECT NU_TIPO_INSO_EMPRA, NO_RAZAO_SOCIAL FROM QMDTBG02_EMPRESA WHERE NU_INSCRICAO = ? "
                        "ORDER BY NU_TIPO_INSO_EMPRA",
                        {cnpj});
    ASSERT_EQ(r->RecordCount(), 2);
    EXPECT_EQ(r->Field(1).AsString(), "COMERCIO MODELO 1 LTDA");
    r->Next();
    EXPECT_EQ(r->Field(1).AsString(), "OBRA DE OUTRO");
}

// ---------------------------------------------------------------- refused files

struct CasoFalha {
    const char* nome;
    std::function<void(std::vector<std::string>&)> estraga;
    int mensagem;
    int linha;  // 1-based; 0 for the file
    const char* conteudo = nullptr;  // when given, the finding's content
};

// Helpers of the cases: the n-th line of a type and a named field of it.
std::string& L(std::vector<std::string>& l, int tipo, int n = 0) {
    int k = 0;
    for (auto& x : l)
        if (x.compare(0, 2, tipo == 0 ? "00" : std::to_string(tipo)) == 0 && k++ == n) return x;
    throw std::runtime_error("linha ausente");
}
std::function<void(std::vector<std::string>&)> Campo(int tipo, int n, const char* nome, std::string valor) {
    return [=](std::vector<std::string>& l) { ASSERT_TRUE(DefineCampo(L(l, tipo, n), nome, valor)) << nome; };
}
// Lines of the generated file (two employers × three links): 1 00; 2 10; 3 40; 4 43; 5 44; 6 40; 7 43;
// 8 40; 9 43; 10 10; 11 40; 12 43; 13 44; 14 40; 15 43; 16 40; 17 43; 18 90.
std::string Pis(int64_t base) { return std::to_string(PisGerado(base)); }

class FolhaRecusada : public FolhaTest, public ::testing::WithParamInterface<CasoFalha> {};

TEST_P(FolhaRecusada, RegistraOAchadoENaoGravaNada) {
    const CasoFalha& c = GetParam();
    auto linhas = Linhas();
    ASSERT_EQ(linhas.size(), 18u);
    c.estraga(linhas);
    const std::string vazio = Retrato();
    EXPECT_FALSE(Importa(linhas));
    const auto a = Achados();
    ASSERT_FALSE(a.empty()) << c.nome;
    bool achou = false;
    for (const Achado& x : a)
        if (x.mensagem == c.mensagem && x.linha == c.linha && (!c.conteudo || x.conteudo == c.conteudo)) achou = true;
    EXPECT_TRUE(achou) << c.nome << ": " << ::testing::PrintToString(a);
    EXPECT_EQ(Retrato(), vazio) << c.nome;
}

const CasoFalha kEstrutura[] = {
    {"arquivo vazio", [](auto& l) { l.clear(); }, 385, 0},
    {"tres linhas", [](auto& l) { l = {l[0], l[1], l[2]}; }, 385, 0},
    {"nenhuma linha com marca", [](auto& l) { for (auto& x : l) x.resize(359); }, 385, 0},
    {"primeira nao e 00", [](auto& l) { DefineCampo(l[0], "tipo", "10"); }, 385, 0},
    {"segunda nao e 10", [](auto& l) { l.erase(l.begin() + 1); }, 385, 0},
    {"ultima nao e 90", [](auto& l) { l.pop_back(); }, 385, 0},
    {"tipo desconhecido", [](auto& l) { DefineCampo(l[3], "tipo", "41"); }, 113, 4, "41"},
    {"tipo nao numerico", [](auto& l) { DefineCampo(l[6], "tipo", "4X"); }, 113, 7, "4X"},
    {"complemento logo apos empresa", [](auto& l) { l.erase(l.begin() + 10); }, 135, 11},
    {"trailer no meio", [](auto& l) { l.insert(l.begin() + 5, l.back()); }, 135, 6},
    {"segundo cabecalho", [](auto& l) { l.insert(l.begin() + 5, l[0]); }, 135, 6},
    // Every line kept is 360 bytes: one too short, one with a byte more, two joined into one.
    {"linha curta no meio", [](auto& l) { l[5].resize(200); }, 488, 6, "Tamanho da linha: 200"},
    {"linha com um branco a mais", [](auto& l) { l[5] += ' '; }, 488, 6, "Tamanho da linha: 361"},
    {"complementos unidos numa linha", [](auto& l) { l[3] += l[4]; l.erase(l.begin() + 4); }, 488, 4,
     "Tamanho da linha: 720"},
};
INSTANTIATE_TEST_SUITE_P(Estrutura, FolhaRecusada, ::testing::ValuesIn(kEstrutura),
                         [](const auto& i) { return "c" + std::to_string(i.index); });

const CasoFalha kIdentificacao[] = {
    {"tipo de inscricao nao numerico", Campo(kEmpresa, 0, "tipoInscricao", "X"), 11, 2, "Tipo de Inscrição: X"},
    {"tipo de inscricao 3", Campo(kTrabalhador, 0, "tipoInscricao", "3"), 129, 3},
    {"cnpj com digito errado",
     [](auto& l) {
         std::string cnpj = std::to_string(CnpjGerado(10000002));
         cnpj.back() = static_cast<char>('0' + (cnpj.back() - '0' + 1) % 10);
         DefineCampo(L(l, kEmpresa, 1), "inscricao", cnpj);
     },
     21, 10},
    {"cei invalido", Campo(0, 0, "tipoInscricao", "2"), 18, 1},
    {"pis nao numerico", Campo(43, 0, "pis", "1234567890A"), 11, 4, "PIS/PASEP: 1234567890A"},
    {"pis com digito errado",
     [](auto& l) {
         std::string pis = Pis(1100000002);
         pis.back() = static_cast<char>('0' + (pis.back() - '0' + 1) % 10);
         DefineCampo(L(l, kTrabalhador, 2), "pis", pis);
     },
     109, 8},
    {"admissao invalida", Campo(kTrabalhador, 0, "admissao", "31022020"), 212, 3, "Data de Admissão: 31022020"},
    {"admissao antes de 1900", Campo(kTrabalhador, 0, "admissao", "01011899"), 43, 3},
    {"categoria nao numerica", Campo(kTrabalhador, 0, "categoria", "A1"), 11, 3, "Categoria: A1"},
};
INSTANTIATE_TEST_SUITE_P(Identificacao, FolhaRecusada, ::testing::ValuesIn(kIdentificacao),
                         [](const auto& i) { return "c" + std::to_string(i.index); });

// Moves the second employer's block (lines 10–17) before the first.
void InverteEmpresas(std::vector<std::string>& l) { std::rotate(l.begin() + 1, l.begin() + 9, l.begin() + 17); }

const CasoFalha kSequencia[] = {
    {"empresas em ordem decrescente", InverteEmpresas, 232, 10},
    {"mesma empresa duas vezes", [](auto& l) { l.insert(l.begin() + 9, l.begin() + 1, l.begin() + 9); }, 386, 10},
    {"vinculo de outra empresa",
     [](auto& l) { DefineCampo(L(l, kTrabalhador, 1), "inscricao", std::to_string(CnpjGerado(10000002))); }, 349, 6},
    {"vinculos em ordem decrescente", [](auto& l) { std::swap(l[5], l[7]); std::swap(l[6], l[8]); }, 232, 8},
    {"mesma admissao e pis com categoria menor",
     [](auto& l) {
         // Link 1 repeated with the categories 3 then 1.
         std::string a = L(l, kTrabalhador, 1);
         DefineCampo(a, "categoria", "03");
         l.insert(l.begin() + 5, a);
     },
     232, 7},
    {"vinculo repetido", [](auto& l) { l.insert(l.begin() + 5, l[5]); }, 359, 7},
    {"complemento de outro trabalhador", Campo(43, 1, "pis", Pis(1100000000)), 349, 7},
};
INSTANTIATE_TEST_SUITE_P(Sequencia, FolhaRecusada, ::testing::ValuesIn(kSequencia),
                         [](const auto& i) { return "c" + std::to_string(i.index); });

const CasoFalha kConteudo[] = {
    {"data de recolhimento zerada", Campo(0, 0, "dataRecolhimento", "00000000"), 62, 1, "Data Recolhimento: 00000000"},
    {"data de recolhimento invalida", Campo(0, 0, "dataRecolhimento", "31132024"), 63, 1},
    {"recolhimento fora da vigencia", Campo(0, 0, "dataRecolhimento", "10062024"), 201, 1},
    {"recolhimento em dia sem expediente", Campo(0, 0, "dataRecolhimento", "18052024"), 397, 1},
    {"tipo de remessa", Campo(0, 0, "tipoRemessa", "1"), 131, 1},
    {"remuneracao nao numerica", Campo(kTrabalhador, 0, "remuneracaoRescisao", "00000000001234A"), 11, 3,
     "Valor Remuneração do Mês da Rescisão: 00000000001234A"},
    {"nascimento invalido", Campo(kTrabalhador, 0, "nascimento", "32011980"), 212, 3, "Data Nascimento: 32011980"},
    {"fpas inexistente", Campo(kEmpresa, 0, "fpas", "999"), 244, 2},
    {"zeros da empresa", Campo(kEmpresa, 0, "zeros", "1"), 13, 2},
    {"noves do trailer", Campo(kTrailer, 0, "noves", "8"), 10, 18},
    {"sem marca de fim no meio", Campo(kTrabalhador, 1, "marca", "#"), 211, 6, "#"},
    {"pensao percentual com valor", Campo(kTrabalhador, 0, "valorPensao", "000000000010000"), 334, 3},
    {"pensao em valor com percentual", Campo(kTrabalhador, 2, "percentualPensao", "01000"), 335, 8},
    // Link 3 pays a percentage, link 5 an amount; the others none.
    {"pensao percentual zerada", Campo(kTrabalhador, 3, "percentualPensao", "00000"), 183, 11},
    {"pensao em valor zerada", Campo(kTrabalhador, 5, "valorPensao", "000000000000000"), 210, 16},
    {"pensao acima de cem por cento", Campo(kTrabalhador, 3, "percentualPensao", "15000"), 378, 11},
    {"complemento sem competencias",
     [](auto& l) {
         for (int k = 1; k <= 3; ++k) {
             DefineCampo(L(l, 43, 2), ("competencia" + std::to_string(k)).c_str(), "000000");
             DefineCampo(L(l, 43, 2), ("valor" + std::to_string(k)).c_str(), "000000000000000");
         }
     },
     360, 9},
    {"competencia apos competencia em branco",
     [](auto& l) {
         DefineCampo(L(l, 43, 0), "competencia2", "000000");
         DefineCampo(L(l, 43, 0), "valor2", "000000000000000");
     },
     361, 4},
    {"competencia repetida",
     [](auto& l) {
         std::string& x = L(l, 43, 0);
         DefineCampo(x, "competencia2", std::string(Le(x, r43::Competencia(1))));
     },
     292, 4},
    {"complemento com dissidio", Campo(kTrabalhador, 0, "dataDissidio", "01052024"), 277, 4, ""},
    // 201101 with a byte that is not a digit: the month alone, trimmed, would still look valid.
    {"competencia com branco no meio", Campo(43, 0, "competencia1", "2011 1"), 34, 4},
    {"competencia com tabulacao no fim", Campo(43, 0, "competencia1", "20111\t"), 34, 4},
};
INSTANTIATE_TEST_SUITE_P(Conteudo, FolhaRecusada, ::testing::ValuesIn(kConteudo),
                         [](const auto& i) { return "c" + std::to_string(i.index); });

TEST_F(FolhaTest, VinculoUnidoAoSeguintePorFaltaDeQuebraRecusaOArquivo) {
    // Without complements one link follows the other: the second rode along unseen in the
    // first's line, whose column 360 still holds the end mark.
    TOpcoesGeradorFolha op = Opcoes();
    op.percentualComplementos = 0;
    auto linhas = GeraLinhasFolha(op);
    ASSERT_EQ(linhas[2].compare(0, 2, "40"), 0);
    ASSERT_EQ(linhas[3].compare(0, 2, "40"), 0);
    linhas[2] += linhas[3];
    linhas.erase(linhas.begin() + 3);
    const std::string vazio = Retrato();
    EXPECT_FALSE(Importa(linhas));
    const auto a = Achados();
    ASSERT_EQ(a.size(), 1u) << ::testing::PrintToString(a);
    EXPECT_EQ(a[0].mensagem, 488);
    EXPECT_EQ(a[0].linha, 3);
    EXPECT_EQ(a[0].registro, "40");
    EXPECT_EQ(a[0].conteudo, "Tamanho da linha: 720");
    EXPECT_EQ(Retrato(), vazio);
}

// ---------------------------------------------------------------- numeric fields

// A required number is read on its whole width: a blank, tab, NUL or control byte in place
// of a digit (the last one shifts an amount's scale once trimmed) makes it not numeric.
TEST_F(FolhaTest, NumeroComByteQueNaoEDigitoNaoENumerico) {
    struct Caso {
        int tipo;
        int n;
        const char* campo;
        const char* rotulo;
    };
    const Caso casos[] = {
        {kTrabalhador, 0, "remuneracaoRescisao", "Valor Remuneração do Mês da Rescisão: "},
        {kTrabalhador, 0, "remuneracaoAnterior", "Valor Remuneração do Mês Anterior a Rescisão: "},
        {kTrabalhador, 1, "avisoPrevio", "Valor Aviso Indenizado: "},
        {kTrabalhador, 0, "saldo", "Valor de Saldo Informado pela Empresa: "},
        {43, 0, "valor1", "Valor da Competência: "},
        {44, 0, "valor2", "Valor da Competência: "},
        {kTrabalhador, 1, "cpf", "CPF: "},
        {kTrabalhador, 0, "conta", "Conta Corrente: "},
        {kTrabalhador, 0, "horas", "Horas Trabalhadas: "},
        {kTrabalhador, 0, "sexo", "Sexo: "},
        {kTrabalhador, 0, "pis", "PIS/PASEP: "},
        {kTrabalhador, 2, "categoria", "Categoria: "},
        {kEmpresa, 0, "tipoInscricao", "Tipo de Inscrição: "},
        {kEmpresa, 0, "fpas", "FPAS: "},
        {kEmpresa, 1, "cnae", "CNAE: "},
        {kResponsavel, 0, "tipoRemessa", "Tipo Remessa: "},
        {kResponsavel, 0, "tipoInscricao", "Tipo de Inscrição: "},
        {kResponsavel, 0, "cep", "CEP: "},
    };
    // In place of the last byte, then in place of the first.
    const std::pair<char, bool> bytes[] = {{' ', true}, {'\t', true}, {'\0', true}, {'\x1F', true}, {' ', false}};
    for (const Caso& c : casos) {
        for (const auto& [byte, ultimo] : bytes) {
            SetUp();
            auto linhas = Linhas();
            std::string& linha = L(linhas, c.tipo, c.n);
            TCampoLeiaute campo;
            ASSERT_TRUE(CampoPorNome(c.tipo, c.campo, campo)) << c.campo;
            const size_t pos = campo.pos - 1 + (ultimo ? campo.tam - 1 : 0);
            linha[pos] = byte;
            const int numero = static_cast<int>(&linha - linhas.data()) + 1;
            const std::string onde = std::string(c.campo) + " byte " + std::to_string(static_cast<int>(byte)) +
                                     (ultimo ? " no fim" : " no inicio");
            const std::string vazio = Retrato();
            EXPECT_FALSE(Importa(linhas)) << onde;
            const auto a = Achados();  // contents read back without trailing blanks and controls
            const std::string rotulo(AparaDireita(c.rotulo));
            const bool achou = std::any_of(a.begin(), a.end(), [&](const Achado& x) {
                return x.mensagem == 11 && x.linha == numero && x.conteudo.rfind(rotulo, 0) == 0;
            });
            EXPECT_TRUE(achou) << onde << ": " << ::testing::PrintToString(a);
            EXPECT_EQ(Retrato(), vazio) << onde;
        }
    }
}

// Blank means "not given" only where the record may leave the number out.
TEST_F(FolhaTest, NumerosOpcionaisEmBrancoContinuamAceitos) {
    TOpcoesGeradorFolha op = Opcoes();
    op.percentualComplementos = 0;
    auto linhas = GeraLinhasFolha(op);
    std::string& v = L(linhas, kTrabalhador, 1);
    for (const char* c : {"cpf", "banco", "agencia", "conta", "tipoTomador", "inscricaoTomador", "valorDissidio",
                          "percentualPensao", "valorPensao", "saldo"})
        ASSERT_TRUE(DefineCampo(v, c, "")) << c;
    // Category 5 carries no work booklet.
    std::string& d = L(linhas, kTrabalhador, 2);
    for (const char* c : {"ctps", "serieCtps"}) ASSERT_TRUE(DefineCampo(d, c, "")) << c;
    ASSERT_TRUE(DefineCampo(d, "categoria", "05"));
    ASSERT_TRUE(Importa(linhas)) << codigo_ << " " << ::testing::PrintToString(Achados());
    auto r = db().Query("SELECT V.NU_BANCO_CONTA, E.NU_INSCRICAO_CPF, R.VR_SALDO_RESCISORIO FROM "
                        "QMDTBG04_VINCULO_EMPREGATICIO V JOIN QMDTBG03_EMPREGADO E ON E.NU_PIS = V.NU_PIS JOIN "
                        "QMDTBG06_INFORMACAO_RESCISAO R ON " + JuncaoChaveVinculo("R", "V") + " WHERE V.NU_PIS = ?",
                        {static_cast<long long>(PisGerado(1100000001))});
    ASSERT_FALSE(r->IsEmpty());
    EXPECT_TRUE(r->Field(0).IsNull());
    EXPECT_TRUE(r->Field(1).IsNull());
    EXPECT_DOUBLE_EQ(r->Field(2).AsFloat(), 0.0);
    auto c = db().Query("SELECT E.NU_CTPS, V.NU_CATEGORIA FROM QMDTBG03_EMPREGADO E JOIN QMDTBG04_VINCULO_EMPREGATICIO "
                        "V ON V.NU_PIS = E.NU_PIS WHERE E.NU_PIS = ?",
                        {static_cast<long long>(PisGerado(1100000002))});
    ASSERT_FALSE(c->IsEmpty());
    EXPECT_TRUE(c->Field(0).IsNull());
    EXPECT_EQ(c->Field(1).AsInteger(), 5);
}

// Before any index package there is no window: the file's payment date is refused with the
// message that asks for the package (0201 would show an empty window).
TEST_F(FolhaTest, SemTabelaDeIndicesPedeAImportacao) {
    db().ExecSQL("DELETE FROM QMDTBT18_INDICE_PRORATA");
    const bool importou = Importa(Linhas());
    const auto a = Achados();
    ASSERT_EQ(TImportaIndices(db(), banco_->Pastas().Temp()).Importa(banco_->Pastas().Quil() + "IndicesZEVO.zip"),
              "0074");
    EXPECT_FALSE(importou);
    ASSERT_EQ(a.size(), 1u) << ::testing::PrintToString(a);
    EXPECT_EQ(a[0].mensagem, 489);
    EXPECT_EQ(a[0].linha, 1);
}

TEST_F(FolhaTest, NomeComAcentoGuardaAsColunasEOConteudo) {
    auto linhas = Linhas();
    DefineCampo(linhas[2], "nome", "JOS\xC9 DA SILVA");  // Windows-1252: one byte for the accented letter
    EXPECT_FALSE(Importa(linhas));
    const auto a = Achados();
    ASSERT_EQ(a.size(), 1u) << ::testing::PrintToString(a);
    EXPECT_EQ(a[0].mensagem, 93);
    EXPECT_EQ(a[0].conteudo, "JOSÉ DA SILVA");
    auto r = db().Query("SELECT NO_EMPREGADO, CO_PIS_INCONSISTENCIA, NO_RAZAO_SOCIAL FROM QMDTBG18_INCONSISTENCIA_ARQUIVO");
    EXPECT_EQ(std::string(AparaDireita(r->Field(0).AsString())), "JOSÉ DA SILVA");
    EXPECT_EQ(std::string(Apara(r->Field(1).AsString())), Pis(1100000000));
    EXPECT_EQ(std::string(AparaDireita(r->Field(2).AsString())), "COMERCIO MODELO 1 LTDA");
}

TEST_F(FolhaTest, DialogoSoAceitaZevoRe) {
    const std::string zevo = Grava(Linhas());  // ".../ZEVO.RE"
    const std::string minusculo = pasta_.Caminho() + "zevo.re";
    std::ofstream(minusculo) << "x";
    EXPECT_TRUE(NomeArquivoFolhaAceito(zevo));
    EXPECT_TRUE(NomeArquivoFolhaAceito(minusculo));
    EXPECT_FALSE(NomeArquivoFolhaAceito(pasta_.Caminho() + "ZEVO.RE.txt"));
    EXPECT_FALSE(NomeArquivoFolhaAceito(pasta_.Caminho() + "outra/ZEVO.RE"));
    EXPECT_FALSE(NomeArquivoFolhaAceito(pasta_.Caminho()));
}

TEST_F(FolhaTest, ArquivoInexistenteRegistra151) {
    TArqFolha a(db());
    a.NomeArquivo = pasta_.Caminho() + "nao_existe/ZEVO.RE";
    EXPECT_FALSE(a.Importa());
    const auto x = Achados();
    ASSERT_EQ(x.size(), 1u);
    EXPECT_EQ(x[0].mensagem, 151);
    EXPECT_EQ(x[0].linha, 0);
}

// ---------------------------------------------------------------- cancel

TEST_F(FolhaTest, CancelarEmQualquerEtapaDeixaOBancoComoEstava) {
    ASSERT_TRUE(Importa(Linhas()));
    TOpcoesGeradorFolha op = Opcoes();
    op.paresPorComplemento = 2;
    op.vinculosPorEmpregador = 4;
    const auto outra = GeraLinhasFolha(op);
    const std::string antes = Retrato();
    for (const auto& [etapa, passos] : std::vector<std::pair<int, int>>{{1, 3}, {2, 5}, {3, 0}, {3, 9}}) {
        ProgressoQueCancela p(etapa, passos);
        EXPECT_THROW(Importa(outra, "\r\n", &p), TCancelamento) << etapa << "/" << passos;
        EXPECT_FALSE(db().InTransaction());
        EXPECT_EQ(Retrato(), antes) << etapa << "/" << passos;
    }
}

// ---------------------------------------------------------------- the job and its finishing step

class ApresentadorGravado : public TApresentadorMensagens {
public:
    int Apresenta(const TDialogoMensagem& d) override {
        vistos.push_back(d.codigo + (d.texto.rfind("990209 - ", 0) == 0 ? " literal" : ""));
        return d.tipo == mtConfirmacao ? resposta : mrOk;
    }
    void AvisoSistema(const std::string&, const std::string&) override {}
    std::vector<std::string> vistos;
    int resposta = mrNao;
};

TEST_F(FolhaTest, TarefaDaFolhaMostraODesfechoNaThreadDoChamador) {
    ApresentadorGravado apresentador;
    DefineApresentador(&apresentador);
    DefineBancoMensagens(&db());
    auto espera = [](TProgressoCompartilhado&, const std::function<bool()>& terminou) {
        while (!terminou()) std::this_thread::yield();
    };

    // Success: both messages; Yes hands the records to the balance request.
    apresentador.resposta = mrSim;
    TTarefaFolha ok(db(), Grava(Linhas()));
    size_t registros = 0;
    ok.Ganchos.SolicitaSaldo = [&](const std::vector<TRegRegistro>& r) { registros = r.size(); };
    ExecutaTarefa(ok, db(), espera);
    EXPECT_TRUE(ok.Sucesso);
    EXPECT_EQ(apresentador.vistos, (std::vector<std::string>{"990074", "990075"}));
    EXPECT_EQ(registros, 18u);

    // Cancelled while the tree is rebuilt, after the commit: still a success, data and messages
    // as above.
    SetUp();
    apresentador.vistos.clear();
    apresentador.resposta = mrNao;
    std::atomic<bool> pediuCancelamento{false};
    TTarefaFolha tarde(db(), Grava(Linhas()));
    tarde.Ganchos.ReconstroiArvore = [&](IProgresso&) {
        while (!pediuCancelamento) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    ExecutaTarefa(tarde, db(), [&](TProgressoCompartilhado& p, const std::function<bool()>& terminou) {
        while (p.EstadoEtapa(3) != 1 && !terminou()) std::this_thread::yield();
        p.Cancela();
        pediuCancelamento = true;
        while (!terminou()) std::this_thread::yield();
    });
    EXPECT_TRUE(tarde.Sucesso);
    EXPECT_FALSE(tarde.Cancelado);
    EXPECT_EQ(apresentador.vistos, (std::vector<std::string>{"990074", "990075"}));
    EXPECT_EQ(teste::ContaLinhas(db(), "QMDTBG04_VINCULO_EMPREGATICIO"), 6);
    EXPECT_EQ(TAplicacao::LeDataPagamento(db()), kRecolhimento);

    // Refused: the report question with its own text, then where to find the report.
    SetUp();
    apresentador.vistos.clear();
    apresentador.resposta = mrNao;
    auto linhas = Linhas();
    linhas.resize(3);
    TTarefaFolha recusada(db(), Grava(linhas));
    ExecutaTarefa(recusada, db(), espera);
    EXPECT_FALSE(recusada.Sucesso);
    EXPECT_EQ(recusada.Resultado, "0385");
    EXPECT_EQ(apresentador.vistos, (std::vector<std::string>{"990209 literal", "990476"}));

    // A finding without a message text aborts with 0396.
    apresentador.vistos.clear();
    db().ExecSQL("DELETE FROM QMDTBT13_MENSAGEM_SISTEMA WHERE NU_MENSAGEM = 385");
    TTarefaFolha abortada(db(), Grava(linhas));
    ExecutaTarefa(abortada, db(), espera);
    db().ExecSQL("INSERT INTO QMDTBT13_MENSAGEM_SISTEMA (NU_MENSAGEM, DE_MENSAGEM) VALUES (385, 'Arquivo inválido.')");
    EXPECT_EQ(abortada.Resultado, "0396");
    EXPECT_EQ(apresentador.vistos, (std::vector<std::string>{"990396"}));
    EXPECT_FALSE(db().InTransaction());
    DefineApresentador(nullptr);
    DefineBancoMensagens(nullptr);
}

}  // namespace
