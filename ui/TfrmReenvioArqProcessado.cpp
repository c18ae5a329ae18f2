/*
 * Collects resend requests for processed guides. For each guide the user fills in the type,
 * registration, payment date and eight barcode fields. Incluir copies them into form_, whose
 * Inclui checks them and appends to Lista, and the grid is then rebuilt from that list. Solicitar
 * hands the whole list to a TSolicitacaoReenvio and clears everything on success. Each error
 * arrives as a code from those classes and is shown with an "SP" prefix; a rejected field gets the
 * focus back.
 */
#include "ui/TfrmReenvioArqProcessado.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/Formatacao.h"
#include "core/TMensagens.h"

namespace quil {

TfrmReenvioArqProcessado::TfrmReenvioArqProcessado(TIbxUtils& db, IConectividade& conectividade, QWidget* pai)
    : QDialog(pai), db_(db), conectividade_(conectividade) {
    setObjectName("frmReenvioArqProcessado");
    setWindowTitle(QString::fromUtf8("Solicitação de Reenvio de Guias Processadas na KORVA"));
    tipo_ = new QComboBox(this);
    tipo_->addItems({QStringLiteral("1 - CNPJ"), QStringLiteral("2 - CEI")});
    // No type is chosen at start; CopiaCampos then stores TipoInscricao 0 and MudaTipo applies the
    // first mask.
    tipo_->setCurrentIndex(-1);
    inscricao_ = new QLineEdit(this);
    data_ = new QLineEdit(this);
    data_->setInputMask(QStringLiteral("99/99/9999;_"));
    auto* linha = new QHBoxLayout;
    // One digits-only validator is parented to the dialog and shared by all eight fields.
    const auto* digitos = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this);
    for (int k = 0; k < 8; ++k) {
        barras_[k] = new QLineEdit(this);
        // Even fields (0, 2, 4, 6) take up to 11 digits, and odd ones (1, 3, 5, 7) take one.
        barras_[k]->setMaxLength(k % 2 == 0 ? 11 : 1);
        barras_[k]->setValidator(digitos);
        barras_[k]->setMaximumWidth(k % 2 == 0 ? 110 : 24);
        linha->addWidget(barras_[k]);
        // A full field hands the focus on.
        connect(barras_[k], &QLineEdit::textEdited, this, [this, k](const QString& t) {
            // textEdited fires only on typing, so clearing a field does not move the focus. For
            // example, the 11th digit typed in field 0 jumps to field 1, while field 7 keeps the
            // focus.
            if (t.size() == barras_[k]->maxLength() && k < 7) barras_[k + 1]->setFocus();
        });
    }
    connect(tipo_, &QComboBox::currentIndexChanged, this, [this] { MudaTipo(); });
    auto* campos = new QFormLayout;
    campos->addRow(QString::fromUtf8("Tipo de Inscrição"), tipo_);
    campos->addRow(QString::fromUtf8("Inscrição"), inscricao_);
    campos->addRow(QString::fromUtf8("Data de Pagamento"), data_);
    campos->addRow(QString::fromUtf8("Código de Barras"), linha);

    // Columns 3 and 4 carry the type and the full barcode of each guide; they stay in the grid but
    // are hidden.
    grade_ = new QTableWidget(0, 5, this);
    grade_->setHorizontalHeaderLabels({QString::fromUtf8("Inscrição"), QString::fromUtf8("Data de Pagamento"),
                                       QString::fromUtf8("Código de Barras"), QString(), QString()});
    grade_->setColumnHidden(3, true);
    grade_->setColumnHidden(4, true);
    grade_->horizontalHeader()->setStretchLastSection(false);
    grade_->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    grade_->setEditTriggers(QAbstractItemView::NoEditTriggers);

    incluir_ = new QPushButton(QStringLiteral("&Incluir"), this);
    incluir_->setDefault(true);
    solicitar_ = new QPushButton(QStringLiteral("&Solicitar"), this);
    fechar_ = new QPushButton(QStringLiteral("&Fechar"), this);
    connect(incluir_, &QPushButton::clicked, this, [this] { BtnIncluirClick(); });
    connect(solicitar_, &QPushButton::clicked, this, [this] { BtnSolicitarClick(); });
    connect(fechar_, &QPushButton::clicked, this, &QDialog::reject);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(incluir_);
    botoes->addWidget(solicitar_);
    botoes->addWidget(fechar_);

    auto* principal = new QVBoxLayout(this);
    principal->addLayout(campos);
    principal->addWidget(grade_);
    principal->addLayout(botoes);
    resize(760, 420);
    // Called once so the registration field has a mask before the combo first changes.
    MudaTipo();
}

