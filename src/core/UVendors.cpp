/*
 * Lists the T_VENDORS operators, deletes them or logs them off, and edits them in a record window
 * that can walk through the whole table. The list passes its current id in VendorId and, when the
 * window closes, goes to the id left there. The record window keeps the rows in m_rows and its
 * place in m_current: ReadRows() refills both on opening, after a save and after a deletion, and
 * ShowRow() copies the current row to the fields and to VendorId. Both windows need the same write
 * right, delete through the same function and guard the code MANAGER. Their writes run under
 * DM()->WriteStep.
 */
#include "core/UVendors.h"
#include "core/RightsObjects.h"

#include <QAction>
#include <QCheckBox>
#include <QFormLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>
#include <stdexcept>

#include "ui/Modal.h"
#include "core/UDM.h"
#include "ui/UFormHelpers.h"
#include "ui/UDBGrid.h"
#include "ui/UListFrame.h"
#include "ui/UMsgBox.h"
#include "ui/URecordFrame.h"
#include "core/WorkingContext.h"
#include "fb/Query.h"

namespace {

const QString kVendorsRight = kObjVendors;
// Saving turns codes into upper case, so "manager" typed in the form is stored as MANAGER and
// matches this. The list only trims the stored value before comparing.
const QString kManager = QStringLiteral("MANAGER");
const QString kDeleteQuestion = QStringLiteral("Etes-vous sûr de vouloir supprimer cet enregistrement ?");

// Deletes the operator and his till rights (the caller's step commits).
void deleteVendorRows(int id) {
    // Rights first, so that no T_SECUR_CS row is left naming a missing operator. Both statements
    // belong in one writing step, or a failure between them would leave the operator without his
    // rights.
    fb::Query cs(DM()->NARDEX, QStringLiteral("DELETE FROM T_SECUR_CS WHERE ID_VENDOR=:ID_VENDOR"));
    cs.ParamByName(QStringLiteral("ID_VENDOR")).AsInteger(id);
    cs.ExecSQL();
    fb::Query v(DM()->NARDEX, QStringLiteral("DELETE FROM T_VENDORS WHERE ID_VENDOR=:ID_VENDOR"));
    v.ParamByName(QStringLiteral("ID_VENDOR")).AsInteger(id);
    v.ExecSQL();
}

QLineEdit* makeEdit(QWidget* parent, const char* name, int maxLength) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setMaxLength(maxLength);
    return e;
}

} // namespace

// Sorted like the list, so that paging through the record window follows the order seen there. An
// empty table gives an empty vector.
QVector<VendorRow> ReadVendors() {
    QVector<VendorRow> rows;
    // The query returns only whether a password exists, so the password itself is not read: NULL
    // or blanks give HAS_PW 0, anything else gives 1.
    fb::Query q(DM()->NARDEX,
                QStringLiteral("SELECT ID_VENDOR, USER_ID, NOM, PRENOM, INFOS, LOGGED_ON, IS_BLOQUED, "
                               "CASE WHEN COALESCE(TRIM(PW), '') = '' THEN 0 ELSE 1 END AS HAS_PW "
                               "FROM T_VENDORS ORDER BY NOM, PRENOM"));
    for (q.Open(); !q.Eof(); q.Next()) {
        VendorRow r;
        r.idVendor = int(q.FieldByName(QStringLiteral("ID_VENDOR")).AsInteger());
        r.userId = q.FieldByName(QStringLiteral("USER_ID")).AsString();
        r.nom = q.FieldByName(QStringLiteral("NOM")).AsString();
        r.prenom = q.FieldByName(QStringLiteral("PRENOM")).AsString();
        r.infos = q.FieldByName(QStringLiteral("INFOS")).AsString();
        r.loggedOn = q.FieldByName(QStringLiteral("LOGGED_ON")).AsInteger() == 1;
        r.blocked = q.FieldByName(QStringLiteral("IS_BLOQUED")).AsInteger() == 1;
        r.hasPassword = q.FieldByName(QStringLiteral("HAS_PW")).AsInteger() == 1;
        rows.append(r);
    }
    return rows;
}

// ===========================================================================
// The list

