// The registration form of the responsible party and the employers: the checks in each screen's
// order with the field that takes the focus back, the completion of a field that is left, which
// fields each mode opens, the lookups of a typed registration, and what a save or delete keeps —
// also when the database refuses it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/TMensagens.h"
#include "core/Validacao.h"
#include "registry/TFormEstabelecimento.h"
#include "registry/TTabelasReferencia.h"
#include "support/BancoTeste.h"

using namespace quil;

namespace {

// Appends the two check digits from CalculaDigitosCNPJ to a 12-digit base, giving a 14-character
// number that passes the CNPJ check, so the tests never hard-code check digits.
std::string Cnpj(const std::string& base12) { return base12 + CalculaDigitosCNPJ(base12); }

// SetUp stores kResponsavel as the responsible party (state 'R') and kOutro as an employer (state
// 'E'); kNovo is never seeded, so lookups of it find no row.
const std::string kResponsavel = Cnpj("112223330001");
const std::string kOutro = Cnpj("445556660001");
const std::string kNovo = Cnpj("778889990001");

using C = CampoCadastro;

// Valid fields of each screen; the cases break one (or two) of them.
TValoresCadastro ValidosResponsavel(const std::string& numero = kResponsavel) {
    // Every field here passes the responsible-party checks; each case in Confere breaks only what
    // it names, so the expected code comes from that change alone.
    TValoresCadastro v;
    v.Tipo = 1;
    v.Inscricao = numero;
    v.Razao = "ESCRITORIO CONTABIL";
    v.Contato = "JOAO";
    v.DDD = "21";
    v.Telefone = "22334455";
    v.Email = "joao@escritorio.com.br";
    v.Logradouro = "RUA DAS FLORES 100";
    v.Bairro = "CENTRO";
    v.Cidade = "RIO DE JANEIRO";
    v.CEP = "20040002";
    v.UF = "RJ";
    return v;
}

// Starts from the responsible values, then clears contact and e-mail and adds the employer codes.
// The CNAE, FPAS and SIMPLES values match the seeded employer row, and the valid saves depend on
// the loaded reference tables accepting them.
TValoresCadastro ValidosEmpresa(const std::string& numero = kNovo) {
    TValoresCadastro v = ValidosResponsavel(numero);
    v.Razao = "COMERCIO NOVO";
    v.Contato.clear();
    v.Email.clear();
    v.CNAE = "4711301";
    v.FPAS = "515";
    v.Simples = 1;
    return v;
}

// One validation case: a name shown through SCOPED_TRACE, a mutation applied to valid values, and
// the message code and field that Valida must return.
struct CasoRegra {
    const char* nome;
    std::function<void(TValoresCadastro&)> quebra;
    const char* codigo;
    CampoCadastro foco;
};

class FormEstabelecimento : public ::testing::Test {
protected:
    // One temporary database and one set of reference tables serve the whole suite; the tables are
    // loaded once from that database and then handed to each form through DefineTabelas.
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
    // Sends error-log output to the temporary folder, then seeds the two rows that every test
    // starts from. The responsible row stores the postal code as the number 1001000, which drops
    // the leading zero; the load test checks that it comes back padded.
    void SetUp() override {
        DefineArquivoLogErro(banco_->Pastas().LogErro());
        db().ExecSQL("INSERT INTO QMDTBG02_EMPRESA (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NO_RAZAO_SOCIAL, NU_DDD, NU_TELEFONE,"
                     " DE_LOGRADOURO, NO_BAIRRO, NO_LOCALIDADE, NU_CEP, SG_UF, NO_CONTATO, IC_ESTADO_EMPRESA)"
                     " VALUES (1, ?, 'ESCRITORIO CONTABIL', 21, 22334455, 'RUA A', 'CENTRO', 'RIO', 1001000, 'RJ', 'JOAO', 'R')",
                     {Parametro(static_cast<long long>(std::stoll(kResponsavel)))});
        db().ExecSQL("INSERT INTO QMDTBG02_EMPRESA (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NO_RAZAO_SOCIAL, NU_IBGE, NU_INSS,"
                     " NU_SIMPLES, IC_ESTADO_EMPRESA) VALUES (1, ?, 'BETA COMERCIO', 4711301, 515, 1, 'E')",
                     {Parametro(static_cast<long long>(std::stoll(kOutro)))});
    }
    // Empties rescission and link rows before employee and employer rows, so each test sees only
    // what SetUp seeds. It then sets the log path back to empty.
    void TearDown() override {
        for (const char* t : {"QMDTBG06_INFORMACAO_RESCISAO", "QMDTBG04_VINCULO_EMPREGATICIO", "QMDTBG03_EMPREGADO",
                              "QMDTBG02_EMPRESA", "QMDTBG01_ABERTURA_RECOLHIMENTO"})
            db().ExecSQL(std::string("DELETE FROM ") + t);
        DefineArquivoLogErro({});
    }
    static TIbxUtils& db() { return banco_->db(); }

