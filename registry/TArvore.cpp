/*
 * Builds and maintains an in-memory tree for the responsible party, with its employers at the
 * first level, their employment links at the second and each link's pending name confirmations at
 * the third. Callers reach it by node id or through a cursor over a flat list. Nodes live in
 * d_.nos, indexed by id; each records its parent, its ordered children, its row among its siblings
 * and an index into d_.entradas. d_.entradas is the flat list of records in build order, and maps
 * by employer key, link key and PIS lead to node ids. Monta reads the database, then builds a new
 * Dados under mutex_ and swaps it in between two notices; the editing methods change nodes and
 * entries in place. Avisa reports every change to the observer and advances the generation
 * counters.
 */
#include "registry/TArvore.h"

#include <algorithm>

#include "core/IProgresso.h"
#include "core/TAplicacao.h"
#include "core/TMensagens.h"
#include "core/Validacao.h"

namespace quil {

namespace {

// The build reads four narrow results and joins them in memory: the engine spends about as
// much per value fetched as on everything else, so one wide sorted join of employers, links,
// workers, accounts and changes costs three times as much as these.
const char* const kSqlEmpresas =
    "SELECT NU_TIPO_INSO_EMPRA, NU_INSCRICAO, TRIM(NO_RAZAO_SOCIAL) AS NO_RAZAO_SOCIAL, IC_ESTADO_EMPRESA "
    "FROM QMDTBG02_EMPRESA ORDER BY TRIM(NO_RAZAO_SOCIAL), NU_TIPO_INSO_EMPRA, NU_INSCRICAO";
// Columns 0 to 4 are the key in the order LeChaveVinculo(r, 0) reads, followed by the state at 5,
// the validation flag at 6 and the name at 7. The LEFT JOIN keeps a link whose worker row is
// missing.
const char* const kSqlVinculos =
    "SELECT VINC.NU_TIPO_INSO_EMPRA, VINC.NU_INSCRICAO, VINC.NU_PIS, VINC.NU_CATEGORIA, VINC.DT_ADMISSAO_VINCULO, "
    "VINC.IC_ESTADO_MOVIMENTO, VINC.IC_VALIDACAO_VINCULO, TRIM(TRAB.NO_EMPREGADO) AS NO_EMPREGADO "
    "FROM QMDTBG04_VINCULO_EMPREGATICIO VINC LEFT JOIN QMDTBG03_EMPREGADO TRAB ON TRAB.NU_PIS = VINC.NU_PIS";
// Columns 0 to 4 are the link key. They are followed by the account at 5, the name at 6 and the
// employer and employee situations at 7 and 8, the indices Monta reads.
const char* const kSqlContas =
    "SELECT NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NU_PIS, NU_CATEGORIA, DT_ADMISSAO_VINCULO, NU_EMPREGADO_KORVA, "
    "TRIM(NO_EMPREGADO) AS NO_EMPREGADO, NU_SITUACAO_CONTA_EMPRESA, NU_SITUACAO_CONTA_EMPREGADO "
    "FROM QMDTBG10_CONTA_EMPREGADO_FGTS";
// The movement states present under each employer, for a tree of employers only.
const char* const kSqlEstadosEmpresas =
    "SELECT NU_TIPO_INSO_EMPRA, NU_INSCRICAO, IC_ESTADO_MOVIMENTO FROM QMDTBG04_VINCULO_EMPREGATICIO "
    "GROUP BY NU_TIPO_INSO_EMPRA, NU_INSCRICAO, IC_ESTADO_MOVIMENTO";
// Rows decoded at a time from the long results.
constexpr int kLoteLeitura = 4096;
// Name changes of an account that wait for the user's confirmation.
const char* const kSqlPendentes =
    "SELECT NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NU_PIS, NU_CATEGORIA, DT_ADMISSAO_VINCULO, "
    "NU_EMPREGADO_KORVA_ALT_CDSTL FROM QMDTBG05_ALTERACAO_CADASTRAL "
    "WHERE IC_CONFIRMACAO = 'N' AND NU_TIPO_ALTERACAO = 406";

// Sorting key of a node text: upper case with the accents of Latin letters taken off, so that
// "ÁLVARO" sorts beside "ALVARO" and not after "ZULMIRA".
std::string ChaveTexto(std::string_view s) {
    // The table has one character for each continuation byte from 0x80 to 0xBF that follows the
    // lead byte 0xC3, indexed by that byte minus 0x80.
    static const char* const kLatin1 =
        "AAAAAAACEEEEIIII"
        "DNOOOOO*OUUUUYTS"
        "AAAAAAACEEEEIIII"
        "DNOOOOO/OUUUUYTY";
    std::string r;
    r.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        // Only ASCII lowercase letters are shifted to upper case. Every other byte outside a 0xC3
        // pair is copied unchanged.
        if (c >= 'a' && c <= 'z') {
            r += static_cast<char>(c - 'a' + 'A');
        } else if (c == 0xC3 && i + 1 < s.size()) {
            const unsigned char d = static_cast<unsigned char>(s[i + 1]);
            if (d >= 0x80 && d <= 0xBF) {
                r += kLatin1[d - 0x80];
                ++i;
            } else {
                r += static_cast<char>(c);
            }
        } else {
            r += static_cast<char>(c);
        }
    }
    return r;
}

// Siblings are ordered by the folded key, then by the raw text, then by id. Two nodes with equal
// texts therefore still have a strict, repeatable order. texto points at the node's own string, so
// a key must be used before the node vector grows.
struct ChaveOrdem {
    std::string chave;
    const std::string* texto;
    IdNo id;
    bool operator<(const ChaveOrdem& o) const {
        if (int c = chave.compare(o.chave)) return c < 0;
        if (int c = texto->compare(*o.texto)) return c < 0;
        return id < o.id;
    }
};

struct LinhaEmpresa {
    int tipo = 0;
    int64_t numero = 0;
    std::string nome;
    char papel = ' ';  // IC_ESTADO_EMPRESA
};

// One account record of a link, as Monta reads it from the account table.
struct LinhaConta {
    int64_t korva = 0;
    std::string nome;            // the name the fund operator holds
    int situacaoEmpresa = -1;    // -1: none
    int situacaoEmpregado = -1;  // -1: none
    bool pendente = false;       // its name change waits for confirmation
};

struct LinhaVinculo {
    ChaveVinculo chave;
    int empresa = -1;  // index in the employer list
    int estado = -1;   // IC_ESTADO_MOVIMENTO; -1: none
    bool validacaoPendente = false;
    std::string nome;
    // Points at the account list stored under the same key in Monta's map, or is null when the
    // link has none. Because it points at the vector itself, the later sort of that vector is seen
    // through it.
    const std::vector<LinhaConta>* contas = nullptr;
};

// A NULL column becomes -1, which keeps "none" apart from state 0 and puts it ahead of every real
// situation when sorted.
int InteiroOuMenosUm(const TCampo& f) { return f.IsNull() ? -1 : f.AsInteger(); }

}  // namespace

