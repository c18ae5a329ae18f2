/*
 * Builds the inconsistency listing of a loaded file. Carrega reads the findings of one file kind
 * in a single pass into rows, employer headings and the band list faixas_. Each band entry is
 * either a row index or a heading index tagged with kFaixaGrupo, and the landscape base calls
 * AlturaFaixa, DesenhaTopo and DesenhaFaixa, which decode that tag. The closing variant comes
 * through the protected constructor with fechamento true. It changes the title, the columns and
 * the placeholder rules, and takes the responsible party from the registered employer instead of
 * the first finding. The Imprime functions answer RE0086 when nothing was loaded. The
 * registrations at the end expose the four reports by name.
 */
#include "reports/TRelInconsistencia.h"

#include <algorithm>
#include <stdexcept>

#include "calculation/TIndices.h"
#include "core/Formatacao.h"
#include "core/TAplicacao.h"
#include "core/TIbxUtils.h"
#include "core/Validacao.h"
#include "registry/TInconsistencia.h"
#include "registry/TResponsavel.h"
#include "reports/TextosRelatorio.h"

namespace quil {

namespace {

// High bit of a band entry: when set, the lower bits index grupos_. Otherwise the whole value
// indexes linhas_, so both counts must stay below 2^31.
constexpr uint32_t kFaixaGrupo = 0x80000000u;
constexpr double kPontosCorpo = 7;
constexpr double kAlturaTextoLinha = 3.3;
constexpr double kAlturaGrupo = 6.5;
constexpr double kAlturaTitulos = 8;
constexpr double kEspaco = 1.2;  // between columns

// Trimmed copy as a std::string, used wherever the text is kept, compared or edited.
std::string Aparado(const std::string& s) { return std::string(Apara(s)); }

// Replaces the first "&" found from `inicio` on; answers where the search goes on.
size_t TrocaMarca(std::string& texto, const std::string& valor, size_t inicio = 0) {
    // Example: in "de & a &" with valor "X", the first call gives "de X a &" and returns 4. A
    // second call starting at 4 then fills the second mark and cannot hit the value just inserted.
    const size_t p = texto.find('&', inicio);
    if (p == std::string::npos) return std::string::npos;
    texto.replace(p, 1, valor);
    return p + valor.size();
}

}  // namespace

TRelInconsistencia::TRelInconsistencia(TIbxUtils& db, int tipoArquivo) : TRelInconsistencia(db, tipoArquivo, false) {
    // The check runs after the delegated constructor, so any other kind throws before anything is
    // read.
    if (tipoArquivo != naFolha && tipoArquivo != naCargaSaldo && tipoArquivo != naGuiaProcessada)
        throw std::invalid_argument("tipo de arquivo sem relatório de inconsistências: " + std::to_string(tipoArquivo));
}

TRelInconsistencia::TRelInconsistencia(TIbxUtils& db, int tipoArquivo, bool fechamento)
    : db_(db), tipoArquivo_(tipoArquivo), fechamento_(fechamento) {
    DefineTituloPreview("Relatório de Inconsistências");
    // The closing title has no file-kind subtitle and no version line.
    if (fechamento) {
        DefineTitulo({"RELATÓRIO DE INCONSISTÊNCIAS DE VALIDAÇÃO DE FECHAMENTO"});
    } else {
        DefineTitulo({"RELATÓRIO DE INCONSISTÊNCIAS DE VALIDAÇÃO DE CARGA"});
        DefineSubtitulo(LinhaTipoArquivo(tipoArquivo));
        DefineLinhaVersao("ZEVO ELETRÔNICA " + TextoVersaoPrograma());
    }
    // A bare placeholder until Carrega finds a responsible party. It stays like this when none is
    // found.
    DefineLinhaCabecalho("RESPONSÁVEL: ");
}

TRelInconsistencia::~TRelInconsistencia() = default;

std::string TRelInconsistencia::LinhaTipoArquivo(int tipoArquivo) {
    switch (tipoArquivo) {
    case naFolha: return "FOLHA DE PAGAMENTO";
    case naCargaSaldo: return "ARQUIVO SALDO RESCISÓRIO";
    case naGuiaProcessada: return "ARQUIVO GUIAS PROCESSADAS";
    default: return {};
    }
}

std::string TRelInconsistencia::ConteudoImpresso(const std::string& conteudo) {
    std::string c = Aparado(conteudo);
    // Example: "  30/12/1899 " prints "00000000". Any other content prints trimmed.
    return c == "30/12/1899" ? "00000000" : c;
}

std::string TRelInconsistencia::TextoErro(int mensagem, std::string descricao, const std::string& conteudo,
                                          bool fechamento, const TVigencias& vigencias) {
    descricao = Aparado(descricao);
    // Message 201 takes the index window: the short one in the first "&" for a load, or the long
    // one for the closing. Message 372 is edited only for a load. Every other message is left as
    // read.
    if (mensagem == 201) {
        if (!fechamento) {
            TrocaMarca(descricao, vigencias.curta);
        } else if (TrocaMarca(descricao, vigencias.longa) == std::string::npos) {
            // A text without the placeholder takes the window after it.
            descricao += vigencias.longa;
        }
    } else if (mensagem == 372 && !fechamento) {
        const std::string c = Aparado(conteudo);
        // The first two characters become the month and the next four the year. For example,
        // "122023" gives "12/2023", and a content of "5" gives "5/".
        const std::string competencia = c.substr(0, std::min<size_t>(2, c.size())) + "/" +
                                        (c.size() > 2 ? c.substr(2, 4) : std::string());
        const size_t depois = TrocaMarca(descricao, competencia);
        // The payment date fills the second "&" only when the first was found, searching after the
        // competence just written.
        if (depois != std::string::npos) TrocaMarca(descricao, DataTela(vigencias.pagamento), depois);
    }
    return std::to_string(mensagem) + " - " + descricao;
}

std::string TRelInconsistencia::CabecalhoEmpresa(const std::string& tipo, const std::string& numero,
                                                 const std::string& nome) {
    std::string texto = "EMPRESA: ";
    // For type "2", numbers above twelve digits print in full and shorter ones are padded. For
    // example, 123 gives "000000000123". A blank number adds no registration at all.
    const int64_t n = NumeroDoTexto(numero);
    if (!Apara(numero).empty()) {
        if (Aparado(tipo) == "2") texto += n > 999999999999LL ? std::to_string(n) : DigitosComZeros(n, 12);
        else texto += FormataCNPJ(Digitos(numero));
    }
    const std::string razao = Aparado(nome);
    if (!razao.empty()) texto += " - " + razao;
    return texto;
}

std::string TRelInconsistencia::LinhaResponsavel(const std::string& tipo, const std::string& numero,
                                                 const std::string& nome) {
    const std::string t = Aparado(tipo);
    std::string inscricao;
    // " - " is always appended, even when the name is empty.
    if (t == "1") inscricao = FormataCNPJ(Digitos(numero));
    else if (t == "2") inscricao = DigitosComZeros(NumeroDoTexto(numero), 12);
    else inscricao = Aparado(numero);
    return "RESPONSÁVEL: " + inscricao + " - " + Aparado(nome);
}

// Each layout's column order must match the order in which DesenhaFaixa pushes its values. With
// the 1.2 mm gaps, the load's eight columns span 267 + 8.4 = 275.4 mm and the closing's six span
// 271 + 6 = 277 mm.
const std::vector<TRelInconsistencia::TColuna>& TRelInconsistencia::Colunas() const {
    static const std::vector<TColuna> carga = {
        {"REGISTRO", 15},     {"CONTEÚDO DO CAMPO", 44}, {"LINHA DO ERRO", 14}, {"CÓDIGO - DESCRIÇÃO DO ERRO", 94},
        {"TRABALHADOR", 54},  {"PIS/PASEP", 22},         {"ADMISSÃO", 16},      {"CAT", 8},
    };
    static const std::vector<TColuna> fechamento = {
        {"CONTEÚDO DO CAMPO", 48}, {"CÓDIGO - DESCRIÇÃO DO ERRO", 118}, {"TRABALHADOR", 58},
        {"PIS/PASEP", 22},         {"ADMISSÃO", 16},                    {"CAT", 9},
    };
    return fechamento_ ? fechamento : carga;
}

std::string TRelInconsistencia::Erro(const TLinha& linha) const {
    const auto it = descricoes_.find(linha.mensagem);
    // A message number without a stored text still prints as "NNN - ".
    return TextoErro(linha.mensagem, it == descricoes_.end() ? std::string() : it->second, linha.conteudo,
                     fechamento_, vigencias_);
}

bool TRelInconsistencia::Carrega() {
    // Later calls do not query again. They answer from what the first call kept.
    if (carregado_) return !linhas_.empty();
    linhas_.clear();
    grupos_.clear();
    faixas_.clear();
    descricoes_.clear();

    auto& app = TAplicacao::Instancia();
    // The windows and payment date are read once here and reused by every Erro call while drawing.
    vigencias_.pagamento = app.DataPagamento();
    vigencias_.curta = TextoVigencia(true);
    vigencias_.longa = TextoVigencia(false);

    // In the closing, the header comes only from a registered employer in state R or A. Because
    // responsavel starts true, the findings never replace it.
    if (fechamento_) {
        // The registered responsible party, read before printing.
        TResponsavel r(db_);
        auto resp = db_.Query(r.ClausulaSelect() + " " + r.ClausulaFrom() + " WHERE EMP.IC_ESTADO_EMPRESA IN ('R', 'A')");
        if (!resp->IsEmpty()) {
            const int tipo = resp->FieldByName("NU_TIPO_INSO_EMPRA").AsInteger();
            DefineLinhaCabecalho(LinhaResponsavel(std::to_string(tipo),
                                                  std::to_string(resp->FieldByName("NU_INSCRICAO").AsInt64()),
                                                  resp->FieldByName("NO_RAZAO_SOCIAL").AsString()));
        }
    }

    const std::vector<TColuna>& colunas = Colunas();
    // Positions of the content, error and worker columns in the current layout. They are used only
    // to estimate wrapped lines.
    const size_t cConteudo = fechamento_ ? 0 : 1, cErro = fechamento_ ? 1 : 3, cTrab = fechamento_ ? 2 : 4;
    // The findings the business object lists, read row by row in recording order.
    TInconsistencia consulta(db_);
    const std::string sql = consulta.ClausulaSelect() + " " + consulta.ClausulaFrom() +
                            " WHERE ARQ.NU_ARQUIVO = ? ORDER BY ARQ.NU_INCONSISTENCIA";
    std::string grupoAtual;
    bool responsavel = fechamento_;
    // The file kind binds to ARQ.NU_ARQUIVO. The closing passes naRescisao here.
    db_.Percorre(sql, {tipoArquivo_}, [&](const TConjunto& c) {
        TLinha l;
        l.mensagem = c.FieldByName("NU_MENSAGEM").AsInteger();
        l.registro = Aparado(c.FieldByName("CO_REGISTRO").AsString());
        l.linhaErro = c.FieldByName("NU_LINHA_ERRO").AsInteger();
        l.conteudo = ConteudoImpresso(c.FieldByName("DE_CONTEUDO_CAMPO").AsString());
        const std::string tipoResp = c.FieldByName("NU_TIPO_INSCRICAO_RSPNL_INCNA").AsString();
        const std::string numResp = c.FieldByName("NU_INSCRICAO_RSPNL_INCNA").AsString();
        const std::string nomeResp = c.FieldByName("NO_RAZAO_SOCIAL_RSPNL_INCNA").AsString();
        const std::string tipoEmp = c.FieldByName("NU_TIPO_INSCRICAO_EMPRESA").AsString();
        const std::string numEmp = Aparado(c.FieldByName("NU_INSCRICAO_EMPRESA").AsString());
        const std::string nomeEmp = c.FieldByName("NO_RAZAO_SOCIAL").AsString();
        const std::string pis = Aparado(c.FieldByName("CO_PIS_INCONSISTENCIA").AsString());
        l.admissao = c.FieldByName("DT_ADMISSAO_INCONSISTENCIA").AsDateTime();
        l.categoria = Aparado(c.FieldByName("CO_CATEGORIA_INCONSISTENCIA").AsString());
        l.trabalhador = Aparado(c.FieldByName("NO_EMPREGADO").AsString());
        // The first text seen for each message number is kept, and later rows with the same number
        // reuse it.
        if (!descricoes_.count(l.mensagem)) descricoes_[l.mensagem] = c.FieldByName("DE_MENSAGEM").AsString();

        // A PIS of digits goes through its mask; what a bad file carried is shown as it came.
        l.pis = SoDigitos(pis) ? PisOuVazio(pis) : pis;

        // The responsible party of the heading: the first finding that names one.
        if (!responsavel && !(Apara(numResp).empty() && Apara(nomeResp).empty())) {
            DefineLinhaCabecalho(LinhaResponsavel(tipoResp, numResp, nomeResp));
            responsavel = true;
        }
        // A heading for each run of findings of one employer; none for a finding without one.
        if (numEmp != grupoAtual) {
            grupoAtual = numEmp;
            if (!numEmp.empty()) {
                // The heading's index in grupos_ is tagged so the band list can mix headings and
                // rows.
                faixas_.push_back(static_cast<uint32_t>(grupos_.size()) | kFaixaGrupo);
                grupos_.push_back(CabecalhoEmpresa(tipoEmp, numEmp, nomeEmp));
            }
        }
        // The band is as tall as the most wrapped of the error, content and worker texts, each
        // estimated at its column width and body size.
        const int linhas = std::max({LinhasEstimadas(Erro(l), colunas[cErro].largura, kPontosCorpo),
                                     LinhasEstimadas(l.conteudo, colunas[cConteudo].largura, kPontosCorpo),
                                     LinhasEstimadas(l.trabalhador, colunas[cTrab].largura, kPontosCorpo)});
        // Capped at six lines, so a row band is at most 6 × 3.3 + 1 = 20.8 mm.
        l.linhas = static_cast<uint8_t>(std::min(linhas, 6));
        faixas_.push_back(static_cast<uint32_t>(linhas_.size()));
        linhas_.push_back(std::move(l));
    });
    carregado_ = true;
    return !linhas_.empty();
}

double TRelInconsistencia::AlturaFaixa(size_t indice) const {
    const uint32_t f = faixas_[indice];
    if (f & kFaixaGrupo) return kAlturaGrupo;
    // Example: a two-line row takes 2 × 3.3 + 1 = 7.6 mm, and a heading always takes 6.5 mm.
    return linhas_[f].linhas * kAlturaTextoLinha + 1;
}

// Every page repeats the column titles in the same 8 mm, whatever its first band.
double TRelInconsistencia::AlturaTopo(size_t) const { return kAlturaTitulos; }

void TRelInconsistencia::DesenhaTopo(size_t, TPagina& pagina, double y) const {
    double x = Esquerda();
    for (const TColuna& c : Colunas()) {
        // Titles may wrap within 6.5 mm, advancing by the same widths and gaps as the rows so the
        // columns line up.
        pagina.Texto(x, y, c.largura, kAlturaTitulos - 1.5, c.titulo, TFonte{6.5, true}).quebra = true;
        x += c.largura + kEspaco;
    }
    pagina.Linha(Esquerda(), y + kAlturaTitulos - 1, Direita(), y + kAlturaTitulos - 1, 0.3);
}

void TRelInconsistencia::DesenhaFaixa(size_t indice, TPagina& pagina, double y) const {
    const uint32_t f = faixas_[indice];
    if (f & kFaixaGrupo) {
        // Clearing the tag bit gives the index into grupos_.
        pagina.Texto(Esquerda(), y + 1.5, Largura(), 4, grupos_[f & ~kFaixaGrupo], TFonte{7.5, true});
        return;
    }
    const TLinha& l = linhas_[f];
    const double altura = l.linhas * kAlturaTextoLinha;
    std::vector<std::string> valores;
    // The closing omits the record and the error line, leaving six values for its six columns. A
    // zero error line prints blank.
    if (!fechamento_) valores.push_back(l.registro);
    valores.push_back(l.conteudo);
    if (!fechamento_) valores.push_back(l.linhaErro ? std::to_string(l.linhaErro) : std::string());
    valores.push_back(Erro(l));
    valores.push_back(l.trabalhador);
    valores.push_back(l.pis);
    valores.push_back(DataOuVazio(l.admissao));
    valores.push_back(l.categoria);
    double x = Esquerda();
    const std::vector<TColuna>& colunas = Colunas();
    for (size_t i = 0; i < colunas.size(); ++i) {
        TItemTexto& t = pagina.Texto(x, y + 0.5, colunas[i].largura, altura, valores[i], TFonte{kPontosCorpo});
        // Single-line rows are drawn without wrapping.
        t.quebra = l.linhas > 1;
        x += colunas[i].largura + kEspaco;
    }
}

TResultadoRelatorio TRelInconsistencia::Imprime(TIbxUtils& db, int tipoArquivo) {
    auto relatorio = std::make_unique<TRelInconsistencia>(db, tipoArquivo);
    // No finding gives RE0086 instead of an empty document.
    if (!relatorio->Carrega()) return TResultadoRelatorio::Vazio("RE0086");
    TResultadoRelatorio r;
    r.documento = std::move(relatorio);
    return r;
}

// ---------------------------------------------------------------- closing

TRelInconsistenciaFechamento::TRelInconsistenciaFechamento(TIbxUtils& db)
    : TRelInconsistencia(db, naRescisao, true) {}

// Used before Imprime on the same object, this loads the rows once and shares them with the
// printout.
bool TRelInconsistenciaFechamento::TemInconsistencias() { return Carrega(); }

TResultadoRelatorio TRelInconsistenciaFechamento::Imprime(std::unique_ptr<TRelInconsistenciaFechamento> relatorio) {
    // A null report answers RE0086, the same as one without findings.
    if (!relatorio || !relatorio->Carrega()) return TResultadoRelatorio::Vazio("RE0086");
    TResultadoRelatorio r;
    r.documento = std::move(relatorio);
    return r;
}

TResultadoRelatorio TRelInconsistenciaFechamento::Imprime(TIbxUtils& db) {
    return Imprime(std::make_unique<TRelInconsistenciaFechamento>(db));
}

namespace {

// The file reports use the application's database.
TResultadoRelatorio DoArquivo(int tipo) { return TRelInconsistencia::Imprime(TAplicacao::Instancia().BD(), tipo); }

// Each registration gives a name, a description, no options, and the call that builds the report.
RegistroRelatorio rFolha({"inconsistencias-folha", "inconsistências da última folha de pagamento importada", {},
                          [](const TFiltrosRelatorio&) { return DoArquivo(naFolha); }});
RegistroRelatorio rSaldo({"inconsistencias-saldo", "inconsistências do último arquivo de saldo rescisório", {},
                          [](const TFiltrosRelatorio&) { return DoArquivo(naCargaSaldo); }});
RegistroRelatorio rGuias({"inconsistencias-guias", "inconsistências do último arquivo de guias processadas", {},
                          [](const TFiltrosRelatorio&) { return DoArquivo(naGuiaProcessada); }});
RegistroRelatorio rFechamento({"inconsistencias-fechamento", "inconsistências da validação do fechamento", {},
                               [](const TFiltrosRelatorio&) {
                                   return TRelInconsistenciaFechamento::Imprime(TAplicacao::Instancia().BD());
                               }});

}  // namespace

}  // namespace quil
