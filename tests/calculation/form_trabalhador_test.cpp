// The worker screen's rules without a display: what each input's change opens, fills or clears,
// the checks in their order with the input that takes the focus, and what saving and deleting
// write to a real database and to the tree — also when the write fails half-way.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "calculation/TFormTrabalhador.h"
#include "core/Formatacao.h"
#include "core/TMensagens.h"
#include "registry/TArvore.h"
#include "registry/TTabelasReferencia.h"
#include "registry/TTrabalhador.h"
#include "support/BancoTeste.h"

using namespace quil;
using C = CampoTrabalhador;

namespace {

// Two companies: kResponsavel with role "R", and kEmpresa with role "E", which every link is typed
// under.
const int64_t kResponsavel = 11111111000191;
const int64_t kEmpresa = 22222222000191;
const char* const kPis = "12000000012";
// Saved once in the PIS test so that a later inclusion finds its personal data.
const char* const kPisConhecido = "12000000020";

TDateTime D(int dia, int mes, int ano) { return EncodeDate(ano, mes, dia); }

class FormTrabalhadorTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        banco_ = new teste::BancoTemporario();
        tabelas_ = new TTabelasReferencia();
        // Reference tables are loaded once for the suite and handed to the form in every SetUp.
        tabelas_->Carrega(banco_->db());
    }
    static void TearDownTestSuite() {
        delete tabelas_;
        delete banco_;
    }
    void SetUp() override {
        // Messages are read from the test database and errors logged into its folder; both are
        // undone in TearDown.
        DefineBancoMensagens(&db());
        DefineArquivoLogErro(banco_->Pastas().LogErro());
        // Inserted before MontaArvore so the tree has the companies' nodes; the number is cast to
        // long long for the parameter.
        for (auto [numero, nome, papel] : {std::tuple{kResponsavel, "ESCRITORIO CONTABIL", "R"},
                                            std::tuple{kEmpresa, "BETA COMERCIO", "E"}})
            db().ExecSQL("INSERT INTO QMDTBG02_EMPRESA (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NO_RAZAO_SOCIAL, "
                         "IC_ESTADO_EMPRESA) VALUES (1, ?, ?, ?)",
                         {static_cast<long long>(numero), nome, papel});
        ASSERT_TRUE(arvore_.MontaArvore());
        form_.DefineTabelas(tabelas_);
        // Records each question as its code plus "+" when Yes is the default or "-" when No is. It
        // answers from respostas_ in order, and Yes once the queue is empty, so a test scripts
        // only the No answers it needs.
        form_.pergunta = [this](const std::string& codigo, bool padraoSim) {
            perguntas_.push_back(codigo + (padraoSim ? "+" : "-"));
            if (respostas_.empty()) return true;
            const bool r = respostas_.front();
            respostas_.pop_front();
            return r;
        };
    }
    void TearDown() override {
        // Dependent tables are deleted before the ones they refer to: complements, accounts,
        // rescission, link, employee, company.
        for (const char* t : {"QMDTBG07_COMPLEMENTO_SALDO", "QMDTBG10_CONTA_EMPREGADO_FGTS",
                              "QMDTBG06_INFORMACAO_RESCISAO", "QMDTBG04_VINCULO_EMPREGATICIO", "QMDTBG03_EMPREGADO",
                              "QMDTBG02_EMPRESA"})
            db().ExecSQL(std::string("DELETE FROM ") + t);
        DefineBancoMensagens(nullptr);
        DefineArquivoLogErro({});
    }
    static TIbxUtils& db() { return banco_->db(); }

    // A complete, valid category-1 link, typed in the screen's order.
    void Preenche(const std::string& pis = kPis) {
        ASSERT_TRUE(form_.IniciaInclusao(1, kEmpresa));
        form_.Muda(C::Pis, pis);
        form_.Muda(C::Categoria, "01");
        for (auto [c, t] : std::vector<std::pair<C, std::string>>{
                 {C::Nome, "MARIA DA SILVA"}, {C::Sexo, "2"}, {C::GrauInstrucao, "07"}, {C::Cpf, ""},
                 {C::Cbo, "000101"}, {C::Ctps, "1234567"}, {C::Serie, "12345"}, {C::Nascimento, "10/05/1980"},
                 {C::Admissao, "10/03/2015"}, {C::DataMovimentacao, "20/04/2024"}, {C::Movimentacao, "I1"},
                 {C::TipoAviso, "2"}, {C::Horas, "44"}, {C::Reposicao, "N"}, {C::Saque, "01"},
                 {C::RemuneracaoAnterior, "3.000,00"}, {C::RemuneracaoRescisao, "3.000,00"},
                 {C::AvisoIndenizado, "3.000,00"}, {C::TipoPensao, "N"}, {C::SaldoEmpresa, "1.500,50"}})
            form_.Muda(c, t);
    }
    int64_t Conta(const std::string& sql) {
        // Reads the first column of the first row, so the query must return a row.
        return db().Query(sql)->Field(0).AsInt64();
    }
    IdNo NoEmpresa() { return arvore_.NoEmpresa(1, kEmpresa); }

    static inline teste::BancoTemporario* banco_ = nullptr;
    static inline TTabelasReferencia* tabelas_ = nullptr;
    // Declared before form_, so the tree is constructed first and exists when form_ receives it.
    TArvore arvore_{db()};
    TFormTrabalhador form_{db(), arvore_};
    std::vector<std::string> perguntas_;
    std::deque<bool> respostas_;
};