// States 1 to 3 have their own icons. Every other value, including -1 and 0, gets the plain link
// icon.
int IconeVinculo(int estado) {
    switch (estado) {
    case 1: return icVinculoParticipante;
    case 2: return icVinculoFechado;
    case 3: return icVinculoProcessado;
    default: return icVinculo;
    }
}

// Only states 1 and 2 change an employer's icon.
int IconeEmpresa(int estado) {
    switch (estado) {
    case 1: return icEmpresaParticipante;
    case 2: return icEmpresaFechada;
    default: return icEmpresa;
    }
}

// Only states 0 to 7 are tested.
std::vector<int> ConjuntoEstados::Lista() const {
    std::vector<int> r;
    for (int e = 0; e < 8; ++e)
        if (Contem(e)) r.push_back(e);
    return r;
}

TArvore::TArvore() { Inicializa(); }

TArvore::TArvore(TIbxUtils& db) : TNegocio(db) { Inicializa(); }

TArvore::~TArvore() = default;

// A single tree per process, built on the first call with the default constructor.
TArvore& TArvore::Instancia() {
    static TArvore arvore;
    return arvore;
}

// ------------------------------------------------------------------ notifications

void TArvore::DefineObservador(ObservadorArvore observador) {
    std::lock_guard lock(mutex_);
    observador_ = std::move(observador);
}

// Only the end notices of structural changes advance geracaoEstrutura_, while every notice
// advances geracao_. The observer is called synchronously, while the caller still holds its lock.
void TArvore::Avisa(TMudancaArvore::Tipo tipo, IdNo no, IdNo pai, int linha) {
    using T = TMudancaArvore::Tipo;
    if (tipo == T::FimReconstrucao || tipo == T::FimInclusao || tipo == T::FimExclusao ||
        tipo == T::FimReordenacao)
        ++geracaoEstrutura_;
    ++geracao_;
    if (observador_) observador_(TMudancaArvore{tipo, no, pai, linha});
}

// ------------------------------------------------------------------ nodes

IdNo TArvore::NovoNo(IdNo pai, int nivel, const std::string& texto, int icone) {
    // The new node takes the next free index as its id. It is not yet linked into its parent's
    // children or into the entries; IncluiNo does both.
    const IdNo id = static_cast<IdNo>(d_.nos.size());
    No& n = d_.nos.emplace_back();
    n.pai = pai;
    n.nivel = static_cast<int8_t>(nivel);
    n.icone = static_cast<int16_t>(icone);
    n.texto = texto;
    return id;
}

// Row the node would take among its parent's other children.
int TArvore::PosicaoOrdenada(IdNo pai, IdNo no) const {
    // The result is the row the node would take among its siblings. If the node is already a child
    // of pai, its own slot is left out of the search.
    const auto& filhos = d_.nos[pai].filhos;
    const No& n = d_.nos[no];
    const ChaveOrdem alvo{ChaveTexto(n.texto), &n.texto, no};
    // For example, if children A, C, D have D renamed to B, then atual is 2 and the search runs
    // over A and C, returning 1.
    const int atual = (n.pai == pai && n.linha >= 0) ? n.linha : -1;
    // Binary search over the children without the node itself.
    int lo = 0, hi = static_cast<int>(filhos.size()) - (atual >= 0 ? 1 : 0);
    while (lo < hi) {
        const int meio = (lo + hi) / 2;
        // Positions at or after the node's own row read one slot further along, which skips the
        // node.
        const IdNo irmao = filhos[(atual >= 0 && meio >= atual) ? meio + 1 : meio];
        const No& i = d_.nos[irmao];
        if (ChaveOrdem{ChaveTexto(i.texto), &i.texto, irmao} < alvo) lo = meio + 1;
        else hi = meio;
    }
    return lo;
}

// Rewrites the row of every child from desde to the end; callers pass the first row that moved.
void TArvore::Renumera(IdNo pai, int desde) {
    auto& filhos = d_.nos[pai].filhos;
    for (int i = std::max(0, desde); i < static_cast<int>(filhos.size()); ++i) d_.nos[filhos[i]].linha = i;
}

// The parent's list is changed only when the node really sits at its recorded row. In every case
// the node is left with row -1.
void TArvore::RetiraFilho(IdNo no) {
    No& n = d_.nos[no];
    auto& filhos = d_.nos[n.pai].filhos;
    if (n.linha >= 0 && n.linha < static_cast<int>(filhos.size()) && filhos[n.linha] == no) {
        filhos.erase(filhos.begin() + n.linha);
        Renumera(n.pai, n.linha);
    }
    n.linha = -1;
}

// Keeps each node's entry index in step after entries have been inserted or removed from desde
// onward.
void TArvore::RenumeraEntradas(int desde) {
    for (int i = std::max(0, desde); i < static_cast<int>(d_.entradas.size()); ++i)
        d_.nos[d_.entradas[i].No].entrada = i;
}

// A rename that leaves the node at the same row sends only a data notice. A rename that moves it
// sends a reordering pair around the move.
void TArvore::MudaTexto(IdNo no, const std::string& texto) {
    No& n = d_.nos[no];
    if (n.texto == texto) return;
    const std::string antigo = n.texto;
    n.texto = texto;
    const int nova = PosicaoOrdenada(n.pai, no);
    if (nova != n.linha) {
        // The old text is put back while InicioReordenacao is sent, so that the observer sees the
        // tree as it was before the move.
        n.texto = antigo;
        Avisa(TMudancaArvore::Tipo::InicioReordenacao, kSemNo, n.pai);
        n.texto = texto;
        auto& filhos = d_.nos[n.pai].filhos;
        const int velha = n.linha;
        filhos.erase(filhos.begin() + velha);
        filhos.insert(filhos.begin() + nova, no);
        Renumera(n.pai, std::min(velha, nova));
        Avisa(TMudancaArvore::Tipo::FimReordenacao, kSemNo, n.pai);
    }
    Avisa(TMudancaArvore::Tipo::Dados, no, n.pai, n.linha);
}

void TArvore::MudaIcone(IdNo no, int icone) {
    No& n = d_.nos[no];
    if (n.icone == icone) return;
    n.icone = static_cast<int16_t>(icone);
    Avisa(TMudancaArvore::Tipo::Dados, no, n.pai, n.linha);
}

// Sets the record's state and icon together. The employer's combined state is not recalculated
// here.
void TArvore::AplicaEstadoVinculo(IdNo no, int estado) {
    std::lock_guard lock(mutex_);
    if (!Vivo(no) || d_.nos[no].entrada < 0) return;
    d_.entradas[d_.nos[no].entrada].Estado = static_cast<uint16_t>(estado);
    MudaIcone(no, IconeVinculo(estado));
}

void TArvore::AplicaEstadoEmpresa(IdNo no, int estado) {
    std::lock_guard lock(mutex_);
    if (!Vivo(no) || d_.nos[no].entrada < 0) return;
    d_.entradas[d_.nos[no].entrada].Estado = static_cast<uint16_t>(estado);
    MudaIcone(no, IconeEmpresa(estado));
}

