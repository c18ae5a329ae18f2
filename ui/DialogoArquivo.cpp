/*
 * Runs a modal open dialog for one existing file that closes only when the chosen path passes a
 * caller-given rule. EscolheArquivo builds the dialog, preselects an optional default name and
 * returns the chosen path, or an empty text.
 */
#include "ui/DialogoArquivo.h"

#include <QFileDialog>
#include <QFileInfo>

namespace quil::ui {

namespace {

class DialogoArquivo : public QFileDialog {
public:
    DialogoArquivo(QWidget* pai, const QString& titulo, const QString& filtro, std::function<bool(const QString&)> aceita)
        : QFileDialog(pai, titulo, QString(), filtro), aceita_(std::move(aceita)) {
        setOption(QFileDialog::DontUseNativeDialog);
        setFileMode(QFileDialog::ExistingFile);
        setAcceptMode(QFileDialog::AcceptOpen);
    }

protected:
    void accept() override {
        const QStringList escolhidos = selectedFiles();
        // A folder is opened as usual; a file must pass the rule, else the dialog stays.
        if (escolhidos.size() == 1 && QFileInfo(escolhidos.first()).isDir()) {
            QFileDialog::accept();
            return;
        }
        // A rejected file, or more than one path, leaves the dialog open without a message; the
        // rule only ever sees a single path.
        if (escolhidos.size() == 1 && aceita_(escolhidos.first())) QFileDialog::accept();
    }

private:
    std::function<bool(const QString&)> aceita_;
};

}  // namespace

QString EscolheArquivo(QWidget* pai, const QString& titulo, const QString& filtro, const QString& nomePadrao,
                       std::function<bool(const QString&)> aceita) {
    DialogoArquivo d(pai, titulo, filtro, std::move(aceita));
    if (!nomePadrao.isEmpty()) d.selectFile(nomePadrao);
    // Cancelling, or accepting with nothing selected, yields an empty text.
    if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty()) return {};
    return d.selectedFiles().first();
}

}  // namespace quil::ui
