/*
 * Browses, enters, changes and prints the payments of one party, with one window for customers and
 * suppliers: a PaymentSide supplies the table, columns, rights and messages that differ. The
 * caller sets IdParty and IdPayment before the window shows, because the first show runs Prepare,
 * which reads the rights, fills m_ids and displays a payment. m_ids holds the order of the walk,
 * m_current the payment as loaded and m_asRead the stored values that an update is checked
 * against. A save passes the checks, then writeStep and writeRow; the list is then read again from
 * the database, whether the write succeeded or not.
 */
#include "finance/UVCR.h"

#include <QCheckBox>
#include <QCursor>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>
#include <algorithm>

#include "core/UCalendar.h"
#include "core/UDM.h"
#include "core/USession.h"
#include "core/WorkingContext.h"
#include "core/global.h"
#include "fb/Query.h"
#include "finance/PaymentSide.h"
#include "finance/UVFR.h"
#include "platform/Busy.h"
#include "printing/URptBord_VCR.h"
#include "printing/URptRecuVFR.h"
#include "printing/URptRecuVersement.h"
#include "printing/RunLayout.h"
#include "ui/DateField.h"
#include "ui/Modal.h"
#include "ui/UEditHelpers.h"
#include "ui/UFormHelpers.h"
#include "ui/UMsgBox.h"
#include "ui/URecordFrame.h"

#include <QCalendarWidget>

namespace {
// Background of the cheque fields while they do not apply.
const QColor kChequeGrey(0xE6, 0xE6, 0xE6);
const QString kCashLabel = QStringLiteral("VERS. ESPECE");
// The closing space separates the number that paymentLabel appends; the comparison there uses the
// trimmed form.
const QString kChequeLabel = QStringLiteral("CHQ N° ");

// Runs `run` when the label is clicked.
class ClickFilter : public QObject {
public:
    // The filter is a child of `parent`, so it is destroyed together with the label it watches.
    ClickFilter(QObject* parent, std::function<void()> run) : QObject(parent), m_run(std::move(run)) {}

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        // The release of any mouse button counts as a click, and the event stops here.
        if (e->type() == QEvent::MouseButtonRelease) {
            m_run();
            return true;
        }
        return QObject::eventFilter(o, e);
    }

private:
    std::function<void()> m_run;
};
} // namespace

// The order matters: the entry panel and the button row create the widgets that the connect
// functions use, and setButtons comes after buildMenu so that it also sets the menu items.
TPaymentWindow::TPaymentWindow(const PaymentSide& side, QWidget* parent) : QDialog(parent), m_side(side) {
    setObjectName(side.customer ? QStringLiteral("frmVCR") : QStringLiteral("frmVFR"));
    setWindowTitle(QStringLiteral("Versements"));
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(buildTitle());
    lay->addWidget(buildEntryPanel());
    lay->addLayout(buildButtons());
    StatusBar1 = FormStatusBar(this);
    lay->addWidget(StatusBar1);
    connectCommands();
    connectRecord();
    addSaveSteps();
    buildMenu();
    setButtons();
    setEditable(false);
}

// The party's name over the entry.
QLabel* TPaymentWindow::buildTitle() {
    lNom = new QLabel(this);
    lNom->setObjectName(QStringLiteral("lNom"));
    lNom->setAlignment(Qt::AlignCenter);
    QFont f = lNom->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 2);
    lNom->setFont(f);
    return lNom;
}

