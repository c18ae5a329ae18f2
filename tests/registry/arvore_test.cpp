// Navigation tree: building from the database, participation rules of marking, bulk marking
// with refusals, unmarking, the rebuild after a rollback, deleting and editing nodes, counts.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/IProgresso.h"
#include "core/TAplicacao.h"
#include "core/TMensagens.h"
#include "registry/TArvore.h"
#include "registry/TParticipacao.h"
#include "registry/TTabelasReferencia.h"
#include "support/BancoTeste.h"

using namespace quil;

namespace {

// Takes day, month, year and passes them to EncodeDate in year, month, day order. For example,
// D(10, 3, 2025) is 10 March 2025.
TDateTime D(int dia, int mes, int ano) { return EncodeDate(ano, mes, dia); }

// Payment date of the collection that AbreColeta opens. The rule cases below are set around it: an
// admission on the 11th is one day late, a movement on 10/04 is 31 days after, and a balance saved
// 16 days before is too old.
const TDateTime kPagamento = D(10, 3, 2025);
const TDateTime kAdmissao = D(1, 3, 2015);
const int64_t kResponsavel = 11111111000191;
const int64_t kBeta = 22222222000191;
const int64_t kAlfa = 33333333000191;
const int64_t kGama = 33333333000191;  // the same number as Alfa, under the CEI type

// Message presenter that records the code of each dialog it is asked to show and always answers
// mrOk. Tests check that its list stays empty to prove that refusals are returned to the caller
// rather than shown.
class CapturaMensagens : public TApresentadorMensagens {
public:
    std::vector<std::string> codigos;
    int Apresenta(const TDialogoMensagem& d) override {
        codigos.push_back(d.codigo);
        return mrOk;
    }
    void AvisoSistema(const std::string&, const std::string&) override {}
};

// Row values for one link, built by aggregate initialization in field order: pis, nome, estado,
// numero, tipo, then the dates. For example, Lig{pis, name, 2, kGama, 2} is a state-2 link of Gama
// under type 2. Fields left out keep the defaults: Beta, type 1, admission 01/03/2015, validation
// 'N', no dissídio, movement I1 and remuneration 1000.
struct Lig {
    int64_t pis;
    std::string nome;
    int estado = 0;
    int64_t numero = kBeta;
    int tipo = 1;
    TDateTime admissao = kAdmissao;
    TDateTime desligamento = D(28, 2, 2025);  // DT_MOVIMENTACAO_VINCULO
    const char* validacao = "N";
    TDateTime dissidio = NullDate;
    const char* codigoMovimentacao = "I1";
    double remuneracao = 1000;

    // Link key built from type, employer number, PIS, category (always 1 in these tests) and
    // admission date.
    ChaveVinculo Chave() const { return ChaveVinculo{tipo, numero, pis, 1, admissao}; }
};

class ArvoreTest : public ::testing::Test {
protected:
    // The database and the reference tables are created once per suite and shared by every test.
    // Each test starts from empty tables because TearDown deletes all rows.
    static void SetUpTestSuite() {
        banco_ = new teste::BancoTemporario();
        tabelas_ = new TTabelasReferencia();
        tabelas_->Carrega(db());
    }
    static void TearDownTestSuite() {
        delete tabelas_;
        delete banco_;
    }
    // Every test starts with no payment date set (NullDate). Only the tests that call
    // DefineDataPagamento have one, which the rule cases rely on to trigger the no-collection
    // refusal.
    void SetUp() override {
        DefineBancoMensagens(&db());
        DefineApresentador(&mensagens_);
        TAplicacao::Instancia().DefineDataPagamento(NullDate);
        participacao_.DefineTabelas(tabelas_);
    }
    // The presenter and the message database are unhooked first. Then every table the tests write
    // is emptied. Rows that refer to a link key are deleted before the links, and the links before
    // the workers and employers.
    void TearDown() override {
        DefineApresentador(nullptr);
        DefineBancoMensagens(nullptr);
        for (const char* t : {"QMDTBG01_ABERTURA_RECOLHIMENTO", "QMDTBG18_INCONSISTENCIA_ARQUIVO",
                              "QMDTBG10_CONTA_EMPREGADO_FGTS", "QMDTBG06_INFORMACAO_RESCISAO",
                              "QMDTBG05_ALTERACAO_CADASTRAL", "QMDTBG04_VINCULO_EMPREGATICIO", "QMDTBG03_EMPREGADO",
                              "QMDTBG02_EMPRESA"})
            db().ExecSQL(std::string("DELETE FROM ") + t);
    }
    static TIbxUtils& db() { return banco_->db(); }

