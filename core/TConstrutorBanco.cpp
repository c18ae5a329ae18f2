/*
 * Builds a new database from the data folder. It runs the schema scripts in a fixed order, loads
 * the reference tables and messages from ";"-separated files, fills the business-day table and
 * records the schema version. When a database is to be created or replaced, CriaPastaPrograma lays
 * out the program folders and a default QUIL.ini. It then builds the database under a temporary
 * name tied to the process number and renames it into place, keeping any previous one beside it.
 * AtualizaMensagens writes only the message codes that are new or changed compared with the
 * database.
 */
#include "core/TConstrutorBanco.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>

#include "core/DiasUteis.h"
#include "core/Permissoes.h"
#include "core/TAmbiente.h"
#include "core/TConfiguracao.h"
#include "core/TEsquema.h"

#ifndef QUIL_DADOS_FONTE
#define QUIL_DADOS_FONTE ""
#endif

namespace quil {

namespace fs = std::filesystem;

namespace {

// Run in this order: tables before the keys that refer to them.
const char* const kArquivosEsquema[] = {
    "01_tabelas_dados.sql", "02_tabelas_referencia.sql", "03_chaves_estrangeiras.sql",
    "04_indices.sql",       "05_geradores.sql",
};

// One table to load: its name, its data file relative to the data folder, and the columns a file
// header may name.
struct TabelaCarga {
    const char* tabela;
    const char* arquivo;  // under the data folder
    std::vector<std::string> colunas;
};

// Table and column names come from here only; a file's header must name exactly these columns.
const std::vector<TabelaCarga>& Cargas() {
    // Loaded in this order, each table in its own transaction; TabelasReferencia lists the same
    // names in the same order.
    static const std::vector<TabelaCarga> cargas = {
        {"QMDTBT01_FPAS", "referencia/QMDTBT01_FPAS.csv", {"NU_INSS"}},
        {"QMDTBT02_TIPO_OPCAO_SIMPLES", "referencia/QMDTBT02_TIPO_OPCAO_SIMPLES.csv", {"NU_SIMPLES", "DE_SIMPLES"}},
        {"QMDTBT03_ATIVIDADE_CNAE_NIVEL_5", "referencia/QMDTBT03_ATIVIDADE_CNAE_NIVEL_5.csv", {"NU_IBGE"}},
        {"QMDTBT04_CATEGORIA_EMPREGADO", "referencia/QMDTBT04_CATEGORIA_EMPREGADO.csv",
         {"NU_CATEGORIA", "DE_CATEGORIA", "IC_CTPS"}},
        {"QMDTBT05_OCUPACAO_NIVEL_4", "referencia/QMDTBT05_OCUPACAO_NIVEL_4.csv", {"CO_CBO", "DE_OCUPACAO"}},
        {"QMDTBT06_MOTIVO_SAQUE", "referencia/QMDTBT06_MOTIVO_SAQUE.csv", {"CO_SAQUE", "DE_SAQUE"}},
        {"QMDTBT07_TIPO_MOVIMENTACAO", "referencia/QMDTBT07_TIPO_MOVIMENTACAO.csv",
         {"CO_MOVIMENTACAO", "DE_MOVIMENTACAO"}},
        {"QMDTBT08_UNIDADE_FEDERACAO", "referencia/QMDTBT08_UNIDADE_FEDERACAO.csv", {"SG_UF"}},
        {"QMDTBT09_TIPO_GRAU_INSTRUCAO", "referencia/QMDTBT09_TIPO_GRAU_INSTRUCAO.csv",
         {"NU_GRAU_INSTRUCAO", "DE_GRAU_INSTRUCAO"}},
        {"QMDTBT12_TIPO_ARQUIVO", "referencia/QMDTBT12_TIPO_ARQUIVO.csv", {"NU_ARQUIVO", "DE_ARQUIVO"}},
        {"QMDTBT14_ALIQUOTA_CALCULO_DPSTO", "referencia/QMDTBT14_ALIQUOTA_CALCULO_DPSTO.csv",
         {"NU_CATEGORIA", "AA_COMPETENCIA_ALIQUOTA", "MM_COMPETENCIA_ALIQUOTA", "PC_ALIQUOTA",
          "VR_REMUNERACAO_MINIMA", "VR_SALDO_RESCISORIO_MINIMO"}},
        {"QMDTBT19_TPO_STCO_CONTA_EMPRESA", "referencia/QMDTBT19_TPO_STCO_CONTA_EMPRESA.csv",
         {"NU_SITUACAO_CONTA_EMPRESA", "DE_SITUACAO_CONTA_EMPRESA"}},
        {"QMDTBT23_SAQUE_MVMNO_CATEGORIA", "referencia/QMDTBT23_SAQUE_MVMNO_CATEGORIA.csv",
         {"CO_SAQUE", "CO_MOVIMENTACAO", "NU_CATEGORIA"}},
        {"QMDTBT13_MENSAGEM_SISTEMA", "mensagens/mensagens.csv", {"NU_MENSAGEM", "DE_MENSAGEM"}},
    };
    return cargas;
}

// Business days delivered with a new database; the index import later replaces them.
constexpr int kPrimeiroAnoDiasUteis = 1967;
// Inclusive year range, from the first day of the first year to the last day of the last.
constexpr int kUltimoAnoDiasUteis = 2040;

void Informa(const TOpcoesConstrucao& op, const std::string& texto) {
    if (op.progresso) op.progresso(texto);
}

std::string LeArquivo(const fs::path& caminho) {
    std::ifstream f(caminho, std::ios::binary);
    if (!f) throw std::runtime_error("Não foi possível ler " + caminho.string());
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// One line of a ";"-separated file with n columns: the last column takes the rest of the
// line, so message texts may hold ";". Empty fields are NULL.
std::vector<std::string> DivideLinha(const std::string& linha, size_t colunas) {
    std::vector<std::string> campos;
    size_t inicio = 0;
    while (campos.size() + 1 < colunas) {
        size_t fim = linha.find(';', inicio);
        if (fim == std::string::npos) break;
        campos.push_back(linha.substr(inicio, fim - inicio));
        inicio = fim + 1;
    }
    campos.push_back(linha.substr(inicio));
    return campos;
}

void CarregaTabela(TIbxUtils& db, const TabelaCarga& carga, const fs::path& pastaDados,
                   const TOpcoesConstrucao& op) {
    const fs::path caminho = pastaDados / carga.arquivo;
    std::vector<std::string> linhas = LeLinhas(caminho.string());
    if (linhas.empty()) throw std::runtime_error(caminho.string() + ": falta a linha de cabeçalho");
    std::string& cabecalho = linhas.front();
    // A UTF-8 byte order mark is removed, from the header only.
    if (cabecalho.rfind("\xEF\xBB\xBF", 0) == 0) cabecalho.erase(0, 3);

    // The header gives the column order of the file; the names used in SQL are ours.
    std::vector<std::string> nomes = DivideLinha(cabecalho, carga.colunas.size() + 1);
    if (nomes.size() != carga.colunas.size())
        throw std::runtime_error(caminho.string() + ": o cabeçalho deve ter " +
                                 std::to_string(carga.colunas.size()) + " coluna(s)");
    // For each file position, a pointer into carga.colunas; comparing pointers catches a column
    // named twice.
    std::vector<const std::string*> ordem;
    for (const auto& nome : nomes) {
        const std::string* achada = nullptr;
        for (const auto& c : carga.colunas)
            if (c == nome) achada = &c;
        if (!achada) throw std::runtime_error(caminho.string() + ": coluna desconhecida no cabeçalho: " + nome);
        for (const auto* o : ordem)
            if (o == achada) throw std::runtime_error(caminho.string() + ": coluna repetida: " + nome);
        ordem.push_back(achada);
    }
    std::string sql = std::string("INSERT INTO ") + carga.tabela + " (";
    std::string marcas;
    for (size_t i = 0; i < ordem.size(); ++i) {
        sql += (i ? ", " : "") + *ordem[i];
        marcas += i ? ", ?" : "?";
    }
    sql += ") VALUES (" + marcas + ")";

    auto cmd = db.Prepara(sql);
    // The whole table goes in one transaction, and Commit runs only after every line was inserted;
    // an error leaves before it.
    TTransacao t(db);
    int carregadas = 0;
    for (size_t n = 1; n < linhas.size(); ++n) {
        if (linhas[n].find_first_not_of(" \t") == std::string::npos) continue;
        std::vector<std::string> campos = DivideLinha(linhas[n], ordem.size());
        // Too few ";" fail here; extra ";" land in the last column.
        if (campos.size() != ordem.size())
            throw std::runtime_error(caminho.string() + ", linha " + std::to_string(n + 1) + ": esperava " +
                                     std::to_string(ordem.size()) + " campo(s)");
        Parametros p;
        // Values go as text; the engine converts them to each column's type.
        for (const auto& c : campos) p.push_back(c.empty() ? Parametro::Nulo() : Parametro(c));
        try {
            db.ExecSQL(*cmd, p);
        } catch (const std::exception& e) {
            throw std::runtime_error(caminho.string() + ", linha " + std::to_string(n + 1) + ": " + e.what());
        }
        ++carregadas;
    }
    t.Commit();
    Informa(op, std::string(carga.tabela) + ": " + std::to_string(carregadas) + " linha(s)");
}

void CarregaDiasUteis(TIbxUtils& db, const TOpcoesConstrucao& op) {
    const auto dias = DiasUteisEntre(EncodeDate(kPrimeiroAnoDiasUteis, 1, 1), EncodeDate(kUltimoAnoDiasUteis, 12, 31));
    auto cmd = db.Prepara("INSERT INTO QMDTBT15_DIA_UTIL (DT_UTIL) VALUES (?)");
    TTransacao t(db);
    // One insert for each date DiasUteisEntre returns, all under one transaction.
    for (TDateTime d : dias) db.ExecSQL(*cmd, {Parametro::Data(d)});
    t.Commit();
    Informa(op, "QMDTBT15_DIA_UTIL: " + std::to_string(dias.size()) + " dia(s) útil(eis) de " +
                    std::to_string(kPrimeiroAnoDiasUteis) + " a " + std::to_string(kUltimoAnoDiasUteis));
}

// A build killed half-way leaves its temporary file; the next build removes it when the
// process that made it is gone.
void RemoveTemporariosAbandonados(const fs::path& pastaBD, const std::string& prefixo) {
    std::error_code ec;
    for (fs::directory_iterator it(pastaBD, ec), fim; !ec && it != fim; it.increment(ec)) {
        const std::string nome = it->path().filename().string();
        // Names have the form prefix, process number, ".tmp", so process 4711 leaves the database
        // file's name followed by ".4711.tmp". The length test requires at least one digit.
        if (nome.rfind(prefixo, 0) != 0 || nome.size() < prefixo.size() + 5 ||
            nome.compare(nome.size() - 4, 4, ".tmp") != 0)
            continue;
        const std::string numero = nome.substr(prefixo.size(), nome.size() - prefixo.size() - 4);
        if (numero.empty() || numero.find_first_not_of("0123456789") != std::string::npos) continue;
        const pid_t pid = static_cast<pid_t>(std::stol(numero));
        // The file is removed when the number is this process's own, since the new build uses that
        // very name, or when no process has that number. A process of another user makes kill fail
        // with a different error, and its file stays.
        if (pid == getpid() || (kill(pid, 0) != 0 && errno == ESRCH)) {
            std::error_code ec2;
            fs::remove(it->path(), ec2);
        }
    }
}

}  // namespace

const std::vector<std::string>& TabelasReferencia() {
    static const std::vector<std::string> nomes = [] {
        std::vector<std::string> v;
        for (const auto& c : Cargas()) v.emplace_back(c.tabela);
        return v;
    }();
    return nomes;
}

int AtualizaMensagens(TIbxUtils& db, const std::string& pastaDados) {
    const fs::path caminho = fs::path(pastaDados) / "mensagens" / "mensagens.csv";
    std::vector<std::string> linhas = LeLinhas(caminho.string());
    if (linhas.empty()) throw std::runtime_error(caminho.string() + ": falta a linha de cabeçalho");
    // Messages already stored, keyed by code; the block ends the result set before any write.
    std::map<long long, std::string> gravadas;
    {
        auto r = db.Query("SELECT NU_MENSAGEM, DE_MENSAGEM FROM QMDTBT13_MENSAGEM_SISTEMA");
        for (; !r->Eof(); r->Next())
            gravadas[r->FieldByName("NU_MENSAGEM").AsInteger()] = r->FieldByName("DE_MENSAGEM").AsString();
    }
    std::vector<std::pair<long long, std::string>> novas;
    for (size_t n = 1; n < linhas.size(); ++n) {
        if (linhas[n].find_first_not_of(" \t") == std::string::npos) continue;
        std::vector<std::string> campos = DivideLinha(linhas[n], 2);
        if (campos.size() != 2)
            throw std::runtime_error(caminho.string() + ", linha " + std::to_string(n + 1) + ": esperava 2 campo(s)");
        long long numero = 0;
        const auto [fim, erro] = std::from_chars(campos[0].data(), campos[0].data() + campos[0].size(), numero);
        // The whole code must parse as an integer: " 5" or "5x" stops the update with an error.
        if (erro != std::errc() || fim != campos[0].data() + campos[0].size())
            throw std::runtime_error(caminho.string() + ", linha " + std::to_string(n + 1) + ": código inválido");
        auto achada = gravadas.find(numero);
        // Only codes missing from the database or stored with a different text are written; codes
        // absent from the file are left as they are.
        if (achada == gravadas.end() || achada->second != campos[1]) novas.emplace_back(numero, campos[1]);
    }
    // When there is nothing to write, no transaction is opened and 0 is returned.
    if (novas.empty()) return 0;
    auto cmd = db.Prepara(
        "UPDATE OR INSERT INTO QMDTBT13_MENSAGEM_SISTEMA (NU_MENSAGEM, DE_MENSAGEM) VALUES (?, ?) MATCHING (NU_MENSAGEM)");
    TTransacao t(db);
    for (const auto& [numero, texto] : novas) db.ExecSQL(*cmd, {Parametro(numero), Parametro(texto)});
    t.Commit();
    return static_cast<int>(novas.size());
}

std::string PastaDadosPadrao() {
    std::error_code ec;
    // A "dados" folder beside the executable wins over the path fixed at build time.
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        fs::path dados = exe.parent_path() / "dados";
        if (fs::is_directory(dados, ec)) return dados.string();
    }
    return QUIL_DADOS_FONTE;
}

// Splits a script into statements at ";" outside quotes, drops "--" comments and trims each
// statement. Example: "INSERT INTO T VALUES ('a;b'); -- fim\nSELECT 1" gives two statements, the
// first keeping 'a;b' whole.
std::vector<std::string> DivideComandosSQL(const std::string& texto) {
    std::vector<std::string> comandos;
    std::string atual;
    char aspas = 0;
    auto Fecha = [&]() {
        size_t i = atual.find_first_not_of(" \t\r\n");
        size_t f = atual.find_last_not_of(" \t\r\n");
        // Pieces that hold only whitespace, such as the one after a final ";", add no statement.
        if (i != std::string::npos) comandos.push_back(atual.substr(i, f - i + 1));
        atual.clear();
    };
    for (size_t i = 0; i < texto.size(); ++i) {
        const char c = texto[i];
        if (aspas) {
            atual += c;
            if (c == aspas) aspas = 0;  // a doubled quote reopens at the next character
            continue;
        }
        if (c == '\'' || c == '"') {
            aspas = c;
            atual += c;
        } else if (c == '-' && i + 1 < texto.size() && texto[i + 1] == '-') {
            while (i < texto.size() && texto[i] != '\n') ++i;
            atual += '\n';
        } else if (c == ';') {
            Fecha();
        } else {
            atual += c;
        }
    }
    Fecha();
    return comandos;
}

void CriaEstrutura(TIbxUtils& db, const TOpcoesConstrucao& op) {
    const fs::path pasta = fs::path(op.pastaDados) / "esquema";
    for (const char* arquivo : kArquivosEsquema) {
        const auto comandos = DivideComandosSQL(LeArquivo(pasta / arquivo));
        for (size_t i = 0; i < comandos.size(); ++i) {
            try {
                db.ExecSQL(comandos[i]);
            } catch (const std::exception& e) {
                // Errors name the script and the 1-based number of the statement within it.
                throw std::runtime_error(std::string(arquivo) + ", comando " + std::to_string(i + 1) + ": " + e.what());
            }
        }
        Informa(op, std::string("Esquema ") + arquivo + ": " + std::to_string(comandos.size()) + " comando(s)");
    }
}

void CriaBancoEntregue(TIbxUtils& db, const TOpcoesConstrucao& op) {
    // Checked before CriaBanco, so a missing data folder never leaves an empty database behind.
    if (op.pastaDados.empty() || !fs::is_directory(op.pastaDados))
        throw std::runtime_error("Pasta de dados do banco não encontrada: " + op.pastaDados);
    Informa(op, "Criando o banco de dados " + db.CaminhoBanco());
    db.CriaBanco();
    CriaEstrutura(db, op);
    const fs::path pastaDados(op.pastaDados);
    for (const auto& carga : Cargas()) CarregaTabela(db, carga, pastaDados, op);
    CarregaDiasUteis(db, op);
    // The version row is written after every table load has succeeded.
    db.ExecSQL("INSERT INTO QMDTBT22_PARAMETRO_SISTEMA (CO_VERSAO_SISTEMA, DT_VERSAO_SISTEMA) VALUES (?, ?)",
               {kVersaoEsquemaAtual, Parametro::Data(DataVersaoEsquemaAtual())});
    Informa(op, std::string("Versão do esquema: ") + kVersaoEsquemaAtual);
    // Filled without forced writes for speed; the database in use must have them.
    db.Disconnect();
    db.DefineGravacaoForcada(true);
    db.Connect();
}

std::string CaminhoBancoAnterior(const TPastas& pastas) { return pastas.Banco() + ".anterior"; }

TCriacaoPasta CriaPastaPrograma(const TPastas& pastas, const TOpcoesConstrucao& op) {
    const fs::path banco(pastas.Banco());
    // Folders already present are kept, but the QUIL folder is set back to owner-only access each
    // time.
    if (!fs::exists(pastas.programa)) CriaPastaPrivada(pastas.programa);
    CriaPastaPrivada(pastas.Quil());
    // These folders get the default mode; a failure throws.
    for (const std::string& p : {banco.parent_path().string(), pastas.Temp(), pastas.Backup()})
        fs::create_directories(p);
    if (!fs::exists(pastas.Ini())) {
        std::ofstream ini(pastas.Ini(), std::ios::binary);
        // Written only when missing, so an existing QUIL.ini is never changed.
        ini << "[QUIL]\nSELECIONA_ARQUIVO_VELUNDA=S\nLOGSQL=N\nGRAVA_ARQUIVO=N\n";
        if (!ini.flush()) throw std::runtime_error("Não foi possível gravar " + pastas.Ini());
        Informa(op, "Criado " + pastas.Ini());
    }
    const bool existe = fs::exists(banco);
    // An existing database is kept unless replacement was asked for, and nothing more is done.
    if (existe && !op.substituir) return TCriacaoPasta::Mantida;

    PreparaTravasBanco(pastas);
    // Attached to the database being replaced for the whole replacement: the engine refuses
    // the attachment while another process uses it, and refuses others while we hold it.
    TIbxUtils atual;
    if (existe) {
        atual.DefineBanco(banco.string(), TAmbiente::UsuarioBanco(), TAmbiente::SenhaBanco());
        atual.Connect();
        // The callback is given the path where the old database will be kept; a refusal returns
        // before any temporary file is made.
        if (op.confirmaSubstituicao && !op.confirmaSubstituicao(CaminhoBancoAnterior(pastas)))
            return TCriacaoPasta::Recusada;
    }
    const std::string prefixo = banco.filename().string() + ".";
    RemoveTemporariosAbandonados(banco.parent_path(), prefixo);
    // Named after the process, so builds in different processes never share a file.
    const fs::path temporario = banco.parent_path() / (prefixo + std::to_string(getpid()) + ".tmp");
    try {
        TIbxUtils db;
        db.DefineBanco(temporario.string(), TAmbiente::UsuarioBanco(), TAmbiente::SenhaBanco());
        CriaBancoEntregue(db, op);
        // Detached before the file's mode is set and before the renames.
        db.Disconnect();
        ArquivoPrivado(temporario.string());
        // The old database moves to ".anterior" first, replacing any earlier one there, and then
        // the new one takes its name.
        if (existe) fs::rename(banco, CaminhoBancoAnterior(pastas));
        fs::rename(temporario, banco);
    } catch (...) {
        // On any failure the temporary file is removed and the error passes on to the caller.
        std::error_code ec;
        fs::remove(temporario, ec);
        throw;
    }
    if (existe) {
        atual.Disconnect();
        Informa(op, "Banco anterior mantido em " + CaminhoBancoAnterior(pastas));
    }
    Informa(op, "Banco de dados pronto em " + banco.string());
    // Substituida or Criada tells the caller whether an older database was set aside.
    return existe ? TCriacaoPasta::Substituida : TCriacaoPasta::Criada;
}

}  // namespace quil
