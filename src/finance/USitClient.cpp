/*
 * Shows the account statement of a customer or supplier over a period, with totals, access to
 * documents and payments, and a print. One window class serves both sides; a StatementWindowSide
 * record supplies names, rights and tables. Display goes through BuildStatement, which gives the
 * engine's rows straight to the grid; for a party with many tickets they arrive as the grid
 * scrolls, while background jobs read the totals and the full rows. The work table is filled later
 * by writeShownRows, when a sort or the print needs it. Counters and flags such as m_totalsAsked,
 * m_totalsPending and m_rowsToWrite keep late results and pending work tied to the display they
 * belong to.
 */
#include "finance/USitClient.h"

#include <QAction>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

#include "core/UDM.h"
#include "core/UStartup.h"
#include "core/WorkingContext.h"
#include "documents/DocOpeners.h"
#include "finance/DateTextEdit.h"
#include "finance/PartyPicker.h"
#include "finance/UListVCR.h"
#include "finance/USitFour.h"
#include "platform/Busy.h"
#include "platform/Format.h"
#include "platform/IniFile.h"
#include "reports/URptSitClient.h"
#include "reports/URptSitFour.h"
#include "reports/WorkTable.h"
#include "ui/Modal.h"
#include "ui/UDBGrid.h"
#include "ui/UFormHelpers.h"
#include "ui/UListFrame.h"
#include "ui/UMsgBox.h"
#include "ui/UQueryModel.h"
#include "fb/Background.h"
#include "fb/Query.h"
#include "core/KeptPeriod.h"
#include "core/USession.h"

// The rows of a statement read whole in the background while the grid reads
// them as it scrolls, in the form the grid keeps them.
struct HeldStatementRows {
    // Guards started, done, error and rows, which both threads use. The flag dropped is atomic
    // instead, because the reading loop tests it at every row without taking the lock.
    std::mutex lock;
    std::condition_variable ready;
    bool started = false; // the reading began: it ends, rows or error
    bool done = false;
    // Empty when the rows are complete; otherwise the rows are not to be used.
    QString error;
    std::vector<QByteArray> rows;
    std::atomic<bool> dropped{false}; // a newer display, or the window closes
};

namespace {

// The background's reading of `sql`'s rows into `held`, every one, unless
// the rows are let go on the way.
fb::BackgroundWork::Job readHeldRows(const QString& sql, const StatementBlock& block,
                                     const std::shared_ptr<HeldStatementRows>& held) {
    // Everything is captured by value and the shared state by shared pointer, so the job can
    // finish after the display or even the window that started it is gone.
    return [sql, block, held](fb::Connection& c) {
        {
            // Testing dropped and setting started under one lock leaves holdAllRows two cases
            // only: not begun, and the job can still be called off, or begun, and done is sure to
            // follow. Without it, holdAllRows could wait for a job that has just left here.
            const std::lock_guard<std::mutex> l(held->lock);
            if (held->dropped) return QVariant();
            held->started = true;
        }
        // Rows gather in a local list, so the lock stays free during the read and the grid can ask
        // whether they are ready without being held up.
        std::vector<QByteArray> read;
        QString error;
        try {
            fb::Query q(c, sql);
            block.bind(q);
            q.Open();
            std::vector<QVariant> values(size_t(q.FieldCount()));
            QByteArray row;
            while (!q.Eof() && !held->dropped) {
                for (size_t i = 0; i < values.size(); ++i) values[i] = q.FieldByIndex(int(i)).AsVariant();
                if (!UQueryModel::EncodeRow(values, row))
                    throw fb::Error(QStringLiteral("Valeur inattendue dans la situation."));
                read.push_back(std::move(row));
                q.Next();
            }
            // A read stopped halfway is marked as an error, so its partial rows cannot pass for
            // the whole statement.
            if (held->dropped) error = QStringLiteral("abandonné");
        } catch (const std::exception& e) {
            // Kept as text rather than thrown on: done has to be set below, or holdAllRows would
            // wait forever.
            error = QString::fromUtf8(e.what());
        }
        {
            // Rows, error and done change together under the lock, so whoever sees done also sees
            // the final rows and error.
            const std::lock_guard<std::mutex> l(held->lock);
            held->rows = std::move(read);
            held->error = error;
            held->done = true;
        }
        // Called once the lock is released, so the thread that wakes can take it at once.
        held->ready.notify_all();
        return QVariant();
    };
}

} // namespace