// ------------------------------------------------------------------ input rules

TEST_F(FormTrabalhadorTest, CategoriaDecideOpcaoCboECtps) {
    ASSERT_TRUE(form_.IniciaInclusao(1, kEmpresa));
    form_.Muda(C::Ctps, "1234567");
    form_.Muda(C::Serie, "12345");
    form_.Muda(C::Movimentacao, "I4");
    // Category 06 forces CBO 005121, shuts CBO and opens the option date.
    form_.Muda(C::Categoria, "06");
    EXPECT_EQ(form_.Texto(C::Cbo), "005121");
    EXPECT_FALSE(form_.Habilitado(C::Cbo));
    EXPECT_TRUE(form_.Habilitado(C::Opcao));
    // Back to 01, the CBO and movement I4 that only category 06 allows are cleared.
    form_.Muda(C::Categoria, "01");  // the domestic CBO and movement go with category 6
    EXPECT_EQ(form_.Texto(C::Cbo), "");
    EXPECT_EQ(form_.Texto(C::Movimentacao), "");
    EXPECT_TRUE(form_.Habilitado(C::Cbo));
    EXPECT_FALSE(form_.Habilitado(C::Opcao));
    form_.Muda(C::Categoria, "05");  // a director has no CTPS; it comes back afterwards
    EXPECT_EQ(form_.Texto(C::Ctps), "");
    EXPECT_FALSE(form_.Habilitado(C::Serie));
    // Category 02 restores the CTPS and series typed before the director category cleared them.
    form_.Muda(C::Categoria, "02");
    EXPECT_EQ(form_.Texto(C::Ctps), "1234567");
    EXPECT_EQ(form_.Texto(C::Serie), "12345");
    EXPECT_TRUE(form_.Habilitado(C::Ctps));
}

