// A link's row is written by two roads, the payroll import and the worker's save (the screen):
// from the same values both must leave the same row, whatever the row held before.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>

#include "calculation/TImportaIndices.h"
#include "calculation/TPacoteSintetico.h"
#include "files/GeradorFolha.h"
#include "files/LeiauteFolha.h"
#include "files/TArqFolha.h"
#include "registry/TTabelasReferencia.h"
#include "registry/TTrabalhador.h"
#include "registry/TVinculo.h"
#include "support/BancoTeste.h"

using namespace quil;
using namespace quil::folha;

namespace {

TDateTime D(int d, int m, int a) { return EncodeDate(a, m, d); }

// Every column of the link's row but the key, as text.
std::map<std::string, std::string> Linha(TIbxUtils& db, const ChaveVinculo& chave) {
    auto r = db.Query("SELECT * FROM QMDTBG04_VINCULO_EMPREGATICIO WHERE " + FiltroChaveVinculo(""),
                      ParametrosChave(chave));
    std::map<std::string, std::string> linha;
    if (r->IsEmpty()) return linha;
    for (int i = 0; i < r->ColumnCount(); ++i) {
        const std::string& coluna = r->Colunas()[i];
        bool chaveDoVinculo = false;
        for (const char* c : kColunasChaveVinculo) chaveDoVinculo |= coluna == c;
        if (!chaveDoVinculo) linha[coluna] = r->Field(i).IsNull() ? "<nulo>" : r->Field(i).AsString();
    }
    return linha;
}

// Values no payroll line of the generator carries, in every column but the key and the state.
void Embaralha(TIbxUtils& db, const ChaveVinculo& chave) {
    Parametros p = ParametrosChave(chave);
    db.ExecSQL("UPDATE QMDTBG04_VINCULO_EMPREGATICIO SET CO_MOVIMENTACAO = 'L', CO_CBO = '999999', CO_SAQUE = '99', "
               "DT_OPCAO = '1961-01-02', NU_TIPO_INSO_TMDR = 2, NU_INSCRICAO_TMDR = 1, IC_AVISO_PREVIO = 3, "
               "DT_INICIO_AVISO_PRVO = '1961-01-03', IC_REPOSICAO_VAGAS = 'X', QT_HORAS_TRBS_SMNA = 99, "
               "DT_MOVIMENTACAO_VINCULO = '1961-01-04', NU_BANCO_CONTA = '998', NU_AGENCIA_CONTA = '9998', "
               "NU_CONTA_BANCARIA = '9999999999998', IC_VALIDACAO_VINCULO = 'S' WHERE " +
                   FiltroChaveVinculo(""),
               p);
}

}  // namespace

TEST(FolhaVinculo, ImportacaoESalvamentoDaTelaDeixamAMesmaLinha) {
    teste::BancoTemporario banco;
    TIbxUtils& db = banco.db();
    TOpcoesPacoteSintetico pacote;
    pacote.edital = D(1, 5, 2024);
    pacote.anoInicialDiasUteis = 2023;
    pacote.anoInicialCompetencias = 2010;
    const std::string zip = banco.Pastas().Quil() + "IndicesZEVO.zip";
    GravaPacoteSintetico(zip, pacote);
    ASSERT_EQ(TImportaIndices(db, banco.Pastas().Temp()).Importa(zip), "0074");

    TOpcoesGeradorFolha op;
    op.empregadores = 2;
    op.vinculosPorEmpregador = 2;
    op.percentualComplementos = 0;
    op.recolhimento = D(15, 5, 2024);
    const std::string caminho = banco.Pastas().Quil() + "ZEVO.RE";
    {
        std::ofstream f(caminho, std::ios::binary | std::ios::trunc);
        for (const std::string& l : GeraLinhasFolha(op)) f << l << "\r\n";
    }
    auto importa = [&] {
        TArqFolha a(db);
        a.NomeArquivo = caminho;
        return a.Importa();
    };
    ASSERT_TRUE(importa());
    TTabelasReferencia tabelas;
    tabelas.Carrega(db);

    for (int n : {0, 1}) {  // links with worked and with indemnified notice
        SCOPED_TRACE(n);
        auto chaves = db.Query("SELECT " + ColunasChaveVinculo("") +
                               " FROM QMDTBG04_VINCULO_EMPREGATICIO ORDER BY NU_INSCRICAO, NU_PIS");
        for (int k = 0; k < n; ++k) chaves->Next();
        const ChaveVinculo chave = LeChaveVinculo(*chaves, 0);
        // The link takes part in the collection: both roads keep that.
        db.ExecSQL("UPDATE QMDTBG04_VINCULO_EMPREGATICIO SET IC_ESTADO_MOVIMENTO = 1 WHERE " + FiltroChaveVinculo(""),
                   ParametrosChave(chave));
        const auto gravada = Linha(db, chave);
        ASSERT_FALSE(gravada.empty());
        EXPECT_EQ(gravada.at("IC_VALIDACAO_VINCULO"), "N");

        // The screen holds the link as it was loaded.
        TTrabalhador tela(db);
        tela.DefineTabelas(&tabelas);
        ASSERT_TRUE(tela.CarregaPorChave(chave));

        // Whatever a column held, both roads write it again.
        Embaralha(db, chave);
        const auto embaralhada = Linha(db, chave);
        for (const auto& [coluna, valor] : gravada) {
            if (coluna != "IC_ESTADO_MOVIMENTO") {
                EXPECT_NE(embaralhada.at(coluna), valor) << coluna;
            }
        }

        ASSERT_TRUE(importa());
        EXPECT_EQ(Linha(db, chave), gravada) << "importação";

        Embaralha(db, chave);
        ASSERT_TRUE(tela.Altera(false));
        EXPECT_EQ(Linha(db, chave), gravada) << "tela";
    }
}
