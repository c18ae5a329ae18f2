#pragma once
// The navigation tree: the responsible party at the top, its employers, each employer's
// employment links and, under a link, the pending confirmations of the worker's name.
//
// A plain model: nodes have stable ids (an id is never given to another node, and a rebuild
// gives the same id back to the same root, employer and link), children are kept sorted by
// text, and the flat list of entries (TRecArvore) carries the keys of every node. Screens find
// the selected employer or link through the cursor and Atual(). Participation in the collection
// (TParticipacao) changes the link states in the database and sets them here, with no SQL.
//
// Threads: every member locks the model's mutex, so a background job may change link states
// while the window thread reads. A reader that needs several values to agree holds Trava()
// across them. The cursor belongs to whoever is doing the work (one job at a time); a view
// reads by node id and never needs it. Structural changes (IncluiNo, AlteraNo, ExcluiNo,
// Reordena) belong to the window thread; a job only changes states and may rebuild.
#include <atomic>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/Datas.h"
#include "core/TNegocio.h"
#include "registry/ChaveVinculo.h"

namespace quil {

class IProgresso;

// Node id; kSemNo is "no node" and also the invisible parent of the top level.
using IdNo = uint32_t;
inline constexpr IdNo kSemNo = 0;

// Indices of the view's image list. The main window tests them to enable its commands.
enum IconeArvore : int {
    icRaiz = 0,
    icEmpresa = 1,              // employer with no participating link
    icVinculo = 3,              // link state 0
    icEmpresaParticipante = 9,  // employer with a participating link
    icVinculoParticipante = 11, // link state 1
    icConfirmacao = 16,         // pending name confirmation
    icVinculoFechado = 23,      // link state 2
    icEmpresaFechada = 24,      // every link closed or processed
    icVinculoProcessado = 25,   // link state 3
};

// Entry kinds (TipoNo).
inline constexpr char tnResponsavel = 'R';   // responsible party only (root)
inline constexpr char tnAmbos = 'A';         // responsible party that is also an employer
inline constexpr char tnEmpresa = 'E';
inline constexpr char tnVinculo = 'F';
inline constexpr char tnConfirmacao = 'C';   // pending name confirmation of a link's worker

int IconeVinculo(int estado);   // 0 → 3, 1 → 11, 2 → 23, 3 → 25
int IconeEmpresa(int estado);   // 0 → 1, 1 → 9, 2 → 24

// One entry per node.
struct TRecArvore {
    int16_t TipoInscricao = 0;          // NU_TIPO_INSO_EMPRA
    int64_t Inscricao = 0;              // NU_INSCRICAO
    int64_t Pis = 0;                    // NU_PIS; 0 on root and employer entries
    int16_t Categoria = 0;              // NU_CATEGORIA
    TDateTime DataAdmissao = NullDate;  // DT_ADMISSAO_VINCULO
    uint16_t Estado = 0;                // link: movement state; employer: aggregate; else 0
    IdNo No = kSemNo;
    int16_t SituacaoConta = -1;         // account situation of the balance load; -1 none
    char TipoNo = 0;                    // 'R', 'A', 'E', 'F' or 'C'
    bool ValidacaoPendente = false;     // IC_VALIDACAO_VINCULO = "S"

    ChaveVinculo Chave() const {
        return ChaveVinculo{TipoInscricao, Inscricao, Pis, Categoria, DataAdmissao};
    }
    bool EhVinculoOuConfirmacao() const { return TipoNo == tnVinculo || TipoNo == tnConfirmacao; }
};

// A set of movement states (0 to 3).
class ConjuntoEstados {
public:
    ConjuntoEstados() = default;
    ConjuntoEstados(std::initializer_list<int> estados) {
        for (int e : estados) Inclui(e);
    }
    void Inclui(int e) {
        if (e >= 0 && e < 8) bits_ = static_cast<uint8_t>(bits_ | (1u << e));
    }
    void Exclui(int e) {
        if (e >= 0 && e < 8) bits_ = static_cast<uint8_t>(bits_ & ~(1u << e));
    }
    bool Contem(int e) const { return e >= 0 && e < 8 && (bits_ >> e) & 1u; }
    bool Vazio() const { return bits_ == 0; }
    std::vector<int> Lista() const;

private:
    uint8_t bits_ = 0;
};

// What an observer hears, in the order things happen and while the model is locked. Each
// "Inicio" comes before the change and its "Fim" after it, as an item model needs them
// (beginInsertRows/endInsertRows, beginRemoveRows/endRemoveRows, layoutAboutToBeChanged/
// layoutChanged, beginResetModel/endResetModel, dataChanged).
struct TMudancaArvore {
    enum class Tipo {
        InicioReconstrucao, FimReconstrucao,  // the whole tree is replaced
        InicioInclusao, FimInclusao,          // one node at `linha` under `pai` (`no` known at Fim)
        InicioExclusao, FimExclusao,          // `no` at `linha` under `pai`, with its descendants
        InicioReordenacao, FimReordenacao,    // rows of `pai` re-sorted (kSemNo with linha -1: all)
        Dados,                                // text or icon of `no`
    };
    Tipo tipo;
    IdNo no = kSemNo;
    IdNo pai = kSemNo;
    int linha = -1;
};
using ObservadorArvore = std::function<void(const TMudancaArvore&)>;

class TArvore : public TNegocio {
public:
    TArvore();  // on the application's database
    explicit TArvore(TIbxUtils& db);
    ~TArvore() override;

