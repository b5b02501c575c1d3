/*
 * Runs a searchable list of customers or suppliers that doubles as a picker. The constructor wires
 * a `TListFrame` with commands, and the first show reads the rows, once the caller has had time to
 * set `PickMode` and the starting id. Commands act on the current row and re-read the list through
 * `Refresh`. The ways of closing meet in `done`, which writes the choice through `pickedId` and
 * `pickedName`. Those two, `openRecord` and `printList` come from the derived class, so none of
 * them may be called while the constructor runs.
 */
#include "masterdata/PartyList.h"

#include <QAction>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

#include "core/UDM.h"
#include "documents/DocOpeners.h"
#include "core/WorkingContext.h"
#include "masterdata/PartyRules.h"
#include "ui/GridExport.h"
#include "ui/Modal.h"
#include "ui/UDBGrid.h"
#include "ui/UFormHelpers.h"
#include "ui/UListFrame.h"
#include "ui/UMsgBox.h"

namespace {

TListFrame::Config ConfigOf(PartySide side) {
    TListFrame::Config cfg;
    if (side == PartySide::Customer) {
        cfg.select = QStringLiteral("SELECT ID_CLIENT, NOM, ADR, TEL, FAX, CREDIT_MAX, MF, CB, RC, ID_CAT FROM FCL");
        cfg.keyField = QStringLiteral("ID_CLIENT");
        cfg.columns = {{QStringLiteral("ID_CLIENT"), QStringLiteral("Code")},
                       {QStringLiteral("NOM"), QStringLiteral("Nom/Raison Sociale")}};
        cfg.gridName = QStringLiteral("grdClient");
    } else {
        cfg.select = QStringLiteral("SELECT ID_FOUR, NOM, ADR FROM FFR");
        cfg.keyField = QStringLiteral("ID_FOUR");
        cfg.columns = {{QStringLiteral("NOM"), QStringLiteral("Nom/Raison sociale")},
                       {QStringLiteral("ADR"), QStringLiteral("Adresse")}};
        cfg.gridName = QStringLiteral("grdFour");
        // Suppliers are found by the beginning of their name.
        cfg.searchFromStart = true;
    }
    // The key breaks ties between equal names, so their order stays the same from one read to the
    // next.
    cfg.orderBy = QStringLiteral("NOM, ") + cfg.keyField;
    cfg.searchFields = {QStringLiteral("NOM")};
    return cfg;
}

} // namespace

// OK returns the text as typed, even when empty. The caller cannot tell a cancel from an OK on the
// unchanged title.
QString AskReportTitle(QWidget* parent, const QString& proposed) {
    QDialog dlg(parent);
    dlg.setObjectName(QStringLiteral("frmInputQuery"));
    dlg.setWindowTitle(QStringLiteral("Impression"));
    auto* lay = new QVBoxLayout(&dlg);
    lay->addWidget(new QLabel(QStringLiteral("Tapez le titre du rapport SVP"), &dlg));
    auto* ed = new QLineEdit(proposed, &dlg);
    ed->setObjectName(QStringLiteral("edValue"));
    lay->addWidget(ed);
    QPushButton *ok = nullptr, *cancel = nullptr;
    lay->addLayout(OkCancelRow(&dlg, ok, cancel));
    QObject::connect(ok, &QPushButton::clicked, &dlg, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, &dlg, &QDialog::reject);
    return ShowModal(&dlg) == QDialog::Accepted ? ed->text() : proposed;
}

