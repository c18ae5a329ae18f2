/*
 * Holds one employee line of a loaded file, as kept in QMDTBG21_EMPREGADO_HMLGO, in public fields.
 * Rows are identified by the file identifier, the employer line and the employee line within it.
 * Inicializa sets the SELECT and clears the fields, the two loaders add a WHERE and ORDER tail for
 * CarregaConsulta, and CarregaRegistro copies the current row into the fields. Inclui writes the
 * fields back as a new row, either through a prepared statement or through SqlInclusao.
 */
#include "registry/TEmpregadoHmlgo.h"

#include "core/TMensagens.h"

namespace quil {

TEmpregadoHmlgo::TEmpregadoHmlgo() { Inicializa(); }

TEmpregadoHmlgo::TEmpregadoHmlgo(TIbxUtils& db) : TNegocio(db) { Inicializa(); }

TEmpregadoHmlgo::~TEmpregadoHmlgo() = default;

void TEmpregadoHmlgo::Inicializa() {
    DefineClausulas(
        "SELECT TRAB.NU_IDENTIFICADOR_ARQUIVO, TRAB.NU_LINHA_ARQUIVO_EMPRESA, TRAB.NU_LINHA_ARQUIVO_EMPREGADO, "
        "TRAB.NU_PIS, TRAB.NO_EMPREGADO, TRAB.NU_CATEGORIA, TRAB.DT_ADMISSAO, TRAB.CO_MOVIMENTACAO, "
        "TRAB.DT_MOVIMENTACAO, TRAB.CO_SAQUE, TRAB.NU_EMPREGADO, TRAB.NU_ESTABELECIMENTO, TRAB.NU_IDENTIFICADOR_GUIA, "
        "TRAB.CO_HOMOLOGACAO_KORVA, TRAB.DT_VALIDADE_GUIA, TRAB.SG_BASE_DADOS, TRAB.CO_MENSAGEM, TRAB.DE_MENSAGEM",
        "FROM QMDTBG21_EMPREGADO_HMLGO TRAB");
    Identificador = LinhaEmpresa = Linha = Pis = 0;
    Categoria = 0;
    Admissao = DataMovimentacao = ValidadeGuia = NullDate;
    Nome.clear();
    Movimentacao.clear();
    Saque.clear();
    NumeroEmpregado.clear();
    Estabelecimento.clear();
    IdentificadorGuia.clear();
    ChaveIdentificacao.clear();
    BaseDados.clear();
    Mensagem.clear();
    TextoMensagem.clear();
}

// Every selected column is copied, so the fields always reflect the current row.
void TEmpregadoHmlgo::CarregaRegistro() {
    TNegocio::CarregaRegistro();
    Identificador = Campo("NU_IDENTIFICADOR_ARQUIVO").AsInt64();
    LinhaEmpresa = Campo("NU_LINHA_ARQUIVO_EMPRESA").AsInt64();
    Linha = Campo("NU_LINHA_ARQUIVO_EMPREGADO").AsInt64();
    Pis = Campo("NU_PIS").AsInt64();
    Nome = Campo("NO_EMPREGADO").AsString();
    Categoria = Campo("NU_CATEGORIA").AsInteger();
    Admissao = Campo("DT_ADMISSAO").AsDateTime();
    Movimentacao = Campo("CO_MOVIMENTACAO").AsString();
    DataMovimentacao = Campo("DT_MOVIMENTACAO").AsDateTime();
    Saque = Campo("CO_SAQUE").AsString();
    NumeroEmpregado = Campo("NU_EMPREGADO").AsString();
    Estabelecimento = Campo("NU_ESTABELECIMENTO").AsString();
    IdentificadorGuia = Campo("NU_IDENTIFICADOR_GUIA").AsString();
    ChaveIdentificacao = Campo("CO_HOMOLOGACAO_KORVA").AsString();
    ValidadeGuia = Campo("DT_VALIDADE_GUIA").AsDateTime();
    BaseDados = Campo("SG_BASE_DADOS").AsString();
    Mensagem = Campo("CO_MENSAGEM").AsString();
    TextoMensagem = Campo("DE_MENSAGEM").AsString();
}

bool TEmpregadoHmlgo::CarregaPorLinhaEmpresa(int64_t identificador, int64_t linhaEmpresa) {
    // Rows come in file order of the employee lines under one employer line.
    return CarregaConsulta("WHERE TRAB.NU_IDENTIFICADOR_ARQUIVO = ? AND TRAB.NU_LINHA_ARQUIVO_EMPRESA = ? "
                           "ORDER BY TRAB.NU_LINHA_ARQUIVO_EMPREGADO",
                           {static_cast<long long>(identificador), static_cast<long long>(linhaEmpresa)});
}

bool TEmpregadoHmlgo::LocalizaPis(int64_t identificador, int64_t pis) {
    // False means either a failed query or no row for that PIS; the first row is the earliest
    // employer line, then employee line.
    if (!CarregaConsulta("WHERE TRAB.NU_IDENTIFICADOR_ARQUIVO = ? AND TRAB.NU_PIS = ? "
                         "ORDER BY TRAB.NU_LINHA_ARQUIVO_EMPRESA, TRAB.NU_LINHA_ARQUIVO_EMPREGADO",
                         {static_cast<long long>(identificador), static_cast<long long>(pis)}))
        return false;
    return !Conjunto().IsEmpty();
}

const char* TEmpregadoHmlgo::SqlInclusao() {
    return "INSERT INTO QMDTBG21_EMPREGADO_HMLGO (NU_IDENTIFICADOR_ARQUIVO, NU_LINHA_ARQUIVO_EMPRESA, "
           "NU_LINHA_ARQUIVO_EMPREGADO, NU_PIS, NO_EMPREGADO, NU_CATEGORIA, DT_ADMISSAO, CO_MOVIMENTACAO, "
           "DT_MOVIMENTACAO, CO_SAQUE, NU_EMPREGADO, NU_ESTABELECIMENTO, NU_IDENTIFICADOR_GUIA, CO_HOMOLOGACAO_KORVA, "
           "DT_VALIDADE_GUIA, SG_BASE_DADOS, CO_MENSAGEM, DE_MENSAGEM) "
           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
}

bool TEmpregadoHmlgo::Inclui(TComando* comando) {
    LimpaCodigoMensagem();
    // Eighteen values in the INSERT's column order; text fields go through TextoOuNulo and dates
    // through Parametro::Data.
    const Parametros p{static_cast<long long>(Identificador), static_cast<long long>(LinhaEmpresa),
                       static_cast<long long>(Linha), static_cast<long long>(Pis), Parametro::TextoOuNulo(Nome),
                       Categoria, Parametro::Data(Admissao), Parametro::TextoOuNulo(Movimentacao),
                       Parametro::Data(DataMovimentacao), Parametro::TextoOuNulo(Saque),
                       Parametro::TextoOuNulo(NumeroEmpregado), Parametro::TextoOuNulo(Estabelecimento),
                       Parametro::TextoOuNulo(IdentificadorGuia), Parametro::TextoOuNulo(ChaveIdentificacao),
                       Parametro::Data(ValidadeGuia), Parametro::TextoOuNulo(BaseDados),
                       Parametro::TextoOuNulo(Mensagem), Parametro::TextoOuNulo(TextoMensagem)};
    try {
        if (comando) BD().ExecSQL(*comando, p);
        else BD().ExecSQL(SqlInclusao(), p);
    } catch (const EBancoDados& e) {
        RegistraFalhaBanco(e);
        DefineCodigoMensagem("0144");
        // The error is recorded and code 0144 set, then rethrown, so this never returns false;
        // callers must catch EBancoDados.
        throw;
    }
    return true;
}

}  // namespace quil
