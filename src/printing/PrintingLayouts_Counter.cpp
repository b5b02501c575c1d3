// The counter papers, registered under their class names: till vouchers,
// packaging vouchers and roll tickets.
#include "printing/RptLayout.h"
#include "printing/URptFact2A4.h"
#include "printing/URptFact2A5.h"
#include "printing/URptFact2A6.h"
#include "printing/URptFact_Consigne.h"
#include "printing/URptTicket.h"

// Called from RegisterPrintingLayouts, whose flag keeps the list from being entered twice. The
// compiler checks the class in the angle brackets but not the text beside it, so a class that is
// renamed or copied to a new line needs its text changed as well.
void RegisterCounterLayouts() {
    RegisterLayoutClass<TfrmRptFact2A4>("TfrmRptFact2A4");
    RegisterLayoutClass<TfrmRptFact2A5>("TfrmRptFact2A5");
    RegisterLayoutClass<TfrmRptFact2A6>("TfrmRptFact2A6");
    RegisterLayoutClass<TfrmRptFact2A4_CB>("TfrmRptFact2A4_CB");
    RegisterLayoutClass<TfrmRptFact2A4_Ref>("TfrmRptFact2A4_Ref");
    RegisterLayoutClass<TfrmRptFact2A5_Ref>("TfrmRptFact2A5_Ref");
    RegisterLayoutClass<TfrmRptFact_Consigne>("TfrmRptFact_Consigne");
    RegisterLayoutClass<TfrmRptFact_Consigne_A5>("TfrmRptFact_Consigne_A5");
    RegisterLayoutClass<TfrmRptTicket>("TfrmRptTicket");
    RegisterLayoutClass<TfrmRptTicket_58>("TfrmRptTicket_58");
}
