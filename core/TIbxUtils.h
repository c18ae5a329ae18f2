#pragma once
// The single access path to the local database: one embedded Firebird attachment,
// one transaction, statements with bound parameters and detached query results.
#include <chrono>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/Datas.h"
#include "core/TConjunto.h"

namespace Firebird {
class IAttachment;
class ITransaction;
class IStatement;
class IMessageMetadata;
class IResultSet;
}  // namespace Firebird

namespace quil {

// A database failure: connection refused, SQL error, constraint violation...
class EBancoDados : public std::runtime_error {
public:
    EBancoDados(const std::string& mensagem, int sqlcode = 0, int64_t codigo = 0, std::string comando = {})
        : std::runtime_error(mensagem), sqlcode_(sqlcode), codigo_(codigo), comando_(std::move(comando)) {}
    int SqlCode() const { return sqlcode_; }
    int64_t Codigo() const { return codigo_; }  // the engine's gds code
    // The statement that failed (empty for connection and transaction failures). Filled by the
    // database layer on the way out, hence settable on a caught object.
    const std::string& Comando() const { return comando_; }
    void DefineComando(const std::string& sql) const {
        if (comando_.empty()) comando_ = sql;
    }

private:
    int sqlcode_;
    int64_t codigo_;
    mutable std::string comando_;
};

// A value bound to a "?" of a statement.
class Parametro {
public:
    enum class Tipo { Nulo, Inteiro, Real, Dinheiro, Texto, Data, DataHora };
    Parametro() = default;
    Parametro(int v) : tipo_(Tipo::Inteiro), inteiro_(v) {}
    Parametro(long v) : tipo_(Tipo::Inteiro), inteiro_(v) {}
    Parametro(long long v) : tipo_(Tipo::Inteiro), inteiro_(v) {}
    Parametro(double v) : tipo_(Tipo::Real), real_(v) {}
    Parametro(std::string v) : tipo_(Tipo::Texto), texto_(std::move(v)) {}
    Parametro(const char* v) : tipo_(Tipo::Texto), texto_(v) {}

    static Parametro Nulo() { return {}; }
    // A calendar date; NullDate binds NULL.
    static Parametro Data(TDateTime d);
    static Parametro DataHora(TDateTime d);
    // An amount with two decimals, bound exactly (no binary fraction reaches the engine).
    static Parametro Dinheiro(double v);
    // Blank text binds NULL.
    static Parametro TextoOuNulo(const std::string& v);
    // Zero binds NULL.
    static Parametro InteiroOuNulo(long long v);