TfrmListVendor::TfrmListVendor(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmListVendor"));
    setWindowTitle(QStringLiteral("Vendeurs"));
    resize(620, 420);

    TListFrame::Config cfg;
    // Never the password column.
    cfg.select = QStringLiteral("SELECT ID_VENDOR, NOM, PRENOM, USER_ID, LOGGED_ON FROM T_VENDORS");
    cfg.orderBy = QStringLiteral("NOM, PRENOM");
    cfg.keyField = QStringLiteral("ID_VENDOR");
    cfg.columns = {{QStringLiteral("NOM"), QStringLiteral("Nom")},
                   {QStringLiteral("PRENOM"), QStringLiteral("Prénom")},
                   {QStringLiteral("USER_ID"), QStringLiteral("Code")},
                   {QStringLiteral("LOGGED_ON"), QStringLiteral("Connecté")}};
    // Without a data module the frame gets a null connection. The block at the end of the
    // constructor then leaves m_canWrite false.
    List = new TListFrame(DM() ? &DM()->NARDEX : nullptr, cfg, this);
    List->canWrite = [this] { return m_canWrite; };
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(List);

    // Deleting and disconnecting need a current row and the write right. Edit takes neither flag:
    // the record window must open on an empty list to add the first operator, and it checks the
    // right itself.
    const auto flags = TListFrame::NeedsRow | TListFrame::Writes;
    mnEdit = List->addCommand(QStringLiteral("Edit"), QStringLiteral("Ajouter/Modifier"), 0, [this] { editVendor(); });
    // The supervisor's till account stays once saved.
    mnDelete = List->addCommand(
        QStringLiteral("Delete"), QStringLiteral("Supprimer l'enregistrement"), flags, [this] { deleteVendor(); },
        [this] { return List->currentValue(QStringLiteral("USER_ID")).toString().trimmed() != kManager; });
    // Offered only while the current row is marked as logged on. disconnectVendor() repeats the
    // test for itself.
    mnDisconnect = List->addCommand(
        QStringLiteral("Disconnect"), QStringLiteral("Déconnecter"), flags, [this] { disconnectVendor(); },
        [this] { return List->currentValue(QStringLiteral("LOGGED_ON")).toInt() == 1; });
    mnPrint = List->addCommand(QStringLiteral("Print"), QStringLiteral("Imprimer le listing"), 0, [] {});
    List->setCommandVisible(mnPrint, false);
    List->setOpenCommand(mnEdit);
    btnClose = new QPushButton(QStringLiteral("&Fermer"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    // In a QDialog, Enter can press an auto-default button. Switching that off keeps Enter from
    // closing the list.
    btnClose->setAutoDefault(false);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    List->finishButtonRow({btnClose});

    // Fetched after the commands have been added, since a button is looked up by its command.
    DBGrid1 = List->grid();
    btnEdit = List->button(mnEdit);
    btnDelete = List->button(mnDelete);
    btnDisconnect = List->button(mnDisconnect);
    btnPrint = List->button(mnPrint);
    btnMenu = List->menuButton();
    PopupMenu1 = List->popupMenu();
    StatusBar1 = List->statusBar();
    auto* pnlUser = new QLabel(WC().CurrentUserName, StatusBar1);
    pnlUser->setObjectName(QStringLiteral("pnlUser"));
    StatusBar1->addWidget(pnlUser);
    auto* pnlExer = new QLabel(QStringLiteral("Exercice : ") + QString::number(WC().ExerciseYear), StatusBar1);
    pnlExer->setObjectName(QStringLiteral("pnlExer"));
    StatusBar1->addWidget(pnlExer);

    // The right is read before the rows, so a canWrite test made during the refresh already gets
    // the real answer.
    RunAction([this] {
        m_canWrite = DM() && DM()->CanWrite(kVendorsRight, WC().CurrentUserId);
        Refresh();
    });
}

TfrmListVendor::~TfrmListVendor() = default;

// -1 stands for "no particular row" and becomes an invalid QVariant. currentId() returns the same
// -1 when there is no row, so its result can be passed on unchanged.
void TfrmListVendor::Refresh(int positionOnId) {
    List->refresh(positionOnId != -1 ? QVariant(positionOnId) : QVariant());
}

int TfrmListVendor::rowCount() const { return List->rowCount(); }

int TfrmListVendor::currentId() const {
    const QVariant id = List->currentKey();
    return id.isValid() ? id.toInt() : -1;
}

void TfrmListVendor::btnEditClick() { List->execute(mnEdit); }
void TfrmListVendor::btnDeleteClick() { List->execute(mnDelete); }
void TfrmListVendor::btnDisconnectClick() { List->execute(mnDisconnect); }

// The window may have moved to another row, added one or deleted one, so the list goes to the id
// it ended on: opened on 4 and paged to 9, it comes back on 9. An empty list passes -1.
void TfrmListVendor::editVendor() {
    TfrmVendor form(this);
    form.VendorId = currentId();
    ShowModal(&form);
    Refresh(form.VendorId);
}

// The MANAGER test is made here as well as in the command's condition, so the function does not
// rely on how it was reached.
void TfrmListVendor::deleteVendor() {
    if (List->currentValue(QStringLiteral("USER_ID")).toString().trimmed() == kManager) return;
    if (MsgBox(kDeleteQuestion, mtConfirmation, mbYesNo) != mrYes) return;
    // Read before the step, while the row is still there. Afterwards the refresh asks for no
    // position, because this id should be gone.
    const int id = currentId();
    DM()->WriteStep([&] { deleteVendorRows(id); });
    Refresh();
}

void TfrmListVendor::disconnectVendor() {
    if (List->currentValue(QStringLiteral("LOGGED_ON")).toInt() != 1) return;
    const QString name = List->currentValue(QStringLiteral("NOM")).toString() + QLatin1Char(' ') +
        List->currentValue(QStringLiteral("PRENOM")).toString();
    if (MsgBox(QStringLiteral("Déconnecter ") + name + QStringLiteral(" ?"), mtConfirmation, mbYesNo) != mrYes) return;
    const int id = currentId();
    // currentId() gives -1 when there is no row, and nothing may be written for that.
    if (id < 1) return;
    // Qt stacks override cursors, so this call needs exactly one restore on each way out: one in
    // the catch before rethrowing, one after the normal end. The second comes before the message,
    // so the box does not open under a wait cursor.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    bool ok = false;
    try {
        const QDateTime now = DM()->ServerDateTime();
        // The flag and the log-off request share one step, so that they are committed together.
        // The time is fetched beforehand, outside the step.
        ok = DM()->WriteStep([&] {
            fb::Query u(DM()->NARDEX,
                        QStringLiteral("UPDATE T_VENDORS SET LOGGED_ON=:LOGGED_ON WHERE ID_VENDOR=:ID_VENDOR"));
            u.ParamByName(QStringLiteral("LOGGED_ON")).AsInteger(0);
            u.ParamByName(QStringLiteral("ID_VENDOR")).AsInteger(id);
            u.ExecSQL();
            DM()->RequestLogOff(id, QStringLiteral("C"), now);
        });
    } catch (...) {
        QGuiApplication::restoreOverrideCursor();
        throw;
    }
    QGuiApplication::restoreOverrideCursor();
    InfoBox(ok ? QStringLiteral("Le vendeur est déconnecté !") : QStringLiteral("Le vendeur n'est pas déconnecté !"));
    // Refreshed after a failure too, so the row shows the LOGGED_ON value really stored.
    Refresh(id);
}

// ===========================================================================
// The record

TfrmVendor::TfrmVendor(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmVendor"));
    setWindowTitle(QStringLiteral("Fiche Vendeur"));
    resize(460, 340);

    auto* lay = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    edNom = makeEdit(this, "edNom", 40);
    edPrenom = makeEdit(this, "edPrenom", 40);
    edInfos = makeEdit(this, "edInfos", 60);
    edCode = makeEdit(this, "edCode", 15);
    edPassword = makeEdit(this, "edPassword", 10);
    edPassword2 = makeEdit(this, "edPassword2", 10);
    // The hints tell on-screen keyboards not to predict or remember what is typed; the echo mode
    // alone only hides it.
    for (QLineEdit* e : {edPassword, edPassword2}) {
        e->setEchoMode(QLineEdit::Password);
        e->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhNoPredictiveText | Qt::ImhSensitiveData);
    }
    lPassword = new QLabel(this);
    lPassword->setObjectName(QStringLiteral("lPassword"));
    cbBloquer = new QCheckBox(QStringLiteral("Bloquer"), this);
    cbBloquer->setObjectName(QStringLiteral("cbBloquer"));
    form->addRow(QStringLiteral("Nom : "), edNom);
    form->addRow(QStringLiteral("Prénom : "), edPrenom);
    form->addRow(QStringLiteral("Autres infos.: "), edInfos);
    form->addRow(QStringLiteral("Code Vendeur : "), edCode);
    form->addRow(QStringLiteral("Mot de passe : "), edPassword);
    form->addRow(QStringLiteral("Confirmation : "), edPassword2);
    form->addRow(QString(), lPassword);
    form->addRow(QString(), cbBloquer);
    lay->addLayout(form);

    Record = new TRecordFrame(this);
    btnNew = Record->btnNew;
    btnEdit = Record->btnEdit;
    btnDelete = Record->btnDelete;
    btnSave = Record->btnSave;
    btnCancel = Record->btnCancel;
    btnClose = Record->btnClose;
    lay->addLayout(Record->buttonRow());

    StatusBar1 = FormStatusBar(this);
    lay->addWidget(StatusBar1);

    Record->canWrite = [this] { return m_canWrite; };
    Record->hasRecord = [this] { return currentRow() != nullptr; };
    // A stored MANAGER row can be looked at but not changed or deleted. The frame asks each time,
    // so the answer follows the row shown.
    Record->recordChangeable = [this] { return !isManagerShown(); };
    // m_current stays where it was, so Cancel can put the previous row back from m_rows without
    // reading the database.
    Record->onNew = [this] {
        for (QLineEdit* e : {edNom, edPrenom, edInfos, edCode, edPassword, edPassword2}) e->clear();
        cbBloquer->setChecked(false);
        edNom->setFocus();
    };
    Record->onEdit = [this] { edNom->setFocus(); };
    Record->onCancel = [this] { ShowRow(); };
    Record->onDelete = [this] {
        if (MsgBox(kDeleteQuestion, mtConfirmation, mbYesNo) != mrYes) return;
        // Copied out first: ReadRows() replaces m_rows, and the pointer from currentRow() is no
        // longer valid after that. The pointer is used without a test because hasRecord requires a
        // current row.
        const int id = currentRow()->idVendor;
        DM()->WriteStep([&] { deleteVendorRows(id); });
        // No row is asked for, so the window falls back to the first one, or to none when the
        // table is empty.
        ReadRows(-1);
    };
    Record->onStateChanged = [this](RecordState state) {
        const bool browse = state == RecordState::Browse;
        // Read-only text can still be selected and copied while browsing. A check box has no such
        // mode and is disabled instead.
        for (QLineEdit* e : {edNom, edPrenom, edInfos, edCode, edPassword, edPassword2}) e->setReadOnly(browse);
        cbBloquer->setEnabled(!browse);
        // In browse the label belongs to ShowRow(), which tells whether a password is stored. The
        // state is tested as well as the row, since during an insert currentRow() is still the
        // operator shown before.
        if (!browse)
            lPassword->setText(state == RecordState::Edit && currentRow() && currentRow()->hasPassword
                                   ? QStringLiteral("Laisser vide pour garder le mot de passe enregistré")
                                   : QString());
        StatusBar1->showMessage(RecordStateCaption(state));
    };
    Record->closeQuestion = QStringLiteral("Voulez-vous enregistrer les modifications apportées au vendeur ?");
    Record->yesSavesThenCloses = true;
    setupSaving();
    // Comes after the callbacks, so that onStateChanged can lock the fields for the first display.
    Record->setState(RecordState::Browse);
}

TfrmVendor::~TfrmVendor() = default;

// Checks come with a message and a field to go to; steps talk to the user themselves. The MANAGER
// question is added last, so that it is asked only about a record that is otherwise ready.
void TfrmVendor::setupSaving() {
    auto code = [this] { return edCode->text().trimmed().toUpper(); };
    Record->addCheck([this] { return !edNom->text().trimmed().isEmpty(); },
                     QStringLiteral("Le Nom du vendeur est manquant !"), edNom);
    Record->addCheck([code] { return !code().isEmpty(); }, QStringLiteral("Le Code Vendeur est manquant !"), edCode);
    Record->addCheck(
        [this, code] {
            const bool inserting = Record->state() == RecordState::Insert;
            // -1 in an insert, where each row found is a clash. In edit the operator's own row is
            // passed over: editing 4, a result of 4 alone is accepted, while 4 and 9 is refused at
            // 9.
            const int currentId = inserting || !currentRow() ? -1 : currentRow()->idVendor;
            fb::Query q(DM()->NARDEX, QStringLiteral("SELECT ID_VENDOR FROM T_VENDORS WHERE USER_ID=:USER_ID"));
            q.ParamByName(QStringLiteral("USER_ID")).AsString(code());
            for (q.Open(); !q.Eof(); q.Next())
                if (inserting || q.FieldByName(QStringLiteral("ID_VENDOR")).AsInteger() != currentId) return false;
            return true;
        },
        QStringLiteral("Ce Code vendeur existe déjà !"), edCode);
    Record->addStep([this] {
        // Compared in the form that is saved, so "abc" and "ABC " agree. Two empty fields agree
        // too, which is how an edit leaves the password alone.
        if (edPassword->text().trimmed().toUpper() == edPassword2->text().trimmed().toUpper()) return true;
        edPassword->clear();
        edPassword2->clear();
        MsgBox(QStringLiteral("Les deux mots de passe saisis ne sont pas identiques !"), mtWarning, mbOK);
        edPassword->setFocus();
        return false;
    });
    Record->addStep([this, code] {
        const bool inserting = Record->state() == RecordState::Insert;
        // Asked only when the code becomes MANAGER, by a new record or a changed code, since the
        // record is locked once saved. A "no" stops the save.
        if (code() != kManager || (!inserting && currentRow() && currentRow()->userId == kManager)) return true;
        return MsgBox(QStringLiteral("Vous êtes en train de créer le compte manager (Superviseur), vous ne pourrez "
                                     "plus apporter des modification à ce code la prochaine fois !\rVoulez-vous "
                                     "continuer ?"),
                      mtConfirmation, mbYesNo) == mrYes;
    });

    Record->writeStep = [this](const std::function<void()>& w) {
        // The fields may be emptied only after the step, because write reads the password inside
        // it. This also happens when the step returns false, so the password must then be typed
        // again.
        const bool ok = DM()->WriteStep(w);
        // The typed password never stays on the screen.
        edPassword->clear();
        edPassword2->clear();
        return ok;
    };
    Record->write = [this, code] {
        const bool inserting = Record->state() == RecordState::Insert;
        const QString password = edPassword->text().trimmed().toUpper();
        // In edit, an empty password field keeps the stored password.
        const bool writePassword = inserting || !password.isEmpty();
        int id = inserting || !currentRow() ? -1 : currentRow()->idVendor;
        fb::Query q(DM()->NARDEX);
        if (inserting) {
            // The id is drawn before the INSERT, so it is known without reading the row back and
            // can be used to find it after the save.
            id = int(DM()->GenId(QStringLiteral("GEN_ID_VENDORS")));
            q.SetSQL(
                QStringLiteral("INSERT INTO T_VENDORS (ID_VENDOR, NOM, PRENOM, INFOS, USER_ID, PW, IS_BLOQUED) "
                               "VALUES (:ID_VENDOR, :NOM, :PRENOM, :INFOS, :USER_ID, :PW, :IS_BLOQUED)"));
        } else {
            // PW joins the statement only when it is to change. With an empty password field, the
            // text runs from IS_BLOQUED straight to the WHERE.
            q.SetSQL(QStringLiteral("UPDATE T_VENDORS SET NOM=:NOM, PRENOM=:PRENOM, INFOS=:INFOS, USER_ID=:USER_ID, "
                                    "IS_BLOQUED=:IS_BLOQUED") +
                     (writePassword ? QStringLiteral(", PW=:PW") : QString()) +
                     QStringLiteral(" WHERE ID_VENDOR=:ID_VENDOR"));
        }
        q.ParamByName(QStringLiteral("ID_VENDOR")).AsInteger(id);
        q.ParamByName(QStringLiteral("NOM")).AsString(edNom->text().trimmed().toUpper());
        q.ParamByName(QStringLiteral("PRENOM")).AsString(edPrenom->text().trimmed().toUpper());
        q.ParamByName(QStringLiteral("INFOS")).AsString(edInfos->text().trimmed().toUpper());
        q.ParamByName(QStringLiteral("USER_ID")).AsString(code());
        // Has to follow the same flag as the statement: without it the UPDATE has no :PW to bind.
        if (writePassword) q.ParamByName(QStringLiteral("PW")).AsString(password);
        q.ParamByName(QStringLiteral("IS_BLOQUED")).AsInteger(cbBloquer->isChecked() ? 1 : 0);
        q.ExecSQL();
        m_savedId = id;
    };
    // The rows are read again and not patched, because a new name can change the operator's place
    // in the sort order. The saved id finds him wherever he now stands.
    Record->onSaved = [this] { ReadRows(m_savedId); };
}

// Only the first show loads. A later one would read the rows again and overwrite what is being
// typed.
void TfrmVendor::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (!m_shown) {
        m_shown = true;
        RunAction([this] { FormShow(); });
    }
}

