// Payroll import speed: a generated file of N links over E employers (default 100,000 over
// 200; 10 % of the links with balance complements) imported into a new program folder holding
// a synthetic index package, against the floor of the same rows written through prepared
// inserts in one transaction into another new database of the same schema (the delivered
// database: forced writes on, unless --sem-sincronia).
// Usage: bench_importacao_folha [N=100000] [E=200] [REPETIÇÕES=1] [--sem-sincronia]
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "calculation/TImportaIndices.h"
#include "calculation/TPacoteSintetico.h"
#include "core/TAmbiente.h"
#include "core/TAplicacao.h"
#include "core/Formatacao.h"
#include "core/TConstrutorBanco.h"
#include "core/TIbxUtils.h"
#include "core/Validacao.h"
#include "files/GeradorFolha.h"
#include "files/TArqFolha.h"

using namespace quil;
using namespace quil::folha;
using Relogio = std::chrono::steady_clock;

namespace {

double Segundos(Relogio::time_point a, Relogio::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// Peak resident memory of the process so far, in MB.
double PicoMemoriaMB() {
    // Skips the six characters of "VmHWM:"; atof passes the spaces, and kB is divided by 1024.
    std::ifstream f("/proc/self/status");
    std::string linha;
    while (std::getline(f, linha))
        if (linha.rfind("VmHWM:", 0) == 0) return std::atof(linha.c_str() + 6) / 1024.0;
    return 0;
}

// Notes when each stage starts and ends.
class ProgressoCronometrado : public IProgresso {
public:
    void Prepara(int, const std::string&, const std::vector<std::string>&) override {}
    // Only stages 1 to 8 are recorded, and index 0 is never written.
    void Etapa(int n) override {
        if (n >= 1 && n <= 8) marcas[n] = Relogio::now();
    }
    Relogio::time_point marcas[9];
    void DefineMaximo(int) override {}
    void Avanca(bool) override {}
    bool Cancelado() const override { return false; }
};

// V reads cents, so a field holding 123456 gives 1234.56. T trims trailing spaces.
int64_t N(std::string_view l, TCampoLeiaute c) { return ParaInteiro64(Le(l, c)); }
TDateTime Dt(std::string_view l, TCampoLeiaute c) { return TextoParaData(Le(l, c)); }
double V(std::string_view l, TCampoLeiaute c) { return static_cast<double>(N(l, c)) / 100.0; }
std::string T(std::string_view l, TCampoLeiaute c) { return std::string(AparaDireita(Le(l, c))); }

// The rows of the file ready to bind: what any writer of them needs before the insert.
struct Vinculo {
    // The key of the link; each complement copies it from the link it follows.
    ChaveVinculo chave;
    std::string nome, ctps, serie, cbo, movimentacao, saque, reposicao, banco, agencia, conta, pensao;
    int sexo, grau, horas, aviso;
    TDateTime nascimento, opcao, dataMovimentacao, inicioAviso;
    int64_t cpf;
    double remAnterior, remRescisao, avisoPrevio, valorPensao, saldo;
};
struct Complemento {
    ChaveVinculo chave;
    int tipo, ano, mes;
    double remuneracao;
};

// The floor: every row of the file through prepared inserts in one transaction.
double Piso(TIbxUtils& db, const std::vector<std::string>& linhas) {
    // Every line is parsed before t0, so the floor times only the inserts.
    std::vector<std::pair<int, int64_t>> empresas;
    std::vector<Vinculo> vinculos;
    std::vector<Complemento> complementos;
    for (const std::string& l : linhas) {
        const std::string_view t = Le(l, kTipoRegistro);
        // Record 10 is an employer, 40 a link, and 43 to 45 are complement records.
        if (t == "10") {
            empresas.emplace_back(static_cast<int>(N(l, r10::TipoInscricao)), N(l, r10::Inscricao));
        } else if (t == "40") {
            Vinculo v;
            v.chave = {static_cast<int>(N(l, r40::TipoInscricao)), N(l, r40::Inscricao), N(l, r40::Pis),
                       static_cast<int>(N(l, r40::Categoria)), Dt(l, r40::Admissao)};
            v.nome = T(l, r40::Nome);
            v.ctps = T(l, r40::Ctps);
            v.serie = T(l, r40::SerieCtps);
            v.cbo = T(l, r40::Cbo);
            v.movimentacao = T(l, r40::Movimentacao);
            v.saque = T(l, r40::Saque);
            v.reposicao = T(l, r40::Reposicao);
            v.banco = T(l, r40::Banco);
            v.agencia = T(l, r40::Agencia);
            v.conta = T(l, r40::Conta);
            v.pensao = T(l, r40::TipoPensao);
            v.sexo = static_cast<int>(N(l, r40::Sexo));
            v.grau = static_cast<int>(N(l, r40::GrauInstrucao));
            v.horas = static_cast<int>(N(l, r40::Horas));
            v.aviso = static_cast<int>(N(l, r40::Aviso));
            v.nascimento = Dt(l, r40::Nascimento);
            v.opcao = Dt(l, r40::Opcao);
            v.dataMovimentacao = Dt(l, r40::DataMovimentacao);
            v.inicioAviso = Dt(l, r40::InicioAviso);
            v.cpf = N(l, r40::Cpf);
            v.remAnterior = V(l, r40::RemuneracaoAnterior);
            v.remRescisao = V(l, r40::RemuneracaoRescisao);
            v.avisoPrevio = V(l, r40::AvisoPrevio);
            // Pension type "P" reads the percentage field instead of the value field.
            v.valorPensao = v.pensao == "P" ? V(l, r40::PercentualPensao) : V(l, r40::ValorPensao);
            v.saldo = V(l, r40::Saldo);
            vinculos.push_back(std::move(v));
        } else if (t == "43" || t == "44" || t == "45") {
            // Reads up to kPares pairs per line; the first competence that is zero or less ends
            // the line.
            for (int k = 1; k <= r43::kPares; ++k) {
                const int64_t c = N(l, r43::Competencia(k));
                if (c <= 0) break;
                // The complement number is the record type minus 42, so 43 gives 1 and 45 gives 3.
                // A competence of 202403 splits into year 2024 and month 3. Each complement line
                // attaches to the last link read, so it must follow a 40 record.
                complementos.push_back({vinculos.back().chave, static_cast<int>(N(l, kTipoRegistro)) - 42,
                                        static_cast<int>(c / 100), static_cast<int>(c % 100), V(l, r43::Valor(k))});
            }
        }
    }

    const auto t0 = Relogio::now();
    auto empresa = db.Prepara("INSERT INTO QMDTBG02_EMPRESA (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NO_RAZAO_SOCIAL, "
                              "NU_INSS, NU_SIMPLES, IC_ESTADO_EMPRESA) VALUES (?, ?, 'EMPRESA', 507, 1, 'E')");
    auto trabalhador = db.Prepara(
        "INSERT INTO QMDTBG03_EMPREGADO (NU_PIS, NU_GRAU_INSTRUCAO, NO_EMPREGADO, NU_CTPS, NU_SERIE_CTPS, IC_SEXO, "
        "DT_NASCIMENTO, NU_INSCRICAO_CPF) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
    auto vinculo = db.Prepara(
        "INSERT INTO QMDTBG04_VINCULO_EMPREGATICIO (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NU_PIS, NU_CATEGORIA, "
        "DT_ADMISSAO_VINCULO, CO_MOVIMENTACAO, CO_CBO, CO_SAQUE, DT_OPCAO, NU_TIPO_INSO_TMDR, NU_INSCRICAO_TMDR, "
        "IC_AVISO_PREVIO, DT_INICIO_AVISO_PRVO, IC_REPOSICAO_VAGAS, QT_HORAS_TRBS_SMNA, DT_MOVIMENTACAO_VINCULO, "
        "NU_BANCO_CONTA, NU_AGENCIA_CONTA, NU_CONTA_BANCARIA, IC_ESTADO_MOVIMENTO, IC_VALIDACAO_VINCULO) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, 'N')");
    auto rescisao = db.Prepara(
        "INSERT INTO QMDTBG06_INFORMACAO_RESCISAO (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NU_PIS, NU_CATEGORIA, "
        "DT_ADMISSAO_VINCULO, DT_DISSIDIO, VR_DISSIDIO, VR_REMUNERACAO_ANTERIOR_RSCSO, VR_REMUNERACAO_RESCISAO, "
        "VR_AVISO_PREVIO, IC_TIPO_PNSO_ALMNA, VR_PENSAO_ALMNA, IC_ORIGEM_SALDO_RESCISORIO, VR_SALDO_RESCISORIO) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    auto complemento = db.Prepara(
        "INSERT INTO QMDTBG07_COMPLEMENTO_SALDO (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NU_PIS, NU_CATEGORIA, "
        "DT_ADMISSAO_VINCULO, NU_COMPLEMENTO, AA_COMPETENCIA, MM_COMPETENCIA, VR_REMUNERACAO, VR_DEPOSITO) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    TTransacao tr(db);
    // Employers are inserted with a fixed name, 507 and 1.
    for (const auto& [tipo, numero] : empresas) db.ExecSQL(*empresa, {tipo, static_cast<long long>(numero)});
    for (const Vinculo& v : vinculos) {
        db.ExecSQL(*trabalhador, {static_cast<long long>(v.chave.Pis), v.grau, v.nome, v.ctps, v.serie, v.sexo,
                                  Parametro::Data(v.nascimento), Parametro::InteiroOuNulo(v.cpf)});
        // ParametrosChave supplies the five key columns, matching the first five placeholders of
        // each statement.
        Parametros p = ParametrosChave(v.chave);
        // The two nulls fill the NU_TIPO_INSO_TMDR and NU_INSCRICAO_TMDR columns.
        p.insert(p.end(), {Parametro(v.movimentacao), Parametro(v.cbo), Parametro(v.saque), Parametro::Data(v.opcao),
                           Parametro::Nulo(), Parametro::Nulo(), v.aviso, Parametro::Data(v.inicioAviso),
                           Parametro(v.reposicao), v.horas, Parametro::Data(v.dataMovimentacao), Parametro(v.banco),
                           Parametro(v.agencia), Parametro(v.conta)});
        db.ExecSQL(*vinculo, p);
        p = ParametrosChave(v.chave);
        // The dissidio date is null and its value 0. The balance origin is "E" only when the
        // balance is positive.
        p.insert(p.end(), {Parametro::Nulo(), Parametro::Dinheiro(0), Parametro::Dinheiro(v.remAnterior),
                           Parametro::Dinheiro(v.remRescisao), Parametro::Dinheiro(v.avisoPrevio), Parametro(v.pensao),
                           Parametro::Dinheiro(v.valorPensao), Parametro(v.saldo > 0 ? "E" : "N"),
                           Parametro::Dinheiro(v.saldo)});
        db.ExecSQL(*rescisao, p);
    }
    for (const Complemento& c : complementos) {
        Parametros p = ParametrosChave(c.chave);
        // The deposit is 8 % of the remuneration, so 1000.00 gives 80.00.
        p.insert(p.end(), {Parametro(c.tipo), Parametro(c.ano), Parametro(c.mes), Parametro::Dinheiro(c.remuneracao),
                           Parametro::Dinheiro(c.remuneracao * 0.08)});
        db.ExecSQL(*complemento, p);
    }
    tr.Commit();
    return Segundos(t0, Relogio::now());
}


// One new program folder with the delivered database and the index package (both runs write
// into the same kind of database).
struct Pasta {
    TPastas pastas;
    TIbxUtils db;
    // A full program folder is created with the synthetic package imported; the constructor throws
    // when the package is refused.
    Pasta(const std::string& caminho, bool semSincronia) : pastas{caminho} {
        TOpcoesConstrucao construcao;
        construcao.pastaDados = PastaDadosPadrao();
        CriaPastaPrograma(pastas, construcao);
        db.DefineBanco(pastas.Banco(), TAmbiente::UsuarioBanco(), TAmbiente::SenhaBanco());
        // Forced writes are turned off before Connect, so the setting applies to this connection.
        if (semSincronia) db.DefineGravacaoForcada(false);
        db.Connect();
        TOpcoesPacoteSintetico pacote;
        pacote.edital = EncodeDate(2024, 5, 1);
        pacote.anoInicialDiasUteis = 2023;
        pacote.anoInicialCompetencias = 2010;
        const std::string zip = pastas.Quil() + "IndicesZEVO.zip";
        GravaPacoteSintetico(zip, pacote);
        if (TImportaIndices(db, pastas.Temp()).Importa(zip) != "0074") throw std::runtime_error("pacote recusado");
    }
    // Disconnects when the folder object leaves its block in main.
    ~Pasta() { db.Disconnect(); }
};

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args;
    bool semSincronia = false;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--sem-sincronia") semSincronia = true;
        else args.emplace_back(argv[i]);
    }
    const int n = args.size() > 0 ? std::atoi(args[0].c_str()) : 100000;
    const int e = args.size() > 1 ? std::atoi(args[1].c_str()) : 200;
    const int repeticoes = args.size() > 2 ? std::atoi(args[2].c_str()) : 1;
    // The generator writes n/e links per employer, so N must divide evenly. For example, 100000
    // over 200 gives 500 each, while 1000 over 300 is refused.
    if (n <= 0 || e <= 0 || n % e != 0 || repeticoes <= 0) {
        std::fprintf(stderr, "Uso: bench_importacao_folha [N=100000] [E=200] [REPETIÇÕES=1] [--sem-sincronia]\n"
                             "(N múltiplo de E; --sem-sincronia: bancos sem gravação forçada)\n");
        return 2;
    }
    char modelo[] = "/tmp/quil_bench_folha_XXXXXX";
    const std::string raiz = mkdtemp(modelo);
    PreparaTravasBanco(TPastas{raiz + "/"});

    TOpcoesGeradorFolha op;
    op.empregadores = e;
    op.vinculosPorEmpregador = n / e;
    op.percentualComplementos = 10;
    op.paresPorComplemento = 3;
    op.recolhimento = EncodeDate(2024, 5, 15);
    const std::string arquivo = raiz + "/ZEVO.RE";
    TResumoGerado gerado;
    // Generated once and read by every import repetition.
    GravaArquivoFolha(arquivo, op, {}, "\r\n", &gerado);
    std::printf("arquivo: %d linhas, %d empregadores, %d vínculos, %d competências de complemento%s\n", gerado.linhas,
                gerado.empregadores, gerado.vinculos, gerado.complementos,
                semSincronia ? " (bancos sem gravação forçada)" : "");

    // The runs alternate, each in new databases; the best of each is kept, so that a busy
    // machine weighs on neither side alone.
    double melhorImportacao = 1e30, melhorPiso = 1e30, memoria = 0, memoriaAntes = 0;
    for (int k = 0; k < repeticoes; ++k) {
        double total = 0;
        {
            // Each repetition gets its own folder; the block's end destroys it and disconnects.
            Pasta p(raiz + "/importa" + std::to_string(k) + "/", semSincronia);
            // Neither run pays for the other's (or the generator's) pending disk writes.
            sync();
            // Taken on the first repetition only, after the folder and package exist, as the
            // baseline before the import.
            if (k == 0) memoriaAntes = PicoMemoriaMB();
            ProgressoCronometrado progresso;
            const auto t0 = Relogio::now();
            TArqFolha folha(p.db);
            folha.NomeArquivo = arquivo;
            folha.DefineProgresso(&progresso);
            folha.CriaCursor();
            const bool ok = folha.Importa();
            folha.ConfirmaInconsistencias();
            const auto t1 = Relogio::now();
            // VmHWM is a high-water mark, so only the first repetition's value is kept.
            if (k == 0) memoria = PicoMemoriaMB();
            if (!ok) {
                std::fprintf(stderr, "importação recusada: %s\n", folha.CodigoMensagem().c_str());
                return 1;
            }
            const TResumoFolha r = folha.Resumo;
            auto& m = progresso.marcas;
            total = Segundos(t0, t1);
            std::printf("importação %d: %.2f s (leitura e tabelas %.2f, estrutura e identificação %.2f, conteúdo %.2f, "
                        "gravação %.2f); gravados %d empregadores, %d trabalhadores, %d vínculos, %d complementos\n",
                        k + 1, total, Segundos(t0, m[1]), Segundos(m[1], m[5]), Segundos(m[2], m[6]),
                        Segundos(m[3], t1), r.empregadores, r.trabalhadores, r.vinculos, r.complementos);
        }
        double piso = 0;
        {
            Pasta p(raiz + "/piso" + std::to_string(k) + "/", semSincronia);
            // The same options regenerate the same rows, built before sync and outside the floor's
            // timing.
            const auto linhas = GeraLinhasFolha(op);
            sync();
            piso = Piso(p.db, linhas);
            std::printf("piso %d: %.2f s\n", k + 1, piso);
        }
        // Import and floor minima are kept separately, so they may come from different
        // repetitions.
        melhorImportacao = std::min(melhorImportacao, total);
        melhorPiso = std::min(melhorPiso, piso);
    }
    std::printf("importação: %.2f s, %.0f vínculos/s\n", melhorImportacao, n / melhorImportacao);
    std::printf("piso (inserções preparadas das mesmas linhas, uma transação): %.2f s\n", melhorPiso);
    // Above 1 means the import is slower than the floor; for example, 6.0 s against 2.0 s prints
    // 3.00.
    std::printf("razão importação / piso: %.2f\n", melhorImportacao / melhorPiso);
    std::printf("pico de memória da importação (VmHWM): %.0f MB (antes dela: %.0f MB)\n", memoria, memoriaAntes);
    std::filesystem::remove_all(raiz);
    return 0;
}
