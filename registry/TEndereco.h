#pragma once
// Address of an establishment (employer or responsible party): street, district, city,
// postal code and state, with the rules the screens and the payroll import apply to them.
#include <string>

#include "core/TNegocio.h"

namespace quil {

class TTabelasReferencia;

class TEndereco : public TNegocio {
public:
    TEndereco();
    explicit TEndereco(TIbxUtils& db);
    ~TEndereco() override;

    std::string Logradouro;  // DE_LOGRADOURO (screen maximum 50)
    std::string Bairro;      // NO_BAIRRO (20)
    std::string Cidade;      // NO_LOCALIDADE (20)
    std::string CEP;         // NU_CEP, 8 digits
    std::string UF;          // SG_UF, 2 letters

    // Street, district and city are trimmed in place. Codes: "96", "95", "94".
    bool ValidaLogradouro();
    bool ValidaBairro();
    bool ValidaCidade();
    // "101".
    bool ValidaCEP();
    // "132" when empty, "133" when not a state of the reference list.
    bool ValidaUF();

    // The reference lists the state rule consults (default: the application's, read once).
    void DefineTabelas(const TTabelasReferencia* tabelas) { tabelas_ = tabelas; }

    void Limpa() override;

protected:
    void Inicializa() override;

private:
    bool ValidaTextoEndereco(std::string& texto, const char* codigo);
    const TTabelasReferencia& Tabelas() const;
    const TTabelasReferencia* tabelas_ = nullptr;
};

// The address rule for free texts (street, district, city): upper-cased, not empty, not starting
// with a blank, no double blank, only blanks, digits and A–Z, no letter or blank three times in a
// row (digits may repeat). The text is trimmed in place.
bool TextoEnderecoValido(std::string& texto);

}  // namespace quil
