/*
 * Shows, adds, changes and deletes one expense of FDEP at a time in a modal dialog. The
 * constructor builds the fields and gives the record frame its callbacks: the checks, the write,
 * and what to show after a save, a cancel or a deletion. IdDep is the shared state: the caller
 * sets it before the window shows, Prepare resolves it to an expense that exists, and ShowRecord
 * keeps it in step with the fields. Saves and deletions both run through DM()->WriteStep, then the
 * resulting expense is shown, and then the caller is told through Written.
 */
#include "finance/UDep.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "core/UCalendar.h"
#include "core/UDM.h"
#include "core/USession.h"
#include "core/WorkingContext.h"
#include "core/global.h"
#include "fb/Query.h"
#include "platform/Format.h"
#include "masterdata/UListTable.h"
#include "ui/DateField.h"
#include "ui/Modal.h"
#include "ui/UEditHelpers.h"
#include "ui/UFormHelpers.h"
#include "ui/UMsgBox.h"
#include "ui/URecordFrame.h"

namespace {
// Shared by ShowRecord and PickDate, so a stored date and a picked one read the same in the field.
// It gives ten characters, such as 05/03/2024, which is the length edDateDep accepts.
const QString kDepDateFmt = QStringLiteral("dd/MM/yyyy");
}

TfrmDep::TfrmDep(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmDep"));
    setWindowTitle(QStringLiteral("Fiche Dépense"));
    auto* lay = new QVBoxLayout(this);
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("pnlDep"));
    auto* form = new QFormLayout(panel);
    cmbFam = new QComboBox(panel);
    cmbFam->setObjectName(QStringLiteral("cmbFam"));
    btnFam = FormButton(panel, "btnFam", QStringLiteral("..."));
    btnFam->setToolTip(QStringLiteral("Familles Dépenses"));
    auto* famRow = new QHBoxLayout;
    famRow->addWidget(cmbFam, 1);
    famRow->addWidget(btnFam);
    form->addRow(QStringLiteral("Famille : "), famRow);
    edDateDep = new QLineEdit(panel);
    edDateDep->setObjectName(QStringLiteral("edDateDep"));
    edDateDep->setMaxLength(10);
    DigitsBecomeDate(edDateDep);
    btnDateDep = FormButton(panel, "btnDateDep", QStringLiteral("..."));
    btnDateDep->setToolTip(QStringLiteral("Afficher le calendrier"));
    auto* dateRow = new QHBoxLayout;
    dateRow->addWidget(edDateDep, 1);
    dateRow->addWidget(btnDateDep);
    form->addRow(QStringLiteral("Date : "), dateRow);
    // Tab goes from field to field: the "..." buttons are for the mouse (the
    // date takes its digits typed, the family its list's keys).
    for (QPushButton* b : {btnFam, btnDateDep}) b->setFocusPolicy(Qt::NoFocus);
    edNature = new QLineEdit(panel);
    edNature->setObjectName(QStringLiteral("edNature"));
    edNature->setMaxLength(40);
    form->addRow(QStringLiteral("Nature : "), edNature);
    edMontant = AmountEdit(panel, "edMontant", AmountFormat(QStringLiteral("Montant"), true));
    form->addRow(QStringLiteral("Montant : "), edMontant);
    lay->addWidget(panel);

    Record = new TRecordFrame(this);
    Record->btnNew->setToolTip(QStringLiteral("Ajouter une nouvelle dépense"));
    Record->btnEdit->setToolTip(QStringLiteral("Modifier les informations"));
    Record->btnDelete->setToolTip(QStringLiteral("Supprimer la dépense"));
    Record->btnSave->setToolTip(QStringLiteral("Valider les informations"));
    Record->btnCancel->setToolTip(QStringLiteral("Annuler les modifications"));
    Record->btnClose->setToolTip(QStringLiteral("Fermer cet écran"));
    lay->addLayout(Record->buttonRow());

    Record->canWrite = [this] { return m_canWrite; };
    // An IdDep of -1 stands for no expense: clearRecord sets it for a new one and for a number
    // that has no row.
    Record->hasRecord = [this] { return IdDep > 0; };
    Record->onNew = [this] {
        clearRecord();
        cmbFam->setFocus();
    };
    Record->onEdit = [this] { edDateDep->setFocus(); };
    // Cancelling reads the stored row again, which drops what was typed. After New, IdDep is
    // already -1, so the form comes back empty and not on the expense shown before.
    Record->onCancel = [this] { ShowRecord(IdDep); };
    Record->onDelete = [this] {
        if (MsgBox(QStringLiteral("Etes-vous sûr de vouloir supprimer cette dépense ?"), mtConfirmation, mbYesNo) !=
            mrYes)
            return;
        // The number is needed twice: for the DELETE, and afterwards to find the neighbour to show
        // in its place.
        const qint64 id = IdDep;
        // When WriteStep returns false the window stays on the same expense and Written is not
        // called.
        if (!DM()->WriteStep([&] {
                fb::Query q(DM()->NARDEX, QStringLiteral("DELETE FROM FDEP WHERE ID_DEP=:ID_DEP"));
                q.ParamByName(QStringLiteral("ID_DEP")).AsInteger(id);
                q.ExecSQL();
            }))
            return;
        // The expense that took its place in the order of the numbers: the
        // next one, or the last when it was the last.
        ShowRecord(existingId(id, true));
        // Written is optional, and calling an empty std::function throws, so it is tested first.
        // It comes after ShowRecord, when the window has already left the deleted number.
        if (Written) Written(-1);
    };
    // Browse is the one state that closes the fields; a new record and an edited one open them
    // alike.
    Record->onStateChanged = [this, panel](RecordState s) {
        const bool editing = s != RecordState::Browse;
        SetPanelEditable(panel, editing);
        panel->setEnabled(editing);
        btnFam->setEnabled(editing);
    };
    // The save checks, in this order.
    Record->addCheck([this] { return cmbFam->currentIndex() >= 0 && cmbFam->currentData().toLongLong() != -1; },
                     QStringLiteral("La Famille de la dépense est manquante !"), cmbFam, mtInformation);
    // This has to come before the check of the year, which reads the same text again: an
    // unreadable date has the year 0 and would be reported as outside the exercise.
    Record->addStep([this] {
        return CheckedDate(edDateDep, QStringLiteral("La Date de la dépense est incorrecte !")).has_value();
    });
    // An expense belongs to the open exercise, as a payment or a loan movement does.
    Record->addCheck([this] { return ReadTypedDate(edDateDep->text()).year() == WC().ExerciseYear; },
                     QStringLiteral("La date ne correspond pas à l'exercice en cours !"), edDateDep, mtInformation);
    // The trimmed text goes back into the field before the test, so a nature made only of spaces
    // counts as missing and the user sees what will be stored.
    Record->addStep([this] {
        edNature->setText(edNature->text().trimmed());
        if (!edNature->text().isEmpty()) return true;
        InfoBox(QStringLiteral("La Nature de la dépense est manquante !"));
        edNature->setFocus();
        return false;
    });
    // The text must read as a number before the next check compares it with zero. That check
    // refuses zero alone, so it lets a negative amount through.
    Record->addStep([this] { return CheckedNumber(edMontant).has_value(); });
    Record->addCheck([this] { return NumericAmount(edMontant) != Money(); },
                     QStringLiteral("Le Montant de la dépense doit être différent de zéro !"), edMontant,
                     mtInformation);
    // Saves take the same route as deletions, so both kinds of write are handled by
    // DM()->WriteStep.
    Record->writeStep = [](const std::function<void()>& w) { return DM()->WriteStep(w); };
    Record->write = [this] {
        // The frame's state picks the statement. The UPDATE leaves TIME_DEP and DATEC out, so an
        // edited expense keeps its creation time and date; the INSERT draws its number from
        // GEN_ID_DEP and hands it back through RETURNING.
        const bool editing = Record->state() == RecordState::Edit;
        fb::Query q(DM()->NARDEX,
                    editing ? QStringLiteral("UPDATE FDEP SET LIBELLE=:LIBELLE, DATE_DEP=:DATE_DEP, ID_FAM=:ID_FAM, "
                                             "MONTANT=:MONTANT, ID_USER=:ID_USER, DATEM=:DATEM WHERE ID_DEP=:ID_DEP")
                            : QStringLiteral("INSERT INTO FDEP (ID_DEP, ID_FAM, DATE_DEP, TIME_DEP, MONTANT, LIBELLE, "
                                             "ID_USER, DATEC, DATEM) VALUES (NEXT VALUE FOR GEN_ID_DEP, :ID_FAM, "
                                             ":DATE_DEP, :TIME_DEP, :MONTANT, :LIBELLE, :ID_USER, :DATEC, :DATEM) "
                                             "RETURNING ID_DEP"));
        // The clock is read once, so the time and the two dates of a new row agree even when the
        // save falls at midnight.
        const QDateTime now = SessionNow();
        q.ParamByName(QStringLiteral("ID_FAM")).AsInteger(cmbFam->currentData().toLongLong());
        q.ParamByName(QStringLiteral("DATE_DEP")).AsDate(ReadTypedDate(edDateDep->text()));
        q.ParamByName(QStringLiteral("MONTANT")).AsDecimal(NumericAmount(edMontant));
        q.ParamByName(QStringLiteral("LIBELLE")).AsString(edNature->text().trimmed());
        // The user's own code: who saved the expense.
        q.ParamByName(QStringLiteral("ID_USER")).AsString(WC().CurrentUserName);
        q.ParamByName(QStringLiteral("DATEM")).AsDate(now.date());
        // These parameters exist in only one of the two statements: ID_DEP in the UPDATE, TIME_DEP
        // and DATEC in the INSERT. A parameter added to one statement alone belongs here too.
        if (editing) {
            q.ParamByName(QStringLiteral("ID_DEP")).AsInteger(IdDep);
        } else {
            q.ParamByName(QStringLiteral("TIME_DEP")).AsTime(now.time());
            q.ParamByName(QStringLiteral("DATEC")).AsDate(now.date());
        }
        q.ExecSQL();
        // Kept apart from IdDep, which changes only when onSaved shows the row. A write that fails
        // therefore leaves the window's current number as it was.
        m_savedId = editing ? IdDep : q.FieldByIndex(0).AsInteger();
    };
    // Reading the row back shows what the table really holds, gives a new expense its number in
    // IdDep and returns the frame to Browse before the caller is told.
    Record->onSaved = [this] {
        ShowRecord(m_savedId);
        if (Written) Written(m_savedId);
    };
    connect(btnFam, &QPushButton::clicked, this, [this] { RunAction([this] { OpenFamilies(); }); });
    connect(btnDateDep, &QPushButton::clicked, this, [this] { RunAction([this] { PickDate(); }); });
    RestoreFormPosition(this);
}

