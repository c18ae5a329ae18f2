/*
 * Stateless rules of the guide query windows: caption, filter and tab refusals, select-all state,
 * deletion, the ORDER text of a header click, grid texts, and grid searches. The searches split a
 * search-window key through ChaveParaLocalizar, then scan the rows in order and return the first
 * match's index.
 */
#include "ui/RegrasGuias.h"

#include "core/CodigoPagina.h"
#include "core/Formatacao.h"
#include "core/TUtilitarios.h"
#include "core/Validacao.h"

namespace quil::ui {

std::string TituloConsultaGuias(FiltroGuias filtro) {
    switch (filtro) {
    // The filtered captions end in a blank.
    case FiltroGuias::Processadas: return "Consulta de Guias - Guias Processadas ";
    case FiltroGuias::Informativas: return "Consulta de Guias - Guias Validadas ";
    case FiltroGuias::Todas: break;
    }
    return "Consulta de Guias";
}

std::string CodigoFiltroGuias(bool algumaOpcao) { return algumaOpcao ? std::string() : "GR0264"; }

std::string CodigoMudancaAba(AbaGuias destino, int guiasSelecionadas) {
    // Only moving to the worker tab is checked; the employer tab is never refused.
    return destino == AbaGuias::Trabalhador && guiasSelecionadas != 1 ? "GR0229" : std::string();
}

// An empty grid never shows the box checked.
bool SelecionarTodosMarcado(int selecionadas, int linhas) { return linhas > 0 && selecionadas == linhas; }

bool ExcluirHabilitado(AbaGuias aba, int linhas) { return aba == AbaGuias::Empresa && linhas > 0; }

std::string OrdemImpressao(AbaGuias aba, int coluna, bool ascendente) {
    const char* campo = nullptr;
    if (aba == AbaGuias::Empresa) {
        if (coluna == ceInscricao) campo = "NU_INSCRICAO_GUIA ";
        else if (coluna == ceRazaoSocial) campo = "NO_RAZAO_SOCIAL ";
    } else {
        if (coluna == ctPis) campo = "NU_PIS_GUIA ";
        else if (coluna == ctNome) campo = "NO_EMPREGADO ";
        else if (coluna == ctAdmissao) campo = "DT_ADMISSAO_GUIA ";
    }
    if (!campo) return {};
    // Employer tab, ceRazaoSocial, descending gives "NO_RAZAO_SOCIAL DESC"; unmapped columns such
    // as ceVencimento give "".
    return std::string(campo) + (ascendente ? "ASC" : "DESC");
}

std::string InscricaoNaGrade(int tipo, int64_t numero) {
    // Non-CNPJ registrations show the bare number without padding.
    return tipo == 1 ? FormataCNPJ(std::to_string(numero)) : std::to_string(numero);
}

std::string SituacaoNaGrade(const TLinhaGuiaEmpresa& g) { return g.Quitada() ? "S" : "N"; }

std::string DicaSituacao(const TLinhaGuiaEmpresa& g) { return g.Quitada() ? "Guia Processada" : "Guia Validada"; }

namespace {

bool ComecaCom(const std::string& texto, const std::string& inicio) {
    // Compares upper-cased texts from position 0; an empty prefix never matches.
    return !inicio.empty() && Maiusculas(texto).rfind(Maiusculas(inicio), 0) == 0;
}

}  // namespace

int LocalizaEmpresa(const std::vector<TLinhaGuiaEmpresa>& linhas, const std::string& chave) {
    const TRegLocalizar r = ChaveParaLocalizar(chave);
    // The kind is the key's text before its first '-', or the whole key when there is none.
    const std::string tipo = r.chave.substr(0, r.chave.find('-'));
    for (size_t i = 0; i < linhas.size(); ++i) {
        const TLinhaGuiaEmpresa& g = linhas[i];
        if (tipo == "INSCRICAO") {
            const std::string naGrade = InscricaoNaGrade(g.tipo, g.inscricao);
            // A row matches its grid text exactly, or the typed value's digits re-masked as a
            // CNPJ. Unpunctuated digits therefore still find a CNPJ row.
            if (naGrade == r.valor || (!Digitos(r.valor).empty() && naGrade == FormataCNPJ(Digitos(r.valor))))
                return static_cast<int>(i);
        } else if (tipo == "RAZAO") {
            if (ComecaCom(g.razaoSocial, r.valor)) return static_cast<int>(i);
        }
    }
    return -1;
}

int LocalizaTrabalhador(const std::vector<TLinhaGuiaTrabalhador>& linhas, const std::string& chave) {
    const TRegLocalizar r = ChaveParaLocalizar(chave);
    const std::string tipo = r.chave.substr(0, r.chave.find('-'));
    const int64_t pis = ParaInteiro64(Digitos(r.valor));
    for (size_t i = 0; i < linhas.size(); ++i) {
        // The pis > 0 test keeps a value that converts to zero or less from matching any row.
        if (tipo == "PIS/PASEP" && pis > 0 && linhas[i].pis == pis) return static_cast<int>(i);
        if (tipo == "NOME" && ComecaCom(linhas[i].nome, r.valor)) return static_cast<int>(i);
    }
    return -1;
}

}  // namespace quil::ui
