// Navigation tree build: a registry of N links (default 100,000) over E employers (default 200),
// with account records on one link in ten and a pending name on one in a hundred, written with
// prepared statements in one transaction; then the tree is built (cold and again), the view's
// first screen is read (root and employers), and every link is looked up by its key.
// Usage: bench_arvore [N] [E]
#include <malloc.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/TAmbiente.h"
#include "core/TAplicacao.h"
#include "core/TConstrutorBanco.h"
#include "core/TIbxUtils.h"
#include "registry/TArvore.h"

using namespace quil;
using Relogio = std::chrono::steady_clock;

namespace {

// "VmRSS" or "VmHWM" of this process, in MiB.
double Memoria(const char* campo) {
    // Takes the first status line that starts with the field name, skips the name and its colon,
    // and converts kB to MiB. For example, "VmRSS:   20480 kB" gives 20.0. The result is 0 when
    // the field is absent.
    std::ifstream f("/proc/self/status");
    std::string linha;
    while (std::getline(f, linha))
        if (linha.rfind(campo, 0) == 0) return std::atof(linha.c_str() + std::string(campo).size() + 1) / 1024.0;
    return 0;
}

double Segundos(Relogio::time_point a, Relogio::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// CPU time of the process (the embedded engine works in it too): a figure that does not grow
// when other programs load the machine.
double Cpu() {
    timespec t{};
    // CLOCK_PROCESS_CPUTIME_ID sums the CPU time of every thread in the process.
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec + t.tv_nsec / 1e9;
}

// There are 20 first names and 16 surnames. The indices i%20, (i/20)%16 and (i/320)%16 give 5,120
// distinct names before they repeat.
const char* const kNomes[] = {"ANA", "BRUNO", "CARLOS", "DANIELA", "EDUARDO", "FERNANDA", "GABRIEL", "HELENA",
                              "IGOR", "JULIANA", "LUCAS", "MARIA", "NATALIA", "OTAVIO", "PAULA", "RAFAEL",
                              "SILVIA", "TIAGO", "VANESSA", "WAGNER"};
const char* const kSobrenomes[] = {"ALMEIDA", "BARBOSA", "CARDOSO", "DIAS", "FERREIRA", "GOMES", "LIMA",
                                   "MARTINS", "NASCIMENTO", "OLIVEIRA", "PEREIRA", "RIBEIRO", "SANTOS",
                                   "SILVA", "SOUZA", "TEIXEIRA"};

}  // namespace

int main(int argc, char** argv) {
    const int n = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int empresas = argc > 2 ? std::atoi(argv[2]) : 200;
    // mkdtemp rewrites the XXXXXX in place, so the template must be a writable array.
    char modelo[] = "/tmp/quil_bench_arvore_XXXXXX";
    const std::string pasta = mkdtemp(modelo);
    TPastas pastas{pasta + "/"};
    PreparaTravasBanco(pastas);

    TIbxUtils db;
    db.DefineBanco(pasta + "/bench.fdb", TAmbiente::UsuarioBanco(), TAmbiente::SenhaBanco());
    db.CriaBanco();
    TOpcoesConstrucao opcoes;
    opcoes.pastaDados = PastaDadosPadrao();
    // The schema is built straight into this database, without a program folder.
    CriaEstrutura(db, opcoes);

    const TDateTime admissao = EncodeDate(2015, 3, 2);
    const TDateTime saida = EncodeDate(2025, 2, 28);
    auto t0 = Relogio::now();
    {
        TTransacao t(db);
        auto emp = db.Prepara("INSERT INTO QMDTBG02_EMPRESA (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NO_RAZAO_SOCIAL, "
                              "IC_ESTADO_EMPRESA) VALUES (?, ?, ?, ?)");
        auto trab = db.Prepara("INSERT INTO QMDTBG03_EMPREGADO (NU_PIS, NO_EMPREGADO) VALUES (?, ?)");
        auto vinc = db.Prepara(
            "INSERT INTO QMDTBG04_VINCULO_EMPREGATICIO (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NU_PIS, NU_CATEGORIA, "
            "DT_ADMISSAO_VINCULO, CO_MOVIMENTACAO, IC_ESTADO_MOVIMENTO, DT_MOVIMENTACAO_VINCULO, IC_VALIDACAO_VINCULO) "
            "VALUES (?, ?, ?, 1, ?, 'I1', ?, ?, 'N')");
        auto conta = db.Prepara(
            "INSERT INTO QMDTBG10_CONTA_EMPREGADO_FGTS (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NU_PIS, NU_CATEGORIA, "
            "DT_ADMISSAO_VINCULO, NU_EMPREGADO_KORVA, NO_EMPREGADO, NU_SITUACAO_CONTA_EMPREGADO, "
            "NU_SITUACAO_CONTA_EMPRESA, NU_SITUACAO_PIS, VR_SALDO_RESCISORIO, DT_GRAVACAO_ARQUIVO) "
            "VALUES (?, ?, ?, 1, ?, ?, ?, ?, 0, 1, 1000, ?)");
        auto alt = db.Prepara(
            "INSERT INTO QMDTBG05_ALTERACAO_CADASTRAL (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NU_PIS, NU_CATEGORIA, "
            "DT_ADMISSAO_VINCULO, NU_TIPO_ALTERACAO, NU_EMPREGADO_KORVA_ALT_CDSTL, IC_CONFIRMACAO) "
            "VALUES (?, ?, ?, 1, ?, 406, ?, 'N')");
        // The responsible office is state "R". Employer e gets inscription 10000000000100 + e*100,
        // and names count down, so with 200 employers e=0 is "EMPRESA 200 LTDA".
        db.ExecSQL(*emp, {1, 99999999000191LL, "ESCRITORIO CONTABIL RESPONSAVEL", "R"});
        for (int e = 0; e < empresas; ++e)
            db.ExecSQL(*emp, {1, 10000000000100LL + e * 100LL, "EMPRESA " + std::to_string(empresas - e) + " LTDA", "E"});
        for (int i = 0; i < n; ++i) {
            const long long pis = 10000000000LL + i;
            // Link i belongs to employer i % empresas, using the same inscription formula as
            // above. The PIS is unique per link.
            const long long numero = 10000000000100LL + (i % empresas) * 100LL;
            const std::string nome = std::string(kNomes[i % 20]) + " " + kSobrenomes[(i / 20) % 16] + " " +
                                     kSobrenomes[(i / 320) % 16];
            // Admission dates spread over 1,000 consecutive days.
            const Parametro adm = Parametro::Data(admissao + i % 1000);
            db.ExecSQL(*trab, {pis, nome});
            // Movement state is 1 on every seventh link and 2 on every eleventh that is not a
            // multiple of seven; the rest get 0. For example, i=77 gives 1 and i=22 gives 2.
            db.ExecSQL(*vinc, {1, numero, pis, adm, i % 7 == 0 ? 1 : i % 11 == 0 ? 2 : 0, Parametro::Data(saida)});
            // One link in ten gets an account. One in a hundred also gets a second account under
            // pis+1 with " JUNIOR" and an alteration 406 pointing at it: the pending name.
            if (i % 10 == 0) {
                db.ExecSQL(*conta, {1, numero, pis, adm, pis, nome, 0, Parametro::Data(saida)});
                if (i % 100 == 0) {
                    db.ExecSQL(*conta, {1, numero, pis, adm, pis + 1, nome + " JUNIOR", 0, Parametro::Data(saida)});
                    db.ExecSQL(*alt, {1, numero, pis, adm, pis + 1});
                }
            }
        }
        // One commit for every row written.
        t.Commit();
    }
    auto t1 = Relogio::now();

    const double rssAntes = Memoria("VmRSS");
    TArvore arvore(db);
    auto t2 = Relogio::now();
    const double cpu0 = Cpu();
    const bool ok = arvore.MontaArvore();
    const double cpu1 = Cpu();
    auto t3 = Relogio::now();
    // What the view needs for its first screen: the root expanded one level.
    const IdNo raiz = arvore.Filho(kSemNo, 0);
    size_t caracteres = arvore.Texto(raiz).size();
    for (int i = 0; i < arvore.QuantidadeFilhos(raiz); ++i) {
        const IdNo e = arvore.Filho(raiz, i);
        // Text lengths, icons and child counts are summed and printed, so every read of the first
        // screen is used.
        caracteres += arvore.Texto(e).size() + arvore.Icone(e) + arvore.QuantidadeFilhos(e);
    }
    auto t4 = Relogio::now();
    const double pico = Memoria("VmHWM");
    const double rssDepois = Memoria("VmRSS");
    // malloc_trim returns freed heap to the system, so the retained RSS shows what the built tree
    // keeps.
    malloc_trim(0);
    const double rssRetido = Memoria("VmRSS");

    // Every link found by its key.
    int achados = 0;
    for (int i = 0; i < n; ++i) {
        // The key is rebuilt with the same formulas used at insertion; a mismatch in any part
        // would make the lookup miss.
        const ChaveVinculo c{1, 10000000000100LL + (i % empresas) * 100LL, 10000000000LL + i, 1, admissao + i % 1000};
        achados += arvore.NoVinculo(c) != kSemNo;
    }
    auto t5 = Relogio::now();
    // A second build on the same object, timed from t5 to t6.
    const bool ok2 = arvore.MontaArvore();
    auto t6 = Relogio::now();
    malloc_trim(0);
    const double rssSegunda = Memoria("VmRSS");

    std::printf("registro: %d vínculos, %d empregadores, %d entradas na árvore (%s)\n", n, empresas,
                arvore.Quantidade(), ok && ok2 ? "ok" : "FALHOU");
    std::printf("gravação preparada, uma transação:        %.2f s\n", Segundos(t0, t1));
    std::printf("montagem da árvore (primeira):            %.3f s (CPU do processo %.3f s)\n", Segundos(t2, t3),
                cpu1 - cpu0);
    std::printf("primeira tela (raiz e empregadores):      %.6f s  (%zu)\n", Segundos(t3, t4), caracteres);
    std::printf("até a primeira tela:                      %.3f s\n", Segundos(t2, t4));
    std::printf("montagem da árvore (de novo):             %.3f s\n", Segundos(t5, t6));
    // The lookups are timed from t4 to t5, between the first screen and the second build.
    std::printf("%d vínculos localizados pela chave:   %.3f s (%d achados)\n", n, Segundos(t4, t5), achados);
    // The model size is estimated as retained RSS minus the RSS before the build.
    std::printf("VmRSS antes %.1f MiB, depois %.1f MiB, retido %.1f MiB (modelo ~%.1f MiB), pico VmHWM %.1f MiB\n",
                rssAntes, rssDepois, rssRetido, rssRetido - rssAntes, pico);
    std::printf("VmRSS após a segunda montagem: %.1f MiB\n", rssSegunda);
    db.Disconnect();
    std::filesystem::remove_all(pasta);
    // The exit code is 1 if either build failed.
    return ok && ok2 ? 0 : 1;
}
