/*
 * Drives the backup and restore dialogs end to end against a temporary database. TfrmBackup writes
 * a copy, a row is then changed, and TfrmRestaurarBackup brings the copy back. Each window's
 * escolheArquivo hook chooses the file in place of a file dialog. A presenter records every
 * message the windows show, so the test checks the exact codes in order. The fixture registers its
 * database, presenter and error log as process-wide settings in SetUp and clears them in TearDown.
 */
#include "ui/TfrmBackup.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <filesystem>

#include "core/TMensagens.h"
#include "support/BancoTeste.h"

using namespace quil;
using namespace quil::ui;

namespace {

QApplication& AppBackup() {
    static int argc = 1;
    static char nome[] = "test_ui";
    static char* argv[] = {nome, nullptr};
    // Reuses a QApplication created earlier in the process; only when none exists is one built,
    // and the static pointer keeps it for later calls.
    static QApplication* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app) app = new QApplication(argc, argv);
    return *app;
}

// Yes to every question; keeps the codes shown.
class Respostas : public TApresentadorMensagens {
public:
    std::vector<std::string> codigos;
    int Apresenta(const TDialogoMensagem& d) override {
        codigos.push_back(d.codigo);
        // Answers Yes when the dialog offers that button (bit mbSim of botoes), otherwise OK.
        return (d.botoes & (1u << mbSim)) ? mrSim : mrOk;
    }
    void AvisoSistema(const std::string&, const std::string&) override { codigos.push_back("erro"); }
};

class JanelasBackup : public ::testing::Test {
protected:
    void SetUp() override {
        AppBackup();
        TAplicacao::Instancia().DefinePastaPrograma(banco_.Pastas().programa);
        DefineBancoMensagens(&banco_.db());
        DefineApresentador(&respostas_);
        DefineArquivoLogErro(banco_.Pastas().LogErro());
        // One known employee name, so the restore can be checked by seeing it come back after the
        // update in the test.
        banco_.db().ExecSQL("INSERT INTO QMDTBG03_EMPREGADO (NU_PIS, NO_EMPREGADO) VALUES (12000000011, 'MARIA')");
    }
    void TearDown() override {
        // The globals are unset so nothing later reaches respostas_ or banco_ after this fixture
        // is destroyed.
        DefineApresentador(nullptr);
        DefineBancoMensagens(nullptr);
        DefineArquivoLogErro({});
    }
    std::string Nome() {
        auto r = banco_.db().Query("SELECT NO_EMPREGADO FROM QMDTBG03_EMPREGADO");
        return r->IsEmpty() ? "-" : r->Field(0).AsString();
    }
    teste::BancoTemporario banco_;
    Respostas respostas_;
};

TEST_F(JanelasBackup, GeraERestauraPelasJanelas) {
    // No extension here: the check on the file shows the backup window writes base plus ".zip".
    const std::string base = banco_.Pastas().Backup() + "/copia";
    {
        TfrmBackup w(banco_.db());
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Backup do Sistema"));
        QString proposto;
        w.escolheArquivo = [&](const QString& p) {
            proposto = p;
            return QString();
        };
        w.btnAvancarClick();  // the dialog given up: nothing happens
        EXPECT_TRUE(respostas_.codigos.empty());
        EXPECT_TRUE(proposto.contains(QStringLiteral("QUIL/Backup/ZEVO_db_"))) << proposto.toStdString();
        w.escolheArquivo = [&](const QString&) { return QString::fromStdString(base); };
        w.btnAvancarClick();
        EXPECT_EQ(respostas_.codigos, std::vector<std::string>{"990252"});
        EXPECT_EQ(w.result(), QDialog::Accepted);
        EXPECT_TRUE(std::filesystem::exists(base + ".zip"));
        EXPECT_TRUE(w.btnAvancar->isEnabled());
    }
    banco_.db().ExecSQL("UPDATE QMDTBG03_EMPREGADO SET NO_EMPREGADO = 'OUTRA'");
    respostas_.codigos.clear();
    {
        TfrmRestaurarBackup w(banco_.db(), 0);
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Restaurar Backup"));
        int reconstrucoes = 0;
        // Counts calls to the restore hook; only the successful restore below is expected to reach
        // it.
        w.aoRestaurar = [&] { ++reconstrucoes; };
        w.escolheArquivo = [&](const QString&) { return QString::fromStdString(base + "_nao_existe.zip"); };
        w.btnAvancarClick();
        EXPECT_EQ(respostas_.codigos, std::vector<std::string>{"990251"});
        EXPECT_NE(w.result(), QDialog::Accepted);
        w.escolheArquivo = [&](const QString&) { return QString::fromStdString(base + ".zip"); };
        w.btnAvancarClick();
        // Codes accumulate, so the earlier missing-file code stays first.
        EXPECT_EQ(respostas_.codigos, (std::vector<std::string>{"990251", "990255"}));
        EXPECT_EQ(reconstrucoes, 1);
        EXPECT_TRUE(w.Sucesso());
        EXPECT_EQ(w.result(), QDialog::Accepted);
        // MARIA again: the restored copy replaced the OUTRA written after the backup.
        EXPECT_EQ(Nome(), "MARIA");
    }
}

}  // namespace
