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
#include "registry/TParticipacao.h"

namespace quil::cli {

namespace {

const char* const kItemImutavel = "O item selecionado não pode ser modificado.";

const char* const kUsoSelecao =
    "  --todos                                   todos os vínculos\n"
    "  --empresa TIPO NUMERO                     os vínculos de um empregador (TIPO 1 CNPJ, 2 CEI)\n"
    "  --vinculo TIPO NUMERO PIS CATEGORIA DATA  um vínculo (DATA de admissão DD/MM/AAAA)\n";

// Keeps the digits and drops '.', '/' and '-', so "1.234-5" gives 12345; any other character, no
// digits, more than 14 digits or a zero value fails.
bool LeNumero(const std::string& texto, int64_t& numero) {
    std::string digitos;
    for (char c : texto) {
        if (c >= '0' && c <= '9') digitos += c;
        else if (c != '.' && c != '/' && c != '-') return false;
    }
    // At most 14 digits keeps the value far below the int64_t limit.
    if (digitos.empty() || digitos.size() > 14) return false;
    numero = ParaInteiro64(digitos);
    return numero > 0;
}

struct Selecao {
    enum class Tipo { Todos, Empresa, Vinculo } tipo = Tipo::Todos;
    ChaveVinculo chave;  // type and number for an employer
};

// Recognises three shapes by exact argument count. s.tipo is set before the fields are checked, so
// on failure s may be partly filled.
bool LeSelecao(const std::vector<std::string>& args, Selecao& s) {
    if (args.size() == 1 && args[0] == "--todos") {
        s.tipo = Selecao::Tipo::Todos;
        return true;
    }
    // Inscription type: only the literal "1" or "2".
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
        // The category also goes through LeNumero, so it must be 1..99.
        if (!tipo(args[1], s.chave.TipoInscricao) || !LeNumero(args[2], s.chave.Inscricao) ||
            !LeNumero(args[3], s.chave.Pis) || !LeNumero(args[4], categoria) || categoria > 99)
            return false;
        s.chave.Categoria = static_cast<int>(categoria);
        s.chave.Admissao = TextoParaData(args[5]);
        // The admission must parse to a positive date with no problem reported by ProblemaData.
        return s.chave.Admissao > 0 && ProblemaData(s.chave.Admissao) == 0;
    }
    return false;
}

// Null dates print as 00/00/0000 instead of going through DataTela.
std::string Data(TDateTime d) { return EhNullDate(d) ? std::string("00/00/0000") : DataTela(d); }

// The key as the selection options take it, so that a script can feed it back.
std::string TextoChave(const ChaveVinculo& c) {
    char pis[24];
    // PIS is zero-padded to 11 digits, e.g. 1234 becomes 00000001234; LeNumero reads the leading
    // zeros back as digits.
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
    // Rebuilds the tree before every lookup; an empty message code selects the no-responsible
    // text.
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
    // kSemNo means the employer or link is absent; any selection other than a link is reported as
    // Empregador.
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
            // Children are pushed in reverse so the first child is popped first; kSemNo as parent
            // gives the top-level nodes.
            for (int i = arvore.QuantidadeFilhos(kSemNo) - 1; i >= 0; --i) pilha.push_back(arvore.Filho(kSemNo, i));
            while (!pilha.empty()) {
                const IdNo no = pilha.back();
                pilha.pop_back();
                TRecArvore e;
                arvore.EntradaDoNo(no, e);
                const int nivel = arvore.Nivel(no);
                std::string chave;
                // Link and confirmation nodes print the full key in the form --vinculo accepts;
                // other nodes print only type and number, as --empresa takes them.
                if (e.TipoNo == tnVinculo || e.TipoNo == tnConfirmacao) chave = TextoChave(e.Chave());
                else chave = std::to_string(e.TipoInscricao) + " " + std::to_string(e.Inscricao);
                // Indent is two spaces per level; the node type prints as a character, state and
                // icon as integers.
                std::printf("%s%s\t%c\t%d\t%d\t%s\n", std::string(2 * nivel, ' ').c_str(), arvore.Texto(no).c_str(),
                            e.TipoNo, e.Estado, arvore.Icone(no), chave.c_str());
                for (int i = arvore.QuantidadeFilhos(no) - 1; i >= 0; --i) pilha.push_back(arvore.Filho(no, i));
            }
        }
    }
    return saida;
}

