#pragma once
// Balance complements follow the edital in force: after new indices the complements of the
// links still open are recomputed and their totals written again. Runs inside the caller's
// transaction; throws on failure so that the caller rolls back.
namespace quil {

class TIbxUtils;

void ManutencaoComplementos(TIbxUtils& db);

}  // namespace quil
