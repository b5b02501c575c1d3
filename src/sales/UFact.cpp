/*
 * Adapts the shared DocumentEditor to sales invoices and their credit notes. SalesInvoiceConfig
 * hands the base its tables, rules and wording, and the constructor adds the payment header, the
 * menus and the line commands; the overrides then load, check and collect the extra header fields
 * and say whether an edit, a deletion or a line write is refused. Avoir, 1 for an invoice and -1
 * for a credit note, must be set before the window is first shown. While code fills the fields
 * m_loading is raised to mark the changes as not the user's, and ApplyPaymentMode is called
 * afterwards to bring the controls into line.
 */
#include "sales/UFact.h"

#include "sales/DocExchange.h"
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QBoxLayout>
#include <QGridLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include "core/RightsObjects.h"
#include "core/UCalendar.h"
#include "core/UDM.h"
#include "core/USession.h"
#include "core/WorkingContext.h"
#include "core/global.h"
#include "documents/SerialRules.h"
#include "fb/Query.h"
#include "masterdata/UClient.h"
#include "masterdata/UEmballage.h"
#include "masterdata/UListTable.h"
#include "platform/Format.h"
#include "sales/InvoiceHeaderFields.h"
#include "sales/InvoiceSheet.h"
#include "sales/RegisterCounter.h"
#include "ui/FieldWidth.h"
#include "ui/Modal.h"
#include "ui/PaymentFields.h"
#include "ui/UDBGrid.h"
#include "ui/UEditHelpers.h"
#include "ui/UMsgBox.h"

// Invoices and credit notes share this one configuration and its tables; the two are told apart by
// the AVOIR column of the header.
DocKindConfig SalesInvoiceConfig() {
    DocKindConfig c;
    c.kind = QStringLiteral("V");
    c.sign = 1;
    c.headerTable = QStringLiteral("FENT");
    c.detailTable = QStringLiteral("FDET");
    c.generator = QStringLiteral("GEN_ID_FENT");
    c.numberWidth = 6;
    c.dailyNumber = true;
    c.rightsObject = QString(kObjSalesInvoice);
    c.creditRightsObject = QString(kObjSalesCreditNote);
    c.totals = LineTableTotals(c.detailTable); // the rule the papers print the lines by
    c.paymentRowPrefix = QStringLiteral("F");
    c.askMonthQuestion = true;
    c.checkNumberOrder = true;
    c.padFoundNumber = true;
    c.docsByUser = true;
    c.writeCreator = true;
    c.gridName = QStringLiteral("grdFact");
    c.pseudoLines = StandardPseudoLines();
    // A reference, so the texts below are written into c itself.
    DocKindWords& w = c.words;
    w.caption = QStringLiteral("Facture de Vente - ");
    w.numberMissing = QStringLiteral("le N° de facture est manquant !");
    w.numberTaken = QStringLiteral("Ce N° de facture est déjà attribué !");
    w.dateInvalid = QStringLiteral("La date facture est invalide !");
    w.dateOutOfYear = QStringLiteral("La date facture ne correspond pas à l'exercice en cours !");
    w.monthQuestion = QStringLiteral("La date facture ne correspond pas au mois en cours !\rVoulez-vous continuer ?");
    w.orderTitle = QStringLiteral("Incompatibilité entre le No de Facture et sa Date !");
    w.orderCurrent = QStringLiteral("Facture actuelle No : ");
    w.orderCurrentDate = QStringLiteral(", Datée du : ");
    w.orderExisting = QStringLiteral("Facture existante No : ");
    w.orderExistingDate = QStringLiteral(",  Datée du : ");
    w.partyMissing = QStringLiteral("Le code client est manquant !");
    w.saveQuestion = QStringLiteral("Enregistrer la facture ?");
    w.deleteQuestion = QStringLiteral("Etes-vous sûr de vouloir supprimer cette facture ?");
    w.deleteConfirm = QStringLiteral("Confirmer la suppression définitive de cette facture ?");
    w.findTitle = QStringLiteral("Chercher une facture de vente ...");
    w.notFound = QStringLiteral("Facture introuvable ou non accessible !");
    w.docWord = QStringLiteral("facture");
    return c;
}

