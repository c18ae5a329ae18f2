#pragma once
// Detached, fully fetched copy of a query result, navigated like a client dataset:
// First/Next/Eof, record count, fields by name with typed getters.
#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "core/Datas.h"

namespace quil {

// One stored value. Scaled integers keep NUMERIC/DECIMAL values exact.
struct TValor {
    enum class Tipo { Nulo, Inteiro, Real, Texto, Data, DataHora };
    Tipo tipo = Tipo::Nulo;
    int64_t inteiro = 0;  // Inteiro: value * 10^escala
    int escala = 0;       // digits after the point for Inteiro
    double real = 0;      // Real, Data, DataHora
    std::string texto;    // Texto (UTF-8)
};

class TCampo {
public:
    TCampo(const std::string& nome, const TValor* valor) : nome_(nome), valor_(valor) {}
    const std::string& Nome() const { return nome_; }
    bool IsNull() const;
    // Texts keep the engine's padding of CHAR columns; numbers use "," as decimal separator;
    // dates come as "dd/mm/yyyy" (with " hh:nn:ss" for timestamps); NULL is "".
    std::string AsString() const;
    int32_t AsInteger() const;
    int64_t AsInt64() const;
    double AsFloat() const;
    // NULL gives NullDate.
    TDateTime AsDateTime() const;

private:
    const std::string& nome_;
    const TValor* valor_;
};

class TConjunto {
public:
    TConjunto() = default;
    explicit TConjunto(std::vector<std::string> colunas) : colunas_(std::move(colunas)) {}

    // Building (used by the database layer).
    void AdicionaLinha(std::vector<TValor> linha) { linhas_.push_back(std::move(linha)); }
    void Abre() { First(); }
    // Drops the rows and keeps the columns (a reader that hands rows over a batch at a time).
    void EsvaziaLinhas() {
        linhas_.clear();
        First();
    }

    void First();
    void Next();
    void Prior();
    void Last();
    bool Eof() const { return eof_; }
    bool Bof() const { return bof_; }
    int RecordCount() const { return static_cast<int>(linhas_.size()); }
    bool IsEmpty() const { return linhas_.empty(); }
    int RecNo() const { return linhas_.empty() ? 0 : pos_ + 1; }

    int ColumnCount() const { return static_cast<int>(colunas_.size()); }
    const std::vector<std::string>& Colunas() const { return colunas_; }
    bool TemCampo(const std::string& nome) const { return IndiceCampo(nome) >= 0; }
    // Case-insensitive; throws std::out_of_range naming the field when it is not there.
    TCampo FieldByName(const std::string& nome) const;
    TCampo Field(int indice) const;
    // Raw access to the current row (empty set: NULL values).
    const TValor& Valor(int indice) const;

private:
    int IndiceCampo(const std::string& nome) const;
    bool PrimeiraDoNome(size_t indice) const;

    std::vector<std::string> colunas_;
    mutable size_t proximaColuna_ = 0;        // where IndiceCampo looks first
    mutable std::vector<int8_t> primeiraDoNome_;  // per column: 1 first of its name, 0 a repeat, -1 not known yet
    std::vector<std::vector<TValor>> linhas_;
    int pos_ = 0;
    bool eof_ = true;
    bool bof_ = true;
};

using TConjuntoPtr = std::unique_ptr<TConjunto>;

}  // namespace quil