IdNo TArvore::EmpresaDoVinculo(IdNo no) const {
    std::lock_guard lock(mutex_);
    while (Vivo(no) && d_.nos[no].nivel > 1) no = d_.nos[no].pai;
    return Vivo(no) && d_.nos[no].nivel == 1 ? no : kSemNo;
}

// ------------------------------------------------------------------ building

void TArvore::EsvaziaSemAviso() {
    // Ids stay reserved, so that an old id never names another node.
    for (No& n : d_.nos) {
        // Slots are reset in place rather than erased, so the vector keeps its length.
        n = No{};
    }
    d_.nos[0].nivel = 0;
    d_.entradas.clear();
    d_.vinculos.clear();
    d_.empresas.clear();
    d_.porPis.clear();
    // With no entries left, the cursor goes back to -1, where FimDaLista is true.
    cursor_ = -1;
}

// Unlike EsvaziaSemAviso, this version brackets the reset with reconstruction notices.
void TArvore::Esvazia() {
    std::lock_guard lock(mutex_);
    Avisa(TMudancaArvore::Tipo::InicioReconstrucao);
    EsvaziaSemAviso();
    Avisa(TMudancaArvore::Tipo::FimReconstrucao);
}

bool TArvore::MontaArvore(IProgresso* progresso) { return Monta(progresso, false); }

bool TArvore::MontaEmpresas() { return Monta(nullptr, true); }

