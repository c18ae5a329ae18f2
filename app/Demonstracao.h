#pragma once
// "quil --demonstracao": a program folder to look around in, clearly labelled as such — a new
// database, a synthetic index package of the current month, a generated payroll file imported,
// and the collection open. Made by the project's own generators, never over a real database.
#include <string>

namespace quil {

// Where the demonstration lives unless --home says otherwise: "quil/demonstracao" under the
// user's data folder (~/.local/share by default).
std::string PastaDemonstracaoPadrao();

// Prepares the folder (kept as it is when an earlier run finished preparing it). False, with
// the reason in erro, when it cannot: above all when the folder holds a database that is not a
// demonstration one, which is never touched.
bool PreparaDemonstracao(const std::string& pasta, std::string& erro);

}  // namespace quil
