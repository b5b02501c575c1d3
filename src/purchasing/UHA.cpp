/*
 * Runs the purchase window, for invoices and supplier credit notes, on top of DocumentEditor. The
 * constructor builds the extra header, the menus and their wiring; the first show reads rights and
 * drivers and picks the document before the base shows it. The overrides then load, check and save
 * the header, total the lines and enable the commands. Line changes pass the same right checks
 * before they write. Three values are shared by these paths: EditState, where "B" is browsing,
 * Avoir, the window's sign, and m_loading, which keeps changes made by code from being taken for
 * the user's.
 */
#include "purchasing/UHA.h"
#include "ui/FieldWidth.h"

#include "salesdocs/DocExport.h"
#include "sales/DocExchange.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QVBoxLayout>
#include <limits>

#include "core/RightsObjects.h"
#include "core/UCalendar.h"
#include "core/UDM.h"
#include "documents/DocOpeners.h"
#include "documents/UFindFact.h"
#include "core/USession.h"
#include "core/WorkingContext.h"
#include "core/global.h"
#include "fb/EventListener.h"
#include "fb/Query.h"
#include "masterdata/UListNoSerie.h"
#include "masterdata/UListTable.h"
#include "money/Figures.h"
#include "platform/Format.h"
#include "printing/RptLayout.h"
#include "printing/RunLayout.h"
#include "printing/URptBR.h"
#include "printing/URptFact2_HA.h"
#include "printing/URptFact_HA.h"
#include "printing/VoucherChoice.h"
#include "documents/DocKinds.h"
#include "sales/InvoiceHeaderFields.h"
#include "documents/LineStore.h"
#include "sales/UInsertLib.h"
#include "sales/ULastPrice.h"
#include "sales/UQte.h"
#include "sales/UQte_Code_B.h"
#include "ui/Modal.h"
#include "ui/PaymentFields.h"
#include "ui/GridLayouts.h"
#include "ui/UDBGrid.h"
#include "ui/UEditHelpers.h"
#include "ui/UMsgBox.h"
#include "ui/UQueryModel.h"

// Ties the window to its tables, generator, rights and wording. Invoices and credit notes share
// this configuration and the FENT_H table, where AVOIR tells them apart, but each kind has its own
// rights object.
DocKindConfig PurchaseInvoiceConfig() {
    DocKindConfig c;
    c.kind = QStringLiteral("H");
    c.sign = 1;
    c.headerTable = QStringLiteral("FENT_H");
    c.detailTable = QStringLiteral("FDET_H");
    c.generator = QStringLiteral("GEN_ID_FENT_H");
    c.numberWidth = 5;
    c.supplierSide = true;
    c.rightsObject = QString(kObjPurchaseInvoice);
    c.creditRightsObject = QString(kObjPurchaseCreditNote);
    c.totals = LineTableTotals(c.detailTable); // the rule the papers print the lines by
    c.paymentRowPrefix = QStringLiteral("H");
    c.checkNumberOrder = true;
    c.gridName = QStringLiteral("grdHa");
    DocKindWords& w = c.words;
    w.caption = QStringLiteral("Facture d'achat - ");
    w.numberMissing = QStringLiteral("le N° de facture est manquant !");
    w.numberTaken = QStringLiteral("Ce N° de facture est déjà attribué !");
    w.dateInvalid = QStringLiteral("La date facture est invalide !");
    w.dateOutOfYear = QStringLiteral("La date facture ne correspond pas à l'exercice en cours !");
    w.orderTitle = QStringLiteral("Incompatibilité entre le No de Facture et sa Date !");
    w.orderCurrent = QStringLiteral("Facture actuelle No : ");
    w.orderCurrentDate = QStringLiteral(", Datée du : ");
    w.orderExisting = QStringLiteral("Facture existante No : ");
    w.orderExistingDate = QStringLiteral(",  Datée du : ");
    w.partyMissing = QStringLiteral("Le code fournisseur est manquant !");
    w.saveQuestion = QStringLiteral("Enregistrer l'achat ?");
    w.deleteQuestion = QStringLiteral("Etes-vous sûr de vouloir supprimer cette facture ?");
    w.deleteConfirm = QStringLiteral("Confirmer la suppression définitive de cette facture ?");
    w.findTitle = QStringLiteral("Chercher une facture d'achat ...");
    w.notFound = QString();
    w.docWord = QStringLiteral("facture");
    return c;
}

// Chooses the amount and the text of the payment row by mode. A purchase on term records just what
// was paid on account; the other modes record the whole total to pay. A transfer with bank X and
// reference 123 gives the text "Vir. X N° 123".
PaymentRowValue PurchasePaymentRowFor(const PaymentInput& in) {
    PaymentRowValue r;
    const QString bankRef = in.bank.trimmed() + QStringLiteral(" N° ") + in.reference.trimmed();
    switch (in.mode) {
    case pmTerm:
        r.amount = in.paidOnAccount;
        r.text = QStringLiteral("Vers. Espèces");
        break;
    case pmCash:
        r.amount = in.totalToPay;
        r.text = QStringLiteral("Pmt Achat N° ") + in.number.trimmed() + QStringLiteral(" du ") + FormatDate(in.today);
        break;
    case pmCheque:
        r.amount = in.totalToPay;
        r.text = QStringLiteral("Chq ") + bankRef;
        // The cheque is the one mode that sets this mark; the others leave it as PaymentRowValue
        // starts it.
        r.chq = 1;
        break;
    case pmTransfer:
        r.amount = in.totalToPay;
        r.text = QStringLiteral("Vir. ") + bankRef;
        break;
    default: r.amount = in.totalToPay; break;
    }
    // LIBELLE holds 40 characters: a long bank and number are cut, never refused.
    r.text = r.text.left(kPaymentTextLength);
    return r;
}

namespace {

// The id a window asks for when it must show no document (a credit-note window
// on a dossier without credit notes).
constexpr qint64 kNoDocument = std::numeric_limits<qint32>::max();
// DESIG of a purchase sub-total: 14 blanks, then "S/TOTAL".
const QString kPurchaseSubTotal = QStringLiteral("              S/TOTAL");


// An invalid or null value counts as 0, so an empty cell does not disturb a sum. A value already
// held as Money is taken as it is; other types are converted through their text.
Money moneyOf(const QVariant& v) {
    if (!v.isValid() || v.isNull()) return Money(0);
    if (v.metaType() == QMetaType::fromType<Money>()) return v.value<Money>();
    return Money::fromString(v.toString());
}

// Up to two decimals the currency format is used; with AmountDecimals at 3, the amount is
// formatted with three decimals instead, so that no stored digit is hidden.
QString amountText(Money m) {
    const int dec = WC().AmountDecimals;
    return dec > 2 ? FormatAmount(1, m, dec).trimmed() : FormatCurrency(m).trimmed();
}

} // namespace

// ------------------------------------------------------------------ creation

TFrmHA::TFrmHA(QWidget* parent) : DocumentEditor(PurchaseInvoiceConfig(), parent) {
    setObjectName(QStringLiteral("FrmHA"));
    // The party of this window is a supplier.
    edCdClient->setObjectName(QStringLiteral("edCdFour"));
    lClient->setObjectName(QStringLiteral("lFour"));
    btnFindClient->setObjectName(QStringLiteral("btnFindFour"));
    btnFindClient->setToolTip(QStringLiteral("Sélectionner un fournisseur"));
    btnClient->setObjectName(QStringLiteral("btnFour"));
    btnClient->setText(QStringLiteral("Fournis."));
    btnClient->setToolTip(QStringLiteral("Fournisseurs"));
    btnNew->setToolTip(QStringLiteral("Nouvelle facture"));
    btnEdit->setToolTip(QStringLiteral("Modifier les informations"));
    btnDelFact->setToolTip(QStringLiteral("Supprimer la facture"));
    btnFind->setToolTip(QStringLiteral("Chercher une facture d'achat"));
    btnPrior->setToolTip(QStringLiteral("Facture précédente"));
    btnNext->setToolTip(QStringLiteral("Facture suivante"));
    btnAddLine->setToolTip(QStringLiteral("insérer une nouvelle ligne facture"));
    btnModifLine->setToolTip(QStringLiteral("Modifier la ligne du Bon"));
    buildExtraHeader(pnlExtra);
    buildCommands();
    noDefaultButtons();
}

TFrmHA::~TFrmHA() = default;

