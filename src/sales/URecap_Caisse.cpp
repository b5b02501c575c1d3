/*
 * Shows and prints the till tickets of a period: the user sets dates, times and an operator, and
 * gets a filtered grid with a ticket count and a total. The grid, the three listings and the
 * profit action first pass through checkCriteria, which reads the fields into m_dateD, m_dateF,
 * m_timeD and m_timeF. Those members hold the current period only after it has returned true, so
 * it must run before anything that uses them. The right read at the end of the constructor into
 * m_canWrite decides whether an operator may be chosen and how long a period may be. Listings are
 * created by class name and get their criteria as text fields.
 */
#include "sales/URecap_Caisse.h"
#include "core/HookSlots.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/UDM.h"
#include "core/UGetTime.h"
#include "core/USession.h"
#include "core/WorkingContext.h"
#include "core/global.h"
#include "fb/Query.h"
#include "money/DocTotalSql.h"
#include "platform/Format.h"
#include "printing/RptLayout.h"
#include "printing/RunLayout.h"
#include "sales/UListFact_CS.h"
#include "ui/DateField.h"
#include "ui/Modal.h"
#include "ui/UFormHelpers.h"
#include "ui/UMsgBox.h"
#include "ui/UQueryModel.h"

namespace {
// The name under which the constructor asks for the user's write right; the answer is kept in
// m_canWrite.
const QString kRecapRight = QStringLiteral("mnRecapCaisse");
// The listings receive their dates as text in this form, so 5 March 2024 is passed as 05/03/2024.
const QString kRecapDateFmt = QStringLiteral("dd/MM/yyyy");

// Gives an invalid QTime for a text that is no time of day, such as 25:00 or an empty mask, so
// callers test isValid() before using the result.
QTime timeOf(const QString& text) { return QTime::fromString(text.trimmed(), QStringLiteral("HH:mm")); }

// All the keys trigger the same action. The action belongs to the owner and must also be added to
// it, since a shortcut works only once its action sits on a widget; the window context lets it
// fire from whichever field has the focus.
QAction* shortcutAction(QWidget* owner, std::initializer_list<QKeySequence> keys) {
    auto* a = new QAction(owner);
    a->setShortcuts(QList<QKeySequence>(keys));
    a->setShortcutContext(Qt::WindowShortcut);
    owner->addAction(a);
    return a;
}
} // namespace

namespace {
// One slot for the whole program: SetTillProfitHandler fills it and PrintProfit reads it,
// whichever recap window is open.
HookSlot<TillProfitHandler> g_tillProfit("TillProfitHandler");
} // namespace

void SetTillProfitHandler(TillProfitHandler handler) { g_tillProfit.set(std::move(handler)); }

