// Reference lists read once from the delivered database.
#include <gtest/gtest.h>

#include "registry/TTabelasReferencia.h"
#include "support/BancoTeste.h"

using namespace quil;

// Each list is checked with one value it holds and one it does not. CombinacaoValida accepts "01"
// with I4 for category 6 but not for category 1, and AliquotaVigente returns nullptr for a month
// before the category's first row.
TEST(TabelasReferencia, CarregaListasDoBancoEntregue) {
    teste::BancoTemporario banco;
    TTabelasReferencia t;
    t.Carrega(banco.db());
    EXPECT_TRUE(t.FpasValido(868));
    EXPECT_FALSE(t.FpasValido(999));
    EXPECT_TRUE(t.UfValida("SP"));
    EXPECT_FALSE(t.UfValida("XX"));
    EXPECT_TRUE(t.CboValido("002238"));
    ASSERT_TRUE(t.categorias.count(5));
    EXPECT_FALSE(t.categorias.at(5).exigeCtps);
    EXPECT_TRUE(t.categorias.at(1).exigeCtps);
    EXPECT_TRUE(t.CombinacaoValida("01", "I4", 6));
    EXPECT_FALSE(t.CombinacaoValida("01", "I4", 1));

    // Category 4: 2 % until 01/2003, 8 % from 02/2003; nothing before the first row.
    ASSERT_NE(t.AliquotaVigente(4, 2003, 1), nullptr);
    EXPECT_DOUBLE_EQ(t.AliquotaVigente(4, 2003, 1)->percentual, 2.0);
    EXPECT_DOUBLE_EQ(t.AliquotaVigente(4, 2003, 2)->percentual, 8.0);
    EXPECT_EQ(t.AliquotaVigente(4, 1997, 12), nullptr);
}
