/*
 * Edits one movement of T_PRET, a loan or a borrowing depending on Emprunt, and prints its
 * receipt. The constructor builds the widgets and gives the record frame its callbacks for rights,
 * entry, checks, writing and deletion; Prepare adds what depends on Emprunt when the window first
 * shows. IdPret, IdTiers and Emprunt select the row that ShowRecord loads, while m_shownTiers
 * keeps the party it was loaded under, so that a movement can be saved under another party. A
 * successful save or deletion reads the row again before Written is called. Emprunt, the ids and
 * StartNew have to be set before the window shows.
 */
#include "finance/UPret.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTime>
#include <QTimer>
#include <QVBoxLayout>

#include "core/UCalendar.h"
#include "core/UDM.h"
#include "core/USession.h"
#include "core/WorkingContext.h"
#include "core/global.h"
#include "fb/Query.h"
#include "finance/UListPret.h"
#include "finance/PartyPicker.h"
#include "money/Loans.h"
#include "platform/Format.h"
#include "printing/RunLayout.h"
#include "printing/URptRecuVersement.h"
#include "ui/Modal.h"
#include "ui/UEditHelpers.h"
#include "ui/UFormHelpers.h"
#include "ui/UMsgBox.h"
#include "ui/URecordFrame.h"

// The item's index is the stored TYPE_PRET: kinds 0 and 1 are added in that order, and the save
// writes currentIndex() into the column. Changing the order here would change the meaning of the
// rows already saved.
void FillLoanTypes(QComboBox* combo, bool emprunt) {
    combo->clear();
    for (int t : {0, 1}) combo->addItem(LoanTypeName(emprunt ? 1 : 0, t));
    // No kind is proposed: index -1 is what the save check takes for a missing type.
    combo->setCurrentIndex(-1);
}

// The order matters: the picker needs lTiers and btnGetTiers from buildFields, and the record
// callbacks and checks need Record from buildButtons. The side is not known yet, since Emprunt is
// set after construction, so texts and types that depend on it wait for Prepare.
TfrmPret::TfrmPret(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmPret"));
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(buildTitle());
    lay->addWidget(buildFields());
    lay->addLayout(buildButtons());
    lay->addWidget(buildStatusBar());
    connectCommands();
    connectRecord();
    addSaveChecks();
    setupSaving();
}

// The side and kind of the movement over the fields.
QLabel* TfrmPret::buildTitle() {
    libType = new QLabel(this);
    libType->setObjectName(QStringLiteral("libType"));
    libType->setAlignment(Qt::AlignCenter);
    libType->setStyleSheet(QStringLiteral("background: black; color: white; font-weight: bold;"));
    return libType;
}

// Party, action, date, amount and remark.
QWidget* TfrmPret::buildFields() {
    auto* panel = new QWidget(this);
    // Kept so that the state change can lock and unlock the fields as one block.
    m_panel = panel;
    panel->setObjectName(QStringLiteral("pnlFields"));
    auto* form = new QFormLayout(panel);
    auto* tiersRow = new QHBoxLayout;
    lTiers = new QLabel(panel);
    lTiers->setObjectName(QStringLiteral("lTiers"));
    btnGetTiers = FormButton(panel, "btnGetTiers", QStringLiteral("..."));
    btnGetTiers->setToolTip(QStringLiteral("Listing des tiers"));
    tiersRow->addWidget(lTiers, 1);
    tiersRow->addWidget(btnGetTiers);
    form->addRow(QStringLiteral("Tiers : "), tiersRow);
    cmbType = new QComboBox(panel);
    cmbType->setObjectName(QStringLiteral("cmbType"));
    form->addRow(QStringLiteral("Action : "), cmbType);
    auto* dateRow = new QHBoxLayout;
    edDate = new QLineEdit(panel);
    edDate->setObjectName(QStringLiteral("edDate"));
    DigitsBecomeDate(edDate);
    btnDate = FormButton(panel, "btnDate", QStringLiteral("..."));
    btnDate->setToolTip(QStringLiteral("Afficher le calendrier"));
    dateRow->addWidget(edDate, 1);
    dateRow->addWidget(btnDate);
    form->addRow(QStringLiteral("Date : "), dateRow);
    {
        // T_PRET.MONTANT is a DECIMAL(15,4): eleven digits before the point.
        NumericFormat amount = AmountFormat(QStringLiteral("Montant"), false);
        // A DECIMAL(15,4) has 15 digits in all; less 4 decimals, 11 are left for the whole part. A
        // longer amount would be refused by the engine at the save, so the field stops it during
        // entry.
        amount.integerDigits = 11;
        amount.limit = kLimitDec15_4;
        edMontant = AmountEdit(panel, "edMontant", amount);
    }
    form->addRow(QStringLiteral("Montant : "), edMontant);
    edNota = UpperEdit(panel, "edNota", 60);
    form->addRow(QStringLiteral("Remarque : "), edNota);
    return panel;
}

