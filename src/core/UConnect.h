#pragma once
// Pointing the program at another database: the connection dialog (local or
// server, data folder, dossier, year, with a connection test) and the dossier
// switch. Both work on a copy of the working context's path values and change
// the working context only once the new database is open; a failed attempt puts
// the program back on the database it was on.
#include <QDialog>
#include <QString>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;
class QToolButton;

// What a change of database asks of the main window. The main window fills
// these when it is created; without one (tests, tools) they do nothing and the
// login counts as given.
struct MainWindowHooks {
    std::function<void()> SetMenusForConnection; // the full session when connected, else the reduced menu
    std::function<void()> StartSession; // settings, login, rights, company identity
    std::function<bool()> Login; // the login dialog alone; false when it was cancelled
    std::function<void()> RefreshStatus; // lDossier, lClient, lExer, status panels, users' items
    std::function<void()> EndProgram; // the user gave the session up
    // Set for the next login only (the session start takes it and clears it):
    // when that login is cancelled it runs instead of ending the program, and
    // the program goes on when it answers true (the dossier switch puts the
    // previous dossier back this way).
    std::function<bool()> LoginCancelled;
};
MainWindowHooks& MainHooks();

// The path values of the working context that a change of dossier, year or
// server rewrites, kept so that a failed change can be undone.
struct ConnectionContext {
    QString DataPath, ServerAddress, DatabaseName, DatabaseFileName, DossierCode, CompanyName, DossierSettingsDir,
        DossierDataDir;
    int ExerciseYear = 0;
    bool WasConnected = false;

    static ConnectionContext Capture();
    void Restore() const;
};

// Closes the shared connection and opens the one the working context now
// names (creating and seeding a missing local year). On failure the saved
// context comes back and, when the program was connected before, the previous
// database is opened again and the user's log-on recorded again. Returns
// whether the new database is open; error receives the engine's message.
bool ReopenOrRestore(const ConnectionContext& previous, QString* error = nullptr);

// Records the current user's log-on again after a reconnection (nothing before
// a login). Failures are ignored: the session goes on.
void LogOnAgain();

// Shows the information window with the text for about ms milliseconds (the
// pause is skipped when no screen shows it).
void ShowTimedInformation(const QString& text, int ms);

// "Impossible de se connecter à la base de données :\rBase de données : " + name,
// with the engine's message on a line of its own when there is one.
QString ConnectFailureMessage(const QString& databaseName, const QString& error = QString());

// Said when a failed change could not put the program back on its database
// either: the program is no longer connected.
QString NoLongerConnectedMessage();

// After a failed change of database: when the previous database could not be
// opened again, the main window gets its reduced menu.
void MenusAfterFailedChange();

// Financial years the program accepts: from 2000 to the current year + 1.
constexpr int FirstAcceptedYear = 2000;
int LastAcceptedYear();
bool IsAcceptedYear(int year);
QString YearOutOfRangeMessage(); // "L'exercice doit être compris entre 2000 et ... !"

// Before a local year database that does not exist is created: asks the user
// (Yes/No). True when the database exists, is on a server, or the user said Yes.
bool ConfirmDatabaseCreation(const QString& databaseName, const QString& dossierCode, int year);

// The dossier switch: the program moves to another dossier of the same data
// folder, server and year. Returns true when the new dossier's database is open;
// otherwise the program stays on the dossier it was on and the reason was shown.
bool SwitchDossier(const QString& code, const QString& name);

// Main-window commands.
void ConnectButtonClick(QWidget* owner); // "Connexion" without a connection
void ConnectionMenuClick(QWidget* owner); // "Outils" / "Connexion"
void SelectDossierClick(QWidget* owner); // dossier button, "Sélectionner un &Dossier"

class TfrmConnect : public QDialog {
    Q_OBJECT
public:
    explicit TfrmConnect(QWidget* parent = nullptr);

    QComboBox* cmbServer = nullptr;
    QLabel* lMonoposte = nullptr;
    QLabel* lAdrIP = nullptr;
    QLineEdit* edAdrIP = nullptr;
    QLineEdit* edPath = nullptr;
    QToolButton* btnPath = nullptr;
    QComboBox* cmbDossier = nullptr;
    QComboBox* cmbExer = nullptr;
    QPushButton* btnTest = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;
    QStatusBar* StatusBar = nullptr;

    void btnTestClick();
    void btnOkClick();
    void btnPathClick();

    // What the fields name (the dialog's path rule); valid is false when a field
    // is missing (the message was shown).
    struct Target {
        bool valid = false;
        bool remote = false;
        QString address, dataPath, dossier, dossierDataDir, fileName, databaseName;
        int year = 0;
    };
    Target FieldsTarget();

    void done(int r) override;

private:
    void FormShow();
    void FieldChanged();
    bool m_closed = false;
};
