#pragma once
// Valid payroll files of any size for tests, benchmarks and demonstrations: one responsible
// party, N employers (ascending CNPJ) with M links each (ascending PIS), balance complements on
// a share of the links, every identifier with correct check digits. One chosen fault can be put
// at one chosen line.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Datas.h"
#include "files/LeiauteFolha.h"

namespace quil {

struct TOpcoesGeradorFolha {
    int empregadores = 1;
    int vinculosPorEmpregador = 3;
    // Percentage of the links followed by a complement record 43 (every third of those also by
    // a 44), each with paresPorComplemento competences.
    int percentualComplementos = 10;
    int paresPorComplemento = 3;
    // Collection date of the 00: must be a business day inside the window of the indices the
    // importing database holds. Terminations fall in the weeks before it.
    TDateTime recolhimento = NullDate;
};

// One fault put into the file at a line (1-based; 0: none).
struct TFalhaFolha {
    enum class Tipo {
        Nenhuma,
        Campo,     // the field named campo (CamposDoRegistro of the line's type) gets valor
        Apaga,     // the line is left out
        Duplica,   // the line is written twice
        Corta,     // the line is cut to valor bytes
        Insere,    // valor is written as a line before it
        Substitui, // the line becomes valor
    };
    Tipo tipo = Tipo::Nenhuma;
    int linha = 0;
    std::string campo;
    std::string valor;  // Windows-1252 bytes; a field value shorter than the field is padded with blanks
};

// "12:campo=valor", "12:apaga", "12:duplica", "12:corta=100", "12:insere=TEXTO", "12:linha=TEXTO".
// False when the text is not one of these.
bool LeFalhaFolha(std::string_view texto, TFalhaFolha& falha);

// What a generated file holds.
struct TResumoGerado {
    int linhas = 0;
    int empregadores = 0;
    int vinculos = 0;
    int registrosComplemento = 0;
    int complementos = 0;  // competences (rows of QMDTBG07_COMPLEMENTO_SALDO)
};

// Hands every line (without its line break) to the sink, in file order.
TResumoGerado GeraFolha(const TOpcoesGeradorFolha& opcoes, const TFalhaFolha& falha,
                        const std::function<void(std::string_view)>& linha);
std::vector<std::string> GeraLinhasFolha(const TOpcoesGeradorFolha& opcoes, const TFalhaFolha& falha = {});
// Writes the file with the given line break; false when it cannot be written.
bool GravaArquivoFolha(const std::string& caminho, const TOpcoesGeradorFolha& opcoes, const TFalhaFolha& falha = {},
                       const std::string& fimLinha = "\r\n", TResumoGerado* resumo = nullptr);

// Line building: a blank line of the layout with its type and end mark; a text field (left,
// blanks after; cut to the width) and a number field (zeros before).
std::string LinhaFolha(int tipo);
void PoeTexto(std::string& linha, folha::TCampoLeiaute campo, std::string_view texto);
void PoeNumero(std::string& linha, folha::TCampoLeiaute campo, int64_t numero);
void PoeData(std::string& linha, folha::TCampoLeiaute campo, TDateTime data);
// A named field of the line's record type; false when the type has no such field.
bool DefineCampo(std::string& linha, std::string_view nome, std::string_view valor);

// Numbers with their check digits, for data of our own.
int64_t CnpjGerado(int64_t raiz8, int filial = 1);
int64_t PisGerado(int64_t base10);
std::string CpfGerado(int64_t base9);

}  // namespace quil
