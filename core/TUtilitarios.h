#pragma once
// The shared rules of the system: check digits and name rules (Validacao.h), conversions,
// amounts, masks and SQL literal texts (Formatacao.h), the Windows-1252 edge (CodigoPagina.h),
// and here the search keys of the search windows, the lookup of a key in a result set, the
// date-field check of the screens, the server clock and the contents of choice lists.
// Everything is a plain function: nothing here shows a dialog; where a message is due the
// function answers its code and the caller shows it.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/CodigoPagina.h"
#include "core/Datas.h"
#include "core/Formatacao.h"
#include "core/TConjunto.h"
#include "core/TNegocio.h"  // ENegocio
#include "core/Validacao.h"

namespace quil {

class TIbxUtils;

// --- Search keys ---
// A search window answers "KIND-value": INSCRICAO, RAZAO, PIS/PASEP, PROTOCOLO or NOME.

struct TRegLocalizar {
    bool encontrado = false;
    char tipo = 'E';    // 'E' employer, 'F' worker (kind PIS/PASEP)
    std::string chave;  // the whole key
    std::string valor;  // what follows the first "-"
};

// Employer window: registration number as typed, else company name in upper case, else PIS.
std::string ChaveLocalizarEmpresa(std::string_view inscricao, std::string_view razaoSocial, std::string_view pis);
// Protocol window: protocol, else registration number, else PIS.
std::string ChaveLocalizarProtocolo(std::string_view protocolo, std::string_view inscricao, std::string_view pis);
// Worker window: PIS, else name in upper case.
std::string ChaveLocalizarTrabalhador(std::string_view pis, std::string_view nome);
// Empty key: not found.
TRegLocalizar ChaveParaLocalizar(std::string_view chave);

// Moves the result set to the first row matching the key: INSCRICAO → NU_INSCRICAO and
// PIS/PASEP → NU_PIS compared as numbers; RAZAO → NO_RAZAO_SOCIAL and NOME → NO_EMPREGADO
// compared in upper case (parcial: the field contains the value). Not found: the set goes back
// to the row it was on, mensagem gets prefixo + "0092" (information) and the answer is false.
// Any other kind throws ENegocio("Campo não localizado na Coleção.").
bool LocalizaNoConjunto(TConjunto& conjunto, std::string_view chave, bool parcial, const std::string& prefixo,
                        std::string& mensagem);

// A date typed on a screen. With digits: a complete valid date, else mensagem gets
// prefixo + codigoInvalido (error) and the answer is false. Without digits: true when
// codigoVazio is empty, else mensagem gets prefixo + codigoVazio and false.
bool ValidaCampoData(std::string_view texto, const std::string& prefixo, const std::string& codigoVazio,
                     const std::string& codigoInvalido, std::string& mensagem);

// The database server's current timestamp (comHora) or its date.
TDateTime AgoraServidor(TIbxUtils& db, bool comHora);

// --- Choice lists ---
// What a choice list shows, built from a query result: the first column (trimmed when
// apara), the second column, when present, as the entry's integer key; sorted once without
// regard to case; an empty first entry (primeiroVazio, at least one row); "Todos" first
// (comTodos, more than one row). A list of exactly one entry has it selected.

struct TItemLista {
    std::string texto;
    int64_t chave = 0;
    bool temChave = false;
};

struct TConteudoLista {
    std::vector<TItemLista> itens;
    int selecionado = -1;
};

TConteudoLista MontaLista(TConjunto& conjunto, bool apara, bool primeiroVazio, bool comTodos);

}  // namespace quil
