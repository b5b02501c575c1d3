/*
 * Shows one T_USERS row in a dialog and writes it back, and holds the deletion rules that any
 * caller shares with it. The constructor hangs small functions on a TRecordFrame, and that frame
 * decides when to check, write, reload or delete. UserId ties them together: -1 means no record,
 * loading resets it when the row has gone, and a save or a deletion moves it. A caller sets it
 * before the first show, because rights and row are read only then. Deletion runs outside the
 * class, from the refusal rules through the question to the two DELETE statements.
 */
#include "core/UUsers.h"
#include "core/RightsObjects.h"
#include <algorithm>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QVBoxLayout>
#include "core/UDM.h"
#include "ui/UEditHelpers.h"
#include "ui/UFormHelpers.h"
#include "ui/UMsgBox.h"
#include "ui/URecordFrame.h"
#include "core/USession.h"
#include "core/WorkingContext.h"
#include "fb/Query.h"

namespace {

const QString kRightObject = kObjUsers;
// User codes name per-user work tables: identifiers of at most 10 characters.
constexpr int kUserCodeMax = 10;

} // namespace

// No row is read here: UserId can be set only once the object exists, so loading waits for
// showEvent().
TfrmUsers::TfrmUsers(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmUsers"));
    setWindowTitle(QStringLiteral("Fiche Utilisateur"));

    auto* lay = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    edNom = UpperEdit(this, "edNom", 40);
    edPrenom = UpperEdit(this, "edPrenom", 40);
    edUserId = UpperEdit(this, "edUserId", kUserCodeMax);
    edPassWord = NewPasswordEdit(this, "edPassWord");
    cmbTypeUser = new QComboBox(this);
    cmbTypeUser->setObjectName(QStringLiteral("cmbTypeUser"));
    // The position in this list is the value stored in TYPE_USER: MANAGER is 0, SIMPLE USER is 1.
    // Reordering the items would change the meaning of the saved rows.
    cmbTypeUser->addItems({QStringLiteral("MANAGER"), QStringLiteral("SIMPLE USER")});
    chkBloquer = new QCheckBox(QStringLiteral("Bloquer"), this);
    chkBloquer->setObjectName(QStringLiteral("chkBloquer"));
    form->addRow(QStringLiteral("Nom : "), edNom);
    form->addRow(QStringLiteral("Prénom : "), edPrenom);
    form->addRow(QStringLiteral("Code Utilisateur : "), edUserId);
    form->addRow(QStringLiteral("Mot de passe : "), edPassWord);
    form->addRow(QStringLiteral("Type : "), cmbTypeUser);
    form->addRow(QString(), chkBloquer);
    lay->addLayout(form);

    Record = new TRecordFrame(this);
    btnNew = Record->btnNew;
    btnEdit = Record->btnEdit;
    btnDelete = Record->btnDelete;
    btnCancel = Record->btnCancel;
    btnSave = Record->btnSave;
    btnClose = Record->btnClose;
    lay->addLayout(Record->buttonRow());

    QLabel* pnlState = nullptr;
    // pnlState has to be filled before onStateChanged is built below, since that lambda copies the
    // pointer.
    StatusBar1 = RecordStatusBar(this, pnlState);
    lay->addWidget(StatusBar1);

    mnNew = new QAction(QStringLiteral("&Nouveau"), this);
    mnNew->setObjectName(QStringLiteral("mnNew"));
    mnNew->setShortcut(Qt::Key_Insert);
    addAction(mnNew);
    // btnNewClick() lets exceptions out, and Qt does not support one leaving a slot, so the
    // shortcut goes through RunAction.
    connect(mnNew, &QAction::triggered, this, [this] { RunAction([this] { btnNewClick(); }); });

    // These lambdas read the members when they are called, so the right found later in showEvent()
    // and each change of UserId count without setting them again.
    Record->canWrite = [this] { return m_canWrite; };
    Record->hasRecord = [this] { return UserId != -1; };
    // UserId is left alone, which is what makes Cancel work: with user 7 shown, New empties the
    // fields and Cancel reloads user 7.
    Record->onNew = [this] {
        clearFields();
        edNom->setFocus();
    };
    Record->onEdit = [this] { edNom->setFocus(); };
    Record->onCancel = [this] { loadFields(); };
    // A refusal, a "no" or a failed step leaves the record on screen. After a deletion UserId is
    // -1, so loadFields() only empties the form.
    Record->onDelete = [this] {
        if (!AskAndDeleteUser(UserId)) return;
        UserId = -1;
        loadFields();
    };
    Record->onStateChanged = [this, pnlState](RecordState s) {
        const bool browse = s == RecordState::Browse;
        // The Insert key follows the button, so it cannot start a record when "Nouveau" is
        // disabled.
        mnNew->setEnabled(btnNew->isEnabled());
        for (QWidget* w :
             std::initializer_list<QWidget*>{edNom, edPrenom, edUserId, edPassWord, cmbTypeUser, chkBloquer})
            w->setEnabled(!browse);
        edPassWord->setPlaceholderText(s == RecordState::Edit ? QStringLiteral("(inchangé)") : QString());
        pnlState->setText(RecordStateCaption(s));
    };
    Record->closeQuestion = QStringLiteral("Voulez-vous enregistrer les modifications apportées à l'utilisateur ?");
    Record->yesSavesThenCloses = true;
    setupSaving();
    // Comes after the callbacks, since onStateChanged is what locks the fields for browsing.
    Record->setState(RecordState::Browse);
}

