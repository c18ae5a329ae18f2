// A test tool, never used by the program: plays the fund operator against the local
// connectivity mailbox. It reads what the program sent, answers it with return files (processed
// guides, balance loads, identification keys, rejected resends), drops return files given by
// hand, sets the certificate in use and forces answers.
#include <charconv>
#include <functional>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "core/CodigoPagina.h"
#include "core/Datas.h"
#include "core/TAmbiente.h"
#include "operador/RespostasOperador.h"
#include "transmission/TCaixaPostal.h"
#include "transmission/TRetornoConectividade.h"

using namespace quil;

namespace {

// Help text that main prints unchanged, to standard output, for "ajuda", "--help", "-h" or an
// empty command line.
const char* const kAjuda =
    "Uso: operador_fgts [--pasta DIR] COMANDO [argumentos]\n"
    "\n"
    "Ferramenta de teste: faz o papel do operador do FGTS sobre a caixa postal local da\n"
    "conectividade, para exercitar o ciclo de envio e retorno sem o operador. O programa\n"
    "não a usa.\n"
    "\n"
    "Comandos:\n"
    "  listar-enviados                  lista os arquivos enviados pelo programa e as respostas\n"
    "                                   já dadas a cada um\n"
    "  mostrar-enviado PROTOCOLO [--vr1]\n"
    "                                   imprime o arquivo enviado (ou o seu arquivo .VR1)\n"
    "  processar [PROTOCOLO] [--banco N] [--agencia N] [--quitacao DD/MM/AAAA]\n"
    "            [--processamento DD/MM/AAAA] [--sem-quitacao INSCRICAO]...\n"
    "                                   responde a um arquivo de rescisão (GER) com o arquivo de\n"
    "                                   guias processadas (GRP): cada guia processada no banco e\n"
    "                                   agência dados (padrão 001 e 00001), quitada na data de\n"
    "                                   pagamento do arquivo (ou --quitacao) e processada na data\n"
    "                                   do retorno (ou --processamento); --sem-quitacao deixa sem\n"
    "                                   banco, agência e data de quitação a guia do empregador\n"
    "  saldos [PROTOCOLO] [--saldo VALOR] [--situacao-conta N] [--situacao-pis N]\n"
    "         [--sem-conta PIS]... [--ocorrencia INSCRICAO=N]... [--nome-trabalhador PIS=NOME]...\n"
    "                                   responde a uma solicitação de saldo (GES) com o arquivo de\n"
    "                                   carga de saldo (GRS), uma conta por vínculo pedido: saldo\n"
    "                                   VALOR (padrão 1000,00), situação da conta 0 a 2 (1 e 2 sem\n"
    "                                   saldo), situação do PIS 1 ou 2; --sem-conta: vínculo sem\n"
    "                                   conta (situação 3); --ocorrencia: 1 ou 2 empregador não\n"
    "                                   aceito (sem contas), 3 empregador sem conta; o nome do\n"
    "                                   trabalhador vai em branco sem --nome-trabalhador\n"
    "  chaves [PROTOCOLO] [--estado N] [--validade DD/MM/AAAA] [--sem-chave PIS]...\n"
    "                                   responde a um arquivo de rescisão (GER) com o arquivo de\n"
    "                                   ocorrências de chave de identificação (GRR): estado 0 sem\n"
    "                                   procuração, 1 acatado (padrão), 2 rejeitado; uma chave por\n"
    "                                   trabalhador, válida até --validade (padrão: 30 dias depois\n"
    "                                   da data do retorno); --sem-chave: chave não liberada\n"
    "  reenvio-rejeitado [PROTOCOLO] --codigo N\n"
    "                                   responde a uma solicitação de reenvio (GEP) rejeitando cada\n"
    "                                   guia pedida com o código N (0 a 99; vai entre as guias\n"
    "                                   processadas, GRP)\n"
    "  depositar TIPO ARQUIVO [--nome NOME] [--data DD/MM/AAAA]\n"
    "                                   deposita um arquivo de retorno na caixa de entrada\n"
    "                                   (TIPO: GRS saldo, GRR chave de identificação,\n"
    "                                   GRP guias processadas) e imprime o identificador\n"
    "  listar-entrada [TIPO]            lista os arquivos à espera do programa\n"
    "  certificado TEXTO26              define o certificado em uso (26 caracteres)\n"
    "  certificado --remover            retira o certificado\n"
    "  forcar OPERACAO CODIGO           a próxima chamada da operação responde CODIGO\n"
    "                                   (EnviarQUIL, ReceberQUIL, ConsultarQUIL,\n"
    "                                   ObterArqMsgQUIL, ExcluirQUIL, ObterInfoCertQUIL)\n"
    "  ajuda                            mostra este texto\n"
    "\n"
    "Respostas (processar, saldos, chaves, reenvio-rejeitado): sem PROTOCOLO, responde a cada\n"
    "envio daquele tipo ainda sem essa resposta; cada envio é respondido uma vez, a não ser com\n"
    "--repetir (que exige o PROTOCOLO). Opções comuns: --data DD/MM/AAAA (data do retorno,\n"
    "padrão hoje), --nome NOME (nome do arquivo na caixa de entrada). Um envio que não segue o\n"
    "seu leiaute é recusado com a linha do problema (saída 1).\n"
    "\n"
    "Opções:\n"
    "  --pasta DIR   pasta da conectividade (padrão: a configurada no sistema)\n";

// Usage errors exit with 2, so they can be told apart from the 1 of Erro, which is for an
// operation that failed; callers return its result directly as the exit code.
int ErroUso(const std::string& texto) {
    std::cerr << "operador_fgts: " << texto << "\n"
              << "Use \"operador_fgts ajuda\" para ver os comandos.\n";
    return 2;
}

// Exit code 1 for a failed operation; Responde ignores the return value and records the failure in
// its own flag so the remaining files are still answered.
int Erro(const std::string& texto) {
    std::cerr << "operador_fgts: " << texto << "\n";
    return 1;
}

// Takes "--opcao VALOR" or "--opcao=VALOR" out of args; false when it lacks a value.
bool TiraOpcao(std::vector<std::string>& args, const std::string& opcao, std::string& valor,
               bool& presente) {
    // Reset first so the caller can tell an absent option from a present one; valor is left
    // untouched when the option is absent.
    presente = false;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == opcao) {
            // "--opcao" as the last argument has no value: false, and args is left as it was.
            if (i + 1 >= args.size()) return false;
            valor = args[i + 1];
            // Both the option and its value are removed, so later positional-count checks see only
            // what remains; only the first occurrence is taken, and TiraOpcoes loops for the rest.
            args.erase(args.begin() + static_cast<long>(i), args.begin() + static_cast<long>(i) + 2);
            presente = true;
            return true;
        }
        // The "=" in the prefix keeps "--data" from matching "--datas"; "--nome=" is accepted with
        // an empty value and presente true.
        if (args[i].rfind(opcao + "=", 0) == 0) {
            valor = args[i].substr(opcao.size() + 1);
            args.erase(args.begin() + static_cast<long>(i));
            presente = true;
            return true;
        }
    }
    // An absent option is not an error; presente stays false.
    return true;
}