// The payment's fields: date, label, amount, the cheque switch and, for the
// sides that keep them, the cheque's number, bank and drawer.
QWidget* TPaymentWindow::buildEntryPanel() {
    m_panel = new QWidget(this);
    m_panel->setObjectName(QStringLiteral("pnlVrs"));
    auto* grid = new QGridLayout(m_panel);
    int row = 0;
    edDate = new QLineEdit(m_panel);
    edDate->setObjectName(QStringLiteral("edDate"));
    edDate->setMaxLength(10);
    DigitsBecomeDate(edDate);
    btnDate = FormButton(m_panel, "btnDate", QStringLiteral("..."));
    grid->addWidget(new QLabel(QStringLiteral("Date : "), m_panel), row, 0);
    grid->addWidget(edDate, row, 1);
    grid->addWidget(btnDate, row++, 2);
    edLibelle = UpperEdit(m_panel, "edLibelle", 40);
    grid->addWidget(new QLabel(QStringLiteral("Libellé : "), m_panel), row, 0);
    grid->addWidget(edLibelle, row++, 1, 1, 2);
    edMontant = AmountEdit(m_panel, "edMontant", AmountFormat(QStringLiteral("Montant"), true));
    edMontant->setAlignment(Qt::AlignRight);
    grid->addWidget(new QLabel(QStringLiteral("Montant : "), m_panel), row, 0);
    grid->addWidget(edMontant, row++, 1, 1, 2);
    chkChq = new QCheckBox(m_panel);
    chkChq->setObjectName(QStringLiteral("chkChq"));
    lChq = new QLabel(QStringLiteral("Chèque"), m_panel);
    lChq->setObjectName(QStringLiteral("lChq"));
    lChq->installEventFilter(new ClickFilter(lChq, [this] {
        if (Record->state() != RecordState::Browse) ChequeClicked();
    }));
    auto* chq = new QHBoxLayout;
    chq->addWidget(chkChq);
    chq->addWidget(lChq);
    chq->addStretch();
    grid->addLayout(chq, row++, 1, 1, 2);
    // `clicked` comes only from the user, unlike `toggled`: when ShowCurrent or a new entry sets
    // the box by code, the label of the payment is not replaced by the proposed one.
    connect(chkChq, &QCheckBox::clicked, this, [this] { ChequeClicked(); });
    // For a side without cheque details these three fields stay null, which is why the loops over
    // them test each pointer.
    if (m_side.chequeDetails) {
        edChq = new QLineEdit(m_panel);
        edChq->setObjectName(QStringLiteral("edChq"));
        edChq->setMaxLength(20);
        edBnq = UpperEdit(m_panel, "edBnq", 60);
        edTireur = UpperEdit(m_panel, "edTireur", 60);
        const std::pair<const char*, QLineEdit*> rows[] = {
            {"N° Chèque : ", edChq}, {"Banque : ", edBnq}, {"Tireur : ", edTireur}};
        for (const auto& [caption, ed] : rows) {
            grid->addWidget(new QLabel(QString::fromUtf8(caption), m_panel), row, 0);
            grid->addWidget(ed, row++, 1, 1, 2);
        }
    }
    return m_panel;
}

// The record's buttons, prior and next before them.
QHBoxLayout* TPaymentWindow::buildButtons() {
    Record = new TRecordFrame(this);
    return Record->buttonRowWithBrowse(btnPrior, btnNext);
}

// Prior, next, the calendar, and the modify and delete buttons.
void TPaymentWindow::connectCommands() {
    // An entry in progress is cancelled before the move. Cancelling shows m_current again and so
    // restores IdPayment, which a new entry had set to -1; MoveAmong then starts from a real place
    // in the list.
    auto step = [this](RecordMove m) {
        RunAction([this, m] {
            if (Record->state() != RecordState::Browse) Record->cancel();
            ShowCurrent(MoveAmong(m_ids, IdPayment, m));
        });
    };
    connect(btnPrior, &QPushButton::clicked, this, [step] { step(RecordMove::Prior); });
    connect(btnNext, &QPushButton::clicked, this, [step] { step(RecordMove::Next); });
    connect(btnDate, &QPushButton::clicked, this, [this] {
        TfrmCalendar dlg(this);
        // The calendar opens on the typed date when it can be read, otherwise on its own default.
        const QDate d = ReadTypedDate(edDate->text());
        if (d.isValid()) dlg.myCalend->setSelectedDate(d);
        if (ShowModal(&dlg) == QDialog::Accepted) edDate->setText(FormatDate(dlg.myCalend->selectedDate()));
    });

    // Modify and delete run their own checks, in their own order, before the frame's.
    Record->btnEdit->disconnect(Record);
    // Only the connections to the frame are removed. Modify and Delete hand over to the frame
    // themselves, through editRecord and deleteRecord, once their checks have passed.
    Record->btnDelete->disconnect(Record);
    connect(Record->btnEdit, &QPushButton::clicked, this, [this] { RunAction([this] { Modify(); }); });
    connect(Record->btnDelete, &QPushButton::clicked, this, [this] { RunAction([this] { Delete(); }); });
}

