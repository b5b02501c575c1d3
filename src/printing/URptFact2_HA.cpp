#include "printing/URptFact2_HA.h"
#include "printing/URptFact2A4.h"
#include "printing/URptFact2A5.h"

TPurchaseVoucher::TPurchaseVoucher(const VoucherStyle& style, QObject* owner) : TVoucherBase(style, owner) {
    // The party is the supplier: its fields under the supplier's names.
    unbind(QStringLiteral("IdClient"));
    unbind(QStringLiteral("ClientName"));
    unbind(QStringLiteral("IdChauf"));
    unbind(QStringLiteral("PrintBalances"));
    bind(QStringLiteral("IdFour"), &IdClient);
    bind(QStringLiteral("SupplierName"), &ClientName);
    bind(QStringLiteral("SupplierAddress"), &PartyAddress);
}

VoucherStyle TfrmRptFact2A4_HA::Layout() {
    VoucherStyle s = OnPurchase(TfrmRptFact2A4::Layout());
    // The supplier's address prints under its name: the box reaches down to
    // the column header row instead of shrinking a long name and its address.
    s.customer.setHeight(s.headerY - 2 - s.customer.y());
    return s;
}

TfrmRptFact2A4_HA::TfrmRptFact2A4_HA(QObject* owner) : TPurchaseVoucher(Layout(), owner) {
    // A long name over a long address: the box's smaller sizes, a point at a
    // time down to 9, the largest at which both stand inside it.
    bdTitle->beforePrint = [this, fill = bdTitle->beforePrint](report::Band& b, bool& print) {
        report::Element& party = b[QStringLiteral("lClient")];
        party.font.setPointSizeF(Style().customerPt);
        fill(b, print);
        while (party.font.pointSizeF() - 1 >= 9 &&
               report::ReportTextHeight(party.font, party.text, party.rect.width()) > party.rect.height())
            party.font.setPointSizeF(party.font.pointSizeF() - 1);
    };
}

VoucherStyle TfrmRptFact2A5_HA::Layout() { return SmallDesignation(OnPurchase(TfrmRptFact2A5::Layout())); }

TfrmRptFact2A5_HA::TfrmRptFact2A5_HA(QObject* owner) : TPurchaseVoucher(Layout(), owner) {}
