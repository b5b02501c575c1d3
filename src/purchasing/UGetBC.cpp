/*
 * Lists the orders of one supplier from FENT_C and lets the user pick some of them. The first show
 * runs Prepare, which fills the grid and keeps the ID_FACT of an order in the data of its first
 * cell, where SelectedIds and currentId read it back. OK, the import entry and a double click go
 * through Import to done, which either stores the chosen ids in PickedDocIds or keeps the dialog
 * open. Importing works on the selection, while printing and opening work on the current row, and
 * the two can differ.
 */
#include "purchasing/UGetBC.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "core/UDM.h"
#include "fb/Query.h"
#include "platform/Format.h"
#include "printing/URptBC.h"
#include "printing/RunLayout.h"
#include "documents/DocOpeners.h"
#include "documents/DocValues.h"
#include "ui/UFormHelpers.h"
#include "ui/UMsgBox.h"

namespace {
QString amount(Money m) { return FormatAmount(1, m, 2).trimmed(); } // "### ### ### ##0.00"
} // namespace

TfrmGetBC::TfrmGetBC(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmGetBC"));
    setWindowTitle(QStringLiteral("Listing des BCs"));
    auto* lay = new QVBoxLayout(this);
    lNomFour = new QLabel(this);
    lNomFour->setObjectName(QStringLiteral("lNomFour"));
    QFont f = lNomFour->font();
    f.setBold(true);
    lNomFour->setFont(f);
    lay->addWidget(lNomFour);

    grdBC =
        ListGrid(this, "grdBC",
                 {QStringLiteral("No"), QStringLiteral("Date "), QStringLiteral("Montant H.T"), QStringLiteral("TVA")});
    grdBC->setSelectionMode(QAbstractItemView::ExtendedSelection);
    grdBC->setContextMenuPolicy(Qt::CustomContextMenu);
    lay->addWidget(grdBC, 1);

    pmMenu = new QMenu(this);
    pmMenu->setObjectName(QStringLiteral("pmMenu"));
    mnPrint = pmMenu->addAction(QStringLiteral("Imprimer"));
    mnPrint->setObjectName(QStringLiteral("mnPrint"));
    mnDetail = pmMenu->addAction(QStringLiteral("Voir le B.L"));
    mnDetail->setObjectName(QStringLiteral("mnDetail"));
    pmMenu->addSeparator();
    mnImport = pmMenu->addAction(QStringLiteral("Importer"));
    mnImport->setObjectName(QStringLiteral("mnImport"));
    mnCancel = pmMenu->addAction(QStringLiteral("Annuler"));
    mnCancel->setObjectName(QStringLiteral("mnCancel"));
    // An item view reports this position in viewport coordinates, so it is mapped through the
    // viewport; mapping it through the grid would shift the menu by the headers.
    connect(grdBC, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { pmMenu->popup(grdBC->viewport()->mapToGlobal(p)); });

    btnPrint = FormButton(this, "btnPrint", QStringLiteral("&Imprimer"));
    btnPrint->setToolTip(QStringLiteral("Imprimer le BL"));
    btnOk = FormButton(this, "btnOk", QStringLiteral("OK"));
    btnOk->setDefault(true);
    btnCancel = FormButton(this, "btnCancel", QStringLiteral("Annuler"));
    lay->addLayout(ButtonRow({btnPrint}, {btnOk, btnCancel}));
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->showMessage(
        QStringLiteral("Maintenir la touche Ctrl enfoncée et cliquer sur les proformas à sélectionner"));
    lay->addWidget(StatusBar1);

    connect(btnPrint, &QPushButton::clicked, this, [this] { RunAction([this] { PrintCurrent(); }); });
    connect(mnPrint, &QAction::triggered, this, [this] { RunAction([this] { PrintCurrent(); }); });
    connect(mnDetail, &QAction::triggered, this, [this] { RunAction([this] { mnDetailClick(); }); });
    connect(btnOk, &QPushButton::clicked, this, [this] { Import(); });
    connect(mnImport, &QAction::triggered, this, [this] { Import(); });
    connect(grdBC, &QTableWidget::cellDoubleClicked, this, [this] { Import(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(mnCancel, &QAction::triggered, this, &QDialog::reject);
    connect(grdBC, &QTableWidget::itemSelectionChanged, this, [this] { updateCommands(); });
    resize(460, 360);
    updateCommands();
}

// Filling waits for the first show because the caller sets IdFour after construction. A later show
// keeps the rows as they are.
void TfrmGetBC::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (!m_prepared) RunAction([this] { Prepare(); });
}

void TfrmGetBC::Prepare() {
    // Set before the query runs, so a read that fails is not tried again by the next show.
    m_prepared = true;
    grdBC->clearSelection();
    grdBC->setRowCount(0);
    fb::Query q(DM()->NARDEX,
                QStringLiteral("SELECT ID_FACT, NOFACT, DFACT, ID_FOUR, MTHT, MTTVA FROM FENT_C WHERE "
                               "ID_FOUR=:ID_FOUR ORDER BY DFACT"));
    q.ParamByName(QStringLiteral("ID_FOUR")).AsInteger(IdFour);
    for (q.Open(); !q.Eof(); q.Next()) {
        const int r = grdBC->rowCount();
        grdBC->insertRow(r);
        auto* no = new QTableWidgetItem(q.FieldByName(QStringLiteral("NOFACT")).AsString().trimmed());
        // The number shown is text for the user; the other methods identify the order by this
        // stored id.
        no->setData(Qt::UserRole, QVariant(q.FieldByName(QStringLiteral("ID_FACT")).AsInteger()));
        auto* date = new QTableWidgetItem(FormatDate(q.FieldByName(QStringLiteral("DFACT")).AsDate()));
        auto* ht = new QTableWidgetItem(amount(q.FieldByName(QStringLiteral("MTHT")).AsDecimal()));
        auto* tva = new QTableWidgetItem(amount(q.FieldByName(QStringLiteral("MTTVA")).AsDecimal()));
        ht->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        tva->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grdBC->setItem(r, 0, no);
        grdBC->setItem(r, 1, date);
        grdBC->setItem(r, 2, ht);
        grdBC->setItem(r, 3, tva);
    }
    // NoUpdate makes the first row current without selecting it. The user still has to choose a
    // row before OK is accepted or the print commands are enabled.
    if (grdBC->rowCount() > 0) grdBC->setCurrentCell(0, 0, QItemSelectionModel::NoUpdate);
    grdBC->setFocus();
    updateCommands();
}

// selectedRows promises no particular order, so the row numbers are sorted before the ids are
// read: picking rows 4, 1 and 2 gives the ids of rows 1, 2 and 4. The list is empty without a
// selection.
QList<int> TfrmGetBC::SelectedIds() const {
    QList<int> rows;
    for (const QModelIndex& i : grdBC->selectionModel()->selectedRows()) rows << i.row();
    std::sort(rows.begin(), rows.end());
    QList<int> ids;
    for (int r : rows) ids << grdBC->item(r, 0)->data(Qt::UserRole).toInt();
    return ids;
}

// Gives -1 when there is no current row or its first cell is missing; the callers take 0 or less
// as no order.
qint64 TfrmGetBC::currentId() const {
    const int r = grdBC->currentRow();
    if (r < 0 || !grdBC->item(r, 0)) return -1;
    return grdBC->item(r, 0)->data(Qt::UserRole).toLongLong();
}

void TfrmGetBC::updateCommands() {
    const bool selected = grdBC->selectionModel() && grdBC->selectionModel()->hasSelection();
    btnPrint->setEnabled(selected);
    mnPrint->setEnabled(selected);
    // Opening an order needs rows in the grid and a registered opener for FENT_C, but no
    // selection.
    mnDetail->setEnabled(grdBC->rowCount() > 0 && HasDocOpener(QStringLiteral("FENT_C")));
}

// The selection only allows the command; what is printed is the current row's order, so one order
// is printed even when several are selected.
void TfrmGetBC::PrintCurrent() {
    if (!grdBC->selectionModel()->hasSelection()) return;
    const qint64 id = currentId();
    if (id <= 0) return;
    TfrmRptBC rpt;
    rpt.IdFact = id;
    RunLayout(rpt, this);
}

void TfrmGetBC::mnDetailClick() {
    const qint64 id = currentId();
    if (id <= 0) return;
    OpenDocumentOf(QStringLiteral("FENT_C"), this, id);
    // Read again: the order may have changed there (the selection is lost).
    Prepare();
}

void TfrmGetBC::Import() { done(QDialog::Accepted); }

// An accept without a selection returns before QDialog::done, so the dialog stays open and
// PickedDocIds keeps what it held. A cancel passes straight through and leaves PickedDocIds
// untouched too, which is why the caller has to empty it beforehand.
void TfrmGetBC::done(int r) {
    if (r == QDialog::Accepted) {
        const QList<int> ids = SelectedIds();
        if (ids.isEmpty()) {
            ErrorBox(QStringLiteral("Veuillez sélectionner, au moins, un BC S.V.P !"));
            grdBC->setFocus();
            return;
        }
        PickedDocIds = ids;
    }
    QDialog::done(r);
}