// The widgets are built and connected first, and the database is read last, when the controls that
// depend on the answer exist. Until then m_canWrite is false, so the user counts as restricted.
TfrmRecap_Caisse::TfrmRecap_Caisse(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmRecap_Caisse"));
    setWindowTitle(QStringLiteral("Récapitulation"));
    resize(640, 540);
    auto* lay = new QVBoxLayout(this);
    auto* crit = new QGridLayout;
    auto edit = [this](const char* name, const QString& text, bool time) {
        auto* e = new QLineEdit(text, this);
        e->setObjectName(QLatin1String(name));
        // The mask keeps the colon in place and lets in digits only, but it does not limit their
        // range: 25:00 can be typed and is left to checkCriteria to refuse.
        if (time) e->setInputMask(QStringLiteral("99:99;_"));
        e->installEventFilter(this); // a double click opens the time dialog
        return e;
    };
    // The dates are the program's date field, its calendar also opened by a
    // double click and the window's keys.
    auto dateEdit = [this](const char* name) {
        DateField* e = DateEdit(this, name, SessionToday());
        e->installEventFilter(this);
        return e;
    };
    edDateD = dateEdit("edDateD");
    edTimeD = edit("edTimeD", QStringLiteral("00:00"), true);
    edDateF = dateEdit("edDateF");
    edTimeF = edit("edTimeF", QStringLiteral("23:59"), true);
    crit->addWidget(new QLabel(QStringLiteral("Du : "), this), 0, 0);
    crit->addWidget(edDateD, 0, 1);
    crit->addWidget(new QLabel(QStringLiteral("à : "), this), 0, 2);
    crit->addWidget(edTimeD, 0, 3);
    crit->addWidget(new QLabel(QStringLiteral("Au : "), this), 1, 0);
    crit->addWidget(edDateF, 1, 1);
    crit->addWidget(new QLabel(QStringLiteral("à : "), this), 1, 2);
    crit->addWidget(edTimeF, 1, 3);
    auto* lVendor = new QLabel(QStringLiteral("Vd.: "), this);
    lVendor->setObjectName(QStringLiteral("lVendor"));
    cmbVendor = new QComboBox(this);
    cmbVendor->setObjectName(QStringLiteral("cmbVendor"));
    crit->addWidget(lVendor, 2, 0);
    crit->addWidget(cmbVendor, 2, 1, 1, 3);
    btnOk = FormButton(this, "btnOk", QStringLiteral("OK"));
    btnOk->setToolTip(QStringLiteral("Afficher la récap"));
    btnOk->setDefault(true);
    btnPrint = FormButton(this, "btnPrint", QStringLiteral("Imprimer"));
    btnPrint->setToolTip(QStringLiteral("Imprimer la récap"));
    auto* printMenu = new QMenu(btnPrint);
    // Builds one entry of the print menu. Without a listing name the entry starts disabled, and
    // without a method it is left unconnected, for the caller to finish.
    auto report = [this, printMenu](const char* name, const QString& caption, const char* listing,
                                    void (TfrmRecap_Caisse::*run)()) {
        QAction* a = printMenu->addAction(caption);
        a->setObjectName(QLatin1String(name));
        // A till report is offered once its listing is part of the program.
        a->setEnabled(listing && RegisteredLayouts().contains(QLatin1String(listing)));
        if (run) connect(a, &QAction::triggered, this, [this, run] { RunAction([this, run] { (this->*run)(); }); });
        return a;
    };
    mnRecapDetail = report("mnRecapDetail", QStringLiteral("La récap. Périodique - Détaillée"), "TfrmRptRecap_Caisse",
                           &TfrmRecap_Caisse::PrintRecap);
    mnRecapGlobal = report("mnRecapGlobal", QStringLiteral("La récap. Périodique - Globale"),
                           "TfrmRptRecap_Caisse_Glob", &TfrmRecap_Caisse::PrintRecapGlob);
    mnHisto = report("mnHisto", QStringLiteral("Histogramme des ventes"), "TfrmRptHisto_Vente",
                     &TfrmRecap_Caisse::PrintHistoVente);
    // Passed without listing or method because PrintProfit returns a bool, which does not fit the
    // void method pointer report takes, and because its output comes from a handler and not from a
    // registered listing.
    mnBenef = report("mnBenef", QStringLiteral("Etat des bénéfices"), nullptr, nullptr);
    mnBenef->setEnabled(true); // its window's slot, TillProfitHandler, says so when it is empty
    connect(mnBenef, &QAction::triggered, this, [this] { RunAction([this] { PrintProfit(); }); });
    connect(btnPrint, &QPushButton::clicked, this,
            [this, printMenu] { printMenu->popup(btnPrint->mapToGlobal(QPoint(0, btnPrint->height()))); });
    crit->addWidget(btnOk, 0, 4);
    crit->addWidget(btnPrint, 1, 4);
    lay->addLayout(crit);

    TListFrame::Config cfg;
    // The adjacent literals are joined before arg() runs, so %1 is replaced in the whole statement
    // and the total of each ticket is worked out by the database.
    cfg.select = QStringLiteral(
                     "SELECT ID_FACT, DFACT, HFACT, ID_VENDOR, ID_CAISSE, NO_CHQ, MT_CHQ, MT_ESP, MT_REM, "
                     "%1 AS TOTAL FROM FENT_CS")
                     .arg(TicketTotalSql());
    // Tickets are listed in time order: by day, then by hour within the day.
    cfg.orderBy = QStringLiteral("DFACT, HFACT");
    // OpenTicket turns the key of the current row into a ticket number, so the key must remain the
    // ticket's identifier and stay in the SELECT.
    cfg.keyField = QStringLiteral("ID_FACT");
    cfg.gridName = QStringLiteral("grdTicket");
    cfg.columns = {
        {QStringLiteral("ID_FACT"), QStringLiteral("N° Ticket")}, {QStringLiteral("DFACT"), QStringLiteral("Date")},
        {QStringLiteral("HFACT"), QStringLiteral("Heure")},       {QStringLiteral("MT_ESP"), QStringLiteral("Espèces")},
        {QStringLiteral("MT_CHQ"), QStringLiteral("Chèque")},     {QStringLiteral("MT_REM"), QStringLiteral("Remise ")},
        {QStringLiteral("TOTAL"), QStringLiteral("Montant ")}};
    List = new TListFrame(DM() ? &DM()->NARDEX : nullptr, cfg, this);
    List->onDoubleClick = [this] { RunAction([this] { OpenTicket(); }); };
    lay->addWidget(List, 1);
    List->addCommand(QStringLiteral("Show"), QStringLiteral("Afficher la Récap."), 0, [this] { Display(); });
    btnClose = FormButton(this, "btnClose", QStringLiteral("&Fermer"));
    btnClose->setToolTip(QStringLiteral("Fermer cet écran"));
    connect(btnClose, &QPushButton::clicked, this, &TfrmRecap_Caisse::reject);
    List->finishButtonRow({btnClose});
    lTotal = new QLabel(this);
    lTotal->setObjectName(QStringLiteral("lTotal"));
    lTotal->setAlignment(Qt::AlignRight);
    lay->addWidget(lTotal);
    List->statusPanel(QStringLiteral("pnlUser"))->setText(WC().CurrentUserName);
    List->statusPanel(QStringLiteral("pnlCount"));
    List->statusPanel(QStringLiteral("pnlExer"))->setText(QString::number(WC().ExerciseYear));

    connect(btnOk, &QPushButton::clicked, this, [this] { RunAction([this] { Display(); }); });
    // Choosing an operator shows his recap at once.
    connect(cmbVendor, &QComboBox::activated, this, [this](int) { RunAction([this] { Display(); }); });
    // Each field has two equivalent shortcuts: F5 or Ctrl+D for the start date, F7 or Shift+D for
    // the end date, F6 or Ctrl+H for the start time and F8 or Shift+H for the end time.
    connect(shortcutAction(this, {QKeySequence(Qt::Key_F5), QKeySequence(Qt::CTRL | Qt::Key_D)}), &QAction::triggered,
            this, [this] { pickDate(edDateD); });
    connect(shortcutAction(this, {QKeySequence(Qt::Key_F7), QKeySequence(Qt::SHIFT | Qt::Key_D)}), &QAction::triggered,
            this, [this] { pickDate(edDateF); });
    connect(shortcutAction(this, {QKeySequence(Qt::Key_F6), QKeySequence(Qt::CTRL | Qt::Key_H)}), &QAction::triggered,
            this, [this] { pickTime(edTimeD); });
    connect(shortcutAction(this, {QKeySequence(Qt::Key_F8), QKeySequence(Qt::SHIFT | Qt::Key_H)}), &QAction::triggered,
            this, [this] { pickTime(edTimeF); });

    RestoreFormPosition(this);
    RunAction([this, lVendor] {
        // Read before the operator list is filled, because the answer also decides below whether
        // that list can be used.
        m_canWrite = DM()->CanWrite(kRecapRight, WC().CurrentUserId);
        // The blank first entry carries -1, which stands for all operators. Being first in an
        // empty box it becomes the current entry, so the window opens on all of them. Filling the
        // box shows no recap, as activated is sent only for a choice made by the user.
        cmbVendor->addItem(QString(), -1);
        fb::Query q(DM()->NARDEX,
                    QStringLiteral("SELECT ID_VENDOR, NOM || ', ' || PRENOM AS NOM_PRENOM FROM "
                                   "T_VENDORS ORDER BY NOM, PRENOM"));
        for (q.Open(); !q.Eof(); q.Next())
            cmbVendor->addItem(q.FieldByIndex(1).AsString().trimmed(), q.FieldByIndex(0).AsInteger());
        // A restricted user sees the list greyed out, and the methods that read the operator test
        // m_canWrite as well, so the rule does not rest on the widget's state.
        cmbVendor->setEnabled(m_canWrite);
        lVendor->setEnabled(m_canWrite);
    });
}

