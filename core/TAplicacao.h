#pragma once
// The run of the program: folders, configuration, the database object, the application-wide
// dates, the first-run / main decision and the orderly end. Windows are reached through
// TFrenteAplicacao so that this layer stays free of widgets.
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/Datas.h"
#include "core/TConfiguracao.h"
#include "core/TIbxUtils.h"

namespace quil {

// Paths under the program folder.
struct TPastas {
    std::string programa;  // with trailing separator

    std::string Quil() const { return programa + "QUIL/"; }
    std::string Ini() const { return Quil() + "QUIL.ini"; }
    std::string Banco() const { return Quil() + "BD/ZEVO.FDB"; }
    std::string Temp() const { return Quil() + "TEMP"; }
    std::string Backup() const { return Quil() + "Backup"; }
    // Lock files of the embedded engine: a folder the program owns and never empties.
    std::string Travas() const { return Quil() + "LOCK"; }
    std::string LogErro() const { return programa + "LogErro.log"; }
    std::string LogSQL() const { return programa + "QUILBD.log"; }
};

// What the start-up asks of the windowing side (GUI, command line or tests).
class TFrenteAplicacao {
public:
    virtual ~TFrenteAplicacao() = default;
    // QUIL.ini is missing: a system message box with the error icon.
    virtual void AvisoSistema(const std::string& texto, const std::string& titulo) = 0;
    // An error nobody handled (logs it and shows the generic message).
    virtual void TrataErro(const std::exception& erro) = 0;
    // First-run window, shown modally when no employer exists.
    virtual void MostraEntrada() = 0;
    // Main window, shown modally; returns when the user leaves it.
    virtual void MostraPrincipal() = 0;
};

class TAplicacao {
public:
    enum class Resultado { Principal, SemEmpresa, SemIni, ErroAbertura };

    static TAplicacao& Instancia();

    // Command line of the host: "--home DIR" chooses another program folder.
    static void DefineArgumentos(int argc, char** argv);
    // Program folder: --home, else QUIL_HOME, else the folder of the running executable.
    static std::string PastaProgramaPadrao();
    void DefinePastaPrograma(const std::string& pasta);
    const TPastas& Pastas() const { return pastas_; }

    // CallMainForm: the whole run. Returns what happened.
    Resultado Executa(TFrenteAplicacao& frente);

    // Opening (steps that precede any window). False when the program cannot go on; the
    // reason has been shown through the front.
    bool Abre(TFrenteAplicacao& frente, Resultado& motivo);
    // The orderly end: TEMP emptied, open transaction rolled back, database released.
    void Encerra();

    bool ExisteEmpresa();

    // Start-up work of the main window before it is shown: keeps the version text for
    // display and runs the schema upgrades.
    void PreparaJanelaPrincipal();
    const std::string& TextoVersao() const { return textoVersao_; }

    // Caption of the active window, written in the SQL log records.
    void DefineTituloJanelaAtiva(std::function<std::string()> f) { tituloJanela_ = std::move(f); }

    TIbxUtils& BD();
    bool TemBD() const { return static_cast<bool>(bd_); }
    TConfiguracao& Configuracao() { return configuracao_; }

    TDateTime DataPagamento() const { return dataPagamento_; }
    TDateTime DataEditalProRata() const { return dataEdital_; }
    void DefineDataPagamento(TDateTime d) { dataPagamento_ = d; }
    void DefineDataEditalProRata(TDateTime d) { dataEdital_ = d; }
    void CarregaDataPagamento();
    void CarregaDataEdital();
    // The two dates as a given database holds them (the payment date of the opening row; the
    // earliest edital date of the pro-rata table). NullDate when there is none.
    static TDateTime LeDataPagamento(TIbxUtils& db);
    static TDateTime LeDataEdital(TIbxUtils& db);

    // Deletes the files (not the sub-folders) of a folder; failures are ignored.
    static void LimpaPasta(const std::string& pasta);

    static const char* TextoSemIni() { return "Arquivo QUIL.ini não existente."; }
    static const char* TituloSemIni() { return "ZEVO Eletrônica - Arquivo não encontrado"; }

private:
    TAplicacao();
    void PreparaTemp();

    TPastas pastas_;
    TConfiguracao configuracao_;
    std::unique_ptr<TIbxUtils> bd_;
    TDateTime dataPagamento_ = NullDate;
    TDateTime dataEdital_ = NullDate;
    std::string textoVersao_;
    std::function<std::string()> tituloJanela_;
};

// Points the embedded engine's lock files at the program's own folder, before the first
// attachment of the process (the default folder may belong to another user).
void PreparaTravasBanco(const TPastas& pastas);

}  // namespace quil
