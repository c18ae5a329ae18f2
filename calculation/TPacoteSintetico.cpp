#include "calculation/TPacoteSintetico.h"

#include <array>
#include <cmath>
#include <stdexcept>

#include "calculation/TDiaUtil.h"
#include "calculation/TIndices.h"
#include "core/DiasUteis.h"
#include "core/Formatacao.h"

namespace quil {

namespace {

// Monthly JAM by option cohort (CoorteOpcao order): the older cohorts earned progressive
// interest, so their factors grow a little faster.
constexpr std::array<double, kQuantidadeCoortes> kJamMensal = {0.0038, 0.0036, 0.0034, 0.0032, 0.0030, 0.0025};

double Arredonda(double x) { return std::round(x * 1e9) / 1e9; }

// Total factor of a late payment: the late fine (5 % within the due date's month, 10 % after)
// plus a daily interest.
double FatorAtraso(TDateTime vencimento, TDateTime pagamento) {
    const double multa = MesesEntre(pagamento, vencimento) == 0 ? 0.05 : 0.10;
    return 1.0 + multa + 0.0001 * (pagamento - vencimento);
}

std::string Linhas(const TArquivoPacote& arquivo, const std::vector<std::vector<std::string>>& linhas) {
    std::string texto;
    for (const auto& l : linhas) texto += LinhaInsercao(arquivo, l) + "\r\n";
    return texto;
}

}  // namespace

std::vector<TEntradaPacote> MontaPacoteSintetico(const TOpcoesPacoteSintetico& op) {
    if (op.edital == NullDate) throw std::invalid_argument("edital não informado");
    const TDateTime edital = PrimeiroDiaMes(op.edital);
    const TVigencia vigencia = VigenciaDoMes(edital);
    const std::vector<TDateTime> pagamentos = DiasUteisEntre(vigencia.inicio, vigencia.fim);
    const std::string literalEdital = LiteralData(edital);
    const auto& arquivos = ArquivosPacote();
    std::vector<std::vector<std::string>> linhas;

    int anoEdital, mesEdital, dia;
    DecodeDate(edital, anoEdital, mesEdital, dia);
    DataDecomposta instante = op.instante;
    if (instante.ano == 0) instante = DecodeDateTime(Agora());

    std::vector<TEntradaPacote> entradas;
    auto adiciona = [&](const TArquivoPacote& arquivo) {
        TEntradaPacote dados{arquivo.nome, Linhas(arquivo, linhas), instante};
        entradas.push_back(dados);
        entradas.push_back(CompanheiroCarimbo(dados, kMarcaSintetico));
        linhas.clear();
    };

    // DIAUTIL: the national calendar.
    const int anoFinal = op.anoFinalDiasUteis > 0 ? op.anoFinalDiasUteis : anoEdital + 1;
    for (TDateTime d : DiasUteisEntre(EncodeDate(op.anoInicialDiasUteis, 1, 1), EncodeDate(anoFinal, 12, 31)))
        linhas.push_back({LiteralData(d)});
    adiciona(arquivos[0]);

    // GUIARESCISORIA: every business due date of the period against every later payment date
    // of the window. A late 8 % deposit costs a little more than 8 % of the remuneration; a late
    // fine a little more than the 50 % of its base.
    for (TDateTime v : DiasUteisEntre(DiaMesesAdiante(edital, -op.mesesVencimentos, 1), vigencia.fim))
        for (TDateTime p : pagamentos) {
            if (p <= v) continue;
            const double fator = FatorAtraso(v, p);
            linhas.push_back({literalEdital, LiteralData(v), LiteralData(p), LiteralNumero(Arredonda(0.08 * fator)),
                              LiteralNumero(Arredonda(0.5 * fator))});
        }
    adiciona(arquivos[1]);

    // SIMPLIFICADO: one row per competence up to the edital month; the factors grow with the
    // months between the competence and the edital.
    for (TDateTime c = EncodeDate(op.anoInicialCompetencias, 1, 1); c <= edital; c = DiaMesesAdiante(c, 1, 1)) {
        const int meses = MesesEntre(edital, c);
        std::vector<std::string> l{literalEdital, LiteralData(c)};
        for (int k = 0; k < kQuantidadeCoortes; ++k) l.push_back(LiteralNumero(Arredonda(kJamMensal[k] * meses)));
        for (int k = 0; k < kQuantidadeCoortes; ++k) {
            const double f1 = 1.0 + kJamMensal[k] * meses;
            l.push_back(LiteralNumero(Arredonda(f1)));
            l.push_back(LiteralNumero(Arredonda(f1 + 0.0005)));
        }
        linhas.push_back(std::move(l));
    }
    adiciona(arquivos[2]);

    // PRORATA: one row per business day of the window, columns IN_ATRASO_MES, IN_ATRASO_1_MES,
    // IN_ATRASO_2_MESES.
    for (TDateTime p : pagamentos) {
        const double dias = p - vigencia.inicio;
        linhas.push_back({literalEdital, LiteralData(p), LiteralNumero(Arredonda(0.08 * (1.05 + 0.0001 * dias))),
                          LiteralNumero(Arredonda(0.08 * (1.1025 + 0.0001 * dias))),
                          LiteralNumero(Arredonda(0.08 * (1.105 + 0.0001 * dias)))});
    }
    adiciona(arquivos[3]);
    return entradas;
}

void GravaPacoteSintetico(const std::string& caminho, const TOpcoesPacoteSintetico& opcoes) {
    GravaPacote(caminho, MontaPacoteSintetico(opcoes), kMarcaSintetico);
}

}  // namespace quil