// The record frame's rights, new entry, cancel, delete and states.
void TPaymentWindow::connectRecord() {
    Record->canWrite = [this] { return m_canWrite; };
    Record->hasRecord = [this] { return IdPayment != -1; };
    // Only IdPayment is reset here; m_current keeps the payment shown before, and Cancel uses it
    // to come back to that payment.
    Record->onNew = [this] {
        IdPayment = -1;
        chkChq->setChecked(false);
        edDate->setText(FormatDate(SessionToday()));
        edLibelle->setText(kCashLabel);
        edMontant->setText(QStringLiteral("0"));
        for (QLineEdit* e : {edChq, edBnq, edTireur})
            if (e) e->clear();
    };
    Record->onCancel = [this] { ShowCurrent(m_current.id); };
    Record->onDelete = [this] {
        if (MsgBox(kConfirmDelete, mtConfirmation, mbYesNo) != mrYes) return;
        const qint64 id = m_current.id;
        // The place is noted before the deletion, because the id will no longer be in the reloaded
        // list.
        const auto at = std::find(m_ids.begin(), m_ids.end(), id) - m_ids.begin();
        {
            BusyCursor busy;
            DeletePaymentRow(m_side, id);
        }
        loadIds();
        // The payment that takes the deleted one's place is shown, or the new last one. With ids
        // 10, 20, 30, deleting 20 (place 1) shows 30; deleting 30 (place 2) is limited to place 1
        // and shows 20. An empty list clears the fields.
        ShowCurrent(m_ids.empty() ? -1 : m_ids[std::min<size_t>(at, m_ids.size() - 1)]);
    };
    Record->onStateChanged = [this](RecordState s) {
        setButtons();
        setEditable(s != RecordState::Browse);
        // The amount is selected so that the first digit typed replaces the 0 of a new entry or
        // the old amount.
        if (s != RecordState::Browse) {
            edMontant->setFocus();
            edMontant->selectAll();
        }
    };
}

// The checks of a save, in their order, and the write.
void TPaymentWindow::addSaveSteps() {
    // The date is checked before its year, since the next check reads the same text again and
    // needs a valid date to compare.
    Record->addStep(
        [this] { return CheckedDate(edDate, QStringLiteral("La date du versement est incorrecte !")).has_value(); });
    Record->addCheck([this] { return ReadTypedDate(edDate->text()).year() == WC().ExerciseYear; },
                     QStringLiteral("La date du versement ne correspond pas à l'exercice en cours !"), edDate,
                     mtInformation);
    Record->addStep([this] { return CheckedNumber(edMontant).has_value(); });
    // Only zero is refused here, so this check lets a negative amount through.
    Record->addCheck([this] { return !NumericAmount(edMontant).isZero(); },
                     QStringLiteral("Le montant doit être <> 0 !"), edMontant, mtInformation);
    // The number and the bank are required only when the cheque box is ticked; the drawer may stay
    // empty.
    if (m_side.chequeDetails) {
        Record->addCheck([this] { return !chkChq->isChecked() || !edChq->text().trimmed().isEmpty(); },
                         QStringLiteral("Le N° de chèque est manquant !"), edChq, mtInformation);
        Record->addCheck([this] { return !chkChq->isChecked() || !edBnq->text().trimmed().isEmpty(); },
                         QStringLiteral("La banque est manquante !"), edBnq, mtInformation);
    }
    Record->writeStep = [this](const std::function<void()>& w) {
        // A write that did not reach the database keeps the entry on the
        // screen, in its state, for correction; the walk follows the rows
        // the database holds.
        bool ok = false;
        try {
            BusyCursor busy;
            ok = DM()->WriteStepRetried(w);
        } catch (const StaleRowError& e) {
            // Changed or deleted by another workstation since it was shown:
            // nothing saved; the payment as stored when the user asks for it.
            afterWriteAttempt();
            // The list has just been reloaded, so if the payment was deleted elsewhere, cancelling
            // no longer finds its id and shows the first payment, or empty fields. When
            // TellStaleRow answers false, the entry stays on the screen.
            if (TellStaleRow(e)) Record->cancel();
            return false;
        } catch (...) {
            afterWriteAttempt();
            // Other errors are passed on to the caller once the list has been reloaded.
            throw;
        }
        if (!ok) afterWriteAttempt();
        return ok;
    };
    Record->write = [this] { writeRow(); };
    // The list is read again before the display because a new payment has no place in it yet, and
    // a changed date or time can move an existing one.
    Record->onSaved = [this] {
        loadIds();
        ShowCurrent(m_savedId);
    };
}