// Lays the fields out on one grid that PaymentFields and the driver controls share: row 0 has the
// supplier's number, its date and the credit-note mark, and the payment and driver controls are
// placed from row 1 on. A new control needs a cell that none of them takes.
void TFrmHA::buildExtraHeader(QWidget* panel) {
    auto* g = new QGridLayout(panel);
    g->setContentsMargins(0, 0, 0, 0);
    auto label = [panel](const QString& t) { return new QLabel(t, panel); };
    g->addWidget(label(QStringLiteral("N° Fact.Four : ")), 0, 0);
    edNoFactFour = new QLineEdit(panel);
    edNoFactFour->setObjectName(QStringLiteral("edNoFactFour"));
    edNoFactFour->setMaxLength(20);
    edNoFactFour->setToolTip(QStringLiteral("N° de la facture fournisseur"));
    // Room for the 20 characters the number holds.
    WidenForText(edNoFactFour, QString(20, QLatin1Char('N')));
    g->addWidget(edNoFactFour, 0, 1);
    g->addWidget(label(QStringLiteral("Date : ")), 0, 2);
    edDFactFour = new QLineEdit(panel);
    edDFactFour->setObjectName(QStringLiteral("edDFactFour"));
    edDFactFour->setMaxLength(10);
    DigitsBecomeDate(edDFactFour);
    WidenForText(edDFactFour, DateSample());
    g->addWidget(edDFactFour, 0, 3);
    btnCalendFour = new QPushButton(QStringLiteral("..."), panel);
    btnCalendFour->setObjectName(QStringLiteral("btnCalendFour"));
    btnCalendFour->setToolTip(QStringLiteral("Afficher le calendrier"));
    g->addWidget(btnCalendFour, 0, 4);
    lblAvoir = label(QStringLiteral("Avoir"));
    lblAvoir->setObjectName(QStringLiteral("lblAvoir"));
    lblAvoir->setStyleSheet(QStringLiteral("color: red; font-weight: bold"));
    chkAvoir = new QCheckBox(panel);
    chkAvoir->setObjectName(QStringLiteral("chkAvoir"));
    g->addWidget(chkAvoir, 0, 5);
    g->addWidget(lblAvoir, 0, 6);

    Payment = new PaymentFields(panel, g);
    // The order of these entries has to match the pm constants, because the mode is the combo's
    // index: newDocumentProposals sets pmTerm as an index, and totalsPaymentMode returns the index
    // as the mode.
    cmbMP = Payment->addMode(
        1, 0,
        {QStringLiteral("Espèce"), QStringLiteral("Chèque"), QStringLiteral("Terme"), QStringLiteral("Virement")});
    edChq = Payment->addReference(1, 2);
    edBnq = Payment->addBank(1, 4, 2);
    edRemise = Payment->addDiscount(2, 0);
    edMt_Verse = Payment->addPaidOnAccount(2, 2);
    edMt_Verse->setStyleSheet(QStringLiteral("color: green; font-weight: bold"));
    const DriverControls drivers = AddDriverControls(panel, g, 2, 4);
    cmbChauf = drivers.cmbChauf;
    btnChauf = drivers.btnChauf;

    ConnectPaymentFields(this, *Payment, chkAvoir, m_loading, [this] { ApplyPaymentMode(); });
    connect(btnChauf, &QPushButton::clicked, this, [this] { RunAction([this] { btnChaufClick(); }); });
    connect(btnCalendFour, &QPushButton::clicked, this, [this] { RunAction([this] { btnCalendFourClick(); }); });
    edDFactFour->installEventFilter(this);
}

// Controls come first, then the menus, then the wiring, because the handlers connected near the
// end belong to buttons such as btnAddLine_CB and btnNoSerie that addLineBarFields creates.
void TFrmHA::buildCommands() {
    addLineBarFields();
    addGridScrollBar();
    addStatusPanels();

    // The main menu: the document's and the lines' commands.
    auto add = [this](QMenu* menu, const char* name, const QString& text, const QKeySequence& key = QKeySequence()) {
        QAction* a = menu->addAction(text);
        a->setObjectName(QLatin1String(name));
        // A shortcut with widget scope works through the widgets that hold the action, so the
        // window gets the action as well as the menu. Without that, the key would do nothing while
        // the menu is closed.
        if (!key.isEmpty()) {
            a->setShortcut(key);
            a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
            addAction(a);
        }
        return a;
    };
    PopupMenu1->addSeparator();
    mnModifLine = add(PopupMenu1, "mnModifLine", QStringLiteral("Modifier la ligne"));
    mnDelLine = add(PopupMenu1, "mnDelLine", QStringLiteral("Supprimer une &ligne"));
    mnNoSerie = add(PopupMenu1, "mnNoSerie", QStringLiteral("N° de Série"));
    mnDecal_Up = add(PopupMenu1, "mnDecal_Up", QStringLiteral("Décaler la ligne vers le haut"));
    mnDecal_Down = add(PopupMenu1, "mnDecal_Down", QStringLiteral("Décaler la ligne vers le bas"));
    // The extras submenu is taken out and added again so that it comes after the line commands
    // just appended.
    PopupMenu1->removeAction(mnExtras->menuAction());
    PopupMenu1->addMenu(mnExtras);
    keepExtras({mnInsS_Tot, mnInsLabel, mnInsBlankLine});
    PopupMenu1->addSeparator();
    mnImportBC = add(PopupMenu1, "mnImportBC", QStringLiteral("Importer des B.Cs"));
    QAction* exchangeExport = add(PopupMenu1, "mnExport", QStringLiteral("Exporter l'Achat"));
    QAction* exchangeImport = add(PopupMenu1, "mnImportHA", QStringLiteral("Importer des Achats"));
    AttachDocExchange(*this, QStringLiteral("H"), exchangeExport, exchangeImport);
    QMenu* fourMenu = PopupMenu1->addMenu(QStringLiteral("Fournisseur"));
    fourMenu->setObjectName(QStringLiteral("mnFournisseur"));
    QAction* ca = add(fourMenu, "mnCA", QStringLiteral("Chiffre d'Affaire"));
    QAction* solde = add(fourMenu, "mnSolde", QStringLiteral("Solde"));
    QAction* payments = add(fourMenu, "mnVersement", QStringLiteral("Versement "));
    QAction* sit = add(fourMenu, "mnSituation", QStringLiteral("Situation"));
    QAction* majFour = add(fourMenu, "mnMajFour", QStringLiteral("Mise à jour des fournisseurs"));
    QMenu* printMenu = PopupMenu1->addMenu(QStringLiteral("&Imprimer"));
    printMenu->setObjectName(QStringLiteral("mnImprimer"));
    QAction* pBR = add(printMenu, "mnPrintBR2", QStringLiteral("Bon de réception"));
    QAction* pA4 = add(printMenu, "mnPrintA4_2", QStringLiteral("Bon d'achat A4 - 210 x 297 mm"));
    QAction* pA5 = add(printMenu, "mnPrintA5_2", QStringLiteral("Bon d'achat A5 - 148.5 x 210 mm"));
    QAction* excel2 = add(printMenu, "mnPrintExcel2", QStringLiteral("Vers MS-Excel"));

    // The supplier menu under "Fournis.".
    PopupFour = new QMenu(this);
    PopupFour->setObjectName(QStringLiteral("PopupFour"));
    // The last-price command moves from the main menu to the supplier menu. It stays the same
    // action, and its handler is replaced further down.
    PopupMenu1->removeAction(mnLastPrice);
    PopupFour->addAction(mnLastPrice);
    QAction* ca2 = add(PopupFour, "mnCA2", QStringLiteral("Chiffre d'Affaire "));
    QAction* solde2 = add(PopupFour, "mnSolde2", QStringLiteral("Solde avec le fournisseur"));
    QAction* payments2 = add(PopupFour, "mnVFR2", QStringLiteral("Versements aux forunisseurx"));
    QAction* sit2 = add(PopupFour, "mnSitFour2", QStringLiteral("Situation avec le fournisseur"));
    // The supplier's statement, in both menus, through the window its subsystem registered.
    for (QAction* a : {sit, sit2}) {
        connect(a, &QAction::triggered, this, [this] {
            RunAction([this] {
                const QString code = edCdClient->text().trimmed();
                // The separate test for an empty code turns it away whatever IsNumber answers for
                // empty text.
                if (!IsNumber(code) || code.isEmpty()) return;
                OpenPartyWindow(kSupplierStatement, this, code.toLongLong(), DM()->PartyName(true, code.toLongLong()));
            });
        });
        // Read once at construction: an opener registered later does not make the entry appear in
        // this window.
        a->setVisible(HasPartyOpener(kSupplierStatement));
    }
    QAction* majFour2 = add(PopupFour, "mnMajFour2", QStringLiteral("Mise à jour des Forunisseurs"),
                            QKeySequence(QStringLiteral("Ctrl+F")));

    // The print menu under "&Imprimer".
    PopupPrint = new QMenu(this);
    PopupPrint->setObjectName(QStringLiteral("PopupPrint"));
    QAction* pFact = add(PopupPrint, "mnPrintFact", QStringLiteral("Facture d'Achat"));
    QAction* pBR1 = add(PopupPrint, "mnPrintBR", QStringLiteral("Bon de réception"));
    QAction* pEmb = add(PopupPrint, "mnPrintEmb", QStringLiteral("Situation des emballages"));
    QAction* pA41 = add(PopupPrint, "mnPrintA4", QStringLiteral("Bon d'achat A4 - 210 x 297 mm"));
    QAction* pA51 = add(PopupPrint, "mnPrintA5", QStringLiteral("Bon d'achat A5 - 148.5 x 210 mm"));
    // The purchase as a spreadsheet laid out like its paper.
    AttachDocExport(*this, {excel2, add(PopupPrint, "mnPrintExcel", QStringLiteral("Vers MS-Excel"))});

    // Wiring: every entry point runs the same command.
    auto on = [this](QObject* sender, std::function<void()> f) {
        // Accepts a menu action or a push button. A null pointer or a sender of another type is
        // left unconnected without a message.
        if (auto* a = qobject_cast<QAction*>(sender))
            connect(a, &QAction::triggered, this, [f] { RunAction(f); });
        else if (auto* b = qobject_cast<QPushButton*>(sender))
            connect(b, &QPushButton::clicked, this, [f] { RunAction(f); });
    };
    // The menu entry presses the button instead of calling its handler. click() does nothing on a
    // disabled button, so the button's state governs the menu command as well.
    on(mnModifLine, [this] { btnModifLine->click(); });
    on(mnDelLine, [this] { btnDelLine->click(); });
    on(mnDecal_Up, [this] { btnDecal_Up->click(); });
    on(mnDecal_Down, [this] { btnDecal_Down->click(); });
    on(mnNoSerie, [this] { ShowSerialNumbers(); });
    on(btnNoSerie, [this] { ShowSerialNumbers(); });
    on(btnAddLine_CB, [this] { btnAddLine_CBClick(); });
    // These actions come from the base. Their own text is passed back, so the label stays while
    // the handler becomes the purchase's.
    rebindCommand(mnInsS_Tot, mnInsS_Tot->text(), [this] { InsertPseudoLine(true); });
    rebindCommand(mnInsBlankLine, mnInsBlankLine->text(), [this] { InsertPseudoLine(false); });
    rebindCommand(mnInsLabel, mnInsLabel->text(), [this] { InsertTextLine(); });
    rebindCommand(mnLastPrice, mnLastPrice->text(), [this] { ApplyLastPrice(); });
    on(mnImportBC, [this] { mnImportBCClick(); });
    for (QAction* a : {ca, ca2}) on(a, [this] { ShowSupplierTurnover(); });
    for (QAction* a : {solde, solde2}) on(a, [this] { ShowSupplierBalance(); });
    for (QAction* a : {payments, payments2}) on(a, [this] { ShowSupplierPayments(); });
    for (QAction* a : {majFour, majFour2}) on(a, [this] { mnClientsClick(); });
    on(pFact, [this] { PrintDocument(PurchasePrint::Invoice); });
    on(pEmb, [this] { PrintPackagingStatement(); });
    for (QAction* a : {pBR, pBR1}) on(a, [this] { PrintDocument(PurchasePrint::ReceiptNote); });
    for (QAction* a : {pA4, pA41}) on(a, [this] { PrintDocument(PurchasePrint::VoucherA4); });
    for (QAction* a : {pA5, pA51}) on(a, [this] { PrintDocument(PurchasePrint::VoucherA5); });
    // Find looks by the supplier's number too, with the kind check.
    disconnect(btnFind, &QPushButton::clicked, this, nullptr);
    disconnect(mnFind, &QAction::triggered, this, nullptr);
    // The earlier connections had to be dropped first: Qt runs all the slots connected to a
    // signal, so one click would otherwise start two searches.
    on(btnFind, [this] { FindPurchase(); });
    on(mnFind, [this] { FindPurchase(); });
    btnClient->setEnabled(true);
    connect(btnClient, &QPushButton::clicked, this,
            [this] { PopupFour->popup(btnClient->mapToGlobal(QPoint(0, btnClient->height()))); });
    connect(btnPrint, &QPushButton::clicked, this,
            [this] { PopupPrint->popup(btnPrint->mapToGlobal(QPoint(0, btnPrint->height()))); });
    // Applied here from the option as it stands, and again at the first show.
    const bool serials = WC().UseSerialNumbers;
    btnNoSerie->setVisible(serials);
    mnNoSerie->setVisible(serials);
}