    // Inserts an employer. In these tests, role 'R' produces the root, 'E' a plain employer, and
    // 'A' a node that is both the root and an employer.
    static void Empresa(int tipo, int64_t numero, const char* nome, const char* papel) {
        db().ExecSQL("INSERT INTO QMDTBG02_EMPRESA (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NO_RAZAO_SOCIAL, "
                     "IC_ESTADO_EMPRESA) VALUES (?, ?, ?, ?)",
                     {tipo, static_cast<long long>(numero), nome, papel});
    }
    // The worker is upserted by PIS, so two links with the same PIS share one worker row and one
    // name. The link row and then the rescission row (origin 'N') follow, and the parameter order
    // must match each column list.
    static void Vinculo(const Lig& l) {
        const Parametros chave = ParametrosChave(l.Chave());
        db().ExecSQL("UPDATE OR INSERT INTO QMDTBG03_EMPREGADO (NU_PIS, NO_EMPREGADO) VALUES (?, ?) MATCHING (NU_PIS)",
                     {static_cast<long long>(l.pis), l.nome});
        Parametros p = chave;
        for (Parametro x : {Parametro(l.codigoMovimentacao), Parametro(l.estado), Parametro::Data(l.desligamento),
                            Parametro(l.validacao)})
            p.push_back(x);
        db().ExecSQL("INSERT INTO QMDTBG04_VINCULO_EMPREGATICIO (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NU_PIS, "
                     "NU_CATEGORIA, DT_ADMISSAO_VINCULO, CO_MOVIMENTACAO, IC_ESTADO_MOVIMENTO, "
                     "DT_MOVIMENTACAO_VINCULO, IC_VALIDACAO_VINCULO) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                     p);
        p = chave;
        p.push_back(Parametro::Data(l.dissidio));
        p.push_back(Parametro::Dinheiro(l.remuneracao));
        db().ExecSQL("INSERT INTO QMDTBG06_INFORMACAO_RESCISAO (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NU_PIS, "
                     "NU_CATEGORIA, DT_ADMISSAO_VINCULO, IC_ORIGEM_SALDO_RESCISORIO, DT_DISSIDIO, "
                     "VR_REMUNERACAO_RESCISAO) VALUES (?, ?, ?, ?, ?, 'N', ?, ?)",
                     p);
    }
    // Adds an FGTS account record to a link, with its own korva number, name and employee account
    // situation. The employer situation is 0, the PIS situation 1 and the balance 0. The record
    // date defaults to the payment date, so a balance counts as recent unless a date is passed.
    static void Conta(const Lig& l, int korva, const char* nome, int situacao, TDateTime gravacao = kPagamento) {
        Parametros p = ParametrosChave(l.Chave());
        for (Parametro x : {Parametro(korva), Parametro(nome), Parametro(situacao), Parametro::Data(gravacao)})
            p.push_back(x);
        db().ExecSQL("INSERT INTO QMDTBG10_CONTA_EMPREGADO_FGTS (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NU_PIS, "
                     "NU_CATEGORIA, DT_ADMISSAO_VINCULO, NU_EMPREGADO_KORVA, NO_EMPREGADO, "
                     "NU_SITUACAO_CONTA_EMPREGADO, NU_SITUACAO_CONTA_EMPRESA, NU_SITUACAO_PIS, VR_SALDO_RESCISORIO, "
                     "DT_GRAVACAO_ARQUIVO) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 0, 1, 0, ?)",
                     p);
    }
    // Records an unconfirmed name change of type 406 that points at the account record with the
    // given korva number. In the tree it appears as a confirmation node under the link, named
    // after that record.
    static void NomePendente(const Lig& l, int korva) {
        Parametros p = ParametrosChave(l.Chave());
        p.emplace_back(korva);
        db().ExecSQL("INSERT INTO QMDTBG05_ALTERACAO_CADASTRAL (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NU_PIS, "
                     "NU_CATEGORIA, DT_ADMISSAO_VINCULO, NU_TIPO_ALTERACAO, NU_EMPREGADO_KORVA_ALT_CDSTL, "
                     "IC_CONFIRMACAO) VALUES (?, ?, ?, ?, ?, 406, ?, 'N')",
                     p);
    }
    // Opens a collection for the responsible party, with kPagamento as the payment date.
    static void AbreColeta() {
        db().ExecSQL("INSERT INTO QMDTBG01_ABERTURA_RECOLHIMENTO (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, DT_PAGAMENTO) "
                     "VALUES (1, ?, ?)",
                     {static_cast<long long>(kResponsavel), Parametro::Data(kPagamento)});
    }
    // -1 for NULL.
    static int EstadoNoBanco(const Lig& l) {
        // Reads the state straight from the link row by key, bypassing the tree. This lets tests
        // compare the database with the tree's cached entry.
        return db().Query("SELECT COALESCE(IC_ESTADO_MOVIMENTO, -1) AS E FROM QMDTBG04_VINCULO_EMPREGATICIO WHERE " +
                              FiltroChaveVinculo(""),
                          ParametrosChave(l.Chave()))
            ->FieldByName("E")
            .AsInteger();
    }
    // Collects the display texts of a node's direct children in order. kSemNo as the parent gives
    // the top level.
    std::vector<std::string> Filhos(IdNo pai) const {
        std::vector<std::string> r;
        for (int i = 0; i < arvore_.QuantidadeFilhos(pai); ++i) r.push_back(arvore_.Texto(arvore_.Filho(pai, i)));
        return r;
    }
    // Records a test failure when the node has no entry, and in that case returns a default-built
    // record.
    TRecArvore Entrada(IdNo no) const {
        TRecArvore e;
        EXPECT_TRUE(arvore_.EntradaDoNo(no, e));
        return e;
    }

    static inline teste::BancoTemporario* banco_ = nullptr;
    static inline TTabelasReferencia* tabelas_ = nullptr;
    CapturaMensagens mensagens_;
    // Tree and participation are rebuilt for each test on the shared database. The participation
    // object is declared after the tree, so the tree already exists when the participation is
    // constructed with a reference to it.
    TArvore arvore_{db()};
    TParticipacao participacao_{db(), arvore_};
};

// The registry of the build tests: a responsible party, three employers (one without links,
// one sharing its number with another under the other type), two workers of the same name,
// and a link with two account records of which one carries an unconfirmed name.
const Lig kMaria1{12000000011, "MARIA SILVA", 1};
const Lig kMaria2{12000000022, "MARIA SILVA", 0};
const Lig kAntonio{12000000033, "ANTONIO SOUZA", 0};
// Pedro (state 2) and João (state 3) both belong to Gama under type 2, whose number equals Alfa's.
// No other link of Gama exists, so Gama is fully closed or processed.
const Lig kFechado{12000000044, "PEDRO ALVES", 2, kGama, 2};
const Lig kProcessado{12000000055, "JOAO LIMA", 3, kGama, 2};

class ArvoreMontagemTest : public ArvoreTest {
protected:
    // Links are inserted before their account records, which reuse the link key. The pending name
    // goes last because it refers to Antonio's account record with korva 5.
    void SetUp() override {
        ArvoreTest::SetUp();
        Empresa(1, kResponsavel, "ESCRITORIO CONTABIL", "R");
        Empresa(1, kBeta, "BETA COMERCIO", "E");
        Empresa(1, kAlfa, "ALFA SERVICOS", "E");
        Empresa(2, kGama, "GAMA OBRAS", "E");
        for (const Lig& l : {kMaria1, kMaria2, kAntonio, kFechado, kProcessado}) Vinculo(l);
        // Ordered by account situation alone, the rows of the two Marias would interleave.
        Conta(kMaria1, 1, "MARIA SILVA", 0);
        // Maria 1 has account records in situations 0 and 2, and Maria 2 one record in situation
        // 1. The tree must still give Maria 1 situation 0 and Maria 2 situation 1.
        Conta(kMaria1, 2, "MARIA SILVA", 2);
        Conta(kMaria2, 3, "MARIA SILVA", 1);
        Conta(kAntonio, 4, "ANTONIO SOUZA", 0);
        // Antonio's second record carries another name, and NomePendente marks that record as the
        // unconfirmed change.
        Conta(kAntonio, 5, "ANTONIO DE SOUZA", 0);
        NomePendente(kAntonio, 5);
    }
};

// Counts the statements in the SQL log as the lines that start with SUCESSO or ERRO. rfind(x, 0)
// == 0 is the prefix test.
int ContaComandos(const std::string& log) {
    std::ifstream f(log);
    std::string linha;
    int n = 0;
    while (std::getline(f, linha))
        if (linha.rfind("SUCESSO", 0) == 0 || linha.rfind("ERRO", 0) == 0) ++n;
    return n;
}

}  // namespace

TEST_F(ArvoreMontagemTest, MontaEmpregadoresVinculosEConfirmacoes) {
    ASSERT_TRUE(arvore_.MontaArvore());
    const IdNo raiz = arvore_.NoRaiz();
    // Only the responsible party sits at the top level. The three employers are its children,
    // sorted by name.
    EXPECT_EQ(Filhos(kSemNo), std::vector<std::string>{"ESCRITORIO CONTABIL"});
    EXPECT_EQ(Entrada(raiz).TipoNo, tnResponsavel);
    EXPECT_EQ(arvore_.Icone(raiz), icRaiz);
    EXPECT_EQ(Filhos(raiz), (std::vector<std::string>{"ALFA SERVICOS", "BETA COMERCIO", "GAMA OBRAS"}));

    // Aggregates and icons: none, one participating, all closed or processed.
    const IdNo alfa = arvore_.NoEmpresa(1, kAlfa), beta = arvore_.NoEmpresa(1, kBeta), gama = arvore_.NoEmpresa(2, kGama);
    ASSERT_NE(gama, alfa);
    EXPECT_EQ(arvore_.Icone(alfa), icEmpresa);
    EXPECT_EQ(arvore_.Icone(beta), icEmpresaParticipante);
    EXPECT_EQ(Entrada(beta).Estado, 1);
    EXPECT_EQ(arvore_.Icone(gama), icEmpresaFechada);
    EXPECT_EQ(Entrada(gama).Estado, 2);
    EXPECT_EQ(Filhos(gama), (std::vector<std::string>{"JOAO LIMA", "PEDRO ALVES"}));

    // Same name, own nodes: each keeps its own key, state and account situation.
    EXPECT_EQ(Filhos(beta), (std::vector<std::string>{"ANTONIO SOUZA", "MARIA SILVA", "MARIA SILVA"}));
    const IdNo m1 = arvore_.NoVinculo(kMaria1.Chave()), m2 = arvore_.NoVinculo(kMaria2.Chave());
    ASSERT_NE(m1, kSemNo);
    ASSERT_NE(m2, kSemNo);
    EXPECT_NE(m1, m2);
    EXPECT_EQ(Entrada(m1).Estado, 1);
    EXPECT_EQ(arvore_.Icone(m1), icVinculoParticipante);
    EXPECT_EQ(Entrada(m1).SituacaoConta, 0);
    EXPECT_EQ(Entrada(m2).Estado, 0);
    EXPECT_EQ(Entrada(m2).SituacaoConta, 1);
    EXPECT_EQ(arvore_.QuantidadeFilhos(m1), 0);
    EXPECT_EQ(arvore_.Icone(arvore_.NoVinculo(kProcessado.Chave())), icVinculoProcessado);

    // Two account records, one with the pending name: one link node, one confirmation.
    const IdNo antonio = arvore_.NoVinculo(kAntonio.Chave());
    EXPECT_EQ(Filhos(antonio), std::vector<std::string>{"ANTONIO DE SOUZA"});
    const IdNo conf = arvore_.Filho(antonio, 0);
    EXPECT_EQ(Entrada(conf).TipoNo, tnConfirmacao);
    EXPECT_EQ(Entrada(conf).Chave(), kAntonio.Chave());
    EXPECT_EQ(arvore_.Icone(conf), icConfirmacao);
    EXPECT_EQ(arvore_.Nivel(conf), 3);
    EXPECT_TRUE(arvore_.PosicionaVinculo(kAntonio.Chave(), tnConfirmacao));
    EXPECT_FALSE(arvore_.PosicionaVinculo(kMaria1.Chave(), tnConfirmacao));

    // The list: root first, then each employer followed by its block.
    EXPECT_EQ(arvore_.Quantidade(), 1 + 3 + 5 + 1);
    EXPECT_EQ(arvore_.Entrada(0).No, raiz);
    EXPECT_EQ(arvore_.Entrada(1).No, alfa);
    EXPECT_EQ(arvore_.Entrada(2).No, beta);
    // ContaFilhos counts the whole block under Beta: its 3 links plus Antonio's confirmation,
    // which makes 4. QuantidadeFilhos gives only the 3 direct children.
    EXPECT_EQ(arvore_.ContaFilhos(beta), 4);
    EXPECT_EQ(arvore_.IndiceAtual(), 2);
    // Positioning on Beta's first link moves the current entry onto a link or confirmation row
    // that belongs to Beta.
    EXPECT_TRUE(arvore_.PosicionaPrimeiroVinculo(1, kBeta));
    EXPECT_EQ(arvore_.Atual().Inscricao, kBeta);
    EXPECT_TRUE(arvore_.Atual().EhVinculoOuConfirmacao());

    // A rebuild gives the same ids back.
    ASSERT_TRUE(arvore_.RecarregaArvore());
    EXPECT_EQ(arvore_.NoVinculo(kMaria1.Chave()), m1);
    EXPECT_EQ(arvore_.NoEmpresa(1, kBeta), beta);
    EXPECT_EQ(arvore_.NoRaiz(), raiz);
}

// Counts the statements of a tree build before and after adding 20 employers, each with one link.
// Logging is off while the rows are inserted, and the log is removed before each build, so only
// the build itself is counted.
TEST_F(ArvoreMontagemTest, NumeroDeConsultasNaoCresceComOsEmpregadores) {
    const std::string log = banco_->Pastas().LogSQL();
    db().SetLogSQL(true);
    db().DefineArquivoLog(log);
    std::remove(log.c_str());
    ASSERT_TRUE(arvore_.MontaArvore());
    const int poucos = ContaComandos(log);
    db().SetLogSQL(false);
    for (int i = 0; i < 20; ++i) {
        Empresa(1, 44444444000100 + i, ("EMPRESA " + std::to_string(i)).c_str(), "E");
        // i % 2 alternates the new links between state 0 and state 1.
        Vinculo(Lig{13000000000 + i, "FULANO", i % 2, 44444444000100 + i});
    }
    db().SetLogSQL(true);
    std::remove(log.c_str());
    ASSERT_TRUE(arvore_.MontaArvore());
    db().SetLogSQL(false);
    EXPECT_EQ(ContaComandos(log), poucos);
    EXPECT_LE(poucos, 4);  // employers, links, account records, pending changes
    // 3 original employers plus 20 new ones give 23 children under the root.
    EXPECT_EQ(arvore_.QuantidadeFilhos(arvore_.NoRaiz()), 23);
}

// With role 'A', the responsible party appears twice: as the root and as its own employer child.
// Both nodes have type tnAmbos, but the child uses the employer icon.
TEST_F(ArvoreTest, ResponsavelQueTambemEmpregaApareceDuasVezes) {
    Empresa(1, kResponsavel, "ESCRITORIO CONTABIL", "A");
    ASSERT_TRUE(arvore_.MontaArvore());
    const IdNo raiz = arvore_.NoRaiz();
    EXPECT_EQ(Entrada(raiz).TipoNo, tnAmbos);
    EXPECT_EQ(Filhos(raiz), std::vector<std::string>{"ESCRITORIO CONTABIL"});
    const IdNo empresa = arvore_.Filho(raiz, 0);
    EXPECT_EQ(Entrada(empresa).TipoNo, tnAmbos);
    EXPECT_EQ(arvore_.Icone(empresa), icEmpresa);
    ASSERT_TRUE(arvore_.PosicionaEmpresa(kResponsavel));
    EXPECT_EQ(arvore_.Atual().No, empresa);

    // Renaming one of the two nodes renames the other.
    arvore_.AlteraNo("ESCRITORIO NOVO", tnAmbos, raiz);
    EXPECT_EQ(arvore_.Texto(empresa), "ESCRITORIO NOVO");
}

// Without a responsible party the build fails and leaves an empty list. Asking for the first entry
// then throws ENegocio.
TEST_F(ArvoreTest, SemResponsavelNaoHaArvore) {
    Empresa(1, kBeta, "BETA COMERCIO", "E");
    EXPECT_FALSE(arvore_.MontaArvore());
    EXPECT_EQ(arvore_.Quantidade(), 0);
    EXPECT_THROW(arvore_.Primeiro(), ENegocio);
}

// Each case is one link under Beta with the message code expected when it is marked on its own; an
// empty code means marked. 0141: admitted 11/03, after the 10/03 payment. 0223: movement 10/04,
// which is 31 days after payment. 0420: dissídio 11/03. 0225 and 0455: I1 and I3 with remuneration
// 0. 0486: states 2 and 3.
TEST_F(ArvoreTest, RegrasDeParticipacaoDeUmVinculo) {
    Empresa(1, kResponsavel, "ESCRITORIO CONTABIL", "R");
    Empresa(1, kBeta, "BETA COMERCIO", "E");
    struct Caso {
        const char* nome;
        Lig vinculo;
        std::string codigo;  // empty: marked
        bool semPagamento = false;
    };
    Lig confirmacao{12000000007, "NOME PENDENTE"};
    Lig saldoAntigo{12000000008, "SALDO ANTIGO"};
    std::vector<Caso> casos = {
        {"válido", Lig{12000000001, "VALIDO"}, ""},
        {"sem coleta aberta", Lig{12000000002, "SEM COLETA"}, "0062", true},
        {"conferência pendente com PIS inválido", Lig{12345678900, "PIS RUIM", 0, kBeta, 1, kAdmissao,
                                                     D(28, 2, 2025), "S"},
         "0109"},
        {"admitido depois do pagamento", Lig{12000000003, "ADMITIDO DEPOIS", 0, kBeta, 1, D(11, 3, 2025),
                                             D(20, 3, 2025)},
         "0141"},
        {"desligado mais de 30 dias depois", Lig{12000000004, "DESLIGADO DEPOIS", 0, kBeta, 1, kAdmissao,
                                                 D(10, 4, 2025)},
         "0223"},
        {"dissídio depois do pagamento", Lig{12000000005, "DISSIDIO", 0, kBeta, 1, kAdmissao, D(28, 2, 2025), "N",
                                             D(11, 3, 2025)},
         "0420"},
        {"nome pendente de confirmação", confirmacao, "0139"},
        {"nada a recolher",
         Lig{12000000011, "NADA", 0, kBeta, 1, kAdmissao, D(28, 2, 2025), "N", NullDate, "I1", 0}, "0225"},
        {"I3 sem remuneração",
         Lig{12000000012, "I3 SEM", 0, kBeta, 1, kAdmissao, D(28, 2, 2025), "N", NullDate, "I3", 0}, "0455"},
        {"saldo gravado há mais de 15 dias", saldoAntigo, "0142"},
        {"fechado", Lig{12000000009, "FECHADO", 2}, "0486"},
        {"guia processada", Lig{12000000010, "PROCESSADO", 3}, "0486"},
    };
    // All cases are inserted first. Then come the account records: the pending name and its
    // confirmation, and a balance saved 16 days before payment, which is more than 15.
    for (const Caso& c : casos) Vinculo(c.vinculo);
    Conta(confirmacao, 1, "NOME PENDENTE", 0);
    Conta(confirmacao, 2, "NOME CONFIRMAR", 0);
    NomePendente(confirmacao, 2);
    Conta(saldoAntigo, 3, "SALDO ANTIGO", 0, kPagamento - 16);
    AbreColeta();
    ASSERT_TRUE(arvore_.RecarregaArvore());

    // The payment date is set per case, so that only the no-collection case runs without one.
    // Every case is marked with true as the answer to the account question.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        TAplicacao::Instancia().DefineDataPagamento(c.semPagamento ? NullDate : kPagamento);
        const IdNo no = arvore_.NoVinculo(c.vinculo.Chave());
        ASSERT_NE(no, kSemNo);
        const bool marcado = participacao_.MarcaVinculo(no, true);
        EXPECT_EQ(marcado, c.codigo.empty());
        EXPECT_EQ(participacao_.CodigoMensagem(), c.codigo);
        if (c.codigo.empty()) {
            EXPECT_EQ(EstadoNoBanco(c.vinculo), 1);
            EXPECT_EQ(arvore_.Icone(no), icVinculoParticipante);
            EXPECT_EQ(arvore_.Icone(arvore_.NoEmpresa(1, kBeta)), icEmpresaParticipante);
        } else {
            // A refused link keeps its starting state both in the database and in the tree entry.
            EXPECT_EQ(EstadoNoBanco(c.vinculo), c.vinculo.estado);
            EXPECT_EQ(Entrada(no).Estado, c.vinculo.estado);
        }
    }
    // The refusal is the caller's to show.
    EXPECT_TRUE(mensagens_.codigos.empty());
    // Answering No to the account question marks nothing.
    const IdNo valido = arvore_.NoVinculo(casos[1].vinculo.Chave());
    EXPECT_FALSE(participacao_.MarcaVinculo(valido, false));
    EXPECT_EQ(participacao_.CodigoMensagem(), "");
    EXPECT_EQ(EstadoNoBanco(casos[1].vinculo), 0);

