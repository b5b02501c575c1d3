// The delivery notes, invoice variants and warehouse papers, registered under
// their class names for the command line.
#include "printing/RptLayout.h"
#include "printing/URptBL.h"
#include "printing/URptBL_A5.h"
#include "printing/URptBon_Charge.h"
#include "printing/URptFact_Ref.h"

namespace {
template <class T>
void reg(const char* name) {
    RegisterLayout(QString::fromLatin1(name), [] { return std::make_unique<T>(); });
}
} // namespace

void RegisterDocumentVariantLayouts() {
    reg<TfrmRptFact_Ref>("TfrmRptFact_Ref");
    reg<TfrmRptFact_CB>("TfrmRptFact_CB");
    reg<TfrmRptFact_TTC>("TfrmRptFact_TTC");
    reg<TfrmRptFact_Quorel>("TfrmRptFact_Quorel");
    reg<TfrmRptFact_TTC_Quorel>("TfrmRptFact_TTC_Quorel");
    reg<TfrmRptPreImp_Quorel>("TfrmRptPreImp_Quorel");
    reg<TfrmRptFact_Brunavel>("TfrmRptFact_Brunavel");
    reg<TfrmRptBL>("TfrmRptBL");
    reg<TfrmRptBL_Ref>("TfrmRptBL_Ref");
    reg<TfrmRptBL_CB>("TfrmRptBL_CB");
    reg<TfrmRptBL_TTC>("TfrmRptBL_TTC");
    reg<TfrmRptBL_Sld>("TfrmRptBL_Sld");
    reg<TfrmRptBL_Quorel>("TfrmRptBL_Quorel");
    reg<TfrmRptBL_Brunavel>("TfrmRptBL_Brunavel");
    reg<TfrmRptBL_A5>("TfrmRptBL_A5");
    reg<TfrmRptBon_Charge>("TfrmRptBon_Charge");
    reg<TfrmRptBon_Charge_A5>("TfrmRptBon_Charge_A5");
    reg<TfrmRptBon_Chrg_Tkt>("TfrmRptBon_Chrg_Tkt");
    reg<TfrmRptList_Serie>("TfrmRptList_Serie");
}
