#pragma once
// A report command of a window: the report is built under the hourglass, then shown in the
// preview or answered with its empty-result message. A database failure while reading its rows
// is logged and shown as "RE0144" with the engine's words.
#include <functional>

#include "reports/CatalogoRelatorios.h"

class QWidget;

namespace quil::ui {

void ExibeRelatorio(QWidget* pai, const std::function<TResultadoRelatorio()>& monta);

}  // namespace quil::ui
