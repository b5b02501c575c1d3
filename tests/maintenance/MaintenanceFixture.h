#pragma once
// A dossier year database in a folder of its own, opened by the program's data
// module, for the backup and restore windows; fake gbak programs for the
// failures a real gbak cannot be made to give on demand.
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMap>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include "core/DossierLock.h"
#include "core/UDM.h"
#include "core/USession.h"
#include "core/WorkingContext.h"
#include "fb/Connection.h"
#include "fb/Query.h"
#include "support/DossierDb.h"
#include "support/Rows.h"
#include "support/TestEnv.h"

#include "support/Printers.h"

namespace mtest {

// Rows of every table of the dossier, as a count and a digest per table.
inline QMap<QString, QString> tableDigests(fb::Connection& c) {
    QMap<QString, QString> out;
    QStringList tables;
    {
        fb::Query q(c,
                    QStringLiteral("SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE "
                                   "COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$VIEW_BLR IS NULL "
                                   "AND RDB$RELATION_TYPE IN (0) ORDER BY 1"));
        for (q.Open(); !q.Eof(); q.Next()) tables << q.FieldByIndex(0).AsString();
    }
    for (const QString& t : tables) {
        const QStringList texts = rows::SortedTexts(c, QStringLiteral("SELECT * FROM ") + t);
        out[t] =
            QString::number(texts.size()) + QLatin1Char(' ') +
            QString::fromLatin1(
                QCryptographicHash::hash(texts.join(QLatin1Char('\n')).toUtf8(), QCryptographicHash::Sha1).toHex());
    }
    c.Commit();
    return out;
}

// Compares two sets of digests table by table, naming the tables that differ.
#define EXPECT_SAME_TABLES(expected, actual)                                                 \
    do {                                                                                     \
        const auto e_ = (expected);                                                          \
        const auto a_ = (actual);                                                            \
        EXPECT_EQ(a_.keys(), e_.keys());                                                     \
        for (auto it = e_.cbegin(); it != e_.cend(); ++it)                                   \
            EXPECT_EQ(a_.value(it.key()), it.value()) << "table " << it.key().toStdString(); \
    } while (0)

inline QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline bool writeFile(const QString& path, const QByteArray& data) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    return f.write(data) == data.size();
}

// The working context of the tests below on the folder `root`: the program
// folder, the temporary folder and dossier D01's year 2024 under it, on this
// workstation, for the supervisor.
inline void UseMaintenanceFolder(const QString& root) {
    WorkingContext& wc = WC();
    wc.AppDir = root + QStringLiteral("/app/");
    wc.TempDir = root + QStringLiteral("/temp/");
    wc.DossierCode = QStringLiteral("D01");
    wc.ExerciseYear = 2024;
    wc.UnitId = 255;
    wc.ServerAddress.clear();
    wc.OptServerInstall = false;
    wc.DossierSettingsDir = wc.AppDir + QStringLiteral("D01/");
    wc.DossierDataDir = root + QStringLiteral("/data/D01/");
    wc.DatabaseFileName = QStringLiteral("D01_NARDEX_2024.FDB");
    wc.DatabaseName = wc.DossierDataDir + wc.DatabaseFileName;
    wc.IsSupervisor = true;
    wc.CurrentUserId = -1;
}

