#pragma once
// Picks the connectivity the program talks to: the local mailbox under the connectivity
// folder, wrapped by the local test mode when the configuration asks for it.
#include <memory>
#include <string>

#include "core/TConfiguracao.h"
#include "transmission/IConectividade.h"

namespace quil {

class TFabricaConectividade {
public:
    static std::unique_ptr<IConectividade> Cria(const TConfiguracao& configuracao,
                                                const std::string& pastaConectividade,
                                                const std::string& pastaQuil);
    // With the running program's configuration, connectivity folder and QUIL folder.
    static std::unique_ptr<IConectividade> Cria();
};

}  // namespace quil
