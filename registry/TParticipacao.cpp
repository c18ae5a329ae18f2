/*
 * Decides whether employment links may join the open collection, and marks or unmarks them while
 * keeping the database state column and the tree's entries in step. Marca and Desmarca read the
 * node's level from the tree and refuse closed items. Marca then asks the account question through
 * VerificaSituacaoConta and hands one link to MarcaVinculo, or a bulk set to MarcaEmpresa or
 * MarcaTodos, which collect candidates under the tree lock for MarcaLista. Every rule check goes
 * through Confere, fed either by a loaded TVinculo or by one reused TVinculo filled from three
 * bulk queries. Changes run inside EmTransacao, which rebuilds the tree when a transaction of its
 * own fails.
 */
#include "registry/TParticipacao.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <unordered_map>

#include "core/IProgresso.h"
#include "core/TAplicacao.h"
#include "core/TMensagens.h"
#include "core/Validacao.h"
#include "registry/TEmpresa.h"
#include "registry/TInconsistencia.h"
#include "registry/TRescisao.h"
#include "registry/TResponsavel.h"
#include "registry/TVinculo.h"

namespace quil {

namespace {

// What the checks read of every link of a bulk marking, in three narrow results joined here:
// one query per table instead of several per link. Each starts with the link key (LeChaveVinculo
// from column 0).
const char* const kSqlVinculos =
    "SELECT NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NU_PIS, NU_CATEGORIA, DT_ADMISSAO_VINCULO, IC_ESTADO_MOVIMENTO, "
    "IC_VALIDACAO_VINCULO, CO_MOVIMENTACAO, DT_MOVIMENTACAO_VINCULO FROM QMDTBG04_VINCULO_EMPREGATICIO";
// Termination values per link; MarcaLista reads columns 5 to 12 by position, so their order here
// must match the Field indices there.
const char* const kSqlRescisoes =
    "SELECT NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NU_PIS, NU_CATEGORIA, DT_ADMISSAO_VINCULO, DT_DISSIDIO, VR_DISSIDIO, "
    "VR_REMUNERACAO_ANTERIOR_RSCSO, VR_REMUNERACAO_RESCISAO, VR_AVISO_PREVIO, IC_ORIGEM_SALDO_RESCISORIO, "
    "VR_SALDO_RESCISORIO, VR_DEPOSITO_CMPLO_SALDO FROM QMDTBG06_INFORMACAO_RESCISAO";
// The account records of each link, summed up as the check reads them. A record without a
// recording date counts as an old one.
const char* const kSqlContas =
    "SELECT NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NU_PIS, NU_CATEGORIA, DT_ADMISSAO_VINCULO, "
    "COUNT(CASE WHEN NU_SITUACAO_CONTA_EMPREGADO IN (0, 1, 2, 3) THEN 1 END) AS QUANTIDADE, "
    "MIN(CASE WHEN NU_SITUACAO_CONTA_EMPREGADO IN (0, 1, 2, 3) THEN COALESCE(DT_GRAVACAO_ARQUIVO, "
    "DATE '1900-01-01') END) AS GRAVACAO, "
    "MAX(CASE WHEN NU_SITUACAO_PIS = 2 AND VR_SALDO_RESCISORIO > 0 THEN 1 ELSE 0 END) AS PIS2, "
    "SUM(VR_SALDO_RESCISORIO) AS SOMA FROM QMDTBG10_CONTA_EMPREGADO_FGTS";
// Appended after any WHERE clause, so the five key columns lead each row for LeChaveVinculo(r, 0)
// and the aggregates sit at columns 5 to 8 for ContasDaLinha.
const char* const kAgrupaContas =
    " GROUP BY NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NU_PIS, NU_CATEGORIA, DT_ADMISSAO_VINCULO";
// Narrows the three bulk queries to one employer; its two parameters are the inscription type and
// then the number, in that order.
const char* const kFiltroEmpresa = " WHERE NU_TIPO_INSO_EMPRA = ? AND NU_INSCRICAO = ?";

// Trimmed text as an owned std::string, for DadosVinculo fields that are kept after the row
// callback returns.
std::string Aparado(const std::string& s) { return std::string(Apara(s)); }

// Zero-pads the PIS to eleven digits, e.g. 1234567 becomes 00001234567; the 24-byte buffer fits
// any int64 value with its sign.
std::string Pis11(int64_t pis) {
    char b[24];
    std::snprintf(b, sizeof b, "%011lld", static_cast<long long>(pis));
    return b;
}

// Same padding to fourteen digits for the employer inscription recorded with a refusal: 123 gives
// 00000000000123.
std::string Numero14(int64_t numero) {
    char b[24];
    std::snprintf(b, sizeof b, "%014lld", static_cast<long long>(numero));
    return b;
}

// Only the first character counts: an origin starting with 'C' or 'N' passes, while an empty one
// or one starting with any other character fails.
bool OrigemContaOuNenhuma(const std::string& origem) {
    return !origem.empty() && (origem[0] == 'C' || origem[0] == 'N');
}

// The account records decide only when the termination holds no dissídio value, the category
// is not 5, the movement is not I3 and the balance comes from the accounts or from nowhere.
bool ContasContam(TVinculo& vinculo) {
    // The dissídio test is written as !(value > 0), so zero or a negative value counts as no
    // dissídio.
    TRescisao& rescisao = vinculo.Rescisao();
    return !(rescisao.ValorDissidio > 0) && vinculo.Chave.Categoria != 5 && vinculo.Movimentacao != "I3" &&
           OrigemContaOuNenhuma(rescisao.OrigemSaldo);
}

// Reads the aggregates by position after the five key columns: 5 count, 6 oldest recording date, 7
// the PIS flag (a MAX of 0/1, so one qualifying record sets it) and 8 the sum.
TContasParticipacao ContasDaLinha(const TConjunto& r) {
    TContasParticipacao c;
    c.Quantidade = r.Field(5).AsInteger();
    c.Gravacao = r.Field(6).AsDateTime();
    c.SaldoPisSituacao2 = r.Field(7).AsInteger() > 0;
    c.SomaSaldo = r.Field(8).AsFloat();
    return c;
}

}  // namespace

bool TContasParticipacao::SaldoDifere(double saldoRescisao) const {
    // Compares whole cents by rounding both sides ×100, so 100.004 and 100.0 agree while 100.01
    // and 100.0 differ; without the PIS-situation-2 flag it never reports a difference.
    return SaldoPisSituacao2 && std::llround(saldoRescisao * 100) != std::llround(SomaSaldo * 100);
}

// A link of a bulk marking as the database holds it.
struct TParticipacao::DadosVinculo {
    // MarcaLista checks a NULL state as emForaDoMovimento but writes NULL back when it restores a
    // link.
    int estado = -1;  // IC_ESTADO_MOVIMENTO; -1: NULL
    // Set when IC_VALIDACAO_VINCULO trims to "S"; such a link is loaded whole instead of being
    // built from these fields.
    bool validacaoPendente = false;
    std::string movimentacao;
    TDateTime dataMovimentacao = NullDate;
    // Whether a termination row was found; without one, the origin given to the checks is
    // kOrigemSaldoNenhuma.
    bool temRescisao = false;
    TDateTime dataDissidio = NullDate;
    double valorDissidio = 0, remuneracaoAnterior = 0, remuneracaoRescisao = 0, avisoPrevio = 0;
    std::string origemSaldo;
    double saldoRescisorio = 0, complementoSaldo = 0;
    // Set only after every check passed; it decides whether the employer statement may change this
    // link.
    bool permitido = false;

