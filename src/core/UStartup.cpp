#include "core/UStartup.h"
#include <QCoreApplication>
#include <QDebug>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPalette>
#include <firebird/Interface.h>
#include <cerrno>
#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include "ui/UMsgBox.h"
#include "core/global.h"
#include "core/WorkingContext.h"
#include "platform/FileLock.h"
#include "platform/FileVersion.h"
#include "platform/Format.h"
#include "platform/HostInfo.h"
#include "platform/IniFile.h"
#include "platform/SafeFiles.h"
#include "platform/UserFolders.h"

namespace {

bool ensureDir(const QString& path) { return MakePrivateDir(path); }

QString withTrailingSlash(const QString& path) {
    if (path.isEmpty() || path.endsWith(QLatin1Char('/'))) return path;
    return path + QLatin1Char('/');
}

// The "drive" of a local path is its top-level folder ("/srv" of "/srv/nardex/").
// A relative path, or a drive letter kept from another system ("E:/data/"),
// has none.
bool topLevelRootExists(const QString& path) {
    if (!path.startsWith(QLatin1Char('/'))) return false;
    const QString clean = QDir::cleanPath(path);
    const int slash = clean.indexOf(QLatin1Char('/'), 1);
    const QString top = slash < 0 ? clean : clean.left(slash);
    return QFileInfo(top).isDir();
}

void useLocalDossierFolder() {
    WorkingContext& wc = WC();
    wc.DataPath = wc.AppDir;
    wc.DossierDataDir = wc.DossierSettingsDir;
    wc.DatabaseName = wc.DossierSettingsDir + wc.DatabaseFileName;
}

} // namespace

bool MakePrivateDir(const QString& path) {
    if (path.isEmpty()) return false;
    if (QFileInfo(path).isDir()) return true;
    const QString clean = QDir::cleanPath(QDir(path).absolutePath());
    // From the top: each missing folder is made with 0700 and set to it again,
    // since the umask may only take bits away and a stricter one would leave
    // the owner without rights.
    const QStringList parts = clean.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString current;
    for (const QString& part : parts) {
        current += QLatin1Char('/') + part;
        if (QFileInfo(current).isDir()) continue;
        const QByteArray native = QFile::encodeName(current);
        if (mkdir(native.constData(), 0700) != 0) {
            if (errno != EEXIST || !QFileInfo(current).isDir()) return false;
            continue;
        }
        chmod(native.constData(), 0700);
    }
    return QFileInfo(clean).isDir();
}

void MakeDatabaseFileMode(const QString& fileName) {
    // A file a server created (its owner is the server's account) is the
    // server's to keep; one this program created is its owner's only.
    struct stat st {};
    if (lstat(QFile::encodeName(fileName).constData(), &st) != 0 || st.st_uid != geteuid()) return;
    MakeOwnerOnly(fileName);
}

void TightenFileCreationMask() {
    const mode_t current = umask(0077);
    umask(current | 0077);
}

QString UserTempDir() { return UserTempFolder(); }

QString ProgramDir() {
    const QString home = qEnvironmentVariable("NARDEX_HOME");
    if (!home.trimmed().isEmpty()) return withTrailingSlash(QDir(home).absolutePath());
    return withTrailingSlash(QCoreApplication::applicationDirPath());
}

QString ProgramIniFile() {
    const QString dirName = ProgramDir();
    const QString exact = dirName + QStringLiteral("NARDEX.INI");
    if (QFileInfo::exists(exact)) return exact;
    const QStringList found = QDir(dirName).entryList({QStringLiteral("nardex.ini")}, QDir::Files);
    for (const QString& name : found)
        if (name.compare(QStringLiteral("NARDEX.INI"), Qt::CaseInsensitive) == 0) return dirName + name;
    return exact;
}

QString DossierIniFile() { return WC().DossierSettingsDir + QStringLiteral("NARDEX.INI"); }

QString StoredPath(const QString& path) {
    QString p = path;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return p;
}

bool IsValidDossierCode(const QString& code) {
    // Characters 2 and 3 must be a number (as IsNumber reads one) not above 99.
    const QString digits = code.mid(1, 2);
    return IsNumber(digits) && digits.trimmed().toDouble() <= 99;
}

QString DossierDatabaseFileName(const QString& dossierCode, int year) {
    return dossierCode + QStringLiteral("_NARDEX_") + QString::number(year) + QStringLiteral(".FDB");
}

QString YearDatabaseName(int year) {
    const WorkingContext& wc = WC();
    const QString file = DossierDatabaseFileName(wc.DossierCode, year);
    const QString current = wc.DatabaseName;
    if (!wc.DatabaseFileName.isEmpty() && current.endsWith(wc.DatabaseFileName))
        return current.left(current.size() - wc.DatabaseFileName.size()) + file;
    const QString folder = wc.DossierDataDir + file;
    return wc.ServerAddress.trimmed().isEmpty() ? folder : wc.ServerAddress + QLatin1Char(':') + folder;
}

