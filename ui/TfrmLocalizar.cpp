#include "ui/TfrmLocalizar.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/Formatacao.h"
#include "core/TMensagens.h"
#include "registry/TEmpresa.h"
#include "registry/TTrabalhador.h"
#include "registry/TVinculo.h"

namespace quil::ui {

namespace {

std::string Maiusculas(const std::string& texto) {
    return QString::fromStdString(texto).trimmed().toUpper().toStdString();
}

}  // namespace

AlvoBusca AlvoDaChave(ChaveBusca chave, AlvoBusca escolhido) {
    switch (chave) {
    case ChaveBusca::CNPJ:
    case ChaveBusca::CEI: return AlvoBusca::Empresa;
    case ChaveBusca::PIS: return AlvoBusca::Trabalhador;
    default: return escolhido;
    }
}

int TamanhoMaximoBusca(ChaveBusca chave, AlvoBusca alvo) {
    switch (chave) {
    case ChaveBusca::CNPJ: return 14;
    case ChaveBusca::CEI: return 12;
    case ChaveBusca::PIS: return 11;
    default: return alvo == AlvoBusca::Empresa ? 115 : 70;
    }
}

std::vector<std::string> CabecalhosBusca(AlvoBusca alvo) {
    if (alvo == AlvoBusca::Empresa) return {"Razão Social", "Inscrição"};
    return {"Nome", "PIS/PASEP", "Data Admissão"};
}

std::vector<TLinhaLocalizar> Localiza(TIbxUtils& db, ChaveBusca chave, AlvoBusca alvo, const std::string& conteudo,
                                      const TTabelasReferencia* tabelas) {
    std::vector<TLinhaLocalizar> r;
    alvo = AlvoDaChave(chave, alvo);
    if (alvo == AlvoBusca::Empresa) {
        TEmpresa empresa(db);
        empresa.DefineTabelas(tabelas);
        bool ok;
        if (chave == ChaveBusca::Nome) {
            ok = empresa.ListaPorRazao(Maiusculas(conteudo));
        } else {
            const std::string digitos = Digitos(conteudo);
            if (digitos.empty()) return r;
            ok = empresa.CarregaEmpresa(chave == ChaveBusca::CNPJ ? 1 : 2, ParaInteiro64(digitos));
        }
        if (!ok || !empresa.TemConjunto()) return r;
        for (empresa.PrimeiroRegistro(); !empresa.Fim(); empresa.ProximoRegistro()) {
            TLinhaLocalizar l;
            const int64_t numero = empresa.NumeroInscricao();
            l.colunas = {empresa.RazaoSocial, empresa.TipoInscricao == 1 ? FormataInscricao(1, numero)
                                                                          : std::to_string(numero)};
            l.resultado.tipo = TResultadoLocalizar::Empresa;
            l.resultado.chave.TipoInscricao = empresa.TipoInscricao;
            l.resultado.chave.Inscricao = numero;
            r.push_back(std::move(l));
        }
        return r;
    }
    TTrabalhador trabalhador(db);
    trabalhador.DefineTabelas(tabelas);
    const bool ok = chave == ChaveBusca::PIS ? trabalhador.CarregaPorPis(Digitos(conteudo))
                                             : trabalhador.CarregaPorNome(Maiusculas(conteudo));
    if (!ok || !trabalhador.TemConjunto()) return r;
    for (trabalhador.PrimeiroRegistro(); !trabalhador.Fim(); trabalhador.ProximoRegistro()) {
        const ChaveVinculo c = trabalhador.Vinculo().Chave;
        TLinhaLocalizar l;
        l.colunas = {trabalhador.Nome, FormataPIS(std::to_string(c.Pis)), DataTela(c.Admissao)};
        l.resultado.tipo = TResultadoLocalizar::Vinculo;
        l.resultado.chave = c;
        r.push_back(std::move(l));
    }
    return r;
}

TfrmLocalizar::TfrmLocalizar(TIbxUtils& db, const TTabelasReferencia* tabelas, QWidget* pai)
    : QDialog(pai), db_(db), tabelas_(tabelas) {
    setObjectName("frmLocalizar");
    setWindowTitle(QStringLiteral("Localizar Empresa/Trabalhador"));
    auto* l = new QVBoxLayout(this);

    auto* criterios = new QFormLayout;
    cbxChave_ = new QComboBox;
    cbxChave_->setObjectName("cbxChave");
    cbxChave_->addItems({QStringLiteral("Nome"), QStringLiteral("CNPJ"), QStringLiteral("CEI"),
                         QStringLiteral("PIS/PASEP")});
    criterios->addRow(QStringLiteral("Pesquisar por:"), cbxChave_);

    auto* alvos = new QHBoxLayout;
    rbEmpresa_ = new QRadioButton(QStringLiteral("Empresa"));
    rbEmpresa_->setObjectName("rbEmpresa");
    rbTrabalhador_ = new QRadioButton(QStringLiteral("Trabalhador"));
    rbTrabalhador_->setObjectName("rbTrabalhador");
    rbEmpresa_->setChecked(true);
    auto* grupo = new QButtonGroup(this);
    grupo->addButton(rbEmpresa_);
    grupo->addButton(rbTrabalhador_);
    alvos->addWidget(rbEmpresa_);
    alvos->addWidget(rbTrabalhador_);
    alvos->addStretch(1);
    criterios->addRow(QStringLiteral("Localizar:"), alvos);

    auto* linhaConteudo = new QHBoxLayout;
    edtConteudo_ = new QLineEdit;
    edtConteudo_->setObjectName("edtConteudo");
    btnLocalizar_ = new QPushButton(QStringLiteral("&Localizar"));
    btnLocalizar_->setObjectName("btnLocalizar");
    btnLocalizar_->setEnabled(false);
    btnLocalizar_->setDefault(true);
    linhaConteudo->addWidget(edtConteudo_, 1);
    linhaConteudo->addWidget(btnLocalizar_);
    criterios->addRow(QStringLiteral("Conteúdo:"), linhaConteudo);
    l->addLayout(criterios);

    grdResultado_ = new QTableWidget(0, 2);
    grdResultado_->setObjectName("grdResultado");
    grdResultado_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdResultado_->setSelectionMode(QAbstractItemView::SingleSelection);
    grdResultado_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdResultado_->verticalHeader()->hide();
    grdResultado_->horizontalHeader()->setStretchLastSection(true);
    l->addWidget(grdResultado_, 1);

    auto* botoes = new QDialogButtonBox;
    btnOk_ = botoes->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole);
    btnOk_->setEnabled(false);
    btnOk_->setAutoDefault(false);
    botoes->addButton(QStringLiteral("&Cancelar"), QDialogButtonBox::RejectRole)->setAutoDefault(false);
    l->addWidget(botoes);

