/*
 * Wraps one Firebird attachment through the engine's interface API: opening or creating the
 * database, a single main transaction, a cache of prepared statements, reusable commands, full,
 * batched and cursor reads, and an SQL log. Every call that finds no main transaction starts one
 * and commits it when done, rolling it back on error; so a lone statement commits by itself, and
 * an outer TTransacao groups several. Parameters are bound by building an input message whose
 * layout follows the kinds of the given Parametro values, and output messages are decoded into
 * TValor. A generation counter, bumped on each attach, lets commands and their own transactions
 * notice they belong to an earlier attachment.
 */
#include "core/TIbxUtils.h"

#include <firebird/Interface.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <system_error>

#include "core/Permissoes.h"

using namespace Firebird;

namespace quil {

namespace {

IMaster* Master() {
    // Fetched once, on first use, and shared by every call below.
    static IMaster* master = fb_get_master_interface();
    return master;
}

// 17/11/1858 (the engine's day zero) counted from 30/12/1899.
constexpr int kDeslocamentoData = 15018;
constexpr unsigned kCharsetUtf8 = 4;
// 86400 seconds × 10000 units per second.
constexpr int64_t kFracoesPorDia = 864000000;  // ISC_TIME units (1/10000 s)

std::string FormataStatus(IStatus* status) {
    // Messages longer than the buffer are cut at 2048 bytes.
    char buf[2048];
    Master()->getUtilInterface()->formatStatus(buf, sizeof buf, status);
    return buf;
}

[[noreturn]] void LancaFb(const FbException& e, const std::string& sql = {}) {
    // Turns an engine exception into EBancoDados with the formatted text, the SQLCODE and the
    // first error code. That code is taken only when the status vector starts with isc_arg_gds,
    // and is 0 otherwise.
    IStatus* st = e.getStatus();
    std::string msg = FormataStatus(st);
    const intptr_t* erros = st->getErrors();
    int64_t codigo = (erros && erros[0] == isc_arg_gds) ? erros[1] : 0;
    int sqlcode = erros ? isc_sqlcode(erros) : 0;
    if (msg.find("Database already opened with engine instance") != std::string::npos)
        msg = "O banco de dados já está aberto por outro processo do programa. Feche-o e tente "
              "de novo.\n" + msg;
    throw EBancoDados(msg, sqlcode, codigo, sql);
}

// The failing statement rides on the database error it raised.
void AnotaComando(const std::exception& e, const std::string& sql) {
    // Only database errors take the statement; any other exception passes through unchanged.
    if (const auto* b = dynamic_cast<const EBancoDados*>(&e)) b->DefineComando(sql);
}

// Keeps at most n characters of a UTF-8 text padded by the engine with blanks to n*4 bytes.
std::string AjustaChar(const char* p, unsigned bytes, unsigned charset, unsigned caracteres) {
    // Example: a UTF8 CHAR(2) arrives as 8 bytes, "é" (2 bytes), "x" and 5 blanks; two characters
    // are counted at i = 3, so "éx" is kept. Texts in other charsets are returned whole.
    std::string s(p, bytes);
    if (charset != kCharsetUtf8) return s;
    unsigned conta = 0;
    size_t i = 0;
    while (i < s.size() && conta < caracteres) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // Sequence length from the lead byte: 0xxxxxxx is 1, 110xxxxx is 2, 1110xxxx is 3,
        // anything else 4.
        size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : 4;
        i += len;
        ++conta;
    }
    // When the last sequence runs past the end, i is not below the size and nothing is cut.
    if (i < s.size()) s.resize(i);
    return s;
}

}  // namespace

// ---------------------------------------------------------------- Parametro

Parametro Parametro::Data(TDateTime d) {
    Parametro p;
    // NullDate gives a default Parametro, bound as NULL; otherwise floor drops the time part.
    if (d == NullDate) return p;
    p.tipo_ = Tipo::Data;
    p.real_ = std::floor(d);
    return p;
}

Parametro Parametro::DataHora(TDateTime d) {
    Parametro p;
    if (d == NullDate) return p;
    p.tipo_ = Tipo::DataHora;
    p.real_ = d;
    return p;
}

Parametro Parametro::Dinheiro(double v) {
    Parametro p;
    p.tipo_ = Tipo::Dinheiro;
    // Kept as whole cents, rounded: 10.5 becomes 1050. The layout gives it scale -2, so the engine
    // reads 10.50.
    p.inteiro_ = std::llround(v * 100.0);
    return p;
}

Parametro Parametro::TextoOuNulo(const std::string& v) {
    // An empty text or one made of blanks only binds NULL, e.g. "   ".
    if (v.find_first_not_of(' ') == std::string::npos) return {};
    return Parametro(v);
}

Parametro Parametro::InteiroOuNulo(long long v) {
    // Zero binds NULL, so a key of 0 is stored as no key.
    if (v == 0) return {};
    return Parametro(v);
}

std::string Parametro::ParaLog() const {
    // SQL-like literals for the log only; nothing here is sent to the engine.
    switch (tipo_) {
    case Tipo::Nulo: return "NULL";
    case Tipo::Inteiro: return std::to_string(inteiro_);
    case Tipo::Real: {
        char b[64];
        std::snprintf(b, sizeof b, "%.15g", real_);
        return b;
    }
    case Tipo::Dinheiro: {
        char b[64];
        long long a = std::llabs(inteiro_);
        // Sign and absolute value are printed apart so small negatives keep their sign: -5 gives
        // "-0.05", -1234 gives "-12.34".
        std::snprintf(b, sizeof b, "%s%lld.%02lld", inteiro_ < 0 ? "-" : "", a / 100, a % 100);
        return b;
    }
    case Tipo::Texto: {
        std::string s = "'";
        for (char c : texto_) {
            s += c;
            // A quote is doubled, as in SQL: O'Neil is shown as 'O''Neil'.
            if (c == '\'') s += '\'';
        }
        return s + "'";
    }
    case Tipo::Data: return "'" + FormataDataHora("yyyy-mm-dd", real_) + "'";
    case Tipo::DataHora: return "'" + FormataDataHora("yyyy-mm-dd hh:nn:ss", real_) + "'";
    }
    return "";
}

// ---------------------------------------------------------------- Impl

struct EntradaCache {
    IStatement* st;
    // Points at the entry's place in ordemUso, so a hit moves it to the front without searching
    // the list.
    std::list<std::string>::iterator uso;
};

struct TIbxUtils::Impl {
    IAttachment* att = nullptr;
    ITransaction* tra = nullptr;
    // Starts at 1 and is bumped after every successful attach or create. Commands compare the
    // value they were prepared under against it.
    uint64_t geracao = 1;
    std::map<std::string, EntradaCache> cache;
    std::list<std::string> ordemUso;  // most recent first
    // Both sets let Disconnect end these handles before the attachment is detached; each object
    // removes itself in its destructor.
    std::set<TComando*> comandosProprios;  // statements with their own transaction
    std::set<TCursor*> cursores;           // open batch readers
    // Once reached, the least recently used statement is released for each new one.
    static constexpr size_t kMaxCache = 128;
};

// ---------------------------------------------------------------- TDBUtils

