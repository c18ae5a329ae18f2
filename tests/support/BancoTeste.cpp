#include "support/BancoTeste.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "core/TAmbiente.h"
#include "core/TConstrutorBanco.h"

namespace quil::teste {

namespace fs = std::filesystem;

namespace {

std::string CriaPasta(const std::string& prefixo) {
    std::string modelo = "/tmp/" + prefixo + "_XXXXXX";
    if (!mkdtemp(modelo.data())) throw std::runtime_error("mkdtemp falhou para " + modelo);
    return modelo + "/";
}

// Lives until the process ends; the engine may hold its files until then.
struct PastaTravas {
    std::string caminho;
    ~PastaTravas() {
        std::error_code ec;
        if (!caminho.empty()) fs::remove_all(caminho, ec);
    }
};

}  // namespace

void PreparaTravasTeste() {
    static PastaTravas travas;
    if (!travas.caminho.empty()) return;
    const char* atual = std::getenv("FIREBIRD_LOCK");
    if (atual && *atual) {
        travas.caminho.clear();
        return;  // already chosen by whoever runs the test
    }
    travas.caminho = CriaPasta("quil_travas");
    setenv("FIREBIRD_LOCK", travas.caminho.c_str(), 1);
}

PastaTemporaria::PastaTemporaria(const std::string& prefixo) : caminho_(CriaPasta(prefixo)) {}

PastaTemporaria::~PastaTemporaria() {
    std::error_code ec;
    fs::remove_all(caminho_, ec);
}

BancoTemporario::BancoTemporario(Tipo tipo) : pastas_{pasta_.Caminho()} {
    PreparaTravasTeste();
    TOpcoesConstrucao op;
    op.pastaDados = PastaDadosPadrao();
    if (tipo == Tipo::Completo) {
        CriaPastaPrograma(pastas_, op);
    } else {
        fs::create_directories(fs::path(pastas_.Banco()).parent_path());
        db_.DefineBanco(pastas_.Banco(), TAmbiente::UsuarioBanco(), TAmbiente::SenhaBanco());
        db_.CriaBanco();
        if (tipo == Tipo::Estrutura) CriaEstrutura(db_, op);
        db_.Disconnect();
    }
    db_.DefineBanco(pastas_.Banco(), TAmbiente::UsuarioBanco(), TAmbiente::SenhaBanco());
    db_.DefineArquivoLog(pastas_.LogSQL());
    db_.Connect();
}

BancoTemporario::~BancoTemporario() {
    try {
        db_.Disconnect();
    } catch (...) {
    }
}

TIbxUtils& BancoTemporario::db() {
    if (!db_.Conectado()) db_.Connect();
    return db_;
}

void BancoTemporario::Desconecta() { db_.Disconnect(); }

}  // namespace quil::teste

namespace quil::teste {

int64_t ContaLinhas(TIbxUtils& db, const std::string& tabela) {
    return db.Query("SELECT COUNT(*) AS N FROM " + tabela)->FieldByName("N").AsInt64();
}

std::string TipoColuna(TIbxUtils& db, const std::string& tabela, const std::string& coluna) {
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
    const std::string escala = std::to_string(-r->FieldByName("ESCALA").AsInteger());
    const std::string caracteres = std::to_string(r->FieldByName("CARACTERES").AsInteger());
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
    default: return "TIPO " + std::to_string(tipo);
    }
}

}  // namespace quil::teste
