/*
 * Lists the files waiting in the mailbox for one received-file kind, fetches a chosen one, hands
 * its text to a loader the caller supplies, and removes it afterwards by the kind's rule.
 * CarregaDisponiveis fills arquivos_, and Importa and Exclui both index that list by row, so a
 * listing must come first. The certificate check runs again at the start of every listing and
 * every fetch. The DesfechoCarga overloads reduce each loader's result to one Carregado flag,
 * which RemoveAposCarga reads to decide on removal.
 */
#include "guides/TArquivosDisponiveis.h"

#include <charconv>

#include "files/TTarefaChaveIdentificacao.h"
#include "guides/TTarefaCargaSaldo.h"
#include "guides/TTarefaRetornoGuia.h"
#include "registry/TResponsavel.h"
#include "transmission/TCertificado.h"
#include "transmission/TRetornoConectividade.h"

namespace quil {

// Any other kind, krReenvioRejeitado included, maps to empty, which makes CarregaDisponiveis
// answer Nenhum without asking the component.
std::string TipoCaixaRecebido(int tipo) {
    switch (tipo) {
    case krSaldo: return "GRS";
    case krChave: return "GRR";
    case krGuias: return "GRP";
    default: return {};
    }
}

TDesfechoCarga DesfechoCarga(const TResultadoRetornoGuia& r) {
    // A rejected-resend answer ends without Sucesso; it counts as loaded once every rejection
    // was recorded (no refusal code, nothing escaped).
    const bool rejeicoesGravadas = r.Rejeitado && r.Resultado.empty() && r.Erro.empty();
    // A cancel always wins: a cancelled load is never Carregado, even when Sucesso is set.
    return {!r.Cancelado && (r.Sucesso || rejeicoesGravadas)};
}

TDesfechoCarga DesfechoCarga(const TResultadoCargaSaldo& r) { return {r.Sucesso && !r.Cancelado}; }

TDesfechoCarga DesfechoCarga(const TTarefaChaveIdentificacao& t) {
    // A message code left in Resultado counts as not loaded, even when Sucesso is set.
    return {t.Sucesso && !t.Cancelado && t.Resultado.empty()};
}

bool RemoveAposCarga(int tipo, const TDesfechoCarga& desfecho) {
    switch (tipo) {
    case krGuias:
    case krChave: return desfecho.Carregado;
    default: return false;  // balance files stay: the user may load them again
    }
}

TArquivosDisponiveis::TArquivosDisponiveis(IConectividade& conectividade, int tipo, int32_t tipoInscricao,
                                           int64_t inscricao)
    : conectividade_(conectividade), tipo_(tipo), tipoInscricao_(tipoInscricao), inscricao_(inscricao) {}

bool TArquivosDisponiveis::Responsavel(TIbxUtils& db, int32_t& tipoInscricao, int64_t& inscricao,
                                       std::string& codigo) {
    // Outputs are reset first, so every false return leaves them at zero.
    tipoInscricao = 0;
    inscricao = 0;
    codigo.clear();
    TResponsavel r(db);
    if (!r.CarregaResponsavel()) {
        // The responsible party's own code is passed on; "0144" stands in when it gave none.
        codigo = r.CodigoMensagem().empty() ? "0144" : r.CodigoMensagem();
        return false;
    }
    // Type 0 means no registered party: false with codigo left empty.
    if (r.TipoInscricao == 0) return false;
    tipoInscricao = r.TipoInscricao;
    inscricao = r.NumeroInscricao();
    return true;
}

bool TArquivosDisponiveis::ConfereCertificado(std::string& codigo) {
    return TCertificado::Confere(conectividade_, tipoInscricao_, inscricao_, codigo);
}

TArquivosDisponiveis::Listagem TArquivosDisponiveis::CarregaDisponiveis() {
    // Both are cleared up front, so every early return leaves the list empty.
    arquivos_.clear();
    codigo_.clear();
    if (!ConfereCertificado(codigo_)) return Listagem::Certificado;
    const std::string caixa = TipoCaixaRecebido(tipo_);
    if (caixa.empty()) return Listagem::Nenhum;
    std::vector<TArquivoDisponivel> lista;
    const int32_t retorno = conectividade_.ConsultarQUIL(lista, caixa, 2, CaixaEntrada);
    const TResultadoMensagem r = TRetornoConectividade::Consulta(retorno);
    // Nenhum is tested before Sucesso, so an answer of "nothing waits" never sets a code.
    if (r.Nenhum) return Listagem::Nenhum;
    if (!r.Sucesso) {
        codigo_ = r.Codigo;
        return Listagem::Falha;
    }
    // An answer 0 without rows means nothing waits, as 999 does.
    if (lista.empty()) return Listagem::Nenhum;
    arquivos_ = std::move(lista);
    return Listagem::Arquivos;
}

int32_t TArquivosDisponiveis::IdentificadorNumerico(const std::string& texto) {
    int32_t v = 0;
    const auto [p, ec] = std::from_chars(texto.data(), texto.data() + texto.size(), v);
    // The whole text must parse: "12a", an empty text or an out-of-range number all give 0.
    return ec == std::errc() && p == texto.data() + texto.size() ? v : 0;
}

TArquivosDisponiveis::TImportacao TArquivosDisponiveis::Importa(size_t linha, const Carregador& carrega) {
    using D = TImportacao::Desfecho;
    TImportacao r;
    // A blank or empty file name counts as no file. desfecho stays SemArquivo with "0263".
    if (linha >= arquivos_.size() || arquivos_[linha].Nome.find_first_not_of(' ') == std::string::npos) {
        r.Codigo = "0263";
        return r;
    }
    // The row is copied, so the fetch and the loader keep its values whatever later happens to
    // arquivos_.
    const TArquivoDisponivel arquivo = arquivos_[linha];
    if (!ConfereCertificado(r.Codigo)) {
        r.desfecho = D::Certificado;
        return r;
    }
    const int32_t id = IdentificadorNumerico(arquivo.Identificador);
    std::string texto;
    const TResultadoMensagem obtido = TRetornoConectividade::Obtencao(conectividade_.ObterArqMsgQUIL(id, texto, CaixaEntrada));
    if (!obtido.Sucesso) {
        r.desfecho = D::NaoObtido;
        r.Codigo = obtido.Codigo;
        return r;
    }
    // The generation date comes from the listing's text, not from the file.
    const TDesfechoCarga carga = carrega(texto, TRetornoConectividade::LeDataHora(arquivo.DataGeracao));
    r.desfecho = carga.Carregado ? D::Carregado : D::NaoCarregado;
    // The component's answer is only told, never acted on: the file simply stays listed.
    if (RemoveAposCarga(tipo_, carga)) r.Removido = conectividade_.ExcluirQUIL(id, CaixaEntrada) == 0;
    return r;
}

bool TArquivosDisponiveis::Exclui(size_t linha) {
    if (linha >= arquivos_.size()) return false;
    // The component's answer is ignored: true only says the row existed.
    conectividade_.ExcluirQUIL(IdentificadorNumerico(arquivos_[linha].Identificador), CaixaEntrada);
    return true;
}

}  // namespace quil