// The extra header comes first because later steps and overrides use its controls. The import
// entry must exist before AttachDocExchange, which receives it, and the line bar comes last
// because it places its buttons and menu entries relative to those already there.
TFrmFact::TFrmFact(QWidget* parent) : DocumentEditor(SalesInvoiceConfig(), parent) {
    setObjectName(QStringLiteral("FrmFact"));
    buildExtraHeader(pnlExtra);
    noDefaultButtons();
    PopupMenu1->addSeparator();
    auto entry = [this](const char* name, const QString& caption) {
        QAction* a = PopupMenu1->addAction(caption);
        a->setObjectName(QLatin1String(name));
        return a;
    };
    QAction* importFact = entry("mnImportFact", QStringLiteral("Importer des factures"));
    // The invoice as an .xlsx sheet, opened with the desktop's application.
    QAction* exportSheet = entry("mnExport", QStringLiteral("Exporter la facture"));
    connect(exportSheet, &QAction::triggered, this, [this] { mnPrintExcelClick(); });
    mnEmballage = entry("mnEmballage", QStringLiteral("Emballages"));
    connect(mnEmballage, &QAction::triggered, this, [this] { RunAction([this] { mnEmballageClick(); }); });
    PopupMenu1->addAction(mnClients);
    buildPrintMenus();
    buildImportCommands();
    AttachDocExchange(*this, QStringLiteral("V"), nullptr, importFact);
    hostEntryPanel();
    buildLineBar();
}

// Opens the packaging form on a new entry of its own, not on the invoice shown: IdFact is -1 and
// StartNew is set.
void TFrmFact::mnEmballageClick() {
    TFrmEmballage dlg(this);
    dlg.Side = QStringLiteral("C");
    dlg.IdFact = -1;
    dlg.StartNew = true;
    ShowModal(&dlg);
}

// Extends the base's line bar and repeats its commands in the pop-up menu. If the panel's layout
// is not a box layout, row is null and the added widgets are made but not inserted, so the
// pointers used elsewhere stay valid.
void TFrmFact::buildLineBar() {
    auto* row = qobject_cast<QBoxLayout*>(pnlDetail->layout());
    btnAddLine->setToolTip(QStringLiteral("insérer une nouvelle ligne facture"));
    btnDelLine->setToolTip(QStringLiteral("Supprimer une ligne facture"));
    btnModifLine->setToolTip(QStringLiteral("Modifier la ligne facture"));
    btnAddLine_CB = new QPushButton(QStringLiteral("CB"), pnlDetail);
    btnAddLine_CB->setObjectName(QStringLiteral("btnAddLine_CB"));
    btnAddLine_CB->setToolTip(QStringLiteral("insérer une nouvelle ligne facture par code barre "));
    // Without a focus policy, clicking the button does not take the focus away from the field
    // being typed in.
    btnAddLine_CB->setFocusPolicy(Qt::NoFocus);
    btnAddLine_CB->setEnabled(false);
    if (row) row->insertWidget(row->indexOf(btnAddLine) + 1, btnAddLine_CB);
    connect(btnAddLine_CB, &QPushButton::clicked, this, [this] { RunAction([this] { AddLinesByBarcode(); }); });

    // The margin (hidden) and the stock of the current line, before "&Imprimer".
    auto figure = [this](const char* panel, const char* label, const QString& caption) {
        auto* p = new QWidget(pnlDetail);
        p->setObjectName(QLatin1String(panel));
        auto* l = new QHBoxLayout(p);
        l->setContentsMargins(0, 0, 0, 0);
        if (!caption.isEmpty()) l->addWidget(new QLabel(caption, p));
        auto* value = new QLabel(p);
        value->setObjectName(QLatin1String(label));
        value->setMinimumWidth(80);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->addWidget(value);
        return std::pair{p, value};
    };
    std::tie(pnlMarge, lMarge) = figure("pnlMarge", "lMarge", QString());
    std::tie(pnlStock, lQteStk) = figure("pnlStock", "lQteStk", QStringLiteral("Stocks"));
    pnlMarge->hide();
    if (row) {
        // The position of btnPrint is looked up again for the second insertion, as the first has
        // moved it by one; the result is margin, stock, print.
        row->insertWidget(row->indexOf(btnPrint), pnlMarge);
        row->insertWidget(row->indexOf(btnPrint), pnlStock);
    }
    connect(Grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { ShowCurrentLineFigures(); });
    // A model reset clears the selection without a currentRowChanged signal, so the figures need
    // this second trigger after the lines are read again.
    connect(Grid->model(), &QAbstractItemModel::modelReset, this, [this] { ShowCurrentLineFigures(); });

    keepExtras({mnInsS_Tot, mnInsLabel, mnInsBlankLine, mnApplyTva});
    // The pop-up repeats the line bar, ahead of the "Extras ..." submenu.
    QAction* before = mnExtras->menuAction();
    // Makes a disabled entry ahead of the "Extras" submenu; lineCommandsEnabled opens it later.
    // The member function to run is captured by value, since it is called long after this helper
    // has returned.
    auto entry = [&](const char* name, const QString& text, auto run) {
        auto* a = new QAction(text, PopupMenu1);
        a->setObjectName(QLatin1String(name));
        a->setEnabled(false);
        PopupMenu1->insertAction(before, a);
        connect(a, &QAction::triggered, this, [this, run] { RunAction([this, run] { (this->*run)(); }); });
        return a;
    };
    mnAddLine = entry("mnAddLine", QStringLiteral("Ajouter un article"), &DocumentEditor::btnAddLineClick);
    mnAddLine_CB =
        entry("mnAddLine_CB", QStringLiteral("Ajouter un article par code barre"), &DocumentEditor::AddLinesByBarcode);
    mnModifLine = entry("mnModifLine", QStringLiteral("Modifier la ligne"), &DocumentEditor::btnModifLineClick);
    mnDelLine = entry("mnDelLine", QStringLiteral("Supprimer une &ligne"), &DocumentEditor::btnDelLineClick);
    mnSerie = entry("mnSerie", QStringLiteral("N° de série"), &DocumentEditor::ShowLineSerials);
    // The two moves are built by hand because MoveLine takes a direction, while the helper above
    // runs functions without arguments.
    mnDecal_Up = new QAction(QStringLiteral("Décaler la ligne vers le haut"), PopupMenu1);
    mnDecal_Down = new QAction(QStringLiteral("Décaler la ligne vers le bas"), PopupMenu1);
    mnDecal_Up->setObjectName(QStringLiteral("mnDecal_Up"));
    mnDecal_Down->setObjectName(QStringLiteral("mnDecal_Down"));
    for (QAction* a : {mnDecal_Up, mnDecal_Down}) {
        a->setEnabled(false);
        PopupMenu1->insertAction(before, a);
    }
    connect(mnDecal_Up, &QAction::triggered, this, [this] { RunAction([this] { MoveLine(true); }); });
    connect(mnDecal_Down, &QAction::triggered, this, [this] { RunAction([this] { MoveLine(false); }); });
    // isHidden is asked instead of isVisible: before the window is shown isVisible would be false
    // even for a button that is going to appear.
    mnSerie->setVisible(btnSerie && !btnSerie->isHidden());
}

