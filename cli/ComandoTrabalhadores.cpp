// quilctl trabalhadores and quilctl validar: the links of the registry, and the consistency
// pass over all of them.
#include <cstdio>
#include <string>
#include <vector>

#include "cli/Comandos.h"
#include "cli/Contexto.h"
#include "core/Formatacao.h"
#include "core/TMensagens.h"
#include "core/Validacao.h"
#include "registry/TTrabalhador.h"
#include "registry/TVinculo.h"

namespace quil::cli {

namespace {

// A registration number as typed, with or without its mask.
bool LeInscricao(const std::string& texto, int64_t& numero) {
    // Digits are kept, and '.', '/' and '-' are skipped as mask characters; any other character
    // rejects the whole text, so "12.345/6-7" gives "1234567" but "12 345" fails.
    std::string digitos;
    for (char c : texto) {
        if (c >= '0' && c <= '9') digitos += c;
        else if (c != '.' && c != '/' && c != '-') return false;
    }
    // A limit of 14 digits keeps the value well inside int64. The final check rejects an all-zero
    // entry such as "000".
    if (digitos.empty() || digitos.size() > 14) return false;
    numero = ParaInteiro64(digitos);
    return numero > 0;
}

// An unset date prints as an empty column instead of a formatted date.
std::string Data(TDateTime d) { return d == NullDate ? std::string() : DataTela(d); }

std::string Pis11(int64_t pis) {
    char b[16];
    // The PIS is zero-padded to 11 digits, so 1234 prints as "00000001234".
    std::snprintf(b, sizeof b, "%011lld", static_cast<long long>(pis));
    return b;
}

// With no arguments every link is listed. Otherwise exactly three arguments are accepted:
// "--empresa", a type of 1 or 2, and a masked or plain number. Exit 2 means bad usage, and 1 means
// the program could not open or the load failed.
int Trabalhadores(const std::vector<std::string>& args) {
    bool porEmpresa = false;
    int tipo = 0;
    int64_t numero = 0;
    if (!args.empty()) {
        if (args.size() != 3 || args[0] != "--empresa" || (args[1] != "1" && args[1] != "2") ||
            !LeInscricao(args[2], numero)) {
            std::fprintf(stderr, "Uso: quilctl trabalhadores [--empresa TIPO NUMERO]  (TIPO 1 CNPJ, 2 CEI)\n");
            return 2;
        }
        porEmpresa = true;
        tipo = args[1] == "1" ? kTipoInscricaoCNPJ : kTipoInscricaoCEI;
    }
    // The program is opened only after the arguments check, so a usage error never opens the
    // database.
    if (!AbrePrograma()) return 1;
    int saida = 0;
    {
        TTrabalhador t;
        if (porEmpresa) t.CarregaPorEmpresa(tipo, numero);
        else t.CarregaTodos();
        // A non-empty message code is how the load reports failure; nothing goes to stdout then,
        // not even the header.
        if (!t.CodigoMensagem().empty()) {
            std::fprintf(stderr, "%s\n", TextoMensagem(t.CodigoMensagem()).c_str());
            saida = 1;
        } else {
            std::printf("PIS\tNome\tEmpregador\tCategoria\tAdmissão\tEstado\tMovimentação\tData movimentação\n");
            // Each record is one link, printed tab-separated as the worker's PIS and name followed
            // by that link's key and movement fields.
            for (t.PrimeiroRegistro(); !t.Fim(); t.ProximoRegistro()) {
                const TVinculo& v = t.Vinculo();
                std::printf("%s\t%s\t%s\t%d\t%s\t%d\t%s\t%s\n", t.Pis.c_str(), t.Nome.c_str(),
                            FormataInscricao(v.Chave.TipoInscricao, v.Chave.Inscricao).c_str(), v.Chave.Categoria,
                            Data(v.Chave.Admissao).c_str(), v.EstadoMovimento, v.Movimentacao.c_str(),
                            Data(v.DataMovimentacao).c_str());
            }
        }
    }
    return saida;
}

const char* kAjudaValidar =
    "Uso: quilctl validar\n"
    "Confere todos os vínculos (marca cada um como consistente ou inconsistente; um vínculo\n"
    "inconsistente que participava do movimento sai dele) e lista os inconsistentes com a mensagem.\n"
    "Saída: 0 todos consistentes; 1 há vínculos inconsistentes ou a conferência falhou (com a mensagem).\n";

int Validar(const std::vector<std::string>& args) {
    if (!args.empty()) {
        // Only a lone -h or --help counts as a request for help. Any other argument prints the
        // same text to stderr as a usage error with exit 2.
        const bool ajuda = args.size() == 1 && (args[0] == "--help" || args[0] == "-h");
        std::fputs(kAjudaValidar, ajuda ? stdout : stderr);
        return ajuda ? 0 : 2;
    }
    if (!AbrePrograma()) return 1;
    int saida = 0;
    {
        TVinculo v;
        int examinados = 0, inconsistentes = 0;
        ResultadoValidacao resultado;
        // The callback runs once per link with that link's message code. An empty code means the
        // link is consistent and is only counted; a non-empty code also prints a row with the code
        // and its text.
        const bool ok = v.ValidaTodos(false, nullptr, resultado, [&](TVinculo& l, const std::string& codigo) {
            ++examinados;
            if (codigo.empty()) return;
            ++inconsistentes;
            std::printf("%s\t%s\t%s\t%d\t%s\t%s\t%s\n", Pis11(l.Chave.Pis).c_str(), l.Trabalhador().Nome.c_str(),
                        FormataInscricao(l.Chave.TipoInscricao, l.Chave.Inscricao).c_str(), l.Chave.Categoria,
                        Data(l.Chave.Admissao).c_str(), codigo.c_str(), TextoMensagem(codigo).c_str());
        });
        // When the pass itself fails, the counts are not printed and the failure's message code is
        // read from v.
        if (!ok) {
            std::fprintf(stderr, "%s\n", TextoMensagem(v.CodigoMensagem()).c_str());
            saida = 1;
        } else {
            std::fprintf(stderr, "%d vínculo(s) conferido(s), %d inconsistente(s).\n", examinados, inconsistentes);
            // For example, 10 links with 2 inconsistent print "10 vínculo(s) conferido(s), 2
            // inconsistente(s)." and exit 1.
            saida = inconsistentes ? 1 : 0;
        }
    }
    return saida;
}

// These objects are built at static initialisation and add both commands to the table kept in
// Comandos.cpp.
RegistroComando r1("trabalhadores", "trabalhadores [--empresa TIPO NUMERO]",
                   "lista os vínculos com trabalhador, categoria, admissão, estado e movimentação", Trabalhadores);
RegistroComando r2("validar", "validar",
                   "confere todos os vínculos e lista os inconsistentes (saída 0: todos consistentes; "
                   "1: há inconsistentes ou erro)",
                   Validar);

}  // namespace

}  // namespace quil::cli
