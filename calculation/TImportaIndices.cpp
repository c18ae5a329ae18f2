#include "calculation/TImportaIndices.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <zip.h>

#include <algorithm>
#include <cctype>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "calculation/ManutencaoComplementos.h"
#include "calculation/TIndices.h"
#include "calculation/TPacoteIndices.h"
#include "core/Formatacao.h"
#include "core/TAplicacao.h"

namespace quil {

namespace fs = std::filesystem;

namespace {

constexpr int kEntradasPacote = 8;

std::string TextoLimite() {
    return "limite de " + std::to_string(kTamanhoMaximoEntradaPacote >> 20) + " MiB por arquivo";
}

std::string Maiusculas(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// The eight names, upper case: each data file and its companion.
std::vector<std::string> NomesEntradas() {
    std::vector<std::string> nomes;
    for (const auto& a : ArquivosPacote()) nomes.push_back(a.nome);
    for (const auto& a : ArquivosPacote()) nomes.push_back(std::string(a.nome) + kSufixoCarimbo);
    return nomes;
}

// The work folder of one import, emptied and removed whatever the outcome.
struct PastaTrabalho {
    std::string caminho;
    ~PastaTrabalho() {
        if (caminho.empty()) return;
        std::error_code ec;
        for (fs::directory_iterator it(caminho, ec), fim; !ec && it != fim; it.increment(ec)) {
            std::error_code ec2;
            fs::permissions(it->path(), fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add, ec2);
            fs::remove(it->path(), ec2);
        }
        fs::remove(caminho, ec);
    }
};

// Copies the eight entries into the folder under names from our own list (never from the
// archive), each with the modification time stored in the archive: the stamps are checked
// against it.
bool ExtraiPacote(const std::string& caminhoZip, const std::string& pasta, std::string& detalhe) {
    int erro = 0;
    zip_t* zip = zip_open(caminhoZip.c_str(), ZIP_RDONLY, &erro);
    if (!zip) {
        detalhe = "o arquivo não é um pacote ZIP legível";
        return false;
    }
    struct Fecha {
        zip_t* z;
        ~Fecha() { zip_discard(z); }
    } fecha{zip};

    const zip_int64_t quantidade = zip_get_num_entries(zip, 0);
    if (quantidade != kEntradasPacote) {
        detalhe = "o pacote deve ter " + std::to_string(kEntradasPacote) + " arquivos e tem " +
                  std::to_string(quantidade);
        return false;
    }
    const std::vector<std::string> nomes = NomesEntradas();
    std::vector<bool> visto(nomes.size(), false);
    for (zip_uint64_t i = 0; i < static_cast<zip_uint64_t>(quantidade); ++i) {
        const char* bruto = zip_get_name(zip, i, ZIP_FL_ENC_RAW);
        const std::string nome = Maiusculas(bruto ? bruto : "");
        const auto it = std::find(nomes.begin(), nomes.end(), nome);
        if (it == nomes.end() || visto[it - nomes.begin()]) {
            detalhe = "arquivo inesperado no pacote: " + std::string(bruto ? bruto : "");
            return false;
        }
        visto[it - nomes.begin()] = true;

        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(zip, i, 0, &st) < 0 || !(st.valid & ZIP_STAT_MTIME) || !(st.valid & ZIP_STAT_SIZE)) {
            detalhe = "não foi possível ler " + nome + " do pacote";
            return false;
        }
        if (st.size > kTamanhoMaximoEntradaPacote) {
            detalhe = nome + " declara " + std::to_string(st.size) + " bytes, acima do " + TextoLimite();
            return false;
        }
        zip_file_t* entrada = zip_fopen_index(zip, i, 0);
        if (!entrada) {
            detalhe = "não foi possível ler " + nome + " do pacote";
            return false;
        }
        const std::string destino = pasta + "/" + *it;
        std::ofstream saida(destino, std::ios::binary | std::ios::trunc);
        char buf[65536];
        zip_int64_t lidos;
        uint64_t total = 0;
        // The declared size may lie: what really comes out is counted too.
        while ((lidos = zip_fread(entrada, buf, sizeof buf)) > 0) {
            total += static_cast<uint64_t>(lidos);
            if (total > kTamanhoMaximoEntradaPacote) break;
            saida.write(buf, lidos);
        }
        zip_fclose(entrada);
        saida.close();
        if (total > kTamanhoMaximoEntradaPacote) {
            detalhe = nome + " extraído passa do " + TextoLimite();
            return false;
        }
        if (lidos < 0 || !saida) {
            detalhe = "não foi possível extrair " + nome;
            return false;
        }
        const timeval tempos[2] = {{st.mtime, 0}, {st.mtime, 0}};
        if (utimes(destino.c_str(), tempos) != 0) {
            detalhe = "não foi possível extrair " + nome;
            return false;
        }
    }
    return true;
}

// Reads a data file as the rows to insert; false, with the line and the reason, on the first
// line that is not a plain insert into the file's own table.
bool LeDados(const std::string& caminho, const TArquivoPacote& arquivo, std::vector<TLinhaPacote>& linhas,
             std::string& detalhe) {
    std::ifstream f(caminho, std::ios::binary);
    if (!f) {
        detalhe = std::string("não foi possível ler ") + arquivo.nome;
        return false;
    }
    std::string linha, motivo;
    for (int n = 1; std::getline(f, linha); ++n) {
        if (linha.find_first_not_of(" \t\r") == std::string::npos) continue;
        TLinhaPacote l;
        if (!InterpretaLinhaPacote(arquivo, linha, l, motivo)) {
            detalhe = std::string(arquivo.nome) + ", linha " + std::to_string(n) + ": " + motivo;
            return false;
        }
        linhas.push_back(std::move(l));
    }
    return true;
}

std::string Data(TDateTime d) { return FormataDataHora("dd/mm/yyyy", d); }

// The stamp covers only the files' times, not what they hold. Run on the rows just inserted,
// inside the import's transaction and before anything follows from them: they must make one
// usable edital. Empty when they do; otherwise why not.
std::string ConfereIndices(TIbxUtils& db) {
    // The pro-rata rows give the edital and the validity window the program works with.
    auto r = db.Query("SELECT COUNT(DISTINCT DT_EDITAL_PRORATA), MIN(DT_EDITAL_PRORATA), "
                      "MIN(DT_RECOLHIMENTO_PRORATA), MAX(DT_RECOLHIMENTO_PRORATA) FROM QMDTBT18_INDICE_PRORATA");
    if (r->IsEmpty() || r->Field(0).AsInteger() == 0) return "PRORATA não traz nenhuma linha";
    if (r->Field(0).AsInteger() > 1) return "PRORATA traz mais de um edital";
    const TDateTime edital = r->Field(1).AsDateTime();
    const TDateTime primeiro = r->Field(2).AsDateTime(), ultimo = r->Field(3).AsDateTime();
    int ano, mes, dia;
    DecodeDate(edital, ano, mes, dia);
    if (dia != 1) return "o edital do PRORATA, " + Data(edital) + ", não é o primeiro dia de um mês";
    const TVigencia vigencia = VigenciaDoMes(edital);
    const std::string textoEdital = FormataDataHora("mm/yyyy", edital);
    // The window is taken from the earliest payment date (CarregaVigencia): it must be the
    // edital's own, and hold every payment date.
    if (CarregaVigencia(db).inicio != vigencia.inicio || !vigencia.Contem(primeiro) || !vigencia.Contem(ultimo))
        return "as datas de recolhimento do PRORATA (" + Data(primeiro) + " a " + Data(ultimo) +
               ") não formam a vigência do edital " + textoEdital + " (" + TextoVigencia(true, edital) + ")";

    const Parametros p{Parametro::Data(edital)};
    if (db.Query("SELECT FIRST 1 1 FROM QMDTBT16_INDICE_GUIA_RESCISORIA WHERE DT_EDITAL_GUIA = ?", p)->IsEmpty())
        return "GUIARESCISORIA não traz índices do edital " + textoEdital;
    if (db.Query("SELECT FIRST 1 1 FROM QMDTBT17_INDICE_SIMPLIFICADO WHERE DT_EDITAL_SIMPLIFICADO = ?", p)->IsEmpty())
        return "SIMPLIFICADO não traz índices do edital " + textoEdital;

    // The business days reach across the whole window, and every payment date of the pro-rata
    // table is one of them.
    auto d = db.Query("SELECT MIN(DT_UTIL), MAX(DT_UTIL) FROM QMDTBT15_DIA_UTIL");
    const TDateTime de = d->IsEmpty() ? NullDate : d->Field(0).AsDateTime();
    const TDateTime ate = d->IsEmpty() ? NullDate : d->Field(1).AsDateTime();
    if (de == NullDate || de > vigencia.inicio || ate < vigencia.fim)
        return "os dias úteis do DIAUTIL (" + (de == NullDate ? std::string("nenhum") : Data(de) + " a " + Data(ate)) +
               ") não cobrem a vigência " + TextoVigencia(true, edital);
    auto falta = db.Query("SELECT MIN(P.DT_RECOLHIMENTO_PRORATA) FROM QMDTBT18_INDICE_PRORATA P WHERE NOT EXISTS "
                          "(SELECT 1 FROM QMDTBT15_DIA_UTIL D WHERE D.DT_UTIL = P.DT_RECOLHIMENTO_PRORATA)");
    if (!falta->IsEmpty() && !falta->Field(0).IsNull())
        return "a data de recolhimento " + Data(falta->Field(0).AsDateTime()) +
               " do PRORATA não está entre os dias úteis do DIAUTIL";
    return {};
}

// Our own insert for the columns a line names. A typed literal's text goes through a CAST to
// its type, so that the engine reads it as it reads the literal.
std::string InsercaoPreparada(const TArquivoPacote& arquivo, const TLinhaPacote& linha) {
    std::string nomes, marcas;
    for (size_t k = 0; k < linha.colunas.size(); ++k) {
        nomes += (k ? ", " : "") + std::string(arquivo.colunas[linha.colunas[k]].nome);
        marcas += k ? ", " : "";
        switch (linha.conversoes[k]) {
            case ConversaoPacote::Nenhuma: marcas += "?"; break;
            case ConversaoPacote::Data: marcas += "CAST(? AS DATE)"; break;
            case ConversaoPacote::Hora: marcas += "CAST(? AS TIME)"; break;
            case ConversaoPacote::DataHora: marcas += "CAST(? AS TIMESTAMP)"; break;
        }
    }
    return "INSERT INTO " + std::string(arquivo.tabela) + " (" + nomes + ") VALUES (" + marcas + ")";
}

}  // namespace

bool NomeArquivoIndicesAceito(const std::string& caminho) {
    const std::string nome = fs::path(caminho).filename().string();
    return nome == "IndicesZEVO.zip" || Maiusculas(nome) == "IND_ZEVO.ZIP";
}

bool VerificaCarimbo(const std::string& arquivoDados, const std::string& arquivoCarimbo) {
    struct stat st;
    if (stat(arquivoDados.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    std::ifstream f(arquivoCarimbo, std::ios::binary);
    if (!f) return false;
    std::tm tm{};
    if (!localtime_r(&st.st_mtime, &tm)) return false;
    const int64_t esperado = CarimboPacote(tm.tm_mday, tm.tm_mon + 1, tm.tm_year + 1900, tm.tm_hour, tm.tm_min);

    std::string linha;
    std::getline(f, linha);
    const size_t ini = linha.find_first_not_of(" \t\r");
    const size_t fim = linha.find_last_not_of(" \t\r");
    linha = ini == std::string::npos ? std::string() : linha.substr(ini, fim - ini + 1);
    int64_t valor = -1;
    std::istringstream in(linha);
    if (!(in >> valor) || !in.eof()) valor = -1;
    return valor == esperado;
}

TImportaIndices::TImportaIndices()
    : TImportaIndices(TAplicacao::Instancia().BD(), TAplicacao::Instancia().Pastas().Temp()) {}

TImportaIndices::TImportaIndices(TIbxUtils& db, std::string pastaTemp) : db_(db), pastaTemp_(std::move(pastaTemp)) {}

std::string TImportaIndices::Recusa(const std::string& codigo, std::string detalhe) {
    detalhe_ = std::move(detalhe);
    return codigo;
}

std::string TImportaIndices::Importa(const std::string& caminhoZip) {
    detalhe_.clear();
    std::error_code ec;
    fs::create_directories(pastaTemp_, ec);
    if (!fs::is_directory(pastaTemp_, ec)) return Recusa("0227", "não foi possível criar a pasta " + pastaTemp_);
    // A folder of this import's own: nothing already in TEMP is read or overwritten.
    std::string modelo = (fs::path(pastaTemp_) / "indices_XXXXXX").string();
    if (!mkdtemp(modelo.data())) return Recusa("0227", "não foi possível criar uma pasta em " + pastaTemp_);
    PastaTrabalho pasta{modelo};

    std::string detalhe;
    if (!ExtraiPacote(caminhoZip, pasta.caminho, detalhe)) return Recusa("0192", detalhe);

    const auto& arquivos = ArquivosPacote();
    for (const auto& a : arquivos) {
        const std::string dados = pasta.caminho + "/" + a.nome;
        if (!VerificaCarimbo(dados, dados + kSufixoCarimbo))
            return Recusa("0192", std::string("o carimbo de ") + a.nome + " não confere");
    }
    // Every line is read before anything is written: a refused package changes nothing.
    std::vector<std::vector<TLinhaPacote>> linhas(arquivos.size());
    for (size_t i = 0; i < arquivos.size(); ++i) {
        if (!LeDados(pasta.caminho + "/" + arquivos[i].nome, arquivos[i], linhas[i], detalhe))
            return Recusa("0192", detalhe);
        // An empty file would empty its table: no edital comes without all four.
        if (linhas[i].empty()) return Recusa("0192", std::string(arquivos[i].nome) + " não traz nenhuma linha");
    }

    TAplicacao& app = TAplicacao::Instancia();
    try {
        TTransacao transacao(db_);
        for (const auto& a : arquivos) db_.ExecSQL(std::string("DELETE FROM ") + a.tabela);
        for (size_t i = 0; i < arquivos.size(); ++i) {
            // One prepared insert for each shape of line (columns named, typed literals).
            std::map<std::pair<std::vector<int>, std::vector<ConversaoPacote>>, TComandoPtr> comandos;
            for (const auto& l : linhas[i]) {
                auto& cmd = comandos[{l.colunas, l.conversoes}];
                if (!cmd) cmd = db_.Prepara(InsercaoPreparada(arquivos[i], l));
                db_.ExecSQL(*cmd, l.valores);
            }
        }
        // Rolled back by the guard: nothing of a refused package stays.
        const std::string motivo = ConfereIndices(db_);
        if (!motivo.empty()) return Recusa("0192", motivo);
        // The open collection's payment date belongs to the previous edital.
        db_.ExecSQL("DELETE FROM QMDTBG01_ABERTURA_RECOLHIMENTO");
        app.DefineDataPagamento(NullDate);
        app.DefineDataEditalProRata(TAplicacao::LeDataEdital(db_));
        AvancaGeracaoIndices();
        ManutencaoComplementos(db_);
        transacao.Commit();
    } catch (const std::exception& e) {
        // Memory was changed before the rollback: read both dates back from what stayed.
        AvancaGeracaoIndices();
        try {
            app.DefineDataPagamento(TAplicacao::LeDataPagamento(db_));
            app.DefineDataEditalProRata(TAplicacao::LeDataEdital(db_));
        } catch (const std::exception&) {
        }
        return Recusa("0192", std::string("os índices não foram gravados: ") + e.what());
    }
    AvancaGeracaoIndices();
    return "0074";
}

std::string ImportaIndices(const std::string& caminhoZip) { return TImportaIndices().Importa(caminhoZip); }

}  // namespace quil
