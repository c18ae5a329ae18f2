#pragma once
// Base of every business object: one owned result set, navigation over it, the message
// code of the last validation or write, and the two halves of the object's standard query.
#include <stdexcept>
#include <string>

#include "core/TConjunto.h"
#include "core/TIbxUtils.h"

namespace quil {

// Programming misuse of a business object (never a business failure).
class ENegocio : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TNegocio {
public:
    // Takes the application's database object.
    TNegocio();
    explicit TNegocio(TIbxUtils& db);
    virtual ~TNegocio();
    TNegocio(const TNegocio&) = delete;
    TNegocio& operator=(const TNegocio&) = delete;

    // Takes ownership of a new result set; the previous one is released after Limpa.
    void DefineConjunto(TConjuntoPtr conjunto);
    TConjunto& Conjunto();
    bool TemConjunto() const { return static_cast<bool>(conjunto_); }

    void PrimeiroRegistro();
    void ProximoRegistro();
    bool Fim();
    int QuantidadeRegistros();
    TCampo Campo(const std::string& coluna);
    bool TemCampo(const std::string& coluna);
    // Walks from the first row to the first whose column text equals texto and loads it.
    bool Localiza(const std::string& coluna, const std::string& texto);

    // Empty after success; otherwise the number of the message explaining the last failure.
    const std::string& CodigoMensagem() const { return codigoMensagem_; }
    void DefineCodigoMensagem(const std::string& codigo) { codigoMensagem_ = codigo; }
    void LimpaCodigoMensagem() { codigoMensagem_.clear(); }
    bool Ativo() const { return ativo_; }
    TIbxUtils& BD() { return *bd_; }

    const std::string& ClausulaSelect() const { return select_; }
    const std::string& ClausulaFrom() const { return from_; }

protected:
    // Sets the select and from clauses and clears the object's own fields.
    virtual void Inicializa() = 0;
    // Releases sub-objects made for the current record.
    virtual void Limpa() = 0;
    // Copies the current record into the object's fields (descendants call this first).
    virtual void CarregaRegistro();

    void DefineClausulas(std::string select, std::string from) {
        select_ = std::move(select);
        from_ = std::move(from);
    }
    // Runs select + from + resto with bound values and owns the result; on a database error
    // sets "0144" and answers false. Loads the first row when there is one.
    bool CarregaConsulta(const std::string& resto, const Parametros& parametros = {});

    std::string codigoMensagem_;

private:
    void Exige();

    TConjuntoPtr conjunto_;
    std::string select_, from_;
    bool ativo_ = true;
    TIbxUtils* bd_;
};

}  // namespace quil
