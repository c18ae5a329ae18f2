// Opening a collection: which payment dates are refused and with what, and that the program's
// payment date only follows a stored opening row.
#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>
#include <vector>

#include "calculation/TAberturaRecolhimento.h"
#include "core/TAplicacao.h"
#include "support/BancoTeste.h"

using namespace quil;

namespace {

// Arguments are in day, month, year order, while EncodeDate takes the year first.
TDateTime D(int dia, int mes, int ano) { return EncodeDate(ano, mes, dia); }

constexpr int64_t kCnpjResponsavel = 11222333000181;

class AberturaTest : public ::testing::Test {
protected:
    // Edital 05/2024 (window 10/05 to 09/06). Business days: the weekdays of May and June but
    // Corpus Christi (30/05); the pro-rata table has every business day of the window but 15/05.
    static void SetUpTestSuite() {
        // One database for the whole suite; the raw pointer is deleted in TearDownTestSuite.
        banco_ = new teste::BancoTemporario();
        auto& bd = banco_->db();
        bd.ExecSQL("INSERT INTO QMDTBG02_EMPRESA (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NO_RAZAO_SOCIAL, IC_ESTADO_EMPRESA) "
                   "VALUES (1, ?, 'CONTADOR TESTE', 'R')",
                   {static_cast<long long>(kCnpjResponsavel)});
        // Both tables are emptied so that only the rows written below exist.
        for (const char* t : {"QMDTBT15_DIA_UTIL", "QMDTBT18_INDICE_PRORATA"}) bd.ExecSQL(std::string("DELETE FROM ") + t);
        auto dia = bd.Prepara("INSERT INTO QMDTBT15_DIA_UTIL (DT_UTIL) VALUES (?)");
        auto prorata = bd.Prepara("INSERT INTO QMDTBT18_INDICE_PRORATA (DT_EDITAL_PRORATA, DT_RECOLHIMENTO_PRORATA, "
                                  "IN_ATRASO_2_MESES, IN_ATRASO_1_MES, IN_ATRASO_MES) VALUES (?, ?, 0.1, 0.05, 0.01)");
        // TDateTime counts days, so adding 1 steps one calendar day.
        for (TDateTime d = D(1, 5, 2024); d <= D(30, 6, 2024); d += 1) {
            const int semana = static_cast<int>(d) % 7;  // 0 Saturday, 1 Sunday
            if (semana < 2 || d == D(30, 5, 2024)) continue;
            bd.ExecSQL(*dia, {Parametro::Data(d)});
            // Pro-rata rows are written only for business days inside the window, leaving out the
            // single excluded day, all with the same fixed indices.
            if (d >= D(10, 5, 2024) && d <= D(9, 6, 2024) && d != D(15, 5, 2024))
                bd.ExecSQL(*prorata, {Parametro::Data(D(1, 5, 2024)), Parametro::Data(d)});
        }
    }
    static void TearDownTestSuite() {
        // The program's payment date lives in a process-wide singleton, so it is cleared for
        // suites that run later.
        TAplicacao::Instancia().DefineDataPagamento(NullDate);
        delete banco_;
    }
    static TIbxUtils& db() { return banco_->db(); }

    // Every test starts from a collection opened on 20/05/2024.
    void SetUp() override {
        // Deleting and inserting one row gives each test the same start, whatever order the tests
        // run in.
        db().ExecSQL("DELETE FROM QMDTBG01_ABERTURA_RECOLHIMENTO");
        db().ExecSQL("INSERT INTO QMDTBG01_ABERTURA_RECOLHIMENTO (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, DT_PAGAMENTO) "
                     "VALUES (1, ?, ?)",
                     {static_cast<long long>(kCnpjResponsavel), Parametro::Data(D(20, 5, 2024))});
        TAplicacao::Instancia().DefineDataPagamento(D(20, 5, 2024));
    }

    // A snapshot of the opening table as "type registration dd/mm/yyyy;" per row, for before/after
    // comparisons.
    static std::string Linhas() {
        std::string s;
        auto r = db().Query("SELECT NU_TIPO_INSO_EMPRA, NU_INSCRICAO, DT_PAGAMENTO FROM QMDTBG01_ABERTURA_RECOLHIMENTO");
        for (r->First(); !r->Eof(); r->Next())
            s += r->Field(0).AsString() + " " + r->Field(1).AsString() + " " +
                 FormataDataHora("dd/mm/yyyy", r->Field(2).AsDateTime()) + ";";
        return s;
    }

