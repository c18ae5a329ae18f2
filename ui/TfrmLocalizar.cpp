/*
 * Runs the employer/worker search behind the "Localizar" dialog. TBuscaLocalizar reads the
 * database: employers all in one call, worker links from a cursor a batch at a time.
 * TModeloLocalizar keeps the rows read so far and asks the search for more through Qt's
 * canFetchMore/fetchMore. TfrmLocalizar ties the key combo, the target radios and the content
 * field together, and starts a new search on each Pesquisa. ChaveMudou resets the grid on any
 * change of key or target, so a grid never shows rows from a different key.
 */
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
#include <QTableView>
#include <QVBoxLayout>

#include "core/Formatacao.h"
#include "core/TMensagens.h"
#include "registry/TEmpresa.h"
#include "registry/TTrabalhador.h"
#include "registry/TVinculo.h"

namespace quil::ui {

namespace {

// Trims and upper-cases through QString, so accented letters are upper-cased as well.
std::string Maiusculas(const std::string& texto) {
    return QString::fromStdString(texto).trimmed().toUpper().toStdString();
}

}  // namespace

// The constructor, ChaveMudou and Pesquisa all go through this, so the checked radio and the
// target actually searched always agree.
AlvoBusca AlvoDaChave(ChaveBusca chave, AlvoBusca escolhido) {
    switch (chave) {
    case ChaveBusca::CNPJ:
    case ChaveBusca::CEI: return AlvoBusca::Empresa;
    case ChaveBusca::PIS: return AlvoBusca::Trabalhador;
    default: return escolhido;
    }
}

// Nome has no fixed length: 115 characters for an employer name, 70 for a worker name.
int TamanhoMaximoBusca(ChaveBusca chave, AlvoBusca alvo) {
    switch (chave) {
    case ChaveBusca::CNPJ: return 14;
    case ChaveBusca::CEI: return 12;
    case ChaveBusca::PIS: return 11;
    default: return alvo == AlvoBusca::Empresa ? 115 : 70;
    }
}

// The heading order must match the order of the colunas that Proximas builds for each target.
std::vector<std::string> CabecalhosBusca(AlvoBusca alvo) {
    if (alvo == AlvoBusca::Empresa) return {"Razão Social", "Inscrição"};
    return {"Nome", "PIS/PASEP", "Data Admissão"};
}

// ------------------------------------------------------------------ search

TBuscaLocalizar::TBuscaLocalizar(TIbxUtils& db, ChaveBusca chave, AlvoBusca alvo, const std::string& conteudo,
                                 const TTabelasReferencia* tabelas)
    : db_(db), chave_(chave), alvo_(AlvoDaChave(chave, alvo)), conteudo_(conteudo), tabelas_(tabelas), vinculos_(db) {}

// quantidade only limits the worker path; the employer path ignores it. Every call after fim_ is
// set returns nothing.
std::vector<TLinhaLocalizar> TBuscaLocalizar::Proximas(int quantidade) {
    std::vector<TLinhaLocalizar> r;
    if (fim_) return r;
    if (alvo_ == AlvoBusca::Empresa) {
        // Employers are few: all of them at once.
        fim_ = true;
        TEmpresa empresa(db_);
        empresa.DefineTabelas(tabelas_);
        bool ok;
        if (chave_ == ChaveBusca::Nome) {
            ok = empresa.ListaPorRazao(Maiusculas(conteudo_));
        } else {
            const std::string digitos = Digitos(conteudo_);
            // Content with no digits ends the search with no rows and no code, so the dialog
            // reports "no row".
            if (digitos.empty()) return r;
            // The type passed is 1 for CNPJ and 2 for CEI.
            ok = empresa.CarregaEmpresa(chave_ == ChaveBusca::CNPJ ? 1 : 2, ParaInteiro64(digitos));
        }
        // The business object has logged its database failure already.
        if (!ok && empresa.CodigoMensagem() == "0144") codigo_ = "0144";
        if (!ok || !empresa.TemConjunto()) return r;
        for (empresa.PrimeiroRegistro(); !empresa.Fim(); empresa.ProximoRegistro()) {
            TLinhaLocalizar l;
            const int64_t numero = empresa.NumeroInscricao();
            // Type 1 is formatted with FormataInscricao; any other type shows the plain number.
            l.colunas = {empresa.RazaoSocial, empresa.TipoInscricao == 1 ? FormataInscricao(1, numero)
                                                                          : std::to_string(numero)};
            l.resultado.tipo = TResultadoLocalizar::Empresa;
            l.resultado.chave.TipoInscricao = empresa.TipoInscricao;
            l.resultado.chave.Inscricao = numero;
            r.push_back(std::move(l));
        }
        return r;
    }
    try {
        // The cursor is opened once, on the first call; later calls continue reading from it.
        if (!iniciada_) {
            iniciada_ = true;
            if (chave_ == ChaveBusca::PIS) vinculos_.PorPis(Digitos(conteudo_));
            else vinculos_.PorNome(Maiusculas(conteudo_));
        }
        const auto achados = vinculos_.Proximos(quantidade);
        r.reserve(achados.size());
        for (const TVinculoLocalizado& v : achados) {
            TLinhaLocalizar l;
            l.colunas = {v.Nome, FormataPIS(std::to_string(v.Chave.Pis)), DataTela(v.Chave.Admissao)};
            l.resultado.tipo = TResultadoLocalizar::Vinculo;
            l.resultado.chave = v.Chave;
            r.push_back(std::move(l));
        }
        // The search ends when the cursor reports its end, not when a batch comes back short.
        fim_ = vinculos_.Fim();
    } catch (const EBancoDados& e) {
        RegistraFalhaBanco(e);
        fim_ = true;
        codigo_ = "0144";
        r.clear();
    }
    return r;
}

// ------------------------------------------------------------------ result model

void TModeloLocalizar::Inicia(AlvoBusca alvo, std::unique_ptr<TBuscaLocalizar> busca) {
    // Passing a null search leaves canFetchMore false, which gives an empty grid that has only the
    // target's headings.
    beginResetModel();
    cabecalhos_.clear();
    for (const auto& c : CabecalhosBusca(alvo)) cabecalhos_.push_back(QString::fromStdString(c));
    linhas_.clear();
    textos_.clear();
    busca_ = std::move(busca);
    falhou_ = false;
    endResetModel();
}

// Also returns nullptr for row -1 (no current index), which keeps OK disabled.
const TLinhaLocalizar* TModeloLocalizar::Linha(int linha) const {
    return linha >= 0 && linha < static_cast<int>(linhas_.size()) ? &linhas_[linha] : nullptr;
}

// A flat table: only the invalid root has rows.
int TModeloLocalizar::rowCount(const QModelIndex& pai) const {
    return pai.isValid() ? 0 : static_cast<int>(linhas_.size());
}

int TModeloLocalizar::columnCount(const QModelIndex& pai) const {
    return pai.isValid() ? 0 : static_cast<int>(cabecalhos_.size());
}

// Reads textos_, the QStrings converted once per row in fetchMore, so painting does not convert on
// every call.
QVariant TModeloLocalizar::data(const QModelIndex& indice, int papel) const {
    if (papel != Qt::DisplayRole || !indice.isValid() || indice.row() >= static_cast<int>(textos_.size())) return {};
    const auto& linha = textos_[indice.row()];
    return indice.column() < static_cast<int>(linha.size()) ? QVariant(linha[indice.column()]) : QVariant();
}

QVariant TModeloLocalizar::headerData(int secao, Qt::Orientation orientacao, int papel) const {
    if (orientacao == Qt::Horizontal && papel == Qt::DisplayRole && secao >= 0 &&
        secao < static_cast<int>(cabecalhos_.size()))
        return cabecalhos_[secao];
    return QAbstractTableModel::headerData(secao, orientacao, papel);
}

// Becomes false once the search has ended, has been reset after a failure, or was never given.
bool TModeloLocalizar::canFetchMore(const QModelIndex& pai) const {
    return !pai.isValid() && busca_ && !busca_->Fim();
}

// Runs both from Pesquisa and from the view while it scrolls.
void TModeloLocalizar::fetchMore(const QModelIndex& pai) {
    if (!canFetchMore(pai)) return;
    std::vector<TLinhaLocalizar> novas;
    std::string codigo;
    try {
        novas = busca_->Proximas(kLote);
        codigo = busca_->CodigoMensagem();
    } catch (const std::exception& e) {
        // The view asks for rows from inside its own event handling: nothing may escape.
        busca_.reset();
        // falhou_ stops Pesquisa from also showing "no row" after the error is reported.
        falhou_ = true;
        TrataErroAplicacao(e);
        return;
    }
    if (!novas.empty()) {
        // Example: with 200 rows held and 150 new ones, rows 200 to 349 are announced.
        const int primeira = static_cast<int>(linhas_.size());
        beginInsertRows({}, primeira, primeira + static_cast<int>(novas.size()) - 1);
        for (TLinhaLocalizar& l : novas) {
            std::vector<QString> t;
            t.reserve(l.colunas.size());
            for (const auto& c : l.colunas) t.push_back(QString::fromStdString(c));
            textos_.push_back(std::move(t));
            linhas_.push_back(std::move(l));
        }
        endInsertRows();
    }
    // A coded failure comes with an empty batch on both paths of Proximas, so no partial rows are
    // inserted before the search is dropped.
    if (!codigo.empty()) {
        busca_.reset();  // nothing more is read from a failed search
        falhou_ = true;
        emit falhou(QString::fromStdString(codigo));
    }
}

// ------------------------------------------------------------------ dialog

TfrmLocalizar::TfrmLocalizar(TIbxUtils& db, const TTabelasReferencia* tabelas, QWidget* pai)
    : QDialog(pai), db_(db), tabelas_(tabelas) {
    setObjectName("frmLocalizar");
    setWindowTitle(QStringLiteral("Localizar Empresa/Trabalhador"));
    auto* l = new QVBoxLayout(this);

    auto* criterios = new QFormLayout;
    cbxChave_ = new QComboBox;
    cbxChave_->setObjectName("cbxChave");
    // The item order must stay Nome, CNPJ, CEI, PIS/PASEP, because Chave casts the index straight
    // to ChaveBusca (0 to 3).
    cbxChave_->addItems({QStringLiteral("Nome"), QStringLiteral("CNPJ"), QStringLiteral("CEI"),
                         QStringLiteral("PIS/PASEP")});
    criterios->addRow(QStringLiteral("Pesquisar por:"), cbxChave_);

    auto* alvos = new QHBoxLayout;
    rbEmpresa_ = new QRadioButton(QStringLiteral("Empresa"));
    rbEmpresa_->setObjectName("rbEmpresa");
    rbTrabalhador_ = new QRadioButton(QStringLiteral("Trabalhador"));
    rbTrabalhador_->setObjectName("rbTrabalhador");
    rbEmpresa_->setChecked(true);
    // The group makes the two radios exclusive.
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
    // Stays disabled until the content has non-blank text, through the textChanged connection
    // below.
    btnLocalizar_->setEnabled(false);
    btnLocalizar_->setDefault(true);
    linhaConteudo->addWidget(edtConteudo_, 1);
    linhaConteudo->addWidget(btnLocalizar_);
    criterios->addRow(QStringLiteral("Conteúdo:"), linhaConteudo);
    l->addLayout(criterios);

    modelo_ = new TModeloLocalizar(this);
    grdResultado_ = new QTableView;
    grdResultado_->setObjectName("grdResultado");
    grdResultado_->setModel(modelo_);
    grdResultado_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdResultado_->setSelectionMode(QAbstractItemView::SingleSelection);
    grdResultado_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdResultado_->verticalHeader()->hide();
    // Rows all of one height: the view never measures them one by one.
    grdResultado_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grdResultado_->setWordWrap(false);
    l->addWidget(grdResultado_, 1);

    auto* botoes = new QDialogButtonBox;
    btnOk_ = botoes->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole);
    btnOk_->setEnabled(false);
    // Neither dialog button takes the default, so Enter goes to "Localizar".
    btnOk_->setAutoDefault(false);
    botoes->addButton(QStringLiteral("&Cancelar"), QDialogButtonBox::RejectRole)->setAutoDefault(false);
    l->addWidget(botoes);