    Tipo tipo() const { return tipo_; }
    int64_t inteiro() const { return inteiro_; }
    double real() const { return real_; }
    const std::string& texto() const { return texto_; }
    // Text shown in the SQL log.
    std::string ParaLog() const;

private:
    Tipo tipo_ = Tipo::Nulo;
    int64_t inteiro_ = 0;
    double real_ = 0;
    std::string texto_;
};

using Parametros = std::vector<Parametro>;

class TIbxUtils;

// A statement prepared once and executed many times (loops, imports, jobs).
// A statement prepared once and executed many times (loops, imports, jobs). A statement
// made with its own transaction (PreparaComTransacaoPropria) keeps what it writes apart
// from the program's transaction: a background job records its findings this way, so that
// rolling back the job's data does not erase the reasons. Its work is kept by Confirma()
// and undone by Desfaz() or by destroying it unconfirmed.
class TComando {
public:
    ~TComando();
    TComando(const TComando&) = delete;
    TComando& operator=(const TComando&) = delete;
    const std::string& SQL() const { return sql_; }
    bool TemTransacaoPropria() const { return propria_; }
    void Confirma();
    void Desfaz();

private:
    friend class TIbxUtils;
    TComando(TIbxUtils& db, std::string sql, Firebird::IStatement* st);
    // The message layouts built for this statement, kept for its next executions.
    struct Leiautes;
    std::unique_ptr<Leiautes> leiautes_;
    TIbxUtils& db_;
    std::string sql_;
    Firebird::IStatement* st_ = nullptr;
    uint64_t geracao_ = 0;  // attachment generation the handle belongs to
    bool propria_ = false;
    Firebird::ITransaction* transacao_ = nullptr;  // own transaction, started on first use
};

using TComandoPtr = std::unique_ptr<TComando>;

// A query read a batch at a time, for lists that show their first rows before the rest is
// read. It runs in a read-only, read-committed transaction of its own, so that it stays open
// while the program's transaction starts and ends around it, and each row is decoded only when
// asked for. Closed on destruction, and by Disconnect (after which it is at its end).
class TCursor {
public:
    ~TCursor();
    TCursor(const TCursor&) = delete;
    TCursor& operator=(const TCursor&) = delete;
    // Up to `quantidade` further rows (fewer at the end), with the query's columns.
    TConjuntoPtr Proximas(int quantidade);
    // Every row has been read, or the cursor was closed.
    bool Fim() const { return fim_; }
    const std::string& SQL() const { return sql_; }

private:
    friend class TIbxUtils;
    explicit TCursor(TIbxUtils& db, std::string sql);
    void Fecha() noexcept;
    TIbxUtils& db_;
    std::string sql_;
    Firebird::IStatement* st_ = nullptr;
    Firebird::ITransaction* transacao_ = nullptr;
    Firebird::IResultSet* rs_ = nullptr;
    Firebird::IMessageMetadata* saida_ = nullptr;
    std::vector<unsigned char> buffer_;
    std::vector<std::string> colunas_;
    bool fim_ = false;
};

using TCursorPtr = std::unique_ptr<TCursor>;

class TDBUtils {
public:
    virtual ~TDBUtils() = default;

    virtual bool InTransaction() const { return transacao_; }
    virtual void AjustaParametros() = 0;
    // Appends one record to the SQL log (QUILBD.log); erro is empty for a success.
    virtual void WriteLog(const std::string& texto, const std::string* erro);
    virtual void Connect();
    virtual void Commit() = 0;
    virtual void Rollback() = 0;
    virtual void StartTransaction() = 0;
    virtual TConjuntoPtr Query(const std::string& sql, const Parametros& parametros = {}) = 0;

    void SetLogSQL(bool ligado) { logSQL_ = ligado; }
    bool LogSQL() const { return logSQL_; }
    bool Conectado() const { return conectado_; }

    void DefineBanco(const std::string& caminho, const std::string& usuario, const std::string& senha) {
        caminho_ = caminho;
        usuario_ = usuario;
        senha_ = senha;
    }
    const std::string& CaminhoBanco() const { return caminho_; }
    // QUILBD.log lives in the program folder.
    void DefineArquivoLog(const std::string& caminho) {
        arquivoLog_ = caminho;
        logPrivado_ = false;
    }
    const std::string& ArquivoLog() const { return arquivoLog_; }
    // Caption of the active window for the log record; empty when there is none.
    void DefineTituloJanelaAtiva(std::function<std::string()> f) { tituloJanela_ = std::move(f); }

protected:
    virtual void AbreConexao() = 0;
    std::string caminho_, usuario_, senha_;
    bool logSQL_ = false;
    bool transacao_ = false;
    bool conectado_ = false;
    std::string arquivoLog_;
    bool logPrivado_ = false;  // the log file was made owner-only
    std::function<std::string()> tituloJanela_;
};

class TIbxUtils : public TDBUtils {
public:
    TIbxUtils();
    ~TIbxUtils() override;
    TIbxUtils(const TIbxUtils&) = delete;
    TIbxUtils& operator=(const TIbxUtils&) = delete;

