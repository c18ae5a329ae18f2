/*
 * Builds the registration page shared by the responsible party and the employer: registration, a
 * contact group only for the responsible party, and an address whose phone line belongs to the
 * employer. Every control is kept in controles_ under its CampoCadastro, and all reads and writes
 * go through that map. MostraValores copies form_.Valores to the controls with carregando_ set, so
 * the change handlers ignore the filling. LeValores copies them back, which ValidaTela does before
 * asking the form to validate. AplicaModo enables the page only while the form is editing and
 * decides whether the key fields can be changed.
 */
#include "ui/TFrameEstabelecimento.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "core/Formatacao.h"
#include "core/TMensagens.h"
#include "core/Validacao.h"

namespace quil::ui {

namespace {

// The registration and postal code masks. In the masks these screens were first drawn with,
// '9' is a digit the user may leave blank, ";0" keeps only the digits and "; " shows blanks as
// spaces. Qt reads '9' as a required digit and '0' as an optional one, so every '9' becomes '0';
// Qt has no "keep only the digits" flag, so the value is always read through Digitos().
const QString kMascaraCNPJ = QStringLiteral("00.000.000/0000-00; ");
// Twelve digits, no separators.
const QString kMascaraCEI = QStringLiteral("000000000000; ");
const QString kMascaraCEP = QStringLiteral("00000-000; ");

// Conversions between std::string and QString.
QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string S(const QString& s) { return s.toStdString(); }

// Digits into a masked edit: each optional-digit position takes the next digit.
void PoeDigitos(QLineEdit* e, const std::string& digitos) {
    // The part before ';' is the mask itself; an edit without a mask just takes the digits as
    // text.
    const QString mascara = e->inputMask().section(';', 0, 0);
    if (mascara.isEmpty()) {
        e->setText(Q(digitos));
        return;
    }
    QString texto;
    size_t i = 0;
    for (QChar c : mascara) {
        // Example with "00000-000": digits "12345678" give "12345-678", digits "123" give "123"
        // with blanks for the rest. Literals are copied, and digits beyond the mask's positions
        // are dropped.
        if (c == '0' || c == '9') texto += i < digitos.size() ? QChar(digitos[i++]) : QChar(' ');
        else texto += c;
    }
    e->setText(texto);
}

// The number as the form stores it, read through Digitos rather than as the masked text.
std::string LeDigitos(const QLineEdit* e) { return Digitos(S(e->text())); }

// A text not in the list gives index -1 (nothing selected); an editable combo still shows it as
// typed.
void SelecionaTexto(QComboBox* c, const std::string& texto) {
    const int i = c->findText(Q(texto));
    c->setCurrentIndex(i);
    if (c->isEditable()) c->setEditText(Q(texto));
}

}  // namespace

TFrameEstabelecimento::TFrameEstabelecimento(TIbxUtils& db, TArvore& arvore, PapelCadastro papel,
                                             const QString& titulo, QWidget* pai)
    : TFramePadrao(titulo, pai), form_(db, papel), arvore_(arvore), db_(db) {
    // The role decides the page's name, the type combo's name, the contact group and where the
    // phone goes.
    const bool responsavel = papel == PapelCadastro::Responsavel;
    pagina_ = new QWidget(this);
    pagina_->setObjectName(responsavel ? "tbsResponsavel" : "tbsEmpresa");
    auto* colunas = new QVBoxLayout(pagina_);
    colunas->setContentsMargins(0, 0, 0, 0);

    // A maximum of 0 leaves the length unlimited; the registration and postal code are bounded by
    // their masks.
    auto linha = [](int max, const char* nome, QWidget* pai) {
        auto* e = new QLineEdit(pai);
        e->setObjectName(nome);
        if (max > 0) e->setMaxLength(max);
        return e;
    };
    using C = CampoCadastro;

    // Registration.
    QGroupBox* inscricao = Grupo(QStringLiteral(" Inscrição "));
    QGridLayout* g = Grade(inscricao);
    auto* cmbTipo = new QComboBox(inscricao);
    cmbTipo->setObjectName(responsavel ? "CmbTipo" : "cmbTipo");
    cmbTipo->addItem(QStringLiteral("1 - CNPJ"), 1);
    cmbTipo->addItem(QStringLiteral("2 - CEI"), 2);
    // No type at first, so tipoMascara_ stays 0 and the registration has no mask until a type is
    // chosen or loaded.
    cmbTipo->setCurrentIndex(-1);
    auto* edtInscricao = linha(0, "edtInscricao", inscricao);
    auto* edtRazao = linha(40, "edtRazao", inscricao);
    g->addWidget(new QLabel(QStringLiteral("Tipo:")), 0, 0);
    g->addWidget(cmbTipo, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("Número:")), 0, 2);
    g->addWidget(edtInscricao, 0, 3);
    g->addWidget(new QLabel(QStringLiteral("Razão Social:")), 1, 0);
    g->addWidget(edtRazao, 1, 1, 1, 3);
    g->setColumnStretch(3, 1);
    colunas->addWidget(inscricao);
    // Assigned here and only extended by insert below. DDD and Telefone are inserted in exactly
    // one of the two role branches.
    controles_ = {{C::Tipo, cmbTipo}, {C::Inscricao, edtInscricao}, {C::Razao, edtRazao}};

