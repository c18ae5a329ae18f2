// Workers and employment links: the validation rules by family, writing a link with its
// termination row, the consistency pass and the recomputation of termination balances.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "core/Formatacao.h"
#include "core/Validacao.h"
#include "registry/TEmpresa.h"
#include "registry/TInconsistencia.h"
#include "registry/TRescisao.h"
#include "registry/TTabelasReferencia.h"
#include "registry/TTrabalhador.h"
#include "registry/TVinculo.h"
#include "support/BancoTeste.h"

using namespace quil;

namespace {

// Takes day, month and year, passed to EncodeDate as year, month, day.
TDateTime D(int dia, int mes, int ano) { return EncodeDate(ano, mes, dia); }

// Employer numbers built from base digits plus computed check digits. kCnpj and kCnpjResponsavel
// are type 1 and the two CEI numbers type 2; the fixture gives them FPAS 515, 868, 604 and 515.
const int64_t kCnpj = ParaInteiro64("112223330001" + CalculaDigitosCNPJ("112223330001"));
const int64_t kCeiDomestico = ParaInteiro64("11222333444" + CalculaDigitoCEI("11222333444"));
const int64_t kCeiRural = ParaInteiro64("22333444555" + CalculaDigitoCEI("22333444555"));
const int64_t kCnpjResponsavel = ParaInteiro64("556667770001" + CalculaDigitosCNPJ("556667770001"));

// Appends the computed check digit to a ten-digit base, so any base yields a PIS that passes
// ValidaPis.
std::string Pis(const std::string& base10) { return base10 + CalculaDigitoPIS(base10); }

// One database and one set of delivered lists for the suite, with four employers inserted once.
// TearDown empties the worker, link and dependent tables after each test, so every test starts
// with no links.
class VinculoTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        banco_ = new teste::BancoTemporario();
        tabelas_ = new TTabelasReferencia();
        tabelas_->Carrega(db());
        // Writes one employer: type, number, name, FPAS in NU_INSS, NU_SIMPLES 1, and the role in
        // IC_ESTADO_EMPRESA.
        auto empresa = [](int tipo, int64_t numero, const char* nome, int fpas, const char* papel) {
            db().ExecSQL("INSERT INTO QMDTBG02_EMPRESA (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NO_RAZAO_SOCIAL, NU_INSS, "
                         "NU_SIMPLES, IC_ESTADO_EMPRESA) VALUES (?, ?, ?, ?, 1, ?)",
                         {tipo, static_cast<long long>(numero), nome, fpas, papel});
        };
        empresa(1, kCnpj, "COMERCIO TESTE", 515, "E");
        empresa(2, kCeiDomestico, "FAMILIA TESTE", 868, "E");
        empresa(2, kCeiRural, "FAZENDA TESTE", 604, "E");
        // The only employer with role "R". The consistency test expects its number in the
        // findings' NU_INSCRICAO_RSPNL_INCNA.
        empresa(1, kCnpjResponsavel, "CONTADOR TESTE", 515, "R");
    }
    static void TearDownTestSuite() {
        delete tabelas_;
        delete banco_;
    }
    // Dependent tables are emptied before QMDTBG04, and the worker table last, so child rows go
    // before the rows they point at.
    void TearDown() override {
        for (const char* t : {"QMDTBG18_INCONSISTENCIA_ARQUIVO", "QMDTBG10_CONTA_EMPREGADO_FGTS",
                              "QMDTBG07_COMPLEMENTO_SALDO", "QMDTBG06_INFORMACAO_RESCISAO",
                              "QMDTBG05_ALTERACAO_CADASTRAL", "QMDTBG04_VINCULO_EMPREGATICIO", "QMDTBG03_EMPREGADO"})
            db().ExecSQL(std::string("DELETE FROM ") + t);
    }
    static TIbxUtils& db() { return banco_->db(); }

    // A worker with a link that passes every rule: category 1 at the CNPJ employer, or
    // (domestico) category 6 at the domestic employer.
    static void Preenche(TTrabalhador& t, const std::string& pis, bool domestico = false) {
        // The domestic variant differs in employer (type 2, kCeiDomestico, FPAS 868), category 6,
        // CBO 005121 and movement I4. The dates are the same in both: admission and option
        // 01/03/2010, notice from 16/05/2020, termination 15/06/2020.
        t.DefineTabelas(tabelas_);
        t.Pis = pis;
        t.GrauInstrucao = "07";
        t.Nome = "JOSE DA SILVA";
        t.Ctps = "1234567";
        t.SerieCtps = "12345";
        t.Sexo = 1;
        t.Nascimento = D(10, 5, 1970);
        t.Cpf = "123456789" + CalculaDigitosCPF("123456789");
        TVinculo& v = t.Vinculo();
        // The key's PIS is the worker's PIS as a number, so the worker and the link match.
        v.Chave = ChaveVinculo{domestico ? 2 : 1, domestico ? kCeiDomestico : kCnpj, ParaInteiro64(pis),
                               domestico ? 6 : 1, D(1, 3, 2010)};
        v.Cbo = domestico ? "005121" : "002238";
        v.Movimentacao = domestico ? "I4" : "I1";
        v.Saque = "01";
        v.Opcao = D(1, 3, 2010);
        v.DataMovimentacao = D(15, 6, 2020);
        v.AvisoPrevio = apTrabalhado;
        v.InicioAviso = D(16, 5, 2020);
        v.HorasSemanais = 44;
        v.ReposicaoVagas = "N";
        TRescisao& r = v.Rescisao();
        r.RemuneracaoAnterior = 1500;
        r.RemuneracaoRescisao = 750.5;
    }

    static inline teste::BancoTemporario* banco_ = nullptr;
    static inline TTabelasReferencia* tabelas_ = nullptr;
};

// Four distinct valid PIS numbers for tests that need several workers.
const std::string kPis1 = Pis("1200000001");
const std::string kPis2 = Pis("1200000002");
const std::string kPis3 = Pis("1200000003");
const std::string kPis4 = Pis("1200000004");

// One rule checked against a link changed from the valid one.
struct Caso {
    const char* nome;
    // Chooses the domestic variant of Preenche.
    bool domestico;
    // Applied after Preenche; null leaves the link valid.
    std::function<void(TTrabalhador&)> muda;
    // Runs the rule and returns the code it left; an empty code means the rule passed.
    std::function<std::string(TTrabalhador&)> regra;
    std::string codigo;
};

// Runs a link check, ignores its bool and returns CodigoMensagem, since the cases compare codes
// only.
std::function<std::string(TTrabalhador&)> DoVinculo(bool (TVinculo::*f)()) {
    return [f](TTrabalhador& t) {
        (t.Vinculo().*f)();
        return t.Vinculo().CodigoMensagem();
    };
}
// Same as DoVinculo for a worker check, reading the worker's own code.
std::function<std::string(TTrabalhador&)> DoTrabalhador(bool (TTrabalhador::*f)()) {
    return [f](TTrabalhador& t) {
        (t.*f)();
        return t.CodigoMensagem();
    };
}
// ValidaCategoria(false) includes the employer rules. The "só as regras básicas" case shows that
// true leaves out the check giving 0412 for category 6 at a CNPJ employer.
const auto Categoria = [](TTrabalhador& t) {
    t.Vinculo().ValidaCategoria(false);
    return t.Vinculo().CodigoMensagem();
};
// ValidaAdmissao(true) also looks at stored links of the same PIS. RegrasDeDatasQueConsultamOBanco
// shows that false skips them.
const auto Admissao = [](TTrabalhador& t) {
    t.Vinculo().ValidaAdmissao(true);
    return t.Vinculo().CodigoMensagem();
};
// CTPS number and series checks, with their flag set to true.
const auto Ctps = [](TTrabalhador& t) {
    t.ValidaCtps(true);
    return t.CodigoMensagem();
};
const auto Serie = [](TTrabalhador& t) {
    t.ValidaSerieCtps(true);
    return t.CodigoMensagem();
};


// Each case starts from a new worker filled with kPis1 through the given function, so no change
// carries over to the next case.
void Confere(TIbxUtils& db, const std::vector<Caso>& casos,
             const std::function<void(TTrabalhador&, const std::string&, bool)>& preenche) {
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        TTrabalhador t(db);
        preenche(t, kPis1, c.domestico);
        if (c.muda) c.muda(t);
        EXPECT_EQ(c.regra(t), c.codigo);
    }
}

}  // namespace

// Both base links, employee and domestic, pass the full link check with no code, and every case
// below starts from one of them.
TEST_F(VinculoTest, OVinculoDeBasePassaEmTodasAsRegras) {
    for (bool domestico : {false, true}) {
        TTrabalhador t(db());
        Preenche(t, kPis1, domestico);
        EXPECT_EQ(t.Vinculo().ValidaVinculoAtual(), "") << (domestico ? "doméstico" : "empregado");
    }
}