// A dossier year database (D01, 2024) with its data module open, in a
// temporary folder that also holds the program folder (no gbak in it, so the
// system's gbak is used) and the temporary folder.
class MaintenanceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(root.isValid());
        saved = WC();
        savedPath = qgetenv("PATH"); // some cases hide gbak
        UseMaintenanceFolder(root.path());
        WorkingContext& wc = WC();
        wc.SessionDayOffset = 0;
        wc.WorkstationDayOffset = 0;
        for (const QString& d : {wc.AppDir, wc.TempDir, wc.DossierSettingsDir, wc.DossierDataDir})
            ASSERT_TRUE(QDir().mkpath(d));
        ASSERT_TRUE(QFile::copy(TemplateDossierPath(), wc.DatabaseName));
        QFile::setPermissions(wc.DatabaseName, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        dm = std::make_unique<TDM>(nullptr, true);
        ASSERT_TRUE(dm->NARDEX.IsOpen()) << dm->LastError.toStdString();
        dm->MenuLookup = [](const QString&) { return true; };
        SetDM(dm.get());
        // Rows with accents and amounts, so that the digests have something to say.
        exec(QStringLiteral("INSERT INTO FCL (ID_CLIENT, NOM) VALUES (5, 'ÉPICERIE DU CENTRE')"));
        exec(QStringLiteral("INSERT INTO FFR (ID_FOUR, NOM) VALUES (3, 'GROSSISTE EST')"));
        exec(QStringLiteral("INSERT INTO FART (ID_ART, DESIG, QT_ST, P_VENTE) VALUES (3, 'EAU 1.5L', 40, 25.50)"));
        exec(QStringLiteral("INSERT INTO FENT (ID_FACT, NOFACT, ID_CLIENT, MP, AVOIR) VALUES (1, '000001', 5, 0, 1)"));
        exec(
            QStringLiteral("INSERT INTO FDET (ID_FACT, NUM, ID_ART, DESIG, QTE, P_UNIT, AVOIR) VALUES (1, 1, 3, "
                           "'EAU 1.5L', 2.5, 25.50, 1)"));
        // Opened once more, so that what each opening puts right is already done.
        dm->CloseDatabase();
        ASSERT_TRUE(dm->OpenDatabase()) << dm->LastError.toStdString();
    }
    void TearDown() override {
        if (DM() == dm.get()) SetDM(nullptr);
        dm.reset();
        WC() = saved;
        qputenv("PATH", savedPath);
    }

    void exec(const QString& sql) {
        dm->NARDEX.ExecuteImmediate(sql);
        dm->NARDEX.Commit();
    }
    qint64 scalar(const QString& sql) {
        fb::Query q(dm->NARDEX, sql);
        q.Open();
        const qint64 v = q.Eof() ? -1 : q.FieldByIndex(0).AsInteger();
        q.Close();
        dm->NARDEX.Commit();
        return v;
    }
    QMap<QString, QString> digests() { return tableDigests(dm->NARDEX); }

    // A gbak of the test's own in the program folder (found before the system's).
    void installFakeGbak(const QString& script) {
        const QString path = WC().AppDir + QStringLiteral("gbak");
        ASSERT_TRUE(writeFile(path, ("#!/bin/sh\n" + script + "\n").toUtf8()));
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    // Files of the data folder other than the database itself and the mark
    // that the data module works on it.
    QStringList strayDataFiles() const {
        QStringList names = QDir(WC().DossierDataDir).entryList(QDir::Files | QDir::Hidden);
        names.removeAll(WC().DatabaseFileName);
        names.removeAll(QFileInfo(DossierLock::LockFileOf(WC().DatabaseName)).fileName());
        return names;
    }

    QTemporaryDir root{QDir::tempPath() + QStringLiteral("/nardex-maint-XXXXXX")};
    WorkingContext saved;
    QByteArray savedPath;
    std::unique_ptr<TDM> dm;
};

// Modal steps answering the windows' file dialogs.
inline std::function<int(QDialog*)> chooseFolder(const QString& folder) {
    return [folder](QDialog* d) {
        auto* fd = qobject_cast<QFileDialog*>(d);
        if (!fd) return int(QDialog::Rejected);
        fd->setDirectory(folder);
        return int(QDialog::Accepted);
    };
}
inline std::function<int(QDialog*)> chooseFile(const QString& file) {
    return [file](QDialog* d) {
        auto* fd = qobject_cast<QFileDialog*>(d);
        if (!fd) return int(QDialog::Rejected);
        fd->setDirectory(QFileInfo(file).absolutePath());
        fd->selectFile(QFileInfo(file).fileName());
        if (auto* edit = fd->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            edit->setText(QFileInfo(file).fileName());
        return int(QDialog::Accepted);
    };
}

// The fixture's year 2024 as the closed year, with the next year 2025 beside
// it in the data folder (a new dossier's database) and a connection to each.
class ClosingYearsTest : public MaintenanceTest {
protected:
    // Places and opens the next year; the test fills it.
    void openNextYear() {
        nextFile = WC().DossierDataDir + QStringLiteral("D01_NARDEX_2025.FDB");
        ASSERT_TRUE(QFile::copy(TemplateDossierPath(), nextFile));
        QFile::setPermissions(nextFile, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        next.Open(nextFile, WC().DbUser, WC().DbPassword);
    }
    void openClosedYear() { closed.Open(WC().DatabaseName, WC().DbUser, WC().DbPassword); }
    void TearDown() override {
        if (next.IsOpen()) next.Close();
        if (closed.IsOpen()) closed.Close();
        MaintenanceTest::TearDown();
    }
    QString nextFile;
    fb::Connection next, closed;
};

} // namespace mtest
