#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QTest>
#include <QThread>
#include <atomic>
#include <thread>
#include "fb/EventListener.h"
#include "fb/Query.h"
#include "fb/Script.h"
#include "support/FbTestDb.h"

namespace {

struct Received {
    QStringList names;
    int total = 0; // sum of the counts
    int emissions = 0; // signals received
    bool offThread = false;
};

void listen(fb::EventListener& l, Received& r) {
    QObject::connect(&l, &fb::EventListener::EventReceived, &l, [&r](const QString& name, int count) {
        r.names << name;
        r.total += count;
        ++r.emissions;
        if (QThread::currentThread() != QCoreApplication::instance()->thread()) r.offThread = true;
    });
}

void makeSchema(fb::Connection& c) {
    fb::Script(c).Run(
        QStringLiteral("CREATE TABLE FENT (ID INTEGER);\n"
                       "CREATE TABLE OTHER (ID INTEGER);\n"
                       "SET TERM ^ ;\n"
                       "CREATE TRIGGER FENT_EV FOR FENT ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 0 AS\n"
                       "BEGIN POST_EVENT 'FENT UPDATED'; END^\n"
                       "CREATE TRIGGER OTHER_EV FOR OTHER ACTIVE AFTER INSERT POSITION 0 AS\n"
                       "BEGIN POST_EVENT 'DISCONNECT'; END^\n"
                       "SET TERM ; ^\n"
                       "COMMIT;\n"));
}

void insertRows(fb::Connection& c, const QString& table, int n) {
    fb::Query q(c, QStringLiteral("INSERT INTO %1 (ID) VALUES (:ID)").arg(table));
    for (int i = 0; i < n; ++i) {
        q.ParamByName(QStringLiteral("ID")).AsInteger(i);
        q.ExecSQL();
    }
}

} // namespace

TEST(Events, PostedEventReachesASecondConnectionOnTheGuiThreadOncePerCommit) {
    FbTestDb db;
    makeSchema(db.conn());
    auto listenerConn = db.connect();
    Received r;
    {
        fb::EventListener l(*listenerConn, {QStringLiteral("FENT UPDATED"), QStringLiteral("DISCONNECT")});
        listen(l, r);
        EXPECT_TRUE(l.registered());
        // The registration's first callback is not an event.
        QTest::qWait(300);
        EXPECT_EQ(r.total, 0);

        // Three rows, one commit: one notification (the engine counts the three posts).
        insertRows(db.conn(), QStringLiteral("FENT"), 3);
        db.conn().Commit();
        EXPECT_TRUE(QTest::qWaitFor([&] { return r.emissions >= 1; }, 5000));
        QTest::qWait(200);
        EXPECT_EQ(r.emissions, 1);
        EXPECT_EQ(r.total, 3);
        EXPECT_EQ(r.names, QStringList{QStringLiteral("FENT UPDATED")});
        EXPECT_FALSE(r.offThread);

        // Rolled back: nothing.
        insertRows(db.conn(), QStringLiteral("FENT"), 1);
        db.conn().Rollback();
        QTest::qWait(300);
        EXPECT_EQ(r.emissions, 1);

        // Each later commit is delivered again (the listener registers anew after each callback).
        for (int i = 2; i <= 3; ++i) {
            insertRows(db.conn(), QStringLiteral("FENT"), 1);
            db.conn().Commit();
            EXPECT_TRUE(QTest::qWaitFor([&] { return r.emissions >= i; }, 5000));
        }
        insertRows(db.conn(), QStringLiteral("OTHER"), 1);
        db.conn().Commit();
        EXPECT_TRUE(QTest::qWaitFor([&] { return r.emissions >= 4; }, 5000));
        QTest::qWait(200);
        EXPECT_EQ(r.emissions, 4);
        EXPECT_EQ(r.names.last(), QStringLiteral("DISCONNECT"));
        EXPECT_FALSE(r.offThread);
    }
    // After the listener is gone, events are not delivered anywhere.
    insertRows(db.conn(), QStringLiteral("FENT"), 1);
    db.conn().Commit();
    QTest::qWait(200);
    EXPECT_EQ(r.emissions, 4);
    listenerConn->Close();
}

TEST(Events, ConnectionClosedOrDestroyedBeforeTheListener) {
    FbTestDb db;
    makeSchema(db.conn());
    auto conn = db.connect();
    Received r;
    auto l = std::make_unique<fb::EventListener>(*conn, QStringList{QStringLiteral("FENT UPDATED")});
    listen(*l, r);
    QTest::qWait(100);
    conn->Close();
    EXPECT_FALSE(l->registered());
    insertRows(db.conn(), QStringLiteral("FENT"), 1);
    db.conn().Commit();
    QTest::qWait(200);
    EXPECT_EQ(r.total, 0);
    conn.reset(); // the connection object goes first
    l.reset(); // then the listener: nothing to cancel, no crash

    // A listener on a closed connection is refused with an error.
    fb::Connection closed;
    EXPECT_THROW(fb::EventListener(closed, {QStringLiteral("X")}), fb::Error);
}

TEST(Events, ListenerDeletedFromItsOwnSlot) {
    FbTestDb db;
    makeSchema(db.conn());
    auto conn = db.connect();
    auto* l = new fb::EventListener(*conn, {QStringLiteral("FENT UPDATED")});
    int got = 0;
    QObject::connect(l, &fb::EventListener::EventReceived, [&got, l](const QString&, int) {
        ++got;
        delete l;
    });
    QTest::qWait(100);
    insertRows(db.conn(), QStringLiteral("FENT"), 1);
    db.conn().Commit();
    EXPECT_TRUE(QTest::qWaitFor([&] { return got == 1; }, 5000));
    insertRows(db.conn(), QStringLiteral("FENT"), 1);
    db.conn().Commit();
    QTest::qWait(200);
    EXPECT_EQ(got, 1);
    conn->Close();
}

// Windows with a listener open and close while another workstation commits:
// a listener may go while the engine is on its way to call it back, and that
// call must not reach freed memory (the address sanitizer shows it). Listeners
// made afterwards are still served.
TEST(Events, ListenersComeAndGoWhileAnotherConnectionCommits) {
    FbTestDb db;
    makeSchema(db.conn());
    auto listenerConn = db.connect();
    auto poster = db.connect();
    std::atomic<bool> stop{false};
    std::atomic<int> commits{0};
    std::thread writer([&] {
        while (!stop) {
            insertRows(*poster, QStringLiteral("FENT"), 1);
            poster->Commit();
            ++commits;
        }
    });
    Received any;
    for (int i = 0; i < 150; ++i) {
        fb::EventListener l(*listenerConn, {QStringLiteral("FENT UPDATED")});
        listen(l, any);
        QTest::qWait(i % 4);
    }
    stop = true;
    writer.join();
    EXPECT_GT(commits.load(), 0);
    EXPECT_FALSE(any.offThread);

    Received r;
    fb::EventListener last(*listenerConn, {QStringLiteral("FENT UPDATED")});
    listen(last, r);
    QTest::qWait(200);
    insertRows(db.conn(), QStringLiteral("FENT"), 1);
    db.conn().Commit();
    EXPECT_TRUE(QTest::qWaitFor([&] { return r.emissions >= 1; }, 5000));
    poster->Close();
    listenerConn->Close();
}
