/*
 * Shows one worker's four components as a grid of labels, each beside a read-only calculation
 * memo, built once in the constructor and refilled by Preenche. Preenche passes the key at atual_
 * to the FuncaoDetalhe given at construction, so the window keeps nothing of the worker beyond the
 * key list. Move sets atual_, refills, and puts the old index back when the fill fails, so the
 * labels and the index always agree. The constructor fills nothing: the caller runs Preenche once
 * to show the first row.
 */
#include "ui/TfrmDetalhesRecolEmp.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <cstdio>
#include <optional>

#include "core/Formatacao.h"
#include "core/TIbxUtils.h"
#include "core/TMensagens.h"
#include "ui/TCursorOcupado.h"

namespace quil::ui {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// Null and non-positive dates both print as an empty label, so an unset due date never shows as a
// day.
QString Data(TDateTime d) { return EhNullDate(d) || d <= 0 ? QString() : Q(DataTela(d)); }

// "##,###,##0.00": thousands with ".", decimals with ",".
QString Valor(double v) { return Q(FormataValor(v)); }

// Zero-padded to 11 digits before formatting, so a PIS stored as 1234 reaches FormataPIS as
// "00000001234".
std::string Pis11(int64_t pis) {
    char b[24];
    std::snprintf(b, sizeof b, "%011lld", static_cast<long long>(pis));
    return b;
}

// Indexed by component i, in the same order as kCodigos in the constructor and Componentes in
// Preenche; the three must stay aligned.
const char* const kGrupos[4] = {"Mês Anterior à Rescisão", "Mês de Rescisão", " Aviso Prévio Indenizado ",
                                "Multa Rescisória"};
// Indexed by item j, as is kNomesItens below; both follow the order of the texts array in
// Preenche.
const char* const kItens[7] = {"Data Devida:", "Remuneração:", "Deposito:", "Jam:",
                               "Contrib. Social:", "Multa:", "Multa Contrib. Social:"};
const char* const kNomesItens[7] = {"DataDevida", "Base", "Deposito", "Jam", "Contribuicao", "Multa",
                                    "MultaContribuicao"};

// Overload of the double Valor: an empty, mouse-selectable label whose object name lets it be
// found by name.
QLabel* Valor(QWidget* pai, const QString& nome) {
    auto* l = new QLabel(pai);
    l->setObjectName(nome);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
}

}  // namespace

