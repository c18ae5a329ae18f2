// The balance request and the balance load on real databases, through the local mailbox and the
// fund operator's tool: the request's lines and protocol, the load's structure and field rules,
// the refusals that write nothing, accounts of links in the collection kept for confirmation,
// registration changes, and the participation checks that read what was loaded.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>

#include "calculation/TImportaIndices.h"
#include "calculation/TPacoteSintetico.h"
#include "core/TAplicacao.h"
#include "files/GeradorFolha.h"
#include "files/TArqFolha.h"
#include "guides/TArqCargaSaldo.h"
#include "guides/TSolicitacaoSaldoRecisorio.h"
#include "registry/TArvore.h"
#include "registry/TParticipacao.h"
#include "registry/TTabelasReferencia.h"
#include "registry/TVinculo.h"
#include "support/BancoTeste.h"
#include "transmission/TConectividadeLocal.h"

using namespace quil;
namespace fs = std::filesystem;

namespace {

TDateTime D(int d, int m, int a) { return EncodeDate(a, m, d); }

// Its first 16 characters are the inscription that the request's header must carry in its first 16
// columns.
const char* const kCertificado = "0199887766000105CERTTESTE1";

// Runs the operator tool from the test executable's own folder on the given mailbox folder,
// returns everything it printed, and puts its exit code in saida.
std::string Operador(const std::string& pasta, const std::string& args, int& saida) {
    const fs::path bin = fs::read_symlink("/proc/self/exe").parent_path();
    std::string texto;
    FILE* p = ::popen(((bin / "operador_fgts").string() + " --pasta " + pasta + " " + args + " 2>&1").c_str(), "r");
    char buf[4096];
    size_t n;
    while (p && (n = std::fread(buf, 1, sizeof buf, p)) > 0) texto.append(buf, n);
    const int st = p ? ::pclose(p) : -1;
    saida = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return texto;
}

// Puts text at a 1-based column of a line.
void Poe(std::string& linha, size_t pos, const std::string& texto) { linha.replace(pos - 1, texto.size(), texto); }

// One employer with three links imported, a tree built over them, a certificate in the mailbox
// folder and an empty exchange folder.
class CargaSaldoTest : public ::testing::Test {
protected:
    // Order matters: the index package comes first, then the payroll import, then the payment date
    // read from it. The tree is built only after the links exist.
    void SetUp() override {
        TOpcoesPacoteSintetico pacote;
        pacote.edital = D(1, 5, 2024);
        pacote.anoInicialDiasUteis = 2023;
        pacote.anoInicialCompetencias = 2010;
        const std::string zip = banco_.Pastas().Quil() + "IndicesZEVO.zip";
        GravaPacoteSintetico(zip, pacote);
        ASSERT_EQ(TImportaIndices(db(), banco_.Pastas().Temp()).Importa(zip), "0074");
        TOpcoesGeradorFolha op;
        op.empregadores = 1;
        op.vinculosPorEmpregador = 3;
        op.percentualComplementos = 0;
        op.recolhimento = D(15, 5, 2024);
        const std::string caminho = banco_.Pastas().Quil() + "ZEVO.RE";
        ASSERT_TRUE(GravaArquivoFolha(caminho, op));
        // Kept as a member because each request is built from this import's Registros.
        folha_ = std::make_unique<TArqFolha>(db());
        folha_->NomeArquivo = caminho;
        ASSERT_TRUE(folha_->Importa());
        TAplicacao::Instancia().DefineDataPagamento(TAplicacao::LeDataPagamento(db()));
        // Balances come from the accounts here, not from the payroll's declaration.
        db().ExecSQL("UPDATE QMDTBG06_INFORMACAO_RESCISAO SET VR_SALDO_RESCISORIO = 0, IC_ORIGEM_SALDO_RESCISORIO = 'N'");
        // Reference tables are loaded once here and handed to every loader and every check.
        tabelas_.Carrega(db());
        ASSERT_TRUE(arvore_.MontaArvore());
        std::string erro;
        fs::create_directories(conectividade_.Caixa().Pasta());
        ASSERT_TRUE(conectividade_.Caixa().GravaCertificado(kCertificado, erro)) << erro;
        fs::create_directories(troca_);
    }
    TIbxUtils& db() { return banco_.db(); }
    int64_t Conta(const std::string& sql, const Parametros& p = {}) { return db().Query(sql, p)->Field(0).AsInt64(); }

