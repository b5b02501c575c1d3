/*
 * Keeps the serial numbers of one article on one document, as rows of T_NO_SERIE chosen by IdFact,
 * IsSale and IdArt. The public members must be filled before the window is shown, since the first
 * showEvent runs Prepare, which reads them for the title, the colours, the write right and the
 * first load. Adding and deleting check their rules, write in a WriteStep and then call Refresh,
 * so the grid is reloaded from the table. The count limit, the search and the choice of the row to
 * delete all work on the grid's rows and so depend on that reload.
 */
#include "masterdata/UListNoSerie.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/UDM.h"
#include "core/WorkingContext.h"
#include "core/global.h"
#include "documents/SerialRules.h"
#include "fb/Query.h"
#include "platform/Colors.h"
#include "platform/Format.h"
#include "platform/KeyboardLayout.h"
#include "ui/UFormHelpers.h"
#include "ui/UInputQuery.h"
#include "ui/UMsgBox.h"

// Only the parts common to all uses are built here. The title, the colours and the article's name
// depend on members that are set after construction, so they wait for Prepare.
TfrmListNoSerie::TfrmListNoSerie(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmListNoSerie"));
    resize(420, 480);
    auto* lay = new QVBoxLayout(this);
    lDesig = new QLabel(this);
    lDesig->setObjectName(QStringLiteral("lDesig"));
    lay->addWidget(lDesig);
    auto* row = new QHBoxLayout;
    auto* cap = new QLabel(QStringLiteral("N° de série : "), this);
    edNoSerie = new QLineEdit(this);
    edNoSerie->setObjectName(QStringLiteral("edNoSerie"));
    cap->setBuddy(edNoSerie);
    row->addWidget(cap);
    row->addWidget(edNoSerie, 1);
    lay->addLayout(row);
    grdSeries = new QTableWidget(0, 1, this);
    grdSeries->setObjectName(QStringLiteral("grdSeries"));
    grdSeries->setHorizontalHeaderLabels({QStringLiteral("N° de série")});
    grdSeries->horizontalHeader()->setStretchLastSection(true);
    grdSeries->verticalHeader()->setVisible(false);
    grdSeries->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdSeries->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdSeries->setSelectionMode(QAbstractItemView::SingleSelection);
    lay->addWidget(grdSeries, 1);
    auto* buttons = new QHBoxLayout;
    btnSave = FormButton(this, "btnSave", QStringLiteral("Enregistrer"));
    btnDelete = FormButton(this, "btnDelete", QStringLiteral("Supprimer"));
    btnSearch = FormButton(this, "btnSearch", QStringLiteral("Chercher"));
    btnSearch->setToolTip(QStringLiteral("Chercher un article"));
    btnClose = FormButton(this, "btnClose", QStringLiteral("Fermer"));
    // The push buttons of a dialog are auto-default, so Enter in the field could also press one of
    // these, on top of returnPressed, which already adds the serial.
    for (QPushButton* b : {btnSave, btnDelete, btnSearch}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    buttons->addStretch(1);
    buttons->addWidget(btnClose);
    lay->addLayout(buttons);
    statusBar = new QStatusBar(this);
    statusBar->setObjectName(QStringLiteral("statusBar"));
    lay->addWidget(statusBar);

    connect(edNoSerie, &QLineEdit::returnPressed, this, [this] { RunAction([this] { AddSerial(); }); });
    connect(btnSave, &QPushButton::clicked, this, [this] { RunAction([this] { AddSerial(); }); });
    connect(btnDelete, &QPushButton::clicked, this, [this] { RunAction([this] { DeleteSerial(); }); });
    connect(btnSearch, &QPushButton::clicked, this, [this] { RunAction([this] { SearchSerial(); }); });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
}

// Qt sends a show event each time the window appears; Prepare returns at once from the second one
// on.
void TfrmListNoSerie::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    RunAction([this] { Prepare(); });
}