    // The bulk marking reads every link at once: the same links go through with the same codes.
    // Closed and processed links are not even candidates there.
    db().ExecSQL("UPDATE QMDTBG04_VINCULO_EMPREGATICIO SET IC_ESTADO_MOVIMENTO = 0 WHERE IC_ESTADO_MOVIMENTO = 1");
    TAplicacao::Instancia().DefineDataPagamento(kPagamento);
    ASSERT_TRUE(arvore_.RecarregaArvore());
    TRelatorioMarcacao relatorio;
    // On this bulk marking MarcaEmpresa returns false while the report collects what was marked
    // and what was refused.
    EXPECT_FALSE(participacao_.MarcaEmpresa(arvore_.NoEmpresa(1, kBeta), true, nullptr, &relatorio));
    for (const Caso& c : casos) {
        if (c.semPagamento) continue;
        SCOPED_TRACE(c.nome);
        std::vector<std::string> codigos;
        for (const auto& r : relatorio.Recusas)
            if (r.Chave == c.vinculo.Chave()) codigos.push_back(r.Codigo);
        const bool marcado = std::count(relatorio.Marcados.begin(), relatorio.Marcados.end(), c.vinculo.Chave()) > 0;
        // Links in state 2 or 3 are neither refused nor marked in the bulk pass, and their state
        // is left unchanged.
        if (c.vinculo.estado >= 2) {
            EXPECT_TRUE(codigos.empty());
            EXPECT_FALSE(marcado);
        } else {
            EXPECT_EQ(codigos, c.codigo.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.codigo});
            EXPECT_EQ(marcado, c.codigo.empty());
        }
        EXPECT_EQ(EstadoNoBanco(c.vinculo), c.codigo.empty() ? 1 : c.vinculo.estado);
    }
}

