/*
 * Reads and writes protocol rows and their dependent rows with parameterised SQL through the
 * TNegocio base. Grava and Consulta wrap a single statement: they clear the message code first,
 * and on a database error they log it and set "0144". The load methods fill the public fields from
 * the current record through CarregaRegistro. Altera, Exclui, ConfirmaProvisorio and IncluiLinha
 * use the object's number and send time as the key. The employer and worker helpers take the key
 * as arguments. Check codes come from a file's modification time and need no database.
 */
#include "transmission/TProtocolo.h"

#include <sys/stat.h>

#include <cstdio>
#include <ctime>
#include <fstream>

#include "core/Formatacao.h"
#include "core/TMensagens.h"
#include "core/TUtilitarios.h"
#include "core/Validacao.h"

namespace quil {

namespace {

// "Given" in the optional columns of the sent employers and workers.
bool Dada(TDateTime d) { return d != NullDate && d > 0; }
// Blank means empty after Apara, so text made only of padding counts as not given.
bool Dado(const std::string& texto) { return !Apara(texto).empty(); }

// Widened to long long to select Parametro's 64-bit constructor.
Parametro Numero(int64_t n) { return Parametro(static_cast<long long>(n)); }
// Maps a value that was not given to a NULL parameter instead of an empty text, a zero or a day-0
// date.
Parametro TextoDado(const std::string& texto) { return Dado(texto) ? Parametro(texto) : Parametro::Nulo(); }
Parametro ValorDado(double v) { return v != 0 ? Parametro::Dinheiro(v) : Parametro::Nulo(); }
Parametro DataDada(TDateTime d) { return Dada(d) ? Parametro::Data(d) : Parametro::Nulo(); }

// A plain repeated product; the exponents here are single digits, so the largest factor is 5^9. A
// zero or negative exponent gives 1.
uint64_t Potencia(uint64_t base, int expoente) {
    uint64_t r = 1;
    while (expoente-- > 0) r *= base;
    return r;
}

// The code of a modification time written "dd/mm/yyyy hh:nn": with d1..d6 the digits of
// DDMMYY and h1..h4 those of HHNN, d1·d3·d4 + 2^d2·3^d5·5^d6 + 2^h3·3^h2·5^h3 + h4 (h3 counts
// twice, h1 not at all). Below 3·10^13, so 64 bits hold it exactly.
std::string Codigo(const std::tm& t) {
    // tm_mon counts from 0 and tm_year from 1900; only the last two digits of the year are used.
    const int dia = t.tm_mday, mes = t.tm_mon + 1, ano = (t.tm_year + 1900) % 100;
    const int d1 = dia / 10, d2 = dia % 10, d3 = mes / 10, d4 = mes % 10, d5 = ano / 10, d6 = ano % 10;
    const int h2 = t.tm_hour % 10, h3 = t.tm_min / 10, h4 = t.tm_min % 10;
    // Worked digits: d1=1, d3=1, d4=2 give 2; d2=5, d5=2, d6=4 give 32·9·625=180000; h3=3, h2=4
    // give 8·81·125=81000; with h4=7 the total is 261009, printed as "0000261009".
    const uint64_t codigo = static_cast<uint64_t>(d1 * d3 * d4) + Potencia(2, d2) * Potencia(3, d5) * Potencia(5, d6) +
                            Potencia(2, h3) * Potencia(3, h2) * Potencia(5, h3) + static_cast<uint64_t>(h4);
    char b[32];
    // %010llu pads to ten digits, and 32 bytes hold any 64-bit value, so longer codes are printed
    // whole.
    std::snprintf(b, sizeof b, "%010llu", static_cast<unsigned long long>(codigo));
    return b;
}

// Uses the PT/TP aliases, unlike the PROT/TIPARQ clauses set in Inicializa, so the filter built by
// CarregaPorTipos must name PT.
const char* const kSelectTipos =
    "SELECT PT.CO_PROTOCOLO, PT.NU_IDENTIFICADOR_ARQUIVO, PT.DT_ENVIO_PROTOCOLO, PT.DT_RETORNO_PROTOCOLO, "
    "PT.IC_ARQUIVO_VALIDO, PT.NU_ARQUIVO, PT.CO_CERTIFICADO_DIGITAL, TP.DE_ARQUIVO "
    "FROM QMDTBG13_PROTOCOLO PT LEFT JOIN QMDTBT12_TIPO_ARQUIVO TP ON TP.NU_ARQUIVO = PT.NU_ARQUIVO ";

}  // namespace

// Both constructors set the query clauses and field defaults; this one uses the base's default
// connection, the other uses db.
TProtocolo::TProtocolo() { Inicializa(); }

TProtocolo::TProtocolo(TIbxUtils& db) : TNegocio(db) { Inicializa(); }

TProtocolo::~TProtocolo() = default;

// Midnight at the start of that day. Together with "XX" it forms the placeholder's key, which
// IncluiProvisorio writes and ConfirmaProvisorio looks for.
TDateTime TProtocolo::DataEnvioProvisoria() { return EncodeDate(2004, 1, 1); }

const std::vector<int32_t>& TProtocolo::TiposEnviados() {
    // Built once, on first use.
    static const std::vector<int32_t> tipos{tpRescisao, tpReenvio, tpSolicitacaoSaldo, tpRetransmissao};
    return tipos;
}

void TProtocolo::Inicializa() {
    // The WHERE texts of CarregaPorIdentificador and CarregaPorProtocolo depend on the PROT alias
    // defined here.
    DefineClausulas("SELECT PROT.CO_PROTOCOLO, PROT.NU_IDENTIFICADOR_ARQUIVO, PROT.DT_ENVIO_PROTOCOLO, "
                    "PROT.DT_RETORNO_PROTOCOLO, PROT.IC_ARQUIVO_VALIDO, PROT.NU_ARQUIVO, PROT.CO_CERTIFICADO_DIGITAL, "
                    "TIPARQ.DE_ARQUIVO",
                    "FROM QMDTBG13_PROTOCOLO PROT LEFT JOIN QMDTBT12_TIPO_ARQUIVO TIPARQ "
                    "ON TIPARQ.NU_ARQUIVO = PROT.NU_ARQUIVO");
    CodigoProtocolo.clear();
    DescricaoArquivo.clear();
    CertificadoDigital.clear();
    IndicadorValido.clear();
    // "1" is the identifier kept when the sent file's header gives none.
    IdentificadorArquivo = "1";
    DataEnvioProtocolo = DataRetornoProtocolo = NullDate;
    NumeroTipoArquivo = 0;
}

void TProtocolo::CarregaRegistro() {
    TNegocio::CarregaRegistro();
    CodigoProtocolo = Campo("CO_PROTOCOLO").AsString();
    // Trimmed so that padding from the column does not reach comparisons and later updates.
    IdentificadorArquivo = std::string(Apara(Campo("NU_IDENTIFICADOR_ARQUIVO").AsString()));
    DataEnvioProtocolo = Campo("DT_ENVIO_PROTOCOLO").AsDateTime();
    DataRetornoProtocolo = Campo("DT_RETORNO_PROTOCOLO").AsDateTime();
    IndicadorValido = Campo("IC_ARQUIVO_VALIDO").AsString();
    NumeroTipoArquivo = Campo("NU_ARQUIVO").AsInteger();
    CertificadoDigital = Campo("CO_CERTIFICADO_DIGITAL").AsString();
    DescricaoArquivo = Campo("DE_ARQUIVO").AsString();
}

bool TProtocolo::Grava(const std::string& sql, const Parametros& parametros) {
    // Cleared first, so a success leaves no code from an earlier failure.
    LimpaCodigoMensagem();
    try {
        BD().ExecSQL(sql, parametros);
        return true;
    } catch (const EBancoDados& e) {
        RegistraFalhaBanco(e);
        DefineCodigoMensagem("0144");
        return false;
    }
}

TConjuntoPtr TProtocolo::Consulta(const std::string& sql, const Parametros& parametros) {
    LimpaCodigoMensagem();
    try {
        // On a database error the caller gets null rather than an exception and must test for it.
        return BD().Query(sql, parametros);
    } catch (const EBancoDados& e) {
        RegistraFalhaBanco(e);
        DefineCodigoMensagem("0144");
        return nullptr;
    }
}

// One "?" per kind: {3, 6} gives "WHERE PT.NU_ARQUIVO IN (?, ?)" with parameters 3 and 6.
bool TProtocolo::CarregaPorTipos(const std::vector<int32_t>& tipos) {
    std::string filtro = "WHERE PT.NU_ARQUIVO IN (";
    Parametros valores;
    for (int32_t t : tipos) {
        filtro += valores.empty() ? "?" : ", ?";
        valores.emplace_back(t);
    }
    filtro += ")";
    // An empty list would produce "IN ()", so a filter that matches nothing is used instead, with
    // no parameters.
    if (tipos.empty()) filtro = "WHERE 1 = 0";
    TConjuntoPtr r = Consulta(kSelectTipos + filtro + " ORDER BY TP.DE_ARQUIVO, PT.DT_ENVIO_PROTOCOLO", valores);
    if (!r) return false;
    DefineConjunto(std::move(r));
    // The fields are filled only when a row came back; with no rows they keep their earlier values
    // and the answer is still true.
    if (!Conjunto().IsEmpty()) CarregaRegistro();
    return true;
}

bool TProtocolo::CarregaPorIdentificador(const std::string& identificador) {
    return CarregaConsulta("WHERE PROT.NU_IDENTIFICADOR_ARQUIVO = ?", {Parametro::TextoOuNulo(identificador)});
}

bool TProtocolo::CarregaPorProtocolo(const std::string& protocolo) {
    // Dots are removed so the number matches the stored form.
    return CarregaConsulta("WHERE PROT.CO_PROTOCOLO = ?", {Parametro::TextoOuNulo(SemPontos(protocolo))});
}

bool TProtocolo::Inclui() {
    LimpaCodigoMensagem();
    CodigoProtocolo = SemPontos(CodigoProtocolo);
    if (NumeroTipoArquivo <= 0) {
        // If no kind has that description, NumeroTipoArquivo keeps its value and is inserted as it
        // is.
        TConjuntoPtr r = Consulta("SELECT NU_ARQUIVO FROM QMDTBT12_TIPO_ARQUIVO WHERE DE_ARQUIVO = ?", {DescricaoArquivo});
        if (!r) return false;
        if (!r->IsEmpty()) NumeroTipoArquivo = r->FieldByName("NU_ARQUIVO").AsInteger();
    }
    if (!Grava("INSERT INTO QMDTBG13_PROTOCOLO (NU_IDENTIFICADOR_ARQUIVO, CO_PROTOCOLO, DT_ENVIO_PROTOCOLO, "
               "IC_ARQUIVO_VALIDO, CO_CERTIFICADO_DIGITAL, NU_ARQUIVO) VALUES (?, ?, ?, 'S', ?, ?)",
               {Parametro::TextoOuNulo(IdentificadorArquivo), CodigoProtocolo,
                Parametro::DataHora(DataEnvioProtocolo), Parametro::TextoOuNulo(CertificadoDigital),
                NumeroTipoArquivo}))
        return false;
    // Mirrors the 'S' written literally into the row.
    IndicadorValido = "S";
    return true;
}

bool TProtocolo::IncluiProvisorio() {
    // The key is fixed, so a second placeholder while one exists would reuse the same key.
    CodigoProtocolo = kProtocoloProvisorio;
    IdentificadorArquivo = kProtocoloProvisorio;
    DataEnvioProtocolo = DataEnvioProvisoria();
    return Inclui();
}

bool TProtocolo::ConfirmaProvisorio() {
    LimpaCodigoMensagem();
    CodigoProtocolo = SemPontos(CodigoProtocolo);
    // The same two values serve the count before, the rename's WHERE, and the count after.
    const Parametros provisorio{kProtocoloProvisorio, Parametro::DataHora(DataEnvioProvisoria())};
    const char* const conta =
        "SELECT COUNT(*) AS QT FROM QMDTBG13_PROTOCOLO WHERE CO_PROTOCOLO = ? AND DT_ENVIO_PROTOCOLO = ?";
    try {
        // Renaming nothing would leave the sent file without a protocol while answering success.
        if (BD().Query(conta, provisorio)->FieldByName("QT").AsInteger() == 0) {
            DefineCodigoMensagem("0250");
            return false;
        }
        // The new number, identifier and send time must already be set on the object.
        BD().ExecSQL("UPDATE QMDTBG13_PROTOCOLO SET CO_PROTOCOLO = ?, NU_IDENTIFICADOR_ARQUIVO = ?, "
                     "DT_ENVIO_PROTOCOLO = ? WHERE CO_PROTOCOLO = ? AND DT_ENVIO_PROTOCOLO = ?",
                     {CodigoProtocolo, Parametro::TextoOuNulo(IdentificadorArquivo),
                      Parametro::DataHora(DataEnvioProtocolo), provisorio[0], provisorio[1]});
        // A placeholder still counted after the rename also answers false; nothing is undone here,
        // so the rollback belongs to the caller's transaction.
        if (BD().Query(conta, provisorio)->FieldByName("QT").AsInteger() != 0) {
            DefineCodigoMensagem("0250");
            return false;
        }
    } catch (const EBancoDados& e) {
        RegistraFalhaBanco(e);
        DefineCodigoMensagem("0144");
        return false;
    }
    return true;
}

bool TProtocolo::Altera() {
    // The row is found by the number without dots and by the send time; CodigoProtocolo itself is
    // left as it is.
    return Grava("UPDATE QMDTBG13_PROTOCOLO SET NU_IDENTIFICADOR_ARQUIVO = ?, NU_ARQUIVO = ?, DT_RETORNO_PROTOCOLO = ?, "
                 "IC_ARQUIVO_VALIDO = ?, CO_CERTIFICADO_DIGITAL = ? WHERE CO_PROTOCOLO = ? AND DT_ENVIO_PROTOCOLO = ?",
                 {Parametro::TextoOuNulo(IdentificadorArquivo), Parametro::InteiroOuNulo(NumeroTipoArquivo),
                  Parametro::DataHora(DataRetornoProtocolo), Parametro::TextoOuNulo(IndicadorValido),
                  Parametro::TextoOuNulo(CertificadoDigital), SemPontos(CodigoProtocolo),
                  Parametro::DataHora(DataEnvioProtocolo)});
}

void TProtocolo::Exclui() {
    LimpaCodigoMensagem();
    try {
        BD().ExecSQL("DELETE FROM QMDTBG13_PROTOCOLO WHERE CO_PROTOCOLO = ? AND DT_ENVIO_PROTOCOLO = ?",
                     {SemPontos(CodigoProtocolo), Parametro::DataHora(DataEnvioProtocolo)});
    } catch (const EBancoDados& e) {
        RegistraFalhaBanco(e);
        DefineCodigoMensagem("0144");
        // Raised again after logging so that the caller can roll back.
        throw;
    }
}

bool TProtocolo::IncluiLinha(int32_t numeroLinha, const std::string& linha) {
    // The row is keyed by the object's number and send time; the caller supplies the line number.
    return Grava("INSERT INTO QMDTBG14_OCORRENCIA_GUIA (CO_PROTOCOLO, DT_ENVIO_PROTOCOLO, NU_LINHA, DE_LINHA_ARQUIVO) "
                 "VALUES (?, ?, ?, ?)",
                 {SemPontos(CodigoProtocolo), Parametro::DataHora(DataEnvioProtocolo), numeroLinha, linha});
}

// The key comes from the arguments, not from the object. NU_ENVIO_EMPRESA is always 1, and the
// registration kind and number are always written.
bool TProtocolo::IncluiEmpresaEnvio(const std::string& protocolo, int32_t tipoInscricao, TDateTime dataRecolhimento,
                                    const std::string& linhaDigitavel, double total, const std::string& razaoSocial,
                                    int64_t inscricao, TDateTime dataEnvio) {
    // A column not given is left NULL, as if it were not in the statement.
    return Grava("INSERT INTO QMDTBG15_ENVIO_EMPRESA (CO_PROTOCOLO, DT_ENVIO_PROTOCOLO, NU_TIPO_INSCRICAO_ENVIO, "
                 "NU_INSCRICAO_ENVIO, NU_ENVIO_EMPRESA, NO_RAZAO_SOCIAL, VR_TOTAL_RECOLHIDO, CO_BARRAS_ENVIO_EMPRESA, "
                 "DT_RECOLHIMENTO_ENVIO_EMPRESA) VALUES (?, ?, ?, ?, 1, ?, ?, ?, ?)",
                 {SemPontos(protocolo), Parametro::DataHora(dataEnvio), tipoInscricao, Numero(inscricao),
                  TextoDado(razaoSocial), ValorDado(total), TextoDado(linhaDigitavel), DataDada(dataRecolhimento)});
}

bool TProtocolo::AlteraEmpresaEnvio(const std::string& protocolo, int32_t tipoInscricao, TDateTime dataRecolhimento,
                                    const std::string& linhaDigitavel, double total, const std::string& razaoSocial,
                                    int64_t inscricao, TDateTime dataEnvio) {
    std::string campos;
    Parametros valores;
    // Each given column adds " COL = ?", with a comma from the second one on. For example, name
    // plus total gives " NO_RAZAO_SOCIAL = ?, VR_TOTAL_RECOLHIDO = ?", with the parameters in the
    // same order.
    auto poe = [&](const char* coluna, Parametro valor) {
        campos += campos.empty() ? " " : ", ";
        campos += coluna;
        campos += " = ?";
        valores.push_back(std::move(valor));
    };
    if (Dado(razaoSocial)) poe("NO_RAZAO_SOCIAL", Parametro(razaoSocial));
    if (total != 0) poe("VR_TOTAL_RECOLHIDO", Parametro::Dinheiro(total));
    if (Dado(linhaDigitavel)) poe("CO_BARRAS_ENVIO_EMPRESA", Parametro(linhaDigitavel));
    if (Dada(dataRecolhimento)) poe("DT_RECOLHIMENTO_ENVIO_EMPRESA", Parametro::Data(dataRecolhimento));
    // With nothing given, no statement runs and the answer is true.
    if (campos.empty()) {
        LimpaCodigoMensagem();
        return true;
    }
    // The key values go after the SET values, matching the placeholder order of the WHERE clause.
    for (Parametro p : {Parametro(SemPontos(protocolo)), Parametro::DataHora(dataEnvio), Parametro(tipoInscricao),
                        Numero(inscricao)})
        valores.push_back(std::move(p));
    return Grava("UPDATE QMDTBG15_ENVIO_EMPRESA SET" + campos +
                     " WHERE CO_PROTOCOLO = ? AND DT_ENVIO_PROTOCOLO = ? AND NU_TIPO_INSCRICAO_ENVIO = ? AND "
                     "NU_INSCRICAO_ENVIO = ?",
                 valores);
}

bool TProtocolo::IncluiEmpregadoEnvio(const std::string& protocolo, int32_t tipoInscricao, double total,
                                      const std::string& movimentacao, TDateTime dataMovimentacao,
                                      const std::string& nome, int64_t inscricao, int64_t pis, int32_t categoria,
                                      TDateTime admissao, TDateTime dataEnvio) {
    // Registration, PIS, category and admission are always written; admission uses Data directly,
    // so an admission that was not given is not turned into NULL.
    return Grava("INSERT INTO QMDTBG16_ENVIO_EMPREGADO (CO_PROTOCOLO, DT_ENVIO_PROTOCOLO, NU_TIPO_INSCRICAO_ENVIO, "
                 "NU_INSCRICAO_ENVIO, NU_PIS_ENVIO, NU_CATEGORIA_ENVIO, DT_ADMISSAO_ENVIO, NU_ENVIO_EMPRESA, "
                 "NO_EMPREGADO, VR_TOTAL_RECOLHIDO, CO_MOVIMENTACAO, DT_MOVIMENTACAO) "
                 "VALUES (?, ?, ?, ?, ?, ?, ?, 1, ?, ?, ?, ?)",
                 {SemPontos(protocolo), Parametro::DataHora(dataEnvio), tipoInscricao, Numero(inscricao), Numero(pis),
                  categoria, Parametro::Data(admissao), TextoDado(nome), ValorDado(total), TextoDado(movimentacao),
                  DataDada(dataMovimentacao)});
}

bool TProtocolo::TotalizaEmpresas() {
    LimpaCodigoMensagem();
    // The key parameters are built once and reused for the query and each update.
    const Parametro protocolo(SemPontos(CodigoProtocolo)), envio = Parametro::DataHora(DataEnvioProtocolo);
    int totalizadas = 0;
    try {
        auto somas = BD().Query(
            "SELECT NU_TIPO_INSCRICAO_ENVIO, NU_INSCRICAO_ENVIO, SUM(VR_TOTAL_RECOLHIDO) AS VR_TOTAL "
            "FROM QMDTBG16_ENVIO_EMPREGADO WHERE CO_PROTOCOLO = ? AND DT_ENVIO_PROTOCOLO = ? "
            "GROUP BY NU_TIPO_INSCRICAO_ENVIO, NU_INSCRICAO_ENVIO",
            {protocolo, envio});
        // One group per employer registration; each group's sum is written to the matching
        // employer row.
        for (somas->First(); !somas->Eof(); somas->Next()) {
            // The sum is exact in the column's two decimals; it goes back as the same cents.
            BD().ExecSQL("UPDATE QMDTBG15_ENVIO_EMPRESA SET VR_TOTAL_RECOLHIDO = ? WHERE CO_PROTOCOLO = ? AND "
                         "DT_ENVIO_PROTOCOLO = ? AND NU_TIPO_INSCRICAO_ENVIO = ? AND NU_INSCRICAO_ENVIO = ?",
                         {Parametro::Dinheiro(somas->FieldByName("VR_TOTAL").AsFloat()), protocolo, envio,
                          Parametro(somas->FieldByName("NU_TIPO_INSCRICAO_ENVIO").AsInteger()),
                          Numero(somas->FieldByName("NU_INSCRICAO_ENVIO").AsInt64())});
            // Counts groups, not employer rows actually changed; a group with no employer row
            // still counts.
            ++totalizadas;
        }
    } catch (const EBancoDados& e) {
        RegistraFalhaBanco(e);
        DefineCodigoMensagem("0144");
        throw;
    }
    return totalizadas > 0;
}

TConjuntoPtr TProtocolo::EmpresasEnviadas(const std::string& protocolo) {
    // Filters by number alone, so rows of every send time under that number come back.
    return Consulta("SELECT NU_TIPO_INSCRICAO_ENVIO, NU_INSCRICAO_ENVIO, NO_RAZAO_SOCIAL, VR_TOTAL_RECOLHIDO, "
                    "CO_BARRAS_ENVIO_EMPRESA, DT_RECOLHIMENTO_ENVIO_EMPRESA, DT_PROCESSAMENTO "
                    "FROM QMDTBG15_ENVIO_EMPRESA WHERE CO_PROTOCOLO = ?",
                    {SemPontos(protocolo)});
}

TConjuntoPtr TProtocolo::EmpregadosEnviados(const std::string& protocolo, int64_t inscricao) {
    return Consulta("SELECT DISTINCT NU_PIS_ENVIO, DT_ADMISSAO_ENVIO, NO_EMPREGADO, VR_TOTAL_RECOLHIDO, CO_PROTOCOLO, "
                    "NU_TIPO_INSCRICAO_ENVIO, NU_INSCRICAO_ENVIO FROM QMDTBG16_ENVIO_EMPREGADO "
                    "WHERE CO_PROTOCOLO = ? AND NU_INSCRICAO_ENVIO = ?",
                    {SemPontos(protocolo), Numero(inscricao)});
}

bool TProtocolo::MarcaRetorno(bool aceito, TDateTime dataRetorno) {
    // Loading overwrites the object's fields, including its key, with the row found; Altera then
    // updates that row.
    if (!CarregaPorIdentificador(IdentificadorArquivo)) return false;
    if (Conjunto().IsEmpty()) {
        DefineCodigoMensagem("0348");
        return false;
    }
    IndicadorValido = aceito ? "S" : "N";
    // A date that was not given (NullDate or day 0) is replaced by the server's current time.
    if (Dada(dataRetorno)) {
        DataRetornoProtocolo = dataRetorno;
    } else {
        try {
            DataRetornoProtocolo = AgoraServidor(BD(), true);
        } catch (const EBancoDados& e) {
            RegistraFalhaBanco(e);
            DefineCodigoMensagem("0144");
            return false;
        }
    }
    return Altera();
}

// The filter uses IS DISTINCT FROM, so protocols whose kind is NULL are still candidates, which a
// plain <> would drop.
bool TProtocolo::MarcaRetornoPorCodigoBarras(const std::string& linhaDigitavel) {
    // A resend request (kind 6) lists the typeable lines of the termination file it asks
    // about: its rows are not the protocol that sent the guide.
    TConjuntoPtr r = Consulta(
        "SELECT EMP.CO_PROTOCOLO FROM QMDTBG15_ENVIO_EMPRESA EMP JOIN QMDTBG13_PROTOCOLO PROT "
        "ON PROT.CO_PROTOCOLO = EMP.CO_PROTOCOLO AND PROT.DT_ENVIO_PROTOCOLO = EMP.DT_ENVIO_PROTOCOLO "
        "WHERE EMP.CO_BARRAS_ENVIO_EMPRESA = ? AND PROT.NU_ARQUIVO IS DISTINCT FROM ?",
        {Parametro::TextoOuNulo(linhaDigitavel), static_cast<int>(tpReenvio)});
    if (!r) return false;
    // No employer carries the line: nothing to mark, but not a failure.
    if (r->IsEmpty()) return true;
    // Only the first matching protocol is marked.
    const std::string protocolo = r->FieldByName("CO_PROTOCOLO").AsString();
    if (!CarregaPorProtocolo(protocolo)) return false;
    if (Conjunto().IsEmpty()) return true;
    IndicadorValido = "S";
    try {
        DataRetornoProtocolo = AgoraServidor(BD(), true);
    } catch (const EBancoDados& e) {
        RegistraFalhaBanco(e);
        DefineCodigoMensagem("0144");
        return false;
    }
    return Altera();
}

bool TProtocolo::DefineProcessamento(const std::string& linhaDigitavel, TDateTime data) {
    // Touches every employer row with that line, whatever its protocol.
    return Grava("UPDATE QMDTBG15_ENVIO_EMPRESA SET DT_PROCESSAMENTO = ? WHERE CO_BARRAS_ENVIO_EMPRESA = ?",
                 {Parametro::Data(data), Parametro::TextoOuNulo(linhaDigitavel)});
}

std::string TProtocolo::CodigoVerificacao(const std::string& arquivo) {
    struct stat st {};
    // A missing or unreadable file gives an empty code.
    if (::stat(arquivo.c_str(), &st) != 0) return {};
    std::tm local{};
    // Only whole seconds are used; the code itself goes down only to the minute.
    const std::time_t quando = st.st_mtim.tv_sec;
    // The reentrant form converts to the machine's local time zone.
    if (!localtime_r(&quando, &local)) return {};
    return Codigo(local);
}

bool TProtocolo::GravaCodigoVerificacao(const std::string& caminhoSemExtensao) {
    // The code comes from the ".VRN" file's time, so the companion must be written after the data
    // file's last change.
    const std::string codigo = CodigoVerificacao(caminhoSemExtensao + ".VRN");
    if (codigo.empty()) return false;
    std::ofstream f(caminhoSemExtensao + ".VR1", std::ios::binary | std::ios::trunc);
    // One line ending in CRLF, whatever the platform.
    f << codigo << "\r\n";
    f.close();
    // An open failure also leaves fail() set, so it answers false as well.
    return !f.fail();
}

}  // namespace quil