// Every "--opcao VALOR" (repeatable option); false when one lacks a value.
bool TiraOpcoes(std::vector<std::string>& args, const std::string& opcao, std::vector<std::string>& valores) {
    // Each call removes one occurrence, so the loop ends when none is left; values keep
    // command-line order, e.g. "--sem-conta 1 --sem-conta 2" gives {"1","2"}.
    for (;;) {
        std::string valor;
        bool presente = false;
        if (!TiraOpcao(args, opcao, valor, presente)) return false;
        if (!presente) return true;
        valores.push_back(valor);
    }
}

// Removes only the first exact match of a flag without a value; a second copy stays in args and
// Responde then rejects it as an unknown option.
bool TiraMarca(std::vector<std::string>& args, const std::string& marca) {
    for (size_t i = 0; i < args.size(); ++i)
        if (args[i] == marca) {
            args.erase(args.begin() + static_cast<long>(i));
            return true;
        }
    return false;
}

// Prints one table row per sent file, in the order Enviados returns them, or a single message when
// there are none; the result is always 0.
int ListarEnviados(TCaixaPostal& caixa) {
    const auto enviados = caixa.Enviados();
    if (enviados.empty()) {
        std::cout << "Nenhum arquivo enviado.\n";
        return 0;
    }
    // The header widths match the row format below, so the columns line up.
    std::printf("%-35s  %-19s  %-4s  %12s  %-3s  %-11s  %s\n", "Protocolo", "Data de envio", "Tipo",
                "Bytes", "VR1", "Respostas", "Arquivo");
    for (const auto& e : enviados) {
        std::string respostas;
        // Joins the return types already given to this sent file with commas, e.g. {"GRP","GRR"}
        // becomes "GRP,GRR"; none prints "-".
        for (const auto& r : e.Respostas) respostas += (respostas.empty() ? "" : ",") + r;
        // The size is cast to unsigned long long so that it matches %llu whatever the type of
        // Tamanho.
        std::printf("%-35s  %-19s  %-4s  %12llu  %-3s  %-11s  %s\n", e.Protocolo.c_str(),
                    e.DataEnvio.c_str(), e.Tipo.c_str(), static_cast<unsigned long long>(e.Tamanho),
                    e.Companheiro ? "sim" : "não", respostas.empty() ? "-" : respostas.c_str(),
                    e.NomeArquivo.c_str());
    }
    return 0;
}

