#pragma once
// Base of every exchange file: the lines of a local or received file, kept as the bytes they
// have on disk (Windows-1252; positions count bytes), a bounds-safe field reader, and the
// recording of the inconsistencies found in the file.
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/IProgresso.h"
#include "core/TNegocio.h"
#include "registry/TInconsistencia.h"

namespace quil {

// Ends a file operation after an inconsistency could not be recorded ("0396").
class EAbortoArquivo : public std::runtime_error {
public:
    EAbortoArquivo() : std::runtime_error("") {}
};

class TArquivo : public TNegocio {
public:
    TArquivo();
    explicit TArquivo(TIbxUtils& db);
    ~TArquivo() override;

    std::string NomeArquivo;       // local path, or the received text itself
    bool Aberto = false;
    char Modo = 0;                 // 'L' after opening for reading
    std::string PrefixoMensagem;   // "FE", "CT"... put before codes when shown
    int NumeroArquivo = 0;         // file kind of its inconsistencies
    int Trabalho1 = 0, Trabalho2 = 0;  // free for descendants
    std::vector<std::string> Linhas;   // raw bytes of each line, without its line break
    TInconsistencia& Inconsistencia() { return *inconsistencia_; }

    // The statement through which inconsistencies are written. A job sets one with its own
    // transaction (see CriaCursor) so that its findings survive the rollback of its data.
    TComando* Cursor = nullptr;
    // Makes Cursor: the inconsistency insert with a transaction of its own, owned here and
    // confirmed by ConfirmaInconsistencias (also on failure paths, by the job).
    void CriaCursor();
    void ConfirmaInconsistencias();

    bool VerificaCaminho(bool naoAberto);
    bool AbreLeitura();
    bool CarregaLinhas();
    void Fecha();
    // A received file: splits the text into lines (CR LF, LF or CR).
    void CarregaTexto(const std::string& texto);
    static std::vector<std::string> DivideLinhas(std::string_view texto);

    virtual bool LimpaInconsistencias();
    virtual void RegistraInconsistencia(const std::string& conteudo, const std::string& registro, int linha,
                                        int mensagem, const TOrigemInconsistencia& origem = {});
    virtual bool Importa() { return false; }
    virtual bool Processa() { return false; }

    // Progress display and cancel flag of the running job (a null display by default).
    void DefineProgresso(IProgresso* p) { progresso_ = p ? p : &nulo_; }
    IProgresso& Progresso() { return *progresso_; }
    // Throws TCancelamento when the user cancelled.
    void VerificaCancelamento();

    // Bytes [pos, pos+tam) of a line, 1-based pos as in the file layouts. A line too short
    // for the field gives what is there (possibly nothing): callers check Completo().
    static std::string_view Campo(std::string_view linha, size_t pos, size_t tam);
    static bool Completo(std::string_view linha, size_t pos, size_t tam) { return linha.size() >= pos - 1 + tam; }

protected:
    void Inicializa() override {}
    void Limpa() override {}

private:
    std::unique_ptr<TInconsistencia> inconsistencia_;
    TComandoPtr cursorProprio_;
    TProgressoNulo nulo_;
    IProgresso* progresso_ = &nulo_;
};

}  // namespace quil
