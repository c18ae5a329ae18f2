/*
 * Builds the employer checking report. Carrega first reads the responsible party into four header
 * strings, then reads every employer in state E or A into TEmpresaRel rows, ordered by name. Each
 * page's top repeats the responsible-party block and the column titles. Each employer is one 4 mm
 * band whose cells come from Celulas in kColunas order. Imprime returns "RE0086" instead of a
 * document when no employer was read.
 */
#include "reports/TRelEmpresas.h"

#include "core/Formatacao.h"
#include "core/TAplicacao.h"
#include "core/TIbxUtils.h"
#include "core/Validacao.h"
#include "registry/TEmpresa.h"
#include "registry/TResponsavel.h"
#include "reports/TextosRelatorio.h"

namespace quil {

namespace {

constexpr double kAlturaCabecalho = 10;
constexpr double kAlturaTitulos = 6;
constexpr double kEspaco = 1.2;
constexpr double kPontos = 6.5;

struct TColuna {
    const char* titulo;
    double largura;
};
// Widths are in mm, in the order Celulas returns its cells. They add up to 265 mm; with kEspaco
// after each of the first ten columns, the last column ends 277 mm right of Esquerda().
constexpr TColuna kColunas[] = {
    {"EMPRESA", 56}, {"ENDEREÇO", 54}, {"INSCRIÇÃO", 27}, {"BAIRRO", 30}, {"CIDADE", 29}, {"CNAE", 11},
    {"UF", 5},       {"FPAS", 7},      {"SIMPLES", 11},   {"TELEFONE", 21}, {"CEP", 14},
};

std::string Aparado(const std::string& s) { return std::string(Apara(s)); }

}  // namespace

TRelEmpresas::TRelEmpresas(TIbxUtils& db) : db_(db) {
    DefineTituloPreview("Relatório de Empresas");
    DefineTitulo({"RELATÓRIO PARA CONFERÊNCIA", "RELAÇÃO DAS EMPRESAS CONSTANTES NA BASE"});
}

std::string TRelEmpresas::Telefone(const std::string& ddd, const std::string& telefone) {
    const std::string d = Aparado(ddd), t = Aparado(telefone);
    // An empty or "0" area code leaves only the number. Otherwise the area code is padded to four
    // digits, so "21" and "22334455" give "(0021) 22334455".
    if (d.empty() || d == "0") return t;
    return "(" + DigitosComZeros(NumeroDoTexto(d), 4) + ") " + t;
}

std::vector<std::string> TRelEmpresas::Celulas(const TEmpresaRel& e) {
    return {e.razao,
            e.logradouro,
            e.tipo == 1 ? FormataCNPJ(DigitosComZeros(e.numero, 14)) : DigitosComZeros(e.numero, 12),
            e.bairro,
            e.cidade,
            e.cnae,
            e.uf,
            e.fpas,
            e.simples,
            Telefone(e.ddd, e.telefone),
            e.cep > 0 ? FormataMascara(DigitosComZeros(e.cep, 8), "00.000-000;0; ") : std::string()};
}

bool TRelEmpresas::Carrega() {
    empresas_.clear();
    TResponsavel r(db_);
    // Only the first row of this query is used. With no row, the header strings stay as they were,
    // which is empty on a new object.
    auto resp = db_.Query(r.ClausulaSelect() + " " + r.ClausulaFrom() + " WHERE EMP.IC_ESTADO_EMPRESA IN ('R', 'A')");
    if (!resp->IsEmpty()) {
        const int tipo = resp->FieldByName("NU_TIPO_INSO_EMPRA").AsInteger();
        const int64_t numero = resp->FieldByName("NU_INSCRICAO").AsInt64();
        responsavel_ = (tipo == 1 ? FormataCNPJ(DigitosComZeros(numero, 14)) : DigitosComZeros(numero, 12)) + " - " +
                       Aparado(resp->FieldByName("NO_RAZAO_SOCIAL").AsString());
        contato_ = Aparado(resp->FieldByName("NO_CONTATO").AsString());
        telefone_ = Telefone(resp->FieldByName("NU_DDD").AsString(), resp->FieldByName("NU_TELEFONE").AsString());
        internet_ = Aparado(resp->FieldByName("CO_ENDERECO_VIRTUAL_CONTATO").AsString());
    }
    // The employers as the employer list gives them: roles E and A, by name, type, number.
    TEmpresa consulta(db_);
    db_.Percorre(consulta.ClausulaSelect() + " " + consulta.ClausulaFrom() +
                     " WHERE EMP.IC_ESTADO_EMPRESA IN ('E', 'A')"
                     " ORDER BY EMP.NO_RAZAO_SOCIAL, EMP.NU_TIPO_INSO_EMPRA, EMP.NU_INSCRICAO",
                 {}, [&](const TConjunto& c) {
                     TEmpresaRel e;
                     e.tipo = c.FieldByName("NU_TIPO_INSO_EMPRA").AsInteger();
                     e.numero = c.FieldByName("NU_INSCRICAO").AsInt64();
                     e.simples = c.FieldByName("SIMPLES").AsString();
                     e.uf = Aparado(c.FieldByName("SG_UF").AsString());
                     e.cnae = c.FieldByName("NU_IBGE").AsString();
                     e.fpas = c.FieldByName("FPAS").AsString();
                     e.logradouro = Aparado(c.FieldByName("DE_LOGRADOURO").AsString());
                     e.bairro = Aparado(c.FieldByName("NO_BAIRRO").AsString());
                     e.cep = c.FieldByName("NU_CEP").AsInt64();
                     e.cidade = Aparado(c.FieldByName("NO_LOCALIDADE").AsString());
                     e.ddd = c.FieldByName("NU_DDD").AsString();
                     e.telefone = c.FieldByName("NU_TELEFONE").AsString();
                     e.razao = Aparado(c.FieldByName("NO_RAZAO_SOCIAL").AsString());
                     empresas_.push_back(std::move(e));
                 });
    // The result depends only on the employers; a missing responsible party still lets the report
    // print.
    return !empresas_.empty();
}

double TRelEmpresas::AlturaFaixa(size_t) const { return 4; }

double TRelEmpresas::AlturaTopo(size_t) const { return kAlturaCabecalho + kAlturaTitulos; }

void TRelEmpresas::DesenhaTopo(size_t, TPagina& pagina, double y) const {
    // Header labels are bold 7.5 pt, and the second header line sits 4.5 mm below the first.
    const TFonte rotulo{7.5, true}, valor{7.5};
    const double x = Esquerda();
    pagina.Texto(x, y, 28, 4, "RESPONSÁVEL:", rotulo);
    pagina.Texto(x + 28, y, 150, 4, responsavel_, valor);
    pagina.Texto(x, y + 4.5, 28, 4, "NOME CONTATO:", rotulo);
    pagina.Texto(x + 28, y + 4.5, 50, 4, contato_, valor);
    pagina.Texto(x + 82, y + 4.5, 18, 4, "TELEFONE:", rotulo);
    pagina.Texto(x + 100, y + 4.5, 34, 4, telefone_, valor);
    pagina.Texto(x + 138, y + 4.5, 18, 4, "INTERNET:", rotulo);
    pagina.Texto(x + 156, y + 4.5, Largura() - 156, 4, internet_, valor);

    // Column titles start kAlturaCabecalho below the header lines. Their rule lies 4.8 mm under
    // them, inside the 16 mm that AlturaTopo reserves.
    const double yt = y + kAlturaCabecalho;
    double xc = x;
    for (const TColuna& c : kColunas) {
        pagina.Texto(xc, yt, c.largura, 4, c.titulo, TFonte{6.5, true});
        xc += c.largura + kEspaco;
    }
    pagina.Linha(x, yt + kAlturaTitulos - 1.2, Direita(), yt + kAlturaTitulos - 1.2, 0.3);
}

void TRelEmpresas::DesenhaFaixa(size_t indice, TPagina& pagina, double y) const {
    // Celulas must give exactly one cell per kColunas entry, in the same order, because the cells
    // are taken by a running index.
    const std::vector<std::string> celulas = Celulas(empresas_[indice]);
    double x = Esquerda();
    size_t i = 0;
    for (const TColuna& c : kColunas) {
        pagina.Texto(x, y, c.largura, 4, celulas[i++], TFonte{kPontos});
        x += c.largura + kEspaco;
    }
}

TResultadoRelatorio TRelEmpresas::Imprime(TIbxUtils& db) {
    auto relatorio = std::make_unique<TRelEmpresas>(db);
    // The report is moved into the result only when Carrega found employers.
    if (!relatorio->Carrega()) return TResultadoRelatorio::Vazio("RE0086");
    TResultadoRelatorio r;
    r.documento = std::move(relatorio);
    return r;
}

namespace {

// Registered as "empresas" with no options; the filters are ignored.
RegistroRelatorio rEmpresas({"empresas", "relação das empresas constantes na base, para conferência", {},
                             [](const TFiltrosRelatorio&) { return TRelEmpresas::Imprime(TAplicacao::Instancia().BD()); }});

}  // namespace

}  // namespace quil
