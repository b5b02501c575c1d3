// The pro-forma and financial credit-note layouts, registered under their class
// names for the command line.
#include "printing/RptLayout.h"
#include "printing/URptFactProf.h"
#include "printing/URptFact_Avoir_F.h"

void RegisterProformaLayouts() {
    RegisterLayoutClass<TfrmRptFactProf>("TfrmRptFactProf");
    RegisterLayoutClass<TfrmRptFactProf_Ref>("TfrmRptFactProf_Ref");
    RegisterLayoutClass<TfrmRptFactProf_TTC>("TfrmRptFactProf_TTC");
    RegisterLayoutClass<TfrmRptFactProf_Quorel>("TfrmRptFactProf_Quorel");
    RegisterLayoutClass<TfrmRptProf_TTC_Quorel>("TfrmRptProf_TTC_Quorel");
    RegisterLayoutClass<TfrmRptFactProf_Devis>("TfrmRptFactProf_Devis");
    RegisterLayoutClass<TfrmRptFact_Avoir_F>("TfrmRptFact_Avoir_F");
}
