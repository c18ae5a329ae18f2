/*
 * Builds throwaway Firebird databases for tests, each in its own mkdtemp folder under /tmp that is
 * removed with it. A Completo database is copied from a shared model folder. The model is built
 * once for the current data files and core library, and a file lock keeps concurrent test
 * processes from building it twice. Estrutura and Vazio databases are created fresh.
 * PreparaTravasTeste first points the engine's lock files at a folder of this process through
 * FIREBIRD_LOCK. ContaLinhas and TipoColuna are queries tests run against an attached database.
 */
#include "support/BancoTeste.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>

#include "core/TAmbiente.h"
#include "core/TConstrutorBanco.h"

namespace quil::teste {

namespace fs = std::filesystem;

namespace {

// mkdtemp rewrites the six X's in place inside modelo's buffer, so the returned text is the
// created folder's real name plus a trailing "/". On failure it throws instead of returning a
// path.
std::string CriaPasta(const std::string& prefixo) {
    std::string modelo = "/tmp/" + prefixo + "_XXXXXX";
    if (!mkdtemp(modelo.data())) throw std::runtime_error("mkdtemp falhou para " + modelo);
    return modelo + "/";
}

// Lives until the process ends; the engine may hold its files until then.
struct PastaTravas {
    std::string caminho;
    // Runs at process exit because the only instance is a function-local static. An empty caminho
    // marks a folder this process did not create, which is then left alone.
    ~PastaTravas() {
        std::error_code ec;
        if (!caminho.empty()) fs::remove_all(caminho, ec);
    }
};

// A program folder built once and copied by every test that asks for one: the databases are
// identical, and building takes about a second per test process. It is keyed by the data
// files and the library that builds it (core), so any change there makes a new one.
std::string ChaveModelo(const std::string& pastaDados) {
    std::hash<std::string> h;
    size_t chave = 0;
    // Each entry adds its path, modification time and size (0 for anything but a regular file).
    // Touching, resizing, adding or removing any data file therefore changes the key. Errors go to
    // ec, so a vanished file still adds its name and hashing never throws.
    auto soma = [&](const fs::path& p) {
        std::error_code ec;
        const auto t = fs::last_write_time(p, ec).time_since_epoch().count();
        const auto n = fs::is_regular_file(p, ec) ? fs::file_size(p, ec) : 0;
        chave ^= h(p.string() + ":" + std::to_string(t) + ":" + std::to_string(n)) + 0x9e3779b9 + (chave << 6) + (chave >> 2);
    };
    std::error_code ec;
    // An unreadable or missing data folder ends the walk without throwing, leaving the library as
    // the only other input.
    for (fs::recursive_directory_iterator it(pastaDados, ec), fim; !ec && it != fim; it.increment(ec)) soma(it->path());
    // The core library is looked for beside the running test binary, which is found through
    // /proc/self/exe.
    soma(fs::read_symlink("/proc/self/exe", ec).parent_path() / "libquil_core.so");
    char buf[32];
    // The key is printed as 16 zero-padded hex digits, a fixed-width folder-name suffix.
    std::snprintf(buf, sizeof buf, "%016zx", chave);
    return buf;
}

std::string PastaModelo(const TOpcoesConstrucao& op) {
    // The user id keeps different users of a shared /tmp apart. The key ties the model to the
    // current data and library.
    const std::string base = "/tmp/quil_modelo_" + std::to_string(getuid()) + "_" + ChaveModelo(op.pastaDados);
    const std::string pronto = base + "/PRONTO";
    // This is the fast path. PRONTO is written before the folder gets its final name, so its
    // presence means the model is complete.
    if (fs::exists(pronto)) return base + "/";
    // Other test processes may race to build the same model. An exclusive flock on a sibling .lock
    // file lets one build while the others wait. If the lock file cannot be opened, the build goes
    // on without the lock.
    const int trava = open((base + ".lock").c_str(), O_CREAT | O_RDWR, 0600);
    if (trava >= 0) flock(trava, LOCK_EX);
    // Checked again under the lock, so a process that waited finds the model another one just
    // built and skips its own build.
    if (!fs::exists(pronto)) {
        const std::string temporaria = CriaPasta("quil_modelo_tmp");
        CriaPastaPrograma(TPastas{temporaria}, op);
        std::error_code ec;
        // The builder's QUIL/LOCK is removed before the folder is published, so the model holds no
        // leftover lock.
        fs::remove_all(temporaria + "QUIL/LOCK", ec);
        std::ofstream(temporaria + "PRONTO") << "ok";
        // Any stale or half-built base is cleared. The finished folder is then renamed into place
        // in one step, so readers see either no model or a complete one.
        fs::remove_all(base, ec);
        fs::rename(temporaria, base);
    }
    if (trava >= 0) close(trava);  // releases the lock
    return base + "/";
}

}  // namespace

// Only the first call sets things up; a non-empty caminho means the folder already exists. When
// FIREBIRD_LOCK was set from outside, caminho stays empty and every later call repeats the
// environment check.
void PreparaTravasTeste() {
    static PastaTravas travas;
    if (!travas.caminho.empty()) return;
    const char* atual = std::getenv("FIREBIRD_LOCK");
    if (atual && *atual) {
        travas.caminho.clear();
        return;  // already chosen by whoever runs the test
    }
    travas.caminho = CriaPasta("quil_travas");
    // The non-empty case returned above, so overwriting here only fills an unset or empty
    // variable. The header asks for this before the process's first attachment.
    setenv("FIREBIRD_LOCK", travas.caminho.c_str(), 1);
}

PastaTemporaria::PastaTemporaria(const std::string& prefixo) : caminho_(CriaPasta(prefixo)) {}

PastaTemporaria::~PastaTemporaria() {
    std::error_code ec;
    fs::remove_all(caminho_, ec);
}

// pastas_ is built from pasta_.Caminho() in the initializer list. That works because pasta_ is
// declared before pastas_ in the class, so the folder already exists at that point.
BancoTemporario::BancoTemporario(Tipo tipo) : pastas_{pasta_.Caminho()} {
    PreparaTravasTeste();
    TOpcoesConstrucao op;
    op.pastaDados = PastaDadosPadrao();
    // Completo creates fresh subfolders and copies only QUIL.ini and ZEVO.FDB from the shared
    // model.
    if (tipo == Tipo::Completo) {
        const std::string modelo = PastaModelo(op);
        for (const char* sub : {"QUIL/BD", "QUIL/TEMP", "QUIL/Backup"}) fs::create_directories(pastas_.programa + sub);
        fs::copy_file(modelo + "QUIL/QUIL.ini", pastas_.Ini());
        fs::copy_file(modelo + "QUIL/BD/ZEVO.FDB", pastas_.Banco());
    } else {
        fs::create_directories(fs::path(pastas_.Banco()).parent_path());
        // The bare database is created with TAmbiente's user and password and given tables only
        // for Estrutura. It is then detached so that the common attach below is the same for every
        // kind.
        db_.DefineBanco(pastas_.Banco(), TAmbiente::UsuarioBanco(), TAmbiente::SenhaBanco());
        db_.CriaBanco();
        if (tipo == Tipo::Estrutura) CriaEstrutura(db_, op);
        db_.Disconnect();
    }
    // Every kind ends attached the same way, with SQL logged to pastas_.LogSQL().
    db_.DefineBanco(pastas_.Banco(), TAmbiente::UsuarioBanco(), TAmbiente::SenhaBanco());
    db_.DefineArquivoLog(pastas_.LogSQL());
    db_.Connect();
}

// Disconnect failures are swallowed, because an exception escaping a destructor during teardown
// would end the process.
BancoTemporario::~BancoTemporario() {
    try {
        db_.Disconnect();
    } catch (...) {
    }
}

// Reattaches lazily, so a test may call Desconecta and keep using db() afterwards.
TIbxUtils& BancoTemporario::db() {
    if (!db_.Conectado()) db_.Connect();
    return db_;
}

void BancoTemporario::Desconecta() { db_.Disconnect(); }

}  // namespace quil::teste

