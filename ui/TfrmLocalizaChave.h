#pragma once
// The small search windows of the query screens: "Localizar Empresa" (registration, company
// name and, where it serves, PIS) and "Localizar Trabalhador" (PIS, name). Each answers a
// search key, "INSCRICAO-…", "RAZAO-…", "PIS/PASEP-…" or "NOME-…", from its first filled field.
#include <QDialog>
#include <string>

class QLineEdit;
class QPushButton;

namespace quil::ui {

class TfrmLocalizaChave : public QDialog {
    Q_OBJECT
public:
    enum class Tipo { Empresa, Trabalhador };
    // comPis: the employer window also offers the PIS.
    explicit TfrmLocalizaChave(Tipo tipo, bool comPis = true, QWidget* pai = nullptr);

    // The key of the filled fields; empty when none is filled.
    std::string Chave() const;
    QLineEdit* Campo(int i) const;

private:
    void Habilita();

    Tipo tipo_;
    QLineEdit* inscricao_ = nullptr;
    QLineEdit* razao_ = nullptr;
    QLineEdit* pis_ = nullptr;
    QLineEdit* nome_ = nullptr;
    QPushButton* localizar_ = nullptr;
};

}  // namespace quil::ui
