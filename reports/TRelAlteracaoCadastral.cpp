/*
 * Lists confirmed changes to worker records, grouped by employer. Carrega runs one query sorted by
 * employer, then by worker name. Consecutive rows of one employer are folded into a single
 * TEmpresaRel, and each row is kept as a TLinha that holds the employer's index. The layout
 * methods then ask for a break at each employer change and draw that employer's heading and the
 * column titles at each top. Imprime loads the report and returns "RE0086" when there is no row.
 * The catalogue entry makes it available as "alteracoes-cadastrais".
 */
#include "reports/TRelAlteracaoCadastral.h"

#include "core/Formatacao.h"
#include "core/TAplicacao.h"
#include "core/TIbxUtils.h"
#include "core/Validacao.h"
#include "reports/TextosRelatorio.h"

namespace quil {

namespace {

constexpr double kAlturaLinha = 4.2;
constexpr double kAlturaEmpresa = 10;
constexpr double kAlturaTitulos = 6;
constexpr double kEspaco = 2;

struct TColuna {
    const char* titulo;
    double largura;
};
// The five widths total 269 mm, plus four 2 mm gaps, for 277 mm. DesenhaFaixa pairs these columns
// one-to-one with its five cells, so the two lists must stay the same length.
constexpr TColuna kColunas[] = {
    {"CONTEÚDO ALTERADO", 78}, {"NOVO CONTEÚDO DO CAMPO", 78}, {"PIS/PASEP", 22},
    {"CÓDIGO DO EMPREGADO NA KORVA", 38}, {"EMPREGADO", 53},
};

std::string Aparado(const std::string& s) { return std::string(Apara(s)); }

}  // namespace

TRelAlteracaoCadastral::TRelAlteracaoCadastral(TIbxUtils& db) : db_(db) {
    DefineTituloPreview("Relatório de Alterações Cadastrais");
    DefineTitulo({"RELATÓRIO DE ALTERAÇÕES CADASTRAIS DO TRABALHADOR"});
}

bool TRelAlteracaoCadastral::Carrega() {
    empresas_.clear();
    linhas_.clear();
    // The changes the user confirmed, keeping the registered name.
    const std::string sql =
        "SELECT EMP.NO_RAZAO_SOCIAL, TRAB.NO_EMPREGADO AS DE_CONTEUDO_NOVO, AC.NU_TIPO_INSO_EMPRA, "
        "AC.NU_INSCRICAO, AC.NU_PIS, AC.NU_CATEGORIA, AC.DT_ADMISSAO_VINCULO, AC.NU_TIPO_ALTERACAO, "
        "AC.DE_CONTEUDO_ANTERIOR, AC.IC_CONFIRMACAO, AC.NU_EMPRESA_KORVA_ALT_CADASTRAL, "
        "AC.NU_EMPREGADO_KORVA_ALT_CDSTL "
        "FROM QMDTBG05_ALTERACAO_CADASTRAL AC "
        "INNER JOIN QMDTBG02_EMPRESA EMP "
        "ON EMP.NU_TIPO_INSO_EMPRA = AC.NU_TIPO_INSO_EMPRA AND EMP.NU_INSCRICAO = AC.NU_INSCRICAO "
        "INNER JOIN QMDTBG03_EMPREGADO TRAB ON TRAB.NU_PIS = AC.NU_PIS "
        "WHERE AC.IC_CONFIRMACAO = 'S' "
        "ORDER BY AC.NU_INSCRICAO, AC.NU_TIPO_INSO_EMPRA, TRAB.NO_EMPREGADO, AC.NU_PIS";
    // The rows come sorted by number and then type, so each employer's rows are adjacent. The
    // grouping below depends on that order.
    db_.Percorre(sql, {}, [&](const TConjunto& c) {
        const int tipo = c.FieldByName("NU_TIPO_INSO_EMPRA").AsInteger();
        const int64_t numero = c.FieldByName("NU_INSCRICAO").AsInt64();
        // A new employer starts only when type or number differs from the previous row's. Two
        // employers with the same number but different types therefore stay apart.
        if (empresas_.empty() || empresas_.back().tipo != tipo || empresas_.back().numero != numero) {
            // A Korva code of zero or less is shown blank.
            const int64_t codigo = c.FieldByName("NU_EMPRESA_KORVA_ALT_CADASTRAL").AsInt64();
            empresas_.push_back({tipo, numero, Aparado(c.FieldByName("NO_RAZAO_SOCIAL").AsString()),
                                 codigo > 0 ? std::to_string(codigo) : std::string()});
        }
        TLinha l;
        // The row holds an index rather than a pointer, so later push_backs into empresas_ cannot
        // invalidate it.
        l.empresa = static_cast<uint32_t>(empresas_.size() - 1);
        l.anterior = Aparado(c.FieldByName("DE_CONTEUDO_ANTERIOR").AsString());
        // This is the registered name from TRAB, which the query aliases as DE_CONTEUDO_NOVO. It
        // fills both the new-content column and the employee column.
        l.nome = Aparado(c.FieldByName("DE_CONTEUDO_NOVO").AsString());
        l.pis = c.FieldByName("NU_PIS").AsInt64();
        l.codigoEmpregado = c.FieldByName("NU_EMPREGADO_KORVA_ALT_CDSTL").AsInt64();
        linhas_.push_back(std::move(l));
    });
    // The result is false when no confirmed change exists, and Imprime turns that into "RE0086".
    return !linhas_.empty();
}

double TRelAlteracaoCadastral::AlturaFaixa(size_t) const { return kAlturaLinha; }

bool TRelAlteracaoCadastral::QuebraAntes(size_t indice) const {
    // A break is asked for before the first row of each employer except the first one listed.
    return indice > 0 && linhas_[indice].empresa != linhas_[indice - 1].empresa;
}

// The top has a fixed height whatever its first row is: the employer block plus the column titles.
double TRelAlteracaoCadastral::AlturaTopo(size_t) const { return kAlturaEmpresa + kAlturaTitulos; }

void TRelAlteracaoCadastral::DesenhaTopo(size_t primeira, TPagina& pagina, double y) const {
    const double x = Esquerda();
    // When primeira is past the end, only the column titles are drawn.
    if (primeira < linhas_.size()) {
        const TEmpresaRel& e = empresas_[linhas_[primeira].empresa];
        const TFonte rotulo{8, true};
        pagina.Texto(x, y, 18, 4.5, "EMPRESA:", rotulo);
        pagina.Texto(x + 18, y, Largura() - 18, 4.5, InscricaoCnpjOuDoze(e.tipo, e.numero) + " - " + e.nome, rotulo);
        pagina.Texto(x, y + 4.5, 55, 4.5, "CÓDIGO DA EMPRESA NA KORVA:", rotulo);
        pagina.Texto(x + 55, y + 4.5, 60, 4.5, e.codigoKorva, TFonte{8});
    }
    const double yt = y + kAlturaEmpresa;
    double xc = x;
    for (const TColuna& c : kColunas) {
        pagina.Texto(xc, yt, c.largura, 4, c.titulo, TFonte{7, true});
        xc += c.largura + kEspaco;
    }
    pagina.Linha(x, yt + kAlturaTitulos - 1.2, Direita(), yt + kAlturaTitulos - 1.2, 0.3);
}

void TRelAlteracaoCadastral::DesenhaFaixa(size_t indice, TPagina& pagina, double y) const {
    const TLinha& l = linhas_[indice];
    // The PIS is blank when it is 0. The employee code is always padded to 11 digits, even when it
    // is 0.
    const std::string celulas[] = {l.anterior, l.nome,
                                   l.pis > 0 ? FormataPIS(DigitosComZeros(l.pis, 11)) : std::string(),
                                   DigitosComZeros(l.codigoEmpregado, 11), l.nome};
    double x = Esquerda();
    size_t i = 0;
    for (const TColuna& c : kColunas) {
        pagina.Texto(x, y, c.largura, kAlturaLinha, celulas[i++], TFonte{7.5});
        x += c.largura + kEspaco;
    }
}

TResultadoRelatorio TRelAlteracaoCadastral::Imprime(TIbxUtils& db) {
    // The report keeps a reference to db, so the database object must outlive the returned
    // document.
    auto relatorio = std::make_unique<TRelAlteracaoCadastral>(db);
    if (!relatorio->Carrega()) return TResultadoRelatorio::Vazio("RE0086");
    TResultadoRelatorio r;
    r.documento = std::move(relatorio);
    return r;
}

namespace {

// The entry is registered during static initialisation. Its filters are ignored, and it always
// uses the application's database.
RegistroRelatorio rAlteracoes({"alteracoes-cadastrais", "alterações cadastrais de trabalhadores confirmadas", {},
                               [](const TFiltrosRelatorio&) {
                                   return TRelAlteracaoCadastral::Imprime(TAplicacao::Instancia().BD());
                               }});

}  // namespace

}  // namespace quil
