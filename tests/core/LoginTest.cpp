// The login dialog on a real dossier database: first run, wrong passwords,
// blocked and already connected users, older clear passwords, the supervisor,
// the login date.
#include <gtest/gtest.h>
#include <functional>
#include "ui/DateField.h"
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include "LoginTestUtil.h"
#include "core/UChangePassWord.h"
#include "core/UDossierList.h"
#include "ui/UInputQuery.h"
#include "core/UPassWord.h"
#include "core/UPasswords.h"
#include "core/USession.h"
#include "core/UStartup.h"
#include "platform/Format.h"
#include "platform/IniFile.h"
#include "support/UserRows.h"
#include "ui/TextLimit.h"

using namespace logintest;

namespace {

class Login : public SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        exec(QStringLiteral("DELETE FROM T_USERS"));
        exec(QStringLiteral("DELETE FROM T_LOGGING"));
    }

    // A T_USERS row as an older program wrote it (clear password in PW).
    void addClearUser(int id, const QString& code, const QString& pw, int type = 1, int blocked = 0,
                      const QString& nom = QStringLiteral("BENALI"), const QString& prenom = QStringLiteral("SAMIR")) {
        InsertUser(
            conn(),
            {.id = id, .code = code, .password = pw, .nom = nom, .prenom = prenom, .type = type, .blocked = blocked});
    }
    // A user of this program (hashed password).
    void addUser(int id, const QString& code, const QString& pw, int type = 1, int blocked = 0) {
        addClearUser(id, code, QString(), type, blocked);
        ASSERT_TRUE(EnsureUserPasswordColumn(conn()));
        StoreUserPassword(conn(), id, pw);
        conn().Commit();
    }

    // Shows the login; `drive` types and clicks; returns the dialog's result.
    int login(const std::function<void(TfrmPassWord&)>& drive) {
        TfrmPassWord dlg;
        ModalScript modal({[&](QDialog*) {
            drive(dlg);
            return -1;
        }});
        return ShowModal(&dlg);
    }
    static void attempt(TfrmPassWord& d, const QString& user, const QString& pw) {
        typeInto(&d, QStringLiteral("edUser"), user);
        typeInto(&d, QStringLiteral("edPassWord"), pw);
        clickButton(&d, QStringLiteral("btnOk"));
    }
    // The login's first step: the supervisor on the delivered password.
    static std::function<int(QDialog*)> deliveredSupervisor(TfrmPassWord& d) {
        return [&d](QDialog*) {
            attempt(d, QStringLiteral("MANAGER"), QStringLiteral("/TEMIX/"));
            return -1;
        };
    }
    // The password window answered: MANAGER's new password typed twice, and the
    // supervisor's twice when asked, then OK.
    static void choosePasswords(QDialog* d, const QString& pw, const QString& supervisor = QString()) {
        typeInto(d, QStringLiteral("edNewPassWord"), pw);
        typeInto(d, QStringLiteral("edConfirm"), pw);
        if (!supervisor.isEmpty()) {
            typeInto(d, QStringLiteral("edSuperPassWord"), supervisor);
            typeInto(d, QStringLiteral("edSuperConfirm"), supervisor);
        }
        clickButton(d, QStringLiteral("btnOk"));
    }
    qint64 openSessions(int userId) {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM T_LOGGING WHERE ID_USER=%1 AND PGM='F' "
                                     "AND DATE_LOG_OFF IS NULL")
                          .arg(userId));
    }
};

const QString kWrong = QStringLiteral("Combinaison Utilisateur et Mot de Passe incorrecte !");

} // namespace

