/*
 * Builds the purchase order window on the supplier frame and turns an order into a purchase.
 * PurchaseOrderConfig gives the frame its tables, rights object and wording; the constructor adds
 * the stock, print and confirmation controls; the overrides carry driver and registration between
 * the row and the widgets and decide what is enabled. Printing and confirming work from the
 * order's id, so both need a saved order, and confirming also needs the browse state "B". User
 * commands run inside RunAction.
 */
#include "purchasing/UBC.h"

#include "sales/DocExchange.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include "core/UDM.h"
#include "core/USession.h"
#include "core/WorkingContext.h"
#include "core/global.h"
#include "fb/Query.h"
#include "masterdata/UListTable.h"
#include "platform/Format.h"
#include "printing/URptBC.h"
#include "printing/RunLayout.h"
#include "purchasing/OrderConfirm.h"
#include "documents/LineWriter.h"
#include "documents/LineStore.h"
#include "documents/DocOpeners.h"
#include "ui/UDBGrid.h"
#include "ui/UMsgBox.h"
#include "ui/UQueryModel.h"

DocKindConfig PurchaseOrderConfig() {
    DocKindConfig c;
    c.kind = QStringLiteral("C");
    c.sign = 1;
    c.headerTable = QStringLiteral("FENT_C");
    // Must be set before LineTableTotals is called below, which receives this name and would
    // otherwise get an empty one.
    c.detailTable = QStringLiteral("FDET_C");
    c.generator = QStringLiteral("GEN_ID_FENT_C");
    c.numberWidth = 5;
    c.supplierSide = true;
    c.rightsObject = QStringLiteral("mnBC");
    // No line or document discount, no stamp duty, no oil tax; the VAT base
    // takes the unit price cut to 2 decimals.
    c.totals = LineTableTotals(c.detailTable); // the rule the papers print the lines by
    c.checkNumberOrder = false;
    c.padFoundNumber = false;
    c.hasPriorNext = true;
    c.gridName = QStringLiteral("grdBC");
    DocKindWords& w = c.words;
    w.caption = QStringLiteral("Bon de Commande");
    w.numberMissing = QStringLiteral("le N° du B.C est manquant !");
    w.numberTaken = QStringLiteral("Ce N° de B.C est déjà attribué !");
    w.dateInvalid = QStringLiteral("La date B.C est invalide !");
    w.dateOutOfYear = QStringLiteral("La date B.C ne correspond pas à l'exercice en cours !");
    w.partyMissing = QStringLiteral("Le code fournisseur est manquant !");
    w.saveQuestion = QStringLiteral("Enregistrer le B.C ?");
    w.deleteQuestion = QStringLiteral("Etes-vous sûr de vouloir supprimer ce B.C ?");
    w.deleteConfirm = QStringLiteral("Confirmer la suppression définitive de ce B.C ?");
    w.findTitle = QStringLiteral("Chercher un B.C ...");
    w.notFound = QString(); // an order not found keeps the one shown, without a message
    w.docWord = QStringLiteral("B.C");
    return c;
}