// The record's buttons under this window's names, and the receipt's key.
QHBoxLayout* TfrmPret::buildButtons() {
    Record = new TRecordFrame(this);
    Record->btnNew->setObjectName(QStringLiteral("btnAdd"));
    Record->btnEdit->setObjectName(QStringLiteral("btnModif"));
    Record->btnEdit->setToolTip(QStringLiteral("Modifier les informations"));
    Record->btnSave->setObjectName(QStringLiteral("btnPost"));
    Record->btnSave->setToolTip(QStringLiteral("Valider les informations"));
    Record->btnCancel->setToolTip(QStringLiteral("Annuler les modifications"));
    QHBoxLayout* buttons = Record->buttonRow();
    Record->addKey("mnPrintRecu", QStringLiteral("Imprimer le reçu de versement"), QKeySequence(Qt::Key_F10),
                   [this] { PrintRecu(); });
    return buttons;
}

// The user logged in and the year.
QStatusBar* TfrmPret::buildStatusBar() {
    auto* status = FormStatusBar(this);
    auto* pnlUser = new QLabel(WC().CurrentUserName, status);
    pnlUser->setObjectName(QStringLiteral("pnlUser"));
    auto* pnlYear = new QLabel(QString::number(WC().ExerciseYear), status);
    status->addWidget(pnlUser);
    status->addWidget(pnlYear);
    return status;
}

// The party's list and the calendar.
void TfrmPret::connectCommands() {
    // The party has no code field here, hence the null edit. The picker reads and changes IdTiers
    // alone; the stored row keeps its party until the save.
    m_picker = new PartyPicker(PartyKind::Tiers, this, nullptr, lTiers, btnGetTiers);
    m_picker->current = [this] { return IdTiers; };
    m_picker->chosen = [this](qint64 id, const QString&) { IdTiers = id; };
    connect(btnDate, &QPushButton::clicked, this, [this] {
        TfrmCalendar cal(this);
        // A text that is no date leaves the calendar on its own selection, and a cancelled
        // calendar leaves the text as it was.
        const QDate d = HandOverDate(edDate->text());
        if (d.isValid()) cal.myCalend->setSelectedDate(d);
        if (ShowModal(&cal) == QDialog::Accepted) edDate->setText(FormatDate(cal.myCalend->selectedDate()));
    });
}