TfrmDetalhesRecolEmp::TfrmDetalhesRecolEmp(std::vector<ChaveVinculo> chaves, int atual, FuncaoDetalhe detalha,
                                           QWidget* pai)
    : QDialog(pai), chaves_(std::move(chaves)), atual_(atual), detalha_(std::move(detalha)) {
    setObjectName("frmDetalhesRecolEmp");
    setWindowTitle(QStringLiteral("Detalhes do Recolhimento por Empregado"));
    auto* l = new QVBoxLayout(this);

    auto* empresa = new QGroupBox(QStringLiteral(" Dados da Empresa "));
    auto* fe = new QFormLayout(empresa);
    lblEmpresa_ = Valor(empresa, "lblEmpresa");
    fe->addRow(QStringLiteral("Empresa:"), lblEmpresa_);
    lblDataPagamento_ = Valor(empresa, "lblDataPagamento");
    fe->addRow(QStringLiteral("Data Prevista Pagto:"), lblDataPagamento_);
    l->addWidget(empresa);

    auto* trabalhador = new QGroupBox(QStringLiteral("Dados do Trabalhador"));
    auto* ft = new QGridLayout(trabalhador);
    lblPis_ = Valor(trabalhador, "lblPis");
    lblNome_ = Valor(trabalhador, "lblNome");
    lblMovimentacao_ = Valor(trabalhador, "lblMovimentacao");
    lblAvisoPrevio_ = Valor(trabalhador, "lblAvisoPrevio");
    ft->addWidget(new QLabel(QStringLiteral("PIS/PASEP:")), 0, 0);
    ft->addWidget(lblPis_, 0, 1);
    ft->addWidget(new QLabel(QStringLiteral("Nome:")), 0, 2);
    ft->addWidget(lblNome_, 0, 3);
    ft->addWidget(new QLabel(QStringLiteral("Movimentação:")), 1, 0);
    ft->addWidget(lblMovimentacao_, 1, 1);
    ft->addWidget(new QLabel(QStringLiteral("Tipo de Aviso Prévio:")), 1, 2);
    ft->addWidget(lblAvisoPrevio_, 1, 3);
    ft->setColumnStretch(3, 1);
    l->addWidget(trabalhador);

    // The four components two by two, each with its amounts and, beside them, how they were
    // reached.
    auto* componentes = new QGridLayout;
    // Suffixes for the group, label and memo object names, in component order.
    static constexpr int kCodigos[4] = {406, 407, 408, 400};
    for (int i = 0; i < 4; ++i) {
        auto* g = new QGroupBox(QString::fromUtf8(kGrupos[i]));
        g->setObjectName(QStringLiteral("grp%1").arg(kCodigos[i]));
        auto* lg = new QHBoxLayout(g);
        auto* fv = new QFormLayout;
        fv->setLabelAlignment(Qt::AlignLeft);
        for (int j = 0; j < 7; ++j) {
            // The name joins item stem and code: j=2, i=1 gives "lblDeposito407".
            QLabel* v = Valor(g, QStringLiteral("lbl%1%2").arg(QString::fromLatin1(kNomesItens[j])).arg(kCodigos[i]));
            v->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            v->setMinimumWidth(90);
            valores_[i][j] = v;
            // The last component's second row holds the base of the fine, not a remuneration, so
            // only that label text changes.
            const char* rotulo = (i == 3 && j == 1) ? "Saldo Rescisório:" : kItens[j];
            fv->addRow(QString::fromUtf8(rotulo), v);
        }
        lg->addLayout(fv);
        auto* memoria = new QPlainTextEdit;
        memoria->setObjectName(QStringLiteral("memMemoria%1").arg(kCodigos[i]));
        memoria->setReadOnly(true);
        memoria->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        memoria->setMinimumWidth(300);
        memoria->setToolTip(QStringLiteral("Memória de cálculo"));
        memorias_[i] = memoria;
        lg->addWidget(memoria, 1);
        // Two by two: i=0 and 1 fill row 0, i=2 and 3 fill row 1, through i/2 and i%2.
        componentes->addWidget(g, i / 2, i % 2);
    }
    l->addLayout(componentes, 1);

    auto* totais = new QFormLayout;
    lblTotalTrabalhador_ = Valor(this, "lblTotalTrabalhador");
    lblTotal_ = Valor(this, "lblTotal");
    totais->addRow(QStringLiteral(" Total do Trabalhador"), lblTotalTrabalhador_);
    totais->addRow(QStringLiteral(" Total a Recolher"), lblTotal_);
    auto* rodape = new QHBoxLayout;
    rodape->addLayout(totais);
    rodape->addStretch(1);
    btnAnterior_ = new QPushButton(QStringLiteral("&Anterior"));
    btnAnterior_->setObjectName("btnAnterior");
    btnProximo_ = new QPushButton(QStringLiteral("&Próximo"));
    btnProximo_->setObjectName("btnProximo");
    auto* btnFechar = new QPushButton(QStringLiteral("&Fechar"));
    btnFechar->setObjectName("btnFechar");
    for (QPushButton* b : {btnAnterior_, btnProximo_, btnFechar}) {
        // Without auto-default, focusing one of these buttons does not make it the one Enter
        // presses.
        b->setAutoDefault(false);
        rodape->addWidget(b, 0, Qt::AlignBottom);
    }
    l->addLayout(rodape);

    connect(btnAnterior_, &QPushButton::clicked, this, [this] { Anterior(); });
    connect(btnProximo_, &QPushButton::clicked, this, [this] { Proximo(); });
    connect(btnFechar, &QPushButton::clicked, this, &QDialog::accept);
    // Called last because both buttons must exist; until Preenche runs it reflects only the
    // starting index.
    HabilitaBotoes();
}

