/*
 * Shows the stock statement in a dialog: the user picks a period, a family and a depot, runs the
 * computation and may print the result. A run checks the dates, builds the statement, then turns
 * its lines into grid rows while keeping the window responsive and open to cancelling. The grid
 * model holds rows in two stages, appended first and announced to the view later in batches, and
 * reads through it see announced rows only. Printing hands over the texts the grid shows, so rows
 * must be flushed before they can be printed. A running flag and disabled buttons keep the dialog
 * from being closed or started again during a run.
 */
#include "reports/UInvent.h"
#include "ui/DateField.h"

#include <QApplication>
#include <QColor>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>
#include <stdexcept>
#include "core/KeptPeriod.h"
#include "core/UCalendar.h"
#include "core/UInfos.h"
#include "core/USession.h"
#include "core/WorkingContext.h"
#include "core/global.h"
#include "fb/Connection.h"
#include "fb/Query.h"
#include "platform/Busy.h"
#include "reports/ListingFormat.h"
#include "reports/Listing.h"
#include "ui/Modal.h"
#include "ui/UMsgBox.h"
#include "core/UDM.h"

#include <QCalendarWidget>

namespace {

// The SQL must give the id first and the label second. The blank first item carries -1, the value
// the statement takes as "all".
void fillLookup(QComboBox* combo, const QString& sql) {
    combo->clear();
    combo->addItem(QString(), qint64(-1));
    fb::Query q(DM()->NARDEX, sql);
    q.Open();
    for (; !q.Eof(); q.Next()) combo->addItem(q.FieldByIndex(1).AsString(), q.FieldByIndex(0).AsInteger());
    q.Close();
}

// Gives -1 for the blank item, for a combo with no current item, as after a clear, and for an item
// without data.
qint64 keyOf(const QComboBox* combo) {
    if (!combo || combo->currentIndex() < 0) return -1;
    const QVariant v = combo->currentData();
    return v.isValid() ? v.toLongLong() : -1;
}

} // namespace

// ---------------------------------------------------------------- grid rows

StockStatementGrid::StockStatementGrid(QObject* parent)
    : QAbstractTableModel(parent), m_titles{QStringLiteral("N°"),          QStringLiteral("Code"),
                                            QStringLiteral("Désignation"), QStringLiteral("Stock Initial"),
                                            QStringLiteral("Entrées"),     QStringLiteral("Sorties"),
                                            QStringLiteral("Stock final")} {}

// The shown count is reset inside the model reset, so the view never asks for rows that are gone.
// Shrinking gives back the memory of a long previous statement.
void StockStatementGrid::clear() {
    beginResetModel();
    m_rows.clear();
    m_rows.shrink_to_fit();
    m_shown = 0;
    endResetModel();
}

// A negative count cast to size_t would become a huge reservation, hence the floor of 0.
void StockStatementGrid::reserve(int rows) { m_rows.reserve(size_t(std::max(rows, 0))); }

// Stores the row without telling the view; it stays out of rowCount and text until the next flush.
// Fewer than four texts leave the remaining cells empty.
void StockStatementGrid::append(int number, qint64 idArt, const QString& desig, const QStringList& texts) {
    Row row;
    row.number = number;
    row.idArt = idArt;
    row.desig = desig;
    for (int i = 0; i < 4; ++i) row.texts[size_t(i)] = texts.value(i);
    m_rows.push_back(std::move(row));
}

// Announces the pending rows as one block. With 50 held and 30 shown, rows 30 to 49 are inserted
// and the shown count becomes 50. With nothing pending it returns early, since the range would end
// before it starts.
void StockStatementGrid::flush() {
    const int held = int(m_rows.size());
    if (held <= m_shown) return;
    beginInsertRows(QModelIndex(), m_shown, held - 1);
    // Must change between the begin and end calls, because rowCount reads it and Qt expects the
    // new count once the insertion ends.
    m_shown = held;
    endInsertRows();
}

