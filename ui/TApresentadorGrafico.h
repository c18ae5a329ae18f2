#pragma once
// Coded messages as modal message boxes, and the application object that sends every
// exception escaping an event handler to the error handler.
#include <QApplication>

#include "core/TMensagens.h"

namespace quil::ui {

class TApresentadorGrafico : public TApresentadorMensagens {
public:
    int Apresenta(const TDialogoMensagem& dialogo) override;
    void AvisoSistema(const std::string& texto, const std::string& titulo) override;
    std::string NomeJanelaAtiva() override;
    std::string NomeControleComFoco() override;
};

class TAplicacaoQt : public QApplication {
public:
    TAplicacaoQt(int& argc, char** argv);
    bool notify(QObject* receptor, QEvent* evento) override;
};

// Installs the graphical presenter, the active-window caption for the SQL log and a
// terminate handler that logs before the process ends.
void InstalaTratamentoGrafico();

}  // namespace quil::ui