// The window's menu (also its context menu).
void TPaymentWindow::buildMenu() {
    PopMnVrs = new QMenu(this);
    PopMnVrs->setObjectName(QStringLiteral("PopMnVrs"));
    // Adds one menu item. The object name is more than a label: setButtons finds the items by it,
    // so a name changed here must be changed there too.
    auto item = [this](const char* name, const QString& caption, std::function<void()> run) {
        QAction* a = PopMnVrs->addAction(caption);
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, [run = std::move(run)] { RunAction(run); });
        return a;
    };
    item("mnNew", QStringLiteral("Nouveau"), [this] { Record->newRecord(); });
    item("mnModif", QStringLiteral("Modifier"), [this] { Modify(); });
    item("mnDelete", QStringLiteral("Supprimer"), [this] { Delete(); });
    item("mnPost", QStringLiteral("Enregistrer"), [this] { Record->save(); });
    item("mnCancel", QStringLiteral("Annuler"), [this] { Record->cancel(); });
    PopMnVrs->addSeparator();
    mnPrintRecu = item("mnPrintRecu", QStringLiteral("Imprimer le reçu de versement"), [this] { PrintRecu(); });
    // For suppliers mnPrintBordereau stays null, and Prepare tests it before use.
    if (m_side.customer)
        mnPrintBordereau =
            item("mnPrintBordereau", QStringLiteral("Bordereau de versement de chèque"), [this] { PrintBordereau(); });
    PopMnVrs->addSeparator();
    item("Quitter1", QStringLiteral("Quitter"), [this] { close(); });
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        // The items are brought up to date just before the menu opens.
        setButtons();
        PopMnVrs->popup(mapToGlobal(p));
    });
}

TPaymentWindow::~TPaymentWindow() = default;

TfrmVCR::TfrmVCR(QWidget* parent) : TPaymentWindow(CustomerPayments(), parent) {}
TfrmVFR::TfrmVFR(QWidget* parent) : TPaymentWindow(SupplierPayments(), parent) {}

QString TPaymentWindow::State() const { return Record->stateCode(); }

void TPaymentWindow::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (!m_prepared) RunAction([this] { Prepare(); });
}

void TPaymentWindow::Prepare() {
    m_prepared = true;
    const WorkingContext& wc = WC();
    // Two separate rights: m_rightOld covers changing or deleting payments already saved,
    // m_canWrite covers writing at all. A user may hold the second without the first and still
    // enter new payments.
    m_rightOld = MayChangeSavedPayments(m_side);
    m_canWrite = DM()->CanWrite(m_side.oneListRight, wc.CurrentUserId);
    if (mnPrintBordereau) mnPrintBordereau->setVisible(wc.CompanyStatutHas(wc.DepositSlipWords));
    StatusBar1->showMessage(QString());
    // An existing label of that name is reused, so a second call changes its text and does not add
    // another one.
    auto panel = [this](const char* name, const QString& text) {
        auto* l = StatusBar1->findChild<QLabel*>(QLatin1String(name));
        if (!l) {
            l = new QLabel(StatusBar1);
            l->setObjectName(QLatin1String(name));
            StatusBar1->addWidget(l);
        }
        l->setText(text);
    };
    panel("pnlUser", wc.CurrentUserName);
    panel("pnlYear", QString::number(wc.ExerciseYear));
    loadIds();
    // An IdPayment of -1, or one that does not belong to this party, ends on the party's first
    // payment.
    ShowCurrent(IdPayment);
}

// Table and column names cannot be query parameters, so they are put into the text from m_side;
// the party's id is bound. The id column closes the sort, which gives payments of the same date
// and time a fixed order.
void TPaymentWindow::loadIds() {
    // A party's payments are walked by date, time and id.
    fb::Query q(DM()->NARDEX,
                QStringLiteral("SELECT %1 FROM %2 WHERE %3=:ID ORDER BY %4, %5, %1")
                    .arg(m_side.idField, m_side.table, m_side.partyField, m_side.dateField, m_side.timeField));
    q.ParamByName(QStringLiteral("ID")).AsInteger(IdParty);
    q.Open();
    // The old list is emptied only once the query has opened, so a query that fails leaves the
    // previous walk in place.
    m_ids.clear();
    for (; !q.Eof(); q.Next()) m_ids.push_back(q.FieldByIndex(0).AsInteger());
}

