// The document frame's totals: computed from the shown lines, shown in the
// totals band, published for their readers, and written with the payment row.
#include "sales/DocumentEditor.h"

#include <QLabel>

#include "core/UDM.h"
#include "core/USession.h"
#include "core/WorkingContext.h"
#include "documents/DocKinds.h"
#include "documents/DocStamp.h"
#include "documents/DocTotals.h"
#include "documents/DocValues.h"
#include "documents/PaymentRow.h"
#include "documents/SalesLine.h"
#include "fb/Error.h"
#include "fb/Query.h"
#include "platform/Format.h"
#include "sales/TotalsLines.h"
#include "ui/PaymentFields.h"
#include "ui/UDBGrid.h"
#include "ui/UMsgBox.h"
#include "ui/UQueryModel.h"

namespace {
QString totalsBandText(Money m) { return FormatCurrency(m).trimmed(); }
} // namespace

// A document being made in this window holds pre-tax prices, whatever the
// document shown before it held (the header read stays for "Annuler").
LinePrices DocumentEditor::linePrices() const {
    if (IdFact <= 0) return LinePrices::PreTax;
    return LinePricesOfFlag(m_row.value(QStringLiteral("PRIX_TTC")));
}

TotalsStrategy DocumentEditor::totalsStrategy() const {
    return linePrices() == LinePrices::TaxInclusive ? LineTableTotals(m_cfg.detailTable, LinePrices::TaxInclusive)
                                                    : m_cfg.totals;
}

bool DocumentEditor::ownDiscountAsAmount() const {
    if (EditState == QLatin1String("I") || !hasDocument()) return WC().GlobalDiscountAsAmount;
    return DiscountIsAmount(m_row.value(QStringLiteral("TYPE_REM")).toString());
}

QString DocumentEditor::ownDiscountKind() const { return DiscountKindOf(ownDiscountAsAmount()); }

void DocumentEditor::ComputeTotals() {
    TotalsInput in;
    // A counter sale shown here is totalled as the counter totals it.
    in.strategy = totalsStrategy();
    in.discount = totalsDiscount();
    in.discountAsAmount = discountAsAmount();
    in.sign = doc::NormalizedSign(documentSign());
    in.paymentMode = totalsPaymentMode();
    in.stamp = WC().Stamp();
    // The sums kept beside the grid: a line change takes that line's old share
    // off and adds its new one.
    Totals = keptLines().totals(in);
    TotalToPay = Totals.totalToPay();
    if (Totals.vatOverflow) ErrorBox(kVatOverflowMessage);
    if (!Totals.stampError.isEmpty()) ErrorBox(Totals.stampError);
    fillTotalsBand();
    publishTotals();
    totalsComputed();
}

TotalsLinesKept& DocumentEditor::keptLines() {
    UQueryModel* lines = Grid->queryModel();
    if (!m_totalsLines || m_totalsLines->parent() != lines) m_totalsLines = new TotalsLinesKept(lines);
    return *m_totalsLines;
}

void DocumentEditor::fillTotalsBand() {
    lblHTBrut->setText(totalsBandText(Totals.amountHT));
    lblRem->setText(totalsBandText(Totals.discount));
    lblHT->setText(totalsBandText(Totals.netHT()));
    lblTVA->setText(totalsBandText(Totals.amountTVA));
    lblTTC->setText(totalsBandText(Totals.ttc()));
    lblTimbre->setText(totalsBandText(Totals.stampDuty));
    lblTotAPayer->setText(totalsBandText(TotalToPay));
}

void DocumentEditor::publishTotals() {
    DocAmountHT = Totals.amountHT;
    DocDiscount = Totals.discount;
    DocAmountTVA = Totals.amountTVA;
    DocStampDuty = Totals.stampDuty;
    DocOilTax = Totals.oilTax;
    DocRunningTotal = TotalToPay;
}

void DocumentEditor::replacePaymentRow(const PaymentRowWrite& w) { ReplacePaymentRow(dm(), w); }