TEST_F(Login, FirstRunCreatesManagerWithThePasswordTheSupervisorChooses) {
    dm->NewDatabaseThisStart = true; // this start created the dossier
    const bool hadDossierList = QFileInfo::exists(DossierListFileName());
    struct DropList {
        bool keep;
        ~DropList() {
            if (!keep) QFile::remove(DossierListFileName());
        }
    } dropList{hadDossierList};
    MsgBoxScript box;
    TfrmPassWord dlg;
    ModalScript modal({
        [&](QDialog* d) {
            auto* first = qobject_cast<TfrmChangePassWord*>(d);
            EXPECT_TRUE(first && first->FirstRun()) << d->objectName().toStdString();
            if (!first) return -1;
            EXPECT_FALSE(first->edOldPassWord->isVisibleTo(first));
            EXPECT_TRUE(first->lFirstRun->isVisibleTo(first));
            EXPECT_EQ(first->lFirstRun->text(),
                      QStringLiteral("Choisissez le mot de passe de l'administrateur MANAGER"));
            // An empty password is not accepted, nor two different ones.
            clickButton(d, QStringLiteral("btnOk"));
            typeInto(d, QStringLiteral("edNewPassWord"), QStringLiteral("secret"));
            typeInto(d, QStringLiteral("edConfirm"), QStringLiteral("secreT2"));
            clickButton(d, QStringLiteral("btnOk"));
            typeInto(d, QStringLiteral("edConfirm"), QStringLiteral("secret"));
            // The installation's supervisor password is still the delivered
            // one: it is chosen here too, neither empty, nor the delivered
            // one, nor MANAGER's, and typed twice alike.
            EXPECT_TRUE(first->edSuperPassWord->isVisibleTo(first));
            const struct {
                const char *pw, *confirm;
            } choices[] = {
                {"", ""}, {"/temix/", "/temix/"}, {"secret", "secret"}, {"chef26", "chef2"}, {"chef26", "chef26"}};
            for (const auto& c : choices) {
                typeInto(d, QStringLiteral("edSuperPassWord"), QString::fromLatin1(c.pw));
                typeInto(d, QStringLiteral("edSuperConfirm"), QString::fromLatin1(c.confirm));
                clickButton(d, QStringLiteral("btnOk"));
            }
            return -1;
        },
        // The dossier's first name is the company's, asked next.
        [&](QDialog* d) {
            EXPECT_NE(qobject_cast<TfrmInputQuery*>(d), nullptr) << d->objectName().toStdString();
            typeInto(d, QStringLiteral("edValue"), QStringLiteral("SARL LES OLIVIERS"));
            clickButton(d, QStringLiteral("btnOk"));
            return -1;
        },
        [&](QDialog*) {
            EXPECT_EQ(dlg.edUser->text(), QStringLiteral("MANAGER"));
            attempt(dlg, QStringLiteral("MANAGER"), QString()); // no empty password any more
            attempt(dlg, QStringLiteral("manager"), QStringLiteral("secret"));
            return -1;
        },
    });
    EXPECT_EQ(ShowModal(&dlg), mrOk);
    ASSERT_EQ(modal.shown.size(), 3);
    EXPECT_EQ(modal.shown[0], QStringLiteral("frmChangePassWord"));
    EXPECT_EQ(modal.shown[2], QStringLiteral("frmPassWord"));
    EXPECT_EQ(text(QStringLiteral("SELECT NOM FROM FDOS")), QStringLiteral("SARL LES OLIVIERS"));
    EXPECT_EQ(WC().CompanyName, QStringLiteral("SARL LES OLIVIERS"));
    const auto dossiers = ReadDossierList();
    ASSERT_TRUE(dossiers.has_value());
    EXPECT_TRUE(dossiers->contains(DossierEntry{WC().DossierCode, QStringLiteral("SARL LES OLIVIERS")}));
    EXPECT_EQ(
        box.texts(),
        (QStringList{QStringLiteral("Veuillez choisir le mot de passe de MANAGER !"),
                     QStringLiteral("Vous n'avez pas saisi le même mot de passe !"),
                     QStringLiteral("Veuillez choisir le mot de passe du superviseur !"),
                     QStringLiteral("Ce mot de passe est celui livré avec le programme : choisissez-en un autre !"),
                     QStringLiteral("Le mot de passe du superviseur doit être différent de celui de MANAGER !"),
                     QStringLiteral("Vous n'avez pas saisi le même mot de passe !"), kWrong}));
    // The delivered supervisor password opens nothing any more; the chosen
    // one is kept hashed.
    EXPECT_FALSE(CheckSupervisorPassword(QStringLiteral("/TEMIX/")));
    EXPECT_TRUE(CheckSupervisorPassword(QStringLiteral("CHEF26")));
    EXPECT_FALSE(SupervisorPasswordIsBuiltIn());
    EXPECT_FALSE(IniFile(ProgramIniFile())
                     .ReadString(QStringLiteral("INSTALLATION"), QStringLiteral("SUPERVISOR_PASSWORD"))
                     .contains(QStringLiteral("CHEF26")));

    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM T_USERS")), 1);
    EXPECT_EQ(text(QStringLiteral("SELECT USER_ID || '/' || NOM || '/' || PRENOM || '/' || ACCESS || '/' || TYPE_USER "
                                  "|| '/' || IS_BLOQUED || '/' || COALESCE(PW, '') FROM T_USERS")),
              QStringLiteral("MANAGER/ADMIN/ADMIN/9/0/0/"));
    const QString hash = text(QStringLiteral("SELECT PW_HASH FROM T_USERS"));
    EXPECT_TRUE(IsPasswordHash(hash));
    EXPECT_TRUE(CheckPassword(QStringLiteral("SECRET"), hash));
    EXPECT_TRUE(WC().IsAdministrator);
    EXPECT_FALSE(WC().IsSupervisor);
    EXPECT_EQ(WC().CurrentUserId, int(scalar(QStringLiteral("SELECT ID_USER FROM T_USERS"))));
}

