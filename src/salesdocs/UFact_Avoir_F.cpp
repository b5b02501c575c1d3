/*
 * Implements the financial credit note editor for both customers and suppliers, one class whose
 * m_side picks the names, tables and printed side. It extends the shared discounted-document
 * editor with a check on the payment references, its own stored totals and a payment row that goes
 * with the note. To book that row, the lines are reloaded, the totals computed from them, and both
 * written together; the row's amount and text come from CreditNotePaymentRow. The side has to be
 * known before the tables are ensured and the widgets built, so the constructor fixes that order.
 */
#include "salesdocs/UFact_Avoir_F.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include "core/UDM.h"
#include "core/USession.h"
#include "core/WorkingContext.h"
#include "platform/Format.h"
#include "printing/URptFact_Avoir_F.h"
#include "printing/RunLayout.h"
#include "documents/PaymentRow.h"
#include "ui/UMsgBox.h"
#include "salesdocs/DocExport.h"

// Covers the customer side; a supplier note passes its own configuration to the second
// constructor. The sign is -1, and the payment row prefix set here is the one btnDeleteVCRClick
// later uses to find the row.
DocKindConfig CustomerCreditNoteConfig() {
    DocKindConfig c;
    c.kind = QStringLiteral("P");
    c.sign = -1;
    c.headerTable = QStringLiteral("FENT_AF");
    c.detailTable = QStringLiteral("FDET_AF");
    c.generator = QStringLiteral("GEN_ID_FENT_AF");
    c.numberWidth = 5;
    c.rightsObject = QStringLiteral("mnListAvoir_F");
    // Takes c.detailTable as its argument, so it must stay below the line that sets it.
    c.totals = LineTableTotals(c.detailTable); // the rule the papers print the lines by
    c.paymentRowPrefix = QStringLiteral("AF");
    c.checkNumberOrder = true;
    c.hasPriorNext = false;
    c.gridName = QStringLiteral("grdAvoir_F");
    DocKindWords& w = c.words;
    w.caption = QStringLiteral("Avoir financier");
    w.numberMissing = QStringLiteral("le N° de l'avoir est manquant !");
    w.numberTaken = QStringLiteral("Ce N° d'avoir est déjà attribué !");
    w.dateInvalid = QStringLiteral("La date de l'avoir est invalide !");
    w.dateOutOfYear = QStringLiteral("La date de l'avoir ne correspond pas à l'exercice en cours !");
    w.orderTitle = QStringLiteral("Incompatibilité entre le No de l'avoir et sa Date !");
    w.orderCurrent = QStringLiteral("Avoir actuel No : ");
    w.orderCurrentDate = QStringLiteral(", Daté du : ");
    w.orderExisting = QStringLiteral("Avoir existant No : ");
    w.orderExistingDate = QStringLiteral(",  Daté du : ");
    w.partyMissing = QStringLiteral("Le code client est manquant !");
    w.saveQuestion = QStringLiteral("Enregistrer l'Avoir financier ?");
    w.deleteQuestion = QStringLiteral("Etes-vous sûr de vouloir supprimer cet Avoir ?");
    w.deleteConfirm = QStringLiteral("Confirmer la suppression définitive de cet Avoir ?");
    w.findTitle = QStringLiteral("Chercher un Avoir ...");
    w.notFound = QStringLiteral("N° d'Avoir introuvable !");
    w.docWord = QStringLiteral("avoir");
    return c;
}

// Depends on its input alone and touches no window or database. The amount is stored without its
// sign: a total of -1250 gives 1250, and 1250 stays 1250.
PaymentRowValue CreditNotePaymentRow(const PaymentInput& in) {
    PaymentRowValue r;
    r.amount = in.totalToPay < Money(0) ? -in.totalToPay : in.totalToPay;
    // Both parts are trimmed so that stray spaces do not reach the text: mode 1 with bank " ABC "
    // and reference "123" gives "Chq ABC N° 123". Cash and mode 2 leave the references out.
    const QString refs = in.bank.trimmed() + QStringLiteral(" N° ") + in.reference.trimmed();
    switch (in.mode) {
    case 0: r.text = QStringLiteral("Vers. Espèces"); break;
    case 1:
        r.text = QStringLiteral("Chq ") + refs;
        r.chq = 1;
        break;
    case 2: r.text = QStringLiteral("Paiement du ") + FormatDate(in.today); break;
    // Every mode other than 0, 1 and 2 is worded as a transfer, an unexpected value included.
    default: r.text = QStringLiteral("Vir. ") + refs; break;
    }
    // Cut after the whole text is put together, so an overlong one loses the end of its reference
    // and keeps the word that tells the payment mode.
    r.text = r.text.left(kPaymentTextLength);
    return r;
}