TPartyList::TPartyList(PartySide side, QWidget* parent) : QDialog(parent), m_side(side) {
    const bool customer = side == PartySide::Customer;
    resize(640, 420);
    // Without a data module the frame gets a null connection; `m_canWrite` then stays false too.
    List = new TListFrame(DM() ? &DM()->NARDEX : nullptr, ConfigOf(side), this);
    // Reads the member at each call, so the right looked up at the end of the constructor still
    // counts.
    List->canWrite = [this] { return m_canWrite; };
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(List);
    DBGrid1 = List->grid();
    DBGrid1->setWordWrap(true);
    edSearch = List->searchEdit();
    edSearch->setPlaceholderText(QStringLiteral("Rechercher ...."));

    // Needs no row: on an empty list `openRecord` receives -1. The list then stands on the id the
    // record window returns, which may differ from the one it was opened on.
    mnEdit = List->addCommand(QStringLiteral("Edit"), QStringLiteral("Ajouter/Modifier"), 0, [this] {
        const int id = openRecord(currentId());
        Refresh(id);
    });
    List->button(mnEdit)->setToolTip(QStringLiteral("Modifier les informations"));
    // Offered to every user, wherever the list is opened from (the main
    // window, a document): a user who may only read the parties is told
    // why nothing is deleted (AskAndDeleteParty checks the party's right).
    mnDelete = List->addCommand(QStringLiteral("Delete"), QStringLiteral("Supprimer l'enregistrement"),
                                TListFrame::NeedsRow, [this] {
                                    const int id = currentId();
                                    // Re-reads only when the deletion went through; a refusal
                                    // leaves the rows and the cursor as they were. No id is
                                    // passed, since the deleted row can no longer be stood on.
                                    if (AskAndDeleteParty(m_side, id)) Refresh();
                                });
    List->button(mnDelete)->setToolTip(QStringLiteral("Supprimer l'enregistrement courant"));
    mnPrint = List->addCommand(QStringLiteral("Print"), QStringLiteral("Imprimer le listing"), TListFrame::NeedsRow,
                               [this] { printList(); });
    mnCancelFilter = List->addCommand(QStringLiteral("CancelFilter"), QStringLiteral("Annuler le filtre"), 0,
                                      [this] { CancelFilter(); });
    // The party's payments list and statement, through the windows their
    // subsystem registered.
    mnPayments = List->addCommand(
        QStringLiteral("Payments"),
        customer ? QStringLiteral("Versement client") : QStringLiteral("Versement aux fournisseurs"),
        TListFrame::NeedsRow,
        [this, customer] {
            // `customer` is captured by value because it is a local of the constructor and the
            // command runs long after that has returned.
            const int id = currentId();
            OpenPartyWindow(customer ? QStringLiteral("FVCR") : QStringLiteral("FVFR"), this, id,
                            List->currentValue(QStringLiteral("NOM")).toString().trimmed());
        },
        [customer] { return HasPartyOpener(customer ? QStringLiteral("FVCR") : QStringLiteral("FVFR")); });
    mnSituation = List->addCommand(
        QStringLiteral("Situation"),
        customer ? QStringLiteral("Situation Client") : QStringLiteral("Situation fournisseur"), TListFrame::NeedsRow,
        [this, customer] {
            OpenPartyWindow(customer ? kCustomerStatement : kSupplierStatement, this, currentId(),
                            List->currentValue(QStringLiteral("NOM")).toString().trimmed());
        },
        [customer] { return HasPartyOpener(customer ? kCustomerStatement : kSupplierStatement); });
    List->exportGrid = [](TDBGrid* g) { ExportGridToExcel(g); };
    mnExport = List->addExportCommand(QStringLiteral("Envoyer vers MS-Excel"));
    List->addGridCommands();
    for (QAction* a : {List->configGridCommand(), List->chooseColumnsCommand(), List->defaultGridCommand()})
        List->button(a)->hide();
    // The name column takes the room the other columns leave.
    List->onLayoutChanged = [this] { adjustNameColumn(); };
    // Only the buttons are hidden; the commands themselves stay registered with the list.
    List->button(mnCancelFilter)->hide();
    List->button(mnPayments)->hide();
    List->button(mnSituation)->hide();
    List->button(mnExport)->hide();

    btnOk = FormButton(this, "btnOk", QStringLiteral("OK"));
    btnClose = FormButton(this, "btnClose", QStringLiteral("&Fermer"));
    btnClose->setToolTip(QStringLiteral("Fermer cet écran"));
    // Ends with `mrOk` itself, the value `done` compares with before it records a choice.
    connect(btnOk, &QPushButton::clicked, this, [this] { done(mrOk); });
    // `reject` reaches the overridden `done`, so closing this way also resets the picked id and
    // name.
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    List->finishButtonRow({btnOk, btnClose});
    auto* mnClose = List->popupMenu()->addAction(QStringLiteral("Fermer"));
    mnClose->setObjectName(QStringLiteral("mnClose"));
    mnClose->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    // Added to the dialog as well as to the menu, so that Ctrl+F closes the window while the popup
    // menu is not open.
    addAction(mnClose);
    connect(mnClose, &QAction::triggered, this, &QDialog::reject);
    auto* f3 = new QAction(this);
    f3->setShortcut(Qt::Key_F3);
    addAction(f3);
    connect(f3, &QAction::triggered, this, [this] { edSearch->setFocus(); });

    QStatusBar* sb = List->statusBar();
    auto* pnlUser = new QLabel(WC().CurrentUserName, sb);
    pnlUser->setObjectName(QStringLiteral("pnlUser"));
    auto* pnlYear = new QLabel(QString::number(WC().ExerciseYear), sb);
    pnlYear->setObjectName(QStringLiteral("pnlYear"));
    pnlCount = new QLabel(sb);
    pnlCount->setObjectName(QStringLiteral("pnlCount"));
    sb->addWidget(pnlUser);
    sb->addWidget(pnlYear);
    sb->addWidget(pnlCount);

    DBGrid1->installEventFilter(this);
    edSearch->installEventFilter(this);
    // "Ajouter/Modifier" is the list's way in: on an empty list Insert and
    // Enter open a new record, wherever the keyboard is; a double click on a
    // row chooses it in a picker.
    List->setOpenCommand(mnEdit);
    // `PickMode` is tested at the moment of the click, because the caller sets it after
    // construction.
    List->onDoubleClick = [this] {
        if (PickMode)
            choose();
        else
            List->trigger(mnEdit);
    };
    connect(edSearch, &QLineEdit::returnPressed, this, [this] {
        if (PickMode)
            choose();
        else if (List->rowCount() > 0) // an empty list: the list's own way in opens a new record
            List->trigger(mnEdit);
    });
    connect(List, &TListFrame::rowsCounted, this, [this] { updateStatus(); });
    connect(List, &TListFrame::currentRowChanged, this, [this](int row) {
        updateStatus();
        // The current row grows to its wrapped text, never shrinks.
        if (row >= 0) {
            // A row already 40 high whose text now needs 20 is put back to 40, so moving the
            // cursor does not make rows jump.
            const int before = DBGrid1->rowHeight(row);
            DBGrid1->resizeRowToContents(row);
            if (DBGrid1->rowHeight(row) < before) DBGrid1->setRowHeight(row, before);
        }
    });

    RunAction([this] { m_canWrite = DM() && DM()->CanWrite(SideInfo(m_side).rightObject, WC().CurrentUserId); });
}

