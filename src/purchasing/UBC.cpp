#include "purchasing/UBC.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>

#include "core/UDM.h"
#include "core/USession.h"
#include "core/WorkingContext.h"
#include "core/global.h"
#include "fb/Query.h"
#include "masterdata/UListFour.h"
#include "masterdata/UListTable.h"
#include "money/Figures.h"
#include "platform/Format.h"
#include "printing/URptBC.h"
#include "purchasing/OrderConfirm.h"
#include "sales/DocOpeners.h"
#include "sales/LineStore.h"
#include "ui/Modal.h"
#include "ui/UDBGrid.h"
#include "ui/UMsgBox.h"
#include "ui/UQueryModel.h"

DocKindConfig PurchaseOrderConfig() {
    DocKindConfig c;
    c.kind = QStringLiteral("C");
    c.sign = 1;
    c.headerTable = QStringLiteral("FENT_C");
    c.detailTable = QStringLiteral("FDET_C");
    c.generator = QStringLiteral("GEN_ID_FENT_C");
    c.numberWidth = 5;
    c.supplierSide = true;
    c.rightsObject = QStringLiteral("mnBC");
    // No line or document discount, no stamp duty, no oil tax; the VAT base
    // takes the unit price cut to 2 decimals.
    c.totals = TotalsStrategy{false, false, false};
    c.totals.oilTax = false;
    c.totals.cutPriceForVatBase = true;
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

TFrmBC::TFrmBC(QWidget* parent) : DocumentEditor(PurchaseOrderConfig(), parent) {
    setObjectName(QStringLiteral("FrmBC"));
    setWindowTitle(QStringLiteral("Bon de Commande"));
    // The supplier's fields under their own names.
    edCdClient->setObjectName(QStringLiteral("edCdFour"));
    btnFindClient->setObjectName(QStringLiteral("btnFindFour"));
    btnFindClient->setToolTip(QStringLiteral("Sélectionner un fournisseur - F3"));
    lClient->setObjectName(QStringLiteral("lFour"));
    lClient->setFrameShape(QFrame::Box);
    lClient->setStyleSheet(QStringLiteral("QLabel#lFour { border: 1px solid red; }"));
    btnClient->setText(QStringLiteral("Fournisseur ..."));
    buildExtraHeader(pnlExtra);

    // The line bar: title, stock panel, confirmation.
    auto* bar = qobject_cast<QHBoxLayout*>(pnlDetail->layout());
    const int at = bar->indexOf(btnPrint);
    auto* title = new QLabel(QStringLiteral("BON DE COMMANDE"), pnlDetail);
    title->setObjectName(QStringLiteral("lTitle"));
    QFont f = title->font();
    f.setBold(true);
    title->setFont(f);
    bar->insertWidget(at, title);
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
    bar->insertWidget(at + 1, pnlQteStk);
    btnConfirm = new QPushButton(QStringLiteral("Confirmer"), pnlDetail);
    btnConfirm->setObjectName(QStringLiteral("btnConfirm"));
    btnConfirm->setFocusPolicy(Qt::NoFocus);
    bar->insertWidget(at + 2, btnConfirm);
    pnlQteStk->setVisible(WC().ShowStockQty);

    // Status panels of the supplier's figures.
    lblCA = new QLabel(StatusBar1);
    lblCA->setObjectName(QStringLiteral("lblCA"));
    lblSolde = new QLabel(StatusBar1);
    lblSolde->setObjectName(QStringLiteral("lblSolde"));
    StatusBar1->addPermanentWidget(lblCA);
    StatusBar1->addPermanentWidget(lblSolde);

    // The print menu.
    mnPrintMenu = new QMenu(this);
    mnPrintMenu->setObjectName(QStringLiteral("mnPrintMenu"));
    mnPrintBC1 = mnPrintMenu->addAction(QStringLiteral("Bon de Commande - Modèle 1"));
    mnPrintBC1->setObjectName(QStringLiteral("mnPrintBC1"));
    mnPrintBC2 = mnPrintMenu->addAction(QStringLiteral("Bon de Commande - Modèle 2"));
    mnPrintBC2->setObjectName(QStringLiteral("mnPrintBC2"));
    mnPrintBCRef = mnPrintMenu->addAction(QStringLiteral("Bon de Commande avec Réfs"));
    mnPrintBCRef->setObjectName(QStringLiteral("mnPrintBCRef"));
    mnToExcel = mnPrintMenu->addAction(QStringLiteral("Vers MS Excel"));
    mnToExcel->setObjectName(QStringLiteral("mnToExcel"));
    mnToExcel->setEnabled(false); // the spreadsheet export comes later
    LaterCommands << mnToExcel;
    connect(mnPrintBC1, &QAction::triggered, this, [this] { RunAction([this] { PrintModel(1); }); });
    connect(mnPrintBC2, &QAction::triggered, this, [this] { RunAction([this] { PrintModel(2); }); });
    connect(mnPrintBCRef, &QAction::triggered, this, [this] { RunAction([this] { PrintModel(3); }); });
    connect(btnPrint, &QPushButton::clicked, this,
            [this] { mnPrintMenu->popup(btnPrint->mapToGlobal(QPoint(0, btnPrint->height()))); });

    // The main pop-up menu: extras, supplier, print, exchange.
    PopupMenu1->addSeparator();
    QMenu* extras = PopupMenu1->addMenu(QStringLiteral("Extras ..."));
    mnInsBlankLine = extras->addAction(QStringLiteral("Insérer une ligne vide"));
    mnInsBlankLine->setObjectName(QStringLiteral("mnInsBlankLine"));
    mnInsS_Tot = extras->addAction(QStringLiteral("Insérer un sous-total"));
    mnInsS_Tot->setObjectName(QStringLiteral("mnInsS_Tot"));
    connect(mnInsBlankLine, &QAction::triggered, this, [this] { RunAction([this] { InsertPseudoLine(false); }); });
    connect(mnInsS_Tot, &QAction::triggered, this, [this] { RunAction([this] { InsertPseudoLine(true); }); });
    QMenu* four = PopupMenu1->addMenu(QStringLiteral("Fournisseur ..."));
    mnCAFour = four->addAction(QStringLiteral("Chiffre d'Affaire du Fournisseur"));
    mnCAFour->setObjectName(QStringLiteral("mnCAFour"));
    mnSoldeFour = four->addAction(QStringLiteral("Solde du Fournisseur"));
    mnSoldeFour->setObjectName(QStringLiteral("mnSoldeFour"));
    mnSitFour = four->addAction(QStringLiteral("Situation Fournisseur"));
    mnSitFour->setObjectName(QStringLiteral("mnSitFour"));
    mnSitFour->setEnabled(false); // the supplier statement comes later
    LaterCommands << mnSitFour;
    mnMajFour = four->addAction(QStringLiteral("Mise à jour des fournisseurs"));
    mnMajFour->setObjectName(QStringLiteral("mnMajFour"));
    mnMajFour->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    mnMajFour->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(mnMajFour);
    connect(mnCAFour, &QAction::triggered, this, [this] { RunAction([this] { mnCAFourClick(); }); });
    connect(mnSoldeFour, &QAction::triggered, this, [this] { RunAction([this] { ShowSupplierBalance(); }); });
    connect(mnMajFour, &QAction::triggered, this, [this] { RunAction([this] { mnMajFourClick(); }); });
    PopupMenu1->addMenu(mnPrintMenu)->setText(QStringLiteral("&Imprimer"));
    mnExport = PopupMenu1->addAction(QStringLiteral("Exporter le B.C"));
    mnExport->setObjectName(QStringLiteral("mnExport"));
    mnImport = PopupMenu1->addAction(QStringLiteral("Importer"));
    mnImport->setObjectName(QStringLiteral("mnImport"));
    for (QAction* a : {mnExport, mnImport}) {
        a->setEnabled(false); // the exchange files come later
        LaterCommands << a;
    }
    // The supplier button's own menu holds the same supplier items.
    btnClient->setEnabled(true);
    connect(btnClient, &QPushButton::clicked, this,
            [this, four] { four->popup(btnClient->mapToGlobal(QPoint(0, btnClient->height()))); });

    connect(btnConfirm, &QPushButton::clicked, this, [this] { RunAction([this] { btnConfirmClick(); }); });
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
    connect(edMat, &QLineEdit::returnPressed, this, [this] { focusNextChild(); });
}

void TFrmBC::fillDrivers() {
    cmbChauf->clear();
    cmbChauf->addItem(QString(), -1);
    fb::Query q(dm().NARDEX, QStringLiteral("SELECT ID_CHAUF, NOM FROM FCHAUF ORDER BY NOM"));
    for (q.Open(); !q.Eof(); q.Next())
        cmbChauf->addItem(q.FieldByName(QStringLiteral("NOM")).AsString().trimmed(),
                          int(q.FieldByName(QStringLiteral("ID_CHAUF")).AsInteger()));
    m_driversRead = true;
}

QStringList TFrmBC::extraHeaderColumns() const { return {QStringLiteral("ID_CHAUF"), QStringLiteral("MATRICULE")}; }

void TFrmBC::loadExtraHeader(const QVariantMap& row) {
    if (!m_driversRead) fillDrivers();
    const QVariant driver = row.value(QStringLiteral("ID_CHAUF"));
    const int i = cmbChauf->findData(driver.isValid() && !driver.isNull() ? driver.toInt() : -1);
    cmbChauf->setCurrentIndex(i >= 0 ? i : 0);
    edMat->setText(row.value(QStringLiteral("MATRICULE")).toString().trimmed());
}

void TFrmBC::clearExtraHeader() {
    if (!m_driversRead) fillDrivers();
    cmbChauf->setCurrentIndex(0);
    edMat->clear();
    lQteStk->clear();
}

void TFrmBC::extraHeaderValues(QVariantMap& values, bool /*creating*/) {
    values[QStringLiteral("ID_CHAUF")] = cmbChauf->currentIndex() >= 0 ? cmbChauf->currentData().toLongLong() : -1;
    values[QStringLiteral("MATRICULE")] = edMat->text();
}

void TFrmBC::afterShow() {
    // The supplier's name alone.
    if (hasDocument()) lClient->setText(dm().PartyName(true, partyId()).trimmed());
    ShowLineStock();
}

void TFrmBC::afterEditState() {
    const bool editing = EditState != QLatin1String("B");
    cmbChauf->setEnabled(editing);
    btnChauf->setEnabled(editing);
    edMat->setReadOnly(!editing);
    btnConfirm->setEnabled(btnEdit->isEnabled());
    btnPrint->setEnabled(btnEdit->isEnabled());
    for (QAction* a : {mnPrintBC1, mnPrintBC2, mnPrintBCRef}) a->setEnabled(btnEdit->isEnabled());
    mnInsBlankLine->setEnabled(btnAddLine->isEnabled());
    mnInsS_Tot->setEnabled(btnAddLine->isEnabled());
}

bool TFrmBC::kindKey(int key, Qt::KeyboardModifiers mods) {
    // F3 opens the supplier picker (the search stays on its button and menu item).
    if (key == Qt::Key_F3 && mods == Qt::NoModifier) {
        if (btnFindClient->isEnabled()) RunAction([this] { btnFindClientClick(); });
        return true;
    }
    return false;
}

void TFrmBC::btnChaufClick() {
    if (!btnChauf->isEnabled()) return;
    ShowReferenceTable(QStringLiteral("FCHAUF"), this);
    const QVariant current = cmbChauf->currentData();
    fillDrivers();
    const int i = cmbChauf->findData(current);
    cmbChauf->setCurrentIndex(i >= 0 ? i : 0);
}

// ------------------------------------------------------------------ supplier figures

bool TFrmBC::supplierCode(qint64& id) const {
    const QString code = edCdClient->text().trimmed();
    if (!IsNumber(code)) return false;
    id = code.toLongLong();
    return true;
}

void TFrmBC::ShowSupplierBalance() {
    qint64 id = 0;
    if (!supplierCode(id)) return;
    const QDate day = m_row.value(QStringLiteral("DFACT")).toDate();
    const Money balance = PartyBalanceAt(dm().NARDEX, PartySide::Supplier, id, day.isValid() ? day : SessionToday(),
                                         QTime(23, 59, 59, 999), WC().ExerciseYear);
    lblSolde->setText(FormatCurrency(balance).trimmed());
    InfoBox(QStringLiteral("Le Solde du fournisseur, au ") + edDFact->text() + QStringLiteral(", est de : ****  ") +
            FormatCurrency(balance).trimmed());
}

void TFrmBC::mnCAFourClick() {
    qint64 id = 0;
    if (!supplierCode(id)) return;
    const QDate day = QDate::fromString(edDFact->text().trimmed(), QStringLiteral("dd/MM/yyyy"));
    const Money turnover = PartyTurnoverTo(dm().NARDEX, PartySide::Supplier, id, day.isValid() ? day : SessionToday());
    lblCA->setText(FormatCurrency(turnover).trimmed());
    InfoBox(QStringLiteral("Le chiffre d'affaire du Fournisseur, au ") + edDFact->text() +
            QStringLiteral(", est de : ") + FormatCurrency(turnover).trimmed());
}

void TFrmBC::mnMajFourClick() {
    TfrmListFour dlg(this);
    dlg.PickMode = false;
    dlg.IdFour = hasDocument() ? int(partyId()) : -1;
    ShowModal(&dlg);
}

// ------------------------------------------------------------------ lines

void TFrmBC::ShowLineStock() {
    if (!lQteStk) return;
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
    const Money alert = q.FieldByName(QStringLiteral("STK_AL")).AsDecimal();
    lQteStk->setText(FormatCurrency(stock).trimmed());
    // At or below the alert level: red.
    lQteStk->setStyleSheet(alert < stock ? QStringLiteral("color: black;") : QStringLiteral("color: red;"));
}

void TFrmBC::InsertPseudoLine(bool subTotal) {
    if (IdFact <= 0 || EditState != QLatin1String("B")) return;
    if (lineWriteDenied()) return;
    int at = CurrentLineNum();
    RunLineStep([&] {
        if (at > 0)
            doc::OpenLineAt(dm(), m_cfg.detailTable, IdFact, at);
        else
            at = doc::LastLineNumber(dm(), m_cfg.detailTable, IdFact) + 1;
        fb::Query q(dm().NARDEX,
                    QStringLiteral("INSERT INTO FDET_C (ID_FACT, NUM, ID_ART, DESIG, QTE, P_UNIT, TVA, REMISE, AVOIR, "
                                   "CTL) VALUES (:ID_FACT, :NUM, -1, :DESIG, 0, 0, 0, 0, -1, :CTL)"));
        q.ParamByName(QStringLiteral("ID_FACT")).AsInteger(IdFact);
        q.ParamByName(QStringLiteral("NUM")).AsInteger(at);
        q.ParamByName(QStringLiteral("DESIG")).AsString(subTotal ? kOrderSubTotalText : QString());
        q.ParamByName(QStringLiteral("CTL")).AsString(subTotal ? ctlSubTotal : QString());
        q.ExecSQL();
    });
    LocateLine(at);
}

// ------------------------------------------------------------------ printing

void TFrmBC::PrintModel(int model) {
    if (!hasDocument() || IdFact <= 0) return;
    std::unique_ptr<TOrderLayout> rpt;
    if (model == 2)
        rpt = std::make_unique<TfrmRptBC_Osmerkande>();
    else if (model == 3)
        rpt = std::make_unique<TfrmRptBC_Ref>();
    else
        rpt = std::make_unique<TfrmRptBC>();
    rpt->IdFact = IdFact;
    rpt->Preview(this);
}

// ------------------------------------------------------------------ confirmation

qint64 TFrmBC::btnConfirmClick() {
    if (!hasDocument() || IdFact <= 0 || EditState != QLatin1String("B")) return -1;
    // The order's right and the purchase's: a confirmation writes a purchase.
    if (!MayWrite || !dm().CanWrite(QStringLiteral("mnHa"), WC().CurrentUserId)) DenyWrite();
    if (edCdClient->text().trimmed().isEmpty()) {
        InfoBox(QStringLiteral("Le code fournisseur est manquant !"));
        btnFindClient->setFocus();
        return -1;
    }
    if (MsgBox(QStringLiteral("Confirmer le Bon de Commande ?"), mtConfirmation, mbYesNo) != mrYes) return -1;
    // The purchase is dated today: it must fall in the open year.
    const QDate today = SessionToday();
    if (today.year() != WC().ExerciseYear) {
        InfoBox(QStringLiteral("La date facture ne correspond pas à l'exercice en cours !"));
        return -1;
    }
    ReloadLines();
    ComputeTotals();
    OrderConfirmation in;
    in.orderId = IdFact;
    in.supplierId = partyId();
    in.note = edNB->text();
    in.amountHT = Totals.amountHT;
    in.amountTVA = Totals.amountTVA;
    in.day = today;
    in.time = WholeSeconds(SessionNow().time());
    in.userName = WC().CurrentUserName;
    in.depotId = WC().DefaultDepotId > 0 ? WC().DefaultDepotId : -1;
    QString refusal;
    const qint64 id = ConfirmOrder(dm(), in, &refusal);
    if (id <= 0) {
        if (!refusal.isEmpty()) InfoBox(refusal);
        return -1;
    }
    ConfirmedId = id;
    if (MsgBox(QStringLiteral("Voulez-vous afficher la nouvelle facture ?"), mtConfirmation, mbYesNo) == mrYes)
        OpenDocumentOf(QStringLiteral("FENT_H"), this, id);
    return id;
}
