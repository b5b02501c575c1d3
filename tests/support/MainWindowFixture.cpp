/*
 * Empties the test home and builds the window, database and data module in dependency order. The
 * window comes first because the database path is read from the working context after it is built.
 * A failed assertion leaves openDossier early, with dm still null unless the last check failed.
 */
#include "support/MainWindowFixture.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include "support/DossierDb.h"

void MainWindowFixture::clearHome() {
    QDir home(testHome());
    const auto entries = home.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QFileInfo& e : entries) {
        if (e.fileName() == QLatin1String("db")) continue;
        // A link to a folder is removed as a link, so its target keeps its contents.
        if (e.isDir() && !e.isSymLink())
            QDir(e.absoluteFilePath()).removeRecursively();
        else
            QFile::remove(e.absoluteFilePath());
    }
}

void MainWindowFixture::openDossier(const std::function<void(fb::Connection&)>& prepare) {
    frm = std::make_unique<TfrmMain>();
    ASSERT_EQ(frm->StartupStatus, StartupResult::Ok);
    const QString path = WC().DatabaseName;
    ASSERT_TRUE(CopyTemplateDossier(path));
    {
        fb::Connection c;
        c.Open(path, WC().DbUser, WC().DbPassword);
        if (prepare) prepare(c);
        if (c.InTransaction()) c.Commit();
    }
    dm = std::make_unique<TDM>();
    ASSERT_TRUE(WC().DbConnected) << dm->LastError.toStdString();
    frm->AttachDataModule(dm.get());
}
