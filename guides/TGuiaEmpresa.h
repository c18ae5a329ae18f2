#pragma once
// The employer guide (QMDTBG08_GUIA_TOTALIZADORA): the payment document of one employer's part
// of a termination file, keyed by its 48-digit typeable line. It carries the employer's
// identification as it was when the file was written, the bank and agency that received the
// payment and three dates. Its worker guides (TGuiaTrabalhador) share the line; the tables
// have no key relation, so re-keying and deleting carry them here.
//
// Every operation answers false on a database failure, with "0144" and the failure in
// LogErro.log; the caller decides (abort the file, record an inconsistency, roll back).
#include <memory>
#include <string>
#include <vector>

#include "core/TNegocio.h"

namespace quil {

class TEmpresa;

class TGuiaEmpresa : public TNegocio {
public:
    TGuiaEmpresa();
    explicit TGuiaEmpresa(TIbxUtils& db);
    ~TGuiaEmpresa() override;

    std::string LinhaDigitavel;             // CO_BARRAS
    std::string Banco;                      // NU_BANCO: empty until the guide is processed
    std::string Agencia;                    // NU_AGENCIA: empty until the guide is processed
    TDateTime DataRecolhimento = NullDate;  // DT_RECOLHIMENTO: payment date the values were computed for
    TDateTime DataQuitacao = NullDate;      // DT_QUITACAO: settlement reported by the fund operator
    TDateTime DataProcessamento = NullDate; // DT_PROCESSAMENTO: processing reported by the fund operator

    // The employer as written on the guide: type, number, name, address, area code, phone,
    // FPAS, SIMPLES and CNAE. Created with the guide and never loaded from the employer table.
    TEmpresa& Empresa() { return *empresa_; }

    // Settled and processed: both fund-operator dates are set.
    bool Processada() const;

    // The guide of LinhaDigitavel. True when the query ran; the caller tests the row count.
    bool CarregaGuia();
    // The guides of these lines, each once, ordered by one of the guide's columns ("NU_INSCRICAO_GUIA
    // ASC", "NO_RAZAO_SOCIAL DESC"...; empty: as found). A column outside the guide's select
    // list raises ENegocio. Loads the first.
    bool CarregaGuias(const std::vector<std::string>& linhas, const std::string& ordem);

    // The stored lines (DE_LINHA_ARQUIVO, by NU_LINHA) of the file sent under this protocol at
    // this date and time; null when the protocol is empty or the date is not after 30/12/1899.
    // The caller owns the result; database failures are raised.
    TConjuntoPtr LinhasArquivoEnviado(const std::string& protocolo, TDateTime envio);

    // Inserts the guide or rewrites every column of the stored one, bank and agency empty (also
    // of a guide processed before). An empty line answers false and writes nothing.
    bool SalvaGuia();
    // What the processed-guide file reports: bank, agency and the three dates of the stored
    // guide (its employer columns stay), or the whole guide when it is not stored. An empty
    // line answers false and writes nothing.
    bool SalvaRetorno();
    // Moves the guide of the old line, with the worker guides of that line, to the new line in
    // one step (inside the caller's transaction when there is one). LinhaDigitavel follows when
    // it was the old line.
    bool TrocaLinhaDigitavel(const std::string& antiga, const std::string& nova);
    // Deletes the worker guides of LinhaDigitavel, then the employer guide, together.
    bool ExcluiGuia();

protected:
    void Inicializa() override;
    void Limpa() override {}
    void CarregaRegistro() override;

private:
    void LimpaCampos();
    bool FalhaBanco(const EBancoDados& e);
    Parametros ValoresGuia(bool comBancoAgencia) const;

    std::unique_ptr<TEmpresa> empresa_;
};

}  // namespace quil
