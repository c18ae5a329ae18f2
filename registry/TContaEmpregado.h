#pragma once
// The worker's FGTS accounts reported by the fund operator (balance load), one row per link and
// account in QMDTBG10_CONTA_EMPREGADO_FGTS: checking a reported account, reading, storing and
// deleting them, and the sums the termination data uses.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/Datas.h"
#include "core/TNegocio.h"
#include "registry/ChaveVinculo.h"

namespace quil {

class TRescisao;
class TTabelasReferencia;
class TTrabalhador;
class TVinculo;

// Firebird refuses IN lists longer than this.
inline constexpr size_t kMaximoValoresIn = 1500;

class TContaSaldoTrabalhador : public TNegocio {
public:
    TContaSaldoTrabalhador();
    explicit TContaSaldoTrabalhador(TIbxUtils& db);
    ~TContaSaldoTrabalhador() override;

    // Link key.
    int TipoInscricao = 0;          // NU_TIPO_INSO_EMPRA: 1 CNPJ, 2 CEI
    int64_t Inscricao = 0;          // NU_INSCRICAO
    int64_t Pis = 0;                // NU_PIS
    int Categoria = 0;              // NU_CATEGORIA
    TDateTime DataAdmissao = NullDate;  // DT_ADMISSAO_VINCULO
    // The account.
    int MesMaiorCompetencia = 0;    // MM_MAIOR_COMPETENCIA, 1-12 or 0
    int SituacaoConta = 0;          // NU_SITUACAO_CONTA_EMPREGADO; 3: not the worker's account
    int SituacaoPis = 0;            // NU_SITUACAO_PIS, 1 or 2 (0 with situation 3)
    int64_t ContaEmpregado = 0;     // NU_EMPREGADO_KORVA
    double Saldo = 0;               // VR_SALDO_RESCISORIO
    int AnoMaiorCompetencia = 0;    // AA_MAIOR_COMPETENCIA, four digits or 0
    TDateTime DataGravacaoArquivo = NullDate;  // DT_GRAVACAO_ARQUIVO
    int SituacaoContaEmpresa = 0;   // NU_SITUACAO_CONTA_EMPRESA, 0-3
    int64_t ContaEmpresa = 0;       // NU_EMPRESA_KORVA
    TDateTime DataCreditoJuros = NullDate;  // DT_CREDITO_JUROS
    std::string NomeEmpregado;      // NO_EMPREGADO, as stored with the account
    // The last query run and its values, for a caller that runs it again (reports).
    std::string UltimoSQL;
    Parametros UltimosParametros;

    ChaveVinculo Chave() const;

    // The account's worker (by PIS), link and termination data (by the link key), created on
    // first use and loaded while the object is active; released when another row is loaded.
    TTrabalhador& Trabalhador();
    TVinculo& Vinculo();
    TRescisao& Rescisao();
    // Reference lists for the owned worker (default: the application's).
    void DefineTabelas(const TTabelasReferencia* tabelas) { tabelas_ = tabelas; }

    // Over the link key of the fields. False / 0 on a database error.
    bool TemSaldoPisSituacao2();  // an account with PIS situation 2 and a balance > 0
    bool TemSaldo();              // an account with a balance > 0
    double SomaSaldo();

    // Loads (first row current); false with "0144" on a database error. An order is a list of
    // the query's columns, each optionally with ASC or DESC (anything else is misuse).
    bool CarregaPorEmpresa(const std::string& ordem = {});  // the employer; situation <> 3
    bool CarregaPorPis(const std::string& ordem = {});      // the PIS; situation <> 3
    // The link's accounts: with the given situations, or every situation but 3 when none given.
    bool CarregaContasVinculo(const std::vector<int>& situacoes = {});
    // Accounts (situation <> 3) of links in the given movement states, of the employer
    // (porEmpresa) and of the given account numbers (all when empty).
    bool CarregaPorEstado(const std::vector<int>& estados, bool porEmpresa, const std::vector<int64_t>& contas = {});
    // Moves to the first loaded row equal on the six values and loads it.
    bool LocalizaConta(int tipo, int categoria, int64_t conta, int64_t pis, TDateTime admissao, int64_t inscricao);

    // Inserts the account; the worker's name is taken from the worker row of the PIS. With
    // recalcula, the worker object then recomputes the link's termination balance from its
    // accounts. False on any error (the caller rolls back). A loop passes the statement
    // prepared from SqlInclusao.
    bool IncluiConta(bool recalcula, TComando* comando = nullptr);
    static const char* SqlInclusao();
    // Deletes the employer's accounts (empresaToda) or the link's; only the account of the
    // field (porConta); only of links still open, not closed nor processed (somenteAbertos).
    bool ExcluiContas(bool empresaToda, bool porConta, bool somenteAbertos);

    // Rules for a reported account; each clears the code and sets it on failure.
    bool ValidaSituacaoConta();   // 0216
    bool ValidaContaSituacao3();  // 0282
    bool ValidaSaldo();           // 0379
    bool ValidaSituacaoPis();     // 0285, 0345
    bool ValidaCompetencia();     // 0286, 0034, 0102
    bool ValidaCreditoJuros();    // 0346, 0369

protected:
    void Inicializa() override;
    void Limpa() override;
    void CarregaRegistro() override;

private:
    bool Carrega(const std::string& resto, const Parametros& parametros);
    std::string Ordem(const std::string& ordem) const;

    std::unique_ptr<TTrabalhador> trabalhador_;
    std::unique_ptr<TVinculo> vinculo_;
    std::unique_ptr<TRescisao> rescisao_;
    const TTabelasReferencia* tabelas_ = nullptr;
};

// The name the rest of the program uses for the account object.
using TContaEmpregado = TContaSaldoTrabalhador;

}  // namespace quil
