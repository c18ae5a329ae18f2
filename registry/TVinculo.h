#pragma once
// An employment link (QMDTBG04_VINCULO_EMPREGATICIO): one worker's employment with one employer
// in one category from one admission date, with what the termination needs, the movement state
// and the validation flag. The link owns its employer, its worker and its termination row.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/TNegocio.h"
#include "registry/ChaveVinculo.h"

namespace quil {

class TEmpresa;
class TLoteConferencia;
class TRescisao;
class TResponsavel;
class TTabelasReferencia;
class TTrabalhador;

// IC_ESTADO_MOVIMENTO.
enum EstadoMovimento : int {
    emForaDoMovimento = 0,
    emParticipante = 1,
    emFechado = 2,
    emGuiaProcessada = 3,
};

// IC_AVISO_PREVIO.
enum TipoAvisoPrevio : int { apTrabalhado = 1, apIndenizado = 2, apAusenciaDispensa = 3 };

// What the consistency pass leaves behind.
struct ResultadoValidacao {
    std::string CodigoMensagem;  // of the last link examined; empty when it had none
    bool Registrado = false;     // at least one inconsistency was recorded
};

// An admission of the payroll file being imported, for the birth date rule of ValidaAdmissao.
struct AdmissaoFolha {
    int64_t Pis = 0;
    TDateTime Admissao = NullDate;
};

class TVinculo : public TNegocio {
public:
    TVinculo();
    explicit TVinculo(TIbxUtils& db);
    // A link owned by its worker: Trabalhador() answers that worker.
    TVinculo(TIbxUtils& db, TTrabalhador* dono);
    ~TVinculo() override;

    ChaveVinculo Chave;
    int EstadoMovimento = emForaDoMovimento;  // IC_ESTADO_MOVIMENTO
    int TipoTomador = 0;                      // NU_TIPO_INSO_TMDR: 0 none, 1 CNPJ, 2 CEI
    int64_t InscricaoTomador = 0;             // NU_INSCRICAO_TMDR: 0 none
    int HorasSemanais = 0;                    // QT_HORAS_TRBS_SMNA
    int AvisoPrevio = 0;                      // IC_AVISO_PREVIO (TipoAvisoPrevio)
    std::string ReposicaoVagas;               // IC_REPOSICAO_VAGAS: "S" or "N"
    std::string Cbo;                          // CO_CBO
    std::string Movimentacao;                 // CO_MOVIMENTACAO, trimmed
    std::string Saque;                        // CO_SAQUE, trimmed
    TDateTime Opcao = NullDate;               // DT_OPCAO
    TDateTime DataMovimentacao = NullDate;    // DT_MOVIMENTACAO_VINCULO: the termination date
    TDateTime InicioAviso = NullDate;         // DT_INICIO_AVISO_PRVO
    std::string DescricaoMovimentacao;        // DE_MOVIMENTACAO of the reference table
    bool Inconsistente = false;               // IC_VALIDACAO_VINCULO = "S"
    std::string Banco;                        // NU_BANCO_CONTA
    std::string Agencia;                      // NU_AGENCIA_CONTA
    std::string Conta;                        // NU_CONTA_BANCARIA

    // Sub-objects, created on first use and, while the object is active, loaded by the key
    // (the employer by type and number). Released when the link loads another row.
    TEmpresa& Empresa();
    TTrabalhador& Trabalhador();
    TRescisao& Rescisao();
    void Limpa() override;

    // --- Loading (each answers whether a row was found; a database error sets "0144") ---
    // Every link is found, also one whose movement code is missing or unknown, so that the
    // consistency pass sees it.
    bool CarregaPorChave();  // the key in Chave
    using TNegocio::Localiza;
    // The link of the key; false only on a database error ("0144").
    bool Localiza(int tipo, int categoria, TDateTime admissao, int64_t pis, int64_t numero);
    // Links in state 1; unless todos, each positive value narrows the list.
    bool CarregaParticipantes(bool todos, int tipo, int64_t numero, int64_t pis, int categoria, TDateTime admissao);
    bool CarregaTodos();

    // CO_MOVIMENTACAO of the stored link; empty when there is none.
    std::string CodigoMovimentacao(const ChaveVinculo& chave);
    // VR_DISSIDIO of the link's termination row; 0 when there is none.
    double ValorDissidio(const ChaveVinculo& chave);
    // "2 - Indenizado"; empty for no notice type.
    std::string DescricaoAvisoPrevio() const;

