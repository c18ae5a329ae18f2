// Fuzz target: the identification-key occurrence file's checks (structure, lengths,
// identifiers, contents) over any bytes. It must never crash, never read outside a line, never
// query the database (the database object here is never connected, so a query raises and ends
// the run), and record only message numbers that have a text. A file whose checks pass must
// be one the writing stage can store: every key number present and unique.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "core/TIbxUtils.h"
#include "files/TArqChaveIdentificacao.h"

using namespace quil;

namespace {

std::set<int> Mensagens() {
    std::ifstream f(std::string(QUIL_FONTE) + "/data/mensagens/mensagens.csv");
    if (!f) {
        std::fprintf(stderr, "sem mensagens.csv\n");
        std::abort();
    }
    std::set<int> s;
    std::string linha;
    std::getline(f, linha);
    while (std::getline(f, linha))
        if (!linha.empty()) s.insert(std::stoi(linha.substr(0, linha.find(';'))));
    return s;
}

const std::set<int>& Textos() {
    static const std::set<int> s = Mensagens();
    return s;
}

TIbxUtils& SemBanco() {
    static TIbxUtils db;  // never connected
    return db;
}

// Findings are checked and counted, not written.
class ChaveSemBanco : public TArqChaveIdentificacao {
public:
    using TArqChaveIdentificacao::TArqChaveIdentificacao;
    void RegistraInconsistencia(const std::string& conteudo, const std::string&, int linha, int mensagem,
                                const TOrigemInconsistencia&) override {
        if (!Textos().count(mensagem)) {
            std::fprintf(stderr, "mensagem %d sem texto (linha %d, conteúdo '%s')\n", mensagem, linha, conteudo.c_str());
            std::abort();
        }
        ArquivoValido = false;
        ++achados;
    }
    int achados = 0;
};

bool Digitos(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dados, size_t tamanho) {
    ChaveSemBanco a(SemBanco());
    // The responsible party of the seeds (made by operador_fgts from a generated payroll).
    a.DefineResponsavel(1, 99887766000105);
    a.CarregaTexto(std::string(reinterpret_cast<const char*>(dados), tamanho));
    const bool limpo = a.VerificaIdentificacao() && a.VerificaConteudo();
    if (limpo != (a.achados == 0)) std::abort();
    if (!limpo) return 0;
    // What the writing stage relies on in a clean file.
    std::set<std::string> empresas, trabalhadores;
    std::string empresa;
    for (size_t i = 0; i < a.Linhas.size(); ++i) {
        const std::string& l = a.Linhas[i];
        if (l.size() != TArqChaveIdentificacao::kTamanhoLinha) std::abort();
        const std::string tipo = l.substr(0, 2);
        if ((i == 0) != (tipo == "00")) std::abort();
        const std::string seq = l.substr(495, 5);
        if (!Digitos(seq)) std::abort();
        if (tipo == "10") {
            empresa = seq;
            if (!empresas.insert(seq).second || !Digitos(l.substr(17, 15))) std::abort();
        } else if (tipo == "40") {
            if (empresa.empty() || !trabalhadores.insert(empresa + seq).second) std::abort();
            if (!Digitos(l.substr(32, 11)) || !Digitos(l.substr(51, 2))) std::abort();
        } else if (tipo != "00") {
            std::abort();
        }
    }
    return 0;
}