// args is taken by value because TiraMarca removes the flag from it.
int MostrarEnviado(TCaixaPostal& caixa, std::vector<std::string> args) {
    // The flag is taken out before the argument count is checked, so "--vr1" may come before or
    // after the protocol.
    const bool vr1 = TiraMarca(args, "--vr1");
    if (args.size() != 1) return ErroUso("informe o protocolo.");
    // Malformed protocols are refused before the mailbox is read, with the expected format in the
    // message.
    if (TCaixaPostal::NormalizaProtocolo(args[0]).empty())
        return Erro("protocolo inválido: " + args[0] +
                    " (32 letras maiúsculas ou dígitos, com ou sem pontos).");
    std::string conteudo;
    // With vr1 set, the companion .VR1 file of the protocol is read instead of the sent file
    // itself.
    switch (caixa.LeEnviado(args[0], vr1, conteudo)) {
        case TCaixaPostal::Resultado::Ok:
            // Written as raw bytes with an explicit size, so the Windows-1252 content and its line
            // endings reach the output unconverted.
            std::cout.write(conteudo.data(), static_cast<std::streamsize>(conteudo.size()));
            std::cout.flush();
            return 0;
        case TCaixaPostal::Resultado::NaoEncontrado:
            return Erro(vr1 ? "o protocolo " + args[0] + " não tem arquivo .VR1."
                            : "protocolo não encontrado: " + args[0] + ".");
        // Any other result of LeEnviado is reported as a read failure.
        default:
            return Erro("não foi possível ler o arquivo do protocolo " + args[0] + ".");
    }
}

// Options are removed first so that exactly the type and the file path remain.
int Depositar(TCaixaPostal& caixa, std::vector<std::string> args) {
    std::string nome, data;
    bool temNome = false, temData = false;
    if (!TiraOpcao(args, "--nome", nome, temNome)) return ErroUso("--nome exige um valor.");
    if (!TiraOpcao(args, "--data", data, temData)) return ErroUso("--data exige um valor.");
    if (args.size() != 2) return ErroUso("informe o tipo e o arquivo.");
    const std::string& tipo = args[0];
    const std::string& arquivo = args[1];
    if (!TCaixaPostal::TipoEntradaValido(tipo)) return ErroUso("tipo inválido: use GRS, GRR ou GRP.");
    // Binary mode keeps the file's bytes, CR LF included, exactly as they are on disk.
    std::ifstream f(arquivo, std::ios::binary);
    if (!f) return Erro("não foi possível ler o arquivo " + arquivo + ".");
    std::ostringstream texto;
    texto << f.rdbuf();
    // The default name is the path's last component, e.g. "/tmp/x/ret.txt" gives "ret.txt".
    if (!temNome) nome = std::filesystem::path(arquivo).filename().string();
    // Without --data, today's date is used, formatted dd/mm/yyyy; a given --data is not checked
    // here and goes to Deposita as typed.
    if (!temData) data = FormataDataHora("dd/mm/yyyy", Hoje());
    int32_t id = 0;
    std::string erro;
    if (!caixa.Deposita(tipo, texto.str(), nome, data, id, erro)) return Erro(erro);
    // Only the identifier goes to standard output, one line.
    std::cout << id << "\n";
    return 0;
}

// Lists the waiting files of one input type, or of every input type when none is given.
int ListarEntrada(TCaixaPostal& caixa, const std::vector<std::string>& args) {
    if (args.size() > 1) return ErroUso("informe no máximo um tipo.");
    // No argument means every type TiposEntrada returns.
    std::vector<std::string> tipos = args.empty() ? TCaixaPostal::TiposEntrada() : args;
    // All types are validated before anything is listed, so a bad type prints no partial table.
    for (const auto& t : tipos)
        if (!TCaixaPostal::TipoEntradaValido(t)) return ErroUso("tipo inválido: use GRS, GRR ou GRP.");
    bool algum = false;
    for (const auto& t : tipos) {
        std::vector<TArquivoEntrada> lista;
        if (caixa.ListaEntrada(t, lista) != TCaixaPostal::Resultado::Ok)
            return Erro("não foi possível ler a caixa de entrada " + t + ".");
        for (const auto& a : lista) {
            // The header is printed once, just before the first row, so an empty mailbox prints
            // only the message below.
            if (!algum) std::printf("%-13s  %-4s  %-12s  %s\n", "Identificador", "Tipo", "Geração", "Arquivo");
            algum = true;
            std::printf("%-13d  %-4s  %-10s  %s\n", a.Identificador, a.Tipo.c_str(),
                        a.DataGeracao.c_str(), a.Nome.c_str());
        }
    }
    // Reached with algum false only when every listed type had no file.
    if (!algum) std::cout << "Nenhum arquivo à espera.\n";
    return 0;
}