void TDBUtils::Connect() {
    // conectado_ stays false when AbreConexao throws.
    conectado_ = false;
    AjustaParametros();
    AbreConexao();
    conectado_ = true;
}

void TDBUtils::WriteLog(const std::string& texto, const std::string* erro) {
    // An empty file name turns logging off.
    if (arquivoLog_.empty()) return;
    if (!logPrivado_) {
        // The log carries the bound values: names, PIS, CPF.
        try {
            // Made private once per instance. After a failure logPrivado_ stays false, so the next
            // call tries again.
            ArquivoPrivado(arquivoLog_);
            logPrivado_ = true;
        } catch (const std::system_error&) {
            return;  // a log that cannot be made private is not written at all
        }
    }
    std::ofstream f(arquivoLog_, std::ios::app | std::ios::binary);
    if (!f) return;
    // The window-title callback is optional; without it the heading line is blank.
    std::string titulo = tituloJanela_ ? tituloJanela_() : std::string();
    f << "\n" << titulo << "\n"
      << FormataDataHora("dd/mm/yyyy hh:nn:ss", Agora()) << " ----------------------\n"
      << texto << "\n";
    if (erro)
        f << "ERRO              ----------------------\n" << *erro << "\n";
    else
        f << "SUCESSO             ----------------------\n";
    f << "\n";
}

// ---------------------------------------------------------------- TComando

void TComando::Confirma() {
    std::lock_guard lock(db_.mutex_);
    // Nothing to do without an own transaction. transacao_ is cleared only after the commit
    // succeeds, so a failed commit leaves it for Desfaz.
    if (!transacao_) return;
    ThrowStatusWrapper status(Master()->getStatus());
    try {
        transacao_->commit(&status);
        transacao_ = nullptr;
    } catch (const FbException& e) {
        status.dispose();
        LancaFb(e);
    }
    status.dispose();
}

void TComando::Desfaz() {
    std::lock_guard lock(db_.mutex_);
    if (!transacao_) return;
    ITransaction* t = transacao_;
    transacao_ = nullptr;
    // The handle belongs to an attachment that was detached since, so it can only be released, not
    // rolled back.
    if (geracao_ != db_.impl_->geracao) {
        t->release();  // its attachment is gone
        return;
    }
    ThrowStatusWrapper status(Master()->getStatus());
    try {
        t->rollback(&status);
    } catch (const FbException& e) {
        // transacao_ was already cleared, so after a failed rollback the handle is released and
        // nothing is left to end.
        t->release();
        status.dispose();
        LancaFb(e);
    }
    status.dispose();
}

// ---------------------------------------------------------------- TIbxUtils

TIbxUtils::TIbxUtils() : impl_(std::make_unique<Impl>()) {}

namespace {
// The single instance served by AccessInstance; the destructor clears it when that instance goes
// away.
TIbxUtils* g_instancia = nullptr;
}

TIbxUtils::~TIbxUtils() {
    // Errors from Disconnect are swallowed, since a destructor must not throw.
    try {
        Disconnect();
    } catch (...) {
    }
    if (g_instancia == this) g_instancia = nullptr;
}

TIbxUtils* TIbxUtils::AccessInstance(int request) {
    // 0 reads the instance, 1 creates it when absent, 2 forgets it without deleting it; any other
    // value throws.
    switch (request) {
    case 0: return g_instancia;
    case 1:
        if (!g_instancia) g_instancia = new TIbxUtils();
        return g_instancia;
    case 2: g_instancia = nullptr; return nullptr;
    default: {
        char buf[80];
        std::snprintf(buf, sizeof buf, "Parâmetro %d ilegal em AccessInstance", request);
        throw std::invalid_argument(buf);
    }
    }
}

bool TIbxUtils::InTransaction() const {
    std::lock_guard lock(mutex_);
    return impl_->tra != nullptr;
}

void TIbxUtils::AjustaParametros() {
    // Path, user and password are read when the attachment is opened (AbreConexao).
}

void TIbxUtils::AbreConexao() {
    // An existing attachment is ended first, with its transactions, cursors and cached statements.
    std::lock_guard lock(mutex_);
    if (impl_->att) Disconnect();
    ThrowStatusWrapper status(Master()->getStatus());
    IXpbBuilder* dpb = nullptr;
    try {
        // A missing file gives this message instead of the engine's.
        if (!std::filesystem::exists(caminho_))
            throw EBancoDados("Arquivo do banco de dados não encontrado: " + caminho_);
        dpb = Master()->getUtilInterface()->getXpbBuilder(&status, IXpbBuilder::DPB, nullptr, 0);
        dpb->insertString(&status, isc_dpb_user_name, usuario_.c_str());
        dpb->insertString(&status, isc_dpb_password, senha_.c_str());
        dpb->insertString(&status, isc_dpb_lc_ctype, "UTF8");
        // A negative value leaves the database's own forced-write setting alone.
        if (gravacaoForcada_ >= 0) dpb->insertInt(&status, isc_dpb_force_write, gravacaoForcada_);
        IProvider* prov = Master()->getDispatcher();
        impl_->att = prov->attachDatabase(&status, caminho_.c_str(), dpb->getBufferLength(&status),
                                          dpb->getBuffer(&status));
        // The provider is only needed to open the attachment and is released once that exists.
        prov->release();
        dpb->dispose();
        status.dispose();
    } catch (const FbException& e) {
        if (dpb) dpb->dispose();
        ultimoErro_ = FormataStatus(e.getStatus());
        status.dispose();
        LancaFb(e);
    }
    // Reached only after success, since LancaFb always throws; commands prepared earlier then see
    // another generation.
    ++impl_->geracao;
}

void TIbxUtils::CriaBanco() {
    // Creates the file with fixed settings: dialect 3, 8 KB pages, forced writes off, default
    // charset WIN1252, while the connection itself speaks UTF8. It marks the instance connected
    // itself, which the open path leaves to Connect.
    std::lock_guard lock(mutex_);
    if (impl_->att) Disconnect();
    ThrowStatusWrapper status(Master()->getStatus());
    IXpbBuilder* dpb = nullptr;
    try {
        dpb = Master()->getUtilInterface()->getXpbBuilder(&status, IXpbBuilder::DPB, nullptr, 0);
        dpb->insertString(&status, isc_dpb_user_name, usuario_.c_str());
        dpb->insertString(&status, isc_dpb_password, senha_.c_str());
        dpb->insertString(&status, isc_dpb_lc_ctype, "UTF8");
        dpb->insertString(&status, isc_dpb_set_db_charset, "WIN1252");
        dpb->insertInt(&status, isc_dpb_sql_dialect, 3);
        dpb->insertInt(&status, isc_dpb_page_size, 8192);
        dpb->insertInt(&status, isc_dpb_force_write, 0);
        IProvider* prov = Master()->getDispatcher();
        impl_->att = prov->createDatabase(&status, caminho_.c_str(), dpb->getBufferLength(&status),
                                          dpb->getBuffer(&status));
        prov->release();
        dpb->dispose();
        status.dispose();
    } catch (const FbException& e) {
        if (dpb) dpb->dispose();
        ultimoErro_ = FormataStatus(e.getStatus());
        status.dispose();
        LancaFb(e);
    }
    ++impl_->geracao;
    conectado_ = true;
}

