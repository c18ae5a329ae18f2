// quilctl receber: what waits in the fund operator's mailbox, and its load by kind through the
// same mailbox work as the received-files screen (certificate first, removal by the kind's
// rule). Each file is loaded by the loader quilctl carregar uses, which prints its outcome.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "cli/Cargas.h"
#include "cli/Comandos.h"
#include "cli/Contexto.h"
#include "core/TMensagens.h"
#include "guides/TArquivosDisponiveis.h"
#include "transmission/TFabricaConectividade.h"
#include "transmission/TRetornoConectividade.h"

namespace quil::cli {

namespace {

struct TipoReceber {
    const char* nome;       // value of --tipo, and the loader of quilctl carregar
    int tipo;               // received-file kind
    const char* descricao;  // for the lines printed
};

// Processed guides first: they move the links on before anything else is read.
const TipoReceber kTipos[] = {
    {"guias", krGuias, "guias processadas"},
    {"chave", krChave, "ocorrência chave de identificação"},
    {"saldo", krSaldo, "saldo rescisório"},
};

// The same text serves --help on stdout and usage errors on stderr.
void Uso(FILE* saida) {
    std::fputs("Uso: quilctl receber [--tipo guias|saldo|chave] [--listar]\n"
               "Lista os arquivos à espera na caixa postal da KORVA e, sem --listar, recebe e carrega cada um\n"
               "(guias processadas, ocorrência chave de identificação, saldo rescisório, nesta ordem).\n"
               "Guias processadas e chaves saem da caixa postal só depois de carregadas; arquivos de saldo ficam.\n"
               "Saída: 0 tudo listado ou carregado (também quando nada espera); 1 certificado recusado, falha da\n"
               "conectividade ou algum arquivo recusado (fica na caixa postal); 2 uso errado.\n",
               saida);
}

// Composes the message for a full code, such as "CT" plus the component's code, and writes it to
// stderr. It is an error message unless another type is given.
void Mensagem(const std::string& codigo, int tipo = mtErro) {
    std::fprintf(stderr, "%s\n", ComporMensagem(codigo, tipo, {}).texto.c_str());
}

// The output is gone (a reader that went away): no more work that nobody will hear of.
bool SaidaPerdida() { return std::fflush(stdout) != 0 || std::ferror(stdout); }

// Looks up the quilctl carregar loader whose type equals the kind name, returning nullptr when
// there is none.
const TCarga* Carregador(const std::string& nome) {
    for (const auto& c : Cargas())
        if (c.tipo == nome) return &c;
    return nullptr;
}

int Receber(const std::vector<std::string>& args) {
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        Uso(stdout);
        return 0;
    }
    bool listar = false;
    const TipoReceber* escolhido = nullptr;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--listar") {
            listar = true;
        } else if (args[i] == "--tipo" && i + 1 < args.size()) {
            const std::string& t = args[++i];
            for (const auto& k : kTipos)
                if (t == k.nome) escolhido = &k;
            if (!escolhido) {
                std::fprintf(stderr, "Tipo de arquivo desconhecido: %s\n", t.c_str());
                Uso(stderr);
                return 2;
            }
        } else {
            std::fprintf(stderr, "Opção desconhecida: %s\n", args[i].c_str());
            Uso(stderr);
            return 2;
        }
    }
    if (!AbrePrograma()) return 1;

    int32_t tipoInscricao = 0;
    int64_t inscricao = 0;
    std::string codigo;
    // Gets the responsible's registration, which every mailbox listing uses. A failure with no
    // code means no responsible is registered; any other failure prints its CT message.
    if (!TArquivosDisponiveis::Responsavel(TAplicacao::Instancia().BD(), tipoInscricao, inscricao, codigo)) {
        if (codigo.empty()) std::fputs("Não existe responsável cadastrado: não há certificado a conferir.\n", stderr);
        else Mensagem("CT" + codigo);
        return 1;
    }
    // One connectivity is created and shared by every kind's mailbox.
    const std::unique_ptr<IConectividade> conectividade = TFabricaConectividade::Cria();

    int saida = 0;
    bool algum = false;
    // Kinds are visited in kTipos order, and all but the chosen one are skipped when --tipo is
    // given.
    for (const auto& k : kTipos) {
        if (escolhido && escolhido != &k) continue;
        TArquivosDisponiveis caixa(*conectividade, k.tipo, tipoInscricao, inscricao);
        switch (caixa.CarregaDisponiveis()) {
        // A certificate refusal stops the whole command. A listing failure marks the exit as 1 and
        // moves on to the next kind. An empty mailbox is simply skipped.
        case TArquivosDisponiveis::Listagem::Certificado:
            // The same for every kind: nothing more is asked of the component.
            Mensagem("CT" + caixa.Codigo());
            return 1;
        case TArquivosDisponiveis::Listagem::Falha:
            Mensagem("CT" + caixa.Codigo());
            saida = 1;
            continue;
        case TArquivosDisponiveis::Listagem::Nenhum:
            continue;
        case TArquivosDisponiveis::Listagem::Arquivos: break;
        }
        algum = true;
        // Every waiting file of the kind is listed, tab-separated, before any is loaded; with
        // --listar, nothing more is done for that kind.
        for (const auto& a : caixa.Arquivos())
            std::printf("%s\t%s\t%s\t%s\n", k.nome, a.Identificador.c_str(), a.Nome.c_str(), a.DataGeracao.c_str());
        if (listar) continue;
        const TCarga* carga = Carregador(k.nome);
        for (size_t i = 0; i < caixa.Arquivos().size(); ++i) {
            // Checked before each file, so no further file is loaded once stdout can no longer be
            // written.
            if (SaidaPerdida()) return 1;
            const TArquivoDisponivel a = caixa.Arquivos()[i];
            std::printf("Carregando %s (%s, gerado em %s)...\n", a.Nome.c_str(), k.descricao, a.DataGeracao.c_str());
            // Flushed so the progress line appears before anything the loader prints.
            std::fflush(stdout);
            // The callback reports success only when a loader exists and returns 0 for the text
            // and generation date. Whether the file leaves the mailbox is decided by the kind's
            // rule inside Importa.
            const auto r = caixa.Importa(i, [&](const std::string& texto, TDateTime geracao) {
                return TDesfechoCarga{carga && carga->carrega(texto, geracao, {}) == 0};
            });
            using D = TArquivosDisponiveis::TImportacao::Desfecho;
            // A certificate refusal stops the command. A missing or unobtained file prints its CT
            // message, marks exit 1 and goes on to the next file. Loaded and not-loaded files
            // print whether they were removed, and a not-loaded file also marks exit 1.
            switch (r.desfecho) {
            case D::Certificado: Mensagem("CT" + r.Codigo); return 1;
            case D::SemArquivo:
            case D::NaoObtido:
                Mensagem("CT" + r.Codigo);
                saida = 1;
                break;
            case D::Carregado:
            case D::NaoCarregado:
                if (r.desfecho == D::NaoCarregado) saida = 1;
                std::printf("%s: %s\n", a.Nome.c_str(),
                            r.Removido ? "retirado da caixa postal" : "mantido na caixa postal");
                break;
            }
        }
    }
    // Printed whenever no kind listed any file, including when every listing failed, so it can
    // appear alongside exit 1.
    if (!algum) std::printf("Nenhum arquivo%s%s à espera na caixa postal.\n", escolhido ? " de " : "",
                            escolhido ? escolhido->descricao : "");
    return saida;
}

// Registers "receber" at static initialization.
RegistroComando r("receber", "receber [--tipo guias|saldo|chave] [--listar]",
                  "lista e carrega os arquivos à espera na caixa postal da KORVA", Receber);

}  // namespace

}  // namespace quil::cli
