#pragma once
// Builds the delivered database and a program folder from the data files kept with the
// program (data/esquema: DDL; data/referencia: reference tables; data/mensagens).
#include <functional>
#include <string>

#include "core/TAplicacao.h"
#include "core/TIbxUtils.h"

namespace quil {

struct TOpcoesConstrucao {
    std::string pastaDados;    // folder holding esquema/, referencia/, mensagens/
    bool substituir = false;   // replace an existing database (else it is kept)
    std::function<void(const std::string&)> progresso;  // one line per stage; may be empty
};

// The data folder: "dados" beside the executable, else the source tree's data folder.
std::string PastaDadosPadrao();

// Creates QUIL/QUIL.ini (when missing), QUIL/BD/ZEVO.FDB, QUIL/TEMP and QUIL/Backup.
// Returns false when the database already existed and was kept.
bool CriaPastaPrograma(const TPastas& pastas, const TOpcoesConstrucao& opcoes);

// Creates a new database file at db's path with every table, key, generator and the
// reference data, at the current schema version.
void CriaBancoEntregue(TIbxUtils& db, const TOpcoesConstrucao& opcoes);

}  // namespace quil
