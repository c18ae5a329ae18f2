/*
 * Builds the worker registration frame: two tabbed pages of inputs whose widgets are stored in
 * entradas_ by CampoTrabalhador index, while form_ (a TFormTrabalhador) holds the values and the
 * rules. Typing flows into form_ through DefineTexto, or through Muda for fields whose change
 * triggers rules, and Aplica copies form_'s texts, enabled states and labels back into the
 * widgets, with aplicando_ raised so the handlers ignore what it sets. The commands call form_,
 * then Aplica, then report the reply through MostraMensagem and the aoSalvar, aoExcluir and
 * aoReconstruirArvore callbacks. PreencheListas fills the lists once, before loading or starting
 * an inclusion, so Aplica has items to select.
 */
#include "ui/TfrmFuncionarios.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QStyle>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <cstdio>
#include <exception>
#include <vector>

#include "core/Formatacao.h"
#include "core/TMensagens.h"
#include "core/TIbxUtils.h"
#include "registry/TContaEmpregado.h"
#include "registry/TTabelasReferencia.h"
#include "ui/TCursorOcupado.h"

namespace quil::ui {

namespace {

using C = CampoTrabalhador;

// Input masks. The screens of the registry write theirs with '9' for a digit position that may
// stay blank; Qt's mask letter for that is '0' ('9' there demands the digit). A blank position
// must stay possible: the checks are what tell the user that a PIS, a CPF or a date is
// incomplete or malformed ("0109", "0038", "0055"...), and with required positions Qt would not
// even report the field as left.
const QString kMascaraPis = QStringLiteral("000.00000.00-0;_");         // "999.99999.99-9;0; "
const QString kMascaraCpf = QStringLiteral("000.000.000-00;_");         // "999.999.999-99;0; "
const QString kMascaraData = QStringLiteral("00/00/0000;_");            // dd/mm/yyyy, kept as text
const QString kMascaraCnpj = QStringLiteral("00.000.000/0000-00;_");    // "99.999.999/9999-99;0; "
const QString kMascaraCei = QStringLiteral("000000000000;_");           // "999999999999;0; "

// Dates get two extra treatments: Conecta installs MudaFocoData on them, and Aplica treats a
// stored text without digits and a blank mask as the same value, so it does not rewrite the field.
bool EhData(C c) {
    return c == C::Nascimento || c == C::Admissao || c == C::Opcao || c == C::DataMovimentacao ||
           c == C::InicioAviso || c == C::DataDissidio;
}
// Amounts are converted with ParaValor and stored with DefineValor when editing finishes, in
// addition to the raw text that textEdited already stored.
bool EhValor(C c) {
    return c == C::ValorDissidio || c == C::RemuneracaoAnterior || c == C::RemuneracaoRescisao ||
           c == C::AvisoIndenizado || c == C::ValorPensao || c == C::SaldoKorva || c == C::SaldoEmpresa;
}
// The text of these fields goes through Digitos both on its way into form_ and when Aplica
// compares it, so the mask punctuation never reaches the form.
bool SoDigitosMascarados(C c) { return c == C::Pis || c == C::Cpf || c == C::InscricaoTomador; }

QString Q(const std::string& s) { return QString::fromStdString(s); }

// The item shows the text and keeps the code as its data; TextoDaEntrada reads that data and
// Aplica looks items up by it with findData.
void AdicionaItem(QComboBox* combo, const std::string& texto, const std::string& codigo) {
    combo->addItem(Q(texto), Q(codigo));
}

// Pads to two digits, e.g. 6 gives "06", so the codes of categories and education levels have the
// two-character form used as the items' data.
std::string Dois(int n) {
    char b[8];
    std::snprintf(b, sizeof b, "%02d", n);
    return b;
}

// Questions are answered with the ordinary pointer, whatever the work around them shows.
bool Pergunta(const std::string& codigo, bool padraoSim) {
    // The override cursor is pushed on construction and popped when the function returns, so any
    // busy cursor set around the question comes back after the answer.
    struct Seta {
        Seta() { QApplication::setOverrideCursor(Qt::ArrowCursor); }
        ~Seta() { QApplication::restoreOverrideCursor(); }
    } seta;
    // True only when the user picks Sim; padraoSim only chooses which button is the default.
    return MostraMensagem(codigo, mtConfirmacao, kBotoesSimNao, padraoSim ? mbSim : mbNao) == mrSim;
}

// Tab on the withdrawal code goes on to "Dados Financeiros" instead of the next input.
class TabParaFinanceiros : public QObject {
public:
    // aoPassar runs after the page switch, for moving focus to an input on the new page; the
    // QObject parent owns the filter.
    TabParaFinanceiros(QTabWidget* paginas, std::function<void()> aoPassar, QObject* pai)
        : QObject(pai), paginas_(paginas), aoPassar_(std::move(aoPassar)) {}

protected:
    bool eventFilter(QObject* alvo, QEvent* evento) override {
        if (evento->type() == QEvent::KeyPress) {
            auto* t = static_cast<QKeyEvent*>(evento);
            // Shift+Tab is let through, so moving backwards out of the field still works normally.
            if (t->key() == Qt::Key_Tab && !(t->modifiers() & Qt::ShiftModifier)) {
                paginas_->setCurrentIndex(pgDadosFinanceiros);
                if (aoPassar_) aoPassar_();
                // Consuming the key keeps Qt from also moving focus to the next input after the
                // page has changed.
                return true;
            }
        }
        return QObject::eventFilter(alvo, evento);
    }

private:
    QTabWidget* paginas_;
    std::function<void()> aoPassar_;
};

}  // namespace

// Every field index must get a widget from the two page builders, because Aplica dereferences each
// entradas_ entry and casts any non-combo to QLineEdit.
TfrmFuncionarios::TfrmFuncionarios(TIbxUtils& db, TArvore& arvore, QWidget* pai)
    : TFramePadrao(QStringLiteral("Cadastro de Trabalhador"), pai), db_(db), form_(db, arvore) {
    setObjectName("frmFuncionarios1");
    // Confirmations raised by the form's own rules go through Pergunta, so they also show the
    // arrow cursor.
    form_.pergunta = Pergunta;
    // What cannot be typed looks so: the window's colour behind the text.
    setStyleSheet(QStringLiteral("QLineEdit[readOnly=\"true\"] { background: palette(window); }"));

    auto* empresa = new QGroupBox(QStringLiteral(" Empresa "), this);
    auto* le = new QHBoxLayout(empresa);
    lblEmpresa_ = new QLabel(empresa);
    lblEmpresa_->setObjectName("lblEmpresa");
    le->addWidget(lblEmpresa_);
    Corpo()->addWidget(empresa);

    paginas_ = new QTabWidget(this);
    paginas_->setObjectName("PageControl1");
    // The pages are created without a parent; setWidget and addTab give them their owners.
    auto* cadastrais = new QWidget;
    cadastrais->setObjectName("TabSheet1");
    auto* financeiros = new QWidget;
    financeiros->setObjectName("TabSheet2");
    // A narrow right pane scrolls the page instead of squeezing the tree beside it.
    auto rolagem = [](QWidget* pagina) {
        auto* r = new QScrollArea;
        r->setWidget(pagina);
        r->setWidgetResizable(true);
        r->setFrameShape(QFrame::NoFrame);
        return r;
    };
    paginas_->addTab(rolagem(cadastrais), QStringLiteral("Dados Cadastrais"));
    paginas_->addTab(rolagem(financeiros), QStringLiteral("Dados Financeiros"));
    Corpo()->addWidget(paginas_, 1);
    CriaPaginaCadastrais(cadastrais);
    CriaPaginaFinanceiros(financeiros);
    // Runs only after both pages are built, since Conecta reads each field's widget from
    // entradas_.
    for (int i = 0; i < kCamposTrabalhador; ++i) Conecta(static_cast<C>(i));
    // The worker's label on "Dados Financeiros" follows what was typed on the first page.
    connect(paginas_, &QTabWidget::currentChanged, this, [this](int) {
        // Collecting while editing makes RotuloTrabalhador reflect text typed but not yet
        // committed by leaving its input.
        if (!aplicando_ && form_.Editando()) Coleta();
        lblTrabalhador_->setText(Q(form_.RotuloTrabalhador()));
    });
    // The first Aplica makes the widgets match form_'s initial state, including read-only and
    // focus policy.
    Aplica();
}

// The tables are read by PreencheListas, which fills only once, so tables given after the first
// fill do not refill the lists; a null pointer there falls back to
// TTabelasReferencia::Instancia().
void TfrmFuncionarios::DefineTabelas(const TTabelasReferencia* tabelas) {
    tabelas_ = tabelas;
    form_.DefineTabelas(tabelas);
}

// ------------------------------------------------------------------ layout

void TfrmFuncionarios::CriaPaginaCadastrais(QWidget* pagina) {
    auto* raiz = new QVBoxLayout(pagina);
    // A maximo of 0 leaves the length unlimited; numeros adds the digits-only filter; the widget
    // is registered under its field index.
    auto linha = [&](const char* nome, C campo, int maximo, bool numeros) {
        auto* e = new QLineEdit(pagina);
        e->setObjectName(nome);
        if (maximo > 0) e->setMaxLength(maximo);
        if (numeros) AplicaFiltro(e, Filtro::SomenteNumeros);
        entradas_[static_cast<int>(campo)] = e;
        return e;
    };
    auto mascarada = [&](const char* nome, C campo, const QString& mascara) {
        auto* e = linha(nome, campo, 0, false);
        e->setInputMask(mascara);
        // Wide enough for the whole mask.
        e->setMinimumWidth(e->fontMetrics().horizontalAdvance(mascara.section(';', 0, 0)) + 18);
        return e;
    };
    auto lista = [&](const char* nome, C campo) {
        auto* c = new QComboBox(pagina);
        c->setObjectName(nome);
        // Long descriptions do not widen the page; the open list shows them whole.
        c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        c->setMinimumContentsLength(6);
        entradas_[static_cast<int>(campo)] = c;
        return c;
    };
    // Columns 1 and 3 take the extra width, so labels in columns 0 and 2 keep their natural size.
    auto grade = [&](const QString& titulo) {
        auto* g = new QGroupBox(titulo, pagina);
        auto* l = new QGridLayout(g);
        l->setColumnStretch(1, 1);
        l->setColumnStretch(3, 1);
        raiz->addWidget(g);
        return l;
    };
    auto rotulo = [](const QString& t) { return new QLabel(t); };

    QGridLayout* id = grade(QStringLiteral(" Identificação "));
    id->addWidget(rotulo(QStringLiteral("PIS/PASEP:")), 0, 0);
    id->addWidget(mascarada("edtPisPasep", C::Pis, kMascaraPis), 0, 1);
    id->addWidget(rotulo(QStringLiteral("Categoria:")), 0, 2);
    id->addWidget(lista("cmbCategoria", C::Categoria), 0, 3);
    id->addWidget(rotulo(QStringLiteral("Nome:")), 1, 0);
    id->addWidget(linha("edtNome", C::Nome, 70, false), 1, 1, 1, 3);
    // The cast holds because linha always creates a QLineEdit; the name gets the character filter
    // instead of digits only.
    AplicaFiltro(static_cast<QLineEdit*>(Entrada(C::Nome)), Filtro::SomenteChr);
    id->addWidget(rotulo(QStringLiteral("Sexo:")), 2, 0);
    // Sex, notice type, replacement and payer type have fixed items; the other lists come from the
    // reference tables in PreencheListas.
    QComboBox* sexo = lista("cmbSexo", C::Sexo);
    AdicionaItem(sexo, "1 - Masculino", "1");
    AdicionaItem(sexo, "2 - Feminino", "2");
    id->addWidget(sexo, 2, 1);
    id->addWidget(rotulo(QStringLiteral("Grau de\nInstrução:")), 2, 2);
    id->addWidget(lista("cmbGrauInstrucao", C::GrauInstrucao), 2, 3);
    id->addWidget(rotulo(QStringLiteral("CPF:")), 3, 0);
    id->addWidget(mascarada("edtCpf", C::Cpf, kMascaraCpf), 3, 1);
    id->addWidget(rotulo(QStringLiteral("CBO:")), 3, 2);
    id->addWidget(lista("cmbCbo", C::Cbo), 3, 3);
    id->addWidget(rotulo(QStringLiteral("CTPS:")), 4, 0);
    id->addWidget(linha("edtCtps", C::Ctps, 7, true), 4, 1);
    id->addWidget(rotulo(QStringLiteral("Série:")), 4, 2);
    id->addWidget(linha("edtSerie", C::Serie, 5, true), 4, 3);

    // The dates on the left; the movement over the notice on the right.
    auto* meio = new QHBoxLayout;
    raiz->addLayout(meio);
    auto* direita = new QVBoxLayout;
    // The first caixa call goes to the left of meio and later ones stack in direita, so the call
    // order decides where each box lands.
    int caixas = 0;
    auto caixa = [&](const QString& titulo) {
        auto* g = new QGroupBox(titulo, pagina);
        auto* l = new QGridLayout(g);
        l->setColumnStretch(1, 1);
        if (caixas++ == 0) meio->addWidget(g);
        else direita->addWidget(g);
        return l;
    };
    QGridLayout* datas = caixa(QStringLiteral(" Datas "));
    datas->addWidget(rotulo(QStringLiteral("Nascimento:")), 0, 0);
    datas->addWidget(mascarada("dtNascimento", C::Nascimento, kMascaraData), 0, 1);
    datas->addWidget(rotulo(QStringLiteral("Admissão:")), 1, 0);
    datas->addWidget(mascarada("dtAdmissao", C::Admissao, kMascaraData), 1, 1);
    datas->addWidget(rotulo(QStringLiteral("Opção:")), 2, 0);
    datas->addWidget(mascarada("dtOpcao", C::Opcao, kMascaraData), 2, 1);
    // The stretch row keeps the three dates at the top of their box when the right column is
    // taller.
    datas->setRowStretch(3, 1);
    QGridLayout* mov = caixa(QStringLiteral(" Movimentação "));
    mov->addWidget(rotulo(QStringLiteral("Data:")), 0, 0);
    mov->addWidget(mascarada("dtMovimentacao", C::DataMovimentacao, kMascaraData), 0, 1);
    mov->addWidget(rotulo(QStringLiteral("Código:")), 1, 0);
    mov->addWidget(lista("cmbMovimentacao", C::Movimentacao), 1, 1);
    QGridLayout* aviso = caixa(QStringLiteral(" Aviso Prévio "));
    aviso->addWidget(rotulo(QStringLiteral("Data Início:")), 0, 0);
    aviso->addWidget(mascarada("dtInicioAviso", C::InicioAviso, kMascaraData), 0, 1);
    aviso->addWidget(rotulo(QStringLiteral("Tipo:")), 1, 0);
    QComboBox* tipoAviso = lista("cmbAviso", C::TipoAviso);
    AdicionaItem(tipoAviso, "1 - Trabalhado", "1");
    AdicionaItem(tipoAviso, "2 - Indenizado", "2");
    AdicionaItem(tipoAviso, "3 - Ausência/Dispensa", "3");
    aviso->addWidget(tipoAviso, 1, 1);
    meio->addLayout(direita, 1);

    QGridLayout* outros = grade(QStringLiteral("Outros:"));
    outros->addWidget(rotulo(QStringLiteral("Horas Trabalhadas (por semana):")), 0, 0);
    QLineEdit* horas = linha("edtHoras", C::Horas, 2, true);
    horas->setAlignment(Qt::AlignRight);
    // The width fits four zeros although only two digits can be typed, leaving margin for the
    // right-aligned text.
    horas->setMaximumWidth(horas->fontMetrics().horizontalAdvance(QString(4, QLatin1Char('0'))) + 18);
    outros->addWidget(horas, 0, 1);
    outros->addWidget(rotulo(QStringLiteral("Reposição de Vaga:")), 1, 0);
    QComboBox* reposicao = lista("cmbReposicao", C::Reposicao);
    AdicionaItem(reposicao, "Sim", "S");
    AdicionaItem(reposicao, "Não", "N");
    outros->addWidget(reposicao, 1, 1);
    outros->addWidget(rotulo(QStringLiteral("Código de Saque:")), 2, 0);
    QComboBox* saque = lista("cmbSaque", C::Saque);
    outros->addWidget(saque, 2, 1, 1, 3);
    // The filter is parented to the combo, so it is deleted with it; after the jump, focus lands
    // on the dissídio date.
    saque->installEventFilter(new TabParaFinanceiros(paginas_, [this] { Foco(C::DataDissidio); }, saque));
    raiz->addStretch(1);
}

void TfrmFuncionarios::CriaPaginaFinanceiros(QWidget* pagina) {
    auto* raiz = new QVBoxLayout(pagina);
    auto* id = new QGroupBox(QStringLiteral("Identificação"), pagina);
    auto* lid = new QGridLayout(id);
    lid->addWidget(new QLabel(QStringLiteral("Empresa")), 0, 0);
    lblEmpresaFinanceiros_ = new QLabel(id);
    lid->addWidget(lblEmpresaFinanceiros_, 0, 1);
    lid->addWidget(new QLabel(QStringLiteral("Trabalhador")), 1, 0);
    lblTrabalhador_ = new QLabel(id);
    lblTrabalhador_->setObjectName("lblTrabalhador");
    lid->addWidget(lblTrabalhador_, 1, 1);
    lid->setColumnStretch(1, 1);
    raiz->addWidget(id);

    // The validator accepts up to 13 digits or dots, then an optional comma with at most two
    // digits, e.g. "1.234,56"; 16 is 13 + 1 + 2.
    auto valor = [&](const char* nome, C campo) {
        auto* e = new QLineEdit(pagina);
        e->setObjectName(nome);
        e->setAlignment(Qt::AlignRight);
        e->setMaxLength(16);
        // Brazilian amounts: digits, "." for thousands, "," before the cents.
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]{0,13}(,[0-9]{0,2})?")), e));
        entradas_[static_cast<int>(campo)] = e;
        return e;
    };
    auto linha = [&](const char* nome, C campo, int maximo) {
        auto* e = new QLineEdit(pagina);
        e->setObjectName(nome);
        e->setMaxLength(maximo);
        AplicaFiltro(e, Filtro::SomenteNumeros);
        entradas_[static_cast<int>(campo)] = e;
        return e;
    };
    auto data = [&](const char* nome, C campo) {
        auto* e = new QLineEdit(pagina);
        e->setObjectName(nome);
        e->setInputMask(kMascaraData);
        // Sized for the mask's digits plus 18 pixels, like mascarada on the first page.
        e->setMinimumWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("00/00/0000")) + 18);
        entradas_[static_cast<int>(campo)] = e;
        return e;
    };
    auto lista = [&](const char* nome, C campo) {
        auto* c = new QComboBox(pagina);
        c->setObjectName(nome);
        entradas_[static_cast<int>(campo)] = c;
        return c;
    };
    auto* grade = new QGridLayout;
    raiz->addLayout(grade);
    // Places each box at a row and column of the two-column grid.
    auto caixa = [&](const QString& titulo, int linhaGrade, int coluna) {
        auto* g = new QGroupBox(titulo, pagina);
        auto* l = new QGridLayout(g);
        l->setColumnStretch(1, 1);
        grade->addWidget(g, linhaGrade, coluna);
        return l;
    };
    auto rotulo = [](const QString& t) { return new QLabel(t); };

    QGridLayout* dissidio = caixa(QStringLiteral(" Dissídio "), 0, 0);
    dissidio->addWidget(rotulo(QStringLiteral("Data:")), 0, 0);
    dissidio->addWidget(data("dtDissidio", C::DataDissidio), 0, 1);
    dissidio->addWidget(rotulo(QStringLiteral("Valor FGTS:")), 1, 0);
    dissidio->addWidget(valor("edtVrDissidio", C::ValorDissidio), 1, 1);

    QGridLayout* rem = caixa(QStringLiteral(" Remuneração "), 0, 1);
    rem->addWidget(rotulo(QStringLiteral("Mês Anterior\nà Rescisão:")), 0, 0);
    rem->addWidget(valor("edtRemuneracaoAnterior", C::RemuneracaoAnterior), 0, 1);
    rem->addWidget(rotulo(QStringLiteral("Mês de\nRescisão:")), 1, 0);
    rem->addWidget(valor("edtRemuneracaoRescisao", C::RemuneracaoRescisao), 1, 1);
    rem->addWidget(rotulo(QStringLiteral("Aviso Prévio\nIndenizado:")), 2, 0);
    rem->addWidget(valor("edtAvisoIndenizado", C::AvisoIndenizado), 2, 1);

    QGridLayout* pensao = caixa(QStringLiteral(" Pensão Alimentícia "), 1, 0);
    pensao->addWidget(rotulo(QStringLiteral("Indicativo:")), 0, 0);
    QComboBox* indicativo = lista("CmbIndPensao", C::TipoPensao);
    AdicionaItem(indicativo, "Não existe", "N");
    AdicionaItem(indicativo, "Percentual", "P");
    AdicionaItem(indicativo, "Valor", "V");
    pensao->addWidget(indicativo, 0, 1);
    // The label is kept so Aplica can replace its text with RotuloPensao.
    lblPensao_ = rotulo(QStringLiteral("Valor:"));
    lblPensao_->setObjectName("lblPensao");
    pensao->addWidget(lblPensao_, 1, 0);
    pensao->addWidget(valor("edtVrPensao", C::ValorPensao), 1, 1);

    QGridLayout* saldo = caixa(QStringLiteral("Saldo para Fins Rescisórios "), 1, 1);
    saldo->addWidget(rotulo(QStringLiteral("Valor Informado\npela KORVA:")), 0, 0);
    saldo->addWidget(valor("edtSaldoKorva", C::SaldoKorva), 0, 1);
    btnFinsResc = new QPushButton(QStringLiteral("..."), pagina);
    btnFinsResc->setObjectName("btnFinsResc");
    btnFinsResc->setToolTip(QStringLiteral("Selecionar conta(s) para compor saldo."));
    // Without auto default, Enter in a value field does not press the button.
    btnFinsResc->setAutoDefault(false);
    btnFinsResc->setMaximumWidth(btnFinsResc->fontMetrics().horizontalAdvance(QStringLiteral("....")) + 16);
    saldo->addWidget(btnFinsResc, 0, 2);
    saldo->addWidget(rotulo(QStringLiteral("Valor Informado\npela Empresa:")), 1, 0);
    saldo->addWidget(valor("edtSaldoEmpresa", C::SaldoEmpresa), 1, 1);
    connect(btnFinsResc, &QPushButton::clicked, this, [this] { SelecionaContas(); });

    QGridLayout* banco = caixa(QStringLiteral(" Dados Bancários "), 2, 0);
    banco->addWidget(rotulo(QStringLiteral("Banco:")), 0, 0);
    banco->addWidget(linha("edtBanco", C::Banco, 3), 0, 1);
    banco->addWidget(rotulo(QStringLiteral("Agência:")), 1, 0);
    banco->addWidget(linha("edtAgencia", C::Agencia, 4), 1, 1);
    banco->addWidget(rotulo(QStringLiteral("Conta Corrente:")), 2, 0);
    banco->addWidget(linha("edtConta", C::Conta, 13), 2, 1);

    QGridLayout* tomador = caixa(QStringLiteral(" Inscrição Tomador"), 2, 1);
    tomador->addWidget(rotulo(QStringLiteral("Tipo:")), 0, 0);
    QComboBox* tipo = lista("cmbTipo", C::TipoTomador);
    // The blank item has empty data; Aplica finds it for an empty payer type instead of clearing
    // the selection.
    AdicionaItem(tipo, "   ", "");
    AdicionaItem(tipo, "1 - CNPJ", "1");
    AdicionaItem(tipo, "2 - CEI", "2");
    tomador->addWidget(tipo, 0, 1);
    tomador->addWidget(rotulo(QStringLiteral("Número:")), 1, 0);
    auto* numero = new QLineEdit(pagina);
    numero->setObjectName("edtInscricao");
    // Starts with the CEI mask; Aplica switches to the CNPJ mask whenever the payer type is 1.
    numero->setInputMask(kMascaraCei);
    entradas_[static_cast<int>(C::InscricaoTomador)] = numero;
    tomador->addWidget(numero, 1, 1);

    auto* botoes = new QHBoxLayout;
    botoes->addStretch(1);
    btnOcorrenciaSaldo = new QPushButton(QStringLiteral("&Ocorrência Saldo"), pagina);
    btnOcorrenciaSaldo->setObjectName("btnOcorrenciaSaldo");
    btnOcorrenciaSaldo->setAutoDefault(false);
    btnOcorrenciaSaldo->setToolTip(QStringLiteral("Relatório de ocorrências do arquivo de saldo deste vínculo"));
    btnOcorrenciaSaldo->setStatusTip(btnOcorrenciaSaldo->toolTip());
    botoes->addWidget(btnOcorrenciaSaldo);
    // The report is optional: the button does nothing until aoOcorrenciaSaldo is set.
    connect(btnOcorrenciaSaldo, &QPushButton::clicked, this, [this] {
        if (aoOcorrenciaSaldo) aoOcorrenciaSaldo();
    });
    raiz->addLayout(botoes);
    raiz->addStretch(1);
}

