// The backup at exit: the weekday folder, the ten rotating slots chosen on the
// files' times, the registered handler the main window runs on "Oui".
#include <QLabel>
#include <QProgressBar>
#include "MaintenanceFixture.h"
#include "core/MenuRegistry.h"
#include "maintenance/Register.h"
#include "maintenance/UAutoSave.h"
#include "maintenance/USaveRestore.h"
#include "platform/Format.h"

using namespace mtest;

namespace {

class AutoSaveTest : public MaintenanceTest {
protected:
    // Ends with a slash, so slotPath can append the file name directly.
    QString folder() const { return WeekdayBackupFolder(SessionToday()); }
    QString slotPath(int slot, const QString& ext = QStringLiteral(".fbk")) const {
        return folder() + BackupSlotName(QStringLiteral("D01"), 2024, slot, ext);
    }
    // Slot files standing in for earlier backups, each with the given time.
    void placeSlot(int slot, const QDateTime& time) {
        // A failed ASSERT here leaves only placeSlot; the calling test goes on.
        ASSERT_TRUE(QDir().mkpath(folder()));
        const QString path = slotPath(slot);
        ASSERT_TRUE(writeFile(path, "OLD BACKUP " + QByteArray::number(slot)));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // Set after the content is written, since writing would move the modification time to now.
        // ReadWrite gives setFileTime an open file without truncating it.
        ASSERT_TRUE(f.setFileTime(time, QFileDevice::FileModificationTime));
    }
    // The slots that no longer hold their stand-in.
    QList<int> rewrittenSlots() const {
        // A missing slot is left out too, so the list holds just the slots with new content, in
        // ascending order.
        QList<int> out;
        for (int s = 0; s < 10; ++s)
            if (QFileInfo::exists(slotPath(s)) && !fileBytes(slotPath(s)).startsWith("OLD BACKUP")) out << s;
        return out;
    }
};

TEST(WeekdayFolderTest, NamedInFrenchAfterTheDay) {
    // WC() is shared by the whole process and this test has no fixture to reset it, so it is
    // copied here and put back at the end.
    WorkingContext saved = WC();
    WC().DossierSettingsDir = QStringLiteral("/prog/D01/");
    const char* names[] = {"Lundi", "Mardi", "Mercredi", "Jeudi", "Vendredi", "Samedi", "Dimanche"};
    for (int i = 0; i < 7; ++i) // 2025-03-03 is a Monday
        EXPECT_EQ(WeekdayBackupFolder(QDate(2025, 3, 3).addDays(i)),
                  QStringLiteral("/prog/D01/") + QString::fromUtf8(names[i]) + QLatin1Char('/'));
    WC() = saved;
}

TEST_F(AutoSaveTest, FirstBackupOfTheDayCreatesThePrivateWeekdayFolderAndSlotZero) {
    ASSERT_FALSE(QFileInfo::exists(folder()));
    // Qt numbers Monday 1 to Sunday 7, while DayNames is read here with Sunday at 1: Monday gives
    // 1 % 7 + 1 = 2, Sunday 7 % 7 + 1 = 1.
    EXPECT_TRUE(folder().startsWith(WC().DossierSettingsDir + DayNames[SessionToday().dayOfWeek() % 7 + 1]));
    MsgBoxScript box;
    RegisterMaintenanceMenu();
    ASSERT_TRUE(RegisteredExitBackup()(nullptr));
    EXPECT_TRUE(box.calls.empty()) << box.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(QFileInfo(slotPath(0)).isFile());
    EXPECT_GT(QFileInfo(slotPath(0)).size(), 0);
    // The backup and its digest's companion file.
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files),
              (QStringList{QFileInfo(slotPath(0)).fileName(), QFileInfo(BackupDigestFile(slotPath(0))).fileName()}));
    // Masks the six group and other bits; the result must be empty, whatever the owner's bits are.
    EXPECT_EQ(QFileInfo(folder()).permissions() &
                  (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                   QFileDevice::WriteOther | QFileDevice::ExeOther),
              QFileDevice::Permissions());
    // The database is open again for the rest of the closing.
    EXPECT_TRUE(dm->NARDEX.IsOpen());
}

