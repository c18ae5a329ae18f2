/*
 * Drives one run of the program through a single instance. The program folder is fixed from the
 * command line, QUIL_HOME or the executable's folder. Abre then checks QUIL.ini, tightens folder
 * modes, points the engine's lock files, connects, and loads messages, configuration and the two
 * dates. Executa calls Abre, shows the first-run window when no employer exists and the main
 * window when one does, and ends with Encerra whenever Abre succeeded. Windows and error display
 * go only through the TFrenteAplicacao passed in.
 */
#include "core/TAplicacao.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "core/TAmbiente.h"
#include "core/TConstrutorBanco.h"
#include "core/TEsquema.h"

namespace quil {

namespace fs = std::filesystem;

namespace {
// Set by DefineArgumentos and read by PastaProgramaPadrao, where it takes precedence over
// QUIL_HOME.
std::string g_home;

std::string ComBarra(std::string p) {
    if (p.empty() || p.back() != '/') p += '/';
    return p;
}
}  // namespace

TAplicacao::TAplicacao() { pastas_.programa = PastaProgramaPadrao(); }

TAplicacao& TAplicacao::Instancia() {
    static TAplicacao app;
    return app;
}

void TAplicacao::DefineArgumentos(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        // A "--home" with no following argument is ignored; when the option repeats, the last one
        // wins.
        if (std::strcmp(argv[i], "--home") == 0 && i + 1 < argc) g_home = argv[++i];
        else if (std::strncmp(argv[i], "--home=", 7) == 0) g_home = argv[i] + 7;
    }
    if (!g_home.empty()) Instancia().DefinePastaPrograma(g_home);
}

std::string TAplicacao::PastaProgramaPadrao() {
    // Relative paths resolve against the current folder, so "--home dados" run from /srv gives
    // "/srv/dados/".
    if (!g_home.empty()) return ComBarra(fs::absolute(g_home).lexically_normal().string());
    if (const char* h = std::getenv("QUIL_HOME"); h && *h)
        return ComBarra(fs::absolute(h).lexically_normal().string());
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return ComBarra(fs::current_path().string());
    return ComBarra(exe.parent_path().string());
}

void TAplicacao::DefinePastaPrograma(const std::string& pasta) {
    pastas_.programa = ComBarra(fs::absolute(pasta).lexically_normal().string());
}

TIbxUtils& TAplicacao::BD() {
    if (!bd_) throw std::logic_error("Banco de dados não criado");
    return *bd_;
}

void PreparaTravasBanco(const TPastas& pastas) {
    // The engine reads the variable once per process; later calls only make sure the
    // folder is still there.
    std::error_code ec;
    // A lock folder already chosen in the environment is kept and only recreated; the variable is
    // set only when it is unset or empty.
    const char* atual = std::getenv("FIREBIRD_LOCK");
    if (atual && *atual) {
        fs::create_directories(atual, ec);
        return;
    }
    fs::create_directories(pastas.Travas(), ec);
    setenv("FIREBIRD_LOCK", pastas.Travas().c_str(), 1);
}

void TAplicacao::LimpaPasta(const std::string& pasta) {
    std::error_code ec;
    for (fs::directory_iterator it(pasta, ec), fim; !ec && it != fim; it.increment(ec)) {
        std::error_code ec2;
        // Symbolic links are removed themselves, not their targets. A failure on one entry leaves
        // the loop running, while an error of the iterator ends it.
        if (it->is_regular_file(ec2) || it->is_symlink(ec2)) fs::remove(it->path(), ec2);
    }
}

void TAplicacao::PreparaTemp() {
    std::error_code ec;
    if (fs::is_directory(pastas_.Temp(), ec)) LimpaPasta(pastas_.Temp());
    else fs::create_directories(pastas_.Temp(), ec);
}

TDateTime TAplicacao::LeDataPagamento(TIbxUtils& db) {
    auto r = db.Query("SELECT DT_PAGAMENTO FROM QMDTBG01_ABERTURA_RECOLHIMENTO");
    return r->IsEmpty() ? NullDate : r->FieldByName("DT_PAGAMENTO").AsDateTime();
}