// Without an open database it throws before anything is read, so m_canWrite stays false. The state
// is set again at the end because the right and the current row are known only now.
void TfrmVendor::FormShow() {
    if (!DM() || !DM()->NARDEX.IsOpen()) throw std::runtime_error("Aucune base de données n'est connectée.");
    m_canWrite = DM()->CanWrite(kVendorsRight, WC().CurrentUserId);
    ReadRows(VendorId);
    Record->setState(RecordState::Browse);
}

QString TfrmVendor::State() const { return Record->stateCode(); }

// The first row is the fallback, replaced when the id is found. With ids 5, 2, 9, asking for 9
// gives index 2 and asking for 7 gives 0; an empty table gives -1.
void TfrmVendor::ReadRows(int positionOnId) {
    m_rows = ReadVendors();
    m_current = m_rows.isEmpty() ? -1 : 0;
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].idVendor == positionOnId) m_current = i;
    ShowRow();
}

// The pointer leads into m_rows and holds only until the next ReadRows(). It is null when there is
// no row, which callers test or rule out first.
const VendorRow* TfrmVendor::currentRow() const {
    return m_current >= 0 && m_current < m_rows.size() ? &m_rows[m_current] : nullptr;
}

// Without a row the fields go blank and VendorId becomes -1. The password fields are emptied in
// either case, and the label only says whether one is stored. Setting VendorId here keeps it right
// after each move, so the list can read it on closing.
void TfrmVendor::ShowRow() {
    const VendorRow* r = currentRow();
    edNom->setText(r ? r->nom : QString());
    edPrenom->setText(r ? r->prenom : QString());
    edInfos->setText(r ? r->infos : QString());
    edCode->setText(r ? r->userId : QString());
    cbBloquer->setChecked(r && r->blocked);
    edPassword->clear();
    edPassword2->clear();
    lPassword->setText(!r                   ? QString()
                           : r->hasPassword ? QStringLiteral("Mot de passe enregistré")
                                            : QStringLiteral("Aucun mot de passe"));
    VendorId = r ? r->idVendor : -1;
}

