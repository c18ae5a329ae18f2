/*
 * Holds query results as rows of TValor and hands out TCampo views that convert a stored value to
 * text, integers, floating point or dates. TConjunto keeps a cursor over the rows with
 * First/Next/Prior/Last. It resolves field names to column indices, remembering the next column to
 * try and which columns repeat an earlier name. A TCampo points at the column name and at the
 * value inside the current row, so it must not outlive the set or the dropping of its rows.
 */
#include "core/TConjunto.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <strings.h>

namespace quil {

namespace {
const TValor kNulo{};

// Example: v = 5 with escala = 2 pads the digits to "005" and gives "0,05"; v = -1250 with escala
// = 3 gives "-1,25" once trailing zeros go; escala = -2 turns 12 into "1200".
std::string InteiroEscalado(int64_t v, int escala) {
    if (escala <= 0) {
        std::string s = std::to_string(v);
        for (int i = 0; i < -escala; ++i) s += '0';
        return s;
    }
    bool negativo = v < 0;
    // Negating in unsigned arithmetic keeps the smallest int64_t value from overflowing.
    uint64_t a = negativo ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
    std::string dig = std::to_string(a);
    while (static_cast<int>(dig.size()) <= escala) dig.insert(dig.begin(), '0');
    std::string inteira = dig.substr(0, dig.size() - escala);
    std::string frac = dig.substr(dig.size() - escala);
    while (!frac.empty() && frac.back() == '0') frac.pop_back();
    std::string s = (negativo ? "-" : "") + inteira;
    if (!frac.empty()) s += "," + frac;
    return s;
}

double Potencia10(int e) {
    double p = 1;
    for (int i = 0; i < e; ++i) p *= 10;
    return p;
}
}  // namespace

bool TCampo::IsNull() const { return valor_->tipo == TValor::Tipo::Nulo; }

std::string TCampo::AsString() const {
    const TValor& v = *valor_;
    switch (v.tipo) {
    case TValor::Tipo::Nulo: return "";
    case TValor::Tipo::Texto: return v.texto;
    case TValor::Tipo::Inteiro: return InteiroEscalado(v.inteiro, v.escala);
    case TValor::Tipo::Real: {
        char buf[64];
        // Fifteen significant digits, with the point swapped for a comma: 2.5 becomes "2,5".
        std::snprintf(buf, sizeof buf, "%.15g", v.real);
        std::string s = buf;
        for (auto& c : s)
            if (c == '.') c = ',';
        return s;
    }
    case TValor::Tipo::Data: return FormataDataHora("dd/mm/yyyy", v.real);
    case TValor::Tipo::DataHora: return FormataDataHora("dd/mm/yyyy hh:nn:ss", v.real);
    }
    return "";
}

int64_t TCampo::AsInt64() const {
    const TValor& v = *valor_;
    switch (v.tipo) {
    case TValor::Tipo::Nulo: return 0;
    case TValor::Tipo::Inteiro: {
        if (v.escala <= 0) return v.inteiro * static_cast<int64_t>(Potencia10(-v.escala));
        // Fractional scaled values round to the nearest integer, with halves away from zero: 1250
        // at escala 2 (12.5) gives 13.
        return static_cast<int64_t>(std::llround(static_cast<double>(v.inteiro) / Potencia10(v.escala)));
    }
    case TValor::Tipo::Real:
    case TValor::Tipo::Data:
    case TValor::Tipo::DataHora: return static_cast<int64_t>(std::llround(v.real));
    case TValor::Tipo::Texto: {
        try {
            size_t usado = 0;
            std::string t = v.texto;
            while (!t.empty() && t.back() == ' ') t.pop_back();
            long long r = std::stoll(t, &usado);
            if (usado != t.size()) throw std::invalid_argument(t);
            return r;
        } catch (const std::exception&) {
            throw std::invalid_argument("'" + v.texto + "' não é um valor inteiro válido");
        }
    }
    }
    return 0;
}

int32_t TCampo::AsInteger() const { return static_cast<int32_t>(AsInt64()); }

double TCampo::AsFloat() const {
    const TValor& v = *valor_;
    switch (v.tipo) {
    case TValor::Tipo::Nulo: return 0;
    case TValor::Tipo::Inteiro:
        if (v.escala <= 0) return static_cast<double>(v.inteiro) * Potencia10(-v.escala);
        return static_cast<double>(v.inteiro) / Potencia10(v.escala);
    case TValor::Tipo::Real:
    case TValor::Tipo::Data:
    case TValor::Tipo::DataHora: return v.real;
    case TValor::Tipo::Texto: {
        std::string t = v.texto;
        for (auto& c : t)
            if (c == ',') c = '.';
        try {
            return std::stod(t);
        } catch (const std::exception&) {
            throw std::invalid_argument("'" + v.texto + "' não é um valor numérico válido");
        }
    }
    }
    return 0;
}

TDateTime TCampo::AsDateTime() const {
    const TValor& v = *valor_;
    switch (v.tipo) {
    case TValor::Tipo::Nulo: return NullDate;
    case TValor::Tipo::Data:
    case TValor::Tipo::DataHora:
    case TValor::Tipo::Real: return v.real;
    // A scaled integer is taken as a date serial through its numeric value.
    case TValor::Tipo::Inteiro: return AsFloat();
    case TValor::Tipo::Texto: throw std::invalid_argument("'" + v.texto + "' não é uma data válida");
    }
    return NullDate;
}

void TConjunto::First() {
    pos_ = 0;
    bof_ = true;
    eof_ = linhas_.empty();
}

void TConjunto::Next() {
    if (linhas_.empty()) {
        eof_ = true;
        return;
    }
    // At the last row Next only raises Eof. A loop "until Eof" therefore visits each row once, and
    // Valor still reads the last row afterwards.
    if (pos_ + 1 < static_cast<int>(linhas_.size())) {
        ++pos_;
        bof_ = false;
    } else {
        eof_ = true;  // stays on the last row
    }
}

void TConjunto::Prior() {
    if (linhas_.empty()) {
        bof_ = true;
        return;
    }
    if (pos_ > 0) {
        --pos_;
        eof_ = false;
    } else {
        bof_ = true;
    }
}

void TConjunto::Last() {
    if (linhas_.empty()) {
        bof_ = eof_ = true;
        return;
    }
    pos_ = static_cast<int>(linhas_.size()) - 1;
    eof_ = true;
    // Last raises Eof at once; Bof is also true only when there is a single row.
    bof_ = linhas_.size() == 1;
}

int TConjunto::IndiceCampo(const std::string& nome) const {
    // Objects read a row's fields in the order of their select: the column after the last one
    // found is tried first, so that loading a row costs about one comparison per field. A name
    // repeated in the select still answers its first column.
    const size_t n = colunas_.size();
    // Example: with columns A, B, A and the hint on the third, asking for "A" fails the
    // first-of-name test, and the full scan returns column 0.
    const size_t dica = proximaColuna_;
    if (dica < n && strcasecmp(colunas_[dica].c_str(), nome.c_str()) == 0 && PrimeiraDoNome(dica)) {
        proximaColuna_ = dica + 1;
        return static_cast<int>(dica);
    }
    for (size_t i = 0; i < n; ++i)
        if (strcasecmp(colunas_[i].c_str(), nome.c_str()) == 0) {
            proximaColuna_ = i + 1;
            return static_cast<int>(i);
        }
    return -1;
}

bool TConjunto::PrimeiraDoNome(size_t i) const {
    // Built lazily, and rebuilt when the column count no longer matches.
    if (primeiraDoNome_.size() != colunas_.size()) primeiraDoNome_.assign(colunas_.size(), -1);
    if (primeiraDoNome_[i] < 0) {
        primeiraDoNome_[i] = 1;
        for (size_t j = 0; j < i; ++j)
            if (strcasecmp(colunas_[j].c_str(), colunas_[i].c_str()) == 0) {
                primeiraDoNome_[i] = 0;
                break;
            }
    }
    return primeiraDoNome_[i] == 1;
}

const TValor& TConjunto::Valor(int indice) const {
    // An empty set answers every index with one shared NULL value, so the fields of an empty
    // result read as NULL.
    if (linhas_.empty()) return kNulo;
    return linhas_[pos_][indice];
}

TCampo TConjunto::FieldByName(const std::string& nome) const {
    int i = IndiceCampo(nome);
    if (i < 0) throw std::out_of_range("Campo '" + nome + "' não encontrado");
    return TCampo(colunas_[i], &Valor(i));
}

TCampo TConjunto::Field(int indice) const {
    if (indice < 0 || indice >= static_cast<int>(colunas_.size()))
        throw std::out_of_range("Índice de campo fora do intervalo");
    return TCampo(colunas_[indice], &Valor(indice));
}

}  // namespace quil
