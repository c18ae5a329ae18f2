/*
 * Applies the address rules to the fields of one address. Each Valida method clears the message
 * code, sets its own code on failure, and returns whether the code is still empty. The street,
 * district and city rules go through TextoEnderecoValido, which trims the text in place. The state
 * rule looks up the reference lists that were set with DefineTabelas, or the application's lists
 * when none were set.
 */
#include "registry/TEndereco.h"

#include "core/Formatacao.h"
#include "core/Validacao.h"
#include "registry/TEstabelecimento.h"
#include "registry/TTabelasReferencia.h"

namespace quil {

namespace {

char Maiuscula(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

bool TextoEnderecoValido(std::string& texto) {
    // The leading-blank test comes before trimming, so " RUA A" is refused instead of trimmed into
    // a valid value.
    if (texto.empty() || texto[0] == ' ') return false;
    texto = std::string(Apara(texto));
    if (texto.empty()) return false;
    // Only the check uses the upper-case copy. The stored text stays trimmed but with its original
    // case.
    std::string maiusculo;
    for (char c : texto) {
        const char m = Maiuscula(c);
        if (!(m == ' ' || (m >= '0' && m <= '9') || (m >= 'A' && m <= 'Z'))) return false;
        maiusculo += m;
    }
    return SemBrancosDuplos(maiusculo) && SemTriplaLetraOuBranco(maiusculo);
}

TEndereco::TEndereco() { Inicializa(); }

TEndereco::TEndereco(TIbxUtils& db) : TNegocio(db) { Inicializa(); }

TEndereco::~TEndereco() = default;

// Clears the fields and the message code.
void TEndereco::Inicializa() { Limpa(); }

void TEndereco::Limpa() {
    LimpaCodigoMensagem();
    Logradouro.clear();
    Bairro.clear();
    Cidade.clear();
    CEP.clear();
    UF.clear();
}

const TTabelasReferencia& TEndereco::Tabelas() const {
    // When no lists were set, the rules read the application-wide reference lists.
    return tabelas_ ? *tabelas_ : TTabelasReferencia::Instancia();
}

bool TEndereco::ValidaTextoEndereco(std::string& texto, const char* codigo) {
    LimpaCodigoMensagem();
    if (!TextoEnderecoValido(texto)) DefineCodigoMensagem(codigo);
    return CodigoMensagem().empty();
}

// The address rules answer their message numbers without leading zeros, as the screens and
// file readers have always received them; those write them with four digits.
bool TEndereco::ValidaLogradouro() { return ValidaTextoEndereco(Logradouro, "96"); }
bool TEndereco::ValidaBairro() { return ValidaTextoEndereco(Bairro, "95"); }
bool TEndereco::ValidaCidade() { return ValidaTextoEndereco(Cidade, "94"); }

bool TEndereco::ValidaCEP() {
    LimpaCodigoMensagem();
    const std::string& cep = CEP;
    // A CEP with more than 8 digits passes this size test.
    bool valido = cep.size() >= 8 && SoDigitos(cep);
    if (valido) {
        const int64_t n = ParaInteiro64(cep);
        // For example, "01310100" passes because its first five digits, 01310, make 1310, which is
        // at least 1000. "00999000" fails because 00999 is 999. The four round codes listed and
        // any code of one repeated digit are refused.
        valido = n != 20000000 && n != 30000000 && n != 70000000 && n != 80000000 && !MesmoCaractere(cep) &&
                 ParaInteiro(cep.substr(0, 5)) >= 1000;
    }
    if (!valido) DefineCodigoMensagem("101");
    return CodigoMensagem().empty();
}

bool TEndereco::ValidaUF() {
    LimpaCodigoMensagem();
    // Blank and unknown states give different codes.
    if (EmBranco(UF))
        DefineCodigoMensagem("132");
    else if (!Tabelas().UfValida(UF))
        DefineCodigoMensagem("133");
    return CodigoMensagem().empty();
}

}  // namespace quil
