#pragma once
// Inconsistency report of a loaded file (payroll, balance load, processed guides): the findings
// of that file kind in recording order, under a heading per employer, with the responsible
// party in the page header. The closing's report (TRelInconsistenciaFechamento) is the same
// listing with a few columns and replacements less.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/Datas.h"
#include "reports/CatalogoRelatorios.h"
#include "reports/TRelPadrao.h"

namespace quil {

class TIbxUtils;

class TRelInconsistencia : public TRelPadraoPaisagem {
public:
    // tipoArquivo: 1 payroll, 2 balance load or 5 processed guides.
    TRelInconsistencia(TIbxUtils& db, int tipoArquivo);
    ~TRelInconsistencia() override;

    // Reads the findings once; false when there is none. Database failures raise EBancoDados.
    bool Carrega();
    size_t QuantidadeLinhas() const { return linhas_.size(); }

    // The report of a file kind, or "RE0086" when it has no finding.
    static TResultadoRelatorio Imprime(TIbxUtils& db, int tipoArquivo);

    // The line under the title that names the file: "FOLHA DE PAGAMENTO" (1),
    // "ARQUIVO SALDO RESCISÓRIO" (2), "ARQUIVO GUIAS PROCESSADAS" (5); empty otherwise.
    static std::string LinhaTipoArquivo(int tipoArquivo);

    // "NNN - text" of a finding, with the message's placeholders filled.
    struct TVigencias {
        TDateTime pagamento = NullDate;  // the collection's payment date
        std::string curta, longa;        // the index window, short and long
    };
    static std::string TextoErro(int mensagem, std::string descricao, const std::string& conteudo,
                                 bool fechamento, const TVigencias& vigencias);
    // The field content as printed: trimmed, and the empty date "30/12/1899" as "00000000".
    static std::string ConteudoImpresso(const std::string& conteudo);
    // The employer heading: "EMPRESA: " and the registration by its type (2: 12 digits; any
    // other: the CNPJ mask), and " - " and the name when there is one.
    static std::string CabecalhoEmpresa(const std::string& tipo, const std::string& numero, const std::string& nome);
    // "RESPONSÁVEL: " with the registration by its type (1: CNPJ mask; 2: 12 digits; other: as
    // stored), " - " and the name.
    static std::string LinhaResponsavel(const std::string& tipo, const std::string& numero, const std::string& nome);

protected:
    TRelInconsistencia(TIbxUtils& db, int tipoArquivo, bool fechamento);

    size_t QuantidadeFaixas() const override { return faixas_.size(); }
    double AlturaFaixa(size_t indice) const override;
    void DesenhaFaixa(size_t indice, TPagina& pagina, double y) const override;
    double AlturaTopo(size_t primeira) const override;
    void DesenhaTopo(size_t primeira, TPagina& pagina, double y) const override;

    bool Carregado() const { return carregado_; }
    TIbxUtils& BD() { return db_; }

private:
    struct TLinha {
        std::string registro, conteudo, trabalhador, pis, categoria;
        int linhaErro = 0;
        int mensagem = 0;
        TDateTime admissao = NullDate;
        uint8_t linhas = 1;  // text lines of the band
    };
    struct TColuna {
        const char* titulo;
        double largura;
    };
    const std::vector<TColuna>& Colunas() const;
    std::string Erro(const TLinha& linha) const;

    TIbxUtils& db_;
    int tipoArquivo_;
    bool fechamento_;
    bool carregado_ = false;
    TVigencias vigencias_;
    std::vector<TLinha> linhas_;
    std::vector<std::string> grupos_;          // employer headings
    std::vector<uint32_t> faixas_;             // a row, or a heading with kFaixaGrupo set
    std::map<int, std::string> descricoes_;    // message texts by number
};

// The closing's findings (kind 3): loaded once, asked whether there are any, then printed.
class TRelInconsistenciaFechamento : public TRelInconsistencia {
public:
    explicit TRelInconsistenciaFechamento(TIbxUtils& db);

    // Loads the findings (the first time only) and answers whether there is at least one.
    bool TemInconsistencias();
    // The report with the rows already loaded (loaded now when they were not), or "RE0086".
    static TResultadoRelatorio Imprime(std::unique_ptr<TRelInconsistenciaFechamento> relatorio);
    static TResultadoRelatorio Imprime(TIbxUtils& db);
};

}  // namespace quil
