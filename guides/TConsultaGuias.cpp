/*
 * Reads employer guides (QMDTBG08) and worker guides (QMDTBG09) through SQL for the query lists,
 * and deletes guides. Each guide total is computed in SQL by SomaValores, and LeTrabalhadores
 * reads both worker queries, which share one column order. ExcluiGuias deletes, then moves links
 * in QMDTBG04 back from state 3 to 2 inside one transaction. The tree is changed only after the
 * commit, or rebuilt after a failure.
 */
#include "guides/TConsultaGuias.h"

#include <set>
#include <utility>

#include "core/TIbxUtils.h"
#include "core/TMensagens.h"
#include "core/Validacao.h"
#include "guides/TGuiaEmpresa.h"
#include "registry/TArvore.h"
#include "registry/TTrabalhador.h"
#include "registry/TVinculo.h"

namespace quil {

namespace {

// The twenty values of a worker guide, each null taken as 0, added up.
std::string SomaValores(const std::string& alias) {
    // Each column is wrapped in COALESCE, so one null column never turns the whole row sum to
    // null.
    static const char* const kValores[] = {
        "VR_DEPOSITO_ANTERIOR_RESCISAO", "VR_JAM_ANTERIOR_RESCISAO",  "VR_MULTA_ANTERIOR_RESCISAO",
        "VR_CNTRO_ANTERIOR_RESCISAO",    "VR_MULTA_CNTRO_ANTERIOR_RSCSO", "VR_DEPOSITO_RESCISAO",
        "VR_JAM_RESCISAO",               "VR_MULTA_RESCISAO",         "VR_CNTRO_RESCISAO",
        "VR_MULTA_CNTRO_RESCISAO",       "VR_DEPOSITO_AVISO_PREVIO",  "VR_JAM_AVISO_PREVIO",
        "VR_MULTA_AVISO_PREVIO",         "VR_CNTRO_AVISO_PREVIO",     "VR_MULTA_CNTRO_AVISO_PREVIO",
        "VR_DEPOSITO_MULTA_RESCISORIA",  "VR_JAM_MULTA_RESCISORIA",   "VR_MULTA_MULTA_RESCISORIA",
        "VR_CNTRO_MULTA_RESCISORIA",     "VR_MULTA_CNTRO_MULTA_RESCISORIA"};
    std::string s;
    // Only the first term goes without " + ", giving
    // "SUM(COALESCE(IND.VR_DEPOSITO_ANTERIOR_RESCISAO, 0) + COALESCE(IND.VR_JAM_ANTERIOR_RESCISAO,
    // 0) + …)".
    for (const char* v : kValores) s += (s.empty() ? "" : " + ") + std::string("COALESCE(") + alias + "." + v + ", 0)";
    return "SUM(" + s + ")";
}

// Processed means the employer guide has a processing date. Todas returns nullptr, which callers
// take as no condition at all.
const char* CondicaoFiltro(FiltroGuias filtro) {
    switch (filtro) {
    case FiltroGuias::Processadas: return "TOT.DT_PROCESSAMENTO IS NOT NULL";
    case FiltroGuias::Informativas: return "TOT.DT_PROCESSAMENTO IS NULL";
    case FiltroGuias::Todas: break;
    }
    return nullptr;
}

}  // namespace

std::vector<TLinhaGuiaEmpresa> ListaGuiasEmpresa(TIbxUtils& db, FiltroGuias filtro, int64_t pis) {
    // The LEFT JOIN keeps a guide that has no worker guide. Its one joined row has null IND
    // columns, so COUNT(IND.CO_BARRAS) gives 0 and the COALESCE sum gives 0.
    std::string sql = "SELECT TOT.CO_BARRAS, TOT.NU_TIPO_INSCRICAO_GUIA, TOT.NU_INSCRICAO_GUIA, TOT.NO_RAZAO_SOCIAL, "
                      "TOT.DT_QUITACAO, TOT.DT_RECOLHIMENTO, " +
                      SomaValores("IND") +
                      " AS VALOR_TOTAL, COUNT(IND.CO_BARRAS) AS TRABALHADORES "
                      "FROM QMDTBG08_GUIA_TOTALIZADORA TOT "
                      "LEFT JOIN QMDTBG09_GUIA_INDIVIDUAL IND ON TOT.CO_BARRAS = IND.CO_BARRAS ";
    std::vector<std::string> condicoes;
    Parametros p;
    if (const char* c = CondicaoFiltro(filtro)) condicoes.emplace_back(c);
    // The guides holding the PIS, each with the total of all its workers (a join on the PIS
    // would add up that worker's part only).
    if (pis > 0) {
        condicoes.emplace_back("EXISTS (SELECT 1 FROM QMDTBG09_GUIA_INDIVIDUAL P "
                               "WHERE P.CO_BARRAS = TOT.CO_BARRAS AND P.NU_PIS_GUIA = ?)");
        p.emplace_back(static_cast<long long>(pis));
    }
    // The first condition opens with WHERE and the rest with AND. With both filter and PIS, this
    // gives "WHERE TOT.DT_PROCESSAMENTO IS NOT NULL AND EXISTS (…)". The PIS is then the only
    // bound parameter.
    for (size_t i = 0; i < condicoes.size(); ++i) sql += (i ? "AND " : "WHERE ") + condicoes[i] + " ";
    // Every selected column that is not an aggregate must appear in the GROUP BY.
    sql += "GROUP BY TOT.CO_BARRAS, TOT.NU_TIPO_INSCRICAO_GUIA, TOT.NU_INSCRICAO_GUIA, TOT.NO_RAZAO_SOCIAL, "
           "TOT.DT_QUITACAO, TOT.DT_RECOLHIMENTO "
           "ORDER BY TOT.NO_RAZAO_SOCIAL";
    const TConjuntoPtr r = db.Query(sql, p);
    std::vector<TLinhaGuiaEmpresa> linhas;
    linhas.reserve(static_cast<size_t>(r->RecordCount()));
    for (r->First(); !r->Eof(); r->Next()) {
        TLinhaGuiaEmpresa l;
        l.linha = std::string(Apara(r->Field(0).AsString()));
        l.tipo = r->Field(1).AsInteger();
        l.inscricao = r->Field(2).AsInt64();
        l.razaoSocial = std::string(Apara(r->Field(3).AsString()));
        // A null date becomes NullDate, which Quitada treats as not settled.
        l.quitacao = r->Field(4).IsNull() ? NullDate : r->Field(4).AsDateTime();
        l.recolhimento = r->Field(5).IsNull() ? NullDate : r->Field(5).AsDateTime();
        l.total = r->Field(6).AsFloat();
        l.trabalhadores = r->Field(7).AsInteger();
        linhas.push_back(std::move(l));
    }
    return linhas;
}

namespace {

// Expects the columns pis, name, admission, category, barcode and total, in that order, as both
// worker queries select them.
std::vector<TLinhaGuiaTrabalhador> LeTrabalhadores(TConjunto& r) {
    std::vector<TLinhaGuiaTrabalhador> linhas;
    linhas.reserve(static_cast<size_t>(r.RecordCount()));
    for (r.First(); !r.Eof(); r.Next()) {
        TLinhaGuiaTrabalhador l;
        l.pis = r.Field(0).AsInt64();
        l.nome = std::string(Apara(r.Field(1).AsString()));
        // Admission is read without a null check, unlike the dates of the employer list.
        l.admissao = r.Field(2).AsDateTime();
        l.categoria = r.Field(3).AsInteger();
        l.linha = std::string(Apara(r.Field(4).AsString()));
        l.total = r.Field(5).AsFloat();
        linhas.push_back(std::move(l));
    }
    return linhas;
}

}  // namespace

std::vector<TLinhaGuiaTrabalhador> ListaGuiasTrabalhador(TIbxUtils& db, const std::string& linha) {
    // The barcode is trimmed before binding. Rows of the same worker and link in that guide merge
    // into one, with their values summed.
    const TConjuntoPtr r = db.Query(
        "SELECT IND.NU_PIS_GUIA, IND.NO_EMPREGADO, IND.DT_ADMISSAO_GUIA, IND.NU_CATEGORIA_GUIA, IND.CO_BARRAS, " +
            SomaValores("IND") +
            " AS VALOR_TOTAL FROM QMDTBG09_GUIA_INDIVIDUAL IND WHERE IND.CO_BARRAS = ? "
            "GROUP BY IND.NU_PIS_GUIA, IND.NO_EMPREGADO, IND.DT_ADMISSAO_GUIA, IND.NU_CATEGORIA_GUIA, IND.CO_BARRAS "
            "ORDER BY IND.NO_EMPREGADO",
        {std::string(Apara(linha))});
    return LeTrabalhadores(*r);
}

// The inner join keeps only worker guides whose employer guide exists. The filter tests that
// employer guide's processing date.
std::vector<TLinhaGuiaTrabalhador> GuiasDoPis(TIbxUtils& db, int64_t pis, FiltroGuias filtro) {
    std::string sql = "SELECT IND.NU_PIS_GUIA, IND.NO_EMPREGADO, IND.DT_ADMISSAO_GUIA, IND.NU_CATEGORIA_GUIA, "
                      "IND.CO_BARRAS, " +
                      SomaValores("IND") +
                      " AS VALOR_TOTAL FROM QMDTBG08_GUIA_TOTALIZADORA TOT "
                      "JOIN QMDTBG09_GUIA_INDIVIDUAL IND ON TOT.CO_BARRAS = IND.CO_BARRAS "
                      "WHERE IND.NU_PIS_GUIA = ? ";
    if (const char* c = CondicaoFiltro(filtro)) sql += std::string("AND ") + c + " ";
    sql += "GROUP BY IND.NU_PIS_GUIA, IND.NO_EMPREGADO, IND.DT_ADMISSAO_GUIA, IND.NU_CATEGORIA_GUIA, IND.CO_BARRAS "
           "ORDER BY IND.CO_BARRAS";
    const TConjuntoPtr r = db.Query(sql, {static_cast<long long>(pis)});
    return LeTrabalhadores(*r);
}

namespace {

// A failure met inside the deletion: the guide object has already logged its own.
struct FalhaExclusao {};

}  // namespace

TResultadoExclusaoGuias ExcluiGuias(TIbxUtils& db, const std::vector<std::string>& linhas, TArvore* arvore) {
    TResultadoExclusaoGuias resultado;
    try {
        // Every throw below leaves this scope before Commit.
        TTransacao transacao(db);
        // The employers of the guides, read before they go.
        std::set<std::pair<int, int64_t>> empresas;
        for (const std::string& l : linhas) {
            const std::string linha(Apara(l));
            const TConjuntoPtr r = db.Query(
                "SELECT NU_TIPO_INSCRICAO_GUIA, NU_INSCRICAO_GUIA FROM QMDTBG08_GUIA_TOTALIZADORA WHERE CO_BARRAS = ?",
                {linha});
            // An unknown barcode adds no employer, but its deletion is still attempted.
            if (!r->IsEmpty()) empresas.emplace(r->Field(0).AsInteger(), r->Field(1).AsInt64());
            TGuiaEmpresa guia(db);
            guia.LinhaDigitavel = linha;
            // FalhaExclusao jumps to the catch without logging again.
            if (!guia.ExcluiGuia()) throw FalhaExclusao{};
        }
        // Their links whose guide was processed keep state 3 only while a processed guide is left.
        TGuiaTrabalhador guia(db);
        for (const auto& [tipo, numero] : empresas) {
            const TConjuntoPtr r = db.Query(
                "SELECT NU_PIS, NU_CATEGORIA, DT_ADMISSAO_VINCULO FROM QMDTBG04_VINCULO_EMPREGATICIO "
                "WHERE NU_TIPO_INSO_EMPRA = ? AND NU_INSCRICAO = ? AND IC_ESTADO_MOVIMENTO = 3",
                {tipo, static_cast<long long>(numero)});
            for (r->First(); !r->Eof(); r->Next()) {
                ChaveVinculo chave{tipo, numero, r->Field(0).AsInt64(), r->Field(1).AsInteger(),
                                   r->Field(2).AsDateTime()};
                guia.Vinculo().Chave.TipoInscricao = chave.TipoInscricao;
                guia.Vinculo().Chave.Inscricao = chave.Inscricao;
                guia.Trabalhador().Pis = std::to_string(chave.Pis);
                guia.Vinculo().Chave.Categoria = chave.Categoria;
                guia.Vinculo().Chave.Admissao = chave.Admissao;
                if (!guia.CarregaGuiaVinculo()) throw FalhaExclusao{};
                // A link that still has guide records keeps state 3. Only one with none goes back
                // to 2.
                if (guia.QuantidadeRegistros() > 0) continue;
                db.ExecSQL("UPDATE QMDTBG04_VINCULO_EMPREGATICIO SET IC_ESTADO_MOVIMENTO = 2 "
                           "WHERE NU_TIPO_INSO_EMPRA = ? AND NU_INSCRICAO = ? AND NU_PIS = ? "
                           "AND NU_CATEGORIA = ? AND DT_ADMISSAO_VINCULO = ?",
                           {chave.TipoInscricao, static_cast<long long>(chave.Inscricao),
                            static_cast<long long>(chave.Pis), chave.Categoria, Parametro::Data(chave.Admissao)});
                // Recorded only after its update ran, so devolvidos matches the rows changed.
                resultado.devolvidos.push_back(chave);
            }
        }
        transacao.Commit();
        resultado.sucesso = true;
    } catch (const FalhaExclusao&) {
        // This failure leaves erro empty. A database failure is logged and also passes its text
        // on.
        resultado.codigo = "0144";
    } catch (const EBancoDados& e) {
        RegistraFalhaBanco(e);
        resultado.codigo = "0144";
        resultado.erro = e.what();
    }
    if (!resultado.sucesso) {
        // The rolled-back moves are dropped, and the tree is rebuilt from the database.
        resultado.devolvidos.clear();
        if (arvore) arvore->RecarregaArvore();
        return resultado;
    }
    if (arvore) {
        // The set makes each employer node recalculate once. Links absent from the tree are
        // skipped.
        std::set<IdNo> empresasArvore;
        for (const ChaveVinculo& chave : resultado.devolvidos) {
            const IdNo no = arvore->NoVinculo(chave);
            if (no == kSemNo) continue;
            arvore->DefineEstadoVinculo(no, 2);
            empresasArvore.insert(arvore->EmpresaDoVinculo(no));
        }
        // EmpresaDoVinculo may answer kSemNo; that answer is filtered out here.
        for (IdNo e : empresasArvore)
            if (e != kSemNo) arvore->RecalculaEstadoEmpresa(e);
    }
    return resultado;
}

}  // namespace quil