// All database reads happen before mutex_ is taken. A database error empties the tree and sets
// "0144". A missing root also empties it, but sets no code. The method returns true only when a
// new tree has been installed.
bool TArvore::Monta(IProgresso* progresso, bool soEmpresas) {
    LimpaCodigoMensagem();
    std::vector<LinhaEmpresa> empresas;
    std::vector<LinhaVinculo> vinculos;
    std::unordered_map<ChaveVinculo, std::vector<LinhaConta>> contas;
    // Employers only: the movement states each one's links hold, by ChaveEmpresa.
    std::unordered_map<int64_t, std::vector<int>> estadosEmpresa;
    try {
        auto r = BD().Query(kSqlEmpresas);
        empresas.reserve(r->RecordCount());
        std::unordered_map<int64_t, int> indiceEmpresa;
        for (r->First(); !r->Eof(); r->Next()) {
            const std::string papel = r->Field(3).AsString();
            const int tipo = r->Field(0).AsInteger();
            const int64_t numero = r->Field(1).AsInt64();
            // If the same employer key appears twice, emplace keeps the first index.
            indiceEmpresa.emplace(ChaveEmpresa(tipo, numero), static_cast<int>(empresas.size()));
            empresas.push_back(LinhaEmpresa{tipo, numero, r->Field(2).AsString(), papel.empty() ? ' ' : papel[0]});
        }
        // In the employers-only build no links or accounts are read, so vinculos stays empty and
        // each employer's state comes from estadosEmpresa.
        if (soEmpresas) {
            r = BD().Query(kSqlEstadosEmpresas);
            for (r->First(); !r->Eof(); r->Next())
                estadosEmpresa[ChaveEmpresa(r->Field(0).AsInteger(), r->Field(1).AsInt64())].push_back(
                    InteiroOuMenosUm(r->Field(2)));
        } else {
            // The long results are read a batch at a time: holding 100,000 decoded rows at once
            // costs more in memory traffic than reading them.
            BD().QueryEmLotes(kSqlContas, {}, kLoteLeitura, [&](TConjunto& r) {
                for (; !r.Eof(); r.Next()) {
                    LinhaConta c;
                    c.korva = r.Field(5).AsInt64();
                    c.nome = r.Field(6).AsString();
                    c.situacaoEmpresa = InteiroOuMenosUm(r.Field(7));
                    c.situacaoEmpregado = InteiroOuMenosUm(r.Field(8));
                    // Records are grouped by the five key columns; one link may have several
                    // accounts.
                    contas[LeChaveVinculo(r, 0)].push_back(std::move(c));
                }
            });
            r = BD().Query(kSqlPendentes);
            // Each pending change marks the account record whose number matches. A change with no
            // account list in the map is skipped.
            for (r->First(); !r->Eof(); r->Next()) {
                auto it = contas.find(LeChaveVinculo(*r, 0));
                if (it == contas.end()) continue;
                for (LinhaConta& c : it->second)
                    if (c.korva == r->Field(5).AsInt64()) c.pendente = true;
            }
            BD().QueryEmLotes(kSqlVinculos, {}, kLoteLeitura, [&](TConjunto& r) {
                for (; !r.Eof(); r.Next()) {
                    LinhaVinculo v;
                    v.chave = LeChaveVinculo(r, 0);
                    // A link shows under its employer; without the employer's row it has no place.
                    auto e = indiceEmpresa.find(ChaveEmpresa(v.chave.TipoInscricao, v.chave.Inscricao));
                    if (e == indiceEmpresa.end()) continue;
                    v.empresa = e->second;
                    v.estado = InteiroOuMenosUm(r.Field(5));
                    // The validation counts as pending only when the trimmed column is exactly
                    // "S".
                    v.validacaoPendente = Apara(r.Field(6).AsString()) == "S";
                    v.nome = r.Field(7).AsString();
                    auto c = contas.find(v.chave);
                    if (c != contas.end()) v.contas = &c->second;
                    vinculos.push_back(std::move(v));
                }
            });
        }
    } catch (const EBancoDados& e) {
        RegistraFalhaBanco(e);
        DefineCodigoMensagem("0144");
        Esvazia();
        return false;
    }

    // The root: the responsible party only, else the one that is also an employer.
    int raizEmpresa = -1;
    // Every employer row is searched for the responsible party first, and tnAmbos is searched only
    // if none is found. For example, with rows [Ambos, Responsavel], the root is index 1.
    for (char procurado : {tnResponsavel, tnAmbos}) {
        for (size_t i = 0; i < empresas.size() && raizEmpresa < 0; ++i)
            if (empresas[i].papel == procurado) raizEmpresa = static_cast<int>(i);
        if (raizEmpresa >= 0) break;
    }
    if (raizEmpresa < 0) {
        Esvazia();
        return false;
    }

    // Links in the list order: employer, worker name, then the whole key, so that two workers
    // of the same name never mix. A link's account records by account situation (none first).
    std::sort(vinculos.begin(), vinculos.end(), [](const LinhaVinculo& a, const LinhaVinculo& b) {
        if (a.empresa != b.empresa) return a.empresa < b.empresa;
        if (int c = a.nome.compare(b.nome)) return c < 0;
        return a.chave < b.chave;
    });
    for (auto& [chave, lista] : contas)
        std::sort(lista.begin(), lista.end(), [](const LinhaConta& a, const LinhaConta& b) {
            return a.situacaoEmpregado != b.situacaoEmpregado ? a.situacaoEmpregado < b.situacaoEmpregado
                                                              : a.korva < b.korva;
        });
    std::vector<int> primeiro(empresas.size(), -1);
    // Walking backwards leaves each employer holding its lowest link index, which is its first
    // link in sorted order. Employers with no links keep -1.
    for (size_t i = vinculos.size(); i-- > 0;) primeiro[vinculos[i].empresa] = static_cast<int>(i);
    // An employer's account situation is the one of its first link's first account record.
    auto situacaoEmpresa = [&](int empresa) {
        const int i = primeiro[empresa];
        if (i < 0 || !vinculos[i].contas || vinculos[i].contas->empty()) return -1;
        return vinculos[i].contas->front().situacaoEmpresa;
    };

    std::lock_guard lock(mutex_);
    const Dados& velho = d_;
    Dados novo;
    // Old ids stay reserved; a node that was there before gets its id back.
    novo.nos.resize(velho.nos.size());
    novo.nos[0].nivel = 0;
    // This counts links with at least one pending account, and is used only to size the
    // reservations.
    const size_t confirmacoes = std::count_if(contas.begin(), contas.end(), [](const auto& c) {
        return std::any_of(c.second.begin(), c.second.end(), [](const LinhaConta& x) { return x.pendente; });
    });
    novo.nos.reserve(velho.nos.size() + empresas.size() + vinculos.size() + confirmacoes + 1);
    novo.entradas.reserve(empresas.size() + vinculos.size() + confirmacoes + 1);
    novo.vinculos.reserve(vinculos.size());
    novo.porPis.reserve(vinculos.size());

    // Each node gets an entry appended in creation order, so the entries follow build order: root,
    // then each employer followed by its links, with each link followed by its confirmations.
    // Children are appended unsorted here and sorted after the loop.
    auto cria = [&](IdNo reaproveitado, IdNo pai, int nivel, std::string texto, int icone, const TRecArvore& e) {
        IdNo id;
        if (reaproveitado != kSemNo && reaproveitado < novo.nos.size() && novo.nos[reaproveitado].nivel < 0) {
            id = reaproveitado;
        } else {
            id = static_cast<IdNo>(novo.nos.size());
            novo.nos.emplace_back();
        }
        No& n = novo.nos[id];
        n.pai = pai;
        n.nivel = static_cast<int8_t>(nivel);
        n.icone = static_cast<int16_t>(icone);
        n.texto = std::move(texto);
        n.entrada = static_cast<int32_t>(novo.entradas.size());
        novo.nos[pai].filhos.push_back(id);
        novo.entradas.push_back(e);
        novo.entradas.back().No = id;
        return id;
    };
    // Gives kSemNo when the old tree had no node under the key, and cria then appends a fresh
    // slot.
    auto antigo = [](const auto& mapa, const auto& chave) {
        auto it = mapa.find(chave);
        return it == mapa.end() ? kSemNo : it->second;
    };

    IdNo raiz;
    {
        const LinhaEmpresa& r = empresas[raizEmpresa];
        TRecArvore e;
        e.TipoInscricao = static_cast<int16_t>(r.tipo);
        e.Inscricao = r.numero;
        e.SituacaoConta = static_cast<int16_t>(situacaoEmpresa(raizEmpresa));
        e.TipoNo = r.papel;
        // The root tries to take back the node of the old first entry. It is made a child of the
        // slot that kSemNo indexes, the slot QuantidadeFilhos and Filho read for kSemNo.
        raiz = cria(velho.entradas.empty() ? kSemNo : velho.entradas.front().No, kSemNo, 0, r.nome, icRaiz, e);
    }

    // Avanca is called once per employer and once per link placed under an employer.
    if (progresso) progresso->DefineMaximo(static_cast<int>(empresas.size() + vinculos.size()));
    size_t v = 0;
    for (size_t ie = 0; ie < empresas.size(); ++ie) {
        const LinhaEmpresa& emp = empresas[ie];
        if (progresso) progresso->Avanca();
        // Rows of the responsible party only are the root's, not an employer's.
        if (emp.papel != tnAmbos && emp.papel != tnEmpresa) {
            while (v < vinculos.size() && vinculos[v].empresa == static_cast<int>(ie)) ++v;
            continue;
        }
        TRecArvore e;
        e.TipoInscricao = static_cast<int16_t>(emp.tipo);
        e.Inscricao = emp.numero;
        e.SituacaoConta = static_cast<int16_t>(situacaoEmpresa(static_cast<int>(ie)));
        e.TipoNo = emp.papel;
        const IdNo empresa =
            cria(antigo(velho.empresas, ChaveEmpresa(emp.tipo, emp.numero)), raiz, 1, emp.nome, icEmpresa, e);
        novo.empresas.emplace(ChaveEmpresa(emp.tipo, emp.numero), empresa);
        bool temLinks = false, algumParticipante = false, algumFora = false;
        // This lookup finds states only in the employers-only build.
        if (auto it = estadosEmpresa.find(ChaveEmpresa(emp.tipo, emp.numero)); it != estadosEmpresa.end()) {
            for (int estado : it->second) {
                if (estado >= 0 && estado <= 3) temLinks = true;
                if (estado == 1) algumParticipante = true;
                if (estado == 0) algumFora = true;
            }
        }
        for (; v < vinculos.size() && vinculos[v].empresa == static_cast<int>(ie); ++v) {
            const LinhaVinculo& l = vinculos[v];
            if (progresso) progresso->Avanca();
            // A link with no state is shown in state 0.
            const int estado = l.estado < 0 ? 0 : l.estado;
            // The employer's aggregate from the links themselves: no query per employer.
            if (l.estado >= 0 && l.estado <= 3) temLinks = true;
            if (l.estado == 1) algumParticipante = true;
            if (l.estado == 0) algumFora = true;
            TRecArvore x;
            x.TipoInscricao = static_cast<int16_t>(l.chave.TipoInscricao);
            x.Inscricao = l.chave.Inscricao;
            x.Pis = l.chave.Pis;
            x.Categoria = static_cast<int16_t>(l.chave.Categoria);
            x.DataAdmissao = l.chave.Admissao;
            x.Estado = static_cast<uint16_t>(estado);
            const bool temConta = l.contas && !l.contas->empty() && l.contas->front().situacaoEmpregado >= 0;
            // A link takes the employee situation of its first account record when it has one.
            // Otherwise it takes its employer's situation.
            x.SituacaoConta = temConta ? static_cast<int16_t>(l.contas->front().situacaoEmpregado) : e.SituacaoConta;
            x.TipoNo = tnVinculo;
            x.ValidacaoPendente = l.validacaoPendente;
            const IdNo vinculo = cria(antigo(velho.vinculos, l.chave), empresa, 2, l.nome, IconeVinculo(estado), x);
            novo.vinculos.emplace(l.chave, vinculo);
            novo.porPis.emplace(l.chave.Pis, vinculo);
            if (!l.contas) continue;
            for (const LinhaConta& c : *l.contas) {
                // Each pending account adds one confirmation child. The child copies the link's
                // key, has state 0 and no situation, and is named with the fund operator's name.
                // It always gets a new id.
                if (!c.pendente) continue;
                TRecArvore y = x;
                y.Estado = 0;
                y.SituacaoConta = -1;
                y.TipoNo = tnConfirmacao;
                y.ValidacaoPendente = false;
                cria(kSemNo, vinculo, 3, c.nome, icConfirmacao, y);
            }
        }
        // No link with a state from 0 to 3 gives 0, any participating link gives 1, and otherwise
        // the result is 2 unless some link is in state 0. For example, states {2, 3} give 2, {0,
        // 2} give 0, and {1, 0} give 1.
        const int estado = !temLinks ? 0 : algumParticipante ? 1 : !algumFora ? 2 : 0;
        novo.entradas[novo.nos[empresa].entrada].Estado = static_cast<uint16_t>(estado);
        novo.nos[empresa].icone = static_cast<int16_t>(IconeEmpresa(estado));
    }

    // Siblings sorted by text, keys computed once.
    std::vector<ChaveOrdem> ordem;
    for (No& n : novo.nos) {
        if (n.filhos.size() > 1) {
            ordem.clear();
            ordem.reserve(n.filhos.size());
            for (IdNo f : n.filhos) ordem.push_back(ChaveOrdem{ChaveTexto(novo.nos[f].texto), &novo.nos[f].texto, f});
            std::sort(ordem.begin(), ordem.end());
            for (size_t i = 0; i < ordem.size(); ++i) n.filhos[i] = ordem[i].id;
        }
        // Every child's row is set here, including the row of an only child.
        for (size_t i = 0; i < n.filhos.size(); ++i) novo.nos[n.filhos[i]].linha = static_cast<int32_t>(i);
    }

    Avisa(TMudancaArvore::Tipo::InicioReconstrucao);
    // The swap happens between the two notices, and the cursor is reset because its index belonged
    // to the old entries.
    d_ = std::move(novo);
    cursor_ = -1;
    Avisa(TMudancaArvore::Tipo::FimReconstrucao);
    return true;
}

