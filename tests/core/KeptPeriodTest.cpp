// A kept period brought back inside the exercise after a change of year.
#include <gtest/gtest.h>
#include "core/KeptPeriod.h"

TEST(KeptPeriod, StaysInItsYearOrGivesWayToTheExercise) {
    const QDate today(2026, 3, 14);
    struct Case {
        const char *from, *to;
        int year;
        const char *wantFrom, *wantTo;
    } cases[] = {
        {"01/02/2026", "28/02/2026", 2026, "01/02/2026", "28/02/2026"}, // inside: kept
        {"01/01/2025", "31/12/2025", 2026, "01/01/2026", "14/03/2026"}, // the closed year's: this one to today
        {"01/12/2025", "15/01/2026", 2026, "01/01/2026", "14/03/2026"}, // across two years
        {"", "", 2026, "01/01/2026", "14/03/2026"}, // nothing kept
        {"31/02/2026", "28/02/2026", 2026, "01/01/2026", "14/03/2026"}, // no such day
        {"10/03/2026", "01/03/2026", 2026, "01/01/2026", "14/03/2026"}, // the wrong way round
        {"01/01/2026", "31/03/2026", 2025, "01/01/2025", "31/12/2025"}, // back on a past year: all of it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " - " + c.to + " in " + std::to_string(c.year));
        const KeptPeriodTexts p =
            KeptPeriodInYear(QString::fromLatin1(c.from), QString::fromLatin1(c.to), c.year, today);
        EXPECT_EQ(p.from, QString::fromLatin1(c.wantFrom));
        EXPECT_EQ(p.to, QString::fromLatin1(c.wantTo));
    }
}