TfrmRecap_Caisse::~TfrmRecap_Caisse() = default;

// Reads the fields in order and stops at the first one refused, with its message shown and false
// returned; members after that point keep their earlier values. The purpose decides which tests
// apply: times must be valid for Display and Recap, the order of the dates is tested for Display,
// and the length of the period is not limited for Profit.
bool TfrmRecap_Caisse::checkCriteria(CheckFor what) {
    const bool times = what == CheckFor::Display || what == CheckFor::Recap;
    edDateD->setText(edDateD->text().trimmed());
    edDateF->setText(edDateF->text().trimmed());
    // Returns false so that a test can show its message, put the cursor in the field at fault and
    // leave in a single return statement.
    auto refuse = [](QLineEdit* ed, const QString& msg) {
        InfoBox(msg);
        ed->setFocus();
        return false;
    };
    // A date left empty has the window's own message; any other text is read
    // and refused as the date field does.
    auto typedDate = [](QLineEdit* ed, QDate& into, const QString& missing) {
        const auto d = CheckedDate(ed, missing);
        // The member is written only for an accepted date, so a refusal leaves the earlier value
        // in place.
        if (!d) return false;
        into = *d;
        return true;
    };
    if (!typedDate(edDateD, m_dateD, QStringLiteral("La date de début période est incorrecte !"))) return false;
    // The time is read for every purpose, but its validity matters only when times is set; the
    // histogram and the profit work on whole days.
    m_timeD = timeOf(edTimeD->text());
    if (times && !m_timeD.isValid())
        return refuse(edTimeD, QStringLiteral("L'Heure de début période est incorrecte !"));
    if (!typedDate(edDateF, m_dateF, QStringLiteral("La date de fin période est incorrecte !"))) return false;
    m_timeF = timeOf(edTimeF->text());
    if (times && !m_timeF.isValid()) return refuse(edTimeF, QStringLiteral("L'Heure de fin période est incorrecte !"));
    if (what == CheckFor::Display && m_dateF < m_dateD)
        return refuse(edDateD, QStringLiteral("La date de début période est supérieure à la date de fin !"));
    // The limit applies to users without the write right and counts the days between the two
    // dates: from the 1st to the 8th gives 7 and passes, from the 1st to the 9th gives 8 and is
    // refused.
    if (what != CheckFor::Profit && !m_canWrite && m_dateD.daysTo(m_dateF) > 7)
        return refuse(edDateD, QStringLiteral("Période trop longue !"));
    return true;
}

