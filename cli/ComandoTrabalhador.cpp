// quilctl trabalhador: a worker, a link and its termination data added, changed, shown or
// deleted from the command line with the worker screen's own form, so the same inputs open and
// close, the same rules fill them and the same checks refuse them, in the same order.
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "calculation/TFormTrabalhador.h"
#include "cli/Comandos.h"
#include "cli/Contexto.h"
#include "core/Formatacao.h"
#include "core/TAplicacao.h"
#include "core/TIbxUtils.h"
#include "core/TMensagens.h"
#include "core/Validacao.h"
#include "registry/TArvore.h"

namespace quil::cli {

namespace {

using C = CampoTrabalhador;

const char* const kUso =
    "Uso: quilctl trabalhador incluir --empresa TIPO NUMERO --CAMPO VALOR ...\n"
    "     quilctl trabalhador alterar --vinculo TIPO NUMERO PIS CATEGORIA DD/MM/AAAA --CAMPO VALOR ...\n"
    "     quilctl trabalhador mostrar --vinculo TIPO NUMERO PIS CATEGORIA DD/MM/AAAA\n"
    "     quilctl trabalhador excluir --vinculo TIPO NUMERO PIS CATEGORIA DD/MM/AAAA [--sim|--nao]\n"
    "TIPO 1 CNPJ, 2 CEI. Os campos, na ordem da tela (datas DD/MM/AAAA, valores 1.234,56):\n"
    "  --pis --categoria --nome --sexo (1|2) --grau-instrucao --cpf --cbo --ctps --serie\n"
    "  --nascimento --admissao --opcao --data-movimentacao --movimentacao (I1 I2 I3 I4 L)\n"
    "  --inicio-aviso --aviso (1 trabalhado, 2 indenizado, 3 ausência/dispensa) --horas\n"
    "  --reposicao (S|N) --saque --data-dissidio --valor-dissidio --remuneracao-anterior\n"
    "  --remuneracao-rescisao --aviso-indenizado --pensao (N|P|V) --valor-pensao --saldo-empresa\n"
    "  --banco --agencia --conta --tipo-tomador (1 CNPJ, 2 CEI) --tomador\n"
    "As regras da tela valem: um campo que a tela mantém fechado é recusado. Perguntas (exclusão,\n"
    "complementos apagados por um dissídio, dados do PIS já cadastrado) pedem --sim ou --nao.\n"
    "Saída: 0 feito; 1 recusado (código e texto da mensagem); 2 uso errado.\n";

// Prints the usage to stderr and returns 2, so callers can write return Uso().
int Uso() {
    std::fputs(kUso, stderr);
    return 2;
}

// Same reading as in the other commands, with a per-field digit limit: 14 for the inscrição, 11
// for the PIS and 2 for the category. "0" and empty input fail.
bool LeNumero(const std::string& texto, int64_t& numero, size_t maximo) {
    std::string digitos;
    for (char c : texto) {
        if (c >= '0' && c <= '9') digitos += c;
        else if (c != '.' && c != '/' && c != '-') return false;
    }
    if (digitos.empty() || digitos.size() > maximo) return false;
    numero = ParaInteiro64(digitos);
    return numero > 0;
}

bool LeTipo(const std::string& t, int& tipo) {
    if (t != "1" && t != "2") return false;
    tipo = t == "1" ? 1 : 2;
    return true;
}

// Pads a single digit to two places. "5" becomes "05", while "12" and "x" are returned unchanged.
std::string Dois(const std::string& v) { return v.size() == 1 && SoDigitos(v) ? "0" + v : v; }

std::string Maiusculas(std::string v) {
    for (char& c : v)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return v;
}

// The value as the screen's list would hold it.
std::string Normaliza(C campo, const std::string& v) {
    // Examples: categoria "1" becomes "01", movimentação "i1" becomes "I1", and a tipo-tomador of
    // "0" becomes empty. Every other field is kept as typed.
    switch (campo) {
    case C::Categoria:
    case C::GrauInstrucao:
    case C::Saque: return Dois(v);
    case C::Movimentacao:
    case C::Reposicao:
    case C::TipoPensao: return Maiusculas(v);
    case C::TipoTomador: return v == "0" ? std::string() : v;
    default: return v;
    }
}

std::string TextoChave(const ChaveVinculo& c) {
    char pis[24];
    // The PIS is zero-padded to 11 digits so the key can be pasted back into --vinculo.
    std::snprintf(pis, sizeof pis, "%011lld", static_cast<long long>(c.Pis));
    return std::to_string(c.TipoInscricao) + " " + std::to_string(c.Inscricao) + " " + pis + " " +
           std::to_string(c.Categoria) + " " + (EhNullDate(c.Admissao) ? std::string() : DataTela(c.Admissao));
}

// A coded message: "400109 - texto" (with the detail of a database failure).
void Mensagem(FILE* saida, const std::string& codigo) { std::fprintf(saida, "%s\n", TextoMensagem(codigo).c_str()); }

// One parsed command. tipo and numero are used only by incluir, and chave by the other three
// actions.
struct Pedido {
    std::string acao;
    int tipo = 0;
    int64_t numero = 0;
    ChaveVinculo chave;
    std::vector<std::pair<C, std::string>> campos;  // in the screen's order
};

// Returns 0 when the command line is complete, or the 2 from Uso() otherwise. Only the first
// argument can name the action.
int LePedido(const std::vector<std::string>& args, Pedido& p) {
    if (args.empty()) return Uso();
    p.acao = args[0];
    if (p.acao != "incluir" && p.acao != "alterar" && p.acao != "excluir" && p.acao != "mostrar") return Uso();
    // Keyed by the field's enum value, so fields come out in ascending enum order whatever order
    // they were typed in. A field given twice keeps its last value.
    std::map<int, std::string> campos;
    bool temSelecao = false;
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--sim" || a == "--nao") {
            // --sim and --nao take effect only when the presenter is the text one, and the last
            // one given wins.
            if (auto* texto = dynamic_cast<TApresentadorTexto*>(&Apresentador())) texto->respostaConfirmacao = a == "--sim";
            continue;
        }
        // --empresa is read only for incluir and --vinculo only for the other actions. In the
        // wrong action they fall through to field parsing and are refused as unknown.
        if (a == "--empresa" && p.acao == "incluir") {
            if (i + 2 >= args.size() || !LeTipo(args[i + 1], p.tipo) || !LeNumero(args[i + 2], p.numero, 14)) return Uso();
            i += 2;
            temSelecao = true;
            continue;
        }
        if (a == "--vinculo" && p.acao != "incluir") {
            int64_t categoria = 0;
            if (i + 5 >= args.size() || !LeTipo(args[i + 1], p.chave.TipoInscricao) ||
                !LeNumero(args[i + 2], p.chave.Inscricao, 14) || !LeNumero(args[i + 3], p.chave.Pis, 11) ||
                !LeNumero(args[i + 4], categoria, 2))
                return Uso();
            p.chave.Categoria = static_cast<int>(categoria);
            p.chave.Admissao = TextoParaData(args[i + 5]);
            if (!(p.chave.Admissao > 0) || ProblemaData(p.chave.Admissao) != 0) return Uso();
            i += 5;
            temSelecao = true;
            continue;
        }
        C campo;
        // Field options need a value and are allowed only for incluir and alterar. mostrar or
        // excluir with a field gives an error.
        if (a.rfind("--", 0) != 0 || !CampoPorNome(a.substr(2), campo) || i + 1 >= args.size() ||
            (p.acao != "incluir" && p.acao != "alterar")) {
            std::fprintf(stderr, "Opção desconhecida ou sem valor: %s\n", a.c_str());
            return Uso();
        }
        campos[static_cast<int>(campo)] = Normaliza(campo, args[++i]);
    }
    // Every action needs its selection: --empresa for incluir, --vinculo for the rest.
    if (!temSelecao) return Uso();
    for (const auto& [c, v] : campos) p.campos.emplace_back(static_cast<C>(c), v);
    return 0;
}