TPartyList::~TPartyList() = default;

void TPartyList::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // A dialog hidden and shown again gets another show event; this keeps the rows and position it
    // had. `PickMode` therefore has to be set before the first show.
    if (m_shown) return;
    m_shown = true;
    btnOk->setVisible(PickMode);
    // In a picker the id left by the caller is the starting position; it has to be read here,
    // before `done` overwrites it with the answer.
    RunAction([this] { Refresh(pickedId()); });
    DBGrid1->setFocus();
}

void TPartyList::Refresh(int positionOnId) {
    // The grid's settings store is attached before the first read and only while it has no
    // connection, so later refreshes keep the same one.
    if (DM() && !List->gridStore.conn) List->gridStore = DM()->GridStore(WC().CurrentUserName);
    // -1 means no position and is passed on as an invalid variant, not as a key to look for.
    List->refresh(positionOnId != -1 ? QVariant(positionOnId) : QVariant());
    adjustNameColumn();
    updateStatus();
}

int TPartyList::rowCount() const { return List->rowCount(); }

int TPartyList::currentId() const {
    const QVariant id = List->currentKey();
    return id.isValid() ? id.toInt() : -1;
}

void TPartyList::updateStatus() {
    // The parties the list holds, not the rows the grid has read of them.
    const qint64 rows = List->listedRows();
    pnlCount->setText(
        rows < 0 ? QString()
                 : QString::number(rows) +
                (m_side == PartySide::Customer ? QStringLiteral(" Client(s)") : QStringLiteral(" Fournis.")));
}