void TIbxUtils::LimpaCache() {
    // Takes no lock; it is called only from methods already holding it.
    for (auto& [sql, e] : impl_->cache) e.st->release();
    impl_->cache.clear();
    impl_->ordemUso.clear();
}

void TIbxUtils::Disconnect() {
    // Order: main transaction rolled back, own-transaction commands rolled back, cursors closed,
    // cached statements released, then detach. Every transaction and statement is ended before its
    // attachment goes. A failed rollback or detach just releases the handle.
    std::lock_guard lock(mutex_);
    ThrowStatusWrapper status(Master()->getStatus());
    try {
        if (impl_->tra) {
            ITransaction* t = impl_->tra;
            impl_->tra = nullptr;
            try {
                t->rollback(&status);
            } catch (const FbException&) {
                t->release();
            }
        }
        for (TComando* c : impl_->comandosProprios) {
            try {
                // Still in the current generation here, so Desfaz really rolls back.
                c->Desfaz();
            } catch (...) {
            }
        }
        // The cursors stay in the set; each one erases itself when destroyed.
        for (TCursor* c : impl_->cursores) c->Fecha();
        LimpaCache();
        if (impl_->att) {
            IAttachment* a = impl_->att;
            impl_->att = nullptr;
            try {
                a->detach(&status);
            } catch (const FbException&) {
                a->release();
            }
        }
    } catch (...) {
        status.dispose();
        conectado_ = false;
        throw;
    }
    status.dispose();
    conectado_ = false;
}

void TIbxUtils::StartTransaction() {
    // Only one main transaction at a time: a second start throws instead of nesting.
    std::lock_guard lock(mutex_);
    if (!impl_->att) throw EBancoDados("Banco de dados não conectado");
    if (impl_->tra) throw EBancoDados("Transação já está ativa");
    ThrowStatusWrapper status(Master()->getStatus());
    try {
        // Engine defaults: snapshot, wait, read-write.
        impl_->tra = impl_->att->startTransaction(&status, 0, nullptr);
    } catch (const FbException& e) {
        ultimoErro_ = FormataStatus(e.getStatus());
        status.dispose();
        LancaFb(e);
    }
    status.dispose();
}

void TIbxUtils::Commit() {
    std::lock_guard lock(mutex_);
    if (!impl_->tra) throw EBancoDados("Nenhuma transação ativa para confirmar");
    ThrowStatusWrapper status(Master()->getStatus());
    try {
        impl_->tra->commit(&status);
        impl_->tra = nullptr;
    } catch (const FbException& e) {
        ultimoErro_ = FormataStatus(e.getStatus());
        status.dispose();
        LancaFb(e);  // the transaction stays active: the caller rolls it back
    }
    status.dispose();
}

void TIbxUtils::Rollback() {
    std::lock_guard lock(mutex_);
    if (!impl_->tra) throw EBancoDados("Nenhuma transação ativa para desfazer");
    ThrowStatusWrapper status(Master()->getStatus());
    // tra is cleared before the call, so even a failed rollback leaves no active transaction, and
    // the handle is released.
    ITransaction* t = impl_->tra;
    impl_->tra = nullptr;
    try {
        t->rollback(&status);
    } catch (const FbException& e) {
        t->release();
        ultimoErro_ = FormataStatus(e.getStatus());
        status.dispose();
        LancaFb(e);
    }
    status.dispose();
}

IStatement* TIbxUtils::PreparaCache(const std::string& sql) {
    // A hit moves the statement to the front of ordemUso. The key is the exact SQL text, so texts
    // differing only in spacing take separate entries.
    auto it = impl_->cache.find(sql);
    if (it != impl_->cache.end()) {
        impl_->ordemUso.erase(it->second.uso);
        impl_->ordemUso.push_front(sql);
        it->second.uso = impl_->ordemUso.begin();
        return it->second.st;
    }
    ThrowStatusWrapper status(Master()->getStatus());
    IStatement* st = nullptr;
    try {
        // Prepared in the current main transaction, which callers start beforehand.
        st = impl_->att->prepare(&status, impl_->tra, 0, sql.c_str(), SQL_DIALECT_V6,
                                 IStatement::PREPARE_PREFETCH_METADATA);
        unsigned tipo = st->getType(&status);
        status.dispose();
        // A DDL statement is not cached. Callers tell it apart by its absence from the cache after
        // this call, and then own and release it.
        if (tipo == isc_info_sql_stmt_ddl) {
            // Structure changes: nothing prepared before may keep a stale view of the tables.
            LimpaCache();
            return st;  // the caller releases it
        }
    } catch (const FbException& e) {
        status.dispose();
        LancaFb(e);
    }
    if (impl_->cache.size() >= Impl::kMaxCache) {
        // Evicts the entry at the back of ordemUso, the one used longest ago.
        const std::string velho = impl_->ordemUso.back();
        impl_->ordemUso.pop_back();
        impl_->cache[velho].st->release();
        impl_->cache.erase(velho);
    }
    impl_->ordemUso.push_front(sql);
    impl_->cache[sql] = EntradaCache{st, impl_->ordemUso.begin()};
    return st;
}

