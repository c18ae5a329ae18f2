/*
 * Keeps the single collection-opening row. It validates a payment date against the pro-rata table,
 * the edital's validity window and the business days, writes the row through TResponsavel, and
 * updates the program's payment date in memory only after reading the stored date back. Each
 * refusal goes through Falha, which sets the message code and its replacements and returns false.
 * Abre by text calls ValidaTexto and then Abre by date, which validates again and then calls
 * Grava.
 */
#include "calculation/TAberturaRecolhimento.h"

#include <cmath>

#include "core/Formatacao.h"
#include "core/TAplicacao.h"
#include "core/TMensagens.h"
#include "core/Validacao.h"
#include "registry/TResponsavel.h"

namespace quil {

TAberturaRecolhimento::TAberturaRecolhimento() { Inicializa(); }

TAberturaRecolhimento::TAberturaRecolhimento(TIbxUtils& db) : TNegocio(db) { Inicializa(); }

TAberturaRecolhimento::~TAberturaRecolhimento() = default;

void TAberturaRecolhimento::Inicializa() {
    // These clauses are the query that CarregaConsulta runs for CarregaAbertura.
    DefineClausulas("SELECT NU_TIPO_INSO_EMPRA, NU_INSCRICAO, DT_PAGAMENTO", "FROM QMDTBG01_ABERTURA_RECOLHIMENTO");
}

void TAberturaRecolhimento::CarregaRegistro() {
    TNegocio::CarregaRegistro();
    TipoInscricao = Campo("NU_TIPO_INSO_EMPRA").AsInteger();
    Inscricao = Campo("NU_INSCRICAO").AsInt64();
    DataPagamento = Campo("DT_PAGAMENTO").AsDateTime();
}

// The fields are reset first, so when no row exists they keep zeros and NullDate.
bool TAberturaRecolhimento::CarregaAbertura() {
    LimpaCodigoMensagem();
    TipoInscricao = 0;
    Inscricao = 0;
    DataPagamento = NullDate;
    // True only when the query worked and found at least one row.
    return CarregaConsulta("") && QuantidadeRegistros() > 0;
}

std::string TAberturaRecolhimento::TextoJanela() {
    const TVigencia v = CarregaVigencia(BD());
    return v.Vazia() ? std::string() : TextoVigencia(true, v.inicio);
}

bool TAberturaRecolhimento::ValidaTexto(const std::string& texto, TDateTime& data) {
    LimpaCodigoMensagem();
    // Cleared so that a previous refusal's replacements don't show with a new message.
    parametros_.clear();
    // Blank text is refused as "0062" before any parsing.
    if (Apara(texto).empty()) return Falha("0062");
    data = TextoParaData(texto);
    if (data == NullDate) return Falha("0062");
    if (ProblemaData(data) != 0) return Falha("0063");
    return ValidaData(data);
}

bool TAberturaRecolhimento::ValidaData(TDateTime data) {
    LimpaCodigoMensagem();
    parametros_.clear();
    if (data == NullDate) return Falha("0062");
    if (ProblemaData(data) != 0) return Falha("0063");
    // Dropping the time of day makes the equality tests against DATE columns compare whole days.
    data = std::floor(data);
    try {
        const Parametros p{Parametro::Data(data)};
        // A date with a pro-rata row is accepted at once; the window and business-day checks below
        // apply only to dates the table lacks.
        if (!BD().Query("SELECT FIRST 1 1 FROM QMDTBT18_INDICE_PRORATA WHERE DT_RECOLHIMENTO_PRORATA = ?", p)->IsEmpty())
            return true;
        const TVigencia janela = CarregaVigencia(BD());
        // Without an index package there is no window to name: ask for the package instead.
        if (janela.Vazia()) return Falha("0489");
        // The refusal carries the window text as its replacement, for the message to show.
        if (!janela.Contem(data)) return Falha("0201", {TextoVigencia(true, janela.inicio)});
        if (BD().Query("SELECT DT_UTIL AS DATA FROM QMDTBT15_DIA_UTIL WHERE DT_UTIL = ?", p)->IsEmpty())
            return Falha("0397");
        // A business day the package gave no pro-rata index for: refused with a message rather
        // than silently, since no calculation could be made at that date.
        auto r = BD().Query("SELECT MIN(DT_EDITAL_PRORATA) AS EDITAL FROM QMDTBT18_INDICE_PRORATA");
        // The earliest pro-rata edital names the package. With no row, the month text is left
        // empty.
        const TDateTime edital = r->IsEmpty() ? NullDate : r->FieldByName("EDITAL").AsDateTime();
        // With an edital dated 01/05/2024, the month replacement is "05/2024", followed by the
        // refused date in screen format.
        return Falha("0372", {edital == NullDate ? std::string() : FormataDataHora("mm/yyyy", edital), DataTela(data)});
    } catch (const EBancoDados& e) {
        RegistraFalhaBanco(e);
        return Falha("0144");
    }
}

bool TAberturaRecolhimento::Grava(TDateTime data, int tipo, int64_t numero) {
    TResponsavel responsavel(BD());
    responsavel.TipoInscricao = tipo;
    responsavel.Inscricao = std::to_string(numero);
    responsavel.DataPagamento = data;
    if (!responsavel.GravaAbertura()) return Falha("0144");
    // The program's date follows only what the table holds now.
    try {
        // Reading the date back catches a write that reported success but left the table holding a
        // different date. That case is refused as "0144" even without a database error.
        if (TAplicacao::LeDataPagamento(BD()) != data) return Falha("0144");
    } catch (const EBancoDados& e) {
        RegistraFalhaBanco(e);
        return Falha("0144");
    }
    // Memory and fields change only after both the write and the read-back agree, so a failure
    // leaves the previous state in place.
    TAplicacao::Instancia().DefineDataPagamento(data);
    DataPagamento = data;
    TipoInscricao = tipo;
    Inscricao = numero;
    return true;
}

bool TAberturaRecolhimento::Abre(TDateTime data, int tipo, int64_t numero) {
    if (!ValidaData(data)) return false;
    // ValidaData floored its own copy of the date, so the date is floored again before writing.
    return Grava(std::floor(data), tipo, numero);
}

bool TAberturaRecolhimento::Abre(TDateTime data) {
    if (!ValidaData(data)) return false;
    TResponsavel responsavel(BD());
    // Without a stored responsible party there is no one to open under: "0144".
    if (!responsavel.CarregaResponsavel()) return Falha("0144");
    return Grava(std::floor(data), responsavel.TipoInscricao, responsavel.NumeroInscricao());
}

bool TAberturaRecolhimento::Abre(const std::string& texto) {
    TDateTime data = NullDate;
    if (!ValidaTexto(texto, data)) return false;
    return Abre(data);
}

bool TAberturaRecolhimento::LimpaAbertura() {
    LimpaCodigoMensagem();
    try {
        // Every row of the table is deleted. The in-memory date is emptied only after the delete
        // has succeeded.
        BD().ExecSQL("DELETE FROM QMDTBG01_ABERTURA_RECOLHIMENTO");
    } catch (const EBancoDados& e) {
        RegistraFalhaBanco(e);
        return Falha("0144");
    }
    TAplicacao::Instancia().DefineDataPagamento(NullDate);
    TipoInscricao = 0;
    Inscricao = 0;
    DataPagamento = NullDate;
    return true;
}

}  // namespace quil
