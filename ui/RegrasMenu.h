#pragma once
// Which commands of the main window are offered, as plain functions of what is selected in
// the tree: the tab, the node's level and icon and a few counts of the tree. The window only
// copies the answers onto its actions, so the rules are tested without a display.
#include <string>

namespace quil::ui {

enum class Aba { Cadastro = 0, Movimento = 1 };

// Context menu of the tree for the selection.
enum class MenuContexto {
    Nenhum,
    CadastroRaiz,      // Novo › Empresa, Alterar, Excluir, Localizar
    CadastroEmpresa,   // Novo › Trabalhador, Alterar, Excluir, Localizar
    CadastroVinculo,   // Novo (disabled), Alterar, Excluir, Imprimir Guia Processada, Localizar
    Participar,        // Movimento, not participating (pmnParticipar)
    Desmarcar,         // Movimento, participating (pmnDesmarcar)
};

// What the rules look at. The counts are only read where they matter: the three "algum" flags
// on the root, the two employer counts on an employer.
struct SituacaoSelecao {
    Aba aba = Aba::Cadastro;
    int nivel = -1;    // 0 root, 1 employer, 2 link, 3 pending name confirmation; -1 nothing selected
    int icone = -1;
    bool algumFechado = false;       // some link entry in state 2 or 3
    bool algumParticipante = false;  // some link entry in state 1
    bool algumForaDoMovimento = false;  // some link entry in state 0
    int fechadosEmpresa = 0;         // the employer's link entries in state 2 or 3
    int filhosEmpresa = 0;           // the employer's link entries
};

struct EstadoItem {
    bool visivel = true;
    bool habilitado = true;
    // Why a visible item is off, for the status bar ("Disponível na aba Cadastro."); nullptr
    // when it is on. Not part of what the item is: equality looks at the two flags only.
    const char* motivo = nullptr;
    bool operator==(const EstadoItem& o) const { return visivel == o.visivel && habilitado == o.habilitado; }
};

// The selection-dependent commands (AtualizaMenus).
struct EstadoMenus {
    MenuContexto contexto = MenuContexto::Nenhum;
    // Actions shared by the main menu, the toolbar and the Cadastro context menus.
    EstadoItem incluirEmpresa, incluirTrabalhador, alterar, excluir;
    EstadoItem imprimirGuia;  // Cadastro, link menu
    EstadoItem localizar;     // the context menus' "&Localizar"
    // Movimento context menus.
    EstadoItem participar, participarTodos, desmarcar, desmarcarTodos, desmarcarTodosResp;
    EstadoItem retirarFechamento, simularTodos, simulacao;
};
EstadoMenus CalculaMenus(const SituacaoSelecao& s);

// The three items of the Editar menu, computed when the menu opens (AtualizaMenuEditar).
struct EstadoMenuEditar {
    EstadoItem marcar, desmarcar, retirar;
    bool emLote = false;  // on the root Marcar and Desmarcar act on every link
};
EstadoMenuEditar CalculaMenuEditar(const SituacaoSelecao& s);

// Toolbar buttons by tab: the Cadastro tab has them all; the Movimento tab keeps only
// "Importar Folha", "Relatórios", "Localizar", "Ajuda" and "Sair".
enum class BotaoBarra { Novo, Alterar, Excluir, ImportarFolha, Relatorios, Localizar, Ajuda, Sair };
bool BotaoBarraHabilitado(Aba aba, BotaoBarra botao);
// Why a toolbar button is off on the tab (nullptr when it is on).
const char* MotivoBotaoBarra(Aba aba, BotaoBarra botao);

// The collection frame's buttons and date field. Viewing shows "&Nova Abertura", "&Simulação"
// and "Fec&hamento" (the last two only with a collection open); editing swaps them for
// "&Salvar" and "&Cancelar" and opens the date field. While the closing job runs the frame is
// switched off (habilitado false) and none of its buttons answers.
struct EstadoBotoesAbertura {
    EstadoItem novaAbertura, simulacao, fechamento, salvar, cancelar;
    bool dataEditavel = false;
    bool operator==(const EstadoBotoesAbertura&) const = default;
};
EstadoBotoesAbertura CalculaBotoesAbertura(bool editando, bool aberto, bool habilitado);

// The payroll file dialog accepts only an existing file named "ZEVO.RE" in any case.
bool ArquivoFolhaAceito(const std::string& caminho);

}  // namespace quil::ui
