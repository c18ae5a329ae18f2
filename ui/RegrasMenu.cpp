/*
 * Derives the state of the main window's menu, popup and toolbar items from the tree selection and
 * the active tab. Each EstadoItem carries visibility, enablement and a status-bar reason. The
 * compute functions first set visibility and enablement, then pass items through Explica. Explica
 * gives a reason only to a visible, disabled item that lacks one. The first reason given sticks,
 * so the order of Explica calls sets priority: the tab-wide reason beats selection-specific ones.
 */
#include "ui/RegrasMenu.h"

#include "files/TTarefaFolha.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace quil::ui {

namespace {

// Depths of SituacaoSelecao::nivel; a negative level is handled as nothing selected.
constexpr int kRaiz = 0, kEmpresa = 1, kVinculo = 2, kConfirmacao = 3;
// Icons of the tree's image list that the rules test.
constexpr int kEmpresaParticipante = 9, kVinculoParticipante = 11, kVinculoFechado = 23, kEmpresaFechada = 24,
              kVinculoProcessado = 25;

// Three icons count as closed, so a processed link is locked like a closed one.
bool Fechado(int icone) {
    return icone == kVinculoFechado || icone == kEmpresaFechada || icone == kVinculoProcessado;
}
bool Participante(int icone) { return icone == kEmpresaParticipante || icone == kVinculoParticipante; }

// Hidden and disabled; Explica skips hidden items, so these never carry a reason.
constexpr EstadoItem kOculto{false, false};

// Why an item is off, as the status bar tells it.
constexpr const char* kSoCadastro = "Disponível na aba Cadastro.";
constexpr const char* kSelecioneRaiz = "Selecione o responsável (a raiz da árvore) para incluir uma empresa.";
constexpr const char* kSelecioneEmpresa = "Selecione uma empresa para incluir um trabalhador.";
constexpr const char* kSelecioneEmpresaOuVinculo = "Selecione uma empresa ou um trabalhador.";
constexpr const char* kFechadoAlterar = "Movimento fechado: retire o fechamento para alterar.";
constexpr const char* kFechadoMarcar = "Movimento fechado: retire o fechamento antes de marcar a participação.";
constexpr const char* kNomePendente = "Confirme antes o nome pendente do trabalhador.";
constexpr const char* kEmpresaSemVinculos = "A empresa não tem trabalhadores.";
constexpr const char* kTodosMarcados = "Todos os trabalhadores já participam do movimento ou estão fechados.";
constexpr const char* kNenhumFechado = "Nenhum trabalhador com movimento fechado.";
constexpr const char* kNenhumParticipante = "Nenhum trabalhador participa do movimento.";
constexpr const char* kSoGuiaProcessada = "Só para trabalhador com guia processada pela KORVA.";
constexpr const char* kSemSelecao = "Selecione um item da árvore.";
constexpr const char* kSemColeta = "Nenhuma coleta aberta: informe a data de recolhimento em Nova Abertura.";
constexpr const char* kFechamentoEmCurso = "Aguarde o fim do fechamento.";

// Gives the reason to an item left off without one.
void Explica(EstadoItem& e, const char* motivo) {
    // Only fills a missing reason, so of several calls on one item the first that applies wins.
    if (e.visivel && !e.habilitado && !e.motivo) e.motivo = motivo;
}

}  // namespace

