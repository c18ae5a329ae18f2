#include "calculation/ManutencaoComplementos.h"

namespace quil {

// Nothing to recompute until the balance complements exist; their module puts its
// recalculation of every open link and the rewriting of the totals here.
void ManutencaoComplementos(TIbxUtils&) {}

}  // namespace quil