bool TfrmDetalhesRecolEmp::Preenche() {
    // An index outside the keys, which includes every index of an empty list, fills nothing and
    // shows no message.
    if (atual_ < 0 || atual_ >= static_cast<int>(chaves_.size())) return false;
    // Declared outside the try so the result outlives the guard, whose scope ends before any
    // message box opens.
    std::optional<TDetalheSimulacao> calculado;
    try {
        TCursorOcupado ocupado;
        calculado = detalha_(chaves_[atual_]);
    } catch (const EBancoDados& e) {
        // Called from the buttons: what went wrong is shown here, never thrown into the toolkit.
        RegistraFalhaBanco(e);
        MostraMensagem("FE0144", mtErro, kBotoesOK, mbOK);
        return false;
    } catch (const std::exception& e) {
        TrataErroAplicacao(e);
        return false;
    }
    // Both catches return, so from here the optional always holds a value.
    const TDetalheSimulacao& d = *calculado;
    // A calculation that ran but refused the row reports its own code and substitutions; the
    // labels keep the previous worker.
    if (!d.Sucesso) {
        MostraMensagemLista(d.Codigo, mtErro, kBotoesOK, d.Substituicoes(), mbOK);
        return false;
    }
    lblEmpresa_->setText(Q(d.Empresa));
    lblDataPagamento_->setText(Data(d.DataPagamento));
    lblPis_->setText(Q(FormataPIS(Pis11(d.Chave.Pis))));
    lblNome_->setText(Q(d.Nome));
    lblMovimentacao_->setText(Data(d.Movimentacao) + QStringLiteral(" - ") + Q(d.CodigoMovimentacao));
    lblAvisoPrevio_->setText(Q(d.AvisoPrevio));
    // The first three components show their own remuneration; the fine component shows its fine
    // base, which is why that row reads "Saldo Rescisório:".
    const double bases[4] = {d.Remuneracao406, d.Remuneracao407, d.Remuneracao408, d.Componentes[3].BaseMulta};
    for (int i = 0; i < 4; ++i) {
        const Componente& k = d.Componentes[i];
        const QString textos[7] = {Data(k.DataDevida), Valor(bases[i]),  Valor(k.Deposito),
                                   Valor(k.Jam),       Valor(k.Contribuicao), Valor(k.Multa),
                                   Valor(k.MultaContribuicao)};
        for (int j = 0; j < 7; ++j) valores_[i][j]->setText(textos[j]);
        QStringList linhas;
        for (const std::string& linha : LinhasMemoria(k)) linhas << Q(linha);
        // One memo line per entry of LinhasMemoria, joined with newlines.
        memorias_[i]->setPlainText(linhas.join(QLatin1Char('\n')));
    }
    lblTotalTrabalhador_->setText(Valor(d.TotalTrabalhador));
    lblTotal_->setText(Valor(d.Total));
    HabilitaBotoes();
    return true;
}

bool TfrmDetalhesRecolEmp::Move(int destino) {
    // Anterior on the first row or Próximo on the last ends here with no change and no message.
    if (destino < 0 || destino >= static_cast<int>(chaves_.size())) return false;
    const int antes = atual_;
    // Set before filling because Preenche reads atual_.
    atual_ = destino;
    if (Preenche()) return true;
    // The failure was shown; the window keeps the worker it showed.
    atual_ = antes;
    // Preenche refreshes the buttons only on success, so the restored index needs it here.
    HabilitaBotoes();
    return false;
}

void TfrmDetalhesRecolEmp::Anterior() { Move(atual_ - 1); }
void TfrmDetalhesRecolEmp::Proximo() { Move(atual_ + 1); }

void TfrmDetalhesRecolEmp::HabilitaBotoes() {
    const int n = static_cast<int>(chaves_.size());
    // With 3 keys: at 0 only Próximo is on, at 2 only Anterior, at 1 both; with one key neither.
    btnAnterior_->setEnabled(n > 1 && atual_ > 0);
    btnProximo_->setEnabled(n >= 2 && atual_ < n - 1);
}

}  // namespace quil::ui
