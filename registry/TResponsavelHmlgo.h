#pragma once
// One loaded identification-key occurrence file (QMDTBG19_RESPONSAVEL_HMLGO): the responsible
// party's row of the file, with the state of the request and the file's message. Every load
// keeps its own rows under a number of the generator; deleting a file takes its employers and
// workers with it (cascading keys).
#include <cstdint>
#include <memory>
#include <string>

#include "core/Datas.h"
#include "core/TNegocio.h"

namespace quil {

class TEmpresaHmlgo;

class TResponsavelHmlgo : public TNegocio {
public:
    TResponsavelHmlgo();
    explicit TResponsavelHmlgo(TIbxUtils& db);
    ~TResponsavelHmlgo() override;

    int64_t Identificador = 0;      // NU_IDENTIFICADOR_ARQUIVO
    int TipoInscricao = 0;          // NU_TIPO_INSCRICAO_RESPONSA
    int64_t Inscricao = 0;          // NU_INSCRICAO_RESPONSAVEL
    std::string RazaoSocial;        // NO_RAZAO_SOCIAL
    std::string Estado;             // IC_ESTADO_HMLGO: "0" no power of attorney, "1" accepted, "2" rejected
    std::string Mensagem;           // CO_MENSAGEM
    std::string TextoMensagem;      // DE_MENSAGEM
    TDateTime DataRetorno = NullDate;  // TS_RETORNO_ARQUIVO: generation date of the received file

    // Every loaded file, oldest first. False with "0144" on a database error.
    bool CarregaTodos();
    // Moves to the loaded row of that file and loads it.
    bool LocalizaArquivo(int64_t identificador);
    // Takes the next generator number as Identificador and inserts the row. A database error
    // sets "0144" and is raised again (the caller rolls back).
    bool Inclui();
    // Deletes a file with its employers and workers (the object's own when 0). "0144" and raised.
    bool ExcluiArquivo(int64_t identificador = 0);
    // The employers of the current file, loaded on first use.
    TEmpresaHmlgo& Empresas();

protected:
    void Inicializa() override;
    void Limpa() override;
    void CarregaRegistro() override;

private:
    std::unique_ptr<TEmpresaHmlgo> empresas_;
};

}  // namespace quil