// Built at the first call and kept until the program ends, so windows can refer to it freely.
const StatementWindowSide& CustomerStatementWindow() {
    static const StatementWindowSide s = [] {
        StatementWindowSide w;
        w.customer = true;
        w.objectName = QStringLiteral("frmSitClient");
        w.caption = QStringLiteral("Situation Client");
        w.section = QStringLiteral("SITCLIENT");
        w.codeKey = QStringLiteral("CODECLIENT");
        w.nameKey = QStringLiteral("CLIENT");
        w.codeName = QStringLiteral("edCd_client");
        w.labelName = QStringLiteral("lClient");
        w.findName = QStringLiteral("btnFindClient");
        w.right = QStringLiteral("mnSitClient");
        // A customer statement can be printed with the read right alone, but its period has to lie
        // in the exercise year. The supplier side has both rules the other way round.
        w.printNeedsWrite = false;
        w.printChecksYear = true;
        w.paymentsRight = QStringLiteral("mnListVCR");
        w.partyCaption = QStringLiteral("Client : ");
        w.pickCaption = QStringLiteral("Sélectionner un client");
        w.detailCaption = QStringLiteral("Details de la facture");
        w.docsTable = QStringLiteral("FENT");
        w.creditsTable = QStringLiteral("FENT_AF");
        return w;
    }();
    return s;
}

const StatementWindowSide& SupplierStatementWindow() {
    static const StatementWindowSide s = [] {
        StatementWindowSide w;
        w.customer = false;
        w.objectName = QStringLiteral("frmSitFour");
        w.caption = QStringLiteral("Situation Fournisseur");
        w.section = QStringLiteral("SITFOUR");
        w.codeKey = QStringLiteral("CODEFOUR");
        w.nameKey = QStringLiteral("FOUR");
        w.codeName = QStringLiteral("edCd_Four");
        w.labelName = QStringLiteral("lFour");
        w.findName = QStringLiteral("btnFindFour");
        w.right = QStringLiteral("mnSitFour");
        // Printing asks for the write right here, and the period may leave the exercise year. No
        // payments right is set on this side, so Prepare tests none for the payments button.
        w.printNeedsWrite = true;
        w.printChecksYear = false;
        w.partyCaption = QStringLiteral("Four.: ");
        w.pickCaption = QStringLiteral("Sélectionner un fournisseur");
        w.detailCaption = QStringLiteral("Détaill de la facture");
        w.docsTable = QStringLiteral("FENT_H");
        w.creditsTable = QStringLiteral("FENT_AF_FR");
        return w;
    }();
    return s;
}


