// Plays the fund operator against the local connectivity mailbox: reads what the program
// sent, drops return files for it, sets the certificate in use and forces answers.
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "core/Datas.h"
#include "core/TAmbiente.h"
#include "transmission/TCaixaPostal.h"

using namespace quil;

namespace {

const char* const kAjuda =
    "Uso: operador_fgts [--pasta DIR] COMANDO [argumentos]\n"
    "\n"
    "Faz o papel do operador do FGTS sobre a caixa postal local da conectividade.\n"
    "\n"
    "Comandos:\n"
    "  listar-enviados                  lista os arquivos enviados pelo programa\n"
    "  mostrar-enviado PROTOCOLO [--vr1]\n"
    "                                   imprime o arquivo enviado (ou o seu arquivo .VR1)\n"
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
    "Opções:\n"
    "  --pasta DIR   pasta da conectividade (padrão: a configurada no sistema)\n";

int ErroUso(const std::string& texto) {
    std::cerr << "operador_fgts: " << texto << "\n"
              << "Use \"operador_fgts ajuda\" para ver os comandos.\n";
    return 2;
}

int Erro(const std::string& texto) {
    std::cerr << "operador_fgts: " << texto << "\n";
    return 1;
}

// Takes "--opcao VALOR" or "--opcao=VALOR" out of args; false when it lacks a value.
bool TiraOpcao(std::vector<std::string>& args, const std::string& opcao, std::string& valor,
               bool& presente) {
    presente = false;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == opcao) {
            if (i + 1 >= args.size()) return false;
            valor = args[i + 1];
            args.erase(args.begin() + static_cast<long>(i), args.begin() + static_cast<long>(i) + 2);
            presente = true;
            return true;
        }
        if (args[i].rfind(opcao + "=", 0) == 0) {
            valor = args[i].substr(opcao.size() + 1);
            args.erase(args.begin() + static_cast<long>(i));
            presente = true;
            return true;
        }
    }
    return true;
}

bool TiraMarca(std::vector<std::string>& args, const std::string& marca) {
    for (size_t i = 0; i < args.size(); ++i)
        if (args[i] == marca) {
            args.erase(args.begin() + static_cast<long>(i));
            return true;
        }
    return false;
}

int ListarEnviados(TCaixaPostal& caixa) {
    const auto enviados = caixa.Enviados();
    if (enviados.empty()) {
        std::cout << "Nenhum arquivo enviado.\n";
        return 0;
    }
    std::printf("%-35s  %-19s  %-4s  %12s  %-3s  %s\n", "Protocolo", "Data de envio", "Tipo",
                "Bytes", "VR1", "Arquivo");
    for (const auto& e : enviados)
        std::printf("%-35s  %-19s  %-4s  %12llu  %-3s  %s\n", e.Protocolo.c_str(),
                    e.DataEnvio.c_str(), e.Tipo.c_str(), static_cast<unsigned long long>(e.Tamanho),
                    e.Companheiro ? "sim" : "não", e.NomeArquivo.c_str());
    return 0;
}

int MostrarEnviado(TCaixaPostal& caixa, std::vector<std::string> args) {
    const bool vr1 = TiraMarca(args, "--vr1");
    if (args.size() != 1) return ErroUso("informe o protocolo.");
    if (TCaixaPostal::NormalizaProtocolo(args[0]).empty())
        return Erro("protocolo inválido: " + args[0] +
                    " (32 letras maiúsculas ou dígitos, com ou sem pontos).");
    std::string conteudo;
    switch (caixa.LeEnviado(args[0], vr1, conteudo)) {
        case TCaixaPostal::Resultado::Ok:
            std::cout.write(conteudo.data(), static_cast<std::streamsize>(conteudo.size()));
            std::cout.flush();
            return 0;
        case TCaixaPostal::Resultado::NaoEncontrado:
            return Erro(vr1 ? "o protocolo " + args[0] + " não tem arquivo .VR1."
                            : "protocolo não encontrado: " + args[0] + ".");
        default:
            return Erro("não foi possível ler o arquivo do protocolo " + args[0] + ".");
    }
}

