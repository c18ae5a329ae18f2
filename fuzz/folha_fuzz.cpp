// Fuzz target: the payroll file's reading and checks (structure, identification, contents)
// over any bytes. It must never crash, never read outside a line, never query the database
// (the database object here is never connected, so a query raises and ends the run), and
// record only message numbers that have a text.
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
#include "files/TArqFolha.h"
#include "registry/TTabelasReferencia.h"

using namespace quil;

namespace {

// Rows of a reference file of the repository: column name → value.
std::vector<std::map<std::string, std::string>> LeCsv(const std::string& nome) {
    std::ifstream f(std::string(QUIL_FONTE) + "/data/" + nome);
    if (!f) {
        std::fprintf(stderr, "sem %s\n", nome.c_str());
        std::abort();
    }
    auto divide = [](const std::string& linha) {
        std::vector<std::string> v;
        std::stringstream s(linha);
        for (std::string c; std::getline(s, c, ';');) v.push_back(c);
        return v;
    };
    std::string linha;
    std::getline(f, linha);
    const auto colunas = divide(linha);
    std::vector<std::map<std::string, std::string>> linhas;
    while (std::getline(f, linha)) {
        if (linha.empty()) continue;
        const auto valores = divide(linha);
        std::map<std::string, std::string> m;
        for (size_t i = 0; i < colunas.size() && i < valores.size(); ++i) m[colunas[i]] = valores[i];
        linhas.push_back(std::move(m));
    }
    return linhas;
}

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

std::set<int> Mensagens() {
    std::set<int> s;
    for (auto& m : LeCsv("mensagens/mensagens.csv")) s.insert(std::stoi(m["NU_MENSAGEM"]));
    return s;
}

// What the checks consult: the reference files, business days of 2024, the window of the
// 05/2024 edital, and a few stored links (one closed) of the generator's first employer.
struct Ambiente {
    TTabelasReferencia tabelas = Tabelas();
    TCalendarioFixo calendario{DiasUteisEntre(EncodeDate(2024, 1, 1), EncodeDate(2024, 12, 31))};
    TDadosGravados gravados;
    std::set<int> mensagens = Mensagens();
    TAmbienteFolha folha;
    TIbxUtils semBanco;  // never connected

    Ambiente() {
        tabelas.CnaeValido(0);
        const int64_t cnpj = 10000001000100;  // not a real one: only a key
        gravados.empresas[ChaveEmpresa(1, cnpj)] = 'E';
        gravados.vinculos[ChaveVinculo{1, cnpj, 11000000000, 1, EncodeDate(2010, 1, 4)}] = 2;
        gravados.trabalhadores.insert(11000000000);
        gravados.primeiraAdmissao[11000000000] = EncodeDate(2010, 1, 4);
        gravados.categoriasEmpresa[ChaveEmpresa(1, cnpj)].domesticos = 1;
        folha.tabelas = &tabelas;
        folha.calendario = &calendario;
        folha.vigencia = VigenciaDoMes(EncodeDate(2024, 5, 1));
        folha.edital = EncodeDate(2024, 5, 1);
        folha.gravados = &gravados;
    }
};

Ambiente& Amb() {
    static Ambiente a;
    return a;
}

// Findings are checked and counted, not written.
class FolhaSemBanco : public TArqFolha {
public:
    using TArqFolha::TArqFolha;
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

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dados, size_t tamanho) {
    Ambiente& a = Amb();
    FolhaSemBanco folha(a.semBanco);
    folha.DefineAmbiente(a.folha);
    folha.CarregaTexto(std::string(reinterpret_cast<const char*>(dados), tamanho));
    const bool limpo = folha.Valida();
    // A clean file has no findings, and a file with findings is not clean.
    if (limpo != (folha.achados == 0)) std::abort();
    return 0;
}