bool TfrmRecap_Caisse::Display() {
    if (!checkCriteria(CheckFor::Display)) return false;
    // The end time takes its whole minute: a ticket at 23:59:30 belongs to a
    // window that ends at 23:59.
    const QTime endTime(m_timeF.hour(), m_timeF.minute(), 59, 999);
    // Dates and times are separate conditions, all of which a ticket must meet. From the 1st at
    // 08:00 to the 3rd at 12:00 therefore lists the mornings of the three days, not one unbroken
    // stretch.
    std::vector<TListFrame::FilterTerm> terms{{QStringLiteral("DFACT>=:DATED"), {{QStringLiteral("DATED"), m_dateD}}},
                                              {QStringLiteral("HFACT>=:TIMED"), {{QStringLiteral("TIMED"), m_timeD}}},
                                              {QStringLiteral("DFACT<=:DATEF"), {{QStringLiteral("DATEF"), m_dateF}}},
                                              {QStringLiteral("HFACT<=:TIMEF"), {{QStringLiteral("TIMEF"), endTime}}}};
    // Gives -1 for a user without the write right, whatever the box shows, and also when no entry
    // is current.
    const int vendor = m_canWrite && cmbVendor->currentIndex() >= 0 ? cmbVendor->currentData().toInt() : -1;
    // The condition is added for a real operator only; leaving it out is what makes the recap
    // cover all of them.
    if (vendor > 0) terms.push_back({QStringLiteral("ID_VENDOR=:ID_VENDOR"), {{QStringLiteral("ID_VENDOR"), vendor}}});
    List->setFilter(terms);
    // The totals are read with the very terms given to the grid, so the count and the amount
    // describe the tickets listed. A term added for one must reach the other.
    const TicketTotals t = ReadTicketTotals(terms);
    List->statusPanel(QStringLiteral("pnlCount"))->setText(QString::number(t.count) + QStringLiteral(" Tickets"));
    lTotal->setText(FormatCurrency(t.total).trimmed());
    return true;
}

