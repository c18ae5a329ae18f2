#pragma once
// The record reader of the termination-file layout and the guide loader built on it: each
// record read back fills the responsible party (00), the employer guide (10) and the worker
// guide (40, 42), which the caller then saves. The termination file hands it every record it
// writes, so the guides hold exactly what was sent.
//
// The load of a processed-guide file received from the fund operator (its structure,
// identification and record passes and the store) belongs to a descendant of this class
// (TArqRetornoGuia) that is not written yet; it reuses these readers.
#include <memory>
#include <string>
#include <string_view>

#include "files/TArquivo.h"

namespace quil {

class TGuiaEmpresa;
class TGuiaTrabalhador;
class TResponsavel;

class TArqGuia : public TArquivo {
public:
    explicit TArqGuia(TIbxUtils& db);
    ~TArqGuia() override;

    // The record type of a line (0, 10, 40, 42, 44, 45, 46, 80, 90). A line that is not 500
    // bytes without its trailing blanks records 410 (line indice + 1) and answers -1.
    int LeRegistro(std::string_view linha, int indice);
    // Record 00 → the responsible party (kind "R", DataPagamento = the collection date).
    void LeCabecalho(std::string_view linha);
    // Record 10 → the employer guide (its line from the barcode columns).
    void LeEmpresa(std::string_view linha);
    // Record 40 → the worker guide, under the employer guide's line.
    void LeTrabalhador(std::string_view linha);
    // Record 42 → the worker guide's twenty values and its service taker.
    void LeValores(std::string_view linha);

    TResponsavel& Responsavel() { return *responsavel_; }
    TGuiaEmpresa& GuiaEmpresa() { return *guiaEmpresa_; }
    TGuiaTrabalhador& GuiaTrabalhador() { return *guiaTrabalhador_; }

private:
    std::unique_ptr<TResponsavel> responsavel_;
    std::unique_ptr<TGuiaEmpresa> guiaEmpresa_;
    std::unique_ptr<TGuiaTrabalhador> guiaTrabalhador_;
};

}  // namespace quil
