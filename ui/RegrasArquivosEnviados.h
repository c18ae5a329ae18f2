#pragma once
// The sent-files screen's rules as plain functions: which command shows or works on each page
// and kind, when a page or tab may be entered, which search window serves where and what a
// search key does, how the list sorts, the print order from the grids' sort, and the key the
// protocol search window answers.
#include <string>
#include <vector>

#include "reports/SelecaoEnvios.h"

namespace quil::ui {

enum class PaginaEnvio { Lista = 0, Detalhes = 1 };
enum class AbaEnvio { Empresa = 0, Trabalhador = 1 };

// List grid columns.
enum ColunaListaEnvio : int {
    clMargem = 0, clSituacao, clTipo, clArquivo, clDataEnvio, clProtocolo, clEnvioExato, clRetorno, clValido,
    clCertificado, kColunasListaEnvio
};
// Worker grid columns.
enum ColunaTrabalhadorEnvio : int { ctePis = 0, cteNome, cteAdmissao, cteValor, kColunasTrabalhadorEnvio };

struct EstadoBotoesEnvio {
    bool transmitirVisivel = false;
    bool excluirVisivel = false;
    bool habilitados = true;  // the four commands; off once the list is empty
    bool imprimir = false;
};
EstadoBotoesEnvio CalculaBotoesEnvio(PaginaEnvio pagina, AbaEnvio aba, int tipo, bool listaVazia);

// Entering the details page: "" goes on; "0299" nothing selected. An empty list is refused
// without a message (PodeSairDaLista).
bool PodeSairDaLista(bool listaVazia);
std::string RecusaDetalhes(bool temSelecao);
// The "Trabalhador" tab: "0229" while the employer grid is empty.
std::string RecusaAbaTrabalhador(int linhasEmpresa);

enum class JanelaBusca { Protocolo, EmpresaSoInscricao, Empresa, Trabalhador };
JanelaBusca JanelaDeBusca(PaginaEnvio pagina, AbaEnvio aba, int tipo);

enum class AcaoBusca { Nenhuma, ListaProtocolo, GradeEmpresa, GradeTrabalhador, BancoInscricao, BancoPis };
AcaoBusca AcaoDaBusca(const std::string& tipoChave, PaginaEnvio pagina, AbaEnvio aba);

// The list columns a heading sorts by, in order; empty: the heading does not sort.
std::vector<int> ColunasOrdenacaoLista(int coluna);

// The reports' order from the grids' sort (employer grid column as ColunaEmpresaEnviada;
// worker column -1 when that grid is not sorted).
TOrdemEnvio OrdemImpressao(int colunaEmpresa, bool empresaDecrescente, int colunaTrabalhador,
                           bool trabalhadorDecrescente);

// The protocol search window's answer: the first filled field of protocol (counted without its
// dots and blanks), registration and PIS; empty when none is.
std::string ChaveLocalizaProtocolo(const std::string& protocolo, const std::string& inscricao,
                                   const std::string& pis);

}  // namespace quil::ui
