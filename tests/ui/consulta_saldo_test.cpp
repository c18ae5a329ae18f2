// The balance query window offscreen on a real database: its rules as plain functions, the
// deletions on both tabs (accounts of closed links kept, open ones deleted, a closed link
// refused, a failed delete reported as a failure with the tree read again), the search of a
// worker with balances under two employers, and the statement's order taken from the grid.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <deque>
#include <string>
#include <vector>

#include "core/TMensagens.h"
#include "registry/TArvore.h"
#include "reports/TRelSaldoEmpresa.h"
#include "support/BancoTeste.h"
#include "ui/RegrasConsultaSaldo.h"
#include "ui/TfrmConsultaSaldoCarregadoIS.h"

using namespace quil;
using namespace quil::ui;

namespace {

// Reuses any QApplication already created in this process, or else builds one as a function
// static. argc and argv are static because QApplication keeps referring to them.
QApplication& App() {
    if (auto* existente = qobject_cast<QApplication*>(QCoreApplication::instance())) return *existente;
    static int argc = 1;
    static char nome[] = "teste";
    static char* argv[] = {nome, nullptr};
    static QApplication app(argc, argv);
    return app;
}

// Message presenter that logs each dialog code and answers from respostas first, one queued answer
// per dialog in order. Once the queue is empty, it answers Sim when a Sim button is offered and Ok
// otherwise.
class Roteiro : public TApresentadorMensagens {
public:
    std::vector<std::string> codigos;
    std::deque<int> respostas;
    int Apresenta(const TDialogoMensagem& d) override {
        codigos.push_back(d.codigo);
        if (!respostas.empty()) {
            const int r = respostas.front();
            respostas.pop_front();
            return r;
        }
        return (d.botoes & (1u << mbSim)) ? mrSim : mrOk;
    }
    void AvisoSistema(const std::string& texto, const std::string&) override { codigos.push_back("erro: " + texto); }
};

const int64_t kAlfa = 22222222000191;  // links open: one participating, one with a pending name change
const int64_t kBeta = 33333333000191;  // links closed and processed
const int64_t kGama = 123456789012;    // CEI; the participating worker of ALFA has a balance here too
// Every link shares one admission date, so links differ only by company type, employer and PIS.
const TDateTime kAdmissao = EncodeDate(2015, 3, 10);
// Fields follow the key column order the inserts use: company type, inscription, PIS, category,
// admission. kMaria and kMariaGama share a PIS, giving one worker balances under two employers.
const ChaveVinculo kMaria{1, kAlfa, 12000000012, 1, kAdmissao};
const ChaveVinculo kJose{1, kAlfa, 12000000020, 1, kAdmissao};
const ChaveVinculo kAna{1, kBeta, 12000000039, 1, kAdmissao};
const ChaveVinculo kPedro{1, kBeta, 12000000047, 1, kAdmissao};
const ChaveVinculo kMariaGama{2, kGama, 12000000012, 1, kAdmissao};

TEST(RegrasConsultaSaldo, AbasBotoesEOrdem) {
    // A tab change is refused with zero rows and allowed with one.
    EXPECT_FALSE(PodeMudarAbaSaldo(0));
    EXPECT_TRUE(PodeMudarAbaSaldo(1));
    // No rows disables all three buttons; three rows enables them all.
    EXPECT_EQ(CalculaBotoesSaldo(0), (EstadoBotoesSaldo{false, false, false}));
    EXPECT_EQ(CalculaBotoesSaldo(3), (EstadoBotoesSaldo{true, true, true}));
    // The workers tab with a zero third argument has no deletion target; the employers tab with
    // the same arguments has one.
    EXPECT_FALSE(ExclusaoTemAlvo(AbaSaldo::Trabalhador, 2, 0));
    EXPECT_TRUE(ExclusaoTemAlvo(AbaSaldo::Empresa, 2, 0));
    // Name, admission and balance columns give their own order with the grid's direction. PIS,
    // category and interest credit all give PIS order, keeping the direction. No sorted column
    // (-1) gives PIS ascending even when descending is asked.
    struct {
        int coluna;
        bool decrescente;
        TOrdemSaldo ordem;
        bool esperadoDecrescente;
    } casos[] = {
        {ctsNome, true, TOrdemSaldo::Nome, true},          {ctsAdmissao, false, TOrdemSaldo::Admissao, false},
        {ctsSaldo, true, TOrdemSaldo::Saldo, true},        {ctsPis, true, TOrdemSaldo::Pis, true},
        {ctsCategoria, true, TOrdemSaldo::Pis, true},      {ctsCreditoJuros, false, TOrdemSaldo::Pis, false},
        {-1, true, TOrdemSaldo::Pis, false},  // no sort: PIS ascending
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.coluna);
        const auto [ordem, decrescente] = OrdemExtratoSaldo(c.coluna, c.decrescente);
        EXPECT_EQ(ordem, c.ordem);
        EXPECT_EQ(decrescente, c.esperadoDecrescente);
    }
}

