/*
 * Reads and writes the rows of the registration-change table and applies the user's decision on a
 * reported name. Lists load through the base class, with the SELECT and FROM clauses set in
 * Inicializa, and CarregaRegistro copies each current row into the text fields. Inclui, Altera and
 * Exclui build their statements from those fields: Numero checks each numeric text before it is
 * bound, and Escreve turns a refusal or a database failure into a message code and false.
 * NomeConfere, ExisteAlteracaoNome and ConfirmaNome let their errors reach the caller, and
 * ConfirmaNome works from its arguments rather than the fields.
 */
#include "registry/TAlteracaoCadastral.h"

#include <functional>
#include <stdexcept>

#include <QString>

#include "core/Formatacao.h"
#include "core/TMensagens.h"
#include "core/Validacao.h"
#include "registry/TTrabalhador.h"

namespace quil {

namespace {

// kChave names the five key columns with no alias, in the same order as Chave and as the key
// fields bound in Altera and ExisteAlteracaoNome.
constexpr const char* kTabela = "QMDTBG05_ALTERACAO_CADASTRAL";
constexpr const char* kChave =
    "NU_TIPO_INSO_EMPRA = ? AND NU_INSCRICAO = ? AND NU_PIS = ? AND NU_CATEGORIA = ? AND DT_ADMISSAO_VINCULO = ?";

// A field of the record that is not a number: a refusal ("0011"), not a database failure.
struct ECampoNumerico : std::invalid_argument {
    using std::invalid_argument::invalid_argument;
};

// A numeric field held as text: blank binds NULL; anything but digits is refused before
// it reaches a statement.
Parametro Numero(const std::string& texto) {
    const std::string_view t = Apara(texto);
    if (t.empty()) return Parametro::Nulo();
    // A limit of 18 digits keeps every accepted value below 10^18, which fits in a signed 64-bit
    // integer. A 19-digit text is refused even when its value would fit. A text of digits only,
    // such as "0406", binds the number 406.
    if (!SoDigitos(t) || t.size() > 18) throw ECampoNumerico("campo numérico inválido: " + texto);
    return Parametro(static_cast<long long>(ParaInteiro64(t)));
}

// The values follow the placeholder order of kChave and of the WHERE clause in CarregaPorVinculo.
Parametros Chave(int tipo, int64_t numero, int64_t pis, int categoria, TDateTime admissao) {
    return {tipo, static_cast<long long>(numero), static_cast<long long>(pis), categoria, Parametro::Data(admissao)};
}

// Upper case over the whole alphabet (a reported "João" equals a registered "JOÃO"); the
// padding of a fixed-width field does not count.
std::string Maiusculas(std::string_view s) {
    // Only trailing padding is dropped, so leading blanks still count. The bytes are read as
    // UTF-8, and QString upper-cases the letters outside ASCII as well.
    const std::string_view t = AparaDireita(s);
    return QString::fromUtf8(t.data(), static_cast<qsizetype>(t.size())).toUpper().toStdString();
}

}  // namespace

TAlteracaoCadastral::TAlteracaoCadastral() { Inicializa(); }

TAlteracaoCadastral::TAlteracaoCadastral(TIbxUtils& db) : TNegocio(db) { Inicializa(); }

TAlteracaoCadastral::~TAlteracaoCadastral() { Limpa(); }

void TAlteracaoCadastral::Inicializa() {
    // Only the column list and the FROM clause are set here. Each load supplies its own WHERE and
    // ORDER BY text, which is why those texts use the alias ALTCAD.
    DefineClausulas(
        "SELECT ALTCAD.NU_TIPO_INSO_EMPRA, ALTCAD.NU_INSCRICAO, ALTCAD.NU_PIS, ALTCAD.NU_CATEGORIA, "
        "ALTCAD.DT_ADMISSAO_VINCULO, ALTCAD.NU_TIPO_ALTERACAO, ALTCAD.NU_EMPREGADO_KORVA_ALT_CDSTL, "
        "ALTCAD.DE_CONTEUDO_ANTERIOR, ALTCAD.IC_CONFIRMACAO, ALTCAD.NU_EMPRESA_KORVA_ALT_CADASTRAL",
        "FROM QMDTBG05_ALTERACAO_CADASTRAL ALTCAD");
    // Starts the object with empty fields, in the same state as before any load.
    LimpaCampos();
}

// Each list calls this before its query, so an empty result leaves no values behind from an
// earlier row.
void TAlteracaoCadastral::LimpaCampos() {
    TipoInscricao.clear();
    Inscricao.clear();
    Pis.clear();
    Categoria.clear();
    DataAdmissao = NullDate;
    TipoAlteracao.clear();
    ConteudoAnterior.clear();
    Confirmacao.clear();
    EmpresaKorva.clear();
    EmpregadoKorva.clear();
}

// Once the worker is released, the next call to Trabalhador creates a new one for the PIS of
// whatever row is current then.
void TAlteracaoCadastral::Limpa() { trabalhador_.reset(); }

TTrabalhador& TAlteracaoCadastral::Trabalhador() {
    if (!trabalhador_) {
        trabalhador_ = std::make_unique<TTrabalhador>(BD());
        trabalhador_->DefineTabelas(tabelas_);
        // The worker is loaded only when the result is active. Otherwise it stays unloaded until
        // Limpa releases it.
        if (Ativo()) trabalhador_->CarregaPorPis(Pis);
    }
    return *trabalhador_;
}

void TAlteracaoCadastral::CarregaRegistro() {
    TNegocio::CarregaRegistro();
    TipoInscricao = Campo("NU_TIPO_INSO_EMPRA").AsString();
    Inscricao = Campo("NU_INSCRICAO").AsString();
    Pis = Campo("NU_PIS").AsString();
    Categoria = Campo("NU_CATEGORIA").AsString();
    DataAdmissao = Campo("DT_ADMISSAO_VINCULO").AsDateTime();
    TipoAlteracao = Campo("NU_TIPO_ALTERACAO").AsString();
    EmpregadoKorva = Campo("NU_EMPREGADO_KORVA_ALT_CDSTL").AsString();
    ConteudoAnterior = Campo("DE_CONTEUDO_ANTERIOR").AsString();
    // IC_CONFIRMACAO is trimmed so that it compares exactly as "N" or "S". The other texts keep
    // whatever AsString returns.
    Confirmacao = std::string(Apara(Campo("IC_CONFIRMACAO").AsString()));
    EmpresaKorva = Campo("NU_EMPRESA_KORVA_ALT_CADASTRAL").AsString();
}

bool TAlteracaoCadastral::CarregaPorVinculo(int tipo, int64_t numero, int64_t pis, int categoria, TDateTime admissao) {
    LimpaCampos();
    return CarregaConsulta(
        "WHERE ALTCAD.NU_TIPO_INSO_EMPRA = ? AND ALTCAD.NU_INSCRICAO = ? AND ALTCAD.NU_PIS = ? AND ALTCAD.NU_CATEGORIA = ?"
        " AND ALTCAD.DT_ADMISSAO_VINCULO = ? ORDER BY ALTCAD.NU_TIPO_ALTERACAO, ALTCAD.NU_EMPREGADO_KORVA_ALT_CDSTL",
        Chave(tipo, numero, pis, categoria, admissao));
}

bool TAlteracaoCadastral::ListaPendentes(int tipo, int64_t numero) {
    LimpaCampos();
    // Only undecided changes are listed, of any change type.
    std::string resto = "WHERE ALTCAD.IC_CONFIRMACAO = 'N'";
    Parametros p;
    // If either argument is zero or less, the filter covers every employer and p stays empty,
    // matching a statement with no placeholders.
    if (tipo > 0 && numero > 0) {
        resto += " AND ALTCAD.NU_TIPO_INSO_EMPRA = ? AND ALTCAD.NU_INSCRICAO = ?";
        p = {tipo, static_cast<long long>(numero)};
    }
    resto += " ORDER BY ALTCAD.NU_TIPO_INSO_EMPRA, ALTCAD.NU_INSCRICAO, ALTCAD.NU_PIS, ALTCAD.NU_CATEGORIA,"
             " ALTCAD.DT_ADMISSAO_VINCULO, ALTCAD.NU_EMPREGADO_KORVA_ALT_CDSTL";
    return CarregaConsulta(resto, p);
}

// Numero throws ECampoNumerico while the parameter list is being built, which is before ExecSQL
// runs, so a refused field writes nothing. Exceptions of any other type are not caught here and
// reach the caller.
bool TAlteracaoCadastral::Escreve(const std::function<bool()>& escrita) {
    try {
        return escrita();
    } catch (const ECampoNumerico&) {
        DefineCodigoMensagem("0011");
        return false;
    } catch (const EBancoDados& e) {
        RegistraFalhaBanco(e);
        DefineCodigoMensagem("0144");
        return false;
    }
    return true;
}

bool TAlteracaoCadastral::Inclui() {
    return Escreve([&] {
        // Blank numeric texts are bound as NULL. ConteudoAnterior and Confirmacao are bound as the
        // texts they hold.
        BD().ExecSQL(std::string("INSERT INTO ") + kTabela +
                         " (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NU_PIS, NU_CATEGORIA, DT_ADMISSAO_VINCULO, NU_TIPO_ALTERACAO,"
                         " NU_EMPREGADO_KORVA_ALT_CDSTL, DE_CONTEUDO_ANTERIOR, IC_CONFIRMACAO,"
                         " NU_EMPRESA_KORVA_ALT_CADASTRAL) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                     {Numero(TipoInscricao), Numero(Inscricao), Numero(Pis), Numero(Categoria),
                      Parametro::Data(DataAdmissao), Numero(TipoAlteracao), Numero(EmpregadoKorva),
                      Parametro(ConteudoAnterior), Parametro(Confirmacao), Numero(EmpresaKorva)});
        return true;
    });
}