// Sets the added commands from the base's state. Changing or deleting needs one line, moving needs
// two: with a single line mnModifLine is open and both moves are closed. The article entries copy
// btnAddLine, so that button must have its new state before this runs.
void TFrmFact::lineCommandsEnabled(bool on, int rows) {
    if (!btnAddLine_CB) return; // still being built
    // The article entries follow "+" (which also takes a header being typed).
    for (QAction* a : {mnAddLine, mnAddLine_CB}) a->setEnabled(btnAddLine->isEnabled());
    btnAddLine_CB->setEnabled(btnAddLine->isEnabled());
    mnModifLine->setEnabled(on && rows > 0);
    mnDelLine->setEnabled(on && rows > 0);
    mnSerie->setEnabled(on && rows > 0);
    mnDecal_Up->setEnabled(on && rows > 1);
    mnDecal_Down->setEnabled(on && rows > 1);
}

// A fragment for the middle of a SELECT list, hence the comma at its end; it counts on the article
// table having the alias B. The brand comes from a subquery, so an article without one gives NULL
// instead of dropping the line.
QString TFrmFact::extraLineColumns() const {
    // The stock alert and purchase price (stock label, margin) and the brand.
    return QStringLiteral(
        "B.STK_AL, B.P_HA, B.ID_MARK, (SELECT FIRST 1 M.LIBELLE FROM FMARK M WHERE M.ID_MARK=B.ID_MARK) AS LIB_MARK, ");
}

// Shows stock and margin for article lines only, those whose CTL is "1"; on other lines, or with
// no current line, both labels are emptied so that no earlier figure lingers. It can be called
// before the labels exist and then does nothing.
void TFrmFact::ShowCurrentLineFigures() {
    if (!lQteStk) return;
    const bool article = Grid->currentRowIndex() >= 0 &&
        Grid->fieldValue(QStringLiteral("CTL")).toString().trimmed() == QLatin1String("1");
    if (!article) {
        lQteStk->clear();
        lMarge->clear();
        return;
    }
    // NULL or a missing field counts as 0, a Money value is taken as it is, and another type goes
    // through its text.
    auto money = [this](const char* f) {
        const QVariant v = Grid->fieldValue(QLatin1String(f));
        if (!v.isValid() || v.isNull()) return Money(0);
        if (v.metaType() == QMetaType::fromType<Money>()) return v.value<Money>();
        return Money::fromString(v.toString());
    };
    const Money stock = money("QT_ST");
    const int decimals = WC().AmountDecimals;
    lQteStk->setText(decimals > 2 ? FormatAmount(1, stock, decimals) : FormatCurrency(stock).trimmed());
    // Black while the stock stays above its alert level.
    lQteStk->setStyleSheet(money("STK_AL") < stock ? QStringLiteral("color: black") : QStringLiteral("color: red"));
    // The margin is sale price less purchase price, times quantity: 10 units bought at 100 and
    // sold at 120 give 200, and a credit line of -10 gives -200. Discounts and taxes do not enter.
    // It is computed even though the panel starts hidden.
    lMarge->setText(FormatCurrency((money("P_UNIT") - money("P_HA")) * money("QTE")).trimmed());
}

