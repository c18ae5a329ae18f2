#pragma once
// An establishment: a company or work site identified by registration type (1 CNPJ, 2 CEI)
// and number, kept in QMDTBG02_EMPRESA. The same row may be an employer ("E"), the responsible
// party ("R") or both ("A"); TEmpresa and TResponsavel add each role's columns and operations.
#include <cstdint>
#include <memory>
#include <string>

#include "core/Datas.h"
#include "core/TNegocio.h"
#include "registry/TEndereco.h"

namespace quil {

class TTabelasReferencia;

// Values of IC_ESTADO_EMPRESA.
inline constexpr const char* kPapelEmpregador = "E";
inline constexpr const char* kPapelResponsavel = "R";
inline constexpr const char* kPapelAmbos = "A";

class TEstabelecimento : public TNegocio {
public:
    TEstabelecimento();
    explicit TEstabelecimento(TIbxUtils& db);
    ~TEstabelecimento() override;

    int TipoInscricao = 0;       // NU_TIPO_INSO_EMPRA: 1 CNPJ, 2 CEI
    std::string Inscricao;       // NU_INSCRICAO as 14 digits
    std::string RazaoSocial;     // NO_RAZAO_SOCIAL (screen maximum 40)
    std::string Contato;         // NO_CONTATO (responsible party; screen maximum 20)
    std::string Telefone;        // NU_TELEFONE (screen maximum 8)
    std::string DDD;             // NU_DDD (4 digits once validated)
    std::string Email;           // CO_ENDERECO_VIRTUAL_CONTATO (screen maximum 60)
    TDateTime DataPagamento = NullDate;  // payment date of the collection (GravaAbertura)
    std::string Estado;          // IC_ESTADO_EMPRESA: "E", "R" or "A"

    // The row with this type and number, whatever its role. True unless the database failed
    // ("0144"), also when nothing was found (then the result set is empty).
    virtual bool Carrega(int tipo, int64_t numero);

    // Type 1: the number with 14 digits; type 2: with 12; other types: "0".
    std::string InscricaoFormatada() const;
    // The registration number as an integer (0 when the field holds no number).
    int64_t NumeroInscricao() const;
    // The address, created on first use and released by Limpa.
    TEndereco& Endereco();

    // Validation rules: each clears the code, checks one field and answers true when the code
    // stayed empty.
    bool ValidaTipoInscricao();                         // "0129"
    bool ValidaInscricao();                             // "0021" CNPJ, "0018" CEI
    bool ValidaRazaoSocial(bool semBrancosDuplos = false);  // "0177"; trims in place
    bool ValidaDDD();                                   // "0024"; rewrites the field with 4 digits
    bool ValidaTelefone();                              // "0128"; trims in place
    bool ValidaEmail();                                 // "0065"

    // The reference lists the rules consult (default: the application's, read once per run).
    void DefineTabelas(const TTabelasReferencia* tabelas);

protected:
    void Inicializa() override;
    void Limpa() override;
    void CarregaRegistro() override;
    // Empties the object's fields before a load, so that a load finding nothing leaves none.
    virtual void LimpaCampos();
    const TTabelasReferencia& Tabelas() const;

private:
    std::unique_ptr<TEndereco> endereco_;
    const TTabelasReferencia* tabelas_ = nullptr;
};

// The rules as plain functions, shared with the file readers.
// Company name (rule of "0177"): trimmed in place when the first character is not a blank.
bool RazaoSocialValida(std::string& razao, bool semBrancosDuplos);
// Area code: rewritten with 4 digits when it is a number.
bool DDDValido(std::string& ddd);
// Phone: trimmed in place.
bool TelefoneValido(std::string& telefone);
bool EmailValido(const std::string& email);
// No letter or blank three times in a row, ignoring case; digits break a run.
bool SemTriplaLetraOuBranco(const std::string& texto);

// "%" and "_" of a user's text escaped with "\" for "LIKE ? ESCAPE '\'".
std::string EscapaLike(const std::string& texto);

}  // namespace quil
