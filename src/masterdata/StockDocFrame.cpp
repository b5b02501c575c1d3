/*
 * Provides the common dialog for stock documents, made of a numbered and dated header and a grid
 * of lines, with the date, calendar and shortcut helpers it needs. The derived window builds
 * itself through the add functions and supplies its tables, line handling and display; Prepare
 * then runs at the first showing. Saving passes through the steps, checks and write callback that
 * wireRecord gives to the record frame. IdFact is the document shown, or -1 for none, while
 * m_savedNumber and m_savedId carry the result of the write to onSaved.
 */
#include "masterdata/StockDocFrame.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/UCalendar.h"
#include "core/UDM.h"
#include "core/USession.h"
#include "core/WorkingContext.h"
#include "core/global.h"
#include "fb/Query.h"
#include "platform/SafeFiles.h"
#include "ui/Modal.h"
#include "ui/UFormHelpers.h"
#include "ui/UMsgBox.h"
#include "ui/URecordFrame.h"
#include "ui/UEditHelpers.h"

// A calendar already visible is left alone, so pressing the key again does not pile up windows.
void ShowCalendarOnce(QWidget* parent) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<TfrmCalendar*>(w) && w->isVisible()) return;
    auto* cal = new TfrmCalendar(parent);
    // The window outlives this function and nobody keeps its pointer, so closing it has to free
    // it.
    cal->setAttribute(Qt::WA_DeleteOnClose);
    cal->setModal(false);
    cal->show();
}

void AddStockWindowKeys(QWidget* window) {
    auto* calc = new QAction(window);
    calc->setShortcut(QKeySequence(Qt::Key_F5));
    window->addAction(calc);
    QObject::connect(calc, &QAction::triggered, window, [] { RunCalculator(); });
    auto* calendar = new QAction(window);
    calendar->setShortcut(QKeySequence(Qt::Key_F6));
    window->addAction(calendar);
    QObject::connect(calendar, &QAction::triggered, window, [window] { ShowCalendarOnce(window); });
}

// Text that is not a real day in this form, such as 31/02/2024, gives an invalid QDate, which
// callers must test for.
QDate ParseStockDate(const QString& text) { return QDate::fromString(text.trimmed(), QStringLiteral("dd/MM/yyyy")); }

// The calendar opens on the field's date when that can be read, and the field changes only on
// acceptance. `parent` is also the context of the connection, which ends with it.
void ConnectCalendarButton(QPushButton* button, QLineEdit* date, QWidget* parent) {
    QObject::connect(button, &QPushButton::clicked, parent, [date, parent] {
        TfrmCalendar cal(parent);
        const QDate d = ParseStockDate(date->text());
        if (d.isValid()) cal.myCalend->setSelectedDate(d);
        if (ShowModal(&cal) == QDialog::Accepted) date->setText(FormatDate(cal.myCalend->selectedDate()));
    });
}

void AddDateRow(QFormLayout* form, QWidget* panel, QLineEdit*& date, QPushButton*& button) {
    date = new QLineEdit(panel);
    date->setObjectName(QStringLiteral("edDate"));
    DigitsBecomeDate(date);
    button = FormButton(panel, "btnCalendar", QStringLiteral("..."));
    auto* row = new QHBoxLayout;
    row->addWidget(date);
    row->addWidget(button);
    row->addStretch(1);
    form->addRow(QStringLiteral("Date : "), row);
    // window() is read now, so the panel must already sit in its dialog; a panel without a parent
    // would count as its own window.
    ConnectCalendarButton(button, date, panel->window());
}

// Only the empty layout is made here. The panels stand in the order in which the derived window
// calls the add functions.
TStockDocFrame::TStockDocFrame(const StockDocTraits& traits, QWidget* parent) : QDialog(parent), m_traits(traits) {
    m_lay = new QVBoxLayout(this);
}

TStockDocFrame::~TStockDocFrame() = default;

// Needs the record frame, so it may be called only after addRecordButtons.
QString TStockDocFrame::State() const { return Record->stateCode(); }

void TStockDocFrame::requireWrite() {
    if (!m_canWrite) DenyWrite();
}