    // The statement that marks the employer's links would change it.
    bool Muda() const { return estado != emParticipante && estado != emFechado && estado != emGuiaProcessada; }
};

// Holds a reference to the tree, so the tree must outlive this object; tabelas_ starts null and is
// handed to links only once DefineTabelas sets it.
TParticipacao::TParticipacao(TIbxUtils& db, TArvore& arvore) : TNegocio(db), arvore_(arvore) {}

TParticipacao::~TParticipacao() = default;

// ------------------------------------------------------------------ commands

TResultadoMarcacao TParticipacao::Marca(IdNo no, const Pergunta& pergunta, const Executor& executor) {
    using D = TResultadoMarcacao::Desfecho;
    TResultadoMarcacao r;
    r.Nivel = arvore_.Nivel(no);
    // A level outside 0 to 2 returns NadaAFazer, with the level kept in the result.
    if (r.Nivel < 0 || r.Nivel > 2) return r;
    const int icone = arvore_.Icone(no);
    // The root (level 0) is never refused as immutable, whatever its icon.
    if (r.Nivel > 0 && (icone == icVinculoFechado || icone == icEmpresaFechada)) {
        r.desfecho = D::ItemImutavel;
        return r;
    }
    // Checked first because every rule compares against the payment date; a null or non-positive
    // date means no collection is open.
    const TDateTime pagamento = TAplicacao::Instancia().DataPagamento();
    if (EhNullDate(pagamento) || pagamento <= 0) {
        r.desfecho = D::SemColeta;
        r.Codigo = "0062";
        return r;
    }
    // A declined question leaves inclui false: a single link is then not marked, and bulk markings
    // skip links in account situation 3.
    const std::string questao = VerificaSituacaoConta(no, r.Nivel);
    // Without a Pergunta, a non-empty question counts as a No.
    const bool inclui = questao.empty() || (pergunta && pergunta(questao));

    if (r.Nivel == 2) {
        // MarcaVinculo answers false both for a No and for a refusal; the two are told apart by
        // whether it left a message code set.
        if (MarcaVinculo(no, inclui)) {
            TRecArvore e;
            if (arvore_.EntradaDoNo(no, e)) r.Relatorio.Marcados.push_back(e.Chave());
            r.desfecho = D::Concluida;
        } else if (CodigoMensagem().empty()) {
            r.desfecho = D::NaoMarcado;
        } else {
            r.desfecho = D::Recusado;
            r.Codigo = CodigoMensagem();
        }
        return r;
    }

    // Captures r, inclui and no by reference, so the executor must have run it to its end before
    // Marca returns.
    auto trabalho = [&](IProgresso& progresso) {
        // Each bulk marking records its refusals from scratch.
        LimpaInconsistenciasArquivo(BD(), naRescisao);
        TResponsavel responsavel(BD());
        // Loaded once and stamped on every refusal recorded during this marking.
        responsavel.CarregaResponsavel();
        if (r.Nivel == 0) MarcaTodos(inclui, &responsavel, &r.Relatorio, &progresso);
        else MarcaEmpresa(no, inclui, &responsavel, &r.Relatorio, &progresso);
    };
    // An exception from the work, a cancel included, leaves Marca before Concluida is set.
    if (executor) {
        executor(trabalho);
    } else {
        // A real do-nothing display, so the cancel checks and stage calls in the bulk code run
        // unchanged.
        TProgressoNulo nulo;
        trabalho(nulo);
    }
    r.desfecho = D::Concluida;
    return r;
}

TResultadoDesmarcacao TParticipacao::Desmarca(IdNo no) {
    TResultadoDesmarcacao r;
    const int nivel = arvore_.Nivel(no);
    if (nivel < 0 || nivel > 2) return r;
    const int icone = arvore_.Icone(no);
    // A closed or processed link keeps its state: only taking back the closing moves it.
    if (nivel > 0 && (icone == icVinculoFechado || icone == icEmpresaFechada || icone == icVinculoProcessado)) {
        r.ItemImutavel = true;
        return r;
    }
    // The links that were participating are gathered first, so the result lists only those that
    // actually reached emForaDoMovimento afterwards.
    std::vector<IdNo> antes;
    {
        // The lock is held only while entries are read by index; the unmarking below finds nodes
        // by id after it is released.
        auto trava = arvore_.Trava();
        int inicio = 0, fim = 0;
        if (nivel == 0) {
            // The root spans every entry; an employer spans itself and its children, e.g. index 10
            // with 3 children covers 10 to 13; a link spans only itself.
            fim = arvore_.Quantidade();
        } else if (arvore_.PosicionaNo(no)) {
            inicio = arvore_.IndiceAtual();
            fim = inicio + 1 + (nivel == 1 ? arvore_.ContaFilhos(no) : 0);
        }
        for (int i = inicio; i < fim; ++i) {
            const TRecArvore e = arvore_.Entrada(i);
            if (e.TipoNo == tnVinculo && e.Estado == emParticipante) antes.push_back(e.No);
        }
    }
    switch (nivel) {
    // Only participating links are moved; links in other states keep them.
    case 0: DesmarcaTodos({emParticipante}); break;
    case 1: DesmarcaEmpresa(no, {emParticipante}); break;
    default:
        // A single link is written only when it was participating, since DesmarcaVinculo moves any
        // link it is given.
        if (!antes.empty()) DesmarcaVinculo(no);
        break;
    }
    // Each link is looked up again by id after the change, so one the unmarking did not reach is
    // not reported.
    for (IdNo n : antes) {
        TRecArvore e;
        if (arvore_.EntradaDoNo(n, e) && e.Estado == emForaDoMovimento) r.Desmarcados.push_back(e.Chave());
    }
    return r;
}

// ------------------------------------------------------------------ rules

TContasParticipacao TParticipacao::LeContas(const ChaveVinculo& chave) {
    // Same aggregate query as the bulk marking, for one link; with no account rows it returns the
    // defaults (count 0, no PIS flag), which never refuse.
    auto r = BD().Query(std::string(kSqlContas) + " WHERE " + FiltroChaveVinculo("") + kAgrupaContas,
                        ParametrosChave(chave));
    return r->IsEmpty() ? TContasParticipacao{} : ContasDaLinha(*r);
}

std::string TParticipacao::VerificaSituacaoConta(IdNo no, int modo) {
    TRecArvore e;
    // Mode 0 scans every entry after the root and stops at the first employer or link outside
    // states 2 and 3 whose account situation is 3.
    if (modo == 0) {
        auto trava = arvore_.Trava();
        for (int i = 1; i < arvore_.Quantidade(); ++i) {
            const TRecArvore x = arvore_.Entrada(i);
            if (x.Estado != 2 && x.Estado != 3 && (x.TipoNo == tnEmpresa || x.TipoNo == tnVinculo) &&
                x.SituacaoConta == 3)
                return "0416";
        }
        return {};
    }
    if (!arvore_.EntradaDoNo(no, e)) return {};
    // Mode 1: an employer in situation 3 gives its own code; otherwise only an employer in
    // situation 0 has its links examined.
    if (modo == 1) {
        if (e.SituacaoConta == 3) return "0415";
        if (e.SituacaoConta != 0) return {};
        auto trava = arvore_.Trava();
        if (!arvore_.PosicionaNo(no)) return {};
        // The children follow the employer; the run ends at the first entry that is neither link
        // nor confirmation, or that has another inscription.
        for (int i = arvore_.IndiceAtual() + 1; i < arvore_.Quantidade(); ++i) {
            const TRecArvore x = arvore_.Entrada(i);
            if (!x.EhVinculoOuConfirmacao() || x.Inscricao != e.Inscricao) break;
            if (x.TipoNo != tnVinculo) continue;
            // A link in state 2 or 3 ends the scan; it is not skipped.
            if (x.Estado == 2 || x.Estado == 3) break;
            if (x.SituacaoConta == 3) return "0417";
        }
        return {};
    }
    // Mode 2 applies only to link entries; any other mode or node type asks nothing.
    if (modo != 2 || e.TipoNo != tnVinculo) return {};
    if (e.SituacaoConta == 3) return "0418";
    const ChaveVinculo chave = e.Chave();
    // Termination and movement code are read from the database, and the same conditions as
    // ContasContam decide whether the account sum is compared.
    TRescisao rescisao(BD());
    rescisao.CarregaPorChave(chave);
    TVinculo vinculo(BD());
    const std::string movimentacao(Apara(vinculo.CodigoMovimentacao(chave)));
    if (!(rescisao.ValorDissidio > 0) && chave.Categoria != 5 && movimentacao != "I3" &&
        OrigemContaOuNenhuma(rescisao.OrigemSaldo) && LeContas(chave).SaldoDifere(rescisao.SaldoRescisorio))
        return "0435";
    return {};
}

void TParticipacao::Confere(int modo, TVinculo& vinculo, const TContasParticipacao& contas,
                            std::vector<std::string>& codigos) {
    // Refuses with the code; answers true when the check ends here (mode 1 always).
    auto recusa = [&](const char* codigo) {
        codigos.emplace_back(codigo);
        return modo == 1;
    };
    // A closed link, and above all one whose guide the fund operator has processed, never
    // comes back into a collection, whatever command asked for it.
    if (vinculo.EstadoMovimento == emFechado || vinculo.EstadoMovimento == emGuiaProcessada) {
        codigos.emplace_back("0486");
        return;
    }
    // A link flagged inconsistent runs its own validation; "0144" is a read failure and is thrown
    // so the transaction unwinds, rather than being recorded as a refusal.
    if (vinculo.Inconsistente) {
        const std::string codigo = vinculo.ValidaVinculoAtual();
        if (codigo == "0144") throw EBancoDados("conferência do vínculo interrompida por erro de leitura");
        if (!codigo.empty()) {
            codigos.push_back(codigo);
            return;
        }
    }
    // Checked again here because PodeParticipar and MarcaLista reach Confere without going through
    // Marca.
    const TDateTime pagamento = TAplicacao::Instancia().DataPagamento();
    if (EhNullDate(pagamento) || pagamento <= 0) {
        codigos.emplace_back("0062");
        return;
    }
    // As with every check through recusa: mode 2 records the code and goes on, mode 1 ends here.
    if (arvore_.TemConfirmacao(vinculo.Chave) && recusa("0139")) return;
    // Something to collect: a remuneration, a balance, a dissídio or a complement, and for a
    // termination by movement code I3 at least one remuneration.
    TRescisao& rescisao = vinculo.Rescisao();
    // The I3 validation runs only when the first validation passes; the code recorded is whichever
    // one the termination left.
    if (!rescisao.ValidaValoresInformados() || !rescisao.ValidaValoresI3(true)) {
        codigos.push_back(rescisao.CodigoMensagem());
        if (modo == 1) return;
    }
    // A payment date before admission refuses; the same date passes.
    if (pagamento < vinculo.Chave.Admissao && recusa("0141")) return;
    if (ContasContam(vinculo)) {
        // Whole days are compared by flooring both dates: recorded on day 100 and paid on day 116
        // is 16 days and refuses, while day 115 passes.
        if (contas.Quantidade > 0 && std::fabs(std::floor(pagamento) - std::floor(contas.Gravacao)) > 15 &&
            recusa("0142"))
            return;
        // The balance comparison runs only in mode 2 and only for links still outside the
        // collection.
        if (modo == 2 && vinculo.EstadoMovimento == emForaDoMovimento &&
            contas.SaldoDifere(rescisao.SaldoRescisorio) && recusa("0454"))
            return;
    }
    // Movement more than 30 days after payment refuses: with payment on day 100, day 131 refuses
    // and day 130 passes.
    if (!EhNullDate(vinculo.DataMovimentacao) && vinculo.DataMovimentacao > pagamento + 30 && recusa("0223")) return;
    // A dissídio dated after the payment date refuses; the same day passes.
    if (!EhNullDate(rescisao.DataDissidio) && rescisao.DataDissidio > pagamento && recusa("0420")) return;
}

bool TParticipacao::PodeParticipar(int modo, TVinculo& vinculo, const std::string& nomeModo,
                                   TResponsavel* responsavel, std::vector<std::string>* recusas) {
    (void)nomeModo;
    // Cleared first, so a link that passes leaves no code behind.
    LimpaCodigoMensagem();
    if (tabelas_) vinculo.DefineTabelas(tabelas_);
    // The accounts are read only when they can matter; otherwise the defaults pass the account
    // checks.
    const TContasParticipacao contas = ContasContam(vinculo) ? LeContas(vinculo.Chave) : TContasParticipacao{};
    std::vector<std::string> codigos;
    Confere(modo, vinculo, contas, codigos);
    // Each code is set in turn, so the last one stays as the message code; in mode 2 each is also
    // stored as an inconsistency.
    for (const std::string& codigo : codigos) {
        DefineCodigoMensagem(codigo);
        if (modo == 2) RegistraRecusa(codigo, vinculo.Chave, vinculo.Empresa().RazaoSocial, responsavel);
        if (recusas) recusas->push_back(codigo);
    }
    return codigos.empty();
}

void TParticipacao::RegistraRecusa(const std::string& codigo, const ChaveVinculo& chave,
                                   const std::string& nomeEmpresa, TResponsavel* responsavel) {
    // Positions the tree on the link before the inconsistency is built; the worker's name below is
    // read from the tree by PIS.
    arvore_.PosicionaVinculo(chave, tnVinculo);
    TInconsistencia inconsistencia(BD());
    TOrigemInconsistencia o;
    // Without a responsible party those fields keep their defaults.
    if (responsavel) {
        o.tipoResponsavel = std::to_string(responsavel->TipoInscricao);
        o.inscricaoResponsavel = responsavel->Inscricao;
        o.nomeResponsavel = responsavel->RazaoSocial;
    }
    o.tipoEmpresa = std::to_string(chave.TipoInscricao);
    o.inscricaoEmpresa = Numero14(chave.Inscricao);
    o.nomeEmpresa = nomeEmpresa;
    o.pis = Pis11(chave.Pis);
    o.categoria = std::to_string(chave.Categoria);
    // Admission written as day, month and year in eight digits.
    o.admissao = FormataDataHora("ddmmyyyy", chave.Admissao);
    o.nomeEmpregado = arvore_.NomeTrabalhador(chave.Pis);
    inconsistencia.RegistraFechamento(codigo, o);
}

// ------------------------------------------------------------------ marking

void TParticipacao::EmTransacao(const std::function<void()>& trabalho) {
    // Stays false if beginning the transaction throws, so that failure never rebuilds the tree.
    bool propria = false;
    try {
        TTransacao transacao(BD());
        // Only when Propria reports the transaction as this call's own does a failure rebuild the
        // tree; the rethrow reaches the caller either way.
        propria = transacao.Propria();
        trabalho();
        // Reached only when the work returned normally; an exception skips the commit.
        transacao.Commit();
    } catch (...) {
        // The database went back to where it was: the entries changed on the way follow it.
        // A caller's own transaction is the caller's to roll back, and to rebuild after.
        if (propria) arvore_.RecarregaArvore();
        throw;
    }
}

bool TParticipacao::MarcaVinculo(IdNo no, bool incluiSituacao3) {
    LimpaCodigoMensagem();
    // A No to the account question marks nothing and leaves no message code, which Marca reports
    // as NaoMarcado.
    if (!incluiSituacao3) return false;
    TRecArvore e;
    if (!arvore_.EntradaDoNo(no, e) || e.TipoNo != tnVinculo) return false;
    TVinculo vinculo(BD());
    if (tabelas_) vinculo.DefineTabelas(tabelas_);
    vinculo.Chave = e.Chave();
    // A failed load with "0144" is a read error and is thrown; any other failure returns false
    // with no code set here, which Marca also reports as NaoMarcado.
    if (!vinculo.CarregaPorChave()) {
        if (vinculo.CodigoMensagem() == "0144") throw EBancoDados("leitura do vínculo falhou");
        return false;
    }
    // Mode 1 stops at the first refusal and records no inconsistency.
    if (!PodeParticipar(1, vinculo, "PARTICIPAR", nullptr)) return false;
    // Database and tree change together; if either throws, EmTransacao handles the rollback case.
    EmTransacao([&] {
        AtualizaEstadoVinculo(e.Chave(), emParticipante);
        arvore_.DefineEstadoVinculo(no, emParticipante);
        // The employer takes aggregate state 1 as soon as one of its links participates.
        arvore_.DefineEstadoEmpresa(arvore_.EmpresaDoVinculo(no), 1);
    });
    return true;
}

bool TParticipacao::MarcaEmpresa(IdNo no, bool incluiSituacao3, TResponsavel* responsavel,
                                 TRelatorioMarcacao* relatorio, IProgresso* progresso) {
    LimpaCodigoMensagem();
    std::vector<IdNo> candidatos;
    TRecArvore empresa;
    {
        auto trava = arvore_.Trava();
        // A node that is not an employer marks nothing and answers true, because nothing was
        // refused.
        if (!arvore_.PosicionaNo(no) || arvore_.Nivel(no) != 1) return true;
        const int ie = arvore_.IndiceAtual();
        empresa = arvore_.Entrada(ie);
        for (int i = ie + 1; i < arvore_.Quantidade(); ++i) {
            const TRecArvore e = arvore_.Entrada(i);
            // Children are contiguous after the employer; the first entry of another kind or
            // inscription ends them.
            if (!e.EhVinculoOuConfirmacao() || e.Inscricao != empresa.Inscricao) break;
            // Links in state 2 or 3 are never candidates.
            if (e.TipoNo != tnVinculo || e.Estado == 2 || e.Estado == 3) continue;
            if (e.SituacaoConta == 3 && !incluiSituacao3) continue;
            candidatos.push_back(e.No);
        }
    }
    return MarcaLista(candidatos, &empresa, responsavel, relatorio, progresso);
}

bool TParticipacao::MarcaTodos(bool incluiSituacao3, TResponsavel* responsavel, TRelatorioMarcacao* relatorio,
                               IProgresso* progresso) {
    LimpaCodigoMensagem();
    std::vector<IdNo> candidatos;
    {
        auto trava = arvore_.Trava();
        if (arvore_.Quantidade() == 0) return true;
        arvore_.Primeiro();
        // Starts at 1 to skip the root entry at index 0.
        for (int i = 1; i < arvore_.Quantidade(); ++i) {
            const TRecArvore e = arvore_.Entrada(i);
            if (e.TipoNo != tnVinculo || e.Estado == 2 || e.Estado == 3) continue;
            if (e.SituacaoConta == 3 && !incluiSituacao3) continue;
            candidatos.push_back(e.No);
        }
    }
    return MarcaLista(candidatos, nullptr, responsavel, relatorio, progresso);
}

// The links are read with one query per table and checked in memory with the same rules as
// one link (a link awaiting validation is loaded whole, for its own checks). The database
// then changes with one statement per employer: when some of its links may not change, with
// one statement per link, or by undoing those after the employer's statement, whichever is
// fewer.
bool TParticipacao::MarcaLista(const std::vector<IdNo>& vinculos, const TRecArvore* empresa,
                               TResponsavel* responsavel, TRelatorioMarcacao* relatorio, IProgresso* progresso) {
    // Set on any refusal; the result is its negation, so an empty candidate list answers true.
    bool recusou = false;
    std::vector<IdNo> marcados;
    // Stages of a progress display: 1 checking the links, 2 writing.
    if (progresso) {
        progresso->Etapa(1);
        progresso->DefineMaximo(static_cast<int>(vinculos.size()));
    }
    // Reading, checking and writing share one EmTransacao, so a cancel or database error in any of
    // them goes through the same rollback and rebuild path.
    EmTransacao([&] {
        Parametros filtro;
        std::string where;
        if (empresa) {
            where = kFiltroEmpresa;
            // Without an employer the filter stays empty and the queries cover the whole registry.
            filtro = {static_cast<int>(empresa->TipoInscricao), static_cast<long long>(empresa->Inscricao)};
        }
        // Read row by row: no result of the whole registry is kept.
        std::unordered_map<ChaveVinculo, DadosVinculo> dados;
        dados.reserve(vinculos.size());
        BD().Percorre(kSqlVinculos + where, filtro, [&](const TConjunto& r) {
            // Every stored link gets an entry, candidate or not; the others matter later as links
            // the employer statement must not change.
            DadosVinculo& d = dados[LeChaveVinculo(r, 0)];
            d.estado = r.Field(5).IsNull() ? -1 : r.Field(5).AsInteger();
            d.validacaoPendente = Apara(r.Field(6).AsString()) == "S";
            d.movimentacao = Aparado(r.Field(7).AsString());
            d.dataMovimentacao = r.Field(8).AsDateTime();
        });
        BD().Percorre(kSqlRescisoes + where, filtro, [&](const TConjunto& r) {
            // A termination without a matching link row is ignored.
            auto it = dados.find(LeChaveVinculo(r, 0));
            if (it == dados.end()) return;
            DadosVinculo& d = it->second;
            d.temRescisao = true;
            d.dataDissidio = r.Field(5).AsDateTime();
            d.valorDissidio = r.Field(6).AsFloat();
            d.remuneracaoAnterior = r.Field(7).AsFloat();
            d.remuneracaoRescisao = r.Field(8).AsFloat();
            d.avisoPrevio = r.Field(9).AsFloat();
            d.origemSaldo = Aparado(r.Field(10).AsString());
            d.saldoRescisorio = r.Field(11).AsFloat();
            d.complementoSaldo = r.Field(12).AsFloat();
        });
        std::unordered_map<ChaveVinculo, TContasParticipacao> contas;
        BD().Percorre(kSqlContas + where + kAgrupaContas, filtro,
                      [&](const TConjunto& r) { contas.emplace(LeChaveVinculo(r, 0), ContasDaLinha(r)); });

        // One link object for every check, its fields set from the rows (never loaded).
        TVinculo memoria(BD());
        if (tabelas_) memoria.DefineTabelas(tabelas_);
        std::map<std::pair<int64_t, int>, std::string> nomesEmpresas;
        // Employer names are loaded at most once per employer, and only for refused links.
        auto nomeEmpresa = [&](const ChaveVinculo& c) -> const std::string& {
            auto [it, novo] = nomesEmpresas.try_emplace({c.Inscricao, c.TipoInscricao});
            if (novo) {
                TEmpresa emp(BD());
                if (emp.CarregaEmpresa(c.TipoInscricao, c.Inscricao)) it->second = emp.RazaoSocial;
            }
            return it->second;
        };
        // Used for links without account rows: count 0 and no PIS flag, so the account checks
        // pass.
        const TContasParticipacao semContas;
        std::vector<std::string> codigos;
        for (IdNo no : vinculos) {
            if (progresso) {
                // A cancel throws out of the transaction before any link state is updated.
                if (progresso->Cancelado()) throw TCancelamento{};
                progresso->Avanca();
            }
            TRecArvore e;
            if (!arvore_.EntradaDoNo(no, e) || e.TipoNo != tnVinculo) continue;
            const ChaveVinculo chave = e.Chave();
            auto it = dados.find(chave);
            if (it == dados.end()) continue;  // no longer stored
            DadosVinculo& d = it->second;
            std::unique_ptr<TVinculo> inteiro;
            TVinculo* vinculo = &memoria;
            // A link awaiting validation is loaded whole for its own checks; "0144" is thrown, and
            // any other failed load skips the link without a refusal.
            if (d.validacaoPendente) {
                inteiro = std::make_unique<TVinculo>(BD());
                if (tabelas_) inteiro->DefineTabelas(tabelas_);
                inteiro->Chave = chave;
                if (!inteiro->CarregaPorChave()) {
                    if (inteiro->CodigoMensagem() == "0144") throw EBancoDados("leitura do vínculo falhou");
                    continue;
                }
                vinculo = inteiro.get();
            } else {
                // The shared object is overwritten for each link; a field Confere reads that is
                // not set here would keep the previous link's value.
                memoria.Chave = chave;
                memoria.EstadoMovimento = d.estado < 0 ? emForaDoMovimento : d.estado;
                memoria.Movimentacao = d.movimentacao;
                memoria.DataMovimentacao = d.dataMovimentacao;
                // Forced false, so ValidaVinculoAtual runs only for links that were loaded whole.
                memoria.Inconsistente = false;
                TRescisao& resc = memoria.Rescisao();
                resc.Chave = chave;
                resc.DataDissidio = d.dataDissidio;
                resc.ValorDissidio = d.valorDissidio;
                resc.RemuneracaoAnterior = d.remuneracaoAnterior;
                resc.RemuneracaoRescisao = d.remuneracaoRescisao;
                resc.AvisoPrevio = d.avisoPrevio;
                // An absent termination row or an empty origin both count as no origin.
                resc.OrigemSaldo = d.temRescisao && !d.origemSaldo.empty() ? d.origemSaldo : kOrigemSaldoNenhuma;
                resc.SaldoRescisorio = d.saldoRescisorio;
                resc.DepositoComplementoSaldo = d.complementoSaldo;
            }
            auto c = contas.find(chave);
            codigos.clear();
            Confere(2, *vinculo, c == contas.end() ? semContas : c->second, codigos);
            if (!codigos.empty()) {
                recusou = true;
                for (const std::string& codigo : codigos) {
                    DefineCodigoMensagem(codigo);
                    RegistraRecusa(codigo, chave, nomeEmpresa(chave), responsavel);
                    if (relatorio) relatorio->Recusas.push_back(TRecusaParticipacao{chave, codigo});
                }
                continue;
            }
            // Marks the link as one the employer statement may change.
            d.permitido = true;
            marcados.push_back(no);
            if (relatorio) relatorio->Marcados.push_back(chave);
        }

        if (progresso) {
            progresso->Etapa(5);
            progresso->Etapa(2);
        }
        // Per employer: the links that change and those the employer's statement would
        // change but must not (refused, skipped, or not in the tree).
        struct PorEmpresa {
            int tipo = 0;
            int64_t numero = 0;
            std::vector<const std::pair<const ChaveVinculo, DadosVinculo>*> mudam, ficam;
        };
        std::map<std::pair<int64_t, int>, PorEmpresa> empresas;
        // Links whose stored state the employer statement would not touch are left out entirely.
        for (const auto& par : dados) {
            if (!par.second.Muda()) continue;
            PorEmpresa& p = empresas[{par.first.Inscricao, par.first.TipoInscricao}];
            p.tipo = par.first.TipoInscricao;
            p.numero = par.first.Inscricao;
            (par.second.permitido ? p.mudam : p.ficam).push_back(&par);
        }
        for (const auto& [k, p] : empresas) {
            // An employer with no allowed link is not written at all.
            if (p.mudam.empty()) continue;
            // Picks the cheaper path: per-link updates when the allowed links are at most one more
            // than the protected ones. E.g. 3 allowed and 2 protected give 3 statements; 10
            // allowed and 2 protected give one employer statement plus 2 restores.
            if (p.mudam.size() <= p.ficam.size() + 1) {
                for (const auto* v : p.mudam) AtualizaEstadoVinculo(v->first, emParticipante);
                continue;
            }
            // A NULL state is read as 0 here, so NULL links are changed along with state-0 links.
            BD().ExecSQL("UPDATE QMDTBG04_VINCULO_EMPREGATICIO SET IC_ESTADO_MOVIMENTO = ? "
                         "WHERE NU_TIPO_INSO_EMPRA = ? AND NU_INSCRICAO = ? "
                         "AND COALESCE(IC_ESTADO_MOVIMENTO, 0) NOT IN (1, 2, 3)",
                         {static_cast<int>(emParticipante), p.tipo, static_cast<long long>(p.numero)});
            // Puts each protected link back to the state read earlier, NULL included, so refused
            // and skipped links end as they began.
            for (const auto* v : p.ficam) {
                Parametros q{v->second.estado < 0 ? Parametro::Nulo() : Parametro(v->second.estado)};
                for (Parametro& x : ParametrosChave(v->first)) q.push_back(std::move(x));
                BD().ExecSQL("UPDATE QMDTBG04_VINCULO_EMPREGATICIO SET IC_ESTADO_MOVIMENTO = ? WHERE " +
                                 FiltroChaveVinculo(""),
                             q);
            }
        }
    });
    if (progresso) progresso->Etapa(6);
    // Tree states change only after the transaction has committed, so a rollback never leaves
    // marked entries behind.
    arvore_.DefineEstadosVinculos(marcados, emParticipante);
    // Candidates were collected in tree order, so one employer's links are adjacent and its state
    // is set once per run of them.
    IdNo ultima = kSemNo;
    for (IdNo no : marcados) {
        const IdNo empresa = arvore_.EmpresaDoVinculo(no);
        if (empresa != ultima) arvore_.DefineEstadoEmpresa(empresa, 1);
        ultima = empresa;
    }
    return !recusou;
}

// ------------------------------------------------------------------ unmarking and closing

void TParticipacao::DesmarcaVinculo(IdNo no) {
    EmTransacao([&] {
        TRecArvore e;
        if (!arvore_.EntradaDoNo(no, e) || e.TipoNo != tnVinculo) return;
        arvore_.DefineEstadoVinculo(no, emForaDoMovimento);
        AtualizaEstadoVinculo(e.Chave(), emForaDoMovimento);
        const IdNo empresa = arvore_.EmpresaDoVinculo(no);
        // A link without an employer node changes only itself.
        if (empresa == kSemNo) return;
        arvore_.PosicionaNo(empresa);
        // The employer aggregate is recomputed from the database inside the transaction, so it
        // sees the update just made.
        arvore_.DefineEstadoEmpresa(empresa, EstadoEmpresaBase(e.TipoInscricao, e.Inscricao));
    });
}

void TParticipacao::DesmarcaEmpresa(IdNo no, ConjuntoEstados estados) {
    EmTransacao([&] {
        TRecArvore emp;
        if (!arvore_.EntradaDoNo(no, emp) || arvore_.Nivel(no) != 1) return;
        // The tree's employer state goes to 0 first; only links whose stored state is in estados
        // move in the database.
        arvore_.DefineEstadoEmpresa(no, 0);
        AtualizaEstadoEmpresa(emp.TipoInscricao, emForaDoMovimento, estados, emp.Inscricao);
        std::vector<IdNo> vinculos;
        {
            auto trava = arvore_.Trava();
            if (!arvore_.PosicionaNo(no)) return;
            for (int i = arvore_.IndiceAtual() + 1; i < arvore_.Quantidade(); ++i) {
                const TRecArvore e = arvore_.Entrada(i);
                // Stops at the first entry that is not one of this employer's links or
                // confirmations.
                if (!e.EhVinculoOuConfirmacao() || e.Inscricao != emp.Inscricao) break;
                if (e.TipoNo == tnVinculo && estados.Contem(e.Estado)) vinculos.push_back(e.No);
            }
        }
        arvore_.DefineEstadosVinculos(vinculos, emForaDoMovimento);
    });
}

void TParticipacao::DesmarcaTodos(ConjuntoEstados estados) {
    EmTransacao([&] {
        std::vector<IdNo> nos;
        {
            auto trava = arvore_.Trava();
            if (arvore_.Quantidade() == 0) return;
            arvore_.Primeiro();
            // Node ids are copied under the lock and each is looked up again afterwards, since
            // unmarking an employer changes entries during the loop.
            for (int i = 0; i < arvore_.Quantidade(); ++i) nos.push_back(arvore_.Entrada(i).No);
        }
        for (IdNo no : nos) {
            TRecArvore e;
            // An entry whose own state is outside estados is skipped, so an employer in such a
            // state does not have its links visited from here.
            if (!arvore_.EntradaDoNo(no, e) || !estados.Contem(e.Estado)) continue;
            if ((e.TipoNo == tnEmpresa || e.TipoNo == tnAmbos) && arvore_.Nivel(no) == 1) DesmarcaEmpresa(no, estados);
            else if (e.TipoNo == tnVinculo) DesmarcaVinculo(no);
        }
    });
}

void TParticipacao::FechaVinculo(IdNo no) {
    EmTransacao([&] {
        TRecArvore e;
        // The tree changes first, then the database; a failure in an own transaction rebuilds the
        // tree.
        if (!arvore_.EntradaDoNo(no, e) || e.TipoNo != tnVinculo) return;
        arvore_.DefineEstadoVinculo(no, emFechado);
        AtualizaEstadoVinculo(e.Chave(), emFechado);
    });
}

// ------------------------------------------------------------------ statements

int TParticipacao::EstadoEmpresaBase(int tipo, int64_t numero) {
    auto r = BD().Query("SELECT IC_ESTADO_MOVIMENTO, COUNT(*) AS N FROM QMDTBG04_VINCULO_EMPREGATICIO "
                        "WHERE NU_TIPO_INSO_EMPRA = ? AND NU_INSCRICAO = ? AND IC_ESTADO_MOVIMENTO IN (0, 1, 2, 3) "
                        "GROUP BY IC_ESTADO_MOVIMENTO",
                        {tipo, static_cast<long long>(numero)});
    // No link in states 0 to 3 gives 0.
    if (r->IsEmpty()) return 0;
    bool participante = false, fora = false;
    for (r->First(); !r->Eof(); r->Next()) {
        const int e = r->FieldByName("IC_ESTADO_MOVIMENTO").AsInteger();
        if (e == 1) participante = true;
        if (e == 0) fora = true;
    }
    // Any participating link gives 1; otherwise 2 when none is in state 0, else 0. E.g. states
    // {0,2} give 0, {2,3} give 2 and {1,3} give 1.
    return participante ? 1 : !fora ? 2 : 0;
}

void TParticipacao::AtualizaEstadoVinculo(const ChaveVinculo& chave, int estado) {
    // The new state is the first parameter, followed by the key values in the order
    // FiltroChaveVinculo expects.
    Parametros p{estado};
    for (Parametro& x : ParametrosChave(chave)) p.push_back(std::move(x));
    // When the target is emParticipante, links in state 2 or 3 are left unchanged and no error is
    // raised; NULL counts as 0 and is changed.
    BD().ExecSQL("UPDATE QMDTBG04_VINCULO_EMPREGATICIO SET IC_ESTADO_MOVIMENTO = ? WHERE " + FiltroChaveVinculo("") +
                     (estado == emParticipante ? " AND COALESCE(IC_ESTADO_MOVIMENTO, 0) NOT IN (2, 3)" : ""),
                 p);
}

void TParticipacao::AtualizaEstadoVinculo(int tipo, int estado, TDateTime admissao, int categoria, int64_t pis,
                                          int64_t numero) {
    // The key is built in the order type, number, PIS, category, admission, which differs from
    // this overload's parameter order.
    AtualizaEstadoVinculo(ChaveVinculo{tipo, numero, pis, categoria, admissao}, estado);
}

void TParticipacao::AtualizaEstadoEmpresa(int tipo, int estado, ConjuntoEstados estados, int64_t numero) {
    // When the target is emParticipante, the closed and processed states are taken out of the set
    // to change.
    if (estado == emParticipante) {
        estados.Exclui(emFechado);
        estados.Exclui(emGuiaProcessada);
    }
    const std::vector<int> lista = estados.Lista();
    // An empty set writes nothing.
    if (lista.empty()) return;
    std::string marcas;
    Parametros p{estado, tipo, static_cast<long long>(numero)};
    for (int e : lista) {
        // One placeholder per state, e.g. {0,1} gives "?, ?" with parameters state, type, number,
        // 0, 1; a NULL stored state never matches IN and stays.
        marcas += marcas.empty() ? "?" : ", ?";
        p.emplace_back(e);
    }
    BD().ExecSQL("UPDATE QMDTBG04_VINCULO_EMPREGATICIO SET IC_ESTADO_MOVIMENTO = ? "
                 "WHERE NU_TIPO_INSO_EMPRA = ? AND NU_INSCRICAO = ? AND IC_ESTADO_MOVIMENTO IN (" +
                     marcas + ")",
                 p);
}

void TParticipacao::LimpaAbertura() {
    // Deletes every opening row and clears the payment date to match, so Marca then answers
    // SemColeta.
    BD().ExecSQL("DELETE FROM QMDTBG01_ABERTURA_RECOLHIMENTO");
    TAplicacao::Instancia().DefineDataPagamento(NullDate);
}

}  // namespace quil
