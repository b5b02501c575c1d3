// The delivery notes, invoice variants and warehouse papers, registered under
// their class names for the command line.
#include "printing/RptLayout.h"
#include "printing/URptBL.h"
#include "printing/URptBL_A5.h"
#include "printing/URptBon_Charge.h"
#include "printing/URptFact_Ref.h"

void RegisterDocumentVariantLayouts() {
    RegisterLayoutClass<TfrmRptFact_Ref>("TfrmRptFact_Ref");
    RegisterLayoutClass<TfrmRptFact_CB>("TfrmRptFact_CB");
    RegisterLayoutClass<TfrmRptFact_TTC>("TfrmRptFact_TTC");
    RegisterLayoutClass<TfrmRptFact_Quorel>("TfrmRptFact_Quorel");
    RegisterLayoutClass<TfrmRptFact_TTC_Quorel>("TfrmRptFact_TTC_Quorel");
    RegisterLayoutClass<TfrmRptPreImp_Quorel>("TfrmRptPreImp_Quorel");
    RegisterLayoutClass<TfrmRptFact_Brunavel>("TfrmRptFact_Brunavel");
    RegisterLayoutClass<TfrmRptBL>("TfrmRptBL");
    RegisterLayoutClass<TfrmRptBL_Ref>("TfrmRptBL_Ref");
    RegisterLayoutClass<TfrmRptBL_CB>("TfrmRptBL_CB");
    RegisterLayoutClass<TfrmRptBL_TTC>("TfrmRptBL_TTC");
    RegisterLayoutClass<TfrmRptBL_Sld>("TfrmRptBL_Sld");
    RegisterLayoutClass<TfrmRptBL_Quorel>("TfrmRptBL_Quorel");
    RegisterLayoutClass<TfrmRptBL_Brunavel>("TfrmRptBL_Brunavel");
    RegisterLayoutClass<TfrmRptBL_A5>("TfrmRptBL_A5");
    // The window's paper: the A5 layout when the dossier prints its notes on A5.
    RegisterLayout(QStringLiteral("TfrmRptBon_Charge"), [] { return LoadingNoteForPaper(); });
    RegisterLayoutClass<TfrmRptBon_Charge_A5>("TfrmRptBon_Charge_A5");
    RegisterLayoutClass<TfrmRptBon_Chrg_Tkt>("TfrmRptBon_Chrg_Tkt");
    RegisterLayoutClass<TfrmRptList_Serie>("TfrmRptList_Serie");
}
