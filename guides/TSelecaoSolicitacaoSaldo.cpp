/*
 * Holds the employers that have links, with their workers, for the balance-request selection.
 * Carrega fills them from one query, the marking methods keep the employer and worker marks in
 * step, and the Linha methods give their display texts. Entradas turns the marks into request
 * entries or a refusal code.
 */
#include "guides/TSelecaoSolicitacaoSaldo.h"

#include <cstdio>

#include "core/Formatacao.h"
#include "core/TIbxUtils.h"

namespace quil {

bool TSelecaoSolicitacaoSaldo::Carrega() {
    empresas_.clear();
    // The inner join leaves out links whose employer is not stored, while the left join keeps
    // links that have no worker row. Ordering by type and number first keeps each employer's rows
    // together for the grouping below.
    auto q = db_.Query("SELECT V.NU_TIPO_INSO_EMPRA, V.NU_INSCRICAO, E.NO_RAZAO_SOCIAL, V.NU_PIS, V.NU_CATEGORIA, "
                       "V.DT_ADMISSAO_VINCULO, T.NO_EMPREGADO FROM QMDTBG04_VINCULO_EMPREGATICIO V "
                       "JOIN QMDTBG02_EMPRESA E ON E.NU_TIPO_INSO_EMPRA = V.NU_TIPO_INSO_EMPRA AND "
                       "E.NU_INSCRICAO = V.NU_INSCRICAO LEFT JOIN QMDTBG03_EMPREGADO T ON T.NU_PIS = V.NU_PIS "
                       "ORDER BY V.NU_TIPO_INSO_EMPRA, V.NU_INSCRICAO, T.NO_EMPREGADO, V.NU_PIS, V.NU_CATEGORIA, "
                       "V.DT_ADMISSAO_VINCULO");
    for (; !q->Eof(); q->Next()) {
        const int tipo = q->Field(0).AsInteger();
        const int64_t inscricao = q->Field(1).AsInt64();
        // A new employer entry starts whenever the type or the number changes from the previous
        // row.
        if (empresas_.empty() || empresas_.back().TipoInscricao != tipo || empresas_.back().Inscricao != inscricao) {
            TEmpresaSelecao e;
            e.TipoInscricao = tipo;
            e.Inscricao = inscricao;
            e.RazaoSocial = q->Field(2).AsString();
            empresas_.push_back(std::move(e));
        }
        TTrabalhadorSelecao t;
        t.Pis = q->Field(3).AsInt64();
        t.Categoria = q->Field(4).AsInteger();
        t.Admissao = q->Field(5).AsDateTime();
        t.Nome = q->Field(6).AsString();
        empresas_.back().Trabalhadores.push_back(std::move(t));
    }
    return !empresas_.empty();
}

void TSelecaoSolicitacaoSaldo::MarcaEmpresa(size_t empresa, bool marcada) {
    // at throws std::out_of_range for an index outside the list.
    TEmpresaSelecao& e = empresas_.at(empresa);
    e.Marcada = marcada;
    for (auto& t : e.Trabalhadores) t.Marcado = marcada;
}

void TSelecaoSolicitacaoSaldo::MarcaTrabalhador(size_t empresa, size_t trabalhador, bool marcado) {
    TEmpresaSelecao& e = empresas_.at(empresa);
    e.Trabalhadores.at(trabalhador).Marcado = marcado;
    if (marcado) e.Marcada = true;
}

const std::vector<std::string>& TSelecaoSolicitacaoSaldo::ColunasEmpresa() {
    static const std::vector<std::string> c{"Inscrição", "Razão Social"};
    return c;
}

const std::vector<std::string>& TSelecaoSolicitacaoSaldo::ColunasTrabalhador() {
    static const std::vector<std::string> c{"Nome", "PIS/PASEP", "Admissão", "Categoria"};
    return c;
}

std::vector<std::string> TSelecaoSolicitacaoSaldo::LinhaEmpresa(size_t empresa) const {
    const TEmpresaSelecao& e = empresas_.at(empresa);
    return {FormataInscricao(e.TipoInscricao, e.Inscricao), e.RazaoSocial};
}

std::vector<std::string> TSelecaoSolicitacaoSaldo::LinhaTrabalhador(size_t empresa, size_t trabalhador) const {
    const TTrabalhadorSelecao& t = empresas_.at(empresa).Trabalhadores.at(trabalhador);
    char pis[24], categoria[8];
    // The PIS is padded to 11 digits and the category to 2 before formatting: 1234 becomes
    // "00000001234" and category 5 becomes "05".
    std::snprintf(pis, sizeof pis, "%011lld", static_cast<long long>(t.Pis));
    std::snprintf(categoria, sizeof categoria, "%02d", t.Categoria);
    return {t.Nome, FormataPIS(pis), DataTela(t.Admissao), categoria};
}

std::string TSelecaoSolicitacaoSaldo::Entradas(std::vector<TTrabalhadorSolicitado>& entradas) const {
    // Only marked employers are visited. The first marked one without a marked worker empties the
    // list and ends the call with 0228.
    entradas.clear();
    bool alguma = false;
    for (const TEmpresaSelecao& e : empresas_) {
        if (!e.Marcada) continue;
        alguma = true;
        const size_t antes = entradas.size();
        for (const TTrabalhadorSelecao& t : e.Trabalhadores) {
            if (!t.Marcado) continue;
            TTrabalhadorSolicitado s;
            s.TipoInscricao = e.TipoInscricao;
            s.Inscricao = e.Inscricao;
            s.RazaoSocial = e.RazaoSocial;
            s.Pis = t.Pis;
            s.Categoria = t.Categoria;
            s.Admissao = t.Admissao;
            s.Nome = t.Nome;
            entradas.push_back(std::move(s));
        }
        if (entradas.size() == antes) {
            entradas.clear();
            return "0228";
        }
    }
    // alguma tells an empty list apart from no marked employer at all, which is answered with
    // 0116.
    return alguma ? std::string() : "0116";
}

}  // namespace quil