// Returns the form so that the derived window can add its own rows below the number and the date.
QFormLayout* TStockDocFrame::addHeaderPanel() {
    pnlHeader = new QWidget(this);
    pnlHeader->setObjectName(QStringLiteral("pnlHeader"));
    auto* form = new QFormLayout(pnlHeader);
    edNoFact = new QLineEdit(pnlHeader);
    edNoFact->setObjectName(QStringLiteral("edNoFact"));
    edNoFact->setMaxLength(m_traits.numberMaxLength);
    form->addRow(QStringLiteral("N° : "), edNoFact);
    AddDateRow(form, pnlHeader, edDate, btnCalendar);
    m_lay->addWidget(pnlHeader);
    return form;
}

// addHeaderPanel has to be called first, because wireRecord hands edDate to the date checks. The
// button row is returned for further buttons.
QHBoxLayout* TStockDocFrame::addRecordButtons(const QString& priorTip, const QString& nextTip) {
    Record = new TRecordFrame(this);
    QHBoxLayout* buttons = Record->buttonRowWithBrowse(btnPrior, btnNext);
    btnPrior->setToolTip(priorTip);
    btnNext->setToolTip(nextTip);
    m_lay->addLayout(buttons);
    onClick(btnPrior, [this] { browse(-1); });
    onClick(btnNext, [this] { browse(1); });
    wireRecord();
    return buttons;
}

// Creates the popup menu as well, so addPopupEntry must come after it.
void TStockDocFrame::addLineGrid(const QStringList& headers) {
    grdLines = ListGrid(this, "grdLines", headers);
    grdLines->setContextMenuPolicy(Qt::CustomContextMenu);
    m_lay->addWidget(grdLines, 1);
    popup = new QMenu(this);
    // The position arrives in the coordinates of the viewport, not of the grid; mapping it from
    // the grid would shift the menu by the size of the headers.
    connect(grdLines, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { popup->popup(grdLines->viewport()->mapToGlobal(p)); });
}

void TStockDocFrame::onClick(QPushButton* b, std::function<void()> f) {
    connect(b, &QPushButton::clicked, this, [f] { RunAction(f); });
}

// The entry clicks the button and does not call its code directly, so mouse, menu and key share
// one path, and a disabled button blocks them all.
QAction* TStockDocFrame::addPopupEntry(const char* name, const QString& caption, QPushButton* b,
                                       const QKeySequence& key) {
    QAction* a = popup->addAction(caption);
    a->setObjectName(QLatin1String(name));
    if (!key.isEmpty()) {
        a->setShortcut(key);
        a->setShortcutContext(Qt::WindowShortcut);
        // Added to the dialog too, so that the key works while the popup is closed.
        addAction(a);
    }
    connect(a, &QAction::triggered, b, [b] {
        if (b->isEnabled()) b->click();
    });
    return a;
}

// The same path as addPopupEntry, for a button that has a key but no menu entry.
void TStockDocFrame::addButtonKey(const char* name, const QKeySequence& key, QPushButton* b) {
    auto* a = new QAction(this);
    a->setObjectName(QLatin1String(name));
    a->setShortcut(key);
    addAction(a);
    connect(a, &QAction::triggered, b, [b] {
        if (b->isEnabled()) b->click();
    });
}

// The query must take :ID_FACT and return NOFACT and DFACT. It is left open on the row, so the
// caller can read further columns after true. With no row the header is emptied and IdFact becomes
// -1, so no action can reach the former document.
bool TStockDocFrame::openHeader(fb::Query& q, qint64 id) {
    grdLines->setRowCount(0);
    q.ParamByName(QStringLiteral("ID_FACT")).AsInteger(id);
    q.Open();
    if (q.Eof()) {
        IdFact = -1;
        edNoFact->clear();
        edDate->clear();
        return false;
    }
    IdFact = id;
    edNoFact->setText(q.FieldByName(QStringLiteral("NOFACT")).AsString().trimmed());
    edDate->setText(FormatDate(q.FieldByName(QStringLiteral("DFACT")).AsDate()));
    return true;
}

