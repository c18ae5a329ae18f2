#include "reports/TextosRelatorio.h"

#include <algorithm>
#include <cstdio>

#include "core/Formatacao.h"

namespace quil {

std::string DataOuVazio(TDateTime data) {
    if (EhNullDate(data) || data <= 0) return {};
    return FormataDataHora("dd/mm/yyyy", data);
}

std::string DigitosComZeros(int64_t numero, int digitos) {
    char texto[32];
    std::snprintf(texto, sizeof texto, "%0*lld", digitos, static_cast<long long>(numero));
    return texto;
}

std::string InscricaoCnpjOuDoze(int tipo, int64_t numero) {
    if (numero <= 0) return {};
    return tipo == 1 ? FormataCNPJ(DigitosComZeros(numero, 14)) : DigitosComZeros(numero, 12);
}

int64_t NumeroDoTexto(std::string_view texto) {
    const std::string d = Digitos(texto);
    if (d.empty() || d.size() > 18) return 0;
    return ParaInteiro64(d);
}

std::string PisOuVazio(std::string_view texto) {
    const int64_t pis = NumeroDoTexto(texto);
    return pis > 0 ? FormataPIS(DigitosComZeros(pis, 11)) : std::string();
}

int LinhasEstimadas(std::string_view texto, double largura, double pontos) {
    // Characters, not bytes; a capital of the body face is about 0.7 of the font's size wide.
    size_t caracteres = 0;
    for (unsigned char c : texto)
        if ((c & 0xC0) != 0x80) ++caracteres;
    const double mmPorCaractere = pontos * 25.4 / 72.0 * 0.7;
    const auto porLinha = std::max<size_t>(1, static_cast<size_t>(largura / mmPorCaractere));
    // Words are not split: a line breaks early by up to a word, so leave a tenth of it spare.
    const auto util = std::max<size_t>(1, porLinha - porLinha / 10);
    return static_cast<int>(std::max<size_t>(1, (caracteres + util - 1) / util));
}

}  // namespace quil
