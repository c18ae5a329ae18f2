#pragma once
// About box: the system's name, version and the validity of the index table in use.
#include <QDialog>
#include <string>

namespace quil::ui {

class TfrmSobre : public QDialog {
    Q_OBJECT
public:
    // versao: the version text with its date; vigencia: "DD/MM/YYYY à DD/MM/YYYY" (may be empty).
    TfrmSobre(const std::string& versao, const std::string& vigencia, QWidget* pai = nullptr);
};

}  // namespace quil::ui
