/*
 * Lists the sent resend requests for checking. Imprime forces the selection's kind to 6 and runs
 * one query over the employer send rows joined to their protocol. It reads each row into a TLinha
 * and hands the list, with the responsible-party line, to the constructor, which sets the titles.
 * Every row is then one band of kAlturaLinha under the column heading that DesenhaTopo repeats on
 * each page.
 */
#include "reports/TRelArqSolicitaReenvio.h"

#include "core/Formatacao.h"
#include "reports/FormatosRelatorio.h"
#include "reports/TRelArqSolicitaSaldo.h"

#include "core/TAplicacao.h"
namespace quil {

namespace {

// Column x positions and widths are in mm, left to right with 2 mm gaps: 10+30 ends at 40 and the
// next column starts at 42, up to the send date ending at 228+59 = 287. Moving one column shifts
// those after it.
constexpr double kXTipo = 10, kLTipo = 30;
constexpr double kXInscricao = 42, kLInscricao = 38;
constexpr double kXBarras = 82, kLBarras = 112;
constexpr double kXPagamento = 196, kLPagamento = 30;
constexpr double kXEnvio = 228, kLEnvio = 59;

// Trims spaces only, at both ends: "  12 " gives "12", and a text of only spaces gives an empty
// string.
std::string Apara(const std::string& s) {
    const size_t i = s.find_first_not_of(' ');
    if (i == std::string::npos) return {};
    return s.substr(i, s.find_last_not_of(' ') - i + 1);
}

}  // namespace

TResultadoRelatorio TRelArqSolicitaReenvio::Imprime(TIbxUtils& db, const TSelecaoEnvio& selecao) {
    TSelecaoEnvio s = selecao;
    // The copy leaves the caller's selection untouched, and kind 6 replaces whatever kind the
    // caller set.
    s.tipo = 6;
    Parametros p;
    std::string sql = std::string("SELECT EMP.CO_PROTOCOLO, EMP.DT_ENVIO_PROTOCOLO, EMP.NU_TIPO_INSCRICAO_ENVIO, "
                                  "EMP.CO_BARRAS_ENVIO_EMPRESA, EMP.NU_INSCRICAO_ENVIO, "
                                  "EMP.DT_RECOLHIMENTO_ENVIO_EMPRESA, ") +
                      kColunaTipoInscricao +
                      " FROM QMDTBG15_ENVIO_EMPRESA EMP "
                      "JOIN QMDTBG13_PROTOCOLO PROT ON PROT.CO_PROTOCOLO = EMP.CO_PROTOCOLO " +
                      FiltroEnvio(s, p);
    // With no extra order there is no ORDER BY, so rows come in the database's order.
    const std::string extra = TextoOrdemEnvio(s.ordem, false);
    if (!extra.empty()) sql += "ORDER BY " + extra;

    std::vector<TLinha> linhas;
    // Fields are read by position, so the indices must follow the SELECT list: 0 protocol, 1 send
    // date, 2 type, 3 barcode, 4 registration, 5 payment date, 6 the kColunaTipoInscricao column.
    db.Percorre(sql, p, [&](const TConjunto& r) {
        TLinha l;
        l.protocolo = Apara(r.Field(0).AsString());
        l.dataEnvio = r.Field(1).AsDateTime();
        l.tipo = r.Field(2).AsInteger();
        l.codigoBarras = Apara(r.Field(3).AsString());
        l.inscricao = r.Field(4).AsInt64();
        l.dataPagamento = r.Field(5).AsDateTime();
        l.tipoInscricao = Apara(r.Field(6).AsString());
        linhas.push_back(std::move(l));
    });
    TResultadoRelatorio r;
    if (linhas.empty()) {
        r.texto = kSemDadosRelatorio;
        return r;
    }
    r.documento = std::make_unique<TRelArqSolicitaReenvio>(std::move(linhas), LinhaResponsavel(db));
    return r;
}

TRelArqSolicitaReenvio::TRelArqSolicitaReenvio(std::vector<TLinha> linhas, std::string linhaResponsavel)
    : linhas_(std::move(linhas)) {
    DefineTituloPreview("Relatório de Solicitações de Reenvio");
    DefineTitulo({"RELATÓRIO PARA CONFERÊNCIA"});
    DefineLinhaCabecalho(std::move(linhaResponsavel));
}

void TRelArqSolicitaReenvio::DesenhaTopo(size_t, TPagina& p, double y) const {
    const TFonte r = FonteRotulo();
    p.Texto(kXTipo, y, kLTipo, kAlturaLinha, "TIPO INSCRIÇÃO:", r);
    p.Texto(kXInscricao, y, kLInscricao, kAlturaLinha, "INSCRIÇÃO", r);
    p.Texto(kXBarras, y, kLBarras, kAlturaLinha, "CÓDIGO DE BARRAS", r);
    p.Texto(kXPagamento, y, kLPagamento, kAlturaLinha, "DATA PAGAMENTO", r);
    p.Texto(kXEnvio, y, kLEnvio, kAlturaLinha, "DATA ENVIO:", r);
    // The rule sits 0.5 mm under the labels, inside the kAlturaLinha + 2 that AlturaTopo reserves.
    p.Linha(Esquerda(), y + kAlturaLinha + 0.5, Direita(), y + kAlturaLinha + 0.5);
}

void TRelArqSolicitaReenvio::DesenhaFaixa(size_t i, TPagina& p, double y) const {
    const TLinha& l = linhas_[i];
    const TFonte f = FonteCorpo();
    p.Texto(kXTipo, y, kLTipo, kAlturaLinha, l.tipoInscricao, f);
    p.Texto(kXInscricao, y, kLInscricao, kAlturaLinha, InscricaoRelatorio(l.tipo, l.inscricao), f);
    // A fixed-pitch copy of the body font keeps the grouped barcode digits aligned from line to
    // line. The mask holds 48 digit places in four blocks of eleven plus one.
    TFonte fixa = f;
    fixa.fixa = true;
    p.Texto(kXBarras, y, kLBarras, kAlturaLinha,
            FormataMascara(Digitos(l.codigoBarras), "00000000000 0 00000000000 0 00000000000 0 00000000000 0"), fixa);
    p.Texto(kXPagamento, y, kLPagamento, kAlturaLinha, DataRelatorio(l.dataPagamento), f);
    p.Texto(kXEnvio, y, kLEnvio, kAlturaLinha, FormataDataHora("dd/mm/yyyy hh:nn:ss", l.dataEnvio), f);
}


namespace {

const RegistroRelatorio kRegistro({
    "solicitacoes-reenvio",
    "conferência das solicitações de reenvio de guias processadas",
    {{"--protocolo", "só esse protocolo (com ou sem pontos)"}, {"--empresa", "inscrição de um empregador (repetível)"}},
    [](const TFiltrosRelatorio& f) {
        TSelecaoEnvio s;
        TResultadoRelatorio erro;
        if (!LeSelecaoEnvio(f, s, erro)) return erro;
        return TRelArqSolicitaReenvio::Imprime(TAplicacao::Instancia().BD(), s);
    }});

}  // namespace

}  // namespace quil
