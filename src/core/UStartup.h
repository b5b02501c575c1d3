#pragma once
// Start-up of the program: fills the working context (folders, dossier, year,
// database file and connection string, workstation, installation settings) from
// the program folder's NARDEX.INI and the environment. No window is needed: the
// main window's creation runs LoadWorkingContext, tests call it directly.
#include <QString>

class IniFile;

enum class StartupResult {
    Ok, // the working context is complete
    Incomplete, // a folder could not be created: the message was shown, the rest skipped
    Fatal // no temporary folder: the message was shown, the program must end
};

// The program folder with a trailing "/": the folder of the executable, or the
// folder named by the environment variable NARDEX_HOME.
QString ProgramDir();

// The program's NARDEX.INI in ProgramDir() (an existing file whose name differs
// only in case is taken as it is).
QString ProgramIniFile();

// The open dossier's NARDEX.INI, in WC().DossierSettingsDir.
QString DossierIniFile();

// Reads a path stored in an INI file: "\" separators are read as "/".
QString StoredPath(const QString& path);

// True when characters 2 and 3 of the dossier code form a number not above 99
// (the first character is not checked).
bool IsValidDossierCode(const QString& code);

// Database file name of a dossier and year: "D01_NARDEX_2021.FDB".
QString DossierDatabaseFileName(const QString& dossierCode, int year);

// The connection string of another year of the open dossier, by the rule that
// names the open year's (its data folder, its server address): the open
// database's name with the other year's file name.
QString YearDatabaseName(int year);

// Fills WC() as the main window's creation does: program and temporary folders,
// installation settings, [PARAM] of the program NARDEX.INI with its checks, the
// workstation, the dossier settings folder, firebird.conf for the embedded
// engine and the database path. Messages go through MsgBox.
StartupResult LoadWorkingContext();

// The [INSTALLATION] section of the program NARDEX.INI into WC(); missing keys
// are written with their defaults so an installer can edit them, and the file is
// kept readable by its owner only.
void LoadInstallationSettings(IniFile& ini);

// "firebird-2.5", "firebird-2.0", "firebirdd-2.5" or "firebirdd-2.0".
QString DbProtocolFor(bool serverInstall, const QString& engineGeneration);

// Works out DatabaseFileName, DossierDataDir and DatabaseName (and DataPath when
// the local rule applies) from WC()'s dossier, year, data path and server
// address. Also used when the dossier or the year changes. True when the data
// folder of a server installation is not reachable here and the local dossier
// folder stands in for it.
bool ApplyDatabasePathRule();

// The workstation's temporary folder for a server installation: the system's
// temporary folder + "/nardex-" + the user's name, created readable by its owner
// only. One that exists but is not a folder of this user is not used: a new
// folder of this user's own takes its place. Empty when none can be created.
QString UserTempDir();

// Writes firebird.conf in the program folder for the embedded engine. The file
// names the engine's own root folder (the embedded engine is the system's) and
// the temporary folder. False when it cannot be written.
bool WriteFirebirdConf();

// Creates every missing folder of the path readable, writable and searchable by
// its owner only (0700), whatever the process's umask; folders that already
// exist are left as they are. True when the path is a folder afterwards.
bool MakePrivateDir(const QString& path);

// Gives a year database the program created (first start, next year, restore)
// the mode 0600, as every other file of the dossier: the embedded engine works
// as its owner. A file owned by another account (a server's) is left alone.
void MakeDatabaseFileMode(const QString& fileName);

// Takes every right of the group and of others out of the process's file
// creation mask, so nothing the program creates is open to other users whatever
// umask it was started with (database files are then given their group on
// purpose). Never loosens the mask.
void TightenFileCreationMask();

// The embedded engine's root folder as the client library sees it.
QString FirebirdRootDirectory();

// Writes DB_WORKDIR, IP_ADR, DB_PATH, EXER, USERID, CD_DOSSIER and NOM_DOSSIER
// back to [PARAM] of the program NARDEX.INI. While the local dossier folder stands
// in for the configured data folder, DB_WORKDIR keeps the configured one. False
// when the file cannot be written.
bool WriteParamSection();

// The folder the dossier's backups from the backup window last went to (the
// dossier settings' [SAUVEGARDE] DOSSIER); empty when none is stored.
QString StoredBackupFolder();
// Remembers `folder` as the dossier's last backup folder.
void RememberBackupFolder(const QString& folder);

// Removes what killed writers of the open dossier left behind, in every folder
// the program writes them to: the partial files ("….partiel-<pid>") of a
// backup, an exit backup or a private file whose process no longer runs (in
// the database's folder, the settings folder and its weekday backup folders,
// the last backup folder, the temporary folder, the folder of a backup that
// did not end, and `alsoIn` when given), and the working file of a
// year build ("<year>.FDB.tmp") that no program is building any more (its
// build lock unheld): such a file was never a year anybody worked in. A live
// writer's file, of this program or of another, stays. The number removed.
int RemoveKilledWritersLeftovers(const QString& alsoIn = QString());
// Notes `folder` as the folder of a backup under way (the dossier settings'
// [SAUVEGARDE] EN_COURS), so that what a killed backup left there goes at the
// next start, in that folder too; an empty folder forgets it.
void NoteBackupUnderWay(const QString& folder);
