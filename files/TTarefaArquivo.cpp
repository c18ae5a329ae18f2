/*
 * Runs a file job on a worker thread while the caller's thread waits on a shared progress object,
 * then finishes the job on the caller's thread. ExecutaTarefa resets the job's flags and starts
 * the worker, which calls Executa, sends any escaping error to Falhou and rolls back a leftover
 * transaction; the wait function meanwhile polls an atomic flag until the worker ends.
 * TProgressoCompartilhado keeps the title and stage names under a mutex and the stage states and
 * counters as atomics, so the display can read them at any moment. EsperaTexto is the windowless
 * wait that prints changes on stderr.
 */
#include "files/TTarefaArquivo.h"

#include <chrono>
#include <cstdio>
#include <exception>
#include <thread>

#include "core/TIbxUtils.h"
#include "core/TMensagens.h"

namespace quil {

void TProgressoCompartilhado::Prepara(int tipoProcesso, const std::string& titulo,
                                      const std::vector<std::string>& etapas) {
    std::lock_guard lock(mutex_);
    tipo_ = tipoProcesso;
    titulo_ = titulo;
    etapas_ = etapas;
    // Always four stage names, padded with empty ones, so the display can index etapas[k] for k
    // 0..3 unchecked; an empty name hides that stage.
    etapas_.resize(4);
    for (auto& e : estados_) e = 0;
    maximo_ = 0;
    passos_ = 0;
}

void TProgressoCompartilhado::Etapa(int n) {
    // Numbers 1–4 start a stage and 5–8 end the same stage: Etapa(4) puts index 3 in progress,
    // Etapa(8) marks it done; any other number is ignored.
    if (n >= 1 && n <= 4) estados_[n - 1] = 1;
    else if (n >= 5 && n <= 8) estados_[n - 5] = 2;
}

void TProgressoCompartilhado::Avanca(bool alarga) {
    // With alarga the maximum grows by the same step, for work whose total was never set through
    // DefineMaximo.
    if (alarga) ++maximo_;
    ++passos_;
}

std::string TProgressoCompartilhado::Titulo() const {
    std::lock_guard lock(mutex_);
    return titulo_;
}

std::vector<std::string> TProgressoCompartilhado::Etapas() const {
    std::lock_guard lock(mutex_);
    return etapas_;
}

void ExecutaTarefa(TTarefaArquivo& tarefa, TIbxUtils& db, const EsperaTarefa& espera) {
    // Lives on this stack frame and the worker captures it by reference, so join must come before
    // the function returns.
    TProgressoCompartilhado progresso;
    progresso.Prepara(tarefa.TipoProcesso(), tarefa.Titulo(), tarefa.Etapas());
    // Flags are reset before the worker starts, so a job object run a second time starts clean.
    tarefa.Sucesso = false;
    tarefa.Cancelado = false;
    tarefa.Concluido = false;
    tarefa.Iniciado = true;
    std::atomic<bool> terminou{false};
    std::thread trabalhador([&] {
        try {
            tarefa.Executa(progresso);
        } catch (const TCancelamento&) {
            // A cancel reaches Falhou with no error object, so the job keeps no error text for it.
            tarefa.Falhou(nullptr);
        } catch (const std::exception& e) {
            tarefa.Falhou(&e);
        } catch (...) {
            tarefa.Falhou(nullptr);
        }
        // The worker never leaves its transaction behind (cancelled, failed or forgotten).
        try {
            // A database failure here is recorded, not rethrown: an exception leaving the thread's
            // function would call std::terminate.
            if (db.InTransaction()) db.Rollback();
        } catch (const EBancoDados& e) {
            RegistraFalhaBanco(e);
        }
        // Set last, so the wait's final check comes after every progress write the worker made.
        terminou = true;
    });
    // espera runs on this thread and returns once terminou() is true; a cancel it makes only sets
    // the shared flag, which the job itself polls.
    espera(progresso, [&] { return terminou.load(); });
    trabalhador.join();
    // Cancelled means nothing was written: a cancel asked for once the job had committed its
    // data (while a display was rebuilt, or too late to stop the commit) leaves a success.
    tarefa.Cancelado = progresso.Cancelado() && !tarefa.Sucesso;
    tarefa.Concluido = true;
    tarefa.Finaliza();
}

EsperaTarefa EsperaTexto() {
    return [](TProgressoCompartilhado& p, const std::function<bool()>& terminou) {
        // Copied once: Prepara ran before the worker started, so the names do not change while
        // waiting.
        const auto etapas = p.Etapas();
        int vistos[4] = {0, 0, 0, 0};
        int ultimoPercentual = -1;
        std::fprintf(stderr, "%s\n", p.Titulo().c_str());
        auto mostra = [&] {
            for (int k = 0; k < 4; ++k) {
                const int e = p.EstadoEtapa(k);
                // Only a change of state prints, and an unnamed stage never prints.
                if (e != vistos[k] && !etapas[k].empty()) {
                    if (e == 1) std::fprintf(stderr, "  %s...\n", etapas[k].c_str());
                    if (e == 2) std::fprintf(stderr, "  %s: concluído\n", etapas[k].c_str());
                    vistos[k] = e;
                }
            }
            const int m = p.Maximo();
            if (m > 0) {
                // Passos is capped at Maximo so the figure stays within 0–100, and 100LL keeps the
                // product out of int overflow; 37 of 120 steps gives 30.
                const int pc = static_cast<int>(100LL * std::min(p.Passos(), m) / m);
                // Prints when the tens digit changes; since -1/10 truncates to 0, readings of 0–9%
                // print nothing and the first line shown is 10% or more.
                if (pc / 10 != ultimoPercentual / 10) {
                    std::fprintf(stderr, "  %d%%\n", pc);
                    ultimoPercentual = pc;
                }
            }
        };
        while (!terminou()) {
            mostra();
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        // One last pass after the worker ended, so the final stage states and percentage appear.
        mostra();
    };
}

}  // namespace quil
