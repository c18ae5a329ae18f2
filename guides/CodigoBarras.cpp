/*
 * Builds the 17-digit guide identifier, the 44-digit collection barcode and the 48-digit typeable
 * line, and converts between the line and its printed and barcode forms. Identifiers come from one
 * process-wide TGeradorNumeroGuia. It reads the time and a random part from a TFonteNumeroGuia,
 * keeps the last millisecond it used under a mutex, and hands the result to MontaNumeroGuia. Every
 * code ends or is cut in blocks checked with Modulo11. The functions that take a text check its
 * length and that it is all digits, and return an empty text on failure.
 */
#include "guides/CodigoBarras.h"

#include <cmath>
#include <memory>
#include <random>

namespace quil {

namespace {

// 01/01/2007 00:00 as a day count.
const TDateTime kInicioContagem = EncodeDate(2007, 1, 1);
constexpr int64_t kMsPorDia = 86'400'000;

std::string Zeros(int64_t valor, int largura) {
    std::string s = std::to_string(valor);
    if (static_cast<int>(s.size()) < largura) s.insert(0, largura - s.size(), '0');
    return s;
}

// Milliseconds since 01/01/2007 00:00 of a local date and time, rounded to the millisecond.
int64_t MilissegundosDesdeInicio(TDateTime instante) {
    // TDateTime counts days as a fraction, so the difference times 86,400,000 is milliseconds.
    // llround absorbs the floating error, for example 0.5 days giving 43,200,000.
    return std::llround((instante - kInicioContagem) * static_cast<double>(kMsPorDia));
}

}  // namespace

std::string Modulo11(std::string_view digitos) {
    // An empty text or one with a non-digit yields an empty text, not "0", so callers can tell a
    // bad input from a real digit.
    if (digitos.empty() || !SoDigitos(digitos)) return {};
    int soma = 0, peso = 2;
    // For "123": 3·2 + 2·3 + 1·4 = 16, and 16 mod 11 = 5, giving 11 − 5 = "6". The weight returns
    // to 2 after 9, so the eighth digit from the right also weighs 9 and the ninth weighs 2.
    for (auto i = digitos.rbegin(); i != digitos.rend(); ++i) {
        soma += (*i - '0') * peso;
        peso = peso == 9 ? 2 : peso + 1;
    }
    const int r = soma % 11;
    return std::to_string(r <= 1 ? 0 : 11 - r);
}

TFonteNumeroGuia FontePadraoNumeroGuia() {
    // The generator and its mutex are held through shared_ptr, so every copy of the returned
    // lambda draws from the same sequence and locks the same mutex.
    auto gerador = std::make_shared<std::mt19937>(std::random_device{}());
    auto mutex = std::make_shared<std::mutex>();
    return TFonteNumeroGuia{
        [] { return Agora(); },
        [gerador, mutex] {
            std::lock_guard trava(*mutex);
            return std::uniform_int_distribution<int>(0, 9998)(*gerador);
        },
    };
}

TGeradorNumeroGuia::TGeradorNumeroGuia(TFonteNumeroGuia fonte) : fonte_(std::move(fonte)) {}

std::string TGeradorNumeroGuia::Proximo() {
    // The lock covers both reading ultimo_ and storing the new value. Two threads reading the same
    // clock millisecond still get distinct identifiers.
    std::lock_guard trava(mutex_);
    int64_t ms = MilissegundosDesdeInicio(fonte_.relogio());
    // If the clock gives 1000 twice, the second call uses 1001; after a clock set back to 900 it
    // uses 1002.
    if (ms <= ultimo_) ms = ultimo_ + 1;  // the clock stood still or went back
    ultimo_ = ms;
    return MontaNumeroGuia(ms, fonte_.aleatorio());
}

std::string MontaNumeroGuia(int64_t milissegundos, int aleatorio) {
    if (milissegundos < 0) milissegundos = 0;  // a clock before 2007 counts from day 1
    // For 2 days plus 3,723,456 ms: dias = 3 (day 1 is 01/01/2007) and the seconds field is
    // "03723". With random part 12 the body is "0003" "03723" "456" "0012", 16 digits, before the
    // Modulo11 digit.
    const int64_t dias = (milissegundos / kMsPorDia + 1) % 10'000;
    const int64_t doDia = milissegundos % kMsPorDia;
    // A random part of 9999 or more wraps through mod 9999, so the field stays within 0 to 9998.
    const int64_t aleatorioValido = aleatorio < 0 ? 0 : aleatorio % 9'999;
    const std::string corpo =
        Zeros(dias, 4) + Zeros(doDia / 1000, 5) + Zeros(doDia % 1000, 3) + Zeros(aleatorioValido, 4);
    return corpo + Modulo11(corpo);
}

TGeradorNumeroGuia& GeradorNumeroGuia() {
    // A function-local static is built once, on first use, even when several threads reach it
    // together.
    static TGeradorNumeroGuia gerador;
    return gerador;
}

std::string NumeroGuia() { return GeradorNumeroGuia().Proximo(); }

int64_t CentavosDoValor(double valor) { return std::llround(valor * 100.0); }

std::string CodigoBarrasGuia(int64_t centavos, TDateTime pagamento) {
    return CodigoBarrasGuia(centavos, pagamento, NumeroGuia());
}

std::string CodigoBarrasGuia(int64_t centavos, TDateTime pagamento, std::string_view identificador) {
    // 99,999,999,999 is the largest amount that fits the 11-digit field.
    if (centavos < 0 || centavos > 99'999'999'999LL) return {};
    if (identificador.size() != kTamanhoNumeroGuia || !SoDigitos(identificador)) return {};
    if (EhNullDate(pagamento) || pagamento <= 0) return {};
    const DataDecomposta d = DecodeDateTime(pagamento);
    if (!DataValida(d.ano, d.mes, d.dia) || d.ano > 9999) return {};
    const std::string valor = Zeros(centavos, 11);
    const std::string data = Zeros(d.ano, 4) + Zeros(d.mes, 2) + Zeros(d.dia, 2);
    const std::string semDigito = "858" + valor + "0239" + data + std::string(identificador);
    // The check digit is computed over the 43 digits in barcode order without it, then inserted at
    // the fourth position.
    return "858" + Modulo11(semDigito) + valor + "0239" + data + std::string(identificador);
}

std::string FormataLinhaDigitavel(std::string_view barras) {
    if (barras.size() != kTamanhoCodigoBarras || !SoDigitos(barras)) return {};
    std::string linha;
    linha.reserve(kTamanhoLinhaDigitavel);
    for (size_t bloco = 0; bloco < 4; ++bloco) {
        // The blocks are positions 0–10, 11–21, 22–32 and 33–43 of the barcode. The output has
        // each block's digit at 11, 23, 35 and 47, which DigitosVerificadores picks out.
        const std::string_view parte = barras.substr(bloco * 11, 11);
        linha.append(parte);
        linha += Modulo11(parte);
    }
    return linha;
}

std::string DigitosVerificadores(std::string_view barras) {
    const std::string linha = FormataLinhaDigitavel(barras);
    if (linha.empty()) return {};
    return {linha[11], linha[23], linha[35], linha[47]};
}

std::string BarrasDaLinha(std::string_view linha) {
    if (linha.size() != kTamanhoLinhaDigitavel || !SoDigitos(linha)) return {};
    std::string barras;
    barras.reserve(kTamanhoCodigoBarras);
    // Taking 11 of every 12 characters drops the block digits without checking them.
    for (size_t bloco = 0; bloco < 4; ++bloco) barras.append(linha.substr(bloco * 12, 11));
    return barras;
}

std::string LinhaDigitavelImpressa(std::string_view linha) {
    // A text of any other length comes back unchanged, so a bad or empty key still prints as it
    // is.
    if (linha.size() != kTamanhoLinhaDigitavel) return std::string(linha);
    std::string r;
    for (size_t bloco = 0; bloco < 4; ++bloco) {
        if (bloco) r += ' ';
        r.append(linha.substr(bloco * 12, 12));
    }
    return r;
}

std::string LinhaProvisoria() { return FormataLinhaDigitavel(std::string(kTamanhoCodigoBarras, '9')); }

}  // namespace quil
