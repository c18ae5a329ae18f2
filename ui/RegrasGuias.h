#pragma once
// The rules of the guide query windows as plain functions: caption, tab change, the "select
// all" boxes, the print order of a header click, when deletion is offered, and the searches in
// the grids. The windows only apply them.
#include <string>
#include <vector>

#include "guides/TConsultaGuias.h"

namespace quil::ui {

enum class AbaGuias { Empresa = 0, Trabalhador = 1 };

// "Consulta de Guias" and the filter's suffix.
std::string TituloConsultaGuias(FiltroGuias filtro);
// The filter window's "&Consultar": "GR0264" when no option is chosen, else "".
std::string CodigoFiltroGuias(bool algumaOpcao);
// Leaving for the "Trabalhador" tab needs exactly one selected guide: "" or "GR0229".
std::string CodigoMudancaAba(AbaGuias destino, int guiasSelecionadas);
// A "select all" box shows checked exactly when every row of its grid is selected.
bool SelecionarTodosMarcado(int selecionadas, int linhas);
// "Excl&uir" only on the "Empresa" tab with guides listed.
bool ExcluirHabilitado(AbaGuias aba, int linhas);

// Grid columns.
enum ColunaEmpresa { ceSituacao = 0, ceInscricao, ceRazaoSocial, ceVencimento, ceValor, ceQuantidade };
enum ColunaTrabalhador { ctPis = 0, ctNome, ctAdmissao, ctValor, ctQuantidade };

// The print order a header click sets: a fixed text of the column and direction, or "" when the
// column does not set one (the order stays as it was).
std::string OrdemImpressao(AbaGuias aba, int coluna, bool ascendente);
inline constexpr const char* kOrdemPadraoEmpresa = "NU_INSCRICAO_GUIA ASC";
inline constexpr const char* kOrdemPadraoTrabalhador = "NU_PIS_GUIA ASC";

// Grid texts.
std::string InscricaoNaGrade(int tipo, int64_t numero);
std::string SituacaoNaGrade(const TLinhaGuiaEmpresa& g);  // "S" settled, "N" not
std::string DicaSituacao(const TLinhaGuiaEmpresa& g);     // "Guia Processada" / "Guia Validada"

// A search key of the search windows ("INSCRICAO-...", "RAZAO-...", "PIS/PASEP-...", "NOME-...")
// in a grid: the row found, or -1. An employer's registration matches as typed or with the CNPJ
// mask; a name matches at its start, without regard to case; a PIS as its 11 digits.
int LocalizaEmpresa(const std::vector<TLinhaGuiaEmpresa>& linhas, const std::string& chave);
int LocalizaTrabalhador(const std::vector<TLinhaGuiaTrabalhador>& linhas, const std::string& chave);

}  // namespace quil::ui
