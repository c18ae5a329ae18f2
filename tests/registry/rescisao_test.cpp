// Termination data: the rules of the declared amounts with their codes, the rate in force for a
// month, and the clearing of computed values of closed links.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/Formatacao.h"
#include "core/Validacao.h"
#include "registry/TRescisao.h"
#include "registry/TTabelasReferencia.h"
#include "registry/TTrabalhador.h"
#include "registry/TVinculo.h"
#include "support/BancoTeste.h"

using namespace quil;

namespace {

// Takes day, month and year, and hands them to EncodeDate in year, month, day order: D(15, 6,
// 2020) is 15 June 2020.
TDateTime D(int dia, int mes, int ano) { return EncodeDate(ano, mes, dia); }

// Twelve base digits followed by their computed check digits, so both numbers pass the CNPJ check.
// Only kCnpj is inserted as an employer; kCnpjOutro appears only in the LimpaCalculo rows.
const int64_t kCnpj = ParaInteiro64("112223330001" + CalculaDigitosCNPJ("112223330001"));
const int64_t kCnpjOutro = ParaInteiro64("556667770001" + CalculaDigitosCNPJ("556667770001"));

// One database for the suite. entregues_ holds the reference lists as loaded from it, and minimos_
// is a copy whose rate list is replaced, so the minimum rules are checked against known numbers.
class RescisaoTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        banco_ = new teste::BancoTemporario();
        entregues_ = new TTabelasReferencia();
        entregues_->Carrega(db());
        // Rates with minimums: category 1 at 8 % from 1967; category 4 at 2 % from 01/1998 and 8 %
        // from 02/2003; category 9 at 5 %, a rate with no minimum message.
        minimos_ = new TTabelasReferencia(*entregues_);
        // Each row reads category, starting year, starting month, percent, remuneration minimum
        // and balance minimum. AliquotaVigente below bears this out: flag true on 01/2003 gives
        // 50, and flag false on 02/2003 gives 1000 at 8 %.
        minimos_->aliquotas = {{1, 1967, 1, 8, 100, 1000}, {4, 1998, 1, 2, 50, 500}, {4, 2003, 2, 8, 100, 1000},
                               {9, 1990, 1, 5, 100, 1000}};
        db().ExecSQL("INSERT INTO QMDTBG02_EMPRESA (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NO_RAZAO_SOCIAL, NU_INSS, "
                     "NU_SIMPLES, IC_ESTADO_EMPRESA) VALUES (1, ?, 'COMERCIO TESTE', 515, 1, 'E')",
                     {static_cast<long long>(kCnpj)});
    }
    // Deletes the copy first, then the tables it was copied from, then the database.
    static void TearDownTestSuite() {
        delete minimos_;
        delete entregues_;
        delete banco_;
    }
    static TIbxUtils& db() { return banco_->db(); }

    static inline teste::BancoTemporario* banco_ = nullptr;
    static inline TTabelasReferencia* entregues_ = nullptr;
    static inline TTabelasReferencia* minimos_ = nullptr;
};

// A link that passes every rule: category 1, admitted 01/03/2010, terminated 15/06/2020 (I1,
// worked notice), remunerations of 1.500,00 and 750,50, no alimony.
void Base(TVinculo& v) {
    // Key fields in the order ChaveVinculo takes them: employer type 1, kCnpj, PIS, category 1,
    // admission 01/03/2010.
    v.Chave = ChaveVinculo{1, kCnpj, 12000000019, 1, D(1, 3, 2010)};
    v.Movimentacao = "I1";
    v.AvisoPrevio = apTrabalhado;
    v.DataMovimentacao = D(15, 6, 2020);
    // Rescisao() returns the link's own termination object by reference, so the amounts set here
    // are what the rules read.
    TRescisao& r = v.Rescisao();
    r.RemuneracaoAnterior = 1500;
    r.RemuneracaoRescisao = 750.5;
    r.TipoPensao = "N";
}

using Regra = std::function<bool(TRescisao&)>;

