/*
 * Backs up and restores the application's tables as text files of SQL inserts, one per table plus
 * a version file, packed in a password-protected ZIP. FazBackup writes them from one read
 * transaction into a temporary working folder and compresses them. RestauraBackup extracts an
 * archive into another working folder, checks version and files, and saves the current database as
 * a copy. It then empties the tables and reloads them in one transaction, through the
 * current-format reader or the 1.3.3 reader. Each restore ends by rereading the payment and
 * pro-rata dates into the application.
 */
#include "maintenance/TBackup.h"

#include <stdlib.h>
#include <zip.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <stdexcept>

#include "calculation/TPacoteIndices.h"
#include "core/CodigoPagina.h"
#include "core/TAmbiente.h"
#include "core/TEsquema.h"
#include "core/TUtilitarios.h"
#include "registry/TInconsistencia.h"
#include "registry/TTabelasReferencia.h"
#include "registry/TVinculo.h"

namespace fs = std::filesystem;

namespace quil {

namespace {

// Used only when neither the environment variable nor the stored setting gives a password.
constexpr const char* kSenhaPadrao = "kqzt7351";
constexpr const char* kExtensao = ".txt";
// The longest text column of the schema is far below this; a longer literal is no row of ours.
constexpr size_t kMaximoTexto = 32000;

// Trims spaces, tabs and line breaks at both ends; an all-blank string becomes empty.
std::string Apara(std::string s) {
    const size_t i = s.find_first_not_of(" \t\r\n");
    if (i == std::string::npos) return {};
    const size_t f = s.find_last_not_of(" \t\r\n");
    return s.substr(i, f - i + 1);
}

// Each byte goes through unsigned char so that bytes above 127 are valid input to toupper.
std::string Maiusc(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// A column as the catalogue has it.
struct Coluna {
    std::string nome;
    int tipo = 0;  // RDB$FIELD_TYPE
};

// Blobs and arrays are not copied.
std::vector<Coluna> ColunasTabela(TIbxUtils& db, const std::string& tabela) {
    // Columns come in declared order, which is the order GeraArquivos writes them in. A table with
    // no readable columns throws, so a missing table aborts the whole backup or restore.
    auto r = db.Query(
        "SELECT TRIM(RF.RDB$FIELD_NAME), F.RDB$FIELD_TYPE FROM RDB$RELATION_FIELDS RF "
        "JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
        "WHERE RF.RDB$RELATION_NAME = ? AND F.RDB$FIELD_TYPE <> 261 AND F.RDB$DIMENSIONS IS NULL "
        "ORDER BY RF.RDB$FIELD_POSITION",
        {tabela});
    std::vector<Coluna> colunas;
    for (r->First(); !r->Eof(); r->Next()) colunas.push_back({Apara(r->Field(0).AsString()), r->Field(1).AsInteger()});
    if (colunas.empty()) throw std::runtime_error("tabela " + tabela + " não encontrada na base");
    return colunas;
}

// Sorts the catalogue's type codes into the reader's value kinds: the first list counts as
// numbers, the second as dates, and every other code is read as text.
bool TipoNumero(int tipo) { return tipo == 7 || tipo == 8 || tipo == 16 || tipo == 10 || tipo == 27 || tipo == 26; }
bool TipoData(int tipo) { return tipo == 12 || tipo == 13 || tipo == 35; }

// The reader's description of a table, with the names it points into.
struct DescricaoTabela {
    std::vector<Coluna> colunas;
    // arquivo holds c_str pointers into the names in colunas and into the table string given to
    // Descreve. Both must outlive every use of arquivo, and colunas must not change afterwards.
    TArquivoPacote arquivo;
};

void Descreve(TIbxUtils& db, const std::string& tabela, DescricaoTabela& d) {
    d.colunas = ColunasTabela(db, tabela);
    d.arquivo.nome = nullptr;
    d.arquivo.tabela = tabela.c_str();
    d.arquivo.colunas.clear();
    for (const auto& c : d.colunas)
        d.arquivo.colunas.push_back({c.nome.c_str(), TipoNumero(c.tipo) ? TipoValorPacote::Numero
                                                     : TipoData(c.tipo) ? TipoValorPacote::Data
                                                                        : TipoValorPacote::Texto});
    d.arquivo.tamanhoMaximoTexto = kMaximoTexto;
    d.arquivo.numerosExatos = true;
}

// Prints a scaled integer exactly, without floating point. The magnitude is built as -(n+1)+1 so
// that the smallest int64 does not overflow. Example: 12345 with scale 2 gives 123.45; 5 with
// scale 3 is padded to 0005 and gives 0.005; 7 with scale -2 gives 700.
std::string TextoDecimal(int64_t inteiro, int escala) {
    const unsigned long long a = inteiro < 0 ? static_cast<unsigned long long>(-(inteiro + 1)) + 1ULL
                                             : static_cast<unsigned long long>(inteiro);
    std::string s = std::to_string(a);
    if (escala > 0) {
        if (s.size() <= static_cast<size_t>(escala)) s.insert(0, escala - s.size() + 1, '0');
        s.insert(s.size() - escala, ".");
    } else if (escala < 0) {
        s.append(-escala, '0');
    }
    return (inteiro < 0 ? "-" : "") + s;
}

// Date, or date and time to the engine's 1/10000 s.
std::string TextoData(double valor, bool comHora) {
    // The fraction of the day is rounded to ten-thousandths of a second, 864000000 per day. A
    // fraction that rounds to a whole day moves to midnight of the next day. Example: half a day
    // gives 432000000, that is 43200 seconds, printed 12:00:00.0000.
    double dias = std::floor(valor);
    long long fracao = std::llround((valor - dias) * 864000000.0);
    if (fracao >= 864000000LL) {
        dias += 1;
        fracao = 0;
    }
    int ano, mes, dia;
    DecodeDate(dias, ano, mes, dia);
    char buf[48];
    if (!comHora) {
        std::snprintf(buf, sizeof buf, "'%04d-%02d-%02d'", ano, mes, dia);
    } else {
        const long long s = fracao / 10000, resto = fracao % 10000;
        std::snprintf(buf, sizeof buf, "'%04d-%02d-%02d %02lld:%02lld:%02lld.%04lld'", ano, mes, dia, s / 3600,
                      (s / 60) % 60, s % 60, resto);
    }
    return buf;
}

// A text in the archive's code page: quoted, apostrophes doubled; one with a line break as
// hexadecimal, so that every row stays on its line.
std::string TextoLiteral(const std::string& utf8) {
    const std::string b = Utf8ParaWin1252(utf8);
    // A line break inside a quoted literal would split the statement over two lines of the file.
    if (b.find_first_of("\r\n") != std::string::npos) {
        static const char* hex = "0123456789ABCDEF";
        std::string s = "X'";
        // Each byte becomes two uppercase hexadecimal digits, high nibble first.
        for (unsigned char c : b) {
            s += hex[c >> 4];
            s += hex[c & 15];
        }
        return s + "'";
    }
    std::string s = "'";
    for (char c : b) {
        s += c;
        if (c == '\'') s += '\'';
    }
    return s + "'";
}

std::string Literal(const TValor& v) {
    switch (v.tipo) {
        case TValor::Tipo::Nulo: return "NULL";
        case TValor::Tipo::Inteiro: return TextoDecimal(v.inteiro, v.escala);
        case TValor::Tipo::Real: {
            char buf[64];
            // to_chars writes the shortest text that reads back to the same double, independent of
            // the locale.
            auto [fim, erro] = std::to_chars(buf, buf + sizeof buf, v.real);
            return std::string(buf, fim);
        }
        case TValor::Tipo::Texto: return TextoLiteral(v.texto);
        case TValor::Tipo::Data: return TextoData(v.real, false);
        case TValor::Tipo::DataHora: return TextoData(v.real, true);
    }
    return "NULL";
}

// The insert a line of a given shape becomes.
std::string InsercaoLinha(const TArquivoPacote& a, const TLinhaPacote& l, const std::string& prefixoColuna = {},
                          const std::string& prefixoValor = {}) {
    // Names follow the line's own column list, and each value's conversion picks its placeholder.
    // A prefix, when given, comes first, and the comma before the first line column is added only
    // then.
    std::string nomes = prefixoColuna, marcas = prefixoValor;
    for (size_t k = 0; k < l.colunas.size(); ++k) {
        nomes += (k || !prefixoColuna.empty() ? ", " : "") + std::string(a.colunas[l.colunas[k]].nome);
        marcas += k || !prefixoValor.empty() ? ", " : "";
        switch (l.conversoes[k]) {
            case ConversaoPacote::Nenhuma: marcas += "?"; break;
            case ConversaoPacote::Data: marcas += "CAST(? AS DATE)"; break;
            case ConversaoPacote::Hora: marcas += "CAST(? AS TIME)"; break;
            case ConversaoPacote::DataHora: marcas += "CAST(? AS TIMESTAMP)"; break;
        }
    }
    return "INSERT INTO " + std::string(a.tabela) + " (" + nomes + ") VALUES (" + marcas + ")";
}

// A folder of one run under TEMP, removed with what it holds.
struct PastaTrabalho {
    std::string caminho;  // with trailing separator
    // Errors are swallowed: the destructor runs on every return path and must not throw.
    ~PastaTrabalho() {
        std::error_code ec;
        if (!caminho.empty()) fs::remove_all(caminho, ec);
    }
};

bool CriaPastaTrabalho(const TPastas& pastas, PastaTrabalho& p, std::string& detalhe) {
    std::error_code ec;
    fs::create_directories(pastas.Temp(), ec);
    // mkdtemp replaces the six X with a unique suffix and creates the folder. It needs Temp to
    // exist, hence the create_directories first.
    std::string modelo = pastas.Temp() + "/backup_XXXXXX";
    if (!fs::is_directory(pastas.Temp(), ec) || !mkdtemp(modelo.data())) {
        detalhe = "não foi possível criar uma pasta de trabalho em " + pastas.Temp();
        return false;
    }
    p.caminho = modelo + "/";
    return true;
}

// Splits a 1.3.3 line at the commas outside apostrophes.
std::vector<std::string> DivideValores(const std::string& linha) {
    std::vector<std::string> v;
    std::string atual;
    bool aspas = false;
    for (char c : linha) {
        if (c == '\'') aspas = !aspas;  // a doubled apostrophe closes and reopens: same effect
        // A comma inside apostrophes stays in the value. Example: 1,'a,b', NULL splits into 1,
        // 'a,b' and NULL, each trimmed.
        if (c == ',' && !aspas) {
            v.push_back(Apara(atual));
            atual.clear();
        } else {
            atual += c;
        }
    }
    v.push_back(Apara(atual));
    return v;
}

// Accepts an optional sign, digits and at most one point, with at least one digit in total.
// Example: -12.5, .5 and 5. pass; - and 1e3 do not.
bool EhNumero(const std::string& s) {
    size_t i = (!s.empty() && (s[0] == '-' || s[0] == '+')) ? 1 : 0;
    size_t digitos = 0;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, ++digitos;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, ++digitos;
    }
    return digitos > 0 && i == s.size();
}

}  // namespace

// The environment variable wins when non-empty, then the stored value, then the built-in default.
std::string SenhaBackup() {
    if (const char* e = std::getenv("QUIL_SENHA_BACKUP"); e && *e) return e;
    const std::string s = TAmbiente::LeValor("SenhaBackup");
    return s.empty() ? kSenhaPadrao : s;
}

TBackup::TBackup(TIbxUtils& db) : db_(db) { DefineTabelas(false); }

const std::vector<std::string>& TBackup::TabelasBackup() {
    // The restores insert in this order and LimpaTabelas deletes in its reverse.
    static const std::vector<std::string> t = {
        "QMDTBG02_EMPRESA",
        "QMDTBG01_ABERTURA_RECOLHIMENTO",
        "QMDTBG03_EMPREGADO",
        "QMDTBG04_VINCULO_EMPREGATICIO",
        "QMDTBG06_INFORMACAO_RESCISAO",
        "QMDTBG05_ALTERACAO_CADASTRAL",
        "QMDTBG07_COMPLEMENTO_SALDO",
        "QMDTBG10_CONTA_EMPREGADO_FGTS",
        "QMDTBG08_GUIA_TOTALIZADORA",
        "QMDTBG09_GUIA_INDIVIDUAL",
        "QMDTBG13_PROTOCOLO",
        "QMDTBG15_ENVIO_EMPRESA",
        "QMDTBG16_ENVIO_EMPREGADO",
        "QMDTBG14_OCORRENCIA_GUIA",
        "QMDTBG18_INCONSISTENCIA_ARQUIVO",
        "QMDTBT15_DIA_UTIL",
        "QMDTBT16_INDICE_GUIA_RESCISORIA",
        "QMDTBT17_INDICE_SIMPLIFICADO",
        "QMDTBT18_INDICE_PRORATA",
        "QMDTBG19_RESPONSAVEL_HMLGO",
        "QMDTBG20_EMPRESA_HMLGO",
        "QMDTBG21_EMPREGADO_HMLGO",
    };
    return t;
}

void TBackup::DefineTabelas(bool formato133) {
    const auto& t = TabelasBackup();
    // The 1.3.3 format leaves out the last three tables of the list.
    Tabelas.assign(t.begin(), t.end() - (formato133 ? 3 : 0));
}

std::string TBackup::TextoVersao(TIbxUtils& db) {
    // LeVersao compares the first five characters with the system version and the whole line for
    // MesmaVersao.
    return VersaoSistema(db) + " " + " - " + FormataDataHora("dd/mm/yyyy", DataVersaoSistema(db));
}

bool TBackup::GravaVersao(const std::string& pasta) {
    std::ofstream f(pasta + kArquivoVersao, std::ios::binary | std::ios::trunc);
    f << TextoVersao(db_) << "\r\n";
    return static_cast<bool>(f.flush());
}

// Both outputs are reset first. For 1.3.3, only the first five characters must read 1.3.3.
// Otherwise they must equal the running version, and true is returned only when the whole line,
// date included, matches.
bool TBackup::LeVersao(const std::string& pasta, int formato) {
    MesmaVersao = false;
    VersaoBackup.clear();
    std::ifstream f(pasta + kArquivoVersao, std::ios::binary);
    if (!f) return false;
    std::string linha;
    std::getline(f, linha);
    VersaoBackup = Apara(linha.substr(0, 5));
    if (formato == fb133) return VersaoBackup == "1.3.3";
    if (VersaoBackup != Apara(VersaoSistema(db_))) return false;
    MesmaVersao = Apara(linha) == Apara(TextoVersao(db_));
    return MesmaVersao;
}

void TBackup::LimpaArquivos(const std::string& pasta) {
    std::error_code ec;
    // Errors are ignored, so missing files are simply skipped.
    for (const auto& t : Tabelas) fs::remove(pasta + t + kExtensao, ec);
    fs::remove(pasta + kArquivoVersao, ec);
}

// Stops at the first missing file and names it in Detalhe.
bool TBackup::ArquivosCompletos(const std::string& pasta) {
    std::error_code ec;
    for (const auto& t : Tabelas)
        if (!fs::is_regular_file(pasta + t + kExtensao, ec)) {
            Detalhe = "falta o arquivo " + t + kExtensao;
            return false;
        }
    return true;
}

void TBackup::LimpaTabelas() {
    for (auto it = Tabelas.rbegin(); it != Tabelas.rend(); ++it) db_.ExecSQL("DELETE FROM " + *it);
}

// Each table becomes one file of complete INSERT statements ending in a semicolon and CRLF. Any
// failure puts its text in Detalhe and returns false, possibly leaving some files written.
bool TBackup::GeraArquivos(const std::string& pasta) {
    Detalhe.clear();
    std::error_code ec;
    if (!fs::is_directory(pasta, ec)) {
        Detalhe = "Diretório não exite.";
        return false;
    }
    try {
        if (!GravaVersao(pasta)) throw std::runtime_error("Erro ao criar arquivo de versão");
        // One snapshot for every table: the archive is one moment of the database.
        TTransacao leitura(db_);
        for (const auto& tabela : Tabelas) {
            const std::vector<Coluna> colunas = ColunasTabela(db_, tabela);
            std::string nomes, cabeca;
            for (size_t k = 0; k < colunas.size(); ++k) nomes += (k ? ", " : "") + colunas[k].nome;
            cabeca = "INSERT INTO " + tabela + " (" + nomes + ") VALUES (";
            const std::string caminho = pasta + tabela + kExtensao;
            std::ofstream f(caminho, std::ios::binary | std::ios::trunc);
            if (!f) throw std::runtime_error("não foi possível criar " + caminho);
            std::string linha;
            // Rows are fetched 2000 at a time. Every row of a table uses the same column list,
            // taken from the catalogue.
            db_.QueryEmLotes("SELECT " + nomes + " FROM " + tabela, {}, 2000, [&](TConjunto& lote) {
                for (lote.First(); !lote.Eof(); lote.Next()) {
                    linha = cabeca;
                    for (int k = 0; k < lote.ColumnCount(); ++k) {
                        if (k) linha += ", ";
                        linha += Literal(lote.Valor(k));
                    }
                    linha += ");\r\n";
                    f.write(linha.data(), static_cast<std::streamsize>(linha.size()));
                }
            });
            if (!f.flush()) throw std::runtime_error("não foi possível gravar " + caminho);
        }
        return true;
    } catch (const std::exception& e) {
        Detalhe = e.what();
        return false;
    }
}

// Only a column of the database table that is absent from the file's first line counts as a
// change.
bool TBackup::EstruturaDiferente(const std::string& tabela, const std::vector<std::string>& colunasArquivo) {
    for (const auto& c : ColunasTabela(db_, tabela))
        if (std::find(colunasArquivo.begin(), colunasArquivo.end(), c.nome) == colunasArquivo.end()) {
            Detalhe = "a coluna " + c.nome + " de " + tabela + " falta no backup";
            return true;
        }
    return false;
}

// Reads the current-format files through the shared line reader and loads them into emptied
// tables, all in one transaction. It stops as soon as a table's first line lacks a column. For an
// archive of another version or date it revalidates or marks the links.
bool TBackup::Restaura(const std::string& pasta) {
    Inconsistente = false;
    EstruturaAlterada = false;
    Detalhe.clear();
    TAplicacao& app = TAplicacao::Instancia();
    try {
        std::error_code ec;
        if (!fs::is_directory(pasta, ec)) throw std::runtime_error("Diretório não exite.");
        if (!ArquivosCompletos(pasta)) throw std::runtime_error("Arquivo de Backup inválido.: " + Detalhe);
        // Commit is reached only when every step below succeeded.
        TTransacao transacao(db_);
        LimpaTabelas();
        for (const auto& tabela : Tabelas) {
            DescricaoTabela d;
            Descreve(db_, tabela, d);
            std::ifstream f(pasta + tabela + kExtensao, std::ios::binary);
            if (!f) throw std::runtime_error("não foi possível ler " + tabela + kExtensao);
            // One prepared insert for each distinct pair of column list and conversions met in the
            // file.
            std::map<std::pair<std::vector<int>, std::vector<ConversaoPacote>>, TComandoPtr> comandos;
            std::string linha, motivo;
            bool primeira = true;
            TLinhaPacote l;
            for (int n = 1; std::getline(f, linha); ++n) {
                // Blank lines are skipped but still counted, so the numbers in errors match the
                // file.
                if (linha.find_first_not_of(" \t\r") == std::string::npos) continue;
                if (!InterpretaLinhaPacote(d.arquivo, linha, l, motivo))
                    throw std::runtime_error(tabela + kExtensao + ", linha " + std::to_string(n) + ": " + motivo);
                // Only the first line is compared with the structure. A change ends this table,
                // and the check after the loop ends the restore.
                if (primeira) {
                    primeira = false;
                    std::vector<std::string> nomes;
                    for (int k : l.colunas) nomes.push_back(d.colunas[k].nome);
                    EstruturaAlterada = EstruturaDiferente(tabela, nomes);
                    if (EstruturaAlterada) break;
                }
                // Only text bound to text columns is converted back from the archive's code page.
                for (size_t k = 0; k < l.valores.size(); ++k)
                    if (l.valores[k].tipo() == Parametro::Tipo::Texto && d.arquivo.colunas[l.colunas[k]].tipo ==
                                                                             TipoValorPacote::Texto)
                        l.valores[k] = Parametro(Win1252ParaUtf8(l.valores[k].texto()));
                auto& cmd = comandos[{l.colunas, l.conversoes}];
                if (!cmd) cmd = db_.Prepara(InsercaoLinha(d.arquivo, l));
                db_.ExecSQL(*cmd, l.valores);
            }
            if (EstruturaAlterada) break;
            if (f.bad()) throw std::runtime_error("não foi possível ler " + tabela + kExtensao);
        }
        if (EstruturaAlterada) throw std::runtime_error("Estrutura da tabela alterada.: " + Detalhe);
        app.DefineDataPagamento(TAplicacao::LeDataPagamento(db_));
        app.DefineDataEditalProRata(TAplicacao::LeDataEdital(db_));
        // The links are revalidated or re-marked only when the archive differs from the running
        // version or date.
        if (!MesmaVersao) {
            TVinculo vinculos(db_);
            // The reference tables of this very database, whatever the application holds.
            TTabelasReferencia referencia;
            referencia.Carrega(db_);
            vinculos.DefineTabelas(&referencia);
            if (Revalidar) {
                // Revalidation first clears the closing inconsistencies of file 3, so
                // Inconsistente reports only what this validation recorded.
                if (!LimpaInconsistenciasArquivo(db_, 3))
                    throw std::runtime_error("inconsistências do fechamento não excluídas");
                ResultadoValidacao r;
                if (!vinculos.ValidaTodos(true, nullptr, r))
                    throw std::runtime_error("validação dos vínculos falhou (" + vinculos.CodigoMensagem() + ")");
                Inconsistente = r.Registrado;
            } else if (!vinculos.GravaValidacao(true, true)) {
                throw std::runtime_error("marcação dos vínculos falhou (" + vinculos.CodigoMensagem() + ")");
            }
        }
        transacao.Commit();
        return true;
    } catch (const std::exception& e) {
        // After a structure change the column detail is kept; any other error replaces Detalhe.
        if (Detalhe.empty() || !EstruturaAlterada) Detalhe = e.what();
        // The dates are reread so the application matches the database after the failure. An error
        // here is dropped so that the first failure is the one reported.
        try {
            app.DefineDataPagamento(TAplicacao::LeDataPagamento(db_));
            app.DefineDataEditalProRata(TAplicacao::LeDataEdital(db_));
        } catch (const std::exception&) {
        }
        return false;
    }
}

// Rewrites a 1.3.3 header, turning old column names of the listed tables into this schema's names.
// Example: for QMDTBT16_INDICE_GUIA_RESCISORIA, 'DT_RECOLHIMENTO_INDICE_RESCISORIA', 'X' becomes
// DT_RCLTO_INDICE_RESCISORIA,X.
std::string TBackup::RenomeiaColunas(const std::string& tabela, const std::string& linhaColunas) {
    static const std::map<std::string, std::vector<std::pair<std::string, std::string>>> trocas = {
        {"QMDTBG04_VINCULO_EMPREGATICIO", {{"DT_INCO_AVISO_PRVO", "DT_INICIO_AVISO_PRVO"}}},
        {"QMDTBG06_INFORMACAO_RESCISAO",
         {{"VR_REMUNERACAO_ANTERIOR_RESCISAO", "VR_REMUNERACAO_ANTERIOR_RSCSO"},
          {"VR_MULTA_CNTRO_ANTERIOR_RESCISAO", "VR_MULTA_CNTRO_ANTERIOR_RSCSO"}}},
        {"QMDTBG09_GUIA_INDIVIDUAL",
         {{"VR_REMUNERACAO_ANTERIOR_RESCISAO", "VR_REMUNERACAO_ANTERIOR_RSCSO"},
          {"VR_MULTA_CNTRO_ANTERIOR_RESCISAO", "VR_MULTA_CNTRO_ANTERIOR_RSCSO"}}},
        {"QMDTBG18_INCONSISTENCIA_ARQUIVO",
         {{"CO_TIPO_INSCRICAO_RSPNL_INCONSISTENCIA", "NU_TIPO_INSCRICAO_RSPNL_INCNA"},
          {"CO_INSCRICAO_RSPNL_INCONSISTENCIA", "NU_INSCRICAO_RSPNL_INCNA"},
          {"NO_RAZAO_SOCIAL_RSPNL_INCONSISTENCIA", "NO_RAZAO_SOCIAL_RSPNL_INCNA"},
          {"CO_TIPO_INSCRICAO_EMPRESA_INCONSISTENCIA", "NU_TIPO_INSCRICAO_EMPRESA"},
          {"CO_INSCRICAO_INCONSISTENCIA", "NU_INSCRICAO_EMPRESA"}}},
        {"QMDTBT16_INDICE_GUIA_RESCISORIA", {{"DT_RECOLHIMENTO_INDICE_RESCISORIA", "DT_RCLTO_INDICE_RESCISORIA"}}},
        {"QMDTBT17_INDICE_SIMPLIFICADO",
         {{"IN_SIMPLIFICADO_1_OPCAO_ATE_0971", "IN_SMPLO_1_OPCAO_ATE_0971"},
          {"IN_SIMPLIFICADO_2_OPCAO_ATE_0971", "IN_SMPLO_2_OPCAO_ATE_0971"},
          {"IN_SIMPLIFICADO_1_OPCAO_MAIOR_0971", "IN_SMPLO_1_OPCAO_MAIOR_0971"},
          {"IN_SIMPLIFICADO_2_OPCAO_MAIOR_0971", "IN_SMPLO_2_OPCAO_MAIOR_0971"}}},
    };
    auto it = trocas.find(tabela);
    // Other tables return the header unchanged, apostrophes included.
    if (it == trocas.end()) return linhaColunas;
    // Name by name, so that a name that merely contains an old one is left alone.
    std::string saida;
    for (const std::string& bruto : DivideValores(linhaColunas)) {
        std::string nome = bruto;
        nome.erase(std::remove(nome.begin(), nome.end(), '\''), nome.end());
        nome = Apara(nome);
        for (const auto& [velho, novo] : it->second)
            if (Maiusc(nome) == velho) nome = novo;
        saida += (saida.empty() ? "" : ",") + nome;
    }
    return saida;
}

// Reads the 1.3.3 layout: a header line of column names, then lines of comma-separated literals,
// each bound as parameters into one prepared insert per table. Everything runs in one transaction
// committed only at the end.
bool TBackup::Restaura133(const std::string& pasta) {
    Inconsistente = false;
    EstruturaAlterada = false;
    Detalhe.clear();
    TAplicacao& app = TAplicacao::Instancia();
    try {
        std::error_code ec;
        if (!fs::is_directory(pasta, ec)) throw std::runtime_error("Diretório não exite.");
        if (!ArquivosCompletos(pasta)) throw std::runtime_error("Arquivo de Backup inválido.: " + Detalhe);
        TTransacao transacao(db_);
        LimpaTabelas();
        for (const auto& tabela : Tabelas) {
            const std::vector<Coluna> conhecidas = ColunasTabela(db_, tabela);
            std::ifstream f(pasta + tabela + kExtensao, std::ios::binary);
            if (!f) throw std::runtime_error("não foi possível ler " + tabela + kExtensao);
            std::string linha;
            // An empty file leaves its table empty.
            if (!std::getline(f, linha)) continue;
            // In the inconsistency table the key comes from the generator, and no column is read
            // as a date.
            const bool inconsistencias = tabela == "QMDTBG18_INCONSISTENCIA_ARQUIVO";
            std::vector<std::string> nomes;
            std::vector<bool> ehData;
            for (const std::string& n : DivideValores(RenomeiaColunas(tabela, Apara(linha)))) {
                std::string nome = Maiusc(n);
                nome.erase(std::remove(nome.begin(), nome.end(), '\''), nome.end());
                nome = Apara(nome);
                // Every name must be a column of the current table and appear only once.
                if (std::none_of(conhecidas.begin(), conhecidas.end(), [&](const Coluna& c) { return c.nome == nome; }) ||
                    std::find(nomes.begin(), nomes.end(), nome) != nomes.end())
                    throw std::runtime_error(tabela + kExtensao + ": coluna desconhecida ou repetida: " + nome);
                ehData.push_back(!inconsistencias && nome.find("DT_") != std::string::npos);
                nomes.push_back(nome);
            }
            std::string sql = "INSERT INTO " + tabela + " (" + (inconsistencias ? "NU_INCONSISTENCIA, " : "");
            std::string marcas = inconsistencias ? "GEN_ID(GEN_QMDTBG18_ARQUIVO_ID, 1), " : "";
            for (size_t k = 0; k < nomes.size(); ++k) {
                sql += (k ? ", " : "") + nomes[k];
                marcas += k ? ", ?" : "?";
            }
            TComandoPtr cmd = db_.Prepara(sql + ") VALUES (" + marcas + ")");
            Parametros valores;
            // Data starts on the second line of the file.
            for (int n = 2; std::getline(f, linha); ++n) {
                if (linha.find_first_not_of(" \t\r") == std::string::npos) continue;
                const std::string onde = tabela + kExtensao + ", linha " + std::to_string(n);
                const std::vector<std::string> partes = DivideValores(Apara(linha));
                if (partes.size() != nomes.size()) throw std::runtime_error(onde + ": quantidade de valores diferente");
                valores.clear();
                for (size_t k = 0; k < partes.size(); ++k) {
                    const std::string& p = partes[k];
                    // Empty or NULL is null; quoted text is unescaped and converted; a number goes
                    // to a date or to text; anything else is refused.
                    if (p.empty() || Maiusc(p) == "NULL") {
                        valores.push_back(Parametro::Nulo());
                    } else if (p.size() >= 2 && p.front() == '\'' && p.back() == '\'') {
                        std::string t;
                        // Between the outer apostrophes, a doubled apostrophe yields one and a
                        // lone one is malformed. Example: 'it''s' yields it's.
                        for (size_t i = 1; i + 1 < p.size(); ++i) {
                            if (p[i] == '\'' && i + 2 < p.size() && p[i + 1] == '\'') ++i;
                            else if (p[i] == '\'') throw std::runtime_error(onde + ": texto mal formado");
                            t += p[i];
                        }
                        valores.emplace_back(Win1252ParaUtf8(t));
                    } else if (EhNumero(p)) {
                        if (ehData[k]) {
                            // Day 0 was 01/01/1900; a fraction carries the time of day.
                            const double dia = std::strtod(p.c_str(), nullptr) + 2;
                            // Fewer than six characters is a whole day. Example: 36526 becomes day
                            // 36528 as a date, while 36526.5 becomes date and time.
                            valores.push_back(p.size() < 6 ? Parametro::Data(dia) : Parametro::DataHora(dia));
                        } else {
                            valores.emplace_back(p);  // bound as text: the engine keeps every digit
                        }
                    } else {
                        throw std::runtime_error(onde + ": valor não literal em " + nomes[k]);
                    }
                }
                db_.ExecSQL(*cmd, valores);
            }
        }
        // The dates are reread inside the transaction, before its commit.
        app.DefineDataPagamento(TAplicacao::LeDataPagamento(db_));
        app.DefineDataEditalProRata(TAplicacao::LeDataEdital(db_));
        transacao.Commit();
        return true;
    } catch (const std::exception& e) {
        Detalhe = e.what();
        try {
            app.DefineDataPagamento(TAplicacao::LeDataPagamento(db_));
            app.DefineDataEditalProRata(TAplicacao::LeDataEdital(db_));
        } catch (const std::exception&) {
        }
        return false;
    }
}

// Adds the version file and each table file under plain names, deflated at level 9 and encrypted
// with the traditional PKWARE method. The archive is written only at zip_close, and every failure
// discards it.
bool TBackup::Compacta(const std::string& pasta, const std::string& arquivoZip) {
    std::vector<std::string> nomes{kArquivoVersao};
    for (const auto& t : Tabelas) nomes.push_back(t + kExtensao);
    int erro = 0;
    zip_t* zip = zip_open(arquivoZip.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &erro);
    if (!zip) {
        Detalhe = "não foi possível criar " + arquivoZip;
        return false;
    }
    const std::string senha = SenhaBackup();
    for (const auto& nome : nomes) {
        zip_source_t* fonte = zip_source_file(zip, (pasta + nome).c_str(), 0, -1);
        zip_int64_t i = fonte ? zip_file_add(zip, nome.c_str(), fonte, ZIP_FL_OVERWRITE) : -1;
        // A source that was not added still belongs to the caller and is freed here.
        if (i < 0 && fonte) zip_source_free(fonte);
        if (i < 0 || zip_set_file_compression(zip, static_cast<zip_uint64_t>(i), ZIP_CM_DEFLATE, 9) < 0 ||
            zip_file_set_encryption(zip, static_cast<zip_uint64_t>(i), ZIP_EM_TRAD_PKWARE, senha.c_str()) < 0) {
            Detalhe = nome + ": " + zip_strerror(zip);
            zip_discard(zip);
            return false;
        }
    }
    if (zip_close(zip) < 0) {
        Detalhe = arquivoZip + ": " + zip_strerror(zip);
        zip_discard(zip);
        return false;
    }
    return true;
}

// Extracts the version file and the expected table files into the folder, each entry limited to
// LimiteEntrada bytes.
bool TBackup::Extrai(const std::string& arquivoZip, const std::string& pasta) {
    std::set<std::string> esperados{kArquivoVersao};
    for (const auto& t : Tabelas) esperados.insert(t + kExtensao);
    int erro = 0;
    zip_t* zip = zip_open(arquivoZip.c_str(), ZIP_RDONLY, &erro);
    if (!zip) {
        Detalhe = "não é um arquivo ZIP legível";
        return false;
    }
    struct Fecha {
        zip_t* z;
        ~Fecha() { zip_discard(z); }
    } fecha{zip};
    const std::string senha = SenhaBackup();
    const zip_int64_t total = zip_get_num_entries(zip, 0);
    for (zip_int64_t i = 0; i < total; ++i) {
        zip_stat_t st;
        if (zip_stat_index(zip, static_cast<zip_uint64_t>(i), 0, &st) < 0 || !(st.valid & ZIP_STAT_NAME)) {
            Detalhe = "entrada ilegível";
            return false;
        }
        const std::string nome = st.name;
        // Only plain names: a path in an entry would write outside the working folder.
        if (nome.empty() || nome.find_first_of("/\\:") != std::string::npos || nome == "." || nome == "..") {
            Detalhe = "entrada com caminho: " + nome;
            return false;
        }
        // Unexpected names are skipped only after the path check, so a bad name fails even when it
        // is not needed.
        if (!esperados.count(nome)) continue;
        // The declared size is checked when present, and the bytes read are counted too. An entry
        // with no declared size, or a smaller one, still stops at the limit.
        if ((st.valid & ZIP_STAT_SIZE) && st.size > LimiteEntrada) {
            Detalhe = nome + " passa do tamanho máximo";
            return false;
        }
        zip_file_t* e = zip_fopen_index_encrypted(zip, static_cast<zip_uint64_t>(i), 0, senha.c_str());
        if (!e) {
            Detalhe = nome + ": " + zip_strerror(zip);
            return false;
        }
        std::ofstream saida(pasta + nome, std::ios::binary | std::ios::trunc);
        char buf[1 << 16];
        zip_int64_t lidos;
        uint64_t escritos = 0;
        bool grande = false;
        while ((lidos = zip_fread(e, buf, sizeof buf)) > 0) {
            escritos += static_cast<uint64_t>(lidos);
            if (escritos > LimiteEntrada) {
                grande = true;
                break;
            }
            saida.write(buf, lidos);
        }
        // The read error's text is taken before the entry is closed.
        const std::string falha = lidos < 0 ? zip_file_strerror(e) : "";
        zip_fclose(e);
        if (grande) {
            Detalhe = nome + " passa do tamanho máximo";
            return false;
        }
        if (lidos < 0 || !saida.flush()) {
            Detalhe = nome + ": " + (falha.empty() ? "não foi possível extrair" : falha);
            return false;
        }
    }
    return true;
}

std::string NomeBackupPadrao(TIbxUtils& db) {
    // Example: a server time of 14:05 on a given day gives ZEVO_db_ followed by yyyymmdd1405 and
    // .zip.
    return "ZEVO_db_" + FormataDataHora("yyyymmddhhnn", AgoraServidor(db, true)) + ".zip";
}

// Returns 0227 when no working folder can be made, 0107 when generation or compression fails, and
// 0252 on success. The working folder is removed on every return.
std::string FazBackup(TIbxUtils& db, const TPastas& pastas, const std::string& arquivoZip, std::string& detalhe) {
    PastaTrabalho pasta;
    if (!CriaPastaTrabalho(pastas, pasta, detalhe)) return "0227";
    TBackup b(db);
    if (!b.GeraArquivos(pasta.caminho) || !b.Compacta(pasta.caminho, arquivoZip)) {
        detalhe = b.Detalhe;
        return "0107";
    }
    return "0252";
}

// The order matters: extract, check version and files, save a copy of the current data, then
// restore. Every refusal before the copy leaves the database untouched.
TResultadoRestauracao RestauraBackup(TIbxUtils& db, const TPastas& pastas, const std::string& arquivoZip, int formato,
                                     const std::function<bool()>& perguntaRevalidar) {
    TResultadoRestauracao r;
    auto recusa = [&](const std::string& codigo, const std::string& detalhe) {
        r.codigo = codigo;
        r.detalhe = detalhe;
        return r;
    };
    std::error_code ec;
    if (!fs::is_regular_file(arquivoZip, ec)) return recusa("0251", arquivoZip);
    PastaTrabalho pasta;
    std::string detalhe;
    if (!CriaPastaTrabalho(pastas, pasta, detalhe)) return recusa("0227", detalhe);

    TBackup b(db);
    b.DefineTabelas(formato == fb133);
    if (!b.Extrai(arquivoZip, pasta.caminho)) return recusa("0104", b.Detalhe);
    // For the current format a mismatch is not fatal. It leaves MesmaVersao false, which later
    // asks perguntaRevalidar.
    if (!b.LeVersao(pasta.caminho, formato)) {
        if (formato == fb133) return recusa("0104", "o arquivo de versão não é da versão 1.3.3");
    }
    if (!b.ArquivosCompletos(pasta.caminho)) return recusa("0104", b.Detalhe);

    // What is replaced stays within reach.
    fs::create_directories(pastas.Backup(), ec);
    const std::string base = pastas.Backup() + "/ZEVO_db_antes_restauracao_" +
                             FormataDataHora("yyyymmddhhnnss", AgoraServidor(db, true));
    // Two restores within one second keep both copies.
    r.copiaAnterior = base + ".zip";
    // Example: when base.zip exists the name becomes base_2.zip, then base_3.zip.
    for (int n = 2; fs::exists(r.copiaAnterior, ec); ++n) r.copiaAnterior = base + "_" + std::to_string(n) + ".zip";
    // A failed copy removes any partial file and refuses with 0547 before anything is deleted.
    if (FazBackup(db, pastas, r.copiaAnterior, detalhe) != "0252") {
        fs::remove(r.copiaAnterior, ec);
        r.copiaAnterior.clear();
        return recusa("0547", detalhe);
    }

    bool ok;
    if (formato == fb133) {
        ok = b.Restaura133(pasta.caminho);
    } else {
        // Without a question callback, revalidation is the default.
        if (!b.MesmaVersao) b.Revalidar = !perguntaRevalidar || perguntaRevalidar();
        ok = b.Restaura(pasta.caminho) && !b.EstruturaAlterada;
    }
    // A structure change refuses with 0479; any other failure with 0104.
    if (!ok) return recusa(b.EstruturaAlterada ? "0479" : "0104", b.Detalhe);
    r.sucesso = true;
    // 0478 when revalidation recorded inconsistencies, 0255 otherwise.
    r.codigo = b.Inconsistente ? "0478" : "0255";
    return r;
}

}  // namespace quil