    // The program's tree (on the application's database), created on first use.
    static TArvore& Instancia();

    // --- Building ---
    // Builds nodes and entries from the database with four queries whatever its size
    // (employers, links with their workers' names, account records, pending name changes).
    // False, with an empty tree, when there is no employer row or no responsible party; false
    // with "0144" and an empty tree on a database error. The progress, when given, advances
    // one step per employer and per link.
    bool MontaArvore(IProgresso* progresso = nullptr);
    // The root and the employers only, each with the state and icon its links give it (one
    // aggregate query), and no link nodes: for a window that shows itself before it reads the
    // links. A MontaArvore afterwards gives the same ids back. False as MontaArvore.
    bool MontaEmpresas();
    // Reloads the payment date, rebuilds, and puts the cursor on the root when it succeeds.
    // Callers that rolled back a transaction in which states changed call this.
    bool RecarregaArvore(IProgresso* progresso = nullptr);
    // Empties the tree.
    void Esvazia();

    // --- Cursor ---
    bool PosicionaNo(IdNo no);
    // First employer entry (kind E or A, from index 1) with that number.
    bool PosicionaEmpresa(int64_t numero);
    bool PosicionaEmpresa(int tipo, int64_t numero);
    // First link or confirmation entry of the employer.
    bool PosicionaPrimeiroVinculo(int tipo, int64_t numero);
    // The entry of the link key whose kind is the letter ('F' the link, 'C' its first pending
    // confirmation).
    bool PosicionaVinculo(int tipo, int categoria, char letra, TDateTime admissao, int64_t pis, int64_t numero);
    bool PosicionaVinculo(const ChaveVinculo& chave, char letra);
    // Cursor to index 0 / the next index; ENegocio "Árvore vazia." on an empty list.
    void Primeiro();
    void Proximo();
    bool FimDaLista() const;      // the cursor went past the last entry
    int Quantidade() const;       // number of entries (= nodes)
    int IndiceAtual() const;      // -1 when the cursor is nowhere
    TRecArvore Atual() const;     // copy of the entry at the cursor
    TRecArvore Entrada(int indice) const;

    // Upper-cased trimmed names read from the database for the cursor's entry; empty unless
    // the type and number (the PIS) are given.
    std::string NomeEmpresa();
    std::string NomeTrabalhador();
    std::string NomeTrabalhador(int64_t pis);  // of that PIS

    // --- Counts ---
    // "F" and "C" entries whose state is in the set; with paraNoPrimeiro the count stops at 1.
    int ContaEstados(ConjuntoEstados estados, bool paraNoPrimeiro) const;
    // Positions on the employer node; its link and confirmation entries whose state is in the set.
    int ContaEstadosEmpresa(IdNo no, ConjuntoEstados estados);
    // Positions on the node; the link and confirmation entries that follow it in its block.
    int ContaFilhos(IdNo no);
    int ContaParticipantes() const;  // link entries in state 1 (participating workers)

    // --- Editing, after a screen saved or deleted ---
    // Adds a node and its entry: with no parent a top-level node with the employer name; kind
    // E or A under a level-0 node with the employer name; kind F under a level-1 node with the
    // worker name (then every link node of the PIS takes that name). Answers the new id, or
    // kSemNo when the combination is not one of these.
    IdNo IncluiNo(int tipo, int estado, int icone, IdNo pai, bool validacaoPendente, int situacaoConta, char tipoNo,
                  const std::string& nomeTrabalhador, const std::string& nomeEmpresa, TDateTime admissao,
                  int categoria, int64_t pis, int64_t numero);
    // New text of a node, propagated by the letter: 'A' to the other node of the responsible
    // party; 'F' to every link node of the PIS; for an employer ('E' or 'A' at level 1) the
    // key of its entries follows the employer entry's key, which a key edit passes here.
    void AlteraNo(const std::string& texto, char letra, IdNo no);
    void AlteraNo(const std::string& texto, char letra, IdNo no, int novoTipo, int64_t novoNumero);
    // Deletes the node with its descendants and their entries; after a link, the employer's
    // state is recomputed from the entries.
    void ExcluiNo(IdNo no);
    // Sorts every level by text again.
    void Reordena();

