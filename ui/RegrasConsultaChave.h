#pragma once
// The identification-key query screen's rules as plain functions: leaving the files tab, the
// buttons of each tab, what a deletion takes, what a print selects and the report's order from
// the grids' sort.
#include <cstdint>
#include <string>
#include <vector>

#include "reports/TRelOcorrenciaChaveIdentificacao.h"

namespace quil::ui {

enum class AbaChave { Responsavel = 0, Empresa = 1, Trabalhador = 2 };

// Columns of the three grids, in order (the last ones hidden).
enum ColunaResponsavelChave : int { crcEstado = 0, crcInscricao, crcRazao, crcData, crcIdentificador };
enum ColunaEmpresaChave : int { cecInscricao = 0, cecRazao, cecIdentificador, cecArquivo, cecLinha };
enum ColunaTrabalhadorChave : int { ctcPis = 0, ctcNome, ctcAdmissao, ctcCategoria, ctcLinha };

// Leaving "Responsável" needs exactly one selected file (else "GR0229").
bool PodeSairDoResponsavel(int selecionados);

struct EstadoBotoesChave {
    bool localizar = false, excluir = false, imprimir = false;
    bool operator==(const EstadoBotoesChave&) const = default;
};
// "Excl&uir" on "Responsável" and "Empresa" while their list is not empty; "&Localizar" off
// on "Responsável"; "&Imprimir" while the tab's list is not empty.
EstadoBotoesChave CalculaBotoesChave(AbaChave aba, int linhas);

enum class AlvoExclusao { Nada, Arquivos, ArquivoInteiro, Empresas };
// What "Excl&uir" deletes: the selected files; on "Empresa" the whole file when "Selecionar
// Todas" is ticked, else the selected employers; nothing without a selection or on "Trabalhador".
AlvoExclusao AlvoDaExclusao(AbaChave aba, bool todasMarcadas, int selecionados);

// What "&Imprimir" prints: the selected file (whole) on "Responsável" and on "Empresa" with
// every employer ticked; the selected employers; on "Trabalhador" the selected workers, or the
// employer's all when "Selecionar Todos" is ticked.
TSelecaoChave SelecaoImpressao(AbaChave aba, bool todosMarcados, int64_t arquivo,
                               const std::vector<int64_t>& empresasSelecionadas, int64_t empresaAtual,
                               const std::vector<int64_t>& trabalhadoresSelecionados);

// The report's order from the grids' sort (columns as above; an unsorted grid gives its first).
TOrdemChave OrdemDasGrades(int colunaEmpresa, bool empresaDecrescente, int colunaTrabalhador,
                           bool trabalhadorDecrescente);

// Pointer tip of a file's state picture: "Sem Procuração", "Acatado", "Rejeitado".
std::string DicaEstado(const std::string& estado);
// The registration as the grids show it: type 1 as a CNPJ, otherwise 12 digits.
std::string InscricaoChave(int tipo, int64_t numero);

}  // namespace quil::ui
