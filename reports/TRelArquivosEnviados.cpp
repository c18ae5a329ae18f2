/*
 * Lists the sent termination files or their retransmissions. The registry entry reads the filters
 * and a --tipo of 3 or 9, Imprime loads the grouped rows with amounts, and the constructor turns
 * on the totals, movement and value columns. An empty load returns "RE0086" as an error.
 */
#include "reports/TRelArquivosEnviados.h"

#include "core/Formatacao.h"

#include "core/TAplicacao.h"
#include "reports/FormatosRelatorio.h"
namespace quil {

TResultadoRelatorio TRelArquivosEnviados::Imprime(TIbxUtils& db, const TSelecaoEnvio& selecao) {
    auto linhas = Carrega(db, selecao, true);
    if (linhas.empty()) return TResultadoRelatorio::Vazio("RE0086", true);
    TResultadoRelatorio r;
    r.documento = std::make_unique<TRelArquivosEnviados>(std::move(linhas));
    return r;
}

TRelArquivosEnviados::TRelArquivosEnviados(std::vector<TLinha> linhas) : TRelEnviosAgrupados(std::move(linhas), true) {
    DefineTituloPreview("Relação dos Arquivos Rescisórios Enviados");
    DefineTitulo({"RELAÇÃO DOS ARQUIVOS RESCISÓRIOS ENVIADOS "});
}

std::string TRelArquivosEnviados::Inscricao(const TLinha& l) const {
    // Kind 1 is formatted as a CNPJ from the plain number's digits; any other kind prints the
    // number as it is.
    return l.tipo == 1 ? FormataCNPJ(std::to_string(l.inscricao)) : std::to_string(l.inscricao);
}


namespace {

const RegistroRelatorio kRegistro({
    "arquivos-enviados",
    "relação dos arquivos rescisórios enviados à KORVA",
    {{"--tipo", "3 (padrão) arquivo rescisório, 9 retransmissão"},
     {"--protocolo", "só esse protocolo (com ou sem pontos)"},
     {"--empresa", "inscrição de um empregador (repetível)"}},
    [](const TFiltrosRelatorio& f) {
        TSelecaoEnvio s;
        TResultadoRelatorio erro;
        if (!LeSelecaoEnvio(f, s, erro)) return erro;
        const std::string tipo = f.Valor("--tipo", "3");
        if (tipo != "3" && tipo != "9") return OpcaoInvalida("--tipo", tipo);
        // Only "3" or "9" reach this line, so the first character's digit is the kind: "9" gives
        // 9.
        s.tipo = tipo[0] - '0';
        return TRelArquivosEnviados::Imprime(TAplicacao::Instancia().BD(), s);
    }});

}  // namespace

}  // namespace quil
