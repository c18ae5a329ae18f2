// The simulation of the open collection on a real database over an imported synthetic index
// package: the three scopes, employer rows by registration number, refusals and the minimum
// termination balance taking links out, no collection, a link whose calculation fails, and the
// detail of one link against the calculation itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "calculation/TCalculoVinculos.h"
#include "calculation/TImportaIndices.h"
#include "calculation/TPacoteSintetico.h"
#include "core/TAplicacao.h"
#include "core/TMensagens.h"
#include "guides/TSimulacao.h"
#include "registry/TArvore.h"
#include "registry/TTabelasReferencia.h"
#include "support/BancoTeste.h"

using namespace quil;

namespace {

using D = TResultadoSimulacao::Desfecho;

// Takes day, month and year and calls EncodeDate with the year first.
TDateTime Dt(int d, int m, int a) { return EncodeDate(a, m, d); }

const TDateTime kPagamento = Dt(15, 5, 2024);
const TDateTime kAdmissao = Dt(1, 3, 2015);
// Registered with role "R" and owner of the collection opening. Findings name it as the
// responsible registration.
const int64_t kResponsavel = 11111111000191;
const int64_t kBeta = 22222222000191;
const int64_t kAlfa = 33333333000191;  // also a CEI employer with the same number ("Gama")

// One link to insert. By default it is in the collection (state 1), terminated 15/04/2024 with pay
// 2000 and no termination balance. Every key uses category 1 and the same admission date.
struct Lig {
    int tipo;
    int64_t numero;
    int64_t pis;
    const char* nome;
    // Written to IC_ESTADO_MOVIMENTO: 1 puts the link in the collection, 0 leaves it out.
    int estado = 1;
    TDateTime termino = Dt(15, 4, 2024);
    // Stored as the earlier pay, with half of it as the termination pay. For example, 3500 is
    // stored as 3500 and 1750, the two values the detail test expects.
    double remuneracao = 2000;
    // A positive balance is stored with origin 'E'. Zero is stored with origin 'N'.
    double saldo = 0;
    bool semOpcao = false;  // no option date: the JAM factor has no column

    ChaveVinculo Chave() const { return ChaveVinculo{tipo, numero, pis, 1, kAdmissao}; }
};

// Records the code of each dialog shown and answers mrOk. The tests expect it empty to show that a
// simulation shows nothing.
class CapturaMensagens : public TApresentadorMensagens {
public:
    std::vector<std::string> codigos;
    int Apresenta(const TDialogoMensagem& d) override {
        codigos.push_back(d.codigo);
        return mrOk;
    }
    void AvisoSistema(const std::string&, const std::string&) override {}
};

class SimulacaoTest : public ::testing::Test {
protected:
    // One database for the whole suite, with the index package imported once. Each test's rows are
    // removed in TearDown.
    static void SetUpTestSuite() {
        banco_ = new teste::BancoTemporario();
        TOpcoesPacoteSintetico op;
        op.edital = Dt(1, 5, 2024);
        op.anoInicialDiasUteis = 2020;
        op.anoInicialCompetencias = 2020;
        const std::string zip = banco_->Pastas().Quil() + "IndicesZEVO.zip";
        GravaPacoteSintetico(zip, op);
        ASSERT_EQ(TImportaIndices(db(), banco_->Pastas().Temp()).Importa(zip), "0074");
    }
    static void TearDownTestSuite() {
        delete banco_;
        banco_ = nullptr;
    }
    // Installs message lookup and capture and sets the payment date. It inserts the responsible
    // office, BETA, and two employers (kinds 1 and 2) sharing ALFA's number, then opens the
    // collection under the responsible one. Reference tables are loaded last.
    void SetUp() override {
        DefineBancoMensagens(&db());
        DefineApresentador(&mensagens_);
        TAplicacao::Instancia().DefineDataPagamento(kPagamento);
        Empresa(1, kResponsavel, "ESCRITORIO CONTABIL", "R");
        Empresa(1, kBeta, "BETA COMERCIO", "E");
        Empresa(1, kAlfa, "ALFA INDUSTRIA", "E");
        Empresa(2, kAlfa, "GAMA OBRA", "E");
        db().ExecSQL("INSERT INTO QMDTBG01_ABERTURA_RECOLHIMENTO (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, DT_PAGAMENTO) "
                     "VALUES (1, ?, ?)",
                     {static_cast<long long>(kResponsavel), Parametro::Data(kPagamento)});
        tabelas_.Carrega(db());
    }
    // Deletes child rows before their parents. It also undoes the minimum balance one test sets,
    // because the database outlives each test.
    void TearDown() override {
        DefineApresentador(nullptr);
        DefineBancoMensagens(nullptr);
        TAplicacao::Instancia().DefineDataPagamento(NullDate);
        db().ExecSQL("UPDATE QMDTBT14_ALIQUOTA_CALCULO_DPSTO SET VR_SALDO_RESCISORIO_MINIMO = 0");
        // Findings are deleted too, since tests count them and insert one themselves.
        for (const char* t : {"QMDTBG01_ABERTURA_RECOLHIMENTO", "QMDTBG18_INCONSISTENCIA_ARQUIVO",
                              "QMDTBG06_INFORMACAO_RESCISAO", "QMDTBG04_VINCULO_EMPREGATICIO", "QMDTBG03_EMPREGADO",
                              "QMDTBG02_EMPRESA"})
            db().ExecSQL(std::string("DELETE FROM ") + t);
    }
    static TIbxUtils& db() { return banco_->db(); }