    // Each call builds a new form on the shared database with the given role and attaches the
    // shared reference tables; tests keep their own copies.
    static TFormEstabelecimento Form(PapelCadastro papel) {
        TFormEstabelecimento f(db(), papel);
        f.DefineTabelas(tabelas_);
        return f;
    }
    // Returns the stored role letter of a type-1 registration, or an empty string when no row
    // exists, which is how the deletion test checks that a row is gone.
    static std::string Papel(const std::string& numero) {
        auto r = db().Query("SELECT IC_ESTADO_EMPRESA FROM QMDTBG02_EMPRESA WHERE NU_TIPO_INSO_EMPRA = 1 AND NU_INSCRICAO = ?",
                            {Parametro(static_cast<long long>(std::stoll(numero)))});
        return r->IsEmpty() ? std::string() : r->FieldByName("IC_ESTADO_EMPRESA").AsString();
    }
    static std::string Razao(const std::string& numero) {
        auto r = db().Query("SELECT NO_RAZAO_SOCIAL FROM QMDTBG02_EMPRESA WHERE NU_TIPO_INSO_EMPRA = 1 AND NU_INSCRICAO = ?",
                            {Parametro(static_cast<long long>(std::stoll(numero)))});
        return r->IsEmpty() ? std::string() : r->FieldByName("NO_RAZAO_SOCIAL").AsString();
    }
    // Upserts the employee by PIS, so a second call with the same PIS does not duplicate it. It
    // then inserts a link to the employer with the given movement state, which PerguntaExclusao
    // reads.
    static void Vinculo(const std::string& numero, int64_t pis, int estado) {
        db().ExecSQL("UPDATE OR INSERT INTO QMDTBG03_EMPREGADO (NU_PIS, NO_EMPREGADO) VALUES (?, 'JOSE') MATCHING (NU_PIS)",
                     {Parametro(static_cast<long long>(pis))});
        db().ExecSQL("INSERT INTO QMDTBG04_VINCULO_EMPREGATICIO (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NU_PIS, NU_CATEGORIA,"
                     " DT_ADMISSAO_VINCULO, IC_ESTADO_MOVIMENTO) VALUES (1, ?, ?, 1, '2015-03-01', ?)",
                     {Parametro(static_cast<long long>(std::stoll(numero))), Parametro(static_cast<long long>(pis)),
                      Parametro(estado)});
    }

    // Each case gets a new form in inclusion mode, so no state carries over between cases. The
    // responsible values use kNovo, because kResponsavel would already be taken. Valida must fail
    // with exactly the case's code and focus field.
    static void Confere(PapelCadastro papel, const std::vector<CasoRegra>& casos) {
        for (const CasoRegra& c : casos) {
            SCOPED_TRACE(c.nome);
            TFormEstabelecimento f = Form(papel);
            f.IniciaInclusao();
            f.Valores = papel == PapelCadastro::Responsavel ? ValidosResponsavel(kNovo) : ValidosEmpresa();
            c.quebra(f.Valores);
            const TResultadoCadastro r = f.Valida();
            EXPECT_FALSE(r.ok);
            EXPECT_EQ(r.codigo, c.codigo);
            EXPECT_EQ(r.foco, c.foco);
        }
    }

