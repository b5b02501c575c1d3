/*
 * Holds one attachment to a Firebird database, with at most one transaction on it and a list of
 * prepared statements waiting for reuse. Open and Create both end in attach, which closes any
 * earlier attachment first. Statements run inside the transaction, which starts on demand and
 * stays open until it is committed, rolled back or closed with the attachment. Other objects
 * follow these changes through hooks, told before the transaction ends or the attachment goes,
 * while both pointers are still valid. Close and Drop share that order: hooks, kept statements,
 * transaction, then attachment.
 */
#include "fb/Connection.h"
#include "platform/Win1252.h"
#include "fb/Internal.h"
#include "fb/Query.h"
#include <ibase.h>
#include <algorithm>

using namespace Firebird;

namespace fb {

using detail::Status;

IMaster* Connection::master() {
    static IMaster* m = fb_get_master_interface();
    return m;
}

IUtil* Connection::util() { return master()->getUtilInterface(); }

// No statement is kept unless the caller asks for it (SetStatementCacheSize):
// a change of structure made by another attachment (a trigger made or
// dropped) does not reach the statements kept, which run as they were
// prepared until they are freed.
Connection::Connection() = default;

// Close may throw through a hook, and a destructor must not let that out. The kept queries are
// destroyed here by hand: left to the implicit destruction, m_kept would go after m_prepared,
// which is declared later.
Connection::~Connection() {
    try {
        Close();
    } catch (...) {}
    m_kept.clear();
    notify(HookEvent::Destroyed);
}

Query& Connection::Kept(const QString& sql) {
    // A new text first gets an empty slot. If building the query throws, the slot stays null and
    // the next call tries again. Texts are matched exactly, so a difference in case or spacing
    // makes a second query.
    std::unique_ptr<Query>& q = m_kept[sql];
    if (!q) q = std::make_unique<Query>(*this, sql);
    if (q->Active()) q->Close();
    return *q;
}

bool Connection::IsOpen() const { return m_att != nullptr; }

namespace {

// Uses up the caller's reference on every path, so the pointer must not be touched afterwards.
// Without an attachment there is no engine call to make, only the reference to drop.
void freeStatement(IStatement* stmt, bool attached) {
    if (!attached) {
        stmt->release();
        return;
    }
    Status st;
    stmt->free(&st.w); // releases the interface when it succeeds
    if (st.failed()) stmt->release();
}

} // namespace

void Connection::SetStatementCacheSize(int size) {
    m_cacheSize = std::max(0, size);
    // Trims from the back, the entries kept longest ago: with five kept and a new size of 2, three
    // are freed. A negative size counts as 0 and empties the list.
    while (int(m_prepared.size()) > m_cacheSize) {
        freeStatement(m_prepared.back().stmt, m_att != nullptr);
        m_prepared.pop_back();
    }
}

void Connection::FreeKeptStatements() {
    std::list<Prepared> kept;
    // The member list is already empty when the engine calls begin.
    kept.swap(m_prepared);
    for (const Prepared& p : kept) freeStatement(p.stmt, m_att != nullptr);
}

IStatement* Connection::takePrepared(const QByteArray& text) {
    for (auto it = m_prepared.begin(); it != m_prepared.end(); ++it) {
        if (it->text.size() != text.size() || it->text != text) continue;
        IStatement* stmt = it->stmt;
        // Leaving the list hands ownership to the caller, so a statement in use can't be given to
        // a second query or freed by a trim.
        m_prepared.erase(it);
        return stmt;
    }
    return nullptr;
}

// The caller gives up the statement whatever happens here. The same text may be kept twice, when
// two queries that ran it both let go; takePrepared then hands out the later one first.
void Connection::keepPrepared(const QByteArray& text, IStatement* stmt) {
    if (!m_att || m_cacheSize == 0) {
        freeStatement(stmt, m_att != nullptr);
        return;
    }
    m_prepared.push_front(Prepared{text, stmt});
    // One entry was added, so one removal is enough: at size 2 with B, A kept, adding C gives C,
    // B, A and frees A.
    if (int(m_prepared.size()) > m_cacheSize) {
        freeStatement(m_prepared.back().stmt, true);
        m_prepared.pop_back();
    }
}

bool Connection::InTransaction() const { return m_tra != nullptr; }

QByteArray Connection::encode(const QString& text) const {
    if (m_charset.compare(QLatin1String("WIN1252"), Qt::CaseInsensitive) == 0) return win1252::encode(text);
    return text.toUtf8();
}

QString Connection::decode(const QByteArray& bytes) const {
    if (m_charset.compare(QLatin1String("WIN1252"), Qt::CaseInsensitive) == 0) return win1252::decode(bytes);
    return QString::fromUtf8(bytes);
}

void Connection::Open(const QString& database, const QString& user, const QString& password, const QString& charset) {
    attach(database, user, password, charset, false, 0, QString());
}

void Connection::Create(const QString& database, const QString& user, const QString& password, int pageSize,
                        const QString& defaultCharset) {
    // Two character sets are in play: the connection talks UTF8, while defaultCharset is only
    // recorded in the new database.
    attach(database, user, password, QStringLiteral("UTF8"), true, pageSize, defaultCharset);
}

void Connection::attach(const QString& database, const QString& user, const QString& password, const QString& charset,
                        bool create, int pageSize, const QString& defaultCharset) {
    // The earlier attachment is gone even if the new one then fails.
    Close();
    Status st;
    IXpbBuilder* dpb = util()->getXpbBuilder(&st.w, IXpbBuilder::DPB, nullptr, 0);
    st.check();
    // Frees the parameter block on every way out, the throws below included.
    struct Disposer {
        IXpbBuilder* b;
        ~Disposer() { b->dispose(); }
    } disposer{dpb};
    const QByteArray userB = user.toUtf8(), passB = password.toUtf8(), csB = charset.toUtf8();
    if (!userB.isEmpty()) dpb->insertString(&st.w, isc_dpb_user_name, userB.constData());
    if (!passB.isEmpty()) dpb->insertString(&st.w, isc_dpb_password, passB.constData());
    dpb->insertString(&st.w, isc_dpb_lc_ctype, csB.constData());
    if (create) {
        dpb->insertInt(&st.w, isc_dpb_page_size, pageSize);
        dpb->insertInt(&st.w, isc_dpb_sql_dialect, 3);
        // -1 means SetForcedWrites was never called: the tag is left out and the engine's default
        // applies.
        if (m_forcedWrites >= 0) dpb->insertInt(&st.w, isc_dpb_force_write, m_forcedWrites);
        if (!defaultCharset.isEmpty())
            dpb->insertString(&st.w, isc_dpb_set_db_charset, defaultCharset.toUtf8().constData());
    }
    st.check();
    // File names go to the engine in the system's encoding.
    const QByteArray path = database.toLocal8Bit();
    IProvider* prov = master()->getDispatcher();
    detail::ClearStaleErrno();
    IAttachment* att = create
        ? prov->createDatabase(&st.w, path.constData(), dpb->getBufferLength(&st.w), dpb->getBuffer(&st.w))
        : prov->attachDatabase(&st.w, path.constData(), dpb->getBufferLength(&st.w), dpb->getBuffer(&st.w));
    prov->release();
    if (st.failed()) {
        if (att) att->release();
        // Never attached: a network error here is not a lost connection.
        const Error e = Error::fromStatus(&st.w, QString(), false);
        if (create)
            throw Error(QStringLiteral("Impossible de créer la base de données.\n") + e.message(), e.sqlCode(),
                        e.gdsCode());
        throw e;
    }
    // Set only on success: after a failure IsOpen is false, while Database and Charset still give
    // the previous values.
    m_att = att;
    m_database = database;
    m_charset = charset.toUpper();
}

void Connection::notify(HookEvent e) {
    // Copy: a hook may remove itself.
    auto hooks = m_hooks;
    for (auto& h : hooks) h.second(e);
}

int Connection::addHook(Hook h) {
    // Ids rise from 1 and are not reused, so removing an id twice can't hit another hook.
    int id = m_nextHook++;
    m_hooks.emplace_back(id, std::move(h));
    return id;
}

void Connection::removeHook(int id) {
    m_hooks.erase(std::remove_if(m_hooks.begin(), m_hooks.end(), [id](const auto& p) { return p.first == id; }),
                  m_hooks.end());
}

// The hooks hear of the detach; the open transaction is rolled back (or let go
// of when the connection is lost).
void Connection::beginDetach() {
    // Comes first so that queries can still hand their statements back to a live attachment.
    notify(HookEvent::Detach);
    FreeKeptStatements(); // the queries gave theirs back as they heard of it
    if (!m_tra) return;
    Status st;
    // A failure is not reported: closing must go on to the detach.
    m_tra->rollback(&st.w);
    if (st.failed()) m_tra->release();
    m_tra = nullptr;
}

void Connection::detachOrRelease() {
    Status st;
    detail::ClearStaleErrno();
    m_att->detach(&st.w); // releases the interface when it succeeds
    if (st.failed()) m_att->release(); // lost connection: drop our reference
    m_att = nullptr;
}

void Connection::Close() {
    if (!m_att) return;
    beginDetach();
    detachOrRelease();
}

// The connection ends up closed whether or not the drop succeeds; a failure is thrown only after
// detaching.
void Connection::Drop() {
    if (!m_att) return;
    beginDetach();
    Status st;
    detail::ClearStaleErrno();
    m_att->dropDatabase(&st.w); // releases the interface when it succeeds
    if (st.failed()) {
        Error e = Error::fromStatus(&st.w);
        detachOrRelease();
        throw e;
    }
    m_att = nullptr;
}

void Connection::StartTransaction() {
    if (!m_att) throw Error(QStringLiteral("La base de données n'est pas connectée."));
    // An open transaction is kept as it is, so settings changed meanwhile wait for the next one.
    if (m_tra) return;
    Status st;
    IXpbBuilder* tpb = util()->getXpbBuilder(&st.w, IXpbBuilder::TPB, nullptr, 0);
    st.check();
    // The snapshot setting wins when m_readCommittedOnly is on too.
    if (m_readSnapshot) {
        // One consistent view of the database for the whole transaction.
        tpb->insertTag(&st.w, isc_tpb_read);
        tpb->insertTag(&st.w, isc_tpb_concurrency);
    } else {
        tpb->insertTag(&st.w, m_readCommittedOnly ? isc_tpb_read : isc_tpb_write);
        tpb->insertTag(&st.w, isc_tpb_read_committed);
        tpb->insertTag(&st.w, isc_tpb_rec_version);
    }
    tpb->insertTag(&st.w, isc_tpb_wait);
    if (m_lockTimeout > 0) tpb->insertInt(&st.w, isc_tpb_lock_timeout, m_lockTimeout);
    ITransaction* tra = m_att->startTransaction(&st.w, tpb->getBufferLength(&st.w), tpb->getBuffer(&st.w));
    // Disposed before the check, which may throw.
    tpb->dispose();
    st.check();
    m_tra = tra;
}

ITransaction* Connection::transaction() {
    if (!m_tra) StartTransaction();
    return m_tra;
}

void Connection::endTransaction(bool commit, bool retaining) {
    if (!m_tra) return;
    // A retaining commit keeps the same transaction going, so the hooks are not told.
    if (!retaining) notify(HookEvent::TransactionEnd);
    Status st;
    if (commit) {
        if (retaining)
            m_tra->commitRetaining(&st.w);
        else
            m_tra->commit(&st.w);
    } else {
        m_tra->rollback(&st.w);
    }
    if (st.failed()) {
        Error e = Error::fromStatus(&st.w);
        if (!commit) {
            // A rollback that fails (lost connection) still ends the transaction here.
            m_tra->release();
            m_tra = nullptr;
        }
        // A failed commit keeps the transaction: the caller rolls back.
        throw e;
    }
    if (!retaining) m_tra = nullptr; // commit/rollback released the interface
}

void Connection::Commit() { endTransaction(true, false); }
void Connection::CommitRetaining() { endTransaction(true, true); }
void Connection::Rollback() { endTransaction(false, false); }

unsigned Connection::ExecuteStatement(const QString& sql) {
    if (!m_att) throw Error(QStringLiteral("La base de données n'est pas connectée."));
    ITransaction* tra = transaction();
    const QByteArray text = encode(sql);
    Status st;
    // The 3 is the SQL dialect, the same one attach sets when creating a database.
    IStatement* stmt = m_att->prepare(&st.w, tra, text.size(), text.constData(), 3, 0);
    st.check(sql);
    unsigned type = stmt->getType(&st.w);
    // A change of structure finds no table in use by a statement kept here.
    if (!st.failed() && type == isc_info_sql_stmt_ddl) FreeKeptStatements();
    if (!st.failed()) stmt->execute(&st.w, tra, nullptr, nullptr, nullptr, nullptr);
    if (st.failed()) {
        Error e = Error::fromStatus(&st.w, sql);
        // A second status, since freeing the statement is a new engine call; the error to throw is
        // already built.
        Status st2;
        stmt->free(&st2.w);
        if (st2.failed()) stmt->release();
        throw e;
    }
    // The statement has run by now, so a failed free only drops the reference and the type is
    // still returned. Nothing is committed here: that is left to the caller.
    stmt->free(&st.w);
    if (st.failed()) stmt->release();
    return type;
}

void Connection::ExecuteImmediate(const QString& sql) { ExecuteStatement(sql); }

} // namespace fb
