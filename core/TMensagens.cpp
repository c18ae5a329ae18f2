/*
 * Composes coded messages and hands them to the current presenter, and writes error records to the
 * error log. MostraMensagem passes one replacement to MostraMensagemLista, which builds the dialog
 * with ComporMensagem and shows it with Apresentador(). ComporMensagem reads the text from the
 * message table, appends any pending database-failure detail to a "0144" code, then fills the "&"
 * placeholders. RegistraFalhaBanco and ComporMensagem share that pending detail under its own
 * mutex, while RegistraErroLog serialises log writes under another. The text presenter answers
 * every dialog without input, writing it to stderr.
 */
#include "core/TMensagens.h"

#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <mutex>
#include <typeinfo>

#include "core/Datas.h"
#include "core/Permissoes.h"
#include "core/TAplicacao.h"
#include "core/TIbxUtils.h"
#include "core/TNegocio.h"

namespace quil {

namespace {

TApresentadorTexto g_texto;
TApresentadorMensagens* g_apresentador = nullptr;
TIbxUtils* g_banco = nullptr;
// Set only by DefineBancoMensagens; passing nullptr clears it, so lookups fall back to the
// application's database.
bool g_bancoDefinido = false;
std::string g_logErro;
std::mutex g_mutexLog;
// Guards g_detalheFalhaBanco, which RegistraFalhaBanco writes and ComporMensagem reads and clears.
std::mutex g_mutexDetalhe;
std::string g_detalheFalhaBanco;  // of the last database failure not yet shown

// Trims spaces, tabs, CR and LF at both ends, e.g. " 12\r\n" gives "12"; an all-blank string gives
// empty.
std::string Apara(const std::string& s) {
    size_t i = s.find_first_not_of(" \t\r\n");
    if (i == std::string::npos) return {};
    size_t j = s.find_last_not_of(" \t\r\n");
    return s.substr(i, j - i + 1);
}

// Returns nullptr when the application has no database; ComporMensagem treats that as an
// unreachable database.
TIbxUtils* BancoMensagens() {
    if (g_bancoDefinido) return g_banco;
    auto& app = TAplicacao::Instancia();
    return app.TemBD() ? &app.BD() : nullptr;
}

}  // namespace

const char* TituloTipo(int tipo) {
    switch (tipo) {
    case mtAtencao: return "Atenção";
    case mtErro: return "Erro";
    case mtInformacao: return "Informação";
    case mtConfirmacao: return "Confirma";
    default: return kTituloAplicacao;
    }
}

const char* LegendaBotao(int botao) {
    static const char* legendas[] = {"&Sim",    "&Não",   "OK",     "Cancelar",         "&Abortar", "&Repetir",
                                     "&Ignorar", "&Todos", "Nã&o para Todos", "&Sim para Todos", "&Help"};
    // Indices outside 0..10 give an empty caption instead of reading past the table.
    return botao >= 0 && botao <= 10 ? legendas[botao] : "";
}

int RespostaBotao(int botao) {
    static const int respostas[] = {mrSim,   mrNao,   mrOk,           mrCancelar,     mrAbortar, mrRepetir,
                                    mrIgnorar, mrTodos, mrNaoParaTodos, mrSimParaTodos, mrNenhuma};
    // Index 10 (help) and any index out of range both answer mrNenhuma.
    return botao >= 0 && botao <= 10 ? respostas[botao] : mrNenhuma;
}

int TApresentadorTexto::Apresenta(const TDialogoMensagem& d) {
    std::fprintf(stderr, "%s: %s\n", d.titulo.c_str(), d.texto.c_str());
    const bool temSim = d.botoes & (1u << mbSim);
    // Only a confirmation that offers Yes needs a decision: a preset answer gives Yes or No, and
    // without one the dialog is refused with Cancel if offered, else No.
    if (d.tipo == mtConfirmacao && temSim) {
        if (respostaConfirmacao) return *respostaConfirmacao ? mrSim : mrNao;
        std::fprintf(stderr, "Confirmação necessária: repita o comando com --sim ou --nao.\n");
        return (d.botoes & (1u << mbCancelar)) ? mrCancelar : mrNao;
    }
    // Any other dialog offering OK answers OK; otherwise the default button's answer, e.g. mbNao
    // gives mrNao.
    if (d.botoes & (1u << mbOK)) return mrOk;
    return RespostaBotao(d.botaoPadrao);
}

void TApresentadorTexto::AvisoSistema(const std::string& texto, const std::string& titulo) {
    std::fprintf(stderr, "%s: %s\n", titulo.c_str(), texto.c_str());
}

TApresentadorMensagens& Apresentador() { return g_apresentador ? *g_apresentador : g_texto; }

void DefineApresentador(TApresentadorMensagens* apresentador) { g_apresentador = apresentador; }

void DefineBancoMensagens(TIbxUtils* db) {
    g_banco = db;
    g_bancoDefinido = db != nullptr;
}

TDialogoMensagem ComporMensagem(const std::string& codigo, int tipo, const std::vector<std::string>& substituicoes,
                                const std::string& textoDireto) {
    // A code of only whitespace is rejected before any lookup.
    if (Apara(codigo).empty()) throw ENegocio("Código de mensagem inválida: ''");
    TDialogoMensagem d;
    d.codigo = codigo;
    d.tipo = tipo;
    std::string msg;
    // Non-blank direct text replaces the table lookup entirely.
    if (!Apara(textoDireto).empty()) {
        msg = textoDireto;
    } else {
        // The table key is the last four characters, so "FE0108" looks up "0108"; a code of four
        // characters or fewer is used whole.
        const std::string numero = codigo.size() > 4 ? codigo.substr(codigo.size() - 4) : codigo;
        try {
            TIbxUtils* db = BancoMensagens();
            // Thrown into the catch below, so a missing database and a failed query both end as
            // the access-failure text with the error kind.
            if (!db || !db->Conectado()) throw std::runtime_error("sem banco");
            auto r = db->Query("SELECT NU_MENSAGEM, DE_MENSAGEM FROM QMDTBT13_MENSAGEM_SISTEMA WHERE NU_MENSAGEM = ?",
                               {numero});
            // A missing row turns the dialog into an error whatever kind was asked.
            if (r->IsEmpty()) {
                msg = "Mensagem não encontrada - " + codigo;
                d.tipo = mtErro;
            } else if (codigo.size() == 6) {
                msg = codigo + " - " + r->FieldByName("DE_MENSAGEM").AsString();
            } else {
                msg = r->FieldByName("DE_MENSAGEM").AsString();
            }
        } catch (const std::exception&) {
            msg = "Não foi possível acessar a base de dados";
            d.tipo = mtErro;
        }
    }
    // Clearing after appending means the detail shows on one "0144" message only.
    if (codigo.size() >= 4 && codigo.compare(codigo.size() - 4, 4, "0144") == 0) {
        // What the database said goes with the generic text, once.
        std::lock_guard lock(g_mutexDetalhe);
        if (!g_detalheFalhaBanco.empty()) {
            msg += "\nDetalhe: " + g_detalheFalhaBanco;
            g_detalheFalhaBanco.clear();
        }
    }
    // Each replacement fills the next "&"; the search goes on after the inserted text so
    // that an "&" inside a replacement is never taken for a placeholder.
    size_t inicio = 0;
    // Example: "Valor & de &" with {"A&B", "C"} becomes "Valor A&B de C"; extra replacements are
    // ignored and extra "&" stay as they are.
    for (const std::string& s : substituicoes) {
        size_t p = msg.find('&', inicio);
        if (p == std::string::npos) break;
        msg.replace(p, 1, s);
        inicio = p + s.size();
    }
    d.texto = msg;
    // The title follows the final kind, so a failed lookup is titled "Erro".
    d.titulo = TituloTipo(d.tipo);
    return d;
}

int MostraMensagemLista(const std::string& codigo, int tipo, ConjuntoBotoes botoes,
                        const std::vector<std::string>& substituicoes, int botaoPadrao, const std::string& textoDireto,
                        int) {
    TDialogoMensagem d = ComporMensagem(codigo, tipo, substituicoes, textoDireto);
    d.botoes = botoes;
    d.botaoPadrao = botaoPadrao;
    return Apresentador().Apresenta(d);
}

int MostraMensagem(const std::string& codigo, int tipo, ConjuntoBotoes botoes, int botaoPadrao,
                   const std::string& substituicao, int contextoAjuda) {
    // An empty substituicao still counts as one replacement and removes the first "&".
    return MostraMensagemLista(codigo, tipo, botoes, {substituicao}, botaoPadrao, {}, contextoAjuda);
}

void MostraResultado(const std::string& prefixo, int operacao) {
    static const char* codigos[] = {"0078", "0001", "0068"};
    // Any operation outside 0..2 shows nothing.
    if (operacao < 0 || operacao > 2) return;
    MostraMensagem(prefixo + codigos[operacao], mtInformacao, kBotoesOK, mbOK);
}

std::string CodigoComPrefixo(const std::string& prefixo, const std::string& codigo) {
    // Left-pads the trimmed number with zeros to four digits: "FE" and "108" give "FE0108"; longer
    // numbers are kept whole.
    std::string numero = Apara(codigo);
    while (numero.size() < 4) numero.insert(numero.begin(), '0');
    return prefixo + numero;
}

void DefineArquivoLogErro(const std::string& caminho) { g_logErro = caminho; }

std::string NomeTipoErro(const std::exception& erro) {
    const char* bruto = typeid(erro).name();
    int st = 0;
    // The demangler returns a malloc'd buffer, hence std::free as deleter; on failure the raw
    // mangled name is returned.
    std::unique_ptr<char, void (*)(void*)> nome(abi::__cxa_demangle(bruto, nullptr, nullptr, &st), std::free);
    return st == 0 && nome ? std::string(nome.get()) : std::string(bruto);
}

void RegistraErroLog(const std::string& mensagem, const std::string& tipo) {
    try {
        // Serialises whole records so writes from different threads never interleave.
        std::lock_guard lock(g_mutexLog);
        // An explicit path wins; otherwise the application's folder gives it.
        std::string caminho = g_logErro.empty() ? TAplicacao::Instancia().Pastas().LogErro() : g_logErro;
        const std::string tracos(68, '-');
        std::string janela, controle;
        try {
            janela = Apresentador().NomeJanelaAtiva();
            controle = Apresentador().NomeControleComFoco();
        } catch (...) {
            // The names only enrich the record; the record is written without them.
        }
        ArquivoPrivado(caminho);
        // Append mode keeps earlier records; binary mode stops newline translation.
        std::ofstream f(caminho, std::ios::app | std::ios::binary);
        // A file that cannot be opened drops the record silently.
        if (f) {
            f << "\n" << tracos << "\n"
              << "Data e Hora: " << FormataDataHora("dd/mm/yyyy hh:mm:ss", Agora()) << "\n"
              << "Erro: " << kMensagemErroGenerica << "\n"
              << "Erro Técnico: " << mensagem << "\n"
              << "Tipo de Erro: " << tipo << "\n";
            if (!janela.empty()) f << "Form: " << janela << "\n";
            if (!controle.empty()) f << "Controle: " << controle << "\n";
            f << tracos << "\n\n";
        }
    } catch (...) {
        // Logging must never be the reason an error handler fails.
    }
}

void RegistraFalhaBanco(const EBancoDados& erro) {
    std::string texto = erro.what();
    // The failing statement goes on its own line only when the error carries one.
    RegistraErroLog(erro.Comando().empty() ? texto : texto + "\nComando: " + erro.Comando(), NomeTipoErro(erro));
    std::lock_guard lock(g_mutexDetalhe);
    // Only the message, not the statement, is kept for the user, replacing any earlier detail not
    // yet shown.
    g_detalheFalhaBanco = std::move(texto);
}

void TrataErroAplicacao(const std::string& mensagem, const std::string& tipo) {
    // Logged first, so the record exists even when showing the warning fails.
    RegistraErroLog(mensagem, tipo);
    try {
        Apresentador().AvisoSistema(kMensagemErroGenerica, kTituloAplicacao);
    } catch (...) {
        // Nothing left to tell the user with; the record above keeps the error.
    }
}

void TrataErroAplicacao(const std::exception& erro) { TrataErroAplicacao(erro.what(), NomeTipoErro(erro)); }

}  // namespace quil
