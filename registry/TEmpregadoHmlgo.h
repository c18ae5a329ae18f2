#pragma once
// A worker of a loaded identification-key occurrence file (QMDTBG21_EMPREGADO_HMLGO): the key
// and withdrawal data the fund operator released for the worker's account, or its refusal.
#include <cstdint>
#include <string>

#include "core/Datas.h"
#include "core/TNegocio.h"

namespace quil {

class TEmpregadoHmlgo : public TNegocio {
public:
    TEmpregadoHmlgo();
    explicit TEmpregadoHmlgo(TIbxUtils& db);
    ~TEmpregadoHmlgo() override;

    int64_t Identificador = 0;      // NU_IDENTIFICADOR_ARQUIVO
    int64_t LinhaEmpresa = 0;       // NU_LINHA_ARQUIVO_EMPRESA
    int64_t Linha = 0;              // NU_LINHA_ARQUIVO_EMPREGADO
    int64_t Pis = 0;                // NU_PIS
    std::string Nome;               // NO_EMPREGADO
    int Categoria = 0;              // NU_CATEGORIA
    TDateTime Admissao = NullDate;  // DT_ADMISSAO
    std::string Movimentacao;       // CO_MOVIMENTACAO
    TDateTime DataMovimentacao = NullDate;  // DT_MOVIMENTACAO
    std::string Saque;              // CO_SAQUE
    std::string NumeroEmpregado;    // NU_EMPREGADO: the worker's code at the fund operator
    std::string Estabelecimento;    // NU_ESTABELECIMENTO (its employer's)
    std::string IdentificadorGuia;  // NU_IDENTIFICADOR_GUIA (its employer's)
    std::string ChaveIdentificacao; // CO_HOMOLOGACAO_KORVA
    TDateTime ValidadeGuia = NullDate;  // DT_VALIDADE_GUIA
    std::string BaseDados;          // SG_BASE_DADOS
    std::string Mensagem;           // CO_MENSAGEM
    std::string TextoMensagem;      // DE_MENSAGEM

    // The workers of one employer line, by line. False with "0144" on a database error.
    bool CarregaPorLinhaEmpresa(int64_t identificador, int64_t linhaEmpresa);
    // The workers of that PIS in one file (first row current); false when none or on "0144".
    bool LocalizaPis(int64_t identificador, int64_t pis);
    // "0144" and raised on a database error. A loop passes the statement prepared from SqlInclusao.
    bool Inclui(TComando* comando = nullptr);
    static const char* SqlInclusao();

protected:
    void Inicializa() override;
    void Limpa() override {}
    void CarregaRegistro() override;
};

}  // namespace quil
