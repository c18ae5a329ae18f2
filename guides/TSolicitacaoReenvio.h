#pragma once
// The request that the fund operator send again the processed guides of a list of guides: the
// list as the screen builds it (field checks in their order, without a display), the request
// file (90-character lines: header, one detail per guide, trailer), its send as "GEP" and its
// protocol (kind 6) with one sent-employer row per guide, recorded together.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/Datas.h"
#include "core/TNegocio.h"

namespace quil {

class IConectividade;

inline constexpr const char* kDescricaoReenvio = "Solicitação de Reenvio de Arquivo Processado na KORVA";

// One guide of the list.
struct TGuiaReenvio {
    int TipoInscricao = 0;
    int64_t Inscricao = 0;
    std::string InscricaoTela;          // as the mask shows it
    TDateTime DataPagamento = NullDate;
    std::string LinhaDigitavel;         // the eight fields joined by single blanks (55)
    std::string CodigoBarras;           // the four blocks without their check digits (44)
    std::string Digitos() const;        // the typeable line's 48 digits
};

// The screen's fields and list, as plain values.
class TFormReenvio {
public:
    enum Campo { cTipo = 0, cInscricao, cData, cBarras1 };  // cBarras1 + 0..7: the eight barcode fields

    int TipoInscricao = 0;              // 0: not chosen
    std::string Inscricao;              // digits (a mask's punctuation is ignored)
    std::string DataPagamento;          // "dd/mm/yyyy"
    std::array<std::string, 8> Barras;  // block, digit, block, digit...
    std::vector<TGuiaReenvio> Lista;

    // The checks of "Incluir" in their order: "" when the guide may be added; otherwise the
    // message code, and campo the field that takes the focus.
    std::string Valida(int& campo) const;
    // Valida, then appends the guide and clears the fields.
    std::string Inclui(int& campo);
    void LimparCampos();
};

class TSolicitacaoReenvio : public TNegocio {
public:
    TSolicitacaoReenvio(TIbxUtils& db, IConectividade& conectividade);
    ~TSolicitacaoReenvio() override;

    // The whole "Solicitar": responsible party, empty list ("0088"), certificate ("0261",
    // "0380"), then gerarArquivo. True when sent and recorded; otherwise CodigoMensagem() (empty
    // when the component asked for silence).
    // antesDeGerar: told once the checks passed, before the file is written (the screen's "0243").
    bool Solicita(const std::vector<TGuiaReenvio>& lista, const std::function<void()>& antesDeGerar = {});
    // Writes, sends and records. True only when the protocol and its rows were committed.
    bool gerarArquivo(const std::vector<TGuiaReenvio>& lista);

    // The request's lines (header, details, trailer) for a server time and a responsible.
    static std::vector<std::string> Linhas(const std::vector<TGuiaReenvio>& lista, TDateTime servidor, int tipo,
                                           int64_t inscricao, const std::string& nome);

    std::string PastaTemp;   // empty: the program's TEMP folder
    int RetornoEnvio = -1;
    std::string NumeroProtocolo;
    std::string DataEnvio;
    std::string Erro;        // text of a failure that ended the request

protected:
    void Inicializa() override {}
    void Limpa() override {}

private:
    IConectividade& conectividade_;
};

}  // namespace quil