// A year this start did not create whose users are gone (brought from
// elsewhere without them): the login is refused with its own message and
// nobody is offered to choose MANAGER's password; the supervisor may still
// come in, and is then offered the first start's choice.
TEST_F(Login, AnExistingYearWithoutUsersLeadsOnlyTheSupervisorToTheFirstAccount) {
    ASSERT_FALSE(dm->NewDatabaseThisStart);
    const QString refused = TfrmPassWord::NoUsersMessage();
    {
        MsgBoxScript box;
        const int r = login([](TfrmPassWord& d) {
            attempt(d, QStringLiteral("MANAGER"), QString());
            attempt(d, QStringLiteral("MANAGER"), QStringLiteral("secret"));
            attempt(d, QStringLiteral("KARIM"), QStringLiteral("x"));
        });
        EXPECT_EQ(r, mrCancel);
        EXPECT_EQ(box.texts(), QStringList(4, refused));
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM T_USERS")), 0);
    }
    {
        ModalScript modal;
        MsgBoxScript box;
        TfrmPassWord dlg;
        modal.push(deliveredSupervisor(dlg));
        EXPECT_EQ(ShowModal(&dlg), mrOk);
        EXPECT_EQ(modal.shown, QStringList{QStringLiteral("frmPassWord")});
        EXPECT_TRUE(WC().IsSupervisor);
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM T_USERS")), 0);
        EXPECT_TRUE(box.texts().contains(TfrmPassWord::NoUsersFirstAccountQuestion()))
            << box.texts().join('|').toStdString();
    }
    {
        // Agreed: MANAGER is made with the password chosen, as at a first start.
        MsgBoxScript box({mrOk, mrNo, mrYes});
        TfrmPassWord dlg;
        ModalScript modal({
            deliveredSupervisor(dlg),
            [&](QDialog* d) {
                auto* first = qobject_cast<TfrmChangePassWord*>(d);
                EXPECT_TRUE(first && first->FirstRun()) << d->objectName().toStdString();
                choosePasswords(d, QStringLiteral("secret"), QStringLiteral("chef26"));
                return -1;
            },
            [&](QDialog* d) {
                typeInto(d, QStringLiteral("edValue"), QStringLiteral("SARL LES OLIVIERS"));
                clickButton(d, QStringLiteral("btnOk"));
                return -1;
            },
        });
        EXPECT_EQ(ShowModal(&dlg), mrOk);
        EXPECT_EQ(box.texts().value(2), TfrmPassWord::NoUsersFirstAccountQuestion())
            << box.texts().join('|').toStdString();
        EXPECT_EQ(text(QStringLiteral("SELECT USER_ID FROM T_USERS")), QStringLiteral("MANAGER"));
        EXPECT_TRUE(CheckPassword(QStringLiteral("SECRET"), text(QStringLiteral("SELECT PW_HASH FROM T_USERS"))));
    }
}

TEST_F(Login, ThreeWrongPasswordsEndTheLoginTwoWrongThenTheRightOneSucceed) {
    addUser(5, QStringLiteral("JEAN_2"), QStringLiteral("ABC"));
    {
        MsgBoxScript box;
        const int r = login([](TfrmPassWord& d) {
            for (int i = 0; i < 3; ++i) attempt(d, QStringLiteral("JEAN_2"), QStringLiteral("XYZ"));
        });
        EXPECT_EQ(r, mrCancel);
        EXPECT_EQ(box.texts(), QStringList(3, kWrong));
        EXPECT_EQ(WC().CurrentUserId, -1);
        EXPECT_EQ(openSessions(5), 0);
    }
    {
        // A new login allows three attempts again.
        MsgBoxScript box;
        const int r = login([](TfrmPassWord& d) {
            attempt(d, QStringLiteral("JEAN_2"), QStringLiteral("XYZ"));
            attempt(d, QStringLiteral("JEAN_3"), QStringLiteral("ABC"));
            EXPECT_EQ(d.FailedAttempts, 2);
            EXPECT_TRUE(d.isVisible());
            attempt(d, QStringLiteral("jean_2"), QStringLiteral("abc"));
        });
        EXPECT_EQ(r, mrOk);
        EXPECT_EQ(box.texts(), QStringList(2, kWrong));
        EXPECT_EQ(WC().CurrentUserId, 5);
        EXPECT_EQ(WC().CurrentUserName, QStringLiteral("JEAN_2"));
        EXPECT_EQ(WC().CurrentUserLastName, QStringLiteral("BENALI"));
        EXPECT_EQ(WC().CurrentUserFirstName, QStringLiteral("SAMIR"));
        EXPECT_FALSE(WC().IsAdministrator);
        EXPECT_EQ(openSessions(5), 1); // the log-on is recorded
    }
}

