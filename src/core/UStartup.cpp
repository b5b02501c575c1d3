#include "core/UStartup.h"
#include <QCoreApplication>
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
#include "platform/FileVersion.h"
#include "platform/HostInfo.h"
#include "platform/IniFile.h"

namespace {

const QString kParam = QStringLiteral("PARAM");
const QString kInstall = QStringLiteral("INSTALLATION");

bool ensureDir(const QString& path) {
    if (QFileInfo(path).isDir()) return true;
    return QDir().mkpath(path) && QFileInfo(path).isDir();
}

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

const QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

void makeOwnerOnly(const QString& fileName) {
    if (!QFile::exists(fileName)) return;
    QFileDevice::Permissions p = QFile::permissions(fileName);
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
        QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    if (p & others) QFile::setPermissions(fileName, kOwnerOnly);
}

void useLocalDossierFolder() {
    WorkingContext& wc = WC();
    wc.DataPath = wc.AppDir;
    wc.DossierDataDir = wc.DossierSettingsDir;
    wc.DatabaseName = wc.DossierSettingsDir + wc.DatabaseFileName;
}

QString currentUserName() {
    if (const passwd* pw = getpwuid(geteuid()); pw && pw->pw_name && *pw->pw_name)
        return QString::fromLocal8Bit(pw->pw_name);
    return QString::number(geteuid());
}

// A real folder (not a link) owned by this user, made private if it was not.
bool isOwnFolder(const QString& path) {
    struct stat st {};
    if (lstat(QFile::encodeName(path).constData(), &st) != 0) return false;
    if (!S_ISDIR(st.st_mode) || st.st_uid != geteuid()) return false;
    if ((st.st_mode & 0777) != 0700 && chmod(QFile::encodeName(path).constData(), 0700) != 0) return false;
    return true;
}

} // namespace

QString UserTempDir() {
    const QString base = QDir(QDir::tempPath()).absolutePath();
    const QString path = base + QStringLiteral("/nardex-") + currentUserName();
    const QByteArray native = QFile::encodeName(path);
    if (mkdir(native.constData(), 0700) == 0 || errno == EEXIST) {
        if (isOwnFolder(path)) return path;
    }
    // Missing and not creatable, or someone else's: a new folder of our own.
    QByteArray pattern = native + "-XXXXXX";
    if (mkdtemp(pattern.data())) return QFile::decodeName(pattern);
    return QString();
}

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

QString DbProtocolFor(bool serverInstall, const QString& engineGeneration) {
    const QString gen = engineGeneration == QLatin1String("2.0") ? QStringLiteral("2.0") : QStringLiteral("2.5");
    return (serverInstall ? QStringLiteral("firebird-") : QStringLiteral("firebirdd-")) + gen;
}

void LoadInstallationSettings(IniFile& ini) {
    ini.setPrivate(true);
    // Missing keys are written with their defaults so an installer finds them.
    const std::pair<const char*, const char*> defaults[] = {
        {"SERVER_INSTALL", "0"},      {"ENGINE", "2.5"},        {"TARVO", "0"},
        {"UNIT_ID", "255"},           {"UNIT_NAME", ""},        {"COMPANY_STATUT", ""},
        {"QUOREL_LAYOUTS", "0"},      {"PROGRAM_PASSWORD", ""}, {"DB_USER", "SYSDBA"},
        {"DB_PASSWORD", "brawnvest"},
    };
    for (const auto& [key, value] : defaults)
        if (!ini.ValueExists(kInstall, QLatin1String(key)))
            ini.WriteString(kInstall, QLatin1String(key), QLatin1String(value));
    makeOwnerOnly(ini.fileName());

    WorkingContext& wc = WC();
    wc.OptServerInstall = ini.ReadBool(kInstall, QStringLiteral("SERVER_INSTALL"), false);
    wc.EngineGeneration = ini.ReadString(kInstall, QStringLiteral("ENGINE")).trimmed() == QLatin1String("2.0")
        ? QStringLiteral("2.0")
        : QStringLiteral("2.5");
    wc.OptTarvo = ini.ReadBool(kInstall, QStringLiteral("TARVO"), false);
    wc.UnitId = ini.ReadInteger(kInstall, QStringLiteral("UNIT_ID"), 255);
    if (wc.UnitId < 0 || wc.UnitId > 255) wc.UnitId = 255;
    wc.UnitName = ini.ReadString(kInstall, QStringLiteral("UNIT_NAME")).left(40);
    wc.CompanyStatut = ini.ReadString(kInstall, QStringLiteral("COMPANY_STATUT"));
    wc.OptQuorelLayouts = ini.ReadBool(kInstall, QStringLiteral("QUOREL_LAYOUTS"), false);
    wc.ProgramPassword = ini.ReadString(kInstall, QStringLiteral("PROGRAM_PASSWORD"));
    wc.DbUser = ini.ReadString(kInstall, QStringLiteral("DB_USER"), QStringLiteral("SYSDBA"));
    if (wc.DbUser.trimmed().isEmpty()) wc.DbUser = QStringLiteral("SYSDBA");
    wc.DbPassword = ini.ReadString(kInstall, QStringLiteral("DB_PASSWORD"), QStringLiteral("brawnvest"));
}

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
    return ok;
}

StartupResult LoadWorkingContext() {
    WorkingContext& wc = WC();
    const int currentYear = QDate::currentDate().year();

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
    wc.DataPath = StoredPath(ini.ReadString(kParam, QStringLiteral("DB_WORKDIR")));
    wc.ConfiguredDataPath = wc.DataPath;
    wc.ServerAddress = ini.ReadString(kParam, QStringLiteral("IP_ADR")).trimmed();
    wc.DatabaseName = StoredPath(ini.ReadString(kParam, QStringLiteral("DB_PATH")));
    wc.DossierCode = ini.ReadString(kParam, QStringLiteral("CD_DOSSIER"), QStringLiteral("D01")).left(3);
    wc.CompanyName = ini.ReadString(kParam, QStringLiteral("NOM_DOSSIER"), QStringLiteral("Dossier - 1"));
    wc.ExerciseYear = ini.ReadInteger(kParam, QStringLiteral("EXER"), currentYear);
    wc.CurrentUserName = ini.ReadString(kParam, QStringLiteral("USERID"), QStringLiteral("MANAGER"));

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
    const WorkingContext& wc = WC();
    IniFile ini(ProgramIniFile());
    // The file also holds the installation's secrets.
    ini.setPrivate(true);
    // The local dossier folder only stands in for the configured data folder
    // while this one is not reachable: the next start tries it again.
    const bool standIn = !wc.ConfiguredDataPath.isEmpty() && wc.DataPath == wc.AppDir;
    bool ok = ini.WriteString(kParam, QStringLiteral("DB_WORKDIR"), standIn ? wc.ConfiguredDataPath : wc.DataPath);
    ok = ini.WriteString(kParam, QStringLiteral("IP_ADR"), wc.ServerAddress) && ok;
    ok = ini.WriteString(kParam, QStringLiteral("DB_PATH"), wc.DatabaseName) && ok;
    ok = ini.WriteInteger(kParam, QStringLiteral("EXER"), wc.ExerciseYear) && ok;
    ok = ini.WriteString(kParam, QStringLiteral("USERID"), wc.CurrentUserName) && ok;
    ok = ini.WriteString(kParam, QStringLiteral("CD_DOSSIER"), wc.DossierCode) && ok;
    ok = ini.WriteString(kParam, QStringLiteral("NOM_DOSSIER"), wc.CompanyName) && ok;
    return ok;
}
