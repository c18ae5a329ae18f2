/*
 * Builds the two small search dialogs, one for employers and one for workers, showing only the
 * fields that fit the type. Every edit of a field re-runs Chave, which turns the trimmed field
 * texts into a search key, and Habilita enables "Localizar" only while that key is non-empty.
 * "Localizar" accepts the dialog and "Fechar" rejects it, so the caller reads Chave after exec
 * returns.
 */
#include "ui/TfrmLocalizaChave.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "core/TUtilitarios.h"

namespace quil::ui {

namespace {

// A digits-only field: the validator refuses any non-digit keystroke and maxLength caps the count.
// The validator is parented to the field, so it is destroyed with it.
QLineEdit* Digitos(QWidget* pai, int maximo) {
    auto* e = new QLineEdit(pai);
    e->setMaxLength(maximo);
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), e));
    return e;
}

}  // namespace

TfrmLocalizaChave::TfrmLocalizaChave(Tipo tipo, bool comPis, QWidget* pai) : QDialog(pai), tipo_(tipo) {
    setObjectName(tipo == Tipo::Empresa ? "frmLocalizaEmpresa" : "frmLocalizaTrabalhador");
    setWindowTitle(tipo == Tipo::Empresa ? QStringLiteral("Localizar Empresa") : QStringLiteral("Localizar Trabalhador"));
    auto* raiz = new QVBoxLayout(this);
    auto* campos = new QFormLayout;
    raiz->addLayout(campos);
    if (tipo == Tipo::Empresa) {
        inscricao_ = Digitos(this, 14);
        inscricao_->setObjectName("edtInscricao");
        campos->addRow(QStringLiteral("&Inscrição:"), inscricao_);
        razao_ = new QLineEdit(this);
        razao_->setObjectName("edtRazaoSocial");
        razao_->setMaxLength(40);
        campos->addRow(QStringLiteral("&Razão Social:"), razao_);
    }
    // The worker window always has the PIS field; the employer window has it only when comPis is
    // true.
    if (tipo == Tipo::Trabalhador || comPis) {
        pis_ = Digitos(this, 11);
        pis_->setObjectName("edtPis");
        campos->addRow(QStringLiteral("&PIS/PASEP:"), pis_);
    }
    if (tipo == Tipo::Trabalhador) {
        nome_ = new QLineEdit(this);
        nome_->setObjectName("edtNome");
        nome_->setMaxLength(70);
        campos->addRow(QStringLiteral("&Nome:"), nome_);
    }
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    localizar_ = new QPushButton(QStringLiteral("&Localizar"), this);
    localizar_->setObjectName("btnLocalizar");
    localizar_->setDefault(true);
    auto* fechar = new QPushButton(QStringLiteral("&Fechar"), this);
    fechar->setObjectName("btnFechar");
    botoes->addWidget(localizar_);
    botoes->addWidget(fechar);
    raiz->addLayout(botoes);
    connect(localizar_, &QPushButton::clicked, this, &QDialog::accept);
    connect(fechar, &QPushButton::clicked, this, &QDialog::reject);
    // Only the fields this type created are connected; the rest are still null and are skipped.
    for (QLineEdit* e : {inscricao_, razao_, pis_, nome_})
        if (e) connect(e, &QLineEdit::textChanged, this, &TfrmLocalizaChave::Habilita);
    // Sets the initial state: with every field empty the button starts disabled.
    Habilita();
}

// Fixed order 0 inscrição, 1 razão, 2 PIS, 3 nome; a field the type did not create, or an index
// outside 0..3, gives nullptr.
QLineEdit* TfrmLocalizaChave::Campo(int i) const {
    QLineEdit* campos[] = {inscricao_, razao_, pis_, nome_};
    return i >= 0 && i < 4 ? campos[i] : nullptr;
}

std::string TfrmLocalizaChave::Chave() const {
    auto texto = [](QLineEdit* e) { return e ? e->text().trimmed().toStdString() : std::string(); };
    if (tipo_ == Tipo::Empresa) return ChaveLocalizarEmpresa(texto(inscricao_), texto(razao_), texto(pis_));
    return ChaveLocalizarTrabalhador(texto(pis_), texto(nome_));
}

void TfrmLocalizaChave::Habilita() { localizar_->setEnabled(!Chave().empty()); }

}  // namespace quil::ui
