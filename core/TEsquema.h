#pragma once
// Schema version and the upgrade steps run at start.
#include <string>
#include <vector>

#include "core/TIbxUtils.h"

namespace quil {

inline constexpr const char* kVersaoEsquemaAtual = "2.0.4";
// Date of the current version's row (11/05/2009).
TDateTime DataVersaoEsquemaAtual();

// Trimmed CO_VERSAO_SISTEMA of the row with the latest DT_VERSAO_SISTEMA ("" without rows).
std::string VersaoSistema(TIbxUtils& db);
// The version row's date too, for display ("2.0.4 de 11/05/2009"); NullDate without rows.
TDateTime DataVersaoSistema(TIbxUtils& db);

// What one run of the upgrades did: the versions reached and the steps that failed
// (version and the engine's message). A failed step does not stop the start.
struct TResultadoAtualizacao {
    std::vector<std::string> aplicados;
    std::vector<std::string> falhas;
};

// Brings a database of version 2.0.0 or later up to the current version. Runs outside any
// transaction: each step opens and ends its own.
TResultadoAtualizacao AtualizaEsquema(TIbxUtils& db);

}  // namespace quil
