/*
 * Rebuilds a termination file that was already sent, from its stored lines, sends it again and
 * records the new send. Transmite reads the stored lines through TGuiaEmpresa and checks the
 * certificate against the header's registration. RegravaLinhas then gives each record 10 a new
 * guide number and the header a new identifier. Transmite writes the .VRN file and its .VR1
 * companion and calls EnviarQUIL. Only after the component answers 0 with a protocol and a
 * readable time does Grava store the protocol, the guides and the sent rows in one transaction.
 * Every outcome comes back as a TResultadoRetransmissao.
 */
#include "guides/TRetransmissao.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "core/Formatacao.h"
#include "core/TAmbiente.h"
#include "core/TIbxUtils.h"
#include "core/TMensagens.h"
#include "core/TUtilitarios.h"
#include "files/LeiauteRescisorio.h"
#include "guides/CodigoBarras.h"
#include "guides/TArqGuia.h"
#include "guides/TGuiaEmpresa.h"
#include "guides/TGuiaTrabalhador.h"
#include "registry/TEmpresa.h"
#include "registry/TRescisao.h"
#include "registry/TTrabalhador.h"
#include "registry/TVinculo.h"
#include "transmission/IConectividade.h"
#include "transmission/TCertificado.h"
#include "transmission/TProtocolo.h"