TEST_F(FormTrabalhadorTest, AdmissaoDepoisDe1988FazAOpcaoEMesmoMesZeraRemuneracaoAnterior) {
    // For categories 01 and 07 admitted after 1988 the option date copies the admission, stays
    // shut and focus moves to the movement date. 1985, or category 02, leaves it empty and open.
    struct {
        const char* categoria;
        const char* admissao;
        const char* opcao;  // what the option date becomes
        bool opcaoAberta;
        bool foco;
    } casos[] = {
        {"01", "10/03/1995", "10/03/1995", false, true},
        {"01", "10/03/1985", "", true, false},
        {"02", "10/03/1995", "", true, false},
        {"07", "10/03/2001", "10/03/2001", false, true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.categoria) + " " + c.admissao);
        ASSERT_TRUE(form_.IniciaInclusao(1, kEmpresa));
        form_.Muda(C::Categoria, c.categoria);
        const auto efeito = form_.Muda(C::Admissao, c.admissao);
        EXPECT_EQ(form_.Texto(C::Opcao), c.opcao);
        EXPECT_EQ(form_.Habilitado(C::Opcao), c.opcaoAberta);
        EXPECT_EQ(efeito.foco && efeito.campo == C::DataMovimentacao, c.foco);
    }
    // Left from the last case, admitted 10/03/2001: a movement date in the same month, 28/03,
    // zeroes and shuts the previous remuneration, and 02/04 reopens it.
    form_.Muda(C::RemuneracaoAnterior, "100,00");
    form_.Muda(C::DataMovimentacao, "28/03/2001");
    EXPECT_EQ(form_.Valor(C::RemuneracaoAnterior), 0);
    EXPECT_FALSE(form_.Habilitado(C::RemuneracaoAnterior));
    form_.Muda(C::DataMovimentacao, "02/04/2001");
    EXPECT_TRUE(form_.Habilitado(C::RemuneracaoAnterior));
}

TEST_F(FormTrabalhadorTest, AvisoPensaoETomador) {
    ASSERT_TRUE(form_.IniciaInclusao(1, kEmpresa));
    form_.Muda(C::InicioAviso, "01/04/2024");
    // Notice type 2 clears and shuts the notice start; type 1 zeroes and shuts the indemnified
    // notice and opens the start.
    form_.Muda(C::TipoAviso, "2");
    EXPECT_EQ(form_.Texto(C::InicioAviso), "");
    EXPECT_FALSE(form_.Habilitado(C::InicioAviso));
    form_.Muda(C::AvisoIndenizado, "900,00");
    form_.Muda(C::TipoAviso, "1");
    EXPECT_EQ(form_.Valor(C::AvisoIndenizado), 0);
    EXPECT_FALSE(form_.Habilitado(C::AvisoIndenizado));
    EXPECT_TRUE(form_.Habilitado(C::InicioAviso));

    form_.Muda(C::ValorPensao, "150,00");
    // Switching the pension to percentage zeroes a value typed under another type.
    form_.Muda(C::TipoPensao, "P");
    EXPECT_EQ(form_.Valor(C::ValorPensao), 0);
    EXPECT_EQ(form_.RotuloPensao(), "Percentual:");
    form_.Muda(C::TipoPensao, "V");
    EXPECT_EQ(form_.RotuloPensao(), "Valor:");
    form_.Muda(C::ValorPensao, "150,00");
    form_.Muda(C::TipoPensao, "N");
    EXPECT_EQ(form_.Valor(C::ValorPensao), 0);
    EXPECT_FALSE(form_.Habilitado(C::ValorPensao));

    EXPECT_FALSE(form_.Habilitado(C::InscricaoTomador));
    form_.Muda(C::TipoTomador, "2");
    form_.Muda(C::InscricaoTomador, "123");
    // Taker type 2 pads the number to twelve digits.
    EXPECT_EQ(form_.Texto(C::InscricaoTomador), "000000000123");
    form_.Muda(C::TipoTomador, "1");  // another mask: the number goes
    EXPECT_EQ(form_.Texto(C::InscricaoTomador), "");
    form_.Muda(C::InscricaoTomador, "11222333000181");
    form_.Muda(C::TipoTomador, "");  // no taker: no number left to be saved with type 0
    EXPECT_EQ(form_.Texto(C::InscricaoTomador), "");
    EXPECT_FALSE(form_.Habilitado(C::InscricaoTomador));
    // The change's effect names the page the input sits on.
    EXPECT_EQ(form_.Muda(C::Saque, "01").pagina, pgDadosFinanceiros);
}

