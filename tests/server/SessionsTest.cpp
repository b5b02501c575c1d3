// Two workstations on one dossier through a real Firebird server: what one
// session commits reaches the other through the database events.
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include "core/UDM.h"
#include "ui/UMsgBox.h"
#include "core/WorkingContext.h"
#include "fb/EventListener.h"
#include "fb/Query.h"
#include "support/FbServer.h"
#include "support/SavedWorkingContext.h"
#include "support/SqlHelpers.h"
#include "support/Workstations.h"

namespace {

[[maybe_unused]] ::testing::Environment* const g_serverEnv =
    ::testing::AddGlobalTestEnvironment(new FbServer::Environment);

// Waits for the spy's first signal while letting events run.
bool waitFor(QSignalSpy& spy, int ms = 15000) {
    QElapsedTimer t;
    t.start();
    while (spy.isEmpty() && t.elapsed() < ms) QTest::qWait(50);
    return !spy.isEmpty();
}

// Lets events run for a while (for what must NOT arrive).
void settle(int ms = 1500) { QTest::qWait(ms); }

class ServerSessionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        dossier = std::make_unique<Workstations>(QStringLiteral("sessions.fdb"));
        ASSERT_TRUE(dossier->ok()) << dossier->error().toStdString();
        dossier->useInWorkingContext();
        WC().CurrentUserId = 5;
        SetMsgBoxResponder([this](const MsgBoxCall& c) {
            messages << c.text;
            return mrOk;
        });

        // The workstation that receives: a data module opened the program's way
        // (upgrade, set-up, event registration) through the server.
        receiver = std::make_unique<TDM>(nullptr, true);
        ASSERT_TRUE(receiver->NARDEX.IsOpen()) << receiver->LastError.toStdString();
        ASSERT_TRUE(WC().DbConnected);
        // The workstation that writes: the same database through the server, a
        // second attachment. It does not register for the events itself: both
        // data modules of this one process would read the same session user.
        writer = std::make_unique<TDM>(nullptr, false);
        writer->NARDEX.Open(WC().DatabaseName, WC().DbUser, WC().DbPassword);
        ASSERT_TRUE(writer->NARDEX.IsOpen());
    }

    void TearDown() override {
        writer.reset();
        receiver.reset();
        dossier.reset();
        SetMsgBoxResponder(nullptr);
        savedWc.restore();
        EXPECT_TRUE(messages.isEmpty()) << messages.join(QStringLiteral(" | ")).toStdString();
    }

    // Writes through the writer's data module, as a window's writing step does.
    void write(const QString& sql) {
        ASSERT_TRUE(writer->WriteStep([&] {
            fb::Query q(writer->NARDEX, sql);
            q.ExecSQL();
        }));
    }
    qint64 count(fb::Connection& c, const QString& sql) { return sqltest::scalar(c, sql, sqltest::Read::Fresh); }

    SavedWorkingContext savedWc;
    std::unique_ptr<Workstations> dossier;
    QStringList messages;
    std::unique_ptr<TDM> receiver;
    std::unique_ptr<TDM> writer;
};

TEST_F(ServerSessionsTest, ConnectedThroughTheServer) {
    fb::Query q(
        receiver->NARDEX,
        QStringLiteral(
            "SELECT MON$REMOTE_PROTOCOL AS P FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = CURRENT_CONNECTION"));
    q.Open();
    EXPECT_EQ(q.FieldByName(QStringLiteral("P")).AsString(), QStringLiteral("TCPv4"));
}

