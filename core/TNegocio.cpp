/*
 * Base of business objects: keeps the database it queries (the application's unless one is given)
 * and the result set of its last query, and walks that set row by row. Each move clears the object
 * with Limpa and, when the set has rows, reloads the current row through CarregaRegistro, which
 * the base implements as just Limpa. CarregaConsulta joins select_, from_ and the caller's tail
 * into one query and turns a database failure into message code "0144". Every row accessor
 * requires a set to have been loaded first.
 */
#include "core/TNegocio.h"

#include "core/TAplicacao.h"
#include "core/TMensagens.h"

namespace quil {

TNegocio::TNegocio() : bd_(&TAplicacao::Instancia().BD()) {}

TNegocio::TNegocio(TIbxUtils& db) : bd_(&db) {}

TNegocio::~TNegocio() = default;

void TNegocio::Exige() {
    // Every accessor calls this first, so use before any query raises ENegocio instead of
    // dereferencing null.
    if (!conjunto_) throw ENegocio("DataSet não inicializado");
}

void TNegocio::DefineConjunto(TConjuntoPtr conjunto) {
    if (conjunto_) {
        Limpa();
        conjunto_.reset();
    }
    conjunto_ = std::move(conjunto);
}

TConjunto& TNegocio::Conjunto() {
    Exige();
    return *conjunto_;
}

void TNegocio::CarregaRegistro() { Limpa(); }

void TNegocio::PrimeiroRegistro() {
    Exige();
    conjunto_->First();
    Limpa();
    // On an empty set the move only clears; CarregaRegistro is never called without a row.
    if (!conjunto_->IsEmpty()) CarregaRegistro();
}

void TNegocio::ProximoRegistro() {
    Exige();
    conjunto_->Next();
    Limpa();
    if (!conjunto_->IsEmpty()) CarregaRegistro();
}

bool TNegocio::Fim() {
    Exige();
    return conjunto_->Eof();
}

int TNegocio::QuantidadeRegistros() {
    Exige();
    return conjunto_->RecordCount();
}

TCampo TNegocio::Campo(const std::string& coluna) {
    Exige();
    return conjunto_->FieldByName(coluna);
}

bool TNegocio::TemCampo(const std::string& coluna) {
    Exige();
    return conjunto_->TemCampo(coluna);
}

bool TNegocio::Localiza(const std::string& coluna, const std::string& texto) {
    Exige();
    // A linear scan from the first row: on a match the set stays on that row, otherwise it ends at
    // Eof and returns false.
    for (conjunto_->First(); !conjunto_->Eof(); conjunto_->Next()) {
        if (conjunto_->FieldByName(coluna).AsString() == texto) {
            CarregaRegistro();
            return true;
        }
    }
    return false;
}

bool TNegocio::CarregaConsulta(const std::string& resto, const Parametros& parametros) {
    LimpaCodigoMensagem();
    try {
        // Pieces are joined with single spaces, e.g. "SELECT A" + "FROM T" + "WHERE B = ?".
        DefineConjunto(bd_->Query(select_ + " " + from_ + " " + resto, parametros));
    } catch (const EBancoDados& e) {
        RegistraFalhaBanco(e);
        // DefineConjunto never ran, so the previous set and loaded row remain.
        codigoMensagem_ = "0144";
        return false;
    }
    if (!conjunto_->IsEmpty()) CarregaRegistro();
    return true;
}

}  // namespace quil
