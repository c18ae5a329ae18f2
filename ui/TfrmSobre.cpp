/*
 * Builds the fixed-size "Sobre" box: a bold title, the version line, the FGTS index table's
 * validity under its caption, and a centred OK button that accepts the dialog. The text comes only
 * from the two constructor arguments. An empty vigencia leaves its label blank.
 */
#include "ui/TfrmSobre.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace quil::ui {

TfrmSobre::TfrmSobre(const std::string& versao, const std::string& vigencia, QWidget* pai) : QDialog(pai) {
    setObjectName("frmSobre");
    setWindowTitle(QStringLiteral("Sobre o ZEVO"));
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(24, 18, 24, 14);
    auto* sistema = new QLabel(QStringLiteral("Sistema ZEVO Eletrônica"));
    QFont f = sistema->font();
    f.setBold(true);
    // Scales the default size by 1.3, so a 9-point font becomes 11.7 points.
    f.setPointSizeF(f.pointSizeF() * 1.3);
    sistema->setFont(f);
    sistema->setObjectName("lblSistema");
    l->addWidget(sistema);
    auto* lblVersao = new QLabel(QStringLiteral("Versão ") + QString::fromStdString(versao));
    lblVersao->setObjectName("lblVersao");
    l->addWidget(lblVersao);
    l->addSpacing(10);
    l->addWidget(new QLabel(QStringLiteral("Tabela de Índices do FGTS - Vigência:")));
    auto* lblVigencia = new QLabel(QString::fromStdString(vigencia));
    lblVigencia->setObjectName("lblVigencia");
    l->addWidget(lblVigencia);
    l->addSpacing(12);
    auto* linha = new QHBoxLayout;
    linha->addStretch(1);
    auto* ok = new QPushButton(QStringLiteral("&OK"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    linha->addWidget(ok);
    linha->addStretch(1);
    l->addLayout(linha);
    // The height is what the layout asks for, and the width is that hint or 340, whichever is
    // larger.
    setFixedSize(sizeHint().expandedTo(QSize(340, 0)));
}

}  // namespace quil::ui
