#pragma once
// Taking back a closing: computed values cleared, the links back out of the collection, the
// complement totals recomputed and the registration changes of the scope deleted, all in one
// transaction. The scope is the selected tree node: the root (everyone), an employer or a link.
#include "registry/TArvore.h"

namespace quil {

class TIbxUtils;
class TTabelasReferencia;

// Raises on any failure after rolling back; the caller rebuilds the tree then, since the
// entries changed on the way no longer match the database.
void RetiraFechamento(TIbxUtils& db, TArvore& arvore, IdNo no, const TTabelasReferencia* tabelas = nullptr);

}  // namespace quil
