// quilctl enviados / reenviar: the sent-files screen without windows. "enviados" lists the
// protocols of what was sent, and with --protocolo the employers and workers one of them
// carried; "reenviar" transmits a sent termination file again (the screen's "Nova Transmissão").
#include <algorithm>
#include <cstdio>
#include <string>
#include <tuple>
#include <vector>

#include "cli/Comandos.h"
#include "cli/Contexto.h"
#include "core/Formatacao.h"
#include "core/TMensagens.h"
#include "guides/TRetransmissao.h"
#include "transmission/RegrasEnviados.h"
#include "transmission/TFabricaConectividade.h"
#include "transmission/TProtocolo.h"

namespace quil::cli {

namespace {

const char* kAjudaEnviados =
    "Uso: quilctl enviados [--tipo N] [--protocolo PROTOCOLO]\n"
    "Lista os arquivos enviados à KORVA (tipos 3, 6, 7 e 9; --tipo escolhe um), por data de envio,\n"
    "separados por tabulação: tipo, arquivo, data de envio, protocolo, situação e identificador.\n"
    "Com --protocolo, as empresas do protocolo e, abaixo de cada uma, seus trabalhadores.\n"
    "Saída: 0 listado; 1 nada enviado, protocolo não encontrado ou banco indisponível; 2 uso.\n";

const char* kAjudaReenviar =
    "Uso: quilctl [--sim] reenviar PROTOCOLO\n"
    "Transmite novamente um Arquivo de Recolhimento Rescisório enviado, com novas guias e novo\n"
    "identificador, e registra o protocolo da retransmissão (pede --sim).\n"
    "Saída: 0 enviado e registrado; 1 recusado ou não enviado (mensagem em stderr); 2 uso.\n";

// Trims only spaces, from both ends. Tabs and other whitespace stay.
std::string Aparado(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    return s.substr(i);
}

// Composes the prefixed code with its substitutions and prints it on stderr. The type defaults to
// error.
void Mensagem(const std::string& prefixo, const std::string& codigo, const std::vector<std::string>& subst = {},
              int tipo = mtErro) {
    std::fprintf(stderr, "%s\n", ComporMensagem(CodigoComPrefixo(prefixo, codigo), tipo, subst).texto.c_str());
}

// Null or non-positive dates give empty text, so unset dates appear as blank tab-separated
// columns.
std::string Data(TDateTime d, const char* formato) {
    return EhNullDate(d) || !(d > 0) ? std::string() : FormataDataHora(formato, d);
}

// A CNPJ is zero-padded to 14 digits before formatting; 1234567000189 becomes "01234567000189".
// Other types print the plain number.
std::string Inscricao(int tipo, int64_t numero) {
    if (tipo == 1) {
        char b[24];
        std::snprintf(b, sizeof b, "%014lld", static_cast<long long>(numero));
        return FormataCNPJ(b);
    }
    return std::to_string(numero);
}

// One listing row copied from the protocol cursor, so sorting and lookup happen in memory.
struct TLinhaProtocolo {
    int tipo;
    std::string descricao, protocolo, identificador;
    TDateTime envio;
    TSituacaoEnvio situacao;
};

int Enviados(const std::vector<std::string>& args) {
    int tipo = 0;
    std::string protocolo;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") {
            std::fputs(kAjudaEnviados, stdout);
            return 0;
        }
        if ((a == "--tipo" || a == "--protocolo") && i + 1 < args.size()) {
            const std::string& v = args[++i];
            if (a == "--protocolo") {
                // The typed protocol goes through SemPontos and is then compared with the trimmed
                // stored codes.
                protocolo = SemPontos(v);
                continue;
            }
            const auto& tipos = TiposArquivosEnviados();
            // Only one or two digits get to std::stoi, so it cannot throw or overflow. The value
            // must also be one of the sent-file types.
            const bool numero = !v.empty() && v.size() < 3 && v.find_first_not_of("0123456789") == std::string::npos;
            if (!numero || std::find(tipos.begin(), tipos.end(), std::stoi(v)) == tipos.end()) {
                std::fprintf(stderr, "Tipo inválido: %s (use 3, 6, 7 ou 9).\n", v.c_str());
                return 2;
            }
            tipo = std::stoi(v);
            continue;
        }
        // Anything else, including --tipo or --protocolo with no value after it, prints help on
        // stderr with exit 2.
        std::fputs(kAjudaEnviados, stderr);
        return 2;
    }
    if (!AbrePrograma()) return 1;
    TIbxUtils& db = TAplicacao::Instancia().BD();
    TProtocolo p(db);
    // tipo 0 means no --tipo was given, so every sent-file type is loaded.
    if (!p.CarregaPorTipos(tipo ? std::vector<int32_t>{tipo} : TiposArquivosEnviados())) {
        Mensagem("AE", p.CodigoMensagem());
        return 1;
    }
    std::vector<TLinhaProtocolo> linhas;
    for (p.PrimeiroRegistro(); !p.Fim(); p.ProximoRegistro())
        linhas.push_back({p.NumeroTipoArquivo, Aparado(p.DescricaoArquivo), Aparado(p.CodigoProtocolo),
                          p.IdentificadorArquivo, p.DataEnvioProtocolo,
                          SituacaoEnvio(p.IdentificadorArquivo, p.DataRetornoProtocolo, p.IndicadorValido)});
    // Nothing sent is reported as information "0310" but still exits 1, as the help text says.
    if (linhas.empty()) {
        Mensagem("AE", "0310", {}, mtInformacao);
        return 1;
    }
    // As the screen opens: by send time, then file.
    std::stable_sort(linhas.begin(), linhas.end(), [](const TLinhaProtocolo& a, const TLinhaProtocolo& b) {
        // A stable sort keeps query order among rows with equal send time and file name.
        return std::tie(a.envio, a.descricao) < std::tie(b.envio, b.descricao);
    });
    if (protocolo.empty()) {
        std::printf("Tipo\tArquivo\tData de Envio\tProtocolo\tSituação\tIdentificador\n");
        for (const TLinhaProtocolo& l : linhas)
            std::printf("%d\t%s\t%s\t%s\t%s\t%s\n", l.tipo, l.descricao.c_str(),
                        Data(l.envio, "dd/mm/yyyy hh:nn:ss").c_str(), FormataProtocolo(l.protocolo).c_str(),
                        TextoSituacao(l.situacao), l.identificador == "1" ? "" : l.identificador.c_str());
        return 0;
    }
    // Only the loaded rows are searched. With --tipo, a protocol of another type is reported as
    // not found ("0348").
    const auto achado = std::find_if(linhas.begin(), linhas.end(),
                                     [&](const TLinhaProtocolo& l) { return l.protocolo == protocolo; });
    if (achado == linhas.end()) {
        Mensagem("AE", "0348", {}, mtInformacao);
        return 1;
    }
    const TLinhaProtocolo& l = *achado;
    std::printf("Arquivo:\t%s\nData de Envio:\t%s\nProtocolo:\t%s\n", l.descricao.c_str(),
                Data(l.envio, "dd/mm/yyyy hh:nn:ss").c_str(), FormataProtocolo(l.protocolo).c_str());