void TfrmFuncionarios::PreencheListas() {
    // The flag makes every later call a no-op, so items are never duplicated.
    if (listasPreenchidas_) return;
    listasPreenchidas_ = true;
    const TTabelasReferencia& t = tabelas_ ? *tabelas_ : TTabelasReferencia::Instancia();
    auto* categoria = static_cast<QComboBox*>(Entrada(C::Categoria));
    // Each category shows as "06 - description" with "06" as its code, matching the padded form
    // produced by Dois.
    for (const auto& [n, c] : t.categorias) AdicionaItem(categoria, Dois(n) + " - " + c.descricao, Dois(n));
    auto* grau = static_cast<QComboBox*>(Entrada(C::GrauInstrucao));
    for (const auto& [n, d] : t.grausInstrucao) AdicionaItem(grau, Dois(n) + " - " + d, Dois(n));
    auto* cbo = static_cast<QComboBox*>(Entrada(C::Cbo));
    // The domestic employee's code is offered only by category 6 (added when it is chosen).
    for (const auto& [codigo, d] : t.cbo)
        if (codigo != "005121") AdicionaItem(cbo, d.empty() ? codigo : codigo + " - " + d, codigo);
    auto* mov = static_cast<QComboBox*>(Entrada(C::Movimentacao));
    for (const auto& [codigo, d] : t.movimentacoes) AdicionaItem(mov, codigo + " - " + d, codigo);
    auto* saque = static_cast<QComboBox*>(Entrada(C::Saque));
    for (const auto& [codigo, d] : t.saques) AdicionaItem(saque, codigo + " - " + d, codigo);
    // No item is preselected; Aplica chooses the item that matches form_'s text.
    for (C c : {C::Categoria, C::GrauInstrucao, C::Cbo, C::Movimentacao, C::Saque})
        static_cast<QComboBox*>(Entrada(c))->setCurrentIndex(-1);
}