TEST_F(Login, CancelSetsNoUserAndEndsWithCancel) {
    addUser(4, QStringLiteral("ALI"), QStringLiteral("PW"));
    WC().CurrentUserId = 12;
    EXPECT_EQ(login([](TfrmPassWord& d) { clickButton(&d, QStringLiteral("btnCancel")); }), mrCancel);
    EXPECT_EQ(WC().CurrentUserId, -1);
    // Escape does the same.
    WC().CurrentUserId = 12;
    EXPECT_EQ(login([](TfrmPassWord& d) { QTest::keyClick(&d, Qt::Key_Escape); }), mrCancel);
    EXPECT_EQ(WC().CurrentUserId, -1);
}

TEST_F(Login, ABlockedUserIsRefusedAndStaysInTheDialog) {
    addUser(6, QStringLiteral("KARIM"), QStringLiteral("PW1"), 1, 1);
    MsgBoxScript box;
    bool stillOpen = false;
    const int r = login([&](TfrmPassWord& d) {
        attempt(d, QStringLiteral("KARIM"), QStringLiteral("PW1"));
        stillOpen = d.isVisible() && d.result() == 0;
        EXPECT_TRUE(d.edPassWord->hasFocus());
    });
    EXPECT_TRUE(stillOpen);
    EXPECT_NE(r, mrOk);
    EXPECT_EQ(box.texts(), QStringList{QStringLiteral("BENALI SAMIR : Utilisateur bloqué par l'administrateur !")});
    EXPECT_EQ(box.calls[0].type, int(mtInformation));
    EXPECT_EQ(openSessions(6), 0);
}

TEST_F(Login, AnAdministratorIsNeverRefusedAsBlockedOrAlreadyConnected) {
    addUser(7, QStringLiteral("CHEF"), QStringLiteral("PW"), 0, 1);
    exec(
        QStringLiteral("INSERT INTO T_LOGGING (ID_USER, DATE_LOG_ON, TIME_LOG_ON, PGM) "
                       "VALUES (7, CURRENT_DATE, '08:00:00', 'F')"));
    MsgBoxScript box;
    EXPECT_EQ(login([](TfrmPassWord& d) { attempt(d, QStringLiteral("CHEF"), QStringLiteral("PW")); }), mrOk);
    EXPECT_TRUE(box.calls.empty());
    EXPECT_TRUE(WC().IsAdministrator);
    // A simple user logging in afterwards does not keep the administrator's flag.
    addUser(8, QStringLiteral("SIMPLE"), QStringLiteral("PW"));
    EXPECT_EQ(login([](TfrmPassWord& d) { attempt(d, QStringLiteral("SIMPLE"), QStringLiteral("PW")); }), mrOk);
    EXPECT_FALSE(WC().IsAdministrator);
    EXPECT_FALSE(WC().IsSupervisor);
}