TEST_F(FormTrabalhadorTest, PisConhecidoPreencheDadosPessoaisPerguntandoSoQuandoJaHaDigitado) {
    Preenche(kPisConhecido);
    respostas_ = {true};
    // The first save's confirmation is answered Yes, so kPisConhecido is stored with this filling.
    ASSERT_TRUE(form_.Salva().concluido);
    perguntas_.clear();

    ASSERT_TRUE(form_.IniciaInclusao(1, kEmpresa));
    // With no personal data typed, the stored data fill in and nothing is asked.
    form_.Muda(C::Pis, kPisConhecido);
    EXPECT_TRUE(perguntas_.empty());
    EXPECT_EQ(form_.Texto(C::Nome), "MARIA DA SILVA");
    EXPECT_EQ(form_.Texto(C::Nascimento), "10/05/1980");
    EXPECT_EQ(form_.Texto(C::Ctps), "1234567");

    ASSERT_TRUE(form_.IniciaInclusao(1, kEmpresa));
    form_.Muda(C::Nome, "OUTRO NOME");
    respostas_ = {false};
    // With a name already typed, 400453 is asked with No as the default; answered No, the typed
    // name stays.
    form_.Muda(C::Pis, kPisConhecido);
    EXPECT_EQ(perguntas_, std::vector<std::string>{"400453-"});
    EXPECT_EQ(form_.Texto(C::Nome), "OUTRO NOME");
}

// ------------------------------------------------------------------ checks

struct CasoValidacao {
    const char* nome;
    // Changes applied after Preenche, one broken input per case, except the I3 case, which needs
    // several changes.
    std::vector<std::pair<C, std::string>> muda;  // after a valid filling
    const char* codigo;
    C foco;
};

TEST_F(FormTrabalhadorTest, ValidacaoNaOrdemComCodigoPaginaEFoco) {
    const std::vector<CasoValidacao> casos = {
        {"pis", {{C::Pis, "12345678900"}}, "400109", C::Pis},
        {"cpf", {{C::Cpf, "12345678900"}}, "400038", C::Cpf},
        {"sem categoria", {{C::Categoria, ""}}, "400014", C::Categoria},
        {"I4 fora da 6 foca o codigo", {{C::Movimentacao, "I4"}}, "400406", C::Movimentacao},
        {"nome", {{C::Nome, "AAA SILVA"}}, "400093", C::Nome},
        {"nascimento vazio", {{C::Nascimento, "  /  /    "}}, "400329", C::Nascimento},
        {"nascimento malformado", {{C::Nascimento, "31/02/1980"}}, "400055", C::Nascimento},
        {"admissao incompleta", {{C::Admissao, "10/03/20"}}, "400046", C::Admissao},
        {"admissao antes do nascimento", {{C::Admissao, "10/03/1979"}}, "400044", C::Admissao},
        {"opcao fechada: foco na admissao", {{C::Opcao, ""}}, "400057", C::Admissao},
        {"movimentacao vazia", {{C::DataMovimentacao, ""}}, "400050", C::DataMovimentacao},
        {"movimentacao antes da opcao", {{C::DataMovimentacao, "01/01/2015"}}, "400426", C::DataMovimentacao},
        {"saque", {{C::Saque, ""}}, "400029", C::Saque},
        {"agencia sem banco", {{C::Agencia, "1234"}, {C::Conta, "55"}}, "400031", C::Banco},
        {"conta sem agencia foca a agencia", {{C::Banco, "001"}, {C::Conta, "55"}}, "400022", C::Agencia},
        {"dissidio malformado", {{C::DataDissidio, "99/99/2024"}}, "400048", C::DataDissidio},
        {"dissidio sem valor", {{C::DataDissidio, "10/05/2024"}}, "400136", C::ValorDissidio},
        {"I3 sem remuneracao: a primeira zerada",
         {{C::Movimentacao, "I3"}, {C::TipoAviso, "1"}, {C::Saque, "04"}, {C::Categoria, "04"},
          {C::RemuneracaoAnterior, "0"}, {C::RemuneracaoRescisao, "0"}, {C::SaldoEmpresa, "0"}},
         "400225", C::RemuneracaoAnterior},
        {"pensao sem indicativo", {{C::TipoPensao, ""}}, "400081", C::TipoPensao},
        {"percentual acima de 100 digitado depois", {{C::TipoPensao, "P"}, {C::ValorPensao, "150,00"}}, "400378",
         C::ValorPensao},
    };
    // Each case restarts the inclusion through Preenche and must be refused with its code, focus
    // and that field's page, still editing.
    for (const CasoValidacao& c : casos) {
        SCOPED_TRACE(c.nome);
        Preenche();
        for (const auto& [campo, texto] : c.muda) form_.Muda(campo, texto);
        const TRespostaTrabalhador r = form_.Salva();
        EXPECT_FALSE(r.concluido);
        EXPECT_EQ(r.codigo, c.codigo);
        EXPECT_TRUE(r.temFoco);
        EXPECT_EQ(static_cast<int>(r.foco), static_cast<int>(c.foco));
        EXPECT_EQ(r.pagina, PaginaDoCampo(c.foco));
        EXPECT_TRUE(form_.Editando());
    }
    // Checks run before any question, so a refusal asks nothing and writes no link.
    EXPECT_TRUE(perguntas_.empty()) << "a refused check asks nothing";
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM QMDTBG04_VINCULO_EMPREGATICIO"), 0);
}