// ------------------------------------------------------------------ form ↔ controls

void TfrmFuncionarios::Conecta(CampoTrabalhador campo) {
    QWidget* w = Entrada(campo);
    if (auto* combo = qobject_cast<QComboBox*>(w)) {
        // activated fires only on a choice by the user, never on Aplica's setCurrentIndex, so
        // programmatic selection does not run Muda again.
        connect(combo, &QComboBox::activated, this, [this, campo, combo](int) {
            Muda(campo);
            // After a choice focus moves on as if Tab were pressed, except on Saque, where the Tab
            // filter handles leaving.
            if (campo != C::Saque && combo->hasFocus()) combo->nextInFocusChain()->setFocus(Qt::TabFocusReason);
        });
        return;
    }
    auto* e = qobject_cast<QLineEdit*>(w);
    if (!e) return;
    // These two run the form's rules on every keystroke; other inputs only store their text while
    // typing.
    const bool aoMudar = campo == C::DataDissidio || campo == C::ValorDissidio;
    // These run the rules once, when editing finishes; other inputs just get Aplica then.
    const bool aoSair = campo == C::Pis || campo == C::Admissao || campo == C::DataMovimentacao ||
                        campo == C::InscricaoTomador;
    connect(e, &QLineEdit::textEdited, this, [this, campo, aoMudar](const QString&) {
        if (aplicando_) return;
        if (aoMudar) Muda(campo);
        else form_.DefineTexto(campo, TextoDaEntrada(campo));
    });
    connect(e, &QLineEdit::editingFinished, this, [this, campo, aoSair] {
        // Leaving after a save or cancel, or during Aplica's own changes, is ignored.
        if (aplicando_ || !form_.Editando()) return;
        // Leaving the PIS towards "&Cancelar" asks nothing.
        if (campo == C::Pis && QApplication::focusWidget() == btnCancelar) return;
        if (EhValor(campo)) form_.DefineValor(campo, ParaValor(TextoDaEntrada(campo)));
        if (aoSair) Muda(campo);
        else Aplica();
    });
    // Only line edits reach this point, since combos return earlier.
    if (EhData(campo)) MudaFocoData(e);
}