// Category codes traced: -1 gives 0014, 0 gives 0015, and 9, absent from the list, gives 0336.
// Category 6 at the CNPJ employer gives 0412, and I4 outside category 6 gives 0406. Category 5
// with balance origin "E" gives 0481, while category 5 alone passes.
TEST_F(VinculoTest, RegrasDeCategoriaEmpregadorEMovimentacao) {
    auto categoria = [](int c) { return [c](TTrabalhador& t) { t.Vinculo().Chave.Categoria = c; }; };
    // Moves the domestic link to the employer with FPAS 604, so category 6 there gives 0424.
    auto rural = [](TTrabalhador& t) { t.Vinculo().Chave.Inscricao = kCeiRural; };
    // Withdrawal code: " " gives 0029 and "09" gives 0030. "01" with I4 is refused for category 1
    // (0480) but accepted for category 6.
    Confere(db(),
            {
                {"categoria -1", false, categoria(-1), Categoria, "0014"},
                {"categoria 0", false, categoria(0), Categoria, "0015"},
                {"categoria fora da tabela", false, categoria(9), Categoria, "0336"},
                {"doméstico com CNPJ", false, categoria(6), Categoria, "0412"},
                {"só as regras básicas", false, categoria(6),
                 [](TTrabalhador& t) {
                     // With true only the basic rules run, so the same category 6 at the CNPJ
                     // employer passes.
                     t.Vinculo().ValidaCategoria(true);
                     return t.Vinculo().CodigoMensagem();
                 },
                 ""},
                {"I4 fora da categoria 6", false, [](TTrabalhador& t) { t.Vinculo().Movimentacao = "I4"; }, Categoria,
                 "0406"},
                {"categoria 5 com saldo informado", false,
                 [](TTrabalhador& t) {
                     // Balance origin "E" on a category-5 link gives 0481.
                     t.Vinculo().Chave.Categoria = 5;
                     t.Vinculo().Rescisao().OrigemSaldo = "E";
                 },
                 Categoria, "0481"},
                {"categoria 5 sem saldo", false, categoria(5), Categoria, ""},
                {"FPAS 868 com categoria 1", true, categoria(1),
                 [](TTrabalhador& t) {
                     // The movement goes back to I1 because the domestic base's I4 would itself be
                     // refused for category 1 (0406). That leaves 0431, from category 1 at the
                     // FPAS 868 employer; I1 in category 6 gives 0433 instead.
                     t.Vinculo().Movimentacao = "I1";
                     t.Vinculo().ValidaCategoria(false);
                     return t.Vinculo().CodigoMensagem();
                 },
                 "0431"},
                {"FPAS 868 com categoria 6", true, nullptr, Categoria, ""},
                {"categoria 6 sem FPAS 868", true, rural, Categoria, "0424"},
                {"I1 na categoria 6", true, [](TTrabalhador& t) { t.Vinculo().Movimentacao = "I1"; }, Categoria,
                 "0433"},
                {"saque em branco", false, [](TTrabalhador& t) { t.Vinculo().Saque = " "; },
                 DoVinculo(&TVinculo::ValidaSaque), "0029"},
                {"saque fora da tabela", false, [](TTrabalhador& t) { t.Vinculo().Saque = "09"; },
                 DoVinculo(&TVinculo::ValidaSaque), "0030"},
                {"saque 01 com I4 na categoria 1", false, [](TTrabalhador& t) { t.Vinculo().Movimentacao = "I4"; },
                 DoVinculo(&TVinculo::ValidaSaque), "0480"},
                {"saque 01 com I4 na categoria 6", true, nullptr, DoVinculo(&TVinculo::ValidaSaque), ""},
                {"movimentação em branco", false, [](TTrabalhador& t) { t.Vinculo().Movimentacao = ""; },
                 DoVinculo(&TVinculo::ValidaMovimentacao), "0027"},
                {"I3 com saldo", false,
                 [](TTrabalhador& t) {
                     // I3 with a termination balance gives 0483. A blank movement gives 0027, and
                     // X9, absent from the list, gives 0338.
                     t.Vinculo().Movimentacao = "I3";
                     t.Vinculo().Rescisao().SaldoRescisorio = 10;
                 },
                 DoVinculo(&TVinculo::ValidaMovimentacao), "0483"},
                {"movimentação fora da tabela", false, [](TTrabalhador& t) { t.Vinculo().Movimentacao = "X9"; },
                 DoVinculo(&TVinculo::ValidaMovimentacao), "0338"},
            },
            Preenche);
}

// Admission cases: 01/01/1900 gives 0043. No admission is refused for category 1 (0039) but
// accepted for category 2, and a malformed date gives 0046. Category 4 before 22/01/1998 gives
// 0041 and category 7 before 20/12/2000 gives 0040; each passes on the day itself. Admission on
// the birth date 10/05/1970 gives 0044.
TEST_F(VinculoTest, RegrasDeDatas) {
    // Sets category, admission and option together. The admission cases give the option the same
    // date, so only the rule under test can fail.
    auto datas = [](int categoria, TDateTime admissao, TDateTime opcao) {
        return [=](TTrabalhador& t) {
            t.Vinculo().Chave.Categoria = categoria;
            t.Vinculo().Chave.Admissao = admissao;
            t.Vinculo().Opcao = opcao;
        };
    };
    // Changes only the termination date; the valid one is 15/06/2020.
    auto movimento = [](TDateTime d) { return [d](TTrabalhador& t) { t.Vinculo().DataMovimentacao = d; }; };
    // Sets the notice start together with the notice type.
    auto inicioAviso = [](TDateTime d, int aviso) {
        return [=](TTrabalhador& t) {
            t.Vinculo().InicioAviso = d;
            t.Vinculo().AvisoPrevio = aviso;
        };
    };
    // Option cases traced: malformed 0060, 01/01/1900 0382, none 0057 for category 1 but accepted
    // for category 2, and before admission 0059. Category 1 before 1967 gives 0061 and category 5
    // before 02/06/1981 gives 0394. With admission before 05/10/1988, an option after that day
    // gives 0058 and one on it passes. Category 4 before 22/01/1998 gives 0180, category 6 before
    // 01/03/2000 gives 0182, and category 7 before 20/12/2000 gives 0181.
    const auto opcao = DoVinculo(&TVinculo::ValidaOpcao);
    // From an admission on 05/10/1988, an option on another day gives 0056, but a domestic link
    // may opt a month after admission.
    const auto dataMov = DoVinculo(&TVinculo::ValidaDataMovimentacao);
    const auto aviso = DoVinculo(&TVinculo::ValidaInicioAviso);
    // Termination date cases: malformed 0051, 01/01/1900 0383, none 0050, before admission 0175,
    // before 16/02/1998 0393. Notice start cases: malformed 0331, a start with indemnified notice
    // 0145, 01/01/1900 0384, before admission or after termination 0399. Indemnified notice
    // without a start passes.
    Confere(db(),
            {
                {"admissão em 01/01/1900", false, datas(1, D(1, 1, 1900), D(1, 1, 1967)), Admissao, "0043"},
                {"admissão vazia na categoria 1", false, datas(1, NullDate, D(1, 1, 2000)), Admissao, "0039"},
                {"admissão vazia na categoria 2", false, datas(2, NullDate, D(1, 1, 2000)), Admissao, ""},
                {"admissão malformada", false, datas(1, DataInvalida, D(1, 1, 2000)), Admissao, "0046"},
                {"categoria 4 antes de 22/01/1998", false, datas(4, D(21, 1, 1998), D(21, 1, 1998)), Admissao, "0041"},
                {"categoria 4 em 22/01/1998", false, datas(4, D(22, 1, 1998), D(22, 1, 1998)), Admissao, ""},
                {"categoria 7 antes de 20/12/2000", false, datas(7, D(19, 12, 2000), D(19, 12, 2000)), Admissao,
                 "0040"},
                {"categoria 7 em 20/12/2000", false, datas(7, D(20, 12, 2000), D(20, 12, 2000)), Admissao, ""},
                {"nascimento no dia da admissão", false, datas(1, D(10, 5, 1970), D(10, 5, 1970)), Admissao, "0044"},
                {"admissão da folha antes do nascimento", false, nullptr,
                 [](TTrabalhador& t) {
                     // The payroll list holds another PIS admitted in 1960, which is ignored, and
                     // this PIS admitted on 01/01/1969. That date is before the 1970 birth and
                     // gives 0443.
                     const std::vector<AdmissaoFolha> folha = {{t.PisNumero() + 1, D(1, 1, 1960)},
                                                               {t.PisNumero(), D(1, 1, 1969)}};
                     t.Vinculo().ValidaAdmissao(true, &folha);
                     return t.Vinculo().CodigoMensagem();
                 },
                 "0443"},

                {"opção malformada", false, datas(1, D(1, 3, 2010), DataInvalida), opcao, "0060"},
                {"opção em 01/01/1900", false, datas(1, D(1, 3, 2010), D(1, 1, 1900)), opcao, "0382"},
                {"opção vazia na categoria 1", false, datas(1, D(1, 3, 2010), NullDate), opcao, "0057"},
                {"opção vazia na categoria 2", false, datas(2, D(1, 3, 2010), NullDate), opcao, ""},
                {"opção antes da admissão", false, datas(1, D(1, 3, 2010), D(28, 2, 2010)), opcao, "0059"},
                {"categoria 1 com opção antes de 1967", false, datas(1, D(1, 6, 1966), D(31, 12, 1966)), opcao, "0061"},
                {"categoria 1 com opção em 1967", false, datas(1, D(1, 6, 1966), D(1, 1, 1967)), opcao, ""},
                {"categoria 5 com opção antes de 02/06/1981", false, datas(5, D(1, 1, 1980), D(1, 6, 1981)), opcao,
                 "0394"},
                {"admissão antes e opção depois de 05/10/1988", false, datas(3, D(4, 10, 1988), D(6, 10, 1988)), opcao,
                 "0058"},
                {"admissão antes e opção em 05/10/1988", false, datas(3, D(4, 10, 1988), D(5, 10, 1988)), opcao, ""},
                {"categoria 4 com opção antes de 22/01/1998", false, datas(4, D(1, 1, 1998), D(21, 1, 1998)), opcao,
                 "0180"},
                {"categoria 6 com opção antes de 01/03/2000", true, datas(6, D(1, 1, 1999), D(29, 2, 2000)), opcao,
                 "0182"},
                {"categoria 6 com opção em 01/03/2000", true, datas(6, D(1, 1, 1999), D(1, 3, 2000)), opcao, ""},
                {"categoria 7 com opção antes de 20/12/2000", false, datas(7, D(1, 12, 2000), D(19, 12, 2000)), opcao,
                 "0181"},
                {"admissão desde 05/10/1988 com opção diferente", false, datas(1, D(5, 10, 1988), D(6, 10, 1988)),
                 opcao, "0056"},
                {"doméstico pode optar depois da admissão", true, datas(6, D(1, 3, 2010), D(1, 4, 2010)), opcao, ""},

                {"movimentação malformada", false, movimento(DataInvalida), dataMov, "0051"},
                {"movimentação em 01/01/1900", false, movimento(D(1, 1, 1900)), dataMov, "0383"},
                {"movimentação vazia", false, movimento(NullDate), dataMov, "0050"},
                {"opção depois da movimentação", false,
                 [](TTrabalhador& t) {
                     // Admission and option on 01/03/2010 with termination the day before: 0426 is
                     // reported. The next case, which has no option, gets 0175.
                     t.Vinculo().Chave.Admissao = t.Vinculo().Opcao = D(1, 3, 2010);
                     t.Vinculo().DataMovimentacao = D(28, 2, 2010);
                 },
                 dataMov, "0426"},
                {"movimentação antes da admissão", false,
                 [](TTrabalhador& t) {
                     t.Vinculo().Opcao = NullDate;
                     t.Vinculo().DataMovimentacao = D(28, 2, 2010);
                 },
                 dataMov, "0175"},
                {"movimentação antes de 16/02/1998", false, datas(1, D(1, 1, 1990), D(1, 1, 1990)), [](TTrabalhador& t) {
                     t.Vinculo().DataMovimentacao = D(15, 2, 1998);
                     t.Vinculo().ValidaDataMovimentacao();
                     return t.Vinculo().CodigoMensagem();
                 },
                 "0393"},

                {"início do aviso malformado", false, inicioAviso(DataInvalida, apTrabalhado), aviso, "0331"},
                {"início com aviso indenizado", false, inicioAviso(D(16, 5, 2020), apIndenizado), aviso, "0145"},
                {"início em 01/01/1900", false, inicioAviso(D(1, 1, 1900), apTrabalhado), aviso, "0384"},
                {"início antes da admissão", false, inicioAviso(D(28, 2, 2010), apTrabalhado), aviso, "0399"},
                {"início depois da movimentação", false, inicioAviso(D(16, 6, 2020), apTrabalhado), aviso, "0399"},
                {"indenizado sem início", false, inicioAviso(NullDate, apIndenizado), aviso, ""},
            },
            Preenche);
}