void TfrmListNoSerie::Prepare() {
    if (m_prepared) return;
    // Set before the work, so the status bar labels are not added twice, even when a later step
    // fails and the window is shown again.
    m_prepared = true;
    m_canWrite = DM()->CanWrite(RightName, WC().CurrentUserId);
    // A default QColor is invalid. The cases that leave grid unset rely on this: the test below
    // then skips the style sheet and the table keeps its usual background.
    QColor field, grid;
    switch (IsSale) {
    case 0:
        setWindowTitle(QStringLiteral("N° de série - Achats"));
        field = QColor(0xD6, 0xEB, 0xFF); // light blue
        break;
    case 1:
        setWindowTitle(QStringLiteral("N° de série - Ventes"));
        field = ColorFromWin(13434828);
        grid = ColorFromWin(13893342);
        break;
    case serials::kReturnedByCustomer:
        setWindowTitle(QStringLiteral("N° de série - Retours clients"));
        field = ColorFromWin(13434828);
        grid = ColorFromWin(13893342);
        break;
    case serials::kReturnedToSupplier:
        setWindowTitle(QStringLiteral("N° de série - Retours fournisseurs"));
        field = QColor(0xD6, 0xEB, 0xFF);
        break;
    // Takes the stock regularisation, type 2, and every value without a case of its own.
    default:
        setWindowTitle(QStringLiteral("N° de série - Régul. Stock"));
        field = ColorFromWin(11589887);
        grid = ColorFromWin(13893342);
        break;
    }
    edNoSerie->setStyleSheet(QStringLiteral("QLineEdit { background: %1; }").arg(field.name()));
    if (grid.isValid()) grdSeries->setStyleSheet(QStringLiteral("QTableWidget { background: %1; }").arg(grid.name()));
    lDesig->setText(Desig);
    RestoreFormPosition(this);
    statusBar->addWidget(new QLabel(WC().CurrentUserName, statusBar));
    statusBar->addWidget(new QLabel(QString::number(WC().ExerciseYear), statusBar));
    Refresh();
    edNoSerie->clear();
    edNoSerie->setFocus();
}

// Reloads the rows and tries to stay on the same serial. With A1, B2 and C3 listed and B2 current,
// B2 is selected again; if B2 has been deleted, the index stays 0 and A1 becomes current.
void TfrmListNoSerie::Refresh() {
    const QString keep = CurrentSerial();
    fb::Query q(DM()->NARDEX,
                QStringLiteral("SELECT NO_SERIE FROM T_NO_SERIE WHERE ID_FACT=:ID_FACT AND "
                               "TYPE_ID=:TYPE_ID AND ID_ART=:ID_ART ORDER BY NO_SERIE"));
    q.Bind(
        {{QStringLiteral("ID_FACT"), IdFact}, {QStringLiteral("TYPE_ID"), IsSale}, {QStringLiteral("ID_ART"), IdArt}});
    q.Open();
    grdSeries->setRowCount(0);
    int at = 0;
    for (int r = 0; !q.Eof(); q.Next(), ++r) {
        // The grid holds trimmed text, which is what AddSerial and SearchSerial compare with, as
        // they trim their input too.
        const QString s = q.FieldByIndex(0).AsString().trimmed();
        grdSeries->insertRow(r);
        grdSeries->setItem(r, 0, new QTableWidgetItem(s));
        if (s == keep) at = r;
    }
    // With no rows there is no current cell; CurrentSerial then returns an empty string and
    // DeleteSerial stops on it.
    if (grdSeries->rowCount() > 0) grdSeries->setCurrentCell(at, 0);
    statusBar->showMessage(QString::number(grdSeries->rowCount()) + QStringLiteral(" Enregs"));
}

// Counts the rows loaded by the last Refresh, without a query.
int TfrmListNoSerie::SerialCount() const { return grdSeries->rowCount(); }

QString TfrmListNoSerie::CurrentSerial() const {
    const QTableWidgetItem* i = grdSeries->currentItem();
    return i ? i->text() : QString();
}

QString TfrmListNoSerie::CheckSerialRules(const QString& serial) {
    // Matched on the serial alone, in every document and for every article.
    return serials::Refusal(DM()->NARDEX, serial, IsSale);
}

void TfrmListNoSerie::AddSerial() {
    if (!m_canWrite) DenyWrite();
    // The text is trimmed first, so outer spaces do not use up the 30 characters. The shortened
    // serial is the one checked, inserted and looked up afterwards.
    const QString serial = edNoSerie->text().trimmed().left(30);
    if (serial.isEmpty()) return;
    // With Qte at 3, a third serial is accepted while two rows are listed, and a fourth is
    // refused. A Qte of 0 refuses every serial.
    if (SerialCount() >= Qte) {
        InfoBox(QStringLiteral("Le nombre max de n° de série est atteint !"));
        edNoSerie->setFocus();
        return;
    }
    const QString refusal = CheckSerialRules(serial);
    if (!refusal.isEmpty()) {
        InfoBox(refusal);
        edNoSerie->setFocus();
        return;
    }
    const bool ok = DM()->WriteStep([&] {
        fb::Query q(
            DM()->NARDEX,
            QStringLiteral("INSERT INTO T_NO_SERIE (ID_FACT, TYPE_ID, ID_ART, NO_SERIE, NOFACT, DFACT, ID_TIERS) "
                           "VALUES (:ID_FACT, :TYPE_ID, :ID_ART, :NO_SERIE, :NOFACT, :DFACT, :ID_TIERS)"));
        q.Bind({{QStringLiteral("ID_FACT"), IdFact},
                {QStringLiteral("TYPE_ID"), IsSale},
                {QStringLiteral("ID_ART"), IdArt},
                {QStringLiteral("NO_SERIE"), serial},
                {QStringLiteral("NOFACT"), NoFact},
                {QStringLiteral("DFACT"), DFact},
                {QStringLiteral("ID_TIERS"), IdParty}});
        q.ExecSQL();
    });
    // Done even when the write failed, so the grid shows what the table holds. The early return
    // that follows then leaves the typed serial in the field for another try.
    Refresh();
    if (!ok) return;
    // Refresh stays on the row that was current before, so the new serial has to be found and
    // selected here.
    for (int r = 0; r < grdSeries->rowCount(); ++r)
        if (grdSeries->item(r, 0)->text() == serial) grdSeries->setCurrentCell(r, 0);
    edNoSerie->clear();
    edNoSerie->setFocus();
}

