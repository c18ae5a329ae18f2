#pragma once
// The reference tables the validation rules consult, read once per run into memory:
// rules look values up here instead of querying the database each time.
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace quil {

class TIbxUtils;

struct TCategoria {
    std::string descricao;
    bool exigeCtps = true;  // IC_CTPS = 'S'
};

struct TAliquota {
    int categoria = 0, ano = 0, mes = 0;
    double percentual = 0, remuneracaoMinima = 0, saldoMinimo = 0;
};

class TTabelasReferencia {
public:
    // The instance for the application's database, loaded on first use.
    static TTabelasReferencia& Instancia();
    // Loads from a given database (tests, tools).
    void Carrega(TIbxUtils& db);
    // Forgets what was loaded; the next Instancia() reads again.
    static void Descarta();
    bool Carregada() const { return carregada_; }

    std::set<int> fpas;
    std::map<int, std::string> simples;
    std::set<int> cnae;
    std::map<int, TCategoria> categorias;
    std::map<std::string, std::string> cbo;           // six-character code → description
    std::map<std::string, std::string> saques;        // CO_SAQUE (trimmed)
    std::map<std::string, std::string> movimentacoes;  // CO_MOVIMENTACAO (trimmed)
    std::set<std::string> ufs;
    std::map<int, std::string> grausInstrucao;
    std::map<int, std::string> tiposArquivo;
    std::set<std::tuple<std::string, std::string, int>> saqueMovimentoCategoria;  // (saque, movimento, categoria)
    // Ordered by category, year and month, so the last row not after a competence is the
    // rate in force for it.
    std::vector<TAliquota> aliquotas;

    bool FpasValido(int codigo) const { return fpas.count(codigo) > 0; }
    bool CnaeValido(int codigo) const { return cnae.count(codigo) > 0; }
    bool UfValida(const std::string& uf) const { return ufs.count(uf) > 0; }
    bool CboValido(const std::string& codigo) const { return cbo.count(codigo) > 0; }
    bool CombinacaoValida(const std::string& saque, const std::string& movimento, int categoria) const;
    // The rate row in force for a category at a competence; nullptr when none.
    const TAliquota* AliquotaVigente(int categoria, int ano, int mes) const;

private:
    bool carregada_ = false;
};

}  // namespace quil
