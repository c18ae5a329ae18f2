/*
 * Stateless functions that turn the sent-files screen's page, tab, file kind and grid state into
 * results the window applies. They cover button states, entry refusals, search routing, sort
 * columns, the print order and the protocol search key. Refusals come back as message codes, where
 * an empty text means allowed.
 */
#include "ui/RegrasArquivosEnviados.h"

#include "transmission/RegrasEnviados.h"
#include "transmission/TProtocolo.h"

namespace quil::ui {

EstadoBotoesEnvio CalculaBotoesEnvio(PaginaEnvio pagina, AbaEnvio aba, int tipo, bool listaVazia) {
    EstadoBotoesEnvio e;
    const bool lista = pagina == PaginaEnvio::Lista;
    // Transmit shows only on the list page and only for tpRescisao files; delete shows on the list
    // page for any kind.
    e.transmitirVisivel = lista && tipo == tpRescisao;
    e.excluirVisivel = lista;
    e.habilitados = !listaVazia;
    // Printing works on the list page or on the employer tab, never on the worker tab, and needs a
    // non-empty list.
    e.imprimir = !listaVazia && (lista || aba == AbaEnvio::Empresa);
    return e;
}

bool PodeSairDaLista(bool listaVazia) { return !listaVazia; }
std::string RecusaDetalhes(bool temSelecao) { return temSelecao ? std::string() : "0299"; }
std::string RecusaAbaTrabalhador(int linhasEmpresa) { return linhasEmpresa > 0 ? std::string() : "0229"; }

JanelaBusca JanelaDeBusca(PaginaEnvio pagina, AbaEnvio aba, int tipo) {
    if (pagina == PaginaEnvio::Lista) return JanelaBusca::Protocolo;
    if (aba == AbaEnvio::Trabalhador) return JanelaBusca::Trabalhador;
    // On the employer tab a tpReenvio file gets the search window limited to the registration.
    return tipo == tpReenvio ? JanelaBusca::EmpresaSoInscricao : JanelaBusca::Empresa;
}

AcaoBusca AcaoDaBusca(const std::string& tipo, PaginaEnvio pagina, AbaEnvio aba) {
    const bool lista = pagina == PaginaEnvio::Lista;
    const bool trabalhador = !lista && aba == AbaEnvio::Trabalhador;
    if (tipo == "PROTOCOLO") return AcaoBusca::ListaProtocolo;
    // Kinds match exactly and case-sensitively, and an unknown kind does nothing. A registration
    // on the list page goes to the database, elsewhere to the employer grid.
    if (tipo == "INSCRICAO") return lista ? AcaoBusca::BancoInscricao : AcaoBusca::GradeEmpresa;
    if (tipo == "RAZAO") return lista ? AcaoBusca::Nenhuma : AcaoBusca::GradeEmpresa;
    if (tipo == "PIS/PASEP") return trabalhador ? AcaoBusca::GradeTrabalhador : AcaoBusca::BancoPis;
    if (tipo == "NOME") return trabalhador ? AcaoBusca::GradeTrabalhador : AcaoBusca::Nenhuma;
    return AcaoBusca::Nenhuma;
}

std::vector<int> ColunasOrdenacaoLista(int coluna) {
    switch (coluna) {
    case clSituacao: return {};
    // The file and send-date headings each break ties with the other; the situation heading gives
    // an empty list and does not sort.
    case clArquivo: return {clArquivo, clEnvioExato};
    case clDataEnvio: return {clEnvioExato, clArquivo};
    default: return {coluna};
    }
}

TOrdemEnvio OrdemImpressao(int colunaEmpresa, bool empresaDecrescente, int colunaTrabalhador,
                           bool trabalhadorDecrescente) {
    TOrdemEnvio o;
    o.definida = true;
    switch (colunaEmpresa) {
    case ceRazaoSocial: o.empresa = TColunaEmpresaEnvio::RazaoSocial; break;
    case ceValor: o.empresa = TColunaEmpresaEnvio::Total; break;
    case ceCodigoBarras: o.empresa = TColunaEmpresaEnvio::CodigoBarras; break;
    default: o.empresa = TColunaEmpresaEnvio::Inscricao; break;  // the registration or a hidden column
    }
    o.empresaDecrescente = empresaDecrescente;
    switch (colunaTrabalhador) {
    case cteNome: o.trabalhador = TColunaTrabalhadorEnvio::Nome; break;
    case cteAdmissao: o.trabalhador = TColunaTrabalhadorEnvio::Admissao; break;
    case cteValor: o.trabalhador = TColunaTrabalhadorEnvio::Valor; break;
    default: o.trabalhador = TColunaTrabalhadorEnvio::Pis; break;
    }
    // Descending counts only for a sorted grid: column -1 with descending true gives PIS
    // ascending.
    o.trabalhadorDecrescente = colunaTrabalhador >= 0 && trabalhadorDecrescente;
    return o;
}

std::string ChaveLocalizaProtocolo(const std::string& protocolo, const std::string& inscricao,
                                   const std::string& pis) {
    // The protocol counts only with some character other than a dot or blank, so " . . " falls
    // through to the registration. The key keeps the protocol as typed, dots included.
    if (protocolo.find_first_not_of(". ") != std::string::npos) return "PROTOCOLO-" + protocolo;
    if (!inscricao.empty()) return "INSCRICAO-" + inscricao;
    if (!pis.empty()) return "PIS/PASEP-" + pis;
    return {};
}

}  // namespace quil::ui
