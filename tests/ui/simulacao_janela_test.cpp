// The simulation windows: the employer grid, the worker grid filtered by the chosen employer's
// registration number and sorted by the heading clicked, "&Detalhes" only on the worker tab, and
// the detail window's "&Anterior"/"&Próximo" enabling and its behaviour when a move fails.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/TMensagens.h"
#include "ui/TfrmDetalhesRecolEmp.h"
#include "ui/TfrmSimulaMovimento.h"

using namespace quil;
using namespace quil::ui;

namespace {

// Reuses an existing QApplication or makes one with static argc and argv that outlive it.
QApplication& App() {
    if (auto* existente = qobject_cast<QApplication*>(QCoreApplication::instance())) return *existente;
    static int argc = 1;
    static char nome[] = "teste";
    static char* argv[] = {nome, nullptr};
    static QApplication app(argc, argv);
    return app;
}

// Records every dialog code and answers OK. A system warning is stored as "erro", so an empty list
// means no message and no error.
class Registro : public TApresentadorMensagens {
public:
    std::vector<std::string> codigos;
    int Apresenta(const TDialogoMensagem& d) override {
        codigos.push_back(d.codigo);
        return mrOk;
    }
    void AvisoSistema(const std::string&, const std::string&) override { codigos.push_back("erro"); }
};

// Alfa's number is used under both registration types, type 1 and type 2.
const int64_t kBeta = 22222222000191;
const int64_t kAlfa = 33333333000191;
const TDateTime kPagamento = EncodeDate(2024, 5, 15);

// The key is type, number, PIS, category 1 and an admission on 1 March of anoAdmissao. A non-empty
// codigo marks a worker whose calculation failed: ZECA's "0422" is shown as "Não calculado
// (FE0422)".
TLinhaTrabalhadorSimulacao Trabalhador(int tipo, int64_t numero, int64_t pis, const char* nome, int anoAdmissao,
                                       double total, const char* codigo = "") {
    TLinhaTrabalhadorSimulacao t;
    t.Chave = ChaveVinculo{tipo, numero, pis, 1, EncodeDate(anoAdmissao, 3, 1)};
    t.Nome = nome;
    t.Total = total;
    t.Codigo = codigo;
    return t;
}

// Beta with two workers; Alfa's number under the CNPJ and the CEI types in one row, with a
// worker whose calculation failed.
TResultadoSimulacao Resultado() {
    TResultadoSimulacao r;
    r.desfecho = TResultadoSimulacao::Desfecho::Concluida;
    // The last field is 0 for Beta and 1 for Alfa; only Alfa's amount cell carries a tooltip
    // below.
    r.Empresas.push_back({1, kBeta, "BETA COMERCIO", kPagamento, 1234.5, 0});
    r.Empresas.push_back({1, kAlfa, "ALFA INDUSTRIA", kPagamento, 1500, 1});
    // The rows are deliberately unsorted within Beta, CARLA before ANA.
    r.Trabalhadores = {
        Trabalhador(1, kBeta, 12000000003, "CARLA", 2015, 1000.5),
        Trabalhador(1, kBeta, 12000000001, "ANA", 2012, 234),
        Trabalhador(1, kAlfa, 12000000002, "BRUNO", 2018, 500),
        Trabalhador(1, kAlfa, 12000000009, "ZECA", 2011, 0, "0422"),
        Trabalhador(2, kAlfa, 12000000004, "DAVI", 2016, 1000),
    };
    return r;
}

// Reads display text through the view's model, so the result follows the current sort.
std::vector<std::string> Coluna(QTableView* g, int coluna) {
    std::vector<std::string> r;
    for (int i = 0; i < g->model()->rowCount(); ++i)
        r.push_back(g->model()->index(i, coluna).data().toString().toStdString());
    return r;
}

// Saves a picture of the window when QUIL_CAPTURAS names a folder (for looking at it).
void Captura(QWidget& janela, const char* nome) {
    if (const char* pasta = std::getenv("QUIL_CAPTURAS"))
        janela.grab().save(QString::fromUtf8(pasta) + "/" + nome + ".png");
}

// Answers any key with a successful detail. All four components share the same figures; the index
// 0.0888822 is shown with nine decimals as 0,088882200.
TDetalheSimulacao DetalheDe(const ChaveVinculo& k) {
    TDetalheSimulacao d;
    d.Sucesso = true;
    d.Chave = k;
    d.Empresa = "22.222.222/0001-91 - BETA COMERCIO";
    d.Nome = "ANA";
    d.DataPagamento = kPagamento;
    d.Movimentacao = EncodeDate(2024, 4, 15);
    d.CodigoMovimentacao = "I1";
    d.AvisoPrevio = "1 - Trabalhado";
    d.Remuneracao406 = 2500;
    static constexpr int kCodigos[4] = {406, 407, 408, 400};
    for (int i = 0; i < 4; ++i) {
        Componente& c = d.Componentes[i];
        c.codigo = kCodigos[i];
        c.Calculado = c.Sucesso = true;
        c.DataDevida = EncodeDate(2024, 4, 5);
        // Shown with two decimals and Brazilian separators: 1234567.891 becomes 1.234.567,89.
        c.Deposito = 1234567.891;
        c.Jam = 1;
        c.memoria.casoVencimento = "aviso trabalhado, desligamento a partir do dia 7";
        c.memoria.origemIndice = "QMDTBT18_INDICE_PRORATA.IN_ATRASO_2_MESES";
        c.memoria.indice = 0.0888822;
    }
    d.Total = 4938275.56;
    return d;
}

TEST(JanelaSimulacao, GradesFiltroOrdemEDetalhesSoNaAbaTrabalhador) {
    App();
    Registro registro;
    DefineApresentador(&registro);
    TfrmSimulaMovimento janela(Resultado(), DetalheDe);
    janela.show();
    EXPECT_EQ(janela.windowTitle(), QStringLiteral("Simulação de Cálculo ZEVO"));
    // The window opens on the employer tab, where "&Detalhes" is hidden.
    EXPECT_EQ(janela.Abas()->currentIndex(), TfrmSimulaMovimento::abaEmpresa);
    EXPECT_FALSE(janela.BotaoDetalhes()->isVisible());

    QTableView* empresas = janela.GradeEmpresa();
    QAbstractItemModel* me = empresas->model();
    std::vector<std::string> cabecalhos;
    for (int c = 0; c < me->columnCount(); ++c)
        cabecalhos.push_back(me->headerData(c, Qt::Horizontal).toString().toStdString());
    EXPECT_EQ(cabecalhos,
              (std::vector<std::string>{"Inscrição", "Razão Social", "Data Prevista Pgto", "Valor a Recolher"}));
    // Numbers are masked as CNPJ, dates shown as dd/mm/yyyy and amounts with '.' for thousands and
    // ',' for decimals: 1234.5 becomes 1.234,50.
    EXPECT_EQ(Coluna(empresas, 0), (std::vector<std::string>{"22.222.222/0001-91", "33.333.333/0001-91"}));
    EXPECT_EQ(Coluna(empresas, 2), (std::vector<std::string>{"15/05/2024", "15/05/2024"}));
    EXPECT_EQ(Coluna(empresas, 3), (std::vector<std::string>{"1.234,50", "1.500,00"}));
    EXPECT_EQ(me->index(0, 2).data(Qt::TextAlignmentRole).value<Qt::Alignment>(), Qt::AlignCenter);
    EXPECT_TRUE(me->index(0, 3).data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignRight);
    // The row missing a worker's amount says so.
    EXPECT_TRUE(me->index(0, 3).data(Qt::ToolTipRole).isNull());
    EXPECT_FALSE(me->index(1, 3).data(Qt::ToolTipRole).isNull());
    Captura(janela, "simulacao_empresa");

    // Alfa's row: the workers of its number, under both registration types.
    empresas->selectRow(1);
    janela.Abas()->setCurrentIndex(TfrmSimulaMovimento::abaTrabalhador);
    EXPECT_TRUE(janela.BotaoDetalhes()->isVisible());
    EXPECT_EQ(janela.findChild<QLineEdit*>("edtInscricao")->text(), QStringLiteral("33.333.333/0001-91"));
    EXPECT_EQ(janela.findChild<QLineEdit*>("edtRazaoSocial")->text(), QStringLiteral("ALFA INDUSTRIA"));
    QTableView* trabalhadores = janela.GradeTrabalhador();
    EXPECT_EQ(Coluna(trabalhadores, 1), (std::vector<std::string>{"BRUNO", "ZECA", "DAVI"}));
    // PIS 12000000002 is masked as 120.00000.00-2.
    EXPECT_EQ(Coluna(trabalhadores, 0)[0], "120.00000.00-2");
    EXPECT_EQ(Coluna(trabalhadores, 3), (std::vector<std::string>{"500,00", "Não calculado (FE0422)", "1.000,00"}));
    EXPECT_EQ(trabalhadores->currentIndex().row(), 0);
    Captura(janela, "simulacao_trabalhador");

    // Headings order by their values (not by the texts shown), both ways; the detail walks
    // the rows in that order.
    trabalhadores->sortByColumn(3, Qt::DescendingOrder);
    EXPECT_EQ(Coluna(trabalhadores, 1), (std::vector<std::string>{"DAVI", "BRUNO", "ZECA"}));
    // Ascending by admission year: ZECA 2011, DAVI 2016, BRUNO 2018.
    trabalhadores->sortByColumn(2, Qt::AscendingOrder);
    EXPECT_EQ(Coluna(trabalhadores, 1), (std::vector<std::string>{"ZECA", "DAVI", "BRUNO"}));
    // Descending by name happens to give the same order.
    trabalhadores->sortByColumn(1, Qt::DescendingOrder);
    EXPECT_EQ(Coluna(trabalhadores, 1), (std::vector<std::string>{"ZECA", "DAVI", "BRUNO"}));
    // The keys follow the visible order, so index 1 is DAVI, the type 2 link.
    const auto chaves = janela.ChavesVisiveis();
    ASSERT_EQ(chaves.size(), 3u);
    EXPECT_EQ(chaves[1].TipoInscricao, 2);

    // Back to Beta: its two workers, in the order chosen.
    janela.Abas()->setCurrentIndex(TfrmSimulaMovimento::abaEmpresa);
    EXPECT_FALSE(janela.BotaoDetalhes()->isVisible());
    // Switching back to Beta keeps the descending name sort, giving CARLA before ANA.
    empresas->selectRow(0);
    janela.Abas()->setCurrentIndex(TfrmSimulaMovimento::abaTrabalhador);
    EXPECT_EQ(Coluna(trabalhadores, 1), (std::vector<std::string>{"CARLA", "ANA"}));
    EXPECT_TRUE(registro.codigos.empty());
    // Clears the presenter before registro goes out of scope.
    DefineApresentador(nullptr);
}

TEST(JanelaSimulacao, DetalheHabilitaAnteriorEProximoPelaPosicao) {
    App();
    // Three keys of one employer that differ only in PIS: 1, 2 and 3.
    const std::vector<ChaveVinculo> tres = {ChaveVinculo{1, kBeta, 1, 1, kPagamento},
                                            ChaveVinculo{1, kBeta, 2, 1, kPagamento},
                                            ChaveVinculo{1, kBeta, 3, 1, kPagamento}};
    struct Caso {
        size_t linhas;
        int atual;
        bool anterior, proximo;
    } casos[] = {{1, 0, false, false}, {3, 0, false, true}, {3, 1, true, true}, {3, 2, true, false}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::to_string(c.linhas) + "/" + std::to_string(c.atual));
        TfrmDetalhesRecolEmp d(std::vector<ChaveVinculo>(tres.begin(), tres.begin() + c.linhas), c.atual, DetalheDe);
        ASSERT_TRUE(d.Preenche());
        EXPECT_EQ(d.BotaoAnterior()->isEnabled(), c.anterior);
        EXPECT_EQ(d.BotaoProximo()->isEnabled(), c.proximo);
    }

