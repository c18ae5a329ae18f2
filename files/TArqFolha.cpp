/*
 * Imports the payroll file. Importa opens it and loads the reference tables, calendar and stored
 * rows; Valida checks structure, identification and contents in turn; and Grava writes the records
 * in one transaction, reached only when no finding was made. The checks fill a set of reused
 * business objects (responsible party, employer, worker with its link and termination, balance
 * complement) from each line and run their rules. Each failed rule is recorded through Achado or
 * Registra, with context taken from Registros, which VerificaEstrutura fills. State carried from
 * line to line, such as the previous employer and link keys, the competences of the current link,
 * and the pending termination row with its complement total, makes line order matter in both
 * checking and writing.
 */
#include "files/TArqFolha.h"

#include <cmath>
#include <cstdio>

#include "calculation/TComplementoSaldo.h"
#include "calculation/TDiaUtil.h"
#include "core/CodigoPagina.h"
#include "core/Formatacao.h"
#include "core/TAplicacao.h"
#include "core/TMensagens.h"
#include "core/Validacao.h"
#include "files/LeiauteFolha.h"
#include "registry/TEmpresa.h"
#include "registry/TRescisao.h"
#include "registry/TResponsavel.h"
#include "registry/TTabelasReferencia.h"
#include "registry/TTrabalhador.h"
#include "registry/TVinculo.h"

