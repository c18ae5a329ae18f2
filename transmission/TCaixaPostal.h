#pragma once
// The local mailbox that stands in for the fund operator's service. The program reaches it
// through TConectividadeLocal; the operator_fgts tool plays the other side on the same folder.
//
// Layout under the connectivity folder:
//   caixa/enviados/<protocol without dots>/  arquivo.dat, companheiro.vr1 (when sent), envio.txt,
//                                            resposta.<GRS|GRR|GRP> (once the operator answered)
//   caixa/entrada/<GRS|GRR|GRP>/             <id>.dat (the text), <id>.txt (nome=, data=)
//   caixa/entrada/.sequencia                 last identifier handed out
//   certificado.txt                          the 26-character certificate text
//   forcar/<Operacao>                        a result code the next call of that operation answers
//
// Both sides may work at the same time: files appear by renaming a finished temporary file,
// and identifiers are handed out under a file lock. Nothing read from the folder is ever used
// as a path: identifiers are parsed as integers, protocols checked against their alphabet,
// and sub-folders and files are opened without following symbolic links.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quil {

struct TEnvioRegistrado {
    std::string Protocolo;    // with dots, as handed to the sender
    std::string DataEnvio;    // "dd/mm/yyyy HH:NN:SS"
    std::string Tipo;         // "GER", "GES", "GEP"
    std::string Sistema;
    std::string NomeArquivo;  // name of the sent file, for display only
    uint64_t Tamanho = 0;
    bool Companheiro = false;  // a ".VR1" companion came with it
    std::vector<std::string> Respostas;  // kinds of return file the operator already answered it with
};

struct TArquivoEntrada {
    int32_t Identificador = 0;
    std::string Tipo;         // "GRS", "GRR", "GRP"
    std::string Nome;         // for display only
    std::string DataGeracao;  // "dd/mm/yyyy", empty when the record holds none that is valid
};

class TCaixaPostal {
public:
    enum class Resultado { Ok, NaoEncontrado, Falha };

    explicit TCaixaPostal(std::string pasta);
    const std::string& Pasta() const { return pasta_; }
    // The connectivity folder is set and is a folder.
    bool Existe() const;

    // Sending side: stores a copy of the file, and of its ".VR1" companion when one lies
    // beside it, under a new protocol. Falha with a Portuguese reason in erro.
    Resultado RegistraEnvio(const std::string& arquivo, const std::string& tipo,
                            const std::string& sistema, TEnvioRegistrado& envio, std::string& erro);
    // Everything sent, oldest first.
    std::vector<TEnvioRegistrado> Enviados() const;
    // The sent file (or its companion) of a protocol given with or without dots.
    Resultado LeEnviado(const std::string& protocolo, bool companheiro, std::string& conteudo) const;

    // Whether the operator already answered the protocol with a return file of that kind.
    bool Respondido(const std::string& protocolo, const std::string& tipoRetorno) const;
    // The operator answers a sent protocol: deposits the return file and marks the protocol as
    // answered with that kind. The mark is taken before the deposit and cannot be taken twice,
    // so two operators at work never answer the same file twice; without repetir a protocol
    // already answered with that kind is refused (false, reason in erro).
    bool Responde(const std::string& protocolo, const std::string& tipoRetorno, const std::string& conteudo,
                  const std::string& nome, const std::string& dataGeracao, bool repetir, int32_t& identificador,
                  std::string& erro);

    // Receiving side: the operator drops a return file; answers its identifier.
    bool Deposita(const std::string& tipo, const std::string& conteudo, const std::string& nome,
                  const std::string& dataGeracao, int32_t& identificador, std::string& erro);
    // Waiting files of one kind, by identifier. Falha when the kind is unknown or the folder
    // cannot be read.
    Resultado ListaEntrada(const std::string& tipo, std::vector<TArquivoEntrada>& lista) const;
    bool TemEntrada() const;
    Resultado LeEntrada(int32_t identificador, std::string& conteudo) const;
    Resultado ExcluiEntrada(int32_t identificador);

    bool LeCertificado(std::string& texto) const;
    bool GravaCertificado(const std::string& texto, std::string& erro);
    bool RemoveCertificado();

    // The next call of the operation answers codigo without doing anything else.
    bool ForcaResultado(const std::string& operacao, int32_t codigo, std::string& erro);
    // Takes (and removes) the forced code of an operation, if one is waiting.
    std::optional<int32_t> ConsomeResultadoForcado(const std::string& operacao);

    static bool TipoEnvioValido(const std::string& tipo);
    static bool TipoEntradaValido(const std::string& tipo);
    static const std::vector<std::string>& TiposEntrada();
    static bool OperacaoValida(const std::string& operacao);
    static const std::vector<std::string>& Operacoes();
    // A display name: UTF-8, no control characters, no path separators, at most 255 bytes.
    static bool NomeValido(const std::string& nome);
    // 26 printable ASCII characters.
    static bool CertificadoValido(const std::string& texto);
    // "dd/mm/yyyy" naming a real day.
    static bool DataValida(const std::string& texto);
    // The protocol without dots when it is 32 upper-case letters or digits; empty otherwise.
    static std::string NormalizaProtocolo(const std::string& protocolo);
    static std::string ProtocoloComPontos(const std::string& semPontos);

private:
    std::string pasta_;
};

}  // namespace quil