TEST_F(Login, AnAlreadyConnectedUserIsAskedAndYesClosesTheOtherSession) {
    addUser(9, QStringLiteral("NADIA"), QStringLiteral("PW"));
    exec(
        QStringLiteral("INSERT INTO T_LOGGING (ID_USER, DATE_LOG_ON, TIME_LOG_ON, PGM) "
                       "VALUES (9, CURRENT_DATE, '08:00:00', 'F')"));
    MsgBoxScript box({mrNo, mrYes});
    const int r = login([&](TfrmPassWord& d) {
        attempt(d, QStringLiteral("NADIA"), QStringLiteral("PW")); // No: nothing changes
        EXPECT_EQ(openSessions(9), 1);
        EXPECT_EQ(d.result(), 0);
        attempt(d, QStringLiteral("NADIA"), QStringLiteral("PW")); // Yes: the other session is closed
        EXPECT_EQ(openSessions(9), 0);
        EXPECT_EQ(d.result(), 0);
        attempt(d, QStringLiteral("NADIA"), QStringLiteral("PW")); // and the login goes through
    });
    EXPECT_EQ(r, mrOk);
    const QString question = QStringLiteral("BENALI SAMIR est déjà connecté(e) !\rDéconnecter ?");
    EXPECT_EQ(box.texts(), QStringList(2, question));
    EXPECT_EQ(box.calls[0].type, int(mtConfirmation));
    EXPECT_EQ(box.calls[0].buttons, mbYesNo);
    EXPECT_EQ(openSessions(9), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM T_LOGGING WHERE ID_USER=9")), 2);
}

TEST_F(Login, AClearPasswordOfAnOlderDatabaseIsHashedAtItsFirstLogin) {
    // An older database: no hash column yet, the password in clear, the code
    // stored with trailing blanks.
    exec(QStringLiteral("ALTER TABLE T_USERS DROP PW_HASH"));
    ASSERT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME='T_USERS' "
                                    "AND RDB$FIELD_NAME='PW_HASH'")),
              0);
    addClearUser(11, QStringLiteral("OMAR  "), QStringLiteral("OLDPW"));
    MsgBoxScript box;
    // A wrong password changes nothing.
    EXPECT_EQ(login([](TfrmPassWord& d) {
                  attempt(d, QStringLiteral("OMAR"), QStringLiteral("OLDP"));
                  attempt(d, QStringLiteral("omar"), QStringLiteral("oldpw"));
              }),
              mrOk);
    EXPECT_EQ(box.texts(), QStringList{kWrong});
    EXPECT_EQ(text(QStringLiteral("SELECT COALESCE(PW, '') FROM T_USERS WHERE ID_USER=11")), QString());
    const QString hash = text(QStringLiteral("SELECT PW_HASH FROM T_USERS WHERE ID_USER=11"));
    EXPECT_TRUE(IsPasswordHash(hash));
    EXPECT_TRUE(CheckPassword(QStringLiteral("OLDPW"), hash));

    // The next login goes through the hash.
    dm->LogOff(11);
    EXPECT_EQ(login([](TfrmPassWord& d) { attempt(d, QStringLiteral("OMAR"), QStringLiteral("OLDPW")); }), mrOk);
    EXPECT_EQ(WC().CurrentUserId, 11);
}

TEST_F(Login, TheSupervisorPasswordIsASettingKeptHashed) {
    // A MANAGER row with another password does not stand in the way.
    addUser(1, QStringLiteral("MANAGER"), QStringLiteral("OTHER"), 0);
    MsgBoxScript box({mrNo});
    EXPECT_EQ(login([](TfrmPassWord& d) { attempt(d, QStringLiteral("MANAGER"), QStringLiteral("/TEMIX/")); }), mrOk);
    // An installation still on the delivered password is told so, and may
    // keep it for now.
    EXPECT_EQ(box.texts(), QStringList{TfrmPassWord::BuiltInSupervisorMessage()});
    EXPECT_TRUE(WC().IsSupervisor);
    EXPECT_FALSE(WC().IsAdministrator);
    EXPECT_EQ(WC().CurrentUserId, -1); // the supervisor has no T_USERS row
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM T_LOGGING")), 0);

    IniFile ini(ProgramIniFile());
    const QString stored = ini.ReadString(QStringLiteral("INSTALLATION"), QStringLiteral("SUPERVISOR_PASSWORD"));
    EXPECT_FALSE(stored.contains(QStringLiteral("TEMIX")));
    // Nor is the delivered one kept with the dossier.
    EXPECT_TRUE(text(QStringLiteral("SELECT COALESCE(SUPERVISOR_PW, '') FROM T_PARAMS")).isEmpty());

    // An installer sets another one in clear: the built-in one no longer works,
    // and the file keeps the new one hashed.
    ini.WriteString(QStringLiteral("INSTALLATION"), QStringLiteral("SUPERVISOR_PASSWORD"), QStringLiteral("chef2026"));
    EXPECT_FALSE(CheckSupervisorPassword(QStringLiteral("/TEMIX/")));
    EXPECT_TRUE(CheckSupervisorPassword(QStringLiteral("CHEF2026")));
    EXPECT_TRUE(IsPasswordHash(
        IniFile(ProgramIniFile()).ReadString(QStringLiteral("INSTALLATION"), QStringLiteral("SUPERVISOR_PASSWORD"))));
    // An emptied setting never means "no password", nor the delivered one
    // again: the dossier keeps the one it was given.
    IniFile(ProgramIniFile())
        .WriteString(QStringLiteral("INSTALLATION"), QStringLiteral("SUPERVISOR_PASSWORD"), QString());
    EXPECT_FALSE(CheckSupervisorPassword(QString()));
    EXPECT_FALSE(CheckSupervisorPassword(QStringLiteral("/TEMIX/")));
    EXPECT_TRUE(CheckSupervisorPassword(QStringLiteral("CHEF2026")));
}