    // --- The link's row as it is written, by the worker's screen and the payroll import alike ---
    // Every column but the key, in one order: the state as this object holds it, the vacancy
    // replacement trimmed and upper-cased, and the validation flag back to "N" (a link written
    // is a link changed since the last consistency pass).
    static std::string SqlInclusao();    // the key and the row; bind ParametrosInclusao()
    static std::string SqlAlteracao();   // the row by the key; bind ParametrosAlteracao()
    Parametros ParametrosInclusao() const;
    Parametros ParametrosAlteracao() const;
    // IC_REPOSICAO_VAGAS as it is written.
    std::string ReposicaoGravada() const;

    // Writes the validation flag: of this link (an inconsistent participating link goes back to
    // state 0), or with todos of every link (and every inconsistent participant goes back to 0).
    // False with "0144" on a database error.
    bool GravaValidacao(bool todos, bool inconsistente);

    // The consistency pass over the loaded links: each link's checks in order up to the first
    // failure; with registra, each finding is recorded as a closing inconsistency (for the
    // responsible party given, or the one stored); every link's flag is written. aoValidar, when
    // given, hears each link with its code (empty when consistent). One transaction: false with
    // "0144" after a rollback on a database error.
    using ObservadorValidacao = std::function<void(TVinculo& vinculo, const std::string& codigo)>;
    bool ValidaVinculos(bool registra, TResponsavel* responsavel, ResultadoValidacao& resultado,
                        const ObservadorValidacao& aoValidar = {});
    // The same pass over every link (what CarregaTodos loads, in its order), holding one
    // employer's links at a time; the object is left with the last employer's.
    bool ValidaTodos(bool registra, TResponsavel* responsavel, ResultadoValidacao& resultado,
                     const ObservadorValidacao& aoValidar = {});
    // The checks of the pass for the current link; answers the first failing code, empty when none.
    std::string ValidaVinculoAtual();

    // --- Validations: each clears the code, sets it on failure and answers true when it stayed empty ---
    bool ValidaCategoria(bool basica);  // "0014", "0015", "0336"; full: "0412", "0406", "0481", "0431", "0424", "0433"
    bool ValidaTipoTomador();           // "0148"
    bool ValidaInscricaoTomador();      // "0069" CNPJ, "0054" CEI
    bool ValidaCbo();                   // "0016", "0390", "0017", "0337"
    bool ValidaMovimentacao();          // "0027", "0483", "0338"
    // "0043", "0039", "0046", "0041", "0040"; with the worker: "0044", "0443".
    bool ValidaAdmissao(bool comTrabalhador, const std::vector<AdmissaoFolha>* folha = nullptr);
    bool ValidaInicioAviso();           // "0331", "0145", "0384", "0399"
    bool ValidaDataMovimentacao();      // "0051", "0383", "0050", "0426", "0175", "0393", "0441"
    bool ValidaOpcao();                 // "0060", "0382", "0057", "0059", "0061", "0394", "0058", "0180", "0182", "0181", "0056"
    bool ValidaHorasSemanais();         // "0111"
    bool ValidaAvisoPrevio();           // "0423", "0080"
    bool ValidaReposicaoVagas();        // "0114", "0115"
    bool ValidaSaque();                 // "0029", "0030", "0480"
    bool ValidaBanco();                 // "0032", "0031"
    bool ValidaAgencia();               // "0023", "0022"
    bool ValidaConta();                 // "0150", "0032", "0023"

    // The reference lists the rules consult (default: the application's, read once per run).
    void DefineTabelas(const TTabelasReferencia* tabelas) { tabelas_ = tabelas; }
    const TTabelasReferencia& Tabelas() const;

protected:
    void Inicializa() override;
    void CarregaRegistro() override;

private:
    bool Falha(const char* codigo) {
        codigoMensagem_ = codigo;
        return false;
    }
    // The flag and the state in memory as the pass leaves them.
    void AnotaValidacao(bool inconsistente);
    bool Confere(bool todos, bool registra, TResponsavel* responsavel, ResultadoValidacao& resultado,
                 const ObservadorValidacao& aoValidar);
    // The pass over the loaded rows (limposEmMassa: their flags were all set to "N" already);
    // a database failure raises EBancoDados.
    void ConfereCarregados(TLoteConferencia& lote, bool limposEmMassa, bool registra, TResponsavel* responsavel,
                           ResultadoValidacao& resultado, const ObservadorValidacao& aoValidar);
    bool Carrega(const std::string& resto, const Parametros& parametros);
    void AcrescentaLinha(Parametros& p) const;
    void RegistraInconsistencia(const std::string& codigo, TResponsavel& responsavel);

    TTrabalhador* dono_ = nullptr;
    std::unique_ptr<TEmpresa> empresa_;
    std::unique_ptr<TTrabalhador> trabalhador_;
    std::unique_ptr<TRescisao> rescisao_;
    const TTabelasReferencia* tabelas_ = nullptr;
    // While the consistency pass runs: the rows it read for the current link.
    TLoteConferencia* lote_ = nullptr;
};

}  // namespace quil
