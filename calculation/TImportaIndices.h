#pragma once
// Import of the monthly index package: checks the archive and the stamps, then replaces the
// four index tables in one transaction, closes the open collection and brings the balance
// complements up to the new edital.
#include <string>

#include "core/TIbxUtils.h"

namespace quil {

// The names the import accepts: "IndicesZEVO.zip" exactly, or "IND_ZEVO.ZIP" in any case.
bool NomeArquivoIndicesAceito(const std::string& caminho);

// The companion's first line, as a number, equals the stamp of the data file's modification
// time (local time, to the minute). False when either file is missing.
bool VerificaCarimbo(const std::string& arquivoDados, const std::string& arquivoCarimbo);

class TImportaIndices {
public:
    // The application's database and its TEMP folder.
    TImportaIndices();
    TImportaIndices(TIbxUtils& db, std::string pastaTemp);

    // "0074" imported; "0192" package refused or not recorded (the previous indices stay);
    // "0227" the work folder cannot be made. The screen shows it with the prefix "TI" and then
    // refreshes the main window, whose collection has been closed.
    std::string Importa(const std::string& caminhoZip);
    // Why the last import was refused (for the log and the command line).
    const std::string& Detalhe() const { return detalhe_; }

private:
    std::string Recusa(const std::string& codigo, std::string detalhe);

    TIbxUtils& db_;
    std::string pastaTemp_;
    std::string detalhe_;
};

// The import on the application's database; the code as Importa gives it.
std::string ImportaIndices(const std::string& caminhoZip);

}  // namespace quil
