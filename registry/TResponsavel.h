#pragma once
// The responsible party (IC_ESTADO_EMPRESA "R", or "A" when it is also an employer): the one
// establishment that prepares and sends the collection. At most one row holds "R" or "A".
#include <string>

#include "registry/TEstabelecimento.h"

namespace quil {

class TResponsavel : public TEstabelecimento {
public:
    TResponsavel();
    explicit TResponsavel(TIbxUtils& db);
    ~TResponsavel() override;

    // The responsible party's row; fields empty when there is none. False with "0144" on a
    // database error.
    bool CarregaResponsavel();
    // Contact name: "0097", then "0177" for runs of three or double blanks.
    bool ValidaContato();
    // Inserts the object's row with role "R". A database error sets "0144" and is raised again.
    bool IncluiResponsavel();
    // Saves the object as the responsible party: a new registration is inserted, an existing
    // one takes the role; the previous responsible party (read from the database) becomes an
    // employer only or is deleted, and the opening row follows. One transaction; false with
    // "0144" after the rollback.
    bool SalvaResponsavel();
    // The collection opening row with the responsible party's key and DataPagamento; "0144".
    bool GravaAbertura();

protected:
    void CarregaRegistro() override;
};

}  // namespace quil
