#pragma once
// The fund operator's answer to a resend request: the request's header, one detail per guide
// asked about with its rejection code (columns 91-92), and a trailer, in 500-character lines.
// It arrives among the processed-guide files; that loader hands it here under its own file
// kind. The file is checked whole (structure, identification, contents); each rejection is
// then recorded as an inconsistency, which is how the user reads them.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "files/TArquivo.h"

namespace quil {

// A rejection code the table does not know: recorded all the same, with this message.
inline constexpr int kMensagemRejeicaoDesconhecida = 521;

// One line: record type, registration type and number, and (header only) the name.
struct TRegRegistroReenv {
    int Tipo = -1;
    std::string_view TipoInscricao, Inscricao, Nome;
};
using TArrRegRegistroReenv = std::vector<TRegRegistroReenv>;

class TArqReeenvioRejeitado : public TArquivo {
public:
    static constexpr size_t kTamanhoLinha = 500;

    TArqReeenvioRejeitado();
    explicit TArqReeenvioRejeitado(TIbxUtils& db);
    ~TArqReeenvioRejeitado() override;

    // Linhas and NumeroArquivo come from the processed-guide loader. True when the file passed
    // every check and its rejections were recorded (Rejeicoes of them).
    bool Importa() override;

    // The responsible party the header must name (ours); 0 when none is registered.
    void DefineResponsavelCadastrado(int tipo, int64_t numero) {
        tipoResponsavel_ = tipo;
        inscricaoResponsavel_ = numero;
    }
    // Reads it from the database.
    void CarregaResponsavelCadastrado();

    // The checks without writing the rejections (fuzzing, tests).
    bool Valida();
    bool GravaRejeicoes();

    // The message of a rejection code ("01".."16"); "" when the code is not in the table.
    static std::string MensagemRejeicao(std::string_view codigo);

    bool ArquivoValido = true;
    int Detalhes = 0;
    int Rejeicoes = 0;
    TArrRegRegistroReenv Registros;

    void RegistraInconsistencia(const std::string& conteudo, const std::string& registro, int linha, int mensagem,
                                const TOrigemInconsistencia& origem = {}) override;

private:
    bool VerificaEstrutura();
    bool VerificaIdentificacao();
    bool VerificaConteudo();
    // One finding with the header's responsible context; the record code is the record type.
    void RegistraFalha(int registro, int mensagem, int indice, std::string_view conteudo = {});

    int tipoResponsavel_ = 0;
    int64_t inscricaoResponsavel_ = 0;
};

}  // namespace quil
