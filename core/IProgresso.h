#pragma once
// What a long operation (a file job, the building of the tree) tells the progress display
// while it runs on the worker thread, and the cancel flag it reads between steps.
// Implementations must accept calls from the worker thread.
#include <string>
#include <vector>

namespace quil {

class IProgresso {
public:
    virtual ~IProgresso() = default;
    // Job kind, caption and up to four stage labels (an empty label hides its stage).
    virtual void Prepara(int tipoProcesso, const std::string& titulo, const std::vector<std::string>& etapas) = 0;
    // 1..4: stage n in progress; 5..8: stage n-4 done. Other values do nothing.
    virtual void Etapa(int n) = 0;
    virtual void DefineMaximo(int n) = 0;
    // One step; with alarga the maximum grows by one first, so the bar never overflows.
    virtual void Avanca(bool alarga = false) = 0;
    virtual bool Cancelado() const = 0;
};

// Progress that goes nowhere (tests, work without a display).
class TProgressoNulo : public IProgresso {
public:
    void Prepara(int, const std::string&, const std::vector<std::string>&) override {}
    void Etapa(int) override {}
    void DefineMaximo(int) override {}
    void Avanca(bool) override {}
    bool Cancelado() const override { return false; }
};

// Raised inside a file operation when the user cancelled; the operation's transaction guard
// rolls back on the way out.
struct TCancelamento {};

}  // namespace quil
