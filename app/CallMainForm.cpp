/*
 * Runs the whole application modally and returns an exit code. A QApplication is created only when
 * the host process has none, and the toolkit's Brazilian Portuguese translation is installed when
 * it loads. The application singleton then runs with a graphical front; SemIni and ErroAbertura
 * give 1 and every other result gives 0.
 */
#include "app/CallMainForm.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <memory>

#include "core/TAplicacao.h"
#include "ui/TApresentadorGrafico.h"
#include "ui/TFrenteGrafica.h"

extern "C" QUIL_EXPORT int CallMainForm() {
    std::unique_ptr<QApplication> propria;
    if (!QApplication::instance()) {
        // These are static because QApplication keeps references to argc and argv, so they must
        // outlive it.
        static int argc = 1;
        static char nome[] = "quil";
        static char* argv[] = {nome, nullptr};
        propria = std::make_unique<quil::ui::TAplicacaoQt>(argc, argv);
    }
    // Standard dialogs and buttons of the toolkit in Portuguese.
    static QTranslator traducao;
    if (traducao.load(QLocale(QLocale::Portuguese, QLocale::Brazil), "qtbase", "_",
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&traducao);
    quil::ui::InstalaTratamentoGrafico();
    quil::ui::TFrenteGrafica frente;
    auto r = quil::TAplicacao::Instancia().Executa(frente);
    using R = quil::TAplicacao::Resultado;
    return (r == R::SemIni || r == R::ErroAbertura) ? 1 : 0;
}