// An empty string means there was no document to export.
QString TFrmFact::mnPrintExcelClick(bool open) {
    if (!hasDocument()) return QString();
    return ExportInvoiceSheet(*this, ExportFolder, open);
}

// Lays the header out on one grid shared with PaymentFields: row 0 has mode, bank and reference,
// row 1 discount, due date and payment on account, row 2 driver, new customer and the credit mark.
// Cells given to Payment and those filled here must therefore not overlap.
void TFrmFact::buildExtraHeader(QWidget* panel) {
    auto* g = new QGridLayout(panel);
    g->setContentsMargins(0, 0, 0, 0);
    auto label = [panel](const QString& t) { return new QLabel(t, panel); };
    Payment = new PaymentFields(panel, g);
    cmbMP = Payment->addMode(0, 0, QStringList(std::begin(PaymentModeNames), std::end(PaymentModeNames)));
    edBnq = Payment->addBank(0, 2);
    edChq = Payment->addReference(0, 4);
    edRemise = Payment->addDiscount(1, 0);
    lblDateEch = label(QStringLiteral("Date Ech. : "));
    lblDateEch->setObjectName(QStringLiteral("lblDateEch"));
    g->addWidget(lblDateEch, 1, 2);
    edDateEch = new QLineEdit(panel);
    edDateEch->setObjectName(QStringLiteral("edDateEch"));
    edDateEch->setMaxLength(10);
    DigitsBecomeDate(edDateEch);
    WidenForText(edDateEch, DateSample());
    edDelai_Pmt = NumericEdit(panel, "edDelai_Pmt", NumericFormat{0, true, 5});
    btnDateEch = new QPushButton(QStringLiteral("..."), panel);
    btnDateEch->setObjectName(QStringLiteral("btnDateEch"));
    btnDateEch->setToolTip(QStringLiteral("Afficher le calendrier"));
    // The due date and the payment delay share one cell; showEvent shows one or the other,
    // according to the setting.
    auto* due = new QHBoxLayout;
    due->addWidget(edDateEch);
    due->addWidget(edDelai_Pmt);
    due->addWidget(btnDateEch);
    g->addLayout(due, 1, 3);
    edMt_Verse = Payment->addPaidOnAccount(1, 4);
    lblMt_Verse = Payment->lblMt_Verse;

    const DriverControls drivers = AddDriverControls(panel, g, 2, 0);
    cmbChauf = drivers.cmbChauf;
    btnChauf = drivers.btnChauf;
    btnMajClient = new QPushButton(QStringLiteral("+"), panel);
    btnMajClient->setObjectName(QStringLiteral("btnMajClient"));
    btnMajClient->setToolTip(QStringLiteral("Nouveau client"));
    g->addWidget(btnMajClient, 2, 3);
    lblAvoir = label(QStringLiteral("Avoir"));
    lblAvoir->setObjectName(QStringLiteral("lblAvoir"));
    chkAvoir = new QCheckBox(panel);
    chkAvoir->setObjectName(QStringLiteral("chkAvoir"));
    g->addWidget(lblAvoir, 2, 4);
    g->addWidget(chkAvoir, 2, 5);

    // Connected once the payment controls and chkAvoir have been made, since they are handed over
    // together.
    ConnectPaymentFields(this, *Payment, chkAvoir, m_loading, [this] { ApplyPaymentMode(); });
    connect(btnChauf, &QPushButton::clicked, this, [this] { RunAction([this] { btnChaufClick(); }); });
    connect(btnMajClient, &QPushButton::clicked, this, [this] { RunAction([this] { btnMajClientClick(); }); });
    connect(btnDateEch, &QPushButton::clicked, this, [this] { RunAction([this] { btnDateEchClick(); }); });
}

// The base's showEvent is called last, so that the rights, the settings and the driver list are in
// place before it goes on. The dynamic property limits the preparation to the first showing.
void TFrmFact::showEvent(QShowEvent* e) {
    // The document rights, read once per showing, before the first document.
    if (!property("rightsRead").toBool()) {
        setProperty("rightsRead", true);
        RunAction([this] {
            // What another workstation changed in the settings since this
            // session's login holds in this window.
            ReloadDocumentSettings();
            const int user = WC().CurrentUserId;
            // A supervisor holds the right without HasDocRight being asked, as the test stops at
            // the first true operand.
            RightFactOnceFV = WC().IsSupervisor || DM()->HasDocRight(QString(kRightFactOnceFV), user);
            RightFactOldFV = WC().IsSupervisor || DM()->HasDocRight(QString(kRightFactOldFV), user);
            RightFactOldVCR = WC().IsSupervisor || DM()->HasDocRight(QString(kRightFactOldVCR), user);
            // Copied into the working context as well, so that code reading the rights from there
            // agrees with this window.
            WC().RightFactOnceFV = RightFactOnceFV;
            WC().RightFactOldFV = RightFactOldFV;
            WC().RightFactOldVCR = RightFactOldVCR;
            // Filled before a document is loaded, because loadExtraHeader selects the driver from
            // this list.
            fillDrivers();
            offerReadableLists();
        });
        if (Avoir == -1) setWindowTitle(QStringLiteral("Facture d'Avoir - ") + WC().CompanyName);
        // The setting decides which control is shown, not what is stored: extraHeaderValues writes
        // both DELAI_PMT and DATE_ECH.
        const bool delay = WC().UsePaymentDelay;
        edDateEch->setVisible(!delay);
        btnDateEch->setVisible(!delay);
        edDelai_Pmt->setVisible(delay);
        lblDateEch->setText(delay ? QStringLiteral("Délai Pmt : ") : QStringLiteral("Date Ech. : "));
    }
    DocumentEditor::showEvent(e);
}

