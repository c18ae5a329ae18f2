/*
 * Keeps the responsible party: the QMDTBG02_EMPRESA row in state 'R' or 'A', loaded over
 * TEstabelecimento with a contact name and e-mail. The single QMDTBG01_ABERTURA_RECOLHIMENTO row
 * points to that party. SalvaResponsavel moves the role inside one transaction: it reads the
 * current holder, inserts or updates the chosen company, repoints the opening row and demotes or
 * deletes the previous holder. Database errors set "0144", and Estado changes only after a
 * successful write.
 */
#include "registry/TResponsavel.h"

#include "core/Formatacao.h"
#include "core/TMensagens.h"
#include "core/Validacao.h"

namespace quil {

namespace {

Parametro Numero(int64_t n) { return Parametro(static_cast<long long>(n)); }
// Only the digits are kept before conversion, so punctuation in a CEP or phone number never
// reaches the column.
Parametro NumeroOuNulo(const std::string& texto) { return Parametro::InteiroOuNulo(ParaInteiro64(Digitos(texto))); }

}  // namespace

TResponsavel::TResponsavel() = default;

TResponsavel::TResponsavel(TIbxUtils& db) : TEstabelecimento(db) {}

TResponsavel::~TResponsavel() = default;

// The base fields load first, then the two contact columns.
void TResponsavel::CarregaRegistro() {
    TEstabelecimento::CarregaRegistro();
    Contato = Campo("NO_CONTATO").AsString();
    Email = Campo("CO_ENDERECO_VIRTUAL_CONTATO").AsString();
}

bool TResponsavel::CarregaResponsavel() {
    LimpaCampos();
    // Clears the fields, then loads a company holding the role alone ('R') or together with the
    // employer role ('A').
    return CarregaConsulta("WHERE EMP.IC_ESTADO_EMPRESA IN ('R', 'A')");
}

bool TResponsavel::ValidaContato() {
    LimpaCodigoMensagem();
    // A name failing ValidaNome or SoLetras gets "0097". Only a name passing both is tested by
    // SemTriplaLetraOuBranco and SemBrancosDuplos for "0177".
    if (!ValidaNome(Contato) || !SoLetras(Contato))
        DefineCodigoMensagem("0097");
    else if (!SemTriplaLetraOuBranco(Contato) || !SemBrancosDuplos(Contato))
        DefineCodigoMensagem("0177");
    return CodigoMensagem().empty();
}

bool TResponsavel::IncluiResponsavel() {
    LimpaCodigoMensagem();
    TEndereco& e = Endereco();
    try {
        // The row is written directly in state 'R'. CEP, DDD and phone go in as numbers or null,
        // and the e-mail as text or null.
        BD().ExecSQL("INSERT INTO QMDTBG02_EMPRESA (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, SG_UF, NO_RAZAO_SOCIAL, DE_LOGRADOURO,"
                     " NO_BAIRRO, NU_CEP, NO_LOCALIDADE, NU_DDD, NU_TELEFONE, NO_CONTATO, CO_ENDERECO_VIRTUAL_CONTATO,"
                     " IC_ESTADO_EMPRESA) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'R')",
                     {Parametro(TipoInscricao), Numero(NumeroInscricao()), Parametro(e.UF), Parametro(RazaoSocial),
                      Parametro(e.Logradouro), Parametro(e.Bairro), NumeroOuNulo(e.CEP), Parametro(e.Cidade),
                      NumeroOuNulo(DDD), NumeroOuNulo(Telefone), Parametro(Contato), Parametro::TextoOuNulo(Email)});
    } catch (const EBancoDados& e) {
        RegistraFalhaBanco(e);
        DefineCodigoMensagem("0144");
        throw;
    }
    // Reached only when the insert did not throw.
    Estado = kPapelResponsavel;
    return true;
}

bool TResponsavel::SalvaResponsavel() {
    LimpaCodigoMensagem();
    const int tipo = TipoInscricao;
    const int64_t numero = NumeroInscricao();
    const char* filtro = " WHERE NU_TIPO_INSO_EMPRA = ? AND NU_INSCRICAO = ?";
    std::string papelFinal;
    try {
        // Every statement up to Commit runs in this transaction. Any database error jumps to the
        // handler, so Commit is never reached.
        TTransacao transacao(BD());
        // The previous responsible party as the table has it (not as some screen remembers it).
        auto ant = BD().Query("SELECT NU_TIPO_INSO_EMPRA, NU_INSCRICAO, IC_ESTADO_EMPRESA FROM QMDTBG02_EMPRESA"
                              " WHERE IC_ESTADO_EMPRESA IN ('R', 'A')");
        // The fields come from the first row the query returns.
        const bool temAnterior = !ant->IsEmpty();
        const int tipoAnt = temAnterior ? ant->FieldByName("NU_TIPO_INSO_EMPRA").AsInteger() : 0;
        const int64_t numeroAnt = temAnterior ? ant->FieldByName("NU_INSCRICAO").AsInt64() : 0;
        const std::string papelAnt = temAnterior ? std::string(Apara(ant->FieldByName("IC_ESTADO_EMPRESA").AsString())) : "";
        // When mesmo holds, the chosen company already has the role, so neither the opening row
        // nor the previous holder changes.
        const bool mesmo = temAnterior && tipoAnt == tipo && numeroAnt == numero;

        auto apontaAbertura = [&] {
            // The UPDATE has no WHERE, so every row of the opening table is pointed at the new
            // holder.
            BD().ExecSQL("UPDATE QMDTBG01_ABERTURA_RECOLHIMENTO SET NU_TIPO_INSO_EMPRA = ?, NU_INSCRICAO = ?",
                         {Parametro(tipo), Numero(numero)});
        };
        // The previous responsible party keeps only its employer role, or goes when it had none.
        auto liberaAnterior = [&] {
            if (!temAnterior || mesmo) return;
            const Parametros chave{Parametro(tipoAnt), Numero(numeroAnt)};
            // A holder with both roles drops back to 'E'. Otherwise its row is deleted. The state
            // conditions leave a row in any other state untouched.
            if (papelAnt == kPapelAmbos)
                BD().ExecSQL(std::string("UPDATE QMDTBG02_EMPRESA SET IC_ESTADO_EMPRESA = 'E'") + filtro +
                                 " AND IC_ESTADO_EMPRESA = 'A'",
                             chave);
            else
                BD().ExecSQL(std::string("DELETE FROM QMDTBG02_EMPRESA") + filtro + " AND IC_ESTADO_EMPRESA = 'R'", chave);
        };

        auto existente = BD().Query(std::string("SELECT IC_ESTADO_EMPRESA FROM QMDTBG02_EMPRESA") + filtro,
                                    {Parametro(tipo), Numero(numero)});
        if (existente->IsEmpty()) {
            // IncluiResponsavel rethrows its errors, and they land in this function's handler.
            IncluiResponsavel();
            apontaAbertura();
            liberaAnterior();
            papelFinal = kPapelResponsavel;
        } else {
            papelFinal = std::string(Apara(existente->FieldByName("IC_ESTADO_EMPRESA").AsString()));
            if (!mesmo) {
                apontaAbertura();
                liberaAnterior();
                // Example: previous holder 'A', chosen company 'E'. The opening row is repointed,
                // the previous holder returns to 'E' and the chosen company becomes 'A'. A row
                // already in 'R' or 'A' keeps its state.
                if (papelFinal == kPapelEmpregador) {
                    BD().ExecSQL(std::string("UPDATE QMDTBG02_EMPRESA SET IC_ESTADO_EMPRESA = 'A'") + filtro +
                                     " AND IC_ESTADO_EMPRESA = 'E'",
                                 {Parametro(tipo), Numero(numero)});
                    papelFinal = kPapelAmbos;
                }
            }
            // The company data are rewritten even when it already was the holder.
            TEndereco& e = Endereco();
            BD().ExecSQL(std::string("UPDATE QMDTBG02_EMPRESA SET SG_UF = ?, NO_RAZAO_SOCIAL = ?, DE_LOGRADOURO = ?,"
                                     " NO_BAIRRO = ?, NU_CEP = ?, NO_LOCALIDADE = ?, NU_DDD = ?, NU_TELEFONE = ?,"
                                     " NO_CONTATO = ?, CO_ENDERECO_VIRTUAL_CONTATO = ?") +
                             filtro,
                         {Parametro(e.UF), Parametro(RazaoSocial), Parametro(e.Logradouro), Parametro(e.Bairro),
                          NumeroOuNulo(e.CEP), Parametro(e.Cidade), NumeroOuNulo(DDD), NumeroOuNulo(Telefone),
                          Parametro(Contato), Parametro::TextoOuNulo(Email), Parametro(tipo), Numero(numero)});
        }
        transacao.Commit();
    } catch (const EBancoDados& e) {
        RegistraFalhaBanco(e);
        DefineCodigoMensagem("0144");
        return false;
    }
    // Set after Commit, so a failure leaves Estado as it was.
    Estado = papelFinal;
    return true;
}

bool TResponsavel::GravaAbertura() {
    LimpaCodigoMensagem();
    const Parametros valores{Parametro(TipoInscricao), Numero(NumeroInscricao()), Parametro::Data(DataPagamento)};
    try {
        TTransacao transacao(BD());
        auto r = BD().Query("SELECT COUNT(*) AS QT FROM QMDTBG01_ABERTURA_RECOLHIMENTO");
        // COUNT(*) always yields one row, so QT is read without an emptiness check. A count of
        // zero leads to an insert.
        if (r->FieldByName("QT").AsInteger() == 0)
            BD().ExecSQL("INSERT INTO QMDTBG01_ABERTURA_RECOLHIMENTO (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, DT_PAGAMENTO)"
                         " VALUES (?, ?, ?)",
                         valores);
        else
            // The table holds the single open collection: its one row is rewritten.
            BD().ExecSQL("UPDATE QMDTBG01_ABERTURA_RECOLHIMENTO SET NU_TIPO_INSO_EMPRA = ?, NU_INSCRICAO = ?,"
                         " DT_PAGAMENTO = ?",
                         valores);
        transacao.Commit();
    } catch (const EBancoDados& e) {
        RegistraFalhaBanco(e);
        DefineCodigoMensagem("0144");
        return false;
    }
    return true;
}

}  // namespace quil