void TfrmReenvioArqProcessado::MudaTipo() {
    // Each type has its mask; a number typed under the other one goes.
    inscricao_->clear();
    // Index 1 gets the 12-digit mask; index 0 and also -1 (nothing chosen) get the formatted
    // 14-digit mask.
    inscricao_->setInputMask(tipo_->currentIndex() == 1 ? QStringLiteral("999999999999;_")
                                                        : QStringLiteral("99.999.999/9999-99;_"));
}

void TfrmReenvioArqProcessado::CopiaCampos() {
    // Index -1, 0 and 1 become 0, 1 and 2, matching the leading digit of each item.
    form_.TipoInscricao = tipo_->currentIndex() + 1;
    form_.Inscricao = inscricao_->text().toStdString();
    const std::string data = data_->text().toStdString();
    // With nothing typed, the masked field still returns its separators; a text without any digit
    // becomes empty, so the form sees no date.
    form_.DataPagamento = data.find_first_of("0123456789") == std::string::npos ? std::string() : data;
    for (int k = 0; k < 8; ++k) form_.Barras[k] = barras_[k]->text().toStdString();
}

void TfrmReenvioArqProcessado::Foco(int campo) {
    // Any value past cData is taken as a barcode field, offset from cBarras1.
    if (campo == TFormReenvio::cTipo) tipo_->setFocus();
    else if (campo == TFormReenvio::cInscricao) inscricao_->setFocus();
    else if (campo == TFormReenvio::cData) data_->setFocus();
    else barras_[campo - TFormReenvio::cBarras1]->setFocus();
}

void TfrmReenvioArqProcessado::AtualizaGrade() {
    // The grid is rebuilt wholesale from form_.Lista each time, with new items for every cell.
    grade_->setRowCount(static_cast<int>(form_.Lista.size()));
    for (int i = 0; i < static_cast<int>(form_.Lista.size()); ++i) {
        const TGuiaReenvio& g = form_.Lista[i];
        const QString valores[5] = {QString::fromStdString(g.InscricaoTela),
                                    QString::fromStdString(DataTela(g.DataPagamento)),
                                    QString::fromStdString(g.LinhaDigitavel), QString::number(g.TipoInscricao),
                                    QString::fromStdString(g.CodigoBarras)};
        for (int c = 0; c < 5; ++c) grade_->setItem(i, c, new QTableWidgetItem(valores[c]));
    }
    grade_->resizeColumnsToContents();
}

void TfrmReenvioArqProcessado::BtnIncluirClick() {
    CopiaCampos();
    int campo = 0;
    // When a code comes back, Inclui has set campo to the field at fault; an empty code means the
    // guide was appended.
    const std::string codigo = form_.Inclui(campo);
    if (!codigo.empty()) {
        MostraMensagem("SP" + codigo, mtErro, kBotoesOK, mbOK);
        Foco(campo);
        return;
    }
    AtualizaGrade();
    // Fields are cleared only on success, so a rejected guide stays on screen for correcting.
    LimparCampos();
}

void TfrmReenvioArqProcessado::LimparCampos() {
    // Going to -1 fires currentIndexChanged, and so MudaTipo, only when a type was chosen before.
    tipo_->setCurrentIndex(-1);
    inscricao_->clear();
    data_->clear();
    for (QLineEdit* b : barras_) b->clear();
    tipo_->setFocus();
}

void TfrmReenvioArqProcessado::BtnSolicitarClick() {
    // All three buttons are off during the request, so a second click cannot start another.
    for (QPushButton* b : {incluir_, solicitar_, fechar_}) b->setEnabled(false);
    struct Volta {
        TfrmReenvioArqProcessado* j;
        ~Volta() {
            for (QPushButton* b : {j->incluir_, j->solicitar_, j->fechar_}) b->setEnabled(true);
            j->tipo_->setFocus();
        }
    } volta{this};
    if (form_.Lista.empty()) {
        MostraMensagem("SP0088", mtErro, kBotoesOK, mbOK);
        return;
    }
    TSolicitacaoReenvio s(db_, conectividade_);
    // Whether and when the informational notice is shown is left to Solicita, which receives it as
    // a callback.
    if (s.Solicita(form_.Lista, [] { MostraMensagem("SP0243", mtInformacao, kBotoesOK, mbOK); })) {
        form_.Lista.clear();
        AtualizaGrade();
        LimparCampos();
        MostraMensagem("SP0005", mtInformacao, kBotoesOK, mbOK);
    } else if (!s.CodigoMensagem().empty()) {
        MostraMensagem("SP" + s.CodigoMensagem(), mtErro, kBotoesOK, mbOK, s.Erro);
    }
}

}  // namespace quil
