#pragma once
// "RELAÇÃO DOS ARQUIVOS RESCISÓRIOS ENVIADOS " (landscape): the sent termination files and
// their retransmissions (kinds 3 and 9), per protocol and employer, with the workers and the
// amounts each carried.
#include "reports/CatalogoRelatorios.h"
#include "reports/TRelEnviosAgrupados.h"

namespace quil {

class TRelArquivosEnviados : public TRelEnviosAgrupados {
public:
    // Nothing selected: "RE0086" as an error.
    static TResultadoRelatorio Imprime(TIbxUtils& db, const TSelecaoEnvio& selecao);
    explicit TRelArquivosEnviados(std::vector<TLinha> linhas);

protected:
    // A CEI prints as stored.
    std::string Inscricao(const TLinha& l) const override;
};

}  // namespace quil
