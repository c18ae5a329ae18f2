/*
 * Shared engine of the grouped send reports. Carrega runs one query over the employer send rows,
 * their protocol and, through a left join, their worker rows. The constructor turns these ordered
 * rows into bands: one heading per run of rows sharing protocol, send date, type and registration,
 * then one band per row that has a worker. When a page opens on a worker band, AlturaTopo and
 * DesenhaTopo repeat that group's heading. Subclasses choose how the registration prints and
 * whether amounts are shown.
 */
#include "reports/TRelEnviosAgrupados.h"

#include "core/Formatacao.h"
#include "reports/FormatosRelatorio.h"

namespace quil {

namespace {

// Worker columns (landscape body from 10 to 287 mm).
constexpr double kXNome = 14, kLNome = 92;
constexpr double kXPis = 108, kLPis = 28;
constexpr double kXAdmissao = 138, kLAdmissao = 22;
constexpr double kXCat = 162, kLCat = 10;
constexpr double kXMov = 176, kLMov = 40;
constexpr double kXValor = 222, kLValor = 65;
// Three 4.2 mm text lines plus 3 mm of space give 15.6 mm per group heading.
constexpr double kAlturaGrupo = 3 * 4.2 + 3;

// Trims spaces only, at both ends; a text of only spaces gives an empty string.
std::string Apara(const std::string& s) {
    const size_t i = s.find_first_not_of(' ');
    if (i == std::string::npos) return {};
    return s.substr(i, s.find_last_not_of(' ') - i + 1);
}

// Rows stay in one group only while these four keys match. The constructor compares consecutive
// rows only, so a group split apart by the sort order gets a second heading.
bool MesmoGrupo(const TRelEnviosAgrupados::TLinha& a, const TRelEnviosAgrupados::TLinha& b) {
    return a.protocolo == b.protocolo && a.dataEnvio == b.dataEnvio && a.tipo == b.tipo && a.inscricao == b.inscricao;
}

}  // namespace

std::vector<TRelEnviosAgrupados::TLinha> TRelEnviosAgrupados::Carrega(TIbxUtils& db, const TSelecaoEnvio& selecao,
                                                                      bool comValores) {
    Parametros p;
    std::string sql =
        std::string("SELECT EMP.CO_PROTOCOLO, EMP.NU_TIPO_INSCRICAO_ENVIO, EMP.DT_ENVIO_PROTOCOLO, "
                    "EMP.NU_INSCRICAO_ENVIO, EMP.NO_RAZAO_SOCIAL, EMP.VR_TOTAL_RECOLHIDO, ") +
        (comValores ? "TRAB.CO_MOVIMENTACAO, " : "CAST(NULL AS VARCHAR(2)) AS CO_MOVIMENTACAO, ") +
        "TRAB.NO_EMPREGADO, TRAB.NU_PIS_ENVIO, TRAB.DT_ADMISSAO_ENVIO, TRAB.NU_CATEGORIA_ENVIO, TRAB.DT_MOVIMENTACAO, "
        "TRAB.VR_TOTAL_RECOLHIDO AS VR_RECOLHIDO, " + kColunaTipoInscricao +
        " FROM QMDTBG15_ENVIO_EMPRESA EMP "
        "JOIN QMDTBG13_PROTOCOLO PROT ON PROT.CO_PROTOCOLO = EMP.CO_PROTOCOLO "
        "AND PROT.DT_ENVIO_PROTOCOLO = EMP.DT_ENVIO_PROTOCOLO "
        "LEFT JOIN QMDTBG16_ENVIO_EMPREGADO TRAB ON TRAB.CO_PROTOCOLO = EMP.CO_PROTOCOLO "
        "AND TRAB.DT_ENVIO_PROTOCOLO = EMP.DT_ENVIO_PROTOCOLO "
        "AND TRAB.NU_TIPO_INSCRICAO_ENVIO = EMP.NU_TIPO_INSCRICAO_ENVIO "
        "AND TRAB.NU_INSCRICAO_ENVIO = EMP.NU_INSCRICAO_ENVIO " +
        FiltroEnvio(selecao, p) + "ORDER BY EMP.DT_ENVIO_PROTOCOLO, EMP.CO_PROTOCOLO";
    const std::string extra = TextoOrdemEnvio(selecao.ordem, true);
    // The default tie-break keeps each employer's rows together, with the workers ordered by PIS;
    // a selection order replaces it.
    sql += extra.empty() ? ", EMP.NU_TIPO_INSCRICAO_ENVIO, EMP.NU_INSCRICAO_ENVIO, TRAB.NU_PIS_ENVIO" : ", " + extra;

    std::vector<TLinha> linhas;
    db.Percorre(sql, p, [&](const TConjunto& r) {
        TLinha l;
        l.protocolo = Apara(r.Field(0).AsString());
        l.tipo = r.Field(1).AsInteger();
        l.dataEnvio = r.Field(2).AsDateTime();
        l.inscricao = r.Field(3).AsInt64();
        l.razaoSocial = Apara(r.Field(4).AsString());
        l.totalEmpresa = r.Field(5).AsFloat();
        l.movimentacao = Apara(r.Field(6).AsString());
        // Field 8, the worker's PIS, is NULL only when the left join found no worker, which marks
        // an employer-only row.
        l.temTrabalhador = !r.Field(8).IsNull();
        l.nome = Apara(r.Field(7).AsString());
        l.pis = r.Field(8).AsInt64();
        l.admissao = r.Field(9).AsDateTime();
        l.categoria = r.Field(10).AsInteger();
        l.dataMovimentacao = r.Field(11).AsDateTime();
        l.valor = r.Field(12).AsFloat();
        linhas.push_back(std::move(l));
    });
    return linhas;
}

TRelEnviosAgrupados::TRelEnviosAgrupados(std::vector<TLinha> linhas, bool comValores)
    : linhas_(std::move(linhas)), comValores_(comValores) {
    // Example: rows keyed A, A, B give the bands heading(0), worker(0), worker(1), heading(2),
    // worker(2). An employer with no worker gets a heading and no worker band. The inner loop
    // always advances, since row i matches itself.
    for (size_t i = 0; i < linhas_.size();) {
        faixas_.push_back({true, i, i});
        size_t k = i;
        for (; k < linhas_.size() && MesmoGrupo(linhas_[k], linhas_[i]); ++k)
            if (linhas_[k].temTrabalhador) faixas_.push_back({false, k, i});
        i = k;
    }
}

double TRelEnviosAgrupados::AlturaFaixa(size_t i) const { return faixas_[i].grupo ? kAlturaGrupo : kAlturaLinha; }

void TRelEnviosAgrupados::DesenhaGrupo(const TLinha& l, TPagina& p, double y) const {
    const TFonte r = FonteRotulo();
    const TFonte f = FonteCorpo();
    // The 1.5 mm top margin leaves room for the rule drawn 0.7 mm below the band's top.
    y += 1.5;
    p.Linha(Esquerda(), y - 0.8, Direita(), y - 0.8);
    p.Texto(Esquerda(), y, 22, kAlturaLinha, "DATA ENVIO:", r);
    p.Texto(Esquerda() + 22, y, 40, kAlturaLinha, FormataDataHora("dd/mm/yyyy hh:nn:ss", l.dataEnvio), f);
    p.Texto(Esquerda() + 70, y, 22, kAlturaLinha, "PROTOCOLO:", r);
    p.Texto(Esquerda() + 92, y, 90, kAlturaLinha, FormataProtocolo(l.protocolo), f);
    y += kAlturaLinha;
    p.Texto(Esquerda(), y, 22, kAlturaLinha, "EMPRESA:", r);
    p.Texto(Esquerda() + 22, y, 170, kAlturaLinha, Inscricao(l) + " - " + l.razaoSocial, f);
    // The company total is drawn, right-aligned in the movement and value columns, only in reports
    // with values.
    if (comValores_) {
        p.Texto(kXMov, y, kLMov, kAlturaLinha, "TOTAL RECOLHIDO", r, Alinhamento::Direita);
        p.Texto(kXValor, y, kLValor, kAlturaLinha, ValorRelatorio(l.totalEmpresa), f, Alinhamento::Direita);
    }
    y += kAlturaLinha;
    p.Texto(kXNome, y, kLNome, kAlturaLinha, "TRABALHADOR", r);
    p.Texto(kXPis, y, kLPis, kAlturaLinha, "PIS/PASEP", r);
    p.Texto(kXAdmissao, y, kLAdmissao, kAlturaLinha, "ADMISSÃO", r);
    p.Texto(kXCat, y, kLCat, kAlturaLinha, "CAT", r, Alinhamento::Centro);
    if (comValores_) {
        p.Texto(kXMov, y, kLMov, kAlturaLinha, "MOVIMENTAÇÃO", r);
        p.Texto(kXValor, y, kLValor, kAlturaLinha, "VALOR RECOLHIDO", r, Alinhamento::Direita);
    }
}

void TRelEnviosAgrupados::DesenhaFaixa(size_t i, TPagina& p, double y) const {
    const Faixa& fx = faixas_[i];
    const TLinha& l = linhas_[fx.linha];
    if (fx.grupo) {
        DesenhaGrupo(l, p, y);
        return;
    }
    const TFonte f = FonteCorpo();
    p.Texto(kXNome, y, kLNome, kAlturaLinha, l.nome, f);
    // The PIS is padded to 11 digits before the mask, and the category to two digits.
    p.Texto(kXPis, y, kLPis, kAlturaLinha, FormataMascara(DigitosZeros(l.pis, 11), "000.00000.00-0;0; "), f);
    p.Texto(kXAdmissao, y, kLAdmissao, kAlturaLinha, DataRelatorio(l.admissao), f);
    p.Texto(kXCat, y, kLCat, kAlturaLinha, DigitosZeros(l.categoria, 2), f, Alinhamento::Centro);
    if (comValores_) {
        p.Texto(kXMov, y, kLMov, kAlturaLinha, DataRelatorio(l.dataMovimentacao) + " - " + l.movimentacao, f);
        p.Texto(kXValor, y, kLValor, kAlturaLinha, ValorRelatorio(l.valor), f, Alinhamento::Direita);
    }
}

// A page that opens inside a group repeats the group's heading.
double TRelEnviosAgrupados::AlturaTopo(size_t primeira) const {
    // A page that starts on a heading band, or past the last band, needs no repeated heading.
    return primeira < faixas_.size() && !faixas_[primeira].grupo ? kAlturaGrupo : 0;
}

void TRelEnviosAgrupados::DesenhaTopo(size_t primeira, TPagina& p, double y) const {
    // Uses inicio, the group's first row, as the source of the repeated heading.
    DesenhaGrupo(linhas_[faixas_[primeira].inicio], p, y);
}

}  // namespace quil
