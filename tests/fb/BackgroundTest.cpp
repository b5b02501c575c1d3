#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QObject>
#include <QThread>
#include <atomic>
#include <chrono>
#include <set>
#include <thread>
#include <vector>
#include "fb/Background.h"
#include "fb/Query.h"
#include "support/FbTestDb.h"

namespace {

void waitForNone() {
    QElapsedTimer t;
    t.start();
    while (fb::BackgroundWork::Pending() > 0 && t.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

} // namespace

// A search per keystroke: the jobs that wait are replaced by the newest, each
// end reaches the receiver's thread, and every job of the worker runs on the
// one thread and the one connection it keeps for its life.
TEST(Background, JobsRunInTurnOnOneThreadAndTheNewestWaitingRequestWins) {
    FbTestDb db;
    db.conn().ExecuteImmediate(QStringLiteral("CREATE TABLE T (ID INTEGER)"));
    db.conn().Commit();
    db.conn().ExecuteImmediate(QStringLiteral("INSERT INTO T (ID) VALUES (7)"));
    db.conn().Commit();

    QObject receiver;
    std::vector<int> ended;
    std::set<std::thread::id> threads;
    std::set<qint64> attachments;
    std::atomic<bool> release{false};
    {
        fb::BackgroundWork work(&receiver);
        work.keepTransaction(true);
        auto job = [&](int n, bool hold) {
            return [&, n, hold](fb::Connection& c) -> QVariant {
                while (hold && !release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
                threads.insert(std::this_thread::get_id());
                fb::Query q(c, QStringLiteral("SELECT CURRENT_CONNECTION, ID FROM T"));
                q.Open();
                attachments.insert(q.FieldByIndex(0).AsInteger());
                return n * 100 + q.FieldByIndex(1).AsInteger();
            };
        };
        auto done = [&](const QVariant& v, const QString& error) {
            EXPECT_TRUE(error.isEmpty()) << error.toStdString();
            EXPECT_EQ(QThread::currentThread(), receiver.thread());
            ended.push_back(v.toInt());
        };
        work.start(db.path(), db.user(), db.password(), job(1, true), done);
        work.start(db.path(), db.user(), db.password(), job(2, false), done); // replaced while it waits
        work.start(db.path(), db.user(), db.password(), job(3, false), done);
        EXPECT_TRUE(work.busy());
        release = true;
        waitForNone();
        EXPECT_EQ(ended, (std::vector<int>{107, 307}));
        EXPECT_FALSE(work.busy());
        for (int n = 4; n <= 6; ++n) {
            work.start(db.path(), db.user(), db.password(), job(n, false), done);
            waitForNone();
        }
        EXPECT_EQ(ended, (std::vector<int>{107, 307, 407, 507, 607}));
        // A job failing hands its message over and the worker goes on.
        work.start(
            db.path(), db.user(), db.password(),
            [](fb::Connection& c) -> QVariant {
                fb::Query q(c, QStringLiteral("SELECT NOTHING FROM T"));
                q.Open();
                return {};
            },
            [&](const QVariant&, const QString& error) { ended.push_back(error.isEmpty() ? 0 : -1); });
        waitForNone();
        work.start(db.path(), db.user(), db.password(), job(8, false), done);
        waitForNone();
        EXPECT_EQ(ended.back(), 807);
        EXPECT_EQ(ended[ended.size() - 2], -1);
    }
    EXPECT_EQ(threads.size(), 1u);
    EXPECT_EQ(attachments.size(), 1u);
    EXPECT_EQ(fb::BackgroundWork::Pending(), 0);
}

// The worker ends while a job runs and another waits: the running job ends
// first, neither end is handed over, and nothing stays pending.
TEST(Background, EndingWhileAJobRunsHandsNothingOver) {
    FbTestDb db;
    QObject receiver;
    std::atomic<bool> started{false};
    int ends = 0;
    {
        fb::BackgroundWork work(&receiver);
        auto slow = [&](fb::Connection& c) -> QVariant {
            started = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            fb::Query q(c, QStringLiteral("SELECT 1 FROM RDB$DATABASE"));
            q.Open();
            return q.FieldByIndex(0).AsInteger();
        };
        auto done = [&](const QVariant&, const QString&) { ++ends; };
        work.start(db.path(), db.user(), db.password(), slow, done);
        work.start(db.path(), db.user(), db.password(), slow, done);
        while (!started) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_EQ(fb::BackgroundWork::Pending(), 2);
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(ends, 0);
    EXPECT_EQ(fb::BackgroundWork::Pending(), 0);
}

namespace {

// What a worker's job saw: its attachment, its user and the value of T.
struct Seen {
    qint64 attachment = 0;
    QString user;
    int value = 0;
};

// One worker on `path` as `user`, one job, then the worker ends.
Seen runOnce(const QString& path, const QString& user, const QString& password) {
    QObject receiver;
    Seen seen;
    QString failure;
    {
        fb::BackgroundWork work(&receiver);
        work.start(
            path, user, password,
            [](fb::Connection& c) -> QVariant {
                fb::Query q(c, QStringLiteral("SELECT CURRENT_CONNECTION, CURRENT_USER, ID FROM T"));
                q.Open();
                return QVariantList{q.FieldByIndex(0).AsInteger(), q.FieldByIndex(1).AsString().trimmed(),
                                    q.FieldByIndex(2).AsInteger()};
            },
            [&](const QVariant& v, const QString& error) {
                failure = error;
                const QVariantList l = v.toList();
                seen = {l.value(0).toLongLong(), l.value(1).toString(), l.value(2).toInt()};
            });
        waitForNone();
    }
    EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
    return seen;
}

void oneRow(fb::Connection& c, int value) {
    c.ExecuteImmediate(QStringLiteral("CREATE TABLE T (ID INTEGER)"));
    c.Commit();
    c.ExecuteImmediate(QStringLiteral("GRANT SELECT ON T TO PUBLIC"));
    c.ExecuteImmediate(QStringLiteral("INSERT INTO T (ID) VALUES (%1)").arg(value));
    c.Commit();
}

int sqltestValue(fb::Connection& c) {
    fb::Query q(c, QStringLiteral("SELECT ID FROM T"));
    q.Open();
    const int v = int(q.FieldByIndex(0).AsInteger());
    q.Close();
    c.Commit();
    return v;
}

qint64 otherAttachments(fb::Connection& c) {
    fb::Query q(c,
                QStringLiteral("SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID <> "
                               "CURRENT_CONNECTION AND COALESCE(MON$SYSTEM_FLAG, 0) = 0"));
    q.Open();
    const qint64 n = q.FieldByIndex(0).AsInteger();
    q.Close();
    c.Commit();
    return n;
}

} // namespace

// A worker's connection is kept when it ends and serves the next worker of
// the same database, user and password, and no other: another database,
// another user or another password each get a connection of their own.
TEST(Background, AKeptConnectionServesOnlyItsOwnDatabaseAndUser) {
    fb::BackgroundWork::ReleaseIdle();
    FbTestDb a(QStringLiteral("A.FDB")), b(QStringLiteral("B.FDB"));
    oneRow(a.conn(), 1);
    oneRow(b.conn(), 2);
    fb::BackgroundWork::KeepWhileOpen(a.conn());
    fb::BackgroundWork::KeepWhileOpen(b.conn());
    const QString user = FbTestDb::user(), password = FbTestDb::password();

    const Seen first = runOnce(a.path(), user, password);
    EXPECT_EQ(first.value, 1);
    EXPECT_EQ(fb::BackgroundWork::Idle(), 1);
    const Seen again = runOnce(a.path(), user, password);
    EXPECT_EQ(again.attachment, first.attachment) << "the next worker attaches anew";
    EXPECT_EQ(again.value, 1);

    const Seen other = runOnce(b.path(), user, password);
    EXPECT_EQ(other.value, 2);
    const Seen otherUser = runOnce(b.path(), QStringLiteral("NARDEX_OTHER"), password);
    EXPECT_EQ(otherUser.user, QStringLiteral("NARDEX_OTHER"));
    EXPECT_NE(otherUser.attachment, other.attachment);
    const Seen otherPassword = runOnce(b.path(), user, QStringLiteral("autre"));
    EXPECT_NE(otherPassword.attachment, other.attachment);
    EXPECT_NE(otherPassword.attachment, otherUser.attachment);
    // Those of one database at a time.
    runOnce(a.path(), user, password);
    EXPECT_EQ(otherAttachments(b.conn()), 0);
    fb::BackgroundWork::ReleaseIdle();
}

// Kept only while the session's own connection stays attached: once it
// detaches, the kept ones are closed, so that a file put under the same name
// (a restore, a copy) is read as itself and not as the database the engine
// still held open under that name.
TEST(Background, NothingIsKeptOnceTheSessionsConnectionIsClosed) {
    fb::BackgroundWork::ReleaseIdle();
    FbTestDb a(QStringLiteral("A.FDB")), c(QStringLiteral("C.FDB"));
    oneRow(a.conn(), 1);
    oneRow(c.conn(), 3);
    c.conn().Close();
    const QString user = FbTestDb::user(), password = FbTestDb::password();
    fb::BackgroundWork::KeepWhileOpen(a.conn());
    EXPECT_EQ(runOnce(a.path(), user, password).value, 1);
    EXPECT_EQ(fb::BackgroundWork::Idle(), 1);
    a.conn().Close();
    EXPECT_EQ(fb::BackgroundWork::Idle(), 0);
    // Without a session, a worker's connection ends with it.
    EXPECT_EQ(runOnce(a.path(), user, password).value, 1);
    EXPECT_EQ(fb::BackgroundWork::Idle(), 0);

    ASSERT_TRUE(QFile::remove(a.path()));
    ASSERT_TRUE(QFile::rename(c.path(), a.path()));
    a.conn().Open(a.path(), user, password);
    EXPECT_EQ(sqltestValue(a.conn()), 3);
    EXPECT_EQ(runOnce(a.path(), user, password).value, 3);
}

// Whatever counts the other attachments releases the kept ones first; one
// in use at that moment is closed when its worker ends rather than kept.
TEST(Background, ReleasedConnectionsAreClosedAndOneInUseIsNotKept) {
    fb::BackgroundWork::ReleaseIdle();
    FbTestDb db;
    oneRow(db.conn(), 7);
    fb::BackgroundWork::KeepWhileOpen(db.conn());
    runOnce(db.path(), db.user(), db.password());
    EXPECT_EQ(fb::BackgroundWork::Idle(), 1);
    EXPECT_EQ(otherAttachments(db.conn()), 1);
    EXPECT_EQ(fb::BackgroundWork::ReleaseIdle(), 1);
    EXPECT_EQ(otherAttachments(db.conn()), 0);

    QObject receiver;
    {
        fb::BackgroundWork work(&receiver);
        work.start(
            db.path(), db.user(), db.password(), [](fb::Connection&) -> QVariant { return 1; },
            [](const QVariant&, const QString&) {});
        waitForNone();
        EXPECT_EQ(otherAttachments(db.conn()), 1);
        fb::BackgroundWork::ReleaseIdle();
    }
    EXPECT_EQ(fb::BackgroundWork::Idle(), 0);
    EXPECT_EQ(otherAttachments(db.conn()), 0);

    // A connection opened ahead for a session's first worker is the one it takes.
    fb::BackgroundWork::Warm(db.path(), db.user(), db.password());
    QElapsedTimer t;
    t.start();
    while (fb::BackgroundWork::Idle() == 0 && t.elapsed() < 20000) QThread::msleep(2);
    ASSERT_EQ(otherAttachments(db.conn()), 1);
    runOnce(db.path(), db.user(), db.password());
    EXPECT_EQ(otherAttachments(db.conn()), 1);
    EXPECT_EQ(fb::BackgroundWork::ReleaseIdle(), 1);
}