// Exactly one argument: either the certificate text or "--remover".
int Certificado(TCaixaPostal& caixa, const std::vector<std::string>& args) {
    if (args.size() != 1) return ErroUso("informe o texto do certificado (26 caracteres).");
    // "--remover" is recognised only as the single argument, so it can never be stored as
    // certificate text.
    if (args[0] == "--remover") {
        if (!caixa.RemoveCertificado()) return Erro("não foi possível retirar o certificado.");
        std::cout << "Certificado retirado.\n";
        return 0;
    }
    std::string erro;
    // The text's rules are checked inside GravaCertificado; its message is printed as it comes.
    if (!caixa.GravaCertificado(args[0], erro)) return Erro(erro);
    std::cout << "Certificado gravado.\n";
    return 0;
}

// Schedules the result code of the next call of one operation; the operation name is checked
// against OperacaoValida.
int Forcar(TCaixaPostal& caixa, const std::vector<std::string>& args) {
    if (args.size() != 2) return ErroUso("informe a operação e o código.");
    if (!TCaixaPostal::OperacaoValida(args[0])) return ErroUso("operação desconhecida: " + args[0] + ".");
    int32_t codigo = 0;
    const std::string& t = args[1];
    // from_chars accepts a leading minus, so negative codes pass; "12a" fails the end-pointer
    // check and an empty text fails explicitly.
    auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), codigo);
    if (t.empty() || ec != std::errc() || p != t.data() + t.size())
        return ErroUso("código inválido: " + t + " (um número inteiro).");
    std::string erro;
    if (!caixa.ForcaResultado(args[0], codigo, erro)) return Erro(erro);
    std::cout << "A próxima chamada de " << args[0] << " responderá " << codigo << ".\n";
    return 0;
}

// ---- answers to what the program sent ----

bool LeInteiro(const std::string& t, int minimo, int maximo, int& valor) {
    // The whole text must be a base-10 integer inside [minimo, maximo]; "+1" fails because
    // from_chars takes no plus sign, and "1000" fails for the bank range 0 to 999. An out-of-range
    // number is still written to valor, but every caller returns at once on false.
    auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), valor);
    return !t.empty() && ec == std::errc() && p == t.data() + t.size() && valor >= minimo && valor <= maximo;
}

bool LeData(const std::string& t, TDateTime& data) {
    // The text's format is checked by DataValida before it is converted, so LeDataHora only sees
    // accepted text.
    if (!TCaixaPostal::DataValida(t)) return false;
    data = TRetornoConectividade::LeDataHora(t);
    return true;
}

// "CHAVE=VALOR" of a repeatable option.
bool Par(const std::string& t, std::string& chave, std::string& valor) {
    // Splits at the first "=", so the value may hold more: "123=A=B" gives key "123" and value
    // "A=B"; an empty key is refused, an empty value is accepted.
    const auto igual = t.find('=');
    if (igual == std::string::npos || igual == 0) return false;
    chave = t.substr(0, igual);
    valor = t.substr(igual + 1);
    return true;
}

// Left-pads to 14 digits for messages, e.g. 123 becomes "00000000000123"; longer numbers are kept
// as they are.
std::string Inscricao(int64_t n) {
    std::string s = std::to_string(n);
    return s.size() < 14 ? std::string(14 - s.size(), '0') + s : s;
}

// One kind of answer: which sent files it answers, with what, and how it is built.
struct TResposta {
    // Command name, used in the unknown-option message.
    const char* comando;
    // Type of sent file this answer replies to; only sent files of this type are chosen or
    // accepted.
    const char* tipoEnvio;
    // Type of the deposited return; also the mark in a sent file's Respostas that makes it count
    // as already answered.
    const char* tipoRetorno;
    const char* envio;     // what it answers, for messages
    const char* retorno;   // what it deposits
    const char* nome;      // prefix of the deposited file's name
    const char* itens;     // what the count counts
    // Builds the return from the sent file's text and the answer date; set after aggregate
    // initialisation by a lambda holding a copy of the parsed options.
    std::function<bool(const std::string&, TDateTime, operador::TResposta&, std::string&)> monta;
    // Registrations and PIS given in options, to warn about those no answered file holds.
    std::vector<int64_t> inscricoes, pis;
};