namespace quil::teste {

int64_t ContaLinhas(TIbxUtils& db, const std::string& tabela) {
    // The table name is pasted into the statement text because identifiers cannot be bound as
    // parameters. The count comes back as column N.
    return db.Query("SELECT COUNT(*) AS N FROM " + tabela)->FieldByName("N").AsInt64();
}

std::string TipoColuna(TIbxUtils& db, const std::string& tabela, const std::string& coluna) {
    // Table and column are bound parameters compared with the catalogue's stored names as given.
    auto r = db.Query(
        "SELECT F.RDB$FIELD_TYPE AS TIPO, F.RDB$FIELD_SUB_TYPE AS SUBTIPO, F.RDB$FIELD_PRECISION AS PRECISAO, "
        "F.RDB$FIELD_SCALE AS ESCALA, F.RDB$CHARACTER_LENGTH AS CARACTERES "
        "FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
        "WHERE RF.RDB$RELATION_NAME = ? AND RF.RDB$FIELD_NAME = ?",
        {tabela, coluna});
    if (r->IsEmpty()) return "";
    const int tipo = r->FieldByName("TIPO").AsInteger();
    const int subtipo = r->FieldByName("SUBTIPO").AsInteger();
    const std::string precisao = std::to_string(r->FieldByName("PRECISAO").AsInteger());
    // The catalogue keeps scale as a negative number, and negating it gives the DDL form. For
    // example, type 16, subtype 1, precision 14 and scale -2 yield NUMERIC(14,2).
    const std::string escala = std::to_string(-r->FieldByName("ESCALA").AsInteger());
    const std::string caracteres = std::to_string(r->FieldByName("CARACTERES").AsInteger());
    // Subtypes 1 and 2 turn the three integer storage codes into NUMERIC and DECIMAL; any other
    // subtype keeps the plain integer name.
    const bool decimal = subtipo == 1 || subtipo == 2;
    const char* nomeDecimal = subtipo == 2 ? "DECIMAL(" : "NUMERIC(";
    switch (tipo) {
    case 7: return decimal ? nomeDecimal + precisao + "," + escala + ")" : "SMALLINT";
    case 8: return decimal ? nomeDecimal + precisao + "," + escala + ")" : "INTEGER";
    case 16: return decimal ? nomeDecimal + precisao + "," + escala + ")" : "BIGINT";
    case 14: return "CHAR(" + caracteres + ")";
    case 37: return "VARCHAR(" + caracteres + ")";
    case 12: return "DATE";
    case 13: return "TIME";
    case 35: return "TIMESTAMP";
    case 27: return "DOUBLE PRECISION";
    case 10: return "FLOAT";
    case 261: return "BLOB";
    // Codes this table does not name come back as "TIPO " plus the number, so a test failure shows
    // the raw code.
    default: return "TIPO " + std::to_string(tipo);
    }
}

}  // namespace quil::teste