    // The request of the imported workers, sent through the mailbox.
    TSolicitacaoSaldoRecisorio& Solicita() {
        // Each call replaces the previous request, so a reference returned earlier is only good
        // until the next call.
        solicitacao_ = std::make_unique<TSolicitacaoSaldoRecisorio>(db(), conectividade_);
        solicitacao_->PastaTroca = troca_;
        EXPECT_TRUE(solicitacao_->GeraSolicitacao(folha_->Registros)) << solicitacao_->CodigoMensagem();
        return *solicitacao_;
    }
    // The operator's answer to every request waiting, as received.
    std::string Resposta(const std::string& opcoes = "--data 14/05/2024") {
        int saida = 0;
        const std::string out = Operador(conectividade_.Caixa().Pasta(), "saldos " + opcoes, saida);
        EXPECT_EQ(saida, 0) << out;
        std::vector<TArquivoDisponivel> lista;
        EXPECT_EQ(conectividade_.ConsultarQUIL(lista, "GRS", 2, CaixaEntrada), 0);
        std::string texto;
        if (!lista.empty())
            EXPECT_EQ(conectividade_.ObterArqMsgQUIL(std::stoi(lista.back().Identificador), texto, CaixaEntrada), 0);
        return texto;
    }
    std::vector<std::string> LinhasDe(const std::string& texto) { return TArquivo::DivideLinhas(texto); }
    // Rejoins lines with a CRLF after each one, the same form the mailbox holds for a sent file.
    std::string Junta(const std::vector<std::string>& linhas) {
        std::string s;
        for (const auto& l : linhas) s += l + "\r\n";
        return s;
    }
    // NomeArquivo receives the file's text itself. The result of Importa is ignored; callers
    // inspect the returned object and the database instead. aceita lets a file that answers no
    // request be loaded.
    std::unique_ptr<TArqCargaSaldo> Carrega(const std::string& texto, bool aceita = false) {
        auto a = std::make_unique<TArqCargaSaldo>(db(), &arvore_);
        a->NomeArquivo = texto;
        a->AceitaSemSolicitacao = aceita;
        a->DefineTabelas(&tabelas_);
        a->Importa();
        return a;
    }
    int64_t Contas() { return Conta("SELECT COUNT(*) FROM QMDTBG10_CONTA_EMPREGADO_FGTS"); }
    // Message numbers of the findings recorded under file number 2, ordered by line and then by
    // number, so whole vectors can be compared.
    std::vector<int> Achados() {
        std::vector<int> r;
        auto q = db().Query("SELECT NU_MENSAGEM FROM QMDTBG18_INCONSISTENCIA_ARQUIVO WHERE NU_ARQUIVO = 2 "
                            "ORDER BY NU_LINHA_ERRO, NU_MENSAGEM");
        for (; !q->Eof(); q->Next()) r.push_back(q->Field(0).AsInteger());
        return r;
    }
    // Sorted by PIS, so v[0], v[1] and v[2] name the same links in every test.
    std::vector<ChaveVinculo> Vinculos() {
        std::vector<ChaveVinculo> r;
        auto q = db().Query("SELECT NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NU_PIS, NU_CATEGORIA, DT_ADMISSAO_VINCULO "
                            "FROM QMDTBG04_VINCULO_EMPREGATICIO ORDER BY NU_PIS");
        for (; !q->Eof(); q->Next())
            r.push_back({q->Field(0).AsInteger(), q->Field(1).AsInt64(), q->Field(2).AsInt64(), q->Field(3).AsInteger(),
                         q->Field(4).AsDateTime()});
        return r;
    }
    // A missing balance reads as 0 through COALESCE.
    double SaldoRescisao(const ChaveVinculo& c) {
        return db().Query("SELECT COALESCE(VR_SALDO_RESCISORIO, 0) FROM QMDTBG06_INFORMACAO_RESCISAO WHERE "
                          "NU_TIPO_INSO_EMPRA = ? AND NU_INSCRICAO = ? AND NU_PIS = ? AND NU_CATEGORIA = ? AND "
                          "DT_ADMISSAO_VINCULO = ?",
                          {c.TipoInscricao, static_cast<long long>(c.Inscricao), static_cast<long long>(c.Pis),
                           c.Categoria, Parametro::Data(c.Admissao)})
            ->Field(0)
            .AsFloat();
    }

