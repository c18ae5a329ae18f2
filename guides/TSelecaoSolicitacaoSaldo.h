#pragma once
// The choice behind "Solicitação de Arquivo de Saldo Rescisório": the employers that have links,
// their workers, the user's marks, and the checks before the request is written. The window only
// mirrors it.
#include <cstdint>
#include <string>
#include <vector>

#include "guides/TSolicitacaoSaldoRecisorio.h"

namespace quil {

class TIbxUtils;

struct TTrabalhadorSelecao {
    int64_t Pis = 0;
    int Categoria = 0;
    TDateTime Admissao = NullDate;
    std::string Nome;
    bool Marcado = false;
};

struct TEmpresaSelecao {
    int TipoInscricao = 0;
    int64_t Inscricao = 0;
    std::string RazaoSocial;
    bool Marcada = false;
    std::vector<TTrabalhadorSelecao> Trabalhadores;
};

class TSelecaoSolicitacaoSaldo {
public:
    explicit TSelecaoSolicitacaoSaldo(TIbxUtils& db) : db_(db) {}

    // Every employer with at least one link, and its links, by registration and PIS. Database
    // errors reach the caller. Answers whether there is a link to offer.
    bool Carrega();

    const std::vector<TEmpresaSelecao>& Empresas() const { return empresas_; }
    // Marking an employer marks or unmarks all its workers; marking a worker marks its employer
    // (unmarking the last one leaves the employer marked, which the check refuses).
    void MarcaEmpresa(size_t empresa, bool marcada);
    void MarcaTrabalhador(size_t empresa, size_t trabalhador, bool marcado);

    static const std::vector<std::string>& ColunasEmpresa();
    static const std::vector<std::string>& ColunasTrabalhador();
    std::vector<std::string> LinhaEmpresa(size_t empresa) const;
    std::vector<std::string> LinhaTrabalhador(size_t empresa, size_t trabalhador) const;

    // The entries of the request (one per marked worker, employers in order), or the code that
    // refuses it: "0116" when nothing is marked, "0228" when a marked employer has no marked
    // worker. Empty code: the list is good.
    std::string Entradas(std::vector<TTrabalhadorSolicitado>& entradas) const;

private:
    TIbxUtils& db_;
    std::vector<TEmpresaSelecao> empresas_;
};

}  // namespace quil
