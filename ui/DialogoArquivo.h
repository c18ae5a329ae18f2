#pragma once
// The open dialog of the file commands: it stays open until the chosen file passes the
// command's rule (a folder is opened as usual).
#include <QString>
#include <functional>

class QWidget;

namespace quil::ui {

// The chosen file, or an empty text when the user gave up.
QString EscolheArquivo(QWidget* pai, const QString& titulo, const QString& filtro, const QString& nomePadrao,
                       std::function<bool(const QString&)> aceita);

}  // namespace quil::ui
