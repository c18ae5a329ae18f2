#pragma once
// Messages shown by code, with their texts from the message table, and the application's
// error handler. The dialog itself belongs to a presenter: the windows, the command line
// and the tests each bring their own.
#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <vector>

namespace quil {

class EBancoDados;

class TIbxUtils;

// Dialog kinds.
enum TipoMensagem : int { mtAtencao = 0, mtErro = 1, mtInformacao = 2, mtConfirmacao = 3, mtPersonalizada = 4 };

// Button indices; a set of buttons has bit i for index i.
enum BotaoMensagem : int {
    mbSim = 0, mbNao = 1, mbOK = 2, mbCancelar = 3, mbAbortar = 4, mbRepetir = 5,
    mbIgnorar = 6, mbTodos = 7, mbNaoParaTodos = 8, mbSimParaTodos = 9, mbAjuda = 10
};
using ConjuntoBotoes = uint16_t;
constexpr ConjuntoBotoes Botoes(std::initializer_list<BotaoMensagem> b) {
    ConjuntoBotoes r = 0;
    for (auto x : b) r = static_cast<ConjuntoBotoes>(r | (1u << x));
    return r;
}
inline constexpr ConjuntoBotoes kBotoesOK = 1u << mbOK;
inline constexpr ConjuntoBotoes kBotoesSimNao = (1u << mbSim) | (1u << mbNao);
inline constexpr ConjuntoBotoes kBotoesSimNaoCancelar = (1u << mbSim) | (1u << mbNao) | (1u << mbCancelar);

// Answers.
enum RespostaMensagem : int {
    mrNenhuma = 0, mrOk = 1, mrCancelar = 2, mrAbortar = 3, mrRepetir = 4, mrIgnorar = 5,
    mrSim = 6, mrNao = 7, mrTodos = 8, mrNaoParaTodos = 9, mrSimParaTodos = 10
};

const char* TituloTipo(int tipo);        // "Atenção", "Erro", ... (kind 4: the application title)
const char* LegendaBotao(int botao);     // "&Sim", "&Não", "OK", ...
int RespostaBotao(int botao);            // answer of a button (help: mrNenhuma)
inline constexpr const char* kTituloAplicacao = "ZEVO Eletrônica";

struct TDialogoMensagem {
    std::string codigo;  // as asked (with or without prefix)
    int tipo = mtErro;   // after the lookup (a missing row turns it into an error)
    std::string titulo;
    std::string texto;
    ConjuntoBotoes botoes = kBotoesOK;
    int botaoPadrao = mbOK;
};

class TApresentadorMensagens {
public:
    virtual ~TApresentadorMensagens() = default;
    // Shows a modal dialog and returns the answer of the button pressed.
    virtual int Apresenta(const TDialogoMensagem& dialogo) = 0;
    // A system message box (error icon) outside the coded messages.
    virtual void AvisoSistema(const std::string& texto, const std::string& titulo) = 0;
    // Names for the error log; empty when there is none.
    virtual std::string NomeJanelaAtiva() { return {}; }
    virtual std::string NomeControleComFoco() { return {}; }
};

// Prints dialogs on stderr. Confirmations are answered from a fixed choice (e.g. --sim or
// --nao on the command line); without one they are refused (No, or Cancel when offered).
class TApresentadorTexto : public TApresentadorMensagens {
public:
    std::optional<bool> respostaConfirmacao;
    int Apresenta(const TDialogoMensagem& dialogo) override;
    void AvisoSistema(const std::string& texto, const std::string& titulo) override;
};

// The presenter in use (a text presenter until the windows install theirs).
TApresentadorMensagens& Apresentador();
void DefineApresentador(TApresentadorMensagens* apresentador);  // nullptr: back to the text one
// The database the texts are read from (default: the application's, when connected).
void DefineBancoMensagens(TIbxUtils* db);

// Composes the dialog: lookup, prefix, replacements. Throws ENegocio for an empty code.
TDialogoMensagem ComporMensagem(const std::string& codigo, int tipo, const std::vector<std::string>& substituicoes,
                                const std::string& textoDireto = {});

int MostraMensagemLista(const std::string& codigo, int tipo, ConjuntoBotoes botoes,
                        const std::vector<std::string>& substituicoes, int botaoPadrao,
                        const std::string& textoDireto = {}, int contextoAjuda = 0);
int MostraMensagem(const std::string& codigo, int tipo, ConjuntoBotoes botoes, int botaoPadrao,
                   const std::string& substituicao = {}, int contextoAjuda = 0);
// Outcome of a save or delete on an editing screen: 0 → 0078, 1 → 0001, 2 → 0068.
void MostraResultado(const std::string& prefixo, int operacao);
// A business object's bare code shown as an error with the screen's prefix ("FE" + "0108").
std::string CodigoComPrefixo(const std::string& prefixo, const std::string& codigo);

// The application's error handler: appends a record to LogErro.log and shows the generic
// message. Never throws.
void TrataErroAplicacao(const std::exception& erro);
void TrataErroAplicacao(const std::string& mensagem, const std::string& tipo);
// Only the LogErro.log record (for failures whose message the caller shows itself).
void RegistraErroLog(const std::string& mensagem, const std::string& tipo);
// A database failure that a business object turns into its code "0144": its text and statement
// go to LogErro.log, and the text is added to the next "0144" message shown to the user.
void RegistraFalhaBanco(const EBancoDados& erro);
inline constexpr const char* kMensagemErroGenerica = "Ocorreu um erro ao tentar acessar o banco de dados.";
// Where LogErro.log is written (default: the application's program folder).
void DefineArquivoLogErro(const std::string& caminho);
// The demangled class name of an exception object.
std::string NomeTipoErro(const std::exception& erro);

}  // namespace quil
