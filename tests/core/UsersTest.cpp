// The users list, the user record and the password change on a real dossier
// database, driven through their controls.
#include <gtest/gtest.h>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QAbstractItemModel>
#include "LoginTestUtil.h"
#include "core/UChangePassWord.h"
#include "core/UInfos.h"
#include "core/UListUsers.h"
#include "core/UPasswords.h"
#include "core/USession.h"
#include "core/UUsers.h"
#include "ui/UEditHelpers.h"
#include "ui/UDBGrid.h"
#include "ui/UListFrame.h"
#include "support/UserRows.h"

using namespace logintest;

namespace {

// Compared whole against the texts the forms show, so a change of wording, accent or spacing in
// either message fails the tests. The list and the record are both expected to use these same two
// texts.
const QString kWriteDenied = QStringLiteral("Alerte de sécurité : Ecriture non autorisée !");
const QString kDeleteQuestion = QStringLiteral("Etes-vous sûr de vouloir supprimer cet enregistrement ?");

// The text a list shows in a row for a field.
QString cell(const TfrmListUsers& list, int row, const QString& field) {
    // The column is found by field name rather than by position, so reordering the grid's columns
    // doesn't break the tests.
    QAbstractItemModel* m = list.DBGrid1->model();
    return m->data(m->index(row, list.DBGrid1->columnOfField(field))).toString();
}

// Each test starts from two users: id 1, code MANAGER, type 0 (administrator), who is the
// logged-in user, and id 2, code AMINE, type 1. The tests rely on these ids and on a starting
// count of 2, so a user added here would upset their expected counts and rows.
class Users : public SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        // Both tables are emptied first so that the counts and rows checked later come from this
        // fixture and the test alone.
        exec(QStringLiteral("DELETE FROM T_USERS"));
        exec(QStringLiteral("DELETE FROM T_SECUR"));
        // This must come before the first addUser, since hashOf reads PW_HASH from the table. A
        // fatal assertion here also keeps the test body from running on a table without the
        // column.
        ASSERT_TRUE(EnsureUserPasswordColumn(conn()));
        addUser(1, QStringLiteral("MANAGER"), QStringLiteral("ADMIN"), QStringLiteral("ADMIN"), QStringLiteral("PW0"),
                0);
        addUser(2, QStringLiteral("AMINE"), QStringLiteral("ZERROUK"), QStringLiteral("AMINE"), QStringLiteral("PW2"),
                1);
        // The session is set by hand instead of through a login. Tests that need another user
        // overwrite these values before they build their forms.
        WC().CurrentUserName = QStringLiteral("MANAGER");
        WC().CurrentUserId = 1;
        WC().IsAdministrator = true;
    }
    // The record goes in with a null password, and the real one is stored in a second step by
    // StoreUserPassword. That is why row() is expected to end in an empty PW while hashOf() gives
    // something CheckPassword can verify.
    void addUser(int id, const QString& code, const QString& nom, const QString& prenom, const QString& pw, int type) {
        InsertUser(conn(), {.id = id, .code = code, .password = QString(), .nom = nom, .prenom = prenom, .type = type});
        StoreUserPassword(conn(), id, pw);
        conn().Commit();
    }
    // Sets the access level of user 1, the fixture's session user, on the users menu. A test calls
    // it before it builds its forms, so that they start out with the restricted right.
    void denyUsers(int level) {
        exec(QStringLiteral("INSERT INTO T_SECUR (ID_USER, OBJECT_NAME, TYPE_ACCES, TV_LEVEL, NB_CHILD, OBJECT_TYPE) "
                            "VALUES (1, 'MNUSERS', %1, 0, 0, 0)")
                 .arg(level));
    }
    // Joins the record into one string so that a single comparison covers seven columns: code,
    // name, first name, type, blocked flag, access and PW. User 2 starts as
    // AMINE|ZERROUK|AMINE|1|0|0| with nothing after the last bar. COALESCE is needed because
    // joining a NULL with || makes the whole result NULL in SQL.
    QString row(int id) {
        return text(QStringLiteral("SELECT USER_ID || '|' || NOM || '|' || COALESCE(PRENOM, '') || '|' || TYPE_USER || "
                                   "'|' || IS_BLOQUED || '|' || ACCESS || '|' || COALESCE(PW, '') FROM T_USERS "
                                   "WHERE ID_USER=%1")
                        .arg(id));
    }
    QString hashOf(int id) { return text(QStringLiteral("SELECT PW_HASH FROM T_USERS WHERE ID_USER=%1").arg(id)); }
    qint64 userCount() { return scalar(QStringLiteral("SELECT COUNT(*) FROM T_USERS")); }

    // Fills a record that is already in insert or edit state. The combo index is the value stored
    // in TYPE_USER: 0 for an administrator, 1 for a simple user, and -1 leaves no type chosen.
    static void fill(TfrmUsers& u, const QString& nom, const QString& prenom, const QString& code, const QString& pw,
                     int type, bool blocked = false) {
        typeInto(&u, QStringLiteral("edNom"), nom);
        typeInto(&u, QStringLiteral("edPrenom"), prenom);
        typeInto(&u, QStringLiteral("edUserId"), code);
        typeInto(&u, QStringLiteral("edPassWord"), pw);
        u.cmbTypeUser->setCurrentIndex(type);
        u.chkBloquer->setChecked(blocked);
    }
};

} // namespace