// Line bar: barcode entry, serial numbers, the title, the sale value and the stock figure.
void TFrmHA::addLineBarFields() {
    // The additions are placed relative to the base's buttons. If the panel's layout is not a
    // horizontal box, none of them is created; totalsComputed and showCurrentStock test their
    // label before using it.
    if (auto* row = qobject_cast<QHBoxLayout*>(pnlDetail->layout())) {
        btnAddLine_CB = new QPushButton(QStringLiteral("CB"), pnlDetail);
        btnAddLine_CB->setObjectName(QStringLiteral("btnAddLine_CB"));
        btnAddLine_CB->setToolTip(QStringLiteral("insérer une nouvelle ligne facture par code barre "));
        // A click here leaves the keyboard focus where it was, so the user can go on from the same
        // grid line or field.
        btnAddLine_CB->setFocusPolicy(Qt::NoFocus);
        row->insertWidget(row->indexOf(btnAddLine) + 1, btnAddLine_CB);
        btnNoSerie = new QPushButton(QStringLiteral("N/S"), pnlDetail);
        btnNoSerie->setObjectName(QStringLiteral("btnNoSerie"));
        btnNoSerie->setToolTip(QStringLiteral("Mise à jour des n° de série"));
        btnNoSerie->setFocusPolicy(Qt::NoFocus);
        row->insertWidget(row->indexOf(btnModifLine) + 1, btnNoSerie);
        auto* title = new QLabel(QStringLiteral("ACHATS"), pnlDetail);
        title->setObjectName(QStringLiteral("lblTitle"));
        title->setStyleSheet(QStringLiteral("color: gray; font-size: 16pt; font-weight: bold"));
        // The index is read once, before the inserts push the print button to the right. With the
        // button at 8, the title takes 8, the sale caption and value 9 and 10, the stock caption
        // and figure 11 and 12, and the button ends at 13.
        const int print = row->indexOf(btnPrint);
        row->insertWidget(print, title);
        row->insertWidget(print + 1, new QLabel(QStringLiteral("Vente"), pnlDetail));
        lblVente = new QLabel(QStringLiteral("0.00"), pnlDetail);
        lblVente->setObjectName(QStringLiteral("lblVente"));
        lblVente->setFrameShape(QFrame::Panel);
        row->insertWidget(print + 2, lblVente);
        auto* stockCaption = new QLabel(QStringLiteral("Stocks"), pnlDetail);
        stockCaption->setObjectName(QStringLiteral("lblStocksCaption"));
        row->insertWidget(print + 3, stockCaption);
        lblStocks = new QLabel(pnlDetail);
        lblStocks->setObjectName(QStringLiteral("lblStocks"));
        lblStocks->setFrameShape(QFrame::Panel);
        row->insertWidget(print + 4, lblStocks);
        // Both panels keep the room of a usual figure, empty or not, so that
        // the row does not jump while the lines are walked.
        for (QLabel* figure : {lblVente, lblStocks}) {
            figure->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            figure->setMinimumWidth(figure->fontMetrics().horizontalAdvance(QStringLiteral("-99 999.99")) + 8);
        }
    }
}

// The scroll bar beside the grid moves the current line; the grid's current
// line shows its stock, a double click modifies it, a title click sorts.
void TFrmHA::addGridScrollBar() {
    // Puts the grid and the bar in a new box that takes the grid's former place in the window,
    // then keeps the current row and the bar's value equal in both directions.
    if (auto* root = qobject_cast<QVBoxLayout*>(layout())) {
        auto* box = new QWidget(this);
        auto* h = new QHBoxLayout(box);
        h->setContentsMargins(0, 0, 0, 0);
        ScrollBar1 = new QScrollBar(Qt::Vertical, box);
        ScrollBar1->setObjectName(QStringLiteral("ScrollBar1"));
        ScrollBar1->setRange(0, 0);
        // replaceWidget hands back the layout item that held the grid, and the caller owns it.
        // Deleting the item frees that wrapper and not the grid, which is then added to the box.
        delete root->replaceWidget(Grid, box);
        h->addWidget(Grid, 1);
        h->addWidget(ScrollBar1);
        connect(ScrollBar1, &QScrollBar::valueChanged, this, [this](int v) {
            // The m_loading test stops the echo: when the grid's own row change sets the bar, the
            // bar does not set the row again.
            if (!m_loading && v >= 0 && v < Grid->queryModel()->rowCount()) Grid->setCurrentRowIndex(v);
        });
    }
    connect(Grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        showCurrentStock();
        if (ScrollBar1 && Grid->currentRowIndex() >= 0) {
            // The former flag is put back rather than cleared, so a row change in the middle of a
            // load does not end the loading state early.
            const bool was = m_loading;
            m_loading = true;
            ScrollBar1->setValue(Grid->currentRowIndex());
            m_loading = was;
        }
    });
    connect(Grid, &QAbstractItemView::doubleClicked, this, [this] {
        if (btnModifLine->isEnabled()) btnModifLine->click();
    });
    connect(Grid->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        const QString field = Grid->columnFieldName(column);
        RunAction([this, field] { SortLinesBy(field); });
    });
}

// Status panels: the supplier's turnover and balance.
void TFrmHA::addStatusPanels() {
    lblTurnover = new QLabel(StatusBar1);
    lblTurnover->setObjectName(QStringLiteral("lblTurnover"));
    lblBalance = new QLabel(StatusBar1);
    lblBalance->setObjectName(QStringLiteral("lblBalance"));
    StatusBar1->addPermanentWidget(lblTurnover);
    StatusBar1->addPermanentWidget(lblBalance);
}

// ------------------------------------------------------------------ showing

