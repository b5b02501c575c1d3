// The restore: only with the right and alone on the database, into a new file
// that replaces the live one once it has opened; any failure leaves the live
// database exactly as it was.
#include <QPushButton>
#include <sys/stat.h>
#include "MaintenanceFixture.h"
#include "maintenance/USaveRestore.h"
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
    // Restores through the window: the first question, the file, the two
    // questions before the restore.
    QStringList restoreThroughWindow(const QString& file) {
        MsgBoxScript box({mrYes, mrYes, mrYes});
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
    const auto original = digests();
    const QString file = makeBackup();
    // The day's work after the backup, which the restore takes away.
    exec(QStringLiteral("DELETE FROM FDET"));
    exec(QStringLiteral("UPDATE FCL SET NOM = 'CHANGÉ'"));
    exec(QStringLiteral("INSERT INTO FFR (ID_FOUR, NOM) VALUES (8, 'NOUVEAU')"));
    ASSERT_NE(digests(), original);

    const QStringList texts = restoreThroughWindow(file);
    EXPECT_EQ(texts,
              (QStringList{
                  QStringLiteral("Etes-vous sûr de vouloir procéder à la restauration ?"),
                  QStringLiteral("La base de données ne doit pas être en utilisation pendant la restauration."
                                 "\r\rEtes-vous sûr de vouloir procéder à la restauration ?"),
                  QStringLiteral("Toutes les données actuelles seront remplacées par celles contenues dans le "
                                 "fichier sélectionné !\r\rProcéder à la restauration ?"),
                  QStringLiteral("La restauration est terminée."),
              }));
    ASSERT_TRUE(dm->NARDEX.IsOpen());
    EXPECT_TRUE(WC().DbConnected);
    const auto restored = digests();
    EXPECT_EQ(restored.keys(), original.keys());
    for (auto it = original.cbegin(); it != original.cend(); ++it)
        EXPECT_EQ(restored.value(it.key()), it.value()) << it.key().toStdString();
    // Neither the restored file nor the replaced one is left beside it.
    EXPECT_TRUE(strayDataFiles().isEmpty()) << strayDataFiles().join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(QFileInfo(WC().DatabaseName).permissions() & (QFileDevice::ReadOther | QFileDevice::WriteOther),
              QFileDevice::Permissions());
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
        const QStringList texts = restoreThroughWindow(file);
        ASSERT_EQ(texts.size(), 4);
        EXPECT_TRUE(
            texts[3].startsWith(QStringLiteral("La restauration est impossible : d'autres utilisateurs sont "
                                               "connectés à la base de données (")))
            << texts[3].toStdString();
        EXPECT_TRUE(texts[3].contains(QString::fromUtf8(c.who))) << texts[3].toStdString();
        if (other) other->Close();
        ASSERT_TRUE(dm->NARDEX.IsOpen());
        EXPECT_SAME_TABLES(before, digests());
        EXPECT_TRUE(strayDataFiles().isEmpty());
    }
    // Only the backup ran gbak.
    EXPECT_EQ(QString::fromUtf8(fileBytes(TfrmSaveRestore::LogFilePath())).count(QStringLiteral("==== ")), 1);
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
        {"cut in half", goodBytes.left(goodBytes.size() / 2), "Messages de gbak :"},
        {"overwritten in the middle",
         goodBytes.left(2000) + QByteArray(goodBytes.size() - 4000, '\x5A') + goodBytes.right(2000),
         "Messages de gbak :"},
        {"not a backup at all", QByteArray(50000, '\x01'), "Messages de gbak :"},
        {"another database", fileBytes(foreign), "n'est pas une base de dossier"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = root.path() + QStringLiteral("/damaged.fbk");
        ASSERT_TRUE(writeFile(file, c.content));
        MsgBoxScript box({mrYes, mrYes});
        TfrmSaveRestore frm;
        EXPECT_FALSE(frm.RestoreFrom(file));
        ASSERT_EQ(box.calls.size(), 3u);
        EXPECT_EQ(box.calls[2].type, mtError);
        EXPECT_TRUE(box.calls[2].text.startsWith(
            QStringLiteral("La restauration a échoué : la base de données n'a pas été modifiée.\r")));
        EXPECT_TRUE(box.calls[2].text.contains(QString::fromUtf8(c.expected))) << box.calls[2].text.toStdString();
        ASSERT_TRUE(dm->NARDEX.IsOpen());
        EXPECT_SAME_TABLES(before, digests());
        EXPECT_TRUE(strayDataFiles().isEmpty()) << strayDataFiles().join(QLatin1Char(' ')).toStdString();
    }
    // The live file is the same file as before: it was never replaced.
    EXPECT_EQ(inodeOf(WC().DatabaseName), liveInode);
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
        {{mrNo}, false, 1},
        {{mrYes}, false, 1}, // the file dialog cancelled
        {{mrYes, mrNo}, true, 2},
        {{mrYes, mrYes, mrNo}, true, 3},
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
        ASSERT_EQ(box.calls.size(), 2u) << name;
        EXPECT_EQ(box.calls[1].type, mtError);
        EXPECT_TRUE(box.calls[1].text.contains(QStringLiteral("n'est pas pris en charge"))) << name;
    }
    EXPECT_SAME_TABLES(before, digests());
    EXPECT_FALSE(QFileInfo::exists(TfrmSaveRestore::LogFilePath()));
}

TEST_F(RestoreTest, AnUpperCaseExtensionIsRestoredUnderItsOwnName) {
    const QString good = makeBackup();
    const QString file = root.path() + QStringLiteral("/Copie.Du.Lundi.FBK");
    ASSERT_TRUE(QFile::rename(good, file));
    exec(QStringLiteral("DELETE FROM FDET"));
    const QStringList texts = restoreThroughWindow(file);
    EXPECT_EQ(texts.value(3), QStringLiteral("La restauration est terminée."));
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
        MsgBoxScript box({mrYes, mrYes, mrYes});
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

} // namespace