// Sets the state to 3 in the database after the tree was built. The tree entry still says 0, yet
// the employer, all-links and single-link paths each refuse with 0486. The update statements, even
// those given states 0 to 3, leave the row at 3.
TEST_F(ArvoreTest, GuiaProcessadaNuncaVoltaAoMovimento) {
    Empresa(1, kResponsavel, "ESCRITORIO CONTABIL", "R");
    Empresa(1, kBeta, "BETA COMERCIO", "E");
    const Lig processado{12000000001, "PROCESSADO", 0};
    Vinculo(processado);
    AbreColeta();
    ASSERT_TRUE(arvore_.RecarregaArvore());
    // The guide is processed behind the tree's back: the entry still says 0.
    db().ExecSQL("UPDATE QMDTBG04_VINCULO_EMPREGATICIO SET IC_ESTADO_MOVIMENTO = 3");
    const IdNo no = arvore_.NoVinculo(processado.Chave());
    TRelatorioMarcacao relatorio;
    EXPECT_FALSE(participacao_.MarcaEmpresa(arvore_.NoEmpresa(1, kBeta), true, nullptr, &relatorio));
    EXPECT_FALSE(participacao_.MarcaTodos(true));
    EXPECT_FALSE(participacao_.MarcaVinculo(no, true));
    EXPECT_EQ(participacao_.CodigoMensagem(), "0486");
    ASSERT_EQ(relatorio.Recusas.size(), 1u);
    EXPECT_EQ(relatorio.Recusas[0].Codigo, "0486");
    // Not even the statements themselves move it.
    participacao_.AtualizaEstadoVinculo(processado.Chave(), 1);
    participacao_.AtualizaEstadoEmpresa(1, 1, {0, 1, 2, 3}, kBeta);
    EXPECT_EQ(EstadoNoBanco(processado), 3);
    EXPECT_EQ(Entrada(no).Estado, 0);
}