// Hands over to the general constructor, so both sides are built by the same steps.
TfrmFact_Avoir_F::TfrmFact_Avoir_F(QWidget* parent)
    : TfrmFact_Avoir_F(CustomerCreditNoteConfig(), CreditNoteSide::Customer, parent) {}

// m_side is set in the initializer list because EnsureTables and build both read it. The tables
// are ensured before any widget of this class exists to start a command on them.
TfrmFact_Avoir_F::TfrmFact_Avoir_F(const DocKindConfig& config, CreditNoteSide side, QWidget* parent)
    : DiscountedDocEditor(config, parent), m_side(side) {
    setObjectName(side == CreditNoteSide::Supplier ? QStringLiteral("frmFact_Avoir_F_FR")
                                                   : QStringLiteral("frmFact_Avoir_F"));
    setWindowTitle(config.words.caption);
    EnsureTables();
    build();
}

// Unlike the pro-forma, this adds no header rows, so the grid returned by buildDiscountHeader is
// not needed. Object names differ by side, so a lookup by name has to use the right one: btnVFR
// for a supplier, btnInsertVCR for a customer.
void TfrmFact_Avoir_F::build() {
    buildDiscountHeader();
    const bool supplier = m_side == CreditNoteSide::Supplier;
    btnInsertVCR = new QPushButton(QStringLiteral("Passer vrst"), pnlDetail);
    btnInsertVCR->setObjectName(supplier ? QStringLiteral("btnVFR") : QStringLiteral("btnInsertVCR"));
    btnInsertVCR->setToolTip(supplier ? QStringLiteral("Passer dans les versements au fournisseur")
                                      : QStringLiteral("Passer dans les versements du client"));
    btnDeleteVCR =
        new QPushButton(supplier ? QStringLiteral("Retirer vrst") : QStringLiteral("Retirer vrsmt"), pnlDetail);
    btnDeleteVCR->setObjectName(supplier ? QStringLiteral("btnRetireVFR") : QStringLiteral("btnDeleteVCR"));
    btnDeleteVCR->setToolTip(supplier ? QStringLiteral("Retirer des versements au fournisseur")
                                      : QStringLiteral("Retirer des versements du client"));
    // The payment row follows the note at every save and change of lines: the
    // manual booking is never offered.
    btnInsertVCR->hide();
    btnDeleteVCR->hide();
    connect(btnInsertVCR, &QPushButton::clicked, this, [this] { RunAction([this] { BookAsPayment(); }); });
    connect(btnDeleteVCR, &QPushButton::clicked, this, [this] { RunAction([this] { btnDeleteVCRClick(); }); });

    PrintMenu = new QMenu(this);
    PrintMenu->setObjectName(QStringLiteral("PopMnPrint"));
    QAction* print = PrintMenu->addAction(QStringLiteral("Avoir Financier"));
    print->setObjectName(QStringLiteral("mnPrintAvoir1"));
    connect(print, &QAction::triggered, this, [this] { RunAction([this] { mnPrintAvoir1Click(); }); });
    QAction* excel = PrintMenu->addAction(QStringLiteral("vers Excel"));
    excel->setObjectName(QStringLiteral("mnPrintExcel"));
    AttachDocExport(*this, {excel});
    connect(btnPrint, &QPushButton::clicked, this,
            [this] { PrintMenu->popup(btnPrint->mapToGlobal(QPoint(0, btnPrint->height()))); });
    noDefaultButtons();
}

