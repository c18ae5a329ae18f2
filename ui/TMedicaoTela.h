#pragma once
// Timing of what the user waits for, for the benchmarks (bench/janela_localizar.sh). With the
// environment variable QUIL_MEDICAO the window measures one thing, prints it and closes:
//   QUIL_MEDICAO=janela          the first paint of the tree with its employers, counted from
//                                the start of the process;
//   QUIL_MEDICAO=localizar:TEXTO after that, "Localizar" of the workers named TEXTO: from the
//                                click on the search button to the first paint of result rows.
//   QUIL_MEDICAO=abertura:DATA   after that, the "&Movimento" tab with the collection frame, then
//                                "&Nova Abertura" with DATA and "&Salvar": from the click to the
//                                question that follows and to the window usable again.
// Only object names are used, so the measurement does not depend on how the window is built.
class QWidget;

namespace quil::ui {

// Arms the measurement named by QUIL_MEDICAO on the main window (nothing when it is unset).
void InstalaMedicao(QWidget* janela);

}  // namespace quil::ui