// The record frame's rights, new movement, edit and delete (the year
// closing's row asks, or refuses), cancel and states.
void TfrmPret::connectRecord() {
    // These read the members when the frame asks, so the right that Prepare finds later and the
    // m_exists of the latest ShowRecord are taken into account without setting them again.
    Record->canWrite = [this] { return m_canWrite; };
    Record->hasRecord = [this] { return m_exists; };
    Record->onNew = [this] {
        // With -1 as the id, cancelling the entry makes ShowRecord look for a row that does not
        // exist, and the window ends up empty rather than back on the earlier movement.
        IdPret = -1;
        cmbType->setCurrentIndex(-1);
        // The session's date is a proposal: when it falls outside the exercise year, the year
        // check of the save asks for another one.
        edDate->setText(FormatDate(SessionToday()));
        edNota->clear();
        edMontant->setText(QStringLiteral("0.00"));
        lTiers->clear();
        // The party at once; a cancelled picker keeps the party the window holds.
        PickTiers();
        edMontant->setFocus();
    };
    Record->onEdit = [this] {
        if (IdPret == 0 &&
            MsgBox(QStringLiteral("Enregistrement de clôture !\rVoulez-vous, vraiment, le modifier ?"), mtConfirmation,
                   mbYesNo) != mrYes) {
            // Answering no returns to Browse, so the carried row's fields stay locked.
            Record->setState(RecordState::Browse);
            return;
        }
        edMontant->setFocus();
    };
    // Reading the row again is what throws the typed values away.
    Record->onCancel = [this] { ShowRecord(); };
    Record->onDelete = [this] {
        // Unlike an edit, which asks first, the deletion of a carried row is refused outright.
        if (IdPret == 0) {
            InfoBox(QStringLiteral("Enregistrement de clôture, suppression imposiible !"));
            return;
        }
        if (MsgBox(QStringLiteral("Etes-vous sûr de vouloir supprimer cet enregistrement ?"), mtConfirmation,
                   mbYesNo) != mrYes)
            return;
        // The result tells whether the step succeeded. After a failure the window keeps showing
        // the movement and Written is not called.
        const bool ok = DM()->WriteStep([&] {
            fb::Query q(DM()->NARDEX,
                        QStringLiteral("DELETE FROM T_PRET WHERE ID_PRET=:ID_PRET AND "
                                       "ID_TIERS=:ID_TIERS AND PRET_EMPRUNT=:SIDE"));
            q.ParamByName(QStringLiteral("ID_PRET")).AsInteger(IdPret);
            // The party the row was read under, not IdTiers, which the picker may have changed
            // since.
            q.ParamByName(QStringLiteral("ID_TIERS")).AsInteger(m_shownTiers);
            q.ParamByName(QStringLiteral("SIDE")).AsInteger(Emprunt ? 1 : 0);
            q.ExecSQL();
        });
        if (ok) {
            // The row is gone, so this blanks the fields and sets IdPret to -1 before the listener
            // hears of the deletion.
            ShowRecord();
            if (Written) Written(-1);
        }
    };
    // One place locks and unlocks the entry: the fields and their two buttons open in the New and
    // Edit states and close in Browse.
    Record->onStateChanged = [this](RecordState s) {
        const bool entry = s != RecordState::Browse;
        SetPanelEditable(m_panel, entry);
        m_panel->setEnabled(entry);
        btnGetTiers->setEnabled(entry);
        btnDate->setEnabled(entry);
    };
}

// The checks of a save, in their order.
void TfrmPret::addSaveChecks() {
    Record->addCheck([this] { return cmbType->currentIndex() >= 0; },
                     QStringLiteral("Le type Paiement/Remboursement est manquant !"), cmbType, mtInformation);
    // Readability is tested before the year: an invalid QDate has year 0, and the next check would
    // blame the exercise year for a text that is no date at all.
    Record->addStep([this] {
        if (HandOverDate(edDate->text()).isValid()) return true;
        InfoBox(QStringLiteral("La date est incorrecte !"));
        edDate->setFocus();
        edDate->selectAll();
        return false;
    });
    // A carried row of the year closing keeps the closed year's date it was given.
    Record->addCheck(
        [this] {
            if (Record->state() == RecordState::Edit && IdPret == 0) return true;
            return HandOverDate(edDate->text()).year() == WC().ExerciseYear;
        },
        QStringLiteral("La date ne correspond pas à l'exercice en cours !"), edDate, mtInformation);
    // The text has to be a number before the next check compares it with 0.
    Record->addStep([this] { return CheckedNumber(edMontant).has_value(); });
    Record->addCheck([this] { return NumericAmount(edMontant) > Money(0); },
                     QStringLiteral("Le montant doit être > 0 !"), edMontant, mtInformation);
    // Last and without refusal: it only puts the remark in its stored form, so that the write
    // reads from the field exactly what the user sees.
    Record->addStep([this] {
        edNota->setText(edNota->text().trimmed().toUpper());
        return true;
    });
}

