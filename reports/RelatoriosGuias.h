#pragma once
// The guide documents chosen as the command line chooses them: by typeable lines, by the
// processed/issued filter and by a worker's PIS; the employer guides and the worker receipts
// of what is chosen. Registered in the report catalogue as "guias-empresa" and
// "comprovantes-trabalhador".
#include <cstdint>
#include <string>
#include <vector>

#include "guides/TConsultaGuias.h"
#include "reports/CatalogoRelatorios.h"

namespace quil {

class TIbxUtils;

struct TSelecaoGuias {
    std::vector<std::string> linhas;  // 48 digits each; none: every guide under the filter
    FiltroGuias filtro = FiltroGuias::Todas;
    int64_t pis = 0;  // 0: any worker
};

// The options "--linha" (repeatable), "--processadas", "--informativas" and "--pis"; false with
// the reason (Portuguese) for a line that is not 48 digits, a refused PIS or both filters.
bool LeSelecaoGuias(const TFiltrosRelatorio& filtros, TSelecaoGuias& selecao, std::string& erro);
// The options above, for the catalogue and the command line's help.
std::vector<TOpcaoRelatorio> OpcoesSelecaoGuias();

// The employer guides chosen, by name; database failures are raised.
std::vector<TLinhaGuiaEmpresa> GuiasSelecionadas(TIbxUtils& db, const TSelecaoGuias& selecao);
// Default print orders of the two documents.
inline constexpr const char* kOrdemGuiasEmpresa = "NU_INSCRICAO_GUIA ASC";
inline constexpr const char* kOrdemGuiasTrabalhador = "NU_PIS_GUIA ASC";
// The employer guides chosen, one page each; "GR0087" when none.
TResultadoRelatorio MontaGuiasEmpresa(TIbxUtils& db, const TSelecaoGuias& selecao);
// The worker receipts of the guides chosen (only the PIS's own when one is given); "GR0087"
// when none.
TResultadoRelatorio MontaComprovantes(TIbxUtils& db, const TSelecaoGuias& selecao);

}  // namespace quil