TEST_F(Login, AChosenDateOtherThanTheServersBecomesTheSessionsToday) {
    addUser(12, QStringLiteral("LINA"), QStringLiteral("PW"));
    const QDate serverDay = dm->ServerDateTime().date();
    const QDate clockBefore = QDate::currentDate();
    EXPECT_EQ(login([&](TfrmPassWord& d) {
                  EXPECT_EQ(d.lToday->text(),
                            QStringLiteral("Nous sommes le ") + clockBefore.toString(QStringLiteral("dd/MM/yyyy")));
                  d.dtpDate->setDate(serverDay.addDays(3));
                  attempt(d, QStringLiteral("LINA"), QStringLiteral("PW"));
              }),
              mrOk);
    EXPECT_EQ(WC().SessionDayOffset, 3);
    EXPECT_EQ(SessionToday(), QDate::currentDate().addDays(3));
    EXPECT_EQ(QDate::currentDate(), clockBefore); // the workstation clock is left alone
    // The log-on record carries the session's date.
    EXPECT_EQ(scalar(QStringLiteral("SELECT DATEDIFF(DAY FROM CURRENT_DATE TO DATE_LOG_ON) FROM T_LOGGING "
                                    "WHERE ID_USER=12")),
              3);

    // Logging in again on the server's date puts the real date back.
    dm->LogOff(12);
    EXPECT_EQ(login([&](TfrmPassWord& d) {
                  EXPECT_EQ(d.dtpDate->date(), QDate::currentDate().addDays(3));
                  d.dtpDate->setDate(serverDay);
                  attempt(d, QStringLiteral("LINA"), QStringLiteral("PW"));
              }),
              mrOk);
    EXPECT_EQ(WC().SessionDayOffset, 0);
    EXPECT_EQ(SessionToday(), QDate::currentDate());
}

TEST_F(Login, TheChosenDateIsTodayEvenWhenTheServerClockDiffersFromTheWorkstations) {
    addUser(12, QStringLiteral("LINA"), QStringLiteral("PW"));
    // The server's clock runs `serverAhead` days ahead of (or behind) the
    // workstation's; the user confirms a date `chosenShift` days from the
    // workstation's date.
    struct Case {
        int serverAhead;
        int chosenShift;
    };
    const Case cases[] = {{2, 0}, {2, 2}, {-1, 3}, {5, -4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "server " << c.serverAhead << " chosen " << c.chosenShift);
        dm->LogOff(12);
        const QDate chosen = QDate::currentDate().addDays(c.chosenShift);
        EXPECT_EQ(login([&](TfrmPassWord& d) {
                      d.ServerClock = [&c] { return QDateTime::currentDateTime().addDays(c.serverAhead); };
                      d.dtpDate->setDate(chosen);
                      attempt(d, QStringLiteral("LINA"), QStringLiteral("PW"));
                  }),
                  mrOk);
        // The server is moved to the chosen date from its own clock, the
        // workstation from its own: both give the chosen date.
        EXPECT_EQ(WC().SessionDayOffset, c.chosenShift - c.serverAhead);
        EXPECT_EQ(SessionToday(), chosen);
        EXPECT_EQ(SessionNow().date(), chosen);
    }
}

TEST_F(Login, TheSupervisorTakesNothingOfTheUserLoggedInBefore) {
    addUser(12, QStringLiteral("LINA"), QStringLiteral("PW"), 1);
    MsgBoxScript box;
    // LINA's session (here, then after a change of year the supervisor logs in).
    ASSERT_EQ(login([](TfrmPassWord& d) { attempt(d, QStringLiteral("LINA"), QStringLiteral("PW")); }), mrOk);
    ASSERT_EQ(WC().CurrentUserId, 12);
    ASSERT_EQ(WC().CurrentUserLastName, QStringLiteral("BENALI"));
    ASSERT_EQ(openSessions(12), 1);

    ASSERT_EQ(login([](TfrmPassWord& d) { attempt(d, QStringLiteral("MANAGER"), QStringLiteral("/TEMIX/")); }), mrOk);
    EXPECT_TRUE(WC().IsSupervisor);
    EXPECT_EQ(WC().CurrentUserId, -1);
    EXPECT_EQ(WC().CurrentUserType, 0);
    EXPECT_TRUE(WC().CurrentUserLastName.isEmpty());
    EXPECT_TRUE(WC().CurrentUserFirstName.isEmpty());
    // The supervisor's log-off (closing the program) leaves LINA's session,
    // which may go on at another workstation, alone.
    dm->LogOff(WC().CurrentUserId);
    EXPECT_EQ(openSessions(12), 1);
    // Only the word about the delivered supervisor password, answered No.
    EXPECT_EQ(box.texts(), QStringList{TfrmPassWord::BuiltInSupervisorMessage()});
}

