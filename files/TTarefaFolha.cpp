/*
 * Runs the payroll import as a background job, wrapped by ImportaFolha for the program's callers.
 * Executa builds a new payroll loader, imports with the worker's progress and, on success,
 * rebuilds the navigation tree through a progress wrapper that ignores cancels; Falhou keeps the
 * error text and the loader's code; Finaliza, on the caller's thread, walks the user through a
 * success, an aborted import or a refused file. NomeArquivoFolhaAceito is the file-name rule of
 * the pick dialogs.
 */
#include "files/TTarefaFolha.h"

#include <filesystem>

#include "core/TAplicacao.h"
#include "core/TMensagens.h"

namespace quil {

namespace {

// Full text of the 990209 question, passed to MostraMensagemLista in Finaliza.
constexpr const char* kTextoRelatorio =
    "990209 - Não foi possível finalizar a validação do arquivo. Deseja visualizar/imprimir o relatório de "
    "inconsistência?";

// The work after the commit shows its progress as usual, but a cancel no longer stops it: the
// data is written, and a tree rebuilt half-way would hide part of it.
class TProgressoSemCancelamento : public IProgresso {
public:
    explicit TProgressoSemCancelamento(IProgresso& p) : p_(p) {}
    void Prepara(int tipo, const std::string& titulo, const std::vector<std::string>& etapas) override {
        p_.Prepara(tipo, titulo, etapas);
    }
    void Etapa(int n) override { p_.Etapa(n); }
    void DefineMaximo(int n) override { p_.DefineMaximo(n); }
    void Avanca(bool alarga) override { p_.Avanca(alarga); }
    // Always false, so the rebuild runs to its end whatever the user asks; every other call passes
    // straight through.
    bool Cancelado() const override { return false; }

private:
    IProgresso& p_;
};

}  // namespace

TTarefaFolha::TTarefaFolha(TIbxUtils& db, std::string arquivo) : Arquivo(std::move(arquivo)), db_(db) {}

TTarefaFolha::~TTarefaFolha() = default;

std::vector<std::string> TTarefaFolha::Etapas() const {
    return {"Validando arquivo", "Validando informações", "Incluindo informações na base",
            "Preparando visualização da tela"};
}

void TTarefaFolha::Executa(IProgresso& progresso) {
    Resultado.clear();
    erro_.clear();
    arquivo_ = std::make_unique<TArqFolha>(db_);
    TArqFolha& a = *arquivo_;
    a.NomeArquivo = Arquivo;
    a.DefineProgresso(&progresso);
    // Findings go through a statement of their own, kept whatever becomes of the import.
    a.CriaCursor();
    struct Confirma {
        TArqFolha& a;
        ~Confirma() {
            try {
                // Any failure of the confirmation is swallowed unrecorded, since a throw from this
                // destructor during unwinding would end the program.
                a.ConfirmaInconsistencias();
            } catch (...) {
            }
        }
    } confirma{a};
    if (a.Importa()) {
        // Set before the rebuild, so a cancel during it no longer makes the job count as cancelled
        // in ExecutaTarefa.
        Sucesso = true;
        if (Ganchos.ReconstroiArvore) {
            TProgressoSemCancelamento semCancelamento(progresso);
            // Etapa(4) puts the fourth stage, the screen preparation, in progress; Etapa(8) marks
            // it done.
            semCancelamento.Etapa(4);
            Ganchos.ReconstroiArvore(semCancelamento);
            semCancelamento.Etapa(8);
        }
    }
    // Read after a success too, but Finaliza tests Sucesso first, so a code is only shown for a
    // refusal.
    Resultado = a.CodigoMensagem();
}

void TTarefaFolha::Falhou(const std::exception* erro) {
    if (erro) erro_ = erro->what();
    // Without a loader Resultado stays as Executa cleared it, empty.
    if (arquivo_) Resultado = arquivo_->CodigoMensagem();
}

void TTarefaFolha::Finaliza() {
    if (!MostraMensagens) return;
    if (Sucesso || Cancelado) {
        // Cancelled means nothing was written, so nothing is shown.
        if (Cancelado) return;
        MostraMensagem("990074", mtInformacao, kBotoesOK, mbOK);
        if (MostraMensagem("990075", mtConfirmacao, kBotoesSimNao, mbSim) == mrSim && Ganchos.SolicitaSaldo && arquivo_)
            Ganchos.SolicitaSaldo(arquivo_->Registros);
        return;
    }
    // With no file named there is nothing to report.
    if (Arquivo.empty()) return;
    // An aborted import shows "990396" alone, with no report offered.
    if (Resultado == "0396") {
        MostraMensagem("99" + Resultado, mtErro, kBotoesOK, mbOK);
        return;
    }
    // Any other refusal offers the inconsistency report; declining it shows "990476" instead.
    if (MostraMensagemLista("990209", mtConfirmacao, kBotoesSimNao, {}, mbSim, kTextoRelatorio) == mrSim) {
        if (Ganchos.MostraRelatorio) Ganchos.MostraRelatorio();
    } else {
        MostraMensagem("990476", mtInformacao, kBotoesOK, mbOK);
    }
}

bool NomeArquivoFolhaAceito(const std::string& caminho) {
    const std::filesystem::path p(caminho);
    std::string nome = p.filename().string();
    // ASCII-only upper-casing, so "zevo.re" and "Zevo.Re" pass; only the last path component is
    // compared.
    for (char& c : nome)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    std::error_code ec;
    // The error_code overload reports a missing or unreadable path as false instead of throwing.
    return nome == "ZEVO.RE" && std::filesystem::is_regular_file(p, ec);
}

TResultadoFolha ImportaFolha(const std::string& arquivo, const EsperaTarefa& espera, const TGanchosFolha& ganchos) {
    // The same database serves the job and the rollback ExecutaTarefa makes after it.
    TIbxUtils& db = TAplicacao::Instancia().BD();
    TTarefaFolha tarefa(db, arquivo);
    tarefa.Ganchos = ganchos;
    ExecutaTarefa(tarefa, db, espera);
    // The import opened the collection (or moved its date): the program's date follows the row.
    if (tarefa.Sucesso) TAplicacao::Instancia().CarregaDataPagamento();
    TResultadoFolha r;
    r.Sucesso = tarefa.Sucesso;
    r.Cancelado = tarefa.Cancelado;
    r.Resultado = tarefa.Resultado;
    // Objeto is null when no loader was made; Resumo then stays default.
    if (tarefa.Objeto()) r.Resumo = tarefa.Objeto()->Resumo;
    return r;
}

}  // namespace quil
