#pragma once
// Findings of imports, file generation, closing and the consistency pass, kept in
// QMDTBG18_INCONSISTENCIA_ARQUIVO so the reports can list them after the work has ended.
#include <set>
#include <string>

#include "core/TNegocio.h"

namespace quil {

// File kinds under which findings are kept.
enum NumeroArquivo : int {
    naFolha = 1, naCargaSaldo = 2, naRescisao = 3, naChaveIdentificacao = 4, naGuiaProcessada = 5
};

// Whose a finding is: the responsible party, the employer and the link, as texts the way the
// file or the registry gave them.
struct TOrigemInconsistencia {
    std::string tipoResponsavel, inscricaoResponsavel, nomeResponsavel;
    std::string tipoEmpresa, inscricaoEmpresa, nomeEmpresa;
    std::string pis, categoria;
    std::string admissao;  // "ddmmyyyy"
    std::string nomeEmpregado;
};

class TInconsistencia : public TNegocio {
public:
    TInconsistencia();
    explicit TInconsistencia(TIbxUtils& db);
    ~TInconsistencia() override;

    int NumeroInconsistencia = 0;
    int NumeroMensagem = 0;
    int NumeroArquivoErro = 0;
    std::string CodigoRegistro;
    int LinhaErro = 0;
    std::string ConteudoCampo;
    std::string TipoInscricaoResponsavel, InscricaoResponsavel, RazaoSocialResponsavel;
    std::string TipoInscricaoEmpresa, InscricaoEmpresa, RazaoSocialEmpresa;
    std::string Pis;
    std::string DataAdmissao;  // "ddmmyyyy"
    std::string Categoria;
    std::string NomeEmpregado;
    std::string DescricaoMensagem;  // filled by the lists
    std::string FiltroArquivo;      // kind selected by the lists

    // The insert statement to prepare once per job, with its own transaction
    // (TIbxUtils::PreparaComTransacaoPropria) so that findings survive the job's rollback.
    static const char* SqlInclusao();

    // 1 written, 396 message number unknown (nothing written), 0 database error.
    int Inclui(TComando* comando = nullptr);
    bool ExcluiPorArquivo();
    bool ListaPorArquivo();
    bool ListaFolha();
    bool ListaCargaSaldo();
    bool ListaFechamento();  // true when at least one row was found
    bool ListaChaveIdentificacao();
    bool ListaGuiaProcessada();

    // Copies whose the finding is into the fields.
    void DefineOrigem(const TOrigemInconsistencia& origem);
    bool RegistraFechamento(const std::string& codigoMensagem, const TOrigemInconsistencia& origem);

    // "ddmmyyyy" → date; NullDate when blank, all zeros or not a real day.
    static TDateTime DataAdmissaoDeTexto(const std::string& ddmmaaaa);
    // Exactly 70 characters: cut after 70, blanks on the right.
    static std::string ConteudoFixo(const std::string& conteudo);

    void Reinicia() { Inicializa(); }

protected:
    void Inicializa() override;
    void Limpa() override {}
    void CarregaRegistro() override;

private:
    bool MensagemExiste(int numero);
    std::set<int> mensagens_;
    bool mensagensLidas_ = false;
};

// Deletes the findings of one file kind.
bool LimpaInconsistenciasArquivo(int numeroArquivo);
bool LimpaInconsistenciasArquivo(TIbxUtils& db, int numeroArquivo);

}  // namespace quil
