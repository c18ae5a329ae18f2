#pragma once
// Job kind 6: the termination file in the background ("Geração de arquivo ZEVO") and its
// finishing step.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "files/TTarefaArquivo.h"
#include "guides/TArqRescisorio.h"

namespace quil {

class IConectividade;
class TIbxUtils;

struct TGanchosRescisorio {
    // The closing inconsistency report, when the user asks for it after a failure ("FE0367").
    std::function<void()> MostraRelatorio;
};

class TTarefaRescisorio : public TTarefaArquivo {
public:
    TTarefaRescisorio(TIbxUtils& db, IConectividade& conectividade);
    ~TTarefaRescisorio() override;

    int TipoProcesso() const override { return 6; }
    std::string Titulo() const override { return "Geração de arquivo ZEVO"; }
    std::vector<std::string> Etapas() const override;
    void Executa(IProgresso& progresso) override;
    void Falhou(const std::exception* erro) override;
    // Success: "990245" and the collection opening deleted. Failure: the send's own message, the
    // offer of the inconsistency report ("FE0367") when inconsistencies were recorded, and an
    // error message otherwise (never silence). Through the message presenter unless
    // MostraMensagens is off.
    void Finaliza() override;

    bool MostraMensagens = true;
    TGanchosRescisorio Ganchos;
    // Handed to the file object (see TArqRescisorio).
    std::string PastaTemp;
    std::function<void()> AntesDoCommit;

    // The file object of the last run, until the job is freed.
    const TArqRescisorio* Objeto() const { return arquivo_.get(); }
    // The text of an error that escaped the job (empty when none).
    const std::string& Erro() const { return erro_; }

private:
    // Closing inconsistencies were recorded by this run (the file clears them when it starts).
    bool TemInconsistencias() const;

    TIbxUtils& db_;
    IConectividade& conectividade_;
    std::unique_ptr<TArqRescisorio> arquivo_;
    std::string erro_;
};

}  // namespace quil
