/*
 * Prints the identification-key occurrences of one loaded file. Imprime runs a single joined query
 * of the responsible party, its employers and their workers, filtered by the chosen selection and
 * sorted by TextoOrdem, and copies every row into a TLinha. The constructor turns those rows into
 * bands: an optional file message, one heading per run of an employer line, and one block per
 * worker that has a message. It measures each band's height in advance with the same text widths
 * that DesenhaFaixa later uses to draw it. The first row's state chooses the title. The
 * registration at the end turns command-line options into a selection.
 */
#include "reports/TRelOcorrenciaChaveIdentificacao.h"

#include "core/CodigoPagina.h"
#include "core/Formatacao.h"
#include "reports/FormatosRelatorio.h"

#include "core/TAplicacao.h"
namespace quil {

namespace {

// Height of one printed text line in millimetres. Every band height is a multiple of it plus fixed
// padding.
constexpr double kLinha = 3.8;

// The LEFT JOINs keep the responsible party's row when the file has no employer or worker, leaving
// those columns null. Workers are matched by file and employer line.
const char* const kSelecao =
    "SELECT RESP.NU_IDENTIFICADOR_ARQUIVO, RESP.NU_TIPO_INSCRICAO_RESPONSA, RESP.NU_INSCRICAO_RESPONSAVEL, "
    "RESP.TS_RETORNO_ARQUIVO, RESP.CO_MENSAGEM, RESP.DE_MENSAGEM, RESP.IC_ESTADO_HMLGO, "
    "TRIM(RESP.NO_RAZAO_SOCIAL) AS NO_RAZAO_SOCIAL_RESP, "
    "EMP.NU_IDENTIFICADOR_GUIA, EMP.NU_TIPO_INSCRICAO_EMPRESA, EMP.NU_LINHA_ARQUIVO_EMPRESA, "
    "EMP.NU_INSCRICAO_EMPRESA, EMP.NU_ESTABELECIMENTO, TRIM(EMP.NO_RAZAO_SOCIAL) AS NO_RAZAO_SOCIAL_EMP, "
    "EMP.CO_MENSAGEM AS CO_MSG_EMP, EMP.DE_MENSAGEM AS DE_MSG_EMP, "
    "TRAB.NU_PIS, TRAB.DT_ADMISSAO, TRAB.SG_BASE_DADOS, TRAB.NU_CATEGORIA, TRAB.NO_EMPREGADO, TRAB.NU_EMPREGADO, "
    "TRAB.CO_SAQUE, TRAB.DT_VALIDADE_GUIA, TRAB.CO_HOMOLOGACAO_KORVA, TRAB.CO_MENSAGEM AS CO_MSG_TRAB, "
    "TRAB.DE_MENSAGEM AS DE_MSG_TRAB, TRAB.CO_MOVIMENTACAO, TRAB.DT_MOVIMENTACAO "
    "FROM QMDTBG19_RESPONSAVEL_HMLGO RESP "
    "LEFT JOIN QMDTBG20_EMPRESA_HMLGO EMP ON EMP.NU_IDENTIFICADOR_ARQUIVO = RESP.NU_IDENTIFICADOR_ARQUIVO "
    "LEFT JOIN QMDTBG21_EMPREGADO_HMLGO TRAB ON TRAB.NU_IDENTIFICADOR_ARQUIVO = EMP.NU_IDENTIFICADOR_ARQUIVO "
    "AND TRAB.NU_LINHA_ARQUIVO_EMPRESA = EMP.NU_LINHA_ARQUIVO_EMPRESA ";

// Trims spaces only. An all-space or empty text gives an empty string.
std::string Apara(const std::string& s) {
    const size_t i = s.find_first_not_of(' ');
    if (i == std::string::npos) return {};
    return s.substr(i, s.find_last_not_of(' ') - i + 1);
}

}  // namespace

// Example: employer by registration ascending and worker by name descending give
// "RESP.NU_IDENTIFICADOR_ARQUIVO, EMP.NU_INSCRICAO_EMPRESA ASC, EMP.NU_LINHA_ARQUIVO_EMPRESA,
// TRAB.NO_EMPREGADO DESC".
std::string TRelOcorrenciaChaveIdentificacao::TextoOrdem(const TOrdemChave& o) {
    std::string r = "RESP.NU_IDENTIFICADOR_ARQUIVO, ";
    switch (o.empresa) {
    case TOrdemChave::Empresa::Inscricao: r += "EMP.NU_INSCRICAO_EMPRESA"; break;
    case TOrdemChave::Empresa::RazaoSocial: r += "EMP.NO_RAZAO_SOCIAL"; break;
    // the grid's "Identificador" column shows the guide identifier
    case TOrdemChave::Empresa::Identificador: r += "EMP.NU_IDENTIFICADOR_GUIA"; break;
    }
    r += o.empresaDecrescente ? " DESC" : " ASC";
    // an employer's rows stay together whatever the column
    r += ", EMP.NU_LINHA_ARQUIVO_EMPRESA, ";
    switch (o.trabalhador) {
    case TOrdemChave::Trabalhador::Pis: r += "TRAB.NU_PIS"; break;
    case TOrdemChave::Trabalhador::Nome: r += "TRAB.NO_EMPREGADO"; break;
    case TOrdemChave::Trabalhador::Admissao: r += "TRAB.DT_ADMISSAO"; break;
    case TOrdemChave::Trabalhador::Categoria: r += "TRAB.NU_CATEGORIA"; break;
    }
    r += o.trabalhadorDecrescente ? " DESC" : " ASC";
    return r;
}

std::string TRelOcorrenciaChaveIdentificacao::FormataChave(const std::string& chave) {
    const std::string c = Apara(chave);
    // The mask is chosen by the trimmed key's length: 22 characters take the form with one leading
    // digit, and any other length the form with two.
    return FormataMascara(c, ContaCaracteres(c) == 22 ? "0-00000000000-00000000-00;0;0" : "00-00000000000-00000000-00;0;0");
}

// Each "MOTIVO:", in any letter case, becomes a line break followed by "MOTIVO" without the colon.
// For example, "ERRO X MOTIVO: Y" gives "ERRO X \nMOTIVO Y".
std::string TRelOcorrenciaChaveIdentificacao::QuebraMotivo(const std::string& texto) {
    std::string r;
    const std::string maiusculo = Maiusculas(texto);
    size_t i = 0;
    while (i < texto.size()) {
        // Upper-casing keeps the ASCII letters where they are, so positions agree for "MOTIVO:".
        const size_t p = maiusculo.find("MOTIVO:", i);
        // If upper-casing changed the text's length, positions could not be trusted, so the rest
        // is copied unchanged.
        if (p == std::string::npos || maiusculo.size() != texto.size()) {
            r += texto.substr(i);
            break;
        }
        r += texto.substr(i, p - i) + "\nMOTIVO";
        // Skips the seven characters of "MOTIVO:".
        i = p + 7;
    }
    return r;
}

TResultadoRelatorio TRelOcorrenciaChaveIdentificacao::Imprime(TIbxUtils& db, const TSelecaoChave& s,
                                                              const TOrdemChave& ordem) {
    std::string sql = kSelecao;
    Parametros p;
    switch (s.tipo) {
    case TSelecaoChave::Tipo::Trabalhadores:
        // A worker selection needs its lines and exactly one employer line. Parameters go in the
        // order of the marks: worker lines, then the employer line.
        if (s.linhasTrabalhador.empty() || s.linhasEmpresa.size() != 1) return TResultadoRelatorio::Vazio("RE0086");
        sql += "WHERE " + ListaIn("TRAB.NU_LINHA_ARQUIVO_EMPREGADO", s.linhasTrabalhador.size()) +
               " AND EMP.NU_LINHA_ARQUIVO_EMPRESA = ? AND RESP.NU_IDENTIFICADOR_ARQUIVO = ? ";
        for (int64_t l : s.linhasTrabalhador) p.emplace_back(static_cast<long long>(l));
        p.emplace_back(static_cast<long long>(s.linhasEmpresa.front()));
        break;
    case TSelecaoChave::Tipo::Arquivo:
        // The responsible party's row alone still prints, with its message.
        sql += "WHERE RESP.NU_IDENTIFICADOR_ARQUIVO = ? ";
        break;
    case TSelecaoChave::Tipo::Empresas:
        // An employer selection with no lines prints nothing.
        if (s.linhasEmpresa.empty()) return TResultadoRelatorio::Vazio("RE0086");
        sql += "WHERE " + ListaIn("EMP.NU_LINHA_ARQUIVO_EMPRESA", s.linhasEmpresa.size()) +
               " AND EMP.NU_IDENTIFICADOR_ARQUIVO = ? ";
        for (int64_t l : s.linhasEmpresa) p.emplace_back(static_cast<long long>(l));
        break;
    }
    // The file identifier is always the last parameter, matching the final "?" of every WHERE
    // clause.
    p.emplace_back(static_cast<long long>(s.arquivo));
    sql += "ORDER BY " + TextoOrdem(ordem) + " ";

    std::vector<TLinha> linhas;
    std::string responsavel;
    db.Percorre(sql, p, [&](const TConjunto& r) {
        TLinha l;
        // The header line is built from the first row only, since every row carries the same
        // responsible party.
        if (linhas.empty())
            responsavel = "RESPONSÁVEL: " +
                          InscricaoRelatorio(r.FieldByName("NU_TIPO_INSCRICAO_RESPONSA").AsInteger(),
                                             r.FieldByName("NU_INSCRICAO_RESPONSAVEL").AsInt64()) +
                          " - " + Apara(r.FieldByName("NO_RAZAO_SOCIAL_RESP").AsString());
        l.estado = Apara(r.FieldByName("IC_ESTADO_HMLGO").AsString());
        l.mensagemArquivo = Apara(r.FieldByName("DE_MENSAGEM").AsString());
        // A null employer line marks a row that has only the responsible party's data.
        l.temEmpresa = !r.FieldByName("NU_LINHA_ARQUIVO_EMPRESA").IsNull();
        l.linhaEmpresa = r.FieldByName("NU_LINHA_ARQUIVO_EMPRESA").AsInt64();
        l.tipoEmpresa = r.FieldByName("NU_TIPO_INSCRICAO_EMPRESA").AsInteger();
        l.inscricaoEmpresa = r.FieldByName("NU_INSCRICAO_EMPRESA").AsInt64();
        l.estabelecimento = Apara(r.FieldByName("NU_ESTABELECIMENTO").AsString());
        l.razaoEmpresa = Apara(r.FieldByName("NO_RAZAO_SOCIAL_EMP").AsString());
        l.identificadorGuia = Apara(r.FieldByName("NU_IDENTIFICADOR_GUIA").AsString());
        l.mensagemEmpresa = Apara(r.FieldByName("DE_MSG_EMP").AsString());
        l.pis = r.FieldByName("NU_PIS").AsInt64();
        l.admissao = r.FieldByName("DT_ADMISSAO").AsDateTime();
        l.base = Apara(r.FieldByName("SG_BASE_DADOS").AsString());
        l.categoria = r.FieldByName("NU_CATEGORIA").AsInteger();
        l.nome = Apara(r.FieldByName("NO_EMPREGADO").AsString());
        l.codigoTrabalhador = Apara(r.FieldByName("NU_EMPREGADO").AsString());
        l.saque = Apara(r.FieldByName("CO_SAQUE").AsString());
        l.validade = r.FieldByName("DT_VALIDADE_GUIA").AsDateTime();
        l.chave = r.FieldByName("CO_HOMOLOGACAO_KORVA").AsString();
        l.codigoMensagem = Apara(r.FieldByName("CO_MSG_TRAB").AsString());
        l.textoMensagem = Apara(r.FieldByName("DE_MSG_TRAB").AsString());
        l.movimentacao = Apara(r.FieldByName("CO_MOVIMENTACAO").AsString());
        l.dataMovimentacao = r.FieldByName("DT_MOVIMENTACAO").AsDateTime();
        linhas.push_back(std::move(l));
    });
    if (linhas.empty()) return TResultadoRelatorio::Vazio("RE0086");
    TResultadoRelatorio r;
    r.documento = std::make_unique<TRelOcorrenciaChaveIdentificacao>(std::move(linhas), std::move(responsavel));
    return r;
}

TRelOcorrenciaChaveIdentificacao::TRelOcorrenciaChaveIdentificacao(std::vector<TLinha> linhas,
                                                                   std::string linhaResponsavel)
    : linhas_(std::move(linhas)) {
    const std::string estado = linhas_.empty() ? std::string() : linhas_.front().estado;
    // Only state "1" gives the accepted title. Any other state, or no rows, gives the rejected
    // one.
    aceito_ = estado == "1";
    quebraPorEmpresa_ = estado != "0";
    DefineTituloPreview("Relatório de Ocorrências da Chave de Identificação");
    DefineTitulo({aceito_ ? "RELATÓRIO DE MOVIMENTAÇÕES ACATADAS" : "RELATÓRIO DE MOVIMENTAÇÕES REJEITADAS"});
    DefineLinhaCabecalho(std::move(linhaResponsavel));
    if (linhas_.empty()) return;
    const std::string mensagem = QuebraMotivo(linhas_.front().mensagemArquivo);
    // The file message band takes its wrapped lines × 3.8 mm plus 3 mm, and is drawn 1 mm down in
    // 2 mm less than that.
    if (!mensagem.empty())
        faixas_.push_back({Faixa::Arquivo, 0, LinhasTexto(mensagem, Largura(), FonteCorpo().pontos) * kLinha + 3});
    for (size_t i = 0; i < linhas_.size(); ++i) {
        const TLinha& l = linhas_[i];
        if (!l.temEmpresa) continue;
        // A heading opens each run of rows sharing an employer line. Rows without an employer add
        // no band at all.
        if (i == 0 || !linhas_[i - 1].temEmpresa || linhas_[i - 1].linhaEmpresa != l.linhaEmpresa)
            faixas_.push_back({Faixa::Empresa, i, AlturaEmpresa(l)});
        // Workers are listed only with a message code and state "1" or "2". A file in state "0"
        // shows just the employer headings.
        if (!l.codigoMensagem.empty() && (l.estado == "1" || l.estado == "2"))
            faixas_.push_back({Faixa::Trabalhador, i, AlturaTrabalhador(l)});
    }
}

double TRelOcorrenciaChaveIdentificacao::AlturaEmpresa(const TLinha& l) const {
    const std::string m = QuebraMotivo(l.mensagemEmpresa);
    // This matches the drawing: 1 mm top, two label lines, then the message and its rule. For
    // example, with no message the height is 2 × 3.8 + 2 = 9.6 mm.
    return 2 * kLinha + 2 + (m.empty() ? 0 : LinhasTexto(m, Largura(), FonteCorpo().pontos) * kLinha + 1.5);
}

double TRelOcorrenciaChaveIdentificacao::AlturaTrabalhador(const TLinha& l) const {
    const std::string bloco = l.estado == "1" ? QuebraMotivo(l.codigoMensagem)
                                              : QuebraMotivo(l.codigoMensagem + " / " + l.textoMensagem);
    // The block is measured at the width it is drawn in, 45 mm in from the left.
    const int linhasBloco = LinhasTexto(bloco, Largura() - 45, FonteCorpo().pontos);
    // Example: a two-line block gives 4 × 3.8 + 2 × 3.8 + 2.5 = 25.3 mm.
    return 4 * kLinha + linhasBloco * kLinha + 2.5;
}

void TRelOcorrenciaChaveIdentificacao::DesenhaFaixa(size_t i, TPagina& p, double y) const {
    const Faixa& fx = faixas_[i];
    const TLinha& l = linhas_[fx.linha];
    const TFonte f = FonteCorpo();
    const TFonte r = FonteRotulo();
    const double x = Esquerda();
    switch (fx.tipo) {
    case Faixa::Arquivo:
        // Wrapping is needed because QuebraMotivo may have inserted line breaks.
        p.Texto(x, y + 1, Largura(), fx.altura - 2, QuebraMotivo(l.mensagemArquivo), f).quebra = true;
        break;
    case Faixa::Empresa: {
        y += 1;
        p.Texto(x, y, 120, kLinha, "CNPJ/CEI: " + InscricaoRelatorio(l.tipoEmpresa, l.inscricaoEmpresa), r);
        p.Texto(x + 120, y, Largura() - 120, kLinha, "CÓD ESTAB: " + l.estabelecimento, r);
        y += kLinha;
        p.Texto(x, y, 120, kLinha, "RAZAO SOCIAL EMPRESA: " + l.razaoEmpresa, r);
        p.Texto(x + 120, y, Largura() - 120, kLinha, "IDENTIFICADOR ZEVO: " + l.identificadorGuia, r);
        y += kLinha;
        const std::string m = QuebraMotivo(l.mensagemEmpresa);
        if (!m.empty()) {
            const double h = LinhasTexto(m, Largura(), f.pontos) * kLinha;
            p.Texto(x, y, Largura(), h, m, f).quebra = true;
            // The rule sits 0.7 mm under the message, inside the 1.5 mm that AlturaEmpresa adds
            // for it.
            p.Linha(x, y + h + 0.7, Direita(), y + h + 0.7);
        }
        break;
    }
    case Faixa::Trabalhador: {
        y += 1;
        p.Texto(x, y, Largura(), kLinha, "NOME DO TRABALHADOR: " + l.nome, f);
        y += kLinha;
        p.Texto(x, y, 70, kLinha, "PIS /PASEP/NIT: " + FormataPIS(std::to_string(l.pis)), f);
        p.Texto(x + 70, y, 65, kLinha, "CÓD. TRABALHADOR: " + l.codigoTrabalhador, f);
        p.Texto(x + 135, y, Largura() - 135, kLinha,
                "DATA ADMISSÃO: " + DataRelatorio(l.admissao), f);
        y += kLinha;
        // The category always prints with at least two digits.
        p.Texto(x, y, 40, kLinha, "CÓD. CATEGORIA: " + DigitosZeros(l.categoria, 2), f);
        p.Texto(x + 40, y, 30, kLinha, "COD. SAQUE: " + l.saque, f);
        p.Texto(x + 70, y, 65, kLinha,
                "DATA/COD.MOVIM: " + DataRelatorio(l.dataMovimentacao) + " - " + l.movimentacao, f);
        p.Texto(x + 135, y, Largura() - 135, kLinha, "BASE DOMICILIO : " + l.base, f);
        y += kLinha;
        std::string bloco;
        // Accepted rows show the key and the expected payment date, with the code alone as the
        // block. Other rows show the error label, and the block joins the code and the text with "
        // / ", as AlturaTrabalhador measured.
        if (l.estado == "1") {
            p.Texto(x, y, 115, kLinha, "CHAVE IDENTIFICAÇÃO: " + FormataChave(l.chave), r);
            p.Texto(x + 115, y, Largura() - 115, kLinha, "DATA PREV. PAGTO: " + DataRelatorio(l.validade), r);
            bloco = QuebraMotivo(l.codigoMensagem);
        } else {
            p.Texto(x, y, Largura(), kLinha, "CÓDIGO/MENSAGEM DE ERRO:", r);
            bloco = QuebraMotivo(l.codigoMensagem + " / " + l.textoMensagem);
        }
        y += kLinha;
        // The height comes from the same width and font used in AlturaTrabalhador, so the block
        // fits its band.
        const double h = LinhasTexto(bloco, Largura() - 45, f.pontos) * kLinha;
        p.Texto(x + 45, y, Largura() - 45, h, bloco, f).quebra = true;
        break;
    }
    }
}


namespace {

const RegistroRelatorio kRegistro({
    "chave-identificacao",
    "ocorrências da chave de identificação de um arquivo carregado",
    {{"--arquivo", "identificador do arquivo carregado (obrigatório)"},
     {"--empresa-linha", "linha de um empregador no arquivo (repetível)"},
     {"--trabalhador-linha", "linha de um trabalhador (repetível; com uma única --empresa-linha, a dele)"}},
    [](const TFiltrosRelatorio& f) {
        TSelecaoChave s;
        // A missing or non-numeric file identifier stops with an option error before any query.
        if (!LeNumeroOpcao(f.Valor("--arquivo"), s.arquivo)) return OpcaoInvalida("--arquivo", f.Valor("--arquivo"));
        for (const char* opcao : {"--empresa-linha", "--trabalhador-linha"})
            for (const auto& v : f.Valores(opcao)) {
                int64_t n = 0;
                if (!LeNumeroOpcao(v, n)) return OpcaoInvalida(opcao, v);
                (opcao[2] == 'e' ? s.linhasEmpresa : s.linhasTrabalhador).push_back(n);
            }
        // Worker lines require exactly one employer line. With only employer lines the selection
        // is by employer, and with neither s.tipo keeps its default.
        if (!s.linhasTrabalhador.empty()) {
            if (s.linhasEmpresa.size() != 1)
                return OpcaoInvalida("--empresa-linha", "informe uma única linha, a do empregador dos trabalhadores");
            s.tipo = TSelecaoChave::Tipo::Trabalhadores;
        } else if (!s.linhasEmpresa.empty()) {
            s.tipo = TSelecaoChave::Tipo::Empresas;
        }
        return TRelOcorrenciaChaveIdentificacao::Imprime(TAplicacao::Instancia().BD(), s);
    }});

}  // namespace

}  // namespace quil