    static void Empresa(int tipo, int64_t numero, const char* nome, const char* papel) {
        db().ExecSQL("INSERT INTO QMDTBG02_EMPRESA (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NO_RAZAO_SOCIAL, NU_INSS, "
                     "NU_SIMPLES, IC_ESTADO_EMPRESA) VALUES (?, ?, ?, 507, 1, ?)",
                     {tipo, static_cast<long long>(numero), nome, papel});
    }
    // UPDATE OR INSERT matching the PIS lets a worker be inserted again without a duplicate. The
    // link gets movement code I1, notice flag 1 and validation 'N', and then its termination
    // information.
    static void Vinculo(const Lig& l) {
        db().ExecSQL("UPDATE OR INSERT INTO QMDTBG03_EMPREGADO (NU_PIS, NO_EMPREGADO) VALUES (?, ?) MATCHING (NU_PIS)",
                     {static_cast<long long>(l.pis), l.nome});
        Parametros p = ParametrosChave(l.Chave());
        // semOpcao stores a null option date, which the calculation cannot give a JAM factor for.
        p.push_back(l.semOpcao ? Parametro::Nulo() : Parametro::Data(kAdmissao));
        p.push_back(l.estado);
        p.push_back(Parametro::Data(l.termino));
        db().ExecSQL("INSERT INTO QMDTBG04_VINCULO_EMPREGATICIO (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NU_PIS, "
                     "NU_CATEGORIA, DT_ADMISSAO_VINCULO, CO_MOVIMENTACAO, DT_OPCAO, IC_AVISO_PREVIO, "
                     "IC_ESTADO_MOVIMENTO, DT_MOVIMENTACAO_VINCULO, IC_VALIDACAO_VINCULO) "
                     "VALUES (?, ?, ?, ?, ?, 'I1', ?, 1, ?, ?, 'N')",
                     p);
        p = ParametrosChave(l.Chave());
        p.push_back(Parametro::Dinheiro(l.remuneracao));
        p.push_back(Parametro::Dinheiro(l.remuneracao / 2));
        p.push_back(l.saldo > 0 ? Parametro("E") : Parametro("N"));
        p.push_back(Parametro::Dinheiro(l.saldo));
        db().ExecSQL("INSERT INTO QMDTBG06_INFORMACAO_RESCISAO (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NU_PIS, "
                     "NU_CATEGORIA, DT_ADMISSAO_VINCULO, VR_REMUNERACAO_ANTERIOR_RSCSO, VR_REMUNERACAO_RESCISAO, "
                     "VR_AVISO_PREVIO, IC_ORIGEM_SALDO_RESCISORIO, VR_SALDO_RESCISORIO, VR_DEPOSITO_CMPLO_SALDO) "
                     "VALUES (?, ?, ?, ?, ?, ?, ?, 0, ?, ?, 0)",
                     p);
    }
    // Reloads the tree after inserting, because the simulation works through it.
    void Monta(const std::vector<Lig>& ligs) {
        for (const Lig& l : ligs) Vinculo(l);
        ASSERT_TRUE(arvore_.RecarregaArvore());
    }
    static int EstadoNoBanco(const Lig& l) {
        return db().Query("SELECT IC_ESTADO_MOVIMENTO FROM QMDTBG04_VINCULO_EMPREGATICIO WHERE " +
                              FiltroChaveVinculo(""),
                          ParametrosChave(l.Chave()))
            ->Field(0)
            .AsInteger();
    }
    // Message numbers of the closing findings of the link, in order.
    static std::vector<int> Achados(const Lig& l) {
        std::vector<int> r;
        db().Percorre("SELECT NU_MENSAGEM FROM QMDTBG18_INCONSISTENCIA_ARQUIVO WHERE NU_ARQUIVO = 3 AND "
                      "CO_PIS_INCONSISTENCIA = ? ORDER BY NU_INCONSISTENCIA",
                      {Zeros(l.pis)}, [&](const TConjunto& c) { r.push_back(c.Field(0).AsInteger()); });
        return r;
    }
    // Left-pads to 11 digits to match CO_PIS_INCONSISTENCIA; 123 becomes "00000000123".
    static std::string Zeros(int64_t pis) {
        std::string s = std::to_string(pis);
        return std::string(11 - s.size(), '0') + s;
    }
    // What the calculation itself gives for the link.
    static TCalculo Calculado(const Lig& l, TCalculoVinculos& calc) {
        const auto v = calc.Entradas(l.Chave());
        EXPECT_EQ(v.size(), 1u);
        EXPECT_TRUE(calc.CalculaVinculo(v.at(0).entrada));
        return calc.Calculo();
    }
    // A new TSimulacao over the fixture's tree and tables. Here scope 0 covers everything, 1 an
    // employer key and 2 a link key.
    TResultadoSimulacao Simula(int escopo, const ChaveVinculo& chave = {}) {
        TSimulacao s(db(), arvore_);
        s.DefineTabelas(&tabelas_);
        return s.Simula(escopo, chave);
    }