TEST_F(Users, TheListShowsUsersByNameAndCreatesOneThroughTheRecord) {
    MsgBoxScript box;
    TfrmListUsers list;
    EXPECT_EQ(list.windowTitle(), QStringLiteral("Utilisateurs"));
    ASSERT_EQ(list.rowCount(), 2);
    // ADMIN first proves the order is by name: sorted by code, AMINE would come before MANAGER and
    // this row would show ZERROUK.
    EXPECT_EQ(cell(list, 0, QStringLiteral("NOM")), QStringLiteral("ADMIN"));
    EXPECT_EQ(cell(list, 1, QStringLiteral("USER_ID")), QStringLiteral("AMINE"));
    EXPECT_TRUE(list.btnDelete->isEnabled());

    // The script has to exist before btnEdit is clicked, because the record opens as a modal
    // dialog and the click doesn't return until that dialog is done. The checks on the record
    // therefore run inside the click.
    ModalScript modal({[&](QDialog* d) {
        auto& u = *qobject_cast<TfrmUsers*>(d);
        EXPECT_EQ(u.windowTitle(), QStringLiteral("Fiche Utilisateur"));
        EXPECT_EQ(u.UserId, 1); // the list's current row
        EXPECT_EQ(u.State(), QStringLiteral("B"));
        EXPECT_FALSE(u.edNom->isEnabled());
        EXPECT_TRUE(u.edPassWord->text().isEmpty()); // a password is never shown
        clickButton(d, QStringLiteral("btnNew"));
        EXPECT_EQ(u.State(), QStringLiteral("I"));
        EXPECT_EQ(u.cmbTypeUser->currentIndex(), -1);
        // Spaces and lower case are typed on purpose: " belkacem " must be stored as BELKACEM and
        // "yacine" as YACINE, while the blocked flag is set to show that it reaches the table.
        fill(u, QStringLiteral(" belkacem "), QStringLiteral("yacine"), QStringLiteral("jean_2"),
             QStringLiteral("sesame"), 1, true);
        EXPECT_EQ(u.edUserId->text(), QStringLiteral("JEAN_2")); // upper case as typed
        clickButton(d, QStringLiteral("btnSave"));
        EXPECT_EQ(u.State(), QStringLiteral("B"));
        return -1;
    }});
    clickButton(&list, QStringLiteral("btnEdit"));
    EXPECT_TRUE(box.calls.empty());

    // The new id is not known in advance, so it is looked up by the code just typed, in the
    // upper-case form that was saved.
    const int id = int(scalar(QStringLiteral("SELECT ID_USER FROM T_USERS WHERE USER_ID='JEAN_2'")));
    EXPECT_GT(id, 0);
    // Reads as code JEAN_2, name BELKACEM, first name YACINE, type 1, blocked 1, access 0 and an
    // empty PW. The password typed as "sesame" is found only in the hash, and it is verified in
    // upper case.
    EXPECT_EQ(row(id), QStringLiteral("JEAN_2|BELKACEM|YACINE|1|1|0|"));
    EXPECT_TRUE(CheckPassword(QStringLiteral("SESAME"), hashOf(id)));
    // The list was read again and stands on the new user.
    ASSERT_EQ(list.rowCount(), 3);
    EXPECT_EQ(list.currentId(), id);
}

