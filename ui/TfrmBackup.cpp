/*
 * Two dialogs run a database backup and a restore. Both build the same layout through Monta. On an
 * Avançar click each makes sure the backup folder exists, asks for a zip path through the
 * replaceable escolheArquivo callback, and then calls FazBackup or RestauraBackup while the
 * buttons are disabled and a status line is shown. Result codes are shown through Informa, and
 * failure details go to the error log. Code "0252" closes the backup window as accepted. A
 * successful restore closes its window once the owner's aoRestaurar hook has run and, for "0478",
 * after an optional inconsistency report.
 */
#include "ui/TfrmBackup.h"

#include <QApplication>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <filesystem>

#include "core/TAplicacao.h"
#include "core/TMensagens.h"
#include "maintenance/TBackup.h"
#include "ui/TCursorOcupado.h"

namespace fs = std::filesystem;

namespace quil::ui {

namespace {

// Both the save dialog and the open dialog use this filter, so each lists only zip files.
const QString kFiltroZip = QStringLiteral("Arquivos Zip (*.zip)");

// Texts, status line and the two buttons shared by both windows.
void Monta(QDialog& d, const QStringList& textos, QLabel*& status, QPushButton*& avancar, QPushButton*& cancelar) {
    // With only the title hint, the frame has no close button or other window buttons, so the
    // window is left through Cancelar (reject) or the code's own accept.
    d.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto* l = new QVBoxLayout(&d);
    l->setContentsMargins(20, 16, 20, 16);
    // Adds one label per text, in the order given, above the status line.
    for (const QString& t : textos) l->addWidget(new QLabel(t, &d));
    status = new QLabel(&d);
    status->setObjectName("lblStatus");
    l->addSpacing(8);
    l->addWidget(status);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    avancar = new QPushButton(QStringLiteral("&Avançar"), &d);
    avancar->setObjectName("btnAvancar");
    cancelar = new QPushButton(QStringLiteral("&Cancelar"), &d);
    cancelar->setObjectName("btnCancelar");
    botoes->addWidget(avancar);
    botoes->addWidget(cancelar);
    l->addLayout(botoes);
    // Only Cancelar is wired here; each window connects Avançar to its own handler.
    QObject::connect(cancelar, &QPushButton::clicked, &d, &QDialog::reject);
}

// Every code passed here gets the "99" prefix, so "0137" is shown as "990137".
void Informa(const std::string& codigo) { MostraMensagem("99" + codigo, mtInformacao, kBotoesOK, mbOK); }

void Status(QLabel* l, const QString& texto) {
    l->setText(texto);
    // Lets the new text paint before a long blocking call, while user input stays queued so clicks
    // cannot reach the window during the work.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace

TfrmBackup::TfrmBackup(TIbxUtils& db, QWidget* pai) : QDialog(pai), db_(db) {
    setObjectName("frmBackup");
    setWindowTitle(QStringLiteral("Backup do Sistema"));
    Monta(*this,
          {QStringLiteral("O Backup permite a geração de uma cópia de segurança\ndos dados cadastrais do sistema."),
           QStringLiteral("Serão armazenados os dados do responsável, empresas \ne empregados.")},
          lblStatus, btnAvancar, btnCancelar);
    connect(btnAvancar, &QPushButton::clicked, this, &TfrmBackup::btnAvancarClick);
    // The callback is replaceable so a file can be chosen without a real dialog; proposto is the
    // full suggested path, folder plus default name.
    escolheArquivo = [this](const QString& proposto) {
        return QFileDialog::getSaveFileName(this, QStringLiteral("Salvar Backup da Base de Dados"), proposto,
                                            kFiltroZip);
    };
}

void TfrmBackup::btnAvancarClick() {
    const TPastas& pastas = TAplicacao::Instancia().Pastas();
    std::error_code ec;
    // Creates the folder on demand; the error code is ignored and the is_directory check below
    // decides whether to go on.
    fs::create_directories(pastas.Backup(), ec);
    if (!fs::is_directory(pastas.Backup(), ec)) return Informa("0137");
    // Suggests the backup folder joined with the default name built from the database.
    QString arquivo = escolheArquivo(QString::fromStdString(pastas.Backup() + "/" + NomeBackupPadrao(db_)));
    // An empty path means the dialog was cancelled, and nothing happens.
    if (arquivo.isEmpty()) return;
    // Adds the extension only when it is missing: "copia" becomes "copia.zip", while "COPIA.ZIP"
    // is kept as typed.
    if (!arquivo.endsWith(QStringLiteral(".zip"), Qt::CaseInsensitive)) arquivo += QStringLiteral(".zip");
    std::string codigo, detalhe;
    {
        // The buttons stay off during the work so a second click cannot start another backup; the
        // block ends the busy state before any message is shown.
        btnAvancar->setEnabled(false);
        btnCancelar->setEnabled(false);
        TCursorOcupado ocupado;
        Status(lblStatus, QStringLiteral("Aguarde geração do Backup!"));
        codigo = FazBackup(db_, pastas, arquivo.toStdString(), detalhe);
        lblStatus->clear();
        btnAvancar->setEnabled(true);
        btnCancelar->setEnabled(true);
    }
    // "0252" is the success code: only other codes log their detail, and only "0252" closes the
    // window as accepted.
    if (codigo != "0252" && !detalhe.empty()) RegistraErroLog(detalhe, "Backup");
    Informa(codigo);
    if (codigo == "0252") accept();
}

TfrmRestaurarBackup::TfrmRestaurarBackup(TIbxUtils& db, int formato, QWidget* pai)
    : QDialog(pai), db_(db), formato_(formato) {
    setObjectName("frmRestaurarBackup");
    setWindowTitle(QStringLiteral("Restaurar Backup"));
    Monta(*this,
          {QStringLiteral("Ao restaurar o backup do sistema, todos os dados\nexistentes serão substituídos."),
           QStringLiteral("Clique em Avançar e selecione o local onde se encontra \no arquivo do backup.")},
          lblStatus, btnAvancar, btnCancelar);
    connect(btnAvancar, &QPushButton::clicked, this, &TfrmRestaurarBackup::btnAvancarClick);
    // Here the callback receives only the folder and returns an existing file chosen there.
    escolheArquivo = [this](const QString& pasta) {
        return QFileDialog::getOpenFileName(this, QStringLiteral("Escolha o Arquivo de Backup"), pasta, kFiltroZip);
    };
}

void TfrmRestaurarBackup::btnAvancarClick() {
    const TPastas& pastas = TAplicacao::Instancia().Pastas();
    std::error_code ec;
    fs::create_directories(pastas.Backup(), ec);
    if (!fs::is_directory(pastas.Backup(), ec)) return Informa("0137");
    const QString arquivo = escolheArquivo(QString::fromStdString(pastas.Backup()));
    if (arquivo.isEmpty()) return;
    TResultadoRestauracao r;
    {
        btnAvancar->setEnabled(false);
        btnCancelar->setEnabled(false);
        Status(lblStatus, QStringLiteral("Aguarde restauração do Backup!"));
        TCursorOcupado ocupado;
        // This confirmation callback runs while RestauraBackup works. It lifts the override cursor
        // so the question shows a normal pointer, asks with Yes as the default, and puts the wait
        // cursor back before returning the answer.
        r = RestauraBackup(db_, pastas, arquivo.toStdString(), formato_, [] {
            QApplication::restoreOverrideCursor();
            const bool sim = MostraMensagem("990477", mtConfirmacao, kBotoesSimNao, mbSim) == mrSim;
            QApplication::setOverrideCursor(Qt::WaitCursor);
            return sim;
        });
        // The owner's hook runs inside the busy block, after the restore has succeeded and before
        // the buttons come back.
        if (r.sucesso) {
            Status(lblStatus, QStringLiteral("Preparando visualização da tela!"));
            if (aoRestaurar) aoRestaurar();
        }
        lblStatus->clear();
        btnAvancar->setEnabled(true);
        btnCancelar->setEnabled(true);
    }
    // The owner reads this through Sucesso(); a failed restore leaves the window open with focus
    // on Cancelar.
    sucesso_ = r.sucesso;
    if (!r.sucesso) {
        if (!r.detalhe.empty()) RegistraErroLog(r.detalhe, "Restauração de backup");
        Informa(r.codigo);
        btnCancelar->setFocus();
        return;
    }
    // "0478" marks a successful restore that found inconsistencies. The user is asked whether to
    // see them, and the report runs only on Yes and only if the owner set mostraInconsistencias.
    if (r.codigo == "0478") {
        if (MostraMensagem("990478", mtConfirmacao, kBotoesSimNao, mbSim) == mrSim && mostraInconsistencias)
            mostraInconsistencias();
    } else {
        Informa(r.codigo);
    }
    accept();
}

}  // namespace quil::ui