namespace {

struct Libera {
    // Deleter for engine objects held in unique_ptr; a null pointer is ignored.
    void operator()(IReferenceCounted* o) const {
        if (o) o->release();
    }
};
using MetadadosPtr = std::unique_ptr<IMessageMetadata, Libera>;

// The layout of an input message: the engine's description of it and where each value goes.
struct LeiauteEntrada {
    MetadadosPtr meta;
    std::vector<Parametro::Tipo> tipos;  // of the values it was built for
    std::vector<unsigned> larguras;      // of their texts (0 for other values)
    std::vector<unsigned> nulos, dados;  // offsets of each value's null flag and data
    // Total bytes of the message; the buffer handed to the engine has this size.
    unsigned tamanho = 0;
};

void ChecaQuantidade(unsigned esperados, const Parametros& p) {
    // A wrong number of values is raised here, before any message is built.
    if (esperados != p.size())
        throw EBancoDados("O comando espera " + std::to_string(esperados) + " parâmetro(s) e recebeu " +
                          std::to_string(p.size()));
}

// The layout for these values over the statement's own description (original). A text takes
// the width larguras gives it, when given, else its own size.
LeiauteEntrada ConstroiEntrada(ThrowStatusWrapper& status, IMessageMetadata* original, const Parametros& p,
                               const std::vector<unsigned>* larguras) {
    const unsigned n = static_cast<unsigned>(p.size());
    // With no values, the statement's own description serves. addRef balances the release
    // MetadadosPtr will make.
    LeiauteEntrada l;
    l.tipos.resize(n);
    l.larguras.assign(n, 0);
    if (n == 0) {
        original->addRef();
        l.meta.reset(original);
        l.tamanho = original->getMessageLength(&status);
        return l;
    }
    std::unique_ptr<IMetadataBuilder, Libera> b(original->getBuilder(&status));
    for (unsigned i = 0; i < n; ++i) {
        const Parametro& v = p[i];
        l.tipos[i] = v.tipo();
        switch (v.tipo()) {
        case Parametro::Tipo::Nulo: {
            // Keep the column's own type; only the null flag matters.
            unsigned t = original->getType(&status, i);
            // t | 1 keeps the column's type and only marks it nullable, so a NULL can go into any
            // column.
            b->setType(&status, i, t | 1);
            break;
        }
        case Parametro::Tipo::Inteiro:
            // The + 1 sets the nullable flag; every value gets a null indicator.
            b->setType(&status, i, SQL_INT64 + 1);
            b->setLength(&status, i, 8);
            b->setScale(&status, i, 0);
            break;
        case Parametro::Tipo::Dinheiro:
            b->setType(&status, i, SQL_INT64 + 1);
            b->setLength(&status, i, 8);
            // Scale -2 matches Parametro::Dinheiro's cents: 1050 is read as 10.50.
            b->setScale(&status, i, -2);
            break;
        case Parametro::Tipo::Real:
            b->setType(&status, i, SQL_DOUBLE + 1);
            b->setLength(&status, i, 8);
            b->setScale(&status, i, 0);
            break;
        case Parametro::Tipo::Texto:
            // The width is the column width from Leiautes when given, else the text's own size.
            // The minimum of 1 keeps an empty text a valid VARCHAR.
            l.larguras[i] = larguras ? (*larguras)[i] : static_cast<unsigned>(std::max<size_t>(v.texto().size(), 1));
            b->setType(&status, i, SQL_VARYING + 1);
            b->setLength(&status, i, l.larguras[i]);
            // Texts travel as UTF8, and the engine converts them to the column's charset.
            b->setCharSet(&status, i, kCharsetUtf8);
            b->setScale(&status, i, 0);
            break;
        case Parametro::Tipo::Data:
            b->setType(&status, i, SQL_TYPE_DATE + 1);
            b->setLength(&status, i, 4);
            b->setScale(&status, i, 0);
            break;
        case Parametro::Tipo::DataHora:
            b->setType(&status, i, SQL_TIMESTAMP + 1);
            b->setLength(&status, i, 8);
            b->setScale(&status, i, 0);
            break;
        }
    }
    // The offsets come from the built description, since the engine aligns each value inside the
    // message.
    l.meta.reset(b->getMetadata(&status));
    l.tamanho = l.meta->getMessageLength(&status);
    l.nulos.resize(n);
    l.dados.resize(n);
    for (unsigned i = 0; i < n; ++i) {
        l.nulos[i] = l.meta->getNullOffset(&status, i);
        l.dados[i] = l.meta->getOffset(&status, i);
    }
    return l;
}

// Whether the layout takes these values: the same kinds, each text within its width.
bool Serve(const LeiauteEntrada& l, const Parametros& p) {
    if (l.tipos.size() != p.size()) return false;
    for (size_t i = 0; i < p.size(); ++i) {
        if (p[i].tipo() != l.tipos[i]) return false;
        // A text longer than its slot would not fit in the message.
        if (p[i].tipo() == Parametro::Tipo::Texto && p[i].texto().size() > l.larguras[i]) return false;
    }
    return true;
}

// Writes the values into a buffer of the layout's size.
void PreencheEntrada(const LeiauteEntrada& l, const Parametros& p, unsigned char* buf) {
    if (l.tamanho == 0) return;  // a statement without parameters: no buffer at all
    std::memset(buf, 0, l.tamanho);
    for (size_t i = 0; i < p.size(); ++i) {
        const Parametro& v = p[i];
        // The null indicator is -1 for NULL and 0 otherwise; a NULL leaves its data bytes zeroed.
        auto* nulo = reinterpret_cast<short*>(buf + l.nulos[i]);
        unsigned char* dado = buf + l.dados[i];
        *nulo = v.tipo() == Parametro::Tipo::Nulo ? -1 : 0;
        switch (v.tipo()) {
        case Parametro::Tipo::Nulo: break;
        case Parametro::Tipo::Inteiro:
        case Parametro::Tipo::Dinheiro: {
            int64_t x = v.inteiro();
            std::memcpy(dado, &x, 8);
            break;
        }
        case Parametro::Tipo::Real: {
            double x = v.real();
            std::memcpy(dado, &x, 8);
            break;
        }
        case Parametro::Tipo::Texto: {
            // VARCHAR layout: 2-byte length, then the bytes. The slot is at least this long,
            // because of the text's own size or because Serve checked it.
            unsigned short len = static_cast<unsigned short>(v.texto().size());
            std::memcpy(dado, &len, 2);
            std::memcpy(dado + 2, v.texto().data(), len);
            break;
        }
        case Parametro::Tipo::Data: {
            // TDateTime days (from 30/12/1899) plus 15018 give the engine's day number: 0.0
            // becomes 15018.
            ISC_DATE d = static_cast<ISC_DATE>(std::llround(v.real())) + kDeslocamentoData;
            std::memcpy(dado, &d, 4);
            break;
        }
        case Parametro::Tipo::DataHora: {
            double dias = std::floor(v.real());
            ISC_TIMESTAMP ts;
            ts.timestamp_date = static_cast<ISC_DATE>(dias) + kDeslocamentoData;
            // The day's fraction in 1/10000 s. The clamp keeps a value that rounds up near
            // midnight inside the same day, at 23:59:59.9999.
            int64_t fr = std::llround((v.real() - dias) * kFracoesPorDia);
            if (fr >= kFracoesPorDia) fr = kFracoesPorDia - 1;
            ts.timestamp_time = static_cast<ISC_TIME>(fr);
            std::memcpy(dado, &ts, 8);
            break;
        }
        }
    }
}

// The input message of one execution, for a statement that keeps no layouts.
struct MensagemEntrada {
    // Built and thrown away by each call that has no reusable layout.
    LeiauteEntrada leiaute;
    std::vector<unsigned char> buffer;
};

void MontaEntrada(ThrowStatusWrapper& status, IStatement* st, const Parametros& p, MensagemEntrada& m) {
    // The layout follows the sizes of the given texts, not their columns, so it fits this call
    // only.
    MetadadosPtr original(st->getInputMetadata(&status));
    ChecaQuantidade(original->getCount(&status), p);
    m.leiaute = ConstroiEntrada(status, original.get(), p, nullptr);
    m.buffer.assign(m.leiaute.tamanho, 0);
    PreencheEntrada(m.leiaute, p, m.buffer.data());
}

std::string LeBlob(ThrowStatusWrapper& status, IAttachment* att, ITransaction* tra, ISC_QUAD id) {
    // Read in the transaction given, which must be the one the row was fetched in.
    IBlob* blob = att->openBlob(&status, tra, &id, 0, nullptr);
    std::string r;
    char buf[16384];
    for (;;) {
        unsigned lidos = 0;
        int res = blob->getSegment(&status, sizeof buf, buf, &lidos);
        // RESULT_SEGMENT marks a partial segment and is appended too; any other result ends the
        // read.
        if (res == IStatus::RESULT_OK || res == IStatus::RESULT_SEGMENT) r.append(buf, lidos);
        else break;
    }
    blob->close(&status);
    return r;
}

template <typename T>
T Le(const unsigned char* d) {
    // memcpy instead of a cast, since offsets inside the message need not suit T's alignment.
    T x;
    std::memcpy(&x, d, sizeof x);
    return x;
}

// Where and how a column lies in the output message, asked of the engine once per statement
// run instead of once per value.
struct Coluna {
    unsigned nulo = 0;
    unsigned deslocamento = 0;
    unsigned tipo = 0;
    int escala = 0;
    unsigned comprimento = 0;
    unsigned charset = 0;
};

std::vector<Coluna> DescreveColunas(ThrowStatusWrapper& status, IMessageMetadata* meta) {
    const unsigned n = meta->getCount(&status);
    std::vector<Coluna> r(n);
    for (unsigned i = 0; i < n; ++i) {
        r[i].nulo = meta->getNullOffset(&status, i);
        r[i].deslocamento = meta->getOffset(&status, i);
        // The nullable bit is masked off so the switch in Decodifica sees plain types.
        r[i].tipo = meta->getType(&status, i) & ~1u;
        // The engine's scale is negative; it is kept as a count of decimals: NUMERIC(15,2) has
        // scale -2, stored as 2.
        r[i].escala = -meta->getScale(&status, i);
        r[i].comprimento = meta->getLength(&status, i);
        // Only the low byte names the charset; the upper bits carry the collation.
        r[i].charset = meta->getCharSet(&status, i) & 0xFF;
    }
    return r;
}

TValor Decodifica(ThrowStatusWrapper& status, const Coluna& c, const unsigned char* buf, IAttachment* att,
                  ITransaction* tra) {
    TValor v;
    // A NULL column returns the TValor as default-constructed.
    if (*reinterpret_cast<const short*>(buf + c.nulo)) return v;
    const unsigned char* d = buf + c.deslocamento;
    const unsigned tipo = c.tipo;
    const int escala = c.escala;
    switch (tipo) {
    case SQL_TEXT: {
        unsigned len = c.comprimento;
        unsigned cs = c.charset;
        v.tipo = TValor::Tipo::Texto;
        // A UTF8 CHAR takes 4 bytes per character, so its character count is len / 4: CHAR(23)
        // arrives as 92 bytes and keeps at most 23 characters.
        v.texto = AjustaChar(reinterpret_cast<const char*>(d), len, cs, cs == kCharsetUtf8 ? len / 4 : len);
        break;
    }
    case SQL_VARYING: {
        unsigned short len;
        std::memcpy(&len, d, 2);
        v.tipo = TValor::Tipo::Texto;
        v.texto.assign(reinterpret_cast<const char*>(d + 2), len);
        break;
    }
    case SQL_SHORT:
        v.tipo = TValor::Tipo::Inteiro;
        v.inteiro = Le<int16_t>(d);
        v.escala = escala;
        break;
    case SQL_LONG:
        v.tipo = TValor::Tipo::Inteiro;
        v.inteiro = Le<int32_t>(d);
        v.escala = escala;
        break;
    case SQL_INT64:
        v.tipo = TValor::Tipo::Inteiro;
        v.inteiro = Le<int64_t>(d);
        v.escala = escala;
        break;
    case SQL_BOOLEAN:
        v.tipo = TValor::Tipo::Inteiro;
        // Booleans come back as integers 1 or 0.
        v.inteiro = *d ? 1 : 0;
        break;
    case SQL_FLOAT: {
        float x;
        std::memcpy(&x, d, 4);
        v.tipo = TValor::Tipo::Real;
        v.real = x;
        break;
    }
    case SQL_DOUBLE:
    case SQL_D_FLOAT: {
        double x;
        std::memcpy(&x, d, 8);
        v.tipo = TValor::Tipo::Real;
        v.real = x;
        break;
    }
    case SQL_TYPE_DATE: {
        ISC_DATE x;
        std::memcpy(&x, d, 4);
        v.tipo = TValor::Tipo::Data;
        // The inverse of PreencheEntrada: engine day 15018 becomes TDateTime 0.0.
        v.real = static_cast<double>(x) - kDeslocamentoData;
        break;
    }
    case SQL_TIMESTAMP: {
        ISC_TIMESTAMP ts;
        std::memcpy(&ts, d, 8);
        v.tipo = TValor::Tipo::DataHora;
        v.real = static_cast<double>(ts.timestamp_date) - kDeslocamentoData +
                 static_cast<double>(ts.timestamp_time) / kFracoesPorDia;
        break;
    }
    case SQL_TYPE_TIME: {
        ISC_TIME t;
        std::memcpy(&t, d, 4);
        v.tipo = TValor::Tipo::DataHora;
        // A time alone becomes a fraction of a day, with no date part.
        v.real = static_cast<double>(t) / kFracoesPorDia;
        break;
    }
    case SQL_BLOB: {
        ISC_QUAD id;
        std::memcpy(&id, d, sizeof id);
        v.tipo = TValor::Tipo::Texto;
        // Every blob is read whole as text.
        v.texto = LeBlob(status, att, tra, id);
        break;
    }
    // Any type not handled above raises instead of returning a value.
    default: throw EBancoDados("Tipo de coluna não suportado: " + std::to_string(tipo));
    }
    return v;
}

}  // namespace