// RECUSADO is admitted 11/03 and moved on 30/04 (51 days after payment), so it gets both 0141 and
// 0223. SEM CONTA has account situation 3. OUTRO belongs to Alfa, outside the Beta marking.
TEST_F(ArvoreTest, MarcacaoEmLoteRegistraAsRecusas) {
    Empresa(1, kResponsavel, "ESCRITORIO CONTABIL", "R");
    Empresa(1, kBeta, "BETA COMERCIO", "E");
    Empresa(1, kAlfa, "ALFA SERVICOS", "E");
    const Lig valido{12000000001, "VALIDO"};
    // Two reasons: mode 2 records both.
    const Lig recusado{12000000002, "RECUSADO", 0, kBeta, 1, D(11, 3, 2025), D(30, 4, 2025)};
    const Lig fechado{12000000003, "FECHADO", 2};
    const Lig semConta{12000000004, "SEM CONTA"};
    const Lig outro{12000000005, "OUTRO", 0, kAlfa};
    for (const Lig& l : {valido, recusado, fechado, semConta, outro}) Vinculo(l);
    Conta(semConta, 1, "SEM CONTA", 3);
    AbreColeta();
    ASSERT_TRUE(arvore_.RecarregaArvore());
    const IdNo beta = arvore_.NoEmpresa(1, kBeta);
    EXPECT_EQ(participacao_.VerificaSituacaoConta(beta, 1), "");  // employer situation unknown: no question

    TRelatorioMarcacao relatorio;
    EXPECT_FALSE(participacao_.MarcaEmpresa(beta, false, nullptr, &relatorio));
    EXPECT_EQ(relatorio.Marcados, std::vector<ChaveVinculo>{valido.Chave()});
    std::set<std::string> codigos;
    for (const auto& r : relatorio.Recusas) {
        EXPECT_EQ(r.Chave, recusado.Chave());
        codigos.insert(r.Codigo);
    }
    EXPECT_EQ(codigos, (std::set<std::string>{"0141", "0223"}));
    EXPECT_TRUE(mensagens_.codigos.empty());  // bulk refusals are recorded, not shown

    // Each bulk refusal is stored as an inconsistency row. Ordered by message, the first row is
    // 141, with file number 3, the worker's PIS and name, and the employer's number and name.
    auto linhas = db().Query("SELECT NU_MENSAGEM, NU_ARQUIVO, CO_PIS_INCONSISTENCIA, NO_EMPREGADO, "
                             "NU_INSCRICAO_EMPRESA, NO_RAZAO_SOCIAL FROM QMDTBG18_INCONSISTENCIA_ARQUIVO "
                             "ORDER BY NU_MENSAGEM");
    ASSERT_EQ(linhas->RecordCount(), 2);
    EXPECT_EQ(linhas->FieldByName("NU_MENSAGEM").AsInteger(), 141);
    EXPECT_EQ(linhas->FieldByName("NU_ARQUIVO").AsInteger(), 3);
    EXPECT_EQ(linhas->FieldByName("CO_PIS_INCONSISTENCIA").AsString(), "12000000002");
    EXPECT_EQ(linhas->FieldByName("NO_EMPREGADO").AsString(), "RECUSADO");
    EXPECT_EQ(linhas->FieldByName("NU_INSCRICAO_EMPRESA").AsString(), "22222222000191");
    EXPECT_EQ(linhas->FieldByName("NO_RAZAO_SOCIAL").AsString(), "BETA COMERCIO");

    EXPECT_EQ(EstadoNoBanco(valido), 1);
    EXPECT_EQ(EstadoNoBanco(recusado), 0);
    EXPECT_EQ(EstadoNoBanco(fechado), 2);
    EXPECT_EQ(EstadoNoBanco(semConta), 0);  // account situation 3 left out without the answer Yes
    EXPECT_EQ(arvore_.Icone(beta), icEmpresaParticipante);
    EXPECT_EQ(EstadoNoBanco(outro), 0);  // another employer

    // Everyone, with Yes to the account question.
    EXPECT_EQ(participacao_.VerificaSituacaoConta(kSemNo, 0), "0416");
    relatorio = {};
    EXPECT_FALSE(participacao_.MarcaTodos(true, nullptr, &relatorio));
    EXPECT_EQ(EstadoNoBanco(semConta), 1);
    EXPECT_EQ(EstadoNoBanco(outro), 1);
    EXPECT_EQ(arvore_.Icone(arvore_.NoEmpresa(1, kAlfa)), icEmpresaParticipante);
    // Three links are reported: VALIDO, counted again though already in state 1, SEM CONTA, now
    // let through by the answer Yes, and OUTRO.
    EXPECT_EQ(relatorio.Marcados.size(), 3u);  // valido again, semConta, outro
}

// A and B start in state 1 and C in state 2. Unmarking A leaves Beta participating through B and
// moves the current entry to Beta.
TEST_F(ArvoreTest, DesmarcarRecalculaOEstadoDoEmpregador) {
    Empresa(1, kResponsavel, "ESCRITORIO CONTABIL", "R");
    Empresa(1, kBeta, "BETA COMERCIO", "E");
    const Lig a{12000000001, "A", 1}, b{12000000002, "B", 1}, c{12000000003, "C", 2};
    for (const Lig& l : {a, b, c}) Vinculo(l);
    ASSERT_TRUE(arvore_.MontaArvore());
    const IdNo beta = arvore_.NoEmpresa(1, kBeta);

    participacao_.DesmarcaVinculo(arvore_.NoVinculo(a.Chave()));
    EXPECT_EQ(EstadoNoBanco(a), 0);
    EXPECT_EQ(arvore_.Icone(arvore_.NoVinculo(a.Chave())), icVinculo);
    EXPECT_EQ(arvore_.Icone(beta), icEmpresaParticipante);  // b still takes part
    EXPECT_EQ(arvore_.Atual().No, beta);

    // Once B is unmarked as well, Beta has no participating link, so its state and icon go back to
    // plain.
    participacao_.DesmarcaVinculo(arvore_.NoVinculo(b.Chave()));
    EXPECT_EQ(arvore_.Icone(beta), icEmpresa);
    EXPECT_EQ(Entrada(beta).Estado, 0);

    // Taking back a closing: links 2 and 3 go back to 0.
    participacao_.DesmarcaTodos({2, 3});
    EXPECT_EQ(EstadoNoBanco(c), 0);
    EXPECT_EQ(Entrada(arvore_.NoVinculo(c.Chave())).Estado, 0);
}