TDateTime TAplicacao::LeDataEdital(TIbxUtils& db) {
    // The earliest one: a table holding more than one edital has no "first row" to rely on.
    auto r = db.Query("SELECT MIN(DT_EDITAL_PRORATA) AS DATA_EDITAL FROM QMDTBT18_INDICE_PRORATA");
    return r->IsEmpty() ? NullDate : r->FieldByName("DATA_EDITAL").AsDateTime();
}

void TAplicacao::CarregaDataPagamento() { dataPagamento_ = LeDataPagamento(BD()); }

void TAplicacao::CarregaDataEdital() { dataEdital_ = LeDataEdital(BD()); }

bool TAplicacao::ExisteEmpresa() {
    auto r = BD().Query("SELECT FIRST 1 NU_INSCRICAO FROM QMDTBG02_EMPRESA");
    return !r->IsEmpty();
}

void TAplicacao::PreparaJanelaPrincipal() {
    const TDateTime data = DataVersaoSistema(BD());
    textoVersao_ = VersaoSistema(BD());
    if (data != NullDate) textoVersao_ += " de " + FormataDataHora("dd/mm/yyyy", data);
    AtualizaEsquema(BD());
}

bool TAplicacao::Abre(TFrenteAplicacao& frente, Resultado& motivo) {
    try {
        bd_ = std::make_unique<TIbxUtils>();
        // bd_ is created before this check and reset on each failure path, so TemBD is false
        // whenever Abre returns false.
        if (!fs::exists(pastas_.Ini())) {
            frente.AvisoSistema(TextoSemIni(), TituloSemIni());
            bd_.reset();
            motivo = Resultado::SemIni;
            return false;
        }
        const std::vector<std::string> linhas = LeLinhas(pastas_.Ini());
        // Folders made by earlier versions may still be open to others; a folder or file of
        // another owner keeps its mode (the change is refused and the run goes on).
        std::error_code ec;
        fs::permissions(pastas_.Quil(), fs::perms::owner_all, fs::perm_options::replace, ec);
        if (fs::exists(pastas_.Banco(), ec))
            fs::permissions(pastas_.Banco(), fs::perms::owner_read | fs::perms::owner_write,
                            fs::perm_options::replace, ec);
        PreparaTravasBanco(pastas_);
        bd_->DefineBanco(pastas_.Banco(), TAmbiente::UsuarioBanco(), TAmbiente::SenhaBanco());
        bd_->DefineArquivoLog(pastas_.LogSQL());
        if (tituloJanela_) bd_->DefineTituloJanelaAtiva(tituloJanela_);
        bd_->Connect();
        // Codes added to the program since this database was made.
        AtualizaMensagens(*bd_, PastaDadosPadrao());
        // Defaults are restored before the ini lines are applied, so a key missing from QUIL.ini
        // never keeps a value from an earlier opening.
        configuracao_.Padroes();
        CarregaDataEdital();
        CarregaDataPagamento();
        configuracao_.LeConfiguracao(linhas);
        bd_->SetLogSQL(configuracao_.LogSQL);
    } catch (const std::exception& e) {
        frente.TrataErro(e);
        bd_.reset();
        motivo = Resultado::ErroAbertura;
        return false;
    }
    PreparaTemp();
    return true;
}

void TAplicacao::Encerra() {
    std::error_code ec;
    if (fs::is_directory(pastas_.Temp(), ec)) LimpaPasta(pastas_.Temp());
    try {
        // Each release step has its own guard, so a failing rollback still lets the database
        // object be destroyed.
        if (bd_ && bd_->InTransaction()) bd_->Rollback();
    } catch (...) {
    }
    try {
        bd_.reset();
    } catch (...) {
    }
}

TAplicacao::Resultado TAplicacao::Executa(TFrenteAplicacao& frente) {
    Resultado r;
    if (!Abre(frente, r)) return r;
    r = Resultado::SemEmpresa;
    try {
        // Asked again after the first-run window, which may have registered the employer; if it
        // did not, the result stays SemEmpresa.
        if (!ExisteEmpresa()) frente.MostraEntrada();
        if (ExisteEmpresa()) {
            frente.MostraPrincipal();
            r = Resultado::Principal;
        }
    } catch (const std::exception& e) {
        // An error while the windows run is shown but does not skip Encerra.
        frente.TrataErro(e);
    }
    Encerra();
    return r;
}

}  // namespace quil