// ------------------------------------------------------------------ saving and deleting

TEST_F(FormTrabalhadorTest, InclusaoGravaTrabalhadorVinculoERescisaoEPoeONoNaArvore) {
    Preenche();
    // 400146, Yes by default, answered No: empty code, still editing, nothing written.
    respostas_ = {false};
    EXPECT_TRUE(form_.Salva().codigo.empty());  // "0146" answered No: still typing
    EXPECT_TRUE(form_.Editando());
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM QMDTBG03_EMPREGADO"), 0);

    // The queue is now empty, so the repeated 400146 is answered Yes and the save completes with
    // 400078.
    const TRespostaTrabalhador r = form_.Salva();
    EXPECT_EQ(perguntas_, (std::vector<std::string>{"400146+", "400146+"}));
    ASSERT_TRUE(r.concluido) << r.codigo;
    EXPECT_EQ(r.codigo, "400078");
    EXPECT_FALSE(form_.Editando());
    auto v = db().Query("SELECT V.IC_ESTADO_MOVIMENTO, V.DT_OPCAO, V.CO_SAQUE, R.VR_SALDO_RESCISORIO, "
                        "R.IC_ORIGEM_SALDO_RESCISORIO, R.VR_AVISO_PREVIO, E.NO_EMPREGADO FROM QMDTBG04_VINCULO_EMPREGATICIO V "
                        "JOIN QMDTBG06_INFORMACAO_RESCISAO R ON " + JuncaoChaveVinculo("R", "V") +
                        " JOIN QMDTBG03_EMPREGADO E ON E.NU_PIS = V.NU_PIS");
    ASSERT_FALSE(v->IsEmpty());
    EXPECT_EQ(v->Field(0).AsInteger(), 0);
    // Option equals the admission date because category 01 admitted in 2015 gets it automatically;
    // field 2 is not checked.
    EXPECT_EQ(v->Field(1).AsDateTime(), D(10, 3, 2015));
    EXPECT_EQ(v->Field(3).AsFloat(), 1500.5);
    EXPECT_EQ(v->Field(4).AsString(), "E");
    // The notice value is the 3.000,00 typed as indemnified notice.
    EXPECT_EQ(v->Field(5).AsFloat(), 3000);
    EXPECT_EQ(v->Field(6).AsString(), "MARIA DA SILVA");
    ASSERT_NE(r.no, kSemNo);
    EXPECT_EQ(arvore_.Pai(r.no), NoEmpresa());
    EXPECT_EQ(arvore_.Icone(r.no), icVinculo);
    EXPECT_EQ(arvore_.Texto(r.no), "MARIA DA SILVA");

    // The same link again: refused as information, nothing more written.
    Preenche();
    // The same key again is refused as 400208, with the form still editing and the single link
    // kept.
    const TRespostaTrabalhador outra = form_.Salva();
    EXPECT_FALSE(outra.concluido);
    EXPECT_EQ(outra.codigo, "400208");
    EXPECT_TRUE(form_.Editando());
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM QMDTBG04_VINCULO_EMPREGATICIO"), 1);
}

