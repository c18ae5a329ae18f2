// Floor for every import: N rows of a link-sized table through one prepared statement in
// one transaction, then read back with one query. Usage: bench_insercao_banco [N=100000]
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "core/TAplicacao.h"
#include "core/TIbxUtils.h"

using namespace quil;
using Relogio = std::chrono::steady_clock;

// Builds a throwaway database in a fresh temporary folder, fills it, times the insert and the full
// read separately, and deletes the folder at the end. N defaults to 100000, and atoi turns a
// non-numeric argument into 0.
int main(int argc, char** argv) {
    const int n = argc > 1 ? std::atoi(argv[1]) : 100000;
    // mkdtemp replaces the six X characters in place, so the template has to be a writable array
    // rather than a string literal; the returned path names the new folder.
    char modelo[] = "/tmp/quil_bench_XXXXXX";
    const std::string pasta = mkdtemp(modelo);
    TPastas pastas{pasta + "/"};
    PreparaTravasBanco(pastas);

    TIbxUtils db;
    db.DefineBanco(pasta + "/bench.fdb", "UMEQ_IBHK7532", "kqzt7351");
    db.CriaBanco();
    db.ExecSQL(
        "CREATE TABLE VINCULO (NU_TIPO_INSO_EMPRA SMALLINT NOT NULL, NU_INSCRICAO NUMERIC(14,0) NOT NULL, "
        "NU_PIS NUMERIC(11,0) NOT NULL, NU_CATEGORIA SMALLINT NOT NULL, DT_ADMISSAO_VINCULO DATE NOT NULL, "
        "CO_MOVIMENTACAO VARCHAR(2), CO_CBO VARCHAR(6), CO_SAQUE VARCHAR(3), DT_OPCAO DATE, "
        "NU_TIPO_INSO_TMDR SMALLINT, NU_INSCRICAO_TMDR NUMERIC(14,0), IC_AVISO_PREVIO SMALLINT, "
        "DT_INICIO_AVISO_PRVO DATE, IC_REPOSICAO_VAGAS CHAR(1), QT_HORAS_TRBS_SMNA INTEGER, "
        "IC_ESTADO_MOVIMENTO SMALLINT, DT_MOVIMENTACAO_VINCULO DATE, NU_BANCO_CONTA VARCHAR(3), "
        "NU_AGENCIA_CONTA VARCHAR(4), NU_CONTA_BANCARIA VARCHAR(13), IC_VALIDACAO_VINCULO CHAR(1), "
        "VR_REMUNERACAO NUMERIC(15,2), "
        "PRIMARY KEY (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NU_PIS, NU_CATEGORIA, DT_ADMISSAO_VINCULO))");

    const TDateTime admissao = EncodeDate(2015, 3, 2);
    const TDateTime saida = EncodeDate(2026, 11, 30);
    auto t0 = Relogio::now();
    {
        // The statement is prepared once, outside the loop, so each row only binds values. Its 22
        // placeholders must match the column count of VINCULO and the order of the initializer
        // list below.
        auto cmd = db.Prepara("INSERT INTO VINCULO VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        // Every row goes into this one transaction, committed once after the loop.
        TTransacao t(db);
        for (int i = 0; i < n; ++i) {
            // The PIS (10000000000 + i) differs on every row, which keeps the five-column primary
            // key unique. The inscription steps by 100 every 500 rows: i = 1234 gives
            // 11222333000181 + 2 * 100 = 11222333000381. Admission dates cycle over 1000 days.
            db.ExecSQL(*cmd, {1, 11222333000181LL + (i / 500) * 100LL, 10000000000LL + i, 1,
                              Parametro::Data(admissao + i % 1000), "I1", "002238", "01",
                              Parametro::Data(admissao + i % 1000), Parametro::Nulo(), Parametro::Nulo(), 2,
                              Parametro::Data(saida - 30), "N", 44, 0, Parametro::Data(saida), "104", "0001",
                              "0000012345678", "S", Parametro::Dinheiro(2500.37 + i % 100)});
        }
        t.Commit();
    }
    auto t1 = Relogio::now();
    auto r = db.Query("SELECT * FROM VINCULO");
    int64_t soma = 0;
    // Summing PIS mod 7 makes the loop read a field of every row; the printed control value
    // depends on all of them.
    for (r->First(); !r->Eof(); r->Next()) soma += r->FieldByName("NU_PIS").AsInt64() % 7;
    auto t2 = Relogio::now();

    const double ins = std::chrono::duration<double>(t1 - t0).count();
    const double lei = std::chrono::duration<double>(t2 - t1).count();
    // RecordCount printed next to n shows whether every inserted row came back.
    std::printf("linhas: %d (%d lidas, controle %lld)\n", n, r->RecordCount(), static_cast<long long>(soma));
    std::printf("inserção preparada, uma transação: %.2f s, %.0f linhas/s\n", ins, n / ins);
    std::printf("leitura completa para a memória:    %.2f s, %.0f linhas/s\n", lei, n / lei);
    db.Disconnect();
    std::filesystem::remove_all(pasta);
    return 0;
}