void TPaymentWindow::clearFields() {
    // The loaded row and its stored values are dropped with the fields, so nothing of the previous
    // payment remains to be printed or compared.
    m_current = Row();
    m_asRead = RowAsRead();
    IdPayment = -1;
    chkChq->setChecked(false);
    edDate->clear();
    edLibelle->clear();
    edMontant->setText(QStringLiteral("0"));
    for (QLineEdit* e : {edChq, edBnq, edTireur})
        if (e) e->clear();
}

// Loads a payment into m_current, m_asRead and the fields, and returns to Browse. It is the common
// end of opening, moving, cancelling, saving and deleting.
void TPaymentWindow::ShowCurrent(qint64 id) {
    if (m_ids.empty()) {
        clearFields();
    } else {
        // The id must be in the walk: an id from another party, or one deleted since, is replaced
        // by the first payment.
        if (std::find(m_ids.begin(), m_ids.end(), id) == m_ids.end()) id = m_ids.front();
        const QString cheque = m_side.chequeDetails ? QStringLiteral(", NO_CHQ, BNQ, TIREUR") : QString();
        fb::Query q(DM()->NARDEX,
                    QStringLiteral("SELECT %1, %2 AS D, %3 AS T, MONTANT, CHQ, LIBELLE, ID%4 FROM %5 "
                                   "WHERE %1=:ID")
                        .arg(m_side.idField, m_side.dateField, m_side.timeField, cheque, m_side.table));
        q.ParamByName(QStringLiteral("ID")).AsInteger(id);
        q.Open();
        // The row can vanish between loadIds and this query. IdPayment is then -1 while m_ids
        // still has entries, which is why setButtons tests both.
        if (q.Eof()) {
            clearFields();
        } else {
            Row r;
            r.id = id;
            r.date = q.FieldByName(QStringLiteral("D")).AsDate();
            r.time = q.FieldByName(QStringLiteral("T")).AsTime();
            r.montant = q.FieldByName(QStringLiteral("MONTANT")).AsDecimal();
            r.cheque = q.FieldByName(QStringLiteral("CHQ")).AsInteger() == 1;
            r.libelle = q.FieldByName(QStringLiteral("LIBELLE")).AsString().trimmed();
            r.generatedId = q.FieldByName(QStringLiteral("ID")).AsString().trimmed();
            if (m_side.chequeDetails) {
                r.noChq = q.FieldByName(QStringLiteral("NO_CHQ")).AsString().trimmed();
                r.bnq = q.FieldByName(QStringLiteral("BNQ")).AsString().trimmed();
                r.tireur = q.FieldByName(QStringLiteral("TIREUR")).AsString().trimmed();
            }
            m_current = r;
            IdPayment = id;
            // The columns whose stored values writeRow compares before an update. They include the
            // party and the time, which the user cannot edit here, but not USERID and DATEM.
            QStringList shown{m_side.dateField,          m_side.timeField,      m_side.partyField,
                              QStringLiteral("MONTANT"), QStringLiteral("CHQ"), QStringLiteral("LIBELLE"),
                              QStringLiteral("ID")};
            if (m_side.chequeDetails)
                shown << QStringLiteral("NO_CHQ") << QStringLiteral("BNQ") << QStringLiteral("TIREUR");
            m_asRead = RowAsRead::Read(DM()->NARDEX, m_side.table, m_side.idField, id, shown);
            chkChq->setChecked(r.cheque);
            edDate->setText(FormatDate(r.date));
            edLibelle->setText(r.libelle);
            edMontant->setText(FormatCurrency(r.montant));
            if (m_side.chequeDetails) {
                edChq->setText(r.noChq);
                edBnq->setText(r.bnq);
                edTireur->setText(r.tireur);
            }
        }
    }
    // The state comes last because its callback reads m_ids, IdPayment and the cheque box, which
    // must already describe the payment now shown.
    Record->setState(RecordState::Browse);
}

