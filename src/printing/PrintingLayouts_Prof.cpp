// The pro-forma and financial credit-note layouts, registered under their class
// names for the command line.
#include "printing/RptLayout.h"
#include "printing/URptFactProf.h"
#include "printing/URptFact_Avoir_F.h"

namespace {
template <class T>
void reg(const char* name) {
    RegisterLayout(QString::fromLatin1(name), [] { return std::make_unique<T>(); });
}
} // namespace

void RegisterProformaLayouts() {
    reg<TfrmRptFactProf>("TfrmRptFactProf");
    reg<TfrmRptFactProf_Ref>("TfrmRptFactProf_Ref");
    reg<TfrmRptFactProf_TTC>("TfrmRptFactProf_TTC");
    reg<TfrmRptFactProf_Quorel>("TfrmRptFactProf_Quorel");
    reg<TfrmRptProf_TTC_Quorel>("TfrmRptProf_TTC_Quorel");
    reg<TfrmRptFactProf_Devis>("TfrmRptFactProf_Devis");
    reg<TfrmRptFact_Avoir_F>("TfrmRptFact_Avoir_F");
}