// Hides the ways into lists the user may not read, so that they are not offered at all.
void TFrmFact::offerReadableLists() {
    const int user = WC().CurrentUserId;
    auto mayRead = [user](const char* item) { return DM()->CanRead(QLatin1String(item), user); };
    btnArticle->setVisible(mayRead("mnListArt"));
    // The customer menus and their key go with the customer list.
    const bool clients = mayRead("mnListClient");
    btnClient->setVisible(clients);
    mnClient->menuAction()->setVisible(clients);
    mnClients->setVisible(clients);
    mnClients->setEnabled(clients);
    // These two are only ever hidden here, never shown, so a command hidden for another reason
    // stays hidden.
    if (!mayRead("mnListVCR")) mnListVCR1->setVisible(false);
    if (!mayRead("mnSitClient")) mnSitClient->setVisible(false);
}

// Also serves as the reload after the drivers have been edited. Filling a combo box changes its
// index, and m_loading marks that as not the user's choice.
void TFrmFact::fillDrivers() {
    m_loading = true;
    FillDriverList(cmbChauf);
    m_loading = false;
}

// The columns wanted besides the base's own. loadExtraHeader reads its values from the row by
// these names; one left out here would come back as an invalid value and show as 0 or blank.
QStringList TFrmFact::extraHeaderColumns() const {
    return {QStringLiteral("MP"),       QStringLiteral("BNQ"),      QStringLiteral("CHQ"),
            QStringLiteral("REMISE"),   QStringLiteral("MTREMISE"), QStringLiteral("DELAI_PMT"),
            QStringLiteral("DATE_ECH"), QStringLiteral("MT_VERSE"), QStringLiteral("AVOIR"),
            QStringLiteral("MTTMB"),    QStringLiteral("ID_CHAUF"), QStringLiteral("TYPE_REM")};
}

// Fills the controls from a saved header with m_loading raised, then applies the payment mode
// once, when the whole row is in place.
void TFrmFact::loadExtraHeader(const QVariantMap& row) {
    m_loading = true;
    Payment->load(row);
    edDelai_Pmt->setText(QString::number(row.value(QStringLiteral("DELAI_PMT")).toInt()));
    const QDate due = row.value(QStringLiteral("DATE_ECH")).toDate();
    edDateEch->setText(due.isValid() ? FormatDate(due) : QString());
    const QVariant driver = row.value(QStringLiteral("ID_CHAUF"));
    // A row without a driver value asks for -1.
    SelectDriver(cmbChauf, driver.isValid() ? driver.toLongLong() : -1);
    // The credit mark is taken from the row itself, not from the Avoir the window was opened with.
    const bool credit = row.value(QStringLiteral("AVOIR")).toInt() == -1;
    chkAvoir->setVisible(credit);
    lblAvoir->setVisible(credit);
    chkAvoir->setChecked(credit);
    m_loading = false;
    ApplyPaymentMode();
}

// Leaves the header in the state of a plain invoice; for a credit note newDocumentProposals shows
// and ticks the mark again.
void TFrmFact::clearExtraHeader() {
    m_loading = true;
    Payment->clear();
    edDateEch->clear();
    edDelai_Pmt->setText(QStringLiteral("0"));
    cmbChauf->setCurrentIndex(0);
    chkAvoir->setChecked(false);
    chkAvoir->setVisible(false);
    lblAvoir->setVisible(false);
    m_loading = false;
    ApplyPaymentMode();
}

// Opens the fields the payment mode uses. The due date is for term payment only, and the payment
// on account needs term payment and an invoice: a credit note on term has a due date but no
// payment box. Code that changes the mode under m_loading calls this itself afterwards.
void TFrmFact::ApplyPaymentMode() {
    const int mp = Payment->mode();
    Payment->enableReferences(PaymentFields::UsesReferences(mp));
    PaintEnabled(edDateEch, mp == pmTerm);
    btnDateEch->setEnabled(mp == pmTerm);
    const bool onAccount = mp == pmTerm && Avoir != -1;
    edMt_Verse->setVisible(onAccount);
    lblMt_Verse->setVisible(onAccount);
}