// Each test builds its own temporary database, registry, workers, five links with accounts and one
// pending registration change, then reads the tree. The members are pointers so TearDown can
// destroy window, tree and database in that order, since the window refers to the tree and both
// refer to the database.
class ConsultaSaldoTest : public ::testing::Test {
protected:
    void SetUp() override {
        App();
        banco_ = std::make_unique<teste::BancoTemporario>();
        DefineBancoMensagens(&db());
        DefineApresentador(&roteiro_);
        // The error log goes into the temporary database's folders.
        DefineArquivoLogErro(banco_->Pastas().LogErro());
        // The office has role R and three employers have role E; GAMA is registered with company
        // type 2.
        for (auto [tipo, numero, nome, papel] :
             {std::tuple{1, int64_t{11111111000191}, "ESCRITORIO CONTABIL", "R"}, std::tuple{1, kAlfa, "ALFA", "E"},
              std::tuple{1, kBeta, "BETA", "E"}, std::tuple{2, kGama, "GAMA", "E"}})
            db().ExecSQL("INSERT INTO QMDTBG02_EMPRESA (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NO_RAZAO_SOCIAL, "
                         "IC_ESTADO_EMPRESA) VALUES (?, ?, ?, ?)",
                         {tipo, static_cast<long long>(numero), nome, papel});
        for (auto [pis, nome] : {std::pair{12000000012LL, "MARIA"}, std::pair{12000000020LL, "JOSE"},
                                 std::pair{12000000039LL, "ANA"}, std::pair{12000000047LL, "PEDRO"}})
            db().ExecSQL("INSERT INTO QMDTBG03_EMPREGADO (NU_PIS, NO_EMPREGADO) VALUES (?, ?)", {pis, nome});
        // Movement states are 1, 0, 2 and 3, with balances. BETA's two closed links total 300 +
        // 400 = 700,00, and ALFA's total 100 + 200 = 300,00, of which Jose's 200 leaves with his
        // delete.
        Vinculo(kMaria, 1, 100);
        Vinculo(kJose, 0, 200);
        Vinculo(kAna, 2, 300);
        Vinculo(kPedro, 3, 400);
        Vinculo(kMariaGama, 0, 50);
        // Jose's account was reported with another name: a pending change under his link.
        db().ExecSQL("UPDATE QMDTBG10_CONTA_EMPREGADO_FGTS SET NU_SITUACAO_PIS = 2, NO_EMPREGADO = 'JOSE DA SILVA' "
                     "WHERE NU_PIS = 12000000020");
        // Change type 406 records the previous name, unconfirmed ('N'). Its employer number 77 and
        // employee number PIS + 1 match Jose's account row.
        db().ExecSQL("INSERT INTO QMDTBG05_ALTERACAO_CADASTRAL (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NU_PIS, "
                     "NU_CATEGORIA, DT_ADMISSAO_VINCULO, NU_TIPO_ALTERACAO, DE_CONTEUDO_ANTERIOR, IC_CONFIRMACAO, "
                     "NU_EMPRESA_KORVA_ALT_CADASTRAL, NU_EMPREGADO_KORVA_ALT_CDSTL) "
                     "VALUES (1, ?, 12000000020, 1, ?, 406, 'JOSE DA SILVA', 'N', 77, ?)",
                     {static_cast<long long>(kAlfa), Parametro::Data(kAdmissao), 12000000020LL + 1});
        // The tree is read after all rows exist, and the pending change must be its only
        // confirmation node.
        arvore_ = std::make_unique<TArvore>(db());
        ASSERT_TRUE(arvore_->MontaArvore());
        ASSERT_EQ(Confirmacoes(), 1);
    }
    void TearDown() override {
        janela_.reset();
        arvore_.reset();
        DefineApresentador(nullptr);
        DefineBancoMensagens(nullptr);
        DefineArquivoLogErro({});
        banco_.reset();
    }
    TIbxUtils& db() { return banco_->db(); }