// One rule case: a name for the trace, a change applied to the valid link (null for none), the
// rule to run and the code it must leave. An empty code means the rule must pass.
struct Caso {
    const char* nome;
    std::function<void(TVinculo&, TRescisao&)> muda;
    Regra regra;
    std::string codigo;
};

// Turns a parameterless member check into a Regra by calling it through the member pointer on the
// given termination.
Regra De(bool (TRescisao::*f)()) {
    return [f](TRescisao& r) { return (r.*f)(); };
}

// Each case gets a new link, so no change leaks into the next case. tabelas picks either the
// delivered lists or the minimos_ copy.
void Confere(TIbxUtils& db, const TTabelasReferencia* tabelas, const std::vector<Caso>& casos) {
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        TVinculo v(db);
        v.DefineTabelas(tabelas);
        Base(v);
        TRescisao& r = v.Rescisao();
        if (c.muda) c.muda(v, r);
        // The rule's result must be true exactly when no code is expected, and CodigoMensagem must
        // match in either case.
        EXPECT_EQ(c.regra(r), c.codigo.empty());
        EXPECT_EQ(r.CodigoMensagem(), c.codigo);
    }
}

// Builds a change that sets only the dissídio date. The remuneration rules reuse it to show that a
// dissídio date alone makes them fail.
const auto Dissidio = [](TDateTime d) { return [d](TVinculo&, TRescisao& r) { r.DataDissidio = d; }; };

// Dissídio date cases against admission 01/03/2010 and termination 15/06/2020. The date
// 01/01/1900, an invalid date, a date before admission and the termination day itself each get
// their own code. The day after termination passes, and so does no date at all.
TEST_F(RescisaoTest, RegrasDoDissidio) {
    // Sets the value and the date together, so each value case controls both.
    const auto valor = [](double x, TDateTime d) {
        return [x, d](TVinculo&, TRescisao& r) {
            r.ValorDissidio = x;
            r.DataDissidio = d;
        };
    };
    const Regra data = De(&TRescisao::ValidaDataDissidio), valorDissidio = De(&TRescisao::ValidaValorDissidio);
    Confere(db(), entregues_,
            {
                {"data em 01/01/1900", Dissidio(D(1, 1, 1900)), data, "0472"},
                {"data inválida", Dissidio(DataInvalida), data, "0048"},
                {"antes da admissão", Dissidio(D(28, 2, 2010)), data, "0047"},
                {"no dia do desligamento", Dissidio(D(15, 6, 2020)), data, "0409"},
                {"categoria 5",
                 [](TVinculo& v, TRescisao& r) {
                     // 01/07/2020 passes in the general case, so the 0473 here comes from category
                     // 5 alone.
                     v.Chave.Categoria = 5;
                     r.DataDissidio = D(1, 7, 2020);
                 },
                 data, "0473"},
                {"depois do desligamento", Dissidio(D(16, 6, 2020)), data, ""},
                {"sem data", nullptr, data, ""},
                {"valor na categoria 5",
                 [](TVinculo& v, TRescisao& r) {
                     v.Chave.Categoria = 5;
                     r.ValorDissidio = 10;
                 },
                 valorDissidio, "0474"},
                {"valor sem data", valor(10, NullDate), valorDissidio, "0191"},
                {"valor com I3",
                 [](TVinculo& v, TRescisao& r) {
                     // A value and a valid date are both set, so 0444 comes from movement I3. In
                     // the same way, "C" as balance origin in the next case gives 0482.
                     v.Movimentacao = "I3";
                     r.ValorDissidio = 10;
                     r.DataDissidio = D(1, 7, 2020);
                 },
                 valorDissidio, "0444"},
                {"valor com saldo da conta",
                 [](TVinculo&, TRescisao& r) {
                     r.OrigemSaldo = "C";
                     r.ValorDissidio = 10;
                     r.DataDissidio = D(1, 7, 2020);
                 },
                 valorDissidio, "0482"},
                {"data sem valor", valor(0, D(1, 7, 2020)), valorDissidio, "0136"},
                {"valor e data", valor(10, D(1, 7, 2020)), valorDissidio, ""},
            });
}

