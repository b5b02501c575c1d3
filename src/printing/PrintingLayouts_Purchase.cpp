// The purchase-side layouts (purchase invoice, purchase vouchers, receipt note, purchase orders
// and the pro-forma request), registered under their class names.
#include "printing/RptLayout.h"
#include "printing/URptBC.h"
#include "printing/URptBR.h"
#include "printing/URptDProf.h"
#include "printing/URptFact2_HA.h"
#include "printing/URptFact_HA.h"

void RegisterPurchaseLayouts() {
    RegisterLayoutClass<TfrmRptFact_HA>("TfrmRptFact_HA");
    RegisterLayoutClass<TfrmRptBR>("TfrmRptBR");
    RegisterLayoutClass<TfrmRptFact2A4_HA>("TfrmRptFact2A4_HA");
    RegisterLayoutClass<TfrmRptFact2A5_HA>("TfrmRptFact2A5_HA");
    RegisterLayoutClass<TfrmRptBC>("TfrmRptBC");
    RegisterLayoutClass<TfrmRptBC_Ref>("TfrmRptBC_Ref");
    RegisterLayoutClass<TfrmRptBC_Osmerkande>("TfrmRptBC_Osmerkande");
    RegisterLayoutClass<TfrmRptDProf>("TfrmRptDProf");
}