Money TFrmFact::totalsDiscount() const { return Payment->discount(); }
bool TFrmFact::discountAsAmount() const { return ownDiscountAsAmount(); }
void TFrmFact::showDiscountKind() { Payment->showDiscountKind(discountAsAmount()); }
// The index in the combo box, so -1 while no mode is chosen.
int TFrmFact::totalsPaymentMode() const { return cmbMP->currentIndex(); }

// Starts from the base's values and puts the payment fields over them, so what the base filled in
// and PutPaymentFields does not touch is kept.
PaymentInput TFrmFact::paymentInput() const {
    PaymentInput p = DocumentEditor::paymentInput();
    PutPaymentFields(p, *Payment);
    return p;
}

// Collects the extra columns to write. The amounts come from Totals as it stands, so the totals
// must be up to date before this call.
void TFrmFact::extraHeaderValues(QVariantMap& v, bool creating) {
    PutPaymentHeaderValues(v, *Payment, cmbChauf, WC().DefaultPaymentMode);
    v[QStringLiteral("TYPE_REM")] = ownDiscountKind();
    v[QStringLiteral("DELAI_PMT")] = NumericInt(edDelai_Pmt);
    const QDate due = ReadTypedDate(edDateEch->text());
    // An empty or unreadable date is passed as an invalid QVariant, so no date is made up for it.
    v[QStringLiteral("DATE_ECH")] = due.isValid() ? QVariant(due) : QVariant();
    PutHeaderAmounts(v, Totals, creating);
    // The document's sign is set at creation only: saving a change cannot turn an invoice into a
    // credit note.
    if (creating) {
        v[QStringLiteral("AVOIR")] = Avoir;
        v[QStringLiteral("PRINT_B_CHRG")] = 0;
    }
}

// Stops at the first field refused, with the message shown and, for most refusals, the focus moved
// to it. False means the save must not go on.
bool TFrmFact::checkExtraHeader() {
    // Returns false so that a check can report, move the focus and leave in a single return
    // statement.
    auto refuse = [](const QString& message, QWidget* focus) {
        ErrorBox(message);
        focus->setFocus();
        return false;
    };
    // The customer a new invoice is saved for, or the one it is moved to,
    // is refused as the customer list refuses it.
    const qint64 party = edCdClient->text().trimmed().toLongLong();
    // An unchanged customer is not checked again: an invoice that already stands on the counter
    // customer can still be saved, while moving another invoice to it is refused. The tests are
    // ordered so that the name is looked up only when it matters.
    if ((!hasDocument() || party != headerValue(QStringLiteral("ID_CLIENT")).toLongLong()) &&
        isCounterCustomer(DM()->PartyName(false, party))) {
        InfoBox(QStringLiteral("Vous n'avez pas le droit d'utiliser ce client !"));
        btnFindClient->setFocus();
        return false;
    }
    if (!CheckedNumber(edDelai_Pmt)) return false;
    // Only a negative amount is refused; 0, meaning nothing paid, passes.
    if (NumericAmount(edMt_Verse) < Money(0))
        return refuse(QStringLiteral("Le montant du versement doit être supérieur à zéro !"), edMt_Verse);
    // Done before the date is checked, so that a date left over from term payment neither blocks
    // the save nor gets stored with another mode.
    if (cmbMP->currentIndex() != pmTerm) edDateEch->clear();
    if (!CheckedOptionalDate(edDateEch)) return false;
    if (NumericInt(edDelai_Pmt) < 0)
        return refuse(QStringLiteral("Le délai de paiement est inférieur à zèro !"), edDelai_Pmt);
    return true;
}

// With no document, or with the right to old invoices, IsLatest is true at once;
// IsUsersLatestDocument is asked in the remaining case only. The value is set before
// ApplyEditState so that what follows works with this document's.
void TFrmFact::afterShow() {
    IsLatest = !hasDocument() || RightFactOldFV || IsUsersLatestDocument(IdFact);
    ApplyEditState();
    updatePrintCommands();
}

// "B" is the browse state. The payment mode is applied only while editing: it opens the calendar
// button on a term invoice, which must stay closed when the invoice is merely shown.
void TFrmFact::afterEditState() {
    const bool editing = EditState != QLatin1String("B");
    btnChauf->setEnabled(editing);
    btnMajClient->setEnabled(editing);
    if (editing) ApplyPaymentMode();
    updatePrintCommands();
}

// True means refused, with the message already shown. Ownership is tested before the right, so
// another user's invoice gets the first message whatever rights are held.
bool TFrmFact::denyEdit() {
    if (!isOwnDocument()) {
        InfoBox(QStringLiteral("Sécurité : La facture ne peut pas être modifiée !"));
        return true;
    }
    if (!RightFactOnceFV) {
        InfoBox(QStringLiteral("Sécurité : Vous ne pouvez pas modifier cette facture !"));
        return true;
    }
    return false;
}

