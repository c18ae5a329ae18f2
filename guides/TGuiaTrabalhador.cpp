/*
 * Reads and writes the worker guide rows of QMDTBG09_GUIA_INDIVIDUAL, mapping each row onto an
 * owned TTrabalhador, TVinculo and TRescisao plus BaseMultaRescisoria. The column lists are built
 * once at load from kIdentificacao, kBases and ValoresComponente, in one order for the select and
 * another for insert and update. The loads go through the TNegocio base in three ways: by bond,
 * for guides whose employer guide has both fund-operator dates; by employer line; or by line and a
 * list of keys, split into parts and merged by JuntaPartes. SalvaGuia inserts or rewrites the row
 * matched by line, PIS, admission and category.
 */
#include "guides/TGuiaTrabalhador.h"

#include <cmath>
#include <cstdio>
#include <set>
#include <tuple>

#include "core/Formatacao.h"
#include "core/TMensagens.h"
#include "core/Validacao.h"
#include "guides/ConsultaEmPartes.h"
#include "registry/TRescisao.h"
#include "registry/TTrabalhador.h"
#include "registry/TVinculo.h"

namespace quil {

namespace {

// Column suffixes of the four components, in the order of ComponenteCalculo.
constexpr const char* kSufixos[4] = {"ANTERIOR_RESCISAO", "RESCISAO", "AVISO_PREVIO", "MULTA_RESCISORIA"};
// The pay base of each component.
constexpr const char* kBases[4] = {"VR_REMUNERACAO_ANTERIOR_RSCSO", "VR_REMUNERACAO_RESCISAO", "VR_AVISO_PREVIO",
                                   "VR_MULTA_RESCISORIA"};

// The five values of a component, in the order of the guide's columns.
std::vector<std::string> ValoresComponente(int i) {
    // For i = 1 this gives VR_DEPOSITO_RESCISAO, VR_JAM_RESCISAO, VR_MULTA_RESCISAO,
    // VR_CNTRO_RESCISAO and VR_MULTA_CNTRO_RESCISAO. CarregaRegistro reads the components through
    // these same names, so select and read cannot drift apart.
    const std::string x = kSufixos[i];
    // The first component's last column is cut short in the table.
    return {"VR_DEPOSITO_" + x, "VR_JAM_" + x, "VR_MULTA_" + x, "VR_CNTRO_" + x,
            i == ccAnteriorRescisao ? "VR_MULTA_CNTRO_ANTERIOR_RSCSO" : "VR_MULTA_CNTRO_" + x};
}

// The first four columns form the guide's key and are the four values SalvaGuia puts first in its
// parameters; the other eleven follow in the order SalvaGuia writes them.
const std::vector<std::string> kIdentificacao = {
    "CO_BARRAS", "NU_PIS_GUIA",   "DT_ADMISSAO_GUIA", "NU_CATEGORIA_GUIA",      "NO_EMPREGADO",
    "DT_OPCAO",  "DT_MOVIMENTACAO", "CO_MOVIMENTACAO_GUIA", "IC_AVISO_PREVIO",  "DT_DISSIDIO",
    "DT_NASCIMENTO", "NU_CTPS",   "NU_SERIE_CTPS",    "NU_TIPO_INSO_TMDR_GUIA", "NU_INSCRICAO_TMDR_GUIA"};

// Select order: each component's pay base followed by its five values.
std::vector<std::string> ColunasSelect() {
    // Fifteen identification columns, plus a base and five values for each of four components: 39
    // columns.
    std::vector<std::string> c = kIdentificacao;
    for (int i = 0; i < 4; ++i) {
        c.push_back(kBases[i]);
        for (auto& v : ValoresComponente(i)) c.push_back(v);
    }
    return c;
}

// Insert order: the four pay bases, then the twenty values.
std::vector<std::string> ColunasInsere() {
    // The same 39 columns as the select, grouped differently; SalvaGuia's parameters follow this
    // order.
    std::vector<std::string> c = kIdentificacao;
    for (const char* b : kBases) c.push_back(b);
    for (int i = 0; i < 4; ++i)
        for (auto& v : ValoresComponente(i)) c.push_back(v);
    return c;
}

// Namespace-scope objects of one file initialize in definition order, so these run after
// kIdentificacao. kNomesSelect views the strings inside kSelect, so it needs kSelect defined first
// and never changed.
const std::vector<std::string> kSelect = ColunasSelect();
const std::vector<std::string> kInsere = ColunasInsere();
const std::vector<std::string_view> kNomesSelect(kSelect.begin(), kSelect.end());

// Keys per statement when selecting by a list: three values each, well under the engine's
// limits on values and statement text.
constexpr std::size_t kChavesPorConsulta = 200;

// No alias here: it serves the existence check and the update on the bare table, and its four
// placeholders take the chave parameters of SalvaGuia.
constexpr const char* kFiltroChave =
    "WHERE CO_BARRAS         = ? AND   NU_PIS_GUIA       = ? AND   DT_ADMISSAO_GUIA  = ? AND   NU_CATEGORIA_GUIA = ?";

std::string Aparado(const std::string& s) { return std::string(Apara(s)); }

std::string ComZeros(int64_t n, int largura) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%0*lld", largura, static_cast<long long>(n));
    return buf;
}

Parametro DataOuNulo(TDateTime d) { return d > 0 ? Parametro::Data(d) : Parametro::Nulo(); }

// Widens the 64-bit numbers for the parameter's long long constructor.
Parametro Numero(int64_t n) { return Parametro(static_cast<long long>(n)); }

// Juntas({"A", "B"}, "GUIATRA.") gives "GUIATRA.A, GUIATRA.B"; an empty list gives an empty
// string.
std::string Juntas(const std::vector<std::string>& colunas, const std::string& prefixo) {
    std::string s;
    for (const std::string& c : colunas) s += (s.empty() ? "" : ", ") + prefixo + c;
    return s;
}

}  // namespace

