/*
 * Reads the guide-selection options and builds two registered reports from them: the employers'
 * totalling guides and the workers' receipts. Options go through LeSelecaoGuias into a
 * TSelecaoGuias, GuiasSelecionadas lists the employer guides it selects, and each builder hands
 * those guides' lines to its report. Option problems come back as error text before the database
 * is touched.
 */
#include "reports/RelatoriosGuias.h"

#include <algorithm>
#include <set>

#include "core/Formatacao.h"
#include "core/TAplicacao.h"
#include "core/Validacao.h"
#include "reports/TREL_Padrao_Recolhimento.h"
#include "reports/TRelGuiaTotalizadora.h"

namespace quil {

bool LeSelecaoGuias(const TFiltrosRelatorio& filtros, TSelecaoGuias& selecao, std::string& erro) {
    // Resets the selection so an earlier call leaves nothing behind; the first bad value stops the
    // reading.
    selecao = {};
    for (const std::string& l : filtros.Valores("--linha")) {
        // The line as printed (four groups) or run together.
        std::string sem(l);
        sem.erase(std::remove(sem.begin(), sem.end(), ' '), sem.end());
        // "1234 5678 …" and the same digits run together both reduce to the 48 digits stored.
        if (sem.size() != 48 || !SoDigitos(sem)) {
            erro = "Linha digitável inválida: " + l + " (48 dígitos)";
            return false;
        }
        selecao.linhas.push_back(sem);
    }
    const bool processadas = filtros.Tem("--processadas"), informativas = filtros.Tem("--informativas");
    if (processadas && informativas) {
        erro = "Escolha --processadas ou --informativas, não as duas.";
        return false;
    }
    selecao.filtro = processadas ? FiltroGuias::Processadas : informativas ? FiltroGuias::Informativas : FiltroGuias::Todas;
    if (filtros.Tem("--pis")) {
        // Only the last --pis counts; its digits must be 11 and pass the PIS check, while the
        // message shows the value as typed.
        const std::string pis = Digitos(filtros.Valor("--pis"));
        if (pis.size() != 11 || !ValidaPIS(pis)) {
            erro = "PIS/PASEP inválido: " + filtros.Valor("--pis");
            return false;
        }
        selecao.pis = ParaInteiro64(pis);
    }
    return true;
}

std::vector<TOpcaoRelatorio> OpcoesSelecaoGuias() {
    return {{"--linha", "linha digitável de uma guia, 48 dígitos (repetível)"},
            {"--processadas", "só as guias processadas pela KORVA", true},
            {"--informativas", "só as guias ainda não processadas", true},
            {"--pis", "só as guias que têm este PIS/PASEP"}};
}

std::vector<TLinhaGuiaEmpresa> GuiasSelecionadas(TIbxUtils& db, const TSelecaoGuias& selecao) {
    std::vector<TLinhaGuiaEmpresa> guias = ListaGuiasEmpresa(db, selecao.filtro, selecao.pis);
    // Without --linha every guide of the list is kept.
    if (selecao.linhas.empty()) return guias;
    const std::set<std::string> escolhidas(selecao.linhas.begin(), selecao.linhas.end());
    // Lines named twice count once, lines not in the list are dropped silently, and the list's
    // order is kept.
    std::erase_if(guias, [&](const TLinhaGuiaEmpresa& g) { return !escolhidas.count(g.linha); });
    return guias;
}

TResultadoRelatorio MontaGuiasEmpresa(TIbxUtils& db, const TSelecaoGuias& selecao) {
    TListaDadoEmpresa lista;
    for (const TLinhaGuiaEmpresa& g : GuiasSelecionadas(db, selecao))
        lista.push_back({g.linha, g.total, g.trabalhadores});
    return TRelGuiaTotalizadora::Monta(db, lista, kOrdemGuiasEmpresa);
}

TResultadoRelatorio MontaComprovantes(TIbxUtils& db, const TSelecaoGuias& selecao) {
    std::vector<std::string> linhas;
    for (const TLinhaGuiaEmpresa& g : GuiasSelecionadas(db, selecao)) linhas.push_back(g.linha);
    // Receipts with no guide answer the information "GR0087", not an error; the employer report
    // passes even an empty list on to its builder.
    if (linhas.empty()) return TResultadoRelatorio::Vazio("GR0087");
    return TREL_Padrao_Recolhimento::Monta(db, linhas, selecao.pis, kOrdemGuiasTrabalhador);
}

namespace {

TResultadoRelatorio MontaPelasOpcoes(const TFiltrosRelatorio& filtros, bool comprovantes) {
    TSelecaoGuias selecao;
    std::string erro;
    if (!LeSelecaoGuias(filtros, selecao, erro)) {
        TResultadoRelatorio r;
        r.texto = erro;
        r.erro = true;
        return r;
    }
    TIbxUtils& db = TAplicacao::Instancia().BD();
    return comprovantes ? MontaComprovantes(db, selecao) : MontaGuiasEmpresa(db, selecao);
}

// Registered during static initialisation of this file, so both reports are in the catalogue
// before main runs.
const RegistroRelatorio registroGuias({"guias-empresa", "guias de recolhimento dos empregadores, com código de barras",
                                       OpcoesSelecaoGuias(),
                                       [](const TFiltrosRelatorio& f) { return MontaPelasOpcoes(f, false); }});
const RegistroRelatorio registroComprovantes({"comprovantes-trabalhador",
                                              "comprovantes (ou demonstrativos) de recolhimento dos trabalhadores",
                                              OpcoesSelecaoGuias(),
                                              [](const TFiltrosRelatorio& f) { return MontaPelasOpcoes(f, true); }});

}  // namespace

}  // namespace quil
