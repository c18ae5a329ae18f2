/*
 * Builds the dialog that collects one month, one year and one remuneration, and on save hands the
 * three typed texts to the owning TFormComplementos for checking. The dialog closes with accept
 * only when ValidaDialogo reports feito. Otherwise the returned message list is shown, and focus
 * moves to the field that the returned code or flag points at. Cancel blanks all three inputs
 * before reject, so Mes, Ano and Remuneracao read empty afterwards.
 */
#include "ui/TfrmAdicionarCompetencia.h"

#include <QComboBox>
#include <QDoubleValidator>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/Datas.h"
#include "core/TMensagens.h"
#include "ui/TFormComplementos.h"

namespace quil::ui {

TfrmAdicionarCompetencia::TfrmAdicionarCompetencia(TFormComplementos& form, QWidget* pai)
    : QDialog(pai), form_(form) {
    setObjectName("frmAdicionarCompetencia");
    setWindowTitle(QStringLiteral("Adicionar Competência"));

    auto* grupo = new QGroupBox(QStringLiteral(" Competência "), this);
    auto* grade = new QGridLayout(grupo);
    cmbMes = new QComboBox(grupo);
    cmbMes->setObjectName("cmbMes");
    // Items are zero-padded to two digits, so month 5 reads "05". The index -1 leaves nothing
    // chosen until the user picks, and Mes() returns an empty string until then.
    for (int m = 1; m <= 12; ++m) cmbMes->addItem(QStringLiteral("%1").arg(m, 2, 10, QLatin1Char('0')));
    cmbMes->setCurrentIndex(-1);
    cmbAno = new QComboBox(grupo);
    cmbAno->setObjectName("cmbAno");
    int ano, mes, dia;
    // Only the year is used: it bounds the year list, which runs from 1967 up to and including the
    // current year from Hoje().
    DecodeDate(Hoje(), ano, mes, dia);
    for (int a = 1967; a <= ano; ++a) cmbAno->addItem(QString::number(a));
    cmbAno->setCurrentIndex(-1);
    edtRemuneracao = new QLineEdit(grupo);
    edtRemuneracao->setObjectName("edtRemuneracao");
    edtRemuneracao->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Accepts 0 to 999999999.99 with at most two decimals, parsed in the Brazilian locale, where
    // the comma is the decimal separator ("1500,50"). Remuneracao() returns the text as typed,
    // without converting it to a number.
    auto* validador = new QDoubleValidator(0, 999999999.99, 2, edtRemuneracao);
    validador->setNotation(QDoubleValidator::StandardNotation);
    validador->setLocale(QLocale(QLocale::Portuguese, QLocale::Brazil));
    edtRemuneracao->setValidator(validador);
    edtRemuneracao->setPlaceholderText(QStringLiteral("0,00"));

    grade->addWidget(new QLabel(QStringLiteral("Mês de Competência"), grupo), 0, 0);
    grade->addWidget(new QLabel(QStringLiteral("Ano"), grupo), 0, 1);
    grade->addWidget(cmbMes, 1, 0);
    grade->addWidget(cmbAno, 1, 1);
    grade->addWidget(new QLabel(QStringLiteral("Remuneração"), grupo), 2, 0, 1, 2);
    grade->addWidget(edtRemuneracao, 3, 0, 1, 2);

    btnSalvar = new QPushButton(QStringLiteral("&Salvar"), this);
    btnSalvar->setObjectName("btnSalvar");
    btnCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    btnCancelar->setObjectName("btnCancelar");
    // As the default button, Save is pressed by Enter anywhere in the dialog.
    btnSalvar->setDefault(true);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch(1);
    botoes->addWidget(btnSalvar);
    botoes->addWidget(btnCancelar);

    auto* raiz = new QVBoxLayout(this);
    raiz->addWidget(grupo);
    raiz->addLayout(botoes);

    connect(btnSalvar, &QPushButton::clicked, this, [this] { btnSalvarClick(); });
    // Cancel clears the fields first, so a caller that reads Mes/Ano/Remuneracao after a rejected
    // dialog gets empty strings instead of the abandoned input.
    connect(btnCancelar, &QPushButton::clicked, this, [this] {
        cmbMes->setCurrentIndex(-1);
        cmbAno->setCurrentIndex(-1);
        edtRemuneracao->clear();
        reject();
    });
}

std::string TfrmAdicionarCompetencia::Mes() const { return cmbMes->currentText().toStdString(); }
std::string TfrmAdicionarCompetencia::Ano() const { return cmbAno->currentText().toStdString(); }
std::string TfrmAdicionarCompetencia::Remuneracao() const { return edtRemuneracao->text().toStdString(); }

void TfrmAdicionarCompetencia::btnSalvarClick() {
    // The rules live in the form; this dialog only reacts to the result.
    const TResultadoComplemento r = form_.ValidaDialogo(Mes(), Ano(), Remuneracao());
    if (r.feito) {
        accept();
        return;
    }
    // The dialog stays open after the message, so the user can correct the input and save again.
    MostraMensagemLista(r.codigo, r.tipo, kBotoesOK, r.parametros, mbOK);
    // Only the last four characters of the code choose the focus, so a prefixed code ending in
    // "0279" matches like "0279". A code shorter than four characters is compared whole. focoNoMes
    // takes precedence over any code.
    const std::string codigo = r.codigo.size() >= 4 ? r.codigo.substr(r.codigo.size() - 4) : r.codigo;
    if (r.focoNoMes || codigo == "0278") cmbMes->setFocus();
    else if (codigo == "0279") cmbAno->setFocus();
    else if (codigo == "0274") edtRemuneracao->setFocus();
}

}  // namespace quil::ui
