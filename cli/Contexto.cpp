#include "cli/Contexto.h"

#include <cstdio>

#include "core/TConstrutorBanco.h"
#include "core/TEsquema.h"
#include "core/TMensagens.h"

namespace quil::cli {

void TFrenteTexto::AvisoSistema(const std::string& texto, const std::string& titulo) {
    std::fprintf(stderr, "%s: %s\n", titulo.c_str(), texto.c_str());
}

void TFrenteTexto::TrataErro(const std::exception& erro) {
    TrataErroAplicacao(erro);  // LogErro.log and the generic message
    std::fprintf(stderr, "Detalhe: %s\n", erro.what());
}

bool AbrePrograma() {
    TFrenteTexto frente;
    TAplicacao::Resultado motivo;
    return TAplicacao::Instancia().Abre(frente, motivo);
}

int ComandoIniciar(const std::vector<std::string>& args) {
    TOpcoesConstrucao op;
    for (const auto& a : args) {
        if (a == "--substituir") op.substituir = true;
        else {
            std::fprintf(stderr, "Opção desconhecida: %s\n", a.c_str());
            return 2;
        }
    }
    op.pastaDados = PastaDadosPadrao();
    op.progresso = [](const std::string& etapa) { std::fprintf(stderr, "%s\n", etapa.c_str()); };
    const TPastas& pastas = TAplicacao::Instancia().Pastas();
    const bool criado = CriaPastaPrograma(pastas, op);
    if (criado)
        std::printf("Pasta do programa preparada em %s\n", pastas.programa.c_str());
    else
        std::printf("O banco de dados já existe em %s e foi mantido (use --substituir para criar outro).\n",
                    pastas.Banco().c_str());
    return 0;
}

int ComandoVersao(const std::vector<std::string>&) {
    if (!AbrePrograma()) return 1;
    std::printf("%s\n", VersaoSistema(TAplicacao::Instancia().BD()).c_str());
    TAplicacao::Instancia().Encerra();
    return 0;
}

}  // namespace quil::cli
