// The worker report's windows: the selection rules without a display, then the employer
// selection and the order window offscreen over a real database.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QTableWidget>
#include <cstdlib>

#include "core/TIbxUtils.h"
#include "support/BancoTeste.h"
#include "ui/RegrasSelecaoEmpresa.h"
#include "ui/TfrmRelEmpregados.h"
#include "ui/TfrmSelecaoEmpresa.h"

using namespace quil;
using namespace quil::ui;

namespace {

// Reuses the QApplication another test may already have made; otherwise builds one once, with argc
// and argv kept in statics because QApplication holds on to them for its whole life.
QApplication& App() {
    if (auto* existente = qobject_cast<QApplication*>(QCoreApplication::instance())) return *existente;
    static int argc = 1;
    static char nome[] = "teste";
    static char* argv[] = {nome, nullptr};
    static QApplication app(argc, argv);
    return app;
}

// Writes a PNG only when QUIL_CAPTURAS is set, named after nome inside that folder; without it the
// call does nothing.
void Captura(QWidget& janela, const char* nome) {
    if (const char* pasta = std::getenv("QUIL_CAPTURAS"))
        janela.grab().save(QString::fromUtf8(pasta) + "/" + nome + ".png");
}

TEST(RegrasSelecaoEmpresa, CaixaGradeOrdem) {
    using E = EfeitoCaixaTodas;
    // The first argument is the box's new state and the second whether the change came from a grid
    // click. Checking always selects every row, and unchecking by hand falls back to the first row
    // only.
    EXPECT_EQ(AoMudarCaixaTodas(true, false), E::SelecionaTodas);
    EXPECT_EQ(AoMudarCaixaTodas(true, true), E::SelecionaTodas);
    EXPECT_EQ(AoMudarCaixaTodas(false, false), E::SoPrimeira);
    EXPECT_EQ(AoMudarCaixaTodas(false, true), E::Nada);  // the grid's click keeps the user's choice
    // The box is checked only when the selected count equals a nonzero row count: 3 of 3 checks
    // it, while 2 of 3 and 0 of 0 do not.
    EXPECT_TRUE(CaixaAposCliqueNaGrade(3, 3));
    EXPECT_FALSE(CaixaAposCliqueNaGrade(2, 3));
    EXPECT_FALSE(CaixaAposCliqueNaGrade(0, 0));
    EXPECT_EQ(OrdemDaColuna(0), TOrdemEmpresaRel::Inscricao);
    EXPECT_EQ(OrdemDaColuna(1), TOrdemEmpresaRel::RazaoSocial);
    // Printing needs at least one selected row.
    EXPECT_FALSE(ImprimirHabilitado(0));
    EXPECT_TRUE(ImprimirHabilitado(1));
    // With todas set, the registration list stays empty even though {5, 6} were passed; only
    // without it are the numbers passed on.
    const TSelecaoTrabalhadores todas = SelecaoDaGrade(true, {5, 6}, TOrdemEmpresaRel::Inscricao);
    EXPECT_TRUE(todas.todas);
    EXPECT_TRUE(todas.inscricoes.empty());
    EXPECT_EQ(todas.ordemEmpresa, TOrdemEmpresaRel::Inscricao);
    EXPECT_EQ(SelecaoDaGrade(false, {5, 6}, TOrdemEmpresaRel::RazaoSocial).inscricoes, (std::vector<int64_t>{5, 6}));
    // Button ids 0 to 3 of the order window map to PIS, name, admission and category, in that
    // order.
    EXPECT_EQ(OrdemDoBotao(0), TOrdemTrabalhadorRel::Pis);
    EXPECT_EQ(OrdemDoBotao(1), TOrdemTrabalhadorRel::Nome);
    EXPECT_EQ(OrdemDoBotao(2), TOrdemTrabalhadorRel::Admissao);
    EXPECT_EQ(OrdemDoBotao(3), TOrdemTrabalhadorRel::Categoria);
}

TEST(JanelasRelatorioTrabalhadores, SelecaoEOrdemOffscreen) {
    App();
    teste::BancoTemporario banco;
    auto& db = banco.db();
    // ALFA is type 2 with a 12-digit number, while BETA and GAMA are type 1. GAMA's state 'A'
    // still puts it in the grid, which is why three rows are expected.
    db.ExecSQL("INSERT INTO QMDTBG02_EMPRESA (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NO_RAZAO_SOCIAL, IC_ESTADO_EMPRESA) "
               "VALUES (2, 123456789012, 'ALFA OBRAS', 'E')");
    db.ExecSQL("INSERT INTO QMDTBG02_EMPRESA (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NO_RAZAO_SOCIAL, IC_ESTADO_EMPRESA) "
               "VALUES (1, 20000002000180, 'BETA COMERCIO', 'E')");
    db.ExecSQL("INSERT INTO QMDTBG02_EMPRESA (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NO_RAZAO_SOCIAL, IC_ESTADO_EMPRESA) "
               "VALUES (1, 10000001000190, 'GAMA SERVICOS', 'A')");

    TfrmSelecaoEmpresa janela(db);
    ASSERT_TRUE(janela.Carrega());
    janela.show();
    QTableWidget* g = janela.Grade();
    EXPECT_EQ(janela.windowTitle(), QStringLiteral("Selecionar Empresas"));
    ASSERT_EQ(g->rowCount(), 3);
    // Column 2 exists but is hidden.
    EXPECT_TRUE(g->isColumnHidden(2));
    auto celula = [g](int l, int c) { return g->item(l, c)->text().toStdString(); };
    EXPECT_EQ(celula(0, 0), "123456789012");  // by name: the CEI's employer first
    // A type 1 number is shown masked, while ALFA's type 2 number above stays as plain digits.
    EXPECT_EQ(celula(1, 0), "20.000.002/0001-80");
    // On opening, the first row alone is selected, so printing is enabled while the box stays off.
    EXPECT_EQ(janela.LinhasSelecionadas(), (std::vector<int>{0}));
    EXPECT_FALSE(janela.CaixaTodas()->isChecked());
    EXPECT_TRUE(janela.BotaoImprimir()->isEnabled());
    EXPECT_EQ(janela.Ordem(), TOrdemEmpresaRel::RazaoSocial);
    Captura(janela, "selecao_empresas");

    // Checking selects all three rows and marks the selection as todas; unchecking returns to row
    // 0 alone.
    janela.MarcaTodas(true);
    EXPECT_EQ(janela.LinhasSelecionadas().size(), 3u);
    EXPECT_TRUE(janela.Selecao().todas);
    janela.MarcaTodas(false);
    EXPECT_EQ(janela.LinhasSelecionadas(), (std::vector<int>{0}));

    // The user picks two rows: the box stays off and the report gets those two.
    g->selectionModel()->select(g->model()->index(2, 0),
                                QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // Row 0 (ALFA) is still selected and row 2 (GAMA) is added, which is 2 of 3, so the box stays
    // off. The numbers come out in row order.
    janela.CliqueNaGrade();
    EXPECT_FALSE(janela.CaixaTodas()->isChecked());
    EXPECT_EQ(janela.Selecao().inscricoes, (std::vector<int64_t>{123456789012, 10000001000190}));
    // Every row picked by hand checks the box; a row left out again unchecks it and keeps the rest.
    g->selectAll();
    // Selecting every row and then clicking makes 3 of 3, which checks the box.
    janela.CliqueNaGrade();
    EXPECT_TRUE(janela.CaixaTodas()->isChecked());
    g->selectionModel()->select(g->model()->index(1, 0),
                                QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    // Deselecting BETA leaves rows 0 and 2; the box goes off without reselecting only the first
    // row.
    janela.CliqueNaGrade();
    EXPECT_FALSE(janela.CaixaTodas()->isChecked());
    EXPECT_EQ(janela.LinhasSelecionadas(), (std::vector<int>{0, 2}));

    // A heading sorts, unchecks the box and sets the employer order: by type, then number.
    janela.MarcaTodas(true);
    // Sorting by column 0 orders by type and then number: GAMA (1, 10000001000190), BETA (1,
    // 20000002000180), then ALFA (type 2). The selection drops back to the first row.
    janela.CliqueNoTitulo(0);
    EXPECT_FALSE(janela.CaixaTodas()->isChecked());
    EXPECT_EQ(janela.Ordem(), TOrdemEmpresaRel::Inscricao);
    EXPECT_EQ(celula(0, 1), "GAMA SERVICOS");
    EXPECT_EQ(celula(2, 1), "ALFA OBRAS");
    EXPECT_EQ(janela.LinhasSelecionadas(), (std::vector<int>{0}));

    // "&Imprimir" hands the selection on.
    TSelecaoTrabalhadores passada;
    bool chamada = false;
    janela.DefineAoImprimir([&](const TSelecaoTrabalhadores& s) {
        passada = s;
        chamada = true;
    });
    // The click hands the callback GAMA alone, with the Inscricao order set by the heading.
    janela.BotaoImprimir()->click();
    ASSERT_TRUE(chamada);
    EXPECT_FALSE(passada.todas);
    EXPECT_EQ(passada.inscricoes, (std::vector<int64_t>{10000001000190}));
    EXPECT_EQ(passada.ordemEmpresa, TOrdemEmpresaRel::Inscricao);

    // The order window: PIS first; "&Imprimir" runs the report with the chosen order, and the
    // window will not close meanwhile.
    TfrmRelEmpregados ordem(db, passada, &janela);
    ordem.show();
    EXPECT_EQ(ordem.windowTitle(), QStringLiteral("Relatório de Trabalhadores"));
    // Button 0, PIS, starts checked.
    EXPECT_EQ(ordem.Ordens()->checkedId(), 0);
    Captura(ordem, "relatorio_trabalhadores");
    ordem.Ordens()->button(1)->setChecked(true);
    TResultadoRelatorio resultado;
    bool fechouDurante = true;
    // The display is replaced: the stub builds the report itself and sends the window a close
    // event while printing, recording whether that close was accepted.
    ordem.DefineExibicao([&](QWidget*, const std::function<TResultadoRelatorio()>& monta) {
        resultado = monta();
        QCloseEvent fechar;
        QApplication::sendEvent(&ordem, &fechar);
        fechouDurante = fechar.isAccepted();
    });
    // Imprime runs the stub synchronously; afterwards the window is no longer printing and the
    // selection carries button 1's order, Nome.
    ordem.Imprime();
    EXPECT_FALSE(fechouDurante);
    EXPECT_FALSE(ordem.Imprimindo());
    EXPECT_EQ(ordem.Selecao().ordem, TOrdemTrabalhadorRel::Nome);
    EXPECT_EQ(resultado.codigo, "RE0086");  // the employer has no link
}

}  // namespace
