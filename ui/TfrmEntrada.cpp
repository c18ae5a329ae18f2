/*
 * First-run wizard offering four radio choices: import a payroll file, register the responsible
 * party in the embedded TfrmResponsavel, or restore a backup in one of two formats. Every path
 * runs through btnAvancarClick, which dispatches on the checked option; the dialog is accepted
 * only when that path leaves data behind, otherwise it stays open. The payroll picker, the import
 * and the restore are replaceable function objects (escolheFolha, importaFolha, Restauracao), so
 * they can be swapped without opening dialogs. Registration takes two clicks: the first swaps the
 * options for the form, the second saves.
 */
#include "ui/TfrmEntrada.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>
#include <exception>

#include "core/TAplicacao.h"
#include "core/TMensagens.h"
#include "files/TTarefaFolha.h"
#include "ui/DialogoArquivo.h"
#include "ui/TfrmProgImporta.h"
#include "ui/TfrmBackup.h"
#include "ui/TfrmResponsavel.h"

namespace quil::ui {

namespace {

// The restore window run from the wizard: shown, "&Avançar", then "&Cancelar".
void RestauraPelaJanela(QWidget* pai, int formato) {
    // A stack window: it is destroyed when this function returns, after Avançar has run and
    // Cancelar has closed it.
    TfrmRestaurarBackup janela(TAplicacao::Instancia().BD(), formato, pai);
    janela.show();
    janela.btnAvancarClick();
    janela.btnCancelar->click();
}

}  // namespace

std::function<void(QWidget*, int)>& TfrmEntrada::Restauracao() {
    // One function shared by every wizard, built on the first call; the reference lets callers
    // replace it, and Restaura skips an empty replacement.
    static std::function<void(QWidget*, int)> f = RestauraPelaJanela;
    return f;
}

TfrmEntrada::TfrmEntrada(TIbxUtils& db, TArvore& arvore, QWidget* pai)
    : QDialog(pai, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), db_(db) {
    setObjectName("frmEntrada");
    setWindowTitle(QString::fromUtf8(kTituloAplicacao));
    auto* raiz = new QVBoxLayout(this);
    auto* topo = new QHBoxLayout;
    raiz->addLayout(topo, 1);

    // Left: the program's mark.
    auto* logo = new QLabel(this);
    logo->setObjectName("imgLogo");
    logo->setPixmap(style()->standardIcon(QStyle::SP_DialogSaveButton).pixmap(64, 64));
    logo->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    logo->setMinimumWidth(96);
    topo->addWidget(logo);
    // paineis_ holds the two halves the import disables: 0 the logo, 1 the right side.
    paineis_[0] = logo;

    auto* direita = new QWidget(this);
    direita->setObjectName("pnlDireita");
    paineis_[1] = direita;
    auto* d = new QVBoxLayout(direita);
    d->setContentsMargins(0, 0, 0, 0);
    auto* texto1 = new QLabel(QStringLiteral("Esta é a primeira vez que o sistema está sendo executado. Para continuar \n"
                                             "é necessário que os dados do responsável sejam cadastrados."));
    auto* texto2 = new QLabel(QStringLiteral("Você pode optar por importar os dados de uma folha de pagamento ou \n"
                                             "cadastrá-los através de formulário, ou restaurar Backup da base."));
    texto1->setObjectName("lblTexto1");
    texto2->setObjectName("lblTexto2");
    d->addWidget(texto1);
    d->addWidget(texto2);
    auto* grupo = new QGroupBox(QStringLiteral("Escolha uma das Opções"), direita);
    grupo->setObjectName("grpOpcoes");
    auto* g = new QVBoxLayout(grupo);
    rbtFolha = new QRadioButton(QStringLiteral("Importar Folha de Pagamento"), grupo);
    rbtFolha->setObjectName("rbtFolha");
    rbtResponsavel = new QRadioButton(QStringLiteral("Cadastrar Responsável"), grupo);
    rbtResponsavel->setObjectName("rbtResponsavel");
    rbtRestaurar = new QRadioButton(QStringLiteral("Restaurar Backup"), grupo);
    rbtRestaurar->setObjectName("rbtRestaurar");
    rgroupRestoreSQL = new QRadioButton(QStringLiteral("Restaurar Backup versão 1.3.3"), grupo);
    rgroupRestoreSQL->setObjectName("rgroupRestoreSQL");
    for (QRadioButton* b : {rbtFolha, rbtResponsavel, rbtRestaurar, rgroupRestoreSQL}) g->addWidget(b);
    // Import is the default choice.
    rbtFolha->setChecked(true);
    d->addWidget(grupo);

    // The registration form: the responsible frame without its own buttons (the wizard's
    // "&Avançar" saves).
    frmResponsavel = new TfrmResponsavel(db, arvore, direita);
    frmResponsavel->setObjectName("frmResponsavel");
    frmResponsavel->lblTitulo->hide();
    // Hidden until the responsible option is advanced; Registrando tests this visibility.
    frmResponsavel->hide();
    d->addWidget(frmResponsavel, 1);
    topo->addWidget(direita, 1);

    auto* botoes = new QHBoxLayout;
    botoes->addStretch(1);
    btnVoltar = new QPushButton(QStringLiteral("&Voltar"), this);
    btnVoltar->setObjectName("btnVoltar");
    btnAvancar = new QPushButton(QStringLiteral("&Avançar"), this);
    btnAvancar->setObjectName("btnAvancar");
    btnAvancar->setDefault(true);
    btnCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    btnCancelar->setObjectName("btnCancelar");
    for (QPushButton* b : {btnVoltar, btnAvancar, btnCancelar}) botoes->addWidget(b);
    btnVoltar->hide();
    raiz->addLayout(botoes);

    // Exceptions from a click go to TrataErroAplicacao here; a direct call to btnAvancarClick has
    // no such catch.
    connect(btnAvancar, &QPushButton::clicked, this, [this] {
        try {
            btnAvancarClick();
        } catch (const std::exception& e) {
            TrataErroAplicacao(e);
        }
    });
    connect(btnVoltar, &QPushButton::clicked, this, [this] { btnVoltarClick(); });
    connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);