// Applies the same two tests as denyEdit, then looks at the serial numbers the document took back.
// A document without any gives an empty list and passes.
bool TFrmFact::denyDelete() {
    if (!isOwnDocument()) {
        InfoBox(QStringLiteral("Sécurité : La facture ne peut pas être supprimée !"));
        return true;
    }
    if (!RightFactOnceFV) {
        InfoBox(QStringLiteral("Sécurité : Vous ne pouvez pas supprimer cette facture !"));
        return true;
    }
    // A credit note whose returned unit was sold again stays: without it the
    // unit would stand sold twice.
    fb::Query q(DM()->NARDEX,
                QStringLiteral("SELECT NO_SERIE FROM T_NO_SERIE WHERE ID_FACT=:ID_FACT AND TYPE_ID=:TYPE"));
    q.ParamByName(QStringLiteral("ID_FACT")).AsInteger(IdFact);
    q.ParamByName(QStringLiteral("TYPE")).AsInteger(serials::kReturnedByCustomer);
    QStringList returned;
    // The numbers are gathered and the query closed before StateOf is asked about each one, so
    // this query is not open during those calls.
    for (q.Open(); !q.Eof(); q.Next()) returned << q.FieldByIndex(0).AsString().trimmed();
    q.Close();
    for (const QString& serial : returned)
        if (serials::StateOf(DM()->NARDEX, serial).sold > 0) {
            InfoBox(QStringLiteral("Le n° de série %1 retourné par cet avoir a été vendu depuis !\rSuppression "
                                   "impossible.")
                        .arg(serial));
            return true;
        }
    return false;
}

bool TFrmFact::lineWriteDenied() {
    if (!MayWrite) DenyWrite();
    // Lines of another user's invoice, or of any saved one without the right
    // to change a saved invoice, stay as they are.
    if (!isOwnDocument() || !RightFactOnceFV) {
        InfoBox(QStringLiteral("La facture ne peut pas être modifiée !"));
        return true;
    }
    return false;
}

// Asked at the save, apart from denyEdit at the start of editing, so a change begun another way
// meets the same conditions.
bool TFrmFact::denyModifiedSave() {
    // Saving a change accepts what "Modifier" accepts.
    if (!isOwnDocument() || !RightFactOnceFV) {
        InfoBox(QStringLiteral("La facture ne peut pas être modifiée !"));
        return true;
    }
    return false;
}

// The serial rows hold their own copy of the customer, date and number, which would go stale when
// an invoice is moved or renumbered. The values come from v, those just written, not from the
// screen. Rows of other types under the same ID_FACT are left alone.
void TFrmFact::headerWritten(const QVariantMap& v) {
    if (!WC().UseSerialNumbers) return;
    fb::Query q(DM()->NARDEX,
                QStringLiteral("UPDATE T_NO_SERIE SET ID_TIERS=:ID_TIERS, DFACT=:DFACT, NOFACT=:NOFACT "
                               "WHERE ID_FACT=:ID_FACT AND TYPE_ID IN (1, 3)"));
    q.ParamByName(QStringLiteral("ID_TIERS")).AsInteger(v.value(QStringLiteral("ID_CLIENT")).toLongLong());
    q.ParamByName(QStringLiteral("DFACT")).AsDate(v.value(QStringLiteral("DFACT")).toDate());
    q.ParamByName(QStringLiteral("NOFACT")).AsString(v.value(QStringLiteral("NOFACT")).toString());
    q.ParamByName(QStringLiteral("ID_FACT")).AsInteger(IdFact);
    q.ExecSQL();
}

// Both steps find their rows by IdFact, so it must still name the invoice being deleted. Serials
// are released only where the dossier uses them; the import marks are removed in either case.
void TFrmFact::deleteDependents() {
    if (WC().UseSerialNumbers) serials::FreeSaleSerials(DM()->NARDEX, IdFact);
    // The notes and pro-formas it imported are free again.
    fb::Query imported(DM()->NARDEX, QStringLiteral("DELETE FROM T_FACT_IMPORT WHERE ID_FACT=:ID_FACT"));
    imported.ParamByName(QStringLiteral("ID_FACT")).AsInteger(IdFact);
    imported.ExecSQL();
}

