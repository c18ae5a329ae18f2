#pragma once
// Import of the monthly index package: checks the archive, the stamps and every line, then
// replaces the four index tables in one transaction, checks that the new rows make one usable
// edital, closes the open collection and brings the balance complements up to the new edital.
#include <cstdint>
#include <string>

#include "core/TIbxUtils.h"

namespace quil {

// The largest data or companion file an index package may hold, by the size its archive
// declares and by what it really inflates to. A genuine package is a few MB: the largest file,
// the guide table, pairs every business due date of the recent months with every payment date
// of the window (about 2 MB for two years of due dates), and the business days since 1967 take
// about 1 MB. 64 MiB leaves room for decades of due dates while keeping a forged archive from
// filling the disk and the memory.
inline constexpr uint64_t kTamanhoMaximoEntradaPacote = uint64_t{64} << 20;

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
