#pragma once
// The program folder holds personal data (names, PIS, CPF, birth dates) in the database, the
// logs and the exchange files: only the user who runs the program may read it, whatever the
// umask.
#include <string>

namespace quil {

// Creates the folder (and missing parents) and leaves it rwx------.
void CriaPastaPrivada(const std::string& pasta);
// Creates the file empty when missing and leaves it rw-------. Errors are thrown.
void ArquivoPrivado(const std::string& arquivo);

}  // namespace quil