// The steps are added in the order they build on one another: a number is present, it is padded
// and free, the date can be read, the date lies in the working year.
void TStockDocFrame::wireRecord() {
    Record->canWrite = [this] { return m_canWrite; };
    Record->hasRecord = [this] { return IdFact > 0; };
    Record->onNew = [this] {
        grdLines->setRowCount(0);
        IdFact = -1;
        // Remembered so that the later steps can tell an untouched proposal from a number the user
        // typed.
        m_proposed = NextNumber();
        edNoFact->setText(m_proposed);
        edDate->setText(FormatDate(SessionToday()));
        clearForNew();
    };
    Record->onEdit = [this] { edDate->setFocus(); };
    // onNew has set IdFact to -1, so cancelling a new document calls showDocument with -1; the
    // derived window must accept that.
    Record->onCancel = [this] { showDocument(IdFact); };
    Record->onDelete = [this] { deleteDocument(); };
    Record->onStateChanged = [this](RecordState s) {
        const bool editing = s != RecordState::Browse;
        SetPanelEditable(pnlHeader, editing);
        pnlHeader->setEnabled(editing);
        headerStateChanged(s);
        UpdateButtons();
    };
    Record->addStep([this] {
        edNoFact->setText(edNoFact->text().trimmed());
        if (!edNoFact->text().isEmpty()) return true;
        InfoBox(m_traits.numberMissing);
        edNoFact->setFocus();
        return false;
    });
    Record->addStep([this] {
        // Padding comes before the comparisons: at a width of 6, a typed 42 becomes 000042, the
        // form in which numbers are stored and proposed.
        edNoFact->setText(PadLeft(edNoFact->text(), QStringLiteral("0"), m_traits.numberWidth));
        // The untouched proposal is not refused: the save takes the next free
        // number when another workstation stored this one meanwhile.
        if (Record->state() == RecordState::Insert && edNoFact->text() == m_proposed) return true;
        fb::Query q(
            DM()->NARDEX,
            QStringLiteral("SELECT COUNT(*) FROM %1 WHERE NOFACT=:NOFACT AND ID_FACT<>:ID_FACT").arg(headerTable()));
        q.ParamByName(QStringLiteral("NOFACT")).AsString(edNoFact->text());
        // An edited document leaves itself out, or its unchanged number would count as taken. A
        // new one passes -1, which excludes no stored document.
        q.ParamByName(QStringLiteral("ID_FACT")).AsInteger(Record->state() == RecordState::Edit ? IdFact : -1);
        q.Open();
        if (q.FieldByIndex(0).AsInteger() == 0) return true;
        InfoBox(m_traits.numberTaken);
        edNoFact->setFocus();
        return false;
    });
    Record->addCheck([this] { return ParseStockDate(edDate->text()).isValid(); }, m_traits.dateInvalid, edDate,
                     m_traits.dateBoxType);
    // With 2024 as the working year, 31/12/2024 passes and 01/01/2025 is refused.
    Record->addCheck([this] { return ParseStockDate(edDate->text()).year() == WC().ExerciseYear; },
                     m_traits.dateOutsideYear, edDate, m_traits.dateBoxType);
    // Another workstation saving a document (its number, the stock its lines
    // move) may hold a row this step needs: the step is run again.
    Record->writeStep = [](const std::function<void()>& w) { return DM()->WriteStepRetried(w); };
    // May run several times for one save, so the values are rebuilt at each run and the outcome
    // goes to members, not to the fields on screen.
    Record->write = [this] {
        QVariantMap v;
        v.insert(QStringLiteral("DFACT"), ParseStockDate(edDate->text()));
        // Time, day and user are stamped on an edit too, not only at creation.
        v.insert(QStringLiteral("HFACT"), WholeSeconds(QTime::currentTime()));
        v.insert(QStringLiteral("DATEM"), SessionToday());
        v.insert(QStringLiteral("USERID"), WC().CurrentUserName);
        // Lets the derived window add its own columns. In the update below, each key serves both
        // as column name and as parameter name.
        headerValues(v);
        if (Record->state() == RecordState::Insert) {
            const qint64 id = DM()->GenId(generatorName());
            v.insert(QStringLiteral("ID_FACT"), id);
            // The number is taken inside the step: a proposal another workstation
            // took meanwhile moves on, a typed number already used is refused.
            const QString typed = edNoFact->text();
            const QString stored = DM()->InsertNumberedHeader(headerTable(), v, typed, typed != m_proposed,
                                                              m_traits.numberWidth, m_traits.numberTaken);
            // An empty result means that no number was obtained; the exception leaves the step
            // before the saved number and id are set.
            if (stored.isEmpty()) throw SilentAbort{};
            // Shown once saved: a step run again reads the number as typed.
            m_savedNumber = stored;
            m_savedId = id;
            StopPoint("stock-document-header-written");
            return;
        }
        // NOFACT stays out of the map because the insert passes it separately, so the update has
        // to add it by hand. A key such as DFACT becomes DFACT=:DFACT.
        QStringList sets{QStringLiteral("NOFACT=:NOFACT")};
        for (auto it = v.begin(); it != v.end(); ++it) sets << it.key() + QStringLiteral("=:") + it.key();
        fb::Query q(DM()->NARDEX,
                    QStringLiteral("UPDATE %1 SET %2 WHERE ID_FACT=:ID_FACT")
                        .arg(headerTable(), sets.join(QStringLiteral(", "))));
        q.ParamByName(QStringLiteral("NOFACT")).AsString(edNoFact->text());
        for (auto it = v.begin(); it != v.end(); ++it) q.ParamByName(it.key()).AsVariant(it.value());
        q.ParamByName(QStringLiteral("ID_FACT")).AsInteger(IdFact);
        q.ExecSQL();
        m_savedNumber = edNoFact->text();
        m_savedId = IdFact;
    };
    Record->onSaved = [this] {
        // A workstation that ends here leaves the saved header without lines,
        // kept as any document saved before its first line.
        StopPoint("stock-document-header-saved");
        // The stored number can differ from the one on screen, so the field is corrected before
        // the derived window is given the id.
        edNoFact->setText(m_savedNumber);
        documentSaved(m_savedId);
    };
}

