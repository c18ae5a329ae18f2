// The identification-key query screen: its rules as plain functions, and offscreen on a real
// database with two loads of one file: leaving the files tab, deleting employers (their workers
// go with them), searching a worker by PIS, printing the selected workers, and deleting every
// file, which closes the screen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <deque>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "core/TMensagens.h"
#include "core/Validacao.h"
#include "files/TArqChaveIdentificacao.h"
#include "support/BancoTeste.h"
#include "ui/RegrasConsultaChave.h"
#include "ui/TfrmConsultaOcorrenciaChaveIdentificacao.h"

using namespace quil;
using namespace quil::ui;

namespace {

// Reuses any QApplication already created in this process, or else builds one once as a function
// static. argc and argv are static too, because QApplication keeps referring to them for as long
// as it lives.
QApplication& App() {
    if (auto* existente = qobject_cast<QApplication*>(QCoreApplication::instance())) return *existente;
    static int argc = 1;
    static char nome[] = "teste";
    static char* argv[] = {nome, nullptr};
    static QApplication app(argc, argv);
    return app;
}

// Message presenter for these tests. It records every dialog code in order, so a test can compare
// the exact sequence shown. It answers Sim whenever the dialog offers a Sim button and Ok
// otherwise, which accepts every confirmation.
class Roteiro : public TApresentadorMensagens {
public:
    std::vector<std::string> codigos;
    int Apresenta(const TDialogoMensagem& d) override {
        codigos.push_back(d.codigo);
        // botoes is a bit set indexed by button constant, so the Sim button is present when bit
        // mbSim is on.
        return (d.botoes & (1u << mbSim)) ? mrSim : mrOk;
    }
    // System warnings go into the same list with an 'erro: ' prefix, so an unexpected one makes a
    // code comparison fail visibly.
    void AvisoSistema(const std::string& texto, const std::string&) override { codigos.push_back("erro: " + texto); }
};

TEST(RegrasConsultaChave, AbasBotoesExclusaoImpressaoEOrdem) {
    // Leaving the files tab is allowed with exactly one file selected, and refused with none or
    // two.
    EXPECT_FALSE(PodeSairDoResponsavel(0));
    EXPECT_TRUE(PodeSairDoResponsavel(1));
    EXPECT_FALSE(PodeSairDoResponsavel(2));

    EXPECT_EQ(CalculaBotoesChave(AbaChave::Responsavel, 2), (EstadoBotoesChave{false, true, true}));
    EXPECT_EQ(CalculaBotoesChave(AbaChave::Empresa, 2), (EstadoBotoesChave{true, true, true}));
    EXPECT_EQ(CalculaBotoesChave(AbaChave::Trabalhador, 2), (EstadoBotoesChave{true, false, true}));
    EXPECT_EQ(CalculaBotoesChave(AbaChave::Empresa, 0), (EstadoBotoesChave{false, false, false}));

    // On the files tab the target is the files, whatever the flag. On the employers tab a set flag
    // picks the whole file, and otherwise employers are deleted only when the count is above zero.
    // On the workers tab nothing is deleted, even with three rows.
    EXPECT_EQ(AlvoDaExclusao(AbaChave::Responsavel, false, 2), AlvoExclusao::Arquivos);
    EXPECT_EQ(AlvoDaExclusao(AbaChave::Empresa, true, 1), AlvoExclusao::ArquivoInteiro);
    EXPECT_EQ(AlvoDaExclusao(AbaChave::Empresa, false, 1), AlvoExclusao::Empresas);
    EXPECT_EQ(AlvoDaExclusao(AbaChave::Empresa, false, 0), AlvoExclusao::Nada);
    EXPECT_EQ(AlvoDaExclusao(AbaChave::Trabalhador, true, 3), AlvoExclusao::Nada);

    TSelecaoChave s = SelecaoImpressao(AbaChave::Empresa, true, 7, {2, 5}, 0, {});
    EXPECT_EQ(s.tipo, TSelecaoChave::Tipo::Arquivo);
    EXPECT_EQ(s.arquivo, 7);
    s = SelecaoImpressao(AbaChave::Empresa, false, 7, {2, 5}, 0, {});
    EXPECT_EQ(s.tipo, TSelecaoChave::Tipo::Empresas);
    EXPECT_EQ(s.linhasEmpresa, (std::vector<int64_t>{2, 5}));
    s = SelecaoImpressao(AbaChave::Trabalhador, false, 7, {}, 5, {6});
    EXPECT_EQ(s.tipo, TSelecaoChave::Tipo::Trabalhadores);
    EXPECT_EQ(s.linhasEmpresa, (std::vector<int64_t>{5}));
    EXPECT_EQ(s.linhasTrabalhador, (std::vector<int64_t>{6}));
    s = SelecaoImpressao(AbaChave::Trabalhador, true, 7, {}, 5, {6});
    EXPECT_EQ(s.tipo, TSelecaoChave::Tipo::Empresas);

    // The order comes from the fixed columns only.
    EXPECT_EQ(TRelOcorrenciaChaveIdentificacao::TextoOrdem(OrdemDasGrades(cecRazao, true, ctcAdmissao, false)),
              "RESP.NU_IDENTIFICADOR_ARQUIVO, EMP.NO_RAZAO_SOCIAL DESC, EMP.NU_LINHA_ARQUIVO_EMPRESA, "
              "TRAB.DT_ADMISSAO ASC");
    // The unknown worker column 99 falls back to PIS, and cecLinha sorts by the employer
    // inscription. In both cases the file identifier leads and the employer line follows the
    // employer key.
    EXPECT_EQ(TRelOcorrenciaChaveIdentificacao::TextoOrdem(OrdemDasGrades(cecLinha, false, 99, true)),
              "RESP.NU_IDENTIFICADOR_ARQUIVO, EMP.NU_INSCRICAO_EMPRESA ASC, EMP.NU_LINHA_ARQUIVO_EMPRESA, "
              "TRAB.NU_PIS DESC");
    // State codes of a file map to the tooltip texts shown in the state column.
    EXPECT_EQ(DicaEstado("0"), "Sem Procuração");
    EXPECT_EQ(DicaEstado("1"), "Acatado");
    EXPECT_EQ(DicaEstado("2"), "Rejeitado");
}

using Campos = std::initializer_list<std::pair<size_t, std::string>>;

// Builds one 500-character fixed-width record: the two-character type at the start, each field
// written in place at its 1-based column, and the sequence zero-padded into the last five columns.
// Sequence 3, for example, ends the line with 00003; each field must fit before column 496.
std::string Linha(const char* tipo, Campos campos, int sequencia) {
    std::string l(500, ' ');
    l.replace(0, 2, tipo);
    for (const auto& [coluna, texto] : campos) l.replace(coluna - 1, texto.size(), texto);
    const std::string n = std::to_string(sequencia);
    l.replace(495, 5, std::string(5 - n.size(), '0') + n);
    return l;
}

// Type 40 record for one worker of the given employer. The PIS is written again at column 119,
// followed by the same admission date written at column 44.
std::string Trabalhador(const std::string& empresa, const std::string& pis, const char* nome, int seq) {
    return Linha("40", {{18, "1"}, {19, empresa}, {33, pis}, {44, "20100104"}, {52, "01"}, {54, nome},
                        {94, "30000000001"}, {105, "I1"}, {107, "20240420"}, {115, "01"}, {118, "N"},
                        {119, pis + "201001040001"}, {142, "20240615"}, {151, "01"}, {153, "0000"},
                        {157, "CHAVE LIBERADA"}},
                 seq);
}

// Each test gets a temporary database holding the office as a registered company, plus the same
// generated file loaded twice. That gives two files, each with two employers and three workers.
class ConsultaChaveTest : public ::testing::Test {
protected:
    void SetUp() override {
        App();
        // The presenter and the message database are process-wide hooks; TearDown clears both so
        // nothing keeps pointing at this fixture after it is destroyed.
        DefineApresentador(&roteiro_);
        DefineBancoMensagens(&banco_.db());
        banco_.db().ExecSQL("INSERT INTO QMDTBG02_EMPRESA (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NO_RAZAO_SOCIAL, "
                            "IC_ESTADO_EMPRESA) VALUES (1, 11222333000181, 'ESCRITORIO CONTABIL', 'R')");
        // Check digits are computed so that the second employer's CNPJ and the shared PIS pass
        // validation.
        const std::string a = "10000001000190", b = "445556660001" + CalculaDigitosCNPJ("445556660001");
        const std::string pis2 = "1200000001" + CalculaDigitoPIS("1200000001");
        std::string texto;
        // A header, then employer a with two workers and employer b with one. That last worker
        // reuses pis2, so one PIS appears under both employers.
        for (const std::string& l :
             {Linha("00", {{3, "1"}, {4, "11222333000181"}, {18, "ESCRITORIO CONTABIL"}, {68, "1"}, {150, "1"},
                           {151, "0000"}, {155, "ARQUIVO ACATADO"}},
                    1),
              Linha("10", {{18, "1"}, {19, a}, {33, "CONFECOES MODELO"}, {73, a}, {87, "00013784512343213"},
                           {151, "0000"}},
                    2),
              Trabalhador(a, "11000000006", "ANA SILVA MARTINS", 3), Trabalhador(a, pis2, "JOAO SOUZA", 4),
              Linha("10", {{18, "1"}, {19, b}, {33, "PADARIA CENTRAL"}, {73, b}, {87, "00098765432109876"},
                           {151, "0000"}},
                    5),
              Trabalhador(b, pis2, "JOAO SOUZA", 6)})
            texto += l + "\r\n";
        pis2_ = std::stoll(pis2);
        // Two loads of identical text give four employer rows and six worker rows in all; the
        // deletion checks start from these counts.
        for (int i = 0; i < 2; ++i) {
            TArqChaveIdentificacao arq(banco_.db());
            arq.ModoTeste = arq.GravaCopia = false;
            arq.NomeArquivo = texto;
            // Distinct generation dates, 22 and 23 May; the first file's row shows 22/05/2024.
            arq.DataGeracao = EncodeDate(2024, 5, 22 + i);
            ASSERT_TRUE(arq.Processa()) << arq.CodigoMensagem();
        }
    }
    void TearDown() override {
        DefineApresentador(nullptr);
        DefineBancoMensagens(nullptr);
    }
    int64_t Linhas(const char* tabela) { return teste::ContaLinhas(banco_.db(), tabela); }