// Looks at the field and not at m_rows, so a MANAGER typed but not yet saved counts too.
bool TfrmVendor::isManagerShown() const { return edCode->text().trimmed().toUpper() == kManager; }

// Moves only while browsing, since ShowRow() would overwrite unsaved typing. The target is held
// within the rows: with three of them, 3 becomes 2 and -1 becomes 0, so paging stops at the ends.
void TfrmVendor::MoveTo(int row) {
    if (Record->state() != RecordState::Browse || m_rows.isEmpty()) return;
    m_current = std::clamp(row, 0, int(m_rows.size()) - 1);
    ShowRow();
    // The state is the same, but whether the record may be changed depends on the row: moving onto
    // MANAGER has to lock it, moving off has to release it.
    Record->setState(RecordState::Browse);
}

void TfrmVendor::btnNewClick() { Record->newRecord(); }
void TfrmVendor::btnEditClick() { Record->editRecord(); }
void TfrmVendor::btnDeleteClick() { Record->deleteRecord(); }
bool TfrmVendor::btnSaveClick() { return Record->save(); }
void TfrmVendor::btnCancelClick() { Record->cancel(); }

// Esc, the close button and the window's own close all pass here, so unsaved changes are asked
// about in each case.
void TfrmVendor::reject() {
    if (Record->queryClose()) QDialog::reject();
}

void TfrmVendor::keyPressEvent(QKeyEvent* e) {
    // While a record is being edited, or when there are no rows, these keys keep their usual
    // meaning and go on to QDialog, which also handles Esc and Enter.
    if (Record->state() == RecordState::Browse && !m_rows.isEmpty()) {
        switch (e->key()) {
        case Qt::Key_PageUp:
        case Qt::Key_Left: MoveTo(m_current - 1); return;
        case Qt::Key_PageDown:
        case Qt::Key_Right: MoveTo(m_current + 1); return;
        case Qt::Key_Home: MoveTo(0); return;
        case Qt::Key_End: MoveTo(int(m_rows.size()) - 1); return;
        default: break;
        }
    }
    QDialog::keyPressEvent(e);
}