// Suppliers use a fixed allowance: a window of 640 gives 390, one of 300 gives the minimum of 100.
// For customers the visible other columns are summed: if they take 200, a window of 640 leaves 640
// - 200 - 50 = 390. Hidden columns take no room and are skipped.
int TPartyList::NameColumnWidth(int windowWidth) const {
    if (m_side == PartySide::Supplier) return std::max(100, windowWidth - 250);
    int others = 0;
    const int nameCol = DBGrid1->columnOfField(QStringLiteral("NOM"));
    for (int c = 0; c < DBGrid1->model()->columnCount(); ++c)
        if (c != nameCol && !DBGrid1->isColumnHidden(c)) others += DBGrid1->columnWidth(c);
    return std::max(100, windowWidth - others - 50);
}

void TPartyList::adjustNameColumn() {
    // Negative when the grid has no such column; there is then nothing to resize.
    const int c = DBGrid1->columnOfField(QStringLiteral("NOM"));
    if (c >= 0) DBGrid1->setColumnWidth(c, NameColumnWidth(width()));
}

void TPartyList::resizeEvent(QResizeEvent* e) {
    QDialog::resizeEvent(e);
    adjustNameColumn();
}

void TPartyList::EditClick() { List->execute(mnEdit); }
void TPartyList::DeleteClick() { List->execute(mnDelete); }
void TPartyList::PrintClick() { List->execute(mnPrint); }

void TPartyList::CancelFilter() {
    edSearch->clear();
    // `clear` does not emit `textEdited`, so the list is told directly that the search is empty.
    List->setSearchText(QString());
    DBGrid1->setFocus();
}

void TPartyList::choose() { done(mrOk); }

// The choice is written before `QDialog::done` ends the modal loop, so the caller finds it ready
// when the call returns. Anything but `mrOk`, including Escape in the grid or the window's close
// box, answers -1 and an empty name.
void TPartyList::done(int r) {
    if (r == mrOk) {
        // OK on an empty list answers 0 and an empty name.
        pickedId() = List->rowCount() > 0 ? currentId() : 0;
        pickedName() =
            List->rowCount() > 0 ? List->currentValue(QStringLiteral("NOM")).toString().trimmed() : QString();
    } else {
        pickedId() = -1;
        pickedName().clear();
    }
    QDialog::done(r);
}

// Sees the keys of the grid and the search field before they do. Returning true consumes the key;
// the rest goes on to its widget.
bool TPartyList::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
    auto* k = static_cast<QKeyEvent*>(event);
    if (watched == DBGrid1) {
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            // Enter in a picker chooses the row; in the list it opens the record.
            if (PickMode)
                choose();
            else
                List->trigger(mnEdit);
            return true;
        }
        if (k->key() == Qt::Key_F2 && k->modifiers() == Qt::NoModifier) {
            List->trigger(mnEdit); // the record, in a picker too
            return true;
        }
        const QString t = k->text();
        // A printable key typed in the grid starts a new search, replacing the old text: "d" lands
        // in the field, which now has the focus, and a following "u" makes "du". Ctrl and Alt
        // combinations pass through so that shortcuts keep working.
        if (!t.isEmpty() && t.at(0).isPrint() && !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            edSearch->setFocus();
            edSearch->setText(t);
            // `setText` does not emit `textEdited`, so the search is started by hand.
            RunAction([this, t] { List->setSearchText(t); });
            return true;
        }
    } else if (watched == edSearch) {
        if (k->key() == Qt::Key_Up || k->key() == Qt::Key_Down) {
            const int row = List->currentRow() + (k->key() == Qt::Key_Up ? -1 : 1);
            // Up on row 0 or Down on the last row keeps the row and only moves the focus. On an
            // empty list no row passes the test.
            if (row >= 0 && row < List->rowCount()) List->setCurrentRow(row);
            DBGrid1->setFocus();
            return true;
        }
        if (k->key() == Qt::Key_Escape) {
            RunAction([this] { CancelFilter(); });
            // Consumed here, because an Escape that reached the dialog would close it instead of
            // just clearing the search.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
