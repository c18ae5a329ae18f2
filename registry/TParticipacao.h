#pragma once
// Participation of links in the open collection: the rules that decide whether a link may take
// part, marking and unmarking (one link, an employer's, everyone's), the state updates in the
// database and the tree's entries and icons that follow them.
//
// Nothing here asks or shows: refusals are message codes and reports. The window and quilctl
// run the same two commands, Marca and Desmarca, and present what comes back their own way.
//
// Transactions: every change runs in one transaction (the caller's when one is open). When the
// transaction was this object's own and it rolls back, the tree is rebuilt from the database,
// so that entries and icons changed on the way follow the data again.
#include <functional>
#include <string>
#include <vector>

#include "core/TNegocio.h"
#include "registry/ChaveVinculo.h"
#include "registry/TArvore.h"

namespace quil {

class IProgresso;
class TResponsavel;
class TTabelasReferencia;
class TVinculo;

// What a link's account records (balance load) tell the participation check.
struct TContasParticipacao {
    int Quantidade = 0;                 // records in account situation 0 to 3
    TDateTime Gravacao = NullDate;      // the oldest recording date among them
    bool SaldoPisSituacao2 = false;     // a record with PIS situation 2 and a balance > 0
    double SomaSaldo = 0;               // the balances of every record of the link

    // The termination's balance differs from the accounts' (only when an account with PIS
    // situation 2 holds a balance).
    bool SaldoDifere(double saldoRescisao) const;
};

// What a marking did, link by link (the command line prints it).
struct TRecusaParticipacao {
    ChaveVinculo Chave;
    std::string Codigo;  // four digits
};
struct TRelatorioMarcacao {
    std::vector<ChaveVinculo> Marcados;
    std::vector<TRecusaParticipacao> Recusas;  // a link may be refused for several reasons
};

// The outcome of the marking command over a node.
struct TResultadoMarcacao {
    enum class Desfecho {
        Concluida,     // done: one link marked, or a bulk marking (its refusals in Relatorio)
        NaoMarcado,    // one link, the account question answered No: nothing done
        Recusado,      // one link refused: Codigo
        ItemImutavel,  // a closed link or employer is selected
        SemColeta,     // no collection open: Codigo "0062"
        NadaAFazer,    // not a root, employer or link node
    };
    Desfecho desfecho = Desfecho::NadaAFazer;
    int Nivel = -1;             // 0 everyone, 1 an employer, 2 one link
    std::string Codigo;         // four digits, for Recusado and SemColeta
    TRelatorioMarcacao Relatorio;
};

// The outcome of the unmarking command over a node.
struct TResultadoDesmarcacao {
    bool ItemImutavel = false;              // a closed or processed link, a closed employer
    std::vector<ChaveVinculo> Desmarcados;  // links that left the collection
};

class TParticipacao : public TNegocio {
public:
    TParticipacao(TIbxUtils& db, TArvore& arvore);
    ~TParticipacao() override;

    // Reference lists handed to the links it checks (default: the application's).
    void DefineTabelas(const TTabelasReferencia* tabelas) { tabelas_ = tabelas; }
    TArvore& Arvore() { return arvore_; }

    // --- The commands ---
    // The caller's answer to the account-situation question ("0415" …), asked before any work.
    using Pergunta = std::function<bool(const std::string& codigo)>;
    // How the long part of a bulk marking runs: handed the work, it runs it to its end (on
    // another thread if it likes, with a progress display) and lets its exceptions out.
    // Empty: the work runs here.
    using Executor = std::function<void(const std::function<void(IProgresso&)>& trabalho)>;
    // Marks the node: the root marks everyone, an employer its links, a link itself. A bulk
    // marking clears the previous closing inconsistencies, records each refusal as one and
    // reports every link. Database errors are raised (after the rollback and the rebuild).
    TResultadoMarcacao Marca(IdNo no, const Pergunta& pergunta, const Executor& executor = {});
    // Unmarks the participating links of the node (the root: everyone's).
    TResultadoDesmarcacao Desmarca(IdNo no);

    // --- Rules ---
    // The question to ask before marking (mode 0 root, 1 employer, 2 link), or empty.
    std::string VerificaSituacaoConta(IdNo no, int modo);
    // Whether the loaded link may take part in the collection. Mode 1 (one link) stops at the
    // first refusal; mode 2 (bulk markings, simulation, closing) records each refusal as a
    // closing inconsistency of the responsible party given and runs the remaining checks. The
    // code of the last refusal stays in CodigoMensagem(); with recusas, every code is added.
    bool PodeParticipar(int modo, TVinculo& vinculo, const std::string& nomeModo, TResponsavel* responsavel,
                        std::vector<std::string>* recusas = nullptr);
    // The account records of the link as the check reads them.
    TContasParticipacao LeContas(const ChaveVinculo& chave);

    // --- Marking ---
    // Without incluiSituacao3 a single link is not marked at all and the bulk markings skip the
    // links whose account situation is 3. The bulk markings answer true when no link was
    // refused; links in state 2 or 3 are never marked. A database error or a cancel rolls back
    // (when the transaction is theirs), rebuilds the tree and is raised again.
    bool MarcaVinculo(IdNo no, bool incluiSituacao3);
    bool MarcaEmpresa(IdNo no, bool incluiSituacao3, TResponsavel* responsavel = nullptr,
                      TRelatorioMarcacao* relatorio = nullptr, IProgresso* progresso = nullptr);
    bool MarcaTodos(bool incluiSituacao3, TResponsavel* responsavel = nullptr, TRelatorioMarcacao* relatorio = nullptr,
                    IProgresso* progresso = nullptr);

    // --- Unmarking and closing ---
    void DesmarcaVinculo(IdNo no);
    void DesmarcaEmpresa(IdNo no, ConjuntoEstados estados);
    void DesmarcaTodos(ConjuntoEstados estados);
    void FechaVinculo(IdNo no);

    // --- Statements ---
    // Employer aggregate from the database: 0 none participating, 1 some, 2 all closed.
    int EstadoEmpresaBase(int tipo, int64_t numero);
    // One statement each; errors reach the caller. A link in state 2 or 3 never goes to 1.
    void AtualizaEstadoVinculo(int tipo, int estado, TDateTime admissao, int categoria, int64_t pis, int64_t numero);
    void AtualizaEstadoVinculo(const ChaveVinculo& chave, int estado);
    void AtualizaEstadoEmpresa(int tipo, int estado, ConjuntoEstados estados, int64_t numero);
    // Deletes the collection opening and empties the payment date.
    void LimpaAbertura();

protected:
    void Inicializa() override {}
    void Limpa() override {}

private:
    struct DadosVinculo;
    // The checks of one link in their order; every code (mode 2) or the first (mode 1).
    void Confere(int modo, TVinculo& vinculo, const TContasParticipacao& contas, std::vector<std::string>& codigos);
    bool MarcaLista(const std::vector<IdNo>& vinculos, const TRecArvore* empresa, TResponsavel* responsavel,
                    TRelatorioMarcacao* relatorio, IProgresso* progresso);
    void RegistraRecusa(const std::string& codigo, const ChaveVinculo& chave, const std::string& nomeEmpresa,
                        TResponsavel* responsavel);
    void EmTransacao(const std::function<void()>& trabalho);

    TArvore& arvore_;
    const TTabelasReferencia* tabelas_ = nullptr;
};

}  // namespace quil