// vinculo_ takes trabalhador_ as a pointer and rescisao_ takes vinculo_, so each is made after the
// one it points to.
TGuiaTrabalhador::TGuiaTrabalhador()
    : trabalhador_(std::make_unique<TTrabalhador>(BD())),
      vinculo_(std::make_unique<TVinculo>(BD(), trabalhador_.get())),
      rescisao_(std::make_unique<TRescisao>(BD(), vinculo_.get())) {
    Inicializa();
}

TGuiaTrabalhador::TGuiaTrabalhador(TIbxUtils& db)
    : TNegocio(db),
      trabalhador_(std::make_unique<TTrabalhador>(db)),
      vinculo_(std::make_unique<TVinculo>(db, trabalhador_.get())),
      rescisao_(std::make_unique<TRescisao>(db, vinculo_.get())) {
    Inicializa();
}

TGuiaTrabalhador::~TGuiaTrabalhador() = default;

void TGuiaTrabalhador::Inicializa() {
    // The GUIATRA alias is the one Base, CarregaGuiaVinculo and the ordering clauses refer to.
    DefineClausulas("SELECT " + Juntas(kSelect, "GUIATRA."), "FROM QMDTBG09_GUIA_INDIVIDUAL GUIATRA ");
    LinhaDigitavel.clear();
    LimpaCampos();
}

// Every field but the line, which the loads by line take as their input.
void TGuiaTrabalhador::LimpaCampos() {
    BaseMultaRescisoria = 0;
    TTrabalhador& t = Trabalhador();
    t.Pis.clear();
    t.Nome.clear();
    t.Nascimento = NullDate;
    t.Ctps.clear();
    t.SerieCtps.clear();
    // The employer's type and number are not columns of the guide: they stay as set.
    TVinculo& v = Vinculo();
    v.Chave.Pis = 0;
    v.Chave.Admissao = NullDate;
    v.Chave.Categoria = 0;
    v.Opcao = v.DataMovimentacao = NullDate;
    v.Movimentacao.clear();
    v.AvisoPrevio = 0;
    v.TipoTomador = 0;
    v.InscricaoTomador = 0;
    TRescisao& r = Rescisao();
    r.DataDissidio = NullDate;
    r.RemuneracaoAnterior = r.RemuneracaoRescisao = r.AvisoPrevio = 0;
    // Each component goes back to a default-built ComponenteRescisao, so no value of the previous
    // row outlives an empty result.
    for (auto& c : r.Componentes) c = ComponenteRescisao{};
}