TFrmBC::TFrmBC(QWidget* parent) : SupplierDocEditor(PurchaseOrderConfig(), parent) {
    setObjectName(QStringLiteral("FrmBC"));
    setWindowTitle(QStringLiteral("Bon de Commande"));
    btnFindClient->setToolTip(QStringLiteral("Sélectionner un fournisseur - F3"));
    lClient->setFrameShape(QFrame::Box);
    lClient->setStyleSheet(QStringLiteral("QLabel#lFour { border: 1px solid red; }"));
    buildExtraHeader(pnlExtra);

    // The line bar: title, stock panel, confirmation.
    addLinesTitle(QStringLiteral("BON DE COMMANDE"));
    auto* bar = qobject_cast<QHBoxLayout*>(pnlDetail->layout());
    // Read after the title was inserted. If the print button stands at 4, the stock panel takes 4,
    // the confirmation 5, and the print button ends at 6, behind both.
    const int at = bar->indexOf(btnPrint);
    pnlQteStk = new QWidget(pnlDetail);
    pnlQteStk->setObjectName(QStringLiteral("pnlQteStk"));
    auto* stk = new QHBoxLayout(pnlQteStk);
    stk->setContentsMargins(0, 0, 0, 0);
    stk->addWidget(new QLabel(QStringLiteral("Stocks"), pnlQteStk));
    lQteStk = new QLabel(pnlQteStk);
    lQteStk->setObjectName(QStringLiteral("lQteStk"));
    lQteStk->setMinimumWidth(80);
    lQteStk->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    stk->addWidget(lQteStk);
    bar->insertWidget(at, pnlQteStk);
    btnConfirm = new QPushButton(QStringLiteral("Confirmer"), pnlDetail);
    btnConfirm->setObjectName(QStringLiteral("btnConfirm"));
    // Without a focus policy a click leaves the keyboard focus where it was, and Tab skips the
    // button.
    btnConfirm->setFocusPolicy(Qt::NoFocus);
    bar->insertWidget(at + 1, btnConfirm);
    // The setting governs the panel's visibility alone; ShowLineStock still fills the label behind
    // it.
    pnlQteStk->setVisible(WC().ShowStockQty);

    addSupplierStatus();

    // The print menu.
    startPrintMenu();
    mnPrintBC1 = mnPrintMenu->addAction(QStringLiteral("Bon de Commande - Modèle 1"));
    mnPrintBC1->setObjectName(QStringLiteral("mnPrintBC1"));
    mnPrintBC2 = mnPrintMenu->addAction(QStringLiteral("Bon de Commande - Modèle 2"));
    mnPrintBC2->setObjectName(QStringLiteral("mnPrintBC2"));
    mnPrintBCRef = mnPrintMenu->addAction(QStringLiteral("Bon de Commande avec Réfs"));
    mnPrintBCRef->setObjectName(QStringLiteral("mnPrintBCRef"));
    finishPrintMenu();
    connect(mnPrintBC1, &QAction::triggered, this, [this] { RunAction([this] { PrintModel(1); }); });
    connect(mnPrintBC2, &QAction::triggered, this, [this] { RunAction([this] { PrintModel(2); }); });
    connect(mnPrintBCRef, &QAction::triggered, this, [this] { RunAction([this] { PrintModel(3); }); });

    // The main pop-up menu: extras, supplier, print, exchange.
    rebindCommand(mnInsBlankLine, QStringLiteral("Insérer une ligne vide"), [this] { InsertPseudoLine(false); });
    rebindCommand(mnInsS_Tot, QStringLiteral("Insérer un sous-total"), [this] { InsertPseudoLine(true); });
    // These are the two frame actions just rebound to the order's own inserts. Another insert
    // would need both steps: a rebind and a place in this list.
    placeExtrasMenu({mnInsBlankLine, mnInsS_Tot});
    addSupplierMenu();
    // addSupplierMenu has just created mnMajFour; before that call the pointer is null, so these
    // lines can't move up.
    mnMajFour->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    mnMajFour->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // This shortcut context works through the widgets that hold the action. Adding it to the
    // window lets the key fire while the focus is in one of the window's children, not just in the
    // menu.
    addAction(mnMajFour);
    PopupMenu1->addMenu(mnPrintMenu)->setText(QStringLiteral("&Imprimer"));
    mnExport = PopupMenu1->addAction(QStringLiteral("Exporter le B.C"));
    mnExport->setObjectName(QStringLiteral("mnExport"));
    mnImport = PopupMenu1->addAction(QStringLiteral("Importer"));
    mnImport->setObjectName(QStringLiteral("mnImport"));
    AttachDocExchange(*this, QStringLiteral("C"), mnExport, mnImport);

    connect(btnConfirm, &QPushButton::clicked, this, [this] { RunAction([this] { btnConfirmClick(); }); });
    // Qt gives a view a new selection model on setModel, so this connection holds as long as the
    // grid keeps the model it has now.
    connect(Grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { ShowLineStock(); });
    noDefaultButtons();
}

