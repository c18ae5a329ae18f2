#pragma once
// A frame that shows its business object read-only: labelled fields in sections, filled by a
// loading function the main window gives. It stands in for the editing frames of the
// responsible party, employer, worker and termination data until their own screens are
// written; editing and deleting answer that the function comes later.
#include <QString>
#include <functional>
#include <map>
#include <string>

#include "ui/TFramePadrao.h"

class QFormLayout;
class QHBoxLayout;
class QLineEdit;

namespace quil::ui {

class TFrameConsulta : public TFramePadrao {
    Q_OBJECT
public:
    TFrameConsulta(const QString& nomeObjeto, const QString& titulo, QWidget* pai = nullptr);

    // Layout, in order of the calls.
    void AdicionaSecao(const QString& titulo);
    void AdicionaCampo(const std::string& chave, const QString& rotulo);
    QPushButton* AdicionaBotao(const QString& texto, const QString& nomeObjeto);

    void DefineCampo(const std::string& chave, const std::string& valor);
    QString Campo(const std::string& chave) const;

    // Fills the fields from the business object (called after LimpaTela).
    std::function<void(TFrameConsulta&)> aoCarregar;
    // Editing and deleting in this frame (the main window answers them).
    std::function<void()> aoEditar;

    void CarregaTela() override;

protected:
    void btnAlterarClick() override;
    void btnExcluirClick() override;

private:
    QFormLayout* formulario_ = nullptr;
    QHBoxLayout* botoes_ = nullptr;
    std::map<std::string, QLineEdit*> campos_;
};

}  // namespace quil::ui
