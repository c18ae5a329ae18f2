#pragma once
// The processed-guide file returned by the fund operator: the termination file's records with
// each employer record completed (barcode, receiving bank and agency, settlement and processing
// dates). The whole file is checked first (structure, identification, records); only a clean
// file is stored, in one transaction: the employer guides with what the operator reports, the
// worker guides, the sent employers' processing date, their protocols marked answered, and the
// links of the file moved from state 2 (closed) to 3 (guide processed).
//
// A file whose first line is blank after column 90 is the operator's answer to a resend
// request: it goes to TArqReeenvioRejeitado, under this load's file kind.
//
// Every finding is an inconsistency of file kind 5. The checks read nothing from the database
// once the environment is loaded (CarregaAmbiente), so that they can run over any bytes.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "calculation/TIndices.h"
#include "files/LeiauteRescisorio.h"
#include "guides/TArqGuia.h"
#include "registry/ChaveVinculo.h"

namespace quil {

class ICalendario;
class TArvore;
class TTabelasReferencia;
class TTrabalhador;
class TEmpresa;

inline constexpr int kArquivoGuiaProcessada = 5;
// A received file whose header names another responsible party than ours.
inline constexpr int kMensagemOutroResponsavel = 520;
// No responsible party is registered: nothing received can be checked against it.
inline constexpr int kMensagemSemResponsavel = 523;

// What the checks consult besides the file.
struct TAmbienteRetorno {
    const TTabelasReferencia* tabelas = nullptr;
    const ICalendario* calendario = nullptr;  // business days of the loaded indices
    TVigencia vigencia;                       // validity window of the loaded indices
    int tipoResponsavel = 0;                  // our registered responsible party (0: none)
    int64_t inscricaoResponsavel = 0;
};

class TArqRetornoGuia : public TArqGuia {
public:
    // The tree, when given, mirrors the links moved to state 3 (the window's tree).
    explicit TArqRetornoGuia(TIbxUtils& db, TArvore* arvore = nullptr);
    ~TArqRetornoGuia() override;

    // Test-mode file under QUIL (SELECIONA_ARQUIVO_VELUNDA "N").
    static constexpr const char* kArquivoTeste = "QUIL20040604100403.vrn";

    // NomeArquivo holds the received text. True when the file was clean and stored; otherwise
    // the code of the last inconsistency ("0396" raised as EAbortoArquivo, TCancelamento on
    // cancel). A rejected-resend answer always answers false (see Rejeitado).
    bool Importa() override;

    // The steps of Importa, for the tools that drive them apart (tests, fuzzing).
    void CarregaAmbiente();
    void DefineAmbiente(const TAmbienteRetorno& a) { ambiente_ = a; }
    // Structure, identification and record passes over Linhas; true when nothing was found.
    bool Valida();
    // Stores the checked lines in one transaction, then updates the tree. False after 442.
    bool Grava();

    bool ArquivoValido = true;
    // The file was a rejected-resend answer; Rejeicoes: how many guides it rejected (recorded
    // as inconsistencies of this kind).
    bool Rejeitado = false;
    int Rejeicoes = 0;
    // What a successful store did.
    int GuiasEmpresa = 0;
    int GuiasTrabalhador = 0;
    std::vector<ChaveVinculo> Processados;  // links moved from 2 to 3
    // Text of the database failure that ended a store (empty when none).
    std::string ErroBanco;

    void RegistraInconsistencia(const std::string& conteudo, const std::string& registro, int linha, int mensagem,
                                const TOrigemInconsistencia& origem = {}) override;

private:
    enum class Contexto { Cabecalho, Empresa, Trabalhador };
    struct Linha;  // context values of one line

    bool VerificaEstrutura();
    bool VerificaIdentificacao();
    bool VerificaRegistros();
    bool VerificaChaves(int i, int tipo);
    void VerificaCabecalho(int i);
    void VerificaEmpresa(int i);
    void VerificaTrabalhador(int i);
    void VerificaValores(int i);
    void VerificaComplemento(int i, int tipo);
    void VerificaTotalEmpresa(int i);
    void VerificaTotalArquivo(int i);
    bool VerificaDataMovimentacao();

    // Records a finding of line i (0-based) in the given context; conteudo as the file has it.
    void Achado(int i, int mensagem, std::string_view conteudo, Contexto c);
    void AchadoTexto(int i, int mensagem, const std::string& conteudoUtf8, Contexto c);
    Contexto ContextoDaLinha(int i) const;
    // Conversions: a failure records 11 (212 for a date) with the label and the text.
    bool CampoInteiro(int i, std::string_view campo, const char* rotulo);
    bool CampoData(int i, std::string_view campo, const char* rotulo, TDateTime& data);
    void Brancos(int i, std::string_view campo, std::string_view conteudo = {});

    void PreparaObjetos();
    void AtualizaArvore();

    TArvore* arvore_;
    TAmbienteRetorno ambiente_;
    std::unique_ptr<TTabelasReferencia> tabelas_;
    std::unique_ptr<ICalendario> calendario_;
    std::vector<Linha> linhas_;
    std::unique_ptr<TEmpresa> empresa_;
    std::unique_ptr<TTrabalhador> trabalhador_;

    // Record pass state.
    bool temEmpresa_ = false;
    int64_t chaveEmpresa_ = -1;
    std::string barrasAnterior_;
    bool temVinculo_ = false;
    ChaveVinculo vinculo_;
    std::unordered_set<ChaveVinculo, HashChaveVinculo> vinculosEmpresa_;
    rescisorio::TTotais totaisEmpresa_, totaisArquivo_;
};

}  // namespace quil
