// Every message code the program can show has a text in the delivered message table.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>

namespace fs = std::filesystem;

namespace {

std::map<int, std::string> LeTextos() {
    std::ifstream f(std::string(QUIL_FONTE) + "/data/mensagens/mensagens.csv");
    std::map<int, std::string> textos;
    std::string linha;
    std::getline(f, linha);
    EXPECT_EQ(linha, "NU_MENSAGEM;DE_MENSAGEM");
    while (std::getline(f, linha)) {
        if (linha.empty()) continue;
        const auto sep = linha.find(';');
        EXPECT_EQ(sep, 4u) << linha;
        if (sep != 4u) continue;
        const int numero = std::stoi(linha.substr(0, 4));
        EXPECT_TRUE(textos.emplace(numero, linha.substr(5)).second) << "repetida: " << linha;
        EXPECT_FALSE(linha.substr(5).empty()) << linha;
    }
    return textos;
}

TEST(TextosMensagens, TodoCodigoDoProgramaTemTexto) {
    const auto textos = LeTextos();
    ASSERT_FALSE(textos.empty());
    // A message code in the code is a literal of four digits, with or without its
    // two-character screen prefix.
    const std::regex literal(R"re("([A-Z0-9]{2})?([0-9]{4})")re");
    // Literals of that shape that are not message codes.
    // The protocol number of the local test mode; the domestic employee's occupation code.
    const std::set<std::string> outros = {"123456", "005121"};
    const std::set<std::string> arquivosForaDaRegra = {"TEsquema.cpp"};  // occupation codes
    std::vector<std::string> faltando;
    for (const char* camada : {"core", "registry", "calculation", "files", "transmission", "guides", "maintenance",
                               "ui", "cli", "app"}) {
        const fs::path pasta = fs::path(QUIL_FONTE) / camada;
        if (!fs::exists(pasta)) continue;
        for (const auto& e : fs::recursive_directory_iterator(pasta)) {
            const auto ext = e.path().extension();
            if (ext != ".cpp" && ext != ".h") continue;
            if (arquivosForaDaRegra.count(e.path().filename().string())) continue;
            std::ifstream f(e.path());
            std::string linha;
            for (int n = 1; std::getline(f, linha); ++n) {
                for (std::sregex_iterator it(linha.begin(), linha.end(), literal), fim; it != fim; ++it) {
                    const std::string todo = (*it)[1].str() + (*it)[2].str();
                    if (outros.count(todo)) continue;
                    if (!textos.count(std::stoi((*it)[2].str())))
                        faltando.push_back(e.path().filename().string() + ":" + std::to_string(n) + " " + todo);
                }
            }
        }
    }
    EXPECT_TRUE(faltando.empty()) << [&] {
        std::string s;
        for (const auto& f : faltando) s += f + "\n";
        return s;
    }();
}

}  // namespace
