/*
 * Reads the fixed-width identification-key return file, checks it in two passes and, only when
 * both find nothing, stores the header, employer and worker rows in one database transaction.
 * Processa fills Linhas, trims them, may write a copy, and settles the responsible party. It then
 * calls VerificaIdentificacao, VerificaConteudo and GravaOcorrencias in that order, stopping at
 * the first one that returns false. VerificaIdentificacao fills empresaDaLinha_, which
 * VerificaConteudo and Registra read to find each worker's employer line. Every finding goes
 * through Registra into the RegistraInconsistencia override, which clears ArquivoValido, so each
 * step's result counts all findings made so far.
 */
#include "files/TArqChaveIdentificacao.h"

#include <fstream>
#include <set>
#include <utility>

#include "core/CodigoPagina.h"
#include "core/Formatacao.h"
#include "core/TAplicacao.h"
#include "core/TMensagens.h"
#include "core/Validacao.h"
#include "registry/TEmpregadoHmlgo.h"
#include "registry/TEmpresaHmlgo.h"
#include "registry/TEstabelecimento.h"
#include "registry/TResponsavel.h"
#include "registry/TResponsavelHmlgo.h"
#include "registry/TTrabalhador.h"

namespace quil {

namespace {

// The values Tipo returns for the two-digit code in columns 1–2; any other code gives -1.
enum : int { kCabecalho = 0, kEmpresa = 10, kTrabalhador = 40 };

// Columns (1-based) and widths of the three records.
struct C {
    // pos is the first column as TArquivo::Campo takes it (column 1 is the record code); tam is
    // the width in bytes.
    size_t pos, tam;
};
namespace cab {
// Texto spans columns 155–495 and Sequencia 496–500 (496 + 5 - 1), so the header ends exactly at
// kTamanhoLinha.
constexpr C Tipo{3, 1}, Inscricao{4, 14}, Nome{18, 30}, Identificador{48, 20}, Aplicativo{68, 1}, Estado{150, 1},
    Mensagem{151, 4}, Texto{155, 341}, Sequencia{496, 5};
}
namespace emp {
// Tipo and Inscricao sit at columns 18 and 19–32, the same as in the worker record, which lets
// VerificaIdentificacao read both record kinds with these positions.
constexpr C Tipo{18, 1}, Inscricao{19, 14}, Nome{33, 30}, Estabelecimento{73, 14}, Guia{87, 17}, Mensagem{151, 4},
    Texto{155, 341}, Sequencia{496, 5};
}
namespace trab {
// Mensagem is at 153 here, not 151, and Texto is two bytes shorter (157 + 339 = 496), so Sequencia
// still ends at column 500.
constexpr C Tipo{18, 1}, Inscricao{19, 14}, Pis{33, 11}, Admissao{44, 8}, Categoria{52, 2}, Nome{54, 40},
    Codigo{94, 11}, Movimentacao{105, 2}, DataMovimentacao{107, 8}, Saque{115, 2}, Chave{119, 23}, Validade{142, 8},
    Base{151, 2}, Mensagem{153, 4}, Texto{157, 339}, Sequencia{496, 5};
}

// Reads one field of a line by its column pair.
std::string_view F(std::string_view linha, C c) { return TArquivo::Campo(linha, c.pos, c.tam); }

// Program text of file bytes, without trailing blanks (or trimmed on both ends).
std::string TextoDireita(std::string_view bytes) { return Win1252ParaUtf8(AparaDireita(bytes)); }
std::string TextoAparado(std::string_view bytes) { return Win1252ParaUtf8(Apara(bytes)); }

// Assumes every byte is a digit: any other byte would add its distance from '0' into the value.
// Callers therefore test the field with SoNumeros or SoDigitos first, and the fields
// GravaOcorrencias reads are ones the checks test. Fields are at most 14 digits, so the value fits
// in int64_t. For "00123" the loop gives 0, 0, 1, 12, 123.
int64_t Numero(std::string_view digitos) {
    int64_t n = 0;
    for (char c : digitos) n = n * 10 + (c - '0');
    return n;
}

// Rejects an empty view whatever SoDigitos says of it, so a field cut short by a short line is
// never taken as a number.
bool SoNumeros(std::string_view s) { return !s.empty() && SoDigitos(s); }

// A yyyymmdd field as ddmmyyyy, for the admission date of a finding's context.
std::string AdmissaoContexto(std::string_view aaaammdd) {
    // Any field that is not eight digits gives an empty context instead of a partial date.
    // Otherwise characters 7–8, then 5–6, then 1–4 are joined, turning year-first into day-first.
    if (aaaammdd.size() != 8 || !SoDigitos(aaaammdd)) return {};
    return std::string(aaaammdd.substr(6, 2)) + std::string(aaaammdd.substr(4, 2)) + std::string(aaaammdd.substr(0, 4));
}

}  // namespace

TArqChaveIdentificacao::TArqChaveIdentificacao() { Inicializa(); }

// Both constructors run Inicializa, so the configuration and folder are read when the object is
// made, not when Processa runs.
TArqChaveIdentificacao::TArqChaveIdentificacao(TIbxUtils& db) : TArquivo(db) { Inicializa(); }

TArqChaveIdentificacao::~TArqChaveIdentificacao() = default;

// Test mode, the copy switch and the QUIL folder are copied from the application once; Processa
// uses these copies, so a configuration change needs a new object.
void TArqChaveIdentificacao::Inicializa() {
    NumeroArquivo = naChaveIdentificacao;
    PrefixoMensagem = "CT";
    TAplicacao& app = TAplicacao::Instancia();
    ModoTeste = app.Configuracao().ModoTeste();
    GravaCopia = app.Configuracao().GravaArquivo == 'S';
    PastaQuil = app.Pastas().Quil();
    ArquivoValido = RegistroValido = true;
    IdentificadorGravado = 0;
    EmpresasGravadas = TrabalhadoresGravados = 0;
}

// Once called, Processa skips the database lookup of the responsible party and compares every
// header against these two values.
void TArqChaveIdentificacao::DefineResponsavel(int tipo, int64_t inscricao) {
    responsavelDefinido_ = true;
    tipoResponsavel_ = tipo;
    inscricaoResponsavel_ = inscricao;
}

// Clears both flags before delegating, so any finding, from any step, makes the step that made it
// return false.
void TArqChaveIdentificacao::RegistraInconsistencia(const std::string& conteudo, const std::string& registro,
                                                    int linha, int mensagem, const TOrigemInconsistencia& origem) {
    ArquivoValido = false;
    RegistroValido = false;
    TArquivo::RegistraInconsistencia(conteudo, registro, linha, mensagem, origem);
}

// The field is trimmed first, and data is set to NullDate before any test, so it is NullDate on
// every false return too. For "00000000", SoDigitos passes and Numero gives 0, so it counts as no
// date. A year-first split of 4, 2 and 2 characters must then form a calendar day.
bool TArqChaveIdentificacao::LeData(std::string_view campo, TDateTime& data) {
    const std::string_view t = Apara(campo);
    data = NullDate;
    if (t.empty() || (SoDigitos(t) && Numero(t) == 0)) return true;
    if (t.size() != 8 || !SoDigitos(t)) return false;
    const int ano = static_cast<int>(Numero(t.substr(0, 4))), mes = static_cast<int>(Numero(t.substr(4, 2))),
              dia = static_cast<int>(Numero(t.substr(6, 2)));
    if (!DataValida(ano, mes, dia)) return false;
    data = EncodeDate(ano, mes, dia);
    return true;
}

// Compares the two raw characters, so " 0" or "0 " is not a header code. Codes are compared as
// text, never parsed.
int TArqChaveIdentificacao::Tipo(size_t i) const {
    const std::string_view t = Campo(Linhas[i], 1, 2);
    if (t == "00") return kCabecalho;
    if (t == "10") return kEmpresa;
    if (t == "40") return kTrabalhador;
    return -1;
}

void TArqChaveIdentificacao::Registra(int i, int mensagem, const std::string& conteudo) {
    TOrigemInconsistencia o;
    if (!Linhas.empty() && Campo(Linhas[0], 1, 2) == "00") {
        const std::string_view c = Linhas[0];
        o.tipoResponsavel = TextoAparado(F(c, cab::Tipo));
        o.inscricaoResponsavel = TextoAparado(F(c, cab::Inscricao));
        o.nomeResponsavel = TextoDireita(F(c, cab::Nome));
    }
    std::string registro;
    if (i >= 0 && static_cast<size_t>(i) < Linhas.size()) {
        const std::string_view l = Linhas[i];
        // The raw two-character code is reported even for unknown record types.
        registro = Win1252ParaUtf8(Campo(l, 1, 2));
        const int t = Tipo(i);
        if (t == kEmpresa) {
            o.tipoEmpresa = TextoAparado(F(l, emp::Tipo));
            o.inscricaoEmpresa = TextoAparado(F(l, emp::Inscricao));
            o.nomeEmpresa = TextoDireita(F(l, emp::Nome));
        } else if (t == kTrabalhador) {
            o.tipoEmpresa = TextoAparado(F(l, trab::Tipo));
            o.inscricaoEmpresa = TextoAparado(F(l, trab::Inscricao));
            const int e = static_cast<size_t>(i) < empresaDaLinha_.size() ? empresaDaLinha_[i] : -1;
            if (e >= 0) o.nomeEmpresa = TextoDireita(F(Linhas[e], emp::Nome));
            o.pis = TextoAparado(F(l, trab::Pis));
            o.categoria = TextoAparado(F(l, trab::Categoria));
            o.admissao = AdmissaoContexto(F(l, trab::Admissao));
            o.nomeEmpregado = TextoDireita(F(l, trab::Nome));
        }
    }
    RegistraInconsistencia(conteudo, registro, i < 0 ? 0 : i + 1, mensagem, o);
}

void TArqChaveIdentificacao::RegistraCampo(int i, int mensagem, const char* rotulo, std::string_view campo) {
    // The label is program text; only the file bytes are converted to UTF-8 before they are
    // joined.
    Registra(i, mensagem, std::string(rotulo) + Win1252ParaUtf8(campo));
}

// On failure, records message 11 with the label and the field, and returns false so that callers
// skip the rules that need the value.
bool TArqChaveIdentificacao::Numerico(int i, std::string_view campo, const char* rotulo) {
    if (SoNumeros(campo)) return true;
    RegistraCampo(i, 11, rotulo, campo);
    return false;
}

// Blank lines in the middle stay and later fail the length check. A line longer than kTamanhoLinha
// is cut only when every extra byte is a blank: a 502-byte line ending in two spaces becomes 500,
// while one ending in a letter keeps its size and fails the length check.
void TArqChaveIdentificacao::AjustaLinhas() {
    while (!Linhas.empty() && EmBranco(Linhas.back())) Linhas.pop_back();
    for (std::string& l : Linhas)
        if (l.size() > kTamanhoLinha && l.find_first_not_of(' ', kTamanhoLinha) == std::string::npos)
            l.resize(kTamanhoLinha);
}

// Runs after AjustaLinhas, so the copy has no trailing blank lines. Each line is written with CRLF
// in binary mode, replacing any earlier copy.
void TArqChaveIdentificacao::GravaCopiaLinhas() {
    const std::string caminho = PastaQuil + kArquivoCopia;
    std::ofstream f(caminho, std::ios::binary | std::ios::trunc);
    for (const std::string& l : Linhas) f << l << "\r\n";
    f.close();
    // The copy only helps whoever looks into a problem: the load goes on without it.
    if (!f) RegistraErroLog("Não foi possível gravar a cópia do arquivo recebido em " + caminho, "EInOutError");
}

// Counters, message code and findings are reset first, so one object can load several files in
// turn.
bool TArqChaveIdentificacao::Processa() {
    NumeroArquivo = naChaveIdentificacao;
    ArquivoValido = RegistroValido = true;
    IdentificadorGravado = 0;
    EmpresasGravadas = TrabalhadoresGravados = 0;
    LimpaCodigoMensagem();
    LimpaInconsistencias();
    Progresso().Etapa(1);
    if (ModoTeste) {
        // In test mode NomeArquivo is replaced by the path of the test file in the QUIL folder and
        // read with AbreLeitura. Outside it, NomeArquivo holds the received text itself, which
        // CarregaTexto takes.
        NomeArquivo = PastaQuil + kArquivoTeste;
        const bool aberto = AbreLeitura();
        Fecha();
        if (!aberto) {
            // A whole-file finding whose content is the path that could not be opened.
            Registra(-1, 151, NomeArquivo);
            return false;
        }
    } else {
        CarregaTexto(NomeArquivo);
    }
    AjustaLinhas();
    Progresso().DefineMaximo(static_cast<int>(Linhas.size() * 4));
    if (GravaCopia) GravaCopiaLinhas();
    // When no party was given through DefineResponsavel and none is registered, the load stops
    // with "0144" before any check. A registered type of 0 leaves the inscription at 0.
    if (!responsavelDefinido_) {
        TResponsavel r(BD());
        if (!r.CarregaResponsavel()) {
            DefineCodigoMensagem("0144");
            return false;
        }
        tipoResponsavel_ = r.TipoInscricao;
        inscricaoResponsavel_ = r.TipoInscricao ? r.NumeroInscricao() : 0;
    }
    // Each step runs only when the one before it found nothing, so VerificaConteudo can rely on
    // the sizes, types, order and empresaDaLinha_ that this step settled.
    if (!VerificaIdentificacao()) return false;
    if (!VerificaConteudo()) return false;
    return GravaOcorrencias();
}

// The line-length and record-code passes stop at the first bad line. The order pass records every
// misplaced line before returning. Only after these pass are the inscriptions, PIS, admission
// dates and categories of all lines checked, with every finding collected before returning.
bool TArqChaveIdentificacao::VerificaIdentificacao() {
    // Reset here but not in VerificaConteudo, so the later step's result still counts the findings
    // made here.
    ArquivoValido = true;
    const size_t n = Linhas.size();
    // Every line starts at -1; only worker lines get an employer index below, so header and
    // employer lines never point at one.
    empresaDaLinha_.assign(n, -1);
    // The length of every line before any of its fields is read.
    for (size_t i = 0; i < n; ++i)
        if (Linhas[i].size() != kTamanhoLinha) {
            // The content is the actual length written as text, for example "498".
            Registra(static_cast<int>(i), 410, std::to_string(Linhas[i].size()));
            return false;
        }
    // Record types, then their order: one header first, each worker after an employer. A file
    // without them has nothing to hang its rows on.
    for (size_t i = 0; i < n; ++i)
        if (Tipo(i) < 0) {
            Registra(static_cast<int>(i), 113, Win1252ParaUtf8(Campo(Linhas[i], 1, 2)));
            return false;
        }
    // Reached only when AjustaLinhas left no lines at all.
    if (n == 0) {
        Registra(-1, kForaDeOrdem, "");
        return false;
    }
    int empresa = -1;
    for (size_t i = 0; i < n; ++i) {
        const int t = Tipo(i);
        if (t == kEmpresa) empresa = static_cast<int>(i);
        // A worker takes the nearest employer line above it. A worker before any employer keeps -1
        // and is flagged just below.
        if (t == kTrabalhador) empresaDaLinha_[i] = empresa;
        if ((i == 0) != (t == kCabecalho) || (t == kTrabalhador && empresa < 0))
            Registra(static_cast<int>(i), kForaDeOrdem, Win1252ParaUtf8(Campo(Linhas[i], 1, 2)));
    }
    if (!ArquivoValido) return false;

    for (size_t k = 0; k < n; ++k) {
        VerificaCancelamento();
        const int i = static_cast<int>(k);
        const std::string_view l = Linhas[k];
        const int t = Tipo(k);
        // The header has its own columns. Employer and worker records share columns 18–32, so
        // emp:: positions serve both.
        const C tipo = t == kCabecalho ? cab::Tipo : emp::Tipo;
        const C inscricao = t == kCabecalho ? cab::Inscricao : emp::Inscricao;
        bool identificado = false;
        // Each test runs only when the one before it passed: the type must be numeric and CNPJ or
        // CEI before the inscription is read, and the inscription must be numeric before its check
        // digits are tested.
        if (Numerico(i, F(l, tipo), "Tipo de Inscrição: ")) {
            const int ti = static_cast<int>(Numero(F(l, tipo)));
            if (ti != kTipoInscricaoCNPJ && ti != kTipoInscricaoCEI) {
                Registra(i, 129, Win1252ParaUtf8(F(l, tipo)));
            } else if (Numerico(i, F(l, inscricao), "Inscrição: ")) {
                const int64_t numero = Numero(F(l, inscricao));
                if (!ValidaInscricao(ti, numero))
                    Registra(i, ti == kTipoInscricaoCNPJ ? 21 : 18, Win1252ParaUtf8(F(l, inscricao)));
                else identificado = true;
                // A file for another registration is not ours to store.
                if (identificado && t == kCabecalho && (ti != tipoResponsavel_ || numero != inscricaoResponsavel_))
                    Registra(i, kOutroResponsavel, Win1252ParaUtf8(F(l, tipo)) + " " + Win1252ParaUtf8(F(l, inscricao)));
            }
        }
        // Worker lines also carry PIS, admission and category. PIS check digits are tested only
        // when the field is all digits.
        if (t == kTrabalhador) {
            if (Numerico(i, F(l, trab::Pis), "PIS/PASEP: ") && !ValidaPIS(F(l, trab::Pis)))
                Registra(i, 109, Win1252ParaUtf8(F(l, trab::Pis)));
            TDateTime admissao;
            // An absent admission date is a finding here even though LeData accepts blank or
            // zeros, because EhNullDate catches that case.
            if (!LeData(F(l, trab::Admissao), admissao) || EhNullDate(admissao))
                RegistraCampo(i, 46, "Data de Admissão: ", F(l, trab::Admissao));
            else if (ProblemaData(admissao) == 2)
                Registra(i, 43, Win1252ParaUtf8(F(l, trab::Admissao)));
            // The result is not used: the recorded finding alone marks the file invalid.
            Numerico(i, F(l, trab::Categoria), "Categoria: ");
        }
        Progresso().Avanca(false);
    }
    Progresso().Etapa(5);
    return ArquivoValido;
}

// Runs the rules that need only the line and, for workers, the sequence number of its employer
// through empresaDaLinha_. It stops at the first line of a wrong size, which VerificaIdentificacao
// would already have refused.
bool TArqChaveIdentificacao::VerificaConteudo() {
    Progresso().Etapa(2);
    // Employer sequence numbers must be unique across the file. Worker numbers must be unique per
    // (employer sequence, worker sequence) pair, so the same worker number under two employers is
    // accepted.
    std::set<int64_t> empresas;
    std::set<std::pair<int64_t, int64_t>> trabalhadores;
    // Made once and reused for every worker line, only for its name rule.
    TTrabalhador trabalhador(BD());
    for (size_t k = 0; k < Linhas.size(); ++k) {
        VerificaCancelamento();
        const int i = static_cast<int>(k);
        const std::string_view l = Linhas[k];
        if (l.size() != kTamanhoLinha) break;
        switch (Tipo(k)) {
        case kCabecalho: {
            std::string nome = TextoDireita(F(l, cab::Nome));
            if (!RazaoSocialValida(nome, true)) Registra(i, 177, TextoDireita(F(l, cab::Nome)));
            Numerico(i, F(l, cab::Aplicativo), "Código do Aplicativo: ");
            Numerico(i, F(l, cab::Mensagem), "Código da Mensagem: ");
            Numerico(i, F(l, cab::Sequencia), "Número Sequêncial: ");
            break;
        }
        case kEmpresa: {
            std::string nome = TextoDireita(F(l, emp::Nome));
            if (!RazaoSocialValida(nome, false)) Registra(i, 177, TextoDireita(F(l, emp::Nome)));
            Numerico(i, F(l, emp::Estabelecimento), "Código do Estabelecimento: ");
            Numerico(i, F(l, emp::Guia), "Identificador ZEVO: ");
            Numerico(i, F(l, emp::Mensagem), "Código da Mensagem: ");
            // The sequence number keys the stored row: a repeated one would fail the insert.
            if (Numerico(i, F(l, emp::Sequencia), "Número Sequêncial: ") &&
                !empresas.insert(Numero(F(l, emp::Sequencia))).second)
                RegistraCampo(i, kSequenciaRepetida, "Número Sequêncial: ", F(l, emp::Sequencia));
            break;
        }
        case kTrabalhador: {
            trabalhador.Nome = TextoDireita(F(l, trab::Nome));
            // The content is the name after conversion and right trimming, as the rule saw it.
            if (!trabalhador.ValidaNome()) Registra(i, 93, trabalhador.Nome);
            TDateTime data;
            // A blank or all-zero movement date passes. Only a field that is not a date records
            // message 51, and only a real date is tested with ProblemaData.
            if (!LeData(F(l, trab::DataMovimentacao), data))
                RegistraCampo(i, 51, "Data de Movimentação: ", F(l, trab::DataMovimentacao));
            else if (ProblemaData(data) == 2)
                Registra(i, 43, Win1252ParaUtf8(F(l, trab::DataMovimentacao)));
            // The guide validity follows the same pattern, but a field that is not a date records
            // kValidadeInvalida.
            if (!LeData(F(l, trab::Validade), data))
                RegistraCampo(i, kValidadeInvalida, "Data de Validade da Guia: ", F(l, trab::Validade));
            else if (ProblemaData(data) == 2)
                Registra(i, 43, Win1252ParaUtf8(F(l, trab::Validade)));
            Numerico(i, F(l, trab::Mensagem), "Código da Mensagem: ");
            const int e = empresaDaLinha_.size() > k ? empresaDaLinha_[k] : -1;
            const std::string_view seqEmpresa = e >= 0 ? F(Linhas[e], emp::Sequencia) : std::string_view();
            // The pair is tested only when both sequence numbers are numeric; a bad employer
            // sequence was already recorded on its own line.
            if (Numerico(i, F(l, trab::Sequencia), "Número Sequêncial: ") && SoNumeros(seqEmpresa) &&
                !trabalhadores.emplace(Numero(seqEmpresa), Numero(F(l, trab::Sequencia))).second)
                RegistraCampo(i, kSequenciaRepetida, "Número Sequêncial: ", F(l, trab::Sequencia));
            break;
        }
        default: break;
        }
        Progresso().Avanca(false);
    }
    Progresso().Etapa(6);
    return ArquivoValido;
}

// Writes in file order. The header row creates the Identificador that every following employer and
// worker row carries. Each worker takes LinhaEmpresa, Estabelecimento and IdentificadorGuia from
// the employer object as the last employer line left it. Both inserts are prepared once and reused
// for every row. On EBancoDados no Commit is reached, the counters are zeroed and "0144" is set.
bool TArqChaveIdentificacao::GravaOcorrencias() {
    Progresso().Etapa(3);
    IdentificadorGravado = 0;
    EmpresasGravadas = TrabalhadoresGravados = 0;
    TIbxUtils& db = BD();
    TResponsavelHmlgo responsavel(db);
    TEmpresaHmlgo empresa(db);
    TEmpregadoHmlgo empregado(db);
    try {
        // The transaction object is created before the commands are prepared, so preparing and
        // every insert fall under it.
        TTransacao transacao(db);
        TComandoPtr incluiEmpresa = db.Prepara(TEmpresaHmlgo::SqlInclusao());
        TComandoPtr incluiEmpregado = db.Prepara(TEmpregadoHmlgo::SqlInclusao());
        for (size_t k = 0; k < Linhas.size(); ++k) {
            VerificaCancelamento();
            const std::string_view l = Linhas[k];
            switch (Tipo(k)) {
            case kCabecalho:
                responsavel.TipoInscricao = static_cast<int>(Numero(F(l, cab::Tipo)));
                responsavel.Inscricao = Numero(F(l, cab::Inscricao));
                responsavel.RazaoSocial = TextoDireita(F(l, cab::Nome));
                responsavel.Estado = Win1252ParaUtf8(F(l, cab::Estado));
                responsavel.Mensagem = TextoAparado(F(l, cab::Mensagem));
                responsavel.TextoMensagem = TextoAparado(F(l, cab::Texto));
                responsavel.DataRetorno = DataGeracao;
                responsavel.Inclui();
                // Every employer and worker row that follows is tied to this identifier.
                IdentificadorGravado = responsavel.Identificador;
                break;
            case kEmpresa:
                empresa.Identificador = IdentificadorGravado;
                // The employer's sequence number becomes its row key, which is why
                // VerificaConteudo refuses repeats.
                empresa.Linha = Numero(F(l, emp::Sequencia));
                empresa.TipoInscricao = static_cast<int>(Numero(F(l, emp::Tipo)));
                empresa.Inscricao = Numero(F(l, emp::Inscricao));
                empresa.RazaoSocial = TextoDireita(F(l, emp::Nome));
                empresa.Estabelecimento = TextoAparado(F(l, emp::Estabelecimento));
                empresa.IdentificadorGuia = TextoAparado(F(l, emp::Guia));
                empresa.Mensagem = TextoAparado(F(l, emp::Mensagem));
                empresa.TextoMensagem = TextoAparado(F(l, emp::Texto));
                empresa.Inclui(incluiEmpresa.get());
                ++EmpresasGravadas;
                break;
            case kTrabalhador: {
                empregado.Identificador = IdentificadorGravado;
                // empresa still holds the last employer line written, because the checks placed
                // every worker after an employer.
                empregado.LinhaEmpresa = empresa.Linha;
                empregado.Linha = Numero(F(l, trab::Sequencia));
                empregado.Pis = Numero(F(l, trab::Pis));
                empregado.Nome = TextoDireita(F(l, trab::Nome));
                empregado.Categoria = static_cast<int>(Numero(F(l, trab::Categoria)));
                // The result is not used. The checks already required a real admission date, and a
                // blank movement or validity date is stored as NullDate.
                LeData(F(l, trab::Admissao), empregado.Admissao);
                empregado.Movimentacao = TextoAparado(F(l, trab::Movimentacao));
                LeData(F(l, trab::DataMovimentacao), empregado.DataMovimentacao);
                empregado.Saque = TextoAparado(F(l, trab::Saque));
                empregado.NumeroEmpregado = TextoAparado(F(l, trab::Codigo));
                empregado.Estabelecimento = empresa.Estabelecimento;
                empregado.IdentificadorGuia = empresa.IdentificadorGuia;
                empregado.ChaveIdentificacao = TextoDireita(F(l, trab::Chave));
                LeData(F(l, trab::Validade), empregado.ValidadeGuia);
                empregado.BaseDados = TextoAparado(F(l, trab::Base));
                empregado.Mensagem = TextoAparado(F(l, trab::Mensagem));
                empregado.TextoMensagem = TextoAparado(F(l, trab::Texto));
                empregado.Inclui(incluiEmpregado.get());
                ++TrabalhadoresGravados;
                break;
            }
            default: break;
            }
            Progresso().Avanca(false);
        }
        // The counters are the totals of a stored load only once this Commit has run.
        transacao.Commit();
    } catch (const EBancoDados& e) {
        // The business objects logged their own failure; anything else is logged here.
        if (responsavel.CodigoMensagem() != "0144" && empresa.CodigoMensagem() != "0144" &&
            empregado.CodigoMensagem() != "0144")
            RegistraFalhaBanco(e);
        // Zeroed so that callers never read totals of a write that did not commit.
        IdentificadorGravado = 0;
        EmpresasGravadas = TrabalhadoresGravados = 0;
        DefineCodigoMensagem("0144");
        return false;
    }
    Progresso().Etapa(7);
    return true;
}

}  // namespace quil
