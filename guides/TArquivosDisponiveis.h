#pragma once
// The mailbox work behind the received-files screen and "quilctl receber": what waits for one
// kind of file, fetching one, handing its text to the loader of its kind and taking it out of
// the mailbox by that kind's rule. It shows nothing: callers supply the loader (the background
// job with its finishing step, or a printed outcome) and show the message codes it leaves.
//
// The certificate in use must belong to the responsible party before anything is listed or
// fetched; the check runs again on every listing and every fetch, so no caller can skip it.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/Datas.h"
#include "transmission/IConectividade.h"

namespace quil {

class TIbxUtils;
class TTarefaChaveIdentificacao;
struct TResultadoCargaSaldo;
struct TResultadoRetornoGuia;

// Kinds of received file (the job kinds of the background loaders).
inline constexpr int krSaldo = 2;
inline constexpr int krChave = 3;
inline constexpr int krGuias = 4;
inline constexpr int krReenvioRejeitado = 5;  // arrives among the processed guides: lists nothing

// Mailbox kind of a received-file kind: "GRS", "GRR", "GRP"; empty for any other.
std::string TipoCaixaRecebido(int tipo);

// How a load ended, as far as the mailbox cares.
struct TDesfechoCarga {
    // Loaded; for a rejected-resend answer, its rejections recorded.
    bool Carregado = false;
};

TDesfechoCarga DesfechoCarga(const TResultadoRetornoGuia& r);
TDesfechoCarga DesfechoCarga(const TResultadoCargaSaldo& r);
TDesfechoCarga DesfechoCarga(const TTarefaChaveIdentificacao& t);

// Whether an import takes the file out of the mailbox: processed guides and identification
// keys once loaded (a failed load leaves the file for another try); balance files never.
bool RemoveAposCarga(int tipo, const TDesfechoCarga& desfecho);

class TArquivosDisponiveis {
public:
    using Carregador = std::function<TDesfechoCarga(const std::string& texto, TDateTime geracao)>;

    // tipoInscricao, inscricao: the responsible party the certificate must belong to.
    TArquivosDisponiveis(IConectividade& conectividade, int tipo, int32_t tipoInscricao, int64_t inscricao);

    // The responsible party's registration from the database. False when there is none (codigo
    // empty) or the database failed (codigo "0144", the error logged).
    static bool Responsavel(TIbxUtils& db, int32_t& tipoInscricao, int64_t& inscricao, std::string& codigo);

    int Tipo() const { return tipo_; }

    enum class Listagem {
        Arquivos,     // at least one file waits
        Nenhum,       // nothing of this kind (999, or a kind that lists nothing)
        Falha,        // the component could not list: "0259"
        Certificado,  // the certificate is missing ("0261") or another establishment's ("0380")
    };
    // `CarregaDisponiveis`: the waiting files of the kind, in the component's order. The list is
    // emptied on anything but Arquivos.
    Listagem CarregaDisponiveis();
    const std::vector<TArquivoDisponivel>& Arquivos() const { return arquivos_; }
    // Message code of the last listing ("0259", "0261", "0380"); empty after Arquivos or Nenhum.
    const std::string& Codigo() const { return codigo_; }

    struct TImportacao {
        enum class Desfecho {
            SemArquivo,   // no such row, or a row without a file name: "0263"
            Certificado,  // "0261" or "0380"
            NaoObtido,    // the component did not hand the file over: "0261" or "0262"
            Carregado,    // the loader loaded it
            NaoCarregado, // the loader refused it or failed (it reported why)
        };
        Desfecho desfecho = Desfecho::SemArquivo;
        std::string Codigo;     // message code of the first three outcomes
        bool Removido = false;  // taken out of the mailbox (the component said so)
    };
    // Fetches the file of a listed row, loads it and removes it by the kind's rule.
    TImportacao Importa(size_t linha, const Carregador& carrega);

    // Takes the file of a listed row out of the mailbox (the user confirmed); false when there
    // is no such row.
    bool Exclui(size_t linha);

    // The row's identifier as the component takes it: 0 when it is not a number.
    static int32_t IdentificadorNumerico(const std::string& texto);

private:
    bool ConfereCertificado(std::string& codigo);

    IConectividade& conectividade_;
    int tipo_;
    int32_t tipoInscricao_;
    int64_t inscricao_;
    std::vector<TArquivoDisponivel> arquivos_;
    std::string codigo_;
};

}  // namespace quil