TEST_F(Users, EachInvalidRecordIsRefusedWithItsMessageAndNothingIsWritten) {
    // One refused record: what is typed, the exact message and the kind of box. The password
    // defaults to a null string, so only the case about its length has to give one.
    struct Case {
        QString nom, code;
        int type;
        QString message;
        int boxType;
        QString pw = QString();
    };
    // Each case breaks one rule and keeps the other fields valid, so the message can have only one
    // cause. JEAN 2, JEAN-2 and JÉRÔME cover a space, a punctuation mark and accented letters,
    // which a plain "is it a letter" test would let through. AMINE is the code of user 2. The last
    // password has 21 characters, one more than the limit.
    const Case cases[] = {
        {QStringLiteral("  "), QStringLiteral("X1"), 1, QStringLiteral("Le Nom de l'utilisateur est manquant !"),
         mtWarning},
        {QStringLiteral("ALI"), QStringLiteral(" "), 1, QStringLiteral("Le Code Utilisateur est manquant !"),
         mtWarning},
        {QStringLiteral("ALI"), QStringLiteral("JEAN 2"), 1,
         QStringLiteral("Le Code Utilisateur contient un caractère illégal  !"), mtInformation},
        {QStringLiteral("ALI"), QStringLiteral("JEAN-2"), 1,
         QStringLiteral("Le Code Utilisateur contient un caractère illégal  !"), mtInformation},
        {QStringLiteral("ALI"), QStringLiteral("JÉRÔME"), 1,
         QStringLiteral("Le Code Utilisateur contient un caractère illégal  !"), mtInformation},
        {QStringLiteral("ALI"), QStringLiteral("AMINE"), 1, QStringLiteral("Ce Code Utilisateur existe déjà !"),
         mtWarning},
        {QStringLiteral("ALI"), QStringLiteral("ALI"), -1, QStringLiteral("Le type d'Utilisateur est manquant !"),
         mtWarning},
        // Longer than a password field takes: refused, never cut to its first 20.
        {QStringLiteral("ALI"), QStringLiteral("ALI"), 1, PasswordTooLongMessage(), mtInformation,
         QStringLiteral("abcdefghijklmnopqrstu")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.toStdString() + " / " + c.code.toStdString());
        // A new box script and a new form for each case, so the single call expected below belongs
        // to this case and no earlier input is left in the fields.
        MsgBoxScript box;
        TfrmUsers u;
        ModalScript modal({[&](QDialog*) {
            clickButton(&u, QStringLiteral("btnNew"));
            fill(u, c.nom, QString(), c.code, c.pw, c.type);
            clickButton(&u, QStringLiteral("btnSave"));
            // After a refusal the form stays in insert state, so the user can correct the entry
            // instead of typing it all again.
            EXPECT_EQ(u.State(), QStringLiteral("I"));
            return -1;
        }});
        ShowModal(&u);
        ASSERT_EQ(box.calls.size(), 1u);
        EXPECT_EQ(box.calls[0].text, c.message);
        EXPECT_EQ(box.calls[0].type, c.boxType);
        EXPECT_EQ(userCount(), 2);
    }
}

TEST_F(Users, EditingKeepsThePasswordUnlessANewOneIsTypedAndRefusesAnotherUsersCode) {
    // The stored hash is kept as text, so the later comparison shows that the column was not
    // rewritten at all, which is stricter than checking that PW2 still works.
    const QString before = hashOf(2);
    MsgBoxScript box;
    TfrmUsers u;
    // Set before the form is shown: this is how the record is told which user to load.
    u.UserId = 2;
    ModalScript modal({[&](QDialog*) {
        EXPECT_EQ(u.edNom->text(), QStringLiteral("ZERROUK"));
        EXPECT_EQ(u.cmbTypeUser->currentIndex(), 1);
        clickButton(&u, QStringLiteral("btnEdit"));
        EXPECT_EQ(u.State(), QStringLiteral("E"));
        typeInto(&u, QStringLiteral("edUserId"), QStringLiteral("MANAGER"));
        // The refused save must leave the form in edit state, otherwise the typing that follows
        // would have no effect. The duplicate check has to leave out the record being edited, or
        // the second save, with its own code AMINE, would be refused too.
        clickButton(&u, QStringLiteral("btnSave")); // another user's code
        typeInto(&u, QStringLiteral("edUserId"), QStringLiteral("AMINE")); // its own code is fine
        typeInto(&u, QStringLiteral("edNom"), QStringLiteral("zerrouki"));
        u.cmbTypeUser->setCurrentIndex(0);
        clickButton(&u, QStringLiteral("btnSave"));
        return -1;
    }});
    ShowModal(&u);
    EXPECT_EQ(box.texts(), QStringList{QStringLiteral("Ce Code Utilisateur existe déjà !")});
    // The name is in upper case and the type has gone from 1 to 0, while the password field was
    // left empty: an empty field means "keep the password", not "clear it".
    EXPECT_EQ(row(2), QStringLiteral("AMINE|ZERROUKI|AMINE|0|0|0|"));
    EXPECT_EQ(hashOf(2), before);

    TfrmUsers again;
    again.UserId = 2;
    ModalScript modal2({[&](QDialog*) {
        clickButton(&again, QStringLiteral("btnEdit"));
        typeInto(&again, QStringLiteral("edPassWord"), QStringLiteral("neuf"));
        clickButton(&again, QStringLiteral("btnSave"));
        return -1;
    }});
    ShowModal(&again);
    EXPECT_TRUE(CheckPassword(QStringLiteral("NEUF"), hashOf(2)));
    // The old password must stop working, so the new hash replaces the earlier one instead of
    // being accepted beside it.
    EXPECT_FALSE(CheckPassword(QStringLiteral("PW2"), hashOf(2)));
}

