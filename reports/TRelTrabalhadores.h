#pragma once
// Worker report for checking ("RELAÇÃO DOS TRABALHADORES CONSTANTES NA BASE"): every link of
// the selected employers, one line each, a page per employer, in the order the user chose.
//
// A registry may hold a hundred thousand links: each row is kept in a few dozen bytes (numbers,
// day counts, the name in one shared buffer) and its texts are made only when its page is drawn.
#include <cstdint>
#include <string>
#include <vector>

#include "reports/CatalogoRelatorios.h"
#include "reports/TRelPadrao.h"

namespace quil {

class TIbxUtils;

// The employer order of the selection window's grid: its registration column or its name.
enum class TOrdemEmpresaRel { Inscricao, RazaoSocial };
// The worker order of the report window.
enum class TOrdemTrabalhadorRel { Pis, Nome, Admissao, Categoria };

struct TSelecaoTrabalhadores {
    bool todas = true;                 // every employer (and the workers without a link)
    std::vector<int64_t> inscricoes;   // otherwise: the selected employers' registration numbers
    TOrdemEmpresaRel ordemEmpresa = TOrdemEmpresaRel::RazaoSocial;
    TOrdemTrabalhadorRel ordem = TOrdemTrabalhadorRel::Pis;
};

class TRelTrabalhadores : public TRelPadraoPaisagem {
public:
    TRelTrabalhadores(TIbxUtils& db, TSelecaoTrabalhadores selecao);
    ~TRelTrabalhadores() override;

    // Reads the links; false when none is selected. Database failures raise EBancoDados.
    bool Carrega();
    size_t QuantidadeLinhas() const { return linhas_.size(); }

    static TResultadoRelatorio Imprime(TIbxUtils& db, const TSelecaoTrabalhadores& selecao);

    // The ORDER BY list, made only of the fixed column names of each order.
    static std::string TextoOrdem(TOrdemEmpresaRel empresa, TOrdemTrabalhadorRel trabalhador);
    // "pis", "nome", "admissao", "categoria" (the command line's words); false for another word.
    static bool OrdemDoNome(const std::string& nome, TOrdemTrabalhadorRel& ordem);

protected:
    size_t QuantidadeFaixas() const override { return linhas_.size(); }
    double AlturaFaixa(size_t) const override;
    bool QuebraAntes(size_t indice) const override;
    void DesenhaFaixa(size_t indice, TPagina& pagina, double y) const override;
    double AlturaTopo(size_t) const override;
    void DesenhaTopo(size_t primeira, TPagina& pagina, double y) const override;

private:
    struct TEmpresaRel {
        int tipo = 0;  // 0: workers without a link
        int64_t numero = 0;
        std::string nome;
    };
    struct TLinha {
        int64_t pis = 0;
        int64_t tomador = 0;
        uint32_t empresa = 0;
        uint32_t nome = 0;  // offset in nomes_
        uint16_t tamanhoNome = 0;
        int16_t categoria = -1;
        int32_t admissao, opcao, movimentacao, nascimento;  // day counts; kSemData when none
        int8_t tipoTomador = 0;
        int8_t aviso = -1;
        char movimento[2] = {};
        char ctps[7] = {};
        char serie[5] = {};
    };
    std::vector<std::string> Celulas(const TLinha& l) const;

    TIbxUtils& db_;
    TSelecaoTrabalhadores selecao_;
    std::vector<TEmpresaRel> empresas_;
    std::vector<TLinha> linhas_;
    std::string nomes_;
};

}  // namespace quil