void TfrmListNoSerie::DeleteSerial() {
    if (!m_canWrite) DenyWrite();
    const QString serial = CurrentSerial();
    if (serial.isEmpty()) return;
    if (IsSale == serials::kBought) {
        // A bought serial that a sale or a stock regularisation uses stays,
        // whatever article they name it on.
        fb::Query q(DM()->NARDEX,
                    QStringLiteral("SELECT FIRST 1 1 FROM T_NO_SERIE WHERE NO_SERIE=:NO_SERIE AND TYPE_ID IN (1, 2)"));
        q.Bind({{QStringLiteral("NO_SERIE"), serial}});
        q.Open();
        // FIRST 1 returns one row at most: being at the end right after Open means that no sale or
        // regularisation names the serial.
        if (!q.Eof()) {
            InfoBox(QStringLiteral("Ce N° de série est déjà utilisé dans la gestion !\rSuppression impossible."));
            return;
        }
    }
    // A return taken back would leave its unit sold, or bought, twice when
    // it was sold (or bought) again since.
    if (IsSale == serials::kReturnedByCustomer || IsSale == serials::kReturnedToSupplier) {
        const serials::SerialState state = serials::StateOf(DM()->NARDEX, serial);
        // A customer's return is judged by the sold count and a supplier's return by the bought
        // count: with sold at 1 the customer's return stays, with 0 it goes on to the
        // confirmations.
        if (IsSale == serials::kReturnedByCustomer ? state.sold > 0 : state.bought > 0) {
            InfoBox(QStringLiteral("Ce N° de série est déjà utilisé dans la gestion !\rSuppression impossible."));
            return;
        }
    }
    // The second question is put only after a Yes to the first; any other answer skips the write
    // and goes straight to the reload.
    if (MsgBox(QStringLiteral("Etes-vous sûr de vouloir supprimer ce N° de série ?"), mtWarning, mbYesNo) == mrYes &&
        MsgBox(QStringLiteral("Confirmez la suppression définitive de ce N° de série ?"), mtConfirmation, mbYesNo) ==
            mrYes) {
        DM()->WriteStep([&] {
            fb::Query q(DM()->NARDEX,
                        QStringLiteral("DELETE FROM T_NO_SERIE WHERE ID_FACT=:ID_FACT AND "
                                       "TYPE_ID=:TYPE_ID AND NO_SERIE=:NO_SERIE AND ID_ART=:ID_ART"));
            // All four values are needed: the same serial can have other rows, such as its
            // purchase and its sale, and those must stay.
            q.Bind({{QStringLiteral("ID_FACT"), IdFact},
                    {QStringLiteral("TYPE_ID"), IsSale},
                    {QStringLiteral("NO_SERIE"), serial},
                    {QStringLiteral("ID_ART"), IdArt}});
            q.ExecSQL();
        });
    }
    Refresh();
}

// Looks for the whole serial, case included, among the rows already loaded, so a serial on another
// document is not found. Cancelling the question leaves the current row alone, while a failed
// search moves to the first one.
void TfrmListNoSerie::SearchSerial() {
    QString text;
    if (!InputQuery(QStringLiteral("Chercher un N° de série"), QStringLiteral("Tapez le N° : "), text, this)) return;
    const QString serial = text.trimmed();
    for (int r = 0; r < grdSeries->rowCount(); ++r)
        if (grdSeries->item(r, 0)->text() == serial) {
            grdSeries->setCurrentCell(r, 0);
            return;
        }
    InfoBox(QStringLiteral("N° de série introuvable !"));
    if (grdSeries->rowCount() > 0) grdSeries->setCurrentCell(0, 0);
}

// accept() and reject() both end in done(), so saving the position here covers each of these ways
// of closing.
void TfrmListNoSerie::done(int r) {
    SaveFormPosition(this);
    QDialog::done(r);
}
