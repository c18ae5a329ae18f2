// quilctl solicitar-saldo: the balance request of chosen employers (or of every link), sent as the
// window's "Solicitação" sends it; and the balance load for quilctl carregar --tipo saldo, run
// as job kind 2 with its questions answered by --sim (the file that answers no request of ours,
// and the accounts of links already in the collection).
#include <cstdio>
#include <string>
#include <vector>

#include "cli/Cargas.h"
#include "cli/Comandos.h"
#include "cli/Contexto.h"
#include "core/Formatacao.h"
#include "core/TMensagens.h"
#include "core/Validacao.h"
#include "guides/TArqCargaSaldo.h"
#include "guides/TConfirmacaoSaldo.h"
#include "guides/TSolicitacaoSaldoRecisorio.h"
#include "guides/TTarefaCargaSaldo.h"
#include "registry/TArvore.h"
#include "transmission/TFabricaConectividade.h"

namespace quil::cli {

namespace {

// Writes the usage to the given stream: stdout for --help, stderr after a usage error.
void UsoSolicitar(FILE* saida) {
    std::fputs("Uso: quilctl solicitar-saldo (--empresa TIPO NUMERO ... | --todos)\n"
               "Gera e envia à KORVA a solicitação de saldo rescisório dos trabalhadores das empresas escolhidas\n"
               "(--todos: de todas). Saída: 0 enviada; 1 recusada ou falha; 2 uso errado.\n",
               saida);
}

// Builds the message code from prefix and code, for example "SS" and "0228" giving "SS0228". It
// fills in the optional substitution and prints the error text to stderr.
void Erro(const std::string& prefixo, const std::string& codigo, const std::string& substituicao = {}) {
    std::fprintf(stderr, "%s\n", ComporMensagem(prefixo + codigo, mtErro, {substituicao}).texto.c_str());
}

int SolicitarSaldo(const std::vector<std::string>& args) {
    // Help is recognised only when it is the sole argument. Anywhere else --help falls to the
    // usage error.
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        UsoSolicitar(stdout);
        return 0;
    }
    bool todos = false;
    std::vector<std::pair<int, int64_t>> empresas;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--todos") {
            todos = true;
        } else if (args[i] == "--empresa" && i + 2 < args.size()) {
            const std::string tipo = args[i + 1], numero = Digitos(args[i + 2]);
            // The type must be exactly "1" or "2", and the number must have 1 to 14 digits so
            // std::stoll can hold it, before ValidaInscricao checks the pair. The message echoes
            // the number as it was typed.
            if ((tipo != "1" && tipo != "2") || numero.empty() || numero.size() > 14 ||
                !ValidaInscricao(std::stoi(tipo), std::stoll(numero))) {
                std::fprintf(stderr, "Inscrição inválida: %s %s\n", tipo.c_str(), args[i + 2].c_str());
                return 2;
            }
            empresas.emplace_back(std::stoi(tipo), std::stoll(numero));
            i += 2;
        } else {
            UsoSolicitar(stderr);
            return 2;
        }
    }
    if (todos == !empresas.empty()) {
        UsoSolicitar(stderr);
        return 2;
    }
    if (!AbrePrograma()) return 1;
    TIbxUtils& db = TAplicacao::Instancia().BD();
    std::vector<TTrabalhadorSolicitado> lista;
    // Appends the rows of one query to lista and returns whether this call added any. lista grows
    // across calls, so the count taken before the loop is what tells one employer's result apart.
    auto le = [&](const std::string& filtro, const Parametros& p) {
        // The JOIN to the employer table keeps only links whose employer is registered. The LEFT
        // JOIN to the employee table keeps links without an employee row, with an empty name. The
        // filter goes before ORDER BY, and an empty filter reads every link.
        auto q = db.Query("SELECT V.NU_TIPO_INSO_EMPRA, V.NU_INSCRICAO, E.NO_RAZAO_SOCIAL, V.NU_PIS, V.NU_CATEGORIA, "
                          "V.DT_ADMISSAO_VINCULO, T.NO_EMPREGADO FROM QMDTBG04_VINCULO_EMPREGATICIO V "
                          "JOIN QMDTBG02_EMPRESA E ON E.NU_TIPO_INSO_EMPRA = V.NU_TIPO_INSO_EMPRA AND "
                          "E.NU_INSCRICAO = V.NU_INSCRICAO LEFT JOIN QMDTBG03_EMPREGADO T ON T.NU_PIS = V.NU_PIS " +
                              filtro + " ORDER BY V.NU_TIPO_INSO_EMPRA, V.NU_INSCRICAO, V.NU_PIS",
                          p);
        size_t antes = lista.size();
        for (; !q->Eof(); q->Next()) {
            TTrabalhadorSolicitado t;
            t.TipoInscricao = q->Field(0).AsInteger();
            t.Inscricao = q->Field(1).AsInt64();
            t.RazaoSocial = q->Field(2).AsString();
            t.Pis = q->Field(3).AsInt64();
            t.Categoria = q->Field(4).AsInteger();
            t.Admissao = q->Field(5).AsDateTime();
            t.Nome = q->Field(6).AsString();
            lista.push_back(std::move(t));
        }
        return lista.size() > antes;
    };
    if (todos) {
        le("", {});
    } else {
        // Each employer is read on its own. The first one with no links stops the command with
        // SS0228 before anything is sent.
        for (const auto& [tipo, numero] : empresas)
            if (!le("WHERE V.NU_TIPO_INSO_EMPRA = ? AND V.NU_INSCRICAO = ?", {tipo, static_cast<long long>(numero)})) {
                // An employer without workers (or not registered).
                Erro("SS", "0228");
                return 1;
            }
    }
    if (lista.empty()) {
        Erro("SS", "0116");
        return 1;
    }
    // The connectivity object is declared before s, so it is destroyed after s, which holds a
    // reference to it.
    auto conectividade = TFabricaConectividade::Cria();
    TSolicitacaoSaldoRecisorio s(db, *conectividade);
    const bool enviada = s.GeraSolicitacao(lista);
    if (!enviada) {
        // An empty message code means the connectivity application did not finish the send, so a
        // fixed text is shown instead of a coded message.
        if (s.CodigoMensagem().empty()) std::fputs("Envio não concluído pelo aplicativo de conectividade.\n", stderr);
        else Erro("SS", s.CodigoMensagem());
        return 1;
    }
    // The protocol summary is printed whenever the request was sent, even if the protocol then
    // fails to register below.
    std::printf("Solicitação de saldo enviada.\nProtocolo: %s\nEnvio: %s\nIdentificador: %s\n%d empresa(s), %zu "
                "trabalhador(es).\n",
                s.NumeroProtocolo.c_str(), FormataDataHora("dd/mm/yyyy hh:nn:ss", s.DataEnvio).c_str(),
                s.Identificador.c_str(), s.Empregadores, lista.size());
    // The request has already gone out. A protocol left unregistered still exits 1, with SS0528
    // naming the protocol number.
    if (!s.ProtocoloRegistrado) {
        Erro("SS", "0528", s.NumeroProtocolo);
        return 1;
    }
    return 0;
}