// The account-situation question, answered by --sim / --nao.
bool PerguntaSituacaoConta(const std::string& codigo) {
    // True only for a Sim answer; Sim is the default button.
    return MostraMensagem(CodigoComPrefixo("FE", codigo), mtConfirmacao, kBotoesSimNao, mbSim) == mrSim;
}

int Marca(TParticipacao& participacao, const Selecao& s, IdNo no) {
    using D = TResultadoMarcacao::Desfecho;
    TArvore& arvore = participacao.Arvore();
    const TResultadoMarcacao r = participacao.Marca(no, PerguntaSituacaoConta);
    switch (r.desfecho) {
    case D::ItemImutavel: std::fprintf(stderr, "%s\n", kItemImutavel); return 1;
    // Nivel 0 is shown as information and any other level as an error; exit code 1 either way.
    case D::SemColeta: MostraMensagem("FE" + r.Codigo, r.Nivel == 0 ? mtInformacao : mtErro, kBotoesOK, mbOK); return 1;
    case D::NadaAFazer: return 1;
    // Prints the selection's key; for --empresa that key holds only the type and number.
    case D::NaoMarcado: std::printf("não marcado\t%s\t%s\n", TextoChave(s.chave).c_str(), arvore.Texto(no).c_str()); return 1;
    case D::Recusado:
        MostraMensagem(CodigoComPrefixo("FE", r.Codigo), mtErro, kBotoesOK, mbOK);
        MostraRecusa(arvore, s.chave, r.Codigo);
        return 1;
    case D::Concluida: break;
    }
    // Completed: each marked link goes to stdout, then each refusal with its key, name and coded
    // message.
    for (const ChaveVinculo& c : r.Relatorio.Marcados)
        std::printf("marcado\t%s\t%s\n", TextoChave(c).c_str(), NomeVinculo(arvore, c).c_str());
    for (const TRecusaParticipacao& x : r.Relatorio.Recusas) MostraRecusa(arvore, x.Chave, x.Codigo);
    // The stderr summary is left out when Nivel is 2.
    if (r.Nivel != 2)
        std::fprintf(stderr, "%zu vínculo(s) marcado(s), %zu recusa(s).\n", r.Relatorio.Marcados.size(),
                     r.Relatorio.Recusas.size());
    // Any refusal gives exit code 1 even if other links were marked.
    return r.Relatorio.Recusas.empty() ? 0 : 1;
}

int Desmarca(TParticipacao& participacao, IdNo no) {
    TArvore& arvore = participacao.Arvore();
    const TResultadoDesmarcacao r = participacao.Desmarca(no);
    if (r.ItemImutavel) {
        std::fprintf(stderr, "%s\n", kItemImutavel);
        return 1;
    }
    for (const ChaveVinculo& c : r.Desmarcados)
        std::printf("desmarcado\t%s\t%s\n", TextoChave(c).c_str(), NomeVinculo(arvore, c).c_str());
    std::fprintf(stderr, "%zu vínculo(s) desmarcado(s).\n", r.Desmarcados.size());
    // Exit code 0 even when no link was unmarked.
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
        // If Prepara fails, saida keeps its 1 and neither operation runs.
        saida = Prepara(arvore, s, no);
        TParticipacao participacao(arvore.BD(), arvore);
        if (saida == 0) saida = marcar ? Marca(participacao, s, no) : Desmarca(participacao, no);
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
