// Net takings: today's row created once, the entry dialog writing the day it
// shows, cancelling a past day, and the write right on every write.
#include <gtest/gtest.h>
#include <QLineEdit>
#include <QPushButton>
#include "sales/UListNetReel.h"
#include "sales/UNetReel.h"
#include "test_list_fact_cs_fixture.h"
#include "ui/DateField.h"
#include "ui/UListFrame.h"

namespace {

// Drives the list window TfrmListNetReel and the dialog TfrmNetReel against the table NET_R, then
// reads the table back with SQL to see what was really written. Tests seed days with row(), count
// them with rows() and compare money in whole cents through amount(). The seeded days are offsets
// from today, which SetUp reads once, after the base SetUp has run.
class NetReel : public tilltest::TillTest {
protected:
    void SetUp() override {
        TillTest::SetUp();
        today = SessionToday();
    }
    // Tells a day without a row (0) from a day whose amount is zero (1), which amount() alone
    // would not show clearly.
    qint64 rows(const QDate& d) {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM NET_R WHERE DATE_NET='%1'").arg(d.toString(Qt::ISODate)));
    }
    // The day's amount in cents.
    qint64 amount(const QDate& d) {
        // Multiplying before the cast keeps the two decimals: 12500.00 is read as 1250000.
        return scalar(QStringLiteral("SELECT CAST(MT_NET * 100 AS INTEGER) FROM NET_R WHERE DATE_NET='%1'")
                          .arg(d.toString(Qt::ISODate)));
    }
    // The amount goes into the SQL unquoted, so it must be a plain number with a point, such as
    // "10.00".
    void row(const QDate& d, const char* mt) {
        exec(QStringLiteral("INSERT INTO NET_R (DATE_NET, MT_NET) VALUES ('%1', %2)")
                 .arg(d.toString(Qt::ISODate), QLatin1String(mt)));
    }
    QDate today;
};

TEST_F(NetReel, OpeningTheListCreatesTodaysRowOnceAndStandsOnIt) {
    row(today.addDays(-2), "10.00");
    {
        // The first window lives in its own block, so it is closed before the second one opens and
        // meets the row already there.
        TfrmListNetReel w;
        EXPECT_EQ(w.List->currentValue(QStringLiteral("DATE_NET")).toDate(), today);
        // The row seeded two days back plus the one that opening the list created.
        EXPECT_EQ(w.List->rowCount(), 2);
    }
    TfrmListNetReel again;
    EXPECT_EQ(rows(today), 1);
    EXPECT_EQ(amount(today), 0);
}

TEST_F(NetReel, OkWritesTheDayShownOnceAndWaitsForTheNextChange) {
    TfrmNetReel d;
    d.DateNet = today;
    d.MtNet = Money();
    d.show();
    EXPECT_FALSE(d.btnOk->isEnabled());
    d.edMt_Net->setText(QStringLiteral("12500.00"));
    EXPECT_TRUE(d.btnOk->isEnabled());
    ASSERT_TRUE(d.Apply());
    EXPECT_FALSE(d.btnOk->isEnabled());
    // With no change since the first OK, Apply still succeeds and the day keeps its single row.
    ASSERT_TRUE(d.Apply());
    EXPECT_EQ(rows(today), 1);
    EXPECT_EQ(amount(today), 1250000);
    // Another date writes that day and leaves today alone.
    d.edDate_Net->setText(today.addDays(-1).toString(QStringLiteral("dd/MM/yyyy")));
    d.edMt_Net->setText(QStringLiteral("300"));
    ASSERT_TRUE(d.Apply());
    EXPECT_EQ(amount(today.addDays(-1)), 30000);
    EXPECT_EQ(amount(today), 1250000);
    // A day that does not exist, typed, is refused and nothing written;
    // digits alone are the date.
    const QString impossible = QStringLiteral("31/02/%1").arg(today.year());
    const QDate lastDay(today.year() - 1, 12, 31); // a day with no takings yet
    // An empty told means the date is accepted; shown is the field's text after Apply, so a
    // refused date stays as typed for the user to correct.
    struct Case {
        QString typed;
        QStringList told;
        QString shown;
    };
    const Case cases[] = {
        {QStringLiteral("32/01/2026"),
         {ImpossibleDateMessage(QStringLiteral("32/01/2026"))},
         QStringLiteral("32/01/2026")},
        {impossible, {ImpossibleDateMessage(impossible)}, impossible},
        {QStringLiteral(""), {QStringLiteral("La date du jour est incorrecte !")}, QString()},
        {lastDay.toString(QStringLiteral("ddMMyyyy")), {}, lastDay.toString(QStringLiteral("dd/MM/yyyy"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        // Counts the whole table, not one day, so a refused date written under some other day
        // would be noticed too.
        const qint64 before = scalar(QStringLiteral("SELECT COUNT(*) FROM NET_R"));
        typeInto(&d, QStringLiteral("edDate_Net"), c.typed);
        d.edMt_Net->setText(QStringLiteral("45"));
        MsgBoxScript box;
        EXPECT_EQ(d.Apply(), c.told.isEmpty());
        EXPECT_EQ(box.texts(), c.told);
        EXPECT_EQ(d.edDate_Net->text(), c.shown);
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM NET_R")), before + (c.told.isEmpty() ? 1 : 0));
    }
    // Of the four cases only the last one is accepted, so its 45 is stored as 4500 cents.
    EXPECT_EQ(amount(lastDay), 4500);
}

// The day is the program's date field: digits alone typed into it show as
// the date at once, and OK writes the takings of that day.
TEST_F(NetReel, TheDayIsTheProgramsDateField) {
    TfrmNetReel d;
    d.DateNet = today;
    d.MtNet = Money();
    d.show();
    // The cast gives null both when no field has this name and when the field is of another class,
    // so one check covers both.
    EXPECT_NE(qobject_cast<DateField*>(d.findChild<QLineEdit*>(QStringLiteral("edDate_Net"))), nullptr);
    typeInto(&d, QStringLiteral("edDate_Net"), QStringLiteral("01122026"));
    EXPECT_EQ(d.edDate_Net->text(), QStringLiteral("01/12/2026"));
    typeInto(&d, QStringLiteral("edMt_Net"), QStringLiteral("75"));
    MsgBoxScript box;
    clickButton(&d, QStringLiteral("btnOk"));
    EXPECT_EQ(box.texts(), QStringList());
    EXPECT_EQ(amount(QDate(2026, 12, 1)), 7500);
}

TEST_F(NetReel, CancellingSetsTheSelectedPastDayToZeroNotToday) {
    const QDate past = today.addDays(-3);
    row(past, "750.00");
    row(today, "40.00");
    TfrmListNetReel w;
    // The list opens standing on today; this moves it to the past day, so that the cancelling acts
    // on that row.
    w.List->refresh(past);
    MsgBoxScript box({mrYes});
    ASSERT_TRUE(w.List->trigger(w.mnDelete));
    EXPECT_EQ(box.texts(), QStringList{QStringLiteral("Etes-vous sûr de vouloir annuler cette recette ?")});
    EXPECT_EQ(amount(past), 0);
    EXPECT_EQ(amount(today), 4000);
    // Cancelling keeps the row and sets its amount to zero; it does not delete the day.
    EXPECT_EQ(rows(past), 1);
    EXPECT_EQ(w.List->currentValue(QStringLiteral("DATE_NET")).toDate(), today);
}

TEST_F(NetReel, WithoutTheWriteRightNothingIsWritten) {
    // The right is taken away before the window is built, because opening the list is itself a
    // write when today has no row.
    readOnly(QStringLiteral("mnNet_R"));
    const QDate past = today.addDays(-1);
    row(past, "5.00");
    TfrmListNetReel w;
    EXPECT_EQ(rows(today), 0); // today's row is not created either
    // Created once the list is open, so texts() holds just the messages of the two attempts below.
    // Neither reaches a confirmation question, which would be listed as well.
    MsgBoxScript box({mrYes});
    w.List->refresh(past);
    w.List->trigger(w.mnDelete);
    TfrmNetReel d;
    d.DateNet = past;
    d.MtNet = Money::fromString(QStringLiteral("5"));
    d.show();
    d.edMt_Net->setText(QStringLiteral("99"));
    EXPECT_FALSE(d.Apply());
    // Still the seeded 5.00: a cancelling would have left 0 and the dialog 9900.
    EXPECT_EQ(amount(past), 500);
    EXPECT_EQ(box.texts(),
              (QStringList{QStringLiteral("Alerte de sécurité : Ecriture non autorisée !"),
                           QStringLiteral("Alerte de sécurité : Ecriture non autorisée !")}));
}

} // namespace
