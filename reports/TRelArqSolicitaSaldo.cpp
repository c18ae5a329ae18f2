/*
 * Lists the sent balance requests. Imprime forces kind 7 and loads the grouped rows without
 * amounts through the shared loader, and the constructor passes comValores false so only headings
 * and worker columns are drawn. An empty load gives the fixed text kSemDadosRelatorio instead of a
 * document.
 */
#include "reports/TRelArqSolicitaSaldo.h"

#include "reports/FormatosRelatorio.h"

#include "core/TAplicacao.h"
namespace quil {

TResultadoRelatorio TRelArqSolicitaSaldo::Imprime(TIbxUtils& db, const TSelecaoEnvio& selecao) {
    TSelecaoEnvio s = selecao;
    s.tipo = 7;
    auto linhas = Carrega(db, s, false);
    TResultadoRelatorio r;
    if (linhas.empty()) {
        r.texto = kSemDadosRelatorio;
        return r;
    }
    r.documento = std::make_unique<TRelArqSolicitaSaldo>(std::move(linhas));
    return r;
}

TRelArqSolicitaSaldo::TRelArqSolicitaSaldo(std::vector<TLinha> linhas) : TRelEnviosAgrupados(std::move(linhas), false) {
    DefineTituloPreview("Relação dos Arquivos de Solicitação de Saldo Rescisório Enviados");
    DefineTitulo({"RELAÇÃO DOS ARQUIVOS DE SOLICITAÇÃO DE SALDO RESCISÓRIO ENVIADOS"});
}

// The registration prints through InscricaoRelatorio, the same helper the resend report uses.
std::string TRelArqSolicitaSaldo::Inscricao(const TLinha& l) const { return InscricaoRelatorio(l.tipo, l.inscricao); }


namespace {

const RegistroRelatorio kRegistro({
    "solicitacoes-saldo",
    "relação dos arquivos de solicitação de saldo rescisório enviados",
    {{"--protocolo", "só esse protocolo (com ou sem pontos)"}, {"--empresa", "inscrição de um empregador (repetível)"}},
    [](const TFiltrosRelatorio& f) {
        TSelecaoEnvio s;
        TResultadoRelatorio erro;
        // When LeSelecaoEnvio rejects the filters, the result it filled in is returned unchanged.
        if (!LeSelecaoEnvio(f, s, erro)) return erro;
        return TRelArqSolicitaSaldo::Imprime(TAplicacao::Instancia().BD(), s);
    }});

}  // namespace

}  // namespace quil
