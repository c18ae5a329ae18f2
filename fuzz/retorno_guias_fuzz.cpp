// Fuzz target: the processed-guide return's checks (structure, identification, records) over
// any bytes. It must never crash, never read outside a line, never query the database (its
// database object is never connected) and record only message numbers that have a text.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "calculation/TDiaUtil.h"
#include "calculation/TIndices.h"
#include "core/DiasUteis.h"
#include "core/TIbxUtils.h"
#include "guides/TArqRetornoGuia.h"
#include "registry/TTabelasReferencia.h"

using namespace quil;

namespace {

// Rows of a reference file of the repository: column name → value.
std::vector<std::map<std::string, std::string>> LeCsv(const std::string& nome) {
    // The folder comes from QUIL_FONTE, a name set at build time. A missing file stops the process
    // at once, because no input can be checked without the reference tables and message texts.
    std::ifstream f(std::string(QUIL_FONTE) + "/data/" + nome);
    if (!f) {
        std::fprintf(stderr, "sem %s\n", nome.c_str());
        std::abort();
    }
    // std::getline on ';' keeps an empty field between two separators, but not one after a final
    // separator. So "a;;b" gives three values and "a;b;" gives two.
    auto divide = [](const std::string& linha) {
        std::vector<std::string> v;
        std::stringstream s(linha);
        for (std::string c; std::getline(s, c, ';');) v.push_back(c);
        return v;
    };
    std::string linha;
    // The first line holds the column names; every later line is matched to them by position.
    std::getline(f, linha);
    const auto colunas = divide(linha);
    std::vector<std::map<std::string, std::string>> linhas;
    while (std::getline(f, linha)) {
        if (linha.empty()) continue;
        const auto valores = divide(linha);
        std::map<std::string, std::string> m;
        // Values past the last column name are dropped. A line with fewer values leaves those
        // columns out of its map, so a later m["X"] on that row yields an empty text.
        for (size_t i = 0; i < colunas.size() && i < valores.size(); ++i) m[colunas[i]] = valores[i];
        linhas.push_back(std::move(m));
    }
    return linhas;
}

// std::stoi and std::stod throw on a cell that is not a number. A malformed reference file
// therefore ends the run before any input is tried.
TTabelasReferencia Tabelas() {
    TTabelasReferencia t;
    const std::string r = "referencia/";
    for (auto& m : LeCsv(r + "QMDTBT01_FPAS.csv")) t.fpas.insert(std::stoi(m["NU_INSS"]));
    for (auto& m : LeCsv(r + "QMDTBT02_TIPO_OPCAO_SIMPLES.csv")) t.simples[std::stoi(m["NU_SIMPLES"])] = m["DE_SIMPLES"];
    for (auto& m : LeCsv(r + "QMDTBT03_ATIVIDADE_CNAE_NIVEL_5.csv")) t.cnae.insert(std::stoi(m["NU_IBGE"]));
    for (auto& m : LeCsv(r + "QMDTBT04_CATEGORIA_EMPREGADO.csv"))
        t.categorias[std::stoi(m["NU_CATEGORIA"])] = TCategoria{m["DE_CATEGORIA"], m["IC_CTPS"] != "N"};
    for (auto& m : LeCsv(r + "QMDTBT05_OCUPACAO_NIVEL_4.csv")) t.cbo[m["CO_CBO"]] = m["DE_OCUPACAO"];
    for (auto& m : LeCsv(r + "QMDTBT06_MOTIVO_SAQUE.csv")) t.saques[m["CO_SAQUE"]] = m["DE_SAQUE"];
    for (auto& m : LeCsv(r + "QMDTBT07_TIPO_MOVIMENTACAO.csv")) t.movimentacoes[m["CO_MOVIMENTACAO"]] = m["DE_MOVIMENTACAO"];
    for (auto& m : LeCsv(r + "QMDTBT08_UNIDADE_FEDERACAO.csv")) t.ufs.insert(m["SG_UF"]);
    for (auto& m : LeCsv(r + "QMDTBT09_TIPO_GRAU_INSTRUCAO.csv"))
        t.grausInstrucao[std::stoi(m["NU_GRAU_INSTRUCAO"])] = m["DE_GRAU_INSTRUCAO"];
    for (auto& m : LeCsv(r + "QMDTBT23_SAQUE_MVMNO_CATEGORIA.csv"))
        t.saqueMovimentoCategoria.emplace(m["CO_SAQUE"], m["CO_MOVIMENTACAO"], std::stoi(m["NU_CATEGORIA"]));
    for (auto& m : LeCsv(r + "QMDTBT14_ALIQUOTA_CALCULO_DPSTO.csv"))
        t.aliquotas.push_back(TAliquota{std::stoi(m["NU_CATEGORIA"]), std::stoi(m["AA_COMPETENCIA_ALIQUOTA"]),
                                        std::stoi(m["MM_COMPETENCIA_ALIQUOTA"]), std::stod(m["PC_ALIQUOTA"]),
                                        std::stod(m["VR_REMUNERACAO_MINIMA"]), std::stod(m["VR_SALDO_RESCISORIO_MINIMO"])});
    return t;
}

// These are the message numbers that have a text; RegistraInconsistencia below checks every
// recorded number against this set.
std::set<int> Mensagens() {
    std::set<int> s;
    for (auto& m : LeCsv("mensagens/mensagens.csv")) s.insert(std::stoi(m["NU_MENSAGEM"]));
    return s;
}

// The reference files, business days of 2024, the 05/2024 window, and the seeds' responsible.
struct Ambiente {
    // Members are built in declaration order, so the tables and calendar exist before the
    // constructor stores their addresses in retorno. Because retorno points into this object,
    // Ambiente is only used through the static in Amb.
    TTabelasReferencia tabelas = Tabelas();
    TCalendarioFixo calendario{DiasUteisEntre(EncodeDate(2024, 1, 1), EncodeDate(2024, 12, 31))};
    std::set<int> mensagens = Mensagens();
    TAmbienteRetorno retorno;
    TIbxUtils semBanco;  // never connected