    // banco_ must come first: troca_, conectividade_ and arvore_ are initialised from it, in
    // declaration order.
    teste::BancoTemporario banco_;
    std::string troca_ = banco_.Pastas().Quil() + "TROCA";
    TConectividadeLocal conectividade_{banco_.Pastas().Quil() + "tev"};
    TArvore arvore_{db()};
    TTabelasReferencia tabelas_;
    std::unique_ptr<TArqFolha> folha_;
    std::unique_ptr<TSolicitacaoSaldoRecisorio> solicitacao_;
};

// ------------------------------------------------------------------ the request

TEST_F(CargaSaldoTest, SolicitacaoTemLinhasDe67NumeradasEProtocoloTipo7ComEmpresaETrabalhadores) {
    TSolicitacaoSaldoRecisorio& s = Solicita();
    ASSERT_EQ(s.CodigoMensagem(), "0005");
    ASSERT_EQ(s.LinhasEnviadas.size(), 6u);  // header, employer, 3 workers, trailer
    for (size_t i = 0; i < s.LinhasEnviadas.size(); ++i) {
        EXPECT_EQ(s.LinhasEnviadas[i].size(), 67u);
        EXPECT_EQ(s.LinhasEnviadas[i].substr(61), (std::string(5, '0') + std::to_string(i + 1)));
    }
    const std::string& h = s.LinhasEnviadas[0];
    EXPECT_EQ(h.substr(0, 16), "0199887766000105");
    // Columns 25 to 31 hold the count right-aligned, here one employer.
    EXPECT_EQ(h.substr(24, 7), "      1");
    // Columns 32 to 61 hold the 30-character identifier that is also recorded with the protocol.
    EXPECT_EQ(h.substr(31, 30), s.Identificador);
    EXPECT_EQ(s.Identificador.size(), 30u);
    EXPECT_EQ(s.LinhasEnviadas[1].substr(0, 27), "1110000001000190          1");
    EXPECT_EQ(s.LinhasEnviadas[2].substr(0, 16), "2110000001000190");
    EXPECT_EQ(s.LinhasEnviadas[5].substr(0, 7), "9000001");
    // What the mailbox received is the file with its companion, and both left the folder.
    std::string enviado;
    ASSERT_EQ(conectividade_.Caixa().LeEnviado(s.NumeroProtocolo, false, enviado), TCaixaPostal::Resultado::Ok);
    EXPECT_EQ(enviado, Junta(s.LinhasEnviadas));
    // Neither the file nor its companion remain in the exchange folder after the send.
    EXPECT_TRUE(fs::is_empty(troca_));
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM QMDTBG13_PROTOCOLO WHERE NU_ARQUIVO = 7 AND NU_IDENTIFICADOR_ARQUIVO = ? "
                    "AND CO_CERTIFICADO_DIGITAL = ?",
                    {s.Identificador, kCertificado}),
              1);
    // One employer row and one row for each of the 3 workers.
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM QMDTBG15_ENVIO_EMPRESA"), 1);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM QMDTBG16_ENVIO_EMPREGADO"), 3);
}

TEST_F(CargaSaldoTest, ChecksumDoIdentificadorSomaAsPrimeiras31Colunas) {
    // 16 + 8 + 6 + 1 = 31 characters: the header's first 31 columns.
    const std::string inicio = "0199887766000105" "13052024" "      " "1";
    unsigned soma = 0;
    for (unsigned char c : inicio) soma += c;
    char esperado[16];
    std::snprintf(esperado, sizeof esperado, "%013u", soma % 65536);
    // The identifier is the 17-digit timestamp, year down to milliseconds, followed by the byte
    // sum modulo 65536 written as 13 zero-padded digits, 30 characters in all. The modulo keeps
    // the sum under 65536, so 13 digits always suffice.
    EXPECT_EQ(TSolicitacaoSaldoRecisorio::IdentificadorArquivo(inicio, D(13, 5, 2024) + EncodeTime(9, 8, 7, 123)),
              "20240513090807123" + std::string(esperado));
}