void DocumentEditor::deletePaymentRow(const QString& number, qint64 partyId) {
    DeletePaymentRow(dm().NARDEX, m_cfg.paymentRowPrefix, number, partyId, m_cfg.supplierSide);
}

PaymentInput DocumentEditor::paymentInput() const {
    PaymentInput p;
    p.number = LoadedNoFact;
    p.today = SessionToday();
    p.totalToPay = TotalToPay;
    return p;
}

bool DocumentEditor::WriteTotalsAndPaymentRow() {
    if (!MayWrite) DenyWrite();
    if (IdFact <= 0) return false;
    if (m_cfg.quantitiesOnly) {
        // No totals, no payment row: the header only tells the other
        // workstations that its lines changed.
        const bool ok = dm().WriteStep([&] {
            claimDocument();
            doc::DocStamp::touch(dm().NARDEX, m_cfg.headerTable, IdFact);
            noteOwnWrite();
        });
        Modified = true;
        return ok;
    }
    // An amount discount never turns the document over: a change of its lines
    // that takes their total below the discount is refused, and the step it
    // belongs to rolled back with it.
    if (discountAsAmount()) {
        const Money discount = totalsDiscount();
        const Money limit = AmountDiscountLimit(Totals, discount, doc::NormalizedSign(documentSign()));
        if (discount > limit) throw fb::Error(PaymentFields::DiscountAboveLinesMessage(limit));
    }
    const bool ok = dm().WriteStep([&] {
        claimDocument();
        QString sql = QStringLiteral("UPDATE ") + m_cfg.headerTable + QStringLiteral(" SET MTHT=:MTHT, MTTVA=:MTTVA");
        const bool full = m_cfg.totals.lineDiscounts || m_cfg.totals.documentDiscount || m_cfg.totals.stampDuty;
        if (full) sql += QStringLiteral(", MTTMB=:MTTMB, MTREMISE=:MTREMISE");
        if (m_cfg.oilTax) sql += QStringLiteral(", MT_TH=:MT_TH");
        sql += QStringLiteral(" WHERE ID_FACT=:ID_FACT");
        fb::Query q(dm().NARDEX, sql);
        q.ParamByName(QStringLiteral("MTHT")).AsDecimal(Totals.amountHT);
        q.ParamByName(QStringLiteral("MTTVA")).AsDecimal(Totals.amountTVA);
        if (full) {
            q.ParamByName(QStringLiteral("MTTMB")).AsDecimal(Totals.stampDuty);
            q.ParamByName(QStringLiteral("MTREMISE")).AsDecimal(Totals.discount);
        }
        if (m_cfg.oilTax) q.ParamByName(QStringLiteral("MT_TH")).AsDecimal(Totals.oilTax);
        q.ParamByName(QStringLiteral("ID_FACT")).AsInteger(IdFact);
        q.ExecSQL();
        if (!m_cfg.paymentRowPrefix.isEmpty() &&
            m_cfg.paymentRowPolicy == DocKindConfig::PaymentRowPolicy::AfterEachChange) {
            PaymentRowWrite w;
            w.prefix = m_cfg.paymentRowPrefix;
            w.loadedNumber = LoadedNoFact;
            w.number = LoadedNoFact;
            w.partyId = storedPartyId();
            w.supplier = m_cfg.supplierSide;
            w.docDate = m_row.value(QStringLiteral("DFACT")).toDate();
            // A row written now stands right after its document (one already
            // written keeps its time).
            const QVariant hfact = m_row.value(QStringLiteral("HFACT"));
            w.time = PaymentRowTime(hfact.isNull() ? SessionNow().time() : hfact.toTime());
            w.userName = WC().CurrentUserName;
            w.today = SessionToday();
            w.row = paymentRow(paymentInput());
            replacePaymentRow(w);
        }
        noteOwnWrite();
    });
    Modified = true;
    return ok;
}