    struct TEmpresa {
        int tipo;
        int64_t numero;
        std::string nome, barras;
        TDateTime processamento, recolhimento;
        double total;
    };
    std::vector<TEmpresa> empresas;
    {
        auto r = p.EmpresasEnviadas(l.protocolo);
        if (!r) {
            Mensagem("AE", p.CodigoMensagem());
            return 1;
        }
        for (r->First(); !r->Eof(); r->Next())
            empresas.push_back({r->FieldByName("NU_TIPO_INSCRICAO_ENVIO").AsInteger(),
                                r->FieldByName("NU_INSCRICAO_ENVIO").AsInt64(),
                                Aparado(r->FieldByName("NO_RAZAO_SOCIAL").AsString()),
                                Aparado(r->FieldByName("CO_BARRAS_ENVIO_EMPRESA").AsString()),
                                r->FieldByName("DT_PROCESSAMENTO").AsDateTime(),
                                r->FieldByName("DT_RECOLHIMENTO_ENVIO_EMPRESA").AsDateTime(),
                                r->FieldByName("VR_TOTAL_RECOLHIDO").AsFloat()});
    }
    // A protocol without employers is informational "0297" and exits 0.
    if (empresas.empty()) {
        Mensagem("AE", "0297", {}, mtInformacao);
        return 0;
    }
    std::stable_sort(empresas.begin(), empresas.end(), [](const TEmpresa& a, const TEmpresa& b) {
        return std::tie(a.tipo, a.numero, a.nome) < std::tie(b.tipo, b.numero, b.nome);
    });
    // The collection date in the header is taken from the first employer after sorting.
    if (CabecalhoComRecolhimento(l.tipo))
        std::printf("Data de Recolhimento:\t%s\n", Data(empresas.front().recolhimento, "dd/mm/yyyy").c_str());
    // The file type decides which employer columns appear. A column with no case here still adds
    // an empty tab field.
    const auto colunas = ColunasEmpresaEnviada(l.tipo);
    for (const TEmpresa& e : empresas) {
        std::string linha = "empresa";
        for (ColunaEmpresaEnviada c : colunas) {
            linha += '\t';
            switch (c) {
            case ceInscricao: linha += Inscricao(e.tipo, e.numero); break;
            case ceRazaoSocial: linha += e.nome; break;
            case ceProcessamento: linha += Data(e.processamento, "dd/mm/yyyy"); break;
            case ceValor: linha += FormataValor(e.total); break;
            case ceCodigoBarras: linha += e.barras; break;
            default: break;
            }
        }
        std::printf("%s\n", linha.c_str());
        // Workers are listed only for file types whose screen has a worker tab.
        if (!MostraAbaTrabalhador(l.tipo)) continue;
        // Workers are fetched per employer, by protocol and registration number only. A database
        // failure aborts the listing with exit 1.
        auto t = p.EmpregadosEnviados(l.protocolo, e.numero);
        if (!t) {
            Mensagem("AE", p.CodigoMensagem());
            return 1;
        }
        struct TTrab {
            int64_t pis;
            std::string nome;
            TDateTime admissao;
            double valor;
        };
        std::vector<TTrab> trabalhadores;
        for (t->First(); !t->Eof(); t->Next())
            trabalhadores.push_back({t->FieldByName("NU_PIS_ENVIO").AsInt64(),
                                     Aparado(t->FieldByName("NO_EMPREGADO").AsString()),
                                     t->FieldByName("DT_ADMISSAO_ENVIO").AsDateTime(),
                                     t->FieldByName("VR_TOTAL_RECOLHIDO").AsFloat()});
        std::stable_sort(trabalhadores.begin(), trabalhadores.end(),
                         [](const TTrab& a, const TTrab& b) { return std::tie(a.pis, a.nome) < std::tie(b.pis, b.nome); });
        for (const TTrab& w : trabalhadores) {
            char pis[24];
            // PIS is zero-padded to 11 digits before formatting.
            std::snprintf(pis, sizeof pis, "%011lld", static_cast<long long>(w.pis));
            std::printf("trabalhador\t%s\t%s\t%s", FormataPIS(pis).c_str(), w.nome.c_str(),
                        Data(w.admissao, "dd/mm/yyyy").c_str());
            // The worker value column appears only for the file types that show it.
            if (MostraValorTrabalhador(l.tipo)) std::printf("\t%s", FormataValor(w.valor).c_str());
            std::printf("\n");
        }
    }
    return 0;
}

