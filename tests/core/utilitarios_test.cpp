// Search keys, lookup in a result set, date fields of the screens, choice lists, server clock.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>

#include "core/TAplicacao.h"
#include "core/TIbxUtils.h"
#include "core/TUtilitarios.h"

namespace fs = std::filesystem;
using namespace quil;

namespace {

// A TValor{} with no tipo set is what the fixture below uses as a NULL cell, so each helper sets
// tipo together with its value.
TValor Inteiro(int64_t v) {
    TValor t;
    t.tipo = TValor::Tipo::Inteiro;
    t.inteiro = v;
    return t;
}

TValor Texto(const std::string& s) {
    TValor t;
    t.tipo = TValor::Tipo::Texto;
    t.texto = s;
    return t;
}

// Each ChaveLocalizar* returns "KIND-value" for the first non-blank argument in its own order of
// priority. Text values come out upper-cased, accented letters included ("Ação Ltda" gives "AÇÃO
// LTDA"). An argument holding only a blank counts as empty, and all-empty input gives "".
TEST(UtilitariosChave, MontaPelaPrioridadeDeCadaJanela) {
    EXPECT_EQ(ChaveLocalizarEmpresa("11222333000181", "Ação Ltda", "170"), "INSCRICAO-11222333000181");
    EXPECT_EQ(ChaveLocalizarEmpresa("", "Ação Ltda", "170"), "RAZAO-AÇÃO LTDA");
    EXPECT_EQ(ChaveLocalizarEmpresa(" ", "", "17012345673"), "PIS/PASEP-17012345673");
    EXPECT_EQ(ChaveLocalizarEmpresa("", "", ""), "");
    EXPECT_EQ(ChaveLocalizarProtocolo("ABC", "1", "2"), "PROTOCOLO-ABC");
    EXPECT_EQ(ChaveLocalizarProtocolo("", "1", "2"), "INSCRICAO-1");
    EXPECT_EQ(ChaveLocalizarProtocolo("", "", "2"), "PIS/PASEP-2");
    EXPECT_EQ(ChaveLocalizarTrabalhador("17012345673", "ana"), "PIS/PASEP-17012345673");
    EXPECT_EQ(ChaveLocalizarTrabalhador("", "joão"), "NOME-JOÃO");

    // The split is at the first hyphen only, so "PIS/PASEP-170-1" keeps "170-1" as its value while
    // chave keeps the whole text. The letter is 'F' for a PIS key and 'E' for a RAZAO key, and an
    // empty key is not found.
    const TRegLocalizar pis = ChaveParaLocalizar("PIS/PASEP-170-1");
    EXPECT_TRUE(pis.encontrado);
    EXPECT_EQ(pis.tipo, 'F');
    EXPECT_EQ(pis.chave, "PIS/PASEP-170-1");
    EXPECT_EQ(pis.valor, "170-1");
    const TRegLocalizar razao = ChaveParaLocalizar("RAZAO-X");
    EXPECT_EQ(razao.tipo, 'E');
    EXPECT_EQ(razao.valor, "X");
    EXPECT_FALSE(ChaveParaLocalizar("").encontrado);
}

// The cursor starts on row 2, so a failed search can be checked to return there rather than stop
// at the first or last row.
class UtilitariosLocaliza : public ::testing::Test {
protected:
    void SetUp() override {
        c_ = TConjunto({"NU_INSCRICAO", "NO_RAZAO_SOCIAL", "NU_PIS", "NO_EMPREGADO"});
        c_.AdicionaLinha({Inteiro(11222333000181), Texto("EMPRESA ALFA LTDA"), Inteiro(17012345673), Texto("ANA SILVA")});
        c_.AdicionaLinha({Inteiro(12345000165), Texto("EMPRESA BETA"), Inteiro(10000000016), Texto("JOÃO SOUZA")});
        // Row 3 holds a NULL PIS and a name padded with trailing blanks, like a CHAR column; both
        // are exercised below.
        c_.AdicionaLinha({Inteiro(191), Texto("GAMA COMÉRCIO   "), TValor{}, Texto("MARIA")});
        c_.First();
        c_.Next();  // the user stands on the second row
    }
    std::string Nome() { return c_.FieldByName("NO_RAZAO_SOCIAL").AsString(); }
    TConjunto c_;
    std::string msg_;
};

// Numeric keys are matched as numbers once the mask is dropped, so "11.222.333/0001-81" and
// "00000000000191" find the stored integers. Text keys ignore case. With false the whole value
// must match. With true a part is enough, so "Comércio" is found inside "GAMA COMÉRCIO   ".
TEST_F(UtilitariosLocaliza, AchaPorCadaTipoDeChave) {
    EXPECT_TRUE(LocalizaNoConjunto(c_, "INSCRICAO-11.222.333/0001-81", false, "GR", msg_));
    EXPECT_EQ(c_.RecNo(), 1);
    EXPECT_EQ(msg_, "");
    EXPECT_TRUE(LocalizaNoConjunto(c_, "INSCRICAO-00000000000191", false, "GR", msg_));
    EXPECT_EQ(c_.RecNo(), 3);
    EXPECT_TRUE(LocalizaNoConjunto(c_, "PIS/PASEP-100.00000.01-6", false, "GR", msg_));
    EXPECT_EQ(c_.RecNo(), 2);
    EXPECT_TRUE(LocalizaNoConjunto(c_, "RAZAO-empresa beta", false, "GR", msg_));
    EXPECT_EQ(c_.RecNo(), 2);
    EXPECT_TRUE(LocalizaNoConjunto(c_, "RAZAO-Comércio", true, "GR", msg_));
    EXPECT_EQ(c_.RecNo(), 3);
    EXPECT_TRUE(LocalizaNoConjunto(c_, "RAZAO-GAMA COMÉRCIO", false, "GR", msg_));  // CHAR padding ignored
    EXPECT_EQ(c_.RecNo(), 3);
    EXPECT_TRUE(LocalizaNoConjunto(c_, "NOME-joão", true, "GR", msg_));
    EXPECT_EQ(c_.RecNo(), 2);
    EXPECT_TRUE(LocalizaNoConjunto(c_, "NOME-MARIA", false, "GR", msg_));
    EXPECT_EQ(c_.RecNo(), 3);
}

// On a miss, msg_ becomes the caller's prefix plus "0092", and the cursor goes back to row 2
// instead of staying at Eof.
TEST_F(UtilitariosLocaliza, NaoAchouVoltaAoRegistroDePartida) {
    EXPECT_FALSE(LocalizaNoConjunto(c_, "RAZAO-EMPRESA", false, "GR", msg_));  // only partially present
    EXPECT_EQ(msg_, "GR0092");
    EXPECT_EQ(c_.RecNo(), 2);
    EXPECT_FALSE(c_.Eof());
    EXPECT_EQ(Nome(), "EMPRESA BETA");
    EXPECT_FALSE(LocalizaNoConjunto(c_, "PIS/PASEP-0", false, "FE", msg_));  // a NULL PIS is not 0
    EXPECT_EQ(msg_, "FE0092");
    EXPECT_EQ(c_.RecNo(), 2);
}

// A key kind with no column in this set raises ENegocio instead of returning false.
TEST_F(UtilitariosLocaliza, TipoDesconhecidoLevantaENegocio) {
    try {
        LocalizaNoConjunto(c_, "PROTOCOLO-123", false, "GR", msg_);
        FAIL() << "esperava ENegocio";
    } catch (const ENegocio& e) {
        EXPECT_STREQ(e.what(), "Campo não localizado na Coleção.");
    }
}

TEST(UtilitariosCampoData, ValidaCampoDataDasTelas) {
    std::string msg;
    // Preset so the last check can show that ValidaCampoData leaves this shared record as it was.
    ErroConversao() = TErroConversao{"0011", "campo do arquivo"};
    // The arguments after the prefix are the code for an empty field and the code for an invalid
    // date; the chosen one is joined to the prefix in msg.
    EXPECT_TRUE(ValidaCampoData("11/05/2009", "FE", "0100", "0101", msg));
    EXPECT_EQ(msg, "");
    EXPECT_FALSE(ValidaCampoData("31/02/2009", "FE", "0100", "0101", msg));
    EXPECT_EQ(msg, "FE0101");
    EXPECT_FALSE(ValidaCampoData("11/05/20", "FE", "0100", "0101", msg));  // cut short
    EXPECT_EQ(msg, "FE0101");
    // When the empty-field code is "", the blank date mask is accepted.
    EXPECT_TRUE(ValidaCampoData("  /  /    ", "FE", "", "0101", msg));
    EXPECT_EQ(msg, "");
    EXPECT_FALSE(ValidaCampoData("", "FE", "0100", "0101", msg));
    EXPECT_EQ(msg, "FE0100");
    EXPECT_EQ(ErroConversao().codigo, "0011") << "a checagem da tela nao mexe no registro do leitor";
    // Resets the shared record so later tests start clear.
    ErroConversao().Limpa();
}

// The list is sorted by text and takes its keys from CO_CHAVE. With the first flag set, texts are
// trimmed before sorting, so "  beta " lands second as "beta".
TEST(UtilitariosLista, MontaOrdenadaComEntradasEspeciais) {
    TConjunto c({"DE_NOME", "CO_CHAVE"});
    c.AdicionaLinha({Texto("  beta "), Inteiro(2)});
    c.AdicionaLinha({Texto("Alfa"), Inteiro(1)});
    c.AdicionaLinha({Texto("gama"), Inteiro(3)});

    auto l = MontaLista(c, true, false, false);
    ASSERT_EQ(l.itens.size(), 3u);
    EXPECT_EQ(l.itens[0].texto, "Alfa");
    EXPECT_EQ(l.itens[0].chave, 1);
    EXPECT_TRUE(l.itens[0].temChave);
    EXPECT_EQ(l.itens[1].texto, "beta");
    EXPECT_EQ(l.itens[2].texto, "gama");
    EXPECT_EQ(l.selecionado, -1);

    l = MontaLista(c, false, true, true);
    ASSERT_EQ(l.itens.size(), 5u);
    EXPECT_EQ(l.itens[0].texto, "Todos");
    EXPECT_EQ(l.itens[1].texto, "");
    EXPECT_EQ(l.itens[2].texto, "  beta ");  // untrimmed (occupation list) sorts by its blanks

    // Without a CO_CHAVE column the item has no key. A one-row list built with the third flag
    // comes out with that row selected.
    TConjunto um({"DE_NOME"});
    um.AdicionaLinha({Texto("Único")});
    l = MontaLista(um, true, false, true);
    ASSERT_EQ(l.itens.size(), 1u);
    EXPECT_FALSE(l.itens[0].temChave);
    EXPECT_EQ(l.selecionado, 0);

    TConjunto vazio({"DE_NOME"});
    // An empty set yields no items at all, and no special entries either.
    l = MontaLista(vazio, true, true, true);
    EXPECT_TRUE(l.itens.empty());
}

TEST(UtilitariosServidor, AgoraServidor) {
    char modelo[] = "/tmp/quil_util_XXXXXX";
    const std::string pasta = mkdtemp(modelo);
    TPastas p{pasta + "/"};
    fs::create_directories(p.Quil() + "BD");
    PreparaTravasBanco(p);
    {
        TIbxUtils db;
        db.DefineBanco(pasta + "/agora.fdb", "UMEQ_IBHK7532", "kqzt7351");
        db.DefineArquivoLog(pasta + "/agora.log");
        db.CriaBanco();
        const TDateTime comHora = AgoraServidor(db, true);
        // TDateTime counts in days, so 5.0 / 86400 allows five seconds between the server clock
        // and the local clock.
        EXPECT_NEAR(comHora, Agora(), 5.0 / 86400);
        const TDateTime soData = AgoraServidor(db, false);
        EXPECT_EQ(soData, std::trunc(soData));
        EXPECT_NEAR(soData, Hoje(), 1.0);
        // The block ends db's lifetime before remove_all deletes the folder that holds the
        // database and its log.
        db.Disconnect();
    }
    fs::remove_all(pasta);
}

}  // namespace
