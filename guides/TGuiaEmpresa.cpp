/*
 * Reads and writes the employer guide rows of QMDTBG08_GUIA_TOTALIZADORA and maps them onto the
 * class's own fields and its TEmpresa. Inicializa builds the select list from kColunas once. The
 * loads fill the result set through the TNegocio base, and CarregaRegistro copies the current row
 * into the fields; LimpaCampos clears them first, so an empty result leaves no earlier guide
 * behind. The saves test for the line with kExiste, then insert all nineteen columns or update the
 * stored row. Re-keying and deleting touch the worker guide table too, each inside one TTransacao,
 * and every database failure goes through FalhaBanco.
 */
#include "guides/TGuiaEmpresa.h"

#include <cstdio>
#include <set>

#include "core/Formatacao.h"
#include "core/TMensagens.h"
#include "core/Validacao.h"
#include "guides/ConsultaEmPartes.h"
#include "registry/TEmpresa.h"

namespace quil {

namespace {

// The guide's columns in the order of its select list and of its insert.
const std::vector<std::string_view> kColunas = {
    "CO_BARRAS",        "NU_TIPO_INSCRICAO_GUIA", "NU_INSCRICAO_GUIA", "NO_RAZAO_SOCIAL", "DE_LOGRADOURO",
    "NU_DDD",           "NU_TELEFONE",            "NU_CEP",            "NO_BAIRRO",       "NO_LOCALIDADE",
    "SG_UF_GUIA_TOTALIZADORA", "NU_FPAS_GUIA",    "NU_SIMPLES_GUIA",   "NU_CNAE_GUIA",    "NU_BANCO",
    "NU_AGENCIA",       "DT_RECOLHIMENTO",        "DT_QUITACAO",       "DT_PROCESSAMENTO"};

// Lines per statement when selecting by a list (the engine takes 1,500 IN values at most).
constexpr std::size_t kLinhasPorConsulta = 500;

// The placeholders follow kColunas, and ValoresGuia yields its nineteen values in the same order,
// so a column moved here must move in both.
constexpr const char* kInsere =
    "INSERT INTO QMDTBG08_GUIA_TOTALIZADORA (CO_BARRAS, NU_TIPO_INSCRICAO_GUIA, NU_INSCRICAO_GUIA, "
    "NO_RAZAO_SOCIAL, DE_LOGRADOURO, NU_DDD, NU_TELEFONE, NU_CEP, NO_BAIRRO, NO_LOCALIDADE, "
    "SG_UF_GUIA_TOTALIZADORA, NU_FPAS_GUIA, NU_SIMPLES_GUIA, NU_CNAE_GUIA, NU_BANCO, NU_AGENCIA, "
    "DT_RECOLHIMENTO, DT_QUITACAO, DT_PROCESSAMENTO) "
    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";

// Decides between insert and update in SalvaGuia and SalvaRetorno: an empty result means the line
// is not stored yet.
constexpr const char* kExiste = "SELECT CO_BARRAS FROM QMDTBG08_GUIA_TOTALIZADORA WHERE CO_BARRAS = ?";

std::string Aparado(const std::string& s) { return std::string(Apara(s)); }

// Left-pads with zeros to the width: ComZeros(1310100, 8) gives "01310100". A number with more
// digits than the width prints whole and is not cut.
std::string ComZeros(int64_t n, int largura) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%0*lld", largura, static_cast<long long>(n));
    return buf;
}

// A numeric column written from a text of digits; blank or zero writes NULL.
Parametro NumeroOuNulo(const std::string& texto) { return Parametro::InteiroOuNulo(ParaInteiro64(Digitos(texto))); }

// The fund-operator dates come as zero from a file not yet processed: no date.
Parametro DataOuNulo(TDateTime d) { return d > 0 ? Parametro::Data(d) : Parametro::Nulo(); }

// A numeric code column read back as its digits; NULL or zero reads empty.
std::string CodigoLido(const TCampo& campo) {
    // Leading zeros are lost on the way: a stored 11 reads "11", and a negative number reads
    // empty, like zero.
    const int64_t n = campo.AsInt64();
    return n > 0 ? std::to_string(n) : std::string();
}

}  // namespace

// The base is built before the members, so BD() already names the base's database when empresa_ is
// made against it.
TGuiaEmpresa::TGuiaEmpresa() : empresa_(std::make_unique<TEmpresa>(BD())) { Inicializa(); }

TGuiaEmpresa::TGuiaEmpresa(TIbxUtils& db) : TNegocio(db), empresa_(std::make_unique<TEmpresa>(db)) { Inicializa(); }