    // A link in a movement state with one account (number PIS + 1) and its termination row.
    void Vinculo(const ChaveVinculo& c, int estado, double saldo) {
        // The key parameters come in column order, with the movement state appended for the sixth
        // column.
        Parametros p = ParametrosChave(c);
        p.emplace_back(estado);
        db().ExecSQL("INSERT INTO QMDTBG04_VINCULO_EMPREGATICIO (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NU_PIS, "
                     "NU_CATEGORIA, DT_ADMISSAO_VINCULO, IC_ESTADO_MOVIMENTO) VALUES (?, ?, ?, ?, ?, ?)",
                     p);
        // Rebuilt for the account: the key, account number PIS + 1 and the balance. The name comes
        // by subquery from the worker table, with the PIS written into the SQL text rather than
        // bound; the remaining columns are fixed literals.
        p = ParametrosChave(c);
        for (Parametro v : {Parametro(static_cast<long long>(c.Pis + 1)), Parametro::Dinheiro(saldo)}) p.push_back(v);
        db().ExecSQL("INSERT INTO QMDTBG10_CONTA_EMPREGADO_FGTS (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NU_PIS, NU_CATEGORIA, "
                     "DT_ADMISSAO_VINCULO, NU_EMPREGADO_KORVA, NO_EMPREGADO, NU_EMPRESA_KORVA, "
                     "NU_SITUACAO_CONTA_EMPREGADO, NU_SITUACAO_CONTA_EMPRESA, NU_SITUACAO_PIS, VR_SALDO_RESCISORIO, "
                     "DT_CREDITO_JUROS) VALUES (?, ?, ?, ?, ?, ?, (SELECT NO_EMPREGADO FROM QMDTBG03_EMPREGADO "
                     "WHERE NU_PIS = " + std::to_string(c.Pis) + "), 77, 0, 0, 1, ?, '2024-04-10')",
                     p);
    }
    // Counts tree entries of confirmation type; the comparison adds 1 or 0 per entry.
    int Confirmacoes() const {
        int n = 0;
        for (int i = 0; i < arvore_->Quantidade(); ++i) n += arvore_->Entrada(i).TipoNo == tnConfirmacao;
        return n;
    }
    int Vinculos() const {
        int n = 0;
        for (int i = 0; i < arvore_->Quantidade(); ++i) n += arvore_->Entrada(i).TipoNo == tnVinculo;
        return n;
    }
    // Counts accounts by inscription alone, whatever the company type.
    int64_t Contas(int64_t numero) {
        return db().Query("SELECT COUNT(*) FROM QMDTBG10_CONTA_EMPREGADO_FGTS WHERE NU_INSCRICAO = ?",
                          {static_cast<long long>(numero)})
            ->Field(0)
            .AsInt64();
    }
    // Reads the movement state of one link through the shared key filter with alias V; Field(0)
    // expects the link to exist.
    int EstadoVinculo(const ChaveVinculo& c) {
        return db().Query("SELECT IC_ESTADO_MOVIMENTO FROM QMDTBG04_VINCULO_EMPREGATICIO V WHERE " +
                              FiltroChaveVinculo("V"),
                          ParametrosChave(c))
            ->Field(0)
            .AsInteger();
    }
    // Keeps the window in janela_ so TearDown destroys it before the tree. EXPECT is used rather
    // than ASSERT because fatal assertions need a function returning void.
    TfrmConsultaSaldoCarregadoIS& Abre() {
        janela_ = std::make_unique<TfrmConsultaSaldoCarregadoIS>(db(), *arvore_);
        EXPECT_TRUE(janela_->CarregaEmpresas());
        janela_->show();
        return *janela_;
    }
    // Finds an employer's model row by inscription through EmpresaDaLinha, or returns -1 when it
    // is absent; the tests use this to check that a row has left the grid.
    int Linha(int64_t numero) {
        for (int i = 0; i < janela_->ModeloEmpresa()->rowCount(); ++i)
            if (janela_->EmpresaDaLinha(i).second == numero) return i;
        return -1;
    }
    // Column 2 holds the employer total text, for example 700,00 for BETA.
    QString Total(int64_t numero) { return janela_->ModeloEmpresa()->item(Linha(numero), 2)->text(); }

    std::unique_ptr<teste::BancoTemporario> banco_;
    std::unique_ptr<TArvore> arvore_;
    std::unique_ptr<TfrmConsultaSaldoCarregadoIS> janela_;
    Roteiro roteiro_;
};

