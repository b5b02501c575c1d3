// The main window with the maintenance items registered: "S&auvegarder" and
// "Restaurer" are enabled, and "Oui" to the question at closing makes the
// rotating backup of the day before the program closes.
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <memory>
#include "core/UDM.h"
#include "core/UMain.h"
#include "core/USession.h"
#include "core/UStartup.h"
#include "fb/Connection.h"
#include "fb/Query.h"
#include "maintenance/UCloture.h"
#include "ui/Mnemonics.h"
#include "core/WorkingContext.h"
#include "maintenance/Register.h"
#include "maintenance/UAutoSave.h"
#include "support/DossierDb.h"
#include "support/TestEnv.h"

namespace {

class MainWindowBackupTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved = WC();
        RegisterMaintenanceMenu();
        frm = std::make_unique<TfrmMain>();
        ASSERT_EQ(frm->StartupStatus, StartupResult::Ok);
        QDir().mkpath(QFileInfo(WC().DatabaseName).absolutePath());
        QFile::remove(WC().DatabaseName); // left by the case before, in the same program folder
        ASSERT_TRUE(QFile::copy(TemplateDossierPath(), WC().DatabaseName));
        QFile::setPermissions(WC().DatabaseName, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        dm = std::make_unique<TDM>();
        ASSERT_TRUE(WC().DbConnected) << dm->LastError.toStdString();
        frm->AttachDataModule(dm.get());
        WC().IsSupervisor = true;
    }
    void TearDown() override {
        if (frm) {
            WC().ForcedClose = true;
            frm->close();
        }
        frm.reset();
        dm.reset();
        WC() = saved;
    }

    WorkingContext saved;
    std::unique_ptr<TfrmMain> frm;
    std::unique_ptr<TDM> dm;
};

TEST_F(MainWindowBackupTest, OuiAtClosingMakesTheBackupOfTheDay) {
    for (const char* item : {"mnSaveRestore", "Restaurer1"}) {
        QAction* a = frm->MenuItem(QString::fromLatin1(item));
        ASSERT_TRUE(a) << item;
        EXPECT_TRUE(a->isEnabled()) << item;
    }
    const QString folder = WeekdayBackupFolder(SessionToday());
    const QString slot0 = folder + BackupSlotName(WC().DossierCode, WC().ExerciseYear, 0, QStringLiteral(".fbk"));
    MsgBoxScript box({mrYes});
    EXPECT_TRUE(frm->close());
    EXPECT_EQ(box.texts().value(0), QStringLiteral("Voulez-vous faire une sauvegarde ?"));
    EXPECT_EQ(box.calls.size(), 1u) << box.texts().join(QLatin1Char('|')).toStdString();
    ASSERT_TRUE(QFileInfo(slot0).isFile());
    EXPECT_GT(QFileInfo(slot0).size(), 0);
    frm.reset();
}