QString DbProtocolFor(bool serverInstall, const QString& engineGeneration) {
    const QString gen = engineGeneration == QLatin1String("2.0") ? QStringLiteral("2.0") : QStringLiteral("2.5");
    return (serverInstall ? QStringLiteral("firebird-") : QStringLiteral("firebirdd-")) + gen;
}

void LoadInstallationSettings(IniFile& ini) { WC().installation().Load(ini); }

bool ApplyDatabasePathRule() {
    WorkingContext& wc = WC();
    wc.DatabaseFileName = DossierDatabaseFileName(wc.DossierCode, wc.ExerciseYear);
    wc.DossierSettingsDir = wc.AppDir + wc.DossierCode + QLatin1Char('/');
    wc.DataPath = withTrailingSlash(StoredPath(wc.DataPath));

    // A data folder chosen in the connection dialog (or set by the installer) is
    // used at every start, by the embedded engine as by a server installation.
    if (!wc.DataPath.isEmpty()) {
        wc.DossierDataDir = wc.DataPath + wc.DossierCode + QLatin1Char('/');
        if (wc.OptServerInstall && !wc.ServerAddress.isEmpty()) {
            // The path is the server's: nothing to check on this workstation.
            wc.DatabaseName = wc.ServerAddress + QLatin1Char(':') + wc.DossierDataDir + wc.DatabaseFileName;
            return false;
        }
        if (topLevelRootExists(wc.DossierDataDir)) {
            wc.DatabaseName = wc.DossierDataDir + wc.DatabaseFileName;
            return false;
        }
        // The data folder's root is missing here: use the local dossier folder.
        useLocalDossierFolder();
        return true;
    }
    useLocalDossierFolder();
    return false;
}

QString FirebirdRootDirectory() {
    Firebird::IMaster* master = Firebird::fb_get_master_interface();
    if (!master) return QString();
    Firebird::IConfigManager* cfg = master->getConfigManager();
    if (!cfg) return QString();
    const char* root = cfg->getRootDirectory();
    return root ? QString::fromLocal8Bit(root) : QString();
}

bool WriteFirebirdConf() {
    const WorkingContext& wc = WC();
    IniFile conf(wc.AppDir + QStringLiteral("firebird.conf"));
    // The embedded engine is the system's own: the file keeps it on its own root,
    // plugins and messages, and only gives it the temporary folder.
    bool ok = conf.WriteString(QStringLiteral("#FB"), QStringLiteral("RootDirectory"), FirebirdRootDirectory());
    ok = conf.WriteString(QStringLiteral("#FB"), QStringLiteral("TempDirectories"), wc.TempDir) && ok;
    MakeOwnerOnly(conf.fileName());
    return ok;
}

StartupResult LoadWorkingContext() {
    WorkingContext& wc = WC();
    const int currentYear = QDate::currentDate().year();

    TightenFileCreationMask();
    wc.AppDir = ProgramDir();
    wc.AppVersion = FileVersionText(QCoreApplication::applicationFilePath(), QStringLiteral("%d.%d.%d.%d"));

    // Temporary folder of the workstation, private to the user: grid exports and
    // the engine's sort files land there.
    const QString temp = UserTempDir();
    if (temp.isEmpty()) {
        InfoBox(QStringLiteral("Impossible de créer le dossier temporaire !\rNardex va s'arrêter."));
        return StartupResult::Fatal;
    }
    wc.TempDir = temp;

    // Installation settings.
    IniFile ini(ProgramIniFile());
    LoadInstallationSettings(ini);
    wc.ForcedClose = false;
    wc.EditPurchasePrice = true;
    wc.DbProtocol = DbProtocolFor(wc.OptServerInstall, wc.EngineGeneration);
    wc.GridFieldNames.clear();
    wc.GridFieldTitles.clear();
    wc.ReadOnlyColor = QColor(0xF2, 0xF2, 0xF2);
    wc.EditableColor = qobject_cast<QGuiApplication*>(QCoreApplication::instance())
        ? QGuiApplication::palette().color(QPalette::Base)
        : QColor(Qt::white);

    // [PARAM] of the program NARDEX.INI.
    wc.place().LoadFromIni(ini, currentYear);
    wc.session().LoadFromIni(ini);

    if (!IsValidDossierCode(wc.DossierCode)) {
        wc.DossierCode = QStringLiteral("D01");
        wc.CompanyName = QStringLiteral("Dossier - 1");
        InfoBox(QStringLiteral("Le code dossier est anormalement incorrect !\rUn code par défaut est attribué !"));
    }
    // A year the dates cannot hold is taken like an old one.
    if (wc.ExerciseYear < 2000 || wc.ExerciseYear > 9999) wc.ExerciseYear = currentYear;
    wc.DatabaseFileName = DossierDatabaseFileName(wc.DossierCode, wc.ExerciseYear);

    wc.WorkstationIP = LocalIPv4Address();
    wc.WorkstationName = LocalHostName();

    wc.DossierSettingsDir = wc.AppDir + wc.DossierCode + QLatin1Char('/');
    if (!ensureDir(wc.DossierSettingsDir)) {
        ErrorBox(QStringLiteral("Impossible de créer le dossier : ") + wc.DossierSettingsDir + QLatin1Char('\r'));
        return StartupResult::Incomplete;
    }

    if (!wc.OptServerInstall) {
        wc.TempDir = wc.AppDir + QStringLiteral("Temp/");
        if (!ensureDir(wc.TempDir)) {
            ErrorBox(QStringLiteral("Impossible de créer le répertoire : ") + wc.TempDir + QLatin1Char('\r'));
            return StartupResult::Incomplete;
        }
        WriteFirebirdConf();
    }

    if (wc.ServerAddress == wc.WorkstationIP) wc.ServerAddress.clear();
    const QString configured = wc.DataPath;
    if (ApplyDatabasePathRule())
        InfoBox(QStringLiteral("Le dossier des données ") + configured +
                QStringLiteral(" est inaccessible.\rLa base locale du dossier est utilisée."));
    wc.ShowRunningTotalOn = true;
    return StartupResult::Ok;
}

