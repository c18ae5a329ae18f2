// Window-wide details: a command that is off says why in the status bar (menu items, toolbar
// buttons, frame buttons), the tree pane takes a share of a growing window, and read-only
// fields of a frame do not look like inputs.
#include <gtest/gtest.h>

#include <QAction>
#include <QEnterEvent>
#include <QPushButton>
#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/TAplicacao.h"
#include "registry/TArvore.h"
#include "registry/TTabelasReferencia.h"
#include "support/BancoTeste.h"
#include "ui/TFrameAbreMovimento.h"
#include "ui/TFramePadrao.h"
#include "ui/TfrmPrincipal.h"

using namespace quil;
using namespace quil::ui;

namespace {

// Kept until the process ends: a shown, styled window leaves the toolkit's pointing device to
// the application's own teardown, which at static destruction time faults in the toolkit.
QApplication& App() {
    if (auto* existente = qobject_cast<QApplication*>(QCoreApplication::instance())) return *existente;
    static int argc = 1;
    static char nome[] = "teste";
    static char* argv[] = {nome, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

// The status bar's text after the pointer enters the widget.
QString AoApontar(QMainWindow& janela, QWidget* w) {
    janela.statusBar()->clearMessage();
    const QPointF p = w->rect().center();
    QEnterEvent entrada(p, p, w->mapToGlobal(p));
    QApplication::sendEvent(w, &entrada);
    return janela.statusBar()->currentMessage();
}

TEST(DetalhesJanela, ComandosDesligadosDizemPorqueEArvoreCresceComAJanela) {
    App();
    teste::BancoTemporario banco;
    TTabelasReferencia tabelas;
    tabelas.Carrega(banco.db());
    banco.db().ExecSQL("INSERT INTO QMDTBG02_EMPRESA (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NO_RAZAO_SOCIAL, "
                       "IC_ESTADO_EMPRESA) VALUES (1, 11111111000191, 'ESCRITORIO CONTABIL', 'R')");
    TAplicacao::Instancia().DefineDataPagamento(NullDate);
    TArvore arvore(banco.db());
    TfrmPrincipal janela(banco.db(), arvore);
    janela.DefineTabelas(&tabelas);
    ASSERT_TRUE(janela.Prepara({}));
    janela.show();
    QCoreApplication::processEvents();

    // The Movimento tab keeps only the general toolbar buttons; the others say where they work.
    janela.SelecionaAba(Aba::Movimento);
    ASSERT_TRUE(janela.SelecionaNo(arvore.NoRaiz()));
    auto* novo = janela.findChild<QToolButton*>("tbtNovo");
    ASSERT_NE(novo, nullptr);
    EXPECT_FALSE(novo->isEnabled());
    EXPECT_EQ(AoApontar(janela, novo), QString::fromUtf8("Disponível na aba Cadastro."));
    // The root's simulation without anyone taking part.
    QAction* simular = janela.Acao(AcaoJanela::SimularTodos);
    EXPECT_FALSE(simular->isEnabled());
    EXPECT_TRUE(simular->statusTip().contains(QString::fromUtf8("participa")));
    // The collection frame without a collection: its buttons tell what to do.
    auto* coleta = janela.findChild<TFrameAbreMovimento*>("frmAbreMovimento1");
    ASSERT_FALSE(coleta->btnFechamento->isEnabled());
    EXPECT_TRUE(AoApontar(janela, coleta->btnFechamento).startsWith(QString::fromUtf8("Nenhuma coleta aberta")));
    // Disabled menu items can be pointed at, so their reason shows.
    for (const char* nome : {"Editar1", "Arquivo1", "pmnParticipar", "pmnDesmarcar", "pmnVinculo"}) {
        auto* m = janela.findChild<QMenu*>(nome);
        ASSERT_NE(m, nullptr) << nome;
        EXPECT_EQ(m->style()->styleHint(QStyle::SH_Menu_AllowActiveAndDisabled, nullptr, m), 1) << nome;
    }

    // A wider window widens the tree too.
    auto* arvorePainel = janela.findChild<QWidget*>("pnlArvore");
    janela.resize(738, 590);
    QCoreApplication::processEvents();
    const int antes = arvorePainel->width();
    janela.resize(1400, 590);
    QCoreApplication::processEvents();
    EXPECT_GT(arvorePainel->width(), antes + 100);
    EXPECT_GE(antes, 240);
    janela.close();
}

// A frame with two fields, one read-only: their backgrounds differ.
class FrameTeste : public TFramePadrao {
public:
    FrameTeste() {
        leitura = new QLineEdit(this);
        leitura->setReadOnly(true);
        edicao = new QLineEdit(this);
        Corpo()->addWidget(leitura);
        Corpo()->addWidget(edicao);
    }
    void CarregaTela() override {}
    QLineEdit* leitura;
    QLineEdit* edicao;
};

TEST(DetalhesJanela, CampoSomenteLeituraNaoPareceEntrada) {
    App();
    FrameTeste f;
    f.resize(300, 200);
    f.show();
    QCoreApplication::processEvents();
    auto fundo = [](QLineEdit* e) { return e->grab().toImage().pixelColor(e->width() / 2, e->height() / 2); };
    EXPECT_NE(fundo(f.leitura), fundo(f.edicao));
    EXPECT_EQ(fundo(f.leitura), f.palette().color(QPalette::Window));
    // Editing again: the field looks like an input.
    f.leitura->setReadOnly(false);
    EXPECT_EQ(fundo(f.leitura), fundo(f.edicao));
}

}  // namespace
