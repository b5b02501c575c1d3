/*
 * Cuts the supplier frame down to a plain request list. The constructor hides the totals band, the
 * navigation and the grid configuration, extraHeaderValues supplies zero amounts for saving, and
 * fixGrid keeps four columns in a set order. fixGrid runs from afterShow and from resizeEvent and
 * works the layout out again from the field names. Printing needs a saved request, and the blank
 * line goes through the shared insertLineAtCurrent.
 */
#include "purchasing/UDProf.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>

#include "core/UDM.h"
#include "printing/URptDProf.h"
#include "printing/RunLayout.h"
#include "ui/UDBGrid.h"
#include "ui/UMsgBox.h"
#include "ui/UQueryModel.h"

DocKindConfig QuoteRequestConfig() {
    DocKindConfig c;
    c.kind = QStringLiteral("D");
    c.sign = 1;
    c.headerTable = QStringLiteral("FENT_DP");
    // Needed before LineTableTotals below, which is called with this name.
    c.detailTable = QStringLiteral("FDET_DP");
    c.generator = QStringLiteral("GEN_ID_FENT_DP");
    c.numberWidth = 5;
    c.supplierSide = true;
    c.oilTax = false;
    c.pickPartyOnNew = false;
    c.rightsObject = QStringLiteral("mnDProf");
    c.totals = LineTableTotals(c.detailTable); // the rule the papers print the lines by
    c.checkNumberOrder = false;
    c.padFoundNumber = false;
    c.hasPriorNext = false;
    c.gridName = QStringLiteral("grdDProf");
    DocKindWords& w = c.words;
    w.caption = QStringLiteral("Demande de Proforma");
    w.numberMissing = QStringLiteral("le N° de la demande est manquant !");
    w.numberTaken = QStringLiteral("Ce N° de demande est déjà attribué !");
    w.dateInvalid = QStringLiteral("La date demande est invalide !");
    w.dateOutOfYear = QStringLiteral("La date demande ne correspond pas à l'exercice en cours !");
    w.partyMissing = QStringLiteral("Le code fournisseur est manquant !");
    w.saveQuestion = QStringLiteral("Enregistrer la Demande de Proforma ?");
    w.deleteQuestion = QStringLiteral("Etes-vous sûr de vouloir supprimer cete demande ?");
    w.deleteConfirm = QStringLiteral("Confirmer la suppression définitive de cette demande ?");
    w.findTitle = QStringLiteral("Chercher une demande de Proforma ...");
    w.notFound = QString(); // a request not found keeps the one shown, without a message
    w.docWord = QStringLiteral("demande");
    return c;
}

TfrmDProf::TfrmDProf(QWidget* parent) : SupplierDocEditor(QuoteRequestConfig(), parent) {
    setObjectName(QStringLiteral("frmDProf"));
    setWindowTitle(QStringLiteral("Demande de Proforma"));
    // No totals, no previous / next, no grid configuration.
    if (QWidget* band = findChild<QWidget*>(QStringLiteral("pnlTotals"))) band->hide();
    btnPrior->hide();
    btnNext->hide();
    // Both flags are cleared, so an action made visible again elsewhere would still not respond
    // until it is enabled too.
    for (QAction* a : {mnConfigGrid, mnChooseFields, mnDefaultGrid}) {
        a->setVisible(false);
        a->setEnabled(false);
    }
    addLinesTitle(QStringLiteral("DEMANDE DE PROFORMA"));
    addSupplierStatus();

    startPrintMenu();
    // startPrintMenu must come first, as mnPrintMenu is null before it; finishPrintMenu then puts
    // the spreadsheet export below this item.
    mnPrintDProf = mnPrintMenu->addAction(QStringLiteral("La Demande de proforma"));
    mnPrintDProf->setObjectName(QStringLiteral("mnPrintDProf"));
    finishPrintMenu();
    connect(mnPrintDProf, &QAction::triggered, this, [this] { RunAction([this] { PrintRequest(); }); });

    rebindCommand(mnInsBlankLine, QStringLiteral("Insérer une ligne vide"), [this] { InsertBlankLine(); });
    placeExtrasMenu({mnInsBlankLine});
    addSupplierMenu();
    PopupMenu1->addMenu(mnPrintMenu)->setText(QStringLiteral("&Imprimer"));
    noDefaultButtons();
}