// A 7 at a width of 6 gives 000007. This is only a proposal; the number is settled when the header
// is written.
QString TStockDocFrame::NextNumber() {
    return PadLeft(QString::number(DM()->NextDocNumber(headerTable())), QStringLiteral("0"), m_traits.numberWidth);
}

// Runs once, however often the window is shown again. It relies on functions of the derived
// window, which the base constructor could not reach.
void TStockDocFrame::Prepare() {
    if (m_prepared) return;
    // Set before the work, so that a further show event during prepareDocument does not start it
    // again.
    m_prepared = true;
    // Known before prepareDocument and newRecord, since the record frame asks for it through
    // canWrite.
    m_canWrite = DM()->CanWrite(writeRight(), WC().CurrentUserId);
    prepareDocument();
    if (StartNew) Record->newRecord();
}

void TStockDocFrame::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    RunAction([this] { Prepare(); });
}

// Does nothing while the header is being edited, without a stored document or while the lines are
// busy. The row is taken before the question and stays the one deleted.
void TStockDocFrame::deleteSelectedLine() {
    if (Record->state() != RecordState::Browse || IdFact < 1 || !linesIdle()) return;
    requireWrite();
    const int r = grdLines->currentRow();
    if (r < 0 || r >= grdLines->rowCount()) return;
    // The line stands in red while its question is asked.
    auto paint = [this, r](const QBrush& b) {
        for (int c = 0; c < grdLines->columnCount(); ++c)
            if (QTableWidgetItem* it = grdLines->item(r, c)) it->setForeground(b);
    };
    paint(Qt::red);
    const int answer =
        MsgBox(QStringLiteral("Etes-vous sûr de vouloir supprimer cette ligne ?"), mtConfirmation, mbYesNo);
    // An empty brush gives the cells their default colour back. It is restored before the answer
    // is tested, so that a No leaves no red row behind.
    paint(QBrush());
    if (answer != mrYes) return;
    // The grid is read again only after a successful step; otherwise it keeps the rows it had.
    if (DM()->WriteStepRetried([&] { deleteLineRow(r); })) readLines();
    UpdateButtons();
}
