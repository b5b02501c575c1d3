// The non-modal small windows: information window, year banner, running total,
// and the about box.
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QWindow>
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <gtest/gtest.h>
#include "core/UAbout.h"
#include "core/UInfos.h"
#include "core/UShowExer.h"
#include "core/WorkingContext.h"
#include "core/global.h"
#include "platform/IniFile.h"
#include "support/TestEnv.h"

namespace {
// overrideCursor returns null when no override is set, so the pointer is tested before its shape
// is read.
bool waitCursorUp() {
    const QCursor* c = QGuiApplication::overrideCursor();
    return c && c->shape() == Qt::WaitCursor;
}
// Qt shows only the top of the override cursor stack, so the depth is found by popping every
// entry, counting them and pushing them back. The caller sees the same stack afterwards.
int overrideDepth() {
    int n = 0;
    QList<QCursor> saved;
    while (QGuiApplication::overrideCursor()) {
        // The cursor is copied before the pop, which destroys the entry the pointer refers to.
        // Prepending leaves the list bottom first: with A below B, saved becomes [A, B], and the
        // loop below pushes A, then B, so B is on top again.
        saved.prepend(*QGuiApplication::overrideCursor());
        QGuiApplication::restoreOverrideCursor();
        ++n;
    }
    for (const QCursor& c : saved) QGuiApplication::setOverrideCursor(c);
    return n;
}
} // namespace

TEST(Infos, HourglassEscapeAndHeight) {
    ASSERT_EQ(overrideDepth(), 0);
    {
        TfrmInfos w;
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Informations"));
        EXPECT_FALSE(w.Cancelled);
        EXPECT_TRUE(w.lEsc->isHidden());
        EXPECT_EQ(w.lEsc->text(), QStringLiteral("Appuyer sur ESC pour annuler"));
        EXPECT_TRUE(w.windowFlags() & Qt::WindowStaysOnTopHint);
        w.lInfos->setText(QStringLiteral("Recalcul des stocks ..."));
        w.pBar->setMaximum(10);
        // The bar is made visible before the window is shown. With it the height is 150; the
        // second window, without it, is 135.
        w.pBar->setVisible(true);
        w.lEsc->setVisible(true);
        w.show();
        QCoreApplication::processEvents();
        EXPECT_TRUE(waitCursorUp());
        EXPECT_EQ(w.height(), 150);
        // Escape only raises the flag; the window stays for the caller to close.
        QTest::keyClick(&w, Qt::Key_Escape);
        EXPECT_TRUE(w.Cancelled);
        EXPECT_TRUE(w.isVisible());
        w.close();
        // w is still alive here, so closing alone has to give the cursor back, without waiting for
        // the destructor.
        EXPECT_EQ(overrideDepth(), 0);
    }
    {
        TfrmInfos w; // no progress bar
        w.show();
        QCoreApplication::processEvents();
        EXPECT_EQ(w.height(), 135);
    } // freed while shown (a step failed): the cursor is put back
    EXPECT_EQ(overrideDepth(), 0);
}

TEST(Infos, KeepsTheCallersHourglass) {
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    {
        TfrmInfos w;
        w.show();
        QCoreApplication::processEvents();
        // The depth stays 1 and does not reach 2: the window stacks no hourglass of its own over
        // one already up, and so must not pop one when it is destroyed.
        EXPECT_EQ(overrideDepth(), 1);
    }
    EXPECT_TRUE(waitCursorUp()); // still the caller's
    QGuiApplication::restoreOverrideCursor();
    EXPECT_EQ(overrideDepth(), 0);
}

TEST(ExerciseBanner, ShownForASecondOnlyWhenTheOptionIsOn) {
    WC().ExerciseYear = 2026;
    auto findBanner = [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* b = qobject_cast<TfrmShowExer*>(w); b && b->isVisible()) return b;
        return static_cast<TfrmShowExer*>(nullptr);
    };

    WC().ShowExerciseBannerOn = false;
    QElapsedTimer t;
    t.start();
    bool seen = false;
    QTimer probe;
    // seen is sticky: one tick that finds a visible banner keeps it true to the end. The timer can
    // only tick if events are processed during the call.
    QObject::connect(&probe, &QTimer::timeout, [&] { seen = seen || findBanner(); });
    probe.start(50);
    ShowExerciseBanner();
    EXPECT_LT(t.elapsed(), 200);
    EXPECT_FALSE(seen);

    WC().ShowExerciseBannerOn = true;
    QString text;
    probe.stop();
    // The timer is used again, so the first lambda is disconnected before the second one is
    // connected; otherwise both would run on each tick.
    QObject::disconnect(&probe, nullptr, nullptr, nullptr);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        if (auto* b = findBanner()) text = b->Panel1->text();
    });
    probe.start(100);
    t.restart();
    ShowExerciseBanner();
    // The call returns only after the banner's second has passed. Its text is therefore caught by
    // the probe during the call, as no visible banner is left afterwards.
    EXPECT_GE(t.elapsed(), 1000);
    EXPECT_EQ(text, QStringLiteral("EXERCICE  2026"));
    EXPECT_EQ(findBanner(), nullptr);
    WC().ShowExerciseBannerOn = false;
}

TEST(About, ShowsTheProgramNameAndVersion) {
    WC().AppVersion = QStringLiteral("1.0.0.1");
    TfrmSplashEx dlg;
    EXPECT_EQ(dlg.lTitle->text(), QStringLiteral("Nardex 1.0.0.1"));
    EXPECT_EQ(dlg.lVersion->text(), QStringLiteral("Version : 1.0.0.1"));
    EXPECT_EQ(dlg.lSlogan->text(), QStringLiteral("La Gestion commerciale simplifiée"));
    // The script is in place before ShowModal is called; its Escape key is what ends the dialog.
    ModalScript modal({[](QDialog* d) {
        QTest::keyClick(d, Qt::Key_Escape);
        return -1;
    }});
    ShowModal(&dlg);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(modal.shown, (QStringList{"frmSplashEx"}));
}
