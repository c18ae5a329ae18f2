/*
 * Maps one row of QMDTBG06_INFORMACAO_RESCISAO onto TRescisao. Inicializa registers the SELECT
 * column list and FROM clause with TNegocio. CarregaPorChave clears the fields and runs that query
 * filtered by the link key, and CarregaRegistro copies the current row into the declared fields
 * and the four ComponenteRescisao entries. Inclui and Altera send the key and the declared values
 * as positional parameters; on any exception they set message code 0144 and rethrow. Vinculo
 * returns the owner link when one was given, otherwise one it builds lazily and Limpa releases.
 */
#include "calculation/TRescisao.h"

#include "core/Validacao.h"
#include "registry/TVinculo.h"

namespace quil {

namespace {

// Column suffixes of the four components, in the order of ComponenteCalculo.
constexpr const char* kSufixos[4] = {"ANTERIOR_RESCISAO", "RESCISAO", "AVISO_PREVIO", "MULTA_RESCISORIA"};

// Used both to build the SELECT list and to read the row, so the two always name the same column;
// i must be 0..3 because it indexes kSufixos, e.g. ccRescisao gives VR_MULTA_CNTRO_RESCISAO.
std::string ColunaMultaContribuicao(int i) {
    // The first component's column name is cut short in the table.
    return i == ccAnteriorRescisao ? "VR_MULTA_CNTRO_ANTERIOR_RSCSO" : std::string("VR_MULTA_CNTRO_") + kSufixos[i];
}

// Builds the SELECT clause: 16 fixed key and declared columns, then six per component in kSufixos
// order, 40 columns in all.
std::string ListaColunas() {
    std::string s =
        "SELECT RESC.NU_TIPO_INSO_EMPRA, RESC.NU_INSCRICAO, RESC.NU_PIS, RESC.NU_CATEGORIA, RESC.DT_ADMISSAO_VINCULO, "
        "RESC.DT_DISSIDIO, RESC.VR_DISSIDIO, RESC.VR_REMUNERACAO_ANTERIOR_RSCSO, RESC.VR_REMUNERACAO_RESCISAO, "
        "RESC.VR_AVISO_PREVIO, RESC.IC_TIPO_PNSO_ALMNA, RESC.VR_PENSAO_ALMNA, RESC.IC_ORIGEM_SALDO_RESCISORIO, "
        "RESC.VR_SALDO_RESCISORIO, RESC.VR_DEPOSITO_CMPLO_SALDO, RESC.VR_JAM_SALDO_RESCISORIO";
    for (int i = 0; i < 4; ++i) {
        const std::string x = kSufixos[i];
        // Each component adds DT_DEVIDA, VR_DEPOSITO, VR_JAM, VR_MULTA, VR_CNTRO and its
        // fine-on-contribution column; CarregaRegistro reads the same names, so a column added
        // here must be read there too.
        s += ", RESC.DT_DEVIDA_" + x + ", RESC.VR_DEPOSITO_" + x + ", RESC.VR_JAM_" + x + ", RESC.VR_MULTA_" + x +
             ", RESC.VR_CNTRO_" + x + ", RESC." + ColunaMultaContribuicao(i);
    }
    return s;
}

// Trimmed copy, used for the two indicator columns read in CarregaRegistro.
std::string Aparado(const std::string& s) { return std::string(Apara(s)); }

}  // namespace

TRescisao::TRescisao() { Inicializa(); }

TRescisao::TRescisao(TIbxUtils& db) : TNegocio(db) { Inicializa(); }

// Vinculo() dereferences dono, so it must stay valid for as long as this object is used.
TRescisao::TRescisao(TIbxUtils& db, TVinculo* dono) : TNegocio(db), dono_(dono) { Inicializa(); }

TRescisao::~TRescisao() { Limpa(); }

void TRescisao::Inicializa() {
    // Clauses are registered before any load; CarregaPorChave supplies only the WHERE part.
    DefineClausulas(ListaColunas(), "FROM QMDTBG06_INFORMACAO_RESCISAO RESC");
    Chave = ChaveVinculo{};
    LimpaCampos();
}

// Resets the declared and computed fields to the header's defaults, so a key with no row keeps
// nothing from an earlier load; Chave is left as it is.
void TRescisao::LimpaCampos() {
    DataDissidio = NullDate;
    ValorDissidio = RemuneracaoAnterior = RemuneracaoRescisao = AvisoPrevio = ValorPensao = 0;
    TipoPensao = "N";
    OrigemSaldo = kOrigemSaldoNenhuma;
    SaldoRescisorio = DepositoComplementoSaldo = JamSaldo = 0;
    for (auto& c : Componentes) c = ComponenteRescisao{};
}

// Drops only the link built by Vinculo(); an owner passed to the constructor is untouched and the
// fields keep their values.
void TRescisao::Limpa() { vinculo_.reset(); }

void TRescisao::CarregaRegistro() {
    TNegocio::CarregaRegistro();
    Chave.TipoInscricao = Campo("NU_TIPO_INSO_EMPRA").AsInteger();
    Chave.Inscricao = Campo("NU_INSCRICAO").AsInt64();
    Chave.Pis = Campo("NU_PIS").AsInt64();
    Chave.Categoria = Campo("NU_CATEGORIA").AsInteger();
    Chave.Admissao = Campo("DT_ADMISSAO_VINCULO").AsDateTime();
    DataDissidio = Campo("DT_DISSIDIO").AsDateTime();
    ValorDissidio = Campo("VR_DISSIDIO").AsFloat();
    RemuneracaoAnterior = Campo("VR_REMUNERACAO_ANTERIOR_RSCSO").AsFloat();
    RemuneracaoRescisao = Campo("VR_REMUNERACAO_RESCISAO").AsFloat();
    AvisoPrevio = Campo("VR_AVISO_PREVIO").AsFloat();
    TipoPensao = Aparado(Campo("IC_TIPO_PNSO_ALMNA").AsString());
    ValorPensao = Campo("VR_PENSAO_ALMNA").AsFloat();
    OrigemSaldo = Aparado(Campo("IC_ORIGEM_SALDO_RESCISORIO").AsString());
    // A blank origin column, after trimming, reads as kOrigemSaldoNenhuma, the same as the field's
    // default.
    if (OrigemSaldo.empty()) OrigemSaldo = kOrigemSaldoNenhuma;
    SaldoRescisorio = Campo("VR_SALDO_RESCISORIO").AsFloat();
    DepositoComplementoSaldo = Campo("VR_DEPOSITO_CMPLO_SALDO").AsFloat();
    JamSaldo = Campo("VR_JAM_SALDO_RESCISORIO").AsFloat();
    // Fills Componentes by index, so Componentes[ccRescisao] comes from the *_RESCISAO columns.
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

// The key is stored and the fields cleared before the query, so after a miss Chave still holds the
// searched key.
bool TRescisao::CarregaPorChave(const ChaveVinculo& chave) {
    Chave = chave;
    LimpaCampos();
    // The RESC alias matches the FROM clause; ParametrosChave must give the key values in the
    // order this filter expects.
    return CarregaConsulta("WHERE " + FiltroChaveVinculo("RESC"), ParametrosChave(chave));
}

bool TRescisao::CarregaPorChave(int tipo, int categoria, TDateTime admissao, int64_t pis, int64_t numero) {
    // ChaveVinculo takes type, number, PIS, category, admission, while this overload's parameters
    // put category and admission before PIS and number.
    return CarregaPorChave(ChaveVinculo{tipo, numero, pis, categoria, admissao});
}

TVinculo& TRescisao::Vinculo() {
    if (dono_) return *dono_;
    // Built once and cached; Localiza runs only if a row is active, so a link built before any
    // load stays unlocated on later calls.
    if (!vinculo_) {
        vinculo_ = std::make_unique<TVinculo>(BD());
        if (Ativo()) vinculo_->Localiza(Chave.TipoInscricao, Chave.Categoria, Chave.Admissao, Chave.Pis, Chave.Inscricao);
    }
    return *vinculo_;
}

bool TRescisao::Inclui() {
    // Clears an earlier code so that success leaves none.
    LimpaCodigoMensagem();
    try {
        // Key values come first, matching the five key columns that lead the INSERT list; the nine
        // declared values follow in column order. DepositoComplementoSaldo and every computed
        // column are not written.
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
    } catch (const std::exception&) {
        // Any exception, not only database ones, gets 0144; rethrowing lets the caller roll back,
        // so true means ExecSQL completed.
        DefineCodigoMensagem("0144");
        throw;
    }
    return true;
}

bool TRescisao::Altera() {
    LimpaCodigoMensagem();
    try {
        // Order follows the SET list, not Inclui: the balance comes before origin and pension
        // type, and the key values are appended last for the WHERE.
        Parametros p = {Parametro::Data(DataDissidio),          Parametro::Dinheiro(ValorDissidio),
                        Parametro::Dinheiro(RemuneracaoAnterior), Parametro::Dinheiro(RemuneracaoRescisao),
                        Parametro::Dinheiro(AvisoPrevio),        Parametro::Dinheiro(SaldoRescisorio),
                        Parametro::TextoOuNulo(OrigemSaldo),     Parametro::TextoOuNulo(TipoPensao),
                        Parametro::Dinheiro(ValorPensao)};
        const Parametros chave = ParametrosChave(Chave);
        p.insert(p.end(), chave.begin(), chave.end());
        // The UPDATE names the table without an alias, so the key filter is built with an empty
        // one.
        BD().ExecSQL("UPDATE QMDTBG06_INFORMACAO_RESCISAO SET DT_DISSIDIO = ?, VR_DISSIDIO = ?, "
                     "VR_REMUNERACAO_ANTERIOR_RSCSO = ?, VR_REMUNERACAO_RESCISAO = ?, VR_AVISO_PREVIO = ?, "
                     "VR_SALDO_RESCISORIO = ?, IC_ORIGEM_SALDO_RESCISORIO = ?, IC_TIPO_PNSO_ALMNA = ?, "
                     "VR_PENSAO_ALMNA = ? WHERE " +
                         FiltroChaveVinculo(""),
                     p);
    } catch (const std::exception&) {
        DefineCodigoMensagem("0144");
        throw;
    }
    return true;
}

}  // namespace quil
