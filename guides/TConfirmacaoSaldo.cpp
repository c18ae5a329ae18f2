/*
 * Shows the pending accounts of a balance load as table rows and writes the marked ones on
 * "&Salvar". It works on the caller's vector by reference, so marks made here reach
 * GravaContasConfirmadas and the caller alike.
 */
#include "guides/TConfirmacaoSaldo.h"

#include <cstdio>

#include "core/Formatacao.h"
#include "core/TUtilitarios.h"

namespace quil {

TConfirmacaoSaldo::TConfirmacaoSaldo(TIbxUtils& db, TArvore& arvore, std::vector<TContaCarregada>& contas)
    : db_(db), arvore_(arvore), contas_(contas) {}

const std::vector<std::string>& TConfirmacaoSaldo::Colunas() {
    static const std::vector<std::string> c{"Inscrição", "PIS/PASEP", "Nome", "Admissão", "Categoria", ""};
    return c;
}

std::vector<std::string> TConfirmacaoSaldo::Linha(int i) const {
    const TContaCarregada& c = contas_[static_cast<size_t>(i)];
    char pis[24], categoria[8];
    // Zero-padded: PIS 123 shows as "00000000123", category 5 as "05".
    std::snprintf(pis, sizeof pis, "%011lld", static_cast<long long>(c.Pis));
    std::snprintf(categoria, sizeof categoria, "%02d", c.Categoria);
    // The name from the loaded record comes first; the registry's name is used when that one is
    // empty.
    const std::string nome = c.NomeRegistro.empty() ? c.NomeCadastro : c.NomeRegistro;
    return {FormataInscricao(c.TipoInscricao, c.Inscricao), FormataPIS(pis), nome, DataTela(c.Admissao), categoria,
            c.Marcada ? "X" : ""};
}

void TConfirmacaoSaldo::MarcaTodas(bool marcada) {
    for (auto& c : contas_) c.Marcada = marcada;
}

TConfirmacaoSaldo::Desfecho TConfirmacaoSaldo::Salva(const std::function<bool(const std::string&)>& confirma) {
    bool alguma = false;
    for (const auto& c : contas_) alguma = alguma || c.Marcada;
    if (!alguma) return Desfecho::NadaMarcado;
    // The question is asked only when some account is marked. salvo_ takes whatever
    // GravaContasConfirmadas returns.
    if (!confirma(kPergunta)) return Desfecho::NaoConfirmado;
    salvo_ = GravaContasConfirmadas(db_, arvore_, contas_);
    return Desfecho::Salvo;
}

}  // namespace quil
