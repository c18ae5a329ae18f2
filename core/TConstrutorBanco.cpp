// Placeholder: replaced by the database builder.
#include "core/TConstrutorBanco.h"

#include <stdexcept>

namespace quil {
std::string PastaDadosPadrao() { return {}; }
bool CriaPastaPrograma(const TPastas&, const TOpcoesConstrucao&) { throw std::runtime_error("não implementado"); }
void CriaBancoEntregue(TIbxUtils&, const TOpcoesConstrucao&) { throw std::runtime_error("não implementado"); }
}  // namespace quil
