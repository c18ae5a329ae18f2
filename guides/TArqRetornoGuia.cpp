/*
 * Loads a returned file of processed guides. It reads the 500-byte records, checks them in three
 * passes and, only when no finding was recorded, stores the guides and moves their links forward
 * in one transaction. Importa sets the order: reset, read the text, hand a resend answer to
 * TArqReeenvioRejeitado, load the reference environment once, then Valida (PreparaObjetos,
 * structure, identification, field rules) and Grava. Every finding goes through
 * RegistraInconsistencia, which clears ArquivoValido. A pass stops at the first length, type,
 * order or key error and otherwise collects every finding of its lines, and the next pass runs
 * only while the file is still valid. Per-line context views in linhas_ tag each finding with its
 * responsible, employer and worker, and running employer and file totals are compared with records
 * 80 and 90.
 */
#include "guides/TArqRetornoGuia.h"

#include <chrono>
#include <filesystem>
#include <fstream>

#include "calculation/TDiaUtil.h"
#include "core/CodigoPagina.h"
#include "core/Formatacao.h"
#include "core/TAplicacao.h"
#include "core/TMensagens.h"
#include "core/Validacao.h"
#include "guides/CodigoBarras.h"
#include "guides/TArqReeenvioRejeitado.h"
#include "guides/TGuiaEmpresa.h"
#include "guides/TGuiaTrabalhador.h"
#include "registry/TArvore.h"
#include "registry/TEmpresa.h"
#include "registry/TRescisao.h"
#include "registry/TResponsavel.h"
#include "registry/TTabelasReferencia.h"
#include "registry/TTrabalhador.h"
#include "registry/TVinculo.h"
#include "transmission/TProtocolo.h"