// A statement executed many times describes itself once and builds a layout once for each
// combination of value kinds it is given (a NULL in place of a value, mostly); texts take the
// width of their column, so that their sizes do not call for new layouts.
struct TComando::Leiautes {
    MetadadosPtr original;
    unsigned parametros = 0;
    std::vector<unsigned> larguras;  // the width a text bound to each parameter takes
    std::vector<LeiauteEntrada> entradas;
    std::vector<unsigned char> buffer;
    // Statement type and output description are asked once here and reused by every run.
    unsigned tipo = 0;
    MetadadosPtr saida;

    Leiautes(ThrowStatusWrapper& status, IStatement* st) : original(st->getInputMetadata(&status)) {
        parametros = original->getCount(&status);
        larguras.resize(parametros);
        for (unsigned i = 0; i < parametros; ++i) {
            // The nullable bit is masked off before comparing with the text types.
            const unsigned t = original->getType(&status, i) & ~1u;
            // A text bound to a column of another type is converted by the engine; 64 bytes
            // take any number or date written out.
            larguras[i] = t == SQL_TEXT || t == SQL_VARYING ? std::max(original->getLength(&status, i), 1u) : 64;
        }
        tipo = st->getType(&status);
        saida.reset(st->getOutputMetadata(&status));
    }

    // The layout for these values; null when one of its texts is wider than its column (the
    // engine then reports it, from a layout made for that call).
    const LeiauteEntrada* Entrada(ThrowStatusWrapper& status, const Parametros& p) {
        ChecaQuantidade(parametros, p);
        for (const LeiauteEntrada& l : entradas)
            if (Serve(l, p)) return &l;
        for (size_t i = 0; i < p.size(); ++i)
            if (p[i].tipo() == Parametro::Tipo::Texto && p[i].texto().size() > larguras[i]) return nullptr;
        // Layouts are kept until GaranteGeracao resets them. push_back may move earlier entries,
        // so the returned pointer is used only within the current call.
        entradas.push_back(ConstroiEntrada(status, original.get(), p, &larguras));
        return &entradas.back();
    }
};

TComando::TComando(TIbxUtils& db, std::string sql, IStatement* st)
    : db_(db), sql_(std::move(sql)), st_(st), geracao_(db.impl_->geracao) {}