// The grid is created before the date fields are connected and the remembered texts restored: both
// lead to updateOk, which uses the grid.
TStatementWindow::TStatementWindow(const StatementWindowSide& side, QWidget* parent) : QDialog(parent), m_side(side) {
    setObjectName(side.objectName);
    setWindowTitle(side.caption);
    resize(760, 520);
    auto* lay = new QVBoxLayout(this);

    auto* top = new QHBoxLayout;
    edCode = new QLineEdit(this);
    edCode->setObjectName(side.codeName);
    edCode->setMaximumWidth(80);
    lName = new QLabel(this);
    lName->setObjectName(side.labelName);
    QFont bold = lName->font();
    bold.setBold(true);
    lName->setFont(bold);
    btnFind = FormButton(this, side.findName.toLatin1().constData(), QStringLiteral("..."));
    btnFind->setToolTip(side.pickCaption);
    m_picker = new PartyPicker(side.customer ? PartyKind::Customer : PartyKind::Supplier, this, edCode, lName, btnFind);
    m_picker->current = [this] { return IdParty; };
    // The rows on screen belong to the former party, so a new choice empties the grid until the
    // next display.
    m_picker->chosen = [this](qint64 id, const QString&) {
        IdParty = id;
        updateOk();
        clearGrid();
    };
    DateDeb = DateTextEdit(this, "DateDeb");
    DateFin = DateTextEdit(this, "DateFin");
    btnOk = FormButton(this, "btnOk", QStringLiteral("OK"));
    btnOk->setEnabled(false);
    btnVerse = FormButton(this, "btnVerse", QStringLiteral("Vers."));
    btnVerse->setEnabled(false);
    btnPrint = FormButton(this, "btnPrint", QStringLiteral("Imprimer"));
    top->addWidget(edCode);
    top->addWidget(btnFind);
    top->addWidget(lName, 1);
    top->addWidget(new QLabel(QStringLiteral("Du"), this));
    top->addWidget(DateDeb);
    top->addWidget(new QLabel(QStringLiteral("Au"), this));
    top->addWidget(DateFin);
    top->addWidget(btnOk);
    top->addWidget(btnVerse);
    top->addWidget(btnPrint);
    lay->addLayout(top);

    TListFrame::Config cfg;
    cfg.select =
        QStringLiteral("SELECT ID_FACT, NUM, DATE_SIT, TIME_SIT, TYPE_REC, LIBELLE, MT_DB, MT_CR, MT_SLD FROM ") +
        StatementTable().name;
    // takeShownRows puts rows handed over directly into this same order; the two have to change
    // together, or the screen and the work table would differ.
    cfg.orderBy = QStringLiteral("DATE_SIT, TIME_SIT, TYPE_REC, NUM");
    cfg.keyField = QStringLiteral("NUM");
    cfg.columns = {{QStringLiteral("DATE_SIT"), QStringLiteral("Date")},
                   {QStringLiteral("LIBELLE"), QStringLiteral("Libellé")},
                   {QStringLiteral("MT_DB"), QStringLiteral("Débit")},
                   {QStringLiteral("MT_CR"), QStringLiteral("Crédit")},
                   {QStringLiteral("MT_SLD"), QStringLiteral("Solde")}};
    cfg.alternateRowColor = std::nullopt;
    cfg.gridName = QStringLiteral("grdSit");
    // The rows shown are the last display's: a sort orders them as they are.
    cfg.sortHeldRows = true;
    grdSit = new TListFrame(DM() ? &DM()->NARDEX : nullptr, cfg, this);
    grdSit->setObjectName(QStringLiteral("grdSitFrame"));
    for (const char* f : {"MT_DB", "MT_CR", "MT_SLD"}) grdSit->model()->setDisplayGrouped(QLatin1String(f));
    // Debited rows on light grey, the opening row (no date) in bold.
    grdSit->rowColor = [this](int row) -> std::optional<QColor> {
        if (grdSit->value(row, QStringLiteral("MT_DB")).value<Money>() > Money(0)) return QColor(0xF5, 0xF5, 0xF5);
        return std::nullopt;
    };
    grdSit->rowFont = [this](int row) -> std::optional<QFont> {
        if (grdSit->value(row, QStringLiteral("DATE_SIT")).isNull()) {
            QFont f = grdSit->font();
            f.setBold(true);
            return f;
        }
        return std::nullopt;
    };
    // Follows the OK button, so the menu offers a display under the same conditions.
    mnShow = grdSit->addCommand(
        QStringLiteral("Show"), QStringLiteral("Afficher la situation"), 0, [this] { Display(); },
        [this] { return btnOk->isEnabled(); });
    mnFind = grdSit->addCommand(QStringLiteral("Find"), side.pickCaption, 0, [this] { PickParty(); });
    // For a customer the command follows the button; for a supplier it stays available even when
    // the button is disabled.
    mnVerse = grdSit->addCommand(
        QStringLiteral("Verse"), QStringLiteral("Versements"), 0, [this] { OpenPayments(); },
        [this] { return btnVerse->isEnabled() || !m_side.customer; });
    mnDetail = grdSit->addCommand(QStringLiteral("Detail"), side.detailCaption, TListFrame::NeedsRow,
                                  [this] { OpenDetail(); });
    mnPrintSit = grdSit->addCommand(QStringLiteral("PrintSit"), QStringLiteral("Imprimer la situation"), 0,
                                    [this] { Print(false); });
    mnPrintSit_D =
        grdSit->addCommand(QStringLiteral("PrintSit_D"), QStringLiteral("Imprimer la situation - avec le détail"), 0,
                           [this] { Print(true); });
    QAction* mnClose = grdSit->addCommand(QStringLiteral("Close"), QStringLiteral("Fermer"), 0, [this] { reject(); });
    grdSit->setOpenCommand(mnDetail);
    // Back from another window (a document's detail, the payments), the rows
    // stay those of the last display: nothing there rebuilds the statement.
    grdSit->onReturn = [] {};
    // A sort on a column orders the rows of the display, all brought in;
    // where they cannot be, it reads the work table.
    grdSit->holdAllRows = [this] { return holdAllRows(); };
    // Fills the work table before the sort, in case the sort has to read it. A display already
    // written costs nothing here.
    grdSit->beforeSort = [this] { writeShownRows(); };
    // These commands are reached through the menus and the window's own buttons, so the frame's
    // buttons for them are hidden.
    for (QAction* a : {mnShow, mnFind, mnVerse, mnDetail, mnPrintSit, mnPrintSit_D, mnClose}) grdSit->button(a)->hide();
    grdSit->finishButtonRow({});
    lay->addWidget(grdSit, 1);

    PopPrint = new QMenu(this);
    PopPrint->setObjectName(QStringLiteral("PopPrint"));
    PopPrint->addAction(mnPrintSit);
    PopPrint->addAction(mnPrintSit_D);
    btnPrint->setMenu(PopPrint);

    auto* totals = new QHBoxLayout;
    auto label = [this](const char* name) {
        auto* l = new QLabel(QStringLiteral("0.00"), this);
        l->setObjectName(QString::fromLatin1(name));
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setMinimumWidth(110);
        return l;
    };
    lDB = label("lDB");
    lCr = label("lCr");
    lSolde = label("lSolde");
    lSoldde = label("lSoldde");
    lSoldde->setText(QString());
    // This second closing balance exists for customers alone; showTotals leaves it untouched for
    // suppliers.
    lSoldde->setVisible(side.customer);
    totals->addWidget(lSoldde);
    totals->addStretch();
    totals->addWidget(lDB);
    totals->addWidget(lCr);
    totals->addWidget(lSolde);
    lay->addLayout(totals);

    connect(btnOk, &QPushButton::clicked, this, [this] { RunAction([this] { Display(); }); });
    connect(btnVerse, &QPushButton::clicked, this, [this] { RunAction([this] { OpenPayments(); }); });
    connect(DateDeb, &QLineEdit::textChanged, this, [this] { updateOk(); });
    connect(DateFin, &QLineEdit::textChanged, this, [this] { updateOk(); });

    // The remembered statement.
    if (!WC().DossierSettingsDir.isEmpty()) {
        const IniFile ini(DossierIniFile());
        DateDeb->setText(ini.ReadString(side.section, QStringLiteral("DEB")).trimmed());
        DateFin->setText(ini.ReadString(side.section, QStringLiteral("FIN")).trimmed());
        edCode->setText(ini.ReadString(side.section, side.codeKey));
        lName->setText(ini.ReadString(side.section, side.nameKey));
    }
    // The remembered code is the party's id as text: 125 gives party 125, while ABC gives -1,
    // which keeps OK disabled.
    IdParty = IsNumber(edCode->text().trimmed()) ? edCode->text().trimmed().toLongLong() : -1;
    // The remembered dates may come from another exercise, which a display would refuse, so they
    // are fitted to the current one before being shown.
    const KeptPeriodTexts period =
        KeptPeriodInYear(DateDeb->text(), DateFin->text(), WC().ExerciseYear, SessionToday());
    DateDeb->setText(period.from);
    DateFin->setText(period.to);
    clearGrid();
}