TEST_F(ServerSessionsTest, InvoiceListHearsTheOtherWorkstationsInvoice) {
    // The invoice list of the receiving workstation listens on its data module.
    fb::EventListener list(receiver->NARDEX, {QStringLiteral("FENT UPDATED")});
    ASSERT_TRUE(list.registered());
    QSignalSpy spy(&list, &fb::EventListener::EventReceived);
    // The listener's first notice only gives the counts at registration; on a
    // busy machine it may come late. Wait until a committed change is heard,
    // as a list open for a while would.
    bool heard = false;
    for (int attempt = 0; attempt < 10 && !heard; ++attempt) {
        write(
            QStringLiteral("INSERT INTO FENT (ID_FACT, NOFACT, ID_CLIENT, MP, AVOIR) VALUES (900, '000900', 1, 0, 1)"));
        write(QStringLiteral("DELETE FROM FENT WHERE ID_FACT = 900"));
        heard = waitFor(spy, 2000);
    }
    ASSERT_TRUE(heard) << "l'écouteur n'entend rien du serveur";
    // On a loaded machine the warm-up's later notices can still be on their
    // way: wait until a whole second passes without one.
    for (int quiet = 0; quiet < 10; ++quiet) {
        spy.clear();
        settle(1000);
        if (spy.isEmpty()) break;
    }
    spy.clear();

    // Rolled back: nothing is posted.
    {
        fb::Query q(
            writer->NARDEX,
            QStringLiteral("INSERT INTO FENT (ID_FACT, NOFACT, ID_CLIENT, MP, AVOIR) VALUES (1, '000001', 1, 0, 1)"));
        q.ExecSQL();
        writer->NARDEX.Rollback();
    }
    settle();
    EXPECT_TRUE(spy.isEmpty()) << "événement reçu pour une transaction annulée";

    // Committed: one notification, with the invoice visible to the receiver.
    write(QStringLiteral("INSERT INTO FENT (ID_FACT, NOFACT, ID_CLIENT, MP, AVOIR) VALUES (1, '000001', 1, 0, 1)"));
    ASSERT_TRUE(waitFor(spy)) << "\"FENT UPDATED\" n'est pas arrivé";
    EXPECT_EQ(spy.first().at(0).toString(), QStringLiteral("FENT UPDATED"));
    EXPECT_EQ(count(receiver->NARDEX, QStringLiteral("SELECT COUNT(*) FROM FENT WHERE ID_FACT = 1")), 1);

    // A second commit (header and lines) brings the next notification.
    spy.clear();
    ASSERT_TRUE(writer->WriteStep([&] {
        fb::Query h(
            writer->NARDEX,
            QStringLiteral("INSERT INTO FENT (ID_FACT, NOFACT, ID_CLIENT, MP, AVOIR) VALUES (2, '000002', 1, 0, 1)"));
        h.ExecSQL();
        for (int n = 1; n <= 3; ++n) {
            fb::Query l(writer->NARDEX,
                        QStringLiteral(
                            "INSERT INTO FDET (ID_FACT, NUM, ID_ART, QTE, AVOIR, CTL) VALUES (2, :N, -1, 0, 0, '2')"));
            l.ParamByName(QStringLiteral("N")).AsInteger(n);
            l.ExecSQL();
        }
    }));
    ASSERT_TRUE(waitFor(spy)) << "second \"FENT UPDATED\" non reçu";
    settle(500);
    EXPECT_EQ(spy.size(), 1) << "un seul avis par validation";
}

TEST_F(ServerSessionsTest, ForcedLogOffReachesTheNamedWorkstation) {
    write(
        QStringLiteral("INSERT INTO T_USERS (ID_USER, USER_ID, ACCESS, NOM, PRENOM, TYPE_USER) "
                       "VALUES (7, 'KBENALI', 1, 'BENALI', 'Karim', 0)"));
    QSignalSpy spy(receiver.get(), &TDM::ForcedLogOff);
    settle(300);

    // A request for another user leaves this workstation alone.
    write(
        QStringLiteral("INSERT INTO T_LOG_OFF (ID_USER, ID_USER_LOGGED_OFF, DATE_LOG_OFF, TIME_LOG_OFF, PGM) "
                       "VALUES (7, 6, CURRENT_DATE, CURRENT_TIME, 'F')"));
    settle();
    EXPECT_TRUE(spy.isEmpty());
    EXPECT_EQ(count(writer->NARDEX, QStringLiteral("SELECT COUNT(*) FROM T_LOG_OFF WHERE ID_USER_LOGGED_OFF = 6")), 1);

    // A request naming this workstation's user logs it off, naming who asked,
    // and the request is used up.
    write(
        QStringLiteral("INSERT INTO T_LOG_OFF (ID_USER, ID_USER_LOGGED_OFF, DATE_LOG_OFF, TIME_LOG_OFF, PGM) "
                       "VALUES (7, 5, CURRENT_DATE, CURRENT_TIME, 'F')"));
    ASSERT_TRUE(waitFor(spy)) << "ForcedLogOff non reçu";
    EXPECT_EQ(spy.first().at(0).toString(), QStringLiteral("BENALI  Karim"));
    QElapsedTimer t;
    t.start();
    qint64 left = 1;
    while ((left = count(writer->NARDEX,
                         QStringLiteral("SELECT COUNT(*) FROM T_LOG_OFF WHERE ID_USER_LOGGED_OFF = 5"))) > 0 &&
           t.elapsed() < 5000)
        QTest::qWait(100);
    EXPECT_EQ(left, 0);
}

} // namespace
