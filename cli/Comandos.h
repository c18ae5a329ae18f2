#pragma once
#include <functional>
#include <string>
#include <vector>

namespace quil::cli {

using FuncaoComando = std::function<int(const std::vector<std::string>&)>;

// Each subcommand registers itself from its own source file:
//   static RegistroComando r("empresas", "empresas", "lista o responsável e os empregadores", Empresas);
// The function receives the arguments after the subcommand's name; it returns the exit code
// (0 success; non-zero after printing a Portuguese message on stderr).
struct RegistroComando {
    RegistroComando(const char* nome, const char* uso, const char* descricao, FuncaoComando funcao);
};

// Runs one subcommand (arguments without the program name and without the global options).
int Executa(const std::vector<std::string>& args);

}  // namespace quil::cli
