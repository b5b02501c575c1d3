// Start-up: the working context from the program folder's NARDEX.INI.
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include "core/UMain.h"
#include "core/UStartup.h"
#include "core/WorkingContext.h"
#include "platform/FileVersion.h"
#include "platform/HostInfo.h"
#include "platform/IniFile.h"
#include "support/TestEnv.h"

namespace {

// The whole text is compared, including the \r that separates its two lines.
const QString kBadCode =
    QStringLiteral("Le code dossier est anormalement incorrect !\rUn code par défaut est attribué !");

// Each test puts a real NARDEX.INI in the test home, or leaves it out, and lets LoadWorkingContext
// or the main window read it. The results are then looked up in WC(), in the messages recorded by
// MsgBoxScript and on the disk. The fixture cleans the disk but does not reset WC(), which keeps
// its values from one load to the next.
class StartupTest : public ::testing::Test {
protected:
    // Cleaned before and after: a file left by another test would be read as this one's
    // configuration, and the other way round.
    void SetUp() override { clearHome(); }
    void TearDown() override { clearHome(); }

    // Empties the test home but keeps the folder itself. Tests that start several times call it
    // between two starts, because a load leaves folders and an ini file behind.
    static void clearHome() {
        QDir home(testHome());
        // NoDotAndDotDot matters here: with ".." in the list the loop would delete the parent
        // folder. Hidden adds the names that begin with a dot.
        const auto entries = home.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        for (const QFileInfo& e : entries) {
            // isDir() follows links, so a link to a folder has to be ruled out. It is then removed
            // as a file, and the folder it points to keeps its contents.
            if (e.isDir() && !e.isSymLink())
                QDir(e.absoluteFilePath()).removeRecursively();
            else
                QFile::remove(e.absoluteFilePath());
        }
    }