QString StockStatementGrid::text(int row, int column) const {
    // Bounded by the shown count, not by the rows held, so that a pending row cannot leak out
    // before its flush.
    if (row < 0 || row >= m_shown) return QString();
    const Row& r = m_rows[size_t(row)];
    switch (column) {
    case 0: return QString::number(r.number);
    case 1: return QString::number(r.idArt);
    case 2: return r.desig;
    case 3:
    case 4:
    case 5:
    // Columns 3 to 6 are the initial, in, out and final texts, stored at 0 to 3.
    case 6: return r.texts[size_t(column - 3)];
    default: return QString();
    }
}

void StockStatementGrid::setOpeningTitle(const QString& title) {
    m_titles[3] = title;
    // The view keeps painting the old title until it is told that the header changed.
    Q_EMIT headerDataChanged(Qt::Horizontal, 3, 3);
}

// A flat table: a valid parent has no children, as Qt's table models require.
int StockStatementGrid::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_shown; }

int StockStatementGrid::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kColumns; }

QVariant StockStatementGrid::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return QVariant();
    const int c = index.column();
    switch (role) {
    case Qt::DisplayRole: return text(index.row(), c);
    case Qt::TextAlignmentRole: return QVariant::fromValue((c < 3 ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter);
    // Shading follows the position in the grid, not the printed number, so the bands still
    // alternate after rows are removed. Row index 1, the second line, is the first grey one.
    case Qt::BackgroundRole: return (index.row() + 1) % 2 == 0 ? QColor(0xF4, 0xF4, 0xF4) : QColor(Qt::white);
    case Qt::FontRole:
        // The last column, the final stock, is set in bold.
        if (c == kColumns - 1) {
            QFont f;
            f.setBold(true);
            return f;
        }
        return QVariant();
    default: return QVariant();
    }
}

QVariant StockStatementGrid::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= kColumns) return QVariant();
    if (role == Qt::DisplayRole) return m_titles.value(section);
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue((section < 3 ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter);
    return QVariant();
}

// Works on announced rows only: with 10 shown, removing 3 from row 8 is refused because 11 exceeds
// 10. The remaining rows keep the numbers they were given; nothing is renumbered.
bool StockStatementGrid::removeRows(int row, int count, const QModelIndex& parent) {
    if (parent.isValid() || row < 0 || count <= 0 || row + count > m_shown) return false;
    beginRemoveRows(QModelIndex(), row, row + count - 1);
    m_rows.erase(m_rows.begin() + row, m_rows.begin() + (row + count));
    // Pending rows move down with the erase but stay pending, so the shown count drops by exactly
    // the rows removed.
    m_shown -= count;
    endRemoveRows();
    return true;
}

// ---------------------------------------------------------------- window

TfrmInvent::TfrmInvent(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmInvent"));
    setWindowTitle(QStringLiteral("Inventaire général"));
    // Creates the fields, combos and status panels that the rest of the constructor fills, so it
    // has to come first.
    build();
    const WorkingContext& wc = WC();
    m_panels[0]->setText(wc.CurrentUserName);
    m_panels[1]->setText(QString::number(wc.ExerciseYear));
    m_panels[2]->setText(listing::DateText(SessionToday()));
    DateDeb->setText(listing::DateText(QDate(wc.ExerciseYear, 1, 1)));
    DateFin->setText(listing::DateText(YearPeriodEnd(WC().ExerciseYear, SessionToday())));
    fillLookup(cmbFam, QStringLiteral("SELECT ID_FAM, LIBELLE FROM FFAM ORDER BY LIBELLE"));
    fillLookup(cmbDepot, QStringLiteral("SELECT ID_DEPOT, LIBELLE FROM FDEPOT ORDER BY LIBELLE"));
    if (cmbDepot->count() <= 2) { // the empty item and at most one depot
        cmbDepot->setVisible(false);
        lDepot->setVisible(false);
        cmbDepot->clear();
        cmbFam->setFixedWidth(360);
    }
    // There is nothing to print until a run has filled the grid; the end of a run enables it.
    btnPrint->setEnabled(false);
}