// ------------------------------------------------------------------ header

void TFrmBC::buildExtraHeader(QWidget* panel) {
    auto* g = new QGridLayout(panel);
    g->setContentsMargins(0, 0, 0, 0);
    g->addWidget(new QLabel(QStringLiteral("Chauf.: "), panel), 0, 0);
    cmbChauf = new QComboBox(panel);
    cmbChauf->setObjectName(QStringLiteral("cmbChauf"));
    cmbChauf->setMinimumWidth(160);
    g->addWidget(cmbChauf, 0, 1);
    btnChauf = new QPushButton(QStringLiteral("..."), panel);
    btnChauf->setObjectName(QStringLiteral("btnChauf"));
    btnChauf->setToolTip(QStringLiteral("Sélectionner un chauffeur"));
    g->addWidget(btnChauf, 0, 2);
    g->addWidget(new QLabel(QStringLiteral("Matricule : "), panel), 1, 0);
    edMat = new QLineEdit(panel);
    edMat->setObjectName(QStringLiteral("edMat"));
    edMat->setMaxLength(20);
    g->addWidget(edMat, 1, 1);
    g->setColumnStretch(3, 1);
    connect(btnChauf, &QPushButton::clicked, this, [this] { RunAction([this] { btnChaufClick(); }); });
}

void TFrmBC::fillDrivers() {
    cmbChauf->clear();
    // Entry 0 is the blank choice and carries -1, so index 0 exists as a fallback even when FCHAUF
    // has no rows. The other entries carry their id as an int, the type loadExtraHeader searches
    // with.
    cmbChauf->addItem(QString(), -1);
    fb::Query q(dm().NARDEX, QStringLiteral("SELECT ID_CHAUF, NOM FROM FCHAUF ORDER BY NOM"));
    for (q.Open(); !q.Eof(); q.Next())
        cmbChauf->addItem(q.FieldByName(QStringLiteral("NOM")).AsString().trimmed(),
                          int(q.FieldByName(QStringLiteral("ID_CHAUF")).AsInteger()));
    m_driversRead = true;
}

// These names must match the keys used in loadExtraHeader and extraHeaderValues; a new header
// field needs a change in all three.
QStringList TFrmBC::extraHeaderColumns() const { return {QStringLiteral("ID_CHAUF"), QStringLiteral("MATRICULE")}; }

void TFrmBC::loadExtraHeader(const QVariantMap& row) {
    // Drivers are read on the first load or clear and then kept; after that, btnChaufClick is what
    // reads them again.
    if (!m_driversRead) fillDrivers();
    const QVariant driver = row.value(QStringLiteral("ID_CHAUF"));
    // A null or absent id is searched as -1, which finds the blank entry. An id without an entry
    // falls back to it as well: with drivers 7 and 9 listed, 8 isn't found and index 0 is chosen.
    const int i = cmbChauf->findData(driver.isValid() && !driver.isNull() ? driver.toInt() : -1);
    cmbChauf->setCurrentIndex(i >= 0 ? i : 0);
    edMat->setText(row.value(QStringLiteral("MATRICULE")).toString().trimmed());
}

void TFrmBC::clearExtraHeader() {
    // The list has to be filled first, since an empty combo box has no index 0 to select.
    if (!m_driversRead) fillDrivers();
    cmbChauf->setCurrentIndex(0);
    edMat->clear();
    lQteStk->clear();
}

void TFrmBC::extraHeaderValues(QVariantMap& values, bool /*creating*/) {
    // No selection and the blank entry both store -1, the value loadExtraHeader turns back into
    // the blank entry.
    values[QStringLiteral("ID_CHAUF")] = cmbChauf->currentIndex() >= 0 ? cmbChauf->currentData().toLongLong() : -1;
    values[QStringLiteral("MATRICULE")] = edMat->text();
}

