/*
 * Turns QUIL.ini lines into the three settings of TConfiguracao, and reads text files as lines
 * with their line endings removed.
 */
#include "core/TConfiguracao.h"

#include <cctype>
#include <fstream>
#include <stdexcept>
#include <strings.h>

namespace quil {

namespace {
bool Igual(const std::string& valor, const char* esperado) { return strcasecmp(valor.c_str(), esperado) == 0; }
}  // namespace

void TConfiguracao::LeConfiguracao(const std::vector<std::string>& linhasOriginais) {
    // Matching is by substring, so a later line wins. Comparisons ignore case, but the value is
    // not trimmed: "LOGSQL= S" sets LogSQL false because of the leading space.
    for (std::string linha : linhasOriginais) {
        if (!linha.empty() && linha.back() == '\r') linha.pop_back();
        const auto igual = linha.find('=');
        const std::string valor = igual == std::string::npos ? std::string() : linha.substr(igual + 1);
        if (linha.find("SELECIONA_ARQUIVO_VELUNDA") != std::string::npos)
            SelecionaArquivoVelunda = Igual(valor, "N") ? 'N' : 'S';
        if (linha.find("LOGSQL") != std::string::npos) LogSQL = Igual(valor, "S");
        if (linha.find("GRAVA_ARQUIVO") != std::string::npos) GravaArquivo = Igual(valor, "S") ? 'S' : 'N';
    }
}

std::vector<std::string> LeLinhas(const std::string& caminho) {
    std::ifstream f(caminho, std::ios::binary);
    if (!f) throw std::runtime_error("Não foi possível ler o arquivo " + caminho);
    std::vector<std::string> linhas;
    std::string linha;
    while (std::getline(f, linha)) {
        if (!linha.empty() && linha.back() == '\r') linha.pop_back();
        linhas.push_back(linha);
    }
    return linhas;
}

}  // namespace quil
