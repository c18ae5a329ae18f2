// The calculation read from and written to a real database, over an imported synthetic package.
#include <gtest/gtest.h>

#include "calculation/TCalculoVinculos.h"
#include "calculation/TDiaUtil.h"
#include "calculation/TImportaIndices.h"
#include "calculation/TIndices.h"
#include "calculation/TPacoteSintetico.h"
#include "registry/TVinculo.h"
#include "support/BancoTeste.h"

using namespace quil;

namespace {

TDateTime D(int d, int m, int a) { return EncodeDate(a, m, d); }

// One temporary database is shared by every test in the suite; it is built once in SetUpTestSuite
// and deleted in TearDownTestSuite.
class CalculoVinculosTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        banco_ = new teste::BancoTemporario();
        TOpcoesPacoteSintetico op;
        // Edital 01/05/2024 is the edital that payments from 10/05 to 09/06/2024 fall under.
        op.edital = D(1, 5, 2024);
        op.anoInicialDiasUteis = 2020;
        op.anoInicialCompetencias = 2020;
        const std::string zip = banco_->Pastas().Quil() + "IndicesZEVO.zip";
        GravaPacoteSintetico(zip, op);
        // Import has to return exactly this code, or the suite stops before any link is inserted.
        ASSERT_EQ(TImportaIndices(db(), banco_->Pastas().Temp()).Importa(zip), "0074");
        // Employer with FPAS 507 and simples 1; BRUNO's input is expected to read the 507 from
        // this row.
        db().ExecSQL("INSERT INTO QMDTBG02_EMPRESA (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NO_RAZAO_SOCIAL, NU_INSS, "
                     "NU_SIMPLES, IC_ESTADO_EMPRESA) VALUES (1, 11222333000181, 'EMPRESA A', 507, 1, 'A')");
        // The payment date of 15/05/2024 that TCalculoVinculos reports back as DataPagamento.
        db().ExecSQL("INSERT INTO QMDTBG01_ABERTURA_RECOLHIMENTO (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, DT_PAGAMENTO) "
                     "VALUES (1, 11222333000181, ?)",
                     {Parametro::Data(D(15, 5, 2024))});
        // ANA has an employer-declared balance ('E') and no account row, so her credit date stays
        // empty.
        Vinculo(12345678919LL, "ANA", D(15, 4, 2024), "E", 10000);
        Vinculo(10987654321LL, "BRUNO", D(2, 5, 2024), "C", 8000);
        // Only BRUNO gets an account row; its credit date 10/01/2024 is what gives him a balance
        // JAM under the 05/2024 edital.
        db().ExecSQL("INSERT INTO QMDTBG10_CONTA_EMPREGADO_FGTS (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NU_PIS, NU_CATEGORIA, "
                     "DT_ADMISSAO_VINCULO, NU_EMPREGADO_KORVA, NU_SITUACAO_CONTA_EMPREGADO, NU_SITUACAO_PIS, "
                     "VR_SALDO_RESCISORIO, DT_CREDITO_JUROS) VALUES (1, 11222333000181, 10987654321, 1, ?, 77, 0, 1, 8000, ?)",
                     {Parametro::Data(D(1, 3, 2015)), Parametro::Data(D(10, 1, 2024))});
    }
    static void TearDownTestSuite() { delete banco_; }
    static TIbxUtils& db() { return banco_->db(); }

    // Inserts the employee, an I1 link with admission and option on 01/03/2015, and its
    // termination row with remunerations 1234.56 and 987.65, a notice value of 0 and a balance
    // complement of 50.
    static void Vinculo(long long pis, const char* nome, TDateTime termino, const char* origem, double saldo) {
        db().ExecSQL("INSERT INTO QMDTBG03_EMPREGADO (NU_PIS, NO_EMPREGADO) VALUES (?, ?)", {pis, nome});
        db().ExecSQL("INSERT INTO QMDTBG04_VINCULO_EMPREGATICIO (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NU_PIS, NU_CATEGORIA, "
                     "DT_ADMISSAO_VINCULO, CO_MOVIMENTACAO, DT_OPCAO, IC_AVISO_PREVIO, IC_ESTADO_MOVIMENTO, "
                     "DT_MOVIMENTACAO_VINCULO) VALUES (1, 11222333000181, ?, 1, ?, 'I1', ?, 1, 1, ?)",
                     {pis, Parametro::Data(D(1, 3, 2015)), Parametro::Data(D(1, 3, 2015)), Parametro::Data(termino)});
        db().ExecSQL("INSERT INTO QMDTBG06_INFORMACAO_RESCISAO (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NU_PIS, NU_CATEGORIA, "
                     "DT_ADMISSAO_VINCULO, VR_REMUNERACAO_ANTERIOR_RSCSO, VR_REMUNERACAO_RESCISAO, VR_AVISO_PREVIO, "
                     "IC_ORIGEM_SALDO_RESCISORIO, VR_SALDO_RESCISORIO, VR_DEPOSITO_CMPLO_SALDO) "
                     "VALUES (1, 11222333000181, ?, 1, ?, 1234.56, 987.65, 0, ?, ?, 50)",
                     {pis, Parametro::Data(D(1, 3, 2015)), origem, Parametro::Dinheiro(saldo)});
    }

    static inline teste::BancoTemporario* banco_ = nullptr;
};