TfrmDep::~TfrmDep() = default;

QString TfrmDep::State() const { return Record->stateCode(); }

// The expense `id` when it exists, else (`after`) the first one after it in
// the order of the numbers or the last one, else the first one; -1 without
// expenses. A few entries of the numbers' index, where the whole list of
// numbers was read before.
qint64 TfrmDep::existingId(qint64 id, bool after) {
    // With expenses 3, 7 and 9, deleting 7 and asking for (7, true) gives 9, the smallest number
    // from 7 on. Deleting 9 instead leaves no such number, so MAX gives 7. Asking for (5, false)
    // finds no 5 and MIN gives 3. MIN and MAX over no rows are NULL, which is what lets COALESCE
    // go on to the next choice, and RDB$DATABASE has a single row, so there is one result even
    // when FDEP is empty.
    fb::Query q(DM()->NARDEX,
                QStringLiteral("SELECT COALESCE((SELECT MIN(ID_DEP) FROM FDEP WHERE ID_DEP %1 :ID_DEP), "
                               "(SELECT %2(ID_DEP) FROM FDEP), -1) FROM RDB$DATABASE")
                    .arg(after ? QStringLiteral(">=") : QStringLiteral("="),
                         after ? QStringLiteral("MAX") : QStringLiteral("MIN")));
    q.ParamByName(QStringLiteral("ID_DEP")).AsInteger(id);
    q.Open();
    return q.FieldByIndex(0).AsInteger();
}

