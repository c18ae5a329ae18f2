#pragma once
// The form behind "Confirmação de Atualização de Saldo Rescisório": the pending accounts of a
// balance load as rows, the user's marks, and "&Salvar". The window only mirrors it.
#include <functional>
#include <string>
#include <vector>

#include "guides/TArqCargaSaldo.h"

namespace quil {

class TArvore;
class TIbxUtils;

class TConfirmacaoSaldo {
public:
    TConfirmacaoSaldo(TIbxUtils& db, TArvore& arvore, std::vector<TContaCarregada>& contas);

    static const std::vector<std::string>& Colunas();  // the last one is the mark
    int Quantidade() const { return static_cast<int>(contas_.size()); }
    std::vector<std::string> Linha(int i) const;
    bool Marcada(int i) const { return contas_[static_cast<size_t>(i)].Marcada; }
    void Marca(int i, bool marcada) { contas_[static_cast<size_t>(i)].Marcada = marcada; }
    void MarcaTodas(bool marcada);

    enum class Desfecho { Salvo, NadaMarcado, NaoConfirmado };
    // "&Salvar": "0230" when nothing is marked; then the question "Confirmar dados?"; Yes writes
    // the marked accounts in one transaction (a database error is raised after the rollback).
    Desfecho Salva(const std::function<bool(const std::string& pergunta)>& confirma);
    bool Salvo() const { return salvo_; }

    static constexpr const char* kPergunta = "Confirmar dados?";
    static constexpr const char* kTitulo = "Confirmação de Atualização de Saldo Rescisório";

private:
    TIbxUtils& db_;
    TArvore& arvore_;
    std::vector<TContaCarregada>& contas_;
    bool salvo_ = false;
};

}  // namespace quil
