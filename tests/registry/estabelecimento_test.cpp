// Establishments against the delivered database: the validation rules, the employer's
// inserts, lists and delete, and the moves of the responsible-party role.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/Datas.h"
#include "core/Validacao.h"
#include "registry/TEmpresa.h"
#include "registry/TResponsavel.h"
#include "registry/TTabelasReferencia.h"
#include "support/BancoTeste.h"

using namespace quil;

namespace {

// Builds valid registrations by appending computed check digits: a 12-digit CNPJ base becomes 14
// characters and an 11-digit CEI base 12, the lengths the tests below rely on when they replace
// the last character.
std::string Cnpj(const std::string& base12) { return base12 + CalculaDigitosCNPJ(base12); }
std::string Cei(const std::string& base11) { return base11 + CalculaDigitoCEI(base11); }

// A and B serve as employers and C only as a responsible party; all three have correct check
// digits.
const std::string kCnpjA = Cnpj("112223330001");
const std::string kCnpjB = Cnpj("445556660001");
const std::string kCnpjC = Cnpj("778889990001");
const std::string kCei = Cei("12345678901");

class Estabelecimentos : public ::testing::Test {
protected:
    // Runs once per test suite; Responsavel inherits it, so its tests get their own database and
    // tables. The tables are loaded before any test calls DefineTabelas.
    static void SetUpTestSuite() {
        banco_ = new teste::BancoTemporario();
        tabelas_ = new TTabelasReferencia();
        tabelas_->Carrega(banco_->db());
    }
    // Deletes the tables before the database they were loaded from.
    static void TearDownTestSuite() {
        delete tabelas_;
        delete banco_;
    }
    // Clears every table after each test, the per-link tables first and then workers, employers
    // and the opening row, so each test starts empty and may insert the same registrations again.
    void TearDown() override {
        for (const char* t : {"QMDTBG10_CONTA_EMPREGADO_FGTS", "QMDTBG07_COMPLEMENTO_SALDO", "QMDTBG06_INFORMACAO_RESCISAO",
                              "QMDTBG05_ALTERACAO_CADASTRAL", "QMDTBG04_VINCULO_EMPREGATICIO", "QMDTBG03_EMPREGADO",
                              "QMDTBG02_EMPRESA", "QMDTBG01_ABERTURA_RECOLHIMENTO"})
            db().ExecSQL(std::string("DELETE FROM ") + t);
    }
    static TIbxUtils& db() { return banco_->db(); }

    // A complete, valid employer.
    static void Preenche(TEstabelecimento& e, int tipo, const std::string& numero, const std::string& razao) {
        e.DefineTabelas(tabelas_);
        e.TipoInscricao = tipo;
        e.Inscricao = numero;
        e.RazaoSocial = razao;
        e.DDD = "21";
        e.Telefone = "22334455";
        e.Endereco().Logradouro = "RUA DAS FLORES 100";
        e.Endereco().Bairro = "CENTRO";
        e.Endereco().Cidade = "RIO DE JANEIRO";
        e.Endereco().CEP = "01001000";
        e.Endereco().UF = "RJ";
    }
    // FPAS 868 goes with CEI and 507 with CNPJ, since 868 under a CNPJ fails with 0226. On failure
    // the message code is printed and only this helper returns.
    static void IncluiEmpregador(int tipo, const std::string& numero, const std::string& razao) {
        TEmpresa e(db());
        Preenche(e, tipo, numero, razao);
        e.Simples = 1;
        e.CNAE = "0111301";
        e.FPAS = tipo == kTipoInscricaoCEI ? "868" : "507";
        ASSERT_TRUE(e.IncluiEmpresa()) << e.CodigoMensagem();
    }
    // Reads the employer row's role letter, or '-' when no row exists; the tests expect 'E' for
    // employer only, 'R' for responsible only and 'A' for both.
    static std::string Papel(int tipo, const std::string& numero) {
        auto r = db().Query("SELECT IC_ESTADO_EMPRESA FROM QMDTBG02_EMPRESA WHERE NU_TIPO_INSO_EMPRA = ? AND NU_INSCRICAO = ?",
                            {tipo, std::stoll(numero)});
        return r->IsEmpty() ? "-" : r->Field(0).AsString();
    }
    // A link with a row in every table of a link.
    static void InsereVinculo(int tipo, const std::string& numero, long long pis, int categoria) {
        const Parametros k{tipo, std::stoll(numero), pis, categoria, Parametro::Data(EncodeDate(2010, 3, 1))};
        db().ExecSQL("UPDATE OR INSERT INTO QMDTBG03_EMPREGADO (NU_PIS, NO_EMPREGADO) VALUES (?, 'JOSE DA SILVA') MATCHING (NU_PIS)",
                     {pis});
        db().ExecSQL("INSERT INTO QMDTBG04_VINCULO_EMPREGATICIO (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NU_PIS, NU_CATEGORIA,"
                     " DT_ADMISSAO_VINCULO) VALUES (?, ?, ?, ?, ?)", k);
        db().ExecSQL("INSERT INTO QMDTBG06_INFORMACAO_RESCISAO (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NU_PIS, NU_CATEGORIA,"
                     " DT_ADMISSAO_VINCULO) VALUES (?, ?, ?, ?, ?)", k);
        db().ExecSQL("INSERT INTO QMDTBG07_COMPLEMENTO_SALDO (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NU_PIS, NU_CATEGORIA,"
                     " DT_ADMISSAO_VINCULO, NU_COMPLEMENTO, AA_COMPETENCIA, MM_COMPETENCIA) VALUES (?, ?, ?, ?, ?, 1, 2010, 5)", k);
        db().ExecSQL("INSERT INTO QMDTBG05_ALTERACAO_CADASTRAL (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NU_PIS, NU_CATEGORIA,"
                     " DT_ADMISSAO_VINCULO, NU_TIPO_ALTERACAO, NU_EMPREGADO_KORVA_ALT_CDSTL, IC_CONFIRMACAO)"
                     " VALUES (?, ?, ?, ?, ?, 406, 7, 'N')", k);
        db().ExecSQL("INSERT INTO QMDTBG10_CONTA_EMPREGADO_FGTS (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NU_PIS, NU_CATEGORIA,"
                     " DT_ADMISSAO_VINCULO, NU_EMPREGADO_KORVA, NU_SITUACAO_CONTA_EMPREGADO, VR_SALDO_RESCISORIO)"
                     " VALUES (?, ?, ?, ?, ?, 7, 1, 100.50)", k);
    }
    // Counts a table's rows for one employer; the table name is joined into the SQL, and every
    // call passes a fixed name.
    static long long Conta(const std::string& tabela, int tipo, const std::string& numero) {
        return db().Query("SELECT COUNT(*) FROM " + tabela + " WHERE NU_TIPO_INSO_EMPRA = ? AND NU_INSCRICAO = ?",
                          {tipo, std::stoll(numero)})->Field(0).AsInt64();
    }

