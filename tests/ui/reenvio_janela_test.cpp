// The resend request window: the fields reach the list through the form's checks, the grid
// keeps the type and the 44-digit barcode in hidden columns; a picture of it for review.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTableWidget>

#include "guides/CodigoBarras.h"
#include "support/BancoTeste.h"
#include "transmission/TConectividadeLocal.h"
#include "ui/TfrmReenvioArqProcessado.h"

using namespace quil;

TEST(ReenvioJanela, GuiaDigitadaEntraNaListaComColunasOcultas) {
    int argc = 1;
    char nome[] = "teste";
    char* argv[] = {nome};
    QApplication app(argc, argv);
    teste::BancoTemporario banco;
    TConectividadeLocal con(banco.Pastas().Quil() + "tev");
    TfrmReenvioArqProcessado j(banco.db(), con);
    j.Tipo()->setCurrentIndex(0);
    j.Inscricao()->setText("11222333000181");
    j.Data()->setText("15052024");
    const std::string l = FormataLinhaDigitavel(CodigoBarrasGuia(123456, EncodeDate(2024, 5, 15), "12345678901234567"));
    for (int k = 0; k < 4; ++k) {
        j.Barras(2 * k)->setText(QString::fromStdString(l.substr(12 * k, 11)));
        j.Barras(2 * k + 1)->setText(QString::fromStdString(l.substr(12 * k + 11, 1)));
    }
    j.BtnIncluirClick();
    ASSERT_EQ(j.Grade()->rowCount(), 1);
    EXPECT_EQ(j.Grade()->item(0, 0)->text(), QString("11.222.333/0001-81"));
    EXPECT_EQ(j.Grade()->item(0, 2)->text().size(), 55);
    EXPECT_TRUE(j.Grade()->isColumnHidden(3));
    EXPECT_EQ(j.Grade()->item(0, 4)->text().toStdString(), BarrasDaLinha(l));
    EXPECT_EQ(j.Tipo()->currentIndex(), -1);
    j.show();
    j.grab().save("/tmp/quil_reenvio.png");
}