    escolheFolha = [this] {
        // The picker accepts only names NomeArquivoFolhaAceito approves; a cancelled dialog gives
        // an empty string.
        return EscolheArquivo(this, QStringLiteral("Selecione o arquivo de folha de pagamento para importação"),
                              QStringLiteral("Arquivo de importação de folha de pagamento (ZEVO.re)"),
                              QStringLiteral("ZEVO.re"),
                              [](const QString& caminho) { return NomeArquivoFolhaAceito(caminho.toStdString()); })
            .toStdString();
    };
    importaFolha = [this](const std::string& arquivo) {
        // Only the Sucesso flag of the import's result matters to the wizard.
        return ImportaFolha(arquivo, TfrmProgImporta::Espera(this)).Sucesso;
    };
    adjustSize();
}

TfrmEntrada::~TfrmEntrada() = default;

void TfrmEntrada::DefineTabelas(const TTabelasReferencia* tabelas) { frmResponsavel->DefineTabelas(tabelas); }

void TfrmEntrada::showEvent(QShowEvent* evento) {
    QDialog::showEvent(evento);
    // Runs on every show, so Enter advances.
    btnAvancar->setFocus();
}

void TfrmEntrada::SelecionaOpcao(Opcao opcao) {
    QRadioButton* b[] = {rbtFolha, rbtResponsavel, rbtRestaurar, rgroupRestoreSQL};
    // The enum's values index this array, so they must follow its order: Folha, Responsavel,
    // Restaurar, then the second restore.
    b[opcao]->setChecked(true);
}

// isVisibleTo asks relative to this dialog, so the answer holds even before the dialog itself is
// shown.
bool TfrmEntrada::Registrando() const { return frmResponsavel->isVisibleTo(const_cast<TfrmEntrada*>(this)); }