bool TArvore::RecarregaArvore(IProgresso* progresso) {
    try {
        // The payment date is read first. If that read fails, the tree is emptied and nothing is
        // built.
        TAplicacao::Instancia().DefineDataPagamento(TAplicacao::LeDataPagamento(BD()));
    } catch (const EBancoDados& e) {
        RegistraFalhaBanco(e);
        DefineCodigoMensagem("0144");
        Esvazia();
        return false;
    }
    const bool ok = MontaArvore(progresso);
    // After a successful build the cursor points at the root entry.
    if (ok) Primeiro();
    return ok;
}

// ------------------------------------------------------------------ cursor

void TArvore::Posiciona(int indice) {
    // An index outside the entries sets the cursor to -1.
    cursor_ = (indice >= 0 && indice < static_cast<int>(d_.entradas.size())) ? indice : -1;
}

int TArvore::IndiceDoNo(IdNo no) const { return Vivo(no) ? d_.nos[no].entrada : -1; }

// Gives -1 for an unknown employer and for a node that has been deleted.
int TArvore::IndiceEmpresa(int tipo, int64_t numero) const {
    auto it = d_.empresas.find(ChaveEmpresa(tipo, numero));
    return it == d_.empresas.end() ? -1 : IndiceDoNo(it->second);
}

bool TArvore::PosicionaNo(IdNo no) {
    std::lock_guard lock(mutex_);
    const int i = IndiceDoNo(no);
    if (i < 0) return false;
    Posiciona(i);
    return true;
}

bool TArvore::PosicionaEmpresa(int64_t numero) {
    std::lock_guard lock(mutex_);
    int melhor = -1;
    // Type values 0 to 7 are all tried, and the smallest entry index of 1 or more is kept, so the
    // root's entry 0 is never chosen.
    for (int tipo = 0; tipo < 8; ++tipo) {
        const int i = IndiceEmpresa(tipo, numero);
        if (i >= 1 && (melhor < 0 || i < melhor)) melhor = i;
    }
    if (melhor < 0) return false;
    Posiciona(melhor);
    return true;
}

bool TArvore::PosicionaEmpresa(int tipo, int64_t numero) {
    std::lock_guard lock(mutex_);
    const int i = IndiceEmpresa(tipo, numero);
    if (i < 1) return false;
    Posiciona(i);
    return true;
}

bool TArvore::PosicionaPrimeiroVinculo(int tipo, int64_t numero) {
    std::lock_guard lock(mutex_);
    const int i = IndiceEmpresa(tipo, numero);
    if (i < 0 || i + 1 >= static_cast<int>(d_.entradas.size())) return false;
    const TRecArvore& e = d_.entradas[i + 1];
    // The entry right after the employer must be a link or a confirmation with a PIS and the same
    // employer; an employer with no links fails this test.
    if (!e.EhVinculoOuConfirmacao() || e.Pis == 0 || e.Inscricao != numero || e.TipoInscricao != tipo) return false;
    Posiciona(i + 1);
    return true;
}

bool TArvore::PosicionaVinculo(int tipo, int categoria, char letra, TDateTime admissao, int64_t pis,
                               int64_t numero) {
    return PosicionaVinculo(ChaveVinculo{tipo, numero, pis, categoria, admissao}, letra);
}

bool TArvore::PosicionaVinculo(const ChaveVinculo& chave, char letra) {
    std::lock_guard lock(mutex_);
    auto it = d_.vinculos.find(chave);
    if (it == d_.vinculos.end()) return false;
    // For tnConfirmacao, the cursor goes to the link's confirmation child with the lowest entry
    // index. Any other letter fails.
    if (letra == tnVinculo) {
        Posiciona(IndiceDoNo(it->second));
        return cursor_ >= 0;
    }
    if (letra != tnConfirmacao) return false;
    int primeiro = -1;
    for (IdNo f : d_.nos[it->second].filhos) {
        const int i = IndiceDoNo(f);
        if (i >= 0 && d_.entradas[i].TipoNo == tnConfirmacao && (primeiro < 0 || i < primeiro)) primeiro = i;
    }
    if (primeiro < 0) return false;
    Posiciona(primeiro);
    return true;
}

void TArvore::Primeiro() {
    std::lock_guard lock(mutex_);
    if (d_.entradas.empty()) throw ENegocio("Árvore vazia.");
    cursor_ = 0;
}

void TArvore::Proximo() {
    std::lock_guard lock(mutex_);
    if (d_.entradas.empty()) throw ENegocio("Árvore vazia.");
    // The cursor stops at the list size, where FimDaLista is true. From -1 it moves to 0.
    if (cursor_ < static_cast<int>(d_.entradas.size())) ++cursor_;
}

bool TArvore::FimDaLista() const {
    std::lock_guard lock(mutex_);
    return cursor_ < 0 || cursor_ >= static_cast<int>(d_.entradas.size());
}