// A combo answers with the data of its selected item, or empty when nothing is selected; a line
// edit answers with its text, as digits for the masked numbers.
std::string TfrmFuncionarios::TextoDaEntrada(CampoTrabalhador campo) const {
    QWidget* w = Entrada(campo);
    if (auto* combo = qobject_cast<QComboBox*>(w))
        return combo->currentIndex() < 0 ? std::string() : combo->currentData().toString().toStdString();
    auto* e = qobject_cast<QLineEdit*>(w);
    if (!e) return {};
    const std::string t = e->text().toStdString();
    return SoDigitosMascarados(campo) ? Digitos(t) : t;
}

// Pushes every input into form_ in one pass, so text not yet committed by leaving its input is
// included.
void TfrmFuncionarios::Coleta() {
    for (int i = 0; i < kCamposTrabalhador; ++i) {
        const C c = static_cast<C>(i);
        // SaldoKorva is always read-only, so form_ keeps its own value.
        if (c == C::SaldoKorva) continue;  // never typed
        form_.DefineTexto(c, TextoDaEntrada(c));
    }
}

// When form_.Muda throws, the error is reported and efeito keeps its default value; Aplica still
// runs, so the widgets show whatever state form_ kept.
void TfrmFuncionarios::Muda(CampoTrabalhador campo) {
    if (aplicando_) return;
    TFormTrabalhador::Efeito efeito;
    try {
        efeito = form_.Muda(campo, TextoDaEntrada(campo));
    } catch (const std::exception& e) {
        TrataErroAplicacao(e);
    }
    Aplica();
    // The effect comes after Aplica, so focus lands on an input whose enabled state and text are
    // already current.
    AplicaEfeito(efeito);
}

