// quilctl carregar --tipo guias: the processed-guide return (or the operator's rejection of a
// resend request, which arrives among them), through job kind 4 as the window loads it.
#include <cstdio>
#include <string>
#include <vector>

#include "cli/Cargas.h"
#include "cli/Contexto.h"
#include "core/TAplicacao.h"
#include "core/TMensagens.h"
#include "guides/TTarefaRetornoGuia.h"

namespace quil::cli {

namespace {

// The findings of the last load, one per line, for the user to read.
void MostraInconsistencias() {
    TIbxUtils& db = TAplicacao::Instancia().BD();
    auto r = db.Query("SELECT NU_LINHA_ERRO, CO_REGISTRO, NU_MENSAGEM, DE_CONTEUDO_CAMPO "
                      "FROM QMDTBG18_INCONSISTENCIA_ARQUIVO WHERE NU_ARQUIVO = 5 ORDER BY NU_INCONSISTENCIA");
    for (r->First(); !r->Eof(); r->Next()) {
        char codigo[8];
        std::snprintf(codigo, sizeof codigo, "%04d", r->Field(2).AsInteger());
        std::printf("inconsistência\tlinha %d\tregistro %s\tCT%s\t%s\t%s\n", r->Field(0).AsInteger(),
                    r->Field(1).AsString().c_str(), codigo, TextoMensagem(codigo).c_str(),
                    r->Field(3).AsString().c_str());
    }
}

int CarregaGuias(const std::string& texto, TDateTime, const std::vector<std::string>& opcoes) {
    if (!opcoes.empty()) {
        std::fprintf(stderr, "Opção desconhecida para guias processadas: %s\n", opcoes[0].c_str());
        return 2;
    }
    const TResultadoRetornoGuia r = CarregaRetornoGuias(texto, EsperaTexto(), nullptr, {}, false);
    if (r.Sucesso) {
        std::printf("Arquivo de guias processadas carregado: %d guia(s) de empregador, %d de trabalhador; "
                    "%zu vínculo(s) com guia processada.\n",
                    r.GuiasEmpresa, r.GuiasTrabalhador, r.Processados);
        return 0;
    }
    if (r.Cancelado) {
        std::fputs("Carga cancelada: nada foi gravado.\n", stderr);
        return 1;
    }
    if (r.Rejeitado && r.Resultado.empty() && r.Erro.empty()) {
        // The answer was read whole: its rejections are recorded for the report.
        std::printf("%s\n", ComporMensagem("CT0522", mtInformacao, {std::to_string(r.Rejeicoes)}).texto.c_str());
        MostraInconsistencias();
        return 0;
    }
    if (r.Resultado == "0396") {
        std::fprintf(stderr, "%s\n", ComporMensagem("990396", mtErro, {}).texto.c_str());
    } else if (!r.Erro.empty()) {
        std::fprintf(stderr, "%s %s\n", ComporMensagem("CT0144", mtErro, {}).texto.c_str(), r.Erro.c_str());
    } else {
        std::fputs("Arquivo recusado: nada foi gravado. Inconsistências:\n", stderr);
    }
    MostraInconsistencias();
    return 1;
}

// A processed-guide return starts with the termination file's header; the rejection of a
// resend request with "0", a date and "02FGTS".
bool Reconhece(const std::string& primeira) {
    if (primeira.size() >= 60 && primeira.compare(0, 2, "00") == 0 && primeira.compare(54, 6, "02FGTS") == 0)
        return true;
    return primeira.size() >= 15 && primeira[0] == '0' && primeira.compare(9, 6, "02FGTS") == 0;
}

RegistroCarga r({"guias", "guias processadas (retorno do arquivo rescisório) ou reenvio rejeitado", CarregaGuias,
                 Reconhece});

}  // namespace

}  // namespace quil::cli