int Depositar(TCaixaPostal& caixa, std::vector<std::string> args) {
    std::string nome, data;
    bool temNome = false, temData = false;
    if (!TiraOpcao(args, "--nome", nome, temNome)) return ErroUso("--nome exige um valor.");
    if (!TiraOpcao(args, "--data", data, temData)) return ErroUso("--data exige um valor.");
    if (args.size() != 2) return ErroUso("informe o tipo e o arquivo.");
    const std::string& tipo = args[0];
    const std::string& arquivo = args[1];
    if (!TCaixaPostal::TipoEntradaValido(tipo)) return ErroUso("tipo inválido: use GRS, GRR ou GRP.");
    std::ifstream f(arquivo, std::ios::binary);
    if (!f) return Erro("não foi possível ler o arquivo " + arquivo + ".");
    std::ostringstream texto;
    texto << f.rdbuf();
    if (!temNome) nome = std::filesystem::path(arquivo).filename().string();
    if (!temData) data = FormataDataHora("dd/mm/yyyy", Hoje());
    int32_t id = 0;
    std::string erro;
    if (!caixa.Deposita(tipo, texto.str(), nome, data, id, erro)) return Erro(erro);
    std::cout << id << "\n";
    return 0;
}

int ListarEntrada(TCaixaPostal& caixa, const std::vector<std::string>& args) {
    if (args.size() > 1) return ErroUso("informe no máximo um tipo.");
    std::vector<std::string> tipos = args.empty() ? TCaixaPostal::TiposEntrada() : args;
    for (const auto& t : tipos)
        if (!TCaixaPostal::TipoEntradaValido(t)) return ErroUso("tipo inválido: use GRS, GRR ou GRP.");
    bool algum = false;
    for (const auto& t : tipos) {
        std::vector<TArquivoEntrada> lista;
        if (caixa.ListaEntrada(t, lista) != TCaixaPostal::Resultado::Ok)
            return Erro("não foi possível ler a caixa de entrada " + t + ".");
        for (const auto& a : lista) {
            if (!algum) std::printf("%-13s  %-4s  %-12s  %s\n", "Identificador", "Tipo", "Geração", "Arquivo");
            algum = true;
            std::printf("%-13d  %-4s  %-10s  %s\n", a.Identificador, a.Tipo.c_str(),
                        a.DataGeracao.c_str(), a.Nome.c_str());
        }
    }
    if (!algum) std::cout << "Nenhum arquivo à espera.\n";
    return 0;
}

int Certificado(TCaixaPostal& caixa, const std::vector<std::string>& args) {
    if (args.size() != 1) return ErroUso("informe o texto do certificado (26 caracteres).");
    if (args[0] == "--remover") {
        if (!caixa.RemoveCertificado()) return Erro("não foi possível retirar o certificado.");
        std::cout << "Certificado retirado.\n";
        return 0;
    }
    std::string erro;
    if (!caixa.GravaCertificado(args[0], erro)) return Erro(erro);
    std::cout << "Certificado gravado.\n";
    return 0;
}

int Forcar(TCaixaPostal& caixa, const std::vector<std::string>& args) {
    if (args.size() != 2) return ErroUso("informe a operação e o código.");
    if (!TCaixaPostal::OperacaoValida(args[0])) return ErroUso("operação desconhecida: " + args[0] + ".");
    int32_t codigo = 0;
    const std::string& t = args[1];
    auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), codigo);
    if (t.empty() || ec != std::errc() || p != t.data() + t.size())
        return ErroUso("código inválido: " + t + " (um número inteiro).");
    std::string erro;
    if (!caixa.ForcaResultado(args[0], codigo, erro)) return Erro(erro);
    std::cout << "A próxima chamada de " << args[0] << " responderá " << codigo << ".\n";
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string pasta;
    bool temPasta = false;
    if (!TiraOpcao(args, "--pasta", pasta, temPasta)) return ErroUso("--pasta exige um valor.");
    if (args.empty() || args[0] == "ajuda" || args[0] == "--help" || args[0] == "-h") {
        std::cout << kAjuda;
        return args.empty() ? 2 : 0;
    }
    const std::string comando = args[0];
    args.erase(args.begin());

    if (!temPasta) pasta = TAmbiente::CaminhoConectividade();
    if (pasta.empty())
        return Erro("a pasta da conectividade não está configurada; use --pasta DIR.");
    TCaixaPostal caixa(pasta);
    if (!caixa.Existe()) return Erro("a pasta da conectividade não existe: " + pasta + ".");

    if (comando == "listar-enviados") {
        if (!args.empty()) return ErroUso("listar-enviados não recebe argumentos.");
        return ListarEnviados(caixa);
    }
    if (comando == "mostrar-enviado") return MostrarEnviado(caixa, args);
    if (comando == "depositar") return Depositar(caixa, args);
    if (comando == "listar-entrada") return ListarEntrada(caixa, args);
    if (comando == "certificado") return Certificado(caixa, args);
    if (comando == "forcar") return Forcar(caixa, args);
    return ErroUso("comando desconhecido: " + comando + ".");
}