void TPaymentWindow::setButtons() {
    const bool browse = Record->state() == RecordState::Browse;
    const bool rows = !m_ids.empty() && IdPayment != -1;
    // Enabled by state; the right is checked when the command runs (DenyWrite).
    Record->btnNew->setEnabled(browse);
    Record->btnEdit->setEnabled(browse && rows && m_rightOld);
    Record->btnDelete->setEnabled(browse && rows && m_rightOld);
    Record->btnSave->setEnabled(!browse);
    Record->btnCancel->setEnabled(!browse);
    btnPrior->setEnabled(browse);
    btnNext->setEnabled(browse);
    auto* pop = PopMnVrs;
    // The record frame exists before the menu, so a call made in between sets the buttons alone.
    if (!pop) return;
    auto set = [pop](const char* name, bool on) {
        // A name without an item is passed over, as happens with mnPrintBordereau on the supplier
        // side.
        if (auto* a = pop->findChild<QAction*>(QLatin1String(name))) a->setEnabled(on);
    };
    set("mnNew", browse);
    set("mnModif", browse && rows && m_rightOld);
    set("mnDelete", browse && rows && m_rightOld);
    set("mnPost", !browse);
    set("mnCancel", !browse);
    set("mnPrintRecu", browse && rows);
    set("mnPrintBordereau", browse && rows);
}

void TPaymentWindow::setEditable(bool editing) {
    m_panel->setEnabled(editing);
    SetPanelEditable(m_panel, editing);
    // White only for a ticked cheque being edited: in Browse the fields are grey even for a
    // cheque. This sets the colour alone; writeRow is what empties the fields of a cash payment.
    const bool chequeOn = editing && chkChq->isChecked();
    for (QLineEdit* e : {edChq, edBnq, edTireur}) {
        if (!e) continue;
        QPalette p = e->palette();
        p.setColor(QPalette::Base, chequeOn ? palette().color(QPalette::Base) : kChequeGrey);
        e->setPalette(p);
    }
}

// Replaces whatever label was typed with the one proposed for the new mode, then applies the
// colours again for the new state of the box.
void TPaymentWindow::ChequeClicked() {
    edLibelle->setText(chkChq->isChecked() ? kChequeLabel : kCashLabel);
    setEditable(Record->state() != RecordState::Browse);
}

// The state and the id are tested again because not only the button but also the menu item leads
// here. The general right comes first, then the right over saved payments, then the refusal for a
// generated payment, so the user gets the first reason that applies.
void TPaymentWindow::Modify() {
    if (Record->state() != RecordState::Browse || IdPayment == -1) return;
    if (!m_canWrite) DenyWrite();
    if (!m_rightOld) {
        InfoBox(kRightRefusesChange);
        return;
    }
    if (IsGenerated()) {
        InfoBox(kGeneratedNoChange);
        return;
    }
    Record->editRecord();
}

void TPaymentWindow::Delete() {
    if (Record->state() != RecordState::Browse || IdPayment == -1) return;
    if (!m_canWrite) DenyWrite();
    if (!m_rightOld) {
        InfoBox(kRightRefusesDelete);
        return;
    }
    if (IsGenerated()) {
        InfoBox(m_side.generatedDelete);
        return;
    }
    // The frame's onDelete then asks for confirmation, so the question appears only when the
    // deletion is permitted.
    Record->deleteRecord();
}

// The label stored: the typed one; a cheque's label left as the check box
// proposed it ("CHQ N° ") takes the cheque's number, so that the list and the
// statement say which cheque it was.
QString TPaymentWindow::paymentLabel(bool cheque) const {
    const QString label = edLibelle->text().trimmed().toUpper();
    const QString number = edChq ? edChq->text().trimmed() : QString();
    // With number "ab12", a label left at "CHQ N°" becomes "CHQ N° AB12", while "CHQ N° 55" or any
    // other typed text is kept. Without a number, or on a side that has no such field, the label
    // stays as it is.
    if (cheque && !number.isEmpty() && label == kChequeLabel.trimmed()) return kChequeLabel + number.toUpper();
    return label;
}

