/*
 * Builds and reads the "KIND-value" search keys, finds such a key in a result set, checks typed
 * dates, reads the server clock and fills choice lists. All three key builders go through
 * PrimeiraChave, and both ChaveParaLocalizar and LocalizaNoConjunto split a key at its first "-".
 * LocalizaNoConjunto and MontaLista both move the cursor of the result set they receive. Only
 * LocalizaNoConjunto puts it back, and only when nothing matches.
 */
#include "core/TUtilitarios.h"

#include <algorithm>
#include <cmath>

#include "core/TIbxUtils.h"

namespace quil {

namespace {

// The first pair whose value is not blank wins, and its value goes into the key as given. If every
// value is blank the key is empty, which ChaveParaLocalizar reports as not found. Example: a blank
// inscricao and the name "acme" give "RAZAO-ACME".
std::string PrimeiraChave(std::initializer_list<std::pair<const char*, std::string>> campos) {
    for (const auto& [tipo, valor] : campos)
        if (!EmBranco(valor)) return std::string(tipo) + "-" + valor;
    return {};
}

// Rows are numbered from 1 here: recno 3 means First and then two Next calls, so the walk is
// linear in recno.
void VaiParaRegistro(TConjunto& c, int recno, bool eof) {
    c.First();
    for (int i = 1; i < recno; ++i) c.Next();
    if (eof) c.Next();  // on the last row, as it was
}

}  // namespace

std::string ChaveLocalizarEmpresa(std::string_view inscricao, std::string_view razaoSocial, std::string_view pis) {
    return PrimeiraChave({{"INSCRICAO", std::string(inscricao)},
                          {"RAZAO", Maiusculas(razaoSocial)},
                          {"PIS/PASEP", std::string(pis)}});
}

std::string ChaveLocalizarProtocolo(std::string_view protocolo, std::string_view inscricao, std::string_view pis) {
    return PrimeiraChave({{"PROTOCOLO", std::string(protocolo)},
                          {"INSCRICAO", std::string(inscricao)},
                          {"PIS/PASEP", std::string(pis)}});
}

std::string ChaveLocalizarTrabalhador(std::string_view pis, std::string_view nome) {
    return PrimeiraChave({{"PIS/PASEP", std::string(pis)}, {"NOME", Maiusculas(nome)}});
}

TRegLocalizar ChaveParaLocalizar(std::string_view chave) {
    TRegLocalizar r;
    r.chave = std::string(chave);
    r.encontrado = !chave.empty();
    // Only the first "-" splits the key, so "RAZAO-ABC-DEF" gives valor "ABC-DEF". A key without
    // "-" keeps valor empty. Every kind but PIS/PASEP gets 'E', unknown kinds included.
    const size_t traco = chave.find('-');
    const std::string_view tipo = chave.substr(0, traco);
    if (traco != std::string_view::npos) r.valor = std::string(chave.substr(traco + 1));
    r.tipo = tipo == "PIS/PASEP" ? 'F' : 'E';
    return r;
}

bool LocalizaNoConjunto(TConjunto& conjunto, std::string_view chave, bool parcial, const std::string& prefixo,
                        std::string& mensagem) {
    const size_t traco = chave.find('-');
    const std::string_view tipo = chave.substr(0, traco);
    const std::string_view valor = traco == std::string_view::npos ? std::string_view{} : chave.substr(traco + 1);

    const char* campo = nullptr;
    bool numerico = false;
    if (tipo == "INSCRICAO") { campo = "NU_INSCRICAO"; numerico = true; }
    else if (tipo == "PIS/PASEP") { campo = "NU_PIS"; numerico = true; }
    else if (tipo == "RAZAO") campo = "NO_RAZAO_SOCIAL";
    else if (tipo == "NOME") campo = "NO_EMPREGADO";
    else throw ENegocio("Campo não localizado na Coleção.");

    // The value is converted once, before the scan. For the numeric kinds a null field never
    // matches.
    const int64_t numero = numerico ? ParaInteiro64(Digitos(valor)) : 0;
    const std::string texto = numerico ? std::string{} : Maiusculas(valor);
    auto confere = [&]() {
        const TCampo f = conjunto.FieldByName(campo);
        if (numerico) return !f.IsNull() && f.AsInt64() == numero;
        // CHAR columns come padded; the padding is no part of the name
        const std::string atual = Maiusculas(AparaDireita(f.AsString()));
        // The value itself is not trimmed. With parcial, an empty value matches the first row,
        // since every text contains it.
        return parcial ? atual.find(texto) != std::string::npos : atual == texto;
    };

    // The position is saved before the scan moves the cursor, so a miss can restore it. A hit
    // leaves the cursor on the matching row.
    const int inicio = conjunto.RecNo();
    const bool inicioEof = conjunto.Eof();
    mensagem.clear();
    for (conjunto.First(); !conjunto.Eof(); conjunto.Next())
        if (confere()) return true;
    VaiParaRegistro(conjunto, inicio, inicioEof);
    mensagem = prefixo + "0092";
    return false;
}

bool ValidaCampoData(std::string_view texto, const std::string& prefixo, const std::string& codigoVazio,
                     const std::string& codigoInvalido, std::string& mensagem) {
    mensagem.clear();
    const std::string digitos = Digitos(texto);
    if (digitos.empty()) {
        if (codigoVazio.empty()) return true;
        mensagem = prefixo + codigoVazio;
        return false;
    }
    // A date cut short would otherwise pass: its field reads as "no date" without an error.
    const TErroConversao anterior = ErroConversao();
    CampoData(digitos);
    const bool valida = !ErroConversao().Ocorreu() && digitos.size() >= 8;
    ErroConversao() = anterior;  // the screens' check leaves a file reader's register alone
    if (valida) return true;
    mensagem = prefixo + codigoInvalido;
    return false;
}

TDateTime AgoraServidor(TIbxUtils& db, bool comHora) {
    auto r = db.Query("Select current_timestamp AS DATA from rdb$database");
    const TDateTime agora = r->FieldByName("DATA").AsDateTime();
    // Truncating the whole days drops the time of day.
    return comHora ? agora : std::trunc(agora);
}

TConteudoLista MontaLista(TConjunto& conjunto, bool apara, bool primeiroVazio, bool comTodos) {
    TConteudoLista lista;
    // A second column, when present, gives each entry's key; any further columns are ignored.
    const bool temChave = conjunto.ColumnCount() > 1;
    for (conjunto.First(); !conjunto.Eof(); conjunto.Next()) {
        TItemLista item;
        const std::string texto = conjunto.Field(0).AsString();
        item.texto = apara ? std::string(Apara(texto)) : texto;
        if (temChave) {
            item.chave = conjunto.Field(1).AsInt64();
            item.temChave = true;
        }
        lista.itens.push_back(std::move(item));
    }
    // The sort is stable, so rows that differ only in case keep the query's order.
    std::stable_sort(lista.itens.begin(), lista.itens.end(),
                     [](const TItemLista& a, const TItemLista& b) { return Maiusculas(a.texto) < Maiusculas(b.texto); });
    const size_t linhas = lista.itens.size();
    if (primeiroVazio && linhas >= 1) lista.itens.insert(lista.itens.begin(), TItemLista{});
    if (comTodos && linhas > 1) lista.itens.insert(lista.itens.begin(), TItemLista{"Todos", 0, false});
    if (lista.itens.size() == 1) lista.selecionado = 0;
    return lista;
}

}  // namespace quil