    static inline teste::BancoTemporario* banco_ = nullptr;
    static inline TTabelasReferencia* tabelas_ = nullptr;
};

TEST_F(FormEstabelecimento, ResponsavelConfereNaOrdemDaTelaEApontaOCampo) {
    // Responsible-party codes begin with "000". The cases follow the screen order: the contact and
    // phone come before the address.
    Confere(PapelCadastro::Responsavel,
            {
                {"sem tipo", [](auto& v) { v.Tipo = 0; }, "000129", C::Tipo},
                {"CNPJ errado", [](auto& v) { v.Inscricao = "11222333000100"; }, "000021", C::Inscricao},
                {"razão com brancos duplos", [](auto& v) { v.Razao = "ESCRITORIO  CONTABIL"; }, "000177", C::Razao},
                {"contato com dígito", [](auto& v) { v.Contato = "JOAO 2"; }, "000097", C::Contato},
                {"DDD 10", [](auto& v) { v.DDD = "10"; }, "000024", C::DDD},
                {"telefone curto", [](auto& v) { v.Telefone = "123456"; }, "000128", C::Telefone},
                {"e-mail sem ponto", [](auto& v) { v.Email = "joao@escritorio"; }, "000065", C::Email},
                {"sem logradouro", [](auto& v) { v.Logradouro = ""; }, "000096", C::Logradouro},
                {"sem bairro", [](auto& v) { v.Bairro = ""; }, "000095", C::Bairro},
                {"sem cidade", [](auto& v) { v.Cidade = ""; }, "000094", C::Cidade},
                {"CEP abaixo de 01000", [](auto& v) { v.CEP = "00999999"; }, "000101", C::CEP},
                {"sem UF", [](auto& v) { v.UF = ""; }, "000132", C::UF},
                {"UF inexistente", [](auto& v) { v.UF = "XX"; }, "000133", C::UF},
                // The first failing rule of the order speaks, whatever else is wrong.
                {"razão e telefone errados", [](auto& v) { v.Razao = ""; v.Telefone = "1"; }, "000177", C::Razao},
                {"e-mail antes do endereço", [](auto& v) { v.Email = "a b@c.d"; v.CEP = ""; }, "000065", C::Email},
            });
}

TEST_F(FormEstabelecimento, EmpresaConfereNaOrdemDaTelaEApontaOCampo) {
    // Employer codes begin with "100". The "CEI errado" case sets Tipo 2, so the 12-digit number
    // is checked as a CEI and not a CNPJ.
    Confere(PapelCadastro::Empresa,
            {
                {"sem tipo", [](auto& v) { v.Tipo = 0; }, "100129", C::Tipo},
                {"CEI errado", [](auto& v) { v.Tipo = 2; v.Inscricao = "111111111111"; }, "100018", C::Inscricao},
                {"razão vazia", [](auto& v) { v.Razao = ""; }, "100177", C::Razao},
                {"sem logradouro", [](auto& v) { v.Logradouro = " "; }, "100096", C::Logradouro},
                {"CEP repetido", [](auto& v) { v.CEP = "11111111"; }, "100101", C::CEP},
                {"UF inexistente", [](auto& v) { v.UF = "ZZ"; }, "100133", C::UF},
                {"DDD 0", [](auto& v) { v.DDD = "0"; }, "100024", C::DDD},
                {"telefone zerado", [](auto& v) { v.Telefone = "12000000"; }, "100128", C::Telefone},
                {"sem CNAE", [](auto& v) { v.CNAE = ""; }, "100019", C::CNAE},
                {"CNAE inexistente", [](auto& v) { v.CNAE = "9999999"; }, "100140", C::CNAE},
                {"sem FPAS", [](auto& v) { v.FPAS = " "; }, "100070", C::FPAS},
                {"FPAS 868 com CNPJ", [](auto& v) { v.FPAS = "868"; }, "100226", C::FPAS},
                {"sem opção do SIMPLES", [](auto& v) { v.Simples = 0; }, "100125", C::Simples},
                {"SIMPLES inexistente", [](auto& v) { v.Simples = 99; }, "100213", C::Simples},
                // The employer checks the address before the phone, unlike the responsible party.
                {"telefone e UF errados", [](auto& v) { v.Telefone = "1"; v.UF = ""; }, "100132", C::UF},
            });
}

TEST_F(FormEstabelecimento, CamposCompletadosAoSairEModosAbremOQuePodemMudar) {
    // Type 1 pads to 14 digits and type 2 to 12. "0" and type 0 stay unchanged. The CEP pads to 8
    // digits. The DDD pads to 4 digits, and a non-numeric DDD becomes "0000".
    struct {
        std::string obtido, esperado;
    } completos[] = {
        {TFormEstabelecimento::CompletaInscricao(1, "123"), "00000000000123"},
        {TFormEstabelecimento::CompletaInscricao(2, "123"), "000000000123"},
        {TFormEstabelecimento::CompletaInscricao(1, "0"), "0"},
        {TFormEstabelecimento::CompletaInscricao(0, "123"), "123"},
        {TFormEstabelecimento::CompletaCEP("1001000"), "01001000"},
        {TFormEstabelecimento::CompletaCEP("0"), "0"},
        {TFormEstabelecimento::CompletaDDD("21"), "0021"},
        {TFormEstabelecimento::CompletaDDD("2x"), "0000"},
    };
    for (const auto& c : completos) EXPECT_EQ(c.obtido, c.esperado);

    // The responsible party may move to another registration; an employer's key stays.
    TFormEstabelecimento r = Form(PapelCadastro::Responsavel);
    // After the responsible party loads, every field stays locked until IniciaAlteracao;
    // alteration opens the number and puts the focus on the type.
    ASSERT_TRUE(r.CarregaResponsavel());
    EXPECT_FALSE(r.InscricaoEditavel());
    EXPECT_FALSE(r.CamposEditaveis());
    r.IniciaAlteracao();
    EXPECT_TRUE(r.InscricaoEditavel());
    EXPECT_EQ(r.FocoInicial(), C::Tipo);
    // The stored postal code comes back with its leading zero.
    EXPECT_EQ(r.Valores.CEP, "01001000");

    // Loading an employer fills the codes from its row, for example Simples 1. In alteration the
    // number stays locked and the focus starts at the name. Inclusion reopens the number and
    // clears the values.
    TFormEstabelecimento e = Form(PapelCadastro::Empresa);
    ASSERT_TRUE(e.CarregaEmpresa(1, std::stoll(kOutro)));
    EXPECT_EQ(e.Valores.Razao, "BETA COMERCIO");
    EXPECT_EQ(e.Valores.Simples, 1);
    e.IniciaAlteracao();
    EXPECT_FALSE(e.InscricaoEditavel());
    EXPECT_TRUE(e.CamposEditaveis());
    EXPECT_EQ(e.FocoInicial(), C::Razao);
    e.IniciaInclusao();
    EXPECT_TRUE(e.InscricaoEditavel());
    EXPECT_EQ(e.FocoInicial(), C::Tipo);
    EXPECT_TRUE(e.Valores.Razao.empty());
}

// VerificaInscricao reports one of three outcomes for a typed type-1 number: free, the responsible
// party, or an occupied employer.
TEST_F(FormEstabelecimento, InscricaoDigitadaTrazOResponsavelOuRecusaEmpregadorExistente) {
    TFormEstabelecimento e = Form(PapelCadastro::Empresa);
    e.IniciaInclusao();
    std::string codigo;
    e.Valores.Tipo = 1;
    e.Valores.Inscricao = kNovo;
    EXPECT_EQ(e.VerificaInscricao(true, codigo), SituacaoInscricao::Livre);

    // The responsible party's number: its name, phone and address, no employer codes.
    e.Valores.Inscricao = kResponsavel;
    // The fields come from the stored responsible row, so the city is "RIO" and not the screen
    // value. The employer codes stay empty, and no message code is set.
    EXPECT_EQ(e.VerificaInscricao(true, codigo), SituacaoInscricao::Responsavel);
    EXPECT_EQ(e.Valores.Razao, "ESCRITORIO CONTABIL");
    EXPECT_EQ(e.Valores.Telefone, "22334455");
    EXPECT_EQ(e.Valores.Cidade, "RIO");
    EXPECT_TRUE(e.Valores.CNAE.empty());
    EXPECT_TRUE(e.Valores.FPAS.empty());
    EXPECT_EQ(e.Valores.Simples, 0);
    EXPECT_TRUE(codigo.empty());

    // A stored employer: refused and the number emptied.
    e.Valores.Inscricao = kOutro;
    // A number that already belongs to an employer returns code 100207 and blanks the typed
    // number, so it cannot be saved again.
    EXPECT_EQ(e.VerificaInscricao(true, codigo), SituacaoInscricao::Ocupada);
    EXPECT_EQ(codigo, "100207");
    EXPECT_TRUE(e.Valores.Inscricao.empty());

    // The responsible frame brings a stored establishment's data when its number is typed.
    TFormEstabelecimento r = Form(PapelCadastro::Responsavel);
    // On the responsible form, BuscaInscricao is true and loads the name when the typed number has
    // a row; for kNovo it finds nothing and returns false.
    r.IniciaAlteracao();
    r.Valores.Tipo = 1;
    r.Valores.Inscricao = kOutro;
    EXPECT_TRUE(r.BuscaInscricao());
    EXPECT_EQ(r.Valores.Razao, "BETA COMERCIO");
    r.Valores.Inscricao = kNovo;
    EXPECT_FALSE(r.BuscaInscricao());
}

TEST_F(FormEstabelecimento, SalvarGravaOQueCadaModoPermite) {
    // The responsible party registered as employer: one row, role "A".
    TFormEstabelecimento e = Form(PapelCadastro::Empresa);
    e.IniciaInclusao();
    // Saving the responsible party's own number as an employer reuses its single row and sets the
    // role to "A". The code is 100078, and the form leaves edit mode.
    e.Valores = ValidosEmpresa(kResponsavel);
    ASSERT_TRUE(e.Valida().ok);
    TResultadoCadastro r = e.Salva();
    ASSERT_TRUE(r.ok) << r.codigo;
    EXPECT_EQ(r.codigo, "100078");
    EXPECT_EQ(r.papel, "A");
    EXPECT_EQ(Papel(kResponsavel), "A");
    EXPECT_FALSE(e.Editando());

    // A new employer, then its alteration.
    e.IniciaInclusao();
    // A number with no row is inserted with role "E".
    e.Valores = ValidosEmpresa();
    ASSERT_TRUE(e.Valida().ok);
    r = e.Salva();
    ASSERT_TRUE(r.ok) << r.codigo;
    EXPECT_EQ(Papel(kNovo), "E");
    // The employer is reloaded before IniciaAlteracao so the save updates the same key; an
    // alteration answers 100001 and keeps role "E".
    ASSERT_TRUE(e.CarregaEmpresa(1, std::stoll(kNovo)));
    e.IniciaAlteracao();
    e.Valores.Razao = "COMERCIO RENOMEADO";
    ASSERT_TRUE(e.Valida().ok);
    r = e.Salva();
    ASSERT_TRUE(r.ok) << r.codigo;
    EXPECT_EQ(r.codigo, "100001");
    EXPECT_EQ(r.papel, "E");
    EXPECT_EQ(Razao(kNovo), "COMERCIO RENOMEADO");

    // The responsible party moves to a stored employer: the old row keeps its employer role.
    TFormEstabelecimento p = Form(PapelCadastro::Responsavel);
    // At this point kResponsavel holds role "A" from the first save. Moving the responsible party
    // to kOutro sets chaveMudou, turns kOutro into "A", and leaves kResponsavel only its employer
    // role, "E".
    ASSERT_TRUE(p.CarregaResponsavel());
    p.IniciaAlteracao();
    p.Valores = ValidosResponsavel(kOutro);
    ASSERT_TRUE(p.Valida().ok);
    r = p.Salva();
    ASSERT_TRUE(r.ok) << r.codigo;
    EXPECT_TRUE(r.chaveMudou);
    EXPECT_EQ(r.codigo, "000001");
    EXPECT_EQ(Papel(kOutro), "A");
    EXPECT_EQ(Papel(kResponsavel), "E");
}

// A database that refuses the write: the save answers "0144" (its text in the log), keeps
// nothing and leaves the form editing.
TEST_F(FormEstabelecimento, FalhaDoBancoAoSalvarVoltaComo0144ENadaFica) {
    // The first responsible party on a key that is taken: the insert fails inside its transaction.
    TFormEstabelecimento p = Form(PapelCadastro::Responsavel);
    // A responsible-party inclusion on kOutro collides with the existing row. The save answers
    // 000144, stays in edit mode, leaves no transaction open, and kOutro keeps role "E".
    p.IniciaInclusao();
    p.Valores = ValidosResponsavel(kOutro);
    ASSERT_TRUE(p.Valida().ok);
    TResultadoCadastro r = p.Salva();
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.codigo, "000144");
    EXPECT_TRUE(p.Editando());
    EXPECT_FALSE(db().InTransaction());
    EXPECT_EQ(Papel(kOutro), "E");

