// The progress window waits for the worker, shows its stages and passes the cancel on.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <atomic>
#include <thread>

#include "ui/TfrmProgImporta.h"

using namespace quil;

namespace {

// Builds the QApplication once in function statics; argc and argv must outlive it.
QApplication& App() {
    static int argc = 1;
    static char nome[] = "teste";
    static char* argv[] = {nome, nullptr};
    static QApplication app(argc, argv);
    return app;
}

TEST(ProgressoJanela, MostraEtapasECancelaSemFecharAntesDoFim) {
    App();
    TProgressoCompartilhado p;
    // Four stage labels, the last one empty; the test later expects the fourth label to be hidden.
    p.Prepara(1, "Importação de Folha de Pagamento", {"Validando arquivo", "Validando informações", "Incluindo", ""});
    std::atomic<bool> fim{false};
    // The worker enters stage 1, sets a maximum of 10 and then waits until the cancel is passed to
    // it.
    std::thread trabalhador([&] {
        p.Etapa(1);
        p.DefineMaximo(10);
        while (!p.Cancelado()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        fim = true;
    });
    // The second argument reports whether the worker has finished; the window is expected to stay
    // open until then.
    ui::TfrmProgImporta janela(p, [&] { return fim.load(); });
    bool fechouCedo = false;
    // Runs 200 ms into the modal loop of exec(): it tries to close the window, checks the labels
    // and clicks Cancelar.
    QTimer::singleShot(200, &janela, [&] {
        janela.close();  // the user cannot close it while the job runs
        fechouCedo = !janela.isVisible();
        EXPECT_TRUE(janela.findChild<QLabel*>("LabelInformacao01")->isVisible());
        EXPECT_FALSE(janela.findChild<QLabel*>("LabelInformacao04")->isVisible());
        for (auto* b : janela.findChildren<QPushButton*>())
            if (b->text() == "&Cancelar") b->click();
    });
    // Returns only when the window closes, after the worker has seen the cancel, so join() cannot
    // hang.
    janela.exec();
    trabalhador.join();
    EXPECT_FALSE(fechouCedo);
    EXPECT_TRUE(p.Cancelado());
    EXPECT_EQ(janela.windowTitle(), "Importação de Folha de Pagamento");
}

}  // namespace