TEST_F(CargaSaldoTest, EnvioRecusadoOuProtocoloSemRegistroNuncaViraSucessoSilencioso) {
    // The component refuses: its code, nothing recorded.
    conectividade_.ForcaResultado("EnviarQUIL", 3);
    TSolicitacaoSaldoRecisorio a(db(), conectividade_);
    a.PastaTroca = troca_;
    EXPECT_FALSE(a.GeraSolicitacao(folha_->Registros));
    EXPECT_EQ(a.CodigoMensagem(), "0159");
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM QMDTBG13_PROTOCOLO"), 0);
    EXPECT_TRUE(fs::is_empty(troca_));

    // Sent, but the protocol cannot be recorded: an error with the number, no half rows.
    TSolicitacaoSaldoRecisorio b(db(), conectividade_);
    b.PastaTroca = troca_;
    // Throws once the file has gone out: GeraSolicitacao still returns true with a protocol
    // number, but no protocol or worker row may survive.
    b.AntesDoCommit = [] { throw EBancoDados("disco cheio"); };
    EXPECT_TRUE(b.GeraSolicitacao(folha_->Registros));
    EXPECT_FALSE(b.ProtocoloRegistrado);
    EXPECT_EQ(b.CodigoMensagem(), "0528");
    EXPECT_FALSE(b.NumeroProtocolo.empty());
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM QMDTBG13_PROTOCOLO"), 0);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM QMDTBG16_ENVIO_EMPREGADO"), 0);

    // Another establishment's certificate: nothing is sent.
    std::string erro;
    conectividade_.Caixa().GravaCertificado("0111111111000191CERTTESTE1", erro);
    TSolicitacaoSaldoRecisorio c(db(), conectividade_);
    c.PastaTroca = troca_;
    EXPECT_FALSE(c.GeraSolicitacao(folha_->Registros));
    EXPECT_EQ(c.CodigoMensagem(), "0380");
    // Only b's send reached the mailbox; a and c were refused before anything left.
    EXPECT_EQ(conectividade_.Caixa().Enviados().size(), 1u);
}

// ------------------------------------------------------------------ the load

TEST_F(CargaSaldoTest, CicloCompletoGravaContasRecalculaSaldoEGuardaParaConfirmacaoOsDoMovimento) {
    // One link already in the collection before the answer arrives.
    const std::vector<ChaveVinculo> v = Vinculos();
    ASSERT_EQ(v.size(), 3u);
    // v[2] enters the collection, so its account must wait for confirmation instead of being
    // written.
    db().ExecSQL("UPDATE QMDTBG04_VINCULO_EMPREGATICIO SET IC_ESTADO_MOVIMENTO = 1 WHERE NU_PIS = ?",
                 {static_cast<long long>(v[2].Pis)});
    // The tree is reloaded so that it sees the new state before the request is made.
    ASSERT_TRUE(arvore_.RecarregaArvore());
    TSolicitacaoSaldoRecisorio& s = Solicita();
    // The tool takes the balance with a decimal comma: 1234,56.
    const std::string texto = Resposta("--saldo 1234,56 --data 14/05/2024");
    ASSERT_EQ(LinhasDe(texto).size(), 7u);

    auto a = Carrega(texto);
    EXPECT_TRUE(Achados().empty());
    // Two accounts are written; the link in the collection is held back.
    EXPECT_EQ(a->ContasEscritas(), 2);
    EXPECT_EQ(Contas(), 2);
    EXPECT_NEAR(SaldoRescisao(v[0]), 1234.56, 1e-9);
    EXPECT_NEAR(SaldoRescisao(v[1]), 1234.56, 1e-9);
    ASSERT_TRUE(arvore_.PosicionaVinculo(v[0], tnVinculo));
    EXPECT_EQ(arvore_.Atual().SituacaoConta, 0);
    // The request is answered.
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM QMDTBG13_PROTOCOLO WHERE NU_IDENTIFICADOR_ARQUIVO = ? AND "
                    "DT_RETORNO_PROTOCOLO IS NOT NULL AND IC_ARQUIVO_VALIDO = 'S'",
                    {s.Identificador}),
              1);

    // The participating link waits for the user.
    ASSERT_TRUE(a->SaldoAtualizavel());
    ASSERT_EQ(a->Pendentes().size(), 1u);
    EXPECT_EQ(a->Pendentes()[0].Pis, v[2].Pis);
    // 1234,56 becomes 123456 cents.
    EXPECT_EQ(a->Pendentes()[0].SaldoCentavos, 123456);
    // With no pending account marked, nothing is confirmed and the call returns false.
    EXPECT_FALSE(GravaContasConfirmadas(db(), arvore_, a->Pendentes()));  // nothing marked
    a->Pendentes()[0].Marcada = true;
    ASSERT_TRUE(GravaContasConfirmadas(db(), arvore_, a->Pendentes()));
    EXPECT_EQ(Contas(), 3);
    EXPECT_NEAR(SaldoRescisao(v[2]), 1234.56, 1e-9);

    // A second answer replaces the open links' accounts instead of adding to them.
    int saida = 0;
    // Answers the same protocol again with a balance of 10.
    Operador(conectividade_.Caixa().Pasta(), "saldos " + s.NumeroProtocolo + " --repetir --saldo 10 --data 14/05/2024",
             saida);
    ASSERT_EQ(saida, 0);
    std::vector<TArquivoDisponivel> lista;
    conectividade_.ConsultarQUIL(lista, "GRS", 2, CaixaEntrada);
    std::string segundo;
    conectividade_.ObterArqMsgQUIL(std::stoi(lista.back().Identificador), segundo, CaixaEntrada);
    Carrega(segundo);
    // Still 3: the open links' accounts were replaced, not added to.
    EXPECT_EQ(Contas(), 3);
    EXPECT_NEAR(SaldoRescisao(v[0]), 10.0, 1e-9);
    EXPECT_NEAR(SaldoRescisao(v[2]), 1234.56, 1e-9);  // in the collection: only through confirmation
}

