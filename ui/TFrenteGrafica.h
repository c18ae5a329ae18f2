#pragma once
// The windowing side of the start-up: message boxes and the two modal windows.
#include <functional>

#include "core/TAplicacao.h"

namespace quil::ui {

class TFrenteGrafica : public TFrenteAplicacao {
public:
    void AvisoSistema(const std::string& texto, const std::string& titulo) override;
    void TrataErro(const std::exception& erro) override;
    void MostraEntrada() override;
    void MostraPrincipal() override;

    // Hooks filled by the first-run wizard and the main window when they exist.
    static std::function<void()>& JanelaEntrada();
    static std::function<void()>& JanelaPrincipal();
};

}  // namespace quil::ui
