/*
 * Holds the fields shared by every QMDTBG02_EMPRESA row (registration, company name, phone,
 * e-mail, role) and the free rules for their texts, which screens and file readers also call
 * directly. CarregaRegistro copies the columns into fields and into a TEndereco that is created on
 * first use. LimpaCampos drops that TEndereco, so the next Endereco() call starts from empty
 * fields. The reference lists set with DefineTabelas are passed on to the TEndereco, including one
 * created later.
 */
#include "registry/TEstabelecimento.h"

#include <cstdio>

#include "core/Formatacao.h"
#include "core/Validacao.h"
#include "registry/TTabelasReferencia.h"

namespace quil {

namespace {

char Maiuscula(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Pads with leading zeros to the given width. For example, ComZeros(42, 4) gives "0042".
std::string ComZeros(int64_t n, int largura) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%0*lld", largura, static_cast<long long>(n));
    return buf;
}

std::string Aparado(const std::string& s) { return std::string(Apara(s)); }

}  // namespace

// ---------------------------------------------------------------- rules

bool SemTriplaLetraOuBranco(const std::string& texto) {
    // Runs are counted without regard to case, so "aAa" fails. A digit ends a run, so "AA1A"
    // passes and "A111" passes.
    char anterior = 0;
    int seguidos = 0;
    for (char c : texto) {
        const char m = Maiuscula(c);
        if (m >= '0' && m <= '9') {
            anterior = 0;
            seguidos = 0;
            continue;
        }
        seguidos = (m == anterior) ? seguidos + 1 : 1;
        anterior = m;
        if (seguidos >= 3) return false;
    }
    return true;
}

bool RazaoSocialValida(std::string& razao, bool semBrancosDuplos) {
    // As with addresses, a leading blank is refused before trimming. Case is checked but the text
    // is not changed.
    if (razao.empty() || razao[0] == ' ') return false;
    razao = Aparado(razao);
    if (razao.empty()) return false;
    for (char c : razao) {
        const char m = Maiuscula(c);
        if (!(m == ' ' || (m >= '0' && m <= '9') || (m >= 'A' && m <= 'Z'))) return false;
    }
    if (!SemTriplaLetraOuBranco(razao)) return false;
    return !semBrancosDuplos || SemBrancosDuplos(razao);
}

bool DDDValido(std::string& ddd) {
    // Kept with four digits, as the fixed-width files carry it. A code with three or more
    // zeros in that form (0, 1 to 10, 20, 30 … 90, and also 100, 200 …) is refused.
    const bool numero = !EmBranco(ddd) && SoDigitos(Apara(ddd));
    // Text that is not digits, or a number outside 0–9999, becomes 0. For example, a blank DDD is
    // rewritten as "0000" and refused, while "11" becomes "0011" and passes.
    int64_t n = numero ? ParaInteiro64(ddd) : 0;
    if (n < 0 || n > 9999) n = 0;
    ddd = ComZeros(n, 4);
    int zeros = 0;
    for (char c : ddd)
        if (c == '0') ++zeros;
    return numero && zeros < 3;
}

bool TelefoneValido(std::string& telefone) {
    telefone = Aparado(telefone);
    const std::string& t = telefone;
    if (t.empty() || !SoDigitos(t)) return false;
    // A 7-digit number may not start with 0. A number of 8 or more digits must have something
    // other than zeros after its first two.
    if (t.size() < 7) return false;
    if (t.size() == 7 && t[0] == '0') return false;
    if (t.size() >= 8 && t.find_first_not_of('0', 2) == std::string::npos) return false;
    const size_t primeiro = t.find_first_not_of('0');
    // At least 7 digits must follow the leading zeros. For example, "00123456" has only 6 digits
    // from index 2 and is refused.
    return primeiro != std::string::npos && t.size() - primeiro > 6;
}

bool EmailValido(const std::string& email) {
    // An empty e-mail is accepted. Otherwise, only letters, digits, '-', '_', '.' and '@' are
    // allowed, with exactly one '@' and at least one '.' placed anywhere.
    if (email.empty()) return true;
    int arrobas = 0, pontos = 0;
    for (char c : email) {
        const char m = Maiuscula(c);
        if (m == '@') ++arrobas;
        else if (m == '.') ++pontos;
        else if (!((m >= 'A' && m <= 'Z') || (m >= '0' && m <= '9') || m == '-' || m == '_')) return false;
    }
    return arrobas == 1 && pontos >= 1;
}

std::string EscapaLike(const std::string& texto) {
    std::string r;
    r.reserve(texto.size());
    for (char c : texto) {
        // Each backslash, '%' and '_' gets a backslash in front, which matches the ESCAPE '\'
        // clause of ListaPorRazao.
        if (c == '\\' || c == '%' || c == '_') r += '\\';
        r += c;
    }
    return r;
}

// ---------------------------------------------------------------- TEstabelecimento

TEstabelecimento::TEstabelecimento() { Inicializa(); }

TEstabelecimento::TEstabelecimento(TIbxUtils& db) : TNegocio(db) { Inicializa(); }

TEstabelecimento::~TEstabelecimento() { endereco_.reset(); }

void TEstabelecimento::Inicializa() {
    // The aliases SIMPLES and FPAS are the names that CarregaRegistro and the subclasses read. The
    // company name is trimmed in the query.
    DefineClausulas(
        "SELECT EMP.NU_TIPO_INSO_EMPRA, EMP.NU_INSCRICAO AS NU_INSCRICAO, EMP.NU_SIMPLES AS SIMPLES, EMP.SG_UF, "
        "EMP.NU_IBGE AS NU_IBGE, EMP.NU_INSS AS FPAS, EMP.DE_LOGRADOURO, EMP.NO_BAIRRO, EMP.NU_CEP, "
        "EMP.NO_LOCALIDADE, EMP.NU_DDD, EMP.NU_TELEFONE, EMP.IC_ESTADO_EMPRESA, EMP.NO_CONTATO, "
        "EMP.CO_ENDERECO_VIRTUAL_CONTATO, TRIM(EMP.NO_RAZAO_SOCIAL) AS NO_RAZAO_SOCIAL",
        "FROM QMDTBG02_EMPRESA EMP");
    // The qualified call clears only this class's fields. Subclasses call it from their own
    // Inicializa before clearing their own fields.
    TEstabelecimento::LimpaCampos();
}

void TEstabelecimento::LimpaCampos() {
    TipoInscricao = 0;
    Inscricao.clear();
    RazaoSocial.clear();
    Contato.clear();
    Telefone.clear();
    DDD.clear();
    Email.clear();
    Estado.clear();
    // The address is dropped with the other fields, so it does not outlive the row it was loaded
    // from.
    endereco_.reset();
}

void TEstabelecimento::Limpa() { endereco_.reset(); }

void TEstabelecimento::CarregaRegistro() {
    TNegocio::CarregaRegistro();
    TipoInscricao = Campo("NU_TIPO_INSO_EMPRA").AsInteger();
    // The registration number is kept as 14 zero-padded digits for either type. NumeroInscricao
    // turns it back into a number.
    Inscricao = ComZeros(Campo("NU_INSCRICAO").AsInt64(), 14);
    Estado = Aparado(Campo("IC_ESTADO_EMPRESA").AsString());
    RazaoSocial = Aparado(Campo("NO_RAZAO_SOCIAL").AsString());
    TEndereco& e = Endereco();
    e.Logradouro = Campo("DE_LOGRADOURO").AsString();
    e.Bairro = Campo("NO_BAIRRO").AsString();
    e.Cidade = Campo("NO_LOCALIDADE").AsString();
    e.UF = Aparado(Campo("SG_UF").AsString());
    // The postal code is a number in the table; its leading zeros belong to it.
    const int64_t cep = Campo("NU_CEP").AsInt64();
    e.CEP = cep > 0 ? ComZeros(cep, 8) : "";
    DDD = Campo("NU_DDD").AsString();
    Telefone = Campo("NU_TELEFONE").AsString();
}

// The role is not filtered here, so a row of any role is loaded.
bool TEstabelecimento::Carrega(int tipo, int64_t numero) {
    LimpaCampos();
    return CarregaConsulta("WHERE EMP.NU_TIPO_INSO_EMPRA = ? AND EMP.NU_INSCRICAO = ?",
                           {Parametro(tipo), Parametro(static_cast<long long>(numero))});
}

std::string TEstabelecimento::InscricaoFormatada() const {
    const int64_t n = NumeroInscricao();
    // CNPJ uses 14 digits and CEI uses 12. Any other type gives "0".
    if (TipoInscricao == kTipoInscricaoCNPJ) return ComZeros(n, 14);
    if (TipoInscricao == kTipoInscricaoCEI) return ComZeros(n, 12);
    return "0";
}

int64_t TEstabelecimento::NumeroInscricao() const { return ParaInteiro64(Digitos(Inscricao)); }

TEndereco& TEstabelecimento::Endereco() {
    if (!endereco_) {
        // The new address gets the reference lists in effect at this moment. DefineTabelas updates
        // it later if they change.
        endereco_ = std::make_unique<TEndereco>(BD());
        endereco_->DefineTabelas(tabelas_);
    }
    return *endereco_;
}

void TEstabelecimento::DefineTabelas(const TTabelasReferencia* tabelas) {
    tabelas_ = tabelas;
    if (endereco_) endereco_->DefineTabelas(tabelas);
}

const TTabelasReferencia& TEstabelecimento::Tabelas() const {
    return tabelas_ ? *tabelas_ : TTabelasReferencia::Instancia();
}

bool TEstabelecimento::ValidaTipoInscricao() {
    LimpaCodigoMensagem();
    if (TipoInscricao != kTipoInscricaoCNPJ && TipoInscricao != kTipoInscricaoCEI) DefineCodigoMensagem("0129");
    return CodigoMensagem().empty();
}

bool TEstabelecimento::ValidaInscricao() {
    LimpaCodigoMensagem();
    const int64_t n = NumeroInscricao();
    // A type other than CNPJ or CEI sets no code here. That case belongs to ValidaTipoInscricao.
    if (TipoInscricao == kTipoInscricaoCNPJ && !ValidaCNPJ(n)) DefineCodigoMensagem("0021");
    if (TipoInscricao == kTipoInscricaoCEI && !ValidaCEI(n)) DefineCodigoMensagem("0018");
    return CodigoMensagem().empty();
}

bool TEstabelecimento::ValidaRazaoSocial(bool semBrancosDuplos) {
    LimpaCodigoMensagem();
    if (!RazaoSocialValida(RazaoSocial, semBrancosDuplos)) DefineCodigoMensagem("0177");
    return CodigoMensagem().empty();
}

bool TEstabelecimento::ValidaDDD() {
    LimpaCodigoMensagem();
    // Runs even on failure, so the DDD is stored back in its four-digit form.
    if (!DDDValido(DDD)) DefineCodigoMensagem("0024");
    return CodigoMensagem().empty();
}

bool TEstabelecimento::ValidaTelefone() {
    LimpaCodigoMensagem();
    if (!TelefoneValido(Telefone)) DefineCodigoMensagem("0128");
    return CodigoMensagem().empty();
}

bool TEstabelecimento::ValidaEmail() {
    LimpaCodigoMensagem();
    if (!EmailValido(Email)) DefineCodigoMensagem("0065");
    return CodigoMensagem().empty();
}

}  // namespace quil