TfrmUsers::~TfrmUsers() = default;

// The order of the checks matters: the pattern below needs at least one character, so an empty
// code has to be caught first to get its own message.
void TfrmUsers::setupSaving() {
    // The checks and the write share this form of the code, so what is tested is what is stored: "
    // ab_1 " becomes "AB_1".
    auto code = [this] { return edUserId->text().trimmed().toUpper(); };
    Record->addCheck([this] { return !edNom->text().trimmed().isEmpty(); },
                     QStringLiteral("Le Nom de l'utilisateur est manquant !"), edNom);
    Record->addCheck([code] { return !code().isEmpty(); }, QStringLiteral("Le Code Utilisateur est manquant !"),
                     edUserId);
    Record->addCheck(
        [code] {
            // Static, so the pattern is built once. "CAISSE_1" passes, "CAISSE-1" fails on the
            // hyphen.
            static const QRegularExpression legal(QStringLiteral("^[0-9A-Z_]+$"));
            return legal.match(code()).hasMatch();
        },
        QStringLiteral("Le Code Utilisateur contient un caractère illégal  !"), edUserId, mtInformation);
    // The field's own limit is not enough, because loadFields() widens it for a longer stored
    // code. Such a record can be opened, but is saved only once its code is down to 10 characters.
    Record->addCheck([code] { return code().size() <= kUserCodeMax; },
                     QStringLiteral("Le Code Utilisateur ne doit pas dépasser %1 caractères !").arg(kUserCodeMax),
                     edUserId, mtInformation);
    Record->addCheck(
        [this, code] {
            // In edit the record's own row is left out, or saving with an unchanged code would
            // fail. In insert UserId may still be that of the user shown before, so leaving it out
            // would miss a clash with his code.
            const bool inserting = Record->state() == RecordState::Insert;
            fb::Query q(DM()->NARDEX,
                        inserting ? QStringLiteral("SELECT ID_USER FROM T_USERS WHERE USER_ID=:USER_ID")
                                  : QStringLiteral("SELECT ID_USER FROM T_USERS WHERE USER_ID=:USER_ID "
                                                   "AND ID_USER<>:ID_USER"));
            q.ParamByName(QStringLiteral("USER_ID")).AsString(code());
            if (!inserting) q.ParamByName(QStringLiteral("ID_USER")).AsInteger(UserId);
            q.Open();
            return q.Eof();
        },
        QStringLiteral("Ce Code Utilisateur existe déjà !"), edUserId);
    Record->addCheck([this] { return !PasswordTooLong(edPassWord->text()); }, PasswordTooLongMessage(), edPassWord,
                     mtInformation);
    Record->addCheck([this] { return cmbTypeUser->currentIndex() >= 0; },
                     QStringLiteral("Le type d'Utilisateur est manquant !"), cmbTypeUser);
    // Somebody must stay able to manage the users and their rights.
    Record->addCheck(
        [this] {
            // The conditions run from cheap to costly: the database is asked only when a loaded
            // MANAGER is being given another type. An insert cannot remove an administrator, so it
            // passes at once.
            return Record->state() != RecordState::Edit || m_loadedType != 0 || cmbTypeUser->currentIndex() == 0 ||
                !IsLastAdministrator(UserId);
        },
        QStringLiteral("Ce compte est le dernier administrateur du dossier : il doit garder le type MANAGER !"),
        cmbTypeUser, mtInformation);

    Record->writeStep = [](const std::function<void()>& w) { return DM()->WriteStep(w); };
    Record->write = [this, code] {
        const bool inserting = Record->state() == RecordState::Insert;
        // Trimming comes before the test for empty, so a password of spaces alone counts as empty
        // and in edit keeps the stored one.
        const QString pw = edPassWord->text().trimmed().toUpper();
        fb::Connection& c = DM()->NARDEX;
        EnsureUserPasswordColumn(c);
        int id = UserId;
        // UserId may still name the user shown before New, so an insert must not use it.
        if (inserting) id = NewUserId();
        // A new user's password is stored hashed after the row (the clear column stays empty).
        fb::Query q(
            c,
            inserting
                ? QStringLiteral("INSERT INTO T_USERS (ID_USER, NOM, PRENOM, IS_BLOQUED, USER_ID, PW, TYPE_USER, "
                                 "ACCESS) VALUES (:ID_USER, :NOM, :PRENOM, :IS_BLOQUED, :USER_ID, '', :TYPE_USER, 0)")
                : QStringLiteral("UPDATE T_USERS SET NOM=:NOM, PRENOM=:PRENOM, USER_ID=:USER_ID, "
                                 "TYPE_USER=:TYPE_USER, IS_BLOQUED=:IS_BLOQUED WHERE ID_USER=:ID_USER"));
        // Both statements use the same parameter names, so one set of bindings serves them.
        // ID_USER is a new value in the INSERT and the key of the row in the UPDATE.
        q.ParamByName(QStringLiteral("ID_USER")).AsInteger(id);
        q.ParamByName(QStringLiteral("NOM")).AsString(edNom->text().trimmed().toUpper());
        q.ParamByName(QStringLiteral("PRENOM")).AsString(edPrenom->text().trimmed().toUpper());
        q.ParamByName(QStringLiteral("IS_BLOQUED")).AsInteger(chkBloquer->isChecked() ? 1 : 0);
        q.ParamByName(QStringLiteral("USER_ID")).AsString(code());
        q.ParamByName(QStringLiteral("TYPE_USER")).AsInteger(cmbTypeUser->currentIndex());
        q.ExecSQL();
        // In edit, an empty password keeps the stored one.
        if (inserting || !pw.isEmpty()) StoreUserPassword(c, id, pw);
        // Kept apart from UserId until onSaved: if the step fails, UserId must still name the
        // record that was shown.
        m_savedId = id;
    };
    Record->onSaved = [this] {
        UserId = m_savedId;
        loadFields();
    };
}