    connect(cbxChave_, &QComboBox::currentIndexChanged, this, [this] { ChaveMudou(); });
    // Only rbEmpresa is watched: because the group is exclusive, any change of target toggles it.
    connect(rbEmpresa_, &QRadioButton::toggled, this, [this] { ChaveMudou(); });
    connect(edtConteudo_, &QLineEdit::textChanged, this,
            [this](const QString& t) { btnLocalizar_->setEnabled(!t.trimmed().isEmpty()); });
    connect(edtConteudo_, &QLineEdit::returnPressed, this, [this] { Pesquisa(); });
    connect(btnLocalizar_, &QPushButton::clicked, this, [this] { Pesquisa(); });
    connect(grdResultado_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& atual) { btnOk_->setEnabled(modelo_->Linha(atual.row()) != nullptr); });
    connect(grdResultado_, &QTableView::doubleClicked, this, [this] { Escolhe(); });
    connect(modelo_, &TModeloLocalizar::falhou, this, [](const QString& codigo) {
        // The model's code gets the "99" prefix: "0144" is shown as "990144".
        MostraMensagem("99" + codigo.toStdString(), mtErro, kBotoesOK, mbOK);
    });
    connect(botoes, &QDialogButtonBox::accepted, this, [this] { Escolhe(); });
    connect(botoes, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // Gives the initial key (Nome) its validator, length and empty grid.
    ChaveMudou();
    resize(560, 380);
}

