/*
 * Builds, records and sends the termination file from the open links (IC_ESTADO_MOVIMENTO 1).
 * Processa reads its inputs first, then inside one transaction writes the records in memory in
 * order: header 00, and for each employer a 10, per link a 40, 42 and complements 44 to 46, and an
 * 80 closing the employer, and finally a 90. Each record is read back by TArqGuia into the stored
 * guides and mirrored in a provisional protocol, whose line and barcode fields are replaced when
 * the employer closes. The file is then written, sent, and only after a successful send is the
 * protocol confirmed, the links closed and the transaction committed. A sent file whose commit
 * fails is kept and its protocol stored on its own.
 */
#include "guides/TArqRescisorio.h"

#include <filesystem>
#include <fstream>
#include <map>

#include "calculation/TCalculoVinculos.h"
#include "core/Formatacao.h"
#include "core/TAplicacao.h"
#include "core/TEsquema.h"
#include "core/TMensagens.h"
#include "core/TUtilitarios.h"
#include "files/LeiauteRescisorio.h"
#include "guides/CodigoBarras.h"
#include "guides/TArqGuia.h"
#include "guides/TGuiaEmpresa.h"
#include "guides/TGuiaTrabalhador.h"
#include "registry/TResponsavel.h"
#include "registry/TTabelasReferencia.h"
#include "transmission/IConectividade.h"
#include "transmission/TProtocolo.h"