TEST_F(Users, DeletingAUserAlsoDeletesHisRights) {
    exec(
        QStringLiteral("INSERT INTO T_SECUR (ID_USER, OBJECT_NAME, TYPE_ACCES, TV_LEVEL, NB_CHILD, OBJECT_TYPE) "
                       "VALUES (2, 'MNFACT', 0, 0, 0, 0)"));
    exec(
        QStringLiteral("INSERT INTO T_SECUR (ID_USER, OBJECT_NAME, TYPE_ACCES, TV_LEVEL, NB_CHILD, OBJECT_TYPE) "
                       "VALUES (2, 'MNLISTART', 1, 0, 0, 0)"));
    // The answers are used in order: No for the first delete, Yes for the second. Both clicks must
    // ask, which is why the question is expected twice.
    MsgBoxScript box({mrNo, mrYes});
    TfrmListUsers list;
    // Rows count from 0 and are sorted by name, so row 1 is ZERROUK, id 2. The session user, id 1,
    // can't be used here because deleting one's own account is refused.
    list.List->setCurrentRow(1);
    ASSERT_EQ(list.currentId(), 2);
    clickButton(&list, QStringLiteral("btnDelete")); // No: nothing happens
    EXPECT_EQ(userCount(), 2);
    clickButton(&list, QStringLiteral("btnDelete"));
    EXPECT_EQ(box.texts(), QStringList(2, kDeleteQuestion));
    EXPECT_EQ(box.calls[0].type, int(mtConfirmation));
    EXPECT_EQ(userCount(), 1);
    // Both rights rows of user 2 must go with him, or they would be left pointing to a user that
    // no longer exists.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM T_SECUR WHERE ID_USER=2")), 0);
    EXPECT_EQ(list.rowCount(), 1);
    EXPECT_EQ(list.currentId(), 1);

    // The record's own delete does the same.
    addUser(3, QStringLiteral("KARIM"), QStringLiteral("BENALI"), QStringLiteral("KARIM"), QStringLiteral("PW3"), 1);
    exec(
        QStringLiteral("INSERT INTO T_SECUR (ID_USER, OBJECT_NAME, TYPE_ACCES, TV_LEVEL, NB_CHILD, OBJECT_TYPE) "
                       "VALUES (3, 'MNFACT', 0, 0, 0, 0)"));
    MsgBoxScript box2({mrYes});
    TfrmUsers u;
    u.UserId = 3;
    ModalScript modal({[&](QDialog*) {
        clickButton(&u, QStringLiteral("btnDelete"));
        // Once its user is deleted the record stands on nobody: the id goes back to -1 and there
        // is nothing left to edit.
        EXPECT_EQ(u.UserId, -1);
        EXPECT_FALSE(u.btnEdit->isEnabled());
        return -1;
    }});
    ShowModal(&u);
    EXPECT_EQ(box2.texts(), QStringList{kDeleteQuestion});
    EXPECT_EQ(userCount(), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM T_SECUR WHERE ID_USER=3")), 0);
}

TEST_F(Users, WithoutTheWriteRightEveryChangeIsRefusedAndNothingIsWritten) {
    denyUsers(1);
    // Yes is ready as an answer on purpose: if the delete question were asked after all, the
    // delete would go through and the checks on the texts and the count would both fail.
    MsgBoxScript box({mrYes});
    TfrmListUsers list;
    EXPECT_FALSE(list.btnDelete->isEnabled());
    EXPECT_FALSE(list.mnDelete->isEnabled());
    // Whatever the way in, the delete is refused.
    EXPECT_FALSE(RunAction([&] { list.btnDeleteClick(); }));
    EXPECT_EQ(box.texts(), QStringList{kWriteDenied});
    EXPECT_EQ(userCount(), 2);

    MsgBoxScript box2({mrYes});
    TfrmUsers u;
    u.UserId = 2;
    ModalScript modal({[&](QDialog*) {
        EXPECT_FALSE(u.btnNew->isEnabled());
        EXPECT_FALSE(u.btnEdit->isEnabled());
        EXPECT_FALSE(u.btnDelete->isEnabled());
        QTest::keyClick(&u, Qt::Key_Insert); // the menu's key does nothing either
        EXPECT_EQ(u.State(), QStringLiteral("B"));
        // The handlers are called directly because a click on a disabled button does nothing in
        // Qt. This shows that each handler checks the right itself and does not rely on the
        // button's state.
        EXPECT_FALSE(RunAction([&] { u.btnNewClick(); }));
        EXPECT_FALSE(RunAction([&] { u.btnEditClick(); }));
        EXPECT_FALSE(RunAction([&] { u.btnDeleteClick(); }));
        EXPECT_EQ(u.State(), QStringLiteral("B"));
        return -1;
    }});
    ShowModal(&u);
    // Three refusals for the three direct calls. The Insert key pressed earlier must add none,
    // since a fourth message would fail this comparison.
    EXPECT_EQ(box2.texts(), QStringList(3, kWriteDenied));
    EXPECT_EQ(userCount(), 2);
    EXPECT_EQ(row(2), QStringLiteral("AMINE|ZERROUK|AMINE|1|0|0|"));
}

TEST_F(Users, ClosingWithUnsavedChangesAsks) {
    // The two answers match the two clicks on btnClose: Cancel keeps the form open in edit state
    // with its changes, then No lets it close and drops them.
    MsgBoxScript box({mrCancel, mrNo});
    TfrmUsers u;
    u.UserId = 2;
    ModalScript modal({[&](QDialog*) {
        clickButton(&u, QStringLiteral("btnEdit"));
        typeInto(&u, QStringLiteral("edNom"), QStringLiteral("AUTRE"));
        clickButton(&u, QStringLiteral("btnClose")); // Cancel: stays open
        EXPECT_TRUE(u.isVisible());
        EXPECT_EQ(u.State(), QStringLiteral("E"));
        clickButton(&u, QStringLiteral("btnClose")); // No: closes without saving
        EXPECT_FALSE(u.isVisible());
        return -1;
    }});
    ShowModal(&u);
    const QString question = QStringLiteral("Voulez-vous enregistrer les modifications apportées à l'utilisateur ?");
    EXPECT_EQ(box.texts(), QStringList(2, question));
    EXPECT_EQ(box.calls[0].type, int(mtWarning));
    EXPECT_EQ(box.calls[0].buttons, mbYesNoCancel);
    // The name typed as AUTRE must not have reached the table, neither at Cancel nor at No.
    EXPECT_EQ(row(2), QStringLiteral("AMINE|ZERROUK|AMINE|1|0|0|"));

    // Escape in the edit state cancels the changes; Yes saves then closes.
    MsgBoxScript box2({mrYes});
    TfrmUsers v;
    v.UserId = 2;
    ModalScript modal2({[&](QDialog*) {
        clickButton(&v, QStringLiteral("btnEdit"));
        typeInto(&v, QStringLiteral("edNom"), QStringLiteral("AUTRE"));
        // Escape goes back to browse state and reloads the stored name, so ZERROUK replaces AUTRE
        // in the field. The form stays open and can be edited again.
        QTest::keyClick(&v, Qt::Key_Escape);
        EXPECT_EQ(v.State(), QStringLiteral("B"));
        EXPECT_EQ(v.edNom->text(), QStringLiteral("ZERROUK"));
        clickButton(&v, QStringLiteral("btnEdit"));
        typeInto(&v, QStringLiteral("edPrenom"), QStringLiteral("amine2"));
        // Closes the window itself instead of clicking btnClose, so the unsaved-changes check must
        // also cover this way out.
        v.close();
        return -1;
    }});
    ShowModal(&v);
    // AMINE2 was saved by the Yes answer, and the name is still ZERROUK because Escape dropped
    // AUTRE before the second edit.
    EXPECT_EQ(row(2), QStringLiteral("AMINE|ZERROUK|AMINE2|1|0|0|"));
}

TEST_F(Users, PasswordChange) {
    // The session becomes that of the simple user with id 2, so the dialog must check and change
    // AMINE's password, first PW2. The blocks below run in order on the same database, and each
    // one relies on the password the previous one left.
    WC().CurrentUserName = QStringLiteral("AMINE");
    WC().CurrentUserId = 2;
    WC().IsAdministrator = false;
    // Opens the dialog, enters the same three values up to the given number of times and returns
    // the modal result. The loop also stops when the dialog closes itself, so nothing is typed
    // into a closed window after a success or the last allowed attempt.
    auto change = [](const QString& old, const QString& n, const QString& again, int times = 1) {
        TfrmChangePassWord dlg;
        ModalScript modal({[&](QDialog*) {
            EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Changement du Mot de passe"));
            for (int i = 0; i < times && dlg.isVisible(); ++i) {
                typeInto(&dlg, QStringLiteral("edOldPassWord"), old);
                typeInto(&dlg, QStringLiteral("edNewPassWord"), n);
                typeInto(&dlg, QStringLiteral("edConfirm"), again);
                clickButton(&dlg, QStringLiteral("btnOk"));
            }
            return -1;
        }});
        return ShowModal(&dlg);
    };
    {
        MsgBoxScript box;
        // The old password is right, so the mismatch between NEW1 and NEW2 is the only cause of
        // the message. The result 0 shows that the dialog was neither accepted nor cancelled by
        // this attempt.
        EXPECT_EQ(change(QStringLiteral("PW2"), QStringLiteral("NEW1"), QStringLiteral("NEW2")), 0);
        EXPECT_EQ(box.texts(), QStringList{QStringLiteral("Vous n'avez pas saisi le même mot de passe !")});
    }
    {
        MsgBoxScript box;
        // Three wrong attempts end the dialog with mrCancel. The message appears each time, the
        // third included, and the password stays PW2.
        EXPECT_EQ(change(QStringLiteral("BAD"), QStringLiteral("NEW1"), QStringLiteral("NEW1"), 3), mrCancel);
        EXPECT_EQ(box.texts(), QStringList(3, QStringLiteral("Mot de Passe incorrect !")));
        EXPECT_TRUE(CheckPassword(QStringLiteral("PW2"), hashOf(2)));
    }
    {
        MsgBoxScript box;
        // Case and outer spaces don't count: "pw2" passes for PW2, and " nouveau " matches
        // "nouveau". What is stored is NOUVEAU.
        EXPECT_EQ(change(QStringLiteral("pw2"), QStringLiteral(" nouveau "), QStringLiteral("nouveau")), mrOk);
        EXPECT_EQ(box.texts(), QStringList{QStringLiteral("Le mot de passe a été modifié.")});
        EXPECT_TRUE(CheckPassword(QStringLiteral("NOUVEAU"), hashOf(2)));
        EXPECT_EQ(row(2), QStringLiteral("AMINE|ZERROUK|AMINE|1|0|0|")); // PW stays empty
        EXPECT_FALSE(WC().IsSupervisor);
        EXPECT_FALSE(WC().IsAdministrator); // the session flags are left alone
    }
    {
        // No password built into the program stands for MANAGER's old one,
        // even in a supervisor session: MANAGER's own does.
        WC().CurrentUserName = QStringLiteral("MANAGER");
        // No row in the table has the id -1, so this session is known by its name MANAGER and its
        // supervisor flag, not by a user record of its own.
        WC().CurrentUserId = -1;
        WC().IsSupervisor = true;
        MsgBoxScript box;
        EXPECT_EQ(change(QStringLiteral("/DORAVI/"), QStringLiteral("CHEF"), QStringLiteral("CHEF"), 3), mrCancel);
        EXPECT_EQ(box.texts(), QStringList(3, QStringLiteral("Mot de Passe incorrect !")));
        EXPECT_FALSE(CheckPassword(QStringLiteral("CHEF"), hashOf(1)));
        // AMINE's password from the previous block must also be untouched, so the failed attempts
        // changed neither account.
        EXPECT_TRUE(CheckPassword(QStringLiteral("NOUVEAU"), hashOf(2)));
    }
}

TEST_F(Users, ThePasswordDialogsCaptionsReadWholeInBothForms) {
    // The dialog has two forms, the ordinary change and the first run, and the captions are
    // checked in both.
    for (bool firstRun : {false, true}) {
        TfrmChangePassWord dlg;
        dlg.SetFirstRun(firstRun);
        dlg.show();
        // Lets Qt carry out the pending show and layout events, so the label widths measured below
        // are the real ones.
        QApplication::processEvents();
        QStringList shown;
        for (QLabel* l : dlg.findChildren<QLabel*>()) {
            // Hidden labels are skipped because their size is not settled by the layout and nobody
            // reads them.
            if (!l->isVisible()) continue;
            shown << l->text();
            // A label narrower than its text would cut the caption, so its width must be at least
            // what the text takes in the label's own font.
            EXPECT_GE(l->width(), l->fontMetrics().horizontalAdvance(l->text())) << l->text().toStdString();
        }
        // both captions shown whole, in the window's own words
        EXPECT_TRUE(shown.contains(QStringLiteral("Nouveau mot de passe")))
            << shown.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(shown.contains(QStringLiteral("Retapez le nouveau mot")))
            << shown.join(QLatin1Char('|')).toStdString();
    }
}

TEST_F(Users, UserCodesAreIdentifiersOfAtMostTenCharacters) {
    // Typed codes: at most 10 characters go in; a character outside [A-Z0-9_]
    // is refused with the window's message.
    struct Case {
        QString typed;
        QString stored; // empty: refused
    };
    // "caissier_12345" has 14 characters, of which the first ten go in: CAISSIER_1. ABCDEFGHIJ
    // sits exactly on the limit and is kept whole. The last two codes are shorter than ten
    // characters, so they are refused for their characters and not for their length.
    const Case cases[] = {
        {QStringLiteral("caissier_12345"), QStringLiteral("CAISSIER_1")},
        {QStringLiteral("A_1"), QStringLiteral("A_1")},
        {QStringLiteral("ABCDEFGHIJ"), QStringLiteral("ABCDEFGHIJ")},
        {QStringLiteral("A.B"), QString()},
        {QStringLiteral("X'; DROP"), QString()},
    };
    int id = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        MsgBoxScript box;
        TfrmUsers u;
        ModalScript modal({[&](QDialog*) {
            clickButton(&u, QStringLiteral("btnNew"));
            EXPECT_EQ(u.edUserId->maxLength(), 10);
            fill(u, QStringLiteral("ALI"), QString(), c.typed, QStringLiteral("PW"), 1);
            clickButton(&u, QStringLiteral("btnSave"));
            // After a successful save the form holds the id of the new user. It is copied out here
            // because the checks on the table come after the dialog has ended.
            id = u.UserId;
            return -1;
        }});
        ShowModal(&u);
        if (c.stored.isEmpty()) {
            EXPECT_EQ(box.texts(), QStringList{QStringLiteral("Le Code Utilisateur contient un caractère illégal  !")});
            EXPECT_EQ(userCount(), 2);
            continue;
        }
        EXPECT_TRUE(box.calls.empty()) << box.texts().join(QStringLiteral(" | ")).toStdString();
        EXPECT_EQ(text(QStringLiteral("SELECT USER_ID FROM T_USERS WHERE ID_USER=%1").arg(id)), c.stored);
        // Removes the user just created, so the count is back to 2 for the refused cases that
        // follow and the next code meets only the fixture's users.
        exec(QStringLiteral("DELETE FROM T_USERS WHERE ID_USER=%1").arg(id));
    }

    // A longer code an older program wrote shows in full and must be
    // shortened before the record is saved again.
    addUser(9, QStringLiteral("ANCIENCODE_15CH"), QStringLiteral("OLD"), QStringLiteral("USER"), QStringLiteral("PW9"),
            1);
    MsgBoxScript box;
    TfrmUsers u;
    u.UserId = 9;
    ModalScript modal({[&](QDialog*) {
        // The stored code has 15 characters. A QLineEdit also cuts text set by the program to its
        // maximum length, so the limit of 10 used for typing must not apply when this code is
        // loaded.
        EXPECT_EQ(u.edUserId->text(), QStringLiteral("ANCIENCODE_15CH"));
        clickButton(&u, QStringLiteral("btnEdit"));
        typeInto(&u, QStringLiteral("edNom"), QStringLiteral("NOUVEAU"));
        clickButton(&u, QStringLiteral("btnSave"));
        // Only the name was changed, yet the save is refused: the length check covers the whole
        // record, not just the fields that were edited. The form stays in edit state so the code
        // can be shortened.
        EXPECT_EQ(u.State(), QStringLiteral("E"));
        typeInto(&u, QStringLiteral("edUserId"), QStringLiteral("ANCIEN"));
        clickButton(&u, QStringLiteral("btnSave"));
        EXPECT_EQ(u.State(), QStringLiteral("B"));
        return -1;
    }});
    ShowModal(&u);
    EXPECT_EQ(box.texts(), QStringList{QStringLiteral("Le Code Utilisateur ne doit pas dépasser 10 caractères !")});
    EXPECT_EQ(row(9), QStringLiteral("ANCIEN|NOUVEAU|USER|1|0|0|"));
}

