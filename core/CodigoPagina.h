#pragma once
// The program keeps text as UTF-8; exchange files, archives and the fixed-width layouts are
// Windows-1252, one byte per character. These functions convert at those edges and give the
// character-level helpers (code points, upper case) that the validations need.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quil {

// Replacement written for a character that has no Windows-1252 form, and for a malformed
// UTF-8 sequence.
inline constexpr char kSubstitutoWin1252 = '?';

// Windows-1252 bytes to UTF-8. The five bytes the code page leaves undefined (0x81, 0x8D,
// 0x8F, 0x90, 0x9D) become the C1 controls of the same number, so every byte round-trips.
std::string Win1252ParaUtf8(std::string_view bytes);
// UTF-8 to Windows-1252; characters outside the code page become kSubstitutoWin1252.
std::string Utf8ParaWin1252(std::string_view texto);
// Whether every character of the UTF-8 text has a Windows-1252 form.
bool CabeEmWin1252(std::string_view texto);

// Unicode code points of a UTF-8 text; a malformed byte gives U+FFFD.
std::vector<char32_t> CodigosUtf8(std::string_view texto);
std::string Utf8DeCodigos(const std::vector<char32_t>& codigos);
void AcrescentaUtf8(std::string& destino, char32_t codigo);
// Number of characters (code points) of a UTF-8 text.
size_t ContaCaracteres(std::string_view texto);

// Upper/lower case of ASCII letters and of the Latin letters of Windows-1252 (á→Á, ç→Ç, œ→Œ…).
char32_t MaiusculaCodigo(char32_t c);
char32_t MinusculaCodigo(char32_t c);
std::string Maiusculas(std::string_view texto);

}  // namespace quil