    static inline teste::BancoTemporario* banco_ = nullptr;
    // Built over the suite's shared database; Monta reloads it.
    TArvore arvore_{db()};
    TTabelasReferencia tabelas_;
    CapturaMensagens mensagens_;
};

const Lig kAna{1, kBeta, 12000000001, "ANA"};
const Lig kBruno{1, kBeta, 12000000002, "BRUNO", 1, Dt(15, 4, 2024), 3500};
// Terminated 2 May, after the others' 15 April.
const Lig kCarla{1, kAlfa, 12000000003, "CARLA", 1, Dt(2, 5, 2024), 1800};
// On the kind-2 employer that shares ALFA's number.
const Lig kDavi{2, kAlfa, 12000000004, "DAVI", 1, Dt(15, 4, 2024), 2700};

TEST_F(SimulacaoTest, TresEscoposComLinhasPorInscricaoETotaisDoCalculo) {
    // State 0: outside the collection, so it is not simulated.
    Lig foraDoMovimento{1, kBeta, 12000000005, "EDU", 0};
    Monta({kAna, kBruno, kCarla, kDavi, foraDoMovimento});
    TCalculoVinculos calc(db());
    auto total = [&](const Lig& l) { return Calculado(l, calc).Total(); };

    const TResultadoSimulacao todos = Simula(0);
    ASSERT_EQ(todos.desfecho, D::Concluida) << todos.Codigo;
    // The CNPJ and the CEI employer of one number come one after the other: one row.
    ASSERT_EQ(todos.Empresas.size(), 2u);
    // Employers come in registration order: BETA's number is lower than ALFA's.
    EXPECT_EQ(todos.Empresas[0].Inscricao, kBeta);
    EXPECT_EQ(todos.Empresas[0].RazaoSocial, "BETA COMERCIO");
    EXPECT_EQ(todos.Empresas[0].DataPagamento, kPagamento);
    EXPECT_NEAR(todos.Empresas[0].Valor, total(kAna) + total(kBruno), 0.001);
    EXPECT_EQ(todos.Empresas[1].Inscricao, kAlfa);
    // Carla (kind 1) and Davi (kind 2) fall into ALFA's single row.
    EXPECT_NEAR(todos.Empresas[1].Valor, total(kCarla) + total(kDavi), 0.001);
    ASSERT_EQ(todos.Trabalhadores.size(), 4u);
    EXPECT_EQ(todos.Trabalhadores[0].Chave, kAna.Chave());
    EXPECT_EQ(todos.Trabalhadores[0].Nome, "ANA");
    EXPECT_NEAR(todos.Trabalhadores[0].Total, total(kAna), 0.001);
    EXPECT_GT(todos.Trabalhadores[0].Total, 0);
    EXPECT_EQ(todos.Trabalhadores[3].Chave, kDavi.Chave());
    // An empty code means the link was calculated.
    for (const auto& t : todos.Trabalhadores) EXPECT_EQ(t.Codigo, "");

    // An employer key: PIS and category zero.
    const TResultadoSimulacao beta = Simula(1, ChaveVinculo{1, kBeta, 0, 0, NullDate});
    ASSERT_EQ(beta.desfecho, D::Concluida);
    ASSERT_EQ(beta.Empresas.size(), 1u);
    EXPECT_EQ(beta.Trabalhadores.size(), 2u);
    EXPECT_NEAR(beta.Empresas[0].Valor, todos.Empresas[0].Valor, 0.001);

    const TResultadoSimulacao um = Simula(2, kCarla.Chave());
    ASSERT_EQ(um.desfecho, D::Concluida);
    ASSERT_EQ(um.Trabalhadores.size(), 1u);
    EXPECT_NEAR(um.Empresas.at(0).Valor, total(kCarla), 0.001);

    // A link or employer outside the collection, and a collection with nobody in it.
    EXPECT_EQ(Simula(2, foraDoMovimento.Chave()).Codigo, "0108");
    // Takes the kind-2 ALFA employer out, leaving it with nobody to simulate.
    db().ExecSQL("UPDATE QMDTBG04_VINCULO_EMPREGATICIO SET IC_ESTADO_MOVIMENTO = 0 WHERE NU_TIPO_INSO_EMPRA = 2");
    ASSERT_TRUE(arvore_.RecarregaArvore());
    EXPECT_EQ(Simula(1, ChaveVinculo{2, kAlfa, 0, 0, NullDate}).desfecho, D::SemParticipantes);
    db().ExecSQL("UPDATE QMDTBG04_VINCULO_EMPREGATICIO SET IC_ESTADO_MOVIMENTO = 0");
    ASSERT_TRUE(arvore_.RecarregaArvore());
    // With nobody in the collection, the whole scope gets the same 0108.
    EXPECT_EQ(Simula(0).Codigo, "0108");

    // Nothing is stored by a simulation, and nothing is shown by it either.
    EXPECT_EQ(db().Query("SELECT COUNT(*) FROM QMDTBG06_INFORMACAO_RESCISAO WHERE VR_DEPOSITO_RESCISAO IS NOT NULL")
                  ->Field(0)
                  .AsInteger(),
              0);
    EXPECT_EQ(teste::ContaLinhas(db(), "QMDTBG18_INCONSISTENCIA_ARQUIVO"), 0);
    EXPECT_TRUE(mensagens_.codigos.empty());
}

TEST_F(SimulacaoTest, RecusadoESaldoAbaixoDoMinimoSaemDoMovimentoSemNadaMostrar) {
    // Terminated more than 30 days after the payment date: refused (0223).
    const Lig tarde{1, kBeta, 12000000006, "TARDE", 1, Dt(20, 6, 2024)};
    Lig saldoBaixo{1, kAlfa, 12000000007, "SALDO BAIXO", 1, Dt(15, 4, 2024), 100};
    Lig saldoAlto = kDavi;
    // A balance large enough to keep its fine base above the minimum set later.
    saldoAlto.saldo = 900000;
    Monta({kAna, tarde, kCarla, saldoBaixo, saldoAlto});
    // A kind-3 finding of an earlier closing is replaced.
    db().ExecSQL("INSERT INTO QMDTBG18_INCONSISTENCIA_ARQUIVO (NU_INCONSISTENCIA, NU_MENSAGEM, NU_ARQUIVO) "
                 "VALUES (999, 225, 3)");

    TResultadoSimulacao r = Simula(0);
    // A refusal takes over the whole result: code 0368, with no employers or workers shown.
    EXPECT_EQ(r.desfecho, D::Recusados);
    EXPECT_EQ(r.Codigo, "0368");
    EXPECT_TRUE(r.Empresas.empty());
    EXPECT_TRUE(r.Trabalhadores.empty());
    ASSERT_EQ(r.Recusas.size(), 1u);
    EXPECT_EQ(r.Recusas[0].Chave, tarde.Chave());
    EXPECT_EQ(r.Recusas[0].Codigo, "0223");
    EXPECT_EQ(Achados(tarde), std::vector<int>{223});
    // The refused link leaves the collection, in the database and in the tree icon, and no other
    // link does.
    EXPECT_EQ(EstadoNoBanco(tarde), 0);
    EXPECT_EQ(arvore_.Icone(arvore_.NoVinculo(tarde.Chave())), icVinculo);
    for (const Lig& l : {kAna, kCarla, saldoBaixo, saldoAlto}) EXPECT_EQ(EstadoNoBanco(l), 1) << l.nome;
    // Only the new 223 finding is left; the earlier finding was removed.
    EXPECT_EQ(teste::ContaLinhas(db(), "QMDTBG18_INCONSISTENCIA_ARQUIVO"), 1);

    // A minimum termination balance for the category: the fine base of the low balance is under
    // it and the link leaves with 449, named with its employer and worker.
    db().ExecSQL("UPDATE QMDTBT14_ALIQUOTA_CALCULO_DPSTO SET VR_SALDO_RESCISORIO_MINIMO = 5000 WHERE NU_CATEGORIA = 1");
    tabelas_.Carrega(db());
    TCalculoVinculos calc(db());
    // Preconditions of the case: the low balance falls under 5000 and the high one over it.
    ASSERT_LT(Calculado(saldoBaixo, calc).Multa().BaseMulta, 5000);
    ASSERT_GT(Calculado(saldoAlto, calc).Multa().BaseMulta, 5000);
    // Ana and Carla have no balance but their deposits make a fine base too.
    db().ExecSQL("UPDATE QMDTBG06_INFORMACAO_RESCISAO SET VR_SALDO_RESCISORIO = 900000, IC_ORIGEM_SALDO_RESCISORIO = 'E' "
                 "WHERE NU_PIS IN (12000000001, 12000000003)");
    r = Simula(0);
    EXPECT_EQ(r.desfecho, D::Recusados);
    // The late link is already out of the collection, so only the low balance is refused this
    // time.
    ASSERT_EQ(r.Recusas.size(), 1u);
    EXPECT_EQ(r.Recusas[0].Codigo, "0449");
    EXPECT_EQ(Achados(saldoBaixo), std::vector<int>{449});
    EXPECT_EQ(EstadoNoBanco(saldoBaixo), 0);
    EXPECT_EQ(arvore_.Icone(arvore_.NoVinculo(saldoBaixo.Chave())), icVinculo);
    auto linha = db().Query("SELECT * FROM QMDTBG18_INCONSISTENCIA_ARQUIVO WHERE NU_MENSAGEM = 449");
    EXPECT_EQ(linha->FieldByName("NO_RAZAO_SOCIAL").AsString(), "ALFA INDUSTRIA");
    EXPECT_EQ(linha->FieldByName("NO_EMPREGADO").AsString(), "SALDO BAIXO");
    // The responsible office's registration, not the employer's.
    EXPECT_EQ(linha->FieldByName("NU_INSCRICAO_RSPNL_INCNA").AsString(), "11111111000191");
    EXPECT_EQ(linha->FieldByName("CO_REGISTRO").AsString(), "0");
    for (const Lig& l : {kAna, kCarla, saldoAlto}) EXPECT_EQ(EstadoNoBanco(l), 1) << l.nome;

    // With the refused links out, the rest is shown.
    EXPECT_EQ(Simula(0).desfecho, D::Concluida);
    EXPECT_TRUE(mensagens_.codigos.empty());
}

TEST_F(SimulacaoTest, SemColetaUmaVezEFalhaDeCalculoNoProprioVinculo) {
    Lig semOpcao{1, kBeta, 12000000008, "SEM OPCAO"};
    semOpcao.semOpcao = true;
    Monta({kAna, semOpcao, kBruno});
    // An earlier finding that must survive a run refused for lack of a collection.
    db().ExecSQL("INSERT INTO QMDTBG18_INCONSISTENCIA_ARQUIVO (NU_INCONSISTENCIA, NU_MENSAGEM, NU_ARQUIVO) "
                 "VALUES (999, 225, 3)");

    // No collection: one code for the whole simulation, and nothing changed.
    TAplicacao::Instancia().DefineDataPagamento(NullDate);
    TResultadoSimulacao r = Simula(0);
    EXPECT_EQ(r.desfecho, D::SemColeta);
    EXPECT_EQ(r.Codigo, "0062");
    EXPECT_TRUE(r.Recusas.empty());
    EXPECT_TRUE(r.Trabalhadores.empty());
    EXPECT_EQ(teste::ContaLinhas(db(), "QMDTBG18_INCONSISTENCIA_ARQUIVO"), 1);
    // A missing collection changes no link state.
    EXPECT_EQ(EstadoNoBanco(kAna), 1);
    TAplicacao::Instancia().DefineDataPagamento(kPagamento);

    // The link without an option date has no JAM column: it shows its code and no amount, and
    // the employer's amount is the others'.
    r = Simula(0);
    ASSERT_EQ(r.desfecho, D::Concluida);
    ASSERT_EQ(r.Trabalhadores.size(), 3u);
    // The test expects it third, after Ana and Bruno with lower PIS numbers.
    const auto& falho = r.Trabalhadores[2];
    ASSERT_EQ(falho.Chave, semOpcao.Chave());
    EXPECT_EQ(falho.Codigo, "0422");
    EXPECT_EQ(falho.Total, 0);
    ASSERT_EQ(r.Empresas.size(), 1u);
    // The failed link is counted as not calculated and adds nothing to the employer's amount.
    EXPECT_EQ(r.Empresas[0].NaoCalculados, 1);
    EXPECT_NEAR(r.Empresas[0].Valor, r.Trabalhadores[0].Total + r.Trabalhadores[1].Total, 0.001);
    // A calculation failure leaves the link in the collection, unlike a refusal.
    EXPECT_EQ(EstadoNoBanco(semOpcao), 1);

    TSimulacao s(db(), arvore_);
    s.DefineTabelas(&tabelas_);
    const TDetalheSimulacao d = s.Detalha(semOpcao.Chave());
    EXPECT_FALSE(d.Sucesso);
    // The detail reports the same failure as a six-digit code.
    EXPECT_EQ(d.Codigo, "000422");
    EXPECT_EQ(d.Nome, "SEM OPCAO");
}

TEST_F(SimulacaoTest, DetalheTrazOsValoresEAMemoriaDeCadaComponente) {
    Lig bruno = kBruno;
    bruno.saldo = 12345.67;
    Monta({bruno});
    TSimulacao s(db(), arvore_);
    s.DefineTabelas(&tabelas_);
    const TDetalheSimulacao d = s.Detalha(bruno.Chave());
    ASSERT_TRUE(d.Sucesso) << d.Codigo;
    // The registration is formatted with its punctuation, followed by the company name.
    EXPECT_EQ(d.Empresa, "22.222.222/0001-91 - BETA COMERCIO");
    EXPECT_EQ(d.Nome, "BRUNO");
    EXPECT_EQ(d.DataPagamento, kPagamento);
    EXPECT_EQ(d.Movimentacao, bruno.termino);
    EXPECT_EQ(d.CodigoMovimentacao, "I1");
    EXPECT_FALSE(d.AvisoPrevio.empty());
    EXPECT_DOUBLE_EQ(d.Remuneracao406, 3500);
    // Half of the 3500 pay, as Vinculo stores it.
    EXPECT_DOUBLE_EQ(d.Remuneracao407, 1750);

    TCalculoVinculos calc(db());
    const TCalculo c = Calculado(bruno, calc);
    double trabalhador = 0;
    // The detail's four components must equal the calculation's, value by value.
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const Componente& a = d.Componentes[i];
        const Componente& b = c.Componentes()[i];
        EXPECT_EQ(a.codigo, b.codigo);
        EXPECT_EQ(a.DataDevida, b.DataDevida);
        for (auto [x, y] : {std::pair{a.Deposito, b.Deposito}, {a.Jam, b.Jam}, {a.Multa, b.Multa},
                            {a.Contribuicao, b.Contribuicao}, {a.MultaContribuicao, b.MultaContribuicao}})
            EXPECT_DOUBLE_EQ(x, y);
        // The worker's total is the deposit plus the JAM of each component.
        trabalhador += b.Deposito + b.Jam;
        // Late on the payment date: the memory names the index and where the JAM came from.
        const auto linhas = LinhasMemoria(a);
        auto tem = [&](const std::string& trecho) {
            return std::any_of(linhas.begin(), linhas.end(),
                               [&](const std::string& l) { return l.find(trecho) != std::string::npos; });
        };
        EXPECT_TRUE(tem("Vencimento:"));
        EXPECT_TRUE(tem("Índice de atraso"));
        EXPECT_TRUE(tem("Fator de JAM"));
        EXPECT_TRUE(tem("Alíquota"));
    }
    // Only component 3's fine base is compared with the calculation's.
    EXPECT_DOUBLE_EQ(d.Componentes[3].BaseMulta, c.Multa().BaseMulta);
    EXPECT_NEAR(d.TotalTrabalhador, trabalhador, 0.001);
    EXPECT_NEAR(d.Total, c.Total(), 0.001);
}

}  // namespace
