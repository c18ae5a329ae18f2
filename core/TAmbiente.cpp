/*
 * Reads installation settings, each first from an environment variable and then from a key=value
 * configuration file, and derives the exchange folder from the connectivity path. Every lookup
 * reopens and rescans the file, so an edit takes effect on the next call and nothing is cached.
 */
#include "core/TAmbiente.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace quil {

namespace fs = std::filesystem;

namespace {
std::string Ambiente(const char* nome) {
    const char* v = std::getenv(nome);
    return v ? std::string(v) : std::string();
}

// Strips spaces, tabs and CRs from the end, but only spaces and tabs from the start.
std::string Apara(std::string s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.pop_back();
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    return s.substr(i);
}
}  // namespace

std::string TAmbiente::ArquivoConfiguracao() {
    std::string c = Ambiente("QUIL_CONF");
    return c.empty() ? "/etc/quil/quil.conf" : c;
}

std::string TAmbiente::LeValor(const std::string& chave) {
    std::ifstream f(ArquivoConfiguracao());
    if (!f) return {};
    std::string linha, valor;
    // The scan does not stop at a match: with "Caminho=/a" followed later by "Caminho=/b", the
    // result is "/b".
    while (std::getline(f, linha)) {
        linha = Apara(linha);
        if (linha.empty() || linha[0] == '#') continue;
        auto igual = linha.find('=');
        if (igual == std::string::npos) continue;
        if (Apara(linha.substr(0, igual)) == chave) valor = Apara(linha.substr(igual + 1));
    }
    return valor;
}

std::string TAmbiente::CaminhoConectividade() {
    // Any set value wins, even an empty one, which then gives an empty path without reading the
    // file; the login settings below fall back when the value is empty.
    if (const char* v = std::getenv("QUIL_TEV_CAMINHO")) return v;
    return LeValor("Caminho");
}

std::string TAmbiente::UsuarioBanco() {
    std::string v = Ambiente("QUIL_USUARIO_BANCO");
    if (v.empty()) v = LeValor("UsuarioBanco");
    return v.empty() ? "UMEQ_IBHK7532" : v;
}

std::string TAmbiente::SenhaBanco() {
    std::string v = Ambiente("QUIL_SENHA_BANCO");
    if (v.empty()) v = LeValor("SenhaBanco");
    return v.empty() ? "kqzt7351" : v;
}

std::string TAmbiente::PastaTroca(std::string& codigoErro) {
    codigoErro.clear();
    const std::string base = CaminhoConectividade();
    if (base.empty()) {
        codigoErro = "0227";
        return {};
    }
    fs::path pasta = fs::path(base) / "QUIL" / "TEMP";
    std::error_code ec;
    fs::create_directories(pasta, ec);
    if (!fs::is_directory(pasta, ec)) {
        codigoErro = "0227";
        return {};
    }
    return pasta.string();
}

}  // namespace quil
