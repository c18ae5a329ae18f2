// The main window's command rules: which items the tree's selection offers on each tab, the
// Editar menu, the toolbar by tab and the payroll file dialog's name rule.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "support/BancoTeste.h"
#include "ui/RegrasMenu.h"

using namespace quil::ui;

namespace {

// Shorthand for the expected item states in the case tables below.
constexpr EstadoItem L{true, true};    // visible and enabled
constexpr EstadoItem D{true, false};   // visible, disabled
constexpr EstadoItem O{false, false};  // hidden (whether enabled does not matter then)

// Maps an item name to its member of EstadoMenus. An unknown name throws, so a typo in a case
// fails the test instead of checking nothing. "retirar" maps to retirarFechamento.
const EstadoItem& Item(const EstadoMenus& m, const std::string& nome) {
    // A static table built once, pairing each name with a pointer to a member.
    static const std::vector<std::pair<std::string, EstadoItem EstadoMenus::*>> itens = {
        {"incluirEmpresa", &EstadoMenus::incluirEmpresa}, {"incluirTrabalhador", &EstadoMenus::incluirTrabalhador},
        {"alterar", &EstadoMenus::alterar},               {"excluir", &EstadoMenus::excluir},
        {"imprimirGuia", &EstadoMenus::imprimirGuia},     {"localizar", &EstadoMenus::localizar},
        {"participar", &EstadoMenus::participar},         {"participarTodos", &EstadoMenus::participarTodos},
        {"desmarcar", &EstadoMenus::desmarcar},           {"desmarcarTodos", &EstadoMenus::desmarcarTodos},
        {"desmarcarTodosResp", &EstadoMenus::desmarcarTodosResp},
        {"retirar", &EstadoMenus::retirarFechamento},     {"simularTodos", &EstadoMenus::simularTodos},
        {"simulacao", &EstadoMenus::simulacao},
    };
    for (const auto& [n, p] : itens)
        if (n == nome) return m.*p;
    throw std::invalid_argument(nome);
}

// A selection with only the tab, the tree level and the icon set; every other field keeps its
// default.
SituacaoSelecao Sel(Aba aba, int nivel, int icone) {
    SituacaoSelecao s;
    s.aba = aba;
    s.nivel = nivel;
    s.icone = icone;
    return s;
}
// The root of the Movimento tab (level 0, icon 0), with the three flags that say whether any link
// is closed, participating or outside the collection.
SituacaoSelecao Raiz(bool fechado, bool participante, bool fora) {
    SituacaoSelecao s = Sel(Aba::Movimento, 0, 0);
    s.algumFechado = fechado;
    s.algumParticipante = participante;
    s.algumForaDoMovimento = fora;
    return s;
}
// An employer node (level 1), with its count of links and how many of them are closed.
SituacaoSelecao Empresa(Aba aba, int icone, int filhos, int fechados) {
    SituacaoSelecao s = Sel(aba, 1, icone);
    s.filhosEmpresa = filhos;
    s.fechadosEmpresa = fechados;
    return s;
}

// Only the items listed in esperado are checked; an item left out of a case may have any state.
struct CasoMenus {
    const char* nome;
    SituacaoSelecao s;
    MenuContexto contexto;
    std::vector<std::pair<std::string, EstadoItem>> esperado;
};

const auto C = Aba::Cadastro;
const auto M = Aba::Movimento;

// Each case names the selection it stands for. For example, "cadastro empregador fechado" (icon
// 24, 3 of 3 links closed) expects alterar disabled while excluir and incluirTrabalhador stay
// enabled.
const std::vector<CasoMenus> kCasos = {
    {"cadastro raiz", Sel(C, 0, 0), MenuContexto::CadastroRaiz,
     {{"incluirEmpresa", L}, {"incluirTrabalhador", D}, {"alterar", L}, {"excluir", D}, {"localizar", L},
      {"participar", O}, {"retirar", O}}},
    {"cadastro empregador", Empresa(C, 1, 3, 0), MenuContexto::CadastroEmpresa,
     {{"incluirEmpresa", D}, {"incluirTrabalhador", L}, {"alterar", L}, {"excluir", L}}},
    {"cadastro empregador fechado", Empresa(C, 24, 3, 3), MenuContexto::CadastroEmpresa,
     {{"alterar", D}, {"excluir", L}, {"incluirTrabalhador", L}}},
    {"cadastro vinculo fora", Sel(C, 2, 3), MenuContexto::CadastroVinculo,
     {{"alterar", L}, {"excluir", L}, {"imprimirGuia", D}, {"incluirEmpresa", D}, {"incluirTrabalhador", D}}},
    {"cadastro vinculo fechado", Sel(C, 2, 23), MenuContexto::CadastroVinculo,
     {{"alterar", D}, {"excluir", L}, {"imprimirGuia", D}}},
    {"cadastro guia processada", Sel(C, 2, 25), MenuContexto::CadastroVinculo,
     {{"alterar", D}, {"imprimirGuia", L}}},
    {"movimento raiz sem participantes", Raiz(false, false, true), MenuContexto::Participar,
     {{"participar", O}, {"participarTodos", L}, {"desmarcarTodosResp", O}, {"desmarcarTodos", O},
      {"simularTodos", D}, {"retirar", D}, {"alterar", D}, {"excluir", D}, {"incluirEmpresa", D}}},
    {"movimento raiz com participantes e fechados", Raiz(true, true, false), MenuContexto::Participar,
     {{"participarTodos", D}, {"desmarcarTodosResp", L}, {"desmarcarTodos", L}, {"simularTodos", L},
      {"retirar", L}}},
    {"movimento empregador participante com fechados", Empresa(M, 9, 4, 2), MenuContexto::Desmarcar,
     {{"desmarcar", L}, {"retirar", L}, {"simulacao", L}, {"participarTodos", O}, {"desmarcarTodos", O},
      {"simularTodos", O}, {"localizar", L}}},
    {"movimento empregador participante sem fechados", Empresa(M, 9, 4, 0), MenuContexto::Desmarcar,
     {{"retirar", D}}},
    {"movimento empregador sem vinculos", Empresa(M, 1, 0, 0), MenuContexto::Participar,
     {{"participar", D}, {"retirar", D}}},
    {"movimento empregador com vinculos", Empresa(M, 1, 2, 1), MenuContexto::Participar,
     {{"participar", L}, {"retirar", L}, {"desmarcarTodosResp", O}}},
    {"movimento empregador fechado", Empresa(M, 24, 2, 2), MenuContexto::Participar,
     {{"participar", D}, {"retirar", L}}},
    {"movimento vinculo fora", Sel(M, 2, 3), MenuContexto::Participar, {{"participar", L}, {"retirar", D}}},
    {"movimento vinculo participante", Sel(M, 2, 11), MenuContexto::Desmarcar,
     {{"desmarcar", L}, {"retirar", D}}},
    {"movimento vinculo fechado", Sel(M, 2, 23), MenuContexto::Participar, {{"participar", D}, {"retirar", L}}},
    {"movimento guia processada", Sel(M, 2, 25), MenuContexto::Participar,
     {{"participar", D}, {"retirar", L}, {"imprimirGuia", O}}},
    {"movimento confirmacao pendente", Sel(M, 3, 16), MenuContexto::Participar,
     {{"participar", D}, {"localizar", D}, {"retirar", D}}},
    {"nada selecionado", Sel(M, -1, -1), MenuContexto::Nenhum,
     {{"participar", O}, {"alterar", O}, {"retirar", O}, {"localizar", L}}},
};

// For each case, the context is compared as an int, and then each listed item is compared.
TEST(RegrasMenu, MenusDaSelecaoPorAbaNivelIconeEContagens) {
    for (const CasoMenus& c : kCasos) {
        SCOPED_TRACE(c.nome);
        const EstadoMenus m = CalculaMenus(c.s);
        EXPECT_EQ(static_cast<int>(m.contexto), static_cast<int>(c.contexto));
        for (const auto& [nome, e] : c.esperado) {
            const EstadoItem& obtido = Item(m, nome);
            EXPECT_EQ(obtido.visivel, e.visivel) << nome;
            // The enabled flag is compared only for items expected visible, as the O constant
            // says.
            if (e.visivel) EXPECT_EQ(obtido.habilitado, e.habilitado) << nome;
        }
    }
}

struct CasoEditar {
    const char* nome;
    SituacaoSelecao s;
    EstadoItem marcar, desmarcar, retirar;
    bool emLote;
};

// Here whole EstadoItem values are compared, so the enabled flag of a hidden item counts too:
// {false, false} and {false, true} differ. Only the two root cases expect emLote to be true.
TEST(RegrasMenu, MenuEditar) {
    const std::vector<CasoEditar> casos = {
        {"cadastro", Sel(C, 2, 3), O, O, O, false},
        {"raiz com fechados", Raiz(true, false, true), L, L, L, true},
        {"raiz sem fechados", Raiz(false, true, true), L, L, D, true},
        {"empregador participante com fechados", Empresa(M, 9, 3, 1), {false, false}, L, L, false},
        {"empregador sem fechados", Empresa(M, 1, 3, 0), L, {false, true}, D, false},
        {"empregador fechado", Empresa(M, 24, 3, 3), D, {false, true}, L, false},
        {"vinculo fechado", Sel(M, 2, 23), D, {false, true}, L, false},
        {"guia processada", Sel(M, 2, 25), L, {false, true}, D, false},
        {"vinculo participante", Sel(M, 2, 11), {false, true}, L, D, false},
    };
    for (const CasoEditar& c : casos) {
        SCOPED_TRACE(c.nome);
        const EstadoMenuEditar e = CalculaMenuEditar(c.s);
        EXPECT_EQ(e.marcar, c.marcar);
        EXPECT_EQ(e.desmarcar, c.desmarcar);
        EXPECT_EQ(e.retirar, c.retirar);
        EXPECT_EQ(e.emLote, c.emLote);
    }
}

// On Cadastro every button is enabled. On Movimento, Novo, Alterar and Excluir are off and the
// general buttons stay on.
TEST(RegrasMenu, BarraDoMovimentoGuardaSoOsBotoesGerais) {
    const std::vector<std::pair<BotaoBarra, bool>> movimento = {
        {BotaoBarra::Novo, false},         {BotaoBarra::Alterar, false},   {BotaoBarra::Excluir, false},
        {BotaoBarra::ImportarFolha, true}, {BotaoBarra::Relatorios, true}, {BotaoBarra::Localizar, true},
        {BotaoBarra::Ajuda, true},         {BotaoBarra::Sair, true},
    };
    for (const auto& [botao, habilitado] : movimento) {
        EXPECT_TRUE(BotaoBarraHabilitado(Aba::Cadastro, botao));
        EXPECT_EQ(BotaoBarraHabilitado(Aba::Movimento, botao), habilitado) << static_cast<int>(botao);
    }
}

// The collection frame: {editing, collection open, switched on} → Nova Abertura, Simulação,
// Fechamento, Salvar, Cancelar, date editable.
TEST(RegrasMenu, BotoesDaAbertura) {
    // One row of the frame's state table: the three inputs, followed by the expected states of the
    // buttons and of the date field.
    struct Caso {
        bool editando, aberto, habilitado;
        EstadoItem nova, simulacao, fechamento, salvar, cancelar;
        bool data;
    };
    // Editing hides Nova, Simulação and Fechamento, shows Salvar and Cancelar and lets the date be
    // edited. Outside editing, a closed collection disables Simulação and Fechamento but not Nova,
    // and switching off disables all three.
    const std::vector<Caso> casos = {
        {false, true, true, L, L, L, O, O, false},
        {false, false, true, L, D, D, O, O, false},
        {false, true, false, D, D, D, O, O, false},   // the closing job runs
        {true, true, true, O, O, O, L, L, true},
        {true, false, true, O, O, O, L, L, true},
    };
    for (const Caso& c : casos) {
        const EstadoBotoesAbertura e = CalculaBotoesAbertura(c.editando, c.aberto, c.habilitado);
        const EstadoBotoesAbertura esperado{c.nova, c.simulacao, c.fechamento, c.salvar, c.cancelar, c.data};
        // The three input flags are streamed together, so "011" means not editing, collection
        // open, switched on.
        EXPECT_EQ(e, esperado) << c.editando << c.aberto << c.habilitado;
    }
}

// Only an existing regular file named ZEVO.RE is accepted, whatever its case. A .bak suffix,
// another name, a missing path, a folder with that name and an empty path are all refused.
TEST(RegrasMenu, DialogoDaFolhaAceitaSoZevoReExistente) {
    // File names are appended straight to Caminho() to build each path.
    quil::teste::PastaTemporaria pasta;
    const std::string p = pasta.Caminho();
    // Each temporary ofstream writes its byte and closes at the end of its statement, so the file
    // exists before the checks.
    std::ofstream(p + "zevo.re") << "x";
    std::ofstream(p + "ZEVO.RE.bak") << "x";
    std::ofstream(p + "OUTRO.RE") << "x";
    // A folder that has the accepted name, to show that the name alone is not enough.
    std::filesystem::create_directories(p + "sub/ZEVO.RE");
    EXPECT_TRUE(ArquivoFolhaAceito(p + "zevo.re"));
    EXPECT_FALSE(ArquivoFolhaAceito(p + "ZEVO.RE.bak"));
    EXPECT_FALSE(ArquivoFolhaAceito(p + "OUTRO.RE"));
    EXPECT_FALSE(ArquivoFolhaAceito(p + "falta/ZEVO.RE"));
    EXPECT_FALSE(ArquivoFolhaAceito(p + "sub/ZEVO.RE"));  // a folder
    EXPECT_FALSE(ArquivoFolhaAceito(""));
}

}  // namespace