// Qt sends a show event each time the window reappears. Loading again would throw away what has
// been typed, so only the first one counts.
void TfrmUsers::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (m_shown) return;
    m_shown = true;
    RunAction([this] {
        StatusBar1->findChild<QLabel*>(QStringLiteral("pnlUser"))->setText(WC().CurrentUserName);
        m_canWrite = DM() && DM()->CanWrite(kRightObject, WC().CurrentUserId);
        loadFields();
        // Set again because the right and the record, which the frame asks for through canWrite
        // and hasRecord, have changed since the constructor.
        Record->setState(RecordState::Browse);
    });
}

QString TfrmUsers::State() const { return Record->stateCode(); }

void TfrmUsers::clearFields() {
    edNom->clear();
    edPrenom->clear();
    edUserId->clear();
    edUserId->setMaxLength(kUserCodeMax);
    edPassWord->clear();
    // No type is preselected: a new user is saved only after one has been chosen.
    cmbTypeUser->setCurrentIndex(-1);
    chkBloquer->setChecked(false);
    m_loadedType = -1;
}

// The fields are emptied first, so each early return leaves a blank form and not the previous
// user's data.
void TfrmUsers::loadFields() {
    clearFields();
    if (UserId == -1 || !DM()) return;
    fb::Query q(
        DM()->NARDEX,
        QStringLiteral("SELECT NOM, PRENOM, USER_ID, TYPE_USER, IS_BLOQUED FROM T_USERS WHERE ID_USER=:ID_USER"));
    q.ParamByName(QStringLiteral("ID_USER")).AsInteger(UserId);
    q.Open();
    if (q.Eof()) {
        UserId = -1; // deleted meanwhile
        return;
    }
    edNom->setText(q.FieldByName(QStringLiteral("NOM")).AsString().trimmed());
    edPrenom->setText(q.FieldByName(QStringLiteral("PRENOM")).AsString().trimmed());
    // A longer code written by an older program shows in full (never cut
    // silently); saving the record asks for a shorter one.
    const QString code = q.FieldByName(QStringLiteral("USER_ID")).AsString().trimmed();
    // Has to precede setText(), because QLineEdit cuts text to its limit. A code of 12 characters
    // gives a limit of 12, one of 4 gives 10.
    edUserId->setMaxLength(std::max(kUserCodeMax, int(code.size())));
    edUserId->setText(code);
    const int type = int(q.FieldByName(QStringLiteral("TYPE_USER")).AsInteger());
    // A type other than 0 or 1 shows as no choice, so saving asks for one. m_loadedType keeps the
    // raw value for the last administrator check.
    cmbTypeUser->setCurrentIndex(type == 0 || type == 1 ? type : -1);
    m_loadedType = type;
    chkBloquer->setChecked(q.FieldByName(QStringLiteral("IS_BLOQUED")).AsInteger() == 1);
}

