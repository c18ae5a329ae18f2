#pragma once
// The links of the workers a search finds (name contained anywhere, or one PIS), in the order
// of the worker lists: name, PIS, employer, admission, category. The rows are read from an open
// cursor a batch at a time, so that a search that matches most of the registry shows its first
// rows at once and reads the rest only as far as the user scrolls.
#include <string>
#include <vector>

#include "core/TIbxUtils.h"
#include "registry/ChaveVinculo.h"

namespace quil {

struct TVinculoLocalizado {
    std::string Nome;  // the worker's name, trimmed
    ChaveVinculo Chave;
};

class TLocalizaVinculos {
public:
    explicit TLocalizaVinculos(TIbxUtils& db) : db_(db) {}

    // Starts a search (the previous one is dropped). The name is compared as given: the caller
    // upper-cases it. A PIS that is not a number of at most 18 digits finds nothing. Database
    // failures raise EBancoDados.
    void PorNome(const std::string& nome);
    void PorPis(const std::string& pis);
    // The next rows, at most `quantidade`; empty at the end.
    std::vector<TVinculoLocalizado> Proximos(int quantidade);
    bool Fim() const { return !cursor_ || cursor_->Fim(); }

private:
    TIbxUtils& db_;
    TCursorPtr cursor_;
};

}  // namespace quil
