#pragma once
// Shared pieces of the subcommands: opening the program folder as the window program does.
#include <string>
#include <vector>

#include "core/TAplicacao.h"

namespace quil::cli {

// The command-line side of the start-up: messages go to stderr.
class TFrenteTexto : public TFrenteAplicacao {
public:
    void AvisoSistema(const std::string& texto, const std::string& titulo) override;
    void TrataErro(const std::exception& erro) override;
    void MostraEntrada() override {}
    void MostraPrincipal() override {}
};

// Opens the program folder (QUIL.ini, database, dates). False after printing the reason.
bool AbrePrograma();

// The text of a message code, for listings (no dialog).
std::string TextoMensagem(const std::string& codigo);

int ComandoIniciar(const std::vector<std::string>& args);
int ComandoVersao(const std::vector<std::string>& args);

}  // namespace quil::cli