void TFrmHA::showEvent(QShowEvent* e) {
    // Qt sends a show event each time the window is shown again. This property marks the first
    // one, so that rights, drivers, title and listener are set up once.
    if (!property("rightsRead").toBool()) {
        setProperty("rightsRead", true);
        RunAction([this] {
            const int user = WC().CurrentUserId;
            // A supervisor gets both rights without a lookup. The results are kept in the window
            // and also written to the working context, where they replace what an earlier window
            // left.
            RightFactOldHA = WC().IsSupervisor || DM()->HasDocRight(QString(kRightFactOldHA), user);
            RightFactOldVFR = WC().IsSupervisor || DM()->HasDocRight(QStringLiteral("FACT_OLD_VFR"), user);
            WC().RightFactOldHA = RightFactOldHA;
            WC().RightFactOldVFR = RightFactOldVFR;
            fillDrivers();
            // A credit-note window opened without a document shows the greatest
            // credit note, or none; never an invoice.
            if (IdFact <= 0 && Avoir == -1) {
                // Settled before the base's showEvent, so that IdFact is already chosen when it
                // runs. kNoDocument has to be a positive number, because 0 or less means here that
                // no document was asked for.
                const qint64 id = greatestCreditNote();
                IdFact = id > 0 ? id : kNoDocument;
            }
        });
        if (Avoir == -1) setWindowTitle(QStringLiteral("Facture d'Avoir - ") + WC().CompanyName);
        lblStocks->setVisible(WC().ShowStockQty);
        if (auto* c = findChild<QLabel*>(QStringLiteral("lblStocksCaption"))) c->setVisible(WC().ShowStockQty);
        btnNoSerie->setVisible(WC().UseSerialNumbers);
        mnNoSerie->setVisible(WC().UseSerialNumbers);
        try {
            // Listens for the database event TRANS UPDATED. The reload happens in browse state
            // with a document shown, so an event does not replace a header the user is typing.
            m_events = std::make_unique<fb::EventListener>(DM()->NARDEX, QStringList{QStringLiteral("TRANS UPDATED")});
            connect(m_events.get(), &fb::EventListener::EventReceived, this, [this] {
                // The shown document read again, as stored.
                if (EditState == QLatin1String("B") && hasDocument()) RunAction([this] { OpenDocument(IdFact); });
            });
        } catch (...) {
            m_events.reset(); // without events the window still works
        }
    }
    DocumentEditor::showEvent(e);
}

// The listener is dropped once the close has been accepted. A close that is refused leaves the
// window open with its events still coming.
void TFrmHA::closeEvent(QCloseEvent* e) {
    DocumentEditor::closeEvent(e);
    if (e->isAccepted()) m_events.reset();
}

// Orders the numbers by value, so '10' ranks above '9', which a text order would reverse. A number
// with other characters, or with more than 18 digits, gets no value and comes after them in text
// order; the limit of 18 keeps the cast within BIGINT. Gives 0 when there is no credit note.
qint64 TFrmHA::greatestCreditNote() {
    fb::Query q(DM()->NARDEX,
                QStringLiteral("SELECT FIRST 1 ID_FACT FROM FENT_H WHERE AVOIR=-1 ORDER BY CASE WHEN TRIM(NOFACT) "
                               "SIMILAR TO '[0-9]{1,18}' THEN CAST(TRIM(NOFACT) AS BIGINT) END DESC NULLS LAST, "
                               "NOFACT DESC"));
    q.Open();
    return q.Eof() ? 0 : q.FieldByIndex(0).AsInteger();
}

// m_loading is held while the list is filled, so that handlers which test it ignore the index
// changes this causes.
void TFrmHA::fillDrivers() {
    const bool was = m_loading;
    m_loading = true;
    FillDriverList(cmbChauf);
    m_loading = was;
}

// loadExtraHeader finds its values under these names. A map gives an invalid value for an absent
// key, so a column dropped from this list would show as an empty field, with no error.
QStringList TFrmHA::extraHeaderColumns() const {
    return {QStringLiteral("NOFACTFOUR"), QStringLiteral("DFACTFOUR"), QStringLiteral("MP"),
            QStringLiteral("BNQ"),        QStringLiteral("CHQ"),       QStringLiteral("REMISE"),
            QStringLiteral("MTREMISE"),   QStringLiteral("MT_VERSE"),  QStringLiteral("AVOIR"),
            QStringLiteral("MTTMB"),      QStringLiteral("ID_CHAUF")};
}

// A is the purchase line and B its article. The text ends with a comma and a blank because more
// columns follow it in the query. prepareLineDialog, showCurrentStock and totalsComputed depend on
// these fields being read.
QString TFrmHA::extraLineColumns() const {
    return QStringLiteral("A.ID_DEPOT, A.DLC, B.IS_PERISSABLE, B.P_VENTE, B.STK_AL, B.PV1, B.PV2, B.PV3, B.PV4, ");
}

// The fields are set with m_loading on, so they do not pass for edits. ApplyPaymentMode then runs
// once, at the end, when the mode is known.
void TFrmHA::loadExtraHeader(const QVariantMap& row) {
    m_loading = true;
    edNoFactFour->setText(row.value(QStringLiteral("NOFACTFOUR")).toString().trimmed());
    const QDate four = row.value(QStringLiteral("DFACTFOUR")).toDate();
    edDFactFour->setText(four.isValid() ? FormatDate(four) : QString());
    Payment->load(row);
    const QVariant driver = row.value(QStringLiteral("ID_CHAUF"));
    SelectDriver(cmbChauf, driver.isValid() ? driver.toLongLong() : -1);
    // AVOIR is -1 on a credit note. The mark shows for such a document in whatever window it is
    // opened, and it also shows, unchecked, when a credit-note window holds an invoice.
    const bool credit = row.value(QStringLiteral("AVOIR")).toInt() == -1;
    chkAvoir->setVisible(credit || Avoir == -1);
    lblAvoir->setVisible(credit || Avoir == -1);
    chkAvoir->setChecked(credit);
    m_loading = false;
    ApplyPaymentMode();
}

// Leaves the mark unchecked even in a credit-note window; newDocumentProposals checks it when a
// document is started there.
void TFrmHA::clearExtraHeader() {
    m_loading = true;
    for (QLineEdit* e : {edNoFactFour, edDFactFour}) e->clear();
    Payment->clear();
    cmbChauf->setCurrentIndex(0);
    chkAvoir->setChecked(false);
    chkAvoir->setVisible(Avoir == -1);
    lblAvoir->setVisible(Avoir == -1);
    lblStocks->clear();
    m_loading = false;
    ApplyPaymentMode();
}

// The bank and reference fields open for the modes that use them. The amount paid on account opens
// for a chosen mode other than cash, which is paid in full; it stays closed when no mode is chosen
// (index -1) and in a credit-note window.
void TFrmHA::ApplyPaymentMode() {
    const int mp = Payment->mode();
    Payment->enableReferences(PaymentFields::UsesReferences(mp));
    edMt_Verse->setEnabled(Avoir != -1 && mp != pmCash && mp >= 0);
}

// ------------------------------------------------------------------ totals and payment row

Money TFrmHA::totalsDiscount() const { return Payment->discount(); }
// Read from the combo on screen, so a mode picked but not yet saved already counts in the totals.
int TFrmHA::totalsPaymentMode() const { return cmbMP->currentIndex(); }
int TFrmHA::paymentModeForLines() const { return cmbMP->currentIndex(); }

void TFrmHA::totalsComputed() {
    // The sale value of the document: each line at the article's current sale
    // price with its VAT, plus its oil tax.
    SaleValue = Money(0);
    UQueryModel* m = Grid->queryModel();
    if (m->isOpen()) {
        const int cQte = m->fieldIndex(QStringLiteral("QTE")), cTva = m->fieldIndex(QStringLiteral("TVA")),
                  cPv = m->fieldIndex(QStringLiteral("P_VENTE")), cTh = m->fieldIndex(QStringLiteral("TX_HUILE"));
        for (int r = 0; r < m->rowCount(); ++r) {
            // The price with tax is cut to two decimals before it is multiplied. At 10.55 with 19
            // % the unit gives 12.5545, cut to 12.55, and 3 units give 37.65; cutting once at the
            // end would give 37.66. An oil tax of 0.50 adds 1.50, so the line counts for 39.15.
            const Money q = moneyOf(m->value(r, cQte));
            const Money withTax =
                TruncDecimals(2, moneyOf(m->value(r, cPv)) * (Money(1) + moneyOf(m->value(r, cTva)) / Money(100)));
            SaleValue = SaleValue + TruncDecimals(2, withTax * q) + TruncDecimals(2, moneyOf(m->value(r, cTh)) * q);
        }
    }
    if (lblVente) lblVente->setText(FormatCurrency(SaleValue).trimmed());
}

// The base fills the common part first, then the window's payment fields are put over it, so the
// typed mode, bank and reference reach paymentRow.
PaymentInput TFrmHA::paymentInput() const {
    PaymentInput p = DocumentEditor::paymentInput();
    PutPaymentFields(p, *Payment);
    return p;
}

