#pragma once
// What the collection frame does, without widgets: the payment date as typed (a masked
// "99/99/9999" text, so a malformed date is seen as such), viewing and editing, the buttons
// each state offers, the checks in their order and what is saved. The frame copies this to
// its controls and shows the answers; the tests drive it directly.
#include <cstdint>
#include <string>
#include <vector>

#include "calculation/TAberturaRecolhimento.h"
#include "core/Datas.h"
#include "registry/TArvore.h"
#include "ui/RegrasMenu.h"

namespace quil::ui {

// How a save ended.
struct TResultadoAbertura {
    bool salvo = false;
    std::string codigo;                    // with the screen's prefix ("FE0201"); empty when saved
    std::vector<std::string> parametros;   // replacements of the message ("0201": the window)
    bool focoNaData = false;               // the date field takes the focus back
};

class TFormAbreMovimento {
public:
    explicit TFormAbreMovimento(TIbxUtils& db);

    // The date field's text as the user sees it ("dd/mm/yyyy", or empty).
    std::string Data;

    // Viewing the open collection (or none): the field shows the payment date.
    void Carrega(TDateTime pagamento);
    // "&Nova Abertura": remembers the field and opens it for editing.
    void NovaAbertura();
    // "&Cancelar": the remembered field back, viewing again.
    void Cancela();
    // "&Salvar": checks the typed date and, when accepted, writes the opening for the given
    // responsible party (numero 0: the stored one) and makes it the program's payment date.
    // A refusal changes nothing and keeps the editing.
    TResultadoAbertura Salva(int tipo, int64_t numero);
    // Switched off while the closing runs.
    void Habilita(bool habilitado) { habilitado_ = habilitado; }

    bool Editando() const { return editando_; }
    bool Aberto() const { return aberto_; }
    bool Habilitado() const { return habilitado_; }
    EstadoBotoesAbertura Botoes() const { return CalculaBotoesAbertura(editando_, aberto_, habilitado_); }

    // After an opening is saved: the first link of the tree not closed, whose balance
    // complement the user is offered to fill in; kSemNo when the tree has no other entry than
    // the root or every link is closed.
    static IdNo VinculoParaComplemento(const TArvore& arvore);
    static const char* PerguntaComplemento() { return "Deseja Incluir Complemento Saldo?"; }

private:
    TAberturaRecolhimento abertura_;
    std::string lembrada_;
    bool abertoLembrado_ = false;
    bool editando_ = false;
    bool aberto_ = false;
    bool habilitado_ = true;
};

}  // namespace quil::ui
