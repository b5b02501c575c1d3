// A disk that fills up during a backup, a year's creation or an exchange
// export: the user reads
// a French sentence naming the folder, and everything is as it was. The disk
// is a small tmpfs mounted in a user and mount namespace of the test's own
// (`unshare -Urm`), so no root is needed; the case runs in that child.
#include <QStorageInfo>
#include "MaintenanceFixture.h"
#include "core/UStartup.h"
#include "maintenance/UExpToNardex.h"
#include "maintenance/USaveRestore.h"
#include "maintenance/YearClosing.h"
#include "support/SmallDisk.h"
#include "support/TestEnv.h"

using namespace mtest;

namespace {

// Fills the disk of `folder` but for about `left` bytes.
void fillBut(const QString& folder, qint64 left) { ASSERT_TRUE(FillDiskBut(folder, left)); }

class FullDiskChild : public MaintenanceTest {};

} // namespace

TEST(FullDisk, ABackupAndAYearCreationOnAFullDiskSaySoAndChangeNothing) {
    const SmallDiskRun run = RunOnSmallDisk(QStringLiteral("FullDiskChild.OnASmallDisk"), QStringLiteral("12m"));
    if (run.unavailable) GTEST_SKIP() << "no user namespace here: " << run.failure.toStdString();
    EXPECT_TRUE(run.failure.isEmpty()) << run.failure.toStdString();
}

