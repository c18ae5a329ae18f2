/*
 * Prints employer guides as bank collection forms. Monta turns the query window's list into guide
 * data read from the database, and each page then draws one guide twice through Via: the company
 * copy on top and the bank copy below a dashed cut line. Each TGuia carries the list's total and
 * worker count beside the fields copied from the database, so drawing a page needs no further
 * query. The bank logo is looked up once when the document is made and can be replaced afterwards
 * with DefineLogoBanco.
 */
#include "reports/TRelGuiaTotalizadora.h"

#include <filesystem>
#include <map>

#include "core/Formatacao.h"
#include "core/TAplicacao.h"
#include "core/Validacao.h"
#include "guides/CodigoBarras.h"
#include "guides/TGuiaEmpresa.h"
#include "reports/DesenhoCodigoBarras.h"

namespace quil {

namespace {

// Geometry of one copy, in millimetres from its top.
constexpr double kAlturaCabecalho = 16;
constexpr double kAlturaCampo = 10;
constexpr double kLarguraEsquerda = 125;  // left column of fields; the right one takes the rest
// Height of each copy's frame. The authentication box and the bars must end inside it.
constexpr double kAlturaVia = 104;
// With these tops and a 104 mm copy, the dashed cut line falls at (12 + 104 + 158) / 2 = 137 mm.
constexpr double kTopoVias[2] = {12, 158};  // company copy, bank copy
constexpr double kRecuoBarras = 4;          // quiet zone before the bars (ten narrow bars need 2.54)

}  // namespace

// The logo path is resolved here, once. A file that is absent at this point leaves the bank copy
// without a logo unless DefineLogoBanco is called later.
TRelGuiaTotalizadora::TRelGuiaTotalizadora(std::vector<TGuia> guias)
    : guias_(std::move(guias)), logoBanco_(LogoBancoPadrao()) {
    DefineTituloPreview("Guia de Recolhimento");
}

std::string TRelGuiaTotalizadora::TituloGuia() { return "ZEVO - Guia de Recolhimento FGTS Rescisório"; }

std::string TRelGuiaTotalizadora::LogoBancoPadrao() {
    const std::string programa = TAplicacao::Instancia().Pastas().programa;
    // With no program folder known, there is no logo and no filesystem lookup.
    if (programa.empty()) return {};
    const std::string arquivo = TAplicacao::Instancia().Pastas().Quil() + "_img/FGTS.bmp";
    std::error_code ec;
    // The error_code overload turns a filesystem failure into "no logo" instead of an exception.
    return std::filesystem::is_regular_file(arquivo, ec) ? arquivo : std::string();
}

TResultadoRelatorio TRelGuiaTotalizadora::Monta(TIbxUtils& db, const TListaDadoEmpresa& lista,
                                                const std::string& ordem) {
    // linhas keeps the list's order and any repeats for the load. porLinha maps each trimmed line
    // to its list entry, and emplace keeps the first entry when a line repeats.
    std::vector<std::string> linhas;
    std::map<std::string, TDadoEmpresa> porLinha;
    for (const TDadoEmpresa& d : lista) {
        const std::string linha(Apara(d.linha));
        // Blank lines are skipped, so a list of only blank lines ends with GR0087.
        if (linha.empty()) continue;
        linhas.push_back(linha);
        porLinha.emplace(linha, d);
    }
    if (linhas.empty()) return TResultadoRelatorio::Vazio("GR0087");
    TGuiaEmpresa guia(db);
    // A failed load answers GR0144, with the extra flag set, rather than the empty-list code.
    if (!guia.CarregaGuias(linhas, ordem)) return TResultadoRelatorio::Vazio("GR0144", true);
    std::vector<TGuia> guias;
    for (guia.PrimeiroRegistro(); !guia.Fim(); guia.ProximoRegistro()) {
        // operator[] gives a zeroed TDadoEmpresa (total 0, 0 workers) when the loaded line is not
        // a trimmed key of the list. The line is then taken from the database row.
        TGuia g{TDadosGuiaEmpresa::De(guia), porLinha[guia.LinhaDigitavel]};
        g.dado.linha = guia.LinhaDigitavel;
        guias.push_back(std::move(g));
    }
    // Lines that match no guide in the database also end with GR0087.
    if (guias.empty()) return TResultadoRelatorio::Vazio("GR0087");
    TResultadoRelatorio r;
    r.documento = std::make_unique<TRelGuiaTotalizadora>(std::move(guias));
    return r;
}

TPagina TRelGuiaTotalizadora::Pagina(int indice) const {
    TPagina pagina;
    // An index outside the guides gives a blank page.
    if (indice < 0 || indice >= Paginas()) return pagina;
    const TGuia& g = guias_[static_cast<size_t>(indice)];
    Via(pagina, kTopoVias[0], g, false);
    // Where the two copies are cut apart.
    const double corte = (kTopoVias[0] + kAlturaVia + kTopoVias[1]) / 2;
    // Dashes 2 mm long every 4 mm across the printable width.
    for (double x = Margem(); x < Margem() + Largura(); x += 4) pagina.Linha(x, corte, x + 2, corte, 0.15);
    Via(pagina, kTopoVias[1], g, true);
    return pagina;
}

void TRelGuiaTotalizadora::Via(TPagina& p, double y0, const TGuia& g, bool banco) const {
    const TDadosGuiaEmpresa& d = g.guia;
    const double x0 = Margem();
    const double largura = Largura();
    const double direita = x0 + largura;
    p.Retangulo(x0, y0, largura, kAlturaVia, 0.3);

    // Heading: logo, title, copy, generation and version.
    if (banco) {
        // Only the bank copy depends on the optional logo file. The company copy always shows the
        // program's logo.
        if (!logoBanco_.empty()) p.Imagem(x0 + 2, y0 + 2, 28, 12, logoBanco_);
    } else {
        p.Imagem(x0 + 2, y0 + 2, 28, 12, kLogoPrograma);
    }
    p.Texto(x0 + 33, y0 + 2, largura - 33 - 40, 6, TituloGuia(), TFonte{11, true}, Alinhamento::Centro);
    p.Texto(direita - 40, y0 + 2, 38, 6, banco ? "Via Banco" : "Via Empresa", TFonte{10, true}, Alinhamento::Direita);
    p.Texto(x0 + 33, y0 + 9, 60, 4, "Gerada em " + FormataDataHora("dd/mm/yyyy hh:nn:ss", emissao_), TFonte{7});
    p.Texto(x0 + 95, y0 + 9, largura - 97, 4, "Versão do Aplicativo: " + versao_, TFonte{7}, Alinhamento::Direita);
    p.Linha(x0, y0 + kAlturaCabecalho, direita, y0 + kAlturaCabecalho, 0.3);

    // The fields: two columns of boxes.
    const double yc = y0 + kAlturaCabecalho + 2;
    const double xe = x0;
    const double xd = x0 + kLarguraEsquerda;
    const double ld = largura - kLarguraEsquerda;
    const double h = kAlturaCampo;
    // The hyphen appears when either part exists. For example, DDD "61" with no number prints
    // "61-", and both empty print nothing.
    const std::string contato = d.ddd.empty() && d.telefone.empty() ? std::string() : d.ddd + "-" + d.telefone;
    Campo(p, xe, yc, kLarguraEsquerda, h, "01 - Razão social/Nome", d.razaoSocial);
    Campo(p, xd, yc, ld, h, "02 - CNPJ/CEI", InscricaoGuia(d.tipo, d.inscricao));
    Campo(p, xe, yc + h, kLarguraEsquerda, h, "03 - Endereço (logradouro, nº, andar, apartamento)", d.logradouro);
    Campo(p, xd, yc + h, ld, h, "04 - Contato/DDD/telefone", contato);
    Campo(p, xe, yc + 2 * h, 30, h, "05 - CEP", CepGuia(d.cep));
    Campo(p, xe + 30, yc + 2 * h, kLarguraEsquerda - 30, h, "06 - Bairro/distrito", d.bairro);
    Campo(p, xd, yc + 2 * h, ld, h, "11- Identificador", IdentificadorDaLinha(d.linha));
    Campo(p, xe, yc + 3 * h, 80, h, "07 - Município", d.cidade);
    Campo(p, xe + 80, yc + 3 * h, 15, h, "08 - UF", d.uf);
    Campo(p, xe + 95, yc + 3 * h, 15, h, "09 - FPAS", d.fpas);
    Campo(p, xe + 110, yc + 3 * h, 15, h, "10 - Simples", std::to_string(d.simples));
    Campo(p, xd, yc + 3 * h, ld, h, "12- Total a Recolher", FormataValor(g.dado.total), Alinhamento::Direita);
    Campo(p, xd, yc + 4 * h, 35, h, "13- Data de Validade =", DataTela(d.recolhimento));
    Campo(p, xd + 35, yc + 4 * h, ld - 35, h, "14 - Qtde Trabalhadores", std::to_string(g.dado.trabalhadores),
          Alinhamento::Direita);
    p.Texto(xe, yc + 4 * h + 3, kLarguraEsquerda, 5, "Atenção: não receber após Validade", TFonte{9, true},
            Alinhamento::Centro);

    // Typeable line, barcode and the bank's authentication.
    const double yl = yc + 5 * h + 2;
    p.Texto(x0 + kRecuoBarras, yl, kLarguraEsquerda - kRecuoBarras, 6, LinhaDigitavelImpressa(d.linha),
            TFonte{11, true, false, true});
    p.Texto(x0 + kRecuoBarras, yl + 7, 60, 3.5, "Código de Barras", TFonte{6});
    const QSizeF barras = TamanhoCodigoBarrasMm();
    p.CodigoBarras(x0 + kRecuoBarras, yl + 11, barras.width(), barras.height(), BarrasDaLinha(d.linha));
    // The authentication box runs from yl + 5 to 3 mm above the copy's bottom edge: 104 − 75 − 3 =
    // 26 mm high.
    p.Retangulo(xd, yl + 5, ld, kAlturaVia - (yl + 5 - y0) - 3, 0.2);
    p.Texto(xd + 1, yl + 5.5, ld - 2, 3, "Autenticação mecânica", TFonte{5.5});
}

}  // namespace quil
