#pragma once
// What the responsible-party and employer screens do, without widgets: the texts of the fields
// as the user typed them, the editing mode, which fields and buttons each mode offers, how a
// field is completed when the user leaves it, the checks in the screen's order with the field
// that takes the focus back, and what a save or a delete writes. The two screens edit the same
// establishment columns and differ only in a few rules, so one class serves both; the window
// frames and `quilctl empresa` drive it alike.
#include <cstdint>
#include <memory>
#include <string>

#include "registry/TEmpresa.h"
#include "registry/TResponsavel.h"

namespace quil {

class TTabelasReferencia;

// Which screen: the responsible party (messages "00") or an employer ("10").
enum class PapelCadastro { Responsavel, Empresa };

// Editing modes, the same numbers as the frames' mode.
enum ModoCadastro : int { mcInclusao = 0, mcAlteracao = 1, mcVisualizacao = 2 };

// The inputs of the screens; a check that fails names the one that takes the focus.
enum class CampoCadastro {
    Nenhum, Tipo, Inscricao, Razao, Contato, DDD, Telefone, Email,
    Logradouro, Bairro, Cidade, CEP, UF, CNAE, FPAS, Simples
};

// The fields as texts on the screen. Tipo and Simples are the chosen list items (0: none).
struct TValoresCadastro {
    int Tipo = 0;            // 1 CNPJ, 2 CEI
    std::string Inscricao;   // digits only (the mask's literals are not part of the value)
    std::string Razao;
    std::string Contato;     // responsible party only
    std::string DDD;
    std::string Telefone;
    std::string Email;       // responsible party only
    std::string Logradouro, Bairro, Cidade;
    std::string CEP;         // digits only
    std::string UF;
    std::string CNAE, FPAS;  // employer only
    int Simples = 0;         // employer only
};

// How a check, save or delete ended.
struct TResultadoCadastro {
    bool ok = false;
    std::string codigo;               // refusal or failure with the screen's prefix ("100207")
    CampoCadastro foco = CampoCadastro::Nenhum;
    int operacao = -1;                // on success: 0 inserted, 1 updated, 2 deleted (the outcome message)
    bool chaveMudou = false;          // the responsible party moved to another registration
    std::string papel;                // the row's role after the save ("E", "R" or "A")
};

// A new employer's registration as found in the table.
enum class SituacaoInscricao { Livre, Responsavel, Ocupada };

class TFormEstabelecimento {
public:
    TFormEstabelecimento(TIbxUtils& db, PapelCadastro papel);
    ~TFormEstabelecimento();
    TFormEstabelecimento(TFormEstabelecimento&&) = default;

    PapelCadastro Papel() const { return papel_; }
    // "00" or "10"; the first-run wizard clears it (its codes appear bare).
    std::string Prefixo;
    TValoresCadastro Valores;
    int Modo = mcVisualizacao;

    // The business object the screen edits.
    TEstabelecimento& Objeto();
    TEmpresa* Empresa() { return empresa_.get(); }
    TResponsavel* Responsavel() { return responsavel_.get(); }
    void DefineTabelas(const TTabelasReferencia* tabelas);

    // --- Loading ---
    // The stored responsible party / employer into the fields (false with "0144" on a database
    // failure; true with empty fields when there is none).
    bool CarregaResponsavel();
    bool CarregaEmpresa(int tipo, int64_t numero);
    // The fields from the object as it stands.
    void MostraObjeto();

    // --- Modes ---
    void IniciaInclusao();   // empty fields, the type list first
    void IniciaAlteracao();  // the loaded fields
    void Cancela() { Modo = mcVisualizacao; }
    bool Editando() const { return Modo != mcVisualizacao; }
    // The key of a stored employer cannot change; the responsible party may move to another one.
    bool InscricaoEditavel() const;
    bool CamposEditaveis() const { return Editando(); }
    // Where the focus goes when editing starts.
    CampoCadastro FocoInicial() const;

    // --- Field completion (leaving a field) ---
    // A number other than 0 with leading zeros to 14 (CNPJ) or 12 (CEI) digits.
    static std::string CompletaInscricao(int tipo, const std::string& texto);
    // A postal code of at least 1 with eight digits.
    static std::string CompletaCEP(const std::string& texto);
    // An area code with four digits (four zeros when it is not a number).
    static std::string CompletaDDD(const std::string& texto);
    // Digits of a registration of each type (0 without a type).
    static int DigitosInscricao(int tipo) { return tipo == 1 ? 14 : tipo == 2 ? 12 : 0; }

    // Responsible party, leaving the number: the stored establishment with that key, whatever its
    // role, fills the fields. True when one was found.
    bool BuscaInscricao();
    // New employer, leaving the number or saving. With preenche, the responsible party's row
    // fills the fields (its employer columns empty); a taken number is emptied and its refusal
    // ("0207") put in codigo.
    SituacaoInscricao VerificaInscricao(bool preenche, std::string& codigo);

    // --- Saving and deleting ---
    // Copies the fields into the object and runs the checks in the screen's order; the first
    // that fails answers its code and the field to focus.
    TResultadoCadastro Valida();
    // Writes what Valida accepted (call it after Valida): a new responsible party in one
    // transaction, a move of the responsible party, a new employer (or the responsible party
    // registered as employer), an employer update. A database failure answers "0144" (its text
    // goes to the log and the next "0144" shown). On success the mode goes back to viewing.
    TResultadoCadastro Salva();
    // The question before deleting the loaded employer: "0446" with a closed link, "0002" with
    // links, else "0036" (with the prefix).
    std::string PerguntaExclusao();
    // Deletes the loaded employer with its workers in one transaction.
    TResultadoCadastro Exclui();

private:
    std::string ComPrefixo(const std::string& codigo) const;
    void CopiaParaObjeto();
    TResultadoCadastro Falha(const std::string& codigo, CampoCadastro foco) const;

    TIbxUtils& db_;
    PapelCadastro papel_;
    std::unique_ptr<TResponsavel> responsavel_;
    std::unique_ptr<TEmpresa> empresa_;
    const TTabelasReferencia* tabelas_ = nullptr;
};

}  // namespace quil