TEST_F(Users, TheLastAdministratorAndTheSessionsOwnAccountStay) {
    const QString self = QStringLiteral("Vous ne pouvez pas supprimer le compte avec lequel vous êtes connecté !");
    const QString lastDelete =
        QStringLiteral("Ce compte est le dernier administrateur du dossier : il ne peut pas être supprimé !");
    const QString lastDemote =
        QStringLiteral("Ce compte est le dernier administrateur du dossier : il doit garder le type MANAGER !");
    // Uses a new list each time and has Refresh place it on the given user, so the result doesn't
    // depend on the sort order or on an earlier selection.
    auto deleteFromList = [&](int id) {
        TfrmListUsers list;
        list.Refresh(id);
        EXPECT_EQ(list.currentId(), id);
        clickButton(&list, QStringLiteral("btnDelete"));
    };
    // Tries to turn a user into a simple one and returns the state the form ends in: "B" when the
    // save went through, "E" when it was refused and the form is still being edited.
    auto demote = [&](int id) {
        TfrmUsers u;
        u.UserId = id;
        ModalScript modal({[&](QDialog*) {
            clickButton(&u, QStringLiteral("btnEdit"));
            u.cmbTypeUser->setCurrentIndex(1);
            clickButton(&u, QStringLiteral("btnSave"));
            return -1;
        }});
        ShowModal(&u);
        return u.State();
    };

    // Logged in as MANAGER (id 1): his own account is not deleted, from the
    // list or from the record, and no question is asked.
    {
        MsgBoxScript box({mrYes});
        deleteFromList(1);
        TfrmUsers u;
        u.UserId = 1;
        ModalScript modal({[&](QDialog*) {
            clickButton(&u, QStringLiteral("btnDelete"));
            EXPECT_EQ(u.UserId, 1);
            return -1;
        }});
        ShowModal(&u);
        // One refusal from the list and one from the record. The delete question is absent, so the
        // account check comes before the confirmation.
        EXPECT_EQ(box.texts(), QStringList(2, self));
        EXPECT_EQ(box.calls[0].type, int(mtInformation));
    }
    EXPECT_EQ(userCount(), 2);

    // Another session (a simple user with the right, the built-in supervisor):
    // the only administrator is neither deleted nor demoted.
    for (int sessionId : {2, -1}) {
        SCOPED_TRACE(sessionId);
        WC().CurrentUserId = sessionId;
        MsgBoxScript box({mrYes});
        deleteFromList(1);
        EXPECT_EQ(demote(1), QStringLiteral("E"));
        EXPECT_EQ(box.texts(), (QStringList{lastDelete, lastDemote}));
        EXPECT_EQ(row(1), QStringLiteral("MANAGER|ADMIN|ADMIN|0|0|0|"));
    }
    EXPECT_EQ(userCount(), 2);

    // With a second administrator, the first may be demoted, then deleted.
    addUser(3, QStringLiteral("CHEF"), QStringLiteral("CHEF"), QString(), QStringLiteral("PW3"), 0);
    // The session moves to user 3, so that deleting user 1 below is not a delete of one's own
    // account.
    WC().CurrentUserId = 3;
    {
        MsgBoxScript box({}, mrYes);
        // Allowed because CHEF is still an administrator. User 1 then has type 1, which is what
        // makes his later delete possible.
        EXPECT_EQ(demote(1), QStringLiteral("B"));
        EXPECT_EQ(row(1), QStringLiteral("MANAGER|ADMIN|ADMIN|1|0|0|"));
        // Now CHEF is the last one: his own account, and the last administrator.
        EXPECT_EQ(demote(3), QStringLiteral("E"));
        deleteFromList(1);
        // Two messages in this order: the refusal to demote CHEF, then the ordinary question for
        // deleting user 1. The first demotion and the delete itself add no text.
        EXPECT_EQ(box.texts(), (QStringList{lastDemote, kDeleteQuestion}));
    }
    EXPECT_EQ(userCount(), 2);
    // Users 2 and 3 remain and CHEF is the only one of type 0, so the database still has its
    // administrator after the whole sequence.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM T_USERS WHERE TYPE_USER=0")), 1);
}