// The termination-date rule reads the link's balance complements, and the admission rule reads
// other stored links of the same PIS.
TEST_F(VinculoTest, RegrasDeDatasQueConsultamOBanco) {
    TTrabalhador t(db());
    Preenche(t, kPis1);
    TVinculo& v = t.Vinculo();
    // A balance complement of a competence after the termination month.
    auto complemento = [&](int ano, int mes) {
        Parametros p = ParametrosChave(v.Chave);
        p.insert(p.end(), {ano, mes});
        db().ExecSQL("INSERT INTO QMDTBG07_COMPLEMENTO_SALDO (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NU_PIS, "
                     "NU_CATEGORIA, DT_ADMISSAO_VINCULO, NU_COMPLEMENTO, AA_COMPETENCIA, MM_COMPETENCIA) "
                     "VALUES (?, ?, ?, ?, ?, 1, ?, ?)",
                     p);
    };
    // A complement of 06/2020, the termination month, is allowed; one of 07/2020, after it, gives
    // 0441.
    complemento(2020, 6);
    EXPECT_TRUE(v.ValidaDataMovimentacao()) << v.CodigoMensagem();
    complemento(2020, 7);
    EXPECT_FALSE(v.ValidaDataMovimentacao());
    EXPECT_EQ(v.CodigoMensagem(), "0441");

    // Another stored link of the same PIS admitted before the worker's birth.
    EXPECT_TRUE(v.ValidaAdmissao(true));
    // A stored link of the same PIS admitted on 01/01/1969, before the birth on 10/05/1970, gives
    // 0443 when stored links are consulted. With false the check passes.
    db().ExecSQL("INSERT INTO QMDTBG04_VINCULO_EMPREGATICIO (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NU_PIS, NU_CATEGORIA, "
                 "DT_ADMISSAO_VINCULO) VALUES (1, ?, ?, 1, ?)",
                 {static_cast<long long>(kCnpj), static_cast<long long>(t.PisNumero()), Parametro::Data(D(1, 1, 1969))});
    EXPECT_FALSE(v.ValidaAdmissao(true));
    EXPECT_EQ(v.CodigoMensagem(), "0443");
    EXPECT_TRUE(v.ValidaAdmissao(false));
}

// CBO cases: the domestic category needs 005121, so another code or none gives 0016. 005121
// outside category 6 gives 0390, a blank code 0017, and 999999, absent from the list, 0337.
TEST_F(VinculoTest, RegrasDeCboECtpsPorCategoria) {
    auto cbo = [](int categoria, const char* codigo) {
        return [=](TTrabalhador& t) {
            t.Vinculo().Chave.Categoria = categoria;
            t.Vinculo().Cbo = codigo;
        };
    };
    // Sets category, CTPS number and series together; category 5 must carry neither.
    auto ctps = [](int categoria, const char* numero, const char* serie) {
        return [=](TTrabalhador& t) {
            t.Vinculo().Chave.Categoria = categoria;
            t.Ctps = numero;
            t.SerieCtps = serie;
        };
    };
    // CTPS cases: a number for category 5 gives 0100, blank 0098, all-equal digits or a letter
    // 0099, and leading zeros pass. Series cases: any series for category 5 gives 0120, blank or
    // all zeros 0118, all-equal digits 0119, and 00123 passes.
    const auto validaCbo = DoVinculo(&TVinculo::ValidaCbo);
    Confere(db(),
            {
                {"doméstico com outro CBO", true, cbo(6, "002238"), validaCbo, "0016"},
                {"doméstico sem CBO", true, cbo(6, ""), validaCbo, "0016"},
                {"doméstico com 005121", true, cbo(6, "005121"), validaCbo, ""},
                {"005121 fora da categoria 6", false, cbo(1, "005121"), validaCbo, "0390"},
                {"CBO em branco", false, cbo(1, " "), validaCbo, "0017"},
                {"CBO fora da tabela", false, cbo(1, "999999"), validaCbo, "0337"},

                {"categoria 5 com CTPS", false, ctps(5, "1234567", ""), Ctps, "0100"},
                {"categoria 5 sem CTPS", false, ctps(5, "", ""), Ctps, ""},
                {"CTPS em branco", false, ctps(1, "", "12345"), Ctps, "0098"},
                {"CTPS de dígitos iguais", false, ctps(1, "1111111", "12345"), Ctps, "0099"},
                {"CTPS com letra", false, ctps(1, "12A4567", "12345"), Ctps, "0099"},
                {"CTPS com zeros à esquerda", false, ctps(1, "0012345", "12345"), Ctps, ""},
                {"categoria 5 com série", false, ctps(5, "", "123"), Serie, "0120"},
                {"categoria 5 sem série", false, ctps(5, "", ""), Serie, ""},
                {"série em branco", false, ctps(1, "1234567", ""), Serie, "0118"},
                {"série zero", false, ctps(1, "1234567", "00000"), Serie, "0118"},
                {"série de dígitos iguais", false, ctps(1, "1234567", "11111"), Serie, "0119"},
                {"série com zeros à esquerda", false, ctps(6, "1234567", "00123"), Serie, ""},
            },
            Preenche);
}