    if (responsavel) {
        QGroupBox* contato = Grupo(QStringLiteral(" Contato na Empresa  "));
        QGridLayout* gc = Grade(contato);
        auto* nome = linha(20, "EdtNome", contato);
        auto* ddd = linha(4, "edtDDD_contato", contato);
        auto* tel = linha(8, "edtTel", contato);
        auto* email = linha(60, "edtEmail", contato);
        AplicaFiltro(ddd, Filtro::SomenteNumeros);
        AplicaFiltro(tel, Filtro::SomenteNumeros);
        // Only the characters an address may hold get typed.
        email->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[-. 0-9@A-Z_a-z]*")), email));
        // Room for five digit characters plus a margin.
        ddd->setMaximumWidth(ddd->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 16);
        gc->addWidget(new QLabel(QStringLiteral("Nome:")), 0, 0);
        gc->addWidget(nome, 0, 1, 1, 3);
        gc->addWidget(new QLabel(QStringLiteral("Telefone:")), 1, 0);
        gc->addWidget(ddd, 1, 1);
        gc->addWidget(tel, 1, 2);
        gc->addWidget(new QLabel(QStringLiteral("E-mail:")), 2, 0);
        gc->addWidget(email, 2, 1, 1, 3);
        gc->setColumnStretch(3, 1);
        colunas->addWidget(contato);
        controles_.insert({{C::Contato, nome}, {C::DDD, ddd}, {C::Telefone, tel}, {C::Email, email}});
    }

    QGroupBox* endereco = Grupo(QStringLiteral(" Endereço "));
    QGridLayout* ge = Grade(endereco);
    auto* logradouro = linha(50, "edtLogradouro", endereco);
    auto* bairro = linha(20, "edtBairro", endereco);
    auto* cep = linha(0, "edtCEP", endereco);
    cep->setInputMask(kMascaraCEP);
    auto* cidade = linha(20, "edtCidade", endereco);
    auto* uf = new QComboBox(endereco);
    uf->setObjectName("cmbUF");
    uf->setEditable(true);
    // Two letters at most. NoInsert keeps a typed state out of the list.
    uf->lineEdit()->setMaxLength(2);
    uf->setInsertPolicy(QComboBox::NoInsert);
    ge->addWidget(new QLabel(QStringLiteral("Logradouro:")), 0, 0);
    ge->addWidget(logradouro, 0, 1, 1, 3);
    ge->addWidget(new QLabel(QStringLiteral("Bairro:")), 1, 0);
    ge->addWidget(bairro, 1, 1);
    ge->addWidget(new QLabel(QStringLiteral("CEP:")), 1, 2);
    ge->addWidget(cep, 1, 3);
    ge->addWidget(new QLabel(QStringLiteral("Cidade:")), 2, 0);
    ge->addWidget(cidade, 2, 1);
    ge->addWidget(new QLabel(QStringLiteral("UF:")), 2, 2);
    ge->addWidget(uf, 2, 3);
    controles_.insert({{C::Logradouro, logradouro}, {C::Bairro, bairro}, {C::CEP, cep}, {C::Cidade, cidade},
                       {C::UF, uf}});
    // The employer's phone sits in the address group and uses other object names than the
    // responsible party's contact phone.
    if (!responsavel) {
        auto* ddd = linha(4, "edtDDD", endereco);
        auto* tel = linha(8, "edtTelefone", endereco);
        ge->addWidget(new QLabel(QStringLiteral("Telefone:")), 3, 0);
        auto* fone = new QHBoxLayout;
        fone->addWidget(ddd);
        fone->addWidget(tel, 1);
        ddd->setMaximumWidth(ddd->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 16);
        ge->addLayout(fone, 3, 1);
        controles_.insert({{C::DDD, ddd}, {C::Telefone, tel}});
    }
    ge->setColumnStretch(1, 1);
    colunas->addWidget(endereco);