// The supplier's row, written by the documents' one routine.
PaymentRowValue TFrmHA::paymentRow(const PaymentInput& in) const { return PurchasePaymentRowFor(in); }

// ------------------------------------------------------------------ header

void TFrmHA::extraHeaderValues(QVariantMap& v, bool creating) {
    v[QStringLiteral("NOFACTFOUR")] = edNoFactFour->text().trimmed();
    const QDate four = ReadTypedDate(edDFactFour->text());
    // An empty or unreadable date is passed on as an empty value, not as a date of its own.
    v[QStringLiteral("DFACTFOUR")] = four.isValid() ? QVariant(four) : QVariant();
    PutPaymentHeaderValues(v, *Payment, cmbChauf, int(pmTerm));
    PutHeaderAmounts(v, Totals, creating);
    // The sign is put in when the document is created and left out of later saves, so a change
    // made in another kind of window cannot turn an invoice into a credit note. A window sign
    // other than -1 creates an invoice.
    if (creating) v[QStringLiteral("AVOIR")] = Avoir == -1 ? -1 : 1;
}

// Starts from an empty list, so defaults set earlier are dropped. Names and titles go together by
// position: the eight entries must keep the same order and the same count in both.
void TFrmHA::defaultGridFields(GridFieldList& f) {
    f = GridFieldList{};
    f.names << QStringLiteral("NUM") << QStringLiteral("LIB_ID_ART") << QStringLiteral("LIB_DESIG")
            << QStringLiteral("LIB_QTE") << QStringLiteral("LIB_PU") << QStringLiteral("LIB_TVA")
            << QStringLiteral("LIB_REMISE") << QStringLiteral("LIB_TOTAL");
    f.titles << QStringLiteral("N°") << QStringLiteral("Code") << QStringLiteral("Désignation")
             << QStringLiteral("Quantité") << QStringLiteral("Px Unit. H.T") << QStringLiteral("TVA")
             << QStringLiteral("Remise") << QStringLiteral("Total H.T");
}

// False stops the save when the supplier's date is not acceptable. The number is trimmed in the
// field itself, so the user sees the text that will be stored.
bool TFrmHA::checkExtraDates() {
    edNoFactFour->setText(edNoFactFour->text().trimmed());
    return CheckedOptionalDate(edDFactFour).has_value();
}

// Zero is accepted as an amount paid; a negative one is refused and the focus goes back to it. The
// unused references are cleared after this test, so a refused save leaves the typed bank and
// reference in place.
bool TFrmHA::checkExtraHeader() {
    if (NumericAmount(edMt_Verse) < Money(0)) {
        ErrorBox(QStringLiteral("Le montant du versement doit être supérieur ou égal à zéro !"));
        edMt_Verse->setFocus();
        return false;
    }
    Payment->clearUnusedReferences();
    return true;
}

// Answers with the supplier stored in the loaded row, which can differ from the code being typed,
// and with -1 when no document is shown.
qint64 TFrmHA::partyId() const {
    if (!hasDocument()) return -1;
    return m_row.value(QStringLiteral("ID_FOUR")).toLongLong();
}

int TFrmHA::documentSign() const {
    // The shown document's own sign; a window's sign only starts new documents.
    if (hasDocument()) return doc::NormalizedSign(m_row.value(QStringLiteral("AVOIR")).toInt());
    return doc::NormalizedSign(Avoir);
}

// ------------------------------------------------------------------ rights

void TFrmHA::afterShow() {
    // The user's own latest purchase: his, and none of his is newer (a newer
    // purchase of another user is not his to change).
    OwnLastDoc = !hasDocument() || RightFactOldHA ||
        (m_row.value(QStringLiteral("USERID")).toString().trimmed() == WC().CurrentUserName.trimmed() &&
         IsUsersLatestDocument(IdFact));
    // The condition above stops at the first term that decides it: the latest-document query runs
    // just for a user's own purchase when he lacks the right to old ones. Its answer has to be in
    // OwnLastDoc before the commands are refreshed here.
    ApplyEditState();
    syncScrollBar();
    showCurrentStock();
}

// Adjusts the commands after an edit state change. The order matters: the line buttons are first
// cut by ownership, and then the menu entries copy the state of their button, so a command is not
// open in one place and closed in the other.
void TFrmHA::afterEditState() {
    const bool browse = EditState == QLatin1String("B");
    btnChauf->setEnabled(!browse);
    btnCalendFour->setEnabled(!browse);
    // A window without a sign cannot start a document.
    const bool mayNew = browse && (Avoir == 1 || Avoir == -1);
    btnNew->setEnabled(mayNew);
    mnNew->setEnabled(mayNew);
    btnPrint->setEnabled(browse);
    PopupPrint->setEnabled(browse);
    const bool mayChange = isOwnDocument();
    if (!mayChange)
        for (QPushButton* b : {btnAddLine, btnDelLine, btnModifLine, btnDecal_Up, btnDecal_Down}) b->setEnabled(false);
    // Adding by barcode follows the add button, and serial numbers follow the modify button, so
    // these extra buttons need no right test of their own.
    btnAddLine_CB->setEnabled(btnAddLine->isEnabled());
    btnNoSerie->setEnabled(btnModifLine->isEnabled());
    mnModifLine->setEnabled(btnModifLine->isEnabled());
    mnDelLine->setEnabled(btnDelLine->isEnabled());
    mnNoSerie->setEnabled(btnModifLine->isEnabled());
    mnDecal_Up->setEnabled(btnDecal_Up->isEnabled());
    mnDecal_Down->setEnabled(btnDecal_Down->isEnabled());
    for (QAction* a : {mnInsS_Tot, mnInsLabel, mnInsBlankLine}) a->setEnabled(mayChange);
    mnImportBC->setEnabled(importBCAllowed());
    // While a header is edited, the payment fields also depend on the mode, so their state is
    // worked out again here.
    if (!browse) ApplyPaymentMode();
}

// True means refused, with the reason already shown to the user. The other deny methods follow the
// same convention.
bool TFrmHA::denyEdit() {
    if (!isOwnDocument()) {
        InfoBox(QStringLiteral("Sécurité : La facture d'achat ne peut pas être modifiée !"));
        return true;
    }
    return false;
}

// Saving a change is held to the same ownership test as starting it.
bool TFrmHA::denyModifiedSave() { return denyEdit(); }

// True refuses the line change: without a message when there is no saved document, with one when
// the document is not the user's to change. The write right is tested ahead of both.
bool TFrmHA::lineWriteDenied() {
    if (!MayWrite) DenyWrite();
    if (!hasDocument() || IdFact <= 0) return true;
    if (!isOwnDocument()) {
        InfoBox(QStringLiteral("Sécurité : La facture d'achat ne peut pas être modifiée !"));
        return true;
    }
    return false;
}

// The condition is added to the SQL as it stands, so it must be empty or begin with AND and name
// its columns through the alias P. Its values travel in params, whose keys must be the parameter
// names it uses. The serials looked at are the purchase's rows of TYPE_ID 0.
bool TFrmHA::serialsUsed(const QString& condition, const QVariantMap& params) {
    // A serial of this purchase that was sold (1) or used in a stock adjustment
    // (2), on whatever article: a serial names one unit, and the sale checks
    // it by the serial alone.
    fb::Query q(
        DM()->NARDEX,
        QStringLiteral("SELECT FIRST 1 P.NO_SERIE FROM T_NO_SERIE P WHERE P.ID_FACT=:ID_FACT AND P.TYPE_ID=0 ") +
            condition +
            QStringLiteral(" AND EXISTS (SELECT 1 FROM T_NO_SERIE S WHERE S.NO_SERIE=P.NO_SERIE AND "
                           "S.TYPE_ID IN (1, 2))"));
    q.ParamByName(QStringLiteral("ID_FACT")).AsInteger(IdFact);
    for (auto it = params.begin(); it != params.end(); ++it) q.ParamByName(it.key()).AsVariant(it.value());
    // One row is enough to answer, hence FIRST 1 in the query; no row means that none of the
    // serials was used.
    q.Open();
    return !q.Eof();
}

// Ownership is tested first, so a user without the right is told that rather than about serials.
// The empty condition makes the serial test cover the whole purchase.
bool TFrmHA::denyDelete() {
    if (!isOwnDocument()) {
        InfoBox(QStringLiteral("Sécurité : La facture d'achat ne peut pas être supprimée !"));
        return true;
    }
    if (serialsUsed(QString(), {})) {
        InfoBox(
            QStringLiteral("Des n° de série de cet achat ont été vendus !\rIl faudra supprimés ces n° avant de "
                           "supprimer cette facture."));
        return true;
    }
    return false;
}

// The filter on TYPE_ID leaves the rows of sales (1) and stock adjustments (2) alone, even where
// their ID_FACT holds the same value.
void TFrmHA::deleteDependents() {
    // The purchase's own serial numbers go with it.
    fb::Query q(DM()->NARDEX, QStringLiteral("DELETE FROM T_NO_SERIE WHERE ID_FACT=:ID_FACT AND TYPE_ID IN (0, 4)"));
    q.ParamByName(QStringLiteral("ID_FACT")).AsInteger(IdFact);
    q.ExecSQL();
}

