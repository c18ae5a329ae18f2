// The Windows-1252 edge: files in, files out.
#include <gtest/gtest.h>

#include <string>

#include "core/CodigoPagina.h"

using namespace quil;

namespace {

// Every byte 0 to 255 converts to one character and back unchanged, so 256 bytes give 256
// characters and nothing is lost.
TEST(UtilitariosCodigoPagina, TodosOsBytesVoltamIguais) {
    std::string bytes;
    for (int b = 0; b < 256; ++b) bytes += static_cast<char>(b);
    const std::string utf8 = Win1252ParaUtf8(bytes);
    EXPECT_EQ(Utf8ParaWin1252(utf8), bytes);
    EXPECT_TRUE(CabeEmWin1252(utf8));
    EXPECT_EQ(ContaCaracteres(utf8), 256u);
}

// Bytes 0x81, 0x8D, 0x8F, 0x90 and 0x9D have no Windows-1252 glyph. They become the C1 control of
// the same value, C2 xx in UTF-8, which keeps the full-byte round trip possible.
TEST(UtilitariosCodigoPagina, FaixaDe80A9FSegueWindows1252) {
    struct {
        unsigned char byte;
        const char* utf8;
    } casos[] = {
        {0x80, "€"}, {0x82, "‚"}, {0x83, "ƒ"}, {0x85, "…"}, {0x8A, "Š"}, {0x8C, "Œ"},
        {0x91, "‘"}, {0x92, "’"}, {0x93, "“"}, {0x94, "”"}, {0x96, "–"}, {0x97, "—"},
        {0x99, "™"}, {0x9C, "œ"}, {0x9F, "Ÿ"},
        {0x81, "\xC2\x81"}, {0x8D, "\xC2\x8D"}, {0x8F, "\xC2\x8F"}, {0x90, "\xC2\x90"}, {0x9D, "\xC2\x9D"},
        {0xE7, "ç"}, {0xE3, "ã"}, {0xC7, "Ç"}, {0xC3, "Ã"}, {0xE9, "é"}, {0xA0, "\xC2\xA0"},
    };
    for (const auto& c : casos) {
        const std::string byte(1, static_cast<char>(c.byte));
        // The hex byte in the message names the failing case.
        EXPECT_EQ(Win1252ParaUtf8(byte), c.utf8) << std::hex << int(c.byte);
        EXPECT_EQ(Utf8ParaWin1252(c.utf8), byte) << c.utf8;
    }
    EXPECT_EQ(Utf8ParaWin1252("Ação € 10"), "A\xE7\xE3o \x80 10");
    EXPECT_EQ(Win1252ParaUtf8("A\xE7\xE3o \x80 10"), "Ação € 10");
}

// A whole character that can't be encoded gives one ?, even a four-byte emoji. Each byte of a
// broken or overlong sequence gives its own ?.
TEST(UtilitariosCodigoPagina, SemFormaNoCodigoViraInterrogacao) {
    EXPECT_EQ(Utf8ParaWin1252("日本"), "??");
    EXPECT_EQ(Utf8ParaWin1252("a\xC2\x80z"), "a?z");  // U+0080 is not the euro sign
    EXPECT_EQ(Utf8ParaWin1252("a\x80z"), "a?z");      // a stray continuation byte
    EXPECT_EQ(Utf8ParaWin1252("a\xE2\x82"), "a??");   // cut short
    EXPECT_EQ(Utf8ParaWin1252("\xC0\xAF"), "??");     // overlong
    EXPECT_EQ(Utf8ParaWin1252("😀!"), "?!");
    EXPECT_FALSE(CabeEmWin1252("日本"));
    EXPECT_TRUE(CabeEmWin1252("Ação €"));
}

// Maiusculas also uppercases ÿ, œ, š and ž. It leaves ß as is, since the code page has no
// uppercase form for it. ContaCaracteres counts characters, not bytes.
TEST(UtilitariosCodigoPagina, MaiusculasEContagem) {
    EXPECT_EQ(Maiusculas("ação ÿ œ š ž éà ß mix"), "AÇÃO Ÿ Œ Š Ž ÉÀ ß MIX");
    EXPECT_EQ(ContaCaracteres("AÇÃO"), 4u);
    EXPECT_EQ(MinusculaCodigo(U'Ç'), U'ç');
    // CodigosUtf8 and Utf8DeCodigos round-trip even characters outside the code page.
    EXPECT_EQ(Utf8DeCodigos(CodigosUtf8("€ç😀")), "€ç😀");
}

}  // namespace
