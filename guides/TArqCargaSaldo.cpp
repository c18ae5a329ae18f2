/*
 * Imports a balance-load file of fixed-length lines into the workers' account records. The lines
 * are typed: 0 header, 1 employer, 2 worker, 8 employer trailer and 9 file trailer. Importa works
 * in passes over Linhas. It checks each line's type, length and order; then it validates fields
 * and totals, keeping each line's parsed account and validity in Impl::lidas. Last it writes
 * accounts link by link in their own transactions and marks the request protocol. Accounts whose
 * link is already in the collection are kept in pendentes_; GravaContasConfirmadas later writes
 * those the user marks, in a single transaction.
 */
#include "guides/TArqCargaSaldo.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>

#include "calculation/TComplementoSaldo.h"
#include "core/Formatacao.h"
#include "core/TAplicacao.h"
#include "core/TMensagens.h"
#include "core/TUtilitarios.h"
#include "core/Validacao.h"
#include "registry/TAlteracaoCadastral.h"
#include "registry/TArvore.h"
#include "registry/TContaEmpregado.h"
#include "registry/TParticipacao.h"
#include "registry/TRescisao.h"
#include "registry/TResponsavel.h"
#include "registry/TVinculo.h"
#include "transmission/TProtocolo.h"

namespace quil {

namespace fs = std::filesystem;
using carga_saldo::kTamanhoLinha;

namespace {

std::string_view C(std::string_view l, size_t pos, size_t tam) { return TArquivo::Campo(l, pos, tam); }

// An empty field counts as not numeric.
bool Numerico(std::string_view s) { return !s.empty() && SoDigitos(s); }

// Digits only (the caller checked them); at most 18 of them fit.
int64_t Valor(std::string_view s) {
    int64_t n = 0;
    for (char c : s) n = n * 10 + (c - '0');
    return n;
}

// An empty text also counts as all zeros.
bool Zeros(std::string_view s) { return s.find_first_not_of('0') == std::string_view::npos; }

// Names are trimmed and upper-cased before any comparison, so case and outer blanks never make two
// names differ.
std::string Maiusculo(std::string_view s) { return Maiusculas(std::string(Apara(s))); }

// The register label of a line: '2' gives "02".
std::string Registro(char tipo) { return std::string("0") + tipo; }

// A date DDMMYYYY; all zeros is NullDate; anything else that is not a date is DataInvalida.
TDateTime LeData(std::string_view s) { return s.size() == 8 ? TextoParaData(s) : DataInvalida; }
// Only dates with no problem pass; the header still refuses a null date on its own.
bool DataBoa(TDateTime d) { return ProblemaData(d) == 0; }

// What the first pass keeps of each line for the writing pass.
struct TLinhaLida {
    char tipo = 0;
    bool valida = true;
    int empresa = -1;  // index of its employer line (employer and worker lines)
    TContaCarregada conta;
};

// Whether storing an account recomputes the link's termination balance: not for category 5,
// not for movement I3, and not over a balance the employer declared. Decided once per link, so
// that every account of the link counts.
bool RecalculaSaldo(TIbxUtils& db, const ChaveVinculo& chave) {
    // Category 5 is ruled out before any query, so such links never reach the database here.
    if (chave.Categoria == 5) return false;
    TVinculo vinculo(db);
    if (std::string(Apara(vinculo.CodigoMovimentacao(chave))) == "I3") return false;
    TRescisao rescisao(db);
    rescisao.CarregaPorChave(chave);
    // A declared balance is one above zero whose origin is the employer; a zero balance is
    // recomputed whatever its origin.
    return !(rescisao.SaldoRescisorio > 0 && rescisao.OrigemSaldo == kOrigemSaldoEmpregador);
}

bool RecalculaSaldoConfirmado(TIbxUtils& db, const ChaveVinculo& chave) { return RecalculaSaldo(db, chave); }

}  // namespace

// The balance is held in whole cents and stored in currency units: 123456 becomes 1234.56.
void TContaCarregada::Copia(TContaSaldoTrabalhador& c) const {
    c.TipoInscricao = TipoInscricao;
    c.Inscricao = Inscricao;
    c.Pis = Pis;
    c.Categoria = Categoria;
    c.DataAdmissao = Admissao;
    c.MesMaiorCompetencia = MesCompetencia;
    c.AnoMaiorCompetencia = AnoCompetencia;
    c.SituacaoConta = SituacaoConta;
    c.SituacaoPis = SituacaoPis;
    c.ContaEmpregado = ContaEmpregado;
    c.Saldo = static_cast<double>(SaldoCentavos) / 100.0;
    c.DataGravacaoArquivo = Gravacao;
    c.SituacaoContaEmpresa = SituacaoEmpresa;
    c.ContaEmpresa = ContaEmpresa;
    c.DataCreditoJuros = CreditoJuros;
}

struct TArqCargaSaldo::Impl {
    std::vector<TLinhaLida> lidas;
    std::vector<int> ocorrencias;  // by line: the occurrence of an employer line
    TOrigemInconsistencia cabecalho;
    TDateTime dataArquivo = NullDate;
};

// File number 2 and the CT prefix identify this file type in the messages it records.
TArqCargaSaldo::TArqCargaSaldo(TIbxUtils& db, TArvore* arvore)
    : TArquivo(db), impl_(std::make_unique<Impl>()), arvore_(arvore) {
    NumeroArquivo = 2;
    PrefixoMensagem = "CT";
}

TArqCargaSaldo::~TArqCargaSaldo() = default;

void TArqCargaSaldo::RegistraInconsistencia(const std::string& conteudo, const std::string& registro, int linha,
                                            int mensagem, const TOrigemInconsistencia& origem) {
    TArquivo::RegistraInconsistencia(conteudo, registro, linha, mensagem, origem);
}

std::string TArqCargaSaldo::IdentificadorDoTexto(std::string_view texto) {
    // Only the first line, up to the first CR or LF, is looked at. Anything that is not a
    // full-length header yields an empty identifier.
    const std::string_view primeira = texto.substr(0, texto.find_first_of("\r\n"));
    if (primeira.size() != kTamanhoLinha || primeira[0] != '0') return {};
    return std::string(Apara(C(primeira, 62, 30)));
}

bool TArqCargaSaldo::ExisteSolicitacao(TIbxUtils& db, const std::string& identificador) {
    // A blank identifier is answered without a query.
    if (Apara(identificador).empty()) return false;
    auto r = db.Query("SELECT FIRST 1 1 FROM QMDTBG13_PROTOCOLO WHERE NU_IDENTIFICADOR_ARQUIVO = ? AND NU_ARQUIVO = ?",
                      {std::string(Apara(identificador)), static_cast<int>(tpSolicitacaoSaldo)});
    return !r->IsEmpty();
}

bool TArqCargaSaldo::ContaLimpa(const TContaCarregada& conta, const std::string& nomeCadastrado) {
    // Any account situation but 0 is never clean.
    if (conta.SituacaoConta != 0) return false;
    // A record without a name tells nothing about the name.
    if (conta.NomeRegistro.empty()) return conta.SituacaoPis == 1;
    // SituacaoPis 1 expects the file's name to equal the registry's, and 2 expects them to differ.
    // For example, with 2 and equal names the account is not clean; any other situation is clean.
    const bool iguais = Maiusculo(conta.NomeRegistro) == Maiusculo(nomeCadastrado);
    if (conta.SituacaoPis == 1) return iguais;
    if (conta.SituacaoPis == 2) return !iguais;
    return true;
}

bool TArqCargaSaldo::Importa() {
    Impl& m = *impl_;
    IProgresso& progresso = Progresso();
    TIbxUtils& db = BD();
    // Every piece of state is reset, so a single object can import several files in turn.
    m = Impl{};
    contasGravadas_ = cadastroAlterado_ = false;
    limpa_ = true;
    escritas_ = 0;
    identificador_.clear();
    pendentes_.clear();
    LimpaCodigoMensagem();
    NumeroArquivo = 2;
    // The guard confirms the recorded inconsistencies on every exit, including exceptions, but
    // only when this call created the cursor. Its destructor swallows errors so that it never
    // throws during unwinding.
    const bool cursorMeu = Cursor == nullptr;
    if (cursorMeu) CriaCursor();
    struct Confirma {
        TArquivo& a;
        bool meu;
        ~Confirma() {
            if (!meu) return;
            try {
                a.ConfirmaInconsistencias();
            } catch (...) {
            }
        }
    } confirma{*this, cursorMeu};
    LimpaInconsistencias();
    // Without a tree given to the constructor, the program's single instance is used.
    TArvore& arvore = arvore_ ? *arvore_ : TArvore::Instancia();

    const TConfiguracao& cfg = TAplicacao::Instancia().Configuracao();
    progresso.Etapa(1);
    if (cfg.ModoTeste()) {
        // Test mode reads a fixed file from the program's folder and puts the caller's name back
        // on both the failing and the succeeding path.
        const std::string texto = NomeArquivo;
        NomeArquivo = TAplicacao::Instancia().Pastas().Quil() + "Teste_Saldo.txt";
        const bool lido = AbreLeitura();
        Fecha();
        if (!lido) {
            RegistraInconsistencia(NomeArquivo, "", 0, 151);
            NomeArquivo = texto;
            return false;
        }
        NomeArquivo = texto;
    } else {
        CarregaTexto(NomeArquivo);
    }
    const int n = static_cast<int>(Linhas.size());
    progresso.DefineMaximo(n * 4);
    // The raw copy is written with CRLF endings under a timestamped name before any check, so even
    // a refused file is kept.
    if (cfg.GravaArquivo == 'S') {
        std::ofstream copia(TAplicacao::Instancia().Pastas().Quil() + "SALDO" + FormataDataHora("yyyymmddhhnnss", Agora()) +
                                ".txt",
                            std::ios::binary);
        for (const std::string& l : Linhas) copia << l << "\r\n";
    }

    // ---------------------------------------------------------------- structure
    auto falhaEstrutura = [&] {
        DefineCodigoMensagem("0402");
        return false;
    };
    // The responsible's fields are taken from anything that looks like a header, so structural
    // inconsistencies still carry them.
    if (n > 0 && !Linhas[0].empty() && Linhas[0][0] == '0') {
        const std::string_view h = Linhas[0];
        m.cabecalho.tipoResponsavel = std::string(Apara(C(h, 9, 1)));
        m.cabecalho.inscricaoResponsavel = std::string(Apara(C(h, 10, 14)));
        m.cabecalho.nomeResponsavel = std::string(Apara(C(h, 24, 30)));
    }
    // Length first: no field of a line is read before its length is known.
    bool tamanhos = true;
    // An unknown line type stops the scan at once with 113. Length errors are all recorded (410)
    // before the file is refused.
    for (int i = 0; i < n; ++i) {
        VerificaCancelamento();
        const std::string& l = Linhas[i];
        const char t = l.empty() ? ' ' : l[0];
        if (t != '0' && t != '1' && t != '2' && t != '8' && t != '9') {
            RegistraInconsistencia(std::string(1, t), Registro(t), i + 1, 113, m.cabecalho);
            return falhaEstrutura();
        }
        if (l.size() != kTamanhoLinha) {
            RegistraInconsistencia("Tamanho: " + std::to_string(l.size()), Registro(t), i + 1, 410, m.cabecalho);
            tamanhos = false;
        }
    }
    if (!tamanhos) return falhaEstrutura();
    // From here every line has the full length, so its first character can be read without a
    // check.
    auto tipo = [&](int i) { return Linhas[i][0]; };
    // The file needs a header, an employer on the second line and the file trailer last. The third
    // line must be a worker unless the employer's occurrence is not "00": an employer with
    // occurrence "01" may go straight to its trailer.
    const bool forma = n >= 3 && tipo(0) == '0' && tipo(1) == '1' && tipo(n - 1) == '9' &&
                       (tipo(2) == '2' || C(Linhas[1], 87, 2) != "00");
    if (!forma) {
        RegistraInconsistencia("", "00", 0, 401, m.cabecalho);
        return falhaEstrutura();
    }
    m.lidas.resize(n);
    for (int i = 0; i < n; ++i) m.lidas[i].tipo = tipo(i);
    // The transitions: no header after line one and no file trailer before the end. An employer
    // with occurrence "00" must be followed by a worker, any employer and any worker by a worker
    // or a trailer, and an employer trailer by an employer or the file trailer. Only the first
    // break is reported.
    for (int i = 1; i < n; ++i) {
        const char t = tipo(i), anterior = tipo(i - 1);
        int onde = 0;
        if (t == '0' || (t == '9' && i != n - 1)) onde = i;
        else if (anterior == '1' && C(Linhas[i - 1], 87, 2) == "00" && t != '2') onde = i;
        else if (anterior == '1' && t != '2' && t != '8') onde = i;
        else if (anterior == '2' && t != '2' && t != '8') onde = i;
        else if (anterior == '8' && t != '1' && t != '9') onde = i;
        if (onde) {
            RegistraInconsistencia(std::string(1, t), Registro(t), onde + 1, 135, m.cabecalho);
            return falhaEstrutura();
        }
    }
    progresso.Etapa(5);

    // ---------------------------------------------------------------- validation
    progresso.Etapa(2);
    bool arquivoValido = true;  // header, totals and identity sound: the file may write
    // The refusal code stays 0402 unless the header names another responsible (0525) or no request
    // exists (0526).
    std::string codigoRecusa = "0402";
    TResponsavel responsavel(db);
    // The registered responsible is loaded once, to compare with the header's registration.
    responsavel.CarregaResponsavel();

    // Header.
    {
        const std::string_view h = Linhas[0];
        bool ok = true;
        auto achado = [&](int msg, const std::string& conteudo) {
            RegistraInconsistencia(conteudo, "00", 1, msg, m.cabecalho);
            ok = false;
        };
        if (C(h, 2, 1) != "3") achado(131, "Tipo Remessa: " + std::string(C(h, 2, 1)));
        if (C(h, 3, 2) != "02") achado(246, "Código de Serviço: " + std::string(C(h, 3, 2)));
        if (Maiusculo(C(h, 5, 4)) != "FGTS") achado(247, std::string(C(h, 5, 4)));
        const std::string_view tipoTxt = C(h, 9, 1), numTxt = C(h, 10, 14);
        const int tipoResp = tipoTxt == "1" ? 1 : tipoTxt == "2" ? 2 : 0;
        if (!tipoResp) achado(129, "Tipo Inscrição: " + std::string(tipoTxt));
        // Only one inscription message is recorded: not numeric, then not a valid number for its
        // type, then not ours.
        if (!Numerico(numTxt)) achado(11, "Inscrição: " + std::string(numTxt));
        else if (tipoResp && !ValidaInscricao(tipoResp, Valor(numTxt)))
            achado(tipoResp == 1 ? 21 : 18, "Inscrição: " + std::string(numTxt));
        else if (tipoResp && (tipoResp != responsavel.TipoInscricao || Valor(numTxt) != responsavel.NumeroInscricao()))
            // A file for another registration must not touch our accounts.
        {
            achado(525, "Inscrição: " + std::string(tipoTxt) + " " + std::string(numTxt));
            codigoRecusa = "0525";
        }
        m.dataArquivo = LeData(C(h, 54, 8));
        // DataBoa can accept a null date, so the header rejects it explicitly: a file must carry
        // its writing date.
        if (!DataBoa(m.dataArquivo) || EhNullDate(m.dataArquivo))
            achado(212, "Data Gravação Arquivo: " + std::string(C(h, 54, 8)));
        // The identifier is kept even when it is refused, so it can be shown and used to mark the
        // protocol.
        identificador_ = std::string(Apara(C(h, 62, 30)));
        if (identificador_.empty() || Zeros(identificador_)) achado(450, std::string(C(h, 62, 30)));
        if (!EmBranco(C(h, 92, 35))) achado(9, std::string(C(h, 92, 35)));
        if (!Zeros(C(h, 127, 28))) achado(13, std::string(C(h, 127, 28)));
        if (!Numerico(C(h, 155, 6))) achado(11, "Número Sequêncial: " + std::string(C(h, 155, 6)));
        // The request is looked up only when every other header field passed, so a malformed
        // header never causes a query.
        if (ok && !AceitaSemSolicitacao && !ExisteSolicitacao(db, identificador_)) {
            achado(526, identificador_);
            codigoRecusa = "0526";
        }
        // Any header finding refuses the whole file, unlike an employer or worker finding, which
        // only keeps that line out of the writing pass.
        if (!ok) arquivoValido = false;
        progresso.Avanca(false);
    }

    // Employers, workers and trailers.
    int empregadores = 0, trabalhadores = 0, rodapes = 0, trabalhadoresEmpresa = 0;
    int64_t somaEmpresa = 0, somaArquivo = 0;
    int empresaAtual = -1, ocorrenciaAtual = 0;
    bool empresaValida = false;
    TOrigemInconsistencia origemEmpresa;
    TVinculo vinculo(db);
    if (tabelas_) vinculo.DefineTabelas(tabelas_);
    for (int i = 1; i < n; ++i) {
        VerificaCancelamento();
        progresso.Avanca(false);
        const std::string_view l = Linhas[i];
        TLinhaLida& lida = m.lidas[i];
        const std::string reg = Registro(lida.tipo);
        bool ok = true;
        auto achado = [&](int msg, const std::string& conteudo, const TOrigemInconsistencia& origem) {
            RegistraInconsistencia(conteudo, reg, i + 1, msg, origem);
            ok = false;
        };
        // Each employer line restarts the per-employer count and sum that its trailer must match.
        if (lida.tipo == '1') {
            ++empregadores;
            trabalhadoresEmpresa = 0;
            somaEmpresa = 0;
            empresaAtual = i;
            origemEmpresa = m.cabecalho;
            origemEmpresa.tipoEmpresa = std::string(Apara(C(l, 72, 1)));
            origemEmpresa.inscricaoEmpresa = std::string(Apara(C(l, 73, 14)));
            origemEmpresa.nomeEmpresa = std::string(Apara(C(l, 16, 40)));
            auto a = [&](int msg, const std::string& c) { achado(msg, c, origemEmpresa); };
            const std::string_view ocTxt = C(l, 87, 2);
            // A non-numeric occurrence becomes −1, which fails the 0 to 3 range check with 248.
            ocorrenciaAtual = Numerico(ocTxt) ? static_cast<int>(Valor(ocTxt)) : -1;
            if (ocorrenciaAtual < 0 || ocorrenciaAtual > 3) a(248, "Mensagem: " + std::string(ocTxt));
            const int oc = ocorrenciaAtual;
            const std::string_view conta = C(l, 2, 14);
            if (!Numerico(conta)) a(11, "Número Empresa Korva: " + std::string(conta));
            else if (oc != 0 && Valor(conta) != 0) a(280, "Número Empresa Korva: " + std::string(conta));
            if (oc != 0 && !EmBranco(C(l, 16, 40))) a(281, std::string(C(l, 16, 40)));
            // This object only runs the interest-credit rule for the occurrence and date; its
            // message code becomes the message recorded.
            TContaSaldoTrabalhador regra(db);
            regra.SituacaoContaEmpresa = oc;
            regra.DataCreditoJuros = LeData(C(l, 56, 8));
            if (!DataBoa(regra.DataCreditoJuros)) a(212, "Data Crédito: " + std::string(C(l, 56, 8)));
            else if (oc >= 0 && !regra.ValidaCreditoJuros())
                a(ParaInteiro(regra.CodigoMensagem()), "Data Crédito: " + std::string(C(l, 56, 8)));
            const TDateTime contabil = LeData(C(l, 64, 8));
            if (!DataBoa(contabil)) a(212, "Data Contábil: " + std::string(C(l, 64, 8)));
            else if (oc != 0 && !EhNullDate(contabil)) a(347, "Data Contábil: " + std::string(C(l, 64, 8)));
            else if (oc == 0 && contabil < EncodeDate(1967, 1, 1)) a(370, "Data Contábil: " + std::string(C(l, 64, 8)));
            const std::string_view tipoTxt = C(l, 72, 1), numTxt = C(l, 73, 14);
            const int tipoEmp = tipoTxt == "1" ? 1 : tipoTxt == "2" ? 2 : 0;
            if (!tipoEmp) a(129, "Tipo Inscrição: " + std::string(tipoTxt));
            if (!Numerico(numTxt)) a(11, "Inscrição: " + std::string(numTxt));
            else if (tipoEmp && !ValidaInscricao(tipoEmp, Valor(numTxt)))
                a(tipoEmp == 1 ? 21 : 18, "Inscrição: " + std::string(numTxt));
            if (!Zeros(C(l, 89, 66))) a(13, std::string(C(l, 89, 66)));
            if (!Numerico(C(l, 155, 6))) a(11, "Número Sequêncial: " + std::string(C(l, 155, 6)));
            // Occurrences 1 and 2 are recorded directly rather than through achado, so the line
            // keeps ok and stays writable.
            if (ok && oc == 1) RegistraInconsistencia("Ocorrência: 1", reg, i + 1, 439, origemEmpresa);
            if (ok && oc == 2) RegistraInconsistencia("Ocorrência: 2", reg, i + 1, 440, origemEmpresa);
            lida.valida = ok;
            lida.empresa = i;
            lida.conta.SituacaoEmpresa = oc;
            lida.conta.TipoInscricao = tipoEmp;
            // Unreadable numbers become 0 and a bad credit date becomes null, so the writing pass
            // never sees partial values.
            lida.conta.Inscricao = Numerico(numTxt) ? Valor(numTxt) : 0;
            lida.conta.ContaEmpresa = Numerico(conta) ? Valor(conta) : 0;
            lida.conta.CreditoJuros = DataBoa(regra.DataCreditoJuros) ? regra.DataCreditoJuros : NullDate;
            empresaValida = ok;
        } else if (lida.tipo == '2') {
            ++trabalhadores;
            ++trabalhadoresEmpresa;
            // A worker belongs to the employer line read most recently.
            lida.empresa = empresaAtual;
            TOrigemInconsistencia origem = origemEmpresa;
            origem.pis = std::string(Apara(C(l, 105, 11)));
            origem.categoria = std::string(Apara(C(l, 88, 2)));
            origem.admissao = std::string(Apara(C(l, 67, 8)));
            origem.nomeEmpregado = std::string(Apara(C(l, 27, 40)));
            auto a = [&](int msg, const std::string& c) { achado(msg, c, origem); };
            TContaCarregada& k = lida.conta;
            const std::string_view saldo = C(l, 75, 13);
            // The totals count every record as read; a record that is not a number adds nothing.
            if (Numerico(saldo)) {
                k.SaldoCentavos = Valor(saldo);
                somaEmpresa += k.SaldoCentavos;
                somaArquivo += k.SaldoCentavos;
            }
            // Numeric fields first: the rules below read them.
            auto numero = [&](std::string_view campo, const char* rotulo, int64_t& destino) {
                if (Numerico(campo)) destino = Valor(campo);
                else a(11, std::string(rotulo) + std::string(campo));
            };
            int64_t situacao = 0, situacaoPis = 0, ano = 0, mes = 0;
            numero(C(l, 2, 14), "Número Empresa Korva: ", k.ContaEmpresa);
            numero(C(l, 16, 11), "Número Empregado Korva: ", k.ContaEmpregado);
            if (!Numerico(saldo)) a(11, "Saldo para Fins Rescisórios: " + std::string(saldo));
            numero(C(l, 116, 2), "Situacao do PIS: ", situacaoPis);
            numero(C(l, 118, 2), "Situacao da Conta: ", situacao);
            numero(C(l, 120, 4), "Maior Competência: ", ano);
            numero(C(l, 124, 2), "Maior Competência: ", mes);
            k.SituacaoConta = static_cast<int>(situacao);
            k.SituacaoPis = static_cast<int>(situacaoPis);
            k.AnoCompetencia = static_cast<int>(ano);
            k.MesCompetencia = static_cast<int>(mes);
            k.NomeRegistro = std::string(Apara(C(l, 27, 40)));
            // Situation 3 requires a zero employer account and an empty name.
            if (k.SituacaoConta == 3 && k.ContaEmpresa != 0) a(215, "Número Empresa Korva: " + std::string(C(l, 2, 14)));
            if (k.SituacaoConta == 3 && !k.NomeRegistro.empty()) a(283, k.NomeRegistro);
            const std::string_view tipoTxt = C(l, 90, 1), numTxt = C(l, 91, 14), pisTxt = C(l, 105, 11);
            k.TipoInscricao = tipoTxt == "1" ? 1 : tipoTxt == "2" ? 2 : 0;
            if (!k.TipoInscricao) a(129, "Tipo Inscrição: " + std::string(tipoTxt));
            // A type of 2 reports 18 and any other type reports 21. On failure the inscription
            // stays 0 in the account and in the link key.
            if (!Numerico(numTxt) || (k.TipoInscricao && !ValidaInscricao(k.TipoInscricao, Valor(numTxt))))
                a(k.TipoInscricao == 2 ? 18 : 21, "Inscrição: " + std::string(numTxt));
            else k.Inscricao = Valor(numTxt);
            if (!ValidaPIS(pisTxt)) a(109, "PIS: " + std::string(pisTxt));
            else k.Pis = Valor(pisTxt);
            const std::string_view catTxt = C(l, 88, 2);
            // A non-numeric category becomes −1, so ValidaCategoria reports it.
            vinculo.Chave = ChaveVinculo{k.TipoInscricao, k.Inscricao, k.Pis,
                                         Numerico(catTxt) ? static_cast<int>(Valor(catTxt)) : -1, LeData(C(l, 67, 8))};
            if (!vinculo.ValidaCategoria(true))
                a(ParaInteiro(vinculo.CodigoMensagem()), "Categoria: " + std::string(catTxt));
            if (!vinculo.ValidaAdmissao(false))
                a(ParaInteiro(vinculo.CodigoMensagem()), "Data Admissão: " + std::string(C(l, 67, 8)));
            k.Categoria = vinculo.Chave.Categoria;
            k.Admissao = vinculo.Chave.Admissao;
            TContaSaldoTrabalhador regra(db);
            k.Copia(regra);
            // All five rules run in order, even after one fails, each recording its own message
            // with characters 116 to 125 as the content.
            for (bool (TContaSaldoTrabalhador::*r)() :
                 {&TContaSaldoTrabalhador::ValidaSituacaoConta, &TContaSaldoTrabalhador::ValidaContaSituacao3,
                  &TContaSaldoTrabalhador::ValidaSaldo, &TContaSaldoTrabalhador::ValidaSituacaoPis,
                  &TContaSaldoTrabalhador::ValidaCompetencia})
                if (!(regra.*r)()) a(ParaInteiro(regra.CodigoMensagem()), std::string(C(l, 116, 10)));
            if (!Zeros(C(l, 126, 29))) a(13, std::string(C(l, 126, 29)));
            if (!Numerico(C(l, 155, 6))) a(11, "Número Sequêncial: " + std::string(C(l, 155, 6)));
            lida.valida = ok;
            // The worker takes its employer's occurrence and interest-credit date, which the
            // writing pass stores with the account.
            if (empresaAtual >= 0) {
                const TContaCarregada& e = m.lidas[empresaAtual].conta;
                k.SituacaoEmpresa = e.SituacaoEmpresa;
                k.CreditoJuros = e.CreditoJuros;
            }
            k.Gravacao = m.dataArquivo;
        } else if (lida.tipo == '8') {
            ++rodapes;
            auto a = [&](int msg, const std::string& c) {
                achado(msg, c, origemEmpresa);
                arquivoValido = false;
            };
            // For an employer with workers of 150 and 250 cents, the trailer must say 0000002 and
            // 400.
            const std::string_view q = C(l, 16, 7), v = C(l, 23, 16);
            if (!Numerico(q) || Valor(q) != trabalhadoresEmpresa) a(357, "Quantidade de Depósito Optante: " + std::string(q));
            if (!Numerico(v) || Valor(v) != somaEmpresa) a(358, "Valor Total do Saldo Disponível: " + std::string(v));
        } else if (lida.tipo == '9') {
            auto a = [&](int msg, const std::string& c) {
                achado(msg, c, m.cabecalho);
                // Any count or total that does not match refuses the whole file, like a header
                // finding.
                arquivoValido = false;
            };
            auto conta = [&](size_t pos, char tipoRegistro, int esperado, int msg) {
                const std::string_view q = C(l, pos, 7);
                if (!Numerico(q) || Valor(q) != esperado)
                    a(msg, std::string("Quantidade de Registro ") + tipoRegistro + ": " + std::string(q));
            };
            // The file trailer compares the counts of the whole file, not those of its last
            // employer.
            conta(2, '1', empregadores, 295);
            conta(9, '2', trabalhadores, 343);
            conta(16, '8', rodapes, 344);
            const std::string_view v = C(l, 23, 16);
            if (!Numerico(v) || Valor(v) != somaArquivo) a(330, "Valor Total das Contas Apresentadas: " + std::string(v));
        }
        (void)empresaValida;
    }
    progresso.Etapa(6);
    // A header for someone else, a file nobody asked for, or totals that do not add up: the
    // file is not trusted with a single account.
    if (!arquivoValido) {
        DefineCodigoMensagem(codigoRecusa);
        limpa_ = false;
        return false;
    }

    // ---------------------------------------------------------------- writing
    std::optional<ChaveVinculo> ultimo;
    std::optional<bool> recalcula;
    TAlteracaoCadastral alteracao(db);
    TContaSaldoTrabalhador conta(db);
    for (int i = 1; i < n; ++i) {
        VerificaCancelamento();
        progresso.Avanca(false);
        TLinhaLida& lida = m.lidas[i];
        if (lida.tipo == '1') {
            if (!lida.valida) continue;
            const TContaCarregada& e = lida.conta;
            // An employer with a nonzero occurrence has its accounts deleted in a transaction that
            // is committed only if the deletion succeeds. The load is then never clean.
            if (e.SituacaoEmpresa != 0) {
                conta.TipoInscricao = e.TipoInscricao;
                conta.Inscricao = e.Inscricao;
                TTransacao t(db);
                if (conta.ExcluiContas(true, false, true)) t.Commit();
                limpa_ = false;
            }
            // The tree node takes the employer's occurrence as its account situation.
            if (arvore.PosicionaEmpresa(e.TipoInscricao, e.Inscricao))
                arvore.DefineSituacaoConta(arvore.Atual().No, e.SituacaoEmpresa);
            continue;
        }
        if (lida.tipo != '2' || !lida.valida || lida.empresa < 0) continue;
        const TLinhaLida& empresa = m.lidas[lida.empresa];
        // Workers are written only under a valid employer whose occurrence is 0 or 3.
        if (!empresa.valida || (empresa.conta.SituacaoEmpresa != 0 && empresa.conta.SituacaoEmpresa != 3)) continue;
        TContaCarregada& k = lida.conta;
        TOrigemInconsistencia origem = m.cabecalho;
        // The origin is rebuilt from the parsed values, so findings of this pass show numbers
        // without the file's padding.
        origem.tipoEmpresa = std::to_string(k.TipoInscricao);
        origem.inscricaoEmpresa = std::to_string(k.Inscricao);
        origem.pis = std::to_string(k.Pis);
        origem.categoria = std::to_string(k.Categoria);
        origem.admissao = FormataDataHora("ddmmyyyy", k.Admissao);
        origem.nomeEmpregado = k.NomeRegistro;
        const ChaveVinculo chave = k.Chave();
        // A link missing from the tree records 289 and is not written.
        if (!arvore.PosicionaVinculo(chave, tnVinculo)) {
            RegistraInconsistencia(origem.pis, "02", i + 1, 289, origem);
            limpa_ = false;
            continue;
        }
        const TRecArvore entrada = arvore.Atual();
        const std::string nomeCadastro = arvore.NomeTrabalhador(k.Pis);
        // The registry name and the clean flag are filled in before the pending check, so the
        // confirmation list can show them.
        k.NomeCadastro = nomeCadastro;
        k.Limpa = ContaLimpa(k, nomeCadastro);
        if (entrada.Estado != 0) {
            // Already in the collection: the user decides.
            pendentes_.push_back(k);
            continue;
        }
        try {
            TTransacao t(db);
            // The decision is read before the old accounts are deleted, and only on the first line
            // of each link.
            if (!ultimo || !(*ultimo == chave)) {
                recalcula = RecalculaSaldo(db, chave);
                conta.TipoInscricao = chave.TipoInscricao;
                conta.Inscricao = chave.Inscricao;
                conta.Pis = chave.Pis;
                conta.Categoria = chave.Categoria;
                conta.DataAdmissao = chave.Admissao;
                if (!conta.ExcluiContas(false, false, true)) throw EBancoDados("exclusão das contas do vínculo");
                ultimo = chave;
            }
            k.Copia(conta);
            if (!conta.IncluiConta(recalcula.value_or(true))) throw EBancoDados("inclusão da conta");
            // A name change is recorded when the PIS situation is 2 and the file's name differs
            // from the registry's. The file's name is kept as the previous content; an existing
            // change is updated, otherwise one is added.
            if (k.SituacaoPis == 2 && !k.NomeRegistro.empty() && Maiusculo(k.NomeRegistro) != Maiusculo(nomeCadastro)) {
                alteracao.TipoInscricao = std::to_string(k.TipoInscricao);
                alteracao.Inscricao = std::to_string(k.Inscricao);
                alteracao.Pis = std::to_string(k.Pis);
                alteracao.Categoria = std::to_string(k.Categoria);
                alteracao.DataAdmissao = k.Admissao;
                alteracao.TipoAlteracao = std::to_string(kAlteracaoNome);
                alteracao.ConteudoAnterior = k.NomeRegistro;
                alteracao.Confirmacao = "N";
                alteracao.EmpresaKorva = std::to_string(k.ContaEmpresa);
                alteracao.EmpregadoKorva = std::to_string(k.ContaEmpregado);
                const bool gravou = alteracao.ExisteAlteracaoNome() ? alteracao.Altera() : alteracao.Inclui();
                if (!gravou) throw EBancoDados("alteração cadastral");
                cadastroAlterado_ = true;
            }
            t.Commit();
            // Tree, counters and progress change only after the commit, so they reflect only what
            // the database kept.
            if (!k.Limpa) limpa_ = false;
            arvore.DefineSituacaoConta(entrada.No, k.SituacaoConta);
            ++escritas_;
            if (!contasGravadas_) progresso.Etapa(3);
            contasGravadas_ = true;
        } catch (const EBancoDados& e) {
            // The link's transaction went back; the load goes on with the next link.
            RegistraFalhaBanco(e);
            RegistraInconsistencia(e.what(), "02", i + 1, 144, origem);
            // The rollback undid the link's deletion too, so the next line of the same link
            // deletes and decides again.
            ultimo.reset();
            limpa_ = false;
        }
    }
    if (contasGravadas_) progresso.Etapa(7);

    if (cadastroAlterado_) {
        progresso.Etapa(4);
        // After name changes the tree is reloaded from the database.
        arvore.RecarregaArvore();
        progresso.Etapa(8);
    }
    // A failure to mark the protocol is logged but does not change the import's result.
    try {
        TProtocolo p(db);
        p.IdentificadorArquivo = identificador_;
        p.MarcaRetorno(contasGravadas_, NullDate);
    } catch (const EBancoDados& e) {
        RegistraFalhaBanco(e);
    }
    // 0253 means some accounts were written but not all were clean. Otherwise 0402 stands, and the
    // result is the clean flag.
    DefineCodigoMensagem(!contasGravadas_ || limpa_ ? "0402" : "0253");
    return limpa_;
}

bool GravaContasConfirmadas(TIbxUtils& db, TArvore& arvore, std::vector<TContaCarregada>& contas) {
    std::vector<const TContaCarregada*> marcadas;
    for (const TContaCarregada& c : contas)
        if (c.Marcada) marcadas.push_back(&c);
    // With nothing marked, no transaction is opened and the answer is false.
    if (marcadas.empty()) return false;
    try {
        TTransacao t(db);
        TContaSaldoTrabalhador conta(db);
        std::vector<ChaveVinculo> apagados;
        for (const TContaCarregada* c : marcadas) {
            const ChaveVinculo chave = c->Chave();
            // Each link's accounts are deleted once, before any insert, so several marked accounts
            // of one link all survive.
            if (std::find(apagados.begin(), apagados.end(), chave) != apagados.end()) continue;
            apagados.push_back(chave);
            db.ExecSQL("DELETE FROM QMDTBG10_CONTA_EMPREGADO_FGTS WHERE NU_TIPO_INSO_EMPRA = ? AND NU_INSCRICAO = ? "
                       "AND NU_PIS = ? AND NU_CATEGORIA = ? AND DT_ADMISSAO_VINCULO = ?",
                       {chave.TipoInscricao, static_cast<long long>(chave.Inscricao), static_cast<long long>(chave.Pis),
                        chave.Categoria, Parametro::Data(chave.Admissao)});
        }
        std::vector<std::pair<IdNo, int>> situacoes;
        for (const TContaCarregada* c : marcadas) {
            const ChaveVinculo chave = c->Chave();
            // A link no longer in the tree gets no insert.
            if (!arvore.PosicionaVinculo(chave, tnVinculo)) continue;
            const TRecArvore entrada = arvore.Atual();
            TRescisao rescisao(db);
            // Links in state 2 or 3 have their termination calculation cleared before their
            // account is inserted.
            if (entrada.Estado == 2 || entrada.Estado == 3)
                if (!rescisao.LimpaCalculo(chave.TipoInscricao, chave.Categoria, chave.Admissao, chave.Pis,
                                           chave.Inscricao))
                    throw EBancoDados("limpeza do cálculo do vínculo");
            c->Copia(conta);
            if (!conta.IncluiConta(RecalculaSaldoConfirmado(db, chave))) throw EBancoDados("inclusão da conta");
            TComplementoSaldo complemento(db);
            // The complements and totals are recomputed after every insert.
            if (!complemento.RecalculaComplementos(chave.TipoInscricao, chave.Pis, chave.Inscricao) ||
                !complemento.AtualizaTotais(chave.TipoInscricao, chave.Categoria, chave.Admissao, chave.Pis,
                                            chave.Inscricao))
                throw EBancoDados("complemento de saldo do vínculo");
            situacoes.emplace_back(entrada.No, c->SituacaoConta);
        }
        t.Commit();
        // Tree situations change only after the commit, so the tree never shows accounts the
        // database lacks.
        for (const auto& [no, situacao] : situacoes) arvore.DefineSituacaoConta(no, situacao);
    } catch (const EBancoDados& e) {
        RegistraFalhaBanco(e);
        // On failure the transaction is rolled back, the tree is reloaded to the database's state
        // and the error goes on to the caller.
        if (db.InTransaction()) db.Rollback();
        arvore.RecarregaArvore();
        throw;
    }
    return true;
}

}  // namespace quil