// The inputs typed in the screen's order, each followed by its rule; an input the screen keeps
// shut refuses the command.
int Preenche(TFormTrabalhador& form, const Pedido& p) {
    for (const auto& [campo, valor] : p.campos) {
        // A field the form keeps shut is refused, unless the value equals what it already shows,
        // so retyping a locked field's current value passes. Each Muda can open or close later
        // fields, which is why fields go one at a time in order.
        if (!form.Habilitado(campo) && form.Texto(campo) != valor) {
            // Message 400507 names the refused option in its command-line form, such as --pis.
            const std::string texto =
                ComporMensagem("400507", mtErro, {std::string("--") + NomeCampo(campo)}).texto;
            std::fprintf(stderr, "%s\n", texto.c_str());
            return 1;
        }
        form.Muda(campo, valor);
    }
    return 0;
}

// Prints the employer, the key and the collection state, then every field in enum order as a
// name-tab-value line.
int Mostra(TFormTrabalhador& form) {
    std::printf("empresa\t%s\n", form.RotuloEmpresa().c_str());
    std::printf("vinculo\t%s\n", TextoChave(form.Chave()).c_str());
    std::printf("estado\t%d\n", form.EstadoMovimento());
    for (int i = 0; i < kCamposTrabalhador; ++i) {
        const C c = static_cast<C>(i);
        std::printf("%s\t%s\n", NomeCampo(c), form.Texto(c).c_str());
    }
    return 0;
}