bool TfrmRecap_Caisse::PrintProfit() {
    // The slot is asked first: when no handler is ready the dates are not checked, no date message
    // appears, and the result is false as it is for a refused date.
    if (!g_tillProfit.ready() || !checkCriteria(CheckFor::Profit)) return false;
    const int vendor = m_canWrite && cmbVendor->currentIndex() >= 0 ? cmbVendor->currentData().toInt() : -1;
    g_tillProfit.get()(*this, m_dateD, m_dateF, vendor > 0 ? vendor : -1);
    return true;
}

// Does nothing when the list gives no valid key. The list is read again only if the editor returns
// true, and it is handed the key of the ticket that was opened.
void TfrmRecap_Caisse::OpenTicket() {
    const QVariant id = List->currentKey();
    if (!id.isValid()) return;
    if (OpenTicketEditor(this, id.toLongLong())) List->refresh(id);
}

// Reduces each case without a single operator to -1: no write right, no current entry, or the
// blank entry. Callers need to compare with -1 only.
int TfrmRecap_Caisse::chosenVendor() const {
    if (!m_canWrite || cmbVendor->currentIndex() < 0) return -1;
    const int v = cmbVendor->currentData().toInt();
    return v > 0 ? v : -1;
}

// Without a vendor chosen the user confirms that every vendor is meant.
bool TfrmRecap_Caisse::vendorQuestion() {
    // A user without the write right always gets -1 here, and so is asked the question each time.
    if (chosenVendor() != -1) return true;
    if (MsgBox(QStringLiteral("Vous n'avez pas sélectionné un vendeur !\rContinuer ?"), mtConfirmation, mbYesNo) ==
        mrYes)
        return true;
    cmbVendor->setFocus();
    return false;
}

// The fields are set before the layout runs, and their names must be those the layout knows. The
// layout is owned here and lives until RunLayout returns; when none can be created for the class
// name, nothing is shown.
void TfrmRecap_Caisse::runTillReport(const QString& className, const std::vector<std::pair<QString, QString>>& fields) {
    std::unique_ptr<TRptLayout> layout = CreateLayout(className);
    if (!layout) return;
    for (const auto& [name, value] : fields) layout->SetField(name, value);
    RunLayout(*layout, this);
}

