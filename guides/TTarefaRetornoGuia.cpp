/*
 * Runs the load of a processed-guide file as a background job and reduces its outcome to two
 * codes: 0396 stays as is and any other file code becomes 0209. Executa and Falhou fill Resultado,
 * and Finaliza shows the matching message or report question. CarregaRetornoGuias runs the job on
 * the application's database or a given one and copies the file object's counts into a
 * TResultadoRetornoGuia.
 */
#include "guides/TTarefaRetornoGuia.h"

#include "core/TAplicacao.h"
#include "core/TIbxUtils.h"
#include "core/TMensagens.h"

namespace quil {

TTarefaRetornoGuia::TTarefaRetornoGuia(TIbxUtils& db, std::string texto, TArvore* arvore)
    : db_(db), texto_(std::move(texto)), arvore_(arvore) {}

TTarefaRetornoGuia::~TTarefaRetornoGuia() = default;

std::vector<std::string> TTarefaRetornoGuia::Etapas() const {
    return {"Validando arquivo", "Validando Informações", "Incluindo informações na base"};
}

// Codes are cleared and a fresh file object is built on every run. The object is kept for Falhou,
// Finaliza and the result copy.
void TTarefaRetornoGuia::Executa(IProgresso& progresso) {
    Resultado.clear();
    erro_.clear();
    arquivo_ = std::make_unique<TArqRetornoGuia>(db_, arvore_);
    TArqRetornoGuia& a = *arquivo_;
    a.NomeArquivo = texto_;
    a.DefineProgresso(&progresso);
    // Findings go through a statement of their own: they outlive the rollback of the store.
    a.CriaCursor();
    // The destructor confirms findings on return and during unwinding. A database error there is
    // only registered, so an exception already in flight is not replaced.
    struct Confirma {
        TArqRetornoGuia& a;
        ~Confirma() {
            try {
                a.ConfirmaInconsistencias();
            } catch (const EBancoDados& e) {
                RegistraFalhaBanco(e);
            }
        }
    } confirma{a};
    // A cancelled progress keeps Sucesso false even when Importa returned true.
    if (a.Importa() && !progresso.Cancelado()) Sucesso = true;
    const std::string& codigo = a.CodigoMensagem();
    // Example: 0396 stays 0396, any other non-empty code becomes 0209, and an empty code leaves
    // Resultado empty, so Finaliza goes on to the error and rejection checks.
    if (!codigo.empty()) Resultado = codigo == "0396" ? codigo : "0209";
}

void TTarefaRetornoGuia::Falhou(const std::exception* erro) {
    if (erro) erro_ = erro->what();
    // Same mapping as Executa, applied only when the file object exists and recorded a code.
    if (arquivo_ && !arquivo_->CodigoMensagem().empty())
        Resultado = arquivo_->CodigoMensagem() == "0396" ? "0396" : "0209";
}

void TTarefaRetornoGuia::Finaliza() {
    if (Sucesso || Cancelado || !MostraMensagens) return;
    // Yes, the default, opens the report when a hook is set; no shows 990476.
    auto relatorio = [&](const std::string& pergunta, const std::string& substituicao = {}) {
        if (MostraMensagem(pergunta, mtConfirmacao, kBotoesSimNao, mbSim, substituicao) == mrSim) {
            if (Ganchos.MostraRelatorio) Ganchos.MostraRelatorio();
        } else {
            MostraMensagem("990476", mtInformacao, kBotoesOK, mbOK);
        }
    };
    if (Resultado == "0396") {
        MostraMensagem("990396", mtErro, kBotoesOK, mbOK);
    } else if (!Resultado.empty()) {
        relatorio("CT" + Resultado);
    } else if (!erro_.empty()) {
        MostraMensagem("CT0144", mtErro, kBotoesOK, mbOK, erro_);
    } else if (arquivo_ && arquivo_->Rejeitado) {
        // The answer to a resend request passed its checks: its rejections are the news.
        relatorio("CT0522", std::to_string(arquivo_->Rejeicoes));
    }
}

TResultadoRetornoGuia CarregaRetornoGuias(const std::string& texto, const EsperaTarefa& espera, TArvore* arvore,
                                          const TGanchosRetornoGuia& ganchos, bool mostraMensagens) {
    // Same run, on the application's database.
    return CarregaRetornoGuias(TAplicacao::Instancia().BD(), texto, espera, arvore, ganchos, mostraMensagens);
}

TResultadoRetornoGuia CarregaRetornoGuias(TIbxUtils& db, const std::string& texto, const EsperaTarefa& espera,
                                          TArvore* arvore, const TGanchosRetornoGuia& ganchos, bool mostraMensagens) {
    TTarefaRetornoGuia t(db, texto, arvore);
    t.Ganchos = ganchos;
    t.MostraMensagens = mostraMensagens;
    ExecutaTarefa(t, db, espera);
    TResultadoRetornoGuia r;
    r.Sucesso = t.Sucesso;
    r.Cancelado = t.Cancelado;
    r.Resultado = t.Resultado;
    r.Erro = t.Erro();
    // Without a file object every count stays zero.
    if (const TArqRetornoGuia* a = t.Objeto()) {
        r.Rejeitado = a->Rejeitado;
        r.Rejeicoes = a->Rejeicoes;
        r.GuiasEmpresa = a->GuiasEmpresa;
        r.GuiasTrabalhador = a->GuiasTrabalhador;
        r.Processados = a->Processados.size();
    }
    return r;
}

}  // namespace quil
