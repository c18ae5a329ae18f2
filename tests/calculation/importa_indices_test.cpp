// Import of the monthly index package: what is refused leaves the database as it was; a good
// package replaces the four tables and closes the open collection.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <cstdio>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "calculation/TDiaUtil.h"
#include "calculation/TImportaIndices.h"
#include "calculation/TIndices.h"
#include "calculation/TPacoteIndices.h"
#include "calculation/TPacoteSintetico.h"
#include "core/Formatacao.h"
#include "core/TAplicacao.h"
#include "registry/ChaveVinculo.h"
#include "support/BancoTeste.h"

namespace fs = std::filesystem;
using namespace quil;

namespace {

// Takes day, month, year in that order and passes them to EncodeDate in its year, month, day
// order, so the tests read like the dd/mm/yyyy dates they print.
TDateTime D(int dia, int mes, int ano) { return EncodeDate(ano, mes, dia); }

TEST(CarimboPacote, CalculaComDigitosDaDataEDaHora) {
    // 07/05/24 13:45: A = 2^7·3^2·5^4 + 0·0·5 = 720000; B = 2^4·3^3·5^4 + 5 = 270005.
    EXPECT_EQ(CarimboPacote(7, 5, 2024, 13, 45), 990005);
    // TextoCarimbo pads the stamp with zeros on the left to 13 digits: the six digits of 990005
    // get seven zeros in front.
    EXPECT_EQ(TextoCarimbo(990005), "0000000990005");
    // 29/09/99 23:59: 2^9·3^9·5^9 does not fit in 32 bits.
    EXPECT_EQ(CarimboPacote(29, 9, 1999, 23, 59), int64_t{19683000000000} + 2700009);
}

// Each value a line binds, after its column: typed literals with their type in front, numbers
// marked r (real) or i (integer), texts quoted as the log writes them.
std::string Ligados(const TArquivoPacote& arquivo, const TLinhaPacote& l) {
    // Builds a space-separated list with one "column=value" item per bound value, in the order the
    // line bound them.
    std::string s;
    for (size_t k = 0; k < l.valores.size(); ++k) {
        if (k > 0) s += " ";
        // l.colunas[k] is an index into the file's column list, so the k-th value is named after
        // the column it goes to. Without a column list in the statement this is table order, as
        // the pro-rata case without one shows.
        s += std::string(arquivo.colunas[l.colunas[k]].nome) + "=";
        // conversoes may be shorter than valores. A value past its end counts as Nenhuma and gets
        // no type word in front.
        switch (k < l.conversoes.size() ? l.conversoes[k] : ConversaoPacote::Nenhuma) {
            case ConversaoPacote::Nenhuma: break;
            case ConversaoPacote::Data: s += "DATE "; break;
            case ConversaoPacote::Hora: s += "TIME "; break;
            case ConversaoPacote::DataHora: s += "TIMESTAMP "; break;
        }
        // The prefixes below separate numbers from texts: a real 0.08 prints as r0.08, while the
        // quoted ' 0.08 ' stays quoted text.
        const Parametro& v = l.valores[k];
        if (v.tipo() == Parametro::Tipo::Real) s += "r";
        if (v.tipo() == Parametro::Tipo::Inteiro) s += "i";
        // ParaLog writes texts in quotes with inner apostrophes doubled, as the 'a''b' case
        // expects, and NULL bare.
        s += v.ParaLog();
    }
    return s;
}

// One case for InterpretaLinhaPacote: which file description to check the line against, the raw
// line, and the expected result.
struct CasoLinha {
    int arquivo;  // index into ArquivosPacote(): 0 DIAUTIL, 3 PRORATA
    // The line exactly as a file would hold it, including a trailing semicolon, blanks or "\r".
    std::string linha;
    const char* saida;  // Ligados when accepted; part of the reason when refused
};

// Every literal form an INSERT ... VALUES takes; texts reach the engine as text, which reads
// the dates in its own forms.
TEST(LinhaPacote, AceitaOsLiteraisDeUmaInclusao) {
    // Each accepted form is paired with the Ligados text it must give. Dates stay texts or typed
    // literals, and numbers become r or i values.
    const CasoLinha casos[] = {
        {0, "insert into qmdtbt15_dia_util values ('2024-05-10')", "DT_UTIL='2024-05-10'"},
        {0, "INSERT INTO \"QMDTBT15_DIA_UTIL\" (\"DT_UTIL\") VALUES (DATE '10.05.2024');", "DT_UTIL=DATE '10.05.2024'"},
        {0, "INSERT INTO QMDTBT15_DIA_UTIL(DT_UTIL)VALUES(TIMESTAMP '2024-05-10 00:00:00')  ;  \r",
         "DT_UTIL=TIMESTAMP '2024-05-10 00:00:00'"},
        {0, "INSERT INTO QMDTBT15_DIA_UTIL VALUES (time '13:45')", "DT_UTIL=TIME '13:45'"},
        {0, "INSERT INTO QMDTBT15_DIA_UTIL VALUES ('05/10/2024')", "DT_UTIL='05/10/2024'"},
        {0, "INSERT INTO QMDTBT15_DIA_UTIL VALUES (_WIN1252 '10-MAY-2024')", "DT_UTIL='10-MAY-2024'"},
        {0, "INSERT INTO QMDTBT15_DIA_UTIL VALUES (q'{2024-05-10}')", "DT_UTIL='2024-05-10'"},
        {0, "INSERT INTO QMDTBT15_DIA_UTIL VALUES (Q'!a'b!')", "DT_UTIL='a''b'"},
        {0, "INSERT INTO QMDTBT15_DIA_UTIL VALUES (q'(a)b)')", "DT_UTIL='a)b'"},
        {0, "INSERT INTO QMDTBT15_DIA_UTIL VALUES (X'323032342d30352D3130')", "DT_UTIL='2024-05-10'"},
        // Apostrophes, comment marks and semicolons inside a text are text.
        {0, "INSERT INTO QMDTBT15_DIA_UTIL VALUES ('it''s -- /* ; */')", "DT_UTIL='it''s -- /* ; */'"},
        {0, "INSERT INTO QMDTBT15_DIA_UTIL VALUES (NULL)", "DT_UTIL=NULL"},
        {3,
         "insert into qmdtbt18_indice_prorata (in_atraso_mes, dt_recolhimento_prorata, DT_EDITAL_PRORATA) "
         "values (-1.5E-3, '2024-05-10', '2024-05-01')\r",
         "IN_ATRASO_MES=r-0.0015 DT_RECOLHIMENTO_PRORATA='2024-05-10' DT_EDITAL_PRORATA='2024-05-01'"},
        {3, "INSERT INTO QMDTBT18_INDICE_PRORATA VALUES ('2024-05-01','2024-05-13',0.08,null,.5);",
         "DT_EDITAL_PRORATA='2024-05-01' DT_RECOLHIMENTO_PRORATA='2024-05-13' IN_ATRASO_MES=r0.08 "
         "IN_ATRASO_1_MES=NULL IN_ATRASO_2_MESES=r0.5"},
        {3,
         "INSERT INTO QMDTBT18_INDICE_PRORATA (IN_ATRASO_MES, IN_ATRASO_1_MES, IN_ATRASO_2_MESES) "
         "VALUES (+8.4E-2, - 0.5, 1e2)",
         "IN_ATRASO_MES=r0.084 IN_ATRASO_1_MES=r-0.5 IN_ATRASO_2_MESES=r100"},
        // Hex numbers: up to 8 digits an INTEGER, 9 to 16 a BIGINT, both two's complement.
        {3,
         "INSERT INTO QMDTBT18_INDICE_PRORATA (IN_ATRASO_MES, IN_ATRASO_1_MES, IN_ATRASO_2_MESES) "
         "VALUES (0xFFFFFFFF, 0X0FFFFFFFF, -0x10)",
         "IN_ATRASO_MES=i-1 IN_ATRASO_1_MES=i4294967295 IN_ATRASO_2_MESES=i-16"},
        {3, "INSERT INTO QMDTBT18_INDICE_PRORATA (IN_ATRASO_MES) VALUES (' 0.08 ')", "IN_ATRASO_MES=' 0.08 '"},
    };
    // ASSERT stops at the first line that is refused, printing the line and the reason given.
    // EXPECT reports every mismatch in the bound values.
    for (const auto& c : casos) {
        // The file description supplies the only table and the columns a line may name.
        const TArquivoPacote& arquivo = ArquivosPacote()[c.arquivo];
        TLinhaPacote l;
        std::string motivo;
        ASSERT_TRUE(InterpretaLinhaPacote(arquivo, c.linha, l, motivo)) << c.linha << ": " << motivo;
        EXPECT_EQ(Ligados(arquivo, l), c.saida) << c.linha;
    }
}

// Anything but one insert of literals into the file's own table.
TEST(LinhaPacote, RecusaOQueNaoForUmaInclusaoDeLiterais) {
    // Shared prefixes, so each refused case differs only in the tail after VALUES.
    const std::string dia = "INSERT INTO QMDTBT15_DIA_UTIL (DT_UTIL) VALUES ";
    const std::string prorata = "INSERT INTO QMDTBT18_INDICE_PRORATA VALUES ";
    // Here saida is a piece of the refusal reason, checked by substring search.
    const CasoLinha casos[] = {
        {0, "DELETE FROM QMDTBG02_EMPRESA", "não é uma inclusão"},
        {0, "UPDATE QMDTBT15_DIA_UTIL SET DT_UTIL = NULL", "não é uma inclusão"},
        {0, "INSERT INTO QMDTBG02_EMPRESA (NU_INSCRICAO) VALUES (1)", "tabela diferente"},
        {0, "INSERT INTO QMDTBT18_INDICE_PRORATA (DT_EDITAL_PRORATA) VALUES ('2024-05-01')", "tabela diferente"},
        {0, "INSERT INTO \"qmdtbt15_dia_util\" VALUES ('2024-05-10')", "tabela diferente"},
        {0, "INSERT INTO QMDTBT15_DIA_UTIL (DT_UTIL) SELECT CURRENT_DATE FROM RDB$DATABASE", "esperava VALUES"},
        {0, "INSERT INTO QMDTBT15_DIA_UTIL (DT_UTIL, DT_UTIL) VALUES ('2024-05-10', '2024-05-13')", "repetida"},
        {0, "INSERT INTO QMDTBT15_DIA_UTIL (DT_OUTRA) VALUES ('2024-05-10')", "desconhecida"},
        {0, dia + "('2024-05-10', '2024-05-13')", "quantidade"},
        {3, prorata + "('2024-05-01', '2024-05-13')", "quantidade"},
        // A second statement, or a second row.
        {0, dia + "('2024-05-10'); DELETE FROM QMDTBG02_EMPRESA", "além da inclusão"},
        {0, dia + "('2024-05-10');;", "além da inclusão"},
        {0, dia + "('2024-05-10'), ('2024-05-13')", "além da inclusão"},
        // Comments, wherever they stand.
        {0, dia + "('2024-05-10'); -- DELETE FROM QMDTBG02_EMPRESA", "comentário"},
        {0, dia + "(--'2024-05-10')", "comentário"},
        {0, "INSERT /* QMDTBT15_DIA_UTIL */ INTO QMDTBT15_DIA_UTIL VALUES ('2024-05-10')", "comentário"},
        {0, dia + "('2024-05-10') /* ; DELETE FROM QMDTBG02_EMPRESA */", "comentário"},
        // Expressions: subselects, functions, context variables, arithmetic, parentheses.
        {0, dia + "((SELECT MAX(DT_UTIL) + 1 FROM QMDTBT15_DIA_UTIL))", "não literal"},
        {0, dia + "(CAST('2024-05-10' AS DATE))", "não literal"},
        {0, dia + "(DATEADD(1 DAY TO DATE '2024-05-10'))", "não literal"},
        {0, dia + "(CURRENT_DATE)", "não literal"},
        {0, dia + "(DATE '2024-05-10' + 1)", "depois do valor"},
        {0, dia + "('2024-05' || '-10')", "depois do valor"},
        {3, prorata + "('2024-05-01', '2024-05-13', 1 - 2, NULL, NULL)", "depois do valor"},
        {0, dia + "(TRUE)", "não literal"},
        // Broken literals.
        {0, dia + "('2024-05-10)", "aspa"},
        {0, dia + "(q'{2024-05-10)')", "aspa"},
        {0, dia + "(X'3230F')", "hexadecimal"},
        {0, dia + "('" + std::string(300, '1') + "')", "longo"},
        {3, prorata + "('2024-05-01', '2024-05-13', 1e999, NULL, NULL)", "não literal"},
        {3, prorata + "('2024-05-01', '2024-05-13', 0x, NULL, NULL)", "não literal"},
        {3, prorata + "('2024-05-01', '2024-05-13', 0x11112222333344445, NULL, NULL)", "não literal"},
        // A number is never a date, nor a date a coefficient.
        {0, dia + "(20240510)", "valor inválido"},
        {3, prorata + "('2024-05-01', '2024-05-13', DATE '2024-05-01', NULL, NULL)", "valor inválido"},
    };
    // EXPECT rather than ASSERT, so every case runs even when one is wrongly accepted.
    for (const auto& c : casos) {
        TLinhaPacote l;
        std::string motivo;
        // The call must return false, and the reason it fills must contain the expected piece.
        EXPECT_FALSE(InterpretaLinhaPacote(ArquivosPacote()[c.arquivo], c.linha, l, motivo)) << c.linha;
        EXPECT_NE(motivo.find(c.saida), std::string::npos) << c.linha << ": " << motivo;
    }
}

using Alteracao = std::function<void(std::vector<TEntradaPacote>&)>;

// Returns a reference to the entry whose name matches exactly. As a template it serves both const
// and mutable lists; the name must be present in the list.
template <typename Lista>
auto& Entrada(Lista& e, const std::string& nome) {
    return *std::find_if(e.begin(), e.end(), [&](const TEntradaPacote& x) { return x.nome == nome; });
}

// Appends one line with a CRLF ending to an entry. The lambda copies both strings, so the
// Alteracao can run after the arguments are gone.
Alteracao Acrescenta(const std::string& arquivo, const std::string& linha) {
    return [=](std::vector<TEntradaPacote>& e) { Entrada(e, arquivo).conteudo += linha + "\r\n"; };
}

// Replaces an entry's whole content, which lets a case empty a file or fill it with blank lines.
Alteracao Conteudo(const std::string& arquivo, const std::string& texto) {
    return [=](std::vector<TEntradaPacote>& e) { Entrada(e, arquivo).conteudo = texto; };
}

// Replaces every occurrence of de in one entry's content.
Alteracao Substitui(const std::string& arquivo, const std::string& de, const std::string& para) {
    return [=](std::vector<TEntradaPacote>& e) {
        std::string& c = Entrada(e, arquivo).conteudo;
        // The next search starts after the text just inserted, so a replacement that itself
        // contains de is not replaced again.
        for (size_t p = c.find(de); p != std::string::npos; p = c.find(de, p + para.size())) c.replace(p, de.size(), para);
    };
}

// Keeps only the lines that hold (or, with sem, that lack) a piece of text.
Alteracao Filtra(const std::string& arquivo, const std::string& trecho, bool sem = false) {
    // Each kept line keeps its own line ending, so the result stays in the writer's CRLF form.
    return [=](std::vector<TEntradaPacote>& e) {
        std::string& c = Entrada(e, arquivo).conteudo;
        std::string resto;
        // Each pass takes one line, from ini up to and including its '\n', and moves ini to the
        // next line.
        for (size_t ini = 0, fim; ini < c.size(); ini = fim + 1) {
            fim = c.find('\n', ini);
            const std::string linha = c.substr(ini, fim - ini + 1);
            // Comparing the match against sem flips the filter: with sem true, only lines without
            // the text survive.
            if ((linha.find(trecho) != std::string::npos) != sem) resto += linha;
        }
        c = resto;
    };
}

// Every test shares one temporary database prepared once. Each test gets its own folder for the
// archives it writes, and the database's Temp folder is where extraction happens.
class ImportaIndicesTest : public ::testing::Test {
protected:
    // The 05/2024 edital already loaded, and an employer with a link still open whose balance
    // complement (06/2023) the import computed under it.
    static void SetUpTestSuite() {
        // One database for the whole suite. It is deleted in TearDownTestSuite, so the tests see
        // each other's imports.
        banco_ = new teste::BancoTemporario();
        db().ExecSQL("INSERT INTO QMDTBG02_EMPRESA (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NO_RAZAO_SOCIAL, "
                     "IC_ESTADO_EMPRESA) VALUES (1, 11222333000181, 'COMERCIO TESTE', 'R')");
        // The link's key; ParametrosChave turns it into the five values bound to the ?
        // placeholders of the three inserts below.
        const ChaveVinculo vinculo{1, 11222333000181, 12000000019, 1, D(1, 3, 2010)};
        Parametros p = ParametrosChave(vinculo);
        db().ExecSQL("INSERT INTO QMDTBG04_VINCULO_EMPREGATICIO (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NU_PIS, "
                     "NU_CATEGORIA, DT_ADMISSAO_VINCULO, DT_OPCAO, DT_MOVIMENTACAO_VINCULO, CO_MOVIMENTACAO, "
                     "IC_ESTADO_MOVIMENTO) VALUES (?, ?, ?, ?, ?, '2010-03-01', '2024-04-15', 'I1', 0)",
                     p);
        db().ExecSQL("INSERT INTO QMDTBG06_INFORMACAO_RESCISAO (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NU_PIS, "
                     "NU_CATEGORIA, DT_ADMISSAO_VINCULO) VALUES (?, ?, ?, ?, ?)",
                     p);
        // A complement for competence 06/2023 with a deposit of 1.00, so the later check can tell
        // whether the import recomputed it.
        db().ExecSQL("INSERT INTO QMDTBG07_COMPLEMENTO_SALDO (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NU_PIS, NU_CATEGORIA, "
                     "DT_ADMISSAO_VINCULO, NU_COMPLEMENTO, AA_COMPETENCIA, MM_COMPETENCIA, VR_REMUNERACAO, VR_DEPOSITO) "
                     "VALUES (?, ?, ?, ?, ?, 1, 2023, 6, 10000, 1.00)",
                     p);
        // The first import runs in the suite setup, so every test starts with the 05/2024 edital
        // already loaded.
        const std::string zip = banco_->Pastas().Quil() + "IndicesZEVO.zip";
        GravaPacote(zip, Pacote(), kMarcaSintetico);
        TImportaIndices importacao(db(), banco_->Pastas().Temp());
        // "0074" is the code every accepted import in these tests returns. Detalhe is printed when
        // it differs.
        ASSERT_EQ(importacao.Importa(zip), "0074") << importacao.Detalhe();
        // The deposit sum and the link's total no longer both read 1,00 after the import.
        ASSERT_NE(Complemento(), "1,00 1,00") << "o complemento segue o edital carregado";
    }
    // Frees the shared database after the last test of the suite.
    static void TearDownTestSuite() { delete banco_; }
    static TIbxUtils& db() { return banco_->db(); }