void TfrmDep::LoadFamilies() {
    // The selection is remembered by family number and not by position, because a renamed or added
    // family changes the alphabetical order.
    const QVariant kept = cmbFam->currentData();
    cmbFam->clear();
    fb::Query q(DM()->NARDEX, QStringLiteral("SELECT ID_FAM, LIBELLE FROM FFAM_DEP ORDER BY LIBELLE"));
    for (q.Open(); !q.Eof(); q.Next())
        cmbFam->addItem(q.FieldByIndex(1).AsString().trimmed(), q.FieldByIndex(0).AsInteger());
    // With nothing selected before, currentData() is invalid and the list stays unselected; a
    // family that has since gone gives -1 from findData, with the same effect.
    cmbFam->setCurrentIndex(kept.isValid() ? cmbFam->findData(kept) : -1);
}

void TfrmDep::Prepare() {
    // A window can receive several show events. Without the flag a later one would load the record
    // again over what is being typed.
    if (m_prepared) return;
    m_prepared = true;
    m_canWrite = DM()->CanWrite(QStringLiteral("mnListDep"), WC().CurrentUserId);
    // The families must be in the list before ShowRecord, which selects the expense's family by
    // looking it up there.
    LoadFamilies();
    // This turns the caller's -1, or a number deleted in the meantime, into the first expense, or
    // keeps -1 when there are none.
    ShowRecord(existingId(IdDep, false));
}