// Worker field cases: a reserved PIS and one with a wrong check digit both give 0109. A digit in
// the name or a one-letter part gives 0093, while a single word passes. Sex 0 gives 0121 and 3
// gives 0122; birth empty 0329, malformed 0055, 01/01/1900 0053. An empty CPF passes and a wrong
// one gives 0038; education blank gives 0071 and "12" gives 0072.
TEST_F(VinculoTest, RegrasDoTrabalhadorTomadorAvisoEConta) {
    // Passes the change through unchanged, as a std::function.
    auto muda = [](std::function<void(TTrabalhador&)> f) { return f; };
    const auto banco = DoVinculo(&TVinculo::ValidaBanco);
    const auto agencia = DoVinculo(&TVinculo::ValidaAgencia);
    const auto conta = DoVinculo(&TVinculo::ValidaConta);
    // Sets bank, agency and account together. Traced: 001/1234/123456X passes, and a two-digit
    // bank or 000 gives 0032. An agency without a bank gives 0031, agency 0000 gives 0023, and a
    // bank without an agency 0022. Account 000 or a missing account gives 0150; an account without
    // a bank gives 0032, or 0023 without an agency.
    auto contaBancaria = [](const char* b, const char* a, const char* c) {
        return [=](TTrabalhador& t) {
            t.Vinculo().Banco = b;
            t.Vinculo().Agencia = a;
            t.Vinculo().Conta = c;
        };
    };
    // Taker type 3, or type 0 with a number, gives 0148. A CNPJ or CEI number off by one fails its
    // check digit (0069 or 0054), and the valid CEI passes.
    auto tomador = [](int tipo, int64_t numero) {
        return [=](TTrabalhador& t) {
            t.Vinculo().TipoTomador = tipo;
            t.Vinculo().InscricaoTomador = numero;
        };
    };
    Confere(db(),
            {
                {"PIS reservado", false, muda([](TTrabalhador& t) { t.Pis = "12345678900"; }),
                 DoTrabalhador(&TTrabalhador::ValidaPis), "0109"},
                {"PIS com dígito errado", false,
                 muda([](TTrabalhador& t) { t.Pis = t.Pis.substr(0, 10) + (t.Pis[10] == '9' ? "0" : "9"); }),
                 DoTrabalhador(&TTrabalhador::ValidaPis), "0109"},
                {"nome com dígito", false, muda([](TTrabalhador& t) { t.Nome = "JOSE 2 SILVA"; }),
                 DoTrabalhador(&TTrabalhador::ValidaNome), "0093"},
                {"nome com parte curta", false, muda([](TTrabalhador& t) { t.Nome = "J SILVA"; }),
                 DoTrabalhador(&TTrabalhador::ValidaNome), "0093"},
                {"nome de uma palavra", false, muda([](TTrabalhador& t) { t.Nome = "JOSE"; }),
                 DoTrabalhador(&TTrabalhador::ValidaNome), ""},
                {"sexo vazio", false, muda([](TTrabalhador& t) { t.Sexo = 0; }), DoTrabalhador(&TTrabalhador::ValidaSexo),
                 "0121"},
                {"sexo 3", false, muda([](TTrabalhador& t) { t.Sexo = 3; }), DoTrabalhador(&TTrabalhador::ValidaSexo),
                 "0122"},
                {"nascimento vazio", false, muda([](TTrabalhador& t) { t.Nascimento = NullDate; }),
                 DoTrabalhador(&TTrabalhador::ValidaNascimento), "0329"},
                {"nascimento malformado", false, muda([](TTrabalhador& t) { t.Nascimento = DataInvalida; }),
                 DoTrabalhador(&TTrabalhador::ValidaNascimento), "0055"},
                {"nascimento em 01/01/1900", false, muda([](TTrabalhador& t) { t.Nascimento = D(1, 1, 1900); }),
                 DoTrabalhador(&TTrabalhador::ValidaNascimento), "0053"},
                {"CPF vazio", false, muda([](TTrabalhador& t) { t.Cpf = ""; }), DoTrabalhador(&TTrabalhador::ValidaCpf),
                 ""},
                {"CPF errado", false, muda([](TTrabalhador& t) { t.Cpf = "12345678900"; }),
                 DoTrabalhador(&TTrabalhador::ValidaCpf), "0038"},
                {"grau em branco", false, muda([](TTrabalhador& t) { t.GrauInstrucao = ""; }),
                 DoTrabalhador(&TTrabalhador::ValidaGrauInstrucao), "0071"},
                {"grau fora da tabela", false, muda([](TTrabalhador& t) { t.GrauInstrucao = "12"; }),
                 DoTrabalhador(&TTrabalhador::ValidaGrauInstrucao), "0072"},

                {"tomador de tipo 3", false, tomador(3, 0), DoVinculo(&TVinculo::ValidaTipoTomador), "0148"},
                {"tomador sem tipo com número", false, tomador(0, kCnpj), DoVinculo(&TVinculo::ValidaTipoTomador),
                 "0148"},
                {"tomador CNPJ inválido", false, tomador(1, kCnpj + 1), DoVinculo(&TVinculo::ValidaInscricaoTomador),
                 "0069"},
                {"tomador CEI inválido", false, tomador(2, kCeiRural + 1), DoVinculo(&TVinculo::ValidaInscricaoTomador),
                 "0054"},
                {"tomador CEI válido", false, tomador(2, kCeiRural), DoVinculo(&TVinculo::ValidaInscricaoTomador), ""},

                {"I3 com aviso indenizado", false,
                 muda([](TTrabalhador& t) {
                     // Notice cases: I3 with indemnified notice gives 0423 and type 4 gives 0080.
                     // Zero weekly hours give 0111; replacement blank gives 0114, X gives 0115,
                     // and lowercase s passes.
                     t.Vinculo().Movimentacao = "I3";
                     t.Vinculo().AvisoPrevio = apIndenizado;
                 }),
                 DoVinculo(&TVinculo::ValidaAvisoPrevio), "0423"},
                {"aviso 4", false, muda([](TTrabalhador& t) { t.Vinculo().AvisoPrevio = 4; }),
                 DoVinculo(&TVinculo::ValidaAvisoPrevio), "0080"},
                {"horas zero", false, muda([](TTrabalhador& t) { t.Vinculo().HorasSemanais = 0; }),
                 DoVinculo(&TVinculo::ValidaHorasSemanais), "0111"},
                {"reposição em branco", false, muda([](TTrabalhador& t) { t.Vinculo().ReposicaoVagas = ""; }),
                 DoVinculo(&TVinculo::ValidaReposicaoVagas), "0114"},
                {"reposição X", false, muda([](TTrabalhador& t) { t.Vinculo().ReposicaoVagas = "X"; }),
                 DoVinculo(&TVinculo::ValidaReposicaoVagas), "0115"},
                {"reposição s minúsculo", false, muda([](TTrabalhador& t) { t.Vinculo().ReposicaoVagas = "s"; }),
                 DoVinculo(&TVinculo::ValidaReposicaoVagas), ""},

                {"conta completa", false, contaBancaria("001", "1234", "123456X"), conta, ""},
                {"banco de dois dígitos", false, contaBancaria("01", "1234", "1"), banco, "0032"},
                {"banco 000", false, contaBancaria("000", "1234", "1"), banco, "0032"},
                {"agência sem banco", false, contaBancaria("", "1234", ""), banco, "0031"},
                {"agência zero", false, contaBancaria("001", "0000", "1"), agencia, "0023"},
                {"banco sem agência", false, contaBancaria("001", "", ""), agencia, "0022"},
                {"conta zero", false, contaBancaria("001", "1234", "000"), conta, "0150"},
                {"conta sem banco", false, contaBancaria("", "1234", "55"), conta, "0032"},
                {"conta sem agência", false, contaBancaria("001", "", "55"), conta, "0023"},
                {"banco sem conta", false, contaBancaria("001", "1234", ""), conta, "0150"},
            },
            Preenche);
}

namespace {

// Reads the first column of the first row as a 64-bit integer, for COUNT(*) and single-value
// queries.
int64_t Conta(TIbxUtils& db, const std::string& sql, const Parametros& p = {}) {
    return db.Query(sql, p)->Field(0).AsInt64();
}

}  // namespace