ChaveBusca TfrmLocalizar::Chave() const { return static_cast<ChaveBusca>(cbxChave_->currentIndex()); }

AlvoBusca TfrmLocalizar::Alvo() const {
    return rbEmpresa_->isChecked() ? AlvoBusca::Empresa : AlvoBusca::Trabalhador;
}

// Called on every change of key or target, including the forced target change made here.
void TfrmLocalizar::ChaveMudou() {
    const ChaveBusca chave = Chave();
    const AlvoBusca alvo = AlvoDaChave(chave, Alvo());
    const bool livre = chave == ChaveBusca::Nome;
    {
        // Blocks the radios' toggled signals so that checking the forced target does not re-enter
        // ChaveMudou.
        const QSignalBlocker b1(rbEmpresa_), b2(rbTrabalhador_);
        (alvo == AlvoBusca::Empresa ? rbEmpresa_ : rbTrabalhador_)->setChecked(true);
    }
    rbEmpresa_->setEnabled(livre);
    rbTrabalhador_->setEnabled(livre);
    if (livre) {
        edtConteudo_->setValidator(nullptr);
    } else {
        // setText does not go through the validator, so text typed under Nome is filtered by hand:
        // "12.345/0001" becomes "123450001".
        edtConteudo_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")),
                                                                   edtConteudo_));
        QString so;
        for (QChar c : edtConteudo_->text())
            if (c.isDigit()) so += c;
        edtConteudo_->setText(so);
    }
    // Applied after the filtering; a longer text is cut to the new limit, e.g. 14 digits for CNPJ.
    edtConteudo_->setMaxLength(TamanhoMaximoBusca(chave, alvo));
    modelo_->Inicia(alvo, nullptr);
    AjustaColunas();
    btnOk_->setEnabled(false);
}

