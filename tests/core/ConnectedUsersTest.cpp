// Connected users: today's open log-ons, refreshed by the "T_LOGGING UPDATED"
// event, and the forced log-off (request row, open log-ons closed, history kept).
#include <QListWidget>
#include <QStatusBar>
#include <gtest/gtest.h>
#include "core/UConnectedUsers.h"
#include "RightsFixture.h"

namespace {

// Opens the connected-users window on a seeded log-on table and checks what it lists, when it
// refreshes and what its disconnect button writes. SetUp adds a till operator and seven log-on
// rows; each test then opens the window, picks an entry by its caption and scripts the answers to
// the message boxes before it clicks. Results are read from the list widget and counted in the
// database. Program letter F marks this program's users and C the till operators, so the two can
// share an id. Tests that end in a count rely on these exact seeded rows.
class ConnectedUsersTest : public AdmTest {
protected:
    // The base SetUp runs first because the inserts need its database. Five of the seven rows stay
    // open (1 F, 2 F today, 2 F yesterday, 1 C, 99), and four of those are dated today. Changing a
    // row here changes the expected counts below.
    void SetUp() override {
        AdmTest::SetUp();
        exec(
            QStringLiteral("INSERT INTO T_VENDORS (ID_VENDOR, USER_ID, PW, NOM, PRENOM, LOGGED_ON) "
                           "VALUES (1, 'CAISSE1', 'X', 'HADJ', 'NADIA', 1)"));
        // ADMIN (1) and BENALI (2) today; CHERIF (3) logged off today; BENALI
        // yesterday, never logged off, and the day before, logged off; the till
        // operator 1 today; an unknown user 99 today.
        logRow(1, 0, false, "F");
        logRow(2, 0, false, "F");
        logRow(3, 0, true, "F");
        logRow(2, -1, false, "F");
        logRow(2, -2, true, "F");
        logRow(1, 0, false, "C");
        logRow(99, 0, false, "F");
    }
    // The id also ends the IP address, so id 2 gives 10.0.0.2. A closed row logs off at 12:00 on
    // the day it logged on; an open one has NULL in both log-off columns. With dayOffset -2 and
    // closed, both dates become CURRENT_DATE + -2.
    void logRow(int id, int dayOffset, bool closed, const char* pgm) {
        exec(QStringLiteral("INSERT INTO T_LOGGING (ID_USER, DATE_LOG_ON, TIME_LOG_ON, PGM, ADR_IP, DATE_LOG_OFF, "
                            "TIME_LOG_OFF) VALUES (%1, CURRENT_DATE + %2, '08:00:00', '%3', '10.0.0.%1', %4, %5)")
                 .arg(id)
                 .arg(dayOffset)
                 .arg(QString::fromLatin1(pgm))
                 .arg(closed ? QStringLiteral("CURRENT_DATE + %1").arg(dayOffset) : QStringLiteral("NULL"))
                 .arg(closed ? QStringLiteral("'12:00:00'") : QStringLiteral("NULL")));
    }
    // Queued events are run before the window is handed over, so the tests read the list once the
    // window has been shown.
    std::unique_ptr<TfrmConnectedUsers> open() {
        auto f = std::make_unique<TfrmConnectedUsers>();
        f->show();
        QApplication::processEvents();
        return f;
    }
    static QStringList captions(const TfrmConnectedUsers& f) {
        QStringList l;
        for (int i = 0; i < f.lvUsers->count(); ++i) l << f.lvUsers->item(i)->text();
        return l;
    }
    // Null means that no entry carries exactly this caption; the tests use that as the sign that a
    // user has left the list.
    static QListWidgetItem* itemOf(const TfrmConnectedUsers& f, const QString& caption) {
        for (int i = 0; i < f.lvUsers->count(); ++i)
            if (f.lvUsers->item(i)->text() == caption) return f.lvUsers->item(i);
        return nullptr;
    }
    // The argument starts with the table name and may go on with a WHERE clause, since it is
    // appended right after FROM.
    qint64 count(const QString& where) { return scalar(QStringLiteral("SELECT COUNT(*) FROM ") + where); }
};

TEST_F(ConnectedUsersTest, ListsTodaysOpenLogOnsOfUsersAndTillOperators) {
    auto f = open();
    QStringList got = captions(*f);
    // Sorting makes the comparison independent of the order in which the window lists its entries.
    got.sort();
    EXPECT_EQ(got,
              (QStringList{QStringLiteral("[1] - AMRANI KARIM"), QStringLiteral("[1] - HADJ NADIA"),
                           QStringLiteral("[2] - BENALI SAMIA"), QStringLiteral("[99] - ??")}));
    // Id 1 appears twice in the list, so the program letter stored on the item is what tells the
    // operator from the user.
    EXPECT_EQ(itemOf(*f, QStringLiteral("[1] - HADJ NADIA"))->data(TfrmConnectedUsers::PgmRole).toString(),
              QStringLiteral("C"));
    EXPECT_EQ(itemOf(*f, QStringLiteral("[1] - AMRANI KARIM"))->data(TfrmConnectedUsers::PgmRole).toString(),
              QStringLiteral("F"));
}

TEST_F(ConnectedUsersTest, LogOnsAndLogOffsElsewhereRefreshTheOpenWindow) {
    auto f = open();
    const int before = f->RefreshCount();
    // A second connection plays another workstation. Its commits matter: Firebird delivers a
    // posted event only once the posting transaction commits.
    auto other = db->openAnother();
    other->ExecuteImmediate(
        QStringLiteral("INSERT INTO T_LOGGING (ID_USER, DATE_LOG_ON, TIME_LOG_ON, PGM) "
                       "VALUES (3, CURRENT_DATE, '09:30:00', 'F')"));
    other->Commit();
    EXPECT_TRUE(waitFor([&] { return itemOf(*f, QStringLiteral("[3] - CHERIF YACINE")) != nullptr; }));
    // Only growth is required, so more than one refresh for a single change also passes.
    EXPECT_GT(f->RefreshCount(), before);

    // CHERIF's seeded row of today is already closed, so the NULL condition touches only the row
    // inserted above.
    other->ExecuteImmediate(
        QStringLiteral("UPDATE T_LOGGING SET DATE_LOG_OFF=CURRENT_DATE, TIME_LOG_OFF='10:00:00' "
                       "WHERE ID_USER=3 AND DATE_LOG_OFF IS NULL"));
    other->Commit();
    EXPECT_TRUE(waitFor([&] { return itemOf(*f, QStringLiteral("[3] - CHERIF YACINE")) == nullptr; }));

    // Closed, the window no longer listens.
    f->hide();
    // The count is taken after hiding, so refreshes made while the window was open do not disturb
    // the comparison.
    const int closedCount = f->RefreshCount();
    other->ExecuteImmediate(
        QStringLiteral("INSERT INTO T_LOGGING (ID_USER, DATE_LOG_ON, TIME_LOG_ON, PGM) "
                       "VALUES (3, CURRENT_DATE, '11:00:00', 'F')"));
    other->Commit();
    // The condition is never true, so the wait runs to its limit and gives a late event time to
    // arrive.
    waitFor([] { return false; }, 300);
    EXPECT_EQ(f->RefreshCount(), closedCount);
    other->Close();
}

TEST_F(ConnectedUsersTest, ForcingAUserOffClosesItsOpenLogOnsAndKeepsItsHistory) {
    auto f = open();
    f->lvUsers->setCurrentItem(itemOf(*f, QStringLiteral("[2] - BENALI SAMIA")));
    // The script must exist before the click, because the click brings up the confirmation that it
    // answers.
    MsgBoxScript answers({mrYes});
    clickButton(f.get(), QStringLiteral("btnDisconnect"));
    ASSERT_EQ(answers.calls.size(), 1u);
    EXPECT_EQ(answers.calls[0].text, QStringLiteral("Déconnecter BENALI SAMIA ?"));
    EXPECT_EQ(answers.calls[0].type, mtConfirmation);

    // The request for the user's workstation.
    EXPECT_EQ(count(QStringLiteral("T_LOG_OFF WHERE ID_USER=1 AND ID_USER_LOGGED_OFF=2 AND PGM='F' "
                                   "AND DATE_LOG_OFF=CURRENT_DATE AND TIME_LOG_OFF IS NOT NULL")),
              1);
    // Every open log-on of the user is closed, yesterday's included; no row is lost.
    EXPECT_EQ(count(QStringLiteral("T_LOGGING WHERE ID_USER=2 AND PGM='F'")), 3);
    // Two of his three rows were open, today's and yesterday's; both must now carry a log-off
    // date.
    EXPECT_EQ(count(QStringLiteral("T_LOGGING WHERE ID_USER=2 AND PGM='F' AND DATE_LOG_OFF IS NULL")), 0);
    // The row that was already closed keeps its own date and time, so the forced log-off may fill
    // only rows still open.
    EXPECT_EQ(count(QStringLiteral("T_LOGGING WHERE ID_USER=2 AND DATE_LOG_ON=CURRENT_DATE - 2 "
                                   "AND DATE_LOG_OFF=CURRENT_DATE - 2 AND TIME_LOG_OFF='12:00:00'")),
              1);
    // Nobody else is touched.
    EXPECT_EQ(count(QStringLiteral("T_LOGGING WHERE ID_USER=1 AND DATE_LOG_OFF IS NULL")), 2);
    EXPECT_EQ(count(QStringLiteral("T_LOGGING WHERE ID_USER=99 AND DATE_LOG_OFF IS NULL")), 1);
    EXPECT_EQ(itemOf(*f, QStringLiteral("[2] - BENALI SAMIA")), nullptr);
}

TEST_F(ConnectedUsersTest, ForcingATillOperatorOffUsesItsProgramLetter) {
    auto f = open();
    // The operator has the current user's id: that is not oneself.
    f->lvUsers->setCurrentItem(itemOf(*f, QStringLiteral("[1] - HADJ NADIA")));
    MsgBoxScript answers({mrYes});
    clickButton(f.get(), QStringLiteral("btnDisconnect"));
    ASSERT_EQ(answers.calls.size(), 1u);
    EXPECT_EQ(count(QStringLiteral("T_LOG_OFF WHERE ID_USER_LOGGED_OFF=1 AND PGM='C'")), 1);
    // Both rows have ID_USER 1, so closing by id alone would also log the administrator off; the
    // letter C limits it to the till.
    EXPECT_EQ(count(QStringLiteral("T_LOGGING WHERE ID_USER=1 AND PGM='C' AND DATE_LOG_OFF IS NULL")), 0);
    EXPECT_EQ(count(QStringLiteral("T_LOGGING WHERE ID_USER=1 AND PGM='F' AND DATE_LOG_OFF IS NULL")), 1);
}

TEST_F(ConnectedUsersTest, RefusalsWriteNothing) {
    struct Case {
        const char* name;
        const char* caption;
        int answer;
        bool denyRight;
        QString message; // the second message box, empty for none
    };
    const Case cases[] = {
        {"oneself", "[1] - AMRANI KARIM", mrYes, false, QStringLiteral("On ne peut pas se déconnecter soi-même !")},
        {"answered no", "[2] - BENALI SAMIA", mrNo, false, QString()},
        {"without the right", "[2] - BENALI SAMIA", mrYes, true, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Rights rows are cleared before each case, so a denial set for one cannot carry over to
        // the next.
        exec(QStringLiteral("DELETE FROM T_SECUR"));
        if (c.denyRight) setRight(1, QStringLiteral("MNCONNECTEDUSERS"), 1);
        auto f = open();
        f->lvUsers->setCurrentItem(itemOf(*f, QString::fromUtf8(c.caption)));
        MsgBoxScript answers({c.answer});
        clickButton(f.get(), QStringLiteral("btnDisconnect"));
        if (c.denyRight) {
            ASSERT_EQ(answers.calls.size(), 1u);
            EXPECT_EQ(answers.calls[0].text, kDenied);
        } else {
            // The question comes first in both cases. Answering no ends there with one box;
            // answering yes for oneself brings the refusal as a second box.
            ASSERT_EQ(answers.calls.size(), c.message.isEmpty() ? 1u : 2u);
            if (!c.message.isEmpty()) {
                EXPECT_EQ(answers.calls[1].text, c.message);
            }
        }
        EXPECT_EQ(count(QStringLiteral("T_LOG_OFF")), 0);
        // All five seeded open rows are still open. Each case starts from the same rows because
        // none of the earlier ones wrote anything.
        EXPECT_EQ(count(QStringLiteral("T_LOGGING WHERE DATE_LOG_OFF IS NULL")), 5);
    }
    // Nothing selected: nothing asked.
    exec(QStringLiteral("DELETE FROM T_SECUR"));
    auto f = open();
    f->lvUsers->setCurrentItem(nullptr);
    MsgBoxScript answers;
    clickButton(f.get(), QStringLiteral("btnDisconnect"));
    EXPECT_TRUE(answers.calls.empty());
}

} // namespace

namespace {

TEST_F(ConnectedUsersTest, TheUserLookingAtTheListIsCountedEvenWithoutALogOnRow) {
    // Administrators and the supervisor write no log-on row.
    exec(QStringLiteral("DELETE FROM T_LOGGING WHERE PGM='F' AND ID_USER=%1").arg(WC().CurrentUserId));
    auto f = open();
    int mine = 0;
    QListWidgetItem* self = nullptr;
    for (int i = 0; i < f->lvUsers->count(); ++i)
        if (f->lvUsers->item(i)->text().endsWith(QStringLiteral(" (vous)"))) {
            ++mine;
            self = f->lvUsers->item(i);
        }
    // This has to stop the test on failure, since self would be null and is selected below.
    ASSERT_EQ(mine, 1);
    EXPECT_TRUE(
        f->StatusBar1->currentMessage().endsWith(QString::number(f->lvUsers->count()) + QStringLiteral(" connecté(s)")))
        << f->StatusBar1->currentMessage().toStdString();
    // The viewer cannot force himself off.
    f->lvUsers->setCurrentItem(self);
    MsgBoxScript answers({mrYes});
    clickButton(f.get(), QStringLiteral("btnDisconnect"));
    // The refusal stands alone here, whereas the "oneself" case of RefusalsWriteNothing expects a
    // question before it.
    EXPECT_EQ(answers.texts(), QStringList{QStringLiteral("On ne peut pas se déconnecter soi-même !")});
}

} // namespace