// The test is by article and not by line, so one sold serial blocks the deletion of each line of
// this purchase that carries the article. A line without an article has no serials and passes.
bool TFrmHA::denyLineDelete(int /*num*/, qint64 idArt) {
    if (idArt <= 0) return false;
    if (serialsUsed(QStringLiteral("AND P.ID_ART=:ID_ART"), {{QStringLiteral("ID_ART"), idArt}})) {
        InfoBox(
            QStringLiteral("Des n° de série de cet article ont été vendus !\rIl faudra supprimés ces n° avant "
                           "de supprimer cet article."));
        return true;
    }
    return false;
}

void TFrmHA::lineDeleting(int num, qint64 idArt) {
    if (idArt <= 0) return;
    // The line's serials go with it, unless another line of this purchase
    // still carries the article.
    fb::Query q(
        DM()->NARDEX,
        QStringLiteral("DELETE FROM T_NO_SERIE WHERE ID_FACT=:ID_FACT AND TYPE_ID IN (0, 4) AND ID_ART=:ID_ART AND "
                       "NOT EXISTS (SELECT 1 FROM FDET_H D WHERE D.ID_FACT=:ID_FACT AND D.ID_ART=:ID_ART "
                       "AND D.NUM<>:NUM)"));
    q.ParamByName(QStringLiteral("ID_FACT")).AsInteger(IdFact);
    q.ParamByName(QStringLiteral("ID_ART")).AsInteger(idArt);
    q.ParamByName(QStringLiteral("NUM")).AsInteger(num);
    q.ExecSQL();
}

void TFrmHA::newDocumentProposals() {
    // A document just started belongs to the user who starts it, whatever the one shown before
    // allowed.
    OwnLastDoc = true;
    m_loading = true;
    cmbMP->setCurrentIndex(pmTerm); // whatever the dossier's default mode
    chkAvoir->setVisible(Avoir == -1);
    lblAvoir->setVisible(Avoir == -1);
    chkAvoir->setChecked(Avoir == -1);
    lblStocks->clear();
    lblVente->setText(QStringLiteral("0.00"));
    m_loading = false;
    ApplyPaymentMode();
    // A default supplier of 0 or less means that none is set, and the party is then left as it
    // was.
    if (WC().DefaultSupplierId > 0) {
        edCdClient->setText(QString::number(WC().DefaultSupplierId));
        lClient->setText(DM()->PartyName(true, WC().DefaultSupplierId));
    }
}

// True reports the key as dealt with, false leaves it to the caller. F3 counts as dealt with even
// when the supplier picker is disabled.
bool TFrmHA::kindKey(int key, Qt::KeyboardModifiers mods) {
    if (mods == Qt::NoModifier && key == Qt::Key_F3) {
        // F3 picks the supplier while the header is typed.
        if (btnFindClient->isEnabled()) RunAction([this] { btnFindClientClick(); });
        return true;
    }
    // Swallowed while the new-document button is disabled, so the key goes no further than the
    // button would; otherwise the method answers false for F7.
    if (mods == Qt::NoModifier && key == Qt::Key_F7 && !btnNew->isEnabled()) return true;
    if (mods == Qt::ControlModifier && key == Qt::Key_F) {
        RunAction([this] { mnClientsClick(); });
        return true;
    }
    return false;
}

// ------------------------------------------------------------------ find

void TFrmHA::FindPurchase() {
    if (EditState != QLatin1String("B")) return;
    if (!AskProgramPassword()) return;
    TfrmFindFact dlg(this);
    dlg.setWindowTitle(m_cfg.words.findTitle);
    dlg.lTypeFact->setText(m_cfg.words.findTitle);
    dlg.edNoFactFour->setEnabled(true);
    dlg.lNoFactFour->setEnabled(true);
    dlg.edNoFact->clear();
    if (ShowModal(&dlg) != QDialog::Accepted) return;
    const QString no = dlg.edNoFact->text().trimmed();
    const QString four = dlg.edNoFactFour->text().trimmed();
    QString condition;
    QString value;
    // A number in the first field is looked up in NOFACT. Other text there ends the search, even
    // when the supplier's number is filled in. The column comes from a fixed text and the typed
    // value is bound as V.
    if (IsNumber(no)) {
        condition = QStringLiteral("NOFACT=:V");
        value = no;
    } else if (no.isEmpty() && !four.isEmpty()) {
        condition = QStringLiteral("NOFACTFOUR=:V");
        value = four;
    } else {
        return;
    }
    fb::Query q(DM()->NARDEX,
                QStringLiteral("SELECT FIRST 1 ID_FACT, AVOIR FROM FENT_H WHERE ") + condition +
                    QStringLiteral(" ORDER BY ID_FACT"));
    // Cut to 20 characters, the length the header accepts for the supplier's number. When several
    // purchases match, the one with the lowest ID_FACT is taken.
    q.ParamByName(QStringLiteral("V")).AsString(value.left(20));
    q.Open();
    if (q.Eof()) return; // the shown document stays
    const qint64 id = q.FieldByIndex(0).AsInteger();
    const int avoir = int(q.FieldByIndex(1).AsInteger());
    q.Close();
    // A window without a sign shows either kind.
    if ((Avoir == 1 || Avoir == -1) && doc::NormalizedSign(avoir) != Avoir) {
        // The sign of the window tells which way the mismatch goes: -1 means that the number found
        // is an invoice, 1 that it is a credit note. In both cases the shown document stays.
        if (Avoir == -1)
            InfoBox(
                QStringLiteral("F A C T U R E   D E   V E N T E\r\rVeuillez exécuter le menu des factures de "
                               "vente pour traiter cette facture !"));
        else
            InfoBox(
                QStringLiteral("F A C T U R E   D ' A V O I R\r\rVeuillez exécuter le menu des factures "
                               "d'avoir pour traiter cette facture !"));
        return;
    }
    OpenDocument(id);
}

// ------------------------------------------------------------------ lines

void TFrmHA::prepareLineDialog(TfrmQte& dlg) {
    auto field = [this](const char* f) { return Grid->fieldValue(QLatin1String(f)); };
    // A null depot becomes -1, rather than the 0 that toInt would give for it.
    dlg.IdDepot = field("ID_DEPOT").isNull() ? -1 : field("ID_DEPOT").toInt();
    dlg.Dlc = field("DLC").toDate();
    dlg.IsPerissable = field("IS_PERISSABLE").toInt() == 1;
    dlg.PVente = moneyOf(field("P_VENTE"));
    const Money cond = moneyOf(field("COND"));
    // Counts the whole packs in the line, without its sign: a quantity of -25 with COND 12 gives
    // 25 / 12, cut to 2. A COND of zero would mean a division by zero, so it counts as one pack.
    dlg.NbPack = cond.isZero() ? 1 : int((moneyOf(field("QTE")).abs() / cond).truncDecimals(0).toString(0).toInt());
    const QString desig = field("DESIG_ART").toString().trimmed();
    dlg.lDesig->setText(field("ID_ART").toString() + QStringLiteral(" - ") + desig);
    // The four sale prices go in by number, so index 0, chosen below, is PV1.
    for (const char* pv : {"PV1", "PV2", "PV3", "PV4"}) dlg.cmbPrix->addItem(FormatCurrency(moneyOf(field(pv))));
    dlg.cmbPrix->setCurrentIndex(0);
}

void TFrmHA::btnAddLine_CBClick() {
    // Lines are stored under the document's ID_FACT, so the header has to be saved before the
    // first one can be added.
    if (!headerSavedForLines()) return;
    if (lineWriteDenied()) return;
    TfrmQte_Code_B dlg(this);
    dlg.Mode = QStringLiteral("I");
    dlg.DocKind = m_cfg.kind;
    dlg.DetailQuery = Grid->queryModel();
    dlg.DetailTable = m_cfg.detailTable;
    dlg.RightObject = m_cfg.rightsObject;
    dlg.IdFact = IdFact;
    dlg.PartyName = lClient->text();
    // Passes the sign of the shown document, so a credit note opened in a window without a sign
    // still gets lines of its own kind.
    dlg.Avoir = doc::NormalizedSign(documentSign());
    const QVariant pv = Grid->currentRowIndex() >= 0 ? Grid->fieldValue(QStringLiteral("P_VENTE")) : QVariant();
    if (pv.isValid() && !pv.isNull()) dlg.PVente = moneyOf(pv);
    dlg.PartyBalance = TotalToPay;
    dlg.DocTotal = TotalToPay;
    dlg.LineCount = LineCount;
    try {
        ShowModal(&dlg);
    } catch (...) {
        // Lines may have been stored before the dialog failed, so totals and payment row are
        // brought up to date before the exception goes on.
        AfterLinesChanged();
        throw;
    }
    // Totals and payment row follow, even when nothing was added.
    AfterLinesChanged();
    syncScrollBar();
}

bool TFrmHA::pseudoLinesAllowed() {
    // The pseudo-lines need a saved document shown in browse state; the write
    // right and the document rights are those of every line change.
    if (IdFact <= 0 || !hasDocument() || EditState != QLatin1String("B")) return false;
    return !lineWriteDenied();
}

