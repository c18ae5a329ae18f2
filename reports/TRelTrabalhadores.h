#pragma once
// Worker report for checking ("RELAÇÃO DOS TRABALHADORES CONSTANTES NA BASE"): every link of
// the selected employers, one line each, a page per employer, in the order the user chose.
//
// A registry may hold a hundred thousand links. Loading reads only the employers and how many
// links each has, which fixes every page; an employer's links are read when one of its pages is
// drawn, kept in a few dozen bytes each (numbers, day counts, the names in one buffer), and the
// texts of a line are made only for the page being drawn. A database failure while a page is
// being made raises EBancoDados from Pagina.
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

    // Reads the selected employers with their number of links (and the first one's links);
    // false when there is no link to print. Database failures raise EBancoDados.
    bool Carrega();
    size_t QuantidadeLinhas() const { return faixas_; }

    static TResultadoRelatorio Imprime(TIbxUtils& db, const TSelecaoTrabalhadores& selecao);

    // The ORDER BY lists of the employers and of one employer's links, made only of the fixed
    // column names of each order.
    static std::string OrdemEmpresas(TOrdemEmpresaRel ordem);
    static std::string OrdemTrabalhadores(TOrdemTrabalhadorRel ordem);
    // "pis", "nome", "admissao", "categoria" (the command line's words); false for another word.
    static bool OrdemDoNome(const std::string& nome, TOrdemTrabalhadorRel& ordem);

protected:
    size_t QuantidadeFaixas() const override { return faixas_; }
    double AlturaFaixa(size_t) const override;
    bool QuebraAntes(size_t indice) const override;
    void DesenhaFaixa(size_t indice, TPagina& pagina, double y) const override;
    double AlturaTopo(size_t) const override;
    void DesenhaTopo(size_t primeira, TPagina& pagina, double y) const override;

private:
    // An employer and where its links fall among the bands; tipo 0 and numero 0: the workers
    // without a link.
    struct TGrupo {
        int tipo = 0;
        int64_t numero = 0;
        std::string nome;
        uint32_t inicio = 0;
        uint32_t quantidade = 0;
    };
    struct TLinha {
        int64_t pis = 0;
        int64_t tomador = 0;
        uint32_t nome = 0;  // offset in the group's names
        uint16_t tamanhoNome = 0;
        int16_t categoria = -1;
        int32_t admissao, opcao, movimentacao, nascimento;  // day counts; kSemData when none
        int8_t tipoTomador = 0;
        int8_t aviso = -1;
        char movimento[2] = {};
        char ctps[7] = {};
        char serie[5] = {};
    };
    struct TLinhasGrupo {
        size_t grupo = 0;
        std::vector<TLinha> linhas;
        std::string nomes;
    };
    size_t GrupoDaFaixa(size_t faixa) const;
    // The group's links, read now unless they are among the last ones read.
    const TLinhasGrupo& LinhasDoGrupo(size_t grupo) const;
    std::vector<std::string> Celulas(const TLinha& l, const std::string& nomes) const;

    TIbxUtils& db_;
    TSelecaoTrabalhadores selecao_;
    std::vector<TGrupo> grupos_;
    size_t faixas_ = 0;
    mutable std::vector<TLinhasGrupo> lidos_;  // most recent first
};

}  // namespace quil
