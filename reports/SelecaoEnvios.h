#pragma once
// What the reports of sent files select: the kind of protocol, one protocol (or all), the
// employers (or all), and the order of the sent-files screen's grids, as fixed column choices.
#include <cstdint>
#include <string>
#include <vector>

#include "core/TIbxUtils.h"

namespace quil {

enum class TColunaEmpresaEnvio { Inscricao, RazaoSocial, Total, CodigoBarras };
enum class TColunaTrabalhadorEnvio { Pis, Nome, Admissao, Valor };

// The order of the screen's grids; without it the rows follow send time and protocol only.
struct TOrdemEnvio {
    bool definida = false;
    TColunaEmpresaEnvio empresa = TColunaEmpresaEnvio::Inscricao;
    bool empresaDecrescente = false;
    TColunaTrabalhadorEnvio trabalhador = TColunaTrabalhadorEnvio::Pis;
    bool trabalhadorDecrescente = false;
};

struct TSelecaoEnvio {
    int tipo = 3;                   // NU_ARQUIVO of the protocols
    std::string protocolo;          // with or without its dots; empty: every protocol of the kind
    std::vector<int64_t> empresas;  // registration numbers; empty: every employer
    TOrdemEnvio ordem;
};

// The extra order after send time and protocol: the employer column (the registration always
// breaks ties, so that an employer's rows stay together), then, with workers, the worker
// column. Empty when no order was given.
std::string TextoOrdemEnvio(const TOrdemEnvio& ordem, bool comTrabalhador);
// "WHERE PROT.NU_ARQUIVO = ? ..." with its values added to p.
std::string FiltroEnvio(const TSelecaoEnvio& selecao, Parametros& p);
// "CNPJ" or "CEI" of a registration type, as the reports' TIPO_INSCRICAO column.
inline constexpr const char* kColunaTipoInscricao =
    "CASE EMP.NU_TIPO_INSCRICAO_ENVIO WHEN 1 THEN 'CNPJ' WHEN 2 THEN 'CEI' END AS TIPO_INSCRICAO";

}  // namespace quil

namespace quil {
struct TFiltrosRelatorio;
struct TResultadoRelatorio;
// --protocolo and --empresa (repeatable) of the catalogue; false with the refusal in erro.
bool LeSelecaoEnvio(const TFiltrosRelatorio& filtros, TSelecaoEnvio& selecao, TResultadoRelatorio& erro);
}  // namespace quil