// The movement's write, and the movement shown again after it.
void TfrmPret::setupSaving() {
    Record->writeStep = [](const std::function<void()>& w) { return DM()->WriteStep(w); };
    // Runs inside the step given above. An edit keeps its id, a new movement draws one from the
    // generator, and IdPret changes after the statement has run, so an error thrown by it leaves
    // the window on its former id.
    Record->write = [this] {
        const bool editing = Record->state() == RecordState::Edit;
        const qint64 id = editing ? IdPret : DM()->GenId(QStringLiteral("GEN_ID_PRET"));
        // The UPDATE names the old party because carried rows share id 0. With carried rows of
        // parties 12 and 15, a condition on the id alone would overwrite both when one is edited.
        fb::Query q(DM()->NARDEX,
                    editing ? QStringLiteral("UPDATE T_PRET SET ID_TIERS=:ID_TIERS, TYPE_PRET=:TYPE_PRET, "
                                             "DATE_P=:DATE_P, MONTANT=:MONTANT, NOTA=:NOTA WHERE ID_PRET=:ID_PRET "
                                             "AND ID_TIERS=:OLD_TIERS AND PRET_EMPRUNT=:PRET_EMPRUNT")
                            : QStringLiteral("INSERT INTO T_PRET (ID_PRET, ID_TIERS, PRET_EMPRUNT, TYPE_PRET, DATE_P, "
                                             "TIME_P, MONTANT, NOTA) VALUES (:ID_PRET, :ID_TIERS, :PRET_EMPRUNT, "
                                             ":TYPE_PRET, :DATE_P, :TIME_P, :MONTANT, :NOTA)"));
        q.ParamByName(QStringLiteral("ID_PRET")).AsInteger(id);
        q.ParamByName(QStringLiteral("ID_TIERS")).AsInteger(IdTiers);
        q.ParamByName(QStringLiteral("PRET_EMPRUNT")).AsInteger(Emprunt ? 1 : 0);
        q.ParamByName(QStringLiteral("TYPE_PRET")).AsInteger(cmbType->currentIndex());
        q.ParamByName(QStringLiteral("DATE_P")).AsDate(HandOverDate(edDate->text()));
        q.ParamByName(QStringLiteral("MONTANT")).AsDecimal(NumericAmount(edMontant));
        q.ParamByName(QStringLiteral("NOTA")).AsString(edNota->text());
        // Each of these two parameters belongs to one statement: OLD_TIERS completes the key of
        // the UPDATE, TIME_P stamps a new movement. An edit therefore leaves the time of the first
        // entry as it was.
        if (editing)
            q.ParamByName(QStringLiteral("OLD_TIERS")).AsInteger(m_shownTiers);
        else
            q.ParamByName(QStringLiteral("TIME_P")).AsTime(WholeSeconds(QTime::currentTime()));
        q.ExecSQL();
        IdPret = id;
    };
    // Saved or not, the movement it meant to save shows again.
    Record->onSaved = [this] {
        // Reading again also moves the key along. If movement 40 goes from party 12 to 15, the
        // UPDATE looks for 12 and writes 15; ShowRecord then finds (40, 15) and sets m_shownTiers
        // to 15, which the next edit needs.
        ShowRecord();
        if (Written) Written(IdPret);
    };
}

TfrmPret::~TfrmPret() = default;

QString TfrmPret::State() const { return Record->stateCode(); }

