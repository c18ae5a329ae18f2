// Import of the monthly index package: what is refused leaves the database as it was; a good
// package replaces the four tables and closes the open collection.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>

#include "calculation/TDiaUtil.h"
#include "calculation/TImportaIndices.h"
#include "calculation/TIndices.h"
#include "calculation/TPacoteIndices.h"
#include "calculation/TPacoteSintetico.h"
#include "core/TAplicacao.h"
#include "support/BancoTeste.h"

namespace fs = std::filesystem;
using namespace quil;

namespace {

TDateTime D(int dia, int mes, int ano) { return EncodeDate(ano, mes, dia); }

TEST(CarimboPacote, CalculaComDigitosDaDataEDaHora) {
    // 07/05/24 13:45: A = 2^7·3^2·5^4 + 0·0·5 = 720000; B = 2^4·3^3·5^4 + 5 = 270005.
    EXPECT_EQ(CarimboPacote(7, 5, 2024, 13, 45), 990005);
    EXPECT_EQ(TextoCarimbo(990005), "0000000990005");
    // 29/09/99 23:59: 2^9·3^9·5^9 does not fit in 32 bits.
    EXPECT_EQ(CarimboPacote(29, 9, 1999, 23, 59), int64_t{19683000000000} + 2700009);
}

TEST(LinhaPacote, AceitaInclusoesSimplesComLiterais) {
    const TArquivoPacote& prorata = ArquivosPacote()[3];
    TLinhaPacote l;
    std::string motivo;
    ASSERT_TRUE(InterpretaLinhaPacote(prorata,
                                      "insert into qmdtbt18_indice_prorata (in_atraso_mes, dt_recolhimento_prorata, "
                                      "DT_EDITAL_PRORATA) values (-1.5E-3, '2024-05-10', '2024-05-01')\r",
                                      l, motivo))
        << motivo;
    EXPECT_EQ(l.colunas, (std::vector<int>{2, 1, 0}));
    EXPECT_DOUBLE_EQ(l.valores[0].real(), -0.0015);
    ASSERT_TRUE(InterpretaLinhaPacote(
        prorata, "INSERT INTO QMDTBT18_INDICE_PRORATA VALUES ('2024-05-01','2024-05-13',0.08,NULL,.5);", l, motivo))
        << motivo;
    EXPECT_EQ(l.valores.size(), 5u);
    EXPECT_EQ(l.valores[3].tipo(), Parametro::Tipo::Nulo);
    EXPECT_FALSE(InterpretaLinhaPacote(prorata,
                                       "INSERT INTO QMDTBT18_INDICE_PRORATA (DT_EDITAL_PRORATA) VALUES ('2024-02-30')",
                                       l, motivo));
}

using Alteracao = std::function<void(std::vector<TEntradaPacote>&)>;

template <typename Lista>
auto& Entrada(Lista& e, const std::string& nome) {
    return *std::find_if(e.begin(), e.end(), [&](const TEntradaPacote& x) { return x.nome == nome; });
}

Alteracao Acrescenta(const std::string& arquivo, const std::string& linha) {
    return [=](std::vector<TEntradaPacote>& e) { Entrada(e, arquivo).conteudo += linha + "\r\n"; };
}

class ImportaIndicesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { banco_ = new teste::BancoTemporario(); }
    static void TearDownTestSuite() { delete banco_; }
    static TIbxUtils& db() { return banco_->db(); }

    void SetUp() override {
        // An open collection whose payment date lies inside the package's window.
        if (TAplicacao::LeDataPagamento(db()) == NullDate)
            db().ExecSQL("INSERT INTO QMDTBG01_ABERTURA_RECOLHIMENTO (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, DT_PAGAMENTO) "
                         "VALUES (1, 11222333000181, ?)",
                         {Parametro::Data(D(15, 5, 2024))});
    }

    // A small package of the 05/2024 edital, stored at 07/05/2024 13:45.
    static std::vector<TEntradaPacote> Pacote() {
        TOpcoesPacoteSintetico op;
        op.edital = D(1, 5, 2024);
        op.anoInicialDiasUteis = op.anoFinalDiasUteis = 2024;
        op.anoInicialCompetencias = 2023;
        op.mesesVencimentos = 1;
        op.instante = DataDecomposta{2024, 5, 7, 13, 45, 10};
        return MontaPacoteSintetico(op);
    }

