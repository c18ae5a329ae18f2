#include "calculation/ManutencaoComplementos.h"

#include "calculation/TComplementoSaldo.h"

namespace quil {

// Deposits of the links still open follow the new edital; closed links keep what they were
// closed with. Then every link's total is written again from its deposits.
void ManutencaoComplementos(TIbxUtils& db) {
    TComplementoSaldo complementos(db);
    complementos.RecalculaComplementos(-1, -1, -1);
    complementos.AtualizaTotais(-1, -1, NullDate, -1, -1);
}

}  // namespace quil