// BETA's links are closed. After the confirmation SR0036 the delete ends with SR0362, both
// accounts stay and the row keeps its 700,00.
TEST_F(ConsultaSaldoTest, EmpregadorComVinculosFechadosMantemAsContas) {
    auto& j = Abre();
    EXPECT_EQ(j.windowTitle(), QStringLiteral("Consulta Saldo Rescisório"));
    ASSERT_EQ(j.ModeloEmpresa()->rowCount(), 3);
    EXPECT_EQ(Total(kBeta), QStringLiteral("700,00"));
    j.SelecionaEmpresa(Linha(kBeta));
    j.Exclui();
    EXPECT_EQ(roteiro_.codigos, (std::vector<std::string>{"SR0036", "SR0362"}));
    EXPECT_EQ(Contas(kBeta), 2);
    ASSERT_GE(Linha(kBeta), 0);
    EXPECT_EQ(Total(kBeta), QStringLiteral("700,00"));

    // No: nothing happens.
    roteiro_.codigos.clear();
    // A queued Nao answers the confirmation, so SR0036 is the only dialog.
    roteiro_.respostas = {mrNao};
    j.Exclui();
    EXPECT_EQ(roteiro_.codigos, std::vector<std::string>{"SR0036"});
}

TEST_F(ConsultaSaldoTest, EmpregadorComVinculosAbertosPerdeAsContasELinha) {
    auto& j = Abre();
    // The link count is taken before the delete, to show that the delete leaves it unchanged.
    const int vinculos = Vinculos();
    j.SelecionaEmpresa(Linha(kAlfa));
    j.Exclui();
    // ALFA's links are open, so both accounts, its row and the pending registration change are
    // deleted, reported with SR0068.
    EXPECT_EQ(roteiro_.codigos, (std::vector<std::string>{"SR0036", "SR0068"}));
    EXPECT_EQ(Contas(kAlfa), 0);
    EXPECT_EQ(Linha(kAlfa), -1);
    EXPECT_EQ(j.ModeloEmpresa()->rowCount(), 2);
    EXPECT_EQ(teste::ContaLinhas(db(), "QMDTBG05_ALTERACAO_CADASTRAL"), 0);
    // Only the pending confirmation left the tree; the links stay, the participating one unmarked.
    EXPECT_EQ(Confirmacoes(), 0);
    EXPECT_EQ(Vinculos(), vinculos);
    // Maria's link goes from state 1 back to 0 both in the database and in the tree's node.
    EXPECT_EQ(EstadoVinculo(kMaria), 0);
    ASSERT_TRUE(arvore_->PosicionaVinculo(kMaria, tnVinculo));
    EXPECT_EQ(arvore_->Atual().Estado, 0);
}

// For each of BETA's two workers, the delete is refused with SR0231 after the confirmation,
// leaving both rows and both accounts.
TEST_F(ConsultaSaldoTest, TrabalhadorComGuiaProcessadaNaoEExcluido) {
    auto& j = Abre();
    j.SelecionaEmpresa(Linha(kBeta));
    ASSERT_TRUE(j.MudaAba(AbaSaldo::Trabalhador));
    ASSERT_EQ(j.ModeloTrabalhador()->rowCount(), 2);
    for (int linha = 0; linha < 2; ++linha) {
        roteiro_.codigos.clear();
        j.SelecionaTrabalhador(linha);
        j.Exclui();
        EXPECT_EQ(roteiro_.codigos, (std::vector<std::string>{"SR0036", "SR0231"}));
    }
    EXPECT_EQ(Contas(kBeta), 2);
    EXPECT_EQ(j.ModeloTrabalhador()->rowCount(), 2);
}