// Tells a background read still running to stop at its next row instead of going to the end for
// nobody.
TStatementWindow::~TStatementWindow() { dropHeldRows(); }

TfrmSitClient::TfrmSitClient(QWidget* parent) : TStatementWindow(CustomerStatementWindow(), parent) {}
TfrmSitFour::TfrmSitFour(QWidget* parent) : TStatementWindow(SupplierStatementWindow(), parent) {}

void TStatementWindow::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (!m_prepared) RunAction([this] { Prepare(); });
}

void TStatementWindow::Prepare() {
    m_prepared = true;
    m_canWrite = DM()->CanWrite(m_side.right, WC().CurrentUserId);
    updateOk();
    // Opened from the payment list, the window does not offer that list again. A customer window
    // also needs the right to read it.
    bool verse = !FromPaymentList;
    if (!m_side.paymentsRight.isEmpty()) verse = verse && DM()->CanRead(m_side.paymentsRight, WC().CurrentUserId);
    btnVerse->setEnabled(verse);
    grdSit->statusPanel(QStringLiteral("pnlUser"))->setText(WC().CurrentUserName);
    grdSit->statusPanel(QStringLiteral("pnlYear"))->setText(QString::number(WC().ExerciseYear));
    // After the button's state is settled, because the payments command looks at it.
    grdSit->updateCommands();
    // The right and the OK button are tested here, so an automatic display that is not possible is
    // skipped silently instead of opening with a refusal.
    if (DisplayAtOpening && m_canWrite && btnOk->isEnabled()) Display();
}

void TStatementWindow::updateOk() {
    // The dates need only be filled in at this point; whether they are valid dates is checked at
    // the display.
    btnOk->setEnabled(IdParty != -1 && !DateDeb->text().isEmpty() && !DateFin->text().isEmpty());
    grdSit->updateCommands();
}

void TStatementWindow::clearGrid() {
    // The grid shows nothing until the next display.
    grdSit->setFilterTerms({{QStringLiteral("1=0"), {}}});
    // Without a data module the grid has no connection, and the filter waits for a later read.
    if (DM()) grdSit->refresh();
}

void TStatementWindow::PickParty() { m_picker->Pick(); }

bool TStatementWindow::checkPeriod(bool checkYear) {
    // A year of 0 stands for no year check.
    const PeriodFault f = CheckPeriod(DateDeb->text(), DateFin->text(), checkYear ? WC().ExerciseYear : 0);
    if (f == PeriodFault::None) return true;
    InfoBox(PeriodFaultMessage(f));
    // A bad end date puts the cursor on the end; the other faults, such as a period outside the
    // year, put it on the start.
    QLineEdit* focus = f == PeriodFault::BadEnd ? DateFin : DateDeb;
    focus->setFocus();
    focus->selectAll();
    return false;
}