    // Writes the program NARDEX.INI with the given lines.
    static void writeIni(const QStringList& lines) {
        // Opening with WriteOnly empties the file first, so a second call replaces the earlier
        // lines instead of adding to them.
        QFile f(testHome() + QStringLiteral("NARDEX.INI"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The file is written in Latin-1 with Windows line ends, so an accented letter takes one
        // byte. The tests with accents depend on the reader accepting that.
        f.write(lines.join(QStringLiteral("\r\n")).toLatin1() + "\r\n");
    }

    // Readable and writable by its owner, by nobody else.
    static bool ownerOnly(const QString& file) {
        const auto p = QFile::permissions(file);
        const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
            QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
        // Mode 0600 passes and 0644 fails on its group read bit. The owner's execute bit is not
        // looked at, so 0700 would pass as well.
        return (p & QFileDevice::ReadOwner) && (p & QFileDevice::WriteOwner) && !(p & others);
    }

    static QString iniPath() { return testHome() + QStringLiteral("NARDEX.INI"); }
    static int thisYear() { return QDate::currentDate().year(); }
};

TEST_F(StartupTest, MissingIniGivesTheDefaultDossier) {
    MsgBoxScript box;
    ASSERT_EQ(LoadWorkingContext(), StartupResult::Ok);
    const WorkingContext& wc = WC();
    const QString year = QString::number(thisYear());
    EXPECT_TRUE(box.calls.empty());
    // The home path ends with a slash, and so does AppDir; the paths below are built by plain
    // concatenation.
    EXPECT_EQ(wc.AppDir, testHome());
    EXPECT_EQ(wc.DossierCode, "D01");
    EXPECT_EQ(wc.CompanyName, "Dossier - 1");
    EXPECT_EQ(wc.ExerciseYear, thisYear());
    EXPECT_EQ(wc.CurrentUserName, "MANAGER");
    EXPECT_EQ(wc.DatabaseFileName, "D01_NARDEX_" + year + ".FDB");
    EXPECT_EQ(wc.DossierSettingsDir, testHome() + "D01/");
    // Without a chosen data folder both folders are the same. DatabasePathRule shows
    // DossierDataDir moving to the data folder once one is set.
    EXPECT_EQ(wc.DossierDataDir, testHome() + "D01/");
    EXPECT_EQ(wc.DatabaseName, testHome() + "D01/D01_NARDEX_" + year + ".FDB");
    EXPECT_EQ(wc.DataPath, testHome());
    EXPECT_TRUE(QFileInfo(wc.DossierSettingsDir).isDir());
    // Embedded by default: its own temporary folder under the program folder.
    EXPECT_FALSE(wc.OptServerInstall);
    // The name with the double d is the embedded engine's; a server installation gets "firebird-"
    // with the same generation number.
    EXPECT_EQ(wc.DbProtocol, "firebirdd-2.5");
    EXPECT_EQ(wc.TempDir, testHome() + "Temp/");
    EXPECT_TRUE(QFileInfo(wc.TempDir).isDir());
    EXPECT_EQ(wc.DbUser, "SYSDBA");
    EXPECT_EQ(wc.DbPassword, "brawnvest");
    EXPECT_EQ(wc.UnitId, 255);
    // The address depends on the machine that runs the test, so it is compared with the helper's
    // answer and not with a fixed text.
    EXPECT_EQ(wc.WorkstationIP, LocalIPv4Address());
    EXPECT_FALSE(wc.WorkstationName.isEmpty());
    EXPECT_EQ(wc.AppVersion, QStringLiteral(NARDEX_VERSION));
}

TEST_F(StartupTest, DossierCodeCheck) {
    struct Case {
        const char* code;
        const char* expectedCode;
        // The name goes with the code: when the code is replaced, the company name in the file is
        // dropped for "Dossier - 1" as well.
        const char* expectedName;
        bool message;
    };
    // The code is cut to three characters before its number is checked: D123 becomes D12, whose
    // "12" is a number, so it is accepted without a message. DAB gives "AB" and falls back to D01.
    const Case cases[] = {
        {"D5X", "D01", "Dossier - 1", true}, // characters 2 and 3 are not a number
        {"X07", "X07", "Société X", false}, // the first character is not checked
        {"D12", "D12", "Société X", false},
        {"D123", "D12", "Société X", false}, // only the first three characters count
        {"D", "D01", "Dossier - 1", true},
        {"DAB", "D01", "Dossier - 1", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        clearHome();
        writeIni({"[PARAM]", QStringLiteral("CD_DOSSIER=") + c.code, "NOM_DOSSIER=Société X"});
        // A new script for each case, so that its calls hold the messages of this start alone.
        MsgBoxScript box;
        ASSERT_EQ(LoadWorkingContext(), StartupResult::Ok);
        EXPECT_EQ(WC().DossierCode, c.expectedCode);
        EXPECT_EQ(WC().CompanyName, QString::fromUtf8(c.expectedName));
        // The database name has to follow the corrected code and not the text in the file.
        EXPECT_EQ(WC().DatabaseFileName.left(3), c.expectedCode);
        if (c.message) {
            // ASSERT and not EXPECT, because the next line reads the first element, which an empty
            // list does not have.
            ASSERT_EQ(box.calls.size(), 1u);
            EXPECT_EQ(box.calls[0].text, kBadCode);
            EXPECT_EQ(box.calls[0].type, mtInformation);
        } else {
            EXPECT_TRUE(box.calls.empty());
        }
    }
}

TEST_F(StartupTest, YearUserAndOldYear) {
    writeIni({"[PARAM]", "EXER=1999", "USERID=AMINE", "CD_DOSSIER=D03"});
    MsgBoxScript box;
    ASSERT_EQ(LoadWorkingContext(), StartupResult::Ok);
    // 1999 is refused as too old and replaced by the current year without a message, while 2021
    // further down is kept.
    EXPECT_EQ(WC().ExerciseYear, thisYear());
    EXPECT_EQ(WC().CurrentUserName, "AMINE");
    EXPECT_TRUE(box.calls.empty());

    clearHome();
    writeIni({"[PARAM]", "EXER=2021", "CD_DOSSIER=D03"});
    ASSERT_EQ(LoadWorkingContext(), StartupResult::Ok);
    EXPECT_EQ(WC().ExerciseYear, 2021);
    EXPECT_EQ(WC().DatabaseName, testHome() + "D03/D03_NARDEX_2021.FDB");
}

TEST_F(StartupTest, ServerAddressOfThisWorkstationIsLocal) {
    // The blanks around the address must not prevent it from being recognised as this
    // workstation's own.
    writeIni({"[PARAM]", "IP_ADR= " + LocalIPv4Address() + " "});
    MsgBoxScript box;
    ASSERT_EQ(LoadWorkingContext(), StartupResult::Ok);
    EXPECT_EQ(WC().ServerAddress, "");
    ASSERT_TRUE(WriteParamSection());
    // The default "x" tells an empty key from a missing one: the key has to be there with nothing
    // in it.
    EXPECT_EQ(IniFile(iniPath()).ReadString("PARAM", "IP_ADR", "x"), "");
}

TEST_F(StartupTest, DatabasePathRule) {
    const QString work = testHome() + "data/"; // a folder whose root (/tmp) exists
    struct Case {
        const char* name;
        bool server;
        // Written to the file as given, backslashes or missing last slash included; the expected
        // paths show the form it takes once loaded.
        QString workDir;
        QString ipAdr;
        QString expectedName;
        QString expectedDataDir;
        QString expectedServer;
    };
    const QString local = testHome() + "D07/";
    // With a server and an address, the name is the address, a colon and the path, and the folder
    // is not checked from here. Without an address, or with the embedded engine, the root of the
    // folder must exist on this machine: work passes because of /tmp, while /nardex-no-such-root
    // and E: fall back to D07 in the program folder. An address without a work folder stays in
    // ServerAddress but does not enter the database name.
    const Case cases[] = {
        {"server, address and work folder", true, work, "192.168.0.17",
         "192.168.0.17:" + work + "D07/D07_NARDEX_2025.FDB", work + "D07/", "192.168.0.17"},
        {"server, stored backslashes", true, "\\srv\\nardex\\", "192.168.0.17",
         "192.168.0.17:/srv/nardex/D07/D07_NARDEX_2025.FDB", "/srv/nardex/D07/", "192.168.0.17"},
        {"server, work folder on this workstation", true, work, "", work + "D07/D07_NARDEX_2025.FDB", work + "D07/",
         ""},
        {"server, work folder without its last slash", true, testHome() + "data", "", work + "D07/D07_NARDEX_2025.FDB",
         work + "D07/", ""},
        {"server, root of the work folder missing", true, "/nardex-no-such-root/data/", "",
         local + "D07_NARDEX_2025.FDB", local, ""},
        {"server, drive letter of another system", true, "E:\\data\\", "", local + "D07_NARDEX_2025.FDB", local, ""},
        {"server, no work folder", true, "", "192.168.0.17", local + "D07_NARDEX_2025.FDB", local, "192.168.0.17"},
        // The embedded engine opens the chosen data folder too; an address means
        // nothing to it.
        {"embedded, chosen data folder", false, work, "", work + "D07/D07_NARDEX_2025.FDB", work + "D07/", ""},
        {"embedded, foreign address kept", false, work, "10.1.2.3", work + "D07/D07_NARDEX_2025.FDB", work + "D07/",
         "10.1.2.3"},
        {"embedded, root of the data folder missing", false, "/nardex-no-such-root/data/", "",
         local + "D07_NARDEX_2025.FDB", local, ""},
        {"embedded, no data folder", false, "", "", local + "D07_NARDEX_2025.FDB", local, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearHome();
        // DB_PATH holds another folder and the year 2024 on purpose: the database name must be
        // built again from the code, the year and the work folder, not taken from this key.
        writeIni({"[INSTALLATION]", QStringLiteral("SERVER_INSTALL=") + (c.server ? "1" : "0"), "[PARAM]",
                  "CD_DOSSIER=D07", "EXER=2025", "DB_WORKDIR=" + c.workDir, "IP_ADR=" + c.ipAdr,
                  "DB_PATH=C:\\old\\D07_NARDEX_2024.FDB"});
        MsgBoxScript box;
        ASSERT_EQ(LoadWorkingContext(), StartupResult::Ok);
        EXPECT_EQ(WC().DatabaseName, c.expectedName);
        EXPECT_EQ(WC().DossierDataDir, c.expectedDataDir);
        EXPECT_EQ(WC().ServerAddress, c.expectedServer);
        // The protocol depends on the kind of installation and not on the address: the embedded
        // case with a foreign address still gets the embedded one.
        EXPECT_EQ(WC().DbProtocol, c.server ? "firebird-2.5" : "firebirdd-2.5");
        if (c.expectedDataDir == local) {
            EXPECT_EQ(WC().DataPath, testHome());
        }
        // The user is told when the data folder is there but not reachable.
        const bool unreachable = (!c.server || c.ipAdr.isEmpty()) && !c.workDir.isEmpty() && c.expectedDataDir == local;
        // A message is due when three things hold: the folder is looked for on this machine, one
        // was configured, and the local one was used in its place. "server, no work folder" also
        // ends in the local folder, but nothing was configured, so nothing is said.
        if (unreachable) {
            ASSERT_EQ(box.calls.size(), 1u);
            EXPECT_EQ(box.calls[0].text,
                      "Le dossier des données " + StoredPath(c.workDir) +
                          " est inaccessible.\rLa base locale du dossier est utilisée.");
            EXPECT_EQ(box.calls[0].type, mtInformation);
        } else {
            EXPECT_TRUE(box.calls.empty());
        }
    }
}

// One start without the server's data folder must not turn the workstation
// into a local one for good: the configured folder is written back and tried
// again at the next start.
TEST_F(StartupTest, UnreachableDataFolderIsKept) {
    const QString remote = "/nardex-no-such-root/data/";
    writeIni({"[INSTALLATION]", "SERVER_INSTALL=1", "[PARAM]", "CD_DOSSIER=D02", "EXER=2025", "DB_WORKDIR=" + remote});
    // The second start reads what the first one wrote. Had the first written the local folder it
    // fell back to, the second would find that folder present and give no message.
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start);
        MsgBoxScript box;
        ASSERT_EQ(LoadWorkingContext(), StartupResult::Ok);
        EXPECT_EQ(WC().DatabaseName, testHome() + "D02/D02_NARDEX_2025.FDB");
        ASSERT_EQ(box.calls.size(), 1u);
        EXPECT_EQ(box.calls[0].text,
                  "Le dossier des données " + remote + " est inaccessible.\rLa base locale du dossier est utilisée.");
        ASSERT_TRUE(WriteParamSection());
        EXPECT_EQ(IniFile(iniPath()).ReadString("PARAM", "DB_WORKDIR"), remote);
    }
    // A folder chosen later in the session is the one written.
    WC().DataPath = testHome() + "data/";
    // During the fallback DataPath was the program folder and the configured path was written. Now
    // it names another folder, which therefore takes the place of the configured one.
    ASSERT_TRUE(WriteParamSection());
    EXPECT_EQ(IniFile(iniPath()).ReadString("PARAM", "DB_WORKDIR"), testHome() + "data/");
}

// The temporary folder of a server installation holds grid exports and the
// engine's sort files: it belongs to the user alone.
TEST_F(StartupTest, TemporaryFolderIsPrivateToTheUser) {
    const QByteArray oldTmp = qgetenv("TMPDIR");
    const QString sysTemp = testHome() + "systemp";
    ASSERT_TRUE(QDir().mkpath(sysTemp));
    // On Unix, Qt takes QDir::tempPath() from TMPDIR, so the next load works in this folder.
    qputenv("TMPDIR", sysTemp.toLocal8Bit());
    const passwd* pw = getpwuid(geteuid());
    ASSERT_NE(pw, nullptr);
    // The expected folder carries the login name of the effective user, so that users of one
    // machine do not share it.
    const QString mine = sysTemp + "/nardex-" + QString::fromLocal8Bit(pw->pw_name);
    // lstat looks at the entry itself and not at what a link points to. The mask keeps the setuid,
    // setgid and sticky bits as well, so 0700 means exactly that, and -1 for a missing entry
    // equals no mode.
    auto modeOf = [](const QString& path) {
        struct stat st {};
        if (lstat(QFile::encodeName(path).constData(), &st) != 0) return -1;
        return int(st.st_mode & 07777);
    };
    // With lstat a link fails the S_ISDIR test, even when it leads to a folder the user owns.
    auto ownedByMe = [](const QString& path) {
        struct stat st {};
        return lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid();
    };
    writeIni({"[INSTALLATION]", "SERVER_INSTALL=1"});

    // Created 0700.
    {
        MsgBoxScript box;
        ASSERT_EQ(LoadWorkingContext(), StartupResult::Ok);
        EXPECT_EQ(WC().TempDir, mine);
        EXPECT_EQ(modeOf(mine), 0700);
        EXPECT_TRUE(box.calls.empty());
    }
    // The user's own folder left open to others is closed again.
    {
        // Uses the folder created by the block above. As it belongs to the user it is kept under
        // its name and its mode is set back, unlike the cases below, where another folder is
        // taken.
        ASSERT_EQ(chmod(QFile::encodeName(mine).constData(), 0777), 0);
        ASSERT_EQ(LoadWorkingContext(), StartupResult::Ok);
        EXPECT_EQ(WC().TempDir, mine);
        EXPECT_EQ(modeOf(mine), 0700);
    }
    // Not a folder of the user's: a link, a file, someone else's folder.
    const QString elsewhere = sysTemp + "/elsewhere";
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    struct Case {
        const char* name;
        // Puts the obstacle in place of the folder and returns false when it cannot, in which case
        // the loop skips the case.
        std::function<bool()> plant;
    };
    const Case cases[] = {
        {"link", [&] { return QFile::link(elsewhere, mine); }},
        {"file",
         [&] {
             QFile f(mine);
             return f.open(QIODevice::WriteOnly);
         }},
        {"someone else's folder",
         [&] {
             // Giving a folder to another user needs root. The user is tested first, so for anyone
             // else the chain stops before mkdir and leaves nothing behind.
             return geteuid() == 0 && QDir().mkdir(mine) &&
                 chown(QFile::encodeName(mine).constData(), 65534, 65534) == 0;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Two calls, because the obstacle of the case before may be a folder, which the first
        // removes, or a file or link, which the second does.
        QDir(mine).removeRecursively();
        QFile::remove(mine);
        if (!c.plant()) continue; // another user's folder needs the administrator
        ASSERT_EQ(LoadWorkingContext(), StartupResult::Ok);
        const QString temp = WC().TempDir;
        EXPECT_NE(temp, mine);
        // The replacement keeps the usual name and adds a dash and a suffix, so it is still
        // recognisable as this user's.
        EXPECT_TRUE(temp.startsWith(mine + "-")) << temp.toStdString();
        EXPECT_TRUE(ownedByMe(temp));
        EXPECT_EQ(modeOf(temp), 0700);
        // Nothing may have been written through the link into the folder it points to.
        EXPECT_TRUE(QDir(elsewhere).isEmpty());
        QDir(temp).removeRecursively();
    }
    QFile::remove(mine);
    QDir(mine).removeRecursively();
    // A null value means the variable was not set, which differs from set but empty. Left as it
    // is, TMPDIR would send later tests of the same process to a folder that TearDown deletes.
    if (oldTmp.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", oldTmp);
}

TEST_F(StartupTest, ParamSectionWrittenBack) {
    // The values to be corrected stand beside a key and a section that WriteParamSection does not
    // own, so one write shows both what is replaced and what is left alone.
    writeIni({"; réglages du poste", "[PARAM]", "CD_DOSSIER=D5X", "NOM_DOSSIER=Ancien", "EXER=1990", "SERVER=srv1",
              "[SLD_EMB]", "NO=27"});
    MsgBoxScript box;
    ASSERT_EQ(LoadWorkingContext(), StartupResult::Ok);
    // Changed after the load, so the written USERID must come from the context in memory and not
    // from the file.
    WC().CurrentUserName = QStringLiteral("KARIM");
    ASSERT_TRUE(WriteParamSection());

    IniFile ini(iniPath());
    // The corrected values are the ones written: D5X became D01 and took the company name with it,
    // and 1990 became the current year.
    EXPECT_EQ(ini.ReadString("PARAM", "CD_DOSSIER"), "D01");
    EXPECT_EQ(ini.ReadString("PARAM", "NOM_DOSSIER"), "Dossier - 1");
    EXPECT_EQ(ini.ReadInteger("PARAM", "EXER"), thisYear());
    EXPECT_EQ(ini.ReadString("PARAM", "USERID"), "KARIM");
    EXPECT_EQ(ini.ReadString("PARAM", "DB_WORKDIR"), testHome());
    EXPECT_EQ(ini.ReadString("PARAM", "IP_ADR", "x"), "");
    EXPECT_EQ(ini.ReadString("PARAM", "DB_PATH"), WC().DatabaseName);
    // The rest of the file stays as it was.
    EXPECT_EQ(ini.ReadString("PARAM", "SERVER"), "srv1");
    EXPECT_EQ(ini.ReadInteger("SLD_EMB", "NO"), 27);
    EXPECT_TRUE(ownerOnly(iniPath()));

    // Read again, the written values give the same context.
    const QString name = WC().DatabaseName;
    // The file now names the program folder as its data folder, where it had no such key before.
    // The second load therefore goes through the chosen-folder rule and must still arrive at the
    // same database.
    ASSERT_EQ(LoadWorkingContext(), StartupResult::Ok);
    EXPECT_EQ(WC().DatabaseName, name);
    EXPECT_EQ(WC().CurrentUserName, "KARIM");
}

TEST_F(StartupTest, InstallationSectionCreatedPrivate) {
    writeIni({"[PARAM]", "CD_DOSSIER=D02"});
    // The file is first made readable by everyone, so the check below shows that loading tightens
    // an existing file and not just a new one.
    QFile::setPermissions(
        iniPath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    MsgBoxScript box;
    ASSERT_EQ(LoadWorkingContext(), StartupResult::Ok);

    IniFile ini(iniPath());
    ASSERT_TRUE(ini.SectionExists("INSTALLATION"));
    EXPECT_EQ(ini.ReadString("INSTALLATION", "SERVER_INSTALL"), "0");
    EXPECT_EQ(ini.ReadString("INSTALLATION", "ENGINE"), "2.5");
    EXPECT_EQ(ini.ReadString("INSTALLATION", "UNIT_ID"), "255");
    EXPECT_EQ(ini.ReadString("INSTALLATION", "DB_USER"), "SYSDBA");
    EXPECT_EQ(ini.ReadString("INSTALLATION", "DB_PASSWORD"), "brawnvest");
    // Only the presence of this key is checked, not its value.
    EXPECT_TRUE(ini.ValueExists("INSTALLATION", "PROGRAM_PASSWORD"));
    // Adding the new section must not disturb the one that was already there.
    EXPECT_EQ(ini.ReadString("PARAM", "CD_DOSSIER"), "D02");
    EXPECT_TRUE(ownerOnly(iniPath()));
    EXPECT_TRUE(box.calls.empty());

    // Without any file, the file is created 0600 as well.
    clearHome();
    // The other way into the same rule: with no file to tighten, the permissions have to be right
    // from its creation.
    ASSERT_EQ(LoadWorkingContext(), StartupResult::Ok);
    EXPECT_TRUE(ownerOnly(iniPath()));
}

TEST_F(StartupTest, InstallationSettingsRead) {
    writeIni({"[INSTALLATION]", "SERVER_INSTALL=1", "ENGINE=2.0", "TARVO=1", "UNIT_ID=12",
              "UNIT_NAME=Magasin central de la rue des Frères Bouadou - Bir Mourad Raïs", "COMPANY_STATUT=SARL QUOREL",
              "QUOREL_LAYOUTS=1", "PROGRAM_PASSWORD=$salt$hash", "DB_USER=NARDEX", "DB_PASSWORD=s3cret"});
    MsgBoxScript box;
    ASSERT_EQ(LoadWorkingContext(), StartupResult::Ok);
    const WorkingContext& wc = WC();
    EXPECT_TRUE(wc.OptServerInstall);
    EXPECT_EQ(wc.EngineGeneration, "2.0");
    EXPECT_EQ(wc.DbProtocol, "firebird-2.0");
    EXPECT_TRUE(wc.OptTarvo);
    EXPECT_EQ(wc.UnitId, 12);
    // The name in the file has 62 characters and is cut to 40, counted in characters and not in
    // bytes.
    EXPECT_EQ(wc.UnitName.size(), 40);
    EXPECT_EQ(wc.CompanyStatut, "SARL QUOREL");
    EXPECT_TRUE(wc.OptQuorelLayouts);
    // The value is taken as it stands, dollar signs included.
    EXPECT_EQ(wc.ProgramPassword, "$salt$hash");
    EXPECT_EQ(wc.DbUser, "NARDEX");
    EXPECT_EQ(wc.DbPassword, "s3cret");
    // A server installation keeps the workstation's temporary folder and writes no firebird.conf.
    EXPECT_TRUE(wc.TempDir.startsWith(QDir(QDir::tempPath()).absoluteFilePath("nardex-")));
    EXPECT_FALSE(QFile::exists(testHome() + "firebird.conf"));
    EXPECT_FALSE(QFile::exists(testHome() + "Temp"));

    // The first argument chooses the server or embedded name, the second the generation. A
    // generation of 3.0 is not carried over: it gives 2.5.
    EXPECT_EQ(DbProtocolFor(false, "2.0"), "firebirdd-2.0");
    EXPECT_EQ(DbProtocolFor(true, "3.0"), "firebird-2.5");
}

TEST_F(StartupTest, FirebirdConfForTheEmbeddedEngine) {
    MsgBoxScript box;
    ASSERT_EQ(LoadWorkingContext(), StartupResult::Ok);
    const QString conf = testHome() + "firebird.conf";
    ASSERT_TRUE(QFile::exists(conf));
    // The file is laid out like an ini file with one section named #FB, so the same reader can
    // check its keys.
    IniFile ini(conf);
    const QString root = FirebirdRootDirectory();
    ASSERT_FALSE(root.isEmpty());
    // Both sides go through absolutePath(), so a last slash on one of them cannot make equal
    // folders look different.
    EXPECT_NE(QDir(root).absolutePath(), QDir(testHome()).absolutePath());
    EXPECT_TRUE(QFileInfo(root).isDir());
    EXPECT_EQ(ini.ReadString("#FB", "RootDirectory"), root);
    EXPECT_EQ(ini.ReadString("#FB", "TempDirectories"), testHome() + "Temp/");
    // The raw bytes are read as well, because IniFile would not show what comes before the section
    // line or which line ends were used.
    QFile f(conf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().startsWith("[#FB]\r\n"));
    // The engine is never sent to the program folder for its files.
    EXPECT_NE(QDir(qEnvironmentVariable("FIREBIRD")).absolutePath(), QDir(testHome()).absolutePath());
}

TEST_F(StartupTest, FoldersThatCannotBeCreated) {
    // A file where the dossier folder should be: message, and the rest is skipped.
    {
        writeIni({"[PARAM]", "CD_DOSSIER=D04"});
        // A plain file with the folder's name makes the creation fail for root too, whom a
        // read-only folder would not stop.
        QFile blocker(testHome() + "D04");
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        MsgBoxScript box;
        EXPECT_EQ(LoadWorkingContext(), StartupResult::Incomplete);
        ASSERT_EQ(box.calls.size(), 1u);
        EXPECT_EQ(box.calls[0].text, "Impossible de créer le dossier : " + testHome() + "D04/\r");
        EXPECT_EQ(box.calls[0].type, mtError);
        // firebird.conf is written after the folders are made, so its absence shows that the load
        // stopped at the failed one.
        EXPECT_FALSE(QFile::exists(testHome() + "firebird.conf"));
    }
    // A file where the embedded engine's temporary folder should be.
    {
        // Removes the blocker and the ini of the block above, so this start uses the default
        // dossier and reaches the next step.
        clearHome();
        QFile blocker(testHome() + "Temp");
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        MsgBoxScript box;
        EXPECT_EQ(LoadWorkingContext(), StartupResult::Incomplete);
        ASSERT_EQ(box.calls.size(), 1u);
        // This text says "répertoire" where the one above says "dossier", which tells the two
        // failing steps apart.
        EXPECT_EQ(box.calls[0].text, "Impossible de créer le répertoire : " + testHome() + "Temp/\r");
        EXPECT_FALSE(QFile::exists(testHome() + "firebird.conf"));
    }
    // No temporary folder on the workstation: the program must end.
    {
        clearHome();
        const QByteArray oldTmp = qgetenv("TMPDIR");
        const QString notADir = testHome() + "not-a-folder";
        QFile blocker(notADir);
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // There is no ini at this point, so the installation is embedded. It will keep its files
        // under the program folder, yet a workstation without a usable temporary folder still ends
        // the program.
        qputenv("TMPDIR", notADir.toLocal8Bit());
        MsgBoxScript box;
        // The result is kept and TMPDIR restored before any check, because a failing ASSERT leaves
        // the test at once and would leave the variable changed for the tests after it.
        const StartupResult r = LoadWorkingContext();
        if (oldTmp.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", oldTmp);
        EXPECT_EQ(r, StartupResult::Fatal);
        ASSERT_EQ(box.calls.size(), 1u);
        EXPECT_EQ(box.calls[0].text, "Impossible de créer le dossier temporaire !\rNardex va s'arrêter.");
    }
}

TEST_F(StartupTest, StoredPathsAndVersion) {
    EXPECT_EQ(StoredPath("C:\\Nardex\\D01\\D01_NARDEX_2021.FDB"), "C:/Nardex/D01/D01_NARDEX_2021.FDB");
    EXPECT_EQ(DossierDatabaseFileName("D01", 2021), "D01_NARDEX_2021.FDB");

    // The test program itself serves as the file with a known version, the one it was built with.
    const QString self = QCoreApplication::applicationFilePath();
    const QStringList parts = QString(NARDEX_VERSION).split('.');
    // The lines below index the parts, so their number is settled first.
    ASSERT_EQ(parts.size(), 4);
    EXPECT_EQ(FileVersionText(self, "%d.%d.%d.%d"), NARDEX_VERSION);
    EXPECT_EQ(FileVersionText(self, "v%d.%d (%d) 100%%"), "v" + parts[0] + "." + parts[1] + " (" + parts[2] + ") 100%");
    EXPECT_EQ(FileVersionText(self, "%d.%d.%d.%d.%d.%s"), NARDEX_VERSION + QString("..%s"));
    EXPECT_EQ(FileVersionText(testHome() + "no-such-file.exe", "%d.%d.%d.%d"), "");
    writeIni({"[PARAM]"});
    // A file that exists but carries no version gives the same empty text as a missing one.
    EXPECT_EQ(FileVersionText(iniPath(), "%d.%d.%d.%d"), "");
}

TEST_F(StartupTest, MainWindowLoadsTheContext) {
    writeIni({"[INSTALLATION]", "COMPANY_STATUT=EURL TALVE", "[PARAM]", "CD_DOSSIER=D09"});
    // Declared before the window, because the window loads the context while it is being built and
    // a message could already come up then.
    MsgBoxScript box;
    // The test makes no call to LoadWorkingContext itself: the constructor does the loading and
    // leaves the result in StartupStatus.
    TfrmMain frm;
    EXPECT_EQ(frm.StartupStatus, StartupResult::Ok);
    EXPECT_EQ(frm.windowTitle(), "Gestion Commerciale");
    EXPECT_NE(frm.MdiArea, nullptr);
    EXPECT_EQ(WC().DossierCode, "D09");
    EXPECT_EQ(findControl<QLabel>(&frm, "lClient")->text(), "EURL TALVE");
    ASSERT_NE(frm.StatusPanel(5), nullptr);
    EXPECT_EQ(frm.StatusPanel(5)->text(), "MONO");
    // Panels are numbered from 0, so the count is the first number past the end and has to give
    // null.
    EXPECT_EQ(frm.StatusPanel(TfrmMain::StatusPanelCount), nullptr);
}

} // namespace