// GAMA has one worker, Maria's second link. Deleting it empties the employer, so the window
// returns to the employers tab without GAMA's row.
TEST_F(ConsultaSaldoTest, UltimoTrabalhadorExcluidoVoltaParaEmpresaSemOEmpregador) {
    auto& j = Abre();
    j.SelecionaEmpresa(Linha(kGama));
    ASSERT_TRUE(j.MudaAba(AbaSaldo::Trabalhador));
    ASSERT_EQ(j.ModeloTrabalhador()->rowCount(), 1);
    j.SelecionaTrabalhador(0);
    j.Exclui();
    EXPECT_EQ(roteiro_.codigos, (std::vector<std::string>{"SR0036", "SR0068"}));
    EXPECT_EQ(j.AbaAtual(), AbaSaldo::Empresa);
    EXPECT_EQ(Linha(kGama), -1);
    EXPECT_EQ(Contas(kGama), 0);

    // One worker of two: the employer's total loses that balance; the pending change of a PIS
    // in situation 2 goes with the account, from the database and from the tree.
    roteiro_.codigos.clear();
    j.SelecionaEmpresa(Linha(kAlfa));
    ASSERT_TRUE(j.MudaAba(AbaSaldo::Trabalhador));
    ASSERT_EQ(j.ModeloTrabalhador()->rowCount(), 2);
    // The workers grid's row order is not fixed here, so Jose is found by the name his account
    // carries, JOSE DA SILVA.
    const int jose = j.ModeloTrabalhador()->item(0, ctsNome)->text().startsWith("JOSE") ? 0 : 1;
    j.SelecionaTrabalhador(jose);
    j.Exclui();
    EXPECT_EQ(roteiro_.codigos, (std::vector<std::string>{"SR0036", "SR0068"}));
    EXPECT_EQ(j.ModeloTrabalhador()->rowCount(), 1);
    // ALFA's total drops from 300,00 to Maria's 100,00.
    EXPECT_EQ(Total(kAlfa), QStringLiteral("100,00"));
    EXPECT_EQ(teste::ContaLinhas(db(), "QMDTBG05_ALTERACAO_CADASTRAL"), 0);
    EXPECT_EQ(Confirmacoes(), 0);
}

TEST_F(ConsultaSaldoTest, FalhaAoExcluirEhRelatadaEArvoreReconstruida) {
    // The engine refuses every account delete from here on.
    db().ExecSQL("CREATE EXCEPTION E_TESTE_SALDO 'exclusão recusada pelo teste'");
    db().ExecSQL("CREATE TRIGGER T_TESTE_SALDO FOR QMDTBG10_CONTA_EMPREGADO_FGTS BEFORE DELETE AS "
                 "BEGIN EXCEPTION E_TESTE_SALDO; END");
    auto& j = Abre();
    // The entry count is taken before the delete; after the failure the tree is read again and
    // must match it.
    const int entradas = arvore_->Quantidade();
    j.SelecionaEmpresa(Linha(kAlfa));
    j.Exclui();
    // SR0381 is the failure report that follows the confirmation.
    EXPECT_EQ(roteiro_.codigos, (std::vector<std::string>{"SR0036", "SR0381"}));
    // Nothing kept: the registration change and the accounts are there, and the tree, whose
    // confirmation node had been taken out, was read again.
    EXPECT_EQ(Contas(kAlfa), 2);
    EXPECT_EQ(teste::ContaLinhas(db(), "QMDTBG05_ALTERACAO_CADASTRAL"), 1);
    EXPECT_EQ(Confirmacoes(), 1);
    EXPECT_EQ(arvore_->Quantidade(), entradas);
    // Maria's state stays 1, so her unmarking was not kept either.
    EXPECT_EQ(EstadoVinculo(kMaria), 1);
    EXPECT_GE(Linha(kAlfa), 0);

    // The same on the worker tab: a failure, the row stays.
    roteiro_.codigos.clear();
    ASSERT_TRUE(j.MudaAba(AbaSaldo::Trabalhador));
    // The worker delete hits the same trigger; the grid keeps both rows.
    j.SelecionaTrabalhador(0);
    j.Exclui();
    EXPECT_EQ(roteiro_.codigos, (std::vector<std::string>{"SR0036", "SR0381"}));
    EXPECT_EQ(j.ModeloTrabalhador()->rowCount(), 2);
    EXPECT_EQ(Contas(kAlfa), 2);
}

