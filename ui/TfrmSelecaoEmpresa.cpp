/*
 * Lists every employer in the base selection grid and turns the user's choice into a
 * TSelecaoTrabalhadores. Carrega reads the employers through TEmpresa. On each registration item
 * it stores the raw number and a sort key built from type then number. Selecao reads those numbers
 * back from the selected rows. Imprime hands the selection to aoImprimir_ when one is set, and
 * otherwise opens TfrmRelEmpregados modally.
 */
#include "ui/TfrmSelecaoEmpresa.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QTableWidget>

#include "core/Formatacao.h"
#include "registry/TEmpresa.h"
#include "ui/RegrasSelecaoEmpresa.h"
#include "ui/TfrmRelEmpregados.h"

namespace quil::ui {

namespace {

// Custom item roles: kNumero holds the plain number, and kChave holds the composite sort key.
constexpr int kNumero = Qt::UserRole;
constexpr int kChave = Qt::UserRole + 1;

// The registration column sorts as the report orders employers: by type, then number.
class TItemInscricao : public QTableWidgetItem {
public:
    using QTableWidgetItem::QTableWidgetItem;
    bool operator<(const QTableWidgetItem& outro) const override {
        // Only kChave is compared; an item without it counts as 0.
        return data(kChave).toLongLong() < outro.data(kChave).toLongLong();
    }
};

}  // namespace

TfrmSelecaoEmpresa::TfrmSelecaoEmpresa(TIbxUtils& db, QWidget* pai) : TfrmModeloSelecaoEmpresaTrabalhador(pai), db_(db) {
    setObjectName("frmSelecaoEmpresa");
    setWindowTitle(QStringLiteral("Selecionar Empresas"));
    QTableWidget* g = Grade();
    g->setColumnCount(3);
    g->setHorizontalHeaderLabels({QStringLiteral("Inscrição"), QStringLiteral("Razão Social"), QStringLiteral("Tipo")});
    g->setColumnHidden(2, true);
    g->setColumnWidth(0, 150);
    // The employers come by name; the grid shows that order.
    g->horizontalHeader()->setSortIndicator(1, Qt::AscendingOrder);
}

bool TfrmSelecaoEmpresa::Carrega() {
    QTableWidget* g = Grade();
    // Sorting is off while rows are inserted so a row does not move while linha is still being
    // filled.
    g->setSortingEnabled(false);
    g->setRowCount(0);
    TEmpresa empresas(db_);
    const bool ok = empresas.ListaEmpresas();
    if (ok) {
        for (empresas.PrimeiroRegistro(); !empresas.Fim(); empresas.ProximoRegistro()) {
            const int linha = g->rowCount();
            g->insertRow(linha);
            const int64_t numero = empresas.NumeroInscricao();
            const int tipo = empresas.TipoInscricao;
            // Type 1 is formatted from the stored text with FormataCNPJ; any other type is the
            // number padded by Zeros12.
            const std::string inscricao = tipo == 1 ? FormataCNPJ(empresas.Inscricao) : Zeros12(numero);
            auto* item = new TItemInscricao(QString::fromStdString(inscricao));
            item->setData(kNumero, static_cast<qlonglong>(numero));
            // For example, type 1 and number 123 give 100000000000123, while any type 2 key starts
            // at 200000000000000. Every type 1 sorts first as long as numbers stay below 10^14.
            item->setData(kChave, static_cast<qlonglong>(tipo) * 100000000000000LL + numero);
            g->setItem(linha, 0, item);
            g->setItem(linha, 1, new QTableWidgetItem(QString::fromStdString(empresas.RazaoSocial)));
            g->setItem(linha, 2, new QTableWidgetItem(QString::number(tipo)));
        }
    }
    // Called on failure too, so the base sees the emptied grid.
    GradePreenchida();
    return ok;
}

int TfrmSelecaoEmpresa::QuantidadeEmpresas() const { return Grade()->rowCount(); }

TSelecaoTrabalhadores TfrmSelecaoEmpresa::Selecao() const {
    std::vector<int64_t> numeros;
    // The number is read from kNumero rather than the displayed text, so formatting does not
    // matter.
    for (int linha : LinhasSelecionadas()) numeros.push_back(Grade()->item(linha, 0)->data(kNumero).toLongLong());
    return SelecaoDaGrade(CaixaTodas()->isChecked(), numeros, Ordem());
}

void TfrmSelecaoEmpresa::Imprime() {
    // ImprimirHabilitado decides from the row count whether printing may go on at all.
    if (!ImprimirHabilitado(Grade()->rowCount())) return;
    const TSelecaoTrabalhadores selecao = Selecao();
    if (aoImprimir_) {
        aoImprimir_(selecao);
        return;
    }
    TfrmRelEmpregados janela(db_, selecao, this);
    janela.exec();
}

}  // namespace quil::ui
