#pragma once
// The login dialog: user code, password and the day's date. Ends with OK (1)
// once a user is logged in (the session values of WC() are set), else Cancel
// (after "Annuler", Escape or the third wrong password): the caller then ends the
// program.
#include <QDateTime>
#include <QDialog>
#include <functional>

class QLabel;
class QLineEdit;
class DateField;
class QPushButton;
class QStatusBar;

// The first run of a dossier created by this start: asks the company's name
// and makes it the dossier's name (FDOS, the dossier list, the session), in
// place of the default "Dossier - 1". Cancel or an empty name keeps the default;
// a name that cannot be stored is asked again.
void NameNewDossier(QWidget* parent);
// The characters of a company name typed (FDOS.NOM, as the company window).
inline constexpr int kCompanyNameLength = 35;

class TfrmPassWord : public QDialog {
    Q_OBJECT
public:
    explicit TfrmPassWord(QWidget* parent = nullptr);
    ~TfrmPassWord() override;

    // Controls (objectNames as the member names).
    QLabel* lToday = nullptr; // "Nous sommes le " + date
    DateField* dtpDate = nullptr; // the day's date the user confirms
    QLabel* lNB = nullptr; // "N.B : Veuillez  vérifier la date du jour SVP."
    QLineEdit* edUser = nullptr; // user code, upper case
    QLineEdit* edPassWord = nullptr; // password, masked
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;
    QStatusBar* StatusBar1 = nullptr;

    // Checks a code and a password; sets IsSupervisor / IsAdministrator and the
    // session user values of a matching T_USERS row.
    bool CheckCredentials(const QString& user, const QString& password);
    // Wrong passwords typed since the dialog opened.
    int FailedAttempts = 0;
    // Where the server's clock is read (the database's CURRENT_TIMESTAMP when
    // empty); tests put another clock here.
    std::function<QDateTime()> ServerClock;

    // Shown when the year has no user although it was not created by this
    // start: the login is refused to all but the supervisor, who is then
    // offered to create the first account.
    static QString NoUsersMessage();
    // Asked at each supervisor login while the supervisor's password is the
    // one the program is delivered with.
    static QString BuiltInSupervisorMessage();
    // Asked of the supervisor who logs in to a year without users.
    static QString NoUsersFirstAccountQuestion();

    void btnOkClick();
    void btnCancelClick();

protected:
    void showEvent(QShowEvent* e) override;
    void reject() override;
    // Any end but OK leaves nobody logged on, also one that skips reject()
    // (the dialogs a signal or a forced log-off ends): closing the database
    // then records no log-off for the user whose code was typed.
    void done(int r) override;

private:
    void prepare();
    void prepareFirstRun();
    void fillLogin();
    void focusPassword();
    void offerSupervisorPasswordChange();
    bool createFirstAccount();
    bool m_prepared = false;
    bool m_blocked = false;
    bool m_noUsers = false;
};
