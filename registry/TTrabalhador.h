#pragma once
// A worker (QMDTBG03_EMPREGADO, one row per PIS) seen through its employment links: every
// load reads worker and link together, one row per link, and fills the owned link.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/TNegocio.h"
#include "registry/ChaveVinculo.h"

namespace quil {

class TTabelasReferencia;
class TVinculo;

class TTrabalhador : public TNegocio {
public:
    TTrabalhador();
    explicit TTrabalhador(TIbxUtils& db);
    ~TTrabalhador() override;

    std::string Pis;            // NU_PIS, 11 digits
    std::string GrauInstrucao;  // NU_GRAU_INSTRUCAO
    std::string Nome;           // NO_EMPREGADO (up to 70)
    std::string Ctps;           // NU_CTPS (up to 7 digits)
    std::string SerieCtps;      // NU_SERIE_CTPS (up to 5 digits)
    int Sexo = 0;               // IC_SEXO: 1 male, 2 female
    TDateTime Nascimento = NullDate;  // DT_NASCIMENTO
    std::string Cpf;            // NU_INSCRICAO_CPF, 11 digits; empty when none

    // The link of the current row (and the one Inclui and Altera write), created on first use.
    TVinculo& Vinculo();
    void Limpa() override;

    // --- Loading: each answers whether a row was found; a database error sets "0144" ---
    bool CarregaPorChave(const ChaveVinculo& chave);
    // Keys as typed: texts that are not numbers find nothing (no query runs).
    bool CarregaPorChave(int tipo, const std::string& numero, int categoria, TDateTime admissao,
                         const std::string& pis);
    // One row per link of the worker.
    bool CarregaPorPis(const std::string& pis);
    // Workers whose name contains the text, "%" and "_" taken as plain characters.
    bool CarregaPorNome(const std::string& texto);
    // The employer's links that have their termination row, with the employer's name
    // (column NO_RAZAO_SOCIAL).
    bool CarregaPorEmpresa(const std::string& tipo, const std::string& numero);
    bool CarregaPorEmpresa(int tipo, int64_t numero);
    bool CarregaTodos();
    // In the loaded rows, the name of the first row of that PIS; empty when none.
    std::string NomePorPis(const std::string& pis);

    // Whether the owned link's key, with this worker's PIS, is stored ("0208").
    bool VinculoExiste();

    // --- Writing: a database error sets "0144" and is raised again after the rollback ---
    // The link (with the worker's PIS) and its termination row, and the worker when new, or
    // its personal data when known. False with "0208" when the link exists already.
    bool Inclui();
    // The worker's personal data (CTPS too, unless the link is of category 5); unless
    // soTrabalhador, also the link (flag back to "N", state kept) and its termination row.
    bool Altera(bool soTrabalhador);
    // The owned link with its account balances, complements, termination row and registration
    // changes, and the worker when it is left without links; with todosDaEmpresa, every link of
    // the link's employer and every worker left without links.
    bool Exclui(bool todosDaEmpresa);

    // The termination balance of one link from its account records (those of PIS situation 1):
    // origin "C" when the link has an account with a balance, otherwise "N" with the balance
    // JAM at 0. Links closed or processed (state 2 or 3) are left alone, and so is a balance
    // the employer declared (origin "E") while no account has a balance to replace it.
    bool AtualizaSaldoConta(const ChaveVinculo& chave);
    // The same for the links of one employer, or for the links given, in one transaction;
    // balances the employer declared are never touched.
    bool AtualizaSaldosConta(int tipo, int64_t numero);
    bool AtualizaSaldosConta(const std::vector<ChaveVinculo>& chaves);

    // Clears CTPS number and series when the link's category carries no CTPS.
    void AjustaCtps();

    // --- Validations: each clears the code, sets it on failure and answers true when it stayed empty ---
    bool ValidaPis();                          // "0109"
    bool ValidaGrauInstrucao();                // "0071", "0072"
    bool ValidaNome();                         // "0093"
    bool ValidaCtps(bool obrigatorio);         // "0099", "0100", "0098"
    bool ValidaSerieCtps(bool obrigatorio);    // "0120", "0118", "0119"
    bool ValidaSexo();                         // "0121", "0122"
    bool ValidaNascimento();                   // "0329", "0055", "0053"
    bool ValidaCpf();                          // "0038"

    void DefineTabelas(const TTabelasReferencia* tabelas) { tabelas_ = tabelas; }
    const TTabelasReferencia& Tabelas() const;

    // PIS as a number; 0 when the text is not 11 digits or fewer.
    int64_t PisNumero() const;

protected:
    void Inicializa() override;
    void CarregaRegistro() override;

private:
    bool Falha(const char* codigo) {
        codigoMensagem_ = codigo;
        return false;
    }
    bool Carrega(const std::string& resto, const Parametros& parametros);
    bool NadaEncontrado();
    void AlteraTrabalhador();
    bool AtualizaSaldos(const std::string& escopo, const Parametros& parametros, bool respeitaEmpregador);

    std::unique_ptr<TVinculo> vinculo_;
    const TTabelasReferencia* tabelas_ = nullptr;
};

}  // namespace quil
