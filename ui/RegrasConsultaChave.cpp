/*
 * Stateless rules of the identification-key query screen. From the tab, row counts and selections,
 * they return which buttons work, what a deletion or print covers, the report's order and grid
 * texts.
 */
#include "ui/RegrasConsultaChave.h"

#include "core/Formatacao.h"

namespace quil::ui {

bool PodeSairDoResponsavel(int selecionados) { return selecionados == 1; }

EstadoBotoesChave CalculaBotoesChave(AbaChave aba, int linhas) {
    EstadoBotoesChave e;
    // Delete is never offered on the worker tab and locate never on the files tab; all three need
    // rows.
    e.excluir = aba != AbaChave::Trabalhador && linhas > 0;
    e.localizar = aba != AbaChave::Responsavel && linhas > 0;
    e.imprimir = linhas > 0;
    return e;
}

AlvoExclusao AlvoDaExclusao(AbaChave aba, bool todasMarcadas, int selecionados) {
    switch (aba) {
    case AbaChave::Responsavel: return selecionados > 0 ? AlvoExclusao::Arquivos : AlvoExclusao::Nada;
    case AbaChave::Empresa:
        // With every employer ticked the whole file goes, whatever the selection count.
        if (todasMarcadas) return AlvoExclusao::ArquivoInteiro;
        return selecionados > 0 ? AlvoExclusao::Empresas : AlvoExclusao::Nada;
    case AbaChave::Trabalhador: break;
    }
    return AlvoExclusao::Nada;
}

TSelecaoChave SelecaoImpressao(AbaChave aba, bool todosMarcados, int64_t arquivo,
                               const std::vector<int64_t>& empresasSelecionadas, int64_t empresaAtual,
                               const std::vector<int64_t>& trabalhadoresSelecionados) {
    TSelecaoChave s;
    s.arquivo = arquivo;
    switch (aba) {
    // The files tab prints the whole file, ignoring both selection lists.
    case AbaChave::Responsavel: s.tipo = TSelecaoChave::Tipo::Arquivo; break;
    case AbaChave::Empresa:
        if (todosMarcados) {
            s.tipo = TSelecaoChave::Tipo::Arquivo;
        } else {
            s.tipo = TSelecaoChave::Tipo::Empresas;
            // The selection is passed on as given, even when empty.
            s.linhasEmpresa = empresasSelecionadas;
        }
        break;
    case AbaChave::Trabalhador:
        if (todosMarcados) {
            // All workers ticked prints the current employer in full: empresaAtual 7 gives
            // Empresas with rows {7}.
            s.tipo = TSelecaoChave::Tipo::Empresas;
            s.linhasEmpresa = {empresaAtual};
        } else {
            s.tipo = TSelecaoChave::Tipo::Trabalhadores;
            s.linhasEmpresa = {empresaAtual};
            s.linhasTrabalhador = trabalhadoresSelecionados;
        }
        break;
    }
    return s;
}

TOrdemChave OrdemDasGrades(int colunaEmpresa, bool empresaDecrescente, int colunaTrabalhador,
                           bool trabalhadorDecrescente) {
    TOrdemChave o;
    switch (colunaEmpresa) {
    case cecRazao: o.empresa = TOrdemChave::Empresa::RazaoSocial; break;
    case cecIdentificador: o.empresa = TOrdemChave::Empresa::Identificador; break;
    // Unsorted or hidden columns fall back to registration and PIS; directions are copied
    // unchanged, even for an unsorted grid.
    default: o.empresa = TOrdemChave::Empresa::Inscricao; break;
    }
    switch (colunaTrabalhador) {
    case ctcNome: o.trabalhador = TOrdemChave::Trabalhador::Nome; break;
    case ctcAdmissao: o.trabalhador = TOrdemChave::Trabalhador::Admissao; break;
    case ctcCategoria: o.trabalhador = TOrdemChave::Trabalhador::Categoria; break;
    default: o.trabalhador = TOrdemChave::Trabalhador::Pis; break;
    }
    o.empresaDecrescente = empresaDecrescente;
    o.trabalhadorDecrescente = trabalhadorDecrescente;
    return o;
}

std::string DicaEstado(const std::string& estado) {
    if (estado == "0") return "Sem Procuração";
    if (estado == "1") return "Acatado";
    if (estado == "2") return "Rejeitado";
    // Any other state, the empty one included, gives no tip.
    return {};
}

std::string InscricaoChave(int tipo, int64_t numero) {
    // Only type 1 goes through the CNPJ mask; every other type goes to Zeros12.
    return tipo == 1 ? FormataCNPJ(std::to_string(numero)) : Zeros12(numero);
}

}  // namespace quil::ui