// Shared path of the four answer commands: it strips the common options, picks the target sent
// files, builds each answer with r.monta, deposits it, and then warns about option numbers no
// answered file held.
int Responde(TCaixaPostal& caixa, std::vector<std::string> args, TResposta& r) {
    std::string nome, textoData;
    bool temNome = false, temData = false;
    // The command's own options were removed by its caller, so after these and --repetir only the
    // protocol should remain.
    if (!TiraOpcao(args, "--nome", nome, temNome)) return ErroUso("--nome exige um valor.");
    if (!TiraOpcao(args, "--data", textoData, temData)) return ErroUso("--data exige um valor.");
    const bool repetir = TiraMarca(args, "--repetir");
    // Anything still starting with "--" is an option this command does not take.
    for (const auto& a : args)
        if (a.rfind("--", 0) == 0) return ErroUso("opção desconhecida para " + std::string(r.comando) + ": " + a + ".");
    if (args.size() > 1) return ErroUso("informe no máximo um protocolo.");
    if (repetir && args.empty()) return ErroUso("--repetir exige o protocolo.");
    if (temNome && !TCaixaPostal::NomeValido(nome)) return ErroUso("nome de arquivo inválido: " + nome + ".");
    // The answer date defaults to today and is passed to monta for every target.
    TDateTime data = Hoje();
    if (temData && !LeData(textoData, data)) return ErroUso("data inválida: " + textoData + " (use DD/MM/AAAA).");
    // Rewritten from the parsed date, so the deposit always gets the dd/mm/yyyy form whether or
    // not --data was given.
    textoData = FormataDataHora("dd/mm/yyyy", data);

    std::vector<TEnvioRegistrado> alvos;
    const auto enviados = caixa.Enviados();
    // A sent file counts as answered when its Respostas already holds this return type.
    auto respondido = [&](const TEnvioRegistrado& e) {
        return std::find(e.Respostas.begin(), e.Respostas.end(), r.tipoRetorno) != e.Respostas.end();
    };
    // With a protocol, exactly that sent file is answered, provided it has the right type and
    // either has no answer of this type yet or --repetir is given.
    if (!args.empty()) {
        const std::string protocolo = TCaixaPostal::NormalizaProtocolo(args[0]);
        if (protocolo.empty())
            return Erro("protocolo inválido: " + args[0] + " (32 letras maiúsculas ou dígitos, com ou sem pontos).");
        // Both sides are normalised, so dotted and undotted forms of a protocol match.
        auto e = std::find_if(enviados.begin(), enviados.end(), [&](const TEnvioRegistrado& x) {
            return TCaixaPostal::NormalizaProtocolo(x.Protocolo) == protocolo;
        });
        if (e == enviados.end()) return Erro("protocolo não encontrado: " + args[0] + ".");
        if (e->Tipo != r.tipoEnvio)
            return Erro("o protocolo " + e->Protocolo + " não é um " + r.envio + " (" + r.tipoEnvio + ").");
        if (respondido(*e) && !repetir)
            return Erro("o protocolo " + e->Protocolo + " já foi respondido com um arquivo " + r.tipoRetorno +
                        "; use --repetir para responder de novo.");
        alvos.push_back(*e);
    } else {
        // Without a protocol, every sent file of the type still lacking this return is answered,
        // in the order Enviados lists them.
        for (const auto& e : enviados)
            if (e.Tipo == r.tipoEnvio && !respondido(e)) alvos.push_back(e);
        if (alvos.empty()) {
            std::cout << "Nenhum " << r.envio << " à espera de resposta.\n";
            return 0;
        }
    }

    // A failure on one file is reported and the loop goes on; the exit code is 1 if any file
    // failed.
    bool falhou = false;
    std::vector<int64_t> inscricoes, pis;
    for (const auto& e : alvos) {
        std::string enviado, erro;
        operador::TResposta resposta;
        if (caixa.LeEnviado(e.Protocolo, false, enviado) != TCaixaPostal::Resultado::Ok) {
            falhou = true;
            Erro("não foi possível ler o arquivo do protocolo " + e.Protocolo + ".");
            continue;
        }
        // A layout error is reported with the reason monta gives, which names the line, and no
        // return is deposited for that file.
        if (!r.monta(enviado, data, resposta, erro)) {
            falhou = true;
            Erro("protocolo " + e.Protocolo + ": " + r.envio + " recusado: " + erro);
            continue;
        }
        const std::string semPontos = TCaixaPostal::NormalizaProtocolo(e.Protocolo);
        // Default name: the prefix, "_", the first 8 characters of the undotted protocol and
        // ".RET", e.g. "CHAVES_AB12CD34.RET"; with --nome, every target gets the same name.
        const std::string nomeArquivo = temNome ? nome : std::string(r.nome) + "_" + semPontos.substr(0, 8) + ".RET";
        int32_t id = 0;
        // repetir is passed on so the mailbox accepts a second answer of the same type.
        if (!caixa.Responde(e.Protocolo, r.tipoRetorno, resposta.texto, nomeArquivo, textoData, repetir, id, erro)) {
            falhou = true;
            Erro("protocolo " + e.Protocolo + ": " + erro);
            continue;
        }
        // Only answers that were deposited feed the lists used for the warnings below.
        inscricoes.insert(inscricoes.end(), resposta.inscricoes.begin(), resposta.inscricoes.end());
        pis.insert(pis.end(), resposta.pis.begin(), resposta.pis.end());
        std::cout << "Protocolo " << e.Protocolo << ": " << r.retorno << " (" << r.tipoRetorno
                  << ") depositado com o identificador " << id << ", " << resposta.itens << " " << r.itens << ".\n";
    }
    // An option that matched nothing is most likely a typing slip: say so.
    auto ausente = [](const std::vector<int64_t>& lista, int64_t n) {
        return std::find(lista.begin(), lista.end(), n) == lista.end();
    };
    // Warnings go to standard error and do not change the exit code.
    for (int64_t n : r.inscricoes)
        if (ausente(inscricoes, n))
            std::cerr << "operador_fgts: aviso: o empregador " << Inscricao(n) << " não consta dos arquivos respondidos.\n";
    for (int64_t n : r.pis)
        if (ausente(pis, n))
            std::cerr << "operador_fgts: aviso: o PIS " << n << " não consta dos arquivos respondidos.\n";
    return falhou ? 1 : 0;
}

