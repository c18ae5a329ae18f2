#pragma once
// The widgets the responsible-party and employer frames share: the registration, the company
// name, the address and the phone, over one TFormEstabelecimento. The frame only copies texts
// between its controls and the form, applies the masks and shows the form's answers; the rules
// are the form's. TfrmResponsavel and TfrmEmpresas add their own fields and buttons.
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "registry/TArvore.h"
#include "registry/TFormEstabelecimento.h"
#include "ui/TFramePadrao.h"

class QGroupBox;
class QGridLayout;
class QWidget;

namespace quil::ui {

class TFrameEstabelecimento : public TFramePadrao {
    Q_OBJECT
public:
    TFrameEstabelecimento(TIbxUtils& db, TArvore& arvore, PapelCadastro papel, const QString& titulo,
                          QWidget* pai = nullptr);
    ~TFrameEstabelecimento() override;

    TFormEstabelecimento& Form() { return form_; }
    void DefineTabelas(const TTabelasReferencia* tabelas) { form_.DefineTabelas(tabelas); }

    // The form's fields into the controls, and back.
    void MostraValores();
    void LeValores();
    // Controls enabled as the form's mode allows.
    void AplicaModo();
    // Copies the controls, runs the form's checks; a refusal is shown with the frame's prefix
    // and the focus goes to its field.
    bool ValidaTela() override;
    void CarregaTela() override;
    void LimpaTela() override;

    // The control of a field (tests and focus).
    QWidget* Controle(CampoCadastro campo) const;
    QWidget* Pagina() const { return pagina_; }

    // Set by the owner (the main window or the wizard).
    std::function<IdNo()> noSelecionado;       // the tree's selected node
    std::function<void(IdNo)> exibe;           // shows a node's frame again
    std::function<void()> reconstroi;          // the tree again from the database
    std::function<void(bool)> habilitaBarra;   // the toolbar on or off (the main window only)
    std::function<void()> atualizaMenus;
    std::function<void()> aoMostrar;          // puts this frame in the right pane

protected:
    // The registration mask of the chosen type; the number is cleared when it was typed for
    // the other type.
    void AjustaMascara();
    // Leaving the number field: the number with its leading zeros, then the frame's lookup.
    virtual void SaiInscricao() = 0;
    // A refusal or failure of the form: the message and, for a check, the focus.
    void MostraFalha(const TResultadoCadastro& r);
    void Foca(CampoCadastro campo);
    // The controls that depend on the registration type stay as the mode allows.
    void AplicaInscricao();
    QGridLayout* Grade(QGroupBox* grupo);
    QGroupBox* Grupo(const QString& titulo);

    TFormEstabelecimento form_;
    TArvore& arvore_;
    TIbxUtils& db_;
    QWidget* pagina_ = nullptr;
    std::map<CampoCadastro, QWidget*> controles_;
    int tipoMascara_ = 0;
    bool carregando_ = false;
};

}  // namespace quil::ui
