#pragma once
// One attachment to a Firebird database and its default transaction.
#include <QString>
#include <QByteArray>
#include <functional>
#include <list>
#include <memory>
#include <unordered_map>
#include <vector>
#include "fb/Error.h"

namespace Firebird {
class IMaster;
class IProvider;
class IUtil;
class IAttachment;
class ITransaction;
class IStatement;
} // namespace Firebird

namespace fb {

class Query;

class Connection {
public:
    Connection();
    ~Connection(); // rolls back and detaches
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // "path" = embedded engine, "host:path" = server. charset is the connection
    // character set (UTF8: the engine converts to and from the columns' sets).
    void Open(const QString& database, const QString& user, const QString& password,
              const QString& charset = QStringLiteral("UTF8"));
    // Creates the database file through the client API (page size, default
    // character set), then leaves this connection attached to it. The password
    // never goes into a SQL text.
    void Create(const QString& database, const QString& user, const QString& password, int pageSize = 4096,
                const QString& defaultCharset = QStringLiteral("WIN1252"));
    void Close();
    // For the next Create: off skips the disk flush at each commit (test databases
    // only; a dossier keeps the engine's default, on).
    void SetForcedWrites(bool on) { m_forcedWrites = on ? 1 : 0; }
    // Deletes the attached database (no other attachment may be open), then closes.
    void Drop();
    bool IsOpen() const;
    QString Database() const { return m_database; }
    QString Charset() const { return m_charset; }

    // Default transaction: read committed (record versions), wait with a lock
    // timeout, no auto-commit; started on demand by the first statement.
    void StartTransaction();
    void Commit();
    void Rollback();
    bool InTransaction() const;
    void CommitRetaining();
    // Transactions started afterwards only read, and read one snapshot of the
    // database taken when they start (figures that must agree with each other).
    void SetReadSnapshot(bool on) { m_readSnapshot = on; }
    bool ReadSnapshot() const { return m_readSnapshot; }
    // Transactions started afterwards only read, each statement seeing what is
    // committed when it runs. Such a transaction may stay open (a search kept
    // between keystrokes) without holding back the engine's clean-up of old
    // record versions, which a writing transaction left open would.
    void SetReadCommittedOnly(bool on) { m_readCommittedOnly = on; }
    // Seconds a statement waits for a locked row before failing (default 10).
    void SetLockTimeout(int seconds) { m_lockTimeout = seconds; }
    int LockTimeout() const { return m_lockTimeout; }

    // Runs one statement without parameters (DDL and the like) in the default
    // transaction.
    void ExecuteImmediate(const QString& sql);
    // Same, returning the statement type (isc_info_sql_stmt_*).
    unsigned ExecuteStatement(const QString& sql);

    // A statement kept prepared on this connection, one per text, for the
    // small look-ups a window runs at each filter or sort: prepared at its
    // first use, again after the attachment is opened anew. It is shared: the
    // caller sets every parameter each time and reads its rows before any
    // other use of the same text.
    Query& Kept(const QString& sql);

    // Statements a query let go of stay prepared on the attachment, the most
    // recently used first, so that a query of the same text built afterwards
    // runs without being prepared again (the engine's preparation costs more
    // than a small statement's run). At most `size` are kept; 0 keeps none.
    // They are freed before this connection runs a change of the database's
    // structure (which would find its tables in use) and before it detaches.
    // None is kept by default: a statement kept does not see a trigger made or
    // dropped since by another attachment (another workstation).
    void SetStatementCacheSize(int size);
    int StatementCacheSize() const { return m_cacheSize; }
    int StatementsKept() const { return int(m_prepared.size()); }
    // Frees every statement kept.
    void FreeKeptStatements();

    // Text <-> bytes in the connection character set.
    QByteArray encode(const QString& text) const;
    QString decode(const QByteArray& bytes) const;

    // --- for the layer's own classes ---
    Firebird::IAttachment* attachment() const { return m_att; }
    Firebird::ITransaction* transaction(); // starts one when needed
    // A statement kept prepared for `text` (the engine's text, encoded), taken
    // out of the cache; nullptr when none is kept.
    Firebird::IStatement* takePrepared(const QByteArray& text);
    // Keeps a prepared statement no query uses any more (the connection then
    // owns it), or frees it when the cache is off.
    void keepPrepared(const QByteArray& text, Firebird::IStatement* stmt);
    static Firebird::IMaster* master();
    static Firebird::IUtil* util();
    // Told before the default transaction ends, before the attachment closes and
    // when the connection object goes away (queries and listeners let go of it).
    enum class HookEvent { TransactionEnd, Detach, Destroyed };
    using Hook = std::function<void(HookEvent)>;
    int addHook(Hook h);
    void removeHook(int id);

private:
    void attach(const QString& database, const QString& user, const QString& password, const QString& charset,
                bool create, int pageSize, const QString& defaultCharset);
    void notify(HookEvent e);
    void endTransaction(bool commit, bool retaining);
    void beginDetach();
    void detachOrRelease();

    Firebird::IAttachment* m_att = nullptr;
    Firebird::ITransaction* m_tra = nullptr;
    QString m_database;
    QString m_charset = QStringLiteral("UTF8");
    int m_lockTimeout = 10;
    int m_forcedWrites = -1; // -1: engine default
    bool m_readSnapshot = false;
    bool m_readCommittedOnly = false;
    std::vector<std::pair<int, Hook>> m_hooks;
    int m_nextHook = 1;
    std::unordered_map<QString, std::unique_ptr<Query>> m_kept;
    struct Prepared {
        QByteArray text;
        Firebird::IStatement* stmt;
    };
    std::list<Prepared> m_prepared; // most recently kept first
    int m_cacheSize = 0; // none kept unless a caller asks
};

} // namespace fb
