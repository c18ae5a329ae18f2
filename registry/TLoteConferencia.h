#pragma once
// What the consistency pass reads besides the links it walks: one employer at a time the
// links' workers, their termination rows, the employer and each link's latest balance
// complement; once, the earliest admission of every PIS. A few queries per employer take the
// place of several per link. The link asks here first (TVinculo::ValidaVinculos lends it); a link whose
// rows are not in the batch reads its own, as outside the pass.
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/Datas.h"
#include "registry/ChaveVinculo.h"

namespace quil {

class TEmpresa;
class TIbxUtils;
class TRescisao;
class TTabelasReferencia;
class TTrabalhador;
class TVinculo;

class TLoteConferencia {
public:
    // dono: the link object whose rows the pass walks; the termination rows are lent to it.
    explicit TLoteConferencia(TVinculo& dono);
    ~TLoteConferencia();
    TLoteConferencia(const TLoteConferencia&) = delete;
    TLoteConferencia& operator=(const TLoteConferencia&) = delete;

    // Reads the batch of an employer now (Posiciona does when it needs another).
    void CarregaEmpregador(int tipo, int64_t numero);
    // Whether most links of the batch have a stored flag other than "N" (as after a restore):
    // one statement clearing them all costs less than writing them one by one.
    bool MaioriaForaDeN() const { return maioriaForaDeN_; }

    // Stands on the link of the key, reading its employer's batch when that is not the one
    // held. Quickest when the links come in key order, as every link list is loaded. A database
    // error raises EBancoDados.
    void Posiciona(const ChaveVinculo& chave);

    // The rows of the link of the key when the batch stands on it and has them; else null.
    TTrabalhador* Trabalhador(const ChaveVinculo& chave);
    TRescisao* Rescisao(const ChaveVinculo& chave);
    TEmpresa* Empresa(const ChaveVinculo& chave);

    // Whether the batch knows the latest competence (yyyymm) of the link's balance complements
    // (empty: none): it does for the links of the employer it holds.
    bool UltimaCompetenciaComplemento(const ChaveVinculo& chave, std::optional<int>& competencia) const;
    // The earliest admission stored for a PIS (NullDate: none); true, or a database error.
    bool PrimeiraAdmissaoPis(int64_t pis, TDateTime& admissao);
    // Whether the link's stored flag and state are already what the pass writes for it.
    bool ValidacaoGravada(const ChaveVinculo& chave, bool inconsistente);

private:
    bool EmTrabalhador(const ChaveVinculo& chave) const { return temTrabalhador_ && chave == atual_; }
    bool EmRescisao(const ChaveVinculo& chave) const { return temRescisao_ && chave == atual_; }

    TVinculo& dono_;
    TIbxUtils& db_;
    const TTabelasReferencia* tabelas_;
    bool temEmpresa_ = false;
    int tipo_ = 0;
    int64_t numero_ = 0;
    std::unique_ptr<TEmpresa> empresa_;
    std::unique_ptr<TTrabalhador> trabalhadores_;
    std::unique_ptr<TRescisao> rescisoes_;
    ChaveVinculo atual_;
    bool temTrabalhador_ = false;
    bool temRescisao_ = false;
    int colunaValidacao_ = -1;
    bool maioriaForaDeN_ = false;
    std::unordered_map<ChaveVinculo, int> complementos_;
    bool admissoesLidas_ = false;
    std::vector<std::pair<int64_t, TDateTime>> primeirasAdmissoes_;  // by PIS
};

}  // namespace quil