// The zeros don't depend on whether the request is new, so a first save and a later change supply
// the same four values.
void TfrmDProf::extraHeaderValues(QVariantMap& values, bool /*creating*/) {
    // A request carries no amounts.
    for (const char* c : {"MTHT", "MTTVA", "MTREMISE", "MTTMB"})
        values[QLatin1String(c)] = QVariant::fromValue(Money(0));
}

void TfrmDProf::fixGrid() {
    // The fixed columns: "N°", "Code", "Désignation", "Quantité".
    UQueryModel* m = Grid->queryModel();
    // This list and the titles below run in parallel: one index links a field to its title and to
    // its position on screen. A further column needs an entry at the same place in both.
    const QStringList shown{QStringLiteral("NUM"), QStringLiteral("LIB_ID_ART"), QStringLiteral("LIB_DESIG"),
                            QStringLiteral("LIB_QTE")};
    const QStringList titles{QStringLiteral("N°"), QStringLiteral("Code"), QStringLiteral("Désignation"),
                             QStringLiteral("Quantité")};
    // LIB_QTE is found at 3 and titled "Quantité"; a field outside the list gives -1 and is
    // hidden.
    for (int c = 0; c < m->columnCount(); ++c) {
        const int i = shown.indexOf(m->fieldName(c));
        Grid->setColumnHidden(c, i < 0);
        if (i >= 0) m->setTitle(c, titles[i]);
    }
    // In the fields' order.
    QHeaderView* h = Grid->horizontalHeader();
    // moveSection works with visual positions, so the field's column index is converted at each
    // step, after the earlier moves have shifted things. Going from left to right leaves the
    // columns already placed untouched: NUM standing at 5 moves to 0, and the next field then goes
    // to 1.
    for (int i = 0; i < shown.size(); ++i) {
        const int c = m->fieldIndex(shown[i]);
        if (c >= 0) h->moveSection(h->visualIndex(c), i);
    }
    // This stops clicks and dragging by the user; the moves made in code above still work on the
    // next call.
    h->setSectionsClickable(false);
    h->setSectionsMovable(false);
    const int desig = m->fieldIndex(QStringLiteral("LIB_DESIG"));
    if (desig < 0) return;
    // The sum skips hidden columns, so it has to come after the loop that hides them.
    int others = 0;
    for (int c = 0; c < m->columnCount(); ++c)
        if (c != desig && !Grid->isColumnHidden(c)) others += Grid->columnWidth(c);
    // The designation takes the width left over: a window of 800 with 300 in other columns gives
    // 800 - 300 - 46 = 454. When little is left, it keeps at least 100.
    Grid->setColumnWidth(desig, std::max(100, width() - others - 46));
}

void TfrmDProf::resizeEvent(QResizeEvent* e) {
    DocumentEditor::resizeEvent(e);
    // A resize may come before the model has columns, and there is nothing to lay out then.
    if (Grid && Grid->queryModel()->columnCount() > 0) fixGrid();
}

void TfrmDProf::afterShow() {
    if (hasDocument()) lClient->setText(dm().PartyName(true, partyId()).trimmed());
    // Laid out here as well, because showing a document doesn't imply a resize.
    fixGrid();
}

void TfrmDProf::afterEditState() {
    // These states are copied from btnEdit and btnAddLine, so the frame must have updated those
    // two beforehand.
    btnPrint->setEnabled(btnEdit->isEnabled());
    mnPrintDProf->setEnabled(btnEdit->isEnabled());
    mnInsBlankLine->setEnabled(btnAddLine->isEnabled() && EditState == QLatin1String("B"));
}

bool TfrmDProf::kindKey(int key, Qt::KeyboardModifiers mods) {
    // Combinations with a modifier are left alone: Ctrl+Home returns false, while plain Home is
    // swallowed below.
    if (mods != Qt::NoModifier) return false;
    switch (key) {
    // No search key, no navigation, no line entry by key in this window.
    case Qt::Key_F3:
    case Qt::Key_F4:
    case Qt::Key_F10:
    case Qt::Key_Insert:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    // True without an action reports the key as handled, which is how these keys are switched off.
    case Qt::Key_PageDown: return true;
    default: return false;
    }
}

// Empty text and empty CTL, the same pair the purchase order uses for its blank line.
void TfrmDProf::InsertBlankLine() { insertLineAtCurrent(QString(), QString()); }

void TfrmDProf::PrintRequest() {
    // An unsaved request has no id to print by, so the command ends without a message.
    if (!hasDocument() || IdFact <= 0) return;
    TfrmRptDProf rpt;
    rpt.IdFact = IdFact;
    RunLayout(rpt, this);
}
