#pragma once
// An employer of a loaded identification-key occurrence file (QMDTBG20_EMPRESA_HMLGO), keyed by
// the file and the record's sequence number in it.
#include <cstdint>
#include <memory>
#include <string>

#include "core/TNegocio.h"

namespace quil {

class TEmpregadoHmlgo;

class TEmpresaHmlgo : public TNegocio {
public:
    TEmpresaHmlgo();
    explicit TEmpresaHmlgo(TIbxUtils& db);
    ~TEmpresaHmlgo() override;

    int64_t Identificador = 0;      // NU_IDENTIFICADOR_ARQUIVO
    int64_t Linha = 0;              // NU_LINHA_ARQUIVO_EMPRESA
    int TipoInscricao = 0;          // NU_TIPO_INSCRICAO_EMPRESA
    int64_t Inscricao = 0;          // NU_INSCRICAO_EMPRESA
    std::string RazaoSocial;        // NO_RAZAO_SOCIAL
    std::string Estabelecimento;    // NU_ESTABELECIMENTO
    std::string IdentificadorGuia;  // NU_IDENTIFICADOR_GUIA
    std::string Mensagem;           // CO_MENSAGEM
    std::string TextoMensagem;      // DE_MENSAGEM

    // The file's employers by line. False with "0144" on a database error.
    bool CarregaPorArquivo(int64_t identificador);
    // "0144" and raised on a database error. A loop passes the statement prepared from SqlInclusao.
    bool Inclui(TComando* comando = nullptr);
    static const char* SqlInclusao();
    // Deletes the employer of that line of the object's file, with its workers. "0144" and raised.
    bool ExcluiLinha(int64_t linha);
    // The workers of an employer line of a file (the current row's when both are 0).
    TEmpregadoHmlgo& Empregados(int64_t identificador = 0, int64_t linha = 0);

protected:
    void Inicializa() override;
    void Limpa() override;
    void CarregaRegistro() override;

private:
    std::unique_ptr<TEmpregadoHmlgo> empregados_;
};

}  // namespace quil