void TfrmFuncionarios::AplicaEfeito(const TFormTrabalhador::Efeito& efeito) {
    // A negative page leaves the current tab unchanged.
    if (efeito.pagina >= 0) paginas_->setCurrentIndex(efeito.pagina);
    if (efeito.foco) Foco(efeito.campo);
}

// The field's page is shown first so the widget can take focus; selecting the text lets typing
// replace it.
void TfrmFuncionarios::Foco(CampoTrabalhador campo) {
    paginas_->setCurrentIndex(PaginaDoCampo(campo));
    QWidget* w = Entrada(campo);
    w->setFocus(Qt::OtherFocusReason);
    if (auto* e = qobject_cast<QLineEdit*>(w)) e->selectAll();
}

void TfrmFuncionarios::Aplica() {
    // Raised for the whole pass so the handlers ignore signals caused by the values set here.
    aplicando_ = true;
    const bool editando = form_.Editando();
    const int tipoTomador = ParaInteiro(form_.Texto(C::TipoTomador));
    for (int i = 0; i < kCamposTrabalhador; ++i) {
        const C c = static_cast<C>(i);
        QWidget* w = Entrada(c);
        const std::string& texto = form_.Texto(c);
        const bool editavel = editando && form_.Habilitado(c) && c != C::SaldoKorva;
        if (auto* combo = qobject_cast<QComboBox*>(w)) {
            // Empty text clears the selection, except for TipoTomador, whose blank item has empty
            // data; text with no matching item also gives -1.
            int indice = texto.empty() && c != C::TipoTomador ? -1 : combo->findData(Q(texto));
            // A CBO code missing from the list, such as the one PreencheListas leaves out, is
            // appended with the code as its text so the stored value still shows.
            if (indice < 0 && !texto.empty() && c == C::Cbo) {
                combo->addItem(Q(texto), Q(texto));
                indice = combo->count() - 1;
            }
            // The index is set only when it differs, avoiding needless change signals.
            if (combo->currentIndex() != indice) combo->setCurrentIndex(indice);
            combo->setEnabled(editavel);
            continue;
        }
        auto* e = static_cast<QLineEdit*>(w);
        if (c == C::InscricaoTomador) {
            const QString mascara = tipoTomador == 1 ? kMascaraCnpj : kMascaraCei;
            if (e->inputMask() != mascara) e->setInputMask(mascara);
        }
        const std::string atual = SoDigitosMascarados(c) ? Digitos(e->text().toStdString()) : e->text().toStdString();
        const bool vazio = Digitos(texto).empty() && EhData(c);
        // For dates, a stored text without digits and a field without digits count as equal, so
        // the blank mask is left as it is.
        if (atual != texto && !(vazio && Digitos(atual).empty())) e->setText(Q(texto));
        // The restyle runs only on a change; unpolish and polish make the stylesheet's readOnly
        // selector take effect again.
        if (e->isReadOnly() == editavel) {
            e->setReadOnly(!editavel);
            e->style()->unpolish(e);
            e->style()->polish(e);
        }
        // Read-only inputs are skipped by Tab but can still be clicked, e.g. to select and copy
        // text.
        e->setFocusPolicy(editavel ? Qt::StrongFocus : Qt::ClickFocus);
    }
    lblEmpresa_->setText(Q(form_.RotuloEmpresa()));
    lblEmpresaFinanceiros_->setText(Q(form_.RotuloEmpresa()));
    lblTrabalhador_->setText(Q(form_.RotuloTrabalhador()));
    lblPensao_->setText(Q(form_.RotuloPensao()));
    // Account selection needs editing mode and the form's consent; the report button depends only
    // on the form.
    btnFinsResc->setEnabled(editando && form_.SelecaoContasHabilitada());
    btnOcorrenciaSaldo->setEnabled(form_.OcorrenciaSaldoHabilitada());
    aplicando_ = false;
}

