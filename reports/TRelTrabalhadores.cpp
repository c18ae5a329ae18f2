/*
 * Lists the workers in the database grouped by employer, reading rows only when a page needs them.
 * Carrega counts each establishment's links with one query and keeps only a TGrupo per
 * establishment (identity, count and first band index), plus a trailing group of workers without a
 * link when all employers are listed; bands are numbered across all groups. For a band,
 * GrupoDaFaixa finds its group by binary search, LinhasDoGrupo reads that group's rows into
 * compact TLinha records kept in a small most-recently-used cache, and Celulas turns one record
 * into the ten column texts. QuebraAntes starts a new page at each group, whose heading
 * DesenhaTopo prints. Carrega must run before any page is counted or drawn.
 */
#include "reports/TRelTrabalhadores.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <unordered_set>

#include "core/Formatacao.h"
#include "core/TAplicacao.h"
#include "core/TIbxUtils.h"
#include "core/TMensagens.h"
#include "core/Validacao.h"
#include "reports/TextosRelatorio.h"

namespace quil {

namespace {

// INT32_MIN marks a null date, since no stored day number reaches it.
constexpr int32_t kSemData = INT32_MIN;
constexpr double kAlturaLinha = 4;
constexpr double kAlturaEmpresa = 6;
constexpr double kAlturaTitulos = 6;
constexpr double kEspaco = 1.5;

struct TColuna {
    const char* titulo;
    double largura;
};
constexpr TColuna kColunas[] = {
    {"ADMISSÃO", 16},         {"CATEGORIA", 15},  {"PIS/PASEP", 22},     {"CART  TRAB", 23},
    {"NOME TRABALHADOR", 75}, {"DATA OPÇÃO", 17}, {"MOVIMENTAÇÃO", 25},  {"DATA NASC", 17},
    {"TOMADOR", 27},          {"AVISO PRÉVIO", 18},
};

// Dates are kept as whole day numbers; floor drops the time of day.
int32_t Dia(const TCampo& c) {
    const TDateTime d = c.AsDateTime();
    return EhNullDate(d) ? kSemData : static_cast<int32_t>(std::floor(d));
}

std::string Data(int32_t dia) { return dia == kSemData ? std::string() : DataOuVazio(static_cast<TDateTime>(dia)); }

// Up to n characters of the trimmed text into a fixed buffer.
template <size_t N>
void Copia(char (&destino)[N], std::string_view texto) {
    // The buffer is zero-filled and then receives at most N bytes; a text of N bytes or more
    // leaves no terminating zero, which is why Texto bounds its length with strnlen.
    texto = Apara(texto);
    std::memset(destino, 0, N);
    std::memcpy(destino, texto.data(), std::min(N, texto.size()));
}

template <size_t N>
std::string_view Texto(const char (&origem)[N]) {
    return std::string_view(origem, strnlen(origem, N));
}

// Digits with zeros on the left to n places; any other text as it is.
std::string Preenchido(std::string_view texto, int n) {
    // For example, "123" with n = 7 gives "0000123"; digits already n long or longer, and any text
    // with other characters, come back unchanged.
    if (texto.empty() || !SoDigitos(texto)) return std::string(texto);
    return std::string(static_cast<size_t>(std::max(0, n - static_cast<int>(texto.size()))), '0') + std::string(texto);
}

}  // namespace

TRelTrabalhadores::TRelTrabalhadores(TIbxUtils& db, TSelecaoTrabalhadores selecao)
    : db_(db), selecao_(std::move(selecao)) {
    DefineTituloPreview("Relatório de Trabalhadores");
    DefineTitulo({"RELATÓRIO PARA CONFERÊNCIA ", "RELAÇÃO DOS TRABALHADORES CONSTANTES NA BASE"});
}

TRelTrabalhadores::~TRelTrabalhadores() = default;

std::string TRelTrabalhadores::OrdemEmpresas(TOrdemEmpresaRel ordem) {
    // Name order falls back to type and registration so that employers with equal names keep a
    // fixed order.
    return ordem == TOrdemEmpresaRel::Inscricao
               ? "EMP.NU_TIPO_INSO_EMPRA, EMP.NU_INSCRICAO"
               : "EMP.NO_RAZAO_SOCIAL, EMP.NU_TIPO_INSO_EMPRA, EMP.NU_INSCRICAO";
}

// The chosen column leads, and the full link key follows as tie-breaker; for example, Nome gives
// "TRAB.NO_EMPREGADO, TRAB.NU_PIS, VINC.NU_CATEGORIA, VINC.DT_ADMISSAO_VINCULO".
std::string TRelTrabalhadores::OrdemTrabalhadores(TOrdemTrabalhadorRel ordem) {
    std::string texto;
    switch (ordem) {
    case TOrdemTrabalhadorRel::Pis: texto = "TRAB.NU_PIS"; break;
    case TOrdemTrabalhadorRel::Nome: texto = "TRAB.NO_EMPREGADO"; break;
    case TOrdemTrabalhadorRel::Admissao: texto = "VINC.DT_ADMISSAO_VINCULO"; break;
    case TOrdemTrabalhadorRel::Categoria: texto = "VINC.NU_CATEGORIA"; break;
    }
    // The rest of the link's key keeps equal values in a stable order.
    return texto + ", TRAB.NU_PIS, VINC.NU_CATEGORIA, VINC.DT_ADMISSAO_VINCULO";
}

// An unknown name returns false and leaves ordem as it was.
bool TRelTrabalhadores::OrdemDoNome(const std::string& nome, TOrdemTrabalhadorRel& ordem) {
    if (nome == "pis") ordem = TOrdemTrabalhadorRel::Pis;
    else if (nome == "nome") ordem = TOrdemTrabalhadorRel::Nome;
    else if (nome == "admissao") ordem = TOrdemTrabalhadorRel::Admissao;
    else if (nome == "categoria") ordem = TOrdemTrabalhadorRel::Categoria;
    else return false;
    return true;
}

bool TRelTrabalhadores::Carrega() {
    // Everything is reset, so that a second call starts from nothing.
    grupos_.clear();
    lidos_.clear();
    faixas_ = 0;
    const std::unordered_set<int64_t> selecionadas(selecao_.inscricoes.begin(), selecao_.inscricoes.end());
    // Each establishment with links, in the employer order, and how many lines it takes (a
    // count on the links' key per establishment: no join of the whole registry).
    db_.Percorre("SELECT EMP.NU_TIPO_INSO_EMPRA, EMP.NU_INSCRICAO, EMP.NO_RAZAO_SOCIAL, "
                 "(SELECT COUNT(*) FROM QMDTBG04_VINCULO_EMPREGATICIO VINC "
                 "WHERE VINC.NU_TIPO_INSO_EMPRA = EMP.NU_TIPO_INSO_EMPRA AND VINC.NU_INSCRICAO = EMP.NU_INSCRICAO) "
                 "AS QUANTIDADE FROM QMDTBG02_EMPRESA EMP ORDER BY " + OrdemEmpresas(selecao_.ordemEmpresa),
                 {}, [&](const TConjunto& c) {
                     TGrupo g;
                     g.numero = c.FieldByName("NU_INSCRICAO").AsInt64();
                     // Selected employers are matched on the registration number alone, whatever
                     // its type.
                     g.quantidade = static_cast<uint32_t>(c.FieldByName("QUANTIDADE").AsInt64());
                     // Without the all-employers flag only the listed employers print.
                     if (g.quantidade == 0 || (!selecao_.todas && !selecionadas.count(g.numero))) return;
                     g.tipo = c.FieldByName("NU_TIPO_INSO_EMPRA").AsInteger();
                     g.nome = std::string(Apara(c.FieldByName("NO_RAZAO_SOCIAL").AsString()));
                     grupos_.push_back(std::move(g));
                 });
    if (selecao_.todas) {
        // The workers without a link come after every employer.
        auto r = db_.Query("SELECT COUNT(*) AS QUANTIDADE FROM QMDTBG03_EMPREGADO TRAB WHERE NOT EXISTS "
                           "(SELECT 1 FROM QMDTBG04_VINCULO_EMPREGATICIO VINC WHERE VINC.NU_PIS = TRAB.NU_PIS)");
        const int64_t semVinculo = r->IsEmpty() ? 0 : r->FieldByName("QUANTIDADE").AsInt64();
        // This trailing group is recognised by type and number 0 in LinhasDoGrupo and DesenhaTopo.
        if (semVinculo > 0) grupos_.push_back({0, 0, {}, 0, static_cast<uint32_t>(semVinculo)});
    }
    // Running totals give each group its first band: with counts 3 and 5, the starts are 0 and 3
    // and faixas_ becomes 8.
    for (TGrupo& g : grupos_) {
        g.inicio = static_cast<uint32_t>(faixas_);
        faixas_ += g.quantidade;
    }
    // The first page is drawn at once: its employer's links are read now, so that a failure
    // to read them is told before any page shows.
    if (faixas_ > 0) LinhasDoGrupo(0);
    return faixas_ > 0;
}

// upper_bound finds the first group starting after the band, and the one before it holds the band.
// With starts 0 and 3, band 4 gives the end iterator (2), minus 1 is group 1. The band must be
// below faixas_.
size_t TRelTrabalhadores::GrupoDaFaixa(size_t faixa) const {
    const auto it = std::upper_bound(grupos_.begin(), grupos_.end(), faixa,
                                     [](size_t f, const TGrupo& g) { return f < g.inicio; });
    return static_cast<size_t>(it - grupos_.begin()) - 1;
}

const TRelTrabalhadores::TLinhasGrupo& TRelTrabalhadores::LinhasDoGrupo(size_t grupo) const {
    // On a hit, the group is rotated to the front, so lidos_ stays ordered from most to least
    // recently used.
    for (size_t i = 0; i < lidos_.size(); ++i) {
        if (lidos_[i].grupo != grupo) continue;
        if (i > 0) std::rotate(lidos_.begin(), lidos_.begin() + static_cast<std::ptrdiff_t>(i),
                               lidos_.begin() + static_cast<std::ptrdiff_t>(i) + 1);
        return lidos_.front();
    }
    const TGrupo& g = grupos_[grupo];
    const std::string colunas =
        "SELECT COALESCE(TRAB.NU_PIS, VINC.NU_PIS) AS NU_PIS, TRAB.NO_EMPREGADO, TRAB.NU_CTPS, TRAB.NU_SERIE_CTPS, TRAB.DT_NASCIMENTO, "
        "VINC.NU_CATEGORIA, VINC.NU_TIPO_INSO_TMDR, VINC.DT_ADMISSAO_VINCULO, VINC.CO_MOVIMENTACAO, VINC.DT_OPCAO, "
        "VINC.NU_INSCRICAO_TMDR, VINC.IC_AVISO_PREVIO, VINC.DT_MOVIMENTACAO_VINCULO ";
    const std::string ordem = " ORDER BY " + OrdemTrabalhadores(selecao_.ordem);
    TLinhasGrupo lido;
    lido.grupo = grupo;
    lido.linhas.reserve(g.quantidade);
    auto le = [&](const TConjunto& c) {
        TLinha l;
        l.pis = c.FieldByName("NU_PIS").AsInt64();
        const std::string nomeLido = c.FieldByName("NO_EMPREGADO").AsString();
        const std::string_view nome = Apara(nomeLido);
        // The names of a group share one string; each line keeps only its offset and length,
        // capped at 65535 bytes.
        l.nome = static_cast<uint32_t>(lido.nomes.size());
        l.tamanhoNome = static_cast<uint16_t>(std::min<size_t>(nome.size(), UINT16_MAX));
        lido.nomes.append(nome.substr(0, l.tamanhoNome));
        Copia(l.ctps, c.FieldByName("NU_CTPS").AsString());
        Copia(l.serie, c.FieldByName("NU_SERIE_CTPS").AsString());
        l.nascimento = Dia(c.FieldByName("DT_NASCIMENTO"));
        const TCampo categoria = c.FieldByName("NU_CATEGORIA");
        // A null category is stored as -1, and Celulas prints it blank.
        l.categoria = categoria.IsNull() ? -1 : static_cast<int16_t>(categoria.AsInteger());
        l.tipoTomador = static_cast<int8_t>(c.FieldByName("NU_TIPO_INSO_TMDR").AsInteger());
        l.admissao = Dia(c.FieldByName("DT_ADMISSAO_VINCULO"));
        Copia(l.movimento, c.FieldByName("CO_MOVIMENTACAO").AsString());
        l.opcao = Dia(c.FieldByName("DT_OPCAO"));
        l.tomador = c.FieldByName("NU_INSCRICAO_TMDR").AsInt64();
        const TCampo aviso = c.FieldByName("IC_AVISO_PREVIO");
        l.aviso = aviso.IsNull() ? -1 : static_cast<int8_t>(aviso.AsInteger());
        l.movimentacao = Dia(c.FieldByName("DT_MOVIMENTACAO_VINCULO"));
        lido.linhas.push_back(l);
    };
    // The trailing group reads the workers with no link row at all.
    if (g.tipo == 0 && g.numero == 0) {
        db_.Percorre(colunas +
                         "FROM QMDTBG03_EMPREGADO TRAB LEFT JOIN QMDTBG04_VINCULO_EMPREGATICIO VINC "
                         "ON VINC.NU_PIS = TRAB.NU_PIS WHERE VINC.NU_PIS IS NULL" + ordem,
                     {}, le);
    } else {
        // Every link counted prints, even one whose worker row is missing (its name blank).
        db_.Percorre(colunas +
                         "FROM QMDTBG04_VINCULO_EMPREGATICIO VINC "
                         "LEFT JOIN QMDTBG03_EMPREGADO TRAB ON TRAB.NU_PIS = VINC.NU_PIS "
                         "WHERE VINC.NU_TIPO_INSO_EMPRA = ? AND VINC.NU_INSCRICAO = ?" + ordem,
                     {g.tipo, static_cast<long long>(g.numero)}, le);
    }
    // A few employers are kept: the pages on view and those around them.
    constexpr size_t kGruposGuardados = 6;
    // At six groups, the least recently used one, at the back, is dropped. A reference returned
    // earlier stays valid only until the next call that has to read.
    if (lidos_.size() >= kGruposGuardados) lidos_.pop_back();
    lidos_.insert(lidos_.begin(), std::move(lido));
    return lidos_.front();
}

std::vector<std::string> TRelTrabalhadores::Celulas(const TLinha& l, const std::string& nomes) const {
    std::string carteira;
    const std::string_view ctps = Texto(l.ctps), serie = Texto(l.serie);
    // Category 5 never shows a work card, nor does a blank card and series. For example, "123" and
    // "45" give "0000123/00045".
    if (l.categoria != 5 && !(ctps.empty() && serie.empty())) carteira = Preenchido(ctps, 7) + "/" + Preenchido(serie, 5);
    const std::string dataMov = Data(l.movimentacao);
    const std::string codigoMov(Texto(l.movimento));
    std::string movimentacao = dataMov;
    // The movement shows the date and the code joined by " - ", or either one alone when the other
    // is blank.
    if (!codigoMov.empty()) movimentacao += (movimentacao.empty() ? "" : " - ") + codigoMov;
    std::string tomador;
    // A service taker of type 1 is shown as a 14-digit CNPJ; any other type as a plain number.
    if (l.tomador > 0) tomador = l.tipoTomador == 1 ? FormataCNPJ(DigitosComZeros(l.tomador, 14)) : std::to_string(l.tomador);
    // The ten texts follow the order of kColunas, which DesenhaFaixa walks by position.
    return {Data(l.admissao),
            l.categoria < 0 ? std::string() : DigitosComZeros(l.categoria, 2),
            l.pis > 0 ? FormataPIS(DigitosComZeros(l.pis, 11)) : std::string(),
            carteira,
            nomes.substr(l.nome, l.tamanhoNome),
            Data(l.opcao),
            movimentacao,
            Data(l.nascimento),
            tomador,
            l.aviso < 0 ? std::string() : std::to_string(l.aviso)};
}

double TRelTrabalhadores::AlturaFaixa(size_t) const { return kAlturaLinha; }

bool TRelTrabalhadores::QuebraAntes(size_t indice) const {
    const size_t g = GrupoDaFaixa(indice);
    // Only a group's first band breaks the page; band 0 is excluded since it already opens the
    // first page.
    return indice > 0 && grupos_[g].inicio == indice;
}

// A fixed height, as the frame requires: the employer line and the column titles.
double TRelTrabalhadores::AlturaTopo(size_t) const { return kAlturaEmpresa + kAlturaTitulos; }

void TRelTrabalhadores::DesenhaTopo(size_t primeira, TPagina& pagina, double y) const {
    const double x = Esquerda();
    // The employer line is printed only when the page has a real band to name.
    if (primeira < faixas_) {
        const TGrupo& e = grupos_[GrupoDaFaixa(primeira)];
        std::string texto;
        if (e.tipo == 0 && e.numero == 0) {
            texto = "SEM VÍNCULO EMPREGATÍCIO";
        } else {
            texto = (e.tipo == 1 ? FormataCNPJ(DigitosComZeros(e.numero, 14)) : std::to_string(e.numero)) + " - " + e.nome;
        }
        pagina.Texto(x, y, 18, 4.5, "EMPRESA:", TFonte{8, true});
        pagina.Texto(x + 18, y, Largura() - 18, 4.5, texto, TFonte{8, true});
    }
    const double yt = y + kAlturaEmpresa;
    double xc = x;
    for (const TColuna& c : kColunas) {
        pagina.Texto(xc, yt, c.largura, 4, c.titulo, TFonte{6.5, true});
        // The titles use the same widths and 1.5 mm gaps as the cells in DesenhaFaixa, so they
        // line up.
        xc += c.largura + kEspaco;
    }
    pagina.Linha(x, yt + kAlturaTitulos - 1.2, Direita(), yt + kAlturaTitulos - 1.2, 0.3);
}

void TRelTrabalhadores::DesenhaFaixa(size_t indice, TPagina& pagina, double y) const {
    const size_t g = GrupoDaFaixa(indice);
    // The reference is used before any other LinhasDoGrupo call, which keeps it valid.
    const TLinhasGrupo& lido = LinhasDoGrupo(g);
    const size_t n = indice - grupos_[g].inicio;
    // The links of an employer changed since the count (not while the report is open in a
    // single-user program): a line missing from them stays blank.
    if (n >= lido.linhas.size()) return;
    const std::vector<std::string> celulas = Celulas(lido.linhas[n], lido.nomes);
    double x = Esquerda();
    size_t i = 0;
    for (const TColuna& c : kColunas) {
        pagina.Texto(x, y, c.largura, kAlturaLinha, celulas[i++], TFonte{7});
        x += c.largura + kEspaco;
    }
}

TResultadoRelatorio TRelTrabalhadores::Imprime(TIbxUtils& db, const TSelecaoTrabalhadores& selecao) {
    auto relatorio = std::make_unique<TRelTrabalhadores>(db, selecao);
    // A report is returned only when Carrega found at least one band; otherwise an informational
    // result is returned.
    if (!relatorio->Carrega()) return TResultadoRelatorio::Vazio("RE0086");
    TResultadoRelatorio r;
    r.documento = std::move(relatorio);
    return r;
}

namespace {

// Builds an error result that carries only the message text, for options refused before any query.
TResultadoRelatorio Recusa(const std::string& codigo, const std::string& valor) {
    TResultadoRelatorio r;
    r.texto = ComporMensagem(codigo, mtErro, {valor}).texto;
    r.erro = true;
    return r;
}

RegistroRelatorio rTrabalhadores(
    {"trabalhadores",
     "relação dos trabalhadores constantes na base, uma página por empregador",
     {{"--empresa", "inscrição (CNPJ ou CEI) de um empregador, repetível; sem ela, todos"},
      {"--ordem", "pis, nome, admissao ou categoria (padrão: pis)"},
      {"--ordem-empresas", "inscricao ou nome (padrão: nome)"}},
     [](const TFiltrosRelatorio& f) {
         TSelecaoTrabalhadores s;
         for (const std::string& e : f.Valores("--empresa")) {
             const std::string digitos = Digitos(e);
             // Only the marks of a typed registration are allowed around its digits.
             const bool marcas = e.find_first_not_of("0123456789./- ") == std::string::npos;
             // An option needs 1 to 14 digits and only these marks, so "12.345.678/0001-90" is
             // accepted and "12a" is refused.
             if (digitos.empty() || digitos.size() > 14 || !marcas) return Recusa("RE0508", e);
             s.inscricoes.push_back(ParaInteiro64(digitos));
         }
         // Without any --empresa, every employer prints and the group of workers without a link is
         // added.
         s.todas = s.inscricoes.empty();
         if (f.Tem("--ordem") && !TRelTrabalhadores::OrdemDoNome(f.Valor("--ordem"), s.ordem))
             return Recusa("RE0509", f.Valor("--ordem"));
         // The employer order defaults to the company name.
         const std::string empresas = f.Valor("--ordem-empresas", "nome");
         if (empresas == "inscricao") s.ordemEmpresa = TOrdemEmpresaRel::Inscricao;
         else if (empresas == "nome") s.ordemEmpresa = TOrdemEmpresaRel::RazaoSocial;
         else return Recusa("RE0510", empresas);
         return TRelTrabalhadores::Imprime(TAplicacao::Instancia().BD(), s);
     }});

}  // namespace

}  // namespace quil
