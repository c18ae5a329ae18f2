#include "ui/TFrenteGrafica.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <cstdlib>
#include <string>

#include "core/TMensagens.h"
#include "registry/TArvore.h"
#include "ui/TfrmEntrada.h"
#include "ui/TfrmPrincipal.h"

namespace quil::ui {

namespace {

// The first-run wizard on the program's database.
void Entrada() {
    TAplicacao& app = TAplicacao::Instancia();
    TfrmEntrada janela(app.BD(), TArvore::Instancia());
    const char* captura = std::getenv("QUIL_CAPTURA");
    if (captura && std::string(captura) == "entrada-cadastro") {
        // The screenshot run: the registration form open.
        QTimer::singleShot(0, &janela, [&janela] {
            janela.SelecionaOpcao(TfrmEntrada::opResponsavel);
            janela.btnAvancarClick();
        });
    }
    janela.exec();
}

// The main window: prepared under the splash, shown until the user leaves it. Leaving it
// is the program's orderly end, however the window is closed.
void Principal() {
    TAplicacao& app = TAplicacao::Instancia();
    TfrmPrincipal janela(app.BD(), TArvore::Instancia());
    janela.DefineEncerramento([] { TAplicacao::Instancia().Encerra(); });
    // The window shows its employers first and reads the links right after.
    janela.Prepara([&app] { app.PreparaJanelaPrincipal(); }, true);
    janela.ExecutaModal();
}

}  // namespace

std::function<void()>& TFrenteGrafica::JanelaEntrada() {
    static std::function<void()> f = Entrada;
    return f;
}

std::function<void()>& TFrenteGrafica::JanelaPrincipal() {
    static std::function<void()> f = Principal;
    return f;
}

void TFrenteGrafica::AvisoSistema(const std::string& texto, const std::string& titulo) {
    QMessageBox::critical(nullptr, QString::fromStdString(titulo), QString::fromStdString(texto));
}

void TFrenteGrafica::TrataErro(const std::exception& erro) { TrataErroAplicacao(erro); }

void TFrenteGrafica::MostraEntrada() { JanelaEntrada()(); }

void TFrenteGrafica::MostraPrincipal() { JanelaPrincipal()(); }

}  // namespace quil::ui