    static inline teste::BancoTemporario* banco_ = nullptr;
};

// One refused input, with the message code and parameters the refusal must carry.
struct CasoRecusa {
    const char* nome;
    const char* texto;
    const char* codigo;
    std::vector<std::string> parametros;
};

// Lets gtest print a case by its name instead of its raw bytes.
void PrintTo(const CasoRecusa& c, std::ostream* os) { *os << c.nome; }

class AberturaRecusada : public AberturaTest, public ::testing::WithParamInterface<CasoRecusa> {};

// A refusal must leave the stored row and the program's date exactly as SetUp left them.
TEST_P(AberturaRecusada, NadaMuda) {
    const CasoRecusa& c = GetParam();
    const std::string antes = Linhas();
    TAberturaRecolhimento abertura(db());
    EXPECT_FALSE(abertura.Abre(std::string(c.texto)));
    EXPECT_EQ(abertura.CodigoMensagem(), c.codigo);
    EXPECT_EQ(abertura.ParametrosMensagem(), c.parametros);
    EXPECT_EQ(Linhas(), antes);
    EXPECT_EQ(TAplicacao::Instancia().DataPagamento(), D(20, 5, 2024));
}

INSTANTIATE_TEST_SUITE_P(
    Datas, AberturaRecusada,
    ::testing::Values(CasoRecusa{"vazia", "  ", "0062", {}}, CasoRecusa{"zerada", "00/00/0000", "0062", {}},
                      CasoRecusa{"dia inexistente", "31/02/2024", "0063", {}},
                      CasoRecusa{"incompleta", "10/05/24", "0063", {}},
                      CasoRecusa{"véspera da vigência", "09/05/2024", "0201", {"10/05/2024 à 09/06/2024"}},
                      CasoRecusa{"dia seguinte à vigência", "10/06/2024", "0201", {"10/05/2024 à 09/06/2024"}},
                      CasoRecusa{"sábado", "11/05/2024", "0397", {}},
                      CasoRecusa{"último dia da vigência num domingo", "09/06/2024", "0397", {}},
                      CasoRecusa{"feriado", "30/05/2024", "0397", {}},
                      CasoRecusa{"dia útil sem índice pró-rata", "15/05/2024", "0372", {"05/2024", "15/05/2024"}}),
    [](const auto& info) {
        std::string nome;
        // Test names allow only letters, digits and '_', so every other byte becomes '_': "dia
        // inexistente" gives "dia_inexistente", and each byte of an accented letter becomes its
        // own '_'.
        for (const char* c = info.param.nome; *c; ++c) nome += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return nome;
    });

// Before any index package there is no window to show: the refusal asks for the package.
TEST_F(AberturaTest, SemTabelaDeIndicesPedeAImportacao) {
    // The deletion below is rolled back when semIndices goes out of scope.
    TTransacao semIndices(db());  // rolled back at the end: the suite's rows come back
    db().ExecSQL("DELETE FROM QMDTBT18_INDICE_PRORATA");
    TAberturaRecolhimento abertura(db());
    EXPECT_TRUE(abertura.TextoJanela().empty());
    // A date inside the window and one outside it both get 0489, so the missing-table check comes
    // before the window check.
    for (const char* data : {"20/05/2024", "10/06/2024"}) {
        EXPECT_FALSE(abertura.Abre(std::string(data))) << data;
        EXPECT_EQ(abertura.CodigoMensagem(), "0489") << data;
        EXPECT_TRUE(abertura.ParametrosMensagem().empty()) << data;
    }
    EXPECT_EQ(Linhas(), "1 11222333000181 20/05/2024;");
    EXPECT_EQ(TAplicacao::Instancia().DataPagamento(), D(20, 5, 2024));
}

TEST_F(AberturaTest, DataAceitaGravaALinhaEDepoisADataDoPrograma) {
    TAberturaRecolhimento abertura(db());
    ASSERT_TRUE(abertura.Abre(std::string("10/05/2024"))) << abertura.CodigoMensagem();
    EXPECT_EQ(Linhas(), "1 11222333000181 10/05/2024;");
    EXPECT_EQ(TAplicacao::Instancia().DataPagamento(), D(10, 5, 2024));

    // Opening again rewrites the one row, with the responsible party given.
    ASSERT_TRUE(abertura.Abre(D(7, 6, 2024), 2, 112223334445));
    EXPECT_EQ(Linhas(), "2 112223334445 07/06/2024;");
    EXPECT_EQ(TAplicacao::Instancia().DataPagamento(), D(7, 6, 2024));
    // CarregaAbertura reads the stored row back into the public fields.
    ASSERT_TRUE(abertura.CarregaAbertura());
    EXPECT_EQ(abertura.DataPagamento, D(7, 6, 2024));
    EXPECT_EQ(abertura.Inscricao, 112223334445);
}

TEST_F(AberturaTest, GravacaoRecusadaPeloBancoNaoMudaADataDoPrograma) {
    // A check constraint makes the database refuse the write, so Abre sees a failure.
    db().ExecSQL("ALTER TABLE QMDTBG01_ABERTURA_RECOLHIMENTO ADD CONSTRAINT CK_TESTE_ABERTURA "
                 "CHECK (DT_PAGAMENTO < '2024-06-01')");
    TAberturaRecolhimento abertura(db());
    const bool aberta = abertura.Abre(D(7, 6, 2024));
    const std::string codigo = abertura.CodigoMensagem();
    // The constraint is dropped before the expectations, so it is gone for later tests even when
    // one of them fails.
    db().ExecSQL("ALTER TABLE QMDTBG01_ABERTURA_RECOLHIMENTO DROP CONSTRAINT CK_TESTE_ABERTURA");
    EXPECT_FALSE(aberta);
    EXPECT_EQ(codigo, "0144");
    EXPECT_EQ(Linhas(), "1 11222333000181 20/05/2024;");
    EXPECT_EQ(TAplicacao::Instancia().DataPagamento(), D(20, 5, 2024));
}

TEST_F(AberturaTest, LimpaAberturaFechaAColeta) {
    TAberturaRecolhimento abertura(db());
    // LimpaAbertura deletes the row and clears the program's date.
    ASSERT_TRUE(abertura.LimpaAbertura());
    EXPECT_EQ(Linhas(), "");
    EXPECT_EQ(TAplicacao::Instancia().DataPagamento(), NullDate);
    // With no row stored, CarregaAbertura returns false and sets no message code.
    EXPECT_FALSE(abertura.CarregaAbertura());
    EXPECT_TRUE(abertura.CodigoMensagem().empty());
}

}  // namespace
