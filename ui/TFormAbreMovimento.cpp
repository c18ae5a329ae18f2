/*
 * Keeps the collection frame's state (viewing or editing, open or not) and the date text, and
 * passes a save to TAberturaRecolhimento. NovaAbertura starts an edit and Salva or Cancela ends
 * it; each does nothing outside its own state.
 */
#include "ui/TFormAbreMovimento.h"

#include "core/Formatacao.h"
#include "core/TMensagens.h"

namespace quil::ui {

namespace {

// A null or non-positive date means no collection is open.
bool DataAberta(TDateTime d) { return !EhNullDate(d) && d > 0; }

}  // namespace

TFormAbreMovimento::TFormAbreMovimento(TIbxUtils& db) : abertura_(db) {}

void TFormAbreMovimento::Carrega(TDateTime pagamento) {
    editando_ = false;
    aberto_ = DataAberta(pagamento);
    Data = aberto_ ? DataTela(pagamento) : std::string();
}

void TFormAbreMovimento::NovaAbertura() {
    if (editando_) return;
    // The text and the open flag are remembered so Cancela can restore exactly what was shown.
    lembrada_ = Data;
    abertoLembrado_ = aberto_;
    editando_ = true;
}

void TFormAbreMovimento::Cancela() {
    if (!editando_) return;
    Data = lembrada_;
    aberto_ = abertoLembrado_;
    editando_ = false;
}

TResultadoAbertura TFormAbreMovimento::Salva(int tipo, int64_t numero) {
    TResultadoAbertura r;
    if (!editando_) return r;
    // An untouched mask ("  /  /    ") is an empty field, not a malformed date.
    const std::string texto = Digitos(Data).empty() ? std::string() : Data;
    TDateTime data = NullDate;
    // The opening is tried only if the text parses; numero above zero names the responsible party,
    // otherwise the stored one is used.
    const bool aceito = abertura_.ValidaTexto(texto, data) &&
                        (numero > 0 ? abertura_.Abre(data, tipo, numero) : abertura_.Abre(data));
    if (!aceito) {
        r.codigo = CodigoComPrefixo("FE", abertura_.CodigoMensagem());
        r.parametros = abertura_.ParametrosMensagem();
        r.focoNaData = true;
        return r;
    }
    // The field is rewritten from the saved payment date, so it shows that date as DataTela
    // formats it.
    Data = DataTela(abertura_.DataPagamento);
    aberto_ = true;
    editando_ = false;
    r.salvo = true;
    return r;
}

IdNo TFormAbreMovimento::VinculoParaComplemento(const TArvore& arvore) {
    const int n = arvore.Quantidade();
    // An empty tree, or one holding only its root, offers no link.
    if (n <= 1) return kSemNo;
    for (int i = 0; i < n; ++i) {
        const TRecArvore e = arvore.Entrada(i);
        if (e.TipoNo == tnVinculo && e.Estado != 2) return e.No;
    }
    return kSemNo;
}

}  // namespace quil::ui
