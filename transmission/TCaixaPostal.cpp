/*
 * Keeps the connectivity mailbox on disk under one configured folder. caixa/enviados holds one
 * folder per sent protocol, with the data, an optional companion, a key=value record and one mark
 * per kind of answer. caixa/entrada/GRS, GRR and GRP hold returned files as "<id>.dat" with an
 * "<id>.txt" record; the root holds the certificate, and forcar holds single-use result codes per
 * operation. Inside the mailbox each level is opened by descriptor with O_NOFOLLOW, and files are
 * written under temporary names and renamed, so readers see whole files. Concurrent writers are
 * kept apart by no-replace renames or a lock on the identifier sequence, and listings are rebuilt
 * from the folders on every call.
 */
#include "transmission/TCaixaPostal.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>

#include "core/Datas.h"
#include "transmission/TRetornoConectividade.h"

namespace quil {

namespace {

// Descriptor that closes itself.
class Fd {
public:
    // Holds -1 by default, so it tests false and its destructor closes nothing.
    Fd() = default;
    explicit Fd(int fd) : fd_(fd) {}
    // The source is left at -1 so that only one owner ever closes the descriptor.
    Fd(Fd&& o) noexcept : fd_(o.fd_) { o.fd_ = -1; }
    Fd& operator=(Fd&& o) noexcept {
        if (this != &o) {
            // The self check keeps a self-move from closing the descriptor it is about to keep.
            Fecha();
            fd_ = o.fd_;
            o.fd_ = -1;
        }
        return *this;
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() { Fecha(); }
    int get() const { return fd_; }
    // A failed open stores -1 and so tests false, which leaves errno for the caller to inspect.
    explicit operator bool() const { return fd_ >= 0; }

private:
    void Fecha() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }
    int fd_ = -1;
};

// Cap passed when reading the send and entry records and the certificate; a larger file is refused
// with EFBIG instead of being read.
constexpr size_t kLimiteRegistro = 64 * 1024;  // metadata, certificate and forced codes

const char* const kCaixa = "caixa";
const char* const kEnviados = "enviados";
const char* const kEntrada = "entrada";
const char* const kSequencia = ".sequencia";
const char* const kForcar = "forcar";
const char* const kCertificado = "certificado.txt";
const char* const kArquivoEnviado = "arquivo.dat";
const char* const kCompanheiroEnviado = "companheiro.vr1";
const char* const kRegistroEnvio = "envio.txt";
const char* const kResposta = "resposta.";  // + kind of the return file

std::string Aleatorio(size_t digitos) {
    // One generator per thread, seeded once, so threads never share its state.
    static thread_local std::mt19937_64 gerador{std::random_device{}()};
    static const char hex[] = "0123456789ABCDEF";
    std::string s;
    while (s.size() < digitos) {
        uint64_t v = gerador();
        // Each 64-bit draw yields up to 16 hex digits, low nibble first; Aleatorio(32) therefore
        // takes two draws.
        for (int i = 0; i < 16 && s.size() < digitos; ++i, v >>= 4) s += hex[v & 0xF];
    }
    return s;
}

// Reads errno as it stands, which is why callers save and restore errno around their cleanup calls
// before building a message.
std::string Motivo() { return std::strerror(errno); }

Fd AbreRaiz(const std::string& pasta) {
    if (pasta.empty()) {
        // An empty setting fails like a missing folder, so callers that test for ENOENT report
        // NaoEncontrado.
        errno = ENOENT;
        return Fd{};
    }
    // The configured folder itself may be a link; everything below it may not.
    return Fd{::open(pasta.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
}

Fd AbreDir(int dirfd, const char* nome, bool cria) {
    // EEXIST is tolerated so that creating is repeatable; the openat then refuses an existing link
    // or plain file of that name.
    if (cria && ::mkdirat(dirfd, nome, 0755) != 0 && errno != EEXIST) return Fd{};
    return Fd{::openat(dirfd, nome, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)};
}

// Opens raiz/a/b/... (each level a real folder). On failure errno tells why.
Fd AbreCaminho(const std::string& raiz, std::initializer_list<const char*> partes, bool cria) {
    Fd atual = AbreRaiz(raiz);
    for (const char* parte : partes) {
        // Once a level fails, the empty Fd is returned at once with errno still describing that
        // level.
        if (!atual) return atual;
        Fd proximo = AbreDir(atual.get(), parte, cria);
        const int motivo = errno;  // closing the parent must not hide why the child failed
        // The move assignment closes the parent, which is why errno is saved just before it.
        atual = std::move(proximo);
        errno = motivo;
    }
    return atual;
}

// Reads an opened file that must be a regular one (never a device or a pipe).
bool LeDescritor(const Fd& fd, std::string& conteudo, size_t limite) {
    conteudo.clear();
    if (!fd) return false;
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) return false;
    // Callers open with O_NONBLOCK, so a FIFO under the name does not block the open, and this
    // check then refuses it along with devices.
    if (!S_ISREG(st.st_mode)) {
        errno = EINVAL;
        return false;
    }
    // A limit of 0 means unbounded. The size is checked before reading, and again in the loop for
    // a file that grows while it is read.
    if (limite && static_cast<uint64_t>(st.st_size) > limite) {
        errno = EFBIG;
        return false;
    }
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buf, sizeof buf);
        if (n < 0) {
            // A read interrupted by a signal is simply retried.
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) break;
        conteudo.append(buf, static_cast<size_t>(n));
        if (limite && conteudo.size() > limite) {
            errno = EFBIG;
            return false;
        }
    }
    return true;
}

// Reads a regular file of a mailbox folder, never through a link.
bool LeArquivo(int dirfd, const std::string& nome, std::string& conteudo, size_t limite = 0) {
    // O_NONBLOCK keeps the open from hanging on a FIFO, which LeDescritor then refuses as not
    // regular.
    Fd fd{::openat(dirfd, nome.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC)};
    return LeDescritor(fd, conteudo, limite);
}

// Reads a file the program names (its own exchange files, which may sit behind a link).
bool LeArquivoDoPrograma(const std::string& caminho, std::string& conteudo) {
    // No O_NOFOLLOW here, so a link to the program's file is followed.
    Fd fd{::open(caminho.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)};
    return LeDescritor(fd, conteudo, 0);
}

bool EscreveTudo(int fd, const std::string& conteudo) {
    size_t feito = 0;
    while (feito < conteudo.size()) {
        // write may take fewer bytes than asked; the loop resumes from feito until everything is
        // written.
        const ssize_t n = ::write(fd, conteudo.data() + feito, conteudo.size() - feito);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        feito += static_cast<size_t>(n);
    }
    return true;
}

// Writes a new file in a folder; fails when the name exists.
bool CriaArquivo(int dirfd, const std::string& nome, const std::string& conteudo) {
    // O_EXCL with O_NOFOLLOW fails on any existing name, a dangling link included, so it never
    // writes through one.
    Fd fd{::openat(dirfd, nome.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644)};
    if (!fd) return false;
    if (!EscreveTudo(fd.get(), conteudo)) {
        const int e = errno;
        ::unlinkat(dirfd, nome.c_str(), 0);
        errno = e;
        return false;
    }
    return true;
}

// Writes under a temporary name and renames, so that the other side sees all or nothing.
bool GravaAtomico(int dirfd, const std::string& nome, const std::string& conteudo) {
    // A dotted random name is skipped by the listings: IdDoNome needs digits and
    // NormalizaProtocolo 32 upper-case characters.
    const std::string temp = ".tmp-" + Aleatorio(16);
    if (!CriaArquivo(dirfd, temp, conteudo)) return false;
    // renameat replaces an existing target in one step, so a reader sees the old or the new file,
    // never a mix.
    if (::renameat(dirfd, temp.c_str(), dirfd, nome.c_str()) != 0) {
        const int e = errno;
        ::unlinkat(dirfd, temp.c_str(), 0);
        errno = e;
        return false;
    }
    return true;
}

// Renames without replacing what is there.
bool RenomeiaSemSubstituir(int dirfd, const std::string& de, const std::string& para) {
    if (::renameat2(dirfd, de.c_str(), dirfd, para.c_str(), RENAME_NOREPLACE) == 0) return true;
    // Only when the kernel or filesystem rejects the flag (EINVAL or ENOSYS) does it fall back to
    // checking the target and then a plain rename.
    if (errno != EINVAL && errno != ENOSYS) return false;
    struct stat st {};
    if (::fstatat(dirfd, para.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        errno = EEXIST;
        return false;
    }
    return ::renameat(dirfd, de.c_str(), dirfd, para.c_str()) == 0;
}

std::vector<std::string> Nomes(int dirfd) {
    std::vector<std::string> nomes;
    // closedir closes the descriptor given to fdopendir, so a duplicate is handed over and the
    // caller's Fd stays open; the duplicate shares the offset, hence the rewind.
    const int copia = ::dup(dirfd);
    if (copia < 0) return nomes;
    DIR* d = ::fdopendir(copia);
    if (!d) {
        ::close(copia);
        return nomes;
    }
    ::rewinddir(d);
    while (dirent* e = ::readdir(d)) {
        const std::string n = e->d_name;
        // Entries come in filesystem order; callers that need an order sort afterwards.
        if (n != "." && n != "..") nomes.push_back(n);
    }
    ::closedir(d);
    return nomes;
}

bool EhArquivoComum(int dirfd, const std::string& nome, uint64_t* tamanho = nullptr) {
    struct stat st {};
    // AT_SYMLINK_NOFOLLOW makes a link to a regular file count as not regular.
    if (::fstatat(dirfd, nome.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
        return false;
    if (tamanho) *tamanho = static_cast<uint64_t>(st.st_size);
    return true;
}

// "chave=valor" lines.
std::map<std::string, std::string> LeRegistro(const std::string& texto) {
    std::map<std::string, std::string> r;
    size_t inicio = 0;
    while (inicio < texto.size()) {
        size_t fim = texto.find('\n', inicio);
        if (fim == std::string::npos) fim = texto.size();
        std::string linha = texto.substr(inicio, fim - inicio);
        // A trailing CR is dropped, so CRLF files read the same.
        if (!linha.empty() && linha.back() == '\r') linha.pop_back();
        const auto igual = linha.find('=');
        // Splits at the first '=', so a value may contain '='; a repeated key keeps its last
        // value; lines without '=' are ignored.
        if (igual != std::string::npos) r[linha.substr(0, igual)] = linha.substr(igual + 1);
        inicio = fim + 1;
    }
    return r;
}

std::string Valor(const std::map<std::string, std::string>& m, const std::string& chave) {
    auto it = m.find(chave);
    return it == m.end() ? std::string() : it->second;
}

// A positive 32-bit integer written in plain decimal, without sign or leading zeros.
std::optional<int32_t> Inteiro(std::string_view texto) {
    // The first digit 1 to 9 rejects "0", "007", "+5" and "-5"; from_chars then refuses ten digits
    // past INT32_MAX, such as "2147483648".
    if (texto.empty() || texto.size() > 10 || texto[0] < '1' || texto[0] > '9') return std::nullopt;
    int32_t v = 0;
    auto [p, ec] = std::from_chars(texto.data(), texto.data() + texto.size(), v);
    // Trailing characters reject the text: "12a" gives nullopt.
    if (ec != std::errc() || p != texto.data() + texto.size()) return std::nullopt;
    return v;
}

// "<id>.dat" → id.
std::optional<int32_t> IdDoNome(const std::string& nome) {
    constexpr std::string_view ext = ".dat";
    if (nome.size() <= ext.size() || nome.compare(nome.size() - ext.size(), ext.size(), ext) != 0)
        return std::nullopt;
    // "17.dat" gives 17; ".dat" alone and "017.dat" give nullopt.
    return Inteiro(std::string_view(nome).substr(0, nome.size() - ext.size()));
}

std::string Apara(std::string s) {
    // Newlines, CR, blanks and tabs are trimmed at the end, only blanks and tabs at the start.
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ' || s.back() == '\t'))
        s.pop_back();
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    return s.substr(i);
}

bool Utf8Valido(const std::string& s) {
    size_t i = 0;
    while (i < s.size()) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        size_t extra;
        uint32_t cp;
        if (c < 0x80) { ++i; continue; }
        // The lead byte sets how many continuation bytes follow; a stray continuation byte or a
        // 5-byte lead is refused.
        if ((c & 0xE0) == 0xC0) { extra = 1; cp = c & 0x1F; }
        else if ((c & 0xF0) == 0xE0) { extra = 2; cp = c & 0x0F; }
        else if ((c & 0xF8) == 0xF0) { extra = 3; cp = c & 0x07; }
        else return false;
        // Refuses a sequence cut off by the end of the string.
        if (i + extra >= s.size()) return false;
        for (size_t k = 1; k <= extra; ++k) {
            const unsigned char d = static_cast<unsigned char>(s[i + k]);
            if ((d & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (d & 0x3F);
        }
        static const uint32_t minimo[] = {0, 0x80, 0x800, 0x10000};
        // Refuses overlong forms (C0 80 decodes to 0, below 0x80), values past U+10FFFF and
        // surrogates.
        if (cp < minimo[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += extra + 1;
    }
    return true;
}

std::vector<int32_t> IdsDaPasta(int dirfd) {
    std::vector<int32_t> ids;
    for (const auto& n : Nomes(dirfd))
        if (auto id = IdDoNome(n); id && EhArquivoComum(dirfd, n)) ids.push_back(*id);
    std::sort(ids.begin(), ids.end());
    return ids;
}

}  // namespace

TCaixaPostal::TCaixaPostal(std::string pasta) : pasta_(std::move(pasta)) {}

// The folder is opened only to test it; the Fd closes on return.
bool TCaixaPostal::Existe() const { return static_cast<bool>(AbreRaiz(pasta_)); }

// ---- names and texts ----

bool TCaixaPostal::TipoEnvioValido(const std::string& tipo) {
    return tipo == "GER" || tipo == "GES" || tipo == "GEP";
}

const std::vector<std::string>& TCaixaPostal::TiposEntrada() {
    static const std::vector<std::string> tipos{"GRS", "GRR", "GRP"};
    return tipos;
}

bool TCaixaPostal::TipoEntradaValido(const std::string& tipo) {
    const auto& t = TiposEntrada();
    return std::find(t.begin(), t.end(), tipo) != t.end();
}

const std::vector<std::string>& TCaixaPostal::Operacoes() {
    static const std::vector<std::string> ops{"EnviarQUIL",      "ReceberQUIL", "ConsultarQUIL",
                                              "ObterArqMsgQUIL", "ExcluirQUIL", "ObterInfoCertQUIL"};
    return ops;
}

bool TCaixaPostal::OperacaoValida(const std::string& operacao) {
    const auto& o = Operacoes();
    return std::find(o.begin(), o.end(), operacao) != o.end();
}

bool TCaixaPostal::NomeValido(const std::string& nome) {
    if (nome.empty() || nome.size() > 255 || nome == "." || nome == "..") return false;
    for (char ch : nome) {
        const unsigned char c = static_cast<unsigned char>(ch);
        // Control characters, DEL and either slash are refused, so a valid name can never reach
        // another folder.
        if (c < 0x20 || c == 0x7F || c == '/' || c == '\\') return false;
    }
    return Utf8Valido(nome);
}

bool TCaixaPostal::CertificadoValido(const std::string& texto) {
    if (texto.size() != 26) return false;
    // Exactly 26 characters, each printable ASCII or space.
    return std::all_of(texto.begin(), texto.end(), [](char c) { return c >= 0x20 && c <= 0x7E; });
}

bool TCaixaPostal::DataValida(const std::string& texto) {
    // The length of 10 admits only the date-only form "dd/mm/yyyy", which LeDataHora must then
    // read as a date after day 0.
    return texto.size() == 10 && TRetornoConectividade::LeDataHora(texto) > 0;
}

std::string TCaixaPostal::NormalizaProtocolo(const std::string& protocolo) {
    // Dots are removed first, so the dotted and undotted forms give the same 32-character folder
    // name; lower case is refused.
    const std::string s = TRetornoConectividade::SemPontos(protocolo);
    if (s.size() != 32) return {};
    for (char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z'))) return {};
    return s;
}

std::string TCaixaPostal::ProtocoloComPontos(const std::string& s) {
    if (s.size() != 32) return s;
    // 32 characters become four groups of 8 joined by dots, 35 in all; any other length comes back
    // unchanged.
    return s.substr(0, 8) + "." + s.substr(8, 8) + "." + s.substr(16, 8) + "." + s.substr(24, 8);
}

// ---- sending side ----

TCaixaPostal::Resultado TCaixaPostal::RegistraEnvio(const std::string& arquivo,
                                                    const std::string& tipo,
                                                    const std::string& sistema,
                                                    TEnvioRegistrado& envio, std::string& erro) {
    namespace fs = std::filesystem;
    erro.clear();
    if (!TipoEnvioValido(tipo) || sistema != "QUIL") {
        erro = "Tipo de arquivo ou sistema inválido.";
        return Resultado::Falha;
    }
    const fs::path origem(arquivo);
    std::string dados, companheiro;
    if (!LeArquivoDoPrograma(arquivo, dados)) {
        erro = "Não foi possível ler o arquivo " + arquivo + ": " + Motivo();
        // An unreadable source is reported as NaoEncontrado whatever the cause.
        return Resultado::NaoEncontrado;
    }
    // The companion: same name, extension ".VR1".
    fs::path vr1 = origem;
    // For "X.GER" the candidates are "X.VR1" then "X.vr1"; finding neither is not an error.
    vr1.replace_extension(".VR1");
    fs::path vr1Minusculo = origem;
    vr1Minusculo.replace_extension(".vr1");
    envio.Companheiro = LeArquivoDoPrograma(vr1.string(), companheiro) ||
                        LeArquivoDoPrograma(vr1Minusculo.string(), companheiro);
    // A read that fails midway can leave partial text, so it is cleared when no companion was
    // taken.
    if (!envio.Companheiro) companheiro.clear();

    Fd enviados = AbreCaminho(pasta_, {kCaixa, kEnviados}, true);
    if (!enviados) {
        erro = "Caixa postal indisponível: " + Motivo();
        return Resultado::Falha;
    }
    const std::string temp = ".tmp-" + Aleatorio(16);
    // The send is staged in a hidden folder and only renamed to its protocol once complete, so
    // Enviados never lists half a send.
    if (::mkdirat(enviados.get(), temp.c_str(), 0755) != 0) {
        erro = "Não foi possível gravar na caixa postal: " + Motivo();
        return Resultado::Falha;
    }
    // Empties the staging folder and removes it; reached only after every attempt has failed.
    auto desfaz = [&] {
        if (Fd d = AbreDir(enviados.get(), temp.c_str(), false)) {
            for (const auto& n : Nomes(d.get())) ::unlinkat(d.get(), n.c_str(), 0);
        }
        ::unlinkat(enviados.get(), temp.c_str(), AT_REMOVEDIR);
    };
    Fd destino = AbreDir(enviados.get(), temp.c_str(), false);
    const std::string nomeOriginal = origem.filename().string();
    // A file name that fails NomeValido is recorded as "arquivo".
    envio.NomeArquivo = NomeValido(nomeOriginal) ? nomeOriginal : "arquivo";
    envio.Tipo = tipo;
    envio.Sistema = sistema;
    envio.Tamanho = dados.size();
    envio.DataEnvio = FormataDataHora("dd/mm/yyyy hh:nn:ss", Agora());
    // If the staging folder could not be opened, ok is false and the attempts are skipped.
    bool ok = destino && CriaArquivo(destino.get(), kArquivoEnviado, dados) &&
              (!envio.Companheiro || CriaArquivo(destino.get(), kCompanheiroEnviado, companheiro));
    // A fresh protocol per attempt; a clash with an existing one only costs another attempt.
    for (int tentativa = 0; ok && tentativa < 5; ++tentativa) {
        const std::string semPontos = Aleatorio(32);
        envio.Protocolo = ProtocoloComPontos(semPontos);
        const std::string registro = "protocolo=" + envio.Protocolo + "\ndata=" + envio.DataEnvio +
                                     "\ntipo=" + tipo + "\nsistema=" + sistema +
                                     "\narquivo=" + envio.NomeArquivo +
                                     "\ncompanheiro=" + (envio.Companheiro ? "S" : "N") + "\n";
        ::unlinkat(destino.get(), kRegistroEnvio, 0);
        ok = CriaArquivo(destino.get(), kRegistroEnvio, registro);
        // The no-replace rename publishes the send under its 32-character name, or fails if that
        // name is already taken.
        if (ok && RenomeiaSemSubstituir(enviados.get(), temp, semPontos)) return Resultado::Ok;
        // EEXIST or ENOTEMPTY means the name is taken and a new protocol is tried, five in all;
        // any other error ends the attempts.
        if (ok && errno != EEXIST && errno != ENOTEMPTY) ok = false;
    }
    erro = "Não foi possível gravar na caixa postal: " + Motivo();
    desfaz();
    envio.Protocolo.clear();
    return Resultado::Falha;
}

std::vector<TEnvioRegistrado> TCaixaPostal::Enviados() const {
    std::vector<std::pair<TDateTime, TEnvioRegistrado>> lista;
    Fd enviados = AbreCaminho(pasta_, {kCaixa, kEnviados}, false);
    if (!enviados) return {};
    for (const auto& nome : Nomes(enviados.get())) {
        // Only names already in normalized form are sends; staging folders and anything else are
        // skipped.
        if (NormalizaProtocolo(nome) != nome) continue;  // temporaries and strangers
        Fd d = AbreDir(enviados.get(), nome.c_str(), false);
        TEnvioRegistrado e;
        // A folder without a regular arquivo.dat is skipped; the size comes from that stat.
        if (!d || !EhArquivoComum(d.get(), kArquivoEnviado, &e.Tamanho)) continue;
        std::string texto;
        // A missing or oversized record leaves texto empty, so the fields below come out blank
        // while the send is still listed.
        LeArquivo(d.get(), kRegistroEnvio, texto, kLimiteRegistro);
        const auto reg = LeRegistro(texto);
        e.Protocolo = ProtocoloComPontos(nome);  // the folder's name is the truth
        e.DataEnvio = Valor(reg, "data");
        const TDateTime quando = TRetornoConectividade::LeDataHora(e.DataEnvio);
        // An unreadable date is blanked, and its time of 0 or less sorts that send first.
        if (!(quando > 0)) e.DataEnvio.clear();
        e.Tipo = TipoEnvioValido(Valor(reg, "tipo")) ? Valor(reg, "tipo") : "";
        e.Sistema = Valor(reg, "sistema") == "QUIL" ? "QUIL" : "";
        e.NomeArquivo = NomeValido(Valor(reg, "arquivo")) ? Valor(reg, "arquivo") : "";
        e.Companheiro = EhArquivoComum(d.get(), kCompanheiroEnviado);
        for (const auto& t : TiposEntrada())
            if (EhArquivoComum(d.get(), kResposta + t)) e.Respostas.push_back(t);
        lista.emplace_back(quando, std::move(e));
    }
    // Sorted by send time with the protocol as tie-break, so equal times list in the same order
    // every run.
    std::sort(lista.begin(), lista.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first < b.first : a.second.Protocolo < b.second.Protocolo;
    });
    std::vector<TEnvioRegistrado> r;
    for (auto& [_, e] : lista) r.push_back(std::move(e));
    return r;
}

TCaixaPostal::Resultado TCaixaPostal::LeEnviado(const std::string& protocolo, bool companheiro,
                                                std::string& conteudo) const {
    conteudo.clear();
    const std::string nome = NormalizaProtocolo(protocolo);
    // A malformed protocol is not found, without touching the disk.
    if (nome.empty()) return Resultado::NaoEncontrado;
    Fd enviados = AbreCaminho(pasta_, {kCaixa, kEnviados}, false);
    // ENOENT at any level means not found; any other error, such as a link where a folder should
    // be, is Falha.
    if (!enviados) return errno == ENOENT ? Resultado::NaoEncontrado : Resultado::Falha;
    Fd d = AbreDir(enviados.get(), nome.c_str(), false);
    if (!d) return errno == ENOENT ? Resultado::NaoEncontrado : Resultado::Falha;
    if (LeArquivo(d.get(), companheiro ? kCompanheiroEnviado : kArquivoEnviado, conteudo))
        return Resultado::Ok;
    return errno == ENOENT ? Resultado::NaoEncontrado : Resultado::Falha;
}

bool TCaixaPostal::Respondido(const std::string& protocolo, const std::string& tipoRetorno) const {
    const std::string nome = NormalizaProtocolo(protocolo);
    if (nome.empty() || !TipoEntradaValido(tipoRetorno)) return false;
    Fd enviados = AbreCaminho(pasta_, {kCaixa, kEnviados}, false);
    Fd d = enviados ? AbreDir(enviados.get(), nome.c_str(), false) : Fd{};
    // True only when the mark is a regular file.
    return d && EhArquivoComum(d.get(), kResposta + tipoRetorno);
}

bool TCaixaPostal::Responde(const std::string& protocolo, const std::string& tipoRetorno,
                            const std::string& conteudo, const std::string& nome,
                            const std::string& dataGeracao, bool repetir, int32_t& identificador,
                            std::string& erro) {
    identificador = 0;
    erro.clear();
    if (!TipoEntradaValido(tipoRetorno)) {
        erro = "Tipo inválido: use GRS, GRR ou GRP.";
        return false;
    }
    const std::string pastaProtocolo = NormalizaProtocolo(protocolo);
    // A malformed protocol leaves enviados empty and so ends in the same not-found message.
    Fd enviados = pastaProtocolo.empty() ? Fd{} : AbreCaminho(pasta_, {kCaixa, kEnviados}, false);
    Fd d = enviados ? AbreDir(enviados.get(), pastaProtocolo.c_str(), false) : Fd{};
    if (!d) {
        erro = "Protocolo não encontrado: " + protocolo + ".";
        return false;
    }
    // The mark first, renamed into place without replacing one that is there: of two operators
    // answering at once, one gets it.
    const std::string marca = kResposta + tipoRetorno;
    const std::string temp = ".tmp-" + Aleatorio(16);
    const std::string texto = "data=" + FormataDataHora("dd/mm/yyyy hh:nn:ss", Agora()) + "\n";
    bool marcado = CriaArquivo(d.get(), temp, texto);
    if (marcado) {
        // repetir overwrites an existing mark; otherwise the no-replace rename makes a second
        // answer of the same kind fail with EEXIST.
        marcado = repetir ? ::renameat(d.get(), temp.c_str(), d.get(), marca.c_str()) == 0
                          : RenomeiaSemSubstituir(d.get(), temp, marca);
        const int motivo = errno;
        if (!marcado) ::unlinkat(d.get(), temp.c_str(), 0);
        errno = motivo;
    }
    if (!marcado) {
        // EEXIST means another answer of this kind is already marked.
        erro = errno == EEXIST ? "O protocolo " + ProtocoloComPontos(pastaProtocolo) +
                                     " já foi respondido com um arquivo " + tipoRetorno + "."
                               : "Não foi possível marcar o protocolo como respondido: " + Motivo();
        return false;
    }
    if (!Deposita(tipoRetorno, conteudo, nome, dataGeracao, identificador, erro)) {
        // Not answered after all: the next run must find it waiting (a repeated answer keeps
        // the mark of the earlier one).
        if (!repetir) ::unlinkat(d.get(), marca.c_str(), 0);
        return false;
    }
    return true;
}

// ---- receiving side ----

bool TCaixaPostal::Deposita(const std::string& tipo, const std::string& conteudo,
                            const std::string& nome, const std::string& dataGeracao,
                            int32_t& identificador, std::string& erro) {
    identificador = 0;
    erro.clear();
    if (!TipoEntradaValido(tipo)) {
        erro = "Tipo inválido: use GRS, GRR ou GRP.";
        return false;
    }
    if (!NomeValido(nome)) {
        erro = "Nome de arquivo inválido.";
        return false;
    }
    if (!DataValida(dataGeracao)) {
        erro = "Data de geração inválida (use DD/MM/AAAA).";
        return false;
    }
    // The entry folder and the kind's folder are created on demand.
    Fd entrada = AbreCaminho(pasta_, {kCaixa, kEntrada}, true);
    Fd pasta = entrada ? AbreDir(entrada.get(), tipo.c_str(), true) : Fd{};
    if (!pasta) {
        erro = "Caixa postal indisponível: " + Motivo();
        return false;
    }
    // Identifiers are unique over every kind (the fetch names only the identifier) and never
    // given twice; the sequence file is locked while one is handed out.
    Fd seq{::openat(entrada.get(), kSequencia, O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644)};
    // The exclusive lock lasts until seq closes when the function returns, so reading, advancing
    // and writing the files all happen under it.
    if (!seq || ::flock(seq.get(), LOCK_EX) != 0) {
        erro = "Não foi possível reservar um identificador: " + Motivo();
        return false;
    }
    struct stat st {};
    int64_t ultimo = 0;
    // The file is read only when regular and 1 to 31 bytes; buf holds 32 zeroed bytes, so the text
    // stays terminated.
    if (::fstat(seq.get(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 && st.st_size < 32) {
        char buf[32] = {};
        if (::pread(seq.get(), buf, static_cast<size_t>(st.st_size), 0) > 0)
            if (auto v = Inteiro(Apara(buf))) ultimo = *v;
    }
    // The highest id already present in any kind also counts: with the sequence at 5 and GRR
    // holding 9.dat, the next id is 10.
    for (const auto& t : TiposEntrada())
        if (Fd d = AbreDir(entrada.get(), t.c_str(), false)) {
            auto ids = IdsDaPasta(d.get());
            if (!ids.empty()) ultimo = std::max<int64_t>(ultimo, ids.back());
        }
    // ultimo is 64-bit, so the comparison is exact; at INT32_MAX no identifier is left.
    if (ultimo >= INT32_MAX) {
        erro = "Identificadores esgotados na caixa postal.";
        return false;
    }
    const int32_t id = static_cast<int32_t>(ultimo + 1);
    const std::string texto = std::to_string(id) + "\n";
    // Truncating first means writing "10\n" over "9\n", or the reverse, leaves no stale digit.
    if (::ftruncate(seq.get(), 0) != 0 || ::pwrite(seq.get(), texto.data(), texto.size(), 0) < 0) {
        erro = "Não foi possível reservar um identificador: " + Motivo();
        return false;
    }
    const std::string base = std::to_string(id);
    // The record first: a listing keys on the ".dat" file, so it always finds both.
    if (!GravaAtomico(pasta.get(), base + ".txt", "nome=" + nome + "\ndata=" + dataGeracao + "\n") ||
        !GravaAtomico(pasta.get(), base + ".dat", conteudo)) {
        erro = "Não foi possível gravar na caixa postal: " + Motivo();
        ::unlinkat(pasta.get(), (base + ".txt").c_str(), 0);
        return false;
    }
    identificador = id;
    return true;
}

TCaixaPostal::Resultado TCaixaPostal::ListaEntrada(const std::string& tipo,
                                                   std::vector<TArquivoEntrada>& lista) const {
    lista.clear();
    if (!TipoEntradaValido(tipo)) return Resultado::Falha;
    Fd raiz = AbreRaiz(pasta_);
    if (!raiz) return Resultado::Falha;
    Fd caixa = AbreDir(raiz.get(), kCaixa, false);
    Fd entrada = caixa ? AbreDir(caixa.get(), kEntrada, false) : Fd{};
    Fd pasta = entrada ? AbreDir(entrada.get(), tipo.c_str(), false) : Fd{};
    // A missing folder at any level means an empty list, not a failure.
    if (!pasta) return errno == ENOENT ? Resultado::Ok : Resultado::Falha;
    for (int32_t id : IdsDaPasta(pasta.get())) {
        TArquivoEntrada a;
        a.Identificador = id;
        a.Tipo = tipo;
        std::string texto;
        LeArquivo(pasta.get(), std::to_string(id) + ".txt", texto, kLimiteRegistro);
        const auto reg = LeRegistro(texto);
        // Without a usable record the name falls back to "<id>.dat" and the date to empty.
        a.Nome = NomeValido(Valor(reg, "nome")) ? Valor(reg, "nome") : std::to_string(id) + ".dat";
        a.DataGeracao = DataValida(Valor(reg, "data")) ? Valor(reg, "data") : "";
        lista.push_back(std::move(a));
    }
    return Resultado::Ok;
}

bool TCaixaPostal::TemEntrada() const {
    std::vector<TArquivoEntrada> lista;
    for (const auto& t : TiposEntrada())
        if (ListaEntrada(t, lista) == Resultado::Ok && !lista.empty()) return true;
    return false;
}

TCaixaPostal::Resultado TCaixaPostal::LeEntrada(int32_t identificador, std::string& conteudo) const {
    conteudo.clear();
    // Identifiers start at 1, so zero and negatives are never found.
    if (identificador <= 0) return Resultado::NaoEncontrado;
    Fd entrada = AbreCaminho(pasta_, {kCaixa, kEntrada}, false);
    if (!entrada) return errno == ENOENT ? Resultado::NaoEncontrado : Resultado::Falha;
    const std::string nome = std::to_string(identificador) + ".dat";
    Resultado r = Resultado::NaoEncontrado;
    // Identifiers are unique across kinds, so the first kind holding the file is the only one.
    for (const auto& t : TiposEntrada()) {
        Fd pasta = AbreDir(entrada.get(), t.c_str(), false);
        if (!pasta) {
            // A failure in one kind still lets the others be searched, but turns a final not-found
            // into Falha.
            if (errno != ENOENT) r = Resultado::Falha;
            continue;
        }
        if (LeArquivo(pasta.get(), nome, conteudo)) return Resultado::Ok;
        if (errno != ENOENT) r = Resultado::Falha;
    }
    // A failed read can leave partial text, so nothing is handed back.
    conteudo.clear();
    return r;
}

TCaixaPostal::Resultado TCaixaPostal::ExcluiEntrada(int32_t identificador) {
    if (identificador <= 0) return Resultado::NaoEncontrado;
    Fd entrada = AbreCaminho(pasta_, {kCaixa, kEntrada}, false);
    if (!entrada) return errno == ENOENT ? Resultado::NaoEncontrado : Resultado::Falha;
    const std::string base = std::to_string(identificador);
    for (const auto& t : TiposEntrada()) {
        Fd pasta = AbreDir(entrada.get(), t.c_str(), false);
        // A kind folder that cannot be opened is skipped, whatever the reason.
        if (!pasta) continue;
        // The data first, so that a listing never shows a file whose text is gone.
        if (::unlinkat(pasta.get(), (base + ".dat").c_str(), 0) != 0) {
            if (errno == ENOENT) continue;
            return Resultado::Falha;
        }
        ::unlinkat(pasta.get(), (base + ".txt").c_str(), 0);
        return Resultado::Ok;
    }
    return Resultado::NaoEncontrado;
}

// ---- certificate ----

bool TCaixaPostal::LeCertificado(std::string& texto) const {
    texto.clear();
    Fd raiz = AbreRaiz(pasta_);
    std::string conteudo;
    if (!raiz || !LeArquivo(raiz.get(), kCertificado, conteudo, kLimiteRegistro)) return false;
    // Only the first line counts, without a trailing CR, and it must then pass CertificadoValido.
    std::string linha = conteudo.substr(0, conteudo.find('\n'));
    if (!linha.empty() && linha.back() == '\r') linha.pop_back();
    if (!CertificadoValido(linha)) return false;
    texto = linha;
    return true;
}

bool TCaixaPostal::GravaCertificado(const std::string& texto, std::string& erro) {
    erro.clear();
    if (!CertificadoValido(texto)) {
        erro = "O certificado deve ter exatamente 26 caracteres (ASCII visíveis ou espaço).";
        return false;
    }
    Fd raiz = AbreRaiz(pasta_);
    // The newline is added here and stripped again by LeCertificado.
    if (!raiz || !GravaAtomico(raiz.get(), kCertificado, texto + "\n")) {
        erro = "Não foi possível gravar o certificado: " + Motivo();
        return false;
    }
    return true;
}

bool TCaixaPostal::RemoveCertificado() {
    Fd raiz = AbreRaiz(pasta_);
    // A certificate that is already missing counts as removed.
    return raiz && (::unlinkat(raiz.get(), kCertificado, 0) == 0 || errno == ENOENT);
}

// ---- forced results ----

bool TCaixaPostal::ForcaResultado(const std::string& operacao, int32_t codigo, std::string& erro) {
    erro.clear();
    if (!OperacaoValida(operacao)) {
        erro = "Operação desconhecida: " + operacao + ".";
        return false;
    }
    Fd pasta = AbreCaminho(pasta_, {kForcar}, true);
    // One file per operation holds its code in decimal; a new code for the same operation replaces
    // the old one.
    if (!pasta || !GravaAtomico(pasta.get(), operacao, std::to_string(codigo) + "\n")) {
        erro = "Não foi possível gravar o resultado forçado: " + Motivo();
        return false;
    }
    return true;
}

std::optional<int32_t> TCaixaPostal::ConsomeResultadoForcado(const std::string& operacao) {
    if (!OperacaoValida(operacao)) return std::nullopt;
    Fd pasta = AbreCaminho(pasta_, {kForcar}, false);
    if (!pasta) return std::nullopt;
    // Renaming first: of two callers at once, only one gets the code.
    const std::string tomado = ".uso-" + Aleatorio(16);
    // The rename claims the file under a private name, so each forced code is handed out once; no
    // file means no forced code.
    if (::renameat(pasta.get(), operacao.c_str(), pasta.get(), tomado.c_str()) != 0)
        return std::nullopt;
    std::string texto;
    // At most 64 bytes are read.
    const bool lido = LeArquivo(pasta.get(), tomado, texto, 64);
    ::unlinkat(pasta.get(), tomado.c_str(), 0);
    if (!lido) return std::nullopt;
    texto = Apara(texto);
    int32_t codigo = 0;
    // from_chars accepts a leading minus, so "-1" is a valid code; "+1" or trailing text gives
    // nullopt.
    auto [p, ec] = std::from_chars(texto.data(), texto.data() + texto.size(), codigo);
    if (texto.empty() || ec != std::errc() || p != texto.data() + texto.size()) return std::nullopt;
    return codigo;
}

}  // namespace quil