void TfrmUsers::btnNewClick() { Record->newRecord(); }
void TfrmUsers::btnEditClick() { Record->editRecord(); }
void TfrmUsers::btnDeleteClick() { Record->deleteRecord(); }
void TfrmUsers::btnCancelClick() { Record->cancel(); }
bool TfrmUsers::btnSaveClick() { return Record->save(); }

// Esc and the window's close button both end here in a QDialog, so one question covers them.
void TfrmUsers::reject() {
    // The unsaved-changes question first.
    if (Record->queryClose()) QDialog::reject();
}

// The rights go before the user, so that no T_SECUR row is left naming a missing user. Nothing is
// asked or refused here: AskAndDeleteUser() does that first.
void DeleteUser(int userId) {
    fb::Connection& c = DM()->NARDEX;
    {
        fb::Query q(c, QStringLiteral("DELETE FROM T_SECUR WHERE ID_USER=:ID_USER"));
        q.ParamByName(QStringLiteral("ID_USER")).AsInteger(userId);
        q.ExecSQL();
    }
    fb::Query q(c, QStringLiteral("DELETE FROM T_USERS WHERE ID_USER=:ID_USER"));
    q.ParamByName(QStringLiteral("ID_USER")).AsInteger(userId);
    q.ExecSQL();
}

// One query gives the user's type and the number of other rows of type 0. With user 3 of type 0
// and user 5 of type 1, the answer is true for 3 and false for 5. An unknown id returns no row and
// gives false.
bool IsLastAdministrator(int userId) {
    fb::Query q(DM()->NARDEX,
                QStringLiteral("SELECT TYPE_USER, (SELECT COUNT(*) FROM T_USERS O WHERE O.TYPE_USER=0 "
                               "AND O.ID_USER<>U.ID_USER) AS OTHERS FROM T_USERS U "
                               "WHERE U.ID_USER=:ID_USER"));
    q.ParamByName(QStringLiteral("ID_USER")).AsInteger(userId);
    q.Open();
    return !q.Eof() && q.FieldByName(QStringLiteral("TYPE_USER")).AsInteger() == 0 &&
        q.FieldByName(QStringLiteral("OTHERS")).AsInteger() == 0;
}

// The session's own account is tested first, which needs no query, so a last administrator who is
// logged in gets that message.
QString UserDeletionRefusal(int userId) {
    if (userId == WC().CurrentUserId)
        return QStringLiteral("Vous ne pouvez pas supprimer le compte avec lequel vous êtes connecté !");
    if (IsLastAdministrator(userId))
        return QStringLiteral("Ce compte est le dernier administrateur du dossier : il ne peut pas être supprimé !");
    return QString();
}

// Refusals come before the question, so nobody confirms a deletion that cannot happen. After a
// "yes" the result is that of the writing step.
bool AskAndDeleteUser(int userId) {
    const QString refusal = UserDeletionRefusal(userId);
    if (!refusal.isEmpty()) {
        InfoBox(refusal);
        return false;
    }
    if (MsgBox(QStringLiteral("Etes-vous sûr de vouloir supprimer cet enregistrement ?"), mtConfirmation, mbYesNo) !=
        mrYes)
        return false;
    return DM()->WriteStep([userId] { DeleteUser(userId); });
}