// Every item that is shown but off says why, whatever the selection; a few reasons by name.
TEST(RegrasMenu, ItemDesabilitadoDizPorque) {
    // Two tabs, five levels (-1 to 3), seven icons and two counts give 140 selections.
    std::vector<SituacaoSelecao> situacoes;
    for (Aba aba : {Aba::Cadastro, Aba::Movimento})
        for (int nivel = -1; nivel <= 3; ++nivel)
            for (int icone : {0, 3, 9, 11, 23, 24, 25})
                for (int contagem : {0, 2}) {
                    SituacaoSelecao s = Sel(aba, nivel, icone);
                    // A count of 0 sets every flag and count to false or zero; a count of 2 sets
                    // every flag to true and sets both counts to 2.
                    s.algumFechado = s.algumParticipante = s.algumForaDoMovimento = contagem > 0;
                    s.filhosEmpresa = s.fechadosEmpresa = contagem;
                    situacoes.push_back(s);
                }
    for (const SituacaoSelecao& s : situacoes) {
        SCOPED_TRACE(std::to_string(static_cast<int>(s.aba)) + "/" + std::to_string(s.nivel) + "/" +
                     std::to_string(s.icone) + "/" + std::to_string(s.filhosEmpresa));
        const EstadoMenus m = CalculaMenus(s);
        for (const char* nome : {"incluirEmpresa", "incluirTrabalhador", "alterar", "excluir", "imprimirGuia",
                                 "localizar", "participar", "participarTodos", "desmarcar", "desmarcarTodos",
                                 "desmarcarTodosResp", "retirar", "simularTodos", "simulacao"}) {
            const EstadoItem& e = Item(m, nome);
            // The rule: an item that is shown but disabled must give a reason, and an enabled item
            // must give none. Hidden items are not checked.
            if (e.visivel && !e.habilitado) EXPECT_NE(e.motivo, nullptr) << nome;
            if (e.habilitado) EXPECT_EQ(e.motivo, nullptr) << nome;
        }
        const EstadoMenuEditar ed = CalculaMenuEditar(s);
        // For the Editar menu only the first half of the rule is checked.
        for (const EstadoItem* e : {&ed.marcar, &ed.desmarcar, &ed.retirar})
            if (e->visivel && !e->habilitado) EXPECT_NE(e->motivo, nullptr);
    }
    // The exact text for alterar on the Movimento tab. The checks after it look only for a word
    // inside the reason.
    EXPECT_STREQ(CalculaMenus(Sel(Aba::Movimento, 2, 11)).alterar.motivo, "Disponível na aba Cadastro.");
    EXPECT_NE(std::string(CalculaMenus(Sel(Aba::Cadastro, 2, 23)).alterar.motivo).find("fechado"), std::string::npos);
    EXPECT_NE(std::string(CalculaMenus(Raiz(false, false, true)).simularTodos.motivo).find("participa"),
              std::string::npos);
    EXPECT_NE(std::string(CalculaBotoesAbertura(false, false, true).fechamento.motivo).find("Nenhuma coleta"),
              std::string::npos);
    // The toolbar gives the same reason for Novo on Movimento, and no reason on Cadastro, where
    // the button is enabled.
    EXPECT_STREQ(MotivoBotaoBarra(Aba::Movimento, BotaoBarra::Novo), "Disponível na aba Cadastro.");
    EXPECT_EQ(MotivoBotaoBarra(Aba::Cadastro, BotaoBarra::Novo), nullptr);
}