    // A good import leaves no row in QMDTBG01, as the good-package test checks. Each test
    // therefore opens the collection again whenever no payment date can be read.
    void SetUp() override {
        // An open collection whose payment date lies inside the package's window.
        if (TAplicacao::LeDataPagamento(db()) == NullDate)
            db().ExecSQL("INSERT INTO QMDTBG01_ABERTURA_RECOLHIMENTO (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, DT_PAGAMENTO) "
                         "VALUES (1, 11222333000181, ?)",
                         {Parametro::Data(D(15, 5, 2024))});
    }

    // A small package of the 05/2024 edital, stored at 07/05/2024 13:45.
    static std::vector<TEntradaPacote> Pacote() {
        // The package options: edital 01/05/2024, business days of 2024 only, competences from
        // 2023 and one month of due dates.
        TOpcoesPacoteSintetico op;
        op.edital = D(1, 5, 2024);
        op.anoInicialDiasUteis = op.anoFinalDiasUteis = 2024;
        op.anoInicialCompetencias = 2023;
        op.mesesVencimentos = 1;
        // Fields in year, month, day, hour, minute, second order. The entries carry this instant,
        // and changing one entry's minute makes the stamp check fail.
        op.instante = DataDecomposta{2024, 5, 7, 13, 45, 10};
        return MontaPacoteSintetico(op);
    }

