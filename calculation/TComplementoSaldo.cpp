/*
 * Maintains the balance complements of a link. Loading uses the TNegocio query machinery over the
 * link LEFT JOIN complements. Each deposit is the remuneration times the rate in force for the
 * category and competence, divided through each later currency change, plus JAM under the edital
 * from a TCalculo built on first use. Rows are inserted, recalculated and deleted. The termination
 * row's VR_DEPOSITO_CMPLO_SALDO is then reset to the sum of the link's deposits. The linked link
 * and termination objects are loaded lazily for the current Chave and dropped by Limpa when the
 * key changes. Outcomes are reported through message codes.
 */
#include "calculation/TComplementoSaldo.h"

#include <cmath>
#include <cstdio>

#include "calculation/TCalculo.h"
#include "calculation/TDiaUtil.h"
#include "calculation/TIndices.h"
#include "core/Formatacao.h"
#include "core/TAplicacao.h"
#include "core/TMensagens.h"
#include "core/Validacao.h"
#include "registry/TRescisao.h"
#include "registry/TVinculo.h"

namespace quil {

namespace {

double T(double x) { return ValorTruncado(2, x); }

// The time part is dropped first. A date in the third month of 1994 gives 199403.
int AnoMes(TDateTime d) {
    int a, m, dia;
    DecodeDate(std::floor(d), a, m, dia);
    return a * 100 + m;
}

bool Informada(TDateTime d) { return d != NullDate && ProblemaData(d) == 0; }

// Rows identified by the link key, the kind and the competence.
const std::string kFiltroComplemento =
    FiltroChaveVinculo("") + " AND NU_COMPLEMENTO = ? AND AA_COMPETENCIA = ? AND MM_COMPETENCIA = ?";

// Narrowing of the totals: an employer when type and number are given, a link when the PIS is.
std::string FiltroEscopo(const std::string& alias, int tipo, int categoria, TDateTime admissao, int64_t pis,
                         int64_t numero, Parametros& p) {
    // A negative number means "not given". An employer filter needs both the type and the number.
    // A PIS filter also fixes the category and the admission date. Parameters are appended in
    // placeholder order.
    std::string f;
    if (tipo >= 0 && numero >= 0) {
        f += " AND " + alias + ".NU_TIPO_INSO_EMPRA = ? AND " + alias + ".NU_INSCRICAO = ?";
        p.insert(p.end(), {Parametro(tipo), Parametro(static_cast<long long>(numero))});
    }
    if (pis >= 0) {
        f += " AND " + alias + ".NU_PIS = ? AND " + alias + ".NU_CATEGORIA = ? AND " + alias + ".DT_ADMISSAO_VINCULO = ?";
        p.insert(p.end(), {Parametro(static_cast<long long>(pis)), Parametro(categoria), Parametro::Data(admissao)});
    }
    return f;
}

}  // namespace

TComplementoSaldo::TComplementoSaldo() { Inicializa(); }

TComplementoSaldo::TComplementoSaldo(TIbxUtils& db) : TNegocio(db) { Inicializa(); }

// Releases the link and termination objects loaded on demand.
TComplementoSaldo::~TComplementoSaldo() { Limpa(); }

void TComplementoSaldo::Inicializa() {
    // Because of the LEFT JOIN, a link without complements still yields one row. Its complement
    // columns are null, and CarregaRegistro reads them as empty texts.
    DefineClausulas("SELECT VINC.NU_TIPO_INSO_EMPRA, VINC.NU_INSCRICAO, VINC.NU_PIS, VINC.NU_CATEGORIA, "
                    "VINC.DT_ADMISSAO_VINCULO, VINC.DT_OPCAO, CMPSAL.NU_COMPLEMENTO, CMPSAL.AA_COMPETENCIA, "
                    "CMPSAL.MM_COMPETENCIA, CMPSAL.VR_REMUNERACAO, CMPSAL.VR_DEPOSITO",
                    "FROM QMDTBG04_VINCULO_EMPREGATICIO VINC LEFT JOIN QMDTBG07_COMPLEMENTO_SALDO CMPSAL ON " +
                        JuncaoChaveVinculo("CMPSAL", "VINC"));
    Chave = ChaveVinculo{};
    LimpaCampos();
}

void TComplementoSaldo::LimpaCampos() {
    Deposito = Remuneracao = 0;
    Complemento.clear();
    Mes.clear();
    Ano.clear();
    Opcao = NullDate;
}

void TComplementoSaldo::Limpa() {
    vinculo_.reset();
    rescisao_.reset();
}

void TComplementoSaldo::CarregaRegistro() {
    // The base class reads the row first. The fields below come from the same current record.
    TNegocio::CarregaRegistro();
    Chave = LeChaveVinculo(Conjunto());
    Opcao = Campo("DT_OPCAO").AsDateTime();
    // A null column gives an empty text; otherwise the integer is written without padding, so
    // month 3 becomes "3".
    auto texto = [&](const char* coluna) {
        TCampo c = Campo(coluna);
        return c.IsNull() ? std::string() : std::to_string(c.AsInteger());
    };
    Complemento = texto("NU_COMPLEMENTO");
    Ano = texto("AA_COMPETENCIA");
    Mes = texto("MM_COMPETENCIA");
    Remuneracao = Campo("VR_REMUNERACAO").AsFloat();
    Deposito = Campo("VR_DEPOSITO").AsFloat();
}

// Built once per key; Limpa discards it so the next call loads the new Chave. When the object is
// inactive or the key incomplete, the answer is an unlocated, empty link.
TVinculo& TComplementoSaldo::Vinculo() {
    if (!vinculo_) {
        vinculo_ = std::make_unique<TVinculo>(BD());
        if (Ativo() && Chave.Completa())
            vinculo_->Localiza(Chave.TipoInscricao, Chave.Categoria, Chave.Admissao, Chave.Pis, Chave.Inscricao);
    }
    return *vinculo_;
}

// The key is copied even when the row is not loaded, so later writes through the object still
// target this link.
TRescisao& TComplementoSaldo::Rescisao() {
    if (!rescisao_) {
        rescisao_ = std::make_unique<TRescisao>(BD());
        rescisao_->Chave = Chave;
        if (Ativo() && Chave.Completa()) rescisao_->CarregaPorChave(Chave);
    }
    return *rescisao_;
}

// An edital set on this object wins. Otherwise the application-wide pro-rata edital is used.
TDateTime TComplementoSaldo::Edital() const {
    return temEdital_ ? edital_ : TAplicacao::Instancia().DataEditalProRata();
}

// --- Loading ---

bool TComplementoSaldo::CarregaComplementos(const ChaveVinculo& chave) {
    // Every kind of complement of the link, ordered by kind and then by competence.
    LimpaCodigoMensagem();
    LimpaCampos();
    Chave = chave;
    return CarregaConsulta("WHERE " + FiltroChaveVinculo("VINC") +
                               " ORDER BY CMPSAL.NU_COMPLEMENTO, CMPSAL.AA_COMPETENCIA, CMPSAL.MM_COMPETENCIA",
                           ParametrosChave(chave));
}

bool TComplementoSaldo::CarregaComplemento(const ChaveVinculo& chave, int tipo) {
    LimpaCodigoMensagem();
    LimpaCampos();
    Chave = chave;
    Parametros p = ParametrosChave(chave);
    p.emplace_back(tipo);
    return CarregaConsulta("WHERE " + FiltroChaveVinculo("VINC") +
                               " AND CMPSAL.NU_COMPLEMENTO = ? ORDER BY CMPSAL.AA_COMPETENCIA, CMPSAL.MM_COMPETENCIA",
                           p);
}

// Only checks whether at least one row exists. A database failure is recorded and answered through
// Falha with 0144.
bool TComplementoSaldo::PossuiComplementos(const ChaveVinculo& chave) {
    LimpaCodigoMensagem();
    try {
        return !BD().Query("SELECT FIRST 1 1 FROM QMDTBG07_COMPLEMENTO_SALDO WHERE " + FiltroChaveVinculo(""),
                           ParametrosChave(chave))
                    ->IsEmpty();
    } catch (const EBancoDados& e) {
        RegistraFalhaBanco(e);
        return Falha("0144");
    }
}

// --- Deposit ---

void TComplementoSaldo::CarregaAliquotas() {
    // The table is read once per object, and every category is kept in memory.
    if (aliquotasLidas_) return;
    // In category, year and month order, so that the last row not after a competence is the
    // rate in force for it (the table's natural order does not promise that).
    auto r = BD().Query("SELECT NU_CATEGORIA, AA_COMPETENCIA_ALIQUOTA, MM_COMPETENCIA_ALIQUOTA, PC_ALIQUOTA "
                        "FROM QMDTBT14_ALIQUOTA_CALCULO_DPSTO "
                        "ORDER BY NU_CATEGORIA, AA_COMPETENCIA_ALIQUOTA, MM_COMPETENCIA_ALIQUOTA");
    for (r->First(); !r->Eof(); r->Next())
        aliquotas_.push_back(TAliquota{r->Field(0).AsInteger(), r->Field(1).AsInteger(), r->Field(2).AsInteger(),
                                       r->Field(3).AsFloat(), 0, 0});
    aliquotasLidas_ = true;
}

// The rows are sorted, so the last match not after the competence is the rate in force; no match
// gives 0. For example, with invented rows (cat 1, year 1, month 1, rate 8) and (cat 1, year 5,
// month 1, rate 9), a competence in year 3 compares 13 ≤ 37 and 61 > 37, and takes 8.
double TComplementoSaldo::Aliquota(int categoria, int ano, int mes) {
    CarregaAliquotas();
    double taxa = 0;
    for (const TAliquota& a : aliquotas_)
        if (a.categoria == categoria && a.ano * 12 + a.mes <= ano * 12 + mes) taxa = a.percentual;
    return taxa;
}

// The calculator is created on first use and shares this object's connection. It has no
// inconsistency callback, so a missing index row only shows as a non-positive factor.
double TComplementoSaldo::FatorJam(int categoria, TDateTime competencia, TDateTime opcao, TDateTime edital) {
    if (!calculo_) {
        dias_ = std::make_unique<TDiaUtil>(BD(), false);
        indices_ = std::make_unique<TFonteIndicesBanco>(BD());
        calculo_ = std::make_unique<TCalculo>(*dias_, *indices_);
    }
    return calculo_->FatorJamEdital(categoria, competencia, opcao, edital);
}

// Answers -1 when the competence is not a valid year and month, when the database fails, or when
// Ano or Mes is not a number. Otherwise it answers the deposit in the current currency.
double TComplementoSaldo::CalculaDeposito() {
    try {
        const int ano = ParaInteiro(Ano), mes = ParaInteiro(Mes);
        // The competence and its ordinary due date (the 7th of the next month) must exist.
        if (!DataValida(ano, mes, 1) || ano >= 9999) return -1;
        const TDateTime competencia = EncodeDate(ano, mes, 1);
        const int anoMes = ano * 100 + mes;

        // The deposit in its own month's currency: a remuneration of 1000.00 at rate 8 gives
        // 80.00, truncated to the cent.
        const double deposito = T(Remuneracao * Aliquota(Chave.Categoria, ano, mes) / 100);
        // The deposit is owed in the currency of its month; every change of currency since then
        // divides it, each step cut to the cent as the conversion tables did.
        double d = deposito;
        // The conditions are cumulative. A competence after the cruzado novo change but before the
        // cruzeiro real change takes only the last two steps: 5,500,000.00 becomes 5,500.00 and
        // then 2.00. A competence before the first range skips the first step.
        if (anoMes >= 196701 && anoMes <= 198602) d = T(d / 1000);  // cruzeiro to cruzado, 03/1986
        if (anoMes <= 198812) d = T(d / 1000);                      // cruzado to cruzado novo, 01/1989
        if (anoMes <= 199307) d = T(d / 1000);                      // cruzeiro to cruzeiro real, 08/1993
        if (anoMes <= 199406) d = T(d / 2750);                      // cruzeiro real to real, 07/1994

        // JAM only for a competence already due under the edital: the 10th of its due date's
        // month not after the first day of the month after the edital. Its factors take the
        // amount in the old currency.
        const TDateTime vencimento = DiaMesesAdiante(competencia, 1, 7);
        const TDateTime edital = Edital();
        // Without an edital, or before the competence is due, the converted deposit carries no
        // JAM.
        if (edital != NullDate && DiaMesesAdiante(vencimento, 0, 10) <= DiaMesesAdiante(edital, 1, 1)) {
            const double f = FatorJam(Chave.Categoria, competencia, Opcao, edital);
            // A non-positive factor (missing index row or cohort) leaves the deposit without JAM
            // instead of failing. The product is truncated on its own before the sum is truncated.
            if (f > 0) d = T(d + T(deposito * f));
        }
        return d;
    } catch (const EBancoDados& e) {
        RegistraFalhaBanco(e);
        return -1;
    } catch (const std::invalid_argument&) {
        return -1;  // a competence that is not a year and month: no deposit can be computed
    }
}

// Message parameters for 0372: the competence as MM/YYYY and the edital in screen format.
std::vector<std::string> TComplementoSaldo::Parametros0372() const {
    char competencia[16];
    std::snprintf(competencia, sizeof competencia, "%02d/%04d", ParaInteiro(Mes), ParaInteiro(Ano));
    return {competencia, DataTela(Edital())};
}

// --- Writing ---

bool TComplementoSaldo::Inclui(const ChaveVinculo& chave, int tipo, int ano, int mes, double remuneracao) {
    LimpaCodigoMensagem();
    if (!(chave == Chave)) {
        Limpa();
        Chave = chave;
    }
    Complemento = std::to_string(tipo);
    Ano = std::to_string(ano);
    Mes = std::to_string(mes);
    Remuneracao = remuneracao;
    Opcao = Vinculo().Opcao;
    const double deposito = CalculaDeposito();
    if (deposito < 0) return Falha("0372");
    try {
        Parametros p = ParametrosChave(Chave);
        p.insert(p.end(), {Parametro(tipo), Parametro(ano), Parametro(mes), Parametro::Dinheiro(remuneracao),
                           Parametro::Dinheiro(deposito)});
        BD().ExecSQL("INSERT INTO QMDTBG07_COMPLEMENTO_SALDO (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NU_PIS, NU_CATEGORIA, "
                     "DT_ADMISSAO_VINCULO, NU_COMPLEMENTO, AA_COMPETENCIA, MM_COMPETENCIA, VR_REMUNERACAO, VR_DEPOSITO) "
                     "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                     p);
    } catch (const EBancoDados& e) {
        RegistraFalhaBanco(e);
        DefineCodigoMensagem("0144");
        throw;
    }
    Deposito = deposito;
    return true;
}

// Prepared once and reused across a recalculation loop. Parameters follow the SQL: the two values,
// then the key, then kind, year and month as in kFiltroComplemento.
void TComplementoSaldo::GravaRecalculo(double deposito) {
    if (!recalculo_)
        recalculo_ = BD().Prepara("UPDATE QMDTBG07_COMPLEMENTO_SALDO SET VR_REMUNERACAO = ?, VR_DEPOSITO = ? WHERE " +
                                  kFiltroComplemento);
    Parametros p{Parametro::Dinheiro(Remuneracao), Parametro::Dinheiro(deposito)};
    const Parametros chave = ParametrosChave(Chave);
    p.insert(p.end(), chave.begin(), chave.end());
    p.insert(p.end(), {Parametro(ParaInteiro(Complemento)), Parametro(ParaInteiro(Ano)), Parametro(ParaInteiro(Mes))});
    BD().ExecSQL(*recalculo_, p);
}

// Recomputes the deposit of the current record under the current edital and stores it with the
// record's remuneration. On 0372 the stored row is left untouched.
bool TComplementoSaldo::Recalcula() {
    LimpaCodigoMensagem();
    const double deposito = CalculaDeposito();
    if (deposito < 0) return Falha("0372");
    try {
        GravaRecalculo(deposito);
    } catch (const EBancoDados& e) {
        RegistraFalhaBanco(e);
        DefineCodigoMensagem("0144");
        throw;
    }
    Deposito = deposito;
    return true;
}

// The key is bound twice: once for the SUM subquery and once for the outer WHERE. With no
// complements left, SUM gives NULL, so the total becomes NULL rather than 0.
bool TComplementoSaldo::AtualizaTotal(const ChaveVinculo& chave) {
    LimpaCodigoMensagem();
    try {
        Parametros p = ParametrosChave(chave);
        const Parametros k = ParametrosChave(chave);
        p.insert(p.end(), k.begin(), k.end());
        BD().ExecSQL("UPDATE QMDTBG06_INFORMACAO_RESCISAO SET VR_DEPOSITO_CMPLO_SALDO = "
                     "(SELECT SUM(VR_DEPOSITO) FROM QMDTBG07_COMPLEMENTO_SALDO WHERE " +
                         FiltroChaveVinculo("") + ") WHERE " + FiltroChaveVinculo(""),
                     p);
    } catch (const EBancoDados& e) {
        RegistraFalhaBanco(e);
        DefineCodigoMensagem("0144");
        throw;
    }
    return true;
}

bool TComplementoSaldo::Exclui(bool todos, bool atualizaTotal) {
    LimpaCodigoMensagem();
    try {
        TTransacao transacao(BD());
        Parametros p = ParametrosChave(Chave);
        if (todos) {
            BD().ExecSQL("DELETE FROM QMDTBG07_COMPLEMENTO_SALDO WHERE " + FiltroChaveVinculo(""), p);
        } else {
            p.insert(p.end(), {Parametro(ParaInteiro(Complemento)), Parametro(ParaInteiro(Ano)),
                               Parametro(ParaInteiro(Mes))});
            BD().ExecSQL("DELETE FROM QMDTBG07_COMPLEMENTO_SALDO WHERE " + kFiltroComplemento, p);
        }
        if (atualizaTotal) AtualizaTotal(Chave);
        transacao.Commit();
    } catch (const EBancoDados& e) {
        RegistraFalhaBanco(e);
        DefineCodigoMensagem("0144");
        throw;
    }
    return true;
}

// Links in states 0 or 1, optionally narrowed to an employer and/or a PIS (a negative value means
// no filter). The NOT NULL test drops the LEFT JOIN rows of links without complements.
bool TComplementoSaldo::RecalculaComplementos(int tipo, int64_t pis, int64_t numero) {
    LimpaCodigoMensagem();
    std::string filtro = "WHERE VINC.IC_ESTADO_MOVIMENTO IN (0, 1) AND CMPSAL.NU_COMPLEMENTO IS NOT NULL";
    Parametros p;
    if (tipo >= 0 && numero >= 0) {
        filtro += " AND VINC.NU_TIPO_INSO_EMPRA = ? AND VINC.NU_INSCRICAO = ?";
        p.insert(p.end(), {Parametro(tipo), Parametro(static_cast<long long>(numero))});
    }
    if (pis >= 0) {
        filtro += " AND VINC.NU_PIS = ?";
        p.emplace_back(static_cast<long long>(pis));
    }
    if (!CarregaConsulta(filtro, p)) throw EBancoDados("leitura dos complementos de saldo falhou");
    // A complement that cannot be computed under the new edital keeps its deposit.
    for (PrimeiroRegistro(); !Fim(); ProximoRegistro()) Recalcula();
    LimpaCodigoMensagem();
    return true;
}

// Only termination rows that have at least one complement and an existing link are touched. NULLIF
// stores NULL instead of a zero sum.
bool TComplementoSaldo::AtualizaTotais(int tipo, int categoria, TDateTime admissao, int64_t pis, int64_t numero) {
    LimpaCodigoMensagem();
    Parametros p;
    const std::string filtro = FiltroEscopo("RESC", tipo, categoria, admissao, pis, numero, p);
    try {
        BD().ExecSQL("UPDATE QMDTBG06_INFORMACAO_RESCISAO RESC SET VR_DEPOSITO_CMPLO_SALDO = "
                     "(SELECT NULLIF(SUM(CMPSAL.VR_DEPOSITO), 0) FROM QMDTBG07_COMPLEMENTO_SALDO CMPSAL WHERE " +
                         JuncaoChaveVinculo("CMPSAL", "RESC") +
                         ") WHERE EXISTS (SELECT 1 FROM QMDTBG07_COMPLEMENTO_SALDO CMPSAL WHERE " +
                         JuncaoChaveVinculo("CMPSAL", "RESC") +
                         ") AND EXISTS (SELECT 1 FROM QMDTBG04_VINCULO_EMPREGATICIO VINC WHERE " +
                         JuncaoChaveVinculo("VINC", "RESC") + ")" + filtro,
                     p);
    } catch (const EBancoDados& e) {
        RegistraFalhaBanco(e);
        DefineCodigoMensagem("0144");
        throw;
    }
    return true;
}

// --- Rules ---

bool TComplementoSaldo::PodeTerComplemento() {
    // Complements are refused with 0277 for a link with a dissídio date, category 5, or movement
    // "I3" after trimming.
    LimpaCodigoMensagem();
    if (Rescisao().DataDissidio != NullDate || Chave.Categoria == 5 ||
        std::string(Apara(Vinculo().Movimentacao)) == "I3")
        return Falha("0277");
    return true;
}

// An empty month or year passes unchecked. With aceitaZero, a month and year of 0 also pass and
// mean "no competence". The checks run in order: a month must be 1 to 12, and a year needs at
// least four digits (0034). A year up to 1966 gives 0102. A competence before the option month
// gives 0395, and one after the termination month gives 0411, both compared as year*100+month.
bool TComplementoSaldo::ValidaCompetencia(bool aceitaZero) {
    LimpaCodigoMensagem();
    const std::string mes(Apara(Mes)), ano(Apara(Ano));
    if (mes.empty() || ano.empty()) return true;
    const int m = ParaInteiro(mes), a = ParaInteiro(ano);
    if (aceitaZero && m == 0 && a == 0 && SoDigitos(mes) && SoDigitos(ano)) return true;
    if (!SoDigitos(mes) || m < 1 || m > 12) return Falha("0034");
    if (!SoDigitos(ano) || ano.size() <= 3) return Falha("0034");
    if (a <= 1966) return Falha("0102");
    const int competencia = a * 100 + m;
    TVinculo& v = Vinculo();
    if (Informada(v.Opcao) && competencia < AnoMes(v.Opcao)) return Falha("0395");
    if (Informada(v.DataMovimentacao) && competencia > AnoMes(v.DataMovimentacao)) return Falha("0411");
    return true;
}

// The amount is rounded to whole cents so that floating-point residue does not count as a value. A
// 0/0 competence with a positive remuneration gives 0355; a real competence with zero remuneration
// gives 0356.
bool TComplementoSaldo::ValidaRemuneracao() {
    LimpaCodigoMensagem();
    const bool semCompetencia = ParaInteiro(Mes) == 0 && ParaInteiro(Ano) == 0;
    const int64_t centavos = std::llround(Remuneracao * 100);
    if (semCompetencia && centavos > 0) return Falha("0355");
    if (centavos == 0 && !semCompetencia) return Falha("0356");
    return true;
}

// --- Screen flows ---

bool TComplementoSaldo::Adiciona(const ChaveVinculo& chave, int tipo, const std::string& ano, const std::string& mes,
                                 double remuneracao) {
    LimpaCodigoMensagem();
    if (tipo < tcNaoRecolhido || tipo > tcNaoIndividualizado) throw ENegocio("Tipo de complemento inválido");
    if (TAplicacao::Instancia().DataPagamento() == NullDate) return Falha("0062");
    Limpa();
    LimpaCampos();
    Chave = chave;
    if (!PodeTerComplemento()) return false;
    Complemento = std::to_string(tipo);
    Ano = ano;
    Mes = mes;
    Remuneracao = remuneracao;
    if (!ValidaRemuneracao() || !ValidaCompetencia(true)) return false;
    const int a = ParaInteiro(ano), m = ParaInteiro(mes);
    try {
        Parametros p = ParametrosChave(Chave);
        p.insert(p.end(), {Parametro(tipo), Parametro(a), Parametro(m)});
        if (!BD().Query("SELECT FIRST 1 1 FROM QMDTBG07_COMPLEMENTO_SALDO WHERE " + kFiltroComplemento, p)->IsEmpty())
            return Falha("0292");
        TTransacao transacao(BD());
        // A failed insert returns before Commit, so neither the row nor the total is committed.
        if (!Inclui(Chave, tipo, a, m, remuneracao)) return false;
        AtualizaTotal(Chave);
        transacao.Commit();
    } catch (const EBancoDados& e) {
        RegistraFalhaBanco(e);
        return Falha("0144");
    }
    return true;
}

// Fills the current fields from the arguments and deletes that single row with the total update. A
// database error is recorded and answered as 0144.
bool TComplementoSaldo::Remove(const ChaveVinculo& chave, int tipo, int ano, int mes) {
    LimpaCodigoMensagem();
    if (!(chave == Chave)) {
        Limpa();
        Chave = chave;
    }
    Complemento = std::to_string(tipo);
    Ano = std::to_string(ano);
    Mes = std::to_string(mes);
    try {
        return Exclui(false, true);
    } catch (const EBancoDados& e) {
        RegistraFalhaBanco(e);
        return Falha("0144");
    }
}

}  // namespace quil