    std::string Importa(const std::vector<TEntradaPacote>& entradas, const std::string& nome = "IndicesZEVO.zip") {
        const std::string caminho = pasta_.Caminho() + nome;
        GravaPacote(caminho, entradas, kMarcaSintetico);
        TImportaIndices importacao(db(), banco_->Pastas().Temp());
        const std::string codigo = importacao.Importa(caminho);
        detalhe_ = importacao.Detalhe();
        return codigo;
    }

    // What the import may change.
    static std::string Retrato() {
        std::string s;
        for (const char* t : {"QMDTBT15_DIA_UTIL", "QMDTBT16_INDICE_GUIA_RESCISORIA", "QMDTBT17_INDICE_SIMPLIFICADO",
                              "QMDTBT18_INDICE_PRORATA", "QMDTBG01_ABERTURA_RECOLHIMENTO", "QMDTBG02_EMPRESA"})
            s += std::string(t) + "=" + std::to_string(teste::ContaLinhas(db(), t)) + " ";
        auto r = db().Query("SELECT MIN(DT_UTIL) AS A, MAX(DT_UTIL) AS B FROM QMDTBT15_DIA_UTIL");
        return s + r->FieldByName("A").AsString() + "-" + r->FieldByName("B").AsString() + " edital " +
               FormataDataHora("dd/mm/yyyy", TAplicacao::LeDataEdital(db()));
    }

    static inline teste::BancoTemporario* banco_ = nullptr;
    teste::PastaTemporaria pasta_{"quil_pacote"};
    std::string detalhe_;
};

struct CasoRecusa {
    const char* nome;
    Alteracao altera;
    const char* motivo;  // part of the reason given
};

void PrintTo(const CasoRecusa& c, std::ostream* os) { *os << c.nome; }

class PacoteRecusado : public ImportaIndicesTest, public ::testing::WithParamInterface<CasoRecusa> {};

TEST_P(PacoteRecusado, NadaMuda) {
    auto entradas = Pacote();
    GetParam().altera(entradas);
    const std::string antes = Retrato();
    TAplicacao::Instancia().DefineDataPagamento(TAplicacao::LeDataPagamento(db()));
    TAplicacao::Instancia().DefineDataEditalProRata(TAplicacao::LeDataEdital(db()));
    EXPECT_EQ(Importa(entradas), "0192");
    EXPECT_NE(detalhe_.find(GetParam().motivo), std::string::npos) << detalhe_;
    EXPECT_EQ(Retrato(), antes);
    EXPECT_EQ(TAplicacao::Instancia().DataPagamento(), TAplicacao::LeDataPagamento(db()));
    EXPECT_EQ(TAplicacao::Instancia().DataEditalProRata(), TAplicacao::LeDataEdital(db()));
    EXPECT_TRUE(fs::is_empty(banco_->Pastas().Temp())) << "arquivos extraídos devem ser apagados";
}

const std::string kDiaUtil = "INSERT INTO QMDTBT15_DIA_UTIL (DT_UTIL) VALUES ('2030-01-02')";

INSTANTIATE_TEST_SUITE_P(
    Pacotes, PacoteRecusado,
    ::testing::Values(
        CasoRecusa{"NonaEntrada",
                   [](auto& e) {
                       e.push_back({"LEIAME.TXT", "sintético", DataDecomposta{2024, 5, 7, 13, 45}});
                   },
                   "tem 9"},
        CasoRecusa{"NomeErrado", [](auto& e) { Entrada(e, "PRORATA").nome = "PRORATAS"; }, "PRORATAS"},
        CasoRecusa{"NomeComPasta", [](auto& e) { Entrada(e, "DIAUTIL").nome = "../DIAUTIL"; }, "../DIAUTIL"},
        CasoRecusa{"DadosTocadosDepois", [](auto& e) { Entrada(e, "GUIARESCISORIA").instante.minuto = 46; },
                   "carimbo de GUIARESCISORIA"},
        CasoRecusa{"CarimboNaoNumerico", [](auto& e) { Entrada(e, "PRORATA.001").conteudo = "carimbo\r\n"; },
                   "carimbo de PRORATA"},
        CasoRecusa{"InclusaoEmOutraTabela",
                   Acrescenta("DIAUTIL",
                              "INSERT INTO QMDTBG02_EMPRESA (NU_TIPO_INSO_EMPRA, NU_INSCRICAO) "
                              "VALUES (1, 11222333000181);"),
                   "tabela diferente"},
        CasoRecusa{"InclusaoEmOutraTabelaDeIndices",
                   Acrescenta("DIAUTIL",
                              "INSERT INTO QMDTBT18_INDICE_PRORATA (DT_EDITAL_PRORATA, "
                              "DT_RECOLHIMENTO_PRORATA) VALUES ('2024-05-01', '2024-05-11');"),
                   "tabela diferente"},
        CasoRecusa{"Exclusao", Acrescenta("PRORATA", "DELETE FROM QMDTBG02_EMPRESA;"), "não é uma inclusão"},
        CasoRecusa{"DuasInstrucoes", Acrescenta("DIAUTIL", kDiaUtil + "; DELETE FROM QMDTBG02_EMPRESA;"),
                   "além da inclusão"},
        CasoRecusa{"Subconsulta",
                   Acrescenta("DIAUTIL",
                              "INSERT INTO QMDTBT15_DIA_UTIL (DT_UTIL) VALUES "
                              "((SELECT MAX(DT_UTIL) + 1 FROM QMDTBT15_DIA_UTIL));"),
                   "não literal"},
        CasoRecusa{
            "InclusaoPorConsulta",
            Acrescenta("DIAUTIL", "INSERT INTO QMDTBT15_DIA_UTIL (DT_UTIL) SELECT CURRENT_DATE FROM RDB$DATABASE"),
            "esperava VALUES"},
        CasoRecusa{"Comentario", Acrescenta("SIMPLIFICADO", "-- gerado à mão"), "não é uma inclusão"},
        // Well formed but refused by the database in the last table: the others roll back.
        CasoRecusa{"LinhaRepetidaNoUltimoArquivo",
                   [](auto& e) {
                       auto& c = Entrada(e, "PRORATA").conteudo;
                       c += c.substr(0, c.find('\n') + 1);
                   },
                   "PK_QMDTBT18"}),
    [](const auto& info) { return std::string(info.param.nome); });

