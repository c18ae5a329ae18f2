#include "ui/TfrmResponsavel.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

#include "core/TMensagens.h"
#include "ui/TCursorOcupado.h"

namespace quil::ui {

TfrmResponsavel::TfrmResponsavel(TIbxUtils& db, TArvore& arvore, QWidget* pai)
    : TFrameEstabelecimento(db, arvore, PapelCadastro::Responsavel, QStringLiteral("Cadastro de Responsável"), pai) {
    setObjectName("frmResponsavel1");
    btnEmpresa = new QPushButton(QStringLiteral("&Nova Empresa"), this);
    btnEmpresa->setObjectName("btnEmpresa");
    btnEmpresa->setDefault(true);
    BarraBotoes()->insertWidget(1, btnEmpresa);
    // The responsible party is never deleted.
    btnExcluir->hide();
    btnExcluir->setEnabled(false);
    connect(btnEmpresa, &QPushButton::clicked, this, [this] {
        btnEmpresa->setEnabled(false);
        if (aoNovaEmpresa) aoNovaEmpresa();
    });
}

void TfrmResponsavel::IniciaAlteracao() {
    if (form_.Modo != mcInclusao) form_.IniciaAlteracao();
    DefineModoEdicao(form_.Modo);
    AlternaEdicao(false);
    btnEmpresa->hide();
    AplicaModo();
    Foca(form_.FocoInicial());
}

void TfrmResponsavel::btnAlterarClick() { IniciaAlteracao(); }

void TfrmResponsavel::SaiInscricao() {
    form_.Valores.Inscricao = TFormEstabelecimento::CompletaInscricao(form_.Valores.Tipo, form_.Valores.Inscricao);
    // A stored establishment's number brings its data along.
    form_.BuscaInscricao();
    MostraValores();
}

void TfrmResponsavel::btnSalvarClick() {
    if (!ValidaTela()) return;
    if (MostraMensagem(form_.Prefixo + "0035", mtConfirmacao, kBotoesSimNao, mbSim) != mrSim) return;
    TResultadoCadastro r;
    {
        TCursorOcupado ocupado;
        r = form_.Salva();
    }
    if (!r.ok) {
        // The save was rolled back: say so, back to viewing what the database holds, and the
        // tree read again.
        MostraFalha(r);
        VoltaVisualizacao();
        if (reconstroi) reconstroi();
        if (exibe) exibe(arvore_.NoRaiz());
        return;
    }
    const IdNo raiz = arvore_.NoRaiz();
    const TEstabelecimento& o = form_.Objeto();
    if (r.chaveMudou || r.operacao == 0 || raiz == kSemNo) {
        // Another establishment holds the role now (and the old one may have lost it): the
        // tree is read again rather than patched.
        if (reconstroi) reconstroi();
    } else {
        const char letra = o.Estado.empty() ? 'R' : o.Estado[0];
        arvore_.AlteraNo(o.RazaoSocial, letra, raiz);
    }
    MostraResultado(form_.Prefixo, r.operacao);
    VoltaVisualizacao();
}

bool TfrmResponsavel::GravaResponsavel() {
    form_.Modo = mcInclusao;
    const TResultadoCadastro r = form_.Salva();
    if (!r.ok) {
        // The wizard's frame shows its checks bare; the failure of the save keeps the screen's prefix.
        MostraMensagem(CodigoComPrefixo("00", r.codigo.substr(r.codigo.size() >= 4 ? r.codigo.size() - 4 : 0)), mtErro,
                       kBotoesOK, mbOK);
        form_.Modo = mcInclusao;
        return false;
    }
    MostraResultado("00", 0);
    return true;
}

void TfrmResponsavel::btnCancelarClick() {
    form_.Cancela();
    TFramePadrao::btnCancelarClick();
    VoltaVisualizacao();
}

void TfrmResponsavel::VoltaVisualizacao() {
    form_.Modo = mcVisualizacao;
    DefineModoEdicao(mcVisualizacao);
    AlternaEdicao(true);
    btnExcluir->hide();
    btnExcluir->setEnabled(false);
    btnEmpresa->show();
    btnEmpresa->setEnabled(true);
    AplicaModo();
    if (atualizaMenus) atualizaMenus();
}

}  // namespace quil::ui
