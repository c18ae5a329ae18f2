/*
 * Takes back a closing for the scope of one tree node, all inside one transaction. At the root
 * (level 0), calculations for everyone are cleared, every participation in the closed or
 * processed-guide states is unmarked, complements are recomputed and all registration changes are
 * deleted. At levels 1 and 2, the node's entry supplies filters that narrow each of these steps.
 * Any failing step throws through Falhou, so Commit runs only after every step has succeeded.
 */
#include "calculation/RetiraFechamento.h"

#include <string>

#include "calculation/ManutencaoComplementos.h"
#include "core/TIbxUtils.h"
#include "registry/TAlteracaoCadastral.h"
#include "registry/TParticipacao.h"
#include "registry/TRescisao.h"
#include "registry/TVinculo.h"

namespace quil {

namespace {
// Prefixes the failed step's name, so the raised message tells which step failed.
[[noreturn]] void Falhou(const char* passo) { throw EBancoDados(std::string("retirada do fechamento: ") + passo); }
}  // namespace

void RetiraFechamento(TIbxUtils& db, TArvore& arvore, IdNo no, const TTabelasReferencia* tabelas) {
    TRecArvore e;
    // An empty or unknown node returns quietly, before any transaction is opened.
    if (no == kSemNo || !arvore.EntradaDoNo(no, e)) return;
    const int nivel = arvore.Nivel(no);
    // Only the root, employer and link levels have a scope; deeper nodes do nothing.
    if (nivel > 2) return;
    TTransacao transacao(db);
    TRescisao rescisao(db);
    TAlteracaoCadastral alteracoes(db);
    alteracoes.DefineTabelas(tabelas);
    TParticipacao participacao(db, arvore);
    participacao.DefineTabelas(tabelas);
    if (nivel == 0) {
        if (!rescisao.LimpaCalculo(-1, -1, NullDate, -1, -1)) Falhou("valores calculados");
        participacao.DesmarcaTodos({emFechado, emGuiaProcessada});
        ManutencaoComplementos(db);
        if (!alteracoes.Exclui(true)) Falhou("alterações cadastrais");
    } else {
        // Level 2 is a link. At level 1 the category, admission and PIS filters get the wildcards
        // -1 and NullDate, so the employer's every link is cleared.
        const bool soVinculo = nivel == 2;
        if (!rescisao.LimpaCalculo(e.TipoInscricao, soVinculo ? e.Categoria : -1, soVinculo ? e.DataAdmissao : NullDate,
                                   soVinculo ? e.Pis : -1, e.Inscricao))
            Falhou("valores calculados");
        if (soVinculo) {
            participacao.DesmarcaVinculo(no);
        } else {
            participacao.DesmarcaEmpresa(no, {emFechado, emGuiaProcessada});
            // After its links are unmarked, the employer's state in the tree is derived again from
            // them.
            arvore.RecalculaEstadoEmpresa(no);
        }
        ManutencaoComplementos(db);
        // The change filters are strings, so the numeric keys are converted; the link keys are
        // added only at level 2.
        alteracoes.TipoInscricao = std::to_string(e.TipoInscricao);
        alteracoes.Inscricao = std::to_string(e.Inscricao);
        if (soVinculo) {
            alteracoes.Pis = std::to_string(e.Pis);
            alteracoes.Categoria = std::to_string(e.Categoria);
            alteracoes.DataAdmissao = e.DataAdmissao;
        }
        if (!alteracoes.Exclui(false)) Falhou("alterações cadastrais");
    }
    transacao.Commit();
}

}  // namespace quil
