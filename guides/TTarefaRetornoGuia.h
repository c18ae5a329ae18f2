#pragma once
// Job kind 4: the load of a processed-guide file in the background ("Importação de Arquivo
// Processado") and its finishing step.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "files/TTarefaArquivo.h"
#include "guides/TArqRetornoGuia.h"

namespace quil {

class TArvore;
class TIbxUtils;

struct TGanchosRetornoGuia {
    // The inconsistency report of the processed-guide load, when the user asks for it.
    std::function<void()> MostraRelatorio;
};

class TTarefaRetornoGuia : public TTarefaArquivo {
public:
    // texto: the received file; arvore: the window's tree (may be null).
    TTarefaRetornoGuia(TIbxUtils& db, std::string texto, TArvore* arvore = nullptr);
    ~TTarefaRetornoGuia() override;

    int TipoProcesso() const override { return 4; }
    std::string Titulo() const override { return "Importação de Arquivo Processado"; }
    std::vector<std::string> Etapas() const override;
    void Executa(IProgresso& progresso) override;
    void Falhou(const std::exception* erro) override;
    // Success: silent. "0396": error 990396. Any other refusal: the question CT0209 (report or
    // 990476). Rejections of a resend request: the question CT0522 with their count. An error
    // that escaped the load: CT0144 with its text (never silence).
    void Finaliza() override;

    bool MostraMensagens = true;
    TGanchosRetornoGuia Ganchos;

    const TArqRetornoGuia* Objeto() const { return arquivo_.get(); }
    const std::string& Erro() const { return erro_; }

private:
    TIbxUtils& db_;
    std::string texto_;
    TArvore* arvore_;
    std::unique_ptr<TArqRetornoGuia> arquivo_;
    std::string erro_;
};

// How a load ended, for the callers that report it themselves (command line).
struct TResultadoRetornoGuia {
    bool Sucesso = false;
    bool Cancelado = false;
    bool Rejeitado = false;    // the file was a rejected-resend answer
    int Rejeicoes = 0;
    int GuiasEmpresa = 0, GuiasTrabalhador = 0;
    size_t Processados = 0;    // links moved to state 3
    std::string Resultado;     // the job's code ("0209", "0396"...)
    std::string Erro;          // text of an escaped error
};

// Runs job kind 4 over the received text on the application's database.
TResultadoRetornoGuia CarregaRetornoGuias(const std::string& texto, const EsperaTarefa& espera, TArvore* arvore,
                                          const TGanchosRetornoGuia& ganchos = {}, bool mostraMensagens = true);
TResultadoRetornoGuia CarregaRetornoGuias(TIbxUtils& db, const std::string& texto, const EsperaTarefa& espera,
                                          TArvore* arvore, const TGanchosRetornoGuia& ganchos = {},
                                          bool mostraMensagens = true);

}  // namespace quil
