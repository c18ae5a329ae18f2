// Writes a valid payroll file ("ZEVO.RE" layout) of any size, optionally with one fault.
//
//   gera_folha SAIDA [--empregadores N] [--vinculos M] [--complementos PCT] [--pares P]
//              [--recolhimento DD/MM/AAAA] [--lf] [--falha LINHA:ESPEC]
//
// The collection date must be a business day inside the window of the indices the importing
// database holds (without it: the first business day from the 10th of the current month, which
// suits a synthetic package of the current month). ESPEC: campo=VALOR (a field of that line's
// record, e.g. 3:pis=12345678900), apaga, duplica, corta=N, insere=TEXTO, linha=TEXTO.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/DiasUteis.h"
#include "core/Formatacao.h"
#include "files/GeradorFolha.h"

using namespace quil;

namespace {

int Uso() {
    std::fprintf(stderr,
                 "Uso: gera_folha SAIDA [--empregadores N] [--vinculos M] [--complementos PCT] [--pares P]\n"
                 "                  [--recolhimento DD/MM/AAAA] [--lf] [--falha LINHA:ESPEC]\n"
                 "ESPEC: campo=VALOR | apaga | duplica | corta=N | insere=TEXTO | linha=TEXTO\n");
    return 2;
}

TDateTime RecolhimentoPadrao() {
    int a, m, d;
    DecodeDate(Hoje(), a, m, d);
    TDateTime data = EncodeDate(a, m, 10);
    while (!DiaUtilPeloCalendario(data)) data += 1;
    return data;
}

bool Inteiro(const char* texto, int minimo, int& valor) {
    char* fim = nullptr;
    const long v = std::strtol(texto, &fim, 10);
    if (!fim || *fim || v < minimo || v > 100000000) return false;
    valor = static_cast<int>(v);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argv[1][0] == '-') return Uso();
    const std::string saida = argv[1];
    TOpcoesGeradorFolha op;
    op.recolhimento = RecolhimentoPadrao();
    TFalhaFolha falha;
    bool soLf = false;
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        const bool temValor = i + 1 < argc;
        if (a == "--lf") {
            soLf = true;
        } else if (a == "--empregadores" && temValor) {
            if (!Inteiro(argv[++i], 1, op.empregadores)) return Uso();
        } else if (a == "--vinculos" && temValor) {
            if (!Inteiro(argv[++i], 1, op.vinculosPorEmpregador)) return Uso();
        } else if (a == "--complementos" && temValor) {
            if (!Inteiro(argv[++i], 0, op.percentualComplementos) || op.percentualComplementos > 100) return Uso();
        } else if (a == "--pares" && temValor) {
            if (!Inteiro(argv[++i], 1, op.paresPorComplemento) || op.paresPorComplemento > 14) return Uso();
        } else if (a == "--recolhimento" && temValor) {
            op.recolhimento = TextoParaData(argv[++i]);
            if (op.recolhimento == NullDate || op.recolhimento == DataInvalida) return Uso();
        } else if (a == "--falha" && temValor) {
            if (!LeFalhaFolha(argv[++i], falha)) return Uso();
        } else {
            return Uso();
        }
    }
    TResumoGerado r;
    if (!GravaArquivoFolha(saida, op, falha, soLf ? "\n" : "\r\n", &r)) {
        std::fprintf(stderr, "Não foi possível gravar %s\n", saida.c_str());
        return 1;
    }
    std::printf("%s: %d linhas, %d empregadores, %d vínculos, %d registros de complemento (%d competências), "
                "recolhimento %s\n",
                saida.c_str(), r.linhas, r.empregadores, r.vinculos, r.registrosComplemento, r.complementos,
                DataTela(op.recolhimento).c_str());
    return 0;
}
