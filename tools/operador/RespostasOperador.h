#pragma once
// The fund operator's answers, built from what the program sent, for the operator_fgts test
// tool: the processed-guide return and the identification-key occurrences of a termination
// file, the balance load of a balance request and the rejection of a resend request.
// Text in, text out: the sent file's bytes (Windows-1252) and the chosen outcomes give the
// return file's bytes, every line ending with CR LF. A sent file that does not have its layout
// is refused with a Portuguese reason that names the line.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/Datas.h"

namespace quil::operador {

// What an answer holds.
struct TResposta {
    std::string texto;                // the return file
    int itens = 0;                    // guides, accounts, workers or rejected guides answered
    std::vector<int64_t> inscricoes;  // employers of the sent file, in file order
    std::vector<int64_t> pis;         // workers answered (keys and balances), in file order
};

struct TOpcoesGuias {
    int banco = 1;
    int agencia = 1;
    TDateTime quitacao = NullDate;       // NullDate: the collection's payment date of the header
    TDateTime processamento = NullDate;  // required
    std::vector<int64_t> semQuitacao;    // employers whose guide was not settled
};

// Processed-guide return of a termination file: the same records, each employer record
// completed with the barcode it carries, the receiving bank and agency, the settlement and
// processing dates (YYYYMMDD) and blanks after. An employer without settlement gets zeros
// for bank, agency and settlement date.
bool RespondeGuias(std::string_view enviado, const TOpcoesGuias& opcoes, TResposta& resposta, std::string& erro);

struct TOpcoesChaves {
    TDateTime data = NullDate;      // required: the file's date
    TDateTime validade = NullDate;  // guide validity; NullDate: 30 days after data
    int estado = 1;                 // 0 without power of attorney, 1 accepted, 2 rejected
    std::vector<int64_t> semChave;  // PIS of the workers whose key is not released
};

// Identification-key occurrences of a termination file: the header, each employer with the
// identifier of its guide and each worker with a key (records 00, 10, 40, 500 characters).
bool RespondeChaves(std::string_view enviado, const TOpcoesChaves& opcoes, TResposta& resposta, std::string& erro);

struct TOpcoesSaldos {
    TDateTime data = NullDate;        // required: the file's date; the latest competence is the month before
    int64_t saldoCentavos = 100000;   // balance of every account of situation 0
    int situacaoConta = 0;            // 0, 1 or 2 for every account (1 and 2 carry no balance)
    int situacaoPis = 1;              // 1 or 2
    std::vector<int64_t> semConta;    // PIS without an account under the employer (situation 3)
    std::map<int64_t, int> ocorrencias;         // employer → occurrence 1 to 3
    std::map<int64_t, std::string> nomes;       // PIS → worker name (Windows-1252); blank otherwise
};

// Balance load answering a balance request: one account per requested link (160 characters).
bool RespondeSaldos(std::string_view enviado, const TOpcoesSaldos& opcoes, TResposta& resposta, std::string& erro);

struct TOpcoesReenvio {
    TDateTime data = NullDate;  // required
    int codigo = 1;             // rejection code of every guide, 0 to 99
};

// Rejection of a resend request: every requested guide with the rejection code (500 characters,
// the header blank after column 90, which is how it is told from a processed-guide return).
bool RespondeReenvio(std::string_view enviado, const TOpcoesReenvio& opcoes, TResposta& resposta, std::string& erro);

// "1.234,56", "1234,56", "1234.56" or "1234" → cents; false when it is not an amount.
bool LeValor(std::string_view texto, int64_t& centavos);
// The digits of a registration or PIS typed with or without its mask; false when anything else
// is in it or it has more than the given number of digits.
bool LeNumero(std::string_view texto, size_t maximo, int64_t& numero);

}  // namespace quil::operador