TEST_F(ConsultaSaldoTest, PisEmDoisEmpregadoresAbreASelecaoComOsDois) {
    auto& j = Abre();
    // The selection dialog is built directly. Maria's PIS is under ALFA and GAMA, so it lists two
    // employers, hides Excluir and labels Imprimir as &Selecionar.
    TfrmSelecaoConsultaSaldo selecao(db(), *arvore_);
    ASSERT_TRUE(selecao.CarregaDoPis(kMaria.Pis));
    EXPECT_EQ(selecao.windowTitle(), QStringLiteral("Seleção de Conta Saldo"));
    EXPECT_EQ(selecao.ModeloEmpresa()->rowCount(), 2);
    EXPECT_TRUE(selecao.BotaoExcluir()->isHidden());
    EXPECT_EQ(selecao.BotaoImprimir()->text(), QStringLiteral("&Selecionar"));

    int64_t pedido = 0;
    // The hook replaces the selection dialog: it records the PIS asked for and picks GAMA with
    // type 2. The workers tab then shows just Maria's GAMA row.
    j.aoEscolherEmpresa = [&](int64_t pis, int& tipo, int64_t& numero) {
        pedido = pis;
        tipo = 2;
        numero = kGama;
        return true;
    };
    j.LocalizaChave("PIS/PASEP-12000000012");
    EXPECT_EQ(pedido, kMaria.Pis);
    EXPECT_EQ(j.AbaAtual(), AbaSaldo::Trabalhador);
    EXPECT_EQ(j.ModeloTrabalhador()->rowCount(), 1);
    EXPECT_EQ(j.ModeloTrabalhador()->item(0, ctsInscricao)->text(), QString::number(kGama));

    // A PIS under one employer goes straight to it; an unknown one says so.
    ASSERT_TRUE(j.MudaAba(AbaSaldo::Empresa));
    pedido = 0;
    // Ana is only under BETA, so the hook is not called and pedido stays 0.
    j.LocalizaChave("PIS/PASEP-12000000039");
    EXPECT_EQ(pedido, 0);
    EXPECT_EQ(j.AbaAtual(), AbaSaldo::Trabalhador);
    ASSERT_TRUE(j.MudaAba(AbaSaldo::Empresa));
    roteiro_.codigos.clear();
    // No account has this PIS, so only SR0092 is shown.
    j.LocalizaChave("PIS/PASEP-19999999999");
    EXPECT_EQ(roteiro_.codigos, std::vector<std::string>{"SR0092"});
    // A name fragment after the RAZAO prefix selects GAMA's employer row.
    j.LocalizaChave("RAZAO-GAM");
    EXPECT_EQ(j.LinhaEmpresaSelecionada(), Linha(kGama));
}

TEST_F(ConsultaSaldoTest, ExtratoDaEmpresaSegueAOrdemDaGradeDeTrabalhadores) {
    auto& j = Abre();
    std::vector<std::string> nomes;
    j.aoMostrarRelatorio = [&](const TResultadoRelatorio& r) {
        // The static_cast relies on the document being the employer statement; ASSERT works here
        // because the lambda returns void.
        ASSERT_TRUE(r.documento);
        for (const auto& c : static_cast<const TRelSaldoEmpresa&>(*r.documento).Contas()) nomes.push_back(c.nome);
    };
    j.SelecionaEmpresa(Linha(kAlfa));
    ASSERT_TRUE(j.MudaAba(AbaSaldo::Trabalhador));
    // The sort is set on the workers tab. Back on the employers tab the selection stays ALFA, and
    // the print follows descending name order.
    j.GradeTrabalhador()->sortByColumn(ctsNome, Qt::DescendingOrder);
    ASSERT_TRUE(j.MudaAba(AbaSaldo::Empresa));
    EXPECT_EQ(j.LinhaEmpresaSelecionada(), Linha(kAlfa));
    j.Imprime();
    EXPECT_EQ(nomes, (std::vector<std::string>{"MARIA", "JOSE DA SILVA"}));

    nomes.clear();
    // Changing the sort without leaving the employers tab still changes the next print's order.
    j.GradeTrabalhador()->sortByColumn(ctsNome, Qt::AscendingOrder);
    j.Imprime();
    EXPECT_EQ(nomes, (std::vector<std::string>{"JOSE DA SILVA", "MARIA"}));
}

TEST_F(ConsultaSaldoTest, SemEmpregadoresNaoHaAbaNemBotoes) {
    // With no accounts there are no employers: loading reports false, the workers tab is refused
    // and both buttons stay off.
    db().ExecSQL("DELETE FROM QMDTBG10_CONTA_EMPREGADO_FGTS");
    // Built without Abre, so the window lives on the stack and is never shown.
    TfrmConsultaSaldoCarregadoIS j(db(), *arvore_);
    EXPECT_FALSE(j.CarregaEmpresas());
    EXPECT_FALSE(j.MudaAba(AbaSaldo::Trabalhador));
    EXPECT_FALSE(j.BotaoExcluir()->isEnabled());
    EXPECT_FALSE(j.BotaoImprimir()->isEnabled());
}

}  // namespace
