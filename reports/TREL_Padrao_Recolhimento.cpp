/*
 * Builds worker receipts of termination deposits. Each Monta overload gathers TComprovante pairs:
 * the worker guide data, loaded through TGuiaTrabalhador, and the employer guide data of the same
 * line, loaded through TGuiaEmpresa. The list then goes to the report, which draws one page per
 * pair in Pagina. Whenever a guide load fails, the result is "GR0144". The list-based overloads
 * give "GR0087" when nothing was gathered. Pagina lays the page out downwards, in millimetres:
 * heading, employer, worker, amounts table and, once settled, payment.
 */
#include "reports/TREL_Padrao_Recolhimento.h"

#include <cstdio>
#include <map>

#include "core/Formatacao.h"
#include "core/Validacao.h"
#include "guides/TGuiaEmpresa.h"
#include "registry/TTrabalhador.h"

namespace quil {

namespace {

constexpr double kLinha = 5.5;      // one row of label and value
constexpr double kAlturaSecao = 6;  // a section's heading

// Pads with leading zeros to the given width, so "42" at width 3 becomes "042". Longer strings are
// returned unchanged.
std::string ComZeros(const std::string& digitos, size_t largura) {
    return digitos.size() >= largura ? digitos : std::string(largura - digitos.size(), '0') + digitos;
}

// Two digits with a leading zero, so 7 becomes "07". Larger values keep all their digits, and the
// 16-byte buffer holds any int.
std::string DuasCasas(int n) {
    char b[16];
    std::snprintf(b, sizeof b, "%02d", n);
    return b;
}

// A section's heading: a grey band across the page.
double Secao(TPagina& p, double x, double y, double largura, const std::string& titulo) {
    // The band is one millimetre shorter than the step returned, which leaves a gap before the
    // first row under it.
    p.Retangulo(x, y, largura, kAlturaSecao - 1, 0.2, true);
    p.Texto(x + 2, y + 0.5, largura - 4, kAlturaSecao - 2, titulo, TFonte{9, true});
    return y + kAlturaSecao;
}

// A label and its value side by side.
void Par(TPagina& p, double x, double y, double largura, double larguraRotulo, const std::string& rotulo,
         const std::string& valor) {
    p.Texto(x, y, larguraRotulo, kLinha, rotulo, TFonte{7.5, true});
    p.Texto(x + larguraRotulo, y, largura - larguraRotulo, kLinha, valor, TFonte{8});
}

// ok carries the load result. The fields are filled only when the load worked and found a row;
// otherwise d keeps its defaults. The line is set in either case, so the heading can still show an
// identifier.
TDadosGuiaEmpresa CarregaEmpresa(TIbxUtils& db, const std::string& linha, bool& ok) {
    TGuiaEmpresa guia(db);
    guia.LinhaDigitavel = linha;
    ok = guia.CarregaGuia();
    TDadosGuiaEmpresa d;
    if (ok && guia.QuantidadeRegistros() > 0) d = TDadosGuiaEmpresa::De(guia);
    d.linha = linha;
    return d;
}

}  // namespace

TREL_Padrao_Recolhimento::TREL_Padrao_Recolhimento(std::vector<TComprovante> comprovantes)
    : comprovantes_(std::move(comprovantes)) {
    DefineTituloPreview("Comprovante do Trabalhador");
}

std::string TREL_Padrao_Recolhimento::TituloComprovante(const TDadosGuiaEmpresa& empresa) {
    // Any positive settlement date counts as settled.
    return empresa.quitacao > 0 ? "Comprovante do Trabalhador de Recolhimento FGTS Rescisório"
                                : "Demonstrativo do Trabalhador de Recolhimento FGTS Rescisório";
}

std::string TREL_Padrao_Recolhimento::BancoAgencia(const std::string& banco, const std::string& agencia) {
    const std::string a = Digitos(agencia);
    // A dash goes before the agency's last digit, and the result is padded to six characters. For
    // example, "123" becomes "12-3" and then "0012-3". Bank "1" gives "001", so the whole result
    // is "001/0012-3". An agency with no digits becomes "000000".
    const std::string comTraco = a.empty() ? std::string() : a.substr(0, a.size() - 1) + "-" + a.substr(a.size() - 1);
    return ComZeros(Digitos(banco), 3) + "/" + ComZeros(comTraco, 6);
}

TResultadoRelatorio TREL_Padrao_Recolhimento::Monta(TIbxUtils& db, TGuiaTrabalhador& carregada) {
    bool ok = true;
    std::vector<TComprovante> c;
    // The employer guide is found through the already loaded worker guide's own line. A missing
    // employer guide only leaves its fields at their defaults; it does not turn into "GR0087".
    TDadosGuiaEmpresa empresa = CarregaEmpresa(db, carregada.LinhaDigitavel, ok);
    if (!ok) return TResultadoRelatorio::Vazio("GR0144", true);
    c.push_back({std::move(empresa), TDadosGuiaTrabalhador::De(carregada)});
    TResultadoRelatorio r;
    r.documento = std::make_unique<TREL_Padrao_Recolhimento>(std::move(c));
    return r;
}

namespace {

// The receipts of one line appended to the list; false when the database failed.
bool AcrescentaLinha(TIbxUtils& db, const std::string& linha, const std::vector<ChaveGuiaTrabalhador>* chaves,
                     int64_t pis, const std::string& ordem, std::vector<TREL_Padrao_Recolhimento::TComprovante>& c) {
    TGuiaTrabalhador guia(db);
    guia.LinhaDigitavel = linha;
    if (!(chaves ? guia.CarregaGuiasEmpresa(*chaves, ordem) : guia.CarregaGuiasEmpresa(ordem))) return false;
    // A line with no worker guides is not a failure: nothing is added, and the caller goes on to
    // its other lines.
    if (guia.QuantidadeRegistros() == 0) return true;
    bool ok = true;
    // The employer data is loaded once per line and copied into every receipt of that line.
    const TDadosGuiaEmpresa empresa = CarregaEmpresa(db, linha, ok);
    if (!ok) return false;
    for (guia.PrimeiroRegistro(); !guia.Fim(); guia.ProximoRegistro()) {
        // The PIS filter is applied in memory, after all guides of the line have been loaded; 0
        // keeps every worker.
        if (pis > 0 && guia.Trabalhador().PisNumero() != pis) continue;
        c.push_back({empresa, TDadosGuiaTrabalhador::De(guia)});
    }
    return true;
}

TResultadoRelatorio Resultado(std::vector<TREL_Padrao_Recolhimento::TComprovante> c) {
    if (c.empty()) return TResultadoRelatorio::Vazio("GR0087");
    TResultadoRelatorio r;
    r.documento = std::make_unique<TREL_Padrao_Recolhimento>(std::move(c));
    return r;
}

}  // namespace

TResultadoRelatorio TREL_Padrao_Recolhimento::Monta(TIbxUtils& db, const std::string& linha,
                                                    const std::vector<ChaveGuiaTrabalhador>* chaves,
                                                    const std::string& ordem) {
    std::vector<TComprovante> c;
    // The line is trimmed before it is looked up, and no PIS filter applies here.
    if (!AcrescentaLinha(db, std::string(Apara(linha)), chaves, 0, ordem, c))
        return TResultadoRelatorio::Vazio("GR0144", true);
    return Resultado(std::move(c));
}

TResultadoRelatorio TREL_Padrao_Recolhimento::Monta(TIbxUtils& db, const std::vector<std::string>& linhas,
                                                    int64_t pis, const std::string& ordem) {
    std::vector<TComprovante> c;
    // The first failing line ends the whole run, and the receipts already gathered are dropped.
    for (const std::string& l : linhas)
        if (!AcrescentaLinha(db, std::string(Apara(l)), nullptr, pis, ordem, c))
            return TResultadoRelatorio::Vazio("GR0144", true);
    return Resultado(std::move(c));
}

TPagina TREL_Padrao_Recolhimento::Pagina(int indice) const {
    TPagina p;
    // An index out of range gives an empty page instead of an exception.
    if (indice < 0 || indice >= Paginas()) return p;
    const TComprovante& c = comprovantes_[static_cast<size_t>(indice)];
    const TDadosGuiaEmpresa& e = c.empresa;
    const TDadosGuiaTrabalhador& t = c.trabalhador;
    const double x0 = Margem();
    const double l = Largura();
    // The second column of label/value pairs starts at 62% of the usable width.
    const double meio = x0 + l * 0.62;
    const double direita = x0 + l;

    // Heading.
    p.Imagem(x0, 10, 28, 12, kLogoPrograma);
    p.Texto(x0 + 30, 11, l - 30, 6, TituloComprovante(e), TFonte{11, true}, Alinhamento::Centro);
    p.Texto(x0 + 30, 18, 95, 4, "Versão do Aplicativo: " + versao_, TFonte{7});
    p.Texto(direita - 62, 18, 22, 4, "Identificador:", TFonte{7.5, true});
    // The employer guide's line is preferred; the worker guide's line is used only when the
    // employer line is empty.
    p.Texto(direita - 40, 18, 40, 4, IdentificadorDaLinha(e.linha.empty() ? t.linha : e.linha), TFonte{8});
    p.Linha(x0, 24, direita, 24, 0.4);

    // Employer.
    double y = Secao(p, x0, 27, l, "Dados do Empregador");
    Par(p, x0, y, meio - x0, 22, "Razão Social:", e.razaoSocial);
    Par(p, meio, y, direita - meio, 18, "CNPJ/CEI:", InscricaoGuia(e.tipo, e.inscricao));
    y += kLinha;
    Par(p, x0, y, meio - x0, 22, "Logradouro:", e.logradouro);
    Par(p, meio, y, direita - meio, 18, "Bairro:", e.bairro);
    y += kLinha;
    Par(p, x0, y, 45, 10, "CEP: ", CepGuia(e.cep));
    Par(p, x0 + 45, y, meio - x0 - 45, 13, "Cidade:", e.cidade);
    Par(p, meio, y, direita - meio, 18, "UF:", e.uf);
    y += kLinha;
    Par(p, x0, y, 45, 12, "FPAS: ", e.fpas);
    Par(p, x0 + 45, y, meio - x0 - 45, 15, "Simples: ", std::to_string(e.simples));
    Par(p, meio, y, direita - meio, 18, "CNAE:", e.cnae);
    y += kLinha;
    // A zero service-taker registration leaves the value blank.
    const std::string tomador =
        t.inscricaoTomador == 0 ? std::string() : InscricaoGuia(t.tipoTomador, std::to_string(t.inscricaoTomador));
    Par(p, x0, y, l, 45, "CNPJ/CEI Tomador de serviço: ", tomador);
    y += kLinha + 3;

    // Worker.
    y = Secao(p, x0, y, l, "Dados do Trabalhador");
    Par(p, x0, y, meio - x0, 22, "Nome:", t.nome);
    Par(p, meio, y, direita - meio, 18, "PIS/PASEP:", FormataPIS(t.pis));
    y += kLinha;
    Par(p, x0, y, 40, 16, "Admissão:", DataTela(t.admissao));
    Par(p, x0 + 40, y, 35, 17, "Categoria:", DuasCasas(t.categoria));
    Par(p, x0 + 75, y, 58, 28, "Data Nascimento:", DataTela(t.nascimento));
    Par(p, x0 + 133, y, l - 133, 20, "Data Opcão:", DataTela(t.opcao));
    y += kLinha;
    // The CTPS is left blank when its digits read as zero. Otherwise the number gets seven digits
    // and the series five, so "123" and "45" give "0000123/00045".
    const std::string ctps = ParaInteiro64(Digitos(t.ctps)) == 0
                                 ? std::string()
                                 : ComZeros(Digitos(t.ctps), 7) + "/" + ComZeros(Digitos(t.serieCtps), 5);
    Par(p, x0, y, 40, 10, "CTPS:", ctps);
    std::string movimentacao = DataTela(t.movimentacao);
    if (!t.codigoMovimentacao.empty()) movimentacao += " - " + t.codigoMovimentacao;
    Par(p, x0 + 40, y, 58, 24, "Movimentação:", movimentacao);
    Par(p, x0 + 98, y, 35, 22, "Aviso Prévio: ", std::to_string(t.avisoPrevio));
    // A zero dissídio date leaves the value blank instead of showing a formatted zero.
    Par(p, x0 + 133, y, l - 133, 27, "Dissídio/Acordo:", t.dissidio > 0 ? DataTela(t.dissidio) : std::string());
    y += kLinha + 3;

    // Amounts: a column per component.
    y = Secao(p, x0, y, l, "Informações Financeiras");
    // There is a 40 mm label column, and the rest is split into four equal component columns. For
    // example, a usable width of 190 gives 37.5 mm per column.
    const double lr = 40;
    const double lc = (l - lr) / 4;
    const char* const cabecalhos[4][2] = {
        {"Mês Anterior a", "Rescisão"}, {"Mês Rescisão", ""}, {"Aviso Prévio", "Indenizado"}, {"Multa Rescisória", ""}};
    for (int i = 0; i < 4; ++i) {
        const double x = x0 + lr + i * lc;
        p.Texto(x, y, lc - 2, 4, cabecalhos[i][0], TFonte{7.5, true}, Alinhamento::Direita);
        // The second heading line is drawn only where one exists, so "Mês Rescisão" and "Multa
        // Rescisória" stay on a single line.
        if (*cabecalhos[i][1]) p.Texto(x, y + 4, lc - 2, 4, cabecalhos[i][1], TFonte{7.5, true}, Alinhamento::Direita);
    }
    // Nine millimetres clears both 4 mm heading lines before the rule.
    y += 9;
    p.Linha(x0, y - 0.5, direita, y - 0.5, 0.2);
    struct Linha {
        const char* rotulo;
        double (*valor)(const TDadosGuiaTrabalhador&, size_t);
    };
    // Each row pairs a label with a function that picks component i's amount. "Encargos" shows the
    // sum of the fine and the contribution fine, and the first row reads the bases rather than the
    // components.
    const Linha linhas[] = {
        {"Remuneração/Saldo", [](const TDadosGuiaTrabalhador& d, size_t i) { return d.bases[i]; }},
        {"Depósito", [](const TDadosGuiaTrabalhador& d, size_t i) { return d.componentes[i].deposito; }},
        {"JAM", [](const TDadosGuiaTrabalhador& d, size_t i) { return d.componentes[i].jam; }},
        {"Encargos",
         [](const TDadosGuiaTrabalhador& d, size_t i) {
             return d.componentes[i].multa + d.componentes[i].multaContribuicao;
         }},
        {"Contrib.Social", [](const TDadosGuiaTrabalhador& d, size_t i) { return d.componentes[i].contribuicao; }},
    };
    for (const Linha& linha : linhas) {
        p.Texto(x0 + 2, y, lr - 2, kLinha, linha.rotulo, TFonte{7.5, true});
        for (size_t i = 0; i < 4; ++i)
            p.Texto(x0 + lr + static_cast<double>(i) * lc, y, lc - 2, kLinha, FormataValor(linha.valor(t, i)),
                    TFonte{8}, Alinhamento::Direita);
        y += kLinha;
    }
    // The worker's value adds deposit and JAM over every component; the employer's value also adds
    // both fines and the contribution. For example, deposit 100, JAM 2, fine 5, contribution 10
    // and contribution fine 1 give 102 and 118. The bases enter neither total.
    double trabalhador = 0, empresa = 0;
    for (const TValoresComponente& v : t.componentes) {
        trabalhador += v.deposito + v.jam;
        empresa += v.deposito + v.jam + v.multa + v.contribuicao + v.multaContribuicao;
    }
    y += 3;
    p.Linha(x0, y - 1.5, direita, y - 1.5, 0.2);
    Par(p, x0, y, 80, 30, "Valor Trabalhador: ", FormataValor(trabalhador));
    p.Texto(x0 + 80, y, l - 80, kLinha, "Cabe ao trabalhador os valores de Depósito e JAM", TFonte{7, false, true});
    y += kLinha;
    Par(p, x0, y, 90, 45, "Valor Devido pela Empresa: ", FormataValor(empresa));
    y += kLinha + 3;

    // Payment, once the fund operator reports the guide settled.
    if (e.quitacao > 0) {
        y = Secao(p, x0, y, l, "Informações de Pagamento da Guia");
        Par(p, x0, y, l / 2, 24, "Banco/Agência:", BancoAgencia(e.banco, e.agencia));
        Par(p, x0 + l / 2, y, l / 2, 28, "Data de Quitação:", DataTela(e.quitacao));
    }
    return p;
}

}  // namespace quil