TComando::~TComando() {
    std::lock_guard lock(db_.mutex_);
    // Removed from the set first, so a later Disconnect cannot reach a command that is being
    // destroyed.
    db_.impl_->comandosProprios.erase(this);
    try {
        Desfaz();
    } catch (...) {
    }
    if (st_) st_->release();
}

void TIbxUtils::Executa(IStatement* st, const std::string& sql, const Parametros& parametros,
                        TConjunto* resultado, TComando* comando, int lote, const TratadorLote* porLote) {
    ThrowStatusWrapper status(Master()->getStatus());
    try {
        MensagemEntrada entrada;
        const LeiauteEntrada* leiaute = nullptr;
        const void* bufEntrada = nullptr;
        unsigned tipo = 0;
        MetadadosPtr saidaAvulsa;
        IMessageMetadata* saida = nullptr;
        if (comando) {
            if (!comando->leiautes_) comando->leiautes_ = std::make_unique<TComando::Leiautes>(status, st);
            TComando::Leiautes& l = *comando->leiautes_;
            leiaute = l.Entrada(status, parametros);
            if (leiaute) {
                l.buffer.resize(leiaute->tamanho);
                PreencheEntrada(*leiaute, parametros, l.buffer.data());
                // An empty message is passed as a null buffer.
                bufEntrada = l.buffer.empty() ? nullptr : l.buffer.data();
            }
            tipo = l.tipo;
            saida = l.saida.get();
        }
        if (!leiaute) {
            MontaEntrada(status, st, parametros, entrada);
            leiaute = &entrada.leiaute;
            bufEntrada = entrada.buffer.empty() ? nullptr : entrada.buffer.data();
        }
        if (!saida) {
            tipo = st->getType(&status);
            saidaAvulsa.reset(st->getOutputMetadata(&status));
            saida = saidaAvulsa.get();
        }
        IMessageMetadata* metaEntrada = leiaute->meta.get();
        unsigned colunas = saida->getCount(&status);
        std::vector<unsigned char> bufSaida(saida->getMessageLength(&status));
        const std::vector<Coluna> descricao = DescreveColunas(status, saida);
        auto LeLinha = [&]() {
            std::vector<TValor> linha;
            linha.reserve(colunas);
            for (unsigned i = 0; i < colunas; ++i)
                linha.push_back(Decodifica(status, descricao[i], bufSaida.data(), impl_->att, impl_->tra));
            resultado->AdicionaLinha(std::move(linha));
        };
        if (resultado) {
            std::vector<std::string> nomes;
            // Column names are the aliases, as the statement gives them.
            for (unsigned i = 0; i < colunas; ++i) nomes.emplace_back(saida->getAlias(&status, i));
            *resultado = TConjunto(std::move(nomes));
        }
        if (tipo == isc_info_sql_stmt_select || tipo == isc_info_sql_stmt_select_for_upd) {
            IResultSet* rs = st->openCursor(&status, impl_->tra, metaEntrada, const_cast<void*>(bufEntrada),
                                            saida, 0);
            try {
                int naLote = 0;
                while (rs->fetchNext(&status, bufSaida.data()) == IStatus::RESULT_OK) {
                    // With no result to fill, rows are fetched and discarded.
                    if (!resultado) continue;
                    LeLinha();
                    if (porLote && ++naLote == lote) {
                        resultado->Abre();
                        (*porLote)(*resultado);
                        resultado->EsvaziaLinhas();
                        naLote = 0;
                    }
                }
                rs->close(&status);
                if (porLote && naLote > 0) {
                    resultado->Abre();
                    (*porLote)(*resultado);
                    resultado->EsvaziaLinhas();
                }
            } catch (...) {
                // On any error the result set is released without a close, then the error goes on.
                rs->release();
                throw;
            }
        } else {
            st->execute(&status, impl_->tra, metaEntrada, const_cast<void*>(bufEntrada),
                        colunas ? saida : nullptr, colunas ? bufSaida.data() : nullptr);
            // A statement that returns values without a cursor gives a single row.
            if (resultado && colunas) LeLinha();
        }
        // In batch mode the handler has already seen every row, so nothing is opened at the end.
        if (resultado && !porLote) resultado->Abre();
    } catch (const FbException& e) {
        status.dispose();
        LancaFb(e);
    }
    status.dispose();
}

std::string TIbxUtils::TextoLog(const std::string& sql, const Parametros& parametros) const {
    if (parametros.empty()) return sql;
    std::string s = sql + " /* parâmetros: ";
    for (size_t i = 0; i < parametros.size(); ++i) {
        if (i) s += ", ";
        s += parametros[i].ParaLog();
    }
    return s + " */";
}

void TIbxUtils::Falha(const std::string& sql, const Parametros& p, const std::string& erro) {
    // The error is always recorded; it is written to the log only when SQL logging is on.
    ultimoErro_ = erro;
    if (logSQL_) WriteLog(TextoLog(sql, p), &erro);
}

void TIbxUtils::ExecSQL(const std::string& sql, const Parametros& parametros) {
    std::lock_guard lock(mutex_);
    if (!impl_->att) throw EBancoDados("Banco de dados não conectado");
    // A call that finds no transaction starts one and commits it itself; inside a caller's
    // transaction it neither commits nor rolls back.
    const bool iniciou = !impl_->tra;
    try {
        if (iniciou) StartTransaction();
        IStatement* st = PreparaCache(sql);
        // DDL is never cached, and cached statements are dropped by it, so absence from the cache
        // means this call owns st and must release it.
        const bool ddl = impl_->cache.find(sql) == impl_->cache.end();
        try {
            Executa(st, sql, parametros, nullptr);
        } catch (...) {
            if (ddl) st->release();
            throw;
        }
        if (ddl) st->release();
        if (logSQL_) WriteLog(TextoLog(sql, parametros), nullptr);
        if (iniciou) Commit();
    } catch (const std::exception& e) {
        // Only the transaction this call started is undone; a caller's transaction is left for the
        // caller to end.
        DesfazSeIniciou(iniciou);
        Falha(sql, parametros, e.what());
        AnotaComando(e, sql);
        throw;
    }
}

TComandoPtr TIbxUtils::Prepara(const std::string& sql) {
    // Prepared in a transaction, started and committed here when needed. The statement is not
    // cached: the TComando owns it and releases it.
    std::lock_guard lock(mutex_);
    if (!impl_->att) throw EBancoDados("Banco de dados não conectado");
    const bool iniciou = !impl_->tra;
    ThrowStatusWrapper status(Master()->getStatus());
    try {
        if (iniciou) StartTransaction();
        IStatement* st = impl_->att->prepare(&status, impl_->tra, 0, sql.c_str(), SQL_DIALECT_V6,
                                             IStatement::PREPARE_PREFETCH_METADATA);
        status.dispose();
        if (iniciou) Commit();
        return TComandoPtr(new TComando(*this, sql, st));
    } catch (const FbException& e) {
        std::string msg = FormataStatus(e.getStatus());
        status.dispose();
        DesfazSeIniciou(iniciou);
        Falha(sql, {}, msg);
        // Engine errors are logged with the engine's text and raised with the SQL attached.
        LancaFb(e, sql);
    } catch (const std::exception& e) {
        DesfazSeIniciou(iniciou);
        Falha(sql, {}, e.what());
        AnotaComando(e, sql);
        throw;
    }
}

