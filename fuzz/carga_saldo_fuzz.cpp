// Fuzz target: the balance load's reading and checks (structure, line lengths, header, employer
// and worker fields, trailers) over any bytes, on a real embedded database built once in a
// temporary folder. It must never crash, never read outside a line, and record only message
// numbers that have a text (an unknown one aborts the run with "0396").
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/TAmbiente.h"
#include "core/TConstrutorBanco.h"
#include "core/TIbxUtils.h"
#include "guides/TArqCargaSaldo.h"
#include "registry/TArvore.h"
#include "registry/TTabelasReferencia.h"

using namespace quil;

namespace {

struct Ambiente {
    TIbxUtils db;
    TTabelasReferencia tabelas;
    std::unique_ptr<TArvore> arvore;
    Ambiente() {
        char modelo[] = "/tmp/quil_fuzz_saldo_XXXXXX";
        if (!mkdtemp(modelo)) std::abort();
        const std::string raiz = std::string(modelo) + "/";
        setenv("FIREBIRD_LOCK", (raiz + "lock").c_str(), 1);
        TOpcoesConstrucao op;
        op.pastaDados = std::string(QUIL_FONTE) + "/data";
        const TPastas pastas{raiz};
        CriaPastaPrograma(pastas, op);
        db.DefineBanco(pastas.Banco(), TAmbiente::UsuarioBanco(), TAmbiente::SenhaBanco());
        db.Connect();
        tabelas.Carrega(db);
        arvore = std::make_unique<TArvore>(db);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dados, size_t tamanho) {
    static Ambiente a;
    TArqCargaSaldo carga(a.db, a.arvore.get());
    carga.DefineTabelas(&a.tabelas);
    carga.AceitaSemSolicitacao = true;
    carga.NomeArquivo.assign(reinterpret_cast<const char*>(dados), tamanho);
    try {
        carga.Importa();
    } catch (const EAbortoArquivo&) {
        std::fprintf(stderr, "mensagem sem texto: %s\n", carga.CodigoMensagem().c_str());
        std::abort();
    }
    if (carga.CodigoMensagem() == "0396") std::abort();
    return 0;
}