    Corpo()->addWidget(pagina_);
    Corpo()->addStretch(1);

    // Handlers of the shared fields.
    connect(cmbTipo, &QComboBox::currentIndexChanged, this, [this] {
        if (!carregando_) AjustaMascara();
    });
    MudaFocoCombo(cmbTipo);
    // Once the number holds as many digits as its type needs, the focus moves on. A type with no
    // digit count (n not above 0) never moves it.
    connect(edtInscricao, &QLineEdit::textEdited, this, [this, edtInscricao] {
        const int n = TFormEstabelecimento::DigitosInscricao(form_.Valores.Tipo);
        if (n > 0 && static_cast<int>(LeDigitos(edtInscricao).size()) == n && edtInscricao->hasFocus())
            edtInscricao->nextInFocusChain()->setFocus(Qt::TabFocusReason);
    });
    // Leaving the registration while editing reads the whole screen into the form before
    // SaiInscricao.
    connect(edtInscricao, &QLineEdit::editingFinished, this, [this] {
        if (carregando_ || !form_.Editando()) return;
        LeValores();
        SaiInscricao();
    });
    // Eight digits complete a postal code and move the focus on.
    connect(cep, &QLineEdit::textEdited, this, [cep] {
        if (LeDigitos(cep).size() == 8 && cep->hasFocus()) cep->nextInFocusChain()->setFocus(Qt::TabFocusReason);
    });
    // On leaving, the form's completed code is put back through the mask.
    connect(cep, &QLineEdit::editingFinished, this, [this, cep] {
        if (!carregando_ && form_.Editando()) PoeDigitos(cep, TFormEstabelecimento::CompletaCEP(LeDigitos(cep)));
    });
    // DDD is found in both roles, so at() always succeeds here.
    auto* ddd = static_cast<QLineEdit*>(controles_.at(C::DDD));
    connect(ddd, &QLineEdit::editingFinished, this, [this, ddd] {
        if (!carregando_ && form_.Editando()) ddd->setText(Q(TFormEstabelecimento::CompletaDDD(S(ddd->text()))));
    });
    // Looked up with find, because Contato and Email exist only for the responsible party.
    for (C c : {C::Razao, C::Contato, C::Telefone, C::Email, C::Logradouro, C::Bairro, C::Cidade})
        if (auto it = controles_.find(c); it != controles_.end()) MudaFoco(static_cast<QLineEdit*>(it->second));
    MudaFoco(ddd);

    // Ordinary states.
    {
        QStringList ufs;
        try {
            // States in code order, for the editable combo's list.
            auto r = db_.Query("SELECT SG_UF FROM QMDTBT08_UNIDADE_FEDERACAO ORDER BY 1");
            for (r->First(); !r->Eof(); r->Next()) ufs << Q(std::string(Apara(r->FieldByName("SG_UF").AsString())));
        } catch (const EBancoDados& e) {
            // The list only helps the typing; the state rule checks what is typed.
            RegistraFalhaBanco(e);
        }
        // After a read failure the list is empty, but a state can still be typed.
        uf->addItems(ufs);
        uf->setCurrentIndex(-1);
    }
    // Starts in the form's mode.
    AplicaModo();
}

