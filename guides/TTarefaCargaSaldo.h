#pragma once
// Job kind 2: a received balance load in the background ("Importação de Arquivo de Saldo
// Rescisório"), and its finishing step: the confirmation of the accounts of links already in
// the collection, then the outcome ("CT0253", the refusal, or "CT0076" and the balance query).
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "files/TTarefaArquivo.h"
#include "guides/TArqCargaSaldo.h"

namespace quil {

class TArvore;
class TIbxUtils;
class TTabelasReferencia;

struct TGanchosCargaSaldo {
    // Shows the pending accounts for the user to mark and save ("Confirmação de Atualização de
    // Saldo Rescisório"); answers whether they were saved. Empty: nothing is saved.
    std::function<bool(std::vector<TContaCarregada>&)> ConfirmaContas;
    // The balance query window, when the user accepts "CT0076".
    std::function<void()> ConsultaSaldo;
};

class TTarefaCargaSaldo : public TTarefaArquivo {
public:
    TTarefaCargaSaldo(TIbxUtils& db, TArvore& arvore, std::string texto, TDateTime geracao);
    ~TTarefaCargaSaldo() override;

    int TipoProcesso() const override { return 2; }
    std::string Titulo() const override { return "Importação de Arquivo de Saldo Rescisório"; }
    std::vector<std::string> Etapas() const override;
    void Executa(IProgresso& progresso) override;
    void Falhou(const std::exception* erro) override;
    void Finaliza() override;

    bool AceitaSemSolicitacao = false;
    bool MostraMensagens = true;
    TGanchosCargaSaldo Ganchos;
    const TTabelasReferencia* Tabelas = nullptr;

    bool SaldoAtualizavel = false;
    bool Confirmadas = false;  // the pending accounts were saved
    const TArqCargaSaldo* Objeto() const { return arquivo_.get(); }
    const std::string& Erro() const { return erro_; }

private:
    TIbxUtils& db_;
    TArvore& arvore_;
    std::string texto_;
    TDateTime geracao_;
    std::unique_ptr<TArqCargaSaldo> arquivo_;
    std::string erro_;
};

// The whole road of a received balance load on the window thread: the question "0527" when the
// file answers no request of ours (refused: the load records "0526"), then job kind 2.
struct TResultadoCargaSaldo {
    bool Sucesso = false;
    bool Cancelado = false;
    bool Confirmadas = false;
    int ContasEscritas = 0;
    int Pendentes = 0;
    std::string Resultado;
    std::string Erro;
};
TResultadoCargaSaldo CarregaSaldo(TIbxUtils& db, TArvore& arvore, const std::string& texto, TDateTime geracao,
                                  const EsperaTarefa& espera, const TGanchosCargaSaldo& ganchos,
                                  bool mostraMensagens = true);

}  // namespace quil
