// quilctl empresa: the responsible party and the employers registered, changed and deleted from
// the command line, through the same form and rules as the registration screens.
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "cli/Comandos.h"
#include "cli/Contexto.h"
#include "core/Formatacao.h"
#include "core/TMensagens.h"
#include "core/Validacao.h"
#include "registry/TFormEstabelecimento.h"

namespace quil::cli {

namespace {

// Shown on stderr with exit 2 after a usage error, and on stdout with exit 0 for --help.
const char* const kUso =
    "Uso: quilctl empresa responsavel [--tipo 1|2 --numero N] [CAMPOS]\n"
    "     quilctl empresa incluir --tipo 1|2 --numero N [CAMPOS]\n"
    "     quilctl empresa alterar TIPO NUMERO [CAMPOS]\n"
    "     quilctl [--sim|--nao] empresa excluir TIPO NUMERO\n"
    "CAMPOS: --razao TEXTO --logradouro TEXTO --bairro TEXTO --cidade TEXTO --cep N --uf UF\n"
    "        --ddd N --telefone N; o responsável também --contato TEXTO --email TEXTO;\n"
    "        o empregador também --cnae N --fpas N --simples N.\n"
    "O responsável é alterado (ou cadastrado, quando não há) com os campos informados; os demais\n"
    "ficam como estão. A exclusão de um empregador leva os seus trabalhadores e pede --sim.\n";

// Returns 2 so callers can write "return Uso(...)". An empty problem prints only the usage.
int Uso(const std::string& problema) {
    if (!problema.empty()) std::fprintf(stderr, "%s\n", problema.c_str());
    std::fprintf(stderr, "%s", kUso);
    return 2;
}

// A whole number of a command-line text; false when it is not one.
bool Inteiro(const std::string& texto, int64_t& n) {
    // Accepted only when the trimmed text is all digits, at most 18 of them, a count that always
    // fits in int64_t. " 12 " gives 12; "", "-1" and "1.5" are refused.
    const std::string_view t = Apara(texto);
    if (t.empty() || t.size() > 18 || !SoDigitos(t)) return false;
    n = ParaInteiro64(t);
    return true;
}

// The message of a code on stderr (refusals and failures, "0144" with its detail).
int Recusa(const std::string& codigo) {
    // Always exit 1, after the message is shown with a single OK button.
    MostraMensagem(codigo, mtErro, kBotoesOK, mbOK);
    return 1;
}

// Applies "--campo valor" pairs to the form's fields. Answers an error text ("" when all were
// understood). The key options are accepted only where the key may be typed.
std::string AplicaCampos(TFormEstabelecimento& form, const std::vector<std::string>& args, size_t inicio,
                         bool aceitaChave) {
    // A reference: values are written straight into the form that Valida and Salva later read.
    TValoresCadastro& v = form.Valores;
    const bool responsavel = form.Papel() == PapelCadastro::Responsavel;
    // Plain text options. The role adds contact/email for the responsible party or CNAE/FPAS for
    // an employer, so for example --email on an employer ends in "Opção desconhecida".
    std::map<std::string, std::string*> textos = {
        {"--razao", &v.Razao},   {"--logradouro", &v.Logradouro}, {"--bairro", &v.Bairro},
        {"--cidade", &v.Cidade}, {"--uf", &v.UF},                 {"--telefone", &v.Telefone},
    };
    if (responsavel) {
        textos["--contato"] = &v.Contato;
        textos["--email"] = &v.Email;
    } else {
        textos["--cnae"] = &v.CNAE;
        textos["--fpas"] = &v.FPAS;
    }
    // Arguments are read as option/value pairs from inicio. An option without a value is an error,
    // and a repeated option overwrites the earlier value.
    for (size_t i = inicio; i < args.size(); i += 2) {
        const std::string& opcao = args[i];
        if (i + 1 >= args.size()) return "Falta o valor de " + opcao + ".";
        const std::string& valor = args[i + 1];
        if (auto it = textos.find(opcao); it != textos.end()) {
            *it->second = valor;
        } else if (opcao == "--ddd") {
            // As the screen does when the field is left.
            v.DDD = TFormEstabelecimento::CompletaDDD(valor);
        } else if (opcao == "--cep") {
            v.CEP = TFormEstabelecimento::CompletaCEP(valor);
        } else if (opcao == "--tipo" && aceitaChave) {
            int64_t n = 0;
            // Any single digit passes here, even though the message names only 1 and 2.
            if (!Inteiro(valor, n) || n > 9) return "Tipo de inscrição inválido: " + valor + " (1 CNPJ, 2 CEI).";
            v.Tipo = static_cast<int>(n);
        } else if (opcao == "--numero" && aceitaChave) {
            v.Inscricao = Digitos(valor);
        } else if (opcao == "--simples" && !responsavel) {
            int64_t n = 0;
            // The SIMPLES option takes up to four digits (0–9999).
            if (!Inteiro(valor, n) || n > 9999) return "Opção do SIMPLES inválida: " + valor + ".";
            v.Simples = static_cast<int>(n);
        } else {
            return "Opção desconhecida: " + opcao;
        }
    }
    // Completed after all pairs, with the final type, so the order of --tipo and --numero does not
    // matter. It also runs when neither was given, on the number already in the form.
    v.Inscricao = TFormEstabelecimento::CompletaInscricao(v.Tipo, v.Inscricao);
    return {};
}

// Checks and saves; prints the outcome.
int ValidaESalva(TFormEstabelecimento& form) {
    // Validation comes first. Either a validation or a save refusal exits 1 with its code; success
    // prints the message of the code Salva returned.
    const TResultadoCadastro valido = form.Valida();
    if (!valido.ok) return Recusa(valido.codigo);
    const TResultadoCadastro r = form.Salva();
    if (!r.ok) return Recusa(r.codigo);
    std::printf("%s\n", ComporMensagem(r.codigo, mtInformacao, {}).texto.c_str());
    return 0;
}

// TIPO NUMERO of an employer.
bool Chave(const std::vector<std::string>& args, int& tipo, int64_t& numero) {
    // args[0] is the action, args[1] the type (1 or 2), args[2] a positive number. "alterar 1 123"
    // gives tipo 1, numero 123; "alterar 3 123" or "alterar 1 0" fails.
    int64_t t = 0;
    if (args.size() < 3 || !Inteiro(args[1], t) || (t != 1 && t != 2) || !Inteiro(args[2], numero) || numero <= 0)
        return false;
    tipo = static_cast<int>(t);
    return true;
}

int Responsavel(const std::vector<std::string>& args) {
    TFormEstabelecimento form(TAplicacao::Instancia().BD(), PapelCadastro::Responsavel);
    // A responsible party that cannot be loaded is reported with the form's prefix and "0144".
    if (!form.CarregaResponsavel()) return Recusa(form.Prefixo + "0144");
    form.IniciaAlteracao();
    // Fields start after the action. The key may be given, since the responsible party may not yet
    // exist.
    if (const std::string erro = AplicaCampos(form, args, 1, true); !erro.empty()) return Uso(erro);
    return ValidaESalva(form);
}

int Incluir(const std::vector<std::string>& args) {
    TFormEstabelecimento form(TAplicacao::Instancia().BD(), PapelCadastro::Empresa);
    form.IniciaInclusao();
    // The key first: the responsible party's registration brings its data along.
    for (size_t i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == "--tipo" || args[i] == "--numero") {
            if (const std::string erro = AplicaCampos(form, {"", args[i], args[i + 1]}, 1, true); !erro.empty())
                return Uso(erro);
        }
    }
    std::string codigo;
    // An occupied registration stops before any field is applied. Otherwise every pair is applied
    // again, so fields typed by the user override data brought in by VerificaInscricao.
    if (form.VerificaInscricao(true, codigo) == SituacaoInscricao::Ocupada) return Recusa(codigo);
    if (const std::string erro = AplicaCampos(form, args, 1, true); !erro.empty()) return Uso(erro);
    return ValidaESalva(form);
}

int Alterar(const std::vector<std::string>& args) {
    int tipo = 0;
    int64_t numero = 0;
    if (!Chave(args, tipo, numero)) return Uso("Informe o tipo (1 CNPJ, 2 CEI) e o número do empregador.");
    TFormEstabelecimento form(TAplicacao::Instancia().BD(), PapelCadastro::Empresa);
    if (!form.CarregaEmpresa(tipo, numero)) return Recusa(form.Prefixo + "0144");
    // A load that succeeds with an empty registration means no such employer: "0501".
    if (form.Valores.Inscricao.empty()) return Recusa(form.Prefixo + "0501");
    form.IniciaAlteracao();
    // An employer's key does not change.
    if (const std::string erro = AplicaCampos(form, args, 3, false); !erro.empty()) return Uso(erro);
    return ValidaESalva(form);
}

int Excluir(const std::vector<std::string>& args) {
    int tipo = 0;
    int64_t numero = 0;
    // Exactly three arguments. Extra words are refused instead of ignored.
    if (!Chave(args, tipo, numero) || args.size() != 3)
        return Uso("Informe só o tipo (1 CNPJ, 2 CEI) e o número do empregador.");
    TFormEstabelecimento form(TAplicacao::Instancia().BD(), PapelCadastro::Empresa);
    if (!form.CarregaEmpresa(tipo, numero)) return Recusa(form.Prefixo + "0144");
    if (form.Valores.Inscricao.empty()) return Recusa(form.Prefixo + "0501");
    // The confirmation defaults to No. Anything but Yes leaves the data untouched and exits 1.
    if (MostraMensagem(form.PerguntaExclusao(), mtConfirmacao, kBotoesSimNao, mbNao) != mrSim) {
        std::fprintf(stderr, "Exclusão não confirmada: nada foi alterado.\n");
        return 1;
    }
    const TResultadoCadastro r = form.Exclui();
    if (!r.ok) return Recusa(r.codigo);
    std::printf("%s\n", ComporMensagem(r.codigo, mtInformacao, {}).texto.c_str());
    return 0;
}

int Empresa(const std::vector<std::string>& args) {
    if (args.empty()) return Uso("");
    if (args[0] == "--help" || args[0] == "-h") {
        std::printf("%s", kUso);
        return 0;
    }
    // Maps the action word to its handler.
    static const std::map<std::string, int (*)(const std::vector<std::string>&)> acoes = {
        {"responsavel", Responsavel}, {"incluir", Incluir}, {"alterar", Alterar}, {"excluir", Excluir}};
    auto it = acoes.find(args[0]);
    if (it == acoes.end()) return Uso("Ação desconhecida: " + args[0]);
    // The program folder is opened only once the action is known and help was not asked.
    if (!AbrePrograma()) return 1;
    return it->second(args);
}

RegistroComando r("empresa", "empresa responsavel|incluir|alterar|excluir",
                  "cadastra, altera ou exclui o responsável e os empregadores", Empresa);

}  // namespace

}  // namespace quil::cli