    // An employer update the table cannot hold (a name longer than its column).
    TFormEstabelecimento e = Form(PapelCadastro::Empresa);
    ASSERT_TRUE(e.CarregaEmpresa(1, std::stoll(kOutro)));
    e.IniciaAlteracao();
    e.Valores = ValidosEmpresa(kOutro);
    // 41 characters pass Valida, so only the database write can refuse this name; the stored name
    // stays unchanged.
    e.Valores.Razao = "ABCDEFGHIJABCDEFGHIJABCDEFGHIJABCDEFGHIJK";
    ASSERT_TRUE(e.Valida().ok) << e.Valida().codigo;
    r = e.Salva();
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.codigo, "100144");
    EXPECT_EQ(Razao(kOutro), "BETA COMERCIO");

    // The message composed for the failure code includes a "Detalhe" part.
    const TDialogoMensagem d = ComporMensagem(r.codigo, mtErro, {});
    EXPECT_NE(d.texto.find("Detalhe"), std::string::npos) << d.texto;
}

// PerguntaExclusao chooses the question from the links present: none gives 100036, a link in state
// 0 gives 100002, and a link in state 2 gives 100446.
TEST_F(FormEstabelecimento, ExclusaoPerguntaPeloQueOEmpregadorTemELevaSeusTrabalhadores) {
    TFormEstabelecimento e = Form(PapelCadastro::Empresa);
    ASSERT_TRUE(e.CarregaEmpresa(1, std::stoll(kOutro)));
    EXPECT_EQ(e.PerguntaExclusao(), "100036");
    Vinculo(kOutro, 12000000011, 0);
    EXPECT_EQ(e.PerguntaExclusao(), "100002");
    Vinculo(kOutro, 12000000033, 2);
    EXPECT_EQ(e.PerguntaExclusao(), "100446");

    // Deletion removes the employer row together with every link, and answers 100068.
    TResultadoCadastro r = e.Exclui();
    ASSERT_TRUE(r.ok) << r.codigo;
    EXPECT_EQ(r.codigo, "100068");
    EXPECT_EQ(Papel(kOutro), "");
    EXPECT_EQ(teste::ContaLinhas(db(), "QMDTBG04_VINCULO_EMPREGATICIO"), 0);

    // An employer that is also the responsible party stays as the responsible party.
    db().ExecSQL("UPDATE QMDTBG02_EMPRESA SET IC_ESTADO_EMPRESA = 'A', NU_IBGE = 4711301, NU_INSS = 515, NU_SIMPLES = 1");
    ASSERT_TRUE(e.CarregaEmpresa(1, std::stoll(kResponsavel)));
    r = e.Exclui();
    ASSERT_TRUE(r.ok) << r.codigo;
    EXPECT_EQ(r.papel, "R");
    EXPECT_EQ(Papel(kResponsavel), "R");
}

}  // namespace