    TfrmDetalhesRecolEmp d(tres, 0, DetalheDe);
    ASSERT_TRUE(d.Preenche());
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Detalhes do Recolhimento por Empregado"));
    EXPECT_EQ(d.findChild<QLabel*>("lblDeposito406")->text(), QStringLiteral("1.234.567,89"));
    EXPECT_EQ(d.findChild<QLabel*>("lblMovimentacao")->text(), QStringLiteral("15/04/2024 - I1"));
    EXPECT_EQ(d.findChild<QLabel*>("lblTotal")->text(), QStringLiteral("4.938.275,56"));
    const QString memoria = d.findChild<QPlainTextEdit*>("memMemoria400")->toPlainText();
    EXPECT_TRUE(memoria.contains(QStringLiteral("QMDTBT18_INDICE_PRORATA.IN_ATRASO_2_MESES"))) << memoria.toStdString();
    EXPECT_TRUE(memoria.contains(QStringLiteral("0,088882200")));
    Captura(d, "simulacao_detalhe");
    // Two moves from 0 reach the last row, 2, which disables next; one move back lands on 1.
    d.Proximo();
    d.Proximo();
    EXPECT_EQ(d.Atual(), 2);
    EXPECT_FALSE(d.BotaoProximo()->isEnabled());
    d.Anterior();
    EXPECT_EQ(d.Atual(), 1);