int Reenviar(const std::vector<std::string>& args) {
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        std::fputs(kAjudaReenviar, stdout);
        return 0;
    }
    // Exactly one argument, which must not start with '-'. Any option other than help is a usage
    // error.
    if (args.size() != 1 || args[0].empty() || args[0][0] == '-') {
        std::fputs(kAjudaReenviar, stderr);
        return 2;
    }
    if (!AbrePrograma()) return 1;
    TIbxUtils& db = TAplicacao::Instancia().BD();
    TProtocolo p(db);
    if (!p.CarregaPorProtocolo(args[0])) {
        Mensagem("AE", p.CodigoMensagem());
        return 1;
    }
    // A failed query and a protocol with no rows are reported differently: the query's own code
    // versus "0348".
    if (p.QuantidadeRegistros() == 0) {
        Mensagem("AE", "0348", {}, mtInformacao);
        return 1;
    }
    p.PrimeiroRegistro();
    // Only termination-file protocols can be resent; other types get "0539".
    if (p.NumeroTipoArquivo != tpRescisao) {
        Mensagem("AE", "0539", {}, mtInformacao);
        return 1;
    }
    // The connectivity object from the factory is held here and outlives the retransmission that
    // borrows it.
    auto conectividade = TFabricaConectividade::Cria();
    TRetransmissao t(db, *conectividade);
    // Each question Transmite asks is shown as an "AE" confirmation defaulting to No. The callback
    // returns true only for Yes.
    const auto r = t.Transmite(Aparado(p.CodigoProtocolo), p.DataEnvioProtocolo, [](const std::string& codigo) {
        return MostraMensagem(CodigoComPrefixo("AE", codigo), mtConfirmacao, kBotoesSimNao, mbNao) == mrSim;
    });
    using D = TResultadoRetransmissao::Desfecho;
    switch (r.desfecho) {
    case D::Concluido:
        std::printf("%s\nProtocolo: %s\nEnvio: %s\nIdentificador: %s\n", TextoMensagem(r.Codigo).c_str(),
                    FormataProtocolo(r.Protocolo).c_str(), r.DataEnvio.c_str(), r.Identificador.c_str());
        return 0;
    case D::NaoConfirmado:
        std::fprintf(stderr, "Nova transmissão não confirmada (use --sim): nada foi enviado.\n");
        return 1;
    // A refused certificate is reported with the "FE" prefix; the other outcomes use "AE".
    case D::CertificadoRecusado: Mensagem("FE", r.Codigo); return 1;
    case D::SemLinhas: Mensagem("AE", r.Codigo, {}, mtInformacao); return 1;
    // Any other outcome prints its code with its substitutions, or "0250" when no code was set,
    // and exits 1.
    default: Mensagem("AE", r.Codigo.empty() ? "0250" : r.Codigo, r.Substituicoes); return 1;
    }
}

RegistroComando r1("enviados", "enviados [--tipo N] [--protocolo P]",
                   "lista os arquivos enviados à KORVA e, com --protocolo, suas empresas e trabalhadores", Enviados);
RegistroComando r2("reenviar", "reenviar PROTOCOLO",
                   "transmite novamente um arquivo de recolhimento enviado (pede --sim)", Reenviar);

}  // namespace

}  // namespace quil::cli