TEST_F(FormTrabalhadorTest, AlteracaoFechaAChaveGravaEApagaComplementosComDissidio) {
    Preenche();
    const TRespostaTrabalhador incluido = form_.Salva();
    ASSERT_TRUE(incluido.concluido);
    const ChaveVinculo chave = form_.Chave();
    ASSERT_TRUE(form_.CarregaVinculo(chave));
    form_.IniciaAlteracao();
    // In alteration the key inputs (PIS, category, admission, option) are shut.
    for (C c : {C::Pis, C::Categoria, C::Admissao, C::Opcao}) EXPECT_FALSE(form_.Habilitado(c));
    EXPECT_TRUE(form_.OcorrenciaSaldoHabilitada());
    form_.Muda(C::Nome, "MARIA SOUZA");
    perguntas_.clear();
    const TRespostaTrabalhador r = form_.Salva();
    ASSERT_TRUE(r.concluido) << r.codigo;
    EXPECT_EQ(r.codigo, "400001");
    // Only 400147 is asked, and its default Yes completes the change, which also renames the node.
    EXPECT_EQ(perguntas_, std::vector<std::string>{"400147+"});
    EXPECT_EQ(arvore_.Texto(arvore_.NoVinculo(chave)), "MARIA SOUZA");

    // A dissídio replaces the balance complements: asked with No as the default, then deleted.
    Parametros p = ParametrosChave(chave);
    // A complement for the saved key, so the dissídio below has one to delete.
    db().ExecSQL("INSERT INTO QMDTBG07_COMPLEMENTO_SALDO (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NU_PIS, NU_CATEGORIA, "
                 "DT_ADMISSAO_VINCULO, NU_COMPLEMENTO, AA_COMPETENCIA, MM_COMPETENCIA, VR_REMUNERACAO, VR_DEPOSITO) "
                 "VALUES (?, ?, ?, ?, ?, 1, 2023, 5, 1000, 80)",
                 p);
    ASSERT_TRUE(form_.CarregaVinculo(chave));
    form_.IniciaAlteracao();
    form_.Muda(C::RemuneracaoAnterior, "0");
    form_.Muda(C::RemuneracaoRescisao, "0");
    form_.Muda(C::DataDissidio, "10/05/2024");
    form_.Muda(C::ValorDissidio, "250,00");
    form_.Muda(C::SaldoEmpresa, "0");
    perguntas_.clear();
    // 400371 has No as the default; answered No, nothing is saved and the complement stays.
    respostas_ = {false};
    EXPECT_FALSE(form_.Salva().concluido);
    EXPECT_EQ(perguntas_, std::vector<std::string>{"400371-"});
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM QMDTBG07_COMPLEMENTO_SALDO"), 1);
    // With the queue empty the second save answers Yes, the complement is deleted and the dissídio
    // value is written.
    ASSERT_TRUE(form_.Salva().concluido);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM QMDTBG07_COMPLEMENTO_SALDO"), 0);
    EXPECT_EQ(Conta("SELECT CAST(VR_DISSIDIO AS INTEGER) FROM QMDTBG06_INFORMACAO_RESCISAO"), 250);
}

