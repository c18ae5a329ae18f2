/*
 * Builds the portrait statement for one worker account of a link. Imprime loads the link's
 * accounts, stops at the requested account (or the first one when the number is 0), loads the
 * employer and copies the fields into a TDados that the report keeps. The report has exactly one
 * band, sized to the rows it draws, so it fills one page. It is registered as "saldo-trabalhador".
 */
#include "reports/TRelSaldoTrabalhador.h"

#include "core/Formatacao.h"
#include "registry/TContaEmpregado.h"
#include "registry/TEmpresa.h"
#include "reports/FormatosRelatorio.h"
#include "core/TAplicacao.h"

namespace quil {

namespace {
constexpr double kLinha = 6;
constexpr double kRotulo = 60;  // width of the labels' column
// A run of 90 underscores, drawn as text to separate the blocks of the statement.
const std::string kRegua(90, '_');
}  // namespace

TResultadoRelatorio TRelSaldoTrabalhador::Imprime(TIbxUtils& db, const ChaveVinculo& vinculo,
                                                  int64_t contaEmpregado) {
    TContaSaldoTrabalhador conta(db);
    conta.TipoInscricao = vinculo.TipoInscricao;
    conta.Inscricao = vinculo.Inscricao;
    conta.Pis = vinculo.Pis;
    conta.Categoria = vinculo.Categoria;
    conta.DataAdmissao = vinculo.Admissao;
    // A load failure is an error result; finding no account below is only informational.
    if (!conta.CarregaContasVinculo()) return TResultadoRelatorio::Vazio("RE0144", true);
    bool achou = false;
    // The break leaves the cursor on the matching record, so the field reads after the loop come
    // from that account. With contaEmpregado 0, the first record matches.
    for (conta.PrimeiroRegistro(); !conta.Fim() && !achou; conta.ProximoRegistro())
        if (contaEmpregado == 0 || conta.ContaEmpregado == contaEmpregado) {
            achou = true;
            break;
        }
    if (!achou) return TResultadoRelatorio::Vazio("RE0086");

    TEmpresa empresa(db);
    // The employer's name is read separately, after the account was found.
    if (!empresa.CarregaEmpresa(vinculo.TipoInscricao, vinculo.Inscricao))
        return TResultadoRelatorio::Vazio("RE0144", true);
    TDados d;
    d.tipo = vinculo.TipoInscricao;
    d.inscricao = vinculo.Inscricao;
    d.razaoSocial = empresa.RazaoSocial;
    d.contaEmpresa = conta.ContaEmpresa;
    d.nome = conta.NomeEmpregado;
    d.contaEmpregado = conta.ContaEmpregado;
    d.pis = conta.Pis;
    d.admissao = conta.DataAdmissao;
    d.categoria = conta.Categoria;
    d.creditoJuros = conta.DataCreditoJuros;
    d.saldo = conta.Saldo;
    TResultadoRelatorio r;
    r.documento = std::make_unique<TRelSaldoTrabalhador>(std::move(d));
    return r;
}

TRelSaldoTrabalhador::TRelSaldoTrabalhador(TDados dados) : dados_(std::move(dados)) {
    DefineTituloPreview("Informação de Saldo Rescisório do Trabalhador");
    // Two lines: one does not fit the portrait header.
    DefineTitulo({"INFORMAÇÃO DE SALDO RECISÓRIO", "(LEI 8.036/90 - Art. 18)"});
}

// Ten label rows plus two rulers of one and a half rows each make 13 rows of 6 mm, 78 mm.
double TRelSaldoTrabalhador::AlturaFaixa(size_t) const { return 13 * kLinha; }

void TRelSaldoTrabalhador::DesenhaFaixa(size_t, TPagina& p, double y) const {
    const TFonte rotulo{9, true};
    const TFonte valor{9};
    const double x = Esquerda() + 4;
    const double xv = x + kRotulo;
    // The value column takes what is left after the 60 mm labels and 4 mm of indent on each side.
    const double lv = Largura() - kRotulo - 8;
    // Each pair draws a label and its value on one row and moves the local y down by a row, so the
    // calls below stack in order.
    auto par = [&](const std::string& r, const std::string& v) {
        p.Texto(x, y, kRotulo, kLinha, r, rotulo);
        p.Texto(xv, y, lv, kLinha, v, valor);
        y += kLinha;
    };
    auto regua = [&] {
        p.Texto(x, y, Largura() - 8, kLinha, kRegua, valor);
        y += kLinha * 1.5;
    };
    // A small gap under the frame before the first row.
    y += 2;
    par("EMPRESA", dados_.razaoSocial);
    par("INSCRIÇÃO", InscricaoRelatorio(dados_.tipo, dados_.inscricao));
    par("CÓDIGO EMPRESA KORVA", DigitosZeros(dados_.contaEmpresa, 14));
    regua();
    par("NOME TRABALHADOR ", dados_.nome);
    par("CÓDIGO TRABALHADOR KORVA ", DigitosZeros(dados_.contaEmpregado, 11));
    par("PIS/PASEP", FormataPIS(std::to_string(dados_.pis)));
    par("ADMISSÃO", DataRelatorio(dados_.admissao));
    par("CATEGORIA", DigitosZeros(dados_.categoria, 2));
    regua();
    par("SALDO EM  ", DataRelatorio(dados_.creditoJuros));
    par("SALDO PARA FINS RESCISÓRIOS ", "R$ " + ValorRelatorio(dados_.saldo));
}


namespace {

const RegistroRelatorio kRegistro({
    "saldo-trabalhador",
    "informação de saldo rescisório de um vínculo",
    {{"--vinculo", "TIPO:INSCRICAO:PIS:CATEGORIA:DD/MM/AAAA (obrigatório)"},
     {"--conta", "número da conta do trabalhador na KORVA (padrão: a primeira do vínculo)"}},
    [](const TFiltrosRelatorio& f) {
        ChaveVinculo chave;
        if (!LeVinculoOpcao(f.Valor("--vinculo"), chave)) return OpcaoInvalida("--vinculo", f.Valor("--vinculo"));
        int64_t conta = 0;
        // --conta is parsed only when given; without it the number stays 0, meaning the link's
        // first account.
        if (f.Tem("--conta") && !LeNumeroOpcao(f.Valor("--conta"), conta))
            return OpcaoInvalida("--conta", f.Valor("--conta"));
        return TRelSaldoTrabalhador::Imprime(TAplicacao::Instancia().BD(), chave, conta);
    }});

}  // namespace

}  // namespace quil
