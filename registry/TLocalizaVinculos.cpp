/*
 * Opens a cursor over workers joined with their links, filtered by name or by PIS and sorted by
 * kOrdem, and hands its rows out in batches through Proximos.
 */
#include "registry/TLocalizaVinculos.h"

#include "core/Formatacao.h"
#include "core/Validacao.h"
#include "registry/TEstabelecimento.h"

namespace quil {

namespace {

// Only what a result row shows and the key it hands back: the engine sorts narrow rows.
const std::string kSelect =
    "SELECT TRIM(EMPREGADO.NO_EMPREGADO) AS NO_EMPREGADO, " + ColunasChaveVinculo("VINCULO") +
    " FROM QMDTBG03_EMPREGADO EMPREGADO JOIN QMDTBG04_VINCULO_EMPREGATICIO VINCULO "
    "ON VINCULO.NU_PIS = EMPREGADO.NU_PIS ";
const char* const kOrdem =
    " ORDER BY EMPREGADO.NO_EMPREGADO, EMPREGADO.NU_PIS, VINCULO.NU_TIPO_INSO_EMPRA, VINCULO.NU_INSCRICAO, "
    "VINCULO.DT_ADMISSAO_VINCULO, VINCULO.NU_CATEGORIA";

}  // namespace

void TLocalizaVinculos::PorNome(const std::string& nome) {
    cursor_.reset();
    // The name is escaped and wrapped in % on both sides, so it matches anywhere: "SILVA" finds
    // "DA SILVA".
    cursor_ = db_.AbreCursor(std::string(kSelect) + "WHERE EMPREGADO.NO_EMPREGADO LIKE ? ESCAPE '\\'" + kOrdem,
                             {"%" + EscapaLike(nome) + "%"});
}

void TLocalizaVinculos::PorPis(const std::string& pis) {
    cursor_.reset();
    const std::string_view digitos = Apara(pis);
    // A number of at most 18 digits fits in a 64-bit integer. When the check fails no cursor is
    // opened, so Fim is true and Proximos answers empty.
    if (digitos.empty() || digitos.size() > 18 || !SoDigitos(digitos)) return;
    cursor_ = db_.AbreCursor(std::string(kSelect) + "WHERE EMPREGADO.NU_PIS = ?" + kOrdem,
                             {static_cast<long long>(ParaInteiro64(digitos))});
}

std::vector<TVinculoLocalizado> TLocalizaVinculos::Proximos(int quantidade) {
    std::vector<TVinculoLocalizado> r;
    if (Fim()) return r;
    auto linhas = cursor_->Proximas(quantidade);
    r.reserve(linhas->RecordCount());
    for (linhas->First(); !linhas->Eof(); linhas->Next()) {
        TVinculoLocalizado v;
        v.Nome = linhas->Field(0).AsString();
        // Column 0 is the name; the key's columns start at 1, in the order kSelect lists them.
        v.Chave = LeChaveVinculo(*linhas, 1);
        r.push_back(std::move(v));
    }
    return r;
}

}  // namespace quil