// A refused file leaves its findings and nothing else.
TEST_F(CargaSaldoTest, EstruturaRecusadaNaoGravaNada) {
    Solicita();
    const std::vector<std::string> boas = LinhasDe(Resposta());
    // Each case alters a copy of the good answer and names the finding it must produce. The
    // answer's lines are header 0, employer 1, workers 2 to 4, employer trailer 5 and file trailer
    // 6.
    struct Caso {
        const char* nome;
        std::function<void(std::vector<std::string>&)> muda;
        int achado;
    } casos[] = {
        {"linha curta", [](auto& l) { l[3].pop_back(); }, 410},
        {"linha longa", [](auto& l) { l[2] += " "; }, 410},
        {"tipo desconhecido", [](auto& l) { l[3][0] = '7'; }, 113},
        {"sem rodape", [](auto& l) { l.pop_back(); }, 401},
        {"duas linhas", [](auto& l) { l.resize(2); }, 401},
        {"trabalhador antes da empresa", [](auto& l) { std::swap(l[1], l[2]); }, 401},
        {"rodape de empresa fora de lugar", [](auto& l) { std::swap(l[4], l[5]); }, 135},
        {"segundo cabecalho", [](auto& l) { l.insert(l.begin() + 5, l[0]); }, 135},
    };
    // A refusal writes no account, so the count must stay 0 after every case.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        std::vector<std::string> l = boas;
        c.muda(l);
        auto a = Carrega(Junta(l));
        EXPECT_EQ(a->CodigoMensagem(), "0402");
        const auto achados = Achados();
        EXPECT_NE(std::find(achados.begin(), achados.end(), c.achado), achados.end());
        EXPECT_EQ(Contas(), 0);
    }
}