namespace quil {

namespace fs = std::filesystem;
namespace rs = rescisorio;

namespace {

// Ends the file at the first finding; the finding itself is already recorded.
struct TAbortaArquivo {};

// Strips blanks from both ends only; other whitespace stays.
std::string Aparado(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    return s.substr(i);
}

// A null column or a value of zero or less becomes empty text, so a CEP of 0 is written as blank
// rather than "0".
std::string NumeroTexto(const TCampo& c) {
    if (c.IsNull()) return {};
    const int64_t n = c.AsInt64();
    return n > 0 ? std::to_string(n) : std::string();
}

// Pads on the left up to the width and never truncates: ComZeros(42, 4) gives "0042", and a longer
// number is returned whole.
std::string ComZeros(int64_t n, size_t largura) {
    std::string s = std::to_string(n);
    if (s.size() < largura) s.insert(0, largura - s.size(), '0');
    return s;
}

// "dd/mm/yyyy HH:NN:SS" as the component answers it; NullDate when it is not that.
TDateTime LeDataEnvio(const std::string& texto) {
    // The time fields start at 0 so that a date-only answer (3 fields read) encodes midnight.
    int d, m, a, h = 0, n = 0, s = 0;
    char resto;
    const int lidos = std::sscanf(texto.c_str(), "%2d/%2d/%4d %2d:%2d:%2d%c", &d, &m, &a, &h, &n, &s, &resto);
    // Seven fields read means text follows the seconds, so the whole answer is rejected; 4 or 5
    // fields are rejected too.
    if (lidos != 3 && lidos != 6) return NullDate;
    if (!DataValida(a, m, d) || h < 0 || h > 23 || n < 0 || n > 59 || s < 0 || s > 59) return NullDate;
    return EncodeDate(a, m, d) + EncodeTime(h, n, s);
}

// One row per open link; the LEFT JOINs keep a link even with no termination, employer or worker
// row, and QT_406 counts its type 406 alterations. The ORDER BY puts each employer's links
// together, which Processa needs because it opens a new employer record whenever the key changes.
const char* const kSqlVinculos =
    "SELECT V.NU_TIPO_INSO_EMPRA, V.NU_INSCRICAO, V.NU_PIS, V.NU_CATEGORIA, V.DT_ADMISSAO_VINCULO, "
    "V.NU_TIPO_INSO_TMDR, V.NU_INSCRICAO_TMDR, V.CO_MOVIMENTACAO, V.CO_CBO, V.CO_SAQUE, V.DT_OPCAO, "
    "V.IC_AVISO_PREVIO, V.DT_INICIO_AVISO_PRVO, V.IC_REPOSICAO_VAGAS, V.QT_HORAS_TRBS_SMNA, "
    "V.DT_MOVIMENTACAO_VINCULO, V.NU_BANCO_CONTA, V.NU_AGENCIA_CONTA, V.NU_CONTA_BANCARIA, "
    "T.NO_EMPREGADO, T.NU_GRAU_INSTRUCAO, T.NU_CTPS, T.NU_SERIE_CTPS, T.IC_SEXO, T.DT_NASCIMENTO, "
    "T.NU_INSCRICAO_CPF, R.DT_DISSIDIO, R.VR_DISSIDIO, R.VR_REMUNERACAO_ANTERIOR_RSCSO, "
    "R.VR_REMUNERACAO_RESCISAO, R.VR_AVISO_PREVIO, R.IC_TIPO_PNSO_ALMNA, R.VR_PENSAO_ALMNA, "
    "E.NO_RAZAO_SOCIAL, E.DE_LOGRADOURO, E.NO_BAIRRO, E.NO_LOCALIDADE, E.SG_UF, E.NU_CEP, E.NU_DDD, "
    "E.NU_TELEFONE, E.NU_IBGE, E.NU_INSS, E.NU_SIMPLES, "
    "(SELECT COUNT(*) FROM QMDTBG05_ALTERACAO_CADASTRAL A WHERE A.NU_TIPO_INSO_EMPRA = V.NU_TIPO_INSO_EMPRA "
    "AND A.NU_INSCRICAO = V.NU_INSCRICAO AND A.NU_PIS = V.NU_PIS AND A.NU_CATEGORIA = V.NU_CATEGORIA "
    "AND A.DT_ADMISSAO_VINCULO = V.DT_ADMISSAO_VINCULO AND A.NU_TIPO_ALTERACAO = 406) AS QT_406 "
    "FROM QMDTBG04_VINCULO_EMPREGATICIO V "
    "LEFT JOIN QMDTBG06_INFORMACAO_RESCISAO R ON R.NU_TIPO_INSO_EMPRA = V.NU_TIPO_INSO_EMPRA "
    "AND R.NU_INSCRICAO = V.NU_INSCRICAO AND R.NU_PIS = V.NU_PIS AND R.NU_CATEGORIA = V.NU_CATEGORIA "
    "AND R.DT_ADMISSAO_VINCULO = V.DT_ADMISSAO_VINCULO "
    "LEFT JOIN QMDTBG02_EMPRESA E ON E.NU_TIPO_INSO_EMPRA = V.NU_TIPO_INSO_EMPRA AND E.NU_INSCRICAO = V.NU_INSCRICAO "
    "LEFT JOIN QMDTBG03_EMPREGADO T ON T.NU_PIS = V.NU_PIS "
    "WHERE V.IC_ESTADO_MOVIMENTO = 1 "
    "ORDER BY V.NU_TIPO_INSO_EMPRA, V.NU_INSCRICAO, V.NU_PIS, V.DT_ADMISSAO_VINCULO, V.NU_CATEGORIA";

// Complement rows of the participating links, in competence order within each kind.
const char* const kSqlComplementos =
    "SELECT C.NU_TIPO_INSO_EMPRA, C.NU_INSCRICAO, C.NU_PIS, C.NU_CATEGORIA, C.DT_ADMISSAO_VINCULO, "
    "C.NU_COMPLEMENTO, C.AA_COMPETENCIA, C.MM_COMPETENCIA, C.VR_REMUNERACAO "
    "FROM QMDTBG07_COMPLEMENTO_SALDO C JOIN QMDTBG04_VINCULO_EMPREGATICIO V ON "
    "V.NU_TIPO_INSO_EMPRA = C.NU_TIPO_INSO_EMPRA AND V.NU_INSCRICAO = C.NU_INSCRICAO AND V.NU_PIS = C.NU_PIS "
    "AND V.NU_CATEGORIA = C.NU_CATEGORIA AND V.DT_ADMISSAO_VINCULO = C.DT_ADMISSAO_VINCULO "
    "WHERE V.IC_ESTADO_MOVIMENTO = 1 AND C.NU_COMPLEMENTO BETWEEN 1 AND 3 "
    "ORDER BY C.NU_TIPO_INSO_EMPRA, C.NU_INSCRICAO, C.NU_PIS, C.DT_ADMISSAO_VINCULO, C.NU_CATEGORIA, "
    "C.NU_COMPLEMENTO, C.AA_COMPETENCIA, C.MM_COMPETENCIA";

// One row of the links query: the link key, the worker and employer data for the layout, and
// whether any termination column was filled.
struct TLinhaVinculo {
    ChaveVinculo chave;
    rs::TDadosTrabalhador dados;
    rs::TDadosEmpresa empresa;
    bool temRescisao = false;
};

}  // namespace

struct TArqRescisorio::Impl {
    explicit Impl(TIbxUtils& db) : guia(db), protocolo(db), responsavel(db) {}

