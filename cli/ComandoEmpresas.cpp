// quilctl empresas: the responsible party and the employers of the program folder.
#include <cstdio>
#include <string>
#include <vector>

#include "cli/Comandos.h"
#include "cli/Contexto.h"
#include "core/Formatacao.h"
#include "core/Validacao.h"
#include "registry/TEmpresa.h"
#include "registry/TResponsavel.h"

namespace quil::cli {

namespace {

// Pads to a width in characters (UTF-8), so accented names keep the columns straight.
std::string Coluna(const std::string& texto, size_t largura) {
    // Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), that is, code points.
    // "Inscrição" is 11 bytes but 9 characters, so it gets 11 spaces to reach 20.
    size_t caracteres = 0;
    for (unsigned char c : texto)
        if ((c & 0xC0) != 0x80) ++caracteres;
    // Text at or past the width is not cut; one space is added, so that row's later columns shift
    // but stay separated.
    return caracteres >= largura ? texto + " " : texto + std::string(largura - caracteres, ' ');
}

// Any state other than both or responsible is shown as an employer.
const char* NomePapel(const std::string& papel) {
    if (papel == kPapelAmbos) return "Empregador e responsável";
    if (papel == kPapelResponsavel) return "Responsável";
    return "Empregador";
}

const char* NomeTipo(int tipo) {
    if (tipo == 1) return "CNPJ";
    if (tipo == 2) return "CEI";
    return "-";
}

// The city is trimmed and the UF is taken as stored. "/" appears only when both are present, and
// either alone is shown by itself.
std::string CidadeUf(TEstabelecimento& e) {
    const std::string cidade(Apara(e.Endereco().Cidade));
    const std::string& uf = e.Endereco().UF;
    if (cidade.empty()) return uf;
    return uf.empty() ? cidade : cidade + "/" + uf;
}

std::string Inscricao(TEstabelecimento& e) { return FormataInscricao(e.TipoInscricao, e.NumeroInscricao()); }

int Empresas(const std::vector<std::string>& args) {
    if (!args.empty()) {
        std::fprintf(stderr, "Opção desconhecida: %s\n", args[0].c_str());
        return 2;
    }
    if (!AbrePrograma()) {
        std::fprintf(stderr, "Não foi possível abrir a pasta do programa.\n");
        return 1;
    }
    TIbxUtils& db = TAplicacao::Instancia().BD();
    TResponsavel responsavel(db);
    TEmpresa empresas(db);
    // Either read failing ends with exit 1 before anything is printed.
    if (!responsavel.CarregaResponsavel() || !empresas.ListaEmpresas()) {
        std::fprintf(stderr, "Erro ao ler os empregadores no banco de dados.\n");
        return 1;
    }

    // With no responsible record, a fixed line is printed instead of type, registration and name.
    if (responsavel.QuantidadeRegistros() == 0)
        std::printf("Responsável: nenhum cadastrado\n");
    else
        std::printf("Responsável: %s %s %s (%s)\n", NomeTipo(responsavel.TipoInscricao), Inscricao(responsavel).c_str(),
                    responsavel.RazaoSocial.c_str(), CidadeUf(responsavel).c_str());
    std::printf("\n");

    if (empresas.QuantidadeRegistros() == 0) {
        std::printf("Nenhum empregador cadastrado.\n");
    } else {
        // Header widths 26/6/20/42 match the row widths below, so headings line up with the
        // values.
        std::printf("%s%s%s%s%s\n", Coluna("Papel", 26).c_str(), Coluna("Tipo", 6).c_str(), Coluna("Inscrição", 20).c_str(),
                    Coluna("Razão social", 42).c_str(), "Cidade/UF");
        for (empresas.PrimeiroRegistro(); !empresas.Fim(); empresas.ProximoRegistro())
            std::printf("%s%s%s%s%s\n", Coluna(NomePapel(empresas.Estado), 26).c_str(),
                        Coluna(NomeTipo(empresas.TipoInscricao), 6).c_str(), Coluna(Inscricao(empresas), 20).c_str(),
                        Coluna(empresas.RazaoSocial, 42).c_str(), CidadeUf(empresas).c_str());
        // The count is the number of rows listed above.
        std::printf("\n%d empregador(es).\n", empresas.QuantidadeRegistros());
    }
    return 0;
}

RegistroComando registro("empresas", "empresas", "lista o responsável e os empregadores", Empresas);

}  // namespace

}  // namespace quil::cli
