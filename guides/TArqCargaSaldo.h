#pragma once
// The balance load the fund operator sends in answer to a balance request (160-character lines:
// header 0, employer 1, worker account 2, employer trailer 8, file trailer 9). The whole file is
// checked first; only a file whose structure, header and totals are sound writes anything, and
// then each valid account is written in a transaction of its own link. Accounts of links already
// in the collection are not written: they wait in Pendentes() for the user's confirmation.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/Datas.h"
#include "files/TArquivo.h"
#include "registry/ChaveVinculo.h"

namespace quil {

class TArvore;
class TContaSaldoTrabalhador;
class TTabelasReferencia;

namespace carga_saldo {
inline constexpr size_t kTamanhoLinha = 160;
}

// One reported account, as read from a worker record (amounts in cents).
struct TContaCarregada {
    int TipoInscricao = 0;
    int64_t Inscricao = 0;
    int64_t Pis = 0;
    int Categoria = 0;
    TDateTime Admissao = NullDate;
    int MesCompetencia = 0;
    int AnoCompetencia = 0;
    int SituacaoConta = 0;
    int SituacaoPis = 0;
    int64_t ContaEmpregado = 0;
    int64_t SaldoCentavos = 0;
    TDateTime Gravacao = NullDate;
    int SituacaoEmpresa = 0;
    int64_t ContaEmpresa = 0;
    TDateTime CreditoJuros = NullDate;
    std::string NomeRegistro;  // the worker's name as the fund operator holds it, trimmed
    std::string NomeCadastro;  // the registered name (filled for the confirmation list)
    bool Limpa = true;         // the clean check of the account
    bool Marcada = false;      // chosen in the confirmation window

    ChaveVinculo Chave() const { return ChaveVinculo{TipoInscricao, Inscricao, Pis, Categoria, Admissao}; }
    // Copies the account into the business object that stores it.
    void Copia(TContaSaldoTrabalhador& conta) const;
};

class TArqCargaSaldo : public TArquivo {
public:
    // The tree whose entries follow the load (the program's when none is given).
    explicit TArqCargaSaldo(TIbxUtils& db, TArvore* arvore = nullptr);
    ~TArqCargaSaldo() override;

    // NomeArquivo: the received text. True when the load was clean; the code is "0253" when
    // accounts were written with findings, "0402" when nothing was written or the load is clean.
    bool Importa() override;
    void RegistraInconsistencia(const std::string& conteudo, const std::string& registro, int linha, int mensagem,
                                const TOrigemInconsistencia& origem = {}) override;

    // Generation date of the received file (as the mailbox listed it).
    TDateTime DataGeracao = NullDate;
    // A file that answers no balance request of ours (no protocol of kind 7 with its identifier)
    // is refused ("0526") unless the user agreed to load it beforehand.
    bool AceitaSemSolicitacao = false;

    // Reference lists for the link rules (default: the application's).
    void DefineTabelas(const TTabelasReferencia* tabelas) { tabelas_ = tabelas; }

    // Read back after Importa.
    bool ContasGravadas() const { return contasGravadas_; }
    bool CadastroAlterado() const { return cadastroAlterado_; }
    bool SaldoAtualizavel() const { return !pendentes_.empty(); }
    std::vector<TContaCarregada>& Pendentes() { return pendentes_; }
    const std::string& Identificador() const { return identificador_; }
    int ContasEscritas() const { return escritas_; }

    // The file identifier of a balance load's header (columns 62-91, trimmed), empty when the
    // text does not start with a header line.
    static std::string IdentificadorDoTexto(std::string_view texto);
    // Whether a balance request of ours (protocol kind 7) carries that identifier. Database
    // errors reach the caller.
    static bool ExisteSolicitacao(TIbxUtils& db, const std::string& identificador);
    // The clean check of a reported account against the registered name.
    static bool ContaLimpa(const TContaCarregada& conta, const std::string& nomeCadastrado);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    TArvore* arvore_;
    const TTabelasReferencia* tabelas_ = nullptr;
    bool contasGravadas_ = false;
    bool cadastroAlterado_ = false;
    bool limpa_ = true;
    int escritas_ = 0;
    std::string identificador_;
    std::vector<TContaCarregada> pendentes_;
};

// Writes the accounts the user marked in the confirmation window: in one transaction, every
// stored account of each marked link goes, the marked accounts go in, closed links lose their
// computed values, balances and complements are computed again and the tree follows. False
// when nothing is marked; a database error is raised after the rollback and the tree rebuild.
bool GravaContasConfirmadas(TIbxUtils& db, TArvore& arvore, std::vector<TContaCarregada>& contas);

}  // namespace quil
