#pragma once
// QUIL.ini: a list of lines examined for three keys. A key counts wherever its name appears
// in a line; its value is everything after the line's first "=", untrimmed.
#include <string>
#include <vector>

namespace quil {

struct TConfiguracao {
    char SelecionaArquivoVelunda = 'S';  // 'N' = local test mode of the connectivity
    char GravaArquivo = 'N';             // 'S' keeps copies of exchanged files
    bool LogSQL = false;

    void Padroes() { *this = TConfiguracao{}; }
    // Applies the lines in file order; a trailing CR (file edited on Windows) is ignored.
    void LeConfiguracao(const std::vector<std::string>& linhas);
    bool ModoTeste() const { return SelecionaArquivoVelunda == 'N'; }
};

// Reads a text file as lines (LF, CR LF); throws std::runtime_error when it cannot be read.
std::vector<std::string> LeLinhas(const std::string& caminho);

}  // namespace quil
