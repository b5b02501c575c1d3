#pragma once
// A program folder of its own for the connection, dossier and year tests: a
// working context pointing at it, dossier D01 of a year with its database (a
// copy of the template dossier) and a data module connected to it.
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <ostream>
#include <memory>
#include <gtest/gtest.h>
#include "core/UConnect.h"
#include "core/UDM.h"
#include "core/UStartup.h"
#include "core/WorkingContext.h"
#include "fb/Connection.h"
#include "fb/Query.h"
#include "support/DossierDb.h"
#include "support/SavedWorkingContext.h"
#include "support/SqlHelpers.h"
#include "support/TestEnv.h"

#include "support/Printers.h"

namespace admtest {

using sqltest::exec;
using sqltest::scalar;
using sqltest::text;

// Copies the template dossier database to path (creating its folder).
inline void placeDatabase(const QString& path) { ASSERT_TRUE(CopyTemplateDossier(path)); }

// A file that is no database at all where a year's database is looked for.
inline void placeBrokenDatabase(const QString& path) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(8192, 'x'));
}

class ProgramFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        static int n = 0;
        hooksSaved = MainHooks();
        MainHooks() = MainWindowHooks{};
        MainHooks().SetMenusForConnection = [this] { ++menusCalls; };
        MainHooks().StartSession = [this] { ++sessionCalls; };

        home = testHome() + QStringLiteral("prog%1/").arg(++n);
        QDir().mkpath(home);
        year = QDate::currentDate().year();
        WorkingContext& wc = WC();
        wc.AppDir = home;
        wc.DataPath = home;
        wc.ServerAddress.clear();
        wc.OptServerInstall = false;
        wc.OptTarvo = false;
        wc.DossierCode = QStringLiteral("D01");
        wc.CompanyName = QStringLiteral("Dossier - 1");
        wc.CompanyStatut = QStringLiteral("SARL NARDEX TEST");
        wc.ExerciseYear = year;
        wc.CurrentUserId = -1;
        wc.IsSupervisor = true;
        wc.DossierSettingsDir = home + QStringLiteral("D01/");
        wc.DossierDataDir = wc.DossierSettingsDir;
        wc.DatabaseFileName = DossierDatabaseFileName(QStringLiteral("D01"), year);
        wc.DatabaseName = wc.DossierDataDir + wc.DatabaseFileName;
        placeDatabase(wc.DatabaseName);
        if (HasFatalFailure()) return;

        dm = std::make_unique<TDM>(nullptr, false);
        SetDM(dm.get());
        ASSERT_TRUE(dm->OpenDatabase()) << dm->LastError.toStdString();
        firstDatabase = wc.DatabaseName;
    }
    void TearDown() override {
        if (dm) dm->CloseDatabase();
        dm.reset();
        SetDM(nullptr);
        MainHooks() = hooksSaved;
        savedWc.restore();
    }
    // The database the program is on can no longer be opened: its file moves
    // away (the live attachment keeps it) and something that is no database
    // takes its place.
    void spoilFirstDatabase() {
        const QString moved = firstDatabase + QStringLiteral(".moved");
        QFile::remove(moved);
        ASSERT_TRUE(QFile::rename(firstDatabase, moved));
        placeBrokenDatabase(firstDatabase);
    }
    QString dossierDb(const QString& code, int y) const {
        return home + code + QLatin1Char('/') + DossierDatabaseFileName(code, y);
    }

    SavedWorkingContext savedWc;
    MainWindowHooks hooksSaved;
    QString home;
    int year = 0;
    QString firstDatabase;
    std::unique_ptr<TDM> dm;
    int menusCalls = 0;
    int sessionCalls = 0;
};

} // namespace admtest
