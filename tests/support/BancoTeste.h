#pragma once
// Real embedded databases for tests, each in a folder of its own under /tmp that is removed
// at the end. Use one per test (or per test suite, when the tests only read):
//
//   quil::teste::BancoTemporario banco;              // QUIL/ program folder, delivered database
//   banco.db().Query("SELECT ...");
//   quil::teste::BancoTemporario vazio(quil::teste::BancoTemporario::Tipo::Vazio);  // no tables
#include <cstdint>
#include <string>

#include "core/TAplicacao.h"
#include "core/TIbxUtils.h"

namespace quil::teste {

// Points the engine's lock files at a folder of this test process. Runs once; every helper
// below calls it, and tests that attach on their own call it before their first attachment.
void PreparaTravasTeste();

// A folder made with mkdtemp under /tmp; removed with its contents by the destructor.
class PastaTemporaria {
public:
    explicit PastaTemporaria(const std::string& prefixo = "quil_teste");
    ~PastaTemporaria();
    PastaTemporaria(const PastaTemporaria&) = delete;
    PastaTemporaria& operator=(const PastaTemporaria&) = delete;
    // With a trailing "/".
    const std::string& Caminho() const { return caminho_; }

private:
    std::string caminho_;
};

class BancoTemporario {
public:
    enum class Tipo {
        Completo,  // program folder made by the builder: QUIL.ini, TEMP, Backup, BD/ZEVO.FDB
        Estrutura, // every table, key and generator, no rows (not even the version)
        Vazio,     // a bare database file: no tables
    };

    explicit BancoTemporario(Tipo tipo = Tipo::Completo);
    ~BancoTemporario();
    BancoTemporario(const BancoTemporario&) = delete;
    BancoTemporario& operator=(const BancoTemporario&) = delete;

    // Attached to the database (attaches again when disconnected).
    TIbxUtils& db();
    // The program folder; the database is always at Pastas().Banco().
    const TPastas& Pastas() const { return pastas_; }
    std::string CaminhoBanco() const { return pastas_.Banco(); }
    // Detaches, e.g. before another attachment or a file copy uses the database.
    void Desconecta();

private:
    PastaTemporaria pasta_;
    TPastas pastas_;
    TIbxUtils db_;
};

// Rows of a table; the name is the test's own text.
int64_t ContaLinhas(TIbxUtils& db, const std::string& tabela);

// Declared type of a column as the engine's catalogue has it, written like DDL:
// "SMALLINT", "INTEGER", "BIGINT", "NUMERIC(14,0)", "CHAR(2)", "VARCHAR(40)", "DATE",
// "TIMESTAMP", "DOUBLE PRECISION"; "" when the table has no such column.
std::string TipoColuna(TIbxUtils& db, const std::string& tabela, const std::string& coluna);

}  // namespace quil::teste