// Runs against minimos_. There, category 1 has an 8 % rate with remuneration minimum 100, and
// category 4 changes from 2 % (minimum 50) to 8 % (minimum 100) in 02/2003.
TEST_F(RescisaoTest, RegrasDasRemuneracoesEDoAviso) {
    // Sets movement I3 with the three amounts given. A termination-month amount of 10 passes.
    const auto i3 = [](double anterior, double rescisao, double aviso) {
        return [=](TVinculo& v, TRescisao& r) {
            v.Movimentacao = "I3";
            r.RemuneracaoAnterior = anterior;
            r.RemuneracaoRescisao = rescisao;
            r.AvisoPrevio = aviso;
        };
    };
    const auto anterior = [](double x) { return [x](TVinculo&, TRescisao& r) { r.RemuneracaoAnterior = x; }; };
    const auto rescisao = [](double x) { return [x](TVinculo&, TRescisao& r) { r.RemuneracaoRescisao = x; }; };
    // Sets the link's notice type and movement (I1 unless given) and the termination's notice
    // amount.
    const auto aviso = [](int tipo, double x, const char* mov = "I1") {
        return [=](TVinculo& v, TRescisao& r) {
            v.AvisoPrevio = tipo;
            v.Movimentacao = mov;
            r.AvisoPrevio = x;
        };
    };
    // The month before a termination on 15/mm/2003 decides the category-4 rate.
    const auto categoria4 = [](int mes, double x, bool doMesAnterior) {
        // Worked numbers for the previous month: termination on 15/03/2003 puts it in 02/2003 (8
        // %, minimum 100), so 99.99 gives 0448; termination on 15/02/2003 puts it in 01/2003 (2 %,
        // minimum 50), so 49.99 gives 0447. For the termination month itself, 01/2003 at 49.99
        // gives 0447, and 02/2003 at 100 passes.
        return [=](TVinculo& v, TRescisao& r) {
            v.Chave.Categoria = 4;
            v.DataMovimentacao = D(15, mes, 2003);
            (doMesAnterior ? r.RemuneracaoAnterior : r.RemuneracaoRescisao) = x;
        };
    };
    // With all amounts zero, the flag changes only the code: 0225 without it, 0455 with it.
    const Regra valoresI3 = [](TRescisao& r) { return r.ValidaValoresI3(false); };
    const Regra valoresI3Participacao = [](TRescisao& r) { return r.ValidaValoresI3(true); };
    // Notice cases traced below: indemnified notice with 0 gives 0391. Any amount with worked
    // notice or absence/dismissal gives 0392, or 0428 under I3. Indemnified 99.99 falls under the
    // minimum of 100 (0448), and 500 passes.
    const Regra rAnterior = De(&TRescisao::ValidaRemuneracaoAnterior),
                rRescisao = De(&TRescisao::ValidaRemuneracaoRescisao), rAviso = De(&TRescisao::ValidaAvisoIndenizado);
    // A dissídio date makes either month's remuneration check fail: 0186 for the previous month,
    // 0187 for the termination month. Admission on 01/06/2020, the termination's month, gives
    // 0425. 99.99 under a minimum of 100 gives 0448 while exactly 100 passes, so the minimum is
    // inclusive.
    Confere(db(), minimos_,
            {
                {"I3 sem remuneração", i3(0, 0, 0), valoresI3, "0225"},
                {"I3 sem remuneração, ao participar", i3(0, 0, 0), valoresI3Participacao, "0455"},
                {"I3 com remuneração", i3(0, 10, 0), valoresI3, ""},
                {"mês anterior com dissídio", Dissidio(D(1, 7, 2020)), rAnterior, "0186"},
                {"mês anterior na admissão no mesmo mês",
                 [](TVinculo& v, TRescisao&) { v.Chave.Admissao = D(1, 6, 2020); }, rAnterior, "0425"},
                {"mês anterior abaixo do mínimo a 8 %", anterior(99.99), rAnterior, "0448"},
                {"mês anterior no mínimo", anterior(100), rAnterior, ""},
                {"categoria 4, mês anterior 01/2003 a 2 %", categoria4(2, 49.99, true), rAnterior, "0447"},
                {"categoria 4, mês anterior 02/2003 a 8 %", categoria4(3, 99.99, true), rAnterior, "0448"},
                {"alíquota de 5 % sem mínimo aplicável",
                 [](TVinculo& v, TRescisao& r) {
                     // 0.01 is far below the row's minimum of 100 and still passes, so this 5 %
                     // rate imposes no minimum.
                     v.Chave.Categoria = 9;
                     r.RemuneracaoAnterior = 0.01;
                 },
                 rAnterior, ""},
                {"mês da rescisão com dissídio", Dissidio(D(1, 7, 2020)), rRescisao, "0187"},
                {"mês da rescisão abaixo do mínimo", rescisao(99.99), rRescisao, "0448"},
                {"categoria 4, rescisão em 01/2003 a 2 %", categoria4(1, 49.99, false), rRescisao, "0447"},
                {"categoria 4, rescisão em 02/2003 no mínimo de 8 %", categoria4(2, 100, false), rRescisao, ""},
                {"aviso indenizado sem valor", aviso(apIndenizado, 0), rAviso, "0391"},
                {"valor com aviso trabalhado", aviso(apTrabalhado, 100), rAviso, "0392"},
                {"valor com ausência/dispensa", aviso(apAusenciaDispensa, 100), rAviso, "0392"},
                {"valor de aviso com I3", aviso(apTrabalhado, 100, "I3"), rAviso, "0428"},
                {"aviso indenizado abaixo do mínimo", aviso(apIndenizado, 99.99), rAviso, "0448"},
                {"aviso indenizado", aviso(apIndenizado, 500), rAviso, ""},
            });
}