EstadoMenus CalculaMenus(const SituacaoSelecao& s) {
    EstadoMenus m;
    if (s.nivel < 0) {
        // An empty tree: nothing to act on but the search.
        m.incluirEmpresa = m.incluirTrabalhador = m.alterar = m.excluir = m.imprimirGuia = kOculto;
        m.participar = m.participarTodos = m.desmarcar = m.desmarcarTodos = m.desmarcarTodosResp = kOculto;
        m.retirarFechamento = m.simularTodos = m.simulacao = kOculto;
        return m;
    }
    const bool cadastro = s.aba == Aba::Cadastro;
    if (cadastro) {
        m.contexto = s.nivel == kRaiz      ? MenuContexto::CadastroRaiz
                     : s.nivel == kEmpresa ? MenuContexto::CadastroEmpresa
                                           : MenuContexto::CadastroVinculo;
        // Guide printing needs link depth or deeper and the processed-link icon.
        m.imprimirGuia.habilitado = s.nivel >= kVinculo && s.icone == kVinculoProcessado;
        m.participar = m.participarTodos = m.desmarcar = m.desmarcarTodos = m.desmarcarTodosResp = kOculto;
        m.retirarFechamento = m.simularTodos = m.simulacao = kOculto;
    } else {
        m.imprimirGuia = kOculto;
        m.retirarFechamento.habilitado = false;
        if (s.nivel == kRaiz) {
            m.participar = kOculto;
            // At the root, lifting closure, simulating everyone and marking everyone each follow
            // one tree-wide flag.
            m.retirarFechamento.habilitado = s.algumFechado;
            m.simularTodos.habilitado = s.algumParticipante;
            m.participarTodos.habilitado = s.algumForaDoMovimento;
            // Unmarking everyone is offered only when someone takes part.
            m.desmarcarTodos.visivel = m.desmarcarTodosResp.visivel = m.simularTodos.habilitado;
        } else {
            m.participarTodos = m.desmarcarTodos = m.desmarcarTodosResp = m.simularTodos = kOculto;
        }
        // A participating item's popup offers unmarking; any other offers marking.
        if (Participante(s.icone)) {
            m.contexto = MenuContexto::Desmarcar;
            if (s.nivel == kEmpresa) m.retirarFechamento.habilitado = s.fechadosEmpresa > 0;
        } else {
            m.contexto = MenuContexto::Participar;
            // At confirmation depth, marking and locating stay off until the pending name is
            // confirmed.
            if (s.nivel == kConfirmacao) m.participar.habilitado = m.localizar.habilitado = false;
            if (Fechado(s.icone)) {
                m.participar.habilitado = false;
                // A closed item offers lifting the closure instead of marking.
                m.retirarFechamento.habilitado = true;
            } else if (s.nivel == kEmpresa) {
                // An employer can be marked only with workers, and its closure lifted only when
                // some are closed.
                m.participar.habilitado = s.filhosEmpresa > 0;
                m.retirarFechamento.habilitado = s.fechadosEmpresa > 0;
            }
        }
    }
    // These hold on both tabs, so outside Cadastro all four end disabled.
    m.incluirEmpresa.habilitado = cadastro && s.nivel == kRaiz;
    m.incluirTrabalhador.habilitado = cadastro && s.nivel == kEmpresa;
    m.alterar.habilitado = cadastro && !Fechado(s.icone);
    m.excluir.habilitado = cadastro && (s.nivel == kEmpresa || s.nivel == kVinculo);

    // The tab reason goes first. On the movement tab with an employer selected, adding a worker
    // reads "Disponível na aba Cadastro." instead of the selection hint.
    for (EstadoItem* e : {&m.incluirEmpresa, &m.incluirTrabalhador, &m.alterar, &m.excluir})
        if (!cadastro) Explica(*e, kSoCadastro);
    Explica(m.incluirEmpresa, kSelecioneRaiz);
    Explica(m.incluirTrabalhador, kSelecioneEmpresa);
    Explica(m.alterar, kFechadoAlterar);
    Explica(m.excluir, kSelecioneEmpresaOuVinculo);
    Explica(m.imprimirGuia, kSoGuiaProcessada);
    // Runs before the general marking reason so the pending-name text wins at this depth.
    if (s.nivel == kConfirmacao) {
        Explica(m.participar, kNomePendente);
        Explica(m.localizar, kNomePendente);
    }
    // Hidden items get nothing here; a closed icon gets the closure reason, others the no-workers
    // one.
    Explica(m.participar, Fechado(s.icone) ? kFechadoMarcar : kEmpresaSemVinculos);
    Explica(m.participarTodos, kTodosMarcados);
    Explica(m.retirarFechamento, kNenhumFechado);
    Explica(m.simularTodos, kNenhumParticipante);
    Explica(m.simulacao, kNenhumParticipante);
    return m;
}

