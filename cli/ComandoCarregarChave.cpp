// quilctl carregar ARQUIVO --tipo chave: loads an identification-key occurrence file through the
// window program's background job (kind 3). There is no recognition from the first line: the
// header is 500 characters starting "00", like the processed-guide file's, so --tipo is needed.
#include <cstdio>
#include <string>
#include <vector>

#include "cli/Cargas.h"
#include "cli/Contexto.h"
#include "core/Formatacao.h"
#include "core/TMensagens.h"
#include "core/Validacao.h"
#include "files/TTarefaChaveIdentificacao.h"
#include "registry/TInconsistencia.h"

namespace quil::cli {

namespace {

// The findings of the file, in the order they were recorded.
int ListaInconsistencias(TIbxUtils& db) {
    TInconsistencia inc(db);
    if (!inc.ListaChaveIdentificacao()) return 0;
    int n = 0;
    std::printf("%-6s %-4s %-5s %s\n", "Linha", "Reg", "Msg", "Conteúdo do campo / mensagem");
    for (inc.PrimeiroRegistro(); !inc.Fim(); inc.ProximoRegistro(), ++n) {
        char msg[8];
        std::snprintf(msg, sizeof msg, "%04d", inc.NumeroMensagem);
        std::printf("%-6d %-4s %-5s %s\n", inc.LinhaErro, std::string(Apara(inc.CodigoRegistro)).c_str(), msg,
                    std::string(AparaDireita(inc.ConteudoCampo)).c_str());
        std::printf("%-17s %s\n", "", inc.DescricaoMensagem.c_str());
    }
    return n;
}

int CarregaChave(const std::string& texto, TDateTime geracao, const std::vector<std::string>& opcoes) {
    if (!opcoes.empty()) {
        std::fprintf(stderr, "Opção desconhecida para o tipo chave: %s\n", opcoes.front().c_str());
        return 2;
    }
    TIbxUtils& db = TAplicacao::Instancia().BD();
    TTarefaChaveIdentificacao tarefa(db, texto, geracao);
    tarefa.MostraMensagens = false;
    ExecutaTarefa(tarefa, db, EsperaTexto());
    if (tarefa.Sucesso) {
        const TArqChaveIdentificacao& a = *tarefa.Objeto();
        std::printf("Arquivo de ocorrências da chave de identificação carregado: arquivo %lld, %d empresa(s), "
                    "%d trabalhador(es).\n",
                    static_cast<long long>(a.IdentificadorGravado), a.EmpresasGravadas, a.TrabalhadoresGravados);
        return 0;
    }
    if (tarefa.Cancelado) return 1;
    if (!tarefa.Erro().empty()) std::fprintf(stderr, "Erro: %s\n", tarefa.Erro().c_str());
    if (tarefa.Resultado == "0144" || tarefa.Resultado == "0396") {
        MostraMensagem("99" + tarefa.Resultado, mtErro, kBotoesOK, mbOK);
        return 1;
    }
    const int n = ListaInconsistencias(db);
    std::fprintf(stderr, "Arquivo recusado: %d inconsistência(s); nada foi gravado.\n", n);
    return 1;
}

RegistroCarga registro({"chave", "ocorrências da chave de identificação (retorno do arquivo rescisório)", CarregaChave,
                        nullptr});

}  // namespace

}  // namespace quil::cli
