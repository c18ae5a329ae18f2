// The four termination components against a fake calendar and fake index tables, with
// figures worked out by hand.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <tuple>

#include "calculation/TCalculo.h"
#include "core/Formatacao.h"

using namespace quil;

namespace {

// Takes day, month, year in the order dates are written here and hands them to EncodeDate in its
// year, month, day order.
TDateTime D(int d, int m, int a) { return EncodeDate(a, m, d); }

// Monday to Friday, minus the holidays given; searches up to seven days.
class CalendarioFalso : public ICalendarioCalculo {
public:
    // Dates that Util treats as non-working even on a weekday; empty unless a test fills it.
    std::set<TDateTime> feriados;
    // Reduces the whole-day serial modulo 7, so with 0 as Saturday the values 0 and 1 are the
    // weekend and 2 to 6 are Monday to Friday.
    bool Util(TDateTime d) const {
        const int dow = static_cast<long long>(d) % 7;  // 30/12/1899 was a Saturday: 0 = Saturday
        return dow >= 2 && !feriados.count(d);
    }
    // Tries d itself first (i = 0) and then up to seven days forward or back, eight candidates in
    // all; if none is a working day it returns d unchanged.
    TDateTime AjustaDiaUtil(bool proximo, TDateTime d) const override {
        for (int i = 0; i <= 7; ++i) {
            const TDateTime x = proximo ? d + i : d - i;
            if (Util(x)) return x;
        }
        return d;
    }
    // Due date of a competence: day 7 of the following month, moved back to the previous working
    // day. December rolls into January of the next year, so competence 12/2004 gives 07/01/2005.
    TDateTime VencimentoCompetencia(TDateTime d) const override {
        int a, m, dia;
        DecodeDate(d, a, m, dia);
        if (++m > 12) {
            m = 1;
            ++a;
        }
        return AjustaDiaUtil(false, EncodeDate(a, m, 7));
    }
};

class IndicesFalsos : public IFonteIndices {
public:
    // Keyed by the three dates exactly as the calculation passes them (edital, due date, payment);
    // a missing key yields nullopt, which is how tests simulate an absent row by clearing or
    // erasing entries.
    std::map<std::tuple<TDateTime, TDateTime, TDateTime>, TIndiceGuia> guia;
    // Keyed by edital and competence month.
    std::map<std::pair<TDateTime, TDateTime>, TIndiceSimplificado> simplificado;
    // Keyed by edital and payment date.
    std::map<std::pair<TDateTime, TDateTime>, TIndiceProRata> proRata;
    std::optional<TIndiceGuia> IndiceGuia(TDateTime e, TDateTime v, TDateTime r) override {
        auto it = guia.find({e, v, r});
        return it == guia.end() ? std::nullopt : std::optional(it->second);
    }
    std::optional<TIndiceSimplificado> IndiceSimplificado(TDateTime e, TDateTime c) override {
        auto it = simplificado.find({e, c});
        return it == simplificado.end() ? std::nullopt : std::optional(it->second);
    }
    std::optional<TIndiceProRata> IndiceProRata(TDateTime e, TDateTime r) override {
        auto it = proRata.find({e, r});
        return it == proRata.end() ? std::nullopt : std::optional(it->second);
    }
};

// Fills every option-cohort slot with the same value, so the option date does not matter unless a
// test overwrites a slot, as FatorJamPorCoorteDeOpcao does.
TIndiceSimplificado Simplificado(double jam, double correcao1 = 1, double correcao2 = 1) {
    TIndiceSimplificado s;
    s.jam.fill(jam);
    s.correcao1.fill(correcao1);
    s.correcao2.fill(correcao2);
    return s;
}

// Reference link: with 1000 and 2000 as remunerations the 8 % deposits are 80 and 160, and paying
// on 20/05/2005 for a termination on 15/03/2005 makes the deposits late.
TEntradaCalculo Base() {
    TEntradaCalculo e;
    e.pagamento = D(20, 5, 2005);
    e.termino = D(15, 3, 2005);
    e.avisoPrevio = 1;
    e.movimentacao = "I1";
    e.categoria = 1;
    e.tipoInscricao = 1;
    e.opcao = D(1, 1, 2000);
    e.fpas = 507;
    e.simples = 1;
    e.remuneracaoAnterior = 1000;
    e.remuneracaoRescisao = 2000;
    e.saldoRescisorio = 5000;
    e.origemSaldo = 'E';
    return e;
}

class CalculoTest : public ::testing::Test {
protected:
    CalendarioFalso cal;
    IndicesFalsos ind;
    std::vector<int> registradas;
    // Declared after cal and ind so both exist when calc receives references to them; the callback
    // appends every code calc records, so tests can compare the list.
    TCalculo calc{cal, ind, [this](int m) { registradas.push_back(m); }};

