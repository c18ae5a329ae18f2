/*
 * Loads, saves, validates and clears the termination row of an employment link. Each instance
 * starts with a SELECT over every declared and computed column. CarregaDeclaradosDaEmpresa swaps
 * in a declared-only list for one query, and CarregaRegistro then leaves the computed fields
 * empty. The rules read the link through Vinculo(), which is either the owning TVinculo or one
 * created on first use, and they compare amounts in whole cents. Deposit minimums come from the
 * table chosen by Tabelas(), for the link's category and the month of a date.
 */
#include "registry/TRescisao.h"

#include <cctype>
#include <cmath>

#include "core/Datas.h"
#include "core/Formatacao.h"
#include "core/TMensagens.h"
#include "core/Validacao.h"
#include "registry/TTabelasReferencia.h"
#include "registry/TVinculo.h"

namespace quil {

namespace {

// Column suffixes of the four components, in the order of ComponenteCalculo.
constexpr const char* kSufixos[4] = {"ANTERIOR_RESCISAO", "RESCISAO", "AVISO_PREVIO", "MULTA_RESCISORIA"};

// Index 0 gives VR_MULTA_CNTRO_ANTERIOR_RSCSO, and the others append their suffix (index 3 gives
// VR_MULTA_CNTRO_MULTA_RESCISORIA). The SELECT, CarregaRegistro and LimpaCalculo all take the name
// from here, so they stay in step.
std::string ColunaMultaContribuicao(int i) {
    // The first component's column name is cut short in the table.
    return i == ccAnteriorRescisao ? "VR_MULTA_CNTRO_ANTERIOR_RSCSO" : std::string("VR_MULTA_CNTRO_") + kSufixos[i];
}

// The key and the declared data, then (calculados) the computed columns.
std::string ListaColunas(bool calculados = true) {
    std::string s =
        "SELECT RESC.NU_TIPO_INSO_EMPRA, RESC.NU_INSCRICAO, RESC.NU_PIS, RESC.NU_CATEGORIA, RESC.DT_ADMISSAO_VINCULO, "
        "RESC.DT_DISSIDIO, RESC.VR_DISSIDIO, RESC.VR_REMUNERACAO_ANTERIOR_RSCSO, RESC.VR_REMUNERACAO_RESCISAO, "
        "RESC.VR_AVISO_PREVIO, RESC.IC_TIPO_PNSO_ALMNA, RESC.VR_PENSAO_ALMNA, RESC.IC_ORIGEM_SALDO_RESCISORIO, "
        "RESC.VR_SALDO_RESCISORIO, RESC.VR_DEPOSITO_CMPLO_SALDO";
    // Without calculados only the fifteen key and declared columns are selected. Rows loaded that
    // way lack VR_JAM_SALDO_RESCISORIO, which is the column CarregaRegistro tests for.
    if (!calculados) return s;
    s += ", RESC.VR_JAM_SALDO_RESCISORIO";
    // Six columns per component in kSufixos order, 24 after VR_JAM_SALDO_RESCISORIO.
    for (int i = 0; i < 4; ++i) {
        const std::string x = kSufixos[i];
        s += ", RESC.DT_DEVIDA_" + x + ", RESC.VR_DEPOSITO_" + x + ", RESC.VR_JAM_" + x + ", RESC.VR_MULTA_" + x +
             ", RESC.VR_CNTRO_" + x + ", RESC." + ColunaMultaContribuicao(i);
    }
    return s;
}

std::string Aparado(const std::string& s) { return std::string(Apara(s)); }

std::string Maiusculo(const std::string& s) {
    std::string r = Aparado(s);
    // The text is trimmed first, so " n" equals "N". The unsigned char cast keeps std::toupper
    // defined for bytes above 127.
    for (char& c : r) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return r;
}

// Amounts compared in cents, so that binary fractions never decide a rule.
int64_t Centavos(double v) { return std::llround(v * 100); }

bool Informada(TDateTime d) { return d != NullDate; }

int AnoMes(TDateTime d) {
    int a, m, dia;
    // floor drops the time of day. The result packs year*100 + month, so month 7 of year Y gives
    // Y*100+7, which AliquotaVigente splits back with /100 and %100.
    DecodeDate(std::floor(d), a, m, dia);
    return a * 100 + m;
}

}  // namespace

TRescisao::TRescisao() { Inicializa(); }

TRescisao::TRescisao(TIbxUtils& db) : TNegocio(db) { Inicializa(); }

// dono_ is not owned. Limpa and the destructor never delete it, so the link must outlive this
// object.
TRescisao::TRescisao(TIbxUtils& db, TVinculo* dono) : TNegocio(db), dono_(dono) { Inicializa(); }

TRescisao::~TRescisao() { Limpa(); }

void TRescisao::Inicializa() {
    // The full column list is the default query, and CarregaDeclaradosDaEmpresa puts it back after
    // its narrower query.
    DefineClausulas(ListaColunas(), "FROM QMDTBG06_INFORMACAO_RESCISAO RESC");
    Chave = ChaveVinculo{};
    LimpaCampos();
}

// Chave is left alone, so CarregaPorChave can set the key first and clear afterwards.
void TRescisao::LimpaCampos() {
    DataDissidio = NullDate;
    ValorDissidio = RemuneracaoAnterior = RemuneracaoRescisao = AvisoPrevio = ValorPensao = 0;
    TipoPensao = "N";
    OrigemSaldo = kOrigemSaldoNenhuma;
    SaldoRescisorio = DepositoComplementoSaldo = JamSaldo = 0;
    for (auto& c : Componentes) c = ComponenteRescisao{};
}

// Once the created link is dropped, the next Vinculo() call builds and locates a new one from the
// current Chave.
void TRescisao::Limpa() { vinculo_.reset(); }

const TTabelasReferencia& TRescisao::Tabelas() const {
    if (dono_) return dono_->Tabelas();
    return tabelas_ ? *tabelas_ : TTabelasReferencia::Instancia();
}

// The base load runs first so the row is current before fields are read. The key is taken from the
// row itself.
void TRescisao::CarregaRegistro() {
    TNegocio::CarregaRegistro();
    Chave = LeChaveVinculo(Conjunto());
    DataDissidio = Campo("DT_DISSIDIO").AsDateTime();
    ValorDissidio = Campo("VR_DISSIDIO").AsFloat();
    RemuneracaoAnterior = Campo("VR_REMUNERACAO_ANTERIOR_RSCSO").AsFloat();
    RemuneracaoRescisao = Campo("VR_REMUNERACAO_RESCISAO").AsFloat();
    AvisoPrevio = Campo("VR_AVISO_PREVIO").AsFloat();
    TipoPensao = Aparado(Campo("IC_TIPO_PNSO_ALMNA").AsString());
    ValorPensao = Campo("VR_PENSAO_ALMNA").AsFloat();
    OrigemSaldo = Aparado(Campo("IC_ORIGEM_SALDO_RESCISORIO").AsString());
    // An empty or blank indicator becomes kOrigemSaldoNenhuma, which is what ValidaValorDissidio
    // compares against.
    if (OrigemSaldo.empty()) OrigemSaldo = kOrigemSaldoNenhuma;
    SaldoRescisorio = Campo("VR_SALDO_RESCISORIO").AsFloat();
    DepositoComplementoSaldo = Campo("VR_DEPOSITO_CMPLO_SALDO").AsFloat();
    // Rows read for the rules only leave the computed fields empty.
    if (!TemCampo("VR_JAM_SALDO_RESCISORIO")) {
        JamSaldo = 0;
        for (auto& c : Componentes) c = ComponenteRescisao{};
        return;
    }
    JamSaldo = Campo("VR_JAM_SALDO_RESCISORIO").AsFloat();
    for (int i = 0; i < 4; ++i) {
        const std::string x = kSufixos[i];
        ComponenteRescisao& c = Componentes[i];
        c.DataDevida = Campo("DT_DEVIDA_" + x).AsDateTime();
        c.Deposito = Campo("VR_DEPOSITO_" + x).AsFloat();
        c.Jam = Campo("VR_JAM_" + x).AsFloat();
        c.Multa = Campo("VR_MULTA_" + x).AsFloat();
        c.Contribuicao = Campo("VR_CNTRO_" + x).AsFloat();
        c.MultaContribuicao = Campo(ColunaMultaContribuicao(i)).AsFloat();
    }
}

bool TRescisao::CarregaPorChave(const ChaveVinculo& chave) {
    Chave = chave;
    // Clearing happens before the query, so when no row matches, the fields hold their empty
    // values and Chave still holds the requested key.
    LimpaCampos();
    return CarregaConsulta("WHERE " + FiltroChaveVinculo("RESC"), ParametrosChave(chave));
}

bool TRescisao::CarregaPorChave(int tipo, int categoria, TDateTime admissao, int64_t pis, int64_t numero) {
    // The parameter order differs from ChaveVinculo, which is built as type, number, PIS,
    // category, admission.
    return CarregaPorChave(ChaveVinculo{tipo, numero, pis, categoria, admissao});
}

bool TRescisao::CarregaDeclaradosDaEmpresa(int tipo, int64_t numero) {
    LimpaCampos();
    // The current SELECT is saved and restored after the query, so later loads read the computed
    // columns again.
    const std::string select = ClausulaSelect();
    DefineClausulas(ListaColunas(false), ClausulaFrom());
    const bool ok = CarregaConsulta("WHERE RESC.NU_TIPO_INSO_EMPRA = ? AND RESC.NU_INSCRICAO = ? "
                                    "ORDER BY RESC.NU_PIS, RESC.DT_ADMISSAO_VINCULO, RESC.NU_CATEGORIA",
                                    {tipo, static_cast<long long>(numero)});
    DefineClausulas(select, ClausulaFrom());
    return ok;
}

TVinculo& TRescisao::Vinculo() {
    if (dono_) return *dono_;
    // The link is created once only. Loads that later change Chave do not relocate it until Limpa
    // drops it, and it is located only when Ativo() holds at creation.
    if (!vinculo_) {
        vinculo_ = std::make_unique<TVinculo>(BD());
        vinculo_->DefineTabelas(tabelas_);
        if (Ativo()) vinculo_->Localiza(Chave.TipoInscricao, Chave.Categoria, Chave.Admissao, Chave.Pis, Chave.Inscricao);
    }
    return *vinculo_;
}

bool TRescisao::Inclui() {
    LimpaCodigoMensagem();
    try {
        // Key parameters come first because the INSERT names the five key columns before the nine
        // declared ones, fourteen placeholders in all.
        Parametros p = ParametrosChave(Chave);
        p.insert(p.end(), {Parametro::Data(DataDissidio), Parametro::Dinheiro(ValorDissidio),
                           Parametro::Dinheiro(RemuneracaoAnterior), Parametro::Dinheiro(RemuneracaoRescisao),
                           Parametro::Dinheiro(AvisoPrevio), Parametro::TextoOuNulo(TipoPensao),
                           Parametro::Dinheiro(ValorPensao), Parametro::TextoOuNulo(OrigemSaldo),
                           Parametro::Dinheiro(SaldoRescisorio)});
        BD().ExecSQL("INSERT INTO QMDTBG06_INFORMACAO_RESCISAO (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NU_PIS, "
                     "NU_CATEGORIA, DT_ADMISSAO_VINCULO, DT_DISSIDIO, VR_DISSIDIO, VR_REMUNERACAO_ANTERIOR_RSCSO, "
                     "VR_REMUNERACAO_RESCISAO, VR_AVISO_PREVIO, IC_TIPO_PNSO_ALMNA, VR_PENSAO_ALMNA, "
                     "IC_ORIGEM_SALDO_RESCISORIO, VR_SALDO_RESCISORIO) "
                     "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                     p);
    } catch (const EBancoDados& e) {
        // The error is logged and coded, then rethrown. true is returned only when ExecSQL did not
        // throw.
        RegistraFalhaBanco(e);
        DefineCodigoMensagem("0144");
        throw;
    }
    return true;
}

bool TRescisao::Altera() {
    LimpaCodigoMensagem();
    try {
        // The values follow the SET list, not Inclui's order: SaldoRescisorio comes before
        // OrigemSaldo and TipoPensao.
        Parametros p = {Parametro::Data(DataDissidio),          Parametro::Dinheiro(ValorDissidio),
                        Parametro::Dinheiro(RemuneracaoAnterior), Parametro::Dinheiro(RemuneracaoRescisao),
                        Parametro::Dinheiro(AvisoPrevio),        Parametro::Dinheiro(SaldoRescisorio),
                        Parametro::TextoOuNulo(OrigemSaldo),     Parametro::TextoOuNulo(TipoPensao),
                        Parametro::Dinheiro(ValorPensao)};
        const Parametros chave = ParametrosChave(Chave);
        // The key values go last because the WHERE placeholders follow the nine SET ones. No alias
        // is passed, since this UPDATE names none.
        p.insert(p.end(), chave.begin(), chave.end());
        BD().ExecSQL("UPDATE QMDTBG06_INFORMACAO_RESCISAO SET DT_DISSIDIO = ?, VR_DISSIDIO = ?, "
                     "VR_REMUNERACAO_ANTERIOR_RSCSO = ?, VR_REMUNERACAO_RESCISAO = ?, VR_AVISO_PREVIO = ?, "
                     "VR_SALDO_RESCISORIO = ?, IC_ORIGEM_SALDO_RESCISORIO = ?, IC_TIPO_PNSO_ALMNA = ?, "
                     "VR_PENSAO_ALMNA = ? WHERE " +
                         FiltroChaveVinculo(""),
                     p);
    } catch (const EBancoDados& e) {
        RegistraFalhaBanco(e);
        DefineCodigoMensagem("0144");
        throw;
    }
    return true;
}

// --- Deposit rate ---

bool TRescisao::AliquotaVigente(bool remuneracao, TDateTime data, double& minimo, double& aliquota) const {
    // Both outputs are zeroed first, so every false return leaves them at 0. An empty date, or one
    // ProblemaData flags, returns before the table is consulted.
    minimo = aliquota = 0;
    if (!Informada(data) || ProblemaData(data) != 0) return false;
    // An owned termination takes the category from the owner's key, not from its own Chave.
    const int categoria = dono_ ? dono_->Chave.Categoria : Chave.Categoria;
    const int anoMes = AnoMes(data);
    const TAliquota* a = Tabelas().AliquotaVigente(categoria, anoMes / 100, anoMes % 100);
    if (!a) return false;
    minimo = remuneracao ? a->remuneracaoMinima : a->saldoMinimo;
    aliquota = a->percentual;
    return true;
}

// --- Validations ---

std::string TRescisao::MovimentacaoVinculo() { return Maiusculo(Vinculo().Movimentacao); }

bool TRescisao::ValidaMinimo(double valor, TDateTime data) {
    double minimo = 0, aliquota = 0;
    // Zero or negative amounts, and dates with no rate in force, pass without a check.
    if (Centavos(valor) <= 0 || !AliquotaVigente(true, data, minimo, aliquota)) return true;
    // Compared in cents: 99.999 rounds to 10000 cents and meets a minimum of 100.00.
    if (Centavos(valor) >= Centavos(minimo)) return true;
    // Only rates of exactly 2.00 and 8.00 produce a message (Centavos(8.0) is 800, giving "0448").
    // A shortfall at any other rate passes.
    if (Centavos(aliquota) == 200) return Falha("0447");
    if (Centavos(aliquota) == 800) return Falha("0448");
    return true;
}

bool TRescisao::ValidaDataDissidio() {
    LimpaCodigoMensagem();
    const int problema = ProblemaData(DataDissidio);
    // Problem 2 is tested before emptiness is checked, while problem 1 matters only for an
    // informed date.
    if (problema == 2) return Falha("0472");
    if (!Informada(DataDissidio)) return true;
    if (problema == 1) return Falha("0048");
    TVinculo& v = Vinculo();
    // Each comparison is skipped when the link's date is empty. The dissidio date must be on or
    // after admission and strictly after the movement date.
    if (Informada(v.Chave.Admissao) && DataDissidio < v.Chave.Admissao) return Falha("0047");
    if (Informada(v.DataMovimentacao) && v.DataMovimentacao >= DataDissidio) return Falha("0409");
    if (v.Chave.Categoria == 5) return Falha("0473");
    return true;
}

bool TRescisao::ValidaValorDissidio() {
    LimpaCodigoMensagem();
    const int64_t valor = Centavos(ValorDissidio);
    // Any non-zero amount, negative included, faces the category and date checks. The I3 and
    // balance-origin checks apply only to positive amounts.
    if (valor != 0) {
        if (Vinculo().Chave.Categoria == 5) return Falha("0474");
        if (!Informada(DataDissidio)) return Falha("0191");
        if (valor > 0 && MovimentacaoVinculo() == "I3") return Falha("0444");
        if (valor > 0 && Maiusculo(OrigemSaldo) != kOrigemSaldoNenhuma) return Falha("0482");
        return true;
    }
    // A zero amount with a date fails. Otherwise a sub-cent value such as 0.004 is stored as
    // exactly 0.
    if (Informada(DataDissidio)) return Falha("0136");
    ValorDissidio = 0;
    return true;
}

bool TRescisao::ValidaValoresI3(bool participacao) {
    LimpaCodigoMensagem();
    // The amounts are summed before rounding, so three amounts of 0.003 make 0.009, which rounds
    // to 1 cent and passes.
    if (MovimentacaoVinculo() == "I3" && Centavos(RemuneracaoAnterior + RemuneracaoRescisao + AvisoPrevio) == 0)
        return Falha(participacao ? "0455" : "0225");
    return true;
}

bool TRescisao::ValidaRemuneracaoAnterior() {
    LimpaCodigoMensagem();
    TVinculo& v = Vinculo();
    // Only a positive amount meets the first two checks. The month test compares year*100+month,
    // so a movement in the admission month fails whatever the days.
    if (Centavos(RemuneracaoAnterior) > 0) {
        if (Informada(DataDissidio)) return Falha("0186");
        if (Informada(v.DataMovimentacao) && Informada(v.Chave.Admissao) &&
            AnoMes(v.DataMovimentacao) == AnoMes(v.Chave.Admissao))
            return Falha("0425");
    }
    // Without a usable movement date the minimum is skipped. Otherwise it uses the date
    // DiaMesesAdiante derives from the movement date with -1 and 1.
    if (!Informada(v.DataMovimentacao) || ProblemaData(v.DataMovimentacao) != 0) return true;
    return ValidaMinimo(RemuneracaoAnterior, DiaMesesAdiante(v.DataMovimentacao, -1, 1));
}

bool TRescisao::ValidaRemuneracaoRescisao() {
    LimpaCodigoMensagem();
    if (Centavos(RemuneracaoRescisao) > 0 && Informada(DataDissidio)) return Falha("0187");
    // An empty movement date makes AliquotaVigente return false, so the minimum check passes.
    return ValidaMinimo(RemuneracaoRescisao, Vinculo().DataMovimentacao);
}

bool TRescisao::ValidaAvisoIndenizado() {
    LimpaCodigoMensagem();
    TVinculo& v = Vinculo();
    const bool temValor = Centavos(AvisoPrevio) > 0;
    const bool i3 = MovimentacaoVinculo() == "I3";
    // The order decides which code wins: under I3 a worked notice with an amount skips "0392" and
    // fails with "0428".
    if (v.AvisoPrevio == apIndenizado && !temValor) return Falha("0391");
    if ((v.AvisoPrevio == apTrabalhado || v.AvisoPrevio == apAusenciaDispensa) && temValor && !i3) return Falha("0392");
    if (temValor && i3) return Falha("0428");
    return ValidaMinimo(AvisoPrevio, v.DataMovimentacao);
}

bool TRescisao::ValidaIndicativoPensao() {
    LimpaCodigoMensagem();
    const std::string t = Maiusculo(TipoPensao);
    // Blank text trims to empty and gets "0081". Lower-case p or v are accepted.
    if (t.empty()) return Falha("0081");
    if (t != "N" && t != "P" && t != "V") return Falha("0082");
    return true;
}

bool TRescisao::ValidaPensaoPercentual() {
    LimpaCodigoMensagem();
    const std::string t = Maiusculo(TipoPensao);
    if (t == "P" && Centavos(ValorPensao) <= 0) return Falha("0183");
    // Indicator N discards any amount entered, leaving 0 to be stored.
    if (t == "N") ValorPensao = 0;
    return true;
}

bool TRescisao::ValidaPensaoValor() {
    LimpaCodigoMensagem();
    const std::string t = Maiusculo(TipoPensao);
    if (t == "V" && Centavos(ValorPensao) <= 0) return Falha("0210");
    if (t == "N") ValorPensao = 0;
    return true;
}

bool TRescisao::ValidaPensaoLimite() {
    LimpaCodigoMensagem();
    if (Maiusculo(TipoPensao) != "P") return true;
    if (Centavos(ValorPensao) <= 0) return Falha("0183");
    // 10000 cents is 100.00, so exactly 100 passes and 100.01 fails.
    if (Centavos(ValorPensao) > 10000) return Falha("0378");
    return true;
}

bool TRescisao::ValidaValoresInformados() {
    LimpaCodigoMensagem();
    const double soma = RemuneracaoAnterior + RemuneracaoRescisao + AvisoPrevio + SaldoRescisorio + ValorDissidio +
                        DepositoComplementoSaldo;
    // Under I3 the zero-sum case is left to ValidaValoresI3. The sum is taken before rounding, so
    // 10 and -10 add up to 0 cents and fail.
    if (MovimentacaoVinculo() != "I3" && Centavos(soma) == 0) return Falha("0225");
    return true;
}

bool TRescisao::ValidaDadosRescisao() {
    // The date rules run only for an informed date. ValidaPensaoLimite and ValidaValoresInformados
    // are not part of this pass.
    if (Informada(DataDissidio) && !ValidaDataDissidio()) return false;
    // && stops at the first false, so later rules neither run nor apply their zeroing of
    // ValorDissidio or ValorPensao.
    return ValidaValorDissidio() && ValidaValoresI3(false) && ValidaRemuneracaoAnterior() &&
           ValidaRemuneracaoRescisao() && ValidaAvisoIndenizado() && ValidaIndicativoPensao() &&
           ValidaPensaoPercentual() && ValidaPensaoValor();
}

// --- Clearing ---

bool TRescisao::LimpaCalculo(int tipo, int categoria, TDateTime admissao, int64_t pis, int64_t numero) {
    LimpaCodigoMensagem();
    std::string colunas = "VR_JAM_SALDO_RESCISORIO = NULL";
    for (int i = 0; i < 4; ++i) {
        const std::string x = kSufixos[i];
        colunas += ", DT_DEVIDA_" + x + " = NULL, VR_DEPOSITO_" + x + " = NULL, VR_JAM_" + x + " = NULL, VR_MULTA_" +
                   x + " = NULL, VR_CNTRO_" + x + " = NULL, " + ColunaMultaContribuicao(i) + " = NULL";
    }
    // The key columns are compared one by one: the rows are found through the table's key
    // instead of comparing a text built from every row of both tables.
    std::string filtro;
    Parametros p;
    // The employer filter needs both tipo and numero non-negative. categoria and admissao are used
    // only with the PIS filter, so pis alone narrows to one link under any employer.
    if (tipo >= 0 && numero >= 0) {
        filtro += " AND RESC.NU_TIPO_INSO_EMPRA = ? AND RESC.NU_INSCRICAO = ?";
        p.insert(p.end(), {Parametro(tipo), Parametro(static_cast<long long>(numero))});
    }
    if (pis >= 0) {
        filtro += " AND RESC.NU_PIS = ? AND RESC.NU_CATEGORIA = ? AND RESC.DT_ADMISSAO_VINCULO = ?";
        p.insert(p.end(), {Parametro(static_cast<long long>(pis)), Parametro(categoria), Parametro::Data(admissao)});
    }
    try {
        // The filter follows the closing parenthesis of EXISTS, so its RESC conditions apply to
        // the updated row, with parameters in filter order. With every filter off, all rows whose
        // link is closed are cleared.
        BD().ExecSQL("UPDATE QMDTBG06_INFORMACAO_RESCISAO RESC SET " + colunas +
                         " WHERE EXISTS (SELECT 1 FROM QMDTBG04_VINCULO_EMPREGATICIO VINC WHERE " +
                         JuncaoChaveVinculo("VINC", "RESC") + " AND VINC.IC_ESTADO_MOVIMENTO IN (2, 3))" + filtro,
                     p);
    } catch (const EBancoDados& e) {
        // Unlike Inclui and Altera, the error is not rethrown, so the caller sees only false and
        // "0144".
        RegistraFalhaBanco(e);
        DefineCodigoMensagem("0144");
        return false;
    }
    return true;
}

}  // namespace quil