void TFrmBC::afterShow() {
    // The supplier's name alone.
    if (hasDocument()) lClient->setText(dm().PartyName(true, partyId()).trimmed());
    // Called directly because currentRowChanged is emitted on a change of row, and showing a
    // document need not cause one.
    ShowLineStock();
}

void TFrmBC::afterEditState() {
    // Driver and registration open up while editing, whereas confirmation and printing copy the
    // state of btnEdit. The frame must therefore have set its own buttons before it calls this.
    const bool editing = EditState != QLatin1String("B");
    cmbChauf->setEnabled(editing);
    btnChauf->setEnabled(editing);
    edMat->setReadOnly(!editing);
    btnConfirm->setEnabled(btnEdit->isEnabled());
    btnPrint->setEnabled(btnEdit->isEnabled());
    for (QAction* a : {mnPrintBC1, mnPrintBC2, mnPrintBCRef}) a->setEnabled(btnEdit->isEnabled());
    // The test on "B" mirrors insertLineAtCurrent, which returns without inserting in another
    // state.
    mnInsBlankLine->setEnabled(btnAddLine->isEnabled() && EditState == QLatin1String("B"));
    mnInsS_Tot->setEnabled(btnAddLine->isEnabled() && EditState == QLatin1String("B"));
}

bool TFrmBC::kindKey(int key, Qt::KeyboardModifiers mods) {
    // F3 opens the supplier picker (the search stays on its button and menu item).
    if (key == Qt::Key_F3 && mods == Qt::NoModifier) {
        // True is returned even when the button is disabled, so plain F3 counts as handled either
        // way. Shift+F3 fails the modifier test and returns false.
        if (btnFindClient->isEnabled()) RunAction([this] { btnFindClientClick(); });
        return true;
    }
    return false;
}

void TFrmBC::btnChaufClick() {
    if (!btnChauf->isEnabled()) return;
    ShowReferenceTable(QStringLiteral("FCHAUF"), this);
    // The choice is remembered by id and must be read before fillDrivers clears the list. An index
    // would not do, as the list is sorted by name: after an addition, the driver at index 2 may
    // come back at index 3. A driver removed in the table window gives way to the blank entry.
    const QVariant current = cmbChauf->currentData();
    fillDrivers();
    const int i = cmbChauf->findData(current);
    cmbChauf->setCurrentIndex(i >= 0 ? i : 0);
}

// ------------------------------------------------------------------ lines

void TFrmBC::ShowLineStock() {
    // The label is null until the constructor has built the stock panel.
    if (!lQteStk) return;
    // Without a current row, or on a row that isn't an article's, the label is emptied so that the
    // previous line's stock doesn't stay on show.
    if (Grid->currentRowIndex() < 0 || Grid->fieldValue(QStringLiteral("CTL")).toString().trimmed() != ctlArticle) {
        lQteStk->clear();
        return;
    }
    fb::Query q(dm().NARDEX, QStringLiteral("SELECT QT_ST, STK_AL FROM FART WHERE ID_ART=:ID_ART"));
    q.ParamByName(QStringLiteral("ID_ART")).AsInteger(Grid->fieldValue(QStringLiteral("ID_ART")).toLongLong());
    q.Open();
    if (q.Eof()) {
        lQteStk->clear();
        return;
    }
    const Money stock = q.FieldByName(QStringLiteral("QT_ST")).AsDecimal();
    // The comparison below is strict: with an alert level of 5, a stock of 5 shows red and a stock
    // of 6 black.
    const Money alert = q.FieldByName(QStringLiteral("STK_AL")).AsDecimal();
    lQteStk->setText(FormatCurrency(stock).trimmed());
    // At or below the alert level: red.
    lQteStk->setStyleSheet(alert < stock ? QStringLiteral("color: black;") : QStringLiteral("color: red;"));
}