TGuiaEmpresa::~TGuiaEmpresa() = default;

void TGuiaEmpresa::Inicializa() {
    // Gives "SELECT GUIAEMP.CO_BARRAS, GUIAEMP.NU_TIPO_INSCRICAO_GUIA, ...": the first column
    // takes a space and the rest a comma and space, so select order is kColunas order.
    std::string select = "SELECT";
    for (std::size_t i = 0; i < kColunas.size(); ++i)
        select += std::string(i ? ", " : " ") + "GUIAEMP." + std::string(kColunas[i]);
    // The GUIAEMP alias is the one the WHERE clauses of CarregaGuia and CarregaGuias and the
    // ordering clause refer to.
    DefineClausulas(select, "FROM QMDTBG08_GUIA_TOTALIZADORA GUIAEMP ");
    LinhaDigitavel.clear();
    LimpaCampos();
}

// Every field but the line, which the loads by line take as their input.
void TGuiaEmpresa::LimpaCampos() {
    Banco.clear();
    Agencia.clear();
    DataRecolhimento = DataQuitacao = DataProcessamento = NullDate;
    // The employer fields live in empresa_, so clearing them here keeps a load that finds nothing
    // from showing the previous guide's employer.
    TEmpresa& e = Empresa();
    e.TipoInscricao = 0;
    e.Inscricao.clear();
    e.RazaoSocial.clear();
    e.DDD.clear();
    e.Telefone.clear();
    e.FPAS.clear();
    e.CNAE.clear();
    e.Simples = 0;
    TEndereco& end = e.Endereco();
    end.Logradouro.clear();
    end.Bairro.clear();
    end.Cidade.clear();
    end.UF.clear();
    end.CEP.clear();
}

// A guide with only a settlement date, or only a processing date, is not processed.
bool TGuiaEmpresa::Processada() const { return DataQuitacao > 0 && DataProcessamento > 0; }

void TGuiaEmpresa::CarregaRegistro() {
    // The base runs first, then the current row is copied field by field.
    TNegocio::CarregaRegistro();
    LinhaDigitavel = Aparado(Campo("CO_BARRAS").AsString());
    TEmpresa& e = Empresa();
    e.TipoInscricao = Campo("NU_TIPO_INSCRICAO_GUIA").AsInteger();
    const int64_t numero = Campo("NU_INSCRICAO_GUIA").AsInt64();
    // The registration number is kept as 14 digits: a stored 191 reads "00000000000191", and zero
    // or less leaves it empty.
    e.Inscricao = numero > 0 ? ComZeros(numero, 14) : std::string();
    e.RazaoSocial = Aparado(Campo("NO_RAZAO_SOCIAL").AsString());
    TEndereco& end = e.Endereco();
    end.Logradouro = Aparado(Campo("DE_LOGRADOURO").AsString());
    end.Bairro = Aparado(Campo("NO_BAIRRO").AsString());
    end.Cidade = Aparado(Campo("NO_LOCALIDADE").AsString());
    end.UF = Aparado(Campo("SG_UF_GUIA_TOTALIZADORA").AsString());
    // The postal code is a number in the table; its leading zeros belong to it.
    const int64_t cep = Campo("NU_CEP").AsInt64();
    end.CEP = cep > 0 ? ComZeros(cep, 8) : std::string();
    e.DDD = CodigoLido(Campo("NU_DDD"));
    e.Telefone = CodigoLido(Campo("NU_TELEFONE"));
    e.FPAS = CodigoLido(Campo("NU_FPAS_GUIA"));
    e.Simples = Campo("NU_SIMPLES_GUIA").AsInteger();
    e.CNAE = CodigoLido(Campo("NU_CNAE_GUIA"));
    Banco = CodigoLido(Campo("NU_BANCO"));
    Agencia = CodigoLido(Campo("NU_AGENCIA"));
    DataRecolhimento = Campo("DT_RECOLHIMENTO").AsDateTime();
    DataQuitacao = Campo("DT_QUITACAO").AsDateTime();
    DataProcessamento = Campo("DT_PROCESSAMENTO").AsDateTime();
}

// Logs the failure, sets "0144" and answers false, so each catch can end with return
// FalhaBanco(e).
bool TGuiaEmpresa::FalhaBanco(const EBancoDados& e) {
    RegistraFalhaBanco(e);
    DefineCodigoMensagem("0144");
    return false;
}

// Replaces the result set; the line passes through Aparado first, as it does when saved.
bool TGuiaEmpresa::CarregaGuia() {
    return CarregaConsulta("WHERE GUIAEMP.CO_BARRAS = ?", {Parametro::TextoOuNulo(Aparado(LinhaDigitavel))});
}

