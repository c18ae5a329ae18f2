#pragma once
// The protocol of every file sent to the fund operator: one QMDTBG13_PROTOCOLO row (number and
// send time answered by the connectivity component, kind of file, header identifier,
// certificate, return date and validity) and the rows that hang from its key: the lines of a
// termination file (QMDTBG14), the employers (QMDTBG15) and workers (QMDTBG16) it carried.
//
// The dependent rows follow the protocol's key through the schema's foreign keys (cascading
// update and delete): renaming the placeholder after the send carries them along, and deleting
// a protocol takes them with it.
//
// Every operation runs inside the caller's transaction. Database failures go to LogErro.log
// (RegistraFalhaBanco) and set "0144"; writes answer false, except Exclui and TotalizaEmpresas,
// which raise the failure again for the caller to roll back.
#include <cstdint>
#include <string>
#include <vector>

#include "core/TNegocio.h"

namespace quil {

// Kinds of protocol (NU_ARQUIVO of QMDTBT12_TIPO_ARQUIVO) the program sends.
enum TipoProtocolo : int32_t {
    tpRescisao = 3,           // termination file
    tpReenvio = 6,            // resend request of a processed-guide file
    tpSolicitacaoSaldo = 7,   // balance request
    tpRetransmissao = 9,      // retransmission of a termination file
};

class TProtocolo : public TNegocio {
public:
    TProtocolo();
    explicit TProtocolo(TIbxUtils& db);
    ~TProtocolo() override;

    std::string CodigoProtocolo;         // without dots; "XX" for the placeholder
    TDateTime DataEnvioProtocolo = NullDate;
    std::string DescricaoArquivo;        // kind's description (also how Inclui finds a kind of 0)
    int32_t NumeroTipoArquivo = 0;
    std::string IdentificadorArquivo;    // file identifier of the sent file's header; "1" when none
    std::string CertificadoDigital;
    TDateTime DataRetornoProtocolo = NullDate;
    std::string IndicadorValido;         // "S" / "N"

    // The placeholder's fixed key: one at a time.
    static constexpr const char* kProtocoloProvisorio = "XX";
    static TDateTime DataEnvioProvisoria();
    // Every kind the program sends, for lists of all protocols.
    static const std::vector<int32_t>& TiposEnviados();

    // Loads the protocols of the given kinds ordered by the kind's description, then by send
    // time; an empty list loads none. False with "0144" on a database error.
    bool CarregaPorTipos(const std::vector<int32_t>& tipos);
    bool CarregaPorIdentificador(const std::string& identificador);
    // The protocol number may come with the component's dots.
    bool CarregaPorProtocolo(const std::string& protocolo);

    // Inserts the object's row (indicator "S"), its number stored without dots. A kind of 0 is
    // first looked up by DescricaoArquivo.
    bool Inclui();
    // The placeholder row ("XX", 01/01/2004 00:00:00) under which a termination file is written.
    bool IncluiProvisorio();
    // Gives the placeholder the object's number, identifier and send time; its dependent rows
    // follow. False ("0250") when no placeholder was there to rename or one is still left.
    bool ConfirmaProvisorio();
    bool Altera();
    // Deletes the object's row and its dependent rows; a database error is raised.
    void Exclui();

    // Dependent rows. Texts, amounts and dates are written only when given (non-blank text,
    // non-zero amount, a date after day 0); the rest stays NULL.
    bool IncluiLinha(int32_t numeroLinha, const std::string& linha);
    bool IncluiEmpresaEnvio(const std::string& protocolo, int32_t tipoInscricao, TDateTime dataRecolhimento,
                            const std::string& linhaDigitavel, double total, const std::string& razaoSocial,
                            int64_t inscricao, TDateTime dataEnvio);
    // Updates only the given ones of name, total, typeable line and payment date.
    bool AlteraEmpresaEnvio(const std::string& protocolo, int32_t tipoInscricao, TDateTime dataRecolhimento,
                            const std::string& linhaDigitavel, double total, const std::string& razaoSocial,
                            int64_t inscricao, TDateTime dataEnvio);
    bool IncluiEmpregadoEnvio(const std::string& protocolo, int32_t tipoInscricao, double total,
                              const std::string& movimentacao, TDateTime dataMovimentacao, const std::string& nome,
                              int64_t inscricao, int64_t pis, int32_t categoria, TDateTime admissao,
                              TDateTime dataEnvio);
    // Under the object's key, each employer row's total becomes the sum of its worker rows.
    // True when at least one employer was totalled; a database error is raised.
    bool TotalizaEmpresas();

    // Employer rows of a protocol number (any send time): NU_TIPO_INSCRICAO_ENVIO,
    // NU_INSCRICAO_ENVIO, NO_RAZAO_SOCIAL, VR_TOTAL_RECOLHIDO, CO_BARRAS_ENVIO_EMPRESA,
    // DT_RECOLHIMENTO_ENVIO_EMPRESA, DT_PROCESSAMENTO. Null with "0144" on a database error.
    TConjuntoPtr EmpresasEnviadas(const std::string& protocolo);
    // Distinct worker rows of a protocol number and employer registration: NU_PIS_ENVIO,
    // DT_ADMISSAO_ENVIO, NO_EMPREGADO, VR_TOTAL_RECOLHIDO, CO_PROTOCOLO, NU_TIPO_INSCRICAO_ENVIO,
    // NU_INSCRICAO_ENVIO. Null with "0144" on a database error.
    TConjuntoPtr EmpregadosEnviados(const std::string& protocolo, int64_t inscricao);

    // The return of the file whose header identifier is IdentificadorArquivo: accepted "S" or
    // rejected "N", returned on dataRetorno (after day 0) or else at the server's time. False
    // when no protocol has that identifier ("0348") or on a database error.
    bool MarcaRetorno(bool aceito, TDateTime dataRetorno);
    // A processed guide marks, as accepted now, the protocol that sent the guide's typeable
    // line. Resend requests carry the lines of the file they ask about and are never marked.
    // True also when no sent employer has the line.
    bool MarcaRetornoPorCodigoBarras(const std::string& linhaDigitavel);
    // Processing date of every sent employer row with the typeable line.
    bool DefineProcessamento(const std::string& linhaDigitavel, TDateTime data);

    // The check code of a file from its last modification time (local, to the minute): at least
    // ten digits, zero-filled, never cut. Empty when the file's time cannot be read.
    static std::string CodigoVerificacao(const std::string& arquivo);
    // The check code of caminho + ".VRN" as the single line of caminho + ".VR1". False when
    // the data file's time cannot be read or the companion cannot be written.
    static bool GravaCodigoVerificacao(const std::string& caminhoSemExtensao);

protected:
    void Inicializa() override;
    void Limpa() override {}
    void CarregaRegistro() override;

private:
    bool Grava(const std::string& sql, const Parametros& parametros);
    TConjuntoPtr Consulta(const std::string& sql, const Parametros& parametros);
};

}  // namespace quil
