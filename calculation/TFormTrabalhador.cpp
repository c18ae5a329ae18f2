/*
 * Keeps the worker screen as one text per field, with an enabled flag for each and a mode
 * (viewing, inclusion, alteration). Carrega, CarregaVinculo or IniciaInclusao fill it, and
 * IniciaAlteracao opens it for editing. Each typed change goes through Muda, which applies the
 * rule tied to that field. Salva runs Valida, which copies the texts into a new TTrabalhador with
 * its link and termination row and checks them in screen order. Salva then writes them, along with
 * the navigation tree, in one transaction and reloads the tree when that fails.
 */
#include "calculation/TFormTrabalhador.h"

#include <cmath>
#include <cstdio>
#include <exception>
#include <initializer_list>

#include "calculation/TComplementoSaldo.h"
#include "core/Formatacao.h"
#include "core/TIbxUtils.h"
#include "core/TMensagens.h"
#include "core/Validacao.h"
#include "registry/TContaEmpregado.h"
#include "registry/TEmpresa.h"
#include "registry/TRescisao.h"
#include "registry/TTrabalhador.h"
#include "registry/TVinculo.h"

namespace quil {

namespace {

using C = CampoTrabalhador;

// Put before every message code this form asks, refuses or reports with (Pergunta, Recusa,
// FalhaGravacao and the success codes).
const char* const kPrefixo = "40";
// Written and locked for category 6, and cleared when the category changes to another.
const char* const kCboDomestico = "005121";

// Indexed by the CampoTrabalhador value, so the order must follow the enum; PaginaDoCampo also
// relies on every field up to "saque" coming first.
constexpr const char* kNomes[kCamposTrabalhador] = {
    "pis", "categoria", "nome", "sexo", "grau-instrucao", "cpf", "cbo", "ctps", "serie",
    "nascimento", "admissao", "opcao", "data-movimentacao", "movimentacao", "inicio-aviso", "aviso",
    "horas", "reposicao", "saque",
    "data-dissidio", "valor-dissidio", "remuneracao-anterior", "remuneracao-rescisao", "aviso-indenizado",
    "pensao", "valor-pensao", "saldo-korva", "saldo-empresa", "banco", "agencia", "conta", "tipo-tomador", "tomador",
};

std::string ComZeros(int64_t n, int largura) {
    char b[32];
    // Zero-filled to the width, e.g. category 3 at width 2 gives "03"; a longer number keeps all
    // its digits.
    std::snprintf(b, sizeof b, "%0*lld", largura, static_cast<long long>(n));
    return b;
}

// Digits shown zero-filled to the input's width; nothing typed stays empty.
std::string Preenchido(const std::string& texto, int largura) {
    const std::string d = Digitos(texto);
    // Text with anything besides digits, empty text, or text already at the width comes back as it
    // is; "1234" at width 7 gives "0001234".
    if (d.empty() || d.size() != texto.size() || static_cast<int>(d.size()) >= largura) return texto;
    return std::string(largura - d.size(), '0') + d;
}

bool TemDigitos(const std::string& texto) { return !Digitos(texto).empty(); }

// A masked date as typed: nothing typed is no date; anything else is read, and what is not a
// whole valid date reads as DataInvalida, so that its own message fires.
TDateTime DataDoTexto(const std::string& texto) {
    if (!TemDigitos(texto)) return NullDate;
    // Only a date with exactly eight digits is parsed: "12/03/19" has six, so it reads as
    // DataInvalida rather than as a partial date.
    if (Digitos(texto).size() != 8) return DataInvalida;
    return TextoParaData(texto);
}

// A date counts only when it is set and ProblemaData finds nothing wrong with it; TextoData shows
// every other date as an empty input.
bool DataCompleta(TDateTime d) { return !EhNullDate(d) && ProblemaData(d) == 0; }

std::string TextoData(TDateTime d) { return DataCompleta(d) ? DataTela(d) : std::string(); }

bool Entre(int c, std::initializer_list<int> lista) {
    for (int x : lista)
        if (x == c) return true;
    return false;
}

}  // namespace

int PaginaDoCampo(CampoTrabalhador campo) {
    // Fields up to Saque belong to the first page and all the others to the financial page.
    return static_cast<int>(campo) <= static_cast<int>(C::Saque) ? pgDadosCadastrais : pgDadosFinanceiros;
}

const char* NomeCampo(CampoTrabalhador campo) {
    const int i = static_cast<int>(campo);
    // A value outside the enum gives an empty name instead of reading past the table.
    return i >= 0 && i < kCamposTrabalhador ? kNomes[i] : "";
}

bool CampoPorNome(const std::string& nome, CampoTrabalhador& campo) {
    // Linear search over kNomes; campo is left untouched when no name matches.
    for (int i = 0; i < kCamposTrabalhador; ++i)
        if (nome == kNomes[i]) {
            campo = static_cast<CampoTrabalhador>(i);
            return true;
        }
    return false;
}

TFormTrabalhador::TFormTrabalhador(TIbxUtils& db, TArvore& arvore) : db_(db), arvore_(arvore) {
    LimpaEntradas();
}

TFormTrabalhador::~TFormTrabalhador() = default;

double TFormTrabalhador::Valor(CampoTrabalhador c) const { return ParaValor(Texto(c)); }

void TFormTrabalhador::DefineValor(CampoTrabalhador c, double valor) { T(c) = FormataValor(valor); }

int TFormTrabalhador::Categoria() const {
    const std::string& t = Texto(C::Categoria);
    // A blank category gives -1, which matches none of the category lists the rules test.
    return Apara(t).empty() ? -1 : ParaInteiro(t);
}

std::string TFormTrabalhador::RotuloTrabalhador() const {
    const std::string pis = Digitos(Texto(C::Pis));
    if (pis.empty()) return Texto(C::Nome);
    return FormataPIS(pis) + " - " + Texto(C::Nome);
}

TTrabalhador& TFormTrabalhador::Gravado() {
    // Created lazily here, but Valida replaces it on every check, so after Salva it holds the
    // objects that were written.
    if (!gravado_) gravado_ = std::make_unique<TTrabalhador>(db_);
    return *gravado_;
}

bool TFormTrabalhador::Pergunta(const std::string& codigo, bool padraoSim) {
    const std::string completo = kPrefixo + codigo;
    // When a pergunta handler is set it answers in place of the dialog, with the same prefixed
    // code and default.
    if (pergunta) return pergunta(completo, padraoSim);
    return MostraMensagem(completo, mtConfirmacao, kBotoesSimNao, padraoSim ? mbSim : mbNao) == mrSim;
}

// ------------------------------------------------------------------ filling

void TFormTrabalhador::LimpaEntradas() {
    for (std::string& t : textos_) t.clear();
    // Money inputs show a formatted zero rather than staying empty.
    for (C c : {C::ValorDissidio, C::RemuneracaoAnterior, C::RemuneracaoRescisao, C::AvisoIndenizado, C::ValorPensao,
                C::SaldoKorva, C::SaldoEmpresa})
        DefineValor(c, 0);
    habilitados_.fill(true);
    // The stored balance, its origin and the remembered CTPS are reset too, so nothing from the
    // previous link survives into the next one.
    Habilita(C::SaldoKorva, false);  // never typed: it comes from the accounts
    Habilita(C::InscricaoTomador, false);
    selecaoContas_ = false;
    rotuloPensao_ = "Valor:";
    saldoArmazenado_ = 0;
    origemArmazenada_.clear();
    ctpsCarregada_.clear();
    serieCarregada_.clear();
    dadosDoRegistro_ = false;
}

void TFormTrabalhador::DefineRotuloEmpresa(int tipo, int64_t numero) {
    rotuloEmpresa_ = FormataInscricao(tipo, numero) + " - " + nomeEmpresa_;
}

void TFormTrabalhador::PreencheDoObjeto(TTrabalhador& t) {
    TVinculo& v = t.Vinculo();
    TRescisao& r = v.Rescisao();
    T(C::Pis) = t.Pis;
    // Zero numbers and unset dates become empty inputs rather than "0", so blank fields stay blank
    // when they are reloaded.
    T(C::Categoria) = v.Chave.Categoria > 0 ? ComZeros(v.Chave.Categoria, 2) : std::string();
    T(C::Nome) = t.Nome;
    T(C::Sexo) = t.Sexo > 0 ? std::to_string(t.Sexo) : std::string();
    T(C::GrauInstrucao) = t.GrauInstrucao;
    T(C::Cpf) = t.Cpf;
    T(C::Cbo) = v.Cbo;
    // CTPS and series are shown zero-filled to the widths of their inputs (7 and 5).
    T(C::Ctps) = Preenchido(t.Ctps, 7);
    T(C::Serie) = Preenchido(t.SerieCtps, 5);
    T(C::Nascimento) = TextoData(t.Nascimento);
    T(C::Admissao) = TextoData(v.Chave.Admissao);
    T(C::Opcao) = TextoData(v.Opcao);
    T(C::DataMovimentacao) = TextoData(v.DataMovimentacao);
    T(C::Movimentacao) = v.Movimentacao;
    T(C::InicioAviso) = TextoData(v.InicioAviso);
    T(C::TipoAviso) = v.AvisoPrevio > 0 ? std::to_string(v.AvisoPrevio) : std::string();
    T(C::Horas) = v.HorasSemanais > 0 ? std::to_string(v.HorasSemanais) : std::string();
    T(C::Reposicao) = v.ReposicaoVagas;
    T(C::Saque) = v.Saque;

    T(C::DataDissidio) = TextoData(r.DataDissidio);
    DefineValor(C::ValorDissidio, r.ValorDissidio);
    DefineValor(C::RemuneracaoAnterior, r.RemuneracaoAnterior);
    DefineValor(C::RemuneracaoRescisao, r.RemuneracaoRescisao);
    DefineValor(C::AvisoIndenizado, r.AvisoPrevio);
    T(C::TipoPensao) = r.TipoPensao;
    DefineValor(C::ValorPensao, r.ValorPensao);
    rotuloPensao_ = r.TipoPensao == "P" ? "Percentual:" : "Valor:";
    saldoArmazenado_ = r.SaldoRescisorio;
    origemArmazenada_ = r.OrigemSaldo;
    // The stored balance goes to SaldoKorva when its origin is the accounts and to SaldoEmpresa
    // otherwise; the other input shows 0.
    DefineValor(C::SaldoKorva, r.OrigemSaldo == kOrigemSaldoConta ? r.SaldoRescisorio : 0);
    DefineValor(C::SaldoEmpresa, r.OrigemSaldo == kOrigemSaldoConta ? 0 : r.SaldoRescisorio);
    T(C::Banco) = Preenchido(v.Banco, 3);
    T(C::Agencia) = Preenchido(v.Agencia, 4);
    T(C::Conta) = Preenchido(v.Conta, 13);
    T(C::TipoTomador) = v.TipoTomador > 0 ? std::to_string(v.TipoTomador) : std::string();
    // A type 1 taker is shown with 14 digits and every other type with 12; tomadorCnpj_ records
    // which width is in use, for RegraTipoTomador.
    T(C::InscricaoTomador) =
        v.InscricaoTomador > 0 ? ComZeros(v.InscricaoTomador, v.TipoTomador == 1 ? 14 : 12) : std::string();
    tomadorCnpj_ = v.TipoTomador == 1;

    // Remembered after the zero-fill so that RegraCategoria can bring them back after category 5
    // has cleared them.
    ctpsCarregada_ = T(C::Ctps);
    serieCarregada_ = T(C::Serie);
    chave_ = v.Chave;
    estado_ = v.EstadoMovimento;
    nomeEmpresa_ = v.Empresa().RazaoSocial;
    DefineRotuloEmpresa(v.Chave.TipoInscricao, v.Chave.Inscricao);
}

void TFormTrabalhador::Carrega(TTrabalhador& trabalhador) {
    modo_ = Visualizacao;
    LimpaEntradas();
    // Only an object with a loaded row fills the inputs; otherwise the cleared form is shown in
    // viewing mode.
    if (trabalhador.TemConjunto() && trabalhador.QuantidadeRegistros() > 0) PreencheDoObjeto(trabalhador);
    RegraSaldo(false);
    RegraMesmoMes();
}

bool TFormTrabalhador::CarregaVinculo(const ChaveVinculo& chave) {
    exibido_ = std::make_unique<TTrabalhador>(db_);
    exibido_->DefineTabelas(tabelas_);
    if (!exibido_->CarregaPorChave(chave)) {
        // A database failure is raised as an exception; any other failure, such as a link that is
        // not found, just returns false.
        if (exibido_->CodigoMensagem() == "0144") throw EBancoDados("leitura do vínculo falhou");
        return false;
    }
    Carrega(*exibido_);
    return true;
}

bool TFormTrabalhador::IniciaInclusao(int tipo, int64_t numero) {
    TEmpresa empresa(db_);
    // An unknown employer returns false before anything changes, so the form stays in its previous
    // mode.
    if (!empresa.CarregaEmpresa(tipo, numero) || empresa.QuantidadeRegistros() == 0) return false;
    exibido_.reset();
    modo_ = Inclusao;
    LimpaEntradas();
    // A new link starts with only the employer known; CopiaParaObjetos fills the PIS, category and
    // admission from the inputs.
    chave_ = ChaveVinculo{tipo, numero, 0, 0, NullDate};
    estado_ = emForaDoMovimento;
    nomeEmpresa_ = empresa.RazaoSocial;
    DefineRotuloEmpresa(tipo, numero);
    tomadorCnpj_ = false;
    RegraSaldo(false);
    return true;
}

void TFormTrabalhador::IniciaAlteracao() {
    modo_ = Alteracao;
    // Everything is opened and the rules then close what the current values call for.
    habilitados_.fill(true);
    Habilita(C::SaldoKorva, false);
    RegraCategoria();
    // The inputs that follow a choice already made open as the choice says.
    const std::string aviso = Texto(C::TipoAviso);
    if (aviso == "2") Habilita(C::InicioAviso, false);
    else if (aviso == "1" || aviso == "3") Habilita(C::AvisoIndenizado, false);
    if (Texto(C::TipoPensao) == "N") Habilita(C::ValorPensao, false);
    const int tomador = ParaInteiro(Texto(C::TipoTomador));
    Habilita(C::InscricaoTomador, tomador == 1 || tomador == 2);
    RegraMesmoMes();
    RegraSaldo(false);
    // The link's key and its option date are not changed here.
    for (C c : {C::Pis, C::Categoria, C::Admissao, C::Opcao}) Habilita(c, false);
}

void TFormTrabalhador::Cancela() {
    // Cancelling an alteration reloads the shown object and throws the edits away; in any other
    // mode the form is simply cleared.
    if (exibido_ && modo_ == Alteracao) {
        Carrega(*exibido_);
        return;
    }
    modo_ = Visualizacao;
    LimpaEntradas();
}

// ------------------------------------------------------------------ input rules

TFormTrabalhador::Efeito TFormTrabalhador::Muda(CampoTrabalhador campo, const std::string& texto) {
    // The text is stored before the rule runs, so each rule reads the new value; the returned
    // Efeito tells the caller which page or field to show next.
    T(campo) = texto;
    Efeito e;
    switch (campo) {
    case C::Pis: SaiPis(); break;
    case C::Categoria:
        RegraCategoria();
        RegraSaldo(true);
        break;
    case C::Admissao:
        e = SaiAdmissao();
        RegraMesmoMes();
        break;
    case C::DataMovimentacao: RegraMesmoMes(); break;
    case C::Movimentacao:
    case C::DataDissidio:
    case C::ValorDissidio: RegraSaldo(true); break;
    case C::TipoAviso: RegraAviso(); break;
    case C::TipoPensao: RegraPensao(); break;
    case C::TipoTomador: RegraTipoTomador(); break;
    case C::InscricaoTomador: SaiInscricaoTomador(); break;
    // Saque is the last field of the first page, so leaving it turns to the financial page.
    case C::Saque: e.pagina = pgDadosFinanceiros; break;
    default: break;
    }
    return e;
}

void TFormTrabalhador::SaiPis() {
    // Only in inclusion and only with a full 11-digit PIS does the form look up a worker who is
    // already registered.
    if (modo_ != Inclusao) return;
    const std::string pis = Digitos(Texto(C::Pis));
    if (pis.size() != 11) return;
    TTrabalhador registro(db_);
    registro.DefineTabelas(tabelas_);
    if (!registro.CarregaPorPis(pis)) return;
    registro.PrimeiroRegistro();
    bool digitado = false;
    for (C c : {C::Nome, C::GrauInstrucao, C::Ctps, C::Serie, C::Cpf})
        if (!Apara(Texto(c)).empty()) digitado = true;
    if (TemDigitos(Texto(C::Nascimento))) digitado = true;
    // When personal data has already been typed, "0453" asks before overwriting it, with no as the
    // default; answering no keeps the typed data.
    if (digitado && !Pergunta("0453", false)) return;
    T(C::Nome) = registro.Nome;
    T(C::GrauInstrucao) = registro.GrauInstrucao;
    T(C::Ctps) = Preenchido(registro.Ctps, 7);
    T(C::Serie) = Preenchido(registro.SerieCtps, 5);
    T(C::Sexo) = registro.Sexo > 0 ? std::to_string(registro.Sexo) : std::string();
    T(C::Nascimento) = TextoData(registro.Nascimento);
    T(C::Cpf) = registro.Cpf;
    // Category, notice and withdrawal belong to the link, not to the worker, so they are cleared
    // for the new link.
    for (C c : {C::Categoria, C::TipoAviso, C::Saque}) T(c).clear();
    Habilita(C::Ctps, true);
    Habilita(C::Serie, true);
    ctpsCarregada_ = T(C::Ctps);
    serieCarregada_ = T(C::Serie);
    dadosDoRegistro_ = true;
}

void TFormTrabalhador::RegraCategoria() {
    const int c = Categoria();
    // For categories 1, 3, 4 and 7 the option date input is closed; SaiAdmissao fills it.
    Habilita(C::Opcao, !Entre(c, {1, 3, 4, 7}));
    if (c == 6) {
        T(C::Cbo) = kCboDomestico;
        Habilita(C::Cbo, false);
    } else {
        Habilita(C::Cbo, true);
        Habilita(C::Movimentacao, true);
        if (Texto(C::Cbo) == kCboDomestico) T(C::Cbo).clear();
        // Leaving category 6 also clears the domestic CBO and a movement of "I4", and opens both
        // inputs again.
        if (Texto(C::Movimentacao) == "I4") T(C::Movimentacao).clear();
    }
    if (c == 5) {
        // A director carries no CTPS: what was there comes back with another category.
        if (Habilitado(C::Ctps)) {
            ctpsCarregada_ = Texto(C::Ctps);
            serieCarregada_ = Texto(C::Serie);
        }
        T(C::Ctps).clear();
        T(C::Serie).clear();
        Habilita(C::Ctps, false);
        Habilita(C::Serie, false);
    } else {
        if (!Habilitado(C::Ctps)) {
            T(C::Ctps) = ctpsCarregada_;
            T(C::Serie) = serieCarregada_;
        }
        Habilita(C::Ctps, true);
        Habilita(C::Serie, true);
    }
}

TFormTrabalhador::Efeito TFormTrabalhador::SaiAdmissao() {
    Efeito e;
    // In alteration the admission and option inputs are locked, so typing does not change the
    // option date there.
    if (modo_ == Alteracao) return e;
    const TDateTime adm = DataDoTexto(Texto(C::Admissao));
    // Example: category 1 admitted on 01/01/1990 gets 01/01/1990 as its option date, locked, and
    // focus moves to the movement date. An admission on 04/10/1988 opens the option date for
    // typing.
    if (Entre(Categoria(), {1, 3, 4, 7}) && DataCompleta(adm) && adm >= EncodeDate(1988, 10, 5)) {
        // From the 1988 Constitution on, the option is the admission itself.
        T(C::Opcao) = DataTela(adm);
        Habilita(C::Opcao, false);
        e.foco = true;
        e.campo = C::DataMovimentacao;
    } else {
        Habilita(C::Opcao, true);
    }
    return e;
}

void TFormTrabalhador::RegraMesmoMes() {
    const TDateTime adm = DataDoTexto(Texto(C::Admissao));
    const TDateTime mov = DataDoTexto(Texto(C::DataMovimentacao));
    // Same month, e.g. admitted 03/05/2020 and moved 20/05/2020: MesesEntre gives 0, so the
    // previous remuneration is forced to 0 and locked.
    if (DataCompleta(adm) && DataCompleta(mov) && MesesEntre(mov, adm) == 0) {
        // No month before the termination was worked.
        DefineValor(C::RemuneracaoAnterior, 0);
        Habilita(C::RemuneracaoAnterior, false);
    } else {
        Habilita(C::RemuneracaoAnterior, true);
    }
}

void TFormTrabalhador::RegraAviso() {
    const std::string& tipo = Texto(C::TipoAviso);
    // Type 2 keeps the indemnified value and drops the start date; types 1 and 3 do the reverse.
    // Any other value leaves both inputs as they were.
    if (tipo == "2") {
        Habilita(C::AvisoIndenizado, true);
        T(C::InicioAviso).clear();
        Habilita(C::InicioAviso, false);
    } else if (tipo == "1" || tipo == "3") {
        Habilita(C::InicioAviso, true);
        DefineValor(C::AvisoIndenizado, 0);
        Habilita(C::AvisoIndenizado, false);
    }
}

void TFormTrabalhador::RegraPensao() {
    const std::string& tipo = Texto(C::TipoPensao);
    if (tipo == "N") {
        DefineValor(C::ValorPensao, 0);
        Habilita(C::ValorPensao, false);
        return;
    }
    if (tipo == "P") {
        rotuloPensao_ = "Percentual:";
        // A value above 100 cannot be a percentage, so switching to "P" resets it to 0; a letter
        // other than N, P or V keeps the current label.
        if (Valor(C::ValorPensao) > 100) DefineValor(C::ValorPensao, 0);
    } else if (tipo == "V") {
        rotuloPensao_ = "Valor:";
    }
    Habilita(C::ValorPensao, true);
}

void TFormTrabalhador::RegraTipoTomador() {
    const int tipo = ParaInteiro(Texto(C::TipoTomador));
    const bool cnpj = tipo == 1;
    // The CNPJ and the other number have different widths (14 and 12), so switching between them
    // clears the number typed before.
    if (cnpj != tomadorCnpj_) T(C::InscricaoTomador).clear();
    tomadorCnpj_ = cnpj;
    const bool comTipo = tipo == 1 || tipo == 2;
    // Without a type there is no taker: a number left behind would be saved with type 0, a
    // link the consistency pass then refuses ("0148").
    if (!comTipo) T(C::InscricaoTomador).clear();
    Habilita(C::InscricaoTomador, comTipo);
}

void TFormTrabalhador::SaiInscricaoTomador() {
    const std::string d = Digitos(Texto(C::InscricaoTomador));
    // An empty number or a zero number is left as typed. Otherwise it is padded: type 2 "12345"
    // becomes "000000012345", and a longer number keeps only its digits.
    if (d.empty() || ParaInteiro64(d) == 0) return;
    const int largura = tomadorCnpj_ ? 14 : 12;
    if (static_cast<int>(d.size()) < largura) T(C::InscricaoTomador) = std::string(largura - d.size(), '0') + d;
    else T(C::InscricaoTomador) = d;
}

bool TFormTrabalhador::TemContaComSaldo() {
    // In inclusion the link is not in the database yet, so it has no accounts.
    if (modo_ == Inclusao || !chave_.Completa()) return false;
    TContaSaldoTrabalhador c(db_);
    c.TipoInscricao = chave_.TipoInscricao;
    c.Inscricao = chave_.Inscricao;
    c.Pis = chave_.Pis;
    c.Categoria = chave_.Categoria;
    c.DataAdmissao = chave_.Admissao;
    return c.TemSaldo();
}

double TFormTrabalhador::SomaContas() {
    if (!chave_.Completa()) return 0;
    TContaSaldoTrabalhador c(db_);
    c.TipoInscricao = chave_.TipoInscricao;
    c.Inscricao = chave_.Inscricao;
    c.Pis = chave_.Pis;
    c.Categoria = chave_.Categoria;
    c.DataAdmissao = chave_.Admissao;
    return c.SomaSaldo();
}

// Sums only the accounts with SituacaoPis 1, and gives 0 when they cannot be loaded; this is the
// value SaldoKorva takes from the accounts.
double TFormTrabalhador::SomaContasPis1() {
    if (modo_ == Inclusao || !chave_.Completa()) return 0;
    TContaSaldoTrabalhador c(db_);
    c.TipoInscricao = chave_.TipoInscricao;
    c.Inscricao = chave_.Inscricao;
    c.Pis = chave_.Pis;
    c.Categoria = chave_.Categoria;
    c.DataAdmissao = chave_.Admissao;
    if (!c.CarregaContasVinculo()) return 0;
    double soma = 0;
    for (c.PrimeiroRegistro(); !c.Fim(); c.ProximoRegistro())
        if (c.SituacaoPis == 1) soma += c.Saldo;
    return soma;
}

void TFormTrabalhador::RegraSaldo(bool somaContas) {
    const std::string mov = std::string(Apara(Texto(C::Movimentacao)));
    // There is no termination balance in inclusion, with a dissídio value or date, with movement
    // "I3", or for category 5.
    const bool semSaldo = modo_ == Inclusao || Valor(C::ValorDissidio) != 0 || TemDigitos(Texto(C::DataDissidio)) ||
                          mov == "I3" || Categoria() == 5;
    const bool contas = TemContaComSaldo();
    if (semSaldo) {
        DefineValor(C::SaldoKorva, 0);
        selecaoContas_ = false;
        // The employer balance stays typable there only when the link has no account with a
        // balance.
        Habilita(C::SaldoEmpresa, !contas);
        return;
    }
    DefineValor(C::SaldoKorva, 0);
    DefineValor(C::SaldoEmpresa, 0);
    // A stored balance from the accounts, or any account with a balance, puts the value in
    // SaldoKorva and locks the employer input; otherwise it goes back to SaldoEmpresa, which stays
    // open.
    if (origemArmazenada_ == kOrigemSaldoConta || contas) {
        DefineValor(C::SaldoKorva, saldoArmazenado_);
        selecaoContas_ = true;
        Habilita(C::SaldoEmpresa, false);
    } else {
        DefineValor(C::SaldoEmpresa, saldoArmazenado_);
        Habilita(C::SaldoEmpresa, true);
        selecaoContas_ = false;
    }
    // Called with true when category, movement or dissídio changes, so the accounts' sum replaces
    // the stored balance.
    if (somaContas) DefineValor(C::SaldoKorva, SomaContasPis1());
}

// ------------------------------------------------------------------ checks

void TFormTrabalhador::CopiaParaObjetos(TTrabalhador& t) {
    t.Pis = Digitos(Texto(C::Pis));
    t.Nome = Texto(C::Nome);
    t.Sexo = ParaInteiro(Texto(C::Sexo));
    t.GrauInstrucao = std::string(Apara(Texto(C::GrauInstrucao)));
    t.Cpf = Digitos(Texto(C::Cpf));
    t.Ctps = std::string(Apara(Texto(C::Ctps)));
    t.SerieCtps = std::string(Apara(Texto(C::Serie)));
    // Dates go through DataDoTexto, so an empty date reaches Valida as NullDate and a badly typed
    // one as DataInvalida, each with its own message.
    t.Nascimento = DataDoTexto(Texto(C::Nascimento));

    TVinculo& v = t.Vinculo();
    // The employer comes from chave_, while PIS, category and admission come from the inputs, so
    // in alteration this key matches the loaded link only while those inputs stay locked.
    v.Chave = ChaveVinculo{chave_.TipoInscricao, chave_.Inscricao, t.PisNumero(), Categoria(),
                           DataDoTexto(Texto(C::Admissao))};
    v.Empresa().CarregaEmpresa(chave_.TipoInscricao, chave_.Inscricao);
    v.EstadoMovimento = estado_;
    v.TipoTomador = ParaInteiro(Texto(C::TipoTomador));
    v.InscricaoTomador = ParaInteiro64(Digitos(Texto(C::InscricaoTomador)));
    v.HorasSemanais = ParaInteiro(Texto(C::Horas));
    v.AvisoPrevio = ParaInteiro(Texto(C::TipoAviso));
    v.ReposicaoVagas = Texto(C::Reposicao);
    v.Cbo = std::string(Apara(Texto(C::Cbo)));
    v.Movimentacao = std::string(Apara(Texto(C::Movimentacao)));
    v.Saque = std::string(Apara(Texto(C::Saque)));
    v.Opcao = DataDoTexto(Texto(C::Opcao));
    v.DataMovimentacao = DataDoTexto(Texto(C::DataMovimentacao));
    v.InicioAviso = DataDoTexto(Texto(C::InicioAviso));
    v.Banco = std::string(Apara(Texto(C::Banco)));
    v.Agencia = std::string(Apara(Texto(C::Agencia)));
    v.Conta = std::string(Apara(Texto(C::Conta)));

    TRescisao& r = v.Rescisao();
    r.Chave = v.Chave;
    r.DataDissidio = DataDoTexto(Texto(C::DataDissidio));
    r.ValorDissidio = Valor(C::ValorDissidio);
    r.RemuneracaoAnterior = Valor(C::RemuneracaoAnterior);
    r.RemuneracaoRescisao = Valor(C::RemuneracaoRescisao);
    r.AvisoPrevio = Valor(C::AvisoIndenizado);
    r.TipoPensao = std::string(Apara(Texto(C::TipoPensao)));
    r.ValorPensao = Valor(C::ValorPensao);
    const double korva = Valor(C::SaldoKorva);
    const double empresa = Valor(C::SaldoEmpresa);
    // The origin is the accounts whenever any account has a balance, otherwise the employer when
    // its value is positive, otherwise none.
    r.OrigemSaldo = TemContaComSaldo() ? kOrigemSaldoConta : empresa > 0 ? kOrigemSaldoEmpregador : kOrigemSaldoNenhuma;
    // A positive SaldoKorva is saved. Otherwise the employer value is saved only if the stored
    // origin was empty, employer or none; a stored origin from the accounts with no SaldoKorva
    // saves 0.
    if (korva > 0) r.SaldoRescisorio = korva;
    else if (origemArmazenada_.empty() || origemArmazenada_ == kOrigemSaldoEmpregador ||
             origemArmazenada_ == kOrigemSaldoNenhuma)
        r.SaldoRescisorio = empresa > 0 ? empresa : 0;
    else r.SaldoRescisorio = 0;
}

TRespostaTrabalhador TFormTrabalhador::Recusa(const std::string& codigo, CampoTrabalhador foco) {
    TRespostaTrabalhador r;
    r.codigo = kPrefixo + codigo;
    r.tipo = mtErro;
    r.temFoco = true;
    r.foco = foco;
    // The page of the focused field goes with the refusal, so the caller can turn to it.
    r.pagina = PaginaDoCampo(foco);
    return r;
}

TRespostaTrabalhador TFormTrabalhador::Valida() {
    // A fresh object on every check, so no value or message code from an earlier attempt is left
    // over.
    gravado_ = std::make_unique<TTrabalhador>(db_);
    gravado_->DefineTabelas(tabelas_);
    TTrabalhador& t = *gravado_;
    CopiaParaObjetos(t);
    TVinculo& v = t.Vinculo();
    TRescisao& r = v.Rescisao();

    // A false return without a message code does not count as a failure, so the check moves on to
    // the next field.
    auto falhou = [](TNegocio& o, bool ok) { return !ok && !o.CodigoMensagem().empty(); };
    const std::string nascimento = Texto(C::Nascimento), admissao = Texto(C::Admissao), opcao = Texto(C::Opcao),
                      movimento = Texto(C::DataMovimentacao);
    // With the option date shut, the admission date is where it is corrected.
    const C focoOpcao = Habilitado(C::Opcao) ? C::Opcao : C::Admissao;

    // --- "Dados Cadastrais" ---
    if (falhou(t, t.ValidaPis())) return Recusa(t.CodigoMensagem(), C::Pis);
    if (falhou(t, t.ValidaCpf())) return Recusa(t.CodigoMensagem(), C::Cpf);
    if (falhou(v, v.ValidaCategoria(false))) {
        const std::string c = v.CodigoMensagem();
        // "0406" and "0433" come from the category check but point the user to the movement field.
        return Recusa(c, c == "0406" || c == "0433" ? C::Movimentacao : C::Categoria);
    }
    if (falhou(t, t.ValidaNome())) return Recusa(t.CodigoMensagem(), C::Nome);
    if (falhou(t, t.ValidaSexo())) return Recusa(t.CodigoMensagem(), C::Sexo);
    if (falhou(t, t.ValidaGrauInstrucao())) return Recusa(t.CodigoMensagem(), C::GrauInstrucao);
    if (falhou(v, v.ValidaCbo())) return Recusa(v.CodigoMensagem(), C::Cbo);
    if (falhou(t, t.ValidaCtps(true))) return Recusa(t.CodigoMensagem(), C::Ctps);
    if (falhou(t, t.ValidaSerieCtps(true))) return Recusa(t.CodigoMensagem(), C::Serie);
    // Presence and the DataInvalida marker are checked here, before the object's own date rules
    // run.
    if (!TemDigitos(nascimento)) return Recusa("0329", C::Nascimento);
    if (t.Nascimento == DataInvalida) return Recusa("0055", C::Nascimento);
    if (falhou(t, t.ValidaNascimento())) return Recusa(t.CodigoMensagem(), C::Nascimento);
    if (!TemDigitos(admissao)) return Recusa("0039", C::Admissao);
    if (v.Chave.Admissao == DataInvalida) return Recusa("0046", C::Admissao);
    if (falhou(v, v.ValidaAdmissao(true))) {
        const std::string c = v.CodigoMensagem();
        // "0443" comes from the admission check but is corrected at the birth date.
        return Recusa(c, c == "0443" ? C::Nascimento : C::Admissao);
    }
    if (!TemDigitos(opcao)) return Recusa("0057", focoOpcao);
    if (v.Opcao == DataInvalida) return Recusa("0060", focoOpcao);
    if (falhou(v, v.ValidaOpcao())) return Recusa(v.CodigoMensagem(), focoOpcao);
    if (!TemDigitos(movimento)) return Recusa("0050", C::DataMovimentacao);
    if (v.DataMovimentacao == DataInvalida) return Recusa("0051", C::DataMovimentacao);
    if (falhou(v, v.ValidaDataMovimentacao())) return Recusa(v.CodigoMensagem(), C::DataMovimentacao);
    if (falhou(v, v.ValidaMovimentacao())) return Recusa(v.CodigoMensagem(), C::Movimentacao);
    if (falhou(v, v.ValidaAvisoPrevio())) return Recusa(v.CodigoMensagem(), C::TipoAviso);
    if (falhou(v, v.ValidaInicioAviso())) return Recusa(v.CodigoMensagem(), C::InicioAviso);
    if (falhou(v, v.ValidaHorasSemanais())) return Recusa(v.CodigoMensagem(), C::Horas);
    if (falhou(v, v.ValidaReposicaoVagas())) return Recusa(v.CodigoMensagem(), C::Reposicao);
    if (falhou(v, v.ValidaSaque())) return Recusa(v.CodigoMensagem(), C::Saque);

    // --- "Dados Financeiros" ---
    if (v.TipoTomador != 0 && falhou(v, v.ValidaTipoTomador())) return Recusa(v.CodigoMensagem(), C::TipoTomador);
    if (falhou(v, v.ValidaInscricaoTomador())) return Recusa(v.CodigoMensagem(), C::InscricaoTomador);
    if (falhou(v, v.ValidaBanco())) return Recusa(v.CodigoMensagem(), C::Banco);
    if (falhou(v, v.ValidaAgencia())) return Recusa(v.CodigoMensagem(), C::Agencia);
    if (falhou(v, v.ValidaConta())) {
        const std::string c = v.CodigoMensagem();
        // "0023" and "0032" come from the account check but point to the agency and the bank.
        return Recusa(c, c == "0023" ? C::Agencia : c == "0032" ? C::Banco : C::Conta);
    }
    if (r.DataDissidio == DataInvalida) return Recusa("0048", C::DataDissidio);
    if (falhou(r, r.ValidaDataDissidio())) return Recusa(r.CodigoMensagem(), C::DataDissidio);
    if (falhou(r, r.ValidaValorDissidio())) return Recusa(r.CodigoMensagem(), C::ValorDissidio);
    if (falhou(r, r.ValidaValoresI3(false))) {
        C foco = C::RemuneracaoAnterior;
        // Focus goes to the first of the three "I3" values that needs attention: the previous
        // remuneration when it is 0, else the termination remuneration when it is 0, else the
        // indemnified notice.
        if (r.RemuneracaoAnterior != 0) foco = r.RemuneracaoRescisao == 0 ? C::RemuneracaoRescisao : C::AvisoIndenizado;
        return Recusa(r.CodigoMensagem(), foco);
    }
    if (falhou(r, r.ValidaRemuneracaoAnterior())) return Recusa(r.CodigoMensagem(), C::RemuneracaoAnterior);
    if (falhou(r, r.ValidaRemuneracaoRescisao())) return Recusa(r.CodigoMensagem(), C::RemuneracaoRescisao);
    if (falhou(r, r.ValidaAvisoIndenizado())) return Recusa(r.CodigoMensagem(), C::AvisoIndenizado);
    if (falhou(r, r.ValidaIndicativoPensao())) return Recusa(r.CodigoMensagem(), C::TipoPensao);
    // A percentage above 100 typed after choosing "Percentual" is refused here as well.
    if (falhou(r, r.ValidaPensaoPercentual()) || (r.TipoPensao == "P" && falhou(r, r.ValidaPensaoLimite())) ||
        falhou(r, r.ValidaPensaoValor())) {
        // Opened so that focus can land on it even after type "N" has locked it.
        Habilita(C::ValorPensao, true);
        return Recusa(r.CodigoMensagem(), C::ValorPensao);
    }
    // An empty code means every check passed; Salva relies on this to go on.
    return {};
}

// ------------------------------------------------------------------ writing

TRespostaTrabalhador TFormTrabalhador::FalhaGravacao(TRespostaTrabalhador r, const std::string& codigo) {
    // Whatever was written went back with the transaction: the tree follows the database again
    // (an empty tree mirrors nothing: the command line works without one).
    if (arvore_.Quantidade() > 0) {
        // Moving the tree back to the database state, and flagging it, lets the caller refresh its
        // view.
        arvore_.RecarregaArvore();
        r.arvoreReconstruida = true;
    }
    r.concluido = false;
    r.codigo = kPrefixo + codigo;
    // A database error is shown as an error; a refusal from the objects, such as "0208", is shown
    // as information.
    r.tipo = codigo == "0144" ? mtErro : mtInformacao;
    return r;
}

TRespostaTrabalhador TFormTrabalhador::Salva() {
    // Salva checks before it asks anything: a refusal returns at once and nothing is written.
    if (modo_ == Visualizacao) return {};
    TRespostaTrabalhador resposta = Valida();
    if (!resposta.codigo.empty()) return resposta;
    TTrabalhador& t = *gravado_;
    TVinculo& v = t.Vinculo();
    TRescisao& r = v.Rescisao();

    if (modo_ == Inclusao) {
        // "0146" defaults to yes; a no returns an empty response with nothing written.
        if (!Pergunta("0146", true)) return {};
        // The employer node is looked up before the transaction; kSemNo here means no node is
        // added.
        const IdNo empresa = arvore_.NoEmpresa(chave_.TipoInscricao, chave_.Inscricao);
        IdNo novo = kSemNo;
        bool registrada = false;
        try {
            TTransacao tr(db_);
            if (!t.Inclui()) {
                // Nothing was written ("0208": the link exists already).
                const std::string codigo = t.CodigoMensagem();
                return FalhaGravacao(resposta, codigo.empty() ? "0144" : codigo);
            }
            // Without a tree (the command line) there is no node to add.
            if (empresa != kSemNo)
                novo = arvore_.IncluiNo(v.Chave.TipoInscricao, emForaDoMovimento, icVinculo, empresa, false, -1,
                                        tnVinculo, t.Nome, nomeEmpresa_, v.Chave.Admissao, v.Chave.Categoria,
                                        v.Chave.Pis, v.Chave.Inscricao);
            // Set only after the tree node is added, so a failure caught with registrada set came
            // from the commit.
            registrada = true;
            tr.Commit();
        } catch (const EBancoDados& e) {
            // The worker's own writes log their failure; the commit is logged here.
            if (registrada || t.CodigoMensagem() != "0144") RegistraFalhaBanco(e);
            return FalhaGravacao(resposta, "0144");
        } catch (...) {
            // Any other exception still puts the tree back in step with the rolled-back database,
            // then goes on up.
            if (arvore_.Quantidade() > 0) arvore_.RecarregaArvore();
            throw;
        }
        // The tree is rearranged only after the commit, and the form stays on the new link, now in
        // viewing mode.
        arvore_.Reordena();
        arvore_.PosicionaEmpresa(chave_.TipoInscricao, chave_.Inscricao);
        if (empresa != kSemNo) arvore_.RecalculaEstadoEmpresa(empresa);
        chave_ = v.Chave;
        estado_ = emForaDoMovimento;
        modo_ = Visualizacao;
        resposta.concluido = true;
        resposta.codigo = std::string(kPrefixo) + "0078";
        resposta.tipo = mtInformacao;
        resposta.no = novo;
        return resposta;
    }

    // Alteration. A balance that is not the accounts' own asks first whether to choose them.
    if (selecaoContas_ && std::fabs(r.SaldoRescisorio - SomaContas()) >= 0.005 && Pergunta("0414", true)) {
        resposta.abreSelecaoContas = true;
        resposta.pagina = pgDadosFinanceiros;
        return resposta;
    }
    TComplementoSaldo complementos(db_);
    const bool apagaComplementos = DataCompleta(r.DataDissidio) && complementos.PossuiComplementos(v.Chave);
    // With a dissídio date on a link that has complements, "0371" warns that they will be deleted,
    // defaulting to no; otherwise "0147" defaults to yes.
    if (!Pergunta(apagaComplementos ? "0371" : "0147", !apagaComplementos)) return {};
    const IdNo no = arvore_.NoVinculo(v.Chave);
    try {
        TTransacao tr(db_);
        if (apagaComplementos) {
            // A dissídio replaces the balance complements of the link.
            complementos.Chave = v.Chave;
            // Deletes every complement of the link and updates its total inside this transaction,
            // so a later failure rolls them back too.
            complementos.Exclui(true, true);
        }
        t.Altera(false);
        if (no != kSemNo) arvore_.AlteraNo(t.Nome, tnVinculo, no);
        tr.Commit();
    } catch (const EBancoDados& e) {
        // An object whose code is "0144" has already logged its database error, so only the
        // failure of the commit or of the tree is logged here.
        if (t.CodigoMensagem() != "0144" && complementos.CodigoMensagem() != "0144") RegistraFalhaBanco(e);
        return FalhaGravacao(resposta, "0144");
    } catch (...) {
        if (arvore_.Quantidade() > 0) arvore_.RecarregaArvore();
        throw;
    }
    modo_ = Visualizacao;
    resposta.concluido = true;
    resposta.codigo = std::string(kPrefixo) + "0001";
    resposta.tipo = mtInformacao;
    resposta.no = no;
    return resposta;
}

TRespostaTrabalhador TFormTrabalhador::Exclui() {
    TRespostaTrabalhador resposta;
    if (!chave_.Completa()) return resposta;
    const IdNo no = arvore_.NoVinculo(chave_);
    TRecArvore entrada;
    // The state shown in the tree takes precedence over the state in the form when the link has a
    // node.
    const int estado = no != kSemNo && arvore_.EntradaDoNo(no, entrada) ? entrada.Estado : estado_;
    const bool fechado = estado == emFechado || estado == emGuiaProcessada;
    // Closed links and links with a processed guide ask "0445"; all others ask "0036". Both
    // default to no.
    if (!Pergunta(fechado ? "0445" : "0036", false)) return resposta;
    const IdNo empresa = no != kSemNo ? arvore_.EmpresaDoVinculo(no) : kSemNo;
    TTrabalhador t(db_);
    t.Vinculo().Chave = chave_;
    try {
        TTransacao tr(db_);
        t.Exclui(false);
        if (no != kSemNo) arvore_.ExcluiNo(no);
        tr.Commit();
    } catch (const EBancoDados& e) {
        if (t.CodigoMensagem() != "0144") RegistraFalhaBanco(e);
        return FalhaGravacao(resposta, "0144");
    } catch (...) {
        if (arvore_.Quantidade() > 0) arvore_.RecarregaArvore();
        throw;
    }
    exibido_.reset();
    modo_ = Visualizacao;
    LimpaEntradas();
    resposta.concluido = true;
    resposta.codigo = std::string(kPrefixo) + "0068";
    resposta.tipo = mtInformacao;
    // The employer node is returned, because the link's node no longer exists.
    resposta.no = empresa;
    return resposta;
}

TRespostaTrabalhador TFormTrabalhador::IniciaSelecaoContas() {
    TRespostaTrabalhador r;
    TContaSaldoTrabalhador c(db_);
    c.TipoInscricao = chave_.TipoInscricao;
    c.Inscricao = chave_.Inscricao;
    c.Pis = chave_.Pis;
    c.Categoria = chave_.Categoria;
    c.DataAdmissao = chave_.Admissao;
    // Selection needs a complete key and an account found by TemSaldoPisSituacao2; otherwise
    // "0408" is returned as information.
    if (!chave_.Completa() || !c.TemSaldoPisSituacao2()) {
        r.codigo = std::string(kPrefixo) + "0408";
        r.tipo = mtInformacao;
        return r;
    }
    // SaldoKorva starts from the sum of the situation 1 accounts before the user chooses.
    DefineValor(C::SaldoKorva, SomaContasPis1());
    r.abreSelecaoContas = true;
    r.concluido = true;
    return r;
}

void TFormTrabalhador::AplicaSelecaoContas(double total) {
    // A total of 0 leaves SaldoKorva as it was.
    if (total != 0) DefineValor(C::SaldoKorva, total);
}

}  // namespace quil