// A trigger raises an exception on any update of B's link row, so marking Beta fails partway
// through with EBancoDados. The trigger and the exception are dropped before the checks, so they
// cannot reach other tests.
TEST_F(ArvoreTest, FalhaNoMeioDaMarcacaoDesfazTudoEReconstroi) {
    Empresa(1, kResponsavel, "ESCRITORIO CONTABIL", "R");
    Empresa(1, kBeta, "BETA COMERCIO", "E");
    const Lig a{12000000001, "A"}, b{12000000002, "B"};
    for (const Lig& l : {a, b}) Vinculo(l);
    AbreColeta();
    ASSERT_TRUE(arvore_.RecarregaArvore());
    const IdNo noA = arvore_.NoVinculo(a.Chave()), beta = arvore_.NoEmpresa(1, kBeta);
    db().ExecSQL("CREATE EXCEPTION EX_TESTE_ARVORE 'falha de teste'");
    db().ExecSQL("CREATE TRIGGER TG_TESTE_ARVORE FOR QMDTBG04_VINCULO_EMPREGATICIO BEFORE UPDATE AS BEGIN "
                 "IF (NEW.NU_PIS = 12000000002) THEN EXCEPTION EX_TESTE_ARVORE; END");
    EXPECT_THROW(participacao_.MarcaEmpresa(beta, true), EBancoDados);
    db().ExecSQL("DROP TRIGGER TG_TESTE_ARVORE");
    db().ExecSQL("DROP EXCEPTION EX_TESTE_ARVORE");

    // After the failure no transaction is left open, A's update is undone, and the tree is rebuilt
    // from the database with the same ids.
    EXPECT_FALSE(db().InTransaction());
    EXPECT_EQ(EstadoNoBanco(a), 0);
    // The tree follows the database again, with the same ids.
    EXPECT_EQ(arvore_.NoVinculo(a.Chave()), noA);
    EXPECT_EQ(Entrada(noA).Estado, 0);
    EXPECT_EQ(arvore_.Icone(noA), icVinculo);
    EXPECT_EQ(arvore_.Icone(beta), icEmpresa);
}

// The bulk marking changes an employer's links with one statement when it can: the links it
// must leave alone (refused, skipped, not in the tree) keep exactly what they had, NULL included.
TEST_F(ArvoreTest, MarcacaoEmLoteSoMudaOsVinculosPermitidos) {
    Empresa(1, kResponsavel, "ESCRITORIO CONTABIL", "R");
    Empresa(1, kBeta, "BETA COMERCIO", "E");
    Empresa(1, kAlfa, "ALFA SERVICOS", "E");
    // Moves a link's admission to 11/03 and its movement to 20/03. Only the admission rule (0141)
    // is broken, since 20/03 is within 30 days of the payment.
    auto depois = [](Lig l) {  // admitted after the payment date: refused with 0141
        l.admissao = D(11, 3, 2025);
        l.desligamento = D(20, 3, 2025);
        return l;
    };
    // Beta: many that may change, few that may not (one statement and undoing those).
    const std::vector<Lig> betaValidos = {{12000000001, "A"}, {12000000002, "B"}, {12000000003, "C"},
                                          {12000000004, "D"}, {12000000005, "E"}};
    const Lig recusadoNulo = depois(Lig{12000000006, "RECUSADO NULO"});
    const Lig fechado{12000000007, "FECHADO", 2}, participante{12000000008, "PARTICIPANTE", 1};
    const Lig semConta{12000000009, "SITUACAO 3"};
    // Alfa: few that may change, many that may not (one statement per link).
    const Lig alfaValido{12000000011, "F", 0, kAlfa};
    const std::vector<Lig> alfaRecusados = {depois(Lig{12000000012, "G", 0, kAlfa}),
                                            depois(Lig{12000000013, "H", 0, kAlfa})};
    for (const Lig& l : betaValidos) Vinculo(l);
    for (const Lig& l : {recusadoNulo, fechado, participante, semConta, alfaValido}) Vinculo(l);
    for (const Lig& l : alfaRecusados) Vinculo(l);
    Conta(semConta, 1, "SITUACAO 3", 3);
    // Link B and the refused link both get a NULL state. B must become 1, while the refused one
    // must stay NULL, which reads back as -1.
    db().ExecSQL("UPDATE QMDTBG04_VINCULO_EMPREGATICIO SET IC_ESTADO_MOVIMENTO = NULL WHERE NU_PIS IN (?, ?)",
                 {12000000002LL, 12000000006LL});
    AbreColeta();
    ASSERT_TRUE(arvore_.RecarregaArvore());
    // Stored after the rebuild, so the tree has no node for it and the marking leaves it at 0.
    const Lig foraDaArvore{12000000010, "NOVO"};  // stored after the tree was built
    Vinculo(foraDaArvore);

    TRelatorioMarcacao relatorio;
    EXPECT_FALSE(participacao_.MarcaTodos(false, nullptr, &relatorio));
    for (const Lig& l : betaValidos) EXPECT_EQ(EstadoNoBanco(l), 1) << l.nome;
    EXPECT_EQ(EstadoNoBanco(alfaValido), 1);
    EXPECT_EQ(EstadoNoBanco(recusadoNulo), -1);
    for (const Lig& l : alfaRecusados) EXPECT_EQ(EstadoNoBanco(l), 0) << l.nome;
    EXPECT_EQ(EstadoNoBanco(fechado), 2);
    EXPECT_EQ(EstadoNoBanco(participante), 1);
    EXPECT_EQ(EstadoNoBanco(semConta), 0);  // situation 3 without the answer Yes
    EXPECT_EQ(EstadoNoBanco(foraDaArvore), 0);
    // Seven links are reported as marked: the 5 valid Beta links, the valid Alfa link and the link
    // already in state 1.
    EXPECT_EQ(relatorio.Marcados.size(), betaValidos.size() + 2);  // with the one already participating
    // Three refusals, one 0141 each: the NULL-state Beta link and the two Alfa links.
    EXPECT_EQ(relatorio.Recusas.size(), 3u);

    // The tree shows what the database holds.
    EXPECT_EQ(arvore_.Icone(arvore_.NoVinculo(betaValidos[1].Chave())), icVinculoParticipante);
    EXPECT_EQ(arvore_.Icone(arvore_.NoVinculo(recusadoNulo.Chave())), icVinculo);
    EXPECT_EQ(arvore_.Icone(arvore_.NoEmpresa(1, kAlfa)), icEmpresaParticipante);
    EXPECT_FALSE(db().InTransaction());
}

// The number of statements of a bulk marking does not grow with the links.
TEST_F(ArvoreTest, MarcacaoEmLoteNaoConsultaVinculoAVinculo) {
    Empresa(1, kResponsavel, "ESCRITORIO CONTABIL", "R");
    Empresa(1, kBeta, "BETA COMERCIO", "E");
    for (int i = 0; i < 3; ++i) Vinculo(Lig{12000000001 + i, "A"});
    AbreColeta();
    const std::string log = banco_->Pastas().LogSQL();
    auto comandos = [&] {
        EXPECT_TRUE(arvore_.RecarregaArvore());
        db().DefineArquivoLog(log);
        std::remove(log.c_str());
        db().SetLogSQL(true);
        participacao_.MarcaTodos(true);
        db().SetLogSQL(false);
        return ContaComandos(log);
    };
    const int poucos = comandos();
    for (int i = 0; i < 20; ++i) Vinculo(Lig{12000000100 + i, "B"});
    // Every state goes back to 0, so the second run marks all 23 links again. Afterwards 23 links
    // are in state 1.
    db().ExecSQL("UPDATE QMDTBG04_VINCULO_EMPREGATICIO SET IC_ESTADO_MOVIMENTO = 0");
    EXPECT_EQ(comandos(), poucos);
    EXPECT_EQ(arvore_.ContaEstados({1}, false), 23);
}