// With accounts reported by the fund operator the balance comes from them: shown as stored, the
// employer's balance shut and "..." open; a movement that carries no balance empties it; back to
// another movement, the accounts of PIS situation 1 make it. Saving another balance than the
// accounts' asks first whether to choose them.
TEST_F(FormTrabalhadorTest, SaldoDasContasDaKorva) {
    Preenche();
    ASSERT_TRUE(form_.Salva().concluido);
    const ChaveVinculo chave = form_.Chave();
    ASSERT_TRUE(form_.CarregaVinculo(chave));
    // No account rows exist yet, so opening the choice returns 400408.
    EXPECT_EQ(form_.IniciaSelecaoContas().codigo, "400408");  // no account yet
    auto conta = [&](int64_t numero, int situacaoPis, const char* saldo) {
        Parametros p = ParametrosChave(chave);
        // The balance goes as text cast to NUMERIC(15,2), so 700.25 is stored exactly.
        p.insert(p.end(), {static_cast<long long>(numero), situacaoPis, std::string(saldo)});
        db().ExecSQL("INSERT INTO QMDTBG10_CONTA_EMPREGADO_FGTS (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NU_PIS, "
                     "NU_CATEGORIA, DT_ADMISSAO_VINCULO, NU_EMPREGADO_KORVA, NU_SITUACAO_CONTA_EMPREGADO, "
                     "NU_SITUACAO_PIS, VR_SALDO_RESCISORIO) VALUES (?, ?, ?, ?, ?, ?, 0, ?, CAST(? AS NUMERIC(15,2)))",
                     p);
    };
    conta(501, 1, "700.25");
    conta(502, 2, "300.00");
    // Origin "C" with 1000.25, the sum of both accounts: 700,25 + 300,00.
    db().ExecSQL("UPDATE QMDTBG06_INFORMACAO_RESCISAO SET IC_ORIGEM_SALDO_RESCISORIO = 'C', VR_SALDO_RESCISORIO = 1000.25");

    ASSERT_TRUE(form_.CarregaVinculo(chave));
    form_.IniciaAlteracao();
    EXPECT_EQ(form_.Texto(C::SaldoKorva), "1.000,25");
    EXPECT_TRUE(form_.SelecaoContasHabilitada());
    EXPECT_FALSE(form_.Habilitado(C::SaldoEmpresa));
    EXPECT_FALSE(form_.Habilitado(C::SaldoKorva));  // never typed

    // I3 empties the balance and shuts the choice. I1 refills it with only the PIS situation 1
    // account: 700,25.
    form_.Muda(C::Movimentacao, "I3");
    EXPECT_EQ(form_.Valor(C::SaldoKorva), 0);
    EXPECT_FALSE(form_.SelecaoContasHabilitada());
    form_.Muda(C::Movimentacao, "I1");
    EXPECT_EQ(form_.Texto(C::SaldoKorva), "700,25");
    EXPECT_TRUE(form_.SelecaoContasHabilitada());

    // 700,25 is not the accounts' 1.000,25: Yes opens the choice and saves nothing.
    perguntas_.clear();
    // The form's 700,25 differs from the stored accounts' 1.000,25, so 400414 is asked. Answered
    // Yes, the save stops and returns the request to open the choice on the financial page.
    const TRespostaTrabalhador r = form_.Salva();
    EXPECT_FALSE(r.concluido);
    EXPECT_TRUE(r.abreSelecaoContas);
    EXPECT_EQ(r.pagina, pgDadosFinanceiros);
    EXPECT_EQ(perguntas_, std::vector<std::string>{"400414+"});
    const TRespostaTrabalhador escolha = form_.IniciaSelecaoContas();
    EXPECT_TRUE(escolha.abreSelecaoContas);
    // Applying 1000.25 brings the balance back to the accounts', so the next save asks only
    // 400147.
    form_.AplicaSelecaoContas(1000.25);
    perguntas_.clear();
    ASSERT_TRUE(form_.Salva().concluido);
    EXPECT_EQ(perguntas_, std::vector<std::string>{"400147+"});
    auto r2 = db().Query("SELECT IC_ORIGEM_SALDO_RESCISORIO, VR_SALDO_RESCISORIO FROM QMDTBG06_INFORMACAO_RESCISAO");
    EXPECT_EQ(r2->Field(0).AsString(), "C");
    EXPECT_DOUBLE_EQ(r2->Field(1).AsFloat(), 1000.25);
}