TEST_F(FullDiskChild, OnASmallDisk) {
    const QString small = SmallDiskFolder();
    if (small.isEmpty()) GTEST_SKIP() << "run by FullDisk in a namespace of its own";
    ASSERT_TRUE(QStorageInfo(small).bytesTotal() < 16 * 1024 * 1024) << "not the small disk";

    // An earlier backup of the same name stays as it was.
    const QString backup = small + QStringLiteral("/b.fbk");
    {
        QFile f(backup);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("an earlier backup");
    }
    fillBut(small, 48 * 1024);
    {
        MsgBoxScript box;
        TfrmSaveRestore frm;
        frm.ReportSuccess = false;
        EXPECT_FALSE(frm.BackupTo(backup));
        EXPECT_TRUE(frm.LastFailure.startsWith(
            QStringLiteral("La sauvegarde a échoué !\rLe disque de destination est plein. La "
                           "sauvegarde n'a pas pu être écrite dans le dossier ") +
            small + QLatin1Char('.')))
            << frm.LastFailure.toStdString();
        EXPECT_FALSE(frm.LastFailure.contains(QStringLiteral("gbak"))) << frm.LastFailure.toStdString();
        ASSERT_EQ(box.texts().size(), 1);
        EXPECT_EQ(box.texts()[0], frm.LastFailure);
    }
    EXPECT_EQ(fileBytes(backup), QByteArray("an earlier backup"));
    EXPECT_EQ(QDir(small).entryList(QDir::Files), (QStringList{QStringLiteral("b.fbk"), QStringLiteral("filler")}));

    // The next year built on that disk.
    const QString year = small + QLatin1Char('/') + DossierDatabaseFileName(WC().DossierCode, 2027);
    dm->CloseDatabase();
    EXPECT_FALSE(dm->CreateYearDatabase(year));
    EXPECT_EQ(dm->LastError,
              QStringLiteral("Le disque est plein : l'exercice 2027 n'a pas pu être créé dans le dossier ") + small +
                  QStringLiteral(".\rRien n'a été changé ; libérez de la place sur ce disque, puis recommencez."));
    EXPECT_EQ(QDir(small).entryList(QDir::Files), (QStringList{QStringLiteral("b.fbk"), QStringLiteral("filler")}));
    ASSERT_TRUE(dm->OpenDatabase()) << dm->LastError.toStdString();

    // The exchange file, on a disk with no room at all.
    exec(QStringLiteral("UPDATE FART SET TO_EXPORT = 1"));
    fillBut(small, 0);
    const QString exchange = small + QStringLiteral("/Envoi.ndx");
    try {
        exch::WriteExchangeFile(dm->NARDEX, QStringLiteral("A"), {}, exchange, false);
        ADD_FAILURE() << "written on a full disk";
    } catch (const std::exception& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("le disque est plein dans le dossier ") + small);
    }
    EXPECT_EQ(QDir(small).entryList(QDir::Files), (QStringList{QStringLiteral("b.fbk"), QStringLiteral("filler")}));

    // A step of the year closing into a next year that lives on that disk,
    // which fills up while the step writes.
    ASSERT_TRUE(QFile::remove(small + QStringLiteral("/filler")));
    const QString next = small + QLatin1Char('/') + DossierDatabaseFileName(WC().DossierCode, 2025);
    ASSERT_TRUE(QFile::copy(TemplateDossierPath(), next));
    QFile::setPermissions(next, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // Articles in stock: the stock step writes each one's opening stock.
    const QString articles = QStringLiteral(
        "EXECUTE BLOCK AS DECLARE I INTEGER = 1000; BEGIN WHILE (I < 31000) DO BEGIN "
        "INSERT INTO FART (ID_ART, DESIG) VALUES (:I, 'ARTICLE ' || :I); I = I + 1; END END");
    exec(articles);
    exec(
        QStringLiteral("INSERT INTO T_STK_INIT (ID_ART, QTE, P_UNIT) SELECT ID_ART, 5, 10 FROM FART "
                       "WHERE ID_ART >= 1000"));
    fb::Connection nextYear;
    YearClosing::OpenNextYear(nextYear, next, WC().DbUser, WC().DbPassword);
    fb::Query(nextYear, articles).ExecSQL();
    nextYear.Commit();
    fillBut(small, 0);
    fb::Connection closed;
    closed.Open(WC().DatabaseName, WC().DbUser, WC().DbPassword);
    try {
        YearClosing closing(closed, nextYear, 2024);
        closing.CarryStock(StockValuation::CardPrice);
        ADD_FAILURE() << "carried on a full disk";
    } catch (const fb::Error& e) {
        EXPECT_EQ(e.message(),
                  QStringLiteral("Le disque est plein dans le dossier ") + small +
                      QStringLiteral(" : rien de cette étape n'a été transféré dans l'exercice 2025.\r"
                                     "Libérez de la place sur ce disque, puis recommencez l'étape."));
    }
    closed.Close();
    nextYear.Close();

    // A restore onto that disk: the database lives there, its backup
    // elsewhere; the disk fills up while gbak restores.
    ASSERT_TRUE(QFile::remove(next));
    dm->CloseDatabase();
    const QString live = small + QStringLiteral("/live.FDB");
    ASSERT_TRUE(QFile::copy(TemplateDossierPath(), live));
    QFile::setPermissions(live, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    WC().DatabaseName = live;
    ASSERT_TRUE(dm->OpenDatabase()) << dm->LastError.toStdString();
    const QString backupElsewhere = root.path() + QStringLiteral("/avant.fbk");
    {
        MsgBoxScript box;
        TfrmSaveRestore frm;
        frm.ReportSuccess = false;
        ASSERT_TRUE(frm.BackupTo(backupElsewhere)) << frm.LastFailure.toStdString();
    }
    fillBut(small, 64 * 1024);
    {
        MsgBoxScript box({mrYes});
        TfrmSaveRestore frm;
        EXPECT_FALSE(frm.RestoreFrom(backupElsewhere));
        EXPECT_EQ(frm.LastFailure,
                  QStringLiteral("La restauration a échoué : la base de données n'a pas été modifiée.\rLe disque est "
                                 "plein dans le dossier ") +
                      small +
                      QStringLiteral(" : la base restaurée n'a pas pu y être écrite.\rLibérez de la place sur ce "
                                     "disque, puis recommencez."));
    }
    EXPECT_TRUE(dm->NARDEX.IsOpen());
    // The database and its open mark only: no working copy of the restore.
    EXPECT_EQ(QDir(small).entryList(QDir::Files),
              (QStringList{QStringLiteral("b.fbk"), QStringLiteral("filler"), QStringLiteral("live.FDB"),
                           QStringLiteral("live.FDB.verrou")}));
}