TEST_F(MainWindowBackupTest, AFailedBackupAtClosingIsToldAndKeepsTheProgramOpen) {
    // A gbak that fails, in the program folder where it is looked for first.
    const QString fake = WC().AppDir + QStringLiteral("gbak");
    {
        QFile f(fake);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\necho 'gbak: ERROR:No space left on device'\nexit 1\n");
    }
    QFile::setPermissions(fake, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    MsgBoxScript box({mrYes});
    EXPECT_FALSE(frm->close());
    ASSERT_EQ(box.calls.size(), 2u);
    EXPECT_EQ(box.calls[1].type, mtError);
    // gbak's English line goes to the log; the user reads the cause in French.
    EXPECT_TRUE(box.calls[1].text.contains(QStringLiteral("Le disque de destination est plein.")))
        << box.calls[1].text.toStdString();
    EXPECT_FALSE(box.calls[1].text.contains(QStringLiteral("No space left on device")));
    // Still open, on an open database.
    EXPECT_TRUE(dm->NARDEX.IsOpen());
    QFile::remove(fake);
}

// The year closing from the keyboard, as a user runs it from the main window:
// Alt+O opens "Outils", L "Clôturer Exercice" (the items' letters); in the
// closing window the customers' button (Alt+C, or Space on it)
// runs the customers' step (Enter answers its question Yes, then OK), the
// step is marked done, and Escape closes the window.
TEST_F(MainWindowBackupTest, TheYearClosingIsRunFromTheKeyboard) {
    const int year = WC().ExerciseYear;
    const QString nextFile = YearDatabaseName(year + 1);
    QFile::remove(nextFile); // left by the case before, in the same program folder
    ASSERT_TRUE(QFile::copy(TemplateDossierPath(), nextFile));
    QFile::setPermissions(nextFile, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    {
        fb::Connection next;
        next.Open(nextFile, WC().DbUser, WC().DbPassword);
        next.ExecuteImmediate(QStringLiteral("INSERT INTO FCL (ID_CLIENT, NOM, OLDSOLDE) VALUES (6, 'CLIENT B', 0)"));
        next.Commit();
        next.Close();
    }
    dm->NARDEX.ExecuteImmediate(
        QStringLiteral("INSERT INTO FCL (ID_CLIENT, NOM, OLDSOLDE) VALUES (6, 'CLIENT B', 125)"));
    dm->NARDEX.Commit();

    const auto activate = [](QWidget* w) {
        w->activateWindow();
        QApplication::setActiveWindow(w);
    };
    // The menu's letters: "&Outils", then "C&lôturer Exercice" in it.
    QAction* tools = frm->MenuItem(QStringLiteral("mnOptions"));
    QAction* closingItem = frm->MenuItem(QStringLiteral("mnCloture"));
    ASSERT_TRUE(tools && closingItem);
    EXPECT_EQ(MnemonicLetter(tools->text()), QStringLiteral("O"));
    EXPECT_EQ(MnemonicLetter(closingItem->text()), QStringLiteral("L"));
    ASSERT_TRUE(closingItem->isEnabled());
    MsgBoxScript box({}, mrYes);
    QStringList marks;
    bool closedByEscape = false;
    ModalScript modal({[&](QDialog* d) {
        auto* closing = qobject_cast<TfrmCloture*>(d);
        if (!closing) return int(QDialog::Rejected);
        d->show();
        activate(d);
        EXPECT_TRUE(QTest::qWaitForWindowActive(d));
        EXPECT_TRUE(closing->Connected());
        EXPECT_EQ(MnemonicLetter(closing->btnClient->text()), QStringLiteral("C"));
        closing->btnClient->setFocus();
        QTest::keyClick(closing->btnClient, Qt::Key_Space);
        QCoreApplication::processEvents();
        marks = closing->DoneSteps();
        activate(d);
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : d, Qt::Key_Escape);
        closedByEscape = !d->isVisible();
        return d->result();
    }});
    closingItem->trigger();
    QCoreApplication::processEvents();

    EXPECT_EQ(modal.shown, QStringList{QStringLiteral("frmCloture")});
    EXPECT_EQ(marks, QStringList{QStringLiteral("CLIENTS")});
    EXPECT_TRUE(closedByEscape);
    ASSERT_EQ(box.calls.size(), 2u) << box.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(box.calls[1].text, QStringLiteral("Le transfert des soldes clients est terminé !"));
    fb::Connection next;
    next.Open(nextFile, WC().DbUser, WC().DbPassword);
    fb::Query q(next, QStringLiteral("SELECT OLDSOLDE FROM FCL WHERE ID_CLIENT = 6"));
    q.Open();
    ASSERT_FALSE(q.Eof());
    EXPECT_EQ(q.FieldByIndex(0).AsString(), QStringLiteral("125"));
    q.Close();
    next.Commit();
    next.Close();
    QFile::remove(nextFile);
}

} // namespace
