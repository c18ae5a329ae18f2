#pragma once
// Load of the identification-key occurrence file returned by the fund operator after a
// termination file: for the responsible party, each employer and each worker, a message and,
// per worker, the identification key and withdrawal data. Records "00" (header, first line),
// "10" (employer) and "40" (worker, after its employer), 500 characters, dates year first.
// The whole file is checked first; only a clean file is stored, in one transaction, under a new
// number of the generator. Every load is kept: deleting one is the user's choice on the query
// screen. Findings are inconsistencies of file kind 4.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/Datas.h"
#include "files/TArquivo.h"

namespace quil {

class TArqChaveIdentificacao : public TArquivo {
public:
    static constexpr size_t kTamanhoLinha = 500;
    // Test mode reads this file in the QUIL folder instead of the received text.
    static constexpr const char* kArquivoTeste = "OCORRENCIA_CHAVE_IDENTIFICACAO.txt";
    // With GRAVA_ARQUIVO on, the received lines are kept there under this name.
    static constexpr const char* kArquivoCopia = "TESTE_OCORRENCIA_CHAVE.txt";

    // Messages of our own: a file for another responsible party (or none registered), a guide
    // validity date that is no date, a record out of place, a repeated sequence number.
    static constexpr int kOutroResponsavel = 530;
    static constexpr int kValidadeInvalida = 531;
    static constexpr int kForaDeOrdem = 532;
    static constexpr int kSequenciaRepetida = 534;

    TArqChaveIdentificacao();
    explicit TArqChaveIdentificacao(TIbxUtils& db);
    ~TArqChaveIdentificacao() override;

    // Generation date of the received file (TS_RETORNO_ARQUIVO).
    TDateTime DataGeracao = NullDate;
    // From the configuration at creation (SELECIONA_ARQUIVO_VELUNDA "N", GRAVA_ARQUIVO "S") and
    // the program's QUIL folder (with its trailing "/").
    bool ModoTeste = false;
    bool GravaCopia = false;
    std::string PastaQuil;

    bool ArquivoValido = true;
    bool RegistroValido = true;
    // What a successful load stored.
    int64_t IdentificadorGravado = 0;
    int EmpresasGravadas = 0;
    int TrabalhadoresGravados = 0;

    // NomeArquivo holds the received text. True when the file was checked clean and stored;
    // false with the code of the last finding, "0144" after a database failure (rolled back),
    // "0396" raised as EAbortoArquivo, TCancelamento on cancel.
    bool Processa() override;

    // Our registered responsible party, which every header must name. Processa reads it from
    // the database unless it was given here (tools that check files without a database).
    void DefineResponsavel(int tipo, int64_t inscricao);

    // The steps of Processa over Linhas, for the tools that drive them apart (tests, fuzzing).
    // Structure, lengths and identifiers; true when nothing was found.
    bool VerificaIdentificacao();
    // Names, numbers, dates and sequence numbers; true when the file is still valid.
    bool VerificaConteudo();
    // Stores the checked lines in one transaction; false with "0144" after the rollback.
    bool GravaOcorrencias();

    void RegistraInconsistencia(const std::string& conteudo, const std::string& registro, int linha, int mensagem,
                                const TOrigemInconsistencia& origem = {}) override;

    // yyyymmdd: blank or zeros are no date (true, NullDate); otherwise eight digits of a real
    // day (true) or not (false).
    static bool LeData(std::string_view campo, TDateTime& data);

protected:
    void Inicializa() override;

private:
    // Drops blank lines at the end and blanks past the 500th column.
    void AjustaLinhas();
    void GravaCopiaLinhas();
    // Records one finding of line i (0-based; -1 for the file as a whole) with the context of
    // the line: the header's party always, the employer's and the worker's by record type.
    // The content is program text (UTF-8).
    void Registra(int i, int mensagem, const std::string& conteudo);
    void RegistraCampo(int i, int mensagem, const char* rotulo, std::string_view campo);
    // Every byte a digit (and something there), else 11 with the label.
    bool Numerico(int i, std::string_view campo, const char* rotulo);
    int Tipo(size_t i) const;

    bool responsavelDefinido_ = false;
    int tipoResponsavel_ = 0;
    int64_t inscricaoResponsavel_ = 0;
    std::vector<int> empresaDaLinha_;  // index of the employer line a worker line belongs to (-1: none)
};

}  // namespace quil