bool TAlteracaoCadastral::Altera() {
    return Escreve([&] {
        // The parameters follow the placeholders: the four SET values, then the five key values,
        // then the change type and the worker account of the WHERE.
        BD().ExecSQL(std::string("UPDATE ") + kTabela +
                         " SET DE_CONTEUDO_ANTERIOR = ?, IC_CONFIRMACAO = ?, NU_EMPRESA_KORVA_ALT_CADASTRAL = ?,"
                         " NU_EMPREGADO_KORVA_ALT_CDSTL = ? WHERE " + kChave +
                         " AND NU_TIPO_ALTERACAO = ? AND NU_EMPREGADO_KORVA_ALT_CDSTL = ?",
                     {Parametro(ConteudoAnterior), Parametro(Confirmacao), Numero(EmpresaKorva), Numero(EmpregadoKorva),
                      Numero(TipoInscricao), Numero(Inscricao), Numero(Pis), Numero(Categoria),
                      Parametro::Data(DataAdmissao), Numero(TipoAlteracao), Numero(EmpregadoKorva)});
        return true;
    });
}

bool TAlteracaoCadastral::Exclui(bool todas) {
    return Escreve([&] {
        if (todas) {
            // With no WHERE clause, every link's changes are deleted.
            BD().ExecSQL(std::string("DELETE FROM ") + kTabela);
            return true;
        }
        // Without an employer the statement would reach every row: refused.
        if (EmBranco(TipoInscricao) || EmBranco(Inscricao)) return false;
        std::string sql = std::string("DELETE FROM ") + kTabela + " WHERE NU_TIPO_INSO_EMPRA = ? AND NU_INSCRICAO = ?";
        Parametros p{Numero(TipoInscricao), Numero(Inscricao)};
        if (!EmBranco(Pis)) {
            sql += " AND NU_PIS = ?";
            p.push_back(Numero(Pis));
        }
        if (!EmBranco(Categoria)) {
            sql += " AND NU_CATEGORIA = ?";
            p.push_back(Numero(Categoria));
        }
        // If no admission date is given, the date is left out of the filter. For example, with
        // only the employer and the PIS filled in, the worker's changes under that employer are
        // deleted for every category and admission date.
        if (DataAdmissao > 0) {
            sql += " AND DT_ADMISSAO_VINCULO = ?";
            p.push_back(Parametro::Data(DataAdmissao));
        }
        if (!EmBranco(TipoAlteracao)) {
            sql += " AND NU_TIPO_ALTERACAO = ?";
            p.push_back(Numero(TipoAlteracao));
        }
        BD().ExecSQL(sql, p);
        return true;
    });
}