    TArqGuia guia;
    TProtocolo protocolo;
    TResponsavel responsavel;
    std::string certificado;
    // The records in file order; contador counts them, so the next record's sequence number is
    // contador + 1.
    std::vector<std::string> registros;
    int contador = 0;
    rs::TTotais totaisEmpresa, totaisArquivo;
    // The employer being written.
    bool temEmpresa = false;
    rs::TDadosEmpresa empresa;
    // Position of the current employer's record 10 in registros, patched with the barcode once the
    // employer's totals are known.
    size_t indice10 = 0;
    double totalProtocoloEmpresa = 0;
    TOrigemInconsistencia origemCabecalho, origemVinculo;
};

TArqRescisorio::TArqRescisorio(TIbxUtils& db, IConectividade& conectividade)
    : TArquivo(db), impl_(std::make_unique<Impl>(db)), conectividade_(conectividade) {
    // The certificate is optional here: a non-zero answer or an exception leaves it empty and the
    // header is written without it.
    impl_->responsavel.CarregaResponsavel();
    impl_->protocolo.NumeroTipoArquivo = tpRescisao;
    std::string certificado;
    try {
        if (conectividade_.ObterInfoCertQUIL(certificado) == 0) impl_->certificado = certificado;
    } catch (const std::exception& e) {
        // The header goes without it; the closing checked the certificate before.
        RegistraErroLog(e.what(), NomeTipoErro(e));
    }
    impl_->protocolo.CertificadoDigital = impl_->certificado;
    const TConfiguracao& c = TAplicacao::Instancia().Configuracao();
    // Keeps the .VRN file after the run when the configuration's GravaArquivo is 'S'.
    ManterArquivo = c.GravaArquivo == 'S';
}

TArqRescisorio::~TArqRescisorio() = default;

void TArqRescisorio::RegistraInconsistencia(const std::string& conteudo, const std::string& registro, int linha,
                                            int mensagem, const TOrigemInconsistencia& origem) {
    TArquivo::RegistraInconsistencia(conteudo, registro, linha, mensagem, origem);
}

bool TArqRescisorio::Processa() {
    Impl& m = *impl_;
    TIbxUtils& db = BD();
    // Every output and the in-memory state are reset so that each call starts clean; RetornoEnvio
    // -1 stands for no answer from the send.
    RetornoEnvio = -1;
    DataEnvio.clear();
    NumeroProtocolo.clear();
    ProtocoloSemCommit = false;
    ArquivoMantido.clear();
    guias_.clear();
    LimpaCodigoMensagem();
    m.registros.clear();
    m.contador = 0;
    m.totaisEmpresa = m.totaisArquivo = {};
    m.temEmpresa = false;
    if (!Cursor) CriaCursor();
    NumeroArquivo = 3;
    LimpaInconsistencias();

    const TResponsavel& resp = m.responsavel;
    m.origemCabecalho = {};
    m.origemCabecalho.tipoResponsavel = std::to_string(resp.TipoInscricao);
    m.origemCabecalho.inscricaoResponsavel = resp.Inscricao;
    m.origemCabecalho.nomeResponsavel = resp.RazaoSocial;
    auto cabecalho = [&](int mensagem, const std::string& conteudo = {}) {
        RegistraInconsistencia(conteudo, "00", 0, mensagem, m.origemCabecalho);
    };

    const std::string pastaTemp = PastaTemp.empty() ? TAplicacao::Instancia().Pastas().Temp() : PastaTemp;
    std::string base;
    bool enviado = false;
    TDateTime dataEnvio = NullDate;
    bool resultado = false;

    // Whatever happens: the companion goes, the file stays only when asked to or when it was
    // sent without the local commit; the send's answer becomes a message.
    struct Final {
        TArqRescisorio& a;
        std::string& base;
        bool& enviado;
        std::function<void(int, const std::string&)> cab;
        ~Final() {
            std::error_code ec;
            if (!base.empty()) {
                if (!a.ManterArquivo && !a.ProtocoloSemCommit) fs::remove(base + ".VRN", ec);
                fs::remove(base + ".VR1", ec);
            }
            if (!enviado || a.RetornoEnvio == 0) return;
            try {
                if (a.RetornoEnvio >= 1 && a.RetornoEnvio <= 17) a.DefineCodigoMensagem(ComZeros(156 + a.RetornoEnvio, 4));
                else if (a.RetornoEnvio == 18) cab(250, std::to_string(a.RetornoEnvio));
                else a.DefineCodigoMensagem("0493");
            } catch (...) {
            }
            a.PrefixoMensagem = "FE";
        }
    } final{*this, base, enviado, cabecalho};
    PrefixoMensagem = "FE";

    IProgresso& progresso = Progresso();

    // Inputs, read before the file's transaction.
    TTabelasReferencia tabelas;
    tabelas.Carrega(db);
    // Findings raised by the calculation go against record "40" with whichever link's origin was
    // set last.
    TCalculoVinculos calculo(db, [&](int mensagem) {
        RegistraInconsistencia("", "40", 0, mensagem, m.origemVinculo);
    });
    const TDateTime pagamento = calculo.DataPagamento();
    // Without a payment date nothing is written: the run ends with "0062" before any transaction.
    if (pagamento == NullDate) {
        DefineCodigoMensagem("0062");
        return false;
    }
    std::map<ChaveVinculo, size_t> indiceEntrada;
    const auto entradas = calculo.Entradas({}, {1});
    // Maps each link key to its calculation input so that every link from the query can find its
    // own entry.
    for (size_t i = 0; i < entradas.size(); ++i) indiceEntrada[entradas[i].chave] = i;

    std::vector<TLinhaVinculo> vinculos;
    {
        auto r = db.Query(kSqlVinculos);
        vinculos.reserve(r->RecordCount());
        for (r->First(); !r->Eof(); r->Next()) {
            TLinhaVinculo v;
            v.chave = LeChaveVinculo(*r);
            rs::TDadosTrabalhador& d = v.dados;
            d.TipoInscricao = v.chave.TipoInscricao;
            d.Inscricao = v.chave.Inscricao;
            d.Pis = v.chave.Pis;
            d.Categoria = v.chave.Categoria;
            d.Admissao = v.chave.Admissao;
            d.TipoTomador = r->FieldByName("NU_TIPO_INSO_TMDR").AsInteger();
            d.InscricaoTomador = r->FieldByName("NU_INSCRICAO_TMDR").AsInt64();
            d.Movimentacao = Aparado(r->FieldByName("CO_MOVIMENTACAO").AsString());
            d.Cbo = Aparado(r->FieldByName("CO_CBO").AsString());
            d.Saque = Aparado(r->FieldByName("CO_SAQUE").AsString());
            d.Opcao = r->FieldByName("DT_OPCAO").AsDateTime();
            d.Aviso = r->FieldByName("IC_AVISO_PREVIO").AsInteger();
            d.InicioAviso = r->FieldByName("DT_INICIO_AVISO_PRVO").AsDateTime();
            d.Reposicao = Aparado(r->FieldByName("IC_REPOSICAO_VAGAS").AsString());
            d.Horas = r->FieldByName("QT_HORAS_TRBS_SMNA").AsInteger();
            d.DataMovimentacao = r->FieldByName("DT_MOVIMENTACAO_VINCULO").AsDateTime();
            d.Banco = Aparado(r->FieldByName("NU_BANCO_CONTA").AsString());
            d.Agencia = Aparado(r->FieldByName("NU_AGENCIA_CONTA").AsString());
            d.Conta = Aparado(r->FieldByName("NU_CONTA_BANCARIA").AsString());
            d.Nome = Aparado(r->FieldByName("NO_EMPREGADO").AsString());
            d.GrauInstrucao = r->FieldByName("NU_GRAU_INSTRUCAO").AsInteger();
            d.Ctps = Aparado(r->FieldByName("NU_CTPS").AsString());
            d.SerieCtps = Aparado(r->FieldByName("NU_SERIE_CTPS").AsString());
            d.Sexo = r->FieldByName("IC_SEXO").AsInteger();
            d.Nascimento = r->FieldByName("DT_NASCIMENTO").AsDateTime();
            d.Cpf = r->FieldByName("NU_INSCRICAO_CPF").AsInt64();
            // Any of the three termination columns being non-null counts as a termination; a link
            // without one is later refused with 422.
            v.temRescisao = !r->FieldByName("VR_REMUNERACAO_ANTERIOR_RSCSO").IsNull() ||
                            !r->FieldByName("IC_TIPO_PNSO_ALMNA").IsNull() || !r->FieldByName("DT_DISSIDIO").IsNull();
            d.DataDissidio = r->FieldByName("DT_DISSIDIO").AsDateTime();
            d.ValorDissidio = CentavosDoValor(r->FieldByName("VR_DISSIDIO").AsFloat());
            d.RemuneracaoAnterior = CentavosDoValor(r->FieldByName("VR_REMUNERACAO_ANTERIOR_RSCSO").AsFloat());
            d.RemuneracaoRescisao = CentavosDoValor(r->FieldByName("VR_REMUNERACAO_RESCISAO").AsFloat());
            d.AvisoPrevio = CentavosDoValor(r->FieldByName("VR_AVISO_PREVIO").AsFloat());
            d.TipoPensao = Aparado(r->FieldByName("IC_TIPO_PNSO_ALMNA").AsString());
            // An absent alimony type is written as "N".
            if (d.TipoPensao.empty()) d.TipoPensao = "N";
            d.Pensao = CentavosDoValor(r->FieldByName("VR_PENSAO_ALMNA").AsFloat());
            d.Alteracao406 = r->FieldByName("QT_406").AsInteger() > 0;
            rs::TDadosEmpresa& e = v.empresa;
            e.TipoInscricao = v.chave.TipoInscricao;
            e.Inscricao = v.chave.Inscricao;
            e.Nome = Aparado(r->FieldByName("NO_RAZAO_SOCIAL").AsString());
            e.Logradouro = Aparado(r->FieldByName("DE_LOGRADOURO").AsString());
            e.Bairro = Aparado(r->FieldByName("NO_BAIRRO").AsString());
            e.Cidade = Aparado(r->FieldByName("NO_LOCALIDADE").AsString());
            e.Uf = Aparado(r->FieldByName("SG_UF").AsString());
            e.Cep = NumeroTexto(r->FieldByName("NU_CEP"));
            e.Ddd = NumeroTexto(r->FieldByName("NU_DDD"));
            e.Telefone = NumeroTexto(r->FieldByName("NU_TELEFONE"));
            e.Cnae = NumeroTexto(r->FieldByName("NU_IBGE"));
            e.Fpas = NumeroTexto(r->FieldByName("NU_INSS"));
            e.Simples = r->FieldByName("NU_SIMPLES").AsInteger();
            vinculos.push_back(std::move(v));
        }
    }
    std::map<ChaveVinculo, std::array<std::vector<rs::TComplementoRegistro>, 3>> complementos;
    {
        auto r = db.Query(kSqlComplementos);
        for (r->First(); !r->Eof(); r->Next()) {
            const int tipo = r->FieldByName("NU_COMPLEMENTO").AsInteger();
            // Complement kinds 1 to 3, guaranteed by the query's BETWEEN, go to slots 0 to 2.
            complementos[LeChaveVinculo(*r)][tipo - 1].push_back(
                {r->FieldByName("AA_COMPETENCIA").AsInteger(), r->FieldByName("MM_COMPETENCIA").AsInteger(),
                 CentavosDoValor(r->FieldByName("VR_REMUNERACAO").AsFloat())});
        }
    }

    // No open link means no file: "0108" and return before the transaction.
    if (vinculos.empty()) {
        DefineCodigoMensagem("0108");
        return false;
    }
    // One progress step per link plus three for the protocol, header and commit steps.
    progresso.DefineMaximo(static_cast<int>(vinculos.size()) + 3);
    progresso.Etapa(1);

    // A record of the wrong length is not written: 377.
    auto escreve = [&](std::string registro) -> bool {
        // A record of the wrong length is reported with its actual length and neither counted nor
        // kept, so the sequence numbers of later records stay contiguous.
        if (registro.size() != rs::kTamanhoRegistro) {
            cabecalho(377, std::to_string(registro.size()));
            return false;
        }
        m.contador++;
        m.registros.push_back(std::move(registro));
        return true;
    };
    // On failure the given code wins, then any code already set, then "0250"; the throw ends the
    // file and Processa returns false.
    auto exige = [&](bool ok, const std::string& codigo = {}) {
        if (ok) return;
        if (!codigo.empty()) DefineCodigoMensagem(codigo);
        else if (CodigoMensagem().empty()) DefineCodigoMensagem("0250");
        throw TAbortaArquivo{};
    };
    const std::string provisoria = LinhaProvisoria();
    const TDateTime envioProvisorio = TProtocolo::DataEnvioProvisoria();
    const std::string xx = TProtocolo::kProtocoloProvisorio;

    auto fechaEmpresa = [&] {
        rs::TTotais& t = m.totaisEmpresa;
        // Example: deposit 10000 + JAM 250 + fine 4000 + contribution 0 + its fine 0 gives a guide
        // of 14250 cents, encoded with the payment date.
        const int64_t centavos = t.Deposito + t.Jam + t.Multa + t.Contribuicao + t.MultaContribuicao;
        const std::string barras = CodigoBarrasGuia(centavos, pagamento);
        std::string& r10 = m.registros[m.indice10];
        // The barcode depends on totals known only after all of the employer's links, so the
        // stored record 10 is patched in place and its length rechecked.
        rs::PoeCodigoBarras(r10, barras, DigitosVerificadores(barras));
        if (r10.size() != rs::kTamanhoRegistro) {
            cabecalho(377, std::to_string(r10.size()));
            throw TAbortaArquivo{};
        }
        const std::string linha = FormataLinhaDigitavel(barras);
        // The employer guide and its protocol row were saved with the provisional line; both now
        // receive the real one, and a failure aborts with their own message.
        exige(m.guia.GuiaEmpresa().TrocaLinhaDigitavel(provisoria, linha), m.guia.GuiaEmpresa().CodigoMensagem());
        exige(m.protocolo.AlteraEmpresaEnvio(xx, m.empresa.TipoInscricao, pagamento, linha, 0, "", m.empresa.Inscricao,
                                             envioProvisorio),
              m.protocolo.CodigoMensagem());
        // Record 80 carries the employer's totals; they are then added to the file totals and
        // reset for the next employer.
        exige(escreve(rs::Registro80(m.empresa.TipoInscricao, m.empresa.Inscricao, t, m.contador + 1)));
        m.totaisArquivo.Soma(t);
        guias_.push_back({m.empresa.TipoInscricao, m.empresa.Inscricao, m.empresa.Nome, linha, centavos, pagamento});
        t = {};
        m.temEmpresa = false;
    };

    try {
        TTransacao transacao(db);
        progresso.Avanca(false);
        exige(m.protocolo.IncluiProvisorio(), m.protocolo.CodigoMensagem());
        progresso.Avanca(false);

        // Header.
        rs::TDadosCabecalho h;
        h.TipoInscricao = resp.TipoInscricao;
        h.Inscricao = m.responsavel.NumeroInscricao();
        h.Nome = resp.RazaoSocial;
        h.Contato = resp.Contato;
        TEndereco& end = m.responsavel.Endereco();
        h.Logradouro = end.Logradouro;
        h.Bairro = end.Bairro;
        h.Cep = end.CEP;
        h.Cidade = end.Cidade;
        h.Uf = end.UF;
        h.Ddd = resp.DDD;
        h.Telefone = resp.Telefone;
        h.Email = resp.Email;
        h.Versao = VersaoSistema(db);
        h.DataRecolhimento = pagamento;
        h.Geracao = Agora();
        h.CarimboServidor = FormataDataHora("yyyymmddhhnnsszzz", AgoraServidor(db, true));
        h.Certificado = m.certificado;
        exige(escreve(rs::Registro00(h, m.contador + 1)));
        // The file identifier is taken from the header as written, so the protocol holds exactly
        // what the file carries.
        m.protocolo.IdentificadorArquivo = std::string(rs::Le(m.registros.back(), rs::r00::Identificador));
        m.guia.LeCabecalho(m.registros.back());
        progresso.Avanca(false);

        for (const TLinhaVinculo& v : vinculos) {
            VerificaCancelamento();
            const rs::TDadosTrabalhador& d = v.dados;
            // Each link's findings carry the header context plus its own employer, PIS, category
            // and admission, padded as in the file.
            m.origemVinculo = m.origemCabecalho;
            m.origemVinculo.tipoEmpresa = std::to_string(v.chave.TipoInscricao);
            m.origemVinculo.inscricaoEmpresa = ComZeros(v.chave.Inscricao, 14);
            m.origemVinculo.nomeEmpresa = v.empresa.Nome;
            m.origemVinculo.pis = ComZeros(v.chave.Pis, 11);
            m.origemVinculo.categoria = std::to_string(v.chave.Categoria);
            m.origemVinculo.admissao = FormataDataHora("ddmmyyyy", v.chave.Admissao);
            m.origemVinculo.nomeEmpregado = d.Nome;

            // A change of employer key closes the previous employer (barcode, record 80) before
            // writing the new record 10.
            if (!m.temEmpresa || m.empresa.TipoInscricao != v.empresa.TipoInscricao ||
                m.empresa.Inscricao != v.empresa.Inscricao) {
                if (m.temEmpresa) fechaEmpresa();
                m.empresa = v.empresa;
                m.temEmpresa = true;
                exige(escreve(rs::Registro10(m.empresa, m.contador + 1)));
                m.indice10 = m.registros.size() - 1;
                m.guia.LeEmpresa(m.registros.back());
                exige(m.guia.GuiaEmpresa().SalvaGuia(), m.guia.GuiaEmpresa().CodigoMensagem());
                // The employer enters the protocol with the provisional line and date, both
                // replaced in fechaEmpresa.
                exige(m.protocolo.IncluiEmpresaEnvio(xx, m.empresa.TipoInscricao, pagamento, provisoria, 0,
                                                     m.empresa.Nome, m.empresa.Inscricao, envioProvisorio),
                      m.protocolo.CodigoMensagem());
            }

            // Computed and stored (the single UPDATE), or refused.
            const auto e = indiceEntrada.find(v.chave);
            double total = -1;
            if (v.temRescisao && e != indiceEntrada.end())
                total = calculo.CalculaEGrava(v.chave, entradas[e->second].entrada);
            // No termination data, no calculation input, or a negative result refuses the link
            // (422) and leaves the loop; whether the file goes on is decided by the message-code
            // check right after the loop.
            if (total < 0) {
                RegistraInconsistencia("", "40", 0, 422, m.origemVinculo);
                break;
            }
            const TCalculo& c = calculo.Calculo();
            const double baseMulta = c.Multa().BaseMulta;
            if (baseMulta > 0) {
                int a, mes, dia;
                DecodeDate(d.DataMovimentacao, a, mes, dia);
                const TAliquota* al = tabelas.AliquotaVigente(v.chave.Categoria, a, mes);
                // A current rate whose minimum balance exceeds the fine base refuses the link with
                // 449 and leaves the loop the same way.
                if (al && al->saldoMinimo > baseMulta) {
                    RegistraInconsistencia("", "40", 0, 449, m.origemVinculo);
                    break;
                }
            }
            rs::TDadosTrabalhador dc = d;
            std::array<int64_t, 20> valores{};
            rs::TTotais& t = m.totaisEmpresa;
            for (size_t k = 0; k < 4; ++k) {
                const Componente& cp = c.Componentes()[k];
                dc.Devidas[k] = cp.DataDevida;
                const int64_t x[5] = {CentavosDoValor(cp.Deposito), CentavosDoValor(cp.Jam), CentavosDoValor(cp.Multa),
                                      CentavosDoValor(cp.Contribuicao), CentavosDoValor(cp.MultaContribuicao)};
                // Four components of five values each fill the 20 slots at k * 5 + i: component
                // 2's fine (i = 2) lands at slot 12.
                for (size_t i = 0; i < 5; ++i) valores[k * 5 + i] = x[i];
                t.Deposito += x[0];
                t.Jam += x[1];
                t.Multa += x[2];
                t.Contribuicao += x[3];
                t.MultaContribuicao += x[4];
            }
            dc.BaseMulta = CentavosDoValor(baseMulta);
            t.Remuneracao += dc.RemuneracaoAnterior + dc.RemuneracaoRescisao + dc.AvisoPrevio;
            t.BaseMulta += dc.BaseMulta;

            exige(escreve(rs::Registro40(dc, m.contador + 1)));
            // Contagens counts per record kind: 0 for 40, 1 for 42, 2 to 4 for complements 44 to
            // 46.
            t.Contagens[0]++;
            m.guia.LeTrabalhador(m.registros.back());
            exige(m.protocolo.IncluiEmpregadoEnvio(xx, v.chave.TipoInscricao, total, d.Movimentacao, d.DataMovimentacao,
                                                   d.Nome, v.chave.Inscricao, v.chave.Pis, v.chave.Categoria,
                                                   v.chave.Admissao, envioProvisorio),
                  m.protocolo.CodigoMensagem());
            exige(escreve(rs::Registro42(dc, valores, m.contador + 1)));
            t.Contagens[1]++;
            m.guia.LeValores(m.registros.back());
            // The worker guide is saved only after record 42, because LeValores fills in its
            // values.
            exige(m.guia.GuiaTrabalhador().SalvaGuia(), m.guia.GuiaTrabalhador().CodigoMensagem());

            const auto comp = complementos.find(v.chave);
            if (comp != complementos.end()) {
                for (int tipo = 0; tipo < 3; ++tipo) {
                    int numero = m.contador;
                    // Complement kind 44 + tipo follows the slot order: slot 0 gives 44, slot 2
                    // gives 46.
                    for (std::string& r : rs::RegistrosComplemento(44 + tipo, dc, comp->second[tipo], numero)) {
                        exige(escreve(std::move(r)));
                        t.Contagens[2 + tipo]++;
                    }
                }
            }
            progresso.Avanca(false);
            // Any message code set while the link was written stops the file here rather than at
            // the end.
            if (!CodigoMensagem().empty()) throw TAbortaArquivo{};
        }
        if (!CodigoMensagem().empty()) throw TAbortaArquivo{};
        if (m.temEmpresa) fechaEmpresa();
        // Record 90 is written only after the last employer is closed, so the file totals include
        // it.
        exige(escreve(rs::Registro90(m.totaisArquivo, m.contador + 1)));
        // Nothing found on the way, or nothing is sent: a file still carrying a provisional
        // barcode or a half-written employer must never leave.
        if (!CodigoMensagem().empty()) throw TAbortaArquivo{};

        exige(m.protocolo.TotalizaEmpresas());
        // The protocol stores every record with its 1-based line number, matching the sequence in
        // the file.
        for (size_t i = 0; i < m.registros.size(); ++i)
            exige(m.protocolo.IncluiLinha(static_cast<int32_t>(i + 1), m.registros[i]), m.protocolo.CodigoMensagem());
        progresso.Etapa(5);
        progresso.Etapa(2);

        std::error_code ec;
        fs::create_directories(pastaTemp, ec);
        base = (fs::path(pastaTemp) / ("QUIL" + FormataDataHora("yyyymmddhhnnss", Agora()))).string();
        // The file name comes from the time stamp; the .VR1 companion written next shares the same
        // base.
        NomeArquivo = base + ".VRN";
        {
            std::ofstream f(NomeArquivo, std::ios::binary | std::ios::trunc);
            for (const std::string& r : m.registros) f << r << rs::kLinhaFim;
            f.close();
            if (!f) throw std::runtime_error("Não foi possível gravar o arquivo " + NomeArquivo + ".");
        }
        if (!TProtocolo::GravaCodigoVerificacao(base))
            throw std::runtime_error("Não foi possível gravar o arquivo " + base + ".VR1.");
        VerificaCancelamento();

        // From here on the file may be at the fund operator's: no cancel, and its protocol is
        // kept whatever becomes of the local commit.
        enviado = true;
        RetornoEnvio = conectividade_.EnviarQUIL(NomeArquivo, DataEnvio, NumeroProtocolo, "GER", SistemaQuil);
        progresso.Avanca(false);
        progresso.Etapa(6);
        progresso.Etapa(3);
        // A non-zero answer ends the file; the cleanup turns the answer into a message.
        if (RetornoEnvio != 0) throw TAbortaArquivo{};
        NumeroProtocolo = SemPontos(NumeroProtocolo);
        // A send reported as successful must still give a protocol number (352) and a readable
        // date (353), or nothing is confirmed.
        if (NumeroProtocolo.empty()) {
            cabecalho(352);
            throw TAbortaArquivo{};
        }
        dataEnvio = LeDataEnvio(DataEnvio);
        if (!(dataEnvio > 0)) {
            cabecalho(353, DataEnvio);
            throw TAbortaArquivo{};
        }
        // Any failure from here on, including a TAbortaArquivo from exige, rolls back and stores
        // the protocol alone, since the file may already be at the fund operator's.
        try {
            m.protocolo.CodigoProtocolo = NumeroProtocolo;
            m.protocolo.DataEnvioProtocolo = dataEnvio;
            exige(m.protocolo.ConfirmaProvisorio(), "0250");
            // The closed links and the end of the collection go with the file, so that no crash
            // can leave a sent file with its links still open.
            // By employer: the key's index finds the rows (a statement over the whole table
            // scans every link of the registry).
            for (const TGuiaGerada& g : guias_)
                db.ExecSQL("UPDATE QMDTBG04_VINCULO_EMPREGATICIO SET IC_ESTADO_MOVIMENTO = 2 "
                           "WHERE NU_TIPO_INSO_EMPRA = ? AND NU_INSCRICAO = ? AND IC_ESTADO_MOVIMENTO = 1",
                           {g.TipoInscricao, static_cast<long long>(g.Inscricao)});
            // The collection opening is removed in the same transaction as the link updates, so
            // both are committed or neither.
            db.ExecSQL("DELETE FROM QMDTBG01_ABERTURA_RECOLHIMENTO");
            // A hook run just before the commit.
            if (AntesDoCommit) AntesDoCommit();
            transacao.Commit();
        } catch (...) {
            // Sent, but not kept here: the protocol goes in on its own and the file stays.
            try {
                if (db.InTransaction()) db.Rollback();
            } catch (const EBancoDados& e) {
                RegistraFalhaBanco(e);
            }
            // Runs after the rollback in its own transaction so the protocol number outlives the
            // failed commit.
            RegistraProtocoloAvulso(dataEnvio);
            throw TAbortaArquivo{};
        }
        progresso.Avanca(false);
        progresso.Etapa(7);
        resultado = true;
    } catch (const TAbortaArquivo&) {
        resultado = false;
    } catch (const EBancoDados& e) {
        RegistraFalhaBanco(e);
        DefineCodigoMensagem("0144");
        resultado = false;
    }
    return resultado;
}

void TArqRescisorio::RegistraProtocoloAvulso(TDateTime dataEnvio) {
    // ProtocoloSemCommit makes the cleanup keep the .VRN file, whose name goes to ArquivoMantido
    // for the caller.
    ProtocoloSemCommit = true;
    ArquivoMantido = NomeArquivo;
    DefineCodigoMensagem("0491");
    try {
        TTransacao t(BD());
        TProtocolo p(BD());
        p.NumeroTipoArquivo = tpRescisao;
        p.CodigoProtocolo = NumeroProtocolo;
        p.DataEnvioProtocolo = dataEnvio;
        p.IdentificadorArquivo = impl_->protocolo.IdentificadorArquivo;
        p.CertificadoDigital = impl_->certificado;
        // The protocol row is committed only when Inclui succeeds; a database error is logged, and
        // the log entry naming the protocol and kept file is written either way.
        if (p.Inclui()) t.Commit();
    } catch (const EBancoDados& e) {
        RegistraFalhaBanco(e);
    }
    RegistraErroLog("Arquivo enviado com o protocolo " + NumeroProtocolo + " sem a gravação local; mantido em " +
                        ArquivoMantido,
                    "ProtocoloSemCommit");
}

}  // namespace quil
