/*
 * Writes, sends and records a request for termination balances of a list of workers. The
 * constructor reads the responsible party once. GeraSolicitacao turns records of code "40" into
 * workers, then builds 67-character lines: a header, an employer line each time the employer
 * changes, one line per worker, and a trailer. It writes the .VR1 companion and the .VRN file,
 * sends them as "GES", and records the protocol with its employers and workers in one transaction.
 * The outcome stays in CodigoMensagem, which Mostra shows with the "SS" prefix.
 */
#include "guides/TSolicitacaoSaldoRecisorio.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "core/Formatacao.h"
#include "core/TAmbiente.h"
#include "core/TMensagens.h"
#include "core/TUtilitarios.h"
#include "core/Validacao.h"
#include "registry/TResponsavel.h"
#include "transmission/IConectividade.h"
#include "transmission/TCertificado.h"
#include "transmission/TProtocolo.h"
#include "transmission/TRetornoConectividade.h"

namespace quil {

namespace fs = std::filesystem;
using solicitacao_saldo::kTamanhoLinha;

namespace {

// Negatives become 0, and only the last largura digits are kept, so ComZeros(1234567, 6) gives
// "234567" and every field keeps its width.
std::string ComZeros(int64_t n, size_t largura) {
    std::string s = std::to_string(n < 0 ? 0 : n);
    if (s.size() < largura) s.insert(0, largura - s.size(), '0');
    return s.substr(s.size() - largura);
}

std::string Sequencia(size_t linha) { return ComZeros(static_cast<int64_t>(linha), 6); }

// Empty or longer than 18 characters gives 0, which keeps std::stoll within int64_t.
int64_t Numero(std::string_view s) {
    const std::string d = Digitos(s);
    if (d.empty() || d.size() > 18) return 0;
    return std::stoll(d);
}

}  // namespace

TSolicitacaoSaldoRecisorio::TSolicitacaoSaldoRecisorio(TIbxUtils& db, IConectividade& conectividade)
    : TArquivo(db), conectividade_(conectividade) {
    PrefixoMensagem = "SS";
    TResponsavel r(db);
    // The load result is not checked; the type and number are kept as the call left them.
    r.CarregaResponsavel();
    tipoResponsavel_ = r.TipoInscricao;
    inscricaoResponsavel_ = r.NumeroInscricao();
}

TSolicitacaoSaldoRecisorio::~TSolicitacaoSaldoRecisorio() = default;

std::string TSolicitacaoSaldoRecisorio::IdentificadorArquivo(const std::string& inicio, TDateTime agora) {
    unsigned soma = 0;
    // The header start is 31 characters (1 + 1 + 14 + 8 + 6 + 1), so the sum covers all of it; the
    // 17-character timestamp plus 13 digits make a 30-character identifier.
    for (size_t i = 0; i < inicio.size() && i < 31; ++i) soma += static_cast<unsigned char>(inicio[i]);
    return FormataDataHora("yyyymmddhhnnsszzz", agora) + ComZeros(soma % 65536, 13);
}

bool TSolicitacaoSaldoRecisorio::GeraSolicitacao(const std::vector<TRegRegistro>& registros) {
    std::vector<TTrabalhadorSolicitado> lista;
    for (const TRegRegistro& r : registros) {
        // Only code "40" records become workers, in input order, so the employer grouping below
        // follows that order.
        if (r.CodigoRegistro != "40") continue;
        TTrabalhadorSolicitado t;
        t.TipoInscricao = static_cast<int>(Numero(r.TipoInscricao));
        t.Inscricao = Numero(r.Inscricao);
        t.RazaoSocial = std::string(Apara(r.Nome));
        t.Pis = Numero(r.Pis);
        t.Categoria = static_cast<int>(Numero(r.Categoria));
        t.Admissao = TextoParaData(r.DataAdmissao);
        t.Nome = std::string(Apara(r.NomeEmpregado));
        lista.push_back(std::move(t));
    }
    return GeraSolicitacao(lista);
}

bool TSolicitacaoSaldoRecisorio::GeraSolicitacao(const std::vector<TTrabalhadorSolicitado>& lista) {
    LimpaCodigoMensagem();
    PrefixoMensagem = "SS";
    // Every output is reset first, so a failed call leaves nothing from an earlier one.
    LinhasEnviadas.clear();
    Identificador.clear();
    NumeroProtocolo.clear();
    DataEnvio = NullDate;
    ProtocoloRegistrado = false;
    Empregadores = 0;
    if (lista.empty()) {
        DefineCodigoMensagem("0116");
        return false;
    }
    std::string codigo;
    if (!TCertificado::Confere(conectividade_, tipoResponsavel_, inscricaoResponsavel_, codigo)) {
        DefineCodigoMensagem(codigo);
        return false;
    }
    std::string pasta = PastaTroca;
    if (pasta.empty()) pasta = TAmbiente::PastaTroca(codigo);
    std::error_code ec;
    if (pasta.empty() || (fs::create_directories(pasta, ec), !fs::is_directory(pasta, ec))) {
        // TAmbiente::PastaTroca may have set codigo; that code is used, otherwise "0227".
        DefineCodigoMensagem(codigo.empty() ? "0227" : codigo);
        return false;
    }
    const std::string base = (fs::path(pasta) / solicitacao_saldo::kNomeArquivo).string();
    struct Apaga {
        std::string base;
        ~Apaga() {
            std::error_code e;
            fs::remove(base + ".VRN", e);
            fs::remove(base + ".VR1", e);
        }
    } apaga{base};

    // Lines.
    const TDateTime agora = AgoraServidor(BD(), true);
    std::string cabecalho = "0" + std::to_string(tipoResponsavel_) + ComZeros(inscricaoResponsavel_, 14) +
                            FormataDataHora("ddmmyyyy", agora) + std::string(6, ' ') + "1";
    Identificador = IdentificadorArquivo(cabecalho, agora);
    // Header length: 31 + 30 + 6 = 67; the employer, worker and trailer lines below also add up to
    // 67.
    cabecalho += Identificador + "000001";
    LinhasEnviadas.push_back(cabecalho);
    int tipoAnterior = -1;
    int64_t inscricaoAnterior = -1;
    for (const TTrabalhadorSolicitado& t : lista) {
        // An employer line is added only when type or number differs from the previous worker's,
        // so an ungrouped list repeats employers and Empregadores counts every repeat.
        if (t.TipoInscricao != tipoAnterior || t.Inscricao != inscricaoAnterior) {
            LinhasEnviadas.push_back("1" + std::to_string(t.TipoInscricao) + ComZeros(t.Inscricao, 14) +
                                     std::string(10, ' ') + "1" + std::string(34, ' ') +
                                     Sequencia(LinhasEnviadas.size() + 1));
            ++Empregadores;
            tipoAnterior = t.TipoInscricao;
            inscricaoAnterior = t.Inscricao;
        }
        LinhasEnviadas.push_back("2" + std::to_string(t.TipoInscricao) + ComZeros(t.Inscricao, 14) +
                                 ComZeros(t.Pis, 11) + ComZeros(t.Categoria, 2) +
                                 FormataDataHora("ddmmyyyy", t.Admissao) + std::string(24, ' ') +
                                 Sequencia(LinhasEnviadas.size() + 1));
    }
    LinhasEnviadas.push_back("9" + ComZeros(Empregadores, 6) + std::string(54, ' ') +
                             Sequencia(LinhasEnviadas.size() + 1));
    for (const std::string& l : LinhasEnviadas)
        if (l.size() != kTamanhoLinha) throw std::logic_error("linha da solicitação de saldo com tamanho errado");

    // The companion first, its code from its own time; then the request itself.
    {
        std::ofstream(base + ".VR1", std::ios::binary | std::ios::trunc).close();
        // The .VR1 is first created empty, its code is taken from that empty file, and then it is
        // rewritten holding that code.
        const std::string verificacao = TProtocolo::CodigoVerificacao(base + ".VR1");
        std::ofstream vr1(base + ".VR1", std::ios::binary | std::ios::trunc);
        vr1 << verificacao << "\r\n";
        std::ofstream vrn(NomeArquivo = base + ".VRN", std::ios::binary | std::ios::trunc);
        for (const std::string& l : LinhasEnviadas) vrn << l << "\r\n";
        vr1.close();
        vrn.close();
        // An empty code or any stream failure after close gives "0227".
        if (verificacao.empty() || !vr1 || !vrn) {
            DefineCodigoMensagem("0227");
            return false;
        }
    }

    std::string dataTexto, protocolo;
    const int32_t retorno = conectividade_.EnviarQUIL(NomeArquivo, dataTexto, protocolo, "GES", SistemaQuil);
    const TResultadoEnvio envio = TRetornoConectividade::Envio(retorno, protocolo, dataTexto, true);
    if (!envio.Enviado) {
        DefineCodigoMensagem(envio.Codigo);
        return false;
    }
    NumeroProtocolo = envio.Protocolo;
    DataEnvio = envio.DataEnvio;

    // The protocol with its employers and workers, all or nothing.
    TIbxUtils& db = BD();
    try {
        TTransacao t(db);
        TProtocolo p(db);
        p.NumeroTipoArquivo = tpSolicitacaoSaldo;
        p.DescricaoArquivo = solicitacao_saldo::kDescricao;
        p.CodigoProtocolo = NumeroProtocolo;
        p.DataEnvioProtocolo = DataEnvio;
        p.IdentificadorArquivo = Identificador;
        std::string certificado;
        if (conectividade_.ObterInfoCertQUIL(certificado) == 0) p.CertificadoDigital = certificado;
        bool ok = p.Inclui();
        tipoAnterior = -1;
        inscricaoAnterior = -1;
        for (const TTrabalhadorSolicitado& w : lista) {
            // Once an insert fails, the rest are skipped and the throw below abandons the
            // transaction before Commit.
            if (!ok) break;
            if (w.TipoInscricao != tipoAnterior || w.Inscricao != inscricaoAnterior) {
                ok = p.IncluiEmpresaEnvio(NumeroProtocolo, w.TipoInscricao, NullDate, "", 0, w.RazaoSocial, w.Inscricao,
                                          DataEnvio);
                tipoAnterior = w.TipoInscricao;
                inscricaoAnterior = w.Inscricao;
            }
            ok = ok && p.IncluiEmpregadoEnvio(NumeroProtocolo, w.TipoInscricao, 0, "", NullDate, w.Nome, w.Inscricao,
                                              w.Pis, w.Categoria, w.Admissao, DataEnvio);
        }
        if (!ok) throw EBancoDados("registro do protocolo da solicitação de saldo");
        // The hook runs inside the transaction, just before Commit.
        if (AntesDoCommit) AntesDoCommit();
        t.Commit();
        ProtocoloRegistrado = true;
        DefineCodigoMensagem("0005");
    } catch (const EBancoDados& e) {
        // Sent all the same: the user must keep the number, since nothing here records it.
        RegistraFalhaBanco(e);
        RegistraErroLog("Solicitação de saldo enviada com o protocolo " + NumeroProtocolo +
                            " sem o registro local do protocolo",
                        "ProtocoloNaoRegistrado");
        // The function still returns true: the request was sent, and Mostra shows "0528" with
        // NumeroProtocolo.
        DefineCodigoMensagem("0528");
    }
    // True means sent; ProtocoloRegistrado tells whether it was also recorded.
    return true;
}

void TSolicitacaoSaldoRecisorio::Mostra() const {
    const std::string& c = CodigoMensagem();
    // Empty code shows nothing; "0005" is informational, "0528" carries the protocol number, and
    // any other code is shown as an error.
    if (c.empty()) return;
    if (c == "0005") MostraMensagem("SS0005", mtInformacao, kBotoesOK, mbOK);
    else if (c == "0528") MostraMensagem("SS0528", mtErro, kBotoesOK, mbOK, NumeroProtocolo);
    else MostraMensagem("SS" + c, mtErro, kBotoesOK, mbOK);
}

}  // namespace quil
