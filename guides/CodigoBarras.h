#pragma once
// The collection barcode of an employer guide (44 digits), its typeable line (48 digits) and
// the guide identifier the barcode carries.
//
// Barcode: "858", the general check digit, the amount in cents (11 digits), "0239", the payment
// date (YYYYMMDD) and the 17-digit guide identifier. The general check digit is Modulo11 of the
// other 43 digits in their order.
//
// Identifier: day count (4 digits; 1 on 01/01/2007), seconds since midnight (5), milliseconds
// (3), a pseudo-random number from 0 to 9998 (4) and Modulo11 of the 16 digits before it.
// Identifiers taken one after another are distinct: when the clock has not moved past the last
// identifier's time, the next one takes that time plus one millisecond. The day count wraps
// round after 9999 (from 18/05/2034 it counts again from 0000), so it keeps its four digits.
//
// Typeable line: the barcode cut into four blocks of 11 digits, each followed by its own
// Modulo11 digit; it keys the guides in the database.
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

#include "core/Datas.h"
#include "core/Validacao.h"  // SoDigitos

namespace quil {

inline constexpr size_t kTamanhoCodigoBarras = 44;
inline constexpr size_t kTamanhoLinhaDigitavel = 48;
inline constexpr size_t kTamanhoNumeroGuia = 17;

// Weights 2 to 9 from the rightmost digit leftwards, again from 2 after 9; r = sum mod 11;
// "0" when r is 0 or 1, else 11 - r. Empty for an empty text or one with anything but digits.
std::string Modulo11(std::string_view digitos);

// Where the identifiers take their time and their random part; tests give fixed ones.
struct TFonteNumeroGuia {
    std::function<TDateTime()> relogio;    // local date and time
    std::function<int()> aleatorio;        // 0 to 9998
};
TFonteNumeroGuia FontePadraoNumeroGuia();  // the local clock and a generator seeded once

// Hands out identifiers; safe to call from several threads.
class TGeradorNumeroGuia {
public:
    explicit TGeradorNumeroGuia(TFonteNumeroGuia fonte = FontePadraoNumeroGuia());
    std::string Proximo();

private:
    std::mutex mutex_;
    TFonteNumeroGuia fonte_;
    int64_t ultimo_ = -1;  // milliseconds since 01/01/2007 00:00 of the last identifier
};

// The identifier of the given instant (milliseconds since 01/01/2007 00:00, local time) with
// the given random part: the layout above, nothing else.
std::string MontaNumeroGuia(int64_t milissegundos, int aleatorio);

// The program's generator.
TGeradorNumeroGuia& GeradorNumeroGuia();
std::string NumeroGuia();

// The amount in whole cents, rounded (what a guide carries): 1234.56 → 123456.
int64_t CentavosDoValor(double valor);

// The barcode of a guide: with a new identifier, or with the one given (17 digits). Empty when
// the amount is negative or does not fit 11 digits, the date is not a valid date, or the
// identifier is not 17 digits.
std::string CodigoBarrasGuia(int64_t centavos, TDateTime pagamento);
std::string CodigoBarrasGuia(int64_t centavos, TDateTime pagamento, std::string_view identificador);

// 44 digits → 48 digits; empty unless the text is 44 digits.
std::string FormataLinhaDigitavel(std::string_view barras);
// The four block check digits of the typeable line, in order; empty unless 44 digits.
std::string DigitosVerificadores(std::string_view barras);
// The line without its characters 12, 24, 36 and 48: the barcode. Empty unless 48 digits.
std::string BarrasDaLinha(std::string_view linha);
// The line in four groups of 12 digits separated by a blank, as printed.
std::string LinhaDigitavelImpressa(std::string_view linha);
// The barcode whose 44 positions are all "9": the provisional key of a guide being written.
std::string LinhaProvisoria();

}  // namespace quil
