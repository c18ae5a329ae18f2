/*
 * Records and lists findings in QMDTBG18_INCONSISTENCIA_ARQUIVO. A caller fills the public fields,
 * directly or through DefineOrigem, and Inclui cuts each text to its column and inserts one row,
 * through a statement prepared from SqlInclusao or a one-off one. An unknown message number writes
 * nothing. The list methods set FiltroArquivo to a file kind, load the matching rows joined with
 * their message text, and CarregaRegistro turns each row back into fields. Known message numbers
 * are read once per object and kept across Inicializa.
 */
#include "registry/TInconsistencia.h"

#include <cctype>

#include "core/TAplicacao.h"
#include "core/TMensagens.h"

namespace quil {

namespace {

// Characters, not bytes: a name with accents keeps its 70 columns.
size_t ContaCaracteres(const std::string& s) {
    size_t n = 0;
    // Counts every byte that is not a UTF-8 continuation byte (10xxxxxx), so "São", four bytes,
    // counts 3.
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

std::string CortaCaracteres(const std::string& s, size_t limite) {
    size_t n = 0;
    // Returns the bytes before the start of character number limite+1, so a multi-byte character
    // is never split: "Ação" with limit 2 gives "Aç", three bytes. A text of at most limite
    // characters comes back whole.
    for (size_t i = 0; i < s.size(); ++i) {
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
            if (n == limite) return s.substr(0, i);
            ++n;
        }
    }
    return s;
}

std::string Apara(const std::string& s) {
    // Trims spaces only, not tabs; an empty or all-space text gives an empty one.
    size_t i = s.find_first_not_of(' ');
    if (i == std::string::npos) return {};
    return s.substr(i, s.find_last_not_of(' ') - i + 1);
}

}  // namespace

TInconsistencia::TInconsistencia() { Inicializa(); }

TInconsistencia::TInconsistencia(TIbxUtils& db) : TNegocio(db) { Inicializa(); }

TInconsistencia::~TInconsistencia() = default;

void TInconsistencia::Inicializa() {
    // LEFT JOIN, so a finding whose message number has no row in the message table is still
    // listed, with an empty description.
    DefineClausulas(
        "SELECT ARQ.NU_INCONSISTENCIA, ARQ.NU_MENSAGEM, ARQ.NU_ARQUIVO, ARQ.CO_REGISTRO, ARQ.NU_LINHA_ERRO, "
        "ARQ.DE_CONTEUDO_CAMPO, ARQ.NU_TIPO_INSCRICAO_RSPNL_INCNA, ARQ.NU_INSCRICAO_RSPNL_INCNA, "
        "ARQ.NO_RAZAO_SOCIAL_RSPNL_INCNA, ARQ.NU_TIPO_INSCRICAO_EMPRESA, ARQ.NU_INSCRICAO_EMPRESA, "
        "ARQ.NO_RAZAO_SOCIAL, ARQ.CO_PIS_INCONSISTENCIA, ARQ.DT_ADMISSAO_INCONSISTENCIA, "
        "ARQ.CO_CATEGORIA_INCONSISTENCIA, ARQ.NO_EMPREGADO, ERRO.DE_MENSAGEM",
        "FROM QMDTBG18_INCONSISTENCIA_ARQUIVO ARQ LEFT JOIN QMDTBT13_MENSAGEM_SISTEMA ERRO "
        "ON ERRO.NU_MENSAGEM = ARQ.NU_MENSAGEM");
    // Only the fields are reset; the cached message numbers stay, so Reinicia between findings
    // does not reread them.
    NumeroInconsistencia = NumeroMensagem = NumeroArquivoErro = LinhaErro = 0;
    CodigoRegistro.clear();
    ConteudoCampo.clear();
    TipoInscricaoResponsavel.clear();
    InscricaoResponsavel.clear();
    RazaoSocialResponsavel.clear();
    TipoInscricaoEmpresa.clear();
    InscricaoEmpresa.clear();
    RazaoSocialEmpresa.clear();
    Pis.clear();
    DataAdmissao.clear();
    Categoria.clear();
    NomeEmpregado.clear();
    DescricaoMensagem.clear();
    FiltroArquivo.clear();
}

void TInconsistencia::CarregaRegistro() {
    TNegocio::CarregaRegistro();
    NumeroInconsistencia = Campo("NU_INCONSISTENCIA").AsInteger();
    NumeroMensagem = Campo("NU_MENSAGEM").AsInteger();
    NumeroArquivoErro = Campo("NU_ARQUIVO").AsInteger();
    CodigoRegistro = Campo("CO_REGISTRO").AsString();
    LinhaErro = Campo("NU_LINHA_ERRO").AsInteger();
    ConteudoCampo = Campo("DE_CONTEUDO_CAMPO").AsString();
    TipoInscricaoResponsavel = Campo("NU_TIPO_INSCRICAO_RSPNL_INCNA").AsString();
    InscricaoResponsavel = Campo("NU_INSCRICAO_RSPNL_INCNA").AsString();
    RazaoSocialResponsavel = Campo("NO_RAZAO_SOCIAL_RSPNL_INCNA").AsString();
    TipoInscricaoEmpresa = Campo("NU_TIPO_INSCRICAO_EMPRESA").AsString();
    InscricaoEmpresa = Campo("NU_INSCRICAO_EMPRESA").AsString();
    RazaoSocialEmpresa = Campo("NO_RAZAO_SOCIAL").AsString();
    Pis = Campo("CO_PIS_INCONSISTENCIA").AsString();
    const TDateTime adm = Campo("DT_ADMISSAO_INCONSISTENCIA").AsDateTime();
    // Turned back into ddmmyyyy, the form DataAdmissaoDeTexto reads, so a loaded finding can be
    // written again unchanged; a null column gives an empty text.
    DataAdmissao = adm == NullDate ? std::string() : FormataDataHora("ddmmyyyy", adm);
    Categoria = Campo("CO_CATEGORIA_INCONSISTENCIA").AsString();
    NomeEmpregado = Campo("NO_EMPREGADO").AsString();
    DescricaoMensagem = Campo("DE_MENSAGEM").AsString();
}

TDateTime TInconsistencia::DataAdmissaoDeTexto(const std::string& texto) {
    const std::string t = Apara(texto);
    // Surrounding spaces are ignored, so " 15031998 " gives 15/03/1998. Anything but exactly eight
    // digits gives NullDate, and so does "00000000" (year 0).
    if (t.size() != 8) return NullDate;
    for (char c : t)
        if (!std::isdigit(static_cast<unsigned char>(c))) return NullDate;
    const int dia = std::stoi(t.substr(0, 2)), mes = std::stoi(t.substr(2, 2)), ano = std::stoi(t.substr(4, 4));
    // Years before the fund existed are typing errors, not dates.
    if (ano < 1900 || !DataValida(ano, mes, dia)) return NullDate;
    return EncodeDate(ano, mes, dia);
}

std::string TInconsistencia::ConteudoFixo(const std::string& conteudo) {
    std::string r = CortaCaracteres(conteudo, 70);
    // Pads by characters, not bytes, so a text with accents gets as many blanks as a plain text of
    // the same length; an empty text becomes 70 blanks.
    r.append(70 - ContaCaracteres(r), ' ');
    return r;
}

const char* TInconsistencia::SqlInclusao() {
    return "INSERT INTO QMDTBG18_INCONSISTENCIA_ARQUIVO (NU_INCONSISTENCIA, NU_MENSAGEM, NU_ARQUIVO, CO_REGISTRO, "
           "NU_LINHA_ERRO, DE_CONTEUDO_CAMPO, NU_TIPO_INSCRICAO_RSPNL_INCNA, NU_INSCRICAO_RSPNL_INCNA, "
           "NO_RAZAO_SOCIAL_RSPNL_INCNA, NU_TIPO_INSCRICAO_EMPRESA, NU_INSCRICAO_EMPRESA, NO_RAZAO_SOCIAL, "
           "CO_PIS_INCONSISTENCIA, DT_ADMISSAO_INCONSISTENCIA, CO_CATEGORIA_INCONSISTENCIA, NO_EMPREGADO) "
           "VALUES (GEN_ID(GEN_QMDTBG18_ARQUIVO_ID, 1), ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
}

bool TInconsistencia::MensagemExiste(int numero) {
    // The message table does not change during a run: read its numbers once.
    if (!mensagensLidas_) {
        auto r = BD().Query("SELECT NU_MENSAGEM FROM QMDTBT13_MENSAGEM_SISTEMA");
        for (r->First(); !r->Eof(); r->Next()) mensagens_.insert(r->FieldByName("NU_MENSAGEM").AsInteger());
        // Set only after the loop, so a read that raises is tried again on the next check.
        mensagensLidas_ = true;
    }
    return mensagens_.count(numero) > 0;
}

int TInconsistencia::Inclui(TComando* comando) {
    try {
        // Checked before any text is built, so 396 means nothing was written. A message number of
        // 0, as RegistraFechamento sets for a non-numeric code, also ends here unless the table
        // holds a message 0.
        if (!MensagemExiste(NumeroMensagem)) return 396;
        // Texts taken from a bad file may be longer than their columns: a finding is cut to
        // fit rather than lost.
        auto c = CortaCaracteres;
        // The values follow the order of SqlInclusao's fifteen placeholders, whose first column
        // comes from the generator, so a column added there needs its value at the same place
        // here. A line number of 0 is written as NULL.
        const Parametros p = {NumeroMensagem,
                              NumeroArquivoErro,
                              c(CodigoRegistro, 10),
                              LinhaErro == 0 ? Parametro::Nulo() : Parametro(LinhaErro),
                              ConteudoFixo(ConteudoCampo),
                              c(TipoInscricaoResponsavel, 5),
                              c(InscricaoResponsavel, 20),
                              c(RazaoSocialResponsavel, 70),
                              c(TipoInscricaoEmpresa, 5),
                              Parametro::TextoOuNulo(c(InscricaoEmpresa, 20)),
                              c(RazaoSocialEmpresa, 70),
                              c(Pis, 20),
                              Parametro::Data(DataAdmissaoDeTexto(DataAdmissao)),
                              c(Categoria, 5),
                              c(NomeEmpregado, 70)};
        // A prepared command is reused as given; without one, each call runs the statement text
        // anew.
        if (comando) BD().ExecSQL(*comando, p);
        else BD().ExecSQL(SqlInclusao(), p);
        return 1;
    } catch (const EBancoDados& e) {
        // The failure is logged and 0 answered, so a finding that cannot be written does not end
        // the caller's work.
        RegistraFalhaBanco(e);
        return 0;
    }
}

bool TInconsistencia::ExcluiPorArquivo() {
    try {
        BD().ExecSQL("DELETE FROM QMDTBG18_INCONSISTENCIA_ARQUIVO WHERE NU_ARQUIVO = ?", {NumeroArquivoErro});
        return true;
    } catch (const EBancoDados& e) {
        RegistraFalhaBanco(e);
        return false;
    }
}

bool TInconsistencia::ListaPorArquivo() {
    const std::string ordem =
        " ORDER BY ARQ.NU_INCONSISTENCIA, ARQ.NU_INSCRICAO_EMPRESA, ARQ.NO_EMPREGADO, ARQ.NU_ARQUIVO, "
        "ARQ.CO_REGISTRO, ARQ.NU_LINHA_ERRO";
    const std::string filtro = Apara(FiltroArquivo);
    // An empty filter lists the findings of every file kind.
    if (filtro.empty()) return CarregaConsulta(ordem);
    // The filter is one of the file kinds the program sets; anything else is a misuse.
    const int tipo = std::stoi(filtro);
    return CarregaConsulta("WHERE ARQ.NU_ARQUIVO = ?" + ordem, {tipo});
}

bool TInconsistencia::ListaFolha() {
    FiltroArquivo = "1";
    return ListaPorArquivo();
}
bool TInconsistencia::ListaCargaSaldo() {
    FiltroArquivo = "2";
    return ListaPorArquivo();
}
bool TInconsistencia::ListaFechamento() {
    FiltroArquivo = "3";
    // Unlike the other lists, this one also answers false when the query ran but found no rows.
    return ListaPorArquivo() && QuantidadeRegistros() > 0;
}
bool TInconsistencia::ListaChaveIdentificacao() {
    FiltroArquivo = "4";
    return ListaPorArquivo();
}
bool TInconsistencia::ListaGuiaProcessada() {
    FiltroArquivo = "5";
    return ListaPorArquivo();
}

void TInconsistencia::DefineOrigem(const TOrigemInconsistencia& o) {
    TipoInscricaoResponsavel = o.tipoResponsavel;
    InscricaoResponsavel = o.inscricaoResponsavel;
    RazaoSocialResponsavel = o.nomeResponsavel;
    TipoInscricaoEmpresa = o.tipoEmpresa;
    InscricaoEmpresa = o.inscricaoEmpresa;
    RazaoSocialEmpresa = o.nomeEmpresa;
    Pis = o.pis;
    Categoria = o.categoria;
    DataAdmissao = o.admissao;
    NomeEmpregado = o.nomeEmpregado;
}

bool TInconsistencia::RegistraFechamento(const std::string& codigoMensagem, const TOrigemInconsistencia& origem) {
    // Clears the previous finding's fields first, so nothing of it is carried into this row.
    Inicializa();
    try {
        NumeroMensagem = std::stoi(Apara(codigoMensagem));
    } catch (const std::logic_error&) {
        NumeroMensagem = 0;  // not a message number: nothing to record
    }
    // Filed under the closing kind, where ListaFechamento finds it.
    NumeroArquivoErro = naRescisao;
    DefineOrigem(origem);
    Inclui(nullptr);
    return true;
}

bool LimpaInconsistenciasArquivo(TIbxUtils& db, int numeroArquivo) {
    // The finding object only carries the file kind to ExcluiPorArquivo; nothing is read.
    TInconsistencia i(db);
    i.NumeroArquivoErro = numeroArquivo;
    return i.ExcluiPorArquivo();
}

bool LimpaInconsistenciasArquivo(int numeroArquivo) {
    return LimpaInconsistenciasArquivo(TAplicacao::Instancia().BD(), numeroArquivo);
}

}  // namespace quil