// The triple is the worker's PIS as a number with the bond's admission and category, the same key
// CarregaGuiasEmpresa takes in its list.
ChaveGuiaTrabalhador TGuiaTrabalhador::Chave() const {
    return {trabalhador_->PisNumero(), vinculo_->Chave.Admissao, vinculo_->Chave.Categoria};
}

void TGuiaTrabalhador::CarregaRegistro() {
    TNegocio::CarregaRegistro();
    LinhaDigitavel = Aparado(Campo("CO_BARRAS").AsString());
    TTrabalhador& t = Trabalhador();
    const int64_t pis = Campo("NU_PIS_GUIA").AsInt64();
    // Zero-padded to eleven digits: 1234567890 reads "01234567890", while the bond's key keeps the
    // bare number.
    t.Pis = ComZeros(pis, 11);
    t.Nome = Aparado(Campo("NO_EMPREGADO").AsString());
    t.Nascimento = Campo("DT_NASCIMENTO").AsDateTime();
    t.Ctps = Aparado(Campo("NU_CTPS").AsString());
    t.SerieCtps = Aparado(Campo("NU_SERIE_CTPS").AsString());
    TVinculo& v = Vinculo();
    v.Chave.Pis = pis;
    v.Chave.Admissao = Campo("DT_ADMISSAO_GUIA").AsDateTime();
    v.Chave.Categoria = Campo("NU_CATEGORIA_GUIA").AsInteger();
    v.Opcao = Campo("DT_OPCAO").AsDateTime();
    v.DataMovimentacao = Campo("DT_MOVIMENTACAO").AsDateTime();
    v.Movimentacao = Aparado(Campo("CO_MOVIMENTACAO_GUIA").AsString());
    v.AvisoPrevio = Campo("IC_AVISO_PREVIO").AsInteger();
    v.TipoTomador = Campo("NU_TIPO_INSO_TMDR_GUIA").AsInteger();
    v.InscricaoTomador = Campo("NU_INSCRICAO_TMDR_GUIA").AsInt64();
    TRescisao& r = Rescisao();
    r.DataDissidio = Campo("DT_DISSIDIO").AsDateTime();
    // NUMERIC(15,2) arrives as whole cents: the nearest double, which writes back as the same cents.
    r.RemuneracaoAnterior = Campo(kBases[0]).AsFloat();
    r.RemuneracaoRescisao = Campo(kBases[1]).AsFloat();
    r.AvisoPrevio = Campo(kBases[2]).AsFloat();
    BaseMultaRescisoria = Campo(kBases[3]).AsFloat();
    // Names come from ValoresComponente(i), the same list the select used, so component i reads
    // its own five columns.
    for (int i = 0; i < 4; ++i) {
        const std::vector<std::string> n = ValoresComponente(i);
        ComponenteRescisao& c = r.Componentes[i];
        c.Deposito = Campo(n[0]).AsFloat();
        c.Jam = Campo(n[1]).AsFloat();
        c.Multa = Campo(n[2]).AsFloat();
        c.Contribuicao = Campo(n[3]).AsFloat();
        c.MultaContribuicao = Campo(n[4]).AsFloat();
    }
}

// Logs the failure, sets "0144" and answers false, so a catch can end with return FalhaBanco(e).
bool TGuiaTrabalhador::FalhaBanco(const EBancoDados& e) {
    RegistraFalhaBanco(e);
    DefineCodigoMensagem("0144");
    return false;
}