    // A move whose calculation fails shows the six-digit code and keeps the worker shown.
    Registro registro;
    DefineApresentador(&registro);
    // Only PIS 1 succeeds. The move to PIS 2 shows "000372" and leaves index 0 and its buttons as
    // they were.
    TfrmDetalhesRecolEmp falha(tres, 0, [](const ChaveVinculo& k) {
        if (k.Pis == 1) return DetalheDe(k);
        TDetalheSimulacao x;
        x.Codigo = "000372";
        x.Parametro = "(entre 10/05/2024 e 09/06/2024)";
        return x;
    });
    ASSERT_TRUE(falha.Preenche());
    falha.Proximo();
    EXPECT_EQ(falha.Atual(), 0);
    EXPECT_FALSE(falha.BotaoAnterior()->isEnabled());
    EXPECT_EQ(registro.codigos, std::vector<std::string>{"000372"});
    // Opened on a worker whose calculation fails, it is not filled.
    TfrmDetalhesRecolEmp nunca(tres, 1, [](const ChaveVinculo&) {
        TDetalheSimulacao x;
        x.Codigo = "000475";
        return x;
    });
    EXPECT_FALSE(nunca.Preenche());
    EXPECT_EQ(registro.codigos.back(), "000475");
    // Clears the presenter so later tests do not reach the local registro.
    DefineApresentador(nullptr);
}

}  // namespace