// The record is loaded here and not in the constructor, because OpenExpense sets IdDep only once
// the object exists.
void TfrmDep::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    RunAction([this] { Prepare(); });
}

void TfrmDep::clearRecord() {
    IdDep = -1;
    cmbFam->setCurrentIndex(-1);
    edDateDep->clear(); // a new expense has no date until one is typed or picked
    edNature->clear();
    // The zero is a starting text that the save refuses, so an amount has to be typed.
    edMontant->setText(QStringLiteral("0.00"));
}

// IdDep takes the number only once the row is found. A number without a row, including the -1
// existingId returns for an empty table, ends in an empty form. Both ways finish in Browse, so the
// fields are closed until New or Edit.
void TfrmDep::ShowRecord(qint64 id) {
    fb::Query q(DM()->NARDEX,
                QStringLiteral("SELECT ID_DEP, ID_FAM, DATE_DEP, LIBELLE, MONTANT FROM FDEP WHERE ID_DEP=:ID_DEP"));
    q.ParamByName(QStringLiteral("ID_DEP")).AsInteger(id);
    q.Open();
    if (q.Eof()) {
        clearRecord();
    } else {
        IdDep = id;
        cmbFam->setCurrentIndex(cmbFam->findData(q.FieldByName(QStringLiteral("ID_FAM")).AsInteger()));
        const QDate d = q.FieldByName(QStringLiteral("DATE_DEP")).AsDate();
        edDateDep->setText(d.isValid() ? d.toString(kDepDateFmt) : QString());
        edNature->setText(q.FieldByName(QStringLiteral("LIBELLE")).AsString().trimmed());
        edMontant->setText(FormatCurrency(q.FieldByName(QStringLiteral("MONTANT")).AsDecimal()));
    }
    Record->setState(RecordState::Browse);
}

void TfrmDep::OpenFamilies() {
    TfrmListTable dlg(this);
    dlg.RightName = QStringLiteral("mnFam_Dep");
    dlg.TableName = QStringLiteral("FFAM_DEP");
    dlg.KeyField = QStringLiteral("ID_FAM");
    dlg.LabelField = QStringLiteral("LIBELLE");
    dlg.Title = QStringLiteral("Familles Dépenses");
    dlg.PickMode = 1;
    const bool chosen = ShowModal(&dlg) == QDialog::Accepted;
    // Without OK the number stays -1, so closing the table window refreshes the list but leaves
    // the expense's family alone.
    const qint64 id = chosen ? dlg.CurrentId() : -1;
    // Renamed or new families show; the one chosen with OK is the expense's
    // while it is being typed.
    LoadFamilies();
    if (id >= 0 && Record->state() != RecordState::Browse) {
        const int at = cmbFam->findData(id);
        if (at >= 0) cmbFam->setCurrentIndex(at);
    }
}

void TfrmDep::PickDate() {
    TfrmCalendar dlg(this);
    // An empty or unreadable date leaves the calendar on its own starting day.
    const QDate d = ReadTypedDate(edDateDep->text());
    if (d.isValid()) dlg.myCalend->setSelectedDate(d);
    if (ShowModal(&dlg) == 1) edDateDep->setText(dlg.myCalend->selectedDate().toString(kDepDateFmt));
}

// Escape and the window's close box also arrive here through QDialog, so queryClose can keep the
// window open whichever way it is being closed. The position is saved only once closing is agreed.
void TfrmDep::reject() {
    if (!Record->queryClose()) return;
    SaveFormPosition(this);
    QDialog::reject();
}

// The window lives until ShowModal returns and calls `written` in the meantime, so whatever that
// function captures must outlive this call. The number and the function are set before the window
// shows because showEvent already uses IdDep.
void OpenExpense(QWidget* parent, qint64 id, std::function<void(qint64)> written) {
    TfrmDep dlg(parent);
    dlg.IdDep = id;
    dlg.Written = std::move(written);
    ShowModal(&dlg);
}
