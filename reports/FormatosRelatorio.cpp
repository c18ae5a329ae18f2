/*
 * Formats registrations, amounts and dates for printed reports, estimates wrapped text height,
 * builds chunked IN lists, and reads the catalogue's command-line option values into numbers,
 * registrations and link keys. The readers answer false on malformed input and may leave their
 * outputs partly written.
 */
#include "reports/FormatosRelatorio.h"

#include <algorithm>
#include <cmath>

#include "core/CodigoPagina.h"
#include "core/Formatacao.h"
#include "registry/TResponsavel.h"

namespace quil {

namespace {
// Firebird refuses longer IN lists.
constexpr size_t kMaximoIn = 1500;
}  // namespace

std::string InscricaoRelatorio(int tipo, int64_t numero) {
    if (tipo == 1) return FormataCNPJ(std::to_string(numero));
    return DigitosZeros(numero, 12);
}

std::string ValorRelatorio(double valor) { return FormataValor(valor); }

std::string DataRelatorio(TDateTime data) {
    // Non-positive serial dates also print blank.
    if (data == NullDate || data <= 0) return {};
    return FormataDataHora("dd/mm/yyyy", data);
}

std::string DigitosZeros(int64_t numero, int n) {
    // Negative numbers print as zero; numbers longer than n are not cut, e.g. 345 with n = 6 gives
    // "000345".
    std::string s = std::to_string(numero < 0 ? 0 : numero);
    if (static_cast<int>(s.size()) < n) s.insert(0, static_cast<size_t>(n) - s.size(), '0');
    return s;
}

std::string LinhaResponsavel(TIbxUtils& db) {
    TResponsavel responsavel(db);
    std::string linha = "RESPONSÁVEL: ";
    // Only the label when no responsible party loads or its data set is empty.
    if (responsavel.CarregaResponsavel() && !responsavel.Conjunto().IsEmpty())
        linha += InscricaoRelatorio(responsavel.TipoInscricao, responsavel.NumeroInscricao()) + " - " +
                 responsavel.RazaoSocial;
    return linha;
}

int LinhasTexto(const std::string& texto, double largura, double pontos) {
    // An average character of the body face is about half an em; a tenth more for safety.
    const double porCaractere = pontos * 0.3528 * 0.55;
    // At 10 pt: 10 × 0.3528 × 0.55 ≈ 1.94 mm per character, so a 100 mm box holds 51; a
    // 120-character paragraph then takes 3 lines.
    const int porLinha = std::max(1, static_cast<int>(largura / porCaractere));
    int linhas = 0;
    size_t inicio = 0;
    while (true) {
        const size_t fim = texto.find('\n', inicio);
        const std::string parte = texto.substr(inicio, fim == std::string::npos ? std::string::npos : fim - inicio);
        const int n = static_cast<int>(ContaCaracteres(parte));
        // An empty paragraph, including one after a trailing newline, still counts one line.
        linhas += std::max(1, (n + porLinha - 1) / porLinha);
        if (fim == std::string::npos) break;
        inicio = fim + 1;
    }
    return linhas;
}

std::string ListaIn(const std::string& coluna, size_t n) {
    // An always-false condition, so a query with no values matches nothing instead of failing on
    // "IN ()".
    if (n == 0) return "1 = 0";
    std::string r = "(";
    // For n = 3001: "(COL IN (1500 ?) OR COL IN (1500 ?) OR COL IN (?))"; the values bind in order
    // across the groups.
    for (size_t inicio = 0; inicio < n; inicio += kMaximoIn) {
        const size_t m = std::min(kMaximoIn, n - inicio);
        if (inicio > 0) r += " OR ";
        r += coluna + " IN (";
        for (size_t i = 0; i < m; ++i) r += i ? ", ?" : "?";
        r += ")";
    }
    return r + ")";
}

}  // namespace quil

#include <sstream>

#include "registry/ChaveVinculo.h"
#include "reports/CatalogoRelatorios.h"

namespace quil {

bool LeNumeroOpcao(const std::string& texto, int64_t& numero) {
    // At most 14 digits keeps std::stoll far from overflow; "0" is accepted here.
    if (texto.empty() || texto.size() > 14 || texto.find_first_not_of("0123456789") != std::string::npos) return false;
    numero = std::stoll(texto);
    return true;
}

bool LeInscricaoOpcao(const std::string& texto, int& tipo, int64_t& numero) {
    const size_t p = texto.find(':');
    if (p == std::string::npos) {
        tipo = 1;
        return LeNumeroOpcao(texto, numero) && numero > 0;
    }
    const std::string t = texto.substr(0, p);
    if (t != "1" && t != "2") return false;
    // Only "1" or "2" before the colon; for example "2:123" gives type 2, number 123.
    tipo = t[0] - '0';
    return LeNumeroOpcao(texto.substr(p + 1), numero) && numero > 0;
}

bool LeVinculoOpcao(const std::string& texto, ChaveVinculo& chave) {
    std::vector<std::string> partes;
    std::stringstream s(texto);
    for (std::string parte; std::getline(s, parte, ':');) partes.push_back(parte);
    if (partes.size() != 5) return false;
    int64_t pis = 0, categoria = 0;
    // The first two fields are rejoined so the registration follows the same rules as
    // LeInscricaoOpcao; category must be 1 to 99.
    if (!LeInscricaoOpcao(partes[0] + ":" + partes[1], chave.TipoInscricao, chave.Inscricao) ||
        !LeNumeroOpcao(partes[2], pis) || !LeNumeroOpcao(partes[3], categoria) || pis <= 0 || categoria <= 0 ||
        categoria > 99)
        return false;
    chave.Pis = pis;
    chave.Categoria = static_cast<int>(categoria);
    const std::string& d = partes[4];
    // Exactly "dd/mm/yyyy", for example "2:123:456:1:05/03/2020"; the calendar check rejects dates
    // such as 31/02.
    if (d.size() != 10 || d[2] != '/' || d[5] != '/') return false;
    const std::string digitos = Digitos(d);
    if (digitos.size() != 8) return false;
    const int dia = std::stoi(digitos.substr(0, 2)), mes = std::stoi(digitos.substr(2, 2)),
              ano = std::stoi(digitos.substr(4, 4));
    if (!DataValida(ano, mes, dia)) return false;
    chave.Admissao = EncodeDate(ano, mes, dia);
    return true;
}

TResultadoRelatorio OpcaoInvalida(const std::string& opcao, const std::string& valor) {
    // The flag erro stays false.
    TResultadoRelatorio r;
    r.texto = "Valor inválido para " + opcao + ": " + valor;
    return r;
}

}  // namespace quil
