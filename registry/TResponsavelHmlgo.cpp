/*
 * Keeps one loaded identification-key occurrence file as a row of the responsible-party table:
 * Inicializa defines the SELECT and FROM that the inherited loading uses, and CarregaRegistro
 * copies the current row into the public fields. Inclui and ExcluiArquivo write straight to the
 * database, and each failure is logged, sets "0144" and is raised again. Empresas builds the
 * file's employers on first use and keeps them, and each newly loaded row drops that cache.
 */
#include "registry/TResponsavelHmlgo.h"

#include "core/TMensagens.h"
#include "registry/TEmpresaHmlgo.h"

namespace quil {

TResponsavelHmlgo::TResponsavelHmlgo() { Inicializa(); }

TResponsavelHmlgo::TResponsavelHmlgo(TIbxUtils& db) : TNegocio(db) { Inicializa(); }

TResponsavelHmlgo::~TResponsavelHmlgo() = default;

void TResponsavelHmlgo::Inicializa() {
    // The SELECT's column names are the ones CarregaRegistro reads, so the two lists must change
    // together.
    DefineClausulas(
        "SELECT RESP.NU_IDENTIFICADOR_ARQUIVO, RESP.NU_TIPO_INSCRICAO_RESPONSA, RESP.NU_INSCRICAO_RESPONSAVEL, "
        "RESP.NO_RAZAO_SOCIAL, RESP.IC_ESTADO_HMLGO, RESP.CO_MENSAGEM, RESP.DE_MENSAGEM, RESP.TS_RETORNO_ARQUIVO",
        "FROM QMDTBG19_RESPONSAVEL_HMLGO RESP");
    Identificador = Inscricao = 0;
    TipoInscricao = 0;
    RazaoSocial.clear();
    Estado.clear();
    Mensagem.clear();
    TextoMensagem.clear();
    DataRetorno = NullDate;
}

void TResponsavelHmlgo::Limpa() { empresas_.reset(); }

void TResponsavelHmlgo::CarregaRegistro() {
    TNegocio::CarregaRegistro();
    // Drops the employers cached for the previous row, so the next Empresas() call reloads them
    // for this file's Identificador.
    Limpa();
    Identificador = Campo("NU_IDENTIFICADOR_ARQUIVO").AsInt64();
    TipoInscricao = Campo("NU_TIPO_INSCRICAO_RESPONSA").AsInteger();
    Inscricao = Campo("NU_INSCRICAO_RESPONSAVEL").AsInt64();
    RazaoSocial = Campo("NO_RAZAO_SOCIAL").AsString();
    Estado = Campo("IC_ESTADO_HMLGO").AsString();
    Mensagem = Campo("CO_MENSAGEM").AsString();
    TextoMensagem = Campo("DE_MENSAGEM").AsString();
    DataRetorno = Campo("TS_RETORNO_ARQUIVO").AsDateTime();
}

bool TResponsavelHmlgo::CarregaTodos() {
    if (!CarregaConsulta("ORDER BY RESP.NU_IDENTIFICADOR_ARQUIVO")) return false;
    return true;
}

bool TResponsavelHmlgo::LocalizaArquivo(int64_t identificador) {
    // Searches only the rows already loaded and runs no query; with nothing loaded it returns
    // false at once.
    return TemConjunto() && Localiza("NU_IDENTIFICADOR_ARQUIVO", std::to_string(identificador));
}

bool TResponsavelHmlgo::Inclui() {
    LimpaCodigoMensagem();
    try {
        auto r = BD().Query("SELECT GEN_ID(S_QMDTBG19_RESPONSAVEL_HMLGO, 1) AS ID FROM RDB$DATABASE");
        // Identificador takes the new number before the INSERT, so it keeps that number even when
        // the INSERT then fails.
        Identificador = r->FieldByName("ID").AsInt64();
        BD().ExecSQL(
            "INSERT INTO QMDTBG19_RESPONSAVEL_HMLGO (NU_IDENTIFICADOR_ARQUIVO, NU_TIPO_INSCRICAO_RESPONSA, "
            "NU_INSCRICAO_RESPONSAVEL, NO_RAZAO_SOCIAL, IC_ESTADO_HMLGO, CO_MENSAGEM, DE_MENSAGEM, TS_RETORNO_ARQUIVO) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
            {static_cast<long long>(Identificador), TipoInscricao, static_cast<long long>(Inscricao),
             Parametro::TextoOuNulo(RazaoSocial), Parametro::TextoOuNulo(Estado), Parametro::TextoOuNulo(Mensagem),
             Parametro::TextoOuNulo(TextoMensagem), Parametro::DataHora(DataRetorno)});
    } catch (const EBancoDados& e) {
        RegistraFalhaBanco(e);
        DefineCodigoMensagem("0144");
        throw;
    }
    return true;
}

bool TResponsavelHmlgo::ExcluiArquivo(int64_t identificador) {
    LimpaCodigoMensagem();
    try {
        BD().ExecSQL("DELETE FROM QMDTBG19_RESPONSAVEL_HMLGO WHERE NU_IDENTIFICADOR_ARQUIVO = ?",
                     {static_cast<long long>(identificador ? identificador : Identificador)});
    } catch (const EBancoDados& e) {
        RegistraFalhaBanco(e);
        DefineCodigoMensagem("0144");
        throw;
    }
    return true;
}

TEmpresaHmlgo& TResponsavelHmlgo::Empresas() {
    // Created only once per cache: with Identificador still 0 it stays empty and unloaded until
    // Limpa resets it.
    if (!empresas_) {
        empresas_ = std::make_unique<TEmpresaHmlgo>(BD());
        if (Identificador) empresas_->CarregaPorArquivo(Identificador);
    }
    return *empresas_;
}

}  // namespace quil