RegistroComando r("solicitar-saldo", "solicitar-saldo (--empresa TIPO NUMERO ... | --todos)",
                  "gera e envia a solicitação de saldo rescisório", SolicitarSaldo);

// ---- the balance load ----

int CarregaSaldoTexto(const std::string& texto, TDateTime geracao, const std::vector<std::string>& opcoes) {
    // The loop returns on the first extra option it sees, so only an empty option list gets past
    // it.
    for (const auto& o : opcoes) {
        std::fprintf(stderr, "Opção desconhecida para a carga de saldo: %s\n", o.c_str());
        return 2;
    }
    TIbxUtils& db = TAplicacao::Instancia().BD();
    TArvore& arvore = TArvore::Instancia();
    // The load needs the tree. If it can't be rebuilt, the load stops with exit 1 before reading
    // the file.
    if (!arvore.RecarregaArvore()) {
        std::fputs("Não foi possível montar a árvore: não existe responsável cadastrado.\n", stderr);
        return 1;
    }
    TGanchosCargaSaldo ganchos;
    // Called with the accounts of links already in the collection. It prints each as a "pendente"
    // line with five tab-separated columns and marks all of them. It then asks to save through the
    // presenter and returns whether the save happened.
    ganchos.ConfirmaContas = [&](std::vector<TContaCarregada>& contas) {
        TConfirmacaoSaldo f(db, arvore, contas);
        for (int i = 0; i < f.Quantidade(); ++i) {
            const auto l = f.Linha(i);
            std::printf("pendente\t%s\t%s\t%s\t%s\t%s\n", l[0].c_str(), l[1].c_str(), l[2].c_str(), l[3].c_str(),
                        l[4].c_str());
        }
        f.MarcaTodas(true);
        const auto d = f.Salva([](const std::string& pergunta) {
            TDialogoMensagem m;
            m.codigo = "CT";
            m.tipo = mtConfirmacao;
            m.titulo = TConfirmacaoSaldo::kTitulo;
            m.texto = pergunta;
            m.botoes = kBotoesSimNao;
            // Não is the default button, so the question counts as declined unless the presenter
            // returns Sim.
            m.botaoPadrao = mbNao;
            return Apresentador().Apresenta(m) == mrSim;
        });
        // Any outcome other than Salvo only prints the hint about --sim. The load goes on, and the
        // hook's return value tells CarregaSaldo whether the accounts were written.
        if (d != TConfirmacaoSaldo::Desfecho::Salvo)
            std::fputs("Saldos de trabalhadores do movimento não atualizados (use --sim para confirmar).\n", stderr);
        return f.Salvo();
    };
    // Cancellation, an error text, success and the result code are checked in that order. The
    // account summary is printed before success or failure is decided.
    const TResultadoCargaSaldo r = CarregaSaldo(db, arvore, texto, geracao, EsperaTexto(), ganchos, false);
    if (r.Cancelado) {
        std::fputs("Carga cancelada.\n", stderr);
        return 1;
    }
    if (!r.Erro.empty()) {
        Erro("CT", "0144", r.Erro);
        return 1;
    }
    std::printf("%d conta(s) gravada(s); %d conta(s) de trabalhadores do movimento%s.\n", r.ContasEscritas, r.Pendentes,
                r.Confirmadas ? " gravada(s) após a confirmação" : " não gravada(s)");
    if (r.Sucesso) {
        std::puts("Carga do saldo rescisório concluída.");
        return 0;
    }
    // Result 0253 is shown as information on stderr but still exits 0.
    if (r.Resultado == "0253") {
        std::fprintf(stderr, "%s\n", ComporMensagem("CT0253", mtInformacao, {}).texto.c_str());
        return 0;
    }
    // A failed load with no result code is reported as CT0402.
    Erro("CT", r.Resultado.empty() ? "0402" : r.Resultado);
    return 1;
}

// Lets the load command recognise a balance file by its first line. A 160-character line starting
// with '0' matches, while a 159-character one or one starting with '1' does not.
bool ReconheceSaldo(const std::string& primeira) { return primeira.size() == 160 && primeira[0] == '0'; }

// Registers "saldo" as a load kind, with its description, its loader and its recogniser.
RegistroCarga c({"saldo", "carga de saldo rescisório (resposta à solicitação de saldo)", CarregaSaldoTexto,
                 ReconheceSaldo});

}  // namespace

}  // namespace quil::cli