int TArvore::Quantidade() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(d_.entradas.size());
}

int TArvore::IndiceAtual() const {
    std::lock_guard lock(mutex_);
    // Past the end this gives -1, and so does a cursor of -1.
    return cursor_ < static_cast<int>(d_.entradas.size()) ? cursor_ : -1;
}

TRecArvore TArvore::Atual() const {
    std::lock_guard lock(mutex_);
    // An invalid cursor gives a default record.
    return Entrada(cursor_);
}

TRecArvore TArvore::Entrada(int indice) const {
    std::lock_guard lock(mutex_);
    return (indice >= 0 && indice < static_cast<int>(d_.entradas.size())) ? d_.entradas[indice] : TRecArvore{};
}

std::string TArvore::NomeEmpresa() {
    const TRecArvore e = Atual();
    // For a link entry, this gives the name of the link's employer. The database is queried on
    // every call.
    if (e.TipoInscricao <= 0 || e.Inscricao <= 0) return {};
    auto r = BD().Query("SELECT UPPER(TRIM(NO_RAZAO_SOCIAL)) AS NOME FROM QMDTBG02_EMPRESA "
                        "WHERE NU_TIPO_INSO_EMPRA = ? AND NU_INSCRICAO = ?",
                        {static_cast<int>(e.TipoInscricao), static_cast<long long>(e.Inscricao)});
    return r->IsEmpty() ? std::string() : r->FieldByName("NOME").AsString();
}

std::string TArvore::NomeTrabalhador() { return NomeTrabalhador(Atual().Pis); }

std::string TArvore::NomeTrabalhador(int64_t pis) {
    if (pis <= 0) return {};
    auto r = BD().Query("SELECT UPPER(TRIM(NO_EMPREGADO)) AS NOME FROM QMDTBG03_EMPREGADO WHERE NU_PIS = ?",
                        {static_cast<long long>(pis)});
    return r->IsEmpty() ? std::string() : r->FieldByName("NOME").AsString();
}

// ------------------------------------------------------------------ counts

int TArvore::ContaEstados(ConjuntoEstados estados, bool paraNoPrimeiro) const {
    std::lock_guard lock(mutex_);
    int n = 0;
    for (const TRecArvore& e : d_.entradas) {
        if (e.EhVinculoOuConfirmacao() && estados.Contem(e.Estado)) {
            ++n;
            // With paraNoPrimeiro the count stops at 1, which turns it into a test for existence.
            // Only link and confirmation entries are counted.
            if (paraNoPrimeiro) break;
        }
    }
    return n;
}

int TArvore::ContaEstadosEmpresa(IdNo no, ConjuntoEstados estados) {
    std::lock_guard lock(mutex_);
    // This also moves the cursor to the employer. The scan relies on build order, stopping at the
    // first entry that is not a link or confirmation or that has another registration number; the
    // registration type is not compared.
    if (!PosicionaNo(no)) return 0;
    const int64_t numero = d_.entradas[cursor_].Inscricao;
    int n = 0;
    for (size_t i = cursor_ + 1; i < d_.entradas.size(); ++i) {
        const TRecArvore& e = d_.entradas[i];
        if (!e.EhVinculoOuConfirmacao() || e.Inscricao != numero) break;
        if (estados.Contem(e.Estado)) ++n;
    }
    return n;
}

int TArvore::ContaFilhos(IdNo no) {
    std::lock_guard lock(mutex_);
    if (!PosicionaNo(no)) return 0;
    const int64_t numero = d_.entradas[cursor_].Inscricao;
    int n = 0;
    for (size_t i = cursor_ + 1; i < d_.entradas.size(); ++i) {
        const TRecArvore& e = d_.entradas[i];
        if (!e.EhVinculoOuConfirmacao() || e.Inscricao != numero) break;
        ++n;
    }
    return n;
}

// Counts the link entries whose state is 1.
int TArvore::ContaParticipantes() const {
    std::lock_guard lock(mutex_);
    // Workers, not entries: an employer with a participating link is in state 1 as well.
    return static_cast<int>(std::count_if(d_.entradas.begin(), d_.entradas.end(), [](const TRecArvore& e) {
        return e.TipoNo == tnVinculo && e.Estado == 1;
    }));
}

// ------------------------------------------------------------------ editing

IdNo TArvore::IncluiNo(int tipo, int estado, int icone, IdNo pai, bool validacaoPendente, int situacaoConta,
                       char tipoNo, const std::string& nomeTrabalhador, const std::string& nomeEmpresa,
                       TDateTime admissao, int categoria, int64_t pis, int64_t numero) {
    std::lock_guard lock(mutex_);
    int nivel;
    std::string texto;
    // The level follows from the parent: none gives the root, a level-0 parent takes an employer,
    // and a level-1 parent takes a link. Any other combination, such as adding a confirmation, is
    // refused with kSemNo.
    if (pai == kSemNo) {
        nivel = 0;
        texto = nomeEmpresa;
    } else if (!Vivo(pai)) {
        return kSemNo;
    } else if (d_.nos[pai].nivel == 0 && (tipoNo == tnEmpresa || tipoNo == tnAmbos)) {
        nivel = 1;
        texto = nomeEmpresa;
    } else if (d_.nos[pai].nivel == 1 && tipoNo == tnVinculo) {
        nivel = 2;
        texto = nomeTrabalhador;
    } else {
        return kSemNo;
    }
    TRecArvore e;
    e.TipoInscricao = static_cast<int16_t>(tipo);
    e.Inscricao = numero;
    e.Pis = pis;
    e.Categoria = static_cast<int16_t>(categoria);
    e.DataAdmissao = admissao;
    e.Estado = static_cast<uint16_t>(estado);
    e.SituacaoConta = static_cast<int16_t>(situacaoConta);
    e.TipoNo = tipoNo;
    e.ValidacaoPendente = validacaoPendente;

    // A new link goes to the end of its employer's block.
    int pos = static_cast<int>(d_.entradas.size());
    // The link's entry goes after the last entry that follows the employer with the same
    // registration number. A new employer's entry goes at the end of the list.
    if (tipoNo == tnVinculo) {
        const int ie = d_.nos[pai].entrada;
        const int64_t n = d_.entradas[ie].Inscricao;
        pos = ie + 1;
        while (pos < static_cast<int>(d_.entradas.size()) && d_.entradas[pos].EhVinculoOuConfirmacao() &&
               d_.entradas[pos].Inscricao == n)
            ++pos;
    }

    const IdNo id = NovoNo(pai, nivel, texto, icone);
    // The sibling row follows the text sort, while the entry position follows the employer blocks;
    // the two can differ.
    const int linha = PosicaoOrdenada(pai, id);
    Avisa(TMudancaArvore::Tipo::InicioInclusao, kSemNo, pai, linha);
    auto& filhos = d_.nos[pai].filhos;
    filhos.insert(filhos.begin() + linha, id);
    Renumera(pai, linha);
    e.No = id;
    d_.entradas.insert(d_.entradas.begin() + pos, e);
    RenumeraEntradas(pos);
    // Moves the cursor along so that it still names the same entry.
    if (cursor_ >= pos) ++cursor_;
    if (nivel == 1) d_.empresas[ChaveEmpresa(tipo, numero)] = id;
    if (tipoNo == tnVinculo) {
        d_.vinculos[e.Chave()] = id;
        // porPis may hold several links for one PIS, and a new link is always added.
        d_.porPis.emplace(pis, id);
    }
    Avisa(TMudancaArvore::Tipo::FimInclusao, id, pai, linha);

    // The same worker may be linked to several employers: every link node shows the new name.
    if (tipoNo == tnVinculo) {
        auto [ini, fim] = d_.porPis.equal_range(pis);
        std::vector<IdNo> outros;
        for (auto it = ini; it != fim; ++it)
            if (it->second != id) outros.push_back(it->second);
        // Every other link of the same PIS is renamed, and each may move among its siblings.
        for (IdNo o : outros) MudaTexto(o, texto);
    }
    return id;
}