// Returns false when the period is refused and throws when reading fails. What the former display
// left in the background is dropped first; m_last and m_rowsToWrite describe the new one only
// after the grid has accepted its rows.
bool TStatementWindow::BuildStatement() {
    if (!checkPeriod(true)) return false;
    BusyCursor busy;
    const StatementRules rules =
        m_side.customer ? CustomerStatementRules(WC().DocNumberFormat == 1) : SupplierStatementRules();
    const QDate from = ReadDateText(DateDeb->text()), to = ReadDateText(DateFin->text());
    // Numbers the display so that late totals can be recognised. If display 5 starts while the
    // totals of 4 are still being read, they come back with asked 4 against a counter of 5 and are
    // ignored.
    const int asked = ++m_totalsAsked;
    m_totalsPending = false;
    m_scrolled.reset();
    dropHeldRows();
    // The grid takes the rows as the engine computes them; the work table
    // gets them when the print reads it (writeShownRows). A customer with
    // many tickets gets his rows in the order shown as the grid scrolls, the
    // totals from the background, and every row from the background as well
    // for a sort.
    StatementBlock block(DM()->NARDEX, rules, IdParty, from, to, WC().ExerciseYear);
    // Decides between the two ways of reading. Below the threshold all the rows are read now, then
    // put in order and summed by takeShownRows; above it they come from the engine in screen
    // order, since rows not yet read cannot be reordered here.
    const bool asScrolled = block.manyTickets(DM()->NARDEX, ReadAsScrolledFrom);
    auto rows = std::make_unique<fb::Query>(DM()->NARDEX, asScrolled ? block.screenSql() : block.sql());
    // Both statements take the same parameters, so one bind serves either choice.
    block.bind(*rows);
    rows->Open();
    Statement st;
    st.opening = block.opening;
    try {
        if (asScrolled)
            grdSit->showRows(std::move(rows), {}, false);
        else
            grdSit->showRows(std::move(rows), [&](UQueryModel& m) { takeShownRows(m, st.debit, st.credit); });
        // Sorted on a column by the user: the new rows in that order.
        if (!grdSit->sortField().isEmpty() && !grdSit->sortHeld()) throw fb::Error(grdSit->model()->lastError());
    } catch (...) {
        // The rows read before the failure are no statement: the grid shows nothing.
        m_rowsToWrite = false;
        btnPrint->setEnabled(false);
        // Emptying the grid may fail for the same reason as the read. That second error is
        // swallowed so that the first one is thrown on.
        try {
            clearGrid();
        } catch (const fb::Error&) {}
        throw;
    }
    // In the scrolled case debit and credit have not been summed yet; m_totalsPending, set below,
    // keeps them off the screen.
    m_last = st;
    m_rowsToWrite = true;
    if (asScrolled) {
        // A copy of this display's own query and parameters: if the user changes the dates
        // afterwards, the work table is still filled with the statement shown.
        m_scrolled = block;
        m_totalsPending = true;
        if (!m_totals) m_totals = std::make_unique<fb::BackgroundWork>(this);
        const QString sql = block.totalsSql();
        // The totals are read on another connection, so the grid can go on fetching from its open
        // query meanwhile. The job works on copies and touches no member of the window; the second
        // function takes the figures into m_last.
        m_totals->startSoon(
            DM()->NARDEX.Database(), WC().DbUser, WC().DbPassword,
            [sql, block](fb::Connection& c) {
                fb::Query q(c, sql);
                block.bind(q);
                q.Open();
                return QVariant(QVariantList{QVariant::fromValue(q.FieldByIndex(0).AsDecimal()),
                                             QVariant::fromValue(q.FieldByIndex(1).AsDecimal())});
            },
            [this, asked](const QVariant& result, const QString& error) {
                if (asked != m_totalsAsked || !m_totalsPending) return; // a newer display, or summed here
                if (!error.isEmpty()) {
                    // The rows themselves give the totals.
                    RunAction([this] { totalsOfShownRows(); });
                    return;
                }
                // Debit first, then credit, as the job packed them.
                const QVariantList figures = result.toList();
                m_last.debit = figures.value(0).value<Money>();
                m_last.credit = figures.value(1).value<Money>();
                m_totalsPending = false;
                showTotals();
            });
        // When the first rows already reach the end, there is nothing to read in the background.
        if (!grdSit->model()->atEnd()) {
            // The same rows read to their end on a connection of their own:
            // the grid takes them when it reads further once they are there.
            auto held = std::make_shared<HeldStatementRows>();
            // The window, the grid's source and the job each hold the state, so it lives until the
            // last of them lets go.
            m_held = held;
            // False means not ready yet. Once the job is over, the rows are moved out, not copied,
            // so they can be taken a single time; after an error the list is left untouched.
            grdSit->model()->setHeldRowsSource([held](std::vector<QByteArray>& all) {
                const std::lock_guard<std::mutex> l(held->lock);
                if (!held->done) return false;
                if (held->error.isEmpty()) all = std::move(held->rows);
                return true;
            });
            if (!m_rowsWork) m_rowsWork = std::make_unique<fb::BackgroundWork>(this);
            // The completion function is empty because the rows travel through the shared state,
            // where the grid finds them.
            m_rowsWork->startSoon(DM()->NARDEX.Database(), WC().DbUser, WC().DbPassword,
                                  readHeldRows(block.screenSql(), block, held), [](const QVariant&, const QString&) {});
        }
    }
    return true;
}

