// Recording a sent termination file in a program folder, as the closing job does: under the
// placeholder protocol, E employers with V workers each (one file line per record: header,
// E employer records, E x V worker records, trailer), the employers' totals, then the rename
// to the real number (the dependent rows follow through the cascading keys) and the commit;
// then P - 1 small protocols (balance requests) so that lists have something to read.
// Prints the wall-clock and CPU time of each stage (the CPU time tells apart the work from
// waiting for a shared machine). Run by bench/protocolos_quilctl.sh, or alone:
//
//   bench_protocolo_envio PASTA_DO_PROGRAMA [E=200] [V=500] [P=1000]
#include <time.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/TAmbiente.h"
#include "core/TAplicacao.h"
#include "core/TIbxUtils.h"
#include "transmission/TProtocolo.h"

using namespace quil;
using Relogio = std::chrono::steady_clock;

namespace {

double Segundos(Relogio::time_point desde) { return std::chrono::duration<double>(Relogio::now() - desde).count(); }

double Cpu() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + t.tv_nsec / 1e9;
}

void Exige(bool ok, TProtocolo& p, const char* etapa) {
    if (ok) return;
    std::fprintf(stderr, "%s falhou (%s)\n", etapa, p.CodigoMensagem().c_str());
    std::exit(1);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "Uso: bench_protocolo_envio PASTA_DO_PROGRAMA [E=200] [V=500] [P=1000]\n");
        return 2;
    }
    const TPastas pastas{std::string(argv[1]) + "/"};
    const int e = argc > 2 ? std::atoi(argv[2]) : 200;
    const int v = argc > 3 ? std::atoi(argv[3]) : 500;
    const int protocolos = argc > 4 ? std::atoi(argv[4]) : 1000;
    PreparaTravasBanco(pastas);
    TIbxUtils db;
    db.DefineBanco(pastas.Banco(), TAmbiente::UsuarioBanco(), TAmbiente::SenhaBanco());
    db.Connect();

    const std::string registro(500, '9');
    const TDateTime admissao = EncodeDate(2015, 3, 2), movimento = EncodeDate(2024, 4, 30);
    double tLinhas = 0, tEmpresas = 0, tTrabalhadores = 0, tTotais = 0, tRenomeia = 0;
    double cTotais = 0, cRenomeia = 0;
    const auto inicio = Relogio::now();
    const double cInicio = Cpu();
    {
        TTransacao transacao(db);
        TProtocolo p(db);
        p.NumeroTipoArquivo = tpRescisao;
        Exige(p.IncluiProvisorio(), p, "IncluiProvisorio");
        const std::string xx = p.CodigoProtocolo;
        const TDateTime provisoria = p.DataEnvioProtocolo;
        int linha = 0;
        auto t = Relogio::now();
        Exige(p.IncluiLinha(++linha, registro), p, "IncluiLinha");
        tLinhas += Segundos(t);
        for (int i = 0; i < e; ++i) {
            const int64_t cnpj = 11222333000100 + i * 100;
            t = Relogio::now();
            Exige(p.IncluiEmpresaEnvio(xx, 1, NullDate, "", 0, "EMPREGADOR " + std::to_string(i), cnpj, provisoria), p,
                  "IncluiEmpresaEnvio");
            tEmpresas += Segundos(t);
            t = Relogio::now();
            Exige(p.IncluiLinha(++linha, registro), p, "IncluiLinha");
            tLinhas += Segundos(t);
            for (int j = 0; j < v; ++j) {
                t = Relogio::now();
                Exige(p.IncluiEmpregadoEnvio(xx, 1, 1234.56, "I1", movimento, "TRABALHADOR " + std::to_string(j), cnpj,
                                             10000000000LL + j, 1, admissao, provisoria),
                      p, "IncluiEmpregadoEnvio");
                tTrabalhadores += Segundos(t);
                t = Relogio::now();
                Exige(p.IncluiLinha(++linha, registro), p, "IncluiLinha");
                tLinhas += Segundos(t);
            }
        }
        Exige(p.IncluiLinha(++linha, registro), p, "IncluiLinha");
        t = Relogio::now();
        double c = Cpu();
        Exige(p.TotalizaEmpresas(), p, "TotalizaEmpresas");
        tTotais = Segundos(t);
        cTotais = Cpu() - c;
        p.CodigoProtocolo = "1234.5678.9012.3456";
        p.IdentificadorArquivo = "000000000000001";
        p.DataEnvioProtocolo = EncodeDate(2024, 5, 20) + EncodeTime(14, 3, 27);
        t = Relogio::now();
        c = Cpu();
        Exige(p.ConfirmaProvisorio(), p, "ConfirmaProvisorio");
        tRenomeia = Segundos(t);
        cRenomeia = Cpu() - c;
        transacao.Commit();
        std::printf("linhas %d, empregadores %d, trabalhadores %d\n", linha, e, e * v);
    }
    const double tArquivo = Segundos(inicio), cArquivo = Cpu() - cInicio;
    auto t = Relogio::now();
    const double cOutros = Cpu();
    for (int i = 1; i < protocolos; ++i) {
        TProtocolo p(db);
        p.NumeroTipoArquivo = tpSolicitacaoSaldo;
        p.CodigoProtocolo = std::to_string(50000000 + i);
        p.DataEnvioProtocolo = EncodeDate(2020, 1, 1) + i / 24.0;
        p.IdentificadorArquivo = std::to_string(i);
        Exige(p.Inclui(), p, "Inclui");
    }
    const double tOutros = Segundos(t), cOutrosFim = Cpu() - cOutros;
    db.Disconnect();

    std::printf("linhas do arquivo (IncluiLinha):        %7.2f s\n", tLinhas);
    std::printf("empregadores (IncluiEmpresaEnvio):      %7.2f s\n", tEmpresas);
    std::printf("trabalhadores (IncluiEmpregadoEnvio):   %7.2f s\n", tTrabalhadores);
    std::printf("totais dos empregadores:                %7.2f s (CPU %.2f s)\n", tTotais, cTotais);
    std::printf("troca do provisório (ConfirmaProvisorio): %5.2f s (CPU %.2f s)\n", tRenomeia, cRenomeia);
    std::printf("arquivo inteiro, com o commit:          %7.2f s (CPU %.2f s)\n", tArquivo, cArquivo);
    std::printf("%d outros protocolos (Inclui, um commit cada): %.2f s (CPU %.2f s)\n", protocolos - 1, tOutros,
                cOutrosFim);
    return 0;
}
