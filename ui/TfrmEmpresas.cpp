/*
 * Employer registration frame on top of TFrameEstabelecimento: the constructor adds the CNAE, FPAS
 * and SIMPLES combos to the page, registers them by field in controles_, and puts "&Novo
 * Trabalhador" in the button bar. IniciaInclusao and IniciaAlteracao put form_ into editing with
 * prefix "10"; btnSalvarClick reads, validates, asks, saves through form_ and then patches the
 * tree or has it rebuilt through reconstroi. Every hook (noSelecionado, exibe, reconstroi,
 * habilitaBarra, aoConcluir and the rest) is a function object tested before each call, so an
 * unset one is skipped. Conclui ends a save or a cancel by firing the window's hooks.
 */
#include "ui/TfrmEmpresas.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/Formatacao.h"
#include "core/TMensagens.h"
#include "core/Validacao.h"
#include "ui/TCursorOcupado.h"

namespace quil::ui {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

TfrmEmpresas::TfrmEmpresas(TIbxUtils& db, TArvore& arvore, QWidget* pai)
    : TFrameEstabelecimento(db, arvore, PapelCadastro::Empresa, QStringLiteral("Cadastro de Empresa"), pai) {
    setObjectName("frmEmpresas1");
    // CNAE and FPAS side by side; the SIMPLES option, with its description, below them.
    auto* codigos = new QHBoxLayout;
    auto* opcao = new QHBoxLayout;
    // Editable code combos go to the top row with the typed length capped at max; the fixed
    // SIMPLES choice goes to the row below.
    auto combo = [&](const QString& titulo, const char* nome, const QString& rotulo, bool editavel, int max) {
        QGroupBox* g = Grupo(titulo);
        auto* l = new QHBoxLayout(g);
        auto* c = new QComboBox(g);
        c->setObjectName(nome);
        c->setEditable(editavel);
        if (editavel) {
            c->lineEdit()->setMaxLength(max);
            // NoInsert keeps a typed code from being added to the list.
            c->setInsertPolicy(QComboBox::NoInsert);
        }
        l->addWidget(new QLabel(rotulo));
        l->addWidget(c, 1);
        (editavel ? codigos : opcao)->addWidget(g, 1);
        return c;
    };
    QComboBox* cnae = combo(QStringLiteral(" CNAE "), "cmbCNAE", QStringLiteral("Código:"), true, 7);
    QComboBox* fpas = combo(QStringLiteral(" FPAS "), "cmbFPAS", QStringLiteral("Código:"), true, 3);
    QComboBox* simples = combo(QStringLiteral(" SIMPLES "), "cmbSimples", QStringLiteral("Opção:"), false, 0);
    static_cast<QVBoxLayout*>(Pagina()->layout())->addLayout(codigos);
    static_cast<QVBoxLayout*>(Pagina()->layout())->addLayout(opcao);
    // Controle(field) later finds these by field, and PreencheListas casts them back to QComboBox.
    controles_.insert({{CampoCadastro::CNAE, cnae}, {CampoCadastro::FPAS, fpas}, {CampoCadastro::Simples, simples}});
    // Choosing a SIMPLES option moves focus straight to Salvar.
    connect(simples, &QComboBox::activated, this, [this] { btnSalvar->setFocus(); });

    btnEmpregado = new QPushButton(QStringLiteral("&Novo Trabalhador"), this);
    btnEmpregado->setObjectName("btnEmpregado");
    btnEmpregado->setDefault(true);
    // Inserted at index 1 of the bar, the second slot.
    BarraBotoes()->insertWidget(1, btnEmpregado);
    connect(btnEmpregado, &QPushButton::clicked, this, [this] {
        if (aoNovoTrabalhador) aoNovoTrabalhador();
    });
}

void TfrmEmpresas::PreencheListas() {
    auto* cnae = static_cast<QComboBox*>(Controle(CampoCadastro::CNAE));
    auto* fpas = static_cast<QComboBox*>(Controle(CampoCadastro::FPAS));
    auto* simples = static_cast<QComboBox*>(Controle(CampoCadastro::Simples));
    QStringList cnaes, fpass;
    std::vector<std::pair<int, std::string>> opcoes;
    // All three queries run before any combo is cleared, so a failing query leaves the lists as
    // they were.
    auto r = db_.Query("SELECT NU_IBGE FROM QMDTBT03_ATIVIDADE_CNAE_NIVEL_5 ORDER BY 1");
    // CNAE codes go through PreencheCom with '0' and width 7, matching the 7-character cap on the
    // typed code.
    for (r->First(); !r->Eof(); r->Next())
        cnaes << Q(PreencheCom(std::to_string(r->FieldByName("NU_IBGE").AsInt64()), '0', 7, true));
    r = db_.Query("SELECT NU_INSS FROM QMDTBT01_FPAS ORDER BY 1");
    for (r->First(); !r->Eof(); r->Next()) fpass << Q(std::to_string(r->FieldByName("NU_INSS").AsInt64()));
    r = db_.Query("SELECT NU_SIMPLES, DE_SIMPLES FROM QMDTBT02_TIPO_OPCAO_SIMPLES ORDER BY 1");
    for (r->First(); !r->Eof(); r->Next())
        opcoes.emplace_back(r->FieldByName("NU_SIMPLES").AsInteger(),
                            std::string(Apara(r->FieldByName("DE_SIMPLES").AsString())));
    // The flag is raised while items are cleared and re-added, then restored to its earlier value
    // rather than to false, so a call made during another load keeps it raised.
    const bool antes = carregando_;
    carregando_ = true;
    const QString textoCnae = cnae->currentText(), textoFpas = fpas->currentText();
    // 0 stands for no SIMPLES choice; the value is looked up again after the refill.
    const int opcao = simples->currentIndex() >= 0 ? simples->currentData().toInt() : 0;
    cnae->clear();
    cnae->addItems(cnaes);
    fpas->clear();
    fpas->addItems(fpass);
    simples->clear();
    // Codes are shown with what they mean.
    for (const auto& [n, descricao] : opcoes)
        simples->addItem(Q(std::to_string(n) + " - " + descricao), n);
    cnae->setCurrentIndex(cnae->findText(textoCnae));
    // findText gives -1 for a code not in the list; setEditText still puts the typed text back, so
    // an unlisted code survives the refill.
    cnae->setEditText(textoCnae);
    fpas->setCurrentIndex(fpas->findText(textoFpas));
    fpas->setEditText(textoFpas);
    // Found by data, not text, since the text now carries the description: option 3 shows as "3 -
    // " plus its description but is found by 3.
    simples->setCurrentIndex(simples->findData(opcao));
    carregando_ = antes;
    // From here CarregaTela skips the reading; IniciaInclusao still reads the lists again for
    // every new employer.
    listasPreenchidas_ = true;
}

void TfrmEmpresas::CarregaTela() {
    if (!listasPreenchidas_) PreencheListas();
    TFrameEstabelecimento::CarregaTela();
}

void TfrmEmpresas::BotoesEdicao() {
    AlternaEdicao(false);
    btnEmpregado->setEnabled(false);
    // Hidden and disabled, so a new worker cannot be asked for while the employer is being edited.
    btnEmpregado->hide();
}

void TfrmEmpresas::BotoesVisualizacao() {
    // Set before AplicaModo so the form and the frame agree on view mode; this is also why
    // btnSalvarClick reads the mode before calling here.
    form_.Modo = mcVisualizacao;
    DefineModoEdicao(mcVisualizacao);
    AlternaEdicao(true);
    btnEmpregado->show();
    btnEmpregado->setEnabled(true);
    AplicaModo();
}

void TfrmEmpresas::IniciaInclusao() {
    // Refused silently when no selection hook is set, nothing is selected, or the selection is not
    // the root.
    if (!noSelecionado || noSelecionado() != arvore_.NoRaiz()) return;
    TCursorOcupado ocupado;
    form_.Prefixo = "10";
    form_.IniciaInclusao();
    DefineModoEdicao(mcInclusao);
    BotoesEdicao();
    if (aoMostrar) aoMostrar();
    LimpaTela();
    // The mask type is reset and the lists are read afresh on each new employer.
    tipoMascara_ = 0;
    PreencheListas();
    AplicaModo();
    Foca(CampoCadastro::Tipo);
}

void TfrmEmpresas::IniciaAlteracao() {
    TCursorOcupado ocupado;
    // The bar stays off for the whole edit; Conclui turns it back on.
    if (habilitaBarra) habilitaBarra(false);
    form_.Prefixo = "10";
    form_.IniciaAlteracao();
    DefineModoEdicao(mcAlteracao);
    BotoesEdicao();
    AplicaModo();
    Foca(form_.FocoInicial());
}

void TfrmEmpresas::btnAlterarClick() { IniciaAlteracao(); }

void TfrmEmpresas::SaiInscricao() {
    // The inscription is completed for its type before the check, and MostraValores shows the
    // completed value back even when it is free.
    form_.Valores.Inscricao = TFormEstabelecimento::CompletaInscricao(form_.Valores.Tipo, form_.Valores.Inscricao);
    std::string codigo;
    const SituacaoInscricao s = form_.VerificaInscricao(true, codigo);
    MostraValores();
    if (s == SituacaoInscricao::Ocupada) {
        MostraMensagem(codigo, mtErro, kBotoesOK, mbOK);
        Foca(CampoCadastro::Inscricao);
    }
}

void TfrmEmpresas::btnSalvarClick() {
    TCursorOcupado ocupado;
    if (form_.Modo == mcInclusao) {
        LeValores();
        std::string codigo;
        // Only on inclusion, since an alteration keeps its key; the values are read first because
        // the check works on form_.Valores.
        if (form_.VerificaInscricao(false, codigo) == SituacaoInscricao::Ocupada) {
            MostraValores();
            MostraMensagem(codigo, mtErro, kBotoesOK, mbOK);
            Foca(CampoCadastro::Inscricao);
            return;
        }
    }
    // Validation comes before the question; with prefix "10" the question's code is "100035".
    if (!ValidaTela()) return;
    // Not confirmed: the frame stays in editing, and so does the window around it.
    if (MostraMensagem(form_.Prefixo + "0035", mtConfirmacao, kBotoesSimNao, mbSim) != mrSim) return;

    // Captured now because BotoesVisualizacao sets form_.Modo to view before the tree is patched.
    const bool inclusao = form_.Modo == mcInclusao;
    const TResultadoCadastro r = form_.Salva();
    if (!r.ok) {
        // A code ending "0207", e.g. "100207", returns without BotoesVisualizacao or Conclui, so
        // the frame stays in inclusion and the user can change the key and save again.
        if (r.codigo.size() >= 4 && r.codigo.compare(r.codigo.size() - 4, 4, "0207") == 0) {
            // Registered meanwhile: back to the key, still including.
            MostraFalha(r);
            return;
        }
        BotoesVisualizacao();
        MostraFalha(r);
        // Nothing of it was kept: the tree follows the database again.
        if (reconstroi) reconstroi();
        Conclui();
        return;
    }
    BotoesVisualizacao();
    const TEmpresa& e = *form_.Empresa();
    const IdNo raiz = arvore_.NoRaiz();
    if (inclusao) {
        // When the save gives both roles, or the tree has no root, adding one node is not enough.
        if (r.papel == kPapelAmbos || raiz == kSemNo) {
            // The responsible party became an employer too: its root entry changes role, so the
            // tree is read again.
            if (reconstroi) reconstroi();
        } else {
            // Otherwise only the new employer's node is added under the root and the tree
            // resorted.
            arvore_.IncluiNo(e.TipoInscricao, 0, 1, raiz, false, -1, tnEmpresa, "", e.RazaoSocial, NullDate, 0, 0,
                             e.NumeroInscricao());
            arvore_.Reordena();
        }
        if (exibe) exibe(arvore_.NoRaiz());
    } else {
        const IdNo no = noSelecionado ? noSelecionado() : kSemNo;
        // The node's kind is the first character of the employer's state, or tnEmpresa when the
        // state is empty.
        if (no != kSemNo) arvore_.AlteraNo(e.RazaoSocial, e.Estado.empty() ? tnEmpresa : e.Estado[0], no);
    }
    MostraResultado(form_.Prefixo, r.operacao);
    Conclui();
}

void TfrmEmpresas::btnCancelarClick() {
    form_.Cancela();
    BotoesVisualizacao();
    // The form is cancelled before the base class cancel runs, and Conclui comes last.
    TFramePadrao::btnCancelarClick();
    Conclui();
}

void TfrmEmpresas::Conclui() {
    if (aoConcluir) aoConcluir();
    if (habilitaBarra) habilitaBarra(true);
    if (aoAlternarEdicao) aoAlternarEdicao(true);
    if (atualizaMenus) atualizaMenus();
}

void TfrmEmpresas::btnExcluirClick() { ExcluiEmpresaSelecionada(); }

void TfrmEmpresas::ExcluiEmpresaSelecionada() {
    const IdNo no = noSelecionado ? noSelecionado() : kSemNo;
    // Only level-1 nodes, the employers under the root, are deleted; this refusal returns before
    // the guard, so aoAlternarEdicao is not called.
    if (no == kSemNo || arvore_.Nivel(no) != 1) return;
    TCursorOcupado ocupado;
    // Its destructor runs on every return from here on, a declined question and a failure
    // included, so editing is switched back on each time.
    struct Reabilita {
        TfrmEmpresas* f;
        ~Reabilita() {
            if (f->aoAlternarEdicao) f->aoAlternarEdicao(true);
        }
    } reabilita{this};
    const std::string pergunta = form_.PerguntaExclusao();
    // The default answer is No.
    if (MostraMensagem(pergunta, mtConfirmacao, kBotoesSimNao, mbNao) != mrSim) return;
    const TResultadoCadastro r = form_.Exclui();
    if (!r.ok) {
        MostraFalha(r);
        if (reconstroi) reconstroi();
        return;
    }
    // A row that is also the responsible party stays, so the tree is rebuilt instead of losing the
    // node.
    if (r.papel == kPapelResponsavel) {
        // The row stays as the responsible party only: the root's entry changes role.
        if (reconstroi) reconstroi();
    } else {
        arvore_.ExcluiNo(no);
    }
    MostraResultado(form_.Prefixo, 2);
    // The node the tree selected in its place, or the root.
    IdNo agora = noSelecionado ? noSelecionado() : kSemNo;
    // After ExcluiNo or the rebuild, whatever the tree selects now is shown, falling back to the
    // root when nothing is selected.
    if (agora == kSemNo) agora = arvore_.NoRaiz();
    if (exibe) exibe(agora);
    if (atualizaMenus) atualizaMenus();
}

}  // namespace quil::ui