    teste::BancoTemporario banco_;
    Roteiro roteiro_;
    int64_t pis2_ = 0;
};

TEST_F(ConsultaChaveTest, ExcluiEmpresasLocalizaImprimeEFechaSemArquivos) {
    TfrmConsultaOcorrenciaChaveIdentificacao janela(banco_.db());
    std::vector<TResultadoRelatorio> impressos;
    // Records one entry per shown report: 'documento' when a document was built, otherwise the
    // result code, so a failed print still leaves a visible entry.
    janela.aoMostrarRelatorio = [&](const TResultadoRelatorio& r) {
        impressos.push_back(TResultadoRelatorio{});
        impressos.back().codigo = r.documento ? "documento" : r.codigo;
    };
    ASSERT_TRUE(janela.Carrega());
    janela.show();
    // Two loads give two file rows. The first row shows the office CNPJ formatted, its generation
    // date and the tooltip for state 1.
    ASSERT_EQ(janela.Modelo(AbaChave::Responsavel)->rowCount(), 2);
    EXPECT_EQ(janela.Modelo(AbaChave::Responsavel)->item(0, crcInscricao)->text(), "11.222.333/0001-81");
    EXPECT_EQ(janela.Modelo(AbaChave::Responsavel)->item(0, crcData)->text(), "22/05/2024");
    EXPECT_EQ(janela.Modelo(AbaChave::Responsavel)->item(0, crcEstado)->toolTip(), "Acatado");
    EXPECT_FALSE(janela.BotaoLocalizar()->isEnabled());
    // The screenshot is saved only for inspection; nothing checks it.
    janela.grab().save(QStringLiteral("/tmp/consulta_chave_responsavel.png"));

    // Two files selected: the files tab keeps the user.
    janela.SelecionarTodas(AbaChave::Responsavel)->click();
    // Selecting all leaves two files selected, so the tab change is refused with GR0229 and
    // nothing else is shown.
    EXPECT_FALSE(janela.MudaAba(AbaChave::Empresa));
    EXPECT_EQ(roteiro_.codigos, std::vector<std::string>{"GR0229"});
    janela.SelecionarTodas(AbaChave::Responsavel)->click();  // back to the first file alone
    ASSERT_TRUE(janela.MudaAba(AbaChave::Empresa));
    // These are the first file's two employers; the workers tab then lists the two workers of the
    // first employer.
    ASSERT_EQ(janela.Modelo(AbaChave::Empresa)->rowCount(), 2);
    ASSERT_TRUE(janela.MudaAba(AbaChave::Trabalhador));
    EXPECT_EQ(janela.Modelo(AbaChave::Trabalhador)->rowCount(), 2);
    // Delete is off on the workers tab, matching the rule that gives no deletion target there.
    EXPECT_FALSE(janela.BotaoExcluir()->isEnabled());
    janela.grab().save(QStringLiteral("/tmp/consulta_chave_trabalhador.png"));

    // A worker by PIS: found under the second employer of the file, on the workers tab.
    janela.aoPedirChave = [&](AbaChave) { return "PIS/PASEP-" + std::to_string(pis2_); };
    // The hook replaces the key dialog; the text is a kind prefix, a dash and the value.
    janela.Localiza();
    EXPECT_EQ(janela.AbaAtual(), AbaChave::Trabalhador);
    // Printing from the workers tab after the search yields a document, not an error code.
    janela.Imprime();
    ASSERT_EQ(impressos.size(), 1u);
    EXPECT_EQ(impressos[0].codigo, "documento");
    // For a name nobody has, only GR0092 is shown.
    janela.aoPedirChave = [&](AbaChave) { return std::string("NOME-NINGUEM"); };
    roteiro_.codigos.clear();
    janela.Localiza();
    EXPECT_EQ(roteiro_.codigos, std::vector<std::string>{"GR0092"});

    // The first employer deleted, with its two workers; the other file untouched.
    ASSERT_TRUE(janela.MudaAba(AbaChave::Empresa));
    // Clearing first leaves only row 0 selected, whatever selection the search left.
    janela.Grade(AbaChave::Empresa)->clearSelection();
    janela.Grade(AbaChave::Empresa)->selectRow(0);
    roteiro_.codigos.clear();
    janela.Exclui();
    // Only the confirmation GR0485 appears, answered Sim. Employers go from four to three and
    // workers from six to four.
    EXPECT_EQ(roteiro_.codigos, std::vector<std::string>{"GR0485"});
    EXPECT_EQ(Linhas("QMDTBG20_EMPRESA_HMLGO"), 3);
    EXPECT_EQ(Linhas("QMDTBG21_EMPREGADO_HMLGO"), 4);
    EXPECT_EQ(janela.AbaAtual(), AbaChave::Empresa);
    EXPECT_EQ(janela.Modelo(AbaChave::Empresa)->rowCount(), 1);

    // Every file deleted: nothing left to show, the screen closes.
    ASSERT_TRUE(janela.MudaAba(AbaChave::Responsavel));
    // Selecting all picks both files. With everything deleted, the dialog closes itself with
    // Accepted.
    janela.SelecionarTodas(AbaChave::Responsavel)->click();
    janela.Exclui();
    EXPECT_EQ(Linhas("QMDTBG19_RESPONSAVEL_HMLGO"), 0);
    EXPECT_EQ(Linhas("QMDTBG21_EMPREGADO_HMLGO"), 0);
    EXPECT_FALSE(janela.isVisible());
    EXPECT_EQ(janela.result(), QDialog::Accepted);
}

TEST_F(ConsultaChaveTest, ExclusaoQueFalhaNaoApagaNadaEDizPorque) {
    TfrmConsultaOcorrenciaChaveIdentificacao janela(banco_.db());
    ASSERT_TRUE(janela.Carrega());
    // A trigger of the test refuses deleting the second file: the first goes back too.
    banco_.db().ExecSQL("CREATE EXCEPTION E_TESTE 'exclusao recusada pelo teste'");
    // The trigger fires only for file 2. Yet after the confirmation GR0485 and the failure GR0144,
    // both rows remain in the database and in the grid.
    banco_.db().ExecSQL("CREATE TRIGGER T_TESTE FOR QMDTBG19_RESPONSAVEL_HMLGO BEFORE DELETE AS BEGIN "
                        "IF (OLD.NU_IDENTIFICADOR_ARQUIVO = 2) THEN EXCEPTION E_TESTE; END");
    janela.SelecionarTodas(AbaChave::Responsavel)->click();
    janela.Exclui();
    EXPECT_EQ(roteiro_.codigos, (std::vector<std::string>{"GR0485", "GR0144"}));
    EXPECT_EQ(Linhas("QMDTBG19_RESPONSAVEL_HMLGO"), 2);
    EXPECT_EQ(janela.Modelo(AbaChave::Responsavel)->rowCount(), 2);
}

}  // namespace