    // Writes the archive into the test's own folder and imports it with the database's Temp folder
    // for extraction. Detalhe is kept in detalhe_ for the failure messages.
    std::string Importa(const std::vector<TEntradaPacote>& entradas, const std::string& nome = "IndicesZEVO.zip") {
        const std::string caminho = pasta_.Caminho() + nome;
        GravaPacote(caminho, entradas, kMarcaSintetico);
        TImportaIndices importacao(db(), banco_->Pastas().Temp());
        // The codigo returned is what the tests compare against "0074", "0192" or "0227".
        const std::string codigo = importacao.Importa(caminho);
        detalhe_ = importacao.Detalhe();
        return codigo;
    }

    // What the import may change.
    static std::string Retrato() {
        // Row counts of the four index tables, the collection table and the employer table,
        // followed by the business-day range, the edital date and the complement. Two equal
        // snapshots mean a refused import changed none of these.
        std::string s;
        for (const char* t : {"QMDTBT15_DIA_UTIL", "QMDTBT16_INDICE_GUIA_RESCISORIA", "QMDTBT17_INDICE_SIMPLIFICADO",
                              "QMDTBT18_INDICE_PRORATA", "QMDTBG01_ABERTURA_RECOLHIMENTO", "QMDTBG02_EMPRESA"})
            s += std::string(t) + "=" + std::to_string(teste::ContaLinhas(db(), t)) + " ";
        // The MIN and MAX of the business days catch a table whose rows were replaced without
        // changing their count.
        auto r = db().Query("SELECT MIN(DT_UTIL) AS A, MAX(DT_UTIL) AS B FROM QMDTBT15_DIA_UTIL");
        return s + r->FieldByName("A").AsString() + "-" + r->FieldByName("B").AsString() + " edital " +
               FormataDataHora("dd/mm/yyyy", TAplicacao::LeDataEdital(db())) + " complemento " + Complemento();
    }