void TIbxUtils::DesfazSeIniciou(bool iniciou) {
    // A no-op when the caller owned the transaction or it is already gone. Rollback errors are
    // ignored so the original error is the one raised.
    if (!iniciou || !impl_->tra) return;
    try {
        Rollback();
    } catch (...) {
    }
}

void TIbxUtils::GaranteGeracao(TComando& comando) {
    // Under the current generation the command is used as it is.
    if (comando.geracao_ == impl_->geracao) return;
    // Prepared on an earlier attachment: prepare it again on this one.
    TComandoPtr novo = Prepara(comando.sql_);
    // The old statement moves into novo and is released with it; the kept layouts describe that
    // statement, so they are dropped too.
    std::swap(comando.st_, novo->st_);
    comando.leiautes_.reset();
    comando.geracao_ = impl_->geracao;
}

TComandoPtr TIbxUtils::PreparaComTransacaoPropria(const std::string& sql) {
    // Its transaction is started by the first ExecSQL and lasts until Confirma or Desfaz.
    // Registering it lets Disconnect roll it back.
    TComandoPtr c = Prepara(sql);
    c->propria_ = true;
    impl_->comandosProprios.insert(c.get());
    return c;
}

void TIbxUtils::ExecSQL(TComando& comando, const Parametros& parametros) {
    std::lock_guard lock(mutex_);
    if (!impl_->att) throw EBancoDados("Banco de dados não conectado");
    if (comando.propria_) {
        ThrowStatusWrapper status(Master()->getStatus());
        try {
            // A transaction from an earlier attachment is discarded before the statement is
            // prepared again.
            if (comando.geracao_ != impl_->geracao) comando.Desfaz();
            GaranteGeracao(comando);
            // Started once and kept across calls, so every execution until Confirma or Desfaz
            // accumulates in it; nothing is committed here.
            if (!comando.transacao_) comando.transacao_ = impl_->att->startTransaction(&status, 0, nullptr);
        } catch (const FbException& e) {
            status.dispose();
            Falha(comando.sql_, parametros, FormataStatus(e.getStatus()));
            LancaFb(e, comando.sql_);
        }
        status.dispose();
        ITransaction* principal = impl_->tra;
        impl_->tra = comando.transacao_;  // blobs and cursors of this call use the own transaction
        try {
            Executa(comando.st_, comando.sql_, parametros, nullptr, &comando);
            // The main transaction is put back on both paths, so later calls do not run in the
            // command's own transaction.
            impl_->tra = principal;
        } catch (const std::exception& e) {
            impl_->tra = principal;
            Falha(comando.sql_, parametros, e.what());
            AnotaComando(e, comando.sql_);
            throw;
        }
        if (logSQL_) WriteLog(TextoLog(comando.sql_, parametros), nullptr);
        return;
    }
    // Without its own transaction, a command follows the same rule as ExecSQL with a text: it
    // joins the caller's transaction or commits by itself.
    GaranteGeracao(comando);
    const bool iniciou = !impl_->tra;
    try {
        if (iniciou) StartTransaction();
        Executa(comando.st_, comando.sql_, parametros, nullptr, &comando);
        if (logSQL_) WriteLog(TextoLog(comando.sql_, parametros), nullptr);
        if (iniciou) Commit();
    } catch (const std::exception& e) {
        DesfazSeIniciou(iniciou);
        Falha(comando.sql_, parametros, e.what());
        AnotaComando(e, comando.sql_);
        throw;
    }
}

namespace {
std::string Duracao(std::chrono::system_clock::duration d) {
    // Turned into a fraction of a day for the hh:nn:ss format: 90 s gives 0.00104…, shown as
    // "00:01:30".
    double dias = std::chrono::duration<double>(d).count() / 86400.0;
    return FormataDataHora("hh:nn:ss", dias);
}
}  // namespace

TConjuntoPtr TIbxUtils::Query(const std::string& sql, const Parametros& parametros) {
    // Every row is read into the returned set before this returns.
    std::lock_guard lock(mutex_);
    if (!impl_->att) throw EBancoDados("Banco de dados não conectado");
    auto resultado = std::make_unique<TConjunto>();
    const bool iniciou = !impl_->tra;
    const TDateTime inicio = Agora();
    const auto t0 = std::chrono::system_clock::now();
    try {
        if (iniciou) StartTransaction();
        IStatement* st = PreparaCache(sql);
        const bool ddl = impl_->cache.find(sql) == impl_->cache.end();
        try {
            Executa(st, sql, parametros, resultado.get());
        } catch (...) {
            if (ddl) st->release();
            throw;
        }
        if (ddl) st->release();
        const TDateTime fim = Agora();
        // The log line also carries clock start and end and the elapsed time.
        if (logSQL_)
            WriteLog(TextoLog(sql, parametros) + "\rTempo " + FormataDataHora("hh:nn:ss", inicio) + " a " +
                         FormataDataHora("hh:nn:ss", fim) + " Diferença " +
                         Duracao(std::chrono::system_clock::now() - t0),
                     nullptr);
        if (iniciou) Commit();
    } catch (const std::exception& e) {
        Falha(sql, parametros, e.what());
        AnotaComando(e, sql);
        DesfazSeIniciou(iniciou);
        throw;
    }
    return resultado;
}

void TIbxUtils::QueryEmLotes(const std::string& sql, const Parametros& parametros, int lote,
                             const TratadorLote& porLote) {
    std::lock_guard lock(mutex_);
    if (!impl_->att) throw EBancoDados("Banco de dados não conectado");
    TConjunto resultado;
    const bool iniciou = !impl_->tra;
    try {
        if (iniciou) StartTransaction();
        IStatement* st = PreparaCache(sql);
        // DDL leaves no cache entry; such a statement is refused as a query and released here.
        if (impl_->cache.find(sql) == impl_->cache.end()) {
            st->release();
            throw EBancoDados("Comando de estrutura não é uma consulta");
        }
        // A lote of 0 or below becomes 1, so each row is a batch of its own.
        Executa(st, sql, parametros, &resultado, nullptr, std::max(lote, 1), &porLote);
        if (logSQL_) WriteLog(TextoLog(sql, parametros), nullptr);
        if (iniciou) Commit();
    } catch (const std::exception& e) {
        Falha(sql, parametros, e.what());
        AnotaComando(e, sql);
        DesfazSeIniciou(iniciou);
        throw;
    }
}

void TIbxUtils::Percorre(const std::string& sql, const Parametros& parametros, const LeitorLinha& aCada) {
    // Rows are read in batches of 512, and aCada is called once for each row.
    QueryEmLotes(sql, parametros, 512, [&](TConjunto& lote) {
        for (lote.First(); !lote.Eof(); lote.Next()) aCada(lote);
    });
}