TEST_F(CalculoVinculosTest, LeEntradasCalculaEGravaOsValoresDoVinculo) {
    TCalculoVinculos calc(db());
    EXPECT_EQ(calc.DataPagamento(), D(15, 5, 2024));
    // Two links come back, ANA first and then BRUNO, as the index assertions below rely on.
    auto lista = calc.Entradas();
    ASSERT_EQ(lista.size(), 2u);
    EXPECT_EQ(lista[0].nome, "ANA");
    EXPECT_FALSE(lista[0].entrada.creditoJuros);
    ASSERT_TRUE(lista[1].entrada.creditoJuros);  // BRUNO's balance comes from the accounts
    EXPECT_EQ(*lista[1].entrada.creditoJuros, D(10, 1, 2024));
    EXPECT_EQ(lista[1].entrada.fpas, 507);
    EXPECT_DOUBLE_EQ(lista[0].entrada.remuneracaoAnterior, 1234.56);

    // The same inputs through the link object.
    TVinculo v(db());
    ASSERT_TRUE(v.Localiza(1, 1, D(1, 3, 2015), 10987654321LL, 11222333000181LL));
    // Building the input from the located link must give the same credit date and termination as
    // the bulk read.
    const TEntradaCalculo e = calc.EntradaDe(v);
    EXPECT_EQ(e.creditoJuros, lista[1].entrada.creditoJuros);
    EXPECT_EQ(e.termino, lista[1].entrada.termino);
    EXPECT_DOUBLE_EQ(e.complementoSaldo, 50);

    // Each link is computed and written in its own transaction, committed before its row is read
    // back.
    for (const auto& item : lista) {
        TTransacao t(db());
        const double total = calc.CalculaEGrava(item.chave, item.entrada);
        t.Commit();
        ASSERT_GT(total, 0) << item.nome << " " << calc.Calculo().Erro();
        auto r = db().Query("SELECT * FROM QMDTBG06_INFORMACAO_RESCISAO WHERE " + FiltroChaveVinculo(""),
                            ParametrosChave(item.chave));
        // Column suffixes in component order: 406, 407, 408, 400.
        const char* sufixos[] = {"ANTERIOR_RESCISAO", "RESCISAO", "AVISO_PREVIO", "MULTA_RESCISORIA"};
        double soma = 0;
        for (int i = 0; i < 4; ++i) {
            const Componente& k = calc.Calculo().Componentes()[i];
            const std::string s = sufixos[i];
            EXPECT_EQ(r->FieldByName("DT_DEVIDA_" + s).AsDateTime(), k.DataDevida) << s;
            EXPECT_NEAR(r->FieldByName("VR_DEPOSITO_" + s).AsFloat(), k.Deposito, 0.001) << s;
            EXPECT_NEAR(r->FieldByName("VR_JAM_" + s).AsFloat(), k.Jam, 0.001) << s;
            EXPECT_NEAR(r->FieldByName("VR_MULTA_" + s).AsFloat(), k.Multa, 0.001) << s;
            EXPECT_NEAR(r->FieldByName("VR_CNTRO_" + s).AsFloat(), k.Contribuicao, 0.001) << s;
            // The 406 contribution fine column has a shortened name, so it cannot be built from
            // the suffix.
            const std::string mc = i == 0 ? "VR_MULTA_CNTRO_ANTERIOR_RSCSO" : "VR_MULTA_CNTRO_" + s;
            EXPECT_NEAR(r->FieldByName(mc).AsFloat(), k.MultaContribuicao, 0.001) << s;
            for (const char* c : {"VR_DEPOSITO_", "VR_JAM_", "VR_MULTA_", "VR_CNTRO_"})
                soma += r->FieldByName(c + s).AsFloat();
            soma += r->FieldByName(mc).AsFloat();
        }
        // The five stored columns of all four components must add up to the returned total within
        // half a cent.
        EXPECT_NEAR(soma, total, 0.005) << item.nome;
        EXPECT_NEAR(r->FieldByName("VR_JAM_SALDO_RESCISORIO").AsFloat(), calc.Calculo().JamSaldo(), 0.001);
    }
    // After the loop calc holds BRUNO's run, the link whose balance earns JAM.
    EXPECT_GT(calc.Calculo().JamSaldo(), 0);  // BRUNO: interest credited up to 01/2024, edital 05/2024
}