TEST_F(RescisaoTest, RegrasDaPensaoEDosValoresInformados) {
    const auto pensao = [](const char* tipo, double x) {
        return [=](TVinculo&, TRescisao& r) {
            r.TipoPensao = tipo;
            r.ValorPensao = x;
        };
    };
    // Zeroes both remunerations and sets the balance complement. With I1, nothing declared gives
    // 0225 but a complement of 10 passes; with I3, nothing declared passes.
    const auto semValores = [](const char* mov, double complemento) {
        return [=](TVinculo& v, TRescisao& r) {
            v.Movimentacao = mov;
            r.RemuneracaoAnterior = r.RemuneracaoRescisao = 0;
            r.DepositoComplementoSaldo = complemento;
        };
    };
    const Regra indicativo = De(&TRescisao::ValidaIndicativoPensao), percentual = De(&TRescisao::ValidaPensaoPercentual),
                valor = De(&TRescisao::ValidaPensaoValor), limite = De(&TRescisao::ValidaPensaoLimite),
                informados = De(&TRescisao::ValidaValoresInformados);
    Confere(db(), entregues_,
            {
                {"indicativo em branco", pensao(" ", 0), indicativo, "0081"},
                {"indicativo desconhecido", pensao("X", 0), indicativo, "0082"},
                {"indicativo em minúscula", pensao("v", 10), indicativo, ""},
                {"percentual sem valor", pensao("P", 0), percentual, "0183"},
                {"valor sem valor", pensao("v", 0), valor, "0210"},
                {"limite sem percentual", pensao("P", 0), limite, "0183"},
                {"percentual acima de 100", pensao("P", 100.01), limite, "0378"},
                {"percentual de 100", pensao("P", 100), limite, ""},
                {"nada informado", semValores("I1", 0), informados, "0225"},
                {"só complemento de saldo", semValores("I1", 10), informados, ""},
                {"nada informado com I3", semValores("I3", 0), informados, ""},
            });

    // Without alimony the value is dropped.
    TVinculo v(db());
    // Base sets TipoPensao to "N". The check then returns true and zeroes ValorPensao instead of
    // refusing the 5.
    Base(v);
    v.Rescisao().ValorPensao = 5;
    ASSERT_TRUE(v.Rescisao().ValidaPensaoPercentual());
    EXPECT_EQ(v.Rescisao().ValorPensao, 0);
}