// The leading :: picks the free function; without it the name would resolve to this member, which
// takes no arguments.
void TfrmFact_Avoir_F::EnsureTables() { ::EnsureTables(DM()->NARDEX, m_side); }

// Printing needs a document in state "B", the same condition the pro-forma sets for its
// confirmation.
void TfrmFact_Avoir_F::afterEditState() { btnPrint->setEnabled(hasDocument() && EditState == QLatin1String("B")); }

// One missing reference is enough to raise the question. Answering yes does not end the check: the
// base class's own tests still follow and can refuse.
bool TfrmFact_Avoir_F::checkExtraHeader() {
    // Asked in every mode, "Espèce" included.
    if (edChq->text().trimmed().isEmpty() || edBnq->text().trimmed().isEmpty()) {
        if (MsgBox(QStringLiteral("Les références de paiement sont manquantes !\rContinuer ?"), mtConfirmation,
                   mbYesNo) != mrYes) {
            edNoFact->setFocus();
            return false;
        }
    }
    return DiscountedDocEditor::checkExtraHeader();
}

// The three amounts are copied from Totals as they stand, so the totals must have been computed
// before the header is written. AVOIR is -1 for both sides.
void TfrmFact_Avoir_F::extraHeaderValues(QVariantMap& v, bool creating) {
    DiscountedDocEditor::extraHeaderValues(v, creating);
    v[QStringLiteral("AVOIR")] = -1;
    v[QStringLiteral("MTHT")] = QVariant::fromValue(Totals.amountHT);
    v[QStringLiteral("MTTVA")] = QVariant::fromValue(Totals.amountTVA);
    v[QStringLiteral("MT_TH")] = QVariant::fromValue(Totals.oilTax);
}

// Starts from the DocumentEditor version, not that of the direct base class, then sets mode, bank
// and reference from this window. The total and the date used by the row's text and amount are not
// set here and come from that first call.
PaymentInput TfrmFact_Avoir_F::paymentInput() const {
    PaymentInput p = DocumentEditor::paymentInput();
    p.mode = currentMode();
    p.bank = edBnq->text();
    p.reference = edChq->text();
    return p;
}

PaymentRowValue TfrmFact_Avoir_F::paymentRow(const PaymentInput& in) const { return CreditNotePaymentRow(in); }

// DenyWrite has to leave by an exception, since no return follows it. An unsaved note has no id
// and gives false.
bool TfrmFact_Avoir_F::BookAsPayment() {
    if (!MayWrite) DenyWrite();
    if (IdFact <= 0) return false;
    // From the lines as stored now.
    ReloadLines();
    // Must come between the reload and the write: computed earlier, the totals would miss lines
    // changed since the last load, and the payment row would carry the old amount.
    ComputeTotals();
    return WriteTotalsAndPaymentRow();
}

// Removes the payment row and leaves the note itself in place.
void TfrmFact_Avoir_F::btnDeleteVCRClick() {
    if (!MayWrite) DenyWrite();
    if (!hasDocument()) return;
    if (MsgBox(QStringLiteral("Etes-vous sûr de vouloir retirer ce versement ?"), mtWarning, mbYesNo) != mrYes) return;
    DM()->WriteStep([this] {
        // The row is looked up by prefix, LoadedNoFact and storedPartyId(), not by the number or
        // party now in the edit fields, which may hold unsaved typing. The last argument is true
        // for a supplier.
        DeletePaymentRow(DM()->NARDEX, m_cfg.paymentRowPrefix, LoadedNoFact, storedPartyId(),
                         m_side == CreditNoteSide::Supplier);
    });
}

void TfrmFact_Avoir_F::mnPrintAvoir1Click() {
    if (!hasDocument()) return;
    TfrmRptFact_Avoir_F rpt;
    // The layout takes the side as a one-character string, built from the shared constants. It
    // must be set before RunLayout, as must IdFact.
    rpt.Side = QString(QLatin1Char(m_side == CreditNoteSide::Supplier ? CreditSideSupplier : CreditSideCustomer));
    rpt.IdFact = IdFact;
    RunLayout(rpt, this);
}
