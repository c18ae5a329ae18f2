#pragma once
// Schema version and the upgrade steps run at start.
#include <string>

#include "core/TIbxUtils.h"

namespace quil {

inline constexpr const char* kVersaoEsquemaAtual = "2.0.4";

// Trimmed CO_VERSAO_SISTEMA of the row with the latest DT_VERSAO_SISTEMA.
std::string VersaoSistema(TIbxUtils& db);
// The version row's date too, for display ("2.0.4 de 11/05/2009").
TDateTime DataVersaoSistema(TIbxUtils& db);

// Brings a database of version 2.0.0 or later up to the current version.
void AtualizaEsquema(TIbxUtils& db);

}  // namespace quil