// ValidaVinculoAtual returns the first failing code, or an empty string when every rule passes.
TEST_F(RescisaoTest, ConsistenciaDoVinculoTerminaComAsRegrasDaRescisaoEmOrdem) {
    // Ten digits plus their computed PIS check digit.
    const std::string pis = "1200000001" + CalculaDigitoPIS("1200000001");
    // Fills the worker and its link so that every rule passes. The key's PIS comes from the same
    // string, so the worker and the link agree.
    auto vinculo = [&](TTrabalhador& t) -> TVinculo& {
        t.DefineTabelas(entregues_);
        t.Pis = pis;
        t.GrauInstrucao = "07";
        t.Nome = "JOSE DA SILVA";
        t.Ctps = "1234567";
        t.SerieCtps = "12345";
        t.Sexo = 1;
        t.Nascimento = D(10, 5, 1970);
        TVinculo& v = t.Vinculo();
        Base(v);
        v.Chave.Pis = ParaInteiro64(pis);
        v.Cbo = "002238";
        v.Saque = "01";
        v.Opcao = D(1, 3, 2010);
        v.HorasSemanais = 44;
        v.ReposicaoVagas = "N";
        return v;
    };
    {
        TTrabalhador t(db());
        EXPECT_EQ(vinculo(t).ValidaVinculoAtual(), "");
    }
    {
        // Dissídio value without its date, and no alimony indicator: the dissídio comes first.
        TTrabalhador t(db());
        TVinculo& v = vinculo(t);
        // 0191 is the dissídio value without its date and 0081 the empty indicator. Both are
        // present at first, and clearing the value leaves only 0081.
        v.Rescisao().ValorDissidio = 10;
        v.Rescisao().TipoPensao = "";
        EXPECT_EQ(v.ValidaVinculoAtual(), "0191");
        v.Rescisao().ValorDissidio = 0;
        EXPECT_EQ(v.ValidaVinculoAtual(), "0081");
    }
}

// Delivered lists: category 4 is at 2 % through 31/01/2003 and at 8 % from 01/02/2003, with
// nothing on 31/12/1997. Category 7 is at 2 % on 01/12/2000 and not found on 30/11/2000.
TEST_F(RescisaoTest, AliquotaVigentePorCategoriaEMes) {
    struct Caso {
        int categoria;
        TDateTime data;
        bool encontrada;
        double aliquota;
    };
    for (const Caso& c : std::vector<Caso>{{4, D(31, 1, 2003), true, 2},
                                           {4, D(1, 2, 2003), true, 8},
                                           {4, D(15, 6, 2004), true, 8},
                                           {4, D(15, 6, 2002), true, 2},
                                           {4, D(31, 12, 1997), false, 0},
                                           {7, D(1, 12, 2000), true, 2},
                                           {7, D(15, 5, 2024), true, 2},
                                           {7, D(30, 11, 2000), false, 0}}) {
        SCOPED_TRACE(std::to_string(c.categoria) + " " + FormataDataHora("dd/mm/yyyy", c.data));
        TRescisao r(db());
        r.DefineTabelas(entregues_);
        r.Chave.Categoria = c.categoria;
        // Both outputs start at -1, which shows that AliquotaVigente writes them even when nothing
        // is found: the delivered minimums are 0, and a missing rate leaves 0 in both.
        double minimo = -1, aliquota = -1;
        EXPECT_EQ(r.AliquotaVigente(true, c.data, minimo, aliquota), c.encontrada);
        EXPECT_EQ(aliquota, c.aliquota);
        EXPECT_EQ(minimo, 0);
    }
    // The flag chooses the remuneration minimum or the balance minimum.
    TRescisao r(db());
    r.DefineTabelas(minimos_);
    r.Chave.Categoria = 4;
    double minimo = 0, aliquota = 0;
    // With minimos_, true on 15/01/2003 gives the 2 % row's remuneration minimum of 50. False on
    // 15/02/2003 gives the 8 % row's balance minimum of 1000.
    ASSERT_TRUE(r.AliquotaVigente(true, D(15, 1, 2003), minimo, aliquota));
    EXPECT_EQ(minimo, 50);
    ASSERT_TRUE(r.AliquotaVigente(false, D(15, 2, 2003), minimo, aliquota));
    EXPECT_EQ(minimo, 1000);
    EXPECT_EQ(aliquota, 8);
}

