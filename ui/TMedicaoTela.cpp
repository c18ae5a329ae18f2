/*
 * Times the main window on runs started with QUIL_MEDICAO set, prints the results and then closes
 * the window. InstalaMedicao arms an AposPintura on the registry tree. Once the tree paints with
 * its root expanded and filled, it prints the time since the process started. Then, by the
 * variable's prefix, it times the Localizar search or a new opening. The timers are posted before
 * a modal dialog opens, because they run inside that dialog's own event loop. Every path ends in
 * Encerra.
 */
#include "ui/TMedicaoTela.h"

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTimer>
#include <QTreeView>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

namespace quil::ui {

namespace {

double Agora() {
    timespec t{};
    // CLOCK_BOOTTIME counts from boot, the same origin as the start time in /proc. tv_sec 12 with
    // tv_nsec 250000000 gives 12.25.
    clock_gettime(CLOCK_BOOTTIME, &t);
    return t.tv_sec + t.tv_nsec / 1e9;
}

// Seconds since the process started (its start time in clock ticks since boot).
double DesdeInicioProcesso() {
    std::ifstream f("/proc/self/stat");
    std::string linha;
    std::getline(f, linha);
    // The command name may hold blanks: the fields are counted after its closing parenthesis.
    std::istringstream campos(linha.substr(linha.rfind(')') + 2));
    std::string campo;
    for (int i = 3; i <= 22 && campos >> campo; ++i) {
    }
    return Agora() - std::atof(campo.c_str()) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Calls `pronto` once, right after the first paint of the view's viewport for which `condicao`
// holds; then stops listening.
class AposPintura : public QObject {
public:
    // The watcher is the view's child and lives as long as the view, even after it stops
    // listening.
    AposPintura(QAbstractItemView* vista, std::function<bool()> condicao, std::function<void()> pronto)
        : QObject(vista), vista_(vista), condicao_(std::move(condicao)), pronto_(std::move(pronto)) {
        vista->viewport()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* alvo, QEvent* evento) override {
        // The condition is asked at each viewport paint until it holds. Painting is never blocked.
        if (!feito_ && alvo == vista_->viewport() && evento->type() == QEvent::Paint && condicao_()) {
            feito_ = true;
            vista_->viewport()->removeEventFilter(this);
            // Once the paint has been done and shown.
            QTimer::singleShot(0, vista_, pronto_);
        }
        return false;
    }

private:
    QAbstractItemView* vista_;
    std::function<bool()> condicao_;
    std::function<void()> pronto_;
    bool feito_ = false;
};

void Encerra(QWidget* janela) {
    // Two posted steps: any modal QDialog is rejected first, and the window closes on a later
    // turn, once that dialog's loop has returned.
    QTimer::singleShot(0, janela, [janela] {
        if (QWidget* modal = QApplication::activeModalWidget())
            if (auto* d = qobject_cast<QDialog*>(modal)) d->reject();
        QTimer::singleShot(0, janela, [janela] { janela->close(); });
    });
}

void MedeLocalizar(QWidget* janela, const QString& texto) {
    auto* acao = janela->findChild<QAction*>("actLocalizar");
    if (!acao) {
        std::fprintf(stderr, "medição: comando Localizar não encontrado\n");
        Encerra(janela);
        return;
    }
    // The dialog is modal: it is driven from the event loop it runs.
    QTimer::singleShot(0, janela, [janela, texto] {
        // This runs inside the Localizar dialog's loop, so that dialog is the active modal widget.
        // If any control is missing, the run ends.
        QWidget* d = QApplication::activeModalWidget();
        auto* conteudo = d ? d->findChild<QLineEdit*>("edtConteudo") : nullptr;
        auto* trabalhador = d ? d->findChild<QRadioButton*>("rbTrabalhador") : nullptr;
        auto* botao = d ? d->findChild<QPushButton*>("btnLocalizar") : nullptr;
        auto* grade = d ? d->findChild<QAbstractItemView*>("grdResultado") : nullptr;
        if (!conteudo || !trabalhador || !botao || !grade) {
            std::fprintf(stderr, "medição: diálogo Localizar não encontrado\n");
            Encerra(janela);
            return;
        }
        trabalhador->setChecked(true);
        conteudo->setText(texto);
        // inicio is set after the watcher is armed and just before the click, so the time covers
        // the search and the first paint that shows rows.
        auto inicio = std::make_shared<double>(0);
        new AposPintura(
            grade, [grade] { return grade->model() && grade->model()->rowCount() > 0; },
            [janela, grade, inicio, texto] {
                std::printf("localizar \"%s\": %d linhas na grade, primeira pintura em %.3f s após o clique\n",
                            texto.toUtf8().constData(), grade->model()->rowCount(), Agora() - *inicio);
                std::fflush(stdout);
                Encerra(janela);
            });
        *inicio = Agora();
        botao->click();
    });
    acao->trigger();
}

// The collection opened again from the window: the "&Movimento" tab with the root's frame, then
// "&Nova Abertura", the date and "&Salvar" until the window is usable again (the question that
// follows a save is answered No as soon as it is up).
void MedeAbertura(QWidget* janela, const QString& data) {
    QTimer::singleShot(0, janela, [janela, data] {
        auto* abas = janela->findChild<QTabBar*>("TabTreeView");
        QWidget* frame = janela->findChild<QWidget*>("frmAbreMovimento1");
        auto* nova = frame ? frame->findChild<QPushButton*>("btnNovaAbertura") : nullptr;
        auto* salvar = frame ? frame->findChild<QPushButton*>("btnSalvar") : nullptr;
        auto* campo = frame ? frame->findChild<QLineEdit*>("edtDataPagamento") : nullptr;
        if (!abas || !nova || !salvar || !campo) {
            std::fprintf(stderr, "medição: quadro de abertura não encontrado\n");
            Encerra(janela);
            return;
        }
        const double inicio = Agora();
        // processEvents lets the tab switch settle before its time is taken.
        abas->setCurrentIndex(1);
        QApplication::processEvents();
        const double aba = Agora() - inicio;
        nova->click();
        campo->setText(data);
        auto pergunta = std::make_shared<double>(-1);
        auto titulo = std::make_shared<QString>();
        const double clique = Agora();
        // Posted before the save, so it runs inside the loop of the question the save opens: it
        // records the delay and the title, then rejects the dialog. With no dialog, -1 and an
        // empty title are printed.
        QTimer::singleShot(0, janela, [pergunta, titulo, clique] {
            if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                *pergunta = Agora() - clique;
                *titulo = d->windowTitle();
                d->reject();
            }
        });
        salvar->click();
        const double volta = Agora() - clique;
        std::printf("abertura: aba Movimento com o quadro em %.3f s; salvar %s: diálogo \"%s\" em %.3f s, "
                    "janela de volta em %.3f s após o clique\n",
                    aba, data.toUtf8().constData(), titulo->toUtf8().constData(), *pergunta, volta);
        std::fflush(stdout);
        Encerra(janela);
    });
}

}  // namespace

void InstalaMedicao(QWidget* janela) {
    const char* pedido = std::getenv("QUIL_MEDICAO");
    // If the variable is unset or empty, nothing is installed.
    if (!pedido || !*pedido) return;
    const QString p = QString::fromUtf8(pedido);
    auto* arvore = janela->findChild<QTreeView*>("tvCadastro");
    if (!arvore) return;
    new AposPintura(
        arvore,
        [arvore] {
            QAbstractItemModel* m = arvore->model();
            const QModelIndex raiz = m ? m->index(0, 0) : QModelIndex();
            return raiz.isValid() && arvore->isExpanded(raiz) && m->rowCount(raiz) > 0;
        },
        [janela, arvore, p] {
            std::printf("janela: árvore com %d empregadores pintada em %.3f s desde o início do processo\n",
                        arvore->model()->rowCount(arvore->model()->index(0, 0)), DesdeInicioProcesso());
            std::fflush(stdout);
            // The argument follows the prefix ("localizar:" is 10 characters, "abertura:" is 9),
            // so "localizar:abc" searches for "abc". Any other value only closes the window.
            if (p.startsWith(QStringLiteral("localizar:"))) MedeLocalizar(janela, p.mid(10));
            else if (p.startsWith(QStringLiteral("abertura:"))) MedeAbertura(janela, p.mid(9));
            else Encerra(janela);
        });
}

}  // namespace quil::ui
