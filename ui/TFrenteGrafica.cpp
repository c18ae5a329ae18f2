#include "ui/TFrenteGrafica.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <QVBoxLayout>

#include "core/TMensagens.h"

namespace quil::ui {

namespace {

// Stand-in windows until the wizard and the main window are built.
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

void PrincipalProvisoria() {
    TAplicacao::Instancia().PreparaJanelaPrincipal();
    QDialog d;
    d.setWindowTitle("ZEVO Eletrônica");
    auto* l = new QVBoxLayout(&d);
    l->addWidget(new QLabel(QString::fromStdString("Janela principal.\nVersão " +
                                                    TAplicacao::Instancia().TextoVersao())));
    auto* b = new QDialogButtonBox(QDialogButtonBox::Close);
    QObject::connect(b, &QDialogButtonBox::rejected, &d, &QDialog::reject);
    l->addWidget(b);
    d.resize(640, 480);
    d.exec();
}

}  // namespace

std::function<void()>& TFrenteGrafica::JanelaEntrada() {
    static std::function<void()> f = EntradaProvisoria;
    return f;
}

std::function<void()>& TFrenteGrafica::JanelaPrincipal() {
    static std::function<void()> f = PrincipalProvisoria;
    return f;
}

void TFrenteGrafica::AvisoSistema(const std::string& texto, const std::string& titulo) {
    QMessageBox::critical(nullptr, QString::fromStdString(titulo), QString::fromStdString(texto));
}

void TFrenteGrafica::TrataErro(const std::exception& erro) { TrataErroAplicacao(erro); }

void TFrenteGrafica::MostraEntrada() { JanelaEntrada()(); }

void TFrenteGrafica::MostraPrincipal() { JanelaPrincipal()(); }

}  // namespace quil::ui
