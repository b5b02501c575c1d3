// The purchase-side layouts (purchase invoice, purchase vouchers, receipt note, purchase orders
// and the pro-forma request), registered under their class names.
#include "printing/RptLayout.h"
#include "printing/URptBC.h"
#include "printing/URptBR.h"
#include "printing/URptDProf.h"
#include "printing/URptFact2_HA.h"
#include "printing/URptFact_HA.h"

namespace {
template <class T>
void reg(const char* name) {
    RegisterLayout(QString::fromLatin1(name), [] { return std::make_unique<T>(); });
}
} // namespace

void RegisterPurchaseLayouts() {
    reg<TfrmRptFact_HA>("TfrmRptFact_HA");
    reg<TfrmRptBR>("TfrmRptBR");
    reg<TfrmRptFact2A4_HA>("TfrmRptFact2A4_HA");
    reg<TfrmRptFact2A5_HA>("TfrmRptFact2A5_HA");
    reg<TfrmRptBC>("TfrmRptBC");
    reg<TfrmRptBC_Ref>("TfrmRptBC_Ref");
    reg<TfrmRptBC_Osmerkande>("TfrmRptBC_Osmerkande");
    reg<TfrmRptDProf>("TfrmRptDProf");
}
