/*
 * Shows coded message dialogs as modal Qt message boxes, and sends exceptions that escape event
 * handlers, or that end the process, to the application's error handler. InstalaTratamentoGrafico
 * wires it all: it registers the file's single presenter instance, gives the application a way to
 * read the active window's caption and installs the terminate handler. The presenter maps a
 * dialog's button bits to Qt buttons and maps the clicked button back to an answer code.
 */
#include "ui/TApresentadorGrafico.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>
#include <QWidget>
#include <exception>

#include "core/TAplicacao.h"

namespace quil::ui {

int TApresentadorGrafico::Apresenta(const TDialogoMensagem& d) {
    QMessageBox caixa;
    caixa.setWindowTitle(QString::fromStdString(d.titulo));
    caixa.setText(QString::fromStdString(d.texto));
    switch (d.tipo) {
    case mtAtencao: caixa.setIcon(QMessageBox::Warning); break;
    case mtErro: caixa.setIcon(QMessageBox::Critical); break;
    case mtInformacao: caixa.setIcon(QMessageBox::Information); break;
    case mtConfirmacao: caixa.setIcon(QMessageBox::Question); break;
    default: caixa.setIcon(QMessageBox::NoIcon); break;
    }
    std::vector<std::pair<QAbstractButton*, int>> botoes;
    // Bit i of d.botoes offers button i, up to mbAjuda; No, Cancel and No-to-all get the reject
    // role, Help the help role, every other button the accept role.
    for (int i = 0; i <= mbAjuda; ++i) {
        if (!(d.botoes & (1u << i))) continue;
        const QMessageBox::ButtonRole papel = i == mbAjuda ? QMessageBox::HelpRole
                                              : (i == mbNao || i == mbCancelar || i == mbNaoParaTodos)
                                                  ? QMessageBox::RejectRole
                                                  : QMessageBox::AcceptRole;
        QPushButton* b = caixa.addButton(QString::fromUtf8(LegendaBotao(i)), papel);
        botoes.emplace_back(b, i);
        if (i == d.botaoPadrao) caixa.setDefaultButton(b);
    }
    caixa.exec();
    // The kept pairs turn the clicked Qt button back into its button index and then into the
    // answer code.
    for (auto& [b, i] : botoes)
        if (b == caixa.clickedButton()) return RespostaBotao(i);
    // When the box closes without one of the listed buttons clicked, for instance by its close
    // box, the answer is Cancelar if that button was offered, else none.
    return (d.botoes & (1u << mbCancelar)) ? mrCancelar : mrNenhuma;
}

void TApresentadorGrafico::AvisoSistema(const std::string& texto, const std::string& titulo) {
    QMessageBox::critical(QApplication::activeWindow(), QString::fromStdString(titulo), QString::fromStdString(texto));
}

std::string TApresentadorGrafico::NomeJanelaAtiva() {
    QWidget* w = QApplication::activeWindow();
    return w ? w->objectName().toStdString() : std::string();
}

std::string TApresentadorGrafico::NomeControleComFoco() {
    QWidget* w = QApplication::focusWidget();
    return w ? w->objectName().toStdString() : std::string();
}

TAplicacaoQt::TAplicacaoQt(int& argc, char** argv) : QApplication(argc, argv) {}

bool TAplicacaoQt::notify(QObject* receptor, QEvent* evento) {
    // An exception thrown by any receiver's handler is caught here instead of unwinding through
    // the event loop; the event then counts as not handled.
    try {
        return QApplication::notify(receptor, evento);
    } catch (const std::exception& e) {
        TrataErroAplicacao(e);
    } catch (...) {
        TrataErroAplicacao("Erro desconhecido", "desconhecido");
    }
    return false;
}

namespace {
TApresentadorGrafico g_grafico;

// As terminate handler it logs the exception in flight, if there is one, and then aborts, because
// a terminate handler must not return.
[[noreturn]] void AoTerminar() {
    if (auto atual = std::current_exception()) {
        try {
            std::rethrow_exception(atual);
        } catch (const std::exception& e) {
            TrataErroAplicacao(e);
        } catch (...) {
            TrataErroAplicacao("Erro desconhecido", "desconhecido");
        }
    }
    std::abort();
}
}  // namespace

void InstalaTratamentoGrafico() {
    DefineApresentador(&g_grafico);
    TAplicacao::Instancia().DefineTituloJanelaAtiva([] {
        // Widgets may only be asked from the window thread; a background job logs no caption.
        if (!qApp || QThread::currentThread() != qApp->thread()) return std::string();
        QWidget* w = QApplication::activeWindow();
        return w ? w->windowTitle().toStdString() : std::string();
    });
    std::set_terminate(AoTerminar);
}

}  // namespace quil::ui