void TFrmHA::InsertPseudoLine(bool subTotal) {
    if (!pseudoLinesAllowed()) return;
    const int current = CurrentLineNum();
    const int num = current > 0 ? current : 1;
    RunLineStep([&] {
        // A sub-total carries the fixed text and the doc::ctlSubTotal mark, while a blank line has
        // both empty.
        doc::InsertPseudoLine(*DM(), m_cfg.detailTable, IdFact, num,
                              {subTotal ? kPurchaseSubTotal : QString(), subTotal ? doc::ctlSubTotal : QString(), 0});
    });
    LocateLine(num);
    syncScrollBar();
}

void TFrmHA::InsertTextLine() {
    if (!pseudoLinesAllowed()) return;
    const int current = CurrentLineNum();
    const int num = current > 0 ? current : 1;
    TfrmInsertLib dlg(this);
    dlg.Mode = QStringLiteral("I");
    // A text line has no article, which -1 says here; the checks made on lines by article pass
    // over ids of 0 or less.
    dlg.IdArt = -1;
    dlg.IdFact = IdFact;
    dlg.Num = num;
    dlg.DetailTable = m_cfg.detailTable;
    dlg.RightObject = m_cfg.rightsObject;
    dlg.DetailQuery = Grid->queryModel();
    ShowModal(&dlg);
    // The dialog's result is not looked at: the lines are read again after a cancel as well.
    ReloadLines();
    LocateLine(num);
    syncScrollBar();
}

void TFrmHA::ApplyLastPrice() {
    const QString code = edCdClient->text().trimmed();
    if (!IsNumber(code) || !hasDocument()) return;
    const int num = CurrentLineNum();
    if (num < 0) return;
    const qint64 idArt = Grid->fieldValue(QStringLiteral("ID_ART")).toLongLong();
    // Text and sub-total lines have no article, so there is no earlier price to look for.
    if (idArt <= 0) return;
    // Tested before the dialog opens, so the user does not pick a price that could not be stored.
    if (EditState != QLatin1String("B") || lineWriteDenied()) return;
    TfrmLastPrice dlg(this);
    dlg.lClient->setText(lClient->text());
    dlg.lArticle->setText(Grid->fieldValue(QStringLiteral("DESIG_ART")).toString().trimmed());
    dlg.Side = QStringLiteral("F");
    dlg.IdParty = code.toLongLong();
    dlg.IdArt = idArt;
    // A price of -1 means that none was picked, even if the dialog was accepted. Zero is a real
    // price and is written.
    if (ShowModal(&dlg) != QDialog::Accepted || dlg.Price == Money(-1)) return;
    const Money price = dlg.Price;
    RunLineStep([&] {
        // ID_ART is part of the condition because line numbers can change while the dialog is
        // open: if another article has taken this number, no line is updated.
        fb::Query q(DM()->NARDEX,
                    QStringLiteral("UPDATE ") + m_cfg.detailTable +
                        QStringLiteral(" SET P_UNIT=:P_UNIT WHERE ID_FACT=:ID_FACT AND NUM=:NUM AND "
                                       "ID_ART=:ID_ART"));
        q.ParamByName(QStringLiteral("P_UNIT")).AsDecimal(price);
        q.ParamByName(QStringLiteral("ID_FACT")).AsInteger(IdFact);
        q.ParamByName(QStringLiteral("NUM")).AsInteger(num);
        q.ParamByName(QStringLiteral("ID_ART")).AsInteger(idArt);
        q.ExecSQL();
    });
    LocateLine(num);
}

// Renumbers the stored lines in the order of the clicked column, so the order lasts beyond this
// window. If the numbers are read in the order 3, 1, 2, the lines are parked at -1, -2 and -3;
// then -3 becomes 1, -1 becomes 2 and -2 becomes 3.
void TFrmHA::SortLinesBy(const QString& field) {
    // The order of a shown column: its stored source, from a fixed list.
    static const QMap<QString, QString> sources{{QStringLiteral("NUM"), QStringLiteral("A.NUM")},
                                                {QStringLiteral("LIB_ID_ART"), QStringLiteral("A.ID_ART")},
                                                {QStringLiteral("LIB_DESIG"), QStringLiteral("B.DESIG")},
                                                {QStringLiteral("LIB_QTE"), QStringLiteral("A.QTE")},
                                                {QStringLiteral("LIB_PU"), QStringLiteral("A.P_UNIT")},
                                                {QStringLiteral("LIB_TVA"), QStringLiteral("A.TVA")},
                                                {QStringLiteral("LIB_REMISE"), QStringLiteral("A.REMISE")},
                                                {QStringLiteral("LIB_TX_HUILE"), QStringLiteral("A.TX_HUILE")},
                                                {QStringLiteral("LIB_TOTAL"), QStringLiteral("A.P_UNIT * A.QTE")},
                                                {QStringLiteral("PACK"), QStringLiteral("B.COND")},
                                                {QStringLiteral("DLC"), QStringLiteral("A.DLC")}};
    const QString key = field.trimmed().toUpper();
    // A column outside the list sorts by the article's name. The field name serves as a key, and
    // what enters the SQL is one of the fixed expressions.
    const QString source = sources.value(key, QStringLiteral("B.DESIG"));
    if (IdFact <= 0 || !hasDocument() || EditState != QLatin1String("B") || LineCount < 2) return;
    if (lineWriteDenied()) return;
    // A second click on the same column turns the order round and a third turns it back; a click
    // on another column starts ascending.
    const bool descending = m_sortField == key && !m_sortDescending;
    // The line's number is about to change, so its article is kept to find it again. After the
    // sort, the first row with that article becomes the current one.
    const qint64 currentArt = Grid->fieldValue(QStringLiteral("ID_ART")).toLongLong();
    RunLineStep([&] {
        const QString t = m_cfg.detailTable;
        QList<int> order;
        {
            // The whole order is read into a list before a number changes. Lines with equal values
            // keep their present order through A.NUM, in a descending sort too.
            fb::Query q(DM()->NARDEX,
                        QStringLiteral("SELECT A.NUM FROM ") + t +
                            QStringLiteral(" A LEFT JOIN FART B ON A.ID_ART=B.ID_ART WHERE "
                                           "A.ID_FACT=:ID_FACT ORDER BY ") +
                            source + (descending ? QStringLiteral(" DESC") : QString()) + QStringLiteral(", A.NUM"));
            q.ParamByName(QStringLiteral("ID_FACT")).AsInteger(IdFact);
            for (q.Open(); !q.Eof(); q.Next()) order << int(q.FieldByIndex(0).AsInteger());
        }
        // Parked below zero first, so the (ID_FACT, NUM) key never collides.
        fb::Query park(
            DM()->NARDEX,
            QStringLiteral("UPDATE ") + t + QStringLiteral(" SET NUM=-NUM WHERE ID_FACT=:ID_FACT AND NUM>0"));
        park.ParamByName(QStringLiteral("ID_FACT")).AsInteger(IdFact);
        park.ExecSQL();
        fb::Query set(
            DM()->NARDEX,
            QStringLiteral("UPDATE ") + t + QStringLiteral(" SET NUM=:NUM WHERE ID_FACT=:ID_FACT AND NUM=:OLD"));
        // The position in the list gives the new number, so numbering runs from 1 without gaps
        // whatever it was before.
        for (int i = 0; i < order.size(); ++i) {
            set.ParamByName(QStringLiteral("NUM")).AsInteger(i + 1);
            set.ParamByName(QStringLiteral("ID_FACT")).AsInteger(IdFact);
            set.ParamByName(QStringLiteral("OLD")).AsInteger(-order[i]);
            set.ExecSQL();
        }
    });
    // Kept after the step has run: if RunLineStep throws, the next click still starts from the
    // former column and direction.
    m_sortField = key;
    m_sortDescending = descending;
    UQueryModel* m = Grid->queryModel();
    for (int r = 0; r < m->rowCount(); ++r)
        if (m->fieldValue(r, QStringLiteral("ID_ART")).toLongLong() == currentArt) {
            Grid->setCurrentRowIndex(r);
            break;
        }
}

void TFrmHA::showCurrentStock() {
    if (!lblStocks) return;
    // Without a current row the panel is emptied, so it does not go on showing the stock of a line
    // that is gone.
    if (Grid->currentRowIndex() < 0 || !Grid->queryModel()->isOpen()) {
        lblStocks->clear();
        return;
    }
    const Money qt = moneyOf(Grid->fieldValue(QStringLiteral("QT_ST")));
    const Money alert = moneyOf(Grid->fieldValue(QStringLiteral("STK_AL")));
    lblStocks->setText(amountText(qt));
    // Red begins at the alert level itself: with an alert of 5, a stock of 5 is red and 6 is
    // black. A missing level counts as 0, so a stock of 0 is red as well.
    lblStocks->setStyleSheet(alert < qt ? QStringLiteral("color: black") : QStringLiteral("color: red"));
}

// One step of the bar is one line: 7 lines give the range 0 to 6. Without lines the range is 0 to
// 0, and a current row of -1 is shown as 0. m_loading is held because setValue would otherwise
// move the grid.
void TFrmHA::syncScrollBar() {
    if (!ScrollBar1) return;
    const bool was = m_loading;
    m_loading = true;
    ScrollBar1->setRange(0, std::max(0, LineCount - 1));
    ScrollBar1->setValue(std::max(0, Grid->currentRowIndex()));
    m_loading = was;
}