TEST_F(CalculoVinculosTest, ContaSemDataDeCreditoDeJurosCalculaSemJamDoSaldo) {
    // A valid account row may carry no credit date: the balance then earns no JAM, as when
    // there is no account at all, and the link is still computed.
    TTransacao t(db());
    db().ExecSQL("UPDATE QMDTBG10_CONTA_EMPREGADO_FGTS SET DT_CREDITO_JUROS = NULL WHERE NU_PIS = 10987654321");
    TCalculoVinculos calc(db());
    auto lista = calc.Entradas();
    ASSERT_EQ(lista.size(), 2u);
    EXPECT_FALSE(lista[1].entrada.creditoJuros);
    TVinculo v(db());
    ASSERT_TRUE(v.Localiza(1, 1, D(1, 3, 2015), 10987654321LL, 11222333000181LL));
    EXPECT_FALSE(calc.EntradaDe(v).creditoJuros);
    // CalculaVinculo computes without writing, so a NULL credit date only has to leave JamSaldo at
    // zero.
    ASSERT_TRUE(calc.CalculaVinculo(lista[1].entrada)) << calc.Calculo().Erro();
    EXPECT_EQ(calc.Calculo().JamSaldo(), 0);
    EXPECT_GT(calc.Calculo().Total(), 0);
}

TEST_F(CalculoVinculosTest, VinculoQueFalhaNaoGravaNada) {
    TCalculoVinculos calc(db());
    auto lista = calc.Entradas();
    ASSERT_FALSE(lista.empty());
    TEntradaCalculo e = lista[0].entrada;
    // Notice type 9 has no due-date rule, so no index can be looked up and the calculation fails.
    e.avisoPrevio = 9;  // no due date: no index can be found
    // Plants a marker value so the test can see that the failed run overwrote nothing.
    db().ExecSQL("UPDATE QMDTBG06_INFORMACAO_RESCISAO SET VR_DEPOSITO_RESCISAO = 1.23 WHERE " + FiltroChaveVinculo(""),
                 ParametrosChave(lista[0].chave));
    // -1 is the total returned for a link that fails.
    EXPECT_EQ(calc.CalculaEGrava(lista[0].chave, e), -1);
    auto r = db().Query("SELECT VR_DEPOSITO_RESCISAO FROM QMDTBG06_INFORMACAO_RESCISAO WHERE " + FiltroChaveVinculo(""),
                        ParametrosChave(lista[0].chave));
    EXPECT_DOUBLE_EQ(r->Field(0).AsFloat(), 1.23);
}

