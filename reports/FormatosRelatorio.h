#pragma once
// Small pieces shared by the listing reports: registrations and amounts as they print, the
// responsible party's heading line, a height for a wrapped text, and IN lists of "?".
#include <cstdint>
#include <string>
#include <vector>

#include "core/TIbxUtils.h"
#include "reports/CatalogoRelatorios.h"

namespace quil {

// Type 1: the CNPJ mask; any other type: the number in 12 digits.
std::string InscricaoRelatorio(int tipo, int64_t numero);
// "###,###,###,##0.00" with the Brazilian separators.
std::string ValorRelatorio(double valor);
// A date "dd/mm/yyyy"; empty when there is none.
std::string DataRelatorio(TDateTime data);
// The number with at least n digits, zeros on the left.
std::string DigitosZeros(int64_t numero, int n);
// "RESPONSÁVEL: " with the registered responsible party's registration, " - " and name (only
// the label when there is none).
std::string LinhaResponsavel(TIbxUtils& db);
// Lines a text takes in a box of that width (mm) at that size, counting its line breaks; a
// little generous, so that a wrapped text never runs into the next band.
int LinhasTexto(const std::string& texto, double largura, double pontos);
// "COL IN (?, ?, ...)" for n values, split into ORs of at most the engine's list size.
std::string ListaIn(const std::string& coluna, size_t n);

}  // namespace quil

namespace quil {
struct ChaveVinculo;

// Option values of the report catalogue. A number of digits only (at most 14).
bool LeNumeroOpcao(const std::string& texto, int64_t& numero);
// "TIPO:NUMERO" (a bare number is a CNPJ).
bool LeInscricaoOpcao(const std::string& texto, int& tipo, int64_t& numero);
// "TIPO:NUMERO:PIS:CATEGORIA:DD/MM/AAAA".
bool LeVinculoOpcao(const std::string& texto, ChaveVinculo& chave);
// The result of an option that cannot be read: its text, no document.
TResultadoRelatorio OpcaoInvalida(const std::string& opcao, const std::string& valor);
}  // namespace quil
