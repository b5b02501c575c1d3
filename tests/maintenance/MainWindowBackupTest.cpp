// The main window with the maintenance items registered: "S&auvegarder" and
// "Restaurer" are enabled, and "Oui" to the question at closing makes the
// rotating backup of the day before the program closes.
#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <memory>
#include "core/UDM.h"
#include "core/UMain.h"
#include "core/USession.h"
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

} // namespace