int Trabalhador(const std::vector<std::string>& args) {
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        std::fputs(kUso, stdout);
        return 0;
    }
    Pedido p;
    // A nonzero result here is always usage, so it returns 2 before the database is opened.
    if (const int uso = LePedido(args, p)) return uso;
    if (!AbrePrograma()) return 1;
    // Starts at failure, so only the success path below sets it to 0.
    int saida = 1;
    try {
        // No tree is read: nothing shows it here, and with tens of thousands of links reading it
        // would cost more than the edit itself. The closed-link question reads the stored state.
        TArvore& arvore = TArvore::Instancia();
        TFormTrabalhador form(TAplicacao::Instancia().BD(), arvore);
        // Saving is what the command asks for; the other questions take --sim or --nao.
        form.pergunta = [](const std::string& codigo, bool padraoSim) {
            if (codigo == "400146" || codigo == "400147") return true;
            return MostraMensagem(codigo, mtConfirmacao, kBotoesSimNao, padraoSim ? mbSim : mbNao) == mrSim;
        };
        // incluir opens a new link on the employer and the others load the existing link. Failure
        // reports 400506 or 400289 respectively, and the exit is 1.
        if (p.acao == "incluir") {
            if (!form.IniciaInclusao(p.tipo, p.numero)) {
                Mensagem(stderr, "400506");
                return 1;
            }
        } else if (!form.CarregaVinculo(p.chave)) {
            Mensagem(stderr, "400289");
            return 1;
        }
        // mostrar returns once the link is loaded, before anything can change.
        if (p.acao == "mostrar") return Mostra(form);
        TRespostaTrabalhador r;
        if (p.acao == "excluir") {
            r = form.Exclui();
            // Not done and no code means the question was answered no, so nothing was changed.
            if (!r.concluido && r.codigo.empty()) {
                std::fprintf(stderr, "Exclusão não confirmada: nada foi alterado.\n");
                return 1;
            }
        } else {
            // alterar puts the loaded link into edit mode before the fields are typed.
            // IniciaInclusao has already done that for incluir.
            if (p.acao == "alterar") form.IniciaAlteracao();
            if (const int recusa = Preenche(form, p)) return recusa;
            r = form.Salva();
            // Choosing the accounts that make up the balance is only possible in the window, so
            // the command stops without saving.
            if (r.abreSelecaoContas) {
                std::fprintf(stderr, "A escolha das contas que compõem o saldo é feita na janela do programa; "
                                     "nada foi gravado.\n");
                return 1;
            }
            if (!r.concluido && r.codigo.empty()) {
                std::fprintf(stderr, "Gravação não confirmada: nada foi alterado.\n");
                return 1;
            }
        }
        // A refusal prints its coded message and, when the form points at a field, that field's
        // option name.
        if (!r.concluido) {
            Mensagem(stderr, r.codigo);
            if (r.temFoco) std::fprintf(stderr, "campo: --%s\n", NomeCampo(r.foco));
            return 1;
        }
        // The success message goes to stdout. After incluir or alterar the key is read from the
        // form and printed in --vinculo order.
        Mensagem(stdout, r.codigo);
        if (p.acao != "excluir") std::printf("vinculo\t%s\n", TextoChave(form.Chave()).c_str());
        saida = 0;
    } catch (const EBancoDados& e) {
        // Nothing was kept: the save rolled back as a whole.
        RegistraFalhaBanco(e);
        // Logged through RegistraFalhaBanco, then reported as 400144 with exit 1.
        Mensagem(stderr, "400144");
        saida = 1;
    }
    return saida;
}

// Registers the command with its usage line, its description and the handler.
RegistroComando r1("trabalhador", "trabalhador incluir|alterar|mostrar|excluir ...",
                   "inclui, altera, mostra ou exclui um trabalhador e seu vínculo com os dados da rescisão, "
                   "com as regras da tela",
                   Trabalhador);

}  // namespace

}  // namespace quil::cli
