#pragma once
// The backup offered when the program closes: a gbak backup of the open year
// database into one of ten rotating files of a folder named after the weekday,
// under the dossier's settings folder.
#include <QDate>
#include <QDialog>
#include <QString>

class QLabel;
class QProgressBar;

// The slot (0 to 9) the next backup of `folder` goes into: the first of 0 to 9
// whose file is missing; when all ten exist, the first of 1 to 9 whose file is
// older than slot 0's, else slot 0 (so the slots are reused in turn).
int ChooseBackupSlot(const QString& folder, const QString& dossierCode, int year, const QString& extension);
// DossierCode + "_NARDEX_" + year + "_" + slot + extension.
QString BackupSlotName(const QString& dossierCode, int year, int slot, const QString& extension);
// The weekday folder of `day`: DossierSettingsDir + "Lundi/" (and so on).
QString WeekdayBackupFolder(const QDate& day);

class TfrmAutoSave : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAutoSave(QWidget* parent = nullptr);

    QLabel* lPbar = nullptr; // "Sauvegarde en cours... Patientez"
    QProgressBar* pBar = nullptr;
    // The file the last DoBackup wrote (empty when none).
    QString LastFile;

    // Runs the whole backup; true when the backup file was written. A failure
    // has been told to the user when it returns false.
    bool DoBackup();
};

// What the main window runs on "Oui" to "Voulez-vous faire une sauvegarde ?":
// shows the progress window, makes the backup, frees the window.
bool RunExitBackup(QWidget* mainWindow);