// The first start's company question keeps what FDOS.NOM's field holds: a
// 60-character name typed stops at 35 with a word, and a name the engine
// cannot store is asked again with its message; whatever happened, the login
// that follows is filled as at every start.
TEST_F(Login, TheFirstStartsCompanyNameKeepsWhatItsFieldHoldsAndTheLoginIsFilled) {
    InstallTextLimitWord();
    dm->NewDatabaseThisStart = true;
    const bool hadDossierList = QFileInfo::exists(DossierListFileName());
    struct DropList {
        bool keep;
        ~DropList() {
            if (!keep) QFile::remove(DossierListFileName());
        }
    } dropList{hadDossierList};
    const QString sixty = QStringLiteral("HUILERIE ET CONSERVERIE DES HAUTS PLATEAUX DE SETIF ET ENVIRO");
    ASSERT_EQ(sixty.size(), 61);
    MsgBoxScript box;
    TfrmPassWord dlg;
    ModalScript modal({
        [&](QDialog* d) {
            choosePasswords(d, QStringLiteral("secret"), QStringLiteral("chef26"));
            return -1;
        },
        // A name outside the code page of the dossier's texts cannot be stored:
        // the engine's refusal is told and the question comes back.
        [&](QDialog* d) {
            auto* q = qobject_cast<TfrmInputQuery*>(d);
            EXPECT_TRUE(q && q->lLimit->isVisibleTo(q) && q->lLimit->text() == "35 caractères au plus.");
            if (q) q->edValue->setText(QStringLiteral("SARL ") + QChar(0x4E2D)); // no key types it here
            clickButton(d, QStringLiteral("btnOk"));
            return -1;
        },
        [&](QDialog* d) {
            auto* q = qobject_cast<TfrmInputQuery*>(d);
            EXPECT_TRUE(q && q->edValue->text() == QStringLiteral("SARL ") + QChar(0x4E2D));
            typeInto(d, QStringLiteral("edValue"), sixty);
            EXPECT_EQ(q->edValue->text(), sixty.left(35));
            EXPECT_EQ(LastTextLimitWord(), QStringLiteral("Ce champ contient au plus 35 caractères."));
            EXPECT_EQ(LastTextLimitField(), q->edValue);
            clickButton(d, QStringLiteral("btnOk"));
            return -1;
        },
        [&](QDialog*) {
            EXPECT_EQ(dlg.dtpDate->date(), SessionToday());
            EXPECT_EQ(dlg.lToday->text(), QStringLiteral("Nous sommes le ") + FormatDate(SessionToday()));
            EXPECT_EQ(dlg.edUser->text(), QStringLiteral("MANAGER"));
            attempt(dlg, QStringLiteral("MANAGER"), QStringLiteral("secret"));
            return -1;
        },
    });
    EXPECT_EQ(ShowModal(&dlg), mrOk);
    EXPECT_EQ(modal.shown.size(), 4u);
    EXPECT_EQ(box.texts().size(), 1) << box.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(text(QStringLiteral("SELECT NOM FROM FDOS")), sixty.left(35).trimmed());
    EXPECT_EQ(WC().CompanyName, sixty.left(35).trimmed());
}