TfrmInvent::~TfrmInvent() = default;

void TfrmInvent::build() {
    resize(820, 560);
    auto* top = new QVBoxLayout(this);
    auto* criteria = new QGridLayout;
    auto label = [this](const QString& t) { return new QLabel(t, this); };
    DateDeb = new QLineEdit(this);
    DateDeb->setObjectName(QStringLiteral("DateDeb"));
    DateFin = new QLineEdit(this);
    DateFin->setObjectName(QStringLiteral("DateFin"));
    for (QLineEdit* ed : {DateDeb, DateFin}) {
        ed->setFixedWidth(100);
        CalendarOnDoubleClick(ed);
        DigitsBecomeDate(ed);
    }
    cmbFam = new QComboBox(this);
    cmbFam->setObjectName(QStringLiteral("cmbFam"));
    cmbFam->setMinimumWidth(200);
    cmbDepot = new QComboBox(this);
    cmbDepot->setObjectName(QStringLiteral("cmbDepot"));
    lDepot = label(QStringLiteral("Dépôt "));
    lDepot->setObjectName(QStringLiteral("lDepot"));
    criteria->addWidget(label(QStringLiteral("Du")), 0, 0);
    criteria->addWidget(DateDeb, 0, 1);
    criteria->addWidget(label(QStringLiteral("Au")), 0, 2);
    criteria->addWidget(DateFin, 0, 3);
    criteria->addWidget(label(QStringLiteral("Famille")), 1, 0);
    criteria->addWidget(cmbFam, 1, 1, 1, 3);
    criteria->addWidget(lDepot, 1, 4);
    criteria->addWidget(cmbDepot, 1, 5);
    btnOk = new QPushButton(QStringLiteral("OK"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnPrint = new QPushButton(QStringLiteral("Imprimer"), this);
    btnPrint->setObjectName(QStringLiteral("btnPrint"));
    BitBtn1 = new QPushButton(QStringLiteral("Fermer"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnPrint);
    buttons->addWidget(BitBtn1);
    criteria->addLayout(buttons, 0, 4, 1, 2);
    top->addLayout(criteria);

    gridRows = new StockStatementGrid(this);
    grdInvent = new QTableView(this);
    grdInvent->setObjectName(QStringLiteral("grdInvent"));
    grdInvent->setModel(gridRows);
    // One width per column, in the model's column order; a new column needs an entry here too.
    const int widths[] = {34, 71, 207, 97, 95, 96, 98};
    for (int c = 0; c < StockStatementGrid::kColumns; ++c) grdInvent->setColumnWidth(c, widths[c]);
    grdInvent->verticalHeader()->setVisible(false);
    // rows of one height: the view places 100,000 of them without measuring each
    grdInvent->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grdInvent->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdInvent->setEditTriggers(QAbstractItemView::NoEditTriggers);
    top->addWidget(grdInvent, 1);

    stBar = new QStatusBar(this);
    stBar->setObjectName(QStringLiteral("stBar"));
    stBar->setSizeGripEnabled(false);
    // Panels are addressed by index elsewhere: the constructor fills 0 to 2 and the family choice
    // fills 3. The last one takes the spare width.
    for (int i = 0; i < 5; ++i) {
        auto* p = new QLabel(this);
        p->setObjectName(QStringLiteral("stPanel%1").arg(i));
        m_panels << p;
        stBar->addWidget(p, i == 4 ? 1 : 0);
    }
    top->addWidget(stBar);

    connect(btnOk, &QPushButton::clicked, this, [this] { RunAction([this] { btnOkClick(); }); });
    connect(btnPrint, &QPushButton::clicked, this, [this] { RunAction([this] { btnPrintClick(); }); });
    // Goes through the overridden reject, so this button does nothing while a statement is being
    // computed.
    connect(BitBtn1, &QPushButton::clicked, this, &TfrmInvent::reject);
    // The activated signal fires on a user's choice and not on changes made by code, so filling
    // the combo at opening runs no count.
    connect(cmbFam, QOverload<int>::of(&QComboBox::activated), this,
            [this] { RunAction([this] { cmbFamCloseUp(); }); });
}

// With one depot the combo is empty and hidden: all depots.
qint64 TfrmInvent::DepotId() const { return keyOf(cmbDepot); }

qint64 TfrmInvent::FamilyId() const { return keyOf(cmbFam); }

// Shows how many articles the chosen family holds, or all articles for the blank item. COUNT(*)
// returns a single row even for an empty family, so the field is read without an end test.
void TfrmInvent::cmbFamCloseUp() {
    fb::Query q(DM()->NARDEX,
                FamilyId() == -1 ? QStringLiteral("SELECT COUNT(*) FROM FART")
                                 : QStringLiteral("SELECT COUNT(*) FROM FART WHERE ID_FAM = :ID_FAM"));
    if (FamilyId() != -1) q.ParamByName(QStringLiteral("ID_FAM")).AsInteger(FamilyId());
    q.Open();
    m_panels[3]->setText(QString::number(q.FieldByIndex(0).AsInteger()) + QStringLiteral(" Articles"));
    q.Close();
}

// Returns false when a date is refused, with the focus put on the field to correct. Once the rows
// have been worked through it returns true, even if the user stopped the run part way.
bool TfrmInvent::btnOkClick() {
    const QDate from = ReadDayText(DateDeb->text());
    if (!from.isValid()) {
        InfoBox(QStringLiteral("La date de début période est incorrecte !"));
        DateDeb->setFocus();
        return false;
    }
    const QDate to = ReadDayText(DateFin->text());
    if (!to.isValid()) {
        InfoBox(QStringLiteral("La date de fin période est incorrecte !"));
        DateFin->setFocus();
        return false;
    }
    // Equal dates pass: a period of one day is valid.
    if (to < from) {
        InfoBox(QStringLiteral("La date de fin est inférieure à la date de début !"));
        DateDeb->setFocus();
        return false;
    }
    StockStatementRequest r;
    r.from = from;
    r.to = to;
    r.depot = DepotId();
    r.family = FamilyId();
    r.exerciseYear = WC().ExerciseYear;

    BusyCursor busy;
    // Set before events are processed below. The loop pumps messages while this function is still
    // on the stack, so closing the dialog or starting a second run in the meantime must be
    // impossible; F10 and Enter check the disabled buttons for the same reason.
    m_running = true;
    btnOk->setEnabled(false);
    btnPrint->setEnabled(false);
    TfrmInfos info(this);
    info.lInfos->setText(QStringLiteral("Traitement en cours ..."));
    info.show();
    // Restores the dialog on each way out from here on, including an exception thrown by the
    // statement's queries. Without it the window would stay locked and refuse to close.
    struct Cleanup {
        TfrmInvent* w;
        ~Cleanup() {
            w->m_running = false;
            w->btnOk->setEnabled(true);
            w->btnPrint->setEnabled(true);
        }
    } cleanup{this};
    // Lets the message window paint before the queries, during which no events are handled here.
    QApplication::processEvents();

    // The constructor runs the statement's queries; the loop below then works from memory. If it
    // throws, the grid still holds the rows of the previous run.
    const StockStatement st(DM()->NARDEX, r);
    gridRows->setOpeningTitle(st.OpeningTitle());
    info.pBar->setMaximum(st.size());
    info.pBar->setValue(0);
    info.pBar->show();
    info.lEsc->show();
    // The grid shows this run's rows only, also when it is stopped.
    gridRows->clear();
    // Has to follow the clear, which shrinks the storage and would throw the reservation away.
    gridRows->reserve(st.size());
    int filled = 0;
    // The grid, the bar and the window's messages (Escape among them) are
    // brought up to date every few hundredths of a second, from the first row
    // on: each round repaints the window, which after every few rows would
    // cost more than the statement's figures themselves.
    QElapsedTimer sinceShown;
    for (int i = 0; i < st.size(); ++i) {
        const StockStatementLine l = st.line(i);
        const QStringList texts = StatementTexts(l);
        // The number grows with kept rows only, so skipped articles leave no gaps in the first
        // column.
        if (StatementRowKept(texts, r.depot)) {
            ++filled;
            gridRows->append(filled, l.idArt, l.desig, texts);
        }
        // The timer is invalid until first started, so the first pass updates at once. It restarts
        // after the events are handled, so the time spent repainting does not count toward the 40
        // milliseconds.
        if (!sinceShown.isValid() || sinceShown.elapsed() >= 40) {
            info.pBar->setValue(i + 1);
            gridRows->flush();
            QApplication::processEvents();
            sinceShown.start();
        }
        if (info.Cancelled) {
            // Cleared before asking, so that after a "no" the loop goes on and a later cancel asks
            // again. The progress window is hidden while the question is open.
            info.Cancelled = false;
            info.hide();
            if (MsgBox(QStringLiteral("Voulez-vous vraiment arrêter le traitement ?"), mtConfirmation, mbYesNo) ==
                mrYes)
                break;
            info.show();
        }
    }
    // Rows appended since the last timed update are still pending; without this they would be
    // missing from both the grid and the print, also after a stop.
    gridRows->flush();
    return true;
}

void TfrmInvent::btnPrintClick() {
    const std::unique_ptr<TRptListing> rpt = CreateListing(QStringLiteral("TfrmRptInvent"));
    // The listing is created by name as a general type, and the cast finds the interface that
    // takes the grid's rows. The pointer refers to the object rpt owns and is valid only as long
    // as it.
    auto* print = dynamic_cast<StockStatementPrint*>(rpt.get());
    if (!print) throw std::logic_error("the stock statement's print is not registered");
    const qint64 depot = DepotId();
    rpt->SetField(QStringLiteral("DateFinText"), DateFin->text());
    rpt->SetField(QStringLiteral("IdFam"), QString::number(FamilyId()));
    rpt->SetField(QStringLiteral("IdDepot"), QString::number(depot));
    // The combo's text is passed for a real depot only; for all depots the name stays empty.
    rpt->SetField(QStringLiteral("DepotName"), depot > 0 ? cmbDepot->currentText() : QString());
    QHash<QString, QStringList> rows;
    // Passes on the texts already formatted, columns 3 to 6, keyed by the article code in column
    // 1. The print can therefore show the same quantities as the grid, including after a stopped
    // run.
    for (int r = 0; r < gridRows->rowCount(); ++r) {
        QStringList texts;
        for (int c = 3; c < StockStatementGrid::kColumns; ++c) texts << gridRows->text(r, c);
        rows.insert(gridRows->text(r, 1), texts);
    }
    print->SetGridRows(rows);
    RunListing(*rpt, this);
}

// Enter starts the computation wherever the key event reaches the dialog, and F10 prints. Both are
// swallowed even when their button is disabled, so neither falls through to QDialog's own
// handling. Other keys go to the base class, where Escape leads to reject.
void TfrmInvent::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_F10) {
        if (btnPrint->isEnabled()) RunAction([this] { btnPrintClick(); });
        return;
    }
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        if (btnOk->isEnabled()) RunAction([this] { btnOkClick(); });
        return;
    }
    QDialog::keyPressEvent(e);
}

// Escape, the close button and the title bar's close all arrive here, so this one test keeps the
// dialog alive while the loop in btnOkClick still uses its widgets.
void TfrmInvent::reject() {
    if (m_running) return; // Escape belongs to the computation
    QDialog::reject();
}

void OpenInvent(QWidget* parent) {
    RunAction([parent] {
        // The dialog lives on the stack, so its grid rows and widgets are released when the modal
        // display returns.
        TfrmInvent dlg(parent);
        ShowModal(&dlg);
    });
}
