/*
 * Builds the settings of four supplier-side document lists and sets up the purchase list window on
 * the first of them. Each settings function fills a new DocListConfig and returns it by value. The
 * header table's name is set first because the select text is made from it, and in three of the
 * lists so is the total expression. TfrmListHa hands its settings to TfrmDocList, then adds two
 * entries to the popup menu of the List it finds there, one printing a statement for the current
 * row and one exporting the grid.
 */
#include "purchasing/UPurchaseLists.h"

#include <QAction>
#include <QMenu>

#include "core/CreditNoteTables.h"
#include "core/RightsObjects.h"
#include "core/UDM.h"
#include "core/WorkingContext.h"
#include "core/global.h"
#include "money/DocTotalSql.h"
#include "platform/Format.h"
#include "printing/RptLayout.h"
#include "printing/RunLayout.h"
#include "printing/URptDProf.h"
#include "ui/GridExport.h"
#include "ui/Modal.h"
#include "ui/UDBGrid.h"
#include "ui/UMsgBox.h"

// Settings of the purchase list on FENT_H and FDET_H. The same total expression serves twice: as
// the TOT column of each row and as the running total, so the two cannot drift apart.
DocListConfig ListHaConfig() {
    DocListConfig c;
    c.objectName = QStringLiteral("frmListHa");
    c.caption = QStringLiteral("Listing des achats");
    c.headerTable = QStringLiteral("FENT_H");
    c.detailTable = QStringLiteral("FDET_H");
    // Must follow headerTable, which it reads, and come before select and runningTotalExpr, which
    // copy it.
    c.amountExpr = DocTotalSqlOf(c.headerTable);
    // The arg call applies to the first literal only, before the payment mode column is appended,
    // so a percent sign in that column's text is left alone. The literal has to end with a comma
    // because another column follows it.
    c.select = DocListSelect(QStringLiteral("ID_FACT, NOFACT, DFACT, HFACT, ID_FOUR, MP, MTHT, MTTVA, MT_TH, "
                                            "MTREMISE, MTTMB, AVOIR, %1 AS TOT, ")
                                     .arg(c.amountExpr) +
                                 DocListPaymentModeColumn(),
                             c.headerTable, true);
    c.gridName = QStringLiteral("grdListHA");
    c.columns = DocListColumns(QStringLiteral("Fournisseur"), true, true);
    // Pairs the column LMP with MP, which the select must therefore keep.
    c.sortKeys = {{QStringLiteral("LMP"), QStringLiteral("MP")}};
    c.resizableColumns = true;
    c.nomMargin = 0;
    c.savedLayout = true;
    c.widenBelow = 1;
    // The shared right on older purchases, read again at every opening.
    c.ensureTables = [] {
        WorkingContext& wc = WC();
        // Written through a reference, so the result lands in the shared context and not in a
        // copy. The tests run left to right: a supervisor needs no lookup, and DM() is tested for
        // null before HasDocRight is called on it.
        wc.RightFactOldHA = wc.IsSupervisor || !DM() || DM()->HasDocRight(kRightFactOldHA, wc.CurrentUserId);
    };
    c.countSuffix = QStringLiteral(" Factures");
    c.printNeedsRows = true;
    c.basketNeedsRows = false;
    c.applyPaymentMode = true;
    c.creditNoteChoice = true;
    c.supplierSide = true;
    c.editCaption = QStringLiteral("Mise à jour Facture");
    c.listingCaption = QStringLiteral("&Imprimer le listing");
    c.listingTitle = QStringLiteral("Listing des achats");
    c.basketKind = QStringLiteral("H");
    DocListBasketWords(c, true);
    c.basketFreedOnClose = true;
    c.paint = DocListConfig::Paint::PaymentMode;
    // The total column, summed by the database over every document of the
    // conditions in force.
    c.runningTotalExpr = c.amountExpr;
    c.partyNameTyping = true;
    c.rowLimit = 0; // rows come as the grid scrolls, so a sort covers the whole period
    return c;
}

