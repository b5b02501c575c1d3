#include "printing/URptFact2_HA.h"
#include "printing/URptFact2A4.h"
#include "printing/URptFact2A5.h"

bool TPurchaseVoucher::SetField(const QString& name, const QString& value) {
    auto is = [&](const char* n) { return name.compare(QLatin1String(n), Qt::CaseInsensitive) == 0; };
    if (is("IdFour")) return TVoucherBase::SetField(QStringLiteral("IdClient"), value);
    if (is("SupplierName")) return TVoucherBase::SetField(QStringLiteral("ClientName"), value);
    if (is("SupplierAddress")) {
        PartyAddress = value;
        return true;
    }
    if (is("IdClient") || is("ClientName") || is("IdChauf") || is("PrintBalances")) return false;
    return TVoucherBase::SetField(name, value);
}

VoucherStyle TfrmRptFact2A4_HA::Layout() {
    VoucherStyle s = TfrmRptFact2A4::Layout();
    s.purchase = true;
    s.desigFromArticle = true;
    s.hasIdChauf = false;
    s.hasPrintBalances = false;
    s.driverLine = false;
    return s;
}

TfrmRptFact2A4_HA::TfrmRptFact2A4_HA(QObject* owner) : TPurchaseVoucher(Layout(), owner) {}

VoucherStyle TfrmRptFact2A5_HA::Layout() {
    VoucherStyle s = TfrmRptFact2A5::Layout();
    s.purchase = true;
    s.desigFromArticle = true;
    s.hasIdChauf = false;
    s.hasPrintBalances = false;
    s.driverLine = false;
    s.fitDesignation = false;
    s.desigPt = 8;
    return s;
}

TfrmRptFact2A5_HA::TfrmRptFact2A5_HA(QObject* owner) : TPurchaseVoucher(Layout(), owner) {}