namespace quil {

namespace fs = std::filesystem;
namespace rs = rescisorio;

namespace {

using D = TResultadoRetransmissao::Desfecho;

// Trims only spaces, at both ends; an all-blank input gives an empty string, which RegravaLinhas
// takes as a blank identifier.
std::string Aparado(std::string_view s) {
    size_t i = 0, f = s.size();
    while (i < f && s[i] == ' ') ++i;
    while (f > i && s[f - 1] == ' ') --f;
    return std::string(s.substr(i, f - i));
}

// Left-pads the decimal digits with zeros up to largura; a longer number is kept whole. Example:
// ComZeros(157, 4) gives "0157".
std::string ComZeros(int64_t n, size_t largura) {
    std::string s = std::to_string(n);
    if (s.size() < largura) s.insert(0, largura - s.size(), '0');
    return s;
}

// "dd/mm/yyyy HH:NN:SS" as the component answers it; NullDate when it is not that.
TDateTime LeDataEnvio(const std::string& texto) {
    // The time fields start at zero, so a text with only the date reads as midnight of that day.
    int d, m, a, h = 0, n = 0, s = 0;
    char resto;
    const int lidos = std::sscanf(texto.c_str(), "%2d/%2d/%4d %2d:%2d:%2d%c", &d, &m, &a, &h, &n, &s, &resto);
    // Three fields read means date only and six means date and time. Seven means something
    // followed the seconds, and any other count means the text stopped part-way; both are refused.
    if (lidos != 3 && lidos != 6) return NullDate;
    if (!DataValida(a, m, d) || h < 0 || h > 23 || n < 0 || n > 59 || s < 0 || s > 59) return NullDate;
    return EncodeDate(a, m, d) + EncodeTime(h, n, s);
}

// Sum of the twenty values of a record 42, in cents.
int64_t TotalRegistro42(std::string_view l) {
    int64_t t = 0;
    // Each of the kValores value fields is read as a number and added; Grava divides the sum by
    // 100 for the stored amounts.
    for (size_t k = 0; k < rs::r42::kValores; ++k) t += rs::LeNumero(rs::Le(l, rs::r42::Valor(k)));
    return t;
}

// Builds an outcome for a call that never reached the send: Protocolo, DataEnvio and Identificador
// stay empty and RetornoEnvio stays -1.
TResultadoRetransmissao Resultado(D desfecho, const std::string& codigo, std::vector<std::string> subst = {}) {
    TResultadoRetransmissao r;
    r.desfecho = desfecho;
    r.Codigo = codigo;
    r.Substituicoes = std::move(subst);
    return r;
}

}  // namespace

TRetransmissao::TRetransmissao(TIbxUtils& db, IConectividade& conectividade)
    : db_(db), conectividade_(conectividade) {}

bool TRetransmissao::RegravaLinhas(std::vector<std::string>& linhas, std::string_view carimbo,
                                   const std::function<std::string()>& numeroGuia, std::string& identificadorNovo,
                                   std::string& codigo) {
    // Both outputs are cleared first, so a refusal never leaves a previous call's identifier or
    // code behind.
    identificadorNovo.clear();
    codigo.clear();
    if (linhas.empty()) {
        codigo = "0536";
        return false;
    }
    // Every record keeps its 500 bytes: the fund operator reads the file by column.
    for (const std::string& l : linhas)
        if (l.size() != rs::kTamanhoRegistro) {
            codigo = "0536";
            return false;
        }
    // The work is done on a copy and linhas is replaced only at the end, so every refusal below
    // leaves the caller's lines untouched.
    std::vector<std::string> novas = linhas;

    std::string& cab = novas.front();
    const std::string antigo = Aparado(rs::Le(cab, rs::r00::Identificador));
    // An empty stamp gives an empty identifier, which is refused just below with 0535.
    const std::string novo = carimbo.empty() ? std::string() : rs::IdentificadorArquivo(cab, carimbo);
    // A blank identifier would either leave the old one (the operator would take the file for
    // the one already sent) or replace nothing at all.
    if (antigo.empty() || Aparado(novo).empty() || novo.size() != rs::r00::Identificador.tam) {
        codigo = "0535";
        return false;
    }
    // The identifier's own columns always get the new one; any other copy of the old one in
    // the line only when it has the same length, so that nothing moves.
    if (antigo.size() == novo.size()) {
        // Each search restarts past the text just inserted, so a new identifier that contains the
        // old one is not matched again and the loop ends.
        for (size_t p = cab.find(antigo); p != std::string::npos; p = cab.find(antigo, p + novo.size()))
            cab.replace(p, antigo.size(), novo);
    }
    // Field positions are 1-based, hence the -1. This write happens even when the lengths differ
    // and the loop above was skipped.
    cab.replace(rs::r00::Identificador.pos - 1, rs::r00::Identificador.tam, novo);

    for (size_t i = 1; i < novas.size(); ++i) {
        std::string& l = novas[i];
        // Only records of type 10 carry a barcode; every other record passes unchanged.
        if (l.compare(0, 2, "10") != 0) continue;
        std::string barras(rs::Le(l, rs::r10::CodigoBarras));
        // Each record 10 asks for its own guide number, from the injected generator when one is
        // set.
        const std::string guia = numeroGuia ? numeroGuia() : ::quil::NumeroGuia();
        if (barras.size() != kTamanhoCodigoBarras || !SoDigitos(barras) || guia.size() != kTamanhoNumeroGuia ||
            !SoDigitos(guia)) {
            codigo = "0536";
            return false;
        }
        // The guide number takes the barcode's last kTamanhoNumeroGuia digits: with 44 and 17,
        // that is indexes 27 to 43.
        barras.replace(kTamanhoCodigoBarras - kTamanhoNumeroGuia, kTamanhoNumeroGuia, guia);
        // The general check digit at index 3 is recomputed by Modulo11 over all the other digits,
        // since the new guide number changed them.
        barras[3] = Modulo11(barras.substr(0, 3) + barras.substr(4))[0];
        // PoeCodigoBarras writes the barcode and the line's check digits back into the record.
        rs::PoeCodigoBarras(l, barras, DigitosVerificadores(barras));
    }
    // The lengths are checked again after the rewrite, so a record whose length changed is never
    // returned.
    for (const std::string& l : novas)
        if (l.size() != rs::kTamanhoRegistro) {
            codigo = "0536";
            return false;
        }
    linhas = std::move(novas);
    identificadorNovo = novo;
    return true;
}

TResultadoRetransmissao TRetransmissao::Transmite(const std::string& protocoloOriginal, TDateTime envio,
                                                  const std::function<bool(const std::string&)>& confirma) {
    // Filled once the file name is known; the cleanup below deletes nothing while it is empty.
    std::string base;
    // Whatever the outcome, neither file stays in the exchange folder.
    struct Limpeza {
        std::string& base;
        ~Limpeza() {
            if (base.empty()) return;
            std::error_code ec;
            fs::remove(base + ".VRN", ec);
            fs::remove(base + ".VR1", ec);
        }
    } limpeza{base};

    // Nothing is read or written before the confirmation; a No ends the call with an empty code.
    if (confirma && !confirma("0305")) return Resultado(D::NaoConfirmado, "");

    std::vector<std::string> linhas;
    try {
        TGuiaEmpresa g(db_);
        // SemPontos lets the protocol come with or without dots; envio must match the stored send
        // time.
        auto r = g.LinhasArquivoEnviado(SemPontos(protocoloOriginal), envio);
        if (r)
            for (r->First(); !r->Eof(); r->Next()) {
                std::string l = r->Field(0).AsString();
                // A fixed-width column may bring blanks past the record's end.
                while (l.size() > rs::kTamanhoRegistro && l.back() == ' ') l.pop_back();
                linhas.push_back(std::move(l));
            }
    } catch (const EBancoDados& e) {
        RegistraFalhaBanco(e);
        return Resultado(D::Falhou, "0144");
    }
    // No lines are stored for that protocol and time, so there is nothing to send.
    if (linhas.empty()) return Resultado(D::SemLinhas, "0306");

    // The certificate must be the header's establishment's.
    const std::string& cab = linhas.front();
    // The type and number come from the header, record 00, of the stored file.
    const int32_t tipo = static_cast<int32_t>(rs::LeNumero(rs::Le(cab, rs::r00::TipoInscricao)));
    const int64_t numero = rs::LeNumero(rs::Le(cab, rs::r00::Inscricao));
    const TRetInfoCert cert = TCertificado::Le(conectividade_);
    std::string codigo;
    // Confere fills codigo with the refusal that comes back with CertificadoRecusado.
    if (!TCertificado::Confere(cert, tipo, numero, codigo)) return Resultado(D::CertificadoRecusado, codigo);

    std::string pasta = Pasta;
    if (pasta.empty()) {
        std::string erro;
        pasta = TAmbiente::PastaTroca(erro);
        // The exchange folder's own failure text becomes the code returned with SemPasta.
        if (pasta.empty()) return Resultado(D::SemPasta, erro);
    }

    TResultadoRetransmissao r;
    try {
        // One server time feeds both the file name, to the second, and the identifier stamp, to
        // the millisecond.
        const TDateTime agora = AgoraServidor(db_, true);
        base = (fs::path(pasta) / ("QUIL" + FormataDataHora("yyyymmddhhnnss", agora))).string();
        if (!RegravaLinhas(linhas, FormataDataHora("yyyymmddhhnnsszzz", agora), NumeroGuia, r.Identificador, codigo))
            return Resultado(D::Recusado, codigo);
    } catch (const EBancoDados& e) {
        RegistraFalhaBanco(e);
        // No file has been written yet, so clearing the base keeps the cleanup from touching the
        // folder.
        base.clear();
        return Resultado(D::Falhou, "0144");
    }

    const std::string arquivo = base + ".VRN";
    {
        std::ofstream f(arquivo, std::ios::binary | std::ios::trunc);
        // Each record is followed by rs::kLinhaFim; binary mode keeps the stream from translating
        // it.
        for (const std::string& l : linhas) f << l << rs::kLinhaFim;
        f.close();
        // The stream's state after close tells whether every write and the final flush succeeded.
        if (!f) return Resultado(D::Falhou, "0250");
    }
    // The companion first, its code from its own time.
    {
        // The companion is created empty so that CodigoVerificacao is asked about an existing
        // file. It is then truncated and rewritten with the code and CRLF.
        std::ofstream f(base + ".VR1", std::ios::binary | std::ios::trunc);
        f.close();
        const std::string c = TProtocolo::CodigoVerificacao(base + ".VR1");
        std::ofstream g(base + ".VR1", std::ios::binary | std::ios::trunc);
        g << c << "\r\n";
        g.close();
        if (c.empty() || !g) return Resultado(D::Falhou, "0250");
    }

    std::string protocolo;
    // EnviarQUIL fills r.DataEnvio and protocolo; only an answer of 0 counts as sent.
    r.RetornoEnvio = conectividade_.EnviarQUIL(arquivo, r.DataEnvio, protocolo, "GER", SistemaQuil);
    if (r.RetornoEnvio != 0) {
        r.desfecho = D::EnvioRecusado;
        // Answers 1 to 17 map to codes 157 to 173: 1 gives "0157" and 17 gives "0173". An answer
        // of 18 gives "0250", and any other number gives "0538" with the number itself as the
        // substitution.
        if (r.RetornoEnvio >= 1 && r.RetornoEnvio <= 17) r.Codigo = ComZeros(156 + r.RetornoEnvio, 4);
        else if (r.RetornoEnvio == 18) r.Codigo = "0250";
        else {
            r.Codigo = "0538";
            r.Substituicoes = {std::to_string(r.RetornoEnvio)};
        }
        return r;
    }
    r.Protocolo = SemPontos(protocolo);
    // A 0 answer without a protocol number can neither be recorded nor reported.
    if (r.Protocolo.empty()) {
        r.desfecho = D::EnvioRecusado;
        r.Codigo = "0352";
        return r;
    }
    // Grava parses the same text again to get the send time for its rows.
    const TDateTime dataEnvio = LeDataEnvio(r.DataEnvio);
    if (!(dataEnvio > 0)) {
        // Sent, but without a time the protocol has no key to be recorded under.
        r.desfecho = D::GravacaoFalhou;
        r.Codigo = "0537";
        r.Substituicoes = {r.Protocolo, "a data de envio respondida não é válida (" + r.DataEnvio + ")"};
        return r;
    }
    // On failure Grava has already set the outcome, code 0537 and its substitutions in r.
    if (!Grava(linhas, r, cert.Certificado)) return r;
    r.desfecho = D::Concluido;
    r.Codigo = "0005";
    return r;
}

bool TRetransmissao::Grava(const std::vector<std::string>& linhas, TResultadoRetransmissao& r,
                           const std::string& certificado) {
    const TDateTime dataEnvio = LeDataEnvio(r.DataEnvio);
    std::string falha;
    try {
        // What an earlier step left open is not ours to judge: it is kept as it was.
        if (db_.InTransaction()) db_.Commit();
        // The transaction opened here covers every row below; the Rollback after the catches
        // undoes all of it.
        TTransacao t(db_);
        TProtocolo p(db_);
        p.CodigoProtocolo = r.Protocolo;
        p.DataEnvioProtocolo = dataEnvio;
        p.IdentificadorArquivo = r.Identificador;
        p.CertificadoDigital = certificado;
        p.NumeroTipoArquivo = tpRetransmissao;
        // Turns a false answer from any recording call into an exception that carries the
        // database's last error, or a fixed text. The single catch below then handles every
        // refusal.
        auto exige = [&](bool ok) {
            if (!ok) throw EBancoDados(db_.UltimoErro().empty() ? "gravação recusada" : db_.UltimoErro());
        };
        // The protocol row is written first; the employer and worker rows below carry its number.
        exige(p.Inclui());
        TArqGuia guia(db_);
        TGuiaEmpresa& ge = guia.GuiaEmpresa();
        TGuiaTrabalhador& gt = guia.GuiaTrabalhador();
        int64_t totalEmpresa = 0;
        for (size_t i = 0; i < linhas.size(); ++i) {
            const std::string& l = linhas[i];
            // LeRegistro answers the line's record type: 0 for the header, 10 for an employer
            // guide, 40 for a worker, 42 for the worker's values. Other types are read past.
            switch (guia.LeRegistro(l, static_cast<int>(i))) {
            case 0: guia.LeCabecalho(l); break;
            case 10: {
                guia.LeEmpresa(l);
                // The employer guide is saved with its sent row at amount 0; the amount grows as
                // its records 42 arrive.
                exige(ge.SalvaGuia());
                const TEmpresa& e = ge.Empresa();
                // Prefixing "0" makes an empty registration parse as 0 instead of making
                // std::stoll throw.
                exige(p.IncluiEmpresaEnvio(r.Protocolo, e.TipoInscricao, ge.DataRecolhimento, ge.LinhaDigitavel, 0,
                                           e.RazaoSocial, std::stoll("0" + e.Inscricao), dataEnvio));
                // Each employer guide starts its own running total.
                totalEmpresa = 0;
                break;
            }
            case 40: guia.LeTrabalhador(l); break;
            case 42: {
                guia.LeValores(l);
                // A record 42 completes the worker guide begun by the record 40 before it.
                exige(gt.SalvaGuia());
                const ChaveVinculo& c = gt.Vinculo().Chave;
                const int64_t total = TotalRegistro42(l);
                exige(p.IncluiEmpregadoEnvio(r.Protocolo, c.TipoInscricao, total / 100.0, gt.Vinculo().Movimentacao,
                                             gt.Vinculo().DataMovimentacao, gt.Trabalhador().Nome, c.Inscricao, c.Pis,
                                             c.Categoria, c.Admissao, dataEnvio));
                // Totals stay in cents until they are stored. Example: two records 42 summing
                // 150000 and 25050 cents rewrite the employer row at 1500.00 and then at 1750.50.
                totalEmpresa += total;
                const TEmpresa& e = ge.Empresa();
                // The employer row is rewritten after every worker, so it holds the total of the
                // workers read so far.
                exige(p.AlteraEmpresaEnvio(r.Protocolo, e.TipoInscricao, ge.DataRecolhimento, ge.LinhaDigitavel,
                                           totalEmpresa / 100.0, e.RazaoSocial, std::stoll("0" + e.Inscricao),
                                           dataEnvio));
                break;
            }
            default: break;
            }
        }
        // Runs inside the transaction, so an exception it throws is caught below and rolls
        // everything back.
        if (AntesDoCommit) AntesDoCommit();
        t.Commit();
        return true;
    } catch (const EBancoDados& e) {
        RegistraFalhaBanco(e);
        falha = e.what();
    } catch (const std::exception& e) {
        // Any other exception is logged under its type and ends the same way as a database
        // failure.
        RegistraErroLog(e.what(), NomeTipoErro(e));
        falha = e.what();
    }
    try {
        // A failure of the rollback itself is only logged, since the outcome is already a
        // recording failure.
        if (db_.InTransaction()) db_.Rollback();
    } catch (const EBancoDados& e) {
        RegistraFalhaBanco(e);
    }
    // Logged so that the protocol number of a file already sent is not lost along with the
    // rolled-back rows.
    RegistraErroLog("Arquivo retransmitido com o protocolo " + r.Protocolo + " sem a gravação local: " + falha,
                    "RetransmissaoSemGravacao");
    r.desfecho = D::GravacaoFalhou;
    r.Codigo = "0537";
    r.Substituicoes = {r.Protocolo, falha};
    return false;
}

}  // namespace quil