void TArvore::AlteraNo(const std::string& texto, char letra, IdNo no) { AlteraNo(texto, letra, no, 0, 0); }

void TArvore::AlteraNo(const std::string& texto, char letra, IdNo no, int novoTipo, int64_t novoNumero) {
    std::lock_guard lock(mutex_);
    // Positions the cursor on the node. The cursor is set back at the end because the tnAmbos
    // branch moves it.
    if (!PosicionaNo(no)) return;
    const int nivel = d_.nos[no].nivel;
    MudaTexto(no, texto);
    if (letra == tnAmbos) {
        // The responsible party that is also an employer has two nodes.
        if (nivel == 0) {
            // For the root, the employer node with the root's registration number is found under
            // any type and renamed too. For an employer, the root is renamed.
            if (PosicionaEmpresa(d_.entradas[d_.nos[no].entrada].Inscricao)) MudaTexto(d_.entradas[cursor_].No, texto);
        } else if (!d_.entradas.empty() && d_.entradas.front().No != no) {
            MudaTexto(d_.entradas.front().No, texto);
        }
    }
    if ((letra == tnAmbos || letra == tnEmpresa) && nivel == 1) {
        TRecArvore& emp = d_.entradas[d_.nos[no].entrada];
        // The key changes only when both new values are positive and differ from the current ones.
        // The map entry then moves to the new key.
        if (novoTipo > 0 && novoNumero > 0 && (novoTipo != emp.TipoInscricao || novoNumero != emp.Inscricao)) {
            d_.empresas.erase(ChaveEmpresa(emp.TipoInscricao, emp.Inscricao));
            emp.TipoInscricao = static_cast<int16_t>(novoTipo);
            emp.Inscricao = novoNumero;
            d_.empresas[ChaveEmpresa(novoTipo, novoNumero)] = no;
        }
        // The employer's key was edited: its links and confirmations carry it too.
        std::vector<IdNo> pilha(d_.nos[no].filhos.begin(), d_.nos[no].filhos.end());
        while (!pilha.empty()) {
            const IdNo f = pilha.back();
            pilha.pop_back();
            TRecArvore& e = d_.entradas[d_.nos[f].entrada];
            if (e.TipoInscricao != emp.TipoInscricao || e.Inscricao != emp.Inscricao) {
                if (e.TipoNo == tnVinculo) d_.vinculos.erase(e.Chave());
                e.TipoInscricao = emp.TipoInscricao;
                e.Inscricao = emp.Inscricao;
                if (e.TipoNo == tnVinculo) d_.vinculos[e.Chave()] = f;
            }
            pilha.insert(pilha.end(), d_.nos[f].filhos.begin(), d_.nos[f].filhos.end());
        }
    }
    if (letra == tnVinculo) {
        const int64_t pis = d_.entradas[d_.nos[no].entrada].Pis;
        std::vector<IdNo> mesmos;
        auto [ini, fim] = d_.porPis.equal_range(pis);
        for (auto it = ini; it != fim; ++it) mesmos.push_back(it->second);
        // This renames every link of the PIS, including the node itself, which returns early
        // because its text is already set.
        for (IdNo o : mesmos) MudaTexto(o, texto);
    }
    PosicionaNo(no);
}

void TArvore::ApagaSubarvore(IdNo no, std::vector<int>& indices) {
    // Children are removed before their parent, and each removed entry index is collected. Map
    // entries are erased only while they still point at this node.
    for (IdNo f : d_.nos[no].filhos) ApagaSubarvore(f, indices);
    No& n = d_.nos[no];
    if (n.entrada >= 0) {
        const TRecArvore& e = d_.entradas[n.entrada];
        indices.push_back(n.entrada);
        if (e.TipoNo == tnVinculo) {
            d_.vinculos.erase(e.Chave());
            auto [ini, fim] = d_.porPis.equal_range(e.Pis);
            for (auto it = ini; it != fim; ++it)
                if (it->second == no) {
                    d_.porPis.erase(it);
                    break;
                }
        } else if (n.nivel == 1) {
            auto it = d_.empresas.find(ChaveEmpresa(e.TipoInscricao, e.Inscricao));
            if (it != d_.empresas.end() && it->second == no) d_.empresas.erase(it);
        }
    }
    n.filhos.clear();
    // Level -1 marks the slot as deleted. NovoNo always appends, so the id is never handed out
    // again.
    n.nivel = -1;
    n.entrada = -1;
    n.texto.clear();
}

void TArvore::ExcluiNo(IdNo no) {
    std::lock_guard lock(mutex_);
    if (!PosicionaNo(no)) return;
    const char tipo = d_.entradas[cursor_].TipoNo;
    // The employer is looked up before removal, because afterwards the node's parent chain no
    // longer leads anywhere.
    const IdNo empresa = tipo == tnVinculo ? EmpresaDoVinculo(no) : kSemNo;
    const IdNo pai = d_.nos[no].pai;
    const int linha = d_.nos[no].linha;
    Avisa(TMudancaArvore::Tipo::InicioExclusao, no, pai, linha);
    RetiraFilho(no);
    // The node goes with everything under it: an employer's links, a link's pending
    // confirmations (which would otherwise keep refusing a link that no longer exists).
    std::vector<int> indices;
    ApagaSubarvore(no, indices);
    std::sort(indices.begin(), indices.end());
    const int primeiro = indices.empty() ? 0 : indices.front();
    size_t k = 0, destino = primeiro;
    // A single pass starting at the first removed index shifts the surviving entries down. For
    // example, removing {3, 4} from seven entries moves 5 to 3 and 6 to 4, leaving five.
    for (size_t i = primeiro; i < d_.entradas.size(); ++i) {
        if (k < indices.size() && static_cast<int>(i) == indices[k]) {
            ++k;
            continue;
        }
        d_.entradas[destino++] = d_.entradas[i];
    }
    d_.entradas.resize(destino);
    RenumeraEntradas(primeiro);
    // The cursor goes to the first vacated position, or to the last entry if that position is past
    // the end. If no entries remain, it becomes -1.
    Posiciona(std::min(primeiro, static_cast<int>(d_.entradas.size()) - 1));
    Avisa(TMudancaArvore::Tipo::FimExclusao, no, pai, linha);
    // Removing a link can change the employer's combined state.
    if (empresa != kSemNo) RecalculaEstadoEmpresa(empresa);
}