// ------------------------------------------------------------------ commands

void TfrmFuncionarios::CarregaTela() {
    // Without a current worker, form_ keeps its state and only the widgets are refreshed.
    PreencheListas();
    if (trabalhador_) form_.Carrega(*trabalhador_);
    Aplica();
}

bool TfrmFuncionarios::IniciaInclusao(int tipo, int64_t numero) {
    PreencheListas();
    // When the form refuses, the frame's mode and page stay unchanged.
    if (!form_.IniciaInclusao(tipo, numero)) return false;
    DefineModoEdicao(meInclusao);
    AlternaEdicao(false);
    paginas_->setCurrentIndex(pgDadosCadastrais);
    Aplica();
    Foco(C::Pis);
    return true;
}

void TfrmFuncionarios::btnAlterarClick() {
    DefineModoEdicao(meAlteracao);
    AlternaEdicao(false);
    form_.IniciaAlteracao();
    Aplica();
    // Focus stays on the current page: TipoTomador on the financial data, Nome otherwise.
    Foco(paginas_->currentIndex() == pgDadosFinanceiros ? C::TipoTomador : C::Nome);
}

void TfrmFuncionarios::Mostra(const TRespostaTrabalhador& r) {
    // An empty code means there is nothing to tell the user.
    if (!r.codigo.empty()) MostraMensagem(r.codigo, r.tipo, kBotoesOK, mbOK);
}