// The vendor question comes only after the criteria are accepted, so the user is not asked to
// confirm a period that is then refused.
void TfrmRecap_Caisse::PrintRecap() {
    if (!checkCriteria(CheckFor::Recap) || !vendorQuestion()) return;
    runTillReport(QStringLiteral("TfrmRptRecap_Caisse"),
                  {{QStringLiteral("IdVendor"), QString::number(chosenVendor())},
                   {QStringLiteral("DateD"), m_dateD.toString(kRecapDateFmt)},
                   {QStringLiteral("DateF"), m_dateF.toString(kRecapDateFmt)},
                   {QStringLiteral("TimeD"), m_timeD.toString(QStringLiteral("HH:mm"))},
                   {QStringLiteral("TimeF"), m_timeF.toString(QStringLiteral("HH:mm"))}});
}

// Takes the same fields as the detailed recap, but passes -1 without asking, since this listing is
// the one that sets out the vendors.
void TfrmRecap_Caisse::PrintRecapGlob() {
    if (!checkCriteria(CheckFor::Recap)) return;
    runTillReport(QStringLiteral("TfrmRptRecap_Caisse_Glob"),
                  {{QStringLiteral("IdVendor"), QString::number(chosenVendor())},
                   {QStringLiteral("DateD"), m_dateD.toString(kRecapDateFmt)},
                   {QStringLiteral("DateF"), m_dateF.toString(kRecapDateFmt)},
                   {QStringLiteral("TimeD"), m_timeD.toString(QStringLiteral("HH:mm"))},
                   {QStringLiteral("TimeF"), m_timeF.toString(QStringLiteral("HH:mm"))}});
}

// Uses whole days, so no times are passed. The vendor's name goes along with the number and is
// empty when all vendors are meant.
void TfrmRecap_Caisse::PrintHistoVente() {
    if (!checkCriteria(CheckFor::Histogram) || !vendorQuestion()) return;
    const int vendor = chosenVendor();
    runTillReport(QStringLiteral("TfrmRptHisto_Vente"),
                  {{QStringLiteral("IdVendor"), QString::number(vendor)},
                   {QStringLiteral("DateD"), m_dateD.toString(kRecapDateFmt)},
                   {QStringLiteral("DateF"), m_dateF.toString(kRecapDateFmt)},
                   {QStringLiteral("VendorName"), vendor == -1 ? QString() : cmbVendor->currentText()}});
}

void TfrmRecap_Caisse::pickDate(DateField* ed) { ed->showCalendar(); }

void TfrmRecap_Caisse::pickTime(QLineEdit* ed) {
    TfrmGetTime dlg(this);
    const QTime t = timeOf(ed->text());
    // The dialog opens on the time already in the field, or on 08:00 when that text is no valid
    // time. The date only completes the QDateTime; the field takes back just the time text.
    dlg.TimeValue = QDateTime(SessionToday(), t.isValid() ? t : QTime(8, 0));
    if (ShowModal(&dlg) == 1) {
        ed->setText(dlg.TimeText);
        ed->setFocus();
    }
}

// Returning true keeps the double click from the field, which would otherwise also select text
// under the dialog. The comparison with the members settles the type before each cast. Other
// events take their normal course.
bool TfrmRecap_Caisse::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonDblClick) {
        if (watched == edDateD || watched == edDateF) {
            pickDate(static_cast<DateField*>(watched));
            return true;
        }
        if (watched == edTimeD || watched == edTimeF) {
            pickTime(static_cast<QLineEdit*>(watched));
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// The close button, Escape and the window's own close control all lead here, so the position is
// saved whichever way the window is left.
void TfrmRecap_Caisse::reject() {
    SaveFormPosition(this);
    QDialog::reject();
}
