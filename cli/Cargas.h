#pragma once
// The received files quilctl carregar can load, each registered by its own source:
//   static RegistroCarga r({"guias", "guias processadas (retorno do arquivo rescisório)", CarregaGuias});
#include <functional>
#include <string>
#include <vector>

#include "core/Datas.h"

namespace quil::cli {

struct TCarga {
    std::string tipo;       // value of --tipo
    std::string descricao;  // one line, Portuguese
    // Loads the received text (the whole file) generated on the given date; prints the outcome
    // and answers the exit code (0 loaded, 1 refused or failed). quilctl receber takes a file out
    // of the mailbox on 0, so 0 means loaded (for a rejected-resend answer: its rejections recorded).
    std::function<int(const std::string& texto, TDateTime geracao, const std::vector<std::string>& opcoes)> carrega;
    // Whether the text looks like this kind of file, for carregar without --tipo.
    std::function<bool(const std::string& primeiraLinha)> reconhece;
};

struct RegistroCarga {
    explicit RegistroCarga(TCarga carga);
};

const std::vector<TCarga>& Cargas();

}  // namespace quil::cli