// Inserts or updates the payment from the fields. It runs inside writeStep, which deals with its
// errors, and the earlier steps have already checked the date, the amount and the cheque details.
void TPaymentWindow::writeRow() {
    const bool inserting = Record->state() == RecordState::Insert;
    const bool cheque = chkChq->isChecked();
    // A payment changed from cheque to cash must not keep its old number, bank and drawer, so the
    // fields are emptied before they are read below.
    if (!cheque)
        for (QLineEdit* e : {edChq, edBnq, edTireur})
            if (e) e->clear();
    // Compares the stored row with the values read when it was shown, before anything is written;
    // a difference ends in the StaleRowError branch of writeStep. A new payment has no earlier row
    // to compare.
    if (!inserting) m_asRead.Check(DM()->NARDEX, StaleWordsFor(QStringLiteral("ce versement")));
    const qint64 id = inserting ? DM()->GenId(m_side.generator) : m_current.id;
    const PaymentSide& s = m_side;
    QString sql;
    if (inserting) {
        // The cheque columns and their parameters are added under the same condition, so that both
        // lists of the INSERT keep the same length.
        sql = QStringLiteral(
                  "INSERT INTO %1 (%2, %3, %4, %5, ID, LIBELLE, MONTANT, CHQ, USERID, DATEM%6) VALUES "
                  "(:ID_VRS, :ID_PARTY, :DATE_VRS, :TIME_VRS, '', :LIBELLE, :MONTANT, :CHQ, :USERID, "
                  ":DATEM%7)")
                  .arg(s.table, s.idField, s.partyField, s.dateField, s.timeField,
                       s.chequeDetails ? QStringLiteral(", NO_CHQ, BNQ, TIREUR") : QString(),
                       s.chequeDetails ? QStringLiteral(", :NO_CHQ, :BNQ, :TIREUR") : QString());
    } else {
        sql = QStringLiteral(
                  "UPDATE %1 SET %2=:DATE_VRS, LIBELLE=:LIBELLE, %3=:TIME_VRS, MONTANT=:MONTANT, "
                  "CHQ=:CHQ%4, USERID=:USERID, DATEM=:DATEM WHERE %5=:ID_VRS")
                  .arg(s.table, s.dateField, s.timeField,
                       s.chequeDetails ? QStringLiteral(", NO_CHQ=:NO_CHQ, BNQ=:BNQ, TIREUR=:TIREUR") : QString(),
                       s.idField);
    }
    fb::Query q(DM()->NARDEX, sql);
    q.ParamByName(QStringLiteral("ID_VRS")).AsInteger(id);
    // The party is set at the insert only; an update leaves the payment with the party it has.
    if (inserting) q.ParamByName(QStringLiteral("ID_PARTY")).AsInteger(IdParty);
    q.ParamByName(QStringLiteral("DATE_VRS")).AsDate(ReadTypedDate(edDate->text()));
    // The time is that of the save, for an update too. Of two payments of one day, saved at 09:00
    // and 10:00, the first corrected at 11:00 comes after the second in the walk.
    q.ParamByName(QStringLiteral("TIME_VRS")).AsTime(WholeSeconds(SessionNow().time()));
    q.ParamByName(QStringLiteral("LIBELLE")).AsString(paymentLabel(cheque).left(40));
    // Further decimals are cut and not rounded: 12.349 is stored as 12.34.
    q.ParamByName(QStringLiteral("MONTANT")).AsDecimal(NumericAmount(edMontant).truncDecimals(2));
    q.ParamByName(QStringLiteral("CHQ")).AsInteger(cheque ? 1 : 0);
    if (s.chequeDetails) {
        q.ParamByName(QStringLiteral("NO_CHQ")).AsString(edChq->text().trimmed().left(20));
        q.ParamByName(QStringLiteral("BNQ")).AsString(edBnq->text().trimmed().left(60));
        q.ParamByName(QStringLiteral("TIREUR")).AsString(edTireur->text().trimmed().left(60));
    }
    q.ParamByName(QStringLiteral("USERID")).AsString(WC().CurrentUserName.left(20));
    // The day of the save, whatever date the payment itself bears.
    q.ParamByName(QStringLiteral("DATEM")).AsDate(SessionToday());
    q.ExecSQL();
    m_savedId = id;
}

// Only the list of ids is read again; the fields, the state and m_current keep the user's entry.
void TPaymentWindow::afterWriteAttempt() {
    RunAction([this] { loadIds(); });
}

void TPaymentWindow::PrintRecu() {
    if (IdPayment != -1) PrintPaymentReceipt(m_side, this, IdPayment, lNom->text());
}