void TfrmEntrada::MostraCadastro(bool mostra) {
    // The form takes the place of the introduction and the options ("&Voltar" brings them back),
    // so that the window fits a small screen.
    for (const char* nome : {"lblTexto1", "lblTexto2", "grpOpcoes"})
        if (QWidget* w = findChild<QWidget*>(nome)) w->setVisible(!mostra);
    // The widgets swapped out are found by the object names set in the constructor; renaming one
    // leaves it visible beside the form.
    frmResponsavel->setVisible(mostra);
    btnVoltar->setVisible(mostra);
    adjustSize();
}

void TfrmEntrada::btnAvancarClick() {
    if (rbtFolha->isChecked()) {
        struct Reabilita {
            QWidget** p;
            ~Reabilita() {
                for (int i = 0; i < 2; ++i) p[i]->setEnabled(true);
            }
        } reabilita{paineis_};
        // Both panels stay disabled during the file choice and the import; the guard turns them
        // back on at any return, an empty choice or a throw included.
        for (QWidget* p : paineis_) p->setEnabled(false);
        const std::string arquivo = escolheFolha ? escolheFolha() : std::string();
        if (arquivo.empty()) return;
        // A failed import leaves the wizard open with the panels enabled again.
        if (importaFolha && importaFolha(arquivo)) accept();
    } else if (rbtResponsavel->isChecked()) {
        if (!Registrando()) {
            TFormEstabelecimento& form = frmResponsavel->Form();
            // First click: a fresh inclusion on an empty form, then the swap to the form.
            form.IniciaInclusao();
            // The wizard shows the checks' codes bare.
            form.Prefixo.clear();
            frmResponsavel->LimpaTela();
            MostraCadastro(true);
            frmResponsavel->IniciaAlteracao();
            // The frame's own Salvar, Cancelar, Alterar and Empresa buttons are hidden after its
            // setup, so only the wizard's buttons drive it.
            for (QWidget* b : {static_cast<QWidget*>(frmResponsavel->btnSalvar), static_cast<QWidget*>(frmResponsavel->btnCancelar),
                               static_cast<QWidget*>(frmResponsavel->btnAlterar), static_cast<QWidget*>(frmResponsavel->btnEmpresa)})
                b->hide();
            return;
        }
        // Second click: the form must be valid and confirmed, default Sim, before
        // GravaResponsavel; a failed save keeps the form open.
        if (!frmResponsavel->ValidaTela()) return;
        if (MostraMensagem("000035", mtConfirmacao, kBotoesSimNao, mbSim) != mrSim) return;
        if (frmResponsavel->GravaResponsavel()) accept();
    } else {
        // Restaurar passes format 0, the other restore option format 1.
        Restaura(rbtRestaurar->isChecked() ? 0 : 1);
    }
}

void TfrmEntrada::Restaura(int formato) {
    try {
        // Exceptions are caught and logged here so the steps below still run.
        if (Restauracao()) Restauracao()(this, formato);
    } catch (const std::exception& e) {
        // The restore window tells its own failures; what escapes it still reaches the log.
        RegistraErroLog(e.what(), NomeTipoErro(e));
    }
    // A restored database brings its own collection.
    TAplicacao::Instancia().DefineDataPagamento(TAplicacao::LeDataPagamento(db_));
    // The payment date has been reread whatever the restore's outcome; any employer row means
    // there is data, so the wizard closes, while an empty table keeps it open.
    auto r = db_.Query("SELECT FIRST 1 NU_INSCRICAO FROM QMDTBG02_EMPRESA");
    if (!r->IsEmpty()) accept();
}

void TfrmEntrada::btnVoltarClick() {
    MostraCadastro(false);
    // The options come back first, then the form's inclusion is cancelled; the next Avançar on
    // that option starts a new one.
    frmResponsavel->Form().Cancela();
}

}  // namespace quil::ui