// --- LimpaCalculo ---

struct Linha {
    const char* nome;
    int tipo;
    int64_t numero;
    int64_t pis;
    int categoria;
    TDateTime admissao;
    // Written to IC_ESTADO_MOVIMENTO. The expected results show the rows in states 2 and 3 being
    // emptied and those in 0 and 1 kept.
    int estado;
};

// F shares A's employer, PIS and category and differs only in admission, so a full key must tell
// them apart. B's category 11 and D's category 12 check that two-digit categories match exactly.
const std::vector<Linha> kLinhas = {
    {"A", 1, kCnpj, 12000000019, 1, D(1, 3, 2010), 2},
    {"B", 1, kCnpj, 12000000027, 11, D(1, 3, 2010), 3},   // two-digit category
    {"C", 1, kCnpj, 12000000035, 1, D(1, 3, 2010), 1},
    {"D", 1, kCnpjOutro, 12000000019, 12, D(1, 3, 2010), 2},
    {"E", 2, 112223334445, 12000000043, 1, D(1, 3, 2010), 0},
    {"F", 1, kCnpj, 12000000019, 1, D(2, 5, 2016), 3},    // A's worker, admitted again
};

class LimpaCalculoTest : public RescisaoTest {
protected:
    // Builds a SQL sum with one term per computed column, each 1 when the column is not null. Four
    // groups times five prefixes make 20, plus five single columns, so a full row counts 25 and an
    // emptied one 0.
    static std::string Computadas() {
        std::string s = "0";
        for (const char* x : {"ANTERIOR_RESCISAO", "RESCISAO", "AVISO_PREVIO", "MULTA_RESCISORIA"})
            for (const char* p : {"DT_DEVIDA_", "VR_DEPOSITO_", "VR_JAM_", "VR_MULTA_", "VR_CNTRO_"})
                s += std::string(" + IIF(") + p + x + " IS NULL, 0, 1)";
        for (const char* c : {"VR_MULTA_CNTRO_ANTERIOR_RSCSO", "VR_MULTA_CNTRO_RESCISAO", "VR_MULTA_CNTRO_AVISO_PREVIO",
                              "VR_MULTA_CNTRO_MULTA_RESCISORIA", "VR_JAM_SALDO_RESCISORIO"})
            s += std::string(" + IIF(") + c + " IS NULL, 0, 1)";
        return s;
    }

    // Rebuilds the six links and their termination rows, fills every computed column of each
    // termination row in one UPDATE, and commits everything together. VR_REMUNERACAO_RESCISAO is
    // 100 on every row; it is the declared value LimpaCalculo must keep.
    void SetUp() override {
        TTransacao transacao(db());
        // Termination rows are deleted before the links they belong to.
        db().ExecSQL("DELETE FROM QMDTBG06_INFORMACAO_RESCISAO");
        db().ExecSQL("DELETE FROM QMDTBG04_VINCULO_EMPREGATICIO");
        // Counting the columns: VR_JAM_SALDO_RESCISORIO, five per group for four groups, and four
        // VR_MULTA_CNTRO_* columns make 25, matching Computadas.
        std::string preenche = "UPDATE QMDTBG06_INFORMACAO_RESCISAO SET VR_JAM_SALDO_RESCISORIO = 1";
        for (const char* x : {"ANTERIOR_RESCISAO", "RESCISAO", "AVISO_PREVIO", "MULTA_RESCISORIA"}) {
            preenche += std::string(", DT_DEVIDA_") + x + " = '2020-07-07'";
            for (const char* p : {"VR_DEPOSITO_", "VR_JAM_", "VR_MULTA_", "VR_CNTRO_"})
                preenche += std::string(", ") + p + x + " = 1";
        }
        for (const char* c : {"VR_MULTA_CNTRO_ANTERIOR_RSCSO", "VR_MULTA_CNTRO_RESCISAO", "VR_MULTA_CNTRO_AVISO_PREVIO",
                              "VR_MULTA_CNTRO_MULTA_RESCISORIA"})
            preenche += std::string(", ") + c + " = 1";
        for (const Linha& l : kLinhas) {
            const ChaveVinculo chave{l.tipo, l.numero, l.pis, l.categoria, l.admissao};
            Parametros p = ParametrosChave(chave);
            p.emplace_back(l.estado);
            db().ExecSQL("INSERT INTO QMDTBG04_VINCULO_EMPREGATICIO (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NU_PIS, "
                         "NU_CATEGORIA, DT_ADMISSAO_VINCULO, IC_ESTADO_MOVIMENTO) VALUES (?, ?, ?, ?, ?, ?)",
                         p);
            db().ExecSQL("INSERT INTO QMDTBG06_INFORMACAO_RESCISAO (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NU_PIS, "
                         "NU_CATEGORIA, DT_ADMISSAO_VINCULO, VR_REMUNERACAO_RESCISAO) VALUES (?, ?, ?, ?, ?, 100)",
                         ParametrosChave(chave));
        }
        // Runs only after all six rows exist, so it fills each of them.
        db().ExecSQL(preenche);
        transacao.Commit();
    }