    bool InTransaction() const override;
    void AjustaParametros() override;
    void Commit() override;
    void Rollback() override;
    void StartTransaction() override;
    TConjuntoPtr Query(const std::string& sql, const Parametros& parametros = {}) override;
    TConjuntoPtr Query(TComando& comando, const Parametros& parametros = {});
    // As Query, but the rows are handed to `porLote` a batch of at most `lote` rows at a time
    // (the set holds that batch only), so that a long result is never held whole in memory.
    using TratadorLote = std::function<void(TConjunto& lote)>;
    void QueryEmLotes(const std::string& sql, const Parametros& parametros, int lote, const TratadorLote& porLote);
    // The same, row by row: aCada sees the result positioned on each row in turn.
    using LeitorLinha = std::function<void(const TConjunto& linha)>;
    void Percorre(const std::string& sql, const Parametros& parametros, const LeitorLinha& aCada);

    // Runs a statement that returns no rows. Outside a bracket it commits on its own.
    void ExecSQL(const std::string& sql, const Parametros& parametros = {});
    void ExecSQL(TComando& comando, const Parametros& parametros = {});
    // Prepares a statement for repeated use on this attachment.
    TComandoPtr Prepara(const std::string& sql);
    TComandoPtr PreparaComTransacaoPropria(const std::string& sql);
    // Opens a query whose rows are read in batches (TCursor). Errors raise EBancoDados.
    TCursorPtr AbreCursor(const std::string& sql, const Parametros& parametros = {});

    // Rolls back an active transaction and detaches.
    void Disconnect();
    // Creates a new database file at the path given by DefineBanco (WIN1252). It is made
    // with forced writes off, for speed while it is filled; see DefineGravacaoForcada.
    void CriaBanco();
    // Switches the file's forced (synchronous) writes at the next Connect. A database in use
    // must have them on, or a power cut can leave it damaged.
    void DefineGravacaoForcada(bool ligada) { gravacaoForcada_ = ligada ? 1 : 0; }

    // The message of the most recent failure; never cleared.
    const std::string& UltimoErro() const { return ultimoErro_; }

    // Class-wide single instance: 0 returns it, 1 creates it when missing, 2 forgets it.
    static TIbxUtils* AccessInstance(int request);

    // Serialises use between the window thread and the background job.
    std::recursive_mutex& Mutex() { return mutex_; }

    struct Impl;

protected:
    void AbreConexao() override;

private:
    // comando, when given, keeps the message layouts between executions; porLote, when given,
    // receives the rows `lote` at a time and the result keeps only the current batch.
    void Executa(Firebird::IStatement* st, const std::string& sql, const Parametros& parametros,
                 TConjunto* resultado, TComando* comando = nullptr, int lote = 0,
                 const TratadorLote* porLote = nullptr);
    Firebird::IStatement* PreparaCache(const std::string& sql);
    void LimpaCache();
    void DesfazSeIniciou(bool iniciou);
    void GaranteGeracao(TComando& comando);
    void Falha(const std::string& sql, const Parametros& p, const std::string& erro);
    void Sucesso(const std::string& texto);
    std::string TextoLog(const std::string& sql, const Parametros& parametros) const;

    friend class TComando;
    friend class TCursor;
    std::unique_ptr<Impl> impl_;
    std::string ultimoErro_;
    int gravacaoForcada_ = -1;  // -1 leaves the file's setting alone
    mutable std::recursive_mutex mutex_;
};

// Opens a bracket on construction unless one is already open, and rolls it back on
// destruction unless Commit() was called. Nested guards leave the outer bracket alone.
class TTransacao {
public:
    explicit TTransacao(TIbxUtils& db);
    ~TTransacao();
    TTransacao(const TTransacao&) = delete;
    TTransacao& operator=(const TTransacao&) = delete;
    void Commit();
    bool Propria() const { return propria_; }

private:
    TIbxUtils& db_;
    bool propria_ = false;
    bool concluida_ = false;
};

}  // namespace quil
