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

TfrmRptFact2A4_HA::TfrmRptFact2A4_HA(QObject* owner) : TPurchaseVoucher(Layout(), owner) {}

VoucherStyle TfrmRptFact2A5_HA::Layout() { return SmallDesignation(OnPurchase(TfrmRptFact2A5::Layout())); }

TfrmRptFact2A5_HA::TfrmRptFact2A5_HA(QObject* owner) : TPurchaseVoucher(Layout(), owner) {}