    // The complement's deposit and the link's stored total.
    static std::string Complemento() {
        // Two scalar subselects against RDB$DATABASE give exactly one row with both sums.
        auto r = db().Query("SELECT (SELECT SUM(VR_DEPOSITO) FROM QMDTBG07_COMPLEMENTO_SALDO), "
                            "(SELECT SUM(VR_DEPOSITO_CMPLO_SALDO) FROM QMDTBG06_INFORMACAO_RESCISAO) FROM RDB$DATABASE");
        return FormataValor(r->Field(0).AsFloat()) + " " + FormataValor(r->Field(1).AsFloat());
    }

    // The business days and the pro-rata rows as stored (coefficients to 12 digits), and how
    // many rows the other two tables hold.
    static std::string Indices() {
        // Builds a text that is equal for two imports exactly when they stored the same business
        // days, the same pro-rata rows and the same row counts in the other two tables.
        std::string s;
        auto d = db().Query("SELECT DT_UTIL FROM QMDTBT15_DIA_UTIL ORDER BY 1");
        // One dd/mm/yyyy date per business day, in date order.
        for (d->First(); !d->Eof(); d->Next()) s += FormataDataHora("dd/mm/yyyy", d->Field(0).AsDateTime()) + " ";
        auto p = db().Query("SELECT DT_EDITAL_PRORATA, DT_RECOLHIMENTO_PRORATA, IN_ATRASO_MES, IN_ATRASO_1_MES, "
                            "IN_ATRASO_2_MESES FROM QMDTBT18_INDICE_PRORATA ORDER BY 1, 2");
        // One line per pro-rata row, ordered by edital and then by payment date, so the row order
        // of the files does not matter.
        for (p->First(); !p->Eof(); p->Next()) {
            s += "\n" + FormataDataHora("dd/mm/yyyy", p->Field(0).AsDateTime()) + " " +
                 FormataDataHora("dd/mm/yyyy", p->Field(1).AsDateTime());
            for (int k = 2; k < 5; ++k) {
                char b[32];
                // Coefficients are compared at 12 significant digits. Two spellings of one value
                // whose parsed doubles differ only in later digits still match.
                std::snprintf(b, sizeof b, " %.12g", p->Field(k).AsFloat());
                s += b;
            }
        }
        // Only the row counts are kept for the guide and simplified tables.
        for (const char* t : {"QMDTBT16_INDICE_GUIA_RESCISORIA", "QMDTBT17_INDICE_SIMPLIFICADO"})
            s += "\n" + std::string(t) + "=" + std::to_string(teste::ContaLinhas(db(), t));
        return s;
    }

