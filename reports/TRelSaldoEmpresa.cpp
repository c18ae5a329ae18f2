/*
 * Builds the landscape employer balance statement. Imprime loads the employer and its accounts in
 * the requested order, copies each account into a TConta row and hands the rows to a new
 * TRelSaldoEmpresa, which keeps only those rows and the employer's heading text. The frame then
 * asks for one two-line band per account. DesenhaTopo repeats the employer lines and the column
 * headings at the top of every page. A registration entry exposes the report as "saldo-empresa"
 * with its employer, order and direction options.
 */
#include "reports/TRelSaldoEmpresa.h"

#include "core/Formatacao.h"
#include "registry/TContaEmpregado.h"
#include "registry/TEmpresa.h"
#include "reports/FormatosRelatorio.h"
#include "core/TAplicacao.h"

namespace quil {

namespace {

// Columns of the second line of each account (landscape body from 10 to 287 mm).
constexpr double kXConta = 10, kLConta = 50;
// Each column starts 2 mm past the end of the one before (10 + 50 + 2 = 62, 62 + 32 + 2 = 96), and
// the balance column ends at 207 + 80 = 287, the right edge of the body.
constexpr double kXPis = 62, kLPis = 32;
constexpr double kXAdmissao = 96, kLAdmissao = 26;
constexpr double kXCategoria = 124, kLCategoria = 22;
constexpr double kXJuros = 148, kLJuros = 28;
constexpr double kXSaldo = 207, kLSaldo = 80;
// Two employer lines and two heading lines of 4.2 mm plus 3 mm of rules, 19.8 mm in all. The last
// rule DesenhaTopo draws lies at y + 18.1, inside this height, which the frame reserves on each
// page.
constexpr double kAlturaTopo = 4 * 4.2 + 3;

}  // namespace

// The order text comes only from this fixed list of column names, with PIS as the starting value;
// for example Saldo with decrescente gives "VR_SALDO_RESCISORIO DESC ".
std::string TRelSaldoEmpresa::TextoOrdem(TOrdemSaldo ordem, bool decrescente) {
    const char* coluna = "NU_PIS";
    switch (ordem) {
    case TOrdemSaldo::Pis: break;
    case TOrdemSaldo::Nome: coluna = "NO_EMPREGADO"; break;
    case TOrdemSaldo::Admissao: coluna = "DT_ADMISSAO_VINCULO"; break;
    case TOrdemSaldo::Saldo: coluna = "VR_SALDO_RESCISORIO"; break;
    }
    return std::string(coluna) + (decrescente ? " DESC " : " ASC ");
}

TResultadoRelatorio TRelSaldoEmpresa::Imprime(TIbxUtils& db, int tipo, int64_t numero, TOrdemSaldo ordem,
                                              bool decrescente) {
    TEmpresa empresa(db);
    // A failed load is reported as an error (the true flag), unlike the empty case below.
    if (!empresa.ListaComSaldo(tipo, false, TOrdemEmpresas::Nenhuma, numero, 0))
        return TResultadoRelatorio::Vazio("RE0144", true);
    TContaSaldoTrabalhador conta(db);
    conta.TipoInscricao = tipo;
    conta.Inscricao = numero;
    if (!conta.CarregaPorEmpresa(TextoOrdem(ordem, decrescente))) return TResultadoRelatorio::Vazio("RE0144", true);
    // Both loads succeeded but either set has no rows: an informational result, not an error.
    if (empresa.Conjunto().IsEmpty() || conta.Conjunto().IsEmpty()) return TResultadoRelatorio::Vazio("RE0086");

    std::vector<TConta> contas;
    // Taken from the record current after loading, before the loop moves the cursor through the
    // rows.
    int64_t contaEmpresa = conta.ContaEmpresa;
    // Every row is copied, so the report needs no open query once it is built.
    for (conta.PrimeiroRegistro(); !conta.Fim(); conta.ProximoRegistro())
        contas.push_back({conta.NomeEmpregado, conta.ContaEmpregado, conta.Pis, conta.DataAdmissao, conta.Categoria,
                          conta.DataCreditoJuros, conta.Saldo});
    TResultadoRelatorio r;
    r.documento = std::make_unique<TRelSaldoEmpresa>(tipo, numero, empresa.RazaoSocial, contaEmpresa, std::move(contas));
    return r;
}

TRelSaldoEmpresa::TRelSaldoEmpresa(int tipo, int64_t numero, std::string razaoSocial, int64_t contaEmpresa,
                                   std::vector<TConta> contas)
    : empresa_("EMPRESA: " + InscricaoRelatorio(tipo, numero) + " - " + razaoSocial),
      contaEmpresa_(contaEmpresa),
      contas_(std::move(contas)) {
    DefineTituloPreview("Informação de Saldo para Fins Rescisórios");
    DefineTitulo({"INFORMAÇÃO DE SALDO PARA FINS RESCISÓRIOS - IS (LEI 8.036/90 - Art. 18)"});
}

// The same height on every page, whatever the first band, as the frame requires.
double TRelSaldoEmpresa::AlturaTopo(size_t) const { return kAlturaTopo; }

void TRelSaldoEmpresa::DesenhaTopo(size_t, TPagina& p, double y) const {
    const TFonte f = FonteRotulo();
    p.Texto(Esquerda(), y, Largura(), kAlturaLinha, empresa_, f);
    p.Texto(Esquerda(), y + kAlturaLinha, Largura(), kAlturaLinha,
            "CÓDIGO EMPRESA KORVA: " + DigitosZeros(contaEmpresa_, 14), f);
    const double yt = y + 2 * kAlturaLinha + 1;
    p.Linha(Esquerda(), yt - 0.5, Direita(), yt - 0.5);
    p.Texto(Esquerda(), yt, 80, kAlturaLinha, "NOME TRABALHADOR", f);
    const double y2 = yt + kAlturaLinha;
    p.Texto(kXConta, y2, kLConta, kAlturaLinha, "CÓDIGO TRABALHADOR KORVA", f);
    p.Texto(kXPis, y2, kLPis, kAlturaLinha, "PIS/PASEP", f);
    p.Texto(kXAdmissao, y2, kLAdmissao, kAlturaLinha, "ADMISSÃO", f);
    // The heading alignments match the body cells in DesenhaFaixa, so each heading sits over its
    // values.
    p.Texto(kXCategoria, y2, kLCategoria, kAlturaLinha, "CATEGORIA", f, Alinhamento::Centro);
    p.Texto(kXJuros, y2, kLJuros, kAlturaLinha, "CRED. JUROS", f);
    p.Texto(kXSaldo, y2, kLSaldo, kAlturaLinha, "SALDO PARA FINS RESCISÓRIOS", f, Alinhamento::Direita);
    p.Linha(Esquerda(), y2 + kAlturaLinha + 0.3, Direita(), y2 + kAlturaLinha + 0.3);
}

void TRelSaldoEmpresa::DesenhaFaixa(size_t i, TPagina& p, double y) const {
    const TConta& c = contas_[i];
    const TFonte f = FonteCorpo();
    p.Texto(Esquerda(), y, Largura(), kAlturaLinha, c.nome, f);
    const double y2 = y + kAlturaLinha;
    p.Texto(kXConta, y2, kLConta, kAlturaLinha, DigitosZeros(c.contaEmpregado, 11), f);
    // The PIS is padded to 11 digits before the mask is applied, so a short number keeps its
    // leading zeros.
    p.Texto(kXPis, y2, kLPis, kAlturaLinha, FormataMascara(DigitosZeros(c.pis, 11), "000.00000.00-0;0; "), f);
    p.Texto(kXAdmissao, y2, kLAdmissao, kAlturaLinha, DataRelatorio(c.admissao), f);
    p.Texto(kXCategoria, y2, kLCategoria, kAlturaLinha, DigitosZeros(c.categoria, 2), f, Alinhamento::Centro);
    p.Texto(kXJuros, y2, kLJuros, kAlturaLinha, DataRelatorio(c.creditoJuros), f);
    p.Texto(kXSaldo, y2, kLSaldo, kAlturaLinha, ValorRelatorio(c.saldo), f, Alinhamento::Direita);
}


namespace {

const RegistroRelatorio kRegistro({
    "saldo-empresa",
    "informação de saldo para fins rescisórios de um empregador",
    {{"--empresa", "TIPO:INSCRICAO do empregador (obrigatório)"},
     {"--ordem", "nome, admissao, saldo ou pis (padrão)"},
     {"--sentido", "asc (padrão) ou desc"}},
    [](const TFiltrosRelatorio& f) {
        int tipo = 0;
        int64_t numero = 0;
        // A malformed employer option is refused before the database is touched.
        if (!LeInscricaoOpcao(f.Valor("--empresa"), tipo, numero)) return OpcaoInvalida("--empresa", f.Valor("--empresa"));
        const std::string ordem = f.Valor("--ordem", "pis");
        TOrdemSaldo o;
        if (ordem == "pis") o = TOrdemSaldo::Pis;
        else if (ordem == "nome") o = TOrdemSaldo::Nome;
        else if (ordem == "admissao") o = TOrdemSaldo::Admissao;
        else if (ordem == "saldo") o = TOrdemSaldo::Saldo;
        else return OpcaoInvalida("--ordem", ordem);
        const std::string sentido = f.Valor("--sentido", "asc");
        // Only "asc" and "desc" are accepted, and only "desc" reverses the order.
        if (sentido != "asc" && sentido != "desc") return OpcaoInvalida("--sentido", sentido);
        return TRelSaldoEmpresa::Imprime(TAplicacao::Instancia().BD(), tipo, numero, o, sentido == "desc");
    }});

}  // namespace

}  // namespace quil