// Parses the processed-guide options into TOpcoesGuias, then hands a builder to Responde; every
// value is checked before any sent file is read.
int Processar(TCaixaPostal& caixa, std::vector<std::string> args) {
    std::string banco, agencia, quitacao, processamento;
    bool temBanco = false, temAgencia = false, temQuitacao = false, temProcessamento = false;
    std::vector<std::string> semQuitacao;
    if (!TiraOpcao(args, "--banco", banco, temBanco)) return ErroUso("--banco exige um valor.");
    if (!TiraOpcao(args, "--agencia", agencia, temAgencia)) return ErroUso("--agencia exige um valor.");
    if (!TiraOpcao(args, "--quitacao", quitacao, temQuitacao)) return ErroUso("--quitacao exige um valor.");
    if (!TiraOpcao(args, "--processamento", processamento, temProcessamento))
        return ErroUso("--processamento exige um valor.");
    if (!TiraOpcoes(args, "--sem-quitacao", semQuitacao)) return ErroUso("--sem-quitacao exige uma inscrição.");
    operador::TOpcoesGuias o;
    // Ranges follow the field widths: bank 0 to 999, agency 0 to 99999.
    if (temBanco && !LeInteiro(banco, 0, 999, o.banco)) return ErroUso("banco inválido: " + banco + " (0 a 999).");
    if (temAgencia && !LeInteiro(agencia, 0, 99999, o.agencia))
        return ErroUso("agência inválida: " + agencia + " (0 a 99999).");
    if (temQuitacao && !LeData(quitacao, o.quitacao)) return ErroUso("data de quitação inválida: " + quitacao + ".");
    if (temProcessamento && !LeData(processamento, o.processamento))
        return ErroUso("data de processamento inválida: " + processamento + ".");
    for (const auto& t : semQuitacao) {
        int64_t n = 0;
        // A registration has at most 14 digits, with or without its mask.
        if (!operador::LeNumero(t, 14, n)) return ErroUso("inscrição inválida: " + t + ".");
        o.semQuitacao.push_back(n);
    }
    // semQuitacao also serves as the list of registrations to warn about; monta is null until the
    // next statement sets it.
    TResposta r{"processar", "GER", "GRP", "arquivo de rescisão", "arquivo de guias processadas",
                "GUIAS_PROCESSADAS", "guia(s)", nullptr, o.semQuitacao, {}};
    r.monta = [o](const std::string& enviado, TDateTime data, operador::TResposta& resposta, std::string& erro) {
        operador::TOpcoesGuias opcoes = o;
        // An unset processing date takes each call's answer date, --data or today; quitacao stays
        // NullDate unless given, so the header's payment date is used.
        if (EhNullDate(opcoes.processamento)) opcoes.processamento = data;
        return operador::RespondeGuias(enviado, opcoes, resposta, erro);
    };
    return Responde(caixa, args, r);
}