bool TGuiaTrabalhador::CarregaGuiaVinculo() {
    const TVinculo& v = Vinculo();
    // Parameters follow the placeholders: employer type and number from the bond's key, the
    // worker's PIS, the category, then the admission.
    const Parametros p = {Parametro(v.Chave.TipoInscricao), Numero(v.Chave.Inscricao),
                          Numero(Trabalhador().PisNumero()), Parametro(v.Chave.Categoria),
                          Parametro::Data(v.Chave.Admissao)};
    // Only guides whose employer guide has a settlement and a processing date stored are found.
    return CarregaConsulta("  JOIN QMDTBG08_GUIA_TOTALIZADORA GUIATOT "
                           "  ON GUIATRA.CO_BARRAS = GUIATOT.CO_BARRAS "
                           "WHERE GUIATOT.NU_TIPO_INSCRICAO_GUIA = ? "
                           "AND   GUIATOT.NU_INSCRICAO_GUIA      = ? "
                           "AND   GUIATRA.NU_PIS_GUIA            = ? "
                           "AND   GUIATRA.NU_CATEGORIA_GUIA      = ? "
                           "AND   GUIATRA.DT_ADMISSAO_GUIA       = ? "
                           "AND   GUIATOT.DT_QUITACAO      IS NOT NULL "
                           "AND   GUIATOT.DT_PROCESSAMENTO IS NOT NULL",
                           p);
}

// Joining the employer guide keeps out worker guides whose line has no employer guide; the
// trailing space lets an AND or an ordering clause follow.
std::string TGuiaTrabalhador::Base() const {
    return ClausulaSelect() + " " + ClausulaFrom() +
           "   JOIN QMDTBG08_GUIA_TOTALIZADORA GUIATOT "
           "  ON GUIATRA.CO_BARRAS = GUIATOT.CO_BARRAS "
           "WHERE GUIATRA.CO_BARRAS = ? ";
}

bool TGuiaTrabalhador::CarregaGuiasEmpresa(const std::string& ordem) {
    // The order is read first, so a column outside the select list raises before anything is
    // cleared or queried.
    const OrdemConsulta o = LeOrdem(ordem, kNomesSelect);
    // LinhaDigitavel is the input; LimpaCampos below leaves it, so after the load it still names
    // the employer guide asked for.
    const std::string linha = Aparado(LinhaDigitavel);
    LimpaCodigoMensagem();
    TConjuntoPtr r;
    try {
        r = BD().Query(Base() + o.Clausula("GUIATRA"), {Parametro::TextoOuNulo(linha)});
    } catch (const EBancoDados& e) {
        return FalhaBanco(e);
    }
    DefineConjunto(std::move(r));
    LimpaCampos();
    if (!Conjunto().IsEmpty()) CarregaRegistro();
    return true;
}

bool TGuiaTrabalhador::CarregaGuiasEmpresa(const std::vector<ChaveGuiaTrabalhador>& chaves, const std::string& ordem) {
    const OrdemConsulta o = LeOrdem(ordem, kNomesSelect);
    const std::string linha = Aparado(LinhaDigitavel);
    LimpaCodigoMensagem();
    // Each key once (a whole day for the admission): a key in two parts would bring its guide twice.
    std::vector<ChaveGuiaTrabalhador> unicas;
    // The admission is floored before comparing and before it is sent: 45000.25 and 45000.75 both
    // become 45000, one key.
    std::set<std::tuple<int64_t, double, int>> vistas;
    for (const ChaveGuiaTrabalhador& c : chaves) {
        const ChaveGuiaTrabalhador k{c.Pis, std::floor(c.Admissao), c.Categoria};
        if (vistas.emplace(k.Pis, k.Admissao, k.Categoria).second) unicas.push_back(k);
    }
    std::vector<TConjuntoPtr> partes;
    try {
        for (const auto& parte : EmPartes(unicas, kChavesPorConsulta)) {
            // Each statement repeats the line and adds one bracketed triple per key, joined by OR:
            // 200 keys make 601 parameters.
            std::string sql = Base() + "AND (";
            Parametros p{Parametro::TextoOuNulo(linha)};
            for (std::size_t i = 0; i < parte.size(); ++i) {
                sql += i ? " OR " : "";
                sql += "(GUIATRA.NU_PIS_GUIA = ? AND GUIATRA.DT_ADMISSAO_GUIA = ? AND GUIATRA.NU_CATEGORIA_GUIA = ?)";
                p.insert(p.end(), {Numero(parte[i].Pis), Parametro::Data(parte[i].Admissao), Parametro(parte[i].Categoria)});
            }
            partes.push_back(BD().Query(sql + ")" + o.Clausula("GUIATRA"), p));
        }
    } catch (const EBancoDados& e) {
        // A failing part drops the parts already read and keeps the previous result set.
        return FalhaBanco(e);
    }
    // Parts are merged under the same order over the select's column names; fields are then
    // cleared and the first row, if any, is loaded.
    DefineConjunto(JuntaPartes(std::move(partes), o, kNomesSelect));
    LimpaCampos();
    if (!Conjunto().IsEmpty()) CarregaRegistro();
    return true;
}