// Runs after each Inicia, because the column count changes between 2 (employer) and 3 (worker).
void TfrmLocalizar::AjustaColunas() {
    // The name takes the room left by the other columns, which fit their contents.
    QHeaderView* h = grdResultado_->horizontalHeader();
    h->setStretchLastSection(false);
    h->setResizeContentsPrecision(0);  // the rows on screen: a long list is not measured whole
    for (int c = 1; c < modelo_->columnCount(); ++c) h->setSectionResizeMode(c, QHeaderView::ResizeToContents);
    if (modelo_->columnCount() > 0) h->setSectionResizeMode(0, QHeaderView::Stretch);
}

// Each call replaces the previous search; Inicia destroys the old one.
void TfrmLocalizar::Pesquisa() {
    const std::string conteudo = edtConteudo_->text().trimmed().toStdString();
    if (conteudo.empty()) {
        MostraMensagem("990405", mtInformacao, kBotoesOK, mbOK);
        return;
    }
    const AlvoBusca alvo = AlvoDaChave(Chave(), Alvo());
    btnOk_->setEnabled(false);
    modelo_->Inicia(alvo, std::make_unique<TBuscaLocalizar>(db_, Chave(), alvo, conteudo, tabelas_));
    AjustaColunas();
    // The first batch now; the view asks for the next ones as it is scrolled.
    modelo_->fetchMore({});
    if (modelo_->rowCount() == 0) {
        // A failure has been shown by the model already.
        if (!modelo_->Falhou()) MostraMensagem("990092", mtInformacao, kBotoesOK, mbOK);
        return;
    }
    // Selecting row 0 fires currentRowChanged, which enables OK.
    grdResultado_->selectRow(0);
    grdResultado_->setFocus();
}

// Both a double-click and OK end here; with no current row the dialog stays open and resultado_
// keeps tipo Nenhum.
void TfrmLocalizar::Escolhe() {
    const TLinhaLocalizar* l = modelo_->Linha(grdResultado_->currentIndex().row());
    if (!l) return;
    resultado_ = l->resultado;
    accept();
}

}  // namespace quil::ui