// Index rows read key by key as a run asks for them give every link the same components, to
// the cent, as the whole edital held in memory, over terminations from 2020 to the edital,
// every notice type, movement, option cohort and payment day of the window (and one payment
// whose edital has no rows); and the run reads only a part of the edital.
TEST_F(CalculoVinculosTest, IndicesLidosSobDemandaDaoOMesmoCalculoQueOEditalInteiro) {
    // Loads all three index tables into memory, to serve as the reference source.
    TFonteIndicesMemoria inteiro;
    auto g = db().Query("SELECT DT_EDITAL_GUIA, DT_VENCIMENTO, DT_RCLTO_INDICE_RESCISORIA, VR_INDICE, "
                        "VR_INDICE_MULTA_RESCISORIA FROM QMDTBT16_INDICE_GUIA_RESCISORIA");
    for (g->First(); !g->Eof(); g->Next())
        inteiro.AdicionaGuia(g->Field(0).AsDateTime(), g->Field(1).AsDateTime(), g->Field(2).AsDateTime(),
                             TIndiceGuia{g->Field(3).AsFloat(), g->Field(4).AsFloat()});
    // Cohort suffixes in the same order as the six jam slots.
    const char* coortes[] = {"67", "68", "69", "70", "ATE_0971", "MAIOR_0971"};
    std::string colunas;
    for (const char* c : coortes) colunas += std::string(", IN_JAM_OPCAO_") + c;
    // The first four cohorts use the IN_SIMPLIFICADO_ prefix and the last two IN_SMPLO_; v = 1 and
    // 2 give the correction1 and correction2 columns.
    for (int v : {1, 2})
        for (int i = 0; i < 6; ++i)
            colunas += (i < 4 ? ", IN_SIMPLIFICADO_" : ", IN_SMPLO_") + std::to_string(v) + "_OPCAO_" + coortes[i];
    auto s = db().Query("SELECT DT_EDITAL_SIMPLIFICADO, DT_COMPETENCIA_SIMPLIFICADO" + colunas +
                        " FROM QMDTBT17_INDICE_SIMPLIFICADO");
    for (s->First(); !s->Eof(); s->Next()) {
        TIndiceSimplificado l;
        for (int i = 0; i < 6; ++i) {
            // Column layout: 0 edital, 1 competence, 2 to 7 JAM, 8 to 13 correction 1, 14 to 19
            // correction 2.
            l.jam[i] = s->Field(2 + i).AsFloat();
            l.correcao1[i] = s->Field(8 + i).AsFloat();
            l.correcao2[i] = s->Field(14 + i).AsFloat();
        }
        inteiro.AdicionaSimplificado(s->Field(0).AsDateTime(), s->Field(1).AsDateTime(), l);
    }
    auto p = db().Query("SELECT DT_EDITAL_PRORATA, DT_RECOLHIMENTO_PRORATA, IN_ATRASO_MES, IN_ATRASO_1_MES, "
                        "IN_ATRASO_2_MESES FROM QMDTBT18_INDICE_PRORATA");
    for (p->First(); !p->Eof(); p->Next())
        inteiro.AdicionaProRata(p->Field(0).AsDateTime(), p->Field(1).AsDateTime(),
                                TIndiceProRata{p->Field(2).AsFloat(), p->Field(3).AsFloat(), p->Field(4).AsFloat()});

    TDiaUtil dias(db());
    TFonteIndicesBanco sobDemanda(db());
    std::vector<int> registrosA, registrosB;
    // Both calculators share the calendar and differ only in their index source, each with its own
    // list of recorded codes.
    TCalculo a(dias, inteiro, [&](int m) { registrosA.push_back(m); });
    TCalculo b(dias, sobDemanda, [&](int m) { registrosB.push_back(m); });

    const char* movimentos[] = {"I1", "I2", "I4", "L", "I3"};
    const int categorias[] = {1, 4, 6, 7, 5, 3};
    const TDateTime opcoes[] = {D(1, 3, 1967), D(1, 6, 1968), D(1, 1, 1969), D(1, 1, 1970),
                                D(22, 9, 1971), D(23, 9, 1971), D(1, 1, 2010), D(1, 1, 1965)};
    // 09/05/2024 falls under the 04/2024 edital, which has no rows; the others fall under 05/2024.
    const TDateTime pagamentos[] = {D(10, 5, 2024), D(15, 5, 2024), D(31, 5, 2024), D(7, 6, 2024), D(9, 6, 2024),
                                    D(9, 5, 2024)};
    int n = 0, calculados = 0, atrasados = 0;
    // A termination every 9 days from 01/01/2020; payments on or before the termination are
    // skipped.
    for (TDateTime termino = D(1, 1, 2020); termino <= D(31, 5, 2024); termino += 9)
        for (TDateTime pagamento : pagamentos) {
            if (termino >= pagamento) continue;
            TEntradaCalculo e;
            e.pagamento = pagamento;
            e.termino = termino;
            // Different moduli spread the combinations. n = 0 gives notice 0, I1, category 1, the
            // 1967 option date, FPAS 868 (checked before the 604 rule), a dissídio 40 days after
            // termination, origin 'C' with credit 10/01/2021, and complement 120.
            e.avisoPrevio = n % 4;
            e.movimentacao = movimentos[n % 5];
            e.categoria = categorias[n % 6];
            e.tipoInscricao = 1 + n % 2;
            e.opcao = opcoes[n % 8];
            e.fpas = n % 7 == 0 ? 868 : (n % 3 == 0 ? 604 : 507);
            e.simples = 1 + n % 6;
            if (n % 11 == 0) {
                e.dissidio = termino + 40;
                e.valorDissidio = 20000;
            }
            e.remuneracaoAnterior = 1500 + n % 97;
            e.remuneracaoRescisao = 800 + n % 53;
            e.valorAvisoPrevio = e.avisoPrevio == 2 ? 1500 : 0;
            e.saldoRescisorio = 5000 + (n % 13) * 100;
            e.origemSaldo = n % 5 == 0 ? 'C' : 'E';
            if (e.origemSaldo == 'C') e.creditoJuros = D(10, 1 + n % 12, 2021 + n % 3);
            e.complementoSaldo = n % 4 == 0 ? 120 : 0;
            // Incremented before the trace, so links are numbered from 1.
            ++n;

            SCOPED_TRACE("vínculo " + std::to_string(n));
            const bool okA = a.CalculaVinculo(e);
            // ASSERT stops the loop at the first link where the two sources disagree on success or
            // error code.
            ASSERT_EQ(b.CalculaVinculo(e), okA);
            ASSERT_EQ(b.Erro(), a.Erro());
            EXPECT_EQ(b.JamSaldo(), a.JamSaldo());
            // Exact double equality: the two sources must produce the same values, not just values
            // close to each other.
            EXPECT_EQ(b.Total(), a.Total());
            for (int i = 0; i < 4; ++i) {
                const Componente &x = a.Componentes()[i], &y = b.Componentes()[i];
                EXPECT_EQ(y.DataDevida, x.DataDevida) << i;
                EXPECT_EQ(y.Deposito, x.Deposito) << i;
                EXPECT_EQ(y.Jam, x.Jam) << i;
                EXPECT_EQ(y.Contribuicao, x.Contribuicao) << i;
                EXPECT_EQ(y.MultaContribuicao, x.MultaContribuicao) << i;
                EXPECT_EQ(y.Multa, x.Multa) << i;
                EXPECT_EQ(y.BaseMulta, x.BaseMulta) << i;
                EXPECT_EQ(y.IndEmDia, x.IndEmDia) << i;
                EXPECT_EQ(y.Sucesso, x.Sucesso) << i;
                EXPECT_EQ(y.memoria.indice, x.memoria.indice) << i;
                EXPECT_EQ(y.memoria.fatorJam, x.memoria.fatorJam) << i;
                // Counts late components that actually used an index.
                if (x.Sucesso && x.IndEmDia == 'N' && x.memoria.indice > 0) ++atrasados;
            }
            if (okA) ++calculados;
        }
    // Both runs must record the same codes in the same order.
    EXPECT_EQ(registrosB, registrosA);
    // The table exercises the lookups: computed links, late components, failed ones.
    EXPECT_GT(calculados, n / 4);
    // More late components than links, so on average each link has more than one late component.
    EXPECT_GT(atrasados, n);
    EXPECT_LT(calculados, n);
    // Fewer rows read on demand than the guia table holds shows the run did not load the whole
    // edital.
    EXPECT_LT(sobDemanda.LinhasLidas(), static_cast<size_t>(teste::ContaLinhas(db(), "QMDTBT16_INDICE_GUIA_RESCISORIA")));
}

}  // namespace
