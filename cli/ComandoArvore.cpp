// quilctl arvore, marcar and desmarcar: the navigation tree as text, and the participation of
// links in the open collection with the same rules and messages as the window's tree.
#include <cstdio>
#include <string>
#include <vector>

#include "cli/Comandos.h"
#include "cli/Contexto.h"
#include "core/Formatacao.h"
#include "core/TMensagens.h"
#include "registry/TArvore.h"
#include "registry/TInconsistencia.h"
#include "registry/TResponsavel.h"
#include "registry/TVinculo.h"

namespace quil::cli {

namespace {

const char* const kItemImutavel = "O item selecionado não pode ser modificado.";

const char* const kUsoSelecao =
    "  --todos                                   todos os vínculos\n"
    "  --empresa TIPO NUMERO                     os vínculos de um empregador (TIPO 1 CNPJ, 2 CEI)\n"
    "  --vinculo TIPO NUMERO PIS CATEGORIA DATA  um vínculo (DATA de admissão DD/MM/AAAA)\n";

bool LeNumero(const std::string& texto, int64_t& numero) {
    std::string digitos;
    for (char c : texto) {
        if (c >= '0' && c <= '9') digitos += c;
        else if (c != '.' && c != '/' && c != '-') return false;
    }
    if (digitos.empty() || digitos.size() > 14) return false;
    numero = ParaInteiro64(digitos);
    return numero > 0;
}

struct Selecao {
    enum class Tipo { Todos, Empresa, Vinculo } tipo = Tipo::Todos;
    ChaveVinculo chave;  // type and number for an employer
};

bool LeSelecao(const std::vector<std::string>& args, Selecao& s) {
    if (args.size() == 1 && args[0] == "--todos") {
        s.tipo = Selecao::Tipo::Todos;
        return true;
    }
    auto tipo = [](const std::string& t, int& r) {
        if (t != "1" && t != "2") return false;
        r = t == "1" ? 1 : 2;
        return true;
    };
    if (args.size() == 3 && args[0] == "--empresa") {
        s.tipo = Selecao::Tipo::Empresa;
        return tipo(args[1], s.chave.TipoInscricao) && LeNumero(args[2], s.chave.Inscricao);
    }
    if (args.size() == 6 && args[0] == "--vinculo") {
        s.tipo = Selecao::Tipo::Vinculo;
        int64_t categoria = 0;
        if (!tipo(args[1], s.chave.TipoInscricao) || !LeNumero(args[2], s.chave.Inscricao) ||
            !LeNumero(args[3], s.chave.Pis) || !LeNumero(args[4], categoria) || categoria > 99)
            return false;
        s.chave.Categoria = static_cast<int>(categoria);
        s.chave.Admissao = TextoParaData(args[5]);
        return s.chave.Admissao > 0 && ProblemaData(s.chave.Admissao) == 0;
    }
    return false;
}

std::string Data(TDateTime d) { return EhNullDate(d) ? std::string("00/00/0000") : DataTela(d); }

// The key as the selection options take it, so that a script can feed it back.
std::string TextoChave(const ChaveVinculo& c) {
    char pis[24];
    std::snprintf(pis, sizeof pis, "%011lld", static_cast<long long>(c.Pis));
    return std::to_string(c.TipoInscricao) + " " + std::to_string(c.Inscricao) + " " + pis + " " +
           std::to_string(c.Categoria) + " " + Data(c.Admissao);
}

std::string NomeVinculo(TArvore& arvore, const ChaveVinculo& chave) {
    return arvore.Texto(arvore.NoVinculo(chave));
}

void MostraRecusa(TArvore& arvore, const ChaveVinculo& chave, const std::string& codigo) {
    std::printf("recusado\t%s\t%s\t%s\t%s\n", TextoChave(chave).c_str(), NomeVinculo(arvore, chave).c_str(),
                CodigoComPrefixo("FE", codigo).c_str(), TextoMensagem(codigo).c_str());
}

// Builds the tree and finds the selected node. Exit code on failure, 0 when found.
int Prepara(TArvore& arvore, const Selecao& s, IdNo& no) {
    if (!arvore.RecarregaArvore()) {
        std::fprintf(stderr, "Não foi possível montar a árvore: %s\n",
                     arvore.CodigoMensagem().empty() ? "não existe responsável cadastrado."
                                                     : TextoMensagem(arvore.CodigoMensagem()).c_str());
        return 1;
    }
    switch (s.tipo) {
    case Selecao::Tipo::Todos: no = arvore.NoRaiz(); break;
    case Selecao::Tipo::Empresa: no = arvore.NoEmpresa(s.chave.TipoInscricao, s.chave.Inscricao); break;
    case Selecao::Tipo::Vinculo: no = arvore.NoVinculo(s.chave); break;
    }
    if (no == kSemNo) {
        std::fprintf(stderr, "%s não encontrado.\n",
                     s.tipo == Selecao::Tipo::Vinculo ? "Vínculo" : "Empregador");
        return 1;
    }
    return 0;
}

int Arvore(const std::vector<std::string>& args) {
    if (!args.empty()) {
        std::fprintf(stderr, "Uso: quilctl arvore\n");
        return 2;
    }
    if (!AbrePrograma()) return 1;
    int saida = 0;
    {
        TArvore& arvore = TArvore::Instancia();
        if (!arvore.RecarregaArvore()) {
            std::fprintf(stderr, "Árvore vazia: %s\n",
                         arvore.CodigoMensagem().empty() ? "não existe responsável cadastrado."
                                                         : TextoMensagem(arvore.CodigoMensagem()).c_str());
            saida = 1;
        } else {
            // Depth first in the order the view shows: siblings sorted by text.
            auto lock = arvore.Trava();
            std::vector<IdNo> pilha;
            for (int i = arvore.QuantidadeFilhos(kSemNo) - 1; i >= 0; --i) pilha.push_back(arvore.Filho(kSemNo, i));
            while (!pilha.empty()) {
                const IdNo no = pilha.back();
                pilha.pop_back();
                TRecArvore e;
                arvore.EntradaDoNo(no, e);
                const int nivel = arvore.Nivel(no);
                std::string chave;
                if (e.TipoNo == tnVinculo || e.TipoNo == tnConfirmacao) chave = TextoChave(e.Chave());
                else chave = std::to_string(e.TipoInscricao) + " " + std::to_string(e.Inscricao);
                std::printf("%s%s\t%c\t%d\t%d\t%s\n", std::string(2 * nivel, ' ').c_str(), arvore.Texto(no).c_str(),
                            e.TipoNo, e.Estado, arvore.Icone(no), chave.c_str());
                for (int i = arvore.QuantidadeFilhos(no) - 1; i >= 0; --i) pilha.push_back(arvore.Filho(no, i));
            }
        }
    }
    return saida;
}

// The account-situation question of the tree, answered by --sim / --nao.
bool PerguntaSituacaoConta(TArvore& arvore, IdNo no, int modo) {
    const std::string codigo = arvore.VerificaSituacaoConta(no, modo);
    if (codigo.empty()) return true;
    return MostraMensagem(CodigoComPrefixo("FE", codigo), mtConfirmacao, kBotoesSimNao, mbSim) == mrSim;
}

int Marca(TArvore& arvore, const Selecao& s, IdNo no) {
    const int icone = arvore.Icone(no);
    if (s.tipo != Selecao::Tipo::Todos && (icone == icVinculoFechado || icone == icEmpresaFechada)) {
        std::fprintf(stderr, "%s\n", kItemImutavel);
        return 1;
    }
    if (EhNullDate(TAplicacao::Instancia().DataPagamento())) {
        MostraMensagem("FE0062", s.tipo == Selecao::Tipo::Todos ? mtInformacao : mtErro, kBotoesOK, mbOK);
        return 1;
    }
    if (s.tipo == Selecao::Tipo::Vinculo) {
        const bool inclui = PerguntaSituacaoConta(arvore, no, 2);
        if (arvore.MarcaVinculo(no, inclui)) {
            std::printf("marcado\t%s\t%s\n", TextoChave(s.chave).c_str(), arvore.Texto(no).c_str());
            return 0;
        }
        if (arvore.CodigoMensagem().empty()) std::printf("não marcado\t%s\t%s\n", TextoChave(s.chave).c_str(),
                                                          arvore.Texto(no).c_str());
        else MostraRecusa(arvore, s.chave, arvore.CodigoMensagem());
        return 1;
    }
    // Bulk markings record their refusals again from scratch, as the window does.
    LimpaInconsistenciasArquivo(arvore.BD(), naRescisao);
    const bool todos = s.tipo == Selecao::Tipo::Todos;
    const bool inclui = PerguntaSituacaoConta(arvore, no, todos ? 0 : 1);
    TResponsavel responsavel(arvore.BD());
    responsavel.CarregaResponsavel();
    TRelatorioMarcacao relatorio;
    const bool semRecusa = todos ? arvore.MarcaTodos(inclui, &responsavel, &relatorio)
                                 : arvore.MarcaEmpresa(no, inclui, &responsavel, &relatorio);
    for (const ChaveVinculo& c : relatorio.Marcados)
        std::printf("marcado\t%s\t%s\n", TextoChave(c).c_str(), NomeVinculo(arvore, c).c_str());
    for (const TRecusaParticipacao& r : relatorio.Recusas) MostraRecusa(arvore, r.Chave, r.Codigo);
    std::fprintf(stderr, "%zu vínculo(s) marcado(s), %zu recusa(s).\n", relatorio.Marcados.size(),
                 relatorio.Recusas.size());
    return semRecusa ? 0 : 1;
}

// Links in state 1 under the node (all of them for the root).
std::vector<ChaveVinculo> Participantes(TArvore& arvore, IdNo no) {
    std::vector<ChaveVinculo> r;
    auto lock = arvore.Trava();
    std::vector<IdNo> pilha{no};
    while (!pilha.empty()) {
        const IdNo n = pilha.back();
        pilha.pop_back();
        TRecArvore e;
        if (arvore.EntradaDoNo(n, e) && e.TipoNo == tnVinculo && e.Estado == 1) r.push_back(e.Chave());
        for (int i = 0; i < arvore.QuantidadeFilhos(n); ++i) pilha.push_back(arvore.Filho(n, i));
    }
    return r;
}

int Desmarca(TArvore& arvore, const Selecao& s, IdNo no) {
    const int icone = arvore.Icone(no);
    if (s.tipo != Selecao::Tipo::Todos && (icone == icVinculoFechado || icone == icEmpresaFechada ||
                                           icone == icVinculoProcessado)) {
        std::fprintf(stderr, "%s\n", kItemImutavel);
        return 1;
    }
    const std::vector<ChaveVinculo> antes = Participantes(arvore, no);
    switch (s.tipo) {
    case Selecao::Tipo::Todos: arvore.DesmarcaTodos({emParticipante}); break;
    case Selecao::Tipo::Empresa: arvore.DesmarcaEmpresa(no, {emParticipante}); break;
    case Selecao::Tipo::Vinculo:
        if (!antes.empty()) arvore.DesmarcaVinculo(no);
        break;
    }
    int n = 0;
    for (const ChaveVinculo& c : antes) {
        TRecArvore e;
        if (arvore.EntradaDoNo(arvore.NoVinculo(c), e) && e.Estado == emForaDoMovimento) {
            std::printf("desmarcado\t%s\t%s\n", TextoChave(c).c_str(), NomeVinculo(arvore, c).c_str());
            ++n;
        }
    }
    std::fprintf(stderr, "%d vínculo(s) desmarcado(s).\n", n);
    return 0;
}

int Participacao(const std::vector<std::string>& args, bool marcar) {
    Selecao s;
    if (!LeSelecao(args, s)) {
        std::fprintf(stderr, "Uso: quilctl %s --todos | --empresa TIPO NUMERO | --vinculo TIPO NUMERO PIS CATEGORIA DATA\n%s",
                     marcar ? "marcar" : "desmarcar", kUsoSelecao);
        return 2;
    }
    if (!AbrePrograma()) return 1;
    int saida;
    try {
        TArvore& arvore = TArvore::Instancia();
        IdNo no = kSemNo;
        saida = Prepara(arvore, s, no);
        if (saida == 0) saida = marcar ? Marca(arvore, s, no) : Desmarca(arvore, s, no);
    } catch (const EBancoDados& e) {
        // Nothing was kept: the operation rolled back as a whole.
        std::fprintf(stderr, "%s (%s)\n", TextoMensagem("0144").c_str(), e.what());
        saida = 1;
    }
    return saida;
}

int Marcar(const std::vector<std::string>& args) { return Participacao(args, true); }
int Desmarcar(const std::vector<std::string>& args) { return Participacao(args, false); }

RegistroComando r1("arvore", "arvore",
                   "mostra a árvore: nível (recuo), texto, tipo, estado, ícone e chave", Arvore);
RegistroComando r2("marcar", "marcar --todos|--empresa|--vinculo ...",
                   "marca vínculos para participar do movimento (saída 1 com recusas)", Marcar);
RegistroComando r3("desmarcar", "desmarcar --todos|--empresa|--vinculo ...",
                   "retira vínculos da participação no movimento", Desmarcar);

}  // namespace

}  // namespace quil::cli