TFrameEstabelecimento::~TFrameEstabelecimento() = default;

QGroupBox* TFrameEstabelecimento::Grupo(const QString& titulo) {
    auto* g = new QGroupBox(titulo, pagina_);
    return g;
}

QGridLayout* TFrameEstabelecimento::Grade(QGroupBox* grupo) {
    auto* g = new QGridLayout(grupo);
    g->setHorizontalSpacing(8);
    return g;
}

QWidget* TFrameEstabelecimento::Controle(CampoCadastro campo) const {
    auto it = controles_.find(campo);
    return it == controles_.end() ? nullptr : it->second;
}

// Sets the form's type from the combo and switches the registration mask when the type changed. No
// selection (type 0) changes nothing. The very first mask leaves the text as it is; a later change
// of type clears both the edit and the form's number.
void TFrameEstabelecimento::AjustaMascara() {
    auto* cmb = static_cast<QComboBox*>(Controle(CampoCadastro::Tipo));
    auto* edt = static_cast<QLineEdit*>(Controle(CampoCadastro::Inscricao));
    const int tipo = cmb->currentData().toInt();
    if (tipo == 0) return;
    form_.Valores.Tipo = tipo;
    if (tipo == tipoMascara_) return;
    // A number typed for the other type means nothing for this one.
    const bool limpa = tipoMascara_ != 0;
    tipoMascara_ = tipo;
    edt->setInputMask(tipo == 1 ? kMascaraCNPJ : kMascaraCEI);
    if (limpa) {
        edt->clear();
        form_.Valores.Inscricao.clear();
    }
}

void TFrameEstabelecimento::MostraValores() {
    // Set for the whole fill: otherwise the type change would reach AjustaMascara and clear the
    // number being shown.
    carregando_ = true;
    const TValoresCadastro& v = form_.Valores;
    using C = CampoCadastro;
    auto* cmbTipo = static_cast<QComboBox*>(Controle(C::Tipo));
    // A type other than 1 or 2 finds no item and leaves the combo unselected.
    cmbTipo->setCurrentIndex(cmbTipo->findData(v.Tipo));
    // The mask is set here and tipoMascara_ matches it, so a later AjustaMascara for the same type
    // clears nothing.
    if (v.Tipo == 1 || v.Tipo == 2) {
        tipoMascara_ = v.Tipo;
        static_cast<QLineEdit*>(Controle(C::Inscricao))->setInputMask(v.Tipo == 1 ? kMascaraCNPJ : kMascaraCEI);
    }
    // Placed after the mask, so the digits fill the mask's positions.
    PoeDigitos(static_cast<QLineEdit*>(Controle(C::Inscricao)), v.Inscricao);
    auto texto = [this](C c, const std::string& s) {
        if (auto* e = qobject_cast<QLineEdit*>(Controle(c))) e->setText(Q(s));
    };
    texto(C::Razao, v.Razao);
    texto(C::Contato, v.Contato);
    texto(C::DDD, v.DDD);
    texto(C::Telefone, v.Telefone);
    texto(C::Email, v.Email);
    texto(C::Logradouro, v.Logradouro);
    texto(C::Bairro, v.Bairro);
    texto(C::Cidade, v.Cidade);
    PoeDigitos(static_cast<QLineEdit*>(Controle(C::CEP)), v.CEP);
    SelecionaTexto(static_cast<QComboBox*>(Controle(C::UF)), v.UF);
    // This constructor builds no CNAE, FPAS or Simples control, so these steps act only when
    // controles_ holds one.
    if (auto* c = qobject_cast<QComboBox*>(Controle(C::CNAE))) SelecionaTexto(c, v.CNAE);
    if (auto* c = qobject_cast<QComboBox*>(Controle(C::FPAS))) SelecionaTexto(c, v.FPAS);
    if (auto* c = qobject_cast<QComboBox*>(Controle(C::Simples))) c->setCurrentIndex(c->findData(v.Simples));
    carregando_ = false;
}