// Brings in the rows not read yet so that a sort covers the whole statement. A background read
// under way is waited for, since starting over would take longer; one not begun is called off.
bool TStatementWindow::holdAllRows() {
    UQueryModel* m = grdSit->model();
    if (m->atEnd()) return true;
    BusyCursor busy;
    // The local pointer keeps the mutex alive: dropHeldRows below releases the window's and the
    // grid's pointers while the lock is still held.
    if (const std::shared_ptr<HeldStatementRows> held = m_held) {
        // Read in the background: its end is near, the grid takes its rows.
        std::unique_lock<std::mutex> l(held->lock);
        // The lock is held during this test, so a job that has not started cannot start in
        // between; it finds dropped set when its turn comes and leaves.
        if (held->started)
            held->ready.wait(l, [&] { return held->done; });
        else
            dropHeldRows(); // not begun: the rows are read here
    }
    // Reached after the lock is released. The grid's source takes the same mutex, and calling this
    // with the lock held would block the window on itself.
    if (!m->fetchAll()) throw fb::Error(m->lastError());
    return true;
}

void TStatementWindow::dropHeldRows() {
    if (!m_held) return;
    // Set before the pointer is released, as the job sees it through its own copy.
    m_held->dropped = true;
    m_held.reset();
    // Without this the grid could still take rows of a display that is no longer on screen.
    grdSit->model()->setHeldRowsSource({});
}

void TStatementWindow::showTotals() {
    // Shown in place of the figures while they are being read, so zeros are not mistaken for
    // totals.
    const QString pending = QStringLiteral("calcul en cours...");
    lDB->setText(m_totalsPending ? pending : FormatCurrency(m_last.debit).trimmed());
    lCr->setText(m_totalsPending ? pending : FormatCurrency(m_last.credit).trimmed());
    lSolde->setText(m_totalsPending ? pending : FormatCurrency(m_last.closing()).trimmed());
    if (m_side.customer) lSoldde->setText(m_totalsPending ? pending : FormatCurrency(m_last.closing()));
}

// Gets the totals from the rows themselves, when the background failed or the print cannot wait
// for it. Does nothing once the totals are known.
void TStatementWindow::totalsOfShownRows() {
    if (!m_totalsPending) return;
    UQueryModel* m = grdSit->model();
    if (!m->fetchAll()) throw fb::Error(m->lastError());
    // sumShownRows adds to what it is given, so the sums restart from zero.
    m_last.debit = Money();
    m_last.credit = Money();
    sumShownRows(*m, m_last.debit, m_last.credit);
    // Also makes the background's answer, should it still arrive, be ignored.
    m_totalsPending = false;
    showTotals();
}

void TStatementWindow::writeShownRows() {
    // One display is written once: a print after a sort, or a second print, finds the table ready.
    if (!m_rowsToWrite) return;
    if (m_scrolled) {
        // Most rows are not read yet: the engine writes the statement of the
        // display into the table itself, and gives its totals.
        const Statement written = FillStatementTableBy(DM()->NARDEX, *m_scrolled);
        // Cleared after the fill has succeeded, so that a failed one is tried again at the next
        // print or sort.
        m_rowsToWrite = false;
        // These totals come from the same fill as the rows, so the closing balance agrees with the
        // printed lines even if the background has not answered.
        m_last.debit = written.debit;
        m_last.credit = written.credit;
        if (m_totalsPending) {
            m_totalsPending = false;
            showTotals();
        }
        return;
    }
    // The grid's values as they are (a payment without a label stays
    // without), in the table's columns, which are the grid's.
    const UQueryModel* m = grdSit->model();
    std::vector<int> columns;
    // Finds each table column in the grid by name, so the order of the columns in the SELECT does
    // not matter.
    for (const QString& name : StatementTable().columnNames()) columns.push_back(m->fieldIndex(name));
    const int n = m->rowCount();
    FillOptions o;
    o.message = QStringLiteral("Calcul en cours, patientez ...");
    o.quiet = n < 2000; // a short statement shows no window
    o.donePauseMs = 0;
    o.parent = this;
    FillWorkTable(DM()->NARDEX, StatementTable(), o, [&](WorkTableFill& f) {
        QVariantList values(qsizetype(columns.size()));
        for (int r = 0; r < n; ++r) {
            for (size_t c = 0; c < columns.size(); ++c) values[qsizetype(c)] = m->cell(r, columns[c]);
            f.add(values);
        }
    });
    // Set here and not before the fill, so an interrupted write is not taken for a complete one.
    m_rowsToWrite = false;
}

