#pragma once
// The collection opening (QMDTBG01_ABERTURA_RECOLHIMENTO, one row or none): the payment date
// of the single open collection and the responsible party that opened it. A payment date is
// accepted only when the loaded edital has pro-rata indices for it; the program's payment date
// in memory follows the row, and only once the row is stored.
#include <cstdint>
#include <string>
#include <vector>

#include "calculation/TIndices.h"
#include "core/TNegocio.h"

namespace quil {

class TAberturaRecolhimento : public TNegocio {
public:
    TAberturaRecolhimento();
    explicit TAberturaRecolhimento(TIbxUtils& db);
    ~TAberturaRecolhimento() override;

    // The opening row, after CarregaAbertura (zeros and NullDate when there is none).
    int TipoInscricao = 0;           // NU_TIPO_INSO_EMPRA of the responsible party
    int64_t Inscricao = 0;           // NU_INSCRICAO
    TDateTime DataPagamento = NullDate;  // DT_PAGAMENTO

    // Reads the opening row; true when there is one. False with "0144" on a database error.
    bool CarregaAbertura();

    // The payment date typed on the screen ("dd/mm/yyyy" or its digits): "0062" when empty,
    // "0063" when it is not a date; otherwise ValidaData.
    bool ValidaTexto(const std::string& texto, TDateTime& data);
    // A payment date of the loaded pro-rata table is accepted. Otherwise: no index package
    // loaded "0489"; inside the validity window but not a business day "0397"; outside the
    // window "0201" (ParametrosMensagem gives the window); a business day of the window that the
    // pro-rata table lacks "0372" (the edital's month and the date), since no calculation could
    // use it.
    bool ValidaData(TDateTime data);
    // The replacements of the message of the last refusal.
    const std::vector<std::string>& ParametrosMensagem() const { return parametros_; }
    // The window of the loaded edital ("10/05/2024 à 09/06/2024"); empty without indices.
    std::string TextoJanela();

    // Validates and opens: the row is written (inserted, or the one row rewritten) with the
    // responsible party given (tipo, numero) or, without them, the stored one, and the date
    // becomes the program's payment date only after the row was stored and read back. A refusal
    // or a failure ("0144") leaves the previous opening and the date in memory as they were.
    bool Abre(TDateTime data);
    bool Abre(TDateTime data, int tipo, int64_t numero);
    bool Abre(const std::string& texto);

    // Ends the open collection: the row is deleted and the program's payment date emptied.
    // False with "0144" (nothing changed) on a database error.
    bool LimpaAbertura();

protected:
    void Inicializa() override;
    void Limpa() override {}
    void CarregaRegistro() override;

private:
    bool Falha(const char* codigo, std::vector<std::string> parametros = {}) {
        codigoMensagem_ = codigo;
        parametros_ = std::move(parametros);
        return false;
    }
    bool Grava(TDateTime data, int tipo, int64_t numero);

    std::vector<std::string> parametros_;
};

}  // namespace quil