// Parses the balance options into TOpcoesSaldos and gathers the registrations and PIS they name,
// for the warnings in Responde.
int Saldos(TCaixaPostal& caixa, std::vector<std::string> args) {
    std::string saldo, situacaoConta, situacaoPis;
    bool temSaldo = false, temConta = false, temPis = false;
    std::vector<std::string> semConta, ocorrencias, nomes;
    if (!TiraOpcao(args, "--saldo", saldo, temSaldo)) return ErroUso("--saldo exige um valor.");
    if (!TiraOpcao(args, "--situacao-conta", situacaoConta, temConta)) return ErroUso("--situacao-conta exige um valor.");
    if (!TiraOpcao(args, "--situacao-pis", situacaoPis, temPis)) return ErroUso("--situacao-pis exige um valor.");
    if (!TiraOpcoes(args, "--sem-conta", semConta)) return ErroUso("--sem-conta exige um PIS.");
    if (!TiraOpcoes(args, "--ocorrencia", ocorrencias)) return ErroUso("--ocorrencia exige INSCRICAO=N.");
    if (!TiraOpcoes(args, "--nome-trabalhador", nomes)) return ErroUso("--nome-trabalhador exige PIS=NOME.");
    operador::TOpcoesSaldos o;
    // LeValor turns "1.234,56", "1234,56", "1234.56" or "1234" into cents; the default stays
    // 100000 when --saldo is absent.
    if (temSaldo && !operador::LeValor(saldo, o.saldoCentavos))
        return ErroUso("saldo inválido: " + saldo + " (por exemplo 1234,56).");
    if (temConta && !LeInteiro(situacaoConta, 0, 2, o.situacaoConta))
        return ErroUso("situação da conta inválida: " + situacaoConta + " (0 a 2; sem conta: --sem-conta).");
    if (temPis && !LeInteiro(situacaoPis, 1, 2, o.situacaoPis))
        return ErroUso("situação do PIS inválida: " + situacaoPis + " (1 ou 2).");
    std::vector<int64_t> inscricoes, pis;
    for (const auto& t : semConta) {
        int64_t n = 0;
        // A PIS has at most 11 digits.
        if (!operador::LeNumero(t, 11, n)) return ErroUso("PIS inválido: " + t + ".");
        o.semConta.push_back(n);
        pis.push_back(n);
    }
    for (const auto& t : ocorrencias) {
        std::string chave, valor;
        int64_t n = 0;
        int ocorrencia = 0;
        // N is accepted from 0 to 3.
        if (!Par(t, chave, valor) || !operador::LeNumero(chave, 14, n) || !LeInteiro(valor, 0, 3, ocorrencia))
            return ErroUso("ocorrência inválida: " + t + " (INSCRICAO=N, N de 0 a 3).");
        // A repeated registration keeps the last N given.
        o.ocorrencias[n] = ocorrencia;
        inscricoes.push_back(n);
    }
    for (const auto& t : nomes) {
        std::string chave, valor;
        int64_t n = 0;
        if (!Par(t, chave, valor) || !operador::LeNumero(chave, 11, n))
            return ErroUso("nome de trabalhador inválido: " + t + " (PIS=NOME).");
        // The name is upper-cased and converted to Windows-1252, the encoding of the return file;
        // a repeated PIS keeps the last name.
        o.nomes[n] = Utf8ParaWin1252(Maiusculas(valor));
        // PIS from both --sem-conta and --nome-trabalhador are checked against the answered files.
        pis.push_back(n);
    }
    TResposta r{"saldos", "GES", "GRS", "arquivo de solicitação de saldo", "arquivo de carga de saldo",
                "CARGA_SALDO", "conta(s)", nullptr, inscricoes, pis};
    r.monta = [o](const std::string& enviado, TDateTime data, operador::TResposta& resposta, std::string& erro) {
        operador::TOpcoesSaldos opcoes = o;
        // The file's date is always the answer date; the latest competence is taken from it.
        opcoes.data = data;
        return operador::RespondeSaldos(enviado, opcoes, resposta, erro);
    };
    return Responde(caixa, args, r);
}