bool WriteParamSection() {
    IniFile ini(ProgramIniFile());
    const bool placeOk = WC().place().SaveToIni(ini);
    return WC().session().SaveToIni(ini) && placeOk;
}

namespace {
// Where the dossier settings keep the folder of the last backup.
const QString kBackupSection = QStringLiteral("SAUVEGARDE");
const QString kBackupFolderKey = QStringLiteral("DOSSIER");
} // namespace

QString StoredBackupFolder() {
    if (WC().DossierSettingsDir.isEmpty()) return QString();
    const IniFile ini(DossierIniFile());
    return StoredPath(ini.ReadString(kBackupSection, kBackupFolderKey).trimmed());
}

void RememberBackupFolder(const QString& folder) {
    if (WC().DossierSettingsDir.isEmpty() || folder.isEmpty()) return;
    IniFile ini(DossierIniFile());
    ini.WriteString(kBackupSection, kBackupFolderKey, QDir(folder).absolutePath());
}

namespace {
// The folder of a backup under way: its partial stands there until it ends.
const QString kBackupUnderWayKey = QStringLiteral("EN_COURS");
} // namespace

void NoteBackupUnderWay(const QString& folder) {
    if (WC().DossierSettingsDir.isEmpty()) return;
    IniFile ini(DossierIniFile());
    if (folder.isEmpty())
        ini.DeleteKey(kBackupSection, kBackupUnderWayKey);
    else
        ini.WriteString(kBackupSection, kBackupUnderWayKey, QDir(folder).absolutePath());
}

int RemoveKilledWritersLeftovers(const QString& alsoIn) {
    const WorkingContext& wc = WC();
    QStringList folders;
    const auto add = [&folders](const QString& folder) {
        if (folder.trimmed().isEmpty() || !QFileInfo(folder).isDir()) return;
        const QString path = QFileInfo(folder).canonicalFilePath();
        if (!path.isEmpty() && !folders.contains(path)) folders << path;
    };
    const bool local = wc.ServerAddress.trimmed().isEmpty();
    const QString databaseFolder =
        local && !wc.DatabaseName.isEmpty() ? QFileInfo(wc.DatabaseName).absolutePath() : QString();
    add(databaseFolder);
    add(wc.DossierSettingsDir);
    // The exit backups' weekday folders ("Lundi"...) of the settings folder.
    if (!wc.DossierSettingsDir.isEmpty())
        for (int day = 1; day <= 7; ++day) add(QDir(wc.DossierSettingsDir).filePath(DayNames[day]));
    add(StoredBackupFolder());
    // The session's temporary folder (gbak's listing, exports and sheets
    // written there).
    add(wc.TempDir);
    // The folder of a backup that did not end (killed before it was
    // remembered as the last backup's folder).
    const QString underWay = wc.DossierSettingsDir.isEmpty()
        ? QString()
        : StoredPath(IniFile(DossierIniFile()).ReadString(kBackupSection, kBackupUnderWayKey).trimmed());
    add(underWay);
    add(alsoIn);

    int removed = 0;
    for (const QString& folder : folders) removed += RemoveLeftPartialsIn(folder);
    // Forgotten once nothing of a backup is left there (a backup of a program
    // still running keeps its partial, and the folder stays noted).
    if (!underWay.isEmpty() &&
        QDir(underWay).entryList({QStringLiteral("*.partiel-*")}, QDir::Files | QDir::Hidden).isEmpty())
        NoteBackupUnderWay(QString());

    // A year built under its working name by a program that was killed: the
    // build lock beside the year's name is no longer held by anyone.
    if (!databaseFolder.isEmpty()) {
        const QDir dir(databaseFolder);
        for (const QString& name : dir.entryList({QStringLiteral("*.tmp")}, QDir::Files | QDir::Hidden)) {
            const QString year = name.left(name.size() - 4);
            if (!year.endsWith(QLatin1String(".FDB"), Qt::CaseInsensitive)) continue;
            const QString lock = dir.filePath(year + QStringLiteral(".lock"));
            if (FileLock::IsHeld(lock)) continue;
            if (QFile::remove(dir.filePath(name))) {
                ++removed;
                qWarning().noquote() << "Création d'exercice interrompue : fichier de travail retiré :"
                                     << dir.filePath(name);
            }
        }
    }
    return removed;
}
