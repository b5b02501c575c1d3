/*
 * Lists one client's pro-formas or delivery notes in a grid and hands the chosen ids on through
 * PickedDocIds. The first showing runs Prepare, which reads the header table that Kind selects and
 * keeps each document's id in its row. From then on two notions of "chosen" are at work: printing
 * and viewing act on the current row, while importing takes the whole selection. The import
 * button, the menu entry, a double click and Enter in the grid all go through Import to done,
 * where an empty selection is refused. Kind and IdClient must therefore be set before the window
 * is shown.
 */
#include "sales/UGetProf.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "core/UDM.h"
#include "core/global.h"
#include "fb/Query.h"
#include "documents/DocOpeners.h"
#include "documents/DocValues.h"
#include "printing/RunLayout.h"
#include "printing/URptBL.h"
#include "printing/URptFactProf.h"
#include "ui/UFormHelpers.h"
#include "ui/UMsgBox.h"

TfrmGetProf::TfrmGetProf(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmGetProf"));
    setWindowTitle(QStringLiteral("Listing des Proformas"));
    auto* lay = new QVBoxLayout(this);
    lNomClient = new QLabel(this);
    lNomClient->setObjectName(QStringLiteral("lNomClient"));
    QFont f = lNomClient->font();
    f.setBold(true);
    lNomClient->setFont(f);
    lay->addWidget(lNomClient);
    auto* hint = new QLabel(
        QStringLiteral("Maintenir la touche Ctrl enfoncée et cliquer sur les proformas à sélectionner"), this);
    hint->setObjectName(QStringLiteral("lHint"));
    lay->addWidget(hint);

    grdDocs =
        ListGrid(this, "grdDocs",
                 {QStringLiteral("No"), QStringLiteral("Date "), QStringLiteral("Montant H.T"), QStringLiteral("TVA")});
    grdDocs->setSelectionMode(QAbstractItemView::ExtendedSelection);
    grdDocs->setContextMenuPolicy(Qt::CustomContextMenu);
    lay->addWidget(grdDocs, 1);

    pmMenu = new QMenu(this);
    pmMenu->setObjectName(QStringLiteral("pmMenu"));
    mnPrint = pmMenu->addAction(QStringLiteral("Imprimer"));
    mnPrint->setObjectName(QStringLiteral("mnPrint"));
    mnView = pmMenu->addAction(QStringLiteral("Voir la proforma"));
    mnView->setObjectName(QStringLiteral("mnView"));
    pmMenu->addSeparator();
    mnImport = pmMenu->addAction(QStringLiteral("Importer"));
    mnImport->setObjectName(QStringLiteral("mnImport"));
    mnCancel = pmMenu->addAction(QStringLiteral("Annuler"));
    mnCancel->setObjectName(QStringLiteral("mnCancel"));
    // The grid reports the click in its viewport's coordinates, so the viewport does the mapping;
    // mapping from the grid itself would shift the menu by the headers.
    connect(grdDocs, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { pmMenu->popup(grdDocs->viewport()->mapToGlobal(p)); });

    btnPrint = FormButton(this, "btnPrint", QStringLiteral("&Imprimer"));
    btnPrint->setToolTip(QStringLiteral("Imprimer la proforma"));
    btnOk = FormButton(this, "btnOk", QStringLiteral("Importer"));
    btnOk->setDefault(true);
    btnCancel = FormButton(this, "btnCancel", QStringLiteral("Annuler"));
    lay->addLayout(ButtonRow({btnPrint}, {btnOk, btnCancel}));

    connect(btnPrint, &QPushButton::clicked, this, [this] { RunAction([this] { PrintCurrent(); }); });
    connect(mnPrint, &QAction::triggered, this, [this] { RunAction([this] { PrintCurrent(); }); });
    connect(mnView, &QAction::triggered, this, [this] { RunAction([this] { ViewCurrent(); }); });
    connect(btnOk, &QPushButton::clicked, this, [this] { Import(); });
    connect(mnImport, &QAction::triggered, this, [this] { Import(); });
    connect(grdDocs, &QTableWidget::cellDoubleClicked, this, [this] { Import(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(mnCancel, &QAction::triggered, this, &QDialog::reject);
    connect(grdDocs, &QTableWidget::itemSelectionChanged, this, [this] { updateCommands(); });
    grdDocs->installEventFilter(this);
    resize(460, 360);
    // The grid is still empty here, so printing and viewing start disabled. Importing stays
    // enabled, because done answers an empty selection with a message.
    updateCommands();
}

void TfrmGetProf::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    RunAction([this] { Prepare(); });
}

// Runs at each showing but reads only while m_prepared is false, so a window hidden and shown
// again keeps its rows and selection until ReadAgain clears the flag. Titles and texts are set
// here and not only in the constructor, because Kind is assigned after construction and may change
// between readings.
void TfrmGetProf::Prepare() {
    if (m_prepared) return;
    m_prepared = true;
    // The header table is a code constant chosen by the kind, never a caller's text.
    QString sql;
    // The constructor keeps no member for this label, so it is found by its object name; changing
    // the name there would leave a null pointer here.
    auto* hint = findChild<QLabel*>(QStringLiteral("lHint"));
    if (isProforma()) {
        setWindowTitle(QStringLiteral("Listing des Proformas"));
        mnView->setText(QStringLiteral("Voir la proforma"));
        hint->setText(QStringLiteral("Maintenir la touche Ctrl enfoncée et cliquer sur les proformas à sélectionner"));
        // Both queries return the same column names, so the loop below serves either table.
        // Documents of the same date come in no fixed order.
        sql = QStringLiteral(
            "SELECT ID_FACT, NOFACT, DFACT, ID_CLIENT, MTHT, MTTVA FROM FENT_P WHERE ID_CLIENT=:ID_CLIENT "
            "ORDER BY DFACT");
    } else {
        setWindowTitle(QStringLiteral("Listing des B.Ls"));
        mnView->setText(QStringLiteral("Voir le B.L"));
        hint->setText(QStringLiteral("Maintenir la touche Ctrl enfoncée et cliquer sur les B.Ls à sélectionner"));
        sql = QStringLiteral(
            "SELECT ID_FACT, NOFACT, DFACT, ID_CLIENT, MTHT, MTTVA FROM FENT_L WHERE ID_CLIENT=:ID_CLIENT "
            "ORDER BY DFACT");
    }
    // Rows of an earlier reading go first, otherwise a second reading would append to them.
    grdDocs->setRowCount(0);
    fb::Query q(DM()->NARDEX, sql);
    q.ParamByName(QStringLiteral("ID_CLIENT")).AsInteger(IdClient);
    for (q.Open(); !q.Eof(); q.Next()) {
        const int r = grdDocs->rowCount();
        grdDocs->insertRow(r);
        auto* no = new QTableWidgetItem(q.FieldByName(QStringLiteral("NOFACT")).AsString().trimmed());
        // SelectedIds and currentId read the id back from this role of column 0, so it must stay
        // on the first cell.
        no->setData(Qt::UserRole, QVariant(q.FieldByName(QStringLiteral("ID_FACT")).AsInteger()));
        auto* date = new QTableWidgetItem(FormatDate(q.FieldByName(QStringLiteral("DFACT")).AsDate()));
        auto* ht = new QTableWidgetItem(FormatCurrency(q.FieldByName(QStringLiteral("MTHT")).AsDecimal()));
        auto* tva = new QTableWidgetItem(FormatCurrency(q.FieldByName(QStringLiteral("MTTVA")).AsDecimal()));
        ht->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        tva->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grdDocs->setItem(r, 0, no);
        grdDocs->setItem(r, 1, date);
        grdDocs->setItem(r, 2, ht);
        grdDocs->setItem(r, 3, tva);
    }
    // A single document is already chosen; among several the first is current.
    if (grdDocs->rowCount() == 1)
        grdDocs->selectRow(0);
    else if (grdDocs->rowCount() > 0)
        grdDocs->setCurrentCell(0, 0, QItemSelectionModel::NoUpdate);
    grdDocs->setFocus();
    // Needed even without a selection change: NoUpdate moves the current cell without selecting
    // it, so no selection signal would enable viewing.
    updateCommands();
}

// The selection model does not promise grid order, so the row numbers are sorted before the ids
// are read: rows 4 and 1, clicked in that order, give the ids of row 1, then row 4.
QList<int> TfrmGetProf::SelectedIds() const {
    QList<int> rows;
    for (const QModelIndex& i : grdDocs->selectionModel()->selectedRows()) rows << i.row();
    std::sort(rows.begin(), rows.end());
    QList<int> ids;
    for (int r : rows) ids << grdDocs->item(r, 0)->data(Qt::UserRole).toInt();
    return ids;
}

// Gives -1 when there is no current row, as in an empty list; PrintCurrent and ViewCurrent then do
// nothing.
qint64 TfrmGetProf::currentId() const {
    const int r = grdDocs->currentRow();
    if (r < 0 || !grdDocs->item(r, 0)) return -1;
    return grdDocs->item(r, 0)->data(Qt::UserRole).toLongLong();
}

void TfrmGetProf::updateCommands() {
    const bool selected = grdDocs->selectionModel() && grdDocs->selectionModel()->hasSelection();
    btnPrint->setEnabled(selected);
    mnPrint->setEnabled(selected);
    mnView->setEnabled(grdDocs->rowCount() > 0);
}

// The selection only permits printing; what is printed is the current row's document. With rows 0
// and 2 selected and row 2 current, one document is printed, that of row 2.
void TfrmGetProf::PrintCurrent() {
    if (!grdDocs->selectionModel()->hasSelection()) return;
    const qint64 id = currentId();
    if (id < 0) return;
    if (isProforma()) {
        TfrmRptFactProf rpt;
        rpt.IdFact = id;
        RunLayout(rpt, this);
    } else {
        TfrmRptBL rpt;
        rpt.IdFact = id;
        RunLayout(rpt, this);
    }
}

// Needs no selection, so the row Prepare made current can be opened straight away.
void TfrmGetProf::ViewCurrent() {
    const qint64 id = currentId();
    if (id < 0) return;
    if (isProforma())
        OpenDocumentOf(QStringLiteral("FENT_P"), this, id);
    else
        OpenDocumentOf(QStringLiteral("FENT_L"), this, id);
}

bool TfrmGetProf::eventFilter(QObject* watched, QEvent* event) {
    if (watched == grdDocs && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Enter imports what is selected, or else the row under the cursor.
            if (!grdDocs->selectionModel()->hasSelection() && grdDocs->currentRow() >= 0)
                grdDocs->selectRow(grdDocs->currentRow());
            Import();
            // The key is consumed here, otherwise it could travel on to the dialog and trigger the
            // default button, importing a second time.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// The selection is noted before done, which may close the window. The result is false exactly when
// done refuses.
bool TfrmGetProf::Import() {
    const bool any = !SelectedIds().isEmpty();
    done(QDialog::Accepted);
    return any;
}

// Accepting is checked here so that no path can close the window with OK and nothing selected.
// Returning without calling QDialog::done keeps the window open. Cancelling skips the block and
// leaves PickedDocIds as it was, which is why the caller empties it beforehand.
void TfrmGetProf::done(int r) {
    if (r == QDialog::Accepted) {
        const QList<int> ids = SelectedIds();
        if (ids.isEmpty()) {
            InfoBox(isProforma() ? QStringLiteral("Veuillez sélectionner, au moins, une Proforma S.V.P !")
                                 : QStringLiteral("Veuillez sélectionner, au moins, un B.L S.V.P !"));
            grdDocs->setFocus();
            return;
        }
        PickedDocIds = ids;
    }
    QDialog::done(r);
}
