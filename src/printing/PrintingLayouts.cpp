// The layouts of this folder, registered under their class names.
#include "printing/RptLayout.h"
#include "printing/URptAvoir.h"
#include "printing/URptDyn_List.h"
#include "printing/URptFact.h"
#include "printing/URptListRacc.h"

// These functions are declared by hand and not through a header, so a definition whose signature
// changes is noticed only when the program is linked.
void RegisterDocumentVariantLayouts();
void RegisterLabelLayouts(); // PrintingLayouts_Labels.cpp
void RegisterCounterLayouts(); // PrintingLayouts_Counter.cpp
void RegisterTicketLayouts();
void RegisterPurchaseLayouts(); // PrintingLayouts_Purchase.cpp
void RegisterProformaLayouts(); // PrintingLayouts_Prof.cpp
void RegisterOrderFormLayout(); // URptBC_Client.cpp
void RegisterProposalLayout(); // URptPropCmd_CB.cpp

// Later calls return at once. The flag is raised before the first registration, so even a call
// made while the layouts are being registered adds nothing twice. A group function added to this
// folder takes effect only once it is called from here.
void RegisterPrintingLayouts() {
    static bool done = false;
    if (done) return;
    done = true;
    RegisterLayout(QStringLiteral("TfrmRptFact"), [] { return std::make_unique<TfrmRptFact>(); });
    RegisterTicketLayouts();
    RegisterLayout(QStringLiteral("TfrmRptDyn_List"), [] { return std::make_unique<TfrmRptDyn_List>(); });
    RegisterDocumentVariantLayouts();
    RegisterLabelLayouts();
    RegisterCounterLayouts();
    RegisterRaccLayout();
    RegisterPurchaseLayouts();
    RegisterProformaLayouts();
    RegisterLayout(QStringLiteral("TfrmRptAvoir"), [] { return std::make_unique<TfrmRptAvoir>(); });
    RegisterOrderFormLayout();
    RegisterProposalLayout();
}