TEST_F(VinculoTest, IncluiAlteraEExcluiOVinculoComSuaRescisao) {
    TTrabalhador t(db());
    Preenche(t, kPis1);
    // Lowercase on purpose: it is read back as "S" below.
    t.Vinculo().ReposicaoVagas = "s";
    // Inclui writes the worker, the link and its termination row; the counts below show one row in
    // each table per link.
    ASSERT_TRUE(t.Inclui());
    const ChaveVinculo chave = t.Vinculo().Chave;

    // Read back through each object.
    TTrabalhador lido(db());
    lido.DefineTabelas(tabelas_);
    // Loading by key fills the worker, its link and the link's termination. A new link reads back
    // as emForaDoMovimento, and an unset balance origin reads back as "N".
    ASSERT_TRUE(lido.CarregaPorChave(chave));
    EXPECT_EQ(lido.Pis, kPis1);
    EXPECT_EQ(lido.Nome, "JOSE DA SILVA");
    EXPECT_EQ(lido.GrauInstrucao, "07");
    EXPECT_EQ(lido.Cpf, t.Cpf);
    EXPECT_EQ(lido.Vinculo().Chave, chave);
    EXPECT_EQ(lido.Vinculo().ReposicaoVagas, "S");
    EXPECT_EQ(lido.Vinculo().EstadoMovimento, emForaDoMovimento);
    EXPECT_EQ(lido.Vinculo().Rescisao().RemuneracaoRescisao, 750.5);
    EXPECT_EQ(lido.Vinculo().Rescisao().OrigemSaldo, "N");
    TVinculo v(db());
    v.DefineTabelas(tabelas_);
    v.Chave = chave;
    // The link can also be loaded alone by its key; Trabalhador() and Rescisao() then give the
    // related rows.
    ASSERT_TRUE(v.CarregaPorChave());
    EXPECT_EQ(v.Movimentacao, "I1");
    EXPECT_EQ(v.DataMovimentacao, D(15, 6, 2020));
    EXPECT_FALSE(v.Inconsistente);
    EXPECT_EQ(v.Trabalhador().Nome, "JOSE DA SILVA");
    EXPECT_EQ(v.Rescisao().RemuneracaoAnterior, 1500);
    EXPECT_EQ(v.Rescisao().Vinculo().Chave, chave);  // the termination answers its own link
    EXPECT_EQ(v.CodigoMovimentacao(chave), "I1");

    // The same link again is refused; a second link of the worker updates the worker's data.
    TTrabalhador repetido(db());
    // The same key again makes Inclui return false with 0208.
    Preenche(repetido, kPis1);
    EXPECT_FALSE(repetido.Inclui());
    EXPECT_EQ(repetido.CodigoMensagem(), "0208");
    // A second admission of the same PIS adds a link and a termination row but keeps one worker
    // row, which takes the new name.
    TTrabalhador segundo(db());
    Preenche(segundo, kPis1);
    segundo.Nome = "JOSE DA SILVA SANTOS";
    segundo.Vinculo().Chave.Admissao = segundo.Vinculo().Opcao = D(1, 7, 2021);
    ASSERT_TRUE(segundo.Inclui());
    EXPECT_EQ(Conta(db(), "SELECT COUNT(*) FROM QMDTBG03_EMPREGADO"), 1);
    EXPECT_EQ(Conta(db(), "SELECT COUNT(*) FROM QMDTBG04_VINCULO_EMPREGATICIO"), 2);
    EXPECT_EQ(Conta(db(), "SELECT COUNT(*) FROM QMDTBG06_INFORMACAO_RESCISAO"), 2);
    // Loading by PIS brings both of the worker's links.
    ASSERT_TRUE(t.CarregaPorPis(kPis1));
    EXPECT_EQ(t.QuantidadeRegistros(), 2);
    EXPECT_EQ(t.NomePorPis(kPis1), "JOSE DA SILVA SANTOS");

    // Altera: the flag goes back to "N", the state stays, the termination row follows.
    db().ExecSQL("UPDATE QMDTBG04_VINCULO_EMPREGATICIO SET IC_VALIDACAO_VINCULO = 'S', IC_ESTADO_MOVIMENTO = 1");
    // The stored flag S and state 1 are set just before this. After Altera(false), Inconsistente
    // reads false and the state reads back as emParticipante.
    ASSERT_TRUE(lido.CarregaPorChave(chave));
    lido.Vinculo().Movimentacao = "L";
    lido.Vinculo().Saque = "03";
    // Termination amounts are written by Altera along with the link.
    lido.Vinculo().Rescisao().AvisoPrevio = 99.99;
    ASSERT_TRUE(lido.Altera(false));
    ASSERT_TRUE(v.CarregaPorChave());
    EXPECT_EQ(v.Movimentacao, "L");
    EXPECT_FALSE(v.Inconsistente);
    EXPECT_EQ(v.EstadoMovimento, emParticipante);
    EXPECT_EQ(v.Rescisao().AvisoPrevio, 99.99);
    // ValorDissidio reads the stored value for a key; none was set, so it is 0.
    EXPECT_EQ(v.ValorDissidio(chave), 0);

    // Deleting one of two links keeps the worker and the other link's rows.
    auto dependentes = [&](const ChaveVinculo& c) {
        // Gives a key one account row, one complement and one change row, so deletion can be
        // checked in every dependent table.
        Parametros p = ParametrosChave(c);
        db().ExecSQL("INSERT INTO QMDTBG10_CONTA_EMPREGADO_FGTS (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NU_PIS, NU_CATEGORIA, "
                     "DT_ADMISSAO_VINCULO, NU_EMPREGADO_KORVA, VR_SALDO_RESCISORIO) VALUES (?, ?, ?, ?, ?, 1, 10)",
                     p);
        db().ExecSQL("INSERT INTO QMDTBG07_COMPLEMENTO_SALDO (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NU_PIS, NU_CATEGORIA, "
                     "DT_ADMISSAO_VINCULO, NU_COMPLEMENTO, AA_COMPETENCIA, MM_COMPETENCIA) VALUES (?, ?, ?, ?, ?, 1, 2020, 1)",
                     p);
        db().ExecSQL("INSERT INTO QMDTBG05_ALTERACAO_CADASTRAL (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NU_PIS, NU_CATEGORIA, "
                     "DT_ADMISSAO_VINCULO, NU_TIPO_ALTERACAO, NU_EMPREGADO_KORVA_ALT_CDSTL) VALUES (?, ?, ?, ?, ?, 406, 1)",
                     p);
    };
    dependentes(chave);
    dependentes(segundo.Vinculo().Chave);
    // Exclui(false) removes one link with its dependent rows, so each table keeps one row: the
    // other link's.
    ASSERT_TRUE(lido.Exclui(false));
    for (const char* tabela : {"QMDTBG03_EMPREGADO", "QMDTBG04_VINCULO_EMPREGATICIO", "QMDTBG05_ALTERACAO_CADASTRAL",
                               "QMDTBG06_INFORMACAO_RESCISAO", "QMDTBG07_COMPLEMENTO_SALDO",
                               "QMDTBG10_CONTA_EMPREGADO_FGTS"})
        EXPECT_EQ(teste::ContaLinhas(db(), tabela), 1) << tabela;
    // Deleting the last link deletes the worker.
    ASSERT_TRUE(segundo.Exclui(false));
    for (const char* tabela : {"QMDTBG03_EMPREGADO", "QMDTBG04_VINCULO_EMPREGATICIO", "QMDTBG05_ALTERACAO_CADASTRAL",
                               "QMDTBG06_INFORMACAO_RESCISAO", "QMDTBG07_COMPLEMENTO_SALDO",
                               "QMDTBG10_CONTA_EMPREGADO_FGTS"})
        EXPECT_EQ(teste::ContaLinhas(db(), tabela), 0) << tabela;
}

// Three workers at two employers: a and b at kCnpj, c at the domestic employer.
TEST_F(VinculoTest, Categoria5NaoGravaCtpsEExclusaoDaEmpresaPoupaAsOutras) {
    TTrabalhador a(db()), b(db()), c(db());
    Preenche(a, kPis1);
    Preenche(b, kPis2);
    Preenche(c, kPis3, true);
    ASSERT_TRUE(a.Inclui());
    ASSERT_TRUE(b.Inclui());
    ASSERT_TRUE(c.Inclui());

    // A category-5 link of the same worker: saving it leaves the stored CTPS alone.
    TTrabalhador diretor(db());
    Preenche(diretor, kPis1);
    diretor.Vinculo().Chave.Categoria = 5;
    diretor.Ctps = diretor.SerieCtps = "";
    ASSERT_TRUE(diretor.Inclui());
    // The worker row still holds a's CTPS 1234567 after the category-5 save with blanks.
    EXPECT_EQ(db().Query("SELECT NU_CTPS FROM QMDTBG03_EMPREGADO WHERE NU_PIS = ?", {static_cast<long long>(a.PisNumero())})
                  ->Field(0)
                  .AsString(),
              "1234567");
    // Loading it clears what the category does not carry.
    ASSERT_TRUE(diretor.CarregaPorChave(diretor.Vinculo().Chave));
    EXPECT_EQ(diretor.Ctps, "");

    // Every link of the CNPJ employer goes, and the workers left without links; the domestic
    // employer's link and worker stay.
    ASSERT_TRUE(a.Exclui(true));
    EXPECT_EQ(Conta(db(), "SELECT COUNT(*) FROM QMDTBG04_VINCULO_EMPREGATICIO"), 1);
    EXPECT_EQ(Conta(db(), "SELECT COUNT(*) FROM QMDTBG06_INFORMACAO_RESCISAO"), 1);
    EXPECT_EQ(Conta(db(), "SELECT COUNT(*) FROM QMDTBG03_EMPREGADO"), 1);
    EXPECT_EQ(Conta(db(), "SELECT NU_PIS FROM QMDTBG03_EMPREGADO"), c.PisNumero());
}