TEST_F(AutoSaveTest, SlotsFillInOrderThenTheOldestIsReused) {
    // Three days back, so a slot rewritten now becomes the newest. After the first backup slot 0
    // is the latest and slot 1, at base + 60 s, the oldest.
    const QDateTime base = QDateTime::currentDateTime().addDays(-3);
    // Ten slots, slot 0 the oldest: the eleventh backup takes slot 0, the twelfth slot 1.
    for (int s = 0; s < 10; ++s) placeSlot(s, base.addSecs(60 * s));
    MsgBoxScript box;
    TfrmAutoSave frm;
    ASSERT_TRUE(frm.DoBackup());
    EXPECT_EQ(frm.LastFile, slotPath(0));
    EXPECT_EQ(rewrittenSlots(), QList<int>{0});
    ASSERT_TRUE(frm.DoBackup());
    EXPECT_EQ(frm.LastFile, slotPath(1));
    EXPECT_EQ(rewrittenSlots(), (QList<int>{0, 1}));
    EXPECT_TRUE(box.calls.empty());

    struct Case {
        const char* name;
        // Minutes after base, indexed by slot; slots past the end of a shorter list are missing as
        // well.
        std::vector<qint64> minutes; // per slot, -1 = missing
        int expected;
    } cases[] = {
        {"empty folder", {}, 0},
        {"slot 0 only", {0}, 1},
        {"a gap", {0, 1, 2, -1, 4, 5, 6, 7, 8, 9}, 3},
        {"slot 0 missing", {-1, 1, 2}, 0},
        {"slot 0 the newest", {90, 10, 20, 30, 40, 50, 60, 70, 80, 85}, 1},
        {"slot 4 older than slot 0", {50, 60, 70, 80, 10, 90, 91, 92, 93, 94}, 4},
        {"all the same time", {5, 5, 5, 5, 5, 5, 5, 5, 5, 5}, 0},
        {"slot 0 the oldest", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 0},
    };
    // The lowest missing slot wins, even when older files exist; with all ten present the oldest
    // is taken, and the lowest number on a tie. So the gap at -1 gives 3, and {90, 10, 20, ...}
    // gives 1.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Files of the previous case, or of the two backups above, would otherwise fill slots this
        // case wants missing.
        QDir(folder()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(folder()));
        for (int s = 0; s < int(c.minutes.size()); ++s)
            if (c.minutes[s] >= 0) placeSlot(s, base.addSecs(60 * c.minutes[s]));
        EXPECT_EQ(ChooseBackupSlot(folder(), QStringLiteral("D01"), 2024, QStringLiteral(".fbk")), c.expected);
    }
}

TEST_F(AutoSaveTest, AFailedExitBackupTellsTheUserAndKeepsTheSlot) {
    // With slot 0 taken, the backup goes for slot 1, the first missing one.
    placeSlot(0, QDateTime::currentDateTime().addDays(-1));
    installFakeGbak(QStringLiteral("echo 'gbak: ERROR:No space left on device'\nexit 1"));
    MsgBoxScript box;
    EXPECT_FALSE(RunExitBackup(nullptr));
    ASSERT_EQ(box.calls.size(), 1u);
    EXPECT_EQ(box.calls[0].type, mtError);
    // gbak's English line goes to the log; the user reads the cause in French.
    EXPECT_TRUE(box.calls[0].text.contains(QStringLiteral("Le disque de destination est plein.")))
        << box.calls[0].text.toStdString();
    EXPECT_FALSE(box.calls[0].text.contains(QStringLiteral("No space left on device")));
    EXPECT_EQ(fileBytes(slotPath(0)), QByteArray("OLD BACKUP 0"));
    // The slot after it was chosen and not written.
    EXPECT_FALSE(QFileInfo::exists(slotPath(1)));
    // The connection must be back after a failure too, not just after a successful backup.
    EXPECT_TRUE(dm->NARDEX.IsOpen());
}

TEST_F(AutoSaveTest, WithoutGbakTheExitBackupSaysTheFormatIsNotAvailable) {
    // PATH is reduced to the test's own folder, so no installed gbak can be found.
    qputenv("PATH", root.path().toLocal8Bit());
    MsgBoxScript box;
    TfrmAutoSave frm;
    EXPECT_FALSE(frm.DoBackup());
    ASSERT_EQ(box.calls.size(), 1u);
    EXPECT_TRUE(box.calls[0].text.startsWith(QStringLiteral("La sauvegarde au format zip n'est pas disponible")));
    // Holds whether or not the weekday folder was created: a missing directory lists as empty.
    EXPECT_TRUE(QDir(folder()).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(frm.LastFile.isEmpty());
    EXPECT_TRUE(dm->NARDEX.IsOpen());
}

TEST_F(AutoSaveTest, AFolderThatCannotBeCreatedStopsWithItsMessage) {
    // The settings folder is a plain file here.
    QDir(WC().DossierSettingsDir).removeRecursively();
    // chopped(1) drops the trailing slash, so the file takes the directory's own name and no
    // folder can be made beneath it.
    ASSERT_TRUE(writeFile(WC().DossierSettingsDir.chopped(1), "x"));
    MsgBoxScript box;
    TfrmAutoSave frm;
    EXPECT_FALSE(frm.DoBackup());
    // Compared whole, including the carriage return that ends the message.
    EXPECT_EQ(box.texts(),
              QStringList{QStringLiteral("Impossible de créer le répertoire : ") + folder() + QLatin1Char('\r')});
    // No log file exists, so the run stopped before logging anything.
    EXPECT_FALSE(QFileInfo::exists(TfrmSaveRestore::LogFilePath()));
}

TEST_F(AutoSaveTest, TheProgressWindowShowsItsMessage) {
    // Building the form is enough to set these texts; no backup is run.
    TfrmAutoSave frm;
    EXPECT_EQ(frm.windowTitle(), "Sauvegarde");
    EXPECT_EQ(frm.lPbar->text(), "Sauvegarde en cours... Patientez");
    EXPECT_EQ(frm.pBar->objectName(), "pBar");
}

} // namespace