// Parses the identification-key options into TOpcoesChaves; the validity stays NullDate unless
// given, so it falls to 30 days after the answer date.
int Chaves(TCaixaPostal& caixa, std::vector<std::string> args) {
    std::string estado, validade;
    bool temEstado = false, temValidade = false;
    std::vector<std::string> semChave;
    if (!TiraOpcao(args, "--estado", estado, temEstado)) return ErroUso("--estado exige um valor.");
    if (!TiraOpcao(args, "--validade", validade, temValidade)) return ErroUso("--validade exige um valor.");
    if (!TiraOpcoes(args, "--sem-chave", semChave)) return ErroUso("--sem-chave exige um PIS.");
    operador::TOpcoesChaves o;
    if (temEstado && !LeInteiro(estado, 0, 2, o.estado)) return ErroUso("estado inválido: " + estado + " (0 a 2).");
    if (temValidade && !LeData(validade, o.validade)) return ErroUso("data de validade inválida: " + validade + ".");
    for (const auto& t : semChave) {
        int64_t n = 0;
        if (!operador::LeNumero(t, 11, n)) return ErroUso("PIS inválido: " + t + ".");
        // The same PIS list is used for the warnings, since no registration option exists here.
        o.semChave.push_back(n);
    }
    TResposta r{"chaves", "GER", "GRR", "arquivo de rescisão", "arquivo de ocorrências de chave de identificação",
                "CHAVES", "trabalhador(es)", nullptr, {}, o.semChave};
    r.monta = [o](const std::string& enviado, TDateTime data, operador::TResposta& resposta, std::string& erro) {
        operador::TOpcoesChaves opcoes = o;
        opcoes.data = data;
        return operador::RespondeChaves(enviado, opcoes, resposta, erro);
    };
    return Responde(caixa, args, r);
}

// Answers resend requests (GEP) with a GRP return that rejects each guide; the code has no default
// here, even though TOpcoesReenvio carries one.
int ReenvioRejeitado(TCaixaPostal& caixa, std::vector<std::string> args) {
    std::string codigo;
    bool temCodigo = false;
    if (!TiraOpcao(args, "--codigo", codigo, temCodigo)) return ErroUso("--codigo exige um valor.");
    operador::TOpcoesReenvio o;
    if (!temCodigo) return ErroUso("informe o código da rejeição (--codigo N).");
    // Two digits in the file, so 0 to 99.
    if (!LeInteiro(codigo, 0, 99, o.codigo)) return ErroUso("código inválido: " + codigo + " (0 a 99).");
    TResposta r{"reenvio-rejeitado", "GEP", "GRP", "arquivo de solicitação de reenvio",
                "arquivo de reenvio rejeitado", "REENVIO_REJEITADO", "guia(s) rejeitada(s)", nullptr, {}, {}};
    r.monta = [o](const std::string& enviado, TDateTime data, operador::TResposta& resposta, std::string& erro) {
        operador::TOpcoesReenvio opcoes = o;
        opcoes.data = data;
        return operador::RespondeReenvio(enviado, opcoes, resposta, erro);
    };
    return Responde(caixa, args, r);
}

}  // namespace

// Strips --pasta, picks the command and opens the mailbox, then dispatches; each handler's return
// value is the exit code.
int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string pasta;
    bool temPasta = false;
    // --pasta is searched in the whole argument list, so it may come before or after the command.
    if (!TiraOpcao(args, "--pasta", pasta, temPasta)) return ErroUso("--pasta exige um valor.");
    if (args.empty() || args[0] == "ajuda" || args[0] == "--help" || args[0] == "-h") {
        std::cout << kAjuda;
        // Help with no arguments exits 2, as a usage error; help that was asked for exits 0.
        return args.empty() ? 2 : 0;
    }
    const std::string comando = args[0];
    args.erase(args.begin());

    // Without --pasta, the folder configured in TAmbiente is used; an empty one is refused.
    if (!temPasta) pasta = TAmbiente::CaminhoConectividade();
    if (pasta.empty())
        return Erro("a pasta da conectividade não está configurada; use --pasta DIR.");
    TCaixaPostal caixa(pasta);
    // The folder must exist before any command runs.
    if (!caixa.Existe()) return Erro("a pasta da conectividade não existe: " + pasta + ".");

    if (comando == "listar-enviados") {
        if (!args.empty()) return ErroUso("listar-enviados não recebe argumentos.");
        return ListarEnviados(caixa);
    }
    if (comando == "mostrar-enviado") return MostrarEnviado(caixa, args);
    if (comando == "processar") return Processar(caixa, args);
    if (comando == "saldos") return Saldos(caixa, args);
    if (comando == "chaves") return Chaves(caixa, args);
    if (comando == "reenvio-rejeitado") return ReenvioRejeitado(caixa, args);
    if (comando == "depositar") return Depositar(caixa, args);
    if (comando == "listar-entrada") return ListarEntrada(caixa, args);
    if (comando == "certificado") return Certificado(caixa, args);
    if (comando == "forcar") return Forcar(caixa, args);
    // An unknown command is a usage error, exit 2.
    return ErroUso("comando desconhecido: " + comando + ".");
}
