// Fuzz target: the rejected-resend answer's checks (structure, identification, contents) over
// any bytes: no crash, no read outside a line, no database, only message numbers with a text.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "core/TIbxUtils.h"
#include "guides/TArqReeenvioRejeitado.h"

using namespace quil;

namespace {

std::set<int> Mensagens() {
    std::set<int> s;
    std::ifstream f(std::string(QUIL_FONTE) + "/data/mensagens/mensagens.csv");
    if (!f) std::abort();
    std::string linha;
    std::getline(f, linha);
    while (std::getline(f, linha))
        if (linha.size() > 4) s.insert(std::stoi(linha.substr(0, 4)));
    return s;
}

const std::set<int>& Textos() {
    static const std::set<int> s = Mensagens();
    return s;
}

class RejeitadoSemBanco : public TArqReeenvioRejeitado {
public:
    using TArqReeenvioRejeitado::TArqReeenvioRejeitado;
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dados, size_t tamanho) {
    static TIbxUtils semBanco;  // never connected
    RejeitadoSemBanco r(semBanco);
    r.DefineResponsavelCadastrado(1, 99887766000105);
    r.CarregaTexto(std::string(reinterpret_cast<const char*>(dados), tamanho));
    const bool limpo = r.Valida();
    if (limpo != (r.achados == 0)) std::abort();
    // Every rejection code maps to a recorded message: one of the table or the generic one.
    for (const auto& l : r.Linhas) {
        if (l.size() < 92 || l[0] != '1') continue;
        const std::string m = TArqReeenvioRejeitado::MensagemRejeicao(l.substr(90, 2));
        if (!m.empty() && !Textos().count(std::stoi(m))) std::abort();
    }
    return 0;
}