bool TGuiaEmpresa::CarregaGuias(const std::vector<std::string>& linhas, const std::string& ordem) {
    // The order is read before anything else, so a column outside kColunas raises before the
    // message code is cleared or any query runs.
    const OrdemConsulta o = LeOrdem(ordem, kColunas);
    LimpaCodigoMensagem();
    // Each guide once: a line repeated in the list, or in two parts, would bring it twice.
    std::vector<std::string> unicas;
    std::set<std::string> vistas;
    for (const std::string& l : linhas) {
        // Lines are compared after Aparado, and a line empty after it is dropped, so {"123",
        // "123", ""} leaves a single "123".
        std::string a = Aparado(l);
        if (!a.empty() && vistas.insert(a).second) unicas.push_back(std::move(a));
    }
    std::vector<TConjuntoPtr> partes;
    try {
        // Each part is its own query with up to 500 lines as parameters, ordered by the same
        // clause; JuntaPartes then merges the parts under that order using kColunas.
        for (const auto& parte : EmPartes(unicas, kLinhasPorConsulta)) {
            const Parametros p(parte.begin(), parte.end());
            partes.push_back(BD().Query(ClausulaSelect() + " " + ClausulaFrom() + " WHERE GUIAEMP.CO_BARRAS IN (" +
                                            Marcas(parte.size()) + ")" + o.Clausula("GUIAEMP"),
                                        p));
        }
    } catch (const EBancoDados& e) {
        // A failure in any part drops the parts already read, and the previous result set stays in
        // place.
        return FalhaBanco(e);
    }
    DefineConjunto(JuntaPartes(std::move(partes), o, kColunas));
    // Fields are cleared before the first row is loaded, so an empty result leaves only
    // LinhaDigitavel set.
    LimpaCampos();
    if (!Conjunto().IsEmpty()) CarregaRegistro();
    return true;
}

TConjuntoPtr TGuiaEmpresa::LinhasArquivoEnviado(const std::string& protocolo, TDateTime envio) {
    // No query runs for a blank protocol or a date not after zero; the caller must test for null.
    if (EmBranco(protocolo) || !(envio > 0)) return nullptr;
    return BD().Query("SELECT DE_LINHA_ARQUIVO FROM QMDTBG14_OCORRENCIA_GUIA WHERE CO_PROTOCOLO       = ? "
                      "AND   DT_ENVIO_PROTOCOLO = ? ORDER BY NU_LINHA",
                      {Parametro(protocolo), Parametro::DataHora(envio)});
}

Parametros TGuiaEmpresa::ValoresGuia(bool comBancoAgencia) const {
    const TEmpresa& e = *empresa_;
    TEndereco& end = empresa_->Endereco();
    // NumeroOuNulo turns the digit texts back into numbers, so the zero-padded CEP "01310100" is
    // written as 1310100.
    return {Parametro::TextoOuNulo(Aparado(LinhaDigitavel)),
            Parametro::InteiroOuNulo(e.TipoInscricao),
            NumeroOuNulo(e.Inscricao),
            Parametro::TextoOuNulo(e.RazaoSocial),
            Parametro::TextoOuNulo(end.Logradouro),
            NumeroOuNulo(e.DDD),
            NumeroOuNulo(e.Telefone),
            NumeroOuNulo(end.CEP),
            Parametro::TextoOuNulo(end.Bairro),
            Parametro::TextoOuNulo(end.Cidade),
            Parametro::TextoOuNulo(end.UF),
            NumeroOuNulo(e.FPAS),
            Parametro::InteiroOuNulo(e.Simples),
            NumeroOuNulo(e.CNAE),
            comBancoAgencia ? NumeroOuNulo(Banco) : Parametro::Nulo(),
            comBancoAgencia ? NumeroOuNulo(Agencia) : Parametro::Nulo(),
            DataOuNulo(DataRecolhimento),
            DataOuNulo(DataQuitacao),
            DataOuNulo(DataProcessamento)};
}

