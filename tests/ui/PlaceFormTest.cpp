// Where a document window opens in the main window's free area: centred the
// first time, never larger than the area, then where the user left it.
#include <QDir>
#include <QWidget>
#include <gtest/gtest.h>
#include "platform/IniFile.h"
#include "support/TestEnv.h"
#include "ui/FormPosition.h"

namespace {

QString iniPath() {
    QDir().mkpath(testHome());
    const QString path = testHome() + QStringLiteral("place.ini");
    QFile::remove(path);
    return path;
}

} // namespace

TEST(PlaceForm, CentredFirstNeverLargerThanTheAreaThenWhereTheUserLeftIt) {
    const QString ini = iniPath();
    const QRect area(100, 60, 1000, 700); // below a menu bar, beside nothing

    struct Case {
        const char* what;
        QSize own;
        QRect expected;
    } cases[] = {
        {"small: centred", QSize(400, 300), QRect(400, 260, 400, 300)},
        {"too large: the area", QSize(2323, 900), QRect(100, 60, 1000, 700)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QWidget form;
        form.setObjectName(QStringLiteral("frmFact"));
        form.resize(c.own);
        PlaceFormIn(ini, &form, area);
        EXPECT_EQ(form.geometry(), c.expected);
    }

    // The user moves and sizes it: the next one opens there, again and again.
    {
        QWidget form;
        form.setObjectName(QStringLiteral("frmFact"));
        form.setGeometry(300, 200, 600, 400);
        SaveFormPositionTo(ini, &form);
    }
    for (int round = 0; round < 3; ++round) {
        QWidget form;
        form.setObjectName(QStringLiteral("frmFact"));
        form.resize(400, 300);
        PlaceFormIn(ini, &form, area);
        EXPECT_EQ(form.geometry(), QRect(300, 200, 600, 400)) << round;
        SaveFormPositionTo(ini, &form);
    }

    // A place saved half out of the area (or over the menu bar) comes back in.
    {
        IniFile f(ini);
        f.WriteInteger(QStringLiteral("frmFact"), QStringLiteral("TOP"), 0);
        f.WriteInteger(QStringLiteral("frmFact"), QStringLiteral("LEFT"), 700);
    }
    QWidget form;
    form.setObjectName(QStringLiteral("frmFact"));
    PlaceFormIn(ini, &form, area);
    EXPECT_EQ(form.geometry(), QRect(500, 60, 600, 400));
}