// Settings of the purchase order list, on the FENT_C and FDET_C tables that the purchase editor
// imports from. Its basket wording is set text by text here, and it is the one list of the four
// that names an event.
DocListConfig ListBCConfig() {
    DocListConfig c;
    c.objectName = QStringLiteral("frmListBC");
    c.caption = QStringLiteral("Listing des B.C");
    c.headerTable = QStringLiteral("FENT_C");
    c.detailTable = QStringLiteral("FDET_C");
    c.amountExpr = DocTotalSqlOf(c.headerTable);
    c.select = DocListSelect(
        QStringLiteral("ID_FACT, NOFACT, DFACT, HFACT, ID_FOUR, MTHT, MTTVA, %1 AS TOT").arg(c.amountExpr),
        c.headerTable, true);
    c.gridName = QStringLiteral("grdListBC");
    c.columns = DocListColumns(QStringLiteral("Fournisseur"));
    c.nomMargin = 278;
    c.widenBelow = 1;
    c.countSuffix = QStringLiteral(" B.Cs");
    c.basketNeedsRows = false;
    // The select brings no MP column, so there is no payment mode to filter on.
    c.filterPaymentMode = false;
    c.supplierSide = true;
    c.editCaption = QStringLiteral("Mise à jour Facture");
    c.basketKind = QStringLiteral("C");
    c.basketCount = QStringLiteral(" B.C(s) dans le panier");
    c.basketAlready = QStringLiteral("Le B.C est déjà dans le panier !");
    c.basketTooMany = QStringLiteral("Trop de B.C à exporter !");
    c.basketRemoveOne = QStringLiteral("Etes-vous de vouloir retirer ce B.C ?");
    c.basketRemoveAll = QStringLiteral("Etes-vous de vouloir retirer toutes ces B.Cs ?");
    c.eventName = QStringLiteral("FENT_C UPDATED");
    c.paint = DocListConfig::Paint::Alternating;
    return c;
}

// Settings of the proforma request list. No total expression is set and the select has no TOT, so
// the amount filter is turned off along with the payment mode one.
DocListConfig ListDProfConfig() {
    DocListConfig c;
    c.objectName = QStringLiteral("frmListDProf");
    c.caption = QStringLiteral("Listing des Demandes de proforma");
    c.headerTable = QStringLiteral("FENT_DP");
    c.detailTable = QStringLiteral("FDET_DP");
    c.select = DocListSelect(QStringLiteral("ID_FACT, NOFACT, DFACT, HFACT, ID_FOUR"), c.headerTable, true);
    c.gridName = QStringLiteral("grdDProf");
    c.columns = DocListColumns(QStringLiteral("Fournisseur"), false);
    c.nomMargin = 166;
    c.widenBelow = 0; // the current month to today only
    c.searchField = false;
    c.countSuffix = QStringLiteral(" B.Cs");
    c.filterAmounts = false;
    c.filterPaymentMode = false;
    c.supplierSide = true;
    c.editCaption = QStringLiteral("Mise à jour Facture");
    c.prints = {{QStringLiteral("mnPrint1"), QStringLiteral("&Imprimer"), false, DocListPreview<TfrmRptDProf>()}};
    c.paint = DocListConfig::Paint::Alternating;
    return c;
}

