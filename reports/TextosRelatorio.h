#pragma once
// Small texts the listing reports share: dates that may be empty, registrations and PIS as the
// reports print them, and a rough count of the lines a wrapped text takes in its column.
#include <cstdint>
#include <string>
#include <string_view>

#include "core/Datas.h"

namespace quil {

// "dd/mm/yyyy"; empty for NullDate and for day 0 or before (a column left NULL).
std::string DataOuVazio(TDateTime data);
// The number with at least n digits, zeros on the left.
std::string DigitosComZeros(int64_t numero, int digitos);
// Type 1: the CNPJ mask over 14 digits; any other type: 12 digits (a CEI). Empty for 0.
std::string InscricaoCnpjOuDoze(int tipo, int64_t numero);
// A PIS through "000.00000.00-0"; empty when the text holds no number other than 0.
std::string PisOuVazio(std::string_view texto);
// The digits of a text as a number (0 when there are none or too many).
int64_t NumeroDoTexto(std::string_view texto);
// How many lines of a column largura millimetres wide the text needs in a body font of
// `pontos` points: measured in the renderer's face when a text-drawing application exists,
// otherwise a generous estimate (a band sized by it never cuts the text).
int LinhasEstimadas(std::string_view texto, double largura, double pontos);
// The estimate from typical character widths alone.
int LinhasPorLarguras(std::string_view texto, double largura, double pontos);

}  // namespace quil
