/*
 * Reads the fund operator's answer to a resend request and records each rejected guide as an
 * inconsistency. Importa resets the counters, optionally saves a raw copy of the lines, then runs
 * Valida and, only if the file is valid, GravaRejeicoes. Valida runs three passes in order:
 * structure, which fills Registros; identification, which reads the registration fields Registros
 * holds; and contents, which counts Detalhes for the trailer check. Any finding goes through the
 * RegistraInconsistencia override, which clears ArquivoValido, and each pass returns that flag.
 * Rejections are written through the base class instead, so they do not mark the file invalid.
 */
#include "guides/TArqReeenvioRejeitado.h"

#include <fstream>

#include "core/CodigoPagina.h"
#include "core/Formatacao.h"
#include "core/TAplicacao.h"
#include "core/Validacao.h"
#include "registry/TEstabelecimento.h"
#include "registry/TResponsavel.h"

namespace quil {

namespace {

std::string_view C(std::string_view linha, size_t pos, size_t tam) { return TArquivo::Campo(linha, pos, tam); }

bool EmBrancos(std::string_view s) {
    for (char c : s)
        if (c != ' ') return false;
    return true;
}

// Answers -1 for empty, non-digit or over-18-digit text, so a bad field never matches a real count
// or registration; 18 digits always fit in int64_t.
int64_t Numero(std::string_view s) {
    if (s.empty() || s.size() > 18 || !SoDigitos(s)) return -1;
    int64_t n = 0;
    for (char c : s) n = n * 10 + (c - '0');
    return n;
}

// The text is ddmmyyyy: offsets 0-1 give the day, 2-3 the month and 4-7 the year, passed to
// DataValida in year, month, day order.
bool DataValidaTexto(std::string_view s) {
    if (s.size() != 8 || !SoDigitos(s)) return false;
    return DataValida(static_cast<int>(Numero(s.substr(4, 4))), static_cast<int>(Numero(s.substr(2, 2))),
                      static_cast<int>(Numero(s.substr(0, 2))));
}

// A line passes when it has at least 500 characters and everything past column 500 is blank: 503
// characters ending in three blanks pass, 499 fail.
bool TamanhoCerto(std::string_view l) {
    return l.size() >= TArqReeenvioRejeitado::kTamanhoLinha && EmBrancos(l.substr(TArqReeenvioRejeitado::kTamanhoLinha));
}

// Only the first character decides the type; any character other than '0', '1' or '9' yields -1,
// which the structure pass reports as 113.
int TipoLinha(std::string_view l) {
    if (l.empty()) return -1;
    switch (l[0]) {
    case '0': return 0;
    case '1': return 1;
    case '9': return 9;
    default: return -1;
    }
}

}  // namespace

TArqReeenvioRejeitado::TArqReeenvioRejeitado() = default;
TArqReeenvioRejeitado::TArqReeenvioRejeitado(TIbxUtils& db) : TArquivo(db) { PrefixoMensagem = "CT"; }
TArqReeenvioRejeitado::~TArqReeenvioRejeitado() = default;

// Throws when no responsible party can be read; a party with no registration type gives
// inscription 0, which makes the identification pass report 523 instead of 520.
void TArqReeenvioRejeitado::CarregaResponsavelCadastrado() {
    TResponsavel r(BD());
    if (!r.CarregaResponsavel()) throw std::runtime_error("Não foi possível ler o responsável cadastrado.");
    tipoResponsavel_ = r.TipoInscricao;
    inscricaoResponsavel_ = r.TipoInscricao > 0 ? r.NumeroInscricao() : 0;
}

// Index n of the table is the two-digit code, so "07" gives kTabela[7]; slot 0 is never reached
// because n must be 1 to 16.
std::string TArqReeenvioRejeitado::MensagemRejeicao(std::string_view codigo) {
    static const char* const kTabela[17] = {"",    "456", "457", "458", "459", "460", "461", "462", "463",
                                            "464", "296", "465", "466", "467", "468", "469", "470"};
    if (codigo.size() != 2 || !SoDigitos(codigo)) return "";
    const int n = (codigo[0] - '0') * 10 + (codigo[1] - '0');
    return n >= 1 && n <= 16 ? kTabela[n] : "";
}

void TArqReeenvioRejeitado::RegistraInconsistencia(const std::string& conteudo, const std::string& registro,
                                                   int linha, int mensagem, const TOrigemInconsistencia& origem) {
    // Every finding, including those raised inside the base class, marks the file invalid, which
    // is what each check pass returns.
    ArquivoValido = false;
    TArquivo::RegistraInconsistencia(conteudo, registro, linha, mensagem, origem);
}

void TArqReeenvioRejeitado::RegistraFalha(int registro, int mensagem, int indice, std::string_view conteudo) {
    TOrigemInconsistencia o;
    // The header's context is attached only once Registros[0] was filled as a type 0 line; before
    // that the finding carries an empty origin.
    if (!Registros.empty() && Registros[0].Tipo == 0) {
        o.tipoResponsavel = Win1252ParaUtf8(Registros[0].TipoInscricao);
        o.inscricaoResponsavel = Win1252ParaUtf8(Registros[0].Inscricao);
        o.nomeResponsavel = Win1252ParaUtf8(AparaDireita(Registros[0].Nome));
    }
    RegistraInconsistencia(Win1252ParaUtf8(conteudo), registro < 0 ? "" : std::to_string(registro), indice, mensagem,
                           o);
}

bool TArqReeenvioRejeitado::Importa() {
    ArquivoValido = true;
    Detalhes = 0;
    Rejeicoes = 0;
    Progresso().Etapa(1);
    // Five progress units per line cover the passes that advance once per line.
    Progresso().DefineMaximo(static_cast<int>(Linhas.size()) * 5);
    // With GravaArquivo set to 'S' the lines are copied as received, CRLF-terminated, to a
    // time-stamped file in the application folder before any check.
    if (TAplicacao::Instancia().Configuracao().GravaArquivo == 'S') {
        std::ofstream f(TAplicacao::Instancia().Pastas().Quil() + "GUIA_PROCESSADO_REJEITADO" +
                            FormataDataHora("yyyymmddhhnnss", Agora()) + ".txt",
                        std::ios::binary);
        for (const std::string& l : Linhas) f << l << "\r\n";
    }
    if (!Valida()) return false;
    return GravaRejeicoes();
}

bool TArqReeenvioRejeitado::Valida() {
    ArquivoValido = true;
    Detalhes = 0;
    // Short-circuits: identification runs only on a sound structure and contents only on good
    // identification, because each pass relies on what the earlier one filled.
    return VerificaEstrutura() && VerificaIdentificacao() && VerificaConteudo();
}

bool TArqReeenvioRejeitado::VerificaEstrutura() {
    const int n = static_cast<int>(Linhas.size());
    // The header is read before the structure test so that even a 385 structural finding carries
    // the responsible party's context.
    Registros.assign(Linhas.size(), TRegRegistroReenv{});
    if (n > 0 && TipoLinha(Linhas[0]) == 0 && TamanhoCerto(Linhas[0])) {
        const std::string_view l = Linhas[0];
        Registros[0] = TRegRegistroReenv{0, C(l, 16, 1), C(l, 17, 14), C(l, 31, 24)};
    }
    // The file must have at least three lines: a header, at least one detail, and a trailer last.
    if (n < 3 || TipoLinha(Linhas[0]) != 0 || TipoLinha(Linhas[1]) != 1 || TipoLinha(Linhas[n - 1]) != 9) {
        RegistraFalha(-1, 385, 0);
        return false;
    }
    for (int i = 0; i < n; ++i) {
        VerificaCancelamento();
        const std::string_view l = Linhas[i];
        // Every line's length before any of its fields is read.
        if (!TamanhoCerto(l)) {
            RegistraFalha(TipoLinha(l), 410, i + 1, "Tamanho da linha: " + std::to_string(l.size()));
            return false;
        }
        // Type 9 lines keep empty registration fields; only header and detail lines have their
        // registration columns captured.
        const int t = TipoLinha(l);
        if (t < 0) {
            RegistraFalha(-1, 113, i + 1, l.substr(0, 1));
            return false;
        }
        TRegRegistroReenv& r = Registros[i];
        r.Tipo = t;
        if (t == 0) r = TRegRegistroReenv{0, C(l, 16, 1), C(l, 17, 14), C(l, 31, 24)};
        else if (t == 1) r = TRegRegistroReenv{1, C(l, 2, 1), C(l, 3, 14), {}};
        Progresso().Avanca(false);
    }
    // With header only at index 0, trailer only at the end and a detail after each detail, the
    // accepted shape is header, one or more details, trailer; the first breach stops the pass.
    for (int i = 0; i < n; ++i) {
        const int t = Registros[i].Tipo;
        if ((t == 0 && i > 0) || (t == 9 && i != n - 1)) {
            RegistraFalha(t, 135, i + 1);
            return false;
        }
        if (t == 1 && i + 1 < n && Registros[i + 1].Tipo != 1 && Registros[i + 1].Tipo != 9) {
            RegistraFalha(Registros[i + 1].Tipo, 135, i + 2);
            return false;
        }
    }
    Progresso().Etapa(5);
    return ArquivoValido;
}

bool TArqReeenvioRejeitado::VerificaIdentificacao() {
    Progresso().Etapa(2);
    for (int i = 0; i < static_cast<int>(Registros.size()); ++i) {
        VerificaCancelamento();
        const TRegRegistroReenv& r = Registros[i];
        // Unlike the structure pass, this one records every bad registration and keeps going; the
        // result is known only at the end.
        if (r.Tipo != 0 && r.Tipo != 1) continue;
        const int64_t tipo = Numero(r.TipoInscricao);
        const int64_t numero = Numero(r.Inscricao);
        if (tipo != kTipoInscricaoCNPJ && tipo != kTipoInscricaoCEI) {
            RegistraFalha(r.Tipo, 385, i + 1, r.TipoInscricao);
        } else if (numero < 0 || !ValidaInscricao(static_cast<int>(tipo), numero)) {
            RegistraFalha(r.Tipo, 385, i + 1, r.Inscricao);
        } else if (r.Tipo == 0 && (tipo != tipoResponsavel_ || numero != inscricaoResponsavel_)) {
            // An answer addressed to another registration is not ours.
            RegistraFalha(0, tipoResponsavel_ == 0 ? 523 : 520, i + 1,
                          std::string("Inscrição: ") + std::string(r.TipoInscricao) + " " + std::string(r.Inscricao));
        }
        Progresso().Avanca(false);
    }
    return ArquivoValido;
}

bool TArqReeenvioRejeitado::VerificaConteudo() {
    const int n = static_cast<int>(Linhas.size());
    for (int i = 0; i < n; ++i) {
        VerificaCancelamento();
        const std::string_view l = Linhas[i];
        const int t = Registros[i].Tipo;
        // Header: date at offset 2, name at offset 31 (trimmed and converted before validation),
        // and a 30-character identifier that may be neither blank nor all zeros.
        if (t == 0) {
            if (!DataValidaTexto(C(l, 2, 8))) RegistraFalha(0, 385, i + 1, C(l, 2, 8));
            std::string nome = Win1252ParaUtf8(AparaDireita(C(l, 31, 24)));
            if (!RazaoSocialValida(nome, true)) RegistraFalha(0, 385, i + 1, C(l, 31, 24));
            const std::string_view id = C(l, 55, 30);
            if (EmBrancos(id) || TodosZeros(id, 30)) RegistraFalha(0, 385, i + 1, id);
        } else if (t == 1) {
            // Details are counted here so that the trailer, which is always the last line, is
            // compared with the full count.
            ++Detalhes;
            if (!DataValidaTexto(C(l, 17, 8))) RegistraFalha(1, 385, i + 1, C(l, 17, 8));
            if (!SoDigitos(C(l, 25, 44))) RegistraFalha(1, 385, i + 1, C(l, 25, 44));
            if (!SoDigitos(C(l, 91, 2))) RegistraFalha(1, 385, i + 1, C(l, 91, 2));
        } else if (t == 9) {
            // The trailer's 8-digit count must equal the details seen; non-digits give -1 and
            // never match.
            if (Numero(C(l, 2, 8)) != Detalhes) RegistraFalha(9, 385, i + 1, C(l, 2, 8));
        }
        Progresso().Avanca(false);
    }
    Progresso().Etapa(6);
    return ArquivoValido;
}

bool TArqReeenvioRejeitado::GravaRejeicoes() {
    Progresso().Etapa(3);
    Rejeicoes = 0;
    TIbxUtils& db = BD();
    // Opens and later commits or rolls back its own transaction only when the caller has none
    // open; otherwise the caller's transaction decides.
    const bool propria = !db.InTransaction();
    if (propria) db.StartTransaction();
    try {
        for (int i = 0; i < static_cast<int>(Linhas.size()); ++i) {
            VerificaCancelamento();
            if (Registros[i].Tipo != 1) continue;
            const std::string_view codigo = C(Linhas[i], 91, 2);
            // Code "00" (0) and a blank or non-numeric code (-1) both mean no rejection for this
            // guide.
            if (Numero(codigo) <= 0) continue;
            std::string mensagem = MensagemRejeicao(codigo);
            std::string conteudo = "Código de barras: " + std::string(C(Linhas[i], 25, 44));
            // A code outside the table is recorded all the same, never lost with the others.
            if (mensagem.empty()) {
                mensagem = std::to_string(kMensagemRejeicaoDesconhecida);
                conteudo = "Código de rejeição: " + std::string(codigo) + "; " + conteudo;
            }
            TOrigemInconsistencia o;
            o.tipoResponsavel = std::string(Registros[0].TipoInscricao);
            o.inscricaoResponsavel = std::string(Registros[0].Inscricao);
            o.nomeResponsavel = Win1252ParaUtf8(AparaDireita(Registros[0].Nome));
            o.tipoEmpresa = std::string(Registros[i].TipoInscricao);
            o.inscricaoEmpresa = std::string(Registros[i].Inscricao);
            // The base class is called directly so that recording rejections leaves ArquivoValido
            // true; the origin carries the header party and this guide's employer registration.
            TArquivo::RegistraInconsistencia(conteudo, "1", i + 1, ParaInteiro(mensagem), o);
            ++Rejeicoes;
            Progresso().Avanca(false);
        }
        if (propria) db.Commit();
    } catch (...) {
        if (propria && db.InTransaction()) db.Rollback();
        // After a failure no rejection is reported as recorded, whatever was written before it.
        Rejeicoes = 0;
        throw;
    }
    // The rejections are findings the user reads; the load itself stored nothing.
    LimpaCodigoMensagem();
    Progresso().Etapa(7);
    return true;
}

}  // namespace quil