    // The rows the late scenario of Base() reads (edital 01/05/2005, payment 20/05/2005).
    void IndicesDoAtraso() {
        // Edital 01/05/2005 is the one a payment on 20/05/2005 maps to, because the payment falls
        // on or after day 10.
        const TDateTime e = D(1, 5, 2005), p = D(20, 5, 2005);
        // Keyed by the 407 due date 16/03/2005; 0.09 is the index for the deposit and 0.6 the
        // index for the fine.
        ind.guia[{e, D(16, 3, 2005), p}] = {0.09, 0.6};
        // Three pro-rata values; the late tests use the third, 0.083, for a delay of two months or
        // more.
        ind.proRata[{e, p}] = {0.081, 0.082, 0.083};
        // Competence 02/2005, the 406 competence for a March termination: JAM 2 %, corrections
        // 1.01 and 1.02.
        ind.simplificado[{e, D(1, 2, 2005)}] = Simplificado(0.02, 1.01, 1.02);
        // Competence 03/2005, used by 407 and the fine: JAM 1 %, no correction.
        ind.simplificado[{e, D(1, 3, 2005)}] = Simplificado(0.01);
    }
};

// Tolerance 1e-9 makes every figure match to the cent; the component code tags each failure.
void Confere(const Componente& c, double dep, double jam, double contrib, double multaContrib, double multa) {
    EXPECT_NEAR(c.Deposito, dep, 1e-9) << c.codigo;
    EXPECT_NEAR(c.Jam, jam, 1e-9) << c.codigo;
    EXPECT_NEAR(c.Contribuicao, contrib, 1e-9) << c.codigo;
    EXPECT_NEAR(c.MultaContribuicao, multaContrib, 1e-9) << c.codigo;
    EXPECT_NEAR(c.Multa, multa, 1e-9) << c.codigo;
}

// A payment before day 10 falls under the edital of the previous month, a payment from day 10 on
// under its own month, and January wraps to December of the year before.
TEST_F(CalculoTest, EditalMudaNoDia10) {
    EXPECT_EQ(TCalculo::EditalDoPagamento(D(9, 3, 2026)), D(1, 2, 2026));
    EXPECT_EQ(TCalculo::EditalDoPagamento(D(10, 3, 2026)), D(1, 3, 2026));
    EXPECT_EQ(TCalculo::EditalDoPagamento(D(5, 1, 2026)), D(1, 12, 2025));
}

// Payment on 03/03/2005 comes before every due date, so no index row is needed (ind stays empty):
// 8 % deposits of 80 and 160 and 0.5 % contributions of 5 and 10.
TEST_F(CalculoTest, PagamentoEmDiaComContribuicao) {
    TEntradaCalculo e = Base();
    e.termino = D(2, 3, 2005);
    e.pagamento = D(3, 3, 2005);
    ASSERT_TRUE(calc.CalculaVinculo(e));
    const auto& c = calc.Componentes();
    Confere(c[0], 80.00, 0, 5.00, 0, 0);
    Confere(c[1], 160.00, 0, 10.00, 0, 0);
    Confere(c[2], 0, 0, 0, 0, 0);
    // Fine base 5000 + 80 + 160 = 5240: 40 % fine and 10 % contribution.
    Confere(c[3], 2096.00, 0, 524.00, 0, 0);
    EXPECT_EQ(c[2].DataDevida, NullDate);  // no notice amount: no due date
    for (const auto& k : c) EXPECT_EQ(k.IndEmDia, 'S');
    EXPECT_NEAR(calc.Total(), 80 + 5 + 160 + 10 + 2096 + 524, 1e-9);
}

TEST_F(CalculoTest, PagamentoEmAtrasoComContribuicao) {
    IndicesDoAtraso();
    ASSERT_TRUE(calc.CalculaVinculo(Base())) << calc.Erro();
    const auto& c = calc.Componentes();
    // 406: pro-rata, two months or more behind: 0.083 × 1.01 = 0.08383; JAM 2 %.
    EXPECT_NEAR(c[0].memoria.indice, 0.08383, 1e-12);
    // 1000 × 0.08383 = 83.83 is owed in total; the JAM is 80 × 2 % = 1.60, and the fine is the
    // remainder, 83.83 − 80 − 1.60 = 2.23.
    Confere(c[0], 80.00, 1.60, 5.00, 0.23, 2.23);
    // 407: due before the competence's ordinary due date: VR_INDICE 0.09; JAM 1 %.
    Confere(c[1], 160.00, 1.60, 10.00, 1.25, 18.40);
    Confere(c[2], 0, 0, 0, 0, 0);
    // Fine: base 5000 + 81.60 + 161.60 = 5243.20, index 0.6, JAM 1 %.
    EXPECT_NEAR(c[3].BaseMulta, 5243.20, 1e-9);
    // 5243.20 × 0.6 = 3145.92; taking off deposit 2097.28, JAM 20.97, contribution 524.32 and its
    // fine 104.86 leaves a fine of 398.49.
    Confere(c[3], 2097.28, 20.97, 524.32, 104.86, 398.49);
    // 7/3/2005 is day 7 of the month after the 02/2005 competence, a working day.
    EXPECT_EQ(c[0].DataDevida, D(7, 3, 2005));
    // 16/03/2005 is the day after the termination on 15/03/2005.
    EXPECT_EQ(c[1].DataDevida, D(16, 3, 2005));
    EXPECT_EQ(c[3].DataDevida, D(16, 3, 2005));
}

TEST_F(CalculoTest, PagamentoEmAtrasoSemContribuicao) {
    IndicesDoAtraso();
    TEntradaCalculo e = Base();
    e.fpas = 868;  // no contribution at all
    ASSERT_TRUE(calc.CalculaVinculo(e));
    const auto& c = calc.Componentes();
    // 406: T(1000 × 0.08383) = 83.83; deposit 80, JAM 1.60, fine 2.23.
    Confere(c[0], 80.00, 1.60, 0, 0, 2.23);
    // 407: T(2000 × 0.09) = 180; deposit 160, JAM 1.60, fine 18.40.
    Confere(c[1], 160.00, 1.60, 0, 0, 18.40);
    // Fine I1 without contribution: total T(5243.20 × 0.6 × 0.8) = 2516.73.
    Confere(c[3], 2097.28, 20.97, 0, 0, 2516.73 - 2097.28 - 20.97);
    // FPAS 868 sets the contribution flag to 'N' on all four components, not just the ones with an
    // amount.
    for (const auto& k : c) EXPECT_EQ(k.IndContribuicao, 'N');
}

// Each case pays on the termination day, so it is on time and needs no index; only the due dates
// of 406, 407 (also expected for 408) and 400 are checked.
TEST_F(CalculoTest, VencimentosPorCaso) {
    // The holiday falls inside the April 2026 window of the first two cases, so working-day
    // adjustment has to step over it.
    cal.feriados = {D(3, 4, 2026)};  // Good Friday 2026
    struct Caso {
        const char* nome;
        TDateTime termino, dissidio;
        int aviso;
        TDateTime v406, v407, v400;
    };
    const Caso casos[] = {
        {"indenizado_30_03", D(30, 3, 2026), NullDate, 2, D(6, 3, 2026), D(7, 4, 2026), D(9, 4, 2026)},
        {"indenizado_25_03", D(25, 3, 2026), NullDate, 3, D(6, 3, 2026), D(2, 4, 2026), D(2, 4, 2026)},
        {"trabalhado_dia_5_util_no_dia_8", D(5, 6, 2026), NullDate, 1, D(5, 6, 2026), D(8, 6, 2026), D(8, 6, 2026)},
        {"trabalhado_dia_4", D(4, 2, 2026), NullDate, 0, D(5, 2, 2026), D(5, 2, 2026), D(5, 2, 2026)},
        {"trabalhado_dia_15", D(15, 3, 2005), NullDate, 1, D(7, 3, 2005), D(16, 3, 2005), D(16, 3, 2005)},
        {"dissidio_posterior", D(15, 3, 2005), D(10, 5, 2005), 1, D(7, 6, 2005), D(7, 6, 2005), D(7, 6, 2005)},
        {"dissidio_em_dezembro", D(15, 11, 2005), D(20, 12, 2005), 2, D(6, 1, 2006), D(6, 1, 2006), D(6, 1, 2006)},
    };
    for (const Caso& k : casos) {
        TEntradaCalculo e = Base();
        e.termino = k.termino;
        e.dissidio = k.dissidio;
        e.valorDissidio = 100;
        e.avisoPrevio = k.aviso;
        e.valorAvisoPrevio = 10;
        e.pagamento = k.termino;  // on time: no index needed
        calc.CalculaVinculo(e);
        const auto& c = calc.Componentes();
        EXPECT_EQ(c[0].DataDevida, k.v406) << k.nome << " 406 " << FormataDataHora("dd/mm/yyyy", c[0].DataDevida);
        EXPECT_EQ(c[1].DataDevida, k.v407) << k.nome << " 407 " << FormataDataHora("dd/mm/yyyy", c[1].DataDevida);
        // 408 is expected to share the due date of 407 in every case.
        EXPECT_EQ(c[2].DataDevida, k.v407) << k.nome << " 408";
        EXPECT_EQ(c[3].DataDevida, k.v400) << k.nome << " 400 " << FormataDataHora("dd/mm/yyyy", c[3].DataDevida);
    }
}

TEST_F(CalculoTest, CompetenciasEContribuicao) {
    struct Caso {
        const char* nome;
        TDateTime termino;
        int fpas, simples, tipo, categoria;
        const char* mov;
        // One 'S' or 'N' per component, in the order Componentes() returns them.
        const char* flags;  // 406 407 408 400
    };
    const Caso casos[] = {
        {"antes_de_2002", D(15, 1, 2002), 507, 1, 1, 1, "I1", "NSSS"},  // 406 competence 12/2001
        {"ultimo_mes", D(15, 12, 2006), 507, 1, 1, 1, "I1", "SSSS"},
        {"depois_de_2006", D(15, 1, 2007), 507, 1, 1, 1, "I1", "SNNS"},
        {"fpas_868", D(15, 3, 2005), 868, 1, 1, 1, "I1", "NNNN"},
        {"domestico", D(15, 3, 2005), 507, 1, 1, 6, "I4", "NNNN"},
        {"simples_5", D(15, 3, 2005), 507, 5, 1, 1, "I1", "NNNN"},
        {"simples_2", D(15, 3, 2005), 507, 2, 1, 1, "I1", "NNNS"},
        {"fpas_604_cei_simples_1", D(15, 3, 2005), 604, 1, 2, 1, "I1", "NNNS"},
        {"fpas_604_cnpj_simples_2", D(15, 3, 2005), 604, 2, 1, 1, "I1", "NNNS"},
        {"fpas_604_cnpj_simples_3", D(15, 3, 2005), 604, 3, 1, 1, "I1", "SSSS"},
        {"sem_justa_causa_i2", D(15, 3, 2005), 507, 1, 1, 1, "I2", "SSSN"},
        {"i1_antes_de_2002", D(15, 12, 2001), 507, 1, 1, 1, "I1", "NNNN"},
    };
    for (const Caso& k : casos) {
        TEntradaCalculo e = Base();
        e.termino = k.termino;
        e.pagamento = k.termino;
        e.fpas = k.fpas;
        e.simples = k.simples;
        e.tipoInscricao = k.tipo;
        e.categoria = k.categoria;
        e.movimentacao = k.mov;
        calc.CalculaVinculo(e);
        std::string flags;
        // Builds the four-character string from IndContribuicao in component order, so it can be
        // compared with the table.
        for (const auto& c : calc.Componentes()) flags += c.IndContribuicao;
        EXPECT_EQ(flags, k.flags) << k.nome;
    }
    // A January termination: 406 takes the previous competence 12/2004 and the fine takes 01/2005;
    // their due dates come from VencimentoCompetencia.
    TEntradaCalculo e = Base();
    e.termino = D(15, 1, 2005);
    e.pagamento = e.termino;
    calc.CalculaVinculo(e);
    EXPECT_EQ(calc.Componentes()[0].Competencia, D(1, 12, 2004));
    EXPECT_EQ(calc.Componentes()[3].Competencia, D(1, 1, 2005));
    EXPECT_EQ(calc.Componentes()[0].Vencimento, D(7, 1, 2005));
    EXPECT_EQ(calc.Componentes()[1].Vencimento, D(7, 2, 2005));
}

TEST_F(CalculoTest, AliquotaDaCategoria4MudaEm2003EMultaPorMovimentacao) {
    // The same 1000 gives a deposit of 20 (2 %) with a termination in January 2003 and 80 (8 %) in
    // February 2003.
    for (auto [mes, deposito] : {std::pair{1, 20.00}, std::pair{2, 80.00}}) {
        TEntradaCalculo e = Base();
        e.categoria = 4;
        e.termino = D(3, mes, 2003);  // every due date falls after the payment
        e.pagamento = e.termino;
        // Zero previous remuneration leaves 407 as the only component with a deposit base.
        e.remuneracaoAnterior = 0;
        e.remuneracaoRescisao = 1000;
        ASSERT_TRUE(calc.CalculaVinculo(e));
        EXPECT_NEAR(calc.Componentes()[1].Deposito, deposito, 1e-9) << mes;
        EXPECT_NEAR(calc.Componentes()[1].Contribuicao, 5.00, 1e-9) << mes;  // 2.5 % − 2 % or 8.5 % − 8 %
    }
    struct Caso {
        const char* mov;
        int categoria;
        double multa;
    };
    // Fine base: balance 1000, no deposits; payment on time, no contribution (FPAS 868).
    for (const Caso& k : {Caso{"I1", 1, 400}, Caso{"I4", 6, 400}, Caso{"L", 1, 400}, Caso{"I2", 1, 200},
                          Caso{"I3", 1, 0}, Caso{"I1", 5, 0}}) {
        TEntradaCalculo e = Base();
        e.fpas = 868;
        e.movimentacao = k.mov;
        e.categoria = k.categoria;
        e.remuneracaoAnterior = e.remuneracaoRescisao = 0;
        e.saldoRescisorio = 1000;
        e.termino = D(2, 3, 2005);
        e.pagamento = e.termino;
        ASSERT_TRUE(calc.CalculaVinculo(e)) << k.mov;
        EXPECT_NEAR(calc.Multa().Deposito, k.multa, 1e-9) << k.mov << " " << k.categoria;
        // A zero fine also leaves the fine without a due date.
        if (k.multa == 0) EXPECT_EQ(calc.Multa().DataDevida, NullDate) << k.mov;
    }
}

TEST_F(CalculoTest, FatorJamPorCoorteDeOpcao) {
    IndicesDoAtraso();
    TIndiceSimplificado s = Simplificado(0);
    // One JAM factor per option-cohort slot, in slot order, so the test can tell which slot each
    // option date selects.
    s.jam = {0.0067, 0.0068, 0.0069, 0.0070, 0.0071, 0.0072};
    // Overwrites the 03/2005 row, the one 407 reads its JAM factor from.
    ind.simplificado[{D(1, 5, 2005), D(1, 3, 2005)}] = s;
    struct Caso {
        TDateTime opcao;
        int categoria;
        double fator;  // < 0: the component fails
    };
    // For category 1, 10/05/1967 picks the first slot, 01/01/1970 the fourth, 22/09/1971 the fifth
    // and 23/09/1971 the sixth; category 2 takes the sixth slot for any option date, while
    // category 1 with a 1966 or missing option date fails.
    for (const Caso& k : {Caso{D(10, 5, 1967), 1, 0.0067}, Caso{D(1, 1, 1970), 1, 0.0070},
                          Caso{D(22, 9, 1971), 1, 0.0071}, Caso{D(23, 9, 1971), 1, 0.0072},
                          Caso{D(1, 1, 1995), 2, 0.0072}, Caso{D(1, 1, 1966), 2, 0.0072}, Caso{D(1, 1, 1966), 1, -1},
                          Caso{NullDate, 1, -1}}) {
        TEntradaCalculo e = Base();
        e.opcao = k.opcao;
        e.categoria = k.categoria;
        e.remuneracaoAnterior = 0;  // 406 on time is not possible here: keep it out of the way
        const bool ok = calc.CalculaVinculo(e);
        const auto& c407 = calc.Componentes()[1];
        if (k.fator < 0) {
            EXPECT_FALSE(ok);
            EXPECT_FALSE(c407.Sucesso || calc.Componentes()[0].Sucesso);
        } else {
            EXPECT_TRUE(ok);
            EXPECT_NEAR(c407.memoria.fatorJam, k.fator, 1e-12) << FormataDataHora("dd/mm/yyyy", k.opcao);
            // The JAM is 160 times the factor, truncated to cents: 160 × 0.0067 = 1.072 gives
            // 1.07.
            EXPECT_NEAR(c407.Jam, ValorTruncado(2, 160 * k.fator), 1e-9);
        }
    }
}

TEST_F(CalculoTest, FalhasDeIndiceECodigos) {
    IndicesDoAtraso();
    // Missing VR_INDICE row: 407 fails without a code; the fine is not reached.
    ind.guia.clear();
    EXPECT_FALSE(calc.CalculaVinculo(Base()));
    // 407 fails here without recording an error code.
    EXPECT_EQ(calc.Erro(), 0);
    EXPECT_TRUE(calc.Componentes()[0].Sucesso);
    EXPECT_FALSE(calc.Componentes()[1].Sucesso);
    EXPECT_FALSE(calc.Componentes()[3].Calculado);

    // Pro-rata row missing: index 0 → 372.
    IndicesDoAtraso();
    ind.proRata.clear();
    EXPECT_FALSE(calc.CalculaVinculo(Base()));
    EXPECT_EQ(calc.Erro(), 372);

    // Simplified row missing for the JAM: inconsistency 372 recorded, component fails.
    IndicesDoAtraso();
    ind.simplificado.erase({D(1, 5, 2005), D(1, 3, 2005)});
    registradas.clear();
    EXPECT_FALSE(calc.CalculaVinculo(Base()));
    // The callback receives exactly one 372, so the missing row is recorded once.
    EXPECT_EQ(registradas, std::vector<int>{372});

    // A negative amount (an index below the deposit rate) → 475.
    IndicesDoAtraso();
    // 2000 × 0.01 = 20 is below the 160 deposit, so the computed amount turns negative.
    ind.guia[{D(1, 5, 2005), D(16, 3, 2005), D(20, 5, 2005)}] = {0.01, 0.6};
    EXPECT_FALSE(calc.CalculaVinculo(Base()));
    EXPECT_EQ(calc.Erro(), 475);
}

TEST_F(CalculoTest, JamDoSaldoEBaseDaMulta) {
    IndicesDoAtraso();
    TEntradaCalculo e = Base();
    e.fpas = 868;
    e.origemSaldo = 'C';
    e.complementoSaldo = 100;
    e.creditoJuros = D(10, 3, 2005);  // credited up to 03/2005, before the edital 05/2005
    // Balance JAM factor of 02/2005 (the month before the credit): 2 %.
    ASSERT_TRUE(calc.CalculaVinculo(e));
    // 5000 × 2 % (the 02/2005 row) = 100.
    EXPECT_NEAR(calc.JamSaldo(), 100.00, 1e-9);
    EXPECT_NEAR(calc.Multa().JamSaldo, 100.00, 1e-9);
    // The base adds balance, balance JAM and complement to the 406 and 407 deposits together with
    // their JAM (81.60 and 161.60).
    EXPECT_NEAR(calc.Multa().BaseMulta, 5000 + 100 + 100 + 81.60 + 161.60, 1e-9);

    // No account row other than situation 3: the balance as it is, no balance JAM.
    e.creditoJuros.reset();
    ASSERT_TRUE(calc.CalculaVinculo(e));
    EXPECT_EQ(calc.JamSaldo(), 0);
    EXPECT_NEAR(calc.Multa().BaseMulta, 5000 + 100 + 81.60 + 161.60, 1e-9);

    // Employer-declared balance ("N" or "E"): no balance JAM either.
    e.origemSaldo = 'N';
    e.creditoJuros = D(10, 3, 2005);
    ASSERT_TRUE(calc.CalculaVinculo(e));
    EXPECT_EQ(calc.JamSaldo(), 0);

    // The balance JAM factor cannot be found: the fine fails instead of dropping the balance.
    e.origemSaldo = 'C';
    e.creditoJuros = D(10, 1, 2005);  // factor of 12/2004: no row
    EXPECT_FALSE(calc.CalculaVinculo(e));
    // Only the fine fails; 407 was already computed and still succeeds.
    EXPECT_FALSE(calc.Multa().Sucesso);
    EXPECT_TRUE(calc.Componentes()[1].Sucesso);

    // With a dissídio neither balance nor complement count.
    e.dissidio = D(1, 3, 2005);
    e.valorDissidio = 3000;
    // The payment is moved before the due dates so this run does not depend on the index rows.
    e.pagamento = D(2, 3, 2005);
    ASSERT_TRUE(calc.CalculaVinculo(e));
    // The fine base becomes the dissídio amount plus the BaseMulta of 406 and 407.
    EXPECT_NEAR(calc.Multa().BaseMulta, 3000 + calc.Componentes()[0].BaseMulta + calc.Componentes()[1].BaseMulta, 1e-9);
}

// Each CalculaVinculo call must start from zeroed components; otherwise the second run would show
// figures left over from the first.
TEST_F(CalculoTest, NenhumValorPassaDeUmVinculoAoSeguinte) {
    IndicesDoAtraso();
    ASSERT_TRUE(calc.CalculaVinculo(Base()));
    ASSERT_GT(calc.Componentes()[0].Multa, 0);
    // Next link: the 407 index is missing, so 407, 408 and the fine are not computed.
    ind.guia.clear();
    EXPECT_FALSE(calc.CalculaVinculo(Base()));
    // 408 and the fine come after the failing 407, so they must read zero, not the previous link's
    // values.
    EXPECT_EQ(calc.Componentes()[2].Deposito, 0);
    EXPECT_EQ(calc.Multa().Deposito, 0);
    EXPECT_EQ(calc.Multa().Multa, 0);
    EXPECT_EQ(calc.Componentes()[1].Multa, 0);
}

}  // namespace
