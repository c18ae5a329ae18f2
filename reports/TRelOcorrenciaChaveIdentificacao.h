#pragma once
// "RELATÓRIO DE MOVIMENTAÇÕES ACATADAS" or "... REJEITADAS" (portrait): what an identification
// key occurrence file said about the responsible party, its employers and their workers — the
// messages, and for accepted workers the identification key and the foreseen payment date.
#include <cstdint>
#include <string>
#include <vector>

#include "core/TIbxUtils.h"
#include "reports/CatalogoRelatorios.h"
#include "reports/TRelPadrao.h"

namespace quil {

// One of the three selections of the query screen, within one loaded file.
struct TSelecaoChave {
    enum class Tipo { Arquivo, Empresas, Trabalhadores };
    Tipo tipo = Tipo::Arquivo;
    int64_t arquivo = 0;                     // NU_IDENTIFICADOR_ARQUIVO
    std::vector<int64_t> linhasEmpresa;      // Empresas: the employers; Trabalhadores: the workers' employer
    std::vector<int64_t> linhasTrabalhador;  // Trabalhadores: the workers
};

// The screen's grid order, as fixed column choices.
struct TOrdemChave {
    enum class Empresa { Inscricao, RazaoSocial, Identificador };
    enum class Trabalhador { Pis, Nome, Admissao, Categoria };
    Empresa empresa = Empresa::Inscricao;
    bool empresaDecrescente = false;
    Trabalhador trabalhador = Trabalhador::Pis;
    bool trabalhadorDecrescente = false;
};

class TRelOcorrenciaChaveIdentificacao : public TRelPadrao {
public:
    struct TLinha {
        std::string estado;  // IC_ESTADO_HMLGO: "0", "1" accepted, "2" rejected
        std::string mensagemArquivo;
        bool temEmpresa = false;
        int64_t linhaEmpresa = 0;
        int tipoEmpresa = 0;
        int64_t inscricaoEmpresa = 0;
        std::string estabelecimento, razaoEmpresa, identificadorGuia, mensagemEmpresa;
        std::string nome, codigoTrabalhador, saque, chave, base, codigoMensagem, textoMensagem, movimentacao;
        int64_t pis = 0;
        int categoria = 0;
        TDateTime admissao = NullDate, validade = NullDate, dataMovimentacao = NullDate;
    };

    // "RESP.NU_IDENTIFICADOR_ARQUIVO, EMP.… , TRAB.…": the order from the fixed columns.
    static std::string TextoOrdem(const TOrdemChave& ordem);
    // The key through its mask: 22 characters once trimmed "0-00000000000-00000000-00",
    // any other length "00-00000000000-00000000-00".
    static std::string FormataChave(const std::string& chave);
    // Every "MOTIVO:" (any case) becomes a line break followed by "MOTIVO".
    static std::string QuebraMotivo(const std::string& texto);

    // Nothing selected (or no such file): "RE0086" (information). Database errors are raised.
    static TResultadoRelatorio Imprime(TIbxUtils& db, const TSelecaoChave& selecao, const TOrdemChave& ordem = {});

    TRelOcorrenciaChaveIdentificacao(std::vector<TLinha> linhas, std::string linhaResponsavel);
    const std::vector<TLinha>& Linhas() const { return linhas_; }

protected:
    size_t QuantidadeFaixas() const override { return faixas_.size(); }
    double AlturaFaixa(size_t i) const override { return faixas_[i].altura; }
    // Each employer on a page of its own, the first under the file's message.
    bool QuebraAntes(size_t i) const override {
        return quebraPorEmpresa_ && faixas_[i].tipo == Faixa::Empresa && i > 0 && faixas_[i - 1].tipo != Faixa::Arquivo;
    }
    void DesenhaFaixa(size_t i, TPagina& pagina, double y) const override;

private:
    struct Faixa {
        enum Tipo { Arquivo, Empresa, Trabalhador } tipo;
        size_t linha;
        double altura;
    };
    double AlturaEmpresa(const TLinha& l) const;
    double AlturaTrabalhador(const TLinha& l) const;

    std::vector<TLinha> linhas_;
    std::vector<Faixa> faixas_;
    bool aceito_ = false;
    bool quebraPorEmpresa_ = true;
};

}  // namespace quil