void TfrmFuncionarios::btnSalvarClick() {
    // Collecting first captures the last input even if it never emitted editingFinished.
    Coleta();
    TRespostaTrabalhador r;
    try {
        TCursorOcupado ocupado;
        r = form_.Salva();
    } catch (const std::exception& e) {
        // Still editing: what was typed stays for another try or a cancel.
        TrataErroAplicacao(e);
        // The tree is rebuilt even after a failure, before returning with editing still open.
        if (aoReconstruirArvore) aoReconstruirArvore();
        return;
    }
    Aplica();
    if (r.arvoreReconstruida && aoReconstruirArvore) aoReconstruirArvore();
    Mostra(r);
    // An unfinished save shows where to act: a page, a field or the account selection, and editing
    // stays open.
    if (!r.concluido) {
        if (r.pagina >= 0) paginas_->setCurrentIndex(r.pagina);
        if (r.temFoco) Foco(r.foco);
        if (r.abreSelecaoContas) SelecionaContas();
        return;
    }
    // Only a finished save ends editing in the base class and hands the saved node to aoSalvar.
    TFramePadrao::btnSalvarClick();
    if (aoSalvar) aoSalvar(r.no);
}

void TfrmFuncionarios::btnCancelarClick() {
    // form_ drops its edits before the base class leaves editing, so Aplica then shows the stored
    // values.
    form_.Cancela();
    TFramePadrao::btnCancelarClick();
    Aplica();
}