void TFrameEstabelecimento::LeValores() {
    TValoresCadastro& v = form_.Valores;
    using C = CampoCadastro;
    // No selected type reads as 0.
    v.Tipo = static_cast<QComboBox*>(Controle(C::Tipo))->currentData().toInt();
    v.Inscricao = LeDigitos(static_cast<QLineEdit*>(Controle(C::Inscricao)));
    auto texto = [this](C c) {
        auto* e = qobject_cast<QLineEdit*>(Controle(c));
        return e ? S(e->text()) : std::string();
    };
    v.Razao = texto(C::Razao);
    v.Contato = texto(C::Contato);
    v.DDD = texto(C::DDD);
    v.Telefone = texto(C::Telefone);
    v.Email = texto(C::Email);
    v.Logradouro = texto(C::Logradouro);
    v.Bairro = texto(C::Bairro);
    v.Cidade = texto(C::Cidade);
    v.CEP = LeDigitos(static_cast<QLineEdit*>(Controle(C::CEP)));
    // The state as typed or chosen, trimmed and in capitals.
    v.UF = S(static_cast<QComboBox*>(Controle(C::UF))->currentText().trimmed().toUpper());
    if (auto* c = qobject_cast<QComboBox*>(Controle(C::CNAE))) v.CNAE = S(c->currentText().trimmed());
    if (auto* c = qobject_cast<QComboBox*>(Controle(C::FPAS))) v.FPAS = S(c->currentText().trimmed());
    if (auto* c = qobject_cast<QComboBox*>(Controle(C::Simples)))
        v.Simples = c->currentIndex() >= 0 ? c->currentData().toInt() : 0;
}

void TFrameEstabelecimento::AplicaModo() {
    // While viewing the page is disabled, so every field shows itself read-only.
    pagina_->setEnabled(form_.Editando());
    AplicaInscricao();
}

void TFrameEstabelecimento::AplicaInscricao() {
    // While viewing, the key fields follow the page's disabled state; while editing they are on
    // only when the form allows the key to change.
    const bool chave = form_.InscricaoEditavel() || !form_.Editando();
    Controle(CampoCadastro::Tipo)->setEnabled(chave);
    Controle(CampoCadastro::Inscricao)->setEnabled(chave);
}

void TFrameEstabelecimento::Foca(CampoCadastro campo) {
    QWidget* w = Controle(campo);
    // A missing or disabled control is not focused.
    if (!w || !w->isEnabled()) return;
    // Keys are focused only while they can be typed (an employer's key is fixed in alteration).
    if ((campo == CampoCadastro::Tipo || campo == CampoCadastro::Inscricao) && !form_.InscricaoEditavel()) return;
    w->setFocus(Qt::OtherFocusReason);
}

void TFrameEstabelecimento::MostraFalha(const TResultadoCadastro& r) {
    // An empty code shows nothing and moves no focus.
    if (r.codigo.empty()) return;
    MostraMensagem(r.codigo, mtErro, kBotoesOK, mbOK);
    if (r.foco != CampoCadastro::Nenhum) Foca(r.foco);
}

// The screen is read first, so the form checks what is shown; a failure shows its message and
// focuses the field at fault.
bool TFrameEstabelecimento::ValidaTela() {
    LeValores();
    const TResultadoCadastro r = form_.Valida();
    if (!r.ok) MostraFalha(r);
    return r.ok;
}

// The form loads its object into Valores, then the controls show them, then the enabled state
// follows the mode.
void TFrameEstabelecimento::CarregaTela() {
    form_.MostraObjeto();
    MostraValores();
    AplicaModo();
}

void TFrameEstabelecimento::LimpaTela() {
    // The base clearing runs with the handlers off; the form's values are reset to their defaults
    // afterwards.
    carregando_ = true;
    TFramePadrao::LimpaTela();
    carregando_ = false;
    form_.Valores = TValoresCadastro{};
}

}  // namespace quil::ui
