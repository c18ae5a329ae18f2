/*
 * Builds the resend-request list from the screen's fields, then writes, sends and records the
 * request. TFormReenvio::Valida runs the field checks in order and leaves campo on the field that
 * failed; Inclui reuses Valida, builds a TGuiaReenvio and clears the fields. Solicita checks the
 * responsible party, the list and the certificate, then calls gerarArquivo. gerarArquivo writes
 * the lines from Linhas to a .VRN file with its .VR1 code, sends it, and on success records the
 * protocol and one row per guide in a single transaction.
 */
#include "guides/TSolicitacaoReenvio.h"

#include <filesystem>
#include <fstream>

#include "core/CodigoPagina.h"
#include "core/Formatacao.h"
#include "core/TAplicacao.h"
#include "core/TMensagens.h"
#include "core/TUtilitarios.h"
#include "core/Validacao.h"
#include "guides/CodigoBarras.h"
#include "registry/TInconsistencia.h"
#include "registry/TResponsavel.h"
#include "transmission/IConectividade.h"
#include "transmission/TCertificado.h"
#include "transmission/TProtocolo.h"
#include "transmission/TRetornoConectividade.h"

namespace quil {

namespace fs = std::filesystem;

namespace {

// Keeps only '0'..'9', so "12.345.678/0001-95" gives "12345678000195"; input without digits gives
// "".
std::string SoOsDigitos(std::string_view s) {
    std::string r;
    for (char c : s)
        if (c >= '0' && c <= '9') r += c;
    return r;
}

// Left-pads with zeros, e.g. Zeros(7, 6) gives "000007"; a longer number is not cut, so it would
// widen a fixed-width line.
std::string Zeros(int64_t n, size_t largura) {
    std::string s = std::to_string(n);
    if (s.size() < largura) s.insert(0, largura - s.size(), '0');
    return s;
}

std::string Data8(TDateTime d) { return FormataDataHora("ddmmyyyy", d); }

}  // namespace

// LinhaDigitavel has blanks between its eight fields, so stripping them leaves the 48 digits that
// Valida compares with the joined Barras.
std::string TGuiaReenvio::Digitos() const { return SoOsDigitos(LinhaDigitavel); }

// ---------------------------------------------------------------- the list

std::string TFormReenvio::Valida(int& campo) const {
    // campo is moved ahead of each group of checks, so an early return leaves it on the field
    // whose check failed.
    campo = cTipo;
    if (TipoInscricao != kTipoInscricaoCNPJ && TipoInscricao != kTipoInscricaoCEI) return "0239";
    campo = cInscricao;
    const std::string numero = SoOsDigitos(Inscricao);
    if (numero.empty()) return "0240";
    // The size test runs first, so std::stoll is never handed a number longer than 14 digits.
    if (numero.size() > 14 || !ValidaInscricao(TipoInscricao, std::stoll(numero)))
        return TipoInscricao == kTipoInscricaoCNPJ ? "0021" : "0018";
    campo = cData;
    const TDateTime data = TextoParaData(DataPagamento);
    if (DataPagamento.empty() || EhNullDate(data) || ProblemaData(data) != 0) return "0063";
    for (int k = 0; k < 8; ++k) {
        campo = cBarras1 + k;
        // Even indexes hold 11-digit blocks and odd indexes their one check digit: 4×11 + 4×1 = 48
        // digits.
        const size_t tamanho = k % 2 == 0 ? 11 : 1;
        if (Barras[k].empty()) return "0241";
        if (Barras[k].size() != tamanho || !SoDigitos(Barras[k])) return "0241";
    }
    campo = cBarras1;
    std::string barras;
    for (int k = 0; k < 8; k += 2) barras += Barras[k];
    // The four blocks joined without their check digits make 44 digits; they are tested before any
    // check digit is compared, and both failures give "0242".
    if (TodosZeros(barras, 44)) return "0242";
    for (int k = 0; k < 8; k += 2)
        if (Modulo11(Barras[k]) != Barras[k + 1]) {
            campo = cBarras1 + k + 1;
            return "0242";
        }
    std::string linha;
    for (const std::string& b : Barras) linha += b;
    // A duplicate is found by comparing all 48 digits with each listed guide's Digitos, since
    // LinhaDigitavel stores blanks.
    for (const TGuiaReenvio& g : Lista)
        if (g.Digitos() == linha) return "0471";
    return "";
}

std::string TFormReenvio::Inclui(int& campo) {
    const std::string codigo = Valida(campo);
    if (!codigo.empty()) return codigo;
    TGuiaReenvio g;
    g.TipoInscricao = TipoInscricao;
    // Valida already proved 1 to 14 digits here, so std::stoll cannot fail.
    g.Inscricao = std::stoll(SoOsDigitos(Inscricao));
    g.InscricaoTela = FormataInscricao(TipoInscricao, g.Inscricao);
    g.DataPagamento = TextoParaData(DataPagamento);
    // Eight fields joined by single blanks give 44 + 4 + 7 = 55 characters; only the even blocks
    // go to CodigoBarras, giving 44.
    for (int k = 0; k < 8; ++k) {
        if (k) g.LinhaDigitavel += ' ';
        g.LinhaDigitavel += Barras[k];
        if (k % 2 == 0) g.CodigoBarras += Barras[k];
    }
    Lista.push_back(std::move(g));
    // The fields are cleared and the focus returns to the type, ready for the next guide.
    LimparCampos();
    campo = cTipo;
    return "";
}

void TFormReenvio::LimparCampos() {
    TipoInscricao = 0;
    Inscricao.clear();
    DataPagamento.clear();
    for (auto& b : Barras) b.clear();
}

// ---------------------------------------------------------------- the request

TSolicitacaoReenvio::TSolicitacaoReenvio(TIbxUtils& db, IConectividade& conectividade)
    : TNegocio(db), conectividade_(conectividade) {}

TSolicitacaoReenvio::~TSolicitacaoReenvio() = default;

std::vector<std::string> TSolicitacaoReenvio::Linhas(const std::vector<TGuiaReenvio>& lista, TDateTime servidor,
                                                     int tipo, int64_t inscricao, const std::string& nome) {
    std::vector<std::string> l;
    // Header start: "0" + 8-digit date + "02FGTS" + 1-digit type + 14-digit number is 30
    // characters; the 24-character name brings it to 54.
    std::string h = "0" + Data8(servidor) + "02FGTS" + std::to_string(tipo) + Zeros(inscricao, 14);
    std::string n = Utf8ParaWin1252(nome);
    // The converted name is cut or blank-padded to exactly 24 bytes.
    n.resize(24, ' ');
    h += n;
    // The checksum covers exactly those first 54 bytes; the 17-character timestamp plus the
    // 13-digit sum form the 30-character identifier at offset 54, and "000001" ends the
    // 90-character line.
    unsigned soma = 0;
    for (unsigned char c : h) soma += c;
    h += FormataDataHora("yyyymmddhhnnsszzz", servidor) + Zeros(soma % 65536, 13) + "000001";
    l.push_back(h);
    int numero = 1;
    for (const TGuiaReenvio& g : lista)
        l.push_back("1" + std::to_string(g.TipoInscricao) + Zeros(g.Inscricao, 14) + Data8(g.DataPagamento) +
                    g.CodigoBarras + std::string(16, ' ') + Zeros(++numero, 6));
    // Trailer: 1 + 8 + 75 + 6 = 90 characters; its sequence is the guide count plus 2.
    l.push_back("9" + Zeros(static_cast<int64_t>(lista.size()), 8) + std::string(75, ' ') + Zeros(++numero, 6));
    return l;
}

bool TSolicitacaoReenvio::Solicita(const std::vector<TGuiaReenvio>& lista, const std::function<void()>& antesDeGerar) {
    LimpaCodigoMensagem();
    TResponsavel r(BD());
    // A responsible party that fails to load gives "0144" before the list is even looked at.
    if (!r.CarregaResponsavel()) {
        DefineCodigoMensagem("0144");
        return false;
    }
    if (lista.empty()) {
        DefineCodigoMensagem("0088");
        return false;
    }
    std::string codigo;
    if (!TCertificado::Confere(conectividade_, r.TipoInscricao, r.NumeroInscricao(), codigo)) {
        DefineCodigoMensagem(codigo);
        return false;
    }
    // The callback runs only after every check passed; a failure returns before it.
    if (antesDeGerar) antesDeGerar();
    return gerarArquivo(lista);
}

bool TSolicitacaoReenvio::gerarArquivo(const std::vector<TGuiaReenvio>& lista) {
    LimpaCodigoMensagem();
    Erro.clear();
    RetornoEnvio = -1;
    TIbxUtils& db = BD();
    TResponsavel responsavel(db);
    if (!responsavel.CarregaResponsavel() || responsavel.TipoInscricao == 0) {
        // With TipoInscricao 0 or a failed load, the code depends on the responsible party's
        // message: none gives "0523", otherwise "0144".
        DefineCodigoMensagem(responsavel.CodigoMensagem().empty() ? "0523" : "0144");
        return false;
    }
    const std::string pasta = PastaTemp.empty() ? TAplicacao::Instancia().Pastas().Temp() : PastaTemp;
    std::error_code ec;
    fs::create_directories(pasta, ec);
    // Errors from create_directories are ignored; only whether the folder exists afterwards
    // decides.
    if (!fs::is_directory(pasta)) {
        Erro = "Não foi possível criar o diretório temporário (" + pasta + ")";
        DefineCodigoMensagem("0173");
        return false;
    }
    const std::string base = (fs::path(pasta) / ("QUILRE" + FormataDataHora("yyyymmddhhnnss", Agora()))).string();
    // The request files never stay behind, whatever happens.
    struct Apaga {
        std::string base;
        ~Apaga() {
            std::error_code e;
            fs::remove(base + ".VRN", e);
            fs::remove(base + ".VR1", e);
        }
    } apaga{base};
    bool resultado = false;
    try {
        const TDateTime servidor = AgoraServidor(db, true);
        const auto linhas = Linhas(lista, servidor, responsavel.TipoInscricao, responsavel.NumeroInscricao(),
                                   responsavel.RazaoSocial);
        {
            std::ofstream f(base + ".VRN", std::ios::binary | std::ios::trunc);
            for (const std::string& l : linhas) f << l << "\r\n";
            f.close();
            // The stream is closed before its state is read, so a write that fails only on flush
            // is still caught.
            if (!f) throw std::runtime_error("Não foi possível gravar o arquivo " + base + ".VRN.");
        }
        if (!TProtocolo::GravaCodigoVerificacao(base))
            throw std::runtime_error("Não foi possível gravar o arquivo " + base + ".VR1.");
        std::string certificado;
        // A nonzero return leaves the certificate empty, and the protocol is still recorded.
        if (conectividade_.ObterInfoCertQUIL(certificado) != 0) certificado.clear();

        // Test mode sends nothing: return 0 and a protocol built from "123456" plus a timestamp
        // still pass through the same Envio interpretation.
        if (TAplicacao::Instancia().Configuracao().ModoTeste()) {
            RetornoEnvio = 0;
            NumeroProtocolo = "123456" + FormataDataHora("yyyymmddhhnnsszzz", Agora());
            DataEnvio = FormataDataHora("dd/mm/yyyy hh:nn:ss", Agora());
        } else {
            RetornoEnvio = conectividade_.EnviarQUIL(base + ".VRN", DataEnvio, NumeroProtocolo, "GEP", SistemaQuil);
        }
        const TResultadoEnvio envio = TRetornoConectividade::Envio(RetornoEnvio, NumeroProtocolo, DataEnvio);
        if (!envio.Enviado) {
            DefineCodigoMensagem(envio.Codigo);
            // Returns 10 and 0 are not recorded as inconsistencies; every other failed send is.
            if (RetornoEnvio != 10 && RetornoEnvio != 0) {
                // The failed send is kept for the report, under the request's file kind.
                TInconsistencia inc(db);
                auto r = db.Query("SELECT NU_ARQUIVO FROM QMDTBT12_TIPO_ARQUIVO WHERE DE_ARQUIVO = ?",
                                  {std::string(kDescricaoReenvio)});
                // The message number is envio.Codigo as an integer, or the raw return when Codigo
                // is empty.
                inc.NumeroMensagem = envio.Codigo.empty() ? RetornoEnvio : ParaInteiro(envio.Codigo);
                // The file kind is looked up by the request's description; without a row it falls
                // back to tpReenvio.
                inc.NumeroArquivoErro = r->IsEmpty() ? tpReenvio : r->Field(0).AsInteger();
                inc.ConteudoCampo = DataEnvio;
                TOrigemInconsistencia o;
                o.tipoEmpresa = std::to_string(responsavel.TipoInscricao);
                o.inscricaoEmpresa = std::to_string(responsavel.NumeroInscricao());
                inc.DefineOrigem(o);
                inc.Inclui(nullptr);
            }
            return false;
        }
        NumeroProtocolo = envio.Protocolo;
        // The protocol and its rows go together: a request recorded without its guides would
        // not say what was asked.
        TTransacao transacao(db);
        TProtocolo p(db);
        p.CodigoProtocolo = NumeroProtocolo;
        p.DataEnvioProtocolo = envio.DataEnvio;
        p.DescricaoArquivo = kDescricaoReenvio;
        p.NumeroTipoArquivo = tpReenvio;
        // Offset 54, length 30 is the header's timestamp-plus-checksum identifier.
        p.IdentificadorArquivo = linhas[0].substr(54, 30);
        p.CertificadoDigital = certificado;
        if (!p.Inclui()) throw std::runtime_error("gravação do protocolo " + NumeroProtocolo);
        // i numbers the guides 1..n as NU_ENVIO_EMPRESA, and the stored code is the 48-digit line,
        // not the 44-digit barcode.
        int i = 0;
        for (const TGuiaReenvio& g : lista)
            db.ExecSQL("INSERT INTO QMDTBG15_ENVIO_EMPRESA (CO_PROTOCOLO, DT_ENVIO_PROTOCOLO, NU_TIPO_INSCRICAO_ENVIO, "
                       "NU_INSCRICAO_ENVIO, NU_ENVIO_EMPRESA, CO_BARRAS_ENVIO_EMPRESA, DT_RECOLHIMENTO_ENVIO_EMPRESA) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?)",
                       {NumeroProtocolo, Parametro::DataHora(envio.DataEnvio), g.TipoInscricao,
                        static_cast<long long>(g.Inscricao), ++i, g.Digitos(), Parametro::Data(g.DataPagamento)});
        // Any throw before this line skips Commit, so the protocol and its rows are never
        // committed apart.
        transacao.Commit();
        resultado = true;
    } catch (const EBancoDados& e) {
        RegistraFalhaBanco(e);
        Erro = e.what();
        DefineCodigoMensagem("0144");
    } catch (const std::exception& e) {
        RegistraErroLog(e.what(), NomeTipoErro(e));
        Erro = e.what();
        DefineCodigoMensagem("0173");
    }
    return resultado;
}

}  // namespace quil
