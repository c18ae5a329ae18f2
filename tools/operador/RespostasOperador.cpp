/*
 * Checks files sent for processing (a termination file, a balance request, a resend request) and
 * builds the fixed-width answer returned for each: the processed guides, the keys, the balance
 * load and the resend. Each public Responde* entry calls Responde, which clears the result, runs
 * one builder and turns an ECampo thrown by Numero into the error text. Builders split and
 * length-check the input with LinhasDe, read fields by column with Campo, write a new set of lines
 * with Texto, Numero and Data, and join them with CRLF in Junta. LeValor and LeNumero parse
 * amounts and numbers typed as options.
 */
#include "operador/RespostasOperador.h"

#include <algorithm>
#include <charconv>
#include <stdexcept>

#include "core/CodigoPagina.h"
#include "core/Validacao.h"
#include "files/GeradorFolha.h"
#include "files/TArquivo.h"

namespace quil::operador {

namespace {

// LinhasDe rejects any sent line of another length, and the answers are built at these widths; the
// resend answer uses kRescisorio, not kSolicitacaoReenvio.
constexpr size_t kRescisorio = 500;        // termination file, processed guides, keys, rejected resend
constexpr size_t kSolicitacaoSaldo = 67;   // balance request
constexpr size_t kCargaSaldo = 160;        // balance load
constexpr size_t kSolicitacaoReenvio = 90;  // resend request

// A value that does not fit its field: the answer is refused rather than written cut.
class ECampo : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Columns are 1-based, as the messages show: Campo(l, 3, 1) and Campo(l, 4, 14) together are
// "colunas 3 a 17".
std::string_view Campo(std::string_view linha, size_t pos, size_t tam) { return TArquivo::Campo(linha, pos, tam); }

void Texto(std::string& linha, size_t pos, size_t tam, std::string_view texto) { PoeTexto(linha, {pos, tam}, texto); }

// ECampo is thrown for negatives and for values with more digits than the field. For example,
// 123456 in a 5-column field is refused rather than written cut.
void Numero(std::string& linha, size_t pos, size_t tam, int64_t n) {
    if (n < 0 || std::to_string(n).size() > tam)
        throw ECampo("o valor " + std::to_string(n) + " não cabe nas " + std::to_string(tam) +
                     " posições da coluna " + std::to_string(pos) + ".");
    PoeNumero(linha, {pos, tam}, n);
}

// "ddmmyyyy" or "yyyymmdd"; the empty date as eight zeros.
void Data(std::string& linha, size_t pos, const char* formato, TDateTime data) {
    // A blank date is written as eight zeros; otherwise formato sets the order, so the field is
    // always 8 columns wide.
    Texto(linha, pos, 8, EhNullDate(data) ? std::string(8, '0') : FormataDataHora(formato, data));
}

// An empty view is never numeric, whatever SoDigitos says about it.
bool Numerico(std::string_view s) { return !s.empty() && SoDigitos(s); }

// from_chars leaves n at 0 when it cannot parse or the value is out of int64 range; callers pass
// fields they have already checked as digits.
int64_t ValorDe(std::string_view digitos) {
    int64_t n = 0;
    std::from_chars(digitos.data(), digitos.data() + digitos.size(), n);
    return n;
}

// DDMMYYYY → date; NullDate when it names no day.
TDateTime DataDMA(std::string_view s) {
    // The date is read as day, month, year; DataValida decides whether it exists, and a rejected
    // day gives NullDate, just as a wrong length does.
    if (s.size() != 8 || !Numerico(s)) return NullDate;
    const int d = static_cast<int>(ValorDe(s.substr(0, 2))), m = static_cast<int>(ValorDe(s.substr(2, 2))),
              a = static_cast<int>(ValorDe(s.substr(4, 4)));
    return DataValida(a, m, d) ? EncodeDate(a, m, d) : NullDate;
}

std::string Junta(const std::vector<std::string>& linhas) {
    std::string texto;
    // Reserves as if every line had the first line's length, plus two bytes for the CRLF that
    // Junta puts after each line, the last one included.
    texto.reserve(linhas.empty() ? 0 : linhas.size() * (linhas.front().size() + 2));
    for (const auto& l : linhas) texto.append(l).append("\r\n");
    return texto;
}

// i is a 0-based index, and the message counts from 1, so NaLinha(0) gives "linha 1: ".
std::string NaLinha(size_t i) { return "linha " + std::to_string(i + 1) + ": "; }

// Bytes of the file shown in a message (Windows-1252 → UTF-8).
std::string Mostra(std::string_view bytes) { return Win1252ParaUtf8(bytes); }

// Linear search over the per-item exception lists in the options (semQuitacao, semChave,
// semConta).
bool Contem(const std::vector<int64_t>& lista, int64_t n) {
    return std::find(lista.begin(), lista.end(), n) != lista.end();
}

// Splits a sent file into lines of one length; false (erro) when a line has another.
bool LinhasDe(std::string_view texto, size_t tamanho, const char* arquivo, std::vector<std::string>& linhas,
              std::string& erro) {
    // The first line with the wrong length stops the check, and the message gives both its length
    // and the expected one.
    linhas = TArquivo::DivideLinhas(texto);
    if (linhas.empty()) {
        erro = std::string("o ") + arquivo + " enviado está vazio.";
        return false;
    }
    for (size_t i = 0; i < linhas.size(); ++i)
        if (linhas[i].size() != tamanho) {
            erro = NaLinha(i) + std::to_string(linhas[i].size()) + " caracteres; as linhas do " + arquivo + " têm " +
                   std::to_string(tamanho) + ".";
            return false;
        }
    return true;
}

// ---- the termination file ----

// The record that may follow another in a termination file.
bool SegueRescisorio(int anterior, int tipo) {
    // The grammar is 00, then each employer as 10, 40 and 42, with further 40s or 44/45/46 in any
    // order, then 80, and finally 90. 90 accepts no successor, so it can only come last. For
    // example, 00 10 40 42 40 42 80 90 passes, and 00 10 40 80 fails because a 40 needs a 42 after
    // it.
    switch (anterior) {
        case 0: return tipo == 10;
        case 10: return tipo == 40;
        case 40: return tipo == 42;
        case 42: case 44: case 45: case 46: return tipo == 40 || tipo == 44 || tipo == 45 || tipo == 46 || tipo == 80;
        case 80: return tipo == 10 || tipo == 90;
        default: return false;
    }
}

bool TipoRescisorio(std::string_view t, int& tipo) {
    // Only these nine codes are accepted; "00" becomes 0, and a field like "0A" fails before
    // ValorDe sees it.
    static const std::vector<std::string_view> tipos{"00", "10", "40", "42", "44", "45", "46", "80", "90"};
    if (std::find(tipos.begin(), tipos.end(), t) == tipos.end()) return false;
    tipo = static_cast<int>(ValorDe(t));
    return true;
}

// Lines of a sent termination file with their record types, checked for what the answers read.
bool LeRescisorio(std::string_view texto, std::vector<std::string>& linhas, std::vector<int>& tipos,
                  std::string& erro) {
    if (!LinhasDe(texto, kRescisorio, "arquivo de rescisão", linhas, erro)) return false;
    // The -1 is overwritten for every line the loop reaches; when it returns early, the caller
    // discards tipos along with the error.
    tipos.assign(linhas.size(), -1);
    for (size_t i = 0; i < linhas.size(); ++i) {
        const std::string_view l = linhas[i];
        if (!TipoRescisorio(Campo(l, 1, 2), tipos[i])) {
            erro = NaLinha(i) + "tipo de registro desconhecido (\"" + Mostra(Campo(l, 1, 2)) + "\").";
            return false;
        }
        // The header must come first; after that, SegueRescisorio keeps each record in order.
        if (i == 0 && tipos[i] != 0) {
            erro = "o arquivo de rescisão não começa pelo registro 00.";
            return false;
        }
        if (i > 0 && !SegueRescisorio(tipos[i - 1], tipos[i])) {
            erro = NaLinha(i) + "registro " + std::string(Campo(l, 1, 2)) + " fora de ordem, depois de um registro " +
                   std::string(Campo(linhas[i - 1], 1, 2)) + ".";
            return false;
        }
        // Every record except 00, 80 and 90 must carry the 15-column employer registration,
        // because Guias and Chaves read columns 3 to 17 from 10 and 40.
        if (tipos[i] != 0 && tipos[i] != 80 && tipos[i] != 90 &&
            (!Numerico(Campo(l, 3, 1)) || !Numerico(Campo(l, 4, 14)))) {
            erro = NaLinha(i) + "inscrição do empregador inválida (colunas 3 a 17).";
            return false;
        }
        if (tipos[i] >= 40 && tipos[i] <= 46 && !Numerico(Campo(l, 33, 11))) {
            erro = NaLinha(i) + "PIS/PASEP inválido (colunas 33 a 43).";
            return false;
        }
        if (tipos[i] == 10) {
            const std::string_view barras = Campo(l, 217, 44);
            // A barcode of all nines counts as missing, just like a non-numeric one.
            if (!Numerico(barras) || barras == std::string(44, '9')) {
                erro = NaLinha(i) + "o registro 10 não traz o código de barras da guia (colunas 217 a 260).";
                return false;
            }
        }
    }
    // LinhasDe has already refused an empty file, so back() exists.
    if (tipos.back() != 90) {
        erro = "o arquivo de rescisão não termina pelo registro 90.";
        return false;
    }
    return true;
}

// ---- answers ----

bool Guias(std::string_view enviado, const TOpcoesGuias& o, TResposta& r, std::string& erro) {
    std::vector<std::string> linhas;
    std::vector<int> tipos;
    if (!LeRescisorio(enviado, linhas, tipos, erro)) return false;
    // The option's date wins; without it, the header's payment date (DDMMYYYY at 305 to 312) is
    // used, and a bad one refuses the answer.
    TDateTime quitacao = o.quitacao;
    if (EhNullDate(quitacao)) {
        quitacao = DataDMA(Campo(linhas[0], 305, 8));
        if (EhNullDate(quitacao)) {
            erro = "linha 1: data de pagamento inválida (colunas 305 a 312).";
            return false;
        }
    }
    // Only 10 records change; every other line is returned exactly as it was sent.
    for (size_t i = 0; i < linhas.size(); ++i) {
        if (tipos[i] != 10) continue;
        std::string& l = linhas[i];
        const int64_t inscricao = ValorDe(Campo(l, 4, 14));
        // An employer in semQuitacao gets bank 0, agency 0 and a zero payment date, but the
        // processing date is still written.
        const bool quitada = !Contem(o.semQuitacao, inscricao);
        r.inscricoes.push_back(inscricao);
        // The barcode (217-260) stays; what follows it is the operator's.
        Numero(l, 261, 3, quitada ? o.banco : 0);
        Numero(l, 264, 5, quitada ? o.agencia : 0);
        Data(l, 269, "yyyymmdd", quitada ? quitacao : NullDate);
        Data(l, 277, "yyyymmdd", o.processamento);
        // This blanks columns 285 to 494; columns 495 to 500 keep the sent bytes.
        Texto(l, 285, 210, "");
        ++r.itens;
    }
    r.texto = Junta(linhas);
    return true;
}

// The withdrawal code as two characters: "001" and "1" give "01".
std::string Saque(std::string_view campo) {
    // The trimmed code is normalized only when it is numeric and below 100: "001" gives "01", "12"
    // stays "12", and "100" falls through to its first two characters, "10".
    const std::string_view s = Apara(campo);
    if (Numerico(s) && ValorDe(s) < 100) {
        const std::string n = std::to_string(ValorDe(s));
        return n.size() < 2 ? "0" + n : n;
    }
    return std::string(s.substr(0, 2));
}

bool Chaves(std::string_view enviado, const TOpcoesChaves& o, TResposta& r, std::string& erro) {
    std::vector<std::string> linhas;
    std::vector<int> tipos;
    if (!LeRescisorio(enviado, linhas, tipos, erro)) return false;
    static const char* const kEstados[] = {"SEM PROCURACAO", "ARQUIVO ACATADO", "ARQUIVO REJEITADO"};
    // Without its own validity date, a key is valid for 30 days after o.data.
    const TDateTime validade = EhNullDate(o.validade) ? o.data + 30 : o.validade;
    std::vector<std::string> saida;
    // nova returns a pointer into saida, and the next emplace_back may invalidate it, so each line
    // is finished (fecha) before nova is called again.
    auto nova = [&](const char* tipo) {
        saida.emplace_back(kRescisorio, ' ');
        Texto(saida.back(), 1, 2, tipo);
        return &saida.back();
    };
    // Columns 496 to 500 hold the line's 1-based position in the answer, which is saida.size()
    // right after nova.
    auto fecha = [&](std::string* l) { Numero(*l, 496, 5, static_cast<int64_t>(saida.size())); };

    const std::string_view cab = linhas[0];
    std::string* l = nova("00");
    // The answer header copies the sent header's registration type, number and name from columns
    // 61 to 105.
    Texto(*l, 3, 1, Campo(cab, 61, 1));
    Texto(*l, 4, 14, Campo(cab, 62, 14));
    Texto(*l, 18, 30, Campo(cab, 76, 30));
    Texto(*l, 48, 20, Campo(cab, 341, 20));  // the sent file's identifier, as far as it fits
    Texto(*l, 68, 1, "1");
    Numero(*l, 150, 1, o.estado);
    Numero(*l, 151, 4, 0);
    // The number at column 150 is written as given (Numero throws above 9), while clamp only picks
    // the text: 5 shows "ARQUIVO REJEITADO".
    Texto(*l, 155, 341, kEstados[std::clamp(o.estado, 0, 2)]);
    fecha(l);

    // Only 10 and 40 records get an answer line; 42 to 46, 80 and 90 produce none, and the answer
    // has no trailer.
    for (size_t i = 1; i < linhas.size(); ++i) {
        const std::string_view e = linhas[i];
        if (tipos[i] == 10) {
            r.inscricoes.push_back(ValorDe(Campo(e, 4, 14)));
            l = nova("10");
            Texto(*l, 18, 1, Campo(e, 3, 1));
            Texto(*l, 19, 14, Campo(e, 4, 14));
            Texto(*l, 33, 30, Campo(e, 54, 30));
            Texto(*l, 73, 14, Campo(e, 4, 14));    // establishment: the registration itself
            Texto(*l, 87, 17, Campo(e, 244, 17));  // guide identifier: the barcode's last 17 digits
            Numero(*l, 151, 4, 0);
            Texto(*l, 155, 341, "GUIA PROCESSADA");
            fecha(l);
        } else if (tipos[i] == 40) {
            const TDateTime admissao = DataDMA(Campo(e, 44, 8));
            const std::string_view movimento = Campo(e, 153, 8);
            const TDateTime dataMovimento = DataDMA(movimento);
            // A movement date of all zeros means none and is written back as zeros; any other
            // unreadable date refuses the whole answer.
            if (EhNullDate(admissao) || (EhNullDate(dataMovimento) && movimento != "00000000")) {
                erro = NaLinha(i) + "data de admissão ou de movimentação inválida.";
                return false;
            }
            const int64_t pis = ValorDe(Campo(e, 33, 11));
            r.pis.push_back(pis);
            const bool liberada = !Contem(o.semChave, pis);
            ++r.itens;
            l = nova("40");
            Texto(*l, 18, 1, Campo(e, 3, 1));
            Texto(*l, 19, 14, Campo(e, 4, 14));
            Texto(*l, 33, 11, Campo(e, 33, 11));
            Data(*l, 44, "yyyymmdd", admissao);
            Texto(*l, 52, 2, Campo(e, 52, 2));
            Texto(*l, 54, 40, Campo(e, 54, 40));
            // r.itens counts the 40 records so far, so the third worker gets 30000000003.
            Numero(*l, 94, 11, 30000000000 + r.itens);
            Texto(*l, 105, 2, Campo(e, 161, 2));
            Data(*l, 107, "yyyymmdd", dataMovimento);
            Texto(*l, 115, 2, Saque(Campo(e, 183, 3)));
            Texto(*l, 118, 1, Campo(e, 210, 1));
            if (liberada) {
                // A key of our own: PIS, admission and the worker's place in the file, unique per link.
                Texto(*l, 119, 23,
                      std::string(Campo(e, 33, 11)) + FormataDataHora("yyyymmdd", admissao) +
                          std::to_string(10000 + r.itens % 10000).substr(1));
                Data(*l, 142, "yyyymmdd", validade);
            } else {
                Data(*l, 142, "yyyymmdd", NullDate);
            }
            Texto(*l, 151, 2, "01");
            // 0 with "CHAVE LIBERADA", 1 when the PIS is in semChave, in which case the key
            // columns stay blank and the validity date is zero.
            Numero(*l, 153, 4, liberada ? 0 : 1);
            Texto(*l, 157, 339, liberada ? "CHAVE LIBERADA" : "CHAVE NAO LIBERADA");
            fecha(l);
        }
    }
    r.texto = Junta(saida);
    return true;
}

// ---- the balance request ----

struct TEmpregadorSolicitado {
    std::string_view linha;
    std::vector<std::string_view> trabalhadores;
};

bool LeSolicitacaoSaldo(const std::vector<std::string>& linhas, std::vector<TEmpregadorSolicitado>& empregadores,
                        std::string& erro) {
    // The record type is the first character, which exists because LinhasDe has already fixed the
    // line length at 67.
    const auto tipo = [&](size_t i) { return linhas[i][0]; };
    // At least header, employer, worker and trailer are needed, so any file with fewer than 4
    // lines is refused.
    if (linhas.size() < 4 || tipo(0) != '0' || tipo(linhas.size() - 1) != '9') {
        erro = "a solicitação de saldo precisa de cabeçalho, empregador, trabalhador e rodapé, nessa ordem.";
        return false;
    }
    const std::string_view cab = linhas[0];
    // Column 2 must be 1 or 2, followed by 14 digits.
    if ((Campo(cab, 2, 1) != "1" && Campo(cab, 2, 1) != "2") || !Numerico(Campo(cab, 3, 14))) {
        erro = "linha 1: inscrição do responsável inválida (colunas 2 a 16).";
        return false;
    }
    for (size_t i = 1; i + 1 < linhas.size(); ++i) {
        const std::string_view l = linhas[i];
        const char anterior = tipo(i - 1);
        if (tipo(i) == '1') {
            // An employer may only follow the header or a worker, which catches any earlier
            // employer left without workers.
            if (anterior != '0' && anterior != '2') {
                erro = NaLinha(i) + "empregador sem trabalhadores antes dele.";
                return false;
            }
            if ((Campo(l, 2, 1) != "1" && Campo(l, 2, 1) != "2") || !Numerico(Campo(l, 3, 14))) {
                erro = NaLinha(i) + "inscrição do empregador inválida (colunas 2 a 16).";
                return false;
            }
            empregadores.push_back({l, {}});
        } else if (tipo(i) == '2') {
            // A worker's columns 2 to 16 must equal its employer's 2 to 16, so a worker under the
            // wrong employer is refused.
            if (empregadores.empty() || Campo(l, 2, 15) != Campo(empregadores.back().linha, 2, 15)) {
                erro = NaLinha(i) + "trabalhador fora do seu empregador.";
                return false;
            }
            if (!Numerico(Campo(l, 17, 11)) || !Numerico(Campo(l, 28, 2)) || EhNullDate(DataDMA(Campo(l, 30, 8)))) {
                erro = NaLinha(i) + "PIS, categoria ou data de admissão inválidos (colunas 17 a 37).";
                return false;
            }
            empregadores.back().trabalhadores.push_back(l);
        } else {
            erro = NaLinha(i) + "tipo de registro inesperado (\"" + Mostra(Campo(l, 1, 1)) + "\").";
            return false;
        }
    }
    // The last employer is checked here, since no later employer line would catch it.
    if (tipo(linhas.size() - 2) != '2') {
        erro = NaLinha(linhas.size() - 2) + "empregador sem trabalhadores.";
        return false;
    }
    const std::string_view rodape = Campo(linhas.back(), 2, 6);
    // The trailer's count (columns 2 to 7) must equal the employers read; the message shows the
    // sent bytes as they are.
    if (!Numerico(rodape) || ValorDe(rodape) != static_cast<int64_t>(empregadores.size())) {
        erro = NaLinha(linhas.size() - 1) + "o rodapé conta " + Mostra(rodape) + " empregadores; o arquivo tem " +
               std::to_string(empregadores.size()) + ".";
        return false;
    }
    return true;
}

bool Saldos(std::string_view enviado, const TOpcoesSaldos& o, TResposta& r, std::string& erro) {
    std::vector<std::string> linhas;
    std::vector<TEmpregadorSolicitado> empregadores;
    if (!LinhasDe(enviado, kSolicitacaoSaldo, "arquivo de solicitação de saldo", linhas, erro) ||
        !LeSolicitacaoSaldo(linhas, empregadores, erro))
        return false;
    int ano, mes, dia;
    // The balance refers to the month before o.data: month 1 of year A becomes month 12 of A-1.
    DecodeDate(o.data, ano, mes, dia);
    if (--mes == 0) {
        mes = 12;
        --ano;
    }
    std::vector<std::string> saida;
    auto nova = [&](const char* tipo) {
        saida.emplace_back(kCargaSaldo, ' ');
        Texto(saida.back(), 1, 1, tipo);
        return &saida.back();
    };
    // This writes the line's position at columns 155 to 160; the same rule as in Chaves applies,
    // finishing each line before the next nova.
    auto fecha = [&](std::string* l) { Numero(*l, 155, 6, static_cast<int64_t>(saida.size())); };

    const std::string_view cab = linhas[0];
    std::string* l = nova("0");
    Texto(*l, 2, 7, "302FGTS");
    Texto(*l, 9, 15, Campo(cab, 2, 15));
    Data(*l, 54, "ddmmyyyy", o.data);
    Texto(*l, 62, 30, Campo(cab, 32, 30));  // the request's identifier: what this load answers
    // Columns 127 to 154 are filled with zeros before fecha writes the sequence after them.
    Texto(*l, 127, 28, std::string(28, '0'));
    fecha(l);

    int64_t contas = 0, total = 0;
    for (size_t k = 0; k < empregadores.size(); ++k) {
        const auto& emp = empregadores[k];
        const int64_t inscricao = ValorDe(Campo(emp.linha, 3, 14));
        r.inscricoes.push_back(inscricao);
        const auto oc = o.ocorrencias.find(inscricao);
        // An employer absent from ocorrencias counts as 0 and gets account 10000000000000 + k + 1,
        // so the second one gets ...0002. Any other occurrence gets account 0, no name and zero
        // dates.
        const int ocorrencia = oc == o.ocorrencias.end() ? 0 : oc->second;
        const int64_t contaEmpresa = ocorrencia == 0 ? 10000000000000 + static_cast<int64_t>(k) + 1 : 0;
        l = nova("1");
        Numero(*l, 2, 14, contaEmpresa);
        if (ocorrencia == 0) Texto(*l, 16, 40, "EMPREGADOR " + std::string(Campo(emp.linha, 3, 14)));
        Data(*l, 56, "ddmmyyyy", ocorrencia == 0 ? o.data : NullDate);
        Data(*l, 64, "ddmmyyyy", ocorrencia == 0 ? o.data : NullDate);
        Texto(*l, 72, 15, Campo(emp.linha, 2, 15));
        Numero(*l, 87, 2, ocorrencia);
        Texto(*l, 89, 66, std::string(66, '0'));
        fecha(l);

        // An employer not accepted (1, 2) has no accounts; one without an account here (3) has
        // its workers reported without accounts.
        int64_t contasEmpresa = 0, totalEmpresa = 0;
        if (ocorrencia == 0 || ocorrencia == 3) {
            for (const std::string_view t : emp.trabalhadores) {
                const int64_t pis = ValorDe(Campo(t, 17, 11));
                r.pis.push_back(pis);
                // The situation is 3 for every worker when the employer has occurrence 3, or when
                // the PIS is in semConta. Otherwise it is o.situacaoConta, and only situation 0
                // carries o.saldoCentavos.
                const int situacao = ocorrencia == 3 || Contem(o.semConta, pis) ? 3 : o.situacaoConta;
                const int64_t saldo = situacao == 0 ? o.saldoCentavos : 0;
                ++contas;
                ++contasEmpresa;
                totalEmpresa += saldo;
                l = nova("2");
                Numero(*l, 2, 14, situacao == 3 ? 0 : contaEmpresa);
                // The worker account counts across the whole file, not per employer, so the first
                // worker of the second employer continues the sequence.
                Numero(*l, 16, 11, situacao == 3 ? 0 : 20000000000 + contas);
                // The name is written only when o.nomes has the PIS; otherwise columns 27 to 66
                // stay blank.
                if (situacao != 3)
                    if (auto n = o.nomes.find(pis); n != o.nomes.end()) Texto(*l, 27, 40, n->second);
                Texto(*l, 67, 8, Campo(t, 30, 8));
                Numero(*l, 75, 13, saldo);
                Texto(*l, 88, 2, Campo(t, 28, 2));
                Texto(*l, 90, 15, Campo(t, 2, 15));
                Texto(*l, 105, 11, Campo(t, 17, 11));
                Numero(*l, 116, 2, situacao == 3 ? 0 : o.situacaoPis);
                Numero(*l, 118, 2, situacao);
                Numero(*l, 120, 4, situacao == 3 ? 0 : ano);
                Numero(*l, 124, 2, situacao == 3 ? 0 : mes);
                Texto(*l, 126, 29, std::string(29, '0'));
                fecha(l);
            }
        }
        total += totalEmpresa;
        l = nova("8");
        // The zero fill runs first, and then the count (16 to 22) and the total (23 to 38)
        // overwrite part of it; reversing the order would erase them.
        Texto(*l, 2, 153, std::string(153, '0'));
        Numero(*l, 16, 7, contasEmpresa);
        Numero(*l, 23, 16, totalEmpresa);
        fecha(l);
    }
    l = nova("9");
    // The trailer gives the employer count twice (2 to 8 and 16 to 22), the accounts at 9 to 15
    // and the file total at 23 to 38. A total beyond 16 digits throws ECampo.
    Texto(*l, 2, 153, std::string(153, '0'));
    Numero(*l, 2, 7, static_cast<int64_t>(empregadores.size()));
    Numero(*l, 9, 7, contas);
    Numero(*l, 16, 7, static_cast<int64_t>(empregadores.size()));
    Numero(*l, 23, 16, total);
    fecha(l);
    // itens counts every worker line, situation-3 workers included.
    r.itens = static_cast<int>(contas);
    r.texto = Junta(saida);
    return true;
}

// ---- the resend request ----

bool Reenvio(std::string_view enviado, const TOpcoesReenvio& o, TResposta& r, std::string& erro) {
    std::vector<std::string> linhas;
    if (!LinhasDe(enviado, kSolicitacaoReenvio, "arquivo de solicitação de reenvio", linhas, erro)) return false;
    // LinhasDe guarantees non-empty lines of 90, so indexing [0] is valid.
    if (linhas.size() < 3 || linhas.front()[0] != '0' || linhas.back()[0] != '9') {
        erro = "a solicitação de reenvio precisa de cabeçalho, ao menos uma guia e rodapé.";
        return false;
    }
    for (size_t i = 1; i + 1 < linhas.size(); ++i) {
        const std::string_view l = linhas[i];
        // Each middle line must be a 1 record with a type of 1 or 2 at column 2, 14 digits at 3 to
        // 16 and a 44-digit barcode at 25 to 68.
        if (l[0] != '1' || (Campo(l, 2, 1) != "1" && Campo(l, 2, 1) != "2") || !Numerico(Campo(l, 3, 14)) ||
            !Numerico(Campo(l, 25, 44))) {
            erro = NaLinha(i) + "a guia pedida não tem inscrição e código de barras válidos.";
            return false;
        }
    }
    // The header and trailer are excluded, so a 5-line file has 3 guides.
    const int64_t guias = static_cast<int64_t>(linhas.size()) - 2;
    const std::string_view rodape = Campo(linhas.back(), 2, 8);
    if (!Numerico(rodape) || ValorDe(rodape) != guias) {
        erro = NaLinha(linhas.size() - 1) + "o rodapé conta " + Mostra(rodape) + " guias; o arquivo tem " +
               std::to_string(guias) + ".";
        return false;
    }
    std::vector<std::string> saida;
    const std::string_view cab = linhas.front();
    // The answer uses 500-column lines even though the request has 90, and the sequence at 85 to
    // 90 starts at 1 for the header.
    std::string l(kRescisorio, ' ');
    Texto(l, 1, 1, "0");
    Data(l, 2, "ddmmyyyy", o.data);
    Texto(l, 10, 75, Campo(cab, 10, 75));  // service, responsible party and the request's identifier
    Numero(l, 85, 6, 1);
    saida.push_back(l);
    for (size_t i = 1; i + 1 < linhas.size(); ++i) {
        const std::string_view pedido = linhas[i];
        r.inscricoes.push_back(ValorDe(Campo(pedido, 3, 14)));
        l.assign(kRescisorio, ' ');
        // Columns 1 to 84 of each request are copied as they are, and the same o.codigo goes at 91
        // to 92 for every guide.
        Texto(l, 1, 84, Campo(pedido, 1, 84));
        Numero(l, 85, 6, static_cast<int64_t>(saida.size()) + 1);
        Numero(l, 91, 2, o.codigo);
        saida.push_back(l);
    }
    l.assign(kRescisorio, ' ');
    Texto(l, 1, 1, "9");
    Numero(l, 2, 8, guias);
    Numero(l, 85, 6, static_cast<int64_t>(saida.size()) + 1);
    saida.push_back(l);
    r.itens = static_cast<int>(guias);
    r.texto = Junta(saida);
    return true;
}

template <typename Opcoes, typename Funcao>
bool Responde(Funcao f, std::string_view enviado, const Opcoes& o, TResposta& r, std::string& erro) {
    // r is cleared before the attempt and again after a failure, so a caller never sees a partial
    // answer. Exceptions other than ECampo are not caught here.
    r = {};
    erro.clear();
    try {
        if (f(enviado, o, r, erro)) return true;
    } catch (const ECampo& e) {
        erro = e.what();
    }
    r = {};
    return false;
}

}  // namespace

// This is one of the four public entries, each of which only picks its builder for Responde.
bool RespondeGuias(std::string_view enviado, const TOpcoesGuias& o, TResposta& r, std::string& erro) {
    return Responde(Guias, enviado, o, r, erro);
}

bool RespondeChaves(std::string_view enviado, const TOpcoesChaves& o, TResposta& r, std::string& erro) {
    return Responde(Chaves, enviado, o, r, erro);
}

bool RespondeSaldos(std::string_view enviado, const TOpcoesSaldos& o, TResposta& r, std::string& erro) {
    return Responde(Saldos, enviado, o, r, erro);
}

bool RespondeReenvio(std::string_view enviado, const TOpcoesReenvio& o, TResposta& r, std::string& erro) {
    return Responde(Reenvio, enviado, o, r, erro);
}

// Dots before a comma are dropped, and the comma then becomes the decimal point: "1.234,56" gives
// "1234.56", which is 123456 cents. A one-digit fraction is scaled, so "1234.5" gives 123450.
// "12," and ".5" are refused, and at most 11 integer digits are accepted.
bool LeValor(std::string_view texto, int64_t& centavos) {
    std::string s(texto);
    const auto virgula = s.find(',');
    if (virgula != std::string::npos) {
        s.erase(std::remove(s.begin(), s.begin() + static_cast<std::ptrdiff_t>(virgula), '.'),
                s.begin() + static_cast<std::ptrdiff_t>(virgula));
        std::replace(s.begin(), s.end(), ',', '.');
    }
    const auto ponto = s.find('.');
    const std::string inteiro = s.substr(0, ponto);
    const std::string fracao = ponto == std::string::npos ? "" : s.substr(ponto + 1);
    if (!Numerico(inteiro) || inteiro.size() > 11 || fracao.size() > 2 || (ponto != std::string::npos && fracao.empty()) ||
        !SoDigitos(fracao))
        return false;
    centavos = ValorDe(inteiro) * 100 + (fracao.empty() ? 0 : ValorDe(fracao) * (fracao.size() == 1 ? 10 : 1));
    return true;
}

// The separators . / - are skipped, so "123.456.789-01" reads as 12345678901. Any other character
// refuses the text, and the 18-digit limit keeps the value inside int64.
bool LeNumero(std::string_view texto, size_t maximo, int64_t& numero) {
    std::string d;
    for (char c : texto) {
        if (c == '.' || c == '/' || c == '-') continue;
        if (c < '0' || c > '9') return false;
        d += c;
    }
    if (d.empty() || d.size() > maximo || d.size() > 18) return false;
    numero = ValorDe(d);
    return true;
}

}  // namespace quil::operador
