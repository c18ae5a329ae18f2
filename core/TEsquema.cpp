// Placeholder: replaced by the schema upgrades.
#include "core/TEsquema.h"

namespace quil {
std::string VersaoSistema(TIbxUtils& db) {
    auto r = db.Query("SELECT CO_VERSAO_SISTEMA FROM QMDTBT22_PARAMETRO_SISTEMA ORDER BY DT_VERSAO_SISTEMA DESC");
    std::string v = r->IsEmpty() ? std::string() : r->FieldByName("CO_VERSAO_SISTEMA").AsString();
    while (!v.empty() && v.back() == ' ') v.pop_back();
    return v;
}
TDateTime DataVersaoSistema(TIbxUtils&) { return NullDate; }
void AtualizaEsquema(TIbxUtils&) {}
}  // namespace quil
