#pragma once
// Long file work (payroll import, received files, the termination file) runs on a worker
// thread while the caller's thread shows progress; the finishing step, which talks to the
// user, runs on the caller's thread after the worker has ended.
#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "core/IProgresso.h"

namespace quil {

class TIbxUtils;

// Progress shared between the worker (writes) and the display (reads, at its own pace).
class TProgressoCompartilhado : public IProgresso {
public:
    void Prepara(int tipoProcesso, const std::string& titulo, const std::vector<std::string>& etapas) override;
    void Etapa(int n) override;
    void DefineMaximo(int n) override { maximo_ = n; }
    void Avanca(bool alarga) override;
    bool Cancelado() const override { return cancelado_; }

    void Cancela() { cancelado_ = true; }
    int TipoProcesso() const { return tipo_; }
    std::string Titulo() const;
    std::vector<std::string> Etapas() const;
    // Stage k (0-based): 0 not started, 1 in progress, 2 done.
    int EstadoEtapa(int k) const { return estados_[k]; }
    int Maximo() const { return maximo_; }
    int Passos() const { return passos_; }

private:
    mutable std::mutex mutex_;
    int tipo_ = 0;
    std::string titulo_;
    std::vector<std::string> etapas_;
    std::atomic<int> estados_[4] = {0, 0, 0, 0};
    std::atomic<int> maximo_{0}, passos_{0};
    std::atomic<bool> cancelado_{false};
};

// One job. Executa runs on the worker thread; Finaliza on the caller's thread afterwards.
class TTarefaArquivo {
public:
    virtual ~TTarefaArquivo() = default;
    virtual int TipoProcesso() const = 0;
    virtual std::string Titulo() const = 0;
    virtual std::vector<std::string> Etapas() const = 0;
    // The file operation; an escaping error ends the job as failed.
    virtual void Executa(IProgresso& progresso) = 0;
    // Called on the worker thread when Executa raised (the job records what it needs).
    virtual void Falhou(const std::exception* erro) {}
    // Tells the user how the job ended.
    virtual void Finaliza() {}

    // Set by the job once its file operation has succeeded, its data committed: from then
    // on a cancel no longer counts.
    bool Sucesso = false;
    // The user cancelled and the job ended before committing anything.
    bool Cancelado = false;
    bool Iniciado = false;
    bool Concluido = false;
    std::string Resultado;  // message code handed back, empty when none
};

// How the caller's thread waits: shows the progress until terminou() answers true, and
// turns the user's cancel into progresso.Cancela().
using EsperaTarefa = std::function<void(TProgressoCompartilhado& progresso, const std::function<bool()>& terminou)>;

// Runs a job to its end: worker thread, waiting display, then Finaliza. After the job no
// transaction is left open, whatever happened.
void ExecutaTarefa(TTarefaArquivo& tarefa, TIbxUtils& db, const EsperaTarefa& espera);

// Waiting without windows: prints stage changes and progress on stderr.
EsperaTarefa EsperaTexto();

}  // namespace quil
