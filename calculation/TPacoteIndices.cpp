/*
 * Reads and writes the lines of the monthly index package. Reading: InterpretaLinhaPacote puts a
 * Leitor over one line and runs InterpretaSemComentario. That function checks INSERT INTO, the
 * file's table and an optional column list, then reads each value with Leitor::LeLiteral, checks
 * it against the column's kind, and fills the three parallel vectors of TLinhaPacote. The reader's
 * comment flag is state shared by the whole call: once set, any failure is reported as a comment.
 * Writing: LiteralData, LiteralNumero and LinhaInsercao build data lines, CarimboPacote,
 * TextoCarimbo and CompanheiroCarimbo build the companion, and GravaPacote stores the entries with
 * libzip.
 */
#include "calculation/TPacoteIndices.h"

#include <zip.h>

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <stdexcept>

namespace quil {

namespace {

using TV = TipoValorPacote;

// Small powers, exact in 64 bits (the largest stamp term is 2^9 × 3^9 × 5^9).
int64_t Potencia(int64_t base, int expoente) {
    // Repeated multiplication; an exponent of zero or below gives 1. The callers pass single
    // decimal digits, so the exponent is at most 9 (for example Potencia(3, 9) = 19683).
    int64_t r = 1;
    for (int i = 0; i < expoente; ++i) r *= base;
    return r;
}


// The six ASCII white-space characters, tested directly so that the locale cannot change the
// result.
bool EhEspaco(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }
// The cast to unsigned char keeps std::isalpha defined for bytes above 127. Underscore counts as a
// letter so that an introducer such as _WIN1252 starts a name.
bool EhLetra(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
// Characters allowed after the first one of a regular name; also used to refuse a number glued to
// letters, such as 12abc.
bool EhIdentificador(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$'; }
bool EhDigito(char c) { return c >= '0' && c <= '9'; }
// Returns -1 for a non-hex character; every caller tests for a negative result.
int ValorHex(char c) {
    if (EhDigito(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Upper-cases byte by byte, so regular names match in any case: diautil and DIAUTIL compare equal.
std::string Maiusculas(std::string_view s) {
    std::string r(s);
    for (char& c : r) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return r;
}

// One literal as read.
struct Literal {
    // Nenhum is the default and is bound as NULL, like Nulo. Real fills real and also texto (sign
    // plus digits as written). Inteiro comes only from 0x literals, and Texto fills texto.
    enum class Tipo { Nenhum, Nulo, Real, Inteiro, Texto } tipo = Tipo::Nenhum;
    double real = 0;
    int64_t inteiro = 0;
    std::string texto;
    // Set only by a typed DATE, TIME or TIMESTAMP literal.
    ConversaoPacote conversao = ConversaoPacote::Nenhuma;
};

// A cursor over one line. Nothing is skipped but white space: a comment mark between tokens
// stops the reading and is remembered, so that the refusal names it.
class Leitor {
public:
    // Holds a view, so the line must outlive the reader. maximoTexto caps the length of each
    // decoded text.
    Leitor(std::string_view s, size_t maximoTexto) : s_(s), maximoTexto_(maximoTexto) {}

    // The comment flag is sticky and never cleared. The mark itself is not consumed, so later
    // Simbolo or Identificador calls fail on its first character.
    void Espacos() {
        while (i_ < s_.size() && EhEspaco(s_[i_])) ++i_;
        if (Segue("--") || Segue("/*")) comentario_ = true;
    }
    bool Comentario() const { return comentario_; }
    // True only when nothing but white space remains. A trailing -- comment leaves the cursor on
    // the mark, so the result is false.
    bool Fim() {
        Espacos();
        return i_ == s_.size();
    }
    bool Simbolo(char c) {
        Espacos();
        if (i_ < s_.size() && s_[i_] == c) {
            ++i_;
            return true;
        }
        return false;
    }
    // A regular name (any case, compared upper case) or a delimited "Name" (as written).
    bool Identificador(std::string& nome) {
        Espacos();
        // Delimited name: a doubled quote stands for one quote, so "A""B" gives A"B. Case is kept,
        // so "diautil" does not match DIAUTIL.
        if (i_ < s_.size() && s_[i_] == '"') {
            std::string t;
            size_t j = i_ + 1;
            while (j < s_.size()) {
                if (s_[j] == '"') {
                    if (j + 1 < s_.size() && s_[j + 1] == '"') {
                        t += '"';
                        j += 2;
                        continue;
                    }
                    break;
                }
                t += s_[j++];
            }
            // No closing quote, or an empty "" name, is refused without moving the cursor.
            if (j >= s_.size() || t.empty()) return false;
            i_ = j + 1;
            nome = std::move(t);
            return true;
        }
        // A regular name must start with a letter or underscore.
        if (i_ >= s_.size() || !EhLetra(s_[i_])) return false;
        const size_t ini = i_;
        while (i_ < s_.size() && EhIdentificador(s_[i_])) ++i_;
        nome = Maiusculas(s_.substr(ini, i_ - ini));
        return true;
    }
    // A keyword: a regular name only.
    bool Palavra(const char* palavra) {
        Espacos();
        // A delimited "INSERT" is never taken as the keyword.
        if (i_ < s_.size() && s_[i_] == '"') return false;
        const size_t antes = i_;
        std::string nome;
        if (Identificador(nome) && nome == palavra) return true;
        // Restores the cursor on a mismatch, so the caller can try another reading.
        i_ = antes;
        return false;
    }

    // One literal; false with the reason when what follows is not one.
    bool LeLiteral(Literal& v, std::string& motivo) {
        Espacos();
        // Once a comment mark has been seen, no literal is read. The caller then reports the
        // comment rather than this reason.
        if (comentario_ || i_ >= s_.size()) return Nao(motivo);
        const char c = s_[i_];
        const char d = i_ + 1 < s_.size() ? s_[i_ + 1] : '\0';
        // A q, Q, x or X counts as a text prefix only when an apostrophe follows it at once, so a
        // name such as QUANT is not mistaken for one.
        if (c == '\'' || ((c == 'q' || c == 'Q' || c == 'x' || c == 'X') && d == '\'')) return Texto(v, motivo);
        // A leading sign or point goes to Numero, for example -5 or .5.
        if (EhDigito(c) || c == '-' || c == '+' || c == '.') return Numero(v, motivo);
        const size_t antes = i_;
        std::string nome;
        if (!Identificador(nome)) return Nao(motivo);
        // Only regular names can be NULL, DATE, TIME, TIMESTAMP or an introducer; a delimited
        // "NULL" is refused.
        if (s_[antes] != '"') {
            if (nome == "NULL") {
                v.tipo = Literal::Tipo::Nulo;
                return true;
            }
            // A typed literal: DATE '...', TIME '...', TIMESTAMP '...'.
            const ConversaoPacote conversao = nome == "DATE"        ? ConversaoPacote::Data
                                              : nome == "TIME"      ? ConversaoPacote::Hora
                                              : nome == "TIMESTAMP" ? ConversaoPacote::DataHora
                                                                    : ConversaoPacote::Nenhuma;
            // DATE with no apostrophe after it falls through and is refused as a non-literal.
            if (conversao != ConversaoPacote::Nenhuma && Simples()) {
                if (!Texto(v, motivo)) return false;
                v.conversao = conversao;
                return true;
            }
            // A character set introducer: _WIN1252 '...'. The bytes are bound as they are.
            if (nome.size() > 1 && nome[0] == '_') {
                Espacos();
                if (i_ < s_.size() && (s_[i_] == '\'' || ((s_[i_] == 'q' || s_[i_] == 'Q') && i_ + 1 < s_.size() &&
                                                          s_[i_ + 1] == '\'')))
                    return Texto(v, motivo);
            }
        }
        // Puts the cursor back on the name before refusing.
        i_ = antes;
        return Nao(motivo);
    }

private:
    // i_ never exceeds the size, so substr does not throw, and a tail shorter than t just compares
    // unequal.
    bool Segue(std::string_view t) const { return s_.substr(i_, t.size()) == t; }
    // InterpretaSemComentario compares against this exact text to pick its message, so the two
    // must stay identical.
    bool Nao(std::string& motivo) {
        motivo = "não literal";
        return false;
    }
    // A plain text follows (for a typed literal).
    bool Simples() {
        Espacos();
        return i_ < s_.size() && s_[i_] == '\'';
    }

    // 'text' with '' inside, q'<d>text<d>' (the pairs (), {}, [], <> or the same character),
    // or X'hex digits'.
    bool Texto(Literal& v, std::string& motivo) {
        std::string t;
        const char c = s_[i_];
        // Plain text: 'It''s' decodes to It's.
        if (c == '\'') {
            size_t j = i_ + 1;
            for (;; ++j) {
                // Reaching the end of the line means the closing apostrophe is missing.
                if (j >= s_.size()) return Erro(motivo, "texto sem a aspa final");
                if (s_[j] != '\'') {
                    t += s_[j];
                } else if (j + 1 < s_.size() && s_[j + 1] == '\'') {
                    t += '\'';
                    ++j;
                } else {
                    break;
                }
            }
            i_ = j + 1;
        } else if (c == 'q' || c == 'Q') {
            // The delimiter is the character after q'; a missing delimiter or a space as delimiter
            // is refused.
            if (i_ + 2 >= s_.size() || EhEspaco(s_[i_ + 2])) return Erro(motivo, "texto sem a aspa final");
            const char abre = s_[i_ + 2];
            const char fecha = abre == '(' ? ')' : abre == '{' ? '}' : abre == '[' ? ']' : abre == '<' ? '>' : abre;
            size_t j = i_ + 3;
            while (j + 1 < s_.size() && !(s_[j] == fecha && s_[j + 1] == '\'')) t += s_[j++];
            if (j + 1 >= s_.size()) return Erro(motivo, "texto sem a aspa final");
            i_ = j + 2;
        } else {
            size_t j = i_ + 2;
            std::string digitos;
            while (j < s_.size() && s_[j] != '\'') digitos += s_[j++];
            if (j >= s_.size()) return Erro(motivo, "texto sem a aspa final");
            if (digitos.size() % 2 != 0) return Erro(motivo, "texto hexadecimal com quantidade ímpar de dígitos");
            for (size_t k = 0; k < digitos.size(); k += 2) {
                const int a = ValorHex(digitos[k]), b = ValorHex(digitos[k + 1]);
                if (a < 0 || b < 0) return Erro(motivo, "texto hexadecimal com caractere inválido");
                // High digit times 16 plus low digit, for example F and F give 255, stored as a
                // char.
                t += static_cast<char>(a * 16 + b);
            }
            i_ = j + 1;
        }
        // The cap applies to the decoded bytes: 600 hex digits make 300 bytes, over the default
        // 256.
        if (t.size() > maximoTexto_) return Erro(motivo, "texto longo demais");
        v.tipo = Literal::Tipo::Texto;
        v.texto = std::move(t);
        return true;
    }

    // [sign] digits [. digits] [e [sign] digits], or [sign] . digits [...], or [sign] 0x and up to
    // 16 hex digits (up to 8 an INTEGER, more a BIGINT, both two's complement, as the engine
    // reads them). The sign may stand apart from the digits.
    bool Numero(Literal& v, std::string& motivo) {
        size_t j = i_;
        bool negativo = false;
        // Spaces may separate the sign from the digits, as in - 5. A comment mark right after the
        // sign sets the flag.
        if (s_[j] == '+' || s_[j] == '-') {
            negativo = s_[j] == '-';
            ++j;
            while (j < s_.size() && EhEspaco(s_[j])) ++j;
            if (s_.substr(j, 2) == "--" || s_.substr(j, 2) == "/*") comentario_ = true;
        }
        const size_t inicio = j;
        if (j + 1 < s_.size() && s_[j] == '0' && (s_[j + 1] == 'x' || s_[j + 1] == 'X')) {
            j += 2;
            uint64_t valor = 0;
            size_t digitos = 0;
            for (; j < s_.size() && ValorHex(s_[j]) >= 0; ++j, ++digitos) valor = valor * 16 + ValorHex(s_[j]);
            // No digits, more than 16, or an identifier character right after (0x1G) is refused.
            // With at most 16 digits, valor cannot overflow.
            if (digitos == 0 || digitos > 16 || (j < s_.size() && EhIdentificador(s_[j]))) return Nao(motivo);
            // Up to 8 digits are read as a 32-bit two's complement value, so 0xFFFFFFFF is -1.
            // With 9 to 16 digits the value is 64-bit, so 0x00000000FFFFFFFF is 4294967295.
            int64_t x = digitos <= 8 ? static_cast<int64_t>(static_cast<int32_t>(static_cast<uint32_t>(valor)))
                                     : static_cast<int64_t>(valor);
            if (negativo) {
                // Negating INT64_MIN would overflow, so -0x8000000000000000 is refused.
                if (x == INT64_MIN) return Nao(motivo);
                x = -x;
            }
            v.tipo = Literal::Tipo::Inteiro;
            v.inteiro = x;
            i_ = j;
            return true;
        }
        // Digits on either side of the point are counted together, so 5. and .5 pass and a lone
        // point does not.
        size_t digitos = 0;
        while (j < s_.size() && EhDigito(s_[j])) ++j, ++digitos;
        if (j < s_.size() && s_[j] == '.') {
            ++j;
            while (j < s_.size() && EhDigito(s_[j])) ++j, ++digitos;
        }
        if (digitos == 0) return Nao(motivo);
        if (j < s_.size() && (s_[j] == 'e' || s_[j] == 'E')) {
            ++j;
            if (j < s_.size() && (s_[j] == '+' || s_[j] == '-')) ++j;
            size_t exp = 0;
            while (j < s_.size() && EhDigito(s_[j])) ++j, ++exp;
            // An exponent needs digits: 1e and 1e+ are refused.
            if (exp == 0) return Nao(motivo);
        }
        if (j < s_.size() && EhIdentificador(s_[j])) return Nao(motivo);
        const std::string_view texto = s_.substr(inicio, j - inicio);
        double numero = 0;
        // Parses without the sign, which was handled apart; from_chars would not take a leading
        // '+'. The whole text must be used.
        auto [fim, erro] = std::from_chars(texto.data(), texto.data() + texto.size(), numero);
        // Values out of range, such as 1e999, are refused here.
        if (erro != std::errc() || fim != texto.data() + texto.size() || !std::isfinite(numero)) return Nao(motivo);
        v.tipo = Literal::Tipo::Real;
        v.real = negativo ? -numero : numero;
        // Keeps the number exactly as written, minus the spaces after the sign: - 0.10 becomes
        // -0.10. It is bound this way when numerosExatos is set.
        v.texto = (negativo ? "-" : "") + std::string(texto);
        i_ = j;
        return true;
    }

    static bool Erro(std::string& motivo, const char* texto) {
        motivo = texto;
        return false;
    }

    std::string_view s_;
    size_t maximoTexto_;
    size_t i_ = 0;
    bool comentario_ = false;
};

// The main parser. It writes saida as it goes and leaves the comment reason to its caller. On
// success, colunas, valores and conversoes all have the same length.
bool InterpretaSemComentario(const TArquivoPacote& arquivo, Leitor& l, TLinhaPacote& saida, std::string& motivo) {
    std::string nome;
    if (!l.Palavra("INSERT") || !l.Palavra("INTO")) {
        motivo = "a linha não é uma inclusão";
        return false;
    }
    // Regular names are upper-cased before the comparison, so insert into qmdtbt15_dia_util
    // matches.
    if (!l.Identificador(nome) || nome != arquivo.tabela) {
        motivo = "inclusão em tabela diferente de " + std::string(arquivo.tabela);
        return false;
    }
    const int total = static_cast<int>(arquivo.colunas.size());
    if (l.Simbolo('(')) {
        // Marks the columns already named, so each column is used at most once.
        std::vector<bool> usada(arquivo.colunas.size(), false);
        do {
            if (!l.Identificador(nome)) {
                motivo = "lista de colunas inválida";
                return false;
            }
            int k = 0;
            while (k < total && nome != arquivo.colunas[k].nome) ++k;
            if (k == total) {
                motivo = "coluna desconhecida: " + nome;
                return false;
            }
            if (usada[k]) {
                motivo = "coluna repetida: " + nome;
                return false;
            }
            usada[k] = true;
            // Indices are kept in the order written, and the values are paired with them in that
            // order.
            saida.colunas.push_back(k);
        } while (l.Simbolo(','));
        if (!l.Simbolo(')')) {
            motivo = "lista de colunas inválida";
            return false;
        }
    } else {
        // With no column list, every column is expected in table order.
        for (int k = 0; k < total; ++k) saida.colunas.push_back(k);
    }
    if (!l.Palavra("VALUES") || !l.Simbolo('(')) {
        motivo = "esperava VALUES com valores literais";
        return false;
    }
    for (size_t n = 0; n < saida.colunas.size(); ++n) {
        const TColunaPacote& coluna = arquivo.colunas[saida.colunas[n]];
        if (n > 0 && !l.Simbolo(',')) {
            // Simbolo(')') here tells a short value list apart from stray text; the line is
            // refused either way.
            motivo = l.Simbolo(')') ? "quantidade de valores diferente da de colunas"
                                    : std::string("texto inesperado depois do valor de ") +
                                          arquivo.colunas[saida.colunas[n - 1]].nome;
            return false;
        }
        Literal v;
        std::string porque;
        if (!l.LeLiteral(v, porque)) {
            // The sentinel reason becomes a message naming the column. Any other reason gets the
            // column appended, as in texto longo demais (VR_INDICE).
            motivo = porque == "não literal" ? std::string("valor não literal para ") + coluna.nome
                                             : porque + " (" + coluna.nome + ")";
            return false;
        }
        // A number is never a date, nor a typed date a coefficient: the engine would refuse
        // them too, and here the reason is clearer. Texts are the engine's to read.
        const bool invalido = (v.tipo == Literal::Tipo::Real || v.tipo == Literal::Tipo::Inteiro)
                                  ? coluna.tipo != TV::Numero
                                  : v.conversao != ConversaoPacote::Nenhuma && coluna.tipo != TV::Data;
        // Plain texts and NULL pass for any column. A number goes only into a Numero column, and
        // DATE '...' into VR_INDICE is refused.
        if (invalido) {
            motivo = std::string("valor inválido para ") + coluna.nome;
            return false;
        }
        switch (v.tipo) {
            case Literal::Tipo::Nenhum:
            case Literal::Tipo::Nulo: saida.valores.push_back(Parametro::Nulo()); break;
            case Literal::Tipo::Real:
                // With numerosExatos set, the written digits are bound as text so that no digit is
                // lost to double rounding.
                if (arquivo.numerosExatos) saida.valores.emplace_back(std::move(v.texto));
                else saida.valores.emplace_back(v.real);
                break;
            case Literal::Tipo::Inteiro: saida.valores.emplace_back(static_cast<long long>(v.inteiro)); break;
            case Literal::Tipo::Texto: saida.valores.emplace_back(std::move(v.texto)); break;
        }
        // Each value gets one entry here, which keeps conversoes in step with valores.
        saida.conversoes.push_back(v.conversao);
    }
    if (!l.Simbolo(')')) {
        // A comma after the last expected value means there are too many values.
        motivo = l.Simbolo(',') ? "quantidade de valores diferente da de colunas"
                                : std::string("texto inesperado depois do valor de ") +
                                      arquivo.colunas[saida.colunas.back()].nome;
        return false;
    }
    // The semicolon is optional. Fim then refuses anything after it, such as a second statement or
    // a comment.
    l.Simbolo(';');
    if (!l.Fim()) {
        motivo = "texto além da inclusão";
        return false;
    }
    return true;
}

}  // namespace

const std::vector<TArquivoPacote>& ArquivosPacote() {
    // Built once on the first call. Each column list must be in table order, because LinhaInsercao
    // and the case with no column list both rely on it. All four entries keep the default text cap
    // and numerosExatos.
    static const std::vector<TArquivoPacote> arquivos = {
        {"DIAUTIL", "QMDTBT15_DIA_UTIL", {{"DT_UTIL", TV::Data}}},
        {"GUIARESCISORIA",
         "QMDTBT16_INDICE_GUIA_RESCISORIA",
         {{"DT_EDITAL_GUIA", TV::Data},
          {"DT_VENCIMENTO", TV::Data},
          {"DT_RCLTO_INDICE_RESCISORIA", TV::Data},
          {"VR_INDICE", TV::Numero},
          {"VR_INDICE_MULTA_RESCISORIA", TV::Numero}}},
        {"SIMPLIFICADO",
         "QMDTBT17_INDICE_SIMPLIFICADO",
         {{"DT_EDITAL_SIMPLIFICADO", TV::Data},      {"DT_COMPETENCIA_SIMPLIFICADO", TV::Data},
          {"IN_JAM_OPCAO_67", TV::Numero},           {"IN_JAM_OPCAO_68", TV::Numero},
          {"IN_JAM_OPCAO_69", TV::Numero},           {"IN_JAM_OPCAO_70", TV::Numero},
          {"IN_JAM_OPCAO_ATE_0971", TV::Numero},     {"IN_JAM_OPCAO_MAIOR_0971", TV::Numero},
          {"IN_SIMPLIFICADO_1_OPCAO_67", TV::Numero}, {"IN_SIMPLIFICADO_2_OPCAO_67", TV::Numero},
          {"IN_SIMPLIFICADO_1_OPCAO_68", TV::Numero}, {"IN_SIMPLIFICADO_2_OPCAO_68", TV::Numero},
          {"IN_SIMPLIFICADO_1_OPCAO_69", TV::Numero}, {"IN_SIMPLIFICADO_2_OPCAO_69", TV::Numero},
          {"IN_SIMPLIFICADO_1_OPCAO_70", TV::Numero}, {"IN_SIMPLIFICADO_2_OPCAO_70", TV::Numero},
          {"IN_SMPLO_1_OPCAO_ATE_0971", TV::Numero},  {"IN_SMPLO_2_OPCAO_ATE_0971", TV::Numero},
          {"IN_SMPLO_1_OPCAO_MAIOR_0971", TV::Numero}, {"IN_SMPLO_2_OPCAO_MAIOR_0971", TV::Numero}}},
        {"PRORATA",
         "QMDTBT18_INDICE_PRORATA",
         {{"DT_EDITAL_PRORATA", TV::Data},
          {"DT_RECOLHIMENTO_PRORATA", TV::Data},
          {"IN_ATRASO_MES", TV::Numero},
          {"IN_ATRASO_1_MES", TV::Numero},
          {"IN_ATRASO_2_MESES", TV::Numero}}},
    };
    return arquivos;
}

int64_t CarimboPacote(int dia, int mes, int ano, int hora, int minuto) {
    const int d1 = dia / 10, d2 = dia % 10, d3 = mes / 10, d4 = mes % 10;
    // Keeps two year digits, made non-negative even for negative years.
    const int aa = ((ano % 100) + 100) % 100;
    const int d5 = aa / 10, d6 = aa % 10;
    const int t2 = hora % 10, t3 = minuto / 10, t4 = minuto % 10;
    const int64_t a = Potencia(2, d2) * Potencia(3, d5) * Potencia(5, d6) + int64_t{d1} * d3 * d4;
    // Worked example, hora 14 and minuto 37: t2=4, t3=3, t4=7, so b = 8 × 81 × 125 + 7 = 81007.
    const int64_t b = Potencia(2, t3) * Potencia(3, t2) * Potencia(5, t3) + t4;
    return a + b;
}

std::string TextoCarimbo(int64_t carimbo) {
    char buf[32];
    // Zero-pads to 13 digits, so 81007 is written as 0000000081007. Larger values print in full.
    std::snprintf(buf, sizeof buf, "%013lld", static_cast<long long>(carimbo));
    return buf;
}

bool InterpretaLinhaPacote(const TArquivoPacote& arquivo, std::string_view linha, TLinhaPacote& saida,
                           std::string& motivo) {
    // Clears saida so nothing from an earlier line remains. After a failure, saida may still hold
    // part of the line.
    saida.colunas.clear();
    saida.valores.clear();
    saida.conversoes.clear();
    Leitor l(linha, arquivo.tamanhoMaximoTexto);
    if (InterpretaSemComentario(arquivo, l, saida, motivo)) return true;
    // A comment can hide what the line does from whoever reads it: refused as such.
    if (l.Comentario()) motivo = "comentário na linha";
    return false;
}

std::string LiteralData(TDateTime data) {
    int ano, mes, dia;
    // The fractional part is dropped before decoding, so the literal carries only the day. The
    // quoted text is read back by the parser as plain text.
    DecodeDate(std::floor(data), ano, mes, dia);
    char buf[16];
    std::snprintf(buf, sizeof buf, "'%04d-%02d-%02d'", ano, mes, dia);
    return buf;
}

std::string LiteralNumero(double valor) {
    char buf[64];
    // Shortest form that reads back to the same double, for example 0.08 gives 0.08. 64 bytes is
    // enough for any finite double.
    auto [fim, erro] = std::to_chars(buf, buf + sizeof buf, valor);
    return std::string(buf, fim);
}

std::string LinhaInsercao(const TArquivoPacote& arquivo, const std::vector<std::string>& literais) {
    std::string colunas, valores;
    for (size_t k = 0; k < arquivo.colunas.size(); ++k) {
        if (k > 0) {
            colunas += ", ";
            valores += ", ";
        }
        colunas += arquivo.colunas[k].nome;
        // Missing literals become NULL; literals beyond the column count are ignored.
        valores += k < literais.size() ? literais[k] : "NULL";
    }
    return "INSERT INTO " + std::string(arquivo.tabela) + " (" + colunas + ") VALUES (" + valores + ");";
}

TEntradaPacote CompanheiroCarimbo(const TEntradaPacote& dados, const std::string& extra) {
    const auto& t = dados.instante;
    // The companion shares the data file's time, and its first line is the stamp of that time.
    TEntradaPacote c{dados.nome + kSufixoCarimbo, TextoCarimbo(CarimboPacote(t.dia, t.mes, t.ano, t.hora, t.minuto)),
                     t};
    c.conteudo += "\r\n";
    if (!extra.empty()) c.conteudo += extra + "\r\n";
    return c;
}

void GravaPacote(const std::string& caminho, const std::vector<TEntradaPacote>& entradas,
                 const std::string& comentario) {
    int erro = 0;
    // ZIP_TRUNCATE replaces any existing file at the path.
    zip_t* zip = zip_open(caminho.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &erro);
    if (!zip) throw std::runtime_error("Não foi possível criar " + caminho);
    auto falha = [&](const std::string& oque) {
        // The message is read before zip_discard, which frees the archive. The throw means no code
        // after a falha call runs.
        const std::string texto = oque + ": " + zip_strerror(zip);
        zip_discard(zip);
        throw std::runtime_error(texto);
    };
    for (const auto& e : entradas) {
        // With freep 0 the buffer is neither copied nor owned by libzip; the data is read at
        // zip_close, and entradas stays alive until then.
        zip_source_t* fonte = zip_source_buffer(zip, e.conteudo.data(), e.conteudo.size(), 0);
        if (!fonte) falha(e.nome);
        const zip_int64_t i = zip_file_add(zip, e.nome.c_str(), fonte, ZIP_FL_ENC_UTF_8);
        if (i < 0) {
            // zip_file_add takes the source only on success, so a failed add frees it here.
            zip_source_free(fonte);
            falha(e.nome);
        }
        // The stored time is the local wall clock of the MS-DOS format (2-second steps).
        const auto& t = e.instante;
        // DOS time layout: hours in bits 11 to 15, minutes in bits 5 to 10, half seconds in bits 0
        // to 4. 14:37:59 gives 28672 + 1184 + 29 = 29885.
        const auto hora = static_cast<zip_uint16_t>((t.hora << 11) | (t.minuto << 5) | (t.segundo / 2));
        // DOS date layout: years since 1980 in bits 9 to 15, month in bits 5 to 8, day in bits 0
        // to 4.
        const auto data = static_cast<zip_uint16_t>(((t.ano - 1980) << 9) | (t.mes << 5) | t.dia);
        if (zip_file_set_dostime(zip, static_cast<zip_uint64_t>(i), hora, data, 0) < 0) falha(e.nome);
    }
    if (!comentario.empty() &&
        zip_set_archive_comment(zip, comentario.data(), static_cast<zip_uint16_t>(comentario.size())) < 0)
        falha("comentário");
    // The archive is written at zip_close; on failure falha discards it and throws.
    if (zip_close(zip) < 0) falha(caminho);
}

}  // namespace quil
