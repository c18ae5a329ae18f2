#pragma once
// "RELAÇÃO DOS ARQUIVOS DE SOLICITAÇÃO DE SALDO RESCISÓRIO ENVIADOS" (landscape): the sent
// balance requests (kind 7), per protocol and employer, with the workers asked for.
#include "reports/CatalogoRelatorios.h"
#include "reports/TRelEnviosAgrupados.h"

namespace quil {

// The fixed text of an empty selection of the resend and balance request reports.
inline constexpr const char* kSemDadosRelatorio = "Não há dados para gerar o relatório";

class TRelArqSolicitaSaldo : public TRelEnviosAgrupados {
public:
    // Nothing selected: the fixed text kSemDadosRelatorio.
    static TResultadoRelatorio Imprime(TIbxUtils& db, const TSelecaoEnvio& selecao);
    explicit TRelArqSolicitaSaldo(std::vector<TLinha> linhas);

protected:
    std::string Inscricao(const TLinha& l) const override;
};

}  // namespace quil