namespace quil {

namespace rs = rescisorio;
namespace fs = std::filesystem;

namespace {

// Fields arrive as Windows-1252 bytes and are converted before they reach names, addresses or
// findings.
std::string Utf8(std::string_view bytes) { return Win1252ParaUtf8(bytes); }

// The result is a view into the line, so it lives only as long as the string in Linhas it was cut
// from.
std::string_view L(std::string_view linha, rs::TCampoLeiaute c) { return rs::Le(linha, c); }

// A number of the file: trimmed, digits only, at most 18 of them (fits 64 bits).
bool Inteiro(std::string_view campo) {
    const std::string_view t = Apara(campo);
    // Example: "  00120 " trims to "00120" and passes; "" or "1 2" fail, and 19 digits fail even
    // if all of them are zeros.
    return !t.empty() && t.size() <= 18 && SoDigitos(t);
}

// Anything that is not such a number reads as 0, so blank or damaged fields count as zero in keys
// and totals; callers that must tell the two apart check the field through CampoInteiro first.
int64_t Numero(std::string_view campo) { return Inteiro(campo) ? rs::LeNumero(Apara(campo)) : 0; }

// An empty view counts as blank, which the resend test in Importa relies on for short first lines.
bool EmBrancos(std::string_view campo) {
    for (char c : campo)
        if (c != ' ') return false;
    return true;
}

// ASCII letters only; Windows-1252 accented bytes are left as they are.
std::string Maiusculo(std::string_view texto) {
    std::string s(texto);
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

// Optional numeric fields: all-zero digits mean "not given" and become empty, e.g. "0000000" gives
// "" while " 0123 " gives "0123" with its leading zero kept.
std::string SemZeros(std::string_view campo) {
    const std::string_view t = Apara(campo);
    if (!t.empty() && SoDigitos(t) && Numero(t) == 0) return {};
    return std::string(t);
}

// Returns the record type only for the nine known codes; anything else, including a non-digit, is
// -1, e.g. "41" or "4 " give -1.
int TipoDaLinha(std::string_view linha) {
    const std::string_view t = L(linha, rs::kTipoRegistro);
    if (t.size() != 2 || !SoDigitos(t)) return -1;
    const int n = (t[0] - '0') * 10 + (t[1] - '0');
    switch (n) {
    case 0:
    case 10:
    case 40:
    case 42:
    case 44:
    case 45:
    case 46:
    case 80:
    case 90: return n;
    default: return -1;
    }
}

// The worker-level records: a 40 opens a link, a 42 carries its amounts and 44-46 its competence
// entries, all keyed like the 40.
bool EhTrabalhador(int tipo) { return tipo == 40 || tipo == 42 || tipo == 44 || tipo == 45 || tipo == 46; }

// Record code for a finding: 0 gives "00", 42 gives "42".
std::string Codigo2(int tipo) {
    std::string s = std::to_string(tipo);
    if (s.size() < 2) s.insert(0, "0");
    return s;
}

// The line has its 500 bytes and nothing but blanks after them.
bool TamanhoCerto(std::string_view linha) {
    // kTamanhoRegistro bytes are required; anything beyond them must be spaces, so trailing
    // padding is accepted but a trailing non-blank byte is not.
    if (linha.size() < rs::kTamanhoRegistro) return false;
    return EmBrancos(linha.substr(rs::kTamanhoRegistro));
}

// Builds the link key from the fields shared by records 40-46; unreadable numbers become 0, so a
// damaged key compares as a different link instead of throwing.
ChaveVinculo ChaveDaLinha(std::string_view l) {
    return ChaveVinculo{static_cast<int>(Numero(L(l, rs::rchave::TipoInscricao))), Numero(L(l, rs::rchave::Inscricao)),
                        Numero(L(l, rs::rchave::Pis)), static_cast<int>(Numero(L(l, rs::rchave::Categoria))),
                        rs::LeData(L(l, rs::rchave::Admissao))};
}

// The general check digit (position 4) of a 44-digit barcode is Modulo11 of the other 43.
bool CodigoBarrasValido(std::string_view barras) {
    if (barras.size() != kTamanhoCodigoBarras || !SoDigitos(barras)) return false;
    // Example: of digits d1..d44, d4 is set aside; Modulo11 runs on d1-d3 followed by d5-d44 and
    // must return d4 as a one-character string.
    std::string outros(barras.substr(0, 3));
    outros += barras.substr(4);
    return Modulo11(outros) == std::string(1, barras[3]);
}

// Fills the validation objects of a record 40 as the checks read them.
void CarregaTrabalhador(TTrabalhador& t, std::string_view l) {
    // Mirrors the fields of the 40 into the objects so that the rules of TTrabalhador, TVinculo
    // and TRescisao run unchanged on file data.
    TVinculo& v = t.Vinculo();
    TRescisao& r = v.Rescisao();
    v.Chave = ChaveDaLinha(l);
    r.Chave = v.Chave;
    t.Pis = std::string(L(l, rs::rchave::Pis));
    t.Nome = Utf8(AparaDireita(L(l, rs::r40::Nome)));
    t.Ctps = SemZeros(L(l, rs::r40::Ctps));
    t.SerieCtps = SemZeros(L(l, rs::r40::SerieCtps));
    t.Sexo = static_cast<int>(Numero(L(l, rs::r40::Sexo)));
    t.GrauInstrucao = std::string(Apara(L(l, rs::r40::GrauInstrucao)));
    t.Nascimento = rs::LeData(L(l, rs::r40::Nascimento));
    t.Cpf = SemZeros(L(l, rs::r40::Cpf));
    v.TipoTomador = static_cast<int>(Numero(L(l, rs::rchave::TipoTomador)));
    v.InscricaoTomador = Numero(L(l, rs::rchave::InscricaoTomador));
    v.HorasSemanais = static_cast<int>(Numero(L(l, rs::r40::Horas)));
    v.Cbo = Maiusculo(Apara(L(l, rs::r40::Cbo)));
    v.Opcao = rs::LeData(L(l, rs::r40::Opcao));
    v.Movimentacao = Maiusculo(Apara(L(l, rs::r40::Movimentacao)));
    v.DataMovimentacao = rs::LeData(L(l, rs::r40::DataMovimentacao));
    v.Saque = std::string(Apara(L(l, rs::r40::Saque)));
    v.AvisoPrevio = static_cast<int>(Numero(L(l, rs::r40::Aviso)));
    v.InicioAviso = rs::LeData(L(l, rs::r40::InicioAviso));
    v.ReposicaoVagas = Maiusculo(Apara(L(l, rs::r40::Reposicao)));
    v.Banco = SemZeros(L(l, rs::r40::Banco));
    v.Agencia = SemZeros(L(l, rs::r40::Agencia));
    v.Conta = SemZeros(L(l, rs::r40::Conta));
    v.EstadoMovimento = emFechado;
    // Amounts are in cents: 123456 becomes 1234.56, and a non-numeric field gives 0.0.
    const auto reais = [](std::string_view c) { return static_cast<double>(Numero(c)) / 100.0; };
    r.DataDissidio = rs::LeData(L(l, rs::r40::DataDissidio));
    r.ValorDissidio = reais(L(l, rs::r40::ValorDissidio));
    r.RemuneracaoAnterior = reais(L(l, rs::r40::RemuneracaoAnterior));
    r.RemuneracaoRescisao = reais(L(l, rs::r40::RemuneracaoRescisao));
    r.AvisoPrevio = reais(L(l, rs::r40::AvisoPrevio));
    r.TipoPensao = Maiusculo(Apara(L(l, rs::r40::TipoPensao)));
    // The kind picks the source field: "P" reads the percentage (2500 becomes 25.00), "V" the
    // amount, and any other kind leaves the alimony value at 0.
    if (r.TipoPensao == "P") r.ValorPensao = reais(L(l, rs::r40::PercentualPensao));
    else if (r.TipoPensao == "V") r.ValorPensao = reais(L(l, rs::r40::ValorPensao));
    else r.ValorPensao = 0;
}

std::string_view Falhou(TNegocio& n, bool passou) {
    // The code outlives the call through this per-thread string, so the returned view is valid
    // only until the next failing call on the same thread; VerificaTrabalhador uses each view
    // before it calls the next rule.
    static thread_local std::string codigo;
    if (passou) return {};
    codigo = n.CodigoMensagem();
    return codigo;
}

}  // namespace

// Context values of a line: views over the line itself (or over the last 10 / 40 before it).
struct TArqRetornoGuia::Linha {
    // -1 until VerificaEstrutura reads the line's type, and -1 for a line whose type is unknown.
    int tipo = -1;
    // All views point into Linhas, so Linhas must not change between VerificaEstrutura and the
    // last finding of the import.
    std::string_view tipoInscricao, inscricao, nome;  // the employer's (the responsible's on a 00)
    std::string_view pis, admissao, categoria, nomeEmpregado;
};

// The file number and the "CT" message prefix are set here; Importa sets the number again on each
// run.
TArqRetornoGuia::TArqRetornoGuia(TIbxUtils& db, TArvore* arvore) : TArqGuia(db), arvore_(arvore) {
    NumeroArquivo = kArquivoGuiaProcessada;
    PrefixoMensagem = "CT";
}

TArqRetornoGuia::~TArqRetornoGuia() = default;

void TArqRetornoGuia::RegistraInconsistencia(const std::string& conteudo, const std::string& registro, int linha,
                                             int mensagem, const TOrigemInconsistencia& origem) {
    // Every finding, however minor, makes the file invalid, and that is what keeps Grava from
    // running after any finding.
    ArquivoValido = false;
    TArqGuia::RegistraInconsistencia(conteudo, registro, linha, mensagem, origem);
}

void TArqRetornoGuia::CarregaAmbiente() {
    // Builds the reference tables, the business-day calendar and the validity window; Importa
    // calls this only while ambiente_.tabelas is null, so later imports by the same object reuse
    // them.
    tabelas_ = std::make_unique<TTabelasReferencia>();
    tabelas_->Carrega(BD());
    calendario_ = std::make_unique<TDiaUtil>(BD(), true);
    ambiente_.tabelas = tabelas_.get();
    ambiente_.calendario = calendario_.get();
    ambiente_.vigencia = CarregaVigencia(BD());
    TResponsavel r(BD());
    // A registered responsible with a type fills the environment. No responsible and no error
    // leaves tipoResponsavel at 0, which VerificaIdentificacao reports as kMensagemSemResponsavel.
    // A read error aborts the import with an exception.
    if (r.CarregaResponsavel() && r.TipoInscricao > 0) {
        ambiente_.tipoResponsavel = r.TipoInscricao;
        ambiente_.inscricaoResponsavel = r.NumeroInscricao();
    } else if (!r.CodigoMensagem().empty()) {
        throw std::runtime_error("Não foi possível ler o responsável cadastrado.");
    }
}

bool TArqRetornoGuia::Importa() {
    // Every counter and result of a previous run is reset, so one object can import several files
    // in turn.
    ArquivoValido = true;
    Rejeitado = false;
    Rejeicoes = 0;
    Processados.clear();
    ErroBanco.clear();
    LimpaCodigoMensagem();
    NumeroArquivo = kArquivoGuiaProcessada;
    // Old findings are removed first; if that fails, nothing is read and 0144 is left as the code.
    if (!LimpaInconsistencias()) {
        DefineCodigoMensagem("0144");
        return false;
    }
    IProgresso& p = Progresso();
    p.Etapa(1);
    const TConfiguracao& cfg = TAplicacao::Instancia().Configuracao();
    const std::string quil = TAplicacao::Instancia().Pastas().Quil();
    // In test mode the fixed test file in the program folder is opened in place of the chosen one,
    // and NomeArquivo is restored afterwards; an open failure logs 151 with that path as a
    // whole-file finding.
    if (cfg.ModoTeste()) {
        const std::string texto = NomeArquivo;
        NomeArquivo = quil + kArquivoTeste;
        const bool aberto = AbreLeitura();
        Fecha();
        NomeArquivo = texto;
        if (!aberto) {
            RegistraInconsistencia(quil + kArquivoTeste, "", 0, 151);
            return false;
        }
    } else {
        CarregaTexto(NomeArquivo);
    }

    // The answer to a resend request: blank after column 90 on its first line.
    if (!Linhas.empty() && EmBrancos(Linhas[0].size() > 90 ? std::string_view(Linhas[0]).substr(90) : "")) {
        // Example: a first line of 90 bytes or fewer, or one whose bytes from column 91 on are all
        // spaces, is taken as the answer to a resend request; a 500-byte line with text after
        // column 90 is not.
        Rejeitado = true;
        TArqReeenvioRejeitado r(BD());
        r.NumeroArquivo = NumeroArquivo;
        r.Cursor = Cursor;
        r.DefineProgresso(&Progresso());
        // Linhas moves to the resend importer, which gets the same file number, cursor, progress
        // and responsible; if none was loaded here, it loads its own.
        r.Linhas = std::move(Linhas);
        r.DefineResponsavelCadastrado(ambiente_.tipoResponsavel, ambiente_.inscricaoResponsavel);
        if (ambiente_.tipoResponsavel == 0) r.CarregaResponsavelCadastrado();
        r.LimpaCodigoMensagem();
        const bool ok = r.Importa();
        Rejeicoes = r.Rejeicoes;
        if (!ok) DefineCodigoMensagem(r.CodigoMensagem());
        // This path always returns false; callers tell it from a failed import by Rejeitado, and
        // Rejeicoes and the message code come from the resend importer.
        return false;
    }

    // Five progress units are reserved per line for the passes and the store.
    p.DefineMaximo(static_cast<int>(Linhas.size()) * 5);
    // With GravaArquivo set to 'S', a copy of the lines is written with CR LF endings under a
    // timestamped name in the program folder, before any check.
    if (cfg.GravaArquivo == 'S') {
        std::ofstream f(quil + "GUIA_PROCESSADO" + FormataDataHora("yyyymmddhhnnss", Agora()) + ".txt",
                        std::ios::binary);
        for (const std::string& l : Linhas) f << l << "\r\n";
    }
    if (ambiente_.tabelas == nullptr) CarregaAmbiente();
    // Grava runs only if every checking pass left the file valid, so a file with any finding
    // changes nothing in the database.
    if (!Valida()) return false;
    return Grava();
}

// ---------------------------------------------------------------- findings

TArqRetornoGuia::Contexto TArqRetornoGuia::ContextoDaLinha(int i) const {
    // Out-of-range indexes (such as -1 for whole-file findings) and lines without a known type are
    // reported in header context.
    const int tipo = i >= 0 && i < static_cast<int>(linhas_.size()) ? linhas_[i].tipo : -1;
    if (tipo == 10) return Contexto::Empresa;
    if (EhTrabalhador(tipo)) return Contexto::Trabalhador;
    return Contexto::Cabecalho;
}

void TArqRetornoGuia::AchadoTexto(int i, int mensagem, const std::string& conteudo, Contexto c) {
    TOrigemInconsistencia o;
    if (!linhas_.empty() && linhas_[0].tipo == 0) {
        o.tipoResponsavel = Utf8(Apara(linhas_[0].tipoInscricao));
        o.inscricaoResponsavel = Utf8(Apara(linhas_[0].inscricao));
        o.nomeResponsavel = Utf8(Apara(linhas_[0].nome));
    }
    std::string registro;
    if (i >= 0 && i < static_cast<int>(linhas_.size())) {
        const Linha& l = linhas_[i];
        // An unknown type still shows the two raw characters of the type field.
        registro = l.tipo >= 0 ? Codigo2(l.tipo) : std::string(L(Linhas[i], rs::kTipoRegistro));
        // Header context omits the employer, employer context adds it, and worker context adds
        // both the employer and the worker.
        if (c != Contexto::Cabecalho) {
            o.tipoEmpresa = Utf8(Apara(l.tipoInscricao));
            o.inscricaoEmpresa = Utf8(Apara(l.inscricao));
            o.nomeEmpresa = Utf8(Apara(l.nome));
        }
        if (c == Contexto::Trabalhador) {
            o.pis = Utf8(Apara(l.pis));
            o.categoria = Utf8(Apara(l.categoria));
            o.admissao = Utf8(Apara(l.admissao));
            o.nomeEmpregado = Utf8(Apara(l.nomeEmpregado));
        }
    }
    RegistraInconsistencia(conteudo, registro, i + 1, mensagem, o);
}

void TArqRetornoGuia::Achado(int i, int mensagem, std::string_view conteudo, Contexto c) {
    AchadoTexto(i, mensagem, Utf8(conteudo), c);
}

// A failed conversion reports 11 with the label and the raw text, e.g. "CEP: 7A000000", and the
// caller skips the rule that would read the number.
bool TArqRetornoGuia::CampoInteiro(int i, std::string_view campo, const char* rotulo) {
    if (Inteiro(campo)) return true;
    AchadoTexto(i, 11, rotulo + Utf8(campo), ContextoDaLinha(i));
    return false;
}

// data becomes NullDate on failure, and callers read it only when true is returned; the failure
// reports 212 with the label.
bool TArqRetornoGuia::CampoData(int i, std::string_view campo, const char* rotulo, TDateTime& data) {
    data = rs::LeData(campo);
    if (data != NullDate) return true;
    AchadoTexto(i, 212, rotulo + Utf8(campo), ContextoDaLinha(i));
    return false;
}

// Finding 9 shows the field itself unless a wider content is given.
void TArqRetornoGuia::Brancos(int i, std::string_view campo, std::string_view conteudo) {
    if (!EmBrancos(campo)) Achado(i, 9, conteudo.empty() ? campo : conteudo, ContextoDaLinha(i));
}

// ---------------------------------------------------------------- passes

bool TArqRetornoGuia::Valida() {
    ArquivoValido = true;
    // Fresh objects and counters are made for each run, then the passes run in order, each only
    // while the file is still valid.
    PreparaObjetos();
    if (!VerificaEstrutura()) return false;
    if (!VerificaIdentificacao()) return false;
    return VerificaRegistros();
}

void TArqRetornoGuia::PreparaObjetos() {
    empresa_ = std::make_unique<TEmpresa>(BD());
    trabalhador_ = std::make_unique<TTrabalhador>(BD());
    if (ambiente_.tabelas) {
        empresa_->DefineTabelas(ambiente_.tabelas);
        trabalhador_->DefineTabelas(ambiente_.tabelas);
    }
    // Made now, with empty keys, so that no rule reads the database for them.
    trabalhador_->Vinculo().Rescisao();
    // The running state of VerificaChaves and the totals; chaveEmpresa_ at -1 lets the first
    // employer key pass the order check.
    temEmpresa_ = false;
    chaveEmpresa_ = -1;
    barrasAnterior_.clear();
    temVinculo_ = false;
    vinculo_ = ChaveVinculo{};
    vinculosEmpresa_.clear();
    totaisEmpresa_ = {};
    totaisArquivo_ = {};
    // One context per line, all blank until VerificaEstrutura fills them.
    linhas_.assign(Linhas.size(), Linha{});
}

bool TArqRetornoGuia::VerificaEstrutura() {
    const int n = static_cast<int>(Linhas.size());
    auto tipo = [&](int i) { return i < n ? TipoDaLinha(Linhas[i]) : -1; };
    // The header's context, when line 1 is a whole record 00.
    if (n > 0 && tipo(0) == 0 && TamanhoCerto(Linhas[0])) {
        const std::string_view l = Linhas[0];
        linhas_[0] = Linha{0, L(l, rs::r00::TipoInscricao), L(l, rs::r00::Inscricao), L(l, rs::r00::Nome)};
    }
    // A file needs at least 00, 10, 40 and a final 90, and the order rules below also force an 80
    // just before the 90. Any other shape is one whole-file finding, 385.
    if (n < 4 || tipo(0) != 0 || tipo(1) != 10 || tipo(2) != 40 || tipo(n - 1) != 90) {
        AchadoTexto(-1, 385, "", Contexto::Cabecalho);
        return false;
    }
    // The last 10 and 40 seen, so that later worker records carry their employer's and worker's
    // names in findings.
    std::string_view ultimo10, ultimo40;
    for (int i = 0; i < n; ++i) {
        VerificaCancelamento();
        const std::string_view l = Linhas[i];
        // Every line's length before any of its fields is read.
        if (!TamanhoCerto(l)) {
            AchadoTexto(i, 410, "Tamanho da linha: " + std::to_string(l.size()), Contexto::Cabecalho);
            return false;
        }
        const int t = TipoDaLinha(l);
        // An unknown type stops the pass at once, since every later check depends on each line's
        // type.
        if (t < 0) {
            linhas_[i].tipo = -1;
            Achado(i, 113, L(l, rs::kTipoRegistro), Contexto::Cabecalho);
            return false;
        }
        Linha& c = linhas_[i];
        c.tipo = t;
        if (t == 0) {
            c.tipoInscricao = L(l, rs::r00::TipoInscricao);
            c.inscricao = L(l, rs::r00::Inscricao);
            c.nome = L(l, rs::r00::Nome);
        } else if (t == 10) {
            c.tipoInscricao = L(l, rs::r10::TipoInscricao);
            c.inscricao = L(l, rs::r10::Inscricao);
            c.nome = L(l, rs::r10::Nome);
            ultimo10 = l;
        } else if (EhTrabalhador(t)) {
            c.tipoInscricao = L(l, rs::rchave::TipoInscricao);
            c.inscricao = L(l, rs::rchave::Inscricao);
            // Key fields come from the record itself and names from the last 10 and 40; order is
            // checked only after this loop, so a misplaced record may briefly carry another
            // employer's name.
            c.nome = ultimo10.empty() ? std::string_view{} : L(ultimo10, rs::r10::Nome);
            c.pis = L(l, rs::rchave::Pis);
            c.admissao = L(l, rs::rchave::Admissao);
            c.categoria = L(l, rs::rchave::Categoria);
            if (t == 40) ultimo40 = l;
            c.nomeEmpregado = ultimo40.empty() ? std::string_view{} : L(ultimo40, rs::r40::Nome);
        }
        Progresso().Avanca(false);
    }
    // Order.
    for (int i = 0; i < n; ++i) {
        const int t = linhas_[i].tipo;
        if ((t == 0 && i > 0) || (t == 90 && i != n - 1)) {
            Achado(i, 135, L(Linhas[i], rs::kTipoRegistro), Contexto::Cabecalho);
            return false;
        }
        if (i + 1 >= n) break;
        const int s = linhas_[i + 1].tipo;
        bool ok = true;
        // Allowed successors: 10 is followed by 40, 40 by 42, 42 and 44-46 by 10, 40, 44-46 or 80,
        // and 80 by 10 or 90. So every 40 has its 42 right after it, and a 42 never follows a 42.
        // Example: a 10 followed by a 42 reports 135 on the 42.
        switch (t) {
        case 10: ok = s == 40; break;
        case 40: ok = s == 42; break;
        case 42:
        case 44:
        case 45:
        case 46: ok = s == 10 || s == 40 || s == 44 || s == 45 || s == 46 || s == 80; break;
        case 80: ok = s == 10 || s == 90; break;
        default: break;
        }
        if (!ok) {
            Achado(i + 1, 135, L(Linhas[i + 1], rs::kTipoRegistro), Contexto::Cabecalho);
            return false;
        }
    }
    Progresso().Etapa(5);
    return ArquivoValido;
}

bool TArqRetornoGuia::VerificaIdentificacao() {
    for (int i = 0; i < static_cast<int>(Linhas.size()); ++i) {
        VerificaCancelamento();
        const Linha& c = linhas_[i];
        // The totals records carry no registration and are skipped.
        if (c.tipo == 80 || c.tipo == 90) continue;
        const Contexto ctx = ContextoDaLinha(i);
        int tipo = 0;
        // Only the CNPJ and CEI types are accepted; any other clears tipo, so the number is not
        // checked against a rule for an unknown type.
        if (CampoInteiro(i, c.tipoInscricao, "Tipo de Inscrição: ")) {
            tipo = static_cast<int>(Numero(c.tipoInscricao));
            if (tipo != kTipoInscricaoCNPJ && tipo != kTipoInscricaoCEI) {
                Achado(i, 129, c.tipoInscricao, ctx);
                tipo = 0;
            }
        }
        // The registration is checked by its type: an invalid CNPJ reports 21 and an invalid CEI
        // reports 18.
        if (CampoInteiro(i, c.inscricao, "Inscrição: ") && tipo != 0 && !ValidaInscricao(tipo, Numero(c.inscricao)))
            Achado(i, tipo == kTipoInscricaoCNPJ ? 21 : 18, c.inscricao, ctx);
        if (c.tipo == 0) {
            // A file for another registration is not ours to load.
            if (ambiente_.tipoResponsavel == 0) {
                AchadoTexto(i, kMensagemSemResponsavel, "Inscrição: " + Utf8(c.inscricao), ctx);
            } else if (tipo != ambiente_.tipoResponsavel || Numero(c.inscricao) != ambiente_.inscricaoResponsavel) {
                AchadoTexto(i, kMensagemOutroResponsavel,
                            "Inscrição: " + Utf8(c.tipoInscricao) + " " + Utf8(c.inscricao), ctx);
            }
        }
        if (EhTrabalhador(c.tipo)) {
            if (CampoInteiro(i, c.pis, "PIS/PASEP: ") && !ValidaPIS(Apara(c.pis))) Achado(i, 109, c.pis, ctx);
            TDateTime adm;
            // An admission on or before 1 January 1900 reports 43 even when the date reads.
            if (CampoData(i, c.admissao, "Data de Admissão: ", adm) && adm <= EncodeDate(1900, 1, 1))
                Achado(i, 43, c.admissao, ctx);
            CampoInteiro(i, c.categoria, "Categoria: ");
        }
    }
    // This pass never stops early: the identification findings of every line are collected.
    return ArquivoValido;
}

bool TArqRetornoGuia::VerificaChaves(int i, int tipo) {
    const std::string_view l = Linhas[i];
    const Contexto ctx = ContextoDaLinha(i);
    if (tipo == 10) {
        // Employer key = type × 10^14 + registration, which holds a 14-digit registration; e.g.
        // type 2 and registration 123 give 200000000000123. Keys must not decrease, so employers
        // run by type, then number.
        const int64_t chave = Numero(L(l, rs::r10::TipoInscricao)) * 100000000000000LL + Numero(L(l, rs::r10::Inscricao));
        if (chave < chaveEmpresa_) {
            Achado(i, 232, L(l, rs::r10::Inscricao), ctx);
            return false;
        }
        const std::string barras(L(l, rs::r10::CodigoBarras));
        // The same employer may appear twice in a row, but its barcode must then differ from the
        // previous employer's; only the one just before is compared.
        if (temEmpresa_ && barras == barrasAnterior_) {
            Achado(i, 386, barras, ctx);
            return false;
        }
        chaveEmpresa_ = chave;
        barrasAnterior_ = barras;
        temEmpresa_ = true;
        // A new employer starts a new set of links.
        temVinculo_ = false;
        vinculosEmpresa_.clear();
        return true;
    }
    const ChaveVinculo k = ChaveDaLinha(l);
    const int64_t empresa = k.TipoInscricao * 100000000000000LL + k.Inscricao;
    if (tipo == 40) {
        // A 40 must belong to the employer of the last 10, compared by the same composite key.
        if (!temEmpresa_ || empresa != chaveEmpresa_) {
            Achado(i, 349, L(l, rs::rchave::Inscricao), ctx);
            return false;
        }
        // For one PIS, links must rise by admission, then by category; a different PIS starts
        // over, since PIS order itself is not checked.
        if (temVinculo_ && k.Pis == vinculo_.Pis &&
            (k.Admissao < vinculo_.Admissao || (k.Admissao == vinculo_.Admissao && k.Categoria < vinculo_.Categoria))) {
            Achado(i, 232, L(l, rs::rchave::Pis), ctx);
            return false;
        }
        // The same link twice under one employer (a worker may have several links there).
        if (!vinculosEmpresa_.insert(k).second) {
            Achado(i, 359, L(l, rs::rchave::Pis), ctx);
            return false;
        }
        vinculo_ = k;
        temVinculo_ = true;
        return true;
    }
    // A 42 or a 44-46 must carry exactly the key of the 40 it follows.
    if (!temVinculo_ || !(k == vinculo_)) {
        Achado(i, 349, L(l, rs::rchave::Pis), ctx);
        return false;
    }
    return true;
}

bool TArqRetornoGuia::VerificaRegistros() {
    IProgresso& p = Progresso();
    p.Etapa(2);
    for (int i = 0; i < static_cast<int>(Linhas.size()); ++i) {
        VerificaCancelamento();
        const int tipo = LeRegistro(Linhas[i], i);
        if (tipo < 0) {
            ArquivoValido = false;
            return false;
        }
        // A key error or an unreadable record stops the pass, while field findings only
        // accumulate.
        if ((tipo == 10 || EhTrabalhador(tipo)) && !VerificaChaves(i, tipo)) return false;
        switch (tipo) {
        case 0: VerificaCabecalho(i); break;
        case 10: VerificaEmpresa(i); break;
        case 40: VerificaTrabalhador(i); break;
        case 42: VerificaValores(i); break;
        case 44:
        case 45:
        case 46: VerificaComplemento(i, tipo); break;
        case 80: VerificaTotalEmpresa(i); break;
        case 90: VerificaTotalArquivo(i); break;
        default: break;
        }
        p.Avanca(false);
    }
    p.Etapa(6);
    return ArquivoValido;
}

void TArqRetornoGuia::VerificaCabecalho(int i) {
    const std::string_view l = Linhas[i];
    const Contexto h = Contexto::Cabecalho;
    // An identifier that is blank or 30 zeros reports 451; the remittance type must be 1 (131),
    // the service 2 (246) and the service code "FGTS" in any case (247).
    const std::string_view id = L(l, rs::r00::Identificador);
    if (EmBrancos(id) || TodosZeros(id, 30)) Achado(i, 451, id, h);
    const std::string_view remessa = L(l, rs::r00::TipoRemessa);
    if (CampoInteiro(i, remessa, "Tipo Remessa: ") && Numero(remessa) != 1) Achado(i, 131, remessa, h);
    const std::string_view servico = L(l, rs::r00::Servico);
    if (CampoInteiro(i, servico, "Código de Serviço: ") && Numero(servico) != 2) Achado(i, 246, servico, h);
    if (Maiusculo(L(l, rs::r00::CodigoServico)) != "FGTS") Achado(i, 247, L(l, rs::r00::CodigoServico), h);

    // LeCabecalho fills the responsible object, whose own rules then run with the reference
    // tables; each failure reports that object's message code against the field's raw text.
    LeCabecalho(l);
    TResponsavel& r = Responsavel();
    if (ambiente_.tabelas) {
        r.DefineTabelas(ambiente_.tabelas);
        r.Endereco().DefineTabelas(ambiente_.tabelas);
    }
    TEndereco& e = r.Endereco();
    if (!r.ValidaRazaoSocial(true)) Achado(i, ParaInteiro(r.CodigoMensagem()), L(l, rs::r00::Nome), h);
    if (CampoInteiro(i, L(l, rs::r00::Telefone), "Telefone: ") && !r.ValidaTelefone())
        Achado(i, ParaInteiro(r.CodigoMensagem()), L(l, rs::r00::Telefone), h);
    if (!r.ValidaDDD()) Achado(i, ParaInteiro(r.CodigoMensagem()), L(l, rs::r00::Ddd), h);
    if (!r.ValidaContato()) Achado(i, ParaInteiro(r.CodigoMensagem()), L(l, rs::r00::Contato), h);
    if (!r.ValidaEmail()) Achado(i, ParaInteiro(r.CodigoMensagem()), L(l, rs::r00::Email), h);
    if (!e.ValidaLogradouro()) Achado(i, ParaInteiro(e.CodigoMensagem()), L(l, rs::r00::Logradouro), h);
    if (!e.ValidaBairro()) Achado(i, ParaInteiro(e.CodigoMensagem()), L(l, rs::r00::Bairro), h);
    if (CampoInteiro(i, L(l, rs::r00::Cep), "CEP: ") && !e.ValidaCEP())
        Achado(i, ParaInteiro(e.CodigoMensagem()), L(l, rs::r00::Cep), h);
    if (!e.ValidaCidade()) Achado(i, ParaInteiro(e.CodigoMensagem()), L(l, rs::r00::Cidade), h);
    if (!e.ValidaUF()) Achado(i, ParaInteiro(e.CodigoMensagem()), L(l, rs::r00::Uf), h);

    const std::string_view campo = L(l, rs::r00::DataRecolhimento);
    const std::string conteudo = "Data Recolhimento: " + Utf8(campo);
    const TDateTime data = rs::LeData(campo);
    // Date: blank or zeros report 62, unreadable reports 63, and inside a loaded validity window
    // but not a business day (or with no calendar) reports 397; outside the window, or with none
    // loaded, any readable date passes.
    if (EmBrancos(campo) || TodosZeros(campo, 8)) AchadoTexto(i, 62, conteudo, h);
    else if (data == NullDate) AchadoTexto(i, 63, conteudo, h);
    else if (!ambiente_.vigencia.Vazia() && ambiente_.vigencia.Contem(data) &&
             (!ambiente_.calendario || !ambiente_.calendario->EhDiaUtil(data)))
        AchadoTexto(i, 397, conteudo, h);
    Brancos(i, L(l, rs::r00::Brancos1));
    // The sequence number is only checked to be an integer.
    CampoInteiro(i, L(l, rs::kNumeroRegistro), "Número Sequêncial: ");
}

void TArqRetornoGuia::VerificaEmpresa(int i) {
    const std::string_view l = Linhas[i];
    const Contexto c = Contexto::Empresa;
    // Totals start over at each employer; VerificaTotalEmpresa clears them as well.
    totaisEmpresa_ = {};
    LeEmpresa(l);
    // The rules run on an employer of their own, filled as the payroll import fills it.
    TEmpresa& e = *empresa_;
    const TEmpresa& g = GuiaEmpresa().Empresa();
    // The registration type is taken from the employer of the guide object that LeEmpresa just
    // filled, not from the raw field.
    e.TipoInscricao = g.TipoInscricao;
    e.Inscricao = std::string(L(l, rs::r10::Inscricao));
    e.RazaoSocial = Utf8(AparaDireita(L(l, rs::r10::Nome)));
    e.DDD = std::string(L(l, rs::r10::Ddd));
    e.Telefone = std::string(L(l, rs::r10::Telefone));
    e.CNAE = std::string(Apara(L(l, rs::r10::Cnae)));
    e.Simples = static_cast<int>(Numero(L(l, rs::r10::Simples)));
    e.FPAS = std::string(Apara(L(l, rs::r10::Fpas)));
    e.Estado = kPapelEmpregador;
    TEndereco& end = e.Endereco();
    end.Logradouro = Utf8(AparaDireita(L(l, rs::r10::Logradouro)));
    end.Bairro = Utf8(AparaDireita(L(l, rs::r10::Bairro)));
    end.Cidade = Utf8(AparaDireita(L(l, rs::r10::Cidade)));
    end.CEP = std::string(L(l, rs::r10::Cep));
    end.UF = Utf8(AparaDireita(L(l, rs::r10::Uf)));
    if (ambiente_.tabelas) end.DefineTabelas(ambiente_.tabelas);

    auto regra = [&](TNegocio& n, bool passou, rs::TCampoLeiaute campo) {
        if (!passou) Achado(i, ParaInteiro(n.CodigoMensagem()), L(l, campo), c);
    };
    regra(e, e.ValidaRazaoSocial(true), rs::r10::Nome);
    // The phone is cut at fixed offsets, bytes 194-205 of the record, instead of through a layout
    // field.
    const std::string_view fone(l.substr(193, 12));
    if (CampoInteiro(i, fone, "Telefone: ") && !e.ValidaTelefone()) Achado(i, ParaInteiro(e.CodigoMensagem()), fone, c);
    if (CampoInteiro(i, L(l, rs::r10::Cnae), "CNAE: ")) regra(e, e.ValidaCNAE(), rs::r10::Cnae);
    if (CampoInteiro(i, L(l, rs::r10::Simples), "Simples: ")) regra(e, e.ValidaSimples(), rs::r10::Simples);
    CampoInteiro(i, L(l, rs::r10::Banco), "Banco: ");
    CampoInteiro(i, L(l, rs::r10::Agencia), "Agência: ");
    if (CampoInteiro(i, L(l, rs::r10::Fpas), "FPAS: ")) {
        // The table rule only: the links stored under the employer are the registry's business.
        const int64_t fpas = Numero(L(l, rs::r10::Fpas));
        // Without tables every FPAS fails; values above 999 fail before the narrowing cast.
        if (!ambiente_.tabelas || fpas > 999 || !ambiente_.tabelas->FpasValido(static_cast<int>(fpas)))
            Achado(i, 244, L(l, rs::r10::Fpas), c);
    }
    regra(e, e.ValidaDDD(), rs::r10::Ddd);
    regra(end, end.ValidaLogradouro(), rs::r10::Logradouro);
    regra(end, end.ValidaBairro(), rs::r10::Bairro);
    if (CampoInteiro(i, L(l, rs::r10::Cep), "CEP: ")) regra(end, end.ValidaCEP(), rs::r10::Cep);
    regra(end, end.ValidaCidade(), rs::r10::Cidade);
    regra(end, end.ValidaUF(), rs::r10::Uf);

    // The barcode the guide is keyed by: 44 digits whose general check digit holds.
    const std::string_view barras = L(l, rs::r10::CodigoBarras);
    if (!CodigoBarrasValido(barras)) Achado(i, 242, barras, c);
    for (auto [campo, rotulo] : {std::pair{rs::r10::DataQuitacao, "Data Recolhimento: "},
                                 std::pair{rs::r10::DataProcessamento, "Data Processamento: "}}) {
        const std::string_view t = L(l, campo);
        if (rs::LeData(t, true) == NullDate) AchadoTexto(i, 212, rotulo + Utf8(t), c);
    }
    // The 36-byte zero field must be all zeros (13), and bytes 285-494 must be blank (9).
    if (!TodosZeros(L(l, rs::r10::Zeros), 36)) Achado(i, 13, L(l, rs::r10::Zeros), c);
    Brancos(i, l.substr(284, 210));
    CampoInteiro(i, L(l, rs::kNumeroRegistro), "Número Sequêncial: ");

    // The links that follow are judged against this employer.
    TEmpresa& doVinculo = trabalhador_->Vinculo().Empresa();
    // Only the identity, FPAS, Simples and CNAE are copied to the link's employer.
    doVinculo.TipoInscricao = e.TipoInscricao;
    doVinculo.Inscricao = e.Inscricao;
    doVinculo.RazaoSocial = e.RazaoSocial;
    doVinculo.FPAS = e.FPAS;
    doVinculo.Simples = e.Simples;
    doVinculo.CNAE = e.CNAE;
}

bool TArqRetornoGuia::VerificaDataMovimentacao() {
    // The movement date rule without its look at stored complements (a returned file changes none).
    TVinculo& v = trabalhador_->Vinculo();
    v.LimpaCodigoMensagem();
    const TDateTime mov = v.DataMovimentacao;
    const char* codigo = nullptr;
    // The first match wins: no date gives 0050, an option date after the movement gives 0426, and
    // a movement before admission gives 0175. Example: option on 10 March and movement on 1 March
    // give 0426 even if admission is later.
    if (mov == NullDate) codigo = "0050";
    else if (v.Opcao != NullDate && v.Opcao > mov) codigo = "0426";
    else if (v.Chave.Admissao != NullDate && mov < v.Chave.Admissao) codigo = "0175";
    if (!codigo) return true;
    // The code goes on the link, where Falhou reads it.
    v.DefineCodigoMensagem(codigo);
    return false;
}

void TArqRetornoGuia::VerificaTrabalhador(int i) {
    const std::string_view l = Linhas[i];
    const Contexto c = Contexto::Trabalhador;
    LeTrabalhador(l);
    TTrabalhador& t = *trabalhador_;
    TVinculo& v = t.Vinculo();
    TRescisao& r = v.Rescisao();
    // The objects are refilled from this record before any rule runs, so each rule sees only this
    // link.
    CarregaTrabalhador(t, l);
    // Contagens[0] counts records 40 for the comparison with records 80 and 90.
    ++totaisEmpresa_.Contagens[0];

    // Each field: its conversion (when labelled), then its rule; a field marked "after" runs only
    // when the one before it passed.
    enum class Leitura { Livre, Inteiro, Data };
    // campo is the field read and reported, leitura its conversion, rotulo the label of a
    // conversion finding, aposAnterior whether it depends on the entry above, and regra the rule
    // (null: conversion only).
    struct Verificacao {
        rs::TCampoLeiaute campo;
        Leitura leitura;
        const char* rotulo;
        bool aposAnterior;
        std::string_view (*regra)(TArqRetornoGuia&, TTrabalhador&);
    };
    // Order matters: an entry marked as after depends on the one just above it (Agência on Banco,
    // Conta on Agência, start of notice on notice, agreement amount on agreement date).
    static const Verificacao kVerificacoes[] = {
        {rs::rchave::TipoTomador, Leitura::Inteiro, "Tipo Inscrição Tomador: ", false,
         [](TArqRetornoGuia&, TTrabalhador& t) { return Falhou(t.Vinculo(), t.Vinculo().ValidaTipoTomador()); }},
        {rs::rchave::InscricaoTomador, Leitura::Inteiro, "Inscrição Tomador: ", false,
         [](TArqRetornoGuia&, TTrabalhador& t) { return Falhou(t.Vinculo(), t.Vinculo().ValidaInscricaoTomador()); }},
        {rs::rchave::Admissao, Leitura::Livre, nullptr, false,
         [](TArqRetornoGuia&, TTrabalhador& t) { return Falhou(t.Vinculo(), t.Vinculo().ValidaAdmissao(false)); }},
        {rs::rchave::Categoria, Leitura::Livre, nullptr, false,
         [](TArqRetornoGuia&, TTrabalhador& t) { return Falhou(t.Vinculo(), t.Vinculo().ValidaCategoria(false)); }},
        {rs::r40::Nome, Leitura::Livre, nullptr, false,
         [](TArqRetornoGuia&, TTrabalhador& t) { return Falhou(t, t.ValidaNome()); }},
        {rs::r40::Cpf, Leitura::Inteiro, "CPF: ", false,
         [](TArqRetornoGuia&, TTrabalhador& t) { return Falhou(t, t.ValidaCpf()); }},
        {rs::r40::Ctps, Leitura::Inteiro, "Número CTPS: ", false,
         [](TArqRetornoGuia&, TTrabalhador& t) { return Falhou(t, t.ValidaCtps(false)); }},
        {rs::r40::SerieCtps, Leitura::Inteiro, "Serie CTPS: ", false,
         [](TArqRetornoGuia&, TTrabalhador& t) { return Falhou(t, t.ValidaSerieCtps(false)); }},
        {rs::r40::Sexo, Leitura::Inteiro, "Sexo: ", false,
         [](TArqRetornoGuia&, TTrabalhador& t) { return Falhou(t, t.ValidaSexo()); }},
        {rs::r40::GrauInstrucao, Leitura::Inteiro, "Grau Instrução: ", false,
         [](TArqRetornoGuia&, TTrabalhador& t) { return Falhou(t, t.ValidaGrauInstrucao()); }},
        {rs::r40::Nascimento, Leitura::Data, "Data Nascimento: ", false,
         [](TArqRetornoGuia&, TTrabalhador& t) { return Falhou(t, t.ValidaNascimento()); }},
        {rs::r40::Cbo, Leitura::Livre, nullptr, false,
         [](TArqRetornoGuia&, TTrabalhador& t) { return Falhou(t.Vinculo(), t.Vinculo().ValidaCbo()); }},
        {rs::r40::Horas, Leitura::Inteiro, "Horas Trabalhadas: ", false,
         [](TArqRetornoGuia&, TTrabalhador& t) { return Falhou(t.Vinculo(), t.Vinculo().ValidaHorasSemanais()); }},
        {rs::r40::Reposicao, Leitura::Livre, nullptr, false,
         [](TArqRetornoGuia&, TTrabalhador& t) { return Falhou(t.Vinculo(), t.Vinculo().ValidaReposicaoVagas()); }},
        {rs::r40::Saque, Leitura::Livre, nullptr, false,
         [](TArqRetornoGuia&, TTrabalhador& t) { return Falhou(t.Vinculo(), t.Vinculo().ValidaSaque()); }},
        {rs::r40::Banco, Leitura::Inteiro, "Banco: ", false,
         [](TArqRetornoGuia&, TTrabalhador& t) { return Falhou(t.Vinculo(), t.Vinculo().ValidaBanco()); }},
        {rs::r40::Agencia, Leitura::Inteiro, "Agência: ", true,
         [](TArqRetornoGuia&, TTrabalhador& t) { return Falhou(t.Vinculo(), t.Vinculo().ValidaAgencia()); }},
        {rs::r40::Conta, Leitura::Inteiro, "Conta Corrente: ", true,
         [](TArqRetornoGuia&, TTrabalhador& t) { return Falhou(t.Vinculo(), t.Vinculo().ValidaConta()); }},
        {rs::r40::Opcao, Leitura::Data, "Data Opção: ", false,
         [](TArqRetornoGuia&, TTrabalhador& t) { return Falhou(t.Vinculo(), t.Vinculo().ValidaOpcao()); }},
        {rs::r40::Movimentacao, Leitura::Livre, nullptr, false,
         [](TArqRetornoGuia&, TTrabalhador& t) { return Falhou(t.Vinculo(), t.Vinculo().ValidaMovimentacao()); }},
        {rs::r40::DataMovimentacao, Leitura::Data, "Data Movimento: ", false,
         [](TArqRetornoGuia& a, TTrabalhador& t) { return Falhou(t.Vinculo(), a.VerificaDataMovimentacao()); }},
        {rs::r40::Aviso, Leitura::Inteiro, "Aviso: ", false,
         [](TArqRetornoGuia&, TTrabalhador& t) { return Falhou(t.Vinculo(), t.Vinculo().ValidaAvisoPrevio()); }},
        {rs::r40::InicioAviso, Leitura::Data, "Data Aviso: ", true,
         [](TArqRetornoGuia&, TTrabalhador& t) { return Falhou(t.Vinculo(), t.Vinculo().ValidaInicioAviso()); }},
        {rs::r40::DataDissidio, Leitura::Data, "Data Dissídio: ", false,
         [](TArqRetornoGuia&, TTrabalhador& t) {
             return Falhou(t.Vinculo().Rescisao(), t.Vinculo().Rescisao().ValidaDataDissidio());
         }},
        {rs::r40::ValorDissidio, Leitura::Inteiro, "Valor Dissídio: ", true,
         [](TArqRetornoGuia&, TTrabalhador& t) {
             return Falhou(t.Vinculo().Rescisao(), t.Vinculo().Rescisao().ValidaValorDissidio());
         }},
        {rs::r40::DevidaAnterior, Leitura::Data, "Data Recolhimento Mês Anterior: ", false, nullptr},
        {rs::r40::RemuneracaoAnterior, Leitura::Inteiro, "Valor Remuneração do Mês Anterior: ", false,
         [](TArqRetornoGuia&, TTrabalhador& t) {
             return Falhou(t.Vinculo().Rescisao(), t.Vinculo().Rescisao().ValidaRemuneracaoAnterior());
         }},
        {rs::r40::RemuneracaoRescisao, Leitura::Inteiro, "Valor Remuneração do Mês Rescisório: ", false,
         [](TArqRetornoGuia&, TTrabalhador& t) {
             return Falhou(t.Vinculo().Rescisao(), t.Vinculo().Rescisao().ValidaRemuneracaoRescisao());
         }},
        {rs::r40::DevidaAviso, Leitura::Data, "Data Devida Aviso Prévio Indenizado: ", false, nullptr},
        {rs::r40::AvisoPrevio, Leitura::Inteiro, "Valor Aviso Indenizado: ", false,
         [](TArqRetornoGuia&, TTrabalhador& t) {
             return Falhou(t.Vinculo().Rescisao(), t.Vinculo().Rescisao().ValidaAvisoIndenizado());
         }},
        {rs::r40::TipoPensao, Leitura::Livre, nullptr, false,
         [](TArqRetornoGuia&, TTrabalhador& t) {
             return Falhou(t.Vinculo().Rescisao(), t.Vinculo().Rescisao().ValidaIndicativoPensao());
         }},
    };
    bool anteriorPassou = true;
    for (const Verificacao& v0 : kVerificacoes) {
        // A skipped entry leaves anteriorPassou false, so a chain is skipped as a whole: a bad
        // Banco skips both Agência and Conta.
        if (v0.aposAnterior && !anteriorPassou) continue;
        const std::string_view campo = L(l, v0.campo);
        anteriorPassou = true;
        if (v0.leitura == Leitura::Inteiro) {
            anteriorPassou = CampoInteiro(i, campo, v0.rotulo);
        } else if (v0.leitura == Leitura::Data) {
            // Dates a link may lack (notice, agreement, the dues of components it has not) are zeros.
            if (!TodosZeros(campo, 8)) {
                TDateTime d;
                anteriorPassou = CampoData(i, campo, v0.rotulo, d);
            }
        }
        // A conversion failure has already reported 11 or 212, and the rule is skipped so it never
        // reads a bad value; a rule failure also blocks a following entry marked as after.
        if (!anteriorPassou || !v0.regra) continue;
        const std::string_view codigo = v0.regra(*this, t);
        if (codigo.empty()) continue;
        anteriorPassou = false;
        // A 0443 from any rule is reported with the birth date field instead of the field being
        // checked.
        const bool nascimento = codigo == "0443";
        Achado(i, ParaInteiro(std::string(codigo)), nascimento ? L(l, rs::r40::Nascimento) : campo, c);
    }

    // Alimony: the kind says which of percentage and amount may be given.
    const std::string_view percentual = L(l, rs::r40::PercentualPensao), valor = L(l, rs::r40::ValorPensao);
    const std::string& pensao = r.TipoPensao;
    // Both fields are converted, whatever the kind.
    const bool pOk = CampoInteiro(i, percentual, "Valor Percentual da Pensão: ");
    const bool vOk = CampoInteiro(i, valor, "Valor da Pensão: ");
    // Examples: kind "P" or "N" with an amount above 0 reports 334; kind "V" or "N" with a
    // percentage above 0 reports 335; kind "V" with amount 0 reports 210; otherwise kind "P" runs
    // the percentage limit rule.
    if (pOk) {
        if ((pensao == "P" || pensao == "N") && vOk && Numero(valor) > 0) Achado(i, 334, valor, c);
        else if (pensao == "P" && !r.ValidaPensaoLimite()) Achado(i, ParaInteiro(r.CodigoMensagem()), percentual, c);
    }
    if (vOk) {
        if ((pensao == "V" || pensao == "N") && pOk && Numero(percentual) > 0) Achado(i, 335, percentual, c);
        else if (pensao == "V" && Numero(valor) <= 0) Achado(i, 210, valor, c);
    }
    Brancos(i, L(l, rs::r40::Brancos));
    CampoInteiro(i, L(l, rs::kNumeroRegistro), "Número Sequêncial: ");

    // The remuneration total is the sum of the previous-month, rescission-month and notice amounts
    // in cents, e.g. 100000 + 50000 + 30000 = 180000; BaseMulta feeds the "Saldo Rescisório" sum
    // of record 80.
    totaisEmpresa_.Remuneracao += Numero(L(l, rs::r40::RemuneracaoAnterior)) +
                                  Numero(L(l, rs::r40::RemuneracaoRescisao)) + Numero(L(l, rs::r40::AvisoPrevio));
    totaisEmpresa_.BaseMulta += Numero(L(l, rs::r40::BaseMulta));
}

void TArqRetornoGuia::VerificaValores(int i) {
    static const char* const kRotulos[20] = {
        "Depósito FGTS Mês Anterior: ", "JAM Calculado Mês Anterior: ", "Multa Mês Anterior: ",
        "Contribuição Social Mês Anterior: ", "Multa Contribuição Social Mês Anterior: ",
        "Depósito FGTS Mês Rescisão: ", "JAM Calculado Mês Rescisão: ", "Multa Mês Rescisão: ",
        "Contribuição Social Mês Rescisão: ", "Multa Contribuição Social Mês Rescisão: ",
        "Depósito FGTS Aviso Prévio: ", "JAM Calculado Aviso Prévio: ", "Multa Aviso Prévio: ",
        "Contribuição Social Aviso Prévio: ", "Multa Contribuição Social Aviso Prévio: ",
        "Depósito FGTS Multa Rescisória: ", "JAM Calculado Multa Rescisória: ", "Multa Multa Rescisória: ",
        "Contribuição Social Multa Rescisória: ", "Multa Contribuição Social Multa Rescisória: "};
    const std::string_view l = Linhas[i];
    LeValores(l);
    // Contagens[1] counts records 42.
    ++totaisEmpresa_.Contagens[1];
    // The file's validity is set aside so that ArquivoValido tells whether this record alone had a
    // finding; the previous state is combined back at the end.
    const bool antes = ArquivoValido;
    ArquivoValido = true;
    TVinculo& v = trabalhador_->Vinculo();
    // The link takes the tomador fields of the 42 before the tomador rules run.
    v.TipoTomador = static_cast<int>(Numero(L(l, rs::rchave::TipoTomador)));
    v.InscricaoTomador = Numero(L(l, rs::rchave::InscricaoTomador));
    if (CampoInteiro(i, L(l, rs::rchave::TipoTomador), "Tipo Inscrição Tomador: ") && !v.ValidaTipoTomador())
        Achado(i, ParaInteiro(v.CodigoMensagem()), L(l, rs::rchave::TipoTomador), Contexto::Trabalhador);
    if (CampoInteiro(i, L(l, rs::rchave::InscricaoTomador), "Inscrição Tomador: ") && !v.ValidaInscricaoTomador())
        Achado(i, ParaInteiro(v.CodigoMensagem()), L(l, rs::rchave::InscricaoTomador), Contexto::Trabalhador);
    int64_t valores[20] = {};
    // The rs::r42::kValores fields are read into an array of 20; each unreadable one reports 11
    // and stays 0.
    for (size_t k = 0; k < rs::r42::kValores; ++k) {
        const std::string_view campo = L(l, rs::r42::Valor(k));
        if (CampoInteiro(i, campo, kRotulos[k])) valores[k] = Numero(campo);
    }
    Brancos(i, L(l, rs::r42::Brancos));
    CampoInteiro(i, L(l, rs::kNumeroRegistro), "Número Sequêncial: ");
    // A record with any finding adds nothing, so its totals do not also mismatch record 80 on top
    // of its own finding.
    if (ArquivoValido) {
        // Integer cents: sums of many links never drift.
        for (size_t k = 0; k < 20; ++k) {
            // The fields come in four groups of five (previous month, rescission month, notice,
            // rescission fine), each ordered deposit, JAM, fine, contribution, contribution fine,
            // so k % 5 picks the total: k = 7 is the rescission month's fine and adds to Multa.
            switch (k % 5) {
            case 0: totaisEmpresa_.Deposito += valores[k]; break;
            case 1: totaisEmpresa_.Jam += valores[k]; break;
            case 2: totaisEmpresa_.Multa += valores[k]; break;
            case 3: totaisEmpresa_.Contribuicao += valores[k]; break;
            case 4: totaisEmpresa_.MultaContribuicao += valores[k]; break;
            }
        }
    }
    ArquivoValido = ArquivoValido && antes;
}

void TArqRetornoGuia::VerificaComplemento(int i, int tipo) {
    const std::string_view l = Linhas[i];
    // Records 44, 45 and 46 count in Contagens[2], [3] and [4].
    ++totaisEmpresa_.Contagens[tipo - 42];
    for (int k = 0; k < rs::rcomplemento::kEntradas; ++k) {
        const rs::TCampoLeiaute ano = rs::rcomplemento::Ano(k);
        // The competence is read as six bytes starting at the year field (pos is 1-based);
        // competences and amounts are only checked to be integers.
        CampoInteiro(i, l.substr(ano.pos - 1, 6), "Competência: ");
        CampoInteiro(i, L(l, rs::rcomplemento::Valor(k)), "Valor da Competência: ");
    }
    CampoInteiro(i, L(l, rs::kNumeroRegistro), "Número Sequêncial: ");
}

void TArqRetornoGuia::VerificaTotalEmpresa(int i) {
    static const char* const kSomas[7] = {"Depósito FGTS: ", "JAM Calculado: ", "Multa: ", "Contribução Social: ",
                                          "Multa Contribução Social: ", "Remuneração: ", "Saldo Rescisório: "};
    static const char* const kContagens[7] = {
        "Quantidade de Registro tipo 40: ", "Quantidade de Registro tipo 42: ", "Quantidade de Registro tipo 44: ",
        "Quantidade de Registro tipo 45: ", "Quantidade de Registro tipo 46: ", "Quantidade de Registro tipo 50: ",
        "Quantidade de Registro tipo 51: "};
    const std::string_view l = Linhas[i];
    const Contexto h = Contexto::Cabecalho;
    // Columns 18-53 of the employer total are nines; the employer record's zeros rule (13) is
    // the number of a fixed field holding something else.
    if (!TodosNoves(L(l, rs::r80::Noves), 36)) Achado(i, 13, L(l, rs::r80::Noves), h);
    // Indexes 0-6 are the sums and 7-13 the counts; ok marks which ones read as numbers, and only
    // those are compared.
    bool ok[14];
    int64_t v[14] = {};
    for (int k = 0; k < 7; ++k) {
        ok[k] = CampoInteiro(i, L(l, rs::r80::Soma(k)), kSomas[k]);
        if (ok[k]) v[k] = Numero(L(l, rs::r80::Soma(k)));
        ok[7 + k] = CampoInteiro(i, L(l, rs::r80::Contagem(k)), kContagens[k]);
        if (ok[7 + k]) v[7 + k] = Numero(L(l, rs::r80::Contagem(k)));
    }
    const rs::TTotais& t = totaisEmpresa_;
    // The employer's totals join the file totals before the comparison, whether or not this record
    // matches.
    totaisArquivo_.Soma(t);
    const int64_t esperados[7] = {t.Deposito, t.Jam, t.Multa, t.Contribuicao, t.MultaContribuicao, t.Remuneracao,
                                  t.BaseMulta};
    // Sums in the order deposit, JAM, fine, contribution, contribution fine, remuneration, base
    // report 315-321; e.g. a computed deposit of 1000 against 999 in the record reports 315.
    for (int k = 0; k < 7; ++k)
        if (ok[k] && v[k] != esperados[k]) Achado(i, 315 + k, L(l, rs::r80::Soma(k)), h);
    for (int k = 0; k < 5; ++k)
        if (ok[7 + k] && v[7 + k] != t.Contagens[k]) Achado(i, 322 + k, L(l, rs::r80::Contagem(k)), h);
    // The counts of records 50 and 51 are for types this reader rejects, so they must be 0 (327,
    // 328).
    for (int k = 5; k < 7; ++k)
        if (ok[7 + k] && v[7 + k] != 0) Achado(i, 327 + (k - 5), L(l, rs::r80::Contagem(k)), h);
    // Bytes 201-347 and 348-494 must be blank.
    Brancos(i, l.substr(200, 147));
    Brancos(i, l.substr(347, 147));
    CampoInteiro(i, L(l, rs::kNumeroRegistro), "Número Sequêncial: ");
    // Cleared for the next employer.
    totaisEmpresa_ = {};
}

void TArqRetornoGuia::VerificaTotalArquivo(int i) {
    static const char* const kContagens[7] = {
        "Quantidade de Registro tipo 40: ", "Quantidade de Registro tipo 42: ", "Quantidade de Registro tipo 44: ",
        "Quantidade de Registro tipo 45: ", "Quantidade de Registro tipo 46: ", "Quantidade de Registro tipo 50: ",
        "Quantidade de Registro tipo 51: "};
    const std::string_view l = Linhas[i];
    const Contexto h = Contexto::Cabecalho;
    // Any byte other than a nine in the 51-byte field reports 9.
    if (!TodosNoves(L(l, rs::r90::Noves), 51)) Achado(i, 9, L(l, rs::r90::Noves), h);
    const rs::TTotais& t = totaisArquivo_;
    // The file totals leave out the base; remuneration uses the same message number as in record
    // 80.
    const struct {
        rs::TCampoLeiaute campo;
        const char* rotulo;
        int64_t esperado;
        int mensagem;
    } totais[] = {{rs::r90::Remuneracao, "Total Remuneração: ", t.Remuneracao, 320},
                  {rs::r90::Deposito, "Total Depósito FGTS: ", t.Deposito, 315},
                  {rs::r90::Jam, "Total JAM Calculado: ", t.Jam, 316},
                  {rs::r90::Multa, "Total Multa: ", t.Multa, 317},
                  {rs::r90::Contribuicao, "Total Contribução Social: ", t.Contribuicao, 318},
                  {rs::r90::MultaContribuicao, "Total Multa Contribução Social: ", t.MultaContribuicao, 319}};
    for (const auto& x : totais)
        if (CampoInteiro(i, L(l, x.campo), x.rotulo) && Numero(L(l, x.campo)) != x.esperado)
            Achado(i, x.mensagem, L(l, x.campo), h);
    // The counts are compared with the sums over every record 80 of the file, gathered in
    // totaisArquivo_.
    for (int k = 0; k < 7; ++k) {
        const std::string_view campo = L(l, rs::r90::Contagem(k));
        if (!CampoInteiro(i, campo, kContagens[k])) continue;
        const int64_t n = Numero(campo);
        if (k < 5 && n != t.Contagens[k]) Achado(i, 322 + k, campo, h);
        if (k >= 5 && n != 0) Achado(i, 327 + (k - 5), campo, h);
    }
    Brancos(i, L(l, rs::r90::Brancos));
    CampoInteiro(i, L(l, rs::kNumeroRegistro), "Número Sequêncial: ");
}

// ---------------------------------------------------------------- store

bool TArqRetornoGuia::Grava() {
    IProgresso& p = Progresso();
    p.Etapa(3);
    TIbxUtils& db = BD();
    // The counters and Processados describe only what this store committed.
    GuiasEmpresa = 0;
    GuiasTrabalhador = 0;
    Processados.clear();
    std::string etapa;
    try {
        // One transaction covers every guide, protocol mark and link state, so the file is stored
        // whole or not at all.
        TTransacao transacao(db);
        TProtocolo protocolo(db);
        for (int i = 0; i < static_cast<int>(Linhas.size()); ++i) {
            VerificaCancelamento();
            const std::string_view l = Linhas[i];
            const int tipo = TipoDaLinha(l);
            // Lines are read again in order so that the guide objects hold each header, employer
            // and link when the 42 after it is saved.
            if (tipo == 0) {
                LeCabecalho(l);
            } else if (tipo == 10) {
                LeEmpresa(l);
                TGuiaEmpresa& g = GuiaEmpresa();
                etapa = "guia do empregador " + g.LinhaDigitavel;
                // A failed save throws the step's name, which becomes the text of the 442 finding.
                if (!g.SalvaRetorno()) throw std::runtime_error(etapa);
                // A line that matches no sent employer changes nothing there.
                if (!protocolo.DefineProcessamento(g.LinhaDigitavel, g.DataProcessamento) ||
                    !protocolo.MarcaRetornoPorCodigoBarras(g.LinhaDigitavel))
                    throw std::runtime_error("protocolo da guia " + g.LinhaDigitavel);
                ++GuiasEmpresa;
            } else if (tipo == 40) {
                LeTrabalhador(l);
                const ChaveVinculo k = ChaveDaLinha(l);
                // The link's state goes with its guide: a failure after the commit cannot leave
                // guides stored and links still closed.
                Parametros q{static_cast<int>(emGuiaProcessada)};
                // The update takes the new state first and then the key parameters; the count
                // query takes the key only.
                for (Parametro& x : ParametrosChave(k)) q.push_back(std::move(x));
                auto r = db.Query("SELECT COUNT(*) FROM QMDTBG04_VINCULO_EMPREGATICIO WHERE " +
                                      FiltroChaveVinculo("") + " AND IC_ESTADO_MOVIMENTO = 2",
                                  ParametrosChave(k));
                // Only links in state 2 move, and only those are listed; a link already processed
                // or in another state is left alone and counted nowhere.
                if (r->Field(0).AsInteger() > 0) {
                    db.ExecSQL("UPDATE QMDTBG04_VINCULO_EMPREGATICIO SET IC_ESTADO_MOVIMENTO = ? WHERE " +
                                   FiltroChaveVinculo("") + " AND IC_ESTADO_MOVIMENTO = 2",
                               q);
                    Processados.push_back(k);
                }
            } else if (tipo == 42) {
                LeValores(l);
                etapa = "guia do trabalhador " + GuiaTrabalhador().Trabalhador().Pis;
                // Each 42 saves the worker guide of the 40 just before it.
                if (!GuiaTrabalhador().SalvaGuia()) throw std::runtime_error(etapa);
                ++GuiasTrabalhador;
            }
            p.Avanca(false);
        }
        // Nothing is committed before every line has been stored.
        transacao.Commit();
    } catch (const TCancelamento&) {
        // A cancellation leaves the tree untouched and is passed up to the caller.
        Processados.clear();
        throw;
    } catch (const EBancoDados& e) {
        RegistraFalhaBanco(e);
        ErroBanco = e.what();
    } catch (const std::runtime_error& e) {
        // The business object logged the database failure; the step names what was being saved.
        ErroBanco = e.what();
    }
    // On any failure the counters are zeroed, an open transaction is rolled back and one
    // whole-file finding, 442, names the step or the database error.
    if (!ErroBanco.empty()) {
        Processados.clear();
        GuiasEmpresa = GuiasTrabalhador = 0;
        if (db.InTransaction()) db.Rollback();
        AchadoTexto(-1, 442, ErroBanco, Contexto::Cabecalho);
        return false;
    }
    // The tree changes only after a commit.
    AtualizaArvore();
    p.Etapa(7);
    return true;
}

void TArqRetornoGuia::AtualizaArvore() {
    // Without a tree there is nothing to refresh.
    if (!arvore_) return;
    std::vector<IdNo> empresas;
    for (const ChaveVinculo& k : Processados) {
        const IdNo no = arvore_->NoVinculo(k);
        if (no == kSemNo) continue;
        TRecArvore e;
        // Only links the tree still shows as closed (emFechado) move to emGuiaProcessada; links
        // with no node are skipped.
        if (!arvore_->EntradaDoNo(no, e) || e.Estado != emFechado) continue;
        arvore_->DefineEstadoVinculo(no, emGuiaProcessada);
        empresas.push_back(arvore_->EmpresaDoVinculo(no));
    }
    // Employers are recalculated after all their links have changed, so their state reflects every
    // link of the file.
    for (IdNo e : empresas)
        if (e != kSemNo) arvore_->RecalculaEstadoEmpresa(e);
}

}  // namespace quil