EstadoMenuEditar CalculaMenuEditar(const SituacaoSelecao& s) {
    EstadoMenuEditar e;
    // The edit menu's three items exist only on the movement tab.
    if (s.aba != Aba::Movimento) {
        e.marcar = e.desmarcar = e.retirar = kOculto;
        return e;
    }
    if (s.nivel < 0) {
        // With nothing selected all three are off, and any that show get the select-an-item
        // reason.
        e.marcar.habilitado = e.desmarcar.habilitado = e.retirar.habilitado = false;
        for (EstadoItem* i : {&e.marcar, &e.desmarcar, &e.retirar}) Explica(*i, kSemSelecao);
        return e;
    }
    if (s.nivel == kRaiz) {
        // At the root only lifting is judged; marking and unmarking keep their defaults, with
        // emLote set.
        e.emLote = true;
        e.retirar.habilitado = s.algumFechado;
        Explica(e.retirar, kNenhumFechado);
        return e;
    }
    e.marcar.visivel = !Participante(s.icone);
    e.desmarcar.visivel = Participante(s.icone);
    // At a link only the closed-link icon allows lifting, not the processed one. Marking is the
    // opposite: an employer with 2 closed workers enables lifting and disables marking.
    e.retirar.habilitado = s.nivel == kEmpresa ? s.fechadosEmpresa > 0 : s.icone == kVinculoFechado;
    e.marcar.habilitado = !e.retirar.habilitado;
    Explica(e.marcar, kFechadoMarcar);
    Explica(e.retirar, kNenhumFechado);
    return e;
}

bool BotaoBarraHabilitado(Aba aba, BotaoBarra botao) {
    // Cadastro enables every toolbar button; other tabs only the five listed.
    if (aba == Aba::Cadastro) return true;
    switch (botao) {
    case BotaoBarra::ImportarFolha:
    case BotaoBarra::Relatorios:
    case BotaoBarra::Localizar:
    case BotaoBarra::Ajuda:
    case BotaoBarra::Sair: return true;
    default: return false;
    }
}

const char* MotivoBotaoBarra(Aba aba, BotaoBarra botao) {
    // An enabled button has no reason; a disabled one is always a tab restriction.
    return BotaoBarraHabilitado(aba, botao) ? nullptr : kSoCadastro;
}

EstadoBotoesAbertura CalculaBotoesAbertura(bool editando, bool aberto, bool habilitado) {
    EstadoBotoesAbertura e;
    const EstadoItem oculto{false, false};
    // While editing, only save and cancel show, both following habilitado, which also governs the
    // date field.
    if (editando) {
        e.novaAbertura = e.simulacao = e.fechamento = oculto;
        e.salvar = e.cancelar = EstadoItem{true, habilitado};
        e.dataEditavel = habilitado;
        Explica(e.salvar, kFechamentoEmCurso);
        Explica(e.cancelar, kFechamentoEmCurso);
        return e;
    }
    e.salvar = e.cancelar = oculto;
    e.novaAbertura = EstadoItem{true, habilitado};
    // Simulation and closing also need an open collection. With habilitado true and aberto false
    // they read kSemColeta, while new opening stays on.
    e.simulacao = e.fechamento = EstadoItem{true, habilitado && aberto};
    for (EstadoItem* i : {&e.novaAbertura, &e.simulacao, &e.fechamento})
        Explica(*i, habilitado ? kSemColeta : kFechamentoEmCurso);
    return e;
}

bool ArquivoFolhaAceito(const std::string& caminho) { return NomeArquivoFolhaAceito(caminho); }

}  // namespace quil::ui
