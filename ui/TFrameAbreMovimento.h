#pragma once
// The collection frame of the "&Movimento" tab's root: the responsible party, the payment date
// ("Data de Recolhimento :", masked "99/99/9999"), the indices' validity window and the count
// of participating workers, with "&Nova Abertura", "&Simulação", "Fec&hamento", "&Salvar" and
// "&Cancelar". A thin view over TFormAbreMovimento: the rules live there.
#include <cstdint>
#include <functional>
#include <string>

#include "ui/TFormAbreMovimento.h"
#include "ui/TFramePadrao.h"

class QLineEdit;

namespace quil::ui {

// What the frame shows besides the date.
struct TDadosAbertura {
    std::string responsavel;   // name
    std::string inscricao;     // formatted registration
    std::string vigencia;      // "10/05/2024 à 09/06/2024"
    int participantes = 0;     // links in the collection
};

class TFrameAbreMovimento : public TFramePadrao {
    Q_OBJECT
public:
    explicit TFrameAbreMovimento(TIbxUtils& db, QWidget* pai = nullptr);

    // Viewing the program's payment date, with the data aoCarregar gives (kept as it is
    // while editing).
    void CarregaTela() override;
    // The date field, the page and the three viewing buttons on or off together.
    void Habilita(bool habilitado);

    TFormAbreMovimento& Form() { return form_; }
    QLineEdit* edtData() const { return edtData_; }
    QWidget* Pagina() const { return pagina_; }
    QPushButton* btnNovaAbertura = nullptr;
    QPushButton* btnSimulacao = nullptr;
    QPushButton* btnFechamento = nullptr;

    // Set by the main window.
    std::function<TDadosAbertura()> aoCarregar;
    // The responsible party the opening is written for (numero 0: the stored one).
    std::function<std::pair<int, int64_t>()> responsavel;
    // After an opening was saved and the window is usable again.
    std::function<void()> aoSalvar;
    std::function<void()> aoSimular;
    std::function<void()> aoFechar;

    // Copies the form to the controls.
    void Aplica();

protected:
    void btnSalvarClick() override;
    void btnCancelarClick() override;

private:
    void btnNovaAberturaClick();
    void DefineTexto(const char* nome, const std::string& texto);

    TFormAbreMovimento form_;
    QWidget* pagina_ = nullptr;
    QLineEdit* edtData_ = nullptr;
};

}  // namespace quil::ui
