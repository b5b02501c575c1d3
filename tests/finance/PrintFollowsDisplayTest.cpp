// The print buttons of the statement, the loan situation and the loan recap
// follow what the display holds: a display of one row prints it, an empty one
// leaves the button off.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include "FinanceTestUtil.h"
#include "finance/URecapPret.h"
#include "finance/USitClient.h"
#include "finance/USitPret.h"
#include "platform/Format.h"
#include "printing/RptLayout.h"
#include "printing/RunLayout.h"
#include "report/PageModel.h"
#include "ui/UListFrame.h"

using namespace fintest;

namespace {

// Replaces the layout runner with one that counts the prints and keeps the pages, so each test can
// press a print button and then inspect what would have gone to paper.
class PrintFollowsDisplay : public FinanceTest {
protected:
    void SetUp() override {
        FinanceTest::SetUp();
        SetLocaleFormats();
        // The lambda captures this fixture, so it must not stay installed after the test.
        SetLayoutRunner([this](TRptLayout& l, QWidget*) {
            ++prints;
            pages = l.Pages();
        });
    }
    void TearDown() override {
        // Taken out before the base class tears down; a runner left behind would write into a
        // destroyed fixture at the next print.
        SetLayoutRunner(nullptr);
        FinanceTest::TearDown();
    }
    void exec(const QString& sql) { sqltest::exec(conn(), sql); }
    // Writes a loan row with PRET_EMPRUNT 0, which the windows list when Emprunt is false and
    // leave out when it is true.
    void loan(qint64 id, qint64 party, const QDate& date, const char* amount) {
        rows::Insert(conn(), QStringLiteral("T_PRET"),
                     {{QStringLiteral("ID_PRET"), id},
                      {QStringLiteral("ID_TIERS"), party},
                      {QStringLiteral("PRET_EMPRUNT"), 0},
                      {QStringLiteral("TYPE_PRET"), 0},
                      {QStringLiteral("DATE_P"), date},
                      {QStringLiteral("TIME_P"), QTime(9, 0)},
                      {QStringLiteral("MONTANT"), QString::fromLatin1(amount)},
                      {QStringLiteral("NOTA"), QStringLiteral("PRET")}});
    }
    // Texts of the items with that name in the last captured print, in page order, so the result
    // also shows the order of the printed lines.
    QStringList printed(const char* name) const {
        QStringList l;
        for (const report::Page& p : pages.pages)
            for (const report::Item* i : p.allNamed(QLatin1String(name))) l << i->text;
        return l;
    }
    MsgBoxScript box;
    int prints = 0;
    report::ReportPages pages;
};

TEST_F(PrintFollowsDisplay, AStatementOfItsOpeningBalanceAlonePrints) {
    // Customer 7 has no invoice or payment in this test, so this balance of 250 is all the March
    // statement can show: one row.
    exec(QStringLiteral("UPDATE FCL SET OLDSOLDE=250 WHERE ID_CLIENT=7"));
    TfrmSitClient w;
    w.IdParty = 7;
    w.edCode->setText(QStringLiteral("7"));
    w.lName->setText(QStringLiteral("ALPHA"));
    w.DateDeb->setText(FormatDate(day(3, 1)));
    w.DateFin->setText(FormatDate(day(3, 31)));
    w.Prepare();
    clickButton(&w, QStringLiteral("btnOk"));
    ASSERT_TRUE(box.calls.empty()) << box.texts().join('|').toStdString();
    ASSERT_EQ(w.grdSit->rowCount(), 1);
    EXPECT_EQ(w.lSolde->text(), QStringLiteral("250.00"));
    ASSERT_TRUE(w.btnPrint->isEnabled());
    // the button's menu: the statement without its lines
    w.grdSit->trigger(w.mnPrintSit);
    EXPECT_EQ(prints, 1);
    EXPECT_FALSE(pages.pages.empty());
}

TEST_F(PrintFollowsDisplay, ALoanSituationOfOneRowPrintsAnEmptyOneDoesNot) {
    rows::Insert(conn(), QStringLiteral("T_TIERS"),
                 {{QStringLiteral("ID_TIERS"), 1}, {QStringLiteral("NOM"), QStringLiteral("BRAHIM")}});
    loan(11, 1, day(1, 10), "1500");
    // January: the loan alone; February: its opening balance alone; the
    // borrowings: nothing.
    for (const bool borrowings : {false, true}) {
        // A fresh window for loans and another for borrowings; each is then reused for both
        // months, so the second display must replace the first.
        TfrmSitPret s;
        s.Emprunt = borrowings;
        s.IdTiers = 1;
        s.LoadSettings();
        s.Prepare();
        s.edIdTiers->setText(QStringLiteral("1"));
        for (const QDate& from : {day(1, 1), day(2, 1)}) {
            SCOPED_TRACE(testing::Message() << (borrowings ? "borrowings " : "loans ") << from.month());
            s.DateDeb->setText(FormatDate(from));
            // Last day of the month that starts at from: 1 February plus a month is 1 March, less
            // a day is 28 or 29 February.
            s.DateFin->setText(FormatDate(from.addMonths(1).addDays(-1)));
            clickButton(&s, QStringLiteral("btnOk"));
            ASSERT_TRUE(box.calls.empty()) << box.texts().join('|').toStdString();
            const int expected = borrowings ? 0 : 1;
            ASSERT_EQ(s.grdSitPret->rowCount(), expected);
            EXPECT_EQ(s.btnPrint->isEnabled(), expected > 0);
            if (!expected) continue;
            // The counter belongs to the fixture and would otherwise carry January's print into
            // February.
            prints = 0;
            clickButton(&s, QStringLiteral("btnPrint"));
            EXPECT_EQ(prints, 1);
            // The same balance in both months: in January from the loan itself, in February from
            // the opening balance carried forward.
            EXPECT_EQ(s.lSolde->text(), QStringLiteral("1 500.00"));
        }
    }
}

TEST_F(PrintFollowsDisplay, ALoanRecapOfOnePartyPrintsIt) {
    rows::Insert(conn(), QStringLiteral("T_TIERS"),
                 {{QStringLiteral("ID_TIERS"), 1}, {QStringLiteral("NOM"), QStringLiteral("BRAHIM")}});
    rows::Insert(conn(), QStringLiteral("T_TIERS"),
                 {{QStringLiteral("ID_TIERS"), 2}, {QStringLiteral("NOM"), QStringLiteral("CHERIF")}});
    // The two loan dates frame the cases below: 5 January falls before both, 28 February after the
    // first only, 31 March after both.
    loan(11, 1, day(1, 10), "1500");
    loan(12, 2, day(3, 10), "700");
    TfrmRecapPret r;
    r.Emprunt = false;
    r.Prepare();
    struct Case {
        QDate at;
        QStringList names;
    };
    const Case cases[] = {
        {day(1, 5), {}},
        {day(2, 28), {QStringLiteral("BRAHIM")}},
        {day(3, 31), {QStringLiteral("BRAHIM"), QStringLiteral("CHERIF")}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.at.toString(Qt::ISODate).toStdString());
        r.DateFin->setText(FormatDate(k.at));
        clickButton(&r, QStringLiteral("btnOk"));
        ASSERT_TRUE(box.calls.empty()) << box.texts().join('|').toStdString();
        // Fatal on a mismatch, because the button and the printed names are judged against this
        // row count.
        ASSERT_EQ(r.grdRecapPret->rowCount(), k.names.size());
        EXPECT_EQ(r.btnPrint->isEnabled(), !k.names.isEmpty());
        // With no row the button is off, so there is nothing to press and no page to compare.
        if (k.names.isEmpty()) continue;
        prints = 0;
        // Emptied so that the pages of the previous case cannot pass for this one's if the print
        // delivers nothing.
        pages = report::ReportPages();
        clickButton(&r, QStringLiteral("btnPrint"));
        EXPECT_EQ(prints, 1);
        // Compares order as well as content: one line for each party, BRAHIM before CHERIF.
        EXPECT_EQ(printed("dbNOM"), k.names);
    }
}

} // namespace
