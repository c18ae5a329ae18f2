#pragma once
// Registration changes the fund operator reports (QMDTBG05_ALTERACAO_CADASTRAL): today only
// type 406, a worker's name that differs from the registered one. A pending change ("N")
// blocks the link from the collection until the user keeps the registered name (the change
// is confirmed, "S") or adopts the reported one (the worker is renamed, the changes go).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/Datas.h"
#include "core/TNegocio.h"

namespace quil {

class TTabelasReferencia;
class TTrabalhador;

inline constexpr int kAlteracaoNome = 406;

class TAlteracaoCadastral : public TNegocio {
public:
    TAlteracaoCadastral();
    explicit TAlteracaoCadastral(TIbxUtils& db);
    ~TAlteracaoCadastral() override;

    // Numeric columns are held as texts of digits, as the balance load reads them.
    std::string TipoInscricao;          // NU_TIPO_INSO_EMPRA
    std::string Inscricao;              // NU_INSCRICAO
    std::string Pis;                    // NU_PIS
    std::string Categoria;              // NU_CATEGORIA
    TDateTime DataAdmissao = NullDate;  // DT_ADMISSAO_VINCULO
    std::string TipoAlteracao;          // NU_TIPO_ALTERACAO (406)
    std::string ConteudoAnterior;       // DE_CONTEUDO_ANTERIOR: the name as the fund operator holds it
    std::string Confirmacao;            // IC_CONFIRMACAO: "N" pending, "S" confirmed
    std::string EmpresaKorva;           // NU_EMPRESA_KORVA_ALT_CADASTRAL
    std::string EmpregadoKorva;         // NU_EMPREGADO_KORVA_ALT_CDSTL

    // The worker of the current row, created on first use and loaded by its PIS; released
    // when another row is loaded.
    TTrabalhador& Trabalhador();
    // The reference lists the worker consults (default: the application's, read once per run).
    void DefineTabelas(const TTabelasReferencia* tabelas) { tabelas_ = tabelas; }

    // --- Lists (false with "0144" on a database error) ---
    // Every change of one link, by worker account.
    bool CarregaPorVinculo(int tipo, int64_t numero, int64_t pis, int categoria, TDateTime admissao);
    // The changes waiting for a decision ("N"), of one employer when tipo and numero are > 0,
    // by employer, PIS, category, admission date and worker account.
    bool ListaPendentes(int tipo = 0, int64_t numero = 0);

    // --- Writes: false on a database error or a numeric field that is not digits; no code ---
    bool Inclui();
    // Rewrites the row of this link, change type and worker account.
    bool Altera();
    // todas: every row of the table. Otherwise the employer's rows, narrowed by PIS, category,
    // admission date and change type when those fields are given.
    bool Exclui(bool todas);

    // Whether the name equals the registered name of the PIS, ignoring case (an unknown PIS
    // compares with an empty name). Database errors reach the caller.
    bool NomeConfere(const std::string& nome, int64_t pis);
    // Whether this link has a name change (pending or confirmed), for the worker account
    // when EmpregadoKorva is given.
    bool ExisteAlteracaoNome();
    // The user's decision on a link's name change. "N": the worker takes the name and the
    // link's changes go. Otherwise the change of the account carrying that name is confirmed
    // and the link's other pending changes go. One transaction; database errors reach the
    // caller after the rollback.
    void ConfirmaNome(int tipo, int64_t numero, int64_t pis, int categoria, TDateTime admissao,
                      const std::string& decisao, const std::string& nome);

protected:
    void Inicializa() override;
    void Limpa() override;
    void CarregaRegistro() override;

private:
    // Runs a write; a field that is not a number is "0011", a database failure "0144".
    bool Escreve(const std::function<bool()>& escrita);
    void LimpaCampos();
    std::unique_ptr<TTrabalhador> trabalhador_;
    const TTabelasReferencia* tabelas_ = nullptr;
};

}  // namespace quil