namespace quil {

using namespace folha;

namespace {

std::string Utf8(std::string_view bytes) { return Win1252ParaUtf8(bytes); }

// An empty field counts as all blanks.
bool Brancos(std::string_view campo) {
    for (char c : campo)
        if (c != ' ') return false;
    return true;
}

// A number of the file: every byte of the field a digit. Trimming first would read an amount
// whose last digit became a blank, tab or control byte with its scale shifted.
bool NumeroCompleto(std::string_view campo) { return !campo.empty() && SoDigitos(campo); }

// A number the record may leave out: all blanks means not given (0); anything else must be a
// whole number as above.
bool NumeroOuBranco(std::string_view campo) { return Brancos(campo) || NumeroCompleto(campo); }

// The value of a field of digits (an optional one may be all blanks); 0 when it is not one.
// Fields are at most 15 digits, so the value always fits.
int64_t Numero(std::string_view campo) {
    // Trims first, so an optional field of blanks gives 0 and " 12" gives 12. After trimming, more
    // than 18 characters or any non-digit gives 0 instead of a partial value: "1A" is 0.
    const std::string_view t = Apara(campo);
    if (t.empty() || t.size() > 18) return 0;
    int64_t n = 0;
    for (char c : t) {
        if (c < '0' || c > '9') return 0;
        n = n * 10 + (c - '0');
    }
    return n;
}

// Amount fields hold cents: "000000012345" becomes 123.45.
double Reais(std::string_view campo) { return static_cast<double>(Numero(campo)) / 100.0; }

// A ddmmyyyy field. Blank or zeros: no date (true, NullDate). Otherwise eight digits of a real
// day (true) or not (false, DataInvalida).
bool LeData(std::string_view campo, TDateTime& data) {
    // Day-first, split 2, 2 and 4. Unlike a blank field, a bad one leaves DataInvalida, so
    // DataOuNada gives callers a value distinct from no date.
    const std::string_view t = Apara(campo);
    data = NullDate;
    if (t.empty() || (SoDigitos(t) && Numero(t) == 0)) return true;
    if (t.size() != 8 || !SoDigitos(t)) {
        data = DataInvalida;
        return false;
    }
    const int dia = static_cast<int>(Numero(t.substr(0, 2))), mes = static_cast<int>(Numero(t.substr(2, 2))),
              ano = static_cast<int>(Numero(t.substr(4, 4)));
    if (!DataValida(ano, mes, dia)) {
        data = DataInvalida;
        return false;
    }
    data = EncodeDate(ano, mes, dia);
    return true;
}

// The result is not used: a bad field comes back as DataInvalida, a blank one as NullDate.
TDateTime DataOuNada(std::string_view campo) {
    TDateTime d;
    LeData(campo, d);
    return d;
}

// The record type in columns 1–2; -1 when it is not one of the file's.
int TipoLinha(std::string_view linha) {
    // Only the codes in the switch are accepted; anything that is not two digits, or another
    // number, gives -1.
    const std::string_view t = Le(linha, kTipoRegistro);
    if (t.size() != 2 || !SoDigitos(t)) return -1;
    const int n = (t[0] - '0') * 10 + (t[1] - '0');
    switch (n) {
    case kResponsavel:
    case kEmpresa:
    case kTrabalhador:
    case 43:
    case 44:
    case 45:
    case kTrailer: return n;
    default: return -1;
    }
}

std::string TextoTamanho(std::string_view linha) { return "Tamanho da linha: " + std::to_string(linha.size()); }

bool EhComplemento(int tipo) { return tipo >= kComplemento1 && tipo <= kComplemento3; }

// Changes ASCII letters only; accented bytes of the file pass unchanged.
std::string Maiusculo(std::string_view texto) {
    std::string s(texto);
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

std::string AparadoDireita(std::string_view campo) { return Utf8(AparaDireita(campo)); }

// Zeros in a number that is not required mean it was not given.
std::string SemZeros(std::string_view campo) {
    const std::string_view t = Apara(campo);
    if (!t.empty() && SoDigitos(t) && Numero(t) == 0) return {};
    return std::string(t);
}

int Codigo(const std::string& codigo) { return ParaInteiro(codigo); }

// The code a rule left on its object when it failed; empty when it passed.
std::string_view Falhou(const TNegocio& objeto, bool passou) {
    // Empty when the rule passed, which the verification loop of VerificaTrabalhador reads as
    // success.
    return passou ? std::string_view() : std::string_view(objeto.CodigoMensagem());
}

// The earliest admission date VerificaIdentificacaoLinha accepts; an admission before it records
// 43.
const TDateTime k02011900 = EncodeDate(1900, 1, 2);
// Movement dates before this one fail VerificaDataMovimentacao with "0393".
const TDateTime k16021998 = EncodeDate(1998, 2, 16);

// The declared data of an establishment as the file has them; the rules then trim and shape
// them in place.
void CarregaEndereco(TEndereco& e, std::string_view linha, TCampoLeiaute logradouro, TCampoLeiaute bairro,
                     TCampoLeiaute cep, TCampoLeiaute cidade, TCampoLeiaute uf) {
    // The CEP is kept untrimmed so its rule sees the exact bytes; the text fields are trimmed on
    // the right only.
    e.Logradouro = AparadoDireita(Le(linha, logradouro));
    e.Bairro = AparadoDireita(Le(linha, bairro));
    e.CEP = std::string(Le(linha, cep));
    e.Cidade = AparadoDireita(Le(linha, cidade));
    e.UF = Utf8(Le(linha, uf));
}

// The inscription is kept as raw text for the rules; Estado is set to the responsible role.
void CarregaResponsavel(TResponsavel& r, std::string_view linha) {
    r.TipoInscricao = static_cast<int>(Numero(Le(linha, r00::TipoInscricao)));
    r.Inscricao = std::string(Le(linha, r00::Inscricao));
    r.RazaoSocial = AparadoDireita(Le(linha, r00::Nome));
    r.Contato = AparadoDireita(Le(linha, r00::Contato));
    r.Email = Utf8(Apara(Le(linha, r00::Email)));
    r.DDD = std::string(Le(linha, r00::Ddd));
    r.Telefone = std::string(Le(linha, r00::NumeroTelefone));
    r.Estado = kPapelResponsavel;
    CarregaEndereco(r.Endereco(), linha, r00::Logradouro, r00::Bairro, r00::Cep, r00::Cidade, r00::Uf);
}

// Email is cleared because the object is reused from line to line and this loader never fills it.
void CarregaEmpresa(TEmpresa& e, std::string_view linha) {
    e.TipoInscricao = static_cast<int>(Numero(Le(linha, r10::TipoInscricao)));
    e.Inscricao = std::string(Le(linha, r10::Inscricao));
    e.RazaoSocial = AparadoDireita(Le(linha, r10::Nome));
    e.DDD = std::string(Le(linha, r10::Ddd));
    e.Telefone = std::string(Le(linha, r10::NumeroTelefone));
    e.CNAE = std::string(Apara(Le(linha, r10::Cnae)));
    e.Simples = static_cast<int>(Numero(Le(linha, r10::Simples)));
    e.FPAS = std::string(Apara(Le(linha, r10::Fpas)));
    e.Email.clear();
    e.Estado = kPapelEmpregador;
    CarregaEndereco(e.Endereco(), linha, r10::Logradouro, r10::Bairro, r10::Cep, r10::Cidade, r10::Uf);
}

// The rules that shape the fields in place (trimming, upper case, the area code's four digits)
// run before a write as they ran before the checks.
void AjustaEstabelecimento(TEstabelecimento& e) {
    // The rules' results are ignored here: the checks already passed, and only their in-place
    // shaping is wanted before GravaResponsavel and GravaEmpresa write.
    e.ValidaRazaoSocial();
    e.ValidaDDD();
    e.ValidaTelefone();
    e.Endereco().ValidaLogradouro();
    e.Endereco().ValidaBairro();
    e.Endereco().ValidaCidade();
}

// A bad admission date enters the key as DataInvalida, never NullDate, because it goes through
// DataOuNada.
ChaveVinculo ChaveDaLinha(std::string_view linha) {
    // The key columns are the same in 40 and 43–45.
    return ChaveVinculo{static_cast<int>(Numero(Le(linha, r40::TipoInscricao))), Numero(Le(linha, r40::Inscricao)),
                        Numero(Le(linha, r40::Pis)), static_cast<int>(Numero(Le(linha, r40::Categoria))),
                        DataOuNada(Le(linha, r40::Admissao))};
}

// Worker, link and termination of a 40.
void CarregaTrabalhador(TTrabalhador& t, std::string_view linha) {
    // The link and termination share one key. DepositoComplementoSaldo starts at 0 because the
    // total of the complements is added only when FechaVinculo writes the row.
    TVinculo& v = t.Vinculo();
    TRescisao& r = v.Rescisao();
    v.Chave = ChaveDaLinha(linha);
    r.Chave = v.Chave;
    t.Pis = std::string(Le(linha, r40::Pis));
    t.Nome = AparadoDireita(Le(linha, r40::Nome));
    t.Ctps = std::string(Apara(Le(linha, r40::Ctps)));
    t.SerieCtps = std::string(Apara(Le(linha, r40::SerieCtps)));
    t.Sexo = static_cast<int>(Numero(Le(linha, r40::Sexo)));
    t.GrauInstrucao = std::string(Apara(Le(linha, r40::GrauInstrucao)));
    t.Nascimento = DataOuNada(Le(linha, r40::Nascimento));
    t.Cpf = SemZeros(Le(linha, r40::Cpf));

    v.TipoTomador = static_cast<int>(Numero(Le(linha, r40::TipoTomador)));
    v.InscricaoTomador = Numero(Le(linha, r40::InscricaoTomador));
    v.HorasSemanais = static_cast<int>(Numero(Le(linha, r40::Horas)));
    v.Cbo = Maiusculo(Apara(Le(linha, r40::Cbo)));
    v.Opcao = DataOuNada(Le(linha, r40::Opcao));
    v.Movimentacao = Maiusculo(Apara(Le(linha, r40::Movimentacao)));
    v.DataMovimentacao = DataOuNada(Le(linha, r40::DataMovimentacao));
    v.Saque = std::string(Apara(Le(linha, r40::Saque)));
    v.AvisoPrevio = static_cast<int>(Numero(Le(linha, r40::Aviso)));
    v.InicioAviso = DataOuNada(Le(linha, r40::InicioAviso));
    v.ReposicaoVagas = Maiusculo(Apara(Le(linha, r40::Reposicao)));
    v.Banco = SemZeros(Le(linha, r40::Banco));
    v.Agencia = SemZeros(Le(linha, r40::Agencia));
    v.Conta = SemZeros(Le(linha, r40::Conta));
    v.EstadoMovimento = emForaDoMovimento;

    r.DataDissidio = DataOuNada(Le(linha, r40::DataDissidio));
    r.ValorDissidio = Reais(Le(linha, r40::ValorDissidio));
    r.RemuneracaoAnterior = Reais(Le(linha, r40::RemuneracaoAnterior));
    r.RemuneracaoRescisao = Reais(Le(linha, r40::RemuneracaoRescisao));
    r.AvisoPrevio = Reais(Le(linha, r40::AvisoPrevio));
    r.TipoPensao = Maiusculo(Apara(Le(linha, r40::TipoPensao)));
    // The percentage (two decimals) for "P", the amount for "V".
    if (r.TipoPensao == "P") r.ValorPensao = Reais(Le(linha, r40::PercentualPensao));
    else if (r.TipoPensao == "V") r.ValorPensao = Reais(Le(linha, r40::ValorPensao));
    else r.ValorPensao = 0;
    r.SaldoRescisorio = Reais(Le(linha, r40::Saldo));
    // Any positive balance declared by the employer marks the employer as its origin; 0 marks
    // none.
    r.OrigemSaldo = r.SaldoRescisorio > 0 ? kOrigemSaldoEmpregador : kOrigemSaldoNenhuma;
    r.DepositoComplementoSaldo = 0;
}

// A field shorter than six characters comes back unchanged; otherwise only characters 1–6 are
// used, with the month moved first.
std::string MesAno(std::string_view competencia) {
    // AAAAMM → MMAAAA
    if (competencia.size() < 6) return std::string(competencia);
    return std::string(competencia.substr(4, 2)) + std::string(competencia.substr(0, 4));
}

// A failure of the writing stage: the message code it ends with.
struct EFalhaGravacao : std::runtime_error {
    // Carries the message code of a business rule out to Grava, which records it instead of
    // logging a database failure.
    explicit EFalhaGravacao(std::string c) : std::runtime_error("gravação da folha"), codigo(std::move(c)) {}
    std::string codigo;
};

}  // namespace

// ---------------------------------------------------------------- stored data

void TDadosGravados::Carrega(TIbxUtils& db) {
    // All five containers are cleared, so a second call replaces the snapshot instead of merging
    // with it.
    empresas.clear();
    vinculos.clear();
    trabalhadores.clear();
    primeiraAdmissao.clear();
    categoriasEmpresa.clear();
    auto e = db.Query("SELECT NU_TIPO_INSO_EMPRA, NU_INSCRICAO, IC_ESTADO_EMPRESA FROM QMDTBG02_EMPRESA");
    for (e->First(); !e->Eof(); e->Next()) {
        const std::string papel(Apara(e->Field(2).AsString()));
        // The first character of the stored employer state is kept, with ' ' for an empty one;
        // GravaEmpresa tests it for 'E' or 'A'.
        empresas[ChaveEmpresa(e->Field(0).AsInteger(), e->Field(1).AsInt64())] = papel.empty() ? ' ' : papel[0];
    }
    auto t = db.Query("SELECT NU_PIS FROM QMDTBG03_EMPREGADO");
    trabalhadores.reserve(t->RecordCount());
    for (t->First(); !t->Eof(); t->Next()) trabalhadores.insert(t->Field(0).AsInt64());
    auto v = db.Query("SELECT " + ColunasChaveVinculo("") + ", IC_ESTADO_MOVIMENTO FROM QMDTBG04_VINCULO_EMPREGATICIO");
    vinculos.reserve(v->RecordCount());
    for (v->First(); !v->Eof(); v->Next()) {
        const ChaveVinculo c = LeChaveVinculo(*v, 0);
        // The state is read from column 5, right after the key columns that LeChaveVinculo reads
        // from column 0.
        vinculos[c] = v->Field(5).AsInteger();
        auto [it, novo] = primeiraAdmissao.try_emplace(c.Pis, c.Admissao);
        // Keeps the earliest admission of each PIS over all its stored links.
        if (!novo && c.Admissao < it->second) it->second = c.Admissao;
        auto& cat = categoriasEmpresa[ChaveEmpresa(c.TipoInscricao, c.Inscricao)];
        // Category 6 links are counted apart from all others per employer; VerificaFpas reads both
        // counts.
        if (c.Categoria == 6) ++cat.domesticos;
        else ++cat.outros;
    }
}

// ---------------------------------------------------------------- TArqFolha

struct TArqFolha::Comandos {
    // Prepared by PreparaComandos inside Grava's transaction and released when Grava ends.
    TComandoPtr incluiTrabalhador, alteraTrabalhador, alteraTrabalhadorSemCtps;
    TComandoPtr incluiVinculo, alteraVinculo;
    TComandoPtr incluiRescisao, alteraRescisao;
    TComandoPtr excluiAlteracoes, excluiComplementos, excluiContas;
    TComandoPtr incluiComplemento;
};

TArqFolha::TArqFolha() { Inicializa(); }

TArqFolha::TArqFolha(TIbxUtils& db) : TArquivo(db) { Inicializa(); }

TArqFolha::~TArqFolha() = default;

// Sets the file kind and message prefix; the cross-line state is reset by PreparaObjetos for each
// run.
void TArqFolha::Inicializa() {
    NumeroArquivo = naFolha;
    PrefixoMensagem = "99";
    ArquivoValido = true;
    RegistroValido = true;
}

const TTabelasReferencia& TArqFolha::Tabelas() const {
    // Before CarregaAmbiente sets ambiente_.tabelas, the shared instance is used.
    return ambiente_.tabelas ? *ambiente_.tabelas : TTabelasReferencia::Instancia();
}

void TArqFolha::RegistraInconsistencia(const std::string& conteudo, const std::string& registro, int linha,
                                       int mensagem, const TOrigemInconsistencia& origem) {
    // Every finding clears both flags; the step functions, however, judge by the achados_ counter
    // or by ArquivoValido.
    ArquivoValido = false;
    RegistroValido = false;
    TArquivo::RegistraInconsistencia(conteudo, registro, linha, mensagem, origem);
}

void TArqFolha::Achado(int i, int mensagem, std::string_view conteudo, Contexto contexto) {
    Registra(i, mensagem, Utf8(conteudo), contexto);
}

void TArqFolha::Registra(int i, int mensagem, const std::string& conteudo, Contexto contexto) {
    // Steps note achados_ before they start and compare it afterwards, which tells them whether
    // they found anything regardless of ArquivoValido.
    ++achados_;
    std::string registro;
    TOrigemInconsistencia o;
    if (contexto != Contexto::Nenhum && !Registros.empty() && Registros[0].CodigoRegistro == "00") {
        const TRegRegistro& r = Registros[0];
        o.tipoResponsavel = Utf8(r.TipoInscricao);
        o.inscricaoResponsavel = Utf8(r.Inscricao);
        o.nomeResponsavel = AparadoDireita(r.Nome);
    }
    // An index outside Registros, such as -1 for the whole file, leaves the employer and worker
    // context empty.
    const TRegRegistro* linha = i >= 0 && i < static_cast<int>(Registros.size()) ? &Registros[i] : nullptr;
    switch (contexto) {
    case Contexto::Nenhum: break;
    case Contexto::Cabecalho: registro = "00"; break;
    case Contexto::Trailer: registro = "90"; break;
    case Contexto::Empresa:
    case Contexto::Trabalhador:
        // The employer context always reports "10"; the worker context reports the line's own
        // code, which may be 40 or a complement code.
        registro = contexto == Contexto::Empresa ? "10" : (linha ? Utf8(linha->CodigoRegistro) : "");
        if (linha) {
            o.tipoEmpresa = Utf8(linha->TipoInscricao);
            o.inscricaoEmpresa = Utf8(linha->Inscricao);
            o.nomeEmpresa = AparadoDireita(linha->Nome);
            if (contexto == Contexto::Trabalhador) {
                o.pis = Utf8(linha->Pis);
                o.categoria = Utf8(linha->Categoria);
                o.admissao = Utf8(linha->DataAdmissao);
                o.nomeEmpregado = AparadoDireita(linha->NomeEmpregado);
            }
        }
        break;
    }
    RegistraInconsistencia(conteudo, registro, i + 1, mensagem, o);
}

void TArqFolha::Achado(int i, int mensagem, std::string_view conteudo) { Registra(i, mensagem, Utf8(conteudo)); }

// Picks the context from the line's own type, and an unknown type takes the header context. It
// indexes Linhas directly, so i must be a real line.
void TArqFolha::Registra(int i, int mensagem, const std::string& conteudo) {
    Contexto c = Contexto::Nenhum;
    switch (TipoLinha(Linhas[i])) {
    case kResponsavel: c = Contexto::Cabecalho; break;
    case kEmpresa: c = Contexto::Empresa; break;
    case kTrailer: c = Contexto::Trailer; break;
    case -1: c = Contexto::Cabecalho; break;
    default: c = Contexto::Trabalhador; break;
    }
    Registra(i, mensagem, conteudo, c);
}

// Business objects report codes as text; they are turned into the integer message number here.
void TArqFolha::Achado(int i, const std::string& codigo, std::string_view conteudo) {
    Achado(i, Codigo(codigo), conteudo);
}

void TArqFolha::AchadoRotulo(int i, int mensagem, const char* rotulo, std::string_view valor) {
    Registra(i, mensagem, rotulo + Utf8(valor));
}

// The whole field must be digits; a blank or a trimmed amount fails with message 11 and the label.
bool TArqFolha::Digitos(int i, std::string_view campo, const char* rotulo) {
    if (NumeroCompleto(campo)) return true;
    AchadoRotulo(i, 11, rotulo, campo);
    return false;
}

bool TArqFolha::DigitosOpcional(int i, std::string_view campo, const char* rotulo) {
    if (NumeroOuBranco(campo)) return true;
    AchadoRotulo(i, 11, rotulo, campo);
    return false;
}

// Any field LeData refuses records 212 with the label; blank or zeros pass with NullDate.
bool TArqFolha::Data(int i, std::string_view campo, const char* rotulo, TDateTime& data) {
    if (LeData(campo, data)) return true;
    AchadoRotulo(i, 212, rotulo, campo);
    return false;
}

// Livre never records anything, which leaves the field's rule to judge it.
bool TArqFolha::LeCampo(int i, std::string_view campo, Leitura leitura, const char* rotulo) {
    switch (leitura) {
    case Leitura::Livre: return true;
    case Leitura::Numero: return Digitos(i, campo, rotulo);
    case Leitura::NumeroOpcional: return DigitosOpcional(i, campo, rotulo);
    case Leitura::Data: {
        TDateTime data;
        return Data(i, campo, rotulo, data);
    }
    }
    return true;
}

void TArqFolha::Brancos(int i, std::string_view campo) {
    // Any byte other than a blank records 9 with the whole field.
    if (!quil::Brancos(campo)) Achado(i, 9, campo);
}

void TArqFolha::Marca(int i) {
    // The end-mark column must hold exactly kMarca; anything else records 211.
    const std::string_view m = Le(Linhas[i], kMarcaFim);
    if (m.size() != 1 || m[0] != kMarca) Achado(i, 211, m);
}

// ---------------------------------------------------------------- environment

void TArqFolha::CarregaAmbiente() {
    // ambiente_ keeps plain pointers into the objects owned here, so it stays usable only while
    // this object holds them. It must be filled before PreparaObjetos, which reads Tabelas.
    tabelas_ = std::make_unique<TTabelasReferencia>();
    tabelas_->Carrega(BD());
    auto dias = std::make_unique<TDiaUtil>(BD(), true);
    calendario_ = std::move(dias);
    gravados_ = std::make_unique<TDadosGravados>();
    gravados_->Carrega(BD());
    ambiente_.tabelas = tabelas_.get();
    ambiente_.calendario = calendario_.get();
    // The validity window and the date read here are what VerificaResponsavel and the complement
    // rules later use.
    ambiente_.vigencia = CarregaVigencia(BD());
    ambiente_.edital = TAplicacao::LeDataEdital(BD());
    ambiente_.gravados = gravados_.get();
}

void TArqFolha::PreparaObjetos() {
    // Also resets every piece of cross-line state, so a second Valida starts from no previous
    // employer, link or competence.
    const TTabelasReferencia* tabelas = &Tabelas();
    responsavel_ = std::make_unique<TResponsavel>(BD());
    responsavel_->DefineTabelas(tabelas);
    empresa_ = std::make_unique<TEmpresa>(BD());
    empresa_->DefineTabelas(tabelas);
    trabalhador_ = std::make_unique<TTrabalhador>(BD());
    trabalhador_->DefineTabelas(tabelas);
    // The owned objects are made now, while the keys are empty, so that none of them reads the
    // database: the checks fill them from the file.
    TVinculo& v = trabalhador_->Vinculo();
    v.Rescisao();
    complemento_ = std::make_unique<TComplementoSaldo>(BD());
    complemento_->Vinculo();
    complemento_->Rescisao();
    // A NullDate read leaves the complement object's own setting alone.
    if (ambiente_.edital != NullDate) complemento_->DefineEdital(ambiente_.edital);
    chaveEmpresaAnterior_ = -1;
    tipoEmpresaAtual_ = 0;
    inscricaoEmpresaAtual_ = 0;
    temVinculoAnterior_ = false;
    vinculoAnterior_ = ChaveVinculo{};
    competencias_.clear();
}

// The commands go first, then the objects in the reverse order of their creation.
void TArqFolha::LiberaObjetos() {
    comandos_.reset();
    complemento_.reset();
    trabalhador_.reset();
    empresa_.reset();
    responsavel_.reset();
}

// ---------------------------------------------------------------- import

bool TArqFolha::Importa() {
    ArquivoValido = true;
    NumeroArquivo = naFolha;
    Resumo = TResumoFolha{};
    LimpaInconsistencias();
    // Its destructor runs on every exit from Importa, including exceptions Grava rethrows, freeing
    // the objects and closing the file.
    struct Fim {
        TArqFolha& a;
        ~Fim() {
            a.LiberaObjetos();
            a.Fecha();
        }
    } fim{*this};
    if (!AbreLeitura()) {
        // A whole-file finding whose content is the name of the file that could not be opened.
        RegistraInconsistencia(NomeArquivo, "", 0, 151);
        return false;
    }
    CarregaAmbiente();
    if (!Valida()) return false;
    return Grava();
}

bool TArqFolha::Valida() {
    ArquivoValido = true;
    // Trailing lines without the end mark are ignored.
    while (!Linhas.empty() && Le(Linhas.back(), kMarcaFim) != "*") Linhas.pop_back();
    // One entry per line, starting empty, so context for lines the structure pass has not reached
    // yet stays blank.
    Registros.assign(Linhas.size(), TRegRegistro{});
    // Five units per line: two structure passes, one identification pass, one contents pass and
    // one write pass each advance once per line.
    Progresso().DefineMaximo(static_cast<int>(5 * Linhas.size()));
    // Run after the trailing lines are dropped and before any check, since all three steps fill
    // and test these objects.
    PreparaObjetos();
    Progresso().Etapa(1);
    if (!VerificaEstrutura()) return false;
    if (!VerificaIdentificacao()) return false;
    return VerificaConteudo();
}

// ---------------------------------------------------------------- structure

bool TArqFolha::VerificaEstrutura() {
    LimpaCodigoMensagem();
    const int n = static_cast<int>(Linhas.size());
    // Indices outside the file give -1, so tipo(i + 1) on the last line reads as no record.
    auto tipo = [&](int i) { return i >= 0 && i < n ? TipoLinha(Linhas[i]) : -1; };
    auto preencheCabecalho = [&] {
        TRegRegistro& r = Registros[0];
        const std::string_view l = Linhas[0];
        r.CodigoRegistro = Le(l, kTipoRegistro);
        r.TipoInscricao = Le(l, r00::TipoInscricao);
        r.Inscricao = Le(l, r00::Inscricao);
        r.Nome = Le(l, r00::Nome);
    };
    // An empty file, or one whose lines all lack the end mark, is a file of no lines.
    if (n < 4 || tipo(0) != kResponsavel || tipo(1) != kEmpresa || tipo(2) != kTrabalhador || tipo(n - 1) != kTrailer) {
        if (tipo(0) == kResponsavel) preencheCabecalho();
        Achado(-1, 385, "", tipo(0) == kResponsavel ? Contexto::Cabecalho : Contexto::Nenhum);
        return false;
    }
    preencheCabecalho();

    // Findings on line lengths are counted from here, so any of them stops the method after the
    // loop.
    const int antes = achados_;
    int ultimo10 = -1, ultimo40 = -1;
    for (int i = 0; i < n; ++i) {
        VerificaCancelamento();
        const std::string_view l = Linhas[i];
        const int t = TipoLinha(l);
        // Column 360 alone does not show a line break that went missing: two records joined
        // still have the end mark there, and the second would be dropped unseen.
        if (l.size() != kTamanhoLinha && t < 0)
            Registra(i, kMensagemTamanhoLinha, TextoTamanho(l), Contexto::Cabecalho);
        // An unknown code stops at the first such line, after its size finding, if any.
        if (t < 0) {
            Achado(i, 113, Le(l, kTipoRegistro), Contexto::Cabecalho);
            return false;
        }
        TRegRegistro& r = Registros[i];
        r.CodigoRegistro = Le(l, kTipoRegistro);
        if (t == kResponsavel) {
            r.TipoInscricao = Le(l, r00::TipoInscricao);
            r.Inscricao = Le(l, r00::Inscricao);
            r.Nome = Le(l, r00::Nome);
        } else if (t == kEmpresa) {
            r.TipoInscricao = Le(l, r10::TipoInscricao);
            r.Inscricao = Le(l, r10::Inscricao);
            r.Nome = Le(l, r10::Nome);
            ultimo10 = i;
        } else if (t != kTrailer) {
            if (t == kTrabalhador) ultimo40 = i;
            r.TipoInscricao = Le(l, r40::TipoInscricao);
            r.Inscricao = Le(l, r40::Inscricao);
            // Worker and complement lines borrow the name of the last employer line and the name,
            // birth date and movement of the last 40 line; a complement before any 40 gets none of
            // these.
            if (ultimo10 >= 0) r.Nome = Le(Linhas[ultimo10], r10::Nome);
            r.Pis = Le(l, r40::Pis);
            r.Categoria = Le(l, r40::Categoria);
            r.DataAdmissao = Le(l, r40::Admissao);
            if (ultimo40 >= 0) {
                const std::string_view l40 = Linhas[ultimo40];
                r.NomeEmpregado = Le(l40, r40::Nome);
                r.DataNascimento = Le(l40, r40::Nascimento);
                r.CodigoMovimentacao = Le(l40, r40::Movimentacao);
            }
        }
        // A size finding on a known record does not stop the loop, so every wrong line is
        // recorded.
        if (l.size() != kTamanhoLinha) Registra(i, kMensagemTamanhoLinha, TextoTamanho(l));
        Progresso().Avanca();
    }
    // Every line of a wrong size is recorded; the file stops here.
    if (achados_ != antes) return false;

    // Second pass: one header and one trailer at the very end, a 40 after each 10, and after a 40
    // or complement only a 10, a 40, a complement or the trailer.
    int responsaveis = 0, trailers = 0;
    for (int i = 0; i < n; ++i) {
        VerificaCancelamento();
        const int t = tipo(i);
        if (t == kResponsavel && ++responsaveis > 1) {
            Achado(i, 135, Le(Linhas[i], kTipoRegistro), Contexto::Cabecalho);
            return false;
        }
        if (t == kTrailer && (++trailers > 1 || i != n - 1)) {
            Achado(i, 135, Le(Linhas[i], kTipoRegistro), Contexto::Cabecalho);
            return false;
        }
        const int seguinte = tipo(i + 1);
        bool erro = false;
        if (t == kEmpresa) erro = seguinte != kTrabalhador;
        else if (t == kTrabalhador || EhComplemento(t))
            erro = !(seguinte == kEmpresa || seguinte == kTrabalhador || EhComplemento(seguinte) || seguinte == kTrailer);
        if (erro) {
            // i + 1 always exists here: the last line is a trailer, as tested above, and a trailer
            // sets no error.
            Achado(i + 1, 135, Le(Linhas[i + 1], kTipoRegistro), Contexto::Cabecalho);
            return false;
        }
        Progresso().Avanca();
    }
    return CodigoMensagem().empty();
}

// ---------------------------------------------------------------- identification

bool TArqFolha::VerificaIdentificacao() {
    // Every line except the trailer is checked; the result is whether this pass added any finding.
    const int n = static_cast<int>(Linhas.size());
    const int antes = achados_;
    for (int i = 0; i < n; ++i) {
        VerificaCancelamento();
        const int t = TipoLinha(Linhas[i]);
        if (t != kTrailer) VerificaIdentificacaoLinha(i, t);
        Progresso().Avanca();
    }
    return achados_ == antes;
}

// Reads the raw fields VerificaEstrutura copied into Registros. Header and employer lines stop
// after the inscription; worker and complement lines also check PIS, admission and category.
void TArqFolha::VerificaIdentificacaoLinha(int i, int t) {
    const TRegRegistro& r = Registros[i];
    bool tipoValido = false;
    if (!NumeroCompleto(r.TipoInscricao)) {
        AchadoRotulo(i, 11, "Tipo de Inscrição: ", r.TipoInscricao);
    } else {
        const int64_t tipo = Numero(r.TipoInscricao);
        tipoValido = tipo == kTipoInscricaoCNPJ || tipo == kTipoInscricaoCEI;
        if (!tipoValido) Achado(i, 129, r.TipoInscricao);
    }
    if (!NumeroCompleto(r.Inscricao)) {
        AchadoRotulo(i, 11, "Inscrição: ", r.Inscricao);
    } else if (tipoValido) {
        const int tipo = static_cast<int>(Numero(r.TipoInscricao));
        if (!ValidaInscricao(tipo, Numero(r.Inscricao))) Achado(i, tipo == kTipoInscricaoCNPJ ? 21 : 18, r.Inscricao);
    }
    if (t == kResponsavel || t == kEmpresa) return;
    if (!NumeroCompleto(r.Pis)) {
        AchadoRotulo(i, 11, "PIS/PASEP: ", r.Pis);
    } else {
        // The code recorded is the one the PIS rule left on the worker object.
        trabalhador_->Pis = std::string(r.Pis);
        if (!trabalhador_->ValidaPis()) Achado(i, trabalhador_->CodigoMensagem(), r.Pis);
    }
    TDateTime admissao;
    // A blank or all-zero admission passes this step.
    if (!LeData(r.DataAdmissao, admissao)) AchadoRotulo(i, 212, "Data de Admissão: ", r.DataAdmissao);
    else if (admissao != NullDate && admissao < k02011900) Achado(i, 43, r.DataAdmissao);
    if (!NumeroCompleto(r.Categoria)) AchadoRotulo(i, 11, "Categoria: ", r.Categoria);
}

// ---------------------------------------------------------------- contents

bool TArqFolha::VerificaConteudo() {
    Progresso().Etapa(5);
    Progresso().Etapa(2);
    ArquivoValido = true;
    const int n = static_cast<int>(Linhas.size());
    // Earliest admission of each PIS in the file, for the birth date rule.
    admissoesFolha_.clear();
    for (int i = 0; i < n; ++i) {
        if (TipoLinha(Linhas[i]) != kTrabalhador) continue;
        const int64_t pis = Numero(Registros[i].Pis);
        const TDateTime adm = DataOuNada(Registros[i].DataAdmissao);
        if (adm == NullDate) continue;
        auto [it, novo] = admissoesFolha_.try_emplace(pis, adm);
        if (!novo && adm < it->second) it->second = adm;
    }
    for (int i = 0; i < n; ++i) {
        VerificaCancelamento();
        const int t = TipoLinha(Linhas[i]);
        // Reset per line; the RegistraInconsistencia override clears it with every finding.
        RegistroValido = true;
        // An order or ownership fault stops the whole pass, leaving later lines unchecked.
        if (!VerificaSequencia(i, t)) break;
        switch (t) {
        case kResponsavel: VerificaResponsavel(i); break;
        case kEmpresa: VerificaEmpresa(i); break;
        case kTrabalhador: VerificaTrabalhador(i); break;
        case kTrailer: VerificaTrailer(i); break;
        default: VerificaComplemento(i, t); break;
        }
        Progresso().Avanca();
    }
    Progresso().Etapa(6);
    return ArquivoValido;
}

// Employers must rise strictly by ChaveEmpresa. A 40 must belong to the current employer and,
// within one inscription, rise by PIS, then admission, then category. A complement must carry the
// key of the last 40 exactly.
bool TArqFolha::VerificaSequencia(int i, int tipo) {
    const std::string_view l = Linhas[i];
    if (tipo == kEmpresa) {
        const int t = static_cast<int>(Numero(Le(l, r10::TipoInscricao)));
        const int64_t numero = Numero(Le(l, r10::Inscricao));
        const int64_t chave = ChaveEmpresa(t, numero);
        // An equal key is a repeated employer (386), a lower one is out of order (232); either
        // stops the pass.
        if (chave == chaveEmpresaAnterior_) {
            Achado(i, 386, Le(l, r10::Inscricao));
            return false;
        }
        if (chave < chaveEmpresaAnterior_) {
            Achado(i, 232, Le(l, r10::Inscricao));
            return false;
        }
        chaveEmpresaAnterior_ = chave;
        tipoEmpresaAtual_ = t;
        inscricaoEmpresaAtual_ = numero;
    } else if (tipo == kTrabalhador) {
        const ChaveVinculo c = ChaveDaLinha(l);
        if (c.TipoInscricao != tipoEmpresaAtual_ || c.Inscricao != inscricaoEmpresaAtual_) {
            Achado(i, 349, Le(l, r40::Inscricao));
            return false;
        }
        // Only a 40 with the previous link's inscription is ordered against it, so the first 40
        // under a new employer is compared with nothing.
        if (temVinculoAnterior_ && c.Inscricao == vinculoAnterior_.Inscricao) {
            const ChaveVinculo& a = vinculoAnterior_;
            if (c == a) {
                Achado(i, 359, Le(l, r40::Pis));
                return false;
            }
            // PIS, then admission date (as a date), then category.
            const bool menor = c.Pis != a.Pis                 ? c.Pis < a.Pis
                               : c.Admissao != a.Admissao     ? c.Admissao < a.Admissao
                                                              : c.Categoria < a.Categoria;
            if (menor) {
                Achado(i, 232, Le(l, r40::Pis));
                return false;
            }
        }
        temVinculoAnterior_ = true;
        vinculoAnterior_ = c;
    } else if (EhComplemento(tipo)) {
        if (!temVinculoAnterior_ || !(ChaveDaLinha(l) == vinculoAnterior_)) {
            Achado(i, 349, Le(l, r43::Pis));
            return false;
        }
    }
    return true;
}

// Each rule's code is recorded with its raw field. The phone and CEP rules run only when their
// field is all digits.
void TArqFolha::VerificaResponsavel(int i) {
    const std::string_view l = Linhas[i];
    TResponsavel& r = *responsavel_;
    CarregaResponsavel(r, l);
    TEndereco& e = r.Endereco();

    const std::string_view remessa = Le(l, r00::TipoRemessa);
    // The shipment kind must be numeric and equal to 2; otherwise 131 is recorded.
    if (Digitos(i, remessa, "Tipo Remessa: ") && Numero(remessa) != 2) Achado(i, 131, remessa);
    if (!r.ValidaTipoInscricao()) Achado(i, r.CodigoMensagem(), Le(l, r00::TipoInscricao));
    if (!r.ValidaInscricao()) Achado(i, r.CodigoMensagem(), Le(l, r00::Inscricao));
    if (!r.ValidaRazaoSocial()) Achado(i, r.CodigoMensagem(), Le(l, r00::Nome));
    if (Digitos(i, Le(l, r00::Telefone), "Telefone: ") && !r.ValidaTelefone())
        Achado(i, r.CodigoMensagem(), Le(l, r00::NumeroTelefone));
    if (!r.ValidaDDD()) Achado(i, r.CodigoMensagem(), Le(l, r00::Ddd));
    if (!r.ValidaContato()) Achado(i, r.CodigoMensagem(), Le(l, r00::Contato));
    if (!r.ValidaEmail()) Achado(i, r.CodigoMensagem(), Le(l, r00::Email));
    if (!e.ValidaLogradouro()) Achado(i, e.CodigoMensagem(), Le(l, r00::Logradouro));
    if (!e.ValidaBairro()) Achado(i, e.CodigoMensagem(), Le(l, r00::Bairro));
    if (Digitos(i, Le(l, r00::Cep), "CEP: ") && !e.ValidaCEP()) Achado(i, e.CodigoMensagem(), Le(l, r00::Cep));
    if (!e.ValidaCidade()) Achado(i, e.CodigoMensagem(), Le(l, r00::Cidade));
    if (!e.ValidaUF()) Achado(i, e.CodigoMensagem(), Le(l, r00::Uf));

    // The tests run in order and the first one that fails alone is recorded: not a date, no date,
    // no validity window loaded, outside the window, not a working day.
    const std::string_view campo = Le(l, r00::DataRecolhimento);
    const std::string conteudo = "Data Recolhimento: " + Utf8(campo);
    TDateTime data;
    if (!LeData(campo, data)) Registra(i, 63, conteudo);
    else if (data == NullDate) Registra(i, 62, conteudo);
    else if (ambiente_.vigencia.Vazia()) Registra(i, 489, conteudo);  // no index package yet
    else if (!ambiente_.vigencia.Contem(data)) Registra(i, 201, conteudo);
    else if (!ambiente_.calendario || !ambiente_.calendario->EhDiaUtil(data)) Registra(i, 397, conteudo);

    Brancos(i, Le(l, r00::Brancos1));
    Brancos(i, Le(l, r00::Brancos2));
    Marca(i);
}

// Codes are left on the employer object for VerificaEmpresa to record.
bool TArqFolha::VerificaFpas() {
    // The FPAS rule of the employer screens, judged against the links read before the checks.
    TEmpresa& e = *empresa_;
    e.LimpaCodigoMensagem();
    const std::string fpas(Apara(e.FPAS));
    if (fpas.empty()) {
        e.DefineCodigoMensagem("0070");
        return false;
    }
    const int64_t codigo = Numero(fpas);
    // codigo > 999 is tested before the cast, keeping the value passed to FpasValido in range.
    if (!SoDigitos(fpas) || codigo > 999 || !Tabelas().FpasValido(static_cast<int>(codigo))) {
        e.DefineCodigoMensagem("0244");
        return false;
    }
    // This case does not return, so "0432" below may replace it; either way the code is not empty
    // and the result is false.
    if (codigo == 868 && e.TipoInscricao != kTipoInscricaoCEI) e.DefineCodigoMensagem("0226");
    TDadosGravados::Categorias gravadas;
    if (ambiente_.gravados) {
        auto it = ambiente_.gravados->categoriasEmpresa.find(
            ChaveEmpresa(e.TipoInscricao, e.NumeroInscricao()));
        if (it != ambiente_.gravados->categoriasEmpresa.end()) gravadas = it->second;
    }
    if (codigo != 868) {
        if (gravadas.domesticos > 0) {
            e.DefineCodigoMensagem("0429");
            return false;
        }
    } else if (gravadas.outros > 0) {
        e.DefineCodigoMensagem("0432");
    }
    return e.CodigoMensagem().empty();
}

// Each rule's code is recorded with its raw field; telephone, CNAE, Simples, FPAS and CEP rules
// run only when their field is all digits.
void TArqFolha::VerificaEmpresa(int i) {
    const std::string_view l = Linhas[i];
    TEmpresa& e = *empresa_;
    CarregaEmpresa(e, l);
    TEndereco& end = e.Endereco();

    if (!e.ValidaTipoInscricao()) Achado(i, e.CodigoMensagem(), Le(l, r10::TipoInscricao));
    if (!e.ValidaInscricao()) Achado(i, e.CodigoMensagem(), Le(l, r10::Inscricao));
    if (!e.ValidaRazaoSocial()) Achado(i, e.CodigoMensagem(), Le(l, r10::Nome));
    if (Digitos(i, Le(l, r10::Telefone), "Telefone: ") && !e.ValidaTelefone())
        Achado(i, e.CodigoMensagem(), Le(l, r10::NumeroTelefone));
    if (Digitos(i, Le(l, r10::Cnae), "CNAE: ") && !e.ValidaCNAE()) Achado(i, e.CodigoMensagem(), Le(l, r10::Cnae));
    if (Digitos(i, Le(l, r10::Simples), "Simples: ") && !e.ValidaSimples())
        Achado(i, e.CodigoMensagem(), Le(l, r10::Simples));
    if (Digitos(i, Le(l, r10::Fpas), "FPAS: ") && !VerificaFpas()) Achado(i, e.CodigoMensagem(), Le(l, r10::Fpas));
    if (!e.ValidaDDD()) Achado(i, e.CodigoMensagem(), Le(l, r10::Ddd));
    if (!end.ValidaLogradouro()) Achado(i, end.CodigoMensagem(), Le(l, r10::Logradouro));
    if (!end.ValidaBairro()) Achado(i, end.CodigoMensagem(), Le(l, r10::Bairro));
    if (Digitos(i, Le(l, r10::Cep), "CEP: ") && !end.ValidaCEP()) Achado(i, end.CodigoMensagem(), Le(l, r10::Cep));
    if (!end.ValidaCidade()) Achado(i, end.CodigoMensagem(), Le(l, r10::Cidade));
    if (!end.ValidaUF()) Achado(i, end.CodigoMensagem(), Le(l, r10::Uf));
    Brancos(i, Le(l, r10::Brancos));
    // The field must be 36 zeros; otherwise 13 is recorded.
    if (!TodosZeros(Le(l, r10::Zeros), 36)) Achado(i, 13, Le(l, r10::Zeros));
    Marca(i);

    // The links that follow are judged against this employer.
    TEmpresa& doVinculo = trabalhador_->Vinculo().Empresa();
    doVinculo.TipoInscricao = e.TipoInscricao;
    doVinculo.Inscricao = e.Inscricao;
    doVinculo.RazaoSocial = e.RazaoSocial;
    doVinculo.FPAS = e.FPAS;
    doVinculo.Simples = e.Simples;
    doVinculo.CNAE = e.CNAE;
}

// Besides the code, it may point conteudo at the birth field, which the caller then records in
// place of the admission.
bool TArqFolha::VerificaAdmissaoTrabalhador(int i, std::string_view& conteudo) {
    // The admission rule with the worker's part judged against the file and the links read
    // before the checks (the rule's own version reads the database).
    TTrabalhador& t = *trabalhador_;
    TVinculo& v = t.Vinculo();
    if (!v.ValidaAdmissao(false)) return false;
    const TDateTime adm = v.Chave.Admissao;
    const TDateTime nascimento = t.Nascimento;
    // Comparisons are skipped when either date is missing or the birth date has a problem; the
    // birth rule reports those itself.
    if (adm == NullDate || nascimento == NullDate || ProblemaData(nascimento) != 0) return true;
    auto falha = [&](const char* codigo) {
        v.DefineCodigoMensagem(codigo);
        return false;
    };
    if (nascimento >= adm) return falha("0044");
    const int64_t pis = v.Chave.Pis;
    // A PIS whose earliest admission, in the file or in the stored links, falls before this birth
    // date fails with "0443".
    auto anterior = [&](const std::unordered_map<int64_t, TDateTime>& mapa) {
        auto it = mapa.find(pis);
        return it != mapa.end() && it->second != NullDate && it->second < nascimento;
    };
    if (anterior(admissoesFolha_) || (ambiente_.gravados && anterior(ambiente_.gravados->primeiraAdmissao))) {
        conteudo = Le(Linhas[i], r40::Nascimento);
        return falha("0443");
    }
    return true;
}

bool TArqFolha::VerificaDataMovimentacao() {
    // The movement date rule without its look at stored complements: the import replaces them
    // with the file's, whose competences are checked against this date on their own records.
    TVinculo& v = trabalhador_->Vinculo();
    v.LimpaCodigoMensagem();
    const TDateTime mov = v.DataMovimentacao;
    const char* codigo = nullptr;
    // The tests run in order and the first match alone gives the code: date problem 1, problem 2,
    // no date, option after movement, movement before admission, movement before the fixed floor.
    const int problema = ProblemaData(mov);
    if (problema == 1) codigo = "0051";
    else if (problema == 2) codigo = "0383";
    else if (mov == NullDate) codigo = "0050";
    else if (v.Opcao != NullDate && ProblemaData(v.Opcao) == 0 && v.Opcao > mov) codigo = "0426";
    else if (v.Chave.Admissao != NullDate && mov < v.Chave.Admissao) codigo = "0175";
    else if (mov < k16021998) codigo = "0393";
    if (!codigo) return true;
    v.DefineCodigoMensagem(codigo);
    return false;
}

void TArqFolha::VerificaTrabalhador(int i) {
    const std::string_view l = Linhas[i];
    TTrabalhador& t = *trabalhador_;
    TVinculo& v = t.Vinculo();
    TRescisao& r = v.Rescisao();
    CarregaTrabalhador(t, l);
    competencias_.clear();

    // A link already closed or processed keeps what was sent: the file may not bring it back
    // into the collection.
    if (ambiente_.gravados) {
        auto it = ambiente_.gravados->vinculos.find(v.Chave);
        // A closed or processed stored link records the finding but the fields are still checked.
        if (it != ambiente_.gravados->vinculos.end() && (it->second == emFechado || it->second == emGuiaProcessada))
            Registra(i, kMensagemVinculoFechado, "Situação no Movimento: " + std::to_string(it->second));
    }

    // The fields checked one by one, in this order: how the field is read first (a failure
    // records 11 or 212 with the label and skips the rule), then the rule, whose code is recorded
    // with the field (or what the rule names instead). A field marked "after the one before" is
    // checked only when the entry before it passed: agency after bank, account after agency,
    // notice start after notice, agreement amount after agreement date, number after type.
    struct Alvos {
        TArqFolha& folha;
        TTrabalhador& t;
        TVinculo& v;
        TRescisao& r;
        int i;
        std::string_view conteudo;  // set by a rule that records something else than its field
    };
    using Regra = std::string_view (*)(Alvos&);  // the code of the failure; empty when it passed
    struct Verificacao {
        TCampoLeiaute campo;
        Leitura leitura;
        const char* rotulo;
        bool aposAnterior;
        Regra regra;
    };
    // The order of the entries is the order of the findings and decides aposAnterior. When Banco
    // fails, Agencia is skipped and anteriorPassou stays false, so Conta is skipped too.
    static const Verificacao kVerificacoes[] = {
        {r40::TipoInscricao, Leitura::Livre, nullptr, false,
         [](Alvos& a) -> std::string_view {
             const int tipo = a.v.Chave.TipoInscricao;
             // Judged on the key already parsed by ChaveDaLinha, which reads a non-numeric type as
             // 0.
             return tipo == kTipoInscricaoCNPJ || tipo == kTipoInscricaoCEI ? "" : "0129";
         }},
        {r40::Inscricao, Leitura::Livre, nullptr, true,
         [](Alvos& a) -> std::string_view {
             const int tipo = a.v.Chave.TipoInscricao;
             if (ValidaInscricao(tipo, a.v.Chave.Inscricao)) return "";
             return tipo == kTipoInscricaoCNPJ ? "0021" : "0018";
         }},
        {r40::TipoTomador, Leitura::NumeroOpcional, "Tipo Inscrição Tomador: ", false,
         [](Alvos& a) { return Falhou(a.v, a.v.ValidaTipoTomador()); }},
        {r40::InscricaoTomador, Leitura::NumeroOpcional, "Inscrição Tomador: ", false,
         [](Alvos& a) { return Falhou(a.v, a.v.ValidaInscricaoTomador()); }},
        {r40::Admissao, Leitura::Livre, nullptr, false,
         [](Alvos& a) { return Falhou(a.v, a.folha.VerificaAdmissaoTrabalhador(a.i, a.conteudo)); }},
        {r40::Categoria, Leitura::Livre, nullptr, false,
         [](Alvos& a) { return Falhou(a.v, a.v.ValidaCategoria(false)); }},
        {r40::Nome, Leitura::Livre, nullptr, false, [](Alvos& a) { return Falhou(a.t, a.t.ValidaNome()); }},
        {r40::Cpf, Leitura::NumeroOpcional, "CPF: ", false, [](Alvos& a) { return Falhou(a.t, a.t.ValidaCpf()); }},
        {r40::Ctps, Leitura::NumeroOpcional, "Número CTPS: ", false,
         [](Alvos& a) { return Falhou(a.t, a.t.ValidaCtps(true)); }},
        {r40::SerieCtps, Leitura::NumeroOpcional, "Serie CTPS: ", false,
         [](Alvos& a) { return Falhou(a.t, a.t.ValidaSerieCtps(true)); }},
        {r40::Sexo, Leitura::Numero, "Sexo: ", false, [](Alvos& a) { return Falhou(a.t, a.t.ValidaSexo()); }},
        {r40::GrauInstrucao, Leitura::Numero, "Grau Instrução: ", false,
         [](Alvos& a) { return Falhou(a.t, a.t.ValidaGrauInstrucao()); }},
        {r40::Nascimento, Leitura::Data, "Data Nascimento: ", false,
         [](Alvos& a) { return Falhou(a.t, a.t.ValidaNascimento()); }},
        {r40::Cbo, Leitura::Livre, nullptr, false, [](Alvos& a) { return Falhou(a.v, a.v.ValidaCbo()); }},
        {r40::Horas, Leitura::Numero, "Horas Trabalhadas: ", false,
         [](Alvos& a) { return Falhou(a.v, a.v.ValidaHorasSemanais()); }},
        {r40::Reposicao, Leitura::Livre, nullptr, false,
         [](Alvos& a) { return Falhou(a.v, a.v.ValidaReposicaoVagas()); }},
        {r40::Saque, Leitura::Livre, nullptr, false, [](Alvos& a) { return Falhou(a.v, a.v.ValidaSaque()); }},
        {r40::Banco, Leitura::NumeroOpcional, "Banco: ", false,
         [](Alvos& a) { return Falhou(a.v, a.v.ValidaBanco()); }},
        {r40::Agencia, Leitura::NumeroOpcional, "Agência: ", true,
         [](Alvos& a) { return Falhou(a.v, a.v.ValidaAgencia()); }},
        {r40::Conta, Leitura::NumeroOpcional, "Conta Corrente: ", true,
         [](Alvos& a) { return Falhou(a.v, a.v.ValidaConta()); }},
        {r40::Opcao, Leitura::Data, "Data Opção: ", false, [](Alvos& a) { return Falhou(a.v, a.v.ValidaOpcao()); }},
        {r40::Movimentacao, Leitura::Livre, nullptr, false,
         [](Alvos& a) { return Falhou(a.v, a.v.ValidaMovimentacao()); }},
        {r40::DataMovimentacao, Leitura::Data, "Data Movimento: ", false,
         [](Alvos& a) { return Falhou(a.v, a.folha.VerificaDataMovimentacao()); }},
        {r40::Aviso, Leitura::Numero, "Aviso: ", false,
         [](Alvos& a) { return Falhou(a.v, a.v.ValidaAvisoPrevio()); }},
        {r40::InicioAviso, Leitura::Data, "Data Aviso: ", true,
         [](Alvos& a) { return Falhou(a.v, a.v.ValidaInicioAviso()); }},
        {r40::DataDissidio, Leitura::Data, "Data Dissídio: ", false,
         [](Alvos& a) { return Falhou(a.r, a.r.ValidaDataDissidio()); }},
        {r40::ValorDissidio, Leitura::NumeroOpcional, "Valor Dissídio: ", true,
         [](Alvos& a) { return Falhou(a.r, a.r.ValidaValorDissidio()); }},
        {r40::RemuneracaoAnterior, Leitura::Numero, "Valor Remuneração do Mês Anterior a Rescisão: ", false,
         [](Alvos& a) { return Falhou(a.r, a.r.ValidaRemuneracaoAnterior()); }},
        {r40::RemuneracaoRescisao, Leitura::Numero, "Valor Remuneração do Mês da Rescisão: ", false,
         [](Alvos& a) { return Falhou(a.r, a.r.ValidaRemuneracaoRescisao()); }},
        {r40::AvisoPrevio, Leitura::NumeroOpcional, "Valor Aviso Indenizado: ", false,
         [](Alvos& a) { return Falhou(a.r, a.r.ValidaAvisoIndenizado()); }},
        // The amounts against the movement code: recorded with the movement code.
        {r40::Movimentacao, Leitura::Livre, nullptr, false,
         [](Alvos& a) { return Falhou(a.r, a.r.ValidaValoresI3(false)); }},
        {r40::TipoPensao, Leitura::Livre, nullptr, false,
         [](Alvos& a) { return Falhou(a.r, a.r.ValidaIndicativoPensao()); }},
    };
    // One Alvos is shared by all the rules; conteudo is reset to each field before its rule runs.
    Alvos alvos{*this, t, v, r, i, {}};
    bool anteriorPassou = true;
    for (const Verificacao& c : kVerificacoes) {
        // A skipped entry does not change anteriorPassou, so a chain of dependent entries stops at
        // the first failure.
        if (c.aposAnterior && !anteriorPassou) continue;
        const std::string_view campo = Le(l, c.campo);
        anteriorPassou = LeCampo(i, campo, c.leitura, c.rotulo);
        if (!anteriorPassou) continue;
        alvos.conteudo = campo;
        // A rule may change alvos.conteudo, as the admission rule does for the birth date; that is
        // what gets recorded.
        const std::string_view codigo = c.regra(alvos);
        if (codigo.empty()) continue;
        anteriorPassou = false;
        Achado(i, std::string(codigo), alvos.conteudo);
    }

    // Alimony: the kind says which of percentage and amount may be given.
    const std::string_view percentual = Le(l, r40::PercentualPensao), valor = Le(l, r40::ValorPensao);
    // The kind decides the allowed field: "P" or "N" with an amount above 0 records 334, and "V"
    // or "N" with a percentage above 0 records 335.
    const bool percentualNumerico = NumeroOuBranco(percentual), valorNumerico = NumeroOuBranco(valor);
    const std::string& pensao = r.TipoPensao;
    if (DigitosOpcional(i, percentual, "Valor Percentual da Pensão: ")) {
        if ((pensao == "P" || pensao == "N") && valorNumerico && Numero(valor) > 0) {
            Achado(i, 334, valor);
        } else if (!r.ValidaPensaoPercentual()) {
            Achado(i, r.CodigoMensagem(), percentual);
        } else if (pensao == "P" && !r.ValidaPensaoLimite()) {
            // A share above the whole pay cannot be withheld.
            Achado(i, r.CodigoMensagem(), percentual);
        }
    }
    if (DigitosOpcional(i, valor, "Valor da Pensão: ")) {
        if ((pensao == "V" || pensao == "N") && percentualNumerico && Numero(percentual) > 0)
            Achado(i, 335, percentual);
        else if (!r.ValidaPensaoValor())
            Achado(i, r.CodigoMensagem(), valor);
    }
    // Only the format of the declared balance is checked here.
    DigitosOpcional(i, Le(l, r40::Saldo), "Valor de Saldo Informado pela Empresa: ");
    Brancos(i, Le(l, r40::Brancos));
    Marca(i);

    // The complements that follow belong to this link.
    TComplementoSaldo& c = *complemento_;
    // The complement object takes the key, option, movement and agreement date of this link for
    // the rules of the 43–45 lines that follow.
    c.Chave = v.Chave;
    c.Opcao = v.Opcao;
    TVinculo& cv = c.Vinculo();
    cv.Chave = v.Chave;
    cv.Opcao = v.Opcao;
    cv.DataMovimentacao = v.DataMovimentacao;
    cv.Movimentacao = v.Movimentacao;
    c.Rescisao().Chave = v.Chave;
    c.Rescisao().DataDissidio = r.DataDissidio;
}

// Without a link that may have complements, only that code is recorded and the pairs are not read.
void TArqFolha::VerificaComplemento(int i, int tipo) {
    const std::string_view l = Linhas[i];
    TComplementoSaldo& c = *complemento_;
    if (!c.PodeTerComplemento()) {
        Achado(i, c.CodigoMensagem(), "");
        return;
    }
    if (!TodosZeros(Le(l, r43::Zero), 1)) Achado(i, 13, Le(l, r43::Zero));
    if (!TodosZeros(Le(l, r43::Zeros), 14)) Achado(i, 13, Le(l, r43::Zeros));

    // zero: a pair with blank or zero competence and value. preenchido: both competence and value
    // above 0.
    auto zero = [&](int k) {
        const std::string_view comp = Le(l, r43::Competencia(k)), valor = Le(l, r43::Valor(k));
        return NumeroOuBranco(comp) && Numero(comp) == 0 && NumeroOuBranco(valor) && Numero(valor) == 0;
    };
    auto preenchido = [&](int k) { return Numero(Le(l, r43::Competencia(k))) > 0 && Numero(Le(l, r43::Valor(k))) > 0; };
    bool todosZero = true;
    // When every pair is zero, 360 is recorded with the agreement date in screen form, or empty
    // when there is none.
    for (int k = 1; k <= r43::kPares && todosZero; ++k) todosZero = zero(k);
    if (todosZero) {
        const TDateTime dissidio = c.Rescisao().DataDissidio;
        Achado(i, 360, dissidio == NullDate ? std::string() : DataTela(dissidio));
    }
    // A gap records 361: pair 1 empty and pair 2 filled, for example, because the writer stops at
    // the first empty pair.
    for (int k = 1; k < r43::kPares; ++k)
        if (zero(k) && preenchido(k + 1))
            Achado(i, 361, std::string(Le(l, r43::Competencia(k + 1))) + std::string(Le(l, r43::Valor(k + 1))));

    for (int k = 1; k <= r43::kPares; ++k) {
        const std::string_view comp = Le(l, r43::Competencia(k)), valor = Le(l, r43::Valor(k));
        const std::string_view ano = comp.substr(0, std::min<size_t>(4, comp.size()));
        const std::string_view mes = comp.size() > 4 ? comp.substr(4) : std::string_view();
        if (comp.size() == 6 && SoDigitos(comp) && Numero(comp) != 0) {
            // Competences have six digits, so multiplying the record code by 1000000 keeps types
            // apart: competence 123456 on type 43 gives 43123456. competencias_ is cleared per 40,
            // so repeats are caught across the complements of one link.
            const int chave = tipo * 1000000 + static_cast<int>(Numero(comp));
            if (!competencias_.insert(chave).second) Achado(i, 292, comp);
        }
        // Year and month are handed to the rule as the first four and remaining characters of the
        // raw field.
        c.Ano = std::string(ano);
        c.Mes = std::string(mes);
        // The rule trims year and month apart: a blank or control byte inside the competence
        // would pass it and then read as no competence when written (the pair and those after
        // it lost). A pair left out is all blanks.
        if (!NumeroOuBranco(comp)) Achado(i, 34, MesAno(comp));
        else if (!c.ValidaCompetencia(true)) Achado(i, c.CodigoMensagem(), MesAno(comp));
        if (DigitosOpcional(i, valor, "Valor da Competência: ")) {
            // Only a value that passed its format test is converted to reais for the rule.
            c.Remuneracao = Reais(valor);
            if (!c.ValidaRemuneracao()) Achado(i, c.CodigoMensagem(), MesAno(comp));
        }
    }
    Brancos(i, Le(l, r43::Brancos));
    Marca(i);
}

void TArqFolha::VerificaTrailer(int i) {
    const std::string_view l = Linhas[i];
    if (!TodosNoves(Le(l, r90::Noves), 51)) Achado(i, 10, Le(l, r90::Noves));
    Brancos(i, Le(l, r90::Brancos1));
    Brancos(i, Le(l, r90::Brancos2));
    Marca(i);
}

// ---------------------------------------------------------------- writing

void TArqFolha::PreparaComandos() {
    // Every key filter comes from FiltroChaveVinculo, so the key parameters are bound last. The
    // termination update's SET list matches the order GravaTrabalhador builds, plus the complement
    // total that FechaVinculo inserts.
    comandos_ = std::make_unique<Comandos>();
    Comandos& c = *comandos_;
    TIbxUtils& db = BD();
    const std::string chave = FiltroChaveVinculo("");
    c.incluiTrabalhador = db.Prepara(
        "INSERT INTO QMDTBG03_EMPREGADO (NU_PIS, NU_GRAU_INSTRUCAO, NO_EMPREGADO, NU_CTPS, NU_SERIE_CTPS, IC_SEXO, "
        "DT_NASCIMENTO, NU_INSCRICAO_CPF) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
    c.alteraTrabalhador = db.Prepara(
        "UPDATE QMDTBG03_EMPREGADO SET NU_GRAU_INSTRUCAO = ?, NO_EMPREGADO = ?, IC_SEXO = ?, DT_NASCIMENTO = ?, "
        "NU_INSCRICAO_CPF = ?, NU_CTPS = ?, NU_SERIE_CTPS = ? WHERE NU_PIS = ?");
    // Category 5 carries no CTPS: its link leaves the stored one alone.
    c.alteraTrabalhadorSemCtps = db.Prepara(
        "UPDATE QMDTBG03_EMPREGADO SET NU_GRAU_INSTRUCAO = ?, NO_EMPREGADO = ?, IC_SEXO = ?, DT_NASCIMENTO = ?, "
        "NU_INSCRICAO_CPF = ? WHERE NU_PIS = ?");
    c.incluiVinculo = db.Prepara(TVinculo::SqlInclusao());
    c.alteraVinculo = db.Prepara(TVinculo::SqlAlteracao());
    c.incluiRescisao = db.Prepara(
        "INSERT INTO QMDTBG06_INFORMACAO_RESCISAO (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NU_PIS, NU_CATEGORIA, "
        "DT_ADMISSAO_VINCULO, DT_DISSIDIO, VR_DISSIDIO, VR_REMUNERACAO_ANTERIOR_RSCSO, VR_REMUNERACAO_RESCISAO, "
        "VR_AVISO_PREVIO, IC_TIPO_PNSO_ALMNA, VR_PENSAO_ALMNA, IC_ORIGEM_SALDO_RESCISORIO, VR_SALDO_RESCISORIO, "
        "VR_DEPOSITO_CMPLO_SALDO) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    c.alteraRescisao = db.Prepara(
        "UPDATE QMDTBG06_INFORMACAO_RESCISAO SET DT_DISSIDIO = ?, VR_DISSIDIO = ?, VR_REMUNERACAO_ANTERIOR_RSCSO = ?, "
        "VR_REMUNERACAO_RESCISAO = ?, VR_AVISO_PREVIO = ?, VR_SALDO_RESCISORIO = ?, IC_ORIGEM_SALDO_RESCISORIO = ?, "
        "IC_TIPO_PNSO_ALMNA = ?, VR_PENSAO_ALMNA = ?, VR_DEPOSITO_CMPLO_SALDO = ? WHERE " + chave);
    c.excluiAlteracoes = db.Prepara("DELETE FROM QMDTBG05_ALTERACAO_CADASTRAL WHERE " + chave);
    c.excluiComplementos = db.Prepara("DELETE FROM QMDTBG07_COMPLEMENTO_SALDO WHERE " + chave);
    c.excluiContas = db.Prepara("DELETE FROM QMDTBG10_CONTA_EMPREGADO_FGTS WHERE " + chave);
    c.incluiComplemento = db.Prepara(
        "INSERT INTO QMDTBG07_COMPLEMENTO_SALDO (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NU_PIS, NU_CATEGORIA, "
        "DT_ADMISSAO_VINCULO, NU_COMPLEMENTO, AA_COMPETENCIA, MM_COMPETENCIA, VR_REMUNERACAO, VR_DEPOSITO) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
}

// i follows the line being written, so a failure is recorded on it. Cancel and abort pass through
// unchanged. A rule failure keeps its own code; a database failure is logged and set to "0144".
// Either way no Commit runs.
bool TArqFolha::Grava() {
    Progresso().Etapa(3);
    const int n = static_cast<int>(Linhas.size());
    int i = 0;
    std::string codigo;
    rescisaoPendente_ = false;
    try {
        TTransacao transacao(BD());
        PreparaComandos();
        trabalhadoresGravados_.clear();
        Resumo = TResumoFolha{};
        for (; i < n; ++i) {
            VerificaCancelamento();
            const int t = TipoLinha(Linhas[i]);
            switch (t) {
            case kResponsavel: GravaResponsavel(i); break;
            case kEmpresa: GravaEmpresa(i); break;
            case kTrabalhador: GravaTrabalhador(i); break;
            case kTrailer: break;
            default: GravaComplemento(i, t); break;
            }
            Progresso().Avanca();
        }
        // Set so that a failure while writing the last termination row is recorded on the last
        // line.
        i = n - 1;
        FechaVinculo();
        transacao.Commit();
    } catch (const TCancelamento&) {
        throw;
    } catch (const EAbortoArquivo&) {
        throw;
    } catch (const EFalhaGravacao& e) {
        codigo = e.codigo;
    } catch (const EBancoDados& e) {
        RegistraFalhaBanco(e);
        codigo = "0144";
    }
    comandos_.reset();
    if (!codigo.empty()) {
        DefineCodigoMensagem(codigo);
        // "0372" is recorded with the competence text GravaComplemento kept; any other code
        // records 250.
        if (codigo == "0372") Achado(i, 372, competenciaFalha_, Contexto::Cabecalho);
        else Achado(i, 250, "", Contexto::Cabecalho);
        return false;
    }
    Progresso().Etapa(7);
    return true;
}

// Runs the shaping rules and the email rule before saving, then stores the payment date for the
// opening row; either write failing raises its code.
void TArqFolha::GravaResponsavel(int i) {
    TResponsavel& r = *responsavel_;
    CarregaResponsavel(r, Linhas[i]);
    AjustaEstabelecimento(r);
    r.ValidaEmail();
    if (!r.SalvaResponsavel()) throw EFalhaGravacao(r.CodigoMensagem());
    r.DataPagamento = DataOuNada(Le(Linhas[i], r00::DataRecolhimento));
    if (!r.GravaAbertura()) throw EFalhaGravacao(r.CodigoMensagem());
}

void TArqFolha::GravaEmpresa(int i) {
    // Writes the termination row of the previous link before the employer changes.
    FechaVinculo();
    TEmpresa& e = *empresa_;
    CarregaEmpresa(e, Linhas[i]);
    AjustaEstabelecimento(e);
    // The employer is matched on registration type and number.
    char papel = 0;
    if (ambiente_.gravados) {
        auto it = ambiente_.gravados->empresas.find(ChaveEmpresa(e.TipoInscricao, e.NumeroInscricao()));
        if (it != ambiente_.gravados->empresas.end()) papel = it->second;
    }
    // A stored employer with role 'E' or 'A' is updated; any other role, or none stored, leads to
    // an insert.
    const bool ok = (papel == 'E' || papel == 'A') ? e.AlteraEmpresa() : e.IncluiEmpresa();
    if (!ok) throw EFalhaGravacao(e.CodigoMensagem());
    ++Resumo.empregadores;
}

// The termination row of the link in hand waits for its complements, so that it is written once
// with their total (NULL when none): the links outside the file keep theirs, which nothing here
// changed.
void TArqFolha::FechaVinculo() {
    // For a new link the total follows the five key and nine termination values, filling the
    // fifteenth column of the insert. For a stored link it goes before the five key parameters,
    // matching VR_DEPOSITO_CMPLO_SALDO, the last SET column.
    if (!rescisaoPendente_) return;
    rescisaoPendente_ = false;
    Parametros& p = parametrosRescisao_;
    const Parametro total =
        centavosComplementos_ > 0 ? Parametro::Dinheiro(static_cast<double>(centavosComplementos_) / 100.0) : Parametro::Nulo();
    if (rescisaoExistente_) p.insert(p.end() - 5, total);
    else p.push_back(total);
    BD().ExecSQL(rescisaoExistente_ ? *comandos_->alteraRescisao : *comandos_->incluiRescisao, p);
}

// Writes the previous link's pending termination first, then the worker, the link and the
// deletions, and leaves this link's termination pending for its complements.
void TArqFolha::GravaTrabalhador(int i) {
    FechaVinculo();
    Comandos& cmd = *comandos_;
    TIbxUtils& db = BD();
    TTrabalhador& t = *trabalhador_;
    TVinculo& v = t.Vinculo();
    TRescisao& r = v.Rescisao();
    CarregaTrabalhador(t, Linhas[i]);
    const ChaveVinculo& chave = v.Chave;
    const Parametros parametrosChave = ParametrosChave(chave);

    const long long pis = chave.Pis;
    // A PIS written earlier in this import, or stored before it, is updated instead of inserted.
    const bool trabalhadorGravado =
        trabalhadoresGravados_.count(pis) || (ambiente_.gravados && ambiente_.gravados->trabalhadores.count(pis));
    const Parametro grau = Parametro::InteiroOuNulo(ParaInteiro(t.GrauInstrucao));
    const Parametro cpf = Parametro::InteiroOuNulo(ParaInteiro64(t.Cpf));
    if (!trabalhadorGravado) {
        db.ExecSQL(*cmd.incluiTrabalhador, {pis, grau, Parametro::TextoOuNulo(t.Nome), Parametro::TextoOuNulo(t.Ctps),
                                            Parametro::TextoOuNulo(t.SerieCtps), t.Sexo, Parametro::Data(t.Nascimento),
                                            cpf});
    } else if (chave.Categoria == 5) {
        db.ExecSQL(*cmd.alteraTrabalhadorSemCtps,
                   {grau, Parametro::TextoOuNulo(t.Nome), t.Sexo, Parametro::Data(t.Nascimento), cpf, pis});
    } else {
        db.ExecSQL(*cmd.alteraTrabalhador, {grau, Parametro::TextoOuNulo(t.Nome), t.Sexo, Parametro::Data(t.Nascimento),
                                            cpf, Parametro::TextoOuNulo(t.Ctps), Parametro::TextoOuNulo(t.SerieCtps), pis});
    }
    // Resumo counts distinct PIS, not lines.
    if (trabalhadoresGravados_.insert(pis).second) ++Resumo.trabalhadores;

    // A link already stored keeps its state (one closed or processed was refused by the checks);
    // a new one starts out of the collection.
    bool existe = false;
    v.EstadoMovimento = emForaDoMovimento;
    if (ambiente_.gravados) {
        auto it = ambiente_.gravados->vinculos.find(chave);
        existe = it != ambiente_.gravados->vinculos.end();
        if (existe) v.EstadoMovimento = it->second;
    }
    // A new link is inserted now; its termination values wait in parametrosRescisao_ after the
    // key, matching the insert's column order.
    if (!existe) {
        db.ExecSQL(*cmd.incluiVinculo, v.ParametrosInclusao());
        Parametros p = parametrosChave;
        p.insert(p.end(), {Parametro::Data(r.DataDissidio), Parametro::Dinheiro(r.ValorDissidio),
                           Parametro::Dinheiro(r.RemuneracaoAnterior), Parametro::Dinheiro(r.RemuneracaoRescisao),
                           Parametro::Dinheiro(r.AvisoPrevio), Parametro::TextoOuNulo(r.TipoPensao),
                           Parametro::Dinheiro(r.ValorPensao), Parametro::TextoOuNulo(r.OrigemSaldo),
                           Parametro::Dinheiro(r.SaldoRescisorio)});
        parametrosRescisao_ = std::move(p);
    } else {
        db.ExecSQL(*cmd.alteraVinculo, v.ParametrosAlteracao());
        // The order matches the SET list of alteraRescisao; the key follows, and the total is put
        // in between later.
        Parametros p = {Parametro::Data(r.DataDissidio),         Parametro::Dinheiro(r.ValorDissidio),
             Parametro::Dinheiro(r.RemuneracaoAnterior), Parametro::Dinheiro(r.RemuneracaoRescisao),
             Parametro::Dinheiro(r.AvisoPrevio),       Parametro::Dinheiro(r.SaldoRescisorio),
             Parametro::TextoOuNulo(r.OrigemSaldo),    Parametro::TextoOuNulo(r.TipoPensao),
             Parametro::Dinheiro(r.ValorPensao)};
        p.insert(p.end(), parametrosChave.begin(), parametrosChave.end());
        parametrosRescisao_ = std::move(p);
        // What belonged to the earlier import of the link goes: its registration changes, its
        // complements (the file brings them again) and the account balances the fund operator
        // sent for it (asked again after the import). With the accounts gone, a balance the
        // employer did not declare is 0, which is what the termination row now holds.
        db.ExecSQL(*cmd.excluiAlteracoes, parametrosChave);
        db.ExecSQL(*cmd.excluiComplementos, parametrosChave);
        db.ExecSQL(*cmd.excluiContas, parametrosChave);
    }
    ++Resumo.vinculos;
    // FechaVinculo, called by the next 10 or 40 or after the last line, writes the row with
    // centavosComplementos_.
    rescisaoPendente_ = true;
    rescisaoExistente_ = existe;
    centavosComplementos_ = 0;

    // GravaComplemento uses this key for every pair of the complements that follow.
    vinculoAtual_ = chave;
    TComplementoSaldo& c = *complemento_;
    c.Chave = chave;
    c.Opcao = v.Opcao;
}

// Pairs are read until the first with no competence, which the gap check allowed. The competence
// is split by 100 (123456 gives year 1234, month 56), and a negative deposit raises "0372" with
// the text mm/yyyy, ending the transaction. tipoComplemento numbers the three kinds 1 to 3.
void TArqFolha::GravaComplemento(int i, int tipo) {
    const std::string_view l = Linhas[i];
    TComplementoSaldo& c = *complemento_;
    const int tipoComplemento = tipo - kComplemento1 + 1;
    for (int k = 1; k <= r43::kPares; ++k) {
        const std::string_view comp = Le(l, r43::Competencia(k));
        const int64_t competencia = Numero(comp);
        if (competencia <= 0) break;
        const int ano = static_cast<int>(competencia / 100), mes = static_cast<int>(competencia % 100);
        c.Chave = vinculoAtual_;
        c.Ano = std::to_string(ano);
        c.Mes = std::to_string(mes);
        c.Remuneracao = Reais(Le(l, r43::Valor(k)));
        const double deposito = c.CalculaDeposito();
        if (deposito < 0) {
            char texto[16];
            std::snprintf(texto, sizeof texto, "%02d/%04d", mes, ano);
            competenciaFalha_ = texto;
            throw EFalhaGravacao("0372");
        }
        Parametros p = ParametrosChave(vinculoAtual_);
        p.insert(p.end(), {Parametro(tipoComplemento), Parametro(ano), Parametro(mes),
                           Parametro::Dinheiro(c.Remuneracao), Parametro::Dinheiro(deposito)});
        BD().ExecSQL(*comandos_->incluiComplemento, p);
        // Each deposit is rounded to whole cents before it is added, so the total FechaVinculo
        // writes is a sum of cents.
        centavosComplementos_ += std::llround(deposito * 100);
        ++Resumo.complementos;
    }
}

}  // namespace quil