// Cancelled while checking: nothing kept, the tree as the database.
TEST_F(ArvoreTest, MarcacaoCanceladaNaoGuardaNada) {
    struct ProgressoCancelado : TProgressoNulo {
        bool Cancelado() const override { return true; }
    } cancelado;
    Empresa(1, kResponsavel, "ESCRITORIO CONTABIL", "R");
    Empresa(1, kBeta, "BETA COMERCIO", "E");
    const Lig a{12000000001, "A"};
    Vinculo(a);
    AbreColeta();
    ASSERT_TRUE(arvore_.RecarregaArvore());
    EXPECT_THROW(participacao_.MarcaTodos(true, nullptr, nullptr, &cancelado), TCancelamento);
    EXPECT_FALSE(db().InTransaction());
    EXPECT_EQ(EstadoNoBanco(a), 0);
    EXPECT_EQ(arvore_.Icone(arvore_.NoVinculo(a.Chave())), icVinculo);
}

// The commands the window and quilctl share: what each selection comes back with.
TEST_F(ArvoreTest, ComandosDeMarcacaoDizemODesfecho) {
    using F = TResultadoMarcacao::Desfecho;
    Empresa(1, kResponsavel, "ESCRITORIO CONTABIL", "R");
    Empresa(1, kBeta, "BETA COMERCIO", "E");
    Empresa(2, kGama, "GAMA OBRAS", "E");
    // The first link holds the employer's account situation (0): the employer's question is "0417".
    const Lig valido{12000000001, "VALIDO"}, situacao3{12000000002, "A SITUACAO 3"};
    const Lig recusado{12000000003, "RECUSADO", 0, kBeta, 1, D(11, 3, 2025), D(20, 3, 2025)};
    const Lig processado{12000000004, "PROCESSADO", 3, kGama, 2};
    for (const Lig& l : {valido, situacao3, recusado, processado}) Vinculo(l);
    Conta(situacao3, 1, "A SITUACAO 3", 3);
    AbreColeta();
    ASSERT_TRUE(arvore_.RecarregaArvore());
    std::vector<std::string> perguntas;
    // Stands in for the user: records each question code it is asked and answers No.
    auto nao = [&](const std::string& codigo) {
        perguntas.push_back(codigo);
        return false;
    };
    const IdNo beta = arvore_.NoEmpresa(1, kBeta), gama = arvore_.NoEmpresa(2, kGama);
    const IdNo noValido = arvore_.NoVinculo(valido.Chave());

    struct Caso {
        const char* nome;
        IdNo no;
        F desfecho;
        std::string codigo;
        bool semColeta = false;
    };
    // Cases run in order against the same rows. The closed employer cannot change. Without a
    // payment date the result is 0062. The situation-3 link answered No is not marked. A
    // nonexistent node has nothing to do. The last case marks VALIDO.
    const std::vector<Caso> casos = {
        {"empregador fechado", gama, F::ItemImutavel, ""},
        {"sem coleta aberta", noValido, F::SemColeta, "0062", true},
        {"conta de situação 3, resposta Não", arvore_.NoVinculo(situacao3.Chave()), F::NaoMarcado, ""},
        {"vínculo recusado", arvore_.NoVinculo(recusado.Chave()), F::Recusado, "0141"},
        {"vínculo processado", arvore_.NoVinculo(processado.Chave()), F::Recusado, "0486"},
        {"nó inexistente", kSemNo, F::NadaAFazer, ""},
        {"um vínculo", noValido, F::Concluida, ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        TAplicacao::Instancia().DefineDataPagamento(c.semColeta ? NullDate : kPagamento);
        const TResultadoMarcacao r = participacao_.Marca(c.no, nao);
        EXPECT_EQ(r.desfecho, c.desfecho);
        EXPECT_EQ(r.Codigo, c.codigo);
    }
    // Only the situation-3 link asks a question, 0418, since the valid link's account situation is
    // 0.
    EXPECT_EQ(perguntas, std::vector<std::string>{"0418"});
    EXPECT_EQ(EstadoNoBanco(valido), 1);

    // The employer, with No to "0417": the link of situation 3 is left out; the refusal is
    // recorded and reported, not shown.
    perguntas.clear();
    // For the employer the level is 1. The question is 0417, and after No, VALIDO is reported as
    // marked, with its state 1 from the last case. The one refusal is RECUSADO with 0141.
    TResultadoMarcacao r = participacao_.Marca(beta, nao);
    EXPECT_EQ(r.desfecho, F::Concluida);
    EXPECT_EQ(r.Nivel, 1);
    EXPECT_EQ(perguntas, std::vector<std::string>{"0417"});
    EXPECT_EQ(r.Relatorio.Marcados, std::vector<ChaveVinculo>{valido.Chave()});
    ASSERT_EQ(r.Relatorio.Recusas.size(), 1u);
    EXPECT_EQ(r.Relatorio.Recusas[0].Codigo, "0141");
    EXPECT_TRUE(mensagens_.codigos.empty());

    // Unmarking: a processed link stays; the employer gives its participants back.
    EXPECT_TRUE(participacao_.Desmarca(arvore_.NoVinculo(processado.Chave())).ItemImutavel);
    const TResultadoDesmarcacao d = participacao_.Desmarca(beta);
    EXPECT_FALSE(d.ItemImutavel);
    EXPECT_EQ(d.Desmarcados, std::vector<ChaveVinculo>{valido.Chave()});
    EXPECT_EQ(EstadoNoBanco(valido), 0);
    EXPECT_EQ(arvore_.Icone(beta), icEmpresa);
}

// Observer notices are recorded so that the first and last kinds of each change can be checked.
TEST_F(ArvoreMontagemTest, IncluirAlterarEExcluirNos) {
    ASSERT_TRUE(arvore_.MontaArvore());
    std::vector<TMudancaArvore::Tipo> avisos;
    arvore_.DefineObservador([&](const TMudancaArvore& m) { avisos.push_back(m.tipo); });
    const IdNo beta = arvore_.NoEmpresa(1, kBeta), alfa = arvore_.NoEmpresa(1, kAlfa);

    // A new link goes to the end of its employer's block and to its sorted row.
    const IdNo novo = arvore_.IncluiNo(1, 0, icVinculo, beta, false, -1, tnVinculo, "BRUNO COSTA", "", kAdmissao, 1,
                                       kMaria1.pis + 100, kBeta);
    ASSERT_NE(novo, kSemNo);
    EXPECT_EQ(Filhos(beta), (std::vector<std::string>{"ANTONIO SOUZA", "BRUNO COSTA", "MARIA SILVA", "MARIA SILVA"}));
    EXPECT_EQ(arvore_.Linha(novo), 1);
    const int filhos = arvore_.ContaFilhos(beta);
    // Beta's block now has 5 entries: 4 links and the confirmation. Starting from the current
    // index, which is expected to be Beta's row here, adding 5 reaches the last entry of the
    // block, which must be the new node.
    EXPECT_EQ(arvore_.Entrada(arvore_.IndiceAtual() + filhos).No, novo);
    EXPECT_EQ((std::vector<TMudancaArvore::Tipo>{avisos.front(), avisos.back()}),
              (std::vector<TMudancaArvore::Tipo>{TMudancaArvore::Tipo::InicioInclusao,
                                                  TMudancaArvore::Tipo::FimInclusao}));

    // The same worker at another employer: every node of the PIS follows a new name.
    const IdNo outro = arvore_.IncluiNo(1, 0, icVinculo, alfa, false, -1, tnVinculo, "MARIA S. SANTOS", "", kAdmissao,
                                        1, kMaria1.pis, kAlfa);
    const IdNo m1 = arvore_.NoVinculo(kMaria1.Chave());
    EXPECT_EQ(arvore_.Texto(m1), "MARIA S. SANTOS");
    arvore_.AlteraNo("MARIA SANTOS", tnVinculo, outro);
    EXPECT_EQ(arvore_.Texto(m1), "MARIA SANTOS");
    // Maria 2 keeps her name (another PIS), so after the rename she sorts after MARIA SANTOS.
    EXPECT_EQ(Filhos(beta).back(), "MARIA SILVA");  // re-sorted after the rename

    // An employer's key edited: its links carry the new key.
    arvore_.AlteraNo("ALFA SERVICOS LTDA", tnEmpresa, alfa, 1, 55555555000191);
    EXPECT_EQ(arvore_.NoEmpresa(1, 55555555000191), alfa);
    EXPECT_EQ(arvore_.NoVinculo(ChaveVinculo{1, 55555555000191, kMaria1.pis, 1, kAdmissao}), outro);

    // Deleting a link takes its pending confirmation along.
    const IdNo antonio = arvore_.NoVinculo(kAntonio.Chave());
    const IdNo conf = arvore_.Filho(antonio, 0);
    const int antes = arvore_.Quantidade();
    avisos.clear();
    arvore_.ExcluiNo(antonio);
    EXPECT_EQ(arvore_.Quantidade(), antes - 2);
    EXPECT_FALSE(arvore_.Existe(conf));
    EXPECT_FALSE(arvore_.PosicionaVinculo(kAntonio.Chave(), tnConfirmacao));
    EXPECT_EQ(arvore_.NoVinculo(kAntonio.Chave()), kSemNo);
    EXPECT_EQ(avisos.front(), TMudancaArvore::Tipo::InicioExclusao);
    for (int i = 0; i < arvore_.Quantidade(); ++i) EXPECT_NE(arvore_.Entrada(i).Pis, kAntonio.pis);

    // Deleting an employer takes its block.
    arvore_.ExcluiNo(beta);
    EXPECT_FALSE(arvore_.Existe(m1));
    EXPECT_EQ(arvore_.NoVinculo(kMaria2.Chave()), kSemNo);
    for (int i = 0; i < arvore_.Quantidade(); ++i) {
        EXPECT_NE(arvore_.Entrada(i).Inscricao, kBeta);
        EXPECT_EQ(arvore_.Linha(arvore_.Entrada(i).No) >= 0, true);
    }
    // Clears the observer, whose lambda refers to the local list of notices.
    arvore_.DefineObservador({});
}

// In state 0 there are 3 nodes: Maria 2, Antonio and his confirmation; with true as the second
// argument the count is 1. States 2 and 3 are Gama's two links. Gama's block has 2 entries and
// Alfa's none.
TEST_F(ArvoreMontagemTest, Contagens) {
    ASSERT_TRUE(arvore_.MontaArvore());
    const IdNo beta = arvore_.NoEmpresa(1, kBeta), gama = arvore_.NoEmpresa(2, kGama);
    EXPECT_EQ(arvore_.ContaEstados({1}, false), 1);
    EXPECT_EQ(arvore_.ContaEstados({0}, false), 3);  // two links and a confirmation
    EXPECT_EQ(arvore_.ContaEstados({0}, true), 1);
    EXPECT_EQ(arvore_.ContaEstados({2, 3}, false), 2);
    EXPECT_EQ(arvore_.ContaEstadosEmpresa(gama, {2, 3}), 2);
    EXPECT_EQ(arvore_.ContaEstadosEmpresa(beta, {2, 3}), 0);
    EXPECT_EQ(arvore_.ContaFilhos(gama), 2);
    EXPECT_EQ(arvore_.ContaFilhos(arvore_.NoEmpresa(1, kAlfa)), 0);
    EXPECT_EQ(arvore_.ContaParticipantes(), 1);  // the link, not its employer too
}

// The second argument matches the node's level: 2 for a link, 1 for an employer, 0 for the whole
// tree. A link with account situation 3 asks 0418. Alfa, whose account record has employer
// situation 3, asks 0415.
TEST_F(ArvoreTest, PerguntasDeSituacaoDeConta) {
    Empresa(1, kResponsavel, "ESCRITORIO CONTABIL", "R");
    Empresa(1, kBeta, "BETA COMERCIO", "E");
    Empresa(1, kAlfa, "ALFA SERVICOS", "E");
    const Lig semConta{12000000001, "SEM CONTA"}, normal{12000000002, "NORMAL"};
    const Lig empresaSem{12000000003, "EMPRESA SEM CONTA", 0, kAlfa};
    for (const Lig& l : {semConta, normal, empresaSem}) Vinculo(l);
    Conta(semConta, 1, "SEM CONTA", 3);
    Conta(normal, 2, "NORMAL", 0);
    Conta(empresaSem, 3, "EMPRESA SEM CONTA", 0);
    db().ExecSQL("UPDATE QMDTBG10_CONTA_EMPREGADO_FGTS SET NU_SITUACAO_CONTA_EMPRESA = 3 WHERE NU_PIS = ?",
                 {12000000003LL});
    ASSERT_TRUE(arvore_.MontaArvore());
    EXPECT_EQ(participacao_.VerificaSituacaoConta(arvore_.NoVinculo(semConta.Chave()), 2), "0418");
    EXPECT_EQ(participacao_.VerificaSituacaoConta(arvore_.NoVinculo(normal.Chave()), 2), "");
    EXPECT_EQ(participacao_.VerificaSituacaoConta(arvore_.NoEmpresa(1, kAlfa), 1), "0415");
    EXPECT_EQ(participacao_.VerificaSituacaoConta(kSemNo, 0), "0416");
}

// A reader thread repeatedly walks the tree under Trava, checking that every child's parent, row
// and icon agree. Meanwhile the main thread closes, unmarks and rebuilds Maria 2 five times. The
// reader must finish at least 3 walks, with no inconsistency, and Maria 2 keeps her id and state
// 0.
TEST_F(ArvoreMontagemTest, LeituraEnquantoUmaTarefaMudaEstados) {
    ASSERT_TRUE(arvore_.MontaArvore());
    std::atomic<bool> fim{false};
    std::atomic<int> leituras{0};
    std::atomic<int> incoerencias{0};
    std::thread leitor([&] {
        while (!fim) {
            auto trava = arvore_.Trava();
            std::vector<IdNo> pilha{kSemNo};
            while (!pilha.empty()) {
                const IdNo n = pilha.back();
                pilha.pop_back();
                for (int i = 0; i < arvore_.QuantidadeFilhos(n); ++i) {
                    const IdNo f = arvore_.Filho(n, i);
                    if (f == kSemNo || arvore_.Pai(f) != n || arvore_.Linha(f) != i || arvore_.Icone(f) < 0) {
                        ++incoerencias;
                        continue;
                    }
                    pilha.push_back(f);
                }
            }
            ++leituras;
        }
    });
    const IdNo m2 = arvore_.NoVinculo(kMaria2.Chave());
    for (int i = 0; i < 5; ++i) {
        participacao_.FechaVinculo(m2);
        participacao_.DesmarcaVinculo(m2);
        ASSERT_TRUE(arvore_.RecarregaArvore());
    }
    while (leituras < 3) std::this_thread::yield();
    fim = true;
    leitor.join();
    EXPECT_EQ(incoerencias, 0);
    EXPECT_EQ(EstadoNoBanco(kMaria2), 0);
    EXPECT_EQ(arvore_.NoVinculo(kMaria2.Chave()), m2);
}
