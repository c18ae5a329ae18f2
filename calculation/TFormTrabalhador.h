#pragma once
// What the worker screen does, without widgets: the inputs of its two pages as the user sees
// them (texts; dates as masked "dd/mm/yyyy" so a malformed date is seen as such), which inputs
// are open, the rules that run when an input changes, the checks in their order with the input
// each failure sends the focus to, and what saving and deleting write, with the tree following.
// The window's frame copies this to its controls and shows the answers; `quilctl trabalhador`
// drives the same object; the tests drive it directly.
//
// It lives with the termination data because saving touches the link's balance complements.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "registry/ChaveVinculo.h"
#include "registry/TArvore.h"

namespace quil {

class TIbxUtils;
class TTabelasReferencia;
class TTrabalhador;

// The inputs, page "Dados Cadastrais" first, in the order the screen shows them.
enum class CampoTrabalhador : int {
    Pis, Categoria, Nome, Sexo, GrauInstrucao, Cpf, Cbo, Ctps, Serie,
    Nascimento, Admissao, Opcao, DataMovimentacao, Movimentacao, InicioAviso, TipoAviso,
    Horas, Reposicao, Saque,
    // "Dados Financeiros"
    DataDissidio, ValorDissidio, RemuneracaoAnterior, RemuneracaoRescisao, AvisoIndenizado,
    TipoPensao, ValorPensao, SaldoKorva, SaldoEmpresa, Banco, Agencia, Conta, TipoTomador, InscricaoTomador,
    Quantidade
};
inline constexpr int kCamposTrabalhador = static_cast<int>(CampoTrabalhador::Quantidade);

enum PaginaTrabalhador : int { pgDadosCadastrais = 0, pgDadosFinanceiros = 1 };
int PaginaDoCampo(CampoTrabalhador campo);
// The input's name on the command line ("nome", "data-movimentacao", ...).
const char* NomeCampo(CampoTrabalhador campo);
bool CampoPorNome(const std::string& nome, CampoTrabalhador& campo);

// What came of a save, a delete or the account selection.
struct TRespostaTrabalhador {
    bool concluido = false;        // written (or deleted) and committed
    std::string codigo;            // to show, with the screen's prefix ("400109"); empty: nothing
    int tipo = 1;                  // TipoMensagem of the message (mtErro)
    bool temFoco = false;          // a refused check: the page and the input of the focus
    CampoTrabalhador foco = CampoTrabalhador::Pis;
    int pagina = -1;               // the page to show; -1 leaves it
    bool abreSelecaoContas = false;  // "0414" answered Yes: the account selection opens
    bool arvoreReconstruida = false; // the save failed after writing began: the tree was read again
    IdNo no = kSemNo;              // the node to select afterwards
};

// Answers a question ("40" + code) with Yes (true) or anything else.
using PerguntaTrabalhador = std::function<bool(const std::string& codigo, bool padraoSim)>;

class TFormTrabalhador {
public:
    enum Modo : int { Inclusao = 0, Alteracao = 1, Visualizacao = 2 };

    TFormTrabalhador(TIbxUtils& db, TArvore& arvore);
    ~TFormTrabalhador();

    void DefineTabelas(const TTabelasReferencia* tabelas) { tabelas_ = tabelas; }
    // How questions are answered (default: the message presenter, so windows, command line and
    // tests each answer their own way).
    PerguntaTrabalhador pergunta;

    // --- The inputs ---
    const std::string& Texto(CampoTrabalhador c) const { return textos_[static_cast<int>(c)]; }
    void DefineTexto(CampoTrabalhador c, const std::string& texto) { textos_[static_cast<int>(c)] = texto; }
    bool Habilitado(CampoTrabalhador c) const { return habilitados_[static_cast<int>(c)]; }
    // Amounts typed "1.234,56"; shown the same way.
    double Valor(CampoTrabalhador c) const;
    void DefineValor(CampoTrabalhador c, double valor);

    Modo ModoAtual() const { return modo_; }
    bool Editando() const { return modo_ != Visualizacao; }
    // "..." (account selection) and "&Ocorrência Saldo".
    bool SelecaoContasHabilitada() const { return selecaoContas_; }
    bool OcorrenciaSaldoHabilitada() const { return modo_ == Alteracao; }
    // "Valor:" or "Percentual:" beside the alimony.
    std::string RotuloPensao() const { return rotuloPensao_; }
    // The employer (registration, " - ", name) and, on "Dados Financeiros", the worker.
    std::string RotuloEmpresa() const { return rotuloEmpresa_; }
    std::string RotuloTrabalhador() const;
    // The link shown or being changed (employer only, during an inclusion).
    const ChaveVinculo& Chave() const { return chave_; }
    int EstadoMovimento() const { return estado_; }