TEST_F(ImportaIndicesTest, PacoteBomSubstituiTabelasEFechaRecolhimento) {
    db().ExecSQL("UPDATE OR INSERT INTO QMDTBT15_DIA_UTIL (DT_UTIL) VALUES ('2030-01-02') MATCHING (DT_UTIL)");
    db().ExecSQL("DELETE FROM QMDTBT18_INDICE_PRORATA");
    TDiaUtil dias(db());
    TFonteIndicesBanco fonte(db());
    EXPECT_FALSE(fonte.IndiceProRata(D(1, 5, 2024), D(10, 5, 2024)).has_value());
    ASSERT_TRUE(dias.EhDiaUtil(D(2, 1, 2030)));

    const auto entradas = Pacote();
    ASSERT_EQ(Importa(entradas), "0074") << detalhe_;

    const auto linhas = [&](const std::string& nome) {
        const auto& c = Entrada(entradas, nome).conteudo;
        return static_cast<int64_t>(std::count(c.begin(), c.end(), '\n'));
    };
    EXPECT_EQ(teste::ContaLinhas(db(), "QMDTBT15_DIA_UTIL"), linhas("DIAUTIL"));
    EXPECT_EQ(teste::ContaLinhas(db(), "QMDTBT16_INDICE_GUIA_RESCISORIA"), linhas("GUIARESCISORIA"));
    EXPECT_EQ(teste::ContaLinhas(db(), "QMDTBT17_INDICE_SIMPLIFICADO"), linhas("SIMPLIFICADO"));
    EXPECT_EQ(teste::ContaLinhas(db(), "QMDTBT18_INDICE_PRORATA"), linhas("PRORATA"));
    // The collection is closed although its date lies in the new window.
    EXPECT_EQ(teste::ContaLinhas(db(), "QMDTBG01_ABERTURA_RECOLHIMENTO"), 0);
    EXPECT_EQ(TAplicacao::Instancia().DataPagamento(), NullDate);
    EXPECT_EQ(TAplicacao::Instancia().DataEditalProRata(), D(1, 5, 2024));
    EXPECT_EQ(TextoVigencia(true), "10/05/2024 à 09/06/2024");
    EXPECT_TRUE(DentroDaVigencia(db(), D(9, 6, 2024)));

    // Holders of cached rows see the new tables.
    EXPECT_FALSE(dias.EhDiaUtil(D(2, 1, 2030)));
    EXPECT_TRUE(dias.EhDiaUtil(D(10, 5, 2024)));
    const auto pr = fonte.IndiceProRata(D(1, 5, 2024), D(10, 5, 2024));
    ASSERT_TRUE(pr);
    EXPECT_GT(pr->mes, 0.08);
    EXPECT_LT(pr->mes, 0.09);
    const auto guia = fonte.IndiceGuia(D(1, 5, 2024), D(2, 5, 2024), D(10, 5, 2024));
    ASSERT_TRUE(guia);
    EXPECT_GT(guia->indiceMulta, 0.5);
    EXPECT_LT(guia->indiceMulta, 0.55);
    const auto s = fonte.IndiceSimplificado(D(1, 5, 2024), D(1, 1, 2024));
    ASSERT_TRUE(s);
    EXPECT_GT(s->jam[coOpcaoMaior0971], 0);
    EXPECT_LT(s->jam[coOpcaoMaior0971], 0.05);
    EXPECT_TRUE(fs::is_empty(banco_->Pastas().Temp()));
}