    // --- States (the participation writes the database; here only entries and icons) ---
    // Employer aggregate from its entries; sets the employer's state and icon.
    void RecalculaEstadoEmpresa(IdNo no);
    // A link's entry state and icon.
    void DefineEstadoVinculo(IdNo no, int estado);
    // The same for many links at once.
    void DefineEstadosVinculos(const std::vector<IdNo>& nos, int estado);
    // An employer's entry state (aggregate 0, 1 or 2) and icon.
    void DefineEstadoEmpresa(IdNo no, int estado);
    // A node's icon, with no change to its entry.
    void DefineIcone(IdNo no, int icone);
    // The account situation a balance load reported for an employer or link entry.
    void DefineSituacaoConta(IdNo no, int situacao);
    // The employer node of a link or confirmation node (kSemNo when there is none).
    IdNo EmpresaDoVinculo(IdNo no) const;
    // The link has a pending name confirmation under it.
    bool TemConfirmacao(const ChaveVinculo& chave) const;

    // --- Reading for a view (by id; the cursor is left alone) ---
    std::unique_lock<std::recursive_mutex> Trava() const { return std::unique_lock(mutex_); }
    // Changes on every change; GeracaoEstrutura only when nodes come, go or move.
    uint64_t Geracao() const { return geracao_.load(); }
    uint64_t GeracaoEstrutura() const { return geracaoEstrutura_.load(); }
    // One observer (the view's adapter); empty to stop. It must not wait for another thread.
    void DefineObservador(ObservadorArvore observador);

    int QuantidadeFilhos(IdNo pai) const;  // kSemNo: the top level
    IdNo Filho(IdNo pai, int linha) const; // kSemNo when out of range
    IdNo Pai(IdNo no) const;
    int Linha(IdNo no) const;              // row under its parent; -1 unknown
    int Nivel(IdNo no) const;              // 0 root … 3 confirmation; -1 unknown
    std::string Texto(IdNo no) const;
    int Icone(IdNo no) const;              // -1 unknown
    bool Existe(IdNo no) const;
    bool EntradaDoNo(IdNo no, TRecArvore& entrada) const;
    IdNo NoRaiz() const;
    IdNo NoEmpresa(int tipo, int64_t numero) const;
    IdNo NoVinculo(const ChaveVinculo& chave) const;

protected:
    void Inicializa() override {}
    void Limpa() override {}

private:
    struct No {
        IdNo pai = kSemNo;
        int8_t nivel = -1;   // -1: the id is free
        int16_t icone = 0;
        int32_t linha = -1;
        int32_t entrada = -1;
        std::string texto;
        std::vector<IdNo> filhos;
    };
    struct Dados {
        std::vector<No> nos{1};  // index = id; nos[0] holds the top level
        std::vector<TRecArvore> entradas;
        std::unordered_map<ChaveVinculo, IdNo> vinculos;      // link nodes
        std::unordered_map<int64_t, IdNo> empresas;           // level-1 nodes by ChaveEmpresa
        std::unordered_multimap<int64_t, IdNo> porPis;        // link nodes by PIS
    };

    bool Monta(IProgresso* progresso, bool soEmpresas);
    bool Vivo(IdNo no) const { return no != kSemNo && no < d_.nos.size() && d_.nos[no].nivel >= 0; }
    void Avisa(TMudancaArvore::Tipo tipo, IdNo no = kSemNo, IdNo pai = kSemNo, int linha = -1);
    void Posiciona(int indice);
    int IndiceDoNo(IdNo no) const;
    int IndiceEmpresa(int tipo, int64_t numero) const;
    IdNo NovoNo(IdNo pai, int nivel, const std::string& texto, int icone);
    int PosicaoOrdenada(IdNo pai, IdNo no) const;
    void RetiraFilho(IdNo no);
    void Renumera(IdNo pai, int desde);
    void RenumeraEntradas(int desde);
    void MudaTexto(IdNo no, const std::string& texto);
    void MudaIcone(IdNo no, int icone);
    void ApagaSubarvore(IdNo no, std::vector<int>& indices);
    void EsvaziaSemAviso();
    void AplicaEstadoVinculo(IdNo no, int estado);
    void AplicaEstadoEmpresa(IdNo no, int estado);

    mutable std::recursive_mutex mutex_;
    Dados d_;
    int cursor_ = -1;
    std::atomic<uint64_t> geracao_{0}, geracaoEstrutura_{0};
    ObservadorArvore observador_;
};

}  // namespace quil
