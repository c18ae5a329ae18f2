#pragma once
// Import of the payroll file ("ZEVO.RE"): the whole file is checked (structure,
// identification, sequence and record contents) and, only when not a single inconsistency was
// found, its responsible party, employers, workers, links, terminations and balance complements
// are written in one transaction. Every finding is an inconsistency of file kind 1.
//
// Speed: the lines stay bytes and fields are views over them; reference tables and the keys
// already stored are read once before the checks (hash lookups, no query per line); the
// statements of the writing stage are prepared once.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "calculation/TIndices.h"
#include "files/TArquivo.h"
#include "registry/ChaveVinculo.h"

namespace quil {

class ICalendario;
class TComplementoSaldo;
class TEmpresa;
class TResponsavel;
class TTabelasReferencia;
class TTrabalhador;

// Identification of one line, filled by the structure check: views over the line (and over the
// last 10 and 40 before it), as the file has them (Windows-1252). Kept after the import for the
// balance request of the imported workers.
struct TRegRegistro {
    std::string_view CodigoRegistro;
    std::string_view TipoInscricao;
    std::string_view Inscricao;
    std::string_view Nome;                // the employer's (or, on the 00, the responsible's) name
    std::string_view Pis;
    std::string_view Categoria;
    std::string_view DataAdmissao;        // ddmmyyyy
    std::string_view NomeEmpregado;
    std::string_view DataNascimento;
    std::string_view CodigoMovimentacao;
};

// What the database already holds, read once before the checks.
struct TDadosGravados {
    std::unordered_map<int64_t, char> empresas;  // IC_ESTADO_EMPRESA of every establishment, by ChaveEmpresa
    std::unordered_map<ChaveVinculo, int, HashChaveVinculo> vinculos;  // IC_ESTADO_MOVIMENTO
    std::unordered_set<int64_t> trabalhadores;   // PIS of QMDTBG03_EMPREGADO
    std::unordered_map<int64_t, TDateTime> primeiraAdmissao;  // PIS → earliest stored admission
    // Stored links of each employer: of category 6 (domestic) and of the other categories.
    struct Categorias {
        int domesticos = 0;
        int outros = 0;
    };
    std::unordered_map<int64_t, Categorias> categoriasEmpresa;  // by ChaveEmpresa

    void Carrega(TIbxUtils& db);
};

// What the checks consult besides the file.
struct TAmbienteFolha {
    const TTabelasReferencia* tabelas = nullptr;
    const ICalendario* calendario = nullptr;  // business days of the loaded indices
    TVigencia vigencia;                       // validity window of the loaded indices
    TDateTime edital = NullDate;              // edital the complements are charged under
    const TDadosGravados* gravados = nullptr;
};

// What a successful import wrote.
struct TResumoFolha {
    int empregadores = 0;  // employers inserted or updated
    int trabalhadores = 0; // distinct workers inserted or updated
    int vinculos = 0;      // links inserted or updated
    int complementos = 0;  // balance complement rows
};

// The message of a link already closed or processed that the file would bring back.
inline constexpr int kMensagemVinculoFechado = 487;
// The message of a line kept for import whose size is not the layout's 360 bytes.
inline constexpr int kMensagemTamanhoLinha = 488;

class TArqFolha : public TArquivo {
public:
    TArqFolha();
    explicit TArqFolha(TIbxUtils& db);
    ~TArqFolha() override;

    bool ArquivoValido = true;
    bool RegistroValido = true;
    std::vector<TRegRegistro> Registros;
    TResumoFolha Resumo;

    // Reads NomeArquivo, checks it and, when clean, writes it. False with the code of the last
    // inconsistency (or "0396" raised as EAbortoArquivo, TCancelamento on cancel).
    bool Importa() override;

    // The steps of Importa, for the tools that drive them apart (tests, fuzzing):
    // reads the reference tables, calendar, window and stored keys from the database.
    void CarregaAmbiente();
    // Uses what the caller gives instead (the pointers must outlive the object).
    void DefineAmbiente(const TAmbienteFolha& ambiente) { ambiente_ = ambiente; }
    // The checks over Linhas (structure, identification, contents); true when nothing was found.
    bool Valida();
    // Writes the checked lines in one transaction; false after recording 250 or 372.
    bool Grava();

