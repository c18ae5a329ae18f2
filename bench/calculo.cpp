// Calculation speed: N links (default 10,000) computed at one payment date against index
// tables held in memory the way a closing reads them (one row per edital/due date/payment
// date). Usage: bench_calculo [N]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <tuple>

#include "calculation/TCalculo.h"
#include "calculation/TDiaUtil.h"
#include "core/DiasUteis.h"

using namespace quil;

namespace {

// Every lookup answers, with coefficients that grow with the delay.
class Indices : public IFonteIndices {
public:
    // Months of delay are (e - v) / 30, clamped at zero. For example, 60 days gives 2 months, so
    // 0.0871 and 0.51.
    std::optional<TIndiceGuia> IndiceGuia(TDateTime e, TDateTime v, TDateTime) override {
        const double meses = (e - v) / 30.0;
        return TIndiceGuia{0.0851 + 0.001 * std::max(0.0, meses), 0.5 + 0.005 * std::max(0.0, meses)};
    }
    std::optional<TIndiceSimplificado> IndiceSimplificado(TDateTime e, TDateTime c) override {
        TIndiceSimplificado s;
        // Not clamped: when c is after e, jam goes negative and both corrections fall below 1.
        const double meses = (e - c) / 30.0;
        s.jam.fill(0.003 * meses);
        s.correcao1.fill(1 + 0.002 * meses);
        s.correcao2.fill(1 + 0.0025 * meses);
        return s;
    }
    std::optional<TIndiceProRata> IndiceProRata(TDateTime, TDateTime) override {
        return TIndiceProRata{0.0851, 0.0862, 0.0875};
    }
};

}  // namespace

int main(int argc, char** argv) {
    const int n = argc > 1 ? std::atoi(argv[1]) : 10000;
    // The calendar spans 2020–2028, covering every termination date (2024–2026) and the payment
    // date.
    const TCalendarioFixo cal(DiasUteisEntre(EncodeDate(2020, 1, 1), EncodeDate(2028, 12, 31)));
    Indices ind;
    TCalculo calc(cal, ind);
    const TDateTime pagamento = EncodeDate(2026, 12, 14);
    const char* movs[] = {"I1", "I2", "I4", "L", "I3"};
    double soma = 0;
    int sucesso = 0;
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < n; ++i) {
        TEntradaCalculo e;
        e.pagamento = pagamento;
        // The day stays within 1..28, so every month in the cycle is a valid date.
        e.termino = EncodeDate(2024 + i % 3, 1 + i % 12, 1 + i % 28);
        e.avisoPrevio = 1 + i % 3;
        e.movimentacao = movs[i % 5];
        // Category 6 falls on i%5==2, which is always movement "I4".
        e.categoria = i % 5 == 2 ? 6 : 1;
        e.tipoInscricao = 1;
        e.opcao = EncodeDate(1990 + i % 30, 1, 1);
        e.fpas = 507;
        e.simples = 1 + i % 3;
        e.remuneracaoAnterior = 1500 + i % 1000;
        e.remuneracaoRescisao = 1200 + i % 900;
        e.valorAvisoPrevio = e.avisoPrevio == 2 ? 1500 : 0;
        e.saldoRescisorio = 5000 + (i % 50) * 100;
        e.origemSaldo = 'E';
        // Only successful links are counted and summed, but the printed rate divides n, failures
        // included, by the time.
        if (calc.CalculaVinculo(e)) {
            ++sucesso;
            soma += calc.Total();
        }
    }
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::printf("vínculos: %d (%d calculados, total %.2f)\n", n, sucesso, soma);
    std::printf("cálculo em memória: %.3f s, %.0f vínculos/s\n", s, n / s);
    return 0;
}
