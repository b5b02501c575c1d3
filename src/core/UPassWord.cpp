#include "core/UPassWord.h"
#include <QApplication>
#include "ui/DateField.h"
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <algorithm>
#include <QVBoxLayout>
#include "core/UChangePassWord.h"
#include "core/UDM.h"
#include "core/UDossier.h"
#include "core/UDossierList.h"
#include "ui/UInputQuery.h"
#include "ui/UEditHelpers.h"
#include "ui/UFormHelpers.h"
#include "ui/UMsgBox.h"
#include "ui/Modal.h"
#include "core/USession.h"
#include "core/UStartup.h"
#include "core/WorkingContext.h"
#include "core/global.h"
#include "fb/Query.h"
#include "platform/Busy.h"

namespace {

// A status panel that always shows its whole text: the panel is widened to it.
class WholeTextPanel : public QLabel {
public:
    WholeTextPanel(QWidget* parent, int width) : QLabel(parent), m_width(width) {}
    QSize minimumSizeHint() const override {
        const int textWidth = fontMetrics().horizontalAdvance(text()) + 2 * margin() + 8;
        return QSize(std::max(m_width, textWidth), QLabel::minimumSizeHint().height());
    }
    QSize sizeHint() const override { return minimumSizeHint(); }

private:
    int m_width;
};

// A status panel for a long text (a database path): the middle of the text
// gives way when room is short, and the tooltip holds the whole text.
class ElidedPanel : public QLabel {
public:
    ElidedPanel(QWidget* parent, int width) : QLabel(parent), m_width(width) {}
    void setFullText(const QString& text) {
        m_full = text;
        setToolTip(text);
        updateGeometry();
        refresh();
    }
    QString fullText() const { return m_full; }
    QSize minimumSizeHint() const override { return QSize(m_width, QLabel::minimumSizeHint().height()); }
    QSize sizeHint() const override {
        return QSize(std::max(m_width, fontMetrics().horizontalAdvance(m_full) + 2 * margin() + 8),
                     QLabel::sizeHint().height());
    }

protected:
    void resizeEvent(QResizeEvent* e) override {
        QLabel::resizeEvent(e);
        refresh();
    }

private:
    void refresh() {
        setText(fontMetrics().elidedText(m_full, Qt::ElideMiddle, std::max(0, contentsRect().width() - 4)));
    }
    QString m_full;
    int m_width;
};

QLabel* statusPanel(QStatusBar* bar, const char* name, int width) {
    auto* l = new WholeTextPanel(bar, width);
    l->setObjectName(QString::fromLatin1(name));
    bar->addWidget(l);
    return l;
}

// The server's own clock (never moved by a date chosen at an earlier login).
QDateTime serverClock(fb::Connection& c) {
    fb::Query q(c, QStringLiteral("SELECT CAST('NOW' AS TIMESTAMP) AS FB_DATE FROM RDB$DATABASE"));
    q.Open();
    return q.FieldByName(QStringLiteral("FB_DATE")).AsDateTime();
}

} // namespace