bool TGuiaEmpresa::SalvaGuia() {
    LimpaCodigoMensagem();
    const std::string linha = Aparado(LinhaDigitavel);
    // Without a line the update would match nothing and the guide would be lost unnoticed.
    if (linha.empty()) return false;
    try {
        // SalvaGuia never writes bank or agency: both go as NULL in the insert and in the update.
        Parametros p = ValoresGuia(false);
        if (BD().Query(kExiste, {linha})->IsEmpty()) {
            BD().ExecSQL(kInsere, p);
        } else {
            // The update takes the same values without the line at the front and with the line at
            // the back for the WHERE: 18 SET values plus the key, 19 in all.
            p.erase(p.begin());
            p.push_back(linha);
            BD().ExecSQL("UPDATE QMDTBG08_GUIA_TOTALIZADORA SET NU_TIPO_INSCRICAO_GUIA = ?, NU_INSCRICAO_GUIA = ?, "
                         "NO_RAZAO_SOCIAL = ?, DE_LOGRADOURO = ?, NU_DDD = ?, NU_TELEFONE = ?, NU_CEP = ?, "
                         "NO_BAIRRO = ?, NO_LOCALIDADE = ?, SG_UF_GUIA_TOTALIZADORA = ?, NU_FPAS_GUIA = ?, "
                         "NU_SIMPLES_GUIA = ?, NU_CNAE_GUIA = ?, NU_BANCO = ?, NU_AGENCIA = ?, "
                         "DT_RECOLHIMENTO = ?, DT_QUITACAO = ?, DT_PROCESSAMENTO = ? WHERE CO_BARRAS = ?",
                         p);
        }
    } catch (const EBancoDados& e) {
        return FalhaBanco(e);
    }
    return true;
}

bool TGuiaEmpresa::SalvaRetorno() {
    LimpaCodigoMensagem();
    const std::string linha = Aparado(LinhaDigitavel);
    // As in SalvaGuia, an empty line answers false with no message code set, unlike a database
    // failure.
    if (linha.empty()) return false;
    try {
        // A guide not yet stored is inserted whole, bank and agency included; a stored one only
        // gets the five columns the return file carries.
        if (BD().Query(kExiste, {linha})->IsEmpty()) {
            BD().ExecSQL(kInsere, ValoresGuia(true));
        } else {
            BD().ExecSQL("UPDATE QMDTBG08_GUIA_TOTALIZADORA SET NU_BANCO         = ?, NU_AGENCIA       = ?, "
                         "DT_RECOLHIMENTO  = ?, DT_QUITACAO      = ?, DT_PROCESSAMENTO = ?  WHERE CO_BARRAS  = ?",
                         {NumeroOuNulo(Banco), NumeroOuNulo(Agencia), DataOuNulo(DataRecolhimento),
                          DataOuNulo(DataQuitacao), DataOuNulo(DataProcessamento), linha});
        }
    } catch (const EBancoDados& e) {
        return FalhaBanco(e);
    }
    return true;
}

bool TGuiaEmpresa::TrocaLinhaDigitavel(const std::string& antiga, const std::string& nova) {
    LimpaCodigoMensagem();
    const std::string de = Aparado(antiga), para = Aparado(nova);
    try {
        // Both updates run under this TTransacao and are committed together, only after the second
        // succeeds.
        TTransacao transacao(BD());
        BD().ExecSQL("UPDATE QMDTBG08_GUIA_TOTALIZADORA SET  CO_BARRAS       = ? WHERE CO_BARRAS = ?",
                     {Parametro::TextoOuNulo(para), Parametro::TextoOuNulo(de)});
        // No key relation carries the worker guides: they move here, in the same step.
        BD().ExecSQL("UPDATE QMDTBG09_GUIA_INDIVIDUAL SET CO_BARRAS = ? WHERE CO_BARRAS = ?",
                     {Parametro::TextoOuNulo(para), Parametro::TextoOuNulo(de)});
        transacao.Commit();
    } catch (const EBancoDados& e) {
        return FalhaBanco(e);
    }
    // LinhaDigitavel follows only after the commit and only when it named the old line; a failed
    // move leaves it unchanged.
    if (Aparado(LinhaDigitavel) == de) LinhaDigitavel = para;
    return true;
}

bool TGuiaEmpresa::ExcluiGuia() {
    LimpaCodigoMensagem();
    const Parametros linha{Parametro::TextoOuNulo(Aparado(LinhaDigitavel))};
    try {
        TTransacao transacao(BD());
        // Worker guides go first because no key relation removes them; both deletes are committed
        // together.
        BD().ExecSQL("DELETE FROM QMDTBG09_GUIA_INDIVIDUAL WHERE CO_BARRAS = ?", linha);
        BD().ExecSQL("DELETE FROM QMDTBG08_GUIA_TOTALIZADORA WHERE CO_BARRAS = ?", linha);
        transacao.Commit();
    } catch (const EBancoDados& e) {
        return FalhaBanco(e);
    }
    return true;
}

}  // namespace quil
