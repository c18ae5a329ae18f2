/*
 * Asks which group of guides to query and opens the guide query window for it. Filtro maps the
 * checked radio button to a FiltroGuias. btnConsultarClick passes Filtro's answer to
 * CodigoFiltroGuias, which turns it into a message code. With no code, it loads
 * TfrmConsultaGuiasTotal with the filter and shows it only when the load found guides.
 */
#include "ui/TfrmSelecaoGuias.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/TMensagens.h"
#include "ui/RegrasGuias.h"
#include "ui/TfrmConsultaGuiasTotal.h"

namespace quil::ui {

TfrmSelecaoGuias::TfrmSelecaoGuias(TIbxUtils& db, TArvore* arvore, QWidget* pai)
    : QDialog(pai), db_(db), arvore_(arvore) {
    setObjectName("frmSelecaoGuias");
    setWindowTitle(QStringLiteral("Filtro de Pesquisa de Guia"));
    auto* grupo = new QGroupBox(QStringLiteral("Seleção por:"), this);
    auto* lg = new QVBoxLayout(grupo);
    rbProcessadas_ = new QRadioButton(QStringLiteral("Guias Processadas na KORVA"), grupo);
    rbInformativas_ = new QRadioButton(QStringLiteral("Guias de Recolhimento para pagamento"), grupo);
    rbTodas_ = new QRadioButton(QStringLiteral("Todas Guias"), grupo);
    // "Todas Guias" starts checked, so a filter exists from the outset.
    rbTodas_->setChecked(true);
    lg->addWidget(rbProcessadas_);
    lg->addWidget(rbInformativas_);
    lg->addWidget(rbTodas_);
    auto* botoes = new QDialogButtonBox(this);
    QPushButton* consultar = botoes->addButton(QStringLiteral("&Consultar"), QDialogButtonBox::ActionRole);
    consultar->setDefault(true);
    QPushButton* fechar = botoes->addButton(QStringLiteral("&Fechar"), QDialogButtonBox::RejectRole);
    connect(consultar, &QPushButton::clicked, this, &TfrmSelecaoGuias::btnConsultarClick);
    connect(fechar, &QPushButton::clicked, this, &QDialog::reject);
    auto* l = new QVBoxLayout(this);
    l->addWidget(grupo);
    l->addWidget(botoes);
}

bool TfrmSelecaoGuias::Filtro(FiltroGuias& filtro) const {
    // Returns false only when none of the three buttons is checked.
    if (rbProcessadas_->isChecked()) filtro = FiltroGuias::Processadas;
    else if (rbInformativas_->isChecked()) filtro = FiltroGuias::Informativas;
    else if (rbTodas_->isChecked()) filtro = FiltroGuias::Todas;
    else return false;
    return true;
}

void TfrmSelecaoGuias::btnConsultarClick() {
    // Initialised so the variable has a value whatever Filtro returns.
    FiltroGuias filtro = FiltroGuias::Todas;
    const std::string codigo = CodigoFiltroGuias(Filtro(filtro));
    if (!codigo.empty()) {
        MostraMensagem(codigo, mtInformacao, kBotoesOK, mbOK);
        return;
    }
    // The dialog is disabled while Carrega reads, so no second query can start.
    setEnabled(false);
    TfrmConsultaGuiasTotal consulta(db_, arvore_, filtro, this);
    const int guias = consulta.Carrega();
    setEnabled(true);
    // A negative count shows nothing here; zero shows GR0087.
    if (guias <= 0) {
        if (guias == 0) MostraMensagem("GR0087", mtInformacao, kBotoesOK, mbOK);
        return;
    }
    consulta.exec();
}

}  // namespace quil::ui
