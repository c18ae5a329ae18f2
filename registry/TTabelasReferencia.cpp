/*
 * Reads each reference table into an in-memory set, map or vector and answers the validation
 * lookups from there. Instancia creates one shared object and loads it from the application's
 * database on first use. Carrega clears everything and then runs one query per table. Descarta
 * drops the shared object, so the next Instancia reads the tables again. Text codes are trimmed of
 * blanks when loaded, and CombinacaoValida trims its inputs the same way, so padded database
 * values still match.
 */
#include "registry/TTabelasReferencia.h"

#include <algorithm>
#include <memory>

#include "core/TAplicacao.h"
#include "core/TIbxUtils.h"

namespace quil {

namespace {
std::unique_ptr<TTabelasReferencia> g_tabelas;

// Strips only space characters from both ends: "  AB " gives "AB", and an all-blank value gives an
// empty string.
std::string Apara(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    return s.substr(i);
}
}  // namespace

TTabelasReferencia& TTabelasReferencia::Instancia() {
    if (!g_tabelas) g_tabelas = std::make_unique<TTabelasReferencia>();
    // carregada_ is set only at the end of Carrega, so a load that throws leaves it false and the
    // next call tries again.
    if (!g_tabelas->carregada_) g_tabelas->Carrega(TAplicacao::Instancia().BD());
    return *g_tabelas;
}

void TTabelasReferencia::Descarta() { g_tabelas.reset(); }

void TTabelasReferencia::Carrega(TIbxUtils& db) {
    *this = TTabelasReferencia{};
    auto percorre = [&](const char* sql, auto&& f) {
        auto r = db.Query(sql);
        // Each row is passed to f with the cursor on it. In the maps a repeated key keeps its last
        // row, and the sets ignore duplicates.
        for (r->First(); !r->Eof(); r->Next()) f(*r);
    };
    percorre("SELECT NU_INSS FROM QMDTBT01_FPAS", [&](TConjunto& r) { fpas.insert(r.Field(0).AsInteger()); });
    percorre("SELECT NU_SIMPLES, DE_SIMPLES FROM QMDTBT02_TIPO_OPCAO_SIMPLES",
             [&](TConjunto& r) { simples[r.Field(0).AsInteger()] = Apara(r.Field(1).AsString()); });
    percorre("SELECT NU_IBGE FROM QMDTBT03_ATIVIDADE_CNAE_NIVEL_5",
             [&](TConjunto& r) { cnae.insert(r.Field(0).AsInteger()); });
    percorre("SELECT NU_CATEGORIA, DE_CATEGORIA, IC_CTPS FROM QMDTBT04_CATEGORIA_EMPREGADO", [&](TConjunto& r) {
        // exigeCtps is false only when IC_CTPS trims to exactly "N", so blank or any other value
        // means a CTPS is required.
        categorias[r.Field(0).AsInteger()] = TCategoria{Apara(r.Field(1).AsString()), Apara(r.Field(2).AsString()) != "N"};
    });
    percorre("SELECT CO_CBO, DE_OCUPACAO FROM QMDTBT05_OCUPACAO_NIVEL_4",
             [&](TConjunto& r) { cbo[Apara(r.Field(0).AsString())] = Apara(r.Field(1).AsString()); });
    percorre("SELECT CO_SAQUE, DE_SAQUE FROM QMDTBT06_MOTIVO_SAQUE",
             [&](TConjunto& r) { saques[Apara(r.Field(0).AsString())] = Apara(r.Field(1).AsString()); });
    percorre("SELECT CO_MOVIMENTACAO, DE_MOVIMENTACAO FROM QMDTBT07_TIPO_MOVIMENTACAO",
             [&](TConjunto& r) { movimentacoes[Apara(r.Field(0).AsString())] = Apara(r.Field(1).AsString()); });
    percorre("SELECT SG_UF FROM QMDTBT08_UNIDADE_FEDERACAO", [&](TConjunto& r) { ufs.insert(Apara(r.Field(0).AsString())); });
    percorre("SELECT NU_GRAU_INSTRUCAO, DE_GRAU_INSTRUCAO FROM QMDTBT09_TIPO_GRAU_INSTRUCAO",
             [&](TConjunto& r) { grausInstrucao[r.Field(0).AsInteger()] = Apara(r.Field(1).AsString()); });
    percorre("SELECT NU_ARQUIVO, DE_ARQUIVO FROM QMDTBT12_TIPO_ARQUIVO",
             [&](TConjunto& r) { tiposArquivo[r.Field(0).AsInteger()] = Apara(r.Field(1).AsString()); });
    percorre("SELECT CO_SAQUE, CO_MOVIMENTACAO, NU_CATEGORIA FROM QMDTBT23_SAQUE_MVMNO_CATEGORIA", [&](TConjunto& r) {
        saqueMovimentoCategoria.emplace(Apara(r.Field(0).AsString()), Apara(r.Field(1).AsString()), r.Field(2).AsInteger());
    });
    // The ORDER BY is what AliquotaVigente relies on to treat the last matching row as the latest
    // one.
    percorre("SELECT NU_CATEGORIA, AA_COMPETENCIA_ALIQUOTA, MM_COMPETENCIA_ALIQUOTA, PC_ALIQUOTA, "
             "VR_REMUNERACAO_MINIMA, VR_SALDO_RESCISORIO_MINIMO FROM QMDTBT14_ALIQUOTA_CALCULO_DPSTO "
             "ORDER BY NU_CATEGORIA, AA_COMPETENCIA_ALIQUOTA, MM_COMPETENCIA_ALIQUOTA",
             [&](TConjunto& r) {
                 aliquotas.push_back(TAliquota{r.Field(0).AsInteger(), r.Field(1).AsInteger(), r.Field(2).AsInteger(),
                                               r.Field(3).AsFloat(), r.Field(4).AsFloat(), r.Field(5).AsFloat()});
             });
    carregada_ = true;
}

bool TTabelasReferencia::CombinacaoValida(const std::string& saque, const std::string& movimento, int categoria) const {
    return saqueMovimentoCategoria.count({Apara(saque), Apara(movimento), categoria}) > 0;
}

// Compares year*12+month values and keeps the last row of the category not after the target.
// Example: rows at ano 10 mes 3 (123) and ano 15 mes 1 (181), asked for ano 12 mes 6 (150): the
// first row qualifies and the second does not, so the first is returned. A competence before every
// row returns nullptr.
const TAliquota* TTabelasReferencia::AliquotaVigente(int categoria, int ano, int mes) const {
    const TAliquota* vigente = nullptr;
    for (const TAliquota& a : aliquotas) {
        if (a.categoria != categoria) continue;
        if (a.ano * 12 + a.mes <= ano * 12 + mes) vigente = &a;
    }
    return vigente;
}

}  // namespace quil
