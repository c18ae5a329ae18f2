#include "reports/TRelTrabalhadores.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <unordered_set>

#include "core/Formatacao.h"
#include "core/TAplicacao.h"
#include "core/TIbxUtils.h"
#include "core/TMensagens.h"
#include "core/Validacao.h"
#include "reports/TextosRelatorio.h"

namespace quil {

namespace {

constexpr int32_t kSemData = INT32_MIN;
constexpr double kAlturaLinha = 4;
constexpr double kAlturaEmpresa = 6;
constexpr double kAlturaTitulos = 6;
constexpr double kEspaco = 1.5;
// Above this many selected employers the list is not sent to the engine (its IN list is
// limited); the rows are then narrowed as they are read.
constexpr size_t kMaximoNaConsulta = 1000;

struct TColuna {
    const char* titulo;
    double largura;
};
constexpr TColuna kColunas[] = {
    {"ADMISSÃO", 16},         {"CATEGORIA", 15},  {"PIS/PASEP", 22},     {"CART  TRAB", 23},
    {"NOME TRABALHADOR", 75}, {"DATA OPÇÃO", 17}, {"MOVIMENTAÇÃO", 25},  {"DATA NASC", 17},
    {"TOMADOR", 27},          {"AVISO PRÉVIO", 18},
};

int32_t Dia(const TCampo& c) {
    const TDateTime d = c.AsDateTime();
    return EhNullDate(d) ? kSemData : static_cast<int32_t>(std::floor(d));
}

std::string Data(int32_t dia) { return dia == kSemData ? std::string() : DataOuVazio(static_cast<TDateTime>(dia)); }

// Up to n characters of the trimmed text into a fixed buffer.
template <size_t N>
void Copia(char (&destino)[N], std::string_view texto) {
    texto = Apara(texto);
    std::memset(destino, 0, N);
    std::memcpy(destino, texto.data(), std::min(N, texto.size()));
}

template <size_t N>
std::string_view Texto(const char (&origem)[N]) {
    return std::string_view(origem, strnlen(origem, N));
}

// Digits with zeros on the left to n places; any other text as it is.
std::string Preenchido(std::string_view texto, int n) {
    if (texto.empty() || !SoDigitos(texto)) return std::string(texto);
    return std::string(static_cast<size_t>(std::max(0, n - static_cast<int>(texto.size()))), '0') + std::string(texto);
}

}  // namespace

TRelTrabalhadores::TRelTrabalhadores(TIbxUtils& db, TSelecaoTrabalhadores selecao)
    : db_(db), selecao_(std::move(selecao)) {
    DefineTituloPreview("Relatório de Trabalhadores");
    DefineTitulo({"RELATÓRIO PARA CONFERÊNCIA ", "RELAÇÃO DOS TRABALHADORES CONSTANTES NA BASE"});
}

TRelTrabalhadores::~TRelTrabalhadores() = default;

std::string TRelTrabalhadores::TextoOrdem(TOrdemEmpresaRel empresa, TOrdemTrabalhadorRel trabalhador) {
    // Workers without a link (no employer) come after every employer.
    std::string ordem = empresa == TOrdemEmpresaRel::Inscricao
                            ? "EMP.NU_TIPO_INSO_EMPRA NULLS LAST, EMP.NU_INSCRICAO NULLS LAST"
                            : "EMP.NO_RAZAO_SOCIAL NULLS LAST, EMP.NU_TIPO_INSO_EMPRA NULLS LAST, "
                              "EMP.NU_INSCRICAO NULLS LAST";
    switch (trabalhador) {
    case TOrdemTrabalhadorRel::Pis: ordem += ", TRAB.NU_PIS"; break;
    case TOrdemTrabalhadorRel::Nome: ordem += ", TRAB.NO_EMPREGADO"; break;
    case TOrdemTrabalhadorRel::Admissao: ordem += ", VINC.DT_ADMISSAO_VINCULO"; break;
    case TOrdemTrabalhadorRel::Categoria: ordem += ", VINC.NU_CATEGORIA"; break;
    }
    // The rest of the link's key keeps equal values in a stable order.
    return ordem + ", TRAB.NU_PIS, VINC.NU_CATEGORIA, VINC.DT_ADMISSAO_VINCULO";
}

bool TRelTrabalhadores::OrdemDoNome(const std::string& nome, TOrdemTrabalhadorRel& ordem) {
    if (nome == "pis") ordem = TOrdemTrabalhadorRel::Pis;
    else if (nome == "nome") ordem = TOrdemTrabalhadorRel::Nome;
    else if (nome == "admissao") ordem = TOrdemTrabalhadorRel::Admissao;
    else if (nome == "categoria") ordem = TOrdemTrabalhadorRel::Categoria;
    else return false;
    return true;
}

bool TRelTrabalhadores::Carrega() {
    empresas_.clear();
    linhas_.clear();
    nomes_.clear();
    if (!selecao_.todas && selecao_.inscricoes.empty()) return false;

    std::string sql =
        "SELECT EMP.NU_TIPO_INSO_EMPRA AS TP_INSCRICAO, EMP.NU_INSCRICAO, EMP.NO_RAZAO_SOCIAL, "
        "TRAB.NU_PIS AS PIS_EMPREGADO, TRAB.NO_EMPREGADO, TRAB.NU_CTPS AS NU_CTPS_EMPREGADO, "
        "TRAB.NU_SERIE_CTPS AS NU_SERIE_CTPS_EMPREGADO, TRAB.DT_NASCIMENTO AS DT_NASCIMENTO_EMPREGADO, "
        "VINC.NU_CATEGORIA AS CATEGORIA, VINC.NU_TIPO_INSO_TMDR AS NU_TIPO_INSO_TMDR_VINCULO, "
        "VINC.DT_ADMISSAO_VINCULO AS DT_ADMISSAO, VINC.CO_MOVIMENTACAO AS CO_MOVIMENTACAO_VINCULO, "
        "VINC.DT_OPCAO AS DT_OPCAO_VINCULO, VINC.NU_INSCRICAO_TMDR AS NU_INSCRICAO_TMDR_VINCULO, "
        "VINC.IC_AVISO_PREVIO, VINC.DT_MOVIMENTACAO_VINCULO "
        "FROM QMDTBG02_EMPRESA EMP "
        "INNER JOIN QMDTBG04_VINCULO_EMPREGATICIO VINC "
        "ON VINC.NU_TIPO_INSO_EMPRA = EMP.NU_TIPO_INSO_EMPRA AND VINC.NU_INSCRICAO = EMP.NU_INSCRICAO "
        "RIGHT OUTER JOIN QMDTBG03_EMPREGADO TRAB ON VINC.NU_PIS = TRAB.NU_PIS";
    Parametros parametros;
    std::unordered_set<int64_t> selecionadas;
    if (!selecao_.todas) {
        selecionadas.insert(selecao_.inscricoes.begin(), selecao_.inscricoes.end());
        if (selecionadas.size() <= kMaximoNaConsulta) {
            sql += " WHERE EMP.NU_INSCRICAO IN (";
            bool primeira = true;
            for (int64_t n : selecionadas) {
                sql += primeira ? "?" : ", ?";
                primeira = false;
                parametros.push_back(Parametro(static_cast<long long>(n)));
            }
            sql += ")";
        }
    }
    sql += " ORDER BY " + TextoOrdem(selecao_.ordemEmpresa, selecao_.ordem);

    db_.Percorre(sql, parametros, [&](const TConjunto& c) {
        const TCampo tipo = c.FieldByName("TP_INSCRICAO");
        const int64_t numero = c.FieldByName("NU_INSCRICAO").AsInt64();
        // Without the all-employers flag only the listed employers print (workers without a
        // link have none, so they stay out too).
        if (!selecao_.todas && !selecionadas.count(numero)) return;
        const int t = tipo.IsNull() ? 0 : tipo.AsInteger();
        if (empresas_.empty() || empresas_.back().tipo != t || empresas_.back().numero != numero)
            empresas_.push_back({t, numero, std::string(Apara(c.FieldByName("NO_RAZAO_SOCIAL").AsString()))});
        TLinha l;
        l.empresa = static_cast<uint32_t>(empresas_.size() - 1);
        l.pis = c.FieldByName("PIS_EMPREGADO").AsInt64();
        const std::string nome = std::string(Apara(c.FieldByName("NO_EMPREGADO").AsString()));
        l.nome = static_cast<uint32_t>(nomes_.size());
        l.tamanhoNome = static_cast<uint16_t>(std::min<size_t>(nome.size(), UINT16_MAX));
        nomes_.append(nome, 0, l.tamanhoNome);
        Copia(l.ctps, c.FieldByName("NU_CTPS_EMPREGADO").AsString());
        Copia(l.serie, c.FieldByName("NU_SERIE_CTPS_EMPREGADO").AsString());
        l.nascimento = Dia(c.FieldByName("DT_NASCIMENTO_EMPREGADO"));
        const TCampo categoria = c.FieldByName("CATEGORIA");
        l.categoria = categoria.IsNull() ? -1 : static_cast<int16_t>(categoria.AsInteger());
        l.tipoTomador = static_cast<int8_t>(c.FieldByName("NU_TIPO_INSO_TMDR_VINCULO").AsInteger());
        l.admissao = Dia(c.FieldByName("DT_ADMISSAO"));
        Copia(l.movimento, c.FieldByName("CO_MOVIMENTACAO_VINCULO").AsString());
        l.opcao = Dia(c.FieldByName("DT_OPCAO_VINCULO"));
        l.tomador = c.FieldByName("NU_INSCRICAO_TMDR_VINCULO").AsInt64();
        const TCampo aviso = c.FieldByName("IC_AVISO_PREVIO");
        l.aviso = aviso.IsNull() ? -1 : static_cast<int8_t>(aviso.AsInteger());
        l.movimentacao = Dia(c.FieldByName("DT_MOVIMENTACAO_VINCULO"));
        linhas_.push_back(l);
    });
    linhas_.shrink_to_fit();
    return !linhas_.empty();
}

std::vector<std::string> TRelTrabalhadores::Celulas(const TLinha& l) const {
    std::string carteira;
    const std::string_view ctps = Texto(l.ctps), serie = Texto(l.serie);
    if (l.categoria != 5 && !(ctps.empty() && serie.empty())) carteira = Preenchido(ctps, 7) + "/" + Preenchido(serie, 5);
    const std::string dataMov = Data(l.movimentacao);
    const std::string codigoMov(Texto(l.movimento));
    std::string movimentacao = dataMov;
    if (!codigoMov.empty()) movimentacao += (movimentacao.empty() ? "" : " - ") + codigoMov;
    std::string tomador;
    if (l.tomador > 0) tomador = l.tipoTomador == 1 ? FormataCNPJ(DigitosComZeros(l.tomador, 14)) : std::to_string(l.tomador);
    return {Data(l.admissao),
            l.categoria < 0 ? std::string() : DigitosComZeros(l.categoria, 2),
            l.pis > 0 ? FormataPIS(DigitosComZeros(l.pis, 11)) : std::string(),
            carteira,
            nomes_.substr(l.nome, l.tamanhoNome),
            Data(l.opcao),
            movimentacao,
            Data(l.nascimento),
            tomador,
            l.aviso < 0 ? std::string() : std::to_string(l.aviso)};
}

double TRelTrabalhadores::AlturaFaixa(size_t) const { return kAlturaLinha; }

bool TRelTrabalhadores::QuebraAntes(size_t indice) const {
    return indice > 0 && linhas_[indice].empresa != linhas_[indice - 1].empresa;
}

double TRelTrabalhadores::AlturaTopo(size_t) const { return kAlturaEmpresa + kAlturaTitulos; }

void TRelTrabalhadores::DesenhaTopo(size_t primeira, TPagina& pagina, double y) const {
    const double x = Esquerda();
    if (primeira < linhas_.size()) {
        const TEmpresaRel& e = empresas_[linhas_[primeira].empresa];
        std::string texto;
        if (e.tipo == 0 && e.numero == 0) {
            texto = "SEM VÍNCULO EMPREGATÍCIO";
        } else {
            texto = (e.tipo == 1 ? FormataCNPJ(DigitosComZeros(e.numero, 14)) : std::to_string(e.numero)) + " - " + e.nome;
        }
        pagina.Texto(x, y, 18, 4.5, "EMPRESA:", TFonte{8, true});
        pagina.Texto(x + 18, y, Largura() - 18, 4.5, texto, TFonte{8, true});
    }
    const double yt = y + kAlturaEmpresa;
    double xc = x;
    for (const TColuna& c : kColunas) {
        pagina.Texto(xc, yt, c.largura, 4, c.titulo, TFonte{6.5, true});
        xc += c.largura + kEspaco;
    }
    pagina.Linha(x, yt + kAlturaTitulos - 1.2, Direita(), yt + kAlturaTitulos - 1.2, 0.3);
}

void TRelTrabalhadores::DesenhaFaixa(size_t indice, TPagina& pagina, double y) const {
    const std::vector<std::string> celulas = Celulas(linhas_[indice]);
    double x = Esquerda();
    size_t i = 0;
    for (const TColuna& c : kColunas) {
        pagina.Texto(x, y, c.largura, kAlturaLinha, celulas[i++], TFonte{7});
        x += c.largura + kEspaco;
    }
}

TResultadoRelatorio TRelTrabalhadores::Imprime(TIbxUtils& db, const TSelecaoTrabalhadores& selecao) {
    auto relatorio = std::make_unique<TRelTrabalhadores>(db, selecao);
    if (!relatorio->Carrega()) return TResultadoRelatorio::Vazio("RE0086");
    TResultadoRelatorio r;
    r.documento = std::move(relatorio);
    return r;
}

namespace {

TResultadoRelatorio Recusa(const std::string& codigo, const std::string& valor) {
    TResultadoRelatorio r;
    r.texto = ComporMensagem(codigo, mtErro, {valor}).texto;
    r.erro = true;
    return r;
}

RegistroRelatorio rTrabalhadores(
    {"trabalhadores",
     "relação dos trabalhadores constantes na base, uma página por empregador",
     {{"--empresa", "inscrição (CNPJ ou CEI) de um empregador, repetível; sem ela, todos"},
      {"--ordem", "pis, nome, admissao ou categoria (padrão: pis)"},
      {"--ordem-empresas", "inscricao ou nome (padrão: nome)"}},
     [](const TFiltrosRelatorio& f) {
         TSelecaoTrabalhadores s;
         for (const std::string& e : f.Valores("--empresa")) {
             const std::string digitos = Digitos(e);
             // Only the marks of a typed registration are allowed around its digits.
             const bool marcas = e.find_first_not_of("0123456789./- ") == std::string::npos;
             if (digitos.empty() || digitos.size() > 14 || !marcas) return Recusa("RE0508", e);
             s.inscricoes.push_back(ParaInteiro64(digitos));
         }
         s.todas = s.inscricoes.empty();
         if (f.Tem("--ordem") && !TRelTrabalhadores::OrdemDoNome(f.Valor("--ordem"), s.ordem))
             return Recusa("RE0509", f.Valor("--ordem"));
         const std::string empresas = f.Valor("--ordem-empresas", "nome");
         if (empresas == "inscricao") s.ordemEmpresa = TOrdemEmpresaRel::Inscricao;
         else if (empresas == "nome") s.ordemEmpresa = TOrdemEmpresaRel::RazaoSocial;
         else return Recusa("RE0510", empresas);
         return TRelTrabalhadores::Imprime(TAplicacao::Instancia().BD(), s);
     }});

}  // namespace

}  // namespace quil