    Ambiente() {
        tabelas.CnaeValido(0);
        retorno.tabelas = &tabelas;
        retorno.calendario = &calendario;
        // The checks run against the 05/2024 window and the responsible of type 1 with this
        // registration. Seeds that carry the same responsible in their header reach past the
        // identification checks.
        retorno.vigencia = VigenciaDoMes(EncodeDate(2024, 5, 1));
        retorno.tipoResponsavel = 1;
        retorno.inscricaoResponsavel = 99887766000105;
    }
};

// The environment is built on the first input and shared by every later one, so the CSV files are
// read once per process.
Ambiente& Amb() {
    static Ambiente a;
    return a;
}

class RetornoSemBanco : public TArqRetornoGuia {
public:
    using TArqRetornoGuia::TArqRetornoGuia;
    // A message number without a text aborts the run and prints the number, line and content. Any
    // other finding marks the file invalid and is counted, so the two results can be compared
    // after validation.
    void RegistraInconsistencia(const std::string& conteudo, const std::string&, int linha, int mensagem,
                                const TOrigemInconsistencia&) override {
        if (!Amb().mensagens.count(mensagem)) {
            std::fprintf(stderr, "mensagem %d sem texto (linha %d, conteúdo '%s')\n", mensagem, linha, conteudo.c_str());
            std::abort();
        }
        ArquivoValido = false;
        ++achados;
    }
    int achados = 0;
};

}  // namespace

// Each input gets a new checker over the shared environment, so no findings carry over from one
// input to the next.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dados, size_t tamanho) {
    Ambiente& a = Amb();
    RetornoSemBanco r(a.semBanco);
    r.DefineAmbiente(a.retorno);
    r.CarregaTexto(std::string(reinterpret_cast<const char*>(dados), tamanho));
    const bool limpo = r.Valida();
    // The answer of Valida must agree with the findings: true exactly when nothing was recorded.
    if (limpo != (r.achados == 0)) std::abort();
    return 0;
}