    void RegistraInconsistencia(const std::string& conteudo, const std::string& registro, int linha, int mensagem,
                                const TOrigemInconsistencia& origem = {}) override;

protected:
    void Inicializa() override;

private:
    // Which values of Registros go with an inconsistency.
    enum class Contexto { Nenhum, Cabecalho, Empresa, Trabalhador, Trailer };
    // Records one finding of line i (0-based; -1 for the file as a whole). Achado takes the
    // content as the file has it (Windows-1252), Registra as text of the program (UTF-8).
    void Achado(int i, int mensagem, std::string_view conteudo, Contexto contexto);
    void Registra(int i, int mensagem, const std::string& conteudo, Contexto contexto);
    void Registra(int i, int mensagem, const std::string& conteudo);
    void Achado(int i, int mensagem, std::string_view conteudo);  // context by the line's type
    void Achado(int i, const std::string& codigo, std::string_view conteudo);
    void AchadoRotulo(int i, int mensagem, const char* rotulo, std::string_view valor);

    bool VerificaEstrutura();
    bool VerificaIdentificacao();
    void VerificaIdentificacaoLinha(int i, int tipo);
    bool VerificaConteudo();
    bool VerificaSequencia(int i, int tipo);
    void VerificaResponsavel(int i);
    void VerificaEmpresa(int i);
    void VerificaTrabalhador(int i);
    void VerificaComplemento(int i, int tipo);
    void VerificaTrailer(int i);
    // The admission rule; on "0443" the content becomes the birth date.
    bool VerificaAdmissaoTrabalhador(int i, std::string_view& conteudo);
    bool VerificaDataMovimentacao();
    bool VerificaFpas();
    // A number the record must carry: every byte of the field a digit, else 11 with the label;
    // answers whether it passed.
    bool Digitos(int i, std::string_view campo, const char* rotulo);
    // A number the record may leave out (service taker, CPF, work booklet, bank account, the
    // amounts that depend on another field, unused complement pairs): all blanks means not
    // given; anything else is checked as by Digitos.
    bool DigitosOpcional(int i, std::string_view campo, const char* rotulo);
    // A ddmmyyyy field: blank or zeros is no date; not a date records 212 with the label.
    bool Data(int i, std::string_view campo, const char* rotulo, TDateTime& data);
    // How a field is read before its rule: as it is, as Digitos, as DigitosOpcional, as Data.
    enum class Leitura { Livre, Numero, NumeroOpcional, Data };
    bool LeCampo(int i, std::string_view campo, Leitura leitura, const char* rotulo);
    void Brancos(int i, std::string_view campo);
    void Marca(int i);

    void PreparaObjetos();
    void LiberaObjetos();
    void PreparaComandos();
    void GravaResponsavel(int i);
    void GravaEmpresa(int i);
    void GravaTrabalhador(int i);
    void GravaComplemento(int i, int tipo);
    void FechaVinculo();

    const TTabelasReferencia& Tabelas() const;

    TAmbienteFolha ambiente_;
    int achados_ = 0;  // inconsistencies recorded so far
    // Owned when read here (CarregaAmbiente).
    std::unique_ptr<TTabelasReferencia> tabelas_;
    std::unique_ptr<ICalendario> calendario_;
    std::unique_ptr<TDadosGravados> gravados_;

    // Business objects of the checks and of the writing, made for one import.
    std::unique_ptr<TResponsavel> responsavel_;
    std::unique_ptr<TEmpresa> empresa_;
    std::unique_ptr<TTrabalhador> trabalhador_;
    std::unique_ptr<TComplementoSaldo> complemento_;

    // Keys of the last 10 and the last 40 (sequence checks), and the state of the current worker.
    int64_t chaveEmpresaAnterior_ = -1;
    int tipoEmpresaAtual_ = 0;
    int64_t inscricaoEmpresaAtual_ = 0;
    bool temVinculoAnterior_ = false;
    ChaveVinculo vinculoAnterior_;
    std::unordered_set<int> competencias_;  // record type × 10^6 + year × 100 + month
    // Earliest admission in the file of each PIS (birth date rule).
    std::unordered_map<int64_t, TDateTime> admissoesFolha_;

    // Writing.
    struct Comandos;
    std::unique_ptr<Comandos> comandos_;
    std::unordered_set<int64_t> trabalhadoresGravados_;
    ChaveVinculo vinculoAtual_;
    bool rescisaoPendente_ = false;  // the termination row of vinculoAtual_ is still to be written
    bool rescisaoExistente_ = false;
    Parametros parametrosRescisao_;
    int64_t centavosComplementos_ = 0;
    std::string competenciaFalha_;  // "mm/yyyy" of a complement whose deposit failed
};

}  // namespace quil
