// Where a document window opens in the main window's free area: centred the
// first time, never larger than the area, then where the user left it.
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QMainWindow>
#include <QStatusBar>
#include <memory>
#include <QWidget>
#include <gtest/gtest.h>
#include "platform/IniFile.h"
#include "support/TestEnv.h"
#include "ui/FormPosition.h"
#include "ui/Modal.h"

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

// The other windows: a first opening centred in the area, a saved place kept
// as it was whenever it is on a screen (over the menu bar too), else centred
// again; the size never larger than the area.
TEST(PlaceForm, OnOpeningKeepsASavedPlaceThatIsOnAScreen) {
    const QString ini = iniPath();
    const QRect area(100, 60, 600, 500);
    auto save = [&](int left, int top, int width, int height) {
        IniFile f(ini);
        f.WriteInteger(QStringLiteral("frmListVCR"), QStringLiteral("LEFT"), left);
        f.WriteInteger(QStringLiteral("frmListVCR"), QStringLiteral("TOP"), top);
        f.WriteInteger(QStringLiteral("frmListVCR"), QStringLiteral("WIDTH"), width);
        f.WriteInteger(QStringLiteral("frmListVCR"), QStringLiteral("HEIGHT"), height);
    };
    auto open = [&] {
        auto form = std::make_unique<QWidget>();
        form->setObjectName(QStringLiteral("frmListVCR"));
        form->resize(400, 300);
        PlaceFormOnOpening(ini, form.get(), area);
        return form->geometry();
    };
    EXPECT_EQ(open(), QRect(200, 160, 400, 300)) << "first opening";
    save(500, 0, 300, 200);
    EXPECT_EQ(open(), QRect(500, 0, 300, 200)) << "saved place on the screen";
    save(40000, 40000, 300, 200);
    EXPECT_EQ(open(), QRect(250, 210, 300, 200)) << "saved place off every screen";
    save(10, 10, 2323, 900);
    EXPECT_EQ(open(), QRect(10, 10, 600, 500)) << "saved size larger than the area";
}

// A dialog shown through ShowModal that has not placed itself opens centred in
// the main window's free area and no larger; one the caller placed keeps it.
TEST(PlaceForm, AModalDialogOpensInTheMainWindowsFreeArea) {
    QMainWindow main;
    main.setCentralWidget(new QWidget(&main));
    main.statusBar()->showMessage(QStringLiteral("prêt"));
    main.setGeometry(0, 0, 700, 500);
    main.show();
    QApplication::processEvents();
    const QRect area = ShownMainWindowFreeArea();
    ASSERT_TRUE(area.isValid());
    ASSERT_LT(area.height(), 500); // the status bar is not free
    QRect seen;
    SetModalResponder([&](QDialog* d) {
        seen = d->geometry();
        return int(QDialog::Rejected);
    });
    struct Case {
        const char* what;
        QSize own;
        QSize expected;
    } cases[] = {
        {"small", QSize(300, 200), QSize(300, 200)},
        {"larger than the area", QSize(2323, 900), area.size()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QDialog d(&main);
        d.resize(c.own);
        ShowModal(&d);
        EXPECT_EQ(seen.size(), c.expected);
        EXPECT_EQ(seen.center(), area.center());
    }
    QDialog placed(&main);
    placed.setGeometry(20, 30, 200, 100);
    ShowModal(&placed);
    EXPECT_EQ(seen, QRect(20, 30, 200, 100));
    SetModalResponder(nullptr);
}