TfrmPassWord::TfrmPassWord(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmPassWord"));
    setWindowTitle(WC().OptServerInstall ? QStringLiteral("Mot de passe - NT") : QStringLiteral("Mot de passe - MN"));

    auto* lay = new QVBoxLayout(this);
    lToday = new QLabel(this);
    lToday->setObjectName(QStringLiteral("lToday"));
    lay->addWidget(lToday);

    auto* form = new QFormLayout;
    dtpDate = DateEdit(this, "dtpDate", QDate());
    edUser = UpperEdit(this, "edUser", 15);
    edPassWord = PasswordEdit(this, "edPassWord");
    form->addRow(QStringLiteral("Date : "), dtpDate);
    form->addRow(QStringLiteral("Utilisateur : "), edUser);
    form->addRow(QStringLiteral("Mot de passe : "), edPassWord);
    lay->addLayout(form);

    lNB = new QLabel(QStringLiteral("N.B : Veuillez  vérifier la date du jour SVP."), this);
    lNB->setObjectName(QStringLiteral("lNB"));
    lay->addWidget(lNB);

    lay->addLayout(OkCancelRow(this, btnOk, btnCancel));

    StatusBar1 = FormStatusBar(this);
    statusPanel(StatusBar1, "pnlDate", 75);
    statusPanel(StatusBar1, "pnlExer", 40);
    statusPanel(StatusBar1, "pnlVersion", 80);
    auto* database = new ElidedPanel(StatusBar1, 120);
    database->setObjectName(QStringLiteral("pnlDatabase"));
    StatusBar1->addWidget(database, 1);
    lay->addWidget(StatusBar1);
    setMinimumWidth(520);

    connect(btnOk, &QPushButton::clicked, this, [this] { RunAction([this] { btnOkClick(); }); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
}

TfrmPassWord::~TfrmPassWord() = default;

void TfrmPassWord::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (m_prepared) return;
    m_prepared = true;
    RunAction([this] { prepare(); });
}

void NameNewDossier(QWidget* parent) {
    WorkingContext& wc = WC();
    // The name goes into FDOS.NOM; the company window takes 35 characters of
    // it, and so does this question. A name that cannot be stored is asked
    // again, with what was typed, until it is stored or the user gives up.
    QString name;
    for (;;) {
        if (!InputQuery(QStringLiteral("Nouveau dossier"), QStringLiteral("Nom de votre société"), name, parent,
                        kCompanyNameLength))
            return;
        name = name.trimmed();
        if (name.isEmpty()) return;
        fb::Connection& c = DM()->NARDEX;
        bool saved = false;
        const bool ran = RunAction([&] {
            saved = DM()->WriteStep([&] {
                fb::Query q(c, QStringLiteral("UPDATE FDOS SET NOM=:NOM"));
                q.ParamByName(QStringLiteral("NOM")).AsString(name);
                if (q.ExecSQL() > 0) return;
                // A dossier without its company row yet gets one.
                fb::Query ins(c, QStringLiteral("INSERT INTO FDOS (NOM, STATUT) VALUES (:NOM, :STATUT)"));
                ins.ParamByName(QStringLiteral("NOM")).AsString(name);
                ins.ParamByName(QStringLiteral("STATUT")).AsString(wc.CompanyStatut);
                ins.ExecSQL();
            });
        });
        if (ran && saved) break;
    }
    wc.CompanyName = name;
    if (!RewriteDossierList(wc.DossierCode, name))
        ErrorBox(QStringLiteral("Impossible d'écrire la liste des dossiers : ") + DossierListFileName());
    LoadCompanyIdentity(DM()->NARDEX);
}

void TfrmPassWord::prepare() {
    // Whatever the first start's questions meet, the login is filled as at
    // every start: today's date, the user, the status bar.
    try {
        // A supervisor's password an installer wrote that no field can take
        // is said, never left for a login that cannot pass.
        const QString refused = SupervisorSettingRefusal();
        if (!refused.isEmpty()) ErrorBox(refused);
        prepareFirstRun();
    } catch (...) {
        fillLogin();
        throw;
    }
    fillLogin();
}

void TfrmPassWord::prepareFirstRun() {
    WorkingContext& wc = WC();
    m_blocked = false;
    m_noUsers = false;
    FailedAttempts = 0;

    if (DM() && wc.DbConnected) {
        fb::Connection& c = DM()->NARDEX;
        EnsureUserPasswordColumn(c);
        bool empty = false;
        {
            fb::Query q(c, QStringLiteral("SELECT FIRST 1 USER_ID FROM T_USERS"));
            q.Open();
            empty = q.Eof();
        }
        // A new dossier whose first account was never stored (its first start
        // ended at the question) is asked again, at every start until it is.
        const bool firstAccount = empty && (DM()->NewDatabaseThisStart || FirstAccountPending(c));
        if (c.InTransaction()) c.Commit();
        if (empty && !firstAccount) {
            // A year that had users and has none now (emptied, or damaged):
            // nobody is offered to choose MANAGER's password here; only the
            // supervisor may still come in.
            m_noUsers = true;
            InfoBox(NoUsersMessage());
            wc.CurrentUserName = QStringLiteral("MANAGER");
        } else if (empty) {
            // First run of a dossier this start has just created: MANAGER is
            // created with the password the supervisor chooses now, never with
            // an empty one.
            createFirstAccount();
            wc.CurrentUserName = QStringLiteral("MANAGER");
        }
    }
}

// MANAGER created with the password the supervisor chooses in the first
// run's box. The supervisor's password chosen there is stored first: a
// dossier whose MANAGER is stored never keeps the delivered one unnoticed.
// Not stored, MANAGER is asked again at the next start.
bool TfrmPassWord::createFirstAccount() {
    fb::Connection& c = DM()->NARDEX;
    TfrmChangePassWord dlg(this);
    dlg.SetFirstRun(true);
    bool chosen = ShowModal(&dlg) == mrOk && !dlg.NewPassword.isEmpty();
    if (chosen && !dlg.NewSupervisorPassword.isEmpty() && !SetSupervisorPassword(dlg.NewSupervisorPassword)) {
        ErrorBox(TfrmChangePassWord::SupervisorNotKeptMessage());
        chosen = false;
    }
    if (!chosen) return false;
    const QString pw = dlg.NewPassword;
    const bool ok = DM()->WriteStep([&] {
        const int id = NewUserId();
        fb::Query ins(c,
                      QStringLiteral("INSERT INTO T_USERS (ID_USER, NOM, PRENOM, USER_ID, PW, ACCESS, TYPE_USER, "
                                     "IS_BLOQUED) VALUES (:ID_USER, :NOM, :PRENOM, :USER_ID, :PW, :ACCESS, "
                                     ":TYPE_USER, :IS_BLOQUED)"));
        ins.ParamByName(QStringLiteral("ID_USER")).AsInteger(id);
        ins.ParamByName(QStringLiteral("NOM")).AsString(QStringLiteral("ADMIN"));
        ins.ParamByName(QStringLiteral("PRENOM")).AsString(QStringLiteral("ADMIN"));
        ins.ParamByName(QStringLiteral("USER_ID")).AsString(QStringLiteral("MANAGER"));
        ins.ParamByName(QStringLiteral("PW")).AsString(QString());
        ins.ParamByName(QStringLiteral("ACCESS")).AsInteger(9);
        ins.ParamByName(QStringLiteral("TYPE_USER")).AsInteger(0);
        ins.ParamByName(QStringLiteral("IS_BLOQUED")).AsInteger(0);
        ins.ExecSQL();
        StoreUserPassword(c, id, pw);
        FirstAccountStored(c);
    });
    if (ok) NameNewDossier(this);
    return ok;
}

QString TfrmPassWord::NoUsersFirstAccountQuestion() {
    return QStringLiteral(
        "Aucun utilisateur n'est enregistré dans cet exercice (un dossier importé ou copié sans ses "
        "utilisateurs).\rCréer maintenant le compte MANAGER avec le mot de passe de votre choix ?");
}

void TfrmPassWord::fillLogin() {
    WorkingContext& wc = WC();
    const QDate today = SessionToday();
    lToday->setText(QStringLiteral("Nous sommes le ") + FormatDate(today));
    dtpDate->setDate(today);
    const QString user = wc.CurrentUserName.trimmed();
    edUser->setText(user.isEmpty() ? QStringLiteral("MANAGER") : user);
    edPassWord->clear();

    StatusBar1->findChild<QLabel*>(QStringLiteral("pnlDate"))->setText(FormatDate(today));
    StatusBar1->findChild<QLabel*>(QStringLiteral("pnlExer"))->setText(QString::number(wc.ExerciseYear));
    StatusBar1->findChild<QLabel*>(QStringLiteral("pnlVersion"))->setText(QStringLiteral("Nardex ") + wc.AppVersion);
    static_cast<ElidedPanel*>(StatusBar1->findChild<QLabel*>(QStringLiteral("pnlDatabase")))
        ->setFullText(wc.DatabaseName);
    focusPassword();
}

void TfrmPassWord::focusPassword() {
    edPassWord->setFocus();
    edPassWord->selectAll();
}

bool TfrmPassWord::CheckCredentials(const QString& user, const QString& password) {
    BusyCursor busy;
    WorkingContext& wc = WC();
    wc.IsSupervisor = false;
    wc.IsAdministrator = false;
    m_blocked = false;
    const QString code = user.trimmed().toUpper();
    const QString pw = password.trimmed().toUpper();

    if (code == QLatin1String("MANAGER") && CheckSupervisorPassword(pw)) {
        wc.IsSupervisor = true;
        // The supervisor has no T_USERS row: nothing of the user logged in
        // before (an earlier login, a change of year) may stay, or forced
        // log-off requests and log-off records would hit that user.
        wc.CurrentUserId = -1;
        wc.CurrentUserType = WorkingContext().CurrentUserType;
        wc.CurrentUserLastName.clear();
        wc.CurrentUserFirstName.clear();
        return true;
    }
    if (!DM() || !wc.DbConnected) return false;
    const UserCheck u = CheckUserPassword(DM()->NARDEX, code, pw);
    if (!u.passed) return false;
    wc.CurrentUserId = u.id;
    wc.CurrentUserType = u.type;
    wc.CurrentUserLastName = u.lastName;
    wc.CurrentUserFirstName = u.firstName;
    m_blocked = u.blocked;
    wc.IsAdministrator = u.type == 0;
    return true;
}

void TfrmPassWord::btnOkClick() {
    WorkingContext& wc = WC();
    // The day is read as typed, through the field's check, before anything
    // else: a day that does not exist opens no session (it was made the
    // month's last day) and costs no password attempt.
    const std::optional<QDate> typedDay = CheckedDate(dtpDate);
    if (!typedDay) return;
    wc.CurrentUserName = edUser->text().trimmed().toUpper();
    QDateTime server = QDateTime::currentDateTime();
    if (ServerClock)
        server = ServerClock();
    else if (DM() && wc.DbConnected)
        server = serverClock(DM()->NARDEX);

    if (!CheckCredentials(wc.CurrentUserName, edPassWord->text())) {
        InfoBox(m_noUsers ? NoUsersMessage() : QStringLiteral("Combinaison Utilisateur et Mot de Passe incorrecte !"));
        ++FailedAttempts;
        if (FailedAttempts > 2) {
            wc.CurrentUserId = -1;
            done(mrCancel);
            return;
        }
        focusPassword();
        return;
    }

    // The workstation clock is left alone: a date other than the server's
    // becomes the session's "today". The server's clock and the workstation's
    // may disagree, so each gets its own offset to the chosen date.
    const QDate chosen = *typedDay;
    // Everything the session dates takes this day: a day outside the year
    // worked in is a question, never taken silently.
    if (wc.ExerciseYear > 0 && chosen.year() != wc.ExerciseYear &&
        MsgBox(QStringLiteral("La date du %1 est hors de l'exercice %2.\rOuvrir la session à cette date ?")
                   .arg(FormatDate(chosen))
                   .arg(wc.ExerciseYear),
               mtConfirmation, mbYesNo) != mrYes) {
        wc.IsSupervisor = false;
        wc.IsAdministrator = false;
        dtpDate->setFocus();
        return;
    }
    wc.SessionDayOffset = int(server.date().daysTo(chosen));
    wc.WorkstationDayOffset = int(QDate::currentDate().daysTo(chosen));

    if (wc.IsSupervisor) offerSupervisorPasswordChange();
    // A year without users (brought from elsewhere without them): the
    // supervisor, who alone may come in, is offered the first start's
    // choice of MANAGER's password.
    if (wc.IsSupervisor && m_noUsers && DM() && wc.DbConnected &&
        MsgBox(NoUsersFirstAccountQuestion(), mtConfirmation, mbYesNo) == mrYes && createFirstAccount())
        m_noUsers = false;
    if (wc.IsSupervisor || wc.IsAdministrator) {
        done(mrOk);
        return;
    }
    const QString name = wc.CurrentUserLastName + QLatin1Char(' ') + wc.CurrentUserFirstName;
    if (DM()->IsLoggedOn(wc.CurrentUserId)) {
        if (MsgBox(
                name + QStringLiteral(" est déjà connecté(e) !") + QLatin1Char('\r') + QStringLiteral("Déconnecter ?"),
                mtConfirmation, mbYesNo) == mrYes)
            DM()->LogOff(wc.CurrentUserId);
        focusPassword();
        return;
    }
    if (m_blocked) {
        InfoBox(name + QStringLiteral(" : Utilisateur bloqué ") + QStringLiteral("par l'administrateur !"));
        focusPassword();
        return;
    }
    DM()->LogOn(wc.CurrentUserId);
    done(mrOk);
}

QString TfrmPassWord::BuiltInSupervisorMessage() {
    return QStringLiteral(
        "Le mot de passe du superviseur est encore celui livré avec le programme : quiconque le connaît "
        "ouvre ce dossier avec tous les droits.\rVoulez-vous le changer maintenant ?");
}

void TfrmPassWord::offerSupervisorPasswordChange() {
    if (!SupervisorPasswordIsBuiltIn()) return;
    if (MsgBox(BuiltInSupervisorMessage(), mtWarning, mbYesNo) != mrYes) return;
    TfrmChangePassWord dlg(this);
    dlg.SetSupervisor(false); // the login has just checked the current one
    ShowModal(&dlg);
}

QString TfrmPassWord::NoUsersMessage() {
    return QStringLiteral(
        "Aucun utilisateur n'est enregistré dans cet exercice : la connexion est refusée.\r"
        "Seul le superviseur peut se connecter pour rétablir les utilisateurs.");
}

void TfrmPassWord::btnCancelClick() {
    WC().CurrentUserId = -1;
    done(mrCancel);
}

void TfrmPassWord::reject() { btnCancelClick(); }

void TfrmPassWord::done(int r) {
    if (r != mrOk) WC().CurrentUserId = -1;
    QDialog::done(r);
}
