#pragma once
// Job kind 3: the load of an identification-key occurrence file in the background, and its
// finishing step.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/Datas.h"
#include "files/TArqChaveIdentificacao.h"
#include "files/TTarefaArquivo.h"

namespace quil {

class TIbxUtils;

struct TGanchosChaveIdentificacao {
    // The query screen of the loaded files, when the user asks for it after a load ("0533").
    std::function<void()> MostraConsulta;
};

class TTarefaChaveIdentificacao : public TTarefaArquivo {
public:
    TTarefaChaveIdentificacao(TIbxUtils& db, std::string texto, TDateTime dataGeracao);
    ~TTarefaChaveIdentificacao() override;

    int TipoProcesso() const override { return 3; }
    std::string Titulo() const override { return "Importação de Arquivo Chave Identificação"; }
    std::vector<std::string> Etapas() const override;
    void Executa(IProgresso& progresso) override;
    void Falhou(const std::exception* erro) override;
    // A refused file: "990385"; a database failure: "990144" with its text (never the structure
    // message, which would send the user looking for a fault the file does not have). After a
    // load, the offer of the query screen. Through the message presenter unless MostraMensagens
    // is off.
    void Finaliza() override;

    std::string Texto;  // the received text
    TDateTime DataGeracao = NullDate;
    bool MostraMensagens = true;
    TGanchosChaveIdentificacao Ganchos;
    // Lets a caller set the loader up before it runs (test mode, responsible party...).
    std::function<void(TArqChaveIdentificacao&)> Prepara;

    // The file object of the last run, until the job is freed.
    const TArqChaveIdentificacao* Objeto() const { return arquivo_.get(); }
    // The loader's own code (Resultado keeps only "0396", "0144" or "0209").
    const std::string& CodigoArquivo() const { return codigo_; }
    // The text of an error that escaped the load (empty when none).
    const std::string& Erro() const { return erro_; }

private:
    void DefineResultado();

    TIbxUtils& db_;
    std::unique_ptr<TArqChaveIdentificacao> arquivo_;
    std::string codigo_, erro_;
};

}  // namespace quil