// Settings of the supplier's financial credit notes. The select resembles the purchase list's but
// has no AVOIR column.
DocListConfig ListFact_Avoir_F_FRConfig() {
    DocListConfig c;
    c.objectName = QStringLiteral("frmListFact_Avoir_F_FR");
    c.caption = QStringLiteral("Listing des Avoirs financiers - Fournisseur");
    c.headerTable = QStringLiteral("FENT_AF_FR");
    c.detailTable = QStringLiteral("FDET_AF_FR");
    c.amountExpr = DocTotalSqlOf(c.headerTable);
    c.select = DocListSelect(QStringLiteral("ID_FACT, NOFACT, DFACT, HFACT, ID_FOUR, MP, MTHT, MTTVA, MT_TH, "
                                            "MTREMISE, MTTMB, %1 AS TOT, ")
                                     .arg(c.amountExpr) +
                                 DocListPaymentModeColumn(),
                             c.headerTable, true);
    c.gridName = QStringLiteral("grdFact");
    c.columns = DocListColumns(QStringLiteral("Fournisseur"), true, true);
    c.sortKeys = {{QStringLiteral("LMP"), QStringLiteral("MP")}};
    c.resizableColumns = true;
    c.nomMargin = 390;
    c.widenBelow = 200;
    // Being a lambda, it reads DM() when the hook runs, not when the settings are built.
    c.ensureTables = [] { EnsureTables(DM()->NARDEX, CreditNoteSide::Supplier); };
    c.countSuffix = QStringLiteral(" Avoirs");
    c.printNeedsRows = false;
    c.basketNeedsRows = false;
    c.applyPaymentMode = true;
    c.supplierSide = true;
    c.editCaption = QStringLiteral("Mise à jour Avoir");
    c.prints = {CreditNotePrint(QStringLiteral("F"))};
    c.listingCaption = QStringLiteral("Le listing");
    c.listingTitle = QStringLiteral("Listing des Avoirs financiers - Fournisseur");
    c.paint = DocListConfig::Paint::Negative;
    return c;
}

// ------------------------------------------------------------------ purchase list

TfrmListHa::TfrmListHa(QWidget* parent) : TfrmDocList(ListHaConfig(), parent) {
    if (mnAddAll) mnAddAll->setObjectName(QStringLiteral("Ajoutertout1"));
    QMenu* pop = List->popupMenu();
    QAction* before = nullptr;
    // The new items go above the separator that precedes "Fermer".
    const auto actions = pop->actions();
    // Starts at 1 because it takes the entry before the match. With A, B, separator, Fermer1, the
    // match is at 3 and before becomes entry 2, the separator. Without a match before stays null,
    // and Qt then appends the new items at the end.
    for (int i = 1; i < actions.size(); ++i)
        if (actions[i]->objectName() == QLatin1String("Fermer1")) before = actions[i - 1];
    mnSitEmb = new QAction(QStringLiteral("Situation des emballages"), pop);
    mnSitEmb->setObjectName(QStringLiteral("mnSitEmb"));
    // The supplier's packaging statement at the purchase's date (the reports
    // register it by name).
    connect(mnSitEmb, &QAction::triggered, this, [this] {
        RunAction([this] {
            // Without a current row there is no supplier or date to print for.
            if (!List->currentKey().isValid()) return;
            std::unique_ptr<TRptLayout> rpt = CreateLayout(QStringLiteral("TfrmRptEtat_Emballage"));
            if (!rpt) return;
            // The fields are all set before RunLayout. The values come from the current row, the
            // identifier passed as text and the name trimmed.
            rpt->SetField(QStringLiteral("Side"), QStringLiteral("F"));
            rpt->SetField(QStringLiteral("IdParty"),
                          QString::number(List->currentValue(QStringLiteral("ID_FOUR")).toLongLong()));
            rpt->SetField(QStringLiteral("PartyName"), List->currentValue(QStringLiteral("NOM")).toString().trimmed());
            rpt->SetField(QStringLiteral("DateF"), FormatDate(List->currentValue(QStringLiteral("DFACT")).toDate()));
            // The layout belongs to this handler and is destroyed when it returns.
            RunLayout(*rpt, this);
        });
    });
    mnSendToExcel = new QAction(QStringLiteral("Envoyer vers MS-Excel"), pop);
    mnSendToExcel->setObjectName(QStringLiteral("mnSendToExcel"));
    connect(mnSendToExcel, &QAction::triggered, this, [this] { mnSendToExcelClick(); });
    // Both go before the same entry, so they keep the order of these calls: A, B, mnSitEmb,
    // mnSendToExcel, separator, Fermer1.
    pop->insertAction(before, mnSitEmb);
    pop->insertAction(before, mnSendToExcel);
}

// Returns what the export reports as written, empty when nothing was.
QString TfrmListHa::mnSendToExcelClick(const QString& fileName) {
    QString error;
    const QString written = ExportGridToExcel(List->grid(), fileName, QString(), &error);
    // An empty result without an error text ends silently; the box appears only when there is a
    // message to show.
    if (written.isEmpty() && !error.isEmpty()) ErrorBox(error);
    return written;
}