    static teste::BancoTemporario* banco_;
    static TTabelasReferencia* tabelas_;
};

// Out-of-class definitions of the suite's static pointers; they stay null until SetUpTestSuite.
teste::BancoTemporario* Estabelecimentos::banco_ = nullptr;
TTabelasReferencia* Estabelecimentos::tabelas_ = nullptr;

// One rule applied to one value: the code it leaves ("" when valid).
struct CasoRegra {
    const char* nome;
    // Runs one rule on a fresh TEmpresa and returns the message code it leaves.
    std::function<std::string(TEmpresa&)> aplica;
    std::string esperado;
};

// Discards the rule's bool and keeps only its message code, so a case states its outcome as one
// string.
std::string Regra(TEmpresa& e, bool (TEmpresa::*regra)()) {
    (e.*regra)();
    return e.CodigoMensagem();
}

TEST_F(Estabelecimentos, RegrasDeCadaCampo) {
    using E = TEmpresa;
    // Each factory captures its inputs and returns a closure that sets only the fields its rule
    // reads, then runs that rule on the TEmpresa the loop supplies.
    auto tipo = [](int t) { return [t](E& e) { e.TipoInscricao = t; return Regra(e, &E::ValidaTipoInscricao); }; };
    auto inscricao = [](int t, std::string n) {
        return [t, n](E& e) { e.TipoInscricao = t; e.Inscricao = n; return Regra(e, &E::ValidaInscricao); };
    };
    // flag is passed to ValidaRazaoSocial; with it double blanks are refused, and without it only
    // triple blanks are, as the razão cases show.
    auto razao = [](std::string r, bool flag) {
        return [r, flag](E& e) { e.RazaoSocial = r; e.ValidaRazaoSocial(flag); return e.CodigoMensagem(); };
    };
    auto ddd = [](std::string d) { return [d](E& e) { e.DDD = d; return Regra(e, &E::ValidaDDD); }; };
    auto fone = [](std::string t) { return [t](E& e) { e.Telefone = t; return Regra(e, &E::ValidaTelefone); }; };
    auto email = [](std::string m) { return [m](E& e) { e.Email = m; return Regra(e, &E::ValidaEmail); }; };
    // Writes the same text to street, district and city, runs one TEndereco rule and reads the
    // code from the address object, whose codes are two or three digits.
    auto endereco = [](std::string t, bool (TEndereco::*regra)()) {
        return [t, regra](E& e) {
            e.Endereco().Logradouro = e.Endereco().Bairro = e.Endereco().Cidade = t;
            (e.Endereco().*regra)();
            return e.Endereco().CodigoMensagem();
        };
    };
    auto cep = [](std::string c) { return [c](E& e) { e.Endereco().CEP = c; e.Endereco().ValidaCEP(); return e.Endereco().CodigoMensagem(); }; };
    auto uf = [](std::string u) { return [u](E& e) { e.Endereco().UF = u; e.Endereco().ValidaUF(); return e.Endereco().CodigoMensagem(); }; };
    auto cnae = [](std::string c) { return [c](E& e) { e.CNAE = c; return Regra(e, &E::ValidaCNAE); }; };
    // The inscription is always the CEI and only the type varies; 868 under type 1 fails with
    // 0226, so the rule goes by the type field.
    auto fpas = [](std::string f, int t) {
        return [f, t](E& e) { e.FPAS = f; e.TipoInscricao = t; e.Inscricao = kCei; return Regra(e, &E::ValidaFPAS); };
    };
    // The option is checked together with FPAS and registration type, as the codes 0123, 0124,
    // 0126 and 0213 of the SIMPLES cases show.
    auto simples = [](int s, std::string f, int t) {
        return [s, f, t](E& e) { e.Simples = s; e.FPAS = f; e.TipoInscricao = t; return Regra(e, &E::ValidaSimples); };
    };

    // Wrong-digit cases replace the last character with 9, or with 0 if it already is 9, so the
    // number always differs. DDD accepts 21, 11 and 101 but not 1 or 10. The phone rule accepts
    // seven or eight digits with blanks trimmed, and refuses a leading zero or six digits.
    const CasoRegra casos[] = {
        {"tipo 1", tipo(1), ""}, {"tipo 2", tipo(2), ""}, {"tipo 0", tipo(0), "0129"}, {"tipo 3", tipo(3), "0129"},
        {"CNPJ válido", inscricao(1, kCnpjA), ""},
        {"CNPJ dígito errado", inscricao(1, kCnpjA.substr(0, 13) + (kCnpjA[13] == '9' ? "0" : "9")), "0021"},
        {"CNPJ zero", inscricao(1, "00000000000000"), "0021"},
        {"CNPJ longo demais", inscricao(1, "1" + kCnpjA), "0021"},
        {"CEI válido", inscricao(2, kCei), ""},
        {"CEI dígito errado", inscricao(2, kCei.substr(0, 11) + (kCei[11] == '9' ? "0" : "9")), "0018"},
        {"outro tipo passa", inscricao(3, "123"), ""},
        {"razão só brancos", razao("  ", false), "0177"},
        {"razão com dígitos repetidos", razao("COMERCIO 2000 LTDA", false), ""},
        {"razão em minúsculas", razao("Padaria Pao Bom", false), ""},
        {"razão vazia", razao("", false), "0177"},
        {"razão começa com branco", razao(" PADARIA", false), "0177"},
        {"razão com acento", razao("PADARIA SÃO JOSÉ", false), "0177"},
        {"razão com ponto", razao("PADARIA LTDA.", false), "0177"},
        {"razão letra tripla", razao("AAA COMERCIO", false), "0177"},
        {"razão letra tripla sem caixa", razao("AaA COMERCIO", false), "0177"},
        {"razão brancos duplos sem exigência", razao("PADARIA  BOA", false), ""},
        {"razão brancos duplos com exigência", razao("PADARIA  BOA", true), "0177"},
        {"razão brancos triplos", razao("PADARIA   BOA", false), "0177"},
        {"DDD 21", ddd("21"), ""}, {"DDD 11", ddd("11"), ""}, {"DDD 1234", ddd("1234"), ""},
        {"DDD 0", ddd("0"), "0024"}, {"DDD 1", ddd("1"), "0024"}, {"DDD 10", ddd("10"), "0024"},
        {"DDD 20", ddd("20"), "0024"}, {"DDD 90", ddd("90"), "0024"}, {"DDD vazio", ddd(""), "0024"},
        {"DDD letras", ddd("AB"), "0024"},
        // The rule counts zeros in the four-digit form, which refuses 100 ("0100").
        {"DDD 100", ddd("100"), "0024"}, {"DDD 101", ddd("101"), ""},
        {"fone 1234567", fone("1234567"), ""}, {"fone 22334455", fone("22334455"), ""},
        {"fone com brancos", fone(" 1234567 "), ""},
        {"fone 0123456", fone("0123456"), "0128"}, {"fone 123456", fone("123456"), "0128"},
        {"fone 12000000", fone("12000000"), "0128"}, {"fone 00123456", fone("00123456"), "0128"},
        {"fone letras", fone("12A4567"), "0128"}, {"fone vazio", fone(""), "0128"},
        {"email vazio", email(""), ""}, {"email válido", email("contato_rh-1@empresa.com.br"), ""},
        {"email sem arroba", email("contato.empresa.com"), "0065"},
        {"email duas arrobas", email("a@b@empresa.com"), "0065"},
        {"email sem ponto", email("contato@empresa"), "0065"},
        {"email com branco", email("conta to@empresa.com"), "0065"},
        {"email com acento", email("joão@empresa.com"), "0065"},
        {"logradouro válido", endereco("RUA 1000 N 11", &TEndereco::ValidaLogradouro), ""},
        {"logradouro vazio", endereco("", &TEndereco::ValidaLogradouro), "96"},
        {"bairro começa com branco", endereco(" CENTRO", &TEndereco::ValidaBairro), "95"},
        {"bairro branco duplo", endereco("VILA  NOVA", &TEndereco::ValidaBairro), "95"},
        {"cidade letra tripla", endereco("CIDADE AAAB", &TEndereco::ValidaCidade), "94"},
        {"cidade com hífen", endereco("CIDADE-NOVA", &TEndereco::ValidaCidade), "94"},
        {"cidade em minúsculas", endereco("Niteroi", &TEndereco::ValidaCidade), ""},
        {"CEP 01001000", cep("01001000"), ""}, {"CEP 00999999", cep("00999999"), "101"},
        {"CEP 11111111", cep("11111111"), "101"}, {"CEP 20000000", cep("20000000"), "101"},
        {"CEP 80000000", cep("80000000"), "101"}, {"CEP curto", cep("0100100"), "101"},
        {"CEP letras", cep("0100100A"), "101"}, {"CEP vazio", cep(""), "101"},
        {"UF RJ", uf("RJ"), ""}, {"UF vazia", uf(""), "132"}, {"UF XX", uf("XX"), "133"},
        {"CNAE válido", cnae("0111301"), ""}, {"CNAE sem zero à esquerda", cnae("111301"), ""},
        {"CNAE vazio", cnae(""), "0019"}, {"CNAE inexistente", cnae("9999998"), "0140"},
        {"CNAE letras", cnae("01113A1"), "0140"},
        {"FPAS 507 CNPJ", fpas("507", 1), ""}, {"FPAS vazio", fpas("", 1), "0070"},
        {"FPAS inexistente", fpas("999", 1), "0244"}, {"FPAS letras", fpas("5O7", 1), "0244"},
        {"FPAS 868 CEI", fpas("868", 2), ""}, {"FPAS 868 CNPJ", fpas("868", 1), "0226"},
        {"SIMPLES 2 com FPAS 507", simples(2, "507", 1), ""},
        {"SIMPLES 2 com FPAS 868", simples(2, "868", 2), "0123"},
        {"SIMPLES 1 com FPAS 868", simples(1, "868", 2), ""},
        {"SIMPLES 2 com FPAS 582", simples(2, "582", 1), "0124"},
        {"SIMPLES 5 com FPAS 639", simples(5, "639", 1), ""},
        {"SIMPLES 7 inexistente", simples(7, "507", 1), "0213"},
        {"SIMPLES 4 com FPAS 604 e CEI", simples(4, "604", 2), ""},
        {"SIMPLES 4 com FPAS 604 e CNPJ", simples(4, "604", 1), "0126"},
        // Every check runs: option 4 with FPAS 868 fails 0123 and then 0126, which stays.
        {"SIMPLES 4 com FPAS 868", simples(4, "868", 2), "0126"},
    };
    // A fresh TEmpresa per case keeps one case's fields from reaching the next; the reference
    // tables are set because the CNAE, FPAS and SIMPLES cases look values up in them.
    for (const auto& c : casos) {
        TEmpresa e(db());
        e.DefineTabelas(tabelas_);
        e.DefineCodigoMensagem("9999");  // each rule clears the previous outcome
        // The case name is streamed so a failure says which row broke.
        EXPECT_EQ(c.aplica(e), c.esperado) << c.nome;
    }
}

// Rules rewrite the fields they check as well as report: DDD is padded to four digits ('21'
// becomes '0021'), and phone and trailing blanks are trimmed. These rules pass here without
// reference tables.
TEST_F(Estabelecimentos, RegrasReescrevemCampos) {
    TEmpresa e(db());
    e.DDD = "21";
    e.Telefone = " 1234567 ";
    e.RazaoSocial = "PADARIA BOA   ";
    e.Endereco().Cidade = "NITEROI  ";
    EXPECT_TRUE(e.ValidaDDD());
    EXPECT_TRUE(e.ValidaTelefone());
    EXPECT_TRUE(e.ValidaRazaoSocial(true));
    EXPECT_TRUE(e.Endereco().ValidaCidade());
    EXPECT_EQ(e.DDD, "0021");
    EXPECT_EQ(e.Telefone, "1234567");
    EXPECT_EQ(e.RazaoSocial, "PADARIA BOA");
    EXPECT_EQ(e.Endereco().Cidade, "NITEROI");
}

// The contact name is refused with 0097 for the same shapes as the company name: empty, digits,
// accents, double blanks, a letter three times, a leading blank.
TEST_F(Estabelecimentos, ContatoDoResponsavel) {
    const std::pair<const char*, const char*> casos[] = {
        {"MARIA SOUZA", ""}, {"", "0097"}, {"MARIA 2", "0097"}, {"JOSÉ", "0097"}, {"MARIA  SOUZA", "0097"},
        {"AAAB", "0097"}, {" MARIA", "0097"},
    };
    for (const auto& [contato, codigo] : casos) {
        TResponsavel r(db());
        r.Contato = contato;
        r.ValidaContato();
        EXPECT_EQ(r.CodigoMensagem(), codigo) << contato;
    }
}

// ValidaFPAS reads the employer's links from the database at each call, so inserting a link
// changes its outcome without reloading e.
TEST_F(Estabelecimentos, FpasConfereComCategoriasDosVinculos) {
    IncluiEmpregador(kTipoInscricaoCEI, kCei, "CASA DE FAMILIA");
    TEmpresa e(db());
    e.DefineTabelas(tabelas_);
    ASSERT_TRUE(e.CarregaEmpresa(kTipoInscricaoCEI, std::stoll(kCei)));
    EXPECT_TRUE(e.ValidaFPAS());  // 868, CEI, no links

    InsereVinculo(kTipoInscricaoCEI, kCei, 12056789014LL, 6);
    EXPECT_TRUE(e.ValidaFPAS()) << "868 with domestic links only";
    e.FPAS = "507";
    // A category-6 link under FPAS 507 fails with 0429.
    EXPECT_FALSE(e.ValidaFPAS());
    EXPECT_EQ(e.CodigoMensagem(), "0429");

    InsereVinculo(kTipoInscricaoCEI, kCei, 12056789022LL, 1);
    e.FPAS = "868";
    // Back at 868, adding a category-1 link fails with 0432.
    EXPECT_FALSE(e.ValidaFPAS());
    EXPECT_EQ(e.CodigoMensagem(), "0432");
    // Either value of the boolean counts the one category-6 link.
    EXPECT_EQ(e.ContaVinculos(kTipoInscricaoCEI, 6, true, std::stoll(kCei)), 1);
    EXPECT_EQ(e.ContaVinculos(kTipoInscricaoCEI, 6, false, std::stoll(kCei)), 1);
    EXPECT_EQ(e.RazaoSocial, "CASA DE FAMILIA") << "counting leaves the loaded employer alone";
}

TEST_F(Estabelecimentos, IncluiCarregaAlteraEDuplicada) {
    IncluiEmpregador(kTipoInscricaoCNPJ, kCnpjA, "PADARIA BOA");
    TEmpresa e(db());
    // Loading by type and number returns true and sets the fields from the single row found.
    ASSERT_TRUE(e.CarregaEmpresa(kTipoInscricaoCNPJ, std::stoll(kCnpjA)));
    ASSERT_EQ(e.QuantidadeRegistros(), 1);
    EXPECT_EQ(e.Inscricao, kCnpjA);
    EXPECT_EQ(e.InscricaoFormatada(), kCnpjA);
    EXPECT_EQ(e.Estado, "E");
    EXPECT_EQ(e.RazaoSocial, "PADARIA BOA");
    EXPECT_EQ(e.Endereco().CEP, "01001000") << "leading zero of the postal code kept";
    EXPECT_EQ(e.Endereco().UF, "RJ");
    // The CNAE comes back without its leading zero, unlike the CEP.
    EXPECT_EQ(e.CNAE, "111301");
    EXPECT_EQ(e.FPAS, "507");
    EXPECT_EQ(e.Simples, 1);

    e.RazaoSocial = "PADARIA NOVA";
    e.Endereco().Cidade = "NITEROI";
    // AlteraEmpresa writes the changed fields of the loaded row; a second object loaded through
    // Carrega confirms it.
    ASSERT_TRUE(e.AlteraEmpresa());
    TEmpresa outra(db());
    ASSERT_TRUE(outra.Carrega(kTipoInscricaoCNPJ, std::stoll(kCnpjA)));
    EXPECT_EQ(outra.RazaoSocial, "PADARIA NOVA");
    EXPECT_EQ(outra.Endereco().Cidade, "NITEROI");

    TEmpresa dup(db());
    Preenche(dup, kTipoInscricaoCNPJ, kCnpjA, "OUTRA");
    // Including an employer whose registration already exists as an employer fails with 0207.
    EXPECT_FALSE(dup.IncluiEmpresa());
    EXPECT_EQ(dup.CodigoMensagem(), "0207");

    TEmpresa nada(db());
    // A missing employer still returns true, with zero records and blank fields.
    EXPECT_TRUE(nada.CarregaEmpresa(kTipoInscricaoCNPJ, std::stoll(kCnpjB)));
    EXPECT_EQ(nada.QuantidadeRegistros(), 0);
    EXPECT_EQ(nada.RazaoSocial, "");

    TEmpresa cei(db());
    cei.TipoInscricao = kTipoInscricaoCEI;
    cei.Inscricao = kCei;
    EXPECT_EQ(cei.InscricaoFormatada(), kCei);
    // An unknown type formats as '0' whatever the number holds.
    cei.TipoInscricao = 0;
    EXPECT_EQ(cei.InscricaoFormatada(), "0");
}

TEST_F(Estabelecimentos, ListasDeEmpregadores) {
    IncluiEmpregador(kTipoInscricaoCNPJ, kCnpjB, "ZELO 100_ LTDA");
    IncluiEmpregador(kTipoInscricaoCNPJ, kCnpjA, "ALFA 100 LTDA");
    IncluiEmpregador(kTipoInscricaoCEI, kCei, "MARIA DA SILVA");
    TResponsavel r(db());
    Preenche(r, kTipoInscricaoCNPJ, kCnpjC, "CONTADOR RESPONSAVEL");
    r.Contato = "JOAO";
    // C is saved as a responsible party only, so it must not appear in the employer lists.
    ASSERT_TRUE(r.SalvaResponsavel());

    TEmpresa e(db());
    // Employers come back ordered by name: A's first, then the CEI employer's, with B's last.
    ASSERT_TRUE(e.ListaEmpresas());
    ASSERT_EQ(e.QuantidadeRegistros(), 3) << "the responsible party alone is no employer";
    EXPECT_EQ(e.RazaoSocial, "ALFA 100 LTDA");
    e.ProximoRegistro();
    EXPECT_EQ(e.RazaoSocial, "MARIA DA SILVA");

    // Searches the loaded list by numeric value: '00' plus B's 14 digits still matches, and '123'
    // matches nothing.
    ASSERT_TRUE(e.LocalizaInscricao("00" + kCnpjB));  // compared as numbers
    EXPECT_EQ(e.RazaoSocial, "ZELO 100_ LTDA");
    EXPECT_FALSE(e.LocalizaInscricao("123"));

    // The user's text is matched literally: "_" and "%" are not wildcards.
    ASSERT_TRUE(e.ListaPorRazao("100_"));
    // Only B's name holds the literal '100_'; read as a wildcard it would also match A's '100 '.
    ASSERT_EQ(e.QuantidadeRegistros(), 1);
    EXPECT_EQ(e.RazaoSocial, "ZELO 100_ LTDA");
    ASSERT_TRUE(e.ListaPorRazao("%"));
    EXPECT_EQ(e.QuantidadeRegistros(), 0);
    // A quote-laden text is just a name to search for, and it matches nothing.
    ASSERT_TRUE(e.ListaPorRazao("' OR 1=1 --"));
    EXPECT_EQ(e.QuantidadeRegistros(), 0);
    ASSERT_TRUE(e.ListaPorRazao("LTDA"));
    // Two names contain LTDA; the CEI employer's does not.
    EXPECT_EQ(e.QuantidadeRegistros(), 2);

    InsereVinculo(kTipoInscricaoCEI, kCei, 12056789014LL, 6);
    // Only the CEI employer has a link so far.
    ASSERT_TRUE(e.ListaComVinculos());
    ASSERT_EQ(e.QuantidadeRegistros(), 1);
    // The 12-digit CEI is read back as 14 digits with two leading zeros; InscricaoFormatada drops
    // them again.
    EXPECT_EQ(e.Inscricao, "00" + kCei);
    EXPECT_EQ(e.InscricaoFormatada(), kCei);

    // Balances: one account of 100.50 plus one of 20.00; an account in situation 3 is left out.
    InsereVinculo(kTipoInscricaoCEI, kCei, 12056789022LL, 1);
    InsereVinculo(kTipoInscricaoCNPJ, kCnpjA, 12056789030LL, 1);
    // The second CEI account's balance drops to 20, so the CEI employer totals 100.50 + 20 =
    // 120.50.
    db().ExecSQL("UPDATE QMDTBG10_CONTA_EMPREGADO_FGTS SET VR_SALDO_RESCISORIO = 20 WHERE NU_PIS = 12056789022");
    // A's only account moves to situation 3, so A has no balance to list.
    db().ExecSQL("UPDATE QMDTBG10_CONTA_EMPREGADO_FGTS SET NU_SITUACAO_CONTA_EMPREGADO = 3 WHERE NU_PIS = 12056789030");
    // Only the CEI employer has a listed balance: one record, total 120.50.
    ASSERT_TRUE(e.ListaComSaldo(0, true, TOrdemEmpresas::RazaoSocial, 0, 0));
    ASSERT_EQ(e.QuantidadeRegistros(), 1);
    EXPECT_EQ(e.RazaoSocial, "MARIA DA SILVA");
    EXPECT_DOUBLE_EQ(e.SaldoEmpresa, 120.50);
    // Filtering on the PIS of the second CEI worker gives that account's 20.00 alone.
    ASSERT_TRUE(e.ListaComSaldo(0, false, TOrdemEmpresas::Inscricao, 0, 12056789022LL));
    ASSERT_EQ(e.QuantidadeRegistros(), 1);
    EXPECT_DOUBLE_EQ(e.SaldoEmpresa, 20.0);
    // Restricted to employer A, whose single account is in situation 3, nothing is listed.
    ASSERT_TRUE(e.ListaComSaldo(kTipoInscricaoCNPJ, false, TOrdemEmpresas::Nenhuma, std::stoll(kCnpjA), 0));
    EXPECT_EQ(e.QuantidadeRegistros(), 0);
}

TEST_F(Estabelecimentos, ExcluiEmpregadorComDependentesENadaMais) {
    IncluiEmpregador(kTipoInscricaoCNPJ, kCnpjA, "PADARIA BOA");
    IncluiEmpregador(kTipoInscricaoCNPJ, kCnpjB, "MERCADO BOM");
    InsereVinculo(kTipoInscricaoCNPJ, kCnpjA, 12056789014LL, 1);  // worker only here
    InsereVinculo(kTipoInscricaoCNPJ, kCnpjA, 12056789022LL, 1);  // worker also at B
    InsereVinculo(kTipoInscricaoCNPJ, kCnpjB, 12056789022LL, 1);
    InsereVinculo(kTipoInscricaoCNPJ, kCnpjB, 12056789030LL, 1);
    // A worker with no link at all, whom the delete must leave.
    db().ExecSQL("INSERT INTO QMDTBG03_EMPREGADO (NU_PIS, NO_EMPREGADO) VALUES (12056789049, 'SEM VINCULO')");

    TEmpresa e(db());
    ASSERT_TRUE(e.CarregaEmpresa(kTipoInscricaoCNPJ, std::stoll(kCnpjA)));
    // Deletes A's row and every link-table row keyed on A; B's rows stay.
    ASSERT_TRUE(e.ExcluiEmpresa());
    EXPECT_EQ(Papel(kTipoInscricaoCNPJ, kCnpjA), "-");
    for (const char* t : {"QMDTBG04_VINCULO_EMPREGATICIO", "QMDTBG05_ALTERACAO_CADASTRAL", "QMDTBG06_INFORMACAO_RESCISAO",
                          "QMDTBG07_COMPLEMENTO_SALDO", "QMDTBG10_CONTA_EMPREGADO_FGTS"}) {
        EXPECT_EQ(Conta(t, kTipoInscricaoCNPJ, kCnpjA), 0) << t;
        // B had two links, and so two rows in each link table.
        EXPECT_EQ(Conta(t, kTipoInscricaoCNPJ, kCnpjB), 2) << t;
    }
    auto trabalhadores = db().Query("SELECT NU_PIS FROM QMDTBG03_EMPREGADO ORDER BY NU_PIS");
    std::vector<long long> pis;
    for (trabalhadores->First(); !trabalhadores->Eof(); trabalhadores->Next()) pis.push_back(trabalhadores->Field(0).AsInt64());
    // Only the worker whose sole link was at A is gone: the one also linked to B and the one never
    // linked remain.
    EXPECT_EQ(pis, (std::vector<long long>{12056789022LL, 12056789030LL, 12056789049LL}));
    EXPECT_EQ(Papel(kTipoInscricaoCNPJ, kCnpjB), "E");
}

TEST_F(Estabelecimentos, ExcluiEmpregadorQueTambemEResponsavel) {
    TResponsavel r(db());
    Preenche(r, kTipoInscricaoCNPJ, kCnpjA, "CONTABIL BOA");
    r.Contato = "JOAO";
    ASSERT_TRUE(r.SalvaResponsavel());
    IncluiEmpregador(kTipoInscricaoCNPJ, kCnpjA, "CONTABIL BOA");
    EXPECT_EQ(Papel(kTipoInscricaoCNPJ, kCnpjA), "A") << "one row with both roles";
    EXPECT_EQ(db().Query("SELECT COUNT(*) FROM QMDTBG02_EMPRESA")->Field(0).AsInteger(), 1);
    InsereVinculo(kTipoInscricaoCNPJ, kCnpjA, 12056789014LL, 1);

    TEmpresa e(db());
    ASSERT_TRUE(e.CarregaEmpresa(kTipoInscricaoCNPJ, std::stoll(kCnpjA)));
    e.Estado = "E";  // a stale field must not decide the delete
    // The row held both roles, so the delete drops only the employer side and leaves e's Estado as
    // 'R'.
    ASSERT_TRUE(e.ExcluiEmpresa());
    EXPECT_EQ(e.Estado, "R");
    EXPECT_EQ(Papel(kTipoInscricaoCNPJ, kCnpjA), "R");
    // Employer-only columns are cleared to null while the responsible party's contact stays.
    auto row = db().Query("SELECT NU_SIMPLES, NU_IBGE, NU_INSS, NO_CONTATO FROM QMDTBG02_EMPRESA");
    EXPECT_TRUE(row->Field(0).IsNull());
    EXPECT_TRUE(row->Field(1).IsNull());
    EXPECT_TRUE(row->Field(2).IsNull());
    EXPECT_EQ(row->Field(3).AsString(), "JOAO");
    // The links keyed on A go even though the row itself stays.
    EXPECT_EQ(Conta("QMDTBG04_VINCULO_EMPREGATICIO", kTipoInscricaoCNPJ, kCnpjA), 0);
    TResponsavel lido(db());
    // The responsible party is still found under the same registration.
    ASSERT_TRUE(lido.CarregaResponsavel());
    EXPECT_EQ(lido.Inscricao, kCnpjA);
}

TEST_F(Estabelecimentos, ExcluiEmpregadorDesfazTudoNaFalha) {
    IncluiEmpregador(kTipoInscricaoCNPJ, kCnpjA, "PADARIA BOA");
    InsereVinculo(kTipoInscricaoCNPJ, kCnpjA, 12056789014LL, 1);
    // The last delete fails: what ran before it must come back.
    db().ExecSQL("CREATE EXCEPTION E_TESTE_EXCLUSAO 'falha de teste'");
    // A trigger on the employer table makes ExcluiEmpresa throw once it reaches that table.
    db().ExecSQL("CREATE TRIGGER TG_TESTE_EXCLUSAO FOR QMDTBG02_EMPRESA BEFORE DELETE AS BEGIN EXCEPTION E_TESTE_EXCLUSAO; END");
    TEmpresa e(db());
    ASSERT_TRUE(e.CarregaEmpresa(kTipoInscricaoCNPJ, std::stoll(kCnpjA)));
    EXPECT_ANY_THROW(e.ExcluiEmpresa());
    // The failure leaves code 0144 and no open transaction.
    EXPECT_EQ(e.CodigoMensagem(), "0144");
    EXPECT_FALSE(db().InTransaction());
    // Dropped before the checks and before TearDown, whose delete of the employer table would
    // otherwise fire it.
    db().ExecSQL("DROP TRIGGER TG_TESTE_EXCLUSAO");
    db().ExecSQL("DROP EXCEPTION E_TESTE_EXCLUSAO");
    EXPECT_EQ(Papel(kTipoInscricaoCNPJ, kCnpjA), "E");
    EXPECT_EQ(Conta("QMDTBG04_VINCULO_EMPREGATICIO", kTipoInscricaoCNPJ, kCnpjA), 1);
    EXPECT_EQ(Conta("QMDTBG10_CONTA_EMPREGADO_FGTS", kTipoInscricaoCNPJ, kCnpjA), 1);
    // The worker row, which the delete removes along with its only link, is back as well.
    EXPECT_EQ(db().Query("SELECT COUNT(*) FROM QMDTBG03_EMPREGADO")->Field(0).AsInteger(), 1);
}

// ---------------------------------------------------------------- responsible party

class Responsavel : public Estabelecimentos {
protected:
    // Saves a responsible party with the common fields plus contact and email, and returns
    // SalvaResponsavel's result; when codigo is given, it also receives the message code.
    static bool Salva(int tipo, const std::string& numero, const std::string& razao, std::string* codigo = nullptr) {
        TResponsavel r(db());
        Preenche(r, tipo, numero, razao);
        r.Contato = "JOAO";
        r.Email = "joao@contabil.com.br";
        const bool ok = r.SalvaResponsavel();
        if (codigo) *codigo = r.CodigoMensagem();
        return ok;
    }
    // The opening row's registration as text, or '-' when there is none.
    static std::string Abertura() {
        auto r = db().Query("SELECT NU_INSCRICAO FROM QMDTBG01_ABERTURA_RECOLHIMENTO");
        return r->IsEmpty() ? "-" : r->Field(0).AsString();
    }
    // Inserts an opening row with registration 1, so the tests can see SalvaResponsavel replace it
    // with the responsible party's number.
    static void Abre() {
        db().ExecSQL("INSERT INTO QMDTBG01_ABERTURA_RECOLHIMENTO (NU_TIPO_INSO_EMPRA, NU_INSCRICAO) VALUES (1, 1)");
    }
};

TEST_F(Responsavel, PrimeiroResponsavelESubstituicaoPorNovaInscricao) {
    Abre();
    // A first responsible party makes a new row in role 'R', and the opening row takes its
    // registration.
    ASSERT_TRUE(Salva(kTipoInscricaoCNPJ, kCnpjA, "CONTABIL UM"));
    EXPECT_EQ(Papel(kTipoInscricaoCNPJ, kCnpjA), "R");
    EXPECT_EQ(Abertura(), std::to_string(std::stoll(kCnpjA)));

    // Same registration again: updated in place.
    ASSERT_TRUE(Salva(kTipoInscricaoCNPJ, kCnpjA, "CONTABIL UM E MEIO"));
    TResponsavel r(db());
    // CarregaResponsavel needs no key: it finds the current responsible party by itself.
    ASSERT_TRUE(r.CarregaResponsavel());
    EXPECT_EQ(r.RazaoSocial, "CONTABIL UM E MEIO");
    EXPECT_EQ(r.Contato, "JOAO");
    EXPECT_EQ(r.Email, "joao@contabil.com.br");
    EXPECT_EQ(r.Estado, "R");

    // A new registration takes over; the old responsible-only row goes.
    ASSERT_TRUE(Salva(kTipoInscricaoCNPJ, kCnpjB, "CONTABIL DOIS"));
    // The old row held only the responsible role, so it is deleted outright.
    EXPECT_EQ(Papel(kTipoInscricaoCNPJ, kCnpjA), "-");
    EXPECT_EQ(Papel(kTipoInscricaoCNPJ, kCnpjB), "R");
    EXPECT_EQ(Abertura(), std::to_string(std::stoll(kCnpjB)));
}

TEST_F(Responsavel, EmpregadorEscolhidoComoResponsavel) {
    Abre();
    IncluiEmpregador(kTipoInscricaoCNPJ, kCnpjA, "CONTABIL UM");
    ASSERT_TRUE(Salva(kTipoInscricaoCNPJ, kCnpjA, "CONTABIL UM"));
    EXPECT_EQ(Papel(kTipoInscricaoCNPJ, kCnpjA), "A") << "E -> A";

    // Another employer becomes responsible: the old one stays employer only.
    IncluiEmpregador(kTipoInscricaoCNPJ, kCnpjB, "CONTABIL DOIS");
    ASSERT_TRUE(Salva(kTipoInscricaoCNPJ, kCnpjB, "CONTABIL DOIS"));
    // The previous responsible party, also an employer, drops back to 'E' instead of being
    // deleted.
    EXPECT_EQ(Papel(kTipoInscricaoCNPJ, kCnpjA), "E");
    EXPECT_EQ(Papel(kTipoInscricaoCNPJ, kCnpjB), "A");
    EXPECT_EQ(Abertura(), std::to_string(std::stoll(kCnpjB)));

    // A new registration: the previous one (A) keeps its employer role.
    ASSERT_TRUE(Salva(kTipoInscricaoCEI, kCei, "MARIA DA SILVA"));
    EXPECT_EQ(Papel(kTipoInscricaoCNPJ, kCnpjB), "E");
    EXPECT_EQ(Papel(kTipoInscricaoCEI, kCei), "R");
    // After each move exactly one row carries the responsible role.
    EXPECT_EQ(db().Query("SELECT COUNT(*) FROM QMDTBG02_EMPRESA WHERE IC_ESTADO_EMPRESA IN ('R', 'A')")->Field(0).AsInteger(), 1);

    // The employer's own columns survive the moves.
    TEmpresa e(db());
    ASSERT_TRUE(e.CarregaEmpresa(kTipoInscricaoCNPJ, std::stoll(kCnpjB)));
    // B's FPAS from its employer insert is still there after two role changes.
    EXPECT_EQ(e.FPAS, "507");
}

TEST_F(Responsavel, FalhaDesfazTodasAsMudancas) {
    Abre();
    IncluiEmpregador(kTipoInscricaoCNPJ, kCnpjA, "CONTABIL UM");
    ASSERT_TRUE(Salva(kTipoInscricaoCNPJ, kCnpjA, "CONTABIL UM"));
    IncluiEmpregador(kTipoInscricaoCNPJ, kCnpjB, "CONTABIL DOIS");

    // The last statement (the row's data) fails: a name wider than its column.
    std::string codigo;
    // Sixty-one characters; the failure comes after A's and B's roles and the opening row were
    // already changed in the same save.
    EXPECT_FALSE(Salva(kTipoInscricaoCNPJ, kCnpjB, std::string(60, 'B') + "X", &codigo));
    EXPECT_EQ(codigo, "0144");
    // Everything is rolled back: no transaction is left open, A keeps both roles, B stays employer
    // only and the opening stays on A.
    EXPECT_FALSE(db().InTransaction());
    EXPECT_EQ(Papel(kTipoInscricaoCNPJ, kCnpjA), "A");
    EXPECT_EQ(Papel(kTipoInscricaoCNPJ, kCnpjB), "E");
    EXPECT_EQ(Abertura(), std::to_string(std::stoll(kCnpjA)));

    // A new registration whose insert fails leaves the previous responsible party alone.
    EXPECT_FALSE(Salva(kTipoInscricaoCEI, kCei, std::string(60, 'C') + "X", &codigo));
    // The failed insert of a new registration leaves the same code.
    EXPECT_EQ(codigo, "0144");
    EXPECT_EQ(Papel(kTipoInscricaoCNPJ, kCnpjA), "A");
    // No row is left for the CEI.
    EXPECT_EQ(Papel(kTipoInscricaoCEI, kCei), "-");
}

TEST_F(Responsavel, ResponsavelRegistradoComoEmpregador) {
    ASSERT_TRUE(Salva(kTipoInscricaoCNPJ, kCnpjA, "CONTABIL UM"));
    TEmpresa e(db());
    Preenche(e, kTipoInscricaoCNPJ, kCnpjA, "CONTABIL UM");
    e.Simples = 2;
    e.CNAE = "0111301";
    e.FPAS = "515";
    // Including an employer on an existing responsible-only row succeeds and turns it into 'A'.
    ASSERT_TRUE(e.IncluiEmpresa());
    EXPECT_EQ(e.Estado, "A");
    TEmpresa lida(db());
    ASSERT_TRUE(lida.CarregaEmpresa(kTipoInscricaoCNPJ, std::stoll(kCnpjA)));
    // The employer columns written on that row read back.
    EXPECT_EQ(lida.FPAS, "515");
    EXPECT_EQ(lida.Estado, "A");
    TEmpresa dup(db());
    Preenche(dup, kTipoInscricaoCNPJ, kCnpjA, "CONTABIL UM");
    EXPECT_FALSE(dup.IncluiEmpresa());
    // A second include of the same registration is refused with 0207, as for a plain employer.
    EXPECT_EQ(dup.CodigoMensagem(), "0207");
}

TEST_F(Responsavel, SemResponsavelCamposVaziosEAbertura) {
    TResponsavel r(db());
    r.RazaoSocial = "RESTO";
    // With no responsible party, loading still returns true, reports zero records and clears the
    // fields set before.
    ASSERT_TRUE(r.CarregaResponsavel());
    EXPECT_EQ(r.QuantidadeRegistros(), 0);
    EXPECT_EQ(r.RazaoSocial, "");
    EXPECT_EQ(r.TipoInscricao, 0);

    ASSERT_TRUE(Salva(kTipoInscricaoCNPJ, kCnpjA, "CONTABIL UM"));
    ASSERT_TRUE(r.CarregaResponsavel());
    r.DataPagamento = EncodeDate(2024, 5, 10);
    // Writes the loaded responsible party's registration together with the payment date.
    ASSERT_TRUE(r.GravaAbertura());
    r.DataPagamento = EncodeDate(2024, 6, 3);
    ASSERT_TRUE(r.GravaAbertura());
    auto a = db().Query("SELECT NU_TIPO_INSO_EMPRA, NU_INSCRICAO, DT_PAGAMENTO FROM QMDTBG01_ABERTURA_RECOLHIMENTO");
    // The second call replaced the first instead of adding a row, so one row holds A's number and
    // the later payment date.
    ASSERT_EQ(a->RecordCount(), 1);
    EXPECT_EQ(a->Field(1).AsInt64(), std::stoll(kCnpjA));
    EXPECT_DOUBLE_EQ(a->Field(2).AsDateTime(), EncodeDate(2024, 6, 3));
}

}  // namespace