    // --- Modes ---
    // Viewing the worker object's current row (as the main window loaded it).
    void Carrega(TTrabalhador& trabalhador);
    // Loads and shows a link by its key; false when there is none ("0144" leaves EBancoDados
    // to the caller).
    bool CarregaVinculo(const ChaveVinculo& chave);
    // A new worker or link under an employer: everything empty and open, the PIS first.
    // False when the employer is not registered.
    bool IniciaInclusao(int tipo, int64_t numero);
    // The loaded link opened for changes: PIS, category, admission and option date stay shut.
    void IniciaAlteracao();
    // Back to viewing: a link loaded here (CarregaVinculo) is shown again as stored; otherwise the
    // inputs empty until the caller shows its object again.
    void Cancela();

    // --- Input rules: the screen calls them as inputs change or are left; the command line
    // runs them in the screen's order as it fills the inputs. Each may move the focus. ---
    struct Efeito {
        bool foco = false;
        CampoTrabalhador campo = CampoTrabalhador::Pis;
        int pagina = -1;
    };
    // The input's text and the rule that follows its change (or its exit, for the PIS, the
    // admission date and the taker's number).
    Efeito Muda(CampoTrabalhador campo, const std::string& texto);
    // Leaving the PIS: a worker the registry knows fills the personal data (asking "0453" when
    // any of it was typed already).
    void SaiPis();
    void RegraCategoria();
    Efeito SaiAdmissao();
    void RegraMesmoMes();
    void RegraAviso();
    void RegraPensao();
    void RegraTipoTomador();
    void SaiInscricaoTomador();
    // Which balance is shown and open (on showing, and on dissídio, movement and category
    // changes); with somaContas, the KORVA balance then takes the sum of the stored accounts.
    void RegraSaldo(bool somaContas);

    // --- Checks, saving, deleting ---
    // Copies the inputs into a worker, its link and termination data and runs the checks in
    // the screen's order; the first failure answers its code, page and input.
    TRespostaTrabalhador Valida();
    // Checks, asks and writes in one transaction; the tree follows. A failure after writing
    // began rolls back and reads the tree again from the database.
    TRespostaTrabalhador Salva();
    // Deletes the loaded link with its termination data (asking "0445" for a closed link,
    // else "0036"); its node goes.
    TRespostaTrabalhador Exclui();
    // "...": the accounts a balance can be composed of ("0408" when none has PIS situation 2
    // with a balance); the KORVA balance takes the sum of those of PIS situation 1.
    TRespostaTrabalhador IniciaSelecaoContas();
    // The account selection's total (0: nothing chosen, the balance stays).
    void AplicaSelecaoContas(double total);

    // The worker written by the last save (its link and termination data).
    TTrabalhador& Gravado();

private:
    void Habilita(CampoTrabalhador c, bool h) { habilitados_[static_cast<int>(c)] = h; }
    std::string& T(CampoTrabalhador c) { return textos_[static_cast<int>(c)]; }
    void LimpaEntradas();
    void PreencheDoObjeto(TTrabalhador& t);
    void DefineRotuloEmpresa(int tipo, int64_t numero);
    int Categoria() const;
    bool TemContaComSaldo();
    double SomaContasPis1();
    double SomaContas();
    void CopiaParaObjetos(TTrabalhador& t);
    TRespostaTrabalhador Recusa(const std::string& codigo, CampoTrabalhador foco);
    bool Pergunta(const std::string& codigo, bool padraoSim);
    // The failure of a write: logged, tree read again, "0144" to show.
    TRespostaTrabalhador FalhaGravacao(TRespostaTrabalhador r, const std::string& codigo);

    TIbxUtils& db_;
    TArvore& arvore_;
    const TTabelasReferencia* tabelas_ = nullptr;
    std::array<std::string, kCamposTrabalhador> textos_{};
    std::array<bool, kCamposTrabalhador> habilitados_{};
    Modo modo_ = Visualizacao;
    ChaveVinculo chave_;
    int estado_ = 0;
    bool selecaoContas_ = false;
    std::string rotuloPensao_ = "Valor:";
    std::string rotuloEmpresa_;
    std::string nomeEmpresa_;
    // As loaded: the termination balance and its origin, and the CTPS that comes back when the
    // category leaves 5.
    double saldoArmazenado_ = 0;
    std::string origemArmazenada_;
    std::string ctpsCarregada_, serieCarregada_;
    bool ctpsGuardada_ = false;
    bool dadosDoRegistro_ = false;  // the personal data came from the registry by the PIS
    bool tomadorCnpj_ = false;      // the taker's number is masked as a CNPJ
    std::unique_ptr<TTrabalhador> gravado_;
    std::unique_ptr<TTrabalhador> exibido_;
};

}  // namespace quil