    // Shared by every test of the suite and owned by it: created in SetUpTestSuite, deleted in
    // TearDownTestSuite.
    static inline teste::BancoTemporario* banco_ = nullptr;
    // Where the tests write their archives, kept apart from the database's Temp folder, which must
    // be empty after each import.
    teste::PastaTemporaria pasta_{"quil_pacote"};
    // The detail of the last import made through Importa.
    std::string detalhe_;
};

// One way to spoil the synthetic package, with the reason it must cause.
struct CasoRecusa {
    // The name is the test's suffix and what PrintTo shows.
    const char* nome;
    // Applied to a fresh copy of the package before it is written.
    Alteracao altera;
    const char* motivo;  // part of the reason given
};

// Prints only the name, so a failure names the case instead of dumping its lambda.
void PrintTo(const CasoRecusa& c, std::ostream* os) { *os << c.nome; }

// Adds the CasoRecusa parameter to the shared fixture.
class PacoteRecusado : public ImportaIndicesTest, public ::testing::WithParamInterface<CasoRecusa> {};

TEST_P(PacoteRecusado, NadaMuda) {
    // Each case spoils its own fresh copy of the package.
    auto entradas = Pacote();
    GetParam().altera(entradas);
    // Taken after the alteration but before the import. Only the database and the in-memory dates
    // are compared.
    const std::string antes = Retrato();
    // Sets the in-memory dates to what the database holds. After the refusal they must still match
    // the database, so a refusal that cleared them without restoring them would show.
    TAplicacao::Instancia().DefineDataPagamento(TAplicacao::LeDataPagamento(db()));
    TAplicacao::Instancia().DefineDataEditalProRata(TAplicacao::LeDataEdital(db()));
    // "0192" is the code every refusal in these cases returns; the reason is checked in the
    // detail.
    EXPECT_EQ(Importa(entradas), "0192");
    EXPECT_NE(detalhe_.find(GetParam().motivo), std::string::npos) << detalhe_;
    EXPECT_EQ(Retrato(), antes);
    EXPECT_EQ(TAplicacao::Instancia().DataPagamento(), TAplicacao::LeDataPagamento(db()));
    EXPECT_EQ(TAplicacao::Instancia().DataEditalProRata(), TAplicacao::LeDataEdital(db()));
    // Files extracted for the check must be gone even when the package is refused.
    EXPECT_TRUE(fs::is_empty(banco_->Pastas().Temp())) << "arquivos extraídos devem ser apagados";
}

// A business day of 2030, well past the 2024 days the package carries. It is used both to add a
// line and as a file's only line.
const std::string kDiaUtil = "INSERT INTO QMDTBT15_DIA_UTIL (DT_UTIL) VALUES ('2030-01-02')";

INSTANTIATE_TEST_SUITE_P(
    Pacotes, PacoteRecusado,
    ::testing::Values(
        CasoRecusa{"NonaEntrada",
                   [](auto& e) {
                       // A ninth entry: the synthetic package has eight, as the "tem 9" reason
                       // shows.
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
        CasoRecusa{"Comentario", Acrescenta("SIMPLIFICADO", "-- gerado à mão"), "comentário"},
        CasoRecusa{"ComentarioDeBloco",
                   Acrescenta("DIAUTIL", "INSERT /* */ INTO QMDTBT15_DIA_UTIL (DT_UTIL) VALUES ('2030-01-02');"),
                   "comentário"},
        CasoRecusa{"ChamadaDeFuncao",
                   Acrescenta("DIAUTIL",
                              "INSERT INTO QMDTBT15_DIA_UTIL (DT_UTIL) VALUES (CAST('2030-01-02' AS DATE));"),
                   "não literal"},
        CasoRecusa{"AspaSemPar", Acrescenta("DIAUTIL", "INSERT INTO QMDTBT15_DIA_UTIL (DT_UTIL) VALUES ('2030-01-02);"),
                   "aspa"},
        // One text literal, whatever it seems to hold: bound as text, the engine refuses it as a
        // date and nothing of it runs.
        CasoRecusa{"AspaDobradaEscondeInstrucao",
                   Acrescenta("DIAUTIL",
                              "INSERT INTO QMDTBT15_DIA_UTIL (DT_UTIL) VALUES "
                              "('2030-01-02''); DELETE FROM QMDTBG02_EMPRESA; --');"),
                   "não foram gravados"},
        CasoRecusa{"DataInexistente",
                   Acrescenta("PRORATA",
                              "INSERT INTO QMDTBT18_INDICE_PRORATA (DT_EDITAL_PRORATA, DT_RECOLHIMENTO_PRORATA) "
                              "VALUES ('2024-05-01', '2024-02-30');"),
                   "não foram gravados"},
        // The stamp says nothing of the content: files that leave a table empty, or rows that
        // make no window, refuse the package before anything follows from them.
        CasoRecusa{"DiaUtilVazio", Conteudo("DIAUTIL", ""), "DIAUTIL não traz nenhuma linha"},
        CasoRecusa{"DiaUtilSoDeLinhasEmBranco", Conteudo("DIAUTIL", "\r\n \t\r\n\n"), "DIAUTIL não traz nenhuma linha"},
        CasoRecusa{"GuiaVazia", Conteudo("GUIARESCISORIA", ""), "GUIARESCISORIA não traz nenhuma linha"},
        CasoRecusa{"SimplificadoVazio", Conteudo("SIMPLIFICADO", "\r\n"), "SIMPLIFICADO não traz nenhuma linha"},
        CasoRecusa{"ProRataVazio", Conteudo("PRORATA", ""), "PRORATA não traz nenhuma linha"},
        CasoRecusa{"DiasUteisAcabamAntesDoFimDaVigencia", Filtra("DIAUTIL", "'2024-06-", true), "dias úteis"},
        CasoRecusa{"DiasUteisDeOutroAno", Conteudo("DIAUTIL", kDiaUtil + "\r\n"), "dias úteis"},
        CasoRecusa{"DiasUteisSemUmDiaDoProRata", Filtra("DIAUTIL", "'2024-05-20'", true), "20/05/2024"},
        CasoRecusa{"ProRataComDoisEditais",
                   Acrescenta("PRORATA",
                              "INSERT INTO QMDTBT18_INDICE_PRORATA (DT_EDITAL_PRORATA, DT_RECOLHIMENTO_PRORATA) "
                              "VALUES ('2024-04-01', '2024-05-10');"),
                   "mais de um edital"},
        CasoRecusa{"EditalForaDoPrimeiroDia", Substitui("PRORATA", "('2024-05-01',", "('2024-05-02',"),
                   "02/05/2024"},
        CasoRecusa{"ProRataAlemDaVigencia",
                   Acrescenta("PRORATA",
                              "INSERT INTO QMDTBT18_INDICE_PRORATA (DT_EDITAL_PRORATA, DT_RECOLHIMENTO_PRORATA) "
                              "VALUES ('2024-05-01', '2024-06-10');"),
                   "vigência"},
        // Only the window's June days: its first date would give the program the June window.
        CasoRecusa{"ProRataSoDoMesSeguinte", Filtra("PRORATA", "'2024-06-"), "vigência"},
        CasoRecusa{"GuiaDeOutroEdital", Substitui("GUIARESCISORIA", "VALUES ('2024-05-01'", "VALUES ('2024-04-01'"),
                   "GUIARESCISORIA não traz índices do edital 05/2024"},
        CasoRecusa{"SimplificadoDeOutroEdital", Substitui("SIMPLIFICADO", "VALUES ('2024-05-01'", "VALUES ('2024-04-01'"),
                   "SIMPLIFICADO não traz índices do edital 05/2024"},
        // Well formed but refused by the database in the last table: the others roll back.
        CasoRecusa{"LinhaRepetidaNoUltimoArquivo",
                   [](auto& e) {
                       // Repeats the first line of PRORATA with its CRLF ending. The line is well
                       // formed, but the database refuses the duplicate key in the last table
                       // written.
                       auto& c = Entrada(e, "PRORATA").conteudo;
                       // c.find('\n') + 1 takes the first line together with its line ending.
                       c += c.substr(0, c.find('\n') + 1);
                   },
                   "PK_QMDTBT18"}),
    [](const auto& info) { return std::string(info.param.nome); });

// Checks that a good package replaces all four tables, closes the collection and refreshes the
// in-memory dates and the cached rows.
TEST_F(ImportaIndicesTest, PacoteBomSubstituiTabelasEFechaRecolhimento) {
    // A 2030 business day that the package does not carry, and an empty pro-rata table. Both make
    // the replacement visible.
    db().ExecSQL("UPDATE OR INSERT INTO QMDTBT15_DIA_UTIL (DT_UTIL) VALUES ('2030-01-02') MATCHING (DT_UTIL)");
    db().ExecSQL("DELETE FROM QMDTBT18_INDICE_PRORATA");
    // Built before the import and queried again after it, to show their cached rows follow the new
    // tables.
    TDiaUtil dias(db());
    TFonteIndicesBanco fonte(db());
    // With the pro-rata table emptied, no row is found for edital 01/05/2024 and payment
    // 10/05/2024.
    EXPECT_FALSE(fonte.IndiceProRata(D(1, 5, 2024), D(10, 5, 2024)).has_value());
    ASSERT_TRUE(dias.EhDiaUtil(D(2, 1, 2030)));

    const auto entradas = Pacote();
    ASSERT_EQ(Importa(entradas), "0074") << detalhe_;

    // The writer ends each line with "\r\n", so counting '\n' gives the row each file should
    // produce.
    const auto linhas = [&](const std::string& nome) {
        const auto& c = Entrada(entradas, nome).conteudo;
        return static_cast<int64_t>(std::count(c.begin(), c.end(), '\n'));
    };
    // Exactly one row per line: the old rows are gone and nothing was added twice.
    EXPECT_EQ(teste::ContaLinhas(db(), "QMDTBT15_DIA_UTIL"), linhas("DIAUTIL"));
    EXPECT_EQ(teste::ContaLinhas(db(), "QMDTBT16_INDICE_GUIA_RESCISORIA"), linhas("GUIARESCISORIA"));
    EXPECT_EQ(teste::ContaLinhas(db(), "QMDTBT17_INDICE_SIMPLIFICADO"), linhas("SIMPLIFICADO"));
    EXPECT_EQ(teste::ContaLinhas(db(), "QMDTBT18_INDICE_PRORATA"), linhas("PRORATA"));
    // The collection is closed although its date lies in the new window.
    EXPECT_EQ(teste::ContaLinhas(db(), "QMDTBG01_ABERTURA_RECOLHIMENTO"), 0);
    // The in-memory payment date is cleared along with the collection row, and the edital date
    // takes the package's edital.
    EXPECT_EQ(TAplicacao::Instancia().DataPagamento(), NullDate);
    EXPECT_EQ(TAplicacao::Instancia().DataEditalProRata(), D(1, 5, 2024));
    // The window runs from 10/05/2024 to 09/06/2024, and its last day counts as inside.
    EXPECT_EQ(TextoVigencia(true), "10/05/2024 à 09/06/2024");
    EXPECT_TRUE(DentroDaVigencia(db(), D(9, 6, 2024)));

    // Holders of cached rows see the new tables.
    EXPECT_FALSE(dias.EhDiaUtil(D(2, 1, 2030)));
    // The package's business days are now what the reused TDiaUtil sees.
    EXPECT_TRUE(dias.EhDiaUtil(D(10, 5, 2024)));
    const auto pr = fonte.IndiceProRata(D(1, 5, 2024), D(10, 5, 2024));
    ASSERT_TRUE(pr);
    // Only a range is checked, between 0.08 and 0.09, not the exact coefficient the package
    // stores.
    EXPECT_GT(pr->mes, 0.08);
    EXPECT_LT(pr->mes, 0.09);
    // The guide index is looked up with edital 01/05/2024, 02/05/2024 and payment 10/05/2024. Its
    // fine index must fall between 0.5 and 0.55.
    const auto guia = fonte.IndiceGuia(D(1, 5, 2024), D(2, 5, 2024), D(10, 5, 2024));
    ASSERT_TRUE(guia);
    EXPECT_GT(guia->indiceMulta, 0.5);
    EXPECT_LT(guia->indiceMulta, 0.55);
    const auto s = fonte.IndiceSimplificado(D(1, 5, 2024), D(1, 1, 2024));
    ASSERT_TRUE(s);
    // The simplified index for competence 01/2024 under the 05/2024 edital, for option
    // coOpcaoMaior0971.
    EXPECT_GT(s->jam[coOpcaoMaior0971], 0);
    EXPECT_LT(s->jam[coOpcaoMaior0971], 0.05);
    // The good import also leaves the extraction folder empty.
    EXPECT_TRUE(fs::is_empty(banco_->Pastas().Temp()));
}

// The synthetic package carries the rows a late link of its edital looks up.
TEST_F(ImportaIndicesTest, CalculoComAtrasoEncontraOsIndicesDoPacote) {
    ASSERT_EQ(Importa(Pacote()), "0074") << detalhe_;
    TDiaUtil dias(db());
    TFonteIndicesBanco fonte(db());
    // The calculation reads the business days and indices through the database, so it sees what
    // the import just stored.
    TCalculo calculo(dias, fonte);
    TEntradaCalculo e;
    // Payment on 15/05/2024 for a termination on 15/04/2024, a month late, so every deposit is
    // overdue.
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
    // Components without a base carry nothing to check and are skipped. Each one with a base must
    // be marked 'N' and carry a fine.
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
    // The fine's total must fall between 50 % and 60 % of its base.
    EXPECT_GT(multa.Total(), 0.5 * multa.BaseMulta);
    EXPECT_LT(multa.Total(), 0.6 * multa.BaseMulta);
}

// A package that writes its literals in other forms (typed, other date forms, q and hex texts,
// exponents, quoted numbers, no column list, quoted names, blank lines, bare LF) stores the same
// indices as the plain one.
TEST_F(ImportaIndicesTest, LiteraisEmOutrasFormasGravamOsMesmosIndices) {
    // The plain package is imported first, and its stored indices become the reference.
    ASSERT_EQ(Importa(Pacote()), "0074") << detalhe_;
    const std::string esperado = Indices();

    auto entradas = Pacote();
    const auto linhas = [](const std::string& texto) {
        std::vector<std::string> v;
        // Splits on the writer's "\r\n". Each line it made ends that way, so the last piece is a
        // full line too.
        for (size_t ini = 0, fim; ini < texto.size(); ini = fim + 2) {
            fim = texto.find("\r\n", ini);
            v.push_back(texto.substr(ini, fim - ini));
        }
        return v;
    };
    // The literals between "VALUES (" and ");" of a line the writer made.
    const auto valores = [](const std::string& linha) {
        std::vector<std::string> v;
        // 8 is the length of "VALUES (". The literals end at the last ");" of the line.
        const size_t ini = linha.find("VALUES (") + 8, fim = linha.rfind(");");
        for (size_t a = ini, b; a < fim; a = b + 2) {
            // The writer separates literals with ", ", so each piece is one literal as written.
            b = std::min(linha.find(", ", a), fim);
            v.push_back(linha.substr(a, b - a));
        }
        return v;
    };
    const char* meses[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
    const auto outraData = [&](const std::string& literal, int forma) {
        // Strips the quotes from '2024-05-10' and cuts out year, month and day.
        const std::string t = literal.substr(1, 10), a = t.substr(0, 4), m = t.substr(5, 2), d = t.substr(8, 2);
        std::string hex;
        for (unsigned char c : t) {
            char b[3];
            std::snprintf(b, sizeof b, "%02X", c);
            hex += b;
        }
        // Cycles through seven forms by line number. For n = 1 the day 10/05/2024 becomes
        // '10.05.2024', and for n = 2 it becomes '05/10/2024'.
        switch (forma % 7) {
            case 0: return "DATE '" + t + "'";
            case 1: return "'" + d + "." + m + "." + a + "'";
            case 2: return "'" + m + "/" + d + "/" + a + "'";
            case 3: return "TIMESTAMP '" + t + " 00:00:00'";
            case 4: return "q'{" + t + "}'";
            case 5: return "X'" + hex + "'";
            // The month picks its abbreviation, so "05" gives MAY and '10-MAY-2024' with the
            // charset prefix.
            default: return "_WIN1252 '" + d + "-" + meses[std::stoi(m) - 1] + "-" + a + "'";
        }
    };
    const auto outroNumero = [](const std::string& literal, int forma) {
        char b[64];
        switch (forma % 3) {
            // Exponent form with 17 digits after the point. The quoted form sends the number as
            // text, and the plus form adds a sign.
            case 0: std::snprintf(b, sizeof b, "%.17E", std::stod(literal)); return std::string(b);
            case 1: return "'" + literal + "'";
            default: return "+" + literal;
        }
    };

    // Rewrites every business-day line in one of two styles. Odd lines use quoted upper-case names
    // with a column list and a bare LF. Even lines use lower case with no column list, a blank
    // before the semicolon and a CRLF.
    std::string dias;
    int n = 0;
    for (const std::string& l : linhas(Entrada(entradas, "DIAUTIL").conteudo)) {
        const std::string data = outraData(valores(l).at(0), n);
        dias += n % 2 ? "INSERT INTO \"QMDTBT15_DIA_UTIL\" (\"DT_UTIL\") VALUES (" + data + ")  \n"
                      : "insert into qmdtbt15_dia_util values(" + data + ") ;\r\n";
        // After every 50 lines comes a line holding only blanks and a tab, then an empty line;
        // both must be skipped.
        if (++n % 50 == 0) dias += " \t\r\n\r\n";
    }
    Entrada(entradas, "DIAUTIL").conteudo = dias;

    std::string prorata;
    for (const std::string& l : linhas(Entrada(entradas, "PRORATA").conteudo)) {
        const auto v = valores(l);
        // Each pro-rata line the writer makes holds five literals: two dates and three
        // coefficients.
        ASSERT_EQ(v.size(), 5u) << l;
        // n continues from the business-day count, and the two dates of a row take consecutive
        // forms, so they are written differently from each other.
        prorata += "INSERT INTO QMDTBT18_INDICE_PRORATA VALUES (" + outraData(v[0], n) + "," + outraData(v[1], n + 1);
        // The three coefficients take consecutive forms as well, so each row mixes the exponent,
        // quoted and signed spellings.
        for (int k = 2; k < 5; ++k) prorata += ", " + outroNumero(v[k], n + k);
        prorata += ")\r\n";
        ++n;
    }
    Entrada(entradas, "PRORATA").conteudo = prorata;

    // Every changed form must be accepted, and the stored result must equal the plain import's.
    ASSERT_EQ(Importa(entradas), "0074") << detalhe_;
    EXPECT_EQ(Indices(), esperado);
}

// Rewrites the uncompressed size an archive declares for one entry, in its local header and in
// the central directory: a forged archive can say anything there.
void DeclaraTamanho(const std::string& caminho, const std::string& nome, uint32_t tamanho) {
    std::string z;
    {
        std::ifstream f(caminho, std::ios::binary);
        z.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    }
    // Reads a 16-bit little-endian field, as the ZIP format stores them.
    const auto le16 = [&](size_t p) { return static_cast<unsigned char>(z[p]) | static_cast<unsigned char>(z[p + 1]) << 8; };
    // Counts the headers changed, so the entry's name must be found exactly twice.
    int trocas = 0;
    // (signature, offset of the name length, offset of the name, offset of the size)
    for (const auto& [assinatura, comprimento, inicio, campo] :
         {std::tuple{std::string("PK\x03\x04", 4), 26, 30, 22}, std::tuple{std::string("PK\x01\x02", 4), 28, 46, 24}})
        for (size_t p = z.find(assinatura); p != std::string::npos; p = z.find(assinatura, p + 4))
            if (p + inicio + nome.size() <= z.size() && static_cast<size_t>(le16(p + comprimento)) == nome.size() &&
                z.compare(p + inicio, nome.size(), nome) == 0) {
                // Writes the new size as four little-endian bytes.
                for (int k = 0; k < 4; ++k) z[p + campo + k] = static_cast<char>(tamanho >> (8 * k));
                ++trocas;
            }
    // One local header and one central directory record. The name-length check keeps a longer name
    // that starts with the same text from matching.
    ASSERT_EQ(trocas, 2) << nome;
    // Writes the archive back over itself, truncated to the new content.
    std::ofstream(caminho, std::ios::binary | std::ios::trunc) << z;
}

// An entry larger than any genuine index file is refused before it fills the disk or the
// memory: by the size it declares, before extraction, and by what it really inflates to.
TEST_F(ImportaIndicesTest, EntradaGrandeDemaisNaoEExtraida) {
    // Each case combines what the entry really holds with the size the archive claims for it.
    struct Caso {
        const char* nome;
        std::string conteudo;   // what the entry really holds
        uint32_t declarado;     // the size the archive declares
        const char* motivo;
    };
    const auto pacote = Pacote();
    const std::string& original = Entrada(pacote, "DIAUTIL").conteudo;
    // The first case keeps the real content but declares 2147483648 bytes, so the declared size
    // alone refuses it. The second declares the original small size, so only the inflate limit can
    // catch it.
    const Caso casos[] = {
        {"declara 2 GiB", original, 0x80000000u, "DIAUTIL declara 2147483648 bytes, acima do limite de 64 MiB"},
        // Blank lines compress to almost nothing: a small archive that inflates past the limit.
        {"declara o tamanho original", std::string(kTamanhoMaximoEntradaPacote + 1, '\n'),
         static_cast<uint32_t>(original.size()), "DIAUTIL extraído passa do limite de 64 MiB"},
    };
    for (const Caso& c : casos) {
        // A fresh copy for each case.
        auto entradas = pacote;
        Entrada(entradas, "DIAUTIL").conteudo = c.conteudo;
        const std::string caminho = pasta_.Caminho() + "IndicesZEVO.zip";
        GravaPacote(caminho, entradas, kMarcaSintetico);
        // Frees the large content before the import runs.
        entradas.clear();
        // Changes the declared size after GravaPacote has written its own.
        DeclaraTamanho(caminho, "DIAUTIL", c.declarado);
        const std::string antes = Retrato();
        TImportaIndices importacao(db(), banco_->Pastas().Temp());
        // Both cases must give the refusal code with their own reason, change nothing, and leave
        // Temp empty.
        EXPECT_EQ(importacao.Importa(caminho), "0192") << c.nome;
        EXPECT_NE(importacao.Detalhe().find(c.motivo), std::string::npos) << c.nome << ": " << importacao.Detalhe();
        EXPECT_EQ(Retrato(), antes) << c.nome;
        EXPECT_TRUE(fs::is_empty(banco_->Pastas().Temp())) << c.nome;
    }
}

// The dates in memory are emptied inside the transaction: after a rollback they are read again.
TEST_F(ImportaIndicesTest, RecusaNoBancoReleDatas) {
    auto entradas = Pacote();
    auto& c = Entrada(entradas, "PRORATA").conteudo;
    // Repeats the first pro-rata line, so the database refuses the package after the tables have
    // been emptied and partly written.
    c += c.substr(0, c.find('\n') + 1);
    // Wrong dates planted in memory. After the rollback they must be read again from the database,
    // not left as planted and not left empty.
    TAplicacao::Instancia().DefineDataPagamento(D(1, 1, 2000));
    TAplicacao::Instancia().DefineDataEditalProRata(D(1, 1, 2000));
    EXPECT_EQ(Importa(entradas), "0192");
    // 15/05/2024 is the payment date of the collection that SetUp inserted.
    EXPECT_EQ(TAplicacao::Instancia().DataPagamento(), D(15, 5, 2024));
    EXPECT_EQ(TAplicacao::Instancia().DataEditalProRata(), TAplicacao::LeDataEdital(db()));
}

TEST_F(ImportaIndicesTest, NomesEmMinusculasSaoAceitos) {
    // Lower-cases every entry name, including PRORATA.001.
    auto entradas = Pacote();
    for (auto& e : entradas)
        std::transform(e.nome.begin(), e.nome.end(), e.nome.begin(), [](unsigned char c) { return std::tolower(c); });
    // The archive is written as "ind_zevo.zip" instead of the default name.
    EXPECT_EQ(Importa(entradas, "ind_zevo.zip"), "0074") << detalhe_;
}

TEST_F(ImportaIndicesTest, PastaTemporariaImpossivel) {
    // A plain file whose path is then used as a folder, so "arquivo/TEMP" cannot be created.
    const std::string arquivo = pasta_.Caminho() + "arquivo";
    // Written without the kMarcaSintetico argument the other tests pass.
    GravaPacote(pasta_.Caminho() + "IndicesZEVO.zip", Pacote());
    std::ofstream(arquivo) << "x";
    // The import returns "0227" when its extraction folder cannot be used.
    EXPECT_EQ(TImportaIndices(db(), arquivo + "/TEMP").Importa(pasta_.Caminho() + "IndicesZEVO.zip"), "0227");
}

// The dialog's rule is checked on the name after the last folder. The all-upper INDICESZEVO.ZIP is
// refused, while the mixed-case Ind_Zevo.Zip is accepted.
TEST(NomeArquivoIndices, RegraDoDialogo) {
    EXPECT_TRUE(NomeArquivoIndicesAceito("/x/IndicesZEVO.zip"));
    EXPECT_FALSE(NomeArquivoIndicesAceito("/x/INDICESZEVO.ZIP"));
    EXPECT_TRUE(NomeArquivoIndicesAceito("/x/Ind_Zevo.Zip"));
    EXPECT_FALSE(NomeArquivoIndicesAceito("/x/PACOTE.zip"));
}

}  // namespace
