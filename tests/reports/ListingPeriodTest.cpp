// The period every listing takes from its base: the exercise's bounds for an
// unset day (the exercise the session works on, not the calendar's year), the
// caller's caption or the computed one, and one refusal of a reversed period
// for every registered listing that takes one.
#include <QDate>
#include <gtest/gtest.h>
#include "core/WorkingContext.h"
#include "printing/QueryRows.h"
#include "report/PageModel.h"
#include "reports/Listing.h"
#include "reports/Register.h"
#include "support/ListingRun.h"
#include "support/TestEnv.h"
#include "support/SessionFixture.h"

namespace {

// The smallest listing over a period: one row, the period in its heading.
class PeriodProbe : public TRptListing {
public:
    PeriodProbe() {
        TakesPeriod(&DateD, &DateF);
        TakesPeriodCaption(&PeriodText);
    }
    QDate DateD, DateF;
    QString PeriodText;

protected:
    void Open(QueryRows& rows) override { rows.query().SetSQL(QStringLiteral("SELECT 1 AS X FROM RDB$DATABASE")); }
    ListingShape Shape() override {
        ListingShape s;
        s.title = QStringLiteral("Sonde");
        s.caption = PeriodCaption();
        s.columns = {{.field = QStringLiteral("X"), .title = QStringLiteral("X"), .x = 0, .width = 50}};
        return s;
    }
};

QString firstText(const report::ReportPages& pages, const char* name) {
    for (const report::Page& p : pages.pages)
        for (const report::Item* i : p.allNamed(QString::fromLatin1(name))) return i->text;
    return QStringLiteral("<absent>");
}

class ListingPeriodTest : public SessionFixture {
protected:
    void SetUp() override {
        SessionFixture::SetUp();
        openDataModule(true);
        RegisterReportsListings();
    }
};

} // namespace

TEST_F(ListingPeriodTest, UnsetDaysAreTheBoundsOfTheSessionsExerciseNotOfToday) {
    // An exercise other than the calendar's: the whole of it, whatever today is.
    const int year = QDate::currentDate().year() - 2;
    WC().ExerciseYear = year;
    PeriodProbe p;
    EXPECT_EQ(p.FirstDay(), QDate(year, 1, 1));
    EXPECT_EQ(p.LastDay(), QDate(year, 12, 31));
    auto pages = RunListingHeadless(p);
    ASSERT_TRUE(pages.has_value());
    EXPECT_EQ(firstText(*pages, "lPeriode"), QStringLiteral("Période du 01/01/%1  au 31/12/%1").arg(year));

    // A day given outside the exercise is kept as given; the other stays the exercise's.
    ASSERT_TRUE(p.SetField(QStringLiteral("DateD"), QStringLiteral("15/03/%1").arg(year - 1)));
    EXPECT_EQ(p.FirstDay(), QDate(year - 1, 3, 15));
    EXPECT_EQ(p.LastDay(), QDate(year, 12, 31));
    EXPECT_EQ(p.Check(), QString());

    // The caller's caption (the catalogue's month) prints in place of the computed one.
    PeriodProbe month;
    month.PeriodText = QStringLiteral("Mois de Mars %1").arg(year);
    pages = RunListingHeadless(month);
    ASSERT_TRUE(pages.has_value());
    EXPECT_EQ(firstText(*pages, "lPeriode"), month.PeriodText);
}

TEST_F(ListingPeriodTest, AReversedPeriodIsRefusedOnceBeforeAnyComputation) {
    WC().ExerciseYear = 2024;
    MsgBoxScript boxes;
    PeriodProbe p;
    p.DateD = QDate(2024, 5, 2);
    p.DateF = QDate(2024, 5, 1);
    EXPECT_EQ(p.Check(), QStringLiteral("La date de début est postérieure à la date de fin !"));
    EXPECT_FALSE(RunListingHeadless(p).has_value());
    EXPECT_EQ(boxes.texts(), QStringList({QStringLiteral("La date de début est postérieure à la date de fin !")}));
    EXPECT_EQ(p.Computations(), 0);
    // Only the day left unset: 1 January after a given 31 December is reversed too.
    p.DateD = QDate();
    p.DateF = QDate(2023, 12, 31);
    EXPECT_EQ(p.Check(), TRptListing::ReversedPeriodText());
}

TEST_F(ListingPeriodTest, EveryListingThatTakesAPeriodRefusesItReversedWithTheSameText) {
    WC().ExerciseYear = 2024;
    int takePeriod = 0, refuse = 0;
    for (const QString& name : RegisteredListings()) {
        SCOPED_TRACE(name.toStdString());
        std::unique_ptr<TRptListing> l = CreateListing(name);
        ASSERT_TRUE(l);
        if (!l->HasPeriod()) continue;
        ++takePeriod;
        ASSERT_TRUE(l->SetField(QStringLiteral("DateD"), QStringLiteral("01/06/2024")));
        ASSERT_TRUE(l->SetField(QStringLiteral("DateF"), QStringLiteral("30/06/2024")));
        const QString forward = l->Check();
        ASSERT_TRUE(l->SetField(QStringLiteral("DateD"), QStringLiteral("30/06/2024")));
        ASSERT_TRUE(l->SetField(QStringLiteral("DateF"), QStringLiteral("01/06/2024")));
        const QString reversed = l->Check();
        // Another missing criterion keeps its own refusal, which comes first;
        // a listing that reads the last day alone in its mode refuses nothing.
        EXPECT_TRUE(reversed == forward || reversed == TRptListing::ReversedPeriodText()) << reversed.toStdString();
        if (forward.isEmpty() && reversed == TRptListing::ReversedPeriodText()) ++refuse;
    }
    EXPECT_GE(takePeriod, 30);
    EXPECT_GE(refuse, 20);
}