// Reads the payment from the database by its id, so it needs no open payment window. Returns
// false, with nothing printed, when the row no longer exists.
bool PrintPaymentReceipt(const PaymentSide& side, QWidget* parent, qint64 id, const QString& name) {
    const QString cheque = side.chequeDetails ? QStringLiteral(", BNQ, NO_CHQ") : QString();
    fb::Query q(DM()->NARDEX,
                QStringLiteral("SELECT %1, %2 AS D, %3 AS T, %4 AS P, MONTANT, CHQ%5 FROM %6 "
                               "WHERE %1=:ID")
                    .arg(side.idField, side.dateField, side.timeField, side.partyField, cheque, side.table));
    q.ParamByName(QStringLiteral("ID")).AsInteger(id);
    q.Open();
    if (q.Eof()) return false;
    const bool isCheque = q.FieldByName(QStringLiteral("CHQ")).AsInteger() == 1;
    // The two receipts are separate types with the same field names, hence a generic lambda. It
    // reads from the open query, so it must run before q.Close().
    auto fill = [&](auto& frm) {
        frm.NoVrs = QString::number(id);
        frm.DateVrs = q.FieldByName(QStringLiteral("D")).AsDate();
        frm.TimeVrs = q.FieldByName(QStringLiteral("T")).AsTime();
        frm.IdParty = q.FieldByName(QStringLiteral("P")).AsInteger();
        frm.PartyName = name;
        frm.Montant = q.FieldByName(QStringLiteral("MONTANT")).AsDecimal();
    };
    if (side.customer) {
        TfrmRptRecuVersement frm;
        fill(frm);
        frm.ModeText = isCheque ? QStringLiteral("CHEQUE") : QStringLiteral("ESPECES");
        // BNQ and NO_CHQ are in the SELECT only when the side has chequeDetails, so this branch
        // relies on the customer side having them.
        frm.Bank = isCheque ? q.FieldByName(QStringLiteral("BNQ")).AsString().trimmed() : QStringLiteral("/");
        frm.ChequeNo = isCheque ? q.FieldByName(QStringLiteral("NO_CHQ")).AsString().trimmed() : QStringLiteral("/");
        // Every value has been copied into the form by now, so the query does not stay open while
        // the receipt is displayed or printed.
        q.Close();
        RunLayout(frm, parent);
    } else {
        TfrmRptRecuVFR frm;
        fill(frm);
        // The supplier receipt prints a cash payment, whatever the row says.
        frm.ModeText = QStringLiteral("ESPECES");
        frm.BankText = QStringLiteral("/");
        frm.ChequeText = QStringLiteral("/");
        q.Close();
        RunLayout(frm, parent);
    }
    return true;
}

// Prints from m_current, the payment as loaded, and not from the fields; the menu item is enabled
// only in Browse, when the two agree.
void TPaymentWindow::PrintBordereau() {
    if (IdPayment == -1 || !m_side.customer) return;
    const Row& r = m_current;
    // The slip takes cheques to the bank: a cash payment has none.
    if (!r.cheque) {
        InfoBox(NotAChequeMessage());
        return;
    }
    TfrmRptBord_VCR frm;
    frm.Cheque = true;
    frm.NoVrs = QString::number(r.id);
    frm.DateVrs = r.date;
    frm.TimeVrs = r.time;
    frm.IdParty = IdParty;
    frm.PartyName = lNom->text();
    frm.Montant = r.montant;
    frm.Bank = r.bnq;
    frm.ChequeNo = r.noChq;
    frm.Drawer = r.tireur;
    RunLayout(frm, this);
}

void TPaymentWindow::reject() {
    if (Record->queryClose()) QDialog::reject();
}

// The party, the payment and the name are set before ShowModal because showing the window starts
// Prepare, which uses the ids. An `id` of -1 opens on the first payment. The window is destroyed
// on return.
void OpenPaymentWindow(bool customer, QWidget* parent, qint64 idParty, const QString& name, qint64 id) {
    std::unique_ptr<TPaymentWindow> w;
    if (customer)
        w = std::make_unique<TfrmVCR>(parent);
    else
        w = std::make_unique<TfrmVFR>(parent);
    w->IdParty = idParty;
    w->IdPayment = id;
    w->lNom->setText(name);
    ShowModal(w.get());
}
