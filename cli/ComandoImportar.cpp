// quilctl importar ARQUIVO: imports a payroll file as the window program's "Importar Folha"
// does (the same background job), with progress on stderr. Any file name is accepted here:
// the "ZEVO.RE" name is a rule of the window's open dialog.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/Comandos.h"
#include "cli/Contexto.h"
#include "core/TMensagens.h"
#include "core/Validacao.h"
#include "files/TTarefaFolha.h"
#include "registry/TInconsistencia.h"

namespace quil::cli {

namespace {

// The findings of the payroll file, in the order they were recorded.
int ListaInconsistencias(TIbxUtils& db) {
    TInconsistencia inc(db);
    if (!inc.ListaFolha()) return 0;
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

int Importar(const std::vector<std::string>& args) {
    if (args.size() != 1) {
        std::fprintf(stderr, "Uso: quilctl importar ARQUIVO\n");
        return 2;
    }
    const std::string caminho = std::filesystem::absolute(args[0]).string();
    if (!AbrePrograma()) return 1;
    TAplicacao& app = TAplicacao::Instancia();
    TIbxUtils& db = app.BD();
    TTarefaFolha tarefa(db, caminho);
    tarefa.MostraMensagens = false;
    ExecutaTarefa(tarefa, db, EsperaTexto());
    int resultado = 0;
    if (tarefa.Sucesso) {
        const TResumoFolha r = tarefa.Objeto()->Resumo;
        std::printf("Folha importada: %d empregador(es), %d trabalhador(es), %d vínculo(s), %d competência(s) de "
                    "complemento de saldo.\n",
                    r.empregadores, r.trabalhadores, r.vinculos, r.complementos);
        app.CarregaDataPagamento();
    } else {
        resultado = 1;
        if (!tarefa.Erro().empty()) std::fprintf(stderr, "Erro: %s\n", tarefa.Erro().c_str());
        if (tarefa.Resultado == "0396") {
            MostraMensagem("99" + tarefa.Resultado, mtErro, kBotoesOK, mbOK);
        } else {
            const int n = ListaInconsistencias(db);
            std::fprintf(stderr, "Arquivo recusado: %d inconsistência(s); nada foi gravado.\n", n);
        }
    }
    return resultado;
}

RegistroComando registro("importar", "importar ARQUIVO", "importa um arquivo de folha de pagamento (ZEVO.RE)",
                         Importar);

}  // namespace

}  // namespace quil::cli
