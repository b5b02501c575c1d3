#pragma once
// Backup of the open year database into a file, and restore of such a file over
// it, through the engine's own tool gbak.
//
// gbak runs as a child process started with an argument list; the database user
// and password reach it through its environment only (ISC_USER, ISC_PASSWORD).
// The shared connection is closed while it runs and opened again afterwards,
// whatever happened. A backup is written under a temporary name and takes its
// final name only when gbak succeeded and left a file that is not empty, and
// its digest (SHA-256) goes into a companion file beside it. A restore checks
// that digest before anything else: a file that no longer matches it is refused,
// one without a companion (made elsewhere) is restored only when the user
// accepts that it cannot be checked. A restore asks one question only, once the
// file is chosen: it names the dossier, the year and the backup's date (and
// says when the file cannot be checked). The restore goes into a new file beside
// the database, which replaces the live one only once it has been opened and
// checked; the replaced file stays beside it under a dated name until the user
// deletes it.
#include <QDate>
#include <QDialog>
#include <QString>
#include <QStringList>

class QFileDialog;
class QLabel;
class QProgressBar;
class QPushButton;
class QStatusBar;

// The gbak program: "gbak" in the program folder when it stands there, else the
// one found on the PATH (Debian's firebird3.0-utils puts it in /usr/bin). Empty
// when there is none.
QString GbakProgram();

// The name of a backup made on `day`: DossierCode + "_NARDEX_" + year + "_" +
// yyyyMMdd, then "_" + the unit on two digits when the unit taken as a signed
// byte is above 0 (255 is no unit), and ".Fbk".
QString BackupFileName(const QString& dossierCode, int year, const QDate& day, int unitId);

// The folder where the open dossier's backups are made and looked for: the
// folder its last backup from the window went to, when it is still there,
// else the dossier's settings folder (which holds the weekday folders of the
// backups made at closing). The file dialogs open there, never in the folder
// another dossier used last.
QString DossierBackupFolder();

// The day a backup was made, as its name says it (BackupFileName), else the
// file's last change; with the time when the file's last change is that day.
QString BackupDateText(const QString& backupFile);

// The companion file that holds a backup's digest: the backup's name +
// ".sha256", one line "<64 hex digits>  <file name>" (the form sha256sum reads).
QString BackupDigestFile(const QString& backupFile);

// The SHA-256 digest of a file's bytes, in lower-case hex; empty when the file
// cannot be read.
QString FileSha256(const QString& file);

// What one gbak run gave.
struct GbakResult {
    bool started = false; // the process could be started
    bool crashed = false; // it ended by a signal
    int exitCode = -1;
    QStringList lastLines; // the last lines of its output (standard output and errors)
    QString startError; // why it could not be started
    bool succeeded() const { return started && !crashed && exitCode == 0; }
};

class TfrmSaveRestore : public QDialog {
    Q_OBJECT
public:
    enum class Mode { Save, Restore };

    explicit TfrmSaveRestore(QWidget* parent = nullptr);
    ~TfrmSaveRestore() override;

    // "Sauvegarde" with btnSave shown, or "Restaure" with btnRestore shown.
    void SetMode(Mode mode);
    Mode CurrentMode() const { return m_mode; }

    QPushButton* btnSave = nullptr; // "&Sauvegarder"
    QPushButton* btnRestore = nullptr; // "&Restaurer"
    QPushButton* btnClose = nullptr; // "Fermer"
    QStatusBar* stBar = nullptr;
    QProgressBar* pBar = nullptr; // inside the status bar, hidden between runs
    // Whether gbak can be found (looked up when the window is created).
    bool GbakPresent = false;
    // A successful backup says so (the window); the exit backup stays quiet.
    bool ReportSuccess = true;
    // Message of the last failed backup or restore (empty after a success).
    QString LastFailure;
    // Where the last restore put the database it replaced (empty when none).
    QString KeptDatabase;

    // The one gbak runner: gbak <switches> <source> <target>, the shared
    // connection closed meanwhile and opened again afterwards (unless the
    // caller already holds it closed). Every run is added to the log.
    GbakResult RunGbak(const QStringList& switches, const QString& source, const QString& target);
    // Backs the open database up into `file`. True when the file now holds the
    // new backup; a failure is shown and leaves an earlier `file` as it was.
    bool BackupTo(const QString& file);
    // Checks the file against its digest and that nobody else works on the
    // database, asks once (naming the dossier and the backup's date, and
    // saying so when the file has no digest), then restores `file` over the
    // open database. True when the restored database is the live one and is open
    // (the replaced one kept as KeptDatabase); otherwise the live database is
    // exactly as it was.
    bool RestoreFrom(const QString& file);
    // Zip archives: no such backup format on this system; both say so.
    void ZipBackup();
    void ZipRestore();

    void btnSaveClick();
    void btnRestoreClick();

    // The log of the gbak runs (the last runs only, readable by its owner).
    static QString LogFilePath();
    // How many runs the log keeps.
    static constexpr int kLogRuns = 10;

Q_SIGNALS:
    // The gbak child has started (its process id).
    void GbakStarted(qint64 pid);

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    bool checkRight(const QString& item);
    // The file matches its companion digest (`checked` true), or has none
    // (`checked` false). A mismatch has been refused with its message.
    bool checkDigest(const QString& file, bool& checked);
    bool othersConnected(QString& who);
    void showProgress(int maximum, int steps);
    void endProgress();
    Mode m_mode = Mode::Save;
};