TEST_F(CargaSaldoTest, OutroResponsavelSemSolicitacaoOuTotaisErradosRecusamOArquivoInteiro) {
    Solicita();
    const std::vector<std::string> boas = LinhasDe(Resposta());
    struct Caso {
        const char* nome;
        std::function<void(std::vector<std::string>&)> muda;
        int achado;
        const char* codigo;
    } casos[] = {
        // 11.111.111/0001-91 is a valid CNPJ, but not ours.
        {"outro responsavel", [](auto& l) { Poe(l[0], 9, "111111111000191"); }, 525, "0525"},
        {"sem solicitacao", [](auto& l) { Poe(l[0], 62, std::string(29, '1') + "2"); }, 526, "0526"},
        {"identificador zerado", [](auto& l) { Poe(l[0], 62, std::string(30, '0')); }, 450, "0402"},
        {"total da empresa", [](auto& l) { Poe(l[5], 23, "0000000000300001"); }, 358, "0402"},
        {"quantidade do arquivo", [](auto& l) { Poe(l[6], 9, "0000004"); }, 343, "0402"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        std::vector<std::string> l = boas;
        c.muda(l);
        auto a = Carrega(Junta(l));
        EXPECT_EQ(a->CodigoMensagem(), c.codigo);
        const auto achados = Achados();
        EXPECT_NE(std::find(achados.begin(), achados.end(), c.achado), achados.end());
        EXPECT_EQ(Contas(), 0);
    }
    // The user agreed to load a file that answers no request of ours.
    std::vector<std::string> l = boas;
    // The same unknown identifier, now loaded with the user's consent: all three accounts are
    // written, since no link here is in the collection.
    Poe(l[0], 62, std::string(29, '1') + "2");
    Carrega(Junta(l), true);
    EXPECT_EQ(Contas(), 3);
}

// Field rules on the worker record: the faulty record alone is left out.
TEST_F(CargaSaldoTest, RegraDeCampoDeixaDeForaSoORegistro) {
    Solicita();
    // A zero balance keeps the field cases apart from the balance value.
    const std::vector<std::string> boas = LinhasDe(Resposta("--saldo 0 --data 14/05/2024"));
    struct Caso {
        const char* nome;
        std::function<void(std::string&)> muda;
        int achado;
    } casos[] = {
        {"situacao 3 com conta", [](std::string& w) { Poe(w, 116, "0003"); Poe(w, 120, "000000"); }, 282},
        {"situacao invalida", [](std::string& w) { Poe(w, 118, "04"); }, 216},
        {"competencia mes 13", [](std::string& w) { Poe(w, 124, "13"); }, 34},
        {"competencia 1966", [](std::string& w) { Poe(w, 120, "1966"); }, 102},
        {"pis invalido", [](std::string& w) { Poe(w, 115, "9"); }, 109},
        {"cnpj invalido", [](std::string& w) { Poe(w, 104, "9"); }, 21},
        {"admissao invalida", [](std::string& w) { Poe(w, 67, "31022010"); }, 46},
        {"categoria desconhecida", [](std::string& w) { Poe(w, 88, "99"); }, 336},
        {"saldo nao numerico", [](std::string& w) { Poe(w, 75, "00000000000X0"); }, 11},
        {"enchimento", [](std::string& w) { Poe(w, 130, "1"); }, 13},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // Accounts are cleared before each case, so the two correct records give exactly 2 again.
        db().ExecSQL("DELETE FROM QMDTBG10_CONTA_EMPREGADO_FGTS");
        std::vector<std::string> l = boas;
        c.muda(l[2]);
        Carrega(Junta(l));
        const auto achados = Achados();
        EXPECT_NE(std::find(achados.begin(), achados.end(), c.achado), achados.end());
        EXPECT_EQ(Contas(), 2);
    }
}

TEST_F(CargaSaldoTest, EmpresaNaoAceitaApagaContasAbertasEMarcaAArvore) {
    Solicita();
    const std::string texto = Resposta();
    Carrega(texto);
    ASSERT_EQ(Contas(), 3);
    std::vector<std::string> l = LinhasDe(texto);
    // Occurrence 1: no accounts follow, the employer's fields are zero.
    std::vector<std::string> r{l[0], l[1], l[5], l[6]};
    // Blanks 54 columns of the employer record, then zeroes the first 14 of them and columns 56 to
    // 71, and sets "01" at column 87.
    Poe(r[1], 2, std::string(54, ' '));
    Poe(r[1], 2, std::string(14, '0'));
    Poe(r[1], 56, std::string(16, '0'));
    Poe(r[1], 87, "01");
    Poe(r[2], 16, "0000000" + std::string(16, '0'));
    Poe(r[3], 9, "0000000");
    Poe(r[3], 23, std::string(16, '0'));
    // Renumbers the sequence at column 155 so the four lines run 1 to 4.
    for (size_t i = 0; i < r.size(); ++i) Poe(r[i], 155, "00000" + std::to_string(i + 1));
    auto a = Carrega(Junta(r));
    // The only finding is 439; the accounts loaded before are deleted and the tree marks the
    // employer.
    EXPECT_EQ(Achados(), std::vector<int>{439});
    EXPECT_EQ(Contas(), 0);
    EXPECT_FALSE(a->ContasGravadas());
    ASSERT_TRUE(arvore_.PosicionaEmpresa(1, 10000001000190));
    EXPECT_EQ(arvore_.Atual().SituacaoConta, 1);
}

// ------------------------------------------------------------------ what the checks read

TEST_F(CargaSaldoTest, NomeDiferenteComPis2GravaAlteracaoEBloqueiaOVinculo) {
    const std::vector<ChaveVinculo> v = Vinculos();
    Solicita();
    const std::string texto =
        Resposta("--situacao-pis 2 --nome-trabalhador " + std::to_string(v[0].Pis) + "='OUTRO NOME' --data 14/05/2024");
    auto a = Carrega(texto);
    EXPECT_TRUE(a->CadastroAlterado());
    // One unconfirmed registration change of type 406 must hold the name that came in the answer.
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM QMDTBG05_ALTERACAO_CADASTRAL WHERE NU_PIS = ? AND NU_TIPO_ALTERACAO = 406 "
                    "AND IC_CONFIRMACAO = 'N' AND DE_CONTEUDO_ANTERIOR = 'OUTRO NOME'",
                    {static_cast<long long>(v[0].Pis)}),
              1);
    EXPECT_TRUE(arvore_.TemConfirmacao(v[0]));  // the tree was rebuilt
    EXPECT_EQ(a->CodigoMensagem(), "0253");

    TParticipacao p(db(), arvore_);
    p.DefineTabelas(&tabelas_);
    TVinculo vinculo(db());
    vinculo.DefineTabelas(&tabelas_);
    vinculo.Chave = v[0];
    ASSERT_TRUE(vinculo.CarregaPorChave());
    // The change awaiting confirmation keeps v[0] out of the collection with "0139".
    EXPECT_FALSE(p.PodeParticipar(1, vinculo, "", nullptr));
    EXPECT_EQ(p.CodigoMensagem(), "0139");
}

