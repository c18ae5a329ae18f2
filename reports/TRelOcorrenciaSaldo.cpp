/*
 * Lists the balance accounts of open employment links that carry a fund-operator occurrence,
 * grouped by employer. Imprime reads the five occurrence texts once, runs the selection ordered by
 * employer, and turns each row's situations and names into "code - text" lines through
 * CodigosOcorrencia. The constructor cuts the rows into bands: an employer heading, a column-title
 * band when any worker of that employer has an occurrence, and one band per worker with
 * occurrences. TRelPadrao paginates these bands; AlturaTopo and DesenhaTopo repeat the heading on
 * a page that opens in the middle of an employer.
 */
#include "reports/TRelOcorrenciaSaldo.h"

#include "core/CodigoPagina.h"
#include "core/Formatacao.h"
#include "reports/FormatosRelatorio.h"
#include "core/TAplicacao.h"

namespace quil {

namespace {

// Columns of the worker lines (portrait body from 10 to 205.9 mm).
constexpr double kXPis = 10, kLPis = 24;
// Each column starts about 1 mm after the previous one ends, e.g. 10 + 24 = 34 against 35 for the
// name.
constexpr double kXNome = 35, kLNome = 55;
constexpr double kXOcorrencia = 91, kLOcorrencia = 76;
constexpr double kXCodigo = 168, kLCodigo = 37.9;
// Height in mm of one wrapped line of worker text; the constructor's band heights and DesenhaFaixa
// both step by it, so the two stay in step.
constexpr double kLinhaTexto = 3.5;
// Height of the column-title band. It is used both as the band's own height and in AlturaTopo when
// the titles are repeated at a page top.
constexpr double kAlturaTitulos = 12;

// The query appends "AND …" filters and "ORDER BY" directly after this text, so it must keep
// ending in a space inside an open WHERE clause.
const char* const kSelecao =
    "SELECT SaldoTrab.NU_TIPO_INSO_EMPRA, SaldoTrab.NU_INSCRICAO, SaldoTrab.NU_EMPRESA_KORVA, "
    "SaldoTrab.NU_SITUACAO_CONTA_EMPRESA, Emp.NO_RAZAO_SOCIAL, SitEmp.DE_SITUACAO_CONTA_EMPRESA, "
    "SaldoTrab.NO_EMPREGADO AS NomeSaldo, SaldoTrab.NU_PIS, SaldoTrab.NU_EMPREGADO_KORVA, SaldoTrab.NU_SITUACAO_PIS, "
    "SaldoTrab.NU_SITUACAO_CONTA_EMPREGADO, Trab.NO_EMPREGADO AS NomeCad "
    "FROM QMDTBG02_EMPRESA Emp "
    "LEFT OUTER JOIN QMDTBG10_CONTA_EMPREGADO_FGTS SaldoTrab ON SaldoTrab.NU_TIPO_INSO_EMPRA = Emp.NU_TIPO_INSO_EMPRA "
    "AND SaldoTrab.NU_INSCRICAO = Emp.NU_INSCRICAO "
    "JOIN QMDTBT19_TPO_STCO_CONTA_EMPRESA SitEmp ON SitEmp.NU_SITUACAO_CONTA_EMPRESA = SaldoTrab.NU_SITUACAO_CONTA_EMPRESA "
    "LEFT OUTER JOIN QMDTBG03_EMPREGADO Trab ON Trab.NU_PIS = SaldoTrab.NU_PIS "
    "JOIN QMDTBG04_VINCULO_EMPREGATICIO VINC ON VINC.NU_TIPO_INSO_EMPRA = SaldoTrab.NU_TIPO_INSO_EMPRA "
    "AND VINC.NU_INSCRICAO = SaldoTrab.NU_INSCRICAO AND VINC.NU_PIS = SaldoTrab.NU_PIS "
    "AND VINC.NU_CATEGORIA = SaldoTrab.NU_CATEGORIA AND VINC.DT_ADMISSAO_VINCULO = SaldoTrab.DT_ADMISSAO_VINCULO "
    "WHERE VINC.IC_ESTADO_MOVIMENTO NOT IN (2, 3) "
    "AND ((SaldoTrab.NU_SITUACAO_CONTA_EMPRESA = 0 AND SaldoTrab.NU_SITUACAO_PIS = 1 "
    "AND SaldoTrab.NO_EMPREGADO <> Trab.NO_EMPREGADO) "
    "OR (SaldoTrab.NU_SITUACAO_PIS = 2 AND SaldoTrab.NO_EMPREGADO = Trab.NO_EMPREGADO) "
    "OR SaldoTrab.NU_SITUACAO_CONTA_EMPREGADO IN (1, 2, 3) "
    "OR SaldoTrab.NU_SITUACAO_CONTA_EMPRESA > 0) ";

// Trims spaces only, not tabs or other blanks; an all-space or empty string gives an empty result.
std::string Apara(const std::string& s) {
    const size_t i = s.find_first_not_of(' ');
    if (i == std::string::npos) return {};
    return s.substr(i, s.find_last_not_of(' ') - i + 1);
}

}  // namespace

std::vector<std::string> TRelOcorrenciaSaldo::CodigosOcorrencia(int situacaoPis, const std::string& nomeSaldo,
                                                                const std::string& nomeCadastro, int situacaoConta) {
    std::vector<std::string> codigos;
    // Names are compared after trimming and upper-casing, so "  Ana " and "ANA" count as equal.
    const bool iguais = Maiusculas(Apara(nomeSaldo)) == Maiusculas(Apara(nomeCadastro));
    // The two PIS codes exclude each other; at most one of them is added.
    if (situacaoPis == 1 && !iguais) codigos.push_back("0233");
    else if (situacaoPis == 2 && iguais) codigos.push_back("0234");
    // Situation 1 gives "0235", 2 gives "0236", 3 gives "0237"; any other value adds nothing.
    if (situacaoConta >= 1 && situacaoConta <= 3) codigos.push_back("023" + std::to_string(4 + situacaoConta));
    return codigos;
}

TResultadoRelatorio TRelOcorrenciaSaldo::Imprime(TIbxUtils& db, const ChaveVinculo* vinculo) {
    std::string sql = kSelecao;
    Parametros p;
    if (vinculo) {
        // The link filter is placed before the ORDER BY, and its parameters replace the empty set.
        sql += "AND " + FiltroChaveVinculo("SaldoTrab") + " ";
        p = ParametrosChave(*vinculo);
    }
    // Ordering by type and inscription keeps each employer's rows contiguous, which the grouping
    // loop in the constructor depends on.
    sql += "ORDER BY SaldoTrab.NU_TIPO_INSO_EMPRA, SaldoTrab.NU_INSCRICAO, SaldoTrab.NO_EMPREGADO, SaldoTrab.NU_PIS";

    // The texts of the five occurrences, read once; a code the table lacks prints with no text.
    std::vector<std::string> textos(5);
    {
        // The BETWEEN bounds keep NU_MENSAGEM - 233 within 0..4, the valid indices of textos.
        auto r = db.Query("SELECT NU_MENSAGEM, DE_MENSAGEM FROM QMDTBT13_MENSAGEM_SISTEMA "
                          "WHERE NU_MENSAGEM BETWEEN 233 AND 237");
        for (r->First(); !r->Eof(); r->Next())
            textos[static_cast<size_t>(r->FieldByName("NU_MENSAGEM").AsInteger() - 233)] =
                Apara(r->FieldByName("DE_MENSAGEM").AsString());
    }

    std::vector<TLinha> linhas;
    db.Percorre(sql, p, [&](const TConjunto& r) {
        TLinha l;
        l.tipo = r.Field(0).AsInteger();
        l.inscricao = r.Field(1).AsInt64();
        l.contaEmpresa = r.Field(2).AsInt64();
        l.situacaoEmpresa = r.Field(3).AsInteger();
        l.razaoSocial = Apara(r.Field(4).AsString());
        l.descricaoSituacaoEmpresa = Apara(r.Field(5).AsString());
        l.nomeSaldo = Apara(r.Field(6).AsString());
        l.pis = r.Field(7).AsInt64();
        l.contaEmpregado = r.Field(8).AsInt64();
        // The registered name (field 11) is used only for the comparison and is not kept in the
        // row.
        for (const auto& c : CodigosOcorrencia(r.Field(9).AsInteger(), l.nomeSaldo, r.Field(11).AsString(),
                                               r.Field(10).AsInteger()))
            l.ocorrencias.push_back(c + " - " + textos[static_cast<size_t>(std::stoi(c) - 233)]);
        linhas.push_back(std::move(l));
    });
    // Without a link, an empty result is reported as "RE0086". With a link, it is an empty result
    // with no document, which the registry entry turns into its own code.
    if (linhas.empty()) return vinculo ? TResultadoRelatorio{} : TResultadoRelatorio::Vazio("RE0086");
    TResultadoRelatorio r;
    r.documento = std::make_unique<TRelOcorrenciaSaldo>(std::move(linhas), LinhaResponsavel(db));
    return r;
}

TRelOcorrenciaSaldo::TRelOcorrenciaSaldo(std::vector<TLinha> linhas, std::string linhaResponsavel)
    : linhas_(std::move(linhas)) {
    DefineTituloPreview("Relatório de Ocorrências do Arquivo de Saldo Rescisório");
    // Two lines: one does not fit the portrait header.
    DefineTitulo({"RELATÓRIO OCORRÊNCIAS ARQUIVO", "SALDO RESCISÓRIO"});
    DefineLinhaCabecalho(std::move(linhaResponsavel));
    // Each pass consumes one employer's run of rows [i, fim) and then jumps i to fim.
    for (size_t i = 0; i < linhas_.size();) {
        const TLinha& primeira = linhas_[i];
        size_t fim = i;
        bool algumaOcorrencia = false;
        while (fim < linhas_.size() && linhas_[fim].tipo == primeira.tipo &&
               linhas_[fim].inscricao == primeira.inscricao) {
            algumaOcorrencia = algumaOcorrencia || !linhas_[fim].ocorrencias.empty();
            ++fim;
        }
        // The heading band is always added, even when no worker of the employer has an occurrence,
        // so such employers still print their heading.
        faixas_.push_back({Faixa::Empresa, i, i, AlturaEmpresa(primeira)});
        if (algumaOcorrencia) faixas_.push_back({Faixa::Titulos, i, i, kAlturaTitulos});
        for (size_t k = i; k < fim; ++k) {
            if (linhas_[k].ocorrencias.empty()) continue;
            int n = 0;
            for (const auto& o : linhas_[k].ocorrencias) n += LinhasTexto(o, kLOcorrencia, FonteCorpo().pontos);
            // Band height is the sum of the wrapped lines of all occurrences plus a 1.5 mm gap.
            // For example, occurrences wrapping to 1 and 2 lines give 3 × 3.5 + 1.5 = 12 mm.
            faixas_.push_back({Faixa::Trabalhador, k, i, n * kLinhaTexto + 1.5});
        }
        i = fim;
    }
}

double TRelOcorrenciaSaldo::AlturaEmpresa(const TLinha& l) const {
    // The third line is the employer's OCORRENCIA text, drawn only when the situation is non-zero;
    // the extra 2 mm is spacing under the heading.
    return (l.situacaoEmpresa != 0 ? 3 : 2) * kAlturaLinha + 2;
}

void TRelOcorrenciaSaldo::DesenhaEmpresa(const TLinha& l, TPagina& p, double y) const {
    p.Texto(Esquerda(), y, Largura(), kAlturaLinha,
            "EMPRESA: " + InscricaoRelatorio(l.tipo, l.inscricao) + " - " + l.razaoSocial, FonteRotulo());
    p.Texto(Esquerda(), y + kAlturaLinha, Largura(), kAlturaLinha,
            "CÓDIGO DA EMPRESA NA KORVA: " + DigitosZeros(l.contaEmpresa, 14), FonteRotulo());
    if (l.situacaoEmpresa != 0)
        p.Texto(Esquerda(), y + 2 * kAlturaLinha, Largura(), kAlturaLinha,
                "OCORRENCIA: " + l.descricaoSituacaoEmpresa, FonteRotulo());
}

void TRelOcorrenciaSaldo::DesenhaTitulos(TPagina& p, double y) const {
    const TFonte f = FonteRotulo();
    p.Texto(kXPis, y, kLPis, 7, "PIS/PASEP", f);
    p.Texto(kXNome, y, kLNome, 7, "NOME", f);
    p.Texto(kXOcorrencia, y, kLOcorrencia, 7, "OCORRÊNCIA", f);
    // The long title wraps inside the 10.5 mm box, and the rule at y + 11 still fits in the 12 mm
    // band.
    p.Texto(kXCodigo, y, kLCodigo, 10.5, "CÓDIGO DO TRABALHADOR NA KORVA", f, Alinhamento::Centro).quebra = true;
    p.Linha(Esquerda(), y + 11, Direita(), y + 11);
}

void TRelOcorrenciaSaldo::DesenhaFaixa(size_t i, TPagina& p, double y) const {
    const Faixa& f = faixas_[i];
    const TLinha& l = linhas_[f.linha];
    switch (f.tipo) {
    case Faixa::Empresa:
        DesenhaEmpresa(l, p, y);
        break;
    case Faixa::Titulos:
        DesenhaTitulos(p, y);
        break;
    case Faixa::Trabalhador: {
        const TFonte fonte = FonteCorpo();
        // The PIS is zero-padded to 11 digits before the mask is applied.
        p.Texto(kXPis, y, kLPis, kLinhaTexto, FormataMascara(DigitosZeros(l.pis, 11), "000.00000.00-0;0;0"), fonte);
        p.Texto(kXNome, y, kLNome, kLinhaTexto, l.nomeSaldo, fonte);
        // Occurrences are stacked downward from the band top, each as tall as its wrapped lines,
        // which matches the height computed in the constructor.
        double yo = y;
        for (const auto& o : l.ocorrencias) {
            const double h = LinhasTexto(o, kLOcorrencia, fonte.pontos) * kLinhaTexto;
            p.Texto(kXOcorrencia, yo, kLOcorrencia, h, o, fonte).quebra = true;
            yo += h;
        }
        p.Texto(kXCodigo, y, kLCodigo, kLinhaTexto, DigitosZeros(l.contaEmpregado, 11), fonte, Alinhamento::Centro);
        break;
    }
    }
}

// A page that opens in the middle of an employer repeats its heading (and the column titles).
double TRelOcorrenciaSaldo::AlturaTopo(size_t primeira) const {
    // A page that starts with a heading band needs no repeat. One that starts with the titles band
    // gets only the heading, because the titles follow anyway. One that starts with a worker gets
    // both.
    if (primeira >= faixas_.size() || faixas_[primeira].tipo == Faixa::Empresa) return 0;
    const double empresa = AlturaEmpresa(linhas_[faixas_[primeira].grupo]);
    return faixas_[primeira].tipo == Faixa::Trabalhador ? empresa + kAlturaTitulos : empresa;
}

void TRelOcorrenciaSaldo::DesenhaTopo(size_t primeira, TPagina& p, double y) const {
    const TLinha& l = linhas_[faixas_[primeira].grupo];
    DesenhaEmpresa(l, p, y);
    if (faixas_[primeira].tipo == Faixa::Trabalhador) DesenhaTitulos(p, y + AlturaEmpresa(l));
}


namespace {

// Registers the report under a command name with an optional --vinculo filter. An unreadable link
// value returns OpcaoInvalida before any query runs.
const RegistroRelatorio kRegistro({
    "ocorrencias-saldo",
    "ocorrências do arquivo de saldo rescisório nos vínculos abertos",
    {{"--vinculo", "TIPO:INSCRICAO:PIS:CATEGORIA:DD/MM/AAAA: só esse vínculo (como a tela do trabalhador)"}},
    [](const TFiltrosRelatorio& f) {
        TIbxUtils& db = TAplicacao::Instancia().BD();
        if (!f.Tem("--vinculo")) return TRelOcorrenciaSaldo::Imprime(db);
        ChaveVinculo chave;
        if (!LeVinculoOpcao(f.Valor("--vinculo"), chave)) return OpcaoInvalida("--vinculo", f.Valor("--vinculo"));
        TResultadoRelatorio r = TRelOcorrenciaSaldo::Imprime(db, &chave);
        // The worker screen's own message when the link has no occurrence.
        if (!r.documento) r.codigo = "400419";
        return r;
    }});

}  // namespace

}  // namespace quil
