#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QElapsedTimer>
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