void TFrmFact::newDocumentProposals() {
    IsLatest = false;
    // The default customer and payment mode as the dossier holds them now:
    // another workstation may have changed or deleted them since.
    ReloadDocumentSettings();
    m_loading = true;
    const int mp = WC().DefaultPaymentMode;
    // A stored mode outside the list selects nothing, so the user has to choose, instead of
    // getting a mode that was never set.
    cmbMP->setCurrentIndex(mp >= 0 && mp < cmbMP->count() ? mp : -1);
    chkAvoir->setVisible(Avoir == -1);
    lblAvoir->setVisible(Avoir == -1);
    chkAvoir->setChecked(Avoir == -1);
    m_loading = false;
    ApplyPaymentMode();
    // The counter customer is the counter's own: an invoice never takes it,
    // not even as the dossier's default customer; nor a default customer that
    // no longer exists (the customer is then chosen).
    if (WC().DefaultClientId > 0) {
        const QString name = DM()->PartyName(false, WC().DefaultClientId);
        // MissingName is compared because a deleted customer still yields a text from PartyName,
        // which would otherwise be shown as a name. When either test fails, the customer boxes are
        // left untouched.
        if (!isCounterCustomer(name) && name != TDM::MissingName()) {
            edCdClient->setText(QString::number(WC().DefaultClientId));
            lClient->setText(name);
        }
    }
}

// Invoices and credit notes lie in the same table, so a search can find the other sort. A window
// opened with Avoir -1 accepts only rows with AVOIR -1, and the message names the menu to use
// instead.
bool TFrmFact::acceptFound(const QVariantMap& row) {
    if (row.value(QStringLiteral("AVOIR")).toInt() == Avoir) return true;
    if (Avoir == -1)
        InfoBox(
            QStringLiteral("F A C T U R E   D E   V E N T E\r\rVeuillez exécuter le menu des factures de vente "
                           "pour traiter cette facture !"));
    else
        InfoBox(
            QStringLiteral("F A C T U R E   D ' A V O I R\r\rVeuillez exécuter le menu des factures d'avoir pour "
                           "traiter cette facture !"));
    return false;
}

// Goes by the name, not the code, ignoring case and outer spaces: " Vente au Comptoir " is
// recognised too.
bool TFrmFact::isCounterCustomer(const QString& name) {
    return name.trimmed().toUpper() == QLatin1String("VENTE AU COMPTOIR");
}

// Refuses the customer at the moment of choice; checkExtraHeader repeats the test at the save for
// a code that came in another way.
bool TFrmFact::acceptParty(int /*id*/, const QString& name) {
    if (isCounterCustomer(name)) {
        InfoBox(QStringLiteral("Vous n'avez pas le droit d'utiliser ce client !"));
        return false;
    }
    return true;
}

// The new customer goes into the invoice only if none is entered yet, so adding one on the side
// does not replace the customer already chosen. An IdClient still at -1 after the dialog means
// there is none to take over.
void TFrmFact::btnMajClientClick() {
    if (EditState == QLatin1String("B")) return;
    TfrmClient dlg(this);
    dlg.IdClient = -1;
    ShowModal(&dlg);
    if (dlg.IdClient != -1 && edCdClient->text().trimmed().isEmpty()) {
        edCdClient->setText(QString::number(dlg.IdClient));
        lClient->setText(DM()->PartyName(false, dlg.IdClient));
    }
}

// fillDrivers is passed along as the way to reload the combo box, which keeps m_loading raised
// during the refill.
void TFrmFact::btnChaufClick() {
    EditDrivers(this, cmbChauf, [this] { fillDrivers(); });
}

void TFrmFact::btnDateEchClick() {
    // The button is closed outside term payment; this test holds for calls that do not come from a
    // click. Leaving the calendar without accepting keeps the date as it was.
    if (!btnDateEch->isEnabled()) return;
    TfrmCalendar dlg(this);
    if (ShowModal(&dlg) != QDialog::Accepted) return;
    edDateEch->setText(FormatDate(dlg.myCalend->selectedDate()));
}

// True means the key is used up, false leaves it to the caller. F2, Shift+F2 and Shift+Insert go
// to the entry panel, F12 to the counter sale, F10 and F11 to printing.
bool TFrmFact::kindKey(int key, Qt::KeyboardModifiers mods) {
    // The inline entry panel's keys: the write right is checked first.
    const bool entryKey = (key == Qt::Key_F2 && (mods == Qt::NoModifier || mods == Qt::ShiftModifier)) ||
        (key == Qt::Key_Insert && mods == Qt::ShiftModifier);
    if (entryKey) {
        if (!MayWrite)
            RunAction([] { DenyWrite(); });
        else
            RunAction([this, key, mods] { EntryPanelKey(key, mods); });
        return true;
    }
    // The comma operator opens the counter sale and then returns true, whatever the call gives
    // back.
    if (key == Qt::Key_F12 && mods == Qt::NoModifier) return OpenCounterSaleFromInvoice(this), true;
    // F10 and F11 print where the print button does: a saved invoice shown
    // in browse state.
    if ((key == Qt::Key_F10 || key == Qt::Key_F11) && mods == Qt::NoModifier) {
        // When printing is not allowed the key does nothing but still counts as handled, so it
        // does not trigger something else.
        if (MayPrint())
            RunAction([this, key] { key == Qt::Key_F10 ? mnPrintBonClick() : mnPrintBonWithEmballageClick(); });
        return true;
    }
    return false;
}
