#include "calculation/TPacoteIndices.h"

#include <zip.h>

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace quil {

namespace {

using TV = TipoValorPacote;

// Small powers, exact in 64 bits (the largest stamp term is 2^9 × 3^9 × 5^9).
int64_t Potencia(int64_t base, int expoente) {
    int64_t r = 1;
    for (int i = 0; i < expoente; ++i) r *= base;
    return r;
}

bool EhEspaco(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool EhLetra(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool EhIdentificador(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$'; }
bool EhDigito(char c) { return c >= '0' && c <= '9'; }

std::string Maiusculas(std::string_view s) {
    std::string r(s);
    for (char& c : r) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return r;
}

// A cursor over one line.
class Leitor {
public:
    explicit Leitor(std::string_view s) : s_(s) {}

    void Espacos() {
        while (i_ < s_.size() && EhEspaco(s_[i_])) ++i_;
    }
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
    bool Identificador(std::string& nome) {
        Espacos();
        if (i_ >= s_.size() || !EhLetra(s_[i_])) return false;
        const size_t ini = i_;
        while (i_ < s_.size() && EhIdentificador(s_[i_])) ++i_;
        nome = Maiusculas(s_.substr(ini, i_ - ini));
        return true;
    }
    bool Palavra(const char* palavra) {
        const size_t antes = i_;
        std::string nome;
        if (Identificador(nome) && nome == palavra) return true;
        i_ = antes;
        return false;
    }

    enum class Tipo { Nenhum, Nulo, Numero, Texto };
    // One literal; Nenhum when what follows is not one.
    Tipo Literal(double& numero, std::string& texto) {
        Espacos();
        if (i_ >= s_.size()) return Tipo::Nenhum;
        const char c = s_[i_];
        if (c == '\'') return Texto(texto) ? Tipo::Texto : Tipo::Nenhum;
        if (EhDigito(c) || c == '-' || c == '+' || c == '.') return Numero(numero) ? Tipo::Numero : Tipo::Nenhum;
        if (Palavra("NULL")) return Tipo::Nulo;
        return Tipo::Nenhum;
    }

private:
    bool Texto(std::string& texto) {
        texto.clear();
        ++i_;  // opening apostrophe
        while (i_ < s_.size()) {
            const char c = s_[i_++];
            if (c != '\'') {
                texto += c;
                continue;
            }
            if (i_ < s_.size() && s_[i_] == '\'') {
                texto += '\'';
                ++i_;
                continue;
            }
            return true;
        }
        return false;  // unterminated
    }

    // [sign] digits [. digits] [e [sign] digits], or [sign] . digits [...]
    bool Numero(double& numero) {
        size_t j = i_;
        if (s_[j] == '+' || s_[j] == '-') ++j;
        const size_t inicio = s_[i_] == '+' ? i_ + 1 : i_;
        size_t digitos = 0;
        while (j < s_.size() && EhDigito(s_[j])) ++j, ++digitos;
        if (j < s_.size() && s_[j] == '.') {
            ++j;
            while (j < s_.size() && EhDigito(s_[j])) ++j, ++digitos;
        }
        if (digitos == 0) return false;
        if (j < s_.size() && (s_[j] == 'e' || s_[j] == 'E')) {
            ++j;
            if (j < s_.size() && (s_[j] == '+' || s_[j] == '-')) ++j;
            size_t exp = 0;
            while (j < s_.size() && EhDigito(s_[j])) ++j, ++exp;
            if (exp == 0) return false;
        }
        if (j < s_.size() && EhIdentificador(s_[j])) return false;
        const std::string_view texto = s_.substr(inicio, j - inicio);
        auto [fim, erro] = std::from_chars(texto.data(), texto.data() + texto.size(), numero);
        if (erro != std::errc() || fim != texto.data() + texto.size() || !std::isfinite(numero)) return false;
        i_ = j;
        return true;
    }

    std::string_view s_;
    size_t i_ = 0;
};

// 'yyyy-mm-dd' and nothing else.
bool DataDoTexto(const std::string& t, TDateTime& data) {
    if (t.size() != 10 || t[4] != '-' || t[7] != '-') return false;
    for (size_t k : {0, 1, 2, 3, 5, 6, 8, 9})
        if (!EhDigito(t[k])) return false;
    const int ano = std::stoi(t.substr(0, 4)), mes = std::stoi(t.substr(5, 2)), dia = std::stoi(t.substr(8, 2));
    if (!DataValida(ano, mes, dia)) return false;
    data = EncodeDate(ano, mes, dia);
    return true;
}

}  // namespace

const std::vector<TArquivoPacote>& ArquivosPacote() {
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
    const int aa = ((ano % 100) + 100) % 100;
    const int d5 = aa / 10, d6 = aa % 10;
    const int t2 = hora % 10, t3 = minuto / 10, t4 = minuto % 10;
    const int64_t a = Potencia(2, d2) * Potencia(3, d5) * Potencia(5, d6) + int64_t{d1} * d3 * d4;
    const int64_t b = Potencia(2, t3) * Potencia(3, t2) * Potencia(5, t3) + t4;
    return a + b;
}

std::string TextoCarimbo(int64_t carimbo) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%013lld", static_cast<long long>(carimbo));
    return buf;
}

bool InterpretaLinhaPacote(const TArquivoPacote& arquivo, std::string_view linha, TLinhaPacote& saida,
                           std::string& motivo) {
    saida.colunas.clear();
    saida.valores.clear();
    Leitor l(linha);
    std::string nome;
    if (!l.Palavra("INSERT") || !l.Palavra("INTO")) {
        motivo = "a linha não é uma inclusão";
        return false;
    }
    if (!l.Identificador(nome) || nome != arquivo.tabela) {
        motivo = "inclusão em tabela diferente de " + std::string(arquivo.tabela);
        return false;
    }
    const int total = static_cast<int>(arquivo.colunas.size());
    if (l.Simbolo('(')) {
        std::vector<bool> usada(arquivo.colunas.size(), false);
        do {
            if (!l.Identificador(nome)) {
                motivo = "lista de colunas inválida";
                return false;
            }
            int k = 0;
            while (k < total && nome != arquivo.colunas[k].nome) ++k;
            if (k == total || usada[k]) {
                motivo = "coluna desconhecida ou repetida: " + nome;
                return false;
            }
            usada[k] = true;
            saida.colunas.push_back(k);
        } while (l.Simbolo(','));
        if (!l.Simbolo(')')) {
            motivo = "lista de colunas inválida";
            return false;
        }
    } else {
        for (int k = 0; k < total; ++k) saida.colunas.push_back(k);
    }
    if (!l.Palavra("VALUES") || !l.Simbolo('(')) {
        motivo = "esperava VALUES com valores literais";
        return false;
    }
    for (size_t n = 0; n < saida.colunas.size(); ++n) {
        if (n > 0 && !l.Simbolo(',')) {
            motivo = "quantidade de valores diferente da de colunas";
            return false;
        }
        const TColunaPacote& coluna = arquivo.colunas[saida.colunas[n]];
        double numero = 0;
        std::string texto;
        TDateTime data = NullDate;
        switch (l.Literal(numero, texto)) {
            case Leitor::Tipo::Nulo:
                saida.valores.push_back(Parametro::Nulo());
                break;
            case Leitor::Tipo::Numero:
                if (coluna.tipo != TV::Numero) {
                    motivo = std::string("valor inválido para ") + coluna.nome;
                    return false;
                }
                saida.valores.emplace_back(numero);
                break;
            case Leitor::Tipo::Texto:
                if (coluna.tipo != TV::Data || !DataDoTexto(texto, data)) {
                    motivo = std::string("valor inválido para ") + coluna.nome;
                    return false;
                }
                saida.valores.push_back(Parametro::Data(data));
                break;
            case Leitor::Tipo::Nenhum:
                motivo = std::string("valor não literal para ") + coluna.nome;
                return false;
        }
    }
    if (!l.Simbolo(')')) {
        motivo = "quantidade de valores diferente da de colunas";
        return false;
    }
    l.Simbolo(';');
    if (!l.Fim()) {
        motivo = "texto além da inclusão";
        return false;
    }
    return true;
}

std::string LiteralData(TDateTime data) {
    int ano, mes, dia;
    DecodeDate(std::floor(data), ano, mes, dia);
    char buf[16];
    std::snprintf(buf, sizeof buf, "'%04d-%02d-%02d'", ano, mes, dia);
    return buf;
}

std::string LiteralNumero(double valor) {
    char buf[64];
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
        valores += k < literais.size() ? literais[k] : "NULL";
    }
    return "INSERT INTO " + std::string(arquivo.tabela) + " (" + colunas + ") VALUES (" + valores + ");";
}

TEntradaPacote CompanheiroCarimbo(const TEntradaPacote& dados, const std::string& extra) {
    const auto& t = dados.instante;
    TEntradaPacote c{dados.nome + kSufixoCarimbo, TextoCarimbo(CarimboPacote(t.dia, t.mes, t.ano, t.hora, t.minuto)),
                     t};
    c.conteudo += "\r\n";
    if (!extra.empty()) c.conteudo += extra + "\r\n";
    return c;
}

void GravaPacote(const std::string& caminho, const std::vector<TEntradaPacote>& entradas,
                 const std::string& comentario) {
    int erro = 0;
    zip_t* zip = zip_open(caminho.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &erro);
    if (!zip) throw std::runtime_error("Não foi possível criar " + caminho);
    auto falha = [&](const std::string& oque) {
        const std::string texto = oque + ": " + zip_strerror(zip);
        zip_discard(zip);
        throw std::runtime_error(texto);
    };
    for (const auto& e : entradas) {
        zip_source_t* fonte = zip_source_buffer(zip, e.conteudo.data(), e.conteudo.size(), 0);
        if (!fonte) falha(e.nome);
        const zip_int64_t i = zip_file_add(zip, e.nome.c_str(), fonte, ZIP_FL_ENC_UTF_8);
        if (i < 0) {
            zip_source_free(fonte);
            falha(e.nome);
        }
        // The stored time is the local wall clock of the MS-DOS format (2-second steps).
        const auto& t = e.instante;
        const auto hora = static_cast<zip_uint16_t>((t.hora << 11) | (t.minuto << 5) | (t.segundo / 2));
        const auto data = static_cast<zip_uint16_t>(((t.ano - 1980) << 9) | (t.mes << 5) | t.dia);
        if (zip_file_set_dostime(zip, static_cast<zip_uint64_t>(i), hora, data, 0) < 0) falha(e.nome);
    }
    if (!comentario.empty() &&
        zip_set_archive_comment(zip, comentario.data(), static_cast<zip_uint16_t>(comentario.size())) < 0)
        falha("comentário");
    if (zip_close(zip) < 0) falha(caminho);
}

}  // namespace quil