TEST_F(VinculoTest, InclusaoQueFalhaNaoDeixaNada) {
    // A stray termination row with the link's key makes the last insert fail.
    TTrabalhador t(db());
    Preenche(t, kPis1);
    // Inserted before Inclui, so the termination row, written last, collides with it.
    db().ExecSQL("INSERT INTO QMDTBG06_INFORMACAO_RESCISAO (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NU_PIS, NU_CATEGORIA, "
                 "DT_ADMISSAO_VINCULO) VALUES (?, ?, ?, ?, ?)",
                 ParametrosChave(t.Vinculo().Chave));
    // Inclui throws and leaves code 0144. No transaction stays open, and no worker or link row
    // remains.
    EXPECT_ANY_THROW(t.Inclui());
    EXPECT_EQ(t.CodigoMensagem(), "0144");
    EXPECT_FALSE(db().InTransaction());
    EXPECT_EQ(teste::ContaLinhas(db(), "QMDTBG03_EMPREGADO"), 0);
    EXPECT_EQ(teste::ContaLinhas(db(), "QMDTBG04_VINCULO_EMPREGATICIO"), 0);
}

TEST_F(VinculoTest, BuscasPorNomeEmpresaEChavesDigitadas) {
    TTrabalhador a(db()), b(db());
    Preenche(a, kPis1);
    a.Nome = "ANA PAULA";
    Preenche(b, kPis2, true);
    b.Nome = "MARIA DA PENHA";
    ASSERT_TRUE(a.Inclui());
    ASSERT_TRUE(b.Inclui());

    TTrabalhador t(db());
    t.DefineTabelas(tabelas_);
    // Part of the name finds the worker: "PAULA" matches "ANA PAULA", and "A" below matches both
    // names.
    ASSERT_TRUE(t.CarregaPorNome("PAULA"));
    EXPECT_EQ(t.Nome, "ANA PAULA");
    EXPECT_EQ(t.QuantidadeRegistros(), 1);
    // "%" and "_" typed by the user are plain characters.
    EXPECT_FALSE(t.CarregaPorNome("%"));
    EXPECT_FALSE(t.CarregaPorNome("AN_"));
    ASSERT_TRUE(t.CarregaPorNome("A"));
    EXPECT_EQ(t.QuantidadeRegistros(), 2);

    // Employer type and number come as text. Campo reads a joined column, here the employer's
    // name.
    ASSERT_TRUE(t.CarregaPorEmpresa("2", std::to_string(kCeiDomestico)));
    EXPECT_EQ(t.Nome, "MARIA DA PENHA");
    EXPECT_EQ(t.Campo("NO_RAZAO_SOCIAL").AsString(), "FAMILIA TESTE");
    // Texts that are not numbers find nothing and reach no query.
    EXPECT_FALSE(t.CarregaPorEmpresa("2", "1 OR 1=1"));
    // Refused before any message is set, so the code stays empty.
    EXPECT_TRUE(t.CodigoMensagem().empty());
    EXPECT_FALSE(t.CarregaPorPis("1200000001' OR '1'='1"));
    // A PIS with non-digits finds nothing and leaves no current record.
    EXPECT_TRUE(t.Fim());
    ASSERT_TRUE(t.CarregaTodos());
    EXPECT_EQ(t.QuantidadeRegistros(), 2);
}

// Four stored links, two of which fail. ValidaVinculos must report each code, flag only the
// failing links, take them out of the collection and record one finding each.
TEST_F(VinculoTest, PassoDeConsistenciaMarcaExatamenteOsInconsistentes) {
    // Fills, changes and inserts one worker, then returns the link's key for the expectations.
    auto inclui = [&](const std::string& pis, bool domestico, const std::function<void(TTrabalhador&)>& muda) {
        TTrabalhador t(db());
        Preenche(t, pis, domestico);
        if (muda) muda(t);
        EXPECT_TRUE(t.Inclui());
        return t.Vinculo().Chave;
    };
    const ChaveVinculo valido = inclui(kPis1, false, nullptr);
    const ChaveVinculo cboErrado = inclui(kPis2, false, [](TTrabalhador& t) { t.Vinculo().Cbo = "999999"; });
    // Category 5 has no CTPS: the pass must not pad the blanks into a number it then refuses.
    const ChaveVinculo diretor = inclui(kPis3, false, [](TTrabalhador& t) {
        t.Vinculo().Chave.Categoria = 5;
        t.Ctps = t.SerieCtps = "";
    });
    const ChaveVinculo movimentoDesconhecido = inclui(kPis4, true, [](TTrabalhador& t) {
        t.Ctps = "123";  // short numbers are padded, not refused
        t.SerieCtps = "7";
    });
    // Every link starts at state 1 with flag S, so the pass must both set and clear the flag.
    // Movement Z9 is written straight to the table after the insert.
    db().ExecSQL("UPDATE QMDTBG04_VINCULO_EMPREGATICIO SET IC_ESTADO_MOVIMENTO = 1, IC_VALIDACAO_VINCULO = 'S'");
    db().ExecSQL("UPDATE QMDTBG04_VINCULO_EMPREGATICIO SET CO_MOVIMENTACAO = 'Z9' WHERE NU_PIS = ?",
                 {static_cast<long long>(movimentoDesconhecido.Pis)});

    TVinculo v(db());
    v.DefineTabelas(tabelas_);
    ASSERT_TRUE(v.CarregaTodos());
    EXPECT_EQ(v.QuantidadeRegistros(), 4);  // also the link whose movement code is unknown
    ResultadoValidacao r;
    std::map<int64_t, std::string> codigos;
    // The callback receives each link with its code, and codes are kept by PIS. r.Registrado
    // reports that findings were recorded.
    ASSERT_TRUE(v.ValidaVinculos(true, nullptr, r, [&](TVinculo& l, const std::string& c) { codigos[l.Chave.Pis] = c; }));
    EXPECT_TRUE(r.Registrado);
    // CBO 999999 gives 0337 and movement Z9 gives 0338. The category-5 link without CTPS and the
    // padded CTPS both pass.
    const std::map<int64_t, std::string> esperado = {
        {valido.Pis, ""}, {cboErrado.Pis, "0337"}, {diretor.Pis, ""}, {movimentoDesconhecido.Pis, "0338"}};
    EXPECT_EQ(codigos, esperado);

    auto linha = db().Query("SELECT NU_PIS, IC_VALIDACAO_VINCULO, IC_ESTADO_MOVIMENTO FROM QMDTBG04_VINCULO_EMPREGATICIO "
                            "ORDER BY NU_PIS");
    for (linha->First(); !linha->Eof(); linha->Next()) {
        // Failing links get flag S and state 0; the others get N and keep state 1.
        const bool inconsistente = !esperado.at(linha->Field(0).AsInt64()).empty();
        EXPECT_EQ(linha->Field(1).AsString(), inconsistente ? "S" : "N");
        EXPECT_EQ(linha->Field(2).AsInteger(), inconsistente ? 0 : 1);  // out of the collection
    }
    // One finding per failing link, ordered by message. 337 is for kPis2, with the responsible
    // employer's number, kCnpj's name and file kind naRescisao; 338 follows.
    auto achados = db().Query("SELECT NU_MENSAGEM, CO_PIS_INCONSISTENCIA, NU_INSCRICAO_RSPNL_INCNA, NO_RAZAO_SOCIAL, "
                              "NU_ARQUIVO FROM QMDTBG18_INCONSISTENCIA_ARQUIVO ORDER BY NU_MENSAGEM");
    ASSERT_EQ(achados->RecordCount(), 2);
    EXPECT_EQ(achados->Field(0).AsInteger(), 337);
    EXPECT_EQ(achados->Field(1).AsString(), kPis2);
    EXPECT_EQ(ParaInteiro64(achados->Field(2).AsString()), kCnpjResponsavel);
    EXPECT_EQ(achados->Field(3).AsString(), "COMERCIO TESTE");
    EXPECT_EQ(achados->Field(4).AsInteger(), naRescisao);
    achados->Next();
    EXPECT_EQ(achados->Field(0).AsInteger(), 338);

    // The flag of every link at once, and participants out of the collection.
    db().ExecSQL("UPDATE QMDTBG04_VINCULO_EMPREGATICIO SET IC_ESTADO_MOVIMENTO = 1");
    // With states back at 1, GravaValidacao(true, true) sets flag S on all four links and moves
    // their state from 1 to 0.
    ASSERT_TRUE(v.GravaValidacao(true, true));
    EXPECT_EQ(Conta(db(), "SELECT COUNT(*) FROM QMDTBG04_VINCULO_EMPREGATICIO WHERE IC_VALIDACAO_VINCULO = 'S' "
                          "AND IC_ESTADO_MOVIMENTO = 0"),
              4);
}

