/*
 * Runs a report builder under a busy cursor and hands its result to the preview; a database
 * exception from the builder is logged and reported instead.
 */
#include "ui/ExibeRelatorio.h"

#include "core/TIbxUtils.h"
#include "core/TMensagens.h"
#include "ui/TCursorOcupado.h"
#include "ui/TQReportPreview.h"

namespace quil::ui {

void ExibeRelatorio(QWidget* pai, const std::function<TResultadoRelatorio()>& monta) {
    TResultadoRelatorio resultado;
    try {
        // The guard ends with the try block, before any message or preview; exceptions other than
        // EBancoDados pass through.
        TCursorOcupado ocupado;
        resultado = monta();
    } catch (const EBancoDados& e) {
        RegistraFalhaBanco(e);
        MostraMensagem("RE0144", mtErro, kBotoesOK, mbOK);
        return;
    }
    MostraRelatorio(pai, resultado);
}

}  // namespace quil::ui
