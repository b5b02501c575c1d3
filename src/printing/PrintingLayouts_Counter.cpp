// The counter papers, registered under their class names: till vouchers,
// packaging vouchers and roll tickets.
#include "printing/RptLayout.h"
#include "printing/URptFact2A4.h"
#include "printing/URptFact2A5.h"
#include "printing/URptFact2A6.h"
#include "printing/URptFact_Consigne.h"
#include "printing/URptTicket.h"

namespace {
template <class T>
void reg(const char* name) {
    RegisterLayout(QString::fromLatin1(name), [] { return std::make_unique<T>(); });
}
} // namespace

void RegisterCounterLayouts() {
    reg<TfrmRptFact2A4>("TfrmRptFact2A4");
    reg<TfrmRptFact2A5>("TfrmRptFact2A5");
    reg<TfrmRptFact2A6>("TfrmRptFact2A6");
    reg<TfrmRptFact2A4_CB>("TfrmRptFact2A4_CB");
    reg<TfrmRptFact2A4_Ref>("TfrmRptFact2A4_Ref");
    reg<TfrmRptFact2A5_Ref>("TfrmRptFact2A5_Ref");
    reg<TfrmRptFact_Consigne>("TfrmRptFact_Consigne");
    reg<TfrmRptFact_Consigne_A5>("TfrmRptFact_Consigne_A5");
    reg<TfrmRptTicket>("TfrmRptTicket");
    reg<TfrmRptTicket_58>("TfrmRptTicket_58");
}
