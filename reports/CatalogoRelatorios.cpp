/*
 * Keeps one process-wide table of reports keyed by name: registering under a name already present
 * replaces its description, and lookups answer pointers into the table.
 */
#include "reports/CatalogoRelatorios.h"

#include <algorithm>

namespace quil {

namespace {

// A function-local static is built on first call, so registrations made by static objects in other
// source files work whatever order they are initialised in.
std::map<std::string, TDescricaoRelatorio>& Catalogo() {
    static std::map<std::string, TDescricaoRelatorio> catalogo;
    return catalogo;
}

}  // namespace

std::string TFiltrosRelatorio::Valor(const std::string& nome, const std::string& padrao) const {
    const auto it = opcoes.find(nome);
    // A switch given alone holds one empty value, so it answers "" rather than the default.
    return it == opcoes.end() || it->second.empty() ? padrao : it->second.back();
}

std::vector<std::string> TFiltrosRelatorio::Valores(const std::string& nome) const {
    const auto it = opcoes.find(nome);
    return it == opcoes.end() ? std::vector<std::string>{} : it->second;
}

void RegistraRelatorio(TDescricaoRelatorio descricao) {
    auto nome = descricao.nome;
    Catalogo()[nome] = std::move(descricao);
}

std::vector<const TDescricaoRelatorio*> Relatorios() {
    std::vector<const TDescricaoRelatorio*> lista;
    // std::map iterates by key, so the list comes out sorted by name.
    for (const auto& [nome, d] : Catalogo()) lista.push_back(&d);
    return lista;
}

const TDescricaoRelatorio* ProcuraRelatorio(const std::string& nome) {
    const auto it = Catalogo().find(nome);
    return it == Catalogo().end() ? nullptr : &it->second;
}

}  // namespace quil