// ------------------------------------------------------------------ supplier commands

Money TFrmHA::ShowSupplierBalance() {
    const QString code = edCdClient->text().trimmed();
    // A shown document is needed because the date comes from its stored row. The 0 returned here
    // means that nothing was computed, and the panel keeps its former text.
    if (!IsNumber(code) || !hasDocument()) return Money(0);
    Figures f(DM()->NARDEX, WC().ExerciseYear);
    // At the end of the stored document date.
    const Money m = f.PartyBalanceAt(PartySide::Supplier, code.toLongLong(),
                                     m_row.value(QStringLiteral("DFACT")).toDate(), QTime());
    lblBalance->setText(FormatCurrency(m).trimmed());
    InfoBox(QStringLiteral("Le Solde du fournisseur, au ") + edDFact->text() + QStringLiteral(", est de : ****  ") +
            FormatCurrency(m).trimmed());
    return m;
}

void TFrmHA::ShowSupplierPayments() {
    const QString code = edCdClient->text().trimmed();
    if (!IsNumber(code) || code.isEmpty()) return;
    OpenPartyWindow(QStringLiteral("FVFR"), this, code.toLongLong(), DM()->PartyName(true, code.toLongLong()));
}

// Unlike the balance, this works without a shown document, since both the code and the date are
// the typed ones. A date that cannot be read ends it before a query is made.
Money TFrmHA::ShowSupplierTurnover() {
    const QString code = edCdClient->text().trimmed();
    if (!IsNumber(code)) return Money(0);
    const QDate date = ReadTypedDate(edDFact->text());
    if (!date.isValid()) return Money(0);
    Figures f(DM()->NARDEX, WC().ExerciseYear);
    const Money m = f.PartyTurnoverTo(PartySide::Supplier, code.toLongLong(), date);
    lblTurnover->setText(FormatCurrency(m).trimmed());
    InfoBox(QStringLiteral("Le chiffre d'affaire du Fournisseur, au ") + edDFact->text() +
            QStringLiteral(", est de : \r") + FormatCurrency(m).trimmed());
    return m;
}

void TFrmHA::ShowSerialNumbers() {
    if (!hasDocument() || Grid->currentRowIndex() < 0) return;
    // Serials belong to articles, so sub-total, blank and text lines, which lack the article mark,
    // are passed over.
    if (Grid->fieldValue(QStringLiteral("CTL")).toString().trimmed() != doc::ctlArticle) return;
    TfrmListNoSerie dlg(this);
    dlg.IsSale = serialTypeId(); // a purchase credit note's units go back to the supplier
    dlg.IdFact = IdFact;
    dlg.IdArt = Grid->fieldValue(QStringLiteral("ID_ART")).toLongLong();
    dlg.Desig = Grid->fieldValue(QStringLiteral("LIB_DESIG")).toString().trimmed();
    // Serials count whole units, so the sign and the decimals are dropped: a quantity of -3.5 asks
    // for 3.
    dlg.Qte = moneyOf(Grid->fieldValue(QStringLiteral("QTE"))).abs().truncDecimals(0).toString(0).toInt();
    dlg.IdParty = m_row.value(QStringLiteral("ID_FOUR")).toLongLong();
    dlg.NoFact = LoadedNoFact;
    dlg.DFact = m_row.value(QStringLiteral("DFACT")).toDate();
    dlg.RightName = m_cfg.rightsObject;
    ShowModal(&dlg);
}

// The refill is handed over as a function, so the combo can be brought up to date with the drivers
// just edited while m_loading is held.
void TFrmHA::btnChaufClick() {
    EditDrivers(this, cmbChauf, [this] { fillDrivers(); });
}

void TFrmHA::btnCalendFourClick() {
    // In browse state the header is not open for typing, so a date may not be picked into it
    // either. A cancelled calendar leaves the field as it was.
    if (EditState == QLatin1String("B")) return;
    TfrmCalendar dlg(this);
    if (ShowModal(&dlg) != QDialog::Accepted) return;
    edDFactFour->setText(FormatDate(dlg.myCalend->selectedDate()));
}

// ------------------------------------------------------------------ printing

std::unique_ptr<TRptLayout> TFrmHA::PrintLayout(PurchasePrint print) {
    // A null result tells PrintDocument that there is nothing to print.
    if (!hasDocument()) return nullptr;
    if (print == PurchasePrint::Invoice || print == PurchasePrint::ReceiptNote) {
        // The layouts read what they need.
        if (print == PurchasePrint::ReceiptNote) {
            // The caller owns the layout returned; it must outlive the RunLayout call, which takes
            // it by reference.
            auto rpt = std::make_unique<TfrmRptBR>();
            rpt->IdFact = IdFact;
            return rpt;
        }
        auto rpt = std::make_unique<TfrmRptFact_HA>();
        rpt->IdFact = IdFact;
        return rpt;
    }
    // The vouchers print the stored header, whatever is typed.
    fb::Query q(DM()->NARDEX,
                QStringLiteral("SELECT NOFACT, DFACT, HFACT, ID_FOUR, MP, NB, MTHT, MTTVA, MTREMISE, "
                               "MT_TH, MTTMB, MT_VERSE, AVOIR FROM FENT_H WHERE ID_FACT=:ID_FACT"));
    q.ParamByName(QStringLiteral("ID_FACT")).AsInteger(IdFact);
    q.Open();
    // The row can be missing when the purchase was deleted elsewhere after it was shown here.
    if (q.Eof()) return nullptr;
    // The invoice and the receipt note have returned above, so what is not the A4 voucher is the
    // A5 one.
    std::unique_ptr<TVoucherBase> v =
        VoucherForPaper(print == PurchasePrint::VoucherA4 ? PaperA4 : PaperA5, VoucherSide::Purchase);
    // Both helpers read the row the query stands on, so they can be used just while q stays open
    // on it.
    auto s = [&](const char* c) { return q.FieldByName(QLatin1String(c)).AsString().trimmed(); };
    auto m = [&](const char* c) { return q.FieldByName(QLatin1String(c)).AsDecimal(); };
    v->IdFact = IdFact;
    v->NoFact = s("NOFACT");
    v->PricesTTC = false;
    v->DFact = q.FieldByName(QStringLiteral("DFACT")).AsDate();
    v->HFact = q.FieldByName(QStringLiteral("HFACT")).AsTime();
    v->IdClient = q.FieldByName(QStringLiteral("ID_FOUR")).AsInteger(); // the supplier
    v->ClientName = DM()->PartyName(true, v->IdClient);
    v->MP = int(q.FieldByName(QStringLiteral("MP")).AsInteger());
    v->NB = s("NB");
    v->MtHT = m("MTHT");
    v->MtTVA = m("MTTVA");
    v->MtRemise = m("MTREMISE");
    v->MtTH = m("MT_TH");
    v->MtTmb = m("MTTMB");
    v->MtVerse = m("MT_VERSE");
    v->Avoir = int(q.FieldByName(QStringLiteral("AVOIR")).AsInteger());
    return v;
}

// The supplier's packaging statement at the purchase's date (the reports
// register it by name).
void TFrmHA::PrintPackagingStatement() {
    if (EditState != QLatin1String("B") || !hasDocument() || IdFact <= 0) return;
    std::unique_ptr<TRptLayout> rpt = CreateLayout(QStringLiteral("TfrmRptEtat_Emballage"));
    // Without a layout under that name the command ends without a message.
    if (!rpt) return;
    // The left join keeps the purchase when its supplier has no row in FFR; the name is then
    // empty, but the statement can still be printed.
    fb::Query q(DM()->NARDEX,
                QStringLiteral("SELECT E.ID_FOUR, E.DFACT, F.NOM FROM FENT_H E "
                               "LEFT JOIN FFR F ON F.ID_FOUR = E.ID_FOUR WHERE E.ID_FACT = :ID_FACT"));
    q.ParamByName(QStringLiteral("ID_FACT")).AsInteger(IdFact);
    q.Open();
    if (q.Eof()) return;
    // The report is known here by its name alone, so its settings go in as named text fields,
    // numbers and dates included.
    rpt->SetField(QStringLiteral("Side"), QStringLiteral("F"));
    rpt->SetField(QStringLiteral("IdParty"), QString::number(q.FieldByIndex(0).AsInteger()));
    rpt->SetField(QStringLiteral("PartyName"), q.FieldByIndex(2).AsString());
    rpt->SetField(QStringLiteral("DateF"), FormatDate(q.FieldByIndex(1).AsDate()));
    // Closed before the report runs, so the query is not held open for as long as the user looks
    // at the preview.
    q.Close();
    RunLayout(*rpt, this);
}

// Waits for browse state, so that what is printed is the stored purchase and not a header still
// being typed. RunLayout is skipped when PrintLayout gives nothing.
void TFrmHA::PrintDocument(PurchasePrint print) {
    if (EditState != QLatin1String("B") || !hasDocument()) return;
    SetLocaleFormats();
    std::unique_ptr<TRptLayout> rpt = PrintLayout(print);
    if (rpt) RunLayout(*rpt, this);
}
