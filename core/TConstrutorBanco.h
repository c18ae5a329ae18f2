#pragma once
// Builds the delivered database and a program folder from the data files kept with the
// program (data/esquema: DDL; data/referencia: reference tables; data/mensagens).
#include <functional>
#include <string>
#include <vector>

#include "core/TAplicacao.h"
#include "core/TIbxUtils.h"

namespace quil {

struct TOpcoesConstrucao {
    std::string pastaDados;    // folder holding esquema/, referencia/, mensagens/
    bool substituir = false;   // replace an existing database (else it is kept)
    std::function<void(const std::string&)> progresso;  // one line per stage; may be empty
    // Asked before an existing database is replaced, with the name its copy will keep;
    // false keeps everything as it is. Empty: replace without asking.
    std::function<bool(const std::string& copia)> confirmaSubstituicao;
};

enum class TCriacaoPasta {
    Criada,       // there was no database: a new one is in place
    Mantida,      // a database existed and was kept (no substituir)
    Substituida,  // the old database is now ZEVO.FDB.anterior, a new one is in place
    Recusada,     // the replacement was not confirmed: nothing changed
};

// The data folder: "dados" beside the executable, else the source tree's data folder.
std::string PastaDadosPadrao();

// Creates QUIL/QUIL.ini (when missing), QUIL/BD/ZEVO.FDB, QUIL/TEMP and QUIL/Backup, all
// readable by the owner only. The database is built under a temporary name and renamed at the
// end, so a failed or interrupted build never leaves a partial ZEVO.FDB. A database being
// replaced must not be in use by another process (EBancoDados with the engine's "already
// open" text otherwise); it is kept beside the new one as ZEVO.FDB.anterior.
TCriacaoPasta CriaPastaPrograma(const TPastas& pastas, const TOpcoesConstrucao& opcoes);
// Name under which a replaced database is kept.
std::string CaminhoBancoAnterior(const TPastas& pastas);

// Creates a new database file at db's path with every table, key, generator and the
// reference data, at the current schema version. db stays attached to it.
void CriaBancoEntregue(TIbxUtils& db, const TOpcoesConstrucao& opcoes);

// Only the structure (DDL files), no rows: for databases that are filled otherwise.
void CriaEstrutura(TIbxUtils& db, const TOpcoesConstrucao& opcoes);

// Splits a script into statements: ";" ends a statement outside quotes; "--" starts a
// comment that runs to the end of the line. Blank statements are dropped.
std::vector<std::string> DivideComandosSQL(const std::string& texto);

// The message texts delivered with the program (mensagens/mensagens.csv of pastaDados) written
// into the database's message table where a code is missing or its text differs, in one
// transaction: a database made by an earlier version shows the codes added since. Answers how
// many rows were written; an unreadable file or a database error is raised.
int AtualizaMensagens(TIbxUtils& db, const std::string& pastaDados);

// The reference tables loaded from data/referencia (file = table name + ".csv").
const std::vector<std::string>& TabelasReferencia();

}  // namespace quil
