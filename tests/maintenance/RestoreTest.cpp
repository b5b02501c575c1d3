// The restore: only with the right and alone on the database, of a file that
// still matches its digest (or, without one, that the user accepts unchecked),
// into a new file that replaces the live one once it has opened, the replaced
// one kept beside it; any failure leaves the live database exactly as it was.
#include <QPushButton>
#include <QThread>
#include <sys/stat.h>
#include "ui/MsgBoxDefault.h"
#include "MaintenanceFixture.h"
#include "fb/Background.h"
#include "maintenance/USaveRestore.h"
#include "sales/UListFact.h"
#include "support/FbTestDb.h"

using namespace mtest;

namespace {

quint64 inodeOf(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? quint64(st.st_ino) : 0;
}

class RestoreTest : public MaintenanceTest {
protected:
    // A good backup of the database as SetUp left it.
    QString makeBackup() {
        MsgBoxScript box;
        TfrmSaveRestore frm;
        frm.ReportSuccess = false;
        const QString file = root.path() + QStringLiteral("/good.fbk");
        EXPECT_TRUE(frm.BackupTo(file)) << frm.LastFailure.toStdString();
        return file;
    }
    // Restores through the window: the file, then the one question.
    QStringList restoreThroughWindow(const QString& file) {
        MsgBoxScript box({mrYes});
        ModalScript modal({chooseFile(file)});
        TfrmSaveRestore frm;
        frm.SetMode(TfrmSaveRestore::Mode::Restore);
        clickButton(&frm, QStringLiteral("btnRestore"));
        EXPECT_TRUE(frm.btnRestore->isEnabled());
        EXPECT_TRUE(frm.btnClose->isEnabled());
        return box.texts();
    }
};

TEST_F(RestoreTest, BackupThenRestoreGivesBackEveryTableRowForRow) {
    WC().CompanyName = QStringLiteral("Quincaillerie Nour Sarl");
    const auto original = digests();
    const QString file = makeBackup();
    // The day's work after the backup, which the restore takes away.
    exec(QStringLiteral("DELETE FROM FDET"));
    exec(QStringLiteral("UPDATE FCL SET NOM = 'CHANGÉ'"));
    exec(QStringLiteral("INSERT INTO FFR (ID_FOUR, NOM) VALUES (8, 'NOUVEAU')"));
    ASSERT_NE(digests(), original);
    const auto beforeRestore = digests();

    const QStringList texts = restoreThroughWindow(file);
    // The database the restore replaced, kept beside it under a dated name.
    const QStringList stray = strayDataFiles();
    ASSERT_EQ(stray.size(), 1) << stray.join(QLatin1Char(' ')).toStdString();
    const QString kept = WC().DossierDataDir + stray[0];
    EXPECT_TRUE(stray[0].startsWith(WC().DatabaseFileName + QStringLiteral(".avant-restauration-") +
                                    QDate::currentDate().toString(QStringLiteral("yyyyMMdd"))))
        << stray[0].toStdString();
    EXPECT_EQ(texts,
              (QStringList{
                  QStringLiteral("Restaurer le dossier D01 - ") + WC().CompanyName +
                      QStringLiteral(", exercice 2024, avec la sauvegarde du ") + BackupDateText(file) +
                      QStringLiteral(" ?\r\rgood.fbk\r\rToutes les données actuelles de cet exercice seront "
                                     "remplacées par celles de cette sauvegarde."),
                  QStringLiteral("La restauration est terminée.\r\rLa base de données remplacée est conservée sous "
                                 "le nom :\r") +
                      kept + QStringLiteral("\rVous pourrez la supprimer lorsque vous n'en aurez plus besoin."),
              }));
    ASSERT_TRUE(dm->NARDEX.IsOpen());
    EXPECT_TRUE(WC().DbConnected);
    const auto restored = digests();
    EXPECT_EQ(restored.keys(), original.keys());
    for (auto it = original.cbegin(); it != original.cend(); ++it)
        EXPECT_EQ(restored.value(it.key()), it.value()) << it.key().toStdString();
    EXPECT_EQ(QFileInfo(WC().DatabaseName).permissions() & (QFileDevice::ReadOther | QFileDevice::WriteOther),
              QFileDevice::Permissions());
    // The kept one holds the day's work the restore took away, and is as
    // private as the database.
    EXPECT_EQ(QFileInfo(kept).permissions() & (QFileDevice::ReadOther | QFileDevice::WriteOther),
              QFileDevice::Permissions());
    {
        fb::Connection c;
        c.Open(kept, WC().DbUser, WC().DbPassword);
        EXPECT_SAME_TABLES(beforeRestore, tableDigests(c));
        c.Close();
    }
    // A second restore keeps the first one's file too.
    QThread::msleep(1100);
    ASSERT_EQ(restoreThroughWindow(file).size(), 2);
    EXPECT_EQ(strayDataFiles().size(), 2);
    EXPECT_TRUE(QFileInfo(kept).isFile());
}

TEST_F(RestoreTest, RefusedWhileAnotherUserIsConnected) {
    const QString file = makeBackup();
    exec(
        QStringLiteral("INSERT INTO T_USERS (ID_USER, USER_ID, ACCESS, NOM, PRENOM, TYPE_USER) VALUES (7, 'SAMIA', 1, "
                       "'BENALI', 'SAMIA', 1)"));
    exec(QStringLiteral("UPDATE FCL SET NOM = 'APRÈS LA SAUVEGARDE'"));

    struct Case {
        const char* name;
        std::function<std::unique_ptr<fb::Connection>()> connect;
        const char* who;
    } cases[] = {
        {"second attachment",
         [] {
             auto c = std::make_unique<fb::Connection>();
             c->Open(WC().DatabaseName, WC().DbUser, WC().DbPassword);
             return c;
         },
         "autre(s) connexion(s)"},
        {"open log-on record",
         [this] {
             exec(
                 QStringLiteral("INSERT INTO T_LOGGING (ID_USER, DATE_LOG_ON, TIME_LOG_ON, PGM) VALUES (7, "
                                "CURRENT_DATE, CURRENT_TIME, 'F')"));
             return std::unique_ptr<fb::Connection>();
         },
         "BENALI SAMIA"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto other = c.connect();
        const auto before = digests();
        // Refused before any question.
        const QStringList texts = restoreThroughWindow(file);
        ASSERT_EQ(texts.size(), 1);
        EXPECT_TRUE(
            texts[0].startsWith(QStringLiteral("La restauration est impossible : d'autres utilisateurs sont "
                                               "connectés à la base de données (")))
            << texts[0].toStdString();
        EXPECT_TRUE(texts[0].contains(QString::fromUtf8(c.who))) << texts[0].toStdString();
        if (other) other->Close();
        ASSERT_TRUE(dm->NARDEX.IsOpen());
        EXPECT_SAME_TABLES(before, digests());
        EXPECT_TRUE(strayDataFiles().isEmpty());
    }
    // Only the backup ran gbak.
    EXPECT_EQ(QString::fromUtf8(fileBytes(TfrmSaveRestore::LogFilePath())).count(QStringLiteral("==== ")), 1);
}

// A list reads its count and total on a connection of its own, which the
// program keeps open once the list is closed, for the next list: the
// program's own, no other user.
TEST_F(RestoreTest, NotRefusedForTheConnectionAClosedListLeftOpen) {
    const QString file = makeBackup();
    exec(QStringLiteral("UPDATE FCL SET NOM = 'APRÈS LA SAUVEGARDE'"));
    fb::BackgroundWork::KeepWhileOpen(dm->NARDEX); // as the session does at its start
    {
        TfrmListFact list;
        list.show();
        WaitForBackgroundWork();
        list.close();
    }
    ASSERT_EQ(fb::BackgroundWork::Idle(), 1);
    const QStringList texts = restoreThroughWindow(file);
    ASSERT_EQ(texts.size(), 2) << texts.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(texts[1].startsWith(QStringLiteral("La restauration est terminée."))) << texts[1].toStdString();
    EXPECT_EQ(fb::BackgroundWork::Idle(), 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FCL WHERE NOM = 'APRÈS LA SAUVEGARDE'")), 0);
}

TEST_F(RestoreTest, ADamagedOrForeignFileLeavesTheLiveDatabaseAsItWas) {
    const QString good = makeBackup();
    exec(QStringLiteral("UPDATE FCL SET NOM = 'APRÈS LA SAUVEGARDE'"));
    const auto before = digests();
    const quint64 liveInode = inodeOf(WC().DatabaseName);
    const QByteArray goodBytes = fileBytes(good);
    ASSERT_GT(goodBytes.size(), 4096);

    // A blank database's backup: gbak restores it, but it is no dossier.
    QString foreign;
    {
        FbTestDb blank;
        blank.conn().ExecuteImmediate(QStringLiteral("CREATE TABLE X (A INTEGER)"));
        blank.conn().Commit();
        blank.conn().Close();
        MsgBoxScript box;
        const QString savedName = WC().DatabaseName;
        TDM* savedDm = DM();
        SetDM(nullptr);
        WC().DatabaseName = blank.path();
        TfrmSaveRestore frm;
        frm.ReportSuccess = false;
        foreign = root.path() + QStringLiteral("/foreign.fbk");
        EXPECT_TRUE(frm.BackupTo(foreign)) << frm.LastFailure.toStdString();
        WC().DatabaseName = savedName;
        SetDM(savedDm);
    }
    struct Case {
        const char* name;
        QByteArray content;
        const char* expected;
    } cases[] = {
        {"cut in half", goodBytes.left(goodBytes.size() / 2),
         "Le détail donné par l'outil gbak est noté dans le journal"},
        {"overwritten in the middle",
         goodBytes.left(2000) + QByteArray(goodBytes.size() - 4000, '\x5A') + goodBytes.right(2000),
         "Le détail donné par l'outil gbak est noté dans le journal"},
        {"not a backup at all", QByteArray(50000, '\x01'), "Le détail donné par l'outil gbak est noté dans le journal"},
        {"another database", fileBytes(foreign), "n'est pas une base de dossier"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Files made elsewhere, without a digest: the user accepts them
        // unchecked, and gbak and the table check still stand guard.
        const QString file = root.path() + QStringLiteral("/damaged.fbk");
        ASSERT_TRUE(writeFile(file, c.content));
        MsgBoxScript box({mrYes});
        TfrmSaveRestore frm;
        EXPECT_FALSE(frm.RestoreFrom(file));
        ASSERT_EQ(box.calls.size(), 2u);
        EXPECT_TRUE(box.calls[0].text.contains(QStringLiteral("ne peut pas être vérifié")));
        EXPECT_EQ(box.calls[1].type, mtError);
        EXPECT_TRUE(box.calls[1].text.startsWith(
            QStringLiteral("La restauration a échoué : la base de données n'a pas été modifiée.\r")));
        EXPECT_TRUE(box.calls[1].text.contains(QString::fromUtf8(c.expected))) << box.calls[1].text.toStdString();
        ASSERT_TRUE(dm->NARDEX.IsOpen());
        EXPECT_SAME_TABLES(before, digests());
        EXPECT_TRUE(strayDataFiles().isEmpty()) << strayDataFiles().join(QLatin1Char(' ')).toStdString();
    }
    // The live file is the same file as before: it was never replaced.
    EXPECT_EQ(inodeOf(WC().DatabaseName), liveInode);
}

// A backup changed after it was made (a few bytes inside a row, which gbak
// itself does not notice) no longer matches its digest: refused before any
// question, nothing run, nothing replaced. Without its companion file the
// same bytes would restore: the user is told first that it cannot be checked.
TEST_F(RestoreTest, ABackupChangedAfterItWasMadeIsRefusedAgainstItsDigest) {
    const QString good = makeBackup();
    ASSERT_TRUE(QFileInfo(BackupDigestFile(good)).isFile());
    exec(QStringLiteral("UPDATE FCL SET NOM = 'APRÈS LA SAUVEGARDE'"));
    const auto before = digests();
    const quint64 liveInode = inodeOf(WC().DatabaseName);
    QByteArray bytes = fileBytes(good);
    const qsizetype at = bytes.indexOf("GROSSISTE EST");
    ASSERT_GE(at, 0);
    bytes.replace(at + 5, 8, "ERIE OUE");
    ASSERT_NE(bytes.indexOf("GROSSERIE OUE"), -1);
    const QString file = root.path() + QStringLiteral("/altered.fbk");
    ASSERT_TRUE(writeFile(file, bytes));
    const QByteArray goodDigest = fileBytes(BackupDigestFile(good));
    struct Case {
        const char* name;
        QByteArray companion; // empty: no companion file
        std::deque<int> answers;
        int calls;
        const char* expected;
    } cases[] = {
        {"digest of the file as it was made",
         goodDigest,
         {mrYes},
         1,
         "ne correspond plus à son empreinte (altered.fbk.sha256)"},
        {"unreadable companion", QByteArray("pas une empreinte\n"), {mrYes}, 1, "est illisible"},
        {"no companion, the user declines", QByteArray(), {mrNo}, 1, "ne peut pas être vérifié"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(BackupDigestFile(file));
        if (!c.companion.isEmpty()) {
            ASSERT_TRUE(writeFile(BackupDigestFile(file), c.companion));
        }
        MsgBoxScript box(c.answers, mrNo);
        TfrmSaveRestore frm;
        EXPECT_FALSE(frm.RestoreFrom(file));
        ASSERT_EQ(int(box.calls.size()), c.calls) << box.texts().join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(box.calls.back().text.contains(QString::fromUtf8(c.expected)))
            << box.calls.back().text.toStdString();
        if (c.companion.isEmpty()) {
            EXPECT_EQ(box.calls[0].type, mtWarning);
            EXPECT_EQ(box.calls[0].buttons, mbYesNo);
            // Yes would put unchecked data in place: Enter answers No.
            EXPECT_EQ(AskedDefaultButton(), mbNo);
        } else {
            EXPECT_EQ(box.calls[0].type, mtError);
            EXPECT_TRUE(box.calls[0].text.startsWith(
                QStringLiteral("La restauration est refusée : la base de données n'a pas été modifiée.\r")));
            EXPECT_EQ(frm.LastFailure, box.calls[0].text);
        }
        ASSERT_TRUE(dm->NARDEX.IsOpen());
        EXPECT_SAME_TABLES(before, digests());
        EXPECT_TRUE(strayDataFiles().isEmpty()) << strayDataFiles().join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(inodeOf(WC().DatabaseName), liveInode);
    }
    // Only the backup ran gbak.
    EXPECT_EQ(QString::fromUtf8(fileBytes(TfrmSaveRestore::LogFilePath())).count(QStringLiteral("==== ")), 1);

    // Accepted unchecked, the altered bytes pass gbak and the table check:
    // the question was the only guard.
    QFile::remove(BackupDigestFile(file));
    MsgBoxScript box({mrYes});
    TfrmSaveRestore frm;
    EXPECT_TRUE(frm.RestoreFrom(file)) << frm.LastFailure.toStdString();
    ASSERT_EQ(box.calls.size(), 2u);
    EXPECT_TRUE(box.calls[0].text.contains(QStringLiteral("ne peut pas être vérifié")));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FFR WHERE NOM = 'GROSSERIE OUE'")), 1);
}

TEST_F(RestoreTest, AnsweringNoOrCancellingChangesNothing) {
    const QString file = makeBackup();
    exec(QStringLiteral("UPDATE FCL SET NOM = 'APRÈS LA SAUVEGARDE'"));
    const auto before = digests();
    struct Case {
        std::deque<int> answers;
        bool chooses;
        int questions;
    } cases[] = {
        {{mrYes}, false, 0}, // the file dialog cancelled: no question
        {{mrNo}, true, 1},
    };
    for (const Case& c : cases) {
        MsgBoxScript box(c.answers, mrNo);
        ModalScript modal;
        if (c.chooses) modal.push(chooseFile(file));
        TfrmSaveRestore frm;
        frm.SetMode(TfrmSaveRestore::Mode::Restore);
        frm.btnRestoreClick();
        EXPECT_EQ(int(box.calls.size()), c.questions);
        EXPECT_SAME_TABLES(before, digests());
    }
    EXPECT_EQ(QString::fromUtf8(fileBytes(TfrmSaveRestore::LogFilePath())).count(QStringLiteral("==== ")), 1);
}

TEST_F(RestoreTest, AZipOrOtherFormatSaysItIsNotAvailableHere) {
    const auto before = digests();
    for (const char* name : {"sauvegarde.zip", "sauvegarde.ZIP", "notes.txt"}) {
        const QString file = root.path() + QLatin1Char('/') + QString::fromLatin1(name);
        ASSERT_TRUE(writeFile(file, "PK\x03\x04"));
        MsgBoxScript box({mrYes});
        ModalScript modal({chooseFile(file)});
        TfrmSaveRestore frm;
        frm.btnRestoreClick();
        ASSERT_EQ(box.calls.size(), 1u) << name;
        EXPECT_EQ(box.calls[0].type, mtError);
        EXPECT_TRUE(box.calls[0].text.contains(QStringLiteral("n'est pas pris en charge"))) << name;
    }
    EXPECT_SAME_TABLES(before, digests());
    EXPECT_FALSE(QFileInfo::exists(TfrmSaveRestore::LogFilePath()));
}

TEST_F(RestoreTest, AnUpperCaseExtensionIsRestoredUnderItsOwnName) {
    const QString good = makeBackup();
    const QString file = root.path() + QStringLiteral("/Copie.Du.Lundi.FBK");
    ASSERT_TRUE(QFile::rename(good, file));
    ASSERT_TRUE(QFile::rename(BackupDigestFile(good), BackupDigestFile(file)));
    exec(QStringLiteral("DELETE FROM FDET"));
    const QStringList texts = restoreThroughWindow(file);
    EXPECT_TRUE(texts.value(1).startsWith(QStringLiteral("La restauration est terminée.\r")))
        << texts.value(1).toStdString();
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FDET")), 1);
}

TEST_F(RestoreTest, WithoutTheRightOfItsMenuItemTheRestoreIsDenied) {
    const QString file = makeBackup();
    exec(QStringLiteral("DELETE FROM FDET"));
    WC().IsSupervisor = false;
    WC().CurrentUserId = 4;
    exec(
        QStringLiteral("INSERT INTO T_SECUR (ID_USER, OBJECT_NAME, TYPE_ACCES, TV_LEVEL, NB_CHILD, OBJECT_TYPE) "
                       "VALUES (4, 'RESTAURER1', 1, 0, 0, 0)"));
    {
        MsgBoxScript box({mrYes});
        ModalScript modal({chooseFile(file)});
        TfrmSaveRestore frm;
        frm.btnRestoreClick();
        EXPECT_EQ(box.texts(), QStringList{QStringLiteral("Alerte de sécurité : Ecriture non autorisée !")});
        EXPECT_TRUE(modal.shown.isEmpty());
    }
    {
        // Called directly, the routine checks the right itself.
        MsgBoxScript box({mrYes, mrYes});
        TfrmSaveRestore frm;
        EXPECT_FALSE(frm.RestoreFrom(file));
        EXPECT_EQ(box.texts(), QStringList{QStringLiteral("Alerte de sécurité : Ecriture non autorisée !")});
    }
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FDET")), 0);
}

// The file dialogs open in the open dossier's backup folder: the folder its
// last backup went to, else its settings folder; never the folder another
// dossier used last. The question names the backup's day from its name.
TEST_F(RestoreTest, TheFileIsLookedForInTheOpenDossiersBackupFolder) {
    // Records where a file dialog opened, then answers it.
    const auto seenThen = [](QString& seen, std::function<int(QDialog*)> answer) {
        return [&seen, answer](QDialog* d) {
            if (auto* fd = qobject_cast<QFileDialog*>(d)) seen = QDir(fd->directory().absolutePath()).absolutePath();
            return answer(d);
        };
    };
    const QString settings = QDir(WC().DossierSettingsDir).absolutePath();
    EXPECT_EQ(DossierBackupFolder(), settings);

    // A backup of D01 into a folder of its own.
    const QString d01Backups = root.path() + QStringLiteral("/sauvegardes-D01");
    ASSERT_TRUE(QDir().mkpath(d01Backups));
    QString seen;
    {
        MsgBoxScript box;
        ModalScript modal({seenThen(seen, chooseFolder(d01Backups))});
        TfrmSaveRestore frm;
        frm.btnSaveClick();
        EXPECT_EQ(seen, settings);
    }
    const QString made =
        d01Backups + QLatin1Char('/') + BackupFileName(QStringLiteral("D01"), 2024, SessionToday(), WC().UnitId);
    ASSERT_TRUE(QFileInfo(made).isFile());
    EXPECT_EQ(DossierBackupFolder(), d01Backups);

    // Another dossier: its own folder, not the one D01's dialog used last.
    const WorkingContext d01 = WC();
    WC().DossierCode = QStringLiteral("D02");
    WC().DossierSettingsDir = WC().AppDir + QStringLiteral("D02/");
    ASSERT_TRUE(QDir().mkpath(WC().DossierSettingsDir));
    {
        MsgBoxScript box({mrNo});
        ModalScript modal({seenThen(seen, chooseFile(made))});
        TfrmSaveRestore frm;
        frm.btnRestoreClick();
        EXPECT_EQ(seen, QDir(WC().DossierSettingsDir).absolutePath());
    }
    WC().DossierCode = d01.DossierCode;
    WC().DossierSettingsDir = d01.DossierSettingsDir;

    // Back in D01: its own folder, and one question naming the dossier and the day.
    exec(QStringLiteral("UPDATE FCL SET NOM = 'APRÈS LA SAUVEGARDE'"));
    WC().CompanyName = QStringLiteral("Quincaillerie Nour Sarl");
    MsgBoxScript box({mrYes});
    ModalScript modal({seenThen(seen, chooseFile(made))});
    TfrmSaveRestore frm;
    frm.btnRestoreClick();
    EXPECT_EQ(seen, d01Backups);
    ASSERT_EQ(box.calls.size(), 2u) << box.texts().join(QLatin1Char('|')).toStdString();
    const QString day = SessionToday().toString(QStringLiteral("dd/MM/yyyy"));
    EXPECT_TRUE(box.calls[0].text.startsWith(QStringLiteral("Restaurer le dossier D01 - Quincaillerie Nour Sarl, "
                                                            "exercice 2024, avec la sauvegarde du ") +
                                             day))
        << box.calls[0].text.toStdString();
    EXPECT_EQ(box.calls[0].type, mtConfirmation);
    EXPECT_TRUE(box.calls[1].text.startsWith(QStringLiteral("La restauration est terminée.")));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FCL WHERE NOM = 'APRÈS LA SAUVEGARDE'")), 0);
}

TEST(BackupDate, TheDayComesFromTheNameElseFromTheFile) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Case {
        const char* name;
        QDateTime changed;
        QString expected;
    } cases[] = {
        {"D01_NARDEX_2024_20250305.Fbk", QDateTime(QDate(2025, 3, 5), QTime(18, 7)),
         QStringLiteral("05/03/2025 à 18:07")},
        {"D01_NARDEX_2024_20250305_03.fbk", QDateTime(QDate(2025, 3, 9), QTime(8, 0)), QStringLiteral("05/03/2025")},
        {"copie-du-lundi.fbk", QDateTime(QDate(2025, 4, 1), QTime(9, 30)), QStringLiteral("01/04/2025 à 09:30")},
    };
    for (const Case& c : cases) {
        const QString file = dir.filePath(QString::fromLatin1(c.name));
        ASSERT_TRUE(writeFile(file, "x"));
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(c.changed, QFileDevice::FileModificationTime));
        f.close();
        EXPECT_EQ(BackupDateText(file), c.expected) << c.name;
    }
}

} // namespace
