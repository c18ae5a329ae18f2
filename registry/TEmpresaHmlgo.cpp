/*
 * Maps rows of QMDTBG20_EMPRESA_HMLGO, the employers of a loaded file, to fields. It reads them by
 * file in line order, inserts and deletes them line by line, and gives the worker rows under the
 * current employer line. The worker object is created on first use and dropped each time another
 * row is loaded. On a database error, inclusion and deletion set "0144" and raise the exception
 * again.
 */
#include "registry/TEmpresaHmlgo.h"

#include "core/TMensagens.h"
#include "registry/TEmpregadoHmlgo.h"

namespace quil {

TEmpresaHmlgo::TEmpresaHmlgo() { Inicializa(); }

TEmpresaHmlgo::TEmpresaHmlgo(TIbxUtils& db) : TNegocio(db) { Inicializa(); }

TEmpresaHmlgo::~TEmpresaHmlgo() = default;

void TEmpresaHmlgo::Inicializa() {
    DefineClausulas(
        "SELECT EMP.NU_IDENTIFICADOR_ARQUIVO, EMP.NU_LINHA_ARQUIVO_EMPRESA, EMP.NU_TIPO_INSCRICAO_EMPRESA, "
        "EMP.NU_INSCRICAO_EMPRESA, EMP.NO_RAZAO_SOCIAL, EMP.NU_ESTABELECIMENTO, EMP.NU_IDENTIFICADOR_GUIA, "
        "EMP.CO_MENSAGEM, EMP.DE_MENSAGEM",
        "FROM QMDTBG20_EMPRESA_HMLGO EMP");
    // The fields are cleared here, apart from the worker list.
    Identificador = Linha = Inscricao = 0;
    TipoInscricao = 0;
    RazaoSocial.clear();
    Estabelecimento.clear();
    IdentificadorGuia.clear();
    Mensagem.clear();
    TextoMensagem.clear();
}

void TEmpresaHmlgo::Limpa() { empregados_.reset(); }

void TEmpresaHmlgo::CarregaRegistro() {
    TNegocio::CarregaRegistro();
    // Drops the worker list of the previous row, so Empregados always loads the workers of the row
    // now current.
    Limpa();
    Identificador = Campo("NU_IDENTIFICADOR_ARQUIVO").AsInt64();
    Linha = Campo("NU_LINHA_ARQUIVO_EMPRESA").AsInt64();
    TipoInscricao = Campo("NU_TIPO_INSCRICAO_EMPRESA").AsInteger();
    Inscricao = Campo("NU_INSCRICAO_EMPRESA").AsInt64();
    RazaoSocial = Campo("NO_RAZAO_SOCIAL").AsString();
    Estabelecimento = Campo("NU_ESTABELECIMENTO").AsString();
    IdentificadorGuia = Campo("NU_IDENTIFICADOR_GUIA").AsString();
    Mensagem = Campo("CO_MENSAGEM").AsString();
    TextoMensagem = Campo("DE_MENSAGEM").AsString();
}

bool TEmpresaHmlgo::CarregaPorArquivo(int64_t identificador) {
    // Rows come in file line order, so the first row loaded is the first employer line of the
    // file.
    return CarregaConsulta("WHERE EMP.NU_IDENTIFICADOR_ARQUIVO = ? ORDER BY EMP.NU_LINHA_ARQUIVO_EMPRESA",
                           {static_cast<long long>(identificador)});
}

const char* TEmpresaHmlgo::SqlInclusao() {
    return "INSERT INTO QMDTBG20_EMPRESA_HMLGO (NU_IDENTIFICADOR_ARQUIVO, NU_LINHA_ARQUIVO_EMPRESA, "
           "NU_TIPO_INSCRICAO_EMPRESA, NU_INSCRICAO_EMPRESA, NO_RAZAO_SOCIAL, NU_ESTABELECIMENTO, "
           "NU_IDENTIFICADOR_GUIA, CO_MENSAGEM, DE_MENSAGEM) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)";
}

bool TEmpresaHmlgo::Inclui(TComando* comando) {
    LimpaCodigoMensagem();
    // The values follow the column order of SqlInclusao. Empty texts are written as NULL.
    const Parametros p{static_cast<long long>(Identificador), static_cast<long long>(Linha), TipoInscricao,
                       static_cast<long long>(Inscricao), Parametro::TextoOuNulo(RazaoSocial),
                       Parametro::TextoOuNulo(Estabelecimento), Parametro::TextoOuNulo(IdentificadorGuia),
                       Parametro::TextoOuNulo(Mensagem), Parametro::TextoOuNulo(TextoMensagem)};
    try {
        // A caller that inserts many rows passes a statement already prepared from SqlInclusao,
        // instead of preparing the text on each call.
        if (comando) BD().ExecSQL(*comando, p);
        else BD().ExecSQL(SqlInclusao(), p);
    } catch (const EBancoDados& e) {
        RegistraFalhaBanco(e);
        DefineCodigoMensagem("0144");
        throw;
    }
    return true;
}

bool TEmpresaHmlgo::ExcluiLinha(int64_t linha) {
    LimpaCodigoMensagem();
    try {
        // The file comes from the loaded Identificador, not from a parameter, so a row of this
        // file must be loaded or set first.
        BD().ExecSQL("DELETE FROM QMDTBG20_EMPRESA_HMLGO WHERE NU_IDENTIFICADOR_ARQUIVO = ? "
                     "AND NU_LINHA_ARQUIVO_EMPRESA = ?",
                     {static_cast<long long>(Identificador), static_cast<long long>(linha)});
    } catch (const EBancoDados& e) {
        RegistraFalhaBanco(e);
        DefineCodigoMensagem("0144");
        throw;
    }
    return true;
}

TEmpregadoHmlgo& TEmpresaHmlgo::Empregados(int64_t identificador, int64_t linha) {
    // The worker object is created on first use and shares this object's database connection.
    if (!empregados_) empregados_ = std::make_unique<TEmpregadoHmlgo>(BD());
    // Both 0 selects the current row. Passing only one of them uses it with the other as 0.
    if (!identificador && !linha) {
        identificador = Identificador;
        linha = Linha;
    }
    // Reloads the worker list on every call. The returned reference is valid only until the next
    // CarregaRegistro or Limpa resets the object.
    empregados_->CarregaPorLinhaEmpresa(identificador, linha);
    return *empregados_;
}

}  // namespace quil