// Takes effect once, however often the window shows. The flag is set first, so a failure further
// down is not repeated at the next show.
void TfrmPret::Prepare() {
    if (m_prepared) return;
    m_prepared = true;
    // Filled before ShowRecord, which selects the type by index and could select nothing in an
    // empty list.
    FillLoanTypes(cmbType, Emprunt);
    m_canWrite = DM()->CanWrite(LoanRight(Emprunt), WC().CurrentUserId);
    setWindowTitle(Emprunt ? QStringLiteral("Emprunts") : QStringLiteral("Prêts"));
    Record->btnNew->setToolTip(Emprunt ? QStringLiteral("Nouvem emprunt") : QStringLiteral("Nouveau prêt"));
    Record->btnDelete->setToolTip(Emprunt ? QStringLiteral("Supprimer l'emprunt")
                                          : QStringLiteral("Supprimer le prêt"));
    libType->setText(Emprunt ? QStringLiteral("E M P R U N T") : QStringLiteral("P  R  E  T"));
    ShowRecord();
    // Opened for a new movement: the entry starts once the window stands.
    if (StartNew) QTimer::singleShot(0, this, [this] { RunAction([this] { Record->newRecord(); }); });
}

// Loads the row that matches id, party and side together. Without a match the fields are blanked
// and IdPret becomes -1, but IdTiers stays, so that a new movement can still start from that
// party.
void TfrmPret::ShowRecord() {
    fb::Query q(DM()->NARDEX,
                QStringLiteral("SELECT * FROM T_PRET WHERE ID_PRET=:ID_PRET AND ID_TIERS=:ID_TIERS AND "
                               "PRET_EMPRUNT=:SIDE"));
    q.ParamByName(QStringLiteral("ID_PRET")).AsInteger(IdPret);
    q.ParamByName(QStringLiteral("ID_TIERS")).AsInteger(IdTiers);
    q.ParamByName(QStringLiteral("SIDE")).AsInteger(Emprunt ? 1 : 0);
    q.Open();
    m_exists = !q.Eof();
    if (!m_exists) {
        IdPret = -1;
        cmbType->setCurrentIndex(-1);
        edDate->clear();
        edNota->clear();
        edMontant->setText(QStringLiteral("0.00"));
    } else {
        IdPret = q.FieldByName(QStringLiteral("ID_PRET")).AsInteger();
        IdTiers = q.FieldByName(QStringLiteral("ID_TIERS")).AsInteger();
        // Remembered apart from IdTiers: from here on the picker may change IdTiers, while updates
        // and deletions still have to find this row.
        m_shownTiers = IdTiers;
        cmbType->setCurrentIndex(int(q.FieldByName(QStringLiteral("TYPE_PRET")).AsInteger()));
        edDate->setText(FormatDate(q.FieldByName(QStringLiteral("DATE_P")).AsDate()));
        edMontant->setText(FormatCurrency(q.FieldByName(QStringLiteral("MONTANT")).AsDecimal()));
        edNota->setText(q.FieldByName(QStringLiteral("NOTA")).AsString().trimmed());
    }
    // Comes last, so both outcomes end with the window out of entry.
    Record->setState(RecordState::Browse);
}

void TfrmPret::PickTiers() { m_picker->Pick(); }

void TfrmPret::PrintRecu() {
    if (!m_exists) return;
    // A loan receipt hands over no time: no customer balance box.
    TfrmRptRecuVersement rpt;
    // The movement's id serves as the receipt number; date, party name and amount are taken from
    // the window, without another read of the table.
    rpt.NoVrs = QString::number(IdPret);
    rpt.DateVrs = HandOverDate(edDate->text());
    rpt.IdParty = IdTiers;
    rpt.PartyName = lTiers->text();
    rpt.Montant = NumericAmount(edMontant);
    RunLayout(rpt, this);
}

void TfrmPret::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    RunAction([this] { Prepare(); });
}

// Escape and the window's close button both arrive here in a QDialog, so this one question to the
// record frame covers them. A refusal keeps the window open.
void TfrmPret::reject() {
    if (Record->queryClose()) QDialog::reject();
}