// Counts the rows the model holds at this moment. On a grid still scrolling that is a part of the
// statement, which is why totalsOfShownRows fetches the rest first.
void TStatementWindow::sumShownRows(const UQueryModel& model, Money& debit, Money& credit) {
    const int db = model.fieldIndex(QStringLiteral("MT_DB")), cr = model.fieldIndex(QStringLiteral("MT_CR"));
    for (int r = 0, n = model.rowCount(); r < n; ++r) {
        debit += model.peek(r, db).value<Money>();
        credit += model.peek(r, cr).value<Money>();
    }
}

// Merges rows without a time into the timed ones. Say the engine gives 0 opening, 1 on the 5th and
// 2 on the 12th without time, then 3 on the 3rd and 4 on the 12th with one. Then first is 1 and
// timed is 3; row 3 goes first, the 12th of row 4 lets 1 and 2 in ahead of it, and the order is 0,
// 3, 1, 2, 4.
void TStatementWindow::takeShownRows(UQueryModel& model, Money& debit, Money& credit) {
    UQueryModel* const m = &model;
    const int date = m->fieldIndex(QStringLiteral("DATE_SIT")), time = m->fieldIndex(QStringLiteral("TIME_SIT"));
    const int type = m->fieldIndex(QStringLiteral("TYPE_REC"));
    const int n = m->rowCount();
    sumShownRows(model, debit, credit);
    // The engine hands the rows in the order of the running balance: first
    // the opening row (the one row without a date) and every dated row
    // without a time (by type, then id: the order of their numbers), then
    // the rows with a time, by date, time, type and number. The grid shows every row at its date, as
    // the print reads the work table: by date, time, type and number, a row
    // without a time first in its day.
    const int first = n > 0 && !m->peek(0, date).isValid() ? 1 : 0;
    // Ends as the index of the first row with a time, or n when there is none.
    int timed = first;
    while (timed < n && !m->peek(timed, time).isValid()) ++timed;
    // No dated row lacks a time, so the engine's order is already the one to show.
    if (timed == first) return;
    const auto day = [&](int r) { return m->peek(r, date).toDate().toJulianDay(); };
    struct Untimed {
        qint64 day;
        QString type;
        int row;
    };
    std::vector<Untimed> untimed;
    untimed.reserve(size_t(timed - first));
    for (int r = first; r < timed; ++r) untimed.push_back({day(r), m->peek(r, type).toString(), r});
    // Of one day and type, the rows keep the engine's order, which is their numbers'.
    std::stable_sort(untimed.begin(), untimed.end(), [](const Untimed& a, const Untimed& b) {
        // The engine sorts these rows by type first; the day has to lead here because the merge
        // walks through the days in ascending order.
        return a.day != b.day ? a.day < b.day : a.type < b.type;
    });
    std::vector<int> order;
    order.reserve(size_t(n));
    for (int r = 0; r < first; ++r) order.push_back(r);
    auto u = untimed.cbegin();
    for (int r = timed; r < n; ++r) {
        const qint64 d = day(r);
        // With <= instead of <, a row without a time comes before the timed rows of its own day.
        for (; u != untimed.cend() && u->day <= d; ++u) order.push_back(u->row);
        order.push_back(r);
    }
    // Rows without a time dated after the last timed row, or all of them when there is no timed
    // row.
    for (; u != untimed.cend(); ++u) order.push_back(u->row);
    // By now order holds each index from 0 to n-1 once: the opening row, the untimed rows and the
    // timed ones.
    m->reorderRows(order);
}

void TStatementWindow::Display() {
    if (!m_canWrite) DenyWrite();
    if (IdParty == -1) return;
    if (!BuildStatement()) return;
    // After BuildStatement, which decides whether the figures or the waiting text should be shown.
    showTotals();
    btnPrint->setEnabled(grdSit->rowCount() > 0);
    // Leaves the keyboard in the rows, ready to scroll.
    if (TDBGrid* g = grdSit->grid()) g->setFocus();
}