bool TGuiaTrabalhador::SalvaGuia() {
    LimpaCodigoMensagem();
    const std::string linha = Aparado(LinhaDigitavel);
    const TTrabalhador& t = Trabalhador();
    const TVinculo& v = Vinculo();
    const TRescisao& r = Rescisao();
    // The key values head the parameter list and are also kept apart, to serve both the existence
    // check and the update's WHERE.
    const Parametros chave = {Parametro::TextoOuNulo(linha), Numero(t.PisNumero()), Parametro::Data(v.Chave.Admissao),
                              Parametro(v.Chave.Categoria)};
    Parametros p = chave;
    // After the key come the eleven other identification values and the four bases, in kInsere
    // order; the loop then adds five values per component, 39 in all.
    p.insert(p.end(), {Parametro::TextoOuNulo(t.Nome), DataOuNulo(v.Opcao), DataOuNulo(v.DataMovimentacao),
                       Parametro::TextoOuNulo(v.Movimentacao), Parametro::InteiroOuNulo(v.AvisoPrevio),
                       DataOuNulo(r.DataDissidio), DataOuNulo(t.Nascimento), Parametro::TextoOuNulo(t.Ctps),
                       Parametro::TextoOuNulo(t.SerieCtps), Parametro::InteiroOuNulo(v.TipoTomador),
                       Parametro::InteiroOuNulo(v.InscricaoTomador), Parametro::Dinheiro(r.RemuneracaoAnterior),
                       Parametro::Dinheiro(r.RemuneracaoRescisao), Parametro::Dinheiro(r.AvisoPrevio),
                       Parametro::Dinheiro(BaseMultaRescisoria)});
    for (const ComponenteRescisao& c : r.Componentes)
        p.insert(p.end(), {Parametro::Dinheiro(c.Deposito), Parametro::Dinheiro(c.Jam), Parametro::Dinheiro(c.Multa),
                           Parametro::Dinheiro(c.Contribuicao), Parametro::Dinheiro(c.MultaContribuicao)});
    try {
        // An empty result for the four-column key means the guide is new.
        if (BD().Query(std::string("SELECT CO_BARRAS FROM QMDTBG09_GUIA_INDIVIDUAL  ") + kFiltroChave, chave)->IsEmpty()) {
            BD().ExecSQL("INSERT INTO QMDTBG09_GUIA_INDIVIDUAL (" + Juntas(kInsere, "") + ") VALUES (" +
                             Marcas(kInsere.size()) + ")",
                         p);
        } else {
            std::string sets;
            // Every kInsere column is set, key columns included, and the key is appended for the
            // WHERE: 39 values plus 4.
            for (const std::string& c : kInsere) sets += (sets.empty() ? "" : ", ") + c + " = ?";
            p.insert(p.end(), chave.begin(), chave.end());
            BD().ExecSQL("UPDATE QMDTBG09_GUIA_INDIVIDUAL SET " + sets + " " + kFiltroChave, p);
        }
    } catch (const EBancoDados& e) {
        return FalhaBanco(e);
    }
    return true;
}

}  // namespace quil