    connect(cbxChave_, &QComboBox::currentIndexChanged, this, [this] { ChaveMudou(); });
    connect(rbEmpresa_, &QRadioButton::toggled, this, [this] { ChaveMudou(); });
    connect(edtConteudo_, &QLineEdit::textChanged, this,
            [this](const QString& t) { btnLocalizar_->setEnabled(!t.trimmed().isEmpty()); });
    connect(edtConteudo_, &QLineEdit::returnPressed, this, [this] { Pesquisa(); });
    connect(btnLocalizar_, &QPushButton::clicked, this, [this] { Pesquisa(); });
    connect(grdResultado_, &QTableWidget::itemSelectionChanged, this,
            [this] { btnOk_->setEnabled(grdResultado_->currentRow() >= 0 && !linhas_.empty()); });
    connect(grdResultado_, &QTableWidget::cellDoubleClicked, this, [this] { Escolhe(); });
    connect(botoes, &QDialogButtonBox::accepted, this, [this] { Escolhe(); });
    connect(botoes, &QDialogButtonBox::rejected, this, &QDialog::reject);

    ChaveMudou();
    resize(560, 380);
}

ChaveBusca TfrmLocalizar::Chave() const { return static_cast<ChaveBusca>(cbxChave_->currentIndex()); }

AlvoBusca TfrmLocalizar::Alvo() const {
    return rbEmpresa_->isChecked() ? AlvoBusca::Empresa : AlvoBusca::Trabalhador;
}

void TfrmLocalizar::ChaveMudou() {
    const ChaveBusca chave = Chave();
    const AlvoBusca alvo = AlvoDaChave(chave, Alvo());
    const bool livre = chave == ChaveBusca::Nome;
    {
        const QSignalBlocker b1(rbEmpresa_), b2(rbTrabalhador_);
        (alvo == AlvoBusca::Empresa ? rbEmpresa_ : rbTrabalhador_)->setChecked(true);
    }
    rbEmpresa_->setEnabled(livre);
    rbTrabalhador_->setEnabled(livre);
    if (livre) {
        edtConteudo_->setValidator(nullptr);
    } else {
        edtConteudo_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")),
                                                                   edtConteudo_));
        QString so;
        for (QChar c : edtConteudo_->text())
            if (c.isDigit()) so += c;
        edtConteudo_->setText(so);
    }
    edtConteudo_->setMaxLength(TamanhoMaximoBusca(chave, alvo));
    const auto cab = CabecalhosBusca(alvo);
    grdResultado_->clear();
    grdResultado_->setRowCount(0);
    grdResultado_->setColumnCount(static_cast<int>(cab.size()));
    QStringList rotulos;
    for (const auto& c : cab) rotulos << QString::fromStdString(c);
    grdResultado_->setHorizontalHeaderLabels(rotulos);
    grdResultado_->horizontalHeader()->setStretchLastSection(false);
    grdResultado_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    grdResultado_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    linhas_.clear();
    btnOk_->setEnabled(false);
}

void TfrmLocalizar::Pesquisa() {
    const std::string conteudo = edtConteudo_->text().trimmed().toStdString();
    if (conteudo.empty()) {
        MostraMensagem("990405", mtInformacao, kBotoesOK, mbOK);
        return;
    }
    linhas_ = Localiza(db_, Chave(), Alvo(), conteudo, tabelas_);
    grdResultado_->setRowCount(0);
    if (linhas_.empty()) {
        btnOk_->setEnabled(false);
        MostraMensagem("990092", mtInformacao, kBotoesOK, mbOK);
        return;
    }
    grdResultado_->setRowCount(static_cast<int>(linhas_.size()));
    for (int i = 0; i < static_cast<int>(linhas_.size()); ++i)
        for (int j = 0; j < static_cast<int>(linhas_[i].colunas.size()); ++j)
            grdResultado_->setItem(i, j, new QTableWidgetItem(QString::fromStdString(linhas_[i].colunas[j])));
    // The name takes the room left by the other columns.
    grdResultado_->resizeColumnsToContents();
    grdResultado_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    grdResultado_->selectRow(0);
    grdResultado_->setFocus();
}

void TfrmLocalizar::Escolhe() {
    const int linha = grdResultado_->currentRow();
    if (linha < 0 || linha >= static_cast<int>(linhas_.size())) return;
    resultado_ = linhas_[linha].resultado;
    accept();
}

}  // namespace quil::ui
