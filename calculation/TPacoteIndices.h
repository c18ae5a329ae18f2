#pragma once
// The monthly index package: a ZIP archive of four data files (one INSERT statement per line
// for each index table) and four companion files ".001" whose first line is the stamp of
// their data file's modification time. Both the import and the package writer use this.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/Datas.h"
#include "core/TIbxUtils.h"

namespace quil {

enum class TipoValorPacote { Data, Numero, Texto };

struct TColunaPacote {
    const char* nome;
    TipoValorPacote tipo;
};

struct TArquivoPacote {
    const char* nome;    // entry name of the data file
    const char* tabela;  // the only table its lines may write
    std::vector<TColunaPacote> colunas;  // every column of the table, in table order
    size_t tamanhoMaximoTexto = 256;     // longest text literal accepted
    bool numerosExatos = false;          // numbers bound as their text, so the engine keeps every digit
};

// The four data files, in import order: DIAUTIL, GUIARESCISORIA, SIMPLIFICADO, PRORATA.
const std::vector<TArquivoPacote>& ArquivosPacote();
// Suffix of each data file's companion.
inline constexpr const char* kSufixoCarimbo = ".001";

// The stamp of a modification time (local wall clock, to the minute). With the digits
// D1..D6 of "ddmmyy" and T1..T4 of "hhnn":
//   A = 2^D2 × 3^D5 × 5^D6 + D1 × D3 × D4,  B = 2^T3 × 3^T2 × 5^T3 + T4,  stamp = A + B.
int64_t CarimboPacote(int dia, int mes, int ano, int hora, int minuto);
// Written as the companion's first line: at least 13 digits.
std::string TextoCarimbo(int64_t carimbo);

// How our own insert receives a value: as bound, or through the type a typed literal
// (DATE '...', TIME '...', TIMESTAMP '...') names, so that the engine reads its text as it
// would read the literal.
enum class ConversaoPacote : char { Nenhuma, Data, Hora, DataHora };

// One data line read as values to bind: column indices into the file's column list, the value
// of each, and how each is received.
struct TLinhaPacote {
    std::vector<int> colunas;
    Parametros valores;
    std::vector<ConversaoPacote> conversoes;
};

// Accepts only  INSERT INTO <the file's table> [(<its columns>)] VALUES (<literals>) [;]
// Literals are those an INSERT ... VALUES takes: NULL; numbers, signed, with decimals, exponent
// or 0x hex; texts '...' (apostrophes doubled inside), q'{...}', X'hex', with or without a
// character set introducer; typed DATE/TIME/TIMESTAMP '...'. Texts are bound as text and the
// engine converts them (dates in any form it reads). Anything else, including a comment, an
// expression or a second statement, is refused with a reason.
bool InterpretaLinhaPacote(const TArquivoPacote& arquivo, std::string_view linha, TLinhaPacote& saida,
                           std::string& motivo);

// Literals for the writer.
std::string LiteralData(TDateTime data);
std::string LiteralNumero(double valor);
// "INSERT INTO <table> (<all columns>) VALUES (<literals>);"
std::string LinhaInsercao(const TArquivoPacote& arquivo, const std::vector<std::string>& literais);

// One entry of a package to write, with its stored modification time.
struct TEntradaPacote {
    std::string nome;
    std::string conteudo;
    DataDecomposta instante;
};

// The companion of a data file, stamped with the data file's time. extra goes on the lines
// after the stamp (the import reads only the first line).
TEntradaPacote CompanheiroCarimbo(const TEntradaPacote& dados, const std::string& extra = {});

// Writes the entries as a ZIP archive (replacing the file), with an archive comment.
// Throws std::runtime_error when the archive cannot be written.
void GravaPacote(const std::string& caminho, const std::vector<TEntradaPacote>& entradas,
                 const std::string& comentario = {});

}  // namespace quil
