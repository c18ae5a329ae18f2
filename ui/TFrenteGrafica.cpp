#include "ui/TFrenteGrafica.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMessageBox>
#include <QVBoxLayout>

#include "core/TMensagens.h"
#include "registry/TArvore.h"
#include "ui/TfrmPrincipal.h"

namespace quil::ui {

namespace {

// Stand-in window until the first-run wizard is built.
void EntradaProvisoria() {
    QDialog d;
    d.setWindowTitle("ZEVO Eletrônica - Primeiro uso");
    auto* l = new QVBoxLayout(&d);
    l->addWidget(new QLabel("Nenhum empregador cadastrado.\n"
                            "O assistente de primeiro uso ainda não está disponível nesta versão."));
    auto* b = new QDialogButtonBox(QDialogButtonBox::Close);
    QObject::connect(b, &QDialogButtonBox::rejected, &d, &QDialog::reject);
    l->addWidget(b);
    d.resize(480, 160);
    d.exec();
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
    static std::function<void()> f = EntradaProvisoria;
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