void TFrmBC::InsertPseudoLine(bool subTotal) {
    // Text and CTL follow the same flag, so a sub-total line gets both and a blank line neither.
    insertLineAtCurrent(subTotal ? kOrderSubTotalText : QString(), subTotal ? ctlSubTotal : QString());
}

// ------------------------------------------------------------------ printing

void TFrmBC::PrintModel(int model) {
    if (!hasDocument() || IdFact <= 0) return;
    // The layout is destroyed when this method returns, so RunLayout has to be finished with it by
    // then.
    std::unique_ptr<TOrderLayout> rpt;
    if (model == 2)
        rpt = std::make_unique<TfrmRptBC_Osmerkande>();
    else if (model == 3)
        rpt = std::make_unique<TfrmRptBC_Ref>();
    else
        rpt = std::make_unique<TfrmRptBC>();
    // The id is all the layout is given of the order; header text typed but not yet saved isn't
    // copied to it.
    rpt->IdFact = IdFact;
    RunLayout(*rpt, this);
}

// ------------------------------------------------------------------ confirmation

qint64 TFrmBC::btnConfirmClick() {
    if (!hasDocument() || IdFact <= 0 || EditState != QLatin1String("B")) return -1;
    // The order's right and the purchase's: a confirmation writes a purchase.
    if (!MayWrite || !dm().CanWrite(QStringLiteral("mnHa"), WC().CurrentUserId)) DenyWrite();
    // This tests the text of the code field, while the id handed on below comes from partyId().
    if (edCdClient->text().trimmed().isEmpty()) {
        InfoBox(QStringLiteral("Le code fournisseur est manquant !"));
        btnFindClient->setFocus();
        return -1;
    }
    if (MsgBox(QStringLiteral("Confirmer le Bon de Commande ?"), mtConfirmation, mbYesNo) != mrYes) return -1;
    // The purchase is dated today: it must fall in the open year.
    const QDate today = SessionToday();
    // The order's own date isn't tested: an order of last year confirmed in January needs the new
    // year to be the open one.
    if (today.year() != WC().ExerciseYear) {
        InfoBox(QStringLiteral("La date facture ne correspond pas à l'exercice en cours !"));
        return -1;
    }
    // Reached after the last check, so a declined or refused confirmation reloads nothing. The
    // input built below holds the order's id and header facts but neither lines nor amounts.
    ReloadLines();
    ComputeTotals();
    OrderConfirmation in;
    in.orderId = IdFact;
    in.supplierId = partyId();
    // The note is taken from the field on screen, not from the stored row.
    in.note = edNB->text();
    in.day = today;
    in.time = WholeSeconds(SessionNow().time());
    in.userName = WC().CurrentUserName;
    // The depot the documents' line writer gives a line that names none.
    in.depotId = doc::LineDepot(dm().NARDEX, -1);
    QString refusal;
    const qint64 id = ConfirmOrder(dm(), in, &refusal);
    // An id of 0 or less means no purchase was created. A message appears if ConfirmOrder filled
    // in a refusal; otherwise the method ends quietly with -1.
    if (id <= 0) {
        if (!refusal.isEmpty()) InfoBox(refusal);
        return -1;
    }
    // Set before the question, so the id is known even if the user declines to see the invoice. A
    // later attempt that fails returns -1 but leaves this earlier id in place.
    ConfirmedId = id;
    // The invoice is reached by table name, through the opener RegisterPurchasesMenu registers for
    // FENT_H, so this window needs no knowledge of the purchase editor.
    if (MsgBox(QStringLiteral("Voulez-vous afficher la nouvelle facture ?"), mtConfirmation, mbYesNo) == mrYes)
        OpenDocumentOf(QStringLiteral("FENT_H"), this, id);
    return id;
}
