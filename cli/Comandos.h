#pragma once
#include <string>
#include <vector>

namespace quil::cli {

// Runs one subcommand (arguments without the program name and without --home).
int Executa(const std::vector<std::string>& args);

}  // namespace quil::cli