void TArvore::Reordena() {
    std::lock_guard lock(mutex_);
    Avisa(TMudancaArvore::Tipo::InicioReordenacao, kSemNo, kSemNo, -1);
    std::vector<ChaveOrdem> ordem;
    for (No& n : d_.nos) {
        // Deleted slots and nodes with fewer than two children are skipped.
        if (n.nivel < 0 || n.filhos.size() < 2) continue;
        ordem.clear();
        for (IdNo f : n.filhos) ordem.push_back(ChaveOrdem{ChaveTexto(d_.nos[f].texto), &d_.nos[f].texto, f});
        std::sort(ordem.begin(), ordem.end());
        for (size_t i = 0; i < ordem.size(); ++i) {
            n.filhos[i] = ordem[i].id;
            d_.nos[ordem[i].id].linha = static_cast<int32_t>(i);
        }
    }
    Avisa(TMudancaArvore::Tipo::FimReordenacao, kSemNo, kSemNo, -1);
}

// ------------------------------------------------------------------ states

void TArvore::RecalculaEstadoEmpresa(IdNo no) {
    std::lock_guard lock(mutex_);
    if (!PosicionaNo(no)) return;
    const int64_t numero = d_.entradas[cursor_].Inscricao;
    bool participante = false, fora = false;
    int filhos = 0;
    for (size_t i = cursor_ + 1; i < d_.entradas.size(); ++i) {
        const TRecArvore& e = d_.entradas[i];
        if (!e.EhVinculoOuConfirmacao() || e.Inscricao != numero) break;
        ++filhos;
        // Confirmations count as state 0. For example, links {2, 2} give 2, a link in state 2 with
        // a confirmation gives 0, and no entries give 0.
        const int estado = e.TipoNo == tnConfirmacao ? 0 : e.Estado;
        if (estado == 1) participante = true;
        if (estado == 0) fora = true;
    }
    AplicaEstadoEmpresa(no, participante ? 1 : (!fora && filhos > 0) ? 2 : 0);
}
void TArvore::DefineEstadoVinculo(IdNo no, int estado) {
    std::lock_guard lock(mutex_);
    if (Vivo(no) && d_.nos[no].nivel == 2) AplicaEstadoVinculo(no, estado);
}

void TArvore::DefineIcone(IdNo no, int icone) {
    std::lock_guard lock(mutex_);
    if (Vivo(no)) MudaIcone(no, icone);
}

void TArvore::DefineSituacaoConta(IdNo no, int situacao) {
    std::lock_guard lock(mutex_);
    if (!Vivo(no) || d_.nos[no].entrada < 0) return;
    // Only geracao_ is advanced; no notice is sent and the icon stays the same.
    d_.entradas[static_cast<size_t>(d_.nos[no].entrada)].SituacaoConta = static_cast<int16_t>(situacao);
    geracao_++;
}
void TArvore::DefineEstadosVinculos(const std::vector<IdNo>& nos, int estado) {
    std::lock_guard lock(mutex_);
    for (IdNo no : nos)
        if (Vivo(no) && d_.nos[no].nivel == 2) AplicaEstadoVinculo(no, estado);
}

void TArvore::DefineEstadoEmpresa(IdNo no, int estado) {
    std::lock_guard lock(mutex_);
    if (Vivo(no) && d_.nos[no].nivel == 1) AplicaEstadoEmpresa(no, estado);
}

bool TArvore::TemConfirmacao(const ChaveVinculo& chave) const {
    std::lock_guard lock(mutex_);
    auto it = d_.vinculos.find(chave);
    if (it == d_.vinculos.end()) return false;
    // True as soon as any child of the link is a confirmation.
    for (IdNo f : d_.nos[it->second].filhos) {
        const int i = IndiceDoNo(f);
        if (i >= 0 && d_.entradas[i].TipoNo == tnConfirmacao) return true;
    }
    return false;
}

// ------------------------------------------------------------------ reading by id

int TArvore::QuantidadeFilhos(IdNo pai) const {
    std::lock_guard lock(mutex_);
    // kSemNo is accepted and reads the children of the slot it indexes.
    return (pai == kSemNo || Vivo(pai)) ? static_cast<int>(d_.nos[pai].filhos.size()) : 0;
}

IdNo TArvore::Filho(IdNo pai, int linha) const {
    std::lock_guard lock(mutex_);
    if (pai != kSemNo && !Vivo(pai)) return kSemNo;
    const auto& f = d_.nos[pai].filhos;
    return (linha >= 0 && linha < static_cast<int>(f.size())) ? f[linha] : kSemNo;
}

IdNo TArvore::Pai(IdNo no) const {
    std::lock_guard lock(mutex_);
    return Vivo(no) ? d_.nos[no].pai : kSemNo;
}

int TArvore::Linha(IdNo no) const {
    std::lock_guard lock(mutex_);
    return Vivo(no) ? d_.nos[no].linha : -1;
}

int TArvore::Nivel(IdNo no) const {
    std::lock_guard lock(mutex_);
    return Vivo(no) ? d_.nos[no].nivel : -1;
}

std::string TArvore::Texto(IdNo no) const {
    std::lock_guard lock(mutex_);
    return Vivo(no) ? d_.nos[no].texto : std::string();
}

int TArvore::Icone(IdNo no) const {
    std::lock_guard lock(mutex_);
    return Vivo(no) ? d_.nos[no].icone : -1;
}

bool TArvore::Existe(IdNo no) const {
    std::lock_guard lock(mutex_);
    return Vivo(no);
}

bool TArvore::EntradaDoNo(IdNo no, TRecArvore& entrada) const {
    std::lock_guard lock(mutex_);
    const int i = IndiceDoNo(no);
    if (i < 0) return false;
    // entrada is left unchanged when the node is unknown.
    entrada = d_.entradas[i];
    return true;
}

IdNo TArvore::NoRaiz() const {
    std::lock_guard lock(mutex_);
    return d_.entradas.empty() ? kSemNo : d_.entradas.front().No;
}

IdNo TArvore::NoEmpresa(int tipo, int64_t numero) const {
    std::lock_guard lock(mutex_);
    auto it = d_.empresas.find(ChaveEmpresa(tipo, numero));
    return it == d_.empresas.end() ? kSemNo : it->second;
}

IdNo TArvore::NoVinculo(const ChaveVinculo& chave) const {
    std::lock_guard lock(mutex_);
    auto it = d_.vinculos.find(chave);
    return it == d_.vinculos.end() ? kSemNo : it->second;
}

}  // namespace quil