bool TAlteracaoCadastral::NomeConfere(const std::string& nome, int64_t pis) {
    auto r = BD().Query("SELECT NO_EMPREGADO FROM QMDTBG03_EMPREGADO WHERE NU_PIS = ?", {static_cast<long long>(pis)});
    // A PIS with no worker row compares with the empty string. If several rows match, only the
    // first is read.
    const std::string registrado = r->IsEmpty() ? std::string() : r->Field(0).AsString();
    // Both sides go through the same trimming and upper-casing, so "Ana " matches a registered
    // "ANA".
    return Maiusculas(nome) == Maiusculas(registrado);
}

bool TAlteracaoCadastral::ExisteAlteracaoNome() {
    std::string sql = std::string("SELECT FIRST 1 NU_TIPO_INSO_EMPRA FROM ") + kTabela + " WHERE " + kChave +
                      " AND NU_TIPO_ALTERACAO = ?";
    // A key field that is not digits makes Numero throw ECampoNumerico. Nothing here catches it,
    // so it reaches the caller.
    Parametros p{Numero(TipoInscricao), Numero(Inscricao), Numero(Pis), Numero(Categoria), Parametro::Data(DataAdmissao),
                 kAlteracaoNome};
    if (!EmBranco(EmpregadoKorva)) {
        sql += " AND NU_EMPREGADO_KORVA_ALT_CDSTL = ?";
        p.push_back(Numero(EmpregadoKorva));
    }
    // FIRST 1 stops at the first match. A change counts whether it is pending or confirmed.
    return !BD().Query(sql, p)->IsEmpty();
}

