#pragma once
// Job kind 1: the payroll import in the background, and its finishing step. The main window's
// "Importar Folha" and the first-run wizard only name the file: ImportaFolha does the rest.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "files/TArqFolha.h"
#include "files/TTarefaArquivo.h"

namespace quil {

class TIbxUtils;

// What other parts of the program do around the import; each may be empty.
struct TGanchosFolha {
    // The navigation tree rebuilt after a successful import (between stages 4 and 8, on the
    // worker thread). It runs after the commit, so its progress never reports a cancel.
    std::function<void(IProgresso&)> ReconstroiArvore;
    // The balance request for the imported records, when the user accepts it (finishing step).
    std::function<void(const std::vector<TRegRegistro>&)> SolicitaSaldo;
    // The inconsistency report of the payroll file, when the user asks for it.
    std::function<void()> MostraRelatorio;
};

class TTarefaFolha : public TTarefaArquivo {
public:
    TTarefaFolha(TIbxUtils& db, std::string arquivo);
    ~TTarefaFolha() override;

    int TipoProcesso() const override { return 1; }
    std::string Titulo() const override { return "Importação de Folha de Pagamento"; }
    std::vector<std::string> Etapas() const override;
    void Executa(IProgresso& progresso) override;
    void Falhou(const std::exception* erro) override;
    // Tells the user the outcome through the message presenter (unless MostraMensagens is off).
    void Finaliza() override;

    std::string Arquivo;
    bool MostraMensagens = true;

    TGanchosFolha Ganchos;

    // The file object of the last run (its records and summary), until the job is freed.
    const TArqFolha* Objeto() const { return arquivo_.get(); }
    // The text of an error that escaped the import (empty when none).
    const std::string& Erro() const { return erro_; }

private:
    TIbxUtils& db_;
    std::unique_ptr<TArqFolha> arquivo_;
    std::string erro_;
};

// How a payroll import ended.
struct TResultadoFolha {
    bool Sucesso = false;
    bool Cancelado = false;
    std::string Resultado;  // message code of the refusal ("0396" for an aborted import)
    TResumoFolha Resumo;    // what was written (on success)
};

// The rule of the open dialogs that pick the payroll file (main window and first-run wizard):
// an existing file whose name, upper-cased, is "ZEVO.RE". The command line accepts any name.
bool NomeArquivoFolhaAceito(const std::string& caminho);

// Runs job kind 1 on the file (the application's database), waiting with the given display
// (TfrmProgImporta::Espera in the window program), and shows the outcome as the program does.
TResultadoFolha ImportaFolha(const std::string& arquivo, const EsperaTarefa& espera, const TGanchosFolha& ganchos = {});

}  // namespace quil