// The pass reads workers, termination rows and employers an employer at a time; every link must
// get the code, the flag, the state and the record it gets when read on its own. The links
// cover the rules that look at those rows and at other tables, rows the batch lacks, and every
// stored flag and state.
TEST_F(VinculoTest, PassoPorEmpregadorDaOMesmoResultadoQueVinculoAVinculo) {
    // A change to the link before the insert and a change to stored rows after it; either may be
    // null.
    struct Variante {
        const char* nome;
        bool domestico;
        std::function<void(TTrabalhador&)> muda;
        std::function<void(const ChaveVinculo&)> depois;  // stored rows changed after the insert
    };
    // Runs a command with the key filter appended, bound to the link's key.
    auto sql = [](const char* comando) {
        return [comando](const ChaveVinculo& k) { db().ExecSQL(std::string(comando) + FiltroChaveVinculo(""), ParametrosChave(k)); };
    };
    // The code list checked further down must come out of at least one of these links.
    const std::vector<Variante> variantes = {
        {"válido", false, nullptr, nullptr},
        {"doméstico válido", true, nullptr, nullptr},
        {"categoria 1 no empregador doméstico", true,
         [](TTrabalhador& t) {
             t.Vinculo().Chave.Categoria = 1;
             t.Vinculo().Cbo = "002238";
             t.Vinculo().Movimentacao = "I1";
         },
         nullptr},
        {"doméstico no empregador rural", true, [](TTrabalhador& t) { t.Vinculo().Chave.Inscricao = kCeiRural; }, nullptr},
        {"categoria 5 com saldo informado", false,
         [](TTrabalhador& t) {
             t.Vinculo().Chave.Categoria = 5;
             t.Ctps = t.SerieCtps = "";
             t.Vinculo().Rescisao().OrigemSaldo = "E";
         },
         nullptr},
        {"I3 com saldo", false,
         [](TTrabalhador& t) {
             t.Vinculo().Movimentacao = "I3";
             t.Vinculo().Rescisao().SaldoRescisorio = 10;
         },
         nullptr},
        {"admitido noutro empregador antes de nascer", false, nullptr,
         [](const ChaveVinculo& k) {
             // A second link of the same PIS at the rural employer, admitted on 01/01/1969, before
             // the 1970 birth. It is not in guardado, and the two rounds add two such links.
             db().ExecSQL("INSERT INTO QMDTBG04_VINCULO_EMPREGATICIO (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NU_PIS, "
                          "NU_CATEGORIA, DT_ADMISSAO_VINCULO, CO_MOVIMENTACAO) VALUES (2, ?, ?, 1, ?, 'I1')",
                          {static_cast<long long>(kCeiRural), static_cast<long long>(k.Pis), Parametro::Data(D(1, 1, 1969))});
         }},
        {"complemento depois do desligamento", false, nullptr,
         [](const ChaveVinculo& k) {
             // A complement of 07/2020, after the 06/2020 termination, gives 0441; the next
             // variant's 06/2020 passes.
             Parametros p = ParametrosChave(k);
             p.insert(p.end(), {2020, 7});
             db().ExecSQL("INSERT INTO QMDTBG07_COMPLEMENTO_SALDO (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NU_PIS, "
                          "NU_CATEGORIA, DT_ADMISSAO_VINCULO, NU_COMPLEMENTO, AA_COMPETENCIA, MM_COMPETENCIA) "
                          "VALUES (?, ?, ?, ?, ?, 1, ?, ?)",
                          p);
         }},
        {"complemento do mês do desligamento", false, nullptr,
         [](const ChaveVinculo& k) {
             Parametros p = ParametrosChave(k);
             p.insert(p.end(), {2020, 6});
             db().ExecSQL("INSERT INTO QMDTBG07_COMPLEMENTO_SALDO (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NU_PIS, "
                          "NU_CATEGORIA, DT_ADMISSAO_VINCULO, NU_COMPLEMENTO, AA_COMPETENCIA, MM_COMPETENCIA) "
                          "VALUES (?, ?, ?, ?, ?, 1, ?, ?)",
                          p);
         }},
        {"banco gravado com um dígito", false, nullptr,
         sql("UPDATE QMDTBG04_VINCULO_EMPREGATICIO SET NU_BANCO_CONTA = '1', NU_AGENCIA_CONTA = '123', "
             "NU_CONTA_BANCARIA = '456' WHERE ")},
        {"sem linha do trabalhador", false, nullptr,
         [](const ChaveVinculo& k) {
             // Removes the worker row, so the pass meets a link whose worker is missing.
             db().ExecSQL("DELETE FROM QMDTBG03_EMPREGADO WHERE NU_PIS = ?", {static_cast<long long>(k.Pis)});
         }},
        {"sem linha da rescisão", false, nullptr, sql("DELETE FROM QMDTBG06_INFORMACAO_RESCISAO WHERE ")},
        {"movimentação desconhecida", false, nullptr,
         sql("UPDATE QMDTBG04_VINCULO_EMPREGATICIO SET CO_MOVIMENTACAO = 'Z9' WHERE ")},
        {"CTPS curta", false,
         [](TTrabalhador& t) {
             t.Ctps = "123";
             t.SerieCtps = "7";
         },
         nullptr},
        {"nome inválido", false, [](TTrabalhador& t) { t.Nome = "J SILVA"; }, nullptr},
        {"CPF errado", false, [](TTrabalhador& t) { t.Cpf = "12345678900"; }, nullptr},
        {"remuneração abaixo do mínimo", false, [](TTrabalhador& t) { t.Vinculo().Rescisao().RemuneracaoAnterior = 1; },
         nullptr},
    };
    // Each variant twice, with the flags and states of the links in turn.
    const char* flags[] = {nullptr, "S", "N"};
    std::map<ChaveVinculo, std::pair<const char*, int>> guardado;  // flag and state before the pass
    int n = 0;
    for (int volta = 0; volta < 2; ++volta)
        for (const Variante& var : variantes) {
            TTrabalhador t(db());
            // Base 1300000000 + n keeps every PIS distinct across the 34 links of the two rounds.
            Preenche(t, Pis(std::to_string(1300000000 + n)), var.domestico);
            if (var.muda) var.muda(t);
            ASSERT_TRUE(t.Inclui()) << var.nome;
            const ChaveVinculo k = t.Vinculo().Chave;
            if (var.depois) var.depois(k);
            // n % 3 walks the flags NULL, S, N and (n / 3) % 3 the states 0, 1, 2, so every run of
            // nine links covers all nine pairs; for example, n = 4 gets S with state 1.
            guardado[k] = {flags[n % 3], (n / 3) % 3};
            ++n;
        }
    // Clears the findings and writes each link's planned flag (NULL for none) and state back, so
    // every pass starts from the same stored rows.
    auto restaura = [&] {
        db().ExecSQL("DELETE FROM QMDTBG18_INCONSISTENCIA_ARQUIVO");
        for (const auto& [k, g] : guardado) {
            // Flag and state come first, then the key fields in the order FiltroChaveVinculo
            // expects.
            Parametros p = {g.first ? Parametro(g.first) : Parametro::Nulo(), g.second};
            for (auto& c : ParametrosChave(k)) p.push_back(c);
            db().ExecSQL("UPDATE QMDTBG04_VINCULO_EMPREGATICIO SET IC_VALIDACAO_VINCULO = ?, "
                         "IC_ESTADO_MOVIMENTO = ? WHERE " + FiltroChaveVinculo(""),
                         p);
        }
    };
    restaura();

    // Each link read and checked on its own.
    using Resultado = std::tuple<std::string, std::string, std::string>;  // code, worker, employer
    // A readable key used as the map key, so a mismatch shows which link differs.
    auto texto = [](const ChaveVinculo& k) {
        return std::to_string(k.TipoInscricao) + "/" + std::to_string(k.Inscricao) + "/" + std::to_string(k.Pis) + "/" +
               std::to_string(k.Categoria) + "/" + FormataDataHora("dd/mm/yyyy", k.Admissao);
    };
    std::map<std::string, Resultado> esperado;
    // The closing inconsistency of each inconsistent link: PIS, code, worker, employer.
    std::multiset<std::tuple<int64_t, int, std::string, std::string>> registrosEsperados;
    // The reference result: every stored link is loaded and checked on its own with
    // ValidaVinculoAtual. Its code, worker name and employer name are what the passes must
    // reproduce.
    TVinculo sozinho(db());
    sozinho.DefineTabelas(tabelas_);
    ASSERT_TRUE(sozinho.CarregaTodos());
    for (sozinho.PrimeiroRegistro(); !sozinho.Fim(); sozinho.ProximoRegistro()) {
        const Resultado e{sozinho.ValidaVinculoAtual(), sozinho.Trabalhador().Nome, sozinho.Empresa().RazaoSocial};
        esperado[texto(sozinho.Chave)] = e;
        if (!std::get<0>(e).empty())
            registrosEsperados.insert({sozinho.Chave.Pis, std::stoi(std::get<0>(e)), std::get<1>(e), std::get<2>(e)});
    }
    // guardado covers the links the test inserted; the extra two are the before-birth links at the
    // rural employer.
    ASSERT_EQ(esperado.size(), guardado.size() + 2);  // and the two links admitted before birth
    std::set<std::string> codigos;
    for (const auto& [k, e] : esperado) codigos.insert(std::get<0>(e));
    // Each listed code must come from some link, so the variants really exercise those rules; ""
    // requires at least one passing link.
    for (const char* c : {"", "0431", "0424", "0481", "0483", "0443", "0441", "0032", "0109", "0338", "0093", "0038"})
        EXPECT_TRUE(codigos.count(c)) << "nenhum vínculo deu " << c;

    // The pass over the loaded links, and over every link an employer at a time.
    for (bool todos : {false, true}) {
        SCOPED_TRACE(todos ? "ValidaTodos" : "ValidaVinculos");
        // Restored before each pass, so the second pass does not start from the first's flags,
        // states and findings.
        restaura();
        TVinculo v(db());
        v.DefineTabelas(tabelas_);
        std::map<std::string, Resultado> obtido;
        ResultadoValidacao r;
        auto ouve = [&](TVinculo& l, const std::string& c) {
            obtido[texto(l.Chave)] = {c, l.Trabalhador().Nome, l.Empresa().RazaoSocial};
        };
        // ValidaTodos does its own loading; ValidaVinculos needs CarregaTodos first.
        if (todos) {
            ASSERT_TRUE(v.ValidaTodos(true, nullptr, r, ouve));
        } else {
            ASSERT_TRUE(v.CarregaTodos());
            ASSERT_TRUE(v.ValidaVinculos(true, nullptr, r, ouve));
        }
        EXPECT_EQ(obtido, esperado);

        auto linhas = db().Query("SELECT NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NU_PIS, NU_CATEGORIA, DT_ADMISSAO_VINCULO, "
                                 "IC_VALIDACAO_VINCULO, IC_ESTADO_MOVIMENTO FROM QMDTBG04_VINCULO_EMPREGATICIO");
        for (linhas->First(); !linhas->Eof(); linhas->Next()) {
            const ChaveVinculo k{linhas->Field(0).AsInteger(), linhas->Field(1).AsInt64(), linhas->Field(2).AsInt64(),
                                 linhas->Field(3).AsInteger(), linhas->Field(4).AsDateTime()};
            SCOPED_TRACE(texto(k));
            const bool inconsistente = !std::get<0>(esperado.at(texto(k))).empty();
            // Links not in guardado, the before-birth ones, were inserted with no state and count
            // as 0.
            const int antes = guardado.count(k) ? guardado.at(k).second : 0;
            EXPECT_EQ(linhas->Field(5).AsString(), inconsistente ? "S" : "N");
            // Only a failing link in state emParticipante changes state, to 0; every other link
            // keeps its stored state.
            EXPECT_EQ(linhas->Field(6).AsInteger(), inconsistente && antes == emParticipante ? 0 : antes);
        }
        std::multiset<std::tuple<int64_t, int, std::string, std::string>> registros;
        auto achados = db().Query("SELECT CO_PIS_INCONSISTENCIA, NU_MENSAGEM, NO_EMPREGADO, NO_RAZAO_SOCIAL "
                                  "FROM QMDTBG18_INCONSISTENCIA_ARQUIVO");
        // Names are trimmed with Apara and the PIS compared as a number before matching the
        // expected findings.
        for (achados->First(); !achados->Eof(); achados->Next())
            registros.insert({ParaInteiro64(achados->Field(0).AsString()), achados->Field(1).AsInteger(),
                              std::string(Apara(achados->Field(2).AsString())),
                              std::string(Apara(achados->Field(3).AsString()))});
        EXPECT_EQ(registros, registrosEsperados);
    }
}