void TStatementWindow::OpenPayments() {
    const QString code = edCode->text().trimmed();
    // The list is opened for the code in the field; a text that is no number opens nothing.
    if (!IsNumber(code)) return;
    OpenPaymentList(m_side.customer, this, code.toLongLong(), lName->text(), true);
}

void TStatementWindow::OpenDetail() {
    const qint64 id = grdSit->currentValue(QStringLiteral("ID_FACT")).toLongLong();
    // A row without a document id, such as one that stands for no document, opens nothing.
    if (id <= 0) return;
    // A document row opens its document, a till ticket's row the ticket; a
    // financial credit note's payment row, the credit note.
    const QString type = grdSit->currentValue(QStringLiteral("TYPE_REC")).toString().trimmed();
    // T leads to the tickets and F to the side's documents; other types fall to the credit notes.
    // A customer's F row thus opens in FENT, a supplier's in FENT_H.
    const QString table = type == QLatin1String("T") ? QStringLiteral("FENT_CS")
        : type == QLatin1String("F")                 ? m_side.docsTable
                                                     : m_side.creditsTable;
    OpenDocumentOf(table, this, id);
}

void TStatementWindow::Print(bool withDetail) {
    // Whether the read right is enough or the write right is needed depends on the side.
    if (m_side.printNeedsWrite ? !m_canWrite : !DM()->CanRead(m_side.right, WC().CurrentUserId)) DenyWrite();
    if (!checkPeriod(m_side.printChecksYear)) return;
    // The print reads the work table: the rows of the last display go there
    // first, and it closes on their balance.
    writeShownRows();
    // After the write, which in the scrolled case has already brought the totals; the rows are
    // fetched and summed here only if they are still missing.
    totalsOfShownRows();
    // The supplier report is held as a customer report, so the settings below serve both.
    std::unique_ptr<TfrmRptSitClient> rpt;
    if (m_side.customer)
        rpt = std::make_unique<TfrmRptSitClient>();
    else
        rpt = std::make_unique<TfrmRptSitFour>();
    rpt->LastDisplay = true;
    rpt->WithDetail = withDetail;
    // The balance comes from the display's own totals, not from a new sum over the table.
    rpt->ClosingBalance = m_last.closing();
    rpt->IdParty = IdParty;
    rpt->DateD = ReadDateText(DateDeb->text());
    rpt->DateF = ReadDateText(DateFin->text());
    rpt->PartyCaption = m_side.partyCaption + edCode->text() + QStringLiteral(" - ") + lName->text();
    RunListing(*rpt, this);
}

void TStatementWindow::SaveSettings() {
    // Without a settings folder there is nowhere to remember the statement, and nothing is
    // written.
    if (WC().DossierSettingsDir.isEmpty()) return;
    IniFile ini(DossierIniFile());
    ini.WriteString(m_side.section, QStringLiteral("DEB"), DateDeb->text());
    ini.WriteString(m_side.section, QStringLiteral("FIN"), DateFin->text());
    ini.WriteString(m_side.section, m_side.codeKey, edCode->text());
    ini.WriteString(m_side.section, m_side.nameKey, lName->text());
}

// Accepting and rejecting a QDialog both end here, so the period and party are remembered
// whichever way the window closes. The flag keeps a second call from writing them again.
void TStatementWindow::done(int r) {
    if (!m_saved) {
        m_saved = true;
        SaveSettings();
    }
    QDialog::done(r);
}

void TStatementWindow::resizeEvent(QResizeEvent* e) {
    QDialog::resizeEvent(e);
    if (TDBGrid* g = grdSit->grid()) {
        const int col = g->columnOfField(QStringLiteral("LIBELLE"));
        // The label column takes the width the others leave: 270 in a window 760 wide. At 600 only
        // 110 would remain, so the minimum of 120 applies.
        if (col >= 0) g->setColumnWidth(col, std::max(120, width() - 490));
    }
}

void OpenStatement(bool customer, QWidget* parent, qint64 id, const QString& name, bool fromPaymentList) {
    std::unique_ptr<TStatementWindow> w;
    if (customer)
        w = std::make_unique<TfrmSitClient>(parent);
    else
        w = std::make_unique<TfrmSitFour>(parent);
    // An id of -1 leaves the remembered statement in place. A given party replaces the one the
    // constructor restored, keeps the remembered period and is displayed at once.
    if (id != -1) {
        w->IdParty = id;
        w->edCode->setText(QString::number(id));
        w->lName->setText(name);
        w->DisplayAtOpening = true;
    }
    // Set before the window shows, since Prepare reads it for the payments button.
    w->FromPaymentList = fromPaymentList;
    ShowModal(w.get());
}