    // The rows whose computed columns were emptied, by name; every other row keeps all 25 and
    // every row keeps its declared remuneration.
    static std::string Limpas() {
        std::string limpas;
        for (const Linha& l : kLinhas) {
            auto r = db().Query("SELECT " + Computadas() + " AS QT, VR_REMUNERACAO_RESCISAO "
                                "FROM QMDTBG06_INFORMACAO_RESCISAO WHERE " + FiltroChaveVinculo(""),
                                ParametrosChave(ChaveVinculo{l.tipo, l.numero, l.pis, l.categoria, l.admissao}));
            // Any count other than 0 or 25 would mean a row's computed columns were only partly
            // emptied.
            const int preenchidas = r->Field(0).AsInteger();
            EXPECT_TRUE(preenchidas == 0 || preenchidas == 25) << l.nome << ": " << preenchidas;
            EXPECT_EQ(r->Field(1).AsFloat(), 100) << l.nome;
            // Names are appended in kLinhas order, so the expected strings follow that order.
            if (preenchidas == 0) limpas += l.nome;
        }
        return limpas;
    }
};

// A value of -1 for a number, or NullDate for the admission, leaves that key part open. All open
// gives ABDF, and employer 1/kCnpj drops D, which has the other CNPJ. E's employer has no closed
// link. A full key picks one row: category 11 picks B, and the 2010 admission picks A, not F. C's
// key, in state 1, empties nothing.
TEST_F(LimpaCalculoTest, LimpaSoOsVinculosFechadosDoEscopo) {
    struct Escopo {
        const char* nome;
        int tipo, categoria;
        TDateTime admissao;
        int64_t pis, numero;
        const char* limpas;
    };
    for (const Escopo& e : std::vector<Escopo>{
             {"todos", -1, -1, NullDate, -1, -1, "ABDF"},
             {"um empregador", 1, -1, NullDate, -1, kCnpj, "ABF"},
             {"empregador sem vínculos fechados", 2, -1, NullDate, -1, 112223334445, ""},
             {"vínculo de categoria 11", 1, 11, D(1, 3, 2010), 12000000027, kCnpj, "B"},
             {"vínculo de categoria 12", 1, 12, D(1, 3, 2010), 12000000019, kCnpjOutro, "D"},
             {"um vínculo, não a readmissão", 1, 1, D(1, 3, 2010), 12000000019, kCnpj, "A"},
             {"vínculo participante", 1, 1, D(1, 3, 2010), 12000000035, kCnpj, ""},
         }) {
        SCOPED_TRACE(e.nome);
        // Rows are rebuilt and refilled before each scope, because the previous call emptied some
        // of them.
        SetUp();
        TRescisao r(db());
        // Shows the message code if the call fails.
        ASSERT_TRUE(r.LimpaCalculo(e.tipo, e.categoria, e.admissao, e.pis, e.numero)) << r.CodigoMensagem();
        EXPECT_EQ(Limpas(), e.limpas);
    }
}

}  // namespace
