/*
 * Runs the identification-key load as a background job. Executa builds a fresh loader on each run,
 * gives it the received text, generation date and the worker's progress, and processes it; Falhou
 * handles an escaped error on the worker thread; Finaliza tells the user the outcome on the
 * caller's thread. Both worker paths end in DefineResultado, which reduces the loader's code to
 * what the finishing step tells apart.
 */
#include "files/TTarefaChaveIdentificacao.h"

#include "core/TIbxUtils.h"
#include "core/TMensagens.h"

namespace quil {

TTarefaChaveIdentificacao::TTarefaChaveIdentificacao(TIbxUtils& db, std::string texto, TDateTime dataGeracao)
    : Texto(std::move(texto)), DataGeracao(dataGeracao), db_(db) {}

TTarefaChaveIdentificacao::~TTarefaChaveIdentificacao() = default;

std::vector<std::string> TTarefaChaveIdentificacao::Etapas() const {
    return {"Validando arquivo", "Validando Informações", "Incluindo informações na base"};
}

void TTarefaChaveIdentificacao::DefineResultado() {
    // With no loader the code is empty. Any code other than "0396" or "0144" becomes "0209"; in
    // Finaliza only "0144" gets the database message, every other non-empty one the refusal
    // message.
    codigo_ = arquivo_ ? arquivo_->CodigoMensagem() : std::string();
    if (codigo_.empty()) Resultado.clear();
    else Resultado = codigo_ == "0396" || codigo_ == "0144" ? codigo_ : "0209";
}

void TTarefaChaveIdentificacao::Executa(IProgresso& progresso) {
    Resultado.clear();
    codigo_.clear();
    erro_.clear();
    // A new loader per run, so findings and codes of an earlier run do not carry over.
    arquivo_ = std::make_unique<TArqChaveIdentificacao>(db_);
    TArqChaveIdentificacao& a = *arquivo_;
    a.NomeArquivo = Texto;
    a.DataGeracao = DataGeracao;
    // The caller's setup runs before the progress is attached, and DefineProgresso then replaces
    // any display it set.
    if (Prepara) Prepara(a);
    a.DefineProgresso(&progresso);
    // Findings go through a statement of their own, kept whatever becomes of the load.
    a.CriaCursor();
    // The destructor confirms the findings on every way out of Executa, a throw or a cancel
    // included; a database failure there is recorded and swallowed, since a throw from a
    // destructor during unwinding would end the program.
    struct Confirma {
        TArqChaveIdentificacao& a;
        ~Confirma() {
            try {
                a.ConfirmaInconsistencias();
            } catch (const EBancoDados& e) {
                RegistraFalhaBanco(e);
            }
        }
    } confirma{a};
    // A load that completes after the user cancelled does not count as a success.
    if (a.Processa() && !progresso.Cancelado()) Sucesso = true;
    DefineResultado();
}

void TTarefaChaveIdentificacao::Falhou(const std::exception* erro) {
    if (erro) {
        erro_ = erro->what();
        if (const auto* banco = dynamic_cast<const EBancoDados*>(erro)) {
            RegistraFalhaBanco(*banco);
            // A database error the loader gave no code of its own is marked "0144", so Finaliza
            // shows the database message.
            if (arquivo_ && arquivo_->CodigoMensagem().empty()) arquivo_->DefineCodigoMensagem("0144");
        }
    }
    DefineResultado();
    // An error without a code of its own still ends as a failure the user is told about.
    if (Resultado.empty() && erro) Resultado = "0209";
}

void TTarefaChaveIdentificacao::Finaliza() {
    // A cancelled load shows nothing.
    if (!MostraMensagens || Cancelado) return;
    if (Sucesso) {
        if (MostraMensagem("990533", mtConfirmacao, kBotoesSimNao, mbSim) == mrSim && Ganchos.MostraConsulta)
            Ganchos.MostraConsulta();
        return;
    }
    if (Resultado == "0144") MostraMensagem("990144", mtErro, kBotoesOK, mbOK);
    else if (!Resultado.empty()) MostraMensagem("990385", mtErro, kBotoesOK, mbOK);
}

}  // namespace quil
