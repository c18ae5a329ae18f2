// quilctl fechar: the closing of the open collection, as the window's "Fechamento": the
// certificate, every participating link checked again, the question (--sim answers it), the
// termination file computed, written, recorded and sent, and the links closed.
#include <cstdio>
#include <string>
#include <vector>

#include "cli/Comandos.h"
#include "cli/Contexto.h"
#include "core/Formatacao.h"
#include "core/TMensagens.h"
#include "guides/CodigoBarras.h"
#include "guides/TFechamento.h"
#include "registry/TArvore.h"
#include "transmission/TFabricaConectividade.h"

namespace quil::cli {

namespace {

// Builds the printed key of a refused link from its registration type, registration number, PIS,
// category and admission date, separated by spaces. The PIS is zero-padded to eleven digits, so
// 1234567890 prints as 01234567890. The 24-byte buffer holds any long long with its terminator.
std::string Chave(const ChaveVinculo& c) {
    char pis[24];
    std::snprintf(pis, sizeof pis, "%011lld", static_cast<long long>(c.Pis));
    return std::to_string(c.TipoInscricao) + " " + std::to_string(c.Inscricao) + " " + pis + " " +
           std::to_string(c.Categoria) + " " + DataTela(c.Admissao);
}

// Adds the "FE" prefix to the code and writes the composed error text to stderr. The optional
// substitution fills the message's single placeholder and is empty by default.
void Erro(const std::string& codigo, const std::string& substituicao = {}) {
    std::fprintf(stderr, "%s\n",
                 ComporMensagem(CodigoComPrefixo("FE", codigo), mtErro, {substituicao}).texto.c_str());
}

// Exits with 2 when given any argument, 0 only when the closing concludes, and 1 for every other
// outcome.
int Fechar(const std::vector<std::string>& args) {
    if (!args.empty()) {
        std::fprintf(stderr, "Uso: quilctl [--sim] fechar\n");
        return 2;
    }
    // The program has to be opened before its database and the tree are used.
    if (!AbrePrograma()) return 1;
    TIbxUtils& db = TAplicacao::Instancia().BD();
    using D = TResultadoFechamento::Desfecho;
    // Starts as failure: only the Concluido case below sets it to 0.
    int saida = 1;
    {
        TArvore& arvore = TArvore::Instancia();
        // A failed reload with no message code means no responsible is registered, so that text is
        // printed in place of a coded message.
        if (!arvore.RecarregaArvore()) {
            std::fprintf(stderr, "Não foi possível montar a árvore: %s\n",
                         arvore.CodigoMensagem().empty() ? "não existe responsável cadastrado."
                                                         : TextoMensagem(arvore.CodigoMensagem()).c_str());
            return 1;
        }
        // Declared before the closing object, which keeps a reference to it. Locals are destroyed
        // in reverse order, so the connectivity outlives that reference.
        auto conectividade = TFabricaConectividade::Cria();
        TFechamento fechamento(db, arvore, *conectividade);
        // True only for an explicit Sim. The default button is Não, so any other answer declines
        // the closing.
        auto confirma = [](const std::string& codigo) {
            return MostraMensagem(codigo, mtConfirmacao, kBotoesSimNao, mbNao) == mrSim;
        };
        const TResultadoFechamento r = fechamento.Fecha(confirma, EsperaTexto(), {}, {}, false);
        switch (r.desfecho) {
        case D::Concluido: {
            // Prints one tab-separated line per generated guide. The amount is stored in cents and
            // printed in reais, so 123456 cents prints as 1234,56 in the program's value format.
            std::printf("Fechamento concluído.\nProtocolo: %s\nEnvio: %s\n", r.Protocolo.c_str(), r.DataEnvio.c_str());
            for (const TGuiaGerada& g : r.Guias)
                std::printf("guia\t%s\t%s\t%s\t%s\n", FormataInscricao(g.TipoInscricao, g.Inscricao).c_str(),
                            g.RazaoSocial.c_str(), LinhaDigitavelImpressa(g.LinhaDigitavel).c_str(),
                            FormataValor(static_cast<double>(g.Centavos) / 100.0).c_str());
            std::printf("%zu vínculo(s) fechado(s).\n", r.Fechados.size());
            saida = 0;
            break;
        }
        case D::NaoConfirmado:
            std::fprintf(stderr, "Fechamento não confirmado (use --sim): nada foi alterado.\n");
            break;
        // Prints one line per refused link, with its key, its FE code and that code's text, and
        // then the overall result code as an error.
        case D::Recusados:
            for (const TRecusaParticipacao& c : r.Recusas)
                std::printf("recusado\t%s\tFE%s\t%s\n", Chave(c.Chave).c_str(), c.Codigo.c_str(),
                            TextoMensagem(c.Codigo).c_str());
            Erro(r.Codigo);
            break;
        case D::Cancelado: std::fprintf(stderr, "Fechamento cancelado: nada foi gravado.\n"); break;
        // A protocol received without a commit takes precedence and reports the protocol and the
        // kept file. Otherwise the error text is preferred, then the result code, then a generic
        // "file not generated" message.
        case D::Falhou:
            if (r.ProtocoloSemCommit) {
                std::fprintf(stderr, "%s\n",
                             ComporMensagem("FE0491", mtErro, {r.Protocolo, r.ArquivoMantido}).texto.c_str());
            } else if (!r.Erro.empty()) {
                Erro("0492", r.Erro);
            } else if (!r.Codigo.empty()) {
                Erro(r.Codigo);
            } else {
                Erro("0492", "o arquivo não foi gerado");
            }
            // Counts the inconsistencies recorded for file number 3 and points to the closing's
            // inconsistency report when there is at least one.
            if (!r.ProtocoloSemCommit) {
                TIbxUtils& b = db;
                auto q = b.Query("SELECT COUNT(*) AS QT FROM QMDTBG18_INCONSISTENCIA_ARQUIVO WHERE NU_ARQUIVO = 3");
                if (q->FieldByName("QT").AsInteger() > 0)
                    std::fprintf(stderr, "Inconsistências do fechamento registradas: veja o relatório de "
                                         "inconsistências do fechamento.\n");
            }
            break;
        default: Erro(r.Codigo); break;
        }
    }
    return saida;
}

// Registers the command at static initialization under the name "fechar".
RegistroComando r("fechar", "fechar", "fecha o movimento: gera, grava e envia o arquivo de recolhimento (pede --sim)",
                  Fechar);

}  // namespace

}  // namespace quil::cli