// A login day outside the year worked in is a question: No keeps the dialog
// open on the date, Yes opens the session on that day.
TEST_F(Login, ADayOutsideTheExerciseIsAskedBeforeTheSessionOpens) {
    addUser(1, QStringLiteral("ALI"), QStringLiteral("PW"), 0);
    WC().ExerciseYear = QDate::currentDate().year();
    const QDate outside(WC().ExerciseYear - 1, 12, 31);
    MsgBoxScript box({mrNo, mrYes});
    int shownAfterNo = -1;
    const int r = login([&](TfrmPassWord& d) {
        d.dtpDate->setDate(outside);
        attempt(d, QStringLiteral("ALI"), QStringLiteral("PW"));
        shownAfterNo = d.isVisible() ? 1 : 0;
        EXPECT_TRUE(d.dtpDate->hasFocus());
        clickButton(&d, QStringLiteral("btnOk"));
    });
    EXPECT_EQ(r, mrOk);
    EXPECT_EQ(shownAfterNo, 1);
    ASSERT_EQ(box.texts().size(), 2);
    EXPECT_EQ(box.texts()[0],
              QStringLiteral("La date du %1 est hors de l'exercice %2.\rOuvrir la session à cette date ?")
                  .arg(FormatDate(outside))
                  .arg(WC().ExerciseYear));
    EXPECT_EQ(SessionToday(), outside);
}

// A supervisor login on the delivered password offers the change at once; the
// new password is the only one that opens afterwards, asked nothing more. The
// menu's change asks the current password first and refuses MANAGER's.
TEST_F(Login, TheSupervisorChangesTheDeliveredPasswordAndItOpensNothingAfterwards) {
    addUser(1, QStringLiteral("MANAGER"), QStringLiteral("MGR1"), 0);
    {
        MsgBoxScript box({mrYes});
        TfrmPassWord dlg;
        ModalScript modal({
            deliveredSupervisor(dlg),
            [&](QDialog* d) {
                auto* change = qobject_cast<TfrmChangePassWord*>(d);
                EXPECT_TRUE(change && change->Supervisor()) << d->objectName().toStdString();
                if (!change) return -1;
                EXPECT_FALSE(change->edOldPassWord->isVisibleTo(change));
                choosePasswords(d, QStringLiteral("chef26"));
                return -1;
            },
        });
        EXPECT_EQ(ShowModal(&dlg), mrOk);
        EXPECT_EQ(box.texts(),
                  (QStringList{TfrmPassWord::BuiltInSupervisorMessage(),
                               QStringLiteral("Le mot de passe du superviseur a été modifié.")}));
        EXPECT_TRUE(WC().IsSupervisor);
    }
    {
        MsgBoxScript box;
        EXPECT_NE(login([](TfrmPassWord& d) { attempt(d, QStringLiteral("MANAGER"), QStringLiteral("/TEMIX/")); }),
                  mrOk);
        EXPECT_FALSE(WC().IsSupervisor);
        EXPECT_EQ(box.texts().value(0), kWrong);
    }
    {
        MsgBoxScript box;
        EXPECT_EQ(login([](TfrmPassWord& d) { attempt(d, QStringLiteral("MANAGER"), QStringLiteral("CHEF26")); }),
                  mrOk);
        EXPECT_TRUE(WC().IsSupervisor);
        EXPECT_TRUE(box.calls.empty()) << box.texts().join(QLatin1Char('|')).toStdString();
    }

    // The menu's change: the current password first, then a new one that is
    // neither the delivered one nor MANAGER's.
    MsgBoxScript box;
    TfrmChangePassWord change;
    change.SetSupervisor(true);
    const struct {
        const char *current, *pw, *confirm, *said;
    } cases[] = {
        {"/TEMIX/", "chef27", "chef27", "Mot de Passe incorrect !"},
        {"chef26", "/temix/", "/temix/",
         "Ce mot de passe est celui livré avec le programme : choisissez-en un autre !"},
        {"chef26", "mgr1", "mgr1", "Le mot de passe du superviseur doit être différent de celui de MANAGER !"},
        {"chef26", "chef27", "chef28", "Vous n'avez pas saisi le même mot de passe !"},
        {"chef26", "chef27", "chef27", "Le mot de passe du superviseur a été modifié."},
    };
    for (const auto& c : cases) {
        box.calls.clear();
        typeInto(&change, QStringLiteral("edOldPassWord"), QString::fromLatin1(c.current));
        typeInto(&change, QStringLiteral("edNewPassWord"), QString::fromLatin1(c.pw));
        typeInto(&change, QStringLiteral("edConfirm"), QString::fromLatin1(c.confirm));
        change.btnOkClick();
        EXPECT_EQ(box.texts(), QStringList{QString::fromUtf8(c.said)}) << c.pw;
    }
    EXPECT_TRUE(CheckSupervisorPassword(QStringLiteral("CHEF27")));
    EXPECT_FALSE(CheckSupervisorPassword(QStringLiteral("CHEF26")));
    EXPECT_FALSE(CheckSupervisorPassword(QStringLiteral("/TEMIX/")));
}