// The synthetic package carries the rows a late link of its edital looks up.
TEST_F(ImportaIndicesTest, CalculoComAtrasoEncontraOsIndicesDoPacote) {
    ASSERT_EQ(Importa(Pacote()), "0074") << detalhe_;
    TDiaUtil dias(db());
    TFonteIndicesBanco fonte(db());
    TCalculo calculo(dias, fonte);
    TEntradaCalculo e;
    e.pagamento = D(15, 5, 2024);
    e.termino = D(15, 4, 2024);
    e.avisoPrevio = 1;
    e.movimentacao = "I1";
    e.categoria = 1;
    e.tipoInscricao = 1;
    e.opcao = D(1, 3, 2010);
    e.fpas = 507;
    e.simples = 1;
    e.remuneracaoAnterior = 1000;
    e.remuneracaoRescisao = 1000;
    e.saldoRescisorio = 10000;
    e.origemSaldo = 'E';
    ASSERT_TRUE(calculo.CalculaVinculo(e)) << calculo.Erro();
    for (const auto& c : calculo.Componentes()) {
        if (c.Base <= 0) continue;
        EXPECT_EQ(c.IndEmDia, 'N') << c.codigo;
        EXPECT_GT(c.Multa, 0) << c.codigo;
    }
    // A late 8 % deposit costs a little more than 8 % of the remuneration; the late fine a
    // little more than half of its base.
    const auto& anterior = calculo.Componentes()[0];
    EXPECT_GT(anterior.Jam, 0);
    EXPECT_GT(anterior.Total(), 80);
    EXPECT_LT(anterior.Total(), 95);
    const auto& multa = calculo.Multa();
    EXPECT_GT(multa.Total(), 0.5 * multa.BaseMulta);
    EXPECT_LT(multa.Total(), 0.6 * multa.BaseMulta);
}

// The dates in memory are emptied inside the transaction: after a rollback they are read again.
TEST_F(ImportaIndicesTest, RecusaNoBancoReleDatas) {
    auto entradas = Pacote();
    auto& c = Entrada(entradas, "PRORATA").conteudo;
    c += c.substr(0, c.find('\n') + 1);
    TAplicacao::Instancia().DefineDataPagamento(D(1, 1, 2000));
    TAplicacao::Instancia().DefineDataEditalProRata(D(1, 1, 2000));
    EXPECT_EQ(Importa(entradas), "0192");
    EXPECT_EQ(TAplicacao::Instancia().DataPagamento(), D(15, 5, 2024));
    EXPECT_EQ(TAplicacao::Instancia().DataEditalProRata(), TAplicacao::LeDataEdital(db()));
}

TEST_F(ImportaIndicesTest, NomesEmMinusculasSaoAceitos) {
    auto entradas = Pacote();
    for (auto& e : entradas)
        std::transform(e.nome.begin(), e.nome.end(), e.nome.begin(), [](unsigned char c) { return std::tolower(c); });
    EXPECT_EQ(Importa(entradas, "ind_zevo.zip"), "0074") << detalhe_;
}

TEST_F(ImportaIndicesTest, PastaTemporariaImpossivel) {
    const std::string arquivo = pasta_.Caminho() + "arquivo";
    GravaPacote(pasta_.Caminho() + "IndicesZEVO.zip", Pacote());
    std::ofstream(arquivo) << "x";
    EXPECT_EQ(TImportaIndices(db(), arquivo + "/TEMP").Importa(pasta_.Caminho() + "IndicesZEVO.zip"), "0227");
}

TEST(NomeArquivoIndices, RegraDoDialogo) {
    EXPECT_TRUE(NomeArquivoIndicesAceito("/x/IndicesZEVO.zip"));
    EXPECT_FALSE(NomeArquivoIndicesAceito("/x/INDICESZEVO.ZIP"));
    EXPECT_TRUE(NomeArquivoIndicesAceito("/x/Ind_Zevo.Zip"));
    EXPECT_FALSE(NomeArquivoIndicesAceito("/x/PACOTE.zip"));
}

}  // namespace
