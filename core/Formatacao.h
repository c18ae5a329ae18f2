#pragma once
// Conversions between texts, numbers and dates (screens and fixed-width files), amounts,
// display masks and SQL literal texts. The Brazilian formats live here: the process locale
// is never changed, and nothing here depends on it.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/Datas.h"

namespace quil {

// --- Conversion error register ---
// The file field conversions (Campo...) clear it on entry and fill it when a field cannot be
// converted; a file reader looks at it after each field. There is one register per thread, so
// a background job reading a file never sees the window thread's conversions, nor the reverse.
struct TErroConversao {
    std::string codigo;  // "0011" number, "0212" date; empty when the last field converted
    std::string texto;   // the field as read
    bool Ocorreu() const { return !codigo.empty(); }
    void Limpa() { codigo.clear(); texto.clear(); }
};
// The calling thread's register.
TErroConversao& ErroConversao();

// --- Numbers ---

// Optional blanks around, optional sign, digits; 0 when the text is not such a number or does
// not fit.
int32_t ParaInteiro(std::string_view texto);
int64_t ParaInteiro64(std::string_view texto);
// Every "." removed, then read with "," as the decimal separator; 0 when not a number.
double ParaValor(std::string_view texto);
// File fields. Digits only (an empty field counts as 0): the value; otherwise 0 and the
// register gets "0011" with the field.
int64_t CampoInteiro(std::string_view campo);
double CampoValor(std::string_view campo);
// 15 characters with two implied decimals: the first 10 are the integer part, the last 5
// thousands and cents (000000001234567 → 12345.67). Any failure: 0 and "0011" with the field.
double CampoValor15(std::string_view campo);

// Truncation toward zero to n decimals after reducing x × 10ⁿ to 15 significant digits,
// so that 0.29 stays 0.29 and 1.005 becomes 1.00. Never rounds.
double ValorTruncado(int n, double x);

// --- Dates ---

// A ddmmyyyy file field as "dd/mm/yyyy". Blank, shorter than 8 or zero: "00/00/0000" without
// error; not digits or not a valid date: "00/00/0000" and "0212" with the field.
std::string CampoData(std::string_view campo);
// modo 1: the text is yyyymmdd; otherwise ddmmyyyy, with or without separators. All zeros:
// NullDate; fewer than 8 digits or not a valid date: DataInvalida.
TDateTime TextoParaData(std::string_view texto, int modo = 0);
// The digits put through "00/00/0000" (modo 1 with 8 digits reads them as yyyymmdd).
// Does not check the date.
std::string DigitosParaData(std::string_view texto, int modo = 0);
// 0 usable (NullDate included), 1 invalid (DataInvalida, beyond year 9999, not a number),
// 2 before 1900 or the first day of 1900.
int ProblemaData(TDateTime data);
// (year of a − year of b) × 12 + month of a − month of b.
int MesesEntre(TDateTime a, TDateTime b);
// "dd/mm/yyyy"; NullDate shows "00/00/0000"; empty when ProblemaData is not 0.
std::string DataTela(TDateTime data);
// A date after day 0 in the given format (FormataDataHora letters); otherwise empty
// (vazioSeNenhuma) or "00000000".
std::string DataArquivo(const std::string& formato, bool vazioSeNenhuma, TDateTime data);

// --- SQL literal texts ---
// Only for places where a file format carries SQL text (the backup archive). Statements the
// program runs bind their values as parameters instead.

// Blank (after trimming) → "Null"; otherwise the untrimmed text in apostrophes, each
// apostrophe doubled.
std::string TextoSQL(std::string_view texto);
std::string SimNaoSQL(bool sim);  // 'S' or 'N'
// 0 → "Null"; otherwise the decimal digits.
std::string InteiroSQL(int32_t n);
std::string Inteiro64SQL(int64_t n);
// 0 → "Null"; otherwise the shortest decimal text of x, "." as separator.
std::string DecimalSQL(double x);
// Two decimals, halves away from zero, "." as separator, no thousands: 1234.50; 0 → 0.00.
std::string ValorSQL(double x);
// A date after NullDate: 'yyyy-mm-dd' or 'yyyy-mm-dd hh:mm:ss[.zzz]'; otherwise NULL.
std::string DataSQL(TDateTime data, bool soData = true, bool comMilissegundos = false);
// n > 0 → its digits; otherwise the default text.
std::string NumeroOuTexto(const std::string& padrao, int64_t n);
// The text when it reads as a number above 0 (ParaValor); otherwise empty.
std::string ZeroParaVazio(std::string_view texto);

// --- Display and file texts ---

// "#,##0.00" with "," for decimals and "." for thousands, halves away from zero: 1.234,50.
std::string FormataValor(double x);
// The digits of the text, in order.
std::string Digitos(std::string_view texto);
// The text without ".".
std::string SemPontos(std::string_view texto);
// Exactly n characters: cut to the first n, or blanks (the character) added on the left
// (esquerda) or the right. Counts characters, so a field keeps n bytes once in Windows-1252.
std::string Preenche(std::string_view texto, int n, bool esquerda);
std::string PreencheCom(std::string_view texto, char caractere, int n, bool esquerda);
// At least 12 digits, leading zeros.
std::string Zeros12(int64_t n);
// Digits, left-filled with zeros: 99.999.999/9999-99. Extra digits stay on the left.
std::string FormataCNPJ(std::string_view texto);
// Blank → empty; digits left-filled with zeros: 999.99999.99-9.
std::string FormataPIS(std::string_view texto);
// Blank → empty; digits left-filled with zeros: 999.999.999-99.
std::string FormataCPF(std::string_view texto);
// The 12 digits, left-filled with zeros (a CEI is shown without separators).
std::string FormataCEI(std::string_view texto);
// Blank → empty; digits left-filled with zeros: 99999-999.
std::string FormataCEP(std::string_view texto);
// Type 1 → FormataCNPJ, type 2 → FormataCEI; 0 → empty; other types: the digits.
std::string FormataInscricao(int tipo, int64_t numero);
// Kind "CNPJ" (00.000.000/0000-00) or "PIS" (000.00000.00-0): each digit takes the next
// placeholder, copying the literals before it. Other kinds: the digits unchanged.
std::string AplicaMascara(std::string_view digitos, std::string_view tipo);
// An edit mask as the screens write them ("99999-999;0; ", "000.00000.00-0;0;0"): the
// characters of the value fill the placeholders (0 9 # A a L l C c) from the left, literals are
// copied, "\" quotes the next mask character, and placeholders left over get the blank
// character of the mask's third field (a blank when absent).
std::string FormataMascara(std::string_view valor, std::string_view mascara);
// Four groups of 8 characters joined by ".".
std::string FormataProtocolo(std::string_view texto);
// Sum of the Windows-1252 codes of the characters.
int64_t SomaBytes(std::string_view texto);
// The first character, a blank when empty.
std::string PrimeiroCaractere(std::string_view texto);
// todos: every occurrence of each listed text becomes novo. Otherwise, for each listed text in
// order, the first occurrence of novo becomes that text (fills placeholders).
std::string SubstituiTodos(std::string_view texto, std::string_view novo,
                           const std::vector<std::string>& lista, bool todos);

}  // namespace quil