TEST_F(CargaSaldoTest, ContaNaoLocalizadaPerguntaAntesDeMarcar) {
    const std::vector<ChaveVinculo> v = Vinculos();
    Solicita();
    Carrega(Resposta("--sem-conta " + std::to_string(v[1].Pis) + " --data 14/05/2024"));
    TParticipacao p(db(), arvore_);
    // The link answered without an account gives "0418", a link with one gives no code, and the
    // employer node gives "0417".
    EXPECT_EQ(p.VerificaSituacaoConta(arvore_.NoVinculo(v[1]), 2), "0418");
    EXPECT_EQ(p.VerificaSituacaoConta(arvore_.NoVinculo(v[0]), 2), "");
    EXPECT_EQ(p.VerificaSituacaoConta(arvore_.NoEmpresa(1, v[0].Inscricao), 1), "0417");
}

// The recording date of the balance counts on both sides of the payment date.
TEST_F(CargaSaldoTest, SaldoGravadoMaisDe15DiasAntesOuDepoisDoRecolhimentoERecusado) {
    const std::vector<ChaveVinculo> v = Vinculos();
    struct {
        const char* data;
        bool participa;
    } casos[] = {{"29/04/2024", false}, {"30/04/2024", true}, {"30/05/2024", true}, {"31/05/2024", false}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.data);
        // Each date gets its own request and answer, and each load replaces the accounts of the
        // previous one.
        Solicita();
        Carrega(Resposta(std::string("--data ") + c.data));
        TParticipacao p(db(), arvore_);
        p.DefineTabelas(&tabelas_);
        TVinculo vinculo(db());
        vinculo.DefineTabelas(&tabelas_);
        vinculo.Chave = v[0];
        ASSERT_TRUE(vinculo.CarregaPorChave());
        std::vector<std::string> recusas;
        p.PodeParticipar(2, vinculo, "", nullptr, &recusas);
        // The link participates exactly when "0142" is absent from the refusals.
        EXPECT_EQ(std::find(recusas.begin(), recusas.end(), "0142") == recusas.end(), c.participa);
    }
}

}  // namespace