// A failure at the commit, after the tree took the new node: the tree is read again from the
// database, the message carries the code, and the screen stays in its mode.
TEST_F(FormTrabalhadorTest, FalhaAoGravarReconstroiAArvoreEMostra0144) {
    // The commit trigger raises only when an employee is named 'FALHA NO COMMIT', so only this
    // test's save fails, and only at the commit.
    db().ExecSQL("CREATE EXCEPTION E_TESTE_COMMIT 'falha simulada no commit'");
    db().ExecSQL("CREATE TRIGGER T_TESTE_COMMIT ON TRANSACTION COMMIT AS BEGIN "
                 "IF (EXISTS (SELECT 1 FROM QMDTBG03_EMPREGADO WHERE NO_EMPREGADO = 'FALHA NO COMMIT')) THEN "
                 "EXCEPTION E_TESTE_COMMIT; END");
    // The destructor drops the trigger and exception when the test ends, even after a failing
    // ASSERT returns early.
    struct Remove {
        ~Remove() {
            db().ExecSQL("DROP TRIGGER T_TESTE_COMMIT");
            db().ExecSQL("DROP EXCEPTION E_TESTE_COMMIT");
        }
    } remove;
    Preenche();
    form_.Muda(C::Nome, "FALHA NO COMMIT");
    const TRespostaTrabalhador r = form_.Salva();
    EXPECT_FALSE(r.concluido);
    EXPECT_EQ(r.codigo, "400144");
    // The tree had taken the new node before the commit; rebuilt from the database, the company
    // has no children again.
    EXPECT_TRUE(r.arvoreReconstruida);
    EXPECT_TRUE(form_.Editando());
    EXPECT_EQ(arvore_.QuantidadeFilhos(NoEmpresa()), 0);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM QMDTBG03_EMPREGADO"), 0);
}

TEST_F(FormTrabalhadorTest, ExclusaoPerguntaConformeOEstadoEApagaOVinculo) {
    Preenche();
    ASSERT_TRUE(form_.Salva().concluido);
    const ChaveVinculo chave = form_.Chave();
    struct {
        int estado;
        const char* pergunta;
    } casos[] = {{0, "400036-"}, {1, "400036-"}, {2, "400445-"}, {3, "400445-"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.estado);
        // The state is set on the link's tree node, then the link is reloaded before each deletion
        // attempt.
        arvore_.DefineEstadoVinculo(arvore_.NoVinculo(chave), c.estado);
        ASSERT_TRUE(form_.CarregaVinculo(chave));
        perguntas_.clear();
        respostas_ = {false};
        const TRespostaTrabalhador r = form_.Exclui();
        EXPECT_FALSE(r.concluido);
        EXPECT_EQ(perguntas_, std::vector<std::string>{c.pergunta});
    }
    ASSERT_TRUE(form_.CarregaVinculo(chave));
    // Queue empty: the question is answered Yes and the deletion completes with 400068.
    const TRespostaTrabalhador r = form_.Exclui();
    ASSERT_TRUE(r.concluido);
    EXPECT_EQ(r.codigo, "400068");
    // The returned node is the company's, and the link's node is gone from the tree.
    EXPECT_EQ(r.no, NoEmpresa());
    EXPECT_EQ(arvore_.NoVinculo(chave), kSemNo);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM QMDTBG06_INFORMACAO_RESCISAO"), 0);
    // The employee row goes with its only link.
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM QMDTBG03_EMPREGADO"), 0);
}

}  // namespace
