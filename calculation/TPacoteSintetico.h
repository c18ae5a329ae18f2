#pragma once
// A synthetic index package for demos and tests: the real format, made-up coefficients of a
// plausible size. It says so in its companion files and in the archive comment.
#include <string>
#include <vector>

#include "calculation/TPacoteIndices.h"
#include "core/Datas.h"

namespace quil {

struct TOpcoesPacoteSintetico {
    TDateTime edital = NullDate;    // any day of the edital month
    int anoInicialDiasUteis = 1967;
    int anoFinalDiasUteis = 0;      // 0: the year after the edital
    int anoInicialCompetencias = 1967;
    // Due dates of the rescission guide table: the business days from this many months before
    // the edital month up to the end of the validity window.
    int mesesVencimentos = 24;
    // Stored time of every entry (the stamps follow it); a zero year takes the current time.
    DataDecomposta instante;
};

inline constexpr const char* kMarcaSintetico =
    "PACOTE SINTETICO: indices ficticios para testes e demonstracoes, sem valor para recolhimentos reais.";

// The eight entries: each data file followed by its companion.
std::vector<TEntradaPacote> MontaPacoteSintetico(const TOpcoesPacoteSintetico& opcoes);
// Writes them with the mark as the archive comment.
void GravaPacoteSintetico(const std::string& caminho, const TOpcoesPacoteSintetico& opcoes);

}  // namespace quil