// Four links. Recomputation by employer must touch only kCnpj links and must keep a declared
// balance and a closed link. The single-link call must also replace a declared balance when an
// account has one.
TEST_F(VinculoTest, SaldosRecalculadosSoNoEscopoEPoupandoDeclaradosEFechados) {
    struct Linha {
        std::string pis;
        bool domestico;
        const char* origem;
        double saldo;
        int estado;
    };
    const std::vector<Linha> linhas = {
        {kPis1, false, "N", 0, 0},    // accounts: recomputed
        {kPis2, false, "E", 300, 0},  // declared by the employer, no account balance
        {kPis3, false, "C", 80, 2},   // closed: keeps what was sent
        {kPis4, true, "N", 0, 0},     // another employer
    };
    std::vector<ChaveVinculo> chaves;
    for (const Linha& l : linhas) {
        TTrabalhador t(db());
        Preenche(t, l.pis, l.domestico);
        t.Vinculo().Rescisao().OrigemSaldo = l.origem;
        t.Vinculo().Rescisao().SaldoRescisorio = l.saldo;
        ASSERT_TRUE(t.Inclui());
        chaves.push_back(t.Vinculo().Chave);
        // The state is written after the insert. JAM 5 on every row shows which rows a
        // recomputation clears.
        Parametros p = {l.estado};
        const Parametros k = ParametrosChave(chaves.back());
        p.insert(p.end(), k.begin(), k.end());
        db().ExecSQL("UPDATE QMDTBG04_VINCULO_EMPREGATICIO SET IC_ESTADO_MOVIMENTO = ? WHERE " + FiltroChaveVinculo(""), p);
        db().ExecSQL("UPDATE QMDTBG06_INFORMACAO_RESCISAO SET VR_JAM_SALDO_RESCISORIO = 5 WHERE " +
                         FiltroChaveVinculo(""),
                     ParametrosChave(chaves.back()));
    }
    // One account row of the link: account number, PIS situation and balance.
    auto conta = [&](const ChaveVinculo& c, int numero, int situacaoPis, double saldo) {
        Parametros p = ParametrosChave(c);
        p.insert(p.end(), {numero, situacaoPis, Parametro::Dinheiro(saldo)});
        db().ExecSQL("INSERT INTO QMDTBG10_CONTA_EMPREGADO_FGTS (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NU_PIS, NU_CATEGORIA, "
                     "DT_ADMISSAO_VINCULO, NU_EMPREGADO_KORVA, NU_SITUACAO_PIS, VR_SALDO_RESCISORIO) "
                     "VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                     p);
    };
    conta(chaves[0], 1, 1, 100);
    conta(chaves[0], 2, 2, 50);  // PIS situation 2 does not count in the balance
    conta(chaves[2], 1, 1, 999);
    conta(chaves[3], 1, 1, 40);
    // Formats origin, balance and JAM as "origin:balance:JAM" with comma decimals, such as
    // "C:100,00:5,00".
    auto saldo = [&](const ChaveVinculo& c) {
        TRescisao r(db());
        EXPECT_TRUE(r.CarregaPorChave(c));
        return r.OrigemSaldo + ":" + FormataValor(r.SaldoRescisorio) + ":" + FormataValor(r.JamSaldo);
    };

    TTrabalhador t(db());
    // For employer 1/kCnpj: chaves[0] goes from N to C with 100, because the 50 is excluded.
    // chaves[1] keeps its declared 300 with no account, and chaves[2], in state 2, keeps its 80
    // despite an account of 999. JAM stays 5 on all of them.
    ASSERT_TRUE(t.AtualizaSaldosConta(1, kCnpj));
    EXPECT_EQ(saldo(chaves[0]), "C:100,00:5,00");
    EXPECT_EQ(saldo(chaves[1]), "E:300,00:5,00");
    EXPECT_EQ(saldo(chaves[2]), "C:80,00:5,00");
    EXPECT_EQ(saldo(chaves[3]), "N:0,00:5,00");  // other employer: untouched

    // The key-list form reaches chaves[3] at the other employer: C with 40.
    ASSERT_TRUE(t.AtualizaSaldosConta(std::vector<ChaveVinculo>{chaves[3]}));
    EXPECT_EQ(saldo(chaves[3]), "C:40,00:5,00");

    // One link: no account balance clears the balance and its JAM, but leaves a declared one;
    // an account with a balance replaces a declared one.
    db().ExecSQL("DELETE FROM QMDTBG10_CONTA_EMPREGADO_FGTS WHERE NU_PIS = ?", {static_cast<long long>(chaves[0].Pis)});
    // With no account rows left, chaves[0] returns to N, with balance and JAM both 0.
    ASSERT_TRUE(t.AtualizaSaldoConta(chaves[0]));
    EXPECT_EQ(saldo(chaves[0]), "N:0,00:0,00");
    ASSERT_TRUE(t.AtualizaSaldoConta(chaves[1]));
    EXPECT_EQ(saldo(chaves[1]), "E:300,00:5,00");
    // An account of 70 for the declared link: the employer-wide call keeps E:300, but the
    // single-link call replaces it with C:70. The closed link keeps 80 either way.
    conta(chaves[1], 1, 1, 70);
    ASSERT_TRUE(t.AtualizaSaldosConta(1, kCnpj));
    EXPECT_EQ(saldo(chaves[1]), "E:300,00:5,00");
    ASSERT_TRUE(t.AtualizaSaldoConta(chaves[1]));
    EXPECT_EQ(saldo(chaves[1]), "C:70,00:5,00");
    ASSERT_TRUE(t.AtualizaSaldoConta(chaves[2]));
    EXPECT_EQ(saldo(chaves[2]), "C:80,00:5,00");
}