void TAlteracaoCadastral::ConfirmaNome(int tipo, int64_t numero, int64_t pis, int categoria, TDateTime admissao,
                                       const std::string& decisao, const std::string& nome) {
    const Parametros chave = Chave(tipo, numero, pis, categoria, admissao);
    // com copies the key and appends the extra values, for statements that add conditions after
    // kChave.
    auto com = [&chave](std::initializer_list<Parametro> mais) {
        Parametros p = chave;
        p.insert(p.end(), mais);
        return p;
    };
    // Commit is reached only when every statement in the chosen branch has succeeded.
    TTransacao transacao(BD());
    // Only the exact text "N" takes this branch. Any other text, including an empty one, keeps the
    // registered name.
    if (decisao == "N") {
        // The fund operator's name is adopted: the worker is renamed in all of its links.
        BD().ExecSQL("UPDATE QMDTBG03_EMPREGADO SET NO_EMPREGADO = ? WHERE NU_PIS = ?",
                     {Parametro(nome), static_cast<long long>(pis)});
        // Every change of the link is deleted, whether pending or confirmed and of any type.
        BD().ExecSQL(std::string("DELETE FROM ") + kTabela + " WHERE " + kChave, chave);
    } else {
        // The registered name stays: the change of the account that carries the shown name is
        // confirmed, so that the termination file reports the difference.
        auto conta = BD().Query(std::string("SELECT NU_EMPREGADO_KORVA FROM QMDTBG10_CONTA_EMPREGADO_FGTS WHERE ") + kChave +
                                    " AND NO_EMPREGADO = ?",
                                com({Parametro(nome)}));
        // If no account carries the name, n is 0. The UPDATE then confirms only a change whose
        // account is 0, and the DELETE below removes every pending change of the link.
        const long long n = conta->IsEmpty() ? 0 : conta->Field(0).AsInt64();
        BD().ExecSQL(std::string("UPDATE ") + kTabela + " SET IC_CONFIRMACAO = 'S' WHERE " + kChave +
                         " AND NU_EMPREGADO_KORVA_ALT_CDSTL = ?",
                     com({Parametro(n)}));
        // This DELETE runs after the UPDATE, so the change just set to 'S' is no longer 'N' and is
        // kept.
        BD().ExecSQL(std::string("DELETE FROM ") + kTabela + " WHERE " + kChave + " AND IC_CONFIRMACAO = 'N'", chave);
    }
    transacao.Commit();
}

}  // namespace quil