void TfrmFuncionarios::btnExcluirClick() {
    TRespostaTrabalhador r;
    try {
        TCursorOcupado ocupado;
        // When Exclui throws, the error is reported and r keeps its default values, which still go
        // to Mostra and aoExcluir.
        r = form_.Exclui();
    } catch (const std::exception& e) {
        TrataErroAplicacao(e);
    }
    Mostra(r);
    if (aoExcluir) aoExcluir(r.no);
}

void TfrmFuncionarios::SelecionaContas() {
    TRespostaTrabalhador r;
    try {
        r = form_.IniciaSelecaoContas();
    } catch (const std::exception& e) {
        TrataErroAplicacao(e);
        return;
    }
    Aplica();
    // When the form does not open the selection, its reply explains why.
    if (!r.abreSelecaoContas) {
        Mostra(r);
        return;
    }
    // The link's accounts as the fund operator reported them; the chosen ones make the balance.
    const ChaveVinculo& k = form_.Chave();
    // The loader gets the link's key from form_ so it loads only that link's accounts.
    TContaSaldoTrabalhador contas(db_);
    contas.TipoInscricao = k.TipoInscricao;
    contas.Inscricao = k.Inscricao;
    contas.Pis = k.Pis;
    contas.Categoria = k.Categoria;
    contas.DataAdmissao = k.Admissao;
    // A loading failure shows the loader's message code with the prefix and opens no dialog.
    if (!contas.CarregaContasVinculo()) {
        MostraMensagem(CodigoComPrefixo("40", contas.CodigoMensagem()), mtErro, kBotoesOK, mbOK);
        return;
    }
    QDialog d(this);
    d.setObjectName("frmSaldoFinsRescisorios");
    d.setWindowTitle(QStringLiteral("Saldo para Fins Rescisórios"));
    auto* l = new QVBoxLayout(&d);
    auto* tabela = new QTableWidget(0, 3, &d);
    tabela->setHorizontalHeaderLabels({QStringLiteral("Conta"), QStringLiteral("Situação PIS"), QStringLiteral("Saldo")});
    tabela->horizontalHeader()->setStretchLastSection(true);
    tabela->verticalHeader()->hide();
    tabela->setEditTriggers(QAbstractItemView::NoEditTriggers);
    std::vector<double> saldos;
    for (contas.PrimeiroRegistro(); !contas.Fim(); contas.ProximoRegistro()) {
        const int linha = tabela->rowCount();
        tabela->insertRow(linha);
        auto* conta = new QTableWidgetItem(QString::number(contas.ContaEmpregado));
        // The check box can be toggled but the cell can be neither selected nor edited.
        conta->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        // Rows start checked only when SituacaoPis is 1; the user may change any of them.
        conta->setCheckState(contas.SituacaoPis == 1 ? Qt::Checked : Qt::Unchecked);
        tabela->setItem(linha, 0, conta);
        tabela->setItem(linha, 1, new QTableWidgetItem(QString::number(contas.SituacaoPis)));
        auto* saldo = new QTableWidgetItem(Q(FormataValor(contas.Saldo)));
        saldo->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        tabela->setItem(linha, 2, saldo);
        // The balances are kept by row index, so the total uses the raw numbers instead of parsing
        // the formatted text.
        saldos.push_back(contas.Saldo);
    }
    l->addWidget(tabela);
    auto* botoes = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &d);
    botoes->button(QDialogButtonBox::Ok)->setText(QStringLiteral("&OK"));
    botoes->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("&Cancelar"));
    connect(botoes, &QDialogButtonBox::accepted, &d, &QDialog::accept);
    connect(botoes, &QDialogButtonBox::rejected, &d, &QDialog::reject);
    l->addWidget(botoes);
    // Cancelling leaves the form's balance unchanged.
    if (d.exec() != QDialog::Accepted) return;
    double total = 0;
    for (int i = 0; i < tabela->rowCount(); ++i)
        if (tabela->item(i, 0)->checkState() == Qt::Checked) total += saldos[static_cast<size_t>(i)];
    form_.AplicaSelecaoContas(total);
    Aplica();
}

}  // namespace quil::ui
