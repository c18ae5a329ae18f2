/*
 * Text is converted between UTF-8 and Windows-1252 here, with code-point and case helpers built on
 * a strict UTF-8 decoder. ProximoCodigo decodes one character and on malformed input returns
 * U+FFFD while advancing a single byte. Every reader of UTF-8 here steps through it, so lengths
 * and positions always agree. kFaixa80 serves both directions: as an index when decoding bytes and
 * as a search list when ByteWin1252 maps code points back.
 */
#include "core/CodigoPagina.h"

#include <array>

namespace quil {

namespace {

// 0x80–0x9F of Windows-1252. The undefined bytes keep their own number (C1 control), as the
// system's own conversion does, so that no byte is lost on the way through.
constexpr std::array<char32_t, 32> kFaixa80 = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Returned for every malformed sequence; it has no Windows-1252 byte, so the converters turn it
// into kSubstitutoWin1252.
constexpr char32_t kInvalido = 0xFFFD;

// Decodes one character at i and advances i; a malformed sequence consumes one byte.
char32_t ProximoCodigo(std::string_view s, size_t& i) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) {
        ++i;
        return b0;
    }
    int extra;
    char32_t c;
    char32_t minimo;
    // The lead byte fixes the sequence length. A stray continuation byte (10xxxxxx) or a byte of
    // 0xF8 and above falls to the else branch as invalid.
    if ((b0 & 0xE0) == 0xC0) { extra = 1; c = b0 & 0x1F; minimo = 0x80; }
    else if ((b0 & 0xF0) == 0xE0) { extra = 2; c = b0 & 0x0F; minimo = 0x800; }
    else if ((b0 & 0xF8) == 0xF0) { extra = 3; c = b0 & 0x07; minimo = 0x10000; }
    else { ++i; return kInvalido; }
    // All continuation bytes must exist. For "\xC3" alone, i=0 and extra=1, so 1 >= 1 and the
    // result is U+FFFD.
    if (i + extra >= s.size()) { ++i; return kInvalido; }  // cut short
    for (int k = 1; k <= extra; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        // Only the lead byte is consumed, so the byte that broke the sequence is decoded afresh on
        // the next call.
        if ((b & 0xC0) != 0x80) { ++i; return kInvalido; }
        c = (c << 6) | (b & 0x3F);
    }
    // This rejects overlong forms (C0 80 gives 0, below minimo 0x80), values above U+10FFFF and
    // UTF-16 surrogates.
    if (c < minimo || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) { ++i; return kInvalido; }
    i += extra + 1;
    return c;
}

// The Windows-1252 byte of a code point, or -1 when there is none.
int ByteWin1252(char32_t c) {
    // ASCII and 0xA0–0xFF have the same number as their byte. Every other code point needs the
    // table, and anything absent from it gives -1.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<int>(c);
    for (size_t k = 0; k < kFaixa80.size(); ++k)
        if (kFaixa80[k] == c) return static_cast<int>(0x80 + k);
    return -1;
}

}  // namespace

// U+00E9 gives 0xC0|(0xE9>>6)=0xC3 and 0x80|(0xE9&0x3F)=0xA9, that is C3 A9. The value is encoded
// without any range check.
void AcrescentaUtf8(std::string& d, char32_t c) {
    if (c < 0x80) {
        d += static_cast<char>(c);
    } else if (c < 0x800) {
        d += static_cast<char>(0xC0 | (c >> 6));
        d += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        d += static_cast<char>(0xE0 | (c >> 12));
        d += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        d += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        d += static_cast<char>(0xF0 | (c >> 18));
        d += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        d += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        d += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::string Win1252ParaUtf8(std::string_view bytes) {
    std::string r;
    // Each byte of 0x80 and above grows to two or three UTF-8 bytes; the extra eighth is only an
    // initial guess.
    r.reserve(bytes.size() + bytes.size() / 8);
    for (char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        if (b < 0x80) r += ch;
        else if (b < 0xA0) AcrescentaUtf8(r, kFaixa80[b - 0x80]);
        else AcrescentaUtf8(r, b);
    }
    return r;
}

std::string Utf8ParaWin1252(std::string_view texto) {
    std::string r;
    r.reserve(texto.size());
    for (size_t i = 0; i < texto.size();) {
        if (static_cast<unsigned char>(texto[i]) < 0x80) {
            r += texto[i++];
            continue;
        }
        const int b = ByteWin1252(ProximoCodigo(texto, i));
        // Malformed input and characters outside the code page both end as kSubstitutoWin1252, so
        // the output is one byte per decoded character.
        r += b < 0 ? kSubstitutoWin1252 : static_cast<char>(b);
    }
    return r;
}

bool CabeEmWin1252(std::string_view texto) {
    for (size_t i = 0; i < texto.size();)
        if (ByteWin1252(ProximoCodigo(texto, i)) < 0) return false;
    return true;
}

std::vector<char32_t> CodigosUtf8(std::string_view texto) {
    std::vector<char32_t> r;
    r.reserve(texto.size());
    // Each malformed byte adds one U+FFFD, so the vector's size always equals ContaCaracteres of
    // the same text.
    for (size_t i = 0; i < texto.size();) r.push_back(ProximoCodigo(texto, i));
    return r;
}

std::string Utf8DeCodigos(const std::vector<char32_t>& codigos) {
    std::string r;
    r.reserve(codigos.size());
    for (char32_t c : codigos) AcrescentaUtf8(r, c);
    return r;
}

size_t ContaCaracteres(std::string_view texto) {
    size_t n = 0;
    // ProximoCodigo always advances at least one byte, so the loop ends; each malformed byte
    // counts as one character.
    for (size_t i = 0; i < texto.size(); ++n) ProximoCodigo(texto, i);
    return n;
}

char32_t MaiusculaCodigo(char32_t c) {
    if (c >= U'a' && c <= U'z') return c - 32;
    // 0xE0–0xFE are the Latin-1 lower-case letters, 32 above their upper case; 0xF7 is excluded
    // because it is not a letter.
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 32;
    // These lower-case letters have upper-case partners at other numbers, so they cannot use the
    // fixed offset.
    switch (c) {
        case 0xFF: return 0x178;
        case 0x161: return 0x160;
        case 0x153: return 0x152;
        case 0x17E: return 0x17D;
        default: return c;
    }
}

char32_t MinusculaCodigo(char32_t c) {
    if (c >= U'A' && c <= U'Z') return c + 32;
    // This mirrors MaiusculaCodigo: 0xC0–0xDE minus 0xD7 move up by 32, and the switch reverses
    // the same pairs.
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
    switch (c) {
        case 0x178: return 0xFF;
        case 0x160: return 0x161;
        case 0x152: return 0x153;
        case 0x17D: return 0x17E;
        default: return c;
    }
}

std::string Maiusculas(std::string_view texto) {
    std::string r;
    r.reserve(texto.size());
    for (size_t i = 0; i < texto.size();) {
        const auto b = static_cast<unsigned char>(texto[i]);
        // ASCII is upper-cased byte by byte without decoding; only multibyte characters go through
        // ProximoCodigo.
        if (b < 0x80) {
            r += static_cast<char>(b >= 'a' && b <= 'z' ? b - 32 : b);
            ++i;
        } else {
            // A malformed byte comes back as U+FFFD and is written as three bytes, so the output
            // may be longer than the input.
            AcrescentaUtf8(r, MaiusculaCodigo(ProximoCodigo(texto, i)));
        }
    }
    return r;
}

}  // namespace quil
