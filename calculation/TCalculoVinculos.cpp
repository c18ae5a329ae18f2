/*
 * Connects TCalculo to the database. The constructor builds the business-day and index sources
 * over the same connection and reads the earliest open-collection payment date once. Entradas
 * reads the inputs of many links in one query, and EntradaDe builds the same input from a link
 * already loaded as an object. CalculaEgrava runs the calculation and, only when it succeeds,
 * writes the four components with one prepared UPDATE. The TVinculo overload then reloads the
 * link's termination row.
 */
#include "calculation/TCalculoVinculos.h"

#include <cstdlib>

#include "calculation/TDiaUtil.h"
#include "calculation/TIndices.h"
#include "registry/TEmpresa.h"
#include "registry/TRescisao.h"
#include "registry/TVinculo.h"

namespace quil {

namespace {

// FPAS is kept as text; a value that is not a number counts as 0.
int NumeroOuZero(const std::string& texto) {
    // strtol skips leading blanks, and the loop below accepts trailing blanks. So "1234 " gives
    // 1234, while "12A", a blank string or an empty string give 0.
    char* fim = nullptr;
    const long v = std::strtol(texto.c_str(), &fim, 10);
    while (fim && *fim == ' ') ++fim;
    return (fim && *fim == '\0' && !texto.empty()) ? static_cast<int>(v) : 0;
}

// Answers the first non-blank character in upper case, so " c" gives 'C'. An empty or all-blank
// text gives padrao.
char PrimeiraLetra(const std::string& s, char padrao) {
    for (char c : s)
        if (c != ' ') return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return padrao;
}

// Index i must match Componentes()[i], because Grava pairs the suffixes and the components by
// position. Index 3 is the termination fine, the one Multa() returns.
const char* kSufixos[4] = {"ANTERIOR_RESCISAO", "RESCISAO", "AVISO_PREVIO", "MULTA_RESCISORIA"};

// Holds 25 value placeholders: the balance JAM, then six per component in the order date, deposit,
// JAM, fine, contribution, contribution fine. The key placeholders follow in the WHERE clause. The
// first component's contribution-fine column has a shortened name, so it is spelled out.
std::string SqlGravacao() {
    std::string sql = "UPDATE QMDTBG06_INFORMACAO_RESCISAO SET VR_JAM_SALDO_RESCISORIO = ?";
    for (int i = 0; i < 4; ++i) {
        const std::string s = kSufixos[i];
        sql += ", DT_DEVIDA_" + s + " = ?, VR_DEPOSITO_" + s + " = ?, VR_JAM_" + s + " = ?, VR_MULTA_" + s +
               " = ?, VR_CNTRO_" + s + " = ?, " + (i == 0 ? std::string("VR_MULTA_CNTRO_ANTERIOR_RSCSO") : "VR_MULTA_CNTRO_" + s) +
               " = ?";
    }
    return sql + " WHERE " + FiltroChaveVinculo("");
}

}  // namespace

// calculo_ keeps references to *dias_ and *indices_. It works only because those members are
// declared, and so built, before calculo_.
TCalculoVinculos::TCalculoVinculos(TIbxUtils& db, std::function<void(int)> registra)
    : db_(db),
      dias_(std::make_unique<TDiaUtil>(db)),
      indices_(std::make_unique<TFonteIndicesBanco>(db)),
      calculo_(std::make_unique<TCalculo>(*dias_, *indices_, std::move(registra))) {
    // An aggregate without GROUP BY always returns one row, so the result is read without an
    // emptiness check. Every input built later takes this payment date.
    auto r = db_.Query("SELECT MIN(DT_PAGAMENTO) AS DT_PAGAMENTO FROM QMDTBG01_ABERTURA_RECOLHIMENTO");
    pagamento_ = r->FieldByName("DT_PAGAMENTO").AsDateTime();
}

TCalculoVinculos::~TCalculoVinculos() = default;

std::optional<TDateTime> TCalculoVinculos::CreditoJuros(const ChaveVinculo& chave) {
    // "The first" account row: the lowest fund-operator account number, so the choice is stable.
    auto r = db_.Query("SELECT FIRST 1 DT_CREDITO_JUROS FROM QMDTBG10_CONTA_EMPREGADO_FGTS WHERE " +
                           FiltroChaveVinculo("") + " AND NU_SITUACAO_CONTA_EMPREGADO <> 3 ORDER BY NU_EMPREGADO_KORVA",
                       ParametrosChave(chave));
    // An account row without a credit date earns no balance JAM, like no account at all.
    if (r->IsEmpty() || r->FieldByName("DT_CREDITO_JUROS").IsNull()) return std::nullopt;
    return r->FieldByName("DT_CREDITO_JUROS").AsDateTime();
}

// A single query fetches every link. Two correlated subqueries over the accounts table replace a
// CreditoJuros call per link. They use the same filter and order as CreditoJuros, so both paths
// pick the same account row.
std::vector<TVinculoCalculo> TCalculoVinculos::Entradas(const std::optional<ChaveVinculo>& um,
                                                        const std::vector<int>& estados) {
    std::string sql =
        "SELECT V.NU_TIPO_INSO_EMPRA, V.NU_INSCRICAO, V.NU_PIS, V.NU_CATEGORIA, V.DT_ADMISSAO_VINCULO, "
        "V.DT_MOVIMENTACAO_VINCULO, V.IC_AVISO_PREVIO, V.CO_MOVIMENTACAO, V.DT_OPCAO, T.NO_EMPREGADO, "
        "E.NU_INSS, E.NU_SIMPLES, R.DT_DISSIDIO, R.VR_DISSIDIO, R.VR_REMUNERACAO_ANTERIOR_RSCSO, "
        "R.VR_REMUNERACAO_RESCISAO, R.VR_AVISO_PREVIO, R.VR_SALDO_RESCISORIO, R.IC_ORIGEM_SALDO_RESCISORIO, "
        "R.VR_DEPOSITO_CMPLO_SALDO, "
        "(SELECT FIRST 1 C.DT_CREDITO_JUROS FROM QMDTBG10_CONTA_EMPREGADO_FGTS C WHERE " +
        JuncaoChaveVinculo("C", "V") +
        " AND C.NU_SITUACAO_CONTA_EMPREGADO <> 3 ORDER BY C.NU_EMPREGADO_KORVA) AS DT_CREDITO_JUROS, "
        "(SELECT COUNT(*) FROM QMDTBG10_CONTA_EMPREGADO_FGTS C WHERE " +
        JuncaoChaveVinculo("C", "V") +
        " AND C.NU_SITUACAO_CONTA_EMPREGADO <> 3) AS QT_CONTAS "
        "FROM QMDTBG04_VINCULO_EMPREGATICIO V "
        "JOIN QMDTBG06_INFORMACAO_RESCISAO R ON " +
        JuncaoChaveVinculo("R", "V") +
        " JOIN QMDTBG02_EMPRESA E ON E.NU_TIPO_INSO_EMPRA = V.NU_TIPO_INSO_EMPRA AND E.NU_INSCRICAO = V.NU_INSCRICAO "
        "LEFT JOIN QMDTBG03_EMPREGADO T ON T.NU_PIS = V.NU_PIS "
        "WHERE V.DT_MOVIMENTACAO_VINCULO IS NOT NULL";
    // The key parameters are pushed before the state parameters because their placeholders come
    // first in the SQL text.
    Parametros p;
    if (um) {
        sql += " AND " + FiltroChaveVinculo("V");
        p = ParametrosChave(*um);
    }
    // An empty list adds no filter. For example, {0, 1} appends " AND V.IC_ESTADO_MOVIMENTO IN (?,
    // ?)" with the two values in order.
    if (!estados.empty()) {
        sql += " AND V.IC_ESTADO_MOVIMENTO IN (";
        for (size_t i = 0; i < estados.size(); ++i) {
            sql += i ? ", ?" : "?";
            p.emplace_back(estados[i]);
        }
        sql += ")";
    }
    // Rows are grouped by employer and then listed by worker name. The name comes from a LEFT JOIN
    // and may be missing, so the PIS and the rest of the key break ties.
    sql += " ORDER BY V.NU_TIPO_INSO_EMPRA, V.NU_INSCRICAO, T.NO_EMPREGADO, V.NU_PIS, V.NU_CATEGORIA, "
           "V.DT_ADMISSAO_VINCULO";
    auto r = db_.Query(sql, p);
    std::vector<TVinculoCalculo> lista;
    lista.reserve(r->RecordCount());
    for (r->First(); !r->Eof(); r->Next()) {
        TVinculoCalculo v;
        // The first five select columns are the link key, read by position.
        v.chave.TipoInscricao = r->Field(0).AsInteger();
        v.chave.Inscricao = r->Field(1).AsInt64();
        v.chave.Pis = r->Field(2).AsInt64();
        v.chave.Categoria = r->Field(3).AsInteger();
        v.chave.Admissao = r->Field(4).AsDateTime();
        v.nome = r->FieldByName("NO_EMPREGADO").AsString();
        while (!v.nome.empty() && v.nome.back() == ' ') v.nome.pop_back();
        TEntradaCalculo& e = v.entrada;
        e.pagamento = pagamento_;
        e.termino = r->FieldByName("DT_MOVIMENTACAO_VINCULO").AsDateTime();
        e.dissidio = r->FieldByName("DT_DISSIDIO").AsDateTime();
        e.avisoPrevio = r->FieldByName("IC_AVISO_PREVIO").AsInteger();
        e.movimentacao = r->FieldByName("CO_MOVIMENTACAO").AsString();
        e.categoria = v.chave.Categoria;
        e.tipoInscricao = v.chave.TipoInscricao;
        e.opcao = r->FieldByName("DT_OPCAO").AsDateTime();
        e.fpas = NumeroOuZero(r->FieldByName("NU_INSS").AsString());
        e.simples = r->FieldByName("NU_SIMPLES").AsInteger();
        e.valorDissidio = r->FieldByName("VR_DISSIDIO").AsFloat();
        e.remuneracaoAnterior = r->FieldByName("VR_REMUNERACAO_ANTERIOR_RSCSO").AsFloat();
        e.remuneracaoRescisao = r->FieldByName("VR_REMUNERACAO_RESCISAO").AsFloat();
        e.valorAvisoPrevio = r->FieldByName("VR_AVISO_PREVIO").AsFloat();
        e.saldoRescisorio = r->FieldByName("VR_SALDO_RESCISORIO").AsFloat();
        e.origemSaldo = PrimeiraLetra(r->FieldByName("IC_ORIGEM_SALDO_RESCISORIO").AsString(), 'N');
        e.complementoSaldo = r->FieldByName("VR_DEPOSITO_CMPLO_SALDO").AsFloat();
        // The credit date is set only when an eligible account exists and its date is not null.
        // This matches the two empty cases of CreditoJuros. Unlike EntradaDe, it does not depend
        // on the balance or its origin.
        if (r->FieldByName("QT_CONTAS").AsInteger() > 0 && !r->FieldByName("DT_CREDITO_JUROS").IsNull())
            e.creditoJuros = r->FieldByName("DT_CREDITO_JUROS").AsDateTime();
        lista.push_back(std::move(v));
    }
    return lista;
}

// Fills the same fields as Entradas, from the loaded link, termination row and employer.
TEntradaCalculo TCalculoVinculos::EntradaDe(TVinculo& v) {
    TEntradaCalculo e;
    TRescisao& r = v.Rescisao();
    TEmpresa& emp = v.Empresa();
    e.pagamento = pagamento_;
    e.termino = v.DataMovimentacao;
    e.dissidio = r.DataDissidio;
    e.avisoPrevio = v.AvisoPrevio;
    e.movimentacao = v.Movimentacao;
    e.categoria = v.Chave.Categoria;
    e.tipoInscricao = v.Chave.TipoInscricao;
    e.opcao = v.Opcao;
    e.fpas = NumeroOuZero(emp.FPAS);
    e.simples = emp.Simples;
    e.valorDissidio = r.ValorDissidio;
    e.remuneracaoAnterior = r.RemuneracaoAnterior;
    e.remuneracaoRescisao = r.RemuneracaoRescisao;
    e.valorAvisoPrevio = r.AvisoPrevio;
    e.saldoRescisorio = r.SaldoRescisorio;
    e.origemSaldo = PrimeiraLetra(r.OrigemSaldo, 'N');
    e.complementoSaldo = r.DepositoComplementoSaldo;
    // The account table is queried only for a positive balance whose origin is 'C'. Any other link
    // leaves creditoJuros empty.
    if (e.saldoRescisorio > 0 && e.origemSaldo == 'C') e.creditoJuros = CreditoJuros(v.Chave);
    return e;
}

// Writes whatever the last CalculaVinculo left in calculo_, so it must follow the calculation of
// this same link. The statement is prepared on first use and reused.
void TCalculoVinculos::Grava(const ChaveVinculo& chave, double valorDissidio) {
    if (!grava_) grava_ = db_.Prepara(SqlGravacao());
    const TCalculo& c = *calculo_;
    Parametros p;
    p.reserve(30);
    // When a dissídio amount is positive, the balance JAM column is written as 0.
    p.push_back(Parametro::Dinheiro(valorDissidio > 0 ? 0 : c.JamSaldo()));
    for (const Componente& k : c.Componentes()) {
        p.push_back(Parametro::Data(k.DataDevida));
        p.push_back(Parametro::Dinheiro(k.Deposito));
        p.push_back(Parametro::Dinheiro(k.Jam));
        p.push_back(Parametro::Dinheiro(k.Multa));
        p.push_back(Parametro::Dinheiro(k.Contribuicao));
        p.push_back(Parametro::Dinheiro(k.MultaContribuicao));
    }
    // The key values go last, matching the WHERE clause at the end of SqlGravacao.
    for (auto& k : ParametrosChave(chave)) p.push_back(k);
    db_.ExecSQL(*grava_, p);
}

double TCalculoVinculos::CalculaEGrava(const ChaveVinculo& chave, const TEntradaCalculo& e) {
    // When any component fails, nothing is written and -1 is the answer. A successful total is
    // never negative, because a negative amount fails the calculation with 475.
    if (!calculo_->CalculaVinculo(e)) return -1;
    Grava(chave, e.valorDissidio);
    return calculo_->Total();
}

double TCalculoVinculos::CalculaEGrava(TVinculo& vinculo) {
    const double total = CalculaEGrava(vinculo.Chave, EntradaDe(vinculo));
    // The termination row is reloaded only after a write, so the object shows the stored results.
    if (total >= 0) vinculo.Rescisao().CarregaPorChave(vinculo.Chave);
    return total;
}

}  // namespace quil
