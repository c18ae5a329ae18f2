/*
 * Always builds the mailbox connectivity on the connectivity folder. In test mode it hands
 * ownership of that mailbox to the test wrapper, which passes receiving and the certificate
 * through to it. The overload without arguments takes the configuration, connectivity folder and
 * QUIL folder from the running application.
 */
#include "transmission/TFabricaConectividade.h"

#include "core/TAmbiente.h"
#include "core/TAplicacao.h"
#include "transmission/TConectividadeLocal.h"
#include "transmission/TConectividadeTeste.h"

namespace quil {

std::unique_ptr<IConectividade> TFabricaConectividade::Cria(const TConfiguracao& configuracao,
                                                            const std::string& pastaConectividade,
                                                            const std::string& pastaQuil) {
    auto local = std::make_unique<TConectividadeLocal>(pastaConectividade);
    // Outside test mode the caller gets the mailbox itself, converted to the interface pointer.
    if (!configuracao.ModoTeste()) return local;
    return std::make_unique<TConectividadeTeste>(std::move(local), pastaQuil);
}

std::unique_ptr<IConectividade> TFabricaConectividade::Cria() {
    auto& app = TAplicacao::Instancia();
    // Each call builds a new connectivity object; none is shared between callers.
    return Cria(app.Configuracao(), TAmbiente::CaminhoConectividade(), app.Pastas().Quil());
}

}  // namespace quil