TConjuntoPtr TIbxUtils::Query(TComando& comando, const Parametros& parametros) {
    // Like Query with a text, but uses the command's kept layouts and prepares it again first when
    // the attachment changed.
    std::lock_guard lock(mutex_);
    if (!impl_->att) throw EBancoDados("Banco de dados não conectado");
    GaranteGeracao(comando);
    auto resultado = std::make_unique<TConjunto>();
    const bool iniciou = !impl_->tra;
    try {
        if (iniciou) StartTransaction();
        Executa(comando.st_, comando.sql_, parametros, resultado.get(), &comando);
        if (logSQL_) WriteLog(TextoLog(comando.sql_, parametros), nullptr);
        if (iniciou) Commit();
    } catch (const std::exception& e) {
        Falha(comando.sql_, parametros, e.what());
        AnotaComando(e, comando.sql_);
        DesfazSeIniciou(iniciou);
        throw;
    }
    return resultado;
}

// ---------------------------------------------------------------- TCursor

TCursor::TCursor(TIbxUtils& db, std::string sql) : db_(db), sql_(std::move(sql)) {}

TCursor::~TCursor() {
    // Removed from the set before closing, so Disconnect cannot reach a cursor that is being
    // destroyed.
    std::lock_guard lock(db_.mutex_);
    db_.impl_->cursores.erase(this);
    Fecha();
}

void TCursor::Fecha() noexcept {
    // fim_ makes every later Proximas return an empty set. Each handle is nulled after it is
    // ended, so a second call does nothing.
    fim_ = true;
    ThrowStatusWrapper status(Master()->getStatus());
    // Each handle is released even when the engine refuses to close it (attachment gone).
    if (rs_) {
        try {
            rs_->close(&status);
        } catch (const FbException&) {
            rs_->release();
        }
        rs_ = nullptr;
    }
    if (saida_) {
        saida_->release();
        saida_ = nullptr;
    }
    if (st_) {
        st_->release();
        st_ = nullptr;
    }
    if (transacao_) {
        try {
            transacao_->commit(&status);  // read only: nothing to keep or undo
        } catch (const FbException&) {
            transacao_->release();
        }
        transacao_ = nullptr;
    }
    status.dispose();
}

TConjuntoPtr TCursor::Proximas(int quantidade) {
    // Answers up to quantidade rows. When the data runs out it closes the cursor and answers what
    // was read, and every call after that gets an empty set with the column names. An error closes
    // the cursor before it is raised.
    std::lock_guard lock(db_.mutex_);
    auto resultado = std::make_unique<TConjunto>(colunas_);
    if (fim_ || !rs_) return resultado;
    ThrowStatusWrapper status(Master()->getStatus());
    try {
        const unsigned colunas = static_cast<unsigned>(colunas_.size());
        // The output description is asked again on each call, once for the whole batch.
        const std::vector<Coluna> descricao = DescreveColunas(status, saida_);
        for (int lidas = 0; lidas < quantidade; ++lidas) {
            if (rs_->fetchNext(&status, buffer_.data()) != IStatus::RESULT_OK) {
                Fecha();
                break;
            }
            std::vector<TValor> linha;
            linha.reserve(colunas);
            for (unsigned i = 0; i < colunas; ++i)
                linha.push_back(Decodifica(status, descricao[i], buffer_.data(), db_.impl_->att, transacao_));
            resultado->AdicionaLinha(std::move(linha));
        }
    } catch (const FbException& e) {
        const std::string msg = FormataStatus(e.getStatus());
        status.dispose();
        Fecha();
        db_.Falha(sql_, {}, msg);
        LancaFb(e, sql_);
    } catch (const std::exception& e) {
        status.dispose();
        Fecha();
        db_.Falha(sql_, {}, e.what());
        AnotaComando(e, sql_);
        throw;
    }
    status.dispose();
    resultado->Abre();
    return resultado;
}

TCursorPtr TIbxUtils::AbreCursor(const std::string& sql, const Parametros& parametros) {
    // The cursor has its own read-only, read-committed, no-wait transaction: it sees committed
    // changes as they come, waits on no lock, and the main transaction's commits and rollbacks
    // leave it open. It enters cursores only after everything opened; on failure Fecha ends
    // whatever was made.
    std::lock_guard lock(mutex_);
    if (!impl_->att) throw EBancoDados("Banco de dados não conectado");
    TCursorPtr c(new TCursor(*this, sql));
    ThrowStatusWrapper status(Master()->getStatus());
    IXpbBuilder* tpb = nullptr;
    try {
        tpb = Master()->getUtilInterface()->getXpbBuilder(&status, IXpbBuilder::TPB, nullptr, 0);
        tpb->insertTag(&status, isc_tpb_read);
        tpb->insertTag(&status, isc_tpb_read_committed);
        tpb->insertTag(&status, isc_tpb_rec_version);
        tpb->insertTag(&status, isc_tpb_nowait);
        c->transacao_ =
            impl_->att->startTransaction(&status, tpb->getBufferLength(&status), tpb->getBuffer(&status));
        tpb->dispose();
        tpb = nullptr;
        // A statement of its own: the cached ones may be run again while this one is open.
        c->st_ = impl_->att->prepare(&status, c->transacao_, 0, sql.c_str(), SQL_DIALECT_V6,
                                     IStatement::PREPARE_PREFETCH_METADATA);
        MensagemEntrada entrada;
        MontaEntrada(status, c->st_, parametros, entrada);
        c->saida_ = c->st_->getOutputMetadata(&status);
        const unsigned colunas = c->saida_->getCount(&status);
        // Column names, taken from the aliases, are kept for every set Proximas returns.
        for (unsigned i = 0; i < colunas; ++i) c->colunas_.emplace_back(c->saida_->getAlias(&status, i));
        c->buffer_.resize(c->saida_->getMessageLength(&status));
        c->rs_ = c->st_->openCursor(&status, c->transacao_, entrada.leiaute.meta.get(),
                                    entrada.buffer.empty() ? nullptr : entrada.buffer.data(), c->saida_, 0);
    } catch (const FbException& e) {
        const std::string msg = FormataStatus(e.getStatus());
        if (tpb) tpb->dispose();
        status.dispose();
        c->Fecha();
        Falha(sql, parametros, msg);
        LancaFb(e, sql);
    } catch (const std::exception& e) {
        if (tpb) tpb->dispose();
        status.dispose();
        c->Fecha();
        Falha(sql, parametros, e.what());
        AnotaComando(e, sql);
        throw;
    }
    status.dispose();
    impl_->cursores.insert(c.get());
    if (logSQL_) WriteLog(TextoLog(sql, parametros), nullptr);
    return c;
}

// ---------------------------------------------------------------- TTransacao

TTransacao::TTransacao(TIbxUtils& db) : db_(db) {
    // Joins a transaction that is already active and starts one only when none is; only a started
    // one is ended by this object.
    if (!db_.InTransaction()) {
        db_.StartTransaction();
        propria_ = true;
    }
}

TTransacao::~TTransacao() {
    // Rolls back only what it started and was never confirmed; errors are ignored in the
    // destructor.
    if (propria_ && !concluida_ && db_.InTransaction()) {
        try {
            db_.Rollback();
        } catch (...) {
        }
    }
}

void TTransacao::Commit() {
    // On a joined transaction this only marks it done; the outer owner commits. When db_.Commit
    // throws, concluida_ stays false, so the destructor rolls back.
    if (propria_ && !concluida_) db_.Commit();
    concluida_ = true;
}

}  // namespace quil
